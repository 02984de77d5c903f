// Texts by language: the Spanish texts of captions and messages looked up in the general
// database's table TXIDIOMA (Idioma, ClaveTexto, Texto) and kept in the run's cache.
#include "textos_idioma.h"

#include "sentencias_sql.h"

#include "common/literales_sql.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/database.h"

#include "base/component.h"
#include "sql/identifiers.h"

#include <vector>

namespace textos_idioma {

// The run's translation cache and log lines, owned by the services form.
class TextosEstadoServicios : public plat::Component
{
public:
    using plat::Component::Component;
    CacheIdioma cache;
    QStringList lineasLog;
};

TextosEstadoServicios &estado()
{
    ServiciosAplicacion &servicios = Aplicacion();
    const QString nombre = QStringLiteral("TextosIdiomaYLog");
    if (auto *estado =
            servicios.PropietarioComponentes().FindComponentOf<TextosEstadoServicios>(nombre))
        return *estado;
    auto *estado = new TextosEstadoServicios(
        &servicios.PropietarioComponentes()); // owned by the services form
    estado->SetName(nombre);
    return *estado;
}

QString claveCache(const QString &idioma, const QString &clave)
{
    return idioma.toCaseFolded() + QChar(0x1f) + clave.toCaseFolded();
}

// One lookup: its language, whether it always asks the database, and whether a statement failed
// (what a failed lookup left out is not remembered as having no translation).
struct TextosBusqueda
{
    QString idioma;
    bool buscarEnBD = false;
    bool fallo = false;
};

// The collation clause that ends every lookup statement: the collation of TXIDIOMA, made
// accent-insensitive; nothing when none is known or when it is not a plain name.
QString intercalacion()
{
    if (!plat::sql::isPlainIdentifier(Servicios().IntercalacionTextos))
        return QString();
    QString nombre = Servicios().IntercalacionTextos;
    const qsizetype as = nombre.indexOf(QLatin1String("_AS"));
    if (as >= 0)
        nombre.replace(as, 3, QStringLiteral("_AI"));
    return QStringLiteral(" COLLATE ") + nombre;
}

// A single value of a lookup statement on the general database; empty, with the failure noted,
// when the statement fails (the runner has reported it).
QString valor(const QString &sentencia, TextosBusqueda &busqueda)
{
    const ResultadoSentenciaSQL resultado = DatosSentencias::EjecutarSentenciaSQL(
        sentencia + intercalacion(), QStringLiteral("DatabaseGeneral"), QStringLiteral("XML"));
    if (!resultado.Correcto) {
        busqueda.fallo = true;
        return QString();
    }
    return resultado.Texto;
}

QString condicionIdioma(const TextosBusqueda &busqueda)
{
    return QStringLiteral("SELECT TOP 1 %1 FROM TXIDIOMA   WHERE Idioma = ") +
           TextoLiteralSQL(busqueda.idioma);
}

// The translation of Clave as TXIDIOMA holds it, word for word; empty when there is none.
QString directa(const QString &clave, TextosBusqueda &busqueda)
{
    if (clave.isEmpty())
        return QString();
    CacheIdioma &cache = CacheTextosIdioma();
    const CacheIdioma::Entrada *entrada = cache.Buscar(busqueda.idioma, clave);
    if (entrada && !busqueda.buscarEnBD)
        return entrada->Texto;
    // A text that is already the translation of another is not translated again.
    if (!entrada && cache.EsTraduccion(busqueda.idioma, clave))
        return clave;
    const QString texto =
        valor(condicionIdioma(busqueda).arg(QStringLiteral("Texto")) +
                  QStringLiteral("    AND ClaveTexto = ") + TextoLiteralSQL(clave),
              busqueda);
    if (!texto.isEmpty())
        cache.AnadirTraduccion(busqueda.idioma, clave, texto);
    return texto;
}

// A word of a text with variable parts: the text is cut at blanks and every "." stands alone,
// so that a number or a sentence's end can be told from the words around it. Pegado says that
// no blank came before it, so that joining the tokens gives back the text as it was spaced.
struct TextosToken
{
    QString texto;
    bool pegado = false;
};

std::vector<TextosToken> tokens(const QString &texto)
{
    std::vector<TextosToken> tokens;
    for (const QString &palabra : texto.split(u' ', Qt::SkipEmptyParts)) {
        bool pegado = false;
        QString actual;
        const auto cerrar = [&]() {
            if (actual.isEmpty())
                return;
            tokens.push_back({actual, pegado});
            actual.clear();
            pegado = true;
        };
        for (const QChar c : palabra) {
            if (c == u'.') {
                cerrar();
                tokens.push_back({QStringLiteral("."), pegado});
                pegado = true;
            } else {
                actual += c;
            }
        }
        cerrar();
    }
    return tokens;
}

QString unir(const std::vector<TextosToken> &tokens, size_t desde, size_t hasta)
{
    QString texto;
    for (size_t i = desde; i < hasta; ++i) {
        if (i > desde && !tokens[i].pegado)
            texto += u' ';
        texto += tokens[i].texto;
    }
    return texto;
}

// Where the placeholder of variable part n ("\X" and n, not followed by another digit) stands in
// Texto; -1 when it does not.
qsizetype posicionMarcador(const QString &texto, int n)
{
    const QString marcador = QStringLiteral("\\X") + QString::number(n);
    for (qsizetype desde = 0;;) {
        const qsizetype posicion = texto.indexOf(marcador, desde);
        if (posicion < 0)
            return -1;
        const qsizetype fin = posicion + marcador.size();
        if (fin >= texto.size() || !texto.at(fin).isDigit())
            return posicion;
        desde = fin;
    }
}

QString recursivo(const QString &clave, const QString &idioma);

// The translation of a text with variable parts (a number, a date, a name) through a stored key
// that holds placeholders \X1, \X2 ... in their place: the key is narrowed down token by token
// with LIKE, the tokens it shares with the text are set aside, and what is left of the text, run
// by run, fills the placeholders of the key's translation. Empty when no stored key fits the text:
// one whose words, placeholders aside, are all in the text, and whose placeholders are as many as
// the text's variable parts.
QString patron(const QString &clave, TextosBusqueda &busqueda)
{
    const std::vector<TextosToken> tokens = textos_idioma::tokens(clave);
    const QString seleccionClave = condicionIdioma(busqueda).arg(QStringLiteral("ClaveTexto"));
    QString condicion;
    QString encontrada;
    for (size_t i = 0; i < tokens.size(); ++i) {
        QString patron = PatronLikeLiteral(tokens[i].texto, u'\\');
        if (i == 0)
            patron += u'%';
        else if (i == tokens.size() - 1)
            patron.prepend(u'%');
        else
            patron = u'%' + patron + u'%';
        const QString candidata = condicion + QStringLiteral(" AND ClaveTexto LIKE ") +
                                  TextoLiteralSQL(patron) + QStringLiteral(" ESCAPE '\\' ");
        const QString clavePatron = valor(seleccionClave + candidata, busqueda);
        if (busqueda.fallo)
            return QString();
        if (!clavePatron.isEmpty()) {
            condicion = candidata;
            encontrada = clavePatron;
        }
    }
    if (!encontrada.contains(QLatin1String("\\X")))
        return QString();

    // The tokens that the text shares with the key, each paired once.
    const std::vector<TextosToken> tokensClave = textos_idioma::tokens(encontrada);
    std::vector<bool> usadoTexto(tokens.size(), false);
    std::vector<bool> usadoClave(tokensClave.size(), false);
    for (size_t i = 0; i < tokens.size(); ++i) {
        for (size_t j = 0; j < tokensClave.size(); ++j) {
            if (!usadoClave[j] && tokensClave[j].texto == tokens[i].texto) {
                usadoClave[j] = usadoTexto[i] = true;
                break;
            }
        }
    }
    // The key serves only when every word of it outside the placeholders is in the text.
    for (size_t j = 0; j < tokensClave.size(); ++j) {
        if (!usadoClave[j] && !tokensClave[j].texto.contains(QLatin1String("\\X")))
            return QString();
    }
    // The variable parts: the runs of tokens between the shared ones, as many as the key has
    // placeholders. A number, a date or the whole text stays as it is; any other part is
    // translated in turn.
    QStringList partes;
    for (size_t i = 0; i < tokens.size();) {
        if (usadoTexto[i]) {
            ++i;
            continue;
        }
        size_t fin = i;
        while (fin < tokens.size() && !usadoTexto[fin])
            ++fin;
        const QString parte = unir(tokens, i, fin).trimmed();
        i = fin;
        if (parte.isEmpty())
            continue;
        const bool literal =
            EsEnteroValido(parte, QString()) || EsFechaValida(parte, QString()) || parte == clave;
        partes.append(literal ? parte : recursivo(parte, busqueda.idioma));
    }

    if (partes.size() != encontrada.count(QLatin1String("\\X")))
        return QString();
    QString traduccion =
        valor(condicionIdioma(busqueda).arg(QStringLiteral("Texto")) + condicion, busqueda);
    if (traduccion.isEmpty())
        return QString();
    traduccion.replace(QStringLiteral("\\ X"), QStringLiteral("\\X"));
    std::vector<TextosToken> tokensTraduccion = textos_idioma::tokens(traduccion);
    for (int n = 1; n <= partes.size(); ++n) {
        for (TextosToken &token : tokensTraduccion) {
            const qsizetype posicion = posicionMarcador(token.texto, n);
            if (posicion >= 0) {
                token.texto.replace(posicion, 2 + QString::number(n).size(), partes.at(n - 1));
                break;
            }
        }
    }
    return unir(tokensTraduccion, 0, tokensTraduccion.size());
}

// Word by word: each word's own translation, or the word; empty when no word has one. Blanks
// keep their count.
QString palabras(const QString &clave, TextosBusqueda &busqueda)
{
    const QStringList palabras = clave.split(u' ');
    QString resultado;
    bool traducida = false;
    for (qsizetype i = 0; i < palabras.size(); ++i) {
        const QString &palabra = palabras.at(i);
        if (!palabra.isEmpty()) {
            const QString texto = directa(palabra, busqueda);
            traducida = traducida || !texto.isEmpty();
            resultado += texto.isEmpty() ? palabra : texto;
        }
        if (i < palabras.size() - 1)
            resultado += u' ';
    }
    return traducida ? resultado : QString();
}

// The translation of a key (trimmed, without "&"), found whole, by a stored pattern or word by
// word; empty when there is none. The outcome is kept in the cache, that of a lookup whose
// statements failed excepted.
QString traducir(const QString &clave, TextosBusqueda &busqueda)
{
    CacheIdioma &cache = CacheTextosIdioma();
    if (!busqueda.buscarEnBD) {
        if (const CacheIdioma::Entrada *entrada = cache.Buscar(busqueda.idioma, clave))
            return entrada->Texto;
    }
    QString texto = directa(clave, busqueda);
    if (!texto.isEmpty())
        return texto;
    if (!busqueda.fallo)
        texto = patron(clave, busqueda);
    if (texto.isEmpty() && !busqueda.fallo && clave.contains(u' '))
        texto = palabras(clave, busqueda);
    if (busqueda.fallo)
        return texto;
    if (texto.isEmpty())
        cache.AnadirSinTraduccion(busqueda.idioma, clave);
    else
        cache.AnadirTraduccion(busqueda.idioma, clave, texto);
    return texto;
}

QString recursivo(const QString &clave, const QString &idioma)
{
    return DatosIdioma::GetMsgIdiomaRecursivo(clave, QString(), idioma, QString());
}

// Texto without the blanks and control characters at its ends.
QString recortar(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto.at(inicio).unicode() <= 0x20)
        ++inicio;
    while (fin > inicio && texto.at(fin - 1).unicode() <= 0x20)
        --fin;
    return texto.mid(inicio, fin - inicio);
}

bool generalConectada()
{
    ServiciosAplicacion *servicios = ServiciosInstalados();
    return servicios && servicios->ConexionGeneral().Connected();
}

} // namespace textos_idioma

const CacheIdioma::Entrada *CacheIdioma::Buscar(const QString &Idioma, const QString &Clave) const
{
    const auto entrada = m_entradas.constFind(textos_idioma::claveCache(Idioma, Clave));
    return entrada == m_entradas.cend() ? nullptr : &entrada.value();
}

bool CacheIdioma::EsTraduccion(const QString &Idioma, const QString &Texto) const
{
    return m_traducciones.value(Idioma.toCaseFolded() + QChar(0x1f) + Texto) > 0;
}

void CacheIdioma::AnadirTraduccion(const QString &Idioma, const QString &Clave,
                                   const QString &Texto)
{
    anadir(Idioma, Clave, Entrada{Texto, true});
}

void CacheIdioma::AnadirSinTraduccion(const QString &Idioma, const QString &Clave)
{
    anadir(Idioma, Clave, Entrada{QString(), false});
}

void CacheIdioma::Clear()
{
    m_entradas.clear();
    m_traducciones.clear();
    m_orden.clear();
}

void CacheIdioma::anadir(const QString &idioma, const QString &clave, const Entrada &entrada)
{
    const QString llave = textos_idioma::claveCache(idioma, clave);
    auto existente = m_entradas.find(llave);
    if (existente != m_entradas.end()) {
        olvidarTraduccion(idioma, existente.value());
        existente.value() = entrada;
    } else {
        m_entradas.insert(llave, entrada);
        m_orden.push_back(llave);
    }
    if (entrada.Traducido)
        ++m_traducciones[idioma.toCaseFolded() + QChar(0x1f) + entrada.Texto];
    if (m_entradas.size() <= kMaximoEntradas)
        return;
    for (int i = 0; i < kEntradasRecortadas && !m_orden.empty(); ++i) {
        const auto vieja = m_entradas.constFind(m_orden.front());
        if (vieja != m_entradas.cend()) {
            olvidarTraduccion(m_orden.front().section(QChar(0x1f), 0, 0), vieja.value());
            m_entradas.erase(vieja);
        }
        m_orden.pop_front();
    }
}

void CacheIdioma::olvidarTraduccion(const QString &idioma, const Entrada &entrada)
{
    if (!entrada.Traducido)
        return;
    const QString llave = idioma.toCaseFolded() + QChar(0x1f) + entrada.Texto;
    auto cuenta = m_traducciones.find(llave);
    if (cuenta != m_traducciones.end() && --cuenta.value() <= 0)
        m_traducciones.erase(cuenta);
}

CacheIdioma &CacheTextosIdioma()
{
    return textos_idioma::estado().cache;
}

QStringList &LineasLog()
{
    return textos_idioma::estado().lineasLog;
}

QString DatosIdioma::GetMsgIdioma(const QString &ClaveTexto, const QString &Valores,
                                  const QString &Idioma)
{
    return GetMsgIdiomaRecursivo(ClaveTexto, Valores, Idioma, QString());
}

QString DatosIdioma::GetMsgIdiomaRecursivo(const QString &ClaveTexto, const QString &Valores,
                                           const QString &Idioma, const QString &Opciones)
{
    if (ClaveTexto.isEmpty() || ClaveTexto.startsWith(QLatin1String("QR")) ||
        ClaveTexto.startsWith(QLatin1String("LB")) || !textos_idioma::generalConectada()) {
        return ClaveTexto;
    }
    textos_idioma::TextosBusqueda busqueda;
    busqueda.idioma = Idioma.isEmpty() ? Servicios().IdiomaAplicacion : Idioma;
    busqueda.buscarEnBD = Opciones.contains(QLatin1String("BuscarEnBD"));
    QString resultado = ClaveTexto;
    if (!busqueda.idioma.isEmpty()) {
        QString clave = ClaveTexto;
        clave = textos_idioma::recortar(clave.remove(u'&'));
        if (clave.size() < 2)
            return ClaveTexto;
        const QString traduccion = textos_idioma::traducir(clave, busqueda);
        if (!traduccion.isEmpty())
            resultado = traduccion;
    }
    // The named values, each in the language of the lookup when it has a translation there
    // (numbers and dates have none).
    for (const QString &linea : LineasDeTexto(Valores)) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString valor = linea.mid(igual + 1);
        QString texto;
        if (!busqueda.idioma.isEmpty() && !valor.isEmpty() && !EsEnteroValido(valor, QString()) &&
            !EsFechaValida(valor, QString())) {
            texto = textos_idioma::directa(valor, busqueda);
            if (texto.isEmpty() && !busqueda.fallo)
                CacheTextosIdioma().AnadirSinTraduccion(busqueda.idioma, valor);
        }
        resultado.replace(u'$' + linea.left(igual), texto.isEmpty() ? valor : texto);
    }
    return resultado;
}

QString DatosIdioma::GetCamposIdioma(const QString &Campos, const QString &Idioma)
{
    QStringList campos = Campos.split(u';');
    if (campos.size() > 1 && campos.last().isEmpty())
        campos.removeLast();
    for (QString &campo : campos)
        campo = GetMsgIdioma(campo, QString(), Idioma);
    const QString resultado = campos.join(u';');
    return resultado.isEmpty() ? Campos : resultado;
}
