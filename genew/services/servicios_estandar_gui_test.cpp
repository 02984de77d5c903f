// The further standard services on the offscreen screen: the forced termination after a time of
// inactivity, hints, the status-bar message, the lookups over forms, grids, page controls and
// trees, and the arguments of the programs the services start.

#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "servicios_estandar.h"

#include "common/rutinas_sistema.h"
#include "data/grid.h"

#include "base/clock.h"
#include "base/component.h"
#include "base/scripted_presenter.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcessEnvironment>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace servicios_estandar_gui_test {

using plat::DateTime;

class ServiciosEstandar : public ::testing::Test
{
protected:
    GuardaValoresServicios guarda;
    plat::ScopedScriptedPresenter presentador;
    plat::ScopedClock reloj{DateTime::fromDateTime(QDate(2026, 3, 2), QTime(8, 0))};
};

// Off means off: an empty, zero, negative or unreadable time never ends the program, however long
// the user is away. A set time ends it only after more than that many minutes.
TEST_F(ServiciosEstandar, LaTerminacionForzadaSoloCuentaConMinutosPositivos)
{
    const struct
    {
        const char *tiempo;
        int segundosInactivo;
        bool termina;
    } casos[] = {
        {"", 86400, false},   {"0", 86400, false}, {"abc", 86400, false}, {"5x", 86400, false},
        {"-3", 86400, false}, {"5", 300, false},   {"5", 310, true},      {" 5 ", 310, true},
        {"1", 61, true},      {"1", 59, false},
    };
    for (const auto &caso : casos) {
        AmbitoGENEINIC servicios;
        Servicios().TiempoForzarTerminacionAplicacion = QString::fromUtf8(caso.tiempo);
        Servicios().InicioAplicacion = plat::now().value();
        reloj.clock().advanceSeconds(caso.segundosInactivo);
        servicios->TimerAplicacionTimer();
        EXPECT_EQ(servicios->TerminacionSolicitada(), caso.termina)
            << "'" << caso.tiempo << "' " << caso.segundosInactivo << " s";
    }
    Servicios().TiempoForzarTerminacionAplicacion = QStringLiteral("0");
    EXPECT_EQ(::ServiciosEstandar::MinutosForzarTerminacion(), 0);
    Servicios().TiempoForzarTerminacionAplicacion = QStringLiteral("15");
    EXPECT_EQ(::ServiciosEstandar::MinutosForzarTerminacion(), 15);
}

// A user who moves the mouse or releases a key every minute is never logged out; once idle for
// five minutes and ten seconds, the next 15-second tick ends the program.
TEST_F(ServiciosEstandar, LaActividadDelUsuarioAplazaLaTerminacion)
{
    AmbitoGENEINIC servicios;
    Servicios().TiempoForzarTerminacionAplicacion = QStringLiteral("5");
    Servicios().InicioAplicacion = plat::now().value();
    for (int minuto = 0; minuto < 20; ++minuto) {
        for (int tick = 0; tick < 4; ++tick) {
            reloj.clock().advanceSeconds(15);
            servicios->TimerAplicacionTimer();
        }
        if (minuto % 2)
            ::ServiciosEstandar::OnMouseMoveStandard(nullptr);
        else
            ::ServiciosEstandar::OnKeyUpStandard(nullptr);
        EXPECT_EQ(Servicios().InicioAplicacion, plat::now().value());
    }
    EXPECT_FALSE(servicios->TerminacionSolicitada());

    int ticks = 0;
    while (!servicios->TerminacionSolicitada() && ticks < 100) {
        reloj.clock().advanceSeconds(15);
        servicios->TimerAplicacionTimer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 21); // 5 min 15 s: the first tick past five minutes
}

// The standard sizes over a main form of 1000 x 800 without menu, outside the styled look.
TEST_F(ServiciosEstandar, DimensionesEstandarDeLosFormularios)
{
    AmbitoGENEINIC servicios;
    Servicios().AspectoAplicacion = QStringLiteral("Windows");
    Servicios().ModosAplicacion = QStringLiteral("ADO,evo");
    QWidget principal;
    principal.resize(1000, 800);
    FijarFormularioPrincipal(&principal);
    const struct
    {
        const char *nombre;
        const char *modalidad;
        int desplazamiento;
        const char *opciones;
        QRect esperado;
        bool fijo;
    } casos[] = {
        {"fGENEUSER", "Clasica", 0, "", {13, 93, 969, 609}, false},
        {"fGENEUSER", "Tabulada", 0, "NoSizeable", {13, 115, 969, 565}, true},
        {"fGENEUSER", "Clasica", 0, "RightSide", {750, 0, 250, 800}, false},
        {"fGENEUSER_2", "Tabulada", 0, "Fit", {0, 0, 996, 762}, false},
        {"fGENEUSER", "Clasica", 0, "Fit", {0, 0, 996, 784}, false},
        {"fGENEUSER", "Tabulada", 100, "Fit", {0, 0, 800, 762}, false},
        {"fGENEUSER", "Lateral", 0, "FitHeight", {0, 0, 500, 796}, false},
    };
    for (const auto &caso : casos) {
        Servicios().ModalidadInterfazOperativa = QString::fromUtf8(caso.modalidad);
        Servicios().DesplazamientoLateral = caso.desplazamiento;
        QWidget formulario;
        formulario.setObjectName(QString::fromUtf8(caso.nombre));
        formulario.setGeometry(5, 5, 500, 300);
        ::ServiciosEstandar::SetFormDimensionStd(formulario, QString::fromUtf8(caso.opciones));
        EXPECT_EQ(QRect(formulario.pos(), formulario.size()), caso.esperado)
            << caso.nombre << " " << caso.modalidad << " " << caso.opciones;
        EXPECT_EQ(formulario.minimumSize() == formulario.maximumSize(), caso.fijo) << caso.opciones;
    }

    // "Design": a form with a menu bar loses 20 pixels of height and stays where it is.
    QWidget disenio;
    new QMenuBar(&disenio);
    disenio.setGeometry(5, 5, 500, 300);
    ::ServiciosEstandar::SetFormDimensionStd(disenio, QStringLiteral("Design"));
    EXPECT_EQ(QRect(disenio.pos(), disenio.size()), QRect(5, 5, 500, 280));
    FijarFormularioPrincipal(nullptr);
}

// A main form with the published help the message hook calls, and a main menu.
class Principal : public QWidget
{
    Q_OBJECT

public:
    Principal()
    {
        auto *menu = new QMenuBar(this);
        menu->setObjectName(QStringLiteral("MainMenu1"));
        menu->addMenu(QStringLiteral("&Procesos"))->addAction(QStringLiteral("Camión"));
    }
    Q_INVOKABLE void AyudaDeClick() { llamadas.append(QStringLiteral("AyudaDeClick")); }
    QStringList llamadas;
};

// F1 goes to the main form's help only in the mode "Lateral"; Alt+F11 opens the services form's
// menu-option search in every mode; other keys pass. Nothing happens before the hook is
// installed.
TEST_F(ServiciosEstandar, GanchoDeMensajesDeLaAplicacion)
{
    AmbitoGENEINIC servicios;
    Principal principal;
    FijarFormularioPrincipal(&principal);
    presentador->answerModal([&principal](QDialog &dialogo) {
        principal.llamadas.append(QStringLiteral("Buscar: ") + dialogo.windowTitle());
        return int(QDialog::Rejected);
    });
    QLineEdit edicion;
    edicion.show();
    const auto pulsar = [&](Qt::Key tecla, Qt::KeyboardModifiers modificadores) {
        QTest::keyClick(&edicion, tecla, modificadores);
    };
    Servicios().ModalidadInterfazOperativa = QStringLiteral("Lateral");
    pulsar(Qt::Key_F1, Qt::NoModifier);
    EXPECT_TRUE(principal.llamadas.isEmpty());

    servicios->InstalarApplicationOnMessage();
    pulsar(Qt::Key_F1, Qt::NoModifier);
    pulsar(Qt::Key_F11, Qt::AltModifier);
    pulsar(Qt::Key_F11, Qt::NoModifier);
    pulsar(Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(principal.llamadas,
              QStringList({"AyudaDeClick", "Buscar: Buscar y Seleccionar una Opción de Menú"}));
    EXPECT_EQ(edicion.text(), QStringLiteral("a"));

    principal.llamadas.clear();
    Servicios().ModalidadInterfazOperativa = QStringLiteral("Tabulada");
    pulsar(Qt::Key_F1, Qt::NoModifier);
    EXPECT_TRUE(principal.llamadas.isEmpty());
    FijarFormularioPrincipal(nullptr);
}

TEST_F(ServiciosEstandar, DimensionesEstandarYDuracionDeLasAyudas)
{
    EXPECT_EQ(::ServiciosEstandar::kAnchoVentanaDefecto, 1280);
    EXPECT_EQ(::ServiciosEstandar::kAltoVentanaDefecto, 720);
    EXPECT_EQ(::ServiciosEstandar::kAnchoDialogoEstandar, 969);
    EXPECT_EQ(::ServiciosEstandar::kAltoDialogoEstandar, 609);
    EXPECT_EQ(::ServiciosEstandar::kMargenLineaEstado, 12);
    EXPECT_EQ(::ServiciosEstandar::kAlturaBarraPestanas, 22);
    EXPECT_EQ(::ServiciosEstandar::HintAppEventShowHint(QString(50, u'x')), 3000);
    EXPECT_EQ(::ServiciosEstandar::HintAppEventShowHint(QString()), 0);
}

// Panels: the first element always, the rest up to the first empty one; the panels of an earlier
// message go. In simple mode the message is the bar's own.
TEST_F(ServiciosEstandar, MensajeEnLaBarraDeEstado)
{
    AmbitoGENEINIC servicios;
    QStatusBar barra;
    const auto paneles = [&] {
        QStringList textos;
        for (QLabel *panel : barra.findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            textos.append(panel->text());
        return textos;
    };
    const struct
    {
        const char *mensaje;
        QStringList esperados;
    } casos[] = {
        {"Uno|Dos", {"Uno", "Dos"}},
        {"|Dos", {""}},
        {"Uno||Tres", {"Uno"}},
        {"Solo", {"Solo"}},
    };
    for (const auto &caso : casos) {
        servicios->MensajeStatusBar(barra, QString::fromUtf8(caso.mensaje), QString(),
                                    QStringLiteral("SinTraducir"));
        EXPECT_EQ(paneles(), caso.esperados) << caso.mensaje;
    }
    barra.setProperty("SimplePanel", true);
    servicios->MensajeStatusBar(barra, QStringLiteral("Procesando"), QString(),
                                QStringLiteral("SinTraducir"));
    EXPECT_TRUE(paneles().isEmpty());
    EXPECT_EQ(barra.currentMessage(), QStringLiteral("Procesando"));
}

TEST_F(ServiciosEstandar, BusquedasDeFormulariosColumnasPaginasYNodos)
{
    AmbitoGENEINIC servicios;

    // Forms: MDI children of the main form, by exact name, the first in creation order.
    QWidget principal;
    auto *area = new QMdiArea(&principal);
    FijarFormularioPrincipal(&principal);
    QWidget *primero = nullptr;
    for (const char *nombre : {"fGENEPREV", "fGENEUSER", "fGENEUSER"}) {
        auto *hijo = new QWidget;
        hijo->setObjectName(QLatin1String(nombre));
        area->addSubWindow(hijo);
        if (!primero && hijo->objectName() == QLatin1String("fGENEUSER"))
            primero = hijo;
    }
    EXPECT_EQ(servicios->GetFormByName(QStringLiteral("fGENEUSER")), primero);
    EXPECT_EQ(servicios->GetFormByName(QStringLiteral("fgeneuser")), nullptr);
    EXPECT_EQ(servicios->GetFormByName(QStringLiteral("fOTRO")), nullptr);
    FijarFormularioPrincipal(nullptr);
    EXPECT_EQ(servicios->GetFormByName(QStringLiteral("fGENEUSER")), nullptr);

    // Grid columns by exact field name.
    TOKTDBGrid rejilla(nullptr);
    ColumnaRejilla *codigo = rejilla.Columns().Add();
    codigo->SetFieldName(QStringLiteral("Codigo"));
    rejilla.Columns().Add()->SetFieldName(QStringLiteral("Nombre"));
    EXPECT_EQ(::ServiciosEstandar::GetDBGridColumn(rejilla, QStringLiteral("Codigo")), codigo);
    EXPECT_EQ(::ServiciosEstandar::GetDBGridColumn(rejilla, QStringLiteral("CODIGO")), nullptr);

    // Pages: a hidden page gives way to the first visible one; with none, nothing changes.
    QTabWidget paginas;
    QWidget *p[3];
    for (int i = 0; i < 3; ++i)
        paginas.addTab(p[i] = new QWidget, QStringLiteral("P%1").arg(i));
    paginas.setCurrentIndex(2);
    ::ServiciosEstandar::SetActiveTab(paginas, p[1]);
    EXPECT_EQ(paginas.currentIndex(), 1);
    paginas.setTabVisible(0, false);
    paginas.setTabVisible(2, false);
    ::ServiciosEstandar::SetActiveTab(paginas, p[2]);
    EXPECT_EQ(paginas.currentIndex(), 1);
    paginas.setTabVisible(1, false);
    paginas.setCurrentIndex(2);
    const int antes = paginas.currentIndex();
    ::ServiciosEstandar::SetActiveTab(paginas, p[0]);
    EXPECT_EQ(paginas.currentIndex(), antes);

    // Tree nodes in absolute order, and their paths.
    QTreeWidget arbol;
    auto *raiz = new QTreeWidgetItem(&arbol, {QStringLiteral("Ventas")});
    auto *pedidos = new QTreeWidgetItem(raiz, {QStringLiteral("Pedidos")});
    auto *lineas = new QTreeWidgetItem(pedidos, {QStringLiteral("Lineas")});
    auto *compras = new QTreeWidgetItem(&arbol, {QStringLiteral("Compras")});
    new QTreeWidgetItem(compras, {QStringLiteral("Pedidos")});
    EXPECT_EQ(::ServiciosEstandar::GetNodoTreeView(arbol, QStringLiteral("Pedidos")), pedidos);
    EXPECT_EQ(::ServiciosEstandar::GetNodoTreeView(arbol, QStringLiteral("pedidos")), nullptr);
    EXPECT_EQ(::ServiciosEstandar::DesarrolloCompletoNodo(lineas),
              QStringLiteral("Ventas\\Pedidos\\Lineas"));
    EXPECT_EQ(::ServiciosEstandar::DesarrolloCompletoNodo(raiz), QStringLiteral("Ventas"));
    EXPECT_EQ(::ServiciosEstandar::DesarrolloCompletoNodo(nullptr), QString());
}

// The user's password never goes on a command line: the messaging program gets it in its
// environment, and a restarted copy does not get it at all.
TEST_F(ServiciosEstandar, NingunaLineaDeOrdenesLlevaLaClave)
{
    AmbitoGENEINIC servicios;
    Servicios().UsuarioActual = QStringLiteral("ANA");
    Servicios().ClaveUsuarioActual = QStringLiteral("s3cr3t0");
    Servicios().ClaveLineaComandos = QStringLiteral("s3cr3t0");
    Servicios().IdiomaAplicacion = QStringLiteral("EN");
    const auto sinClave = [](const QStringList &argumentos) {
        for (const QString &argumento : argumentos) {
            if (argumento.contains(QStringLiteral("s3cr3t0")) ||
                argumento.startsWith(QStringLiteral("P="), Qt::CaseInsensitive))
                return false;
        }
        return true;
    };
    for (const char *parametros : {"", "Modo=Inicio"}) {
        const QStringList argumentos =
            ::ServiciosEstandar::ArgumentosMensajeriaInterna(QString::fromUtf8(parametros));
        EXPECT_TRUE(sinClave(argumentos)) << argumentos.join(u' ').toStdString();
        EXPECT_TRUE(argumentos.contains(QStringLiteral("ANA")));
        EXPECT_EQ(argumentos.contains(QStringLiteral("Modo=Inicio")), *parametros != 0);
    }
    EXPECT_EQ(
        ::ServiciosEstandar::EntornoMensajeriaInterna().value(QStringLiteral("YRKOWIN_CLAVE")),
        QStringLiteral("s3cr3t0"));
    Servicios().ClaveUsuarioActual.clear();
    EXPECT_EQ(
        ::ServiciosEstandar::EntornoMensajeriaInterna().value(QStringLiteral("YRKOWIN_CLAVE")),
        QStringLiteral("Indefinida"));

    const QStringList reinicio = ::ServiciosEstandar::GetParametrosEntrada();
    EXPECT_TRUE(sinClave(reinicio)) << reinicio.join(u' ').toStdString();
    EXPECT_EQ(reinicio.value(0), QStringLiteral("U=ANA"));
    EXPECT_EQ(reinicio.value(2), QStringLiteral("T=EN"));

    // Without the messaging switch, or without the program, nothing starts.
    Servicios().MensajeriaInternaActivada = false;
    EXPECT_FALSE(::ServiciosEstandar::AccesoMensajeriaInterna(QString()));
    Servicios().MensajeriaInternaActivada = true;
    Servicios().DirectorioPrograma = QStringLiteral("/nonexistent/");
    EXPECT_FALSE(::ServiciosEstandar::AccesoMensajeriaInterna(QString()));
    EXPECT_TRUE(::ServiciosEstandar::ObtenerRespuestaWebOKT(QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(::ServiciosEstandar::ArchivoLoNuevo().endsWith(
        QStringLiteral("Lo Nuevo de Brelto ERP 26 DuXA.pdf")));
}

} // namespace servicios_estandar_gui_test

#include "servicios_estandar_gui_test.moc"
