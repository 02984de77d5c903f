// The notices of a text.
#include "servicios_rejillas.h"

#include <gtest/gtest.h>

TEST(ServiciosRejillas, ExtraerAviso)
{
    const QString texto = QStringLiteral("Aviso de Pedido:\r\nUrgente\r\nllamar antes\r\n"
                                         "Observaciones de Pedido:\r\nx");
    const struct
    {
        const char *tipo;
        QString texto;
        const char *esperado;
    } casos[] = {
        {"Aviso de Pedido:", texto, "Urgente\r\nllamar antes"},
        {"Observaciones de Pedido:", texto, "x"},
        // No line equals the kind: the text before the first header line.
        {"Aviso de Albarán:", QStringLiteral("  Antes  \r\n") + texto, "Antes"},
        {"Aviso de Albarán:", texto, ""},
        // Header lines are matched with case.
        {"Aviso de Pedido:", QStringLiteral("Aviso de Pedido:\nuno\naviso de x\ndos"),
         "uno\r\naviso de x\r\ndos"},
        {"Aviso de Pedido:", QStringLiteral("   \r\n"), ""},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(DatosServiciosRejillas::ExtraerAviso(QString::fromUtf8(c.tipo), c.texto),
                  QString::fromUtf8(c.esperado))
            << c.tipo;
    }
}
