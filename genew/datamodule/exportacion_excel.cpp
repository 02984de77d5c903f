// Spreadsheet export of records: header records, each optionally followed by its line records,
// written row by row through the suite's workbook writer (data/grid_export_xlsx.h).
//
// The sheet: columns go to the fields of a data set in field order, those of Tag 999 skipped, so
// a title row and the value rows of one data set share the numbering. Without lines the titles
// (when wanted) are row 1 and the records follow, and the columns get widths; with lines each
// header record gets its title row, its value row, the lines' title row and one row per line,
// and no widths are set.

#include "apertura_tablas.h"
#include "modulo_datos.h"
#include "textos_idioma.h"
#include "utilidades_campos.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "data/grid_export.h"
#include "data/grid_export_xlsx.h"
#include "data/table.h"

#include "base/presenter.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "sql/catalog.h"
#include "sql/connection.h"
#include "sql/sql_types.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <vector>

namespace exportacion_excel {

// Fields a form marks with this tag are not exported.
constexpr int kTagNoExportar = 999;
constexpr int kAnchoMaximo = 255;

const QString kExtension = QStringLiteral(".xlsx");

struct Columna
{
    plat::Field *campo;
    int indice; // from 1
};

std::vector<Columna> columnas(plat::DataSet &DataSet)
{
    std::vector<Columna> lista;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        plat::Field *campo = DataSet.Fields(i);
        if (campo->Tag() != kTagNoExportar)
            lista.push_back({campo, int(lista.size()) + 1});
    }
    return lista;
}

// The declared lengths of a table's text columns, by name in upper case: a field read from a
// table that is not written to does not know its size.
QHash<QString, int> longitudesDeclaradas(plat::DataSet &DataSet)
{
    QHash<QString, int> longitudes;
    auto *tabla = dynamic_cast<TOKTTable *>(&DataSet);
    if (!tabla || !DataSet.Connection())
        return longitudes;
    try {
        if (const auto definicion = DataSet.Connection()->catalog().table(tabla->TableName())) {
            for (const plat::sql::ColumnDefinition &c : definicion->columns)
                longitudes.insert(c.name.toUpper(), c.length);
        }
    } catch (const std::exception &) {
        // Without the catalog the fields' own sizes serve.
    }
    return longitudes;
}

// The width a column gets, 0 for none.
int ancho(const plat::Field &Campo, const QHash<QString, int> &Longitudes)
{
    switch (Campo.DataType()) {
    case plat::FieldType::Float:
        return 15;
    case plat::FieldType::DateTime:
    case plat::FieldType::SmallInt:
    case plat::FieldType::Integer:
    case plat::FieldType::AutoInc:
        return 10;
    case plat::FieldType::String: {
        const int longitud =
            Campo.Size() > 0 ? Campo.Size() : Longitudes.value(Campo.FieldName().toUpper());
        return std::min(std::max(longitud, 0) + 1, kAnchoMaximo);
    }
    case plat::FieldType::Memo:
        return 40;
    default:
        return 0;
    }
}

void filaTitulos(TbcExcel &Excel, int Fila, const std::vector<Columna> &Columnas)
{
    Excel.IniciarFilaMasivo(Fila);
    for (const Columna &c : Columnas) {
        Excel.AsignarValorCeldaStringMasivo(
            Fila, c.indice, DatosIdioma::GetMsgIdioma(SepararPalabras(c.campo->FieldName())));
    }
    Excel.CerrarFilaMasivo();
}

// One cell by the field's kind; a value that has nothing to show (a date 0, a Null number, a
// header's blob) leaves the cell empty.
void celda(TbcExcel &Excel, int Fila, const Columna &C, bool Cabecera)
{
    const plat::Field &campo = *C.campo;
    switch (campo.DataType()) {
    case plat::FieldType::DateTime: {
        if (campo.IsNull())
            return;
        if (DatosUtilidadesCampos::EsCampoHora(campo)) {
            Excel.AsignarValorCeldaHoraMasivo(Fila, C.indice, HoraExportada(campo));
        } else if (const QString fecha = FechaExportada(campo); !fecha.isEmpty()) {
            Excel.AsignarValorCeldaFechaMasivo(Fila, C.indice, fecha);
        }
        return;
    }
    case plat::FieldType::Memo:
        Excel.AsignarValorCeldaStringMasivo(Fila, C.indice, TextoMemoExportado(campo.AsString()));
        return;
    case plat::FieldType::Float:
        if (!campo.IsNull()) {
            QString texto = campo.AsString();
            texto.replace(plat::regional::kDecimalSeparator, u'.');
            Excel.AsignarValorCeldaDecimalMasivo(Fila, C.indice, texto);
        }
        return;
    case plat::FieldType::SmallInt:
    case plat::FieldType::Integer:
    case plat::FieldType::AutoInc:
        if (!campo.IsNull())
            Excel.AsignarValorCeldaIntegerMasivo(Fila, C.indice, campo.AsString());
        return;
    case plat::FieldType::Blob:
        if (Cabecera)
            return;
        break;
    default:
        break;
    }
    Excel.AsignarValorCeldaStringMasivo(Fila, C.indice, campo.AsString());
}

void filaValores(TbcExcel &Excel, int Fila, const std::vector<Columna> &Columnas, bool Cabecera)
{
    Excel.IniciarFilaMasivo(Fila);
    for (const Columna &c : Columnas)
        celda(Excel, Fila, c, Cabecera);
    Excel.CerrarFilaMasivo();
}

// The file chosen in the save dialog (through the presenter), proposing Propuesto; empty when
// cancelled.
QString elegirFichero(const QString &Propuesto)
{
    QFileDialog dialogo;
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setOption(QFileDialog::DontConfirmOverwrite); // asked afterwards, by the export
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setWindowTitle(
        DatosIdioma::GetMsgIdioma(QStringLiteral("Introducir el Nombre del Fichero de Excel")));
    dialogo.setNameFilters(
        {DatosIdioma::GetMsgIdioma(QStringLiteral("Archivos Excel")) +
             QStringLiteral(" (*.xlsx *.XLSX)"),
         DatosIdioma::GetMsgIdioma(QStringLiteral("Todos los Archivos")) + QStringLiteral(" (*)")});
    dialogo.selectFile(Propuesto);
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return QString();
    return dialogo.selectedFiles().value(0);
}

// Why a file cannot be written there, in the user's words when the folder is the cause.
QString motivo(const QString &Fichero, const QString &Error)
{
    const QFileInfo carpeta(QFileInfo(Fichero).absolutePath());
    if (!carpeta.exists()) {
        return QStringLiteral("la carpeta \"%1\" no existe.")
            .arg(QDir::toNativeSeparators(carpeta.filePath()));
    }
    if (!carpeta.isDir()) {
        return QStringLiteral("\"%1\" no es una carpeta.")
            .arg(QDir::toNativeSeparators(carpeta.filePath()));
    }
    if (!carpeta.isWritable()) {
        return QStringLiteral("no se puede escribir en la carpeta \"%1\".")
            .arg(QDir::toNativeSeparators(carpeta.filePath()));
    }
    return Error;
}

// The progress window from "ON" to "OFF", also when a row fails.
class Progreso
{
public:
    explicit Progreso(bool Activo)
        : m_activo(Activo)
    {
        if (m_activo) {
            DatosAperturaTablas::MensajeProgreso(QStringLiteral("ON"),
                                                 QStringLiteral("Exportar a Excel"),
                                                 QStringLiteral("Procesando..."));
        }
    }
    ~Progreso()
    {
        if (m_activo) {
            try {
                DatosAperturaTablas::MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
            } catch (const std::exception &) {
                // Closing a window that failed to open: nothing more to do.
            }
        }
    }
    Progreso(const Progreso &) = delete;
    Progreso &operator=(const Progreso &) = delete;

    void registro(int Ordinal, int Total)
    {
        if (m_activo) {
            DatosAperturaTablas::MensajeProgreso(
                QString(), QStringLiteral("Exportar a Excel"),
                QStringLiteral("Exportando %1 de %2").arg(Ordinal).arg(Total));
        }
    }

private:
    bool m_activo;
};

} // namespace exportacion_excel

bool TModuloDatos::ExportarRegistrosAExcel(plat::DataSet &DataSetCab, plat::DataSet *DataSetLin,
                                           const QString &NombreFichero, const QString &Opciones)
{
    using namespace exportacion_excel;
    if (DataSetLin && !DataSetLin->Active())
        DataSetLin = nullptr;
    const bool sinDialogo = Opciones.contains(QLatin1String("SinDialogo"));
    if (!DataSetCab.Active()) {
        if (!sinDialogo)
            MensajeAviso(QStringLiteral("¡La tabla o consulta debe estar activada previamente!"));
        return false;
    }
    QString fichero = NombreFichero;
    if (!sinDialogo) {
        fichero = elegirFichero(NombreFichero + kExtension);
        if (fichero.isEmpty())
            return false;
    }
    const QString nombre = QFileInfo(fichero).fileName();
    if (nombre.isEmpty() || nombre.startsWith(u'.'))
        return false;
    if (!fichero.contains(kExtension))
        fichero += kExtension;
    if (QFileInfo::exists(fichero)) {
        QString respuesta;
        MensajePregunta(QStringLiteral("El archivo ya existe. ¿Desea remplazarlo?"),
                        QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("NO"))
            return false;
    }

    const auto aviso = [&](const QString &Error) {
        if (!sinDialogo) {
            MensajeAviso(QStringLiteral("¡No ha sido posible grabar el archivo!. Motivo: ") +
                         motivo(fichero, Error));
        }
        return false;
    };
    TbcExcel excel;
    QString error;
    if (!excel.CrearDocumentoMasivo(fichero, error))
        return aviso(error);

    bool titulos = true;
    if (!sinDialogo && !Opciones.contains(QLatin1String("SinFormatoCampos"))) {
        QString respuesta;
        MensajePregunta(QStringLiteral("¿Desea incluir la definición del formato de los campos?"),
                        QStringLiteral("NO"), respuesta);
        titulos = respuesta != QLatin1String("NO");
    }

    {
        const plat::WaitCursor espera;
        Progreso progreso(!Opciones.contains(QLatin1String("Silenciosa")));
        const int total = DataSetCab.RecordCount();
        const std::vector<Columna> cabecera = columnas(DataSetCab);
        const std::vector<Columna> lineas =
            DataSetLin ? columnas(*DataSetLin) : std::vector<Columna>();
        if (!DataSetLin) {
            excel.IniciarDatosColumnas();
            const QHash<QString, int> longitudes = longitudesDeclaradas(DataSetCab);
            for (const Columna &c : cabecera) {
                if (const int a = ancho(*c.campo, longitudes); a > 0)
                    excel.AsignarAnchoColumnaMasivo(c.indice, a);
            }
            excel.CerrarDatosColumnas();
        }
        excel.IniciarDatosHoja();
        int fila = 1;
        int ordinal = 0;
        for (DataSetCab.First(); !DataSetCab.Eof(); DataSetCab.Next()) {
            progreso.registro(++ordinal, total);
            if (titulos && (DataSetLin || fila == 1))
                filaTitulos(excel, fila++, cabecera);
            filaValores(excel, fila++, cabecera, true);
            if (DataSetLin) {
                if (titulos)
                    filaTitulos(excel, fila++, lineas);
                for (DataSetLin->First(); !DataSetLin->Eof(); DataSetLin->Next())
                    filaValores(excel, fila++, lineas, false);
            }
        }
        excel.CerrarDatosHoja();
        if (!excel.CerrarDocumentoMasivo(error))
            return aviso(error);
    }

    if (!sinDialogo) {
        QString respuesta;
        MensajePregunta(
            DatosIdioma::GetMsgIdioma(QStringLiteral("El resultado ha sido guardado en $Fichero"),
                                      QStringLiteral("Fichero=") + fichero) +
                QStringLiteral(". ") +
                DatosIdioma::GetMsgIdioma(
                    QStringLiteral("¿Desea abrir el archivo y visualizar su contenido?")),
            QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("SI"))
            AbrirFicheroAsociado(fichero);
    }
    return true;
}
