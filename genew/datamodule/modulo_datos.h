#pragma once

#include "base/component.h"
#include "sql/sql_error.h"

#include <QObject>
#include <QString>

class TOKTTable;

// What a statement run by EjecutarSentenciaSQL gave. Texto keeps the format that callers parse:
// the rows as text, or on failure the error text that begins "Error."; whether the statement
// failed is told by Correcto alone, never by the words of the text (a value may hold them).
struct ResultadoSentenciaSQL
{
    QString Texto;
    bool Correcto = true;
    QString Motivo; // the database's reason when it failed
    plat::sql::SqlError::Kind TipoError = plat::sql::SqlError::Kind::Other;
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
// (table and index names, temporary tables, the access-register purge).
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
    // "Error. ¡Se ha producido un error en la Sentencia SQL!. Motivo: " and the reason; both are
    // warned about, with the statement (its passwords hidden), unless "Silenciosa" is given.
    static ResultadoSentenciaSQL EjecutarSentenciaSQL(const QString &SentenciaSQL,
                                                      const QString &NombreDatabase,
                                                      const QString &Opciones = QString());
    // Creates, from the structure files, every table named in the statement (after FROM, JOIN,
    // UPDATE, DELETE FROM and INTO) that its database lacks, for the active company. The answer
    // of the last creation tried; true when none was needed.
    static bool CreacionTablasSentenciaSQL(const QString &SentenciaSQL,
                                           const QString &NombreDataBase);
    // The database name of the query that runs a statement on NombreDatabase: the company
    // connection's for "Database", the empty name and "master"; the general and alternative
    // connections' for "DatabaseGeneral" and "DatabaseAlt"; the catalog after a leading "?";
    // any other name as it is.
    static QString NombreBaseDatosSentencia(const QString &NombreDatabase);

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
    // Deletes the access-register rows older than SemanasRegistroAccesos weeks (none when 0).
    static void LimpiarHistorialRegistroAccesos();
    // Moves the queries and tables owned by Componente to company CodEmpresa's database and
    // opens the tables again; false, after a fatal message, when one cannot be opened.
    static bool CambiarBaseDatosForm(plat::Component &Componente, int CodEmpresa);

private:
    static TModuloDatos *s_instancia;
};

// The general data module; throws plat::FatalError when it does not exist.
TModuloDatos &ModuloDatos();
