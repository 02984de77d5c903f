// The module's small services to grids and forms: the record buffer (one record kept as text and
// pasted back), the notices of a text, fitting a grid's columns to its width and the items of a
// combo box.
#include "servicios_rejillas.h"

#include "ejecutar_query.h"

#include "common/escala_pantalla.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/tipos_campo.h"
#include "data/database.h"
#include "data/grid.h"
#include "data/query.h"
#include "data/table.h"

#include "base/datetime.h"
#include "base/errors.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "posiciones_tabla.h"
#include "sql/identifiers.h"

#include <QHeaderView>
#include <QScrollBar>

#include <cmath>

namespace servicios_rejillas {

// A date-time field whose name holds "Hora" in any mix of capitals holds a time of day.
bool esCampoHora(const plat::Field &Campo)
{
    // Copying, pasting and the combo box list all ask this one test, so a time written as text by
    // one is read as a time by the other. The type matters as much as the name: a text field
    // called "Hora" is handled as text.
    return Campo.DataType() == plat::FieldType::DateTime &&
           Campo.FieldName().contains(QLatin1String("Hora"), Qt::CaseInsensitive);
}

// A null time gives an empty text, which PegarRegistroDelBuffer does not try to read as a time.
QString textoHora(const plat::Field &Campo)
{
    return Campo.IsNull() ? QString() : plat::regional::timeToStr(Campo.AsDateTime());
}

// The fields of the data set's current index, when it is a table.
QStringList camposIndice(const plat::DataSet &DataSet)
{
    // For any other kind of data set the cast gives null and the list is empty, so "SinIndices"
    // then protects no field.
    if (const auto *tabla = dynamic_cast<const TOKTTable *>(&DataSet))
        return tabla->NombresCamposIndice();
    return {};
}

// Rounds halves to the even neighbour, as the widths are shared out.
int redondearPar(double Valor)
{
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5
    // gives 4, where std::round would give 3 and 4.
    return int(std::nearbyint(Valor));
}

} // namespace servicios_rejillas

// --- Record buffer -------------------------------------------------------------------------------

QString DatosServiciosRejillas::CopiarRegistroAlBuffer(plat::DataSet &DataSet)
{
    // Cleared before the check for an empty data set, so the record copied earlier does not
    // survive it.
    BufferRegistro.clear();
    if (DatosPosicionesTabla::EsTablaVacia(&DataSet))
        return BufferRegistro;
    // Empty fields are written too: the paste finds each value by its position alone, so skipping
    // one would shift all that follow.
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const plat::Field &campo = *DataSet.Fields(i);
        if (servicios_rejillas::esCampoHora(campo))
            BufferRegistro += servicios_rejillas::textoHora(campo);
        else
            BufferRegistro += campo.AsString().replace(u'|', u' ');
        // Also after the last field: "1|Otra|" splits into three pieces for two fields, and the
        // paste leaves the last piece aside.
        BufferRegistro += u'|';
    }
    return BufferRegistro;
}

// Shares BufferRegistro with the positional form and replaces it. The paste works by position and
// does not read names, so it needs a buffer filled by CopiarRegistroAlBuffer.
QString DatosServiciosRejillas::CopiarRegistroAlBufferConNombres(plat::DataSet &DataSet,
                                                                 const QString &Opciones)
{
    const bool formatoINI = Opciones.contains(QLatin1String("FormatoINI"));
    const bool soloTabla = Opciones.contains(QLatin1String("SoloCamposTabla"));
    const QString separador = formatoINI ? CRLF : QStringLiteral("|");
    BufferRegistro.clear();
    if (DatosPosicionesTabla::EsTablaVacia(&DataSet))
        return BufferRegistro;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const plat::Field &campo = *DataSet.Fields(i);
        if (soloTabla && campo.FieldKind() == plat::Field::Kind::Calculated)
            continue;
        QString valor = campo.AsString();
        // Leaving a field out is harmless here, as each value carries its name.
        if (valor.isEmpty())
            continue;
        // With "FormatoINI" each field must stay on one line, so "uno\r\ndos" becomes "uno·dos".
        // Only the CR LF pair is replaced, and a "|" inside a value is kept.
        if (servicios_rejillas::esCampoHora(campo))
            valor = servicios_rejillas::textoHora(campo);
        else if (formatoINI)
            valor.replace(CRLF, QStringLiteral("·"));
        BufferRegistro += campo.FieldName() + u'=' + valor + separador;
    }
    return BufferRegistro;
}

// Only fills in the fields: posting the record, or cancelling it, is left to the caller.
void DatosServiciosRejillas::PegarRegistroDelBuffer(plat::DataSet &DataSet, const QString &Opciones)
{
    // A record already being edited, inserted or used as a search key keeps its state; only
    // otherwise is Edit called.
    const plat::DataSetState estado = DataSet.State();
    if (estado != plat::DataSetState::Edit && estado != plat::DataSetState::Insert &&
        estado != plat::DataSetState::SetKey) {
        try {
            DataSet.Edit();
        } catch (const std::exception &) {
            return;
        }
    }
    const QStringList valores = BufferRegistro.split(u'|');
    // Keeping the index's fields lets a record be pasted over another that has its own key.
    // Without the option the list is empty and every field is taken.
    const QStringList indice = Opciones.contains(QLatin1String("SinIndices"))
                                   ? servicios_rejillas::camposIndice(DataSet)
                                   : QStringList();
    // Bounded by both sides: fields beyond a short buffer keep their values, and pieces beyond the
    // last field are ignored.
    for (int i = 0; i < DataSet.FieldCount() && i < valores.size(); ++i) {
        plat::Field &campo = *DataSet.Fields(i);
        if (indice.contains(campo.FieldName(), Qt::CaseInsensitive))
            continue;
        // Inside the loop, so that one refused value does not stop the rest.
        try {
            plat::DateTime hora;
            // Text that does not read as a time, or is empty, goes to the field as plain text, and
            // the field decides what to do with it.
            if (servicios_rejillas::esCampoHora(campo) && !valores.at(i).isEmpty() &&
                plat::regional::tryStrToTime(valores.at(i), hora))
                campo.SetAsDateTime(hora);
            else
                campo.SetAsString(valores.at(i));
        } catch (const std::exception &) {
            // A field that refuses its value keeps its own; the next one is taken.
        }
    }
}

// --- Notices -------------------------------------------------------------------------------------

QString DatosServiciosRejillas::ExtraerAviso(const QString &Tipo, const QString &TextoAviso)
{
    if (TextoAviso.trimmed().isEmpty())
        return QString();
    QStringList lineas = TextoAviso.split(u'\n');
    // Splitting at LF and dropping a final CR accepts both kinds of line ending. With the CR left
    // on, no heading would equal Tipo.
    for (QString &linea : lineas) {
        if (linea.endsWith(u'\r'))
            linea.chop(1);
    }
    // Whole lines are compared, capitals included. The heading itself is cut off too, or the loop
    // below would stop at it and return nothing.
    if (const qsizetype cabecera = lineas.indexOf(Tipo); cabecera >= 0)
        lineas = lineas.mid(cabecera + 1);
    // With the lines "Urgente", "llamar antes", "Observaciones de Pedido:", "x" it stops at i = 2
    // and keeps the first two. When the first line is already a heading, nothing is left.
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        if (lineas.at(i).contains(QLatin1String("Aviso de")) ||
            lineas.at(i).contains(QLatin1String("Observaciones de"))) {
            lineas = lineas.mid(0, i);
            break;
        }
    }
    return lineas.join(CRLF).trimmed();
}

// --- Grid columns --------------------------------------------------------------------------------

int DatosServiciosRejillas::GeTOKTDBGridColumnsSize(const TOKTDBGrid &DBGrid)
{
    // Two visible columns of 125 and 372 with column lines give 126 + 373 = 499.
    const bool lineas = DBGrid.Options().testFlag(OpcionRejilla::LineasColumnas);
    int total = 0;
    for (int i = 0; i < DBGrid.Columns().Count(); ++i) {
        const ColumnaRejilla *columna = DBGrid.Columns()[i];
        if (columna->Visible())
            total += columna->Width() + (lineas ? 1 : 0);
    }
    if (DBGrid.Options().testFlag(OpcionRejilla::Indicador))
        total += ScaleValue(12);
    return total;
}

void DatosServiciosRejillas::RedimensionarDBGrid(TOKTDBGrid &DBGrid, const QString &Opciones)
{
    ColumnasRejilla &columnas = DBGrid.Columns();
    if (columnas.Count() == 0)
        return;
    // The room to share out. With the indicator it is the viewport less the same 12 scaled pixels
    // that GeTOKTDBGridColumnsSize adds; without it, the width of the whole grid.
    const int disponible = DBGrid.Options().testFlag(OpcionRejilla::Indicador)
                               ? DBGrid.viewport()->width() - ScaleValue(12)
                               : DBGrid.width();
    // The first column to fit follows "ColumnaInicial:" only when that option stands first.
    int inicial = 0;
    if (Opciones.startsWith(QLatin1String("ColumnaInicial:"))) {
        bool ok = false;
        // 15 is the length of "ColumnaInicial:". The number ends at the first comma, and text that
        // is no number leaves the start at column 0.
        const int n = Opciones.mid(15).section(u',', 0, 0).trimmed().toInt(&ok);
        if (ok)
            inicial = n;
    }
    // Adds the pixels of the columns left alone and the field widths of those to fit: a fixed
    // column of 100 and a field of 30 give 130.
    int total = 0;
    int fijos = 0;
    for (int i = 0; i < columnas.Count(); ++i) {
        const ColumnaRejilla *columna = columnas[i];
        if (!columna->Visible())
            continue;
        if (i < inicial) {
            total += columna->Width();
            fijos += columna->Width();
        } else {
            total += AnchoCampo(columna->Field());
        }
    }
    // The total is the divisor below; with no visible column it is 0.
    if (total <= 0)
        return;
    int usado = fijos;
    int ultima = 0;
    for (int i = 0; i < columnas.Count(); ++i) {
        ColumnaRejilla *columna = columnas[i];
        if (!columna->Visible())
            continue;
        // Noted before the fixed columns are skipped, so the last visible column takes the
        // remainder even when it is a fixed one.
        ultima = i;
        if (i < inicial)
            continue;
        // Fields of 10 and 30 in 500 pixels give 10 * 500 / 40 = 125 and 375. The double keeps the
        // fraction until it is rounded.
        const int ancho = servicios_rejillas::redondearPar(double(AnchoCampo(columna->Field())) *
                                                           disponible / total);
        columna->SetWidth(ancho);
        // One pixel more per fitted column for its line: 126 + 376 = 502 in that example.
        usado += ancho + 1;
    }
    ColumnaRejilla *final = columnas[ultima];
    // The last column absorbs the rounding and the line pixels, less one more: 375 + (500 - 502) -
    // 1 = 372.
    final->SetWidth(final->Width() + (disponible - usado) - 1);
}

// --- Combo box items -----------------------------------------------------------------------------

QString DatosServiciosRejillas::ListaParaComboBox(const QString &NombreTabla, const QString &Campos,
                                                  const QString &ValoresFijos,
                                                  const QString &FiltroWhere,
                                                  const QString &Opciones)
{
    const plat::WaitCursor reloj;
    // CR LF holds only when no options are given at all; otherwise the separator is whatever the
    // option lookup returns.
    const QString separador =
        Opciones.isEmpty() ? CRLF : GetValorOpcion(QStringLiteral("Separador"), Opciones);
    QString resultado;
    // The same list serves SELECT and ORDER BY, as a DISTINCT query generally has to order by
    // columns it selects.
    const QString campos = QString(Campos).replace(u';', QStringLiteral(", "));
    // The table and the columns are written into the statement: plain names only.
    bool nombresValidos = plat::sql::isQualifiedName(NombreTabla);
    // One refused name skips the whole query, but the fixed values below are still listed.
    for (const QString &campo : Campos.split(u';'))
        nombresValidos = nombresValidos && plat::sql::isPlainIdentifier(campo.trimmed());
    if (nombresValidos) {
        TOKTQuery consulta(&Aplicacion().PropietarioComponentes());
        consulta.SetDatabaseName(Aplicacion().ConexionEmpresa().DatabaseName());
        QString sentencia =
            QStringLiteral("SELECT DISTINCT ") + campos + QStringLiteral(" FROM ") + NombreTabla;
        if (!FiltroWhere.isEmpty())
            sentencia += QStringLiteral("  WHERE ") + FiltroWhere;
        sentencia += QStringLiteral("  ORDER BY ") + campos;
        consulta.SetSQL(sentencia);
        // A list that cannot be read is no shorter list: the runner says why, and the action
        // ends.
        if (!DatosQuery::EjecutarQuery(consulta, QStringLiteral("Open")))
            throw plat::SilentAbort();
        for (consulta.First(); !consulta.Eof(); consulta.Next()) {
            // Only the first column reaches the list. Further ones take part in DISTINCT and in
            // the order, so a value can come up once for each different combination.
            const plat::Field &campo = *consulta.Fields(0);
            resultado +=
                (servicios_rejillas::esCampoHora(campo) ? servicios_rejillas::textoHora(campo)
                                                        : campo.DisplayText()) +
                separador;
        }
    }
    // An empty piece ends the loop, so an empty ValoresFijos, which splits into one empty piece,
    // adds nothing.
    for (const QString &fijo : ValoresFijos.split(u';')) {
        if (fijo.isEmpty())
            break;
        if (!resultado.contains(fijo + CRLF))
            resultado += fijo + separador;
    }
    return resultado;
}
