#pragma once

#include "elementos_informe.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QPainter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

// The "Formato" page of the custom report designer: columnar or card layout, card columns and
// memo lines, landscape, a page per group, and the print width of every report column over a
// millimetre ruler. It gives the definition's "Opciones" and "FormatoColumnas" values and reads
// them back.
//
// The column grid (SGFormatoColumnas) has no rows: its header is the row of column titles, one
// section per report column in the order the user sees. Each header item holds the column's
// title (text), its element (RolElemento) and the layout marker (RolMarcador: "Formato" once the
// grid counts as laid out, empty before). A section is the column's print width in screen
// pixels plus the one-pixel line between columns, so that the columns stand over the ruler
// where they print; a hidden section is a column printed in the group header (width -1).
//
// Laid out: the grid rebuilt after an SQL change, a mouse release on the grid, the touch
// buttons and the fit all set the marker; a report loaded without widths, or a new one, is not
// laid out and stores no widths.
class TPaginaFormatoInforme : public QWidget
{
    Q_OBJECT
public:
    explicit TPaginaFormatoInforme(QWidget *parent = nullptr);

    static constexpr int RolElemento = Qt::UserRole;
    static constexpr int RolMarcador = Qt::UserRole + 1;
    // The width of a grid column that was never laid out, in pixels.
    static constexpr int kAnchoDefecto = 64;

    // 3 scaled by the display DPI.
    double PixelsPorMilimetro() const;
    // The page width in millimetres: 297 in landscape, 210 in portrait.
    int AnchoPaginaMilimetros() const;

    // Back to a new report: columnar, card columns 1, memo lines 3, no landscape, no page
    // separation, the grid without columns (not laid out).
    void LimpiarFormato();
    // The "Opciones" value, and the page set from one.
    QString GetOpcionesFormato() const;
    void AplicarOpciones(const QString &Opciones);
    // The "FormatoColumnas" value: empty while the grid was never laid out. Written with "." as
    // the decimal separator whatever the station's locale.
    QString GetFormatoColumnas() const;
    // On loading a report: one grid column per column element, widths from the stored
    // percentages when they are one per column (page width after "OrientacionApaisada" in
    // Opciones), else the grid's default width and not laid out.
    void CargarFormatoColumnas(const QStringList &Columnas, const QString &FormatoColumnas,
                               const QString &Opciones);
    // The grid rebuilt after the report's SQL text changed (new column: title width + 8; group
    // column: -1, hidden; a former group: title width + 8; others keep their width).
    void ReconstruirRejilla(const DefinicionInforme &Definicion);
    // The grid as it stands: each column's element and width in screen pixels (-1 hidden).
    QList<AnchoColumnaInforme> Columnas() const;
    // The display title of a column element, translated into the user's language.
    static QString TituloColumna(const QString &Elemento);

    // The column the touch buttons act on (its place in the grid, -1 for none), and choosing one
    // (a hidden column cannot be chosen).
    int ColumnaSeleccionada() const;
    void SeleccionarColumna(int Columna);

    // Handlers (also what the tests call).
    void FormatoClick();             // column panel shown only with the columnar format
    void OrientacionApaisadaClick(); // ruler redrawn for the new page width
    void pbAjustar_AutoClick();      // the fit question and AjustarAnchos
    void SGFormatoColumnasMouseUp(); // the layout counts as set
    void pbMasAnchaClick();          // the chosen column 1 mm wider
    void pbMasEstrechaClick();       // 1 mm narrower (never under 1 pixel)
    void pbMoverIzquierdaClick();    // before the visible column on its left
    void pbMoverDerechaClick();      // after the visible column on its right

    // The ruler: millimetre ticks, centimetre numbers, the area past the page in the
    // button-face colour.
    void DibujarRegla(QPainter &Lienzo) const;

    QRadioButton *FormatoColumnar = nullptr;
    QRadioButton *FormatoFicha = nullptr;
    QSpinBox *NumeroColumnasFicha = nullptr;   // 1..10
    QSpinBox *NumeroLineasMemoFicha = nullptr; // 1..50
    QCheckBox *SepararPorPaginas = nullptr;
    QCheckBox *OrientacionApaisada = nullptr;
    QWidget *PanelFormatoColumnas = nullptr;
    QPushButton *pbAjustar_Auto = nullptr;
    QPushButton *pbMasAncha = nullptr;
    QPushButton *pbMasEstrecha = nullptr;
    QPushButton *pbMoverIzquierda = nullptr;
    QPushButton *pbMoverDerecha = nullptr;
    QTableWidget *SGFormatoColumnas = nullptr;
    QWidget *PaintBox1 = nullptr; // the ruler

signals:
    // The user moved a grid column: the column elements in the grid's new order. The designer
    // reorders its columns list and refreshes the SQL text.
    void ColumnasMovidas(const QStringList &Columnas);
    // The user changed something on the page (an option, a width): the designer's
    // unsaved-changes test reads the values again.
    void FormatoCambiado();

private:
    // The grid refilled with Columnas in order; Maquetada sets the marker of every column.
    void LlenarRejilla(const QList<AnchoColumnaInforme> &Columnas, bool Maquetada);
    // The width of the column at grid place Columna set (the user's change: marks the layout).
    void CambiarAncho(int Columna, int Ancho);
    void MoverColumna(int Desde, int Hasta);
    // Sets the marker of every column; true when one lacked it.
    bool MarcarMaquetada();
    // The visible column next to Columna in direction Paso (-1, +1), or -1.
    int VecinaVisible(int Columna, int Paso) const;
    void ActualizarBotones();
    void Cambiado();

    QString m_seleccionada;  // the element of the chosen column
    bool m_cargando = false; // the page is being set by code: no FormatoCambiado
};
