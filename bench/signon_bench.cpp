#include "common/claves_usuario.h"

#include <benchmark/benchmark.h>

// One check of a password against its stored hash, as every sign-on makes: it sets how long a
// user waits and how slowly a stolen USUARIO can be guessed at.
static void BM_SignonHash(benchmark::State &state)
{
    const QString clave = QStringLiteral("Clave del turno 3");
    const QString hash = HashClaveUsuario(clave);
    // The first check pays for the library's start; a sign-on of a running program does not.
    benchmark::DoNotOptimize(ComprobarClaveUsuario(clave, hash));
    for (auto _ : state)
        benchmark::DoNotOptimize(ComprobarClaveUsuario(clave, hash));
}
// Each check is long: a few seconds give enough of them for a steady figure.
BENCHMARK(BM_SignonHash)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
