#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace plat::sql {
struct ColumnDefinition;
}

// Where the structure files are, how their names reach SQL, and the definition texts read from
// them (ArchivosEstructura). The definition lines read back from a database's catalog are the
// services form's (TfGENEINIC::GetScriptCfgTablaFromDB), which owns the connections.
//
// A definition line holds elements separated by "/", counted from 0: table, kind ("C" column,
// "I" index, "SQL"), ordinal, column or index name ("<Primary>" for the primary key), the
// column's type name or the index's fields (separated by ";" or ","), the column's size, and
// "*" for a primary-key column. Anything after the first "|" is the line's annotation (its
// date): it is no element, and only annotated lines name their table in the table lists.

// Element Indice of a definition line, its annotation left out; empty when the line has none.
QString ElementoDefinicion(const QString &Linea, int Indice);

// The folder of the structure files: the general database's path (PathBaseDatosGeneral) when
// set, a "\" in it standing for a folder separator; otherwise "structure" in the folder of the
// program's files (CarpetaProgramaEfectiva: share/duvurov as installed and in the build tree).
QString CarpetaEstructuras();
// The main structure file: DATABASE.TXT in that folder. The special file is the same path with
// the extension ".ESP", the complementary file with ".VRT".
QString GetArchivoDATABASETXT();

// A column or index name as it is written in SQL: every "ñ" and "Ñ" becomes "_" and every "-"
// is removed ("Año" gives "A_o", "Cod-Postal" gives "CodPostal").
QString NormalizarNombreColumna(const QString &Nombre);
// The decimal type of a float column: DECIMAL(28,12) for the column "Cambio" and for columns
// whose name holds "Factor" (exchange rates and conversion factors), DECIMAL(28,8) otherwise.
QString TipoDecimalSQL(const QString &NombreColumna);

// The size of a column line as its SQL type takes it: a whole number written with digits only,
// 1 to 8000 for ftString and ftAnsiString, 1 to 4000 for ftWideString, 0 (no limit) to 8000 for
// ftBlob. Nothing when the size is not one, and for the types whose SQL takes no size (0).
std::optional<int> TamanoColumnaDefinicion(const QString &Tipo, const QString &Tamano);
// Why a table's definition lines cannot make SQL, or nothing: the first name that is not a
// plain identifier (an empty one included; the columns' names, the indexes' names and their
// fields, as SQL writes them) or the first size out of its type's range. Names and sizes come
// from files, settings and the site's own user fields; none of them may add to a statement.
std::optional<QString> MotivoDefinicionNoValida(const QStringList &Lineas);
// The statements that create a table from its definition lines: the CREATE TABLE, then one
// CREATE INDEX for each index line other than the primary key; none without a column. A line
// that cannot make SQL (see MotivoDefinicionNoValida, or an unknown type) makes nothing.
QStringList SentenciasCreacionTabla(const QStringList &EstructuraTabla);
// The type name and size of a definition line for a column of the catalog ("ftString" and its
// length, "ftInteger" and "0" ...): how the lines read back from a database describe it.
std::pair<QString, QString> TipoLineaDeCatalogo(const plat::sql::ColumnDefinition &Columna);

// The structure files' definition texts (estructuras.cpp, scripts_tabla.cpp), read afresh on
// every call. Texts are lines ended by CR LF.
class ArchivosEstructura
{
public:
    // The definition text: the special file's lines, then the main file's, then each
    // complementary file (names separated by ",") merged in. A missing main file is warned
    // about; missing special and complementary files are skipped in silence.
    static QString GetArchivoCfg(const QString &NombreArchivoCfg,
                                 const QString &NombreArchivoCfgEspecial,
                                 const QString &NombresArchivosCfgComplementarios);
    // GetArchivoCfg of the standard files: DATABASE.TXT with its ".ESP" and ".VRT" companions.
    static QString GetArchivoCfgEstandar();
    // Texto with a complementary file merged in: its "[Definiciones Nuevas o Sustitutivas]"
    // blocks in front, and each table of its "[Definiciones Complementarias]" rebuilt in front as
    // the table's lines in Texto followed by the file's, by columns, indexes and SQL lines.
    static QString FusionarDefiniciones(const QString &Texto, const QString &TextoArchivo);
    // The tables of a definition text that carry an annotation, sorted without regard to case,
    // one per line; "IncluirFecha" adds "|" and the annotation of the table's first such line.
    static QString GetTablasArchivoCfg(const QString &strArchivoCfg, const QString &Opciones);
    // The tables of the standard files; Opciones "ExcluirTablasBDGeneral" leaves out those of
    // the general database, "IncluirSoloTablasBDGeneral" keeps only them.
    static QString GetTablasFromArchivoCfg(const QString &Opciones);
    // The lines of the table's first block in strArchivoCfg, chosen by the words of Opciones
    // (separated by ","; all when empty): "Campos", "CamposUsuario" (CamposUsuarioTabla),
    // "Indices", "SQL", in that order.
    static QString GetScriptCfgTabla(const QString &NombreTabla, const QString &strArchivoCfg,
                                     const QString &Opciones);
    // The site's own fields of a table, kept in CAMPOUSR of the general database of the
    // installed company session, as column lines numbered from 1000 on. No session, no general
    // database, or no CAMPOUSR yet, means no user fields. Any other failure is reported and ends
    // the action (plat::SilentAbort, as a table creation that has said why): a table made
    // without the site's fields would lack them for good.
    static QStringList CamposUsuarioTabla(const QString &NombreTabla);
    // The table's field names in the standard files, user fields included; "IncluirTipo" adds
    // "/" and the type name.
    static QString GetCamposTablaFromArchivoCfg(const QString &NombreTabla,
                                                const QString &Opciones);
    static QString GetCamposTablaFromScript(const QString &NombreTabla, const QString &Script,
                                            const QString &Opciones);
    // The first line of the table that holds "/NombreCampo/", or its type name when Opciones
    // holds "TipoCampo"; empty when none does.
    static QString GetScriptCampo(const QString &NombreTabla, const QString &NombreCampo,
                                  const QString &Opciones);
    // The CREATE TABLE ("Tabla") and CREATE INDEX ("Indices") statements of a table's lines;
    // "Tablas" puts "; " before each CREATE INDEX. Empty with "Tabla" and no column line.
    static QString GetScriptTabla(const QStringList &EstructuraTabla,
                                  const QString &Opciones = QStringLiteral("Tabla,Indices"));
    // The same for the table's "TEMP_" twin.
    static QString GetScriptTablaTemporal(const QString &EstructuraTabla, const QString &Opciones);
    // The SQL of one column line: its normalised name, type, default and size; empty for a line
    // that is not a column or whose type has no SQL.
    static QString GetSQLColumnDefinition(const QString &ScriptDATABASETXT);
};
