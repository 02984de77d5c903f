/*
 * Drives the MRW client against a loopback HTTP server and checks both directions of the exchange:
 * the XML and headers that go out, and the objects read back from canned XML. The fixture's
 * handler builds its answer from three byte strings, so a test sets them before it makes the call.
 * The main test is a table of cases run by one loop; smaller tests cover empty wrappers, logging,
 * credentials and faults. The last two work without the server, directly on the type tables and on
 * the global registry, whose contents outlive a single test.
 */
#include "ser_mrw.h"
#include "soap_test_support.h"
#include "soap_xml.h"

#include <QStringList>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace soap;
using soap::mrw::MRWEnvioSoap;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace ser_mrw_test {

// The final slash matters, because the SOAPAction is this URI with the request element's name put
// straight behind it. The goldens and canned answers spell the same URI out as literals, so a
// change here has to be made there too.
const QString kNsMrw = QStringLiteral("http://envios.prueba/mrw/");

// The literals in this file hold accented text such as "Peña", so they have to be read as UTF-8;
// read as Latin-1, each accented letter would become two characters.
QString U(const char *texto)
{
    return QString::fromUtf8(texto);
}

// A stand-in of the shipment service on loopback: it answers with the canned content given for
// the response wrapper `elemento`, under a prefix of its own.
class ServicioMRW : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda holds `this` and reads the three strings when a request arrives, not when it
        // is installed. A test can therefore change the answer between calls without setting the
        // handler again. The incoming request is ignored, so whatever is sent gets the same
        // answer.
        servidor.handler = [this](const HttpTestServer::Request &) {
            return std::optional(soaptest::Xml(
                soaptest::Sobre("<r:" + elemento + " xmlns:r=\"http://envios.prueba/mrw/\">" +
                                    contenido + "</r:" + elemento + ">",
                                cabecera)));
        };
    }

    // Gives a new copy per call, so a test can alter its settings without touching those of
    // another client. The server speaks plain http; the loopback permission is what lets requests
    // with passwords through here, as PasswordsAreNotSentOverPlainHttp shows by taking it away.
    AjustesSoap ajustes() const
    {
        AjustesSoap a;
        a.Direccion = servidor.url(QStringLiteral("/MRWEnvio.asmx")).toString();
        a.PermitirHttpLoopback = true;
        return a;
    }

    MRWEnvioSoap cliente() const { return MRWEnvioSoap(kNsMrw, ajustes()); }

    HttpTestServer servidor;
    // Local name of the answer's wrapper without a prefix, such as "TransmitirEnvioResponse";
    // SetUp's handler adds the `r:` to both its tags.
    QByteArray elemento;
    // Raw XML placed inside the wrapper. Its elements need the prefix `r`, which the wrapper
    // binds; an unprefixed name would fall outside the carrier's namespace. An empty string gives
    // a wrapper with nothing in it.
    QByteArray contenido;
    // Raw XML of the answer's header. It stands outside the wrapper, so it has to bind its own
    // prefix. Left empty by the tests that expect no header back.
    QByteArray cabecera;
};

// The `request` of a new wrapper of the operation.
Objeto &Request(Objeto &envoltorio)
{
    // The reference is to the wrapper's own child, not to a copy: what a case fills in through it
    // is sent when the wrapper is passed to the call.
    return envoltorio.Crear(QStringLiteral("request"));
}

// Sets text members only, in the order given. Numeric members are set with Objeto's own Poner, as
// the international label case does for its margin.
void Poner(Objeto &o, std::initializer_list<std::pair<const char *, const char *>> valores)
{
    // Member names are plain ASCII, so Latin-1 is enough for them; the values go through U because
    // they may carry accents.
    for (const auto &[miembro, valor] : valores)
        o.Poner(QString::fromLatin1(miembro), U(valor));
}

// The result member of an answer's wrapper; fails the test when the answer carried none.
const Objeto &Resultado(const Objeto &envoltorio, const char *miembro)
{
    // An exception is used because GoogleTest's ASSERT macros work only in functions returning
    // void, and this one has to return a reference. GoogleTest reports the uncaught exception as a
    // failure of the running test.
    const Objeto *r = envoltorio.Hijo(QString::fromLatin1(miembro));
    if (!r)
        throw plat::Error(QStringLiteral("sin resultado"));
    // The reference belongs to the answer's wrapper, so the caller has to keep that wrapper alive
    // while reading from it.
    return *r;
}

} // namespace ser_mrw_test
using namespace ser_mrw_test;

// Every operation: the request with its header compared with its golden form (by expanded
// names, never by prefix), the action and content type, and the canned answer read back into
// the response types.
TEST_F(ServicioMRW, EveryOperationSendsItsGoldenRequestAndReadsItsAnswer)
{
    using Metodo = std::unique_ptr<Objeto> (MRWEnvioSoap::*)(const Objeto &,
                                                             const MRWEnvioSoap::Cabeceras &) const;
    // One row of the table: how to fill a request, what it must look like on the wire, what the
    // server answers and what must be read from that. A new operation of the port needs a row
    // here, or the count check below the table fails.
    struct Caso
    {
        // The name given to NuevaPeticion. It can differ from the request element: the operation
        // `EtiquetaEnvio` travels as `GetEtiquetaEnvio`, which is why `peticion` is kept apart.
        QString operacion;
        // A pointer to the typed method, so that the method itself is exercised and not just
        // Llamar with a name. A method wired to another operation would show up in the action and
        // the body.
        Metodo metodo;
        QByteArray peticion; // the request element
        // Receives the whole wrapper, so it has to create the `request` child itself before
        // filling anything.
        std::function<void(Objeto &)> llenar;
        QByteArray golden; // its content
        QByteArray respuesta;
        QByteArray contenido;
        // Reduces the answer to one string, fields joined by "|", so that a single comparison with
        // `leido` covers them and a failure prints them together.
        std::function<QString(const Objeto &)> leer;
        QString leido;
    };
    // The order of the rows decides which authentication header goes with which operation, because
    // the loop alternates the two.
    const QList<Caso> casos = {
        {QStringLiteral("TransmitirEnvio"), &MRWEnvioSoap::TransmitirEnvio, "TransmitirEnvio",
         [](Objeto &p) {
             // The values are kept as text: "0800" keeps its leading zero and "3,5" its decimal
             // comma. The ampersand in the name is there to check escaping, and comes out as
             // `&amp;` in the golden form.
             Poner(Request(p), {{"Fecha", "16/12/2026"},
                                {"Nombre", "Peña & Cía"},
                                {"Servicio", "0800"},
                                {"Bultos", "2"},
                                {"Kilos", "3,5"},
                                {"Mascara_Tipos", "X"}});
         },
         "<request><Fecha>16/12/2026</Fecha><Nombre>Peña &amp; Cía</Nombre>"
         "<Servicio>0800</Servicio><Bultos>2</Bultos><Kilos>3,5</Kilos>"
         "<Mascara_Tipos>X</Mascara_Tipos></request>",
         "TransmitirEnvioResponse",
         "<r:TransmitirEnvioResult><r:Estado>1</r:Estado><r:Mensaje/>"
         "<r:NumEnvio>0270012345</r:NumEnvio><r:Url>https://seguimiento.prueba/1</r:Url>"
         "</r:TransmitirEnvioResult>",
         [](const Objeto &r) {
             const Objeto &res = Resultado(r, "TransmitirEnvioResult");
             // The answer holds an empty `Mensaje` element. Especificado tells that apart from a
             // missing one, so the second field reads "msg" and not "-".
             return QStringList{res.Texto(QStringLiteral("Estado")),
                                res.Especificado(QStringLiteral("Mensaje")) ? U("msg") : U("-"),
                                res.Texto(QStringLiteral("NumEnvio")),
                                res.Texto(QStringLiteral("Url"))}
                 .join(u'|');
         },
         U("1|msg|0270012345|https://seguimiento.prueba/1")},
        {QStringLiteral("TransmitirEnvioEC"), &MRWEnvioSoap::TransmitirEnvioEC, "TransmitirEnvioEC",
         [](Objeto &p) {
             Objeto &req = Request(p);
             Objeto &recogida = req.Crear(QStringLiteral("DatosRecogida"));
             Poner(recogida.Crear(QStringLiteral("Direccion")),
                   {{"Via", "Mayor"}, {"Numero", "5"}, {"CodigoPostal", "48001"}});
             Poner(recogida, {{"Nombre", "Talleres"}});
             Objeto &horario = recogida.Crear(QStringLiteral("Horario"));
             // Each Anadir appends one item to the list. On the wire the items are
             // `HorarioRangoRequest` elements inside a single `Rangos`. The second range sets only
             // `Desde`, so its element has no `Hasta` at all rather than an empty one.
             Poner(horario.Anadir(QStringLiteral("Rangos")),
                   {{"Desde", "09:00"}, {"Hasta", "13:00"}});
             Poner(horario.Anadir(QStringLiteral("Rangos")), {{"Desde", "15:00"}});
             Poner(req, {{"Fecha", "16/12/2026"}, {"NumeroAlbaran", "A-7"}});
             // In this flat request `ListaBultos` is the list of packages and `Bultos` a separate
             // text with their number. Nothing here derives one from the other, so the case sets
             // both: two items and "2".
             Poner(req.Anadir(QStringLiteral("ListaBultos")),
                   {{"Peso", "1"}, {"NumeroBulto", "1"}});
             Poner(req.Anadir(QStringLiteral("ListaBultos")), {{"Alto", "10"}});
             Poner(req, {{"Bultos", "2"}, {"Asistente", "N"}});
             // Filled after `Asistente`, yet the golden form has `SeguroOpcional` before it: the
             // place of an element comes from the type's table, not from the order in which a
             // caller sets the members.
             Poner(req.Crear(QStringLiteral("SeguroOpcional")), {{"ValorAsegurado", "100"}});
         },
         "<request><DatosRecogida><Direccion><Via>Mayor</Via><Numero>5</Numero>"
         "<CodigoPostal>48001</CodigoPostal></Direccion><Nombre>Talleres</Nombre>"
         "<Horario><Rangos><HorarioRangoRequest><Desde>09:00</Desde><Hasta>13:00</Hasta>"
         "</HorarioRangoRequest><HorarioRangoRequest><Desde>15:00</Desde></HorarioRangoRequest>"
         "</Rangos></Horario></DatosRecogida><Fecha>16/12/2026</Fecha>"
         "<NumeroAlbaran>A-7</NumeroAlbaran><ListaBultos><BultoRequest><Peso>1</Peso>"
         "<NumeroBulto>1</NumeroBulto></BultoRequest><BultoRequest><Alto>10</Alto>"
         "</BultoRequest></ListaBultos><Bultos>2</Bultos><SeguroOpcional>"
         "<ValorAsegurado>100</ValorAsegurado></SeguroOpcional><Asistente>N</Asistente>"
         "</request>",
         "TransmitirEnvioECResponse",
         "<r:TransmitirEnvioECResult><r:Estado>1</r:Estado><r:NumEnvio>0270099</r:NumEnvio>"
         "<r:KmRecogida>12</r:KmRecogida><r:KmEntrega>40</r:KmEntrega>"
         "<r:CodigoBarrasNumEnvio>*0270099*</r:CodigoBarrasNumEnvio>"
         "</r:TransmitirEnvioECResult>",
         [](const Objeto &r) {
             const Objeto &res = Resultado(r, "TransmitirEnvioECResult");
             // The two distances are numeric members, but Texto gives them as text, so "12" and
             // "40" can be joined with the other fields.
             return QStringList{res.Texto(QStringLiteral("NumEnvio")),
                                res.Texto(QStringLiteral("KmRecogida")),
                                res.Texto(QStringLiteral("KmEntrega")),
                                res.Texto(QStringLiteral("CodigoBarrasNumEnvio"))}
                 .join(u'|');
         },
         U("0270099|12|40|*0270099*")},
        {QStringLiteral("TransmEnvio"), &MRWEnvioSoap::TransmEnvio, "TransmEnvio",
         [](Objeto &p) {
             Objeto &req = Request(p);
             Poner(req.Crear(QStringLiteral("ModificaDatosEnvio")),
                   {{"NumeroEnvioOriginal", "0270001"}});
             Poner(req.Crear(QStringLiteral("DatosRecogida")), {{"Nombre", "Talleres"}});
             Objeto &entrega = req.Crear(QStringLiteral("DatosEntrega"));
             Poner(entrega.Crear(QStringLiteral("Direccion")),
                   {{"Poblacion", "Bilbao"}, {"CodigoPais", "ES"}});
             Poner(entrega, {{"Nombre", "Ana"}, {"ALaAtencionDe", "Almacén"}});
             Objeto &servicio = req.Crear(QStringLiteral("DatosServicio"));
             Poner(servicio, {{"Fecha", "17/12/2026"}});
             // Here `Bultos` is the list and the count is called `NumeroBultos`, the reverse of
             // the flat request, where `Bultos` is the count.
             Poner(servicio.Anadir(QStringLiteral("Bultos")), {{"Peso", "2"}});
             Poner(servicio, {{"NumeroBultos", "1"}});
             // Another list whose items have an element name of their own: `Notificaciones` holds
             // `NotificacionRequest` elements.
             Poner(servicio.Anadir(QStringLiteral("Notificaciones")),
                   {{"CanalNotificacion", "1"}, {"TipoNotificacion", "4"}, {"MailSMS", "a@b.es"}});
             Poner(servicio.Crear(QStringLiteral("SeguroOpcional")), {{"CodigoNaturaleza", "5"}});
             Poner(servicio, {{"Asistente", "N"}});
         },
         "<request><ModificaDatosEnvio><NumeroEnvioOriginal>0270001</NumeroEnvioOriginal>"
         "</ModificaDatosEnvio><DatosRecogida><Nombre>Talleres</Nombre></DatosRecogida>"
         "<DatosEntrega><Direccion><Poblacion>Bilbao</Poblacion><CodigoPais>ES</CodigoPais>"
         "</Direccion><Nombre>Ana</Nombre><ALaAtencionDe>Almacén</ALaAtencionDe></DatosEntrega>"
         "<DatosServicio><Fecha>17/12/2026</Fecha><Bultos><BultoRequest><Peso>2</Peso>"
         "</BultoRequest></Bultos><NumeroBultos>1</NumeroBultos><Notificaciones>"
         "<NotificacionRequest><CanalNotificacion>1</CanalNotificacion>"
         "<TipoNotificacion>4</TipoNotificacion><MailSMS>a@b.es</MailSMS></NotificacionRequest>"
         "</Notificaciones><SeguroOpcional><CodigoNaturaleza>5</CodigoNaturaleza>"
         "</SeguroOpcional><Asistente>N</Asistente></DatosServicio></request>",
         "TransmEnvioResponse",
         "<r:TransmEnvioResult><r:Estado>1</r:Estado><r:NumeroSolicitud>S-9</r:NumeroSolicitud>"
         "<r:NumeroEnvio>0270100</r:NumeroEnvio><r:Url>https://u.prueba/</r:Url>"
         "</r:TransmEnvioResult>",
         [](const Objeto &r) {
             const Objeto &res = Resultado(r, "TransmEnvioResult");
             return QStringList{res.Texto(QStringLiteral("NumeroSolicitud")),
                                res.Texto(QStringLiteral("NumeroEnvio")),
                                res.Texto(QStringLiteral("Url"))}
                 .join(u'|');
         },
         U("S-9|0270100|https://u.prueba/")},
        {QStringLiteral("TransmEnvioEC"), &MRWEnvioSoap::TransmEnvioEC, "TransmEnvioEC",
         [](Objeto &p) {
             // One member deep inside is enough: the golden form has only the path down to
             // `CodigoServicio`, since objects not created and texts not set are left out.
             Poner(Request(p).Crear(QStringLiteral("DatosServicio")), {{"CodigoServicio", "0800"}});
         },
         "<request><DatosServicio><CodigoServicio>0800</CodigoServicio></DatosServicio>"
         "</request>",
         "TransmEnvioECResponse",
         "<r:TransmEnvioECResult><r:Estado>1</r:Estado><r:NumeroSolicitud>S-10"
         "</r:NumeroSolicitud><r:Labels><r:Label><r:NumEnvio>A1</r:NumEnvio>"
         "<r:KmRecogida>3</r:KmRecogida><r:KmEntrega>7</r:KmEntrega></r:Label><r:Label>"
         "<r:NumEnvio>A2</r:NumEnvio><r:PesoBulto>1,5</r:PesoBulto></r:Label></r:Labels>"
         "</r:TransmEnvioECResult>",
         [](const Objeto &r) {
             const Objeto &res = Resultado(r, "TransmEnvioECResult");
             QStringList partes{res.Texto(QStringLiteral("NumeroSolicitud"))};
             // Shows what unset members read as. The first label has no `PesoBulto`, a text, which
             // gives an empty string: "A1:3:". The second has no `KmRecogida`, a number, which
             // gives "0": "A2:0:1,5".
             for (const auto &l : res.Lista(QStringLiteral("Labels")))
                 partes.append(l->Texto(QStringLiteral("NumEnvio")) + u':' +
                               l->Texto(QStringLiteral("KmRecogida")) + u':' +
                               l->Texto(QStringLiteral("PesoBulto")));
             return partes.join(u'|');
         },
         U("S-10|A1:3:|A2:0:1,5")},
        {QStringLiteral("EtiquetaEnvio"), &MRWEnvioSoap::EtiquetaEnvio, "GetEtiquetaEnvio",
         [](Objeto &p) {
             // Only the shipment number is set, but the golden form also has both margins with 0:
             // these numeric members are written even when the caller leaves them alone.
             Poner(Request(p), {{"NumeroEnvio", "0270099"}});
         },
         "<request><NumeroEnvio>0270099</NumeroEnvio><ReportTopMargin>0</ReportTopMargin>"
         "<ReportLeftMargin>0</ReportLeftMargin></request>",
         "GetEtiquetaEnvioResponse",
         "<r:GetEtiquetaEnvioResult><r:Estado>1</r:Estado><r:EtiquetaFile>JVBERi0xLjQ="
         "</r:EtiquetaFile><r:EtiquetaFileZpl>^XA^XZ</r:EtiquetaFileZpl>"
         "</r:GetEtiquetaEnvioResult>",
         [](const Objeto &r) {
             // The label's content is returned exactly as the text that came in the element; a
             // caller who needs the file's bytes has to convert it.
             const Objeto &res = Resultado(r, "GetEtiquetaEnvioResult");
             return res.Texto(QStringLiteral("EtiquetaFile")) + u'|' +
                    res.Texto(QStringLiteral("EtiquetaFileZpl"));
         },
         U("JVBERi0xLjQ=|^XA^XZ")},
        {QStringLiteral("TransmEnvioInternacional"), &MRWEnvioSoap::TransmEnvioInternacional,
         "TransmEnvioInternacional",
         [](Objeto &p) {
             Objeto &req = Request(p);
             Poner(req.Crear(QStringLiteral("DatosRecogida")), {{"Nombre", "Talleres"}});
             Objeto &entrega = req.Crear(QStringLiteral("DatosEntrega"));
             // Two levels share one name here: the outer `Direccion` is an object, and the inner
             // one is a text member of it holding the street.
             Poner(entrega.Crear(QStringLiteral("Direccion")),
                   {{"Direccion", "Rue de la Paix 2"}, {"CodigoPais", "FR"}});
             Poner(entrega, {{"Nombre", "Jean"}});
             Objeto &servicio = req.Crear(QStringLiteral("DatosServicio"));
             Poner(servicio, {{"Referencia", "R1"}});
             // Package items of the international request are `BultoIntRequest` elements, not the
             // `BultoRequest` of the domestic ones, although the list member has the same name.
             Poner(servicio.Anadir(QStringLiteral("Bultos")), {{"Alto", "10"}, {"Ancho", "20"}});
             Poner(servicio, {{"CodigoMoneda", "EUR"}});
             Poner(servicio.Crear(QStringLiteral("NotificacionSMS")), {{"TelefonoSMS", "600"}});
         },
         "<request><DatosRecogida><Nombre>Talleres</Nombre></DatosRecogida><DatosEntrega>"
         "<Direccion><Direccion>Rue de la Paix 2</Direccion><CodigoPais>FR</CodigoPais>"
         "</Direccion><Nombre>Jean</Nombre></DatosEntrega><DatosServicio>"
         "<Referencia>R1</Referencia><Bultos><BultoIntRequest><Alto>10</Alto><Ancho>20</Ancho>"
         "</BultoIntRequest></Bultos><CodigoMoneda>EUR</CodigoMoneda><NotificacionSMS>"
         "<TelefonoSMS>600</TelefonoSMS></NotificacionSMS></DatosServicio></request>",
         "TransmEnvioInternacionalResponse",
         "<r:TransmEnvioInternacionalResult><r:Estado>1</r:Estado>"
         "<r:NumeroEnvio>I-1</r:NumeroEnvio></r:TransmEnvioInternacionalResult>",
         [](const Objeto &r) {
             return Resultado(r, "TransmEnvioInternacionalResult")
                 .Texto(QStringLiteral("NumeroEnvio"));
         },
         U("I-1")},
        {QStringLiteral("EtiquetaEnvioInternacional"), &MRWEnvioSoap::EtiquetaEnvioInternacional,
         "GetEtiquetaEnvioInternacional",
         [](Objeto &p) {
             Objeto &req = Request(p);
             Poner(req, {{"NumeroEnvio", "I-1"}, {"SeparadorNumerosEnvio", ","}});
             // Set as a number, so the golden form has 5 in place of the default, while the left
             // margin, not touched, still goes out as 0.
             req.Poner(QStringLiteral("ReportTopMargin"), 5);
         },
         "<request><NumeroEnvio>I-1</NumeroEnvio><SeparadorNumerosEnvio>,"
         "</SeparadorNumerosEnvio><ReportTopMargin>5</ReportTopMargin>"
         "<ReportLeftMargin>0</ReportLeftMargin></request>",
         "GetEtiquetaEnvioInternacionalResponse",
         "<r:GetEtiquetaEnvioInternacionalResult><r:Estado>0</r:Estado>"
         "<r:Mensaje>Envío sin etiqueta</r:Mensaje></r:GetEtiquetaEnvioInternacionalResult>",
         [](const Objeto &r) {
             const Objeto &res = Resultado(r, "GetEtiquetaEnvioInternacionalResult");
             // An answer with `Estado` 0 and a message comes back as an ordinary object. The
             // client raises no error for it, so the caller has to look at `Estado` itself. "sin"
             // marks the label file as absent.
             return res.Texto(QStringLiteral("Estado")) + u'|' +
                    res.Texto(QStringLiteral("Mensaje")) + u'|' +
                    (res.Especificado(QStringLiteral("EtiquetaFile")) ? U("con") : U("sin"));
         },
         U("0|Envío sin etiqueta|sin")},
        {QStringLiteral("CancelarEnvio"), &MRWEnvioSoap::CancelarEnvio, "CancelarEnvio",
         [](Objeto &p) {
             // The child is `CancelaEnvio`, without the final "r" of the operation and its request
             // element `CancelarEnvio`.
             Poner(Request(p).Crear(QStringLiteral("CancelaEnvio")),
                   {{"NumeroEnvioOriginal", "0270099"}});
         },
         "<request><CancelaEnvio><NumeroEnvioOriginal>0270099</NumeroEnvioOriginal>"
         "</CancelaEnvio></request>",
         "CancelarEnvioResponse",
         "<r:CancelarEnvioResult><r:Estado>1</r:Estado><r:NumeroSolicitud>C-1"
         "</r:NumeroSolicitud><r:NumeroEnvio>0270099</r:NumeroEnvio></r:CancelarEnvioResult>",
         [](const Objeto &r) {
             const Objeto &res = Resultado(r, "CancelarEnvioResult");
             return res.Texto(QStringLiteral("NumeroSolicitud")) + u'|' +
                    res.Texto(QStringLiteral("NumeroEnvio"));
         },
         U("C-1|0270099")},
        {QStringLiteral("PointsDB"), &MRWEnvioSoap::PointsDB, "GetPointsDB",
         [](Objeto &p) {
             // `codigoPoint` begins with a small letter on the wire too; member names are
             // case-sensitive.
             Poner(Request(p).Crear(QStringLiteral("Point")), {{"codigoPoint", "P-48"}});
         },
         "<request><Point><codigoPoint>P-48</codigoPoint></Point></request>", "GetPointsDBResponse",
         "<r:GetPointsDBResult><r:Estado>1</r:Estado><r:PointList><r:PuntoDeRedDTO>"
         "<r:Codigo>P-48</r:Codigo><r:Nuevo>desconocido</r:Nuevo><r:CodigoPuntoVinculado>"
         "<r:Codigo>F-1</r:Codigo><r:Tipo>F</r:Tipo></r:CodigoPuntoVinculado><r:Direccion>"
         "<r:CodigoPostal>48001</r:CodigoPostal><r:Latitud>43.26</r:Latitud>"
         "<r:Longitud>-2.93</r:Longitud></r:Direccion></r:PuntoDeRedDTO><r:PuntoDeRedDTO>"
         "<r:Codigo>P-49</r:Codigo><r:Direccion><r:Latitud "
         "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"true\"/>"
         "</r:Direccion></r:PuntoDeRedDTO></r:PointList></r:GetPointsDBResult>",
         [](const Objeto &r) {
             QStringList partes;
             // The first point also carries an element `Nuevo` that has no place in the result; it
             // is skipped without an error and the members after it are still read.
             for (const auto &p :
                  Resultado(r, "GetPointsDBResult").Lista(QStringLiteral("PointList"))) {
                 // Hijo gives null for a child the answer left out, as with the second point, so
                 // both children are tested before use and shown as "-" when absent.
                 const Objeto *vinculado = p->Hijo(QStringLiteral("CodigoPuntoVinculado"));
                 const Objeto *dir = p->Hijo(QStringLiteral("Direccion"));
                 // Traces to "P-48:F-1:43.26,-2.93" for the first point. In the second, `Latitud`
                 // is marked nil and `Longitud` is missing; both read as 0, giving "P-49:-:0,0". A
                 // position of 0,0 may therefore mean that none was given.
                 partes.append(
                     p->Texto(QStringLiteral("Codigo")) + u':' +
                     (vinculado ? vinculado->Texto(QStringLiteral("Codigo")) : U("-")) + u':' +
                     (dir ? QString::number(dir->Valor(QStringLiteral("Latitud")).toDouble()) +
                                u',' +
                                QString::number(dir->Valor(QStringLiteral("Longitud")).toDouble())
                          : U("-")));
             }
             return partes.join(u'|');
         },
         U("P-48:F-1:43.26,-2.93|P-49:-:0,0")},
    };
    // Compares the table with the port's own definition, so an operation added to the port without
    // a row here stops the test before the first call.
    ASSERT_EQ(casos.size(), qsizetype(mrw::TiposMRW().MRWEnvioSoap().Def().Operaciones.size()));

    // The two headers, each registered for every operation: one goes with each call in turn.
    auto authInfo = MRWEnvioSoap::NuevaCabecera(QStringLiteral("AuthInfo"));
    // Filled once and reused for several calls; the client takes headers as pointers to const and
    // the caller keeps ownership, so the object has to outlive the loop.
    Poner(*authInfo, {{"CodigoFranquicia", "02700"},
                      {"CodigoAbonado", "123456"},
                      {"UserName", "usuario"},
                      {"Password", "clave-mrw"}});
    const QByteArray goldenAuthInfo =
        "<AuthInfo xmlns=\"http://envios.prueba/mrw/\"><CodigoFranquicia>02700</CodigoFranquicia>"
        "<CodigoAbonado>123456</CodigoAbonado><UserName>usuario</UserName>"
        "<Password>clave-mrw</Password></AuthInfo>";
    auto authSwge = MRWEnvioSoap::NuevaCabecera(QStringLiteral("AuthInfoSWGE"));
    Poner(*authSwge, {{"Cliente", "C1"}, {"Password", "clave-swge"}, {"Franquicia", "027"}});
    const QByteArray goldenSwge =
        "<AuthInfoSWGE xmlns=\"http://envios.prueba/mrw/\"><Cliente>C1</Cliente>"
        "<Password>clave-swge</Password><Franquicia>027</Franquicia></AuthInfoSWGE>";

    const MRWEnvioSoap c = cliente();
    // Turned over at the start of each pass, so the first case goes with `AuthInfo` and the second
    // with `AuthInfoSWGE`. With nine cases that makes five calls with the first header and four
    // with the second.
    bool par = false;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.operacion.toStdString());
        // The server keeps adding to this list. Emptying it lets the later checks take the count
        // of 1 and the first entry as belonging to this case alone.
        servidor.requests.clear();
        elemento = caso.respuesta;
        contenido = caso.contenido;
        par = !par;
        auto peticion = c.NuevaPeticion(caso.operacion);
        caso.llenar(*peticion);
        // The header list is written out because default arguments do not apply to a call through
        // a member pointer.
        const auto respuesta = (c.*caso.metodo)(*peticion, {par ? authInfo.get() : authSwge.get()});
        // A failed ASSERT ends the whole test, the remaining cases included; it is used here
        // because the next line dereferences the answer.
        ASSERT_NE(respuesta, nullptr);
        EXPECT_EQ(caso.leer(*respuesta), caso.leido);
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        EXPECT_EQ(p.header("SOAPAction"), "\"http://envios.prueba/mrw/" + caso.peticion + '"');
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=utf-8");
        // The expected envelope is put together from the case's content and the golden form of
        // whichever header this pass sent. Default namespace declarations serve here where the
        // client may use prefixes, which Canonico evens out.
        EXPECT_EQ(
            Canonico(p.body),
            Canonico(soaptest::Sobre("<" + caso.peticion + " xmlns=\"http://envios.prueba/mrw/\">" +
                                         caso.golden + "</" + caso.peticion + ">",
                                     par ? goldenAuthInfo : goldenSwge)));
    }
}

// A wrapper never filled is an empty request element; an answer's header is read back into its
// header type; a result the answer left out is absent; the credentials never reach the log.
TEST_F(ServicioMRW, EmptyWrapperHeadersReadBackAndMaskedLog)
{
    elemento = "TransmitirEnvioResponse";
    contenido = "";
    // The answer brings `AuthInfoSWGE` while the request carries `AuthInfo`, so the type read back
    // has to come from the answer's element and not from the header that was sent.
    cabecera = "<r:AuthInfoSWGE xmlns:r=\"http://envios.prueba/mrw/\"><r:Cliente>C1</r:Cliente>"
               "<r:Usuario>u</r:Usuario></r:AuthInfoSWGE>";
    QStringList registro;
    AjustesSoap a = ajustes();
    // The logger has to be set before the client is made, since the client receives its settings
    // by value. It writes to `registro` by reference, which is declared first and so outlives
    // both.
    a.Registro = [&registro](const QString &texto) { registro.append(texto); };
    const MRWEnvioSoap c(kNsMrw, a);
    auto auth = MRWEnvioSoap::NuevaCabecera(QStringLiteral("AuthInfo"));
    auth->Poner(QStringLiteral("Password"), QStringLiteral("clave-mrw"));
    // Llamar is used in place of the typed method because only its result includes the answer's
    // headers. The temporary request wrapper lives until the end of this full expression, long
    // enough for the call.
    const RespuestaSoap r =
        c.Llamar(QStringLiteral("TransmitirEnvio"),
                 *c.NuevaPeticion(QStringLiteral("TransmitirEnvio")), {auth.get()});

    ASSERT_EQ(servidor.requests.size(), 1);
    EXPECT_EQ(Canonico(servidor.requests.first().body),
              Canonico(soaptest::Sobre("<TransmitirEnvio xmlns=\"http://envios.prueba/mrw/\"/>",
                                       "<AuthInfo xmlns=\"http://envios.prueba/mrw/\">"
                                       "<Password>clave-mrw</Password></AuthInfo>")));
    ASSERT_NE(r.Cuerpo, nullptr);
    // An empty answer is no error: the wrapper exists and its result child is null, which callers
    // have to check before reading.
    EXPECT_EQ(r.Cuerpo->Hijo(QStringLiteral("TransmitirEnvioResult")), nullptr);
    ASSERT_EQ(r.Cabeceras.size(), 1u);
    // Compares addresses: a type exists once in the tables, so this proves the header was read as
    // `AuthInfoSWGE` itself and not as its base `AuthInfoSWGE2`.
    EXPECT_EQ(&r.Cabeceras[0]->TipoObjeto(), &mrw::TiposMRW().De(QStringLiteral("AuthInfoSWGE")));
    EXPECT_EQ(r.Cabeceras[0]->Texto(QStringLiteral("Usuario")), QStringLiteral("u"));
    ASSERT_EQ(registro.size(), 2);
    EXPECT_FALSE(registro.first().contains(QStringLiteral("clave-mrw")));
}

// The header passwords are credentials: a request carrying one goes over https only, and is
// refused before sending to a plain http address.
TEST_F(ServicioMRW, PasswordsAreNotSentOverPlainHttp)
{
    AjustesSoap a = ajustes();
    a.PermitirHttpLoopback = false;
    // Plain http is allowed in general and only the loopback exception is withdrawn. The refusal
    // checked below therefore comes from the password in the header and not from a ban on http.
    a.PermitirHttp = true;
    const MRWEnvioSoap c(kNsMrw, a);
    auto peticion = c.NuevaPeticion(QStringLiteral("CancelarEnvio"));
    for (const char *tipo : {"AuthInfo", "AuthInfoSWGE"}) {
        SCOPED_TRACE(tipo);
        auto auth = MRWEnvioSoap::NuevaCabecera(QString::fromLatin1(tipo));
        auth->Poner(QStringLiteral("Password"), QStringLiteral("clave"));
        try {
            c.CancelarEnvio(*peticion, {auth.get()});
            // Records a failure without leaving the loop, so the second header type is still
            // tried.
            ADD_FAILURE() << "sent";
        } catch (const ErrorSoap &e) {
            // `Peticion` marks an error in the request on the client's side, in contrast to
            // `Fallo`, which FaultReachesTheCaller gets for a fault sent by the service.
            EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Peticion);
            EXPECT_FALSE(e.message().contains(QStringLiteral("clave")));
        }
    }
    // Checked after both header types: the error alone would not show whether something had
    // already gone out before it was raised.
    EXPECT_TRUE(servidor.requests.isEmpty());
    // An unknown header name raises an error instead of giving a null pointer, so the result of
    // NuevaCabecera needs no null check.
    EXPECT_THROW(MRWEnvioSoap::NuevaCabecera(QStringLiteral("Security")), plat::Error);
}

// A fault of the carrier reaches the caller as a SOAP error with its code and text.
TEST_F(ServicioMRW, FaultReachesTheCaller)
{
    // Replaces the handler from SetUp for this test, so the fixture's three strings play no part
    // in the answer.
    servidor.handler = [](const HttpTestServer::Request &) {
        return std::optional(
            soaptest::Xml(soaptest::Fallo("soap:Client", "Abonado no válido"), 500));
    };
    const MRWEnvioSoap c = cliente();
    try {
        // An unfilled wrapper is enough, as the handler answers with the fault whatever it
        // receives.
        c.PointsDB(*c.NuevaPeticion(QStringLiteral("PointsDB")));
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
        EXPECT_EQ(e.Estado(), 500);
        // The code keeps the prefix it had in the answer, so code that compares it has to expect
        // "soap:Client" and not just "Client".
        EXPECT_EQ(e.CodigoFallo, QStringLiteral("soap:Client"));
        EXPECT_EQ(e.TextoFallo, U("Abonado no válido"));
    }
}

// A network point always carries its latitude and longitude, 0 when never set; every other
// member only when set. A label is written as "Label".
TEST(MRWTipos, AlwaysWrittenMembersAndWireNames)
{
    // Writes a single object without a client or an envelope. The types know their namespace only
    // by the role `MRW`, so the map has to supply the URI for it. The element's name comes from
    // the caller.
    const auto escrito = [](const Objeto &o, const QString &nombre) {
        QString xml;
        QXmlStreamWriter w(&xml);
        const Espacios espacios{{mrw::kEspacio, kNsMrw}};
        Escritura e{espacios};
        EscribirObjeto(w, o, mrw::kEspacio, nombre, e);
        return Canonico(xml);
    };
    Objeto punto(mrw::TiposMRW().De(QStringLiteral("DireccionPuntoDTO")));
    EXPECT_EQ(escrito(punto, QStringLiteral("Direccion")),
              Canonico(QByteArray("<Direccion xmlns=\"http://envios.prueba/mrw/\"><Latitud>0"
                                  "</Latitud><Longitud>0</Longitud></Direccion>")));
    // Setting a member to a null string still counts as setting it: the golden form gains an empty
    // `Zona`. It also stands after `Longitud`, although it is set first.
    punto.Poner(QStringLiteral("Zona"), QString());
    punto.Poner(QStringLiteral("Longitud"), -2.5);
    EXPECT_EQ(escrito(punto, QStringLiteral("Direccion")),
              Canonico(QByteArray("<Direccion xmlns=\"http://envios.prueba/mrw/\"><Latitud>0"
                                  "</Latitud><Longitud>-2.5</Longitud><Zona/></Direccion>")));

    const Tipo &label = mrw::TiposMRW().De(QStringLiteral("Label_"));
    EXPECT_EQ(label.Xml(), QStringLiteral("Label"));
    Objeto respuesta(mrw::TiposMRW().De(QStringLiteral("TransEnvioECResponse")));
    // Only `NumEnvio` is set, but the label is also written with `KmRecogida` and `KmEntrega` at
    // 0, like the margins of a label request.
    respuesta.Anadir(QStringLiteral("Labels"))
        .Poner(QStringLiteral("NumEnvio"), QStringLiteral("A"));
    EXPECT_EQ(escrito(respuesta, QStringLiteral("R")),
              Canonico(QByteArray("<R xmlns=\"http://envios.prueba/mrw/\"><Labels><Label>"
                                  "<NumEnvio>A</NumEnvio><KmRecogida>0</KmRecogida>"
                                  "<KmEntrega>0</KmEntrega></Label></Labels></R>")));

    // The package count of the flat records is one text; the package lists are lists.
    for (const char *tipo : {"TransmitirEnvioRequest", "TransmitirEnvioECRequest"}) {
        // Guards against mixing up the two uses of the name: `Bultos` is a list in the structured
        // service data, but a single text in these two flat requests.
        const Tipo &t = mrw::TiposMRW().De(QString::fromLatin1(tipo));
        const Miembro &bultos = t.Miembros()[size_t(t.Indice(QStringLiteral("Bultos")))];
        EXPECT_FALSE(bultos.Lista) << tipo;
    }
}

// The registration: the port type with its nine operations and two headers, the 59 types with
// the 18 wrappers first, four names shared by a wrapper and a response type and two by a header
// and its base (one entry each, the first registered), `Label_` under "Label". A second run
// changes nothing.
TEST(MRWRegistro, RegistersThePortTypeAndItsTypes)
{
    const mrw::Tipos &t = mrw::TiposMRW();
    const auto &tipos = t.Registrados();
    ASSERT_EQ(tipos.size(), 59u);
    int envoltorios = 0;
    for (size_t i = 0; i < tipos.size(); ++i) {
        if (tipos[i]->ParametroLiteral()) {
            ++envoltorios;
            // Together with the total of 18 checked after the loop, this proves the order: if 18
            // wrappers exist and all have an index below 18, they fill the first 18 places.
            EXPECT_LT(i, 18u) << tipos[i]->Nombre().toStdString();
        }
        EXPECT_EQ(tipos[i]->Espacio(), mrw::kEspacio);
    }
    EXPECT_EQ(envoltorios, 18);
    EXPECT_TRUE(t.De(QStringLiteral("AuthInfo")).Cabecera());
    EXPECT_TRUE(t.De(QStringLiteral("AuthInfoSWGE")).Es(t.De(QStringLiteral("AuthInfoSWGE2"))));
    // The base type is told apart by its internal name but has the same element name as the header
    // derived from it, so the two compete for one entry in the registry.
    EXPECT_EQ(t.De(QStringLiteral("AuthInfo2")).Xml(), QStringLiteral("AuthInfo"));
    EXPECT_EQ(t.MRWEnvioSoap().Def().Operaciones.size(), 9u);
    EXPECT_EQ(t.MRWEnvioSoap().Def().Cabeceras.size(), 2u);

    RegistroSoap &r = RegistroSoap::Global();
    // The registry is shared by the whole process, so another test or the start-up code may have
    // registered the service already. The growth in types can be checked only when this run is the
    // first to do it.
    const bool antes = r.PuertoDe(QStringLiteral("MRWEnvioSoap")) != nullptr;
    const int tiposAntes = r.NumeroTipos();
    mrw::RegistrarSerMRW();
    if (!antes) {
        // Of the 59 types, six share their wire name with one registered earlier (four plus two),
        // so the registry grows by 53.
        EXPECT_EQ(r.NumeroTipos() - tiposAntes, 59 - 6);
    }
    EXPECT_EQ(r.PuertoDe(QStringLiteral("MRWEnvioSoap")), &t.MRWEnvioSoap());
    EXPECT_EQ(r.TipoDe(mrw::kEspacio, QStringLiteral("Label")), &t.De(QStringLiteral("Label_")));
    EXPECT_EQ(r.TipoDe(mrw::kEspacio, QStringLiteral("TransmEnvioResponse")),
              &t.De(QStringLiteral("TransmEnvioResponse")));
    // Looking up `AuthInfo` by wire name gives the base type `AuthInfo2`. Code that needs the
    // header type itself has to ask for it with De, by its internal name.
    EXPECT_EQ(r.TipoDe(mrw::kEspacio, QStringLiteral("AuthInfo")),
              &t.De(QStringLiteral("AuthInfo2")));
    // The registry is keyed by wire name, so the internal name with its underscore finds nothing
    // and gives null.
    EXPECT_EQ(r.TipoDe(mrw::kEspacio, QStringLiteral("Label_")), nullptr);
    const int tipos2 = r.NumeroTipos();
    mrw::RegistrarSerMRW();
    EXPECT_EQ(r.NumeroTipos(), tipos2);
}
