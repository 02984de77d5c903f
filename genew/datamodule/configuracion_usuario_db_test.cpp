#include "configuracion_usuario.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "common/clave_almacenada.h"

#include <QProcess>

#include <memory>

namespace {

// The environment variables that tell a station of the concurrency test its general catalog
// and the setting it writes.
constexpr char kConfiguracionVarGeneral[] = "DUVUROV_PUESTO_GENERAL";
constexpr char kConfiguracionVarAjuste[] = "DUVUROV_PUESTO_AJUSTE";
constexpr int kConfiguracionEscrituras = 25;

} // namespace

// The general database with a profile user P, a user ANA of that profile, and the module.
class ConfiguracionUsuarioDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        usuario(QStringLiteral("P"), QString());
        usuario(QStringLiteral("ANA"), QStringLiteral("P"));
        usuario(QStringLiteral("BEA"), QStringLiteral("P"));
        usuario(QStringLiteral("O'Neil"), QString());
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
    }

    void TearDown() override
    {
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    void usuario(const QString &codigo, const QString &perfil)
    {
        baseGeneral().execute(
            QStringLiteral("INSERT INTO USUARIO (Codigo, CodigoUsuarioPerfil) VALUES (?, ?)"),
            {codigo, perfil});
    }

    QString columna(const QString &codigo, const char *nombre)
    {
        const plat::sql::Result r = baseGeneral().execute(
            QStringLiteral("SELECT %1 FROM USUARIO WHERE Codigo = ?").arg(QLatin1String(nombre)),
            {codigo});
        return r.rowCount() ? r.value(0, 0).toString() : QStringLiteral("<sin fila>");
    }

    QString leer(const QString &codigo, const QString &nombre, const QString &defecto = "def")
    {
        return DatosConfiguracionUsuario::LeerConfiguracionUsuario(codigo, nombre, defecto);
    }
    void grabar(const QString &codigo, const QString &nombre, const QString &valor)
    {
        modulo->GrabarConfiguracionUsuario(codigo, nombre, valor);
    }

    std::unique_ptr<TModuloDatos> modulo;
};
INSTANTIATE_FOR_ENGINES(ConfiguracionUsuarioDb);

// A user of a profile reads and writes the list columns and the other settings in the
// profile's row, and his four personal settings in his own; codes with quotes are no trouble.
TEST_P(ConfiguracionUsuarioDb, AjustesDelPerfilYPersonales)
{
    EXPECT_EQ(DatosConfiguracionUsuario::GetCodigoUsuarioPerfil(QStringLiteral("ana")),
              QStringLiteral("P"));
    EXPECT_EQ(DatosConfiguracionUsuario::GetCodigoUsuarioPerfil(QStringLiteral("P")),
              QStringLiteral("P"));
    EXPECT_EQ(DatosConfiguracionUsuario::GetCodigoUsuarioPerfil(QStringLiteral("x' OR '1'='1")),
              QStringLiteral("x' OR '1'='1"));

    const QString ana = QStringLiteral("ANA");
    grabar(ana, QStringLiteral("ProgramasNoAccesibles"), QStringLiteral("Pedidos\r\nAlmacén"));
    grabar(ana, QStringLiteral("camposnovisibles"), QStringLiteral("Precio"));
    grabar(ana, QStringLiteral("ContadorAccesos"), QStringLiteral("2"));
    grabar(ana, QStringLiteral("IndicesBusqueda"), QStringLiteral("dbo.ARTICULO:2"));
    EXPECT_EQ(columna(QStringLiteral("P"), "ProgramasNoAccesibles"),
              QStringLiteral("Pedidos\r\nAlmacén"));
    EXPECT_EQ(columna(QStringLiteral("P"), "Configuracion"),
              QStringLiteral("camposnovisibles=Precio\r\n"));
    EXPECT_EQ(columna(ana, "Configuracion"),
              QStringLiteral("ContadorAccesos=2\r\nIndicesBusqueda=dbo.ARTICULO:2\r\n"));
    EXPECT_EQ(leer(QStringLiteral("BEA"), QStringLiteral("CamposNoVisibles")),
              QStringLiteral("Precio"));
    EXPECT_EQ(leer(QStringLiteral("BEA"), QStringLiteral("ContadorAccesos")),
              QStringLiteral("def"));
    EXPECT_EQ(leer(ana, QStringLiteral("CONTADORACCESOS")), QStringLiteral("2"));
    EXPECT_EQ(leer(ana, QStringLiteral("ProgramasNoAccesibles")),
              QStringLiteral("Pedidos\r\nAlmacén"));
    // A list column gives its text even when empty; a setting its default.
    EXPECT_EQ(leer(ana, QStringLiteral("Favoritos")), QString());
    EXPECT_EQ(leer(ana, QStringLiteral("TablasNoAccesibles")), QStringLiteral("def"));

    const QString oneil = QStringLiteral("O'Neil");
    grabar(oneil, QStringLiteral("Empresas"), QStringLiteral("1·2"));
    EXPECT_EQ(columna(oneil, "Empresas"), QStringLiteral("1·2"));
    EXPECT_EQ(leer(oneil, QStringLiteral("Empresas")), QStringLiteral("1\r\n2"));

    // Nobody: the default, and nothing written.
    grabar(QStringLiteral("NADIE"), QStringLiteral("CamposNoVisibles"), QStringLiteral("x"));
    grabar(QStringLiteral("NADIE"), QStringLiteral("Empresas"), QStringLiteral("1"));
    EXPECT_EQ(leer(QStringLiteral("NADIE"), QStringLiteral("CamposNoVisibles")),
              QStringLiteral("def"));
    EXPECT_EQ(baseGeneral().execute(QStringLiteral("SELECT COUNT(*) FROM USUARIO")).value(0, 0), 4);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// "·" stands for a line break in what is stored; writing one setting keeps the others, as
// lines; an empty value removes the line, and the reader's default comes back.
TEST_P(ConfiguracionUsuarioDb, SaltosDeLineaYValoresVacios)
{
    baseGeneral().execute(QStringLiteral("UPDATE USUARIO SET Configuracion = ? WHERE Codigo = 'P'"),
                          {QStringLiteral("ServidorSMTP=smtp.planta·PuertoSSL=465\r\n\r\n")});
    EXPECT_EQ(leer(QStringLiteral("ANA"), QStringLiteral("ServidorSMTP")),
              QStringLiteral("smtp.planta"));
    EXPECT_EQ(leer(QStringLiteral("ANA"), QStringLiteral("PuertoSSL")), QStringLiteral("465"));
    grabar(QStringLiteral("ANA"), QStringLiteral("PuertoSSL"), QStringLiteral("587"));
    grabar(QStringLiteral("ANA"), QStringLiteral("NivelSeguridad"), QStringLiteral("TLS"));
    EXPECT_EQ(
        columna(QStringLiteral("P"), "Configuracion"),
        QStringLiteral("ServidorSMTP=smtp.planta\r\nPuertoSSL=587\r\nNivelSeguridad=TLS\r\n"));
    grabar(QStringLiteral("ANA"), QStringLiteral("PuertoSSL"), QString());
    EXPECT_EQ(leer(QStringLiteral("ANA"), QStringLiteral("PuertoSSL")), QStringLiteral("def"));
    EXPECT_EQ(columna(QStringLiteral("P"), "Configuracion"),
              QStringLiteral("ServidorSMTP=smtp.planta\r\nNivelSeguridad=TLS\r\n"));
}

// The mail passwords are the user's own, stored scrambled in his row: the profile's row, which
// every user of the profile reads, never holds them, and another user of the profile does not
// get them.
TEST_P(ConfiguracionUsuarioDb, ClavesSMTPPersonalesYCifradas)
{
    for (const QString &nombre :
         {QStringLiteral("ClaveAccesoSMTP"), QStringLiteral("ClaveAccesoSMTP(Masivo)")}) {
        grabar(QStringLiteral("ANA"), nombre, QStringLiteral("s3cr=ta·ñ"));
        EXPECT_EQ(leer(QStringLiteral("ANA"), nombre), QStringLiteral("s3cr=ta·ñ"));
        EXPECT_EQ(leer(QStringLiteral("BEA"), nombre), QStringLiteral("def"));
        const QString propia = columna(QStringLiteral("ANA"), "Configuracion");
        EXPECT_TRUE(
            propia.contains(nombre + u'=' + EncriptarTexto(QStringLiteral("s3cr=ta·ñ"), QString())))
            << propia.toStdString();
        EXPECT_FALSE(propia.contains(QLatin1String("s3cr"))) << propia.toStdString();
    }
    grabar(QStringLiteral("ANA"), QStringLiteral("ServidorSMTP"), QStringLiteral("smtp.planta"));
    EXPECT_EQ(columna(QStringLiteral("P"), "Configuracion"),
              QStringLiteral("ServidorSMTP=smtp.planta\r\n"));
    grabar(QStringLiteral("ANA"), QStringLiteral("ClaveAccesoSMTP"), QString());
    EXPECT_EQ(leer(QStringLiteral("ANA"), QStringLiteral("ClaveAccesoSMTP")),
              QStringLiteral("def"));
}

// The preferred index of a table, with or without its owner; -1 without an entry, for a value
// that is no number, and for every table when the configuration switches it off.
TEST_P(ConfiguracionUsuarioDb, IndiceDeBusquedaDelUsuario)
{
    Servicios().UsuarioActual = QStringLiteral("ANA");
    grabar(QStringLiteral("ANA"), QStringLiteral("IndicesBusqueda"),
           QStringLiteral("dbo.ARTICULO:2,dbo.CLIENTE:x"));
    EXPECT_EQ(DatosConfiguracionUsuario::IndiceBusquedaUsuario(QStringLiteral("ARTICULO")), 2);
    EXPECT_EQ(DatosConfiguracionUsuario::IndiceBusquedaUsuario(QStringLiteral("dbo.ARTICULO")), 2);
    EXPECT_EQ(DatosConfiguracionUsuario::IndiceBusquedaUsuario(QStringLiteral("CLIENTE")), -1);
    EXPECT_EQ(DatosConfiguracionUsuario::IndiceBusquedaUsuario(QStringLiteral("PROVEEDOR")), -1);
    Servicios().DesactivarIndicesPorUsuarioEnBusquedas = true;
    EXPECT_EQ(DatosConfiguracionUsuario::IndiceBusquedaUsuario(QStringLiteral("ARTICULO")), -1);
}

// Two stations, each a process of its own, write two settings of one row at the same time and
// raise one counter of it: every write stays, and the counter counts every raise.
TEST_P(ConfiguracionUsuarioDb, PuestosSimultaneosNoPierdenAjustes)
{
    std::vector<std::unique_ptr<QProcess>> puestos;
    for (const char *ajuste : {"AjustePuesto1", "AjustePuesto2"}) {
        puestos.push_back(lanzarPuesto(
            QStringLiteral("ConfiguracionUsuarioPuesto.DISABLED_Grabar"),
            {{QString::fromLatin1(kConfiguracionVarGeneral), general},
             {QString::fromLatin1(kConfiguracionVarAjuste), QString::fromLatin1(ajuste)}}));
    }
    for (auto &puesto : puestos) {
        ASSERT_TRUE(puesto->waitForFinished(-1));
        const QString salida = QString::fromUtf8(puesto->readAll());
        ASSERT_EQ(puesto->exitCode(), 0) << salida.toStdString();
        ASSERT_TRUE(salida.contains(QLatin1String("[  PASSED  ] 1 test"))) << salida.toStdString();
    }
    const QString fin = QString::number(kConfiguracionEscrituras);
    EXPECT_EQ(leer(QStringLiteral("ANA"), QStringLiteral("AjustePuesto1")), fin);
    EXPECT_EQ(leer(QStringLiteral("ANA"), QStringLiteral("AjustePuesto2")), fin);
    EXPECT_EQ(leer(QStringLiteral("ANA"), QStringLiteral("Cuenta")),
              QString::number(2 * kConfiguracionEscrituras));
}

// One station of the test above: runs only when that test starts it.
TEST(ConfiguracionUsuarioPuesto, DISABLED_Grabar)
{
    if (AmbitoPuesto::Catalogo().isEmpty())
        GTEST_SKIP() << "sólo como puesto de PuestosSimultaneosNoPierdenAjustes";
    AmbitoPuesto puesto(60000);
    configurarConexionPrueba(*fGENEINIC().DatabaseGeneral,
                             qEnvironmentVariable(kConfiguracionVarGeneral));
    TModuloDatos modulo(&plat::Component::Application());
    const QString ajuste = qEnvironmentVariable(kConfiguracionVarAjuste);
    for (int i = 1; i <= kConfiguracionEscrituras; ++i) {
        modulo.GrabarConfiguracionUsuario(QStringLiteral("ANA"), ajuste, QString::number(i));
        EXPECT_TRUE(modulo.ModificarConfiguracionUsuario(
            QStringLiteral("ANA"), QStringLiteral("Cuenta"),
            [](const QString &actual) { return QString::number(actual.toInt() + 1); }));
    }
    EXPECT_TRUE(puesto.presentador->texts().isEmpty())
        << puesto.presentador->texts().join(u'\n').toStdString();
}
