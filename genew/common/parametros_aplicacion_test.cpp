/*
 * Runs the start-up reader on command lines and configuration files made up for each case, then
 * checks what it returns, the services values it fills, the messages it shows and the bytes it
 * leaves on disk. The command-line tests call their functions directly. The fixture's tests write
 * a file in a temporary folder, call LeerParametrosAplicacion and look at Servicios(), which is
 * shared by the whole process, as are the current folder and the scramble's key. The values to
 * check are therefore read after the call that sets them and before the next one, and the
 * fixture's set-up has to come before any read.
 */
#include "common/valores_servicios.h"
#include "parametros_aplicacion.h"

#include "common/archivo_perfil.h"
#include "common/clave_almacenada.h"
#include "common/registro_sistema.h"
#include "common/rutinas_maquina.h"

#include "base/scripted_presenter.h"
#include "registry/registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <map>

using Kind = plat::Presenter::Kind;

// The parser is checked as a function of its arguments and the folder's text. The expected paths
// are that text joined to the file name, which is why trabajo carries its final slash.
TEST(LineaComandos, ArgumentosPosicionalesYConPrefijo)
{
    const QString trabajo = QStringLiteral("/trabajo/");
    // Stands for the password argument. The table checks just that its presence is noted in
    // ClaveEnLinea, so its scrambled content does not matter here.
    const QString clave = EncriptarTexto(QStringLiteral("s3cr3t"), QString());
    const struct
    {
        // Printed when a check of the row fails; it is the one thing that tells the rows apart in
        // the test's output.
        const char *nombre;
        QStringList argumentos;
        const char *usuario;
        bool clave; // a password was written, and is not kept
        const char *archivo, *idioma;
    } casos[] = {
        {"sin argumentos", {}, "", false, "/trabajo/DAZEVE.INI", ""},
        {"posicionales",
         {QStringLiteral("x"), QStringLiteral("ANA"), clave},
         "ANA",
         true,
         "/trabajo/DAZEVE.INI",
         ""},
        {"posicional sin clave",
         {QStringLiteral("x"), QStringLiteral("ANA")},
         "ANA",
         false,
         "/trabajo/DAZEVE.INI",
         ""},
        {"prefijos en cualquier caso",
         {QStringLiteral("u=ana"), QStringLiteral("p=") + clave, QStringLiteral("t=en"),
          QStringLiteral("i=otro.ini")},
         "ana",
         true,
         "/trabajo/otro.ini",
         "en"},
        {"el último gana",
         {QStringLiteral("U=uno"), QStringLiteral("I=a.ini"), QStringLiteral("U=dos"),
          QStringLiteral("I=b.ini")},
         "dos",
         false,
         "/trabajo/b.ini",
         ""},
        {"ruta con barra",
         {QStringLiteral("I=/etc/planta/DAZEVE.INI")},
         "",
         false,
         "/etc/planta/DAZEVE.INI",
         ""},
        {"ruta con barra invertida",
         {QStringLiteral("I=conf\\DAZEVE.INI")},
         "",
         false,
         "conf\\DAZEVE.INI",
         ""},
        // One prefixed argument makes none positional; unknown prefixes are ignored.
        {"mezcla",
         {QStringLiteral("x"), QStringLiteral("ANA"), QStringLiteral("Z=1")},
         "",
         false,
         "/trabajo/DAZEVE.INI",
         ""},
        {"valor con igual",
         {QStringLiteral("U=a=b"), QStringLiteral("UX=1")},
         "a=b",
         false,
         "/trabajo/DAZEVE.INI",
         ""},
    };
    // The checks are EXPECT and not ASSERT, so a failing row does not hide the ones after it. In
    // "valor con igual", "U=a=b" gives "a=b" because the value is all that follows the second
    // character, and "UX=1" is ignored because its second character is not "=".
    for (const auto &c : casos) {
        const LineaComandos linea = LeerLineaComandos(c.argumentos, trabajo);
        EXPECT_EQ(linea.Usuario, QString::fromUtf8(c.usuario)) << c.nombre;
        EXPECT_EQ(linea.ClaveEnLinea, c.clave) << c.nombre;
        EXPECT_EQ(linea.ArchivoINI, QString::fromUtf8(c.archivo)) << c.nombre;
        EXPECT_EQ(linea.Idioma, QString::fromUtf8(c.idioma)) << c.nombre;
    }
}

TEST(LineaComandos, UsuarioDelSistema)
{
    // "Unknown" is the function's answer when the name cannot be read, so this test needs an
    // account that has a login name on the machine running it.
    const QString usuario = ObtenerUsuarioWindows();
    EXPECT_FALSE(usuario.isEmpty());
    EXPECT_NE(usuario, QStringLiteral("Unknown"));
}

// Each test runs the reader in a working folder of its own, with its own registry store and a
// scripted presenter, and puts the services values and the current folder back afterwards.
class ParametrosAplicacionTest : public ::testing::Test
{
protected:
    // The order matters: the folder must exist before it becomes the current one, and the old
    // current folder must be noted before the change. The registry store comes last because it is
    // given the temporary folder's path.
    void SetUp() override
    {
        ASSERT_TRUE(m_temporal.isValid());
        m_anterior = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_temporal.path()));
        m_registro = std::make_unique<plat::ScopedRegistryStore>(m_temporal.path());
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the process has already
    // left the temporary folder when QTemporaryDir removes it. Some systems refuse to remove a
    // folder that is in use as the current one.
    void TearDown() override { QDir::setCurrent(m_anterior); }

    QString ruta(const QString &nombre) const { return m_temporal.filePath(nombre); }
    QString ini() const { return ruta(QStringLiteral("DAZEVE.INI")); }
    // Replaces the whole file, so a test can write several in turn. It returns void because
    // ASSERT_TRUE leaves the function with a plain return. The QFile is closed on leaving, which
    // puts the data on disk before the reader opens it.
    void escribir(const QByteArray &datos, const QString &nombre = QStringLiteral("DAZEVE.INI"))
    {
        QFile archivo(ruta(nombre));
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        archivo.write(datos);
    }
    // Gives the bytes untranslated, so the "\r\n" line ends take part in the comparisons. A file
    // that cannot be opened gives an empty array, the same as an empty file.
    QByteArray leer(const QString &nombre = QStringLiteral("DAZEVE.INI")) const
    {
        QFile archivo(ruta(nombre));
        return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
    }
    // The user's own section, in the file's UTF-8.
    static QByteArray seccionUsuario()
    {
        // The section's name depends on the account running the tests, so it has to be built at
        // run time and cannot be part of the literals around it.
        return QStringLiteral("[Configuración %1]\r\n").arg(ObtenerUsuarioWindows()).toUtf8();
    }

    // Members are destroyed in reverse order: being the first declared, this guard is the last to
    // go, after the registry store, the temporary folder and the presenter.
    GuardaValoresServicios m_guarda;
    plat::ScopedScriptedPresenter m_guion;
    QTemporaryDir m_temporal;
    QString m_anterior;
    // A pointer because the store can be made only once SetUp has found the folder valid. Declared
    // after m_temporal, it is destroyed before the folder is removed.
    std::unique_ptr<plat::ScopedRegistryStore> m_registro;
};

// Without DAZEVE.INI every key takes its default, the first run writes the look defaults into
// the file (readable by its owner alone) and this run uses the tabbed interface.
TEST_F(ParametrosAplicacionTest, SinArchivoValoresPorDefectoYPrimeraEjecucion)
{
    ASSERT_TRUE(LeerParametrosAplicacion(QStringLiteral("AnularModalidadCoat=NO"), {}));
    EXPECT_TRUE(m_guion->shown().empty());
    const ValoresServicios &v = Servicios();
    EXPECT_EQ(v.DirectorioTrabajo, m_temporal.path() + u'/');
    EXPECT_EQ(v.ArchivoINI, ini());
    EXPECT_TRUE(v.DirectorioPrograma.endsWith(u'/'));
    EXPECT_TRUE(v.DirectorioTemporalWindows.endsWith(u'/'));
    EXPECT_FALSE(v.NombreEquipo.isEmpty());
    EXPECT_FALSE(v.PlataformaWindows.isEmpty());
    // Nothing has written AppliedDPI in this test's own registry store, so 96 is the value used
    // without it. AspectoDelUsuarioYModalidadAnulada stores 144 and gets other labels from it.
    EXPECT_EQ(v.DPIAplicado, 96);
    EXPECT_TRUE(v.OpcionesMagnificacion.startsWith(
        QStringLiteral("Auto,100% (96dpi),112% (108dpi),125% (120dpi)")));
    EXPECT_EQ(v.CodigoUsuarioSQL, QStringLiteral("sa"));
    EXPECT_EQ(v.ProviderMSSQL, QStringLiteral("SQLOLEDB.1"));
    EXPECT_EQ(v.NivelAislamientoTransaccionesMSSQL, QStringLiteral("READ UNCOMMITTED"));
    EXPECT_EQ(v.FormatoFechaSQLConfigurado, QStringLiteral("mm/dd/yyyy"));
    // The configured format is kept apart from the one in use: this stays ISO both here, with the
    // default "mm/dd/yyyy", and in the next test, where the file asks for "dd/mm/yyyy".
    EXPECT_EQ(v.FormatoFechaSQL, kFormatoFechaSQLISO);
    EXPECT_TRUE(v.VisualizacionPreviaActivada);
    EXPECT_EQ(v.RetardoGrabacionPDF, 5000);
    EXPECT_EQ(v.OpcionesDiagnostico,
              QStringLiteral("DiagnosticoConfiguracionRegistro=SI\r\nDiagnosticoComprobacionDLLs=SI"
                             "\r\nDiagnosticoRealizacionBackupBD=SI\r\nDiagnosticoAgenteMSSQL=SI"
                             "\r\nDiagnosticoPswMSSQL=SI"));
    EXPECT_EQ(v.AnularModalidadCoat, QStringLiteral("NO"));
    EXPECT_EQ(v.AspectoAplicacion, QStringLiteral("Varerozo"));
    EXPECT_EQ(v.MagnificacionAplicacion, QStringLiteral("Auto"));
    EXPECT_EQ(v.DimensionesVentanaPrincipal, QStringLiteral("FullScreen"));
    // Differs on purpose from the "Lateral" that the same run writes into the file, checked below.
    // A change that made the two agree would alter either the first run or all the later ones.
    EXPECT_EQ(v.ModalidadInterfazOperativa, QStringLiteral("Tabulada"));
    EXPECT_EQ(v.ModosAplicacion, QStringLiteral("ADO,evo,Vavo"));
    EXPECT_EQ(v.AjustesConexionSQL.engine, plat::sql::Engine::SQLite);
    EXPECT_EQ(v.AjustesConexionSQL.folder, m_temporal.path() + QStringLiteral("/datos"));

    // Compared byte by byte: the order of the keys, the line ends and the UTF-8 section name are
    // all part of what the first run must write.
    EXPECT_EQ(leer(),
              QStringLiteral("[Configuración]\r\nAnularModalidadCoat=NO\r\n"
                             "AspectoAplicacion=Varerozo\r\nMagnificacionAplicacion=Auto\r\n"
                             "DimensionesVentanaPrincipal=FullScreen\r\n"
                             "ModalidadInterfazOperativa=Lateral\r\n")
                  .toUtf8());
    // The mask keeps the owner, group and other digits and drops the 0x0700 one, Qt's permissions
    // of the current user, which vary with who runs the test. What remains must be 0x6000: read
    // and write for the owner, nothing for the group or others.
    EXPECT_EQ(QFile::permissions(ini()) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The next run finds the switch and takes the file's interface mode.
    ASSERT_TRUE(LeerParametrosAplicacion(QString(), {}));
    EXPECT_EQ(Servicios().ModalidadInterfazOperativa, QStringLiteral("Lateral"));
}

// A file written on Windows in code page 1252: values, empty values and their fallbacks, keys
// in other sections that are not taken, a broken line, the date format.
TEST_F(ParametrosAplicacionTest, ArchivoANSIConValoresVaciosYClavesEnOtrasSecciones)
{
    const QString clave = EncriptarTexto(QStringLiteral("cl@ve"), QString());
    // The bytes \xF1 and \xF3 are "ñ" and "ó" in code page 1252 and, followed by plain letters,
    // are not valid UTF-8. The reader must notice this, or it would find neither the alias nor the
    // section "Configuración". The line without "=" sits between good keys to show that reading
    // goes on after it.
    escribir("; instalación de pruebas\r\n"
             "[Microsoft SQL Server]\r\n"
             "NombreServidorSQL=SRV01\r\n"
             "AliasBaseDatosGeneral = A\xF1o \r\n"
             "CodigoUsuarioSQL=\r\n"
             "ClaveUsuarioSQL=\r\n"
             "PasswordInicioSesion=" +
             clave.toLatin1() +
             "\r\n"
             "ProviderMSSQL=\r\n"
             "NombreIntercalacionMSSQL=\r\n"
             "NivelAislamientoTransaccionesMSSQL=read committed\r\n"
             "esta linea esta rota\r\n"
             "ReplicacionBDActivada=\r\n"
             "AutenticacionWindows=SI\r\n"
             "\r\n"
             "[Configuraci\xF3n]\r\n"
             "FormatoFechaSQL=dd/mm/yyyy\r\n"
             "DirectorioTemporalWindows=/tmp/otra\r\n"
             "VisualizacionPreviaActivada=\r\n"
             "ModoAdministradorActivado=SI\r\n"
             "RegistroAccesosActivado=si\r\n"
             "RegistroAccesoHorizonte=doce\r\n"
             "RegistrarAccesoATablas=ARTICULO, OPERARIO,\r\n"
             "RetardoGrabacionPDF=2\r\n"
             "NivelCapturaIncidencias=Maximo\r\n"
             "AliasBaseDatosModelo=NO_AQUI\r\n"
             "AnularModalidadCoat=NO\r\n"
             "DimensionesVentanaPrincipal=4KUHD 2560x1440\r\n"
             "MagnificacionAplicacion=125%\r\n"
             "HashClaveAdministrador=$argon2id$v=19$m=65536,t=2,p=1$c2Fs$aGFzaA\r\n");
    // Taken before the read and compared at the end of the test, so any rewriting of the file
    // shows, even one that kept the same values in another layout or encoding.
    const QByteArray antes = leer();
    ASSERT_TRUE(LeerParametrosAplicacion(QString(), {}));
    EXPECT_TRUE(m_guion->shown().empty()) << m_guion->texts().join(u'\n').toStdString();
    const ValoresServicios &v = Servicios();
    EXPECT_EQ(v.NombreServidorSQL, QStringLiteral("SRV01"));
    // The file has spaces on both sides of the "=" and after the value; none of them reaches the
    // result.
    EXPECT_EQ(v.AliasBaseDatosGeneral, QStringLiteral("Año"));
    EXPECT_EQ(v.AliasBaseDatosModelo, QString()); // only in another section
    // An empty value does not mean the same for every key. Here, and for the collation and the
    // replication switch, it brings back the default; ProviderMSSQL stays empty although its
    // default is "SQLOLEDB.1".
    EXPECT_EQ(v.CodigoUsuarioSQL, QStringLiteral("sa"));
    // ClaveUsuarioSQL is empty in the file, so the password comes from PasswordInicioSesion,
    // unscrambled.
    EXPECT_EQ(v.ClaveUsuarioSQL, QStringLiteral("cl@ve"));
    EXPECT_EQ(v.ProviderMSSQL, QString());
    EXPECT_EQ(v.NombreIntercalacionMSSQL, QStringLiteral("SQL_Latin1_General_Cp1_CI_AI"));
    EXPECT_EQ(v.NivelAislamientoTransaccionesMSSQL, QStringLiteral("READ COMMITTED"));
    EXPECT_EQ(v.ReplicacionBDActivada, QStringLiteral("NO"));
    EXPECT_FALSE(v.AutenticacionWindows); // in the other section
    EXPECT_EQ(v.FormatoFechaSQLConfigurado, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(v.FormatoFechaSQL, kFormatoFechaSQLISO);
    // 30 December 1899 is day zero of OLE Automation dates. It is written in the ISO format even
    // though the file configures "dd/mm/yyyy".
    EXPECT_EQ(FechaCeroSQL(), QStringLiteral("1899-12-30 00:00:00"));
    EXPECT_EQ(v.DirectorioTemporalWindows, QStringLiteral("/tmp/otra/"));
    // A switch written with no value is off, while the same switch missing from the file is on, as
    // the test without a file shows.
    EXPECT_FALSE(v.VisualizacionPreviaActivada);
    EXPECT_TRUE(v.ModoAdministradorActivado);
    // The file says "si" in small letters, and that does not switch it on; "SI" does, as in the
    // line above.
    EXPECT_FALSE(v.RegistroAccesosActivado);
    // A text that is no number, "doce", gives 0 and no message.
    EXPECT_EQ(v.RegistroAccesoHorizonte, 0);
    // The space after the first comma is dropped, and the comma at the end adds no empty table
    // name.
    EXPECT_EQ(v.TablasRegistroAcceso, QStringList({"ARTICULO", "OPERARIO"}));
    // The file's 2 is multiplied by 1000. The default of 5000 is already on this larger scale.
    EXPECT_EQ(v.RetardoGrabacionPDF, 2000);
    EXPECT_EQ(v.NivelCapturaIncidencias, QStringLiteral("Maximo"));
    // The size is recognised by its name: "4KUHD" brings its own measures, which replace the
    // 2560x1440 written in the file. In the same way the next check completes a bare "125%" with
    // its dpi.
    EXPECT_EQ(v.DimensionesVentanaPrincipal, QStringLiteral("4KUHD 3840x2160"));
    EXPECT_EQ(v.MagnificacionAplicacion, QStringLiteral("125% (120dpi)"));
    // The hash holds several "=" of its own, so this checks that a line is split at the first one
    // and the rest is kept whole.
    EXPECT_EQ(v.HashClaveAdministrador,
              QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2Fs$aGFzaA"));
    // The switch was found: the file is not written.
    EXPECT_EQ(leer(), antes);
}

// The look: the user's own section wins over the installation's; without ",Tema," in the
// user's notifications the style is "Varerozo"; the option switches the themed mode off.
TEST_F(ParametrosAplicacionTest, AspectoDelUsuarioYModalidadAnulada)
{
    // Goes to the fixture's registry store and must come before the read, which takes the applied
    // DPI from it.
    GrabarValorRegistroWindows(QStringLiteral("HKEY_CURRENT_USER"),
                               QStringLiteral("\\Control Panel\\Desktop\\WindowMetrics\\"),
                               QStringLiteral("AppliedDPI"), QStringLiteral("144"),
                               QStringLiteral("dword"));
    // Each look key covers one case of precedence: AspectoAplicacion is in both sections and the
    // user's wins, ModalidadInterfazOperativa is empty in the user's and falls back to the
    // installation's, and MagnificacionAplicacion is only in the installation's.
    escribir("[Configuración]\r\nAnularModalidadCoat=NO\r\nAspectoAplicacion=Oscuro\r\n"
             "ModalidadInterfazOperativa=Lateral\r\nMagnificacionAplicacion=150%\r\n" +
             seccionUsuario() +
             "AspectoAplicacion=Claro\r\nModalidadInterfazOperativa=\r\n"
             "Notificaciones_v26_DuXA=Avisos,Tema\r\nDiagnosticoAgenteMSSQL=NO\r\n");
    ASSERT_TRUE(LeerParametrosAplicacion(QString(), {}));
    const ValoresServicios &v = Servicios();
    EXPECT_EQ(v.DPIAplicado, 144);
    // The labels add 12 dpi to the applied value for each 12.5% over 100%. From 144, 187.5% is
    // seven steps, 144 + 84 = 228, and its label drops the half; 200% is eight steps, 144 + 96 =
    // 240. From 96, one step gives the "112% (108dpi)" of the test without a file.
    EXPECT_TRUE(v.OpcionesMagnificacion.endsWith(QStringLiteral("187% (228dpi),200% (240dpi)")));
    EXPECT_EQ(v.AspectoAplicacion, QStringLiteral("Claro"));
    EXPECT_EQ(v.ModalidadInterfazOperativa, QStringLiteral("Lateral"));
    EXPECT_EQ(v.MagnificacionAplicacion, QStringLiteral("150% (192dpi)"));
    EXPECT_EQ(v.NotificacionesUsuario, QStringLiteral("Avisos,Tema"));
    // The line ends on both sides make this match the whole entry and not part of another. They
    // also need the entry to have neighbours, so it must not become the first or last of the list.
    EXPECT_TRUE(
        v.OpcionesDiagnostico.contains(QStringLiteral("\r\nDiagnosticoAgenteMSSQL=NO\r\n")));

    // "Temas" contains "Tema" but is another element. The match is on whole elements of the
    // comma-separated list, so the style here falls back, whereas "Avisos,Tema" above kept the
    // user's "Claro".
    escribir("[Configuración]\r\nAnularModalidadCoat=NO\r\nAspectoAplicacion=Oscuro\r\n" +
             seccionUsuario() + "Notificaciones_v26_DuXA=Temas\r\n");
    ASSERT_TRUE(LeerParametrosAplicacion(QString(), {}));
    EXPECT_EQ(Servicios().AspectoAplicacion, QStringLiteral("Varerozo"));
    EXPECT_EQ(Servicios().ModosAplicacion, QStringLiteral("ADO,evo,Vavo"));

    // The file still says "NO", so the change comes from the option alone. It reaches three values
    // together: the switch, the style, and the modes, which lose "Vavo".
    ASSERT_TRUE(LeerParametrosAplicacion(QStringLiteral("AnularModalidadCoat=SI"), {}));
    EXPECT_EQ(Servicios().AnularModalidadCoat, QStringLiteral("SI"));
    EXPECT_EQ(Servicios().AspectoAplicacion, QStringLiteral("Windows"));
    EXPECT_EQ(Servicios().ModosAplicacion, QStringLiteral("ADO,evo"));
}

// The command line reaches the services values; "I=" names the file read.
TEST_F(ParametrosAplicacionTest, LineaDeComandosYArchivoNombrado)
{
    escribir("[Microsoft SQL Server]\r\nNombreServidorSQL=OTRO\r\n"
             "[Configuración]\r\nAnularModalidadCoat=NO\r\n",
             QStringLiteral("planta.ini"));
    // The prefixes mix capital and small letters, and the bare name "planta.ini" is looked for in
    // the working folder, where the file was just written.
    ASSERT_TRUE(LeerParametrosAplicacion(
        QString(), {QStringLiteral("U=ANA"),
                    QStringLiteral("P=") + EncriptarTexto(QStringLiteral("pw"), QString()),
                    QStringLiteral("T=en"), QStringLiteral("i=planta.ini")}));
    EXPECT_EQ(Servicios().UsuarioLineaComandos, QStringLiteral("ANA"));
    // A password on the command line is readable by every user of the machine: it is not
    // used, and the warning says so (the sign-on asks for it).
    EXPECT_TRUE(Servicios().ClaveLineaComandos.isEmpty());
    EXPECT_EQ(m_guion->texts(plat::Presenter::Kind::Warning), QStringList{kAvisoClaveEnLinea});
    EXPECT_EQ(Servicios().IdiomaAplicacion, QStringLiteral("en"));
    EXPECT_EQ(Servicios().ArchivoINI, ruta(QStringLiteral("planta.ini")));
    EXPECT_EQ(Servicios().NombreServidorSQL, QStringLiteral("OTRO"));
    // Naming another file must not make the reader create the default one beside it.
    EXPECT_FALSE(QFile::exists(ini()));
}

// A value the program cannot work with ends it before any database is touched: a fatal message
// naming the file and the key, no data folder, the file left as it was.
TEST_F(ParametrosAplicacionTest, ValoresInvalidosTerminanElPrograma)
{
    // No row but the Oracle one names an engine, so the PostgreSQL port and SSL mode are refused
    // even when the engine is the default, SQLite. The ports cover both ends of the range: 0 and
    // -1 below, 70000 above. The encryption keys fail for a capital letter, for five letters, for
    // seven, and for a sixth letter outside ASCII; "qwerty" is accepted in a later test.
    const struct
    {
        const char *linea;
        const char *clave;
    } casos[] = {
        {"NivelAislamientoTransaccionesMSSQL=READ SOMETIMES", "NivelAislamientoTransaccionesMSSQL"},
        {"NivelAislamientoTransaccionesMSSQL=SNAPSHOT", "NivelAislamientoTransaccionesMSSQL"},
        {"MotorSQL=Oracle", "MotorSQL"},
        {"PuertoPostgreSQL=54x32", "PuertoPostgreSQL"},
        {"PuertoPostgreSQL=0", "PuertoPostgreSQL"},
        {"PuertoPostgreSQL=70000", "PuertoPostgreSQL"},
        {"PuertoPostgreSQL=-1", "PuertoPostgreSQL"},
        {"ModoSSLPostgreSQL=maybe", "ModoSSLPostgreSQL"},
        {"ClaveEncriptacion=Qwerty", "ClaveEncriptacion"},
        {"ClaveEncriptacion=qwert", "ClaveEncriptacion"},
        {"ClaveEncriptacion=qwertyu", "ClaveEncriptacion"},
        {"ClaveEncriptacion=qwert\xC3\xB1", "ClaveEncriptacion"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.linea);
        // The presenter keeps its messages from one row to the next; without this the second row
        // would count two errors.
        m_guion->clear();
        // Starts from a QByteArray because two plain C strings cannot be joined with "+". The
        // section "Configuración" is left without AnularModalidadCoat, so a successful run would
        // write the look defaults. The unchanged file checked below thus shows that the refusal
        // comes before that writing.
        const QByteArray contenido =
            QByteArray("[Microsoft SQL Server]\r\n") + c.linea + "\r\n[Configuración]\r\n";
        escribir(contenido);
        EXPECT_FALSE(LeerParametrosAplicacion(QString(), {}));
        const QStringList errores = m_guion->texts(Kind::Error);
        // An ASSERT because the lines after it call first(), which needs a list that is not empty.
        ASSERT_EQ(errores.size(), 1);
        EXPECT_TRUE(errores.first().contains(ini())) << errores.first().toStdString();
        EXPECT_TRUE(errores.first().contains(QLatin1String(c.clave)));
        EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("datos"))));
        EXPECT_EQ(leer(), contenido);
    }

    // Accepted spellings.
    for (const char *linea :
         {"MotorSQL=postgresql", "ModoSSLPostgreSQL=Require", "PuertoPostgreSQL=65535",
          "NivelAislamientoTransaccionesMSSQL=Serializable"}) {
        SCOPED_TRACE(linea);
        // The spellings differ in case from the usual ones, and the values must still be accepted;
        // 65535 is the highest port. AnularModalidadCoat is present so that these runs are not
        // first runs.
        escribir(QByteArray("[Microsoft SQL Server]\r\n") + linea +
                 "\r\n[Configuración]\r\nAnularModalidadCoat=NO\r\n");
        EXPECT_TRUE(LeerParametrosAplicacion(QString(), {}));
    }
    // Looks at what the last pass of the loop left, so "Serializable" has to stay at the end of
    // the list. It also shows that the level is stored in capitals.
    EXPECT_EQ(Servicios().NivelAislamientoTransaccionesMSSQL, QStringLiteral("SERIALIZABLE"));

    // A file that exists and cannot be read.
    m_guion->clear();
    // The file has to go first, because a folder cannot be made under a name in use. A folder
    // exists but cannot be opened as a file, which gives the unreadable case even to an account
    // that file permissions do not stop.
    QFile::remove(ini());
    ASSERT_TRUE(QDir().mkdir(ini()));
    EXPECT_FALSE(LeerParametrosAplicacion(QString(), {}));
    ASSERT_EQ(m_guion->texts(Kind::Error).size(), 1);
    EXPECT_TRUE(m_guion->texts(Kind::Error).first().contains(ini()));
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("datos"))));
}

// The scramble's key is a setting of the file: the file's scrambled passwords are read with
// it, the message of a key that cannot be used does not repeat it, and a file without it goes
// back to the suite's key.
TEST_F(ParametrosAplicacionTest, LaClaveDeEncriptacionEsUnAjusteDelArchivo)
{
    FijarClaveEncriptacionOKT(QStringLiteral("qwerty"));
    const QByteArray cifrada = EncriptarTexto(QStringLiteral("cl@ve"), QString()).toLatin1();
    // The key is changed again before the read, so the password can come out right only if the
    // reader takes the key from the file and sets it before unscrambling.
    FijarClaveEncriptacionOKT(QString());
    escribir("[Microsoft SQL Server]\r\nClaveEncriptacion=qwerty\r\nClaveUsuarioSQL=" + cifrada +
             "\r\n[Configuración]\r\nAnularModalidadCoat=NO\r\n");
    ASSERT_TRUE(LeerParametrosAplicacion(QString(), {}));
    EXPECT_EQ(Servicios().ClaveUsuarioSQL, QStringLiteral("cl@ve"));
    EXPECT_EQ(ClaveEncriptacionOKT(), QStringLiteral("qwerty"));

    m_guion->clear();
    escribir("[Microsoft SQL Server]\r\nClaveEncriptacion=secreta1\r\n[Configuración]\r\n");
    EXPECT_FALSE(LeerParametrosAplicacion(QString(), {}));
    ASSERT_EQ(m_guion->texts(Kind::Error).size(), 1);
    EXPECT_FALSE(m_guion->texts(Kind::Error).first().contains(QLatin1String("secreta1")));
    // A refused key does not leave the "qwerty" of the earlier read in force either: after the
    // failure the default one is set.
    EXPECT_EQ(ClaveEncriptacionOKT(), kClaveEncriptacionOKTDefecto);

    // Sets "qwerty" once more, since the refused read has just gone back to the default. Without
    // this step the last check would hold even if a file with no key changed nothing.
    escribir("[Microsoft SQL Server]\r\nClaveEncriptacion=qwerty\r\n[Configuración]\r\n"
             "AnularModalidadCoat=NO\r\n");
    ASSERT_TRUE(LeerParametrosAplicacion(QString(), {}));
    escribir("[Microsoft SQL Server]\r\n[Configuración]\r\nAnularModalidadCoat=NO\r\n");
    ASSERT_TRUE(LeerParametrosAplicacion(QString(), {}));
    EXPECT_EQ(ClaveEncriptacionOKT(), kClaveEncriptacionOKTDefecto);
}

namespace {

// The pairs of a libpq connection string as libpq reads them.
std::map<std::string, std::string> leerConninfo(const QString &conninfo)
{
    std::map<std::string, std::string> pares;
    char *error = nullptr;
    // PQconninfoParse gives values only to the options written in the string, so libpq's
    // environment variables on the machine do not disturb the comparison. On a syntax error it
    // returns null and leaves a message, which is freed above the check; PQfreemem accepts null.
    PQconninfoOption *opciones = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    PQfreemem(error);
    if (!opciones)
        return {{"error", conninfo.toStdString()}};
    // The array ends at the entry whose keyword is null. The values are copied into std::string,
    // so the array can be freed before returning.
    for (const PQconninfoOption *o = opciones; o->keyword; ++o) {
        if (o->val)
            pares[o->keyword] = o->val;
    }
    PQconninfoFree(opciones);
    return pares;
}

} // namespace

// The engine keys build the SQL layer's settings; every value stays a value, and the password
// stays out of the connection string.
TEST_F(ParametrosAplicacionTest, AjustesDePostgreSQLDesdeLasClaves)
{
    // Pasted unquoted into a connection string, this text would close its value and start a "host"
    // of its own. The server's name and the database's backslash below test the quoting in the
    // same way.
    const QString clave = QStringLiteral("p' host='evil");
    // The literal is cut after \xE1 because the "b" that follows is also a hexadecimal digit and
    // would be read as part of the escape.
    escribir("[Microsoft SQL Server]\r\n"
             "MotorSQL=PostgreSQL\r\n"
             "NombreServidorSQL=db.planta' password='y\r\n"
             "PuertoPostgreSQL=5433\r\n"
             "BaseDatosPostgreSQL=f\xE1"
             "brica \\ uno\r\n"
             "CodigoUsuarioSQL=terminal x\r\n"
             "ClaveUsuarioSQL=" +
             EncriptarTexto(clave, QString()).toLatin1() +
             "\r\n"
             "[Configuración]\r\nAnularModalidadCoat=NO\r\n");
    // Set before the read because the settings are built during it and take the wait from the
    // services values; 7 is no value of the file.
    Servicios().SegundosEsperaConexionSQL = 7;
    ASSERT_TRUE(LeerParametrosAplicacion(QString(), {}));
    plat::sql::ConnectionSettings ajustes = Servicios().AjustesConexionSQL;
    EXPECT_EQ(ajustes.engine, plat::sql::Engine::PostgreSQL);
    EXPECT_EQ(ajustes.password, clave);
    EXPECT_EQ(ajustes.connectTimeoutSeconds, 7);
    // The whole map is compared, so a pair too many, such as a password, fails as much as a
    // missing one. "prefer" is the SSL mode when the file names none.
    const std::map<std::string, std::string> esperado = {
        {"host", "db.planta' password='y"},
        {"port", "5433"},
        {"dbname", "fábrica \\ uno"},
        {"sslmode", "prefer"},
        {"user", "terminal x"},
    };
    EXPECT_EQ(leerConninfo(ajustes.server), esperado) << ajustes.server.toStdString();

    // The system's own login: no user, no password; an empty host is libpq's default.
    Servicios().AutenticacionWindows = true;
    Servicios().NombreServidorSQL.clear();
    Servicios().SegundosEsperaConexionSQL = 0;
    // The settings are built again straight from the changed values, without reading the file, so
    // port and database remain those of the first half.
    ajustes = AjustesConexionSQLConfigurados(Servicios());
    EXPECT_EQ(ajustes.password, QString());
    EXPECT_EQ(ajustes.connectTimeoutSeconds, kSegundosEsperaConexionSQLDefecto);
    const std::map<std::string, std::string> sistema = {
        {"port", "5433"}, {"dbname", "fábrica \\ uno"}, {"sslmode", "prefer"}};
    EXPECT_EQ(leerConninfo(ajustes.server), sistema);

    // SQLite: the data folder from the working folder, or as written when absolute.
    Servicios().MotorSQL = QStringLiteral("SQLite");
    Servicios().CarpetaDatosSQLite = QStringLiteral("../datos planta");
    ajustes = AjustesConexionSQLConfigurados(Servicios());
    EXPECT_EQ(ajustes.engine, plat::sql::Engine::SQLite);
    // The expected path is cleaned too: a working folder "/tmp/x" with "../datos planta" gives
    // "/tmp/datos planta", with no ".." left in it.
    EXPECT_EQ(ajustes.folder,
              QDir::cleanPath(m_temporal.path() + QStringLiteral("/../datos planta")));
    Servicios().CarpetaDatosSQLite = QStringLiteral("/srv/datos");
    EXPECT_EQ(AjustesConexionSQLConfigurados(Servicios()).folder, QStringLiteral("/srv/datos"));
}

// The samples among the program's files read without a message and name their engine; reading
// them writes nothing.
TEST_F(ParametrosAplicacionTest, LosEjemplosDelProgramaSeLeen)
{
    const struct
    {
        const char *archivo;
        plat::sql::Engine motor;
    } casos[] = {
        {"DAZEVE.INI.sqlite", plat::sql::Engine::SQLite},
        {"DAZEVE.INI.postgresql", plat::sql::Engine::PostgreSQL},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.archivo);
        const QString ejemplo =
            CarpetaProgramaEfectiva() + QStringLiteral("structure/") + QLatin1String(c.archivo);
        ASSERT_TRUE(QFile::exists(ejemplo));
        // Taken before the read and compared after it. The samples belong to the program's own
        // files, so a first run writing its defaults into them would change them for good.
        const QDateTime modificado = QFileInfo(ejemplo).lastModified();
        // The name holds a "/", so it is used as a path and not looked for in the fixture's
        // working folder.
        ASSERT_TRUE(LeerParametrosAplicacion(QString(), {QStringLiteral("I=") + ejemplo}));
        EXPECT_TRUE(m_guion->shown().empty()) << m_guion->texts().join(u'\n').toStdString();
        EXPECT_EQ(Servicios().AjustesConexionSQL.engine, c.motor);
        EXPECT_EQ(Servicios().AnularModalidadCoat, QStringLiteral("NO"));
        EXPECT_EQ(QFileInfo(ejemplo).lastModified(), modificado);
    }
}
