/*
 * Unpacks a zip package into a map from entry name to bytes, then walks the XML of one worksheet
 * to fill a Hoja. LeerHoja runs LeerZip first and loads styles and shared strings before the
 * sheet, because cells refer to both by index. Failures return false with the reason in the error
 * argument, and the output map or sheet may by then hold part of the data.
 */
#include "xlsx_test_reader.h"

#include <QFile>
#include <QVector>
#include <QXmlStreamReader>

#include <zlib.h>

namespace xlsxtest {

namespace {

// Builds the value byte by byte, lowest first, so host byte order and alignment don't matter: 50
// 4b 05 06 gives 0x06054b50. The caller keeps all four bytes inside the data.
quint32 leer32(const QByteArray &datos, qsizetype en)
{
    const auto *p = reinterpret_cast<const uchar *>(datos.constData() + en);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 leer16(const QByteArray &datos, qsizetype en)
{
    const auto *p = reinterpret_cast<const uchar *>(datos.constData() + en);
    return quint16(p[0] | p[1] << 8);
}

bool inflar(const QByteArray &comprimido, qint64 tamano, QByteArray &salida)
{
    // Sized up front to the declared length, so that a single inflate call with Z_FINISH can
    // complete.
    salida.resize(tamano);
    z_stream z{};
    // Negative window bits select raw deflate: zip entries carry no zlib header or checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(comprimido.constData()));
    z.avail_in = uInt(comprimido.size());
    z.next_out = reinterpret_cast<Bytef *>(salida.data());
    z.avail_out = uInt(salida.size());
    const int r = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // A stream longer than declared runs out of room before Z_STREAM_END; a shorter one fails the
    // total.
    return r == Z_STREAM_END && qint64(z.total_out) == tamano;
}

// "AB12" -> (12, 28).
QPair<int, int> referencia(const QString &ref)
{
    int columna = 0;
    int i = 0;
    // Base 26 with A as 1: for "AB12", A gives 1, B gives 1 * 26 + 2 = 28, and the rest is row 12.
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        columna = columna * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    return {ref.mid(i).toInt(), columna};
}

// The text of the element the reader stands on, with the texts of its children joined.
QString textoElemento(QXmlStreamReader &xml)
{
    QString texto;
    // Copied, because the reader's name changes with each readNext. The first end tag of this name
    // stops the loop, so the element must not nest inside itself.
    const QString fin = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters())
            texto += xml.text();
        else if (xml.isEndElement() && xml.name() == fin)
            break;
    }
    return texto;
}

} // namespace

bool LeerZip(const QString &fichero, QMap<QString, QByteArray> &entradas, QString &error)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    const QByteArray datos = f.readAll();
    // The end of the central directory: its signature, searched from the end.
    qsizetype fin = -1;
    // The record has 22 fixed bytes plus a comment of up to 65535, hence 65557. A file under 22
    // bytes skips the loop and leaves fin at -1.
    for (qsizetype i = datos.size() - 22; i >= 0 && i >= datos.size() - 65557; --i) {
        if (leer32(datos, i) == 0x06054b50) {
            fin = i;
            break;
        }
    }
    if (fin < 0) {
        error = QStringLiteral("no es un paquete zip");
        return false;
    }
    const int cuantas = leer16(datos, fin + 10);
    qsizetype en = leer32(datos, fin + 16);
    for (int n = 0; n < cuantas; ++n) {
        if (en + 46 > datos.size() || leer32(datos, en) != 0x02014b50) {
            error = QStringLiteral("directorio central dañado");
            return false;
        }
        const int metodo = leer16(datos, en + 10);
        const qint64 comprimido = leer32(datos, en + 20);
        const qint64 tamano = leer32(datos, en + 24);
        const int largoNombre = leer16(datos, en + 28);
        const int largoExtra = leer16(datos, en + 30);
        const int largoComentario = leer16(datos, en + 32);
        const qsizetype local = leer32(datos, en + 42);
        const QString nombre = QString::fromUtf8(datos.mid(en + 46, largoNombre));
        // Moves to the next directory record, past the 46 fixed bytes and three variable parts;
        // the name must be read before this.
        en += 46 + largoNombre + largoExtra + largoComentario;
        if (local + 30 > datos.size() || leer32(datos, local) != 0x04034b50) {
            error = QStringLiteral("cabecera local dañada: ") + nombre;
            return false;
        }
        // The local header has its own name and extra lengths, which can differ from the
        // directory's, so the data start is computed from these.
        const qsizetype inicio = local + 30 + leer16(datos, local + 26) + leer16(datos, local + 28);
        const QByteArray bruto = datos.mid(inicio, comprimido);
        QByteArray contenido;
        // Method 0 is stored as is and 8 is deflate; another method fails without reaching inflar.
        if (metodo == 0) {
            contenido = bruto;
        } else if (metodo != 8 || !inflar(bruto, tamano, contenido)) {
            error = QStringLiteral("no se puede descomprimir ") + nombre;
            return false;
        }
        entradas.insert(nombre, contenido);
    }
    return true;
}

bool LeerHoja(const QString &fichero, Hoja &hoja, QString &error)
{
    QMap<QString, QByteArray> entradas;
    if (!LeerZip(fichero, entradas, error))
        return false;
    const QString nombreHoja = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!entradas.contains(nombreHoja)) {
        error = QStringLiteral("el libro no tiene hoja");
        return false;
    }

    // Styles: the number format of each cell format.
    QMap<int, QString> formatos;
    QVector<int> formatoDeEstilo;
    {
        // Without this entry the reader gets empty bytes, the loop ends at once and cells fall
        // back to the general format.
        QXmlStreamReader xml(entradas.value(QStringLiteral("xl/styles.xml")));
        // Other style lists hold xf elements too, but a cell's s attribute indexes those inside
        // cellXfs, by position.
        bool enCeldas = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
                formatos.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs")) {
                enCeldas = true;
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                enCeldas = false;
            } else if (enCeldas && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
                formatoDeEstilo.append(xml.attributes().value(QLatin1String("numFmtId")).toInt());
            }
        }
    }
    QStringList compartidos;
    {
        QXmlStreamReader xml(entradas.value(QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                compartidos.append(textoElemento(xml));
        }
    }

    QXmlStreamReader xml(entradas.value(nombreHoja));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("col")) {
            const auto a = xml.attributes();
            const int desde = a.value(QLatin1String("min")).toInt();
            const int hasta = a.value(QLatin1String("max")).toInt();
            // One col element can cover a range: min 2 and max 4 give columns 2, 3 and 4 the same
            // width.
            for (int c = desde; c <= hasta; ++c)
                hoja.anchos.insert(c, a.value(QLatin1String("width")).toDouble());
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const auto a = xml.attributes();
        const QPair<int, int> donde = referencia(a.value(QLatin1String("r")).toString());
        const QString tipo = a.value(QLatin1String("t")).toString();
        const int estilo = a.value(QLatin1String("s")).toInt();
        Celda celda;
        const int id = estilo < formatoDeEstilo.size() ? formatoDeEstilo[estilo] : 0;
        // An id without a numFmt entry, such as a built-in format, is kept visible as its number:
        // 14 becomes "#14".
        celda.formato = id == 0 ? QString() : formatos.value(id, QStringLiteral("#%1").arg(id));
        QString valor;
        // Reads up to the cell's end tag, keeping text from v or is; a formula's text is passed
        // over.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() &&
                (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("is"))) {
                valor = textoElemento(xml);
            } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                break;
            }
        }
        if (tipo == QLatin1String("s")) {
            // The cell holds an index into the shared strings; one past the end gives an empty
            // text.
            celda.valor = compartidos.value(valor.toInt());
        } else {
            celda.valor = valor;
            celda.numero = tipo.isEmpty() || tipo == QLatin1String("n");
        }
        // Cells without a value are stored too, so tiene is true for a blank cell present in the
        // XML.
        hoja.celdas.insert(donde, celda);
        hoja.filas = std::max(hoja.filas, donde.first);
    }
    // Malformed XML also ends the loop above, so this check tells it apart from a complete read.
    if (xml.hasError()) {
        error = xml.errorString();
        return false;
    }
    return true;
}

} // namespace xlsxtest
