#pragma once

#include "base/component.h"

#include "base/datetime.h"

#include "arbol_almacen.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

class SesionEmpresa;
class TOKTTable;
class TOKTQuery;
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
    // Works in Sesion (the company's connections, company, user and settings) for its life.
    TMDAlmacen(plat::Component *owner, SesionEmpresa &Sesion);
    ~TMDAlmacen() override;

    static TMDAlmacen *Instancia() { return s_instancia; }

    // === The frame (modulo_almacen.cpp) ==========================================================
    // Configures the module through the framework and opens Parametros (a failure leaves it
    // closed and the module created).
    void ModuloDatosCreate();
    // Whether the extension list names the method (between colons, whole name). The list is
    // empty in this program: every hooked method does its own work.
    bool TieneExtension(const QString &Metodo) const;
    // A field of the one PARAALMA row as text ("" when the table has no row). A table that
    // cannot be opened ends the action (plat::SilentAbort, the opening has said why).
    QString ParametroAlmacen(const QString &Campo) const;
    // A "SI"/"NO" switch of PARAALMA is "SI".
    bool ParametroActivo(const QString &Campo) const;
    // The warehouse goods of an article leave from: the article's own when warehouses are
    // controlled, else PARAALMA.AlmacenSalida; empty without warehouse control.
    QString CodigoAlmacenSalida(int CodigoCliente, const QString &CodigoArticulo);
    // The unit cost of an order operation (order, sequence), which values a fabrication entry
    // (EOF) not priced "A Precio Standard". The production module installs it at start-up
    // (ModuloSistemaProduccion::InstalarServicios); empty until then.
    using CosteUnitarioOrden = std::function<double(int NumeroOrden, int NumeroSecuencia)>;
    static void InstalarCosteUnitarioOrden(CosteUnitarioOrden Coste);
    static const CosteUnitarioOrden &CosteUnitarioOrdenInstalado();

    // === Movements: recording, changing, deleting (movimientos_almacen.cpp) =====================
    // Files: movimientos_almacen.cpp (the four methods below and AltaArticuloAlmacen),
    // lotes_movimientos_almacen.cpp (lot numbers: automatic, asked, proposed serial numbers),
    // escritura_movimientos_almacen.cpp (the numbered INSERT and the deletions);
    // movimientos_almacen_internos.h joins them.
    //
    // A movement's own values, as InsertarMovimiento, ModificarMovimiento and
    // ActualizarMovimiento record or change them (one MOVIMTO row's columns of the same names).
    struct MovimientoAlmacen
    {
        QString CodigoArticulo;
        plat::DateTime Fecha;
        plat::DateTime Hora;
        QString TipoMovimiento;
        int CodigoCuenta = 0;
        QString CodigoAlmacen;
        double Cantidad = 0;
        double Precio = 0;
        double Importe = 0;
        int NumeroDocumento = 0;
        int LineaDocumento = 0;
        QString NumeroLote;
        plat::DateTime FechaCaducidad;
        QString Version;
        QString Observaciones;
        QString Ubicacion;
    };
    // Records a movement: one row of MOVIMTO, or one row of quantity 1 (-1) per serial number
    // for the EOF and EDF movements of a serial-numbered article. Nothing is recorded (true,
    // number 0) for an empty article, a work-order reference ("OF:") or an article "Sin
    // Movimientos". NumeroLote "AUTOMATICO" takes the automatic lot; "MANUAL" offers it for
    // editing. While warehouses are controlled, a missing warehouse is asked for once and an
    // unknown one (not in NALMACEN) refused. A date before 1900 is refused. The rows are
    // written together; each is then regenerated unless the article is
    // "Sin Stock" or Opciones holds "SinRegeneracion". NumeroMovimiento is the (first) row's
    // number. False, with the reason in MensajeError, when nothing could be written or a
    // regeneration failed (the rows written stay).
    bool InsertarMovimiento(const MovimientoAlmacen &Movimiento, const QString &Opciones,
                            int &NumeroMovimiento, QString &MensajeError);
    bool InsertarMovimiento(const MovimientoAlmacen &Movimiento, int &NumeroMovimiento,
                            QString &MensajeError);
    // Deletes a movement (with its fellow serial rows: same document line, moment, article and
    // type) and regenerates from its moment every lot deleted. True for number 0 and for a
    // movement that no longer exists; false, with a message, when the database fails.
    bool EliminarMovimiento(int NumeroMovimiento);
    // Changes a movement: in place when its article, warehouse, lot, version, location and
    // moment stay (regenerating only when the stocks or the average price change), else by
    // deleting it and recording it again in one transaction under a new number
    // (NumeroMovimientoNuevo). False with the reason in MensajeError.
    bool ModificarMovimiento(int NumeroMovimiento, const MovimientoAlmacen &Movimiento,
                             int &NumeroMovimientoNuevo, QString &MensajeError);
    // ModificarMovimiento for a number other than 0; else InsertarMovimiento, followed for SV
    // and EOF by the assembly movements (whose result is not used).
    bool ActualizarMovimiento(int NumeroMovimiento, const MovimientoAlmacen &Movimiento,
                              int &NumeroMovimientoNuevo, QString &MensajeError);
    // The automatic lot number laid out by PARAALMA.PrefijoNLote (document, line), the order's
    // own lot (EOF, EDF) and the lot counter, which it advances under a lock between stations.
    // Empty without lot control; empty with a warning when the counter stays locked and the
    // user declines to wait, when a statement fails or when the number would not fit in a lot.
    QString AsignaNumeroLoteAutomatico(const QString &TipoMovimiento, int NumeroDocumento,
                                       int LineaDocumento);
    // Registers an existing article in a warehouse (ALMACEN) with the article's minimum and
    // maximum stock and order point. False, with a warning, for an unknown article or a failed
    // insert.
    bool AltaArticuloAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen);

    // === Regeneration of running stocks and average price (regeneracion_almacen.cpp) ============
    // What a regeneration recomputes: the article's movements from the moment (Fecha, Hora) on;
    // NumeroMovimientoActual is the movement just written (0 for none). The warehouse, lot,
    // version and location given (empty: not given) have their running columns recomputed too.
    struct AlcanceRegeneracion
    {
        QString CodigoArticulo;
        QString CodigoAlmacen;
        QString NumeroLote;
        QString Version;
        QString Ubicacion;
        plat::DateTime Fecha;
        plat::DateTime Hora;
        int NumeroMovimientoActual = 0;
    };
    // Recomputes the running stocks and the average price of Alcance in one pass. Opciones:
    // "DesdeUltimoInventario". True when the pass ran to its end.
    bool RegeneraMovimientos(const AlcanceRegeneracion &Alcance,
                             const QString &Opciones = QString());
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
                                const AlcanceRegeneracion &Alcance);

    // === Taxes and commissions (impuestos_almacen.cpp) ==========================================
    // Tax percentages of a document line: the VAT (IVA) or the equivalence surcharge (Rgo) of
    // the general data module's tables, indexed by the article's tax type (TipoIVA, or
    // TipoIVAAlternativo under an "Alternativo" modality). The modality is the series' when
    // ModalidadIVASerie is given and is not "S/Cuenta", else the customer's or supplier's. A
    // tax type outside 0 to 5 is warned about and gives 0; a failed read reaches the caller.
    double PorcentajeIVAVenta(int CodigoCliente, const QString &CodigoArticulo,
                              const QString &ModalidadIVASerie);
    double PorcentajeRgoVenta(int CodigoCliente, const QString &CodigoArticulo,
                              const QString &ModalidadIVASerie);
    // Carriage on a sale: the tax type is the general parameter TipoIVAPortesVenta.
    double PorcentajeIVAPortes(int CodigoCliente, const QString &ModalidadIVASerie);
    double PorcentajeRgoPortes(int CodigoCliente, const QString &ModalidadIVASerie);
    double PorcentajeIVACompra(int CodigoProveedor, const QString &CodigoArticulo,
                               const QString &ModalidadIVASerie);
    double PorcentajeRgoCompra(int CodigoProveedor, const QString &CodigoArticulo,
                               const QString &ModalidadIVASerie);
    // The article's commission type, else the company's, else "Porcentaje".
    QString TipoComisionVenta(const QString &CodigoArticulo);
    // The agent's commission under the customer's tariff (COMISION by agent and CLIENTE.Tarifa),
    // replaced by one the customer's price specification states; 0 when there is none. A failed
    // read reaches the caller, as it does for the commission type.
    double ComisionVenta(int CodigoCliente, int CodigoAgente, const QString &CodigoArticulo,
                         double Cantidad, plat::DateTime Fecha);

    // === Movement pricing, article registration, checks (comprobaciones_almacen.cpp) ============
    // Prices a manufacturing entry (EOF) after the fact: the article's standard price when the
    // production costs are "A Precio Standard", else the unit cost of its order operation
    // (CosteUnitarioOrdenInstalado), else the article's assembly cost; then sets Precio and
    // Importe and regenerates the article's running columns from the movement on. Other types
    // are left alone; a price this program cannot work out is said and nothing is written.
    void AsignarPrecioMovimiento(int NumeroMovimiento);
    // Asks whether to create the unknown article and, for a user with full access to the
    // article master, opens the record dialog on a new ARTICULO row. True when it was created.
    bool AltaArticulo(const QString &CodigoArticulo);
    // Finds the article in Articulo and puts its row in edit (asking to retry while that fails);
    // true leaves the row in edit for the caller to post or cancel. False for an empty code.
    bool HaBloqueadoArticulo(const QString &CodigoArticulo);
    // Whether NumeroMovimiento is the latest movement of the article's lot (in the warehouse,
    // when given) or version, up to Fecha (0: no bound). A failed read reaches the caller.
    bool EsUltimoMovimientoLote(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                const QString &NumeroLote, int NumeroMovimiento);
    bool EsUltimoMovimientoLoteFecha(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                                     const QString &NumeroLote, int NumeroMovimiento,
                                     plat::DateTime Fecha);
    bool EsUltimoMovimientoVersion(const QString &CodigoArticulo, const QString &Version,
                                   int NumeroMovimiento);
    bool EsUltimoMovimientoVersionFecha(const QString &CodigoArticulo, const QString &Version,
                                        int NumeroMovimiento, plat::DateTime Fecha);
    // The version is among the article's (ListaVersiones), compared without regard to case.
    // These two never answer "no" for a read that failed: the failure reaches the caller.
    bool ExisteVersion(const QString &CodigoArticulo, const QString &Version);
    // The lot has moved since the article's last inventory up to today.
    bool ExisteNumeroLote(const QString &CodigoArticulo, const QString &NumeroLote);

    // === Inventories (inventario_almacen.cpp) ====================================================
    // The date of the article's last inventory ("I" movement) on or before FechaActual; 0 when
    // there is none, for an empty article or a zero FechaActual.
    plat::DateTime FechaUltimoInventario(const QString &CodigoArticulo, plat::DateTime FechaActual);
    // The earliest time of day of the article's inventory rows on FechaInventario (only a time of
    // day); 0 when there is none or FechaInventario is 0.
    plat::DateTime HoraInventario(const QString &CodigoArticulo, plat::DateTime FechaInventario);

    // === Stock, lot, version and location queries (consultas_stock.cpp) =========================
    // They only read. Codes go bound; an empty lot, version or location also matches NULL. A
    // failed statement reaches the caller as plat::sql::SqlError: never read as stock 0. The
    // latest row of a selection is the first by Fecha, Hora and Numero descending; a date bound
    // compares the day alone (every movement of the bound's own day counts).
    //
    // The company database's functions (funciones_servidor_almacen.cpp): fnBrelto_StockArticulo,
    // fnBrelto_StockConsignacion, fnBrelto_StockAlmacen, fnBrelto_StockLote and
    // fnBrelto_StockVersion, and the numbering of movements, fnBrelto_NumeroMovimientoLibre,
    // given to the SQL layer for both engines. Called once by the module's start-up
    // (ModuloSistemaAlmacen::InstalarServicios).
    static void RegistrarFuncionesServidor();
    // The table function fnBrelto_FilasRegeneradas (one list of numbers per written column, the
    // movement numbers first) that a stock pass writes its rows back through
    // (regeneracion_almacen.cpp); once per process, by RegistrarFuncionesServidor and when the
    // module is created.
    static void RegistrarFuncionRegeneracion();

    // Present stocks, from the company database's functions (no "Sin Stock" test; an empty
    // article is passed on).
    double StockArticulo(const QString &CodigoArticulo);
    double StockConsignacion(const QString &CodigoArticulo, const QString &Version);
    double StockAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen);
    double StockLote(const QString &CodigoArticulo, const QString &NumeroLote);
    double StockVersion(const QString &CodigoArticulo, const QString &Version);

    // The stock of a combination (StockArticuloFecha with Fecha 0).
    double StockArticulo(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                         const QString &Version, const QString &NumeroLote,
                         const QString &Ubicacion);
    // The stock of a combination of warehouse, version, lot ("Todos": every lot; "En Blanco":
    // the movements without lot) and location ("Todas": every location) up to Fecha (0: now).
    // Codes whose control is off in PARAALMA are ignored; one code left goes to its own query,
    // two or more are summed from the last inventory on.
    double StockArticuloFecha(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                              const QString &Version, const QString &NumeroLote,
                              const QString &Ubicacion, plat::DateTime Fecha);
    // Running columns of the latest row up to Fecha (or with no bound). NumeroMovimiento is set
    // to 0 and then to the row's number. A lot whose stock is within 0.0001 of 0 is 0, and its
    // NumeroMovimiento 0. An article whose Comportamiento is "Sin Stock" has 0 everywhere.
    double StockArticuloFecha(const QString &CodigoArticulo, plat::DateTime Fecha);
    double StockAlmacenFecha(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                             plat::DateTime Fecha);
    // Throws plat::Error "Error localizando el stock del artículo ..." when the query fails.
    double StockLote(const QString &CodigoArticulo, const QString &NumeroLote,
                     int &NumeroMovimiento);
    double StockLoteFecha(const QString &CodigoArticulo, const QString &NumeroLote,
                          plat::DateTime Fecha);
    double StockLoteFecha(const QString &CodigoArticulo, const QString &NumeroLote,
                          plat::DateTime Fecha, int &NumeroMovimiento);
    double StockVersionFecha(const QString &CodigoArticulo, const QString &Version,
                             plat::DateTime Fecha);
    double StockVersionFecha(const QString &CodigoArticulo, const QString &Version,
                             plat::DateTime Fecha, int &NumeroMovimiento);
    double StockUbicacion(const QString &CodigoArticulo, const QString &Ubicacion);
    double StockUbicacionFecha(const QString &CodigoArticulo, const QString &Ubicacion,
                               plat::DateTime Fecha);
    double StockUbicacionFecha(const QString &CodigoArticulo, const QString &Ubicacion,
                               plat::DateTime Fecha, int &NumeroMovimiento);
    // -0.0001 <= Cantidad <= 0.0001.
    static bool ElLoteEstaACero(double Cantidad);
    // Whether an order (ORDEN) that is not "Cerrada" lists the lot among NumerosLoteReservados
    // as a whole entry "article;lot" (lot "1" is not "11").
    bool EsLoteReservado(const QString &CodigoArticulo, const QString &NumeroLote);
    // Where the lot lies: the latest entry or inventory row of the lot with a location, not older
    // than the lot's last inventory there, that leaves lot and location with stock; else the
    // latest such row with lot stock whatever its location. NumeroMovimiento is that row's.
    QString UbicacionLote(const QString &CodigoArticulo, const QString &NumeroLote,
                          int &NumeroMovimiento);
    // The day of the article's latest movement that is not an inventory (I) or a
    // regularisation (R), in all warehouses or in one; 0 when there is none.
    plat::DateTime FechaUltimoMovimiento(const QString &CodigoArticulo);
    plat::DateTime FechaUltimoMovimientoAlmacen(const QString &CodigoArticulo,
                                                const QString &CodigoAlmacen);
    // The expiry of the lot from its latest row (by Fecha, Hora, Numero) that has one; 0 without.
    plat::DateTime FechaCaducidadLote(const QString &CodigoArticulo, const QString &NumeroLote);
    // The highest version text on the lot's rows; empty without.
    QString VersionLote(const QString &CodigoArticulo, const QString &NumeroLote);

    // === Average and last prices (precios_almacen.cpp) ==========================================
    // They only read; a failed statement reaches the caller as plat::sql::SqlError.
    // The running average price of the article's latest movement; 0 without movements.
    double PrecioMedio(const QString &CodigoArticulo);
    // The same up to Fecha (the day compared); when it is 0, ARTICULO.PrecioStandard.
    double PrecioMedioFecha(const QString &CodigoArticulo, plat::DateTime Fecha);
    // The price of the latest purchase entry (EC) up to Fecha (0: no bound), from the supplier
    // when not 0: the receipt line's price net of its three discounts ("PrecioBruto" in
    // Opciones: before them) in the company currency, times Cantidad / Cantidad2 when Cantidad2
    // is not 0, rounded to 6 decimals; the entry's own price when that gives 0 or the line is
    // gone; ARTICULO.PrecioCompra when there is no entry.
    double UltimoPrecioCompra(const QString &CodigoArticulo, plat::DateTime Fecha,
                              int CodigoProveedor, const QString &Opciones);
    double UltimoPrecioCompra(const QString &CodigoArticulo, plat::DateTime Fecha,
                              const QString &Opciones);
    double UltimoPrecioCompra(const QString &CodigoArticulo, const QString &Opciones);
    // The receipt number of the latest purchase entry; 0 without.
    int UltimoDocumentoEntrada(const QString &CodigoArticulo);

    // === Article versions (versiones_almacen.cpp) ================================================
    // The article's versions, one per line each ended by a line break, sorted without regard to
    // case and without repeats: its current Version and each word of OtrasVersiones. Empty when
    // both are empty or the article does not exist.
    QString ListaVersiones(const QString &CodigoArticulo);

    // === Assembly movements (montaje_almacen.cpp) ================================================
    // Kits (articles of automatic assembly) are assembled from their components when sold and
    // taken apart when a sale is returned. The assembly movements of a triggering movement lie
    // at one moment right next to it (one ten-thousandth of a day before; after, for a return),
    // with its account and document line: that moment, account and line tie them to it.
    //
    // PARAALMA.MontajeAutomatico is "SI" or "AUTO" and the article's MontajeAutomatico "SI". A
    // failed read reaches the caller: a kit is never recorded as if it had no assembly.
    bool TieneMontajeAutomatico(const QString &CodigoArticulo);
    // Records the assembly (or dismantling) of the movement's kit: the kit's own EOF (sale, at
    // the assembly cost) or SOF (return, at its average price), and one movement per exploded
    // component: SOF (EDE for waste) at price 0, or EOF at the average price for a return. With
    // "SI" a sale or return asks first. All or nothing, in one transaction. True when nothing
    // had to be done or everything was recorded; false with a warning otherwise.
    bool InsertarMovimientosMontaje(int NumeroMovimiento);
    // Removes the assembly movements of the movement (its moment, account and document line),
    // in one transaction. True when nothing had to be done or all were removed.
    bool EliminarMovimientosMontaje(int NumeroMovimiento);
    // The cost of one unit of the article's route: its components at their average price (waste
    // subtracted when PARAPROD.IncluirDesperdicioEnCoste is "SI") plus its operations at their
    // process centre's hourly rate (preparation in full, execution per piece or pieces per
    // hour). A table not made yet counts as empty; a read that fails reaches the caller.
    double PrecioCosteMontaje(const QString &CodigoArticulo, const QString &CodigoRuta);

    // === Order book, order lines, supplier side, detail lists, units (pedidos_almacen.cpp,
    // lineas_pedido_almacen.cpp, pendientes_proveedor_almacen.cpp, detalles_almacen.cpp,
    // unidades_almacen.cpp)
    // They only read, and bind every value. A failed statement reaches the caller as
    // plat::sql::SqlError (never a quantity 0); the detail lists, which answer nothing, say it
    // in a warning instead. pedidos_almacen_internos.h joins the files; the company database's
    // order functions are in funciones_pedidos_almacen.cpp.

    // An extra condition on the order-line table (LPEDIDO, LPEDIDOC, with its columns named
    // unqualified), written by the calling program: its values go in Valores, one per "?" of
    // Condicion, never into the text. A condition holding a quote, ";" or a comment, or whose
    // marks and values differ in number, is refused (plat::Error).
    struct FiltroLineasPedido
    {
        QString Condicion;
        QVariantList Valores;
    };

    // --- Units of measure and quantity texts (unidades_almacen.cpp) ----------------------------
    // Modo "MedidaACompra", "MedidaAVenta" (stock unit to the alternative unit), "CompraAMedida",
    // "VentaAMedida" (back). For an article: by its factors (stock units per alternative unit),
    // not rounded; a factor 0, a quotient that is no number or another mode leave Cantidad. For a
    // work-order reference ("OF:order/sequence") whose operation exists: by the operation's
    // factor (purchase units per stock unit), rounded to a whole number.
    double ConvertirCantidad(double Cantidad, const QString &CodigoArticulo, const QString &Modo);
    // The article's stock, purchase and sales units (all empty without the article).
    void TextosUnidades(const QString &CodigoArticulo, QString &UnidadMedida, QString &UnidadCompra,
                        QString &UnidadVenta);
    // Modo "Compra" or "Venta": quantities of that side are counted in the alternative unit
    // (general parameters CantidadUdAltCompra / CantidadUdAltVenta) and the article has one; a
    // work-order reference whose operation has a factor has one.
    bool TieneUnidadAlternativa(const QString &CodigoArticulo, const QString &Modo);
    // False only for "Venta" when the article's TarifasUdAltVenta is "NO".
    bool TieneTarifasEnUnidadAlternativa(const QString &CodigoArticulo, const QString &Modo);
    // Quantity texts: the number with the quantities' template, two blanks and the unit
    // ("12,5  kg"); "alternative / stock unit" where that side counts in the alternative unit.
    // TextoDisponible for Modo "Compra" or "Venta" (else empty).
    QString TextoDisponible(const QString &CodigoArticulo, const QString &Modo);
    QString TextoPteEnviar(const QString &CodigoArticulo);
    QString TextoPteRecibir(const QString &CodigoArticulo);
    // Cantidad as it is with the unit of Modo: "Compra", "Venta", "Medida", or
    // "Subcontratación;<supplier>" for a work-order reference (the unit the supplier gives for
    // the operation in PROVOPE, else the number alone); another Modo gives the empty text.
    QString TextoCantidad(const QString &CodigoArticulo, double Cantidad, const QString &Modo);

    // --- Order-book quantities and availability (pedidos_almacen.cpp) --------------------------
    // Each list form empties its lists first; an empty article gives 0 and empty lists. Lists
    // are lines ended by CR LF, numbers in general format with ",".
    //
    // Still to produce: per open production order, the last operation that makes the article
    // (not finished: its reports' highest GradoAvance is not "3") planned less entered (EOF),
    // listed "order;quantity" (also 0; an order with more entered adds nothing); and each open
    // work order with a unit not finished, whole, listed "order;quantity;OT".
    double PendienteFabricacion(const QString &CodigoArticulo);
    double PendienteFabricacionYLista(const QString &CodigoArticulo, QString &Lista);
    double PendienteFabricacionYListaSQL(const QString &CodigoArticulo, QString &Lista);
    // Still to consume by open production: per operation not finished, required (component
    // quantity times operation quantity) less consumed (SOF), listed in ListaSecuencias as
    // "order/sequence;quantity" and summed per order in ListaOrdenes "order;quantity"; an
    // operation with more consumed adds nothing. Work orders: "order;quantity;OT" in both.
    double ReservadoFabricacion(const QString &CodigoArticulo);
    double ListaReservadoFabricacion(const QString &CodigoArticulo, QString &ListaOrdenes,
                                     QString &ListaSecuencias);
    double ListaReservadoFabricacionSQL(const QString &CodigoArticulo, QString &ListaOrdenes,
                                        QString &ListaSecuencias);
    // Still to deliver on "Pendiente" sales-order lines, by delivery date: ordered less the
    // delivery notes' quantities (the second quantity where sales count in the alternative unit
    // but orders do not), listed "register/line;quantity".
    double CantidadPteEnviar(const QString &CodigoArticulo,
                             const FiltroLineasPedido &Filtro = FiltroLineasPedido());
    double CantidadPteEnviarYLista(const QString &CodigoArticulo, const FiltroLineasPedido &Filtro,
                                   QString &Lista);
    // Still to receive on "Pendiente" purchase-order lines: ordered less received, listed
    // "order/line;quantity"; Opciones "UnidadMedida" turns both into the stock unit.
    double CantidadPteRecibir(const QString &CodigoArticulo,
                              const FiltroLineasPedido &Filtro = FiltroLineasPedido(),
                              const QString &Opciones = QString());
    double CantidadPteRecibirYLista(const QString &CodigoArticulo, const FiltroLineasPedido &Filtro,
                                    QString &Lista, const QString &Opciones = QString());
    // Availability: the terms whose words the composition holds ("Stock", "Pte.Fabricar",
    // "Pte.Recibir", "Pte.Enviar", "Res.Fabricar"; signs and order play no part), from 0. An
    // empty composition is PARAALMA.ComposicionDisponible, else "Stock - Res.Fabricar". 0 for an
    // unknown article, or (DisponibleAlmacen) one not set up in the warehouse.
    double Disponible(const QString &CodigoArticulo,
                      const QString &ComposicionDisponible = QString());
    double DisponibleAlmacen(const QString &CodigoArticulo, const QString &CodigoAlmacen,
                             const QString &ComposicionDisponible = QString());

    // --- One order line: quantities, reception dates, offers (lineas_pedido_almacen.cpp) ------
    // Sales-order lines, through the company database's functions (0 for register 0). A
    // function that fails is an error (plat::DatabaseError with its reason), never 0.
    double CantidadEnviadaPedido(int NumeroRegistro, int Linea);
    double CantidadPteEnviarPedido(int NumeroRegistro, int Linea);
    // TipoCalculo "MonedaOriginal": in the order's currency; else in the company's.
    double ImportePteEnviarPedido(int NumeroRegistro, int Linea, const QString &TipoCalculo);
    double ImportePteEnviarMOriginalPedido(int NumeroRegistro, int Linea);
    // Still to plan: "Pendiente" ordered less delivered; "Previsto" its quantity less the
    // order's other lines (whole with "EquipararPrevistosAPendientes" in Opciones); never
    // below 0; 0 for any other state.
    double CantidadAPlanificarPedido(int NumeroRegistro, int Linea, const QString &Opciones);
    // Received of a purchase-order line (the company database's function).
    double CantidadRecibidaPedido(int NumeroPedido, int Linea);
    // The "Ultima", "Primera" or "Media" (mean, to the day) date of the line's receipts; 0
    // without receipts, for order 0 or another word.
    plat::DateTime FechaRecepcionPedido(int NumeroPedido, int Linea,
                                        const QString &UltimaPrimeraMedia);
    // The currency has no decimals (an unknown one neither).
    bool TieneRedondeo(int CodigoMoneda);
    // Customer offers: ordered from the line (sales-order lines naming it), still to accept
    // (none for an "Aceptada" line), and the accepted amount with the line's three discounts,
    // in the company currency (at the offer's rate) or the offer's own.
    double CantidadAceptadaOferta(int NumeroOferta, int Linea);
    double CantidadPteAceptarOferta(int NumeroOferta, int Linea);
    double ImporteAceptadoOferta(int NumeroOferta, int Linea);
    double ImporteAceptadoMOriginalOferta(int NumeroOferta, int Linea);

    // --- Supplier side (pendientes_proveedor_almacen.cpp) --------------------------------------
    // A purchase-order line not yet received: quantity and amount (the company database's
    // functions), and the amount in the order's currency: (ordered less the line's own receipts)
    // times the price through its three discounts; 0 for a "Terminado" line.
    double CantidadPteRecibirPedido(int NumeroPedido, int Linea);
    double ImportePteRecibirPedido(int NumeroPedido, int Linea);
    double ImportePteRecibirMOriginalPedido(int NumeroPedido, int Linea);
    // Supplier offers: ordered from the line (purchase-order lines naming it), its amount in the
    // company currency and in the offer's, and still to accept (none for a "Terminada" line).
    double CantidadAceptadaOfertaProveedor(int NumeroOferta, int Linea);
    double ImporteAceptadoOfertaProveedor(int NumeroOferta, int Linea);
    double ImporteAceptadoMOriginalOfertaProveedor(int NumeroOferta, int Linea);
    double CantidadPteAceptarOfertaProveedor(int NumeroOferta, int Linea);
    // Offered by suppliers against a purchase-request line.
    double CantidadOfertadaSolicitud(int NumeroSolicitud, int Linea);

    // --- Detail lists (detalles_almacen.cpp) ---------------------------------------------------
    // Each shows, read-only in the framework's list window, the rows behind a figure; nothing
    // for an empty article or document, or a partner 0. A value's own ";" or "|" never splits
    // it. A failed read is said in a warning and nothing is shown.
    void VerDetalleCantidadPendienteEnviar(const QString &CodigoArticulo);
    void VerDetalleCantidadPrevistoEnviar(const QString &CodigoArticulo);
    void VerDetalleCantidadPendienteRecibir(const QString &CodigoArticulo);
    void VerDetalleCantidadPendienteFabricar(const QString &CodigoArticulo);
    void VerDetalleCantidadReservadaFabricacion(const QString &CodigoArticulo);
    // NumeroDocumento "document" or "document/line", both digits (else a warning);
    // TiposMovimiento movement codes separated by commas (empty: all).
    void VerDetalleMovimientosDocumento(const QString &NumeroDocumento,
                                        const QString &TiposMovimiento);
    // A partner's open documents; the user first picks the column to order by (none when he
    // cancels).
    void VerDetalleOfertasPendientesCliente(int CodigoCliente);
    void VerDetallePedidosPendientesCliente(int CodigoCliente);
    void VerDetalleAlbaranesPendientesCliente(int CodigoCliente);
    void VerDetalleFacturasCliente(int CodigoCliente);
    void VerDetalleOfertasPendientesProveedor(int CodigoProveedor);
    void VerDetallePedidosPendientesProveedor(int CodigoProveedor);
    void VerDetalleRecepcionesPendientesProveedor(int CodigoProveedor);
    void VerDetalleFacturasProveedor(int CodigoProveedor);
    // CantidadPteEnviarYLista's twin for "Previsto" sales-order lines.
    double CantidadPreEnviarYLista(const QString &CodigoArticulo, const FiltroLineasPedido &Filtro,
                                   QString &Lista);
    // "Produccion" (ORDEN), else "Fabricacion" (ORDENF), else empty.
    QString OrigenOF(int NumeroOrden);

    // The company database's order functions (funciones_pedidos_almacen.cpp), registered by
    // RegistrarFuncionesServidor.
    static void RegistrarFuncionesPedidos();

    // === Article and order trees, component structure (arboles_almacen.cpp,
    // estructura_componentes_almacen.cpp)
    // Files: arbol_almacen.h (the tree as plain data), arboles_almacen.cpp (the article and
    // order trees and the article tree views), estructura_componentes_almacen.cpp (the component
    // structure with the variants of a sales-order line, the availability of materials and the
    // company database's explosion of a bill of materials).
    //
    // The trees are grown level by level; a node whose article (order) is one of its ancestors
    // is added as a leaf and never expanded, and the structure is reported as containing
    // itself. Past 20 levels the user is asked once whether to stop; past 100 levels, or past
    // MaximoNodosArbol nodes, the construction stops with a warning (what was built stays).
    static constexpr int MaximoNodosArbol = 50000;
    // The bill of materials of an article and route: the root "article;route", each component
    // "CodigoComponente;CodigoRutaComponente;NumeroSecuencia;Cantidad;Tipo" (COMPONEN, by
    // sequence). Modo "Normal" expands only the sub-assemblies ("Conjunto") below the root,
    // "Nivel 1" only the root, any other text every node. A failed statement reaches the caller
    // as plat::Error.
    void CreaOutlineArticulo(const QString &CodigoArticulo, const QString &CodigoRuta,
                             const QString &Modo, ArbolAlmacen &Outline1);
    // The components of a production order: the root is the order's article, the children of
    // a node the CORDEN components listed under it. Empty for an unknown order or a failed read.
    void CreaOutlineArticuloOF(int NumeroOrden, ArbolAlmacen &Outline1);
    // The orders that hang from an order (ORDEN.OrdenPadre, index Clave4): the root is the
    // number; order 0 or a failed read leaves the root alone.
    void CreaOutlineOF(int NumeroOrden, ArbolAlmacen &Outline1);

    // The multi-level structure of an article's route (CreaOutlineArticulo with Modo) and, line
    // by line, its data: line 0 "1", every other "quantity per unit of the root|Tipo|operation"
    // (the quantity in the Spanish number format). With IncluirEstructurasVariables and an order
    // line NumeroPedido ("register/line"), that line's variable structure (COMPOPED) replaces
    // components and changes their quantities, types and operations. A variant row is looked up
    // by the parent's article and route and the component's article and route, at every level.
    void ConstruyeEstructuraComponentes(const QString &CodigoArticulo, const QString &CodigoRuta,
                                        const QString &NumeroPedido, const QString &Modo,
                                        bool IncluirEstructurasVariables, ArbolAlmacen &Outline,
                                        QStringList &ListaDatos);
    // Whether the components of the article's route (its leaves; the article itself when it has
    // none) are available for Cantidad units: stock (in the warehouse when warehouses are
    // controlled and one is given) + pending to receive + pending to produce - reserved for
    // production - pending to send. Each short component's data line and CR LF go to
    // ListaMateriales. A read that fails reaches the caller, never "not available".
    bool HayMaterialesDisponibles(const QString &CodigoArticulo, const QString &CodigoRuta,
                                  const QString &CodigoAlmacen, double Cantidad,
                                  QString &ListaMateriales);
    // The company database's table function fnBrelto_ExplosionComponentes(article, route): the
    // components of every level with their quantity per unit of the article. Called once by the
    // module's start-up.
    static void RegistrarFuncionExplosion();

    // Article tree views: one root per article code of ListaArticulos (one per line; more than
    // 3000 are refused with a warning after clearing), and with "ConRutas" / "ConVersiones" in
    // Opciones its routes ("Ruta: code") and versions ("Versión: version") as first children.
    void GetTreeViewArticulo(const QString &ListaArticulos, ArbolAlmacen &TreeView1,
                             const QString &Opciones);
    // Refills the route and version children of the listed articles' first nodes; true when
    // one was added.
    bool FillTreeViewUd(const QString &ListaArticulos, ArbolAlmacen &TreeView1,
                        const QString &Opciones);
    // Node kinds by text; Nodo -1 is no node.
    static bool EsNodoRuta(const ArbolAlmacen &Arbol, int Nodo);
    static bool EsNodoVersion(const ArbolAlmacen &Arbol, int Nodo);
    static bool EsNodoArticulo(const ArbolAlmacen &Arbol, int Nodo);
    static bool EsNodoDeHijosDeArticulo(const ArbolAlmacen &Arbol, int Nodo);
    static bool EsNodoArticuloConHijos(const ArbolAlmacen &Arbol, int Nodo);

    // === Price specifications, operation prices and tariffs (especificaciones_almacen.cpp,
    // tarifas_almacen.cpp)
    // The commercial conditions of an article for a customer or a supplier, looked up in a
    // fixed order (each source overrides the earlier ones only with what it states: a zero
    // number, Null or an empty text leaves the earlier value): the article, the customer's or
    // supplier's record and tariffs, the specification of the analysis groups, the one of the
    // customer-article or supplier-article pair, and their rows with ranges of date and
    // quantity. Results are a QVariantList with one element per requested field (an element no
    // source fills is an invalid QVariant), or a null QVariant when the article does not exist.
    // Campos lists field names separated by ";" up to the first empty one; in the customer's
    // look-up "Campo:Clave" gives the value of the key Clave in the field's option lines.
    // Prices and discounts are numbers. A field that a specification table lacks keeps its
    // earlier value (the supplier-article table says so). A failed read reaches the caller as
    // plat::Error.
    QVariant MirarEspecificacionCliente(int CodigoCliente, const QString &CodigoArticulo,
                                        const QString &Campos);
    // Price, three line discounts and commission for a sale on Fecha of Cantidad, in the
    // currency of rate Cambio (0: the customer's currency). A net price of the customer-article
    // pair ends there; asked with Cambio 0 in a currency other than the tariff's it is refused
    // with a warning (null).
    QVariant MirarEspecificacionRangoCliente(int CodigoCliente, const QString &CodigoArticulo,
                                             plat::DateTime Fecha, double Cantidad, double Cambio);
    // CodigoArticulo may also be a reference to a work-order operation ("OF:order/sequence"), a
    // bought unit ("OT:order/UC:unit") or a unit processed outside ("OT:order/UE:unit").
    QVariant MirarEspecificacionProveedor(int CodigoProveedor, const QString &CodigoArticulo,
                                          const QString &Campos, double Cambio);
    // Price and three line discounts for a purchase on Fecha of Cantidad.
    QVariant MirarEspecificacionRangoProveedor(int CodigoProveedor, const QString &CodigoArticulo,
                                               plat::DateTime Fecha, double Cantidad,
                                               double Cambio);
    // The amount of a line after its cascaded discounts, every step rounded to the currency's
    // decimals; 0 on any failure.
    double CalculaImporteLinea(double Cantidad, double Precio, double Dto1, double Dto2,
                               double Dto3, int CodigoMoneda);
    // The colour (0xBBGGRR) that shows a degree of progress "0" to "3" (any other: as "0").
    qint32 ColorGradoAvance(const QString &GradoAvance);

    // The specification of an operation done outside by a supplier (tarifas_almacen.cpp): the
    // route operation of the article (NumeroOrden 0) or the work order's operation, the main
    // one (LineaOperacionAlt 0) or an alternative line, overridden by the supplier's
    // specification. One element per requested field, then "TieneEspecificacion" ("SI"/"NO").
    QVariant MirarEspecificacionOperacion(int CodigoProveedor, const QString &CodigoArticulo,
                                          const QString &CodigoRuta, int NumeroOperacion,
                                          int NumeroOrden, int NumeroSecuencia,
                                          const QString &Campos, int LineaOperacionAlt);
    // An operation done outside, as MirarEspecificacionOperacion names it.
    struct OperacionExterior
    {
        int CodigoProveedor = 0;
        QString CodigoArticulo;
        QString CodigoRuta;
        int NumeroOperacion = 0;
        int NumeroOrden = 0;
        int NumeroSecuencia = 0;
        int LineaOperacionAlt = 0;
    };
    // Price, "SI"/"NO" (a range row gave the price), preparation and execution times, for a
    // purchase of the operation on Fecha of Cantidad.
    QVariant MirarEspecificacionRangoOperacion(const OperacionExterior &Exterior,
                                               plat::DateTime Fecha, double Cantidad,
                                               double Cambio);
    // Recalculates the article's automatic tariffs from its cost (PARAALMA's switch and price
    // type) and proposes the tariffs marked "I" to the user in the list editor.
    void RecalculaTarifaAuto(const QString &CodigoArticulo);
    // The unit cost of a costing (NumeroDocumento "offer/line") from its auxiliary tables.
    double PrecioCostoUnitario(const QString &NumeroDocumento, double Cantidad,
                               double &PrecioMateriales, double &PrecioOperacionesInt,
                               double &PrecioOperacionesExt);

    // === Article codes, lots and traceability; lot movements, alerts; locations
    // (codigos_lotes_almacen.cpp, lotes_inventario_almacen.cpp, ubicaciones_almacen.cpp)
    //
    // lotes_inventario_almacen.cpp: stock alerts, lots with stock, inventory documents and
    // valuation, routes of versions, movement accounts, lot sizing.
    //
    // Warns (MensajeAviso) when an exit of Cantidad would leave the article short under
    // PARAALMA.AlertaStockArticulo ("Sin Stock", "Bajo Minimo", "Punto Pedido"; anything else
    // is no alert). Articles "Sin Stock" or "Sin Movimientos" never warn.
    void ComprobacionAlertaStockArticulo(const QString &CodigoArticulo,
                                         const QString &CodigoAlmacen, const QString &Version,
                                         const QString &NumeroLote, const QString &Ubicacion,
                                         double Cantidad);
    // Opens MovLote on the latest movement of every lot of the article that moved between
    // DesdeFecha and HastaFecha (option lines, "31/12/9940" by default) and whose stock at
    // HastaFecha lies between DesdeStock and HastaStock (only lots with stock when neither is
    // given). A date before 1900 is kept as it is. Warns "Error cargando datos de lotes" when
    // the query cannot be opened.
    void CargarDatosMovLote(TOKTQuery &MovLote, const QString &CodigoArticulo,
                            const QString &Parametros);
    // The text of a statement (values written as literals) listing the latest movement of each
    // lot of the article with stock, since its last inventory, in the warehouse when given.
    QString SentenciaSQLMovLote(const QString &CodigoArticulo, const QString &CodigoAlmacen);
    // The first inventory day on or after FechaActual; 0 without one or without lot control.
    plat::DateTime FechaPrimerInventario(const QString &CodigoArticulo, plat::DateTime FechaActual);
    // One counted article of an inventory document: its quantity and the price it is valued at.
    struct LineaInventario
    {
        QString CodigoArticulo;
        double Cantidad = 0;
        double Precio = 0;
    };
    // Writes a new inventory document (INVENT and its LINVENT lines) from DatosArticulo (lines
    // separated by "·", values by "|": article, unused, counted quantity), each line priced at
    // the article's average price, else its supplier's purchase price. An article without
    // either and without supplier is reported and left out. Answers the new code ("" when
    // nothing could be written, with a warning). No stock movement is written.
    QString GenerarInventario(const QString &DatosArticulo, const QString &Descripcion,
                              const QString &Opciones);
    // The writing itself, on Conexion (any thread): the next numeric code, taken in one
    // transaction with the header and the lines; a clash on the code with another station
    // takes the next one. Throws plat::Error when it cannot be written (nothing stays).
    static int EscribirInventario(plat::sql::Connection &Conexion, const QString &Descripcion,
                                  const std::vector<LineaInventario> &Lineas, plat::DateTime Fecha,
                                  plat::DateTime Hora);
    // Values the article's stock at FechaInventario (in the warehouse when given) by
    // TipoValoracion ("PrecioStandard", "PrecioMedio", "PrecioCompra", "UltPrecioCompra",
    // "PrecioTarifa <n>"); answers Importe.
    double GetInventarioArticulo(const QString &CodigoAlmacen, const QString &CodigoArticulo,
                                 plat::DateTime FechaInventario, const QString &TipoValoracion,
                                 double &Cantidad, double &Precio, double &Importe);
    // The route of a version (only current routes unless Opciones holds
    // "IncluirDisconinuadas"); "null" with "GetRutaNula" when the version has none, else the
    // article's lowest current route.
    QString VersionARuta(const QString &CodigoArticulo, const QString &Version,
                         const QString &Opciones);
    QString RutaAVersion(const QString &CodigoArticulo, const QString &CodigoRuta);
    // The customer's or supplier's name of a movement; empty for other types.
    QString NombreCuentaMovimiento(int NumeroMovimiento);
    // The quantity to order for a need of Cantidad with a minimum lot and a lot increment.
    static double CalcularLoteOptimo(double LoteMinimo, double LoteOptimo, double Cantidad);

    // codigos_lotes_almacen.cpp: article codes, EAN check digits, traceability, lot proposals.
    //
    // Resolves an own, alternative or EAN code or drawing number to the article's code (the own
    // code first). Several articles sharing the code: the first by code, with a warning.
    bool ExisteCodigoArticulo(const QString &CualquierCodigo, QString &CodigoArticulo);
    // A customer's (supplier's) own code for an article, else ExisteCodigoArticulo. With code 0
    // the customer (supplier) is asked for, and with an empty code the article too.
    bool ExisteCodigoClienteArticulo(int CodigoCliente, const QString &CualquierCodigo,
                                     QString &CodigoArticulo);
    bool ExisteCodigoProveedorArticulo(int CodigoProveedor, const QString &CualquierCodigo,
                                       QString &CodigoArticulo);
    // The 12 first digits of CodigoAntiguo (12 or 13 characters) with their EAN-13 check digit.
    static bool CodigoEAN(const QString &CodigoAntiguo, QString &CodigoNuevo);
    // The documents behind a movement: receipt, delivery note or order.
    QString TrazabilidadMovimiento(int NumeroMovimiento);
    // "AL:", "RE:" and "OF:" references of the documents that moved the article's lot.
    QString TrazabilidadArticulo(const QString &CodigoArticulo, const QString &Version,
                                 const QString &NumeroLote);
    // Lines "lot;quantity;expiry;warehouse;" to take Cantidad from (0: every lot's whole stock):
    // the default lots first, then the others by earliest expiry; a last line ";rest;;warehouse"
    // carries what no lot covers. Each lot is proposed once.
    QString ListaNumerosLote(const QString &CodigoAlmacen, const QString &CodigoArticulo,
                             const QString &NumerosLotePorDefecto, double Cantidad,
                             const QString &TipoUnidad, const QString &Version);
    QString ListaNumerosLote(const QString &CodigoAlmacen, const QString &CodigoArticulo,
                             const QString &NumerosLotePorDefecto, double Cantidad,
                             const QString &TipoUnidad);
    // The lots the work order's production entries (EOF) brought in, one per line.
    QString ListaNumerosLoteOF(int NumeroOrden);
    QString VersionActual(const QString &CodigoArticulo);

    // ubicaciones_almacen.cpp: default locations and stock by location.
    QString UbicacionEntrada(const QString &CodigoAlmacen);
    QString UbicacionSalida(int NumeroOrden);
    QString UbicacionEntradaAlmacen(const QString &CodigoAlmacen);
    QString UbicacionSalidaAlmacen(const QString &CodigoAlmacen);
    QString UbicacionEntradaProceso(const QString &CodigoProceso);
    QString UbicacionSalidaProceso(const QString &CodigoProceso);
    QString UbicacionSalidaOF(int NumeroOrden);
    QString UbicacionSalidaOT(int NumeroOrden);
    // Lines "location|warehouse|lot|version|stock|" of every combination with stock other than
    // 0, for the values that moved between DesdeFecha and HastaFecha (no bound when not given).
    QString CalculaUbicacionesArticulo(const QString &CodigoArticulo, const QString &Parametros);
    // One combination of codes, as StockArticulo takes them.
    struct CombinacionStock
    {
        QString CodigoAlmacen;
        QString Version;
        QString NumeroLote;
        QString Ubicacion;
    };
    // StockArticulo of each combination, worked out together in one ordered read of the
    // article's movements: the same answers as one StockArticulo per combination.
    std::vector<double> StockCombinaciones(const QString &CodigoArticulo,
                                           const std::vector<CombinacionStock> &Combinaciones);
    // The pass itself on Conexion, for any thread, once the switches and the article's last
    // inventory (day and time, 0 without one) are known. Throws plat::sql::SqlError.
    static std::vector<double>
    StockCombinaciones(plat::sql::Connection &Conexion, const ControlesStock &Controles,
                       const QString &CodigoArticulo,
                       const std::vector<CombinacionStock> &Combinaciones,
                       plat::DateTime FechaInventario, plat::DateTime HoraInventario);
    // A code as the database compares codes: without regard to case, accents and trailing
    // blanks ("Lote-á " and "LOTE-A" are one key).
    static QString ClaveComparacion(const QString &Codigo);

    // The module's tables (on the company database).
    TOKTTable *const Parametros; // PARAALMA: the warehouse parameters, one row
    TOKTTable *const Articulo;   // ARTICULO

    // The extension list: method names each between colons. Nothing in this program sets it.
    QString ListaExtensiones;

private:
    static TMDAlmacen *s_instancia;
    SesionEmpresa &m_sesion;
};

// The one instance; throws plat::Error when it does not exist.
TMDAlmacen &MDAlmacen();
