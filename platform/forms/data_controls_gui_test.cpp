// Data-aware controls over OPERARIO on each engine: what they show as the row moves, what the
// user's typing and choices write, and what a refused value does.

#include "forms/data_controls.h"

#include "base/scripted_presenter.h"
#include "dataset/data_source.h"
#include "dataset/dataset_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

namespace data_controls_gui_test {

using plat::DataSetState;

class ControlesDatos : public datasettest::OperarioDataSetTest
{
protected:
    void SetUp() override
    {
        OperarioDataSetTest::SetUp();
        if (!db)
            return;
        fuente.SetDataSet(&ds);
    }

    QString guardado(const char *columna, const char *codigo)
    {
        const auto r = db->execute(QStringLiteral("SELECT %1 FROM OPERARIO WHERE Codigo = ?")
                                       .arg(QString::fromLatin1(columna)),
                                   {QString::fromLatin1(codigo)});
        return r.rowCount() ? r.value(0, 0).toString() : QString();
    }

    plat::DataSource fuente;
};
INSTANTIATE_FOR_ENGINES(ControlesDatos);

TEST_P(ControlesDatos, LaCajaMuestraElCampoYEscribeLoTecleadoAlGrabar)
{
    plat::DBEdit caja(nullptr);
    caja.SetDataSource(&fuente);
    caja.SetDataField(QStringLiteral("Nombre"));
    EXPECT_TRUE(caja.text().isEmpty()); // closed data set
    ds.Open();
    EXPECT_EQ(caja.text(), QStringLiteral("Ana"));
    ds.Next();
    EXPECT_EQ(caja.text(), QStringLiteral("Benito"));

    // Typing puts the row in edit and keeps every key typed; the post writes the text.
    caja.selectAll();
    QTest::keyClicks(&caja, QStringLiteral("Bruno"));
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(caja.text(), QStringLiteral("Bruno"));
    ds.Post();
    EXPECT_EQ(guardado("Nombre", "A2"), QStringLiteral("Bruno"));

    // Escape gives the field's value back before it is written; moving cancels nothing typed
    // that was not yet written.
    caja.selectAll();
    QTest::keyClicks(&caja, QStringLiteral("Xavier"));
    QTest::keyClick(&caja, Qt::Key_Escape);
    EXPECT_EQ(caja.text(), QStringLiteral("Bruno"));
    ds.Cancel();
    EXPECT_EQ(guardado("Nombre", "A2"), QStringLiteral("Bruno"));

    // Enter writes the text into the field at once.
    caja.selectAll();
    QTest::keyClicks(&caja, QStringLiteral("Berta"));
    QTest::keyClick(&caja, Qt::Key_Return);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Berta"));
}

TEST_P(ControlesDatos, UnValorQueElCampoRechazaSeAvisaYQuedaParaCorregirlo)
{
    plat::ScopedScriptedPresenter presentador;
    plat::DBEdit caja(nullptr);
    caja.SetDataSource(&fuente);
    caja.SetDataField(QStringLiteral("Piezas"));
    ds.Open();
    caja.selectAll();
    QTest::keyClicks(&caja, QStringLiteral("abc"));
    QTest::keyClick(&caja, Qt::Key_Return);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Error),
              QStringList({"'abc' no es un valor válido para el campo Piezas"}));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Piezas"))->AsInteger(), 10);
    // What was typed stays for the user to mend; Escape gives the field's value back.
    EXPECT_EQ(caja.text(), QStringLiteral("abc"));
    QTest::keyClick(&caja, Qt::Key_Escape);
    EXPECT_EQ(caja.text(), QStringLiteral("10"));
}

TEST_P(ControlesDatos, UnaFuenteSinEdicionAutomaticaDejaLaCajaDeSoloLectura)
{
    plat::DBEdit caja(nullptr);
    fuente.SetAutoEdit(false);
    caja.SetDataSource(&fuente);
    caja.SetDataField(QStringLiteral("Nombre"));
    ds.Open();
    EXPECT_TRUE(caja.isReadOnly());
    ds.Edit();
    EXPECT_FALSE(caja.isReadOnly());
    ds.Cancel();
    EXPECT_TRUE(caja.isReadOnly());
}

TEST_P(ControlesDatos, LaListaDeBusquedaMuestraLaDescripcionYEscribeLaClave)
{
    plat::DataSet lista;
    lista.SetConnection(db.get());
    lista.SetSQL(QStringLiteral("SELECT Codigo, Nombre FROM OPERARIO ORDER BY Codigo"));
    plat::DataSource fuenteLista;
    fuenteLista.SetDataSet(&lista);

    plat::DBLookupComboBox combo(nullptr);
    combo.SetDataSource(&fuente);
    combo.SetDataField(QStringLiteral("Apodo"));
    combo.SetListSource(&fuenteLista);
    combo.SetKeyField(QStringLiteral("Codigo"));
    combo.SetListField(QStringLiteral("Nombre"));
    lista.Open();
    ds.Open();
    ASSERT_EQ(combo.count(), 5);
    EXPECT_EQ(lista.RecNo(), 1); // reading the list does not move it
    EXPECT_TRUE(combo.KeyValue().isNull());
    EXPECT_EQ(combo.currentIndex(), -1);

    emit combo.activated(3); // Dámaso
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Apodo"))->AsString(), QStringLiteral("A4"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Dámaso"));
    ds.Post();
    EXPECT_EQ(guardado("Apodo", "A1"), QStringLiteral("A4"));

    ds.Next(); // a row without a key shows no item
    EXPECT_EQ(combo.currentIndex(), -1);
    ds.Prior();
    EXPECT_EQ(combo.currentText(), QStringLiteral("Dámaso"));
}

TEST_P(ControlesDatos, LaImagenMuestraElCampoBinario)
{
    QImage imagen(4, 3, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    db->execute(QStringLiteral("UPDATE OPERARIO SET Foto = ? WHERE Codigo = 'A2'"), {png});

    plat::DBImage foto(nullptr);
    foto.SetDataSource(&fuente);
    foto.SetDataField(QStringLiteral("Foto"));
    ds.Open();
    EXPECT_TRUE(foto.pixmap().isNull());
    ds.Next();
    EXPECT_EQ(foto.pixmap().size(), QSize(4, 3));
    ds.Next();
    EXPECT_TRUE(foto.pixmap().isNull());
}

} // namespace data_controls_gui_test
