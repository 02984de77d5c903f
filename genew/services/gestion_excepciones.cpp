// The application's exception handler: every failure that reaches the event loop is turned into
// a Spanish message, shown as a warning or as a fatal error (or ignored), and recorded as an
// incident when it must be.
//
// The rules keep the texts of the data-access components that the framework has always matched
// (English texts of the old components, SQL Server's words) and add what our own layers raise:
// the SQL layer's and the data set's errors are recognised by their kind, conversions by their
// type, never by engine texts. A lost server, a time-out, a busy database and a full one say what
// happened in the words every place that reports a failed statement uses
// (MensajeFalloBaseDatos); the statement and the engine's words go to the error log only.
#include "gestion_excepciones.h"
#include "geneinic.h"

#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/valores_servicios.h"
#include "datamodule/fallos_sentencias.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "dataset/dataset_error.h"
#include "sql/sql_error.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>

#include <optional>

namespace gestion_excepciones {

using SqlKind = plat::sql::SqlError::Kind;
using DataSetKind = plat::DataSetError::Kind;

// A failure as the rules see it: its message and, when a layer of ours gave it one, its kind.
struct Fallo
{
    explicit Fallo(const std::exception &E)
        : texto(plat::unhandledText(E))
        , llano(MensajeFalloBaseDatos(E))
        , conversion(dynamic_cast<const plat::ConversionError *>(&E) != nullptr)
    {
        if (const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&E))
            sqlKind = sql->kind();
        if (const auto *datos = dynamic_cast<const plat::DataSetError *>(&E))
            dataSetKind = datos->kind();
    }

    // Parts are UTF-8 literals.
    bool igual(const char *parte) const { return texto == QString::fromUtf8(parte); }
    bool contiene(const char *parte) const { return texto.contains(QString::fromUtf8(parte)); }
    bool es(SqlKind kind) const { return sqlKind == kind; }
    bool es(DataSetKind kind) const { return dataSetKind == kind; }

    QString texto;
    QString llano; // what a lost, slow, busy or full database is told as
    std::optional<SqlKind> sqlKind;
    std::optional<DataSetKind> dataSetKind;
    bool conversion;
};

// The tokens of a statement that the old SQL parser refused, in Spanish.
QString sentenciaIncorrecta(QString texto, const char *prefijo)
{
    texto.replace(QLatin1String(prefijo),
                  QStringLiteral("¡La sentencia utilizada es incorrecta! Palabra: "));
    texto.replace(QStringLiteral(". Line Number: "), QStringLiteral(" en la línea número: "));
    return texto;
}

// Group 1: the action ends with a warning. Each rule that matches sets the message; true when
// any matched.
bool advertencias(const Fallo &f, QString &mensaje)
{
    bool alguna = false;
    const auto regla = [&](bool cumple, const QString &texto) {
        if (cumple) {
            mensaje = texto;
            alguna = true;
        }
    };
    // Our conversions say in Spanish what the old ones said in English: "'x' no es una fecha
    // válida", "La hora 25:00:00 no es válida", "'x' no es un valor numérico válido"...
    static const QRegularExpression fecha(QStringLiteral("^(La )?fecha|no es una fecha"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hora(QStringLiteral("^(La )?hora|no es una hora"),
                                         QRegularExpression::CaseInsensitiveOption);
    const bool conversionFecha = f.conversion && fecha.match(f.texto).hasMatch();
    const bool conversionHora = f.conversion && hora.match(f.texto).hasMatch();
    const bool conversionValor = f.conversion && f.contiene("no es un valor");

    regla(f.igual("Unable to insert a line"),
          QStringLiteral("¡La cantidad de información es excesiva! Seleccione menos datos o "
                         "segrégelos en varios bloques diferentes."));
    regla(f.igual("Record already locked by this session"),
          QStringLiteral("¡El registro esta bloqueado en esta sesion!"));
    regla(f.igual("Dataset not in edit or insert mode") || f.es(DataSetKind::NotEditing),
          QStringLiteral("¡Debe estar en modo edición!"));
    regla(f.igual("Cannot perform this operation on an empty dataset") || f.es(DataSetKind::Empty),
          QStringLiteral("¡Es imposible realizar esta operación! La Tabla está vacía."));
    regla(f.igual("Type mismatch in expression"),
          QStringLiteral("¡La sentencia tiene un error de sintaxis!"));
    regla(f.igual("No SQL statement available"),
          QStringLiteral("¡No hay ninguna sentencia SQL disponible!"));
    regla(f.contiene("Cannot modify a read-only dataset") || f.contiene("Table is read only") ||
              f.es(DataSetKind::ReadOnly),
          QStringLiteral("¡Ud. no tiene autorización para realizar modificaciones!"));
    regla(f.texto.toUpper().contains(QLatin1String("PRIMARY KEY")) || f.contiene("Key violation") ||
              f.es(SqlKind::DuplicateKey),
          QStringLiteral("¡Ya existe el registro!"));
    regla(f.texto.toUpper().contains(QLatin1String("RECORD/KEY DELETED")),
          QStringLiteral("¡Este registro ya no está disponible en la vista actual! Para ver la "
                         "nueva situación vuelva a seleccionar o filtrar los datos que desee."));
    regla(f.contiene("Record locked by another user"),
          QStringLiteral("¡El registro esta siendo bloqueado por otro usuario!"));
    regla(f.contiene("already has an active transaction"),
          QStringLiteral("¡Hay una transaccion activa en la Base de Datos!"));
    regla(f.contiene("A deadlock was detected") || f.es(SqlKind::Deadlock),
          QStringLiteral("¡El registro ha sido modificado por otro usuario! Debe cancelar la "
                         "edición, salir e intentarlo de nuevo."));
    regla(f.contiene("is not a valid date") || conversionFecha,
          QStringLiteral("¡La fecha (u hora) introducida no es válida! Repita por favor."));
    regla(f.contiene("is not a valid time") || conversionHora,
          QStringLiteral("¡La hora introducida no es válida! Repita por favor."));
    regla(f.contiene("is not a valid value") || f.contiene("is not a valid integer value") ||
              f.contiene("is not a valid floating point value") || conversionValor,
          QStringLiteral("¡El dato introducido no es válido! Repita por favor."));
    regla(f.contiene("No index currently active"),
          QStringLiteral("¡La tabla no está disponible. Cierre la ventana e inténtelo de nuevo."));
    if (f.contiene("Field") && f.contiene("must have a value")) {
        // "Field 'CODIGO' must have a value": the field's name and the blank after it stay.
        regla(true, QStringLiteral("¡Debe introducir un valor en el campo ") +
                        f.texto.mid(6).remove(QStringLiteral("must have a value")) + u'!');
    } else if (f.es(DataSetKind::RequiredField)) {
        // The data set says it in Spanish already: "Debe introducir un valor en el campo X".
        regla(true, u'¡' + f.texto + u'!');
    }
    if (f.contiene("Invalid use of keyword"))
        regla(true, sentenciaIncorrecta(f.texto, "Invalid use of keyword. Token: "));
    if (f.contiene("Token not found"))
        regla(true, sentenciaIncorrecta(f.texto, "Token not found. Token: "));

    // Failures of the server that our SQL layer names by kind: a lost server, a time-out, a busy
    // database and a full one as every report of a failed statement tells them.
    regla(!f.llano.isEmpty(), f.llano);
    regla(f.es(SqlKind::Login),
          QStringLiteral("¡El servidor de base de datos ha rechazado la conexión! Compruebe el "
                         "usuario y la contraseña de la base de datos."));
    regla(f.es(SqlKind::MissingDatabase),
          QStringLiteral("¡La base de datos no existe en el servidor! Compruebe la "
                         "configuración."));
    return alguna;
}

// Group 2: fatal failures, and two that used to be fatal and now end only the action (a table
// missing on the server or a closed data set leaves the rest of the program sound). Sets the
// message of each rule that matches and says which of the two kinds matched.
void erroresFatales(const Fallo &f, QString &mensaje, bool &fatal, bool &advertencia,
                    bool &reconstruir)
{
    const auto regla = [&](bool cumple, const QString &texto, bool esFatal = true) {
        if (cumple) {
            mensaje = texto;
            (esFatal ? fatal : advertencia) = true;
        }
    };
    regla(f.contiene("Cannot lock network file"),
          QStringLiteral("¡Es imposible iniciar la aplicación en este momento! Inténtelo de "
                         "nuevo."));
    regla(f.igual("Cannot perform this operation on a closed dataset") || f.es(DataSetKind::Closed),
          QStringLiteral("¡Es imposible realizar esta operación! La Tabla está cerrada."), false);
    regla(f.contiene("Table does not exist") || f.es(SqlKind::MissingTable) ||
              (f.contiene("El nombre de objeto") && f.contiene("no es válido")) ||
              f.contiene("Invalid object name"),
          QStringLiteral("¡La tabla no existe¡ Compruebe la Base de Datos por favor."), false);
    regla(f.contiene("Path not found"),
          QStringLiteral("¡La dirección (path) de la Base de Datos es incorrecta!"));
    regla(f.contiene("Field") && f.contiene("is not of the expected type"),
          QStringLiteral("TRADUCIR: ") + f.texto);
    regla(f.contiene("At beginning of table"), QStringLiteral("Al principio de la tabla."));
    regla(f.contiene("Some internal limit"),
          QStringLiteral("¡Se ha producido un error de límite interno! Cierre alguna aplicación e "
                         "inténtelo de nuevo."));
    regla(f.contiene("Access violation"),
          QStringLiteral("¡Se ha producido un error indeterminado en el sistema! En estas "
                         "condiciones es recomendable reiniciar la computadora."));
    if (f.contiene("Index is out of date")) {
        regla(true, QStringLiteral("TRADUCIR: ") + f.texto);
        reconstruir = true;
    }
    if (f.igual("No index currently active")) {
        regla(true, QStringLiteral("No hay un índice activo en la tabla"));
        reconstruir = true;
    }
}

// Group 3: failures that are not worth a word.
bool ignoradas(const Fallo &f)
{
    return f.igual("Cannot focus a disabled or invisible window") ||
           f.igual("Error creating cursor handle") || f.contiene("Table is busy") ||
           f.contiene("Cursor unknown") || f.contiene("'0.0' is not a valid") ||
           (f.conversion && f.contiene("'0.0' no es un"));
}

// The form that holds a grid whose failure the handler reports.
void cerrarFormularioDeRejilla(QObject *Sender)
{
    if (!Sender || qstrcmp(Sender->metaObject()->className(), "TOKTDBGrid") != 0)
        return;
    plat::Component *formulario = GetFormularioPropietario(dynamic_cast<plat::Component *>(Sender));
    if (auto *ventana = formulario ? qobject_cast<QWidget *>(formulario->AsQObject()) : nullptr)
        ventana->close();
}

} // namespace gestion_excepciones

TratamientoExcepcion TratarExcepcion(const std::exception &E)
{
    namespace ge = gestion_excepciones;
    const ge::Fallo fallo(E);
    TratamientoExcepcion tratamiento;
    bool fatal = false;
    bool advertenciaGrupo2 = false;
    const bool advertenciaGrupo1 = ge::advertencias(fallo, tratamiento.Mensaje);
    ge::erroresFatales(fallo, tratamiento.Mensaje, fatal, advertenciaGrupo2,
                       tratamiento.ReconstruirTabla);
    if (advertenciaGrupo1)
        tratamiento.Tipo = QStringLiteral("Advertencia");
    else if (fatal)
        tratamiento.Tipo = QStringLiteral("Error");
    else if (advertenciaGrupo2)
        tratamiento.Tipo = QStringLiteral("Advertencia");
    if (ge::ignoradas(fallo)) {
        tratamiento.Mensaje = QStringLiteral("IGNORAR");
        tratamiento.Tipo = QStringLiteral("IGNORAR");
    }
    if (tratamiento.Tipo.isEmpty()) {
        tratamiento.Mensaje = fallo.texto;
        tratamiento.Tipo = QStringLiteral("Advertencia");
    }
    return tratamiento;
}

void TfGENEINIC::GestionExcepciones(QObject *Sender, const std::exception &E)
{
    // The failure ends the action: what it told is forgotten once the failure is dealt with.
    const bool yaAvisado = FalloYaAvisadoEnLaAccion(E);
    const auto finAccion = qScopeGuard([] { TerminarAccionFallos(); });
    if (dynamic_cast<const plat::SilentAbort *>(&E))
        return;
    // Too many memo fields in one query: a plain message, and the grid's form goes. Nothing is
    // recorded.
    if (plat::unhandledText(E).contains(QLatin1String("Invalid BLOB handle in record buffer"))) {
        ShowMessage(QStringLiteral("¡El número de campos Memo que se intenta manejar es excesivo!. "
                                   "Acote la consulta."));
        gestion_excepciones::cerrarFormularioDeRejilla(Sender);
        return;
    }
    const TratamientoExcepcion tratamiento = TratarExcepcion(E);
    // A statement's failure: its statement and the engine's words to the error log, never to
    // the message.
    if (dynamic_cast<const plat::sql::SqlError *>(&E)) {
        try {
            RegistrarFalloSentencia(E, tratamiento.Mensaje, QString());
        } catch (const std::exception &) {
            // The handler of the event loop cannot fail: a log that cannot be written loses the
            // line, and the message is shown all the same.
        }
    }
    if (tratamiento.Tipo == QLatin1String("Advertencia")) {
        // A place of the action has told this failure's kind already (a lost server fails every
        // statement of the action): one box is enough.
        if (!yaAvisado)
            MensajeAviso(tratamiento.Mensaje);
    } else if (tratamiento.Tipo == QLatin1String("Error")) {
        const bool yaSolicitada = TerminacionSolicitada();
        MensajeErrorFatal(tratamiento.Mensaje);
        // The program ends when control returns to the event loop; until then the cursor says
        // that nothing more can be done. (Collected, the message ends nothing.)
        if (!yaSolicitada && TerminacionSolicitada() &&
            qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
        }
    }
    // An ignored failure shows nothing: the wait cursors of the work it ended have already come
    // back as the exception left their scopes.
    if (tratamiento.ReconstruirTabla)
        RegistrarTablaPendienteDeReconstruir(nullptr, E, Sender);
    const ValoresServicios &valores = Servicios();
    if ((tratamiento.Tipo == QLatin1String("Error") ||
         valores.NivelCapturaIncidencias == QLatin1String("Maximo")) &&
        valores.ModuloDatosCreado) {
        GeneracionIncidenciaAplicacion(plat::unhandledText(E), QString(), Sender);
    }
}
