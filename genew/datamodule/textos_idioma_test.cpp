/*
 * Checks the cache of translated texts, the text lookups and the log of the run through their
 * public calls. The cache tests each fill a CacheIdioma of their own, so they need no set-up. The
 * other two work on the values in Servicios() and take a GuardaValoresServicios before they change
 * any of them. The lookup test makes its first call before an AmbitoGENEINIC exists and the others
 * inside one, and expects the key back either way. The log test sets the clock by hand, writes two
 * lines some hours apart and compares the whole file.
 */
#include "common/valores_servicios.h"
#include "datamodule/textos_idioma.h"
#include "registro_log.h"
#include "services/geneinic.h"

#include "base/clock.h"
#include "base/datetime.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CacheIdioma, GuardaPorIdiomaYClaveSinDistinguirMayusculas)
{
    CacheIdioma cache;
    cache.AnadirTraduccion(QStringLiteral("EN"), QStringLiteral("Aceptar"), QStringLiteral("OK"));
    cache.AnadirTraduccion(QStringLiteral("FR"), QStringLiteral("Aceptar"),
                           QStringLiteral("Accepter"));
    cache.AnadirSinTraduccion(QStringLiteral("EN"), QStringLiteral("Pulse aquí"));

    // The assertion ends the test on nullptr, before the next line reads Texto through the
    // pointer.
    ASSERT_NE(cache.Buscar(QStringLiteral("en"), QStringLiteral("ACEPTAR")), nullptr);
    EXPECT_EQ(cache.Buscar(QStringLiteral("en"), QStringLiteral("ACEPTAR"))->Texto,
              QStringLiteral("OK"));
    EXPECT_EQ(cache.Buscar(QStringLiteral("FR"), QStringLiteral("aceptar"))->Texto,
              QStringLiteral("Accepter"));
    // A text known to have no translation still gives an entry, with Traducido false. That tells
    // it from a text never looked up, which gives nullptr as "DE" does below.
    const CacheIdioma::Entrada *sinTraduccion =
        cache.Buscar(QStringLiteral("EN"), QStringLiteral("pulse AQUÍ"));
    ASSERT_NE(sinTraduccion, nullptr);
    EXPECT_FALSE(sinTraduccion->Traducido);
    EXPECT_EQ(cache.Buscar(QStringLiteral("DE"), QStringLiteral("Aceptar")), nullptr);
    // A key with "=" is a key like any other.
    cache.AnadirTraduccion(QStringLiteral("EN"), QStringLiteral("A=B"), QStringLiteral("A is B"));
    EXPECT_EQ(cache.Buscar(QStringLiteral("EN"), QStringLiteral("A=B"))->Texto,
              QStringLiteral("A is B"));

    // Translations are known per language, with their case; a key found without translation is
    // none.
    EXPECT_TRUE(cache.EsTraduccion(QStringLiteral("EN"), QStringLiteral("OK")));
    EXPECT_FALSE(cache.EsTraduccion(QStringLiteral("EN"), QStringLiteral("ok")));
    EXPECT_FALSE(cache.EsTraduccion(QStringLiteral("FR"), QStringLiteral("OK")));
    EXPECT_FALSE(cache.EsTraduccion(QStringLiteral("EN"), QStringLiteral("Pulse aquí")));
    // A key stored again takes its new text; the old one is no translation any more.
    cache.AnadirTraduccion(QStringLiteral("EN"), QStringLiteral("aceptar"),
                           QStringLiteral("Accept"));
    EXPECT_FALSE(cache.EsTraduccion(QStringLiteral("EN"), QStringLiteral("OK")));
    EXPECT_TRUE(cache.EsTraduccion(QStringLiteral("EN"), QStringLiteral("Accept")));
    // Five stores leave four entries, as the second "aceptar" took the place of the first: three
    // keys in EN and one in FR.
    EXPECT_EQ(cache.Count(), 4);
}

TEST(CacheIdioma, PasadoElLimiteOlvidaLasMasAntiguas)
{
    CacheIdioma cache;
    // Keys are stored in the order of i, so the number in a key is its age: "Clave 0" is the
    // oldest.
    for (int i = 0; i < CacheIdioma::kMaximoEntradas; ++i) {
        cache.AnadirTraduccion(QStringLiteral("EN"), QStringLiteral("Clave %1").arg(i),
                               QStringLiteral("Key %1").arg(i));
    }
    EXPECT_EQ(cache.Count(), 10000);
    // Storing a key it holds adds nothing.
    cache.AnadirTraduccion(QStringLiteral("EN"), QStringLiteral("Clave 5"), QStringLiteral("K5"));
    EXPECT_EQ(cache.Count(), 10000);

    cache.AnadirSinTraduccion(QStringLiteral("EN"), QStringLiteral("Nueva"));
    // The store past the limit drops the 1001 oldest entries, "Clave 0" to "Clave 1000", which
    // leaves 8999, and "Nueva" makes 9000. Storing "Clave 5" again did not make it newer: if it
    // had, "Clave 1001" would have gone in its place.
    EXPECT_EQ(cache.Count(), 9000);
    EXPECT_EQ(cache.Buscar(QStringLiteral("EN"), QStringLiteral("Clave 0")), nullptr);
    EXPECT_EQ(cache.Buscar(QStringLiteral("EN"), QStringLiteral("Clave 1000")), nullptr);
    // A key that is forgotten takes its text out of the known translations too.
    EXPECT_FALSE(cache.EsTraduccion(QStringLiteral("EN"), QStringLiteral("Key 1000")));
    ASSERT_NE(cache.Buscar(QStringLiteral("EN"), QStringLiteral("Clave 1001")), nullptr);
    EXPECT_TRUE(cache.EsTraduccion(QStringLiteral("EN"), QStringLiteral("Key 1001")));
    EXPECT_NE(cache.Buscar(QStringLiteral("EN"), QStringLiteral("Nueva")), nullptr);
}

// Without the general database no text is translated, and nothing is filled in.
TEST(TextosIdioma, SinBaseDeDatosGeneralDevuelveLaClave)
{
    GuardaValoresServicios guarda;
    Servicios().IdiomaAplicacion = QStringLiteral("EN");
    EXPECT_EQ(
        DatosIdioma::GetMsgIdioma(QStringLiteral("Hola $Nombre"), QStringLiteral("Nombre=Ana")),
        QStringLiteral("Hola $Nombre"));
    AmbitoGENEINIC servicios;
    EXPECT_EQ(DatosIdioma::GetMsgIdioma(QStringLiteral("&Aceptar")), QStringLiteral("&Aceptar"));
    EXPECT_EQ(DatosIdioma::GetCamposIdioma(QStringLiteral("Codigo;Descripcion")),
              QStringLiteral("Codigo;Descripcion"));
    // A lookup made without the database must not be remembered, or the text would later be taken
    // as one that has no translation.
    EXPECT_EQ(CacheTextosIdioma().Count(), 0);
}

TEST(RegistroLog, EscribeLasLineasDeLaEjecucion)
{
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    // With the clock set by hand the expected text can name the time down to the milliseconds.
    plat::ScopedClock reloj(plat::DateTime::fromDateTime(QDate(2024, 3, 5), QTime(7, 5, 9, 42)));
    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath(QStringLiteral("errores.log"));
    Servicios().UsuarioActual = QStringLiteral("ANA");

    // Off while no file is named.
    DatosRegistroLog::RegistrarLog(QStringLiteral("nada"));
    EXPECT_TRUE(LineasLog().isEmpty());

    Servicios().ArchivoLog = archivo;
    // The "\r\n" becomes a single space, as does the lone "\n", so that each call gives one line
    // in the file.
    DatosRegistroLog::RegistrarLog(QStringLiteral("Fallo en\r\nla sentencia\n'ñ'"));
    // Fourteen hours take 07:05:09 to 21:05:09 on the same date, which shows that the time is read
    // at each call and written with 24 hours.
    reloj.clock().advanceSeconds(3600 * 14);
    DatosRegistroLog::RegistrarLog(QStringLiteral("Otro"));
    // Opened without the text flag, so the "\r\n" at the end of each line is compared as it was
    // written.
    QFile leido(archivo);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(leido.readAll()),
              QStringLiteral("ANA|2024/03/05|07:05:09:042|Fallo en la sentencia 'ñ'\r\n"
                             "ANA|2024/03/05|21:05:09:042|Otro\r\n"));

    // A file that cannot be written is the caller's failure.
    Servicios().ArchivoLog = carpeta.filePath(QStringLiteral("no/existe/errores.log"));
    EXPECT_THROW(DatosRegistroLog::RegistrarLog(QStringLiteral("x")), plat::Error);
}
