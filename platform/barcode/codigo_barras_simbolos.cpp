/*
 * Turns a text into the bars and spaces of a linear barcode, working in modules and wide or narrow
 * flags rather than pixels. Each encoder that takes a text checks it first and, on bad input,
 * returns early with only a message in `Motivo`; after that the pattern tables can be indexed by
 * digit or value without further tests. The elements are then appended strictly from left to right
 * through small helpers, so the order of the calls is the order of the printed symbol. Check
 * digits are added to the data before drawing, because the drawing loops read the completed data.
 * Nothing is kept between calls: the result under construction is passed along by reference.
 */
#include "barcode/codigo_barras_simbolos.h"

#include <array>

namespace plat::codigo_barras {

namespace {

// The tests compare this sentence word for word, so rewording it here means changing them too.
QString sinDatos()
{
    return QStringLiteral("No hay datos que codificar.");
}

// Accepts ASCII digits only. `QChar::isDigit` would also take the digits of other scripts, whose
// `valorDigito` lies outside 0 to 9 and would index past the ten-entry tables.
bool esDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Needs a character that `esDigito` accepts; it makes no check of its own.
int valorDigito(QChar c)
{
    return c.unicode() - u'0';
}

// The first character that is not a digit, or -1.
int primerNoDigito(const QString &texto)
{
    for (int i = 0; i < texto.size(); ++i) {
        if (!esDigito(texto.at(i)))
            return i;
    }
    return -1;
}

QString soloDigitos(const QString &simbologia, QChar caracter)
{
    return QStringLiteral("%1 solo admite dígitos: %2 no lo es.")
        .arg(simbologia, NombreCaracter(caracter));
}

// The defaults describe a narrow, normal-height element of one module. `ancho` comes before
// `largo`, so the EAN and POSTNET callers pass an explicit `false` to reach the height flag.
void anadir(Codificacion &c, bool barra, int modulos = 1, bool ancho = false, bool largo = false)
{
    c.Elementos.append(Elemento{barra, modulos, ancho, largo});
}

// --- Code 39 ------------------------------------------------------------------------------------

// The characters of Code 39 and their nine elements (bar first, then alternating), "1" wide.
struct PatronCode39
{
    char16_t Caracter;
    const char *Patron;
};

// Position 0 of a pattern is a bar, so even positions are bars and odd ones spaces: "100001001"
// for A means a wide first bar, a wide third space and a wide last bar. The `*` entry is needed
// for the start and stop characters even though `Code39` refuses it inside the text.
constexpr PatronCode39 kCode39[] = {
    {u'0', "000110100"}, {u'1', "100100001"}, {u'2', "001100001"}, {u'3', "101100000"},
    {u'4', "000110001"}, {u'5', "100110000"}, {u'6', "001110000"}, {u'7', "000100101"},
    {u'8', "100100100"}, {u'9', "001100100"}, {u'A', "100001001"}, {u'B', "001001001"},
    {u'C', "101001000"}, {u'D', "000011001"}, {u'E', "100011000"}, {u'F', "001011000"},
    {u'G', "000001101"}, {u'H', "100001100"}, {u'I', "001001100"}, {u'J', "000011100"},
    {u'K', "100000011"}, {u'L', "001000011"}, {u'M', "101000010"}, {u'N', "000010011"},
    {u'O', "100010010"}, {u'P', "001010010"}, {u'Q', "000000111"}, {u'R', "100000110"},
    {u'S', "001000110"}, {u'T', "000010110"}, {u'U', "110000001"}, {u'V', "011000001"},
    {u'W', "111000000"}, {u'X', "010010001"}, {u'Y', "110010000"}, {u'Z', "011010000"},
    {u'-', "010000101"}, {u'.', "110000100"}, {u' ', "011000100"}, {u'$', "010101000"},
    {u'/', "010100010"}, {u'+', "010001010"}, {u'%', "000101010"}, {u'*', "010010100"},
};

// Null means the character is outside the set; `Code39` relies on that to validate the text before
// it dereferences a pattern.
const char *patronCode39(QChar c)
{
    for (const PatronCode39 &p : kCode39) {
        if (p.Caracter == c.unicode())
            return p.Patron;
    }
    return nullptr;
}

// --- Interleaved 2 of 5 -------------------------------------------------------------------------

constexpr std::array<const char *, 10> kEntrelazado = {
    "00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010",
};

// --- Code 128 -----------------------------------------------------------------------------------

// Widths in modules of the six elements (bar first) of the values 0 to 105.
constexpr std::array<const char *, 106> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232",
};
// Seven elements instead of six: the extra one makes the symbol end with a bar, so Code 128 needs
// no trimming of trailing spaces.
constexpr const char *kCode128Parada = "2331112";

enum Juego { JuegoA, JuegoB, JuegoC };
// These share the number range of the data values, and their meaning depends on the current set.
// In set C, 98 and 99 are the digit pairs "98" and "99", so SHIFT is emitted only from sets A and
// B, and CODE C only when set C is not already active.
constexpr int kCodeC = 99, kCodeB = 100, kCodeA = 101, kShift = 98, kFnc1 = 102;
constexpr int kStartA = 103, kStartB = 104, kStartC = 105;

// Each call starts with a bar. Consecutive calls join correctly because a value's pattern has six
// elements and therefore ends with a space.
void anadirAnchos(Codificacion &c, const char *anchos)
{
    bool barra = true;
    for (const char *p = anchos; *p; ++p) {
        anadir(c, barra, *p - '0');
        barra = !barra;
    }
}

// --- EAN and POSTNET ----------------------------------------------------------------------------

// The seven modules of a digit in the sets A, B and C ("1" dark).
constexpr std::array<const char *, 10> kEanA = {
    "0001101", "0011001", "0010011", "0111101", "0100011",
    "0110001", "0101111", "0111011", "0110111", "0001011",
};
// The three sets are related, which helps when checking an entry: set C is set A with dark and
// light swapped, and set B is set C read backwards. For 0 that gives 0001101, 1110010 and 0100111.
constexpr std::array<const char *, 10> kEanB = {
    "0100111", "0110011", "0011011", "0100001", "0011101",
    "0111001", "0000101", "0010001", "0001001", "0010111",
};
constexpr std::array<const char *, 10> kEanC = {
    "1110010", "1100110", "1101100", "1000010", "1011100",
    "1001110", "1010000", "1000100", "1001000", "1110100",
};
// The sets of the EAN-13 digits 2 to 7, by the first digit.
constexpr std::array<const char *, 10> kParidadEan13 = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
    "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};

// Makes one element per module, so neighbouring dark modules stay separate elements instead of
// merging into a wider bar. This differs from `anadirAnchos`, where each digit is the width of a
// whole run.
void anadirModulos(Codificacion &c, const char *modulos, bool largo)
{
    for (const char *p = modulos; *p; ++p)
        anadir(c, *p == '1', 1, false, largo);
}

// The five bars of a POSTNET digit, "1" full height.
constexpr std::array<const char *, 10> kPostNet = {
    "11000", "00011", "00101", "00110", "01001", "01010", "01100", "10001", "10010", "10100",
};

// Drops the spaces after the last bar: a symbol's elements end with a bar.
void quitarEspaciosFinales(Codificacion &c)
{
    // The emptiness test must come first, since `last()` needs at least one element.
    while (!c.Elementos.isEmpty() && !c.Elementos.last().Barra)
        c.Elementos.removeLast();
}

} // namespace

QString NombreCaracter(QChar Caracter)
{
    // Half of a surrogate pair is not printable, so a character beyond the 16-bit range is named
    // by the code of its first half instead of a broken glyph.
    if (Caracter.unicode() < 32 || Caracter.unicode() == 127 || !Caracter.isPrint())
        return QStringLiteral("el carácter de código %1").arg(Caracter.unicode());
    return QStringLiteral("«%1»").arg(Caracter);
}

// The weights hang on the distance from the right end, which lets one loop serve both lengths. For
// 590123412345 the sum is 83, so the digit is 10 - 3 = 7. The outer `% 10` turns 10 into 0 when
// the sum is already a multiple of ten. The argument must hold digits only.
int DigitoControlEan(const QString &Digitos)
{
    // From the right, the last data digit weighs 3: 1, 3, 1 ... from the left over 12 digits
    // and 3, 1, 3 ... over 7.
    int suma = 0;
    const int n = Digitos.size();
    for (int i = 0; i < n; ++i)
        suma += valorDigito(Digitos.at(i)) * ((n - i) % 2 == 1 ? 3 : 1);
    return (10 - suma % 10) % 10;
}

// Weights count from the left here, so the result fits the 12-digit form, before the leading zero
// goes in. For 123456789012 the sum is 92 and the digit is 8.
int DigitoControlItf14(const QString &Digitos)
{
    int suma = 0;
    for (int i = 0; i < Digitos.size(); ++i)
        suma += valorDigito(Digitos.at(i)) * (i % 2 == 0 ? 1 : 3);
    return (10 - suma % 10) % 10;
}

int DigitoControlPostNet(const QString &Digitos)
{
    int suma = 0;
    for (const QChar c : Digitos)
        suma += valorDigito(c);
    return (10 - suma % 10) % 10;
}

Codificacion Code39(const QString &Texto)
{
    Codificacion c;
    if (Texto.isEmpty()) {
        c.Motivo = sinDatos();
        return c;
    }
    // A character outside the set is refused rather than drawn as nine narrow elements, which
    // a reader would take for a damaged or different symbol. Lower case is not turned into
    // capitals either: the symbol would then say something other than the text.
    for (const QChar ch : Texto) {
        if (ch >= u'a' && ch <= u'z') {
            c.Motivo = QStringLiteral("Code 39 no admite minúsculas (%1): escriba el texto en "
                                      "mayúsculas.")
                           .arg(NombreCaracter(ch));
            return c;
        }
        // The asterisk has a table entry, so the lookup alone would let it through; inside the
        // text it would read as the stop character.
        if (ch == u'*' || !patronCode39(ch)) {
            c.Motivo = QStringLiteral("%1 no pertenece al juego de Code 39 (dígitos, mayúsculas, "
                                      "espacio y - . $ / + %).")
                           .arg(NombreCaracter(ch));
            return c;
        }
    }
    c.Datos = Texto;
    // All characters are now known to be in the table, so the lookup in this loop cannot return
    // null. `Datos` keeps the text without the asterisks. "AB" becomes four characters of ten
    // elements, less the final gap: 39.
    const QString completo = u'*' + Texto + u'*';
    for (const QChar ch : completo) {
        const char *patron = patronCode39(ch);
        for (int i = 0; i < 9; ++i)
            anadir(c, i % 2 == 0, 1, patron[i] == '1');
        anadir(c, false); // the narrow gap between characters
    }
    quitarEspaciosFinales(c);
    return c;
}

Codificacion Entrelazado2de5(const QString &Texto)
{
    Codificacion c;
    if (Texto.isEmpty()) {
        c.Motivo = sinDatos();
        return c;
    }
    // An empty text also yields -1 here, which is why emptiness is tested separately beforehand.
    if (const int i = primerNoDigito(Texto); i >= 0) {
        c.Motivo = soloDigitos(QStringLiteral("Interleaved 2 of 5"), Texto.at(i));
        return c;
    }
    // Digits are consumed in pairs, so the length must be even; the zero goes in front, where it
    // leaves the number's value unchanged.
    c.Datos = Texto.size() % 2 ? u'0' + Texto : Texto;
    for (int i = 0; i < 4; ++i)
        anadir(c, i % 2 == 0);
    for (int i = 0; i + 1 < c.Datos.size(); i += 2) {
        // The first digit of a pair sets the bar widths and the second the widths of the spaces
        // between them. For "01", 00110 and 10001 interleave as narrow bar, wide space, narrow
        // bar, narrow space, wide bar, narrow space, wide bar, narrow space, narrow bar, wide
        // space.
        const char *barras = kEntrelazado[valorDigito(c.Datos.at(i))];
        const char *espacios = kEntrelazado[valorDigito(c.Datos.at(i + 1))];
        for (int k = 0; k < 5; ++k) {
            anadir(c, true, 1, barras[k] == '1');
            anadir(c, false, 1, espacios[k] == '1');
        }
    }
    // The stop is a wide bar, a narrow space and a narrow bar, unlike the four narrow elements of
    // the start, so a reader can tell the direction.
    anadir(c, true, 1, true);
    anadir(c, false);
    anadir(c, true);
    return c;
}

Codificacion Itf14(const QString &Texto)
{
    Codificacion c;
    if (Texto.isEmpty()) {
        c.Motivo = sinDatos();
        return c;
    }
    if (const int i = primerNoDigito(Texto); i >= 0) {
        c.Motivo = soloDigitos(QStringLiteral("ITF-14"), Texto.at(i));
        return c;
    }
    if (Texto.size() < 12 || Texto.size() > 14) {
        c.Motivo = QStringLiteral("ITF-14 necesita 12, 13 o 14 dígitos; el texto tiene %1.")
                       .arg(Texto.size());
        return c;
    }
    QString datos = Texto;
    // The two steps run in sequence: 12 digits grow to 13 here and then to 14 below. The check
    // digit has to be computed before the zero is prepended, because the zero would shift the
    // left-based weights. A text of 13 or 14 digits keeps its last digit as given.
    if (datos.size() == 12)
        datos += QChar(u'0' + DigitoControlItf14(datos));
    if (datos.size() == 13)
        datos.prepend(u'0');
    return Entrelazado2de5(datos);
}

Codificacion Code128(const QString &Texto, bool Gs1)
{
    Codificacion c;
    if (Texto.isEmpty()) {
        c.Motivo = sinDatos();
        return c;
    }
    // The three sets hold the codes 0 to 127 only; a value for anything above would lie past
    // the table's 106 entries.
    for (const QChar ch : Texto) {
        if (ch.unicode() > 127) {
            c.Motivo = QStringLiteral("%1 no se puede representar en Code 128 (solo caracteres "
                                      "ASCII, códigos 0 a 127).")
                           .arg(NombreCaracter(ch));
            return c;
        }
    }
    const int n = Texto.size();
    const auto codigo = [&](int i) { return int(Texto.at(i).unicode()); };
    // The upper bound is part of the test, so callers may ask about the position just past the end
    // and get false.
    const auto digito = [&](int i) { return i < n && esDigito(Texto.at(i)); };
    // Set C pays from four digits in a row on.
    const auto tramoEn = [&](int i) {
        return i <= n - 4 && digito(i) && digito(i + 1) && digito(i + 2) && digito(i + 3);
    };
    // The set that the characters from i on ask for: A for the first control character, B for
    // the first lower-case one; B when neither comes.
    const auto preferencia = [&](int i) {
        // The scan passes over digits, capitals and punctuation, which sets A and B share, and
        // runs on to the end of the text if nothing decides.
        for (; i < n; ++i) {
            if (codigo(i) < 32)
                return JuegoA;
            if (codigo(i) >= 96)
                return JuegoB;
        }
        return JuegoB;
    };
    const auto siguienteTramo = [&](int i) {
        for (; i < n; ++i) {
            if (tramoEn(i))
                return i;
        }
        return n;
    };

    // The values are kept in a vector sized by the text itself: a text of 280 characters that
    // needs a shift before every other character takes well over 400 values, and a fixed
    // array of that size would be overrun.
    QVector<int> &v = c.Valores;
    // Enough for a start, an FNC1, a check value and two values per character. It only avoids
    // reallocations; `append` would still grow the vector.
    v.reserve(2 * n + 4);
    Juego juego;
    // The start value already selects the set, so `juego` is set with it and the loop below emits
    // no switch for the first characters.
    if (tramoEn(0)) {
        v.append(kStartC);
        juego = JuegoC;
    } else if (preferencia(0) == JuegoB) {
        v.append(kStartB);
        juego = JuegoB;
    } else {
        v.append(kStartA);
        juego = JuegoA;
    }
    // FNC1 has to go in before the data: it takes position 1 and is counted in the check sum with
    // that weight.
    if (Gs1)
        v.append(kFnc1);

    int pos = 0;
    while (pos < n) {
        if (tramoEn(pos)) {
            if (juego != JuegoC) {
                v.append(kCodeC);
                juego = JuegoC;
            }
            // Once in set C, pairs are taken for as long as the digits last. An odd digit is left
            // for set A or B: "12345" gives 105, 12, 34, then 100 and 21.
            while (digito(pos) && digito(pos + 1)) {
                v.append(10 * valorDigito(Texto.at(pos)) + valorDigito(Texto.at(pos + 1)));
                pos += 2;
            }
        }
        if (pos >= n || pos >= siguienteTramo(pos))
            continue;
        if (preferencia(pos) == JuegoB) {
            if (juego != JuegoB) {
                v.append(kCodeB);
                juego = JuegoB;
            }
            // Stops at the next run of four digits so that the outer loop can change to set C.
            while (pos < n && !tramoEn(pos)) {
                const int k = codigo(pos);
                if (k < 32) {
                    // A lone control character costs two values with SHIFT and stays in set B. If
                    // the next deciding character is a control one too, changing to set A is
                    // preferred. The break does not advance `pos`, but the outer loop still
                    // progresses: the character at `pos` is itself a control one, so `preferencia`
                    // now answers A.
                    if (preferencia(pos + 1) == JuegoA)
                        break;
                    v.append(kShift);
                    // SHIFT makes the next value a set A one, where control characters follow the
                    // 64 printable ones: a tab, code 9, becomes 73.
                    v.append(k + 64);
                } else {
                    v.append(k - 32);
                }
                ++pos;
            }
        } else {
            if (juego != JuegoA) {
                v.append(kCodeA);
                juego = JuegoA;
            }
            while (pos < n && !tramoEn(pos)) {
                const int k = codigo(pos);
                if (k >= 96) {
                    // Mirror of the set B case. At the end of the text `preferencia` answers B, so
                    // a final lower-case letter changes the set instead of being shifted: a tab
                    // and "a" give 103, 73, 100, 65.
                    if (preferencia(pos + 1) == JuegoB)
                        break;
                    v.append(kShift);
                    v.append(k - 32);
                } else {
                    // Set A places codes 32 to 95 at values 0 to 63 and codes 0 to 31 at 64 to 95.
                    v.append(k >= 32 ? k - 32 : k + 64);
                }
                ++pos;
            }
        }
    }

    // The start value has weight 1 and each later value the weight of its position. Reducing at
    // every step keeps the sum small. For "1234", 105 + 12 leaves 14, and 14 + 2 × 34 = 82. The
    // result is below 103, hence a valid table index.
    int suma = v.first();
    for (int i = 1; i < v.size(); ++i)
        suma = (suma + i * v.at(i)) % 103;
    // `v` refers to `c.Valores`, so the check value has to be appended before the loop below for
    // its bars to be drawn.
    v.append(suma);

    c.Datos = Texto;
    for (const int valor : v)
        anadirAnchos(c, kCode128[valor]);
    anadirAnchos(c, kCode128Parada);
    return c;
}

Codificacion PostNet(const QString &Texto, int Digitos)
{
    Codificacion c;
    if (Texto.isEmpty()) {
        c.Motivo = sinDatos();
        return c;
    }
    if (const int i = primerNoDigito(Texto); i >= 0) {
        c.Motivo = soloDigitos(QStringLiteral("POSTNET"), Texto.at(i));
        return c;
    }
    // One digit more than `Digitos` is allowed because the last is then taken as the check digit
    // already present, and is kept as given.
    if (Texto.size() > Digitos + 1) {
        c.Motivo = QStringLiteral("POSTNET de %1 dígitos admite como mucho %2 (el último, el "
                                  "de control); el texto tiene %3.")
                       .arg(Digitos)
                       .arg(Digitos + 1)
                       .arg(Texto.size());
        return c;
    }
    c.Datos = Texto;
    // Shorter texts are accepted as well and are not padded. "12345" sums to 15, so 5 is appended,
    // giving 2 + 6 × 5 = 32 bars.
    if (Texto.size() <= Digitos)
        c.Datos += QChar(u'0' + DigitoControlPostNet(Texto));
    anadir(c, true, 1, false, true);
    anadir(c, false);
    for (const QChar ch : c.Datos) {
        const char *patron = kPostNet[valorDigito(ch)];
        for (int k = 0; k < 5; ++k) {
            // Height, not width, carries the data. The space after each bar also separates the
            // last digit from the closing frame bar.
            anadir(c, true, 1, false, patron[k] == '1');
            anadir(c, false);
        }
    }
    anadir(c, true, 1, false, true);
    return c;
}

Codificacion Ean(const QString &Texto)
{
    Codificacion c;
    if (Texto.isEmpty()) {
        c.Motivo = sinDatos();
        return c;
    }
    // Every character must be a digit, the first of a 13-digit text included: it chooses the
    // sets of the left half, and a letter there has no sets to choose.
    if (const int i = primerNoDigito(Texto); i >= 0) {
        c.Motivo = soloDigitos(QStringLiteral("EAN"), Texto.at(i));
        return c;
    }
    const int n = Texto.size();
    if (n != 7 && n != 8 && n != 12 && n != 13) {
        c.Motivo = QStringLiteral("EAN necesita 7 u 8 dígitos (EAN-8) o 12 o 13 (EAN-13); el "
                                  "texto tiene %1.")
                       .arg(n);
        return c;
    }
    c.Datos = Texto;
    // Must precede the size test below, which tells the formats apart by the completed length of
    // 13 or 8.
    if (n == 7 || n == 12)
        c.Datos += QChar(u'0' + DigitoControlEan(Texto));

    const bool ean13 = c.Datos.size() == 13;
    // The first EAN-13 digit gets no modules of its own; it is expressed only by the choice of
    // sets on the left. For 5901234123457, 5 selects ABBAAB for 901234, and 123457 goes on the
    // right.
    const QString izquierda = ean13 ? c.Datos.mid(1, 6) : c.Datos.left(4);
    const QString derecha = ean13 ? c.Datos.mid(7, 6) : c.Datos.mid(4, 4);
    const char *paridad = ean13 ? kParidadEan13[valorDigito(c.Datos.at(0))] : "AAAA";

    anadirModulos(c, "101", true);
    for (int i = 0; i < izquierda.size(); ++i) {
        const int d = valorDigito(izquierda.at(i));
        anadirModulos(c, paridad[i] == 'A' ? kEanA[d] : kEanB[d], false);
    }
    // The left digits end dark and the right ones begin dark, so this guard begins and ends light
    // to keep the bars apart. The total is 3 + 42 + 5 + 42 + 3 = 95 modules for EAN-13 and 67 for
    // EAN-8.
    anadirModulos(c, "01010", true);
    for (const QChar ch : derecha)
        anadirModulos(c, kEanC[valorDigito(ch)], false);
    anadirModulos(c, "101", true);
    return c;
}

Codificacion Fim(char Tipo)
{
    Codificacion c;
    // Any value other than 'A' or 'B' gets the third pattern; there is no refusal, so `Motivo`
    // stays empty, as does `Datos`.
    const char *barras = Tipo == 'A' ? "110010011" : Tipo == 'B' ? "101101101" : "110101011";
    for (int i = 0; i < 9; ++i) {
        anadir(c, barras[i] == '1');
        // Every position takes two modules, so a 0 leaves two spaces in a row. All three patterns
        // end in 1, so trimming removes just the last space and leaves 17 elements.
        anadir(c, false);
    }
    quitarEspaciosFinales(c);
    return c;
}

} // namespace plat::codigo_barras
