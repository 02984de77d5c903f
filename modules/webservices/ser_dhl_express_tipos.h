#pragma once

// The rows of the rate-book service's tables, in the order of their registration, each in the
// namespace role it belongs to (ser_dhl_express.h). ser_dhl_express.cpp builds the types of
// soap_tipos.h from them.
//
// A member's type is named by text: "text", "int", "long", "bool", "double", "date", "dateTime"
// or "bytes" for the plain kinds, else the internal name of a value type, an enumeration or a
// structured type of the service (the three share no name). Every member element is
// unqualified. A name ending in "_" or an enumeration value starting with "_" and a digit is
// written without that underscore ("Message_" as "Message", "_2KG" as "2KG").

#include "soap_tipos.h"

#include <vector>

namespace soap::dhl::tablas {

// Marks of a member row.
inline constexpr unsigned Opc = Opcional;  // written only while set
inline constexpr unsigned Atr = Atributo;  // an attribute of the type's element
inline constexpr unsigned Rep = Ilimitado; // a list of repeated elements, no wrapping element

struct FilaMiembro
{
    const char *Nombre;
    const char *Tipo;
    unsigned Marcas = 0;
    // A list written as one element holding one element of this name per item.
    const char *Elemento = nullptr;
};

struct FilaTipo
{
    const char *Nombre;
    const char *NombreXml; // empty: the internal name
    const char *Espacio;
    const char *Base; // empty: none
    bool Envoltorio;  // a literal-parameter wrapper
    std::vector<FilaMiembro> Miembros;
};

struct FilaEnumeracion
{
    const char *Nombre;
    const char *NombreXml;
    const char *Espacio;
    const char *Valores; // internal names, separated by spaces; the first is a new object's
};

struct FilaSimple
{
    const char *Nombre;
    const char *NombreXml;
    const char *Espacio;
    Clase Base;
};

struct FilaLista
{
    const char *Nombre;
    const char *NombreXml;
    const char *Espacio;
};

const std::vector<FilaEnumeracion> &Enumeraciones();
const std::vector<FilaSimple> &Simples();
const std::vector<FilaLista> &Listas();
const std::vector<FilaTipo> &Tipos();

} // namespace soap::dhl::tablas
