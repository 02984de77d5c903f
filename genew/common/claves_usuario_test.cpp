#include "common/claves_usuario.h"

#include <gtest/gtest.h>

// A hash is salted (two hashes of one password differ), checks the password it was made from
// and no other, and needs no renewal at today's cost.
TEST(ClavesUsuarioTest, HashSaladoQueCompruebaSuClave)
{
    const QString hash = HashClaveUsuario(QStringLiteral("Contraseña 1"));
    EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$"))) << hash.toStdString();
    EXPECT_TRUE(EsHashClaveUsuario(hash));
    EXPECT_TRUE(EsHashClaveUsuarioValido(hash));
    EXPECT_NE(HashClaveUsuario(QStringLiteral("Contraseña 1")), hash);
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("Contraseña 1"), hash),
              ResultadoClave::Correcta);
    for (const char *otra : {"contraseña 1", "Contraseña 1 ", "", "Contrasena 1"})
        EXPECT_EQ(ComprobarClaveUsuario(QString::fromUtf8(otra), hash), ResultadoClave::Incorrecta)
            << otra;
}

// A value that is no hash is a password in clear: compared exactly, and renewed when right.
// A value that looks like a hash but is damaged, or asks for an unreasonable cost, refuses
// every password, the one it was made from included, without failing.
TEST(ClavesUsuarioTest, ClaroYHashDanado)
{
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("abc"), QStringLiteral("abc")),
              ResultadoClave::CorrectaRenovar);
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("ABC"), QStringLiteral("abc")),
              ResultadoClave::Incorrecta);
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("abc "), QStringLiteral("abc")),
              ResultadoClave::Incorrecta);

    const QString hash = HashClaveUsuario(QStringLiteral("abc"));
    QString cambiado = hash;
    cambiado[cambiado.size() - 3] = cambiado.at(cambiado.size() - 3) == u'A' ? u'B' : u'A';
    const QString danados[] = {
        hash.left(hash.size() - 10),
        cambiado,
        hash + QStringLiteral("ñ"),
        QStringLiteral("$argon2id$"),
        QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$$"),
        QString(hash).replace(QLatin1String("m=65536"), QLatin1String("m=4194304")),
        QString(hash).replace(QLatin1String("t=2"), QLatin1String("t=4000000000")),
        hash.left(20) + QChar(0) + hash.mid(21),
    };
    for (const QString &danado : danados) {
        EXPECT_TRUE(EsHashClaveUsuario(danado)) << danado.toStdString();
        EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("abc"), danado), ResultadoClave::Incorrecta)
            << danado.toStdString();
    }
    EXPECT_FALSE(EsHashClaveUsuarioValido(danados[5]));
}

// A correct password whose hash was made at a lower cost is renewed; a wrong one is not.
TEST(ClavesUsuarioTest, HashDeCosteMenorSeRenueva)
{
    // "clave" hashed with one pass over 8 MiB.
    const QString debil = QStringLiteral("$argon2id$v=19$m=8192,t=1,p=1$olaIPyHAFAKfYOyN4JdtGg$"
                                         "RNBMlTUm2+sX/46jNNVxQnSwyZV6avVwm91+Gl6nKGQ");
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("clave"), debil),
              ResultadoClave::CorrectaRenovar);
    EXPECT_EQ(ComprobarClaveUsuario(QStringLiteral("clavE"), debil), ResultadoClave::Incorrecta);
}
