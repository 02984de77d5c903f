// The spreadsheet writer over libxlsxwriter in its constant-memory mode: each row goes to disk
// when the next one starts. The workbook is built in a private temporary folder and copied into
// place through a save file, so that the file named appears whole or not at all.

#include "grid_export_xlsx.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTime>

#include <xlsxwriter.h>

#include <cmath>

namespace grid_export_xlsx {

// The most characters a cell holds.
constexpr int kExcelMaximoTexto = 32767;

// The number written with `n` digits from `desde`; false when one is not a digit. (Dates and
// times come in one fixed form, read here without the cost of a general parser.)
bool excelDigitos(QStringView texto, qsizetype desde, int n, int &valor)
{
    // The caller must have checked that `desde + n` fits in the text. "2024" is built up as 2, 20,
    // 202 and 2024.
    valor = 0;
    for (qsizetype i = desde; i < desde + n; ++i) {
        const char16_t c = texto[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        valor = valor * 10 + (c - u'0');
    }
    return true;
}

// "dd/mm/yyyy".
QDate excelFecha(QStringView texto)
{
    int d = 0;
    int m = 0;
    int a = 0;
    // The length is tested first, so the positions read after it exist. The pattern alone lets
    // "31/02/2024" through; QDate then makes it invalid, which the caller tests.
    if (texto.size() != 10 || texto[2] != u'/' || texto[5] != u'/' ||
        !excelDigitos(texto, 0, 2, d) || !excelDigitos(texto, 3, 2, m) ||
        !excelDigitos(texto, 6, 4, a)) {
        return QDate();
    }
    return QDate(a, m, d);
}

// "hh:nn:ss".
QTime excelHora(QStringView texto)
{
    int h = 0;
    int m = 0;
    int s = 0;
    // As with dates, the length guards the indexing. "24:00:00" fits the pattern but gives an
    // invalid QTime.
    if (texto.size() != 8 || texto[2] != u':' || texto[5] != u':' ||
        !excelDigitos(texto, 0, 2, h) || !excelDigitos(texto, 3, 2, m) ||
        !excelDigitos(texto, 6, 2, s)) {
        return QTime();
    }
    return QTime(h, m, s);
}

} // namespace grid_export_xlsx

// The destructor's body runs before the members are destroyed, so the workbook is closed while its
// temporary folder still exists. The folder is removed after that.
struct TbcExcel::Libro
{
    QSaveFile destino;
    QTemporaryDir trabajo;
    QString rutaLibro;
    // The library is given pointers into these two arrays, so they are kept for as long as the
    // workbook.
    QByteArray rutaLibroLocal;
    QByteArray carpetaLocal;
    // The workbook owns the sheet and both formats: closing it frees them, and the pointers below
    // must not be used afterwards.
    lxw_workbook *libro = nullptr;
    lxw_worksheet *hoja = nullptr;
    lxw_format *fecha = nullptr;
    lxw_format *hora = nullptr;
    QString error; // the first failure while the sheet was written

    ~Libro()
    {
        // A workbook not closed by CerrarDocumentoMasivo is dropped: it is written into the
        // temporary folder, which goes, and the save file is never committed.
        if (libro)
            workbook_close(libro);
    }
};

// Constructor and destructor are defined here, after Libro, because the unique_ptr that holds it
// needs the complete type to delete it.
TbcExcel::TbcExcel() = default;

TbcExcel::~TbcExcel() = default;

bool TbcExcel::CrearDocumentoMasivo(const QString &NombreArchivo, QString &Error)
{
    // The book stays local until everything has succeeded. An early return destroys it and leaves
    // m_libro as it was.
    auto libro = std::make_unique<Libro>();
    libro->destino.setFileName(NombreArchivo);
    // The destination is opened first, so a path that cannot be written is reported before a
    // single row is produced.
    if (!libro->destino.open(QIODevice::WriteOnly)) {
        Error = libro->destino.errorString();
        return false;
    }
    if (!libro->trabajo.isValid()) {
        Error = libro->trabajo.errorString();
        return false;
    }
    libro->rutaLibro = libro->trabajo.filePath(QStringLiteral("libro.xlsx"));
    libro->rutaLibroLocal = QFile::encodeName(libro->rutaLibro);
    libro->carpetaLocal = QFile::encodeName(libro->trabajo.path());
    lxw_workbook_options opciones{};
    // In this mode a row that has been left cannot be written again, so the caller must give the
    // rows in ascending order.
    opciones.constant_memory = LXW_TRUE;
    opciones.tmpdir = libro->carpetaLocal.data();
    libro->libro = workbook_new_opt(libro->rutaLibroLocal.constData(), &opciones);
    if (!libro->libro) {
        Error = QStringLiteral("No se puede crear el libro en ") + libro->trabajo.path();
        return false;
    }
    libro->hoja = workbook_add_worksheet(libro->libro, "Hoja1");
    libro->fecha = workbook_add_format(libro->libro);
    format_set_num_format(libro->fecha, "dd/mm/yyyy");
    libro->hora = workbook_add_format(libro->libro);
    format_set_num_format(libro->hora, "hh:mm:ss");
    if (!libro->hoja) {
        Error = QStringLiteral("No se puede crear la hoja del libro");
        return false;
    }
    m_libro = std::move(libro);
    return true;
}

void TbcExcel::anotar(int codigo)
{
    // The cell methods return nothing, so a failure is kept here until CerrarDocumentoMasivo
    // reports it. Later ones are ignored, as the first is nearest to the cause.
    if (codigo != LXW_NO_ERROR && m_libro && m_libro->error.isEmpty())
        m_libro->error = QString::fromUtf8(lxw_strerror(lxw_error(codigo)));
}

void TbcExcel::AsignarAnchoColumnaMasivo(int IndiceColumna, int Ancho)
{
    if (!m_libro)
        return;
    // Columns come counted from 1 and the library counts from 0. An index of 0 also falls on the
    // first column.
    const auto columna = lxw_col_t(std::max(0, IndiceColumna - 1));
    anotar(worksheet_set_column(m_libro->hoja, columna, columna, double(Ancho), nullptr));
}

void TbcExcel::IniciarFilaMasivo(int IndiceFila)
{
    // Rows are written as their cells come; nothing to do before.
    Q_UNUSED(IndiceFila);
}

void TbcExcel::AsignarValorCeldaStringMasivo(int IndiceFila, int IndiceColumna,
                                             const QString &Valor)
{
    if (!m_libro)
        return;
    // A longer text is cut to the limit, since the library would refuse it and the whole export
    // would then fail.
    const QByteArray texto = Valor.left(grid_export_xlsx::kExcelMaximoTexto).toUtf8();
    anotar(worksheet_write_string(m_libro->hoja, lxw_row_t(IndiceFila - 1),
                                  lxw_col_t(IndiceColumna - 1), texto.constData(), nullptr));
}

// The callers have already checked that a book is open. `hora` matters only with `conFormato`,
// where it chooses between the two formats.
void TbcExcel::numero(int fila, int columna, double valor, bool conFormato, bool hora)
{
    lxw_format *formato = conFormato ? (hora ? m_libro->hora : m_libro->fecha) : nullptr;
    anotar(worksheet_write_number(m_libro->hoja, lxw_row_t(fila - 1), lxw_col_t(columna - 1), valor,
                                  formato));
}

void TbcExcel::AsignarValorCeldaIntegerMasivo(int IndiceFila, int IndiceColumna,
                                              const QString &Valor)
{
    if (!m_libro)
        return;
    bool ok = false;
    // What does not parse as an integer, an empty text included, is kept as text so that its
    // content is not lost.
    const qlonglong entero = Valor.trimmed().toLongLong(&ok);
    if (ok)
        numero(IndiceFila, IndiceColumna, double(entero), false, false);
    else
        AsignarValorCeldaStringMasivo(IndiceFila, IndiceColumna, Valor);
}

void TbcExcel::AsignarValorCeldaDecimalMasivo(int IndiceFila, int IndiceColumna,
                                              const QString &Valor)
{
    if (!m_libro)
        return;
    bool ok = false;
    const double decimal = Valor.trimmed().toDouble(&ok); // "." as the separator, always
    if (ok && std::isfinite(decimal))
        numero(IndiceFila, IndiceColumna, decimal, false, false);
    else
        AsignarValorCeldaStringMasivo(IndiceFila, IndiceColumna, Valor);
}

void TbcExcel::AsignarValorCeldaFechaMasivo(int IndiceFila, int IndiceColumna, const QString &Valor)
{
    if (!m_libro)
        return;
    const QDate dia = grid_export_xlsx::excelFecha(QStringView(Valor).trimmed());
    // A spreadsheet counts days from 1900; earlier dates stay texts.
    if (!dia.isValid() || dia.year() < 1900) {
        AsignarValorCeldaStringMasivo(IndiceFila, IndiceColumna, Valor);
        return;
    }
    lxw_datetime momento{dia.year(), dia.month(), dia.day(), 0, 0, 0.0};
    anotar(worksheet_write_datetime(m_libro->hoja, lxw_row_t(IndiceFila - 1),
                                    lxw_col_t(IndiceColumna - 1), &momento, m_libro->fecha));
}

void TbcExcel::AsignarValorCeldaHoraMasivo(int IndiceFila, int IndiceColumna, const QString &Valor)
{
    if (!m_libro)
        return;
    const QTime hora = grid_export_xlsx::excelHora(QStringView(Valor).trimmed());
    if (!hora.isValid()) {
        AsignarValorCeldaStringMasivo(IndiceFila, IndiceColumna, Valor);
        return;
    }
    // A time is a fraction of a day: "06:00:00" is 21600000 / 86400000, or 0.25.
    numero(IndiceFila, IndiceColumna, hora.msecsSinceStartOfDay() / 86400000.0, true, true);
}

bool TbcExcel::CerrarDocumentoMasivo(QString &Error)
{
    if (!m_libro) {
        Error = QStringLiteral("No hay ningún libro abierto");
        return false;
    }
    // Taking the book out of the member means that, however this ends, the object is left without
    // one and a second call reports it.
    const std::unique_ptr<Libro> libro = std::move(m_libro);
    const lxw_error cierre = workbook_close(libro->libro);
    // The library frees the workbook even when closing fails, so the pointer is cleared to keep
    // the destructor from closing it again.
    libro->libro = nullptr;
    if (cierre != LXW_NO_ERROR) {
        Error = QString::fromUtf8(lxw_strerror(cierre));
        return false;
    }
    // A failed cell is looked at after closing, when the memory is already released, and before
    // anything is copied to the destination.
    if (!libro->error.isEmpty()) {
        Error = libro->error;
        return false;
    }
    QFile escrito(libro->rutaLibro);
    if (!escrito.open(QIODevice::ReadOnly)) {
        Error = escrito.errorString();
        return false;
    }
    constexpr qint64 kTrozo = 1 << 20;
    // The copy goes in pieces of 1 MiB, so a large workbook is not held whole in memory.
    while (!escrito.atEnd()) {
        const QByteArray trozo = escrito.read(kTrozo);
        // An empty read is taken as a failure only if the file reports an error.
        if (trozo.isEmpty() && escrito.error() != QFile::NoError) {
            Error = escrito.errorString();
            return false;
        }
        if (libro->destino.write(trozo) != trozo.size()) {
            Error = libro->destino.errorString();
            return false;
        }
    }
    // Until this call the file named keeps its previous content. The returns above leave without
    // it, and the save file then discards what was copied.
    if (!libro->destino.commit()) {
        Error = libro->destino.errorString();
        return false;
    }
    return true;
}
