// The grid's export to .xlsx and .csv files, and the question to the AI about a grid's rows.

#include "grid_export.h"

#include "grid.h"
#include "grid_export_xlsx.h"
#include "table.h"

#include "common/texto_delimitado.h"

#include "base/presenter.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

// Writes a grid's rows to a workbook or CSV file, and prepares such a workbook for a question to
// an AI assistant. ExportarAExcel adds dialogs and progress, PreguntarIAGrid adds a temporary
// folder and a consent question, and both run EscribirExportacionRejilla. That routine settles a
// pending edit, reopens a windowed table with all its rows when no limit is set, passes columns,
// row walker and counter to one of the two writers, then restores the data set. Columns hold field
// pointers rather than values, so moving the walker changes what they yield. The outcome travels
// back in the ExportacionRejilla that the caller supplies.
TRutinaPreguntarIA OnPreguntarIA;
int MaximoFilasPreguntaIA = kMaximoFilasPreguntaIADefecto;
std::function<bool(const QString &)> AbrirFicheroAsociado = [](const QString &Fichero) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Fichero));
};

namespace grid_export {

using ExportarResultado = ExportacionRejilla::Resultado;

// Rows between two reports of progress.
constexpr qint64 kExportarFilasProgreso = 500;
// CSV bytes gathered before they are written.
constexpr qsizetype kExportarBufferCSV = 1 << 16;

// ExportarAExcel compares the chosen filter with these texts to decide the format, so the dialog
// must be given these same constants.
const QString kExportarFiltroExcel = QStringLiteral("Archivos Excel (*.xlsx *.XLSX)");
const QString kExportarFiltroCSV = QStringLiteral("Archivos CSV (*.csv *.CSV)");
const QString kExportarFiltroTodos = QStringLiteral("Todos los Archivos (*)");

// How a column's values are written.
enum class ExportarClase { Hora, Fecha, Memo, Decimal, Entero, Texto };

// Describes a column without holding its data: the writers read campo again at each row the walker
// stops on.
struct ExportarColumna
{
    // Borrowed from the data set, and tied to the rows it holds: closing and reopening the table
    // calls for a new list of columns.
    plat::Field *campo;
    QString encabezado;
    int ancho; // characters
    ExportarClase clase;
};

// The field type alone does not separate a time from a date, so for date-times the name is tried
// first and then the column's SQL type.
ExportarClase claseDe(const plat::DataSet &ds, const plat::Field &campo)
{
    switch (campo.DataType()) {
    case plat::FieldType::DateTime:
        // The match is case-sensitive and ignores the SQL type: "HoraInicio" is a time even on a
        // full date-time column, while "hora" has to pass the test below.
        if (campo.FieldName().contains(QLatin1String("Hora")))
            return ExportarClase::Hora;
        // The first definition whose name matches decides. When none matches, the field counts as
        // a date.
        for (const plat::FieldDef &def : ds.FieldDefs()) {
            if (def.name.compare(campo.FieldName(), Qt::CaseInsensitive) == 0) {
                if (def.sqlType.compare(QLatin1String("time"), Qt::CaseInsensitive) == 0)
                    return ExportarClase::Hora;
                break;
            }
        }
        return ExportarClase::Fecha;
    case plat::FieldType::Memo:
        return ExportarClase::Memo;
    case plat::FieldType::Float:
        return ExportarClase::Decimal;
    case plat::FieldType::SmallInt:
    case plat::FieldType::Integer:
    case plat::FieldType::LargeInt:
    case plat::FieldType::AutoInc:
        return ExportarClase::Entero;
    default:
        return ExportarClase::Texto;
    }
}

// The visible columns bound to a field that is not binary, in grid order.
std::vector<ExportarColumna> columnas(TOKTDBGrid &rejilla)
{
    // An empty list stands both for no data set and for nothing exportable; callers tell these
    // apart by testing the data set first.
    std::vector<ExportarColumna> columnas;
    const plat::DataSet *ds = rejilla.DataSet();
    if (!ds)
        return columnas;
    const ColumnasRejilla &todas = rejilla.Columns();
    for (int i = 0; i < todas.Count(); ++i) {
        const ColumnaRejilla *columna = todas[i];
        plat::Field *campo = columna->Field();
        // The field is tested for null before its type is read, since a column may be bound to no
        // field.
        if (!columna->Visible() || !campo || campo->DataType() == plat::FieldType::Blob)
            continue;
        const QString encabezado =
            columna->TitleCaption().isEmpty() ? campo->DisplayLabel() : columna->TitleCaption();
        // Integer division by 7, then the limits: 100 pixels give 14 characters, 30 give 4 and are
        // raised to 8, 2000 give 285 and are lowered to 255.
        columnas.push_back(
            {campo, encabezado, std::clamp(columna->Width() / 7, 8, 255), claseDe(*ds, *campo)});
    }
    return columnas;
}

QString textoMemo(QString texto)
{
    // Only CR LF pairs change; a lone CR stays. In the CSV a memo's pairs thus become bare LFs
    // inside a quoted field, while CR LF ends each record.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.remove(QLatin1String("<ULTIMALINEA>"));
    return texto;
}

QString hora(const plat::Field &campo)
{
    // There is no Null test here: both writers test first. A value of 0 is still written, because
    // midnight is a real time, whereas fecha treats 0 as no date.
    return plat::regional::formatDateTime(QStringLiteral("hh:nn:ss"), campo.AsDateTime());
}

// The date's text; empty for the date 0 and for Null.
QString fecha(const plat::Field &campo)
{
    if (campo.IsNull() || campo.AsDateTime().value() == 0.0)
        return QString();
    return plat::regional::formatDateTime(QStringLiteral("dd/mm/yyyy"), campo.AsDateTime());
}

// Numbers leave here as the grid displays them, through DisplayText, while celdaExcel writes their
// underlying value; the two formats can therefore show a different number of decimals.
QString valorCSV(const ExportarColumna &columna)
{
    const plat::Field &campo = *columna.campo;
    switch (columna.clase) {
    case ExportarClase::Hora:
        return campo.IsNull() ? QString() : hora(campo);
    case ExportarClase::Fecha:
        return fecha(campo);
    case ExportarClase::Memo:
        return textoMemo(campo.AsString());
    default:
        return campo.DisplayText();
    }
}

// Decides which CSV values get the guard against formulas: the text "-5" is written as '-5, but
// the number -5 has to stay -5 to be read as a number.
bool esTexto(ExportarClase clase)
{
    return clase == ExportarClase::Texto || clase == ExportarClase::Memo;
}

// A Null time, date or number, or a date of 0, writes no cell at all. The cells after it keep
// their place because each call carries its own row and column, both counted from 1.
void celdaExcel(TbcExcel &excel, int fila, int columna, const ExportarColumna &c)
{
    const plat::Field &campo = *c.campo;
    switch (c.clase) {
    case ExportarClase::Hora:
        if (!campo.IsNull())
            excel.AsignarValorCeldaHoraMasivo(fila, columna, hora(campo));
        return;
    case ExportarClase::Fecha: {
        // The local variable hides the function of the same name, hence the qualified call.
        const QString fecha = grid_export::fecha(campo);
        if (!fecha.isEmpty())
            excel.AsignarValorCeldaFechaMasivo(fila, columna, fecha);
        return;
    }
    case ExportarClase::Memo:
        excel.AsignarValorCeldaStringMasivo(fila, columna, textoMemo(campo.AsString()));
        return;
    case ExportarClase::Decimal:
        if (!campo.IsNull()) {
            // floatToStr writes the regional decimal separator, but the cell is given a point:
            // where the separator is a comma, 3,5 becomes 3.5.
            QString texto = plat::regional::floatToStr(campo.AsFloat());
            texto.replace(plat::regional::kDecimalSeparator, u'.');
            excel.AsignarValorCeldaDecimalMasivo(fila, columna, texto);
        }
        return;
    case ExportarClase::Entero:
        // Read as a large integer because this class also covers LargeInt fields.
        if (!campo.IsNull())
            excel.AsignarValorCeldaIntegerMasivo(fila, columna,
                                                 QString::number(campo.AsLargeInt()));
        return;
    case ExportarClase::Texto:
        excel.AsignarValorCeldaStringMasivo(fila, columna, campo.DisplayText());
        return;
    }
}

// Walks the rows from the first: a TOKTTable with its own navigation (across its windows).
class ExportarRecorrido
{
public:
    // The table is null for other kinds of data set; otherwise it is the same object as ds, and
    // the three methods call it through its own type.
    ExportarRecorrido(plat::DataSet &ds, TOKTTable *tabla)
        : m_ds(ds)
        , m_tabla(tabla)
    {}
    void primero() { m_tabla ? m_tabla->First() : m_ds.First(); }
    void siguiente() { m_tabla ? m_tabla->Next() : m_ds.Next(); }
    bool fin() { return m_tabla ? m_tabla->Eof() : m_ds.Eof(); }

private:
    plat::DataSet &m_ds;
    TOKTTable *m_tabla;
};

// Counts the rows written and tells the progress; false when the export must stop here.
class ExportarCuenta
{
public:
    // The writers call cabe before a row, escrita after it, and final once before the file is
    // completed. The count lives in the ExportacionRejilla, which EscribirExportacionRejilla sets
    // to 0 beforehand.
    ExportarCuenta(ExportacionRejilla &e, qint64 total)
        : m_e(e)
        , m_total(total)
    {}
    // Before a row: false when the limit is reached (and rows are left).
    bool cabe() const { return m_e.MaximoFilas <= 0 || m_e.FilasEscritas < m_e.MaximoFilas; }
    // With 1200 rows the progress is told at 500 and 1000 here, and at 1200 by final. With exactly
    // 1000 rows, 1000 is told twice.
    bool escrita()
    {
        ++m_e.FilasEscritas;
        if (m_e.Progreso && m_e.FilasEscritas % kExportarFilasProgreso == 0)
            return m_e.Progreso(m_e.FilasEscritas, m_total);
        return true;
    }
    // A cancellation is still honoured here, which is why both writers call this before they close
    // or commit the file.
    bool final() { return !m_e.Progreso || m_e.Progreso(m_e.FilasEscritas, m_total); }

private:
    ExportacionRejilla &m_e;
    qint64 m_total;
};

// The calls to the workbook are nested and ordered: document, column widths, sheet data, then one
// opened and closed row at a time. Keep each Iniciar paired with its Cerrar and the widths ahead
// of the sheet.
bool excel(ExportacionRejilla &e, const std::vector<ExportarColumna> &columnas,
           ExportarRecorrido &recorrido, ExportarCuenta &cuenta)
{
    TbcExcel excel;
    if (!excel.CrearDocumentoMasivo(e.Fichero, e.Error)) {
        e.Estado = ExportarResultado::SinCrear;
        return false;
    }
    excel.IniciarDatosColumnas();
    for (size_t c = 0; c < columnas.size(); ++c)
        excel.AsignarAnchoColumnaMasivo(int(c) + 1, columnas[c].ancho);
    excel.CerrarDatosColumnas();
    excel.IniciarDatosHoja();
    excel.IniciarFilaMasivo(1);
    for (size_t c = 0; c < columnas.size(); ++c)
        excel.AsignarValorCeldaStringMasivo(1, int(c) + 1, columnas[c].encabezado);
    excel.CerrarFilaMasivo();
    // Row 1 holds the headings, so the first data row is 2.
    int fila = 2;
    for (recorrido.primero(); !recorrido.fin(); recorrido.siguiente()) {
        // The loop has already found a row here, so Recortada means rows were really left out:
        // with a limit of 2000, a grid of exactly 2000 rows ends at fin and is not marked, while
        // one of 2001 is.
        if (!cuenta.cabe()) {
            e.Recortada = true;
            break;
        }
        excel.IniciarFilaMasivo(fila);
        for (size_t c = 0; c < columnas.size(); ++c)
            celdaExcel(excel, fila, int(c) + 1, columnas[c]);
        excel.CerrarFilaMasivo();
        ++fila;
        if (!cuenta.escrita()) {
            e.Estado = ExportarResultado::Cancelado;
            return false; // the writer goes unclosed: no file
        }
    }
    excel.CerrarDatosHoja();
    if (!cuenta.final()) {
        e.Estado = ExportarResultado::Cancelado;
        return false;
    }
    // A failure to complete the workbook is SinGrabar, with its reason in e.Error, as distinct
    // from SinCrear above.
    if (!excel.CerrarDocumentoMasivo(e.Error)) {
        e.Estado = ExportarResultado::SinGrabar;
        return false;
    }
    return true;
}

bool cSV(ExportacionRejilla &e, const std::vector<ExportarColumna> &columnas,
         ExportarRecorrido &recorrido, ExportarCuenta &cuenta)
{
    // QSaveFile writes to a temporary file and replaces the target only at commit, so each early
    // return below leaves an earlier file untouched.
    QSaveFile fichero(e.Fichero);
    if (!fichero.open(QIODevice::WriteOnly)) {
        e.Error = fichero.errorString();
        e.Estado = ExportarResultado::SinCrear;
        return false;
    }
    // The byte-order mark starts the buffer, so it goes out ahead of the headings with the first
    // write.
    QByteArray bufer("\xEF\xBB\xBF");
    // The extra 4096 bytes leave room for the line that carries the buffer past its threshold.
    bufer.reserve(kExportarBufferCSV + 4096);
    QStringList campos;
    campos.reserve(qsizetype(columnas.size()));
    // Ends the record held in campos and empties it for the next. True may only mean that the line
    // was buffered, so a disk error can surface many rows after the line that met it.
    const auto linea = [&] {
        bufer += campos.join(u';').toUtf8();
        bufer += "\r\n";
        campos.clear();
        if (bufer.size() < kExportarBufferCSV)
            return true;
        const bool escrito = fichero.write(bufer) == bufer.size();
        bufer.clear();
        return escrito;
    };
    // Takes the error text while the file object is still alive, and returns false so that callers
    // can return its result directly.
    const auto fallo = [&] {
        e.Error = fichero.errorString();
        e.Estado = ExportarResultado::SinGrabar;
        return false;
    };
    // Headings are written as texts, so a title such as "-Total" is guarded too.
    for (const ExportarColumna &columna : columnas)
        campos.append(CampoCSV(columna.encabezado, true));
    if (!linea())
        return fallo();
    for (recorrido.primero(); !recorrido.fin(); recorrido.siguiente()) {
        if (!cuenta.cabe()) {
            e.Recortada = true;
            break;
        }
        for (const ExportarColumna &columna : columnas)
            campos.append(CampoCSV(valorCSV(columna), esTexto(columna.clase)));
        if (!linea())
            return fallo();
        if (!cuenta.escrita()) {
            e.Estado = ExportarResultado::Cancelado;
            return false; // uncommitted: no file
        }
    }
    if (!cuenta.final()) {
        e.Estado = ExportarResultado::Cancelado;
        return false;
    }
    // Writes what stayed below the threshold; a small export reaches the file only here.
    if (!bufer.isEmpty() && fichero.write(bufer) != bufer.size())
        return fallo();
    // The moment the target is replaced; until it succeeds the export counts as not written.
    if (!fichero.commit())
        return fallo();
    return true;
}

// A name with its extension replaced.
QString conExtension(const QString &nombre, const QString &extension)
{
    // Only the last extension goes: "a/ventas.old.xls" with ".csv" gives "a/ventas.old.csv". A
    // name like ".perfil" has an empty base, so it is kept whole and becomes ".perfil.csv".
    const QFileInfo info(nombre);
    const QString base =
        info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    // Cut from the given text, not rebuilt, so a relative path stays relative and a bare name gets
    // no folder.
    const QString carpeta = nombre.left(nombre.size() - info.fileName().size());
    return carpeta + base + extension;
}

QString titulo()
{
    return QGuiApplication::applicationDisplayName();
}

QString numero(qint64 n)
{
    return plat::regional::formatFloat(QStringLiteral("#,##0"), double(n));
}

// A name made of letters, digits and "_" only, for a file name.
QString nombreSeguro(const QString &nombre)
{
    // "Ventas 1/a" becomes "Ventas1a". A name with nothing left falls back to a fixed one, so the
    // result is not empty.
    QString seguro;
    for (const QChar c : nombre) {
        if (c.isLetterOrNumber() || c == u'_')
            seguro += c;
    }
    return seguro.isEmpty() ? QStringLiteral("TOKTDBGrid") : seguro;
}

} // namespace grid_export

// --- CSV -----------------------------------------------------------------------------------------

namespace grid_export {

// The grid's CSV: ";" between fields, texts guarded against formulas.
FormatoDelimitado formatoCSV()
{
    // Shared by CampoCSV and LeerCSV, so that writing and reading agree; change the separator or
    // the guard here and both follow.
    FormatoDelimitado formato;
    formato.Separador = u';';
    formato.ProtegerFormulas = true;
    return formato;
}

} // namespace grid_export

QString TextoMemoExportado(QString Texto)
{
    return grid_export::textoMemo(std::move(Texto));
}

QString HoraExportada(const plat::Field &Campo)
{
    // As in hora, a Null has to be ruled out by the caller.
    return grid_export::hora(Campo);
}

QString FechaExportada(const plat::Field &Campo)
{
    return grid_export::fecha(Campo);
}

QString CampoCSV(const QString &Valor, bool Texto)
{
    return CampoDelimitado(Valor, grid_export::formatoCSV(), Texto);
}

QList<QStringList> LeerCSV(const QString &Contenido)
{
    return LeerDelimitado(Contenido, grid_export::formatoCSV()).Filas;
}

// --- The run -------------------------------------------------------------------------------------

bool EscribirExportacionRejilla(TOKTDBGrid &Rejilla, ExportacionRejilla &Exportacion)
{
    // The results of an earlier run are cleared because the object may be reused. Estado is not:
    // each return below, or the writer, sets it.
    ExportacionRejilla &e = Exportacion;
    e.FilasEscritas = 0;
    e.Recortada = false;
    e.Error.clear();
    plat::DataSet *ds = Rejilla.DataSet();
    if (!ds || !ds->Active()) {
        e.Estado = grid_export::ExportarResultado::SinDatos;
        return false;
    }
    // Only asks whether there is something to write. This list is dropped, because the table may
    // be reopened before the rows are read.
    if (grid_export::columnas(Rejilla).empty()) {
        e.Estado = grid_export::ExportarResultado::SinColumnas;
        return false;
    }
    const plat::WaitCursor espera;
    auto *tabla = dynamic_cast<TOKTTable *>(ds);
    // A row being typed in is kept, as leaving it would keep it (an untouched new row goes),
    // before the rows are read again: closing would drop it. A row the database refuses stops
    // the export here.
    if (ds->State() == plat::DataSetState::Edit || ds->State() == plat::DataSetState::Insert) {
        // Done before the bookmark, the switch and the disabling of controls, so an exception from
        // either call leaves nothing to restore.
        if (!ds->Modified())
            ds->Cancel();
        else
            ds->Post();
    }
    const bool limitada = e.MaximoFilas > 0;
    // Taken before the table is closed, and kept apart from the data set's own bookmark below,
    // which is used only when there is no TOKTTable.
    const QString marcaTabla = tabla ? tabla->BookMark() : QString();
    // Every row, for a table that holds a window: it loads them all for the run. A limited
    // export walks the windows instead.
    const bool conmutada = tabla && !tabla->Mostrar100Percent && !limitada;
    // Undoes the switch when there was one, then returns to the marked row. The flag is changed
    // before the table is opened, so that it opens with it. A limited run skips the reopening but
    // still needs the mark, having walked the windows.
    const auto devolverTabla = [&] {
        if (conmutada) {
            tabla->Mostrar100Percent = false;
            tabla->Close();
            tabla->Open();
        }
        if (marcaTabla.size() > 9) // "TOKTTable" and the key's lines
            tabla->SetBookMark(marcaTabla);
    };
    if (conmutada) {
        tabla->Mostrar100Percent = true;
        // Opening may fail with the flag already changed, so the table is put back here; the later
        // restoration is not yet in place.
        try {
            tabla->Close();
            tabla->Open();
        } catch (...) {
            try {
                devolverTabla();
            } catch (...) {
                // The first failure is the one to report.
            }
            // The inner handler has ended by now, so this rethrows the failure of the switch, not
            // one from putting the table back.
            throw;
        }
    }

    // After the switch, so that a failed switch leaves no controls disabled.
    ds->DisableControls();
    const QByteArray marca = ds->GetBookmark();
    const auto restaurar = [&] {
        // Its destructor enables the controls on leaving restaurar, even when returning to the row
        // throws, and only after the move has been tried.
        struct Reactivar
        {
            plat::DataSet &ds;
            ~Reactivar() { ds.EnableControls(); }
        } reactivar{*ds};
        if (tabla)
            devolverTabla();
        else if (!marca.isEmpty() && ds->BookmarkValid(marca))
            ds->GotoBookmark(marca);
    };

    bool escrito = false;
    try {
        // The columns' fields are those of the rows held now.
        const std::vector<grid_export::ExportarColumna> columnas = grid_export::columnas(Rejilla);
        grid_export::ExportarRecorrido recorrido(*ds, tabla);
        // Read after the switch, so RecordCount covers the rows loaded for the run. A limited run
        // gives the limit as its total: 300 rows under a limit of 2000 end at 300 of 2000.
        grid_export::ExportarCuenta cuenta(e, limitada ? e.MaximoFilas : ds->RecordCount());
        escrito = e.Formato == FormatoExportacion::CSV
                      ? grid_export::cSV(e, columnas, recorrido, cuenta)
                      : grid_export::excel(e, columnas, recorrido, cuenta);
    } catch (...) {
        try {
            restaurar();
        } catch (...) {
            // The export's own failure is the one to report.
        }
        throw;
    }
    // Outside the try block, so that a failure here is not answered by a second restoration.
    restaurar();
    if (escrito)
        e.Estado = grid_export::ExportarResultado::Escrito;
    return escrito;
}

// --- The grid's operations -----------------------------------------------------------------------

bool TOKTDBGrid::ExportarAExcel(const QString &NombreFichero, const QString &Opciones)
{
    // Options are looked up as substrings in upper case, so their case, order and separators do
    // not matter, and both may be given together.
    const QString opciones = Opciones.toUpper();
    const bool sinDialogo = opciones.contains(QLatin1String("SINDIALOGO"));
    bool csv = opciones.contains(QLatin1String("FORMATOCSV"));
    const auto aviso = [sinDialogo](const QString &texto) {
        if (!sinDialogo)
            plat::presenter().message(plat::Presenter::Kind::Warning, grid_export::titulo(), texto);
    };

    plat::DataSet *ds = DataSet();
    if (!ds)
        return false;
    // The routine that writes makes these checks too; made here, they warn the user before asking
    // for a file name.
    if (!ds->Active()) {
        aviso(QStringLiteral("La tabla o consulta debe estar activada previamente."));
        return false;
    }
    if (grid_export::columnas(*this).empty()) {
        aviso(QStringLiteral("No hay columnas visibles para exportar."));
        return false;
    }

    QString fichero = NombreFichero;
    if (!sinDialogo) {
        QFileDialog dialogo(this,
                            QStringLiteral("Introducir el Nombre del Fichero de exportación"));
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setFileMode(QFileDialog::AnyFile);
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setOption(QFileDialog::DontConfirmOverwrite); // asked below, once
        dialogo.setNameFilters({grid_export::kExportarFiltroExcel, grid_export::kExportarFiltroCSV,
                                grid_export::kExportarFiltroTodos});
        dialogo.selectNameFilter(csv ? grid_export::kExportarFiltroCSV
                                     : grid_export::kExportarFiltroExcel);
        // The proposed name takes the extension of the requested format: "ventas.xlsx" with
        // FORMATOCSV is offered as "ventas.csv".
        dialogo.selectFile(
            grid_export::conExtension(fichero.isEmpty() ? Name() : fichero,
                                      csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx")));
        if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
            return false;
        // With no file selected this is an empty string, which the test below turns into a return.
        fichero = dialogo.selectedFiles().value(0);
        csv = dialogo.selectedNameFilter() == grid_export::kExportarFiltroCSV;
    }
    if (fichero.isEmpty() || QFileInfo(fichero).fileName().isEmpty() || fichero.endsWith(u'/'))
        return false;
    // A known extension outranks the option and the filter: "datos.csv" is written as CSV even
    // under the Excel filter. "datos" gets the extension of the chosen format, and "datos.txt"
    // keeps both its name and that format.
    const QString extension = QFileInfo(fichero).suffix().toLower();
    if (extension == QLatin1String("csv"))
        csv = true;
    else if (extension == QLatin1String("xlsx"))
        csv = false;
    else if (extension.isEmpty())
        fichero += csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");

    // Asked once the extension is settled, so it concerns the file that will really be replaced.
    // Without dialogs an existing file is replaced unasked.
    if (!sinDialogo && QFileInfo::exists(fichero) &&
        !plat::presenter().question(grid_export::titulo(),
                                    QStringLiteral("El archivo ya existe. Desea reemplazarlo?"),
                                    false)) {
        return false;
    }

    ExportacionRejilla exportacion;
    exportacion.Fichero = fichero;
    exportacion.Formato = csv ? FormatoExportacion::CSV : FormatoExportacion::Excel;
    std::unique_ptr<QProgressDialog> progreso;
    if (!sinDialogo) {
        progreso = std::make_unique<QProgressDialog>(
            QStringLiteral("Exportando a ") + QFileInfo(fichero).fileName() + QStringLiteral("..."),
            QStringLiteral("Cancelar"), 0, 100, this);
        progreso->setWindowModality(Qt::WindowModal);
        progreso->setMinimumDuration(1000);
        // Otherwise setValue would reset the dialog on reaching the maximum, just before
        // wasCanceled is read.
        progreso->setAutoReset(false);
        // Refers to the local pointer, so it may be called only while the export below runs.
        exportacion.Progreso = [&progreso](qint64 hechas, qint64 total) {
            // The dialog counts in int, and a maximum of 0 would turn it into a busy indicator; an
            // empty grid therefore gets 1.
            progreso->setMaximum(int(std::clamp<qint64>(total, 1, INT_MAX)));
            // Being modal, the dialog handles pending events inside setValue, and that is when a
            // click on the cancel button is noticed.
            progreso->setValue(int(std::clamp<qint64>(hechas, 0, progreso->maximum())));
            return !progreso->wasCanceled();
        };
    }
    const bool escrito = EscribirExportacionRejilla(*this, exportacion);
    // Removes the dialog before a message or question is shown.
    progreso.reset();
    if (!escrito) {
        // Only file errors are explained; a cancellation came from the user and ends quietly.
        if (exportacion.Estado == grid_export::ExportarResultado::SinCrear)
            aviso(QStringLiteral("No ha sido posible crear el archivo. ") + exportacion.Error);
        else if (exportacion.Estado == grid_export::ExportarResultado::SinGrabar)
            aviso(QStringLiteral("No ha sido posible grabar el archivo. ") + exportacion.Error);
        return false;
    }
    if (!sinDialogo &&
        plat::presenter().question(grid_export::titulo(),
                                   QStringLiteral("El resultado ha sido guardado en ") + fichero +
                                       QStringLiteral(". Desea abrir el archivo y visualizar su "
                                                      "contenido?"),
                                   false)) {
        AbrirFicheroAsociado(fichero);
    }
    return true;
}

void TOKTDBGrid::PreguntarIAGrid()
{
    if (!OnPreguntarIA)
        return;
    plat::DataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    const auto aviso = [](const QString &texto) {
        plat::presenter().message(plat::Presenter::Kind::Warning, grid_export::titulo(), texto);
    };
    // This test must stay ahead of the export: there a limit of 0 means every row, here it means
    // that nothing may be sent.
    if (MaximoFilasPreguntaIA <= 0) {
        aviso(QStringLiteral("El envío de filas al asistente de IA está desactivado."));
        return;
    }

    // A folder of this user's only, with a name no one can foresee; it goes, with the
    // workbook, however this ends.
    QTemporaryDir carpeta(QDir(QDir::tempPath()).filePath(QStringLiteral("duvurov-ia-XXXXXX")));
    if (!carpeta.isValid()) {
        aviso(QStringLiteral("No ha sido posible crear la carpeta temporal. ") +
              carpeta.errorString());
        return;
    }
    // The number is random and written in base 36, after the cleaned name of the grid.
    const QString fichero = carpeta.filePath(
        grid_export::nombreSeguro(Name()) + QStringLiteral("_IA_") +
        QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral(".xlsx"));

    // The format stays at its default, Excel, and no Progreso is set, so this run cannot be
    // cancelled midway.
    ExportacionRejilla exportacion;
    exportacion.Fichero = fichero;
    exportacion.MaximoFilas = MaximoFilasPreguntaIA;
    if (!EscribirExportacionRejilla(*this, exportacion)) {
        if (exportacion.Estado == grid_export::ExportarResultado::SinColumnas)
            aviso(QStringLiteral("No hay columnas visibles para exportar."));
        else
            aviso(
                QStringLiteral("No ha sido posible preparar las filas para el asistente de IA. ") +
                exportacion.Error);
        return;
    }

    const qint64 filas = exportacion.FilasEscritas;
    QString pregunta;
    // When rows were cut, FilasEscritas equals the limit, so one number fills both places marked
    // %1.
    if (exportacion.Recortada) {
        pregunta = QStringLiteral("La rejilla tiene más de %1 filas: solo se enviarán las %1 "
                                  "primeras (el límite configurado).\n")
                       .arg(grid_export::numero(filas));
    }
    pregunta += filas == 1 ? QStringLiteral("Se enviará 1 fila de esta rejilla")
                           : QStringLiteral("Se enviarán %1 filas de esta rejilla")
                                 .arg(grid_export::numero(filas));
    pregunta +=
        QStringLiteral(" al asistente de IA, un servicio externo: los datos saldrán de este "
                       "equipo.\n¿Desea continuar?");
    // Asked after the workbook is written, because only then is the number of rows known. On
    // refusal nothing is sent, and the folder is deleted on return.
    if (!plat::presenter().question(grid_export::titulo(), pregunta, false))
        return;

    QString respuesta;
    const TRutinaPreguntarIA rutina = OnPreguntarIA; // it may be replaced while it runs
    // The folder is removed when this method ends, so the routine must have finished with the file
    // before it returns.
    rutina(fichero, QStringLiteral("Origen:TOKTDBGrid"), respuesta);
}
