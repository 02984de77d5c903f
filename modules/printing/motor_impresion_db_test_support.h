#pragma once

// The print engine's database tests: company 1 with IMPRESO, the engine's work tables filled
// with orders and their lines, and the readers of the PDFs it writes (poppler's pdftotext, qpdf).
#include "base/errors.h"
#include "common/valores_servicios.h"
#include "data/table.h"
#include "printing/motor_impresion.h"
#include "services/bases_datos_db_test_support.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace motor_impresion_prueba {

// Header, 38 line slots a page (60 to 250 by 5), a carried-totals footer, a document footer and
// a page footer. FIN is filled in by each test.
inline const char *const kFormatoOrden = R"([SISTEMA]
Margenes=10;10
AlturaLinea=5
InicioLineas=60
FinLineas=FIN
[CABECERA]
Font=Arial;12;Negro;Negrita
Text=0;10;0;Orden de fabricación;I
Camp=60;10;0;NumeroOrden;I
Vari=150;10;30;NumeroPagina;D
Rect=0;50;190;255;1;Negro
[LINEAS]
Font=Arial;9
Camp=0;0;0;Linea;I
Camp=20;0;0;Descripcion;I
[PIESUMAYSIGUE]
Text=0;258;0;Suma y sigue;I
Suma=150;258;30;Cantidad;D
[PIE]
Text=0;265;0;Fin del documento;I
Suma=150;265;30;Cantidad;D
[PIEPAGINA]
Text=0;280;0;Pie de página;I
)";

// The text of each page of a PDF, by pdftotext.
inline QStringList PaginasPDF(const QString &Archivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Archivo, QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

// Where pdftotext finds a word: left and top in millimetres, and its page from 1; page 0 when it
// is not found.
struct PalabraPDF
{
    double x = 0;
    double arriba = 0;
    int pagina = 0;
};
inline PalabraPDF BuscarPalabra(const QString &Archivo, const QString &Palabra)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Archivo, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression palabra(QStringLiteral(
        R"re(<page |<word xMin="([-\d.]+)" yMin="([-\d.]+)"[^>]*>([^<]*)</word>)re"));
    int pagina = 0;
    for (auto it = palabra.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++pagina;
        } else if (m.captured(3) == Palabra) {
            constexpr double kMmPorPunto = 25.4 / 72;
            return {m.captured(1).toDouble() * kMmPorPunto, m.captured(2).toDouble() * kMmPorPunto,
                    pagina};
        }
    }
    return {};
}

// The runs of dark and light pixels along a row or a column of a page image, from its first dark
// pixel to its last, and how many pixels on the way were neither plainly dark nor plainly light
// (the grey of an edge that falls inside a pixel).
struct Tramos
{
    std::vector<int> anchos;
    int grises = 0;
};

inline Tramos TramosLinea(const QImage &Pagina, QPoint Desde, QPoint Paso, int Pixeles)
{
    std::vector<int> grises;
    for (int i = 0; i < Pixeles; ++i)
        grises.push_back(qGray(Pagina.pixel(Desde + i * Paso)));
    const auto oscuro = [](int g) { return g < 128; };
    const auto primero = std::find_if(grises.begin(), grises.end(), oscuro);
    const auto ultimo = std::find_if(grises.rbegin(), grises.rend(), oscuro).base();
    Tramos t;
    for (auto p = primero; p < ultimo; ++p) {
        t.grises += *p > 16 && *p < 240 ? 1 : 0;
        if (p == primero || oscuro(*p) != oscuro(*(p - 1)))
            t.anchos.push_back(0);
        ++t.anchos.back();
    }
    return t;
}

inline bool PdfValido(const QString &Archivo)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), Archivo});
    p.waitForFinished(60000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs Motor's print and cancels it, as the user's Cancelar does, once Paginas pages are drawn;
// the cancel flag is cleared afterwards. Answers whether the run saw the cancel.
inline bool ImprimirCancelandoTrasPaginas(TfGENELIMP &Motor, int Paginas)
{
    QTimer cancelar;
    QObject::connect(&cancelar, &QTimer::timeout, [&] {
        if (Motor.ContadorPaginas() >= Paginas)
            Servicios().ListadoCancelado = true;
    });
    cancelar.start(0);
    Motor.ImprimirDocumento();
    const bool cancelado = Servicios().ListadoCancelado;
    Servicios().ListadoCancelado = false;
    return cancelado;
}

} // namespace motor_impresion_prueba

using namespace motor_impresion_prueba;

class MotorImpresionDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        empresa(1);
        Servicios().EmpresaActual = 1;
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("IMPRESO"), QStringLiteral("Database"),
                                              QString()));
        protocolo = ProtocoloImpreso();
        ProtocoloImpreso() = GlobalesImpreso();
        ProtocoloImpreso().CodigoImpresoActual = QStringLiteral("OT");
        ProtocoloImpreso().OmitirDialogoImpresora = true;
        ASSERT_TRUE(carpeta.isValid());
        presentador->clear();
    }

    void TearDown() override
    {
        ProtocoloImpreso() = protocolo;
        Servicios().ListadoCancelado = false;
        BasesDatosDbTest::TearDown();
    }

    void formato(const QString &Codigo, const QString &Instrucciones,
                 const QString &Formato = QStringLiteral("A4"),
                 const QString &Modo = QStringLiteral("Grafico"))
    {
        empresaActual().execute(
            QStringLiteral("INSERT INTO IMPRESO (Codigo, Descripcion, Modo, Formato, "
                           "Instrucciones) VALUES (?, ?, ?, ?, ?)"),
            {Codigo, QStringLiteral("Orden de fabricación"), Modo, Formato, Instrucciones});
    }

    void formatoOrden(int FinLineas)
    {
        formato(QStringLiteral("OT"),
                QString::fromUtf8(kFormatoOrden)
                    .replace(QStringLiteral("FIN"), QString::number(FinLineas)));
    }

    // The engine's work tables, filled with Ordenes orders of Lineas lines each.
    void llenar(TfGENELIMP &Motor, const QStringList &Ordenes, int Lineas)
    {
        ASSERT_TRUE(form().CreacionTablaOK(
            *Motor.Temporal,
            QStringLiteral("Tabla Temporal\r\n/C/1/NumeroOrden/ftString/29/*\r\n"
                           "/C/2/CodigoImpreso/ftString/20/\r\n"
                           "/C/3/NumeroCopias/ftSmallint/0/\r\n"
                           "/I/1/<Primary>/NumeroOrden"),
            -1));
        ASSERT_TRUE(form().CreacionTablaOK(
            *Motor.LTemporal,
            QStringLiteral("Tabla Temporal 2\r\n/C/1/NumeroOrden/ftString/29/*\r\n"
                           "/C/2/Linea/ftSmallint/0/*\r\n/C/3/LineaMemo/ftSmallint/0/*\r\n"
                           "/C/4/Descripcion/ftString/60/\r\n/C/5/Cantidad/ftFloat/0/\r\n"
                           "/I/1/<Primary>/NumeroOrden;Linea;LineaMemo"),
            -1));
        // The work tables live in the general database, the station's own.
        plat::sql::Connection &c = *Motor.Temporal->Connection();
        for (const QString &orden : Ordenes) {
            c.execute(QStringLiteral("INSERT INTO ") + Motor.Temporal->TableName() +
                          QStringLiteral(" (NumeroOrden, CodigoImpreso) VALUES (?, 'Por Defecto')"),
                      {orden});
            for (int l = 1; l <= Lineas; ++l)
                c.execute(QStringLiteral("INSERT INTO ") + Motor.LTemporal->TableName() +
                              QStringLiteral(" (NumeroOrden, Linea, LineaMemo, Descripcion, "
                                             "Cantidad) VALUES (?, ?, 0, ?, 2)"),
                          {orden, l, QStringLiteral("Operación %1 €").arg(l)});
        }
        Motor.Temporal->Open();
        Motor.LTemporal->SetIndexFieldNames(QStringLiteral("NumeroOrden;Linea;LineaMemo"));
        Motor.LTemporal->SetMasterFields(QStringLiteral("NumeroOrden"));
        Motor.LTemporal->Open();
    }

    QString pdf(const QString &Nombre) const { return carpeta.filePath(Nombre); }

    GlobalesImpreso protocolo;
    QTemporaryDir carpeta;
};
