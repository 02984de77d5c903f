// The program's presenter as the composition installs it: a warning raised with details opens
// the box that folds them behind "Detalles"; one without details opens the framework's message
// box, as every other message does.
#include "dialogs/mensaje_general.h"

#include "app/composicion.h"
#include "common/mensajes.h"
#include "common/valores_servicios.h"
#include "services/geneinic.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

TEST(PresentadorMensajes, LosDetallesQuedanTrasElBotonDetalles)
{
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    InstalarServicios();
    const struct
    {
        const char *detalles;
        bool cajaDelMarco; // the framework's message box, which has no details
    } casos[] = {{"Sentencia SQL:\nSELECT 1", false}, {"", true}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.detalles);
        bool vista = false;
        bool delMarco = false;
        QString detalles;
        // The box runs its own loop: look at it and close it from inside that loop.
        QTimer::singleShot(0, [&] {
            auto *caja = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(caja, nullptr);
            vista = true;
            delMarco = qobject_cast<TfGENEMENS *>(caja) != nullptr;
            auto *boton = caja->findChild<QAbstractButton *>(QStringLiteral("mostrarDetalles"));
            if (boton && boton->text() == QStringLiteral("Detalles")) {
                boton->click();
                if (auto *texto = caja->findChild<QPlainTextEdit *>(QStringLiteral("detalles")))
                    detalles = texto->isVisible() ? texto->toPlainText() : QString();
            }
            caja->done(QDialog::Accepted);
        });
        MensajeAvisoDetalles(QStringLiteral("¡Sin conexión con la base de datos!"),
                             QString::fromUtf8(caso.detalles));
        EXPECT_TRUE(vista);
        EXPECT_EQ(delMarco, caso.cajaDelMarco);
        EXPECT_EQ(detalles, QString::fromUtf8(caso.detalles));
    }
}
