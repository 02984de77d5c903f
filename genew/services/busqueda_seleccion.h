#pragma once

#include "base/component.h"

#include <QDialog>

class QLineEdit;
namespace plat {
class ListBox;
class SpeedButton;
} // namespace plat

// "Búsqueda y selección": a sorted list of text lines narrowed as the user types in the search
// box (the lines that contain every typed word, without regard to case or accents). Enter in the
// box does nothing; the down arrow moves to the list, which then selects its first line; Enter
// in the list, a left click on it or "&Aceptar" picks. The caller fills ListaInicial and the
// caption; on OK Resultado is the picked line, empty when none was selected.
class TfGENEBOPC : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEBOPC(plat::Component *owner, QWidget *parent = nullptr);
    ~TfGENEBOPC() override;

    QStringList ListaInicial;
    QString Resultado;

    QLineEdit *Busqueda = nullptr;
    plat::ListBox *ListaOpciones = nullptr;
    plat::SpeedButton *pbAceptar = nullptr;
    plat::SpeedButton *pbCancelar = nullptr;

    // Shows the lines of ListaInicial that match Texto (all for an empty text), sorted without
    // regard to case, the first one current.
    void Filtrar(const QString &Texto);
    // Picks the first selected line (none: the empty text) and closes with OK.
    void Elegir();

    // The form's size for the next call, set by the caller (both 0: 400 x 600), limited to the
    // main form's client height less 20 scaled pixels.
    static int Ancho;
    static int Alto;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Opens the search-and-select form on the lines of Lista. Parametros: "Formato" (width and
// height), "Titulo". The chosen line when the user accepts, else the empty text.
QString BuscarYSeleccionarOpcion(const QString &Parametros, const QString &Lista);
