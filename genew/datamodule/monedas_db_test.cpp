#include "apertura_tablas.h"
#include "datamodule/modulo_datos.h"
#include "monedas.h"
#include "services/bases_datos_db_test_support.h"

#include "data/table.h"

#include "dataset/field.h"
#include "testing/test_support.h"

#include <memory>

// Currencies of the company's MONEDA (a masculine one, one with an acronym, a feminine one, one
// without a description) and general parameters with inverted rates and a prices template.
class MonedasDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla : {"MONEDA", "PARAGENE"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar({
            QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales, "
                           "Cambio) VALUES (1, 'Euro', 'EUR', 2, 1)"),
            QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales, "
                           "Cambio) VALUES (2, 'Dólar USA', 'USD', 3, 1.08)"),
            QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales, "
                           "Cambio) VALUES (3, 'Libra esterlina', 'GBP', 2, 0.86)"),
            QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales, "
                           "Cambio) VALUES (4, '', 'XXX', 0, 0)"),
            QStringLiteral("INSERT INTO PARAGENE (IdRegistro, TipoCambioInvertido, "
                           "PlantillaNumericaExt) VALUES (1, 'NO', "
                           "'PlantillaNumerica1=#,##0.0 Cantidad' + CHAR(13) + CHAR(10) + "
                           "'PlantillaNumerica2=#,##0.0000 Precio,PrecioCoste')"),
        });
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        presentador->clear();
    }

    void TearDown() override
    {
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // The general parameters open on their one row, with Campo set to Valor.
    void parametro(const char *campo, const QString &valor)
    {
        TOKTTable &parametros = *modulo->ParamGenerales;
        ASSERT_TRUE(DatosAperturaTablas::AbrirEIniciarTablaOK(parametros));
        parametros.First();
        parametros.Edit();
        parametros.FieldByName(QString::fromLatin1(campo))->SetAsString(valor);
        parametros.Post();
        // The post loads the base currency again (none here): the tests' decimals are 2.
        Servicios().DecimalesMonedaBase = 2;
    }

    std::unique_ptr<TModuloDatos> modulo;
};
INSTANTIATE_FOR_ENGINES(MonedasDb);

// The four values of a currency, and the not-found ones.
TEST_P(MonedasDb, DatosDeMoneda)
{
    EXPECT_EQ(modulo->DecimalesMoneda(2), 3);
    EXPECT_DOUBLE_EQ(modulo->CambioMoneda(2), 1.08);
    EXPECT_EQ(modulo->AbreviaturaMoneda(2), QStringLiteral("USD"));
    EXPECT_EQ(modulo->DescripcionMoneda(2), QStringLiteral("Dólar USA"));
    EXPECT_EQ(modulo->DescripcionMoneda(3), QStringLiteral("Libra esterlina"));
    EXPECT_EQ(modulo->DecimalesMoneda(9), 0);
    EXPECT_DOUBLE_EQ(modulo->CambioMoneda(9), 0);
    EXPECT_TRUE(modulo->AbreviaturaMoneda(9).isEmpty());
    EXPECT_TRUE(modulo->DescripcionMoneda(9).isEmpty());
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Amounts in words name the currency of MONEDA, in the singular for one unit, with the
// feminine numbers for a feminine name; a currency without a description is the euro.
TEST_P(MonedasDb, ImporteEnLetrasConMoneda)
{
    struct Caso
    {
        double importe;
        int moneda;
        const char *esperado;
    } casos[] = {
        {100, 1, "CIEN EUROS"},
        {1.01, 1, "UN EURO CON UN CENT"},
        {1, 1, "UN EURO"},
        {21, 1, "VEINTIUN EUROS"},
        {201.5, 1, "DOSCIENTOS UN EUROS CON CINCUENTA CENTS"},
        {0.25, 1, "CERO EUROS CON VEINTICINCO CENTS"},
        {1.999, 1, "DOS EUROS"}, // rounded to cents before anything is spelled
        {-1, 1, "MENOS UN EURO"},
        {100, 2, "CIEN DÓLARES USA"},
        {1, 2, "UN DÓLAR USA"},
        {21.21, 2, "VEINTIUN DÓLARES USA CON VEINTIUN CENTS"},
        {1, 3, "UNA LIBRA ESTERLINA"},
        {201, 3, "DOSCIENTAS UNA LIBRAS ESTERLINAS"},
        {21000.01, 3, "VEINTIUNA MIL LIBRAS ESTERLINAS CON UN CENT"},
        {2000000, 3, "DOS MILLONES LIBRAS ESTERLINAS"},
        {3, 4, "TRES EUROS"},
        {3, 9, "TRES EUROS"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(modulo->ImporteEnLetrasConMoneda(c.importe, c.moneda),
                  QString::fromUtf8(c.esperado))
            << c.importe << " " << c.moneda;
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Conversions at a rate, direct and inverted, with the base currency's decimals or the ones
// given; the decimals of prices from the parameters' template.
TEST_P(MonedasDb, CambiosYDecimales)
{
    GuardaValoresServicios guarda;
    parametro("TipoCambioInvertido", QStringLiteral("NO"));
    EXPECT_DOUBLE_EQ(modulo->ValorAlCambio(100, 1.2), 120);
    EXPECT_DOUBLE_EQ(modulo->ValorAlCambio(100, 0), 100);
    EXPECT_DOUBLE_EQ(modulo->ValorAlCambio(10, 1.23456, QStringLiteral("SinRedondeo")), 12.3456);
    EXPECT_EQ(modulo->DecimalesPrecio(), 4);

    parametro("TipoCambioInvertido", QStringLiteral("SI"));
    EXPECT_DOUBLE_EQ(modulo->ValorAlCambio(100, 1.2), 83.33);
    EXPECT_DOUBLE_EQ(modulo->ValorAlCambio(100, 0), 100);
    EXPECT_DOUBLE_EQ(modulo->ValorAlCambio(10, 3, QStringLiteral("DecimalesMoneda=4,")), 3.3333);
    EXPECT_DOUBLE_EQ(modulo->ValorAlCambio(10, 3, QStringLiteral("DecimalesMoneda=0")), 3);
    EXPECT_DOUBLE_EQ(modulo->ValorAlCambio(10, 3, QStringLiteral("DecimalesMoneda=x,")), 3.33);
    EXPECT_DOUBLE_EQ(modulo->ValorAlCambio(10, 3, QStringLiteral("SinRedondeo")), 10.0 / 3);

    struct Caso
    {
        const char *plantillas;
        int decimales;
    } casos[] = {
        {"PlantillaNumerica2=#,##0.000 Precio", 3},
        {"PlantillaNumerica2=#,##0.00 Precio", 2},
        {"PlantillaNumerica2=#,##0 Precio", 2},
        {"PlantillaNumerica2=#,##0.00000;-#,##0.00000 Precio", 5},
        {"PlantillaNumerica3=#,##0.0000 Importe", 2},
        {"", 2},
    };
    for (const Caso &c : casos) {
        parametro("PlantillaNumericaExt", QString::fromUtf8(c.plantillas));
        EXPECT_EQ(modulo->DecimalesPrecio(), c.decimales) << c.plantillas;
    }
}

// Amount texts shown with the amounts template, their debit and credit marks at the end.
TEST_P(MonedasDb, ConversionAMonedaAlternativa)
{
    GuardaValoresServicios guarda;
    Servicios().PlantillasExtendidas[3] = QStringLiteral("#,##0.00");
    EXPECT_EQ(DatosMonedas::ConversionAMonedaAlternativa(QStringLiteral("1234,5")),
              QStringLiteral("1.234,50"));
    EXPECT_EQ(DatosMonedas::ConversionAMonedaAlternativa(QStringLiteral("D1234,5")),
              QStringLiteral("1.234,50D"));
    EXPECT_EQ(
        DatosMonedas::ConversionAMonedaAlternativa(QStringLiteral("12H"), QStringLiteral("x")),
        QStringLiteral("12,00H"));
    EXPECT_EQ(DatosMonedas::ConversionAMonedaAlternativa(QStringLiteral("abc")),
              QStringLiteral("0,00"));
}

// Plurals of currency names, word by word up to "de", acronyms kept.
TEST(MonedasNombres, NombreMonedaEnLetras)
{
    struct Caso
    {
        const char *descripcion;
        const char *singular;
        const char *plural;
    } casos[] = {
        {"Euro", "EURO", "EUROS"},
        {"Dólar estadounidense", "DÓLAR ESTADOUNIDENSE", "DÓLARES ESTADOUNIDENSES"},
        {"Dólar USA", "DÓLAR USA", "DÓLARES USA"},
        {"Dólar de Hong Kong", "DÓLAR DE HONG KONG", "DÓLARES DE HONG KONG"},
        {"Libra esterlina", "LIBRA ESTERLINA", "LIBRAS ESTERLINAS"},
        {"Franco suizo", "FRANCO SUIZO", "FRANCOS SUIZOS"},
        {"Franco CFA", "FRANCO CFA", "FRANCOS CFA"},
        {"Yen", "YEN", "YENES"},
        {"Florín", "FLORÍN", "FLORINES"},
        {"Colón", "COLÓN", "COLONES"},
        {"Rand", "RAND", "RANDS"},
        {"Zloty", "ZLOTY", "ZLOTYS"},
        {"Real brasileño", "REAL BRASILEÑO", "REALES BRASILEÑOS"},
        {"Peso mexicano", "PESO MEXICANO", "PESOS MEXICANOS"},
        {"Lapiz", "LAPIZ", "LAPICES"},
        {"  Euro  ", "EURO", "EUROS"},
        {"EURO", "EURO", "EUROS"}, // all in capitals: no word is taken for an acronym
        {"", "", ""},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(DatosMonedas::NombreMonedaEnLetras(QString::fromUtf8(c.descripcion), false),
                  QString::fromUtf8(c.singular))
            << c.descripcion;
        EXPECT_EQ(DatosMonedas::NombreMonedaEnLetras(QString::fromUtf8(c.descripcion), true),
                  QString::fromUtf8(c.plural))
            << c.descripcion;
    }
}
