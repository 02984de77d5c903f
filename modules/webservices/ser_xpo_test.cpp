/*
 * Runs the XPO client, ITTService, against an HTTP server inside the test process and checks both
 * directions of the exchange. The fixture's server answers with whatever `respuesta` holds and
 * keeps what arrived in `servidor.requests`, so a test fills a request object, calls
 * RegistraExpedicion and then looks at the recorded request, the returned object or the thrown
 * ErrorSoap. The last test needs no server: it checks which port and types end up in the global
 * SOAP registry.
 */
#include "ser_xpo.h"
#include "soap_test_support.h"

#include <gtest/gtest.h>

using namespace soap;
using soap::xpo::ITTService;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace ser_xpo_test {

// Both namespaces go to the constructor of ITTService and come back in the expected bodies, the
// SOAPAction and the canned answers. The registry test looks types up under xpo::kEspacioServicio
// and xpo::kEspacioContratos instead.
const QString kServicio = QStringLiteral("http://xpo.prueba/servicio/");
// Bound to the prefix `c` in the golden requests, where it qualifies the members inside the
// shipment and the dangerous goods; the request's direct members are in kServicio.
const QString kContratos =
    QStringLiteral("http://xpo.prueba/2004/07/XPOTrackAndTrace.MessageContracts");

// A stand-in of the shipment registration service on loopback, answering `respuesta`.
class ServicioXpo : public ::testing::Test
{
protected:
    // The handler reads `respuesta` when a request arrives, not when it is installed, so a test
    // may assign another answer at any moment before its call.
    void SetUp() override
    {
        servidor.handler = [this](const HttpTestServer::Request &) {
            return std::optional(respuesta);
        };
    }

    // Builds a client for the loopback server. `registro`, when given, receives the texts the
    // client logs; the empty default turns logging off.
    ITTService cliente(std::function<void(const QString &)> registro = {})
    {
        AjustesSoap a;
        a.Direccion = servidor.url(QStringLiteral("/TTService.svc")).toString();
        // The server's address is plain http. Without this permission the client would limit the
        // call to https, and would refuse a request with a Password before sending it.
        a.PermitirHttpLoopback = true;
        a.Registro = std::move(registro);
        return ITTService(kServicio, kContratos, a);
    }

    HttpTestServer servidor;
    // The default answer is a minimal success, enough for the tests that look at the request
    // alone.
    HttpTestServer::Reply respuesta = soaptest::Xml(
        soaptest::Sobre("<r:Response_RegistraExpedicion xmlns:r=\"http://xpo.prueba/servicio/\">"
                        "<r:Codigo>0</r:Codigo></r:Response_RegistraExpedicion>"));
};

} // namespace ser_xpo_test
using namespace ser_xpo_test;

// The operation's requests, from the empty one to a shipment with dangerous goods: compared with
// their golden form by expanded names, with the action and the content type of the service.
TEST_F(ServicioXpo, RegistraExpedicionSendsItsGoldenRequest)
{
    // One golden case: `rellenar` sets members on a new request, and `contenido` is the XML
    // expected between the tags of the request element.
    struct Caso
    {
        const char *nombre;
        std::function<void(Objeto &)> rellenar;
        QByteArray contenido; // the request element's content
    };
    // The first two cases fix the difference between a member that was never set, which leaves no
    // element, and one set to an empty text, which leaves an empty element.
    const QList<Caso> casos = {
        {"nothing set: an empty request element", [](Objeto &) {}, ""},
        {"a text set empty is written, one never set is not",
         [](Objeto &p) { p.Poner(QStringLiteral("EnviarEmail"), QString()); }, "<EnviarEmail/>"},
        {"credentials, figures as texts, the shipment and two dangerous goods",
         [](Objeto &p) {
             p.Poner(QStringLiteral("UserName"), QStringLiteral("usuario1"));
             // The markup characters must arrive escaped: `cl@ve<&>` is expected as
             // `cl@ve&lt;&amp;&gt;`.
             p.Poner(QStringLiteral("Password"), QStringLiteral("cl@ve<&>"));
             p.Poner(QStringLiteral("EnviarEmail"), QStringLiteral("S"));
             p.Poner(QStringLiteral("TotalUnidadesManipulacion"), QStringLiteral("3"));
             p.Poner(QStringLiteral("PesoBruto"), QStringLiteral("12.5"));
             p.Poner(QStringLiteral("VolumenOperacional"), QStringLiteral("0.3"));
             Objeto &e = p.Crear(QStringLiteral("expedicion"));
             // Set out of order: written in the order of the table.
             e.Poner(QStringLiteral("EnviarEtiquetasEmail"), QStringLiteral("N"));
             e.Poner(QStringLiteral("CodCliente"), QStringLiteral("C001"));
             e.Poner(QStringLiteral("OrigenNombreTienda"), QStringLiteral("Almacén Peña"));
             e.Poner(QStringLiteral("DestinoCP"), QStringLiteral("48001"));
             e.Poner(QStringLiteral("FechaExpedicion"), QStringLiteral("16/12/2026"));
             // Two calls to Anadir on the same member give two WSHazardous_Request items inside a
             // single `hazardous` element, in the order they were added.
             Objeto &h1 = p.Anadir(QStringLiteral("hazardous"));
             h1.Poner(QStringLiteral("UnNumber"), QStringLiteral("1203"));
             h1.Poner(QStringLiteral("ContainerCode"), QStringLiteral("BX"));
             p.Anadir(QStringLiteral("hazardous"))
                 .Poner(QStringLiteral("HazardousClass"), QStringLiteral("3"));
         },
         "<UserName>usuario1</UserName><Password>cl@ve&lt;&amp;&gt;</Password>"
         "<EnviarEmail>S</EnviarEmail><TotalUnidadesManipulacion>3</TotalUnidadesManipulacion>"
         "<PesoBruto>12.5</PesoBruto><VolumenOperacional>0.3</VolumenOperacional>"
         "<expedicion><c:CodCliente>C001</c:CodCliente>"
         "<c:OrigenNombreTienda>Almacén Peña</c:OrigenNombreTienda>"
         "<c:DestinoCP>48001</c:DestinoCP><c:FechaExpedicion>16/12/2026</c:FechaExpedicion>"
         "<c:EnviarEtiquetasEmail>N</c:EnviarEtiquetasEmail></expedicion>"
         "<hazardous><c:WSHazardous_Request><c:UnNumber>1203</c:UnNumber>"
         "<c:ContainerCode>BX</c:ContainerCode></c:WSHazardous_Request>"
         "<c:WSHazardous_Request><c:HazardousClass>3</c:HazardousClass></c:WSHazardous_Request>"
         "</hazardous>"},
        {"a shipment of the element type, which derives from the complex type",
         [](Objeto &p) {
             // The other shipment is made with Crear, which picks the type itself. This one is
             // built from WSExpedicion_Request by hand and must still be accepted and written as
             // the same `expedicion` element.
             auto e = std::make_unique<Objeto>(xpo::TiposXpo().WSExpedicion_Request);
             e->Poner(QStringLiteral("Referencia"), QStringLiteral("R-9"));
             // The request takes over the shipment here, so `e` must not be used afterwards.
             p.PonerObjeto(QStringLiteral("expedicion"), std::move(e));
         },
         "<expedicion><c:Referencia>R-9</c:Referencia></expedicion>"},
    };
    // One client serves all the cases, while the request object is made anew in each turn so that
    // no member carries over.
    ITTService c = cliente();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The server keeps adding to its list, so it is emptied for the count below to speak of
        // this case alone.
        servidor.requests.clear();
        auto peticion = c.NuevaPeticion();
        caso.rellenar(*peticion);
        c.RegistraExpedicion(*peticion);
        // A fatal check, because first() on an empty list would be invalid.
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        EXPECT_EQ(p.header("SOAPAction"),
                  "\"http://xpo.prueba/servicio/ITTService/RegistraExpedicion\"");
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=utf-8");
        // Both sides go through Canonico, so the prefixes chosen by the writer need not match
        // those spelled here.
        EXPECT_EQ(
            Canonico(p.body),
            Canonico(soaptest::Sobre(
                "<RegistraExpedicionRequest xmlns=\"http://xpo.prueba/servicio/\" "
                "xmlns:c=\"" +
                kContratos.toUtf8() + "\">" + caso.contenido + "</RegistraExpedicionRequest>")));
    }
}

// The answer read into its wrapper: what came is specified, what did not is empty and not,
// unknown elements are skipped, a nil member is empty.
TEST_F(ServicioXpo, AnswerIsReadIntoItsWrapper)
{
    // `Nuevo` is no member of the answer's type and stands before two that are, so the test also
    // shows that reading goes on after a skipped element. `Cuerpo` is left out on purpose.
    respuesta = soaptest::Xml(soaptest::Sobre(
        "<r:Response_RegistraExpedicion xmlns:r=\"http://xpo.prueba/servicio/\" "
        "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<r:Codigo>200</r:Codigo><r:Nuevo>x</r:Nuevo><r:Descripcion i:nil=\"true\"/>"
        "<r:ConsignmentID>XPO-0001234</r:ConsignmentID></r:Response_RegistraExpedicion>"));
    ITTService c = cliente();
    const auto r = c.RegistraExpedicion(*c.NuevaPeticion());
    ASSERT_NE(r, nullptr);
    // Types are told apart by address: the answer must point at the very entry of the TiposXpo
    // table, not at an equal one.
    EXPECT_EQ(&r->TipoObjeto(), &xpo::TiposXpo().Response_RegistraExpedicion);
    EXPECT_EQ(r->Texto(QStringLiteral("Codigo")), QStringLiteral("200"));
    EXPECT_EQ(r->Texto(QStringLiteral("ConsignmentID")), QStringLiteral("XPO-0001234"));
    // Descripcion came as nil and Cuerpo did not come at all. Both read as an empty text, so
    // Especificado is what tells them apart.
    EXPECT_TRUE(r->Especificado(QStringLiteral("Descripcion")));
    EXPECT_EQ(r->Texto(QStringLiteral("Descripcion")), QString());
    EXPECT_FALSE(r->Especificado(QStringLiteral("Cuerpo")));
    EXPECT_EQ(r->Texto(QStringLiteral("Cuerpo")), QString());
}

// The service declares no fault type: a fault is an error with its code and text, no typed
// detail, and no credential in its message.
TEST_F(ServicioXpo, FaultReachesTheCaller)
{
    // Status 500 with a fault in the body: the client reads the envelope before it judges the
    // status, so the error is of type Fallo and still carries the 500.
    respuesta = soaptest::Xml(soaptest::Fallo("s:Client", "Usuario o clave incorrectos",
                                              "<ExceptionDetail xmlns=\"urn:x\"/>"),
                              500);
    ITTService c = cliente();
    auto peticion = c.NuevaPeticion();
    // Gives the last check of this test a credential to look for in the message.
    peticion->Poner(QStringLiteral("Password"), QStringLiteral("secreta"));
    try {
        c.RegistraExpedicion(*peticion);
        // Reached when the call returns normally; without it a missing exception would let the
        // test pass.
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
        EXPECT_EQ(e.Estado(), 500);
        EXPECT_EQ(e.CodigoFallo, QStringLiteral("s:Client"));
        EXPECT_EQ(e.TextoFallo, QStringLiteral("Usuario o clave incorrectos"));
        // ExceptionDetail in `urn:x` matches no declared fault type, so there is no typed object.
        EXPECT_EQ(e.DetalleTipado, nullptr);
        EXPECT_FALSE(e.message().contains(QStringLiteral("secreta")));
    }
}

// The password travels in the body: masked in the log, and never over plain http.
TEST_F(ServicioXpo, PasswordIsACredential)
{
    // Declared before the client because the log callback keeps a reference to it.
    QStringList registro;
    ITTService c = cliente([&registro](const QString &t) { registro.append(t); });
    auto peticion = c.NuevaPeticion();
    peticion->Poner(QStringLiteral("UserName"), QStringLiteral("usuario1"));
    peticion->Poner(QStringLiteral("Password"), QStringLiteral("secreta"));
    c.RegistraExpedicion(*peticion);
    // A completed call logs twice, first the request and then the answer. The checks below look at
    // the request, where the user name must still be readable beside the masked password.
    ASSERT_EQ(registro.size(), 2);
    EXPECT_FALSE(registro.first().contains(QStringLiteral("secreta")));
    EXPECT_TRUE(registro.first().contains(QStringLiteral("usuario1")));

    AjustesSoap plano;
    plano.Direccion = QStringLiteral("http://xpo.prueba.invalid/TTService.svc");
    // Plain http is permitted here, yet the request carries a password and the host is not
    // loopback, so the call must be refused. That happens before anything is sent, and the
    // unresolvable `.invalid` host is not contacted.
    plano.PermitirHttp = true;
    const ITTService remoto(kServicio, kContratos, plano);
    try {
        remoto.RegistraExpedicion(*peticion);
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Peticion);
    }
}

// The port type and the six types, the numbered ones under the plain XML name: the registry
// keeps the first of the two that share it, the complex type.
TEST(SerXpoRegistro, PortTypeAndSixTypes)
{
    xpo::RegistrarSerXPO();
    const xpo::Tipos &t = xpo::TiposXpo();
    const RegistroSoap &r = RegistroSoap::Global();
    EXPECT_EQ(r.PuertoDe(QStringLiteral("ITTService")), &t.ITTService);
    const auto tipos = t.Registrados();
    ASSERT_EQ(tipos.size(), 6u);
    // Only the presence of an entry is checked: for a name shared by two types the registry
    // returns the first one registered, which need not be `tipo`.
    for (const Tipo *tipo : tipos)
        EXPECT_NE(r.TipoDe(tipo->Espacio(), tipo->Xml()), nullptr) << tipo->Nombre().toStdString();
    EXPECT_EQ(r.TipoDe(xpo::kEspacioContratos, QStringLiteral("WSExpedicion_Request")),
              &t.WSExpedicion_Request2);
    EXPECT_EQ(r.TipoDe(xpo::kEspacioContratos, QStringLiteral("WSHazardous_Request")),
              &t.WSHazardous_Request2);
    EXPECT_EQ(r.TipoDe(xpo::kEspacioServicio, QStringLiteral("RegistraExpedicionRequest")),
              &t.RegistraExpedicionRequest);
    EXPECT_TRUE(t.RegistraExpedicionRequest.ParametroLiteral());
    EXPECT_TRUE(t.Response_RegistraExpedicion.ParametroLiteral());
    // This derivation is what lets the golden case with the element type pass where the complex
    // type is expected.
    EXPECT_TRUE(t.WSExpedicion_Request.Es(t.WSExpedicion_Request2));
    EXPECT_EQ(t.WSExpedicion_Request.Miembros().size(), 47u);
    EXPECT_EQ(t.WSHazardous_Request.Miembros().size(), 7u);

    // The registry is global to the process and may hold other services too, so the totals are
    // compared with those from before the second registration and not with fixed numbers.
    const int puertos = r.NumeroPuertos();
    const int registrados = r.NumeroTipos();
    xpo::RegistrarSerXPO();
    EXPECT_EQ(r.NumeroPuertos(), puertos);
    EXPECT_EQ(r.NumeroTipos(), registrados);
}
