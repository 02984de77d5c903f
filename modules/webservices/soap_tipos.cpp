/*
 * Builds the type tables and keeps the values shaped by them. A Tipo flattens its base's members
 * and its own into one vector, and an Objeto holds one slot per entry of that vector, so one index
 * addresses both a member's description and its data. The setters defined here go through Del,
 * which refuses to mix list and non-list members, then check the member's kind, store, and mark
 * the slot specified. Tables point to one another, and objects to their Tipo, without owning them,
 * so the tables have to outlive whatever refers to them.
 */
#include "soap_tipos.h"

#include "base/errors.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QXmlStreamReader>

namespace soap {

// A text that is no key comes back unchanged, so resolving an already resolved URI again does no
// harm as long as that URI is not also used as a role name.
QString Resolver(const Espacios &espacios, const QString &espacio)
{
    const auto it = espacios.constFind(espacio);
    return it == espacios.constEnd() ? espacio : it.value();
}

// An unknown name is returned as it came, with no error; TextoDe in soap_xml.cpp detects it by
// passing the result back through Interno.
QString Enumeracion::Xml(const QString &interno) const
{
    for (const auto &[nombre, xml] : Valores) {
        if (nombre == interno)
            return xml.isEmpty() ? nombre : xml;
    }
    return interno;
}

QString Enumeracion::Interno(const QString &xml) const
{
    for (const auto &[nombre, externo] : Valores) {
        // An entry with an empty XML name is compared by its internal one: ("Alta", "") matches
        // "Alta", while ("Alta", "high") matches "high".
        if ((externo.isEmpty() ? nombre : externo) == xml)
            return nombre;
    }
    return QString();
}

Miembro Miembro::De(const QString &nombre, Clase clase)
{
    Miembro m;
    m.Nombre = nombre;
    m.ClaseValor = clase;
    return m;
}

Miembro Miembro::DeTipo(const QString &nombre, const Tipo &tipo)
{
    Miembro m = De(nombre, Clase::Objeto);
    m.TipoObjeto = &tipo;
    return m;
}

Miembro Miembro::DeEnum(const QString &nombre, const Enumeracion &e)
{
    Miembro m = De(nombre, Clase::Enumeracion);
    m.Enum = &e;
    return m;
}

Miembro Miembro::DeSimple(const QString &nombre, const TipoSimple &simple)
{
    // The member takes the simple type's base kind and so converts like a plain scalar; the Simple
    // pointer is what later lets the writer leave out an unset decimal or date.
    Miembro m = De(nombre, simple.Base);
    m.Simple = &simple;
    return m;
}

Tipo::Tipo(DefTipo def)
    : m_def(std::move(def))
{
    // The base is read here, so it must be constructed before this type. Its members already have
    // their namespaces filled in and keep them.
    if (m_def.Base)
        m_todos = m_def.Base->Miembros();
    for (Miembro m : m_def.Miembros) {
        if (m.Espacio.isEmpty())
            m.Espacio = m_def.Espacio;
        m_todos.push_back(std::move(m));
    }
    // Positions follow the flattened order: with two base members and three own ones, the own ones
    // get 2, 3 and 4. A repeated name replaces the earlier entry, so a lookup finds the derived
    // type's member.
    for (int i = 0; i < int(m_todos.size()); ++i)
        m_indices.insert(m_todos[size_t(i)].Nombre, i);
}

int Tipo::Indice(const QString &nombre) const
{
    return m_indices.value(nombre, -1);
}

int Tipo::IndiceObligado(const QString &nombre) const
{
    const int i = Indice(nombre);
    if (i < 0)
        throw plat::Error(
            QStringLiteral("El tipo %1 no tiene el miembro %2.").arg(Nombre(), nombre));
    return i;
}

bool Tipo::Es(const Tipo &otro) const
{
    // Types are compared by address, so two tables with the same content are still different
    // types.
    for (const Tipo *t = this; t; t = t->Base()) {
        if (t == &otro)
            return true;
    }
    return false;
}

QVariant ValorVacio(const Miembro &miembro)
{
    switch (miembro.ClaseValor) {
    case Clase::Texto:
    case Clase::Decimal:
    case Clase::Fragmento:
        return QString();
    case Clase::Entero:
    case Clase::Entero16:
        return 0;
    case Clase::EnteroLargo:
        return qint64(0);
    case Clase::Booleano:
        return false;
    case Clase::Doble:
        return 0.0;
    case Clase::FechaHora:
        return QDateTime();
    case Clase::Fecha:
        return QDate();
    case Clase::Hora:
        return QTime();
    case Clase::Bytes:
        return QByteArray();
    case Clase::Enumeracion:
        return miembro.Enum ? miembro.Enum->Primero() : QString();
    case Clase::Objeto:
    case Clase::Cualquiera:
        return QVariant();
    }
    return QVariant();
}

namespace {

// A fragment is the content of one element: any elements, text and comments, well formed, with
// every prefix it uses declared inside it.
void ComprobarFragmento(const QString &miembro, const QString &xml)
{
    // The added root lets several elements or bare text pass, as in "<a/><b/>". The whole text is
    // read because an error shows up when the reader reaches it.
    QXmlStreamReader lector(QStringLiteral("<f>") + xml + QStringLiteral("</f>"));
    while (!lector.atEnd())
        lector.readNext();
    if (lector.hasError())
        throw plat::Error(QStringLiteral("El contenido XML de %1 no es válido: %2.")
                              .arg(miembro, lector.errorString()));
}

} // namespace

Objeto::Objeto(const Tipo &tipo)
    : m_tipo(&tipo)
    , m_datos(tipo.Miembros().size())
{}

Objeto::~Objeto() = default;

const Miembro &Objeto::Del(int indice, bool lista) const
{
    // The index is not range-checked: it has to come from Indice, which throws for an unknown
    // name, or from a loop over Miembros.
    const Miembro &m = m_tipo->Miembros()[size_t(indice)];
    if (m.Lista != lista)
        throw plat::Error(QStringLiteral("El miembro %1 del tipo %2 %3 una lista.")
                              .arg(m.Nombre, m_tipo->Nombre(),
                                   lista ? QStringLiteral("no es") : QStringLiteral("es")));
    return m;
}

void Objeto::Poner(int indice, const QVariant &valor)
{
    const Miembro &m = Del(indice, false);
    if (m.ClaseValor == Clase::Objeto)
        throw plat::Error(QStringLiteral("El miembro %1 del tipo %2 es un objeto.")
                              .arg(m.Nombre, m_tipo->Nombre()));
    // Checked before storing, so a refused fragment leaves the earlier value and mark as they
    // were.
    if (m.ClaseValor == Clase::Fragmento)
        ComprobarFragmento(m.Nombre, valor.toString());
    Dato &d = m_datos[size_t(indice)];
    d.valor = valor;
    d.especificado = true;
}

QVariant Objeto::Valor(int indice) const
{
    const Dato &d = m_datos[size_t(indice)];
    // An unset number reads as 0, so Especificado is what tells it from a zero that was set.
    return d.valor.isValid() ? d.valor : ValorVacio(m_tipo->Miembros()[size_t(indice)]);
}

Objeto &Objeto::Crear(int indice)
{
    const Miembro &m = Del(indice, false);
    if (!m.TipoObjeto)
        throw plat::Error(QStringLiteral("El miembro %1 del tipo %2 no es un objeto.")
                              .arg(m.Nombre, m_tipo->Nombre()));
    Dato &d = m_datos[size_t(indice)];
    // An object held before is freed here, so a reference from an earlier call must not be used
    // afterwards.
    d.objeto = std::make_unique<Objeto>(*m.TipoObjeto);
    d.especificado = true;
    return *d.objeto;
}

void Objeto::PonerObjeto(const QString &miembro, std::unique_ptr<Objeto> objeto)
{
    const int indice = Indice(miembro);
    const Miembro &m = Del(indice, false);
    // Null is accepted and leaves the member specified but absent. AnadirObjeto refuses it,
    // because the writer dereferences each item of a list.
    if (!m.TipoObjeto || (objeto && !objeto->TipoObjeto().Es(*m.TipoObjeto)))
        throw plat::Error(QStringLiteral("El miembro %1 del tipo %2 no admite ese objeto.")
                              .arg(m.Nombre, m_tipo->Nombre()));
    Dato &d = m_datos[size_t(indice)];
    d.objeto = std::move(objeto);
    d.especificado = true;
}

std::unique_ptr<Objeto> Objeto::Soltar(const QString &miembro)
{
    const int indice = Indice(miembro);
    const Miembro &m = Del(indice, false);
    if (!m.TipoObjeto)
        throw plat::Error(QStringLiteral("El miembro %1 del tipo %2 no es un objeto.")
                              .arg(m.Nombre, m_tipo->Nombre()));
    return std::move(m_datos[size_t(indice)].objeto);
}

Objeto &Objeto::Anadir(int indice)
{
    const Miembro &m = Del(indice, true);
    if (!m.TipoObjeto)
        throw plat::Error(QStringLiteral("El miembro %1 del tipo %2 no es una lista de objetos.")
                              .arg(m.Nombre, m_tipo->Nombre()));
    Dato &d = m_datos[size_t(indice)];
    // Each item has its own allocation, so references to earlier items stay valid when the vector
    // grows.
    d.objetos.push_back(std::make_unique<Objeto>(*m.TipoObjeto));
    d.especificado = true;
    return *d.objetos.back();
}

Objeto &Objeto::AnadirObjeto(const QString &miembro, std::unique_ptr<Objeto> objeto)
{
    const int indice = Indice(miembro);
    const Miembro &m = Del(indice, true);
    if (!m.TipoObjeto || !objeto || !objeto->TipoObjeto().Es(*m.TipoObjeto))
        throw plat::Error(QStringLiteral("El miembro %1 del tipo %2 no admite ese objeto.")
                              .arg(m.Nombre, m_tipo->Nombre()));
    Dato &d = m_datos[size_t(indice)];
    d.objetos.push_back(std::move(objeto));
    d.especificado = true;
    return *d.objetos.back();
}

void Objeto::AnadirValor(int indice, const QVariant &valor)
{
    const Miembro &m = Del(indice, true);
    if (m.TipoObjeto)
        throw plat::Error(QStringLiteral("El miembro %1 del tipo %2 es una lista de objetos.")
                              .arg(m.Nombre, m_tipo->Nombre()));
    Dato &d = m_datos[size_t(indice)];
    // The value is kept as given; whether it suits the member's kind is found out when it is
    // written.
    d.valores.append(valor);
    d.especificado = true;
}

} // namespace soap
