// Plain-text printing of the general data module: a tree, a text and an RTF file, written on
// the module's printer a line at a time as on a text device.
#include "impresion_textos.h"

#include "herramientas_documentos.h"

#include "texto_rtf.h"

#include "common/cp1252.h"
#include "common/mensajes.h"

#include "base/errors.h"
#include "base/presenter.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTreeWidget>

#include <cctype>
#include <functional>

namespace impresion_textos {

// Writes Lineas on Impresora in a fixed-pitch font, a new page whenever one is full. Throws
// plat::Error when the printer cannot be written on.
void imprimirLineas(QPrinter &Impresora, const QStringList &Lineas, const QString &Titulo)
{
    // The name is set before the painter begins, since the print job takes it when it starts.
    Impresora.setDocName(Titulo);
    QPainter pintor;
    if (!pintor.begin(&Impresora)) {
        throw plat::Error(QStringLiteral("La impresora \"%1\" no está disponible.")
                              .arg(Impresora.outputFileName().isEmpty()
                                       ? Impresora.printerName()
                                       : Impresora.outputFileName()));
    }
    // The indents and margins of the callers are made of blanks, so they line up only when every
    // character has the same width.
    QFont fuente = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fuente.setPointSize(10);
    pintor.setFont(fuente);
    // Measured against the printer and not the screen, so that the line height is in the units the
    // painter draws in.
    const QFontMetrics metricas(fuente, &Impresora);
    const int alto = metricas.lineSpacing();
    const int limite = pintor.viewport().height();
    // drawText takes the baseline of the text, not its top: starting at 0 would put the first line
    // above the page.
    int y = metricas.ascent();
    for (const QString &linea : Lineas) {
        // Checked before drawing and not after, so a text that just fills a page leaves no blank
        // one behind it. With a height of 1000, an ascent of 80 and a spacing of 100, ten lines
        // have baselines 80 to 980; the eleventh, at 1080, opens a page and goes back to 80.
        if (y > limite) {
            if (!Impresora.newPage())
                throw plat::Error(QStringLiteral("No se pudo empezar una página nueva."));
            y = metricas.ascent();
        }
        pintor.drawText(0, y, linea);
        y += alto;
    }
    if (!pintor.end())
        throw plat::Error(QStringLiteral("No se pudo terminar la impresión."));
}

// Whether the user confirms the print dialog on the module's printer.
bool dialogoImpresionAceptado()
{
    // The dialog works on the same printer that the callers then print on, so what the user
    // chooses there holds for the job.
    QPrintDialog dialogo(&ImpresoraModulo());
    return plat::presenter().execModal(dialogo) == QDialog::Accepted;
}

// The tree's items in order, each with its level (1 for a top-level item).
void recorrer(QTreeWidgetItem *Item, int Nivel,
              const std::function<void(QTreeWidgetItem *, int)> &Visitar)
{
    // The children are read after the visit, so Visitar must not delete the item it is given.
    Visitar(Item, Nivel);
    for (int i = 0; i < Item->childCount(); ++i)
        recorrer(Item->child(i), Nivel + 1, Visitar);
}

void recorrer(const QTreeWidget &Arbol, const std::function<void(QTreeWidgetItem *, int)> &Visitar)
{
    for (int i = 0; i < Arbol.topLevelItemCount(); ++i)
        recorrer(Arbol.topLevelItem(i), 1, Visitar);
}

// Reduces an RTF to its plain text in one pass over the bytes, with no tree of groups: the depth,
// the skipped group and the fallback counts are all the state. "{\rtf1 Hola\par}" gives "Hola" and
// a line break.
QString textoRTF(const QByteArray &Rtf)
{
    QString texto;
    int nivelOmitido = 0; // depth at which the current skipped group started (0: none)
    int nivel = 0;
    // "\ucN": the number of fallback characters that follow a "\uN" character, per group.
    QList<int> saltosUnicode{1};
    int pendientes = 0; // fallback characters still to skip after a "\uN"
    const qsizetype n = Rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = Rtf[i];
        if (c == '{') {
            ++nivel;
            // A group starts with the count of the one around it, and its own changes go when it
            // closes.
            saltosUnicode.append(saltosUnicode.constLast());
            pendientes = 0;
            continue;
        }
        if (c == '}') {
            // Compared before the level goes down, because the mark holds the level inside the
            // group. With "fonttbl" met at level 2, closing a font's group at level 3 changes
            // nothing and only the brace at level 2 ends the skipping.
            if (nivelOmitido && nivel == nivelOmitido)
                nivelOmitido = 0;
            --nivel;
            // The first entry stays even with more closing braces than opening ones, since the
            // code below reads the last entry without checking.
            if (saltosUnicode.size() > 1)
                saltosUnicode.removeLast();
            pendientes = 0;
            continue;
        }
        // Line breaks of the file are not fallback characters. A backslash goes on to the code
        // below, where a "\'xx" counts as one.
        if (pendientes > 0 && c != '\\') {
            if (c != '\r' && c != '\n')
                --pendientes;
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= n)
                break;
            const char s = Rtf[i + 1];
            if (s == '\\' || s == '{' || s == '}') {
                if (!nivelOmitido)
                    texto += QLatin1Char(s);
                ++i;
                continue;
            }
            if (s == '*') {
                // A group already being skipped keeps its outer level; taking the inner one would
                // end the skipping too early.
                if (!nivelOmitido)
                    nivelOmitido = nivel;
                ++i;
                continue;
            }
            if (s == '\'') {
                if (pendientes > 0)
                    --pendientes;
                else if (!nivelOmitido && i + 3 < n) {
                    bool ok = false;
                    const int codigo = Rtf.mid(i + 2, 2).toInt(&ok, 16);
                    if (ok)
                        texto += TextoDeAnsi(QByteArray(1, char(codigo)));
                }
                // Three here and one from the loop pass the four characters of "\'xx", whether or
                // not they gave text.
                i += 3;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && std::isalpha(static_cast<unsigned char>(Rtf[j])))
                ++j;
            const QByteArray palabra = Rtf.mid(i + 1, j - i - 1);
            const qsizetype inicioNumero = j;
            while (j < n && (Rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(Rtf[j]))))
                ++j;
            const int numero = Rtf.mid(inicioNumero, j - inicioNumero).toInt();
            // A single blank ends the control word and belongs to it; a second one is text.
            if (j < n && Rtf[j] == ' ')
                ++j;
            // The loop adds one, so reading goes on exactly at j.
            i = j - 1;
            if (palabra == "uc") {
                saltosUnicode.last() = qMax(0, numero);
                continue;
            }
            if (palabra == "u" && j > inicioNumero) {
                // A UTF-16 unit, negative above 32767, followed by its fallback characters.
                if (!nivelOmitido)
                    texto += QChar(char16_t(numero < 0 ? numero + 65536 : numero));
                pendientes = saltosUnicode.constLast();
                continue;
            }
            static const QList<QByteArray> destinos = {"fonttbl", "colortbl", "stylesheet",
                                                       "info",    "pict",     "header",
                                                       "footer",  "listtable"};
            if (destinos.contains(palabra)) {
                if (!nivelOmitido)
                    nivelOmitido = nivel;
            } else if (!nivelOmitido) {
                // Table cells end in a tab and rows in a line break, so a row stays on one line.
                // Other control words give no text.
                if (palabra == "par" || palabra == "line" || palabra == "row" ||
                    palabra == "page" || palabra == "sect")
                    texto += u'\n';
                else if (palabra == "cell")
                    texto += u'\t';
                else if (palabra == "tab")
                    texto += u'\t';
            }
            continue;
        }
        // Line breaks in the file only fold the RTF; those of the text come from the words above.
        if (c == '\r' || c == '\n')
            continue;
        if (!nivelOmitido && nivel > 0)
            texto += QLatin1Char(c);
    }
    return texto;
}

} // namespace impresion_textos

using namespace impresion_textos;

void DatosImpresionTextos::ListarOutline(QTreeWidget &Outline, const QString &Titulo)
{
    if (!dialogoImpresionAceptado())
        return;
    const QString margen(10, u' ');
    QStringList lineas{margen + QStringLiteral("LISTADO DE ") + Titulo.toUpper(), QString()};
    // Ten blanks per level: top-level items line up with the heading and their children start at
    // column 20.
    recorrer(Outline, [&](QTreeWidgetItem *Item, int Nivel) {
        lineas.append(QString(10 * Nivel, u' ') + Item->text(0));
    });
    try {
        imprimirLineas(ImpresoraModulo(), lineas, Titulo);
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("Error de impresión. Motivo: ") +
                     QString::fromUtf8(error.what()));
    }
}

void DatosImpresionTextos::ImprimirTexto(const QString &Texto, const QString &Titulo,
                                         const QString &Opciones)
{
    int margen = 0;
    // The value runs up to the next comma: "Margen=5,Otro=1" gives 5. Text that is no number gives
    // 0, and anything above 200 is cut to 200.
    if (const qsizetype inicio = Opciones.indexOf(QLatin1String("Margen=")); inicio >= 0)
        margen = qBound(0, Opciones.mid(inicio + 7).section(u',', 0, 0).trimmed().toInt(), 200);
    const QString blancos(margen, u' ');
    QStringList lineas;
    // The margin also counts as that many empty lines above the title.
    for (int i = 0; i < margen; ++i)
        lineas.append(QString());
    lineas.append(blancos + Titulo.toUpper() + blancos);
    lineas.append(QString());
    QString cuerpo = Texto;
    // The pairs go first; replacing the lone "\r" before them would turn each pair into two line
    // breaks.
    cuerpo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    cuerpo.replace(u'\r', u'\n');
    // A final line break ends the last line and does not open an empty one.
    if (cuerpo.endsWith(u'\n'))
        cuerpo.chop(1);
    for (const QString &linea : cuerpo.split(u'\n'))
        lineas.append(blancos + linea + blancos);
    try {
        imprimirLineas(ImpresoraModulo(), lineas, Titulo);
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡Error Imprimiendo el texto!"));
    }
}

bool DatosImpresionTextos::ImprimirDocumentoRTF(const QString &FullPathDocumento, const QString &)
{
    QFile archivo(FullPathDocumento);
    QString texto;
    if (archivo.open(QIODevice::ReadOnly)) {
        const QByteArray contenido = archivo.readAll();
        // The contents decide, not the file's extension.
        texto = contenido.startsWith("{\\rtf") ? textoRTF(contenido)
                                               : QString::fromLocal8Bit(contenido);
    }
    QTextDocument documento;
    documento.setPlainText(texto);
    documento.setDocumentMargin(0);
    if (!dialogoImpresionAceptado())
        return true;
    QPrinter &impresora = ImpresoraModulo();
    // Set after the dialog, so these margins replace any chosen there.
    impresora.setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Inch);
    impresora.setDocName(QFileInfo(FullPathDocumento).fileName());
    documento.print(&impresora);
    return true;
}

void DatosImpresionTextos::ImprimirDocumentoMSWord(const QString &) {}

int DatosImpresionTextos::MaxNivelOutline(const QTreeWidget &Outline)
{
    // Stays 0 for an empty tree; top-level items alone give 1.
    int maximo = 0;
    recorrer(Outline, [&](QTreeWidgetItem *, int Nivel) { maximo = std::max(maximo, Nivel); });
    return maximo;
}

void DatosImpresionTextos::EliminaHojasOutline(QTreeWidget &Outline)
{
    // Collected first and deleted afterwards, because deleting during the walk would shift the
    // children it is counting. Only the leaves of this moment go: in A with children B and C, and
    // D under C, B and D are deleted and C stays, now a leaf.
    QList<QTreeWidgetItem *> hojas;
    recorrer(Outline, [&](QTreeWidgetItem *Item, int) {
        if (Item->childCount() == 0)
            hojas.append(Item);
    });
    for (qsizetype i = hojas.size() - 1; i >= 0; --i)
        delete hojas[i];
}
