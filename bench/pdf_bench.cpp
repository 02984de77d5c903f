// The vector PDF writer against Qt's own PDF writer on the same A4 listing page (60 rows of about
// 100 characters at 8 points, accents, the euro sign and a Greek letter included, so every row is
// written in the embedded face, and 60 rules), 1,000 pages each, saved to a file; the growth of
// the process's peak resident memory while the vector writer writes and saves 10,000 such pages
// (the counter "mb"); and the same growth for 10,000 pages whose rows mix Spanish, Greek and
// Chinese, Japanese and Korean text (two embedded faces, thousands of distinct glyphs).

#include "pdf/pdf_vectorial_writer.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "memoria_proceso.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

using plat::PenStyle;
using plat::TPdfVectorialWriter;

constexpr int kFilas = 60;
constexpr double kArriba = 12;    // mm, the first row
constexpr double kPaso = 4.5;     // mm between rows
constexpr double kIzquierda = 10; // mm
constexpr double kDerecha = 200;  // mm

// The rows of the listing, about 100 characters each.
const QStringList &filas()
{
    static const QStringList lista = [] {
        QStringList l;
        for (int i = 0; i < kFilas; ++i) {
            l << QStringLiteral("%1  ART-%2  Resistencia ñ/Á 4,7 kΩ (lote %3)  Operación "
                                "fresado  %4 uds  %5,%6 €  Almacén Norte")
                     .arg(i + 1, 3, 10, QLatin1Char('0'))
                     .arg(4711 + i * 37, 6, 10, QLatin1Char('0'))
                     .arg(i * 13 % 997)
                     .arg(i * 7 % 500, 4)
                     .arg(1000 + i * 91)
                     .arg(i % 100, 2, 10, QLatin1Char('0'));
        }
        return l;
    }();
    return lista;
}

// Rows in three scripts, drawn from the common Chinese characters so that 10,000 pages use
// several thousand distinct glyphs.
QStringList filasUnicode(int Pagina)
{
    static const QString kGriego = QStringLiteral("Παραγγελία εργασίας Ωμέγα αποθήκη");
    static const QString kJapones = QStringLiteral("東京工場の部品");
    QStringList l;
    for (int i = 0; i < kFilas; ++i) {
        QString chino;
        for (int k = 0; k < 8; ++k)
            chino += QChar(char16_t(0x4E00 + (Pagina * kFilas * 8 + i * 8 + k) % 6000));
        l << QStringLiteral("%1  Pieza ñ/Á %2  %3  %4  %5  한국어 %6 €")
                 .arg(i + 1, 3, 10, QLatin1Char('0'))
                 .arg(4711 + i * 37)
                 .arg(kGriego, chino, kJapones)
                 .arg(1000 + i * 91);
    }
    return l;
}

void paginaVectorial(TPdfVectorialWriter &Escritor, const QStringList &Filas = filas())
{
    Escritor.BeginPage(210, 297);
    const QStringList &lista = Filas;
    for (int i = 0; i < kFilas; ++i) {
        const double y = kArriba + i * kPaso;
        Escritor.DrawText(kIzquierda, y, lista[i]);
        Escritor.DrawLine(kIzquierda, y + 3.8, kDerecha, y + 3.8, 1, 300, Qt::black,
                          PenStyle::Solid);
    }
}

void BM_PdfVectorialPages(benchmark::State &state)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("listado.pdf"));
    for (auto _ : state) {
        TPdfVectorialWriter escritor;
        escritor.SetFont(QStringLiteral("Helvetica"), 8, Qt::black, false, false);
        for (int p = 0; p < 1000; ++p)
            paginaVectorial(escritor);
        escritor.SaveToFile(ruta);
    }
    state.counters["bytes"] = double(QFile(ruta).size());
}

void BM_QPdfWriterPages(benchmark::State &state)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("listado.pdf"));
    for (auto _ : state) {
        QPdfWriter escritor(ruta);
        escritor.setPageSize(QPageSize(QPageSize::A4));
        escritor.setPageMargins(QMarginsF(0, 0, 0, 0));
        escritor.setResolution(720);
        const double porMm = 720 / 25.4;
        QPainter pintor(&escritor);
        QFont fuente(QStringLiteral("Helvetica"));
        fuente.setPointSizeF(8);
        pintor.setFont(fuente);
        pintor.setPen(QPen(Qt::black, 720.0 / 300));
        const QStringList &lista = filas();
        const double ascenso = pintor.fontMetrics().ascent();
        for (int p = 0; p < 1000; ++p) {
            if (p > 0)
                escritor.newPage();
            for (int i = 0; i < kFilas; ++i) {
                const double y = (kArriba + i * kPaso) * porMm;
                pintor.drawText(QPointF(kIzquierda * porMm, y + ascenso), lista[i]);
                pintor.drawLine(QPointF(kIzquierda * porMm, y + 3.8 * porMm),
                                QPointF(kDerecha * porMm, y + 3.8 * porMm));
            }
        }
        pintor.end();
    }
    state.counters["bytes"] = double(QFile(ruta).size());
}

void BM_PdfVectorialMemory(benchmark::State &state)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("listado.pdf"));
    filas();
    double crecimiento = 0;
    for (auto _ : state) {
        malloc_trim(0);
        QFile pico(QStringLiteral("/proc/self/clear_refs"));
        if (pico.open(QIODevice::WriteOnly))
            pico.write("5"); // the peak starts again from the memory in use now
        pico.close();
        const double antes = bench::MegabytesProceso("VmHWM:");
        TPdfVectorialWriter escritor;
        escritor.SetFont(QStringLiteral("Helvetica"), 8, Qt::black, false, false);
        for (int p = 0; p < 10000; ++p)
            paginaVectorial(escritor);
        escritor.SaveToFile(ruta);
        crecimiento = bench::MegabytesProceso("VmHWM:") - antes;
    }
    state.counters["mb"] = crecimiento;
    state.counters["bytes"] = double(QFile(ruta).size());
}

void BM_PdfUnicodeMemory(benchmark::State &state)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("unicode.pdf"));
    QVector<QStringList> paginas;
    for (int p = 0; p < 100; ++p)
        paginas << filasUnicode(p);
    double crecimiento = 0;
    for (auto _ : state) {
        malloc_trim(0);
        QFile pico(QStringLiteral("/proc/self/clear_refs"));
        if (pico.open(QIODevice::WriteOnly))
            pico.write("5");
        pico.close();
        const double antes = bench::MegabytesProceso("VmHWM:");
        TPdfVectorialWriter escritor;
        escritor.SetFont(QStringLiteral("Arial"), 8, Qt::black, false, false);
        for (int p = 0; p < 10000; ++p)
            paginaVectorial(escritor, paginas[p % paginas.size()]);
        escritor.SaveToFile(ruta);
        crecimiento = bench::MegabytesProceso("VmHWM:") - antes;
    }
    state.counters["mb"] = crecimiento;
    state.counters["bytes"] = double(QFile(ruta).size());
}

BENCHMARK(BM_PdfVectorialPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPdfWriterPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfVectorialMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PdfUnicodeMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
