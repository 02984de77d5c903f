#pragma once

// What the tests and the benchmark of the assistant's statement runner share about its limits:
// statements that would keep an engine busy for minutes inside one call of a function, or make
// values and rows that fill the memory of the process that reads them, each with how the runner
// ends it on each engine.

#include <QString>

#include <vector>

namespace sql_ia_pruebas {

// How the runner's answer to a statement ends.
enum class Fin {
    Tiempo,    // stopped at the time limit ("Error: ... tiempo máximo ...")
    Tamano,    // refused for the size of a value it would make
    Busqueda,  // refused: a search of one long text in another
    Recortado, // the first rows, then the line that says the result was cut
    Respuesta, // answered whole, as the text says
};

struct SentenciaLarga
{
    const char *nombre; // for the benchmark's report and the tests' trace
    QString sentencia;
    Fin sqlite;
    Fin postgres;
    QString respuesta; // the answer's text with Fin::Respuesta
};

// A hundred and twenty rows (or `filas`) of `bytes` bytes each, numbered.
inline QString filasDe(int bytes, int filas = 120)
{
    return QStringLiteral("WITH N (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM N WHERE i < %2) "
                          "SELECT i, REPLICATE('x', %1) AS v FROM N")
        .arg(bytes)
        .arg(filas);
}

inline std::vector<SentenciaLarga> sentenciasLargas()
{
    using F = Fin;
    return {
        // SQL Server's LIKE, which SQLite matches in the program's own function: the pattern
        // tried again at each of four million characters. PostgreSQL's regular expression
        // answers at once.
        {"like_4mb",
         QStringLiteral("SELECT CASE WHEN REPLICATE('a', 4000000) LIKE '%' + REPLICATE('a', 3000) "
                        "+ 'b%' THEN 1 ELSE 0 END AS x"),
         F::Tiempo, F::Respuesta, QStringLiteral("x\r\n0")},
        {"like_4mb_comodines",
         QStringLiteral("SELECT CASE WHEN REPLICATE('a', 4000000) LIKE "
                        "'%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%' + REPLICATE('a', 2000) + 'b' "
                        "THEN 1 ELSE 0 END AS x"),
         F::Tiempo, F::Respuesta, QStringLiteral("x\r\n0")},
        // Values of a thousand million bytes.
        {"replicate_1e9",
         QStringLiteral("SELECT REPLICATE('x', 1000000000) AS x"),
         F::Tamano,
         F::Tamano,
         {}},
        {"space_1e9",
         QStringLiteral("SELECT LEN(SPACE(1000000000)) AS x"),
         F::Tamano,
         F::Tamano,
         {}},
        // Rows of several megabytes: past the value limit, and under it but past the bytes the
        // text can hold after a few rows.
        {"filas_120x7mb", filasDe(7000000), F::Tamano, F::Tamano, {}},
        // PostgreSQL makes the first rows of this one in about a second on a loaded machine.
        {"filas_120x5mb", filasDe(5000000), F::Recortado, F::Recortado, {}},
        {"filas_10000x100kb", filasDe(100000, 10000), F::Recortado, F::Recortado, {}},
        // One value of 128 MB made by the engine in one aggregate: SQLite refuses to make it,
        // PostgreSQL's server refuses to send its row.
        {"una_fila_128mb",
         QStringLiteral("WITH D (n, s) AS (SELECT 1, CAST('x' AS VARCHAR(MAX)) UNION ALL SELECT "
                        "n + 1, CAST(s AS VARCHAR(MAX)) + s FROM D WHERE n < 28) SELECT MAX(s) AS "
                        "m FROM D"),
         F::Tamano,
         F::Recortado,
         {}},
        // Searches of a long text in another, which a naive search makes quadratic: SQLite's
        // charindex and replace search in linear time; PostgreSQL's strpos and replace would not
        // even hear a cancel for minutes, so the layer refuses them.
        {"charindex_2mb",
         QStringLiteral("SELECT CHARINDEX(REPLICATE('a', 1000000) + 'b', REPLICATE('a', 2000000)) "
                        "AS x"),
         F::Respuesta, F::Busqueda, QStringLiteral("x\r\n0")},
        {"charindex_2mb_inicio",
         QStringLiteral("SELECT CHARINDEX('b' + REPLICATE('a', 1000000), REPLICATE('a', 2000000)) "
                        "AS x"),
         F::Respuesta, F::Busqueda, QStringLiteral("x\r\n0")},
        {"replace_2mb",
         QStringLiteral("SELECT LEN(REPLACE(REPLICATE('a', 2000000), REPLICATE('a', 1000000) + "
                        "'b', '')) AS x"),
         F::Respuesta, F::Busqueda, QStringLiteral("x\r\n2000000")},
        {"replace_2mb_inicio",
         QStringLiteral("SELECT LEN(REPLACE(REPLICATE('a', 2000000), 'b' + REPLICATE('a', "
                        "1000000), '')) AS x"),
         F::Respuesta, F::Busqueda, QStringLiteral("x\r\n2000000")},
    };
}

} // namespace sql_ia_pruebas
