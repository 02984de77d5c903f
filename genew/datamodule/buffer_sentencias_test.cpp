/*
 * Runs one buffer through its whole life: filled to the limit, pushed one past it, a key stored
 * again, then cleared. Each step relies on the contents the step before left.
 */
#include "datamodule/buffer_sentencias.h"

#include <gtest/gtest.h>

TEST(BufferSentenciasSQL, GuardaHastaElLimiteYOlvidaLaMasAntigua)
{
    BufferSentenciasSQL buffer;
    for (int i = 0; i < BufferSentenciasSQL::kMaximoEntradas; ++i)
        buffer.Anadir(QStringLiteral("clave %1").arg(i), QStringLiteral("texto %1").arg(i));
    EXPECT_EQ(buffer.Count(), 20000);
    // Keys hold anything: line breaks and "=" too.
    buffer.Anadir(QStringLiteral("SELECT\r\nA = 1"), QString());
    EXPECT_EQ(buffer.Count(), 20000);
    EXPECT_EQ(buffer.Buscar(QStringLiteral("clave 0")), nullptr);
    ASSERT_NE(buffer.Buscar(QStringLiteral("clave 1")), nullptr);
    EXPECT_EQ(*buffer.Buscar(QStringLiteral("clave 1")), QStringLiteral("texto 1"));
    // The pointer is checked before the text because this result is itself empty: nullptr means
    // not kept, an empty text is a kept answer.
    ASSERT_NE(buffer.Buscar(QStringLiteral("SELECT\r\nA = 1")), nullptr);
    EXPECT_EQ(*buffer.Buscar(QStringLiteral("SELECT\r\nA = 1")), QString());

    // A key stored again keeps its place and takes the new text.
    buffer.Anadir(QStringLiteral("clave 1"), QStringLiteral("otro"));
    EXPECT_EQ(*buffer.Buscar(QStringLiteral("clave 1")), QStringLiteral("otro"));
    EXPECT_EQ(buffer.Count(), 20000);
    buffer.Clear();
    EXPECT_EQ(buffer.Count(), 0);
}
