// The standard keys in a grid's cells over a table of each engine: the numeric pad's decimal key
// on a numeric field and on an hour field, with and without DesactivarPuntoPorComaDecimal, and
// Enter moving to the next column.

#include "services/teclas_estandar.h"

#include "data/grid_model.h"
#include "data/grid_test_support.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class TeclasRejilla : public RejillaDbTest
{
protected:
    void SetUp() override
    {
        RejillaDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        crearPiezas(5);
        montar();
        auto *capa = new QVBoxLayout(&ventana);
        capa->addWidget(rejilla);
        VistaPreviaTeclas::De(ventana);
        tabla->Open();
        ventana.resize(640, 360);
        ventana.show();
        ventana.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
        rejilla->setFocus();
    }
    void TearDown() override
    {
        HerramientasTeclas() = herramientasGuardadas;
        if (rejilla)
            rejilla->setParent(nullptr); // the form's component model frees it
        RejillaDbTest::TearDown();
    }

    // The view column of a field.
    int columna(const QString &campo) const
    {
        for (int c = 0; c < rejilla->model()->columnCount(); ++c) {
            if (rejilla->Modelo().Columna(c)->FieldName() == campo)
                return c;
        }
        return -1;
    }

    // Types 1, the pad's decimal key and 5 into the field's cell of the first row; the cell
    // editor's text.
    QString teclearDecimal(const QString &campo)
    {
        rejilla->setCurrentIndex(rejilla->model()->index(0, columna(campo)));
        QTest::keyClick(ventana.focusWidget(), Qt::Key_1, Qt::KeypadModifier);
        auto *editor = qobject_cast<QLineEdit *>(ventana.focusWidget());
        if (!editor)
            return QStringLiteral("(sin editor)");
        QTest::keyClick(editor, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClick(editor, Qt::Key_5, Qt::KeypadModifier);
        const QString texto = editor->text();
        QTest::keyClick(editor, Qt::Key_Escape);
        tabla->Cancel();
        return texto;
    }

    HerramientasTeclasEstandar herramientasGuardadas = HerramientasTeclas();
    QWidget ventana;
};
INSTANTIATE_FOR_ENGINES(TeclasRejilla);

TEST_P(TeclasRejilla, TeclaDecimalSegunCampoYConfiguracion)
{
    EXPECT_EQ(teclearDecimal(QStringLiteral("Cantidad")), QStringLiteral("1,5"));
    EXPECT_EQ(teclearDecimal(QStringLiteral("HoraInicio")), QStringLiteral("1:5"));

    fGENEINIC().DesactivarPuntoPorComaDecimal = true;
    EXPECT_EQ(teclearDecimal(QStringLiteral("Cantidad")), QStringLiteral("1.5"));
    EXPECT_EQ(teclearDecimal(QStringLiteral("HoraInicio")), QStringLiteral("1:5"));
}

TEST_P(TeclasRejilla, IntroPasaALaSiguienteColumna)
{
    const int cantidad = columna(QStringLiteral("Cantidad"));
    rejilla->setCurrentIndex(rejilla->model()->index(0, cantidad));
    QTest::keyClick(rejilla, Qt::Key_Return);
    EXPECT_EQ(rejilla->currentIndex().column(), cantidad + 1);
    EXPECT_EQ(ventana.focusWidget(), rejilla);

    // From the cell editor too: the value typed is kept and the next column becomes current.
    rejilla->setCurrentIndex(rejilla->model()->index(0, cantidad));
    QTest::keyClick(rejilla, Qt::Key_7);
    ASSERT_NE(qobject_cast<QLineEdit *>(ventana.focusWidget()), nullptr);
    QTest::keyClick(ventana.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(rejilla->currentIndex().column(), cantidad + 1);
    EXPECT_DOUBLE_EQ(tabla->FieldByName(QStringLiteral("Cantidad"))->AsFloat(), 7.0);
}
