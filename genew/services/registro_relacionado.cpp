/*
 * Resolves a foreign-key field to a form class, finds or makes that form, and puts its table on
 * the record the field points to. A registry filled beforehand through RegistrarClaseFormulario
 * maps class names to makers; AbrirRegistroRelacionado consults it only when no form of the class
 * is open. The destination text is looked up first by table and field, then by field alone. Rights
 * are checked before the form is shown, and the search runs after, so a failed search has to close
 * the form again.
 */
#include "registro_relacionado.h"

#include "geneinic.h"

#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "data/table.h"
#include "datamodule/acceso_usuarios.h"
#include "datamodule/parametros_sentencias.h"

#include "base/component.h"
#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPointer>

namespace registro_relacionado {

QHash<QString, CreadorFormulario> &clases()
{
    // Built on the first call, so a class may be registered even while other static objects are
    // being initialised.
    static QHash<QString, CreadorFormulario> registradas;
    return registradas;
}

QString claveClase(const QString &clase)
{
    // Registration and lookup both go through this, so " TfGeneArti" and "TFGENEARTI" are the same
    // entry.
    return clase.trimmed().toUpper();
}

void sinAcceso()
{
    MensajeInformacion(QStringLiteral("No hay acceso al registro solicitado desde este contexto"));
}

// "TABLE.Field" of the field's data set: a table's name without its owner, or a query's main
// table; empty when neither is known.
QString claveDestino(const plat::Field &campo)
{
    plat::DataSet *ds = campo.DataSet();
    if (!ds)
        return QString();
    // A TOKTTable named "dbo.Arti" with field Codigo gives "ARTI.Codigo": the table is upper-cased
    // before "DBO." is removed, while the field name keeps its case. A table without a name falls
    // back to its SQL.
    QString tabla;
    if (auto *t = dynamic_cast<TOKTTable *>(ds); t && !t->TableName().isEmpty())
        tabla = t->TableName().toUpper().remove(QStringLiteral("DBO."));
    else
        tabla = DatosParametrosSentencias::GetMainSQLTable(ds->SQL()).toUpper();
    return tabla.isEmpty() ? QString() : tabla + u'.' + campo.FieldName();
}

// The destination of the field: "Clase" or "Clase:CampoClave"; empty for none.
QString destino(const plat::Field &campo)
{
    const QStringList &destinos = fGENEINIC().ListaDestinosClavesForaneas;
    const QString clave = claveDestino(campo);
    QString valor = clave.isEmpty() ? QString() : GetValorLista(clave, destinos).trimmed();
    // Tested before the wildcard, so "NIL" on one table's field switches off the drill-down there
    // even when "*.Field" has a destination.
    if (valor.compare(QLatin1String("NIL"), Qt::CaseInsensitive) == 0)
        return QString();
    if (valor.isEmpty())
        valor = GetValorLista(QStringLiteral("*.") + campo.FieldName(), destinos).trimmed();
    if (valor.compare(QLatin1String("NIL"), Qt::CaseInsensitive) == 0)
        return QString();
    return valor;
}

// An open form of the class among the application's components (its C++ class name, without
// the namespace it is declared in).
QWidget *formularioAbierto(const QString &clase)
{
    plat::Component &aplicacion = plat::Component::Application();
    for (int i = 0; i < aplicacion.ComponentCount(); ++i) {
        QObject *objeto = aplicacion.Components(i)->AsQObject();
        auto *formulario = qobject_cast<QWidget *>(objeto);
        if (!formulario)
            continue;
        const QString nombre = QString::fromLatin1(objeto->metaObject()->className());
        // Only the part after the last "::" counts, so "ventanas::TfX" matches "TfX"; the first
        // match in component order wins.
        if (clase.compare(nombre.section(QStringLiteral("::"), -1), Qt::CaseInsensitive) == 0)
            return formulario;
    }
    return nullptr;
}

// Shows the form, inside the main form's MDI area when there is one.
void mostrar(QWidget &formulario)
{
    QWidget *principal = FormularioPrincipal();
    auto *area = principal ? principal->findChild<QMdiArea *>() : nullptr;
    // A reused form may already sit in a subwindow and must not be wrapped again.
    if (area && !qobject_cast<QMdiSubWindow *>(formulario.parentWidget())) {
        area->addSubWindow(&formulario)->show();
        // addSubWindow has made the new subwindow the form's parent, so this cast now finds it.
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(formulario.parentWidget()));
    }
    formulario.show();
    formulario.raise();
}

void cerrar(QWidget &formulario)
{
    if (auto *ventana = qobject_cast<QMdiSubWindow *>(formulario.parentWidget()))
        ventana->close();
    else
        formulario.close();
}

} // namespace registro_relacionado

void RegistrarClaseFormulario(const QString &Clase, CreadorFormulario Crear)
{
    const QString clave = registro_relacionado::claveClase(Clase);
    if (Crear)
        registro_relacionado::clases().insert(clave, std::move(Crear));
    else
        registro_relacionado::clases().remove(clave);
}

bool ClaseFormularioRegistrada(const QString &Clase)
{
    return registro_relacionado::clases().contains(registro_relacionado::claveClase(Clase));
}

bool AbrirRegistroRelacionado(plat::Field &Campo, QWidget &)
{
    using namespace registro_relacionado;
    const QString objetivo = destino(Campo);
    // "TfX:Serie" splits into class "TfX" and key field "Serie"; without a colon the key field is
    // empty.
    const QString clase = objetivo.section(u':', 0, 0).trimmed();
    const QString campoClave = objetivo.section(u':', 1).trimmed();
    if (clase.isEmpty()) {
        sinAcceso();
        return false;
    }

    // The open form of the class, else a new one.
    QPointer<QWidget> formulario = formularioAbierto(clase);
    bool nuevo = false;
    if (!formulario) {
        const auto creador = clases().constFind(claveClase(clase));
        if (creador != clases().cend() && *creador)
            formulario = (*creador)(plat::Component::Application());
        nuevo = true;
    }
    if (!formulario) {
        sinAcceso();
        return false;
    }

    // The right is looked up by window title, so the form must exist before the check.
    AccesoUsuarios *accesos = AccesoUsuarios::Instancia();
    if (!accesos ||
        !accesos->AccesoProgramaAutorizado(Servicios().UsuarioActual, formulario->windowTitle())) {
        // Only a form made by this call is destroyed; one that was already open stays as it was.
        if (nuevo)
            delete formulario.data();
        return false;
    }

    // The values of the key: the key field's (when given), then the field's own.
    QVariantList valores;
    if (!campoClave.isEmpty()) {
        plat::DataSet *ds = Campo.DataSet();
        plat::Field *previo = ds ? ds->FindField(campoClave) : nullptr;
        // A key field that is not found still adds a null value, which keeps Campo's value in
        // second place.
        valores.append(previo ? previo->Value() : QVariant());
    }
    valores.append(Campo.Value());

    mostrar(*formulario);
    auto *componente = dynamic_cast<plat::Component *>(formulario.data());
    auto *tabla =
        componente ? componente->FindComponentOf<TOKTTable>(QStringLiteral("Table1")) : nullptr;
    if (!tabla) {
        cerrar(*formulario);
        return false;
    }
    bool encontrado = false;
    try {
        if (!tabla->Active())
            tabla->Open();
        encontrado = tabla->FindKey(valores);
    } catch (const std::exception &) {
        // A failure to open or search the table is treated like a missing record.
        encontrado = false;
    }
    if (!encontrado) {
        MensajeInformacion(QStringLiteral("El registro solicitado no existe"));
        // The QPointer is null if the form has been destroyed since it was shown, hence the new
        // test before using it.
        if (formulario)
            cerrar(*formulario);
        return false;
    }
    return true;
}
