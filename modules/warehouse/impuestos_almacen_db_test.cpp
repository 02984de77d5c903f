// Tax percentages and commissions of sales and purchase lines on each engine: the modality of
// the series or of the account, the article's tax types, document references, types out of
// range, and the agent's commission under the customer's tariff.
#include "warehouse/modulo_almacen.h"

#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "base/scripted_presenter.h"

#include <memory>

namespace impuestos_almacen_db_test {

class ImpuestosAlmacenDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla : {"PARAGENE", "PARAALMA", "ARTICULO", "CLIENTE", "PROVEEDR",
                                  "AGENTE", "COMISION", "MONEDA", "DESARTIC", "TARIFA", "GRANTAB",
                                  "GRANALIS", "GACLIART", "CLIEARTI", "GACLIARR", "CLIEARTR"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar({
            QStringLiteral("INSERT INTO PARAGENE (IdRegistro, TipoIVAPortesVenta) VALUES (1, 3)"),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA, "
                           "TipoIVAAlternativo, TipoComision) VALUES ('A1', 'Tornillo', 3, 4, "
                           "'Importe')"),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA, "
                           "TipoIVAAlternativo) VALUES ('A''2', 'Tuerca', 5, 1)"),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA, "
                           "TipoIVAAlternativo) VALUES ('A9', 'Mal', 9, -1)"),
            QStringLiteral("INSERT INTO CLIENTE (Codigo, RazonSocial, ModalidadIVA, Tarifa) "
                           "VALUES (1, 'Recargo', 'Normal+Rgo', 2)"),
            QStringLiteral("INSERT INTO CLIENTE (Codigo, RazonSocial, ModalidadIVA) VALUES (2, "
                           "'Incluido', 'IVA Incluido')"),
            QStringLiteral("INSERT INTO CLIENTE (Codigo, RazonSocial, ModalidadIVA) VALUES (3, "
                           "'Alternativo', 'Alternativo')"),
            QStringLiteral("INSERT INTO CLIENTE (Codigo, RazonSocial, ModalidadIVA) VALUES (4, "
                           "'Normal', 'Normal')"),
            QStringLiteral("INSERT INTO CLIENTE (Codigo, RazonSocial, ModalidadIVA) VALUES (5, "
                           "'Alternativo con recargo', 'Alternativo+Rgo')"),
            QStringLiteral("INSERT INTO PROVEEDR (Codigo, RazonSocial, ModalidadIVA) VALUES (1, "
                           "'Normal', 'Normal')"),
            QStringLiteral("INSERT INTO PROVEEDR (Codigo, RazonSocial, ModalidadIVA) VALUES (2, "
                           "'Recargo', 'Normal+Rgo')"),
            QStringLiteral("INSERT INTO PROVEEDR (Codigo, RazonSocial, ModalidadIVA) VALUES (3, "
                           "'Alternativo con recargo', 'Alternativo+Rgo')"),
            QStringLiteral("INSERT INTO AGENTE (Codigo, Nombre) VALUES (7, 'Agente')"),
            QStringLiteral("INSERT INTO COMISION (CodigoAgente, NumeroComision, Comision) VALUES "
                           "(7, 2, 3.5)"),
            QStringLiteral("INSERT INTO COMISION (CodigoAgente, NumeroComision, Comision) VALUES "
                           "(7, 1, 9)"),
        });
        // A company is active (the company connection is not the model database), so the
        // general data module opens its parameters.
        empresa(1);
        Servicios().EmpresaActual = 1;
        Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        ASSERT_TRUE(modulo->ParamGenerales->Active())
            << presentador->texts().join(u'\n').toStdString();
        modulo->PorcentajeIVA = {0, 21, 10, 4, 2, 1};
        modulo->PorcentajeRgo = {0, 5.2, 1.4, 0.5, 0.3, 0.1};
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
        presentador->clear();
    }

    void TearDown() override
    {
        almacen.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    QStringList avisos() { return presentador->texts(plat::Presenter::Kind::Warning); }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDAlmacen> almacen;
};
INSTANTIATE_FOR_ENGINES(ImpuestosAlmacenDb);

struct CasoLinea
{
    int cuenta;
    const char *articulo;
    const char *serie;
    double iva;
    double rgo;
};

// Sales lines: the series' modality unless it says "S/Cuenta"; the customer's otherwise; an
// unknown article takes the fixed types 1 and 2.
TEST_P(ImpuestosAlmacenDb, VentaPorModalidadDeSerieOCliente)
{
    const CasoLinea casos[] = {
        {1, "A1", "S/Cuenta", 4, 0.5},    // the customer's "Normal+Rgo"
        {1, "A1", "", 4, 0.5},            // no series
        {2, "A1", "", 0, 0},              // a customer's "IVA Incluido" gives nothing
        {2, "A1", "IVA Incluido", 4, 0},  // a series' gives the article's VAT
        {3, "NOEX", "", 10, 0},           // unknown article, "Alternativo": type 2
        {3, "A1", "", 2, 0},              // the alternative type
        {5, "A1", "", 2, 0.3},            // "Alternativo+Rgo"
        {5, "NOEX", "", 10, 1.4},         // unknown article with surcharge: type 2
        {1, "NOEX", "", 21, 5.2},         // unknown article, "Normal+Rgo": type 1
        {99, "A1", "", 0, 0},             // unknown customer
        {99, "A1", "Normal+Rgo", 4, 0.5}, // the series' does without the customer
        {4, "A1", "Exento", 0, 0},        // a modality of no rule
        {4, "A'2", "", 1, 0},             // a code with a quote is a value like any other
    };
    for (const CasoLinea &c : casos) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(c.cuenta).arg(c.articulo, c.serie).toStdString());
        const QString articulo = QString::fromUtf8(c.articulo);
        const QString serie = QString::fromUtf8(c.serie);
        EXPECT_DOUBLE_EQ(almacen->PorcentajeIVAVenta(c.cuenta, articulo, serie), c.iva);
        EXPECT_DOUBLE_EQ(almacen->PorcentajeRgoVenta(c.cuenta, articulo, serie), c.rgo);
    }
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// Purchase lines: a series' modality gives the surcharge of types 1 and 2 even without "+Rgo";
// the supplier's only with it. A document reference is no article.
TEST_P(ImpuestosAlmacenDb, CompraPorModalidadDeSerieOProveedor)
{
    const CasoLinea casos[] = {
        {1, "A1", "", 4, 0},               // the supplier's "Normal": no surcharge
        {99, "A1", "Normal", 4, 5.2},      // the series' "Normal": surcharge of type 1
        {2, "A1", "", 4, 0.5},             // the supplier's "Normal+Rgo": the article's type
        {3, "A1", "", 2, 0.3},             // "Alternativo+Rgo": the alternative type
        {3, "OF:12/10", "", 10, 1.4},      // a work-order reference: type 2
        {2, "UC:5/C1", "", 21, 5.2},       // a bought unit: type 1
        {2, "NOEX", "", 21, 5.2},          // unknown article: type 1
        {99, "NOEX", "", 0, 0},            // unknown supplier and article
        {99, "A1", "", 0, 0},              // unknown supplier
        {1, "A1", "IVA Incluido", 4, 0},   // a series' "IVA Incluido": VAT, no surcharge
        {1, "NOEX", "IVA Incluido", 0, 0}, // ... but not for an unknown article
        {1, "A1", "Alternativo", 2, 1.4},
    };
    for (const CasoLinea &c : casos) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(c.cuenta).arg(c.articulo, c.serie).toStdString());
        const QString articulo = QString::fromUtf8(c.articulo);
        const QString serie = QString::fromUtf8(c.serie);
        EXPECT_DOUBLE_EQ(almacen->PorcentajeIVACompra(c.cuenta, articulo, serie), c.iva);
        EXPECT_DOUBLE_EQ(almacen->PorcentajeRgoCompra(c.cuenta, articulo, serie), c.rgo);
    }
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// Carriage takes the general parameter's tax type (3 here).
TEST_P(ImpuestosAlmacenDb, PortesConElTipoDeLosParametros)
{
    const CasoLinea casos[] = {
        {1, "", "", 4, 0.5}, {2, "", "", 0, 0},  {2, "", "IVA Incluido", 4, 0},
        {3, "", "", 4, 0},   {99, "", "", 0, 0}, {5, "", "Normal", 4, 0},
    };
    for (const CasoLinea &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.cuenta).arg(c.serie).toStdString());
        const QString serie = QString::fromUtf8(c.serie);
        EXPECT_DOUBLE_EQ(almacen->PorcentajeIVAPortes(c.cuenta, serie), c.iva);
        EXPECT_DOUBLE_EQ(almacen->PorcentajeRgoPortes(c.cuenta, serie), c.rgo);
    }
}

// A tax type outside 0 to 5, in the article or in the parameters, is refused with a message and
// gives 0. (A failed read is no 0 at all: it reaches the caller,
// lecturas_fallidas_almacen_db_test.)
TEST_P(ImpuestosAlmacenDb, TipoFueraDeRango)
{
    EXPECT_EQ(almacen->PorcentajeIVAVenta(4, QStringLiteral("A9"), QString()), 0);
    EXPECT_EQ(almacen->PorcentajeIVAVenta(3, QStringLiteral("A9"), QString()), 0);
    EXPECT_EQ(almacen->PorcentajeRgoCompra(2, QStringLiteral("A9"), QString()), 0);
    EXPECT_EQ(avisos(),
              QStringList({QStringLiteral("El tipo de IVA 9 del artículo A9 no es válido: debe "
                                          "estar entre 0 y 5. Se toma un porcentaje 0."),
                           QStringLiteral("El tipo de IVA -1 del artículo A9 no es válido: debe "
                                          "estar entre 0 y 5. Se toma un porcentaje 0."),
                           QStringLiteral("El tipo de IVA 9 del artículo A9 no es válido: debe "
                                          "estar entre 0 y 5. Se toma un porcentaje 0.")}));

    presentador->clear();
    empresaActual().execute(QStringLiteral("UPDATE PARAGENE SET TipoIVAPortesVenta = 6"));
    modulo->ParamGenerales->Close();
    modulo->ParamGenerales->Open();
    EXPECT_EQ(almacen->PorcentajeIVAPortes(1, QString()), 0);
    ASSERT_EQ(avisos().size(), 1);
    EXPECT_TRUE(avisos().at(0).startsWith(QStringLiteral("El tipo de IVA 6 de los portes")));
}

// The commission type: the article's, else the company's, else "Porcentaje".
TEST_P(ImpuestosAlmacenDb, TipoComision)
{
    EXPECT_EQ(almacen->TipoComisionVenta(QStringLiteral("A1")), QStringLiteral("Importe"));
    EXPECT_EQ(almacen->TipoComisionVenta(QStringLiteral("A'2")), QStringLiteral("Porcentaje"));
    EXPECT_EQ(almacen->TipoComisionVenta(QStringLiteral("NOEX")), QStringLiteral("Porcentaje"));
    empresaActual().execute(QStringLiteral("UPDATE PARAGENE SET TipoComision = 'Por Unidad'"));
    modulo->ParamGenerales->Close();
    modulo->ParamGenerales->Open();
    EXPECT_EQ(almacen->TipoComisionVenta(QStringLiteral("A'2")), QStringLiteral("Por Unidad"));
    EXPECT_EQ(almacen->TipoComisionVenta(QStringLiteral("A1")), QStringLiteral("Importe"));
}

// The agent's commission in the table numbered as the customer's tariff, replaced by a
// commission that the customer's price specification of the article states for the date and
// quantity (its range rows included); a specification stating none leaves the agent's.
TEST_P(ImpuestosAlmacenDb, ComisionDelAgenteSegunLaTarifaDelCliente)
{
    const plat::DateTime fecha = plat::DateTime::encodeDate(2026, 3, 1);
    EXPECT_DOUBLE_EQ(almacen->ComisionVenta(1, 7, QStringLiteral("NOEX"), 2, fecha), 3.5);
    EXPECT_DOUBLE_EQ(almacen->ComisionVenta(1, 8, QStringLiteral("NOEX"), 2, fecha), 0);
    EXPECT_DOUBLE_EQ(almacen->ComisionVenta(2, 7, QStringLiteral("NOEX"), 2, fecha), 0);
    EXPECT_DOUBLE_EQ(almacen->ComisionVenta(1, 7, QStringLiteral("A1"), 2, fecha), 3.5);

    empresaActual().execute(
        QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, Comision) VALUES "
                       "(1, 'A1', 6)"));
    empresaActual().execute(
        QStringLiteral("INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, DesdeFecha, "
                       "HastaFecha, DesdeCantidad, HastaCantidad, Comision) VALUES (1, 'A1', 1, "
                       "'2026-03-01 00:00:00.000', '2026-03-31 00:00:00.000', 10, 99, 8)"));
    struct Caso
    {
        int cliente;
        double cantidad;
        double comision;
    };
    for (const Caso &c : {Caso{1, 2, 6}, Caso{1, 10, 8}, Caso{1, 100, 6}, Caso{2, 10, 0}}) {
        EXPECT_DOUBLE_EQ(
            almacen->ComisionVenta(c.cliente, 7, QStringLiteral("A1"), c.cantidad, fecha),
            c.comision)
            << c.cliente << " " << c.cantidad;
    }
    EXPECT_TRUE(presentador->texts().isEmpty());
}

} // namespace impuestos_almacen_db_test
