#pragma once

#include <QString>

namespace testsupport {

// The fonts a test process sees. A machine may hold more faces than scripts/install-deps
// installs (ghostscript's, Noto, Droid...), and fontconfig's aliases then resolve the names the
// program asks for ("Helvetica", "sans-serif") to other faces: widths, fallbacks and embedded
// fonts would change with the machine. Every test process therefore sees one known set through a
// private fontconfig configuration: the machine's own rules and caches, and only the faces of
// the set.
//   base      the faces scripts/install-deps installs
//   extended  those and the faces a site's machine often has besides: ghostscript's URW set
//             (which takes "Helvetica" and "Courier" to CFF faces), Noto and Droid's fallback
//             (also installed by scripts/install-deps, so that the set is complete on every
//             machine that ran it)
// DUVUROV_TEST_FUENTES chooses: "amplio" the extended set, "maquina" the machine's own
// configuration, anything else the base set.

// Writes the configuration of the set that DUVUROV_TEST_FUENTES names into Folder and points
// FONTCONFIG_FILE at it (child processes inherit it). Must run before the application object
// exists, which reads the fonts once.
void useTestFonts(const QString &Folder);

} // namespace testsupport
