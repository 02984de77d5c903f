/*
 * Converts objects to XML elements and back, driven by the member tables of their types. Writing
 * goes from EscribirObjeto to EscribirMiembro to EscribirEscalar, reading from LeerObjeto to
 * LeerMiembro; both recurse for nested objects and share NombreElemento, so the names written and
 * the names expected agree. TextoDe and ValorDe convert scalars in the two directions. On
 * well-formed input, a function that consumes an element starts with the reader on its start and
 * leaves it on its end, which the calling loops rely on. Escritura carries the namespaces and the
 * masking choice through the writing calls and records whether a secret was met.
 */
#include "soap_xml.h"

#include "soap_error.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace soap {

namespace {

// The same text stands for any secret, so a masked message does not show how long the value is.
const QString kMascara = QStringLiteral("********");

// For values on their way out: a plain plat::Error with the member's internal name. Text that
// comes in goes to RespuestaIncorrecta, which reports the XML name seen in the answer.
[[noreturn]] void ValorIncorrecto(const Miembro &m, const QVariant &valor)
{
    throw plat::Error(
        QStringLiteral("El valor «%1» no sirve para %2.").arg(valor.toString(), m.Nombre));
}

[[noreturn]] void RespuestaIncorrecta(const Miembro &m, const QString &texto)
{
    // The quoted text is cut to 60 characters, so a long content does not fill the message.
    throw ErrorSoap(ErrorSoap::Tipo::RespuestaNoValida,
                    QStringLiteral("La respuesta del servicio web trae en %1 el valor «%2», que no "
                                   "es válido.")
                        .arg(m.Xml(), texto.left(60)));
}

QString TextoFechaHora(const QDateTime &fecha)
{
    if (!fecha.isValid())
        return QString();
    // The fraction is written when it is not zero: 10:15:00.250 keeps it, 10:15:00.000 goes out as
    // 10:15:00.
    return fecha.time().msec() ? fecha.toString(Qt::ISODateWithMs) : fecha.toString(Qt::ISODate);
}

QString TextoDoble(double d)
{
    // XML Schema has its own spellings for these values, which number formatting would not give,
    // so they are handled first.
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // The shortest text that reads back as the same double: 0.1 gives "0.1", not a long run of
    // digits.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// A decimal as XML Schema writes it: an optional sign, digits and an optional fraction.
bool EsDecimal(const QString &t)
{
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    bool digitos = false;
    bool punto = false;
    for (; i < t.size(); ++i) {
        // isDigit also accepts the digits of other scripts; the limit of 128 leaves 0 to 9.
        if (t[i].isDigit() && t[i].unicode() < 128)
            digitos = true;
        else if (t[i] == u'.' && !punto)
            punto = true;
        else
            return false;
    }
    // At least one digit is needed: "-.5" and "5." pass, while "", "-" and "." do not. "1e3" has
    // already failed at its "e".
    return digitos;
}

// The xsi:type of an untyped value, and back.
QString TipoXsd(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("boolean");
    case QMetaType::Int:
    case QMetaType::Short:
        return QStringLiteral("int");
    // An unsigned 32-bit value can exceed the range of xsd:int, as 3000000000 does, so it is
    // declared as long.
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return QStringLiteral("long");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("double");
    case QMetaType::QDateTime:
        return QStringLiteral("dateTime");
    case QMetaType::QDate:
        return QStringLiteral("date");
    case QMetaType::QTime:
        return QStringLiteral("time");
    case QMetaType::QByteArray:
        return QStringLiteral("base64Binary");
    default:
        return QStringLiteral("string");
    }
}

Clase ClaseXsd(const QString &tipo)
{
    // The prefix is dropped without being resolved: "xsd:int" gives "int". With no colon indexOf
    // gives -1 and the whole text is kept. An empty or unknown type ends as Texto.
    const QString local = tipo.mid(tipo.indexOf(u':') + 1);
    if (local == u"boolean")
        return Clase::Booleano;
    if (local == u"int" || local == u"short" || local == u"byte")
        return Clase::Entero;
    if (local == u"long" || local == u"integer" || local == u"unsignedInt")
        return Clase::EnteroLargo;
    if (local == u"double" || local == u"float")
        return Clase::Doble;
    if (local == u"decimal")
        return Clase::Decimal;
    if (local == u"dateTime")
        return Clase::FechaHora;
    if (local == u"date")
        return Clase::Fecha;
    if (local == u"time")
        return Clase::Hora;
    if (local == u"base64Binary")
        return Clase::Bytes;
    return Clase::Texto;
}

QString TextoDe(Clase clase, const Miembro &m, const QVariant &valor)
{
    bool ok = true;
    switch (clase) {
    case Clase::Texto:
    case Clase::Fragmento:
        return valor.toString();
    case Clase::Entero: {
        const qint64 n = valor.toLongLong(&ok);
        // The range is checked in 64 bits: 3000000000 converts well but is above 2147483647, so it
        // is refused instead of being cut to 32 bits.
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            ValorIncorrecto(m, valor);
        return QString::number(n);
    }
    case Clase::Entero16: {
        const qint64 n = valor.toLongLong(&ok);
        if (!ok || n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
            ValorIncorrecto(m, valor);
        return QString::number(n);
    }
    case Clase::EnteroLargo: {
        const qint64 n = valor.toLongLong(&ok);
        if (!ok)
            ValorIncorrecto(m, valor);
        return QString::number(n);
    }
    case Clase::Booleano:
        return valor.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Clase::Doble: {
        const double d = valor.toDouble(&ok);
        if (!ok)
            ValorIncorrecto(m, valor);
        return TextoDoble(d);
    }
    case Clase::Decimal: {
        // A double is written in plain notation because a decimal of XML Schema admits no
        // exponent: 1e-7 goes out as 0.0000001.
        if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float) {
            const double d = valor.toDouble();
            if (!std::isfinite(d))
                ValorIncorrecto(m, valor);
            return QLocale::c().toString(d, 'f', QLocale::FloatingPointShortest);
        }
        const QString t = valor.toString();
        // ValorVacio gives an empty text for a decimal that was not set, and that goes out as
        // zero.
        if (t.isEmpty())
            return QStringLiteral("0");
        if (!EsDecimal(t))
            ValorIncorrecto(m, valor);
        return t;
    }
    case Clase::FechaHora:
        return TextoFechaHora(valor.toDateTime());
    case Clase::Fecha:
        return valor.toDate().toString(Qt::ISODate);
    case Clase::Hora: {
        const QTime t = valor.toTime();
        return t.msec() ? t.toString(Qt::ISODateWithMs) : t.toString(Qt::ISODate);
    }
    case Clase::Bytes:
        return QString::fromLatin1(valor.toByteArray().toBase64());
    case Clase::Enumeracion: {
        const QString interno = valor.toString();
        // Xml returns an unknown name unchanged, and Interno then finds no entry for it. With the
        // pair ("Alta", "high"), both "Alta" and "high" are written as "high", while "Baja" is
        // refused.
        if (m.Enum && m.Enum->Interno(m.Enum->Xml(interno)).isEmpty())
            ValorIncorrecto(m, valor);
        return m.Enum ? m.Enum->Xml(interno) : interno;
    }
    case Clase::Cualquiera:
        // TipoXsd and ClaseXsd together give a concrete kind, so this recursion goes one level
        // deep, and the text agrees with the xsi:type that EscribirEscalar writes beside it.
        return TextoDe(ClaseXsd(TipoXsd(valor)), m, valor);
    case Clase::Objeto:
        break;
    }
    // An object has no single text and ends here. The call does not return, which is why no return
    // statement follows.
    ValorIncorrecto(m, valor);
}

QVariant ValorDe(Clase clase, const Miembro &m, const QString &bruto)
{
    // Spaces are part of a text, but around a number, a date or a name they are layout: " 12 "
    // read as Entero gives 12.
    const QString t = clase == Clase::Texto || clase == Clase::Fragmento ? bruto : bruto.trimmed();
    bool ok = true;
    switch (clase) {
    case Clase::Texto:
    case Clase::Fragmento:
        return t;
    case Clase::Entero:
    case Clase::Entero16: {
        const int n = t.toInt(&ok);
        // toInt already refuses what does not fit in 32 bits, so the limits are tested just for
        // the 16-bit kind: 40000 passes as Entero and fails as Entero16.
        if (!ok || (clase == Clase::Entero16 && (n < -32768 || n > 32767)))
            RespuestaIncorrecta(m, t);
        return n;
    }
    case Clase::EnteroLargo: {
        const qint64 n = t.toLongLong(&ok);
        if (!ok)
            RespuestaIncorrecta(m, t);
        return n;
    }
    case Clase::Booleano:
        if (t == u"true" || t == u"1")
            return true;
        if (t == u"false" || t == u"0")
            return false;
        // This call does not return, so the case cannot run on into Doble.
        RespuestaIncorrecta(m, t);
    case Clase::Doble: {
        if (t == u"INF")
            return std::numeric_limits<double>::infinity();
        if (t == u"-INF")
            return -std::numeric_limits<double>::infinity();
        if (t == u"NaN")
            return std::numeric_limits<double>::quiet_NaN();
        const double d = t.toDouble(&ok);
        if (!ok)
            RespuestaIncorrecta(m, t);
        return d;
    }
    case Clase::Decimal:
        if (!EsDecimal(t))
            RespuestaIncorrecta(m, t);
        // The text itself is kept, not a number, so "10.50" does not lose its last zero or any
        // precision.
        return t;
    case Clase::FechaHora: {
        const QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!d.isValid())
            RespuestaIncorrecta(m, t);
        return d;
    }
    case Clase::Fecha: {
        // A date may carry a zone ("2026-12-16Z", "2026-12-16+01:00"): the day is what counts.
        const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        if (!d.isValid())
            RespuestaIncorrecta(m, t);
        return d;
    }
    case Clase::Hora: {
        // The zone is dropped, not applied: "10:15:00+01:00" has 14 characters, the sixth from the
        // end is "+", and 10:15:00 remains. The size test keeps that index in range for short
        // texts.
        QString sinZona = t;
        if (sinZona.endsWith(u'Z'))
            sinZona.chop(1);
        else if (sinZona.size() > 8 &&
                 (sinZona[sinZona.size() - 6] == u'+' || sinZona[sinZona.size() - 6] == u'-'))
            sinZona.chop(6);
        const QTime h = QTime::fromString(sinZona, Qt::ISODateWithMs);
        if (!h.isValid())
            RespuestaIncorrecta(m, t);
        return h;
    }
    case Clase::Bytes: {
        // Strict decoding: a character outside the alphabet is an error, where the default would
        // skip it and return different bytes.
        const auto r =
            QByteArray::fromBase64Encoding(t.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            RespuestaIncorrecta(m, t);
        return *r;
    }
    case Clase::Enumeracion: {
        // Without a table there is nothing to check the name against, so it passes as it came.
        if (!m.Enum)
            return t;
        const QString interno = m.Enum->Interno(t);
        if (interno.isEmpty())
            RespuestaIncorrecta(m, t);
        return interno;
    }
    case Clase::Cualquiera:
    case Clase::Objeto:
        break;
    }
    // An untyped value converted without its xsi:type stays as trimmed text.
    return t;
}

// A member of a value type of the service's own (a decimal, date-time, date or time object) is
// an object: never set, it is absent and left out.
bool EsObjetoValor(const Miembro &m)
{
    if (!m.Simple)
        return false;
    // The other simple types behave as ordinary scalars: unset and not optional, they are written
    // with their empty value.
    const Clase c = m.Simple->Base;
    return c == Clase::Decimal || c == Clase::FechaHora || c == Clase::Fecha || c == Clase::Hora;
}

bool Nil(const QXmlStreamReader &r)
{
    // Looked up by namespace, so the prefix used in the message does not matter. XML Schema allows
    // both spellings of true.
    const auto v = r.attributes().value(kEspacioXsi, QStringLiteral("nil"));
    return v == u"true" || v == u"1";
}

void EscribirNil(QXmlStreamWriter &w, const QString &ns, const QString &nombre)
{
    w.writeStartElement(ns, nombre);
    w.writeAttribute(kEspacioXsi, QStringLiteral("nil"), QStringLiteral("true"));
    w.writeEndElement();
}

QString EspacioElemento(const Miembro &m, const Espacios &espacios)
{
    if (m.Tiene(NoCalificado))
        return QString();
    return Resolver(espacios, m.Espacio);
}

// The element name and namespace of a member, a reference taking its type's.
std::pair<QString, QString> NombreElemento(const Miembro &m, const Espacios &espacios)
{
    // A reference with neither an object type nor a simple type, as a fragment may be, falls
    // through to the member's own name and namespace.
    if (m.Tiene(Referencia)) {
        if (m.TipoObjeto)
            return {Resolver(espacios, m.TipoObjeto->Espacio()), m.TipoObjeto->Xml()};
        if (m.Simple)
            return {Resolver(espacios, m.Simple->Espacio), m.Simple->Xml()};
    }
    return {EspacioElemento(m, espacios), m.Xml()};
}

// The start of the element the reader stands on, with its namespace declarations. They go before
// the start: the writer then names the element with them and declares no prefix of its own, which
// could take a name the element declares as well (a repeated attribute, and no XML).
void EscribirInicio(QXmlStreamReader &r, QXmlStreamWriter &w)
{
    const QXmlStreamNamespaceDeclarations declaraciones = r.namespaceDeclarations();
    // A start tag still open would take them as its own: it is closed first.
    if (!declaraciones.isEmpty())
        w.writeCharacters(QString());
    for (const auto &d : declaraciones)
        w.writeNamespace(d.namespaceUri().toString(), d.prefix().toString());
    w.writeStartElement(r.namespaceUri().toString(), r.name().toString());
}

// The element itself, as XML text, the reader on its start.
QString ElementoXml(QXmlStreamReader &r)
{
    QString texto;
    QXmlStreamWriter w(&texto);
    EscribirInicio(r, w);
    for (const auto &a : r.attributes())
        w.writeAttribute(a.namespaceUri().toString(), a.name().toString(), a.value().toString());
    // This consumes the element's end tag without writing it, hence the writeEndElement below. The
    // attributes have to be written before it, while the start tag is still open.
    CopiarContenido(r, w);
    w.writeEndElement();
    return texto;
}

void EscribirEscalar(QXmlStreamWriter &w, const Miembro &m, const QVariant &valor,
                     const QString &ns, const QString &nombre, Escritura &e)
{
    // A fragment that refers to a global element holds that element whole.
    if (m.ClaseValor == Clase::Fragmento && m.Tiene(Referencia)) {
        // No start tag is written here: the stored text already includes the element, as
        // ElementoXml gives it on reading.
        EscribirFragmento(w, valor.toString());
        return;
    }
    w.writeStartElement(ns, nombre);
    // The writer declares prefixes for the names it writes, not for one inside a value, so an
    // enclosing element has to declare "xsd".
    if (m.ClaseValor == Clase::Cualquiera && valor.isValid())
        w.writeAttribute(kEspacioXsi, QStringLiteral("type"),
                         QStringLiteral("xsd:") + TipoXsd(valor));
    if (m.ClaseValor == Clase::Fragmento) {
        EscribirFragmento(w, valor.toString());
    } else {
        QString texto = TextoXml(m, valor);
        // The flag is raised whether or not the text is masked, so a masked copy reports its
        // secrets as well. An empty secret neither counts nor is masked.
        if (m.Tiene(Secreto) && !texto.isEmpty()) {
            e.llevaSecretos = true;
            if (e.enmascarar)
                texto = kMascara;
        }
        w.writeCharacters(texto);
    }
    w.writeEndElement();
}

void EscribirMiembro(QXmlStreamWriter &w, const Objeto &o, int i, const Miembro &m, Escritura &e)
{
    const auto [ns, nombre] = NombreElemento(m, e.espacios);
    if (!m.Lista) {
        if (m.TipoObjeto) {
            // The child is written by the table of its own type, so an object of a derived type
            // also writes the members that type adds.
            if (const Objeto *hijo = o.Hijo(i))
                EscribirObjeto(w, *hijo, ns, nombre, e);
            else if (m.Tiene(Anulable))
                EscribirNil(w, ns, nombre);
            // An absent object that cannot be nil is left out, as an unset optional one.
        } else if (m.ClaseValor == Clase::Cualquiera && m.Tiene(Anulable) &&
                   !o.Valor(i).isValid()) {
            // An untyped value holding nothing has no type to write: nil says it is null.
            EscribirNil(w, ns, nombre);
        } else {
            // A required scalar that was not set is written too, with its empty value: an Entero
            // goes out as 0.
            EscribirEscalar(w, m, o.Valor(i), ns, nombre, e);
        }
        return;
    }
    // A list: repeated elements under the member's name, or one element holding the items.
    const bool envuelta = !m.Tiene(Ilimitado);
    // With two items, a wrapped list "lineas" of "linea" gives one "lineas" holding two "linea"; a
    // repeated one gives two "lineas". With no items the first still writes its empty element and
    // the second writes nothing.
    if (envuelta)
        w.writeStartElement(ns, nombre);
    if (m.TipoObjeto) {
        // The items of a wrapping element are in their type's namespace, or in none when the
        // member is unqualified (the schema's local elements, as scalar items are).
        const QString nsItem =
            !envuelta || m.Tiene(NoCalificado) ? ns : Resolver(e.espacios, m.TipoObjeto->Espacio());
        const QString item = envuelta ? m.NombreElemento : nombre;
        for (const auto &hijo : o.Lista(i))
            EscribirObjeto(w, *hijo, nsItem, item, e);
    } else {
        const QString nsItem =
            envuelta && !m.EspacioItems.isEmpty() ? Resolver(e.espacios, m.EspacioItems) : ns;
        const QString item = envuelta ? m.NombreElemento : nombre;
        for (const QVariant &v : o.Valores(i))
            EscribirEscalar(w, m, v, nsItem, item, e);
    }
    if (envuelta)
        w.writeEndElement();
}

// Reads one member's element (the reader on its start) into the object.
void LeerMiembro(QXmlStreamReader &r, Objeto &o, int i, const Miembro &m, const Espacios &espacios)
{
    // Nil marks the member and stores nothing, so Especificado is true while a scalar still reads
    // as its empty value.
    if (Nil(r)) {
        o.Especificar(i);
        r.skipCurrentElement();
        return;
    }
    // A wrapped list is marked before its items are read, so that an empty wrapping element is
    // told apart from a missing one.
    if (m.Lista && !m.Tiene(Ilimitado)) {
        // The wrapping element: its items by their name, anything else skipped.
        o.Especificar(i);
        while (r.readNextStartElement()) {
            if (r.name() != m.NombreElemento) {
                r.skipCurrentElement();
            } else if (m.TipoObjeto) {
                LeerObjeto(r, o.Anadir(i), espacios);
            } else if (Nil(r)) {
                // A nil item still takes its place as an empty value, so the positions in the list
                // match those in the answer.
                o.AnadirValor(i, ValorVacio(m));
                r.skipCurrentElement();
            } else {
                o.AnadirValor(i, ValorDe(m.ClaseValor, m,
                                         r.readElementText(QXmlStreamReader::SkipChildElements)));
            }
        }
        return;
    }
    if (m.TipoObjeto) {
        // Outside a list, Crear makes a new object each time: if the answer repeats the element,
        // the last one stays.
        LeerObjeto(r, m.Lista ? o.Anadir(i) : o.Crear(i), espacios);
        return;
    }
    QVariant valor;
    if (m.ClaseValor == Clase::Fragmento) {
        // A reference keeps the element with its tags, and any other fragment just what is inside,
        // matching what EscribirEscalar expects of each when writing.
        valor = m.Tiene(Referencia) ? ElementoXml(r) : ContenidoXml(r);
        // A fragment that the answer's broken XML cut short is no value: the reader of the
        // answer tells the error, as for any other part of it.
        if (r.hasError())
            return;
    } else if (m.ClaseValor == Clase::Cualquiera) {
        // Taken before the text is read, because the reader then moves off the start tag and its
        // attributes are gone. With no xsi:type the value is read as text.
        const QString tipo = r.attributes().value(kEspacioXsi, QStringLiteral("type")).toString();
        valor = ValorDe(ClaseXsd(tipo), m, r.readElementText(QXmlStreamReader::SkipChildElements));
    } else {
        valor = ValorDe(m.ClaseValor, m, r.readElementText(QXmlStreamReader::SkipChildElements));
    }
    if (m.Lista)
        o.AnadirValor(i, valor);
    else
        o.Poner(i, valor);
}

bool MismoEspacio(QStringView leido, const QString &esperado)
{
    // Lenient when either side has no namespace: an unqualified element matches a qualified member
    // of the same name. Two different URIs do not match.
    return leido.isEmpty() || esperado.isEmpty() || leido == esperado;
}

} // namespace

// A value that does not suit the member throws, possibly with tags already open, so what the
// writer has produced by then is incomplete and must be discarded.
QString TextoXml(const Miembro &miembro, const QVariant &valor)
{
    return TextoDe(miembro.ClaseValor, miembro, valor);
}

// Text that does not suit the member's kind throws ErrorSoap, which abandons the object being read
// half filled.
QVariant ValorXml(const Miembro &miembro, const QString &texto)
{
    return ValorDe(miembro.ClaseValor, miembro, texto);
}

// Writes in a fixed order, with one pass over the members for each part: attributes, the type's
// own hook, the element's text, child elements. Attributes must come first because the writer
// accepts them just while the start tag is open. Within each pass the table's order is kept, base
// members first.
void EscribirObjeto(QXmlStreamWriter &w, const Objeto &objeto, const QString &espacio,
                    const QString &nombre, Escritura &e)
{
    const Tipo &tipo = objeto.TipoObjeto();
    const auto &miembros = tipo.Miembros();
    // Nested calls pass a URI that is already resolved, other callers may pass a role; Resolver
    // leaves the former as it is.
    w.writeStartElement(Resolver(e.espacios, espacio), nombre);
    for (int i = 0; i < int(miembros.size()); ++i) {
        const Miembro &m = miembros[size_t(i)];
        // An optional attribute is left out while unset; a required one is written with its empty
        // value.
        if (!m.Tiene(Atributo) || (m.Tiene(Opcional) && !objeto.Especificado(i)))
            continue;
        // An attribute without this mark has no namespace, even when its element has one. A simple
        // type's namespace goes before the member's.
        const QString ns = m.Tiene(Calificado)
                               ? Resolver(e.espacios, m.Simple ? m.Simple->Espacio : m.Espacio)
                               : QString();
        QString texto = TextoXml(m, objeto.Valor(i));
        if (m.Tiene(Secreto) && !texto.isEmpty()) {
            e.llevaSecretos = true;
            if (e.enmascarar)
                texto = kMascara;
        }
        w.writeAttribute(ns, m.Xml(), texto);
    }
    // The search goes from the object's type towards its bases and stops at the first hook, so a
    // derived type's hook replaces its base's and has to do that work as well.
    for (const Tipo *t = &tipo; t; t = t->Base()) {
        if (t->EscribirPropio()) {
            t->EscribirPropio()(objeto, w, e.espacios);
            break;
        }
    }
    for (int i = 0; i < int(miembros.size()); ++i) {
        const Miembro &m = miembros[size_t(i)];
        if (m.Tiene(TextoPropio) && (!m.Tiene(Opcional) || objeto.Especificado(i))) {
            QString texto = TextoXml(m, objeto.Valor(i));
            // The same masking as for attributes and elements, since a credential may travel in
            // any of the three places. A change to the rule has to be made in all of them.
            if (m.Tiene(Secreto) && !texto.isEmpty()) {
                e.llevaSecretos = true;
                if (e.enmascarar)
                    texto = kMascara;
            }
            w.writeCharacters(texto);
        }
    }
    for (int i = 0; i < int(miembros.size()); ++i) {
        const Miembro &m = miembros[size_t(i)];
        if (m.Tiene(Atributo) || m.Tiene(TextoPropio) || m.Tiene(Manual))
            continue;
        // Without the second test an unset decimal of a simple type would go out as 0 and an unset
        // date as an empty element, which the service would take for values.
        if ((m.Tiene(Opcional) || EsObjetoValor(m)) && !objeto.Especificado(i))
            continue;
        EscribirMiembro(w, objeto, i, m, e);
    }
    w.writeEndElement();
}

void LeerObjeto(QXmlStreamReader &r, Objeto &objeto, const Espacios &espacios)
{
    const Tipo &tipo = objeto.TipoObjeto();
    const auto &miembros = tipo.Miembros();
    // Copied now, because the loop below moves the reader on and its attributes are then those of
    // other elements.
    const QXmlStreamAttributes atributos = r.attributes();
    int texto = -1;
    for (int i = 0; i < int(miembros.size()); ++i) {
        const Miembro &m = miembros[size_t(i)];
        if (m.Tiene(TextoPropio))
            texto = i;
        if (!m.Tiene(Atributo))
            continue;
        for (const QXmlStreamAttribute &a : atributos) {
            // Attributes are matched by local name, without looking at their namespace.
            if (a.name() == m.Xml()) {
                objeto.Poner(i, ValorXml(m, a.value().toString()));
                break;
            }
        }
    }
    // The text is gathered piece by piece, since a comment, a CDATA section or a child element
    // splits it into several tokens. It is converted once, after the end tag.
    QString contenido;
    while (!r.atEnd()) {
        r.readNext();
        // Child elements are consumed whole further down, so an end tag seen here is the object's
        // own. With broken XML the loop ends through atEnd and the error stays in the reader for
        // the caller to check.
        if (r.isEndElement())
            break;
        if (r.isCharacters()) {
            if (texto >= 0)
                contenido += r.text();
            continue;
        }
        if (!r.isStartElement())
            continue;
        int encontrado = -1;
        // The first member that matches wins, in table order with the base's first. Attributes,
        // own text and manual members are not candidates, and an element that matches none is
        // skipped with all its content.
        for (int i = 0; i < int(miembros.size()) && encontrado < 0; ++i) {
            const Miembro &m = miembros[size_t(i)];
            if (m.Tiene(Atributo) || m.Tiene(TextoPropio) || m.Tiene(Manual))
                continue;
            const auto [ns, nombre] = NombreElemento(m, espacios);
            if (r.name() == nombre && MismoEspacio(r.namespaceUri(), ns))
                encontrado = i;
        }
        if (encontrado < 0)
            r.skipCurrentElement();
        else
            LeerMiembro(r, objeto, encontrado, miembros[size_t(encontrado)], espacios);
    }
    // Done even when the element was empty: a text member then becomes an empty text, while a
    // number is refused as a wrong answer.
    if (texto >= 0)
        objeto.Poner(texto, ValorXml(miembros[size_t(texto)], contenido));
}

void CopiarContenido(QXmlStreamReader &r, QXmlStreamWriter &w)
{
    // Counts the elements opened by the copy. For the content "<a>1</a>" it goes to 1 at the start
    // tag and back to 0 at the end tag; the next end tag belongs to the enclosing element and ends
    // the copy.
    int profundidad = 0;
    while (!r.atEnd()) {
        r.readNext();
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement:
            ++profundidad;
            EscribirInicio(r, w);
            for (const auto &a : r.attributes())
                w.writeAttribute(a.namespaceUri().toString(), a.name().toString(),
                                 a.value().toString());
            break;
        case QXmlStreamReader::EndElement:
            // The enclosing end tag is consumed but not written: the caller closes that element
            // itself, or wants the content without it.
            if (profundidad == 0)
                return;
            --profundidad;
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // CDATA is copied as CDATA, so the fragment keeps its written form and not just its
            // meaning.
            if (r.isCDATA())
                w.writeCDATA(r.text().toString());
            else
                w.writeCharacters(r.text().toString());
            break;
        case QXmlStreamReader::Comment:
            w.writeComment(r.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            w.writeProcessingInstruction(r.processingInstructionTarget().toString(),
                                         r.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EntityReference:
            w.writeEntityReference(r.name().toString());
            break;
        default:
            break;
        }
    }
}

// Names are written by URI, so an element or attribute whose prefix was declared outside the
// fragment gets a declaration inside it. The text can then stand alone, as ComprobarFragmento
// requires when Poner stores it.
QString ContenidoXml(QXmlStreamReader &r)
{
    QString texto;
    QXmlStreamWriter w(&texto);
    CopiarContenido(r, w);
    return texto;
}

void EscribirFragmento(QXmlStreamWriter &w, const QString &xml)
{
    if (xml.isEmpty())
        return;
    // The temporary root makes a document of a text such as "<a/><b/>". The reader is moved onto
    // that root before copying, so the copy stops at its end tag and no "f" reaches the message.
    QXmlStreamReader r(QStringLiteral("<f>") + xml + QStringLiteral("</f>"));
    r.readNextStartElement();
    CopiarContenido(r, w);
}

} // namespace soap
