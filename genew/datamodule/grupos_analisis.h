#pragma once

#include <QList>
#include <QString>

class TOKTDBGrid;
class TOKTTable;

// Analysis groups: the categories each profile (articles, customers, ...) uses, the groups of a
// record, and the groups given to or taken from every record a table shows at once.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosGruposAnalisis
{
public:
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
};
