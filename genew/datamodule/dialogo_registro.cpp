/*
 * Edits one record through a viewer supplied from outside, and checks a typed value against what a
 * grid or combo box offers. For a record, the table is opened and, when editing, placed on its
 * key; the names and values go to the viewer as rows of text, and the rows that come back are
 * written and posted. Instruction lines follow a similar path through an editor that has to be
 * installed first. Both dialogs are function objects, so this code runs without them and then
 * returns false or the lines unchanged.
 */
#include "dialogo_registro.h"

#include "apertura_tablas.h"
#include "instancia_modulo_datos.h"
#include "nombres_tablas.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/table.h"
#include "herramientas_dialogos.h"

#include "base/regional.h"
#include "dataset/field.h"

#include <QComboBox>

#include <memory>

namespace dialogo_registro {

// Holds the one editor shared by the whole program, built on first use and empty until
// InstalarEditorRegistroINI assigns it through this reference.
DatosDialogoRegistro::EditorRegistroINI &editorInstalado()
{
    static DatosDialogoRegistro::EditorRegistroINI editor;
    return editor;
}

// The elements of a ";" list up to its first empty one.
QStringList elementosHastaVacio(const QString &lista)
{
    // "A;B;;C" gives A and B. An empty list gives no elements, although split returns one empty
    // text for it.
    QStringList elementos;
    for (const QString &elemento : lista.split(u';')) {
        if (elemento.isEmpty())
            break;
        elementos.append(elemento);
    }
    return elementos;
}

// The field a requested element names: the second part of a look-up entry, else the element.
QString campoDeElemento(const QString &elemento)
{
    return elemento.contains(u'>') ? GetElementoLista(1, elemento, QStringLiteral(">")) : elemento;
}

// A date-time field named "...HORA..." (any case) holds a time of day.
bool esCampoHora(const plat::Field *campo)
{
    // Accepts null, so the result of FindField can be passed without a check.
    return campo && campo->DataType() == plat::FieldType::DateTime &&
           campo->FieldName().contains(QLatin1String("HORA"), Qt::CaseInsensitive);
}

QString textoCampo(const plat::Field &campo)
{
    if (esCampoHora(&campo))
        return campo.IsNull() ? QString() : plat::regional::timeToStr(campo.AsDateTime());
    return campo.AsString();
}

// Sets a field from the viewer's text; a time-of-day field reads it as a time.
void asignarTexto(plat::Field &campo, const QString &texto)
{
    // Blank text isn't a time to convert, so it goes to SetAsString as for other fields.
    if (esCampoHora(&campo) && !texto.trimmed().isEmpty())
        campo.SetAsDateTime(plat::regional::strToTime(texto));
    else
        campo.SetAsString(texto);
}

} // namespace dialogo_registro

bool DatosDialogoRegistro::MantenerRegistroSinTabla(
    const QString &NombreTabla, const QString &Clave, const QString &CamposASolicitar,
    const QString &ValoresPorDefecto, const QString &Modo, const QString &NombreBaseDatos)
{
    namespace dr = dialogo_registro;
    const QString modo = Modo.isEmpty() ? QStringLiteral("Insertar") : Modo;
    // The comparison is exact: "editar" in lower case inserts a record.
    const bool editar = modo == QLatin1String("Editar");
    auto tabla = std::make_unique<TOKTTable>(PropietarioModuloDatos());
    tabla->SetDatabaseName(NombreBaseDatos);
    tabla->SetTableName(DatosNombresTablas::NombreTablaReal(NombreTabla));
    if (!DatosAperturaTablas::AbrirEIniciarTablaOK(*tabla))
        return false;

    const QStringList clave = dr::elementosHastaVacio(Clave);
    const QStringList pedidos = dr::elementosHastaVacio(CamposASolicitar);
    // The key rows are named by the table's key fields (its first fields when it has no key).
    QStringList nombresClave = tabla->NombresCamposIndice();
    // Names missing from the index are taken by position. With no index and the key "1;2", they
    // are those of fields 0 and 1. If there are still fewer names than values, the call gives up,
    // which keeps the later nombresClave.at(i) inside the list.
    for (int i = int(nombresClave.size()); i < clave.size() && i < tabla->FieldCount(); ++i)
        nombresClave.append(tabla->Fields(i)->FieldName());
    if (clave.size() > nombresClave.size())
        return false;

    // Unlike the other lists, this one keeps its empty elements: "a;;c" proposes nothing for the
    // second field and still gives "c" to the third.
    QStringList valores = ValoresPorDefecto.split(u';');
    if (editar) {
        const int k = tabla->IndexFieldCount();
        // Every index field needs a value. Values beyond the k of the index are accepted and shown
        // as fixed rows, but take no part in the search.
        if (k < 1 || k > 5 || clave.size() < k)
            return false;
        QVariantList valoresClave;
        for (int i = 0; i < k; ++i) {
            const plat::Field *campo = tabla->FindField(nombresClave.at(i));
            if (dr::esCampoHora(campo)) {
                plat::DateTime hora;
                if (!plat::regional::tryStrToTime(clave.at(i), hora))
                    return false;
                // A time is searched for by its value, not by its text, and a key text that can't
                // be read as a time ends the call.
                valoresClave.append(QVariant::fromValue(hora.value()));
            } else {
                valoresClave.append(clave.at(i));
            }
        }
        try {
            // Locate gets a plain value for a single key field and a list for several.
            if (!tabla->Locate(nombresClave.mid(0, k).join(u';'),
                               k == 1 ? valoresClave.first() : QVariant(valoresClave)))
                return false;
        } catch (const std::exception &) {
            return false;
        }
        if (ValoresPorDefecto.isEmpty()) {
            // The record's own values; a field that cannot be read proposes nothing, and the
            // values after it keep their places.
            valores.clear();
            // The list had to be cleared first: splitting the empty text left one empty element,
            // which would push each value one row down.
            for (const QString &pedido : pedidos) {
                const plat::Field *campo = tabla->FindField(dr::campoDeElemento(pedido));
                valores.append(campo ? dr::textoCampo(*campo) : QString());
            }
        }
    }

    EdicionFilasRegistro edicion;
    const QStringList elementos = CamposASolicitar.split(u';');
    for (const QString &elemento : elementos) {
        // Plain fields add an empty entry, so entry i belongs to requested field i. The first
        // empty element is added too before the loop stops.
        edicion.Conexiones.append(elemento.contains(u'>') ? elemento : QString());
        if (elemento.isEmpty())
            break;
    }
    for (int i = 0; i < clave.size(); ++i)
        edicion.Filas.append({nombresClave.at(i), clave.at(i)});
    for (int i = 0; i < pedidos.size(); ++i) {
        const QString nombre = dr::campoDeElemento(pedidos.at(i));
        const QString valor = i < valores.size() ? valores.at(i) : QString();
        edicion.Filas.append({nombre, valor});
        // The "(*)" mark is part of the row's name but not of the field's, so it is removed for
        // the lookup here and again when writing.
        const plat::Field *campo = tabla->FindField(QString(nombre).remove(QLatin1String("(*)")));
        if (campo && campo->DataType() == plat::FieldType::Memo)
            edicion.Memos.append({nombre, valor});
    }
    if (edicion.Filas.isEmpty())
        return false;
    edicion.Titulo = (editar ? QStringLiteral("Editar Registro en la Tabla ")
                             : QStringLiteral("Crear Registro en la Tabla ")) +
                     NombreTabla;
    // One more than the number of key rows: 3 for a key of two values.
    edicion.FilasFijas = 1 + int(clave.size());
    const auto &visor = HerramientasDialogos().EditarFilasRegistro;
    // The viewer works on edicion itself, and only its Filas are read afterwards, so a changed
    // memo must also be in its row there. The table isn't in edit or insert yet, so leaving here
    // has nothing to cancel.
    if (!visor || !visor(edicion))
        return false;

    try {
        if (editar)
            tabla->Edit();
        else
            tabla->Insert();
        // The key rows are written as well, which gives a new record its key.
        for (const auto &[nombre, valor] : std::as_const(edicion.Filas)) {
            // The inner try keeps one refused value from stopping the rest. The record may then be
            // posted without it, and the result is still true.
            try {
                dr::asignarTexto(*tabla->FieldByName(QString(nombre).remove(QLatin1String("(*)"))),
                                 valor);
            } catch (const std::exception &) {
                MensajeAviso(QStringLiteral("¡El valor ") + nombre + QStringLiteral(" = ") + valor +
                             QStringLiteral(" es incorrecto!"));
            }
        }
        tabla->Post();
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!"));
        // A failing Cancel is swallowed so that the caller gets false and not an exception.
        try {
            tabla->Cancel();
        } catch (...) {
        }
        return false;
    }
    return true;
}

QString DatosDialogoRegistro::MantenerRegistroInstrucciones(const QString &LineasInstrucciones,
                                                            const QString &ValoresPorDefecto)
{
    const EditorRegistroINI &editor = dialogo_registro::editorInstalado();
    if (!editor)
        return LineasInstrucciones;
    return editor(ValoresPorDefecto.isEmpty() ? LineasInstrucciones : ValoresPorDefecto,
                  LineasInstrucciones, QStringLiteral("Mantenimiento de Instrucciones"),
                  QStringLiteral("Instrucción;Valor"), QString(), QString());
}

void DatosDialogoRegistro::InstalarEditorRegistroINI(EditorRegistroINI Editor)
{
    // A later call replaces the earlier editor, and an empty function brings back the behaviour of
    // having none.
    dialogo_registro::editorInstalado() = std::move(Editor);
}

bool DatosDialogoRegistro::ValidacionPickList(QObject *Sender, const plat::Field &Campo)
{
    if (!Sender)
        return true;
    const QString texto = Campo.AsString();
    if (auto *rejilla = qobject_cast<TOKTDBGrid *>(Sender)) {
        const ColumnaRejilla *seleccionada =
            rejilla->Modelo().Columna(rejilla->currentIndex().column());
        // No current column, or one on another field, means that this value isn't the one being
        // edited in the grid.
        if (!seleccionada ||
            seleccionada->FieldName().compare(Campo.FieldName(), Qt::CaseInsensitive) != 0) {
            return true;
        }
        const ColumnasRejilla &columnas = rejilla->Columns();
        // All columns showing the field are searched, not just the selected one, so a value listed
        // by either of two such columns is accepted.
        for (int i = 0; i < columnas.Count(); ++i) {
            const ColumnaRejilla *columna = columnas[i];
            if (columna->FieldName().compare(Campo.FieldName(), Qt::CaseInsensitive) == 0 &&
                columna->PickList().contains(texto, Qt::CaseSensitive)) {
                return true;
            }
        }
        MensajeAviso(QStringLiteral("¡ El valor \"") + texto +
                     QStringLiteral("\" de la columna \"") + seleccionada->Encabezado() +
                     QStringLiteral("\" no es correcto !"));
        return false;
    }
    if (auto *combo = qobject_cast<QComboBox *>(Sender)) {
        // The text must equal an item, case included. A combo box without items therefore refuses
        // any text, even the empty one.
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i) == texto)
                return true;
        }
        MensajeAviso(QStringLiteral("¡El valor \"") + texto + QStringLiteral("\" del campo \"") +
                     SepararPalabras(Campo.FieldName()) + QStringLiteral("\" no es correcto!"));
        return false;
    }
    return true;
}
