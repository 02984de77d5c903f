#pragma once

#include "base/component.h"
#include "base/datetime.h"

#include <QObject>
#include <QString>
#include <QVariantList>

class SesionEmpresa;
class ArbolAlmacen;
class TOKTTable;

// The manufacturing data module: the progress, dates, situation and costs of work-order units,
// and the read-only viewers of an order's records. One instance for the active company. Its
// constructor opens the manufacturing parameters (PARAFABR) and keeps them open; statements run
// on the company's database, every answer read fresh. Files: modulo_fabricacion.cpp (the
// module, internal units), modulo_fabricacion_unidades.cpp (component and external units,
// operator, order totals), modulo_fabricacion_visores.cpp (the viewers),
// modulo_fabricacion_ordenes.cpp (order trees, planned costs, templates, order numbers).
class TMDFabricacion : public QObject, public plat::Component
{
    Q_OBJECT

public:
    // Works in Sesion (the company's connections, company, user and settings) for its life.
    TMDFabricacion(plat::Component *owner, SesionEmpresa &Sesion);
    ~TMDFabricacion() override;

    static TMDFabricacion *Instancia() { return s_instancia; }

    // Configures the module through the framework and opens Parametros.
    void ModuloDatosCreate();

    // What the work reports (PARTEF) of an order's internal unit add up to between two dates
    // (Fecha; the whole range 01/01/1980-31/12/2100 when not given): the list of time, amount,
    // good pieces, defective pieces (numbers) and the highest progress code (text, "0" for
    // none). An empty Unidad covers the whole order. With "TipoOperacion=Control" in Opciones,
    // Unidad is a control unit and its dependent units are added up instead. The amount holds
    // the reports' expenses when the parameter IncluirGastosEnCostes is "SI".
    QVariantList SituacionUnidadINT(int NumeroOrden, const QString &Unidad);
    QVariantList SituacionUnidadINT(int NumeroOrden, const QString &Unidad,
                                    plat::DateTime DesdeFecha, plat::DateTime HastaFecha,
                                    const QString &Opciones);
    // The ordinary internal units between a control unit and the next control unit of the
    // order, one a line.
    QString GetUnidadesDependientes(int NumeroOrden, const QString &UnidadControl);
    // The progress code of an internal unit: the highest GradoAvance of its work reports ("0"
    // for none); for a control unit, the lowest of its dependent units' codes (empty, so "0",
    // when one has no report or it has none).
    QString GradoAvanceUnidadINT(int NumeroOrden, const QString &Unidad);
    // The situation (as SituacionUnidadINT, whole range) of the internal unit before Unidad in
    // the order, control units included; zeros and "0" when Unidad is the order's first.
    QVariantList SituacionUnidadINTAnterior(int NumeroOrden, const QString &Unidad);
    // Whether no ordinary (not control) internal unit of the order comes before Unidad.
    bool EsPrimeraUnidadINT(int NumeroOrden, const QString &Unidad);

    // The end date and time (FechaFinal, HoraFinal) of the operator's latest work report; both
    // 0 when he has none. A value that is not a date raises the conversion error.
    void UltimaFechaOperario(int CodigoOperario, plat::DateTime &Fecha, plat::DateTime &Hora);

    // The progress code of a component (COM) or external (EXT) unit, from its purchase-order
    // lines (LPEDIDOC, Destino "UC:"/"UE:" order "/" unit), open ("Pendiente") or closed, and
    // what was done: consumed in material reports (PARTMATF) for a component, received on
    // receipt lines (LENTRADA) for an external unit, against the planned quantity (a
    // component's times its article's FactorConversionCompra when that is not 0). "0" when
    // NumeroOrden is 0, Unidad empty or the unit missing.
    QString GradoAvanceUnidadCOM(int NumeroOrden, const QString &Unidad);
    QString GradoAvanceUnidadEXT(int NumeroOrden, const QString &Unidad);

    // Real start and end dates of a unit; 0 when nothing says. A component starts with the
    // earlier of its first order line and its first consumption (0 when either is missing);
    // it ends with the later of its last receipt and its last consumption, else the latest
    // promised date (FechaEntrega) of its order lines. An external unit likewise without
    // consumption; an internal unit by its work reports.
    plat::DateTime FechaInicioRealUnidadCOM(int NumeroOrden, const QString &Unidad);
    plat::DateTime FechaInicioRealUnidadEXT(int NumeroOrden, const QString &Unidad);
    plat::DateTime FechaInicioRealUnidadINT(int NumeroOrden, const QString &Unidad);
    plat::DateTime FechaFinalRealUnidadCOM(int NumeroOrden, const QString &Unidad);
    plat::DateTime FechaFinalRealUnidadEXT(int NumeroOrden, const QString &Unidad);
    plat::DateTime FechaFinalRealUnidadINT(int NumeroOrden, const QString &Unidad);

    // Quantity and amount consumed by a component unit (material reports, by their Fecha) or
    // received for an external unit (receipt lines, by the receipt's Fecha) between two dates
    // (the whole range 01/01/1980-31/12/2100 when not given). An empty Unidad covers every
    // unit of the kind of the order.
    QVariantList SituacionUnidadCOM(int NumeroOrden, const QString &Unidad);
    QVariantList SituacionUnidadCOM(int NumeroOrden, const QString &Unidad,
                                    plat::DateTime DesdeFecha, plat::DateTime HastaFecha);
    QVariantList SituacionUnidadEXT(int NumeroOrden, const QString &Unidad);
    QVariantList SituacionUnidadEXT(int NumeroOrden, const QString &Unidad,
                                    plat::DateTime DesdeFecha, plat::DateTime HastaFecha);

    // The real cost of an order: its materials, its external work (receipt amounts times the
    // receipt's exchange rate when it has one) and its work reports (with their expenses when
    // IncluirGastosEnCostes is "SI").
    double ValoracionRealOrden(int NumeroOrden);
    // The quantity on the delivery-note lines that ORDENF.NumeroAlbaran lists, one
    // "note/line" a line; a line that is not two whole numbers is left out.
    double CantidadServidaOT(int NumeroOrden);
    // The quantity the order entered into stock (MOVIMTO "EOF" movements of the order's
    // header).
    double CantidadFabricadaOT(int NumeroOrden);

    // Read-only viewers (TfGENEVDET), shown modally: the work reports of the order or of one
    // unit; the purchase-order lines of its component ("COM") or external units; its material
    // reports (TipoUnidad is not read); and the delivery-note lines of ListaAlbaranes ("note/
    // line" a line; a line that is not two whole numbers is left out).
    void VerDetallePartes(int NumeroOrden, const QString &Unidad);
    void VerDetallePedidos(int NumeroOrden, const QString &Unidad, const QString &TipoUnidad);
    void VerDetallePartesMateriales(int NumeroOrden, const QString &Unidad,
                                    const QString &TipoUnidad);
    void VerAlbaranesOrden(int NumeroOrden, const QString &ListaAlbaranes);

    // --- Order trees, planned costs, templates and order numbers (modulo_fabricacion_ordenes.cpp)
    //
    // An order tree holds an order (ORDENF) and, under it, the orders whose OrdenPrincipal it
    // is, at every depth; a template tree the same of templates (ORDENFP, PlantillaPrincipal).
    // Node texts are order numbers or template codes; unit nodes begin "Ud.Int: ", "Ud.Ext: "
    // or "Ud.Com: ". Values are bound: a text that is not an order number names no order.

    // Fills TreeView1 (emptied first) with a root for each line of ListaOrdenes and all their
    // sub-orders, children in order of number (templates: of code). Opciones: "EsPlantilla"
    // (the lines are template codes) and "ConUd" with the unit kinds of FillTreeViewUd. Past
    // depth 20 the user is asked whether to stop (silently: no); past depth 100 the building
    // stops with a warning. A node that repeats one of its ancestors (principal orders in a
    // loop) stays a leaf, with a warning once. Nothing is done for an empty list.
    void GetTreeViewOT(const QString &ListaOrdenes, ArbolAlmacen &TreeView1,
                       const QString &Opciones);
    // The order and every order of its tree in display order, each followed by "|"; empty for
    // order 0. Opciones is not read.
    QString GetOTHijas(int NumeroOrden, const QString &Opciones);
    // Under the node of each order of ListaOrdenes (one a line; the first node with its text),
    // replaces the unit nodes with those of the kinds Opciones names: "ConUdComerciales" first,
    // then "ConUdExternas", then "ConUdInternas", each in order of unit, ahead of the
    // sub-orders ("EsPlantilla": template units). True when a unit node was added.
    bool FillTreeViewUd(const QString &ListaOrdenes, ArbolAlmacen &TreeView1,
                        const QString &Opciones);
    // The node has children and its first child is a unit node.
    static bool EsNodoOTConUnidades(const ArbolAlmacen &Arbol, int Nodo);
    // The node's text begins with "Ud.".
    static bool EsNodoDeUnidadesOT(const ArbolAlmacen &Arbol, int Nodo);

    // The planned and actual costs of an order by kind of unit: actual ones are the amounts of
    // the units' situations between the two dates; planned ones are the component units'
    // Importe, the internal units' Tiempo x Tarifa (control units left out; a unit without
    // TipoOperacion counts) and the external units' (PrecioTrabajos + PrecioMateriales) x
    // Cantidad. All 0 for order 0.
    void CalculaCostesOT(int NumeroOrden, plat::DateTime DesdeFecha, plat::DateTime HastaFecha,
                         double &CostePrevistoCOM, double &CosteRealCOM, double &CostePrevistoINT,
                         double &CosteRealINT, double &CostePrevistoEXT, double &CosteRealEXT);

    // Copies the order's tree into a new template: asks for its code (proposing the order's
    // description); the root becomes that code, the node at display position p the code + "-"
    // + p, each with its principal template and copies of its order's columns and units. The
    // rows of one call are one transaction: the answer is empty when the template was made or
    // the code was left empty, otherwise the reason (and nothing was written).
    QString CrearPlantillaDesdeOT(int NumeroOrden);

    // The next order number: the highest plus one, or with numbering by series (PARAFABR's
    // Series "SI") the highest of the series' range plus one (its lowest plus one for the
    // first). The range is the numbers of L digits that begin with the series' code, L its
    // NumeroDigitos (9 when below 4 or above 9). -1 when the series does not exist, and with a
    // warning when no number is left. Nothing is reserved: two callers at once get the same
    // number, and the order's key refuses the second to insert it.
    int NuevoNumeroOrden(int CodigoSerie);

    TOKTTable *const UnidadINT;  // UDADINT: internal units
    TOKTTable *const Parametros; // PARAFABR: the manufacturing parameters

private:
    // The parameter IncluirGastosEnCostes is "SI": a work report costs its amount, its expenses
    // and its kilometres at the order's PrecioKilometro.
    bool IncluirGastosEnCostes() const;
    // A "SI"/"NO" switch of the PARAFABR row is "SI" (off without a row). A table that cannot be
    // opened ends the action (plat::SilentAbort, the opening has said why).
    bool ParametroActivo(const QString &Campo) const;

    static TMDFabricacion *s_instancia;
    SesionEmpresa &m_sesion;
};

// The one instance; throws plat::Error when it does not exist.
TMDFabricacion &MDFabricacion();
