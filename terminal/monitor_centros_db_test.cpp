#include "formulario_terminal.h"
#include "modulo_presencia.h"
#include "monitor_centros.h"

#include "busqueda/filtro_registros.h"

#include "data/grid.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"
#include "services/teclas_estandar.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "sql/connection.h"
#include "testing/test_support.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace monitor_centros_db_test {

const QStringList kDatos = {
    QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (7, 'Ana Pérez')"),
    QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (8, 'Luis Gómez')"),
    QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES (9, 'Eva Ruiz')"),
    QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, ModoTrabajo) VALUES "
                   "('ACABADO', 'Acabado', '')"),
    QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, ModoTrabajo) VALUES "
                   "('CORTE', 'Corte láser', '')"),
    QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, ModoTrabajo) VALUES "
                   "('LINEA', 'Línea de montaje', 'VO-VOF')"),
    QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, ModoTrabajo) VALUES "
                   "('PINTURA', 'Cabina de pintura', 'VO-VOF')"),
    QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, ModoTrabajo) VALUES "
                   "('PRENSA', 'Prensa', '')"),
    QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, ModoTrabajo) VALUES "
                   "('SOLD', 'Soldadura', '')"),
};

// One mark: its number, operator, days before today, time, kind, centre, order, sequence, unit
// and transfer flag.
struct Marca
{
    int numero;
    int operario;
    int diasAntes;
    const char *hora;
    const char *tipo;
    const char *centro;
    int orden = 0;
    int secuencia = 0;
    const char *unidad = "";
    const char *traspasado = "NO";
};

const QDate kHoy(2026, 3, 17);

} // namespace monitor_centros_db_test

class MonitorCentrosDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla : {"OPERARIO", "PROCESO", "PARAPRES", "MARCAJE", "DOCUTRON"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar(monitor_centros_db_test::kDatos);
        reloj = std::make_unique<plat::ScopedClock>(
            plat::DateTime::fromDateTime(monitor_centros_db_test::kHoy, QTime(8, 5, 9)));
        parametros(7, QString());
    }

    void TearDown() override
    {
        monitor.reset();
        terminal.reset();
        presencia.reset();
        reloj.reset();
        modulo.reset();
        TfPRESMONC::AbrirDocumento() = abridorOriginal;
        HerramientasTeclas().InicializaCampoControl = nullptr;
        BasesDatosDbTest::TearDown();
    }

    // The attendance module on PARAPRES with automatic transfer off.
    void parametros(int DiasHorizonte, const QString &Cfg)
    {
        presencia.reset();
        db->execute(QStringLiteral("DELETE FROM PARAPRES"));
        db->execute(QStringLiteral("INSERT INTO PARAPRES (IdRegistro, DiasHorizonte, "
                                   "TraspasoMarcajesAuto, CfgCapturaDatos) VALUES (1, ?, 'NO', ?)"),
                    {DiasHorizonte, Cfg});
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application());
        presencia->Parametros->SetDatabaseName(QStringLiteral("OKTPDX"));
        presencia->Parametros->Open();
    }

    void marcar(const monitor_centros_db_test::Marca &m)
    {
        db->execute(
            QStringLiteral("INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, "
                           "CodigoProceso, NumeroOrden, NumeroSecuencia, UnidadInterna, "
                           "TraspasadoProduccion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {m.numero, m.operario,
             QVariant::fromValue(plat::DateTime::fromDateTime(
                 monitor_centros_db_test::kHoy.addDays(-m.diasAntes), {})),
             QVariant::fromValue(plat::DateTime::fromDateTime(
                 QDate(1899, 12, 30), QTime::fromString(QString::fromLatin1(m.hora)))),
             QString::fromLatin1(m.tipo), QString::fromLatin1(m.centro), m.orden, m.secuencia,
             QString::fromLatin1(m.unidad), QString::fromLatin1(m.traspasado)});
    }

    void marcar(std::initializer_list<monitor_centros_db_test::Marca> marcas)
    {
        for (const monitor_centros_db_test::Marca &m : marcas)
            marcar(m);
    }

    TfPRESMONC &abrir()
    {
        monitor.reset();
        monitor = std::make_unique<TfPRESMONC>(&plat::Component::Application());
        monitor->resize(1100, 500);
        monitor->show();
        return *monitor;
    }

    // A calculated or stored field of the centre Codigo as the grid shows it.
    QString valor(const QString &Codigo, const char *Campo)
    {
        TOKTTable &p = *monitor->Proceso;
        EXPECT_TRUE(p.Locate(QStringLiteral("Codigo"), Codigo, {})) << Codigo.toStdString();
        return p.FieldByName(QString::fromLatin1(Campo))->DisplayText();
    }

    // The codes the grid holds, in order.
    QStringList codigos()
    {
        QStringList lista;
        TOKTTable &p = *monitor->Proceso;
        for (p.First(); !p.Eof(); p.Next())
            lista.append(p.FieldByName(QStringLiteral("Codigo"))->AsString());
        return lista;
    }

    quint64 sentencias() { return empresaActual().executedCount(); }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
    std::unique_ptr<plat::ScopedClock> reloj;
    std::unique_ptr<TfPRESMONC> monitor;
    std::unique_ptr<TfZULTPRIN> terminal;
    TfPRESMONC::AbridorDocumento abridorOriginal = TfPRESMONC::AbrirDocumento();
};
INSTANTIATE_FOR_ENGINES(MonitorCentrosDb);

// Centres in every state: idle without marks, working, finished, stopped, and two
// multi-operator centres, one with several operators at work and one whose starts are all
// finished. Their lights, operators, orders and code texts.
TEST_P(MonitorCentrosDb, CentrosEnCadaEstado)
{
    marcar({
        {1, 7, 1, "07:00:00", "Inicio Trabajo", "CORTE", 1001, 10, "U1"},
        {2, 7, 0, "08:00:00", "Inicio Trabajo", "SOLD", 1001, 20, "U2"},
        {3, 8, 0, "07:00:00", "Inicio Trabajo", "PRENSA", 1002, 10, "U1"},
        {4, 8, 0, "07:30:00", "Final Trabajo", "PRENSA", 1002, 10, "U1"},
        {5, 9, 0, "06:00:00", "Inicio Parada", "ACABADO"},
        // The line: Ana on two orders, Luis on one, Eva started and finished.
        {10, 7, 1, "22:00:00", "Inicio Trabajo", "LINEA", 2001, 10, "A"},
        {11, 8, 0, "06:00:00", "Inicio Trabajo", "LINEA", 2002, 30, "B"},
        {12, 9, 0, "06:10:00", "Inicio Preparacion", "LINEA", 2003, 10, "C"},
        {13, 9, 0, "06:40:00", "Final Preparacion", "LINEA", 2003, 10, "C"},
        {14, 7, 0, "07:00:00", "Inicio Trabajo", "LINEA", 2004, 10, "D"},
        // The paint booth: both starts finished.
        {20, 7, 0, "05:00:00", "Inicio Trabajo", "PINTURA", 3001, 10, "A"},
        {21, 8, 0, "05:10:00", "Inicio Trabajo", "PINTURA", 3001, 20, "B"},
        {22, 7, 0, "06:00:00", "Final Trabajo", "PINTURA", 3001, 10, "A"},
        {23, 8, 0, "06:30:00", "Final Trabajo", "PINTURA", 3001, 20, "B"},
    });
    TfPRESMONC &m = abrir();
    EXPECT_LE(m.SentenciasUltimoRefresco(), 2u);

    const struct
    {
        const char *codigo;
        const char *texto;
        const char *situacion;
        const char *luz;
        const char *operarios;
        const char *ordenes;
        const char *tipo;
        const char *marcaje;
    } casos[] = {
        {"ACABADO", "ACABADO", "Inactivo", "Ambar", "9", "", "Inicio Parada", "5"},
        {"CORTE", "CORTE", "Inicio", "Verde", "7", "1001/10", "Inicio Trabajo", "1"},
        {"LINEA", "LINEA *", "Inicio", "Verde", "7,8",
         "2004/D,2004/10,2002/B,2002/30,2001/A,2001/10", "Inicio Trabajo", "14"},
        {"PINTURA", "PINTURA *", "Inactivo", "Ambar", "", "", "Final Trabajo", "23"},
        {"PRENSA", "PRENSA", "Final", "Rojo", "8", "1002/10", "Final Trabajo", "4"},
        {"SOLD", "SOLD", "Inicio", "Verde", "7", "1001/20", "Inicio Trabajo", "2"},
    };
    for (const auto &c : casos) {
        const QString codigo = QString::fromLatin1(c.codigo);
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(valor(codigo, "Situacion"), QString::fromLatin1(c.situacion));
        EXPECT_EQ(TfPRESMONC::Luz(valor(codigo, "Situacion")), QString::fromLatin1(c.luz));
        EXPECT_EQ(TfPRESMONC::TextoCodigo(codigo, valor(codigo, "ModoTrabajo")),
                  QString::fromLatin1(c.texto));
        EXPECT_EQ(valor(codigo, "VariosOperarios"), QString::fromLatin1(c.operarios));
        EXPECT_EQ(valor(codigo, "VariasOF"), QString::fromLatin1(c.ordenes));
        EXPECT_EQ(valor(codigo, "TipoMarcaje"), QString::fromLatin1(c.tipo));
        EXPECT_EQ(valor(codigo, "NumeroMarcaje"), QString::fromLatin1(c.marcaje));
    }
    // The operator's name follows the row.
    valor(QStringLiteral("SOLD"), "Codigo");
    EXPECT_EQ(m.EditNombreOperario->text(), QStringLiteral("Ana Pérez"));
    EXPECT_EQ(valor(QStringLiteral("SOLD"), "Fecha"), QStringLiteral("17/03/2026"));
    EXPECT_EQ(valor(QStringLiteral("SOLD"), "Hora"), QStringLiteral("8:00:00"));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    // A centre without marks is idle: no operator, no order, no mark, no message.
    db->execute(
        QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('NUEVO', 'Nuevo')"));
    m.Refrescar();
    EXPECT_EQ(valor(QStringLiteral("NUEVO"), "Situacion"), QStringLiteral("Inactivo"));
    for (const char *campo : {"VariosOperarios", "VariasOF", "NumeroMarcaje", "Fecha", "Hora"})
        EXPECT_EQ(valor(QStringLiteral("NUEVO"), campo), QString()) << campo;
    EXPECT_EQ(m.EstadoCentro(QStringLiteral("NUEVO")).NumeroMarcaje, 0);
    EXPECT_TRUE(presentador->texts().isEmpty());

    // Scrolling and painting the grid run no statement: the calculated fields come from the
    // states the refresh read.
    const quint64 antes = sentencias();
    for (int i = 0; i < 3; ++i) {
        codigos();
        m.DBGrid1->grab();
    }
    EXPECT_EQ(sentencias(), antes);
}

// The timer refreshes once the clock has moved ten seconds since the last refresh: a new mark
// shows after that, not before.
TEST_P(MonitorCentrosDb, RefrescoPorElReloj)
{
    TfPRESMONC &m = abrir();
    EXPECT_EQ(m.Timer1->interval(), 1000);
    EXPECT_TRUE(m.Timer1->isActive());
    EXPECT_EQ(valor(QStringLiteral("CORTE"), "Situacion"), QStringLiteral("Inactivo"));
    const int refrescos = m.Refrescos();

    marcar({{1, 7, 0, "08:05:00", "Inicio Trabajo", "CORTE", 1001, 10, "U1"}});
    reloj->clock().advanceSeconds(9);
    m.Timer1Timer();
    EXPECT_EQ(m.Refrescos(), refrescos);
    EXPECT_EQ(valor(QStringLiteral("CORTE"), "Situacion"), QStringLiteral("Inactivo"));

    reloj->clock().advanceSeconds(1);
    const quint64 antes = sentencias();
    m.Timer1Timer();
    EXPECT_EQ(m.Refrescos(), refrescos + 1);
    EXPECT_EQ(sentencias() - antes, 2u);
    EXPECT_EQ(m.SentenciasUltimoRefresco(), 2u);
    EXPECT_EQ(valor(QStringLiteral("CORTE"), "Situacion"), QStringLiteral("Inicio"));
    EXPECT_EQ(valor(QStringLiteral("CORTE"), "VariosOperarios"), QStringLiteral("7"));

    // A clock put back refreshes at once.
    reloj->clock().advanceSeconds(-3600);
    m.Timer1Timer();
    EXPECT_EQ(m.Refrescos(), refrescos + 2);
}

// With automatic transfer off no mark is ever flagged as transferred: a start is open while no
// later finish of the same operator, centre, order and unit exists, whatever its flag says.
TEST_P(MonitorCentrosDb, InicioAbiertoPorFinalPosterior)
{
    const struct
    {
        const char *caso;
        std::vector<monitor_centros_db_test::Marca> marcas;
        const char *operarios;
    } casos[] = {
        {"finalizado sin traspasar",
         {{1, 7, 0, "06:00:00", "Inicio Trabajo", "LINEA", 2001, 10, "A"},
          {2, 7, 0, "07:00:00", "Final Trabajo", "LINEA", 2001, 10, "A"}},
         ""},
        {"sin finalizar y traspasado",
         {{1, 7, 0, "06:00:00", "Inicio Trabajo", "LINEA", 2001, 10, "A", "SI"}},
         "7"},
        {"final de otra unidad",
         {{1, 7, 0, "06:00:00", "Inicio Trabajo", "LINEA", 2001, 10, "A"},
          {2, 7, 0, "07:00:00", "Final Trabajo", "LINEA", 2001, 10, "B"}},
         "7"},
        {"final de otro operario",
         {{1, 7, 0, "06:00:00", "Inicio Trabajo", "LINEA", 2001, 10, "A"},
          {2, 8, 0, "07:00:00", "Final Trabajo", "LINEA", 2001, 10, "A"}},
         "7"},
        {"final anterior al inicio",
         {{1, 7, 1, "06:00:00", "Final Trabajo", "LINEA", 2001, 10, "A"},
          {2, 7, 0, "06:00:00", "Inicio Trabajo", "LINEA", 2001, 10, "A"}},
         "7"},
        {"final en el mismo segundo, escrito después",
         {{1, 7, 0, "06:00:00", "Inicio Trabajo", "LINEA", 2001, 10, "A"},
          {2, 7, 0, "06:00:00", "Final Trabajo", "LINEA", 2001, 10, "A"}},
         ""},
        {"final de preparación no cierra un trabajo",
         {{1, 7, 0, "06:00:00", "Inicio Trabajo", "LINEA", 2001, 10, "A"},
          {2, 7, 0, "07:00:00", "Final Preparacion", "LINEA", 2001, 10, "A"}},
         "7"},
        {"inicio sin orden cerrado por cualquier final",
         {{1, 7, 0, "06:00:00", "Inicio Trabajo", "LINEA"},
          {2, 7, 0, "07:00:00", "Final Trabajo", "LINEA", 2001, 10, "A"}},
         ""},
        {"final en otro centro",
         {{1, 7, 0, "06:00:00", "Inicio Trabajo", "LINEA", 2001, 10, "A"},
          {2, 7, 0, "07:00:00", "Final Trabajo", "CORTE", 2001, 10, "A"}},
         "7"},
        {"inicio más allá del horizonte",
         {{1, 7, 8, "06:00:00", "Inicio Trabajo", "LINEA", 2001, 10, "A"}},
         ""},
        {"reinicio tras un final",
         {{1, 7, 0, "06:00:00", "Inicio Trabajo", "LINEA", 2001, 10, "A"},
          {2, 7, 0, "07:00:00", "Final Trabajo", "LINEA", 2001, 10, "A"},
          {3, 7, 0, "07:30:00", "Inicio Trabajo", "LINEA", 2001, 10, "A"}},
         "7"},
    };
    TfPRESMONC &m = abrir();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        db->execute(QStringLiteral("DELETE FROM MARCAJE"));
        for (const monitor_centros_db_test::Marca &marca : c.marcas)
            marcar(marca);
        m.Refrescar();
        EXPECT_EQ(valor(QStringLiteral("LINEA"), "VariosOperarios"),
                  QString::fromLatin1(c.operarios));
        EXPECT_EQ(valor(QStringLiteral("LINEA"), "Situacion"),
                  QString::fromLatin1(*c.operarios ? "Inicio" : "Inactivo"));
    }
}

// The horizon looks back from today on the clock, DiasHorizonte days, whatever date the
// Terminal holds by hand. The hand-set date lies after today: counted from it, the horizon
// would leave the mark out.
TEST_P(MonitorCentrosDb, HorizonteDesdeHoy)
{
    marcar({{1, 7, 3, "06:00:00", "Inicio Trabajo", "LINEA", 2001, 10, "A"}});
    parametros(2, QString());
    abrir();
    EXPECT_EQ(valor(QStringLiteral("LINEA"), "VariosOperarios"), QString());
    parametros(3, QString());
    abrir();
    terminal = std::make_unique<TfZULTPRIN>(&plat::Component::Application());
    terminal->FechaManual =
        plat::DateTime::fromDateTime(monitor_centros_db_test::kHoy.addDays(5), {});
    ASSERT_EQ(terminal->FechaMarcaje().value(), terminal->FechaManual.value());
    monitor->Refrescar();
    EXPECT_EQ(valor(QStringLiteral("LINEA"), "VariosOperarios"), QStringLiteral("7"));
}

// The document of the order in progress is opened only when its location names a document;
// a program, a script or a launcher stored there is refused and never run.
TEST_P(MonitorCentrosDb, DocumentoDeLaOrdenEnCurso)
{
    QTemporaryDir carpeta;
    const auto archivo = [&carpeta](const char *nombre, const QByteArray &contenido,
                                    bool ejecutable) {
        const QString ruta = carpeta.filePath(QString::fromLatin1(nombre));
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        f.close();
        QFile::Permissions permisos = QFile::ReadOwner | QFile::WriteOwner;
        if (ejecutable)
            permisos |= QFile::ExeOwner;
        f.setPermissions(permisos);
        return ruta;
    };
    const QByteArray pdf("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
    const QByteArray elf = QByteArray("\x7f"
                                      "ELF\x02\x01\x01",
                                      7) +
                           QByteArray(57, '\0');
    const struct
    {
        const char *caso;
        QString ubicacion;
        bool documento;
    } casos[] = {
        {"plano en PDF", archivo("plano.pdf", pdf, false), true},
        {"ruta con barras de Windows",
         archivo("foto.png", QByteArray("\x89PNG\r\n\x1a\n", 8), false).replace(u'/', u'\\'), true},
        {"URL de archivo", QUrl::fromLocalFile(archivo("hoja.csv", "a;b\n", false)).toString(),
         true},
        {"guion con nombre de PDF", archivo("falso.pdf", "#!/bin/sh\nrm -rf ~\n", false), false},
        {"programa con nombre de PDF", archivo("programa.pdf", elf, false), false},
        {"PDF ejecutable", archivo("marcado.pdf", pdf, true), false},
        {"guion", archivo("instalar.sh", "#!/bin/sh\necho\n", true), false},
        {"lanzador", archivo("abrir.desktop", "[Desktop Entry]\nExec=xterm\n", false), false},
        {"programa de Windows", archivo("setup.exe", "MZ\x90", false), false},
        {"archivo que no existe", carpeta.filePath(QStringLiteral("no.pdf")), false},
        {"carpeta", carpeta.path(), false},
        {"página web", QStringLiteral("https://ejemplo.invalid/plano.pdf"), false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TfPRESMONC::EsDocumentoVisualizable(c.ubicacion), c.documento) << c.caso;

    // From the menu: the order in progress at the centre, the document named by the capture
    // parameters for the table ORDEN.
    parametros(7, QStringLiteral("TablaDocAVisualizar=ORDEN\r\nNombreDocAVisualizar=Plano"));
    marcar({{1, 7, 0, "07:00:00", "Inicio Trabajo", "CORTE", 1001, 10, "U1"},
            {2, 8, 0, "07:00:00", "Inicio Trabajo", "SOLD", 1002, 10, "U1"}});
    db->execute(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) "
                               "VALUES ('ORDEN', '1001', 'Plano', ?)"),
                {casos[0].ubicacion});
    db->execute(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) "
                               "VALUES ('ORDEN', '1002', 'Plano', ?)"),
                {casos[3].ubicacion});
    QStringList abiertos;
    TfPRESMONC::AbrirDocumento() = [&abiertos](const QString &Ubicacion) {
        abiertos.append(Ubicacion);
        return true;
    };
    TfPRESMONC &m = abrir();
    valor(QStringLiteral("CORTE"), "Codigo");
    m.VisualizarDocumentacion->trigger();
    EXPECT_EQ(abiertos, QStringList({casos[0].ubicacion}));
    EXPECT_TRUE(presentador->texts().isEmpty());

    // A script stored as the document is refused with its reason.
    valor(QStringLiteral("SOLD"), "Codigo");
    m.VisualizarDocumentacion->trigger();
    EXPECT_EQ(abiertos.size(), 1);
    ASSERT_EQ(presentador->texts().size(), 1);
    EXPECT_TRUE(presentador->texts().at(0).contains(QStringLiteral("es un programa")))
        << presentador->texts().at(0).toStdString();

    // No document, and no order in progress.
    db->execute(QStringLiteral("DELETE FROM DOCUTRON"));
    m.VisualizarDocumentacion->trigger();
    valor(QStringLiteral("PRENSA"), "Codigo");
    m.VisualizarDocumentacion->trigger();
    EXPECT_EQ(
        presentador->texts().mid(1),
        QStringList({QStringLiteral("No se encuentra el documento a visualizar!"),
                     QStringLiteral("No existe ninguna Orden en curso este centro de proceso!")}));
    EXPECT_EQ(abiertos.size(), 1);
}

// Each key has one meaning on the monitor: Ctrl+I, Ctrl+D, Ctrl+H and Ctrl+F filter by the
// focused cell and do nothing else (the standard handler would clear the grid's columns on
// Ctrl+H and initialise the field on Ctrl+I); other keys still reach the standard handler.
TEST_P(MonitorCentrosDb, TablaDeTeclas)
{
    int inicializados = 0;
    HerramientasTeclas().InicializaCampoControl = [&inicializados](QWidget &) { ++inicializados; };
    TfPRESMONC &m = abrir();
    const QStringList todos = codigos();
    ASSERT_EQ(todos.size(), 6);
    const struct
    {
        Qt::Key tecla;
        QStringList filas;
    } casos[] = {
        {Qt::Key_I, {QStringLiteral("PINTURA")}},
        {Qt::Key_D, {QStringLiteral("PINTURA"), QStringLiteral("PRENSA"), QStringLiteral("SOLD")}},
        {Qt::Key_H,
         {QStringLiteral("ACABADO"), QStringLiteral("CORTE"), QStringLiteral("LINEA"),
          QStringLiteral("PINTURA")}},
        {Qt::Key_F, {QStringLiteral("PINTURA")}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(QKeySequence(c.tecla).toString().toStdString());
        EXPECT_EQ(m.AccionTecla(c.tecla, Qt::ControlModifier) != nullptr, true);
        // The filters ask for the value, offering the cell's.
        presentador->answerPrompt(QStringLiteral("PINTURA"));
        if (c.tecla == Qt::Key_F)
            presentador->answerPrompt(QStringLiteral("PINTURA"));
        valor(QStringLiteral("PINTURA"), "Codigo");
        m.DBGrid1->setFocus();
        m.DBGrid1->setCurrentIndex(m.DBGrid1->model()->index(m.DBGrid1->currentIndex().row(), 0));
        QTest::keyClick(m.DBGrid1, c.tecla, Qt::ControlModifier);
        EXPECT_EQ(codigos(), c.filas);
        EXPECT_EQ(m.DBGrid1->Columns().Count(), 11);
        m.CancelarFiltros->trigger();
        EXPECT_EQ(codigos(), todos);
    }
    EXPECT_EQ(inicializados, 0);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Prompt).size(), 5);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());

    // A key the monitor does not take is the standard handler's: Ctrl+S switches the grid's
    // selection of several rows.
    EXPECT_EQ(m.AccionTecla(Qt::Key_S, Qt::ControlModifier), nullptr);
    const bool multiple = m.DBGrid1->Options().testFlag(OpcionRejilla::MultiSeleccion);
    QTest::keyClick(m.DBGrid1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(m.DBGrid1->Options().testFlag(OpcionRejilla::MultiSeleccion), multiple);
    // The filter letters without Ctrl, or with more keys, are not the monitor's.
    EXPECT_EQ(m.AccionTecla(Qt::Key_I, Qt::NoModifier), nullptr);
    EXPECT_EQ(m.AccionTecla(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier), nullptr);
}

// Shift+F3 at the Terminal opens the monitor on every centre.
TEST_P(MonitorCentrosDb, MayusculasF3EnElTerminal)
{
    terminal = std::make_unique<TfZULTPRIN>(&plat::Component::Application());
    terminal->show();
    QTest::keyClick(terminal.get(), Qt::Key_F3, Qt::ShiftModifier);
    const auto abiertos = [] {
        QList<TfPRESMONC *> lista;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *m = qobject_cast<TfPRESMONC *>(w))
                lista.append(m);
        }
        return lista;
    };
    ASSERT_EQ(abiertos().size(), 1) << presentador->texts().join(u'\n').toStdString();
    monitor.reset(abiertos().at(0));
    EXPECT_TRUE(monitor->isMaximized());
    EXPECT_EQ(monitor->windowTitle(), QStringLiteral("Monitorización de Centros de Proceso"));
    EXPECT_EQ(codigos().size(), 6);
}

// "&Filtrar Registros..." opens the filter builder on the centres: it offers their stored
// columns (not the calculated ones), and the filter it applies survives the refreshes until it
// is cancelled.
TEST_P(MonitorCentrosDb, FiltroDeRegistrosSobreLosCentros)
{
    marcar({{1, 7, 0, "07:00:00", "Inicio Trabajo", "PRENSA", 1001, 10, "U1"}});
    TfPRESMONC &m = abrir();
    ASSERT_TRUE(m.PopupMenu1->actions().contains(m.FiltrarRegistros1));
    presentador->answerModal([](QDialog &d) {
        auto &f = dynamic_cast<TfGENEFILT &>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Filtrar Registros de la Tabla PROCESO"));
        EXPECT_NE(f.ListaCampos->findText(QStringLiteral("Codigo")), -1);
        EXPECT_EQ(f.ListaCampos->findText(QStringLiteral("Situacion")), -1);
        EXPECT_EQ(f.ListaCampos->findText(QStringLiteral("VariosOperarios")), -1);
        f.MemoFiltros->setPlainText(QStringLiteral("(Codigo LIKE 'P%')"));
        return int(QDialog::Accepted);
    });
    m.FiltrarRegistros1->trigger();
    EXPECT_EQ(codigos(), (QStringList{"PINTURA", "PRENSA"}));
    EXPECT_EQ(valor(QStringLiteral("PRENSA"), "Situacion"), QStringLiteral("Inicio"));

    reloj->clock().advanceSeconds(TfPRESMONC::kIntervaloRefrescoSegundos);
    m.Timer1Timer();
    EXPECT_EQ(codigos(), (QStringList{"PINTURA", "PRENSA"}));

    m.CancelarFiltros->trigger();
    EXPECT_EQ(codigos().size(), 6);
}

// The grid's columns moved by the user come back at the next opening when he agrees to keep
// them, and "Restaurar Configuración Original Rejilla" brings the designed columns back.
TEST_P(MonitorCentrosDb, ConfiguracionDeLaRejillaGuardadaYRestaurada)
{
    const auto primerasColumnas = [this] {
        QStringList campos;
        for (int i = 0; i < 3; ++i)
            campos.append(monitor->DBGrid1->Columns()[i]->FieldName());
        return campos;
    };
    const QStringList disenno = {QStringLiteral("Codigo"), QStringLiteral("Descripcion"),
                                 QStringLiteral("VariosOperarios")};
    TfPRESMONC &m = abrir();
    EXPECT_EQ(primerasColumnas(), disenno);
    ASSERT_TRUE(m.RestaurarConfiguracionOriginalRejilla);
    EXPECT_EQ(m.RestaurarConfiguracionOriginalRejilla->text(),
              QStringLiteral("&Restaurar Configuración Original Rejilla"));
    EXPECT_TRUE(m.PopupMenu1->actions().contains(m.RestaurarConfiguracionOriginalRejilla));

    // The description dragged in front of the code; closing asks and keeps it.
    m.DBGrid1->horizontalHeader()->moveSection(1, 0);
    m.DBGrid1->Columns()[0]->SetWidth(300);
    presentador->answerQuestion(true);
    m.close();
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList{
                  QStringLiteral("La Configuración de la Rejilla ha Cambiado. ¿Desea guardarla?")});
    EXPECT_EQ(
        filas(empresaActual(), QStringLiteral("SELECT COUNT(*) FROM FILTRO WHERE NombreTabla = "
                                              "'fPRESMONC.DBGrid1'")),
        QStringList{QStringLiteral("1")});

    TfPRESMONC &otro = abrir();
    EXPECT_EQ(primerasColumnas(),
              (QStringList{QStringLiteral("Descripcion"), QStringLiteral("Codigo"),
                           QStringLiteral("VariosOperarios")}));
    EXPECT_EQ(otro.DBGrid1->Columns()[0]->Width(), 300);
    EXPECT_EQ(otro.DBGrid1->Columns()[0]->TitleCaption(), QStringLiteral("Descripción"));
    EXPECT_EQ(otro.DBGrid1->Columns().Count(), 11);
    // The code column still draws its light after the move.
    EXPECT_EQ(valor(QStringLiteral("CORTE"), "Situacion"), QStringLiteral("Inactivo"));

    otro.RestaurarConfiguracionOriginalRejilla->trigger();
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information).value(0),
              QStringLiteral("La Configuración de la Rejilla estará disponible la próxima vez "
                             "que ejecute la consulta"));
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT COUNT(*) FROM FILTRO")),
              QStringList{QStringLiteral("0")});
    abrir();
    EXPECT_EQ(primerasColumnas(), disenno);
    EXPECT_TRUE(presentador->allAnswersUsed());
}
