// The versions of an article.
#include "modulo_almacen.h"

#include "common/rutinas_texto.h"
#include "data/database.h"
#include "data/sesion_empresa.h"

#include "sql/connection.h"

// Joins the current version and the others into one sorted text without repeats, a version per
// line. An unknown article or one without versions gives an empty text.
QString TMDAlmacen::ListaVersiones(const QString &CodigoArticulo)
{
    if (TieneExtension(QStringLiteral("ListaVersiones")))
        return QString();
    const plat::sql::Result r = m_sesion.Conexion().execute(
        QStringLiteral("SELECT Version, OtrasVersiones FROM ARTICULO WHERE Codigo = ?"),
        {CodigoArticulo});
    if (r.rowCount() == 0)
        return QString();
    const QString actual = r.value(0, 0).toString().trimmed();
    const QString otras = r.value(0, 1).toString();
    if (actual.isEmpty() && otras.trimmed().isEmpty())
        return QString();
    QStringList versiones;
    if (!actual.isEmpty())
        versiones.append(actual);
    // simplified turns line breaks, tabs and runs of blanks into single blanks, so the others may
    // be separated by any white space.
    versiones.append(otras.simplified().split(u' ', Qt::SkipEmptyParts));
    // Sorted without regard to case; a version repeated in another case is the same one.
    QStringList unicas;
    // Sorting puts equal versions next to each other, so comparing with the last one kept is
    // enough.
    for (const QString &version : LineasDeTexto(OrdenarLineas(TextoDeLineas(versiones)))) {
        if (unicas.isEmpty() || unicas.last().compare(version, Qt::CaseInsensitive) != 0)
            unicas.append(version);
    }
    return TextoDeLineas(unicas);
}
