// The clocking terminals' line: its set-up from the attendance parameters, the poll and the
// commands, and the collection of a terminal's readings into LECTURA.
//
// The collection takes one reading at a time: poll, read the answer until it holds a sound frame
// (or the line falls silent), store the reading, and only then acknowledge it. The terminal drops
// a reading only on its acknowledgement, so a reading is never dropped before it is stored; a
// reading stored whose acknowledgement is lost comes again and is recognised in LECTURA (same
// operator, kind, date and time, and terminal) instead of being stored twice.
#include "alta_numerada.h"
#include "modulo_presencia.h"
#include "puerto_serie.h"
#include "terminales_fichaje.h"

#include "common/cp1252.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_sistema.h"
#include "data/database.h"
#include "data/sesion_empresa.h"

#include "base/errors.h"
#include "sql/connection.h"

#include <QElapsedTimer>

#include <exception>

namespace terminales_fichaje_enlace {

using namespace terminales_fichaje;

const QString kSentenciaNumero = QStringLiteral("SELECT MAX(Numero) FROM LECTURA");
const QString kSentenciaAlta = QStringLiteral(
    "INSERT INTO LECTURA (Numero, CodigoOperario, Fecha, Hora, TipoMarcaje, CodigoIncidencia, "
    "NumeroOrden, NumeroSecuencia, CodigoProceso, UnidadInterna, PiezasBuenas, "
    "PiezasDefectuosas, PiezasRecuperables, GradoAvance, Procedencia, MarcajeTraspasado, "
    "Observaciones) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'NO', '')");
const QString kSentenciaRepetida = QStringLiteral(
    "SELECT COUNT(*) FROM LECTURA WHERE CodigoOperario = ? AND Fecha = ? AND Hora = ? AND "
    "TipoMarcaje = ? AND Procedencia = ?");

// Frames that fail in a row before the collection gives up on a terminal.
constexpr int kMaximoFallosSeguidos = 3;
// Readings one collection takes at most (a terminal that never runs out is cut there).
constexpr int kMaximoLecturas = 100000;

// A poll is running: LeerMarcaje lets the event loop run, and a handler that polls again from
// there would read the answer meant for the first poll. One module, main thread: one flag.
bool s_leyendo = false;
// The collection for the transfer is running: a poll may end as soon as a sound frame has come.
bool s_hastaTrama = false;

// Sets a flag for the lifetime of the guard.
struct Guarda
{
    explicit Guarda(bool &Bandera)
        : bandera(Bandera)
    {
        bandera = true;
    }
    ~Guarda() { bandera = false; }
    bool &bandera;
};

QVariant textoNulo(const QString &texto)
{
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

// Where a reading came from, as LECTURA keeps it.
QString procedencia(int NumeroTerminal)
{
    return QStringLiteral("T%1").arg(NumeroTerminal);
}

} // namespace terminales_fichaje_enlace

void TMDPresencia::ConfigurarControlComunicaciones()
{
    const QString puerto = VariantATexto(Parametro(QStringLiteral("Puerto")));
    Serial1->SetPort(PuertoSegunParametro(puerto));
    Serial1->SetBaudrate(
        BaudrateSegunParametro(VariantATexto(Parametro(QStringLiteral("Velocidad")))));
    Serial1->SetParity(ParidadSegunParametro(VariantATexto(Parametro(QStringLiteral("Paridad")))));
    Serial1->SetStopBits(
        BitsStopSegunParametro(VariantATexto(Parametro(QStringLiteral("BitsStop")))));
    Serial1->SetDataBits(
        BitsDatosSegunParametro(VariantATexto(Parametro(QStringLiteral("BitsDatos")))));
    if (!Serial1->Active())
        Serial1->SetActive(true);
    ControlComunicacionesConfigurado = Serial1->Active();
    if (!ControlComunicacionesConfigurado)
        MensajeAviso(QStringLiteral("¡Ha ocurrido un error en la comunicación por el puerto ") +
                     puerto);
}

bool TMDPresencia::DesconectarPuerto()
{
    if (Serial1->Active()) {
        try {
            Serial1->SetActive(false);
        } catch (const std::exception &) {
            return false;
        }
    }
    ControlComunicacionesConfigurado = Serial1->Active();
    return !Serial1->Active();
}

QString TMDPresencia::LeerMarcaje(int NumeroTerminal)
{
    using namespace terminales_fichaje_enlace;
    if (s_leyendo)
        return QString();
    Guarda guarda(s_leyendo);
    if (!ControlComunicacionesConfigurado)
        ConfigurarControlComunicaciones();
    if (!ControlComunicacionesConfigurado)
        return QString();
    const Marca marca =
        MarcaSegunParametro(VariantATexto(Parametro(QStringLiteral("TipoTerminal"))));

    // What an earlier answer left on the line (its tail past a bound, a late reply) would be
    // taken for this one's beginning: it is read and dropped first, within the same bound.
    Serial1->ZapTxQueue();
    Serial1->ZapRxQueue();
    QByteArray trozo;
    for (int leidos = 0; leidos < kMaximoBytesRespuesta && Serial1->ReadString(trozo) > 0;)
        leidos += int(trozo.size());

    if (marca == Marca::Dorlet)
        Serial1->WriteString(QByteArrayLiteral("?"));
    Serial1->WriteString(TextoAAnsi(MensajePeticion(marca, NumeroTerminal)));

    // Rounds of 100 ms; the line is looked at every 10 ms, so a collection made for the
    // transfer (the flag below) ends as soon as a sound frame has come.
    QByteArray respuesta;
    int vacias = 0;
    for (int ronda = 0; ronda < kMaximoRondas && vacias < 3; ++ronda) {
        bool llego = false;
        for (int paso = 0; paso < 10; ++paso) {
            Esperar(10);
            while (respuesta.size() < kMaximoBytesRespuesta && Serial1->ReadString(trozo) > 0) {
                respuesta += trozo.left(kMaximoBytesRespuesta - respuesta.size());
                llego = true;
            }
            if (respuesta.size() >= kMaximoBytesRespuesta)
                return TextoDeAnsi(respuesta);
            if (s_hastaTrama && llego && RespuestaCompleta(marca, TextoDeAnsi(respuesta)))
                return TextoDeAnsi(respuesta);
        }
        vacias = llego ? 0 : vacias + 1;
    }
    return TextoDeAnsi(respuesta);
}

bool TMDPresencia::PonerEnHora(plat::DateTime HoraOrigen)
{
    using namespace terminales_fichaje;
    bool correcto = true;
    if (!ControlComunicacionesConfigurado) {
        ConfigurarControlComunicaciones();
        correcto = ControlComunicacionesConfigurado;
        Esperar(1000);
    }
    const Marca marca =
        MarcaSegunParametro(VariantATexto(Parametro(QStringLiteral("TipoTerminal"))));
    Serial1->WriteString(TextoAAnsi(ComponerTrama(marca, MensajeHora(HoraOrigen))));
    return correcto;
}

bool TMDPresencia::PonerEnFecha(plat::DateTime FechaOrigen)
{
    using namespace terminales_fichaje;
    bool correcto = true;
    if (!ControlComunicacionesConfigurado) {
        ConfigurarControlComunicaciones();
        correcto = ControlComunicacionesConfigurado;
        Esperar(1000);
    }
    const Marca marca =
        MarcaSegunParametro(VariantATexto(Parametro(QStringLiteral("TipoTerminal"))));
    const QString trama = ComponerTrama(marca, MensajeFecha(marca, FechaOrigen));
    if (marca == Marca::Dorlet)
        Serial1->WriteString(QByteArrayLiteral("?"));
    Serial1->WriteString(TextoAAnsi(trama));
    return correcto;
}

void TMDPresencia::AlmacenarTarjeta(qint64 NumeroTarjeta)
{
    using namespace terminales_fichaje;
    const QString mensaje = MensajeTarjeta(NumeroTarjeta);
    if (mensaje.isEmpty()) {
        MensajeAviso(QStringLiteral("¡El número de tarjeta %1 no es válido! Debe tener entre 1 y "
                                    "8 cifras.")
                         .arg(NumeroTarjeta));
        return;
    }
    if (!ControlComunicacionesConfigurado) {
        ConfigurarControlComunicaciones();
        Esperar(1000);
    }
    const Marca marca =
        MarcaSegunParametro(VariantATexto(Parametro(QStringLiteral("TipoTerminal"))));
    Serial1->WriteString(QByteArrayLiteral("?"));
    Serial1->WriteString(TextoAAnsi(ComponerTrama(marca, mensaje)));
    Esperar(100);
}

void TMDPresencia::EnviarReconocimiento(bool Bueno)
{
    using namespace terminales_fichaje;
    const Marca marca =
        MarcaSegunParametro(VariantATexto(Parametro(QStringLiteral("TipoTerminal"))));
    const QString reconocimiento = Reconocimiento(marca, Bueno);
    if (!reconocimiento.isEmpty())
        Serial1->WriteString(TextoAAnsi(reconocimiento));
}

bool TMDPresencia::EsReconocimiento(const QString &Mensaje)
{
    return terminales_fichaje::EsReconocimiento(Mensaje);
}

QString TMDPresencia::CalcularLCR(const QString &Mensaje)
{
    using namespace terminales_fichaje;
    return terminales_fichaje::CalcularLCR(
        MarcaSegunParametro(VariantATexto(Parametro(QStringLiteral("TipoTerminal")))), Mensaje);
}

bool TMDPresencia::EsTerminalInactivo(int NumeroTerminal)
{
    return terminales_fichaje::TerminalEnLista(
        VariantATexto(Parametro(QStringLiteral("TerminalesInactivos"))), NumeroTerminal);
}

void TMDPresencia::Serial1Error(TSerial &Sender)
{
    MensajeAviso(QStringLiteral("Ha ocurrido un error en la comunicación Serie. Código = ") +
                 QString::number(Sender.ErrorCode()) + QStringLiteral("; Texto = ") +
                 TSerial::TextoError(Sender.ErrorCode()));
}

int TMDPresencia::RecogerLecturas(int NumeroTerminal)
{
    using namespace terminales_fichaje_enlace;
    if (EsTerminalInactivo(NumeroTerminal))
        return 0;
    const Marca marca =
        MarcaSegunParametro(VariantATexto(Parametro(QStringLiteral("TipoTerminal"))));
    const QString origen = procedencia(NumeroTerminal);
    const QString numero = QString::number(NumeroTerminal);
    int guardadas = 0;
    int fallos = 0;
    QString motivo;
    while (guardadas < kMaximoLecturas) {
        QString respuesta;
        {
            Guarda hastaTrama(s_hastaTrama);
            respuesta = LeerMarcaje(NumeroTerminal);
        }
        const Respuesta r = InterpretarRespuesta(marca, respuesta);
        if (r.tipo == Respuesta::Tipo::Vacia)
            return guardadas;
        if (r.tipo == Respuesta::Tipo::Nada) {
            MensajeAviso(QStringLiteral("¡No responde el terminal %1! Quedan lecturas por recoger.")
                             .arg(numero));
            return guardadas;
        }
        QString motivoRegistro;
        const std::optional<terminales_fichaje::Lectura> lectura =
            r.tipo == Respuesta::Tipo::Mensaje ? LeerRegistroLectura(r.mensaje, &motivoRegistro)
                                               : std::nullopt;
        if (!lectura) {
            motivo = r.tipo == Respuesta::Tipo::Mensaje ? motivoRegistro : r.motivo;
            EnviarReconocimiento(false);
            if (++fallos >= kMaximoFallosSeguidos) {
                MensajeAviso(
                    QStringLiteral("¡No se pueden leer las lecturas del terminal %1! Motivo: %2.")
                        .arg(numero, motivo));
                return guardadas;
            }
            continue;
        }
        fallos = 0;

        // Stored (or found stored already) before it is acknowledged.
        try {
            plat::sql::Connection &conexion = Sesion().Conexion();
            const QVariantList clave = {
                lectura->CodigoOperario, QVariant::fromValue(lectura->Fecha),
                QVariant::fromValue(lectura->Hora), lectura->TipoMarcaje, origen};
            const bool repetida =
                conexion.execute(kSentenciaRepetida, clave).value(0, 0).toInt() > 0 ||
                HayCopiaMarcaje(lectura->CodigoOperario, lectura->Fecha, lectura->Hora,
                                lectura->TipoMarcaje);
            if (!repetida) {
                const ResultadoAltaNumerada alta = AltaNumerada(
                    conexion, kSentenciaNumero, kSentenciaAlta,
                    {QVariant(), lectura->CodigoOperario, QVariant::fromValue(lectura->Fecha),
                     QVariant::fromValue(lectura->Hora), lectura->TipoMarcaje,
                     lectura->CodigoIncidencia, lectura->NumeroOrden, lectura->NumeroSecuencia,
                     textoNulo(lectura->CodigoProceso), textoNulo(lectura->UnidadInterna),
                     lectura->PiezasBuenas, lectura->PiezasDefectuosas, lectura->PiezasRecuperables,
                     textoNulo(lectura->GradoAvance), origen});
                if (alta.Numero == 0)
                    throw plat::Error(alta.Motivo.isEmpty()
                                          ? QStringLiteral("no hay número de lectura libre")
                                          : alta.Motivo);
                ++guardadas;
            }
        } catch (const std::exception &error) {
            EnviarReconocimiento(false);
            MensajeAviso(
                QStringLiteral("¡No se ha podido guardar una lectura del terminal %1! Queda en "
                               "el terminal.\r\nMotivo: ")
                    .arg(numero) +
                QString::fromUtf8(error.what()));
            return guardadas;
        }
        EnviarReconocimiento(true);
    }
    return guardadas;
}
