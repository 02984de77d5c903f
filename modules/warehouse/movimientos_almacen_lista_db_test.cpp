// The serial numbers proposed for a work order's entry, edited by the user in the framework's
// list maintenance (installed as the program installs it), on each engine.
#include "warehouse/modulo_almacen.h"

#include "app/composicion.h"
#include "data/grid.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "dialogs/mantenimiento_lista.h"
#include "services/bases_datos_db_test_support.h"

#include "base/scripted_presenter.h"
#include "dataset/field.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

// Checks what InsertarMovimiento records for the entry of an article with serial numbers, when the
// lot numbers it proposes are edited in a dialog, all removed, or taken unseen in silent mode.
// SetUp builds the tables, one article and order 124 on the test engine, and creates the warehouse
// module last. Each test then records one entry and compares the stored rows, read back as
// "lot|quantity". The dialog opens inside the recording call, so its scripted answer has to be
// queued before that call.
class MovimientosAlmacenListaDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // When the base fixture has skipped or failed, modulo and almacen stay null; TearDown
        // still runs and resetting a null pointer does nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstalarServicios();
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla : {"MOVIMTO", "PARAALMA", "ARTICULO", "ORDEN"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        // These rows decide the expected lots: with prefix setting 'DOC:6' and lot 'Auto', order
        // 124 gives the base lot 000124, and the article's serial control turns it into
        // 0001240001, 0001240002 and so on.
        ejecutar({
            QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlNumeroLote, "
                           "PrefijoNLote, ContadorNLote) VALUES (1, 'NO', 'SI', 'DOC:6', 0)"),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, ControlNumerosSerie) "
                           "VALUES ('MOTOR', 'Motor', 'SI')"),
            QStringLiteral("INSERT INTO ORDEN (Numero, NumeroLote) VALUES (124, 'Auto')"),
        });
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
    }

    void TearDown() override
    {
        // Reverse order of creation, and both before the base fixture takes down what they were
        // built on.
        almacen.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // Records the entry of 3 motors of order 124; Editar changes the proposals in the dialog.
    bool registrar(std::function<void(TfGENEMLIS &)> Editar, QString &Mensaje)
    {
        // Queued first, since the recording blocks on the dialog. The cast is to a reference, so a
        // dialog of another type throws instead of passing unnoticed.
        presentador->answerModal([Editar](QDialog &d) {
            Editar(dynamic_cast<TfGENEMLIS &>(d));
            return int(QDialog::Accepted);
        });
        int numero = 0;
        return almacen->InsertarMovimiento(
            {QStringLiteral("MOTOR"), plat::DateTime::encodeDate(2026, 3, 2),
             plat::DateTime::encodeTime(10, 0, 0), QStringLiteral("EOF"), 0, QString(), 3, 20, 60,
             124, 10, QString(), plat::DateTime(), QString(), QString(), QString()},
            numero, Mensaje);
    }

    // One text per stored row in number order, so the expected lists also check the order of
    // writing.
    QStringList movimientos()
    {
        return filas(*db, QStringLiteral("SELECT NumeroLote, Cantidad FROM MOVIMTO ORDER BY "
                                         "Numero"));
    }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDAlmacen> almacen;
};
INSTANTIATE_FOR_ENGINES(MovimientosAlmacenListaDb);

// The proposals come up for editing; a number removed is not recorded, the others are, one
// row each.
TEST_P(MovimientosAlmacenListaDb, NumerosPropuestosEditados)
{
    QStringList vistos;
    QString titulo;
    QString mensaje;
    const bool correcto = registrar(
        [&](TfGENEMLIS &f) {
            titulo = f.windowTitle();
            // The proposals are read before any is deleted, so vistos holds all three.
            for (f.Temporal->First(); !f.Temporal->Eof(); f.Temporal->Next())
                vistos.append(f.Temporal->FieldByName(QStringLiteral("NumeroLote"))->AsString());
            f.show();
            f.grab().save(QStringLiteral("/tmp/numeros_lote_propuestos.png"));
            // First and then Next puts the cursor on the second proposal, 0001240002, the one
            // missing from the rows expected below.
            f.Temporal->First();
            f.Temporal->Next();
            f.Temporal->Delete();
        },
        mensaje);
    ASSERT_TRUE(correcto) << mensaje.toStdString();
    EXPECT_EQ(titulo, QStringLiteral("Números de Lote Propuestos"));
    EXPECT_EQ(vistos, QStringList({QStringLiteral("0001240001"), QStringLiteral("0001240002"),
                                   QStringLiteral("0001240003")}));
    EXPECT_EQ(movimientos(),
              QStringList({QStringLiteral("0001240001|1"), QStringLiteral("0001240003|1")}));
    // Fails if the queued answer was left over, that is, if the dialog never came up.
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// Every number removed: serial mode ends and one ordinary row is recorded under the base lot.
TEST_P(MovimientosAlmacenListaDb, SinNumerosUnaFilaConElLoteBase)
{
    QString mensaje;
    const bool correcto = registrar(
        [](TfGENEMLIS &f) {
            // Delete leaves the cursor on a remaining row, so no movement is needed until the list
            // is empty.
            while (!f.Temporal->IsEmpty())
                f.Temporal->Delete();
        },
        mensaje);
    ASSERT_TRUE(correcto) << mensaje.toStdString();
    // One row with the whole quantity of 3, not three rows of 1.
    EXPECT_EQ(movimientos(), QStringList{QStringLiteral("000124|3")});
}

// In the silent mode no dialog can be shown: the proposals are recorded as they are.
TEST_P(MovimientosAlmacenListaDb, ModoSilenciosoSinDialogo)
{
    form().SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    int numero = 0;
    QString mensaje;
    const bool correcto = almacen->InsertarMovimiento(
        {QStringLiteral("MOTOR"), plat::DateTime::encodeDate(2026, 3, 2),
         plat::DateTime::encodeTime(10, 0, 0), QStringLiteral("EOF"), 0, QString(), 2, 20, 40, 124,
         10, QString(), plat::DateTime(), QString(), QString(), QString()},
        numero, mensaje);
    // Put back before the assertions, because a failing ASSERT_TRUE returns at once and would
    // leave the silent mode on.
    form().SetGradoSilencioProceso(QString());
    ASSERT_TRUE(correcto) << mensaje.toStdString();
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Modal).isEmpty());
    EXPECT_EQ(movimientos(),
              QStringList({QStringLiteral("0001240001|1"), QStringLiteral("0001240002|1")}));
}
