/*
 * Checks, without connecting to a database, how table and index names are composed and how a
 * station's identifier is kept in a file. The name tests compare fixed inputs with expected texts,
 * changing the shared setting for temporary tables from case to case. The identifier test works in
 * a temporary folder and reads the same file repeatedly to show that the value lasts.
 */
#include "common/valores_servicios.h"
#include "datamodule/identificador_puesto.h"
#include "nombres_tablas.h"

#include "data/database.h"
#include "data/table.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(NombresTablas, NombreRealYOriginal)
{
    GuardaValoresServicios guarda;
    // Each case pairs a name and the temporary-table setting with both results. "A.B.C" shows that
    // dots alone do not stop the prefix, and that the bare name is only the last part.
    const struct
    {
        const char *nombre;
        const char *carpetaTemporales;
        const char *real;
        const char *original;
    } casos[] = {
        {"ARTICULO", "", "dbo.ARTICULO", "ARTICULO"},
        {"dbo.ARTICULO", "", "dbo.ARTICULO", "ARTICULO"},
        {"GENERAL.dbo.USUARIO", "", "GENERAL.dbo.USUARIO", "USUARIO"},
        {"A.B.C", "", "dbo.A.B.C", "C"},
        {"TEMP000012_fGENEBUSG", "GENERAL", "dbo.TEMP000012_fGENEBUSG", "TEMP000012_fGENEBUSG"},
        {"TEMP000012_fGENEBUSG", "C:\\Temp", "TEMP000012_fGENEBUSG", "TEMP000012_fGENEBUSG"},
        {"TEMP000012_fGENEBUSG", "/var/tmp:x", "TEMP000012_fGENEBUSG", "TEMP000012_fGENEBUSG"},
        // Not a temporary table: eight characters at most.
        {"TEMP0001", "C:\\Temp", "dbo.TEMP0001", "TEMP0001"},
    };
    for (const auto &caso : casos) {
        Servicios().BaseDatosTablasTemporales = QString::fromUtf8(caso.carpetaTemporales);
        EXPECT_EQ(DatosNombresTablas::NombreTablaReal(QString::fromUtf8(caso.nombre)),
                  QString::fromUtf8(caso.real))
            << caso.nombre << " " << caso.carpetaTemporales;
        EXPECT_EQ(DatosNombresTablas::NombreTablaOriginal(QString::fromUtf8(caso.nombre)),
                  QString::fromUtf8(caso.original));
    }
}

TEST(NombresTablas, NombreRealDeUnIndice)
{
    // The table is never opened, so the branch that returns the suffix unchanged is not taken.
    TOKTTable tabla;
    tabla.SetTableName(QStringLiteral("dbo.ARTICULO"));
    EXPECT_EQ(DatosNombresTablas::IndexNameReal(tabla, QString()),
              QStringLiteral("ARTICULO_Clave1"));
    EXPECT_EQ(DatosNombresTablas::IndexNameReal(tabla, QStringLiteral("<Primary>")),
              QStringLiteral("ARTICULO_Clave1"));
    EXPECT_EQ(DatosNombresTablas::IndexNameReal(tabla, QStringLiteral("Clave2")),
              QStringLiteral("ARTICULO_Clave2"));
}

// The station's identifier stays from one run to the next, and two stations (two kept values)
// have different ones.
TEST(NombresTablas, IdentificadorDelPuesto)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    // The "config" folder does not exist yet; the first call has to create it along with the file.
    const QString archivo = carpeta.filePath(QStringLiteral("config/puesto.id"));
    const QString primero = IdentificadorPuestoDeArchivo(archivo);
    EXPECT_EQ(primero.size(), 12);
    EXPECT_TRUE(QFile::exists(archivo));
    EXPECT_EQ(IdentificadorPuestoDeArchivo(archivo), primero);
    EXPECT_NE(IdentificadorPuestoDeArchivo(carpeta.filePath(QStringLiteral("otro.id"))), primero);

    // A damaged file is made again.
    QFile danado(archivo);
    ASSERT_TRUE(danado.open(QIODevice::WriteOnly));
    danado.write("no es un identificador");
    danado.close();
    // The text written above is not a valid identifier, so a new one is made; the next call must
    // read that same value, which proves it was saved.
    const QString rehecho = IdentificadorPuestoDeArchivo(archivo);
    EXPECT_EQ(rehecho.size(), 12);
    EXPECT_EQ(IdentificadorPuestoDeArchivo(archivo), rehecho);

    FijarIdentificadorPuesto(QStringLiteral("PUESTO9"));
    EXPECT_EQ(IdentificadorPuesto(), QStringLiteral("PUESTO9"));
    // The identifier fixed above is shared by the whole process, so it is cleared for the tests
    // that follow.
    FijarIdentificadorPuesto(QString());
}
