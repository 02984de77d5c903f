// The SOAP frame without the network: a DHL Express shipment request with ten packages and a
// WS-Security header written as its envelope, and a typical answer (a tracking number and a label
// per package) read back, by the rate-book client's tables.
#include "webservices/ser_dhl_express.h"
#include "webservices/soap_cliente.h"
#include "webservices/swebsecurity.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

using namespace soap;

namespace {

// Builds the settings the client is constructed with. The benchmark only fills, writes and reads
// messages, so the address just has to be present.
AjustesSoap Ajustes()
{
    AjustesSoap a;
    a.Direccion = QStringLiteral("https://envios.example/gbl/expressRateBook");
    // RespuestaTipica writes its response namespace on this same base address, so the two have to
    // be changed together.
    a.EspaciosServicio = dhl::EspaciosDHL(QStringLiteral("http://envios.example/"));
    return a;
}

// Fills one party of the shipment with a Contact and an Address. Peticion calls it for Shipper and
// for Recipient, which share the person, street and postal code and differ in company and city.
void Parte(Objeto &parte, const QString &empresa, const QString &ciudad, const QString &pais)
{
    Objeto &c = parte.Crear(QStringLiteral("Contact"));
    c.Poner(QStringLiteral("PersonName"), QStringLiteral("Ane Etxeberria"));
    c.Poner(QStringLiteral("CompanyName"), empresa);
    c.Poner(QStringLiteral("PhoneNumber"), QStringLiteral("+34 944 000 000"));
    c.Poner(QStringLiteral("EmailAddress"), QStringLiteral("envios@cliente.example"));
    Objeto &a = parte.Crear(QStringLiteral("Address"));
    a.Poner(QStringLiteral("StreetLines"),
            QStringLiteral("Polígono Industrial Ibarra, parcela 12"));
    a.Poner(QStringLiteral("City"), ciudad);
    a.Poner(QStringLiteral("PostalCode"), QStringLiteral("48340"));
    a.Poner(QStringLiteral("CountryCode"), pais);
}

// Builds the whole request from fixed values and hands ownership to the caller. The benchmark
// calls it inside the timed loop, so creating the tree of objects is part of the figure, and each
// iteration writes the same content.
std::unique_ptr<Objeto> Peticion(const ClienteSoap &cliente)
{
    // The name must stay the one BM_SoapRequestResponse looks up with Op, because that operation
    // is used to write this object.
    auto p = cliente.NuevaPeticion(QStringLiteral("createShipmentRequest"));
    Objeto &s = p->Crear(QStringLiteral("RequestedShipment"));
    Objeto &info = s.Crear(QStringLiteral("ShipmentInfo"));
    info.Poner(QStringLiteral("DropOffType"), QStringLiteral("REGULAR_PICKUP"));
    info.Poner(QStringLiteral("ServiceType"), QStringLiteral("U"));
    info.Poner(QStringLiteral("Account"), QStringLiteral("123456789"));
    info.Poner(QStringLiteral("Currency"), QStringLiteral("EUR"));
    info.Poner(QStringLiteral("UnitOfMeasurement"), QStringLiteral("SI"));
    info.Poner(QStringLiteral("LabelType"), QStringLiteral("PDF"));
    s.Poner(QStringLiteral("ShipTimestamp"), QStringLiteral("2026-12-17T10:00:00 GMT+01:00"));
    s.Poner(QStringLiteral("PaymentInfo"), QStringLiteral("DAP"));
    // The calls are chained: Commodities is created inside InternationalDetail, and only the inner
    // object is kept, to receive the description.
    Objeto &mercancia =
        s.Crear(QStringLiteral("InternationalDetail")).Crear(QStringLiteral("Commodities"));
    mercancia.Poner(QStringLiteral("Description"), QStringLiteral("Piezas mecanizadas"));
    Objeto &ship = s.Crear(QStringLiteral("Ship"));
    Parte(ship.Crear(QStringLiteral("Shipper")), QStringLiteral("Talleres del Norte, S.A."),
          QStringLiteral("Amorebieta"), QStringLiteral("ES"));
    Parte(ship.Crear(QStringLiteral("Recipient")), QStringLiteral("Montajes Peña, S.L."),
          QStringLiteral("Zaragoza"), QStringLiteral("ES"));
    // Packages repeats, so each turn adds an element with Anadir where the single parts use Crear.
    // The counter is a qint64 and is put as a number, while weight and sizes are put as text.
    // References run from OF-2026-1 to OF-2026-10.
    for (qint64 i = 1; i <= 10; ++i) {
        Objeto &b = s.Anadir(QStringLiteral("Packages"));
        b.Poner(QStringLiteral("number"), i);
        b.Poner(QStringLiteral("Weight"), QStringLiteral("12.50"));
        b.Poner(QStringLiteral("CustomerReferences"), QStringLiteral("OF-2026-%1").arg(i));
        Objeto &d = b.Crear(QStringLiteral("Dimensions"));
        d.Poner(QStringLiteral("Length"), QStringLiteral("120"));
        d.Poner(QStringLiteral("Width"), QStringLiteral("80"));
        d.Poner(QStringLiteral("Height"), QStringLiteral("95"));
    }
    return p;
}

// Joins the answer as raw bytes: first the ten package results inside PackagesResult, then ten
// LabelImage elements directly under ShipmentResponse, which is where the benchmark counts them.
QByteArray RespuestaTipica()
{
    QByteArray paquetes;
    QByteArray etiquetas;
    // 600 bytes become 800 base64 characters with no padding, since 600 divides by 3. The ten
    // labels therefore carry 8,000 characters of image text.
    const QByteArray imagen = QByteArray(600, 'Z').toBase64();
    for (int i = 1; i <= 10; ++i) {
        paquetes += "<PackageResult number=\"" + QByteArray::number(i) +
                    "\"><TrackingNumber>JD01460000" + QByteArray::number(i) +
                    "</TrackingNumber></PackageResult>";
        etiquetas += "<LabelImage><LabelImageFormat>PDF</LabelImageFormat><GraphicImage>" + imagen +
                     "</GraphicImage></LabelImage>";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope "
           "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
           "<r:ShipmentResponse "
           "xmlns:r=\"http://envios.example/euExpressRateBook/ShipmentMsgResponse\">"
           "<Notification code=\"0\"><Message/></Notification><PackagesResult>" +
           paquetes + "</PackagesResult>" + etiquetas +
           "<ShipmentIdentificationNumber>1234567890</ShipmentIdentificationNumber>"
           "</r:ShipmentResponse></s:Body></s:Envelope>";
}

} // namespace

// Filling the request, writing its envelope with the security header, reading the answer.
static void BM_SoapRequestResponse(benchmark::State &state)
{
    // The client, the operation, the answer and the security header are made once, before the
    // loop, so their cost stays out of the figure.
    const ClienteSoap cliente(dhl::TiposDHL().PuertoTarifas(), Ajustes());
    const Operacion &op = cliente.PuertoCliente().Op(QStringLiteral("createShipmentRequest"));
    const QByteArray respuesta = RespuestaTipica();
    const auto cabecera =
        seguridad::CabeceraUsuario(QStringLiteral("usuario"), QStringLiteral("clave"));
    // The answer must be read whole, or the figure would measure a shortcut.
    if (cliente.Leer(op, respuesta, "text/xml; charset=utf-8")
            .Cuerpo->Lista(QStringLiteral("LabelImage"))
            .size() != 10) {
        state.SkipWithError("the answer's labels were not read");
        return;
    }
    // The request is declared inside the loop, so destroying it is timed along with filling it.
    for (auto _ : state) {
        const auto peticion = Peticion(cliente);
        // Escribir gets a plain pointer to the header; cabecera keeps the ownership, so the same
        // header serves every iteration.
        benchmark::DoNotOptimize(cliente.Escribir(op, *peticion, {cabecera.get()}).cuerpo);
        benchmark::DoNotOptimize(cliente.Leer(op, respuesta, "text/xml; charset=utf-8").Cuerpo);
    }
}
BENCHMARK(BM_SoapRequestResponse)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
