// The PDF writer with any texts and numbers: pages of any size, fonts of any name and size,
// texts of any characters, lines and rectangles at any coordinates (NaN, infinities and values
// past any page included). The file it saves must parse: the cross-reference table points at
// each object, each stream's length is its length, and every content stream is made of
// operators, names, finite numbers a reader takes (three decimals, within a real's range) and
// literal strings whose brackets balance and whose escapes are whole, every byte of them
// printable.
#include "fuzz_support.h"

#include "pdf_sintaxis.h"
#include "pdf_vectorial_writer.h"

#include "base/errors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

namespace {

// The input read as the drawing calls' arguments.
class Lector
{
public:
    Lector(const uint8_t *d, size_t n)
        : m_d(d)
        , m_n(n)
    {}
    bool fin() const { return m_i >= m_n; }
    // Past the end this gives 0 without advancing, so a drawing call that starts near the end of
    // the input still gets all its arguments. A loop that reads must therefore test fin() to stop.
    uint8_t byte() { return m_i < m_n ? m_d[m_i++] : 0; }
    // Half the numbers are any double's bits, the other half millimetres of a page.
    double numero()
    {
        // The low bit of this first byte picks the form: odd takes eight more bytes, even takes
        // two. At least one byte is consumed while input remains, which the loops over fin()
        // depend on.
        const uint8_t tipo = byte();
        if (tipo & 1) {
            double v = 0;
            uint8_t b[sizeof v] = {};
            for (auto &x : b)
                x = byte();
            std::memcpy(&v, b, sizeof v);
            return v;
        }
        // Steps of 4.5 from -288 to 859.5, plus up to 0.255: a coarse byte of 110 and a fine byte
        // of 250 give 46 * 4.5 + 0.25 = 207.25. Coarse bytes under 64 put the point at negative
        // coordinates.
        return (int(byte()) - 64) * 4.5 + byte() / 1000.0;
    }
    QString texto()
    {
        // At most 47 bytes, cut short where the input ends. They need not be valid UTF-8: fromUtf8
        // puts replacement characters for what it cannot decode.
        const size_t largo = byte() % 48;
        QByteArray t;
        for (size_t i = 0; i < largo && !fin(); ++i)
            t += char(byte());
        return QString::fromUtf8(t);
    }
    QColor color() { return QColor(byte(), byte(), byte()); }

private:
    const uint8_t *m_d;
    size_t m_n;
    size_t m_i = 0;
};

// Shows up to 200 bytes of the file, starting 80 before the offset so that the context is seen.
// The checks below go on as if their condition held, so this must not return.
[[noreturn]] void Falla(const char *propiedad, const QByteArray &Pdf, qsizetype En)
{
    fuzz::falla(propiedad, QStringLiteral("en %1: ").arg(En) +
                               QString::fromLatin1(Pdf.mid(qMax<qsizetype>(0, En - 80), 200)));
}

bool EsBlanco(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0';
}

// A content stream: operators, names, numbers and literal strings.
void ComprobarContenido(const QByteArray &Pdf, qsizetype Inicio, qsizetype Fin)
{
    // Accepts "12", "-0.5" and "12.345"; rejects "1.", ".5", "+1", "1e5" and "1.2345". Words that
    // start with a point or a plus sign are sent to this test too, so that they fail here.
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]+(\\.[0-9]{1,3})?$"));
    qsizetype i = Inicio;
    while (i < Fin) {
        const char c = Pdf.at(i);
        if (EsBlanco(c)) {
            ++i;
            continue;
        }
        if (c == '(') {
            ++i;
            while (i < Fin && Pdf.at(i) != ')') {
                const char s = Pdf.at(i);
                // Bytes from 128 up are negative where char is signed and above 126 where it is
                // not, so one of the two comparisons rejects them on either platform.
                if (s < 32 || s > 126)
                    Falla("un byte no imprimible en una cadena", Pdf, i);
                if (s == '\\') {
                    // A backslash that is the last byte of the range gives 0 here, which matches
                    // no escape and ends in the failure below.
                    const char e = i + 1 < Fin ? Pdf.at(i + 1) : 0;
                    if (e == '(' || e == ')' || e == '\\') {
                        i += 2;
                        continue;
                    }
                    // An octal escape must have its three digits, and a first digit of at most 3
                    // keeps it within one byte: \377 is 255. Shorter forms are rejected, because a
                    // digit of the text after them would be read as part of the escape.
                    if (i + 3 < Fin && e >= '0' && e <= '3' && Pdf.at(i + 2) >= '0' &&
                        Pdf.at(i + 2) <= '7' && Pdf.at(i + 3) >= '0' && Pdf.at(i + 3) <= '7') {
                        i += 4;
                        continue;
                    }
                    Falla("un escape incompleto en una cadena", Pdf, i);
                }
                // Even balanced inner brackets must be escaped here, so the first bare closing
                // bracket is the end of the string.
                if (s == '(')
                    Falla("un paréntesis sin escape en una cadena", Pdf, i);
                ++i;
            }
            if (i >= Fin)
                Falla("una cadena sin cerrar", Pdf, i);
            ++i;
            continue;
        }
        if (c == '[' || c == ']') {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < Fin && !EsBlanco(Pdf.at(j)) && Pdf.at(j) != '(' && Pdf.at(j) != ')' &&
               Pdf.at(j) != '[' && Pdf.at(j) != ']')
            ++j;
        // The other delimiters were handled above, so an empty word means a closing bracket
        // outside a string. Without this stop, i would never advance.
        if (j == i)
            Falla("un paréntesis de cierre suelto", Pdf, i);
        const QByteArray palabra = Pdf.mid(i, j - i);
        if (palabra.front() == '/') {
            // a name
        } else if ((palabra.front() >= '0' && palabra.front() <= '9') || palabra.front() == '-' ||
                   palabra.front() == '.' || palabra.front() == '+') {
            if (!numero.match(QString::fromLatin1(palabra)).hasMatch())
                Falla("un número que no es de tres decimales", Pdf, i);
            // The pattern sets no limit on the integer digits, so a long run of them can still be
            // past what a single-precision real holds.
            const double v = palabra.toDouble();
            if (!std::isfinite(v) || std::fabs(v) > 3.4e38)
                Falla("un número fuera del alcance de un real", Pdf, i);
        } else {
            for (const char l : palabra) {
                if (!((l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z') || l == '*' || l == '\'' ||
                      l == '"'))
                    Falla("una palabra que no es un operador", Pdf, i);
            }
        }
        i = j;
    }
}

void ComprobarArchivo(const QByteArray &Pdf)
{
    if (!Pdf.startsWith("%PDF-1.4"))
        Falla("el archivo no empieza por su cabecera", Pdf, 0);
    // The last occurrence is the one a reader looks for from the end of the file; the 10 added
    // below is the length of this keyword with its line break.
    const qsizetype sx = Pdf.lastIndexOf("startxref\n");
    if (sx < 0 || !Pdf.trimmed().endsWith("%%EOF"))
        Falla("el archivo no acaba en startxref", Pdf, Pdf.size());
    bool ok = false;
    const qsizetype xref = Pdf.mid(sx + 10).split('\n').value(0).toLongLong(&ok);
    if (!ok || xref < 0 || xref >= Pdf.size() || Pdf.mid(xref, 5) != "xref\n")
        Falla("startxref no apunta a la tabla", Pdf, sx);
    const QList<QByteArray> cabecera = Pdf.mid(xref + 5).split('\n').value(0).split(' ');
    const int cuantos = cabecera.value(1).toInt();
    // The entries start after the subsection line, such as "0 6", whose second number is how many
    // there are. They have a fixed width of 20 bytes, line end included, so entry n is found by
    // adding, not by searching.
    qsizetype entrada = Pdf.indexOf('\n', xref + 5) + 1;
    for (int n = 0; n < cuantos; ++n, entrada += 20) {
        const QByteArray linea = Pdf.mid(entrada, 20);
        if (linea.size() != 20 || (!linea.endsWith("\r\n") && !linea.endsWith(" \n")))
            Falla("una entrada de la tabla que no mide 20 bytes", Pdf, entrada);
        // Entry 0 heads the list of free objects and points at no object.
        if (n == 0)
            continue;
        const qsizetype en = linea.left(10).toLongLong();
        // The number is part of the comparison: an offset that lands on the start of a different
        // object is an error too.
        if (!Pdf.mid(en).startsWith(QByteArray::number(n) + " 0 obj\n"))
            Falla("una entrada de la tabla no apunta a su objeto", Pdf, entrada);
    }
    // Each page's box: four numbers.
    static const QByteArray caja = "/MediaBox [";
    for (qsizetype m = Pdf.indexOf(caja); m >= 0; m = Pdf.indexOf(caja, m + 1)) {
        const qsizetype cierre = Pdf.indexOf(']', m);
        if (cierre < 0)
            Falla("una caja de página sin cerrar", Pdf, m);
        ComprobarContenido(Pdf, m + caja.size(), cierre);
    }
    // Each stream: its length, and the content streams' syntax.
    static const QByteArray marca = " >>\nstream\n";
    for (qsizetype s = Pdf.indexOf(marca); s >= 0; s = Pdf.indexOf(marca, s + 1)) {
        // The nearest length before the stream is taken, and all the text from it to the closing
        // ">>" must read as one number. The writer must therefore keep /Length as the last key of
        // a stream's dictionary.
        const qsizetype largo = Pdf.lastIndexOf("/Length ", s);
        const qsizetype inicio = s + marca.size();
        const qsizetype bytes = Pdf.mid(largo + 8, s - largo - 8).toLongLong(&ok);
        if (!ok || inicio + bytes > Pdf.size())
            Falla("un stream sin longitud", Pdf, s);
        qsizetype fin = inicio + bytes;
        // The line break before endstream is not counted in the length, so both forms are
        // accepted.
        if (Pdf.mid(fin, 10) != "\nendstream" && Pdf.mid(fin, 9) != "endstream")
            Falla("un stream de otra longitud que la dicha", Pdf, fin);
        // The dictionary between the object's header and the stream tells images apart: their data
        // is binary and would fail the syntax check.
        const qsizetype objeto = Pdf.lastIndexOf(" 0 obj\n", s);
        if (!Pdf.mid(objeto, s - objeto).contains("/Subtype /Image"))
            ComprobarContenido(Pdf, inicio, fin);
        // The search goes on after the data, so bytes inside a stream that look like the marker
        // are not taken for another stream.
        s = fin;
    }
}

const QString &Archivo()
{
    // Static, so one folder serves the whole run and is removed when the process ends; every input
    // uses the same path in it.
    static QTemporaryDir carpeta;
    static const QString archivo = carpeta.filePath(QStringLiteral("fuzz.pdf"));
    return archivo;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Lector l(data, size);
    plat::TPdfVectorialWriter pdf;
    int operaciones = 0;
    // The cap of 64 calls bounds the work for a long input. Nothing forces a page or a font to
    // come first, so drawing before BeginPage is exercised as well.
    while (!l.fin() && operaciones++ < 64) {
        switch (l.byte() % 6) {
        case 0:
            pdf.BeginPage(l.numero(), l.numero());
            break;
        case 1: {
            const QString nombre = l.texto();
            // From -512 to 508 in steps of 4, so zero and negative sizes reach the writer.
            const int tamano = int(int8_t(l.byte())) * 4;
            const QColor color = l.color();
            const uint8_t estilo = l.byte();
            pdf.SetFont(nombre, tamano, color, estilo & 1, estilo & 2);
            break;
        }
        case 2:
        case 3: {
            // Read into locals one by one because C++ does not fix the order in which arguments
            // are evaluated; this way x takes its bytes before y.
            const double x = l.numero();
            const double y = l.numero();
            pdf.DrawText(x, y, l.texto());
            break;
        }
        case 4: {
            const double x1 = l.numero(), y1 = l.numero(), x2 = l.numero(), y2 = l.numero();
            // Widths run from -8192 to 8128 and resolutions from -1024 to 1016. Both can be 0, a
            // case the writer must survive if it divides by the resolution.
            const int ancho = int(int8_t(l.byte())) * 64;
            const int dpi = int(int8_t(l.byte())) * 8;
            pdf.DrawLine(x1, y1, x2, y2, ancho, dpi, l.color(), plat::PenStyle(l.byte() % 3));
            break;
        }
        default: {
            const double x1 = l.numero(), y1 = l.numero(), x2 = l.numero(), y2 = l.numero();
            const int ancho = int(int8_t(l.byte())) * 64;
            const int dpi = int(int8_t(l.byte())) * 8;
            const QColor pluma = l.color();
            const QColor fondo = l.color();
            const uint8_t estilos = l.byte();
            // One byte gives both styles: 5 gives pen style 5 % 3 = 2 and brush style (5 / 3) % 2
            // = 1.
            pdf.DrawRect(x1, y1, x2, y2, 1, 1, ancho, dpi, pluma, plat::PenStyle(estilos % 3),
                         fondo, plat::BrushStyle((estilos / 3) % 2));
            break;
        }
        }
    }
    // An input that began no page gets one of A4 size in millimetres, so there is a page to save
    // and check.
    if (pdf.PageCount() == 0)
        pdf.BeginPage(210, 297);
    pdf.SaveToFile(Archivo());
    QFile archivo(Archivo());
    if (!archivo.open(QIODevice::ReadOnly))
        fuzz::falla("el archivo guardado no se abre", Archivo());
    ComprobarArchivo(archivo.readAll());

    // The syntax pieces alone, on the input read as numbers and as a text.
    Lector otro(data, size);
    // A second reader starts again at the first byte and has no cap on its turns: it goes through
    // the whole input, including what the 64 calls left unread.
    while (!otro.fin()) {
        const QByteArray n = plat::pdf::Numero(otro.numero());
        QByteArray cadena;
        plat::pdf::AnadirCadena(cadena, otro.texto());
        const QByteArray contenido = n + " 0 Td " + cadena + " Tj";
        ComprobarContenido(contenido, 0, contenido.size());
    }
    return 0;
}
