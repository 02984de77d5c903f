/*
 * Runs the client against an HTTP server on loopback and checks both directions of the three
 * operations. For an operation there is a builder that fills a request object, a golden text of
 * the XML it must become, a canned answer, and a reader that flattens the parsed answer into one
 * line; the first test joins these in a table. `contenido` is the state shared with the server: a
 * test sets it before the call and the handler reads it when the call arrives. Further tests cover
 * optional members, faults, the password and the registry. A change to a builder needs the same
 * change in its golden text.
 */
#include "modulo_sistema_servicios_web.h"
#include "ser_dhl_express.h"
#include "soap_test_support.h"
#include "soap_xml.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace soap;
using soap::dhl::gblExpressRateBook;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace ser_dhl_express_test {

// Ends in a slash because the roles are appended to it directly. The canned answers repeat this
// host in their namespaces, so a change here has to be made there too.
const QString kRaiz = QStringLiteral("http://dhl.prueba/");
// The part of the action shared by the operations; the test appends the operation's name to it.
const QByteArray kAccion = "euExpressRateBook_providerServices_ShipmentHandlingServices_Binder_";
const QByteArray kSeguridad =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";

QByteArray Uri(const char *rol)
{
    // Joins host and role without calling `EspaciosDHL`, so the expected namespace does not depend
    // on the code under test.
    return kRaiz.toUtf8() + rol;
}

// A stand-in of the rate-book service on loopback: it answers every call with the canned body
// content given.
class ServicioDHL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler reads `contenido` at the time of the call, not of the setup, so one test can
        // change the answer between calls.
        servidor.handler = [this](const HttpTestServer::Request &) {
            return std::optional(soaptest::Xml(soaptest::Sobre(contenido)));
        };
    }

    // Called without credentials it gives a client that sends no Security header.
    gblExpressRateBook cliente(dhl::Credenciales credenciales = {})
    {
        AjustesSoap a;
        a.Direccion = servidor.url(QStringLiteral("/gbl/expressRateBook")).toString();
        // The test server speaks plain http, so the client needs this permission to reach it, with
        // the user name token as well.
        a.PermitirHttpLoopback = true;
        return gblExpressRateBook(kRaiz, a, std::move(credenciales));
    }

    HttpTestServer servidor;
    QByteArray contenido;
};

// --- Requests --------------------------------------------------------------------------------

void DireccionTarifa(Objeto &d, const QString &ciudad, const QString &cp, const QString &pais)
{
    // In the rate request the address fields sit directly in the party; the shipment request puts
    // them in an `Address` of their own, as `Contacto` does.
    d.Poner(QStringLiteral("City"), ciudad);
    d.Poner(QStringLiteral("PostalCode"), cp);
    d.Poner(QStringLiteral("CountryCode"), pais);
}

// Builds the request whose XML is `kPeticionTarifa`. The street is left out for the recipient and
// the number for the second package, so the golden text also shows that unset members are not
// written.
std::unique_ptr<Objeto> PeticionTarifa(const gblExpressRateBook &c)
{
    auto p = c.NuevaPeticion(QStringLiteral("getRateRequest"));
    // `Crear` makes the child inside its parent and returns a reference to it, so the values set
    // through the reference become part of the request.
    p->Crear(QStringLiteral("ClientDetail")).Poner(QStringLiteral("sso"), QStringLiteral("s1"));
    Objeto &s = p->Crear(QStringLiteral("RequestedShipment"));
    s.Poner(QStringLiteral("GetRateEstimates"), QStringLiteral("N"));
    s.Poner(QStringLiteral("DropOffType"), QStringLiteral("REGULAR_PICKUP"));
    Objeto &ship = s.Crear(QStringLiteral("Ship"));
    Objeto &remitente = ship.Crear(QStringLiteral("Shipper"));
    // The accented letter checks that the text reaches the body as UTF-8.
    remitente.Poner(QStringLiteral("StreetLines"), QStringLiteral("Polígono Ibarra 12"));
    DireccionTarifa(remitente, QStringLiteral("Amorebieta"), QStringLiteral("48340"),
                    QStringLiteral("ES"));
    DireccionTarifa(ship.Crear(QStringLiteral("Recipient")), QStringLiteral("Lyon"),
                    QStringLiteral("69001"), QStringLiteral("FR"));
    // Here the list is addressed by the member's index, looked up once; the shipment request
    // passes the name to `Anadir`, so both ways are used.
    const int paquetes = s.Indice(QStringLiteral("Packages"));
    // The first round gives a package with the attribute number="1"; the second, with 0, leaves
    // the attribute unset, and the golden text has none there.
    for (int n : {1, 0}) {
        Objeto &p = s.Anadir(paquetes);
        if (n)
            p.Poner(QStringLiteral("number"), n);
        // The weight is an object with a `Value` here, but a plain value in a package of the
        // shipment request.
        p.Crear(QStringLiteral("Weight")).Poner(QStringLiteral("Value"), QStringLiteral("2.5"));
        Objeto &d = p.Crear(QStringLiteral("Dimensions"));
        d.Poner(QStringLiteral("Length"), QStringLiteral("10"));
        d.Poner(QStringLiteral("Width"), QStringLiteral("20"));
        d.Poner(QStringLiteral("Height"), QStringLiteral("30"));
    }
    // This member is plain text, not a date-time: the form with "GMT+01:00" has to reach the wire
    // unchanged. The shipment request uses a form with a space before "GMT".
    s.Poner(QStringLiteral("ShipTimestamp"), QStringLiteral("2026-12-17T10:00:00GMT+01:00"));
    s.Poner(QStringLiteral("UnitOfMeasurement"), QStringLiteral("SI"));
    s.Poner(QStringLiteral("Content"), QStringLiteral("NON_DOCUMENTS"));
    s.Poner(QStringLiteral("Account"), QStringLiteral("123456789"));
    return p;
}

// The content of the request's element without the element itself, which the test adds with its
// namespace. The names carry no prefix because the members are unqualified. `Packages` encloses
// one `RequestedPackages` per item.
const QByteArray kPeticionTarifa =
    "<ClientDetail><sso>s1</sso></ClientDetail>"
    "<RequestedShipment><GetRateEstimates>N</GetRateEstimates>"
    "<DropOffType>REGULAR_PICKUP</DropOffType>"
    "<Ship><Shipper><StreetLines>Polígono Ibarra 12</StreetLines><City>Amorebieta</City>"
    "<PostalCode>48340</PostalCode><CountryCode>ES</CountryCode></Shipper>"
    "<Recipient><City>Lyon</City><PostalCode>69001</PostalCode><CountryCode>FR</CountryCode>"
    "</Recipient></Ship>"
    "<Packages><RequestedPackages number=\"1\"><Weight><Value>2.5</Value></Weight>"
    "<Dimensions><Length>10</Length><Width>20</Width><Height>30</Height></Dimensions>"
    "</RequestedPackages><RequestedPackages><Weight><Value>2.5</Value></Weight>"
    "<Dimensions><Length>10</Length><Width>20</Width><Height>30</Height></Dimensions>"
    "</RequestedPackages></Packages>"
    "<ShipTimestamp>2026-12-17T10:00:00GMT+01:00</ShipTimestamp>"
    "<UnitOfMeasurement>SI</UnitOfMeasurement><Content>NON_DOCUMENTS</Content>"
    "<Account>123456789</Account></RequestedShipment>";

// Fills a party of the shipment request. Person, phone, street and postal code are fixed, so both
// parties share them, and `ContactoXml` must repeat the same texts.
void Contacto(Objeto &parte, const QString &nombre, const QString &ciudad, const QString &pais)
{
    Objeto &c = parte.Crear(QStringLiteral("Contact"));
    c.Poner(QStringLiteral("PersonName"), QStringLiteral("Ane"));
    c.Poner(QStringLiteral("CompanyName"), nombre);
    c.Poner(QStringLiteral("PhoneNumber"), QStringLiteral("944000000"));
    Objeto &a = parte.Crear(QStringLiteral("Address"));
    a.Poner(QStringLiteral("StreetLines"), QStringLiteral("Calle 1"));
    a.Poner(QStringLiteral("City"), ciudad);
    a.Poner(QStringLiteral("PostalCode"), QStringLiteral("48001"));
    a.Poner(QStringLiteral("CountryCode"), pais);
}

// The XML side of `Contacto`, with the same three variable parts.
QByteArray ContactoXml(const QByteArray &nombre, const QByteArray &ciudad, const QByteArray &pais)
{
    return "<Contact><PersonName>Ane</PersonName><CompanyName>" + nombre +
           "</CompanyName><PhoneNumber>944000000</PhoneNumber></Contact><Address>"
           "<StreetLines>Calle 1</StreetLines><City>" +
           ciudad + "</City><PostalCode>48001</PostalCode><CountryCode>" + pais +
           "</CountryCode></Address>";
}

void LineaExportacion(Objeto &l, const QString &numero, const QString &unidad,
                      const QString &descripcion)
{
    // Sets the fields common to both export lines, in step with `LineaExportacionXml`. `unidad` is
    // the internal enumeration value, while the XML function receives the name on the wire.
    l.Poner(QStringLiteral("ItemNumber"), numero);
    // An integer member takes a number, unlike the decimals below.
    l.Poner(QStringLiteral("Quantity"), qint64(4));
    l.Poner(QStringLiteral("QuantityUnitOfMeasurement"), unidad);
    l.Poner(QStringLiteral("ItemDescription"), descripcion);
    // Decimals are given as text, and the golden XML expects "10.50" with its final zero, which a
    // trip through a double would lose.
    l.Poner(QStringLiteral("UnitPrice"), QStringLiteral("10.50"));
    l.Poner(QStringLiteral("NetWeight"), QStringLiteral("2"));
    l.Poner(QStringLiteral("GrossWeight"), QStringLiteral("2.2"));
}

// Builds the request whose XML is `kPeticionEnvio`. It covers nested objects, lists of objects, a
// list of plain values and the enumeration values whose names differ on the wire.
// `GetRateEstimates` is left unset on purpose of the optional-member test, which looks for its
// absence.
std::unique_ptr<Objeto> PeticionEnvio(const gblExpressRateBook &c)
{
    auto p = c.NuevaPeticion(QStringLiteral("createShipmentRequest"));
    Objeto &s = p->Crear(QStringLiteral("RequestedShipment"));
    Objeto &info = s.Crear(QStringLiteral("ShipmentInfo"));
    info.Poner(QStringLiteral("DropOffType"), QStringLiteral("REQUEST_COURIER"));
    info.Poner(QStringLiteral("ServiceType"), QStringLiteral("P"));
    info.Poner(QStringLiteral("Account"), QStringLiteral("123456789"));
    info.Poner(QStringLiteral("Currency"), QStringLiteral("EUR"));
    info.Poner(QStringLiteral("UnitOfMeasurement"), QStringLiteral("SI"));
    info.Poner(QStringLiteral("LabelType"), QStringLiteral("PDF"));
    // The internal value "_1" has to be written as "1", since an XML value may start with a digit
    // and an internal name may not.
    info.Crear(QStringLiteral("LabelOptions"))
        .Poner(QStringLiteral("NumberOfWaybillDocumentCopies"), QStringLiteral("_1"));
    s.Poner(QStringLiteral("ShipTimestamp"), QStringLiteral("2026-12-17T10:00:00 GMT+01:00"));
    s.Poner(QStringLiteral("PaymentInfo"), QStringLiteral("DAP"));
    Objeto &internacional = s.Crear(QStringLiteral("InternationalDetail"));
    Objeto &mercancia = internacional.Crear(QStringLiteral("Commodities"));
    mercancia.Poner(QStringLiteral("Description"), QStringLiteral("Piezas mecanizadas"));
    mercancia.Poner(QStringLiteral("CustomsValue"), QStringLiteral("1500.00"));
    internacional.Poner(QStringLiteral("Content"), QStringLiteral("NON_DOCUMENTS"));
    Objeto &exportacion = internacional.Crear(QStringLiteral("ExportDeclaration"));
    // `eje` is kept as a reference because this line gets an additional text after the common
    // fields; the second line gets none.
    Objeto &eje = exportacion.Anadir(QStringLiteral("ExportLineItems"));
    LineaExportacion(eje, QStringLiteral("1"), QStringLiteral("_2KG"), QStringLiteral("Ejes"));
    // Appends a plain value to a list. On the wire it sits in an item element,
    // `AdditionalInformationText`, inside `AdditionalInformation`.
    eje.AnadirValor(QStringLiteral("AdditionalInformation"), QStringLiteral("Acero"));
    LineaExportacion(exportacion.Anadir(QStringLiteral("ExportLineItems")), QStringLiteral("2"),
                     QStringLiteral("SET_"), QStringLiteral("Juntas"));
    // With "_2KG" and "SET_" above, this covers both marks: they are written as "2KG", "SET" and
    // "EXPORT".
    exportacion.Poner(QStringLiteral("DocumentFunction"), QStringLiteral("EXPORT_"));
    Objeto &ship = s.Crear(QStringLiteral("Ship"));
    Contacto(ship.Crear(QStringLiteral("Shipper")), QStringLiteral("Talleres del Norte"),
             QStringLiteral("Bilbao"), QStringLiteral("ES"));
    Contacto(ship.Crear(QStringLiteral("Recipient")), QStringLiteral("Montages Lyon"),
             QStringLiteral("Lyon"), QStringLiteral("FR"));
    // Both packages carry their number, so the golden text has number="1" and number="2", unlike
    // the rate request.
    for (qint64 n : {1, 2}) {
        Objeto &b = s.Anadir(QStringLiteral("Packages"));
        b.Poner(QStringLiteral("number"), n);
        b.Poner(QStringLiteral("Weight"), QStringLiteral("12.5"));
        Objeto &d = b.Crear(QStringLiteral("Dimensions"));
        d.Poner(QStringLiteral("Length"), QStringLiteral("120"));
        d.Poner(QStringLiteral("Width"), QStringLiteral("80"));
        d.Poner(QStringLiteral("Height"), QStringLiteral("95"));
    }
    // The caller names the list only; the item element, `Content` on the wire, comes from the
    // tables.
    s.Anadir(QStringLiteral("DangerousGoods"))
        .Poner(QStringLiteral("ContentID"), QStringLiteral("910"));
    return p;
}

QByteArray LineaExportacionXml(const QByteArray &numero, const QByteArray &unidad,
                               const QByteArray &descripcion, const QByteArray &resto = {})
{
    // `resto` goes after the common fields, inside the item, and is empty for the second line.
    return "<ExportLineItem><ItemNumber>" + numero +
           "</ItemNumber><Quantity>4</Quantity><QuantityUnitOfMeasurement>" + unidad +
           "</QuantityUnitOfMeasurement><ItemDescription>" + descripcion +
           "</ItemDescription><UnitPrice>10.50</UnitPrice><NetWeight>2</NetWeight>"
           "<GrossWeight>2.2</GrossWeight>" +
           resto + "</ExportLineItem>";
}

QByteArray PaqueteXml(const QByteArray &n)
{
    // The number is an attribute of the item element, while the weight and dimensions are child
    // elements.
    return "<RequestedPackages number=\"" + n +
           "\"><Weight>12.5</Weight><Dimensions><Length>120</Length><Width>80</Width>"
           "<Height>95</Height></Dimensions></RequestedPackages>";
}

// Put together from the XML helpers above when the program starts, with the wire names of the
// enumerations: "2KG" where the builder sets "_2KG".
const QByteArray kPeticionEnvio =
    "<RequestedShipment><ShipmentInfo><DropOffType>REQUEST_COURIER</DropOffType>"
    "<ServiceType>P</ServiceType><Account>123456789</Account><Currency>EUR</Currency>"
    "<UnitOfMeasurement>SI</UnitOfMeasurement><LabelType>PDF</LabelType>"
    "<LabelOptions><NumberOfWaybillDocumentCopies>1</NumberOfWaybillDocumentCopies>"
    "</LabelOptions></ShipmentInfo>"
    "<ShipTimestamp>2026-12-17T10:00:00 GMT+01:00</ShipTimestamp><PaymentInfo>DAP</PaymentInfo>"
    "<InternationalDetail><Commodities><Description>Piezas mecanizadas</Description>"
    "<CustomsValue>1500.00</CustomsValue></Commodities><Content>NON_DOCUMENTS</Content>"
    "<ExportDeclaration><ExportLineItems>" +
    LineaExportacionXml("1", "2KG", "Ejes",
                        "<AdditionalInformation><AdditionalInformationText>Acero"
                        "</AdditionalInformationText></AdditionalInformation>") +
    LineaExportacionXml("2", "SET", "Juntas") +
    "</ExportLineItems><DocumentFunction>EXPORT</DocumentFunction></ExportDeclaration>"
    "</InternationalDetail><Ship><Shipper>" +
    ContactoXml("Talleres del Norte", "Bilbao", "ES") + "</Shipper><Recipient>" +
    ContactoXml("Montages Lyon", "Lyon", "FR") + "</Recipient></Ship><Packages>" + PaqueteXml("1") +
    PaqueteXml("2") +
    "</Packages><DangerousGoods><Content><ContentID>910</ContentID></Content></DangerousGoods>"
    "</RequestedShipment>";

// Builds the request whose XML is `kPeticionBorrado`. `Reason` is left out; the optional-member
// test first checks that it is missing and then sets it.
std::unique_ptr<Objeto> PeticionBorrado(const gblExpressRateBook &c)
{
    auto p = c.NuevaPeticion(QStringLiteral("deleteShipmentRequest"));
    // Each `Crear` returns the new child, so the chain goes down two levels and sets the reference
    // in the `ServiceHeader`.
    p->Crear(QStringLiteral("Request"))
        .Crear(QStringLiteral("ServiceHeader"))
        .Poner(QStringLiteral("MessageReference"), QStringLiteral("ref-0001"));
    // Given as a date and expected on the wire as 2026-12-17, without a time.
    p->Poner(QStringLiteral("PickupDate"), QDate(2026, 12, 17));
    p->Poner(QStringLiteral("PickupCountry"), QStringLiteral("ES"));
    p->Poner(QStringLiteral("DispatchConfirmationNumber"), QStringLiteral("CBJ201217000123"));
    p->Poner(QStringLiteral("RequestorName"), QStringLiteral("Ane"));
    return p;
}

const QByteArray kPeticionBorrado =
    "<Request><ServiceHeader><MessageReference>ref-0001</MessageReference></ServiceHeader>"
    "</Request><PickupDate>2026-12-17</PickupDate><PickupCountry>ES</PickupCountry>"
    "<DispatchConfirmationNumber>CBJ201217000123</DispatchConfirmationNumber>"
    "<RequestorName>Ane</RequestorName>";

// --- Answers ---------------------------------------------------------------------------------

QByteArray ServicioTarifa(const QByteArray &tipo, const QByteArray &neto)
{
    // Just the service type and the net amount vary, so the three services of the answer can be
    // told apart by these two in the flattened line.
    return "<Service type=\"" + tipo +
           "\" account=\"PAYOR_ACCOUNT\"><TotalNet><Currency>EUR</Currency><Amount>" + neto +
           "</Amount></TotalNet><Charges><Currency>EUR</Currency><Charge>"
           "<ChargeType>FREIGHT</ChargeType><ChargeAmount>40.00</ChargeAmount>"
           "<ChargeBreakdown><Breakdown><Type>BASE</Type><Amount>40.00</Amount></Breakdown>"
           "</ChargeBreakdown></Charge></Charges>"
           "<DeliveryTime>2026-12-18T12:00:00</DeliveryTime>"
           "<OriginServiceArea><FacilityCode>BIO</FacilityCode></OriginServiceArea>"
           "<VolumetricWeight>1.25</VolumetricWeight><UnitOfMeasurement>SI</UnitOfMeasurement>"
           "</Service>";
}

// The three `Service` elements follow one another without an enclosing list element. The one
// inside `Desconocido` must not be counted: the expected text has three services, P, U and K, so
// an unknown element is passed over with its content.
const QByteArray kRespuestaTarifa =
    "<r:RateResponse xmlns:r=\"http://dhl.prueba/euExpressRateBook/RateMsgResponse\">"
    "<Provider code=\"DHL\"><ServiceHeader><MessageTime>2026-12-16T10:00:00Z</MessageTime>"
    "<ServiceInvocationID>inv-1</ServiceInvocationID></ServiceHeader>"
    "<Notification code=\"0\" src=\"x\"><Message>Correcto</Message></Notification>"
    "<Desconocido><Service/></Desconocido>" +
    ServicioTarifa("P", "45.10") + ServicioTarifa("U", "38.00") + ServicioTarifa("K", "60.75") +
    "</Provider></r:RateResponse>";

// Flattens the answer into one text, with "|" between records and "/" between the fields of a
// service, so a single comparison covers many values. For the first service the record starts
// "P/PAYOR_ACCOUNT/45.10/FREIGHT".
QString LeerTarifa(const Objeto &r)
{
    // `Hijo` gives null for a child that did not arrive; the early return makes the comparison
    // show the cause instead of crashing.
    const Objeto *proveedor = r.Hijo(QStringLiteral("Provider"));
    if (!proveedor)
        return QStringLiteral("sin Provider");
    QStringList l;
    l << proveedor->Texto(QStringLiteral("code"))
      << proveedor->Hijo(QStringLiteral("ServiceHeader"))
             ->Texto(QStringLiteral("ServiceInvocationID"));
    // Members are read by internal name, so the element `Message` is asked for as "Message_".
    for (const auto &n : proveedor->Lista(QStringLiteral("Notification")))
        l << n->Texto(QStringLiteral("code")) + u'=' + n->Texto(QStringLiteral("Message_"));
    for (const auto &s : proveedor->Lista(QStringLiteral("Service"))) {
        // `Charges` is an object here, with its own currency and a repeated `Charge`, hence the
        // two steps to the first charge.
        const auto &cargos = s->Lista(QStringLiteral("Charges"));
        const Objeto &cargo = *cargos.at(0)->Lista(QStringLiteral("Charge")).at(0);
        // `ChargeBreakdown` encloses `Breakdown` items, so index 0 of that list is already the
        // first breakdown. The delivery time is read as a date-time and printed again; without an
        // offset in the answer it keeps its hour in whatever time zone the test runs.
        l << s->Texto(QStringLiteral("type_")) + u'/' + s->Texto(QStringLiteral("account")) + u'/' +
                 s->Lista(QStringLiteral("TotalNet")).at(0)->Texto(QStringLiteral("Amount")) +
                 u'/' + cargo.Texto(QStringLiteral("ChargeType")) + u'/' +
                 cargo.Lista(QStringLiteral("ChargeBreakdown"))
                     .at(0)
                     ->Texto(QStringLiteral("Type_")) +
                 u'/' +
                 s->Valor(QStringLiteral("DeliveryTime")).toDateTime().toString(Qt::ISODate) +
                 u'/' +
                 s->Hijo(QStringLiteral("OriginServiceArea"))
                     ->Texto(QStringLiteral("FacilityCode")) +
                 u'/' + s->Texto(QStringLiteral("VolumetricWeight")) + u'/' +
                 s->Texto(QStringLiteral("UnitOfMeasurement"));
    }
    return l.join(u'|');
}

QByteArray Base64(const QByteArray &bytes)
{
    // Lets the canned answer and the expected text name readable bytes such as "qr1" in place of
    // their encoded form.
    return bytes.toBase64();
}

// Several optional parts appear in one item and are missing in the next: the first package has a
// QR code and the second has none, and the second label lacks its HTML image. `Response` is left
// out altogether. The reader has to show these absences.
const QByteArray kRespuestaEnvio =
    "<r:ShipmentResponse xmlns:r=\"http://dhl.prueba/euExpressRateBook/ShipmentMsgResponse\">"
    "<Notification code=\"0\"><Message/></Notification>"
    "<Warning code=\"101\"><Message>Aviso</Message></Warning>"
    "<PackagesResult><PackageResult number=\"1\"><TrackingNumber>JD0001</TrackingNumber>"
    "<QRCode><ImageFormat>PNG</ImageFormat><Image>" +
    Base64("qr1") +
    "</Image></QRCode></PackageResult>"
    "<PackageResult number=\"2\"><TrackingNumber>JD0002</TrackingNumber></PackageResult>"
    "</PackagesResult>"
    "<LabelImage><LabelImageFormat>PDF</LabelImageFormat><GraphicImage>" +
    Base64("%PDF-1") + "</GraphicImage><HTMLImage>" + Base64("<html/>") +
    "</HTMLImage></LabelImage>"
    "<LabelImage><LabelImageFormat>PDF</LabelImageFormat><GraphicImage>" +
    Base64("%PDF-2") +
    "</GraphicImage></LabelImage>"
    "<Documents><Document><DocumentName>CustomsInvoice</DocumentName>"
    "<DocumentFormat>PDF</DocumentFormat><DocumentImage>" +
    Base64("factura") +
    "</DocumentImage></Document></Documents>"
    "<ShipmentIdentificationNumber>1234567890</ShipmentIdentificationNumber>"
    "<DispatchConfirmationNumber>CBJ201217000123</DispatchConfirmationNumber>"
    "<TotalNet type=\"EUR\"><Currency>EUR</Currency><Amount>45.10</Amount><Charges>"
    "<Charge><ChargeType>FREIGHT</ChargeType><ChargeAmount>40.00</ChargeAmount></Charge>"
    "</Charges></TotalNet>"
    "<AdditionalInformation><BillingCode>IMP</BillingCode><Ship><Shipper><Contact>"
    "<PersonName>Ane</PersonName><CompanyName>Talleres del Norte</CompanyName></Contact>"
    "<Address><City>Bilbao</City></Address></Shipper></Ship><ServiceHandlingFeatureCodes>"
    "<ServiceHandlingFeatureCode>PLT</ServiceHandlingFeatureCode>"
    "<ServiceHandlingFeatureCode>IMP</ServiceHandlingFeatureCode></ServiceHandlingFeatureCodes>"
    "</AdditionalInformation>"
    "<BarcodeInfo><TrackingNumberBarcodes><TrackingNumberBarcode number=\"1\">"
    "<TrackingNumberBarcodeContent>" +
    Base64("barras") +
    "</TrackingNumberBarcodeContent></TrackingNumberBarcode></TrackingNumberBarcodes>"
    "</BarcodeInfo>"
    "<EstimatedDeliveryDate><EstimatedDeliveryDate>2026-12-18T23:59:00</EstimatedDeliveryDate>"
    "<EstimatedDeliveryType>QDDC</EstimatedDeliveryType></EstimatedDeliveryDate>"
    "<PickupDetails><PickupDayOfWeek>4</PickupDayOfWeek></PickupDetails>"
    "</r:ShipmentResponse>";

// Flattens the shipment answer in the way `LeerTarifa` does, marking what is absent as well as
// what is present. The order of the records must match the expected text in the table of cases.
QString LeerEnvio(const Objeto &r)
{
    QStringList l;
    l << r.Lista(QStringLiteral("Notification")).at(0)->Texto(QStringLiteral("code"))
      << r.Lista(QStringLiteral("Warning")).at(0)->Texto(QStringLiteral("Message_"));
    // The items of `PackagesResult` are the packages themselves. The QR code is added if the child
    // exists: "1=JD0001+qr1" for the first and "2=JD0002" for the second.
    for (const auto &p : r.Lista(QStringLiteral("PackagesResult"))) {
        const Objeto *qr = p->Hijo(QStringLiteral("QRCode"));
        l << p->Texto(QStringLiteral("number")) + u'=' +
                 p->Texto(QStringLiteral("TrackingNumber")) +
                 (qr ? u'+' + QString::fromLatin1(qr->Valor(QStringLiteral("Image")).toByteArray())
                     : QString());
    }
    // The label's image stays base64 text; the HTML image and the documents arrive as bytes.
    for (const auto &e : r.Lista(QStringLiteral("LabelImage")))
        l << e->Texto(QStringLiteral("GraphicImage")) + u'+' +
                 QString::fromLatin1(e->Valor(QStringLiteral("HTMLImage")).toByteArray()) +
                 (e->Especificado(QStringLiteral("HTMLImage")) ? QString() : QStringLiteral("-"));
    // The image bytes are turned back into text, which gives "CustomsInvoice=factura".
    for (const auto &d : r.Lista(QStringLiteral("Documents")))
        l << d->Texto(QStringLiteral("DocumentName")) + u'=' +
                 QString::fromLatin1(d->Valor(QStringLiteral("DocumentImage")).toByteArray());
    l << r.Texto(QStringLiteral("ShipmentIdentificationNumber"))
      << r.Texto(QStringLiteral("DispatchConfirmationNumber"));
    // In this answer `Charges` is a list whose items are the charges, so one step reaches the
    // amount. In the rate answer `Charges` is an object that holds the list.
    const Objeto &neto = *r.Lista(QStringLiteral("TotalNet")).at(0);
    l << neto.Texto(QStringLiteral("type_")) + u'/' + neto.Texto(QStringLiteral("Amount")) + u'/' +
             neto.Lista(QStringLiteral("Charges")).at(0)->Texto(QStringLiteral("ChargeAmount"));
    const Objeto &adicional = *r.Hijo(QStringLiteral("AdditionalInformation"));
    // `Valores` reads a list of plain values, where `Lista` reads objects. Index 1 takes the
    // second code, "IMP", which shows that both arrived and in order, as the first is "PLT".
    l << adicional.Texto(QStringLiteral("BillingCode")) + u'/' +
             adicional.Hijo(QStringLiteral("Ship"))
                 ->Hijo(QStringLiteral("Shipper"))
                 ->Hijo(QStringLiteral("Contact"))
                 ->Texto(QStringLiteral("CompanyName")) +
             u'/' +
             adicional.Valores(QStringLiteral("ServiceHandlingFeatureCodes")).at(1).toString();
    // The barcode content arrives as bytes, so the expected text is the decoded "barras".
    l << QString::fromLatin1(r.Hijo(QStringLiteral("BarcodeInfo"))
                                 ->Lista(QStringLiteral("TrackingNumberBarcodes"))
                                 .at(0)
                                 ->Valor(QStringLiteral("TrackingNumberBarcodeContent"))
                                 .toByteArray());
    // The child and the member inside it have the same name, so the name is used twice: first for
    // the object, then for the date-time it holds.
    const Objeto *entrega = r.Hijo(QStringLiteral("EstimatedDeliveryDate"));
    l << entrega->Valor(QStringLiteral("EstimatedDeliveryDate"))
                 .toDateTime()
                 .toString(Qt::ISODate) +
             u'/' + entrega->Texto(QStringLiteral("EstimatedDeliveryType"));
    l << r.Hijo(QStringLiteral("PickupDetails"))->Texto(QStringLiteral("PickupDayOfWeek"));
    // Records that a child missing from the answer is reported as null and not as an empty object.
    l << (r.Hijo(QStringLiteral("Response")) ? QStringLiteral("con Response")
                                             : QStringLiteral("sin Response"));
    return l.join(u'|');
}

// The message time has no zone here, while the rate answer ends its own in "Z"; the reader accepts
// both forms.
const QByteArray kRespuestaBorrado =
    "<r:DeleteResponse xmlns:r=\"http://dhl.prueba/euExpressRateBook/DeleteShipmentResponse\">"
    "<Response><ServiceHeader><MessageTime>2026-12-16T10:00:00</MessageTime>"
    "<ServiceInvocationID>inv-9</ServiceInvocationID></ServiceHeader></Response>"
    "<Notification code=\"0\"><Message>Successfully cancelled</Message></Notification>"
    "</r:DeleteResponse>";

QString LeerBorrado(const Objeto &r)
{
    // In this answer the notification is a single child. The two other answers have a list of
    // them.
    const Objeto &n = *r.Hijo(QStringLiteral("Notification"));
    return r.Hijo(QStringLiteral("Response"))
               ->Hijo(QStringLiteral("ServiceHeader"))
               ->Texto(QStringLiteral("ServiceInvocationID")) +
           u'|' + n.Texto(QStringLiteral("code")) + u'|' + n.Texto(QStringLiteral("Message_"));
}

} // namespace ser_dhl_express_test
using namespace ser_dhl_express_test;

// Every operation: the request as the service reads it (by expanded names, never by prefix) with
// the WS-Security header, its action and content type, and the canned answer read back.
TEST_F(ServicioDHL, EveryOperationSendsItsGoldenRequestAndReadsItsAnswer)
{
    // One row per operation: how to build the request, how to call, what must go out, what comes
    // back and how it must read once flattened.
    struct Caso
    {
        QByteArray operacion;
        std::function<std::unique_ptr<Objeto>(const gblExpressRateBook &)> peticion;
        std::function<std::unique_ptr<Objeto>(const gblExpressRateBook &, const Objeto &)> llamada;
        QByteArray elemento; // the request's element
        const char *espacio; // its namespace role
        QByteArray contenido;
        QByteArray respuesta;
        std::function<QString(const Objeto &)> leer;
        QString leido;
    };
    // In the expected shipment text, %1 and %2 stand for the graphic images, which remain base64
    // text. The "-" after the second one marks an HTML image that was not specified, a difference
    // that empty bytes alone would not show.
    const QList<Caso> casos = {
        {"createShipmentRequest", PeticionEnvio,
         [](const gblExpressRateBook &c, const Objeto &p) { return c.createShipmentRequest(p); },
         "ShipmentRequest", dhl::kEnvioPeticion, kPeticionEnvio, kRespuestaEnvio, LeerEnvio,
         QStringLiteral(
             "0|Aviso|1=JD0001+qr1|2=JD0002|%1+<html/>|%2+-|CustomsInvoice=factura|"
             "1234567890|CBJ201217000123|EUR/45.10/40.00|IMP/Talleres del Norte/IMP|barras|"
             "2026-12-18T23:59:00/QDDC|4|sin Response")
             .arg(QString::fromLatin1(Base64("%PDF-1")), QString::fromLatin1(Base64("%PDF-2")))},
        {"getRateRequest", PeticionTarifa,
         [](const gblExpressRateBook &c, const Objeto &p) { return c.getRateRequest(p); },
         "RateRequest", dhl::kTarifaPeticion, kPeticionTarifa, kRespuestaTarifa, LeerTarifa,
         QStringLiteral("DHL|inv-1|0=Correcto|"
                        "P/PAYOR_ACCOUNT/45.10/FREIGHT/BASE/2026-12-18T12:00:00/BIO/1.25/SI|"
                        "U/PAYOR_ACCOUNT/38.00/FREIGHT/BASE/2026-12-18T12:00:00/BIO/1.25/SI|"
                        "K/PAYOR_ACCOUNT/60.75/FREIGHT/BASE/2026-12-18T12:00:00/BIO/1.25/SI")},
        {"deleteShipmentRequest", PeticionBorrado,
         [](const gblExpressRateBook &c, const Objeto &p) { return c.deleteShipmentRequest(p); },
         "DeleteRequest", dhl::kBorradoPeticion, kPeticionBorrado, kRespuestaBorrado, LeerBorrado,
         QStringLiteral("inv-9|0|Successfully cancelled")},
    };
    // An operation added to the port without a row here makes the test stop.
    ASSERT_EQ(casos.size(), qsizetype(dhl::TiposDHL().PuertoTarifas().Def().Operaciones.size()));
    // One client serves the three calls, so the test also shows that its security header can be
    // used again after a call.
    const gblExpressRateBook c =
        cliente({QStringLiteral("usuario.dhl"), QStringLiteral("clave-secreta")});
    // The prefix "w" need not match the one the client writes, since both envelopes are compared
    // in canonical form.
    const QByteArray cabecera =
        "<w:Security xmlns:w=\"" + kSeguridad +
        "\"><w:UsernameToken>"
        "<w:Username>usuario.dhl</w:Username><w:Password Type=\"http://docs.oasis-open.org/wss/"
        "2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText\">clave-secreta"
        "</w:Password></w:UsernameToken></w:Security>";
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.operacion.toStdString());
        // Emptied so that the count of one below refers to this call alone.
        servidor.requests.clear();
        // Has to be set before the call, as the handler takes the answer from it.
        contenido = caso.respuesta;
        const auto peticion = caso.peticion(c);
        const auto respuesta = caso.llamada(c, *peticion);
        // Stops here because the next line dereferences the answer; the count of requests is
        // asserted before `first()` for the same reason.
        ASSERT_NE(respuesta, nullptr);
        EXPECT_EQ(caso.leer(*respuesta), caso.leido);
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        // The header's value is enclosed in double quotes, so the quotes are part of the
        // comparison.
        EXPECT_EQ(p.header("SOAPAction"), '"' + kAccion + caso.operacion + '"');
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=utf-8");
        // Both sides go through `Canonico`, which leaves differences of prefix out. The golden
        // content is first put in its element, then in an envelope with the header.
        EXPECT_EQ(Canonico(p.body), Canonico(soaptest::Sobre(
                                        "<r:" + caso.elemento + " xmlns:r=\"" + Uri(caso.espacio) +
                                            "\">" + caso.contenido + "</r:" + caso.elemento + ">",
                                        cabecera)));
    }
}

// Optional members left unset stay out; set, they are written under their names on the wire.
TEST_F(ServicioDHL, OptionalMembersAndNamesOnTheWire)
{
    const gblExpressRateBook c = cliente();
    // Writes the envelope without sending it, so this test needs no answer from the server. The
    // operation's definition is looked up in the client's port by name.
    const auto escrito = [&c](const QString &operacion, const Objeto &p) {
        const Operacion &op = c.Cliente().PuertoCliente().Op(operacion);
        return QString::fromUtf8(c.Cliente().Escribir(op, p, {}).cuerpo);
    };
    // Without a rate estimate or a reason: no element for them.
    auto envio = PeticionEnvio(c);
    // The search is for the bare name, so it would also find an empty element or a closing tag.
    EXPECT_FALSE(escrito(QStringLiteral("createShipmentRequest"), *envio)
                     .contains(QStringLiteral("GetRateEstimates")));
    auto borrado = PeticionBorrado(c);
    EXPECT_FALSE(escrito(QStringLiteral("deleteShipmentRequest"), *borrado)
                     .contains(QStringLiteral("Reason")));
    // The same request is changed and written again, so the only difference between the two checks
    // is this member.
    borrado->Poner(QStringLiteral("Reason"), QStringLiteral("Cliente ausente"));
    EXPECT_TRUE(escrito(QStringLiteral("deleteShipmentRequest"), *borrado)
                    .contains(QStringLiteral("<Reason>Cliente ausente</Reason>")));
    // A member with a trailing underscore is written under its XML name.
    auto tarifa = c.NuevaPeticion(QStringLiteral("getRateRequest"));
    // The request is filled in part: writing it does not require the other members to be present.
    Objeto &costes =
        tarifa->Crear(QStringLiteral("RequestedShipment")).Crear(QStringLiteral("LandedCost"));
    costes.Poner(QStringLiteral("GetItemCostBreakdown"), QStringLiteral("Y"));
    costes.Poner(QStringLiteral("ShipmentCurrencyCode"), QStringLiteral("EUR"));
    costes.Anadir(QStringLiteral("Items"))
        .Poner(QStringLiteral("Description"), QStringLiteral("x"));
    // `GoodsCharacteristics` comes out as an empty element although nothing was put in it, whereas
    // an unset optional member leaves no trace. The search covers the whole `LandedCost` fragment,
    // so the order of its members is checked too.
    const QString xml = escrito(QStringLiteral("getRateRequest"), *tarifa);
    EXPECT_TRUE(xml.contains(QStringLiteral("<LandedCost><GetItemCostBreakdown>Y</"
                                            "GetItemCostBreakdown><ShipmentCurrencyCode>EUR</"
                                            "ShipmentCurrencyCode><Items><Item><Description>x</"
                                            "Description><GoodsCharacteristics/></Item></Items>"
                                            "</LandedCost>")))
        << xml.toStdString();
}

// A fault of the service (it declares no fault types) reaches the caller as a SOAP error with
// its code, text and detail.
TEST_F(ServicioDHL, FaultReachesTheCaller)
{
    // Replaces the fixture's handler for this test, with status 500 as SOAP over HTTP uses for a
    // fault.
    servidor.handler = [](const HttpTestServer::Request &) {
        return std::optional(soaptest::Xml(
            soaptest::Fallo("soapenv:Server", "Invalid account number",
                            "<e:ErrorDetail xmlns:e=\"urn:dhl:error\">1001</e:ErrorDetail>"),
            500));
    };
    const gblExpressRateBook c = cliente();
    const auto peticion = PeticionTarifa(c);
    try {
        // The call must throw. If it returns, the next line records the failure.
        c.getRateRequest(*peticion);
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        // The kind tells a fault answered by the service from an error such as the refused request
        // in the credentials test.
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
        EXPECT_EQ(e.Estado(), 500);
        // The code keeps the prefix it was sent with.
        EXPECT_EQ(e.CodigoFallo, QStringLiteral("soapenv:Server"));
        EXPECT_EQ(e.TextoFallo, QStringLiteral("Invalid account number"));
        EXPECT_TRUE(e.Detalle.contains(QStringLiteral("1001")));
        // With no fault types declared, the detail is available as text and there is no typed
        // object for it.
        EXPECT_EQ(e.DetalleTipado, nullptr);
    }
}

// The user name token's password never goes over plain http to a host that is not loopback, and
// the logged envelope masks it.
TEST_F(ServicioDHL, CredentialsOnlyOverHttpsAndMaskedInTheLog)
{
    AjustesSoap a;
    a.Direccion = QStringLiteral("http://dhl.prueba/gbl/expressRateBook");
    // Plain http is allowed in general here, so the refusal that follows can be put down to the
    // credentials and not to the scheme alone.
    a.PermitirHttp = true;
    const gblExpressRateBook remoto(kRaiz, a,
                                    {QStringLiteral("u"), QStringLiteral("clave-secreta")});
    const auto peticion = PeticionBorrado(remoto);
    try {
        remoto.deleteShipmentRequest(*peticion);
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        // The error is of the request kind, not a fault: the client itself refuses the call.
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Peticion);
    }

    // Declared before the second client because that client's logging function holds a reference
    // to it.
    QStringList registro;
    // The first client took its settings by value, so changing them here affects just the client
    // built next.
    a.Direccion = servidor.url(QStringLiteral("/gbl/expressRateBook")).toString();
    a.PermitirHttpLoopback = true;
    a.Registro = [&registro](const QString &texto) { registro.append(texto); };
    contenido = kRespuestaBorrado;
    const gblExpressRateBook local(kRaiz, a,
                                   {QStringLiteral("u"), QStringLiteral("clave-secreta")});
    // The request was made by the other client. That works because both clients use the same
    // shared types.
    local.deleteShipmentRequest(*peticion);
    // Stops the test if nothing was logged, since the check for the password would otherwise have
    // no text to look at.
    ASSERT_FALSE(registro.isEmpty());
    EXPECT_FALSE(registro.first().contains(QStringLiteral("clave-secreta")));
    // The body sent does contain the password, so its absence from the log is due to masking and
    // not to a missing header.
    EXPECT_TRUE(servidor.requests.first().body.contains("clave-secreta"));
}

// What the unit registers: the port type, its 121 structured types (the same XML name in
// several namespaces kept apart), 65 enumerations, 22 value types and 47 array types, and the
// names that differ on the wire; a second run changes nothing.
TEST(RegistroDHL, WhatTheUnitRegisters)
{
    // Runs first so that the counts are taken with this unit registered. Had it not been, the
    // direct call below would raise them and the comparison would fail.
    RegistrarClientesSoap();
    const int puertos = RegistroSoap::Global().NumeroPuertos();
    const int tipos = RegistroSoap::Global().NumeroTipos();
    dhl::RegistrarSerDHLExpressRateBook();
    EXPECT_EQ(RegistroSoap::Global().NumeroPuertos(), puertos);
    EXPECT_EQ(RegistroSoap::Global().NumeroTipos(), tipos);

    const dhl::Tipos &t = dhl::TiposDHL();
    const RegistroSoap &r = RegistroSoap::Global();
    // Compares addresses: the registry holds the shared port itself, not a copy.
    EXPECT_EQ(r.PuertoDe(QStringLiteral("gblExpressRateBook")), &t.PuertoTarifas());
    EXPECT_EQ(t.Estructurados().size(), 121u);
    EXPECT_EQ(t.Enumeraciones().size(), 65u);
    EXPECT_EQ(t.Listas().size(), 47u);
    // `Simples` also holds named texts and other kinds, so the value types are counted by their
    // base.
    EXPECT_EQ(std::count_if(t.Simples().begin(), t.Simples().end(),
                            [](const TipoSimple &s) { return s.Base == Clase::Decimal; }),
              22);
    // A lookup by namespace and XML name must return the very same object. If two types had the
    // same pair, one would hide the other and this would fail for it.
    for (const Tipo *tipo : t.Estructurados())
        EXPECT_EQ(r.TipoDe(tipo->Espacio(), tipo->Xml()), tipo) << tipo->Nombre().toStdString();

    const auto tipo = [&t](const char *nombre) { return &t.TipoDe(QString::fromLatin1(nombre)); };
    // Takes the role and not a URI, because the types are registered under their role.
    const auto registrado = [&r](const char *espacio, const char *xml) {
        return r.TipoDe(QString::fromLatin1(espacio), QString::fromLatin1(xml));
    };
    // One XML name exists in several namespaces, so the internal names get a number to tell them
    // apart. The number does not follow the namespace: `RequestType2` belongs to the rate request
    // and plain `RequestType` to the deletion.
    EXPECT_EQ(registrado(dhl::kTarifaPeticion, "RequestType"), tipo("RequestType2"));
    EXPECT_EQ(registrado(dhl::kBorradoPeticion, "RequestType"), tipo("RequestType"));
    EXPECT_EQ(registrado(dhl::kTarifaRespuesta, "ServiceHeaderType"), tipo("ServiceHeaderType4"));
    EXPECT_EQ(registrado(dhl::kBorradoRespuesta, "ServiceHeaderType"), tipo("ServiceHeaderType6"));
    EXPECT_EQ(registrado(dhl::kEnvioPeticion, "docTypeRef_ShipType"), tipo("docTypeRef_ShipType3"));
    EXPECT_EQ(registrado(dhl::kEnvioRespuesta, "docTypeRef_ShipType"), tipo("docTypeRef_ShipType"));
    EXPECT_NE(tipo("docTypeRef_ShipType3"), tipo("docTypeRef_ShipType"));
    // The element types derive from their wrappers and stay literal-parameter wrappers.
    EXPECT_TRUE(tipo("ShipmentResponse")->Es(*tipo("docTypeRef_ShipmentDetailType")));
    // The mark may come from the base or from the type's own row; `Construir` combines the two.
    EXPECT_TRUE(tipo("ShipmentResponse")->ParametroLiteral());

    // Gives the text on the wire for an internal value of an enumeration.
    const auto xml = [&t](const char *enumeracion, const char *valor) {
        return t.EnumeracionDe(QString::fromLatin1(enumeracion)).Xml(QString::fromLatin1(valor));
    };
    EXPECT_EQ(xml("QuantityUnitOfMeasurement", "_2KG"), QStringLiteral("2KG"));
    EXPECT_EQ(xml("QuantityUnitOfMeasurement", "SET_"), QStringLiteral("SET"));
    EXPECT_EQ(xml("DocumentFunction", "EXPORT_"), QStringLiteral("EXPORT"));
    EXPECT_EQ(xml("NumberOfWaybillDocumentCopies", "_2"), QStringLiteral("2"));
    // This value has no mark, so the table keeps an empty XML name and the lookup must fall back
    // on the internal one.
    EXPECT_EQ(xml("_x0040_account", "RATED_ACCOUNT"), QStringLiteral("RATED_ACCOUNT"));
    // The member is found by its internal name, "Message_", and its position is then used to reach
    // the definition, whose XML name has lost the underscore.
    const Miembro &mensaje =
        tipo("docTypeRef_NotificationType3")
            ->Miembros()[size_t(
                tipo("docTypeRef_NotificationType3")->Indice(QStringLiteral("Message_")))];
    EXPECT_EQ(mensaje.Xml(), QStringLiteral("Message"));
}
