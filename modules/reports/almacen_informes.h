#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace plat::sql {
class Connection;
}

// The custom reports kept in FILTRO (NombreTabla "GeneradorInformes", Descripcion the name,
// Filtro the SQL text, Instrucciones the definition, definicion_informe.h), on the company
// database's connection, and the checks the designer runs on them.

inline constexpr char16_t kTipoInformePersonalizado[] = u"GeneradorInformes";

struct InformeAlmacenado
{
    QString Nombre;
    QString SentenciaSQL;
    QString Definicion;

    bool operator==(const InformeAlmacenado &) const = default;
};

// The stored report of that name; none when there is no row.
std::optional<InformeAlmacenado> LeerInforme(plat::sql::Connection &Conexion,
                                             const QString &Nombre);
// The names of the stored reports in order.
QStringList NombresInformes(plat::sql::Connection &Conexion);
// Stores the report in place of any row of its name, in one transaction: when the insert fails
// the stored row stays as it was and the failure (plat::Error) reaches the caller.
void GuardarInforme(plat::sql::Connection &Conexion, const InformeAlmacenado &Informe);
// Deletes the report and answers the name to show next: the greatest name below it, else the
// smallest one left, else the empty text.
QString EliminarInforme(plat::sql::Connection &Conexion, const QString &Nombre);

// The definition text with the line of Clave set to Valor: an empty value removes the line, a
// key the text lacks is added at its end; the other lines are kept as they are.
QString AsignarClaveDefinicion(const QString &Definicion, const QString &Clave,
                               const QString &Valor);
// Gives each of the named reports (those that exist) these authorised users and containing
// applications, in one transaction.
void CopiarConfiguracionAcceso(plat::sql::Connection &Conexion, const QStringList &Informes,
                               const QString &UsuariosAutorizados,
                               const QString &AplicacionesContenedoras);

// The exchange file of a report: lines "NombreTabla=", "Descripcion=", "Filtro=" and
// "Instrucciones=" (the empty ones left out), each ended by CR LF, line breaks inside a value
// written as "·"; code page 1252 when it holds the text whole, else UTF-8 after a byte-order mark.
QByteArray TextoIntercambioInforme(const InformeAlmacenado &Informe);
// The report of an exchange file, its name the file's Descripcion. plat::Error with a Spanish
// message for bytes that are not text or a file that is not a custom report's.
InformeAlmacenado LeerIntercambioInforme(const QByteArray &Bytes);

// --- Checks of the designer ---------------------------------------------------------------------
// Whether the order begins with the groups, element by element (compared up to the first blank):
// the listing's group headers need its rows in group order.
bool OrdenComienzaPorGrupos(const QStringList &Orden, const QStringList &Grupos);
// The order with every group put first in its order and, for each of them, its former place
// further down removed.
QStringList OrdenCorregido(const QStringList &Orden, const QStringList &Grupos);

// A report's SQL as one test run takes it: at most one row (TOP 1, which the SQL layer turns into
// the engine's own limit), each variable a bound value that every type takes (0, the date
// 1/1/1900, the empty text) and each list variable NULL. Marks inside quoted literals are text.
struct SentenciaPruebaInforme
{
    QString SQL;
    QVariantList Valores;
};
SentenciaPruebaInforme SentenciaPrueba(const QString &SQL);
// Runs the test of a report's SQL: the first value of its first row as text (empty when it has
// none), or "Error: " and the reason. A text that is not one query that only reads is never run.
QString ProbarSentenciaInforme(plat::sql::Connection &Conexion, const QString &SQL);

// The HTML page that shows a report's SQL: its text escaped, keywords bold, titles blue and
// variables red, on the given colours ("RRGGBB").
QString SentenciaSQLEnHTML(const QString &SQL, const QString &ColorFondo,
                           const QString &ColorTexto);
