/*
 * Runs the main form's activation against a PARAGENE table and a temporary DAZEVE.INI, then checks
 * what reached the table, the file, the user's messages and the warm-up. The fixture prepares a
 * user who has already seen the notice and may use the assistant; each test then changes the
 * setting it is about and activates again. The session values and the two hooks are global to the
 * process, so whatever a test sets there outlives it unless replaced. The last two tests need no
 * database, as they call static helpers of the form.
 */
#include "datamodule/registros_db_test_support.h"

#include "common/valores_servicios.h"
#include "services/activacion_principal.h"

#include "common/archivo_perfil.h"
#include "data/table.h"

#include <QFile>
#include <QMainWindow>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

// What the warm-up was called with, recorded by its work on its own thread.
struct LlamadaPrecalentamiento
{
    // Guards argumentos, which the work writes on its own thread and the test reads on the main
    // one.
    QMutex cerrojo;
    // Released once per finished work, so a test can wait for a call or, with a short limit,
    // establish that none came.
    QSemaphore hecha;
    QStringList argumentos;
};

class ActivacionPrincipalDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        // A return from the base SetUp does not stop this one, so a skip or fatal failure there
        // has to be checked before anything uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ini = carpeta.filePath(QStringLiteral("DAZEVE.INI"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Configuración]\r\nServidor=local\r\n");
        f.close();
        Servicios().ArchivoINI = ini;
        Servicios().NivelAccesoIA = QStringLiteral("Total");
        // With "Tema," already present the notice stays away, except in the test that replaces
        // this value.
        Servicios().NotificacionesUsuario = QStringLiteral("Tema,");
        Servicios().AspectoAplicacion = QStringLiteral("ModoOscuro");
        Servicios().ModalidadInterfazOperativa = QStringLiteral("Tabulada");
        crearTablas({QStringLiteral("PARAGENE")});
        // The blanks around the key exercise its trimming, and the LangModel line must survive
        // when the key's line is removed.
        ejecutar({QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CfgIAG) VALUES (1, "
                                 "'LangModel=gpt-prueba' + CHAR(13) + CHAR(10) + "
                                 "'ChatGPTAPIKey= sk-secreta ' + CHAR(13) + CHAR(10))")});
        modulo->ParamGenerales->SetDatabaseName(catalogName);
        modulo->ParamGenerales->SetTableName(QStringLiteral("PARAGENE"));
        modulo->ParamGenerales->Open();
        // The work writes into this fixture, so a test that lets it start must wait for hecha
        // before ending.
        activacion_principal::InstalarPrecalentamientoIA(
            [this](const QString &Clave, const QString &Modelo, const QStringList &Archivos) {
                const QStringList argumentos = QStringList{Clave, Modelo} + Archivos;
                // The list is captured by value because the references Clave, Modelo and Archivos
                // are only good during the outer call, while the work runs later.
                return [this, argumentos] {
                    QMutexLocker cierre(&llamada.cerrojo);
                    llamada.argumentos = argumentos;
                    // Released with the lock still held: a woken test waits at its own lock until
                    // the work has finished with llamada.
                    llamada.hecha.release();
                };
            });
    }

    void TearDown() override
    {
        // The installed function points to this fixture, so it is removed before the fixture goes.
        activacion_principal::InstalarPrecalentamientoIA(nullptr);
        RegistrosDbTest::TearDown();
    }

    void activar()
    {
        QMainWindow ventana;
        // Cleared so that every call counts as a first activation and repeats the steps that
        // otherwise run once.
        form().MainFormActivated = false;
        form().MainFormActivateStandard(ventana);
    }

    QByteArray contenidoIni()
    {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir carpeta;
    QString ini;
    LlamadaPrecalentamiento llamada;
};
INSTANTIATE_FOR_ENGINES(ActivacionPrincipalDb);

// The AI key leaves PARAGENE, which every user reads, for DAZEVE.INI (owner only); the warm-up,
// which sends the structure files out, starts only once the user allowed it, and never for a
// user without access to the assistant.
TEST_P(ActivacionPrincipalDb, AiKeyLeavesTheSharedTableAndStructuresStayHome)
{
    activar();
    EXPECT_TRUE(form().MainFormActivated);
    const QStringList cfg = filas(QStringLiteral("SELECT CfgIAG FROM PARAGENE"));
    ASSERT_EQ(cfg.size(), 1);
    EXPECT_FALSE(cfg.front().contains(QStringLiteral("secreta")));
    EXPECT_TRUE(cfg.front().contains(QStringLiteral("LangModel=gpt-prueba")));
    EXPECT_EQ(activacion_principal::ClaveIA(), QStringLiteral("sk-secreta"));
    // Only the group and other bits are compared; the owner's may be anything.
    EXPECT_EQ(QFile::permissions(ini) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_FALSE(llamada.hecha.tryAcquire(1, 200)); // not allowed to send the structures

    // Read, changed and written back whole, so the key that the first activation stored here is
    // kept.
    ArchivoPerfil perfil = ArchivoPerfil::Leer(ini);
    perfil.FijarValor(activacion_principal::kSeccionIA, activacion_principal::kEnviarEstructurasIA,
                      QStringLiteral("SI"));
    perfil.Grabar(ini);
    // Sending is now allowed, which leaves the access level as the only thing that can hold the
    // warm-up back.
    Servicios().NivelAccesoIA = QStringLiteral("Ninguno");
    activar();
    EXPECT_FALSE(llamada.hecha.tryAcquire(1, 200));

    Servicios().NivelAccesoIA = QStringLiteral("Total");
    activar();
    // Thirty seconds is just the upper limit; the wait ends as soon as the work releases hecha.
    ASSERT_TRUE(llamada.hecha.tryAcquire(1, 30000));
    QMutexLocker cierre(&llamada.cerrojo);
    EXPECT_EQ(llamada.argumentos, QStringList({"sk-secreta", "gpt-prueba", "Database.txt",
                                               "Forgkeys.txt", "DBFuncs.txt"}));
}

// The notice of the new look shows once: recorded in the user's section with the look; a user
// who had it sees nothing and his file is not written.
TEST_P(ActivacionPrincipalDb, NewLookNoticeShowsOnce)
{
    activar();
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Information).isEmpty());
    EXPECT_FALSE(contenidoIni().contains("Notificaciones"));

    // A list with another notice shows that "Tema," is appended to it: "Otro," becomes
    // "Otro,Tema,".
    Servicios().NotificacionesUsuario = QStringLiteral("Otro,");
    activar();
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Information);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.front().contains(QStringLiteral("(tema Modo Oscuro)")))
        << avisos.front().toStdString();
    const QString texto = QString::fromUtf8(contenidoIni());
    EXPECT_TRUE(texto.contains(QStringLiteral("Notificaciones_v26_DuXA=Otro,Tema,")));
    EXPECT_TRUE(texto.contains(QStringLiteral("AspectoAplicacion=ModoOscuro")));
    // activar clears MainFormActivated, so it is the recorded notice, not that flag, that prevents
    // a second message.
    activar();
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information).size(), 1);
}

// Help videos open web addresses only: an address from DAZEVE.VDE that names a file, a local
// program or anything but http and https is refused with the warning.
TEST_P(ActivacionPrincipalDb, HelpVideosOpenOnlyWebAddresses)
{
    QList<QUrl> abiertas;
    const auto previo = activacion_principal::AbrirDireccionWeb;
    activacion_principal::AbrirDireccionWeb = [&abiertas](const QUrl &u) {
        abiertas.append(u);
        return true;
    };
    form().ListaDAZEVEVDE = {QStringLiteral("Video_Uno=https://ayuda.example.org/v1"),
                             QStringLiteral("Video_Dos=ayuda.example.org/v2"),
                             QStringLiteral("Video_Tres=file:///bin/sh"),
                             QStringLiteral("Video_Cuatro=smb://servidor/compartido/x.exe"),
                             QStringLiteral("Video_Cinco=javascript:alert(1)")};
    struct Caso
    {
        const char *pista;
        const char *abierta; // nullptr: refused
    };
    const Caso casos[] = {
        {"Ayuda (Video Uno)", "https://ayuda.example.org/v1"},
        {"Ayuda (Video Dos)", "http://ayuda.example.org/v2"},
        {"Ayuda (Video Tres)", nullptr},
        {"Ayuda (Video Cuatro)", nullptr},
        {"Ayuda (Video Cinco)", nullptr},
        {"Ayuda (Video Seis)", nullptr},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.pista);
        // Both records are emptied for each case, so the counts below belong to that case alone.
        abiertas.clear();
        presentador->clear();
        QToolButton boton;
        boton.setToolTip(QString::fromUtf8(caso.pista));
        form().MostrarVideoAyuda(&boton);
        if (caso.abierta) {
            ASSERT_EQ(abiertas.size(), 1);
            EXPECT_EQ(abiertas.front().toString(), QString::fromUtf8(caso.abierta));
        } else {
            EXPECT_TRUE(abiertas.isEmpty());
            EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
                      QStringList{QStringLiteral("¡La URL no es correcta!")});
        }
    }
    activacion_principal::AbrirDireccionWeb = previo;
}

TEST(ActivacionPrincipal, FmtTextoHTMLWrapsInOrder)
{
    // The first attribute listed ends up innermost: x becomes <b>x</b>, and the colour then goes
    // around it.
    EXPECT_EQ(TfGENEINIC::FmtTextoHTML(QStringLiteral("Negrita,Color=Rojo"), QStringLiteral("x")),
              QStringLiteral("<font color=\"red\"><b>x</b></font>"));
    // Only the first colour shows in the result; "Subrayado" and the later "color=azul" leave no
    // trace.
    EXPECT_EQ(TfGENEINIC::FmtTextoHTML(QStringLiteral("Color=Morado,Subrayado,color=azul"),
                                       QStringLiteral("y")),
              QStringLiteral("<font color=\"purple\">y</font>"));
}

TEST(ActivacionPrincipal, BuscarNodoTreeViewTriesEqualThenBeginningThenInside)
{
    QTreeWidget arbol;
    auto *ventas = new QTreeWidgetItem(&arbol, {QStringLiteral("Ventas")});
    auto *despedidas = new QTreeWidgetItem(ventas, {QStringLiteral("Despedidas")});
    auto *pedidos = new QTreeWidgetItem(&arbol, {QStringLiteral("Pedidos")});
    auto *ped = new QTreeWidgetItem(pedidos, {QStringLiteral("PED")});
    struct Caso
    {
        const char *texto;
        QTreeWidgetItem *hallado;
    };
    // "ped" must reach PED although Despedidas contains it and Pedidos begins with it, both
    // earlier in the tree. "pedi" prefers the beginning of Pedidos to the inside of Despedidas,
    // and "spedi" and "tas" match only inside a text. Case is ignored.
    const Caso casos[] = {
        {"ped", ped}, {"pedi", pedidos}, {"spedi", despedidas}, {"tas", ventas}, {"nada", nullptr}};
    for (const Caso &caso : casos) {
        // Without this, the node selected by the previous case could pass for a result; "nada"
        // must leave no current node.
        arbol.setCurrentItem(nullptr);
        EXPECT_EQ(TfGENEINIC::BuscarNodoTreeView(arbol, QString::fromUtf8(caso.texto)),
                  caso.hallado != nullptr)
            << caso.texto;
        EXPECT_EQ(arbol.currentItem(), caso.hallado) << caso.texto;
    }
}
