// The run-time listing on SQLite, offscreen, over an open query of 8 columns (a code, two texts,
// two floats, an integer, a date and a time; the description holds a Greek letter, so its column
// goes through the PDF writer's embedded face):
//   BM_ListadoPDF             10,000 rows (about 170 pages, grand totals): from the call that
//                             makes the listing to a closed PDF file (its PDF output).
//   BM_ListadoPrimeraPagina   the same listing: from the call to its first page in the page
//                             store (what the preview shows first, the rows it takes as its
//                             own included).
//   BM_InformePersonalizado   a custom report over the 10,000 rows, grouped by family with a
//                             list variable of every family and a sum: from its definition to a
//                             closed PDF (the SQL built, the rows read, the listing written).
//   BM_ListadoDiezMilPaginas  600,000 rows, 10,000 pages generated into the store: how much more
//                             resident memory the process holds with them (counter "mb"), the
//                             rows of the caller's data set fetched before.
#include "bench_servicios.h"
#include "reports/ejecucion_informe.h"
#include "reports/listado_informe.h"

#include "printing/almacen_paginas.h"

#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/query.h"
#include "services/geneinic.h"

#include "base/scripted_presenter.h"
#include "sql/connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "memoria_proceso.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {

struct ListadoFixture
{
    QTemporaryDir folder;
    std::unique_ptr<AmbitoGENEINIC> servicios = std::make_unique<AmbitoGENEINIC>();
    plat::ScopedScriptedPresenter presentador;

    ListadoFixture()
    {
        Servicios().NombreEmpresaActual = QStringLiteral("Talleres Prueba");
        const plat::sql::ConnectionSettings settings =
            bench::CatalogoSQLiteNuevo(folder.path(), QStringLiteral("LISTADO"));
        {
            plat::sql::Connection c(settings);
            c.execute(QStringLiteral(
                "CREATE TABLE PIEZA (Codigo INT NOT NULL, Descripcion VARCHAR(60) NULL, "
                "Familia VARCHAR(20) NULL, Unidades INT NULL, Peso FLOAT NULL, Precio FLOAT "
                "NULL, Alta DATETIME NULL, HoraFin DATETIME NULL, "
                "CONSTRAINT PIEZA_Clave1 PRIMARY KEY (Codigo))"));
            c.execute(QStringLiteral("CREATE TABLE VUELTA (N INT NOT NULL)"));
            c.beginTransaction();
            for (int i = 1; i <= 10000; ++i)
                c.execute(QStringLiteral("INSERT INTO PIEZA VALUES (?, ?, ?, ?, ?, ?, "
                                         "'2026-03-14 00:00:00', '1899-12-30 08:30:05')"),
                          {i, QStringLiteral("Resistencia %1 de 4,7 kΩ").arg(i),
                           QStringLiteral("Familia %1").arg(i % 7), i * 3, i * 1.25, i * 0.5});
            for (int n = 1; n <= 60; ++n)
                c.execute(QStringLiteral("INSERT INTO VUELTA VALUES (?)"), {n});
            c.commit();
        }
        bench::UsarCatalogo(settings);
    }

    ~ListadoFixture()
    {
        fGENEINIC().Database->Close();
        servicios.reset();
    }

    static std::unique_ptr<TOKTQuery> consulta(const QString &Sql)
    {
        auto q = std::make_unique<TOKTQuery>();
        q->SetDatabaseName(QStringLiteral("OKTPDX"));
        q->SetSQL(Sql);
        q->Open();
        return q;
    }

    static std::unique_ptr<TfGENELPRO> listado(plat::DataSet &Datos, bool Totales)
    {
        auto l = std::make_unique<TfGENELPRO>();
        l->DataSet = &Datos;
        l->Titulo = QStringLiteral("Listado de piezas");
        if (Totales)
            l->ColumnasConTotales = QStringLiteral("Todas");
        return l;
    }
};

// Made on first use and dropped before the application object goes.
std::unique_ptr<ListadoFixture> &fixtureHolder()
{
    static std::unique_ptr<ListadoFixture> holder;
    return holder;
}

ListadoFixture &fixture()
{
    if (!fixtureHolder())
        fixtureHolder() = std::make_unique<ListadoFixture>();
    return *fixtureHolder();
}

const QString kDiezMil = QStringLiteral("SELECT * FROM PIEZA ORDER BY Codigo");

void BM_ListadoPDF(benchmark::State &state)
{
    ListadoFixture &f = fixture();
    auto datos = ListadoFixture::consulta(kDiezMil);
    const QString archivo = f.folder.filePath(QStringLiteral("listado.pdf"));
    int paginas = 0;
    for (auto _ : state) {
        auto l = ListadoFixture::listado(*datos, true);
        l->GenerarPDF(archivo);
        paginas = l->PaginasGeneradas();
    }
    state.counters["pages"] = paginas;
    if (paginas < 160 || QFile(archivo).size() == 0)
        state.SkipWithError("el listado no ha escrito sus páginas");
}
BENCHMARK(BM_ListadoPDF)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ListadoPrimeraPagina(benchmark::State &state)
{
    fixture();
    auto datos = ListadoFixture::consulta(kDiezMil);
    TAlmacenPaginas almacen;
    for (auto _ : state) {
        auto l = ListadoFixture::listado(*datos, true);
        // The preview takes the rows it shows as its own first.
        l->TomarFilas();
        l->IniciarGeneracion(almacen);
        l->GenerarPagina();
    }
    if (almacen.Cantidad() != 1)
        state.SkipWithError("el listado no ha dado su primera página");
}
BENCHMARK(BM_ListadoPrimeraPagina)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_InformePersonalizado(benchmark::State &state)
{
    ListadoFixture &f = fixture();
    DefinicionInforme d;
    d.Tablas = {QStringLiteral("PIEZA")};
    d.Columnas = {QStringLiteral("PIEZA.Familia"),     QStringLiteral("PIEZA.Codigo"),
                  QStringLiteral("PIEZA.Descripcion"), QStringLiteral("PIEZA.Unidades"),
                  QStringLiteral("PIEZA.Peso"),        QStringLiteral("PIEZA.Precio")};
    d.Restricciones = {QStringLiteral("PIEZA.Familia IN ( :*Familias )")};
    d.Ordenacion = {QStringLiteral("PIEZA.Familia"), QStringLiteral("PIEZA.Codigo")};
    d.Grupos = {QStringLiteral("PIEZA.Familia")};
    d.Sumatorios = {QStringLiteral("PIEZA.Peso")};
    d.FormatoColumnas = QStringLiteral("-1|10|40|10|20|20|");
    d.Opciones = QStringLiteral("FormatoColumnar,");
    QStringList familias;
    for (int i = 0; i < 7; ++i)
        familias.append(QStringLiteral("Familia %1").arg(i));
    const QString archivo = f.folder.filePath(QStringLiteral("informe.pdf"));
    int paginas = 0;
    for (auto _ : state) {
        TOKTQuery filas;
        filas.SetDatabaseName(QStringLiteral("OKTPDX"));
        AbrirConsultaInforme(filas, d, {{QStringLiteral("Familias"), familias.join(u',')}});
        TfGENELPRO listado;
        listado.DataSet = &filas;
        AjustarListadoInforme(listado, QStringLiteral("Piezas por familia"), d, false);
        listado.GenerarPDF(archivo);
        paginas = listado.PaginasGeneradas();
    }
    state.counters["pages"] = paginas;
    if (paginas < 100 || QFile(archivo).size() == 0)
        state.SkipWithError("el informe no ha escrito sus páginas");
}
BENCHMARK(BM_InformePersonalizado)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ListadoDiezMilPaginas(benchmark::State &state)
{
    fixture();
    auto datos = ListadoFixture::consulta(
        QStringLiteral("SELECT p.* FROM PIEZA p CROSS JOIN VUELTA v ORDER BY p.Codigo, v.N"));
    double crecimiento = 0;
    int paginas = 0;
    for (auto _ : state) {
        TAlmacenPaginas almacen;
        auto l = ListadoFixture::listado(*datos, false);
        // The caller's rows are fetched before: what is measured is what the pages add.
        datos->Last();
        datos->First();
        malloc_trim(0);
        const double antes = bench::MegabytesProceso("VmRSS:");
        l->IniciarGeneracion(almacen);
        while (l->GenerarPagina()) {
        }
        // What the pages hold, not what the allocator keeps of the pages' scratch drawing.
        malloc_trim(0);
        crecimiento = bench::MegabytesProceso("VmRSS:") - antes;
        paginas = almacen.Cantidad();
        state.counters["page_kb"] = double(almacen.Bytes()) / paginas / 1024;
    }
    state.counters["mb"] = crecimiento;
    state.counters["pages"] = paginas;
    if (paginas != TAlmacenPaginas::kMaxPaginas)
        state.SkipWithError("el listado no ha dado las 10.000 páginas");
}
BENCHMARK(BM_ListadoDiezMilPaginas)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtureHolder().reset();
    return 0;
}
