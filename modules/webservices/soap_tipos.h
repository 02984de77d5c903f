#pragma once

// The type tables of the SOAP clients and the generic value that travels in their messages.
//
// A client describes each type of its service by a table (`soap::Tipo`): XML name, namespace,
// base type and members in order, each member with its kind and marks. A value of a type is a
// `soap::Objeto`: one slot per member (the base type's first), holding a scalar, an object, a
// list or an XML fragment, with the "specified" flag of optional members. The writer and reader
// of soap_xml.h turn objects into elements and back by these tables alone, so a client is mostly
// tables plus thin typed accessors.
//
// Namespaces in the tables are roles ("servicio", "contratos") that the client's settings map to
// the service's URIs at run time; a text that is not a role of the settings is used as the URI
// itself (the fixed namespaces of WS-Security, XML Schema).
//
// Ownership: an object owns every object and list its members hold; freeing it frees them.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QXmlStreamWriter;

namespace soap {

// The kind of value a member holds.
enum class Clase {
    Texto,
    Entero,      // 32-bit signed
    EnteroLargo, // 64-bit signed
    Booleano,
    Doble,
    Entero16,
    Decimal,   // a decimal value object, kept as its exact text
    FechaHora, // xsd:dateTime
    Fecha,     // xsd:date
    Hora,      // xsd:time
    Bytes,     // base64 text
    Enumeracion,
    Objeto,
    Fragmento,  // arbitrary XML content of the member's element, kept as text
    Cualquiera, // an untyped simple value, written with its xsi:type
};

// The marks of a member.
enum Marca : unsigned {
    Opcional = 1u << 0,     // written only while specified
    Ilimitado = 1u << 1,    // a list written as repeated elements, no wrapping element
    Anulable = 1u << 2,     // may be written and read as xsi:nil
    NoCalificado = 1u << 3, // element without a namespace
    Calificado = 1u << 4,   // attribute in its namespace (elements are qualified anyway)
    Atributo = 1u << 5,     // an attribute of the type's element
    TextoPropio = 1u << 6,  // the element's own text content
    Referencia = 1u << 7,   // written under its type's registered element name and namespace
    Secreto = 1u << 8,      // a credential: masked in logs, refused over plain http
    Manual = 1u << 9,       // kept in the object, written only by the type's own writing hook
};

// The namespace roles of a client mapped to URIs.
using Espacios = QHash<QString, QString>;
QString Resolver(const Espacios &espacios, const QString &espacio);

// An enumeration: internal value names and their XML names, in order (the first is the value of
// a new object).
struct Enumeracion
{
    QString Nombre{};
    QString NombreXml{};
    QString Espacio{};
    QList<std::pair<QString, QString>> Valores{}; // internal name, XML name (empty: the same)

    QString Xml(const QString &interno) const;
    // The internal name of an XML name; empty when the enumeration has none.
    QString Interno(const QString &xml) const;
    QString Primero() const { return Valores.isEmpty() ? QString() : Valores.first().first; }
};

// A value type (a decimal, date-time or date of the service's own) or a named simple type.
struct TipoSimple
{
    QString Nombre{};
    QString NombreXml{};
    QString Espacio{};
    Clase Base = Clase::Texto;

    QString Xml() const { return NombreXml.isEmpty() ? Nombre : NombreXml; }
};

class Tipo;
class Objeto;

// One member of a type, built fluently: Miembro::Texto("name_").Xml("name").Opcional().
struct Miembro
{
    QString Nombre{};
    QString NombreXml{};
    Clase ClaseValor = Clase::Texto;
    unsigned Marcas = 0;
    bool Lista = false;
    QString NombreElemento{}; // items named "X"
    // A list of scalars: the namespace of its items; empty: the member's own. (The items of a
    // list of objects are in their type's namespace.)
    QString EspacioItems{};
    const Tipo *TipoObjeto = nullptr;
    const Enumeracion *Enum = nullptr;
    const TipoSimple *Simple = nullptr;
    // The element's namespace; filled with the declaring type's when the table leaves it empty.
    QString Espacio{};

    static Miembro De(const QString &nombre, Clase clase);
    static Miembro Texto(const QString &nombre) { return De(nombre, Clase::Texto); }
    static Miembro DeTipo(const QString &nombre, const Tipo &tipo);
    static Miembro DeEnum(const QString &nombre, const Enumeracion &e);
    static Miembro DeSimple(const QString &nombre, const TipoSimple &simple);

    Miembro &Xml(const QString &nombre)
    {
        NombreXml = nombre;
        return *this;
    }
    Miembro &Con(unsigned marcas)
    {
        Marcas |= marcas;
        return *this;
    }
    Miembro &Opcional() { return Con(soap::Opcional); }
    Miembro &EnEspacio(const QString &espacio)
    {
        Espacio = espacio;
        return *this;
    }
    // A list written as repeated elements under the member's name.
    Miembro &Repetido()
    {
        Lista = true;
        return Con(soap::Ilimitado);
    }
    // A list written as one element holding one element `item` per item.
    Miembro &Elementos(const QString &item)
    {
        Lista = true;
        NombreElemento = item;
        return *this;
    }
    // The same for a list of scalars whose items are in a namespace of their own.
    Miembro &Elementos(const QString &item, const QString &espacioItems)
    {
        EspacioItems = espacioItems;
        return Elementos(item);
    }

    bool Tiene(Marca m) const { return (Marcas & m) != 0; }
    QString Xml() const { return NombreXml.isEmpty() ? Nombre : NombreXml; }
};

// What a table gives of a type.
struct DefTipo
{
    QString Nombre{};
    QString NombreXml{}; // empty: the same as Nombre
    QString Espacio{};
    const Tipo *Base = nullptr;
    std::vector<Miembro> Miembros{};
    bool Cabecera = false;         // written in the SOAP Header
    bool ParametroLiteral = false; // the whole message of an operation
    // Writes what the rules cannot (an attribute of no member), after the member attributes and
    // before any content; nothing when empty.
    std::function<void(const Objeto &, QXmlStreamWriter &, const Espacios &)> EscribirPropio{};
};

// A complex type: its own members after its base type's.
class Tipo
{
public:
    explicit Tipo(DefTipo def);
    Tipo(const Tipo &) = delete;
    Tipo &operator=(const Tipo &) = delete;

    const QString &Nombre() const { return m_def.Nombre; }
    QString Xml() const { return m_def.NombreXml.isEmpty() ? m_def.Nombre : m_def.NombreXml; }
    const QString &Espacio() const { return m_def.Espacio; }
    const Tipo *Base() const { return m_def.Base; }
    bool Cabecera() const { return m_def.Cabecera; }
    bool ParametroLiteral() const { return m_def.ParametroLiteral; }
    const auto &EscribirPropio() const { return m_def.EscribirPropio; }

    // Every member, the base type's first, in the order they are written.
    const std::vector<Miembro> &Miembros() const { return m_todos; }
    // The position of a member by its internal name; -1 when the type has none.
    int Indice(const QString &nombre) const;
    // The same, or a plat::Error naming the type and the member.
    int IndiceObligado(const QString &nombre) const;
    // Whether the type is this one or derives from it.
    bool Es(const Tipo &otro) const;

private:
    DefTipo m_def;
    std::vector<Miembro> m_todos;
    QHash<QString, int> m_indices;
};

// A value of a type. Setting a member stores the value and marks it specified; nothing unmarks
// it. Reading a member that was never set gives its empty value.
class Objeto
{
public:
    explicit Objeto(const Tipo &tipo);
    ~Objeto();
    Objeto(const Objeto &) = delete;
    Objeto &operator=(const Objeto &) = delete;

    const Tipo &TipoObjeto() const { return *m_tipo; }

    // Scalars: texts, numbers, dates, bytes, enumeration values (by internal name), fragments.
    void Poner(const QString &miembro, const QVariant &valor) { Poner(Indice(miembro), valor); }
    void Poner(int indice, const QVariant &valor);
    QVariant Valor(const QString &miembro) const { return Valor(Indice(miembro)); }
    QVariant Valor(int indice) const;
    QString Texto(const QString &miembro) const { return Valor(miembro).toString(); }
    bool Especificado(const QString &miembro) const { return Especificado(Indice(miembro)); }
    bool Especificado(int indice) const { return m_datos[size_t(indice)].especificado; }

    // Objects: a new object of the member's type, held by the member; or one given.
    Objeto &Crear(const QString &miembro) { return Crear(Indice(miembro)); }
    Objeto &Crear(int indice);
    void PonerObjeto(const QString &miembro, std::unique_ptr<Objeto> objeto);
    const Objeto *Hijo(const QString &miembro) const { return Hijo(Indice(miembro)); }
    const Objeto *Hijo(int indice) const { return m_datos[size_t(indice)].objeto.get(); }
    // Takes the object a member holds out of this one, to hand an answer's part to a caller;
    // the member stays specified and is left absent. Null when it holds none.
    std::unique_ptr<Objeto> Soltar(const QString &miembro);

    // Lists: an object appended to a list of objects, a value to a list of scalars.
    Objeto &Anadir(const QString &miembro) { return Anadir(Indice(miembro)); }
    Objeto &Anadir(int indice);
    // An object given, of the items' type or of one derived from it, appended to the list.
    Objeto &AnadirObjeto(const QString &miembro, std::unique_ptr<Objeto> objeto);
    void AnadirValor(const QString &miembro, const QVariant &valor)
    {
        AnadirValor(Indice(miembro), valor);
    }
    void AnadirValor(int indice, const QVariant &valor);
    const std::vector<std::unique_ptr<Objeto>> &Lista(const QString &miembro) const
    {
        return Lista(Indice(miembro));
    }
    const std::vector<std::unique_ptr<Objeto>> &Lista(int indice) const
    {
        return m_datos[size_t(indice)].objetos;
    }
    QVariantList Valores(const QString &miembro) const { return Valores(Indice(miembro)); }
    QVariantList Valores(int indice) const { return m_datos[size_t(indice)].valores; }

    // Marks a member specified without a value: an empty list, a nil object.
    void Especificar(int indice) { m_datos[size_t(indice)].especificado = true; }

    int Indice(const QString &miembro) const { return m_tipo->IndiceObligado(miembro); }

private:
    struct Dato
    {
        bool especificado = false;
        QVariant valor;
        std::unique_ptr<Objeto> objeto;
        std::vector<std::unique_ptr<Objeto>> objetos;
        QVariantList valores;
    };
    const Miembro &Del(int indice, bool lista) const;

    const Tipo *m_tipo;
    std::vector<Dato> m_datos;
};

// The empty value of a scalar member: an empty text, zero, false, the first enumeration value.
QVariant ValorVacio(const Miembro &miembro);

} // namespace soap
