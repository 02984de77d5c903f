#pragma once

#include "base/component.h"

#include <QDialog>

class QLineEdit;
namespace plat {
class ListBox;
class SpeedButton;
} // namespace plat

// "Búsqueda y selección": a list of text lines narrowed as the user types in the search box
// (the lines that contain every typed word, without regard to case or accents). The caller fills
// ListaInicial and the caption; on OK Resultado is the chosen line (a double click or Enter on a
// line accepts it).
class TfGENEBOPC : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEBOPC(plat::Component *owner, QWidget *parent = nullptr);

    QStringList ListaInicial;
    QString Resultado;

    QLineEdit *Busqueda = nullptr;
    plat::ListBox *ListaOpciones = nullptr;
    plat::SpeedButton *pbAceptar = nullptr;
    plat::SpeedButton *pbCancelar = nullptr;

    // Shows the lines of ListaInicial that match Texto (all for an empty text), the first one
    // current.
    void Filtrar(const QString &Texto);

    // The form's size for the next call, set by the caller (both 0: 400 x 600), limited to the
    // main form's client height less 20 scaled pixels.
    static int Ancho;
    static int Alto;

protected:
    void showEvent(QShowEvent *event) override;
};

// Opens the search-and-select form on the lines of Lista. Parametros: "Formato" (width and
// height), "Titulo". The chosen line when the user accepts, else the empty text.
QString BuscarYSeleccionarOpcion(const QString &Parametros, const QString &Lista);
