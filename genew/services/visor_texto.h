#pragma once

#include "base/component.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class NavegadorWeb;
class QPlainTextEdit;
class QPrinter;
namespace plat {
class Panel;
class SpeedButton;
} // namespace plat

// The detail text viewer "fGENEDETA": a long text shown in a modal window, either plain text in
// a read-only memo or our own HTML in the rich-text browser (from memory, with no script run and
// nothing fetched from the network). A print button sends what is shown to a printer. Each
// VisualizarDetalle makes a new viewer and frees it when the window is closed; fGENEDETA points
// at the one open.
class TfGENEDETA : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEDETA(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENEDETA() override;

    // The design size (the window's size when no "Formato=" is given, before scaling) and the
    // panels' heights, in pixels.
    static constexpr int kAnchoDefecto = 480;
    static constexpr int kAltoDefecto = 480;
    static constexpr int kAltoPanelSuperior = 33;
    static constexpr int kAltoPanelControl = 41;
    // The longest text the viewer shows, in characters; a longer one is offered as a file.
    static constexpr qsizetype kCaracteresMaximos = 16 * 1024 * 1024;

    plat::Panel *Panel1 = nullptr;
    plat::SpeedButton *pbImprimir = nullptr;
    plat::Panel *Panel3 = nullptr;
    QPlainTextEdit *MemoDetalle = nullptr;
    NavegadorWeb *WebBrowserDetalle = nullptr;
    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbConforme = nullptr;

    // Shows Texto in the memo (Html false) or as HTML in the browser; the other is hidden.
    // plat::Error when the text is longer than the viewer can show.
    void MostrarTexto(const QString &Texto, bool Html);
    // Whether the browser, not the memo, is what the viewer shows.
    bool MuestraHtml() const;
    // The memo's font from "name,size" over the standard font: an empty name keeps the family,
    // a size that is no number (or not above 0) keeps the size. Applied again after the form's
    // set-up when it is shown.
    void AplicarFuente(const QString &Fuente);

    // The event handlers.
    void FormShow();
    void FormResize();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);
    // The framework's standard search key finds this handler; it does nothing.
    Q_INVOKABLE void BuscarDatosDBEdit() {}
    // Asks for the printer (through the presenter) and prints what is shown; a printer that
    // cannot be written is warned about ("¡Error Imprimiendo el texto!").
    void pbImprimirClick();
    // Prints what is shown on Impresora: the HTML page as shown, or the caption in capitals, an
    // empty line and the memo's lines. False when the printer could not be written.
    bool ImprimirEn(QPrinter &Impresora) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_fuente;
};

// The viewer open now, while it exists.
extern QPointer<TfGENEDETA> fGENEDETA;

// Shows a long text to the user in a modal window ("fGENEDETA") titled Titulo. Opciones are
// lines and words:
//   "Fuente=name,size"     the memo's font (a size that is no number keeps the size);
//   "Formato=width,height" the window's size in pixels (each number that is no integer keeps
//                          that dimension; without it 480 x 480 scaled to the screen);
//   "Interprete=HTML"      Texto is HTML (exact case, anywhere in Opciones); under the policy
//                          rule "IgnoreTEdgeBrowser" it is shown as plain text.
// An empty or blank text opens nothing. A text the viewer cannot show (longer than
// TfGENEDETA::kCaracteresMaximos, or one that fails to load) is offered as a file instead:
// the user is asked, and on "SI" chooses where it is written (UTF-8, CR LF lines).
void VisualizarDetalle(const QString &Texto, const QString &Titulo,
                       const QString &Opciones = QString());

// The plain text of an HTML text as the viewer shows it under "IgnoreTEdgeBrowser": double line
// breaks made single, "<br><br>" a line break, "<hr>" a line of its own of 125 "-", then
// HtmlToText.
QString TextoPlanoDeHtml(const QString &Html);
