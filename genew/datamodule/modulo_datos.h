#pragma once

#include "buffer_sentencias.h"

#include "base/component.h"
#include "sql/sql_error.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <exception>
#include <functional>

class TOKTDataSource;
class TOKTDBGrid;
class QAbstractItemModel;
class QSslCertificate;
// Program windows, documents and workstation services
class QImage;
class QPainter;
class QRect;
class QTreeWidget;
class QUrl;
class QWidget;
class TReproductorAudio;
class TOKTQuery;
class TOKTTable;
// Report printing and export services
struct InformeQR;
namespace plat {
class DataSet;
class DBLookupComboBox;
class Field;
enum class FieldType;
enum class ParamDirection;
} // namespace plat
namespace plat::sql {
class Connection;
}

// What a statement run by EjecutarSentenciaSQL gave. Texto keeps the format that callers parse:
// the rows as text, or on failure the error text that begins "Error."; whether the statement
// failed is told by Correcto alone, never by the words of the text (a value may hold them).
struct ResultadoSentenciaSQL
{
    QString Texto;
    bool Correcto = true;
    QString Motivo; // the database's reason when it failed
    plat::sql::SqlError::Kind TipoError = plat::sql::SqlError::Kind::Other;
    // The failure itself, for a caller to whom a failed run is its own failure (a lookup passes
    // it on rather than taking it for "not found").
    std::exception_ptr Fallo;
};

// The general data module: one instance for the life of a company's session, owned by the
// application object and named "ModuloDatos". It is freed and created again on a change of
// company, so nobody keeps a pointer to it: reach it through ModuloDatos().
//
// The operations declared static use nothing of the instance: the services form runs them while
// it starts, before any module exists. Everything they need comes from their arguments, from the
// services form and from the values of the services unit.
//
// Files: sentencias_sql.cpp (the statement runner and its text result), nombres_tablas.cpp
// (table and index names, temporary tables, the access-register purge), textos_idioma.cpp
// (texts by language), registro_log.cpp (the error log), apertura_tablas.cpp (tables opened in a
// known state, the progress window), ejecutar_query.cpp (queries the caller keeps),
// sentencias_ado.cpp (the buffered and plain-connection runners), insert_sql.cpp (records
// inserted from text), posiciones_tabla.cpp (record positions, table and index metadata,
// refreshing), incidencias.cpp (application incidents), busquedas_registros.cpp (records looked
// up by key), contadores.cpp (counters and inserts that retry on a key clash),
// bloqueos_registro.cpp (row locks between stations, the server's time), registro_actividad.cpp
// (the per-user activity log), campos_no_visibles.cpp (the user's hidden fields),
// navegacion_consultas.cpp (record navigation, field display handlers), ciclo_modulo.cpp (the
// module's creation and destruction, its tables and the general parameters), copia_tablas.cpp
// (copying field values and rows between tables, emptying a table), archivos_ini.cpp (values of
// INI files), acceso_usuarios.cpp (sign-on and access rights), configuracion_usuario.cpp (the
// users' settings).
class TModuloDatos : public QObject, public plat::Component
{
    Q_OBJECT

public:
    // The one instance: throws plat::Error when one exists already.
    explicit TModuloDatos(plat::Component *owner);
    ~TModuloDatos() override;
    static TModuloDatos *Instancia() { return s_instancia; }

    // --- Statements (sentencias_sql.cpp) --------------------------------------------------------
    // Runs one statement on the connection that NombreDatabase names and gives its rows as text:
    // lines ended by CR LF (not the last one), the values of a line joined by "|". Only
    // statements whose first word is SELECT, WITH or EXEC (any case), or any statement under the
    // option "Query", give rows; others give the empty text. Option words, found anywhere in
    // Opciones (case counts): "Query", "XML" (double quotes reach the server), "ForzarNULL"
    // (comparisons with '' become IS NULL), "No Crear Tabla", "Silenciosa" (no message),
    // "DelimitadorStd=x", "DelimitadorCRLFMemo=x", "FieldNamesON", "rowguidOFF", "FormatoINI",
    // "PuntoDecimal", "NoEliminarUltimoCRLF".
    //
    // A statement on a table that does not exist creates the tables it names from the structure
    // files and runs again (not under "No Crear Tabla", not for EXEC). On failure the result is
    // not Correcto and its text is "Error. No es posible ejecutar la sentencia SQL. Motivo: "
    // and the reason, or, when the rows could not be read or the second run failed,
    // "Error. ¡Se ha producido un error en la Sentencia SQL!. Motivo: " and the reason. The
    // failure is reported through AvisarFalloSentencia (fallos_sentencias.h): one warning unless
    // "Silenciosa" is given, the statement only in the error log and an administrator's details.
    static ResultadoSentenciaSQL EjecutarSentenciaSQL(const QString &SentenciaSQL,
                                                      const QString &NombreDatabase,
                                                      const QString &Opciones = QString());
    // Creates, from the structure files, every table named in the statement (after FROM, JOIN,
    // UPDATE, DELETE FROM and INTO) that its database lacks, for the active company. The answer
    // of the last creation tried; true when none was needed.
    static bool CreacionTablasSentenciaSQL(const QString &SentenciaSQL,
                                           const QString &NombreDataBase);
    // After SentenciaSQL failed with Fallo: when the failure is a table the database lacks, the
    // tables the statement names are created as above. True when they were, so that the
    // statement may run once more; false for any other failure or a creation that failed (the
    // creation has said why).
    static bool CreacionTablasTrasFallo(const std::exception &Fallo, const QString &SentenciaSQL,
                                        const QString &NombreDataBase);
    // The database name of the query that runs a statement on NombreDatabase: the company
    // connection's for "Database", the empty name and "master"; the general and alternative
    // connections' for "DatabaseGeneral" and "DatabaseAlt"; the catalog after a leading "?";
    // any other name as it is.
    static QString NombreBaseDatosSentencia(const QString &NombreDatabase);
    // The statement with its comparisons with NULL outside literals ("X = NULL") written as
    // "X  IS NULL ", and under ForzarNULL its comparisons with an empty text too, as a statement
    // that gives rows is sent. A literal 'NULL' is a text like any other.
    static QString CompararNulosSQL(const QString &SentenciaSQL, bool ForzarNULL);
    // The statement as a message may show it: the literals that hold passwords become '*****'
    // (plat::sql::maskSecrets, the one masking of the program).
    static QString OcultarClavesSQL(const QString &SentenciaSQL);

    // --- Table names (nombres_tablas.cpp) -------------------------------------------------------
    // The name under which a table is written in SQL: "dbo." in front unless the name holds
    // "dbo." already or it is a temporary table kept in a folder (BaseDatosTablasTemporales).
    static QString NombreTablaReal(const QString &NombreTabla);
    // The bare name: the text after the last ".".
    static QString NombreTablaOriginal(const QString &NombreTabla);
    // The full name of an index of Tabla: the bare table name, "_" and Sufijo; "_Clave1" for the
    // primary key (Sufijo empty or "<Primary>"). Sufijo unchanged while the table is open on
    // an index without fields.
    static QString IndexNameReal(TOKTTable &Tabla, const QString &Sufijo);
    // Orders Tabla by its index Indice (a suffix); false, with the index unchanged, when the
    // table has no such index.
    static bool CambiarIndiceTabla(TOKTTable &Tabla, const QString &Indice);
    // This station's short name for a temporary table of Sender (a form or data module; any
    // other object is "Unknown") and instance NInstancia: "TEMP", the registration number in
    // NOMBTTEM of six digits, "_" and the owner's name, cut to 20 characters. The same station,
    // session, user, owner and instance always get the same name. Throws plat::DatabaseError
    // when the name cannot be registered.
    static QString NombreTablaTemporal(plat::Component *Sender, int NInstancia);
    // Deletes the access-register rows older than RegistroAccesoHorizonte weeks (none when 0).
    static void LimpiarHistorialRegistroAccesos();
    // Moves the queries and tables owned by Componente to company CodEmpresa's database and
    // opens the tables again; false, after a fatal message, when one cannot be opened.
    static bool CambiarBaseDatosForm(plat::Component &Componente, int CodEmpresa);
    // The column names of NombreTabla, one a line (the text of NombreCamposTabla). Condiciones
    // takes the options of NombreCamposTabla; "Sin Campos Memo" stands for "SinMemos".
    static QString ListaCamposTabla(const QString &NombreTabla,
                                    const QString &Condiciones = QString());
    // Readies a temporary table shared by the stations for this session's work: refreshed, this
    // session's old rows (IdSesion = SesionSQL) deleted, and the table restricted to them (its
    // first key field is IdSesion).
    static void InicializarDatosTemporales(TOKTTable &Tabla);

    // --- Buffered and plain-connection runners (sentencias_ado.cpp), INSERT (insert_sql.cpp) ---
    // While true every call of EjecutarSentenciaSQLBuffer uses its buffer.
    bool BufferActivado = false;
    // EjecutarSentenciaSQL answered from Buffer when BufferActivado is set or Opciones holds
    // "BufferActivado": a statement asked before of the same database with the same options
    // gives the text it gave then, without the database. Failures are not kept.
    ResultadoSentenciaSQL EjecutarSentenciaSQLBuffer(const QString &SentenciaSQL,
                                                     BufferSentenciasSQL &Buffer,
                                                     const QString &NombreDatabase,
                                                     const QString &Opciones = QString());
    // EjecutarSentenciaSQL itself.
    static ResultadoSentenciaSQL EjecutarSentenciaADOSQL(const QString &SentenciaSQL,
                                                         const QString &NombreDatabase,
                                                         const QString &Opciones = QString());
    // A statement on a plain connection: ADOConnectionLocal when given, else the connection that
    // NombreDatabase names as for EjecutarSentenciaSQL. "ServerName=x," may name only a server
    // the installation is configured for (any other is refused, and nothing runs). Only a
    // statement whose first word is SELECT gives rows: values joined by "|", rows by CR LF (not
    // after the last, unless "NoEliminarUltimoCRLF"), a memo's line breaks beside other columns
    // as one blank or "DelimitadorCRLFMemo=x"; "= NULL" (and with "ForzarNULL" "= ''") compares
    // as IS NULL. No table is created. On failure the text is "Error. No es posible ejecutar la
    // sentencia SQL. Motivo: " and the reason, written to the error log and, unless
    // "Silenciosa", warned about with the statement.
    static ResultadoSentenciaSQL EjecutarSentenciaADOSQL(plat::sql::Connection *ADOConnectionLocal,
                                                         const QString &SentenciaSQL,
                                                         const QString &NombreDatabase,
                                                         const QString &Opciones);
    // Inserts the record of ListaParametros: its first line the table (plain names, optionally
    // with database and owner), then lines of a column, "=" and the value. A line with an empty
    // name or value leaves its column to its default. Values are bound as they are, quotes,
    // line breaks and ";" included; under "SustituirCRLF" a "·" stands for a line break. Runs
    // as EjecutarSentenciaSQL does ("Silenciosa", "No Crear Tabla" and the creation of a missing
    // table). True when the row went in; false, with a warning unless "Silenciosa", for a record
    // without values or with a name that is not plain.
    static bool InsertSQL(const QString &ListaParametros, const QString &NombreDatabase,
                          const QString &Opciones = QString());
    // The same with the option "ADOConnection".
    static bool InsertADOSQL(const QString &ListaParametros, const QString &NombreDatabase,
                             const QString &Opciones = QString());
    // Adds to Query's parameters one named Nombre (without regard to case: a name it already has
    // stays one parameter, which takes the new direction, type and size and keeps its value). A
    // ":Nombre" of the query's SQL text takes its value when the query runs.
    static void CrearParametro(plat::DataSet &Query, const QString &Nombre,
                               plat::ParamDirection Direccion, plat::FieldType Tipo, int Tamano);

    // --- Queries the caller keeps (ejecutar_query.cpp) -------------------------------------------
    // Opens or executes Query on the connection of its database name ("?" and a catalog, the
    // empty name for the company's database, "DatabaseGeneral" for the general one), with no
    // time-out. Words of Modo (case counts): "Open" or "ExecSQL", else a statement that begins
    // with SELECT, (SELECT, WITH or (WITH (upper-cased, at its first character) is opened and
    // any other executed; "Silencio" (also as part of "Silenciosa") shows no message; "Temporal"
    // copies the opened rows into this station's temporary table of the general database and
    // opens the query on that copy. An opened statement has its comparisons "= NULL" written as
    // IS NULL. A missing table is created from the structure files and the statement run again
    // (a failure then reaches the caller). On failure: "¡No es posible ejecutar la sentencia
    // SQL. Motivo: " and the reason are warned about, with the statement, and a transaction of
    // the services form that is running is marked as failed. True when it ran.
    static bool EjecutarQuery(TOKTQuery &Query, const QString &Modo = QString());
    // The same for a plain query: one without a connection works on the company's database, a
    // connection string "?" and a catalog on that catalog. Its statement is opened when its
    // first word is SELECT or (SELECT. "TimeOut=n," limits it to n seconds; when it runs out of
    // time the user is asked whether to go on waiting, and on yes it runs again with no
    // time-out. A failure of the provider ("E_FAIL", "Error no especificado") runs it again
    // with no time-out; such repetitions are two at most. Other failures are also written to
    // the error log; a missing table that cannot be created gives false without a message.
    static bool EjecutarQuery(plat::DataSet &Query, const QString &Modo = QString());

    // --- Tables in a known state (apertura_tablas.cpp) ------------------------------------------
    // Opens Tabla, creating it when missing, with its filter off and, when it has a key, on its
    // primary index; a table that was open already loses its range too. False when it cannot
    // be opened (the services form has said why) or cannot be put in that state.
    static bool AbrirEIniciarTablaOK(TOKTTable &Tabla);
    // The services form's progress window with Titulo and Mensaje in the user's language:
    // Funcion "ON" opens it, "OFF" closes it, the empty text shows Mensaje. Of a Mensaje holding
    // "..." only the part before the first "..." is translated; the rest is data.
    static void MensajeProgreso(const QString &Funcion, const QString &Titulo,
                                const QString &Mensaje, const QString &Valor = QString());

    // --- Record positions and table metadata (posiciones_tabla.cpp) -----------------------------
    // The catalog is asked about a temporary table in the general database (by the name
    // AliasBaseDatosGeneral), about a table of the general database on "DatabaseGeneral" and
    // about any other in the company's database. Once the module has been created the answers
    // are kept in its buffer for the run, except those about temporary tables, whose structure
    // changes during a run. Index names: a name holding "_" is whole, any other is a suffix of
    // the bare table name ("Clave2" gives ARTICULO_Clave2), and the empty name is the first key
    // (ARTICULO_Clave1).
    //
    // The 0-based position among Tabla's fields of the field named exactly Campo (case counts);
    // 0, as for the first field, when no field has that name.
    static int IndiceCampo(const plat::DataSet &Tabla, const QString &Campo);
    // The fields of an index of the table, in key order, joined by ";" ("Serie;Numero"); empty
    // when the catalog knows no such index. When the catalog could not be asked the runner has
    // said why, and the action ends (plat::SilentAbort).
    static QString NombreCamposIndice(const TOKTTable &Tabla, const QString &NombreIndice);
    static QString NombreCamposIndice(const QString &NombreTabla, const QString &NombreIndice);
    // The number of fields of the table's first key, whatever NombreIndice says; 0 for a
    // temporary table while the general database's name is not known.
    static int NumeroCamposIndice(const TOKTTable &Tabla, const QString &NombreIndice);
    static int NumeroCamposIndice(const QString &NombreTabla, const QString &NombreIndice);
    // The columns of NombreTabla in column order, joined by ";". "db.owner.table" and "db.table"
    // are asked of database db ("dbo.table" is an owner's). Options: "CfgExtendida" writes each
    // column as its name, a type word and its length joined by "," ("Codigo,ftString,10"): the
    // words are ftString, ftMemo (text; varchar(max) with the length 10), ftDateTime,
    // ftInteger, ftSmallInt, ftFloat (decimal) and ftUnknown; "SinMemos" leaves text columns
    // out. Tables separated by "," give the entries of the first that every other one has too
    // (compared without regard to case), each followed by ";". When the catalog could not be
    // asked the runner has said why, and the action ends (plat::SilentAbort).
    static QString NombreCamposTabla(const QString &NombreTabla,
                                     const QString &Opciones = QString());
    // The current record's values of the first key of the data set's table (a TOKTTable's
    // TableName, else the first table after FROM of its statement), each followed by ";":
    // "A;1027;". A date-time field whose name holds "Hora" (any case) is written as its time
    // ("9:05:03"), any other field as its display text. A value holding ";" cannot be told from
    // two values. Throws when the data set lacks a key field.
    static QString PosicionActual(plat::DataSet &Tabla);
    // The same for the last record of the current record's group: of the records whose first
    // key fields but the last equal the current record's, the last one; while there is none the
    // group is widened one key field at a time. For lines keyed by document and line: the
    // document's last line. Empty when the table has no records or anything fails.
    static QString PosicionUltima(TOKTTable &Tabla);
    // The current record's first-key values as a QVariantList (Null for a table without key);
    // GotoPosicion stands on the record with such values, true when it did.
    static QVariant GetPosicion(TOKTTable &Tabla);
    static bool GotoPosicion(TOKTTable &Tabla, const QVariant &Posicion);
    // A mark of where an open table stands and of the window it shows: a QVariantList of its
    // index name, the key texts of its first and of its last record under that index, range and
    // filter (each text followed by ";", times as in PosicionActual) and then the current
    // record's first-key values; Null for a closed table. IrAPosicion opens the table when
    // closed, takes the marked index, restricts it to the marked window (times widened by half
    // a second on each side, dates from 00:00:00 of the first to 23:59:59 of the last) and
    // stands on the marked record: true when it did; false, never an error, when it did not or
    // the mark is empty.
    static QVariant MarcarPosicion(TOKTTable &Tabla);
    static bool IrAPosicion(TOKTTable &Tabla, const QVariant &Marca);
    // True when Tabla holds no record, also when it is closed or none.
    static bool EsTablaVacia(const plat::DataSet *Tabla);
    // Reads an open data set again and keeps its place; nothing for none or for one that is
    // not browsing. A TOKTTable is closed and opened and goes back to its first-key values (a
    // failure reaches the caller). Any other data set goes back to the row at its position:
    // with Modo "Apertura/Cierre" its statement runs again and a failure is ignored; with any
    // other Modo it refreshes itself and a failure reaches the caller.
    static void RefrescarTabla(plat::DataSet *Tabla, const QString &Modo = QString());

    // --- Record lookups (busquedas_registros.cpp) ------------------------------------------------
    // A position is a text of key values separated by ";", one per field of the table's primary
    // key in key order; a field list a text of names separated by ";". Values are compared as
    // text literals. A table given by name is looked up in the database that holds it (the
    // general one for its tables, else the company's). Names placed in the statements must be
    // plain identifiers (a table may carry its database and owner); a lookup naming any other
    // answers as for a missing record. The answers are read without locks: another station may
    // change the record before the caller acts on them. A question that could not be asked is
    // no answer: the runner (or the services form, for a table that cannot be opened) says why
    // and the action ends (plat::SilentAbort); a failure of a table component's own reading
    // reaches the caller as it is.
    //
    // Whether the company's database has an object (table, view, procedure...) of that name.
    static bool ExisteTabla(const QString &NombreTabla);
    // Whether a record of the data set's table (a TOKTTable's, else the first table after FROM
    // of its statement) has the key values of Posicion.
    static bool ExisteRegistro(plat::DataSet &Tabla, const QString &Posicion);
    // The same for a table's name. A missing value stands for the empty text; with the option
    // "ClaveParcial" key fields whose value is empty are not compared, so a leading part of the
    // key can be tested. False for an empty name or a table without key.
    static bool ExisteRegistroSinTabla(const QString &NombreTabla, const QString &Posicion,
                                       const QString &Opciones = QString());
    // The same by the fields of index Indice (a suffix, or a whole name) in the company's
    // database; false when the index has no fields.
    static bool ExisteRegistroSinTablaIndiceAlt(const QString &NombreTabla, const QString &Posicion,
                                                const QString &Indice);
    // Stands Tabla on its first record whose fields Campos equal the values of Posicion, in
    // order (one field: Posicion whole). True when it found one; false also for a field the
    // table does not have.
    static bool LocalizarRegistro(TOKTTable &Tabla, const QString &Posicion, const QString &Campos);
    // Whether the named table has such a record, asked through a table component of its own.
    static bool LocalizarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion,
                                          const QString &Campos);
    // The texts of the fields Campos (all, in table order, when empty) of the record of Tabla's
    // table with the primary-key values of Posicion, as a QVariantList; Null when there is none.
    // Read through a table of its own, so Tabla keeps its place, range and filter. A last key
    // value "Ant:v" asks for the record before key v among those that share the key values
    // before it. A time of day (a date-time field named "...HORA...") is given and returned as
    // its time text ("9:05:00"); a field that cannot be read gives an empty element.
    static QVariant MirarRegistro(TOKTTable &Tabla, const QString &Posicion, const QString &Campos);
    // The same for a table's name, by SQL: the columns Campos ("*" when empty) of the first
    // record whose key fields equal the values (an empty value also matches NULL; a value
    // "d/m/y" is compared as that date). Null when there is none.
    static QVariant MirarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion,
                                          const QString &Campos);
    // The texts of the fields Campos of the first record (in the order of CamposPosicion) of
    // Tabla's table whose fields CamposPosicion equal the values ValoresPosicion; line breaks of
    // a memo come back as "·". Null when there is none, or a name is not plain.
    static QVariant ConsultarRegistro(TOKTTable &Tabla, const QString &CamposPosicion,
                                      const QString &ValoresPosicion, const QString &Campos);
    static QVariant ConsultarRegistroSinTabla(const QString &NombreTabla,
                                              const QString &CamposPosicion,
                                              const QString &ValoresPosicion,
                                              const QString &Campos);
    // The sum of column Columna over the records of Tabla's table whose fields Campos (the
    // fields of its current index when empty) equal the values of Valores; an empty value does
    // not restrict. 0 when no record matches.
    static double SumaColumnaTabla(TOKTTable &Tabla, const QString &Campos, const QString &Valores,
                                   const QString &Columna);
    // The same for a table of the company's database given by name (Campos are not completed).
    static double SumaColumnaTablaSinTabla(const QString &NombreTabla, const QString &Campos,
                                           const QString &Valores, const QString &Columna);

    // --- Counters and safe inserts (contadores.cpp) ---------------------------------------------
    // Numbers are the highest in use plus an increment, read when they are needed: two stations
    // may read the same one, and the inserts below absorb that by retrying with the next number
    // when the key clashes, so no number is ever stored twice and no row is lost.
    //
    // The operator code the module's creation reads; written into the commands it queues.
    QString CodigoOperario;
    // The next number for the last field of Tabla's primary key among the records whose other
    // key fields hold the current record's values (the caller fills them before asking): their
    // highest number plus Incremento, or Incremento when there is none. ValorMin and ValorMax
    // (-1: none) bound the numbers looked at. A text counter counts only values that read as
    // numbers ("0012" is 12, "A12" is ignored). A failed question is no answer: it reaches the
    // caller (plat::SilentAbort once the runner has said why), never a number already in use.
    static int ContadorLinea(TOKTTable &Tabla, int Incremento, int ValorMin, int ValorMax);
    // The highest value of the first key field of the named table plus Incremento; a failed
    // question reaches the caller as above.
    static int ContadorLinea(const QString &NombreTabla, int Incremento);
    // Runs SentenciaSQL on the company's database with every NombreVariable (case counts)
    // replaced by a number, ValorInicial first; while the key clashes it tries the next one, up
    // to "MaxIteraciones=n" attempts (100 by default; "Ilimitadas" allows a million). Gives the
    // number used, or what the statement answered instead (its rows, or the error text after the
    // last clash or another failure). Shows nothing.
    static QString DoInsertarRegistro(const QString &SentenciaSQL, const QString &NombreVariable,
                                      int ValorInicial, const QString &Opciones = QString());
    // Posts the record being inserted in Tabla with Campo set to its number; while the key
    // clashes the record is given the next number and posted again (up to 1000 times). When it
    // had to be renumbered the user is told "El <campo> ha sido reasignado con el número <n>".
    // Any other failure is warned about, leaves the record as the failed post left it and marks
    // a running transaction of the services form as failed. True when the record was posted.
    static bool GrabarRegistroSeguro(plat::DataSet &Tabla, plat::Field &Campo);
    // Queues a command in QMANAGER with the next free Id, this station's name, the signed-on
    // user and the module's operator, and the state "Encolado" ("Finalizado" when Parametros
    // holds "EstadoFinalizado"). Fecha empty is today; Hora empty or "Auto" is now, stored on the
    // zero date. Line breaks of the values are stored as "·". Gives the Id, or "Error" when it
    // could not be queued (said once, with the reason).
    QString InsertarComando(const QString &Comando, const QString &Funcion,
                            const QString &Parametros, const QString &Origen, const QString &Fecha,
                            const QString &Hora, const QString &IdInstanciaQM);

    // --- Row locks and server time (bloqueos_registro.cpp) --------------------------------------
    // Takes the lock named Funcion between stations: its LOCKTAB row, added when missing, is
    // held for this module until LockTableOFF, the module's end or the end of the process; no
    // other station can take it meanwhile. While a lock is held (of any name) nothing happens:
    // a module holds one lock at most. A station that asks for a lock held elsewhere waits for
    // it as long as a busy database is waited for (AjustesConexionSQL.busyTimeoutMs), then gets
    // the database's error; any failure reaches the caller.
    void LockTableON(const QString &Funcion);
    // Releases the lock held, if any; the LOCKTAB row stays.
    void LockTableOFF();
    // The database server's date and time as text, by the first word that Opciones holds:
    // "DateTime" (or none) "dd/mm/yyyy hh:mm:ss", "Date" "dd/mm/yyyy", "Time" "hh:mm:ss". The
    // runner's text: an error text when it failed.
    static QString GetServerDateTime(const QString &Opciones = QString());

    // --- The per-user activity log (registro_actividad.cpp) -------------------------------------
    // Appends to the activity log of the system's user (ArchivoActividadUsuario) the line
    // "date time, Accion, form's name, form's caption, host/IP address, " (the date and time in
    // the regional form; the lookup's error text in place of the host when it cannot be read),
    // only while MonitorizarActividadUsuario is set and Form is given. An Accion holding "Start"
    // empties the log and logs the text between its first and second commas ("Start,Show" logs
    // "Show"). The log keeps its last 101 lines, is readable by its owner only and is replaced
    // as a whole; no failure reaches the caller.
    static void RegistrarAccesoAPrograma(QObject *Form, const QString &Accion);
    // The activity log of UsuarioSistema: "<user>.log" in the working folder, the name made
    // safe for a file name (no folder separators, control characters or leading dots), so that
    // it never points outside the folder. Empty while the working folder is not known.
    static QString ArchivoActividadUsuario(const QString &UsuarioSistema);

    // --- Hidden fields (campos_no_visibles.cpp) -------------------------------------------------
    // Whether the signed-on user's list (CamposNoVisiblesUsuario) hides NombreCampo: the rule of
    // EsCampoNoVisibleUsuario (common/campos_no_visibles.h). False before sign-on; the password
    // column is hidden from every signed-on user, whatever exceptions his list names.
    static bool EsCampoNoVisibleUsuarioActual(const QString &NombreCampo);

    // --- Sign-on and access rights (acceso_usuarios.cpp) -----------------------------------------
    // Rights are read from the user's profile user (GetCodigoUsuarioPerfil). Program titles are
    // compared without their "&" and without regard to case, as are user codes and table names.
    //
    // Signs the user on: the code from the operating system under AutenticacionWindows, else
    // from the command line (UsuarioLineaComandos with ClaveLineaComandos) or asked for; then
    // the password, when the user has one (not under AutenticacionWindows), from the command
    // line or asked for hidden, checked against its stored hash (a password still stored in
    // clear is compared and replaced by its hash). An empty USUARIO first gets its
    // administrator (DefinirUsuarioAdministradorInicial). Refusals, each with one warning: an
    // unknown user (never created, also under AutenticacionWindows), a code longer than
    // USUARIO.Codigo or holding a character that cannot be printed, an access revoked by three
    // wrong passwords in a row (ContadorAccesos), a wrong password (which counts one more); an
    // empty code at the prompt refuses without a message. On success CodUsuario becomes the code
    // as stored, and UsuarioActual, ClaveUsuarioActual and CamposNoVisiblesUsuario are set.
    // A refused user that was found leaves his stored code in CodUsuario. A caller that asks
    // again passes it back: a code in CodUsuario is the one proposed at the prompt, in place of
    // the command line's or the system's. Motivo, when given, says why a refusal happened.
    enum class RechazoAcceso {
        Ninguno,           // signed on
        SinUsuario,        // no code typed, or no administrator for an empty USUARIO
        UsuarioNoDefinido, // not in USUARIO, or the code cannot name a user
        AccesoRevocado,    // IntentosClaveAcceso wrong passwords in a row
        ClaveIncorrecta,   // a wrong password (counted)
        FalloBaseDatos,    // USUARIO could not be read (the failure has been reported)
    };
    // Wrong passwords in a row that revoke a user's access until ContadorAccesos goes back.
    static constexpr int IntentosClaveAcceso = 3;
    bool AccesoAutorizado(QString &CodUsuario, RechazoAcceso *Motivo = nullptr);
    // The profile user's Empresas hold the company's code.
    bool AccesoEmpresaAutorizado(const QString &CodUsuario, int CodigoEmpresa);
    // "Total", "Solo Lectura" or "Ninguno" for the program TituloPrograma, from the profile
    // user's ProgramasNoAccesibles and ProgramasSoloLectura; a title that ListaBreltoERPMAP maps
    // to a comma list of programs is "Ninguno" only when all of them are inaccessible. For
    // "Ninguno" the user is told, unless Opciones holds "Silenciosa".
    QString TipoAccesoPrograma(const QString &CodUsuario, const QString &TituloPrograma,
                               const QString &Opciones = QString());
    // TipoAccesoPrograma is "Total" or "Solo Lectura".
    bool AccesoProgramaAutorizado(const QString &CodUsuario, const QString &TituloPrograma,
                                  const QString &Opciones = QString());
    // The program is among the user's ProgramasActivos.
    bool EsProgramaDeActivacionInicial(const QString &CodUsuario, const QString &TituloPrograma);
    // The profile user's category is "Administrador" (for EsUsuarioConfigurador also
    // "Configurador"); a refusal is warned about unless Opciones holds "Silencio".
    bool EsUsuarioAdministrador(const QString &CodUsuario, const QString &Opciones = QString());
    bool EsUsuarioConfigurador(const QString &CodUsuario, const QString &Opciones = QString());
    // IdProceso does not occur in the user's ProcesosNoAutorizados (case counts).
    bool EsProcesoAutorizado(const QString &CodUsuario, const QString &IdProceso);
    // A configurator may use every table; others every table not named in their comma list
    // TablasNoAccesibles (names without their owner and without regard to case).
    bool EsTablaAccesible(const QString &CodUsuario, const QString &NombreTabla);
    // The stored query Descripcion (FILTRO, NombreTabla "SQL", of the company's database) lists
    // the user's profile code in its UsuariosAutorizados, or lists nobody, or does not exist;
    // always for a configurator. A failure to read it reaches the caller.
    bool EsConsultaSQLAutorizada(const QString &Descripcion, const QString &CodUsuario);
    // Gives an empty USUARIO its administrator, CodigoAdministradorInicial, who becomes the
    // current user. His password's hash is HashClaveAdministrador of the configuration when it
    // holds a valid one; otherwise the password is asked for, hidden, twice (two different or
    // empty answers ask again). True when USUARIO has users (it had, or the administrator was
    // stored); false when the prompt was cancelled or the row could not be stored (warned).
    bool DefinirUsuarioAdministradorInicial();

    // --- User settings (configuracion_usuario.cpp) ----------------------------------------------
    // Settings live in USUARIO: the list columns ProgramasNoAccesibles, ProgramasSoloLectura,
    // ProgramasActivos, Favoritos and Empresas, and "name=value" lines of Configuracion for
    // every other name (names without regard to case); a "·" stored in them reads as a line
    // break. IndicesBusqueda, ContadorAccesos, DatosBusqueda, DatosBusquedaG, ClaveAccesoSMTP
    // and ClaveAccesoSMTP(Masivo) are personal (the user's own row); the rest are the profile
    // user's. The two mail passwords are stored scrambled (clave_almacenada.h).
    //
    // The profile user's code: CodigoUsuarioPerfil of the user's row when not empty, else
    // CodUsuario (also for a user who does not exist, or while USUARIO does not). A failed
    // lookup reaches the caller.
    static QString GetCodigoUsuarioPerfil(const QString &CodUsuario);
    // The setting's value, read afresh; ValorPorDefecto when the row does not exist or (for a
    // line of Configuracion) the value is empty or missing (and while USUARIO does not exist).
    // A list column gives its text even when empty. Any other failing read reaches the caller,
    // unreported: a default is no answer.
    static QString LeerConfiguracionUsuario(const QString &CodUsuario,
                                            const QString &NombreVariable,
                                            const QString &ValorPorDefecto);
    // Stores the setting (an empty Valor removes a Configuracion line). Only that setting
    // changes: another station's concurrent change to another setting of the row is kept. A
    // user who does not exist is not written; a failure is warned about. Usuario is reopened.
    void GrabarConfiguracionUsuario(const QString &CodUsuario, const QString &NombreVariable,
                                    const QString &Valor);
    // The same, with the new value computed from the stored one (in clear, empty when missing)
    // while the row is locked, so that a counter raised by two stations at once counts twice.
    // True when it was stored.
    bool ModificarConfiguracionUsuario(const QString &CodUsuario, const QString &NombreVariable,
                                       const std::function<QString(const QString &)> &Cambio);
    // The preferred index of NombreTabla in the current user's IndicesBusqueda ("dbo.TABLA:2"
    // entries joined by ","); -1 when there is none or DesactivarIndicesPorUsuarioEnBusquedas.
    static int IndiceBusquedaUsuario(const QString &NombreTabla);

    // --- Life cycle and general parameters (ciclo_modulo.cpp) -----------------------------------
    // The constructor runs ModuloDatosCreate and the destructor ModuloDatosDestroy.
    //
    // The creation: opens (creating them when missing) the general database's USUARIO, INCAPLIC
    // and EMPRESA; gives an empty USUARIO its first user, CodigoAdministradorInicial, named and
    // categorised "Administrador", who becomes the current user; and, unless the running
    // program is one of the suite's main programs and only while a company is active, stands
    // Empresa on it, opens PARAGENE and loads the numeric templates, the VAT and surcharge
    // rates and the base currency, opens the company's tables and reads the current user's
    // operator. Tables that cannot be opened are reported and the creation goes on. Last of
    // all ModuloDatosCreado is set.
    void ModuloDatosCreate();
    // Clears ModuloDatosCreado first, then empties the module's lists and caches.
    void ModuloDatosDestroy();
    // After a PARAGENE record is posted: the base currency's values again, from its
    // CodigoMonedaBase.
    void ParamGeneralesAfterPost(plat::DataSet &DataSet);
    // The calculated fields of the current PARAGENE record: OrganismoTributario (the demo one
    // under "TicketBAIDemo", else the company's, from the scrambled lines of
    // EMPRESA.Configuracion) and the "SI"/"NO" flags that follow from its text; TieneLOGSDH and
    // TieneLOGDuXA are read from the latest PARAFACT record.
    void ParamGeneralesCalcFields(plat::DataSet &DataSet);

    // The module's tables, owned by it: PARAGENE with its persistent and calculated fields, and
    // USUARIO, RESPDOC, INCAPLIC, EMPRESA, MONEDA, GRANTAB, GRANALIS and REGACCES; the two
    // tables without a name that the report preview exports through.
    TOKTTable *const ParamGenerales;
    TOKTTable *const Usuario;
    TOKTTable *const Responsabilidad;
    TOKTTable *const IncAplicacion;
    TOKTTable *const Empresa;
    TOKTDataSource *const DSEmpresa;
    TOKTTable *const Moneda;
    TOKTDataSource *const DSMoneda;
    TOKTTable *const GATablas;
    TOKTTable *const GAnalisis;
    TOKTTable *const RegistroAccesos;
    TOKTTable *const QR_Export_Table;
    TOKTTable *const QR_Export_LTable;
    TOKTDataSource *const DSQR_Export_Table;
    // The work query of some of the module's operations.
    TOKTQuery *const Query1;

    // Grids whose columns the user moved, each "form.grid"; a change waits while
    // HayQueEsperarALaListaRejillasCambiadas is set.
    QStringList ListaRejillasCambiadas;
    bool HayQueEsperarALaListaRejillasCambiadas = false;
    // Error lines collected while importing records.
    QStringList ListaErrores;
    // The general buffer of the pick-list validation.
    QStringList BufferGeneral;
    // VAT and equivalence-surcharge percentages: [0] is 0 (exempt), [1] to [5] are PARAGENE's
    // Iva1 to Iva5 and Recargo1 to Recargo5. Kept as they were while no company is active.
    std::array<double, 6> PorcentajeIVA{};
    std::array<double, 6> PorcentajeRgo{};
    // A multiple deletion is running.
    bool EsEliminacionMultiple = false;
    // The tax authority that replaces the company's under "TicketBAIDemo"; empty: none.
    QString OrganismoTributarioDemo;

    // --- Copying and emptying tables (copia_tablas.cpp) -----------------------------------------
    // Sets each field of TablaDestino's current record (in editing or inserting) to the text of
    // the same-named field of TablaOrigen's: the fields of the ";" list Campos up to its first
    // empty element, or every field of TablaOrigen when Campos is empty. With "NoCopiarBlancos"
    // in Opciones an empty source value leaves the field alone. A field missing on either side,
    // or that refuses the value, is skipped silently.
    static void CopiaCamposCoincidentes(plat::DataSet &TablaOrigen, plat::DataSet &TablaDestino,
                                        const QString &Campos, const QString &Opciones = QString());
    // Copies the rows of TablaOrigen inside its range and filter into TablaDestino (usually the
    // same table of another company). Rows correspond by the fields of the source's current
    // index. Modo, compared exactly: "Agregar" adds the rows the destination lacks, "Sustituir"
    // overwrites the destination rows the source has, "Agregar/Sustituir" replaces them and adds
    // the rest; any other copies nothing. Only the columns both tables have are copied. The
    // steps run as one unit: on a failure (warned about, with the statement) the destination is
    // left as it was, or, inside a caller's transaction, that transaction is marked as failed.
    // True when the copy was made.
    static bool CopiarRegistros(TOKTTable &TablaOrigen, TOKTTable &TablaDestino,
                                const QString &Modo);
    // Deletes every row of Tabla (an edit or insert is cancelled first): at once when it can,
    // else row by row, leaving the rows that refuse and warning "¡La tabla <name>(<table>) no
    // se ha sido vaciada completamente!" when any is left.
    static void VaciarTabla(TOKTTable &Tabla);

    // --- Record navigation and field display (navegacion_consultas.cpp) -----------------------
    // Moves a query that shows one record of a table: its first field is the key K, its table
    // the first after FROM. Accion "Primero", "Ultimo", "Siguiente", "Anterior", "Actual", or
    // "Anterior=v" / "Actual=v" for the key v in place of the current one; keys compare as
    // texts. The query is opened again on the record found, as it was (request-live) and with
    // all the table's columns. Answers "" when the record was found; "Primer_Registro" or
    // "Ultimo_Registro" when the move ran past an end and the query stands on that end;
    // "Registro_No_Encontrado" ("¡El registro no existe!") when the wanted key does not exist,
    // the table is empty, a name cannot be placed in a statement or the question failed: the
    // query is then left as it was. Messages unless Opciones holds "Silenciosa".
    static QString NavegarDataSet(TOKTQuery &Query, const QString &Accion,
                                  const QString &Opciones = QString());
    // Opens Query on the records of a table whose fields equal given values. Parametros: the
    // table, then conditions "field=value", all separated by "|". Options: "RequestLive" makes
    // the query accept edits; "SinMemos" leaves text columns out. True when the query opened
    // and holds a record; false too, without a statement, for a name that is not plain. A query
    // that cannot be opened is reported by the runner and ends the action (plat::SilentAbort).
    static bool BuscarEnQuery(TOKTQuery &Query, const QString &Parametros,
                              const QString &Opciones = QString());
    // The table's columns for a SELECT, joined by "," (NombreCamposTabla and its options);
    // empty when the catalog could not be asked.
    static QString GetClausulaSELECTTabla(const QString &NombreTabla,
                                          const QString &Opciones = QString());
    // Display handlers of fields (plat::Field's OnGetText and OnSetText): a date-time of the
    // zero date (or day 1899) shown empty; a time shown without its date, midnight empty; a
    // zero integer shown empty; a time typed as hours alone ("8") stored as "8:00:00", an empty
    // one as "00:00:00".
    static void GetTextFecha(plat::Field &Sender, QString &Text, bool DisplayText);
    static void GetTextHora(plat::Field &Sender, QString &Text, bool DisplayText);
    static void GetTextInteger(plat::Field &Sender, QString &Text, bool DisplayText);
    static void SetTextHora(plat::Field &Sender, const QString &Text);
    // Empties every cell of a string grid's model.
    static void VaciarStringGrid(QAbstractItemModel &StringGrid);
    // True when CIF is not empty and holds no "-".
    static bool EsCIFCorrecto(const QString &CIF);
    // The identity document number without its "." and blanks: "12.345.678 Z" is "12345678Z".
    static QString NormalizarDNI(const QString &DNI);

    // --- Texts by language (textos_idioma.cpp) --------------------------------------------------
    // ClaveTexto in language Idioma (IdiomaAplicacion when empty), looked up in the general
    // database's TXIDIOMA: whole, through a stored key whose placeholders \X1, \X2 ... stand for
    // the text's variable parts (numbers, dates, names), or word by word; ClaveTexto unchanged
    // when nothing is found, when no language is in effect or while the general database is not
    // connected. Each line "Nombre=valor" of Valores then replaces "$Nombre" (case counts) by the
    // value, translated when it has a translation. Keys beginning "QR" or "LB" and keys of less
    // than two characters (once "&" and the blanks at their ends are gone) come back as they are,
    // without values. What the lookups find, and what they do not, stays in the run's cache.
    static QString GetMsgIdioma(const QString &ClaveTexto, const QString &Valores = QString(),
                                const QString &Idioma = QString());
    // The same; Opciones "BuscarEnBD" asks the database even for keys the cache holds.
    static QString GetMsgIdiomaRecursivo(const QString &ClaveTexto, const QString &Valores,
                                         const QString &Idioma, const QString &Opciones);
    // Captions separated by ";" translated one by one and joined again by ";" (no final one);
    // Campos itself when that gives nothing.
    static QString GetCamposIdioma(const QString &Campos, const QString &Idioma = QString());

    // --- Error log (registro_log.cpp) -----------------------------------------------------------
    // Appends the line "user|yyyy/mm/dd|hh:nn:ss:zzz|Datos" (line breaks of Datos as blanks) to
    // the run's log and writes the whole log to ArchivoLog; nothing while ArchivoLog is empty.
    // Throws plat::Error when the file cannot be written.
    static void RegistrarLog(const QString &Datos);

    // --- Application incidents (incidencias.cpp) -------------------------------------------------
    // Records an incident in the general database's INCAPLIC (unless NivelCapturaIncidencias is
    // "Ninguno"): the next number, today's date and time, the user and company of the session,
    // Descripcion with what Sender tells of itself (name and class, parent, owner), Condiciones,
    // the program's file name, the sender's caption when it is a form and the platform. A
    // failure is warned about ("¡Imposible grabar la incidencia de la aplicación!"), never raised.
    void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones,
                                        QObject *Sender);

    // --- INI files (archivos_ini.cpp) -----------------------------------------------------------
    // Profile files read and written as ArchivoPerfil (common/archivo_perfil.h) does. An empty
    // NombreArchivoINI is the configuration file (ArchivoINI of the services values; DAZEVE.INI
    // in the working folder before the start-up names it).
    //
    // The value of the first line named NombreCampo, in whatever section it stands;
    // ValorPorDefecto when there is none or it is empty. A file that cannot be read counts as
    // empty: never fails.
    static QString LeerValorArchivoINI(const QString &NombreArchivoINI, const QString &NombreCampo,
                                       const QString &ValorPorDefecto);
    // The value of NombreCampo in section NombreSeccion; ValorPorDefecto when absent or empty,
    // and when the file cannot be read.
    static QString LeerValorArchivoINI(const QString &NombreArchivoINI,
                                       const QString &NombreSeccion, const QString &NombreCampo,
                                       const QString &ValorPorDefecto);
    // Writes Valor as NombreCampo's value in NombreSeccion, keeping every other line of the file;
    // a new section goes at the end after a blank line. The file must exist: a missing or
    // unreadable file, or one that cannot be written, throws plat::Error naming it.
    static void GrabarValorArchivoINI(const QString &NombreArchivoINI, const QString &NombreSeccion,
                                      const QString &NombreCampo, const QString &Valor);

    // --- Services to the form framework's standard handlers (servicios_formularios.cpp) --------
    // The search table of a control: lines "control name=table" of BUSQUEDA.TXT in the working
    // folder (DirectorioTrabajo; the current folder while it is empty). GetTablaBusqueda gives
    // the table of the first line named NombreControl (without regard to case), empty when
    // there is none or the file cannot be read. SetTablaBusqueda replaces that line's value, or
    // adds the line, and writes the file again (UTF-8); a failed write is warned about ("No ha
    // sido posible grabar los datos en la tabla de búsquedas. Motivo: ...") and nothing is
    // raised. The answer of SetTablaBusqueda is always empty.
    static QString GetTablaBusqueda(const QString &NombreControl);
    static QString SetTablaBusqueda(const QString &NombreControl, const QString &NombreTabla);
    // A form of that name (case counts) is open inside the main form's MDI area.
    static bool FormActivado(const QString &NombreForm);

    // --- Stored formats of a user and menu paths (formatos_personalizados.cpp) ----------------
    // The names (Descripcion) of the stored formats of FILTRO, in the company's database, of the
    // kind Tipo ("ConsultasSQL" is the kind "SQL") that the user may use in any of the
    // applications of Aplicacion (a comma list): a row is taken for the first application found
    // among its AplicacionesContenedoras (without regard to case, not trimmed) whose
    // UsuariosAutorizados is empty or holds the user's profile code. With both CodUsuario and
    // Aplicacion empty every row of the kind is taken; with only Aplicacion empty none. One
    // name per line, each ended by CR LF, in the order of Descripcion; empty when the company
    // has no FILTRO. Other failures of the read reach the caller.
    static QString GetFormatosPersonalizados(const QString &CodUsuario, const QString &Aplicacion,
                                             const QString &Tipo);
    // The caption path of a menu item (a QAction; empty for anything else): a top-level item's
    // caption; otherwise the item's caption preceded by each of its parents' up to the top-level
    // item (left out), each followed by a blank; a parent whose Tag (the action's data) is 102
    // adds nothing, one whose Tag is 101 is captioned "A > B" and makes the path "B <path> (A)".
    static QString ExtraerCaptiondeArbol(QObject *Sender);

    // --- Currencies and amounts in words (monedas.cpp) ------------------------------------------
    // A currency of MONEDA looked up by its code through the module's table Moneda: its
    // decimals (0 when not found), rate (0), abbreviation and description (empty texts). A
    // MONEDA that cannot be read reaches the caller, never as "not found".
    int DecimalesMoneda(int CodigoMoneda);
    double CambioMoneda(int CodigoMoneda);
    QString AbreviaturaMoneda(int CodigoMoneda);
    QString DescripcionMoneda(int CodigoMoneda);
    // The decimals of prices: the digits after the point of the line "PlantillaNumerica2" of
    // PARAGENE's PlantillaNumericaExt when more than 2, else 2.
    int DecimalesPrecio();
    // Valor at the rate Cambio (0 counts as 1): multiplied, or divided when PARAGENE's
    // TipoCambioInvertido is "SI". Rounded to DecimalesMonedaBase decimals, or to the number
    // after "DecimalesMoneda=" (up to the next ",") in Opciones; "SinRedondeo" leaves it whole.
    double ValorAlCambio(double Valor, double Cambio, const QString &Opciones = QString());
    // An amount text shown again with the amounts template (3), its debit and credit marks
    // ("D", "H") moved to the end; a text that is no number counts as 0. Modo changes nothing.
    static QString ConversionAMonedaAlternativa(const QString &Valor,
                                                const QString &Modo = QString());
    // Importe in Spanish words in capitals with the currency's name: "CIENTO VEINTIUN EUROS CON
    // CINCO CENTS". The name is MONEDA's description of CodigoMoneda, taken as the singular
    // ("Euro", "Dólar estadounidense", "Libra esterlina") and made plural for any whole part but
    // one; a currency without a description is the euro. "CENT" for one cent. A feminine name
    // (its first word ends in "A") keeps the feminine numbers: "DOSCIENTAS UNA LIBRAS". An
    // amount of a million millions or more, or no number, throws plat::ConversionError.
    QString ImporteEnLetrasConMoneda(double Importe, int CodigoMoneda);
    // A currency's description in capitals, as the amounts in words write it: the singular as
    // given, or its Spanish plural. The plural changes every word up to the first "de" or
    // "del", except acronyms (words in capitals in a description that has small letters):
    // "Dólar estadounidense" gives "DÓLARES ESTADOUNIDENSES", "Dólar USA" "DÓLARES USA",
    // "Dólar de Hong Kong" "DÓLARES DE HONG KONG".
    static QString NombreMonedaEnLetras(const QString &Descripcion, bool Plural);

    // --- Bank and tax identifiers (identificadores_fiscales.cpp) ------------------------------
    // The two check digits of ISO 7064 MOD 97-10 (ISO 13616) for Dato in country Pais: letters
    // count A = 10 ... Z = 35 (small letters as capitals), the remainder by 97 of Dato, Pais and
    // "00" gives 98 minus it, in two digits. Empty when Dato or Pais hold anything but ASCII
    // letters and digits.
    static QString DigitosControlSEPA(const QString &Dato, const QString &Pais);
    // The IBAN of a 20-digit Spanish account number: Pais, its check digits and CCC; empty for
    // anything but 20 decimal digits.
    static QString CalculaIBAN(const QString &CCC, const QString &Pais);
    // The SEPA creditor identifier: PaisISO, the check digits of CIF, Sufijo (the business code,
    // not part of the check) and CIF.
    static QString CalculaIdentificadorAcreedorSEPA(const QString &PaisISO, const QString &Sufijo,
                                                    const QString &CIF);
    // The IBAN of the Spanish account the four parts make, then "|" and the bank's BIC when the
    // entity is in "CodigosBIC.TXT" of the program's folder (lines of fields separated by ";":
    // the entity's code first, its BIC third). A list that cannot be read is warned about
    // ("¡No se puede abrir el fichero de Códigos BIC!") and the IBAN comes alone.
    static QString GetInternationalBankId(const QString &CodigoEntidad,
                                          const QString &CodigoSucursal,
                                          const QString &DigitosControl,
                                          const QString &NumeroCuenta);
    // The control letter of a DNI number; the empty text for a negative number.
    static QString CalcularLetraNIF(qint64 NumeroDNI);
    // The form of a Spanish personal identifier, no control checked: a letter, seven digits and
    // a letter; eight digits and a letter; or a letter and eight digits (ASCII letters of either
    // case and decimal digits only, nothing before or after).
    static bool EsDocumentoNacionalValido(const QString &Id);
    // The length and characters of an EU VAT number by its two-letter country prefix, once
    // trimmed, in capitals and without blanks, "-" and ".". A Spanish number ("ES") is not in
    // the table and always fails: Spanish identifiers are checked with EsCIFValido and the like.
    static bool ValidaNIFComunitarioPorLongitud(const QString &AVat);
    // The ISO code of a country of PAIS (company database), or Codigo when the table has none.
    static QString GetCodigoPaisISO(const QString &Codigo);

    // --- From/to conditions of a table (clausula_where_tabla.cpp) -------------------------------
    // The WHERE clause of the ranges the user enters for the columns of NombreTabla ("TABLA" or
    // "TABLA AS alias") in the from/to selection (SeleccionDesdeHasta); "Cancelar" when he
    // cancels; empty when no range is filled in. ValoresDesdeHasta holds one line per column,
    // "from|to", given and returned (an empty text is one empty range per column); with the
    // option "FormatoINI" lines "Column=from|to" for the columns with a range only.
    // InstruccionesCampos: lines "Column=instruction" appended to that column's definition for
    // the dialog (a connection table, for instance). "SinInterfaz" takes the ranges without a
    // dialog; "CamposCualificados" writes the columns as table.column (alias.column with an
    // alias). Each bound becomes " >= " or " <= " a literal: texts and dates quoted with their
    // quotes doubled, numbers checked; a memo column is compared as CAST(column AS
    // VARCHAR(8000)). A table or alias that is not a plain name gives the empty clause.
    static QString GetClausulaWHERETabla(const QString &NombreTabla, QString &ValoresDesdeHasta,
                                         const QString &InstruccionesCampos = QString(),
                                         const QString &Opciones = QString());
    // --- Record services (edicion_registros.cpp, duplicacion_registros.cpp,
    //     registros_asociados.cpp, grupos_analisis.cpp, parametros_sentencias.cpp,
    //     series_numeracion.cpp) -------------------------------------------------------------
    // Positions and field lists as for the record lookups: values and names separated by ";",
    // in key order. Changes of several rows are one transaction on the table's connection (or
    // part of the caller's, which a failure marks as failed): they are made whole or not at all.
    //
    // The key text of a record for the tables that hang from it (RESPDOC, GRANTAB, ...): the
    // texts of its first NumeroCampos fields joined by "|", none after the last; a time of day
    // (a date-time field whose name holds "HORA", any case) as its time text, any other field
    // as its display text. NumeroCampos -1 takes the table's key field count.
    static QString ClaveTextoRegistro(const plat::DataSet &Tabla, int NumeroCampos = -1);

    // Sets the fields Campos of the record with the key values of Posicion to Valores (same
    // positions; a time field takes its value read as a time) through a table of its own, then
    // refreshes Tabla. True when the record was changed, and when Posicion or Campos is empty
    // (nothing to do); false when no record has that key, when the key has more than six fields
    // or when the change could not be posted (then cancelled).
    static bool EditarRegistro(TOKTTable &Tabla, const QString &Posicion, const QString &Campos,
                               const QString &Valores);
    static bool EditarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion,
                                       const QString &Campos, const QString &Valores);
    // Deletes the record with the key values of Posicion (keys of one to six fields) through a
    // table of its own. True when it was deleted or did not exist (also for an empty Posicion);
    // false when the deletion failed or the key has more than six fields.
    static bool EliminarRegistro(TOKTTable &Tabla, const QString &Posicion);
    static bool EliminarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion);
    // After two questions (and MensajeConfirmacion when not empty) deletes every record the
    // data set shows, one by one, with EsEliminacionMultiple set and the messages collected; a
    // record that refuses is passed over and the collected messages are offered at the end.
    // True when every deletion went through or the user declined.
    bool EliminacionMultipleRegistros(plat::DataSet &Tabla, const QString &MensajeConfirmacion);
    // The same for the records of a query's table within ranges the user gives (through the
    // replaceable ClausulaWHERETabla). Always false.
    bool EliminacionMultipleRegistros(TOKTQuery &Tabla);
    // Asks the user for the WHERE clause of a table's fields; empty or "Cancelar" gives up.
    // Nothing is asked until the range dialog installs itself.
    static std::function<QString(const QString &NombreTabla)> &ClausulaWHERETabla();
    // Opens a gap in the line numbers of a document: every line of the document of the record
    // at Posicion (a bookmark of Tabla on its primary index) from that line on moves one number
    // up, highest first, in one transaction, so that the line at Posicion becomes free. The
    // document is the primary key's fields before the last (the line number, a whole number).
    // On any failure nothing has moved and the user is told "¡ Se ha producido un error
    // insertando la línea !"; false then.
    static bool InsertaLineaTablaOK(TOKTTable &Tabla, const QByteArray &Posicion);

    // Copies the document TablaCabecera stands on, with its lines, under a new header key: the
    // ";" values of ValorPorDefecto, or asked field by field (proposing the next counter
    // value). "$ValorEnBlanco$" stands for an empty key value. The header and every line of
    // each line data set (its first fields the header's key, then the line number, which is
    // kept) are written with bound values in one transaction, with their document
    // responsibility when ResponsabilidadDocumentalActivada. Answers "" when copied (the
    // header table then stands on the copy), "Cancelada" when a key value was refused or
    // cancelled (nothing written), or "Error: " and the reason when any row failed (nothing
    // written). A value that is no whole number for an integer key field throws a
    // plat::ConversionError. The query forms take the header's table from its statement; a
    // missing (null) line data set is passed over.
    QString DuplicarCabecerasLineas(TOKTTable &TablaCabecera, TOKTTable *TablaLineas,
                                    const QString &ValorPorDefecto = QString());
    QString DuplicarCabecerasLineasX(TOKTTable &TablaCabecera,
                                     const QList<TOKTTable *> &TablaLineas,
                                     const QString &ValorPorDefecto = QString());
    QString DuplicarCabecerasLineas(TOKTQuery &TablaCabecera, TOKTQuery *TablaLineas,
                                    const QString &ValorPorDefecto = QString());
    QString DuplicarCabecerasLineasX(TOKTQuery &TablaCabecera,
                                     const QList<TOKTQuery *> &TablaLineas,
                                     const QString &ValorPorDefecto = QString());
    // Fills the non-key fields of the record being inserted or edited in Tabla with those of
    // the record at PosicionRegistroDuplicacion (keys of one to six fields). Says nothing.
    static void AgregarConDuplicacion(TOKTTable &Tabla, const QString &PosicionRegistroDuplicacion);
    static void AgregarConDuplicacion(TOKTQuery &Tabla, const QString &PosicionRegistroDuplicacion);
    // Field Campo of Tabla's current record takes its value in the record at the position
    // (keys of one to six fields); unchanged when there is none. Says nothing.
    static void DuplicarValorCampo(TOKTTable &Tabla, const QString &Campo,
                                   const QString &PosicionRegistroDuplicacion);

    // Copies the responsibility row (RESPDOC) of a record to another, inserting or replacing
    // it. Keys ending in "|" are also looked for without it. Nothing when the source has none.
    // A failure is warned about ("¡Error grabando el registro de responsabilidad!"), or, inside
    // a transaction of the caller, thrown to it.
    static void AsignaResponsabilidadDocumental(const QString &NombreTablaOrigen,
                                                const QString &ClaveTablaOrigen,
                                                const QString &NombreTablaDestino,
                                                const QString &ClaveTablaDestino);
    // Analysis groups (GRANALIS: Codigo, CategoriaGrupo; GRANTAB: NombreTabla, ClaveTabla,
    // GrupoAnalisis, one row per group of a record). PARAGENE's PerfilesCategoriasGA holds lines
    // "Profile=CATEGORY,CATEGORY" (profile names compared without regard to case). A PARAGENE
    // that cannot be read reaches the caller; a company without one has no categories.
    //
    // The categories of the profiles of a comma list (up to its first empty element): each
    // profile's value, its commas made line breaks, is one entry of a list sorted without regard
    // to case that keeps one of equal entries; every line ends in CR LF.
    static QString ListaCategoriasGAPerfil(const QString &Perfil);
    // The first category of the profile.
    static QString CategoriaGrupoPorDefecto(const QString &Perfil);
    // "(CategoriaGrupo = 'ZONA') OR (CategoriaGrupo = 'SECTOR')" for a profile's categories
    // (blanks removed, quotes doubled); "(CategoriaGrupo = '')" for a profile without any.
    static QString FiltroGrupoAnalisis(const QString &Perfil);
    // The profiles whose categories include CategoriaGrupo, each followed by ",".
    static QString PerfilDeCategoria(const QString &CategoriaGrupo);
    // The tables of those profiles (Articulo ARTICULO, Cliente CLIENTE, Proveedor PROVEEDR,
    // Cuenta CUENTA, Proceso PROCESO, Operario OPERARIO, Personal PERSONAL, any other its name
    // in capitals), each followed by ",".
    static QString TablaDeCategoria(const QString &CategoriaGrupo);
    // The key field of the first of those profiles' tables: CodigoOperario for Personal,
    // CodigoEquipo for Equipo, Codigo for any other (or none).
    static QString CampoClaveDeCategoria(const QString &CategoriaGrupo);
    // The groups of a record (plain table name, key text) of one category, or of every
    // category for "Todas". With "Verbose" in Opciones the runner's text of (category, group,
    // description) rows in that order; otherwise the group codes joined by "," (only the first
    // for one category). Empty when there are none or the question fails.
    static QString GrupoAnalisisDelDato(const QString &NombreTabla, const QString &CategoriaGrupo,
                                        const QString &ClaveTabla, const QString &Opciones);
    // Whether the record of NombreTabla with the key text ValorCampoDeReferencia has groups
    // within the range text (lines "category|from|to"). Only lines of a category of the table's
    // profile (a whole element of its value) with a bound count; the first that fails answers
    // false. Origen "Filtro": an empty from-group passes a record without groups, an empty
    // to-group passes; otherwise, and for any other Origen, a group of the category between
    // the bounds (ordinal, with case) passes, and for any other Origen an empty from-group also
    // passes a record without a group of the category (an empty bound compares as "").
    static bool CumpleCondicionesRangoGA(const QString &NombreTabla,
                                         const QString &ValorCampoDeReferencia,
                                         const QString &RangoGruposAnalisis, const QString &Origen);
    // The JOIN and WHERE texts that limit a query to the records within the range text:
    // ConexionTablaCampo is "TABLE=query field,..."; line i (of those with a bound) joins each of
    // its category's tables the list names as TABi, GRTi and GRAi.
    static void AsignaCondicionesSQLGA(const QString &GruposAnalisisSeleccionados,
                                       const QString &ConexionTablaCampo, QString &SentenciaJOIN,
                                       QString &SentenciaWHERE);
    // The stored range selections (ETIQRECE.TXT for "Etiqueta Recepcion", RANGOSTD.TXT for any
    // other, in PathBaseDatosGeneral): "Inicializar" empties the file, "Agregar" adds Datos as a
    // line, anything else only reads. The lines, each ended by CR LF. A file that cannot be read
    // or written is passed over.
    static QString GestionSeleccionRangos(const QString &Identificacion, const QString &Accion,
                                          const QString &Datos);
    // The stored range selection edited in the list maintenance with Parametros, starting from
    // ValoresIniciales or, when empty, from the file; what the dialog returns is saved and
    // returned.
    static QString MantenimientoSeleccionRangos(const QString &Identificacion,
                                                const QString &Parametros,
                                                const QString &ValoresIniciales);
    // The from/to groups per category of a profile, chosen in the list maintenance (a category
    // that begins a line of ValoresIniciales, "category|from|to", starts from that line). A
    // range whose to-group is below its from-group is warned about and asked again. The lines
    // with a bound, joined by CR LF (also kept in RangosGruposAnalisisSeleccionados).
    static QString SeleccionGruposAnalisis(const QString &PerfilCategoriasGA,
                                           const QString &ValoresIniciales,
                                           const QString &Opciones);
    // Offers the groups of the categories of profile "Proceso" (the record's own marked) in the
    // option picker and replaces the record's groups (NombreTabla as given) with the chosen ones
    // in one transaction. The chosen codes joined by ","; empty, with nothing changed, when there
    // are no categories, no picker is installed, the user cancels or the change fails (warned).
    static QString SeleccionarYAsignarGruposAnalisis(const QString &NombreTabla,
                                                     const QString &ClaveTabla,
                                                     const QString &Opciones);
    // One group selected in the grid of a record's groups.
    struct GrupoAnalisisSeleccionado
    {
        QString Grupo;
        QString Categoria;
    };
    // After the user's confirmation (default "NO"), gives the groups to every record Tabla shows
    // except the current one; asked whether to overwrite, a record's groups of the group's
    // category are replaced, otherwise a record that has a group of that category keeps it.
    // Every change is one transaction on the company's connection: on failure nothing changes,
    // the user is warned and the answer is false. True when the changes were made. The grid
    // form passes its grid, whose selected rows give GrupoAnalisis and CategoriaGA.
    static bool CopiarGAEnTabla(TOKTTable &Tabla, TOKTDBGrid &ElGrid);
    static bool CopiarGAEnTabla(TOKTTable &Tabla, const QList<GrupoAnalisisSeleccionado> &Grupos);
    // The same for removing the groups (or, when asked, their whole categories) from every
    // record Tabla shows, the current one included.
    static bool EliminarGADeTabla(TOKTTable &Tabla, TOKTDBGrid &ElGrid);
    static bool EliminarGADeTabla(TOKTTable &Tabla, const QList<GrupoAnalisisSeleccionado> &Grupos);

    // Field utilities (utilidades_campos.cpp). A table goes to its last record (whatever the
    // type or values of its index's fields).
    static void SituarCursorEnUltimoRegistro(TOKTTable &Tabla);
    // A date-time field whose name holds "Hora" (with case).
    static bool EsCampoHora(const plat::Field &Campo);
    // Whether the calculated fields' values Datos (the k-th calculated field of DataSet, in
    // field order, has element k) meet every filter line "field;operator;value" naming them
    // (names in any case; operators "=", ">=", "<="; any other fails): whole numbers as
    // integers, floats and date-times as numbers (Null and what cannot be read count as 0),
    // other fields as texts compared ordinally. True for no lines.
    static bool FiltrarCamposCalculadosOK(const plat::DataSet &DataSet, const QVariantList &Datos,
                                          const QStringList &ListaFiltros);
    // Resets a field, putting its browsing data set into editing first (a data set that cannot
    // be edited leaves it as it was): numbers and date-times to 0, texts to "", blobs cleared.
    static void InicializaValorCampo(plat::Field &Campo);
    // Puts the combo's data set into editing and empties its key: 0 for a whole-number field,
    // "" for any other. Nothing is reported when that cannot be done.
    static void InicializaDBLookUpComboBox(plat::DBLookupComboBox &Combo);
    // Resets what the control Ctrl shows (Ctrl+I): a data-aware edit, combo box or picture its
    // field, a lookup combo box its key, a plain picture its image, a plain edit its text, a grid
    // whose current column is a lookup field that field's keys. Other controls are left.
    static void InicializaCampoControl(QWidget &Ctrl);
    // An account code shorter than PARACONT's DigitosCuentas (row 1) is a group account; false
    // when that cannot be read.
    static bool EsGrupo(const QString &CodigoCuenta);

    // Deletes the rows that hang from Tabla's current record in RESPDOC (under either key
    // form), DOCUTRON, BLOBTAB, GRANTAB, CONTACTO, RELACION (either side) and EXTRADATA, in one
    // transaction: all or none. A table the company lacks holds nothing. On failure the user is
    // told which kind of row was not deleted and why, and the answer is false.
    static bool EliminarRegistrosAsociados(TOKTTable &Tabla);
    // The values Campos (";" list of RESPDOC's columns and NombreRealizadoPor,
    // NombreAprobadoPor, NombreRegistradoPor; all when empty) of a record's responsibility row,
    // as a QVariantList; Null when there is none or anything fails.
    static QVariant MirarRegistroResponsabilidad(const QString &NombreTabla,
                                                 const QString &ClaveTabla,
                                                 const QString &Campos = QString());
    // A snapshot of the current record: "Name=value text" per field, in field order (Null for
    // no fields). HaCambiadoValorCampo: whether any field of Campos (";") differs from the
    // snapshot (always in insert state or without a snapshot). ValorAnteriorCampo: a field's
    // value in the snapshot. A value is everything after the name's first "=".
    static QVariant GuardaValoresAnterioresRegistro(const plat::DataSet &Tabla);
    static bool HaCambiadoValorCampo(const plat::DataSet &Tabla, const QString &Campos,
                                     const QVariant &DatosAnteriores);
    static QString ValorAnteriorCampo(const QString &NombreCampo, const QVariant &DatosAnteriores);

    // Number series (SERIE of the company): a series of code C and N digits numbers from C
    // followed by zeros to C followed by nines, N digits in all. Bounds are 32-bit numbers: one
    // that does not fit reads as 0. Nothing is reported: an answer that cannot be read gives
    // the default.
    //
    // The range of a series; 0 to 999999999 for the series 0, the code itself as both bounds
    // for a series SERIE lacks.
    static void GetRangoSerie(int CodigoSerie, int &MinValue, int &MaxValue);
    static QString GetFuncionSerie(int CodigoSerie);
    // The series of a document number for a function, as the database's function
    // dbo.fnBrelto_GetSerie decides; 0 when it gives nothing or the database has no such
    // function.
    static int GetSerie(int NumeroDocumento, const QString &FuncionSerie);
    // The codes of the other series whose ranges overlap the series' (compared as numbers),
    // joined by ","; empty when the series has no digits.
    static QString GetSerieSolapada(const QString &CodigoSerie);
    static QString GetSerieSolapada(const QString &CodigoSerie, int NumeroDigitos);
    // "CIF=...\r\nRazonSocial=..." of the company that accounts the invoice: its own general
    // parameters (the first row of PARAGENE of its database) when it is another company, the
    // current company's otherwise.
    static QString GetDatosEmpresaContable(int NumeroFactura);
    // The operator code under which a production operator clocks attendance (PERSONAL), or the
    // code itself.
    static int CodigoOperarioCalendarios(int CodigoOperario);

    // Statement parameters: a mark is ":" followed by "$" (text), "#" (number), "&" (date) or
    // "*" (a list of values separated by ","), then the name (letters, digits and "_"),
    // optionally followed at once by its default value in brackets (no blanks inside). A ":"
    // inside a string literal, a quoted or bracketed name or a comment marks nothing, nor does
    // "::" (a cast) or a ":" right after a letter or digit (a time such as 10:30): the same
    // rules by which the data set binds named marks.
    //
    // The marks of a statement, one line each ended by CR LF, in order; a repeated name is
    // listed as the name, "_" and the count of lines before it minus one. Without
    // "ConValoresPorDefecto" in Opciones each entry loses its default value.
    static QString GetParametrosSentenciaSQL(const QString &SentenciaSQL, const QString &Opciones);
    // Removes the default values from the query's statement and gives it one input parameter
    // per mark, in order, with the values of Valores (element i for the i-th mark; missing ones
    // are empty). Each occurrence is bound by itself; a "*" list becomes one bound text value
    // per element ("IN :*L" and "IN (:*L)" both read "IN (?, ?, ...)"; an empty list
    // "IN (NULL)"). No value ever becomes part of the statement's text. The statement must be a
    // query that only reads unless Opciones holds "PermitirEscritura" (the caller has checked
    // who runs it): any other throws plat::DatabaseError. A date that cannot be read throws
    // plat::ConversionError.
    static void AsignaParametrosQuery(TOKTQuery &Query, const QStringList &Valores,
                                      const QString &Opciones = QString());
    // The same with the values each followed by "|" (a value cannot hold "|").
    static void AsignaParametrosQuery(TOKTQuery &Query, const QString &Valores);
    // Whether a statement is one query that only reads: SELECT or WITH, one statement, and no
    // word that writes or changes the database (INSERT, UPDATE, DELETE, MERGE, INTO, CREATE,
    // DROP, ALTER, TRUNCATE, EXEC, GRANT, ...) outside literals and comments.
    static bool EsConsultaDeLectura(const QString &SentenciaSQL);
    // The main table of a SELECT in capitals (the first table after FROM that is not a
    // sub-select's); empty when there is none.
    static QString GetMainSQLTable(const QString &SentenciaSQL);
    // "Table", "Trigger", "Function", "Stored Procedure", "View" or "Other" for an object of the
    // company's database (or of the general one, for a name that begins with its name).
    static QString TipoObjetoSQLServer(const QString &NombreObjeto, const QString &NombreDatabase);
    // The columns both tables have, joined by ",", less those of CamposAExcluir (","); empty
    // when they share none or the catalog cannot be asked.
    static QString GetCommonFields(const QString &NombreTabla1, const QString &NombreTabla2,
                                   const QString &CamposAExcluir);
    // The table has a filter (Filter or FiltroUsuario, line breaks aside).
    static bool TieneFiltros(const TOKTTable &Tabla);

    // --- Record dialog and pick-list check (dialogo_registro.cpp) -------------------------------
    // Creates (Modo "Insertar", also any other text and the empty one) or edits (Modo "Editar")
    // one record of NombreTabla in the database NombreBaseDatos through the field viewer: the key
    // rows (values of Clave, ";"-separated, in key order) fixed, then one row per field of
    // CamposASolicitar (";"; an element "TABLE>Field>>Options" or "?Field>Field>A/B>TABLE" is a
    // look-up entry of the viewer naming its field second) proposed with ValoresPorDefecto (";",
    // same order; for "Editar" the record's values when empty). Date-time fields named
    // "...HORA..." (any case) are shown and read as times. On "&Grabar" the record is written:
    // a value a field refuses is warned about and the others still go; true when the record was
    // posted. False without a word when the table cannot be opened, the record to edit is not
    // found (keys of more than 5 fields find nothing) or there is no row to show.
    static bool MantenerRegistroSinTabla(const QString &NombreTabla, const QString &Clave,
                                         const QString &CamposASolicitar,
                                         const QString &ValoresPorDefecto, const QString &Modo,
                                         const QString &NombreBaseDatos = QString());
    // Instruction lines edited in the INI-record editor ("Mantenimiento de Instrucciones", columns
    // "Instrucción;Valor"), against ValoresPorDefecto (LineasInstrucciones when empty). The
    // editor is reached through InstalarEditorRegistroINI; until one is installed the lines come
    // back as given.
    static QString MantenerRegistroInstrucciones(const QString &LineasInstrucciones,
                                                 const QString &ValoresPorDefecto);
    using EditorRegistroINI = std::function<QString(
        const QString &LineasPorDefecto, const QString &Lineas, const QString &Titulo,
        const QString &TituloColumnas, const QString &OpcionesLineas, const QString &Parametros)>;
    static void InstalarEditorRegistroINI(EditorRegistroINI Editor);
    // Whether Campo's text is one the control being edited offers: for a grid whose selected
    // field is Campo, an item of the pick list of a column showing Campo (exactly, case counts);
    // for a combo box, one of its items. Warns and answers false when it is not; true for no
    // control, another control, or a grid on another field.
    static bool ValidacionPickList(QObject *Sender, const plat::Field &Campo);
    // --- Mail settings, mail templates and certificates (configuracion_correo.cpp) -------------
    // The mail account to send through: lines "name=value" joined by CR LF (none after the
    // last), always the names ClienteSMTP, ServidorSMTP, CodigoUsuarioSMTP, ClaveAccesoSMTP,
    // PuertoSSL, NivelSeguridad, CuentaSMTPCopiasDocumentos, SolicitarConfirmacionEntrega,
    // SolicitarConfirmacionLectura and CuentaFromSMTP in that order; with "Masivo" in Opciones
    // (case counts) the mass-mailing account's, each name followed by "(Masivo)" and without the
    // two receipts. The user's own settings when any of them is set (an unset receipt reads
    // "NO"), else the lines of PARAGENE.CfgCorreoElectronico. ClaveAccesoSMTP is never handed
    // back in clear: it holds the suite's scramble (clave_almacenada.h), which only the SMTP
    // sender undoes; the company's memo keeps it scrambled.
    static QString GetCfgCorreoElectronico(const QString &CodUsuario, const QString &Opciones);
    // The subject of a document sent by mail: "Nuestra" ("Nuestro" for TipoDocumento "Albarán"
    // and "Pedido"), " $TipoDocumento$ N.$NumeroDocumento$ de Fecha $FechaDocumento$ " and the
    // subject's signature, with every "$name$" replaced by the lines "name=value" of Variables.
    // The subject is one line: every line break of a value or of the signature becomes a blank.
    static QString GetAsuntoEMailEnvioDocs(const QString &Variables);
    // The body: PARAGENE.TextoEMailEnvioDocs (or the standard text) with the variables, the
    // company's signature block for "$FirmaEmpresa$", and the verification and publicity marks
    // removed.
    static QString GetTextoEMailEnvioDocs(const QString &Variables);
    // "(" + NombreEmpresaInstalacion + ")".
    static QString GetFirmaAsuntoEMailPorDefecto();
    // "Atentamente," and the company's name, address, telephone and fax from PARAGENE; the
    // installation's company name when RazonSocial is empty.
    static QString GetFirmaTextoEMailPorDefecto();
    // The certificate settings: this workstation's value in the configuration file's section
    // "Configuración <system user>", else the company's general parameter. The signing
    // certificate's thumbprint is "Demo" under the demonstration mode "TicketBAIDemo".
    static QString GetTipoUbicacionCertificadoFirmaElectronica();
    static QString GetHuellaDigitalCertificadoFirmaElectronica();
    static QString GetHuellaDigitalCertificadoOrganismoTributario();
    static QString GetHuellaDigitalCertificadoTransporte();
    // The user's personal certificate store: a folder of PEM or DER certificate files, the
    // configuration file's CarpetaCertificadosPersonales or ~/.config/duvurov/certificados.
    static QString CarpetaCertificadosPersonales();
    // The index in ACertificateList of the certificate whose serial number is that of the
    // store's certificate of SHA-1 thumbprint HuellaDigital (compared as written, then with its
    // bytes in reverse order); -1 when the store holds no such certificate or no entry matches.
    // A store that cannot be read throws plat::Error ("Error al obtener el certificado
    // digital. ...").
    static int GetIndiceCertificadoDigital(const QList<QSslCertificate> &ACertificateList,
                                           const QString &HuellaDigital);
    // --- Delimited text export and import of records (texto_registros.cpp) ----------------------
    // The file's rules are those of common/texto_delimitado.h with a final separator: a value
    // holding the separator, a quote, a stray line break or the line-break stand-in is enclosed
    // in quotes, so its columns never shift. The file is code page 1252 when every character
    // fits in it, else UTF-8 with a byte-order mark.
    //
    // Writes DataSetCab's records (each followed by its lines of DataSetLin, when given) to a
    // file, with the dialogs, questions and options of the suite's record export. The file is
    // replaced only once it is written whole.
    void ExportarRegistros(plat::DataSet &DataSetCab, plat::DataSet *DataSetLin,
                           const QString &NombreFicheroPorDefecto, const QString &Opciones);
    // Reads such a file back, inserting header and line records. The whole file is read and
    // checked first: a line with a missing or an extra column, a broken quote or bytes that are
    // not text is reported with its line number and nothing is imported. The records are then
    // written in one transaction: a record the database refuses is listed in ListaErrores and
    // the user asked once whether to go on; "NO" undoes every record of the import. ListaErrores
    // keeps the incidents of the last import (at most 1001, then "¡Hay demasiados errores!"),
    // offered to the user at its end. The answer
    // is the file read, or empty when nothing was read.
    QString ImportarRegistros(plat::DataSet &DataSetCab, plat::DataSet *DataSetLin,
                              const QString &NombreFicheroPorDefecto, const QString &Opciones);
    // The files last chosen in the export's and the import's dialogs.
    QString FicheroDialogoExportacion;
    QString FicheroDialogoImportacion;
    // --- Spreadsheet export of records (exportacion_excel.cpp) ----------------------------------
    // Writes DataSetCab's records (each followed by its title row and its lines of DataSetLin,
    // when given and open) to an .xlsx workbook, fields of Tag 999 left out. Opciones:
    // "SinDialogo" (the file is NombreFichero; no dialog, no question but the one about
    // replacing a file, no warning), "SinFormatoCampos" (titles without asking), "Silenciosa"
    // (no progress window). ".xlsx" is appended to a name that does not hold it; a name that is
    // empty or begins with "." exports nothing. The file appears only once it is written whole.
    // True when it was written.
    bool ExportarRegistrosAExcel(plat::DataSet &DataSetCab, plat::DataSet *DataSetLin,
                                 const QString &NombreFichero, const QString &Opciones);
    // === Program windows, documents and workstation services =====================================
    // (ventanas_programa.cpp, impresion_textos.cpp, documentos_blob.cpp, puesto_trabajo.cpp; the
    // units built elsewhere are reached through HerramientasDocumentos(),
    // herramientas_documentos.h)
    //
    // Program windows are the widgets of the sub-windows of the main form's MDI area; a window's
    // name is its objectName, and the part before its first "_" is its program's form name.
    //
    // Opens a program's window: the last open window of program NombreForm that fits the tag
    // rule (with "Tag1"/"Tag2" in Opciones only a window whose Tag is 1/2 fits) is shown, or
    // brought back to its normal size when minimized or maximized; with "Create" in Opciones, or
    // when none fits, Crear makes a new window, which goes into the MDI area and is shown (and
    // under "Create" the window found is closed). Form becomes the window. With "Tag1"/"Tag2"
    // the active window gets that Tag. The action ("Create", "Show", "Restore") is logged with
    // RegistrarAccesoAPrograma. Nothing happens without a main form with an MDI area, or when
    // Crear makes nothing.
    static void LlamarPrograma(const std::function<QWidget *()> &Crear, QWidget *&Form,
                               const QString &NombreForm, const QString &Opciones);
    // Closes F when it is a window of the MDI area and waits "Delay=" milliseconds (500 when
    // missing or not a number) serving events. Always the empty text.
    static QString CerrarForm(QWidget *F, const QString &Opciones);
    // The programmable listing (HerramientasDocumentos().ListadoProgramable). A table goes
    // straight to it; any other data set is copied into a temporary table of this station
    // first (ListadoProgramableDataSet).
    static void ListadoProgramableTabla(plat::DataSet &DataSet);
    static void ListadoProgramableTablaLogica(TOKTTable &Tabla, const QString &NombreTablaAlt);
    // A closed data set is told "No hay registros para listar"; more than 1000 records ask
    // first. The records go into a temporary table made from the data set's fields (one that
    // cannot be copied is skipped), listed with "CamposOrdenadosOFF" and then dropped. An empty
    // title of a query becomes "Listado programable de la tabla " and its first table.
    static void ListadoProgramableDataSet(plat::DataSet &DataSet, const QString &NombreTablaAlt,
                                          const QString &TituloListado);
    // The temporary table's definition for a data set's fields: "Tabla Temporal" and a line
    // "/C/position/name/type/size/" per field, each ended by CR LF.
    static QString DefinicionTablaTemporalDataSet(const plat::DataSet &DataSet);

    // Text printing on ImpresoraModulo(), a line at a time in a fixed-pitch font, pages broken
    // as they fill. ListarOutline prints the tree's items (10 blanks per level) under
    // "LISTADO DE " and the title in capitals, once the print dialog is confirmed; a failure is
    // warned about ("Error de impresión. Motivo: ..."). ImprimirTexto prints with no dialog:
    // "Margen=" M (Opciones) gives M empty lines, then the title in capitals and the lines of
    // Texto, all with M blanks on each side; a failure is warned "¡Error Imprimiendo el texto!".
    static void ListarOutline(QTreeWidget &Outline, const QString &Titulo);
    static void ImprimirTexto(const QString &Texto, const QString &Titulo, const QString &Opciones);
    // The text of an RTF file with one-inch margins, after the print dialog, titled with the
    // file's name. Always true. ImprimirDocumentoMSWord does nothing.
    static bool ImprimirDocumentoRTF(const QString &FullPathDocumento, const QString &Opciones);
    static void ImprimirDocumentoMSWord(const QString &Documento);
    // The highest level of the tree's items (0 for an empty tree, 1 for top-level items).
    static int MaxNivelOutline(const QTreeWidget &Outline);
    // Removes every item that has no children (the leaves as they are when called).
    static void EliminaHojasOutline(QTreeWidget &Outline);

    // Documents of a record: the documents window (a hook), and whether the record has a linked
    // document (DOCUTRON) or a stored object (BLOBTAB). A question that fails finds nothing.
    static void DocumentacionElectronica(const QString &Tabla, const QString &Clave);
    static bool TieneDocumentacionElectronica(const QString &Tabla, const QString &Clave);
    // The chart viewer and the web-view form (hooks).
    static void VisualizarGrafico(const QString &Parametros, const QString &Datos);
    static void AbrirURLWebCRM(const QString &Url, const QString &CodigoDestinatario);
    // Opens "mailto:" and the address.
    static void AbrirCorreoElectronico(const QString &Direccion);
    // Opens a web or mail address with the desktop's program. Only http, https and mailto
    // addresses are opened (a value read from a record must never start a local program or open
    // a file); false for anything else, which is not opened.
    static bool AbrirPaginaWeb(const QString &Direccion);
    // Whether AbrirPaginaWeb opens the address, and the address it opens.
    static bool DireccionWebPermitida(const QString &Direccion, QUrl *Url = nullptr);
    // "Desactivado" makes a line edit read-only, coloured as a button and out of the tab order;
    // "Activado" editable, coloured as a window and in the tab order. Other widgets are left.
    static void CambiarEstadoDBEdit(QWidget *Sender, const QString &NuevoEstado);
    // Draws a planning chart's time scale for the horizon's days in Rect: options "Dias",
    // "Semanas", "Meses", "Hoy"; "Cabecera X" draws X's labels only, "Linea X" its lines only.
    static void DibujaDatosDiasCanvas(QPainter &Canvas, const QRect &Rect,
                                      double FechaInicioHorizonte, double FechaFinalHorizonte,
                                      const QString &Opciones);

    // Stored objects (BLOBTAB, company database): one object per record (plain table name,
    // key text) and IdObjeto. Values are bound, never written into statements.
    //
    // Stores the file as the object: the file is read first, and the old object is replaced in
    // one transaction, so a file that cannot be read throws plat::Error and keeps what was
    // stored. Always true otherwise; a database failure reaches the caller.
    static bool SetArchivoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                    const QString &IdObjeto, const QString &TipoObjeto,
                                    const QString &PathArchivo, const QString &Nombre,
                                    const QString &Descripcion);
    // The object's TipoObjeto; empty when there is none.
    static QString GetTipoObjetoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                          const QString &IdObjeto);
    // Writes the object to PathArchivoPorDefecto, or to a new file of the temporary folder named
    // "BLOB_" and a random part, with "." and the type in lower case as its extension when the
    // type is 1 to 10 ASCII letters and digits (no extension otherwise); the file is the
    // caller's. Its path; empty when there is no object. NombreTabla "BASE.dbo.TABLE" reads
    // BASE's BLOBTAB for TABLE, only when BASE is a plain name of an existing database (any
    // other prefix finds nothing). A file that cannot be written throws plat::Error.
    static QString GetArchivoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                       const QString &IdObjeto,
                                       const QString &PathArchivoPorDefecto);
    // Reads the object back and opens it with the desktop's program. An object whose type names
    // a program or script (see EsTipoEjecutable) is never opened: the user is told and the
    // answer is false, as when there is no object.
    static bool AbrirArchivoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                      const QString &IdObjeto);
    // Whether a type (or extension) names something that runs when opened: programs, scripts,
    // desktop entries, installers, shortcuts. Compared without regard to case.
    static bool EsTipoEjecutable(const QString &TipoObjeto);
    // The record's photo (IdObjeto "Foto", type "Imagen"): replaced by the file at Path, or
    // removed when Path is empty; Foto (may be null) shows the new picture. SetFotoEnBLOBTAB of a
    // data set builds the key from its current record's key fields ("|"); a data set that is
    // not a table or query, or whose table is unknown, changes nothing.
    static void SetFotoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                 QImage *Foto, const QString &Path);
    static void SetFotoEnBLOBTAB(plat::DataSet &Tabla, QImage *Foto, const QString &Path);
    // The stored picture (BMP, JPEG or PNG) in Imagen; an empty image when there is none or it
    // is no picture. The temporary file is deleted.
    static void GetFotoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                 const QString &IdObjeto, QImage &Imagen);
    // The review document of the header's current record (IdObjeto "DocumentoWord"), opened
    // through the word processor (HerramientasDocumentos().AbrirDocumentoWord) and stored again.
    // Without a word processor the user is told it is not available and nothing changes.
    static void CreacionRevisionDocumentoWord(TOKTTable &TablaCabecera, TOKTTable *TablaLineas);
    // The data text that fills a new review document: "field=value" lines of the header and
    // "Linea=" lines of the lines' rows (see documentos_blob.cpp).
    static QString DatosDocumentoWord(TOKTTable &TablaCabecera, TOKTTable *TablaLineas);

    // Predefined texts (TEXTO): the text of a code; a "Plantilla" is filled in by the user in the
    // record dialog, a line per label. An unknown or empty code opens the search over TEXTO.
    static QString GetTextoFromTEXTO(const QString &Codigo);
    // A filled template from the record dialog's answer: each "name=value" line as "name: value"
    // ("=" alone an empty line), each ended by CR LF.
    static QString TextoPlantillaRellena(const QString &Respuesta);

    // One setting of a record's Instrucciones ("name=value" lines): the record is found by
    // CodigoOperario in PERSONAL and by Codigo elsewhere, its key bound as a value. A table that
    // is not a plain name of the company's database gives empty / changes nothing.
    static QString GetValorInstruccionTabla(const QString &NombreTabla, const QString &ClaveTabla,
                                            const QString &NombreCampo);
    static void SetValorInstruccionTabla(const QString &NombreTabla, const QString &ClaveTabla,
                                         const QString &NombreCampo, const QString &Valor);

    // Workstation services (puesto_trabajo.cpp). The recorder (TReproductorAudio) records into
    // a private temporary WAV file with an unpredictable name, made anew for each recording.
    // SetAudioRecorder prepares it (play, pause, stop, record; only play and pause with
    // "PlayOnly"); StartAudioRecorder writes the seed file and opens the player on it (a file
    // that cannot be written throws plat::Error with the player closed); EndAudioRecorder saves
    // the recording as NombreArchivo and deletes the temporary file.
    static void SetAudioRecorder(TReproductorAudio &MediaPlayer, const QString &Opciones);
    static void StartAudioRecorder(TReproductorAudio &MediaPlayer);
    static void EndAudioRecorder(TReproductorAudio &MediaPlayer, const QString &NombreArchivo);
    // The temporary recording file in use (empty when none).
    static QString ArchivoGrabacionTemporal();
    // The 62-byte seed WAVE file the recorder opens.
    static QByteArray SemillaGrabacionWAV();
    // Starts the dashboard program (DirectorioPrograma/Quorvane/Quorvane.exe) with Parametros
    // (split as a command line), "C=" and the launch file, "I=" the configuration file and "A="
    // the look (Delhi, Calpe, Habana, Dublin), and waits for it. The launch file holds the user,
    // his scrambled password, the company and Configuracion; it is readable by its owner only
    // and removed once the program ends (or fails to start).
    static void MostrarDashboardQV(const QString &Parametros, const QString &Configuracion);
    // The launch file's text and the program's arguments, as MostrarDashboardQV builds them.
    static QString TextoLanzamientoDashboard(const QString &Configuracion);
    static QStringList ArgumentosDashboard(const QString &Parametros,
                                           const QString &ArchivoLanzamiento);
    // The screen's dots per inch.
    static int GetResolucionH();
    static int GetResolucionV();
    // === end of program windows, documents and workstation services ==============================
    // --- INI records, grid layouts and grid services (registros_ini.cpp,
    //     disposicion_rejillas.cpp, servicios_rejillas.cpp) ----------------------------------
    // An INI record is a text of lines "name=value" separated by CR LF (LF alone also ends a
    // line when read); a name is the text before the first "=", found without regard to case,
    // and the first line of a name wins.
    //
    // The record as the editor starts from it: one line per default line, in their order, with
    // the current record's value when it has that name (an empty current value stays empty;
    // a value is kept as it is, "NULL" inside it included) and the default value otherwise;
    // names the defaults lack are dropped. Each line ends in CR LF.
    static QString FusionarRegistroINI(const QString &LineasRegistroINIPorDefecto,
                                       const QString &LineasRegistroINI);
    // Edits an INI record in the record editor (FormularioRegistroINI): the merged record's
    // lines, each edited as its option in OpcionesLineas says (a "," list: a drop-down list;
    // "ELLIPSIS...": the editor's button). Parametros: "Formato" (left, top, width, height; a 0
    // keeps that one as the editor has it), "Descripcion", "Accion" ("CancelacionEfectiva").
    // Accepted: the edited lines, each "name=value" and CR LF. Cancelled: "Cancelada" and CR LF
    // under CancelacionEfectiva, else the merged record. Titulo defaults to "Editor de Registro
    // INI"; TituloColumnas holds the two column titles separated by ";".
    // Lines of LineasRegistroINI that the defaults do not name, names given again and lines
    // without "=" are not dropped: the user is warned which they are, they are edited after the
    // others (a line without "=" is not edited) and come back after them, in their order.
    static QString EditarRegistroINI(const QString &LineasRegistroINIPorDefecto,
                                     const QString &LineasRegistroINI, const QString &Titulo,
                                     const QString &TituloColumnas, const QString &OpcionesLineas,
                                     const QString &Parametros);
    // What the record editor is given and gives back.
    struct EdicionRegistroINI
    {
        struct Linea
        {
            QString Nombre;
            QString Valor;
            // The line's option: "ELLIPSIS..." (for "ELLIPSIS_VALORES:" the values already
            // chosen marked by a "*" after them), a "," list of values, or empty.
            QString Opcion;
            // A line of the record that its defaults do not name (or a name given again): kept,
            // after the others, with no option.
            bool Desconocida = false;
            // A line without "=": Nombre is the whole line, given back as it is.
            bool SinIgual = false;
        };
        QString Titulo;
        QString TituloNombres;
        QString TituloValores;
        QString Descripcion;
        QList<Linea> Lineas;
        // The editor's remembered position and size; 0 keeps the editor's default for that one
        // (left and top both 0: centred on the main window).
        int Left = 0;
        int Top = 0;
        int Width = 0;
        int Height = 0;
    };
    // The record editor: edits Edicion's values and position in place; true when accepted. The
    // name-and-value editor form (busqueda/editor_registro_ini.h) unless replaced.
    static std::function<bool(EdicionRegistroINI &Edicion)> &FormularioRegistroINI();
    // The text of an INI file made readable: a line break before every "[", runs of three line
    // breaks made two (one pass), and no line break at the very start.
    static QString NormalizarArchivoINI(const QString &Datos);

    // A grid's layout is kept under the key "form.grid" (the form's and the grid's component
    // names). Captions and names are written with "%", "=", ",", "|", "$" and line breaks
    // escaped as "%" and two hexadecimal digits, so every caption comes back whole.
    //
    // When the user moved the grid's columns since its layout was applied and agrees (default
    // "NO"), the layout goes to FILTRO (NombreTabla the key, Descripcion empty): the font line
    // and the columns' fields, widths and captions in order. FILTRO that cannot be opened ends
    // the caller's handler silently (plat::SilentAbort); a failure to write is warned about.
    void GuardarConfiguracionGrid(const QString &NombreForm, TOKTDBGrid &ElGrid);
    // Rebuilds the grid's columns from its stored layout, if any (columns the layout does not
    // name follow it; a field the data set no longer has is warned about and left out), and
    // makes the grid report column moves (GuardarRejillaCambiada). Failures are warned about.
    void AplicarConfiguracionGrid(const QString &NombreForm, TOKTDBGrid &ElGrid);
    // Deletes the stored layout: the form's own layout returns the next time it opens.
    void EliminarConfiguracionGrid(const QString &NombreForm, TOKTDBGrid &ElGrid);
    // The column-moved handler: Sender, a grid, is noted in ListaRejillasCambiadas.
    void GuardarRejillaCambiada(QObject *Sender, int FromIndex, int ToIndex);
    // Whether the key was noted as changed; it is no longer afterwards.
    bool ExtraerRejillaCambiada(const QString &Clave);
    // The layout as a text: the font line (its height as the font holds it, negative pixels)
    // and, CR LF, "Campos=" and per column its field, width, caption, display format (numeric
    // fields) and "Visible"/"NoVisible", each followed by "$SEPARADOR$", and "|".
    static QString GetConfiguracionGrid(const TOKTDBGrid &ElGrid);
    // Rebuilds the grid's columns from such a text (the font line is not read).
    static void SetConfiguracionGrid(TOKTDBGrid &ElGrid, const QString &ConfiguracionGrid);
    // "Font=" and the font's name, size (points, or with AlturaComoFuente the negative pixel
    // height), colour name and styles, separated by "|".
    static QString LineaFuenteRejilla(const TOKTDBGrid &ElGrid, bool AlturaComoFuente);
    // "Campos=" and per column its field, ",", width, ",", caption and "|".
    static QString LineaCamposRejilla(const TOKTDBGrid &ElGrid);

    // The last record copied (positional or named form); each copy replaces it.
    inline static QString BufferRegistro;
    // The current record's values in field order, each followed by "|" ("|" inside a value
    // becomes a blank; a "Hora" field gives its time); empty for an empty data set.
    static QString CopiarRegistroAlBuffer(plat::DataSet &DataSet);
    // "name=value" for each field with a value, each followed by "|", or by CR LF with
    // "FormatoINI" in Opciones (line breaks in values then "·"); "SoloCamposTabla" leaves
    // calculated fields out.
    static QString CopiarRegistroAlBufferConNombres(plat::DataSet &DataSet,
                                                    const QString &Opciones = QString());
    // Writes the positional buffer into the current record (put into editing when browsing;
    // nothing when it cannot be). "SinIndices" leaves the current index's fields alone. A field
    // that refuses its value is passed over.
    static void PegarRegistroDelBuffer(plat::DataSet &DataSet, const QString &Opciones = QString());
    // The block of a notices text after the line equal to Tipo, up to the next line holding
    // "Aviso de" or "Observaciones de", trimmed; the text before the first such line when no
    // line equals Tipo.
    static QString ExtraerAviso(const QString &Tipo, const QString &TextoAviso);
    // The sum of the visible columns' widths, plus 1 each with column lines, plus 12 scaled
    // pixels with the indicator.
    static int GeTOKTDBGridColumnsSize(const TOKTDBGrid &DBGrid);
    // Fits the visible columns (from "ColumnaInicial:n" on) to the grid's width in proportion
    // to their fields' display widths.
    static void RedimensionarDBGrid(TOKTDBGrid &DBGrid, const QString &Opciones = QString());
    // The items of a combo box: the distinct values of Campos (";" list) of NombreTabla, with
    // the filter, each followed by the separator (CR LF, or "Separador" of Opciones), then the
    // fixed values (";") the result lacks. Values that cannot be read are reported by the
    // runner and end the action (plat::SilentAbort).
    static QString ListaParaComboBox(const QString &NombreTabla, const QString &Campos,
                                     const QString &ValoresFijos, const QString &FiltroWhere,
                                     const QString &Opciones = QString());

    // --- Companies of a consolidation (empresas_consolidacion.cpp) -----------------------------
    // Asks the user for the companies to consolidate (the company picker of the record copy
    // form) and keeps their codes in the services form's ListaEmpresasAConsolidar, in the list's
    // order; the list is left empty when the user cancels or picks none.
    static void CrearListaEmpresasAConsolidar();

    // --- The audio recorder's entry (puesto_trabajo.cpp) -----------------------------------------
    // Opens the recorder (HerramientasDocumentos().AbrirGrabadoraAudio) with the "Opciones=" of
    // Parametros; Resultado is its answer, empty when it was left or no recorder is installed.
    static void AbrirGrabadoraAudio(const QString &Parametros, QString &Resultado);

    // --- Report printing and export (servicios_informes.cpp) ------------------------------------
    // Prints a report. With ImpresoraPorDefecto the first installed printer whose name holds it
    // (case counts) is chosen for the report and for the module's printer; none: nothing is
    // printed. Without it the print dialog is shown first unless SolicitarDialogoImpresora is
    // "NO", and nothing is printed when it is cancelled. The report then takes the duplex,
    // colour and paper source of the printer and the engine draws its pages.
    static void ImprimirQR(InformeQR &QuickRep, const QString &ImpresoraPorDefecto);
    // The module's print dialog; accepted, the report takes the chosen printer, copies,
    // orientation, page range and duplex (true); false when cancelled.
    static bool DialogoImpresoraQR(InformeQR &QuickRep);
    // Writes the report to a PDF file. Its folder must exist or be made (one level), else
    // "¡No ha sido posible crear la carpeta <folder>!"; a failure of the engine is warned about
    // ("¡No ha sido posible grabar el informe! Motivo: ..."), and a file that existed is then
    // left as it was. ExportandoInforme is set while the pages are drawn.
    static void ExportarQR(InformeQR &QuickRep, const QString &NombreArchivo);
    // Writes the report to NombreArchivo with the format's extension appended: "PDF" (.pdf,
    // through ExportarQR), "CSV" (.CSV, the report's records as the grid's CSV), "HTM" and "XLS"
    // (the engine's filters), anything else ".TXT" (the engine's text filter). The file's name,
    // or empty after a warning when it was not written.
    static QString ExportarInforme(InformeQR &QuickRep, const QString &NombreArchivo,
                                   const QString &Formato);
    // Whether the folder of a report's file exists or was made now (one level below an existing
    // folder); else the warning about the folder and false. A name without folder fails.
    static bool CarpetaArchivoInforme(const QString &NombreArchivo);

    // --- Grid columns, record duplication and notices (rejilla_registro_avisos.cpp) ------------
    // Adds a column per line "text key,field,width" of ParametrosColumnas: its title the key in
    // the user's language, its width the number (the default width when it is none); then hides
    // every column whose field is hidden from the signed-on user.
    static void AgregarColumnasDBGrid(const QString &ParametrosColumnas, TOKTDBGrid &DBGrid);
    // Inserts a copy of the record Origen (a first line not read, then "name=value" lines, line
    // breaks in values as "·") into the table named by Destino's first line; Destino's further
    // "name=value" lines replace values of Origen. Only the table's own columns are copied and
    // an empty value leaves its column to its default. Values are bound; the table must be a
    // plain (or qualified) name of an existing table. The answer is the statement runner's
    // text (empty when the row went in; "Error. ..." otherwise); empty when nothing was run.
    static QString DuplicarRegistro(const QString &Origen, const QString &Destino);
    // A statement that writes (no rows) with its "?" bound to Valores, run as
    // EjecutarSentenciaSQL runs it (a missing table created, failures warned about unless
    // "Silenciosa"). Defined in insert_sql.cpp.
    static ResultadoSentenciaSQL EjecutarSentenciaSQLValores(const QString &SentenciaSQL,
                                                             const QVariantList &Valores,
                                                             const QString &NombreDatabase,
                                                             const QString &Opciones = QString());
    // Shows the notice of kind Tipo in TextoAviso (ExtraerAviso) in the detail viewer, titled
    // Tipo without a final ":"; nothing when there is no such notice.
    static void MostrarAviso(const QString &Tipo, const QString &TextoAviso);

private:
    // A question to the catalog about NombreTabla on the database Base: answered from the
    // module's buffer once the module is created, except for temporary tables.
    static ResultadoSentenciaSQL PreguntaCatalogo(const QString &Sentencia, const QString &Base,
                                                  const QString &NombreTabla);

    // The creation's parts (ciclo_modulo.cpp): the components as the module is designed, the
    // general parameters with the company's tables, and the base currency's values (those of
    // MONEDA's Codigo, or 0, 1 and empty texts when it has none).
    void DeclararComponentes();
    void CargarParametrosGenerales();
    void CargarMonedaBase(int Codigo);

    static TModuloDatos *s_instancia;
    // The answers to the catalog's questions of this module's life.
    BufferSentenciasSQL BufferDatabaseTXT;
    // Set at the end of the constructor and cleared at the start of the destructor: while it is
    // set the catalog's questions go through BufferDatabaseTXT.
    bool m_moduloCreado = false;
    // The lock of LockTableON while it is held; a child of the module, so it ends with it.
    QObject *m_bloqueoLOCKTAB = nullptr;
};

// The general data module; throws plat::FatalError when it does not exist.
TModuloDatos &ModuloDatos();
