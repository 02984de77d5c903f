#pragma once

#include <QString>
#include <QStringList>

namespace plat {

// Joins the pages of the PDF files Origenes, in list order, into the file Destino (libqpdf).
// Every source is read strictly: a file that cannot be read as it stands (missing, not a PDF,
// damaged so that it would need repairing) stops the whole join with plat::Error naming that
// file, because a print made of a silently repaired or partial attachment must not be reported
// as done. The target is written whole or not at all: the pages go to a temporary file in the
// target's folder, renamed over Destino when complete, so an earlier Destino stays as it was
// on any failure. Destino may be one of the sources. An empty list is an error.
void UnirArchivosPDF(const QStringList &Origenes, const QString &Destino);

} // namespace plat
