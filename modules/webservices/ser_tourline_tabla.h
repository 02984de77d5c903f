#pragma once

// The building blocks of the carrier's type tables, shared by the files that describe its types.
//
// Every member of the service is optional: it is written only once set, whatever its value.
// Texts, bytes, lists and objects may also come as nil; numbers, Booleans and date-times only
// where a type says so (Nil).

#include "ser_tourline.h"

#include <QHash>
#include <QString>

#include <deque>
#include <vector>

namespace soap::tourline::tabla {

Miembro Texto(const char *nombre);
Miembro Logico(const char *nombre);
Miembro Entero(const char *nombre);
Miembro Largo(const char *nombre); // 64-bit
Miembro Decimal(const char *nombre);
Miembro FechaHora(const char *nombre);
Miembro Bytes(const char *nombre);
// An object of a data type.
Miembro Elemento(const char *nombre, const Tipo &tipo);
// A list written as one element holding one element `item` per item.
Miembro Lista(const char *nombre, const Tipo &tipo, const char *item);
// A list of texts; its items are in the serialization-arrays namespace.
Miembro Textos(const char *nombre, const char *item);
// A number, Boolean or date-time that may come as nil.
Miembro Nil(Miembro miembro);

// Adds types to the carrier's tables, in the order they are registered.
class Tabla
{
public:
    Tabla(std::deque<Tipo> &tipos, QHash<QString, const Tipo *> &indice,
          std::vector<const Tipo *> &remotables)
        : m_tipos(tipos)
        , m_indice(indice)
        , m_remotables(remotables)
    {}

    // A request or response wrapper of the carrier's namespace, under its own name.
    const Tipo &Mensaje(const char *nombre, std::vector<Miembro> miembros);
    // A data type "X2", written as "X", followed by its alias "X" (derived from it, with no
    // members of its own).
    const Tipo &Datos(const char *nombre, std::vector<Miembro> miembros, const Tipo *base = nullptr,
                      const QString &espacio = kEspacioModelos);
    // A type already added, by its internal name.
    const Tipo &De(const char *nombre) const;

private:
    const Tipo &Anadir(DefTipo def);

    std::deque<Tipo> &m_tipos;
    QHash<QString, const Tipo *> &m_indice;
    std::vector<const Tipo *> &m_remotables;
};

// The types of expeditions, pick-ups, costs and registrations.
void TiposExpedicion(Tabla &t);
// The types of shipment information, transit status, events and tracking.
void TiposEnvio(Tabla &t);
// The types of agencies, labels, references, incidences and documents.
void TiposAgencia(Tabla &t);

} // namespace soap::tourline::tabla
