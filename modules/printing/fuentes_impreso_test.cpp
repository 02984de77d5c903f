// The fonts the print formats name resolve, once the print module is created, to faces with the
// same character widths, on the offscreen platform's real font lookup.
#include "fuentes_impreso.h"
#include "modulo_sistema_impresion.h"

#include "base/component.h"
#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "modulos/modulos.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

namespace fuentes_impreso_test {

// A font of that family at a fixed pixel size, so that widths do not depend on the screen's
// resolution.
QFont Fuente(const QString &Familia, int Pixeles = 40)
{
    QFont fuente(Familia);
    fuente.setPixelSize(Pixeles);
    return fuente;
}

// How many times the face stands among the name's substitutes (Qt keeps them in lower case).
qsizetype Veces(const SustitucionFuente &Sustitucion)
{
    const QStringList lista = QFont::substitutes(Sustitucion.Nombre);
    return std::count_if(lista.begin(), lista.end(), [&](const QString &cara) {
        return cara.compare(Sustitucion.Sustituta, Qt::CaseInsensitive) == 0;
    });
}

class FuentesImpreso : public ::testing::Test
{
protected:
    // The print module created and finished as the main frame does, twice over.
    static void SetUpTestSuite()
    {
        plat::Component propietario;
        TOKTDatabase empresa, general;
        ValoresServicios ajustes;
        SesionEmpresa sesion(empresa, general, ajustes);
        RegistroModulos registro;
        registro.Registrar(std::make_unique<ModuloSistemaImpresion>());
        registro.Crear(propietario, sesion);
        registro.Finalizar();
        registro.Crear(propietario, sesion);
        registro.Vaciar();
    }
};

TEST_F(FuentesImpreso, CadaNombreDeLosFormatosTomaSuCara)
{
    const struct
    {
        const char *nombre, *cara;
    } casos[] = {
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
        {"Times New Roman", "Liberation Serif"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Small Fonts", "Liberation Sans"},
        {"Verdana", "DejaVu Sans"},
    };
    ASSERT_EQ(SustitucionesFuentesImpreso().size(), std::size(casos));
    for (const auto &c : casos) {
        const QString nombre = QString::fromLatin1(c.nombre);
        // A machine that has the named face itself draws with it.
        const QString esperada =
            QFontDatabase::hasFamily(nombre) ? nombre : QString::fromLatin1(c.cara);
        EXPECT_EQ(QFontInfo(Fuente(nombre)).family(), esperada) << c.nombre;
        // Bold and italic faces resolve the same way.
        QFont negrita = Fuente(nombre);
        negrita.setBold(true);
        negrita.setItalic(true);
        const QFontInfo info(negrita);
        EXPECT_EQ(info.family(), esperada) << c.nombre;
        EXPECT_TRUE(info.bold()) << c.nombre;
        EXPECT_TRUE(info.italic()) << c.nombre;
    }
}

TEST_F(FuentesImpreso, UnTextoOcupaElAnchoDeLaCaraEquivalente)
{
    const QString texto = QStringLiteral("Albarán 4711: 12 x Tornillo M8, 3,50 €");
    // Arial at 10 points on a 600-dot printer, and the same on the page image at 150.
    for (const int pixeles : {83, 21}) {
        const qreal arial =
            QFontMetricsF(Fuente(QStringLiteral("Arial"), pixeles)).horizontalAdvance(texto);
        const qreal liberation = QFontMetricsF(Fuente(QStringLiteral("Liberation Sans"), pixeles))
                                     .horizontalAdvance(texto);
        EXPECT_GT(arial, 0);
        EXPECT_EQ(arial, liberation) << pixeles << " px";
    }
    // The fixed-pitch face keeps every column the same width, as the text-mode formats expect.
    const QFontMetricsF courier(Fuente(QStringLiteral("Courier New"), 20));
    EXPECT_EQ(courier.horizontalAdvance(QStringLiteral("iiiiiiiiii")),
              courier.horizontalAdvance(QStringLiteral("WWWWWWWWWW")));
}

TEST_F(FuentesImpreso, CrearElModuloOtraVezNoRepiteSustituciones)
{
    for (const SustitucionFuente &s : SustitucionesFuentesImpreso()) {
        EXPECT_EQ(Veces(s), 1) << s.Nombre.toStdString();
    }
    InstalarFuentesImpreso();
    for (const SustitucionFuente &s : SustitucionesFuentesImpreso()) {
        EXPECT_EQ(Veces(s), 1) << s.Nombre.toStdString();
    }
}

} // namespace fuentes_impreso_test
