// The designer's saved formats: the rows of FORMLIST whose Prefijo is the listed table's (its
// alternative name when the caller gave one, first 20 characters), one per Nombre, each holding
// the title, the selected fields one a line and the filter text. Ranges and layout options are
// not kept.
#include "disenador_listados.h"

#include "common/mensajes.h"
#include "common/tipos_campo.h"
#include "data/table.h"
#include "datamodule/campos_no_visibles.h"
#include "datamodule/grupos_analisis.h"
#include "datamodule/posiciones_tabla.h"

#include "base/errors.h"
#include "dataset/field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>

namespace formatos_listado {

// Moves saved formats between the Formato table and the designer's widgets. The record Formato
// stands on is the shared state: the navigation and save methods act on it, so a method that moves
// the cursor decides what is shown or overwritten next. Choosing, navigating, deleting and
// resetting end in CargarFormato, which first rebuilds the available fields and then fits the
// title, selection and filter to them. Saving goes the other way, joining the selected fields with
// line breaks that this function splits again on loading.
QStringList lineas(const QString &Texto)
{
    // Accepts the three kinds of line end and drops empty lines: "A\r\n\nB" gives A and B, and an
    // empty text gives an empty list. Blanks around a name stay, so a caller that compares names
    // trims them.
    return Texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
}

} // namespace formatos_listado

QStringList TfGENECPRO::NombresFormatos() const
{
    QStringList nombres;
    if (!Formato->Active())
        return nombres;
    // Reading the names walks the whole table, and callers use the current record afterwards, so
    // the position is marked here and restored below.
    const QByteArray marca = Formato->GetBookmark();
    for (Formato->First(); !Formato->Eof(); Formato->Next())
        nombres.append(Formato->FieldByName(QStringLiteral("Nombre"))->AsString());
    if (!marca.isEmpty() && Formato->BookmarkValid(marca))
        Formato->GotoBookmark(marca);
    return nombres;
}

void TfGENECPRO::CargarListaNombres()
{
    NombreFormato->clear();
    NombreFormato->addItems(NombresFormatos());
    // NombresFormatos has put the cursor back by now, so this is the name of the format that was
    // current before the refill.
    if (!DatosPosicionesTabla::EsTablaVacia(Formato)) {
        NombreFormato->setCurrentText(Formato->FieldByName(QStringLiteral("Nombre"))->AsString());
    } else {
        NombreFormato->setCurrentIndex(-1);
    }
}

void TfGENECPRO::SeleccionarFormato(const QString &Nombre)
{
    if (!Formato->Active() || Nombre.isEmpty())
        return;
    Formato->FindKey({PrefijoFormatos(), Nombre});
    PageControl1->setCurrentIndex(0);
    CargarFormato();
}

void TfGENECPRO::Navegar(int Direccion)
{
    if (!Formato->Active())
        return;
    switch (Direccion) {
    case -2:
        Formato->First();
        break;
    case -1:
        Formato->Prior();
        break;
    case 1:
        // Stepping past the last record sets Eof; going back to Last keeps a real record under the
        // cursor for CargarFormato to read.
        Formato->Next();
        if (Formato->Eof())
            Formato->Last();
        break;
    // Any value other than -2, -1 and 1 goes to the last format.
    default:
        Formato->Last();
        break;
    }
    PageControl1->setCurrentIndex(0);
    CargarFormato();
}

// With Estandar true the stored title, selection and filter are ignored in favour of the defaults,
// while the field lists are rebuilt the same way and the name box still shows the current format.
void TfGENECPRO::CargarFormato(bool Estandar)
{
    m_cargando = true;
    // The guard clears the flag on every way out, including an exception from reading the analysis
    // categories in step 5.
    const auto fin = qScopeGuard([this] { m_cargando = false; });
    // 1. The name box shows the current format.
    const bool sinFormatos = DatosPosicionesTabla::EsTablaVacia(Formato);
    if (!sinFormatos)
        NombreFormato->setCurrentText(Formato->FieldByName(QStringLiteral("Nombre"))->AsString());

    // 2-4. The available fields of the source, less hidden ones.
    ListaCampos.clear();
    ListaCamposGA.clear();
    ListaTiposCampo.clear();
    ListaClasesCampo.clear();
    LBDisponible->clear();
    plat::DataSet *fuente = TablaLogica() ? static_cast<plat::DataSet *>(TablaOrigen) : LaTabla;
    QStringList disponibles;
    if (fuente) {
        for (int i = 0; i < fuente->FieldCount(); ++i) {
            const QString nombre = fuente->Fields(i)->FieldName();
            if (nombre.compare(QLatin1String("GENEMLISLinea"), Qt::CaseInsensitive) == 0 ||
                DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(nombre))
                continue;
            disponibles.append(nombre);
        }
    }
    if (CamposOrdenados)
        disponibles.sort(Qt::CaseInsensitive);
    // Taken after the sort, so that ListaCampos, ListaTiposCampo and ListaClasesCampo keep one
    // entry per field at the same index. Anything added later must be appended to the three
    // together.
    ListaCampos = disponibles;
    for (const QString &nombre : std::as_const(disponibles)) {
        // The names come from fuente itself, so when it is null the list is empty and this body
        // does not run.
        const plat::Field *f = fuente->FindField(nombre);
        ListaTiposCampo.append(nombre + u'=' + NombreTipoCampo(f->DataType()));
        ListaClasesCampo.append(f->FieldKind() == plat::Field::Kind::Calculated
                                    ? QStringLiteral("Calculado")
                                    : QStringLiteral("Data"));
    }

    // 5. The analysis-group columns of the database table.
    if (!TablaLogica()) {
        NombreTablaGA.clear();
        // The comparison is made in upper case: a table listed as "cliente" matches CLIENTE and
        // reads the categories of the profile "Cliente". With no match NombreTablaGA and
        // ListaCamposGA stay empty.
        const QString tabla = NombreTablaListada().toUpper();
        static const QList<std::pair<QString, QString>> perfiles = {
            {QStringLiteral("ARTICULO"), QStringLiteral("Articulo")},
            {QStringLiteral("CLIENTE"), QStringLiteral("Cliente")},
            {QStringLiteral("PROVEEDR"), QStringLiteral("Proveedor")},
            {QStringLiteral("CUENTA"), QStringLiteral("Cuenta")}};
        for (const auto &[nombre, perfil] : perfiles) {
            if (tabla != nombre)
                continue;
            NombreTablaGA = NombreTablaListada();
            // Categories that cannot be read reach the caller: the fields offered are never
            // silently short of them.
            ListaCamposGA =
                formatos_listado::lineas(DatosGruposAnalisis::ListaCategoriasGAPerfil(perfil));
        }
        for (const QString &categoria : std::as_const(ListaCamposGA)) {
            // A category's blanks are left out of its column's name (the select list and the
            // alias agree).
            const QString campo = QStringLiteral("GA_") + QString(categoria).remove(u' ');
            // Categories that differ only in blanks or case share one column: after "Zona Norte"
            // has given GA_ZonaNorte, "zonanorte" is skipped.
            if (ListaCampos.contains(campo, Qt::CaseInsensitive))
                continue;
            disponibles.append(campo);
            ListaCampos.append(campo);
            ListaTiposCampo.append(campo + QStringLiteral("=ftString"));
            ListaClasesCampo.append(QStringLiteral("Data"));
        }
    }
    LBDisponible->addItems(disponibles);

    // 6. The filter builder's fields: no calculated or lookup fields of the listed data set.
    ListaCamposFiltros->clear();
    plat::DataSet *listados = TablaLogica() ? static_cast<plat::DataSet *>(TablaOrigen) : nullptr;
    for (const QString &nombre : std::as_const(disponibles)) {
        // A name without a field here is kept. That is how the GA_ columns, added only when the
        // table is not a logical one, reach the filter builder.
        const plat::Field *f = listados ? listados->FindField(nombre) : nullptr;
        if (f && f->FieldKind() != plat::Field::Kind::Data)
            continue;
        ListaCamposFiltros->addItem(nombre);
    }
    ListaCamposFiltros->setCurrentIndex(-1);
    Operador->setCurrentIndex(-1);
    Valor->clear();

    // 7. Title, selection and filter text.
    CondicionesFiltro.clear();
    // Without a stored format the defaults apply too: every available field is selected, the GA_
    // columns included, and the filter is empty.
    if (Estandar || sinFormatos) {
        Titulo->setText(!TituloListadoPorDefecto.isEmpty()
                            ? TituloListadoPorDefecto
                            : QStringLiteral("Listado programable de la tabla ") +
                                  NombreTablaListada());
        SetCamposSeleccionados(disponibles);
        MemoFiltros->clear();
    } else {
        Titulo->setText(Formato->FieldByName(QStringLiteral("Titulo"))->AsString());
        QStringList seleccion;
        // The stored selection may be older than the current fields, so names that are no longer
        // available, hidden from the user or repeated are dropped, and the rest keep their stored
        // order.
        for (const QString &campo : formatos_listado::lineas(
                 Formato->FieldByName(QStringLiteral("ListaSeleccionado"))->AsString())) {
            const QString nombre = campo.trimmed();
            if (!disponibles.contains(nombre, Qt::CaseInsensitive) ||
                DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(nombre) ||
                seleccion.contains(nombre, Qt::CaseInsensitive))
                continue;
            // Takes the spelling of the available field instead of the stored one: "nombre"
            // becomes "Nombre". The name is escaped and anchored so that it matches whole and
            // literally, and the check above has already found it in the list.
            seleccion.append(disponibles.at(disponibles.indexOf(QRegularExpression(
                QStringLiteral("^") + QRegularExpression::escape(nombre) + QStringLiteral("$"),
                QRegularExpression::CaseInsensitiveOption))));
        }
        SetCamposSeleccionados(seleccion);
        MemoFiltros->setPlainText(
            Formato->FieldByName(QStringLiteral("ListaFiltrosSQL"))->AsString());
    }

    // 8. The range grid.
    ReconstruirRejillaRangos();
}

void TfGENECPRO::pbGuardarClick()
{
    // With no record to overwrite, saving becomes saving under a new name.
    if (DatosPosicionesTabla::EsTablaVacia(Formato)) {
        pbGuardar2_ComoClick();
        return;
    }
    try {
        Formato->Edit();
        Formato->FieldByName(QStringLiteral("Titulo"))->SetAsString(Titulo->text());
        Formato->FieldByName(QStringLiteral("ListaSeleccionado"))
            ->SetAsString(CamposSeleccionados().join(QStringLiteral("\r\n")));
        Formato->FieldByName(QStringLiteral("ListaFiltrosSQL"))
            ->SetAsString(MemoFiltros->toPlainText());
        Formato->Post();
    } catch (const std::exception &) {
        // A failed Post can leave the record in edit state; Cancel drops the half-made change. If
        // Edit itself failed, the table is still browsing and there is nothing to cancel.
        if (Formato->State() != plat::DataSetState::Browse)
            Formato->Cancel();
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!"));
    }
}

void TfGENECPRO::pbGuardar2_ComoClick()
{
    QString nombre = NombreFormato->currentText();
    MensajePedirValor(QStringLiteral("Introduzca el Nombre del Formato:"), nombre);
    nombre = nombre.trimmed();
    if (nombre.isEmpty())
        return;
    try {
        // The key is looked up before Append, so a name already used under this prefix goes to the
        // handler below without a new record having been started.
        if (Formato->FindKey({PrefijoFormatos(), nombre}))
            throw plat::Error(QStringLiteral("duplicado"));
        Formato->Append();
        Formato->FieldByName(QStringLiteral("Prefijo"))->SetAsString(PrefijoFormatos());
        Formato->FieldByName(QStringLiteral("Nombre"))->SetAsString(nombre);
        Formato->FieldByName(QStringLiteral("Titulo"))->SetAsString(Titulo->text());
        Formato->FieldByName(QStringLiteral("ListaSeleccionado"))
            ->SetAsString(CamposSeleccionados().join(QStringLiteral("\r\n")));
        Formato->FieldByName(QStringLiteral("ListaFiltrosSQL"))
            ->SetAsString(MemoFiltros->toPlainText());
        Formato->Post();
    } catch (const std::exception &) {
        if (Formato->State() != plat::DataSetState::Browse)
            Formato->Cancel();
        MensajeAviso(QStringLiteral("¡Ya existe el formato!"));
        return;
    }
    // Kept apart from the block above so that a failure while refreshing the name box is not
    // reported as a failed save. The key is searched again after the refill to leave the new
    // format as the current one.
    try {
        CargarListaNombres();
        Formato->FindKey({PrefijoFormatos(), nombre});
        NombreFormato->setCurrentText(nombre);
    } catch (const std::exception &) {
        // The format is stored; the name box shows it on the next load.
    }
}

void TfGENECPRO::pbEliminarClick()
{
    if (DatosPosicionesTabla::EsTablaVacia(Formato))
        return;
    QString respuesta;
    MensajePregunta(QStringLiteral("¿ Esta seguro de querer eliminar el formato actual ?"),
                    QStringLiteral("NO"), respuesta);
    // Only the exact answer "SI" deletes; any other, an empty one included, keeps the format.
    if (respuesta != QLatin1String("SI"))
        return;
    Formato->Delete();
    // The names are refilled before loading because the deleted one must leave the box. If it was
    // the last format left, CargarFormato finds the table empty and shows the defaults.
    CargarListaNombres();
    CargarFormato();
}

void TfGENECPRO::pbRestablecer_StandardClick()
{
    // Changes only what is on screen: the stored format keeps its contents unless the user then
    // saves, which overwrites it with these defaults.
    CargarFormato(true);
}
