/*
 * Carries out SOAP calls described by tables: a Puerto holds the operations of a service and the
 * types of their messages, and ClienteSoap turns request objects into envelopes and answers into
 * objects. Llamar drives the path: it finds the operation, writes the envelope with Escribir,
 * checks that credentials may travel to the address, posts the bytes and gives the answer to Leer.
 * Faults, bad statuses and unreadable answers leave as ErrorSoap, and a cancelled transfer as
 * SilentAbort. RegistroSoap is a separate process-wide index of ports and types, guarded by a
 * mutex.
 */
#include "soap_cliente.h"

#include "soap_xml.h"

#include "net/http_request.h"

#include <QHostAddress>
#include <QMutex>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace soap {

// For the Documento style the message types are not given but derived from the operations: the
// parameters become the members of a request type and the return values those of a response type.
Puerto::Puerto(DefPuerto def)
    : m_def(std::move(def))
{
    if (m_def.EstiloPuerto != Estilo::Documento)
        return;
    // Two types are added per operation, request first, so operation i owns the entries 2i and
    // 2i+1. TipoPeticion and TipoRespuesta count on this order.
    for (const Operacion &op : m_def.Operaciones) {
        m_tipos.emplace_back(
            DefTipo{.Nombre = op.Nombre, .Espacio = m_def.Espacio, .Miembros = op.Parametros});
        // The response element is named after the operation with the suffix `Response`.
        m_tipos.emplace_back(DefTipo{.Nombre = op.Nombre + QStringLiteral("Response"),
                                     .Espacio = m_def.Espacio,
                                     .Miembros = op.Retorno});
    }
}

// Looks the operation up by its exact name. The returned reference points into the port's own
// list, which the type lookups below need.
const Operacion &Puerto::Op(const QString &nombre) const
{
    for (const Operacion &op : m_def.Operaciones) {
        if (op.Nombre == nombre)
            return op;
    }
    throw ErrorSoap(
        ErrorSoap::Tipo::Peticion,
        QStringLiteral("El servicio %1 no tiene la operación %2.").arg(m_def.Nombre, nombre));
}

// `op` must be the element of this port's list, as Op returns it, and not a copy: outside the
// Literal style its position is worked out from its address.
const Tipo &Puerto::TipoPeticion(const Operacion &op) const
{
    if (m_def.EstiloPuerto == Estilo::Literal)
        return *op.Peticion;
    // The distance from the start of the list is the operation's index: the third operation has i
    // = 2 and its request type is entry 4.
    const auto i = &op - m_def.Operaciones.data();
    return m_tipos[size_t(2 * i)];
}

const Tipo &Puerto::TipoRespuesta(const Operacion &op) const
{
    if (m_def.EstiloPuerto == Estilo::Literal)
        return *op.Respuesta;
    // The response type follows its request type, so for i = 2 it is entry 5.
    const auto i = &op - m_def.Operaciones.data();
    return m_tipos[size_t(2 * i + 1)];
}

// Works out the SOAPAction value, without the quotes that Llamar puts around it.
QString Puerto::Accion(const Operacion &op, const Espacios &espacios) const
{
    // A default action of the port takes precedence over the operation's own. Either may contain
    // the two placeholders replaced below.
    QString accion = m_def.AccionPorDefecto.isEmpty() ? op.Accion : m_def.AccionPorDefecto;
    // The namespace goes through `espacios` first, so the action names the same namespace as the
    // envelope.
    accion.replace(kEspacioDestino, Resolver(espacios, m_def.Espacio));
    accion.replace(kNombreOperacion, op.Nombre);
    return accion;
}

namespace {

// Decides from the text of the host alone, without a name lookup: `localhost` in any case, or a
// literal loopback address such as 127.0.0.1. Another name that resolves to loopback does not
// count.
bool EsLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress direccion(host);
    return !direccion.isNull() && direccion.isLoopback();
}

// The character set of an answer: the Content-Type's, else the XML declaration's, else UTF-8.
QByteArray JuegoDeRespuesta(const QByteArray &cuerpo, const QByteArray &tipoContenido)
{
    // For `text/xml; charset="utf-8"` the second part is trimmed, the eight characters of
    // `charset=` are cut off, the quotes are removed and UTF-8 is returned. The result is in upper
    // case so that Decodificar can compare it directly.
    for (const QByteArray &parte : tipoContenido.split(';')) {
        const QByteArray p = parte.trimmed();
        if (p.toLower().startsWith("charset=")) {
            QByteArray juego = p.mid(8).trimmed();
            if (juego.size() >= 2 && (juego.startsWith('"') || juego.startsWith('\'')))
                juego = juego.mid(1, juego.size() - 2);
            return juego.toUpper();
        }
    }
    // Looks at the raw bytes, which works for character sets that extend ASCII. A body that opens
    // with a byte order mark does not match and falls through to UTF-8.
    if (cuerpo.startsWith("<?xml")) {
        const QByteArray declaracion = cuerpo.left(cuerpo.indexOf("?>"));
        const qsizetype i = declaracion.indexOf("encoding");
        if (i >= 0) {
            const qsizetype comilla = declaracion.indexOf('=', i) + 1;
            QByteArray resto = declaracion.mid(comilla).trimmed();
            if (!resto.isEmpty()) {
                // The value may stand in single or double quotes: whichever opens it is also the
                // one searched for as its end.
                const char c = resto.at(0);
                resto = resto.mid(1);
                return resto.left(resto.indexOf(c)).toUpper();
            }
        }
    }
    return "UTF-8";
}

// Turns the answer into text, or throws when its bytes do not fit the declared character set, so
// that damaged text does not get into the objects.
QString Decodificar(const QByteArray &cuerpo, const QByteArray &tipoContenido)
{
    const QByteArray juego = JuegoDeRespuesta(cuerpo, tipoContenido);
    if (juego == "ISO-8859-1" || juego == "LATIN1" || juego == "ISO_8859-1" || juego == "L1")
        return QString::fromLatin1(cuerpo);
    if (juego == "US-ASCII" || juego == "ASCII") {
        // Latin-1 would accept any byte, so the ones outside ASCII have to be found before the
        // conversion.
        for (const char c : cuerpo) {
            if (static_cast<unsigned char>(c) > 127)
                throw ErrorSoap(ErrorSoap::Tipo::JuegoCaracteres,
                                QStringLiteral("La respuesta del servicio web no está en el "
                                               "juego de caracteres que declara (US-ASCII)."));
        }
        return QString::fromLatin1(cuerpo);
    }
    if (juego != "UTF-8" && juego != "UTF8")
        throw ErrorSoap(ErrorSoap::Tipo::JuegoCaracteres,
                        QStringLiteral("La respuesta del servicio web usa el juego de caracteres "
                                       "%1, que no se admite (solo UTF-8 e ISO-8859-1).")
                            .arg(QString::fromLatin1(juego.left(40))));
    // Stateless, because the whole body is decoded in one go: a sequence cut off at the end is
    // then an error and not input still to be completed.
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = decodificador.decode(cuerpo);
    if (decodificador.hasError())
        throw ErrorSoap(ErrorSoap::Tipo::JuegoCaracteres,
                        QStringLiteral("La respuesta del servicio web no está en el juego de "
                                       "caracteres que declara (UTF-8)."));
    // A byte order mark is no part of the document, and the XML reader has to find the markup
    // first.
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    return texto;
}

// Latin-1 bytes of an XML text; the characters Latin-1 lacks become character references, which
// XML reads back as the same characters. Names and markup are ASCII.
QByteArray ALatin1(const QString &texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        // The first 256 code points of Unicode are those of Latin-1, so the unit is the byte
        // itself: ñ is 0xF1.
        if (c < 0x100) {
            bytes.append(char(c));
            continue;
        }
        // A reference needs the whole code point, so a surrogate pair is joined and its second
        // half skipped. € becomes &#8364; and U+1F600 becomes &#128512;.
        char32_t punto = c;
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() &&
            QChar::isLowSurrogate(texto[i + 1].unicode())) {
            punto = QChar::surrogateToUcs4(c, texto[i + 1].unicode());
            ++i;
        }
        bytes.append("&#" + QByteArray::number(uint(punto)) + ';');
    }
    return bytes;
}

// Ends the reading of an answer that is no envelope.
[[noreturn]] void NoEsXml(const QXmlStreamReader &r, int estado)
{
    // The status comes first: a proxy's HTML page sent with a 502 is reported as status 502, not
    // as a malformed envelope.
    if (estado < 200 || estado >= 300)
        throw ErrorSoap(
            ErrorSoap::Tipo::Estado,
            QStringLiteral("El servicio web respondió con el estado HTTP %1.").arg(estado), estado);
    throw ErrorSoap(ErrorSoap::Tipo::RespuestaNoValida,
                    QStringLiteral("La respuesta del servicio web no es un sobre SOAP válido "
                                   "(línea %1: %2).")
                        .arg(r.lineNumber())
                        .arg(r.hasError() ? r.errorString() : QStringLiteral("falta el sobre")),
                    estado);
}

// Accepts the envelope namespace of either SOAP version, although requests are written with
// kEspacioSobre alone.
bool EsSobre(QStringView ns)
{
    return ns == kEspacioSobre || ns == u"http://www.w3.org/2003/05/soap-envelope";
}

// Reads a SOAP 1.1 (or 1.2) fault, the reader on its start, and throws it.
[[noreturn]] void LeerFallo(QXmlStreamReader &r, const DefPuerto &puerto, const Espacios &espacios,
                            int estado)
{
    QString codigo;
    QString texto;
    QString detalle;
    std::shared_ptr<Objeto> tipado;
    // Both layouts are handled in one loop by local name: faultcode and faultstring hold their
    // text directly, Code and Reason hold it one level further down. Children not recognised are
    // skipped whole, which keeps the reader at this level.
    while (r.readNextStartElement()) {
        const auto nombre = r.name();
        if (nombre == u"faultcode") {
            codigo = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (nombre == u"faultstring") {
            texto = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (nombre == u"Code") {
            while (r.readNextStartElement()) {
                // Takes the first Value directly under Code. A nested Subcode is skipped with
                // everything in it, so its own Value does not replace the main code.
                if (r.name() == u"Value" && codigo.isEmpty())
                    codigo = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                else
                    r.skipCurrentElement();
            }
        } else if (nombre == u"Reason") {
            while (r.readNextStartElement()) {
                // Reason may repeat the text in several languages; the first non-empty one is
                // kept.
                if (r.name() == u"Text" && texto.isEmpty())
                    texto = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                else
                    r.skipCurrentElement();
            }
        } else if (nombre == u"detail" || nombre == u"Detail") {
            // The detail's first element, read into a fault type when one matches; its text
            // is kept either way.
            QString contenido;
            // Collects the detail elements that are not read into a typed object, written out
            // again as XML.
            QXmlStreamWriter w(&contenido);
            while (r.readNextStartElement()) {
                const Tipo *tipo = nullptr;
                for (const Tipo *t : puerto.Excepciones) {
                    if (r.name() == t->Xml() &&
                        r.namespaceUri() == Resolver(espacios, t->Espacio()))
                        tipo = t;
                }
                // At most one typed detail is kept; a further element is copied as text even if it
                // matches a fault type.
                if (tipo && !tipado) {
                    tipado = std::make_shared<Objeto>(*tipo);
                    LeerObjeto(r, *tipado, espacios);
                } else {
                    w.writeStartElement(r.namespaceUri().toString(), r.name().toString());
                    CopiarContenido(r, w);
                    w.writeEndElement();
                }
            }
            detalle = contenido;
        } else {
            r.skipCurrentElement();
        }
    }
    // The message is for people and fills in missing parts, while the fields below keep code and
    // text as received, empty when the service sent none.
    ErrorSoap error(ErrorSoap::Tipo::Fallo,
                    QStringLiteral("El servicio web respondió con un error (%1): %2")
                        .arg(codigo.isEmpty() ? QStringLiteral("sin código") : codigo,
                             texto.isEmpty() ? QStringLiteral("sin descripción") : texto),
                    estado);
    error.CodigoFallo = codigo;
    error.TextoFallo = texto;
    error.Detalle = detalle;
    error.DetalleTipado = std::move(tipado);
    throw error;
}

} // namespace

ClienteSoap::ClienteSoap(const Puerto &puerto, AjustesSoap ajustes)
    : m_puerto(puerto)
    , m_ajustes(std::move(ajustes))
{}

// The character set of the settings wins over the one of the port. Escribir and Llamar both ask
// here, so the XML declaration and the Content-Type agree.
QByteArray ClienteSoap::Juego() const
{
    if (!m_ajustes.JuegoCaracteres.isEmpty())
        return m_ajustes.JuegoCaracteres;
    return m_puerto.Def().Codificacion.toLatin1();
}

// Makes an empty request of the type Escribir will demand for this operation. An unknown name
// throws from Op.
std::unique_ptr<Objeto> ClienteSoap::NuevaPeticion(const QString &operacion) const
{
    return std::make_unique<Objeto>(m_puerto.TipoPeticion(m_puerto.Op(operacion)));
}

// Writes the envelope and reports with it whether it carries secrets. With `enmascarar` it
// produces the variant for the log. It throws before anything is sent when the request, a header
// or the character set does not fit.
ClienteSoap::Sobre ClienteSoap::Escribir(const Operacion &op, const Objeto &peticion,
                                         const std::vector<const Objeto *> &cabeceras,
                                         bool enmascarar) const
{
    const Tipo &tipo = m_puerto.TipoPeticion(op);
    // A type derived from the expected one passes too; the element still gets the name and
    // namespace of the expected type.
    if (!peticion.TipoObjeto().Es(tipo))
        throw ErrorSoap(
            ErrorSoap::Tipo::Peticion,
            QStringLiteral("La petición de %1 no es del tipo %2.").arg(op.Nombre, tipo.Nombre()));
    const QByteArray juego = Juego();
    const bool latin1 = juego.toUpper() == "ISO-8859-1";
    if (!latin1 && juego.toUpper() != "UTF-8")
        throw ErrorSoap(ErrorSoap::Tipo::Peticion,
                        QStringLiteral("El juego de caracteres %1 no se admite (solo UTF-8 e "
                                       "ISO-8859-1).")
                            .arg(QString::fromLatin1(juego)));
    QString texto;
    QXmlStreamWriter w(&texto);
    // Passed along through all the objects written, headers included, so `llevaSecretos` is
    // meaningful only once the last one is done.
    Escritura e{m_ajustes.EspaciosServicio, enmascarar};
    w.writeStartElement(kEspacioSobre, QStringLiteral("Envelope"));
    w.writeNamespace(kEspacioSobre, QStringLiteral("soap"));
    w.writeNamespace(kEspacioXsi, QStringLiteral("xsi"));
    w.writeNamespace(kEspacioXsd, QStringLiteral("xsd"));
    if (!cabeceras.empty()) {
        w.writeStartElement(kEspacioSobre, QStringLiteral("Header"));
        for (const Objeto *c : cabeceras) {
            // Only types marked as headers may go into the Header element, so a body object passed
            // by mistake is caught here.
            if (!c->TipoObjeto().Cabecera())
                throw ErrorSoap(ErrorSoap::Tipo::Peticion,
                                QStringLiteral("%1 no es un tipo de cabecera SOAP.")
                                    .arg(c->TipoObjeto().Nombre()));
            EscribirObjeto(w, *c, c->TipoObjeto().Espacio(), c->TipoObjeto().Xml(), e);
        }
        w.writeEndElement();
    }
    w.writeStartElement(kEspacioSobre, QStringLiteral("Body"));
    EscribirObjeto(w, peticion, tipo.Espacio(), tipo.Xml(), e);
    w.writeEndElement();
    w.writeEndElement();
    // The writer goes on after a character it cannot write and just remembers the error, so one
    // check at the end covers headers and body.
    if (w.hasError())
        throw ErrorSoap(
            ErrorSoap::Tipo::Peticion,
            QStringLiteral("La petición de %1 lleva caracteres que XML no admite.").arg(op.Nombre));
    // The text was written without a declaration, so it is put in front here, naming the encoding
    // that the bytes after it really use.
    const QByteArray declaracion =
        "<?xml version=\"1.0\" encoding=\"" + (latin1 ? QByteArray("ISO-8859-1") : juego) + "\"?>";
    return {declaracion + (latin1 ? ALatin1(texto) : texto.toUtf8()), e.llevaSecretos};
}

// Reads an answer in a fixed order of precedence: no envelope, then a fault, then a bad status,
// then a missing response element. On success Cuerpo is set.
RespuestaSoap ClienteSoap::Leer(const Operacion &op, const QByteArray &cuerpo,
                                const QByteArray &tipoContenido, int estado) const
{
    const QString texto = Decodificar(cuerpo, tipoContenido);
    const Espacios &espacios = m_ajustes.EspaciosServicio;
    QXmlStreamReader r(texto);
    if (!r.readNextStartElement() || r.name() != u"Envelope" || !EsSobre(r.namespaceUri()))
        NoEsXml(r, estado);
    RespuestaSoap respuesta;
    // The expected element is fixed by the operation, and its namespace is resolved once, before
    // the loop that compares with it.
    const Tipo &tipo = m_puerto.TipoRespuesta(op);
    const QString nsRespuesta = Resolver(espacios, tipo.Espacio());
    bool hayCuerpo = false;
    // Every branch has to leave the reader at the end of the element it handled, or the next
    // readNextStartElement would count levels wrongly.
    while (r.readNextStartElement()) {
        if (r.name() == u"Header" && EsSobre(r.namespaceUri())) {
            while (r.readNextStartElement()) {
                const Tipo *cabecera = nullptr;
                for (const Tipo *t : m_puerto.Def().Cabeceras) {
                    if (r.name() == t->Xml() &&
                        r.namespaceUri() == Resolver(espacios, t->Espacio()))
                        cabecera = t;
                }
                // Headers that the port does not declare are ignored. The declared ones are kept
                // in the order they arrive.
                if (!cabecera) {
                    r.skipCurrentElement();
                    continue;
                }
                respuesta.Cabeceras.push_back(std::make_unique<Objeto>(*cabecera));
                LeerObjeto(r, *respuesta.Cabeceras.back(), espacios);
            }
        } else if (r.name() == u"Body" && EsSobre(r.namespaceUri())) {
            hayCuerpo = true;
            while (r.readNextStartElement()) {
                // Throws at once, so a fault sent with status 500 is reported with its code and
                // text and not as a bare HTTP error. One sent with status 200 is an error as well.
                if (r.name() == u"Fault" && EsSobre(r.namespaceUri()))
                    LeerFallo(r, m_puerto.Def(), espacios, estado);
                // The first matching element becomes the answer; later ones, and elements with
                // other names, are skipped.
                if (r.name() == tipo.Xml() && r.namespaceUri() == nsRespuesta &&
                    !respuesta.Cuerpo) {
                    respuesta.Cuerpo = std::make_unique<Objeto>(tipo);
                    LeerObjeto(r, *respuesta.Cuerpo, espacios);
                } else {
                    r.skipCurrentElement();
                }
            }
        } else {
            r.skipCurrentElement();
        }
    }
    // Checked after the loop because readNextStartElement simply returns false on broken XML, just
    // as it does at a normal end.
    if (r.hasError() || !hayCuerpo)
        NoEsXml(r, estado);
    if (estado < 200 || estado >= 300)
        throw ErrorSoap(
            ErrorSoap::Tipo::Estado,
            QStringLiteral("El servicio web respondió con el estado HTTP %1.").arg(estado), estado);
    if (!respuesta.Cuerpo)
        throw ErrorSoap(
            ErrorSoap::Tipo::RespuestaNoValida,
            QStringLiteral("La respuesta del servicio web no trae el elemento %1.").arg(tipo.Xml()),
            estado);
    return respuesta;
}

// Makes one complete call. The order matters: the envelope is written first because only writing
// it shows whether it carries secrets, and the address check then comes before the log and the
// connection.
RespuestaSoap ClienteSoap::Llamar(const QString &operacion, const Objeto &peticion,
                                  const std::vector<const Objeto *> &cabeceras) const
{
    const Operacion &op = m_puerto.Op(operacion);
    const Sobre sobre = Escribir(op, peticion, cabeceras);
    const QUrl url(m_ajustes.Direccion);
    const bool http = url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0;
    // Needs both the permission and a loopback host, so turning the setting on changes nothing for
    // a remote address.
    const bool loopback = m_ajustes.PermitirHttpLoopback && EsLoopback(url);
    if (http && sobre.llevaSecretos && !loopback)
        throw ErrorSoap(ErrorSoap::Tipo::Peticion,
                        QStringLiteral("La petición de %1 lleva credenciales y solo se envía por "
                                       "HTTPS; la dirección del servicio es http.")
                            .arg(op.Nombre));
    // The log gets an envelope of its own, written again with masking, so the bytes to be sent are
    // left untouched. The second writing is done only when there is a log.
    if (m_ajustes.Registro)
        m_ajustes.Registro(QString::fromUtf8(Escribir(op, peticion, cabeceras, true).cuerpo));

    // PermitirHttp opens plain http for requests without secrets; those with secrets were already
    // stopped above unless the host is loopback.
    const QString protocolos =
        m_ajustes.PermitirHttp || loopback ? QStringLiteral("http,https") : QStringLiteral("https");
    plat::net::HttpRequest peticionHttp(plat::net::HttpMethod::Post, url, m_ajustes.Transferencia,
                                        protocolos);
    // The request object guards credentials by itself, so the loopback exception has to be passed
    // on to it too.
    if (loopback)
        peticionHttp.allowPlainCredentialsOnLoopback();
    const QByteArray juego = Juego();
    // SOAP 1.1 asks for the action as a quoted string, so the quotes are part of the header's
    // value.
    peticionHttp.setHeader("SOAPAction",
                           '"' + m_puerto.Accion(op, m_ajustes.EspaciosServicio).toUtf8() + '"');
    peticionHttp.setBody(sobre.cuerpo, "text/xml; charset=" + juego);
    const std::optional<plat::net::HttpResponse> respuesta = peticionHttp.send();
    // No answer means the transfer was cancelled, which is not reported as an error of the
    // service.
    if (!respuesta)
        throw plat::SilentAbort();
    // Logged before it is read, so an answer that Leer rejects can still be found in the log.
    if (m_ajustes.Registro)
        m_ajustes.Registro(QString::fromUtf8(respuesta->body));
    return Leer(op, respuesta->body, respuesta->header("Content-Type"), respuesta->status);
}

// The tables hold bare pointers and own nothing: a registered port or type must outlive its use
// through the registry.
struct RegistroSoap::Datos
{
    mutable QMutex mutex;
    QHash<QString, const Puerto *> puertos;
    QHash<QString, const Tipo *> tipos; // "{namespace}name"
};

RegistroSoap::RegistroSoap()
    : d(std::make_unique<Datos>())
{}

// Created on first use. C++ makes this initialisation safe when several threads arrive at once,
// and the mutex covers the calls after it.
RegistroSoap &RegistroSoap::Global()
{
    static RegistroSoap registro;
    return registro;
}

// The first port under a name stays: registering again, or registering another of the same name,
// changes nothing. That makes repeated registration harmless.
void RegistroSoap::RegistrarPuerto(const Puerto &puerto)
{
    QMutexLocker bloqueo(&d->mutex);
    if (!d->puertos.contains(puerto.Nombre()))
        d->puertos.insert(puerto.Nombre(), &puerto);
}

void RegistroSoap::RegistrarTipo(const Tipo &tipo)
{
    QMutexLocker bloqueo(&d->mutex);
    // The namespace is part of the key, so equal names in different namespaces do not collide. Two
    // types with the same namespace and XML name do, and the first one registered is kept.
    const QString clave = u'{' + tipo.Espacio() + u'}' + tipo.Xml();
    if (!d->tipos.contains(clave))
        d->tipos.insert(clave, &tipo);
}

// Returns null for a name that was not registered.
const Puerto *RegistroSoap::PuertoDe(const QString &nombre) const
{
    QMutexLocker bloqueo(&d->mutex);
    return d->puertos.value(nombre);
}

// Builds the key just as RegistrarTipo does; the two must change together. An unknown pair gives
// null.
const Tipo *RegistroSoap::TipoDe(const QString &espacio, const QString &xml) const
{
    QMutexLocker bloqueo(&d->mutex);
    return d->tipos.value(u'{' + espacio + u'}' + xml);
}

int RegistroSoap::NumeroPuertos() const
{
    QMutexLocker bloqueo(&d->mutex);
    return int(d->puertos.size());
}

// Counts distinct keys, so types that share a namespace and XML name count once.
int RegistroSoap::NumeroTipos() const
{
    QMutexLocker bloqueo(&d->mutex);
    return int(d->tipos.size());
}

} // namespace soap
