/*
 * Reads and edits option texts, their sections and separated lists. IndiceOpcion holds the
 * matching rule for names, and the list functions build on it; the text functions split their text
 * into lines, hand them to the list functions and, when setting, join them again. Sections and
 * separated lists work on the text directly.
 */
#include "opciones.h"

#include "rutinas_texto.h"

#include "base/errors.h"

qsizetype IndiceOpcion(const QString &Clave, const QStringList &Lineas)
{
    for (qsizetype i = 0; i < Lineas.size(); ++i) {
        const QString &linea = Lineas.at(i);
        const qsizetype igual = linea.indexOf(u'=');
        // Only the part before the first "=" is compared, so "Formula=A=B+1" has the name
        // "Formula". A line that starts with "=" has the empty name.
        if (igual >= 0 && QStringView(linea).left(igual).compare(Clave, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString GetValorLista(const QString &Clave, const QStringList &Lista)
{
    const qsizetype i = IndiceOpcion(Clave, Lista);
    if (i < 0)
        return QString();
    const QString &linea = Lista.at(i);
    return linea.mid(linea.indexOf(u'=') + 1);
}

void SetValorLista(const QString &Clave, const QString &Valor, QStringList &Lista)
{
    const qsizetype i = IndiceOpcion(Clave, Lista);
    // A missing name and an empty value read the same, so clearing a value drops its line.
    if (Valor.isEmpty()) {
        if (i >= 0)
            Lista.removeAt(i);
        return;
    }
    const QString linea = Clave + u'=' + Valor;
    if (i >= 0)
        Lista[i] = linea;
    else
        Lista.append(linea);
}

QString GetValorOpcion(const QString &Clave, const QString &Opciones)
{
    return GetValorLista(Clave, LineasDeTexto(Opciones));
}

QString GetValorOpcionDefecto(const QString &Clave, const QString &Opciones,
                              const QString &ValorDefecto)
{
    const QString valor = GetValorOpcion(Clave, Opciones);
    return valor.isEmpty() ? ValorDefecto : valor;
}

void SetValorOpcion(const QString &Clave, const QString &Valor, QString &Opciones)
{
    QStringList lineas = LineasDeTexto(Opciones);
    SetValorLista(Clave, Valor, lineas);
    Opciones = TextoDeLineas(lineas);
}

QString GetSeccionTexto(const QString &Seccion, const QString &Texto)
{
    if (Seccion.isEmpty())
        return Texto;
    QString seccion = Seccion;
    if (seccion.startsWith(u'[')) {
        // A name given as "[General]" loses its brackets here, as they are added again below.
        seccion.remove(u'[');
        seccion.remove(u']');
    }
    return GetTextoEntre(Texto, u'[' + seccion + u']' + CRLF, QStringLiteral("["));
}

QString InsertarElementoLista(int Posicion, const QString &Lista, const QString &Elemento,
                              const QString &Separador)
{
    const QString separador = Separador.isEmpty() ? QStringLiteral("|") : Separador;
    // An empty Lista splits into one empty element, which is dropped next, leaving 0 as the sole
    // valid position.
    QStringList elementos = Lista.split(separador);
    // A final separator closes the last element rather than opening an empty one.
    if (elementos.last().isEmpty())
        elementos.removeLast();
    if (Posicion < 0 || Posicion > elementos.size()) {
        throw plat::Error(QStringLiteral("Índice de lista fuera de límites (%1)").arg(Posicion));
    }
    elementos.insert(Posicion, Elemento);
    QString resultado;
    for (const QString &elemento : std::as_const(elementos))
        resultado += elemento + separador;
    return resultado;
}
