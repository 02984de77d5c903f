// Clocking terminals on a real pseudo-terminal pair, on each engine: a stand-in terminal written
// here holds clockings on the master end, the attendance module polls it through Serial1 on the
// slave end, stores the readings in LECTURA and turns them into marks.
#include "modulo_presencia.h"
#include "production/modulo_produccion.h"
#include "production/modulo_sistema_produccion.h"
#include "puerto_serie.h"
#include "terminales_fichaje.h"
#include "warehouse/modulo_almacen.h"
#include "warehouse/modulo_sistema_almacen.h"

#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "datamodule/sentencias_sql.h"
#include "services/bases_datos_db_test_support.h"

#include "base/clock.h"
#include "base/datetime.h"
#include "registry/registry.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>
#include <thread>

using plat::DateTime;
using namespace terminales_fichaje;

namespace {

// A clocking terminal on the master end of a pseudo-terminal. It answers each poll with a frame
// of its oldest reading (or the make's "nothing"), and drops that reading on its acknowledgement.
// Faults are scheduled one per answer; the line can be cut after a number of acknowledgements.
class TerminalSimulado
{
public:
    // Each answer takes the next fault from the queue, and once the queue is empty the answers are
    // sound. Ninguno therefore serves to place a good answer between two bad ones.
    enum class Fallo {
        Ninguno,        // the answer as it should be
        Basura,         // random bytes in place of the answer
        Truncada,       // the frame without its last bytes
        ControlErroneo, // a wrong check character
        Enorme,         // a frame of 64 KiB
        Troceada,       // the frame in three pieces, 150 ms apart
        AckPerdido,     // the frame, but its acknowledgement is lost on the way
    };

    // The slave end is opened only to learn its path and is closed again, since the module opens
    // the line by that path. The thread starts last, when the master descriptor is ready and
    // non-blocking. If openpty fails there is no thread and m_maestro stays -1, which the
    // destructor allows for.
    TerminalSimulado(Marca Tipo, int Numero)
        : m_marca(Tipo)
        , m_numero(Numero)
    {
        int esclavo = -1;
        if (::openpty(&m_maestro, &esclavo, nullptr, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty: " << std::strerror(errno);
            return;
        }
        char nombre[128] = {};
        ::ttyname_r(esclavo, nombre, sizeof nombre);
        m_ruta = QString::fromLocal8Bit(nombre);
        ::close(esclavo);
        ::fcntl(m_maestro, F_SETFL, ::fcntl(m_maestro, F_GETFL) | O_NONBLOCK);
        m_hilo = std::thread([this] { atender(); });
    }

    // The thread is told to end and joined before the descriptor is closed, so it never polls or
    // writes on a closed one. Its waits are short (20 ms for input, 50 ms for room to write), so
    // the join does not hang.
    ~TerminalSimulado()
    {
        m_fin = true;
        if (m_hilo.joinable())
            m_hilo.join();
        if (m_maestro >= 0)
            ::close(m_maestro);
    }

    const QString &ruta() const { return m_ruta; }

    void guardar(const QString &Registro)
    {
        std::lock_guard bloqueo(m_mutex);
        m_lecturas.push_back(Registro);
    }
    // Faults are queued apart from the readings: one is used up by an answer even when the
    // terminal holds nothing.
    void fallar(Fallo f)
    {
        std::lock_guard bloqueo(m_mutex);
        m_fallos.push_back(f);
    }
    // After N more acknowledgements the line drops: that acknowledgement is lost and nothing
    // more is answered until reconectar().
    void cortarTras(int N) { m_cortarTras = N; }
    // The count is disarmed before the line comes back, so the next acknowledgement cannot drop it
    // again. The readings still held are kept.
    void reconectar()
    {
        m_cortarTras = -1;
        m_caida = false;
    }
    // Answers nothing at all.
    void callar(bool Callado) { m_caida = Callado; }
    // Sends a byte every 20 ms, polled or not.
    void charlar(bool Charlar) { m_charlar = Charlar; }
    // Counts the polls received for this terminal, including those it leaves unanswered while the
    // line is down.
    int sondeos() const { return m_sondeos; }
    // Everything the terminal has received.
    QByteArray recibido()
    {
        std::lock_guard bloqueo(m_mutex);
        return m_recibido;
    }
    qsizetype pendientes()
    {
        std::lock_guard bloqueo(m_mutex);
        return qsizetype(m_lecturas.size());
    }

private:
    // The descriptor is non-blocking, so a frame of 64 KiB can fill the line's buffer. EAGAIN then
    // waits up to 50 ms for room and looks at m_fin again, which lets the destructor end a write
    // that nobody reads. On any other error the rest of the data is dropped.
    void escribir(const QByteArray &datos)
    {
        qsizetype hecho = 0;
        while (hecho < datos.size() && !m_fin) {
            const ssize_t n =
                ::write(m_maestro, datos.constData() + hecho, size_t(datos.size() - hecho));
            if (n > 0) {
                hecho += n;
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{m_maestro, POLLOUT, 0};
                ::poll(&p, 1, 50);
            } else {
                return;
            }
        }
    }

    void responder()
    {
        ++m_sondeos;
        if (m_caida)
            return;
        QString registro;
        std::optional<Fallo> fallo;
        {
            // The lock covers only the two queues and is released before writing, which may take
            // long, so the test can go on calling guardar() and pendientes(). The reading is
            // copied, not removed: only reconocer() takes it out.
            std::lock_guard bloqueo(m_mutex);
            if (!m_lecturas.empty())
                registro = m_lecturas.front();
            if (!m_fallos.empty()) {
                fallo = m_fallos.front();
                m_fallos.pop_front();
            }
        }
        // With nothing to hand over, the other make sends a lone ACK, while DORLET frames the
        // empty message as "01M00FC". Both read as Respuesta::Tipo::Vacia.
        QByteArray trama =
            (registro.isEmpty() && m_marca == Marca::Otra ? QString(QChar(ACK))
                                                          : ComponerTrama(m_marca, registro))
                .toLatin1();
        if (!fallo || *fallo == Fallo::Ninguno) {
            escribir(trama);
            return;
        }
        switch (*fallo) {
        case Fallo::Ninguno:
            break;
        case Fallo::Basura: {
            QByteArray basura(200, Qt::Uninitialized);
            for (char &c : basura)
                c = char(QRandomGenerator::global()->bounded(256));
            escribir(basura);
            break;
        }
        case Fallo::Truncada:
            // Three bytes take the ETX, the check and the last character of the message from the
            // other make, and "FC" with the last check digit from DORLET. Either way no complete
            // frame is left.
            escribir(trama.left(trama.size() - 3));
            break;
        case Fallo::ControlErroneo:
            // In a DORLET frame the last check digit stands before "FC", three from the end; in
            // the other make the check is the last byte. Flipping the lowest bit keeps a digit a
            // digit ("4" becomes "5"), so only the value of the check is wrong.
            trama[trama.size() - (m_marca == Marca::Dorlet ? 3 : 1)] ^= 1;
            escribir(trama);
            break;
        case Fallo::Enorme:
            // The record is left out: the 65536 sevens exceed kLongitudMaximaMensaje, so the frame
            // is refused for its length although its check is right.
            escribir(ComponerTrama(m_marca, QString(65536, u'7')).toLatin1());
            break;
        case Fallo::Troceada:
            for (int i = 0; i < 3; ++i) {
                // The size is rounded up so that three pieces cover the frame: a plain clocking of
                // 18 characters makes 23 bytes in the other make, sent as 8, 8 and 7.
                const qsizetype trozo = (trama.size() + 2) / 3;
                escribir(trama.mid(i * trozo, trozo));
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
            break;
        case Fallo::AckPerdido:
            // The frame itself is sound, so the module can store the reading; the terminal then
            // ignores the acknowledgement and sends the same reading at the next poll. This is how
            // a repeated reading is produced.
            m_ackPerdido = true;
            escribir(trama);
            break;
        }
    }

    // The order of the tests matters. A dropped line ignores everything, and an acknowledgement
    // lost through AckPerdido is not counted towards the cut. Only one that passes all three tests
    // removes the oldest reading.
    void reconocer()
    {
        if (m_caida)
            return;
        if (m_ackPerdido) {
            m_ackPerdido = false;
            return;
        }
        // The acknowledgement that brings the count to zero is itself lost: after cortarTras(230),
        // 229 readings are removed and the next one stays although it was acknowledged. A count of
        // zero or less never cuts.
        if (m_cortarTras > 0 && --m_cortarTras == 0) {
            m_caida = true;
            return;
        }
        std::lock_guard bloqueo(m_mutex);
        if (!m_lecturas.empty())
            m_lecturas.pop_front();
    }

    // The terminal's thread. Bytes gather in entrada until they form a whole request, because a
    // read may end in the middle of one. The requests are then handled strictly in order on this
    // thread, so an acknowledgement is never handled while an answer is being written.
    void atender()
    {
        QByteArray entrada;
        char bloque[4096];
        while (!m_fin) {
            if (m_charlar)
                escribir("x");
            pollfd p{m_maestro, POLLIN, 0};
            // The time-out also paces charlar() and sets how soon m_fin is noticed.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(m_maestro, bloque, sizeof bloque);
            // While no one has the slave end open a read may fail; the terminal keeps waiting for
            // the module to open it.
            if (n <= 0)
                continue;
            entrada.append(bloque, n);
            {
                std::lock_guard bloqueo(m_mutex);
                m_recibido.append(bloque, n);
            }
            while (!entrada.isEmpty()) {
                if (m_marca == Marca::Otra) {
                    if (entrada.at(0) == ENQ) {
                        // The ENQ has come without the terminal's character; it stays in entrada
                        // until the next read brings it.
                        if (entrada.size() < 2)
                            break;
                        // A poll for another number is consumed without an answer. Both bytes go
                        // together, so the terminal's character is never taken for a request of
                        // its own.
                        if (entrada.mid(0, 2) == MensajePeticion(m_marca, m_numero).toLatin1())
                            responder();
                        entrada.remove(0, 2);
                        continue;
                    }
                    if (entrada.at(0) == ACK)
                        reconocer();
                } else {
                    if (entrada.startsWith("EXFC")) {
                        responder();
                        entrada.remove(0, 4);
                        continue;
                    }
                    // What has come so far, such as "EX", may be the beginning of a poll, so it is
                    // kept until more bytes decide.
                    if (entrada.size() < 4 && QByteArray("EXFC").startsWith(entrada))
                        break;
                    if (entrada.at(0) == 'O')
                        reconocer();
                }
                // Anything that is not a poll is passed over byte by byte: the "?" before a DORLET
                // poll, a NAK, the bytes of command frames, and the acknowledgement just handled.
                entrada.remove(0, 1);
            }
        }
    }

    Marca m_marca;
    int m_numero;
    int m_maestro = -1;
    QString m_ruta;
    // Guards m_lecturas, m_fallos and m_recibido, which the test's thread and the terminal's
    // thread both use. The flags and counters below are atomic instead, so they are read without
    // the lock.
    std::mutex m_mutex;
    std::deque<QString> m_lecturas;
    std::deque<Fallo> m_fallos;
    std::atomic<bool> m_fin{false};
    std::atomic<bool> m_caida{false};
    std::atomic<int> m_cortarTras{-1};
    std::atomic<bool> m_charlar{false};
    std::atomic<int> m_sondeos{0};
    QByteArray m_recibido;
    bool m_ackPerdido = false; // the terminal's thread only
    std::thread m_hilo;
};

} // namespace

// The attendance module on each engine with operators 7 and 8, order 5001 with unit 10 (centre
// TORNO), incidence 3, schedule 5 on calendar 1, and the parameters of terminal 3 on port 2.
// The clock stands at 18:00 on the last day of the cases.
class TerminalesFichajeDb : public BasesDatosDbTest
{
protected:
    static DateTime hora(int h, int m = 0, int s = 0) { return DateTime::encodeTime(h, m, s); }
    // Days are counted from 10 March 2025, a Monday; negative offsets are the days before it.
    static DateTime dia(int desplazamiento = 0)
    {
        return DateTime::encodeDate(2025, 3, 10).addDays(desplazamiento);
    }
    static QVariant valor(DateTime d) { return QVariant::fromValue(d); }

    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // The base class may have skipped the case or failed, and then there may be no database to
        // prepare.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_carpeta.isValid());
        m_almacen = std::make_unique<plat::ScopedRegistryStore>(m_carpeta.path());
        // 18 * 3600 seconds put the clock at 18:00 of dia(), later than the readings of that day
        // in the cases that transfer them.
        m_reloj = std::make_unique<plat::ScopedClock>(dia().addSeconds(18 * 3600));
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        presencia = std::make_unique<TMDPresencia>(&plat::Component::Application(), Sesion());
        // The tables are emptied because the expected results count whole tables and name readings
        // by number from 1.
        for (const char *tabla : {"HORARIO", "CALENDAR", "CALENOPE", "OPERARIO", "UDADINT",
                                  "ORDENF", "INCIDENC", "MARCAJE", "LECTURA", "PARAPRES"}) {
            ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("DELETE FROM ") +
                                                                  QLatin1String(tabla),
                                                              QStringLiteral("Database"))
                            .Correcto);
        }
        db->execute(QStringLiteral("INSERT INTO HORARIO (Numero, TipoHorario, TipoTurno, "
                                   "HoraInicio1, HoraFinal1, HoraInicioParada, HoraFinalParada, "
                                   "NumeroHoras) VALUES (5, 'Fijo', 'Diurno', ?, ?, ?, ?, 8)"),
                    {valor(hora(8)), valor(hora(17)), valor(hora(13)), valor(hora(14))});
        // Fourteen days, from -12 to 1, give a schedule to each day on which the cases have
        // readings, the day after the last one included.
        for (int d = -12; d <= 1; ++d)
            db->execute(QStringLiteral("INSERT INTO CALENDAR (Codigo, Fecha, NumeroHorario) "
                                       "VALUES (1, ?, 5)"),
                        {valor(dia(d))});
        db->execute(QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre, CodigoCalendario) "
                                   "VALUES (7, 'Siete', 1), (8, 'Ocho', 1)"));
        db->execute(QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Descripcion) VALUES "
                                   "(5001, 'Orden')"));
        db->execute(QStringLiteral("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoProceso) "
                                   "VALUES (5001, '10', 'TORNO')"));
        db->execute(QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion) VALUES (3, "
                                   "'Médico')"));
        parametros(QStringLiteral("Otra"));
    }

    // Released in the reverse order of SetUp: the modules go first, while the clock, the registry
    // store and the database session are still there.
    void TearDown() override
    {
        presencia.reset();
        modulo.reset();
        m_reloj.reset();
        m_almacen.reset();
        BasesDatosDbTest::TearDown();
    }

    // Replaces the single row of parameters. The port is disconnected first, since the row
    // describes it, and Parametros is closed so that ParametrosOK does not go on with the deleted
    // row. The inactive list '4, 9' carries a blank on purpose and leaves out terminal 3, which
    // the cases poll.
    void parametros(const QString &TipoTerminal, int DepurarMarcajes = 0)
    {
        presencia->DesconectarPuerto();
        db->execute(QStringLiteral("DELETE FROM PARAPRES"));
        db->execute(QStringLiteral("INSERT INTO PARAPRES (IdRegistro, Puerto, Velocidad, "
                                   "TipoTerminal, TerminalesInactivos, DiasHorizonte, "
                                   "DiasHorizonteHasta, DepurarMarcajes) "
                                   "VALUES (1, 2, 9600, ?, '4, 9', 10, 0, ?)"),
                    {TipoTerminal, DepurarMarcajes});
        presencia->Parametros->Close();
        ASSERT_TRUE(presencia->ParametrosOK());
    }

    // The terminal's line is port 2.
    void conectar(const TerminalSimulado &Terminal)
    {
        // The name COM2 matches Puerto 2 of the parameters, and its value is the path of the slave
        // end. Each new terminal has its own path, so this is called again before it is polled.
        auto &registro = plat::Registry::current();
        registro.createKey(plat::RegistryRoot::LocalMachine, ClaveRegistroPuertosSerie());
        registro.setValue(plat::RegistryRoot::LocalMachine, ClaveRegistroPuertosSerie(),
                          QStringLiteral("COM2"), plat::RegistryValue::fromString(Terminal.ruta()));
    }

    // Writes the record by hand rather than with EscribirRegistroLectura, so trailing fields can
    // be left off. resto begins at the incidence: ";5001;10" is an empty incidence, order 5001 and
    // sequence 10.
    static QString registro(const char *tipo, int operario, DateTime d, DateTime h,
                            const QString &resto = QString())
    {
        return QString::fromLatin1(tipo) + u';' + QString::number(operario) + u';' +
               QDateTime(d.date(), h.time()).toString(QStringLiteral("yyyyMMddHHmmss")) +
               (resto.isEmpty() ? QString() : u';' + resto);
    }

    // Puts a pending reading straight into LECTURA, with no terminal involved. extra holds, in
    // this order, the order number, unit, centre, incidence and sequence; values left off are
    // stored as NULL.
    void lectura(int numero, int operario, DateTime d, DateTime h, const char *tipo = "Indefinido",
                 const QVariantList &extra = {})
    {
        db->execute(QStringLiteral("INSERT INTO LECTURA (Numero, CodigoOperario, Fecha, Hora, "
                                   "TipoMarcaje, MarcajeTraspasado, NumeroOrden, UnidadInterna, "
                                   "CodigoProceso, CodigoIncidencia, NumeroSecuencia) "
                                   "VALUES (?, ?, ?, ?, ?, 'NO', ?, ?, ?, ?, ?)"),
                    {numero, operario, valor(d), valor(h), QString::fromLatin1(tipo),
                     extra.value(0), extra.value(1), extra.value(2), extra.value(3),
                     extra.value(4)});
    }

    // Marks as "reading:kind", in the order of operator, date, time and number.
    QStringList marcas()
    {
        // A mark inserted without a reading shows 0 as its reading number.
        return filas(*db, QStringLiteral("SELECT NumeroLectura, TipoMarcaje FROM MARCAJE ORDER BY "
                                         "CodigoOperario, Fecha, Hora, Numero"))
            .replaceInStrings(QStringLiteral("|"), QStringLiteral(":"));
    }

    QStringList pendientes()
    {
        return filas(*db, QStringLiteral("SELECT Numero FROM LECTURA WHERE MarcajeTraspasado = "
                                         "'NO' ORDER BY Numero"));
    }

    int contar(const QString &sentencia) { return db->execute(sentencia).value(0, 0).toInt(); }

    QTemporaryDir m_carpeta;
    std::unique_ptr<plat::ScopedRegistryStore> m_almacen;
    std::unique_ptr<plat::ScopedClock> m_reloj;
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDPresencia> presencia;
};
INSTANTIATE_FOR_ENGINES(TerminalesFichajeDb);

// 500 clockings of two operators over ten days: 20 plain ones, a fabrication start and end, an
// incidence and two production readings of an order that does not exist, per operator and day.
// The line drops in the middle (the acknowledgement of the reading it was on is lost) and the
// collection runs again; then everything is transferred, twice.
TEST_P(TerminalesFichajeDb, QuinientasLecturasSeRecogenYSeTraspasanSinPerderNiDoblar)
{
    TerminalSimulado terminal(Marca::Otra, 3);
    conectar(terminal);
    // Ten days, two operators and 25 readings each make the 500. The plain ones run from 06:00 to
    // 15:30 every half hour, and the other five fall between 09:01 and 09:05, so no two readings
    // of an operator share a time.
    for (int d = -9; d <= 0; ++d) {
        for (int operario : {7, 8}) {
            for (int i = 0; i < 20; ++i)
                terminal.guardar(registro("E", operario, dia(d), hora(6 + i / 2, i % 2 * 30)));
            terminal.guardar(registro("F", operario, dia(d), hora(9, 1), ";5001;;;10;;;;1"));
            terminal.guardar(registro("P", operario, dia(d), hora(9, 2), ";999"));
            terminal.guardar(registro("I", operario, dia(d), hora(9, 3), "3"));
            terminal.guardar(registro("P", operario, dia(d), hora(9, 4), ";999"));
            terminal.guardar(registro("F", operario, dia(d), hora(9, 5), ";5001;;;10;4;1;;3"));
        }
    }
    ASSERT_EQ(terminal.pendientes(), 500);

    terminal.cortarTras(230);
    // The 230th reading is stored, but its acknowledgement is the one lost. The terminal has
    // removed 229 and so still holds 271.
    EXPECT_EQ(presencia->RecogerLecturas(3), 230);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{"¡No responde el terminal 3! Quedan lecturas por recoger."});
    EXPECT_EQ(terminal.pendientes(), 271);
    presentador->clear();

    terminal.reconectar();
    // The first of the 271 readings is the one already stored: it is acknowledged without being
    // stored or counted again, which leaves 270 new ones.
    EXPECT_EQ(presencia->RecogerLecturas(3), 270);
    EXPECT_EQ(terminal.pendientes(), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM LECTURA"), 500);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM (SELECT DISTINCT CodigoOperario, Fecha, Hora, "
                     "TipoMarcaje FROM LECTURA) x"),
              500);

    // The second pass must change nothing. Of the 500 readings, 40 name order 999 (two per
    // operator and day) and give no mark. The other 460 are 200 entries, 200 exits, 20 starts, 20
    // ends and 20 incidences.
    for (int vez = 0; vez < 2; ++vez) {
        presencia->TraspasarMarcajes(0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCAJE"), 460);
        EXPECT_EQ(contar("SELECT COUNT(DISTINCT NumeroLectura) FROM MARCAJE"), 460);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCAJE WHERE TipoMarcaje = 'Entrada'"), 200);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCAJE WHERE TipoMarcaje = 'Salida'"), 200);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCAJE WHERE TipoMarcaje = 'Inicio Trabajo'"), 20);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCAJE WHERE TipoMarcaje = 'Final Trabajo'"), 20);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCAJE WHERE TipoMarcaje = 'Incidencia'"), 20);
        // A reading is flagged exactly when a mark comes from it.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM LECTURA l WHERE MarcajeTraspasado = 'SI' AND "
                         "EXISTS (SELECT 1 FROM MARCAJE m WHERE m.NumeroLectura = l.Numero)"),
                  460);
        // The readings left pending are those of the unknown order, each with its reason, and they
        // are still there after the second transfer.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM LECTURA WHERE MarcajeTraspasado = 'NO' AND "
                         "TipoMarcaje = 'Produccion' AND Observaciones = 'No Existe La Orden'"),
                  40);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM LECTURA WHERE MarcajeTraspasado = 'NO'"), 40);
    }
    // Entries and exits alternate within each operator's day.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCAJE WHERE TipoMarcaje = 'Salida' AND NumeroHorario "
                     "= 5"),
              200);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Garbage, truncated frames, a wrong check character, a frame of 64 KiB, an answer in pieces
// spaced over a round, a lost acknowledgement and a terminal that falls silent, on both makes:
// no reading is lost or doubled.
TEST_P(TerminalesFichajeDb, EntradaDefectuosaNoPierdeNiDoblaLecturas)
{
    using F = TerminalSimulado::Fallo;
    for (Marca marca : {Marca::Otra, Marca::Dorlet}) {
        SCOPED_TRACE(marca == Marca::Dorlet ? "DORLET" : "otra");
        db->execute(QStringLiteral("DELETE FROM LECTURA"));
        ASSERT_NO_FATAL_FAILURE(
            parametros(marca == Marca::Dorlet ? QStringLiteral("DORLET") : QStringLiteral("Otra")));
        presentador->clear();
        TerminalSimulado terminal(marca, 3);
        conectar(terminal);
        for (int i = 0; i < 8; ++i)
            terminal.guardar(registro("E", 7, dia(), hora(8, i)));
        // There are never more than two damaged answers in a row, because three end the
        // collection, as the next step shows. AckPerdido makes the terminal repeat a reading, so a
        // total of 8 also shows that repeats are not counted.
        for (F f : {F::Basura, F::Truncada, F::Ninguno, F::ControlErroneo, F::Enorme, F::Ninguno,
                    F::Troceada, F::AckPerdido, F::Basura, F::Ninguno, F::Enorme, F::AckPerdido})
            terminal.fallar(f);
        EXPECT_EQ(presencia->RecogerLecturas(3), 8);
        EXPECT_EQ(terminal.pendientes(), 0);
        EXPECT_TRUE(presentador->texts().isEmpty())
            << presentador->texts().join(u'\n').toStdString();

        // Three bad frames in a row end the collection; the reading stays in the terminal.
        terminal.guardar(registro("E", 7, dia(), hora(9)));
        // Exactly three damaged answers are queued, so none is left over to disturb the steps that
        // follow.
        for (F f : {F::ControlErroneo, F::Truncada, F::Basura})
            terminal.fallar(f);
        EXPECT_EQ(presencia->RecogerLecturas(3), 0);
        EXPECT_EQ(terminal.pendientes(), 1);
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos.at(0).startsWith("¡No se pueden leer las lecturas del terminal 3!"))
            << avisos.at(0).toStdString();

        // A silent terminal is given up after its time-outs, and read later.
        presentador->clear();
        // The reading of 09:00 is still in the terminal from the previous step. It survives the
        // silence and is the one collected when the terminal answers again, which makes 8 + 1 = 9
        // rows.
        terminal.callar(true);
        EXPECT_EQ(presencia->RecogerLecturas(3), 0);
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);
        terminal.callar(false);
        EXPECT_EQ(presencia->RecogerLecturas(3), 1);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM LECTURA"), 9);
        // Each reading has its own time, so 9 different times in 9 rows mean that none was stored
        // twice.
        EXPECT_EQ(contar("SELECT COUNT(DISTINCT Hora) FROM LECTURA"), 9);

        // An inactive terminal is not polled.
        terminal.guardar(registro("E", 7, dia(), hora(10)));
        // Terminal 4 is in the inactive list that parametros() writes.
        EXPECT_EQ(presencia->RecogerLecturas(4), 0);
        EXPECT_EQ(terminal.pendientes(), 1);
        // The port is closed before the terminal at its other end is destroyed; the next make
        // begins with a new line.
        presencia->DesconectarPuerto();
    }
}

// The plain clockings pair up per operator and day from that day's last presence mark: a missed
// clocking leaves its day's last reading pending and does not turn the next day around.
TEST_P(TerminalesFichajeDb, EntradasYSalidasSeEmparejanPorDiaDesdeLaUltimaPresencia)
{
    // Day -2: 08:00 12:00 13:00 17:00; day -1: 08:00 12:00 13:00 (the exit was missed);
    // day 0: an entry marked at the Terminal at 07:58, then readings 12:00 13:00 17:00.
    int n = 0;
    // The readings are numbered as they are inserted: 1 to 4 on day -2, 5 to 7 on day -1, 8 to 10
    // on day 0, and 11 for operator 8.
    for (int h : {8, 12, 13, 17})
        lectura(++n, 7, dia(-2), hora(h));
    for (int h : {8, 12, 13})
        lectura(++n, 7, dia(-1), hora(h));
    // This mark has no reading, so it appears as "0:Entrada". It is the day's last presence, and
    // for that reason the reading of 12:00 (number 8) becomes an exit and not an entry.
    db->execute(QStringLiteral("INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, "
                               "TipoMarcaje) VALUES (900, 7, ?, ?, 'Entrada')"),
                {valor(dia()), valor(hora(7, 58))});
    for (int h : {12, 13, 17})
        lectura(++n, 7, dia(), hora(h));
    // Another operator's reading between them changes nothing.
    lectura(++n, 8, dia(-1), hora(10));

    // Only operator 7 is transferred, so reading 11 stays pending whatever its pairing; a 0 here
    // takes all the operators, as other cases do.
    presencia->TraspasarMarcajes(7);
    EXPECT_EQ(marcas(),
              QStringList({"1:Entrada", "2:Salida", "3:Entrada", "4:Salida", "5:Entrada",
                           "6:Salida", "0:Entrada", "8:Salida", "9:Entrada", "10:Salida"}));
    // Reading 7, the 13:00 of day -1, has no partner in its day. Day 0 is paired without regard to
    // it.
    EXPECT_EQ(pendientes(), QStringList({"7", "11"}));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    // The missed exit arrives: the day's pending reading pairs with it.
    lectura(++n, 7, dia(-1), hora(17));
    presencia->TraspasarMarcajes(7);
    EXPECT_EQ(pendientes(), QStringList({"11"}));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCAJE WHERE NumeroLectura = 7 AND TipoMarcaje = "
                     "'Entrada'"),
              1);
}

// A mark that cannot be written is told, and its readings stay pending without a flag, while
// the rest of the run goes on; once it can be written the next run takes them.
TEST_P(TerminalesFichajeDb, UnMarcajeQueFallaSeAvisaYSusLecturasQuedanPendientes)
{
    for (int i = 0; i < 4; ++i)
        lectura(i + 1, 7, dia(), hora(8 + i));
    lectura(5, 7, dia(), hora(15), "Fabricacion", {5001, "10"});
    lectura(6, 7, dia(), hora(16), "Fabricacion", {5001, "10"});
    lectura(7, 7, dia(), hora(16, 30), "Incidencia", {QVariant(), QVariant(), QVariant(), 3});
    // The trigger refuses the mark of reading 2, the second of a presence pair, and of reading 6,
    // the end of a work pair. In both cases the first mark of the pair has no obstacle of its own.
    // The first text is for SQLite and the second for PostgreSQL.
    ASSERT_NO_FATAL_FAILURE(runNative(
        "CREATE TRIGGER bloqueo BEFORE INSERT ON MARCAJE WHEN NEW.NumeroLectura IN (2, 6) "
        "BEGIN SELECT RAISE(ABORT, 'marcaje bloqueado'); END",
        "CREATE FUNCTION $S.bloqueo() RETURNS trigger LANGUAGE plpgsql AS "
        "$$BEGIN RAISE EXCEPTION 'marcaje bloqueado'; END$$; "
        "CREATE TRIGGER bloqueo BEFORE INSERT ON $S.marcaje FOR EACH ROW "
        "WHEN (NEW.numerolectura IN (2, 6)) EXECUTE FUNCTION $S.bloqueo()"));

    presencia->TraspasarMarcajes(0);
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 2) << avisos.join(u'\n').toStdString();
    EXPECT_TRUE(avisos.at(0).startsWith("¡Imposible grabar el marcaje de la lectura número 2!"));
    EXPECT_TRUE(avisos.at(1).startsWith("¡Imposible grabar el marcaje de la lectura número 6!"));
    // Neither 1 nor 5 has a mark, although only 2 and 6 were refused: a pair is written whole or
    // not at all. The pair 3 and 4 and the incidence 7 go through after the failure.
    EXPECT_EQ(marcas(), QStringList({"3:Entrada", "4:Salida", "7:Incidencia"}));
    EXPECT_EQ(pendientes(), QStringList({"1", "2", "5", "6"}));

    ASSERT_NO_FATAL_FAILURE(
        runNative("DROP TRIGGER bloqueo", "DROP TRIGGER bloqueo ON $S.marcaje"));
    presentador->clear();
    presencia->TraspasarMarcajes(0);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_TRUE(pendientes().isEmpty());
    // The three marks of the first run and the four of the pairs that had been held back.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCAJE"), 7);
}

// Fabrication readings pair by unit, or by centre without one, passing over other readings; a
// start whose end belongs to another operator stays pending; an unknown order or incidence
// leaves its reason; when that reason cannot be written the dispatch stops there.
TEST_P(TerminalesFichajeDb, ReparteLecturasDeTrabajoEIncidencia)
{
    const QVariant n;
    // Readings 1 and 3 pair through unit 10 although their centres differ (PRENSA and OTRO), so
    // the centre does not count when there is a unit. Readings 2 and 4 have no unit and pair
    // through the centre TORNO, passing over 3.
    lectura(1, 7, dia(), hora(8), "Fabricacion", {5001, "10", "PRENSA"});
    lectura(2, 7, dia(), hora(9), "Fabricacion", {5001, n, "TORNO"});
    lectura(3, 7, dia(), hora(10), "Fabricacion", {5001, "10", "OTRO"});
    lectura(4, 7, dia(), hora(11), "Fabricacion", {5001, n, "TORNO"});
    // Readings 5 and 6 agree in order and unit, but their operators are 7 and 8, so both stay
    // pending.
    lectura(5, 7, dia(), hora(12), "Fabricacion", {5001, "10"});
    lectura(6, 8, dia(), hora(13), "Fabricacion", {5001, "10"});
    // Incidence 99 and order 7777 are not among the rows of SetUp, which has only incidence 3 and
    // order 5001.
    lectura(7, 8, dia(), hora(14), "Incidencia", {n, n, n, 99});
    lectura(8, 8, dia(), hora(15), "Fabricacion", {7777, n, "TORNO"});
    presencia->TraspasarMarcajes(0);
    EXPECT_EQ(marcas(), QStringList({"1:Inicio Trabajo", "2:Inicio Trabajo", "3:Final Trabajo",
                                     "4:Final Trabajo"}));
    EXPECT_EQ(pendientes(), QStringList({"5", "6", "7", "8"}));
    // Only the readings that name something unknown get a remark; 5 and 6, which merely lack a
    // partner, stay pending without one.
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT Numero, Observaciones FROM LECTURA WHERE "
                                        "Observaciones <> '' ORDER BY Numero")),
              QStringList({"7|Incidencia Inexistente", "8|No Existe La Orden"}));
    EXPECT_FALSE(TMDPresencia::ExisteExtension(QStringLiteral("TraspasarMarcajeAProduccion")));

    // The remark cannot be written: the dispatch stops, the incidence after it is not touched.
    db->execute(QStringLiteral("UPDATE LECTURA SET Observaciones = ''"));
    // Reading 8 keeps its unknown order, so the transfer tries to write a remark, which the
    // trigger below refuses. Reading 9 is a valid incidence an hour later and would become a mark
    // if the dispatch went on.
    db->execute(QStringLiteral("DELETE FROM LECTURA WHERE Numero <> 8"));
    lectura(9, 8, dia(), hora(16), "Incidencia", {n, n, n, 3});
    ASSERT_NO_FATAL_FAILURE(
        runNative("CREATE TRIGGER bloqueo BEFORE UPDATE ON LECTURA WHEN NEW.Observaciones <> '' "
                  "BEGIN SELECT RAISE(ABORT, 'lectura bloqueada'); END",
                  "CREATE FUNCTION $S.bloqueo() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$BEGIN RAISE EXCEPTION 'lectura bloqueada'; END$$; "
                  "CREATE TRIGGER bloqueo BEFORE UPDATE ON $S.lectura FOR EACH ROW "
                  "WHEN (NEW.observaciones <> '') EXECUTE FUNCTION $S.bloqueo()"));
    presentador->clear();
    presencia->TraspasarMarcajes(0);
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.at(0).contains("Se detiene el traspaso")) << avisos.at(0).toStdString();
    EXPECT_EQ(pendientes(), QStringList({"8", "9"}));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM MARCAJE WHERE NumeroLectura = 9"), 0);
}

// Production readings of the order tables pair by order and sequence into work marks, passing
// over another sequence's reading; an operation or order that does not exist leaves its reason;
// the pair then becomes its posted production report.
TEST_P(TerminalesFichajeDb, LecturasDeProduccionSeVuelvenMarcajesYPartes)
{
    for (const char *tabla :
         {"ORDEN", "OORDEN", "CORDEN", "PARTE", "PARTMAT", "BONO", "PARAPROD", "PARAPRIM",
          "PARAALMA", "LPEDIDOC", "ARTICULO", "MOVIMTO", "PROCESO"}) {
        ASSERT_TRUE(DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("DELETE FROM ") +
                                                              QLatin1String(tabla),
                                                          QStringLiteral("Database"))
                        .Correcto);
    }
    db->execute(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, CodigoAlmacen) "
                               "VALUES (6001, 'EJE', '')"));
    // The order has operations at sequences 10 and 20 only, so sequence 5 is unknown, while
    // sequence 0 needs no row here.
    db->execute(QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, "
                               "CodigoComponente, NumeroOperacion, Cantidad, CodigoProceso) "
                               "VALUES (6001, 10, 'EJE', 10, 50, 'TORNO'), "
                               "(6001, 20, 'EJE', 20, 50, 'TORNO')"));
    db->execute(QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, TarifaCTS) VALUES "
                               "('TORNO', 'Torno', 25)"));

    TerminalSimulado terminal(Marca::Otra, 3);
    conectar(terminal);
    // The terminal hands over its oldest reading first, so the readings are stored as 1 to 7 in
    // this order. 1 and 3 are the pair of sequence 10, with the reading of sequence 20 between
    // them, and 6 and 7 are the pair of operator 8 at sequence 0.
    terminal.guardar(registro("P", 7, dia(), hora(9), ";6001;10"));
    terminal.guardar(registro("P", 7, dia(), hora(9, 30), ";6001;20"));
    terminal.guardar(registro("P", 7, dia(), hora(11), ";6001;10;;;12;2;;3"));
    terminal.guardar(registro("P", 7, dia(), hora(11, 5), ";6001;5"));
    terminal.guardar(registro("P", 7, dia(), hora(11, 10), ";7777;0"));
    terminal.guardar(registro("P", 8, dia(), hora(12), ";6001;0"));
    terminal.guardar(registro("P", 8, dia(), hora(14), ";6001;0;;;4;;;2"));
    ASSERT_EQ(presencia->RecogerLecturas(3), 7);
    presencia->TraspasarMarcajes(0);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    // The start marks have zero pieces and no progress; the quantities come with the closing
    // reading, 12 good and 2 defective in reading 3.
    const QStringList esperadas = {"1|Inicio Trabajo|6001|10|0|0|",
                                   "3|Final Trabajo|6001|10|12|2|3", "6|Inicio Trabajo|6001|0|0|0|",
                                   "7|Final Trabajo|6001|0|4|0|2"};
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT l.Numero, m.TipoMarcaje, m.NumeroOrden, "
                                        "m.NumeroSecuencia, m.PiezasBuenas, m.PiezasDefectuosas, "
                                        "m.GradoAvance FROM MARCAJE m JOIN LECTURA l ON "
                                        "l.Numero = m.NumeroLectura ORDER BY l.Numero")),
              esperadas);
    // Reading 2 has a known operation but no partner, so it is pending without a remark, unlike 4
    // and 5.
    EXPECT_EQ(pendientes(), QStringList({"2", "4", "5"}));
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT Numero, Observaciones FROM LECTURA WHERE "
                                        "Observaciones <> '' ORDER BY Numero")),
              QStringList({"4|No Existe la Orden/Secuencia", "5|No Existe La Orden"}));

    // The pair of sequence 10 becomes its report, posted by the production module.
    db->execute(QStringLiteral("INSERT INTO PARAPROD (IdRegistro, TipoCalculoCostes, "
                               "SolicitarDtoMateriales) VALUES (1, 'A Precio Standard', 'NO')"));
    db->execute(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, "
                               "ControlNumeroLote, ControlVersion, ControlUbicaciones) VALUES "
                               "(1, 'NO', 'NO', 'NO', 'NO')"));
    ModuloSistemaAlmacen().InstalarServicios();
    TMDAlmacen almacen(&plat::Component::Application(), Sesion());
    ModuloSistemaProduccion().InstalarServicios();
    TMDProduccion produccion(&plat::Component::Application(), Sesion());
    // The numbers of the marks are not fixed by the case, so each is looked up through the reading
    // it came from.
    const auto marca = [this](int lectura) {
        return db
            ->execute(QStringLiteral("SELECT Numero FROM MARCAJE WHERE NumeroLectura = ?"),
                      {lectura})
            .value(0, 0)
            .toInt();
    };
    // The start goes first and the end second. From 09:00 to 11:00 the report takes its 2 hours,
    // and it carries the pieces and the progress of the end mark.
    presencia->TraspasarMarcajeAProduccion(marca(1), marca(3), QString());
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT CodigoOperario, NumeroOrden, NumeroSecuencia, "
                                        "CodigoProceso, CantidadTerminada, CantidadDefectuosas, "
                                        "TiempoEjecucion, GradoAvance, CodigoComponente FROM "
                                        "PARTE")),
              QStringList({"7|6001|10|TORNO|12|2|2|3|EJE"}));
    // Only the two marks of the report are flagged; the pair at sequence 0 waits for its own.
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT NumeroLectura, TraspasadoProduccion FROM "
                                        "MARCAJE ORDER BY NumeroLectura")),
              QStringList({"1|SI", "3|SI", "6|NO", "7|NO"}));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// The copy check compares whole date-times: a window across midnight finds the reading on the
// other day; DepurarMarcajes 0 finds nothing.
TEST_P(TerminalesFichajeDb, CopiaDeMarcajeComparaFechaYHoraEnteras)
{
    lectura(1, 7, dia(), hora(10, 1));
    lectura(2, 7, dia(1), hora(0, 0, 30));
    ASSERT_NO_FATAL_FAILURE(parametros(QStringLiteral("Otra"), 90));
    struct Caso
    {
        DateTime fecha;
        DateTime hora;
        const char *tipo;
        bool copia;
    };
    // With a window of 90 seconds around 10:01:00, 09:59:30 is exactly 90 away and counts, while
    // 09:59:29 and 10:02:31 are 91 away and do not. 23:59:30 is 60 seconds before the reading of
    // the next day at 00:00:30. A different kind is not a copy, and neither is the same time on
    // another day.
    const Caso casos[] = {
        {dia(), hora(10), "Indefinido", true},        {dia(), hora(9, 59, 29), "Indefinido", false},
        {dia(), hora(9, 59, 30), "Indefinido", true}, {dia(), hora(10, 2, 31), "Indefinido", false},
        {dia(), hora(10), "Incidencia", false},       {dia(), hora(23, 59, 30), "Indefinido", true},
        {dia(1), hora(0, 1, 59), "Indefinido", true}, {dia(1), hora(10, 1), "Indefinido", false},
        {dia(-1), hora(10, 1), "Indefinido", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(presencia->HayCopiaMarcaje(7, c.fecha, c.hora, QString::fromLatin1(c.tipo)),
                  c.copia)
            << c.fecha.date().toString().toStdString() << ' '
            << c.hora.time().toString().toStdString() << ' ' << c.tipo;
    // The date, time and kind are exactly those of reading 1, so only the window of 0 can give the
    // negative result.
    ASSERT_NO_FATAL_FAILURE(parametros(QStringLiteral("Otra"), 0));
    EXPECT_FALSE(presencia->HayCopiaMarcaje(7, dia(), hora(10, 1), QStringLiteral("Indefinido")));
}

// The commands reach the line as each make frames them; a poll made from inside another is
// refused; a terminal that never falls silent is cut at the answer's bound.
TEST_P(TerminalesFichajeDb, OrdenesYSondeosEnLaLinea)
{
    // A Sunday, with hour, minute, day and month of one digit, shows both the padding with zeros
    // and the last weekday digit, 6.
    const DateTime domingo = DateTime::fromDateTime(QDate(2027, 3, 7), QTime(9, 5));
    const QString tarjeta = MensajeTarjeta(1234);
    for (Marca marca : {Marca::Otra, Marca::Dorlet}) {
        SCOPED_TRACE(marca == Marca::Dorlet ? "DORLET" : "otra");
        ASSERT_NO_FATAL_FAILURE(
            parametros(marca == Marca::Dorlet ? QStringLiteral("DORLET") : QStringLiteral("Otra")));
        presentador->clear();
        TerminalSimulado terminal(marca, 3);
        conectar(terminal);
        EXPECT_TRUE(presencia->PonerEnHora(domingo));
        EXPECT_TRUE(presencia->PonerEnFecha(domingo));
        presencia->AlmacenarTarjeta(1234);
        // The nine digits do not fit the card's field, so nothing reaches the line and this call
        // accounts for the single warning expected below.
        presencia->AlmacenarTarjeta(123456789);
        presencia->EnviarReconocimiento(true);
        presencia->EnviarReconocimiento(false);
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);
        // The first DORLET frame is written out in full, so ComponerTrama is not checked only
        // against itself. A "?" goes before the card command in both makes, but before the date
        // only for DORLET. The negative acknowledgement adds a NAK in the other make and nothing
        // for DORLET.
        const QString esperado = marca == Marca::Dorlet
                                     ? QStringLiteral("01MH090504FC?") +
                                           ComponerTrama(marca, QStringLiteral("1609050703276")) +
                                           u'?' + ComponerTrama(marca, tarjeta) + u'O'
                                     : ComponerTrama(marca, QStringLiteral("H0905")) +
                                           ComponerTrama(marca, QStringLiteral("J270307")) + u'?' +
                                           ComponerTrama(marca, tarjeta) + QChar(ACK) + QChar(NAK);
        // The terminal reads on its own thread, so the test waits up to a second (100 times 10 ms)
        // for the last bytes.
        for (int i = 0; i < 100 && terminal.recibido().size() < esperado.size(); ++i)
            QThread::msleep(10);
        EXPECT_EQ(QString::fromLatin1(terminal.recibido()), esperado);
        EXPECT_EQ(presencia->CalcularLCR(QStringLiteral("H0905")),
                  marca == Marca::Dorlet ? QStringLiteral("04") : QStringLiteral("D"));

        // A handler that polls while a poll waits gets nothing, and sends nothing.
        terminal.guardar(registro("E", 7, dia(), hora(8)));
        // The initial text is not empty, so the case also fails if the timer never fires during
        // the outer poll.
        QString interior = QStringLiteral("sin llamar");
        // The timer fires while LeerMarcaje waits for its answer, which requires that wait to go
        // on handling events.
        QTimer::singleShot(20, [&] { interior = presencia->LeerMarcaje(3); });
        const QString respuesta = presencia->LeerMarcaje(3);
        EXPECT_EQ(InterpretarRespuesta(marca, respuesta).mensaje, registro("E", 7, dia(), hora(8)));
        EXPECT_TRUE(interior.isEmpty());
        // The commands above are not polls, so the outer LeerMarcaje accounts for the only one;
        // the inner call put nothing on the line.
        EXPECT_EQ(terminal.sondeos(), 1);

        // Bytes now arrive every 20 ms without end, so waiting for the line to fall silent would
        // never finish; the answer must come back with something in it and within the limit.
        terminal.charlar(true);
        const QString charla = presencia->LeerMarcaje(3);
        terminal.charlar(false);
        EXPECT_FALSE(charla.isEmpty());
        EXPECT_LE(charla.size(), TMDPresencia::kMaximoBytesRespuesta);
        presencia->DesconectarPuerto();
    }
}
