// The print engine's layout and data elements on each database engine: fields with their
// formats, linked tables through Conexion lines, analysis groups, expressions, joined texts,
// running totals, memos wrapped into continuation rows, run variables, pictures from fields and
// raw printer codes; printed to PDF files (and to a printer writing one) and read back with
// poppler's pdftotext.
#include "printing/motor_impresion_db_test_support.h"
#include "services/lecturas_fallidas_db_test_support.h"

#include "barcode/lectores_codigos.h"

#include "common/valores_servicios.h"
#include "data/table.h"

#include "datamodule/modulo_datos.h"

#include "base/clock.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>

namespace {

// A word pdftotext finds: its page from 1 and its box in millimetres.
struct Palabra
{
    int pagina = 0;
    double x = 0;
    double arriba = 0;
    QString texto;
    double derecha = 0;
};

QList<Palabra> Palabras(const QString &Archivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Archivo, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression palabra(QStringLiteral(
        R"re(<page |<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)"[^>]*>([^<]*)</word>)re"));
    QList<Palabra> palabras;
    int pagina = 0;
    constexpr double kMmPorPunto = 25.4 / 72;
    for (auto it = palabra.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page")))
            ++pagina;
        else
            palabras.append({pagina, m.captured(1).toDouble() * kMmPorPunto,
                             m.captured(2).toDouble() * kMmPorPunto,
                             m.captured(4)
                                 .replace(QLatin1String("&amp;"), QLatin1String("&"))
                                 .replace(QLatin1String("&lt;"), QLatin1String("<"))
                                 .replace(QLatin1String("&gt;"), QLatin1String(">")),
                             m.captured(3).toDouble() * kMmPorPunto});
    }
    return palabras;
}

// What a page prints on the line of a marker word, right of it (words joined by blanks); a
// missing marker gives "(sin marca)".
QString ALaDerecha(const QList<Palabra> &Todas, const QString &Marca, int Pagina = 1)
{
    const Palabra *marca = nullptr;
    for (const Palabra &p : Todas) {
        if (p.pagina == Pagina && p.texto == Marca) {
            marca = &p;
            break;
        }
    }
    if (!marca)
        return QStringLiteral("(sin marca)");
    QList<Palabra> linea;
    for (const Palabra &p : Todas) {
        if (p.pagina == Pagina && std::abs(p.arriba - marca->arriba) < 1.5 && p.x > marca->x + 0.1)
            linea.append(p);
    }
    std::sort(linea.begin(), linea.end(),
              [](const Palabra &a, const Palabra &b) { return a.x < b.x; });
    QStringList textos;
    for (const Palabra &p : std::as_const(linea))
        textos.append(p.texto);
    return textos.join(u' ');
}

QList<Palabra> Buscar(const QList<Palabra> &Todas, const QString &Texto)
{
    QList<Palabra> halladas;
    for (const Palabra &p : Todas) {
        if (p.texto == Texto)
            halladas.append(p);
    }
    return halladas;
}

// Pictures of a PDF, by poppler's pdfimages (one line each after its two header lines).
int ImagenesPDF(const QString &Archivo)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Archivo});
    p.waitForFinished(60000);
    const QStringList lineas =
        QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return std::max<int>(0, int(lineas.size()) - 2);
}

QByteArray ImagenPNG(const QColor &Color)
{
    QImage imagen(40, 20, QImage::Format_RGB32);
    imagen.fill(Color);
    QByteArray datos;
    QBuffer b(&datos);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "PNG");
    return datos;
}

QDateTime Momento(int Anyo, int Mes, int Dia, int Hora = 0, int Minuto = 0)
{
    return QDateTime(QDate(Anyo, Mes, Dia), QTime(Hora, Minuto));
}

} // namespace

class ElementosImpresoDb : public MotorImpresionDb
{
protected:
    void TearDown() override
    {
        Servicios().CamposNoVisiblesUsuario.clear();
        Servicios().NombreEmpresaActual.clear();
        MotorImpresionDb::TearDown();
    }

    // The work tables with the columns these tests print: one header row OF-1 (with every
    // kind of field) and its line rows.
    void tablas(TfGENELIMP &Motor, const QList<QVariantList> &Lineas,
                const QString &Notas = QString(), int Copias = 1)
    {
        ASSERT_TRUE(form().CreacionTablaOK(
            *Motor.Temporal,
            QStringLiteral("Tabla Temporal\r\n/C/1/NumeroOrden/ftString/29/*\r\n"
                           "/C/2/CodigoImpreso/ftString/20/\r\n/C/3/NumeroCopias/ftSmallint/0/\r\n"
                           "/C/4/FechaCero/ftDateTime/0/\r\n/C/5/HoraInicio/ftDateTime/0/\r\n"
                           "/C/6/Fecha/ftDateTime/0/\r\n/C/7/Importe/ftFloat/0/\r\n"
                           "/C/8/Negativo/ftFloat/0/\r\n/C/9/Cantidad/ftInteger/0/\r\n"
                           "/C/10/Palabras/ftString/60/\r\n/C/11/Ano/ftString/10/\r\n"
                           "/C/12/CodigoArticulo/ftString/30/\r\n/C/13/Referencia/ftString/30/\r\n"
                           "/C/14/Version/ftString/10/\r\n"
                           "/C/15/FactorConversionCompra/ftFloat/0/\r\n"
                           "/C/16/Notas/ftMemo/0/\r\n/C/17/Cero/ftInteger/0/\r\n"
                           "/C/18/Imagen/ftBlob/0/\r\n/C/19/ArchivoImagen/ftString/200/\r\n"
                           "/I/1/<Primary>/NumeroOrden"),
            -1));
        ASSERT_TRUE(form().CreacionTablaOK(
            *Motor.LTemporal,
            QStringLiteral("Tabla Temporal 2\r\n/C/1/NumeroOrden/ftString/29/*\r\n"
                           "/C/2/Linea/ftSmallint/0/*\r\n/C/3/LineaMemo/ftSmallint/0/*\r\n"
                           "/C/4/Descripcion/ftString/60/\r\n/C/5/Cantidad/ftFloat/0/\r\n"
                           "/C/6/Observaciones/ftMemo/0/\r\n/C/7/Instrucciones/ftString/60/\r\n"
                           "/I/1/<Primary>/NumeroOrden;Linea;LineaMemo"),
            -1));
        plat::sql::Connection &c = *Motor.Temporal->Connection();
        c.execute(QStringLiteral("INSERT INTO ") + Motor.Temporal->TableName() +
                      QStringLiteral(
                          " (NumeroOrden, CodigoImpreso, NumeroCopias, FechaCero, HoraInicio, "
                          "Fecha, Importe, Negativo, Cantidad, Palabras, Ano, CodigoArticulo, "
                          "Referencia, Version, FactorConversionCompra, Notas, Cero, Imagen, "
                          "ArchivoImagen) VALUES ('OF-1', 'Por Defecto', ?, ?, ?, ?, 10, "
                          "-1234.5, 7, 'uno;dos;tres', '2026', 'A1', 'OF:1001/20', '3', 2.5, ?, "
                          "0, ?, ?)"),
                  {Copias, Momento(1899, 12, 30), Momento(1899, 12, 30, 8, 30), Momento(2024, 3, 5),
                   Notas, ImagenPNG(Qt::red), carpeta.filePath(QStringLiteral("logo.png"))});
        for (const QVariantList &l : Lineas)
            c.execute(QStringLiteral("INSERT INTO ") + Motor.LTemporal->TableName() +
                          QStringLiteral(" (NumeroOrden, Linea, LineaMemo, Descripcion, Cantidad, "
                                         "Observaciones, Instrucciones) VALUES "
                                         "('OF-1', ?, 0, ?, ?, ?, ?)"),
                      l);
        Motor.Temporal->Open();
        Motor.LTemporal->SetIndexFieldNames(QStringLiteral("NumeroOrden;Linea;LineaMemo"));
        Motor.LTemporal->SetMasterFields(QStringLiteral("NumeroOrden"));
        Motor.LTemporal->Open();
    }

    // The company's tables the linked fields and analysis groups read, with their rows.
    void tablasEmpresa()
    {
        for (const char *tabla :
             {"ARTICULO", "UDADINT", "DOCUTRON", "GRANTAB", "GRANALIS", "BLOBTAB"})
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        plat::sql::Connection &e = empresaActual();
        e.execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, "
                                 "FactorConversionCompra) VALUES ('A1', 'Tornillo', 4), "
                                 "('A2', 'Arandela', 6)"));
        e.execute(QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, Descripcion) VALUES "
                                 "(1001, '10', 'Cortar'), (1001, '20', 'Soldar')"));
        e.execute(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre) VALUES "
                                 "('ORDENF', 'OF-1|2', 'anterior.pdf'), "
                                 "('ORDENF', 'OF-1|3', 'plano.pdf')"));
        e.execute(QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) "
                                 "VALUES ('FERR', 'FAMILIA', 'Ferretería'), "
                                 "('NORTE', 'ZONA', 'Zona norte')"));
        e.execute(QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) "
                                 "VALUES ('ARTICULO', 'A1', 'FERR'), ('ARTICULO', 'A1', 'NORTE')"));
        e.execute(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, "
                                 "Objeto) VALUES ('ARTICULO', 'A1', 'FOTO', ?)"),
                  {ImagenPNG(Qt::blue)});
    }

    // Prints the engine's documents to a PDF and gives its words.
    QList<Palabra> imprimir(TfGENELIMP &Motor, const QString &Nombre)
    {
        Motor.ImpresoraIncondicional = QStringLiteral("PDF:") + pdf(Nombre);
        Motor.ImprimirDocumento();
        EXPECT_TRUE(PdfValido(pdf(Nombre))) << Nombre.toStdString();
        return Palabras(pdf(Nombre));
    }
};

INSTANTIATE_FOR_ENGINES(ElementosImpresoDb);

// Every kind of value in the header, each printed right of a marker: dates, times, numbers with
// and without masks, parts of a text, names written with "ñ" and "-", fields that do not exist,
// linked tables (plain, through a named link, through a document reference, the documents'
// composite key), analysis groups, expressions and joined texts.
TEST_P(ElementosImpresoDb, CadaValorSeImprimeConSuFormato)
{
    struct Caso
    {
        const char *marca;
        const char *elemento; // printed at x 60 on the marker's line
        const char *esperado;
    };
    const std::vector<Caso> casos = {
        {"C01", "Camp=60;Y;0;FechaCero;I", ""},
        {"C02", "Camp=60;Y;0;HoraInicio;I", "08:30:00"},
        {"C03", "Camp=60;Y;0;Fecha;I", "05/03/2024"},
        {"C04", "Camp=60;Y;0;Negativo;I;#,##0.00;(#,##0.00);", "(1.234,50)"},
        {"C05", "Camp=60;Y;0;Importe;I;#,##0.00;;cero", "10,00"},
        {"C06", "Camp=60;Y;0;Cantidad;I;000", "007"},
        {"C07", "Camp=60;Y;0;Cantidad;I", "7"},
        {"C08", "Camp=60;Y;0;Palabras,2;I", "dos"},
        {"C09", "Camp=60;Y;0;Año;I", "2026"},
        {"C10", "Camp=60;Y;0;Codigo-Articulo;I", "A1"},
        {"C11", "Camp=60;Y;0;NoExiste;I", ""},
        {"C12", "Camp=60;Y;0;ARTICULO.Descripcion;I", "Tornillo"},
        {"C13", "Camp=60;Y;0;ARTICULO.Otro.Descripcion;I", "Arandela"},
        {"C14", "Camp=60;Y;0;ARTICULO.NoExiste;I", ""},
        {"C15", "Camp=60;Y;0;UDADINT.Descripcion;I", "Soldar"},
        {"C16", "Camp=60;Y;0;DOCUTRON.Nombre;I", "plano.pdf"},
        {"C17", "Camp=60;Y;0;GrupoAnalisis01;I", "FERR"},
        {"C18", "Camp=60;Y;0;GrupoAnalisis02;I", "NORTE"},
        {"C19", "Camp=60;Y;0;GrupoAnalisis03;I", ""},
        {"C20", "Expr=60;Y;0;Importe / Cero;I;0.00", "0,00"},
        {"C21", "Expr=60;Y;0;-1 + Importe;I;0", "9"},
        {"C22", "Expr=60;Y;0;2 + 3 * 4;I;0", "20"},
        {"C23", "Expr=60;Y;0;Importe*2;I;0", "0"},
        {"C24", "Expr=60;Y;0;ARTICULO.FactorConversionCompra x Cantidad;I;0", "28"},
        {"C25", "Expr=60;Y;0;10 - -2,5;I;0.0", "12,5"},
        {"C26", "Conc=60;Y;0;NumeroOrden + \" / \" + ARTICULO.Descripcion + \" \\+1\";I",
         "OF-1 / Tornillo +1"},
        {"C27", "Conc=60;Y;0;NumeroOrden + NoExiste;I", ""},
        {"C28", "Vari=60;Y;0;NombreEmpresa;I", "Talleres Norte"},
        {"C29", "Vari=60;Y;0;FechaImpresion;I", "14/12/2026"},
        {"C30", "Vari=60;Y;0;FechaYHoraImpresion;I", "14/12/2026 9:05:00"},
        {"C31", "Vari=60;Y;0;Desconocida;I", ""},
        {"C32", "Camp=60;Y;0;NOHAY.Descripcion;I", ""},
        {"C33", "Camp=60;Y;0;ARTICULO--x.Descripcion;I", ""},
        {"C34", "Conc=60;Y;0;\"[\" + ARTICULO.NoExiste + \"]\";I", "[]"},
    };
    QString texto = QStringLiteral("[SISTEMA]\n"
                                   "Conexion=ARTICULO>CodigoArticulo\n"
                                   "Conexion=ARTICULO.Otro>\"A2\"\n"
                                   "Conexion=UDADINT>Referencia\n"
                                   "Conexion=DOCUTRON>\"ORDENF\";NumeroOrden+\"|\"+Version\n"
                                   "GrupoAnalisis01=ARTICULO,FAMILIA,CodigoArticulo\n"
                                   "GrupoAnalisis02=ARTICULO,ZONA,CodigoArticulo\n"
                                   "GrupoAnalisis01=ARTICULO,ZONA,CodigoArticulo\n"
                                   "GrupoAnalisis03=ARTICULO,FAMILIA,NoExiste\n"
                                   "[CABECERA]\nFont=Arial;9\n");
    for (size_t i = 0; i < casos.size(); ++i) {
        const QString y = QString::number(10 + 8 * int(i));
        texto += QStringLiteral("Text=0;%1;0;%2;I\n").arg(y, QString::fromUtf8(casos[i].marca));
        texto +=
            QString::fromUtf8(casos[i].elemento).replace(QStringLiteral(";Y;"), u';' + y + u';') +
            u'\n';
    }
    formato(QStringLiteral("OT"), texto);
    tablasEmpresa();
    Servicios().NombreEmpresaActual = QStringLiteral("Talleres Norte");
    const plat::ScopedClock reloj(plat::DateTime(46370.0 + 9.0 / 24 + 5.0 / 1440)); // 9:05

    TfGENELIMP motor;
    tablas(motor, {});
    const QList<Palabra> palabras = imprimir(motor, QStringLiteral("valores.pdf"));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    for (const Caso &caso : casos)
        EXPECT_EQ(ALaDerecha(palabras, QString::fromUtf8(caso.marca)),
                  QString::fromUtf8(caso.esperado))
            << caso.marca << " " << caso.elemento;

    // The tables of linked fields stay open for the engine's life; once freed (the preview
    // closing) the next run opens them again.
    motor.LiberarTablasVinculadas();
    const QList<Palabra> otra = imprimir(motor, QStringLiteral("valores2.pdf"));
    EXPECT_EQ(ALaDerecha(otra, QStringLiteral("C12")), QStringLiteral("Tornillo"));
    EXPECT_EQ(ALaDerecha(otra, QStringLiteral("C16")), QStringLiteral("plano.pdf"));
}

// A provisional document of a company under the fiscal rules carries no invoice title: a header
// text that is only the word prints nothing, the word among others prints unchanged, and the
// line section is not touched. Without "PROVISIONAL" the title prints.
TEST_P(ElementosImpresoDb, DocumentoProvisionalSinTituloDeFactura)
{
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("PARAGENE"), QStringLiteral("Database"),
                                          QString()));
    empresaActual().execute(QStringLiteral("INSERT INTO PARAGENE (IdRegistro) VALUES (1)"));
    const QString opciones = Servicios().OpcionesModoDemo;
    Servicios().OpcionesModoDemo = QStringLiteral("TicketBAIDemo");
    TModuloDatos modulo(&plat::Component::Application());
    modulo.OrganismoTributarioDemo = QStringLiteral("Gipuzkoa");
    modulo.ParamGenerales->Close();
    modulo.ParamGenerales->Open();
    ASSERT_EQ(modulo.ParamGenerales->FieldByName(QStringLiteral("TieneTicketBAI"))->AsString(),
              QStringLiteral("SI"));
    presentador->clear();
    formato(QStringLiteral("OT"), QStringLiteral("[SISTEMA]\nAlturaLinea=5\nInicioLineas=60\n"
                                                 "FinLineas=250\n[CABECERA]\n"
                                                 "Text=0;10;0;T1;I\nText=20;10;0;  FACTURA ;I\n"
                                                 "Text=0;20;0;T2;I\nText=20;20;0;F r a.;I\n"
                                                 "Text=0;30;0;T3;I\n"
                                                 "Text=20;30;0;FACTURA SIMPLIFICADA;I\n"
                                                 "[LINEAS]\nText=0;0;0;T4;I\n"
                                                 "Text=20;0;0;Factura;I\n"));
    for (const bool provisional : {true, false}) {
        ProtocoloImpreso().TextoCuerpoImpreso =
            provisional ? QStringLiteral("Provisional") : QString();
        TfGENELIMP motor;
        tablas(motor, {{1, QStringLiteral("x"), 1, QString(), QString()}});
        const QList<Palabra> p =
            imprimir(motor, QStringLiteral("provisional%1.pdf").arg(int(provisional)));
        EXPECT_EQ(ALaDerecha(p, QStringLiteral("T1")),
                  provisional ? QString() : QStringLiteral("FACTURA"));
        EXPECT_EQ(ALaDerecha(p, QStringLiteral("T2")),
                  provisional ? QString() : QStringLiteral("F r a."));
        EXPECT_EQ(ALaDerecha(p, QStringLiteral("T3")), QStringLiteral("FACTURA SIMPLIFICADA"));
        EXPECT_EQ(ALaDerecha(p, QStringLiteral("T4")), QStringLiteral("Factura"));
    }
    Servicios().OpcionesModoDemo = opciones;
}

// Fields hidden from the signed-on user print nothing, in the printed table and in a linked one.
TEST_P(ElementosImpresoDb, CamposOcultosTambienEnTablasVinculadas)
{
    formato(QStringLiteral("OT"),
            QStringLiteral("[SISTEMA]\nConexion=ARTICULO>CodigoArticulo\n"
                           "[CABECERA]\n"
                           "Text=0;10;0;H1;I\n"
                           "Camp=60;10;0;FactorConversionCompra;I;0.0\n"
                           "Text=0;20;0;H2;I\n"
                           "Camp=60;20;0;ARTICULO.FactorConversionCompra;I;0\n"
                           "Text=0;30;0;H3;I\n"
                           "Camp=60;30;0;ARTICULO.Descripcion;I\n"));
    tablasEmpresa();
    for (const bool ocultos : {false, true}) {
        Servicios().CamposNoVisiblesUsuario = ocultos ? QStringLiteral("Factor,") : QString();
        TfGENELIMP motor;
        tablas(motor, {});
        const QList<Palabra> p = imprimir(motor, QStringLiteral("ocultos%1.pdf").arg(int(ocultos)));
        EXPECT_EQ(ALaDerecha(p, QStringLiteral("H1")), ocultos ? QString() : QStringLiteral("2,5"));
        EXPECT_EQ(ALaDerecha(p, QStringLiteral("H2")), ocultos ? QString() : QStringLiteral("4"));
        EXPECT_EQ(ALaDerecha(p, QStringLiteral("H3")), QStringLiteral("Tornillo"));
    }
}

// A memo of five lines in the line section with AlturaLinea 5: its first line on the row's slot
// and four continuation rows in the next slots, the next line row after them. Printing the
// document again (a second run of the engine, and a second copy on the printer) gives the same
// five lines, not nine.
TEST_P(ElementosImpresoDb, MemoEnLineasOcupaFilasDeContinuacion)
{
    formato(QStringLiteral("OT"), QStringLiteral("[SISTEMA]\nAlturaLinea=5\nInicioLineas=60\n"
                                                 "FinLineas=250\n[CABECERA]\n"
                                                 "Vari=0;10;0;OriginalCopia,Original,Duplicado;I\n"
                                                 "[LINEAS]\nFont=Arial;9\n"
                                                 "Camp=0;0;0;Descripcion;I\n"
                                                 "Camp=40;0;120;Observaciones;0;I\n"));
    const QString memo = QStringLiteral("Primera\r\nSegunda\r\nTercera\r\nCuarta\r\nQuinta");
    TfGENELIMP motor;
    tablas(motor,
           {{1, QStringLiteral("Fila1"), 1, memo, QString()},
            {2, QStringLiteral("Fila2"), 1, QString(), QString()}},
           QString(), 2);
    const auto comprobar = [&](const QList<Palabra> &p, int Pagina) {
        const QStringList lineas = {QStringLiteral("Primera"), QStringLiteral("Segunda"),
                                    QStringLiteral("Tercera"), QStringLiteral("Cuarta"),
                                    QStringLiteral("Quinta"),  QStringLiteral("Fila2")};
        QList<double> alturas;
        for (const QString &l : lineas) {
            QList<Palabra> h;
            for (const Palabra &w : Buscar(p, l)) {
                if (w.pagina == Pagina)
                    h.append(w);
            }
            ASSERT_EQ(h.size(), 1) << l.toStdString() << " en la página " << Pagina;
            alturas.append(h.at(0).arriba);
        }
        for (int i = 1; i < alturas.size(); ++i)
            EXPECT_NEAR(alturas.at(i) - alturas.at(i - 1), 5.0, 0.3) << i;
        EXPECT_NEAR(Buscar(p, QStringLiteral("Fila1")).value(0).arriba, alturas.at(0), 0.3);
    };
    comprobar(imprimir(motor, QStringLiteral("memo1.pdf")), 1);
    comprobar(imprimir(motor, QStringLiteral("memo2.pdf")), 1);
    EXPECT_EQ(filas(*motor.LTemporal->Connection(),
                    QStringLiteral("SELECT COUNT(*) FROM ") + motor.LTemporal->TableName()),
              QStringList{QStringLiteral("6")});

    // Two copies on the printer: each copy shows the same five lines.
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf(QStringLiteral("copias.pdf")));
    motor.ImpresoraIncondicional.clear();
    motor.UsarImpresora(&impresora);
    motor.ImprimirDocumento();
    const QList<Palabra> p = Palabras(pdf(QStringLiteral("copias.pdf")));
    comprobar(p, 1);
    comprobar(p, 2);
    EXPECT_EQ(ALaDerecha(p, QStringLiteral("Original"), 1), QString());
    EXPECT_EQ(Buscar(p, QStringLiteral("Duplicado")).value(0).pagina, 2);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// A long memo wraps to the element's width; in the header a number of lines of 3 prints three
// lines at most, one line height apart.
TEST_P(ElementosImpresoDb, MemoSeAjustaAlAnchoYEnCabeceraAlNumeroDeLineas)
{
    formato(QStringLiteral("OT"),
            QStringLiteral("[SISTEMA]\nAlturaLinea=5\nInicioLineas=100\nFinLineas=250\n"
                           "[CABECERA]\nFont=Arial;10\nCamp=20;20;0;Notas;3;I\n"
                           "[LINEAS]\nFont=Arial;10\nCamp=20;0;30;Observaciones;0;I\n"));
    QStringList palabras;
    for (int i = 1; i <= 12; ++i)
        palabras.append(QStringLiteral("pal%1").arg(i, 2, 10, QLatin1Char('0')));
    TfGENELIMP motor;
    tablas(motor, {{1, QStringLiteral("x"), 1, palabras.join(u' '), QString()}},
           QStringLiteral("Nota1\r\nNota2\r\nNota3\r\nNota4\r\nNota5"));
    const QList<Palabra> p = imprimir(motor, QStringLiteral("ajuste.pdf"));

    // The header: three lines only, equally spaced by a whole number of millimetres.
    const double y1 = Buscar(p, QStringLiteral("Nota1")).value(0).arriba;
    const double y2 = Buscar(p, QStringLiteral("Nota2")).value(0).arriba;
    const double y3 = Buscar(p, QStringLiteral("Nota3")).value(0).arriba;
    EXPECT_NEAR(y2 - y1, 4.0, 0.3); // the text height of 10 points, in whole millimetres
    EXPECT_NEAR(y3 - y2, y2 - y1, 0.3);
    EXPECT_NEAR(y2 - y1, std::round(y2 - y1), 0.3);
    EXPECT_TRUE(Buscar(p, QStringLiteral("Nota4")).isEmpty());

    // The lines: every word once, in order, left to right then down in slots of 5 mm, none
    // beyond the width of 30 mm.
    double anterior = 0;
    double filaAnterior = 0;
    int filas = 0;
    for (const QString &palabra : std::as_const(palabras)) {
        const QList<Palabra> h = Buscar(p, palabra);
        ASSERT_EQ(h.size(), 1) << palabra.toStdString();
        const Palabra &w = h.at(0);
        EXPECT_GE(w.x, 19.5);
        EXPECT_LT(w.x, 20 + 30);
        if (filas == 0 || std::abs(w.arriba - filaAnterior) > 1) {
            if (filas > 0) {
                EXPECT_NEAR(w.arriba - filaAnterior, 5.0, 0.3) << palabra.toStdString();
            }
            filaAnterior = w.arriba;
            ++filas;
        } else {
            EXPECT_GT(w.x, anterior);
        }
        anterior = w.x;
    }
    EXPECT_GT(filas, 2);
    EXPECT_LT(filas, 12);
}

// Running totals: two footer Suma lines of one name print the same total, a row marked
// "Inst=NoSumaYSigue" adds nothing, and ISum in the page footer starts each page from 0.
TEST_P(ElementosImpresoDb, SumasISumYNoSumaYSigue)
{
    formato(QStringLiteral("OT"), QStringLiteral("[SISTEMA]\nMargenes=10;10\nAlturaLinea=5\n"
                                                 "InicioLineas=60\nFinLineas=80\n"
                                                 "[LINEAS]\nCamp=0;0;0;Descripcion;I\n"
                                                 "[PIESUMAYSIGUE]\n"
                                                 "Text=0;200;0;S1;I\nSuma=30;200;0;Cantidad;I;0\n"
                                                 "Text=0;210;0;S2;I\nSuma=30;210;0;Cantidad;I;0\n"
                                                 "[PIE]\nText=0;220;0;T1;I\n"
                                                 "Suma=30;220;0;Cantidad;I;0\n"
                                                 "[PIEPAGINA]\nISum=Cantidad\n"));
    TfGENELIMP motor;
    QList<QVariantList> lineas;
    for (int l = 1; l <= 7; ++l)
        lineas.append({l, QStringLiteral("L%1").arg(l), 2, QString(),
                       l == 6 ? QStringLiteral("Inst=NoSumaYSigue") : QString()});
    tablas(motor, lineas);
    const QList<Palabra> p = imprimir(motor, QStringLiteral("sumas.pdf"));
    EXPECT_EQ(motor.ContadorPaginas(), 2);
    EXPECT_EQ(ALaDerecha(p, QStringLiteral("S1"), 1), QStringLiteral("8"));
    EXPECT_EQ(ALaDerecha(p, QStringLiteral("S2"), 1), QStringLiteral("8"));
    // Page 2 from 0: lines 5 and 7 (line 6 does not count).
    EXPECT_EQ(ALaDerecha(p, QStringLiteral("T1"), 2), QStringLiteral("4"));
}

// Text rules: the fiscal caption only on the first page of a document, an alignment that needs a
// width, the marker of a memo's last line; the format editor's run prints abbreviated names.
TEST_P(ElementosImpresoDb, TextosSimulacionYPrimeraPagina)
{
    formato(QStringLiteral("OT"), QStringLiteral("[SISTEMA]\nAlturaLinea=5\nInicioLineas=60\n"
                                                 "FinLineas=70\n[CABECERA]\n"
                                                 "Text=0;10;0;QR TRIBUTARIO:;I\n"
                                                 "Text=0;20;0;M1;I\nText=60;20;0;Derecha;D\n"
                                                 "Text=0;30;0;M2;I\n"
                                                 "Text=60;30;80;Fin de parrafo<ULTIMALINEA>;J\n"
                                                 "Text=0;40;0;M3;I\nCamp=60;40;0;NumeroOrden;I\n"
                                                 "Text=0;45;0;M4;I\nExpr=60;45;0;Importe / "
                                                 "Cantidad;I\n"
                                                 "[LINEAS]\nCamp=0;0;0;Descripcion;I\n"));
    TfGENELIMP motor;
    tablas(motor, {{1, QStringLiteral("L1"), 1, QString(), QString()},
                   {2, QStringLiteral("L2"), 1, QString(), QString()},
                   {3, QStringLiteral("L3"), 1, QString(), QString()}});
    const QList<Palabra> p = imprimir(motor, QStringLiteral("textos.pdf"));
    ASSERT_EQ(motor.ContadorPaginas(), 2);
    const QList<Palabra> qr = Buscar(p, QStringLiteral("TRIBUTARIO:"));
    ASSERT_EQ(qr.size(), 1);
    EXPECT_EQ(qr.at(0).pagina, 1);
    // Width 0: "D" prints from x (the margin is 0).
    EXPECT_NEAR(Buscar(p, QStringLiteral("Derecha")).value(0).x, 60, 0.5);
    EXPECT_EQ(ALaDerecha(p, QStringLiteral("M2")), QStringLiteral("Fin de parrafo"));
    EXPECT_LT(Buscar(p, QStringLiteral("parrafo")).value(0).x, 90);
    EXPECT_EQ(ALaDerecha(p, QStringLiteral("M3")), QStringLiteral("OF-1"));

    ProtocoloImpreso().NombreFormLlamadaImpreso = QStringLiteral("fGENEIMPR");
    TfGENELIMP simulado;
    tablas(simulado, {{1, QStringLiteral("L1"), 1, QString(), QString()}});
    const QList<Palabra> s = imprimir(simulado, QStringLiteral("simulado.pdf"));
    EXPECT_EQ(ALaDerecha(s, QStringLiteral("M3")), QStringLiteral("N.Orden"));
    EXPECT_EQ(ALaDerecha(s, QStringLiteral("M4")), QStringLiteral("I.Cantidad"));
    EXPECT_FALSE(Buscar(s, QStringLiteral("Descripcion")).isEmpty());
}

// Pictures from fields: a blob of the header, a file named by a field, and a stored object of a
// linked BLOBTAB row; a field that does not exist leaves its place empty.
TEST_P(ElementosImpresoDb, GrafDeCamposYDeObjetosGuardados)
{
    QImage logo(30, 30, QImage::Format_RGB32);
    logo.fill(Qt::green);
    ASSERT_TRUE(logo.save(carpeta.filePath(QStringLiteral("logo.png")), "PNG"));
    formato(QStringLiteral("OT"),
            QStringLiteral("[SISTEMA]\nConexion=BLOBTAB>\"ARTICULO\";CodigoArticulo;\"FOTO\"\n"
                           "[CABECERA]\nGraf=10;10;40;30;Camp:Imagen\n"
                           "Graf=10;40;40;60;Camp:ArchivoImagen\n"
                           "Graf=10;70;40;90;Camp:BLOBTAB.Objeto\n"
                           "Graf=10;100;40;120;Camp:NoExiste\n"
                           "Text=0;150;0;Fin;I\n"));
    tablasEmpresa();
    TfGENELIMP motor;
    tablas(motor, {});
    imprimir(motor, QStringLiteral("graf.pdf"));
    EXPECT_EQ(ImagenesPDF(pdf(QStringLiteral("graf.pdf"))), 3);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Raw codes reach the printer's text channel as they are, and nothing else draws them.
TEST_P(ElementosImpresoDb, AsciEnviaCodigosSoloALaImpresora)
{
    formato(QStringLiteral("OT"),
            QStringLiteral("[SISTEMA]\n[CABECERA]\nAsci=27,69,,65\nText=0;1;0;Hola;I\n"),
            QStringLiteral("A4"), QStringLiteral("Texto"));
    TfGENELIMP motor;
    tablas(motor, {});
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFileName(pdf(QStringLiteral("texto.prn")));
    motor.UsarImpresora(&impresora);
    motor.ImprimirDocumento();
    QFile salida(pdf(QStringLiteral("texto.prn")));
    ASSERT_TRUE(salida.open(QIODevice::ReadOnly));
    const QByteArray bytes = salida.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x1b"
                                            "E")))
        << bytes.toHex().toStdString();
    EXPECT_FALSE(bytes.contains("\x1b"
                                "EA"));
    EXPECT_TRUE(bytes.contains("Hola"));

    // On the preview the element draws nothing and stops nothing.
    ProtocoloImpreso().VisualizacionPreviaImpreso = true;
    TfGENELIMP vista;
    tablas(vista, {});
    vista.ImprimirDocumento();
    EXPECT_EQ(vista.ContadorPaginas(), 1);
}

// Right and centred texts are padded with blanks measured in the output's font, so they end at
// (or centre in) the width; a centred text wider than its width starts at x. A frame with
// rounded corners of 3 mm and a silver fill, on the printer with margins of 10 mm.
TEST_P(ElementosImpresoDb, AlineacionYMarcoRedondeado)
{
    formato(QStringLiteral("OT"), QStringLiteral("[SISTEMA]\nMargenes=10;10\n[CABECERA]\n"
                                                 "Font=Arial;10\n"
                                                 "Text=50;10;60;12345,67;D\n"
                                                 "Text=50;20;60;Centrado;C\n"
                                                 "Text=50;30;5;Demasiado largo;C\n"
                                                 "Rect=50;50;110;80;1;Negro;;Plateado;Solido;3;3\n"
                                                 "Text=0;100;0;Fin;I\n"));
    TfGENELIMP motor;
    tablas(motor, {});
    const QList<Palabra> p = imprimir(motor, QStringLiteral("alineado.pdf"));
    // The page runs from 60 to 120 mm (x 50 and width 60, after the margin of 10).
    const Palabra derecha = Buscar(p, QStringLiteral("12345,67")).value(0);
    EXPECT_GT(derecha.derecha, 117.5);
    EXPECT_LT(derecha.derecha, 120.2);
    const Palabra centro = Buscar(p, QStringLiteral("Centrado")).value(0);
    EXPECT_NEAR((centro.x + centro.derecha) / 2, 90, 1.5);
    EXPECT_NEAR(Buscar(p, QStringLiteral("Demasiado")).value(0).x, 60, 0.5);

    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf(QStringLiteral("marco.pdf")));
    motor.ImpresoraIncondicional.clear();
    motor.UsarImpresora(&impresora);
    motor.ImprimirDocumento();
    const QImage pagina = plat::lectores::RasterizarPDF(pdf(QStringLiteral("marco.pdf")), 1, 300);
    ASSERT_FALSE(pagina.isNull());
    const auto pixel = [&](double Xmm, double Ymm) {
        return pagina.pixelColor(int(Xmm / 25.4 * 300), int(Ymm / 25.4 * 300));
    };
    // Silver inside, the edge halfway along the top, white in the rounded corner.
    EXPECT_EQ(pixel(90, 75).name(), QStringLiteral("#c0c0c0"));
    EXPECT_LT(pixel(90, 60).lightness(), 185); // a one-dot pen, greyed at 300 dpi
    EXPECT_EQ(pixel(60.3, 60.3).name(), QStringLiteral("#ffffff"));
    EXPECT_EQ(pixel(60.3, 62).name(), QStringLiteral("#c0c0c0"));
}

// A continuous form walks the memo's continuation rows as well: the lines follow one another in
// slots of 5 mm and the next row comes after them.
TEST_P(ElementosImpresoDb, MemoEnFormularioContinuo)
{
    formato(QStringLiteral("OT"), QStringLiteral("[SISTEMA]\nAlturaLinea=5\nInicioLineas=100\n"
                                                 "FinLineas=200\nFinLineasContinuo=260\n"
                                                 "[LINEAS]\nCamp=0;0;0;Descripcion;I\n"
                                                 "Camp=40;0;120;Observaciones;0;I\n"));
    TfGENELIMP motor;
    tablas(motor, {{1, QStringLiteral("Fila1"), 1, QStringLiteral("Primera\r\nSegunda\r\nTercera"),
                    QString()},
                   {2, QStringLiteral("Fila2"), 1, QString(), QString()}});
    const QList<Palabra> p = imprimir(motor, QStringLiteral("continuo.pdf"));
    double anterior = 0;
    for (const char *palabra : {"Fila1", "Segunda", "Tercera", "Fila2"}) {
        const QList<Palabra> h = Buscar(p, QString::fromLatin1(palabra));
        ASSERT_EQ(h.size(), 1) << palabra;
        if (anterior > 0) {
            EXPECT_NEAR(h.at(0).arriba - anterior, 5.0, 0.3) << palabra;
        }
        anterior = h.at(0).arriba;
    }
}

// A linked record that the database cannot give stops the document, whatever element reads it:
// no document goes out with a blank, a 0, an expression's own text or a missing picture in
// place of the value (the failure reaches the caller of the job, and no file is written).
class LecturasFallidasImpresoDb : public ConLecturasFallidas<ElementosImpresoDb>
{
protected:
    // Leaves Tabla in the catalog but makes its records unreadable: on SQLite its entry in the
    // catalog points at the pages of its own key index (a damaged file: "database disk image
    // is malformed"); on PostgreSQL it gives way to a table of one JSON column, by which the
    // server cannot order the rows the table component asks for. The returned step puts the
    // table back as it was.
    std::function<void()> ilegible(const char *Tabla)
    {
        const QByteArray tabla(Tabla);
        if (!isPostgres()) {
            const QByteArray raiz =
                queryNative("SELECT rootpage FROM sqlite_master WHERE name = '" + tabla + "'", "")
                    .toLatin1();
            const auto version = [this] {
                return QByteArray::number(queryNative("PRAGMA schema_version", "").toLongLong() +
                                          1);
            };
            runNative("PRAGMA writable_schema = ON; UPDATE sqlite_master SET rootpage = (SELECT "
                      "rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = '" +
                          tabla + "' LIMIT 1) WHERE name = '" + tabla +
                          "'; PRAGMA schema_version = " + version(),
                      "");
            return [this, tabla, raiz, version] {
                runNative(
                    "PRAGMA writable_schema = ON; UPDATE sqlite_master SET rootpage = " + raiz +
                        " WHERE name = '" + tabla + "'; PRAGMA schema_version = " + version(),
                    "");
            };
        }
        const std::function<void()> reponer = apartar(Tabla, false);
        runNative("", "CREATE TABLE $S." + tabla.toLower() + " (clave json)");
        return [this, reponer, tabla] {
            runNative("", "DROP TABLE $S." + tabla.toLower());
            reponer();
        };
    }
};
INSTANTIATE_FOR_ENGINES(LecturasFallidasImpresoDb);

TEST_P(LecturasFallidasImpresoDb, UnValorVinculadoIlegibleDetieneElDocumento)
{
    struct Caso
    {
        const char *rutina;
        const char *elemento;
        const char *tabla;
    } const casos[] = {
        {"ElementoCamp", "Camp=60;10;0;ARTICULO.Descripcion;I", "ARTICULO"},
        {"ElementoExpr", "Expr=60;10;0;ARTICULO.FactorConversionCompra x Cantidad;I;0", "ARTICULO"},
        {"ElementoConc", "Conc=60;10;0;NumeroOrden + ARTICULO.Descripcion;I", "ARTICULO"},
        {"ElementoCBar", "CBar=10;10;90;30;Conc:ARTICULO.Descripcion;Code128;0,33;", "ARTICULO"},
        {"ElementoDMtx", "DMtx=10;10;40;40;ARTICULO.Descripcion", "ARTICULO"},
        {"ElementoQRCd", "QRCd=10;10;40;40;ARTICULO.Descripcion", "ARTICULO"},
        {"ElementoGraf", "Graf=10;10;40;30;Camp:BLOBTAB.Objeto", "BLOBTAB"},
    };
    tablasEmpresa();
    for (size_t i = 0; i < std::size(casos); ++i) {
        const Caso &c = casos[i];
        SCOPED_TRACE(c.rutina);
        const QString codigo = QStringLiteral("F%1").arg(i);
        formato(codigo, QStringLiteral("[SISTEMA]\nConexion=ARTICULO>CodigoArticulo\n"
                                       "Conexion=BLOBTAB>\"ARTICULO\";CodigoArticulo;\"FOTO\"\n"
                                       "[CABECERA]\nFont=Arial;9\n") +
                            QString::fromUtf8(c.elemento) + u'\n');
        const auto trabajo = [&](TfGENELIMP &Motor, const QString &Destino) {
            tablas(Motor, {});
            Motor.Temporal->Connection()->execute(QStringLiteral("UPDATE ") +
                                                      Motor.Temporal->TableName() +
                                                      QStringLiteral(" SET CodigoImpreso = ?"),
                                                  {codigo});
            Motor.Temporal->Refresh();
            Motor.ImpresoraIncondicional = QStringLiteral("PDF:") + Destino;
            return comoLlega([&] { Motor.ImprimirDocumento(); });
        };
        presentador->clear();
        {
            // With the table in reach the document prints.
            TfGENELIMP motor;
            EXPECT_EQ(trabajo(motor, pdf(codigo + QStringLiteral("-bien.pdf"))), std::nullopt);
            EXPECT_TRUE(PdfValido(pdf(codigo + QStringLiteral("-bien.pdf"))));
        }
        EXPECT_TRUE(presentador->texts().isEmpty())
            << presentador->texts().join(u'\n').toStdString();

        const std::function<void()> reponer = ilegible(c.tabla);
        ASSERT_FALSE(HasFatalFailure());
        {
            TfGENELIMP motor;
            EXPECT_EQ(trabajo(motor, pdf(codigo + QStringLiteral("-mal.pdf"))), Llega::ErrorSQL);
            EXPECT_FALSE(QFile::exists(pdf(codigo + QStringLiteral("-mal.pdf"))));
        }
        reponer();
        ASSERT_FALSE(HasFatalFailure());
    }
}
