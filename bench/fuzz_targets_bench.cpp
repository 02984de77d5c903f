// The fuzz targets the repository runs: the names in scripts/fuzz's list whose program
// (fuzz/<name>.cpp, an LLVMFuzzerTestOneInput) and seed corpus (fuzz/corpus/<name>/, not empty)
// are there. A count, not a time: the counter "targets" is the figure.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

QString Leer(const QString &Ruta)
{
    QFile archivo(Ruta);
    return archivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(archivo.readAll()) : QString();
}

// -1 when the script cannot be read or holds no list.
int ObjetivosFuzz(const QString &Raiz)
{
    const QString guion = Leer(Raiz + QStringLiteral("/scripts/fuzz"));
    static const QRegularExpression lista(QStringLiteral("\\nall=\\(([^)]*)\\)"));
    const QRegularExpressionMatch m = lista.match(guion);
    if (!m.hasMatch())
        return -1;
    int cuantos = 0;
    for (const QString &nombre :
         m.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const QString fuente =
            Leer(Raiz + QStringLiteral("/fuzz/") + nombre + QStringLiteral(".cpp"));
        const QDir semillas(Raiz + QStringLiteral("/fuzz/corpus/") + nombre);
        if (fuente.contains(QStringLiteral("LLVMFuzzerTestOneInput")) && semillas.exists() &&
            !semillas.isEmpty(QDir::Files))
            ++cuantos;
    }
    return cuantos;
}

void BM_FuzzTargets(benchmark::State &state)
{
    int cuantos = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cuantos = ObjetivosFuzz(QStringLiteral(DUVUROV_SOURCE_DIR)));
    if (cuantos < 0)
        state.SkipWithError("scripts/fuzz no tiene la lista de objetivos");
    state.counters["targets"] = cuantos;
}
BENCHMARK(BM_FuzzTargets)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
