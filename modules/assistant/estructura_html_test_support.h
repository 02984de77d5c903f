#pragma once

// What the tests of the chat page share: the element tree of a page's body as a browser builds
// it from what md4c and the program write, refusing what a browser would build otherwise.
//
// The HTML parser of a browser moves elements where the markup does not nest as it may: a block
// (div, pre, p, a list, a table, a heading) opened in a paragraph closes the paragraph, a link
// opened in a link closes the first one, and so on. A page whose markup meets none of those
// rules is built as written, so the tree read here is the page's. The browser test of the chat
// window holds this reader to the engine's own tree.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace estructura_html {

struct Nodo
{
    QString Nombre;                               // empty: a text
    QList<std::pair<QString, QString>> Atributos; // values decoded
    QString Texto;                                // a text's, decoded
    QList<Nodo> Hijos;

    QString Atributo(const QString &Clave) const
    {
        for (const auto &[nombre, valor] : Atributos) {
            if (nombre == Clave)
                return valor;
        }
        return QString();
    }
};

inline QString Decodificar(QStringView Texto)
{
    QString decodificado;
    decodificado.reserve(Texto.size());
    qsizetype i = 0;
    while (i < Texto.size()) {
        const qsizetype fin = Texto.at(i) == u'&' ? Texto.indexOf(u';', i) : -1;
        if (fin < 0 || fin - i > 10) {
            decodificado += Texto.at(i++);
            continue;
        }
        const QStringView entidad = Texto.sliced(i + 1, fin - i - 1);
        bool numero = false;
        uint codigo = 0;
        if (entidad.startsWith(u"#x") || entidad.startsWith(u"#X"))
            codigo = entidad.sliced(2).toUInt(&numero, 16);
        else if (entidad.startsWith(u'#'))
            codigo = entidad.sliced(1).toUInt(&numero, 10);
        if (numero) {
            const char32_t c = codigo;
            decodificado += QString::fromUcs4(&c, 1);
        } else if (entidad == u"amp") {
            decodificado += u'&';
        } else if (entidad == u"lt") {
            decodificado += u'<';
        } else if (entidad == u"gt") {
            decodificado += u'>';
        } else if (entidad == u"quot") {
            decodificado += u'"';
        } else {
            decodificado += Texto.sliced(i, fin + 1 - i);
        }
        i = fin + 1;
    }
    return decodificado;
}

inline bool Es(const QString &Nombre, std::initializer_list<const char *> Nombres)
{
    for (const char *n : Nombres) {
        if (Nombre == QLatin1String(n))
            return true;
    }
    return false;
}

// The body's content (Html) as its tree, under a node named "body". Error says why a browser
// would build another tree (or why this is no HTML of the pages), and the tree is then whatever
// was read.
inline Nodo Leer(const QString &Html, QString &Error)
{
    Nodo raiz;
    raiz.Nombre = QStringLiteral("body");
    QList<Nodo *> pila{&raiz};
    const auto fallo = [&](const QString &Motivo, qsizetype Donde) {
        if (Error.isEmpty())
            Error = Motivo + QStringLiteral(" en ") + QString::number(Donde) +
                    QStringLiteral(": ") + Html.mid(std::max<qsizetype>(0, Donde - 60), 140);
    };
    const auto abierto = [&](std::initializer_list<const char *> Nombres, bool HastaBoton) {
        for (qsizetype k = pila.size() - 1; k > 0; --k) {
            if (Es(pila[k]->Nombre, Nombres))
                return true;
            if (HastaBoton && Es(pila[k]->Nombre, {"td", "th", "table", "button", "caption"}))
                return false;
        }
        return false;
    };
    qsizetype i = 0;
    while (i < Html.size() && Error.isEmpty()) {
        if (Html.at(i) == u'>') {
            fallo(QStringLiteral("\">\" suelto"), i);
            break;
        }
        if (Html.at(i) != u'<') {
            qsizetype fin = Html.indexOf(u'<', i);
            if (fin < 0)
                fin = Html.size();
            const qsizetype cierre = Html.indexOf(u'>', i);
            if (cierre >= 0 && cierre < fin)
                fallo(QStringLiteral("\">\" suelto"), cierre);
            Nodo texto;
            texto.Texto = Decodificar(QStringView(Html).sliced(i, fin - i));
            Nodo &actual = *pila.last();
            if (actual.Nombre == QLatin1String("iframe"))
                fallo(QStringLiteral("texto dentro de un iframe"), i);
            if (!actual.Hijos.isEmpty() && actual.Hijos.last().Nombre.isEmpty())
                actual.Hijos.last().Texto += texto.Texto;
            else
                actual.Hijos.append(texto);
            i = fin;
            continue;
        }
        const qsizetype fin = Html.indexOf(u'>', i);
        if (fin < 0) {
            fallo(QStringLiteral("etiqueta sin cerrar"), i);
            break;
        }
        const QStringView etiqueta = QStringView(Html).sliced(i + 1, fin - i - 1);
        if (etiqueta.contains(u'<'))
            fallo(QStringLiteral("\"<\" dentro de una etiqueta"), i);
        if (etiqueta.startsWith(u'/')) {
            const QString nombre = etiqueta.sliced(1).toString();
            if (pila.size() == 1 || pila.last()->Nombre != nombre)
                fallo(QStringLiteral("cierre de </") + nombre +
                          QStringLiteral("> que no es el "
                                         "del elemento abierto"),
                      i);
            else
                pila.removeLast();
            i = fin + 1;
            continue;
        }
        // A start tag: its name, then name="value" pairs.
        Nodo elemento;
        qsizetype k = 0;
        while (k < etiqueta.size() && (etiqueta.at(k).isLetterOrNumber()))
            ++k;
        elemento.Nombre = etiqueta.first(k).toString();
        if (elemento.Nombre.isEmpty() || elemento.Nombre != elemento.Nombre.toLower())
            fallo(QStringLiteral("nombre de etiqueta extraño"), i);
        while (k < etiqueta.size() && Error.isEmpty()) {
            if (etiqueta.at(k) != u' ') {
                fallo(QStringLiteral("atributos mal escritos"), i);
                break;
            }
            ++k;
            qsizetype n = k;
            while (n < etiqueta.size() && (etiqueta.at(n).isLetter() || etiqueta.at(n) == u'-'))
                ++n;
            const QString nombre = etiqueta.sliced(k, n - k).toString();
            if (nombre.isEmpty() || n + 1 >= etiqueta.size() || etiqueta.at(n) != u'=' ||
                etiqueta.at(n + 1) != u'"') {
                fallo(QStringLiteral("atributo mal escrito"), i);
                break;
            }
            const qsizetype cierre = etiqueta.indexOf(u'"', n + 2);
            if (cierre < 0) {
                fallo(QStringLiteral("atributo sin cerrar"), i);
                break;
            }
            elemento.Atributos.append(
                {nombre, Decodificar(etiqueta.sliced(n + 2, cierre - n - 2))});
            k = cierre + 1;
        }
        const QString &nombre = elemento.Nombre;
        // What would make the browser's parser build another tree.
        if (Es(nombre, {"div", "p", "pre", "table", "ul", "ol", "li", "blockquote", "h1", "h2",
                        "h3", "h4", "h5", "h6", "hr", "main"}) &&
            abierto({"p"}, true))
            fallo(QStringLiteral("<") + nombre + QStringLiteral("> dentro de un párrafo"), i);
        if (nombre == QLatin1String("a") && abierto({"a"}, false))
            fallo(QStringLiteral("un enlace dentro de otro"), i);
        if (nombre == QLatin1String("button") && abierto({"button"}, false))
            fallo(QStringLiteral("un botón dentro de otro"), i);
        if (Es(nombre, {"h1", "h2", "h3", "h4", "h5", "h6"}) &&
            Es(pila.last()->Nombre, {"h1", "h2", "h3", "h4", "h5", "h6"}))
            fallo(QStringLiteral("un encabezado dentro de otro"), i);
        if (pila.last()->Nombre == QLatin1String("iframe"))
            fallo(QStringLiteral("un elemento dentro de un iframe"), i);
        pila.last()->Hijos.append(elemento);
        if (!Es(nombre, {"br", "hr", "img", "input"}))
            pila.append(&pila.last()->Hijos.last());
        i = fin + 1;
    }
    if (Error.isEmpty() && pila.size() > 1)
        fallo(QStringLiteral("<") + pila.last()->Nombre + QStringLiteral("> sin cerrar"),
              Html.size());
    return raiz;
}

// The elements of a node's content and theirs, in order: "p(strong button) div(pre)".
inline QString Esqueleto(const Nodo &N)
{
    QStringList partes;
    for (const Nodo &hijo : N.Hijos) {
        if (hijo.Nombre.isEmpty())
            continue;
        const QString dentro = Esqueleto(hijo);
        partes.append(dentro.isEmpty() ? hijo.Nombre : hijo.Nombre + u'(' + dentro + u')');
    }
    return partes.join(u' ');
}

// The texts of a node's content, in order.
inline QString Texto(const Nodo &N)
{
    QString texto = N.Texto;
    for (const Nodo &hijo : N.Hijos)
        texto += Texto(hijo);
    return texto;
}

// Every element under a node, each before its own.
inline void Elementos(const Nodo &N, QList<const Nodo *> &Lista)
{
    for (const Nodo &hijo : N.Hijos) {
        if (hijo.Nombre.isEmpty())
            continue;
        Lista.append(&hijo);
        Elementos(hijo, Lista);
    }
}

inline int Profundidad(const Nodo &N)
{
    int mayor = 0;
    for (const Nodo &hijo : N.Hijos) {
        if (!hijo.Nombre.isEmpty())
            mayor = std::max(mayor, 1 + Profundidad(hijo));
    }
    return mayor;
}

} // namespace estructura_html
