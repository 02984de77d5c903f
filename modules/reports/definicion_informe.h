#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A custom report as it is stored: one row of FILTRO whose NombreTabla is "GeneradorInformes",
// Descripcion the report's name, Instrucciones the definition text read and written here, and
// Filtro the SQL text built from it (ConstruirSentenciaSQL).
//
// The definition text is eleven lines "key=value" separated by CR LF (the last without one), in
// the order of the members below. A list value is its elements, each followed by ","; a "," inside
// an element is written "[coma]" (readers split at "," first and turn "[coma]" back into ","
// afterwards). Elements are SQL pieces in the dialect the system writes (the SQL layer runs them
// on the engine in use):
//   table        ARTICULO
//   column       T.F | T.F AS 'Title' | (expression) AS 'Title' | the analysis-group column
//   restriction  T.F <relation> <operand>: a quoted constant, a quoted list "('a','b')", another
//                field, a variable ":$Name", ":#Name", ":&Name" (optionally "(default)"), or a
//                list variable "( :*Name )"
//   order        a column of the first two forms, or "_Expresion AS 'Title'"; " DESC" after it
//   link         T1.F = T2.F or T1.F = 'constant'; " (No Restrictivo)" after it: an outer join
//   group, sum   a column of the first two forms, or "_Expresion AS 'Title'"
struct DefinicionInforme
{
    QStringList Tablas;
    QStringList Columnas;
    QStringList Restricciones;
    QStringList Ordenacion;
    QStringList Vinculos;
    QStringList Grupos;
    QStringList Sumatorios;
    // One entry per report column, each followed by "|": "-1" for a column not printed as one
    // (the group columns), else its width in percent of the page width, written with "." as the
    // decimal separator whatever the station's locale (older texts may hold ","; both read).
    QString FormatoColumnas;
    // The page options: "FormatoColumnar," or "FormatoFicha(<columns>,<memo lines>),", then
    // "OrientacionApaisada," and "SepararPorPaginas," when they apply.
    QString Opciones;
    // User codes, each followed by ","; empty: every user.
    QString UsuariosAutorizados;
    // Application names, each followed by ",".
    QString AplicacionesContenedoras;

    // The definition of a stored text; a missing key reads as an empty value, an unknown one is
    // ignored.
    static DefinicionInforme Leer(const QString &Texto);
    // The stored text of the definition.
    QString Texto() const;

    bool operator==(const DefinicionInforme &) const = default;
};

// The page options of a definition's "Opciones" value.
struct OpcionesInforme
{
    bool FormatoFicha = false;
    int ColumnasFicha = 1;   // 1 to 10
    int LineasMemoFicha = 3; // 1 to 50
    bool Apaisada = false;
    bool SepararPorPaginas = false;

    // Each word is found by substring; the card numbers come from between the parentheses after
    // "FormatoFicha", 1 and 3 when one does not read as a whole number, and are kept in range.
    static OpcionesInforme Leer(const QString &Opciones);
    QString Texto() const;

    bool operator==(const OpcionesInforme &) const = default;
};

// The SQL text of a definition, clauses separated and ended by CR LF:
//   SELECT <columns joined by ", ">
//   FROM <first table>, then one JOIN / LEFT JOIN line per joined table (the links on one table
//        and kind joined by " AND "); without links FROM every table, joined by ", "
//   WHERE <restrictions joined by " AND ">
//   ORDER BY <order pieces>
// A "_Expresion AS 'Title'" order element sorts by that column's expression (a quoted title
// would sort by a constant). The empty text when there are no columns and no tables.
QString ConstruirSentenciaSQL(const DefinicionInforme &Definicion);
// The ORDER BY pieces of the definition's order elements as ConstruirSentenciaSQL writes them
// ("T1.A", "(ISNULL(T1.B,0)*2) DESC"); an element whose expression column is gone gives none.
QStringList PiezasOrdenSQL(const DefinicionInforme &Definicion);

// The column of the description of the analysis group of category Categoria to which each row's
// key is assigned (GRANTAB/GRANALIS): a sub-select titled with the category. The key is the
// table's key fields (CamposClave, in index order) as texts joined by "|", as GRANTAB keeps them,
// so numeric keys compare as their text. The look-up takes the first group by its code.
QString ColumnaGrupoAnalisis(const QString &Tabla, const QStringList &CamposClave,
                             const QString &Categoria);

// The variables of an SQL text with their marks (":#Cantidad", ":&Desde(DiaActual)", ...), marks
// in the order ":#", ":&", ":$", ":*", each distinct text once; line breaks count as blanks.
QStringList VariablesSentencia(const QString &SQL);
// The titles of an SQL text: every text between " AS '" and the next apostrophe, quoted.
QStringList TitulosSentencia(const QString &SQL);

// The name of the result field of a column element: its title without quotes for the titled
// forms, else the field name (after the first ".").
QString NombreCampoResultado(const QString &Elemento);
// The caption the designer shows for a column element before translation: the title without
// apostrophes, or the field name abbreviated (AbreviarTexto with one letter).
QString TituloColumnaInforme(const QString &Elemento);

// A FormatoColumnas value: one entry per number, each followed by "|", with "." as the decimal
// separator and up to 15 significant digits. Reading takes "." or "," as the separator; an entry
// that is not a number reads as 0.
QString TextoFormatoColumnas(const QList<double> &Anchos);
QList<double> LeerFormatoColumnas(const QString &Texto);

// Column widths between the designer's grid and the stored percentages: Pixeles of a page
// PixelesPorMilimetro wide per millimetre (3 at 96 DPI), 210 mm in portrait and 297 mm in
// landscape.
double PorcentajeAnchoColumna(int Pixeles, bool Apaisada, double PixelesPorMilimetro = 3.0);
int PixelesAnchoColumna(double Porcentaje, bool Apaisada, double PixelesPorMilimetro = 3.0);
