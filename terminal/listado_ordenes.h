#pragma once

#include "forms/form.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QStatusBar;
class TfGENELIMP;
class TOKTDataSource;
class TOKTQuery;
class TOKTTable;
namespace plat {
class CheckBox;
class DBLookupComboBox;
class Edit;
class Label;
class Panel;
class SpeedButton;
} // namespace plat

// Set by a caller before it opens the listing: the order range it starts with (0 and 0: the
// form's own "0" to "999999999"), and a listing that runs by itself without preview and closes.
// The form resets them.
int &DesdeOrdenInicial();
int &HastaOrdenInicial();
bool &ListadoAutomatico();
// Where the next listing prints (see TfFABRLORD::ImpresoraListado): how a caller that opens the
// form through another action (the Terminal's F11) sends it to a PDF file. The form takes it.
QString &ImpresoraListadoInicial();

// The work-order listing: for a range of orders, one document per order printed by the print
// engine with a chosen format ("Orden Trabajo" formats first): the order's header and its lines
// (commercial, external and internal units, each kind under its title, the internal ones with
// the text of their barcode "*order/unit*"), then the electronic documents attached to the
// orders (DOCUTRON rows of ORDENF), on the printer the engine used, or appended to the listing's
// PDF when it prints to one.
//
// States: idle -> listing (Listando: Listar and closing do nothing) -> idle. Esc during a
// listing stops filling the tables (the framework's cancel flag); what was filled is printed.
//
// Every value that reaches a statement is bound: the range, each order number, the codes looked
// up. DOCUTRON keeps its key as text, so its rows are selected by table name and their order
// numbers compared in code.
class TfFABRLORD : public plat::Form
{
    Q_OBJECT

public:
    explicit TfFABRLORD(plat::Component *owner, QWidget *parent = nullptr);
    ~TfFABRLORD() override;

    static QString Titulo() { return QStringLiteral("Listado de Ordenes de Trabajo"); }

    // --- Components ------------------------------------------------------------------------------
    plat::Panel *Panel4 = nullptr;
    plat::Label *LabelFormato = nullptr;
    plat::DBLookupComboBox *EditFormatoImpreso = nullptr;
    plat::Panel *Panel1 = nullptr;
    plat::Edit *DesdeOrden = nullptr;
    plat::Edit *HastaOrden = nullptr;
    plat::Panel *Panel3 = nullptr;
    plat::CheckBox *UnidadesCOM = nullptr;
    plat::CheckBox *UnidadesEXT = nullptr;
    plat::CheckBox *UnidadesINT = nullptr;
    plat::Panel *Panel5 = nullptr;
    plat::CheckBox *ImprimirDocElectronica = nullptr;
    plat::Panel *Panel2 = nullptr;
    plat::CheckBox *VisualizacionPrevia = nullptr;
    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbListar = nullptr;
    plat::SpeedButton *pbSalir = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    TOKTQuery *Orden = nullptr;
    TOKTQuery *UdComercial = nullptr;
    TOKTQuery *UdExterna = nullptr;
    TOKTQuery *UdInterna = nullptr;
    TOKTTable *Impreso = nullptr;
    TOKTDataSource *DSImpreso = nullptr;

    // True while a listing runs.
    bool Listando = false;

    // Where the engine prints: empty for the format's printer, a printer name, or "PDF:" and a
    // file (tests and exports); the orders' documents are then appended to that file.
    QString ImpresoraListado;

    // --- Handlers --------------------------------------------------------------------------------
    void pbListarClick();
    void pbSalirClick();

private:
    bool DatosListadoCorrectos();
    void GenerarCabeceras(TfGENELIMP &Motor, int Desde, int Hasta);
    void GenerarLineas(TfGENELIMP &Motor, int NumeroOrden);
    void AnadirLinea(TfGENELIMP &Motor, int NumeroOrden, const QVariantMap &Valores);
    void AnadirLineaTitulo(TfGENELIMP &Motor, int NumeroOrden, const QString &Titulo);
    void AnadirLineaEnBlanco(TfGENELIMP &Motor, int NumeroOrden);
    bool CrearTablaCabecera(TfGENELIMP &Motor);
    bool CrearTablaLineas(TfGENELIMP &Motor);
    void ImprimirDocumentosAdjuntos(int Desde, int Hasta, const QString &Impresora,
                                    const QString &DestinoPDF);
    void MensajeEstado(const QString &Texto);
    void construirControles();
    void seleccionarFormatoOrdenTrabajo();

    // The number the next line row takes.
    int m_linea = 0;
};
