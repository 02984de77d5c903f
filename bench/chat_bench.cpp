// The chat page of the assistant built from its conversation's Markdown: one long answer, a
// stored conversation of a megabyte opened whole, and hostile answers of 2 MB.
#include "assistant/render_chat_ia.h"

#include <QString>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

QString Pregunta(int Numero, const QString &Texto)
{
    return QStringLiteral("\r\n\r\n---\r\n### <div class=\"ai-question\" data-question-id=\"") +
           QStringLiteral("question-") + QString::number(Numero) + QStringLiteral("\">") + Texto +
           QStringLiteral("</div>\r\n\r\n");
}

// An answer of about 6 KB: prose, a table, code, lists, a SQL button and a map.
QString Respuesta(int Numero)
{
    QString texto = QStringLiteral(
        "## Resumen de ventas\r\n\r\nEstas son las **ventas por cliente** del último trimestre, "
        "con el importe y el número de pedidos. Los datos salen de los pedidos _servidos_.\r\n"
        "\r\n| Cliente | Nombre | Pedidos | Importe |\r\n|---|---|--:|--:|\r\n");
    for (int i = 0; i < 72; ++i)
        texto += QStringLiteral("| C%1 | Cliente número %1 & hijos | %2 | %3,50 € |\r\n")
                     .arg(1000 + i)
                     .arg(3 + i % 7)
                     .arg(1200 + i * 37);
    texto += QStringLiteral("\r\nObservaciones:\r\n\r\n");
    for (int i = 0; i < 12; ++i)
        texto +=
            QStringLiteral("- El cliente C%1 concentra el `%2 %` de las ventas de su zona.\r\n")
                .arg(1000 + i)
                .arg(i + 3);
    texto += QStringLiteral("\r\n1. Revisar precios.\r\n2. Llamar a los tres primeros.\r\n\r\n"
                            "```sql\r\nSELECT CLIENTE, SUM(IMPORTE)\r\nFROM PEDIDOS\r\n"
                            "GROUP BY CLIENTE\r\n```\r\n\r\nLa sede está aquí:\r\n\r\n"
                            "[[MAP|40,4168|-3,7038|Sede central]]\r\n\r\n> Nota: cifras sin "
                            "impuestos.\r\n\r\n<b>Id dataset: @") +
             QString::number(Numero) + QStringLiteral("</b> [[SQLTOGGLE|ai-sql-") +
             QString::number(1000 + Numero) + QLatin1Char('|') +
             QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral(
                 "select c.codigo, c.nombre, count(*), sum(p.importe) from pedidos p inner join "
                 "clientes c on p.cliente = c.codigo where p.fecha >= '2026-10-01' and "
                 "p.estado = 'S' group by c.codigo, c.nombre order by 4 desc"))) +
             QStringLiteral("]]");
    return texto;
}

void BM_ChatRender6KB(benchmark::State &state)
{
    TRenderChatIA render;
    const QString markdown = Pregunta(1, QStringLiteral("¿Ventas por cliente?")) + Respuesta(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(render.MarkdownToPage(markdown));
    state.counters["kb"] = markdown.toUtf8().size() / 1024.0;
}
BENCHMARK(BM_ChatRender6KB)->Unit(benchmark::kMillisecond);

void BM_ChatOpen1MB(benchmark::State &state)
{
    TRenderChatIA render;
    QString markdown;
    qsizetype bytes = 0;
    for (int n = 1; bytes < 1024 * 1024; ++n) {
        const QString intercambio =
            Pregunta(
                n,
                QStringLiteral("¿Y las ventas del cliente C%1 <en> \"otra\" zona?").arg(1000 + n)) +
            Respuesta(n);
        markdown += intercambio;
        bytes += intercambio.toUtf8().size();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(render.MarkdownToPage(markdown));
    state.counters["mb"] = markdown.toUtf8().size() / (1024.0 * 1024.0);
}
BENCHMARK(BM_ChatOpen1MB)->Unit(benchmark::kMillisecond);

// ---- Hostile answers ----

// The text repeated up to Bytes characters (the texts repeated are ASCII: bytes of UTF-8 too).
QString Repetido(const QString &Texto, qsizetype Bytes)
{
    QString repetido;
    repetido.reserve(Bytes + Texto.size());
    while (repetido.size() < Bytes)
        repetido += Texto;
    return repetido;
}

// Texts made of numbered copies up to Bytes characters.
template <typename Funcion> QString Numerados(qsizetype Bytes, Funcion &&Copia)
{
    QString texto;
    for (int n = 0; texto.size() < Bytes; ++n)
        texto += Copia(n);
    return texto;
}

struct RespuestaHostil
{
    const char *Nombre;
    QString Markdown;
};

// Answers of Bytes characters made of the program's markers: unclosed (each "[[" a start that
// never ends), nested, inside attributes and code, closed by the thousand, and a few fields
// of a megabyte.
std::vector<RespuestaHostil> RespuestasHostiles(qsizetype Bytes)
{
    const QString grande = Repetido(QStringLiteral("x"), Bytes);
    const QString palabras = Repetido(
        QStringLiteral("%20SELECT%20a%20FROM%20t%20JOIN%20u%20ON%20a%20AND%20b%20OR"), Bytes);
    return {
        {"sql_abierto", Repetido(QStringLiteral("[[SQLTOGGLE|ai-sql-1|"), Bytes)},
        {"sqlblock_abierto", Repetido(QStringLiteral("[[SQLTOGGLEBLOCK|ai-sql-1|"), Bytes)},
        {"map_abierto", Repetido(QStringLiteral("[[MAP|"), Bytes)},
        {"map_campos_abierto", Repetido(QStringLiteral("[[MAP|1|2|"), Bytes)},
        {"mapaddress_abierto", Repetido(QStringLiteral("[[MAPADDRESS|"), Bytes)},
        {"corchetes", Repetido(QStringLiteral("[["), Bytes)},
        {"anidados",
         Repetido(QStringLiteral("[[MAP|1|2|[[SQLTOGGLE|ai-sql-1|[[MAPADDRESS|x]]y]]z]]"), Bytes)},
        {"en_atributos",
         Repetido(QStringLiteral("![[[MAP|1|2|x]]](i.png \"[[MAP|3|4|y]]\") "
                                 "[a](https://a.example \"[[SQLTOGGLE|ai-sql-2|x]]\") "),
                  Bytes)},
        {"en_codigo", Repetido(QStringLiteral("`[[SQLTOGGLE|ai-sql-1|` "), Bytes)},
        {"nul", Repetido(QStringLiteral("[[MAP|") + QChar(0) + QLatin1Char('|'), Bytes)},
        {"sql_cerrados", Numerados(Bytes,
                                   [](int n) {
                                       return QStringLiteral("[[SQLTOGGLE|ai-sql-%1|SELECT%20a%2C"
                                                             "%20b%20FROM%20t%20WHERE%20c%3D%1]] ")
                                           .arg(n);
                                   })},
        {"mapas_cerrados",
         Numerados(Bytes,
                   [](int n) { return QStringLiteral("[[MAP|40.%1|-3.7|Sede %1]]\n\n").arg(n); })},
        {"direcciones_cerradas",
         Numerados(Bytes,
                   [](int n) { return QStringLiteral("[[MAPADDRESS|Calle %1]]\n\n").arg(n); })},
        {"sentencia_enorme",
         QStringLiteral("[[SQLTOGGLE|ai-sql-1|") + palabras + QStringLiteral("]]")},
        {"coordenada_enorme", QStringLiteral("[[MAP|") + grande + QStringLiteral("|2|y]]")},
        {"etiqueta_enorme", QStringLiteral("[[MAP|1|2|") + grande + QStringLiteral("]]")},
    };
}

// The worst of the hostile answers of 2 MB: each is rendered once an iteration, and the
// iteration's time is the slowest of them (each one's own, in ms, in its counter). The geocoding
// service is a closed port of this machine: addresses fail at once, never reaching outside.
void BM_ChatRender2MBHostile(benchmark::State &state)
{
    AjustesMapasChat ajustes;
    ajustes.UrlGeocodificacion = QStringLiteral("https://127.0.0.1:1");
    TRenderChatIA render(ajustes);
    std::vector<RespuestaHostil> respuestas = RespuestasHostiles(2 * 1024 * 1024);
    for (RespuestaHostil &r : respuestas)
        r.Markdown = Pregunta(1, QStringLiteral("¿Qué hay?")) + r.Markdown;
    std::vector<double> peores(respuestas.size());
    for (auto _ : state) {
        double peor = 0;
        for (size_t i = 0; i < respuestas.size(); ++i) {
            const auto inicio = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(render.MarkdownToPage(respuestas[i].Markdown));
            const std::chrono::duration<double> tiempo = std::chrono::steady_clock::now() - inicio;
            peor = std::max(peor, tiempo.count());
            peores[i] = std::max(peores[i], tiempo.count());
        }
        state.SetIterationTime(peor);
    }
    for (size_t i = 0; i < respuestas.size(); ++i)
        state.counters[respuestas[i].Nombre] = peores[i] * 1000;
}
BENCHMARK(BM_ChatRender2MBHostile)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
