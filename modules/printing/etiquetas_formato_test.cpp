#include "etiquetas_formato.h"

#include "common/colores_fuentes.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr EstilosFuente kNegrita = ConjuntoEstilos(EstiloFuente::fsBold);
constexpr EstilosFuente kItalica = ConjuntoEstilos(EstiloFuente::fsItalic);
constexpr EstilosFuente kSubrayado = ConjuntoEstilos(EstiloFuente::fsUnderline);
constexpr ValorColor kRojo = 0x0000FF;
constexpr ValorColor kVerde = 0x008000;
constexpr ValorColor kAzul = 0xFF0000;

// The font the texts start with in these cases: 10 points, black, italic.
FuenteImpresion fuenteInicial()
{
    FuenteImpresion fuente;
    fuente.Nombre = u"Arial"_s;
    fuente.Size = 10;
    fuente.Color = 0;
    fuente.Estilos = kItalica;
    return fuente;
}

} // namespace

TEST(EtiquetasFormato, LecturaYFuente)
{
    const struct
    {
        const char *texto;
        const char *impreso;
        const char *prefijo;
        bool tiene, fin;
        // The font after the tags are applied to fuenteInicial().
        int size;
        ValorColor color;
        EstilosFuente estilos;
    } casos[] = {
        {"<N><R>Total", "Total", "<N><R>", true, false, 10, kRojo, kNegrita},
        {"<V>Hecho", "Hecho", "<V>", true, false, 10, kVerde, kItalica},
        {"<R><A>Nota", "Nota", "<R><A>", true, false, 10, kAzul, kItalica},
        {"<S>Firma", "Firma", "<S>", true, false, 10, 0, kSubrayado},
        // Blanks before or between the tags stay at the front of the text.
        {"  <N>Hola", "  Hola", "<N>", true, false, 10, 0, kNegrita},
        {"<N>  <R>Hola", "  Hola", "<N><R>", true, false, 10, kRojo, kNegrita},
        {"<N> <R> Hola", "  Hola", "<N><R>", true, false, 10, kRojo, kNegrita},
        // A number sets the size; 0 or letters that are no tag end the tags and print.
        {"<12>Importe", "Importe", "<12>", true, false, 12, 0, kItalica},
        {"<N><14><R>x", "x", "<N><14><R>", true, false, 14, kRojo, kNegrita},
        {"<0>Importe", "<0>Importe", "", false, false, 10, 0, kItalica},
        {"<X>Importe", "<X>Importe", "", false, false, 10, 0, kItalica},
        {"<N><X>Importe", "<X>Importe", "<N>", true, false, 10, 0, kNegrita},
        {"<>Importe", "<>Importe", "", false, false, 10, 0, kItalica},
        {"<n>Importe", "<n>Importe", "", false, false, 10, 0, kItalica},
        // "</>" ends the tags and leaves the font; tags after it print.
        {"</>Hola", "Hola", "</>", true, true, 10, 0, kItalica},
        {"</><N>Hola", "<N>Hola", "</>", true, true, 10, 0, kItalica},
        {"<N><R></>Hola", "Hola", "<N><R></>", true, true, 10, 0, kItalica},
        // Four style tags: the first two and the last one.
        {"<S><C><C><N>x", "x", "<S><C><C><N>", true, false, 10, 0,
         EstilosFuente(kSubrayado | kItalica | kNegrita)},
        {"<N><N><N><S>x", "x", "<N><N><N><S>", true, false, 10, 0,
         EstilosFuente(kNegrita | kSubrayado)},
        // Tags that end the text leave it empty.
        {"<N>", "", "<N>", true, false, 10, 0, kNegrita},
        {"<N><R>", "", "<N><R>", true, false, 10, kRojo, kNegrita},
        {"<N> ", " ", "<N>", true, false, 10, 0, kNegrita},
        // Sizes are held in 16 bits: 65548 is 12, 65536 is 0 (no tag), a negative size is passed
        // but sets nothing.
        {"<65548>x", "x", "<65548>", true, false, 12, 0, kItalica},
        {"<65536>x", "<65536>x", "", false, false, 10, 0, kItalica},
        {"<-5>x", "x", "<-5>", true, false, 10, 0, kItalica},
        // A tag that ends the prefix still leaves its size: a 0 forgets an earlier one.
        {"<12><0>x", "<0>x", "<12>", true, false, 10, 0, kItalica},
        // No tags at all.
        {"Hola", "Hola", "", false, false, 10, 0, kItalica},
        {"", "", "", false, false, 10, 0, kItalica},
        {" ", " ", "", false, false, 10, 0, kItalica},
        {"<N", "<N", "", false, false, 10, 0, kItalica},
        {"x<N>", "x<N>", "", false, false, 10, 0, kItalica},
        {"Año <N>ñ", "Año <N>ñ", "", false, false, 10, 0, kItalica},
    };
    for (const auto &c : casos) {
        const EtiquetasFormato etiquetas = LeerEtiquetasFormato(QString::fromUtf8(c.texto));
        EXPECT_EQ(etiquetas.Texto, QString::fromUtf8(c.impreso)) << c.texto;
        EXPECT_EQ(etiquetas.Prefijo, QString::fromUtf8(c.prefijo)) << c.texto;
        EXPECT_EQ(etiquetas.TieneEtiquetas, c.tiene) << c.texto;
        EXPECT_EQ(etiquetas.Fin, c.fin) << c.texto;

        FuenteImpresion fuente = fuenteInicial();
        AplicarEtiquetas(etiquetas, fuente);
        EXPECT_EQ(fuente.Nombre, u"Arial"_s) << c.texto;
        EXPECT_EQ(fuente.Size, c.size) << c.texto;
        EXPECT_EQ(fuente.Color, c.color) << c.texto;
        EXPECT_EQ(fuente.Estilos, c.estilos) << c.texto;
    }
}

TEST(EtiquetasFormato, NombresGuardados)
{
    const EtiquetasFormato etiquetas = LeerEtiquetasFormato(u"<S><R><C><C><N><V><8>Texto"_s);
    EXPECT_EQ(etiquetas.Color, u"Verde"_s);
    EXPECT_EQ(etiquetas.Estilos, (QStringList{u"Subrayado"_s, u"Italica"_s, u"Negrita"_s}));
    EXPECT_EQ(etiquetas.Size, 8);
    EXPECT_EQ(etiquetas.Texto, u"Texto"_s);

    const EtiquetasFormato sinEtiquetas = LeerEtiquetasFormato(u"Texto"_s);
    EXPECT_TRUE(sinEtiquetas.Color.isEmpty());
    EXPECT_TRUE(sinEtiquetas.Estilos.isEmpty());
    EXPECT_EQ(sinEtiquetas.Size, 0);
}

TEST(EtiquetasFormato, ElPrefijoSeArrastraALaLineaSiguiente)
{
    // A long text printed on several lines carries its tags on: the prefix read from the first
    // line, put before the next, gives that line the same font.
    const EtiquetasFormato primera = LeerEtiquetasFormato(u" <N> <12>Primera parte"_s);
    ASSERT_TRUE(primera.TieneEtiquetas);
    const EtiquetasFormato siguiente = LeerEtiquetasFormato(primera.Prefijo + u"segunda"_s);
    EXPECT_EQ(siguiente.Texto, u"segunda"_s);
    FuenteImpresion a = fuenteInicial();
    FuenteImpresion b = fuenteInicial();
    AplicarEtiquetas(primera, a);
    AplicarEtiquetas(siguiente, b);
    EXPECT_EQ(a.Size, 12);
    EXPECT_EQ(a.Estilos, kNegrita);
    EXPECT_EQ(b.Size, a.Size);
    EXPECT_EQ(b.Estilos, a.Estilos);
}
