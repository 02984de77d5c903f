/*
 * Opens modal viewers over the current record of a data set: all its fields, its user fields or
 * its access history, plus a free form built from text parameters. Except for the history, which
 * goes to MantenimientoLista as text, they set ModoVisorCampos, build a TfGENEVLIS, size its grid,
 * fill rows from 1 and show it. The plain field viewer writes nothing back; the user field viewer
 * saves accepted rows through a table of its own, and the free form returns them as text.
 * InstalarVisoresRegistro connects the data set viewers to the key and handler hooks, so it must
 * run before those hooks can lead here.
 */
#include "visores_registro.h"

#include "common/servicios_aplicacion.h"
#include "data/database.h"
#include "mantenimiento_lista.h"
#include "visor_campos.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "data/grid.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/campos_no_visibles.h"
#include "datamodule/ejecutar_query.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/posiciones_tabla.h"
#include "services/adaptacion_formularios.h"
#include "services/manejadores_estandar.h"
#include "services/teclas_estandar.h"

#include "base/regional.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QApplication>

#include <memory>

namespace visores_registro {

// A data module has no window: a component that is a QObject but not a widget, other than the
// application itself.
bool esModuloDatos(const plat::Component *propietario)
{
    // A data set without an owner does not count as living in a data module. The application is
    // excluded by identity because it would otherwise pass the test below: a QObject that is not a
    // widget.
    if (!propietario || propietario == &plat::Component::Application())
        return false;
    QObject *objeto = const_cast<plat::Component *>(propietario)->AsQObject();
    return objeto && !objeto->isWidgetType();
}

bool contieneHora(const QString &nombre)
{
    // Matches anywhere in the name, so "HoraEntrada" and "FechaHora" count, and so does "Ahora".
    return nombre.contains(QLatin1String("HORA"), Qt::CaseInsensitive);
}

// A field's value as the viewers show it: the time of day of a date-time field named "...HORA..."
// (any case), else its text.
QString textoCampo(const plat::Field &campo)
{
    // Null is tested first so that an empty time shows as blank and AsDateTime is not asked for a
    // value that is not there.
    if (campo.DataType() == plat::FieldType::DateTime && contieneHora(campo.FieldName()))
        return campo.IsNull() ? QString() : plat::regional::timeToStr(campo.AsDateTime());
    return campo.AsString();
}

// The table a data set reads: a table's name, or the first table after FROM of a query's
// statement; empty for any other data set. Its database name goes to BaseDatos.
QString tablaOrigen(plat::DataSet &conjunto, QString *baseDatos = nullptr)
{
    // BaseDatos is written only in the table and query branches; for other data sets the caller's
    // string keeps what it had, so callers test the returned name.
    if (auto *tabla = dynamic_cast<TOKTTable *>(&conjunto)) {
        if (baseDatos)
            *baseDatos = tabla->DatabaseName();
        return tabla->TableName();
    }
    if (auto *consulta = dynamic_cast<TOKTQuery *>(&conjunto)) {
        if (baseDatos)
            *baseDatos = consulta->DatabaseName();
        return GetTablaSentenciaSQL(consulta->SQL());
    }
    return {};
}

// One row of CAMPOUSR. TipoCampo is compared exactly, case included, with "Fecha" and "Numerico";
// other types show as plain text. An empty NombreTablaConexion means the field has no connected
// table.
struct CampoUsuario
{
    QString NombreCampo;
    QString TipoCampo;
    QString NombreTablaConexion;
};

// The user fields of a table (compared as NombreTablaReal makes both names) from CAMPOUSR of the
// general database, in OrdenCampo order. False, after a warning, when CAMPOUSR cannot be read.
bool camposUsuario(const QString &tabla, QList<CampoUsuario> &campos)
{
    const QString real = DatosNombresTablas::NombreTablaReal(tabla);
    plat::sql::Result filas;
    try {
        // The whole table is read and filtered below in code, because the stored table names can
        // be compared only after NombreTablaReal has converted them. The values are later taken by
        // position, so the column order here must match indexes 0 to 3.
        filas = Aplicacion().ConexionGeneral().Conexion().execute(
            QStringLiteral("SELECT NombreTabla, NombreCampo, TipoCampo, NombreTablaConexion "
                           "FROM CAMPOUSR ORDER BY OrdenCampo, NombreCampo"));
    } catch (const plat::sql::SqlError &error) {
        // A missing CAMPOUSR table gives false without a warning; other SQL errors are reported
        // first.
        if (error.kind() != plat::sql::SqlError::Kind::MissingTable) {
            MensajeAviso(QStringLiteral("No es posible leer los campos de usuario. Motivo: ") +
                         QString::fromUtf8(error.what()));
        }
        return false;
    }
    for (int f = 0; f < filas.rowCount(); ++f) {
        if (DatosNombresTablas::NombreTablaReal(filas.value(f, 0).toString())
                .compare(real, Qt::CaseInsensitive) != 0) {
            continue;
        }
        campos.append({filas.value(f, 1).toString(), filas.value(f, 2).toString(),
                       filas.value(f, 3).toString()});
    }
    // True with an empty list means that the table has no user fields, which differs from a failed
    // read.
    return true;
}

// Whether a field stores a number whose text people write with thousands separators.
bool esCampoReal(const plat::Field &campo)
{
    return campo.DataType() == plat::FieldType::Float;
}

} // namespace visores_registro

void VisualizarCamposRegistro(plat::DataSet &Tabla)
{
    namespace vr = visores_registro;
    // Only a record at rest is read again; one being edited or inserted shows its current, unsaved
    // values.
    if (Tabla.State() == plat::DataSetState::Browse) {
        try {
            Tabla.Refresh();
        } catch (...) {
            // The record shows as it was read.
        }
    }
    ModoVisorCampos() = QStringLiteral("VisorCampos");
    TfGENEVLIS visor(&plat::Component::Application());
    // Hidden fields are filtered out before the grid is prepared, so its size matches the rows
    // assigned. The pointers still belong to Tabla, which must stay open while they are used.
    QList<const plat::Field *> campos;
    for (int i = 0; i < Tabla.FieldCount(); ++i) {
        const plat::Field *campo = Tabla.Fields(i);
        if (!DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(campo->FieldName()))
            campos.append(campo);
    }
    visor.PrepararRejilla(int(campos.size()));
    for (int i = 0; i < campos.size(); ++i) {
        const plat::Field &campo = *campos.at(i);
        const QString texto = vr::textoCampo(campo);
        visor.AsignarFila(i + 1, campo.FieldName(), texto);
        // Memo fields are also handed over with their full text, besides their ordinary row.
        if (campo.DataType() == plat::FieldType::Memo)
            visor.AgregarCampoMemo(campo.FieldName(), texto);
    }
    // The result is ignored: whatever the user does in the window, nothing is written to Tabla
    // here.
    visor.MostrarModal();
}

// Reads the key from Tabla's current record, finds the same record in a separate table, shows its
// user fields and posts accepted changes there. Tabla itself is neither edited nor refreshed here.
// Conditions that prevent locating the record end the call silently.
void VisualizarCamposUsuarioRegistro(plat::DataSet &Tabla)
{
    namespace vr = visores_registro;
    const plat::Component *propietario = Tabla.Owner();
    if (vr::esModuloDatos(propietario))
        return;
    QString baseDatos;
    const QString origen = vr::tablaOrigen(Tabla, &baseDatos);
    // The data set must be open because the key values are taken from its current record.
    if (origen.isEmpty() || !Tabla.Active())
        return;
    const QString real = DatosNombresTablas::NombreTablaReal(origen);
    const QString nombrePropietario = propietario ? propietario->Name() : QString();
    // True when the owner's name and the real table name both match, ignoring case. Both table
    // names pass through NombreTablaReal so that they are compared in the same form.
    const auto es = [&](const char *formulario, const char *tabla) {
        return nombrePropietario.compare(QLatin1String(formulario), Qt::CaseInsensitive) == 0 &&
               real.compare(DatosNombresTablas::NombreTablaReal(QLatin1String(tabla)),
                            Qt::CaseInsensitive) == 0;
    };
    // These two pairs of form and table do not open the viewer; either form with a different table
    // still does.
    if (es("fCCOMRECE", "LPEDIDOC") || es("fFACTALBA", "LPEDIDO"))
        return;

    // The record, through a table of its own, found by the table's key fields as the data set
    // names them: a query's first columns need not be the key.
    auto registro = std::make_unique<TOKTTable>(&Aplicacion().PropietarioComponentes());
    registro->SetDatabaseName(baseDatos);
    registro->SetTableName(real);
    try {
        registro->Open();
    } catch (...) {
        return;
    }
    const QStringList clave = registro->NombresCamposIndice();
    // Without a key the record cannot be located, and keys of more than six fields are not
    // handled.
    if (clave.isEmpty() || clave.size() > 6)
        return;
    QVariantList valores;
    for (const QString &nombre : clave) {
        // A query that does not select every key column cannot identify its record, so nothing
        // opens.
        const plat::Field *campo = Tabla.FindField(nombre);
        if (!campo)
            return;
        // Values are gathered in index order, the order in which FindKey receives them.
        valores.append(campo->Value());
    }
    try {
        // Not found covers a record that the table does not hold, such as one inserted but not yet
        // posted.
        if (!registro->FindKey(valores))
            return;
    } catch (...) {
        return;
    }

    QList<vr::CampoUsuario> definidos;
    if (!vr::camposUsuario(origen, definidos))
        return;
    ModoVisorCampos() = QStringLiteral("VisorCamposUsuario");
    TfGENEVLIS visor(&plat::Component::Application());
    QList<vr::CampoUsuario> mostrados;
    for (const vr::CampoUsuario &definido : std::as_const(definidos)) {
        // A defined field is dropped when it is hidden from the current user or has no column in
        // the table. The FieldByName call further down relies on this second check.
        if (DatosCamposNoVisibles::EsCampoNoVisibleUsuarioActual(definido.NombreCampo) ||
            !registro->FindField(definido.NombreCampo)) {
            continue;
        }
        mostrados.append(definido);
    }
    if (mostrados.isEmpty())
        return;
    visor.PrepararRejilla(int(mostrados.size()));
    for (int i = 0; i < mostrados.size(); ++i) {
        const vr::CampoUsuario &definido = mostrados.at(i);
        const plat::Field &campo = *registro->FieldByName(definido.NombreCampo);
        QString texto;
        // The declared user type decides the text here, not the column's own type: a "Fecha" field
        // named like "HoraCita" shows only its time, and a "Numerico" one follows its template,
        // with null formatted as 0.
        if (definido.TipoCampo == QLatin1String("Fecha") &&
            vr::contieneHora(definido.NombreCampo)) {
            texto = campo.IsNull() ? QString() : plat::regional::timeToStr(campo.AsDateTime());
        } else if (definido.TipoCampo == QLatin1String("Numerico")) {
            texto = plat::regional::formatFloat(
                AdaptacionFormularios::ReasignaPlantilla(definido.NombreCampo),
                campo.IsNull() ? 0.0 : campo.AsFloat());
        } else {
            texto = campo.AsString();
        }
        visor.AsignarFila(i + 1, definido.NombreCampo, texto);
        if (campo.DataType() == plat::FieldType::Memo)
            visor.AgregarCampoMemo(definido.NombreCampo, texto);
        // For a field Cliente connected to CLIENTES the entry is "CLIENTES>Cliente>>".
        if (!definido.NombreTablaConexion.isEmpty()) {
            visor.ListaTablasConexion.append(definido.NombreTablaConexion + u'>' +
                                             definido.NombreCampo + QStringLiteral(">>"));
        }
    }
    // The table has not been put in edit mode yet, so leaving without accepting needs no undo.
    if (visor.MostrarModal() != QDialog::Accepted)
        return;

    try {
        // All rows are set within one edit and saved by a single Post. Row 0 is skipped because
        // fields were assigned from row 1.
        registro->Edit();
        for (int fila = 1; fila < visor.RowCount(); ++fila) {
            plat::Field *campo = registro->FindField(visor.NombreFila(fila));
            if (!campo)
                continue;
            QString valor = visor.ValorFila(fila);
            // Turns "1.234,5" into "1234,5" before the conversion. Other field types keep their
            // dots, which may be part of the text.
            if (vr::esCampoReal(*campo))
                valor.remove(u'.'); // the thousands separator
            // Caught per field, so one rejected value gives its own warning and the remaining rows
            // are still set and posted.
            try {
                campo->SetAsString(valor);
            } catch (const std::exception &) {
                MensajeAviso(QStringLiteral("¡El valor ") + AbreviarTexto(campo->FieldName(), 1) +
                             QStringLiteral(" = ") + visor.ValorFila(fila) +
                             QStringLiteral(" es incorrecto!"));
            }
        }
        registro->Post();
    } catch (const std::exception &) {
        // A failure in Cancel is swallowed so that the user still gets the message about the
        // record that could not be changed.
        try {
            registro->Cancel();
        } catch (...) {
        }
        MensajeAviso(QStringLiteral("¡Imposible modificar el registro. Es posible que esté siendo "
                                    "modificado por otro usuario.!"));
    }
}

void VisualizarCamposUsuarioFormulario(QWidget &Formulario)
{
    // Passes a data set through only in Browse state, otherwise null. This keeps the user field
    // viewer away from records being edited or inserted when it is opened from a form.
    auto navegando = [](plat::DataSet *conjunto) {
        return conjunto && conjunto->State() == plat::DataSetState::Browse ? conjunto : nullptr;
    };
    plat::DataSet *conjunto = nullptr;
    // The focused grid has priority, since a form may hold several. Without one, or when its data
    // set is not browsing, the form's DataSource1 is tried instead.
    if (auto *rejilla = qobject_cast<TOKTDBGrid *>(Formulario.focusWidget()))
        conjunto = navegando(rejilla->DataSet());
    if (!conjunto) {
        if (auto *componente = dynamic_cast<plat::Component *>(&Formulario)) {
            if (auto *fuente =
                    componente->FindComponentOf<plat::DataSource>(QStringLiteral("DataSource1")))
                conjunto = navegando(fuente->DataSet());
        }
    }
    if (conjunto)
        VisualizarCamposUsuarioRegistro(*conjunto);
}

// Builds the record's key text, reads its rows from REGACCES, newest first, and passes them to
// MantenimientoLista as one line per access. It does nothing when access logging is off or the
// data set belongs to a data module.
void VisualizarHistorialRegistroAccesos(plat::DataSet &Tabla)
{
    namespace vr = visores_registro;
    if (!Servicios().RegistroAccesosActivado || vr::esModuloDatos(Tabla.Owner()))
        return;
    plat::WaitCursor reloj;
    const QString tabla = vr::tablaOrigen(Tabla);
    if (tabla.isEmpty())
        return;
    QString clave;
    try {
        clave = DatosPosicionesTabla::PosicionActual(Tabla);
    } catch (const std::exception &) {
        return;
    }
    // The key is searched with "|" between its parts, both whole and without its last character: a
    // position "A;12;" is looked up as "A|12|" and as "A|12".
    clave.replace(u';', u'|');
    const QString claveCorta = clave.left(clave.size() - 1);
    // The log is searched by the name NombreTablaOriginal returns, not by the real name used for
    // user fields.
    const QString nombre = DatosNombresTablas::NombreTablaOriginal(tabla);

    TOKTQuery consulta(&Aplicacion().PropietarioComponentes());
    consulta.SetSQL(QStringLiteral("SELECT CodigoUsuario, Fecha, Accion, Datos FROM REGACCES "
                                   "WHERE NombreTabla = :NombreTabla AND ((ClaveTabla = :Clave) "
                                   "OR (ClaveTabla = :ClaveCorta)) ORDER BY Fecha DESC"));
    consulta.ParamByName(QStringLiteral("NombreTabla")).SetValue(nombre);
    consulta.ParamByName(QStringLiteral("Clave")).SetValue(clave);
    consulta.ParamByName(QStringLiteral("ClaveCorta")).SetValue(claveCorta);
    if (!DatosQuery::EjecutarQuery(consulta, QStringLiteral("Open")))
        return;
    QStringList lineas;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        const plat::Field *fecha = consulta.FieldByName(QStringLiteral("Fecha"));
        // The user is the first element of CodigoUsuario ("user|station|..."), as written.
        const QStringList valores = {
            GetElementoLista(0, consulta.FieldByName(QStringLiteral("CodigoUsuario"))->AsString(),
                             QStringLiteral("|")),
            fecha->IsNull() ? QString() : plat::regional::dateTimeToStr(fecha->AsDateTime()),
            consulta.FieldByName(QStringLiteral("Accion"))->AsString(),
            consulta.FieldByName(QStringLiteral("Datos"))->AsString()};
        // Each value is converted before joining, as "|" separates columns and CRLF separates
        // rows. The order of the values must follow DefinicionCampos below.
        QStringList fila;
        for (const QString &valor : valores)
            fila.append(ValorATextoFila(valor));
        lineas.append(fila.join(u'|'));
    }
    consulta.Close();
    const QString parametros =
        QStringLiteral("Titulo=Historial de Accesos al Registro: ") + nombre +
        QStringLiteral(" - ") + clave + CRLF + QStringLiteral("Formato=0,0,430,0;") + CRLF +
        QStringLiteral("NumeroCampos=4") + CRLF + QStringLiteral("Modo=Consulta,Sin Seleccion") +
        CRLF +
        QStringLiteral("DefinicionCampos=CodigoUsuario,ftString,20;Fecha,ftString,20;"
                       "Accion,ftString,20;Datos,ftMemo,10") +
        CRLF + QStringLiteral("Modo=Consulta");
    MantenimientoLista(parametros, lineas.join(CRLF));
}

// Shows a form described by DefinicionCampos, pairing definition i with line i of Datos, and
// returns a "name=value" line for each field. Within a definition, element 0 is the name, 1 the
// type, and 4 to 6 describe connections.
QString MantenimientoRegistro(const QString &Parametros, const QString &Datos)
{
    namespace vr = visores_registro;
    QString definicion = GetValorOpcion(QStringLiteral("DefinicionCampos"), Parametros);
    // Definitions may be separated by semicolons or line breaks; blank ones are dropped and take
    // up no line of Datos.
    definicion.replace(QLatin1String("\r\n"), QLatin1String(";"));
    definicion.replace(u'\n', u';');
    QStringList definiciones = definicion.split(u';', Qt::SkipEmptyParts);
    definiciones.removeIf([](const QString &d) { return d.trimmed().isEmpty(); });
    QString datos = Datos;
    // CRLF is reduced first; replacing the lone CR before it would turn each CRLF into two breaks
    // and shift the values. Empty lines are kept: "A", "", "B" fill fields one, two and three.
    datos.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    datos.replace(u'\r', u'\n');
    const QStringList lineas = datos.split(u'\n');

    ModoVisorCampos() = QStringLiteral("VisorAgregarDatos");
    TfGENEVLIS visor(&plat::Component::Application());
    visor.setWindowTitle(GetValorOpcion(QStringLiteral("Titulo"), Parametros));
    visor.Opciones = GetValorOpcion(QStringLiteral("Opciones"), Parametros);
    visor.PrepararRejilla(int(definiciones.size()));
    visor.ListaTablasConexion.clear();
    visor.VaciarCamposMemo();
    QStringList memos;
    for (int i = 0; i < definiciones.size(); ++i) {
        const QStringList elementos = definiciones.at(i).split(u',');
        const auto elemento = [&](int n) {
            // Trailing elements may be omitted: a missing one reads as empty, which below means no
            // connection.
            return n < elementos.size() ? elementos.at(n).trimmed() : QString();
        };
        const QString nombre = elemento(0);
        const QString tipo = elemento(1);
        // Fields beyond the last line of data start empty; surplus lines are ignored.
        QString valor = i < lineas.size() ? lineas.at(i) : QString();
        if (tipo == QLatin1String("ftMemo")) {
            // A memo travels as a single line in Datos, so it is expanded here and folded back by
            // ValorMemoEnLinea in the result.
            valor = ValorMemoDeLinea(valor);
            visor.AgregarCampoMemo(nombre, valor);
            memos.append(nombre);
        } else if (tipo == QLatin1String("ftDateTime") && vr::contieneHora(nombre) &&
                   !valor.trimmed().isEmpty()) {
            plat::DateTime momento;
            // Text that does not parse as a date-time is read as a number and the moment is built
            // from that.
            if (!plat::regional::tryStrToDateTime(valor, momento))
                momento = plat::DateTime(TextoAFloat(valor));
            valor = plat::regional::timeToStr(momento);
        }
        visor.AsignarFila(i + 1, nombre, valor);
        // With "Codigo,ftString,10,,CLIENTES,Nombre" this adds "CLIENTES>Codigo>>", and the next
        // block adds "?Codigo>Codigo>Nombre>CLIENTES".
        if (!elemento(4).isEmpty()) {
            visor.ListaTablasConexion.append(elemento(4) + u'>' + nombre + QStringLiteral(">>") +
                                             elemento(6));
        }
        if (!elemento(5).isEmpty()) {
            visor.ListaTablasConexion.append(u'?' + nombre + u'>' + nombre + u'>' + elemento(5) +
                                             u'>' + elemento(4));
        }
    }
    // An empty result means the form was not accepted, or that it had no fields: an accepted form
    // with fields gives at least "name=" and a line break.
    if (visor.MostrarModal() != QDialog::Accepted)
        return {};
    QString resultado;
    for (int fila = 1; fila < visor.RowCount(); ++fila) {
        const QString nombre = visor.NombreFila(fila);
        const QString valor = visor.ValorFila(fila);
        // Memos are folded into one line so that their own line breaks cannot be taken for the end
        // of a field.
        resultado +=
            nombre + u'=' + (memos.contains(nombre) ? ValorMemoEnLinea(valor) : valor) + CRLF;
    }
    return resultado;
}

// The key hook for user fields receives a form and must first find its data set, while the handler
// hook already has one and skips the Browse check. Calling this again simply assigns the same
// functions.
void InstalarVisoresRegistro()
{
    HerramientasTeclas().VisualizarCamposRegistro = [](plat::DataSet &DataSet) {
        VisualizarCamposRegistro(DataSet);
    };
    HerramientasTeclas().VisualizarHistorialRegistroAccesos = [](plat::DataSet &DataSet) {
        VisualizarHistorialRegistroAccesos(DataSet);
    };
    HerramientasTeclas().VisualizarCamposUsuarioRegistro = [](QWidget &Formulario) {
        VisualizarCamposUsuarioFormulario(Formulario);
    };
    HerramientasManejadores().VisualizarCamposUsuarioRegistro = [](plat::DataSet &DataSet) {
        VisualizarCamposUsuarioRegistro(DataSet);
    };
}
