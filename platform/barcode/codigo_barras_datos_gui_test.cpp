// The control's field link on each engine: the text follows the linked field as the row moves
// and as the field is edited, with the leading zeros that EAN and ITF-14 need.

#include "barcode/codigo_barras.h"

#include "dataset/data_source.h"
#include "dataset/dataset_test_support.h"

namespace codigo_barras_datos_gui_test {

using plat::TBarCodeType;
using plat::TPrintBarcode;

class CodigoBarrasEnlazado : public datasettest::OperarioDataSetTest
{
protected:
    void SetUp() override
    {
        OperarioDataSetTest::SetUp();
        if (!db)
            return;
        fuente.SetDataSet(&ds);
    }

    plat::DataSource fuente;
};
INSTANTIATE_FOR_ENGINES(CodigoBarrasEnlazado);

TEST_P(CodigoBarrasEnlazado, ElTextoSigueAlCampoConLosCerosQueFaltan)
{
    struct Caso
    {
        TBarCodeType Tipo;
        const char *Campo;
        QStringList Textos; // rows A1 and A2
    };
    const Caso casos[] = {
        {TBarCodeType::Code39, "Codigo", {"A1", "A2"}},
        {TBarCodeType::EAN13, "Piezas", {"000000000010", "000000000020"}},
        {TBarCodeType::ITF14, "Piezas", {"000000000010", "000000000020"}},
        {TBarCodeType::EAN8, "Turno", {"0000001", "0000002"}},
        {TBarCodeType::Code128, "Nombre", {"Ana", "Benito"}},
    };
    ds.Open();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Campo);
        ds.First();
        TPrintBarcode control;
        control.SetBarCodeType(c.Tipo);
        control.SetDataSource(&fuente);
        control.SetDataField(QString::fromLatin1(c.Campo));
        EXPECT_EQ(control.Text(), c.Textos.at(0));
        ds.Next();
        EXPECT_EQ(control.Text(), c.Textos.at(1));
    }
}

TEST_P(CodigoBarrasEnlazado, UnCambioDelCampoCambiaElSimbolo)
{
    ds.Open();
    TPrintBarcode control;
    control.SetBarCodeType(TBarCodeType::EAN13);
    control.SetDataSource(&fuente);
    control.SetDataField(QStringLiteral("Apodo"));
    // A null field gives an empty text, made up to twelve zeros.
    EXPECT_EQ(control.Text(), QStringLiteral("000000000000"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("Apodo"))->SetAsString(QStringLiteral("590123412345"));
    EXPECT_EQ(control.Text(), QStringLiteral("590123412345"));
    EXPECT_FALSE(control.Modulos().isEmpty());
    ds.Post();
    ds.Next();
    ds.Prior();
    EXPECT_EQ(control.Text(), QStringLiteral("590123412345"));
}

TEST_P(CodigoBarrasEnlazado, SinCampoOSinFuenteElTextoQueda)
{
    ds.Open();
    TPrintBarcode control;
    control.SetText(QStringLiteral("777"));
    control.SetDataField(QStringLiteral("Piezas"));
    EXPECT_EQ(control.Text(), QStringLiteral("777"));
    control.SetDataField(QStringLiteral("NoExiste"));
    control.SetDataSource(&fuente);
    ds.Next();
    EXPECT_EQ(control.Text(), QStringLiteral("777"));
    // A control freed before its data source leaves nothing behind for the link to call.
    {
        TPrintBarcode breve;
        breve.SetDataSource(&fuente);
        breve.SetDataField(QStringLiteral("Codigo"));
    }
    ds.Next();
    EXPECT_EQ(control.Text(), QStringLiteral("777"));
}

} // namespace codigo_barras_datos_gui_test
