#include "texto_chat_ia.h"

#include <QRegularExpression>

#include <cmath>

namespace texto_chat_ia {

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
    texto.replace(blancos, QStringLiteral(" "));
    return texto.trimmed();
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
    QString texto = CompactSQL(Sql);
    for (const Paso &p : pasos)
        texto.replace(p.Patron, p.Sustituto);
    return texto.trimmed();
}

QString HtmlEscape(const QString &Texto)
{
    QString texto = Texto;
    texto.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    texto.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    texto.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    texto.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    texto.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return texto;
}

bool NormalizeCoordinate(const QString &Texto, double Maximo, double Minimo, QString &Resultado)
{
    Resultado.clear();
    QString texto = Texto.trimmed();
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!numero.match(texto).hasMatch())
        return false;
    bool correcto = false;
    const double valor = texto.toDouble(&correcto);
    if (!correcto || !std::isfinite(valor) || valor > Maximo || valor < Minimo)
        return false;
    QString escrito = QString::number(valor, 'f', 6);
    while (escrito.endsWith(QLatin1Char('0')))
        escrito.chop(1);
    if (escrito.endsWith(QLatin1Char('.')))
        escrito.chop(1);
    if (escrito == QLatin1String("-0"))
        escrito = QStringLiteral("0");
    Resultado = escrito;
    return true;
}

} // namespace texto_chat_ia
