#include "common/colores_fuentes.h"

#include "base/errors.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

constexpr ValorColor kColorSistemaBase = static_cast<ValorColor>(0x80000000u);

} // namespace

TEST(ColoresFuentes, NombresYValores)
{
    const struct
    {
        ValorColor color;
        const char *nombre;
        const char *identificador;
    } casos[] = {
        {0x000000, "Negro", "clBlack"},
        {0x000080, "Rojo Oscuro", "clMaroon"},
        {0x0000FF, "Rojo", "clRed"},
        {0x008000, "Verde", "clGreen"},
        {0x008080, "Oliva", "clOlive"},
        {0x00FF00, "Verde Claro", "clLime"},
        {0x00FFFF, "Amarillo", "clYellow"},
        {0x800000, "Azul Marino", "clNavy"},
        {0x800080, "Purpura", "clPurple"},
        {0x808000, "Esmeralda", "clTeal"},
        {0x808080, "Gris Oscuro", "clDkGray"},
        {0xC0C0C0, "Gris Claro", "clLtGray"},
        {0xFF0000, "Azul", "clBlue"},
        {0xFF00FF, "Fucsia", "clFuchsia"},
        {0xFFFF00, "Aguamarina", "clAqua"},
        {0xFFFFFF, "Blanco", "clWhite"},
        {0xF0CAA6, "Azul Celeste", "clSkyBlue"},
        {0xC0DCC0, "Verde Claro 2", "clMoneyGreen"},
        {0xF0FBFF, "Crema", "clCream"},
        {0xA4A0A0, "Gris Medio", "clMedGray"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(NombreColor(c.color), QLatin1String(c.nombre));
        EXPECT_EQ(NombreColorVCL(c.color), QLatin1String(c.identificador));
        EXPECT_EQ(ColorDeNombre(QLatin1String(c.nombre)), c.color) << c.nombre;
        EXPECT_EQ(ColorDeNombre(QLatin1String(c.identificador)), c.color) << c.identificador;
        EXPECT_EQ(ColorDeNombreOHex(QLatin1String(c.nombre)), c.color) << c.nombre;
    }
    // Further names of the greys.
    EXPECT_EQ(ColorDeNombre(QStringLiteral("Gris")), ColorDeNombre(QStringLiteral("Gris Oscuro")));
    EXPECT_EQ(ColorDeNombre(QStringLiteral("clGray")), 0x808080);
    EXPECT_EQ(ColorDeNombre(QStringLiteral("Plateado")), 0xC0C0C0);
    EXPECT_EQ(ColorDeNombre(QStringLiteral("clSilver")), 0xC0C0C0);
    // Names compare exactly.
    EXPECT_EQ(ColorDeNombre(QStringLiteral("rojo")), 0);
    EXPECT_EQ(ColorDeNombre(QStringLiteral("Rojo ")), 0);
    // Values outside the table.
    EXPECT_EQ(NombreColor(0x123456), QStringLiteral("1193046"));
    EXPECT_EQ(NombreColor(kColorSistemaBase | 15), QStringLiteral("-2147483633"));
    EXPECT_EQ(NombreColorVCL(0x123456), QString());
}

TEST(ColoresFuentes, ColorDeNombreONumero)
{
    const struct
    {
        const char *texto;
        ValorColor color;
    } casos[] = {
        {"Rojo", 0x0000FF},
        {"clNavy", 0x800000},
        {"255", 255},
        {"$FF0000", 0xFF0000},
        {"$8000000F", kColorSistemaBase | 15},
        {"-2147483633", kColorSistemaBase | 15},
        {"rojo", 0},
        {"12abc", 0},
        {"", 0},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ColorDeNombreONumero(QLatin1String(c.texto)), c.color) << c.texto;
}

TEST(ColoresFuentes, ColorDeNombreOHex)
{
    // "$", two ignored digits, then blue, green and red.
    EXPECT_EQ(ColorDeNombreOHex(QStringLiteral("$00FF0000")), 0xFF0000);
    EXPECT_EQ(ColorDeNombreOHex(QStringLiteral("$000000FF")), 0x0000FF);
    EXPECT_EQ(ColorDeNombreOHex(QStringLiteral("$FF123456")), 0x123456);
    EXPECT_EQ(ColorDeNombreOHex(QStringLiteral("$00a0b0c0")), 0xA0B0C0);
    EXPECT_EQ(ColorDeNombreOHex(QStringLiteral("Azul Celeste")), 0xF0CAA6);
    EXPECT_EQ(ColorDeNombreOHex(QStringLiteral("desconocido")), 0);
    for (const char *malo : {"$00FF00", "$00FF00GG", "$", "$00FF000000"})
        EXPECT_THROW(ColorDeNombreOHex(QLatin1String(malo)), plat::ConversionError) << malo;
}

TEST(ColoresFuentes, ColorAHex)
{
    EXPECT_EQ(ColorAHex(255), QStringLiteral("FF0000"));
    EXPECT_EQ(ColorAHex(0xFF0000), QStringLiteral("0000FF"));
    EXPECT_EQ(ColorAHex(0x0A0B0C), QStringLiteral("0C0B0A"));
    EXPECT_EQ(ColorAHex(0xF0CAA6), QStringLiteral("A6CAF0"));
    // A system colour shows as the colour of the program's look.
    const QColor boton = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(ColorAHex(kColorSistemaBase | 15), boton.name().mid(1).toUpper());
    EXPECT_GE(ColorSistemaResuelto(kColorSistemaBase | 1), 0); // no palette colour: a default
    EXPECT_EQ(ColorSistemaResuelto(0x123456), 0x123456);
}

TEST(ColoresFuentes, EstilosFuente)
{
    const struct
    {
        EstiloFuente estilo;
        const char *identificador;
        const char *nombre;
    } casos[] = {
        {EstiloFuente::fsBold, "fsBold", "Negrita"},
        {EstiloFuente::fsItalic, "fsItalic", "Italica"},
        {EstiloFuente::fsUnderline, "fsUnderline", "Subrayado"},
        {EstiloFuente::fsStrikeout, "fsStrikeout", "Tachado"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(NombreEstiloFuente(ConjuntoEstilos(c.estilo)), QLatin1String(c.identificador));
        EXPECT_EQ(EstiloFuenteDeNombre(QLatin1String(c.identificador)), c.estilo);
        EXPECT_EQ(EstiloFuenteDeNombre(QLatin1String(c.nombre)), c.estilo);
    }
    EXPECT_EQ(NombreEstiloFuente(ConjuntoEstilos(EstiloFuente::fsBold) |
                                 ConjuntoEstilos(EstiloFuente::fsItalic)),
              QString());
    EXPECT_EQ(NombreEstiloFuente(0), QString());
    EXPECT_EQ(EstiloFuenteDeNombre(QStringLiteral("negrita")), EstiloFuente::Ninguno);
    EXPECT_EQ(static_cast<int>(EstiloFuenteDeNombre(QString())), 255);
}
