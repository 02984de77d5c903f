#pragma once

// Compiled ahead of every source of the loadable extension (sqlite_ext.cmake passes it with
// -include): the SQL layer's sources call sqlite3_* by name, and here those names become calls
// through the table of routines that the loading SQLite hands to the entry point. The module so
// links no SQLite of its own and works in any program that loads it, whether that program links
// the system's library (the sqlite3 shell on Debian) or carries a copy built into it.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
