/*
 * Times three conversions of the platform's date type, each by itself: from a QDateTime, to a
 * QDateTime, and to text under a day-to-second pattern. The inputs are built ahead of the loops,
 * so the times hold the conversion alone, and DoNotOptimize keeps its result from being discarded.
 */
#include "base/datetime.h"
#include "base/regional.h"

#include <benchmark/benchmark.h>

static void BM_DateTimeFromQDateTime(benchmark::State &state)
{
    const QDateTime at(QDate(2026, 12, 14), QTime(8, 49, 4, 123));
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::DateTime::fromQDateTime(at));
}
BENCHMARK(BM_DateTimeFromQDateTime);

static void BM_DateTimeToQDateTime(benchmark::State &state)
{
    const plat::DateTime at(46370.367408831);
    for (auto _ : state)
        benchmark::DoNotOptimize(at.toQDateTime());
}
BENCHMARK(BM_DateTimeToQDateTime);

static void BM_FormatDateTime(benchmark::State &state)
{
    const plat::DateTime at(46370.367408831);
    const QString format = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::regional::formatDateTime(format, at));
}
BENCHMARK(BM_FormatDateTime);

BENCHMARK_MAIN();
