// The standard handlers of data sets, grids, lists and forms that ConfigurarForm hooks into
// the events a form's designer left empty: neutral values before a post, the dialogs after it,
// the guard against deleting a printed document, the close query over unconfirmed edits, the
// filter by a cell's value, the memo marker of grid cells, translated list items, the search
// table of an edit, the float display and the listing's page header.
#include "manejadores_estandar.h"
#include "estructuras.h"
#include "geneinic.h"

#include "common/escala_pantalla.h"
#include "common/valores_servicios.h"
#include "teclas_estandar.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/nombres_tablas.h"
#include "datamodule/parametros_generales.h"
#include "datamodule/posiciones_tabla.h"
#include "datamodule/registros_asociados.h"
#include "datamodule/sentencias_sql.h"
#include "datamodule/servicios_formularios.h"
#include "datamodule/textos_idioma.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/regional.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "forms/form.h"
#include "sql/connection.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

#include <cmath>
#include <optional>

namespace manejadores_estandar {

// Red sits in the lowest byte here, the reverse of Qt's own colour numbers, so the value goes
// through AColorQt before painting.
const ValorColor kRojo = 0x0000FF; // the framework's clRed

// The framework's errors give their text as a QString through message(); other exceptions only
// offer what(), read here as UTF-8.
QString mensajeDe(const std::exception &error)
{
    if (const auto *propio = dynamic_cast<const plat::Error *>(&error))
        return propio->message();
    return QString::fromUtf8(error.what());
}

// Runs a statement of the handlers on the company connection. Its failure reaches the data
// set's caller as an error (the global handler shows it), not as a second warning here.
QString consultar(const QString &Sentencia)
{
    const ResultadoSentenciaSQL resultado = DatosSentencias::EjecutarSentenciaSQL(
        Sentencia, QStringLiteral("Database"), QStringLiteral("Silenciosa"));
    // Texto holds either the reason of the failure or the result, and Correcto tells which.
    // Callers read an empty result as "no row", so a failure has to throw: returned as an empty
    // text, an unreadable CTRLIMPR would pass for a document that was never printed.
    if (!resultado.Correcto)
        throw plat::DatabaseError(resultado.Texto);
    return resultado.Texto;
}

// A framework component answers with its own Name, other objects with Qt's objectName. A null
// object gives an empty name, which FiltrarRegistrosporValorClick treats like any name it does not
// know.
QString nombreDe(QObject *Objeto)
{
    if (!Objeto)
        return QString();
    if (auto *componente = dynamic_cast<plat::Component *>(Objeto))
        return componente->Name();
    return Objeto->objectName();
}

// The program's file name up to its first ".", in capitals ("DUVUROV").
QString nombrePrograma()
{
    return QFileInfo(QCoreApplication::applicationFilePath())
        .fileName()
        .section(u'.', 0, 0)
        .toUpper();
}

// The choice of the option picker, without the default's "*"; empty when nothing was chosen.
QString elegirOpcion(const QString &Parametros, const QString &Datos)
{
    const auto &seleccion = HerramientasManejadores().SeleccionOpciones;
    // Without an installed picker the answer is the same as for a cancelled one, so callers need a
    // single test for empty.
    if (!seleccion)
        return QString();
    QString eleccion = QuitarCRLFFinal(seleccion(Parametros, Datos));
    // Only the beginning is compared, so an option offered to the user must not start with
    // "Cancelar", or choosing it would count as cancelling.
    if (eleccion.startsWith(QLatin1String("Cancelar")))
        return QString();
    // "*Localizar una tabla adecuada ahora" comes back without its star, so OnDblClick can compare
    // the choice with the plain wording.
    if (eleccion.startsWith(u'*'))
        eleccion.remove(0, 1);
    return eleccion;
}

// The decimals a float field keeps: the scale of its column when the column is a decimal of the
// table the data set writes (money keeps 4); none for a float column or when the catalog does
// not say.
std::optional<int> decimalesCampo(plat::Field &Campo)
{
    // Only a field stored in the database has a column to ask about; a calculated or lookup field
    // returns none here, before the catalog is touched.
    plat::DataSet *ds = Campo.DataSet();
    if (!ds || Campo.FieldKind() != plat::Field::Kind::Data)
        return std::nullopt;
    QString tabla;
    // The table is sought in three places, the most direct first: the table component's own name,
    // the table the data set declares it updates, and last the one read out of its SQL. The name
    // is then turned into the original one before the catalog is asked.
    if (auto *t = dynamic_cast<TOKTTable *>(ds))
        tabla = t->TableName();
    else if (!ds->UpdateTableName().isEmpty())
        tabla = ds->UpdateTableName();
    else
        tabla = GetTablaSentenciaSQL(ds->SQL());
    tabla = DatosNombresTablas::NombreTablaOriginal(tabla);
    if (tabla.isEmpty())
        return std::nullopt;
    try {
        plat::sql::Connection *conexion = ds->Connection();
        if (!conexion)
            return std::nullopt;
        const std::optional<plat::sql::TableDefinition> definicion =
            conexion->catalog().table(tabla);
        if (!definicion)
            return std::nullopt;
        for (const plat::sql::ColumnDefinition &columna : definicion->columns) {
            if (columna.name.compare(Campo.FieldName(), Qt::CaseInsensitive) != 0)
                continue;
            if (columna.type == QLatin1String("decimal") ||
                columna.type == QLatin1String("numeric"))
                return columna.scale;
            if (columna.type == QLatin1String("money") ||
                columna.type == QLatin1String("smallmoney"))
                return 4;
            // The column was found but its type has no fixed decimals, so the search ends and the
            // caller falls back on the decimals typed.
            return std::nullopt;
        }
    } catch (const std::exception &) {
        // A catalog that cannot be asked leaves the typed value's decimals to decide.
    }
    return std::nullopt;
}

// The decimals written in a number typed the Spanish way ("12,50" has 2).
int decimalesTecleados(const QString &Valor)
{
    // Counting stops at the first character that is not a digit. Without a comma the number counts
    // as whole: "12" gives 0 decimals, which makes the tolerance in condicionFloat 0.5.
    const qsizetype coma = Valor.lastIndexOf(u',');
    if (coma < 0)
        return 0;
    int decimales = 0;
    for (qsizetype i = coma + 1; i < Valor.size() && Valor.at(i).isDigit(); ++i)
        ++decimales;
    return decimales;
}

// A number as a quoted SQL text with "." as its decimal point and every digit it holds.
QString numeroEntrecomillado(double Valor)
{
    return u'\'' + NumeroExactoSQL(Valor) + u'\'';
}

// The condition of a float field for the typed value. A stored number is rounded to the
// decimals its column keeps, so "equal" means within half a unit of the last of them: a column
// with 2 decimals matches 12,5 between 12.495 and 12.505. Where the column's decimals are not
// known (a float column) the typed value's decimals serve: 12,5 matches from 12.45 to 12.55.
// "Desde" (>=) takes the lower bound and "Hasta" (<=) the upper one, so that neither leaves out
// the value typed.
QString condicionFloat(plat::Field &Campo, const QString &Operador, QString Valor)
{
    // With both signs present the points are thousands separators: "1.234,5" becomes "1234,5". A
    // point on its own stays for strToFloat to interpret.
    if (Valor.contains(u'.') && Valor.contains(u','))
        Valor.remove(u'.');
    const double numero = plat::regional::strToFloat(Valor);
    const int decimales = decimalesCampo(Campo).value_or(decimalesTecleados(Valor));
    // Half a unit of the last decimal: 2 decimals give 0.005, and 0 decimals give 0.5, so that 12
    // in a whole-number column matches from 11.5 to 12.5, both ends included.
    const double tolerancia = 0.5 * std::pow(10.0, -decimales);
    const QString nombre = Campo.FieldName();
    const QString desde =
        u'(' + nombre + QStringLiteral(" >= ") + numeroEntrecomillado(numero - tolerancia) + u')';
    const QString hasta =
        u'(' + nombre + QStringLiteral(" <= ") + numeroEntrecomillado(numero + tolerancia) + u')';
    // "=" needs both bounds. LIKE does not get this far, because the caller turns it away for
    // fields that are not text, so what remains is ">=" or "<=". The pair is returned without
    // outer brackets; filtroComoOperando adds them when a later condition is appended.
    if (Operador == QLatin1String("="))
        return desde + QStringLiteral(" AND ") + hasta;
    return Operador == QLatin1String(">=") ? desde : hasta;
}

bool esTexto(const plat::Field &Campo)
{
    return Campo.DataType() == plat::FieldType::String ||
           Campo.DataType() == plat::FieldType::WideString ||
           Campo.DataType() == plat::FieldType::Memo;
}

// The text of item Index of an owner-drawn list; none for another control.
std::optional<QString> textoElemento(QWidget &Control, int Index)
{
    // An index outside the list gives an empty text, not none, so the caller still paints the
    // background of that item. None is kept for controls that are neither a combo box nor a list.
    if (auto *combo = qobject_cast<QComboBox *>(&Control))
        return combo->itemText(Index);
    if (auto *lista = qobject_cast<QListWidget *>(&Control)) {
        const QListWidgetItem *elemento = lista->item(Index);
        return elemento ? elemento->text() : QString();
    }
    return std::nullopt;
}

const QString kEncabezadoRestricciones = QStringLiteral("RESTRICCIONES Y OPCIONES DEL LISTADO: ");
const QString kEtiquetaFija = QStringLiteral("TituloNombreEmpresa");

// A filter as one operand of an AND: itself when it is one bracketed group already, otherwise in
// brackets, so that a filter "A OR B" followed by a condition C keeps reading "(A OR B) AND C"
// and not "A OR (B AND C)". Brackets inside quotes and quoted names do not count.
QString filtroComoOperando(const QString &filtro)
{
    // Starting with "(" and ending with ")" does not prove one group: "(A) OR (B)" does both. The
    // scan therefore follows the nesting level and adds brackets when the level returns to 0
    // before the last character, while "(A OR B)" passes unchanged.
    const QString texto = filtro.trimmed();
    if (!texto.startsWith(u'(') || !texto.endsWith(u')'))
        return u'(' + filtro + u')';
    int nivel = 0;
    // Holds the character that will close the current quoted stretch, "]" for a name opened with
    // "[", and is null outside quotes. A doubled quote, as in 'O''Donnell', closes the stretch and
    // opens it again at once, so the level is not disturbed.
    QChar comilla;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (!comilla.isNull()) {
            if (c == comilla)
                comilla = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            comilla = c;
        else if (c == u'[')
            comilla = u']';
        else if (c == u'(')
            ++nivel;
        else if (c == u')' && --nivel == 0 && i + 1 < texto.size())
            return u'(' + filtro + u')'; // the first group closes before the end
    }
    // A filter with a bracket or a quote left open is not taken for a single group and gets the
    // outer brackets.
    return nivel == 0 && comilla.isNull() ? texto : u'(' + filtro + u')';
}

} // namespace manejadores_estandar

using namespace manejadores_estandar;

// --- Data-set events -----------------------------------------------------------------------------

void ManejadoresEstandar::DataSetBeforePostStandard(plat::DataSet &DataSet)
{
    // Only fields still at Null are filled, so nothing the user entered is replaced. Types outside
    // the switch keep their Null. The try stands inside the loop so that one refusing field does
    // not stop the rest or the post.
    for (plat::Field *campo : DataSet.FieldList()) {
        try {
            if (!campo->IsNull())
                continue;
            switch (campo->DataType()) {
            case plat::FieldType::String:
            case plat::FieldType::WideString:
            case plat::FieldType::Memo:
                campo->SetAsString(QStringLiteral(""));
                break;
            case plat::FieldType::SmallInt:
            case plat::FieldType::Integer:
                campo->SetAsInteger(0);
                break;
            case plat::FieldType::Float:
                campo->SetAsFloat(0.0);
                break;
            case plat::FieldType::DateTime:
                campo->SetAsDateTime(plat::DateTime(0.0)); // 30 December 1899
                break;
            default:
                break;
            }
        } catch (const std::exception &) {
            // A field that refuses its neutral value keeps Null; the others go on.
        }
    }
}

void ManejadoresEstandar::DataSetAfterPostStandard(plat::DataSet &DataSet)
{
    Servicios().InicioAplicacion = plat::now().value();
    // A table gives its own name and a query the one found in its SQL. Another kind of data set
    // leaves the name empty, passes the general-database test below and can still reach the
    // user-fields dialog.
    auto *tabla = dynamic_cast<TOKTTable *>(&DataSet);
    QString nombreTabla;
    if (tabla)
        nombreTabla = tabla->TableName();
    else if (auto *consulta = dynamic_cast<TOKTQuery *>(&DataSet))
        nombreTabla = GetTablaSentenciaSQL(consulta->SQL());
    // Data sets owned by fFACTFAC3 and tables of the general database leave before either dialog
    // is offered.
    const plat::Component *propietario = DataSet.Owner();
    if (propietario && propietario->Name() == QLatin1String("fFACTFAC3"))
        return;
    if (!nombreTabla.isEmpty() && EsTablaBDGeneral(nombreTabla))
        return;

    if (ParametroGeneral(QStringLiteral("SolicitarCamposUsuario")) == QLatin1String("SI")) {
        if (const auto &visor = HerramientasManejadores().VisualizarCamposUsuarioRegistro)
            visor(DataSet);
    }
    // From here on only tables continue: the document check looks a record up by table name and
    // key, so a query stops after the user-fields dialog.
    if (!tabla || !Servicios().ResponsabilidadDocumentalActivada)
        return;
    // A position "FAC;12;" becomes "FAC|12|", and claveCorta is "FAC|12". The query accepts both,
    // so a row is found whether or not its key was stored with the closing bar.
    const QString clave = DatosPosicionesTabla::PosicionActual(DataSet).replace(u';', u'|');
    const QString claveCorta = clave.left(clave.size() - 1);
    const QString sentencia =
        QStringLiteral("SELECT NombreTabla FROM RESPDOC   WHERE NombreTabla= ") +
        TextoLiteralSQL(DatosNombresTablas::NombreTablaOriginal(nombreTabla)) +
        QStringLiteral("    AND ((ClaveTabla = ") + TextoLiteralSQL(clave) + QStringLiteral(") ") +
        QStringLiteral("      OR (ClaveTabla = ") + TextoLiteralSQL(claveCorta) +
        QStringLiteral(")) ");
    // A row already in RESPDOC means the record has its entry, so the dialog is not opened again
    // on later posts of the same record.
    if (!consultar(sentencia).isEmpty())
        return;
    if (const auto &responsabilidad = HerramientasTeclas().VisualizarResponsabilidadDocumental)
        responsabilidad(DataSet);
}

void TfGENEINIC::DataSetBeforeDeleteStandard(plat::DataSet &DataSet)
{
    Servicios().InicioAplicacion = plat::now().value();
    auto *tabla = dynamic_cast<TOKTTable *>(&DataSet);
    // Data sets that are not tables, and tables of the general database, are deleted without
    // either the associated-records step or the print control.
    if (!tabla || tabla->DatabaseName() == DatabaseGeneral->DatabaseName())
        return;
    // A false answer stops the deletion by exception; SilentAbort ends the action without another
    // message being shown.
    if (!DatosRegistrosAsociados::EliminarRegistrosAsociados(*tabla))
        throw plat::SilentAbort();
    // The key is written as CTRLIMPR is searched: "FAC;12;" loses its last ";" and becomes
    // "FAC|12". The chop comes before the replacement, since afterwards the ending would be a bar
    // and the test would miss it.
    QString clave = DatosPosicionesTabla::PosicionActual(*tabla);
    if (clave.endsWith(u';'))
        clave.chop(1);
    clave.replace(u';', u'|');
    const QString nombreTabla = QString(tabla->TableName()).remove(QStringLiteral("dbo."));
    // The rule is worked out before the record's own printings are looked up, so "Ninguno" saves
    // that query.
    const QString regla = ManejadoresEstandar::GetControlImpresionEfectivo(nombreTabla);
    if (regla == QLatin1String("Ninguno"))
        return;
    const QString sentencia =
        QStringLiteral("SELECT TOP 1 * FROM CTRLIMPR   WHERE NombreTabla = ") +
        TextoLiteralSQL(nombreTabla) + QStringLiteral("    AND ClaveRegistro = ") +
        TextoLiteralSQL(clave) + QStringLiteral("  ORDER BY Fecha DESC, Hora DESC, Id DESC");
    if (consultar(sentencia).isEmpty())
        return; // never printed
    // The rule is searched for a word, not compared whole, so longer texts work too. If a rule
    // held both words, the block would win, because it throws before the warning is reached. A
    // rule with neither word lets the deletion go on.
    if (regla.contains(QLatin1String("Bloqueo"))) {
        MensajeAviso(QStringLiteral("¡El documento actual no puede ser eliminado porque ha sido "
                                    "impreso previamente!"));
        throw plat::SilentAbort();
    }
    if (regla.contains(QLatin1String("Advertencia"))) {
        QString respuesta;
        MensajePregunta(QStringLiteral("¡El documento actual ha sido impreso previamente! ¿Está "
                                       "seguro de que desea eliminarlo?"),
                        QStringLiteral("NO"), respuesta);
        // Anything but an explicit "SI" stops the deletion, including an answer left empty.
        if (respuesta != QLatin1String("SI"))
            throw plat::SilentAbort();
    }
}

// Finds the rule in up to three steps: the general parameter, then, if that says "Por Impreso",
// the control of the form last printed for this table, and finally the parameter's own bracketed
// default when that form says "Por Defecto". The lookup goes by table, not by record; whether this
// record was printed is for the delete handler to find out.
QString ManejadoresEstandar::GetControlImpresionEfectivo(const QString &NombreTabla)
{
    const QString general = ParametroGeneral(QStringLiteral("ControlImpresionGeneral"));
    if (general.isEmpty())
        return QStringLiteral("Ninguno");
    if (!general.contains(QLatin1String("Por Impreso")))
        return general;
    const QString sentencia =
        QStringLiteral("SELECT TOP 1 IMPRESO.ControlImpresion   FROM CTRLIMPR   JOIN IMPRESO ON "
                       "CTRLIMPR.CodigoImpreso = IMPRESO.Codigo   WHERE "
                       "IMPRESO.TablaControlImpresion = ") +
        TextoLiteralSQL(NombreTabla) + QStringLiteral("  ORDER BY Fecha DESC, Hora DESC, Id DESC");
    const QString control = consultar(sentencia);
    // No printing recorded for a form tied to this table means there is no rule to apply, whatever
    // default the parameter carries.
    if (control.isEmpty())
        return QStringLiteral("Ninguno");
    if (control.trimmed() != QLatin1String("Por Defecto"))
        return control;
    // In "Por Impreso (Bloqueo)" the brackets are at 12 and 20, so 7 characters from 13 give
    // "Bloqueo". Without ")" the rest of the text is taken; without "(" the result is empty, which
    // the delete handler treats as neither a block nor a warning.
    const qsizetype abre = general.indexOf(u'(');
    const qsizetype cierra = abre < 0 ? -1 : general.indexOf(u')', abre + 1);
    if (abre < 0)
        return QString();
    return cierra < 0 ? general.mid(abre + 1) : general.mid(abre + 1, cierra - abre - 1);
}

void ManejadoresEstandar::TablaAfterScroll(plat::DataSet &DataSet)
{
    // This runs at every change of record, so the check on fGENEDOCE comes first and ends the work
    // at once when that form is not active.
    if (!DatosServiciosFormularios::FormActivado(QStringLiteral("fGENEDOCE")))
        return;
    plat::Component *formulario = GetFormularioPropietario(&DataSet);
    if (!formulario)
        return;
    plat::Component *documentacion =
        formulario->FindComponent(QStringLiteral("DocumentacionElectronica1"));
    // Calls the owner form's published click method by name, as if the user had pressed the item
    // again for the new record. A form without the component still gets the call, with a null
    // sender.
    EjecutarMetodoPublicado(formulario->AsQObject(),
                            QStringLiteral("DocumentacionElectronica1Click"),
                            documentacion ? documentacion->AsQObject() : nullptr);
}

// --- Forms ---------------------------------------------------------------------------------------

void ManejadoresEstandar::FormCloseQueryStandard(plat::Form &Sender, bool &CanClose)
{
    Q_UNUSED(CanClose); // the form closes in every case
    // FindComponent may find nothing, and deleting a null pointer does nothing. The deletion comes
    // before the walk over the components, so that walk does not meet an object about to
    // disappear.
    for (const char *nombre :
         {"pbContextMenuPanelControl", "PanelPopupMainMenu1", "PopupMainMenu1"})
        delete Sender.FindComponent(QString::fromLatin1(nombre));

    // All pending data sets are gathered before asking, so one question names them together and
    // its answer holds for each.
    std::vector<plat::DataSet *> pendientes;
    QString nombres;
    for (int i = 0; i < Sender.ComponentCount(); ++i) {
        auto *ds = dynamic_cast<plat::DataSet *>(Sender.Components(i));
        if (!ds)
            continue;
        const plat::DataSetState estado = ds->State();
        if (estado == plat::DataSetState::Edit || estado == plat::DataSetState::Insert ||
            estado == plat::DataSetState::SetKey) {
            pendientes.push_back(ds);
            nombres += ds->Name() + QStringLiteral(", ");
        }
    }
    if (pendientes.empty())
        return;
    QString respuesta;
    MensajePregunta(QStringLiteral("Hay registros de ") + Sender.Caption() + QStringLiteral(" (") +
                        nombres + QStringLiteral(") ") +
                        QStringLiteral(" cuya grabación no ha sido confirmada. ¿Desea cancelar "
                                       "la grabación?"),
                    QStringLiteral("NO"), respuesta);
    // The question is whether to cancel, so "SI" discards and anything else, the default "NO"
    // included, saves. A row whose first field is empty is discarded even then, so a barely
    // started line is not posted without its first value.
    for (plat::DataSet *ds : pendientes) {
        if (respuesta == QLatin1String("SI")) {
            ds->Cancel();
            continue;
        }
        const bool conPrimerCampo = ds->FieldCount() > 0 && !ds->Fields(0)->AsString().isEmpty();
        if (conPrimerCampo)
            ds->Post();
        else
            ds->Cancel();
    }
}

void ManejadoresEstandar::OnFormResize(plat::Form &Sender)
{
    EjecutarMetodoPublicado(&Sender, QStringLiteral("FormResize"), Sender.ActiveControl());
    // A minimised form is asked to repaint itself after its own FormResize has run.
    if (Sender.isMinimized())
        Sender.update();
}

// --- Grids ---------------------------------------------------------------------------------------

bool ManejadoresEstandar::FiltrarRegistrosporValorClick(QObject *Sender, TOKTDBGrid &DBGrid,
                                                        const QString &Opciones)
{
    // The name of the menu item that was clicked decides the operator and the wording of the
    // question. The last branch takes every other name, an empty one included, as "Hasta".
    const QString nombreSender = nombreDe(Sender);
    QString operador;
    QString peticion;
    if (nombreSender == QLatin1String("FiltrarRegistrosporValorIgualA")) {
        operador = QStringLiteral("=");
        peticion = QStringLiteral("Introduzca el valor del campo ");
    } else if (nombreSender == QLatin1String("FiltrarRegistrosporContieneA")) {
        operador = QStringLiteral("LIKE");
        peticion = QStringLiteral("Introduzca un valor contenido en el campo ");
    } else if (nombreSender == QLatin1String("FiltrarRegistrosporValorDesde")) {
        operador = QStringLiteral(">=");
        peticion = QStringLiteral("Introduzca el valor Desde ");
    } else {
        operador = QStringLiteral("<=");
        peticion = QStringLiteral("Introduzca el valor Hasta ");
    }

    plat::DataSet *ds = DBGrid.DataSet();
    if (!ds)
        return false;
    const plat::DataSetState estado = ds->State();
    // A data set in the middle of an edit, an insertion or a key search is left alone; only one
    // without pending input is filtered.
    if (estado == plat::DataSetState::Edit || estado == plat::DataSetState::Insert ||
        estado == plat::DataSetState::SetKey)
        return false;
    const ColumnaRejilla *seleccionada = DBGrid.Modelo().Columna(DBGrid.currentIndex().column());
    const plat::Field *campoSeleccionado = seleccionada ? seleccionada->Field() : nullptr;
    // The condition is sent as SQL over a stored column, so a calculated cell cannot be used. This
    // test precedes the choice of field, so it also applies when Opciones names another one.
    if (campoSeleccionado && campoSeleccionado->FieldKind() != plat::Field::Kind::Data)
        return false;

    QString nombreCampo;
    // The field comes from the first source that applies: "Campo=" in Opciones, the picker when
    // the grid selects whole rows and so has no chosen cell, or else the current column.
    // "Campo=Codigo,Otra=1" gives "Codigo": 6 skips "Campo=" and section stops at the comma.
    const qsizetype opcionCampo = Opciones.indexOf(QLatin1String("Campo="));
    if (opcionCampo >= 0) {
        nombreCampo = Opciones.mid(opcionCampo + 6).section(u',', 0, 0);
    } else if (DBGrid.Options().testFlag(OpcionRejilla::SeleccionFila)) {
        const QString campos =
            ListaCamposColumnasDBGrid(DBGrid).remove(QStringLiteral("GENEMLISLinea,"));
        nombreCampo =
            elegirOpcion(QStringLiteral("Titulo=Seleccione el campo\r\nFormato=0,0,400,0"),
                         campos.split(u',', Qt::SkipEmptyParts).join(QStringLiteral("\r\n")));
        if (nombreCampo.isEmpty())
            return false;
    } else if (campoSeleccionado) {
        nombreCampo = campoSeleccionado->FieldName();
    }
    plat::Field *campo = CampoDeColumnaDBGrid(DBGrid, nombreCampo);
    if (!campo)
        return false;
    if (operador == QLatin1String("LIKE") && !esTexto(*campo))
        return false;

    // valor goes in as the text of the current record and comes back as the user's answer. An
    // empty answer leaves the filter as it was, so this way cannot search for empty values.
    QString valor = campo->AsString();
    MensajePedirValor(peticion + AbreviarTexto(campo->FieldName(), 1), valor);
    if (valor.isEmpty())
        return false;

    auto *tabla = dynamic_cast<TOKTTable *>(ds);
    // Both the filter and its on/off state are kept before anything is touched, because the catch
    // below puts them back. In a table the user's filter is held apart in FiltroUsuario; other
    // data sets have just the one Filter.
    const QString filtroAnterior = tabla ? tabla->FiltroUsuario() : ds->Filter();
    const bool filtradoAnterior = ds->Filtered();
    try {
        QString filtro;
        // Conditions pile up: over "A = 1 OR A = 2", a new "B <= 5" gives "(A = 1 OR A = 2) AND (B
        // <= '5')", so each use narrows the rows already shown.
        if (!filtroAnterior.trimmed().isEmpty())
            filtro = filtroComoOperando(filtroAnterior) + QStringLiteral(" AND ");
        // Every value reaches the condition as an SQL literal, its quotes doubled.
        if (campo->DataType() == plat::FieldType::Float) {
            filtro += condicionFloat(*campo, operador, valor);
        } else if (operador == QLatin1String("LIKE")) {
            filtro += u'(' + campo->FieldName() + QStringLiteral(" LIKE ") +
                      TextoLiteralSQL(u'%' + valor + u'%') + u')';
        } else {
            filtro +=
                u'(' + campo->FieldName() + u' ' + operador + u' ' + TextoLiteralSQL(valor) + u')';
        }
        if (tabla)
            tabla->SetFiltroUsuario(filtro);
        else
            ds->SetFilter(filtro);
        if (!ds->Filtered())
            ds->SetFiltered(true);
        return true;
    } catch (const std::exception &error) {
        // The data set goes back to the rows it showed.
        try {
            if (tabla)
                tabla->SetFiltroUsuario(filtroAnterior);
            else
                ds->SetFilter(filtroAnterior);
            ds->SetFiltered(filtradoAnterior);
            // A rejected condition can leave the data set closed, so it is opened again with the
            // old filter. An error during this restoring is dropped, so that the user is told the
            // first reason, the one that concerns the value typed.
            if (!ds->Active())
                ds->Open();
        } catch (const std::exception &) {
        }
        MensajeAviso(QStringLiteral("¡No ha sido posible filtrar registros! Motivo: ") +
                     mensajeDe(error));
        return false;
    }
}

void TfGENEINIC::DBGridDrawColumnCellStandard(TOKTDBGrid &Sender, QPainter &Canvas,
                                              const QRect &Rect, int DataCol,
                                              ColumnaRejilla &Column, QStyle::State State)
{
    Q_UNUSED(DataCol);
    const plat::Field *campo = Column.Field();
    // Other field types return before any painting, so their cells stay as the grid drew them.
    if (!campo || campo->DataType() != plat::FieldType::Memo)
        return;
    const bool seleccionada = State.testFlag(QStyle::State_Selected);
    const QPalette &paleta = Sender.palette();
    const bool conTexto = !campo->AsString().isEmpty();
    // The painter is shared with the grid, so the pen is kept here and put back at the end;
    // without that the marker's colour would pass to whatever is drawn next.
    const QPen lapiz = Canvas.pen();
    Canvas.fillRect(Rect, seleccionada ? paleta.highlight() : paleta.base());
    // The marker tells the two cases apart without showing the memo: a red " ->" when it has text,
    // even in a selected cell, and " ..." in the normal text colour when it is empty.
    Canvas.setPen(conTexto       ? GetBetterColor(AColorQt(kRojo))
                  : seleccionada ? paleta.highlightedText().color()
                                 : paleta.text().color());
    Canvas.drawText(Rect.adjusted(0, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                    conTexto ? QStringLiteral(" ->") : QStringLiteral(" ..."));
    Canvas.setPen(lapiz);
}

void ManejadoresEstandar::OnDrawItemStandard(QWidget &Control, QPainter &Canvas, int Index,
                                             const QRect &Rect, QStyle::State State)
{
    const std::optional<QString> texto = textoElemento(Control, Index);
    if (!texto)
        return;
    const bool seleccionado = State.testFlag(QStyle::State_Selected);
    const QPalette &paleta = Control.palette();
    Canvas.fillRect(Rect, seleccionado ? paleta.highlight() : paleta.base());
    Canvas.setPen(seleccionado ? paleta.highlightedText().color() : paleta.text().color());
    // Only the painted text is translated. The item keeps its original text, so code that reads
    // the chosen entry does not depend on the language.
    Canvas.drawText(Rect, Qt::AlignLeft | Qt::AlignTop, DatosIdioma::GetCamposIdioma(*texto));
}

// --- Edits and fields ----------------------------------------------------------------------------

void ManejadoresEstandar::OnDblClick(QWidget &Sender)
{
    const QString nombre = nombreDe(&Sender);
    // Controls with "OPERARIO" in their name, in any case, are looked up under a key that begins
    // with the program's name, such as "DUVUROV.Operario", so different programs can tie the same
    // control to different tables.
    const QString clave = nombre.toUpper().contains(QLatin1String("OPERARIO"))
                              ? nombrePrograma() + u'.' + nombre
                              : nombre;
    QString tabla = DatosServiciosFormularios::GetTablaBusqueda(clave);
    if (tabla.isEmpty()) {
        const QString espaciado = Entrecomillar(SepararPalabras(nombre));
        const QString opcion = elegirOpcion(
            QStringLiteral("Titulo=Seleccione una opción\r\nFormato=0,0,300,0\r\nDescripcion="
                           "Actualmente no existe una tabla de búsqueda asociada al control ") +
                espaciado + QStringLiteral(". ") +
                QStringLiteral("Escoja la opción adecuada entre las siguientes:") +
                QStringLiteral("\r\n") + QStringLiteral("Opciones="),
            QStringLiteral("*Localizar una tabla adecuada ahora\r\nAsociar permanentemente la "
                           "tabla de Textos\r\nNo preguntar nunca más para este control"));
        if (opcion == QLatin1String("Localizar una tabla adecuada ahora")) {
            tabla = elegirOpcion(
                QStringLiteral("Titulo=Selección de Tabla\r\nFormato=0,0,300,0\r\nOpciones="
                               "Ordenada"),
                ArchivosEstructura::GetTablasFromArchivoCfg(
                    QStringLiteral("ExcluirTablasBDGeneral")));
            // The chosen table serves for this search even when the user declines the permanent
            // link; the answer only decides whether it is stored for the next time.
            if (!tabla.isEmpty()) {
                QString respuesta;
                MensajePregunta(QStringLiteral("El control ") + espaciado +
                                    QStringLiteral(" se asociará con la tabla ") + tabla +
                                    QStringLiteral(" de forma permanente. ") +
                                    QStringLiteral("¿Está conforme?"),
                                QStringLiteral("NO"), respuesta);
                if (respuesta == QLatin1String("SI"))
                    DatosServiciosFormularios::SetTablaBusqueda(clave, tabla);
            }
        } else if (opcion == QLatin1String("Asociar permanentemente la tabla de Textos")) {
            tabla = QStringLiteral("TEXTO");
            DatosServiciosFormularios::SetTablaBusqueda(nombre, tabla);
        } else if (opcion == QStringLiteral("No preguntar nunca más para este control")) {
            // "Ninguna" is a marker and not a table name: the test after this block ends on it,
            // and a stored one ends a later double click without asking.
            tabla = QStringLiteral("Ninguna");
            DatosServiciosFormularios::SetTablaBusqueda(nombre, tabla);
        }
    }
    if (tabla.isEmpty() || tabla == QLatin1String("Ninguna"))
        return;
    const auto &buscar = HerramientasManejadores().BuscarDatos;
    const QString respuesta = buscar ? VariantATexto(buscar(tabla, QString())) : QString();
    if (respuesta.isEmpty())
        return;
    QString texto = respuesta;
    // For TEXTO the search returns a code, but the control is to hold the text itself, so it is
    // fetched by that code. With the other tables the value found is written as it came.
    if (tabla == QLatin1String("TEXTO")) {
        texto = consultar(QStringLiteral("SELECT Texto FROM TEXTO WHERE Codigo = ") +
                          TextoLiteralSQL(respuesta));
    }
    // A QLineEdit is set directly; any other widget is reached through its "Text" property, so the
    // handler is not tied to one class of control.
    if (auto *edicion = qobject_cast<QLineEdit *>(&Sender))
        edicion->setText(texto);
    else
        SetValorPropiedad(&Sender, QStringLiteral("Text"), texto);
}

void ManejadoresEstandar::OnGetTextFloat(plat::Field &Sender, QString &Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    double valor = Sender.AsFloat();
    // An infinite or undefined value is shown as zero, since a display format has no form for it.
    // The field's own format is preferred, and the program's standard one covers fields without
    // any.
    if (!std::isfinite(valor))
        valor = 0.0;
    const QString formato =
        Sender.DisplayFormat().isEmpty() ? Servicios().PlantillaEstandar : Sender.DisplayFormat();
    Text = plat::regional::formatFloat(formato, valor);
}

// --- Listings ------------------------------------------------------------------------------------

void ManejadoresEstandar::PageHeaderBeforePrint(CabeceraListado &Cabecera, bool &PrintBand)
{
    Q_UNUSED(PrintBand); // the band always prints
    // The memo keeps its text between calls, so the heading is added only if it is not there yet;
    // otherwise each page would add another. An empty memo gets no heading.
    if (!Cabecera.MemoRestricciones.isEmpty() &&
        !Cabecera.MemoRestricciones.contains(kEncabezadoRestricciones))
        Cabecera.MemoRestricciones.prepend(kEncabezadoRestricciones);

    const int alturaLinea = ScaleValue(15, QStringLiteral("AppliedDPI"));
    const int caracteresLinea = Cabecera.Apaisado ? 240 : 150;
    // The height is estimated from the length, heading included. In portrait, 400 characters give
    // 400 / 150 = 2, plus 1, so 3 lines of 15 scaled pixels. A result of one line is raised to 30
    // scaled pixels. Line breaks inside the text are not counted.
    int altura = alturaLinea * (int(Cabecera.MemoRestricciones.size()) / caracteresLinea + 1);
    if (altura <= alturaLinea)
        altura = ScaleValue(30, QStringLiteral("AppliedDPI"));
    Cabecera.AlturaMemo = altura;

    const bool conRestricciones =
        Cabecera.RestriccionesPendientes && !Cabecera.MemoRestricciones.isEmpty();
    const int desplazamiento = conRestricciones ? altura : 0;
    Cabecera.MemoHabilitado = conRestricciones;
    // Counted from the design height, not from the current one, so the band does not grow page
    // after page and returns to its design size once the restrictions have been printed.
    Cabecera.AlturaBanda = Cabecera.AlturaDisenoBanda + desplazamiento;
    Cabecera.TopsEtiquetas.clear();
    // The tops are rebuilt from the design ones for the same reason. With a shift of 45, a label
    // "Fecha=40" becomes "Fecha=85", while the company name's label keeps its place above the
    // memo. Lines without "=" are left out, and a top that is not a number counts as 0.
    for (const QString &linea : std::as_const(Cabecera.TopsDisenoEtiquetas)) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0)
            continue;
        const QString etiqueta = linea.left(igual);
        const int top = linea.mid(igual + 1).trimmed().toInt();
        const int nuevo = etiqueta == kEtiquetaFija ? top : top + desplazamiento;
        Cabecera.TopsEtiquetas.append(etiqueta + u'=' + QString::number(nuevo));
    }
    // Only the first page carries the restrictions; the listing sets the flag again before it
    // prints or exports.
    Cabecera.RestriccionesPendientes = false;
}
