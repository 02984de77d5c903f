/*
 * Builds the page that sets a report's print options and column widths, and converts its controls
 * to and from the two stored texts. The header of the column grid is the only store of the
 * columns: the page reads elements and widths from it in visual order and writes every change back
 * to it. Code that fills the controls holds m_cargando true, so the signals it sets off do not
 * reach FormatoCambiado. A change by the user first marks the header items as laid out and then
 * announces itself, since the widths text stays empty while the marker is missing. Positions
 * passed between the page's methods are visual places, turned into logical sections only at the
 * header.
 */
#include "formato_informe.h"

#include "definicion_informe.h"

#include "common/escala_pantalla.h"
#include "common/mensajes.h"
#include "datamodule/textos_idioma.h"

#include "base/exception_guard.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace formato_informe {

// MarcarMaquetada compares with this exact text, while GetFormatoColumnas only asks whether the
// marker is empty.
const QString kMarcador = QStringLiteral("Formato");
// A grid section holds the column's print width and the line after it.
constexpr int kLinea = 1;
constexpr int kAltoTactil = 40; // a finger's width on a touch screen
constexpr int kMaximoAjuste = 1000;

// The row of column titles: the cells drawn as the page draws them (a frame two pixels inside,
// the title in bold), the chosen column in the selection colours; a mouse release marks the
// layout as set.
class CabeceraFormatoColumnas : public QHeaderView
{
public:
    CabeceraFormatoColumnas(TPaginaFormatoInforme &Pagina, QWidget *Padre)
        : QHeaderView(Qt::Horizontal, Padre)
        , m_pagina(Pagina)
    {}

    // The constructor fixes the grid's height from this hint, so the minimum here sets the height
    // of the whole grid, which has no rows.
    QSize sizeHint() const override
    {
        QSize tamano = QHeaderView::sizeHint();
        tamano.setHeight(std::max(tamano.height(), ScaleValue(kAltoTactil)));
        return tamano;
    }

protected:
    void paintSection(QPainter *Lienzo, const QRect &Rect, int Logica) const override
    {
        if (!Rect.isValid())
            return;
        const QPalette &colores = palette();
        // Logica is a logical section and ColumnaSeleccionada gives a visual place. The two differ
        // once a column has been moved: logical section 0 dragged to the third place has visual
        // index 2.
        const bool elegida = m_pagina.ColumnaSeleccionada() == visualIndex(Logica);
        const QColor fondo = colores.color(elegida ? QPalette::Highlight : QPalette::Base);
        const QColor texto = colores.color(elegida ? QPalette::HighlightedText : QPalette::Text);
        Lienzo->save();
        // Keeps a long title inside its own section, since the text would otherwise run over the
        // neighbouring cell.
        Lienzo->setClipRect(Rect);
        // A column 64 pixels wide has a section of 65; the cell covers the first 64 and the last
        // one keeps the line colour.
        const QRect celda = Rect.adjusted(0, 0, -kLinea, 0);
        Lienzo->fillRect(Rect, colores.color(QPalette::Mid)); // the line between columns
        Lienzo->fillRect(celda, fondo);
        // drawRect with a one-pixel pen reaches one pixel past the rectangle's right and bottom
        // edges, so 3 is taken there against 2 at the left and top. All four sides then show a gap
        // of two pixels.
        const QRect marco = celda.adjusted(2, 2, -3, -3);
        Lienzo->setPen(texto);
        Lienzo->drawRect(marco);
        QFont negrita = font();
        negrita.setBold(true);
        Lienzo->setFont(negrita);
        Lienzo->drawText(marco.adjusted(2, 1, -1, -1), Qt::AlignLeft | Qt::AlignVCenter,
                         model()->headerData(Logica, Qt::Horizontal).toString());
        Lienzo->restore();
    }

    void mouseReleaseEvent(QMouseEvent *Evento) override
    {
        // The header finishes its resize or move first. During the first drag on an unmarked grid,
        // FormatoCambiado is emitted while the widths text is still empty; the marker set after
        // this call brings another notice, with the widths in place.
        QHeaderView::mouseReleaseEvent(Evento);
        plat::guarded([this] { m_pagina.SGFormatoColumnasMouseUp(); }, this);
    }

private:
    TPaginaFormatoInforme &m_pagina;
};

// The millimetre ruler under the grid.
class ReglaFormato : public QWidget
{
public:
    ReglaFormato(TPaginaFormatoInforme &Pagina, QWidget *Padre)
        : QWidget(Padre)
        , m_pagina(Pagina)
    {
        setFixedHeight(ScaleValue(22));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter lienzo(this);
        plat::guarded([&] { m_pagina.DibujarRegla(lienzo); }, this);
    }

private:
    TPaginaFormatoInforme &m_pagina;
};

// Padre owns the button. The object name lets it be looked up with findChild.
QPushButton *boton(QWidget *Padre, const char *Nombre, const QString &Texto, const QString &Ayuda)
{
    auto *b = new QPushButton(Texto, Padre);
    b->setObjectName(QString::fromLatin1(Nombre));
    b->setToolTip(Ayuda);
    b->setMinimumHeight(ScaleValue(kAltoTactil));
    return b;
}

// Returns the control with its own type, so one expression can create it, name it and store it in
// its member.
template <typename Control> Control *control(Control *c, const char *Nombre)
{
    c->setObjectName(QString::fromLatin1(Nombre));
    c->setMinimumHeight(ScaleValue(36));
    return c;
}

} // namespace formato_informe

// The initial values are set before the signals are connected, so building the page emits no
// FormatoCambiado.
TPaginaFormatoInforme::TPaginaFormatoInforme(QWidget *parent)
    : QWidget(parent)
{
    namespace fi = formato_informe;
    setObjectName(QStringLiteral("PagFormato"));
    auto *raiz = new QVBoxLayout(this);

    // The layout of the printed report.
    auto *aspecto = new QGroupBox(QStringLiteral("Ajuste del Aspecto"), this);
    aspecto->setObjectName(QStringLiteral("GBAspecto"));
    auto *capaAspecto = new QGridLayout(aspecto);
    // Both format buttons have the same parent, which makes them exclusive: checking one unchecks
    // the other.
    FormatoColumnar = fi::control(new QRadioButton(QStringLiteral("Formato Columnar"), aspecto),
                                  "FormatoColumnar");
    FormatoColumnar->setChecked(true);
    FormatoFicha =
        fi::control(new QRadioButton(QStringLiteral("Formato Ficha"), aspecto), "FormatoFicha");
    auto *ficha = new QGroupBox(aspecto);
    ficha->setObjectName(QStringLiteral("GBFicha"));
    auto *capaFicha = new QGridLayout(ficha);
    NumeroColumnasFicha = fi::control(new QSpinBox(ficha), "NumeroColumnasFicha");
    NumeroColumnasFicha->setRange(1, 10);
    NumeroColumnasFicha->setValue(1);
    NumeroLineasMemoFicha = fi::control(new QSpinBox(ficha), "NumeroLineasMemoFicha");
    NumeroLineasMemoFicha->setRange(1, 50);
    NumeroLineasMemoFicha->setValue(3);
    for (QSpinBox *numero : {NumeroColumnasFicha, NumeroLineasMemoFicha})
        numero->setMinimumWidth(ScaleValue(80));
    capaFicha->addWidget(new QLabel(QStringLiteral("Número de Columnas"), ficha), 0, 0);
    capaFicha->addWidget(NumeroColumnasFicha, 0, 1);
    capaFicha->addWidget(new QLabel(QStringLiteral("Número de Líneas en Campos Memo"), ficha), 1,
                         0);
    capaFicha->addWidget(NumeroLineasMemoFicha, 1, 1);
    SepararPorPaginas = fi::control(new QCheckBox(QStringLiteral("Separar por Páginas"), aspecto),
                                    "SepararPorPaginas");
    SepararPorPaginas->setToolTip(
        QStringLiteral("Clasificar el listado por los campos seleccionados"));
    OrientacionApaisada = fi::control(
        new QCheckBox(QStringLiteral("Orientación Apaisada"), aspecto), "OrientacionApaisada");
    OrientacionApaisada->setToolTip(QStringLiteral("Utilizar el formato apaisado"));
    capaAspecto->addWidget(FormatoColumnar, 0, 0);
    capaAspecto->addWidget(FormatoFicha, 1, 0);
    capaAspecto->addWidget(ficha, 0, 1, 2, 1);
    capaAspecto->addWidget(SepararPorPaginas, 0, 2);
    capaAspecto->addWidget(OrientacionApaisada, 1, 2);
    capaAspecto->setColumnStretch(3, 1);
    raiz->addWidget(aspecto);

    // The columns' widths over the ruler, with buttons for what the mouse does on the grid.
    PanelFormatoColumnas = new QWidget(this);
    PanelFormatoColumnas->setObjectName(QStringLiteral("PanelFormatoColumnas"));
    auto *capaColumnas = new QVBoxLayout(PanelFormatoColumnas);
    // Without margins or spacing the grid and the ruler share their left edge and touch, which the
    // columns need to stand over their millimetres.
    capaColumnas->setContentsMargins(0, 0, 0, 0);
    capaColumnas->setSpacing(0);
    auto *barra = new QHBoxLayout;
    auto *titulo = new QLabel(QStringLiteral("Ajuste de Columnas"), PanelFormatoColumnas);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);
    barra->addWidget(titulo);
    auto *ayuda = new QLabel(QStringLiteral("Toque el título de una columna para elegirla."),
                             PanelFormatoColumnas);
    ayuda->setObjectName(QStringLiteral("LAyudaColumnas"));
    barra->addSpacing(ScaleValue(12));
    barra->addWidget(ayuda);
    barra->addStretch(1);
    pbMoverIzquierda =
        fi::boton(PanelFormatoColumnas, "pbMoverIzquierda", QStringLiteral("◀ Mover"),
                  QStringLiteral("Mover la columna elegida a la izquierda"));
    pbMoverDerecha = fi::boton(PanelFormatoColumnas, "pbMoverDerecha", QStringLiteral("Mover ▶"),
                               QStringLiteral("Mover la columna elegida a la derecha"));
    pbMasEstrecha = fi::boton(PanelFormatoColumnas, "pbMasEstrecha", QStringLiteral("Más estrecha"),
                              QStringLiteral("Estrechar la columna elegida un milímetro"));
    pbMasAncha = fi::boton(PanelFormatoColumnas, "pbMasAncha", QStringLiteral("Más ancha"),
                           QStringLiteral("Ensanchar la columna elegida un milímetro"));
    pbAjustar_Auto = fi::boton(PanelFormatoColumnas, "pbAjustar_Auto", QStringLiteral("Autoajuste"),
                               QStringLiteral("Ajustar las columnas visibles a una anchura"));
    for (QPushButton *b :
         {pbMoverIzquierda, pbMoverDerecha, pbMasEstrecha, pbMasAncha, pbAjustar_Auto}) {
        b->setMinimumWidth(ScaleValue(110));
        barra->addWidget(b);
    }
    capaColumnas->addLayout(barra);
    capaColumnas->addSpacing(ScaleValue(6));

    SGFormatoColumnas = new QTableWidget(0, 0, PanelFormatoColumnas);
    SGFormatoColumnas->setObjectName(QStringLiteral("SGFormatoColumnas"));
    SGFormatoColumnas->setToolTip(
        QStringLiteral("Mueva o cambie el tamaño de las columnas utilizando el ratón"));
    auto *cabecera = new fi::CabeceraFormatoColumnas(*this, SGFormatoColumnas);
    cabecera->setObjectName(QStringLiteral("CabeceraFormatoColumnas"));
    // The page reaches the header through horizontalHeader(), so this one has to be installed
    // before any column is loaded.
    SGFormatoColumnas->setHorizontalHeader(cabecera);
    cabecera->setSectionsMovable(true);
    // The header sends sectionPressed, which chooses the column, only when its sections are
    // clickable, and a QHeaderView created by hand does not start that way.
    cabecera->setSectionsClickable(true);
    cabecera->setSectionResizeMode(QHeaderView::Interactive);
    // A stretched last section would fill the grid's spare room, and Columnas() would read that as
    // the column's print width.
    cabecera->setStretchLastSection(false);
    // Two pixels: one of print width and one for the line, so a drag cannot take a column down to
    // nothing.
    cabecera->setMinimumSectionSize(fi::kLinea + 1);
    cabecera->setDefaultSectionSize(kAnchoDefecto + fi::kLinea);
    cabecera->setHighlightSections(false);
    SGFormatoColumnas->verticalHeader()->hide();
    // A frame would shift the sections to the right of the ruler's zero.
    SGFormatoColumnas->setFrameShape(QFrame::NoFrame);
    // The grid is only as high as its header, so a scroll bar would have to take its room from the
    // titles.
    SGFormatoColumnas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SGFormatoColumnas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SGFormatoColumnas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGFormatoColumnas->setFixedHeight(cabecera->sizeHint().height());
    capaColumnas->addWidget(SGFormatoColumnas);

    PaintBox1 = new fi::ReglaFormato(*this, PanelFormatoColumnas);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    capaColumnas->addWidget(PaintBox1);
    raiz->addWidget(PanelFormatoColumnas);
    raiz->addStretch(1);

    // Wraps a handler so that it runs inside plat::guarded. The result takes no arguments, which
    // Qt accepts for signals that carry some, such as toggled(bool); a slot that needs the
    // argument, like the one for sectionPressed, is written out.
    const auto guardado = [this](auto trabajo) {
        return [this, trabajo] { plat::guarded(trabajo, this); };
    };
    // Connecting one of the two exclusive buttons is enough: a change in either direction toggles
    // this one, and connecting both would announce each change twice.
    connect(FormatoColumnar, &QRadioButton::toggled, this, guardado([this] {
                FormatoClick();
                Cambiado();
            }));
    connect(OrientacionApaisada, &QCheckBox::toggled, this, guardado([this] {
                OrientacionApaisadaClick();
                Cambiado();
            }));
    connect(SepararPorPaginas, &QCheckBox::toggled, this, guardado([this] { Cambiado(); }));
    connect(NumeroColumnasFicha, &QSpinBox::valueChanged, this, guardado([this] { Cambiado(); }));
    connect(NumeroLineasMemoFicha, &QSpinBox::valueChanged, this, guardado([this] { Cambiado(); }));
    connect(pbAjustar_Auto, &QPushButton::clicked, this,
            guardado([this] { pbAjustar_AutoClick(); }));
    connect(pbMasAncha, &QPushButton::clicked, this, guardado([this] { pbMasAnchaClick(); }));
    connect(pbMasEstrecha, &QPushButton::clicked, this, guardado([this] { pbMasEstrechaClick(); }));
    connect(pbMoverIzquierda, &QPushButton::clicked, this,
            guardado([this] { pbMoverIzquierdaClick(); }));
    connect(pbMoverDerecha, &QPushButton::clicked, this,
            guardado([this] { pbMoverDerechaClick(); }));
    // The signal carries the logical section, but the selection works with visual places.
    connect(cabecera, &QHeaderView::sectionPressed, this, [this, cabecera](int Logica) {
        plat::guarded([&] { SeleccionarColumna(cabecera->visualIndex(Logica)); }, this);
    });
    // A drag sends this at each change of size, so FormatoCambiado may come many times before the
    // mouse is released.
    connect(cabecera, &QHeaderView::sectionResized, this, guardado([this] {
                if (!m_cargando)
                    Cambiado();
            }));
    connect(cabecera, &QHeaderView::sectionMoved, this, [this] {
        plat::guarded(
            [&] {
                if (m_cargando)
                    return;
                // The order is read now and copied into the queued call, because the grid may have
                // changed again by the time that call runs.
                QStringList elementos;
                for (const AnchoColumnaInforme &columna : Columnas())
                    elementos.append(columna.Elemento);
                // The chosen column may have reached an end of the grid, where one of the move
                // buttons has to go off.
                ActualizarBotones();
                // Told once the header has finished its move: the designer rebuilds the grid.
                QMetaObject::invokeMethod(
                    this,
                    [this, elementos] {
                        // The queued call runs later from the event loop, outside the guard above,
                        // so it needs one of its own. With this as its context, Qt drops the call
                        // if the page is destroyed first.
                        plat::guarded(
                            [&] {
                                // The new order goes out before FormatoCambiado, so that whoever
                                // rereads the values on that signal finds the columns already
                                // reordered.
                                emit ColumnasMovidas(elementos);
                                Cambiado();
                            },
                            this);
                    },
                    Qt::QueuedConnection);
            },
            this);
    });
    // The grid has no columns yet, so this turns off all five grid buttons.
    ActualizarBotones();
}

// The scale shared by the ruler, the stored widths and the width buttons. When ScaleValue(3) gives
// 3, a portrait page of 210 mm takes 630 pixels.
double TPaginaFormatoInforme::PixelsPorMilimetro() const
{
    return ScaleValue(3);
}

int TPaginaFormatoInforme::AnchoPaginaMilimetros() const
{
    return OrientacionApaisada->isChecked() ? 297 : 210;
}

void TPaginaFormatoInforme::LimpiarFormato()
{
    {
        // The rollback restores the previous value when the block ends, also by an exception. A
        // block nested in another therefore does not lift the outer one's silence.
        const QScopedValueRollback<bool> cargando(m_cargando, true);
        FormatoColumnar->setChecked(true);
        NumeroColumnasFicha->setValue(1);
        NumeroLineasMemoFicha->setValue(3);
        OrientacionApaisada->setChecked(false);
        SepararPorPaginas->setChecked(false);
    }
    // Emptying the grid also forgets the chosen column, as its element is no longer there.
    LlenarRejilla({}, false);
    // Called directly because setChecked sends no toggled when the button already has that state,
    // and the panel must match in either case.
    FormatoClick();
}

QString TPaginaFormatoInforme::GetOpcionesFormato() const
{
    OpcionesInforme opciones;
    opciones.FormatoFicha = !FormatoColumnar->isChecked();
    opciones.ColumnasFicha = NumeroColumnasFicha->value();
    opciones.LineasMemoFicha = NumeroLineasMemoFicha->value();
    opciones.Apaisada = OrientacionApaisada->isChecked();
    opciones.SepararPorPaginas = SepararPorPaginas->isChecked();
    return opciones.Texto();
}

void TPaginaFormatoInforme::AplicarOpciones(const QString &Opciones)
{
    const OpcionesInforme opciones = OpcionesInforme::Leer(Opciones);
    {
        const QScopedValueRollback<bool> cargando(m_cargando, true);
        // A text naming neither format leaves the choice as it is.
        if (Opciones.contains(QLatin1String("FormatoColumnar")))
            FormatoColumnar->setChecked(true);
        // Tested after the columnar name, so a text read as card format ends as card format even
        // if it names both. The card numbers are taken only here; otherwise the spin boxes keep
        // what they had.
        if (opciones.FormatoFicha) {
            FormatoFicha->setChecked(true);
            // The spin box holds the value within its range: 20 columns would become 10.
            NumeroColumnasFicha->setValue(opciones.ColumnasFicha);
            NumeroLineasMemoFicha->setValue(opciones.LineasMemoFicha);
        }
        OrientacionApaisada->setChecked(opciones.Apaisada);
        SepararPorPaginas->setChecked(opciones.SepararPorPaginas);
    }
    FormatoClick();
    PaintBox1->update();
}

QString TPaginaFormatoInforme::GetFormatoColumnas() const
{
    const QHeaderView *cabecera = SGFormatoColumnas->horizontalHeader();
    if (SGFormatoColumnas->columnCount() == 0)
        return QString();
    // The first visible place speaks for the whole grid, because LlenarRejilla and MarcarMaquetada
    // leave the same marker on every item.
    const QTableWidgetItem *primera =
        SGFormatoColumnas->horizontalHeaderItem(cabecera->logicalIndex(0));
    if (!primera || primera->data(RolMarcador).toString().isEmpty())
        return QString();
    // The orientation enters the conversion, so the same pixel widths have to be read back with
    // the orientation they were written with.
    return FormatoColumnasDeAnchos(Columnas(), OrientacionApaisada->isChecked(),
                                   PixelsPorMilimetro());
}

void TPaginaFormatoInforme::CargarFormatoColumnas(const QStringList &Columnas,
                                                  const QString &FormatoColumnas,
                                                  const QString &Opciones)
{
    QStringList elementos = Columnas;
    // Empty elements go before the count is taken, since the stored widths are matched one per
    // column: "A", "", "B" asks for two widths.
    elementos.removeAll(QString());
    // Landscape is read from Opciones and not from the check box, so the result does not depend on
    // whether AplicarOpciones has already run.
    const std::optional<QList<int>> anchos =
        AnchosDeFormatoColumnas(FormatoColumnas, int(elementos.size()),
                                OpcionesInforme::Leer(Opciones).Apaisada, PixelsPorMilimetro());
    QList<AnchoColumnaInforme> columnas;
    for (qsizetype i = 0; i < elementos.size(); ++i)
        columnas.append({elementos.at(i), anchos ? anchos->at(i) : kAnchoDefecto});
    // Without usable widths every column gets 64 pixels and no marker, so GetFormatoColumnas keeps
    // returning an empty text instead of storing the default widths.
    LlenarRejilla(columnas, anchos.has_value());
}

void TPaginaFormatoInforme::ReconstruirRejilla(const DefinicionInforme &Definicion)
{
    // Measured in the bold face the cells are drawn in, so that a new title shows whole.
    QFont negrita = SGFormatoColumnas->horizontalHeader()->font();
    negrita.setBold(true);
    const QFontMetrics medida(negrita);
    // Columnas() is read while the argument is worked out, before LlenarRejilla empties the grid,
    // so the old widths are still there to be kept.
    LlenarRejilla(AnchosTrasCambio(Definicion, Columnas(),
                                   [&](const QString &Elemento) {
                                       return medida.horizontalAdvance(TituloColumna(Elemento));
                                   }),
                  true);
}

// The index in the list is the visual place, while header items and sizes are looked up by logical
// section. A section of 65 pixels gives a width of 64, and a hidden one gives -1.
QList<AnchoColumnaInforme> TPaginaFormatoInforme::Columnas() const
{
    const QHeaderView *cabecera = SGFormatoColumnas->horizontalHeader();
    QList<AnchoColumnaInforme> columnas;
    for (int visual = 0; visual < SGFormatoColumnas->columnCount(); ++visual) {
        const int logica = cabecera->logicalIndex(visual);
        const QTableWidgetItem *item = SGFormatoColumnas->horizontalHeaderItem(logica);
        columnas.append({item ? item->data(RolElemento).toString() : QString(),
                         cabecera->isSectionHidden(logica)
                             ? -1
                             : cabecera->sectionSize(logica) - formato_informe::kLinea});
    }
    return columnas;
}

QString TPaginaFormatoInforme::TituloColumna(const QString &Elemento)
{
    return DatosIdioma::GetMsgIdioma(TituloColumnaInforme(Elemento));
}

// The selection is kept as an element, not as a place, so it follows its column through moves and
// rebuilds: "B" chosen at place 1 and moved left is found at place 0. If an element appears twice,
// the first one counts.
int TPaginaFormatoInforme::ColumnaSeleccionada() const
{
    if (m_seleccionada.isEmpty())
        return -1;
    const QList<AnchoColumnaInforme> columnas = Columnas();
    for (int i = 0; i < columnas.size(); ++i) {
        if (columnas.at(i).Elemento == m_seleccionada)
            return columnas.at(i).Ancho < 0 ? -1 : i;
    }
    return -1;
}

void TPaginaFormatoInforme::SeleccionarColumna(int Columna)
{
    const QList<AnchoColumnaInforme> columnas = Columnas();
    // A place outside the grid or a hidden column clears the selection, so passing -1 chooses
    // nothing.
    m_seleccionada = Columna >= 0 && Columna < columnas.size() && columnas.at(Columna).Ancho >= 0
                         ? columnas.at(Columna).Elemento
                         : QString();
    // The header knows nothing of this selection, so it has to be told to repaint for the
    // highlight to move.
    SGFormatoColumnas->horizontalHeader()->viewport()->update();
    ActualizarBotones();
}

void TPaginaFormatoInforme::FormatoClick()
{
    PanelFormatoColumnas->setVisible(FormatoColumnar->isChecked());
}

void TPaginaFormatoInforme::OrientacionApaisadaClick()
{
    PaintBox1->update();
}

void TPaginaFormatoInforme::pbAjustar_AutoClick()
{
    // The proposed width is the page less 20 mm: 297 - 20 = 277 in landscape, 210 - 20 = 190 in
    // portrait.
    QString respuesta =
        OrientacionApaisada->isChecked() ? QStringLiteral("277") : QStringLiteral("190");
    MensajePedirValor(QStringLiteral("Introduzca la anchura máxima para el ajuste: "), respuesta);
    if (respuesta.trimmed().isEmpty())
        return; // cancelled
    bool ok = false;
    // Only whole numbers pass: "19,5" or "abc" leaves ok false and leads to the warning, as do 0
    // and 1001.
    const int milimetros = respuesta.trimmed().toInt(&ok);
    if (!ok || milimetros < 1 || milimetros > formato_informe::kMaximoAjuste) {
        MensajeAviso(QStringLiteral("La anchura máxima del ajuste debe ser un número entero de "
                                    "milímetros entre 1 y %1. Las columnas no han cambiado.")
                         .arg(formato_informe::kMaximoAjuste));
        return;
    }
    QList<AnchoColumnaInforme> columnas = Columnas();
    const QList<AnchoColumnaInforme> antes = columnas;
    AjustarAnchos(columnas, milimetros, PixelsPorMilimetro());
    // A fit that alters no width announces nothing and sets no marker, so a grid not yet laid out
    // stays that way.
    if (columnas == antes)
        return;
    QHeaderView *cabecera = SGFormatoColumnas->horizontalHeader();
    {
        // Silences the sectionResized signals, so the whole fit gives one FormatoCambiado at the
        // end and not one per column.
        const QScopedValueRollback<bool> cargando(m_cargando, true);
        for (int visual = 0; visual < columnas.size(); ++visual) {
            if (columnas.at(visual).Ancho >= 0) {
                cabecera->resizeSection(cabecera->logicalIndex(visual),
                                        std::max(0, columnas.at(visual).Ancho) +
                                            formato_informe::kLinea);
            }
        }
    }
    // The marker goes first: a listener that reads GetFormatoColumnas on the signal would
    // otherwise get an empty text.
    MarcarMaquetada();
    Cambiado();
}

void TPaginaFormatoInforme::SGFormatoColumnasMouseUp()
{
    // Emits only when a marker was missing. On a grid already laid out a plain click changes
    // nothing, and a drag has been announced by the header's own signals.
    if (MarcarMaquetada())
        Cambiado();
}

void TPaginaFormatoInforme::pbMasAnchaClick()
{
    const int columna = ColumnaSeleccionada();
    if (columna < 0)
        return;
    // At 3 pixels per millimetre a column of 64 goes to 67.
    CambiarAncho(columna, Columnas().at(columna).Ancho + int(std::lround(PixelsPorMilimetro())));
}

void TPaginaFormatoInforme::pbMasEstrechaClick()
{
    const int columna = ColumnaSeleccionada();
    if (columna < 0)
        return;
    const int ancho = Columnas().at(columna).Ancho;
    // At 3 pixels per millimetre, 64 goes to 61 and 3 stops at 1. The inner min serves a column
    // already at 0: its floor is then 0, so the button for narrowing does not widen it.
    CambiarAncho(columna,
                 std::max(std::min(ancho, 1), ancho - int(std::lround(PixelsPorMilimetro()))));
}

// Hidden columns are jumped over in one step: with A, a hidden H and B, moving B left takes it
// from place 2 to 0 and gives B, A, H.
void TPaginaFormatoInforme::pbMoverIzquierdaClick()
{
    const int columna = ColumnaSeleccionada();
    const int destino = VecinaVisible(columna, -1);
    if (columna >= 0 && destino >= 0)
        MoverColumna(columna, destino);
}

void TPaginaFormatoInforme::pbMoverDerechaClick()
{
    const int columna = ColumnaSeleccionada();
    const int destino = VecinaVisible(columna, +1);
    if (columna >= 0 && destino >= 0)
        MoverColumna(columna, destino);
}

void TPaginaFormatoInforme::DibujarRegla(QPainter &Lienzo) const
{
    const QRect area = PaintBox1->rect();
    const QPalette &colores = palette();
    const double ppm = PixelsPorMilimetro();
    // The page's right edge in pixels; the area and the ticks from here on take other colours.
    const int pagina = int(std::lround(AnchoPaginaMilimetros() * ppm));
    QFont fuente(QStringLiteral("Small Fonts"));
    fuente.setPointSize(ScaleValue(7));
    Lienzo.setFont(fuente);
    Lienzo.fillRect(area, colores.color(QPalette::Base));
    if (pagina < area.width())
        Lienzo.fillRect(QRect(pagina, 0, area.width() - pagina, area.height()),
                        colores.color(QPalette::Button));
    Lienzo.setPen(colores.color(QPalette::Text));
    const int altoCentimetro = ScaleValue(13);
    const int sobreTexto = ScaleValue(9);
    for (int mm = 0; mm <= 400; ++mm) {
        // Each tick is rounded from its own millimetre instead of adding up steps, so a fractional
        // scale does not build up an error along the ruler.
        const int x = int(std::lround(mm * ppm));
        if (x > area.width())
            break;
        // Three tick lengths: long at whole centimetres, 5 pixels at half centimetres and 2 at the
        // other millimetres. So 20 is long, 25 is medium and 26 is short.
        const int alto = mm % 10 == 0 ? altoCentimetro : mm % 5 == 0 ? 5 : 2;
        // Past the page the ticks take the shade of the button face, so the page's end shows.
        Lienzo.fillRect(QRect(x, 0, 1, alto),
                        colores.color(x < pagina ? QPalette::Text : QPalette::Dark));
        if (mm % 10 != 0)
            continue;
        // The number stands two pixels right of its tick and overlaps its lower part: with sizes
        // unscaled its top is at 13 - 9 = 4. The tick at 30 mm is labelled 3.
        const QRect texto(x + 2, alto - sobreTexto, ScaleValue(40), area.height());
        Lienzo.drawText(texto, Qt::AlignLeft | Qt::AlignTop, QString::number(mm / 10));
        if (mm == 0)
            Lienzo.drawText(texto.translated(ScaleValue(7), 0), Qt::AlignLeft | Qt::AlignTop,
                            QStringLiteral("cm"));
    }
}

void TPaginaFormatoInforme::LlenarRejilla(const QList<AnchoColumnaInforme> &Columnas,
                                          bool Maquetada)
{
    {
        const QScopedValueRollback<bool> cargando(m_cargando, true);
        QHeaderView *cabecera = SGFormatoColumnas->horizontalHeader();
        // Going through zero columns drops the old items, the hidden states and any moved order,
        // so below the index i is both the logical section and the visual place.
        SGFormatoColumnas->setColumnCount(0);
        SGFormatoColumnas->setColumnCount(int(Columnas.size()));
        for (int i = 0; i < Columnas.size(); ++i) {
            const AnchoColumnaInforme &columna = Columnas.at(i);
            auto *item = new QTableWidgetItem(TituloColumna(columna.Elemento));
            item->setData(RolElemento, columna.Elemento);
            item->setData(RolMarcador, Maquetada ? formato_informe::kMarcador : QString());
            // The table takes ownership of the item.
            SGFormatoColumnas->setHorizontalHeaderItem(i, item);
            // A negative width means hidden. Other columns get one pixel more than their print
            // width, for the line: 64 makes a section of 65.
            cabecera->setSectionHidden(i, columna.Ancho < 0);
            if (columna.Ancho >= 0)
                cabecera->resizeSection(i, columna.Ancho + formato_informe::kLinea);
        }
    }
    // The chosen element may be gone from the new columns or hidden in them, and then the
    // selection is forgotten; if it is still visible it stays chosen, wherever it now stands.
    if (ColumnaSeleccionada() < 0)
        m_seleccionada.clear();
    ActualizarBotones();
}

void TPaginaFormatoInforme::CambiarAncho(int Columna, int Ancho)
{
    QHeaderView *cabecera = SGFormatoColumnas->horizontalHeader();
    {
        // Unsilenced, the resize would emit FormatoCambiado before the marker is set, and the call
        // to Cambiado below would repeat it.
        const QScopedValueRollback<bool> cargando(m_cargando, true);
        cabecera->resizeSection(cabecera->logicalIndex(Columna),
                                std::max(0, Ancho) + formato_informe::kLinea);
    }
    MarcarMaquetada();
    Cambiado();
}

void TPaginaFormatoInforme::MoverColumna(int Desde, int Hasta)
{
    // The move raises sectionMoved, whose handler queues both ColumnasMovidas and FormatoCambiado.
    // That is why Cambiado is not called here, and the marker is already set when the queued call
    // runs.
    SGFormatoColumnas->horizontalHeader()->moveSection(Desde, Hasta);
    MarcarMaquetada();
}

bool TPaginaFormatoInforme::MarcarMaquetada()
{
    bool cambiada = false;
    for (int i = 0; i < SGFormatoColumnas->columnCount(); ++i) {
        QTableWidgetItem *item = SGFormatoColumnas->horizontalHeaderItem(i);
        if (item && item->data(RolMarcador).toString() != formato_informe::kMarcador) {
            item->setData(RolMarcador, formato_informe::kMarcador);
            cambiada = true;
        }
    }
    return cambiada;
}

int TPaginaFormatoInforme::VecinaVisible(int Columna, int Paso) const
{
    // Without this test, no column (-1) plus a step of +1 would give place 0, and the first column
    // would pass for a neighbour.
    if (Columna < 0)
        return -1;
    const QList<AnchoColumnaInforme> columnas = Columnas();
    for (int i = Columna + Paso; i >= 0 && i < columnas.size(); i += Paso) {
        if (columnas.at(i).Ancho >= 0)
            return i;
    }
    return -1;
}

void TPaginaFormatoInforme::ActualizarBotones()
{
    // With nothing chosen this is -1, for which VecinaVisible also returns -1, so both move
    // buttons go off. The fit acts on the whole grid and needs only that there are columns.
    const int columna = ColumnaSeleccionada();
    pbMasAncha->setEnabled(columna >= 0);
    pbMasEstrecha->setEnabled(columna >= 0);
    pbMoverIzquierda->setEnabled(VecinaVisible(columna, -1) >= 0);
    pbMoverDerecha->setEnabled(VecinaVisible(columna, +1) >= 0);
    pbAjustar_Auto->setEnabled(SGFormatoColumnas->columnCount() > 0);
}

void TPaginaFormatoInforme::Cambiado()
{
    // FormatoCambiado is emitted from this one place, so the test covers every control and handler
    // of the page.
    if (!m_cargando)
        emit FormatoCambiado();
}
