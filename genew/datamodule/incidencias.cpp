// Application incidents: one row of the general database's INCAPLIC for each failure the program
// asks to keep, so that support can read later what went wrong where.
#include "fallos_sentencias.h"
#include "modulo_datos.h"
#include "sentencias_sql.h"

#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/table.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/regional.h"
#include "dataset/field.h"
#include "sql/secrets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>
#include <QWidget>

#include <exception>

namespace incidencias {

// A failure while recording an incident (INCAPLIC cannot be created or opened) reports itself
// through the same services, which would record an incident again: one at a time.
bool grabando = false;

// What the sender tells of itself: its name and class, its parent's and its owner's name.
QString descripcionEmisor(QObject *emisor)
{
    if (!emisor)
        return QString();
    auto *componente = dynamic_cast<plat::Component *>(emisor);
    const QString nombre = componente ? componente->Name() : emisor->objectName();
    QString texto = CRLF + QStringLiteral("Sender: ") + nombre + QStringLiteral(" = ") +
                    QString::fromLatin1(emisor->metaObject()->className());
    if (auto *control = qobject_cast<QWidget *>(emisor); control && control->parentWidget()) {
        QWidget *padre = control->parentWidget();
        auto *componentePadre = dynamic_cast<plat::Component *>(padre);
        texto += CRLF + QStringLiteral("Parent: ") +
                 (componentePadre ? componentePadre->Name() : padre->objectName()) +
                 QStringLiteral(" = ") + QString::fromLatin1(padre->metaObject()->className());
    }
    if (componente && componente->Owner())
        texto += CRLF + QStringLiteral("Owner: ") + componente->Owner()->Name();
    return texto;
}

// The caption of a sender that is a form; empty for anything else.
QString programa(QObject *emisor)
{
    auto *componente = dynamic_cast<plat::Component *>(emisor);
    auto *ventana = qobject_cast<QWidget *>(emisor);
    if (!componente || !ventana || !EsFormulario(componente))
        return QString();
    return ventana->windowTitle();
}

int siguienteNumero()
{
    const ResultadoSentenciaSQL ultimo = DatosSentencias::EjecutarSentenciaSQL(
        QStringLiteral("SELECT MAX(NumeroIncidencia) FROM INCAPLIC"),
        QStringLiteral("DatabaseGeneral"), QStringLiteral("Silenciosa"));
    // An unreadable INCAPLIC is no empty one: its number 1 would clash with a kept incident.
    if (!ultimo.Correcto)
        throw plat::SilentAbort();
    return ultimo.Texto.toInt() + 1;
}

} // namespace incidencias

void TModuloDatos::GeneracionIncidenciaAplicacion(const QString &Descripcion,
                                                  const QString &Condiciones, QObject *Sender)
{
    if (Servicios().NivelCapturaIncidencias == QLatin1String("Ninguno") || incidencias::grabando)
        return;
    incidencias::grabando = true;
    const auto terminado = qScopeGuard([] { incidencias::grabando = false; });
    TOKTTable incidencias(this);
    bool grabada = false;
    // A database lost, slow, busy or full is told as such (once per action), not as an
    // incident that could not be kept.
    std::exception_ptr falloBaseDatos;
    try {
        incidencias.SetDatabaseName(Aplicacion().ConexionGeneral().DatabaseName());
        incidencias.SetTableName(QStringLiteral("INCAPLIC"));
        if (Aplicacion().AperturaTablaOK(incidencias)) {
            const plat::DateTime ahora = plat::now();
            // Support reads the row: a statement or a connection it quotes shows no password.
            const QString descripcion = plat::sql::maskSecrets(Descripcion);
            const QString condiciones = plat::sql::maskSecrets(Condiciones);
            // Two stations may take the same number at once: the second takes the next one.
            constexpr int kIntentos = 3;
            for (int intento = 1; !grabada; ++intento) {
                incidencias.Append();
                incidencias.FieldByName(QStringLiteral("NumeroIncidencia"))
                    ->SetAsInteger(incidencias::siguienteNumero());
                incidencias.FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(ahora.datePart());
                incidencias.FieldByName(QStringLiteral("Hora"))
                    ->SetAsString(plat::regional::timeToStr(ahora));
                incidencias.FieldByName(QStringLiteral("CodigoUsuario"))
                    ->SetAsString(Servicios().UsuarioActual);
                incidencias.FieldByName(QStringLiteral("CodigoEmpresa"))
                    ->SetAsInteger(Servicios().EmpresaActual);
                incidencias.FieldByName(QStringLiteral("Descripcion"))
                    ->SetAsString(descripcion + incidencias::descripcionEmisor(Sender));
                incidencias.FieldByName(QStringLiteral("Condiciones"))->SetAsString(condiciones);
                incidencias.FieldByName(QStringLiteral("Aplicacion"))
                    ->SetAsString(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
                incidencias.FieldByName(QStringLiteral("Programa"))
                    ->SetAsString(incidencias::programa(Sender));
                incidencias.FieldByName(QStringLiteral("SistemaOperativo"))
                    ->SetAsString(QSysInfo::prettyProductName());
                try {
                    incidencias.Post();
                    grabada = true;
                } catch (const plat::sql::SqlError &error) {
                    incidencias.Cancel();
                    if (error.kind() != plat::sql::SqlError::Kind::DuplicateKey ||
                        intento == kIntentos)
                        throw;
                }
            }
        }
    } catch (const std::exception &error) {
        // Said below; the row is not left half written.
        if (!MensajeFalloBaseDatos(error).isEmpty())
            falloBaseDatos = std::current_exception();
    }
    if (!grabada) {
        try {
            if (incidencias.State() != plat::DataSetState::Browse &&
                incidencias.State() != plat::DataSetState::Inactive)
                incidencias.Cancel();
        } catch (const std::exception &) {
        }
    }
    try {
        incidencias.Close();
    } catch (const std::exception &) {
    }
    if (grabada)
        return;
    const QString texto = QStringLiteral("¡Imposible grabar la incidencia de la aplicación!");
    if (!falloBaseDatos) {
        MensajeAviso(texto);
        return;
    }
    try {
        std::rethrow_exception(falloBaseDatos);
    } catch (const std::exception &error) {
        AvisarFalloSentencia(error, texto, QString());
    }
}
