// The personal configuration window driven through the scripted presenter over a configuration
// file of the test's own: what it shows with no section, what "Aplicar" writes (and the reset
// of the look), the dashboard's list and when its arrangement is emptied, the warning about a
// small main window, the restart's arguments, and what Cancel and a failed write leave; and the
// checks of the installation diagnostics that need no database (the working folder's rights,
// the backups folder).
#include "dialogs/configuracion_personal.h"
#include "dialogs/diagnostico_instalacion.h"

#include "common/archivo_perfil.h"
#include "common/valores_servicios.h"
#include "datamodule/archivos_ini.h"
#include "services/geneinic.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "forms/controls.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace configuracion_personal_gui_test {

// Keeps what the installed restart handler was told, in place of a real restart. Tests read it
// after the window has closed.
struct Reinicio
{
    // Number of restart requests. It stays 0 when the user declines the restart or the settings
    // could not be written.
    int veces = 0;
    QString programa;
    QStringList argumentos;
    QString carpeta;
};

} // namespace configuracion_personal_gui_test

using namespace configuracion_personal_gui_test;

// Gives the tests a temporary folder with a small configuration file, points Servicios() at both,
// and replaces the restart with a recorder. A test typically prepares keys with fijar, queues the
// answers in the presenter, works on the window inside abrir and then reads the file back with
// valor. Answers must be queued before abrir, because the modal call runs to its end there and
// then checks that none is left over.
class ConfiguracionPersonalGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        ini = carpeta.filePath(QStringLiteral("DAZEVE.INI"));
        QFile archivo(ini);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        // The file starts with a section that is not the user's. So the defaults can be tested
        // with no user section at all, and AplicarGrabaCadaClave can check that foreign keys
        // survive a write.
        archivo.write("[Configuración]\r\nModoAplicacion=ADO\r\n");
        archivo.close();
        Servicios().ArchivoINI = ini;
        Servicios().DirectorioTrabajo = carpeta.path();
        // A data folder of the test's own, private and empty.
        ASSERT_TRUE(QDir(carpeta.path()).mkdir(QStringLiteral("datos")));
        Servicios().AjustesConexionSQL.folder = carpeta.filePath(QStringLiteral("datos"));
        // mkdir leaves the mode to the process's umask. It is fixed at 0700 so that the rights
        // found in the working folder do not depend on who runs the tests.
        ASSERT_EQ(
            ::chmod(QFile::encodeName(Servicios().AjustesConexionSQL.folder).constData(), 0700), 0);
        // Must be in place before a test answers yes to the restart: the default handler would
        // start a detached program and ask this one to end.
        InstalarReinicioPrograma(
            [this](const QString &Programa, const QStringList &Argumentos, const QString &Carpeta) {
                ++reinicio.veces;
                // The assignment replaces the whole structure, so the count is raised first and
                // then passed in again. A second call would leave veces at 2 with the second
                // call's arguments.
                reinicio = {reinicio.veces, Programa, Argumentos, Carpeta};
            });
    }

    // The recorder holds a pointer to this fixture, so it has to go before the fixture is
    // destroyed. nullptr puts the default back.
    void TearDown() override { InstalarReinicioPrograma(nullptr); }

    // The stored value of a key of the user's section; none when the key is not there.
    std::optional<QString> valor(const char *clave) const
    {
        // Reads the file again at each call, so a test sees what is on disk and not what the
        // window holds.
        return ArchivoPerfil::Leer(ini).Valor(SeccionConfiguracionPersonal(),
                                              QString::fromLatin1(clave));
    }
    // Writes straight to the file without going through the window. Call it before abrir, so that
    // the window finds the value when it loads.
    void fijar(const char *clave, const QString &texto)
    {
        DatosArchivosINI::GrabarValorArchivoINI(ini, SeccionConfiguracionPersonal(),
                                                QString::fromLatin1(clave), texto);
    }

    // Opens the window as the menu does; Paso works on it and returns its result.
    int abrir(std::function<int(TfGENECUSR &)> paso)
    {
        // Stays at -1 if the window is never opened, which matches neither Accepted nor Rejected.
        int resultado = -1;
        // The step is queued first and runs inside ConfiguracionPersonal(), while the window
        // exists. Capturing locals by reference is therefore sound. The cast to a reference throws
        // if some other dialog comes up instead.
        presentador->answerModal([&](QDialog &d) {
            resultado = paso(dynamic_cast<TfGENECUSR &>(d));
            return resultado;
        });
        ConfiguracionPersonal();
        // Covers the answers the test queued beforehand too, so a restart question that was
        // expected but not asked fails here.
        EXPECT_TRUE(presentador->allAnswersUsed());
        return resultado;
    }

    // Returns Accepted when the settings were stored. When the window stays open the result is
    // still the Rejected that a QDialog starts with.
    static int aplicar(TfGENECUSR &v)
    {
        v.pbAplicar->click();
        return v.result();
    }

    // Members are built in this order and destroyed in reverse, so guarda exists before the others
    // and outlives them.
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    AmbitoGENEINIC servicios;
    QTemporaryDir carpeta;
    QString ini;
    Reinicio reinicio;
};

TEST_F(ConfiguracionPersonalGui, SinSeccionMuestraLosValoresPorDefecto)
{
    abrir([](TfGENECUSR &v) {
        EXPECT_EQ(v.PageControl->currentWidget(), v.tsGeneral);
        EXPECT_FALSE(v.EditAnularModalidadCoat->isChecked());
        // The default theme, chosen when its style is installed; the classic looks come first.
        EXPECT_EQ(v.EditAspectoAplicacion->itemData(0).toString(), QStringLiteral("Windows"));
        EXPECT_EQ(v.EditAspectoAplicacion->itemData(1).toString(), QStringLiteral("Basic"));
        // The list depends on the styles installed on the machine. Without the default theme
        // nothing is selected, and currentData() gives an empty text.
        const bool instalado = v.EditAspectoAplicacion->findData(QStringLiteral("Varerozo")) >= 0;
        EXPECT_EQ(v.EditAspectoAplicacion->currentData().toString(),
                  instalado ? QStringLiteral("Varerozo") : QString());
        EXPECT_EQ(v.EditMagnificacionAplicacion->currentText(), QStringLiteral("Auto"));
        EXPECT_EQ(v.EditDimensionesVentanaPrincipal->currentText(), QStringLiteral("FullScreen"));
        EXPECT_EQ(v.EditModalidadInterfazOperativa->currentText(), QStringLiteral("Tabulada"));
        EXPECT_EQ(v.EditSituacionInicialMiDashboard->currentText(), QStringLiteral("Desactivado"));
        EXPECT_EQ(v.EditCfgMiDashboardDefault->count(), 0);
        for (QCheckBox *c :
             {v.EditDiagnosticoConfiguracionRegistro, v.EditDiagnosticoComprobacionDLLs,
              v.EditDiagnosticoRealizacionBackupBD, v.EditDiagnosticoAgenteMSSQL,
              v.EditDiagnosticoPswMSSQL})
            EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
        EXPECT_TRUE(v.EditDimensionesVentanaPrincipal->isEnabled());
        // The traditional look leaves theme, magnification and size to the system.
        v.EditAnularModalidadCoat->setChecked(true);
        EXPECT_FALSE(v.EditAspectoAplicacion->isEnabled());
        EXPECT_FALSE(v.EditMagnificacionAplicacion->isEnabled());
        EXPECT_FALSE(v.EditDimensionesVentanaPrincipal->isEnabled());
        EXPECT_TRUE(v.EditModalidadInterfazOperativa->isEnabled());
        return int(QDialog::Rejected);
    });
}

// The themes' list marks the newest look in red, and only that one.
TEST_F(ConfiguracionPersonalGui, ElTemaNuevoSeMarcaEnRojo)
{
    TfGENECUSR v(&plat::Component::Application());
    QComboBox &temas = *v.EditAspectoAplicacion;
    // The list is refilled by hand so that the result does not depend on the installed styles. Row
    // 1 is the theme expected to carry the red mark.
    temas.clear();
    temas.addItem(QStringLiteral("Windows"), QStringLiteral("Windows"));
    temas.addItem(QStringLiteral("Varerozo"), QStringLiteral("Varerozo"));
    const auto rojos = [&](int fila) {
        QImage imagen(300, 24, QImage::Format_RGB32);
        imagen.fill(Qt::white);
        QPainter lienzo(&imagen);
        v.EditAspectoAplicacionDrawItem(lienzo, fila, imagen.rect(), QStyle::State_None);
        // The painter has to finish before the image is read.
        lienzo.end();
        int cuenta = 0;
        for (int y = 0; y < imagen.height(); ++y) {
            for (int x = 0; x < imagen.width(); ++x) {
                const QColor c = imagen.pixelColor(x, y);
                // Adds 1 for a clearly red pixel. Pure red (255, 0, 0) counts, while white (255,
                // 255, 255) fails on green and black fails on red, as does any grey, whose three
                // channels are equal. Pale edges of smoothed letters, such as (255, 127, 127), are
                // left out.
                cuenta += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        }
        return cuenta;
    };
    EXPECT_EQ(rojos(0), 0);
    // A loose lower bound, since the exact number of red pixels changes with the font.
    EXPECT_GT(rojos(1), 10);
}

TEST_F(ConfiguracionPersonalGui, AplicarGrabaCadaClave)
{
    // Three values differing from the defaults are stored first, so that the window proves it
    // loads them. Two are then changed, and the certificate is left alone to show that an
    // untouched value is written back as it was.
    fijar("MagnificacionAplicacion", QStringLiteral("137%"));
    fijar("DiagnosticoPswMSSQL", QStringLiteral("NO"));
    fijar("CertificadoFirmaElectronica", QStringLiteral("AB12"));
    presentador->answerQuestion(false); // no restart now
    const int resultado = abrir([](TfGENECUSR &v) {
        EXPECT_EQ(v.EditMagnificacionAplicacion->currentText(), QStringLiteral("137%"));
        EXPECT_FALSE(v.EditDiagnosticoPswMSSQL->isChecked());
        EXPECT_EQ(v.EditCertificadoFirmaElectronica->text(), QStringLiteral("AB12"));
        // The theme is chosen by its item data, because that is the name that gets stored; the
        // text drawn in the list may be spaced differently.
        v.EditAspectoAplicacion->setCurrentIndex(
            v.EditAspectoAplicacion->findData(QStringLiteral("Basic")));
        v.EditMagnificacionAplicacion->setEditText(QStringLiteral("150%"));
        v.EditDimensionesVentanaPrincipal->setEditText(QStringLiteral("FHD 1920x1080"));
        v.EditModalidadInterfazOperativa->setEditText(QStringLiteral("Lateral"));
        v.EditSituacionInicialMiDashboard->setCurrentText(QStringLiteral("Oculto"));
        v.EditDiagnosticoRealizacionBackupBD->setChecked(false);
        v.EditDiagnosticoPswMSSQL->setChecked(true);
        v.EditCertificadoOrganismoTributario->setText(QStringLiteral("CD34"));
        v.EditTipoUbicacionCertificado->setCurrentText(QStringLiteral("Externa"));
        return aplicar(v);
    });
    EXPECT_EQ(resultado, int(QDialog::Accepted));
    const std::pair<const char *, const char *> esperados[] = {
        {"AnularModalidadCoat", "NO"},
        {"AspectoAplicacion", "Basic"},
        {"MagnificacionAplicacion", "150%"},
        {"DimensionesVentanaPrincipal", "FHD 1920x1080"},
        {"ModalidadInterfazOperativa", "Lateral"},
        {"SituacionInicialMiDashboard", "Oculto"},
        {"CfgMiDashboardDefault", ""},
        {"DiagnosticoConfiguracionRegistro", "SI"},
        {"DiagnosticoComprobacionDLLs", "SI"},
        {"DiagnosticoRealizacionBackupBD", "NO"},
        {"DiagnosticoAgenteMSSQL", "SI"},
        {"DiagnosticoPswMSSQL", "SI"},
        {"CertificadoFirmaElectronica", "AB12"},
        {"CertificadoOrganismoTributario", "CD34"},
        {"TipoUbicacionCertificado", "Externa"},
    };
    // valor returns an optional, so a missing key fails even where the expected text is empty, as
    // for CfgMiDashboardDefault.
    for (const auto &[clave, esperado] : esperados)
        EXPECT_EQ(valor(clave), QString::fromUtf8(esperado)) << clave;
    // The rest of the file is kept.
    EXPECT_EQ(ArchivoPerfil::Leer(ini).Valor(QStringLiteral("Configuración"),
                                             QStringLiteral("ModoAplicacion")),
              QStringLiteral("ADO"));
    EXPECT_EQ(reinicio.veces, 0);
    // No warning about the size: 1920 is not below 1280, nor 1080 below 720.
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information), QStringList());
}

TEST_F(ConfiguracionPersonalGui, ReinicializarVaciaElAspectoYNoTocaElResto)
{
    fijar("AspectoAplicacion", QStringLiteral("Basic"));
    fijar("DimensionesVentanaPrincipal", QStringLiteral("HD 1280x720"));
    fijar("CfgMiDashboardDefault", QStringLiteral("Ventas|X·"));
    fijar("CfgMiDashboard", QStringLiteral("00ff"));
    presentador->answerQuestion(false);
    abrir([](TfGENECUSR &v) {
        // With the reset ticked, the edits to the dimensions and to the dashboard's list below
        // must be dropped, while the diagnostic switch is still stored.
        v.EditReinicializarValores->setChecked(true);
        v.EditDimensionesVentanaPrincipal->setEditText(QStringLiteral("FullScreen"));
        v.EditCfgMiDashboardDefault->clear();
        v.EditDiagnosticoComprobacionDLLs->setChecked(false);
        return aplicar(v);
    });
    // These keys must exist and be empty, not be absent. The next load then reads them as their
    // defaults.
    for (const char *vacia :
         {"AnularModalidadCoat", "AspectoAplicacion", "MagnificacionAplicacion"})
        EXPECT_EQ(valor(vacia), QString()) << vacia;
    EXPECT_EQ(valor("DimensionesVentanaPrincipal"), QStringLiteral("HD 1280x720"));
    EXPECT_EQ(valor("CfgMiDashboardDefault"), QStringLiteral("Ventas|X·"));
    EXPECT_EQ(valor("CfgMiDashboard"), QStringLiteral("00ff"));
    EXPECT_EQ(valor("DiagnosticoComprobacionDLLs"), QStringLiteral("NO"));
}

TEST_F(ConfiguracionPersonalGui, ListaDeMiDashboardYSuDisposicion)
{
    EXPECT_EQ(
        ListaMiDashboardAlmacenada({QStringLiteral("Ventas - X"), QStringLiteral("Stock - Y")}),
        QStringLiteral("Ventas|X·Stock|Y·"));
    EXPECT_EQ(ElementosMiDashboard(QStringLiteral("Ventas|X·Stock|Y·")),
              QStringList({QStringLiteral("Ventas - X"), QStringLiteral("Stock - Y")}));

    // Each case gives a change made in the window and the two values expected on disk. An empty
    // disposicion means that the saved arrangement was emptied.
    struct Caso
    {
        const char *nombre;
        std::function<void(TfGENECUSR &)> cambio;
        const char *lista;
        const char *disposicion;
    };
    // The arrangement depends on the final list and not on whether the list was touched. Deleting
    // "Stock" and restoring it ends in the stored list, so "00ff" stays; moving "Ventas" down
    // gives "Stock|Y·Ventas|X·", so it is emptied. The forced restart empties it with the list
    // unchanged.
    const Caso casos[] = {
        {"sin cambios", [](TfGENECUSR &) {}, "Ventas|X·Stock|Y·", "00ff"},
        {"bajar el primero",
         [](TfGENECUSR &v) {
             v.EditCfgMiDashboardDefault->setCurrentRow(0);
             v.pbBajar_Item->click();
         },
         "Stock|Y·Ventas|X·", ""},
        {"subir el primero no mueve nada",
         [](TfGENECUSR &v) {
             v.EditCfgMiDashboardDefault->setCurrentRow(0);
             v.pbSubir_Item->click();
         },
         "Ventas|X·Stock|Y·", "00ff"},
        {"forzar el reinicio",
         [](TfGENECUSR &v) { v.EditForzarReinicioMiDashboard->setChecked(true); },
         "Ventas|X·Stock|Y·", ""},
        {"eliminar y restablecer",
         [](TfGENECUSR &v) {
             v.EditCfgMiDashboardDefault->setCurrentRow(1);
             v.pbEliminar_Item->click();
             // After the deletion the selection falls on the row above, so the buttons still have
             // an entry to work on.
             EXPECT_EQ(v.EditCfgMiDashboardDefault->currentRow(), 0);
             v.pbRestablecer_CfgMiDashboardDefault->click();
         },
         "Ventas|X·Stock|Y·", "00ff"},
        {"eliminar el segundo",
         [](TfGENECUSR &v) {
             v.EditCfgMiDashboardDefault->setCurrentRow(1);
             v.pbEliminar_Item->click();
         },
         "Ventas|X·", ""},
    };
    for (const Caso &caso : casos) {
        // Both keys are written again for each case, because the case before may have changed
        // them.
        fijar("CfgMiDashboardDefault", QStringLiteral("Ventas|X·Stock|Y·"));
        fijar("CfgMiDashboard", QStringLiteral("00ff"));
        // The restart is offered after any successful write, even in the case without changes, so
        // an answer is needed each time.
        presentador->answerQuestion(false);
        abrir([&](TfGENECUSR &v) {
            EXPECT_EQ(v.EditCfgMiDashboardDefault->count(), 2);
            caso.cambio(v);
            return aplicar(v);
        });
        EXPECT_EQ(valor("CfgMiDashboardDefault"), QString::fromUtf8(caso.lista)) << caso.nombre;
        EXPECT_EQ(valor("CfgMiDashboard"), QString::fromUtf8(caso.disposicion)) << caso.nombre;
    }
}

TEST_F(ConfiguracionPersonalGui, AgregarElementosAMiDashboard)
{
    TfGENECUSR v(&plat::Component::Application());
    // An empty answer to either prompt adds nothing.
    presentador->answerPrompt(QString());
    // One answer is enough here: an empty title ends the operation before the address is asked. In
    // the next attempt the title is given and the address prompt is cancelled.
    v.pbAgregar_Item->click();
    presentador->answerPrompt(QStringLiteral("Ventas"));
    presentador->answerPrompt(std::nullopt);
    v.pbAgregar_Item->click();
    EXPECT_EQ(v.EditCfgMiDashboardDefault->count(), 0);
    // The characters that separate the stored list are refused, with the reason.
    presentador->answerPrompt(QStringLiteral("Ventas|2024"));
    presentador->answerPrompt(QStringLiteral("https://ventas.example/"));
    // Both answers are used up before the "|" in the title is refused. An address left in the
    // queue would become the title of the next attempt and spoil the final check.
    v.pbAgregar_Item->click();
    EXPECT_EQ(v.EditCfgMiDashboardDefault->count(), 0);
    // This is the total so far, so the empty and cancelled answers above gave no warning.
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);
    presentador->answerPrompt(QStringLiteral("Ventas"));
    presentador->answerPrompt(QStringLiteral("https://ventas.example/?a=1"));
    v.pbAgregar_Item->click();
    ASSERT_EQ(v.EditCfgMiDashboardDefault->count(), 1);
    EXPECT_EQ(v.EditCfgMiDashboardDefault->item(0)->text(),
              QStringLiteral("Ventas - https://ventas.example/?a=1"));
    EXPECT_TRUE(presentador->allAnswersUsed());
}

TEST_F(ConfiguracionPersonalGui, VentanaPrincipalPequenaAvisaYSeGraba)
{
    // Either side below the limit is enough for the warning: 1024x768 fails on its width, 1600x600
    // on its height, and "anchox900" has no readable width. Exactly 1280x720 passes, and
    // "FullScreen" has no size to compare. The text is stored as typed in all of these cases.
    const std::pair<const char *, bool> casos[] = {
        {"XGA 1024x768", true}, {"HD 1280x720", false},    {"FHD 1920x1080", false},
        {"FullScreen", false},  {"Propia 1600x600", true}, {"Propia anchox900", true},
    };
    for (const auto &[dimensiones, aviso] : casos) {
        // Clears the messages of the case before, which would otherwise add to the count. It comes
        // before the answer is queued.
        presentador->clear();
        presentador->answerQuestion(false);
        abrir([&](TfGENECUSR &v) {
            v.EditDimensionesVentanaPrincipal->setEditText(QString::fromUtf8(dimensiones));
            return aplicar(v);
        });
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information).size(), aviso ? 1 : 0)
            << dimensiones;
        EXPECT_EQ(valor("DimensionesVentanaPrincipal"), QString::fromUtf8(dimensiones));
    }
}

TEST_F(ConfiguracionPersonalGui, ElReinicioNoLlevaLaClave)
{
    Servicios().UsuarioActual = QStringLiteral("ANA");
    // The password is put in both places where the program holds it, so that neither can reach the
    // arguments unnoticed.
    Servicios().ClaveUsuarioActual = QStringLiteral("secreta");
    Servicios().ClaveLineaComandos = QStringLiteral("secreta");
    Servicios().DirectorioPrograma = carpeta.path();
    presentador->answerQuestion(true);
    abrir([](TfGENECUSR &v) { return aplicar(v); });
    ASSERT_EQ(reinicio.veces, 1);
    EXPECT_EQ(reinicio.carpeta, carpeta.path());
    EXPECT_TRUE(reinicio.argumentos.contains(QStringLiteral("U=ANA")));
    for (const QString &argumento : std::as_const(reinicio.argumentos)) {
        EXPECT_FALSE(argumento.startsWith(QLatin1String("P="), Qt::CaseInsensitive));
        // Also catches the password under another argument's name, which the check on "P=" would
        // miss.
        EXPECT_FALSE(argumento.contains(QLatin1String("secreta")));
    }
}

TEST_F(ConfiguracionPersonalGui, CancelarYFalloDeGrabacionNoCambianNada)
{
    QFile archivo(ini);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    // The whole file is compared byte by byte, so a rewrite that kept the values but changed the
    // layout would also show.
    const QByteArray antes = archivo.readAll();
    archivo.close();
    abrir([](TfGENECUSR &v) {
        v.EditAnularModalidadCoat->setChecked(true);
        v.pbCancelar->click();
        return v.result();
    });
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(archivo.readAll(), antes);
    archivo.close();

    // A configuration file that is not there: told, and the window stays open.
    Servicios().ArchivoINI = carpeta.filePath(QStringLiteral("NOEXISTE.INI"));
    // No answer to the restart question is queued, because a failed write must end before it is
    // asked.
    const int resultado = abrir([](TfGENECUSR &v) {
        v.pbAplicar->click();
        EXPECT_EQ(v.result(), int(QDialog::Rejected));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(resultado, int(QDialog::Rejected));
    ASSERT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning)
                    .constFirst()
                    .startsWith(QLatin1String("No ha sido posible grabar")));
    EXPECT_EQ(reinicio.veces, 0);
}

// The working folder's rights: the configuration file, which keeps scrambled passwords, and a
// folder that anyone may change; the repair takes those rights away.
TEST_F(ConfiguracionPersonalGui, DiagnosticoDeLaCarpetaDeTrabajo)
{
    const QByteArray ruta = QFile::encodeName(carpeta.path());
    const QByteArray archivo = QFile::encodeName(ini);
    // QTemporaryDir creates its folder for the owner alone, so the rights to be detected have to
    // be opened here: writing to the folder and reading the file, both for others.
    ASSERT_EQ(::chmod(ruta.constData(), 0777), 0);
    ASSERT_EQ(::chmod(archivo.constData(), 0644), 0);

    struct Caso
    {
        const char *nombre;
        const char *opciones;
        const char *interruptor;
        int lineas;
    };
    // A finding needs both its switch on and its group asked for. The first case has the group
    // without the switch, the second the switch without the group.
    const Caso casos[] = {
        {"interruptor apagado", "Configuracion", "DiagnosticoConfiguracionRegistro=NO", 0},
        {"otro grupo", "MotorBaseDatos",
         "DiagnosticoConfiguracionRegistro=SI\r\nDiagnosticoPswMSSQL=NO\r\n"
         "DiagnosticoRealizacionBackupBD=NO",
         0},
        {"carpeta y archivo", "Configuracion", "DiagnosticoConfiguracionRegistro=SI", 2},
    };
    for (const Caso &caso : casos) {
        Servicios().OpcionesDiagnostico = QString::fromLatin1(caso.interruptor);
        TfGENEDIAG diagnostico;
        const QString texto = diagnostico.AnomaliasInstalacion(QString::fromLatin1(caso.opciones));
        // Each finding begins on a new line with a dash, so counting that mark counts the
        // findings.
        EXPECT_EQ(texto.count(QLatin1String("\r\n- ")), caso.lineas) << caso.nombre << "\n"
                                                                     << texto.toStdString();
    }

    TfGENEDIAG diagnostico;
    QStringList mostrado;
    // Takes the place of the viewer, keeping the text and title it would have shown.
    diagnostico.Visor = [&](const QString &Texto, const QString &Titulo) {
        mostrado = {Texto, Titulo};
    };
    struct stat datos = {};
    // "NO" to the repair changes nothing.
    presentador->answerQuestion(false);
    EXPECT_FALSE(diagnostico.DiagnosticoInstalacionOK(QStringLiteral("Configuracion")));
    ASSERT_EQ(::stat(ruta.constData(), &datos), 0);
    EXPECT_EQ(datos.st_mode & 0777, 0777u);
    presentador->answerQuestion(true);
    mostrado.clear();
    // Still false although the repair was accepted: the result tells what was found on entry. The
    // call after it, on the mended folder, gives true.
    EXPECT_FALSE(diagnostico.DiagnosticoInstalacionOK(QStringLiteral("Configuracion")));
    ASSERT_EQ(mostrado.size(), 2);
    EXPECT_EQ(mostrado.at(1), QStringLiteral("Diagnóstico de la Instalación"));
    EXPECT_TRUE(mostrado.at(0).contains(QLatin1String("puede modificar la carpeta de trabajo")));
    EXPECT_TRUE(mostrado.at(0).contains(QLatin1String("puede leer el archivo")));
    // One question per call, though there are two findings: a single answer covers both repairs.
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question).size(), 2);
    ASSERT_EQ(::stat(ruta.constData(), &datos), 0);
    // The folder loses just the right of others to write (0777 becomes 0775) and they may still
    // enter and list it. The file loses their reading right (0644 becomes 0640). The group's
    // rights stay in both.
    EXPECT_EQ(datos.st_mode & 0777, 0775u);
    ASSERT_EQ(::stat(archivo.constData(), &datos), 0);
    EXPECT_EQ(datos.st_mode & 0777, 0640u);
    // Mended: nothing more to tell.
    EXPECT_TRUE(diagnostico.DiagnosticoInstalacionOK(QStringLiteral("Configuracion")));
}

// The newest backup of each watched catalog, by the age of its file: today's or yesterday's is
// recent; older ones and none at all are told.
TEST_F(ConfiguracionPersonalGui, DiagnosticoDeLasCopiasDeSeguridad)
{
    // The clock is fixed at 10:00 so that ages in days, and what counts as yesterday, do not
    // depend on when the test runs.
    const plat::ScopedClock reloj(plat::DateTime::fromDateTime(QDate(2024, 3, 10), QTime(10, 0)));
    const QDateTime ahora = plat::now().toQDateTime();
    QDir(carpeta.path()).mkpath(QStringLiteral("copias/enero"));
    const QString copias = carpeta.filePath(QStringLiteral("copias"));
    const auto copia = [&](const QString &nombre, double horas) {
        QFile f(QDir(copias).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        ASSERT_TRUE(f.flush()); // a write left for close() would stamp the file again
        ASSERT_TRUE(
            f.setFileTime(ahora.addSecs(qint64(-horas * 3600)), QFileDevice::FileModificationTime));
    };
    copia(QStringLiteral("BDEMP_2024.bak"), 30);           // yesterday at 04:00: recent
    copia(QStringLiteral("enero/BDVIEJA_1.bak"), 24 * 40); // below, old
    // 60 hours before 10:00 is 22:00 three days earlier. The 2,1 days expected below fit the 50
    // hours from then to the start of today (50 / 24 = 2.08), not the full 60 hours, which would
    // be 2,5.
    copia(QStringLiteral("dbb_BDVIEJA_2.bak"), 60);        // the program's own, 2,1 days
    // One hour old, so matching by the beginning of the name alone would make BDVIEJA look recent.
    copia(QStringLiteral("BDVIEJA2_9.bak"), 1);            // another catalog's
    fijar("UbicacionArchivosCopia", copias);
    // BDNUEVA has no file at all, which gives the message about having no copy.
    fijar("BasesDatos", QStringLiteral("BDEMP·BDVIEJA·BDNUEVA"));

    QDateTime fecha;
    // The name is given in lower case, so case must not matter. Of the two BDVIEJA files, the one
    // of 60 hours wins over the one of 960 in the subfolder.
    ASSERT_TRUE(UltimaCopiaSeguridad(copias, QStringLiteral("bdvieja"), fecha));
    EXPECT_EQ(fecha, ahora.addSecs(-60 * 3600));

    // The other checks are switched off, so the text holds nothing but findings about backups.
    Servicios().OpcionesDiagnostico = QStringLiteral("DiagnosticoConfiguracionRegistro=NO\r\n"
                                                     "DiagnosticoRealizacionBackupBD=SI\r\n"
                                                     "DiagnosticoPswMSSQL=NO");
    TfGENEDIAG diagnostico;
    const QString texto = diagnostico.AnomaliasInstalacion(QStringLiteral("MotorBaseDatos"));
    EXPECT_FALSE(texto.contains(QLatin1String("BDEMP "))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(
        QStringLiteral("- La base de datos BDVIEJA no tiene copia de seguridad desde hace "
                       "2,1 días.")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("- La base de datos BDNUEVA no tiene ninguna copia "
                                              "de seguridad")));
    // A missing or old backup is told but not offered for repair.
    EXPECT_TRUE(diagnostico.Reparables.isEmpty());

    Servicios().OpcionesDiagnostico = QStringLiteral("DiagnosticoConfiguracionRegistro=NO\r\n"
                                                     "DiagnosticoRealizacionBackupBD=NO\r\n"
                                                     "DiagnosticoPswMSSQL=NO");
    // The same object is asked again with the switch off. The empty text shows that the options
    // are read at each call and that earlier findings are not carried over.
    EXPECT_EQ(diagnostico.AnomaliasInstalacion(QStringLiteral("MotorBaseDatos")), QString());
}
