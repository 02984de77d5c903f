/*
 * Shows a long text in a modal window, or offers it as a file when it cannot be loaded.
 * VisualizarDetalle drives the whole path: it builds a viewer on the stack, applies the font and
 * size found in the options, loads the text and only then runs the window. An exception during
 * that preparation leads to the file offer instead of the window. The memo and the browser share
 * one panel and exactly one of them is unhidden; that choice is the only record of the mode, and
 * printing follows it.
 */
#include "visor_texto.h"

#include "geometria_dialogos.h"

#include "common/conversiones_texto.h"
#include "common/escala_pantalla.h"
#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "datamodule/registro_actividad.h"
#include "marco_formularios.h"
#include "services/navegador_web.h"
#include "services/teclas_estandar.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"
#include "forms/controls.h"

#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QVBoxLayout>

// Set by the constructor. A QPointer turns null by itself when the viewer is destroyed, so the
// destructor has nothing to reset.
QPointer<TfGENEDETA> fGENEDETA;

namespace visor_texto {

// Whether Texto holds nothing but blanks and control characters.
bool enBlanco(const QString &Texto)
{
    // all_of is true for an empty range, so an empty text counts as blank too.
    return std::all_of(Texto.cbegin(), Texto.cend(),
                       [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

// Every CR LF and lone CR made LF, as the memo and the rich-text engine read lines.
QString conSaltosLF(QString Texto)
{
    // The pairs go first: replacing lone CRs before them would turn each CR LF into two line
    // breaks. "a\r\nb\rc" becomes "a\nb\nc".
    Texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Texto.replace(u'\r', u'\n');
    return Texto;
}

// A name for a file that Titulo proposes: no folder separators.
QString nombreArchivo(QString Titulo)
{
    Titulo.replace(u'/', u'_');
    Titulo.replace(u'\\', u'_');
    return Titulo.trimmed().isEmpty() ? QStringLiteral("Detalle.TXT")
                                      : Titulo + QStringLiteral(".TXT");
}

// A text the viewer could not show: offered as a file the user chooses. Nothing said when it
// cannot be written: the user was asked and chose the file himself.
void ofrecerArchivo(const QString &Texto, const QString &Titulo)
{
    // Filled in by MensajePregunta; any answer other than exactly "SI" ends here with nothing
    // written.
    QString respuesta;
    MensajePregunta(QStringLiteral("Esta información excede la capacidad de visualización. "
                                   "¿Desea guardar esta información en un archivo? "),
                    QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    QFileDialog dialogo(nullptr, QStringLiteral("Guardar la información"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.selectFile(nombreArchivo(Titulo));
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return;
    // value(0) gives an empty string for an empty selection, where indexing would be out of range.
    const QString ruta = dialogo.selectedFiles().value(0);
    if (ruta.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the chosen one only in commit(), so a
    // failed write leaves an existing file as it was.
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly))
        return;
    // Down to LF first, then up to CR LF: a direct replacement would make an existing CR LF into
    // CR CR LF. The last line gets its line break only if it lacks one, so "a\r\nb" is written as
    // "a\r\nb\r\n".
    QString lineas = conSaltosLF(Texto);
    lineas.replace(u'\n', CRLF);
    if (!lineas.endsWith(CRLF))
        lineas += CRLF;
    archivo.write(lineas.toUtf8());
    archivo.commit();
}

} // namespace visor_texto

QString TextoPlanoDeHtml(const QString &Html)
{
    QString texto = Html;
    // One pass only halves a run of line breaks, hence the inner loop: three CR LF become two,
    // then one. The size of 4 tells the CR LF pair from the LF pair.
    for (const QLatin1String doble : {QLatin1String("\r\n\r\n"), QLatin1String("\n\n")}) {
        const QString simple = doble.size() == 4 ? CRLF : QStringLiteral("\n");
        while (texto.contains(doble))
            texto.replace(doble, simple);
    }
    while (texto.contains(QLatin1String("<br><br>")))
        texto.replace(QLatin1String("<br><br>"), CRLF);
    // The rule is drawn while the tag is still in the text, before HtmlToText converts the whole.
    texto.replace(QLatin1String("<hr>"), CRLF + QString(125, u'-') + CRLF);
    return HtmlToText(texto);
}

// Builds the window in code: three stacked panels, of which the middle one takes all spare height.
// Resizing here, before the panels exist, does not reach FormResize, because Qt holds back the
// resize event of a hidden widget until just before it is shown.
TfGENEDETA::TfGENEDETA(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEDETA"));
    setObjectName(QStringLiteral("fGENEDETA"));
    QFont fuente(QStringLiteral("MS Sans Serif"));
    fuente.setPointSize(8);
    setFont(fuente);
    resize(ScaleValue(kAnchoDefecto), ScaleValue(kAltoDefecto));

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    Panel1 = new plat::Panel(this, this, QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kAltoPanelSuperior);
    Panel3 = new plat::Panel(this, this, QStringLiteral("Panel3"));
    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    PanelControl->setFixedHeight(kAltoPanelControl);
    capa->addWidget(Panel1);
    capa->addWidget(Panel3, 1);
    capa->addWidget(PanelControl);

    auto *capaSuperior = new QHBoxLayout(Panel1);
    capaSuperior->setContentsMargins(2, 2, 2, 2);
    capaSuperior->addStretch(1);
    pbImprimir = new plat::SpeedButton(this, Panel1, QStringLiteral("pbImprimir"));
    pbImprimir->setAutoRaise(true);
    pbImprimir->setText(QStringLiteral("Imprimir"));
    pbImprimir->setToolTip(QStringLiteral("Imprimir el texto"));
    pbImprimir->SetOnClick([this](QWidget &) { pbImprimirClick(); });
    capaSuperior->addWidget(pbImprimir);

    auto *capaTexto = new QVBoxLayout(Panel3);
    capaTexto->setContentsMargins(0, 0, 0, 0);
    MemoDetalle = new QPlainTextEdit(Panel3);
    MemoDetalle->setObjectName(QStringLiteral("MemoDetalle"));
    MemoDetalle->setReadOnly(true);
    MemoDetalle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    capaTexto->addWidget(MemoDetalle);
    // In the same layout as the memo and hidden from the start, so a new viewer is in plain-text
    // mode until MostrarTexto says otherwise.
    WebBrowserDetalle = new NavegadorWeb(Panel3);
    WebBrowserDetalle->setObjectName(QStringLiteral("WebBrowserDetalle"));
    WebBrowserDetalle->hide();
    capaTexto->addWidget(WebBrowserDetalle);

    pbConforme = new plat::SpeedButton(this, PanelControl, QStringLiteral("pbConforme"));
    pbConforme->setText(QStringLiteral("&Conforme"));
    QFont negrita = pbConforme->font();
    negrita.setBold(true);
    negrita.setPointSize(9);
    pbConforme->setFont(negrita);
    // PanelControl has no layout, so the button is placed by hand: y is (41 - 27) / 2 = 7, and x
    // is left to FormResize.
    pbConforme->setGeometry(0, (kAltoPanelControl - 27) / 2, 96, 27);
    pbConforme->SetOnClick([this](QWidget &) { accept(); });

    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    teclas.OnKeyPress = [this](QWidget &, QChar &Key) { FormKeyPress(Key); };

    LoadedAll();
    fGENEDETA = this;
}

TfGENEDETA::~TfGENEDETA() = default;

void TfGENEDETA::MostrarTexto(const QString &Texto, bool Html)
{
    // Tested before either control is touched, so a throw leaves the viewer's content unchanged.
    // The limit itself, 16777216 UTF-16 units, is still accepted.
    if (Texto.size() > kCaracteresMaximos)
        throw plat::Error(QStringLiteral("El texto es demasiado largo para mostrarlo."));
    const QString lineas = visor_texto::conSaltosLF(Texto);
    if (Html) {
        // From memory: no file, and the rich-text engine runs no script and fetches nothing
        // from the network.
        WebBrowserDetalle->setHtml(lineas);
        MemoDetalle->clear();
        MemoDetalle->hide();
        WebBrowserDetalle->show();
    } else {
        MemoDetalle->setPlainText(lineas);
        WebBrowserDetalle->clear();
        WebBrowserDetalle->hide();
        MemoDetalle->show();
    }
}

bool TfGENEDETA::MuestraHtml() const
{
    // isHidden reflects only an explicit hide(). isVisible would also be false while the window
    // itself is not yet shown.
    return !WebBrowserDetalle->isHidden();
}

void TfGENEDETA::AplicarFuente(const QString &Fuente)
{
    // Kept for FormShow, which passes m_fuente itself back in; QString allows that
    // self-assignment.
    m_fuente = Fuente;
    // From the font the memo would inherit: the framework's, once the form is set up.
    QFont fuente = Panel3->font();
    const QString nombre = GetElementoLista(0, Fuente, QStringLiteral(",")).trimmed();
    if (!nombre.isEmpty())
        fuente.setFamily(nombre);
    bool numero = false;
    // A failed conversion leaves numero false, so "Courier New,grande" changes the family and
    // keeps the size.
    const int puntos = GetElementoLista(1, Fuente, QStringLiteral(",")).trimmed().toInt(&numero);
    if (numero && puntos > 0)
        fuente.setPointSize(puntos);
    MemoDetalle->setFont(fuente);
}

// The order matters: the framework's set-up first, then the caller's font, then the centring,
// which reads the final widths. With no framework installed only the last two apply.
void TfGENEDETA::FormShow()
{
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->ConfigurarForm(*this);
        servicios->SetInternacionalizacion(*this, QString());
    }
    // The caller's font over the standard one the set-up gave.
    if (!m_fuente.isEmpty())
        AplicarFuente(m_fuente);
    FormResize();
}

void TfGENEDETA::FormResize()
{
    // In a panel 480 wide the 96-wide button goes to x = 192; y stays as the constructor set it.
    pbConforme->move((PanelControl->width() - pbConforme->width()) / 2, pbConforme->y());
}

void TfGENEDETA::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Esc is settled before the framework's standard keys, so it closes the viewer even with no
    // framework installed. Key is zeroed through the reference and is not passed on.
    if (Key == Qt::Key_Escape) {
        Key = 0;
        reject();
        return;
    }
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyDownStandard(this, Key, Shift, QString(), QString());
}

void TfGENEDETA::FormKeyPress(QChar &Key)
{
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyPressStandard(this, Key);
}

void TfGENEDETA::pbImprimirClick()
{
    // The dialog works on this very printer, so what the user chooses there is what ImprimirEn
    // prints to. It is declared first in order to outlive the dialog.
    QPrinter impresora(QPrinter::HighResolution);
    QPrintDialog dialogo(&impresora, this);
    dialogo.setWindowTitle(QStringLiteral("Imprimir"));
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return;
    if (!ImprimirEn(impresora))
        MensajeAviso(QStringLiteral("¡Error Imprimiendo el texto!"));
}

bool TfGENEDETA::ImprimirEn(QPrinter &Impresora) const
{
    if (MuestraHtml()) {
        WebBrowserDetalle->document()->print(&Impresora);
    } else {
        // A temporary document, so the caption can be put above the text without altering the
        // memo. It takes the memo's font to print as displayed.
        QTextDocument documento;
        documento.setDefaultFont(MemoDetalle->font());
        documento.setPlainText(windowTitle().toUpper() + QStringLiteral("\n\n") +
                               MemoDetalle->toPlainText());
        documento.print(&Impresora);
    }
    // print() returns nothing, so the printer's state afterwards is the only sign of failure.
    return Impresora.printerState() != QPrinter::Error;
}

void TfGENEDETA::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    plat::guarded([this] { FormResize(); });
}

void TfGENEDETA::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; the set-up runs only for shows the program asks for.
    if (!event->spontaneous())
        plat::guarded([this] { FormShow(); });
}

void VisualizarDetalle(const QString &Texto, const QString &Titulo, const QString &Opciones)
{
    namespace vt = visor_texto;
    if (vt::enBlanco(Texto))
        return;
    // Lives on the stack, so it is freed on every way out. It is declared outside the try block
    // and still exists, unshown, while the file is being offered.
    TfGENEDETA ventana(&plat::Component::Application());
    ventana.setWindowTitle(Titulo);
    DatosRegistroActividad::RegistrarAccesoAPrograma(&ventana, QStringLiteral("Create"));
    try {
        ventana.AplicarFuente(GetValorOpcion(QStringLiteral("Fuente"), Opciones));
        ventana.pbConforme->setFocus();
        // The scaled default size is the starting value, and only the parts of "Formato" that are
        // integers replace it: "abc,300" keeps the width and sets the height to 300.
        int ancho = ventana.width();
        int alto = ventana.height();
        LeerFormatoAnchoAlto(GetValorOpcion(QStringLiteral("Formato"), Opciones), ancho, alto);
        ventana.resize(ancho, alto);
        // After the resize, since centring depends on the final size.
        CentrarEnPantalla(ventana);
        // When the policy turns HTML into plain text, the length limit applies to the converted
        // text. The file offer below still receives the original Texto, tags included.
        const bool html = Opciones.contains(QLatin1String("Interprete=HTML"));
        if (html && Servicios().PolicyRules.contains(QLatin1String("IgnoreTEdgeBrowser")))
            ventana.MostrarTexto(TextoPlanoDeHtml(Texto), false);
        else
            ventana.MostrarTexto(Texto, html);
    } catch (const std::exception &) {
        // Too long a text, or one the memory cannot hold (std::bad_alloc): the user may keep it
        // in a file.
        vt::ofrecerArchivo(Texto, Titulo);
        return;
    }
    // Outside the try block: an exception while the window is open does not lead to the file
    // offer.
    plat::presenter().execModal(ventana);
}
