#pragma once

// Writing objects of the type tables as XML elements and reading them back.
//
// Writing: an object's element holds, in this order, its attribute members, what the type's own
// hook writes, its text member and its element members in table order (the base type's first).
// An optional member is written only while specified; a member without the mark always is (its
// empty value when never set; nil for a nillable untyped value holding none). Elements are in the
// namespace of the type that declares the member unless marked unqualified; the items of a list's
// wrapping element in their own type's namespace, or in none when the list is unqualified;
// attributes carry no namespace unless marked qualified.
//
// Reading: members are matched by local name (and namespace, where both have one), in any
// order; elements and attributes the type does not know are skipped. A member read is stored
// as if set, so its "specified" flag tells whether the answer carried it; a nil element leaves
// it empty.

#include "soap_tipos.h"

#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace soap {

inline const QString kEspacioXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
inline const QString kEspacioXsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// The state of one writing.
struct Escritura
{
    const Espacios &espacios;
    // Credentials (members marked secret) written as asterisks: the form for logs.
    bool enmascarar = false;
    // Set when a secret member with a value was written.
    bool llevaSecretos = false;
};

// Writes the object as the element `nombre` in the namespace `espacio` (a role or a URI).
void EscribirObjeto(QXmlStreamWriter &w, const Objeto &objeto, const QString &espacio,
                    const QString &nombre, Escritura &e);

// Reads the element the reader stands on (its start) into the object, up to its end.
// Throws ErrorSoap (RespuestaNoValida) on a value that its member's type cannot hold.
void LeerObjeto(QXmlStreamReader &r, Objeto &objeto, const Espacios &espacios);

// The text of a scalar value as XML writes it; plat::Error when the value does not fit the
// member's kind.
QString TextoXml(const Miembro &miembro, const QVariant &valor);
// The value of an XML text for a scalar member; throws ErrorSoap (RespuestaNoValida).
QVariant ValorXml(const Miembro &miembro, const QString &texto);

// Copies the content of the element the reader stands on (its start) to the writer, up to its
// end, which is consumed but not copied.
void CopiarContenido(QXmlStreamReader &r, QXmlStreamWriter &w);
// The content of the element the reader stands on, as XML text.
QString ContenidoXml(QXmlStreamReader &r);
// Writes an XML fragment (checked when it was stored) as the current element's content.
void EscribirFragmento(QXmlStreamWriter &w, const QString &xml);

} // namespace soap
