/*
 * Turns per-table search settings into one line of text and back. The stored text is a
 * comma-separated list of table entries, each a key, a colon and a run of "(short key:value)"
 * groups, as in "T1:(A:100)(B:5),T2:(A:5)". To read a setting, find the table's value first, then
 * look up the short key inside it; to write, build the groups and then substitute the table's
 * value. Percent codes keep separators inside a value from being taken for structure.
 */
#include "busqueda/configuracion_busqueda.h"

#include "common/conversiones_texto.h"
#include "datamodule/nombres_tablas.h"

namespace configuracion_busqueda {

// The characters that separate the stored text's parts, and "%" itself.
bool reservado(QChar c)
{
    return c == u'%' || c == u',' || c == u':' || c == u'(' || c == u')' || c == u'=' ||
           c == u'\r' || c == u'\n';
}

int hexadecimal(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

// The entries of the stored text: (table key, value), in order.
QList<std::pair<QString, QString>> entradas(const QString &Almacenado)
{
    // Only the first colon splits an entry, so "T1:(A:5)" gives "T1" and "(A:5)"; pieces without a
    // colon are dropped.
    QList<std::pair<QString, QString>> lista;
    for (const QString &entrada : Almacenado.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype dos = entrada.indexOf(u':');
        if (dos < 0)
            continue;
        lista.append({entrada.left(dos).trimmed(), entrada.mid(dos + 1)});
    }
    return lista;
}

} // namespace configuracion_busqueda

using namespace configuracion_busqueda;

const QList<AjusteBusqueda> &AjustesBusqueda()
{
    // Each row holds the name, the default and the choices separated by CR LF; the list is built
    // on the first call and shared afterwards.
    static const QList<AjusteBusqueda> ajustes = {
        {QStringLiteral("Número Máximo de Registros a Mostrar"), QStringLiteral("100"),
         QStringLiteral("100\r\n1000\r\n10000\r\nTodos")},
        {QStringLiteral("Tiempo de Espera Máximo"), QStringLiteral("5"),
         QStringLiteral("1\r\n5\r\n15\r\n30\r\nIlimitado")},
        {QStringLiteral("Modalidad de Búsqueda por Defecto"), QStringLiteral("Auto"),
         QStringLiteral("Auto\r\nDirecta\r\nComprehensiva\r\nRestrictiva\r\nLimitada\r\nFiltrado")},
        {QStringLiteral("Mostrar Resultados Siempre"), QStringLiteral("NO"),
         QStringLiteral("SI\r\nNO")},
        {QStringLiteral("Formato de Rejilla"), QStringLiteral("Auto"),
         QStringLiteral("Auto\r\nPersonalizado")},
    };
    return ajustes;
}

QStringList ConfiguracionInicialBusqueda()
{
    QStringList lineas;
    for (const AjusteBusqueda &a : AjustesBusqueda())
        lineas.append(a.Nombre + u'=' + a.Defecto);
    return lineas;
}

QString ClaveCortaAjuste(const QString &Nombre)
{
    return GetAcronimoParametroCfg(Nombre);
}

QString ClaveTablaBusqueda(const QString &NombreTabla)
{
    // Anything from the first "(" on is cut before the name lookup, since a parenthesis belongs to
    // the groups.
    return DatosNombresTablas::NombreTablaOriginal(NombreTabla.section(u'(', 0, 0)).trimmed();
}

QString CodificarValorAjuste(const QString &Valor)
{
    QString codificado;
    for (const QChar c : Valor) {
        // Every reserved character is below 0x100, so two hex digits suffice: "," becomes "%2C"
        // and "%" becomes "%25".
        if (reservado(c))
            codificado +=
                u'%' + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            codificado += c;
    }
    return codificado;
}

QString DecodificarValorAjuste(const QString &Valor)
{
    QString texto;
    for (qsizetype i = 0; i < Valor.size(); ++i) {
        // A "%" without two hex digits after it is copied as it stands. Decoded output is not
        // scanned again, so "%2541" yields "%41", not "A".
        if (Valor[i] == u'%' && i + 2 < Valor.size() && hexadecimal(Valor[i + 1]) >= 0 &&
            hexadecimal(Valor[i + 2]) >= 0) {
            texto += QChar(hexadecimal(Valor[i + 1]) * 16 + hexadecimal(Valor[i + 2]));
            i += 2;
        } else {
            texto += Valor[i];
        }
    }
    return texto;
}

QString ValorTablaBusqueda(const QString &Almacenado, const QString &ClaveTabla)
{
    for (const auto &[clave, valor] : entradas(Almacenado)) {
        if (clave.compare(ClaveTabla, Qt::CaseInsensitive) == 0)
            return valor;
    }
    return QString();
}

QString SustituirValorTablaBusqueda(const QString &Almacenado, const QString &ClaveTabla,
                                    const QString &Valor)
{
    // Rewriting from the parsed list also discards empty or colonless pieces. Valor goes in
    // unencoded, so a raw comma in it would split the entry on the next read.
    QList<std::pair<QString, QString>> lista = entradas(Almacenado);
    bool sustituida = false;
    for (auto &[clave, valor] : lista) {
        if (clave.compare(ClaveTabla, Qt::CaseInsensitive) == 0) {
            valor = Valor;
            sustituida = true;
            break;
        }
    }
    if (!sustituida)
        lista.append({ClaveTabla, Valor});
    QStringList partes;
    for (const auto &[clave, valor] : std::as_const(lista))
        partes.append(clave + u':' + valor);
    return partes.join(u',');
}

bool LeerAjusteTabla(const QString &ValorTabla, const QString &ClaveCorta, QString &Valor)
{
    // Including "(" and ":" stops a short key from matching the end of a longer one, or text
    // within an encoded value.
    const QString marca = u'(' + ClaveCorta + u':';
    const qsizetype inicio = ValorTabla.indexOf(marca);
    if (inicio < 0)
        return false;
    const qsizetype desde = inicio + marca.size();
    const qsizetype fin = ValorTabla.indexOf(u')', desde);
    // Without a closing ")", the rest of the text is taken. Valor is left untouched when the key
    // is absent.
    Valor = DecodificarValorAjuste(ValorTabla.mid(desde, fin < 0 ? -1 : fin - desde));
    return true;
}

QString ValorTablaDeAjustes(const QList<std::pair<QString, QString>> &Ajustes)
{
    QString valor;
    for (const auto &[clave, dato] : Ajustes)
        valor += u'(' + clave + u':' + CodificarValorAjuste(dato) + u')';
    return valor;
}
