// The chat page of the assistant built from its conversation's Markdown: one long answer, and a
// stored conversation of a megabyte opened whole.
#include "assistant/render_chat_ia.h"

#include <QString>
#include <QUrl>

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
