// Recording, changing and deleting stock movements on each engine: the rows written, the lot
// numbers (automatic, asked, serial), the warehouse asked for or refused, the numbered INSERT
// under clashes and between two connections, the deletion of serial rows and the change in
// place or by replacement.
#include "warehouse/modulo_almacen.h"
#include "warehouse/modulo_sistema_almacen.h"
#include "warehouse/movimientos_almacen_internos.h"

#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/posiciones_tabla.h"
#include "services/bases_datos_db_test_support.h"

#include "base/scripted_presenter.h"
#include "sql/connection.h"

#include <QThread>

#include <memory>
#include <set>
#include <thread>

namespace movimientos_almacen_db_test {

plat::DateTime dia(int Anyo, int Mes, int Dia)
{
    return plat::DateTime::encodeDate(Anyo, Mes, Dia);
}

plat::DateTime hora(int Hora, int Minuto)
{
    return plat::DateTime::encodeTime(Hora, Minuto, 0);
}

// The arguments of a movement, with those of a plain purchase entry of TORN by default.
struct Mov
{
    QString articulo = QStringLiteral("TORN");
    plat::DateTime fecha = dia(2026, 3, 2);
    plat::DateTime hora = movimientos_almacen_db_test::hora(10, 0);
    QString tipo = QStringLiteral("EC");
    int cuenta = 7;
    QString almacen;
    double cantidad = 4;
    double precio = 2.5;
    double importe = 10;
    int documento = 0;
    int linea = 0;
    QString lote;
    plat::DateTime caducidad;
    QString version;
    QString observaciones;
    QString ubicacion;
    QString opciones;
};

struct Hecho
{
    bool correcto = false;
    int numero = -1;
    QString mensaje;
};

const QString kColumnas = QStringLiteral(
    "Numero, CodigoArticulo, TipoMovimiento, CodigoAlmacen, Cantidad, Importe, NumeroLote");

} // namespace movimientos_almacen_db_test

using namespace movimientos_almacen_db_test;

class MovimientosAlmacenDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla :
             {"MOVIMTO", "PARAALMA", "ALMACEN", "NALMACEN", "ARTICULO", "ORDEN"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar({
            QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlNumeroLote, "
                           "PrefijoNLote, ContadorNLote, MontajeAutomatico) VALUES (1, 'NO', "
                           "'NO', '', 0, 'NO')"),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, StockMinimo, StockMaximo, "
                           "PuntoPedido) VALUES ('TORN', 'Tornillo', 5, 50, 10)"),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, Comportamiento) VALUES "
                           "('NOMOV', 'Servicio', 'Sin Movimientos')"),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, Comportamiento) VALUES "
                           "('NOSTOCK', 'Consumible', 'Sin Stock')"),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, ControlNumerosSerie) "
                           "VALUES ('MOTOR', 'Motor', 'SI')"),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, MontajeAutomatico) VALUES "
                           "('KIT', 'Conjunto', 'SI')"),
            QStringLiteral("INSERT INTO NALMACEN (Codigo, Nombre) VALUES ('A1', 'Central')"),
            QStringLiteral("INSERT INTO ORDEN (Numero) VALUES (123)"),
            QStringLiteral("INSERT INTO ORDEN (Numero, NumeroLote) VALUES (124, 'Auto')"),
            QStringLiteral("INSERT INTO ORDEN (Numero, NumeroLote) VALUES (200, '0098-0100')"),
            QStringLiteral("INSERT INTO ORDEN (Numero, NumeroLote) VALUES (300, 'L77')"),
        });
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
    }

    void TearDown() override
    {
        if (TfGENEINIC::Instancia())
            form().SetGradoSilencioProceso(QString());
        almacen.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // Changes the parameter row, and the module reads it again.
    void parametros(const QString &Asignaciones)
    {
        db->execute(QStringLiteral("UPDATE PARAALMA SET ") + Asignaciones);
        DatosPosicionesTabla::RefrescarTabla(almacen->Parametros);
    }

    // The movement's values as the module takes them.
    static TMDAlmacen::MovimientoAlmacen movimiento(const Mov &m)
    {
        return {.CodigoArticulo = m.articulo,
                .Fecha = m.fecha,
                .Hora = m.hora,
                .TipoMovimiento = m.tipo,
                .CodigoCuenta = m.cuenta,
                .CodigoAlmacen = m.almacen,
                .Cantidad = m.cantidad,
                .Precio = m.precio,
                .Importe = m.importe,
                .NumeroDocumento = m.documento,
                .LineaDocumento = m.linea,
                .NumeroLote = m.lote,
                .FechaCaducidad = m.caducidad,
                .Version = m.version,
                .Observaciones = m.observaciones,
                .Ubicacion = m.ubicacion};
    }

    Hecho insertar(const Mov &m)
    {
        Hecho h;
        h.correcto = almacen->InsertarMovimiento(movimiento(m), m.opciones, h.numero, h.mensaje);
        return h;
    }

    Hecho modificar(int Numero, const Mov &m)
    {
        Hecho h;
        h.correcto = almacen->ModificarMovimiento(Numero, movimiento(m), h.numero, h.mensaje);
        return h;
    }

    Hecho actualizar(int Numero, const Mov &m)
    {
        Hecho h;
        h.correcto = almacen->ActualizarMovimiento(Numero, movimiento(m), h.numero, h.mensaje);
        return h;
    }

    QStringList movimientos(const QString &Columnas = kColumnas)
    {
        return filas(*db, QStringLiteral("SELECT ") + Columnas +
                              QStringLiteral(" FROM MOVIMTO ORDER BY Numero"));
    }

    int contador()
    {
        return db->execute(QStringLiteral("SELECT ContadorNLote FROM PARAALMA"))
            .value(0, 0)
            .toInt();
    }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDAlmacen> almacen;
};
INSTANTIATE_FOR_ENGINES(MovimientosAlmacenDb);

// A movement becomes one row with its values, Auto "SI" and the running stocks untouched; numbers
// follow
// the highest in use. Nothing is recorded for an empty article, a work-order reference or an
// article "Sin Movimientos"; an article "Sin Stock" is recorded.
TEST_P(MovimientosAlmacenDb, GrabaLaFilaConSusValoresYNumeroSiguiente)
{
    Mov m;
    m.documento = 55;
    m.linea = 3;
    m.lote = QStringLiteral("L'1");
    m.caducidad = dia(2027, 1, 31);
    m.version = QStringLiteral("V2");
    m.observaciones = QStringLiteral("Recibido\r\ncon albarán");
    m.ubicacion = QStringLiteral("E-01");
    const Hecho h = insertar(m);
    ASSERT_TRUE(h.correcto) << h.mensaje.toStdString();
    EXPECT_EQ(h.numero, 1);
    EXPECT_TRUE(h.mensaje.isEmpty());
    const plat::sql::Result r = db->execute(QStringLiteral(
        "SELECT CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, Cantidad, Precio, "
        "Importe, NumeroDocumento, LineaDocumento, NumeroLote, FechaCaducidad, Version, "
        "Observaciones, Ubicacion, Auto, StockArticulo, PrecioMedio FROM MOVIMTO WHERE Numero = "
        "1"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), QStringLiteral("TORN"));
    EXPECT_EQ(r.value(0, 1).value<plat::DateTime>(), dia(2026, 3, 2));
    EXPECT_EQ(r.value(0, 2).value<plat::DateTime>().time(), QTime(10, 0));
    EXPECT_EQ(r.value(0, 3).toString(), QStringLiteral("EC"));
    EXPECT_EQ(r.value(0, 4).toInt(), 7);
    EXPECT_DOUBLE_EQ(r.value(0, 5).toDouble(), 4);
    EXPECT_DOUBLE_EQ(r.value(0, 6).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(r.value(0, 7).toDouble(), 10);
    EXPECT_EQ(r.value(0, 8).toInt(), 55);
    EXPECT_EQ(r.value(0, 9).toInt(), 3);
    EXPECT_EQ(r.value(0, 10).toString(), QStringLiteral("L'1"));
    EXPECT_EQ(r.value(0, 11).value<plat::DateTime>(), dia(2027, 1, 31));
    EXPECT_EQ(r.value(0, 12).toString(), QStringLiteral("V2"));
    EXPECT_EQ(r.value(0, 13).toString(), QStringLiteral("Recibido\r\ncon albarán"));
    EXPECT_EQ(r.value(0, 14).toString(), QStringLiteral("E-01"));
    EXPECT_EQ(r.value(0, 15).toString(), QStringLiteral("SI"));
    // The regeneration has written the running columns: the entry's stock and average price.
    EXPECT_DOUBLE_EQ(r.value(0, 16).toDouble(), 4);
    EXPECT_DOUBLE_EQ(r.value(0, 17).toDouble(), 2.5);

    db->execute(QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo) VALUES (40, 'X')"));
    for (const char *articulo : {"", "OF:5001/10", "NOMOV"}) {
        m.articulo = QString::fromUtf8(articulo);
        const Hecho nada = insertar(m);
        EXPECT_TRUE(nada.correcto) << articulo;
        EXPECT_EQ(nada.numero, 0) << articulo;
    }
    m.articulo = QStringLiteral("NOSTOCK");
    m.opciones = QStringLiteral("SinRegeneracion");
    const Hecho sinStock = insertar(m);
    EXPECT_TRUE(sinStock.correcto);
    EXPECT_EQ(sinStock.numero, 41);
    EXPECT_EQ(movimientos(QStringLiteral("Numero, CodigoArticulo")),
              QStringList({QStringLiteral("1|TORN"), QStringLiteral("40|X"),
                           QStringLiteral("41|NOSTOCK")}));
}

// The automatic lot: document digits, line, the order's own lot and the counter, which moves
// by one only when it is used.
TEST_P(MovimientosAlmacenDb, LoteAutomaticoPorPrefijoOrdenYContador)
{
    struct Caso
    {
        const char *prefijo;
        int contador;
        const char *tipo;
        int documento;
        int linea;
        const char *lote;
    };
    const Caso casos[] = {
        {"DOC:6/LIN", 41, "EOF", 123, 2, "000123/0002/00000041"},
        {"", 0, "EC", 55, 1, ""},
        {"DOC", 0, "EC", 55, 1, "00000055"},
        {"DOC:9", 0, "EC", 55, 1, "00000055"},
        {"DOC:3", 0, "EC", 55, 1, "055"},
        {"DOC:0/LIN", 0, "EC", 55, 3, "55/0003"},
        {"DOC:6/LIN", 0, "SV", 55, 3, ""},
        {"DOC:6/LIN", 9, "SV", 55, 3, "00000009"},
        {"DOC:6", 0, "EOF", 300, 1, "000300/L77"},
        {"", 5, "EDF", 300, 1, "L77/00000005"},
        {"DOC:4", 0, "EOF", 124, 1, "0124"},
    };
    parametros(QStringLiteral("ControlNumeroLote = 'SI'"));
    for (const Caso &c : casos) {
        parametros(QStringLiteral("PrefijoNLote = '%1', ContadorNLote = %2")
                       .arg(QLatin1String(c.prefijo))
                       .arg(c.contador));
        EXPECT_EQ(almacen->AsignaNumeroLoteAutomatico(QLatin1String(c.tipo), c.documento, c.linea),
                  QLatin1String(c.lote))
            << c.prefijo << " " << c.tipo;
        EXPECT_EQ(contador(), c.contador == 0 ? 0 : c.contador + 1) << c.prefijo;
        // The module's parameter row follows the counter.
        EXPECT_EQ(almacen->ParametroAlmacen(QStringLiteral("ContadorNLote")).toInt(), contador());
    }
    parametros(QStringLiteral("ControlNumeroLote = 'NO', ContadorNLote = 7"));
    EXPECT_EQ(almacen->AsignaNumeroLoteAutomatico(QStringLiteral("EOF"), 123, 2), QString());
    EXPECT_EQ(contador(), 7);

    // The Part's worked example through the recording: "AUTOMATICO" takes the lot.
    parametros(
        QStringLiteral("ControlNumeroLote = 'SI', PrefijoNLote = 'DOC:6/LIN', ContadorNLote = 41"));
    Mov m;
    m.tipo = QStringLiteral("EOF");
    m.documento = 123;
    m.linea = 2;
    m.lote = QStringLiteral("AUTOMATICO");
    const Hecho h = insertar(m);
    ASSERT_TRUE(h.correcto) << h.mensaje.toStdString();
    EXPECT_EQ(movimientos(QStringLiteral("NumeroLote")),
              QStringList{QStringLiteral("000123/0002/00000041")});
    EXPECT_EQ(contador(), 42);
}

// A lot that would not fit in MOVIMTO.NumeroLote is refused before the counter moves; a given
// lot that long is refused too. Nothing is written.
TEST_P(MovimientosAlmacenDb, LoteDemasiadoLargoSeRechaza)
{
    db->execute(QStringLiteral("UPDATE ORDEN SET NumeroLote = 'LOTE-DE-ORDEN' WHERE Numero = 300"));
    parametros(
        QStringLiteral("ControlNumeroLote = 'SI', PrefijoNLote = 'DOC:8/LIN', ContadorNLote = 41"));
    Mov m;
    m.tipo = QStringLiteral("EOF");
    m.documento = 300;
    m.linea = 2;
    m.lote = QStringLiteral("AUTOMATICO");
    const Hecho h = insertar(m);
    EXPECT_FALSE(h.correcto);
    EXPECT_TRUE(h.mensaje.contains(QLatin1String("00000300/0002/LOTE-DE-ORDEN/00000041")))
        << h.mensaje.toStdString();
    EXPECT_TRUE(h.mensaje.contains(QLatin1String("20"))) << h.mensaje.toStdString();
    EXPECT_EQ(contador(), 41);

    EXPECT_EQ(almacen->AsignaNumeroLoteAutomatico(QStringLiteral("EOF"), 300, 2), QString());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);
    EXPECT_EQ(contador(), 41);

    m.lote = QStringLiteral("123456789012345678901");
    EXPECT_FALSE(insertar(m).correcto);
    EXPECT_TRUE(movimientos().isEmpty());
}

// The lot counter held by another station: the user is asked whether to try again; declining
// (or the silent mode, which asks nothing) records nothing and answers false, without an
// exception.
TEST_P(MovimientosAlmacenDb, ContadorBloqueadoRechazadoNoGraba)
{
    parametros(QStringLiteral("ControlNumeroLote = 'SI', PrefijoNLote = '', ContadorNLote = 41"));
    auto otro = connect(catalogName);
    auto cerrojo = otro->lock(QStringLiteral("PARAALMA.ContadorNLote"));
    ASSERT_TRUE(cerrojo);

    Mov m;
    m.lote = QStringLiteral("AUTOMATICO");
    presentador->answerQuestion(true);
    presentador->answerQuestion(false);
    const Hecho h = insertar(m);
    EXPECT_FALSE(h.correcto);
    EXPECT_TRUE(h.mensaje.contains(QLatin1String("bloqueado"))) << h.mensaje.toStdString();
    const QStringList preguntas = presentador->texts(plat::Presenter::Kind::Question);
    ASSERT_EQ(preguntas.size(), 2);
    EXPECT_EQ(preguntas.front(), QStringLiteral("  ¡ El registro está bloqueado por otro usuario "
                                                "!.   ¿ Desea intentarlo de nuevo ?."));

    form().SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    EXPECT_FALSE(insertar(m).correcto);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question).size(), 2);
    form().SetGradoSilencioProceso(QString());
    EXPECT_TRUE(movimientos().isEmpty());
    EXPECT_EQ(contador(), 41);

    cerrojo.reset();
    const Hecho libre = insertar(m);
    ASSERT_TRUE(libre.correcto) << libre.mensaje.toStdString();
    EXPECT_EQ(movimientos(QStringLiteral("NumeroLote")), QStringList{QStringLiteral("00000041")});
    EXPECT_EQ(contador(), 42);
}

// Warehouses controlled: a missing warehouse is asked for once; the answer is added to
// NALMACEN and the article registered in it. An empty answer, and the silent mode, end the
// recording; an unknown warehouse given by the caller is refused.
TEST_P(MovimientosAlmacenDb, AlmacenPedidoDesconocidoOSinRespuesta)
{
    parametros(QStringLiteral("ControlAlmacenes = 'SI'"));
    Mov m;
    presentador->answerPrompt(QStringLiteral("B2"));
    const Hecho h = insertar(m);
    ASSERT_TRUE(h.correcto) << h.mensaje.toStdString();
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Prompt),
              QStringList{QStringLiteral("El movimiento del artículo TORN no tiene el almacén "
                                         "asignado. Introduzca el código por favor: ")});
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT Codigo, Nombre FROM NALMACEN ORDER BY Codigo")),
              QStringList({QStringLiteral("A1|Central"), QStringLiteral("B2|Almacén B2")}));
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT CodigoArticulo, CodigoAlmacen, StockMinimo, "
                                        "StockMaximo, PuntoPedido FROM ALMACEN")),
              QStringList{QStringLiteral("TORN|B2|5|50|10")});
    EXPECT_EQ(movimientos(QStringLiteral("CodigoAlmacen")), QStringList{QStringLiteral("B2")});

    // No answer: the prompt is not asked again.
    presentador->clear();
    const Hecho cancelado = insertar(m);
    EXPECT_FALSE(cancelado.correcto);
    EXPECT_FALSE(cancelado.mensaje.isEmpty());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Prompt).size(), 1);

    form().SetGradoSilencioProceso(QStringLiteral("Silenciosa"));
    const Hecho silencio = insertar(m);
    form().SetGradoSilencioProceso(QString());
    EXPECT_FALSE(silencio.correcto);
    EXPECT_TRUE(silencio.mensaje.contains(QStringLiteral("almacén")))
        << silencio.mensaje.toStdString();

    m.almacen = QStringLiteral("ZZ");
    const Hecho desconocido = insertar(m);
    EXPECT_FALSE(desconocido.correcto);
    EXPECT_TRUE(desconocido.mensaje.contains(QLatin1String("ZZ")));
    EXPECT_EQ(movimientos().size(), 1);
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM NALMACEN")).value(0, 0).toInt(), 2);
}

// Registering an article in a warehouse takes the article's own figures; an unknown article is
// refused, never invented, and a failed insert answers false. A movement of an article that
// cannot be registered warns and is recorded.
TEST_P(MovimientosAlmacenDb, AltaArticuloAlmacenNoInventaArticulos)
{
    EXPECT_TRUE(almacen->AltaArticuloAlmacen(QStringLiteral("TORN"), QStringLiteral("A1")));
    EXPECT_FALSE(almacen->AltaArticuloAlmacen(QStringLiteral("TORN"), QStringLiteral("A1")));
    EXPECT_FALSE(almacen->AltaArticuloAlmacen(QStringLiteral("NUEVO"), QStringLiteral("A1")));
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 2);
    EXPECT_TRUE(avisos.at(1).contains(QLatin1String("NUEVO no existe")))
        << avisos.at(1).toStdString();
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT CodigoArticulo, StockMinimo FROM ALMACEN")),
              QStringList{QStringLiteral("TORN|5")});
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM ARTICULO WHERE Codigo = 'NUEVO'"))
                  .value(0, 0)
                  .toInt(),
              0);

    parametros(QStringLiteral("ControlAlmacenes = 'SI'"));
    presentador->clear();
    Mov m;
    m.articulo = QStringLiteral("NUEVO");
    m.almacen = QStringLiteral("A1");
    const Hecho h = insertar(m);
    EXPECT_TRUE(h.correcto) << h.mensaje.toStdString();
    const QStringList aviso = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(aviso.size(), 1);
    EXPECT_TRUE(aviso.front().startsWith(
        QStringLiteral("¡El artículo NUEVO no ha sido dado de alta en el almacén en este "
                       "momento!. Deberá darlo de alta posteriormente y regenerar los "
                       "movimientos.")))
        << aviso.front().toStdString();
    EXPECT_EQ(movimientos(QStringLiteral("CodigoArticulo")), QStringList{QStringLiteral("NUEVO")});
}

// A date before 1900 (a zero date among them) is refused, when recording and when changing.
TEST_P(MovimientosAlmacenDb, FechaAnteriorA1900SeRechaza)
{
    Mov m;
    const Hecho bueno = insertar(m);
    ASSERT_TRUE(bueno.correcto);
    for (const plat::DateTime fecha : {plat::DateTime(), dia(1899, 12, 31)}) {
        m.fecha = fecha;
        const Hecho h = insertar(m);
        EXPECT_FALSE(h.correcto);
        EXPECT_TRUE(h.mensaje.contains(QLatin1String("1900"))) << h.mensaje.toStdString();
        const Hecho cambio = modificar(bueno.numero, m);
        EXPECT_FALSE(cambio.correcto);
        EXPECT_TRUE(cambio.mensaje.contains(QLatin1String("1900")));
    }
    EXPECT_EQ(movimientos(QStringLiteral("Numero")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(db->execute(QStringLiteral("SELECT Fecha FROM MOVIMTO"))
                  .value(0, 0)
                  .value<plat::DateTime>(),
              dia(2026, 3, 2));
}

// A serial-numbered EOF of quantity 3 for an order whose lot is "Auto" records three rows of
// quantity 1 under the base lot followed by 0001, 0002 and 0003.
TEST_P(MovimientosAlmacenDb, SerieAutomaticaDeTres)
{
    parametros(
        QStringLiteral("ControlNumeroLote = 'SI', PrefijoNLote = 'DOC:6', ContadorNLote = 0"));
    Mov m;
    m.articulo = QStringLiteral("MOTOR");
    m.tipo = QStringLiteral("EOF");
    m.documento = 124;
    m.linea = 10;
    m.cantidad = 3.4;
    m.precio = 20;
    m.importe = 68;
    const Hecho h = insertar(m);
    ASSERT_TRUE(h.correcto) << h.mensaje.toStdString();
    EXPECT_EQ(h.numero, 1);
    EXPECT_EQ(movimientos(), QStringList({QStringLiteral("1|MOTOR|EOF||1|20|0001240001"),
                                          QStringLiteral("2|MOTOR|EOF||1|20|0001240002"),
                                          QStringLiteral("3|MOTOR|EOF||1|20|0001240003")}));

    // A negative quantity has no serial numbers to propose: one row under the base lot.
    m.cantidad = -2;
    m.importe = -40;
    ASSERT_TRUE(insertar(m).correcto);
    EXPECT_EQ(movimientos().last(), QStringLiteral("4|MOTOR|EOF||-2|-40|000124"));
}

// An order's range 0098-0100 for quantity 5, 0098 being used: 0099 to 0103 without a
// question, which is asked only past 0200; a text that is no range is refused.
TEST_P(MovimientosAlmacenDb, SerieDeRangoDeLaOrden)
{
    parametros(QStringLiteral("ControlNumeroLote = 'SI'"));
    db->execute(QStringLiteral(
        "INSERT INTO MOVIMTO (Numero, CodigoArticulo, NumeroLote) VALUES (1, 'MOTOR', '0098')"));
    Mov m;
    m.articulo = QStringLiteral("MOTOR");
    m.tipo = QStringLiteral("EOF");
    m.documento = 200;
    m.cantidad = 5;
    const Hecho h = insertar(m);
    ASSERT_TRUE(h.correcto) << h.mensaje.toStdString();
    EXPECT_EQ(h.numero, 2);
    EXPECT_EQ(movimientos(QStringLiteral("NumeroLote, Cantidad")),
              QStringList({QStringLiteral("0098|0"), QStringLiteral("0099|1"),
                           QStringLiteral("0100|1"), QStringLiteral("0101|1"),
                           QStringLiteral("0102|1"), QStringLiteral("0103|1")}));
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Question).isEmpty());

    // 0098 to 0200 free, then one question before 0201 (answered yes).
    db->execute(QStringLiteral("DELETE FROM MOVIMTO"));
    m.cantidad = 104;
    presentador->answerQuestion(true);
    const Hecho largo = insertar(m);
    ASSERT_TRUE(largo.correcto) << largo.mensaje.toStdString();
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList{QStringLiteral("¡Los Números de Serie que exceden a los definidos en la "
                                         "orden son demasiados!. ¿Desea continuar?")});
    const QStringList lotes = movimientos(QStringLiteral("NumeroLote"));
    ASSERT_EQ(lotes.size(), 104);
    EXPECT_EQ(lotes.front(), QStringLiteral("0098"));
    EXPECT_EQ(lotes.back(), QStringLiteral("0201"));

    db->execute(QStringLiteral("UPDATE ORDEN SET NumeroLote = '98 a 100' WHERE Numero = 200"));
    const Hecho malo = insertar(m);
    EXPECT_FALSE(malo.correcto);
    EXPECT_TRUE(malo.mensaje.contains(QLatin1String("98 a 100"))) << malo.mensaje.toStdString();
}

// Deleting one serial row deletes the rows of the same document line, moment, article and
// type, and each of their lots is regenerated; another article's or another type's rows of
// that line stay.
TEST_P(MovimientosAlmacenDb, EliminarUnaFilaDeSerieEliminaSuJuego)
{
    parametros(QStringLiteral("ControlNumeroLote = 'SI', PrefijoNLote = 'DOC:6'"));
    Mov m;
    m.articulo = QStringLiteral("MOTOR");
    m.tipo = QStringLiteral("EOF");
    m.documento = 124;
    m.linea = 10;
    m.cantidad = 3;
    ASSERT_TRUE(insertar(m).correcto);
    Mov otro = m;
    otro.articulo = QStringLiteral("TORN");
    ASSERT_TRUE(insertar(otro).correcto);
    Mov salida = m;
    salida.tipo = QStringLiteral("SOF");
    salida.cantidad = 1;
    salida.lote = QStringLiteral("0001240001");
    ASSERT_TRUE(insertar(salida).correcto);
    ASSERT_EQ(movimientos().size(), 5);

    auto copia = connect(catalogName);
    copia->beginTransaction();
    const movimientos_almacen::Borrado borrado =
        movimientos_almacen::borrarMovimiento(*copia, 2, true);
    copia->rollback();
    ASSERT_TRUE(borrado.Encontrado);
    QStringList claves;
    for (const movimientos_almacen::ClaveRegeneracion &c : borrado.Claves) {
        EXPECT_EQ(c.Fecha, m.fecha);
        EXPECT_EQ(c.Numero, 0);
        claves.append(c.CodigoArticulo + u'|' + c.NumeroLote);
    }
    claves.sort();
    EXPECT_EQ(claves,
              QStringList({QStringLiteral("MOTOR|0001240001"), QStringLiteral("MOTOR|0001240002"),
                           QStringLiteral("MOTOR|0001240003")}));

    EXPECT_TRUE(almacen->EliminarMovimiento(2));
    EXPECT_EQ(movimientos(QStringLiteral("Numero, CodigoArticulo, TipoMovimiento")),
              QStringList({QStringLiteral("4|TORN|EOF"), QStringLiteral("5|MOTOR|SOF")}));
    EXPECT_TRUE(almacen->EliminarMovimiento(0));
    EXPECT_TRUE(almacen->EliminarMovimiento(99));
    // A plain row goes alone.
    EXPECT_TRUE(almacen->EliminarMovimiento(5));
    EXPECT_EQ(movimientos(QStringLiteral("Numero")), QStringList{QStringLiteral("4")});
}

// Changing only the price of a sale updates the row in place; changing its date deletes it
// and records it again under a new number.
TEST_P(MovimientosAlmacenDb, ModificarPrecioEnSitioYFechaConNumeroNuevo)
{
    Mov m;
    m.tipo = QStringLiteral("SV");
    const Hecho alta = insertar(m);
    ASSERT_TRUE(alta.correcto);
    ASSERT_TRUE(insertar(Mov()).correcto);

    m.precio = 3;
    m.importe = 12;
    m.observaciones = QStringLiteral("precio corregido");
    const Hecho precio = modificar(alta.numero, m);
    ASSERT_TRUE(precio.correcto) << precio.mensaje.toStdString();
    EXPECT_EQ(precio.numero, alta.numero);
    EXPECT_EQ(movimientos(QStringLiteral("Numero, TipoMovimiento, Precio, Importe, Observaciones")),
              QStringList(
                  {QStringLiteral("1|SV|3|12|precio corregido"), QStringLiteral("2|EC|2.5|10|")}));

    m.fecha = dia(2026, 2, 20);
    const Hecho fecha = modificar(alta.numero, m);
    ASSERT_TRUE(fecha.correcto) << fecha.mensaje.toStdString();
    EXPECT_EQ(fecha.numero, 3);
    // Recorded again before the entry, the sale is valued at the average of that moment: none.
    EXPECT_EQ(movimientos(QStringLiteral("Numero, TipoMovimiento, Precio")),
              QStringList({QStringLiteral("2|EC|2.5"), QStringLiteral("3|SV|0")}));
    EXPECT_EQ(db->execute(QStringLiteral("SELECT Fecha FROM MOVIMTO WHERE Numero = 3"))
                  .value(0, 0)
                  .value<plat::DateTime>(),
              dia(2026, 2, 20));

    // A movement that no longer exists changes nothing; ActualizarMovimiento records with 0
    // and changes otherwise.
    const Hecho ninguno = modificar(77, m);
    EXPECT_TRUE(ninguno.correcto);
    EXPECT_EQ(ninguno.numero, 0);
    const Hecho nuevo = actualizar(0, Mov());
    ASSERT_TRUE(nuevo.correcto);
    EXPECT_EQ(nuevo.numero, 4);
    Mov cambio;
    cambio.cantidad = 9;
    EXPECT_TRUE(actualizar(4, cambio).correcto);
    EXPECT_EQ(movimientos(QStringLiteral("Numero, Cantidad")).last(), QStringLiteral("4|9"));
}

// An earlier row changed in place into a defective-pieces entry takes back what it did to the
// stock, and every later row and the article's stock follow, whichever row is changed: EC 10,
// EC 5, SV 4, then one entry changed into EDF.
TEST_P(MovimientosAlmacenDb, CambioAEntradaDeDefectuosasRegeneraLoPosterior)
{
    const struct
    {
        int cambiada; // 1 or 2: which entry becomes EDF
        QStringList stocks;
    } casos[] = {
        {2, {QStringLiteral("1|EC|10"), QStringLiteral("2|EDF|10"), QStringLiteral("3|SV|6")}},
        {1, {QStringLiteral("1|EDF|0"), QStringLiteral("2|EC|5"), QStringLiteral("3|SV|1")}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.cambiada);
        db->execute(QStringLiteral("DELETE FROM MOVIMTO"));
        std::vector<Mov> movs(3);
        movs[0].cantidad = 10;
        movs[0].importe = 25;
        movs[1].cantidad = 5;
        movs[1].importe = 12.5;
        movs[1].hora = hora(11, 0);
        movs[2].tipo = QStringLiteral("SV");
        movs[2].hora = hora(12, 0);
        for (const Mov &m : movs)
            ASSERT_TRUE(insertar(m).correcto);
        ASSERT_EQ(movimientos(QStringLiteral("Numero, TipoMovimiento, StockArticulo")).last(),
                  QStringLiteral("3|SV|11"));
        Mov edf = movs[size_t(caso.cambiada - 1)];
        edf.tipo = QStringLiteral("EDF");
        const Hecho h = modificar(caso.cambiada, edf);
        ASSERT_TRUE(h.correcto) << h.mensaje.toStdString();
        EXPECT_EQ(h.numero, caso.cambiada);
        EXPECT_EQ(movimientos(QStringLiteral("Numero, TipoMovimiento, StockArticulo")),
                  caso.stocks);
    }
}

// The replacement is one transaction: when the new row cannot be written the old one stays.
// A duplicate of another unique key is not taken for a clash of numbers: no new number is
// tried.
TEST_P(MovimientosAlmacenDb, ReemplazoFallidoConservaElMovimiento)
{
    Mov a;
    a.lote = QStringLiteral("LA");
    Mov b;
    b.lote = QStringLiteral("LB");
    ASSERT_TRUE(insertar(a).correcto);
    ASSERT_TRUE(insertar(b).correcto);
    db->execute(
        QStringLiteral("CREATE UNIQUE INDEX LotePrueba ON MOVIMTO (CodigoArticulo, NumeroLote)"));

    Mov cambio = a;
    cambio.fecha = dia(2026, 3, 1);
    cambio.lote = QStringLiteral("LB");
    const Hecho h = modificar(1, cambio);
    EXPECT_FALSE(h.correcto);
    EXPECT_TRUE(h.mensaje.startsWith(QLatin1String("Movimiento No Modificado. Motivo: ")))
        << h.mensaje.toStdString();
    EXPECT_EQ(h.numero, 1);
    EXPECT_EQ(movimientos(QStringLiteral("Numero, NumeroLote")),
              QStringList({QStringLiteral("1|LA"), QStringLiteral("2|LB")}));
    EXPECT_EQ(db->execute(QStringLiteral("SELECT Fecha FROM MOVIMTO WHERE Numero = 1"))
                  .value(0, 0)
                  .value<plat::DateTime>(),
              dia(2026, 3, 2));

    const Hecho repetido = insertar(b);
    EXPECT_FALSE(repetido.correcto);
    EXPECT_TRUE(repetido.mensaje.contains(QLatin1String("Motivo")));
    movimientos_almacen::DatosMovimiento fila;
    fila.CodigoArticulo = QStringLiteral("TORN");
    fila.NumeroLote = QStringLiteral("LB");
    fila.Fecha = dia(2026, 3, 2);
    const movimientos_almacen::ResultadoGrabacion g =
        movimientos_almacen::GrabarMovimientos(empresaActual(), {fila});
    EXPECT_FALSE(g.Correcto);
    EXPECT_EQ(g.Intentos, 1);
    EXPECT_FALSE(g.Motivo.isEmpty());
}

// A clash on the number is tried again with a new number, at most 100 times in all; the rows
// of a call are all written or none.
TEST_P(MovimientosAlmacenDb, ChoquesDeNumeroLimitados)
{
    ASSERT_TRUE(insertar(Mov()).correcto);
    movimientos_almacen::DatosMovimiento fila;
    fila.CodigoArticulo = QStringLiteral("TORN");
    fila.Fecha = dia(2026, 3, 3);
    // A reading of the highest number that never moves clashes on every attempt.
    const movimientos_almacen::ResultadoGrabacion g = movimientos_almacen::GrabarMovimientos(
        empresaActual(), {fila, fila}, QStringLiteral("SELECT 0"));
    EXPECT_FALSE(g.Correcto);
    EXPECT_EQ(g.Intentos, movimientos_almacen::kIntentosNumeroMovimiento);
    EXPECT_TRUE(g.Motivo.contains(QLatin1String("100"))) << g.Motivo.toStdString();
    EXPECT_TRUE(g.Numeros.empty());
    EXPECT_EQ(movimientos(QStringLiteral("Numero")), QStringList{QStringLiteral("1")});
    EXPECT_FALSE(empresaActual().inTransaction());
}

// Another station writes the number this one read, at the same moment: the INSERT is tried
// again with the next number (or, on SQLite, waits for it), and the lot asked of the user is
// asked once.
TEST_P(MovimientosAlmacenDb, ChoqueConOtroPuestoReintentaSinPedirOtraVezElLote)
{
    parametros(QStringLiteral("ControlNumeroLote = 'SI'"));
    Mov m;
    m.lote = QStringLiteral("MANUAL");
    presentador->answerPrompt(QStringLiteral("L-7"));
    plat::sql::Connection &c = empresaActual();
    const quint64 antes = c.executedCount();
    ASSERT_TRUE(insertar(m).correcto);
    const quint64 sinChoque = c.executedCount() - antes;

    // The other station's row 2 is written but not committed until this station has read
    // the highest number (1); its INSERT waits for that row and then clashes.
    db->beginTransaction();
    db->execute(QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo) VALUES (2, 'OTRO')"));
    std::thread confirmar([this] {
        QThread::msleep(1500);
        db->commit();
    });
    presentador->answerPrompt(QStringLiteral("L-8"));
    const quint64 desde = c.executedCount();
    const Hecho h = insertar(m);
    confirmar.join();
    ASSERT_TRUE(h.correcto) << h.mensaje.toStdString();
    EXPECT_EQ(h.numero, 3);
    // On SQLite the write's transaction takes the database's one writer's turn first, so it
    // reads the highest number once the other station's row is committed: nothing clashes.
    if (isPostgres()) {
        EXPECT_GT(c.executedCount() - desde, sinChoque) << "no hubo choque";
    }
    EXPECT_EQ(
        presentador->texts(plat::Presenter::Kind::Prompt),
        QStringList({QStringLiteral("Introduzca el Número de Lote para el Artículo: TORN: "),
                     QStringLiteral("Introduzca el Número de Lote para el Artículo: TORN: ")}));
    EXPECT_EQ(movimientos(QStringLiteral("Numero, CodigoArticulo, NumeroLote")),
              QStringList({QStringLiteral("1|TORN|L-7"), QStringLiteral("2|OTRO|"),
                           QStringLiteral("3|TORN|L-8")}));
}

// Two connections recording at once: every row is written once, under distinct numbers.
TEST_P(MovimientosAlmacenDb, DosConexionesGrabanALaVez)
{
    constexpr int kPorPuesto = 40;
    auto otra = connect(catalogName);
    std::vector<int> ajenos;
    QString fallo;
    std::thread puesto([&] {
        movimientos_almacen::DatosMovimiento fila;
        fila.CodigoArticulo = QStringLiteral("OTRO");
        fila.TipoMovimiento = QStringLiteral("EI");
        fila.Fecha = dia(2026, 3, 2);
        fila.Cantidad = 1;
        for (int i = 0; i < kPorPuesto; ++i) {
            const movimientos_almacen::ResultadoGrabacion g =
                movimientos_almacen::GrabarMovimientos(*otra, {fila});
            if (!g.Correcto) {
                fallo = g.Motivo;
                return;
            }
            ajenos.push_back(g.Numeros.front());
        }
    });
    std::vector<int> propios;
    for (int i = 0; i < kPorPuesto; ++i) {
        const Hecho h = insertar(Mov());
        ASSERT_TRUE(h.correcto) << h.mensaje.toStdString();
        propios.push_back(h.numero);
    }
    puesto.join();
    ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    std::set<int> todos(propios.begin(), propios.end());
    todos.insert(ajenos.begin(), ajenos.end());
    EXPECT_EQ(todos.size(), size_t(2 * kPorPuesto));
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*), MAX(Numero) FROM MOVIMTO"))
                  .value(0, 0)
                  .toInt(),
              2 * kPorPuesto);
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO WHERE CodigoArticulo = "
                                         "'TORN'"))
                  .value(0, 0)
                  .toInt(),
              kPorPuesto);
}

// Kits: with automatic assembly on, a kit's sale is recorded with its assembly (the kit's entry
// and its components' exits just before it); a replacement removes the old assembly and records
// the new one at the new moment; a change in place keeps it. Without automatic assembly nothing
// is added.
TEST_P(MovimientosAlmacenDb, MontajeAutomaticoAlGrabarYReemplazar)
{
    // The module's own start-up gives the company database its explosion function.
    ModuloSistemaAlmacen().InstalarServicios();
    for (const char *tabla : {"COMPONEN", "OPERCION", "PROCESO", "PARAPROD"}) {
        ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                              QStringLiteral("Database"), QString()));
    }
    db->execute(QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, "
                               "NumeroSecuencia, CodigoComponente, CodigoRutaComponente, "
                               "Cantidad, Tipo) VALUES ('KIT', '', 1, 'TORN', '', 2, 'Pieza')"));
    Mov venta;
    venta.articulo = QStringLiteral("KIT");
    venta.tipo = QStringLiteral("SV");
    venta.documento = 40;
    venta.linea = 1;
    EXPECT_FALSE(almacen->TieneMontajeAutomatico(QStringLiteral("KIT")));
    const Hecho sinMontaje = actualizar(0, venta);
    ASSERT_TRUE(sinMontaje.correcto);
    EXPECT_TRUE(almacen->EliminarMovimientosMontaje(sinMontaje.numero));
    EXPECT_EQ(movimientos(QStringLiteral("Numero, CodigoArticulo")),
              QStringList{QStringLiteral("1|KIT")});

    parametros(QStringLiteral("MontajeAutomatico = 'AUTO'"));
    EXPECT_TRUE(almacen->TieneMontajeAutomatico(QStringLiteral("KIT")));
    EXPECT_FALSE(almacen->TieneMontajeAutomatico(QStringLiteral("TORN")));
    const Hecho h = actualizar(0, venta);
    ASSERT_TRUE(h.correcto) << h.mensaje.toStdString();
    EXPECT_EQ(h.numero, 2);
    const auto elDia = [&](plat::DateTime Dia) {
        return db
            ->execute(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO WHERE Fecha = ?"),
                      {QVariant::fromValue(Dia)})
            .value(0, 0)
            .toInt();
    };
    const QString columnas = QStringLiteral("Numero, CodigoArticulo, TipoMovimiento, Cantidad");
    EXPECT_EQ(movimientos(columnas).mid(1),
              (QStringList{QStringLiteral("2|KIT|SV|4"), QStringLiteral("3|KIT|EOF|4"),
                           QStringLiteral("4|TORN|SOF|8")}));
    EXPECT_EQ(elDia(dia(2026, 3, 2)), 4);

    Mov cambio = venta;
    cambio.fecha = dia(2026, 3, 5);
    const Hecho reemplazo = modificar(2, cambio);
    ASSERT_TRUE(reemplazo.correcto) << reemplazo.mensaje.toStdString();
    EXPECT_EQ(movimientos(QStringLiteral("CodigoArticulo, TipoMovimiento")).mid(1),
              (QStringList{QStringLiteral("KIT|SV"), QStringLiteral("KIT|EOF"),
                           QStringLiteral("TORN|SOF")}));
    EXPECT_EQ(elDia(dia(2026, 3, 2)), 1);
    EXPECT_EQ(elDia(dia(2026, 3, 5)), 3);

    const QStringList antes = movimientos();
    Mov precio = cambio;
    precio.precio = 9;
    const Hecho enSitio = modificar(reemplazo.numero, precio);
    EXPECT_TRUE(enSitio.correcto) << enSitio.mensaje.toStdString();
    EXPECT_EQ(enSitio.numero, reemplazo.numero);
    EXPECT_EQ(movimientos().size(), antes.size());
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();

    // Another article's sale needs no assembly.
    EXPECT_TRUE(actualizar(0, Mov()).correcto);
    EXPECT_TRUE(almacen->InsertarMovimientosMontaje(antes.size() + 1));
}

// With a hook named in the extension list, the method gives the hook's answer and does
// nothing of its own.
TEST_P(MovimientosAlmacenDb, GanchosDeExtension)
{
    ASSERT_TRUE(insertar(Mov()).correcto);
    almacen->ListaExtensiones = QStringLiteral(":InsertarMovimiento:EliminarMovimiento:");
    const Hecho h = insertar(Mov());
    EXPECT_TRUE(h.correcto);
    EXPECT_EQ(h.numero, 0);
    EXPECT_TRUE(almacen->EliminarMovimiento(1));
    EXPECT_EQ(movimientos(QStringLiteral("Numero")), QStringList{QStringLiteral("1")});
}

// A failing database is an answer of false with its reason, never an exception nor a silent
// success.
TEST_P(MovimientosAlmacenDb, FalloDeLaBaseDeDatosEsFalsoConMotivo)
{
    ASSERT_TRUE(insertar(Mov()).correcto);
    db->execute(QStringLiteral("DROP TABLE MOVIMTO"));
    const Hecho alta = insertar(Mov());
    EXPECT_FALSE(alta.correcto);
    EXPECT_TRUE(alta.mensaje.contains(QLatin1String("Motivo: "))) << alta.mensaje.toStdString();
    const Hecho cambio = modificar(1, Mov());
    EXPECT_FALSE(cambio.correcto);
    EXPECT_EQ(cambio.mensaje, QStringLiteral("¡No ha sido posible localizar el movimiento!"));
    EXPECT_FALSE(almacen->EliminarMovimiento(1));
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(
        avisos.front().startsWith(QStringLiteral("No se ha podido eliminar el movimiento 1")))
        << avisos.front().toStdString();
}
