// The stored formats a user may use in an application, and the caption path of a menu item.
#include "formatos_personalizados.h"

#include "configuracion_usuario.h"

#include "common/literales_sql.h"
#include "common/opciones.h"
#include "common/servicios_aplicacion.h"
#include "data/database.h"

#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QAction>
#include <QMenu>

#include <optional>

namespace formatos_personalizados {

// The elements of a comma list, as they are written (no trimming).
QStringList elementos(const QString &Lista)
{
    return Lista.split(u',');
}

// The item a menu item hangs from: the item of the menu that holds it; nullptr for an item of
// a menu bar, or of no menu.
QAction *itemPadre(const QAction &Item)
{
    for (QObject *contenedor : Item.associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(contenedor))
            return menu->menuAction();
    }
    return nullptr;
}

} // namespace formatos_personalizados

QString DatosFormatosPersonalizados::GetFormatosPersonalizados(const QString &CodUsuario,
                                                               const QString &Aplicacion,
                                                               const QString &Tipo)
{
    const QString tipo = Tipo == QLatin1String("ConsultasSQL") ? QStringLiteral("SQL") : Tipo;
    plat::sql::Result filas;
    try {
        filas = ::Aplicacion().ConexionEmpresa().Conexion().execute(
            QStringLiteral("SELECT Descripcion, Instrucciones FROM FILTRO   WHERE NombreTabla = ") +
            TextoLiteralSQL(tipo) + QStringLiteral("  ORDER BY Descripcion"));
    } catch (const plat::sql::SqlError &error) {
        // A company without stored formats has none to offer.
        if (error.kind() == plat::sql::SqlError::Kind::MissingTable)
            return QString();
        throw;
    }
    const bool todos = CodUsuario.isEmpty() && Aplicacion.isEmpty();
    const QStringList aplicaciones =
        Aplicacion.isEmpty() ? QStringList() : formatos_personalizados::elementos(Aplicacion);
    std::optional<QString> perfil; // read once, when a row restricts its users
    QString resultado;
    for (int f = 0; f < filas.rowCount(); ++f) {
        const QString descripcion = filas.value(f, 0).toString();
        const QString instrucciones = filas.value(f, 1).toString();
        bool tomada = todos;
        if (!tomada) {
            const QStringList contenedoras = formatos_personalizados::elementos(
                GetValorOpcion(QStringLiteral("AplicacionesContenedoras"), instrucciones));
            QStringList autorizados;
            for (const QString &usuario : formatos_personalizados::elementos(
                     GetValorOpcion(QStringLiteral("UsuariosAutorizados"), instrucciones))) {
                if (!usuario.trimmed().isEmpty())
                    autorizados.append(usuario.trimmed());
            }
            for (const QString &aplicacion : aplicaciones) {
                if (aplicacion.isEmpty() || !contenedoras.contains(aplicacion, Qt::CaseInsensitive))
                    continue;
                if (!autorizados.isEmpty() && !perfil)
                    perfil =
                        DatosConfiguracionUsuario::GetCodigoUsuarioPerfil(CodUsuario).trimmed();
                if (autorizados.isEmpty() || autorizados.contains(*perfil, Qt::CaseInsensitive)) {
                    tomada = true;
                    break;
                }
            }
        }
        if (tomada)
            resultado += descripcion + QStringLiteral("\r\n");
    }
    return resultado;
}

QString DatosFormatosPersonalizados::ExtraerCaptiondeArbol(QObject *Sender)
{
    const auto *item = qobject_cast<QAction *>(Sender);
    if (!item)
        return QString();
    const QAction *padre = formatos_personalizados::itemPadre(*item);
    if (!padre || padre->text().isEmpty())
        return item->text();
    QString resultado = item->text();
    for (const QAction *actual = padre; actual; actual = padre) {
        padre = formatos_personalizados::itemPadre(*actual);
        if (!padre || padre->text().isEmpty())
            break; // the top-level item is not part of the path
        const QString caption = actual->text();
        const int tag = actual->data().toInt();
        if (tag == 102)
            continue;
        if (tag == 101) {
            const qsizetype flecha = caption.indexOf(QLatin1String(" > "));
            const QString a = flecha >= 0 ? caption.left(flecha) : caption;
            const QString b = flecha >= 0 ? caption.mid(flecha + 3) : QString();
            resultado = b + u' ' + resultado + QStringLiteral(" (") + a + u')';
        } else {
            resultado = caption + u' ' + resultado;
        }
    }
    return resultado;
}
