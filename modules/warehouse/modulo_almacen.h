#pragma once

#include "base/component.h"

#include "base/datetime.h"

#include <QObject>
#include <QString>

class TOKTTable;
namespace plat::sql {
class Connection;
}

// The stock movement types: a code of one to three letters in MOVIMTO.TipoMovimiento, each with
// its fixed description. I (inventory) and R (regularisation) count as entries.
struct TipoMovimientoAlmacen
{
    const char *codigo;
    const char *descripcion;
};
inline constexpr TipoMovimientoAlmacen kTiposMovimiento[] = {
    {"EC", "Entrada por Compra a Proveedor"},
    {"EDE", "Entrada por Desperdicio"},
    {"EDF", "Entrada por Defectuosas"},
    {"EDV", "Entrada por Devolución de Venta"},
    {"EEX", "Entrada por Operaciones en el Exterior"},
    {"EI", "Entrada Interna"},
    {"EOF", "Entrada por Orden de Fabricación"},
    {"ET", "Entrada por Traspaso desde Almacén"},
    {"I", "Inventario"},
    {"R", "Regularización"},
    {"SDF", "Salida por Defectuosas"},
    {"SDC", "Salida por Devolución de Compra"},
    {"SEX", "Salida por Operaciones en el Exterior"},
    {"SI", "Salida Interna"},
    {"SOF", "Salida por Orden de Fabricación"},
    {"ST", "Salida por Traspaso a Almacén"},
    {"SV", "Salida por Venta a Cliente"},
};

// The code of the last description (in the order above) found anywhere inside Texto; empty when
// none is (a code given as the text included).
QString CodigoTipoMovimiento(const QString &Texto);
// Each takes a code, or a text holding a description; codes compare exactly.
bool EsMovimientoEntrada(const QString &Tipo);         // EC EDE EDF EDV EEX EI EOF ET I R
bool EsMovimientoSalida(const QString &Tipo);          // SDC SDF SEX SI SOF ST SV
bool EsMovimientoCuentaProveedor(const QString &Tipo); // EC EEX SDC SEX
bool EsMovimientoCuentaCliente(const QString &Tipo);   // EDF EDV EOF SOF SV
// Valued at the running average for the purpose of a change of price or amount alone.
bool EsMovimientoValoradoAMedio(const QString &Tipo); // EDE EDF EDV ET SEX SI SOF ST SV
bool EsMovimientoDefectuosas(const QString &Tipo);    // EDF

// The warehouse and stock data module ("MDAlmacen"): the stock services of the whole suite
// (movements, running stocks, lots, versions, locations, prices, taxes). Headless: it shows
// nothing but the framework's messages and questions. One instance for the active company,
// created by the program's start-up (ModuloSistemaAlmacen).
//
// Files: modulo_almacen.cpp (the frame: parameters, extension hooks, movement types, the exit
// warehouse); each group of services below names its own file.
class TMDAlmacen : public QObject, public plat::Component
{
    Q_OBJECT

public:
    explicit TMDAlmacen(plat::Component *owner);
    ~TMDAlmacen() override;

    static TMDAlmacen *Instancia() { return s_instancia; }

    // === The frame (modulo_almacen.cpp) ==========================================================
    // Configures the module through the framework and opens Parametros (a failure leaves it
    // closed and the module created).
    void ModuloDatosCreate();
    // Whether the extension list names the method (between colons, whole name). The list is
    // empty in this program: every hooked method does its own work.
    bool TieneExtension(const QString &Metodo) const;
    // A field of the one PARAALMA row as text ("" when the table is closed or has no row).
    QString ParametroAlmacen(const QString &Campo) const;
    // A "SI"/"NO" switch of PARAALMA is "SI".
    bool ParametroActivo(const QString &Campo) const;
    // The warehouse goods of an article leave from: the article's own when warehouses are
    // controlled, else PARAALMA.AlmacenSalida; empty without warehouse control.
    QString CodigoAlmacenSalida(int CodigoCliente, const QString &CodigoArticulo);

    // === Movements: recording, changing, deleting (movimientos_almacen.cpp) =====================

    // === Regeneration of running stocks and average price (regeneracion_almacen.cpp) ============
    // Recomputes the running stocks and the average price of the article's movements from the
    // moment (Fecha, Hora) on, in one pass; NumeroMovimientoActual is the movement just written
    // (0 for none). The warehouse, lot, version and location given (empty: not given) have their
    // running columns recomputed too. Opciones: "DesdeUltimoInventario". True when the pass ran to
    // its end.
    bool RegeneraMovimientos(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                             const QString &NumeroLote, const QString &Version,
                             const QString &Ubicacion, plat::DateTime Fecha, plat::DateTime Hora,
                             int NumeroMovimientoActual, const QString &Opciones = QString());
    // Regenerates a list of articles: one line per article, its code and a date (short date
    // format) separated by "|". Always the empty text.
    QString RegeneraMovimientos(const QString &Datos, const QString &Opciones = QString());
    // Which dimensions have running columns (PARAALMA's "SI"/"NO" switches).
    struct ControlesStock
    {
        bool Almacenes = false;
        bool Lotes = false;
        bool Versiones = false;
        bool Ubicaciones = false;
    };
    ControlesStock ControlesStockActuales() const;
    // The pass itself on Conexion, for any thread: the first overload once the moment is known,
    // without hook, cursor or message. It runs inside the connection's open transaction, or in
    // one of its own (committed at the end, rolled back on any failure), after taking the
    // article's turn among writers. Throws plat::Error when a statement fails: in its own
    // transaction nothing stays written; in the caller's, the caller rolls back.
    static void RegenerarStocks(plat::sql::Connection &Conexion, const ControlesStock &Controles,
                                const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                const QString &NumeroLote, const QString &Version,
                                const QString &Ubicacion, plat::DateTime Fecha, plat::DateTime Hora,
                                int NumeroMovimientoActual);

    // === Taxes and commissions (impuestos_almacen.cpp) ==========================================

    // === Movement pricing, article registration, checks (comprobaciones_almacen.cpp) ============

    // === Inventories (inventario_almacen.cpp) ====================================================
    // The date of the article's last inventory ("I" movement) on or before FechaActual; 0 when
    // there is none, for an empty article or a zero FechaActual.
    plat::DateTime FechaUltimoInventario(const QString &CodigoArticulo, plat::DateTime FechaActual);
    // The earliest time of day of the article's inventory rows on FechaInventario (only a time of
    // day); 0 when there is none or FechaInventario is 0.
    plat::DateTime HoraInventario(const QString &CodigoArticulo, plat::DateTime FechaInventario);

    // === Stock, lot, version and location queries (consultas_stock.cpp) =========================

    // === Average and last prices (precios_almacen.cpp) ==========================================

    // The module's tables (on the company database).
    TOKTTable *const Parametros; // PARAALMA: the warehouse parameters, one row
    TOKTTable *const Articulo;   // ARTICULO

    // The extension list: method names each between colons. Nothing in this program sets it.
    QString ListaExtensiones;

private:
    static TMDAlmacen *s_instancia;
};

// The one instance; throws plat::Error when it does not exist.
TMDAlmacen &MDAlmacen();
