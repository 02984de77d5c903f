#pragma once

#include <QFont>

#include <optional>

// The tools behind the standard keys that the framework itself builds, installed into
// HerramientasTeclas() by the program's composition: Shift+F5's value of the last record,
// Ctrl+L's font dialog and title colour, Ctrl+T's stored texts, Ctrl+M's internal messaging and
// Ctrl+Q's drill-down into the related record.
void InstalarHerramientasTeclas();

// The font dialog of Ctrl+L, through the presenter, preset with Actual: the chosen font, or
// none when it is cancelled.
std::optional<QFont> DialogoFuente(const QFont &Actual);
