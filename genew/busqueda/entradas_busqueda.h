#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class TOKTTable;

// The only way in which the rest of the system opens a record search. The entries hide which
// search form the installation uses (the general search, or the classic one when
// BusquedaClasicaActivada is on, reached through EnlaceBusquedaClasica), pass the caller's
// restrictive filter, visible columns ("CamposVisibles=" option line) and default value, and
// give the chosen key back: Null when nothing was chosen, otherwise a QVariantList of texts, one
// per key column of a table (in index order), one "name=value" per column of a view, one
// "|"-joined key per row with "Multiseleccion". An empty key value is an empty text; a key value
// that is the text "NULL" stays "NULL".
//
// The other options ("Simplificada", "Multiseleccion", "Titulo=", "DatoABuscar=") go to the
// general form unchanged. The user's preferred index for the table (IndicesBusqueda) replaces
// Indice unless DesactivarIndicesPorUsuarioEnBusquedas; only the classic form reads it.

// The parameters of the search under way, filled by an entry and emptied (filter and columns)
// before it returns, so no search inherits the previous one's filter or columns.
struct TParamBuscar
{
    QString NombreTabla;
    QString IndiceMaestro;
    int IndiceBusqueda = 0;
    QString PosicionActual; // "PorDefecto=" + the value to search, or a table's current key
    QString Filtro;
    QString CamposVisibles;
};
TParamBuscar &ParamBuscar();

QVariant BuscarDatos(const QString &NombreTabla, int Indice, const QString &Opciones);
QVariant BuscarDatosConFiltro(const QString &NombreTabla, int Indice, const QString &Filtro,
                              const QString &Opciones);
QVariant BuscarDatosPorDefecto(const QString &NombreTabla, int Indice, const QString &Filtro,
                               const QString &PorDefecto, const QString &Opciones);
// The search on the component's table; on a choice the component stands on the chosen record
// (by its key less the last value for a detail table, and less a trailing time field). A
// record that cannot be found is warned about; the result still holds the chosen key.
QVariant BuscarDatosTabla(TOKTTable &Tabla, int Indice, const QString &Opciones);

// The company choice of the main frame: the code chosen on EMPRESA restricted by Filtro
// ("Codigo IN (...)"), none when cancelled.
std::optional<int> BuscarEmpresa(const QString &Filtro);

// Installs the entries where the framework calls them: the standard handlers' search
// (HerramientasManejadores().BuscarDatos) and the double-click lookup of a code field
// (HerramientasTeclas().BusquedaDobleClic).
void InstalarBusquedaGeneral();
