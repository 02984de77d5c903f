/*
 * Recognizes references such as "OF:1234/20" inside plain text and cuts them into parts. A request
 * for a part first narrows a joined pair to the one reference that part reads, then checks that
 * the reference is of the fitting kind, and cuts the element out last. The functions keep no
 * state, and a part that does not apply comes back as empty text rather than as an error.
 */
#include "referencias_documento.h"

#include "common/rutinas_texto.h"

#include <QStringList>

namespace referencias_documento {

bool contiene(const QString &Texto, const char *Prefijo)
{
    return Texto.contains(QLatin1String(Prefijo));
}

// The reference a part reads: with two joined by ",", "PP" and "LPP" read the first, every
// other part the second (up to a further ",").
QString referenciaDeParte(const QString &Parte, const QString &Referencia)
{
    // A lone reference serves whichever part is asked for, so "PP" of "PP:7/1" gives "7" without a
    // comma.
    if (!Referencia.contains(u','))
        return Referencia;
    if (Parte == QLatin1String("PP") || Parte == QLatin1String("LPP"))
        return Referencia.section(u',', 0, 0);
    return Referencia.section(u',', 1, 1);
}

// Drops three characters without looking at them, so callers test the kind first. For "OF:1234/20"
// the rest is "1234/20": element 0 is "1234", element 1 is "20".
QString sinPrefijo(const QString &R, int Elemento)
{
    return GetElementoLista(Elemento, R.mid(3), QStringLiteral("/"));
}

// Splits at the first "/" alone: "UC:5/2/1" gives "2/1", and "UC:5" gives empty text.
QString trasPrimeraBarra(const QString &R)
{
    const qsizetype barra = R.indexOf(u'/');
    return barra < 0 ? QString() : R.mid(barra + 1);
}

} // namespace referencias_documento

bool EsReferenciaOF(const QString &Texto)
{
    return referencias_documento::contiene(Texto, "OF:");
}
bool EsReferenciaII(const QString &Texto)
{
    return referencias_documento::contiene(Texto, "II:");
}
bool EsReferenciaOT(const QString &Texto)
{
    return referencias_documento::contiene(Texto, "OT:");
}
bool EsReferenciaUC(const QString &Texto)
{
    return referencias_documento::contiene(Texto, "UC:");
}
bool EsReferenciaUE(const QString &Texto)
{
    return referencias_documento::contiene(Texto, "UE:");
}
bool EsReferenciaUI(const QString &Texto)
{
    return referencias_documento::contiene(Texto, "UI:");
}
bool EsReferenciaPP(const QString &Texto)
{
    return referencias_documento::contiene(Texto, "PP:");
}
bool EsReferenciaRE(const QString &Texto)
{
    return referencias_documento::contiene(Texto, "RE:");
}
bool EsReferenciaPC(const QString &Texto)
{
    return referencias_documento::contiene(Texto, "PC:");
}
bool EsReferenciaAL(const QString &Texto)
{
    return referencias_documento::contiene(Texto, "AL:");
}
bool EsReferenciaOE(const QString &Texto)
{
    return referencias_documento::contiene(Texto, "OE:");
}
bool EsReferenciaRU(const QString &Texto)
{
    return referencias_documento::contiene(Texto, "RU:");
}

bool EsReferenciaSinPrefijo(const QString &Texto)
{
    // "AL:" is not among them: a warehouse reference counts as a plain value here.
    static const char *const kPrefijos[] = {
        "OF:", "UC:", "UE:", "UI:", "OT:", "OE:", "II:", "RE:", "PP:", "PC:", "RU:"};
    // The empty text holds no prefix either, so without this test it would pass for a plain value.
    if (Texto.isEmpty())
        return false;
    for (const char *prefijo : kPrefijos) {
        if (referencias_documento::contiene(Texto, prefijo))
            return false;
    }
    return true;
}

QString GetParteReferencia(const QString &Parte, const QString &Referencia)
{
    using namespace referencias_documento;
    // Must come before the tests of a kind, which search the whole text. On the unsplit
    // "PP:7/1,OF:1234/20", "OF" would pass its test and then cut "7" out of the first reference
    // instead of "1234".
    const QString R = referenciaDeParte(Parte, Referencia);
    if (Parte.compare(QLatin1String("Doc"), Qt::CaseInsensitive) == 0) {
        const QString documento = GetElementoLista(0, R, QStringLiteral("/"));
        const qsizetype dosPuntos = documento.indexOf(u':');
        // Cutting at the colon, not at a fixed width, lets "1234/7" without a prefix still give
        // "1234".
        return dosPuntos < 0 ? documento : documento.mid(dosPuntos + 1);
    }
    // The line follows the first "/", so the prefix needs no stripping. "OF:1234" has no such
    // element and gives empty text.
    if (Parte.compare(QLatin1String("Lin"), Qt::CaseInsensitive) == 0 ||
        Parte == QLatin1String("LPP"))
        return GetElementoLista(1, R, QStringLiteral("/"));

    // Part, the test of its kind, and the element of the reference without its prefix.
    struct Regla
    {
        const char *parte;
        bool (*esDeTipo)(const QString &);
        int elemento;
    };
    static const Regla kReglas[] = {
        {"OF", EsReferenciaOF, 0},  {"SEC", EsReferenciaOF, 1}, {"OE", EsReferenciaOE, 0},
        {"LEX", EsReferenciaOE, 1}, {"PP", EsReferenciaPP, 0},  {"RE", EsReferenciaRE, 0},
        {"II", EsReferenciaII, 0},  {"PC", EsReferenciaPC, 0},  {"AL", EsReferenciaAL, 0},
    };
    for (const Regla &regla : kReglas) {
        // The matching row decides the result even when the kind does not fit: "SEC" of "PP:7/1"
        // ends here with empty text.
        if (Parte == QLatin1String(regla.parte))
            return regla.esDeTipo(R) ? sinPrefijo(R, regla.elemento) : QString();
    }
    // Four prefixes carry this number between the colon and the first "/", so "UC:5/2/1" answers
    // "5" here and "2/1" when asked for "UC".
    if (Parte == QLatin1String("OT")) {
        const bool deTransformacion =
            EsReferenciaOT(R) || EsReferenciaUC(R) || EsReferenciaUE(R) || EsReferenciaUI(R);
        return deTransformacion ? sinPrefijo(R, 0) : QString();
    }
    if (Parte == QLatin1String("UC"))
        return EsReferenciaUC(R) ? trasPrimeraBarra(R) : QString();
    if (Parte == QLatin1String("UE"))
        return EsReferenciaUE(R) ? trasPrimeraBarra(R) : QString();
    if (Parte == QLatin1String("UI"))
        return EsReferenciaUI(R) ? trasPrimeraBarra(R) : QString();
    return QString();
}
