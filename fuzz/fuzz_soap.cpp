// ClienteSoap::Leer on any answer body: it ends with a result or an ErrorSoap, never with another
// failure; and an answer it read, written back as an envelope, reads again to the same envelope
// (the writer and the reader of the frame agree on every kind of value).
#include "fuzz_support.h"

#include "soap_cliente.h"
#include "soap_xml.h"

#include <QXmlStreamWriter>

#include <exception>

namespace {

using namespace soap;

// Builds one small service description in memory, feeds the input to the SOAP client as an answer
// from that service, and checks the outcome. Tablas() holds the description, which every input
// shares and nothing changes; the client, its settings and the answers are made anew for each
// input. The entry point takes its choices from the first byte, reads the rest with
// ClienteSoap::Leer, and passes a successful result through Sobre, Leer and Sobre again. A broken
// property ends in fuzz::falla, which aborts the process.
const QString kEspacio = QStringLiteral("urn:fuzz");

// Members are initialised in the order they are declared, and later ones use earlier ones:
// Resultado takes Estado and Linea, Servicio takes Resultado and the addresses of Cabecera and
// Detalle. Moving a member above one it uses would read an object not yet built.
struct Tabla
{
    Enumeracion Estado{.Nombre = QStringLiteral("Estado"),
                       .Espacio = kEspacio,
                       .Valores = {{QStringLiteral("esAlta"), QStringLiteral("Alta")},
                                   {QStringLiteral("esBaja"), QString()}}};
    Tipo Linea{DefTipo{
        .Nombre = QStringLiteral("Linea"),
        .Espacio = kEspacio,
        .Miembros = {
            Miembro::De(QStringLiteral("id"), Clase::Entero).Con(Atributo | Opcional),
            Miembro::Texto(QStringLiteral("texto")).Opcional(),
            Miembro::De(QStringLiteral("importe"), Clase::Decimal).Opcional().Con(Anulable)}}};
    Tipo Cabecera{DefTipo{.Nombre = QStringLiteral("Sesion"),
                          .Espacio = kEspacio,
                          .Miembros = {Miembro::Texto(QStringLiteral("clave")).Opcional()},
                          .Cabecera = true}};
    Tipo Detalle{DefTipo{.Nombre = QStringLiteral("Motivo"),
                         .Espacio = kEspacio,
                         .Miembros = {Miembro::Texto(QStringLiteral("codigo")).Opcional()}}};
    // Each member is marked Opcional, so the definition demands none of them. A Clase or flag
    // without a member here is not exercised by this target.
    Tipo Resultado{
        DefTipo{.Nombre = QStringLiteral("Resultado"),
                .Espacio = kEspacio,
                .Miembros = {
                    Miembro::Texto(QStringLiteral("texto")).Opcional(),
                    Miembro::De(QStringLiteral("entero"), Clase::Entero).Opcional(),
                    Miembro::De(QStringLiteral("largo"), Clase::EnteroLargo).Opcional(),
                    Miembro::De(QStringLiteral("corto"), Clase::Entero16).Opcional(),
                    Miembro::De(QStringLiteral("logico"), Clase::Booleano).Opcional(),
                    Miembro::De(QStringLiteral("real"), Clase::Doble).Opcional(),
                    Miembro::De(QStringLiteral("decimal"), Clase::Decimal).Opcional(),
                    Miembro::De(QStringLiteral("momento"), Clase::FechaHora).Opcional(),
                    Miembro::De(QStringLiteral("dia"), Clase::Fecha).Opcional(),
                    Miembro::De(QStringLiteral("hora"), Clase::Hora).Opcional(),
                    Miembro::De(QStringLiteral("datos"), Clase::Bytes).Opcional(),
                    Miembro::DeEnum(QStringLiteral("estado"), Estado).Opcional(),
                    Miembro::De(QStringLiteral("libre"), Clase::Fragmento).Opcional(),
                    Miembro::De(QStringLiteral("cualquiera"), Clase::Cualquiera).Opcional(),
                    Miembro::Texto(QStringLiteral("nulo")).Opcional().Con(Anulable),
                    Miembro::Texto(QStringLiteral("fuera")).Opcional().Con(NoCalificado),
                    Miembro::DeTipo(QStringLiteral("linea"), Linea).Repetido().Opcional(),
                    Miembro::DeTipo(QStringLiteral("lineas"), Linea)
                        .Elementos(QStringLiteral("Linea"))
                        .Opcional(),
                    Miembro::Texto(QStringLiteral("nombres"))
                        .Elementos(QStringLiteral("string"))
                        .Opcional(),
                }}};
    // The order of the operations counts, since the low bit of the input's first byte is the
    // index: 0 is Consultar, 1 is Listar. Cabeceras and Excepciones hold pointers into this same
    // Tabla, so a copy would still point at the members of the original.
    Puerto Servicio{DefPuerto{
        .Nombre = QStringLiteral("ServicioFuzz"),
        .Espacio = kEspacio,
        .EstiloPuerto = Estilo::Documento,
        .Operaciones = {Operacion{.Nombre = QStringLiteral("Consultar"),
                                  .Retorno = {Miembro::DeTipo(QStringLiteral("ConsultarResult"),
                                                              Resultado)
                                                  .Opcional()}},
                        Operacion{.Nombre = QStringLiteral("Listar"),
                                  .Retorno = {Miembro::Texto(QStringLiteral("ListarResult"))
                                                  .Elementos(QStringLiteral("string"))
                                                  .Opcional()}}},
        .Cabeceras = {&Cabecera},
        .Excepciones = {&Detalle}}};
};

const Tabla &Tablas()
{
    // Built on the first call and kept until the process ends, so the pointers inside Servicio and
    // the references taken from it stay valid from one input to the next.
    static const Tabla tabla;
    return tabla;
}

// The answer as a service would send it: the envelope, its known headers and the body's result.
QByteArray Sobre(const RespuestaSoap &Respuesta, const Espacios &Espacios)
{
    QString texto;
    QXmlStreamWriter w(&texto);
    Escritura e{Espacios};
    w.writeStartDocument();
    // Declared before the start element, the prefix goes on Envelope itself and serves Header and
    // Body too.
    w.writeNamespace(kEspacioSobre, QStringLiteral("soap"));
    w.writeStartElement(kEspacioSobre, QStringLiteral("Envelope"));
    w.writeStartElement(kEspacioSobre, QStringLiteral("Header"));
    // An answer without headers still gets an empty Header element, so both writings have the same
    // frame.
    for (const auto &c : Respuesta.Cabeceras)
        EscribirObjeto(w, *c, c->TipoObjeto().Espacio(), c->TipoObjeto().Xml(), e);
    w.writeEndElement();
    w.writeStartElement(kEspacioSobre, QStringLiteral("Body"));
    const Tipo &tipo = Respuesta.Cuerpo->TipoObjeto();
    EscribirObjeto(w, *Respuesta.Cuerpo, tipo.Espacio(), tipo.Xml(), e);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return texto.toUtf8();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One byte for the choices and at least one of body; this also keeps size - 1 from wrapping
    // round.
    if (size < 2)
        return 0;
    const Tabla &t = Tablas();
    // The first byte picks the operation, the status and the Content-Type; the rest is the body.
    const uint8_t eleccion = data[0];
    static const QByteArray tipos[] = {"text/xml; charset=utf-8",
                                       "text/xml",
                                       "text/xml; charset=ISO-8859-1",
                                       "text/xml; charset=utf-16",
                                       "application/soap+xml; charset=\"utf-8\"",
                                       "text/xml; charset=koi8-r",
                                       "text/xml; charset=",
                                       ""};
    // Bit 0 is the operation, bit 1 the status, bits 2 to 4 the Content-Type. For example 0x0F
    // gives Listar, status 500 and tipos[3], the utf-16 one. The masks must match the two
    // operations and eight types, or the index would leave the array.
    const Operacion &op = t.Servicio.Def().Operaciones[eleccion & 1];
    const int estado = (eleccion & 2) ? 500 : 200;
    const QByteArray &tipoContenido = tipos[(eleccion >> 2) & 7];
    const QByteArray cuerpo = fuzz::bytes(data + 1, size - 1);

    AjustesSoap ajustes;
    ClienteSoap cliente(t.Servicio, ajustes);
    RespuestaSoap respuesta;
    try {
        respuesta = cliente.Leer(op, cuerpo, tipoContenido, estado);
    } catch (const ErrorSoap &error) {
        // Refusing the body is a valid outcome, provided the error says something.
        if (error.message().isEmpty())
            fuzz::falla("un error sin mensaje", QString::fromUtf8(cuerpo));
        return 0;
    } catch (const std::exception &error) {
        fuzz::falla("un fallo que no es ErrorSoap", QString::fromUtf8(error.what()));
    }
    // Sobre dereferences Cuerpo, so this has to come first.
    if (!respuesta.Cuerpo)
        fuzz::falla("una respuesta sin cuerpo", QString::fromUtf8(cuerpo));

    // Written back and read again: the same envelope.
    QByteArray primera;
    try {
        primera = Sobre(respuesta, ajustes.EspaciosServicio);
    } catch (const plat::Error &) {
        // A value the reader took that the writer refuses (a character XML cannot carry).
        return 0;
    }
    RespuestaSoap otra;
    try {
        // Type and status are fixed here, whatever the first byte chose, because Sobre always
        // encodes as UTF-8. A refusal is now a failure: the client must read what its own writer
        // produced.
        otra = cliente.Leer(op, primera, "text/xml; charset=utf-8", 200);
    } catch (const std::exception &error) {
        fuzz::falla("la respuesta escrita no se lee",
                    QString::fromUtf8(error.what()) + u'\n' + QString::fromUtf8(primera));
    }
    // The two writings are compared, not the input, whose prefixes or spacing may differ from the
    // writer's without any change of value.
    const QByteArray segunda = Sobre(otra, ajustes.EspaciosServicio);
    if (segunda != primera)
        fuzz::falla("la respuesta escrita de nuevo es otra",
                    QString::fromUtf8(primera) + u'\n' + QString::fromUtf8(segunda));
    return 0;
}
