#pragma once

#include "base/component.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QVariant>

class QRadioButton;
class TOKTTable;
namespace plat {
class CheckBox;
class Label;
class ListBox;
class Panel;
class SpeedButton;
} // namespace plat
namespace plat::sql {
class Connection;
}

// "fGENECOPI": copies the active records of a table of the current company (the rows its range
// and filters let through) into the same table of other companies chosen from EMPRESA, and picks
// the companies of a consolidation. The list offers "Todas" and then the companies the user's
// profile may use (USUARIO.Empresas), the current company left out for a copy.
//
// A copy runs company by company, each company in one transaction on the alternative connection
// (DatabaseAlt) pointed at its database: the header table and, for each header, its line tables.
// A failure rolls that company back, is warned about, and ends the walk; companies copied before
// stay copied. Keys are compared as typed values and every INSERT names its columns (those the
// two tables share). Line tables are detail tables of the header (MasterSource on a data source
// of the header, MasterFields naming the header's fields), so they move with the header's row.
//
// Methods, per company:
//   Agregar y Sustituir  the active headers replace those of equal key and the rest are added;
//                        each copied header's old lines are deleted, then its lines are copied.
//   Agregar              headers the target lacks are added; lines the target lacks are added.
//   Sustituir            headers the target has are overwritten, none added; a header that was
//                        overwritten gets its lines anew (old ones deleted first), the others
//                        get none.
// With "Consistencia entre cabeceras y líneas" (only with line tables, not with Sustituir) the
// copy goes header by header: under Agregar a header that exists in the target is passed over
// with its lines, without a message.
//
// Files: copia_empresas.cpp (the form, the company lists, the questions and the walk over the
// companies), copia_empresas_registros.cpp (one company's copy in its transaction).
class TfGENECOPI : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENECOPI(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENECOPI() override;

    // The design client size, and how much lower the method panel is without line tables (the
    // consistency check box is hidden then).
    static constexpr int kAnchoDiseno = 358;
    static constexpr int kAltoDiseno = 237;
    static constexpr int kReduccionSinLineas = 30;

    enum class Metodo { AgregarYSustituir, Agregar, Sustituir };

    plat::Panel *PanelEmpresaOrigen = nullptr;
    plat::Label *Label2 = nullptr;
    plat::Label *EditEmpresaOrigen = nullptr;
    plat::Panel *P2 = nullptr;
    plat::Label *LabelLista = nullptr;
    plat::ListBox *ListaEmpresas = nullptr;
    plat::Panel *PanelMetodo = nullptr;
    plat::Label *Label1 = nullptr;
    QRadioButton *AgregarYSustituir = nullptr;
    QRadioButton *Agregar = nullptr;
    QRadioButton *Sustituir = nullptr;
    plat::CheckBox *MantenerConsistencia = nullptr;
    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbConforme = nullptr;
    plat::SpeedButton *pbCancelar = nullptr;
    // Pointed at each target company's copy of each table in turn.
    TOKTTable *TablaDestino = nullptr;

    // The height of PanelMetodo as designed.
    int AlturaPanelMetodo = 0;
    // The company codes at the positions of ListaEmpresas ("0" for "Todas").
    QStringList CodigosEmpresas;

    // Copies the active records of Tabla. Opciones holding "SinPreguntar" skips the two
    // confirmation questions.
    void CopiarRegistrosAOtrasEmpresas(TOKTTable &Tabla, const QString &Opciones = QString());
    // A header table and its line tables (one to six); the questions are always asked.
    void CopiarRegistrosAOtrasEmpresasCabLin(TOKTTable &Tabla1, TOKTTable &Tabla2);
    void CopiarRegistrosAOtrasEmpresasCabLin2(TOKTTable &Tabla1, TOKTTable &Tabla2,
                                              TOKTTable &Tabla3);
    void CopiarRegistrosAOtrasEmpresasCabLin3(TOKTTable &Tabla1, TOKTTable &Tabla2,
                                              TOKTTable &Tabla3, TOKTTable &Tabla4);
    void CopiarRegistrosAOtrasEmpresasCabLin4(TOKTTable &Tabla1, TOKTTable &Tabla2,
                                              TOKTTable &Tabla3, TOKTTable &Tabla4,
                                              TOKTTable &Tabla5);
    void CopiarRegistrosAOtrasEmpresasCabLin5(TOKTTable &Tabla1, TOKTTable &Tabla2,
                                              TOKTTable &Tabla3, TOKTTable &Tabla4,
                                              TOKTTable &Tabla5, TOKTTable &Tabla6);
    void CopiarRegistrosAOtrasEmpresasCabLin6(TOKTTable &Tabla1, TOKTTable &Tabla2,
                                              TOKTTable &Tabla3, TOKTTable &Tabla4,
                                              TOKTTable &Tabla5, TOKTTable &Tabla6,
                                              TOKTTable &Tabla7);
    // The routine of all the above: TablasLineas may hold null entries, which are skipped.
    void CopiarRegistrosEmpresas(TOKTTable &Tabla, const QList<TOKTTable *> &TablasLineas,
                                 const QString &Opciones);

    // The codes (texts, in list order) of the companies the user picks for a consolidation, the
    // current company included: every listed company with "Todas". Null when the user cancels
    // or the choice holds none.
    QVariant SeleccionEmpresasAConsolidar();

    // The event handlers.
    void FormShow();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Fills the list and the codes: "Todas", then the companies of EMPRESA in key order that the
    // user's profile may use; the current company only when IncluirActual. False, after a
    // warning, when EMPRESA cannot be read.
    bool CrearListaEmpresas(bool IncluirActual);
    // Whether the company at position i of the list is chosen ("Todas" chooses all).
    bool Elegida(int i) const;
    Metodo MetodoElegido() const;

    // One company's copy in its own transaction (copia_empresas_registros.cpp). False after
    // the warning "No se han podido copiar los registros a la empresa ..."; the company is then
    // as it was.
    bool CopiarEmpresa(TOKTTable &Tabla, const QList<TOKTTable *> &Lineas, int CodEmpresa,
                       Metodo Metodo, bool Consistencia);
    // Points TablaDestino at company CodEmpresa's table NombreTabla and opens it, creating it
    // when missing. False when it cannot (Motivo says why, when the opening did not say it), or
    // when the table is not one of the company's own.
    bool AbrirDestino(int CodEmpresa, const QString &NombreTabla, QString &Motivo);
    // Points the open TablaDestino, on the company's connection, at another of its tables.
    void DestinoEnTabla(const QString &NombreTabla);
    // CopiarRegistros from Origen into TablaDestino; a failure (which it warns about) throws.
    void CopiarTabla(TOKTTable &Origen, const QString &Modo);
    // The copy inside the transaction: all the active headers at once and then the lines of
    // each header, or header by header with its lines. Failures throw.
    void CopiarEnTransaccion(TOKTTable &Tabla, const QList<TOKTTable *> &Lineas, Metodo Metodo,
                             plat::sql::Connection &Destino);
    void CopiarConConsistencia(TOKTTable &Tabla, const QList<TOKTTable *> &Lineas, Metodo Metodo,
                               plat::sql::Connection &Destino);
};

// The single instance, created on first use and kept for the run.
TfGENECOPI &fGENECOPI();
