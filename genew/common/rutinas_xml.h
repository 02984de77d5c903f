#pragma once

#include "base/errors.h"

#include <QString>

// XML documents (electronic documents, service answers) read without the caller walking a tree.
//
// GetAtributosEtiquetaXML flattens every occurrence of an element, named by its dotted path from
// the root ("Factura.Lineas.Linea"), into record lines: each record line is a run of items
// ended by the field separator; an item is a run of pairs "name=value" ended by the attribute
// separator (the attributes of the element and of all its ancestors, then "Texto=" or "CData="
// and the element's text), prefixed by the element's path below the tag path and ":" when it
// lies deeper. A new record line begins at each child of an element at the tag path that has
// children of its own.
//
// Line breaks inside a text, a character-data section or an attribute value are written as the
// line-break separator, so a value never ends a record line early; GetValorAtributoXML turns
// them back into CR LF. The three separators are characters that occur nowhere in the parsed
// document (entities included): each the highest code from 255 down that is still free.
// Comments, processing instructions and whitespace-only text are left out of the walk.

// A file that cannot be read, or a text that is not well-formed XML (or nests elements deeper
// than a sane document does).
class ErrorXML : public plat::ConversionError
{
public:
    using plat::ConversionError::ConversionError;
};

// The record lines of the elements at the tag path FullQualyfiedTagName, each ending with CR LF;
// the document is the file NombreArchivoXML when that is not empty, else the text TextoXML. The
// separators chosen are returned in the last three arguments. Throws ErrorXML.
QString GetAtributosEtiquetaXML(const QString &NombreArchivoXML, const QString &TextoXML,
                                const QString &FullQualyfiedTagName, QString &SeparadorAtributo,
                                QString &SeparadorCampo, QString &SeparadorCRLF);

// One value of the record lines of Etiqueta: the pair named Atributo (without regard to case).
// Without MatchCampo, that of the first item of the first record line. With MatchCampo, that of
// the first item beginning "MatchCampo:" that holds every value of MatchAtributo (values
// separated by "|"), in the record line number MatchRegistro (from 1), or when MatchRegistro is
// 0 in the first record line holding every value of MatchAtributo; empty when MatchAtributo is
// empty and MatchRegistro is 0. Empty when nothing matches. Throws ErrorXML.
QString GetValorAtributoXML(const QString &NombreArchivoXML, const QString &TextoXML,
                            const QString &Etiqueta, const QString &Atributo,
                            const QString &MatchCampo, const QString &MatchAtributo,
                            int MatchRegistro);

// The prefix that Texto declares for the namespace URI UniversalLocation (xmlns:p="URI" gives
// "p"); empty for a default namespace and when the URI is not declared. Opciones is not used.
QString GetXMLNameSpace(const QString &Texto, const QString &UniversalLocation,
                        const QString &Opciones = QString());

// Every value of the "|"-separated list Valores occurs in Texto (compared exactly); true for an
// empty list.
bool ContieneTodosLosValores(const QString &Texto, const QString &Valores);
