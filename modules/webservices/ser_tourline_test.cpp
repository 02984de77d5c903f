/*
 * Runs the carrier's client against a loopback HTTP server and checks the tables that describe its
 * types. The fixture's server answers with whatever element a test has put in `respuesta` and
 * keeps the requests it got, so a test sets the answer, makes the call and then compares both
 * directions as canonical XML. One large table drives the calls by operation name: a filler builds
 * the request object, a member pointer makes the call, and the object read is written back and
 * compared with the answer. Smaller tests cover absent members, nil, faults and the password
 * header. The last one uses no server and checks the registry's counts and the rules of the type
 * tables.
 */
#include "ser_tourline.h"
#include "soap_test_support.h"
#include "soap_xml.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace soap;
using soap::tourline::IService1;
using soap::tourline::TiposTourline;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace ser_tourline_test {

// The service's namespace as the client is told it at construction. The type tables carry
// `tourline::kEspacio` instead, so code that writes or compares XML outside the client has to map
// one to the other, as Reescrito() does.
const QString kNs = QStringLiteral("http://www.tourline.prueba");
// Starts with a space because Elemento() puts it straight after the element's name. The default
// namespace is the carrier's, so unprefixed names in the golden texts belong to it, and an element
// of a data type needs its prefix.
const QByteArray kDeclaraciones =
    " xmlns=\"http://www.tourline.prueba\""
    " xmlns:a=\"http://schemas.datacontract.org/2004/07/TourlineWCFModels\""
    " xmlns:b=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\""
    " xmlns:c=\"http://schemas.datacontract.org/2004/07/CTTCommonInterfaceModel\"";

// An element of the carrier's namespace with the prefixes of the tests' XML declared: "a" the
// models, "b" the serialization arrays, "c" the common model.
QByteArray Elemento(const QByteArray &nombre, const QByteArray &contenido)
{
    // The content goes in as it stands, so the caller escapes it: a name with "&" must arrive here
    // as "&amp;". Empty content gives a start and an end tag with nothing between, which is how
    // the tests write an empty request or header.
    return "<" + nombre + kDeclaraciones + ">" + contenido + "</" + nombre + ">";
}

// A moment of December 2026, the month the golden texts use. Utc(15, 8) stands for
// 2026-12-15T08:00:00Z and Utc(17) for midnight of the 17th; being UTC, they are expected on the
// wire with a "Z".
QDateTime Utc(int dia, int hora = 0)
{
    return QDateTime(QDate(2026, 12, dia), QTime(hora, 0), Qt::UTC);
}

// The four members every answer carries, for an answer that puts them together.
const QByteArray kError = "<ErrorCode/><ErrorMessage/><HasError>false</HasError>";
// Kept apart from kError because other members often stand between the two, and the round trip
// depends on the order the type gives its members. Its offset is +01:00 while the dates in the
// requests end in "Z", so both forms are exercised.
const QByteArray kHora = "<ResponseTimestamp>2026-12-16T10:00:00+01:00</ResponseTimestamp>";

// The object written back as the element it was read from, to compare with that element.
QString Reescrito(const Objeto &o)
{
    // The element's name and namespace come from the object's own type, not from the answer, so an
    // object read into the wrong type would come out under another name and fail the comparison.
    QString xml;
    QXmlStreamWriter w(&xml);
    // The type still names the carrier's namespace by its table constant. Without this mapping the
    // element would be written in that one and would not equal an answer built with kNs.
    const Espacios espacios{{tourline::kEspacio, kNs}};
    Escritura e{espacios};
    EscribirObjeto(w, o, o.TipoObjeto().Espacio(), o.TipoObjeto().Xml(), e);
    return Canonico(xml);
}

// A stand-in of the carrier's service on loopback: it answers every operation with the element
// and content the test gives.
class ServicioTourline : public ::testing::Test
{
protected:
    // The handler looks at `respuesta` when a request arrives, not when it is installed, so a test
    // can change the answer between two calls without touching the handler. It wraps that element
    // in an envelope itself; a test that needs answer headers or another HTTP status installs its
    // own handler.
    void SetUp() override
    {
        servidor.handler = [this](const HttpTestServer::Request &) {
            return std::optional(soaptest::Xml(soaptest::Sobre(respuesta)));
        };
    }

    // Returned by value, so a test can change its copy, as PasswordHeaderIsACredential does,
    // without affecting other clients.
    AjustesSoap ajustes() const
    {
        AjustesSoap a;
        a.Direccion = servidor.url(QStringLiteral("/Service1.svc")).toString();
        // The test server speaks plain http, over which a request with the password header is
        // refused. This exception for loopback lets the golden requests carry that header.
        a.PermitirHttpLoopback = true;
        a.Transferencia.stallTimeout = std::chrono::seconds(5);
        return a;
    }

    // Each call makes a new client with no headers set. Headers belong to one client, so a test
    // that needs them sets them on the object it keeps.
    IService1 cliente() const { return IService1(kNs, ajustes()); }

    // Its `requests` list grows with each request received. A test either clears it before a call
    // or counts the earlier calls in what it expects.
    HttpTestServer servidor;
    // With the handler of SetUp() this is only the element inside the Body.
    // AnswersAreReadAsTheyCome replaces the handler with one that sends this text unwrapped, and
    // there it holds the whole envelope.
    QByteArray respuesta;
};

using Llamada = std::unique_ptr<Objeto> (IService1::*)(const Objeto &) const;

} // namespace ser_tourline_test
using namespace ser_tourline_test;

// Every operation: the request it sends compared with its golden form (by expanded names, never
// by prefix), with both headers, the action and the content type; and its canned answer read
// into the response type, which written back gives the same element.
TEST_F(ServicioTourline, EveryOperationSendsItsGoldenRequestAndReadsItsAnswer)
{
    struct Caso
    {
        // This name does three jobs: it picks the operation in the port's table, creates the
        // request through NuevaPeticion() and ends the expected SOAPAction. The member pointer
        // beside it has to be the method of the same name, or the action and the answer's type no
        // longer agree.
        const char *operacion;
        Llamada llamada;
        // Only fills the request; the object itself comes from the client. The order of the calls
        // in a filler is free, because members are written in the order of their type, so the
        // golden text follows the type and not the filler.
        std::function<void(Objeto &)> rellenar;
        QByteArray peticion;  // the request element's content
        QByteArray respuesta; // the response element's content
    };
    // Used by the fillers whose request has both codes. A request type that lacks one of the two
    // sets its members one by one instead.
    const auto codigos = [](Objeto &o) {
        o.Poner(QStringLiteral("AgencyClientCode"), QStringLiteral("AC1"));
        o.Poner(QStringLiteral("ClientCode"), QStringLiteral("C1"));
    };
    // What codigos() yields on the wire, so the two change together. It fits only where the type
    // has no set member between the codes: PutExpeditionOffline writes AgencyDestinCode between
    // them and therefore spells both out.
    const QByteArray ac = "<AgencyClientCode>AC1</AgencyClientCode><ClientCode>C1</ClientCode>";
    // Shared by the two operations that return shipments in full. The answer holds one rich
    // shipment and one with nothing but its code, so the round trip also shows that members left
    // out are not invented on writing. ClientPodScanDatetime is "16/12/2026 9:30" here, which is
    // no XML date-time and must come back as the same text, while in the service events that name
    // carries a real one.
    const auto envio = [&](const char *operacion, Llamada llamada) {
        return Caso{
            operacion, llamada,
            [&](Objeto &o) {
                // The filler runs after this helper has returned. It may refer to `codigos`, which
                // lives until the test ends, but must not refer to the helper's own parameters;
                // those are copied into the Caso instead.
                codigos(o);
                o.Poner(QStringLiteral("ClientReference"), QStringLiteral("R-9"));
                o.Poner(QStringLiteral("HistoryLevel"), true);
                o.Poner(QStringLiteral("ShipmentCode"), QStringLiteral("S1"));
            },
            ac + "<ClientReference>R-9</ClientReference><HistoryLevel>true</HistoryLevel>"
                 "<ShipmentCode>S1</ShipmentCode>",
            "<Envios><a:Envio><a:AdditionalServices><a:AdditionalService><a:Flag>true</a:Flag>"
            "<a:ServiceCode>SMS</a:ServiceCode><a:Value>1.50</a:Value></a:AdditionalService>"
            "</a:AdditionalServices><a:AlbCTT>ALB1</a:AlbCTT>"
            "<a:ClientDocBarcode>BC1</a:ClientDocBarcode>"
            "<a:ClientPodScanDatetime>16/12/2026 9:30</a:ClientPodScanDatetime>"
            "<a:DocumentsNum>2</a:DocumentsNum><a:Lenght>30.5</a:Lenght>"
            "<a:ShipmentCode>S1</a:ShipmentCode><a:ShipmentItems><a:ShipmentItem>"
            "<a:ItemCode>I1</a:ItemCode><a:ItemOrder>1</a:ItemOrder></a:ShipmentItem>"
            "</a:ShipmentItems><a:ShippingDate>2026-12-16T00:00:00Z</a:ShippingDate></a:Envio>"
            "<a:Envio><a:ShipmentCode>S2</a:ShipmentCode></a:Envio></Envios>" +
                kError + kHora};
    };
    // The two text-label operations differ only in name and method. Their answer has a second,
    // empty label text: it has to stay an item of the list, since dropping it would leave one
    // label where two came.
    const auto etiquetaTxt = [&](const char *operacion, Llamada llamada) {
        return Caso{operacion, llamada,
                    [&](Objeto &o) {
                        codigos(o);
                        // A Boolean set to false is still set, so the element is written. Only a
                        // member that was never given a value is left out.
                        o.Poner(QStringLiteral("HistoryLevel"), false);
                        o.Poner(QStringLiteral("Image"), false);
                        // A null QString counts as a value too: the call marks the member as set
                        // and the request carries an empty ImageName element.
                        o.Poner(QStringLiteral("ImageName"), QString());
                        o.Poner(QStringLiteral("ShipmentCode"), QStringLiteral("S1"));
                        o.Poner(QStringLiteral("ShipmentLabelType"), QStringLiteral("ZPL"));
                    },
                    ac + "<HistoryLevel>false</HistoryLevel><Image>false</Image><ImageName/>"
                         "<ShipmentCode>S1</ShipmentCode>"
                         "<ShipmentLabelType>ZPL</ShipmentLabelType>",
                    kError +
                        "<Label><b:string>^XA^FO50,50^FDS1^FS^XZ</b:string><b:string/></Label>" +
                        kHora};
    };
    // The list holds bytes, not texts, so its items are base64 that is read and encoded again. The
    // two samples cover both endings: 12 characters with one "=" make 8 bytes, and 8 characters
    // without padding make 6.
    const auto etiquetaImg = [&](const char *operacion, Llamada llamada) {
        return Caso{operacion, llamada,
                    [&](Objeto &o) {
                        codigos(o);
                        o.Poner(QStringLiteral("ImageFormat"), QStringLiteral("PNG"));
                        o.Poner(QStringLiteral("LabelFormat"), QStringLiteral("A6"));
                        o.Poner(QStringLiteral("ShipmentCode"), QStringLiteral("S1"));
                    },
                    ac + "<ImageFormat>PNG</ImageFormat><LabelFormat>A6</LabelFormat>"
                         "<ShipmentCode>S1</ShipmentCode>",
                    kError +
                        "<Label><b:base64Binary>iVBORw0KGgo=</b:base64Binary>"
                        "<b:base64Binary>R0lGODlh</b:base64Binary></Label>" +
                        kHora};
    };
    // For requests that consist of the two codes alone, so `codigos` itself is the filler. The
    // parameter `respuesta` hides the fixture's member of that name; the text given here reaches
    // the member only when the loop runs this case.
    const auto referencia = [&](const char *operacion, Llamada llamada,
                                const QByteArray &respuesta) {
        return Caso{operacion, llamada, codigos, ac, respuesta};
    };
    // The answer is a parameter because the two operations return different item types,
    // EventosEnvio and EventosEnvioExt. In both, the members inherited from the base come first,
    // which is why ShipmentCode precedes Albaran in their texts.
    const auto eventos = [&](const char *operacion, Llamada llamada, const QByteArray &respuesta) {
        return Caso{operacion, llamada,
                    [&](Objeto &o) {
                        codigos(o);
                        o.Poner(QStringLiteral("StartEventDate"), Utc(15, 8));
                        o.Poner(QStringLiteral("TrafficType"), QStringLiteral("N"));
                    },
                    ac + "<StartEventDate>2026-12-15T08:00:00Z</StartEventDate>"
                         "<TrafficType>N</TrafficType>",
                    respuesta};
    };
    // The member is ShippingCode in these requests, whereas envio() and others send ShipmentCode.
    // They are different names on the wire and one does not stand in for the other.
    const auto porEnvio = [&](const char *operacion, Llamada llamada, const QByteArray &respuesta) {
        return Caso{operacion, llamada,
                    [&](Objeto &o) {
                        codigos(o);
                        o.Poner(QStringLiteral("ShippingCode"), QStringLiteral("S1"));
                    },
                    ac + "<ShippingCode>S1</ShippingCode>", respuesta};
    };
    // One entry per operation, checked by the two counts around the loop. In each, the golden
    // texts list the members in the order of the type, so a new member goes into its place there
    // and not at the end.
    const QList<Caso> casos = {
        {"GetAgenciaInfo", &IService1::GetAgenciaInfo,
         [](Objeto &o) { o.Poner(QStringLiteral("AgencyClientCode"), QStringLiteral("AC1")); },
         "<AgencyClientCode>AC1</AgencyClientCode>",
         "<AgencyAddress>Gran Vía 1</AgencyAddress><AgencyBusinessName>Envíos Norte SL"
         "</AgencyBusinessName><AgencyCIF>B48000000</AgencyCIF><AgencyCode>048</AgencyCode>"
         "<AgencyEmail>norte@agencia.prueba</AgencyEmail><AgencyFax/><AgencyName>Bilbao"
         "</AgencyName><AgencyPhone>944000000</AgencyPhone><AgencyPostalCode>48001"
         "</AgencyPostalCode><AgencyProvince>Bizkaia</AgencyProvince><AgencyTown>Bilbao"
         "</AgencyTown>" +
             kError + kHora},
        {"GetAgenciaCan", &IService1::GetAgenciaCan,
         [](Objeto &o) {
             // Set directly and not through codigos(), because this request has no ClientCode; the
             // test of the tables checks that it is absent.
             o.Poner(QStringLiteral("AgencyClientCode"), QStringLiteral("AC1"));
             o.Poner(QStringLiteral("PostalCode"), QStringLiteral("48001"));
             o.Poner(QStringLiteral("Town"), QStringLiteral("Bilbao"));
             o.Poner(QStringLiteral("UseWarnings"), false);
         },
         "<AgencyClientCode>AC1</AgencyClientCode><PostalCode>48001</PostalCode>"
         "<Town>Bilbao</Town><UseWarnings>false</UseWarnings>",
         "<AgencyCode>048</AgencyCode><AgencyKm>12,5</AgencyKm><AgencyName>Bilbao</AgencyName>"
         "<AgencyPostalCode>48001</AgencyPostalCode><AgencyTown>Bilbao</AgencyTown>"
         "<AgencyZone>Z1</AgencyZone>" +
             kError + kHora},
        envio("GetInfoEnvio", &IService1::GetInfoEnvio),
        {"GetEstado", &IService1::GetEstado,
         [&](Objeto &o) {
             // The answer covers two sizes of number: the shipment's Status is 3000000000, above
             // the 32-bit maximum of 2147483647, and the Status in its history is 1500.
             // EstadosEnvios falls between ErrorMessage and HasError, so kError cannot be used
             // whole here.
             codigos(o);
             o.Poner(QStringLiteral("ShipmentCode"), QStringLiteral("S1"));
             o.Poner(QStringLiteral("ShipmentType"), QStringLiteral("E"));
         },
         ac + "<ShipmentCode>S1</ShipmentCode><ShipmentType>E</ShipmentType>",
         "<ErrorCode/><ErrorMessage/><EstadosEnvios><a:EstadoEnvio>"
         "<a:IncidenceCode>7</a:IncidenceCode><a:IsIncidenceClosed>true</a:IsIncidenceClosed>"
         "<a:ShipmentCode>S1</a:ShipmentCode><a:ShippingHistory><a:History>"
         "<a:IncidentStatus>0</a:IncidentStatus><a:Status>1500</a:Status>"
         "<a:StatusDateTime>2026-12-16T09:00:00Z</a:StatusDateTime>"
         "<a:StatusDescription>En reparto</a:StatusDescription></a:History></a:ShippingHistory>"
         "<a:Status>3000000000</a:Status></a:EstadoEnvio></EstadosEnvios>"
         "<HasError>false</HasError>" +
             kHora},
        {"GetInfoRecogida", &IService1::GetInfoRecogida,
         [&](Objeto &o) {
             codigos(o);
             o.Poner(QStringLiteral("ClientReference"), QStringLiteral("R-9"));
         },
         ac + "<ClientReference>R-9</ClientReference>",
         kError +
             "<Recogidas><a:Recogida><a:AlbaranCTT>ALB2</a:AlbaranCTT>"
             "<a:DeliveryMinHour>09:00</a:DeliveryMinHour><a:Lenght>20</a:Lenght>"
             "<a:ShipmentCode>P1</a:ShipmentCode><a:VehicleTypeCode>3</a:VehicleTypeCode>"
             "<a:VehicleTypeDesc>Furgoneta</a:VehicleTypeDesc></a:Recogida></Recogidas>" +
             kHora},
        {"GetTransitosByReference", &IService1::GetTransitosByReference,
         [&](Objeto &o) {
             // ShippingCode in the answer is a list despite its singular name. Its items are plain
             // texts, so they stand in the serialization-arrays namespace (prefix "b") and not in
             // that of the models.
             codigos(o);
             o.Poner(QStringLiteral("HistoryLevel"), true);
             o.Poner(QStringLiteral("Reference"), QStringLiteral("R-9"));
             o.Poner(QStringLiteral("ShippingType"), QStringLiteral("19"));
         },
         ac + "<HistoryLevel>true</HistoryLevel><Reference>R-9</Reference>"
              "<ShippingType>19</ShippingType>",
         kError + kHora +
             "<ShippingCode><b:string>S1</b:string><b:string>S2</b:string></ShippingCode>"},
        {"ChangeExpedition", &IService1::ChangeExpedition,
         [](Objeto &o) {
             // Anadir() appends a new item to the list and returns it, so the item is filled in
             // place. Its members are written in the models' namespace, while the list element
             // itself stays in the carrier's.
             o.Anadir(QStringLiteral("AdditionalServices"))
                 .Poner(QStringLiteral("ServiceCode"), QStringLiteral("SMS"));
             o.Poner(QStringLiteral("AgencyCode"), QStringLiteral("048"));
             // This request identifies the customer by ClientCode alone; its type has no
             // AgencyClientCode, so codigos() does not fit.
             o.Poner(QStringLiteral("ClientCode"), QStringLiteral("C1"));
             o.Poner(QStringLiteral("DeclaredLength"), QStringLiteral("10.5"));
             // Zero is a value like any other: it is written as 0, because what counts is that the
             // member was set.
             o.Poner(QStringLiteral("DocumentCount"), 0);
             o.Poner(QStringLiteral("HasReturn"), false);
             o.Poner(QStringLiteral("ShipmentCode"), QStringLiteral("S1"));
             // Passed as text, so the trailing zero of "2.250" must reach the wire. In
             // PutExpedition the weight is given as a number, 3.5, instead.
             o.Poner(QStringLiteral("ShippingWeightDeclared"), QStringLiteral("2.250"));
         },
         "<AdditionalServices><a:AdditionalService><a:ServiceCode>SMS</a:ServiceCode>"
         "</a:AdditionalService></AdditionalServices><AgencyCode>048</AgencyCode>"
         "<ClientCode>C1</ClientCode><DeclaredLength>10.5</DeclaredLength>"
         "<DocumentCount>0</DocumentCount><HasReturn>false</HasReturn>"
         "<ShipmentCode>S1</ShipmentCode>"
         "<ShippingWeightDeclared>2.250</ShippingWeightDeclared>",
         "<ChangeSuccesfull>true</ChangeSuccesfull>" + kError + kHora},
        {"PutExpedition", &IService1::PutExpedition,
         [&](Objeto &o) {
             o.Anadir(QStringLiteral("AdditionalServices"))
                 .Poner(QStringLiteral("ServiceCode"), QStringLiteral("SMS"));
             // The alias of a data type goes where the data type does, written as one.
             auto alias =
                 std::make_unique<Objeto>(TiposTourline().De(QStringLiteral("AdditionalService")));
             // Value is set before Flag, yet the golden text has Flag first: an item, like a
             // request, is written in the order of its type.
             alias->Poner(QStringLiteral("Value"), QStringLiteral("25.00"));
             alias->Poner(QStringLiteral("Flag"), false);
             // The list takes ownership, so `alias` is empty afterwards and can no longer be
             // changed through this variable. The item lands after the one added above, which is
             // the order expected in the request.
             o.AnadirObjeto(QStringLiteral("AdditionalServices"), std::move(alias));
             codigos(o);
             o.Poner(QStringLiteral("ClientDocBarCode"), QStringLiteral("BC1"));
             o.Poner(QStringLiteral("DocumentsNum"), 1);
             // Crear() makes the single nested object inside the request and returns it to be
             // filled. The members are set out of order on purpose to pin the type's own order,
             // FinalActionCode, Value1, Operator, Value2, which is not alphabetical. `final` is an
             // ordinary identifier here, since C++ reserves it only in certain positions.
             Objeto &final = o.Crear(QStringLiteral("FinalActionOperation"));
             final.Poner(QStringLiteral("Value2"), QStringLiteral("B"));
             final.Poner(QStringLiteral("Operator"), QStringLiteral("OR"));
             final.Poner(QStringLiteral("Value1"), QStringLiteral("A"));
             final.Poner(QStringLiteral("FinalActionCode"), QStringLiteral("F1"));
             o.Poner(QStringLiteral("ItemsNum"), 2);
             o.Poner(QStringLiteral("Lenght"), QStringLiteral("40"));
             // Holds the characters XML must escape along with accented letters. The golden text
             // has "&amp;", "&lt;" and "&gt;", so writing them raw or escaping them twice would
             // fail the comparison.
             o.Poner(QStringLiteral("RecipientName"), QStringLiteral("José Núñez & Hijos <SA>"));
             o.Poner(QStringLiteral("ShippingDate"), Utc(17));
             // Given as a double and expected as "3.5", with a point as the decimal separator and
             // no padding zeros.
             o.Poner(QStringLiteral("Weight"), 3.5);
         },
         "<AdditionalServices><a:AdditionalService><a:ServiceCode>SMS</a:ServiceCode>"
         "</a:AdditionalService><a:AdditionalService><a:Flag>false</a:Flag>"
         "<a:Value>25.00</a:Value></a:AdditionalService></AdditionalServices>" +
             ac +
             "<ClientDocBarCode>BC1</ClientDocBarCode><DocumentsNum>1</DocumentsNum>"
             "<FinalActionOperation><a:FinalActionCode>F1</a:FinalActionCode>"
             "<a:Value1>A</a:Value1><a:Operator>OR</a:Operator><a:Value2>B</a:Value2>"
             "</FinalActionOperation><ItemsNum>2</ItemsNum><Lenght>40</Lenght>"
             "<RecipientName>José Núñez &amp; Hijos &lt;SA&gt;</RecipientName>"
             "<ShippingDate>2026-12-17T00:00:00Z</ShippingDate><Weight>3.5</Weight>",
         "<AgencyDestinCode>280</AgencyDestinCode><AlbCTT>ALB1</AlbCTT>"
         "<AltShippingCode>X1</AltShippingCode><ClientDocCode>D1</ClientDocCode>"
         "<DescAgencyDestinCode>Madrid</DescAgencyDestinCode>" +
             kError + "<InternationShippingCode/>" + kHora +
             "<ReturnShippingCode/><ShipmentCode>S1</ShipmentCode><ShipmentItems>"
             "<a:ShipmentItem><a:AltItemCode>A1</a:AltItemCode><a:CttItemCode>CI1</a:CttItemCode>"
             "<a:ItemCode>I1</a:ItemCode><a:ItemOrder>1</a:ItemOrder></a:ShipmentItem>"
             "<a:ShipmentItem><a:ItemCode>I2</a:ItemCode><a:ItemOrder>2</a:ItemOrder>"
             "</a:ShipmentItem></ShipmentItems>"},
        {"PutRecogida", &IService1::PutRecogida,
         [&](Objeto &o) {
             // DeliveryDate is a date-time and gains the time and "Z", while the two hours next to
             // it are texts and go out exactly as given, "14:00" and "09:00".
             codigos(o);
             o.Poner(QStringLiteral("DeliveryDate"), Utc(18));
             o.Poner(QStringLiteral("DeliveryMaxHour"), QStringLiteral("14:00"));
             o.Poner(QStringLiteral("DeliveryMinHour"), QStringLiteral("09:00"));
             o.Poner(QStringLiteral("PickupCourierComments"), QStringLiteral("Muelle 2"));
             o.Poner(QStringLiteral("ReturnToType"), QStringLiteral("O"));
             o.Poner(QStringLiteral("SenderDept"), QStringLiteral("Almacén"));
             o.Poner(QStringLiteral("VehicleTypeCode"), QStringLiteral("3"));
         },
         ac + "<DeliveryDate>2026-12-18T00:00:00Z</DeliveryDate>"
              "<DeliveryMaxHour>14:00</DeliveryMaxHour><DeliveryMinHour>09:00</DeliveryMinHour>"
              "<PickupCourierComments>Muelle 2</PickupCourierComments>"
              "<ReturnToType>O</ReturnToType><SenderDept>Almacén</SenderDept>"
              "<VehicleTypeCode>3</VehicleTypeCode>",
         "<AgencyDestinCode>048</AgencyDestinCode><AgencyOriginCode>280</AgencyOriginCode>"
         "<AlbCTT>ALB3</AlbCTT><ClientDocCode/><DeliveryDate>2026-12-18T00:00:00Z</DeliveryDate>" +
             kError + "<InternationShippingCode/>" + kHora +
             "<ReturnShippingCode/><ShipmentCode>P1</ShipmentCode>"
             "<ShipmentRecoCode>RC1</ShipmentRecoCode>"},
        {"AnulExpedition", &IService1::AnulExpedition,
         [&](Objeto &o) {
             codigos(o);
             // Setting a null text is not the same as leaving the member alone: here an empty
             // ClientReference element is expected between the codes and ShipmentCode, whereas
             // without this line there would be no element.
             o.Poner(QStringLiteral("ClientReference"), QString());
             o.Poner(QStringLiteral("ShipmentCode"), QStringLiteral("S1"));
             o.Poner(QStringLiteral("ShipmentType"), QStringLiteral("E"));
         },
         ac + "<ClientReference/><ShipmentCode>S1</ShipmentCode><ShipmentType>E</ShipmentType>",
         "<CancellationSuccessfull>true</CancellationSuccessfull>" + kError + kHora},
        referencia("GetServices", &IService1::GetServices,
                   kError + kHora +
                       "<Services><a:Service><a:ShipmentType>E</a:ShipmentType>"
                       "<a:ShippingTypeCode>19</a:ShippingTypeCode>"
                       "<a:ShippingTypeDescription>24 horas</a:ShippingTypeDescription>"
                       "</a:Service><a:Service><a:ShippingTypeCode>48</a:ShippingTypeCode>"
                       "</a:Service></Services>"),
        etiquetaTxt("GetEtiquetaTxt", &IService1::GetEtiquetaTxt),
        {"GetManifestedShippings", &IService1::GetManifestedShippings,
         [&](Objeto &o) {
             codigos(o);
             o.Poner(QStringLiteral("HistoryLevel"), false);
             o.Poner(QStringLiteral("ShipmentType"), QStringLiteral("E"));
             o.Poner(QStringLiteral("ShippingDate"), Utc(16));
         },
         ac + "<HistoryLevel>false</HistoryLevel><ShipmentType>E</ShipmentType>"
              "<ShippingDate>2026-12-16T00:00:00Z</ShippingDate>",
         kError + kHora + "<ShippingCodes><b:string>S1</b:string></ShippingCodes>"},
        referencia("GetVehicleType", &IService1::GetVehicleType,
                   kError + kHora +
                       "<Vehicles><a:Vehicle><a:VehicleTypeCode>3</a:VehicleTypeCode>"
                       "<a:VehicleTypeDescription>Furgoneta</a:VehicleTypeDescription>"
                       "</a:Vehicle></Vehicles>"),
        {"GetAgencyHolidays", &IService1::GetAgencyHolidays,
         [](Objeto &o) {
             // Neither client code is sent: the holidays are asked for by agency and range of
             // dates. The start date comes before the end date on the wire, so sorting the members
             // by name would break the golden text.
             o.Poner(QStringLiteral("AgencyCode"), QStringLiteral("048"));
             o.Poner(QStringLiteral("HolidayStartDate"), Utc(1));
             o.Poner(QStringLiteral("HolidayEndDate"), Utc(31));
         },
         "<AgencyCode>048</AgencyCode><HolidayStartDate>2026-12-01T00:00:00Z</HolidayStartDate>"
         "<HolidayEndDate>2026-12-31T00:00:00Z</HolidayEndDate>",
         kError +
             "<Holidays><a:Holiday><a:HolidayAgencyCode>048</a:HolidayAgencyCode>"
             "<a:HolidayAgencyName>Bilbao</a:HolidayAgencyName>"
             "<a:HolidayCountry>ES</a:HolidayCountry>"
             "<a:HolidayDate>2026-12-25T00:00:00Z</a:HolidayDate>"
             "<a:HolidayDescription>Navidad</a:HolidayDescription>"
             "<a:HolidayType>N</a:HolidayType></a:Holiday></Holidays>" +
             kHora},
        etiquetaTxt("GetEtiquetaTxtPT", &IService1::GetEtiquetaTxtPT),
        {"PutExpeditionOffline", &IService1::PutExpeditionOffline,
         [&](Objeto &o) {
             codigos(o);
             o.Poner(QStringLiteral("AgencyDestinCode"), QStringLiteral("280"));
             o.Poner(QStringLiteral("AltShipmentCode"), QStringLiteral("X1"));
             o.Poner(QStringLiteral("IsShippingStatusPendent"), false);
             // The same list of ShipmentItem objects that PutExpedition receives in its answer is
             // sent here in a request, so this type is covered in both directions.
             Objeto &item = o.Anadir(QStringLiteral("ShipmentItems"));
             item.Poner(QStringLiteral("ItemCode"), QStringLiteral("I1"));
             item.Poner(QStringLiteral("ItemOrder"), 1);
             o.Poner(QStringLiteral("ShippingSubCode"), QStringLiteral("01"));
             o.Poner(QStringLiteral("ToShippingSubCode"), QStringLiteral("02"));
         },
         "<AgencyClientCode>AC1</AgencyClientCode><AgencyDestinCode>280</AgencyDestinCode>"
         "<AltShipmentCode>X1</AltShipmentCode><ClientCode>C1</ClientCode>"
         "<IsShippingStatusPendent>false</IsShippingStatusPendent><ShipmentItems>"
         "<a:ShipmentItem><a:ItemCode>I1</a:ItemCode><a:ItemOrder>1</a:ItemOrder>"
         "</a:ShipmentItem></ShipmentItems><ShippingSubCode>01</ShippingSubCode>"
         "<ToShippingSubCode>02</ToShippingSubCode>",
         kError + kHora + "<ShipmentCode>S3</ShipmentCode>"},
        etiquetaImg("GetEtiquetaImg", &IService1::GetEtiquetaImg),
        etiquetaImg("GetEtiquetaImgPt", &IService1::GetEtiquetaImgPt),
        eventos("GetServiceEvents", &IService1::GetServiceEvents,
                kError +
                    "<IsLastBatch>true</IsLastBatch>"
                    "<LastRegisteredDatetime>2026-12-16T09:59:00Z</LastRegisteredDatetime>" +
                    kHora +
                    "<ServiceEvents><a:EventosEnvio><a:ShipmentCode>S1</a:ShipmentCode>"
                    "<a:Status>2</a:Status><a:Albaran>ALB1</a:Albaran>"
                    "<a:ClientPodScanDatetime>2026-12-16T09:30:00Z</a:ClientPodScanDatetime>"
                    "<a:GPSLatitude>43.2630</a:GPSLatitude><a:GPSLongitude>-2.9350"
                    "</a:GPSLongitude><a:TrafficType>N</a:TrafficType></a:EventosEnvio>"
                    "</ServiceEvents>"),
        porEnvio("GetInfoShippingItems", &IService1::GetInfoShippingItems,
                 kError + kHora +
                     "<ShippingItemsInfo><a:ShippingItem><a:AltItemCode>A1</a:AltItemCode>"
                     "<a:Estados><a:ShippingItemStatus><a:Status>ENT</a:Status>"
                     "<a:StatusDateTime>2026-12-16T09:00:00Z</a:StatusDateTime>"
                     "</a:ShippingItemStatus></a:Estados><a:ItemCode>I1</a:ItemCode>"
                     "<a:Length>30</a:Length><a:Status>ENT</a:Status></a:ShippingItem>"
                     "<a:ShippingItem><a:ItemCode>I2</a:ItemCode></a:ShippingItem>"
                     "</ShippingItemsInfo>"),
        {"PutSpecial", &IService1::PutSpecial,
         [&](Objeto &o) {
             // The codes are set one by one in wire order, with AgencyOriginCode between them; for
             // the same reason the golden text does not use `ac`.
             o.Poner(QStringLiteral("AgencyClientCode"), QStringLiteral("AC1"));
             o.Poner(QStringLiteral("AgencyOriginCode"), QStringLiteral("048"));
             o.Poner(QStringLiteral("ClientCode"), QStringLiteral("C1"));
             o.Poner(QStringLiteral("ClientReference"), QStringLiteral("R-9"));
             o.Poner(QStringLiteral("DeliveryMaxHour"), QStringLiteral("18:00"));
             o.Poner(QStringLiteral("DeliveryMinHour"), QStringLiteral("15:00"));
             o.Poner(QStringLiteral("Description"), QStringLiteral("Palé"));
             o.Poner(QStringLiteral("ShippingDate"), Utc(17));
         },
         "<AgencyClientCode>AC1</AgencyClientCode><AgencyOriginCode>048</AgencyOriginCode>"
         "<ClientCode>C1</ClientCode><ClientReference>R-9</ClientReference>"
         "<DeliveryMaxHour>18:00</DeliveryMaxHour><DeliveryMinHour>15:00</DeliveryMinHour>"
         "<Description>Palé</Description><ShippingDate>2026-12-17T00:00:00Z</ShippingDate>",
         kError + kHora + "<ShipmentCode>SP1</ShipmentCode>"},
        porEnvio("GetShippingIncidentActions", &IService1::GetShippingIncidentActions,
                 kError +
                     "<IncidentActions><a:ShippingIncidentAction>"
                     "<a:FechaAccion>2026-12-16T11:00:00Z</a:FechaAccion><a:Agencia>048"
                     "</a:Agencia><a:DirigidoA>Cliente</a:DirigidoA><a:TextoAccion>Llamar"
                     "</a:TextoAccion><a:Accion>LL</a:Accion><a:Descripcion>Llamada"
                     "</a:Descripcion><a:CreadoPor>ana</a:CreadoPor><a:LeidoPor>luis"
                     "</a:LeidoPor><a:FechaLeido>2026-12-16T12:00:00Z</a:FechaLeido>"
                     "<a:CodigoIncidencia>7</a:CodigoIncidencia><a:DescripcionIncidencia>"
                     "Ausente</a:DescripcionIncidencia></a:ShippingIncidentAction>"
                     "</IncidentActions>" +
                     kHora),
        {"PutShippingIncidentAction", &IService1::PutShippingIncidentAction,
         [&](Objeto &o) {
             codigos(o);
             o.Poner(QStringLiteral("IncidentActionCode"), QStringLiteral("LL"));
             o.Poner(QStringLiteral("IncidentActionDescription"), QStringLiteral("Llamada"));
             o.Poner(QStringLiteral("IncidentActionReasonCode"), QStringLiteral("7"));
             o.Poner(QStringLiteral("ShippingCode"), QStringLiteral("S1"));
         },
         ac + "<IncidentActionCode>LL</IncidentActionCode>"
              "<IncidentActionDescription>Llamada</IncidentActionDescription>"
              "<IncidentActionReasonCode>7</IncidentActionReasonCode>"
              "<ShippingCode>S1</ShippingCode>",
         kError + "<OperationSuccessful>true</OperationSuccessful>" + kHora},
        porEnvio("BlockExpedition", &IService1::BlockExpedition,
                 kError + "<OperationSuccessful>true</OperationSuccessful>" + kHora +
                     "<SpecialExpeditionCode>SE1</SpecialExpeditionCode>"),
        referencia("GetRefOperativeIncidenceInfo", &IService1::GetRefOperativeIncidenceInfo,
                   kError +
                       "<OperativeIncidenceInfo><a:RefIncidenceInfo><a:IncidenceCode>7"
                       "</a:IncidenceCode><a:IncidenceName>Ausente</a:IncidenceName>"
                       "<a:TrafficType>N</a:TrafficType><a:OperativeIncidenceActions>"
                       "<a:OperativeIncidenceAction><a:ActionCode>RE</a:ActionCode>"
                       "<a:ActionName>Reparto</a:ActionName></a:OperativeIncidenceAction>"
                       "</a:OperativeIncidenceActions></a:RefIncidenceInfo>"
                       "</OperativeIncidenceInfo>" +
                       kHora),
        {"GetOperativeIncidenceActionRules", &IService1::GetOperativeIncidenceActionRules,
         [&](Objeto &o) {
             // ActionType precedes the codes on the wire. In the answer the name
             // OperativeIncidenceActionRules appears at two levels: the outer element, in the
             // carrier's namespace, is the list, and the inner one, in the models' namespace, is
             // an item. Only the namespace and the depth tell them apart.
             o.Poner(QStringLiteral("ActionType"), QStringLiteral("RE"));
             codigos(o);
             o.Poner(QStringLiteral("IncidenceType"), QStringLiteral("7"));
             o.Poner(QStringLiteral("ShippingType"), QStringLiteral("19"));
             o.Poner(QStringLiteral("TrafficType"), QStringLiteral("N"));
         },
         "<ActionType>RE</ActionType>" + ac +
             "<IncidenceType>7</IncidenceType><ShippingType>19</ShippingType>"
             "<TrafficType>N</TrafficType>",
         kError + kHora +
             "<IncidenceCode>7</IncidenceCode><TrafficType>N</TrafficType>"
             "<OperativeIncidenceActionRules><a:OperativeIncidenceActionRules>"
             "<a:ActionCode>RE</a:ActionCode><a:ActionName>Reparto</a:ActionName>"
             "<a:IncidenceActionRules><a:IncidenceActionRule><a:ActionTimeLimit>48"
             "</a:ActionTimeLimit><a:HasDebtCost>false</a:HasDebtCost><a:HasDifferentRouting>"
             "true</a:HasDifferentRouting><a:HasKmCost>false</a:HasKmCost><a:HasRoutingKm>true"
             "</a:HasRoutingKm><a:ShippingType>19</a:ShippingType><a:SubActionCode>R1"
             "</a:SubActionCode><a:SubActionName>Nueva dirección</a:SubActionName>"
             "</a:IncidenceActionRule></a:IncidenceActionRules>"
             "</a:OperativeIncidenceActionRules></OperativeIncidenceActionRules>"},
        {"PutIncidenceAction", &IService1::PutIncidenceAction,
         [&](Objeto &o) {
             codigos(o);
             o.Poner(QStringLiteral("IncidenceActionCode1"), QStringLiteral("RE"));
             o.Poner(QStringLiteral("IncidenceActionCode2"), QStringLiteral("R1"));
             // Builds the nested object on its own from its type and hands it over later, the
             // alternative to Crear(). The type used is the alias, and it is written under the
             // name of the member that holds it, NewShippingAddress.
             auto direccion =
                 std::make_unique<Objeto>(TiposTourline().De(QStringLiteral("ShippingAddress")));
             // Set first and expected last, after RecipientPhone2, which again checks that the
             // type decides the order.
             direccion->Poner(QStringLiteral("ReferralName"), QStringLiteral("Portería"));
             direccion->Poner(QStringLiteral("ContactName"), QStringLiteral("Ana"));
             direccion->Poner(QStringLiteral("DestinationPostalCode"), QStringLiteral("48002"));
             direccion->Poner(QStringLiteral("DestinationTownName"), QStringLiteral("Bilbao"));
             direccion->Poner(QStringLiteral("RecipientAddress"), QStringLiteral("Sol 3"));
             direccion->Poner(QStringLiteral("RecipientName"), QStringLiteral("Ana Pérez"));
             direccion->Poner(QStringLiteral("RecipientPhone"), QStringLiteral("600000000"));
             direccion->Poner(QStringLiteral("RecipientPhone2"), QString());
             // Ownership passes to the request, so the address must be complete by now;
             // `direccion` is empty from here on.
             o.PonerObjeto(QStringLiteral("NewShippingAddress"), std::move(direccion));
             o.Poner(QStringLiteral("ShippingCode"), QStringLiteral("S1"));
             o.Poner(QStringLiteral("ShippingComments"), QStringLiteral("Tarde"));
         },
         ac + "<IncidenceActionCode1>RE</IncidenceActionCode1>"
              "<IncidenceActionCode2>R1</IncidenceActionCode2><NewShippingAddress>"
              "<a:ContactName>Ana</a:ContactName><a:DestinationPostalCode>48002"
              "</a:DestinationPostalCode><a:DestinationTownName>Bilbao</a:DestinationTownName>"
              "<a:RecipientAddress>Sol 3</a:RecipientAddress><a:RecipientName>Ana Pérez"
              "</a:RecipientName><a:RecipientPhone>600000000</a:RecipientPhone>"
              "<a:RecipientPhone2/><a:ReferralName>Portería</a:ReferralName>"
              "</NewShippingAddress><ShippingCode>S1</ShippingCode>"
              "<ShippingComments>Tarde</ShippingComments>",
         kError + "<OperationSuccessful>false</OperationSuccessful>" + kHora},
        referencia("GetRefFreightTypes", &IService1::GetRefFreightTypes,
                   "<ErrorCode/><ErrorMessage/><FreightTypes><a:FreightType><a:FreightTypeCode>"
                   "P</a:FreightTypeCode><a:FreightTypeName>Paquetería</a:FreightTypeName>"
                   "</a:FreightType></FreightTypes><HasError>false</HasError>" +
                       kHora),
        referencia("GetRefAdditionalServices", &IService1::GetRefAdditionalServices,
                   "<AdditionalServices><a:AdditionalServiceRef><a:AdditionalServiceCode>SMS"
                   "</a:AdditionalServiceCode><a:AdditionalServiceName>Aviso SMS"
                   "</a:AdditionalServiceName><a:HasText>true</a:HasText><a:HasValue>false"
                   "</a:HasValue><a:TrafficType>N</a:TrafficType></a:AdditionalServiceRef>"
                   "</AdditionalServices>" +
                       kError + kHora),
        referencia("GetPickUpDropOffPoints", &IService1::GetPickUpDropOffPoints,
                   kError +
                       "<Pudos><a:Pudo><a:Address>Mayor 2</a:Address><a:Code>PD1</a:Code>"
                       "<a:CoordLatitude>43.2630</a:CoordLatitude><a:CoordLongitude>-2.9350"
                       "</a:CoordLongitude><a:Description>Quiosco</a:Description>"
                       "<a:PhoneNumber>944111111</a:PhoneNumber><a:PostalCode>48001"
                       "</a:PostalCode><a:TimetableRaw>L-V 9-20</a:TimetableRaw>"
                       "<a:Town>Bilbao</a:Town></a:Pudo></Pudos>" +
                       kHora),
        {"GetShippingDueCosts", &IService1::GetShippingDueCosts,
         [&](Objeto &o) {
             o.Anadir(QStringLiteral("AdditionalServices"))
                 .Poner(QStringLiteral("ServiceCode"), QStringLiteral("SAB"));
             codigos(o);
             // Falls between the two codes on the wire, so the golden text spells them out
             // although the filler calls codigos().
             o.Poner(QStringLiteral("AntecipationValue"), QStringLiteral("0"));
             o.Poner(QStringLiteral("DestinCountryCode"), QStringLiteral("ES"));
             o.Poner(QStringLiteral("DestinPostalCode"), QStringLiteral("28001"));
             o.Poner(QStringLiteral("FinalActionCode"), QStringLiteral("F1"));
             o.Poner(QStringLiteral("FinalActionOperator"), QStringLiteral("OR"));
             o.Poner(QStringLiteral("FinalActionValue1"), QStringLiteral("A"));
             o.Poner(QStringLiteral("FinalActionValue2"), QStringLiteral("B"));
             o.Poner(QStringLiteral("IsSaturdayDelivery"), false);
             o.Poner(QStringLiteral("ItemCount"), 1);
             o.Poner(QStringLiteral("LengthDeclared"), QStringLiteral("30"));
             o.Poner(QStringLiteral("OriginPostalCode"), QStringLiteral("48001"));
             // A text in this request, in day/month/year form, whereas PutExpedition and
             // PutSpecial have a date-time under the same name. Passing Utc(17) here would not
             // give the expected "17/12/2026".
             o.Poner(QStringLiteral("ShippingDate"), QStringLiteral("17/12/2026"));
             o.Poner(QStringLiteral("WeightDeclared"), QStringLiteral("2.5"));
         },
         "<AdditionalServices><a:AdditionalService><a:ServiceCode>SAB</a:ServiceCode>"
         "</a:AdditionalService></AdditionalServices>"
         "<AgencyClientCode>AC1</AgencyClientCode><AntecipationValue>0</AntecipationValue>"
         "<ClientCode>C1</ClientCode><DestinCountryCode>ES</DestinCountryCode>"
         "<DestinPostalCode>28001</DestinPostalCode><FinalActionCode>F1</FinalActionCode>"
         "<FinalActionOperator>OR</FinalActionOperator><FinalActionValue1>A"
         "</FinalActionValue1><FinalActionValue2>B</FinalActionValue2>"
         "<IsSaturdayDelivery>false</IsSaturdayDelivery><ItemCount>1</ItemCount>"
         "<LengthDeclared>30</LengthDeclared><OriginPostalCode>48001</OriginPostalCode>"
         "<ShippingDate>17/12/2026</ShippingDate><WeightDeclared>2.5</WeightDeclared>",
         kError + kHora + "<ShippingCostsDueValue>12.34</ShippingCostsDueValue>"},
        porEnvio("GetShippingTracking", &IService1::GetShippingTracking,
                 kError + kHora +
                     "<ShippingTrack><a:ItemTrack><a:TrafficType>N</a:TrafficType>"
                     "<a:ItemCode>I1</a:ItemCode><a:CttPrimeShippingCode>S1"
                     "</a:CttPrimeShippingCode><a:Status>ENT</a:Status><a:EventLocation>Bilbao"
                     "</a:EventLocation><a:StatusDateTime>2026-12-16T09:00:00Z"
                     "</a:StatusDateTime><a:StatusCode>9</a:StatusCode><a:IncidenceComments/>"
                     "</a:ItemTrack></ShippingTrack>"),
        {"GetReportShipping", &IService1::GetReportShipping,
         [&](Objeto &o) {
             // The documents in the answer come from a third namespace, the common model (prefix
             // "c"): the list element is the carrier's, while its items and their members are in
             // that one. FileContent is base64 and has to survive being read and encoded again.
             codigos(o);
             o.Poner(QStringLiteral("DocumentKindCode"), QStringLiteral("MAN"));
         },
         ac + "<DocumentKindCode>MAN</DocumentKindCode>",
         "<Documents><c:Document><c:FileContent>JVBERi0xLjQ=</c:FileContent>"
         "<c:FileName>manifiesto.pdf</c:FileName></c:Document></Documents>" +
             kError + kHora},
        {"RequestExpedition", &IService1::RequestExpedition,
         [&](Objeto &o) {
             // The order on the wire is neither alphabetical nor by kind: DepartmentCode goes
             // before DeliveryDate, and the minimum hour before the maximum.
             codigos(o);
             o.Poner(QStringLiteral("DepartmentCode"), QStringLiteral("D1"));
             o.Poner(QStringLiteral("DeliveryDate"), Utc(18));
             o.Poner(QStringLiteral("HourMinuteMin1"), QStringLiteral("09:00"));
             o.Poner(QStringLiteral("HourMinuteMax1"), QStringLiteral("13:00"));
             o.Poner(QStringLiteral("MessageText"), QStringLiteral("Dos bultos"));
         },
         ac + "<DepartmentCode>D1</DepartmentCode><DeliveryDate>2026-12-18T00:00:00Z"
              "</DeliveryDate><HourMinuteMin1>09:00</HourMinuteMin1><HourMinuteMax1>13:00"
              "</HourMinuteMax1><MessageText>Dos bultos</MessageText>",
         kError + kHora + "<ShippingCode>S4</ShippingCode>"},
        {"RegisterClient", &IService1::RegisterClient,
         [&](Objeto &o) {
             codigos(o);
             o.Poner(QStringLiteral("CopyPermissionsFromClientCode"), true);
             o.Poner(QStringLiteral("RegisteringClientCode"), QStringLiteral("C2"));
         },
         ac + "<CopyPermissionsFromClientCode>true</CopyPermissionsFromClientCode>"
              "<RegisteringClientCode>C2</RegisteringClientCode>",
         kError +
             "<OperationResult>1</OperationResult>"
             "<RegisteredClientName>Talleres Ibaizabal</RegisteredClientName>" +
             kHora},
        {"RegisterShippingAddress", &IService1::RegisterShippingAddress,
         [&](Objeto &o) {
             codigos(o);
             o.Poner(QStringLiteral("ContactName"), QStringLiteral("Ana"));
             o.Poner(QStringLiteral("DestinPostalCode"), QStringLiteral("48002"));
             o.Poner(QStringLiteral("RecipientAddress"), QStringLiteral("Sol 3"));
             o.Poner(QStringLiteral("RecipientName"), QStringLiteral("Ana Pérez"));
             o.Poner(QStringLiteral("RecipientPhone"), QStringLiteral("600000000"));
             o.Poner(QStringLiteral("RecipientPhone2"), QStringLiteral("944000000"));
             o.Poner(QStringLiteral("RecipientTown"), QStringLiteral("Bilbao"));
             o.Poner(QStringLiteral("ReferralName"), QStringLiteral("Portería"));
             o.Poner(QStringLiteral("ShippingCode"), QStringLiteral("S1"));
             o.Poner(QStringLiteral("ShippingComments"), QStringLiteral("Tarde"));
         },
         ac + "<ContactName>Ana</ContactName><DestinPostalCode>48002</DestinPostalCode>"
              "<RecipientAddress>Sol 3</RecipientAddress><RecipientName>Ana Pérez"
              "</RecipientName><RecipientPhone>600000000</RecipientPhone><RecipientPhone2>"
              "944000000</RecipientPhone2><RecipientTown>Bilbao</RecipientTown>"
              "<ReferralName>Portería</ReferralName><ShippingCode>S1</ShippingCode>"
              "<ShippingComments>Tarde</ShippingComments>",
         kError + "<OperationResult>0</OperationResult>" + kHora},
        eventos("GetServiceEventsAgency", &IService1::GetServiceEventsAgency,
                kError +
                    "<IsLastBatch>false</IsLastBatch>"
                    "<LastRegisteredDatetime>2026-12-16T09:59:00Z</LastRegisteredDatetime>" +
                    kHora +
                    "<ServiceEvents><a:EventosEnvioExt><a:ShipmentCode>S1</a:ShipmentCode>"
                    "<a:Albaran>ALB1</a:Albaran><a:DeliveryComments>Portería</a:DeliveryComments>"
                    "<a:EventProcessName>REPARTO</a:EventProcessName><a:PresumedDeliveryDatetime>"
                    "2026-12-16T13:00:00Z</a:PresumedDeliveryDatetime></a:EventosEnvioExt>"
                    "</ServiceEvents>"),
        {"GetEtiquetaAgenciaTxt", &IService1::GetEtiquetaAgenciaTxt,
         [](Objeto &o) {
             // No client codes in this request: the agency that prints is named instead. Image is
             // true and ImageName has a text here, the counterpart of the false and empty values
             // that etiquetaTxt() sends.
             o.Poner(QStringLiteral("Image"), true);
             o.Poner(QStringLiteral("ImageName"), QStringLiteral("etiqueta"));
             o.Poner(QStringLiteral("PrintingAgencyCode"), QStringLiteral("048"));
             o.Poner(QStringLiteral("ProviderLabelType"), QStringLiteral("P"));
             o.Poner(QStringLiteral("ShipmentCode"), QStringLiteral("S1"));
             o.Poner(QStringLiteral("ShipmentLabelType"), QStringLiteral("ZPL"));
         },
         "<Image>true</Image><ImageName>etiqueta</ImageName>"
         "<PrintingAgencyCode>048</PrintingAgencyCode><ProviderLabelType>P</ProviderLabelType>"
         "<ShipmentCode>S1</ShipmentCode><ShipmentLabelType>ZPL</ShipmentLabelType>",
         kError + "<Label><b:string>^XA^XZ</b:string></Label>" + kHora},
        envio("GetInfoEnvioAgencia", &IService1::GetInfoEnvioAgencia),
        {"GetBillingDocument", &IService1::GetBillingDocument,
         [&](Objeto &o) {
             codigos(o);
             o.Poner(QStringLiteral("ShipmentCode"), QStringLiteral("S1"));
         },
         ac + "<ShipmentCode>S1</ShipmentCode>",
         "<BillingDoc><b:base64Binary>JVBERi0xLjQ=</b:base64Binary></BillingDoc>" + kError + kHora},
    };

    const Puerto &puerto = TiposTourline().IService1();
    // A new operation in the port without a case here stops the test at this line. Together with
    // the count of distinct names after the loop it means one case for each operation.
    ASSERT_EQ(casos.size(), qsizetype(puerto.Def().Operaciones.size()));
    IService1 c = cliente();
    c.PonerPassword(QStringLiteral("clave"));
    c.PonerUserId(QStringLiteral("usuario"));
    QSet<QString> vistas;
    for (const Caso &caso : casos) {
        const QString operacion = QString::fromLatin1(caso.operacion);
        SCOPED_TRACE(caso.operacion);
        vistas.insert(operacion);
        const Operacion &op = puerto.Op(operacion);
        // The server keeps earlier requests, so without this the count below would grow with each
        // case and first() would return the request of the first one.
        servidor.requests.clear();
        // Must be set before the call, because the handler sends whatever it holds at that moment.
        // The element's name is taken from the operation's response type, since it cannot be
        // derived from the operation: GetEstado, for one, is answered with
        // GetEstadoTransitoResponse.
        respuesta = Elemento(op.Respuesta->Xml().toLatin1(), caso.respuesta);
        auto peticion = c.NuevaPeticion(operacion);
        caso.rellenar(*peticion);
        // Calls the operation's own method through its member pointer on the client that carries
        // both headers. The result owns the object read from the answer.
        const auto leida = (c.*caso.llamada)(*peticion);

        // Fatal, because the next line takes the first request and there would be none if nothing
        // had been sent.
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        EXPECT_EQ(p.header("SOAPAction"),
                  "\"http://www.tourline.prueba/IService1/" + QByteArray(caso.operacion) + '"');
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=utf-8");
        // The expected envelope is built from the request type's XML name, which may differ from
        // the operation's: GetRefFreightTypes and three others share GetRefRequest. Password comes
        // before UserId in the Header.
        EXPECT_EQ(Canonico(p.body),
                  Canonico(soaptest::Sobre(Elemento(op.Peticion->Xml().toLatin1(), caso.peticion),
                                           Elemento("Password", "clave") +
                                               Elemento("UserId", "usuario"))));
        ASSERT_NE(leida, nullptr);
        // Compares addresses, not names: the object must refer to the very type entry the
        // operation declares. An alias or a second entry with the same name would not do.
        EXPECT_EQ(&leida->TipoObjeto(), op.Respuesta);
        EXPECT_EQ(Reescrito(*leida), Canonico(respuesta));
    }
    // A set drops duplicates, so a case copied without changing its name shows here: 41 cases with
    // one name repeated would leave 40 names.
    EXPECT_EQ(vistas.size(), casos.size());
}

// What the caller leaves out is left out: a request with nothing set is the empty element, an
// absent address is no element, a client without headers sends no Header; headers set empty
// are empty elements.
TEST_F(ServicioTourline, EmptyRequestsAndHeaders)
{
    respuesta = Elemento("GetServicesResponse", "");
    IService1 sinCabeceras = cliente();
    // The answer is not kept, as only the request matters here. The call still needs a readable
    // answer, which is why an empty response element was set first.
    sinCabeceras.GetServices(*sinCabeceras.NuevaPeticion(QStringLiteral("GetServices")));
    ASSERT_EQ(servidor.requests.size(), 1);
    EXPECT_EQ(Canonico(servidor.requests.first().body),
              Canonico(soaptest::Sobre(Elemento("GetServicesRequest", ""))));

    IService1 vacias = cliente();
    // Set in the reverse of the order expected below. The Header has Password first all the same,
    // because the port's list of headers decides the order and not the calls.
    vacias.PonerUserId(QString());
    vacias.PonerPassword(QString());
    respuesta = Elemento("PutIncidenceActionResponse", "");
    auto peticion = vacias.NuevaPeticion(QStringLiteral("PutIncidenceAction"));
    peticion->Poner(QStringLiteral("ShippingCode"), QStringLiteral("S1"));
    vacias.PutIncidenceAction(*peticion);
    // Two, since the request of the first client is still in the list; the one under test is
    // therefore the last.
    ASSERT_EQ(servidor.requests.size(), 2);
    EXPECT_EQ(Canonico(servidor.requests.last().body),
              Canonico(soaptest::Sobre(
                  Elemento("PutIncidenceActionRequest", "<ShippingCode>S1</ShippingCode>"),
                  Elemento("Password", "") + Elemento("UserId", ""))));
}

// Answers as the service gives them: its own error indication is handed over, not raised;
// unknown elements are skipped; nil leaves a member empty but marked; long, text and integer
// members of the same name keep their kinds; fractions of a second beyond milliseconds are read;
// a list the answer left out stays empty and unmarked; the answer's headers come back.
TEST_F(ServicioTourline, AnswersAreReadAsTheyCome)
{
    // The whole envelope is built here because headers are needed as well. The unknown element
    // Nuevo has an ErrorCode of its own with the text "no", so a reader that skipped only the
    // outer tag would overwrite "E12". The unknown header Otra plays the same part for the
    // headers.
    respuesta = soaptest::Sobre(
        Elemento("GetEstadoTransitoResponse",
                 "<ErrorCode>E12</ErrorCode><ErrorMessage>Envío no encontrado</ErrorMessage>"
                 "<Nuevo><ErrorCode>no</ErrorCode></Nuevo>"
                 "<EstadosEnvios><a:EstadoEnvio xmlns:i=\"http://www.w3.org/2001/"
                 "XMLSchema-instance\"><a:DeliveryDate i:nil=\"true\"/>"
                 "<a:IncidenceCode i:nil=\"true\"/><a:ShipmentCode>S1</a:ShipmentCode>"
                 "<a:Status>3000000000</a:Status>"
                 "<a:StatusDateTime>2026-12-16T09:00:00.1234567+01:00</a:StatusDateTime>"
                 "</a:EstadoEnvio></EstadosEnvios><HasError>true</HasError>"),
        Elemento("UserId", "usuario") + "<Otra xmlns=\"urn:otra\"/>");
    // Sends `respuesta` without wrapping it, because it already is an envelope. This holds for the
    // rest of the test, so the second answer further down is wrapped by hand too.
    servidor.handler = [this](const HttpTestServer::Request &) {
        return std::optional(soaptest::Xml(respuesta));
    };
    IService1 c = cliente();
    // The general call by name returns body and headers together; the typed methods return only
    // the body, so the answer's headers can be checked only this way.
    const RespuestaSoap r =
        c.Llamar(QStringLiteral("GetEstado"), *c.NuevaPeticion(QStringLiteral("GetEstado")));
    ASSERT_NE(r.Cuerpo, nullptr);
    EXPECT_TRUE(r.Cuerpo->Valor(QStringLiteral("HasError")).toBool());
    EXPECT_EQ(r.Cuerpo->Texto(QStringLiteral("ErrorCode")), QStringLiteral("E12"));
    EXPECT_EQ(r.Cuerpo->Texto(QStringLiteral("ErrorMessage")),
              QStringLiteral("Envío no encontrado"));
    EXPECT_FALSE(r.Cuerpo->Especificado(QStringLiteral("ResponseTimestamp")));
    const auto &estados = r.Cuerpo->Lista(QStringLiteral("EstadosEnvios"));
    ASSERT_EQ(estados.size(), 1u);
    const Objeto &estado = *estados.front();
    EXPECT_TRUE(estado.Especificado(QStringLiteral("IncidenceCode")));
    // A nil number is marked as present but has no value, so converting it gives 0. Code that must
    // tell nil from a real zero cannot do it by the converted number.
    EXPECT_EQ(estado.Valor(QStringLiteral("IncidenceCode")).toInt(), 0);
    EXPECT_TRUE(estado.Especificado(QStringLiteral("DeliveryDate")));
    EXPECT_FALSE(estado.Valor(QStringLiteral("DeliveryDate")).toDateTime().isValid());
    // Checks the stored kind and not just the value, so that a change of this member to 32 bits in
    // the tables is caught even for small numbers.
    EXPECT_EQ(estado.Valor(QStringLiteral("Status")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(estado.Valor(QStringLiteral("Status")).toLongLong(), 3000000000LL);
    // 09:00 at +01:00 is 08:00 in UTC, and of the seven decimals .1234567 only 123 milliseconds
    // are kept, as QTime holds nothing finer. Both sides are in UTC so that the comparison does
    // not depend on the offset the object keeps.
    EXPECT_EQ(estado.Valor(QStringLiteral("StatusDateTime")).toDateTime().toUTC(),
              QDateTime(QDate(2026, 12, 16), QTime(8, 0, 0, 123), Qt::UTC));
    EXPECT_FALSE(estado.Especificado(QStringLiteral("ShippingHistory")));
    // Two headers came and one is handed back: the one the service declares. Its type is the same
    // entry that is used for sending, with the text in the member "Value".
    ASSERT_EQ(r.Cabeceras.size(), 1u);
    EXPECT_EQ(&r.Cabeceras.front()->TipoObjeto(), &TiposTourline().UserId());
    EXPECT_EQ(r.Cabeceras.front()->Texto(QStringLiteral("Value")), QStringLiteral("usuario"));

    // The same name, another kind: a text status of an item, a list of statuses left out.
    respuesta = soaptest::Sobre(Elemento("GetInfoShippingItemsResponse",
                                         "<ShippingItemsInfo><a:ShippingItem><a:Status>ENT"
                                         "</a:Status></a:ShippingItem></ShippingItemsInfo>"));
    // Kept in a variable because `item` below refers to an object inside it and would dangle if
    // the answer were a temporary.
    const auto items =
        c.GetInfoShippingItems(*c.NuevaPeticion(QStringLiteral("GetInfoShippingItems")));
    const Objeto &item = *items->Lista(QStringLiteral("ShippingItemsInfo")).front();
    EXPECT_EQ(item.Valor(QStringLiteral("Status")).typeId(), QMetaType::QString);
    EXPECT_FALSE(item.Especificado(QStringLiteral("Estados")));
    // Asking for a list that was left out gives an empty list, so a caller can loop over it
    // without first checking whether it was specified.
    EXPECT_TRUE(item.Lista(QStringLiteral("Estados")).empty());
}

// A fault of the service reaches the caller as a SOAP error with its code and text; the
// service declares no fault types, so its detail stays text.
TEST_F(ServicioTourline, FaultReachesTheCaller)
{
    // Answers with status 500 and a fault in the Body. The code has a prefix and is expected back
    // in TextoFallo's companion CodigoFallo exactly as written, prefix included.
    servidor.handler = [](const HttpTestServer::Request &) {
        return std::optional(soaptest::Xml(
            soaptest::Fallo("a:InternalServiceFault",
                            "El cliente C1 no tiene permiso para la agencia 048",
                            "<ExceptionDetail xmlns=\"http://schemas.datacontract.org/2004/07/"
                            "System.ServiceModel\"><Message>Acceso denegado</Message>"
                            "</ExceptionDetail>"),
            500));
    };
    IService1 c = cliente();
    // Set only so that the last check has something to look for: the message of the error, which
    // may end up on a screen or in a log, must not contain the password.
    c.PonerPassword(QStringLiteral("clave"));
    try {
        c.GetAgenciaInfo(*c.NuevaPeticion(QStringLiteral("GetAgenciaInfo")));
        // Reached only if the call returns. Without it the test would pass silently when the fault
        // is not turned into an exception.
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
        EXPECT_EQ(e.Estado(), 500);
        EXPECT_EQ(e.CodigoFallo, QStringLiteral("a:InternalServiceFault"));
        EXPECT_EQ(e.TextoFallo,
                  QStringLiteral("El cliente C1 no tiene permiso para la agencia 048"));
        EXPECT_TRUE(e.Detalle.contains(QStringLiteral("Acceso denegado")));
        // No typed object is made from the detail, so a caller that needs it reads the text in
        // `Detalle` and must expect a null pointer here.
        EXPECT_EQ(e.DetalleTipado, nullptr);
        EXPECT_FALSE(e.message().contains(QStringLiteral("clave")));
    }
}

// The password header is a credential: refused over plain http (nothing is sent) and masked in
// what reaches the log, in the request and in an answer that brings it back; nothing else is
// masked.
TEST_F(ServicioTourline, PasswordHeaderIsACredential)
{
    AjustesSoap sinLoopback = ajustes();
    // Turns off the loopback exception and, on the next line, permits plain http in general. The
    // refusal below shows that the general permission does not extend to a request with a
    // credential.
    sinLoopback.PermitirHttpLoopback = false;
    sinLoopback.PermitirHttp = true;
    IService1 inseguro(kNs, sinLoopback);
    inseguro.PonerPassword(QStringLiteral("clave"));
    try {
        inseguro.GetServices(*inseguro.NuevaPeticion(QStringLiteral("GetServices")));
        ADD_FAILURE() << "sent over plain http";
    } catch (const ErrorSoap &e) {
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Peticion);
    }
    // Has to come before the second client is used, since that one does send a request to the same
    // server.
    EXPECT_TRUE(servidor.requests.isEmpty());

    QStringList registro;
    AjustesSoap conRegistro = ajustes();
    // The log function keeps a reference to `registro`, which is therefore declared before the
    // client that calls it and outlives it.
    conRegistro.Registro = [&registro](const QString &texto) { registro.append(texto); };
    IService1 c(kNs, conRegistro);
    c.PonerPassword(QStringLiteral("clave"));
    c.PonerUserId(QStringLiteral("usuario"));
    // The answer brings the headers back, the password among them.
    servidor.handler = [](const HttpTestServer::Request &) {
        // The password comes back with the prefix "h", unlike in the request, so masking cannot
        // rely on the literal tag. The ErrorCode contains the same word as ordinary text and must
        // stay readable in the log.
        return std::optional(soaptest::Xml(soaptest::Sobre(
            Elemento("GetServicesResponse", "<ErrorCode>sin clave</ErrorCode>"),
            "<h:Password xmlns:h=\"http://www.tourline.prueba\">clave</h:Password>" +
                Elemento("UserId", "usuario"))));
    };
    const RespuestaSoap r =
        c.Llamar(QStringLiteral("GetServices"), *c.NuevaPeticion(QStringLiteral("GetServices")));
    ASSERT_EQ(r.Cabeceras.size(), 2u);
    // Masking applies to the log alone: the caller gets the header's real value, and the body that
    // was sent contains it as well.
    EXPECT_EQ(r.Cabeceras.front()->Texto(QStringLiteral("Value")), QStringLiteral("clave"));
    ASSERT_EQ(servidor.requests.size(), 1);
    EXPECT_TRUE(servidor.requests.first().body.contains("clave"));
    // One call logs two texts, the request and then the answer. The count is fatal because the
    // loop below would check nothing if the log were empty.
    ASSERT_EQ(registro.size(), 2);
    for (const QString &texto : registro) {
        // Looks for the word as the full content of an element. A plain search for it would also
        // hit "sin clave" in the answer, which is expected to remain.
        EXPECT_FALSE(texto.contains(QStringLiteral(">clave<"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("********")));
        EXPECT_TRUE(texto.contains(QStringLiteral("usuario")));
    }
    EXPECT_TRUE(registro.last().contains(QStringLiteral("sin clave")));
}

// What the unit registers, and the rules its tables keep: the port type, 120 remotable types
// (70 wrappers, 25 data types each followed by its alias), 25 array types and 2 headers; a data
// type found under its XML name before its alias; names that differ on the wire.
TEST(TourlineTablas, RegistrationAndRulesOfTheTables)
{
    const tourline::Tipos &t = TiposTourline();
    // One registry for the whole process, in which other units may already have types. That is why
    // the test compares differences and not totals.
    RegistroSoap &registro = RegistroSoap::Global();
    // Taken before the registration. The expected difference of 122 holds only if nothing in the
    // process has registered this service earlier.
    const int tipos = registro.NumeroTipos();
    tourline::RegistrarSerTOURLINE();
    // Each alias shares its data type's name and namespace: the first registered stays.
    EXPECT_EQ(registro.NumeroTipos() - tipos, 70 + 25 + 25 + 2);
    const int puertos = registro.NumeroPuertos();
    // Registering again must change nothing, neither types nor ports, so a unit may call it
    // without knowing whether another already did.
    tourline::RegistrarSerTOURLINE();
    EXPECT_EQ(registro.NumeroTipos() - tipos, 70 + 25 + 25 + 2);
    EXPECT_EQ(registro.NumeroPuertos(), puertos);

    const Puerto &puerto = t.IService1();
    EXPECT_EQ(registro.PuertoDe(QStringLiteral("IService1")), &puerto);
    EXPECT_EQ(puerto.Def().Operaciones.size(), 41u);
    EXPECT_EQ(puerto.Def().EstiloPuerto, Estilo::Literal);
    EXPECT_EQ(puerto.Def().Codificacion, QStringLiteral("utf-8"));
    // The order of this list is the order of the headers in the envelope, so swapping the two
    // entries would change what is sent.
    EXPECT_EQ(puerto.Def().Cabeceras, (std::vector<const Tipo *>{&t.Password(), &t.UserId()}));
    EXPECT_EQ(puerto.Accion(puerto.Op(QStringLiteral("GetAgenciaInfo")),
                            {{tourline::kEspacio, QStringLiteral("https://t.prueba")}}),
              QStringLiteral("https://t.prueba/IService1/GetAgenciaInfo"));
    for (const char *op : {"GetRefOperativeIncidenceInfo", "GetRefFreightTypes",
                           "GetRefAdditionalServices", "GetPickUpDropOffPoints"})
        EXPECT_EQ(puerto.Op(QString::fromLatin1(op)).Peticion->Xml(),
                  QStringLiteral("GetRefRequest"));

    // 120 is 70 wrappers plus 25 pairs of data type and alias. Fatal, because the loop below
    // relies on this layout.
    ASSERT_EQ(t.Remotables().size(), 120u);
    EXPECT_EQ(t.Arrays().size(), 25u);
    int mensajes = 0;
    int datos = 0;
    // Runs by index because a data type has to be compared with the entry right after it.
    for (size_t i = 0; i < t.Remotables().size(); ++i) {
        const Tipo &tipo = *t.Remotables()[i];
        SCOPED_TRACE(tipo.Nombre().toStdString());
        // A wrapper or an "X2" type is found under its own XML name. An alias is not: looking up
        // "Envio" yields Envio2, its base, since that one was registered first under the shared
        // name.
        EXPECT_EQ(registro.TipoDe(tipo.Espacio(), tipo.Xml()),
                  tipo.Nombre().endsWith(u'2') || tipo.ParametroLiteral() ? &tipo : tipo.Base());
        if (tipo.ParametroLiteral()) {
            ++mensajes;
            EXPECT_EQ(tipo.Espacio(), tourline::kEspacio);
            EXPECT_EQ(tipo.Xml(), tipo.Nombre());
        } else if (tipo.Nombre().endsWith(u'2')) {
            ++datos;
            EXPECT_EQ(tipo.Xml() + u'2', tipo.Nombre());
            // Guards the access to the next entry: a data type at the very end of the list would
            // have no alias after it.
            ASSERT_LT(i + 1, t.Remotables().size());
            const Tipo &alias = *t.Remotables()[i + 1];
            EXPECT_EQ(alias.Nombre(), tipo.Xml());
            EXPECT_EQ(alias.Xml(), tipo.Xml());
            EXPECT_EQ(alias.Espacio(), tipo.Espacio());
            EXPECT_EQ(alias.Base(), &tipo);
            // The alias adds no members but has those of its base, so the counts are equal and not
            // zero. This is what lets an alias object be filled by the same names.
            EXPECT_EQ(alias.Miembros().size(), tipo.Miembros().size());
        }
        for (const Miembro &m : tipo.Miembros()) {
            SCOPED_TRACE(m.Nombre.toStdString());
            EXPECT_TRUE(m.Tiene(Opcional));
            // Lists, objects, texts and bytes must accept nil. The rule is checked in one
            // direction only, as a number, Boolean or date-time may accept it too where its table
            // says so.
            const bool anulable = m.Lista || m.TipoObjeto || m.ClaseValor == Clase::Texto ||
                                  m.ClaseValor == Clase::Bytes;
            if (anulable) {
                EXPECT_TRUE(m.Tiene(Anulable));
            }
            if (m.Lista) {
                // Each list is one of the service's array types.
                const QString item = m.TipoObjeto ? m.TipoObjeto->Xml() : m.NombreElemento;
                EXPECT_EQ(m.NombreElemento, item);
                // The lookup can give null, so it is checked before the array's only use, the
                // comparison of its item type and namespace with those of the list.
                const Tipo *array = t.Buscar(QStringLiteral("ArrayOf") + item);
                ASSERT_NE(array, nullptr);
                EXPECT_EQ(array->Miembros().front().TipoObjeto, m.TipoObjeto);
                EXPECT_EQ(m.TipoObjeto ? m.TipoObjeto->Espacio() : m.EspacioItems,
                          array->Espacio());
            }
        }
    }
    // 70 and 25 leave 25 of the 120 entries uncounted: the aliases, which are neither wrappers nor
    // end in "2".
    EXPECT_EQ(mensajes, 70);
    EXPECT_EQ(datos, 25);
    EXPECT_EQ(registro.TipoDe(tourline::kEspacioModelos, QStringLiteral("Envio")),
              &t.De(QStringLiteral("Envio2")));
    EXPECT_EQ(registro.TipoDe(tourline::kEspacioComun, QStringLiteral("Document")),
              &t.De(QStringLiteral("Document2")));
    EXPECT_EQ(registro.TipoDe(tourline::kEspacioArrays, QStringLiteral("ArrayOfstring")),
              &t.De(QStringLiteral("ArrayOfstring")));
    EXPECT_EQ(registro.TipoDe(tourline::kEspacio, QStringLiteral("Password")), &t.Password());
    EXPECT_TRUE(t.Password().Cabecera());
    // This flag on the header's text goes with the masking and the refusal over plain http seen in
    // PasswordHeaderIsACredential. The user's header does not have it, and its value stays
    // readable in the log.
    EXPECT_TRUE(t.Password().Miembros().front().Tiene(Secreto));
    EXPECT_FALSE(t.UserId().Miembros().front().Tiene(Secreto));

    // `Label_` travels as "Label".
    for (const char *tipo : {"GetEtiquetaResponse", "GetEtiquetaImgResponse"}) {
        // The member is looked up by its internal name, with the underscore, and its XML name is
        // then read from the entry. Code that sets or reads the label uses "Label_", while the XML
        // has "Label".
        const Tipo &respuesta = t.De(QString::fromLatin1(tipo));
        EXPECT_EQ(
            respuesta.Miembros()[size_t(respuesta.IndiceObligado(QStringLiteral("Label_")))].Xml(),
            QStringLiteral("Label"));
    }

    // The service's identification of its customer, and its error indication.
    const QSet<QString> sinCliente = {
        QStringLiteral("GetEtiquetaAgenciaRequest"), QStringLiteral("GetAgenciaFestivosRequest"),
        QStringLiteral("GetAgenciaCanRequest"), QStringLiteral("GetAgenciaInfoRequest"),
        QStringLiteral("ChangeExpeditionRequest")};
    // The five requests listed above are exempt because each lacks at least one of the two codes.
    // A new request type without them has to be added to that list, or it fails here.
    for (const Tipo *tipo : t.Remotables()) {
        SCOPED_TRACE(tipo->Nombre().toStdString());
        if (tipo->Nombre().endsWith(QStringLiteral("Request")) &&
            !sinCliente.contains(tipo->Nombre())) {
            // Indice() gives a negative number for a name the type does not have, so zero is a
            // valid result: the first member.
            EXPECT_GE(tipo->Indice(QStringLiteral("AgencyClientCode")), 0);
            EXPECT_GE(tipo->Indice(QStringLiteral("ClientCode")), 0);
        }
        if (tipo->Nombre().endsWith(QStringLiteral("Response"))) {
            for (const char *m : {"ErrorCode", "ErrorMessage", "HasError", "ResponseTimestamp"})
                EXPECT_GE(tipo->Indice(QString::fromLatin1(m)), 0) << m;
        }
    }
    // Each of these two requests has one code without the other: ChangeExpedition sends only
    // ClientCode and GetAgenciaCan only AgencyClientCode. Being on the exempt list alone would not
    // show which one is missing.
    EXPECT_LT(
        t.De(QStringLiteral("ChangeExpeditionRequest")).Indice(QStringLiteral("AgencyClientCode")),
        0);
    EXPECT_LT(t.De(QStringLiteral("GetAgenciaCanRequest")).Indice(QStringLiteral("ClientCode")), 0);

    // The derived data types hold their base's members first.
    EXPECT_EQ(t.De(QStringLiteral("EstadoEnvio2")).Miembros().size(), 23u);
    // The counts add up along the chain: 23 of the state, 28 more for the event, 51 in all, and 3
    // more for the extended event, 54. A member added to EstadoEnvio2 raises all three.
    EXPECT_EQ(t.De(QStringLiteral("EventosEnvio2")).Miembros().size(), 23u + 28u);
    EXPECT_EQ(t.De(QStringLiteral("EventosEnvioExt2")).Miembros().size(), 23u + 28u + 3u);
    // The first member of the most derived type is the first of the base two levels up, so
    // inherited members are written before a type's own.
    EXPECT_EQ(t.De(QStringLiteral("EventosEnvioExt2")).Miembros().front().Nombre,
              QStringLiteral("AgencyClientCode"));
}
