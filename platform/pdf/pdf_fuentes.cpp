/*
 * Embeds the used part of a TrueType font in a PDF. The constructor copies the font's tables and
 * checks their sizes and offsets, so that later reads can do without bounds checks. GlifoDe()
 * finds the glyph of a character and Usar() gives it a code in the subset; Objetos() then writes
 * the PDF objects, calling Programa() for the reduced font file. Three members describe the
 * subset: m_subconjunto goes from glyph to code, while m_usados and m_caracteres go from code to
 * glyph and character and must grow together.
 */
#include "pdf_fuentes.h"

#include "base/errors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plat::pdf {

namespace fuentes {

// TrueType numbers are big-endian: bytes 03 E8 give 1000. Reading through uchar avoids sign
// extension of bytes from 0x80 up. The offset is not checked, so the caller must know that both
// bytes exist.
quint16 u16(const QByteArray &Tabla, qsizetype En)
{
    const auto *p = reinterpret_cast<const uchar *>(Tabla.constData()) + En;
    return quint16((p[0] << 8) | p[1]);
}

// Reinterprets the same 16 bits as two's complement: 0xFF38 gives -200.
qint16 s16(const QByteArray &Tabla, qsizetype En)
{
    return qint16(u16(Tabla, En));
}

quint32 u32(const QByteArray &Tabla, qsizetype En)
{
    return (quint32(u16(Tabla, En)) << 16) | u16(Tabla, En + 2);
}

// Overwrites two bytes in place, which must already exist; anadir16() is the one that makes the
// array grow.
void poner16(QByteArray &Tabla, qsizetype En, quint16 Valor)
{
    Tabla[En] = char(Valor >> 8);
    Tabla[En + 1] = char(Valor & 0xFF);
}

void poner32(QByteArray &Tabla, qsizetype En, quint32 Valor)
{
    poner16(Tabla, En, quint16(Valor >> 16));
    poner16(Tabla, En + 2, quint16(Valor & 0xFFFF));
}

void anadir16(QByteArray &Destino, quint16 Valor)
{
    Destino += char(Valor >> 8);
    Destino += char(Valor & 0xFF);
}

void anadir32(QByteArray &Destino, quint32 Valor)
{
    anadir16(Destino, quint16(Valor >> 16));
    anadir16(Destino, quint16(Valor & 0xFFFF));
}

// The TrueType check sum: the table as big-endian 32-bit words, zero-padded, added up.
quint32 sumaControl(const QByteArray &Datos)
{
    quint32 suma = 0;
    // Rounds up so that a last incomplete word counts. Bytes 00 00 00 01 02 make two words,
    // 0x00000001 and 0x02000000, with the sum 0x02000001; the sum wraps at 32 bits, as the format
    // expects.
    const qsizetype palabras = (Datos.size() + 3) / 4;
    for (qsizetype i = 0; i < palabras; ++i) {
        quint32 palabra = 0;
        for (int b = 0; b < 4; ++b) {
            const qsizetype en = i * 4 + b;
            palabra = (palabra << 8) | (en < Datos.size() ? uchar(Datos[en]) : 0u);
        }
        suma += palabra;
    }
    return suma;
}

// Writes the low 16 bits as four digits; higher bits are dropped, so larger characters must be
// split by anadirUtf16() first.
void anadirHex16(QByteArray &Destino, quint32 Valor)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    Destino += kHex[(Valor >> 12) & 0xF];
    Destino += kHex[(Valor >> 8) & 0xF];
    Destino += kHex[(Valor >> 4) & 0xF];
    Destino += kHex[Valor & 0xF];
}

// The character as UTF-16BE in hexadecimal, a pair of surrogates above the basic plane.
void anadirUtf16(QByteArray &Destino, char32_t Caracter)
{
    // U+1F600, for example, comes out as D83DDE00.
    if (Caracter > 0xFFFF) {
        anadirHex16(Destino, QChar::highSurrogate(Caracter));
        anadirHex16(Destino, QChar::lowSurrogate(Caracter));
    } else {
        anadirHex16(Destino, Caracter);
    }
}

// Thousandths of the em, as PDF widths and the descriptor's measures are given.
int milesimas(int Unidades, int PorEm)
{
    // With 2048 units per em, 1229 units give 600. The product is a double, so it cannot overflow
    // an int.
    return int(std::lround(Unidades * 1000.0 / PorEm));
}

// Diccionario must be empty or end in a space, since /Length follows it directly. The length
// counts Datos alone, not the line break added before endstream.
QByteArray flujo(const QByteArray &Diccionario, const QByteArray &Datos)
{
    QByteArray texto = "<< ";
    texto += Diccionario;
    texto += "/Length ";
    texto += QByteArray::number(Datos.size());
    texto += " >>\nstream\n";
    texto += Datos;
    texto += "\nendstream";
    return texto;
}

} // namespace fuentes

using namespace fuentes;

CaraIncrustada::CaraIncrustada(const QRawFont &Fuente)
    : m_fuente(Fuente)
{
    QString nombre = Fuente.familyName();
    const QString estilo = Fuente.styleName();
    // An upright, normal style adds nothing to the name; others follow a hyphen.
    if (!estilo.isEmpty() && estilo.compare(QLatin1String("Regular"), Qt::CaseInsensitive) != 0 &&
        estilo.compare(QLatin1String("Book"), Qt::CaseInsensitive) != 0)
        nombre += u'-' + estilo;
    for (const QChar c : std::as_const(nombre)) {
        // Blanks, characters outside ASCII and the delimiters of PDF syntax are dropped, because
        // the name is written into the objects unescaped. "Open Sans" in "Bold Italic" becomes
        // OpenSans-BoldItalic.
        if (c.unicode() > 32 && c.unicode() < 127 &&
            !QByteArrayView("()<>[]{}/%#").contains(char(c.unicode())))
            m_nombre += char(c.unicode());
    }
    if (m_nombre.isEmpty())
        m_nombre = "Fuente";

    m_glyf = Fuente.fontTable("glyf");
    if (m_glyf.isEmpty())
        return; // outlines in another format (CFF): not embeddable as TrueType
    m_head = Fuente.fontTable("head");
    m_hhea = Fuente.fontTable("hhea");
    m_maxp = Fuente.fontTable("maxp");
    m_hmtx = Fuente.fontTable("hmtx");
    m_loca = Fuente.fontTable("loca");
    m_cvt = Fuente.fontTable("cvt ");
    m_fpgm = Fuente.fontTable("fpgm");
    m_prep = Fuente.fontTable("prep");
    m_os2 = Fuente.fontTable("OS/2");
    m_post = Fuente.fontTable("post");

    const auto fallo = [&](const char *Motivo) {
        return Error(QStringLiteral("La fuente %1 no se puede incluir en el PDF: %2")
                         .arg(QString::fromLatin1(m_nombre), QString::fromLatin1(Motivo)));
    };
    // These sizes cover the furthest fields read below: offset 50 of head, 34 of hhea and 4 of
    // maxp, two bytes each.
    if (m_head.size() < 54 || m_hhea.size() < 36 || m_maxp.size() < 6)
        throw fallo("le faltan las tablas head, hhea o maxp");
    m_unidades = u16(m_head, 18);
    // 16 is the least the TrueType format allows; the check also keeps milesimas() from dividing
    // by zero.
    if (m_unidades < 16)
        throw fallo("unidades por eme no válidas");
    m_locaLarga = s16(m_head, 50) != 0;
    m_glifos = u16(m_maxp, 4);
    m_metricas = u16(m_hhea, 34);
    if (m_glifos == 0 || m_metricas == 0 || m_metricas > m_glifos)
        throw fallo("número de glifos no válido");
    // The first m_metricas glyphs have four bytes, advance and left side bearing; the rest have
    // just a two-byte bearing. With 100 glyphs and 98 metrics that is 392 + 4 = 396 bytes.
    if (m_hmtx.size() < qsizetype(m_metricas) * 4 + qsizetype(m_glifos - m_metricas) * 2)
        throw fallo("la tabla hmtx está incompleta");
    // One entry more than there are glyphs, because each glyph ends where the next one starts.
    if (m_loca.size() < qsizetype(m_glifos + 1) * (m_locaLarga ? 4 : 2))
        throw fallo("la tabla loca está incompleta");
    // Every glyph's bytes within glyf and in order, so that glifo() needs no checks.
    const auto posicion = [&](int G) -> quint32 {
        // The short format stores half the offset: an entry of 150 means byte 300.
        return m_locaLarga ? u32(m_loca, qsizetype(G) * 4)
                           : quint32(u16(m_loca, qsizetype(G) * 2)) * 2;
    };
    quint32 anterior = 0;
    for (int g = 0; g <= m_glifos; ++g) {
        const quint32 p = posicion(g);
        // Equal neighbours are allowed: they mark a glyph without an outline, such as the space.
        if (p < anterior || p > quint32(m_glyf.size()))
            throw fallo("la tabla loca no corresponde a glyf");
        anterior = p;
    }
    // 0 means "not in the subset yet". Glyph 0, the font's mark for a missing character, takes
    // code 0 just below, so 0 also serves as the answer when a glyph cannot be used.
    m_subconjunto.assign(size_t(m_glifos), 0);
    m_usados << 0;
    m_caracteres << 0;
    m_embebible = true;
}

// Returns 0 when the font lacks the character or gives an index beyond its own glyph count, so the
// result can go straight to Usar().
quint16 CaraIncrustada::GlifoDe(char32_t Caracter) const
{
    QChar unidades[2];
    int n = 1;
    if (Caracter > 0xFFFF) {
        unidades[0] = QChar(QChar::highSurrogate(Caracter));
        unidades[1] = QChar(QChar::lowSurrogate(Caracter));
        n = 2;
    } else {
        unidades[0] = QChar(char16_t(Caracter));
    }
    quint32 glifos[2] = {0, 0};
    int cuantos = 2;
    if (!m_fuente.glyphIndexesForChars(unidades, n, glifos, &cuantos) || cuantos < 1)
        return 0;
    return glifos[0] < quint32(m_glifos) ? quint16(glifos[0]) : 0;
}

// Returns the code to write in the PDF text for a glyph, adding it on first use. If glyph 36 is
// the first one used, it gets code 1 and keeps it in later calls.
quint16 CaraIncrustada::Usar(quint16 Glifo, char32_t Caracter)
{
    if (Glifo == 0 || Glifo >= m_glifos)
        return 0;
    quint16 &codigo = m_subconjunto[Glifo];
    if (codigo == 0) {
        if (m_usados.size() >= 0xFFFF)
            return 0; // the two-byte codes are all taken
        codigo = quint16(m_usados.size());
        m_usados << Glifo;
        m_caracteres << Caracter;
    } else if (m_caracteres[codigo] == 0) {
        m_caracteres[codigo] = Caracter;
    }
    return codigo;
}

int CaraIncrustada::Ancho(quint16 Glifo) const
{
    // Glyphs past the last full metric share its advance width.
    const int metrica = Glifo < m_metricas ? Glifo : m_metricas - 1;
    return milesimas(u16(m_hmtx, qsizetype(metrica) * 4), m_unidades);
}

// Returns the outline bytes as the font stores them; the result is empty for a glyph without an
// outline.
QByteArray CaraIncrustada::glifo(quint16 Glifo) const
{
    const quint32 inicio = m_locaLarga ? u32(m_loca, qsizetype(Glifo) * 4)
                                       : quint32(u16(m_loca, qsizetype(Glifo) * 2)) * 2;
    const quint32 fin = m_locaLarga ? u32(m_loca, qsizetype(Glifo) * 4 + 4)
                                    : quint32(u16(m_loca, qsizetype(Glifo) * 2 + 2)) * 2;
    return m_glyf.mid(inicio, fin - inicio);
}

QByteArray CaraIncrustada::Programa()
{
    // The glyphs in subset order; a composite glyph's parts join the subset as they are met,
    // and its copy names them by their subset codes.
    QByteArray glyf;
    QByteArray loca;
    // m_usados may grow inside the loop, so its size is read again on each pass; parts that are
    // composite themselves are thereby processed too.
    for (qsizetype i = 0; i < m_usados.size(); ++i) {
        anadir32(loca, quint32(glyf.size()));
        QByteArray datos = glifo(m_usados[i]);
        // A negative contour count marks a composite glyph. Its components start after the 10-byte
        // header, which holds that count and the bounding box.
        if (datos.size() >= 10 && s16(datos, 0) < 0) {
            qsizetype en = 10;
            while (en + 4 <= datos.size()) {
                const quint16 banderas = u16(datos, en);
                const quint16 parte = u16(datos, en + 2);
                if (parte < m_glifos) {
                    quint16 &codigo = m_subconjunto[parte];
                    // A part already in the subset keeps its code, so a repeated call adds no
                    // duplicates. Parts have no character of their own here, hence the 0 in
                    // m_caracteres.
                    if (codigo == 0 && parte != 0 && m_usados.size() < 0xFFFF) {
                        codigo = quint16(m_usados.size());
                        m_usados << parte;
                        m_caracteres << 0;
                    }
                    poner16(datos, en + 2, codigo);
                }
                // Flags and glyph index take 4 bytes before the arguments. Flags of 0x0023 mean
                // word arguments, no scale and more to come, so the next component starts 8 bytes
                // further on.
                en += 4 + ((banderas & 0x0001) ? 4 : 2); // the arguments: words or bytes
                if (banderas & 0x0008)
                    en += 2; // one scale
                else if (banderas & 0x0040)
                    en += 4; // x and y scales
                else if (banderas & 0x0080)
                    en += 8; // a two by two matrix
                if (!(banderas & 0x0020))
                    break; // no more components
            }
        }
        glyf += datos;
        // Keeps every glyph's start on a multiple of four; the loca entries include this padding.
        while (glyf.size() % 4)
            glyf += '\0';
    }
    anadir32(loca, quint32(glyf.size()));
    // Readers want the table even when every glyph used is blank (spaces only).
    if (glyf.isEmpty())
        glyf = QByteArray(4, '\0');

    const auto n = quint16(m_usados.size());
    // Every subset glyph gets a full four-byte metric, which is why hhea is given n as its number
    // of metrics below.
    QByteArray hmtx;
    for (const quint16 g : std::as_const(m_usados)) {
        const int metrica = g < m_metricas ? g : m_metricas - 1;
        anadir16(hmtx, u16(m_hmtx, qsizetype(metrica) * 4));
        // Past the full metrics, the bearings form an array of their own: with 98 metrics, glyph
        // 99 is read at 98 * 4 + 2 = 394.
        const qint16 lado =
            g < m_metricas ? s16(m_hmtx, qsizetype(g) * 4 + 2)
                           : s16(m_hmtx, qsizetype(m_metricas) * 4 + qsizetype(g - m_metricas) * 2);
        anadir16(hmtx, quint16(lado));
    }
    QByteArray head = m_head;
    poner32(head, 8, 0);  // checkSumAdjustment, set below
    poner16(head, 50, 1); // long loca
    QByteArray hhea = m_hhea;
    poner16(hhea, 34, n);
    QByteArray maxp = m_maxp;
    poner16(maxp, 4, n);

    struct Tabla
    {
        const char *etiqueta;
        QByteArray datos;
    };
    std::vector<Tabla> tablas;
    const auto anadir = [&](const char *Etiqueta, const QByteArray &Datos) {
        // cvt, fpgm and prep are optional in a font; an empty one gets no directory entry.
        if (!Datos.isEmpty())
            tablas.push_back({Etiqueta, Datos});
    };
    // In the order of their tags, as the table directory must list them.
    anadir("cvt ", m_cvt);
    anadir("fpgm", m_fpgm);
    anadir("glyf", glyf);
    anadir("head", head);
    anadir("hhea", hhea);
    anadir("hmtx", hmtx);
    anadir("loca", loca);
    anadir("maxp", maxp);
    anadir("prep", m_prep);

    const auto cuantas = quint16(tablas.size());
    // The directory header wants the largest power of two not above the table count, and its
    // exponent. Nine tables give 8 and 3, so the three fields below are 128, 3 and 16.
    quint16 potencia = 1;
    quint16 exponente = 0;
    while (potencia * 2 <= cuantas) {
        potencia *= 2;
        ++exponente;
    }
    QByteArray archivo;
    anadir32(archivo, 0x00010000);
    anadir16(archivo, cuantas);
    anadir16(archivo, quint16(potencia * 16));
    anadir16(archivo, exponente);
    anadir16(archivo, quint16(cuantas * 16 - potencia * 16));
    // The first table follows the 12-byte header and the 16-byte entries: with nine tables, at
    // 156.
    quint32 desplazamiento = 12 + 16 * quint32(cuantas);
    qsizetype entradaHead = 0;
    for (const Tabla &t : tablas) {
        archivo.append(t.etiqueta, 4);
        anadir32(archivo, sumaControl(t.datos));
        anadir32(archivo, desplazamiento);
        anadir32(archivo, quint32(t.datos.size()));
        if (qstrncmp(t.etiqueta, "head", 4) == 0)
            entradaHead = desplazamiento;
        // The directory states the true length, but the next offset counts the padding: a table of
        // 54 bytes takes up 56.
        desplazamiento += quint32((t.datos.size() + 3) & ~qsizetype(3));
    }
    for (const Tabla &t : tablas) {
        archivo += t.datos;
        while (archivo.size() % 4)
            archivo += '\0';
    }
    // The adjustment comes from the sum of the whole file, taken while its own field is still 0,
    // so it has to be the last change. The subtraction wraps at 32 bits by design.
    poner32(archivo, entradaHead + 8, 0xB1B0AFBAu - sumaControl(archivo));
    return archivo;
}

// Returns five objects that refer to each other by number, so the caller must number them
// consecutively from Primero in the order returned. With Primero at 10, the descriptor is 12 and
// the font program 13.
QVector<QByteArray> CaraIncrustada::Objetos(int Primero, const QByteArray &Etiqueta)
{
    // The program first: it may add the parts of composite glyphs to the subset.
    const QByteArray programa = Programa();
    const QByteArray nombre = Etiqueta + '+' + m_nombre;
    const auto ref = [&](int Desde) { return QByteArray::number(Primero + Desde) + " 0 R"; };

    // Identity-H reads the text as two-byte codes, and the identity map below uses them directly
    // as glyph numbers of the embedded program. The page text must therefore hold the codes from
    // Usar(), not the font's original glyph numbers.
    QByteArray tipo0 = "<< /Type /Font /Subtype /Type0 /BaseFont /" + nombre +
                       " /Encoding /Identity-H /DescendantFonts [" + ref(1) + "] /ToUnicode " +
                       ref(4) + " >>";

    QByteArray cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + nombre +
                     " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                     ">> /FontDescriptor " +
                     ref(2) + " /CIDToGIDMap /Identity /W [0 [";
    // The list starts at code 0 and follows m_usados, so each width falls on its own code,
    // composite parts included.
    for (qsizetype i = 0; i < m_usados.size(); ++i) {
        if (i > 0)
            cid += ' ';
        cid += QByteArray::number(Ancho(m_usados[i]));
    }
    cid += "]] >>";

    const int ascenso = milesimas(s16(m_hhea, 4), m_unidades);
    const int descenso = milesimas(s16(m_hhea, 6), m_unidades);
    // The capital height exists from version 2 of the OS/2 table on; otherwise the ascent stands
    // in.
    const int capitales =
        m_os2.size() >= 90 && u16(m_os2, 0) >= 2 ? milesimas(s16(m_os2, 88), m_unidades) : ascenso;
    // The angle is a signed 16.16 fixed-point number: 0xFFF40000 gives -12.0.
    const double angulo = m_post.size() >= 8 ? qint32(u32(m_post, 4)) / 65536.0 : 0.0;
    QByteArray descriptor =
        "<< /Type /FontDescriptor /FontName /" + nombre + " /Flags 4 /FontBBox [" +
        QByteArray::number(milesimas(s16(m_head, 36), m_unidades)) + ' ' +
        QByteArray::number(milesimas(s16(m_head, 38), m_unidades)) + ' ' +
        QByteArray::number(milesimas(s16(m_head, 40), m_unidades)) + ' ' +
        QByteArray::number(milesimas(s16(m_head, 42), m_unidades)) + "] /ItalicAngle " +
        QByteArray::number(angulo, 'f', 1) + " /Ascent " + QByteArray::number(ascenso) +
        " /Descent " + QByteArray::number(descenso) + " /CapHeight " +
        QByteArray::number(capitales) + " /StemV 80 /FontFile2 " + ref(3) + " >>";

    QByteArray mapa = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QVector<qsizetype> conCaracter;
    // Leaves out code 0 and the codes without a character, such as parts that joined through a
    // composite glyph.
    for (qsizetype i = 1; i < m_caracteres.size(); ++i) {
        if (m_caracteres[i] != 0)
            conCaracter << i;
    }
    // At most 100 entries a block.
    for (qsizetype desde = 0; desde < conCaracter.size(); desde += 100) {
        // 250 characters make blocks of 100, 100 and 50.
        const qsizetype hasta = std::min(conCaracter.size(), desde + 100);
        mapa += QByteArray::number(hasta - desde) + " beginbfchar\n";
        for (qsizetype k = desde; k < hasta; ++k) {
            mapa += '<';
            // Each line pairs a code with its text: code 1 for "A" gives <0001> <0041>.
            anadirHex16(mapa, quint32(conCaracter[k]));
            mapa += "> <";
            anadirUtf16(mapa, m_caracteres[conCaracter[k]]);
            mapa += ">\n";
        }
        mapa += "endbfchar\n";
    }
    mapa += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";

    // This order must match the offsets given to ref() above. /Length1 is the size of the font
    // program before any compression, here the same as /Length.
    return {tipo0, cid, descriptor,
            flujo("/Length1 " + QByteArray::number(programa.size()) + ' ', programa),
            flujo(QByteArray(), mapa)};
}

} // namespace plat::pdf
