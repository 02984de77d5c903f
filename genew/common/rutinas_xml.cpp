#include "rutinas_xml.h"

#include "common/rutinas_texto.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace rutinas_xml {

// Deeper documents are refused rather than walked: the walk recurses once per level.
constexpr int kProfundidadMaxima = 256;

// The document as the walk sees it: elements with their attributes in document order, texts
// and character-data sections. Comments, processing instructions and whitespace-only text are
// not kept (a character-data section of blanks is kept: it was written as data).
struct Nodo
{
    enum class Tipo { Elemento, Texto, CData };
    Tipo tipo = Tipo::Elemento;
    QString nombre; // of an element, as written (with its prefix)
    QList<std::pair<QString, QString>> atributos;
    QString texto;
    std::vector<std::unique_ptr<Nodo>> hijos;
};

struct Documento
{
    std::unique_ptr<Nodo> raiz;
    // Every name and value of the document, to choose separators that occur in none of them.
    QString contenido;
};

void anyadirTexto(Nodo &padre, Nodo::Tipo tipo, const QString &texto)
{
    // Adjacent pieces of plain text (split by entity references) make one text, as in a tree.
    if (tipo == Nodo::Tipo::Texto && !padre.hijos.empty() &&
        padre.hijos.back()->tipo == Nodo::Tipo::Texto) {
        padre.hijos.back()->texto += texto;
        return;
    }
    auto nodo = std::make_unique<Nodo>();
    nodo->tipo = tipo;
    nodo->texto = texto;
    padre.hijos.push_back(std::move(nodo));
}

// Blanks, tabs and line breaks only, as XML counts white space.
bool soloEspacios(const QString &texto)
{
    return std::all_of(texto.cbegin(), texto.cend(),
                       [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; });
}

// Once an element is closed its texts are whole: those that are only white space go, whether
// the blanks were written as they are or as character references ("&#10;", "&#32;"), so that
// the walk gives no line for them.
void quitarTextosEnBlanco(Nodo &elemento)
{
    std::erase_if(elemento.hijos, [](const std::unique_ptr<Nodo> &hijo) {
        return hijo->tipo == Nodo::Tipo::Texto && soloEspacios(hijo->texto);
    });
}

[[noreturn]] void errorDeLectura(const QXmlStreamReader &lector)
{
    throw ErrorXML(QStringLiteral("El documento XML no está bien formado (línea %1, columna %2).")
                       .arg(lector.lineNumber())
                       .arg(lector.columnNumber()));
}

Documento leer(const QString &NombreArchivoXML, const QString &TextoXML)
{
    QByteArray bytes;
    if (!NombreArchivoXML.isEmpty()) {
        QFile archivo(NombreArchivoXML);
        if (!archivo.open(QIODevice::ReadOnly))
            throw ErrorXML(
                QStringLiteral("No se puede leer el archivo XML «%1».").arg(NombreArchivoXML));
        bytes = archivo.readAll();
    }
    QXmlStreamReader lector;
    // Names as written, prefixes included; namespace declarations are attributes like the rest,
    // in document order.
    lector.setNamespaceProcessing(false);
    if (NombreArchivoXML.isEmpty())
        lector.addData(TextoXML);
    else
        lector.addData(bytes);

    Documento documento;
    std::vector<Nodo *> abiertos;
    while (!lector.atEnd()) {
        switch (lector.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (int(abiertos.size()) >= kProfundidadMaxima) {
                throw ErrorXML(
                    QStringLiteral("El documento XML anida más de %1 elementos unos dentro de "
                                   "otros.")
                        .arg(kProfundidadMaxima));
            }
            auto nodo = std::make_unique<Nodo>();
            nodo->nombre = lector.qualifiedName().toString();
            documento.contenido += nodo->nombre;
            for (const QXmlStreamAttribute &atributo : lector.attributes()) {
                nodo->atributos.append(
                    {atributo.qualifiedName().toString(), atributo.value().toString()});
                documento.contenido += nodo->atributos.back().first + nodo->atributos.back().second;
            }
            Nodo *puntero = nodo.get();
            if (abiertos.empty())
                documento.raiz = std::move(nodo);
            else
                abiertos.back()->hijos.push_back(std::move(nodo));
            abiertos.push_back(puntero);
            break;
        }
        case QXmlStreamReader::EndElement:
            quitarTextosEnBlanco(*abiertos.back());
            abiertos.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // White space is judged on the whole text once its element closes: a piece of
            // blanks may join text beside it across a comment.
            if (abiertos.empty())
                break;
            anyadirTexto(*abiertos.back(), lector.isCDATA() ? Nodo::Tipo::CData : Nodo::Tipo::Texto,
                         lector.text().toString());
            documento.contenido += lector.text();
            break;
        default:
            break;
        }
    }
    if (lector.hasError() || !documento.raiz)
        errorDeLectura(lector);
    return documento;
}

// The highest free character from 255 down, never one that the walk's own text uses (line
// breaks, the blank, "=", "." or ":"); a character of the private use area when all are taken.
QString separadorLibre(const QString &Ocupados)
{
    const QString elegido = CaracterNoUsado(Ocupados);
    static const QString kReservados = QStringLiteral(" =.:|");
    if (!elegido.isEmpty() && elegido.at(0).unicode() >= 0x20 && !kReservados.contains(elegido))
        return elegido;
    for (char16_t codigo = 0xE000; codigo < 0xF8FF; ++codigo) {
        if (!Ocupados.contains(QChar(codigo)))
            return QString(QChar(codigo));
    }
    return QString(QChar(0xF8FF));
}

struct Separadores
{
    QString atributo;
    QString campo;
    QString crlf;
};

// CR LF, a lone CR and a lone LF each become the line-break separator.
QString sinSaltos(QString texto, const QString &SeparadorCRLF)
{
    texto.replace(QLatin1String("\r\n"), SeparadorCRLF);
    texto.replace(u'\r', SeparadorCRLF);
    texto.replace(u'\n', SeparadorCRLF);
    return texto;
}

QString ruta(const std::vector<const Nodo *> &Elementos)
{
    QStringList nombres;
    for (const Nodo *elemento : Elementos)
        nombres.append(elemento->nombre);
    return nombres.join(u'.');
}

QString pares(const Nodo &Elemento, const Separadores &s)
{
    QString texto;
    for (const auto &[nombre, valor] : Elemento.atributos)
        texto += nombre + u'=' + sinSaltos(valor, s.crlf) + s.atributo;
    return texto;
}

// The pairs of the elements from the innermost up to the root.
QString paresAscendientes(const std::vector<const Nodo *> &Elementos, const Separadores &s)
{
    QString texto;
    for (auto elemento = Elementos.rbegin(); elemento != Elementos.rend(); ++elemento)
        texto += pares(**elemento, s);
    return texto;
}

// The walk of one node whose ancestor elements, from the root down, are Ascendientes.
void recorrer(const Nodo &nodo, std::vector<const Nodo *> &Ascendientes, const Separadores &s,
              QString &Salida)
{
    switch (nodo.tipo) {
    case Nodo::Tipo::Texto:
    case Nodo::Tipo::CData:
        Salida += ruta(Ascendientes) + u' ' + paresAscendientes(Ascendientes, s) +
                  QLatin1String(nodo.tipo == Nodo::Tipo::Texto ? "Texto=" : "CData=") +
                  sinSaltos(nodo.texto, s.crlf) + s.atributo + CRLF;
        return;
    case Nodo::Tipo::Elemento:
        break;
    }
    if (!nodo.hijos.empty()) {
        Salida += CRLF + ruta(Ascendientes) + CRLF;
        Ascendientes.push_back(&nodo);
        for (const auto &hijo : nodo.hijos)
            recorrer(*hijo, Ascendientes, s, Salida);
        Ascendientes.pop_back();
    } else if (!nodo.atributos.isEmpty()) {
        Ascendientes.push_back(&nodo);
        Salida += CRLF + ruta(Ascendientes) + u' ';
        Ascendientes.pop_back();
        Salida += paresAscendientes(Ascendientes, s) + pares(nodo, s) + CRLF;
    }
}

// The walk over every element named Nombre, at any depth, in document order.
void recorrerElementos(const Nodo &nodo, const QString &Nombre,
                       std::vector<const Nodo *> &Ascendientes, const Separadores &s,
                       QString &Salida)
{
    if (nodo.tipo != Nodo::Tipo::Elemento)
        return;
    if (nodo.nombre == Nombre)
        recorrer(nodo, Ascendientes, s, Salida);
    Ascendientes.push_back(&nodo);
    for (const auto &hijo : nodo.hijos)
        recorrerElementos(*hijo, Nombre, Ascendientes, s, Salida);
    Ascendientes.pop_back();
}

// The value of the pair named Atributo (without regard to case) among pairs ended by the
// attribute separator.
QString valorDePar(const QString &Pares, const QString &Atributo, const QString &SeparadorAtributo)
{
    for (const QString &par : Pares.split(SeparadorAtributo)) {
        const qsizetype igual = par.indexOf(u'=');
        if (igual >= 0 && par.left(igual).compare(Atributo, Qt::CaseInsensitive) == 0)
            return par.mid(igual + 1);
    }
    return QString();
}

} // namespace rutinas_xml

QString GetAtributosEtiquetaXML(const QString &NombreArchivoXML, const QString &TextoXML,
                                const QString &FullQualyfiedTagName, QString &SeparadorAtributo,
                                QString &SeparadorCampo, QString &SeparadorCRLF)
{
    using namespace rutinas_xml;
    const Documento documento = leer(NombreArchivoXML, TextoXML);

    Separadores s;
    s.atributo = separadorLibre(documento.contenido);
    s.campo = separadorLibre(documento.contenido + s.atributo);
    s.crlf = separadorLibre(documento.contenido + s.atributo + s.campo);
    SeparadorAtributo = s.atributo;
    SeparadorCampo = s.campo;
    SeparadorCRLF = s.crlf;

    QString recorrido;
    std::vector<const Nodo *> ascendientes;
    recorrerElementos(*documento.raiz, FullQualyfiedTagName.section(u'.', 0, 0), ascendientes, s,
                      recorrido);
    recorrido = ReemplazarTextoRepetido(CRLF + CRLF, CRLF, recorrido);

    QString resultado;
    for (const QString &linea : recorrido.split(CRLF)) {
        if (!linea.contains(FullQualyfiedTagName))
            continue;
        if (linea == FullQualyfiedTagName) {
            resultado += CRLF;
            continue;
        }
        const qsizetype blanco = linea.indexOf(u' ');
        if (blanco < 0 || blanco == linea.size() - 1)
            continue;
        const QString subruta = linea.left(blanco).mid(FullQualyfiedTagName.size() + 1);
        if (!subruta.isEmpty())
            resultado += subruta + u':';
        resultado += linea.mid(blanco + 1) + s.campo;
    }
    QStringList lineas = LineasDeTexto(resultado);
    if (!lineas.isEmpty() && lineas.first().isEmpty())
        lineas.removeFirst();
    return TextoDeLineas(lineas);
}

QString GetValorAtributoXML(const QString &NombreArchivoXML, const QString &TextoXML,
                            const QString &Etiqueta, const QString &Atributo,
                            const QString &MatchCampo, const QString &MatchAtributo,
                            int MatchRegistro)
{
    using rutinas_xml::valorDePar;
    QString sepAtributo;
    QString sepCampo;
    QString sepCRLF;
    const QStringList registros = LineasDeTexto(GetAtributosEtiquetaXML(
        NombreArchivoXML, TextoXML, Etiqueta, sepAtributo, sepCampo, sepCRLF));
    if (registros.isEmpty())
        return QString();

    if (MatchCampo.isEmpty()) {
        const QString item = GetElementoLista(0, registros.first(), sepCampo);
        return valorDePar(item, Atributo, sepAtributo).replace(sepCRLF, CRLF);
    }
    if (MatchAtributo.isEmpty() && MatchRegistro == 0)
        return QString();
    const QString comienzo = MatchCampo + u':';
    for (int numero = 1; numero <= registros.size(); ++numero) {
        const QString &registro = registros.at(numero - 1);
        const bool candidato = MatchRegistro == 0 ? ContieneTodosLosValores(registro, MatchAtributo)
                                                  : MatchRegistro == numero;
        if (!candidato)
            continue;
        for (const QString &item : registro.split(sepCampo)) {
            if (item.startsWith(comienzo) && ContieneTodosLosValores(item, MatchAtributo))
                return valorDePar(item.mid(comienzo.size()), Atributo, sepAtributo)
                    .replace(sepCRLF, CRLF);
        }
    }
    return QString();
}

QString GetXMLNameSpace(const QString &Texto, const QString &UniversalLocation,
                        const QString &Opciones)
{
    Q_UNUSED(Opciones)
    static const QRegularExpression kDeclaracion(QStringLiteral("xmlns(.*?)=(\".*?\")"));
    const QString final = QStringLiteral("=\"") + UniversalLocation + u'"';
    QRegularExpressionMatchIterator coincidencias = kDeclaracion.globalMatch(Texto);
    while (coincidencias.hasNext()) {
        const QString declaracion = coincidencias.next().captured(0);
        if (declaracion.endsWith(final)) {
            QString prefijo = declaracion.mid(5, declaracion.size() - 5 - final.size());
            return prefijo.remove(u':');
        }
    }
    return QString();
}

bool ContieneTodosLosValores(const QString &Texto, const QString &Valores)
{
    if (Valores.isEmpty())
        return true;
    for (const QString &valor : Valores.split(u'|')) {
        if (!Texto.contains(valor))
            return false;
    }
    return true;
}
