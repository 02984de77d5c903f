#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The look-ups that the field viewer and the name-and-value editor attach to their rows. Each
// entry of a form's ListaTablasConexion reads "table>name>values>options": a table whose name
// starts with "?" is a fixed list of values separated by "/"; any other names the table that
// the record search looks in. Options may hold "Multiseleccion" (several keys separated by
// ",") and "NoValidar" (the value is not looked up).

// The entry whose name is Nombre; empty when none.
QString EntradaTablaConexion(const QStringList &Lista, const QString &Nombre);

// The value the user picks for the row Nombre from the entry's fixed list; none when he
// cancels or the picker fails.
std::optional<QString> ElegirDeListaConexion(const QString &Entrada, const QString &Nombre);

// The key the user chooses in the record search over the entry's table (the first key of a
// composite one); none when he chooses nothing or the search fails.
std::optional<QString> BuscarClaveConexion(const QString &Entrada);

// Whether the row's keys are right for the entry: in its fixed list (any case), or, unless
// "NoValidar", each an existing record of its table. A wrong row is warned about by name.
bool ValidarClavesConexion(const QString &Entrada, const QString &Nombre,
                           const QStringList &Claves);
