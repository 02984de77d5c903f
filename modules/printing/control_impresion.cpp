// The print control log: before a document of the header table is printed, the latest row of
// CTRLIMPR for the same format and record decides whether it may be printed again, and a print
// that goes ahead is logged.
//
// Which runs are controlled: a real print only, to the printer or to a "PDF:" target. The format
// editor's simulation and a preview (pages to the page store only) neither check nor log.
//
// What is logged: only prints that came out. The documents a run lets through are kept and
// logged in the step that makes the run's output final: for a PDF once its file is saved, for
// the printer when its job is handed over to the print system. A run that is cancelled, fails
// or is killed before that step leaves no row, so the log never names a print that did not come
// out, and under "Bloqueo" the next run prints exactly what is still missing. A refused attempt
// (answered "NO" under "Advertencia", or blocked) leaves no row either; the question of a later
// attempt names the last real print.
//
// Two stations printing the same document under "Bloqueo": each checks the log when its run
// reaches the document, and checks it again in the final step, which reads the latest rows and
// appends the new ones in one transaction holding the table's write turn: on SQLite the
// transaction itself (BEGIN IMMEDIATE makes it the catalog's only writer), on PostgreSQL the
// turn "CTRLIMPR" that every station's print control takes (Connection::serializeTransaction).
// The output is made final inside that transaction and the rows committed right after, so a
// station whose run finds a document printed by another one in the meantime makes nothing
// final: its file is not written, its printer job is cancelled, and the user is told which
// documents to leave out. Each blocked document thus comes out once. A unique constraint on
// (CodigoImpreso, ClaveRegistro) could not do it: the log keeps one row per print, so reprints
// under "Advertencia" and "solo para Eliminar" would need a second table. The write turn is
// never held while a question is on screen: "Advertencia" asks while the run goes through its
// documents.
//
// Numbering: Id is the table's key, the highest in use plus one read inside the turn. A writer
// that does not take the turn (another program) may still take the same number: the insert
// clashes on the key and is tried again with the next number.
#include "motor_impresion.h"

#include "common/mensajes.h"
#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/parametros_generales.h"
#include "datamodule/posiciones_tabla.h"
#include "services/manejadores_estandar.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/regional.h"
#include "sql/connection.h"
#include "sql/sql_error.h"
#include "sql/transaction.h"
#include "sql/values.h"

#include <QRandomGenerator>
#include <QThread>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace control_impresion {

const QString kNinguno = QStringLiteral("Ninguno");
const QString kPorImpreso = QStringLiteral("Por Impreso");
const QString kPorDefecto = QStringLiteral("Por Defecto");
const QString kSoloEliminar = QStringLiteral("solo para Eliminar");
const QString kAdvertencia = QStringLiteral("Advertencia");
// Attempts at a free Id before the append gives up.
constexpr int kMaximoIntentos = 100;

const QString kUltimaImpresion =
    QStringLiteral("SELECT TOP 1 ClaveRegistro, Fecha, Hora, CodigoUsuario FROM CTRLIMPR   "
                   "WHERE CodigoImpreso = ?    AND ClaveRegistro = ?  "
                   "ORDER BY Fecha DESC, Hora DESC, Id DESC");
const QString kSiguienteId = QStringLiteral("SELECT MAX(Id) FROM CTRLIMPR");
const QString kAlta = QStringLiteral("INSERT INTO CTRLIMPR (Id, CodigoImpreso, NombreTabla, "
                                     "ClaveRegistro, Fecha, Hora, CodigoUsuario) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?)");

// The latest print of a record: its key, date, time and user.
struct Impresion
{
    QString Clave;
    plat::DateTime Fecha;
    plat::DateTime Hora;
    QString Usuario;
};

plat::DateTime fechaHora(const QVariant &Valor)
{
    plat::DateTime resultado;
    plat::sql::dateTimeOf(Valor, resultado);
    return resultado;
}

std::optional<Impresion> ultimaImpresion(plat::sql::Connection &Conexion, const QString &Formato,
                                         const QString &Clave)
{
    const plat::sql::Result filas = Conexion.execute(kUltimaImpresion, {Formato, Clave});
    if (filas.rowCount() == 0)
        return std::nullopt;
    return Impresion{filas.value(0, 0).toString(), fechaHora(filas.value(0, 1)),
                     fechaHora(filas.value(0, 2)), filas.value(0, 3).toString()};
}

// "El documento actual N.<clave> ya ha sido impreso el <fecha> a las <hh:nn> por el usuario
// <usuario>"
QString yaImpreso(const Impresion &Ultima)
{
    return QStringLiteral("El documento actual N.") + Ultima.Clave +
           QStringLiteral(" ya ha sido impreso el ") + plat::regional::dateToStr(Ultima.Fecha) +
           QStringLiteral(" a las ") +
           plat::regional::formatDateTime(QStringLiteral("hh:nn"), Ultima.Hora) +
           QStringLiteral(" por el usuario ") + Ultima.Usuario;
}

// The values of the new row, the Id left to the append.
QVariantList valoresAlta(const QString &Formato, const QString &Tabla, const QString &Clave)
{
    const plat::DateTime ahora = plat::now();
    const plat::DateTime hora(ahora.value() - std::floor(ahora.value()));
    return {QVariant(),
            Formato,
            Tabla,
            Clave,
            QVariant::fromValue(ahora.datePart()),
            QVariant::fromValue(hora),
            Servicios().UsuarioActual};
}

// Appends the row with the next free Id; a clash on the key takes the next number.
void anadirFila(plat::sql::Connection &Conexion, QVariantList Valores)
{
    for (int intento = 1;; ++intento) {
        try {
            Valores[0] = Conexion.execute(kSiguienteId).value(0, 0).toInt() + 1;
            Conexion.execute(kAlta, Valores);
            return;
        } catch (const plat::sql::SqlError &error) {
            if (error.kind() != plat::sql::SqlError::Kind::DuplicateKey ||
                intento >= kMaximoIntentos)
                throw;
        }
        QThread::msleep(QRandomGenerator::global()->bounded(1, 4 + std::min(intento, 20)));
    }
}

QString motivo(const std::exception &Error)
{
    if (const auto *propio = dynamic_cast<const plat::Error *>(&Error))
        return propio->message();
    return QString::fromUtf8(Error.what());
}

} // namespace control_impresion

QString TfGENELIMP::ModoControlImpresion()
{
    if (m_formatoControl == m_codigoFormato && !m_formatoControl.isEmpty())
        return m_controlImpresion;
    const QString tabla = Impreso->FieldByName(QStringLiteral("TablaControlImpresion"))->AsString();
    QString modo = ManejadoresEstandar::GetControlImpresionEfectivo(tabla);
    // With a mode taken from each format ("Por Impreso") a table that has never been printed
    // has no latest print to take it from: its first prints follow the format being printed,
    // "Por Defecto" standing for the mode between the general value's parentheses. Without
    // this the table would never get its first row and would stay uncontrolled.
    const QString general = ParametroGeneral(QStringLiteral("ControlImpresionGeneral"));
    if (general.contains(control_impresion::kPorImpreso) && modo == control_impresion::kNinguno) {
        const plat::sql::Result filas = Sesion().Conexion().execute(
            QStringLiteral("SELECT TOP 1 CTRLIMPR.Id FROM CTRLIMPR JOIN IMPRESO ON "
                           "CTRLIMPR.CodigoImpreso = IMPRESO.Codigo WHERE "
                           "IMPRESO.TablaControlImpresion = ?"),
            {tabla});
        if (filas.rowCount() == 0) {
            modo = Impreso->FieldByName(QStringLiteral("ControlImpresion"))->AsString().trimmed();
            if (modo == control_impresion::kPorDefecto) {
                const qsizetype abre = general.indexOf(u'(');
                const qsizetype cierra = general.indexOf(u')', abre + 1);
                modo = abre < 0 ? QString() : general.mid(abre + 1, cierra - abre - 1);
            }
        }
    }
    // A format with no mode at all is not controlled.
    if (modo.trimmed().isEmpty())
        modo = control_impresion::kNinguno;
    m_formatoControl = m_codigoFormato;
    m_controlImpresion = modo;
    return modo;
}

bool TfGENELIMP::ComprobarControlImpresion()
{
    if (m_simulacion || (!EnImpresora() && !EsSalidaPDF()))
        return true;

    QString modo;
    QString clave;
    try {
        modo = ModoControlImpresion();
        if (modo == control_impresion::kNinguno)
            return true;
        // The record's key: the values of the header table's first key, joined by "|".
        const QStringList campos =
            DatosPosicionesTabla::NombreCamposIndice(*Temporal, QStringLiteral("Clave1"))
                .split(u';', Qt::SkipEmptyParts);
        for (const QString &campo : campos) {
            if (const plat::Field *f = Temporal->FindField(campo))
                clave += f->AsString() + u'|';
        }
        if (clave.endsWith(u'|'))
            clave.chop(1);
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("No se puede comprobar el control de impresión del formato ") +
                     m_codigoFormato + QStringLiteral(": ") + control_impresion::motivo(error) +
                     QStringLiteral(". El documento no se imprime."));
        return false;
    }
    if (clave.isEmpty())
        return true;

    plat::sql::Connection &conexion = Sesion().Conexion();
    const QString tabla = Impreso->FieldByName(QStringLiteral("TablaControlImpresion"))->AsString();
    const bool soloEliminar = modo.contains(control_impresion::kSoloEliminar);
    const bool advertencia = modo == control_impresion::kAdvertencia;
    const bool bloqueo = !soloEliminar && !advertencia;
    try {
        if (!soloEliminar) {
            std::optional<control_impresion::Impresion> ultima =
                control_impresion::ultimaImpresion(conexion, m_codigoFormato, clave);
            // The same document twice in one run: its first copy counts as printed.
            if (!ultima) {
                for (const RegistroPendiente &r : m_registrosPendientes) {
                    if (r.Formato == m_codigoFormato && r.Clave == clave) {
                        const plat::DateTime ahora = plat::now();
                        ultima = control_impresion::Impresion{
                            clave, ahora.datePart(),
                            plat::DateTime(ahora.value() - std::floor(ahora.value())),
                            Servicios().UsuarioActual};
                        break;
                    }
                }
            }
            if (ultima && advertencia) {
                QString respuesta;
                MensajePregunta(control_impresion::yaImpreso(*ultima) + QStringLiteral(". ") +
                                    QStringLiteral("¿Desea volverlo a imprimir en cualquier caso?"),
                                QStringLiteral("NO"), respuesta);
                if (respuesta == QLatin1String("NO"))
                    return false;
            } else if (ultima) {
                MensajeInformacion(control_impresion::yaImpreso(*ultima) +
                                   QStringLiteral(" y ha sido bloqueado. Para desbloquearlo "
                                                  "póngase en contacto con el Administrador."));
                return false;
            }
        }
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("No se puede comprobar el control de impresión del documento "
                                    "N.") +
                     clave + QStringLiteral(": ") + control_impresion::motivo(error) +
                     QStringLiteral(". El documento no se imprime."));
        return false;
    }
    m_registrosPendientes.push_back({m_codigoFormato, tabla, clave, bloqueo});
    return true;
}

bool TfGENELIMP::PublicarConRegistro(const std::function<bool()> &Publicar)
{
    const std::vector<RegistroPendiente> registros = std::exchange(m_registrosPendientes, {});
    if (registros.empty())
        return Publicar();

    QStringList claves;
    for (const RegistroPendiente &r : registros)
        claves.append(QStringLiteral("N.") + r.Clave);
    const QString documentos =
        registros.size() == 1
            ? QStringLiteral("del documento ") + claves.first()
            : QStringLiteral("de los documentos ") + claves.join(QStringLiteral(", "));
    const QString noSeImprime = registros.size() == 1
                                    ? QStringLiteral(". El documento no se imprime.")
                                    : QStringLiteral(". No se imprime ninguno de los documentos.");

    plat::sql::Connection &conexion = Sesion().Conexion();
    std::optional<plat::sql::Transaction> transaccion;
    const auto deshacer = [&] {
        try {
            if (transaccion)
                transaccion->rollback();
        } catch (const std::exception &) {
            // The connection is gone: nothing was committed.
        }
    };
    bool publicado = false;
    bool enPublicar = false;
    try {
        transaccion.emplace(conexion);
        conexion.serializeTransaction(QStringLiteral("CTRLIMPR"));
        // A blocked document another station printed while this run went on.
        QStringList impresosEntretanto;
        for (const RegistroPendiente &r : registros) {
            if (!r.Bloqueo)
                continue;
            if (const auto ultima =
                    control_impresion::ultimaImpresion(conexion, r.Formato, r.Clave))
                impresosEntretanto.append(control_impresion::yaImpreso(*ultima));
        }
        if (!impresosEntretanto.isEmpty()) {
            deshacer();
            MensajeAviso(impresosEntretanto.join(QStringLiteral(".\n")) +
                         QStringLiteral(" mientras se preparaba esta impresión, que se ha "
                                        "anulado entera para no imprimirlo dos veces. Vuelva a "
                                        "imprimir los demás documentos."));
            return false;
        }
        for (const RegistroPendiente &r : registros)
            control_impresion::anadirFila(
                conexion, control_impresion::valoresAlta(r.Formato, r.Tabla, r.Clave));
        enPublicar = true;
        publicado = Publicar();
        enPublicar = false;
        if (!publicado) {
            deshacer();
            return false;
        }
        transaccion->commit();
        return true;
    } catch (const std::exception &error) {
        deshacer();
        // The output could not be made final: its own error goes to the caller.
        if (enPublicar)
            throw;
        if (publicado) {
            // The output came out but its rows could not be committed.
            MensajeAviso(QStringLiteral("No se ha podido registrar la impresión ") + documentos +
                         QStringLiteral(" en el control de impresión: ") +
                         control_impresion::motivo(error) + u'.');
            return true;
        }
        MensajeAviso(QStringLiteral("No se puede registrar la impresión ") + documentos +
                     QStringLiteral(" en el control de impresión: ") +
                     control_impresion::motivo(error) + noSeImprime);
        return false;
    }
}

bool TfGENELIMP::HayOtroDocumentoQueImprimir()
{
    m_controlAdelantado = false;
    if (m_numeroCopias > 0)
        return !Temporal->Eof(); // another copy of the same document
    const plat::Field *campoCodigo = Temporal->FindField(QStringLiteral("CodigoImpreso"));
    for (; !Temporal->Eof(); Temporal->Next()) {
        QString codigo = ProtocoloImpreso().CodigoImpresoActual;
        if (campoCodigo && !campoCodigo->AsString().isEmpty() &&
            campoCodigo->AsString() != QLatin1String("Por Defecto"))
            codigo = campoCodigo->AsString();
        if (codigo != m_codigoFormato)
            return true;
        if (ComprobarControlImpresion()) {
            m_controlAdelantado = true;
            return true;
        }
    }
    return false;
}
