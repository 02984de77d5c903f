// The run-time listing over real tables on each engine: its pages written to PDF and read back
// with pdftotext, its layout's geometry, its refusals, a cancelled run and the restrictions block.
#include "ejecucion_informe.h"
#include "listado_informe.h"
#include "modulo_sistema_informes.h"
#include "restricciones_listado.h"
#include "services/adaptacion_formularios.h"

#include "printing/almacen_paginas.h"
#include "printing/motor_impresion_db_test_support.h"

#include "common/valores_servicios.h"
#include "data/query.h"
#include "data/xlsx_test_reader.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/servicios_informes.h"
#include "modulos/modulos.h"
#include "services/bases_datos_db_test_support.h"

#include "base/errors.h"
#include "base/regional.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QVBoxLayout>

#include <memory>

namespace {

// A word pdftotext found: its box in points and its page from 1.
struct CajaPalabra
{
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
    int pagina = 0;
    QString texto;
};

QList<CajaPalabra> Palabras(const QString &Archivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Archivo, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression palabra(
        QStringLiteral(R"re(<page |<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)")re"
                       R"re( yMax="[-\d.]+">([^<]*)</word>)re"));
    QList<CajaPalabra> palabras;
    int pagina = 0;
    for (auto it = palabra.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++pagina;
            continue;
        }
        palabras.append({m.captured(1).toDouble(), m.captured(3).toDouble(),
                         m.captured(2).toDouble(), pagina, m.captured(4)});
    }
    return palabras;
}

QList<CajaPalabra> Buscar(const QList<CajaPalabra> &Palabras, const QString &Texto)
{
    QList<CajaPalabra> encontradas;
    for (const CajaPalabra &p : Palabras) {
        if (p.texto == Texto)
            encontradas.append(p);
    }
    return encontradas;
}

} // namespace

// Company 1 with its general parameters, and PIEZA: 60 parts in three families (A, B, C: 20
// each), an integer, a float weight, a date of entry (zero for every tenth part) and a finishing
// time.
class ListadoInformeDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(carpeta.isValid());
        Servicios().DirectorioTrabajo = carpeta.path();
        Servicios().PlantillaEstandar = QStringLiteral("#,##0.00");
        Servicios().NombreEmpresaActual = QStringLiteral("Talleres Prueba");
        Servicios().DesactivarFechaHoraEnListados = false;
        empresa(1);
        for (const char *tabla : {"USUARIO", "EMPRESA"})
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("DatabaseGeneral"), QString()));
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("PARAGENE"),
                                              QStringLiteral("Database"), QString()));
        QStringList sentencias = {
            QStringLiteral("INSERT INTO PARAGENE (IdRegistro) VALUES (1)"),
            QStringLiteral("CREATE TABLE PIEZA (Codigo INT NOT NULL, Familia VARCHAR(20) NULL, "
                           "Descripcion VARCHAR(60) NULL, Unidades INT NULL, Peso FLOAT NULL, "
                           "Alta DATETIME NULL, HoraFin DATETIME NULL, "
                           "CONSTRAINT PIEZA_Clave1 PRIMARY KEY (Codigo))")};
        for (int i = 1; i <= 60; ++i) {
            const QString familia = QString(QChar(u'A' + (i - 1) / 20));
            const QString alta = i % 10 == 0 ? QStringLiteral("1899-12-30 00:00:00")
                                             : QStringLiteral("2026-03-%1 00:00:00")
                                                   .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
            sentencias.append(
                QStringLiteral("INSERT INTO PIEZA VALUES (%1, 'Fam%2', 'Pieza%1', %3, %4, '%5', "
                               "'1899-12-30 %6:%7:05')")
                    .arg(i)
                    .arg(familia)
                    .arg(i * 3)
                    .arg(i * 1.25 + 1000, 0, 'f', 2)
                    .arg(alta)
                    .arg(7 + i % 10, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0')));
        }
        ejecutar(sentencias);
        Servicios().EmpresaActual = 1;
        Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        ASSERT_TRUE(modulo->ParamGenerales->Active());
        presentador->clear();
    }

    void TearDown() override
    {
        Servicios().ListadoCancelado = false;
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    std::unique_ptr<TOKTQuery> consulta(const QString &Sql)
    {
        auto q = std::make_unique<TOKTQuery>();
        q->SetName(QStringLiteral("QryListado"));
        q->SetDatabaseName(QStringLiteral("OKTPDX"));
        q->SetSQL(Sql);
        q->Open();
        return q;
    }

    // The listing written to a PDF file by its own PDF output, or painted on a PDF device.
    QString pdf(TfGENELPRO &Listado, bool Pintado = false,
                const QString &Nombre = QStringLiteral("listado.pdf"))
    {
        const QString archivo = carpeta.filePath(Nombre);
        if (Pintado) {
            QPdfWriter escritor(archivo);
            Listado.Generar(escritor);
        } else {
            Listado.GenerarPDF(archivo);
        }
        if (qEnvironmentVariableIsSet("LISTADO_PDF_DEPURAR"))
            QFile::copy(archivo, QStringLiteral("/tmp/listado_depurar_") + Nombre);
        return archivo;
    }

    void listarRestricciones(const QString &Valor)
    {
        db->execute(QStringLiteral("UPDATE PARAGENE SET ListarRestricciones = ?"), {Valor});
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
    }

    void columnasConGrupos(bool Pintado);

    // The display mask of the weight column.
    QString mascara() { return AdaptacionFormularios::ReasignaPlantilla(QStringLiteral("Peso")); }

    QTemporaryDir carpeta;
    std::unique_ptr<TModuloDatos> modulo;
};

INSTANTIATE_FOR_ENGINES(ListadoInformeDb);

// The column listing grouped by family: the rows in order, each group's total and the grand
// total are the SQL's sums, the integer column has no total, the group field (not a column) is
// shown in its header, times print as hh:nn:ss and the zero date prints empty.
TEST_P(ListadoInformeDb, ColumnasConGruposYTotalesComoLaSQL)
{
    for (const bool pintado : {false, true}) {
        SCOPED_TRACE(pintado ? "pintado" : "escrito");
        columnasConGrupos(pintado);
    }
}

void ListadoInformeDb::columnasConGrupos(bool Pintado)
{
    auto datos = consulta(QStringLiteral("SELECT Familia, Codigo, Descripcion, Unidades, Peso, "
                                         "Alta, HoraFin FROM PIEZA ORDER BY Familia, Codigo"));
    TfGENELPRO listado;
    listado.DataSet = datos.get();
    listado.Titulo = QStringLiteral("Listado de piezas");
    listado.GroupExpression = QStringLiteral("Familia");
    listado.CamposNoVisibles = QStringLiteral("Familia");
    listado.ColumnasConTotales = QStringLiteral("Todas");
    const QString archivo = pdf(listado, Pintado);
    ASSERT_TRUE(PdfValido(archivo));
    const QStringList paginas = PaginasPDF(archivo);
    ASSERT_GE(paginas.size(), 2);
    const QString todo = paginas.join(u'\n');

    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("Listado de piezas")));
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("Talleres Prueba")));
    for (const QString &pagina : paginas) {
        EXPECT_TRUE(pagina.contains(QStringLiteral("Descripcion")));
        EXPECT_TRUE(pagina.contains(QStringLiteral("Impreso el ")));
    }
    EXPECT_TRUE(paginas.at(1).contains(QRegularExpression(QStringLiteral("Página\\s+2"))));

    // Rows in the query's order.
    qsizetype desde = 0;
    for (int i = 1; i <= 60; ++i) {
        const qsizetype en = todo.indexOf(QStringLiteral("Pieza%1 ").arg(i), desde);
        ASSERT_GE(en, 0) << i;
        desde = en;
    }
    // The groups' totals and the grand total, as the SQL sums them, in the float's mask.
    const plat::sql::Result grupos = db->execute(
        QStringLiteral("SELECT Familia, SUM(Peso), SUM(Unidades) FROM PIEZA GROUP BY Familia "
                       "ORDER BY Familia"));
    ASSERT_EQ(grupos.rowCount(), 3);
    desde = 0;
    for (int g = 0; g < 3; ++g) {
        const QString cabecera = QStringLiteral("Familia: ") + grupos.value(g, 0).toString();
        const qsizetype en = todo.indexOf(cabecera, desde);
        ASSERT_GE(en, 0) << cabecera.toStdString();
        const QString suma = plat::regional::formatFloat(mascara(), grupos.value(g, 1).toDouble());
        const qsizetype total = todo.indexOf(suma, en);
        ASSERT_GT(total, en) << suma.toStdString();
        desde = total;
        // The integer column is not totalled.
        EXPECT_FALSE(todo.contains(grupos.value(g, 2).toString() + u'\n'));
    }
    const double total =
        db->execute(QStringLiteral("SELECT SUM(Peso) FROM PIEZA")).value(0, 0).toDouble();
    EXPECT_GT(todo.indexOf(plat::regional::formatFloat(mascara(), total), desde), 0);
    // The float right-aligned with its mask, the time as hh:nn:ss, a zero date empty.
    EXPECT_TRUE(todo.contains(plat::regional::formatFloat(mascara(), 1001.25)));
    EXPECT_TRUE(todo.contains(QStringLiteral("08:01:05")));
    const QString fila10 =
        todo.mid(todo.indexOf(QStringLiteral("Pieza10 ")), 200).section(u'\n', 0, 0);
    EXPECT_FALSE(fila10.contains(QStringLiteral("1899"))) << fila10.toStdString();
    EXPECT_FALSE(fila10.contains(QStringLiteral("30/12"))) << fila10.toStdString();
    EXPECT_TRUE(fila10.contains(QStringLiteral("07:10:05"))) << fila10.toStdString();
    // The group field is a header, not a column.
    const QList<CajaPalabra> palabras = Palabras(archivo);
    EXPECT_TRUE(Buscar(palabras, QStringLiteral("Familia:")).size() == 3);
    EXPECT_TRUE(Buscar(palabras, QStringLiteral("FamA")).size() == 1);
    // The float is right-aligned, the integer left-aligned, under their headers.
    const QList<CajaPalabra> peso = Buscar(palabras, QStringLiteral("Peso"));
    const QList<CajaPalabra> unidades = Buscar(palabras, QStringLiteral("Unidades"));
    const QList<CajaPalabra> tres = Buscar(palabras, QStringLiteral("3"));
    const QList<CajaPalabra> peso1 =
        Buscar(palabras, plat::regional::formatFloat(mascara(), 1001.25));
    ASSERT_FALSE(peso.isEmpty());
    ASSERT_FALSE(unidades.isEmpty());
    ASSERT_FALSE(tres.isEmpty());
    ASSERT_EQ(peso1.size(), 1);
    EXPECT_NEAR(tres[0].xMin, unidades[0].xMin, 2);
    const QList<CajaPalabra> alta = Buscar(palabras, QStringLiteral("Alta"));
    ASSERT_FALSE(alta.isEmpty());
    EXPECT_GT(peso1[0].xMin, peso[0].xMin + 10);
    EXPECT_NEAR(peso1[0].xMax, alta[0].xMin, 6);
}

// A group field that is also a column is not repeated in the group header.
TEST_P(ListadoInformeDb, ElCampoDeGrupoQueEsColumnaNoVaEnLaCabecera)
{
    auto datos = consulta(QStringLiteral(
        "SELECT Familia, Codigo, Peso FROM PIEZA WHERE Codigo <= 25 ORDER BY Familia, Codigo"));
    TfGENELPRO listado;
    listado.DataSet = datos.get();
    listado.GroupExpression = QStringLiteral("Familia");
    listado.ColumnasConTotales = QStringLiteral("Peso");
    const QString todo = PaginasPDF(pdf(listado)).join(u'\n');
    EXPECT_FALSE(todo.contains(QStringLiteral("Familia:")));
    EXPECT_TRUE(todo.contains(QStringLiteral("FamB")));
}

// Only the totals: no detail, the groups' totals and the grand total.
TEST_P(ListadoInformeDb, SoloTotales)
{
    auto datos = consulta(QStringLiteral(
        "SELECT Familia, Codigo, Descripcion, Peso FROM PIEZA ORDER BY Familia, Codigo"));
    TfGENELPRO listado;
    listado.DataSet = datos.get();
    listado.GroupExpression = QStringLiteral("Familia");
    listado.CamposNoVisibles = QStringLiteral("Familia");
    listado.ColumnasConTotales = QStringLiteral("Todas");
    listado.ListarSoloTotales = true;
    const QStringList paginas = PaginasPDF(pdf(listado));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_FALSE(paginas.at(0).contains(QStringLiteral("Pieza1 ")));
    const double total =
        db->execute(QStringLiteral("SELECT SUM(Peso) FROM PIEZA")).value(0, 0).toDouble();
    EXPECT_TRUE(paginas.at(0).contains(plat::regional::formatFloat(mascara(), total)));
    EXPECT_EQ(paginas.at(0).count(QStringLiteral("Familia: ")), 3);
}

// "Ninguna" keeps the summary band with no total in it; a list of names totals only those.
TEST_P(ListadoInformeDb, TotalesNingunaYPorNombre)
{
    auto datos = consulta(QStringLiteral("SELECT Codigo, Peso FROM PIEZA ORDER BY Codigo"));
    const double total =
        db->execute(QStringLiteral("SELECT SUM(Peso) FROM PIEZA")).value(0, 0).toDouble();
    const QString suma = plat::regional::formatFloat(mascara(), total);
    for (const auto &[totales, conSuma] :
         {std::pair{QStringLiteral("Ninguna"), false}, std::pair{QStringLiteral("peso"), true},
          std::pair{QStringLiteral("Codigo"), false}}) {
        TfGENELPRO listado;
        listado.DataSet = datos.get();
        listado.ColumnasConTotales = totales;
        EXPECT_EQ(PaginasPDF(pdf(listado)).join(u'\n').contains(suma), conSuma)
            << totales.toStdString();
    }
}

// Widths in the proportions of FormatoColumnas, the A3 and other paper widths, the margins.
TEST_P(ListadoInformeDb, GeometriaDeLasColumnasYDelPapel)
{
    auto datos = consulta(QStringLiteral("SELECT Codigo, Descripcion, Peso FROM PIEZA"));
    TAlmacenPaginas almacen;
    {
        TfGENELPRO listado;
        listado.DataSet = datos.get();
        listado.FormatoColumnas = QStringLiteral("1|2|1");
        listado.IniciarGeneracion(almacen);
        EXPECT_EQ(listado.AnchoTitulo(), 750);
        EXPECT_EQ(
            listado.PosicionesColumnas(),
            (QList<QRect>{QRect(0, 0, 185, 15), QRect(187, 0, 373, 15), QRect(562, 0, 185, 15)}));
        EXPECT_EQ(listado.MargenIzquierdo(), 5);
    }
    const struct
    {
        const char *tamano;
        QPageLayout::Orientation orientacion;
        int ancho;
        double margen;
        QSize pagina;
    } casos[] = {
        {"A3", QPageLayout::Landscape, 1511, 10, QSize(1587, 1123)},
        {"A3", QPageLayout::Portrait, 1047, 5, QSize(1123, 1587)},
        {"", QPageLayout::Landscape, 1047, 10, QSize(1123, 794)},
        {"Carta", QPageLayout::Portrait, 1047, 5, QSize(794, 1123)},
    };
    for (const auto &c : casos) {
        TfGENELPRO listado;
        listado.DataSet = datos.get();
        listado.TamanioPagina = QString::fromLatin1(c.tamano);
        listado.Orientacion = c.orientacion;
        listado.IniciarGeneracion(almacen);
        ASSERT_TRUE(listado.GenerarPagina() || almacen.Cantidad() == 1);
        EXPECT_EQ(listado.AnchoTitulo(), c.ancho) << c.tamano;
        EXPECT_EQ(listado.MargenIzquierdo(), c.margen) << c.tamano;
        EXPECT_EQ(listado.MargenDerecho(), c.margen) << c.tamano;
        EXPECT_EQ(almacen.Tamano(1), c.pagina) << c.tamano;
    }
}

// Card layout: 10 fields in 2 card columns go 5 and 5 at tops 17 to 85; 3 fields in 3 columns
// each start a column; 1 field in 3 columns still gets its row.
TEST_P(ListadoInformeDb, PosicionesDeLaFicha)
{
    auto diez = consulta(QStringLiteral("SELECT Codigo AS C1, Codigo AS C2, Codigo AS C3, Codigo "
                                        "AS C4, Codigo AS C5, Codigo AS C6, Codigo AS C7, Codigo "
                                        "AS C8, Codigo AS C9, Descripcion AS C10 FROM PIEZA"));
    TAlmacenPaginas almacen;
    TfGENELPRO listado;
    listado.DataSet = diez.get();
    listado.EsFormatoFicha = true;
    listado.NumeroColumnasFicha = 2;
    listado.IniciarGeneracion(almacen);
    const QList<QRect> p = listado.PosicionesColumnas();
    ASSERT_EQ(p.size(), 10);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(p[k].top(), 17 + 17 * (k % 5)) << k;
        EXPECT_EQ(p[k].left(), (k < 5 ? 0 : 375) + 4 + 121 + 4) << k;
        EXPECT_EQ(p[k].width(), 250 - 8) << k;
    }
    auto tres = consulta(QStringLiteral("SELECT Codigo, Descripcion, Peso FROM PIEZA"));
    listado.DataSet = tres.get();
    listado.NumeroColumnasFicha = 3;
    listado.IniciarGeneracion(almacen);
    const QList<QRect> t = listado.PosicionesColumnas();
    ASSERT_EQ(t.size(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(t[k].top(), 17) << k;
    EXPECT_LT(t[0].left(), t[1].left());
    EXPECT_LT(t[1].left(), t[2].left());

    auto uno = consulta(QStringLiteral("SELECT Descripcion FROM PIEZA WHERE Codigo <= 3"));
    listado.DataSet = uno.get();
    const QStringList paginas = PaginasPDF(pdf(listado));
    EXPECT_EQ(listado.PosicionesColumnas().value(0).top(), 17);
    const QString todo = paginas.join(u'\n');
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(todo.contains(QStringLiteral("Pieza%1").arg(i))) << i;
}

// A row's instructions: "Negrita" on its first line prints it bold, a field given "JR" is
// right-aligned.
TEST_P(ListadoInformeDb, InstruccionesDeLaFila)
{
    auto datos = consulta(QStringLiteral(
        "SELECT Descripcion, Peso, CASE WHEN Codigo = 2 THEN 'Negrita' WHEN Codigo = 3 THEN "
        "'Normal' + CHAR(13) + CHAR(10) + 'Descripcion=JR' ELSE '' END AS InstruccionesListado "
        "FROM PIEZA WHERE Codigo <= 3 ORDER BY Codigo"));
    TfGENELPRO listado;
    listado.DataSet = datos.get();
    ASSERT_EQ(listado.CamposColumnas().size(), 0);
    const QString archivo = pdf(listado, true);
    EXPECT_EQ(listado.CamposColumnas().size(), 2);
    const QList<CajaPalabra> palabras = Palabras(archivo);
    const QList<CajaPalabra> uno = Buscar(palabras, QStringLiteral("Pieza1"));
    const QList<CajaPalabra> dos = Buscar(palabras, QStringLiteral("Pieza2"));
    const QList<CajaPalabra> tres = Buscar(palabras, QStringLiteral("Pieza3"));
    ASSERT_EQ(uno.size(), 1);
    ASSERT_EQ(dos.size(), 1);
    ASSERT_EQ(tres.size(), 1);
    // Right-aligned starts far right of the column's left edge; bold takes more ink.
    EXPECT_NEAR(uno[0].xMin, Buscar(palabras, QStringLiteral("Descripcion"))[0].xMin, 2);
    EXPECT_GT(tres[0].xMin, uno[0].xMin + 100);
    EXPECT_FALSE(PaginasPDF(archivo).join(u'\n').contains(QStringLiteral("Negrita")));

    TAlmacenPaginas almacen;
    listado.IniciarGeneracion(almacen);
    while (listado.GenerarPagina()) {
    }
    ASSERT_EQ(almacen.Cantidad(), 1);
    QImage pagina(almacen.Tamano(1), QImage::Format_RGB32);
    {
        QPainter pintor(&pagina);
        almacen.Pintar(pintor, 1, QRectF(QPointF(0, 0), QSizeF(almacen.Tamano(1))));
    }
    // The rows lie under the page header (99) below the top margin (10 mm), 15 pixels each.
    const auto tinta = [&](int Fila) {
        int oscuros = 0;
        const int arriba = 38 + 99 + 15 * Fila;
        for (int y = arriba; y < arriba + 15; ++y)
            for (int x = 0; x < pagina.width(); ++x)
                oscuros += qGray(pagina.pixel(x, y)) < 128 ? 1 : 0;
        return oscuros;
    };
    EXPECT_GT(tinta(1), tinta(0) * 1.2) << tinta(0) << " " << tinta(1);
}

// Hidden names are whole field names: "Id" hides Id and not IdCliente; a field tagged hidden
// stays hidden.
TEST_P(ListadoInformeDb, CamposOcultosPorNombreCompleto)
{
    auto datos = consulta(
        QStringLiteral("SELECT Codigo AS Id, Codigo AS IdCliente, Descripcion, Peso FROM PIEZA"));
    datos->FieldByName(QStringLiteral("Peso"))->SetTag(TfGENELPRO::kTagOculto);
    TAlmacenPaginas almacen;
    TfGENELPRO listado;
    listado.DataSet = datos.get();
    listado.CamposNoVisibles = QStringLiteral("Id, descripcion");
    listado.IniciarGeneracion(almacen);
    QStringList nombres;
    for (plat::Field *f : listado.CamposColumnas())
        nombres.append(f->FieldName());
    EXPECT_EQ(nombres, QStringList{QStringLiteral("IdCliente")});
    EXPECT_EQ(datos->FieldByName(QStringLiteral("IdCliente"))->Tag(), 0);
}

// A card layout without card columns and a listing wider than the report holds are refused
// with a message; nothing is generated.
TEST_P(ListadoInformeDb, LoQueNoSePuedeListarSeRechaza)
{
    auto datos = consulta(QStringLiteral("SELECT Codigo, Descripcion FROM PIEZA"));
    TAlmacenPaginas almacen;
    TfGENELPRO ficha;
    ficha.DataSet = datos.get();
    ficha.EsFormatoFicha = true;
    ficha.NumeroColumnasFicha = 0;
    try {
        ficha.IniciarGeneracion(almacen);
        ADD_FAILURE() << "sin columnas de ficha";
    } catch (const plat::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("columna"))) << e.message().toStdString();
    }
    EXPECT_EQ(almacen.Cantidad(), 0);
    EXPECT_FALSE(ficha.GenerarPagina());

    QStringList columnas;
    for (int i = 1; i <= TfGENELPRO::kMaxColumnas + 1; ++i)
        columnas.append(QStringLiteral("Codigo AS C%1").arg(i));
    auto ancha = consulta(QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
                          QStringLiteral(" FROM PIEZA"));
    TfGENELPRO listado;
    listado.DataSet = ancha.get();
    try {
        listado.IniciarGeneracion(almacen);
        ADD_FAILURE() << "demasiadas columnas";
    } catch (const plat::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("202"))) << e.message().toStdString();
    }
    EXPECT_EQ(almacen.Cantidad(), 0);
    // One column fewer lists.
    listado.CamposNoVisibles = QStringLiteral("C1");
    listado.IniciarGeneracion(almacen);
    EXPECT_TRUE(listado.GenerarPagina() || almacen.Cantidad() == 1);
}

// The run stops at the page where the cancel flag is raised.
TEST_P(ListadoInformeDb, CanceladoEnLaPagina50)
{
    auto datos = consulta(QStringLiteral("SELECT a.Codigo, a.Descripcion, b.Peso FROM PIEZA a "
                                         "CROSS JOIN PIEZA b ORDER BY a.Codigo, b.Codigo"));
    ASSERT_EQ(datos->RecordCount(), 3600);
    TAlmacenPaginas almacen;
    TfGENELPRO listado;
    listado.DataSet = datos.get();
    listado.AlPaginaDisponible = [](int Pagina) {
        if (Pagina == 50)
            Servicios().ListadoCancelado = true;
    };
    listado.IniciarGeneracion(almacen);
    EXPECT_TRUE(listado.Generando());
    while (listado.GenerarPagina()) {
    }
    EXPECT_EQ(almacen.Cantidad(), 50);
    EXPECT_EQ(listado.PaginasGeneradas(), 50);
    EXPECT_TRUE(listado.Cancelado());
    EXPECT_FALSE(listado.Generando());
    EXPECT_LT(listado.Progreso(), 100);

    // A new run starts from the first row and goes to the end.
    listado.AlPaginaDisponible = nullptr;
    listado.IniciarGeneracion(almacen);
    while (listado.GenerarPagina()) {
    }
    EXPECT_FALSE(listado.Cancelado());
    EXPECT_GT(almacen.Cantidad(), 50);
    EXPECT_EQ(listado.Progreso(), 100);
}

// With ListarRestricciones "SI" the first page of every run carries the block: the query's
// statement and the designer's ranges; the later pages keep the column headers at their top.
TEST_P(ListadoInformeDb, RestriccionesSoloEnLaPrimeraPagina)
{
    auto datos = consulta(QStringLiteral("SELECT Codigo, Descripcion, Peso FROM PIEZA a WHERE "
                                         "Codigo > 0 ORDER BY Codigo"));
    const auto grande = consulta(QStringLiteral(
        "SELECT a.Codigo, a.Descripcion, b.Peso FROM PIEZA a CROSS JOIN PIEZA b WHERE b.Codigo "
        "<= 3 ORDER BY a.Codigo, b.Codigo"));
    {
        TfGENELPRO sin;
        sin.DataSet = grande.get();
        EXPECT_FALSE(PaginasPDF(pdf(sin)).join(u'\n').contains(QStringLiteral("RESTRICCIONES")));
        EXPECT_TRUE(sin.TextoRestricciones().isEmpty());
    }
    listarRestricciones(QStringLiteral("SI"));
    TfGENELPRO listado;
    listado.DataSet = grande.get();
    listado.RestriccionesDisenador = TextoRestriccionesDisenador(
        {{QStringLiteral("Codigo"), QStringLiteral("1"), QStringLiteral("60")},
         {QStringLiteral("Peso"), QString(), QString()}},
        QStringLiteral("Familia = 'FamA'"));
    for (int vez = 0; vez < 2; ++vez) {
        const QString archivo = pdf(listado);
        const QStringList paginas = PaginasPDF(archivo);
        ASSERT_GE(paginas.size(), 3);
        EXPECT_TRUE(paginas.at(0).contains(
            QStringLiteral("RESTRICCIONES Y OPCIONES DEL LISTADO: Sentencia SQL: SELECT")))
            << paginas.at(0).left(600).toStdString();
        const QString unaLinea = paginas.at(0).simplified();
        EXPECT_TRUE(unaLinea.contains(
            QStringLiteral("Desde Codigo: 1, Hasta Codigo: 60, Filtros: Familia = 'FamA'")))
            << unaLinea.left(800).toStdString();
        EXPECT_FALSE(unaLinea.contains(QStringLiteral("Desde Peso")));
        for (int p = 1; p < paginas.size(); ++p)
            EXPECT_FALSE(paginas.at(p).contains(QStringLiteral("RESTRICCIONES"))) << p;
        // The column headers move down on page 1 only.
        const QList<CajaPalabra> titulos = Buscar(Palabras(archivo), QStringLiteral("Descripcion"));
        ASSERT_GE(titulos.size(), 3);
        EXPECT_GT(titulos[0].yMin, titulos[1].yMin + 10);
        EXPECT_NEAR(titulos[1].yMin, titulos[2].yMin, 0.5);
    }
}

// The calling form's values in tab order, the analysis-group ranges and the words taken out.
TEST_P(ListadoInformeDb, TextoDelFormularioQuePideElListado)
{
    QWidget formulario;
    auto *capa = new QVBoxLayout(&formulario);
    auto *desde = new QLineEdit(QStringLiteral("100"));
    desde->setObjectName(QStringLiteral("ClienteDesde"));
    auto *activos = new QCheckBox(QStringLiteral("Solo activos"));
    activos->setChecked(true);
    auto *previa = new QCheckBox(QStringLiteral("Visualización previa"));
    previa->setObjectName(QStringLiteral("VisualizacionPrevia"));
    previa->setChecked(true);
    auto *apagado = new QLineEdit(QStringLiteral("x"));
    apagado->setObjectName(QStringLiteral("Apagado"));
    apagado->setEnabled(false);
    auto *editNombre = new QLineEdit(QStringLiteral("Ana"));
    editNombre->setObjectName(QStringLiteral("EditNombre"));
    for (QWidget *w : std::initializer_list<QWidget *>{desde, activos, previa, apagado, editNombre})
        capa->addWidget(w);
    const QString texto = TextoRestriccionesFormulario(formulario);
    EXPECT_EQ(texto, QStringLiteral("Cliente Desde: 100, Solo activos, Edit Nombre: Ana, "));
    EXPECT_EQ(TextoRestriccionesListado(nullptr, texto, QString()),
              QStringLiteral("Cliente Desde: 100, Solo activos,  Nombre: Ana, "));
    EXPECT_EQ(TextoRangosGruposAnalisis(QStringLiteral("ZonaVenta|N|S\r\nFamilia||\r\n")),
              QStringLiteral("Desde Zona Venta: N, Hasta Zona Venta: S, "));
}

// The module's services: the data module prints the listing's pages and writes its own text,
// HTML and spreadsheet filters.
TEST_P(ListadoInformeDb, ElModuloImprimeYExportaElListado)
{
    const HerramientasInformesModulo guardadas = HerramientasInformes();
    HerramientasInformes().GenerarPaginas = nullptr;
    HerramientasInformes().ExportarFiltro = nullptr;
    RegistroModulos modulos;
    modulos.Registrar(std::make_unique<ModuloSistemaInformes>());
    modulos.InstalarServicios();
    ASSERT_TRUE(HerramientasInformes().GenerarPaginas);
    ASSERT_TRUE(HerramientasInformes().ExportarFiltro);

    auto datos = consulta(QStringLiteral(
        "SELECT Codigo, Descripcion, Peso, HoraFin FROM PIEZA WHERE Codigo <= 5 ORDER BY Codigo"));
    TfGENELPRO listado;
    listado.DataSet = datos.get();
    listado.Titulo = QStringLiteral("Piezas <5> & más");
    listado.ColumnasConTotales = QStringLiteral("Todas");

    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(carpeta.filePath(QStringLiteral("impresora.pdf")));
    HerramientasInformes().GenerarPaginas(listado.Informe(), impresora);
    const QString impreso =
        PaginasPDF(carpeta.filePath(QStringLiteral("impresora.pdf"))).join(u'\n');
    EXPECT_TRUE(impreso.contains(QStringLiteral("Pieza5")));

    const QString txt = carpeta.filePath(QStringLiteral("l.txt"));
    HerramientasInformes().ExportarFiltro(listado.Informe(), txt, QStringLiteral("TXT"));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("Piezas <5> & más")));
    EXPECT_TRUE(texto.contains(QStringLiteral("3\tPieza3\t1.003,75\t10:03:05")))
        << texto.toStdString();

    const QString htm = carpeta.filePath(QStringLiteral("l.htm"));
    HerramientasInformes().ExportarFiltro(listado.Informe(), htm, QStringLiteral("HTM"));
    QFile h(htm);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(h.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Piezas &lt;5&gt; &amp; más</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Pieza4</td>")));

    const QString xlsx = carpeta.filePath(QStringLiteral("l.xlsx"));
    HerramientasInformes().ExportarFiltro(listado.Informe(), xlsx, QStringLiteral("XLS"));
    xlsxtest::Hoja hoja;
    QString error;
    ASSERT_TRUE(xlsxtest::LeerHoja(xlsx, hoja, error)) << error.toStdString();
    EXPECT_EQ(hoja.filas, 6);
    EXPECT_EQ(hoja.celda(1, 2).valor, QStringLiteral("Descripcion"));
    EXPECT_EQ(hoja.celda(4, 2).valor, QStringLiteral("Pieza3"));
    EXPECT_TRUE(hoja.celda(4, 3).numero);
    EXPECT_DOUBLE_EQ(hoja.celda(4, 3).valor.toDouble(), 1003.75);

    EXPECT_THROW(listado.ExportarFiltro(txt, QStringLiteral("DOC")), plat::Error);
    HerramientasInformes() = guardadas;
}

// Each group and the summary begin a page of their own; each card too; without the date
// setting the pages carry no print date.
TEST_P(ListadoInformeDb, GruposFichasYPaginasSeparadas)
{
    Servicios().DesactivarFechaHoraEnListados = true;
    auto datos = consulta(QStringLiteral(
        "SELECT Familia, Codigo, Peso FROM PIEZA WHERE Codigo IN (1, 2, 21, 41) ORDER BY Codigo"));
    TfGENELPRO listado;
    listado.DataSet = datos.get();
    listado.GroupExpression = QStringLiteral("Familia");
    listado.ColumnasConTotales = QStringLiteral("Todas");
    listado.SepararPorPaginas = true;
    const QStringList paginas = PaginasPDF(pdf(listado));
    ASSERT_EQ(paginas.size(), 4);
    EXPECT_TRUE(paginas.at(0).contains(QStringLiteral("FamA")));
    EXPECT_TRUE(paginas.at(1).contains(QStringLiteral("FamB")));
    EXPECT_TRUE(paginas.at(2).contains(QStringLiteral("FamC")));
    EXPECT_FALSE(paginas.at(3).contains(QStringLiteral("FamC")));
    const double total =
        db->execute(QStringLiteral("SELECT SUM(Peso) FROM PIEZA WHERE Codigo IN (1, 2, 21, 41)"))
            .value(0, 0)
            .toDouble();
    EXPECT_TRUE(paginas.at(3).contains(plat::regional::formatFloat(mascara(), total)));
    for (const QString &pagina : paginas)
        EXPECT_FALSE(pagina.contains(QStringLiteral("Impreso el")));

    TfGENELPRO fichas;
    fichas.DataSet = datos.get();
    fichas.EsFormatoFicha = true;
    fichas.NumeroColumnasFicha = 1;
    fichas.SepararPorPaginas = true;
    EXPECT_EQ(PaginasPDF(pdf(fichas)).size(), 4);
}

// With word wrap a long text takes more lines in its column and its row grows with it; without
// it the text is cut at the column's edge.
TEST_P(ListadoInformeDb, AjusteDeLineas)
{
    db->execute(QStringLiteral("UPDATE PIEZA SET Descripcion = 'Eje templado rectificado con "
                               "chavetero doble' WHERE Codigo = 1"));
    auto datos = consulta(
        QStringLiteral("SELECT Codigo, Descripcion, Peso FROM PIEZA WHERE Codigo <= 2 ORDER BY "
                       "Codigo"));
    for (const bool ajustar : {true, false}) {
        TfGENELPRO listado;
        listado.DataSet = datos.get();
        listado.FormatoColumnas = QStringLiteral("8|2|8");
        listado.TieneWordWrap = ajustar;
        const QList<CajaPalabra> palabras = Palabras(pdf(listado));
        const QList<CajaPalabra> eje = Buscar(palabras, QStringLiteral("Eje"));
        const QList<CajaPalabra> doble = Buscar(palabras, QStringLiteral("doble"));
        const QList<CajaPalabra> dos = Buscar(palabras, QStringLiteral("Pieza2"));
        ASSERT_EQ(eje.size(), 1);
        ASSERT_EQ(dos.size(), 1);
        if (ajustar) {
            ASSERT_EQ(doble.size(), 1);
            EXPECT_GT(doble[0].yMin, eje[0].yMin + 15);
            EXPECT_GT(dos[0].yMin, doble[0].yMin);
        } else {
            EXPECT_TRUE(doble.isEmpty());
            EXPECT_NEAR(dos[0].yMin - eje[0].yMin, 15 * 0.75, 1);
        }
    }
}

// A picture field prints its picture in its column.
TEST_P(ListadoInformeDb, ImagenesDeLosCampos)
{
    QImage imagen(40, 12, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(imagen.save(&buffer, "PNG"));
    }
    db->execute(QStringLiteral("CREATE TABLE FOTO (Codigo INT NOT NULL, Foto IMAGE NULL, "
                               "CONSTRAINT FOTO_Clave1 PRIMARY KEY (Codigo))"));
    db->execute(QStringLiteral("INSERT INTO FOTO VALUES (1, ?)"), {png});
    auto datos = consulta(QStringLiteral("SELECT Codigo, Foto FROM FOTO"));
    TfGENELPRO listado;
    listado.DataSet = datos.get();
    const QString archivo = pdf(listado);
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), archivo});
    p.waitForFinished(60000);
    const QStringList lineas =
        QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 3) << lineas.join(u'\n').toStdString();
    EXPECT_TRUE(lineas.at(2).contains(QRegularExpression(QStringLiteral("\\s40\\s+12\\s"))))
        << lineas.at(2).toStdString();
}

// One listing exported three ways (its records as CSV, its records as a workbook, its pages as a
// PDF): the same rows, in the same order, with the same values.
TEST_P(ListadoInformeDb, LasExportacionesCoincidenFilaAFila)
{
    RegistroModulos modulos;
    modulos.Registrar(std::make_unique<ModuloSistemaInformes>());
    modulos.InstalarServicios();
    auto datos = consulta(QStringLiteral(
        "SELECT Codigo, Descripcion, Peso FROM PIEZA WHERE Codigo <= 40 ORDER BY Codigo DESC"));
    TfGENELPRO listado;
    listado.DataSet = datos.get();
    listado.Titulo = QStringLiteral("Piezas");

    struct Fila
    {
        int codigo = 0;
        QString descripcion;
        double peso = 0;
        bool operator==(const Fila &) const = default;
    };
    const auto numero = [](QString texto) {
        return texto.remove(u'.').replace(u',', u'.').toDouble();
    };

    // The PDF: the pages' lines that begin with a code.
    QList<Fila> dePdf;
    static const QRegularExpression lineaPdf(
        QStringLiteral(R"(^\s*(\d+)\s+(Pieza\d+)\s+([\d.,]+)\s*$)"));
    for (const QString &pagina : PaginasPDF(pdf(listado))) {
        for (const QString &linea : pagina.split(u'\n')) {
            const QRegularExpressionMatch m = lineaPdf.match(linea);
            if (m.hasMatch())
                dePdf.append({m.captured(1).toInt(), m.captured(2), numero(m.captured(3))});
        }
    }

    // The CSV of the records (";" between values, a line of titles first).
    const QString csv = DatosInformes::ExportarInforme(
        listado.Informe(), carpeta.filePath(QStringLiteral("piezas")), QStringLiteral("CSV"));
    ASSERT_FALSE(csv.isEmpty()) << presentador->texts().join(u'\n').toStdString();
    QFile archivo(csv);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    QList<Fila> deCsv;
    const QStringList lineas =
        QString::fromLatin1(archivo.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString &linea : lineas.mid(1)) {
        const QStringList v = linea.split(u';');
        ASSERT_GE(v.size(), 3) << linea.toStdString();
        deCsv.append({v.at(0).toInt(), QString(v.at(1)).remove(u'"'), numero(v.at(2))});
    }

    // The workbook of the records.
    const QString xlsx = carpeta.filePath(QStringLiteral("piezas.xlsx"));
    ASSERT_TRUE(modulo->ExportarRegistrosAExcel(*datos, nullptr, xlsx,
                                                QStringLiteral("SinDialogo,Silenciosa")));
    xlsxtest::Hoja hoja;
    QString error;
    ASSERT_TRUE(xlsxtest::LeerHoja(xlsx, hoja, error)) << error.toStdString();
    QList<Fila> deXlsx;
    for (int f = 1; f <= hoja.filas; ++f) {
        if (!hoja.celda(f, 1).numero)
            continue; // the titles
        deXlsx.append({hoja.celda(f, 1).valor.toInt(), hoja.celda(f, 2).valor,
                       hoja.celda(f, 3).valor.toDouble()});
    }

    ASSERT_EQ(dePdf.size(), 40);
    EXPECT_EQ(dePdf.first().codigo, 40);
    EXPECT_EQ(deCsv, dePdf);
    EXPECT_EQ(deXlsx, dePdf);
}

// A custom report's run: its SQL built from the definition, a list variable, two numbers and a
// text holding a quote, all bound; the listing takes its group and sums from the definition and
// the group column is not printed as a column.
TEST_P(ListadoInformeDb, InformePersonalizadoConVariablesYGrupo)
{
    DefinicionInforme d;
    d.Tablas = {QStringLiteral("PIEZA")};
    d.Columnas = {QStringLiteral("PIEZA.Familia"), QStringLiteral("PIEZA.Codigo"),
                  QStringLiteral("PIEZA.Peso")};
    d.Restricciones = {QStringLiteral("PIEZA.Familia IN ( :*Familias )"),
                       QStringLiteral("PIEZA.Codigo >= :#Desde"),
                       QStringLiteral("PIEZA.Codigo <= :#Hasta"),
                       QStringLiteral("PIEZA.Descripcion <> :$Excluida"),
                       QStringLiteral("PIEZA.Codigo <> :#Desde")};
    d.Ordenacion = {QStringLiteral("PIEZA.Familia"), QStringLiteral("PIEZA.Codigo")};
    d.Grupos = {QStringLiteral("PIEZA.Familia")};
    d.Sumatorios = {QStringLiteral("PIEZA.Peso")};
    d.FormatoColumnas = QStringLiteral("-1|40|60|");
    d.Opciones = QStringLiteral("FormatoColumnar,");

    auto datos = std::make_unique<TOKTQuery>();
    datos->SetName(QStringLiteral("QryConsultasSQL"));
    datos->SetDatabaseName(QStringLiteral("OKTPDX"));
    AbrirConsultaInforme(*datos, d,
                         {{QStringLiteral("Familias"), QStringLiteral("FamA,,FamC")},
                          {QStringLiteral("Desde"), QStringLiteral("5")},
                          {QStringLiteral("Hasta"), QStringLiteral("45")},
                          {QStringLiteral("Excluida"), QStringLiteral("Pieza7' OR '1'='1")}});
    QStringList codigos;
    for (datos->First(); !datos->Eof(); datos->Next())
        codigos.append(datos->FieldByName(QStringLiteral("Codigo"))->AsString());
    // FamA holds 1 to 20 and FamC 41 to 60; 5 is left out by the repeated variable; the text
    // with its quote is one value, which no row holds.
    QStringList esperados;
    for (int c = 6; c <= 20; ++c)
        esperados.append(QString::number(c));
    for (int c = 41; c <= 45; ++c)
        esperados.append(QString::number(c));
    EXPECT_EQ(codigos, esperados);

    TfGENELPRO listado;
    listado.DataSet = datos.get();
    AjustarListadoInforme(listado, QStringLiteral("Piezas por familia"), d, false);
    const QString texto = PaginasPDF(pdf(listado)).join(u'\n');
    const double sumaC =
        db->execute(QStringLiteral("SELECT SUM(Peso) FROM PIEZA WHERE Codigo BETWEEN 41 AND 45"))
            .value(0, 0)
            .toDouble();
    EXPECT_TRUE(texto.contains(QStringLiteral("Piezas por familia")));
    EXPECT_TRUE(texto.contains(plat::regional::formatFloat(mascara(), sumaC)))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Pieza5 ")));
}

// Texts in any script print from the listing's own PDF output and from the module's print
// service alike, and pdftotext reads every one back exactly, in its row, beside its code.
TEST_P(ListadoInformeDb, CualquierEscrituraSeLeeDelPDF)
{
    const QStringList textos = {
        QStringLiteral("Ωμέγα αντίσταση"), QStringLiteral("東京 部品"),
        QStringLiteral("Łódź Őrség ł"),    QStringLiteral("한국어 カタカナ"),
        QStringLiteral("Ελληνικά 中文 ñ"), QStringLiteral("Año € ü"),
    };
    for (int i = 0; i < textos.size(); ++i) {
        db->execute(QStringLiteral("INSERT INTO PIEZA (Codigo, Familia, Descripcion) "
                                   "VALUES (?, 'FamU', ?)"),
                    {101 + i, textos[i]});
    }
    const HerramientasInformesModulo guardadas = HerramientasInformes();
    RegistroModulos modulos;
    modulos.Registrar(std::make_unique<ModuloSistemaInformes>());
    modulos.InstalarServicios();

    auto datos = consulta(
        QStringLiteral("SELECT Codigo, Descripcion FROM PIEZA WHERE Codigo > 100 ORDER BY Codigo"));
    TfGENELPRO listado;
    listado.DataSet = datos.get();
    listado.Titulo = QStringLiteral("Κατάλογος 部品一覧");

    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(carpeta.filePath(QStringLiteral("servicio.pdf")));
    HerramientasInformes().GenerarPaginas(listado.Informe(), impresora);
    HerramientasInformes() = guardadas;

    for (const QString &archivo :
         {pdf(listado), carpeta.filePath(QStringLiteral("servicio.pdf"))}) {
        SCOPED_TRACE(archivo.toStdString());
        ASSERT_TRUE(PdfValido(archivo));
        const QList<CajaPalabra> palabras = Palabras(archivo);
        EXPECT_EQ(Buscar(palabras, QStringLiteral("Κατάλογος")).size(), 1);
        EXPECT_EQ(Buscar(palabras, QStringLiteral("部品一覧")).size(), 1);
        for (int i = 0; i < textos.size(); ++i) {
            const QList<CajaPalabra> codigo = Buscar(palabras, QString::number(101 + i));
            ASSERT_EQ(codigo.size(), 1) << 101 + i;
            // The words right of the code on its line, in order (rows lie 11 points apart; a
            // reader puts the top of a word by its face's ascent).
            QStringList fila;
            for (const CajaPalabra &p : palabras) {
                if (p.pagina == codigo[0].pagina && std::abs(p.yMin - codigo[0].yMin) < 4 &&
                    p.xMin > codigo[0].xMax)
                    fila << p.texto;
            }
            EXPECT_EQ(fila.join(u' '), textos[i]);
        }
    }
}

// A text cut at its column's edge on the page reaches that edge in the PDF too, in a face with no
// standard twin (DejaVu Sans, as "MS Sans Serif" or Verdana resolve without the print module's
// substitutions): the PDF draws the face the page was measured with.
TEST_P(ListadoInformeDb, ElTextoLlenaSuColumnaEnElPDF)
{
    db->execute(QStringLiteral("INSERT INTO PIEZA (Codigo, Familia, Descripcion) VALUES (201, "
                               "'FamZ', ?)"),
                {QStringLiteral("Descripción larga de una pieza que no cabe entera en la columna "
                                "del listado")});
    auto datos = consulta(
        QStringLiteral("SELECT Codigo, Descripcion, Familia FROM PIEZA WHERE Codigo = 201"));
    TfGENELPRO listado;
    listado.DataSet = datos.get();
    listado.FormatoColumnas = QStringLiteral("1|1|1");
    for (const QString &familia : {QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")}) {
        SCOPED_TRACE(familia.toStdString());
        listado.LBFont = QFont(familia);
        const QList<CajaPalabra> palabras = Palabras(pdf(listado));
        const QList<CajaPalabra> codigo = Buscar(palabras, QStringLiteral("201"));
        const QList<CajaPalabra> cabecera = Buscar(palabras, QStringLiteral("Familia"));
        ASSERT_EQ(codigo.size(), 1);
        ASSERT_EQ(cabecera.size(), 1);
        double fin = 0;
        for (const CajaPalabra &p : palabras) {
            if (std::abs(p.yMin - codigo[0].yMin) < 4 && p.xMin > codigo[0].xMax &&
                p.xMin < cabecera[0].xMin)
                fin = std::max(fin, p.xMax);
        }
        // Cut before the character that would cross the edge: short of the next column by less
        // than one character and the gap between columns.
        EXPECT_LE(fin, cabecera[0].xMin);
        EXPECT_GE(fin, cabecera[0].xMin - 12);
    }
}
