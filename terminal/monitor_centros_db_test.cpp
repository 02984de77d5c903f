#include "formulario_terminal.h"
#include "marcaje.h"
#include "modulo_presencia.h"
#include "monitor_centros.h"

#include "busqueda/filtro_registros.h"
#include "data/sesion_empresa.h"

#include "common/escala_pantalla.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"
#include "services/geneinic.h"
#include "services/teclas_estandar.h"
#include "services/temas.h"

#include "base/clock.h"
#include "base/scripted_presenter.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "sql/connection.h"
#include "testing/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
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

// One mark: its number, operator, days before today, time, kind, centre, order, sequence, unit,
// transfer flag, incident (0: none) and degree of progress (nullptr: none).
struct Marca
{
    int numero;
    int operario;
    int diasAntes;
    const char *hora;
    QString tipo;
    const char *centro;
    int orden = 0;
    int secuencia = 0;
    const char *unidad = "";
    const char *traspasado = "NO";
    int incidencia = 0;
    const char *avance = nullptr;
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
        // The key tools are kept for the whole program: the one a test replaced goes back.
        HerramientasTeclas().InicializaCampoControl = inicializaOriginal;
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
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        presencia->Parametros->SetDatabaseName(QStringLiteral("OKTPDX"));
        presencia->Parametros->Open();
    }

    void marcar(const monitor_centros_db_test::Marca &m)
    {
        db->execute(
            QStringLiteral("INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, "
                           "CodigoProceso, NumeroOrden, NumeroSecuencia, UnidadInterna, "
                           "TraspasadoProduccion, CodigoIncidencia, GradoAvance) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {m.numero, m.operario,
             QVariant::fromValue(plat::DateTime::fromDateTime(
                 monitor_centros_db_test::kHoy.addDays(-m.diasAntes), {})),
             QVariant::fromValue(plat::DateTime::fromDateTime(
                 QDate(1899, 12, 30), QTime::fromString(QString::fromLatin1(m.hora)))),
             m.tipo, QString::fromLatin1(m.centro), m.orden, m.secuencia,
             QString::fromLatin1(m.unidad), QString::fromLatin1(m.traspasado),
             m.incidencia ? QVariant(m.incidencia) : QVariant(),
             m.avance ? QVariant(QString::fromLatin1(m.avance)) : QVariant()});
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

    // The operators' codes the centre's row keeps (the grid shows their names).
    QString operarios(const QString &Codigo)
    {
        TOKTTable &p = *monitor->Proceso;
        EXPECT_TRUE(p.Locate(QStringLiteral("Codigo"), Codigo, {})) << Codigo.toStdString();
        return p.FieldByName(QStringLiteral("VariosOperarios"))->AsString();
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

    // The grid's column (in the view) that shows Campo, or -1.
    int columnaVista(const char *Campo)
    {
        ModeloRejilla &modelo = monitor->DBGrid1->Modelo();
        for (int c = 0; c < modelo.columnCount(); ++c) {
            if (modelo.Columna(c)->FieldName() == QLatin1String(Campo))
                return c;
        }
        return -1;
    }

    // The text the grid shows for the centre Codigo in the column of Campo.
    QString celda(const QString &Codigo, const char *Campo)
    {
        ModeloRejilla &modelo = monitor->DBGrid1->Modelo();
        const int codigo = columnaVista("Codigo");
        for (int f = 0; f < modelo.rowCount(); ++f) {
            if (modelo.data(modelo.index(f, codigo)).toString() == Codigo)
                return modelo.data(modelo.index(f, columnaVista(Campo))).toString();
        }
        ADD_FAILURE() << "sin fila " << Codigo.toStdString();
        return QString();
    }

    // The colour painted in the middle of the light of the centre Codigo, as the grid shows it.
    QColor colorPintado(const QString &Codigo)
    {
        TOKTDBGrid &rejilla = *monitor->DBGrid1;
        ModeloRejilla &modelo = rejilla.Modelo();
        const int codigo = columnaVista("Codigo");
        for (int f = 0; f < modelo.rowCount(); ++f) {
            const QModelIndex indice = modelo.index(f, codigo);
            if (modelo.data(indice).toString() != Codigo)
                continue;
            rejilla.scrollTo(indice);
            const QRect caja = rejilla.visualRect(indice);
            const QImage imagen = rejilla.viewport()->grab().toImage();
            // The light's box: kTamanoIcono + 4 wide, 2 pixels from the cell's left edge.
            return imagen.pixelColor(caja.left() + ScaleValue(2) + (kTamanoIcono + 4) / 2,
                                     caja.top() + caja.height() / 2);
        }
        ADD_FAILURE() << "sin fila " << Codigo.toStdString();
        return QColor();
    }

    // A day at a demo-like factory: a centre in each situation the lights tell apart.
    void jornadaDeDemostracion()
    {
        marcar({
            // Ana turning at CORTE since 6:05.
            {1, 7, 0, "06:05:00", marcajes::kInicioTrabajo, "CORTE", 1001, 10, "010"},
            // SOLD stopped for a breakdown (incident 1).
            {2, 8, 0, "06:00:00", marcajes::kInicioTrabajo, "SOLD", 1002, 10, "010"},
            {3, 8, 0, "07:40:00", "Inicio Parada", "SOLD", 0, 0, "", "NO", 1},
            // PRENSA: pieces advanced, the operation goes on (degree "2").
            {4, 9, 0, "06:10:00", marcajes::kInicioTrabajo, "PRENSA", 1003, 20, "020"},
            {5, 9, 0, "07:55:00", "Final Trabajo", "PRENSA", 1003, 20, "020", "NO", 0, "2"},
            // ACABADO: the operation finished (degree "3").
            {6, 7, 1, "13:00:00", marcajes::kInicioTrabajo, "ACABADO", 1001, 30, "030"},
            {7, 7, 1, "13:50:00", "Final Trabajo", "ACABADO", 1001, 30, "030", "NO", 0, "3"},
            // LINEA, a multi-operator centre: Eva and Luis on order 1004.
            {8, 9, 0, "06:15:00", marcajes::kInicioTrabajo, "LINEA", 1004, 40, "040"},
            {9, 8, 0, "06:30:00", marcajes::kInicioTrabajo, "LINEA", 1004, 40, "040"},
        });
    }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
    std::unique_ptr<plat::ScopedClock> reloj;
    std::unique_ptr<TfPRESMONC> monitor;
    std::unique_ptr<TfZULTPRIN> terminal;
    TfPRESMONC::AbridorDocumento abridorOriginal = TfPRESMONC::AbrirDocumento();
    std::function<void(QWidget &)> inicializaOriginal = HerramientasTeclas().InicializaCampoControl;
};
INSTANTIATE_FOR_ENGINES(MonitorCentrosDb);

// Centres in every state: idle without marks, working, finished, stopped, and two
// multi-operator centres, one with several operators at work and one whose starts are all
// finished. Their lights, operators, orders and code texts.
TEST_P(MonitorCentrosDb, CentrosEnCadaEstado)
{
    marcar({
        {1, 7, 1, "07:00:00", marcajes::kInicioTrabajo, "CORTE", 1001, 10, "U1"},
        {2, 7, 0, "08:00:00", marcajes::kInicioTrabajo, "SOLD", 1001, 20, "U2"},
        {3, 8, 0, "07:00:00", marcajes::kInicioTrabajo, "PRENSA", 1002, 10, "U1"},
        {4, 8, 0, "07:30:00", "Final Trabajo", "PRENSA", 1002, 10, "U1"},
        {5, 9, 0, "06:00:00", "Inicio Parada", "ACABADO"},
        // The line: Ana on two orders, Luis on one, Eva started and finished.
        {10, 7, 1, "22:00:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A"},
        {11, 8, 0, "06:00:00", marcajes::kInicioTrabajo, "LINEA", 2002, 30, "B"},
        {12, 9, 0, "06:10:00", "Inicio Preparacion", "LINEA", 2003, 10, "C"},
        {13, 9, 0, "06:40:00", "Final Preparacion", "LINEA", 2003, 10, "C"},
        {14, 7, 0, "07:00:00", marcajes::kInicioTrabajo, "LINEA", 2004, 10, "D"},
        // The paint booth: both starts finished.
        {20, 7, 0, "05:00:00", marcajes::kInicioTrabajo, "PINTURA", 3001, 10, "A"},
        {21, 8, 0, "05:10:00", marcajes::kInicioTrabajo, "PINTURA", 3001, 20, "B"},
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
        QString tipo;
        const char *marcaje;
    } casos[] = {
        {"ACABADO", "ACABADO", "Inactivo", "Ambar", "9", "", "Inicio Parada", "5"},
        {"CORTE", "CORTE", "Inicio", "Verde", "7", "1001/10", marcajes::kInicioTrabajo, "1"},
        {"LINEA", "LINEA *", "Inicio", "Verde", "7,8",
         "2004/D,2004/10,2002/B,2002/30,2001/A,2001/10", marcajes::kInicioTrabajo, "14"},
        {"PINTURA", "PINTURA *", "Inactivo", "Ambar", "", "", "Final Trabajo", "23"},
        {"PRENSA", "PRENSA", "Final", "Rojo", "8", "1002/10", "Final Trabajo", "4"},
        {"SOLD", "SOLD", "Inicio", "Verde", "7", "1001/20", marcajes::kInicioTrabajo, "2"},
    };
    for (const auto &c : casos) {
        const QString codigo = QString::fromLatin1(c.codigo);
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(valor(codigo, "Situacion"), QString::fromLatin1(c.situacion));
        EXPECT_EQ(TfPRESMONC::Luz(valor(codigo, "Situacion")), QString::fromLatin1(c.luz));
        EXPECT_EQ(TfPRESMONC::TextoCodigo(codigo, valor(codigo, "ModoTrabajo")),
                  QString::fromLatin1(c.texto));
        EXPECT_EQ(operarios(codigo), QString::fromLatin1(c.operarios));
        EXPECT_EQ(valor(codigo, "VariasOF"), QString::fromLatin1(c.ordenes));
        EXPECT_EQ(valor(codigo, "TipoMarcaje"), c.tipo);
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
    EXPECT_EQ(m.EstadoCentro(QStringLiteral("NUEVO")).Ultima.Numero, 0);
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

    marcar({{1, 7, 0, "08:05:00", marcajes::kInicioTrabajo, "CORTE", 1001, 10, "U1"}});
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
    EXPECT_EQ(operarios(QStringLiteral("CORTE")), QStringLiteral("7"));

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
         {{1, 7, 0, "06:00:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A"},
          {2, 7, 0, "07:00:00", "Final Trabajo", "LINEA", 2001, 10, "A"}},
         ""},
        {"sin finalizar y traspasado",
         {{1, 7, 0, "06:00:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A", "SI"}},
         "7"},
        {"final de otra unidad",
         {{1, 7, 0, "06:00:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A"},
          {2, 7, 0, "07:00:00", "Final Trabajo", "LINEA", 2001, 10, "B"}},
         "7"},
        {"final de otro operario",
         {{1, 7, 0, "06:00:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A"},
          {2, 8, 0, "07:00:00", "Final Trabajo", "LINEA", 2001, 10, "A"}},
         "7"},
        {"final anterior al inicio",
         {{1, 7, 1, "06:00:00", "Final Trabajo", "LINEA", 2001, 10, "A"},
          {2, 7, 0, "06:00:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A"}},
         "7"},
        {"final en el mismo segundo, escrito después",
         {{1, 7, 0, "06:00:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A"},
          {2, 7, 0, "06:00:00", "Final Trabajo", "LINEA", 2001, 10, "A"}},
         ""},
        {"final de preparación no cierra un trabajo",
         {{1, 7, 0, "06:00:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A"},
          {2, 7, 0, "07:00:00", "Final Preparacion", "LINEA", 2001, 10, "A"}},
         "7"},
        {"inicio sin orden cerrado por cualquier final",
         {{1, 7, 0, "06:00:00", marcajes::kInicioTrabajo, "LINEA"},
          {2, 7, 0, "07:00:00", "Final Trabajo", "LINEA", 2001, 10, "A"}},
         ""},
        {"final en otro centro",
         {{1, 7, 0, "06:00:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A"},
          {2, 7, 0, "07:00:00", "Final Trabajo", "CORTE", 2001, 10, "A"}},
         "7"},
        {"inicio más allá del horizonte",
         {{1, 7, 8, "06:00:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A"}},
         ""},
        {"reinicio tras un final",
         {{1, 7, 0, "06:00:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A"},
          {2, 7, 0, "07:00:00", "Final Trabajo", "LINEA", 2001, 10, "A"},
          {3, 7, 0, "07:30:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A"}},
         "7"},
    };
    TfPRESMONC &m = abrir();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        db->execute(QStringLiteral("DELETE FROM MARCAJE"));
        for (const monitor_centros_db_test::Marca &marca : c.marcas)
            marcar(marca);
        m.Refrescar();
        EXPECT_EQ(operarios(QStringLiteral("LINEA")), QString::fromLatin1(c.operarios));
        EXPECT_EQ(valor(QStringLiteral("LINEA"), "Situacion"),
                  QString::fromLatin1(*c.operarios ? "Inicio" : "Inactivo"));
    }
}

// The horizon looks back from today on the clock, DiasHorizonte days, whatever date the
// Terminal holds by hand. The hand-set date lies after today: counted from it, the horizon
// would leave the mark out.
TEST_P(MonitorCentrosDb, HorizonteDesdeHoy)
{
    marcar({{1, 7, 3, "06:00:00", marcajes::kInicioTrabajo, "LINEA", 2001, 10, "A"}});
    parametros(2, QString());
    abrir();
    EXPECT_EQ(operarios(QStringLiteral("LINEA")), QString());
    parametros(3, QString());
    abrir();
    terminal = std::make_unique<TfZULTPRIN>(&plat::Component::Application());
    terminal->FechaManual =
        plat::DateTime::fromDateTime(monitor_centros_db_test::kHoy.addDays(5), {});
    ASSERT_EQ(terminal->FechaMarcaje().value(), terminal->FechaManual.value());
    monitor->Refrescar();
    EXPECT_EQ(operarios(QStringLiteral("LINEA")), QStringLiteral("7"));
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
    marcar({{1, 7, 0, "07:00:00", marcajes::kInicioTrabajo, "CORTE", 1001, 10, "U1"},
            {2, 8, 0, "07:00:00", marcajes::kInicioTrabajo, "SOLD", 1002, 10, "U1"}});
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

    // A company without DOCUTRON gets it from the structure files, and nothing is found there.
    db->execute(QStringLiteral("DROP TABLE DOCUTRON"));
    presentador->clear();
    valor(QStringLiteral("CORTE"), "Codigo");
    m.VisualizarDocumentacion->trigger();
    EXPECT_EQ(presentador->texts(),
              QStringList{QStringLiteral("No se encuentra el documento a visualizar!")});
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM DOCUTRON")).value(0, 0).toInt(), 0);
    EXPECT_EQ(abiertos.size(), 1);
}

// The document of the order in progress by each kind of key: the order's article, its article
// and route, its number, or the control plans of the operation in progress (filed under
// GCNTROL). Keys with quotes reach the statements as values; a kind the monitor does not know
// has no key and finds nothing.
TEST_P(MonitorCentrosDb, DocumentoPorArticuloRutaOrdenYGama)
{
    for (const char *tabla : {"ORDEN", "OORDEN"}) {
        ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                              QStringLiteral("Database"), QString()));
    }
    db->execute(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, CodigoRuta) VALUES "
                               "(1001, 'EJE''S', 'R-1')"));
    db->execute(QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoGama) "
                               "VALUES (1001, 10, 'G7'), (1001, 20, 'G8')"));
    QTemporaryDir carpeta;
    const QByteArray pdf("%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
    const auto documento = [&](const char *Tabla, const QString &Clave) {
        const QString ruta = carpeta.filePath(QString::fromLatin1(Tabla) + QStringLiteral(".pdf"));
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
        db->execute(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, "
                                   "Ubicacion) VALUES (?, ?, 'Plano', ?)"),
                    {QString::fromLatin1(Tabla), Clave, ruta});
        return ruta;
    };
    const QString articulo = documento("ARTICULO", QStringLiteral("EJE'S"));
    const QString ruta = documento("RUTA", QStringLiteral("EJE'S|R-1"));
    const QString orden = documento("ORDEN", QStringLiteral("1001"));
    const QString gama = documento("GCNTROL", QStringLiteral("G7"));
    marcar({{1, 7, 0, "07:00:00", marcajes::kInicioTrabajo, "CORTE", 1001, 10, "010"},
            {2, 8, 0, "07:00:00", marcajes::kInicioTrabajo, "SOLD", 1009, 20, "020"}});
    QStringList abiertos;
    TfPRESMONC::AbrirDocumento() = [&abiertos](const QString &Ubicacion) {
        abiertos.append(Ubicacion);
        return true;
    };
    const struct
    {
        const char *tipo;
        QString abierto;
    } casos[] = {
        {"ARTICULO", articulo}, {"RUTA", ruta}, {"ORDEN", orden}, {"GAMA", gama}, {"CLIENTE", {}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.tipo);
        parametros(7, QStringLiteral("TablaDocAVisualizar=") + QLatin1String(caso.tipo) +
                          QStringLiteral("\r\nNombreDocAVisualizar=Plano"));
        presentador->clear();
        abiertos.clear();
        TfPRESMONC &m = abrir();
        valor(QStringLiteral("CORTE"), "Codigo");
        m.VisualizarDocumentacion->trigger();
        EXPECT_EQ(abiertos, caso.abierto.isEmpty() ? QStringList() : QStringList{caso.abierto});
        EXPECT_EQ(presentador->texts(),
                  caso.abierto.isEmpty()
                      ? QStringList{QStringLiteral("No se encuentra el documento a visualizar!")}
                      : QStringList());

        // An order that ORDEN does not hold, on an operation without plans: nothing found.
        presentador->clear();
        abiertos.clear();
        valor(QStringLiteral("SOLD"), "Codigo");
        m.VisualizarDocumentacion->trigger();
        EXPECT_TRUE(abiertos.isEmpty());
        EXPECT_EQ(presentador->texts(),
                  QStringList{QStringLiteral("No se encuentra el documento a visualizar!")});
    }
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
    marcar({{1, 7, 0, "07:00:00", marcajes::kInicioTrabajo, "PRENSA", 1001, 10, "U1"}});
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

// Each situation's light, by the last mark of the centre: the situation, the light's name and
// the colour the grid actually paints in the code cell (drawn through DrawBitmapInCanvas), for
// an idle centre, work, set-up, a stop for a breakdown, an advance of pieces, a finished
// operation, a direct report, the end of a stop and a multi-operator centre.
TEST_P(MonitorCentrosDb, LucesPorSituacion)
{
    ejecutar({QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('PREPARA', "
                             "'Preparación')"),
              QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('REPORTE', "
                             "'Parte directo')"),
              QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('REANUDA', "
                             "'Parada terminada')"),
              QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('VACIO', "
                             "'Sin marcajes')")});
    jornadaDeDemostracion();
    marcar({
        {20, 7, 0, "07:00:00", "Inicio Preparacion", "PREPARA", 1001, 10, "010"},
        {21, 8, 0, "07:00:00", "Parte", "REPORTE", 1002, 10, "010", "NO", 0, "2"},
        {22, 9, 0, "07:00:00", "Inicio Parada", "REANUDA", 0, 0, "", "NO", 2},
        {23, 9, 0, "07:20:00", "Final Parada", "REANUDA", 0, 0, "", "NO", 2},
    });
    TfPRESMONC &m = abrir();
    m.resize(1280, 720);
    QCoreApplication::processEvents();
    const struct
    {
        const char *caso;
        const char *centro;
        const char *situacion;
        const char *luz;
    } casos[] = {
        {"sin marcajes", "VACIO", "Inactivo", "Ambar"},
        {"trabajando", "CORTE", "Inicio", "Verde"},
        {"preparando", "PREPARA", "Inicio", "Verde"},
        {"parada por avería", "SOLD", "Inactivo", "Ambar"},
        {"adelanto de piezas (grado 2)", "PRENSA", "Final", "Rojo"},
        {"operación terminada (grado 3)", "ACABADO", "Final", "Rojo"},
        {"parte directo", "REPORTE", "Inactivo", "Ambar"},
        {"parada terminada", "REANUDA", "Inactivo", "Ambar"},
        {"multioperario con dos operarios", "LINEA", "Inicio", "Verde"},
        {"multioperario sin inicios abiertos", "PINTURA", "Inactivo", "Ambar"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString centro = QString::fromLatin1(c.centro);
        const QString situacion = valor(centro, "Situacion");
        EXPECT_EQ(situacion, QString::fromLatin1(c.situacion));
        EXPECT_EQ(TfPRESMONC::Luz(situacion), QString::fromLatin1(c.luz));
        const QColor esperado = TfPRESMONC::ColorLuz(situacion);
        const QColor pintado = colorPintado(centro);
        EXPECT_LE(std::abs(pintado.red() - esperado.red()), 8) << pintado.name().toStdString();
        EXPECT_LE(std::abs(pintado.green() - esperado.green()), 8) << pintado.name().toStdString();
        EXPECT_LE(std::abs(pintado.blue() - esperado.blue()), 8) << pintado.name().toStdString();
    }
    // The three lights are three colours.
    EXPECT_NE(TfPRESMONC::ColorLuz(QStringLiteral("Inicio")),
              TfPRESMONC::ColorLuz(QStringLiteral("Final")));
    EXPECT_NE(TfPRESMONC::ColorLuz(QStringLiteral("Final")),
              TfPRESMONC::ColorLuz(QStringLiteral("Inactivo")));
    // The stop and the advance tell themselves apart in their columns.
    EXPECT_EQ(celda(QStringLiteral("SOLD"), "TipoMarcaje"), QStringLiteral("Inicio Parada"));
    EXPECT_EQ(celda(QStringLiteral("SOLD"), "CodigoIncidencia"), QStringLiteral("1"));
    EXPECT_EQ(celda(QStringLiteral("PRENSA"), "GradoAvance"), QStringLiteral("2"));
    EXPECT_EQ(celda(QStringLiteral("ACABADO"), "GradoAvance"), QStringLiteral("3"));

    // A theme that gives the red light its own bitmap: the grid paints that bitmap.
    QImage &rojo = form().BMPLedRojoON;
    const QImage previo = rojo;
    QImage azul(kTamanoIcono, kTamanoIcono, QImage::Format_ARGB32);
    azul.fill(QColor(0, 0, 255));
    rojo = azul;
    m.DBGrid1->viewport()->update();
    EXPECT_EQ(colorPintado(QStringLiteral("PRENSA")), QColor(0, 0, 255));
    EXPECT_EQ(colorPintado(QStringLiteral("CORTE")),
              TfPRESMONC::ColorLuz(QStringLiteral("Inicio")));
    rojo = previo;
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// The grid shows the operators' names from OPERARIO, those of every open start at a
// multi-operator centre; a code OPERARIO does not hold shows as it is. The row keeps the codes.
TEST_P(MonitorCentrosDb, NombresDeLosOperarios)
{
    jornadaDeDemostracion();
    marcar({{30, 42, 0, "07:00:00", marcajes::kInicioTrabajo, "PINTURA", 1005, 10, "010"}});
    TfPRESMONC &m = abrir();
    const struct
    {
        const char *centro;
        const char *codigos;
        const char *nombres;
    } casos[] = {
        {"CORTE", "7", "Ana Pérez"},
        {"PRENSA", "9", "Eva Ruiz"},
        {"LINEA", "8,9", "Luis Gómez, Eva Ruiz"},
        {"PINTURA", "42", "42"},
        {"NUEVO", "", ""},
    };
    db->execute(
        QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion) VALUES ('NUEVO', 'Nuevo')"));
    m.Refrescar();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.centro);
        const QString centro = QString::fromLatin1(c.centro);
        EXPECT_EQ(operarios(centro), QString::fromLatin1(c.codigos));
        EXPECT_EQ(celda(centro, "VariosOperarios"), QString::fromUtf8(c.nombres));
    }
    // The operator's edit under the grid follows the row.
    valor(QStringLiteral("PRENSA"), "Codigo");
    EXPECT_EQ(m.EditNombreOperario->text(), QStringLiteral("Eva Ruiz"));
    EXPECT_EQ(m.SentenciasUltimoRefresco(), 2u);
}

// At 1280 x 720 the grid fills the window, its text is at least as large as the Terminal's, and
// no column is narrower than its title or than any value it shows (dates and times whole); the
// columns stay so after a refresh brings longer values, and a column the user widened keeps its
// width.
TEST_P(MonitorCentrosDb, RejillaLegibleSinTextosCortados)
{
    jornadaDeDemostracion();
    terminal = std::make_unique<TfZULTPRIN>(&plat::Component::Application());
    TfPRESMONC &m = abrir();
    m.resize(1280, 720);
    QCoreApplication::processEvents();
    TOKTDBGrid &rejilla = *m.DBGrid1;
    EXPECT_GE(rejilla.width(), 1280 - 20);
    EXPECT_GE(rejilla.height(), 720 - m.P0->height() - m.PanelControl->height() - 20);
    const int letra = QFontInfo(rejilla.font()).pixelSize();
    EXPECT_GE(letra, QFontInfo(terminal->font()).pixelSize());
    auto *boton = terminal->findChild<QAbstractButton *>(QStringLiteral("pb_Monitorizacion"));
    ASSERT_NE(boton, nullptr);
    EXPECT_GE(letra, QFontInfo(boton->font()).pixelSize());

    const auto comprobarAnchos = [&rejilla, this] {
        ModeloRejilla &modelo = rejilla.Modelo();
        const QFontMetrics metricas(rejilla.font());
        const QFontMetrics titulos(rejilla.horizontalHeader()->font());
        ASSERT_EQ(modelo.columnCount(), 11);
        for (int c = 0; c < modelo.columnCount(); ++c) {
            const QString campo = modelo.Columna(c)->FieldName();
            const QString titulo = modelo.headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(rejilla.columnWidth(c), titulos.horizontalAdvance(titulo))
                << campo.toStdString();
            for (int f = 0; f < modelo.rowCount(); ++f) {
                const QString texto = modelo.data(modelo.index(f, c)).toString();
                EXPECT_GE(rejilla.columnWidth(c), metricas.horizontalAdvance(texto) + 6)
                    << campo.toStdString() << " " << texto.toStdString();
            }
        }
        // The dates and times are whole.
        EXPECT_EQ(celda(QStringLiteral("ACABADO"), "Fecha"), QStringLiteral("16/03/2026"));
        EXPECT_GE(rejilla.columnWidth(columnaVista("Fecha")),
                  metricas.horizontalAdvance(QStringLiteral("16/03/2026")) + 6);
        EXPECT_GE(rejilla.columnWidth(columnaVista("Hora")),
                  metricas.horizontalAdvance(QStringLiteral("13:50:00")) + 6);
    };
    comprobarAnchos();

    // Longer values after a refresh: the columns follow them.
    marcar(
        {{40, 7, 0, "07:00:00", marcajes::kInicioTrabajo, "PINTURA", 123456, 7890, "0123456789"},
         {41, 8, 0, "07:01:00", marcajes::kInicioTrabajo, "PINTURA", 654321, 9870, "9876543210"}});
    reloj->clock().advanceSeconds(TfPRESMONC::kIntervaloRefrescoSegundos);
    m.Timer1Timer();
    EXPECT_EQ(celda(QStringLiteral("PINTURA"), "VariosOperarios"),
              QStringLiteral("Luis Gómez, Ana Pérez"));
    comprobarAnchos();

    // A column the user made wider keeps its width.
    const int descripcion = columnaVista("Descripcion");
    rejilla.horizontalHeader()->resizeSection(descripcion, 400);
    m.Refrescar();
    EXPECT_EQ(rejilla.columnWidth(descripcion), 400);

    if (qEnvironmentVariableIsSet("DUVUROV_CAPTURAS")) {
        // The light, names and lengths of a demo day, as an operator sees them.
        db->execute(QStringLiteral("DELETE FROM MARCAJE WHERE Numero >= 40"));
        abrir().resize(1280, 720);
        QCoreApplication::processEvents();
        monitor->grab().save(QStringLiteral("/tmp/monitor.png"));
    }
}

// However the monitor closes (Esc, the window's close button, "Salir"), the windows it covered
// get their geometry and state back: in the program's frame the Terminal's borderless, maximised
// sub-window and the frame itself; without a frame the Terminal's own window.
TEST_P(MonitorCentrosDb, GeometriaDelTerminalRestauradaAlCerrar)
{
    enum class Cierre { Esc, BotonCierre, Salir };
    const struct
    {
        const char *caso;
        bool marco;
        Cierre cierre;
    } casos[] = {
        {"Esc en el marco", true, Cierre::Esc},
        {"botón de cierre en el marco", true, Cierre::BotonCierre},
        {"Salir en el marco", true, Cierre::Salir},
        {"Esc sin marco", false, Cierre::Esc},
        {"botón de cierre sin marco", false, Cierre::BotonCierre},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The frame as the program builds it: the Terminal a borderless child of its MDI area,
        // maximised.
        std::unique_ptr<QMainWindow> marco;
        QMdiSubWindow *ventanaTerminal = nullptr;
        TfZULTPRIN *terminalAbierto = nullptr;
        if (c.marco) {
            marco = std::make_unique<QMainWindow>();
            auto *area = new QMdiArea(marco.get());
            marco->setCentralWidget(area);
            marco->setGeometry(20, 30, 1280, 720);
            marco->show();
            terminalAbierto = new TfZULTPRIN(&plat::Component::Application());
            terminalAbierto->SetFormStyle(plat::FormStyle::MDIChild);
            ventanaTerminal = area->addSubWindow(terminalAbierto, Qt::FramelessWindowHint);
            ventanaTerminal->showMaximized();
            area->setActiveSubWindow(ventanaTerminal);
        } else {
            terminal = std::make_unique<TfZULTPRIN>(&plat::Component::Application());
            terminalAbierto = terminal.get();
            terminalAbierto->setGeometry(40, 50, 1024, 700);
            terminalAbierto->show();
        }
        QCoreApplication::processEvents();
        QWidget *ventana =
            ventanaTerminal ? static_cast<QWidget *>(ventanaTerminal) : terminalAbierto;
        const QRect antes = ventana->geometry();
        const QSize tamanoTerminal = terminalAbierto->size();
        const Qt::WindowStates estado = ventana->windowState();
        const QRect marcoAntes = marco ? marco->geometry() : QRect();

        // Keys reach a form through its focused control, as the keyboard sends them.
        const auto pulsar = [](QWidget &Formulario, Qt::Key Tecla, Qt::KeyboardModifiers Mods) {
            QWidget *foco = Formulario.focusWidget();
            QTest::keyClick(foco ? foco : &Formulario, Tecla, Mods);
        };
        pulsar(*terminalAbierto, Qt::Key_F3, Qt::ShiftModifier);
        QPointer<TfPRESMONC> abierto;
        for (QWidget *w : QApplication::allWidgets()) {
            if (auto *m = qobject_cast<TfPRESMONC *>(w))
                abierto = m;
        }
        ASSERT_FALSE(abierto.isNull()) << presentador->texts().join(u'\n').toStdString();
        QCoreApplication::processEvents();
        EXPECT_TRUE(abierto->isVisible());
        EXPECT_TRUE(abierto->isMaximized() || abierto->parentWidget()->isMaximized());

        switch (c.cierre) {
        case Cierre::Esc:
            pulsar(*abierto, Qt::Key_Escape, Qt::NoModifier);
            break;
        case Cierre::BotonCierre:
            // What the title bar's close button does: close the window that holds the monitor.
            (c.marco ? abierto->parentWidget() : static_cast<QWidget *>(abierto.data()))->close();
            break;
        case Cierre::Salir:
            QTest::mouseClick(abierto->pbSalir, Qt::LeftButton);
            break;
        }
        EXPECT_TRUE(abierto.isNull() || !abierto->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_TRUE(abierto.isNull());

        EXPECT_EQ(ventana->geometry(), antes);
        EXPECT_EQ(ventana->windowState(), estado);
        EXPECT_EQ(terminalAbierto->size(), tamanoTerminal);
        if (marco) {
            EXPECT_TRUE(ventanaTerminal->isMaximized());
            EXPECT_EQ(marco->geometry(), marcoAntes);
            EXPECT_EQ(marco->findChild<QMdiArea *>()->activeSubWindow(), ventanaTerminal);
        }
        marco.reset();
        terminal.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}
