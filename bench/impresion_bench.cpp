// The print engine on SQLite, as the terminal prints a work order: a new engine, its two work
// tables made and filled (a header and 20 lines), the format read from IMPRESO, one page with a
// logo drawn to a PDF file, the file closed and the engine freed.
//   BM_OrdenTrabajoPDF  one work order, from the format to a closed file.
#include "bench_servicios.h"
#include "printing/motor_impresion.h"

#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/table.h"
#include "services/geneinic.h"

#include "sql/connection.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using plat::sql::Connection;
using plat::sql::Engine;

// LOGO is a placeholder that the fixture replaces with the path of the image, so the word must not
// appear elsewhere in the format. The names in the Camp and Suma lines must match columns of the
// two work tables that imprimir() makes: NumeroOrden, Articulo and Descripcion in the header,
// Fase, Operacion and Tiempo in the lines.
const char kFormatoOrden[] = R"([SISTEMA]
Margenes=10;10
AlturaLinea=6
InicioLineas=70
FinLineas=260
[CABECERA]
Graf=0;0;40;20;LOGO
Font=Arial;14;Azul Marino;Negrita
Text=50;5;0;Orden de fabricación;I
Font=Arial;10
Camp=50;15;0;NumeroOrden;I
Camp=50;22;0;Articulo;I
Camp=50;29;0;Descripcion;I
Vari=150;5;40;FechaImpresion;D
Rect=0;60;190;265;1;Negro
Line=0;68;190;68;1;Negro
Text=2;62;0;Fase;I
Text=20;62;0;Operación;I
Text=150;62;38;Tiempo;D
[LINEAS]
Font=Arial;9
Camp=2;0;0;Fase;I
Camp=20;0;0;Operacion;I
Camp=150;0;38;Tiempo;D
Line=0;5;190;5;1;Gris Claro;Puntos
[PIE]
Text=0;268;0;Total horas:;I
Suma=150;268;38;Tiempo;D
[PIEPAGINA]
Vari=0;285;0;NumeroPagina;I
)";

// Holds what is made once for the run: the services, the logo and the catalog with the format. The
// engine and its tables are made anew in each call of imprimir(), so their cost is part of the
// figure.
struct OrdenFixture
{
    // Declared first so that it outlives the services; the catalog, the logo and the PDF are all
    // inside it.
    QTemporaryDir folder;
    std::unique_ptr<AmbitoGENEINIC> servicios = std::make_unique<AmbitoGENEINIC>();
    QString logo;
    QString destino;

    OrdenFixture()
    {
        // The path is needed twice, to save the image and to put it in the format, so it is
        // settled before the catalog is made.
        logo = folder.filePath(QStringLiteral("logo.png"));
        QImage imagen(240, 120, QImage::Format_RGB32);
        imagen.fill(QColor(0, 70, 140));
        imagen.save(logo);
        destino = folder.filePath(QStringLiteral("orden.pdf"));
        bench::CatalogoImpresos(
            folder.path(), QStringLiteral("IMPRESION"),
            QString::fromUtf8(kFormatoOrden).replace(QStringLiteral("LOGO"), logo));
        ProtocoloImpreso().CodigoImpresoActual = QStringLiteral("OT");
        ProtocoloImpreso().OmitirDialogoImpresora = true;
    }

    ~OrdenFixture()
    {
        // The database belongs to the services, so it is closed before they are released.
        fGENEINIC().Database->Close();
        servicios.reset();
    }

    // One work order, as the terminal prints it.
    void imprimir()
    {
        // Local on purpose: its construction and destruction both fall inside the timed iteration.
        TfGENELIMP motor;
        TfGENEINIC &s = fGENEINIC();
        // Each /C/ entry gives a column's position, name, type and length, and /I/ gives an index.
        // The columns marked with an asterisk are the ones in the primary index, here and in the
        // lines table.
        s.CreacionTablaOK(*motor.Temporal,
                          QStringLiteral("Tabla Temporal\r\n/C/1/NumeroOrden/ftString/29/*\r\n"
                                         "/C/2/Articulo/ftString/20/\r\n"
                                         "/C/3/Descripcion/ftString/60/\r\n"
                                         "/I/1/<Primary>/NumeroOrden"),
                          -1);
        s.CreacionTablaOK(*motor.LTemporal,
                          QStringLiteral("Tabla Temporal 2\r\n/C/1/NumeroOrden/ftString/29/*\r\n"
                                         "/C/2/Linea/ftSmallint/0/*\r\n"
                                         "/C/3/LineaMemo/ftSmallint/0/*\r\n"
                                         "/C/4/Fase/ftString/8/\r\n"
                                         "/C/5/Operacion/ftString/60/\r\n"
                                         "/C/6/Tiempo/ftFloat/0/\r\n"
                                         "/I/1/<Primary>/NumeroOrden;Linea;LineaMemo"),
                          -1);
        // Both inserts go through this connection and use the names the tables report, so the
        // lines table must be reachable from the header's connection.
        Connection &c = *motor.Temporal->Connection();
        c.execute(QStringLiteral("INSERT INTO ") + motor.Temporal->TableName() +
                  QStringLiteral(" (NumeroOrden, Articulo, Descripcion) VALUES ('OF-240117', "
                                 "'BR-2207', 'Brida mecanizada Ø 120 acero F-114')"));
        QString lineas = QStringLiteral("INSERT INTO ") + motor.LTemporal->TableName() +
                         QStringLiteral(" (NumeroOrden, Linea, LineaMemo, Fase, Operacion, "
                                        "Tiempo) VALUES ");
        QVariantList valores;
        for (int l = 1; l <= 20; ++l) {
            lineas += l == 1 ? QStringLiteral("('OF-240117', ?, 0, ?, ?, ?)")
                             : QStringLiteral(", ('OF-240117', ?, 0, ?, ?, ?)");
            valores << l << QStringLiteral("F%1").arg(l * 10)
                    << QStringLiteral("Operación %1: torneado y control dimensional").arg(l)
                    << 0.25 * l;
        }
        c.execute(lineas, valores);
        // Opened after the inserts, so the rows are already there to be read.
        motor.Temporal->Open();
        // The index and the master field are set before opening. NumeroOrden leads the index, so
        // the lines of one order are contiguous and come in line order.
        motor.LTemporal->SetIndexFieldNames(QStringLiteral("NumeroOrden;Linea;LineaMemo"));
        motor.LTemporal->SetMasterFields(QStringLiteral("NumeroOrden"));
        motor.LTemporal->Open();
        // The path follows the "PDF:" prefix. The same file is the target of each iteration, and
        // its size is checked after the loop.
        motor.ImpresoraIncondicional = QStringLiteral("PDF:") + destino;
        motor.ImprimirDocumento();
    }
};

// Made on first use and dropped before the application object goes.
std::unique_ptr<OrdenFixture> &ordenHolder()
{
    static std::unique_ptr<OrdenFixture> holder;
    return holder;
}

void BM_OrdenTrabajoPDF(benchmark::State &state)
{
    // Built before the loop so that the catalog and the logo stay out of the time.
    if (!ordenHolder())
        ordenHolder() = std::make_unique<OrdenFixture>();
    for (auto _ : state)
        ordenHolder()->imprimir();
    // The figure stands only for a work order that was written.
    if (QFileInfo(ordenHolder()->destino).size() < 1000)
        state.SkipWithError("no se ha escrito la orden");
}
BENCHMARK(BM_OrdenTrabajoPDF)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the services and the temporary folder while the application object still exists.
    ordenHolder().reset();
    return 0;
}
