#include "texto_chat_ia.h"

#include <QList>
#include <QRegularExpression>

#include <cmath>

namespace texto_chat_ia {

namespace {

// A piece of a statement: code, which the routines may reshape, or quoted text and comments,
// which they keep as written.
struct Trozo
{
    QString Texto;
    bool Codigo = true;
};

// Where a quoted text that opens at Inicio ends (after its closing character); a doubled
// closing character is part of the text. An unclosed one runs to the end.
qsizetype FinDeCita(const QString &Sql, qsizetype Inicio, QChar Cierre)
{
    qsizetype j = Inicio + 1;
    for (;;) {
        j = Sql.indexOf(Cierre, j);
        if (j < 0)
            return Sql.size();
        if (j + 1 < Sql.size() && Sql.at(j + 1) == Cierre) {
            j += 2;
            continue;
        }
        return j + 1;
    }
}

// The statement cut into code and the rest. A "--" comment comes back as a /* */ comment, so that
// it still ends where it did once line breaks are gone.
QList<Trozo> Trozos(const QString &Sql)
{
    QList<Trozo> trozos;
    QString codigo;
    const auto apartar = [&](const QString &texto) {
        if (!codigo.isEmpty()) {
            trozos.append({codigo, true});
            codigo.clear();
        }
        trozos.append({texto, false});
    };
    const qsizetype n = Sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Sql.at(i);
        const QChar siguiente = i + 1 < n ? Sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const qsizetype fin = FinDeCita(Sql, i, c == QLatin1Char('[') ? QLatin1Char(']') : c);
            apartar(Sql.mid(i, fin - i));
            i = fin;
        } else if (c == QLatin1Char('-') && siguiente == QLatin1Char('-')) {
            qsizetype fin = i + 2;
            while (fin < n && Sql.at(fin) != QLatin1Char('\n') && Sql.at(fin) != QLatin1Char('\r'))
                ++fin;
            QString texto = Sql.mid(i + 2, fin - i - 2).trimmed();
            texto.replace(QLatin1String("*/"), QLatin1String("* /"));
            texto.replace(QLatin1String("/*"), QLatin1String("/ *"));
            apartar(QLatin1String("/* ") + texto + QLatin1String(" */"));
            i = fin;
        } else if (c == QLatin1Char('/') && siguiente == QLatin1Char('*')) {
            const qsizetype cierre = Sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype fin = cierre < 0 ? n : cierre + 2;
            apartar(Sql.mid(i, fin - i));
            i = fin;
        } else {
            codigo.append(c);
            ++i;
        }
    }
    if (!codigo.isEmpty())
        trozos.append({codigo, true});
    return trozos;
}

} // namespace

QString NormalizeLineBreaks(const QString &Texto)
{
    QString texto = Texto;
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    texto.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return texto;
}

QString CompactSQL(const QString &Sql)
{
    static const QRegularExpression ins(QStringLiteral("</?ins\\b[^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    QString texto = Sql;
    texto.remove(ins);
    QString compacto;
    compacto.reserve(texto.size());
    for (Trozo &trozo : Trozos(texto))
        compacto += trozo.Codigo ? trozo.Texto.replace(blancos, QStringLiteral(" ")) : trozo.Texto;
    return compacto.trimmed();
}

QString FormatSQL(const QString &Sql)
{
    struct Paso
    {
        QRegularExpression Patron;
        QString Sustituto;
    };
    const auto paso = [](const char *patron, const char *sustituto) {
        return Paso{QRegularExpression(QString::fromLatin1(patron),
                                       QRegularExpression::CaseInsensitiveOption),
                    QString::fromLatin1(sustituto)};
    };
    static const Paso pasos[] = {
        paso("\\s+SELECT\\s+", "\r\nSELECT "),
        paso("\\s+FROM\\s+", "\r\nFROM "),
        paso("\\s+WHERE\\s+", "\r\nWHERE "),
        paso("\\s+GROUP\\s+BY\\s+", "\r\nGROUP BY "),
        paso("\\s+HAVING\\s+", "\r\nHAVING "),
        paso("\\s+ORDER\\s+BY\\s+", "\r\nORDER BY "),
        paso("\\s+INNER\\s+JOIN\\s+", "\r\nINNER JOIN "),
        paso("\\s+LEFT\\s+JOIN\\s+", "\r\nLEFT JOIN "),
        paso("\\s+RIGHT\\s+JOIN\\s+", "\r\nRIGHT JOIN "),
        paso("\\s+FULL\\s+JOIN\\s+", "\r\nFULL JOIN "),
        paso("(?<!INNER|LEFT|RIGHT|FULL)\\s+JOIN\\s+", "\r\nJOIN "),
        paso("\\s+ON\\s+", "\r\n  ON "),
        paso("\\s+AND\\s+", "\r\n  AND "),
        paso("\\s+OR\\s+", "\r\n  OR "),
    };
    // Each step runs on the code pieces alone. A piece of code never starts or ends inside a
    // keyword and its blanks, so this matches what the steps would do on the whole text
    // outside quoted text and comments.
    QString texto;
    for (Trozo &trozo : Trozos(CompactSQL(Sql))) {
        if (trozo.Codigo) {
            for (const Paso &p : pasos)
                trozo.Texto.replace(p.Patron, p.Sustituto);
        }
        texto += trozo.Texto;
    }
    return texto.trimmed();
}

QString HtmlEscape(const QString &Texto)
{
    QString texto;
    texto.reserve(Texto.size() + Texto.size() / 8);
    for (const QChar c : Texto) {
        switch (c.unicode()) {
        case '&':
            texto += QLatin1String("&amp;");
            break;
        case '<':
            texto += QLatin1String("&lt;");
            break;
        case '>':
            texto += QLatin1String("&gt;");
            break;
        case '"':
            texto += QLatin1String("&quot;");
            break;
        case '\'':
            texto += QLatin1String("&#39;");
            break;
        default:
            texto += c;
        }
    }
    return texto;
}

QString HtmlUnescape(const QString &Texto)
{
    if (!Texto.contains(QLatin1Char('&')))
        return Texto;
    static const struct
    {
        QLatin1String Entidad;
        QChar Caracter;
    } entidades[] = {
        {QLatin1String("&lt;"), QLatin1Char('<')},   {QLatin1String("&gt;"), QLatin1Char('>')},
        {QLatin1String("&quot;"), QLatin1Char('"')}, {QLatin1String("&#39;"), QLatin1Char('\'')},
        {QLatin1String("&amp;"), QLatin1Char('&')},
    };
    QString texto;
    texto.reserve(Texto.size());
    qsizetype i = 0;
    while (i < Texto.size()) {
        bool leida = false;
        if (Texto.at(i) == QLatin1Char('&')) {
            for (const auto &e : entidades) {
                if (QStringView(Texto).mid(i).startsWith(e.Entidad)) {
                    texto += e.Caracter;
                    i += e.Entidad.size();
                    leida = true;
                    break;
                }
            }
        }
        if (!leida)
            texto += Texto.at(i++);
    }
    return texto;
}

QString FormatCoordinate(double Valor)
{
    QString escrito = QString::number(Valor, 'f', 6);
    while (escrito.endsWith(QLatin1Char('0')))
        escrito.chop(1);
    if (escrito.endsWith(QLatin1Char('.')))
        escrito.chop(1);
    if (escrito == QLatin1String("-0"))
        escrito = QStringLiteral("0");
    return escrito;
}

bool NormalizeCoordinate(const QString &Texto, double Maximo, double Minimo, QString &Resultado)
{
    Resultado.clear();
    QString texto = Texto.trimmed();
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression numero(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!numero.match(texto).hasMatch())
        return false;
    bool correcto = false;
    const double valor = texto.toDouble(&correcto);
    if (!correcto || !std::isfinite(valor) || valor > Maximo || valor < Minimo)
        return false;
    Resultado = FormatCoordinate(valor);
    return true;
}

} // namespace texto_chat_ia
