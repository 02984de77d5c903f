#pragma once

#include "elementos_informe.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

// The "Formato" page of the custom report designer: columnar or card layout, card columns and
// memo lines, landscape, a page per group, and the print width of every report column over a
// millimetre ruler. It gives the definition's "Opciones" and "FormatoColumnas" values and reads
// them back.
class TPaginaFormatoInforme : public QWidget
{
    Q_OBJECT
public:
    explicit TPaginaFormatoInforme(QWidget *parent = nullptr);

    // 3 scaled by the display DPI (TfGENEINIC::ScaleValue(3) or the project's equivalent).
    double PixelsPorMilimetro() const;

    // Back to a new report: columnar, card columns 1, memo lines 3, no landscape, no page
    // separation, the grid without columns (not laid out).
    void LimpiarFormato();
    // The "Opciones" value, and the page set from one.
    QString GetOpcionesFormato() const;
    void AplicarOpciones(const QString &Opciones);
    // The "FormatoColumnas" value: empty while the grid was never laid out.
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
    // The display title of a column element, translated into the user's language
    // (TituloColumnaInforme, then TModuloDatos::GetMsgIdioma).
    static QString TituloColumna(const QString &Elemento);

    // Handlers (also what the tests call).
    void FormatoClick();          // column panel shown only with the columnar format
    void OrientacionApaisadaClick(); // ruler redrawn for the new page width
    void pbAjustar_AutoClick();   // the fit question and AjustarAnchos

    QRadioButton *FormatoColumnar = nullptr;
    QRadioButton *FormatoFicha = nullptr;
    QSpinBox *NumeroColumnasFicha = nullptr;   // 1..10
    QSpinBox *NumeroLineasMemoFicha = nullptr; // 1..50
    QCheckBox *SepararPorPaginas = nullptr;
    QCheckBox *OrientacionApaisada = nullptr;
    QWidget *PanelFormatoColumnas = nullptr;
    QPushButton *pbAjustar_Auto = nullptr;
    QTableWidget *SGFormatoColumnas = nullptr; // or a class of your own derived from it
    QWidget *PaintBox1 = nullptr;              // the ruler

signals:
    // The user moved a grid column: the column elements in the grid's new order. The designer
    // reorders its columns list and refreshes the SQL text.
    void ColumnasMovidas(const QStringList &Columnas);
    // The user changed something on the page (an option, a width): the designer's
    // unsaved-changes test reads the values again.
    void FormatoCambiado();
};
