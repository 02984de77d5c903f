#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TOKTDBGrid;
namespace plat {
class Field;
} // namespace plat

// The grid's export (TOKTDBGrid::ExportarAExcel) and the question to the AI
// (TOKTDBGrid::PreguntarIAGrid) write what a grid shows: its exportable columns (visible, bound
// to a field that is not binary), in grid order, headed by the column's title or the field's
// display label, over every row of its data set.
//
// Cells by field type: a date-time whose name holds "Hora" (case counts), and a time column,
// give the time "hh:nn:ss"; other date-times the date "dd/mm/yyyy", nothing when the value is 0
// or Null; a memo its text with CR LF made LF and "<ULTIMALINEA>" removed; numbers their value;
// any other field its display text. In a workbook dates, times and numbers are typed cells and
// the columns are as wide as the grid's (pixels / 7, from 8 to 255 characters).
//
// CSV: UTF-8 with a byte-order mark, lines ended by CR LF (the last too), the headings first,
// fields separated by ";", a field enclosed in double quotes when it holds a double quote, a ";",
// a CR or a LF, its double quotes doubled. A text that a spreadsheet would take for a formula
// (it begins with "=", "+", "-", "@", a tab or a CR) is written after an apostrophe, and so is a
// text that begins with an apostrophe, so that LeerCSV gives every text back as it was.

// The assistant's question routine: the file to attach, the origin ("Origen:TOKTDBGrid") and
// the answer. The start-up installs the assistant's routine here; while it is empty "Preguntar a
// la IA" does nothing.
using TRutinaPreguntarIA =
    std::function<void(const QString &NombreFichero, const QString &Origen, QString &Respuesta)>;
extern TRutinaPreguntarIA OnPreguntarIA;

// The most rows of a grid that a question to the AI sends; the user is told when a grid holds
// more. 0 or less sends nothing.
extern int MaximoFilasPreguntaIA;
inline constexpr int kMaximoFilasPreguntaIADefecto = 2000;

// Opens a written file with the program the desktop gives its kind; tests replace it.
extern std::function<bool(const QString &Fichero)> AbrirFicheroAsociado;

enum class FormatoExportacion { Excel, CSV };

// One export of a grid to a file.
struct ExportacionRejilla
{
    enum class Resultado { Escrito, SinDatos, SinColumnas, SinCrear, SinGrabar, Cancelado };

    QString Fichero;
    FormatoExportacion Formato = FormatoExportacion::Excel;
    // At most this many rows (0: all). A TOKTTable is then read window by window, not loaded
    // whole.
    qint64 MaximoFilas = 0;
    // Told every few hundred rows and at the end (Total: the rows to write, or MaximoFilas);
    // false stops the export and leaves no file.
    std::function<bool(qint64 Hechas, qint64 Total)> Progreso;

    Resultado Estado = Resultado::SinDatos;
    qint64 FilasEscritas = 0;
    bool Recortada = false; // rows were left out by MaximoFilas
    QString Error;          // why the file could not be created or written
};

// Writes the grid's rows to Exportacion.Fichero, replacing it only once the export is complete
// (a failed or stopped export leaves any earlier file as it was). A TOKTTable is switched to
// hold all its rows for the run (unless MaximoFilas limits it) and switched back afterwards; the
// data set's controls are disabled meanwhile, and the data set ends on the row it stood on,
// also when the run fails. True when the file was written. Errors of the data set propagate
// after that restoration.
bool EscribirExportacionRejilla(TOKTDBGrid &Rejilla, ExportacionRejilla &Exportacion);

// One CSV field: enclosed and escaped as said above; `Texto` true for texts, which are guarded
// against formulas (numbers and dates are written as they are).
QString CampoCSV(const QString &Valor, bool Texto);
// The rows of a CSV text written as above (a leading byte-order mark is skipped), each as its
// fields, the guards removed.
QList<QStringList> LeerCSV(const QString &Contenido);

// The cells' texts as the export writes them, for other writers of the same sheets.
// A memo's text: CR LF made LF and "<ULTIMALINEA>" removed.
QString TextoMemoExportado(QString Texto);
// A time's text "hh:nn:ss".
QString HoraExportada(const plat::Field &Campo);
// A date's text "dd/mm/yyyy"; empty for the date 0 and for Null.
QString FechaExportada(const plat::Field &Campo);
