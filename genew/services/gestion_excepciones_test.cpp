/*
 * Checks how failures become messages for the user, which of them show a box, and which ask the
 * program to end. The first test hands failures straight to TratarExcepcion and compares the
 * translation. The others go through a service object made by AmbitoGENEINIC, and a scripted
 * presenter records the boxes and answers the questions. Two kinds of state outlive a service
 * object: the values behind Servicios(), and the kinds of failure already told in the current
 * action. Tests therefore set the mode, the log path or the answers before they raise a failure,
 * and read the results afterwards.
 */
#include "common/valores_servicios.h"
#include "datamodule/fallos_sentencias.h"
#include "services/geneinic.h"
#include "services/gestion_excepciones.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"
#include "dataset/dataset_error.h"
#include "sql/sql_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using Kind = plat::Presenter::Kind;
using SqlKind = plat::sql::SqlError::Kind;
using DataSetKind = plat::DataSetError::Kind;

namespace {

using Fallo = std::shared_ptr<const std::exception>;

// A failure told only by its text, as the old data components and foreign code raise them.
Fallo texto(const char *mensaje)
{
    // The pointer is to std::exception, but the object keeps its own type, so code that receives
    // it by reference can still tell this class from the others. The text is read as UTF-8 because
    // some literals carry accents.
    return std::make_shared<plat::Error>(QString::fromUtf8(mensaje));
}
Fallo sql(SqlKind kind, const char *mensaje)
{
    // For most kinds the table below expects a fixed message whatever the text says. Syntax is the
    // exception there: its own text comes back unchanged.
    return std::make_shared<plat::sql::SqlError>(kind, QString::fromUtf8(mensaje));
}
Fallo datos(DataSetKind kind, const char *mensaje)
{
    // The kind decides here too, but two kinds keep the text: RequiredField puts it between
    // exclamation marks, and RowChanged returns it as it is.
    return std::make_shared<plat::DataSetError>(kind, QString::fromUtf8(mensaje));
}
Fallo conversion(const char *mensaje)
{
    // This error is built without a kind, so its words have to tell a date from a time or a
    // number. A text that fits none of them comes back unchanged.
    return std::make_shared<plat::ConversionError>(QString::fromUtf8(mensaje));
}

// Three routes must end in this same string: the English "Table does not exist", the Spanish text
// about an object name, and SqlKind::MissingTable.
const char *const kTablaNoExiste = "¡La tabla no existe¡ Compruebe la Base de Datos por favor.";
// Also expected by the log test and by the test of one box per action, so a change of wording in
// the translation is noticed in all three.
const char *const kSinConexion = "Sin conexión con la base de datos: la acción no se ha "
                                 "completado. Inténtelo de nuevo cuando se restablezca.";
const char *const kOcupada = "La base de datos está ocupada por otro puesto: la acción no se ha "
                             "completado. Inténtelo de nuevo en unos momentos.";
// The silent and collecting test writes this text out again inside its expected list, so a new
// wording has to be changed there as well.
const char *const kYaExiste = "¡Ya existe el registro!";
// One message for integers, floating point numbers and field values, whether the failure arrives
// as English text or as a ConversionError.
const char *const kDatoNoValido = "¡El dato introducido no es válido! Repita por favor.";

} // namespace

// Every rule of the three groups, the edge cases between them, and what our own layers raise.
TEST(GestionExcepciones, ReglasDeTraduccion)
{
    // Each row is translated on its own, so the order of the rows carries no meaning. The order of
    // the rules does: "Key violation. Path not found" takes its message from the path rule but
    // stays "Advertencia", because the key rule in group 1 had already fixed the kind.
    const struct
    {
        // Shared ownership keeps the derived object alive as long as the table, while every row
        // holds the same pointer type.
        Fallo fallo;
        const char *mensaje;
        const char *tipo;
        // Rows with three values leave this false. Two rows set it: the bare "No index currently
        // active" and "Index is out of date". The same index text preceded by "MARCAJE: " must not
        // set it, since that rule asks for the whole text.
        bool reconstruir = false;
    } casos[] = {
        // Group 1: warnings.
        {texto("Unable to insert a line"),
         "¡La cantidad de información es excesiva! Seleccione menos datos o segrégelos en varios "
         "bloques diferentes.",
         "Advertencia"},
        {texto("Record already locked by this session"),
         "¡El registro esta bloqueado en esta sesion!", "Advertencia"},
        {texto("Dataset not in edit or insert mode"), "¡Debe estar en modo edición!",
         "Advertencia"},
        {texto("Cannot perform this operation on an empty dataset"),
         "¡Es imposible realizar esta operación! La Tabla está vacía.", "Advertencia"},
        {texto("Type mismatch in expression"), "¡La sentencia tiene un error de sintaxis!",
         "Advertencia"},
        {texto("No SQL statement available"), "¡No hay ninguna sentencia SQL disponible!",
         "Advertencia"},
        {texto("ARTICULO: Cannot modify a read-only dataset"),
         "¡Ud. no tiene autorización para realizar modificaciones!", "Advertencia"},
        {texto("Table is read only"), "¡Ud. no tiene autorización para realizar modificaciones!",
         "Advertencia"},
        // PRIMARY KEY in any case.
        {texto("Violation of Primary Key constraint 'PK_A'"), kYaExiste, "Advertencia"},
        {texto("Key violation."), kYaExiste, "Advertencia"},
        {texto("record/key deleted."),
         "¡Este registro ya no está disponible en la vista actual! Para ver la nueva situación "
         "vuelva a seleccionar o filtrar los datos que desee.",
         "Advertencia"},
        {texto("Record locked by another user. Table: MARCAJE"),
         "¡El registro esta siendo bloqueado por otro usuario!", "Advertencia"},
        {texto("Connection already has an active transaction"),
         "¡Hay una transaccion activa en la Base de Datos!", "Advertencia"},
        {texto("Transaction (Process ID 51) ... A deadlock was detected."),
         "¡El registro ha sido modificado por otro usuario! Debe cancelar la edición, salir e "
         "intentarlo de nuevo.",
         "Advertencia"},
        {texto("'31/02/2026' is not a valid date"),
         "¡La fecha (u hora) introducida no es válida! Repita por favor.", "Advertencia"},
        {texto("'25:00' is not a valid time"),
         "¡La hora introducida no es válida! Repita por favor.", "Advertencia"},
        {texto("'x' is not a valid integer value"), kDatoNoValido, "Advertencia"},
        {texto("'x' is not a valid floating point value"), kDatoNoValido, "Advertencia"},
        {texto("'x' is not a valid value for field 'A'"), kDatoNoValido, "Advertencia"},
        {texto("MARCAJE: No index currently active"),
         "¡La tabla no está disponible. Cierre la ventana e inténtelo de nuevo.", "Advertencia"},
        // The whole text: group 2 gives the message and the mark, group 1 fixed the kind.
        {texto("No index currently active"), "No hay un índice activo en la tabla", "Advertencia",
         true},
        // The quoted name and the blank that preceded "must" stay.
        {texto("Field 'CODIGO' must have a value"),
         "¡Debe introducir un valor en el campo 'CODIGO' !", "Advertencia"},
        {texto("Invalid use of keyword. Token: FROM. Line Number: 3"),
         "¡La sentencia utilizada es incorrecta! Palabra: FROM en la línea número: 3",
         "Advertencia"},
        {texto("Token not found. Token: ). Line Number: 1"),
         "¡La sentencia utilizada es incorrecta! Palabra: ) en la línea número: 1", "Advertencia"},
        // Group 2: fatal errors.
        {texto("Cannot lock network file"),
         "¡Es imposible iniciar la aplicación en este momento! Inténtelo de nuevo.", "Error"},
        {texto("Path not found"), "¡La dirección (path) de la Base de Datos es incorrecta!",
         "Error"},
        {texto("Field 'X' is not of the expected type"),
         "TRADUCIR: Field 'X' is not of the expected type", "Error"},
        {texto("At beginning of table"), "Al principio de la tabla.", "Error"},
        {texto("Some internal limit (see question) was exceeded"),
         "¡Se ha producido un error de límite interno! Cierre alguna aplicación e inténtelo de "
         "nuevo.",
         "Error"},
        {texto("Access violation at address 00401000"),
         "¡Se ha producido un error indeterminado en el sistema! En estas condiciones es "
         "recomendable reiniciar la computadora.",
         "Error"},
        {texto("Index is out of date. Tabla: MARCAJE"),
         "TRADUCIR: Index is out of date. Tabla: MARCAJE", "Error", true},
        // A missing table and a closed data set end the action, not the program.
        {texto("Cannot perform this operation on a closed dataset"),
         "¡Es imposible realizar esta operación! La Tabla está cerrada.", "Advertencia"},
        {texto("Table does not exist. File: MARCAJE.DB"), kTablaNoExiste, "Advertencia"},
        {texto("El nombre de objeto 'MARCAJE' no es válido."), kTablaNoExiste, "Advertencia"},
        // A later rule gives the message; the first group that matched keeps the kind.
        {texto("Key violation. Path not found"),
         "¡La dirección (path) de la Base de Datos es incorrecta!", "Advertencia"},
        {texto("Table does not exist. Path not found"),
         "¡La dirección (path) de la Base de Datos es incorrecta!", "Error"},
        // Group 3: ignored, whatever matched before.
        {texto("Cannot focus a disabled or invisible window"), "IGNORAR", "IGNORAR"},
        {texto("Error creating cursor handle"), "IGNORAR", "IGNORAR"},
        {texto("Table is busy"), "IGNORAR", "IGNORAR"},
        {texto("Cursor unknown"), "IGNORAR", "IGNORAR"},
        {texto("'0.0' is not a valid floating point value"), "IGNORAR", "IGNORAR"},
        {texto("Access violation. Table is busy"), "IGNORAR", "IGNORAR"},
        // No rule: the text as it is, as a warning.
        {texto("Something unexpected happened"), "Something unexpected happened", "Advertencia"},
        {std::make_shared<std::runtime_error>("disk full"), "disk full", "Advertencia"},
        {texto("Table does NOT exist"), "Table does NOT exist", "Advertencia"}, // case counts

        // The SQL layer's kinds, whatever their words.
        {sql(SqlKind::MissingTable, "El nombre de objeto 'NOEXISTE' no es válido."), kTablaNoExiste,
         "Advertencia"},
        {sql(SqlKind::DuplicateKey, "duplicate"), kYaExiste, "Advertencia"},
        {sql(SqlKind::Busy, "Lock request time out period exceeded."), kOcupada, "Advertencia"},
        {sql(SqlKind::Deadlock, "deadlock"),
         "¡El registro ha sido modificado por otro usuario! Debe cancelar la edición, salir e "
         "intentarlo de nuevo.",
         "Advertencia"},
        {sql(SqlKind::Login, "Login failed for user 'sa'."),
         "¡El servidor de base de datos ha rechazado la conexión! Compruebe el usuario y la "
         "contraseña de la base de datos.",
         "Advertencia"},
        {sql(SqlKind::Unreachable, "No se puede conectar con el servidor de base de datos."),
         kSinConexion, "Advertencia"},
        {sql(SqlKind::Timeout, "Query timeout expired."),
         "La base de datos no ha respondido a tiempo: la acción no se ha completado. Inténtelo "
         "de nuevo.",
         "Advertencia"},
        {sql(SqlKind::Full, "Could not allocate space. El disco o la base de datos está lleno."),
         "El disco o la base de datos está lleno: no se ha guardado nada. Avise al responsable "
         "del sistema.",
         "Advertencia"},
        {sql(SqlKind::MissingDatabase, "Cannot open database \"X\" requested by the login."),
         "¡La base de datos no existe en el servidor! Compruebe la configuración.", "Advertencia"},
        {sql(SqlKind::Syntax, "Incorrect syntax: near \"FORM\"."),
         "Incorrect syntax: near \"FORM\".", "Advertencia"},
        // The data set's kinds.
        {datos(DataSetKind::Closed, "No se puede hacer la operación: OPERARIO está cerrado"),
         "¡Es imposible realizar esta operación! La Tabla está cerrada.", "Advertencia"},
        {datos(DataSetKind::Empty, "vacío"),
         "¡Es imposible realizar esta operación! La Tabla está vacía.", "Advertencia"},
        {datos(DataSetKind::NotEditing, "no está en edición"), "¡Debe estar en modo edición!",
         "Advertencia"},
        {datos(DataSetKind::ReadOnly, "El campo A es de solo lectura"),
         "¡Ud. no tiene autorización para realizar modificaciones!", "Advertencia"},
        {datos(DataSetKind::RequiredField, "Debe introducir un valor en el campo Código"),
         "¡Debe introducir un valor en el campo Código!", "Advertencia"},
        {datos(DataSetKind::RowChanged, "No se ha guardado la fila de OPERARIO"),
         "No se ha guardado la fila de OPERARIO", "Advertencia"},
        // Our conversions.
        {conversion("'31/02/2026' no es una fecha válida"),
         "¡La fecha (u hora) introducida no es válida! Repita por favor.", "Advertencia"},
        {conversion("'1/1/2026 9' no es una fecha y hora válidas"),
         "¡La fecha (u hora) introducida no es válida! Repita por favor.", "Advertencia"},
        {conversion("La hora 25:00:00 no es válida"),
         "¡La hora introducida no es válida! Repita por favor.", "Advertencia"},
        {conversion("'abc' no es un valor entero válido"), kDatoNoValido, "Advertencia"},
        {conversion("'abc' no es un valor válido para el campo CANTIDAD"), kDatoNoValido,
         "Advertencia"},
        {conversion("'0.0' no es un valor numérico válido"), "IGNORAR", "IGNORAR"},
        {conversion("El campo A (Entero) no se puede leer como fecha"),
         "El campo A (Entero) no se puede leer como fecha", "Advertencia"},
    };
    for (const auto &c : casos) {
        // Adds the failure's own text to the report, since the expectations below fail at the same
        // lines for every row.
        SCOPED_TRACE(c.fallo->what());
        // Called without a service object or a presenter: the translation is a plain result, and
        // showing it is the handler's work.
        const TratamientoExcepcion t = TratarExcepcion(*c.fallo);
        // The whole message is compared, so a row without a rule also proves that nothing was
        // added to the original text.
        EXPECT_EQ(t.Mensaje, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(t.Tipo, QString::fromUtf8(c.tipo));
        // Checked for every row, so a rule that sets the mark where the table leaves the default
        // fails too.
        EXPECT_EQ(t.ReconstruirTabla, c.reconstruir);
    }
}

// Per kind: a warning, a fatal error that asks the program to end, and an ignored failure or a
// silent abort that shows nothing. Without the general data module nothing is recorded.
TEST(GestionExcepciones, MuestraSegunElTipo)
{
    // Declared before the first write to the shared Servicios() values, and so destroyed after
    // everything that the loop creates.
    GuardaValoresServicios guarda;
    Servicios().NivelCapturaIncidencias = QStringLiteral("Maximo");
    const struct
    {
        Fallo fallo;
        // Read only when a text is expected. The rows with nullptr carry Kind::Warning just to
        // fill the place.
        Kind mostrado;
        const char *texto; // nullptr: nothing shown
        // True for the access violation alone, the one row here that translates to "Error". A
        // missing table or a closed data set must leave it false.
        bool terminacion;
    } casos[] = {
        {sql(SqlKind::MissingTable, "El nombre de objeto 'X' no es válido."), Kind::Warning,
         kTablaNoExiste, false},
        {datos(DataSetKind::Closed, "cerrado"), Kind::Warning,
         "¡Es imposible realizar esta operación! La Tabla está cerrada.", false},
        {texto("Table is busy"), Kind::Warning, nullptr, false},
        {std::make_shared<plat::SilentAbort>(), Kind::Warning, nullptr, false},
        // Passwords never reach the box.
        {texto("Login failed: PWD=secreta"), Kind::Warning, "Login failed: PWD=*****", false},
        {texto("Access violation"), Kind::Error,
         "¡Se ha producido un error indeterminado en el sistema! En estas condiciones es "
         "recomendable reiniciar la computadora.",
         true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.fallo->what());
        // A new service object and a new presenter for each row: shown() then holds this row's
        // boxes alone, and the request to end made by one row is not read in another.
        AmbitoGENEINIC servicios;
        plat::ScopedScriptedPresenter guion;
        servicios->GestionExcepciones(nullptr, *c.fallo);
        if (c.texto) {
            // ASSERT rather than EXPECT, because the next lines index the first box and an empty
            // list would be read out of range.
            ASSERT_EQ(guion->shown().size(), 1u);
            EXPECT_EQ(guion->shown()[0].kind, c.mostrado);
            EXPECT_EQ(guion->shown()[0].text, QString::fromUtf8(c.texto));
        } else {
            // An ignored failure must show no box of any kind, so the whole list is checked and
            // not just the warnings.
            EXPECT_TRUE(guion->shown().empty());
        }
        // The request is read back from the service object, which lets the test see a fatal
        // failure without the process ending.
        EXPECT_EQ(servicios->TerminacionSolicitada(), c.terminacion);
    }
    // Override cursors form a stack for the whole application. One row is fatal, so one call takes
    // off what it left; otherwise later tests would run with that cursor.
    QGuiApplication::restoreOverrideCursor(); // the fatal error's
    // Delivers the queued call here, where quitting has nothing to stop. Left in the queue, it
    // would run in a later test that processes events.
    QCoreApplication::processEvents();        // the queued end finds no event loop
}

// In the silent mode and with the collection of messages on, a fatal failure is collected and
// the program goes on.
TEST(GestionExcepciones, EnSilencioOColeccionandoElErrorFatalNoTermina)
{
    GuardaValoresServicios guarda;
    // The rules table gives this text the kind "Error", so in the normal mode it would show a box
    // and ask the program to end. Both blocks below start from that same failure.
    const plat::Error fatal(QStringLiteral("Cannot lock network file"));
    const QString mensaje =
        QStringLiteral("¡Es imposible iniciar la aplicación en este momento! Inténtelo de nuevo.");
    {
        // Each block has its own service object and presenter, destroyed at its closing brace, so
        // the silent mode set here is not carried by the object of the second block.
        AmbitoGENEINIC servicios;
        plat::ScopedScriptedPresenter guion;
        servicios->SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
        servicios->GestionExcepciones(nullptr, fatal);
        EXPECT_TRUE(guion->shown().empty());
        // The silent mode writes CR LF before the message, while the collection below writes it
        // after. Code that splits either text has to respect that difference.
        EXPECT_EQ(servicios->MensajeProceso, QStringLiteral("\r\n") + mensaje);
        EXPECT_FALSE(servicios->TerminacionSolicitada());
    }
    {
        AmbitoGENEINIC servicios;
        plat::ScopedScriptedPresenter guion;
        servicios->InicializarListaMensajes(QStringLiteral("ON"));
        servicios->GestionExcepciones(nullptr, fatal);
        // A second failure, this time a warning, shows that the collection appends: the list ends
        // as the fatal message, CR LF, the key message, CR LF.
        servicios->GestionExcepciones(nullptr, plat::Error(QStringLiteral("Key violation")));
        EXPECT_TRUE(guion->shown().empty());
        // The collected list lives in the shared values, unlike MensajeProceso, which is read from
        // the service object.
        EXPECT_EQ(Servicios().ListaMensajes,
                  mensaje + QStringLiteral("\r\n¡Ya existe el registro!\r\n"));
        EXPECT_FALSE(servicios->TerminacionSolicitada());
    }
}

// Too many memo fields: a plain message and nothing else.
TEST(GestionExcepciones, DemasiadosCamposMemo)
{
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    // The words of the failure select this case. It is shown as information, neither as a warning
    // nor as an error.
    servicios->GestionExcepciones(
        nullptr, plat::Error(QStringLiteral("Invalid BLOB handle in record buffer")));
    EXPECT_EQ(guion->texts(Kind::Information),
              QStringList(QStringLiteral(
                  "¡El número de campos Memo que se intenta manejar es excesivo!. Acote la "
                  "consulta.")));
    // The line above looks at information boxes alone; the total count proves that no box of
    // another kind came with it.
    EXPECT_EQ(guion->shown().size(), 1u);
    EXPECT_FALSE(servicios->TerminacionSolicitada());
}

// The collection of messages: information, warnings and fatal errors are collected, each with
// CR LF, masked, and the program goes on; questions and prompts are still asked. "ON" only
// switches it on, and every call empties it.
TEST(GestionExcepciones, ColeccionDeMensajes)
{
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    // Both answers are prepared beforehand, because the question and the prompt are answered while
    // Mensaje is still running.
    guion->answerQuestion(true);
    guion->answerPrompt(QStringLiteral("7"));
    servicios->InicializarListaMensajes(QStringLiteral("ON"));
    EXPECT_TRUE(Servicios().ListaMensajesActiva);
    QString respuesta;
    // The type letter is also the start of the text, so the collected list shows which type
    // produced each line and in what order: "I PWD=clave" ends as "I PWD=*****".
    for (const char *tipo : {"I", "A", "E"}) {
        servicios->Mensaje(QString::fromLatin1(tipo), QString::fromLatin1(tipo) + " PWD=clave",
                           respuesta, QStringLiteral("NO"));
    }
    servicios->Mensaje(QStringLiteral("C"), QStringLiteral("¿Seguir?"), respuesta,
                       QStringLiteral("NO"));
    // The scripted yes comes back as "SI", which shows that the question was really asked although
    // the collection is on.
    EXPECT_EQ(respuesta, QStringLiteral("SI"));
    // Removes the question's answer, so the prompt starts from an empty value.
    respuesta.clear();
    servicios->Mensaje(QStringLiteral("P"), QStringLiteral("Cantidad"), respuesta,
                       QStringLiteral("NO"));
    EXPECT_EQ(respuesta, QStringLiteral("7"));
    EXPECT_EQ(Servicios().ListaMensajes,
              QStringLiteral("I PWD=*****\r\nA PWD=*****\r\nE PWD=*****\r\n"));
    // The question and the prompt make two boxes, so the three collected messages added none.
    EXPECT_EQ(guion->shown().size(), 2u);
    EXPECT_FALSE(servicios->TerminacionSolicitada());

    // Lower case "on" and the empty text switch the collection off just as "OFF" does: the state
    // is compared exactly.
    for (const char *estado : {"OFF", "on", ""}) {
        // Puts something in the list before each call; without it the check for emptiness would
        // pass even if the call cleared nothing.
        Servicios().ListaMensajes = QStringLiteral("x");
        servicios->InicializarListaMensajes(QString::fromLatin1(estado));
        EXPECT_FALSE(Servicios().ListaMensajesActiva) << estado;
        EXPECT_TRUE(Servicios().ListaMensajes.isEmpty());
    }
    // With the collection off again, the same type "A" that was collected before must reach a box.
    servicios->Mensaje(QStringLiteral("A"), QStringLiteral("visible"), respuesta,
                       QStringLiteral("NO"));
    EXPECT_EQ(guion->texts(Kind::Warning), QStringList(QStringLiteral("visible")));
}

// A failed statement reaching the handler: the box tells what happened in plain Spanish, while
// the statement and the engine's own words go to the error log only.
TEST(GestionExcepciones, LaSentenciaYLasPalabrasDelMotorVanAlRegistro)
{
    GuardaValoresServicios guarda;
    QTemporaryDir carpeta;
    // The log path is built from this folder, so the test stops here if it could not be made.
    ASSERT_TRUE(carpeta.isValid());
    // Set before the failure is raised, since the handler writes to this path. The folder is
    // declared before the service object and so is removed after it.
    Servicios().ArchivoLog = carpeta.filePath(QStringLiteral("errores.log"));
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    // Four separate parts: the kind, the message, the engine's own words and the statement. The
    // statement holds one value that must be hidden and one that must stay readable.
    const plat::sql::SqlError perdida(
        SqlKind::Unreachable, QStringLiteral("No se puede conectar con el servidor."),
        QStringLiteral("server closed the connection unexpectedly"),
        QStringLiteral("UPDATE OPERARIO SET Clave = 'secreta' WHERE Codigo = 'OP7'"));
    servicios->GestionExcepciones(nullptr, perdida);
    EXPECT_EQ(guion->texts(), QStringList(QString::fromUtf8(kSinConexion)));
    // The statement and the engine's words must not slip into the box through its details either.
    EXPECT_TRUE(guion->shown().front().details.isEmpty());

    QFile registro(Servicios().ArchivoLog);
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    const QString lineas = QString::fromUtf8(registro.readAll());
    EXPECT_TRUE(lineas.contains(QStringLiteral("server closed the connection unexpectedly")))
        << lineas.toStdString();
    // The key in the condition stays legible, so the log still tells which row the statement was
    // for.
    EXPECT_TRUE(lineas.contains(QStringLiteral("WHERE Codigo = 'OP7'"))) << lineas.toStdString();
    // The same logged statement must have lost the value assigned to Clave: masking removes that
    // value and not the whole statement.
    EXPECT_FALSE(lineas.contains(QStringLiteral("secreta"))) << lineas.toStdString();
}

// One box per action: a kind told by a place of the action is not told again by the handler
// that ends it; another kind is; and once the action has ended (the handler, or the return to
// the event loop) the kind is told again.
TEST(GestionExcepciones, UnAvisoPorAccion)
{
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
    const plat::sql::SqlError perdida(SqlKind::Unreachable, QStringLiteral("perdida"));
    const plat::sql::SqlError ocupada(SqlKind::Busy, QStringLiteral("ocupada"));
    // The text that the failing place proposes. A lost connection replaces it with its own
    // message; the syntax error at the end of the test shows it as it is.
    const QString sitio = QStringLiteral("Error. No es posible ejecutar la sentencia SQL.");
    const QString sinConexion = QString::fromUtf8(kSinConexion);

    AvisarFalloSentencia(perdida, sitio, QStringLiteral("SELECT 1"));
    // Another statement but the same kind, so it stays silent: what is remembered is the kind, not
    // the statement.
    AvisarFalloSentencia(perdida, sitio, QStringLiteral("SELECT 2")); // the same action
    // Adds no box, because the kind has been told already, but it still ends the action, which
    // lets SELECT 3 speak again.
    servicios->GestionExcepciones(nullptr, perdida);
    EXPECT_EQ(guion->texts(), QStringList(sinConexion));

    // The handler ended that action: the next one is told again, and so is another kind.
    AvisarFalloSentencia(perdida, sitio, QStringLiteral("SELECT 3"));
    servicios->GestionExcepciones(nullptr, ocupada);
    // The presenter has not been cleared, so the list reads: the box of the first action, that of
    // SELECT 3, and the busy one, which is shown because its kind is different.
    EXPECT_EQ(guion->texts(), QStringList({sinConexion, sinConexion, QString::fromUtf8(kOcupada)}));

    // An action that ends without a failure ends when control returns to the event loop.
    guion->clear();
    AvisarFalloSentencia(perdida, sitio, QStringLiteral("SELECT 4"));
    AvisarFalloSentencia(perdida, sitio, QStringLiteral("SELECT 5"));
    // Stands in for the return to the event loop. SELECT 4 is told and SELECT 5 is not; after this
    // call SELECT 6 is told again, which makes two boxes.
    QCoreApplication::processEvents();
    AvisarFalloSentencia(perdida, sitio, QStringLiteral("SELECT 6"));
    EXPECT_EQ(guion->texts(), QStringList({sinConexion, sinConexion}));

    // A failure of any other kind keeps the place's own text, and is told each time.
    guion->clear();
    const plat::sql::SqlError sintaxis(SqlKind::Syntax, QStringLiteral("Incorrect syntax."));
    AvisarFalloSentencia(sintaxis, sitio, QStringLiteral("SELEC 1"));
    // Same failure, same place and same statement, and still a second box: the rule of one box per
    // action does not cover this kind.
    AvisarFalloSentencia(sintaxis, sitio, QStringLiteral("SELEC 1"));
    EXPECT_EQ(guion->texts(), QStringList({sitio, sitio}));
    // SELECT 6 left an action open with its kind already told. That record does not belong to the
    // service object, so it is closed by hand to keep a later test from finding its first box
    // suppressed.
    TerminarAccionFallos();
}
