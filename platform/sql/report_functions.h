#pragma once

#include "connection_settings.h"

#include <QString>

namespace plat::sql {

// Whether a report's statement may call a function of this name on the engine, as the engine
// names it (SQLite's authorizer, PostgreSQL's plans): what the translator writes for the SQL
// Server functions it translates (the layer's own and the engine's built-in ones), the
// functions those call once PostgreSQL inlines them, and the engine's aggregates and its pure
// functions on text, numbers and dates. None reads the server's settings, files or sessions,
// runs a statement given as text, takes a lock, waits or changes anything. Names compare
// without regard to case.
bool isReportFunction(Engine engine, const QString &name);

} // namespace plat::sql
