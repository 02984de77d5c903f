// The clocking terminals' frames, both makes. The first byte picks the make and the use of the
// rest, as the line carries it (a byte a character of the ANSI code page):
//   - as an answer: reading it ends; a frame found reads back equal once framed again, and
//     makes the answer complete; its message, when it is a reading record, is written back as
//     a record that reads equal;
//   - as a message that holds nothing that ends a frame: framed, it reads back as the same
//     message, alone and after noise.
#include "fuzz_support.h"

#include "terminales_fichaje.h"

#include "common/cp1252.h"

namespace {

using namespace terminales_fichaje;

QString mostrar(const QString &texto)
{
    return QString::fromLatin1(TextoAAnsi(texto).toPercentEncoding(";"));
}

bool mismaLectura(const Lectura &a, const Lectura &b)
{
    return a.CodigoOperario == b.CodigoOperario && a.Fecha == b.Fecha && a.Hora == b.Hora &&
           a.TipoMarcaje == b.TipoMarcaje && a.CodigoIncidencia == b.CodigoIncidencia &&
           a.NumeroOrden == b.NumeroOrden && a.NumeroSecuencia == b.NumeroSecuencia &&
           a.CodigoProceso == b.CodigoProceso && a.UnidadInterna == b.UnidadInterna &&
           a.PiezasBuenas == b.PiezasBuenas && a.PiezasDefectuosas == b.PiezasDefectuosas &&
           a.PiezasRecuperables == b.PiezasRecuperables && a.GradoAvance == b.GradoAvance;
}

void comprobarRegistro(const QString &mensaje)
{
    const std::optional<Lectura> lectura = LeerRegistroLectura(mensaje);
    if (!lectura)
        return;
    const QString escrito = EscribirRegistroLectura(*lectura);
    const std::optional<Lectura> releida = LeerRegistroLectura(escrito);
    if (!releida || !mismaLectura(*lectura, *releida))
        fuzz::falla("la lectura escrita no se lee igual",
                    mostrar(mensaje) + u'\n' + mostrar(escrito));
}

void comoRespuesta(Marca marca, const QString &texto)
{
    const Respuesta respuesta = InterpretarRespuesta(marca, texto);
    if (respuesta.tipo != Respuesta::Tipo::Mensaje)
        return;
    if (!RespuestaCompleta(marca, texto))
        fuzz::falla("una respuesta con trama no está completa", mostrar(texto));
    const Respuesta otra = InterpretarRespuesta(marca, ComponerTrama(marca, respuesta.mensaje));
    if (otra.tipo != Respuesta::Tipo::Mensaje || otra.mensaje != respuesta.mensaje)
        fuzz::falla("el mensaje leído, enmarcado de nuevo, no se lee igual",
                    mostrar(texto) + u'\n' + mostrar(respuesta.mensaje));
    comprobarRegistro(respuesta.mensaje);
}

void comoMensaje(Marca marca, const QString &mensaje)
{
    if (mensaje.isEmpty() || mensaje.size() > kLongitudMaximaMensaje)
        return;
    // What ends a frame cannot stand in its message: ETX for the other make; for DORLET an
    // "FC" whose digits before it agree with the message before them (then the frame is
    // shorter, with the same bytes).
    if (mensaje.contains(marca == Marca::Dorlet ? QStringLiteral("FC") : QString(QChar(ETX))))
        return;
    const QString trama = ComponerTrama(marca, mensaje);
    for (const QString &respuesta : {trama, QStringLiteral("ruido") + trama}) {
        const Respuesta leida = InterpretarRespuesta(marca, respuesta);
        if (leida.tipo != Respuesta::Tipo::Mensaje || leida.mensaje != mensaje)
            fuzz::falla("el mensaje enmarcado no se lee igual",
                        mostrar(mensaje) + u'\n' + mostrar(respuesta) + u'\n' +
                            mostrar(leida.mensaje) + u'\n' + leida.motivo);
    }
    comprobarRegistro(mensaje);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Marca marca = (data[0] & 1) ? Marca::Dorlet : Marca::Otra;
    const QString texto = TextoDeAnsi(fuzz::bytes(data + 1, size - 1));
    if (data[0] & 2)
        comoMensaje(marca, texto);
    else
        comoRespuesta(marca, texto);
    return 0;
}
