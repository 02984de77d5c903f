// The company's report look, read from PARAGENE on each engine and applied to a report.

#include "datamodule/registros_db_test_support.h"

#include "services/informe_rapido.h"

#include "data/table.h"

class InformeRapidoDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        crearTablas({QStringLiteral("PARAGENE")});
        ejecutar({QStringLiteral("INSERT INTO PARAGENE (IdRegistro, MargenIzquierdoImpresora, "
                                 "TipoCombinacionTramas, FCompresionListados, "
                                 "FCompresionTLetraListados, TipoLetraListados) "
                                 "VALUES (1, 0, 'Standard', 1, 1, 'Por Defecto')")});
        modulo->ParamGenerales->SetDatabaseName(catalogName);
        modulo->ParamGenerales->SetTableName(QStringLiteral("PARAGENE"));
        modulo->ParamGenerales->Open();
    }

    // The look as the company keeps it; the report reads it afresh.
    void aspecto(int margen, const char *tramas, const char *fc, const char *fl, const char *letra)
    {
        ejecutar({QStringLiteral("UPDATE PARAGENE SET MargenIzquierdoImpresora = %1, "
                                 "TipoCombinacionTramas = '%2', FCompresionListados = %3, "
                                 "FCompresionTLetraListados = %4, TipoLetraListados = '%5'")
                      .arg(margen)
                      .arg(QString::fromUtf8(tramas), QString::fromLatin1(fc),
                           QString::fromLatin1(fl), QString::fromLatin1(letra))});
    }

    static ElementoInforme elemento(const char *nombre, ClaseElementoInforme clase, int banda,
                                    ValorColor color)
    {
        ElementoInforme e;
        e.Nombre = QString::fromLatin1(nombre);
        e.Clase = clase;
        e.Banda = banda;
        e.Color = color;
        e.Izquierda = 100;
        e.Ancho = 50;
        e.FuenteNombre = QStringLiteral("Arial");
        e.FuenteTamano = 10;
        e.FuenteColor = 0x0000FF;
        e.ColorLapiz = 0x00FF00;
        return e;
    }

    // A silver title band and a blue detail band with labels, fields, a shape and the logo.
    static InformeRapido informe()
    {
        using C = ClaseElementoInforme;
        const ValorColor azul = 0xFF0000;
        const ValorColor amarillo = 0x00FFFF;
        InformeRapido r;
        r.MargenIzquierdo = 20;
        r.Elementos = {
            elemento("Titulo", C::Banda, -1, informe_rapido::kPlata),                 // 0
            elemento("Detalle", C::SubDetalle, -1, azul),                             // 1
            elemento("EtiquetaBlanca", C::Etiqueta, 0, informe_rapido::kBlanco),      // 2
            elemento("EtiquetaAmarilla", C::Etiqueta, 1, amarillo),                   // 3
            elemento("TextoDato", C::EtiquetaDerivada, 1, amarillo),                  // 4
            elemento("Pagina", C::DatoSistema, 0, informe_rapido::kBlanco),           // 5
            elemento("Total", C::Expresion, 1, azul),                                 // 6
            elemento("Notas", C::Memo, 1, azul),                                      // 7
            elemento("Linea", C::Forma, 1, azul),                                     // 8
            elemento("TituloLogotipoEmpresa", C::Imagen, 0, informe_rapido::kBlanco), // 9
        };
        return r;
    }

    // An element's colours: background, font, pen, and "T" transparent and "M" framed.
    static QString colores(const ElementoInforme &e)
    {
        return QStringLiteral("%1/%2/%3%4%5")
            .arg(e.Color, 6, 16, QLatin1Char('0'))
            .arg(e.FuenteColor, 6, 16, QLatin1Char('0'))
            .arg(e.ColorLapiz, 6, 16, QLatin1Char('0'))
            .arg(e.Transparente ? QStringLiteral(" T") : QString(),
                 e.Marco ? QStringLiteral(" M") : QString());
    }
};
INSTANTIATE_FOR_ENGINES(InformeRapidoDb);

// The colour schemes, each read from PARAGENE after the table was opened. "Standard" turns white
// labels black; "Basica" and "Blanco y Negro" turn silver bands white and white labels into
// transparent framed labels with a black font, other labels take their band's colour; "Blanco
// y Negro" also blackens fonts and pens; any other scheme turns white labels black.
TEST_P(InformeRapidoDb, LosEsquemasDeColorDeLaEmpresa)
{
    const struct
    {
        const char *tramas;
        QStringList esperado; // Titulo, Detalle, the two labels, the data text, Pagina, Linea
    } casos[] = {
        {"Standard",
         {"c0c0c0/0000ff/00ff00", "ff0000/0000ff/00ff00", "000000/0000ff/00ff00",
          "00ffff/0000ff/00ff00", "00ffff/0000ff/00ff00", "ffffff/0000ff/00ff00",
          "ff0000/0000ff/00ff00"}},
        {"Basica",
         {"ffffff/0000ff/00ff00", "ff0000/0000ff/00ff00", "ffffff/000000/00ff00 T M",
          "ff0000/0000ff/00ff00", "ff0000/0000ff/00ff00", "ffffff/0000ff/00ff00",
          "ff0000/0000ff/00ff00"}},
        {"Blanco y Negro",
         {"ffffff/0000ff/00ff00", "ff0000/0000ff/00ff00", "ffffff/000000/00ff00 T M",
          "ff0000/000000/00ff00", "ff0000/000000/00ff00", "ffffff/000000/00ff00",
          "ff0000/0000ff/000000"}},
        {"Otra",
         {"ffffff/0000ff/00ff00", "ff0000/0000ff/00ff00", "000000/0000ff/00ff00",
          "ff0000/0000ff/00ff00", "ff0000/0000ff/00ff00", "ffffff/0000ff/00ff00",
          "ff0000/0000ff/00ff00"}},
    };
    for (const auto &caso : casos) {
        aspecto(0, caso.tramas, "1", "1", "Por Defecto");
        InformeRapido r = informe();
        form().AplicarParametrosQuickReport(r);
        QStringList obtenido;
        for (int i : {0, 1, 2, 3, 4, 5, 8})
            obtenido.append(colores(r.Elementos[i]));
        EXPECT_EQ(obtenido, caso.esperado) << caso.tramas;
        EXPECT_EQ(r.MargenIzquierdo, 20) << "a zero margin leaves the report's";
        EXPECT_FALSE(r.Elemento(QStringLiteral("titulologotipoempresa"))->Estirar);
    }
}

// Compression: left and width by the listing factor (plus 4), font sizes by the font factor,
// truncated; the font name from the company unless "Por Defecto"; a data text keeps its place.
// Factors 1 and 1 with "Por Defecto", or a zero factor, change nothing. A non-zero margin becomes
// the page's.
TEST_P(InformeRapidoDb, LaCompresionDeLosListados)
{
    const struct
    {
        const char *fc;
        const char *fl;
        const char *letra;
        QString etiqueta; // left, width, size, font of the label
        QString forma;    // left, width of the shape
        int tamanoBanda;
    } casos[] = {
        {"0.8", "0.75", "Courier New", "84 40 7 Courier New", "84 40", 7},
        {"0.8", "0.75", "Por Defecto", "84 40 7 Arial", "84 40", 7},
        {"1", "1", "Por Defecto", "100 50 10 Arial", "100 50", 10},
        {"1", "1", "Courier New", "104 50 10 Courier New", "104 50", 10},
        {"0", "0.75", "Courier New", "100 50 10 Arial", "100 50", 10},
        {"0.8", "0", "Courier New", "100 50 10 Arial", "100 50", 10},
    };
    for (const auto &caso : casos) {
        aspecto(35, "Standard", caso.fc, caso.fl, caso.letra);
        InformeRapido r = informe();
        form().AplicarParametrosQuickReport(r);
        const auto medidas = [&](const char *nombre) {
            const ElementoInforme &e = *r.Elemento(QString::fromLatin1(nombre));
            return QStringLiteral("%1 %2 %3 %4")
                .arg(e.Izquierda)
                .arg(e.Ancho)
                .arg(e.FuenteTamano)
                .arg(e.FuenteNombre);
        };
        const QString contexto =
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromLatin1(caso.fc), QString::fromLatin1(caso.fl),
                     QString::fromLatin1(caso.letra));
        EXPECT_EQ(medidas("EtiquetaAmarilla"), caso.etiqueta) << contexto.toStdString();
        for (const char *mismo : {"Pagina", "Total", "Notas"})
            EXPECT_EQ(medidas(mismo), caso.etiqueta) << mismo << " " << contexto.toStdString();
        EXPECT_EQ(medidas("TextoDato"), QStringLiteral("100 50 10 Arial"))
            << contexto.toStdString();
        for (const char *forma : {"Linea", "TituloLogotipoEmpresa"}) {
            const ElementoInforme &e = *r.Elemento(QString::fromLatin1(forma));
            EXPECT_EQ(QStringLiteral("%1 %2").arg(e.Izquierda).arg(e.Ancho), caso.forma)
                << forma << " " << contexto.toStdString();
        }
        EXPECT_EQ(r.Elementos[0].FuenteTamano, caso.tamanoBanda) << contexto.toStdString();
        EXPECT_EQ(r.MargenIzquierdo, 35);
    }
}
