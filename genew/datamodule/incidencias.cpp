// Application incidents: one row of the general database's INCAPLIC for each failure the program
// asks to keep, so that support can read later what went wrong where.
#include "modulo_datos.h"

#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/table.h"

#include "base/clock.h"
#include "base/regional.h"
#include "dataset/field.h"
#include "sql/secrets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>
#include <QWidget>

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
    const ResultadoSentenciaSQL ultimo = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT MAX(NumeroIncidencia) FROM INCAPLIC"),
        QStringLiteral("DatabaseGeneral"), QStringLiteral("Silenciosa"));
    return ultimo.Correcto ? ultimo.Texto.toInt() + 1 : 1; // unreadable counts as none
}

} // namespace incidencias

void TModuloDatos::GeneracionIncidenciaAplicacion(const QString &Descripcion,
                                                  const QString &Condiciones, QObject *Sender)
{
    if (Servicios().NivelCapturaIncidencias == QLatin1String("Ninguno") || incidencias::grabando)
        return;
    incidencias::grabando = true;
    TOKTTable incidencias(this);
    incidencias.SetDatabaseName(Aplicacion().ConexionGeneral().DatabaseName());
    incidencias.SetTableName(QStringLiteral("INCAPLIC"));
    bool grabada = false;
    try {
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
    } catch (const std::exception &) {
        // Said below; the row is not left half written.
    }
    if (!grabada) {
        try {
            if (incidencias.State() != plat::DataSetState::Browse &&
                incidencias.State() != plat::DataSetState::Inactive)
                incidencias.Cancel();
        } catch (const std::exception &) {
        }
    }
    incidencias.Close();
    incidencias::grabando = false;
    if (!grabada)
        MensajeAviso(QStringLiteral("¡Imposible grabar la incidencia de la aplicación!"));
}
