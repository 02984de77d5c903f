/*
 * Checks the Sending client end to end against a local HTTP server, and its registration in the
 * global registry. The fixture's handler builds each answer from two fields that a test sets
 * before it calls the client; the server records the requests for comparison. The table test holds
 * its own copy of the operations, so a change to the client's tables must be repeated here. The
 * other tests cover a missing result, a wrong number of texts, a SOAP fault and repeated
 * registration.
 */
#include "modulo_sistema_servicios_web.h"
#include "ser_sending.h"
#include "soap_test_support.h"

#include <gtest/gtest.h>

using namespace soap;
using soap::sending::WS_clientes;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace ser_sending_test {

// The canned answers and the expected requests spell this URI out again, so a change here must be
// made there too.
const QString kNsSending = QStringLiteral("http://sending.prueba/ws/");

// A stand-in of the Sending service on loopback: it answers each operation with the canned
// content given for its element "<operation>Response".
class ServicioSending : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda captures the fixture and reads operacion and contenido when a request
        // arrives, not now. A test can therefore change the answer between calls without
        // installing a new handler.
        servidor.handler = [this](const HttpTestServer::Request &) {
            return std::optional(soaptest::Xml(soaptest::Sobre(
                "<ns1:" + operacion + "Response xmlns:ns1=\"http://sending.prueba/ws/\">" +
                contenido + "</ns1:" + operacion + "Response>")));
        };
    }

    // The address is asked of the running server on each call, and the settings must allow plain
    // HTTP to loopback for the client to reach it.
    WS_clientes cliente()
    {
        AjustesSoap a;
        a.Direccion = servidor.url(QStringLiteral("/ws_clientes.php")).toString();
        a.PermitirHttpLoopback = true;
        return WS_clientes(kNsSending, a);
    }

    HttpTestServer servidor;
    // Names the answer's element: "estado_expedicion" gives "estado_expedicionResponse". It must
    // match the operation being called.
    QByteArray operacion;
    // Raw XML placed inside that element, so a test must write it already escaped.
    QByteArray contenido;
};

} // namespace ser_sending_test
using namespace ser_sending_test;

// Every operation: its texts sent in order as unqualified children of the operation's element,
// no action value, UTF-8; the text of "return" read back.
TEST_F(ServicioSending, EveryOperationSendsItsGoldenRequestAndReadsItsAnswer)
{
    // The expected rows are written out by hand instead of being read from TiposSending; otherwise
    // a wrong name or order in the tables would be compared with itself and pass.
    struct Caso
    {
        QByteArray operacion;
        QList<QByteArray> parametros; // the elements, in order
    };
    const QList<Caso> casos = {
        {"expediciones_documentadas_fecha", {"cliente", "fecha", "param1"}},
        {"consignatariosPudoCodigoPostal", {"codp_codigo", "pais_codigo"}},
        {"estado_expedicion", {"cliente", "expedicion"}},
        {"incidencias_expediciones", {"cliente", "fecha", "param1"}},
        {"incidencias_expedicion", {"cliente", "expedicion"}},
        {"entrada_expediciones", {"cliente", "fichero", "formato", "param1"}},
        {"etiquetarExpedicionZPL", {"cliente", "expedicion"}},
        {"etiquetarDevolucionZPL", {"cliente", "expedicion"}},
        {"etiquetarExpedicionPDF", {"cliente", "expedicion", "usuario", "param1"}},
        {"etiquetarRecogidaPDF", {"cliente", "recogida", "usuario", "param1"}},
        {"cancelarExpedicion", {"cliente", "expedicion", "param1"}},
        {"entradaRecogidas", {"cliente", "fichero", "formato", "param1"}},
        {"expedicionesEntregadas", {"cliente", "fechaDesde", "fechaHasta", "param1"}},
        {"expedicionesEntregadasBulto", {"cliente", "fechaDesde", "fechaHasta", "param1"}},
        {"incidenciasPendientes", {"cliente", "fechaDesde", "fechaHasta", "param1"}},
        {"modificarCampoExpedicion", {"cliente", "expedicion", "campo", "valor", "param1"}},
        {"codigoPostal", {"cliente", "cp", "pais", "param1"}},
        {"entrada_expediciones_agrupadas", {"cliente", "fichero", "formato", "param1"}},
        {"entradaReferencias",
         {"cliente", "expedicion", "numeroBulto", "tipo", "referencia", "referencia2", "param1"}},
        {"entradaReferenciasMultiples", {"cliente", "fichero", "param1"}},
        {"referenciasExpedicion", {"cliente", "expedicion", "param1"}},
        {"estadoRecogida", {"cliente", "recogida", "param1"}},
        {"recogidasFecha", {"cliente", "fecha", "param1"}},
        {"valijasCliente",
         {"param1", "fecha", "cliente", "usuario", "codigoCliente", "grupoCliente"}},
        {"etiquetarBultoZPL", {"cliente", "bulto"}},
        {"edicion_expediciones", {"cliente", "fichero", "formato", "param1"}},
        {"entradaExpedicionesAlereti",
         {"cliente", "fichero", "formato", "param1", "tipoOrdenacion"}},
        {"entrada_expedicionesB64", {"cliente", "fichero", "formato", "param1"}},
        {"estadoRecogidas",
         {"cliente", "fechaEventoDesde", "fechaEventoHasta", "tipos", "recogida", "param1"}},
        {"confirmarExpediciones", {"cliente", "fechaDesde", "fechaHasta", "mail", "param1"}},
        {"datosBultos", {"cliente", "fecha", "param1"}},
        {"cancelarRecogida", {"cliente", "recogida", "param1"}},
    };
    // Stops the test when an operation was added to the tables without a row here, which the loop
    // alone would not notice.
    ASSERT_EQ(casos.size(),
              qsizetype(sending::TiposSending().WS_clientes.Def().Operaciones.size()));
    // One client serves all the rows, so the loop also shows that a call leaves nothing behind
    // that spoils the next.
    WS_clientes c = cliente();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.operacion.toStdString());
        // Without this the requests of earlier rows would pile up, and both the count of one and
        // first() below would be wrong from the second row on.
        servidor.requests.clear();
        operacion = caso.operacion;
        // The value of each parameter tells its name, so a swapped order shows.
        QStringList argumentos;
        QByteArray peticion;
        for (const QByteArray &p : caso.parametros) {
            // The suffix forces both XML escaping and a non-ASCII letter into every value:
            // "cliente" is sent as the text "cliente <ñ>".
            argumentos.append(QString::fromLatin1(p) + QStringLiteral(" <ñ>"));
            // The expected form of the same value: the angle brackets as entities and ñ as its two
            // UTF-8 bytes, C3 B1. The elements carry no prefix because the parameters are
            // unqualified.
            peticion += '<' + p + '>' + p + " &lt;\xc3\xb1&gt;</" + p + '>';
        }
        // The answer repeats the operation's name, so a result left over from another row would
        // not match.
        contenido = "<return>hecho " + caso.operacion + "</return>";
        EXPECT_EQ(c.Llamar(QString::fromLatin1(caso.operacion), argumentos),
                  QStringLiteral("hecho ") + QString::fromLatin1(caso.operacion));
        // An assertion, not an expectation, because first() on an empty list is invalid.
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        // The expected value is two quote characters: the header is sent with an empty quoted
        // action, not left out.
        EXPECT_EQ(p.header("SOAPAction"), "\"\"");
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=UTF-8");
        // Both sides pass through Canonico, so its output is compared, not the raw bytes of the
        // request.
        EXPECT_EQ(Canonico(p.body),
                  Canonico(soaptest::Sobre("<s:" + caso.operacion +
                                           " xmlns:s=\"http://sending.prueba/ws/\">" + peticion +
                                           "</s:" + caso.operacion + ">")));
    }
}

// An answer that leaves "return" out gives an empty text; too few texts are refused unsent.
TEST_F(ServicioSending, MissingResultAndWrongArguments)
{
    WS_clientes c = cliente();
    operacion = "estado_expedicion";
    // A well-formed answer whose only child is not "return", which makes the result missing.
    contenido = "<otro>x</otro>";
    // QString treats null and empty as equal, so this proves an empty text but does not tell the
    // two apart.
    EXPECT_EQ(
        c.Llamar(QStringLiteral("estado_expedicion"), {QStringLiteral("C1"), QStringLiteral("E1")}),
        QString());
    // The successful call above left a request behind; it must go before the list can prove that
    // the next call sends nothing.
    servidor.requests.clear();
    // One text for an operation of two parameters: the count is refused before any request is
    // made.
    EXPECT_THROW(c.Llamar(QStringLiteral("estado_expedicion"), {QStringLiteral("C1")}), ErrorSoap);
    EXPECT_TRUE(servidor.requests.isEmpty());
}

// A fault of the service reaches the caller as a SOAP error with its code and text.
TEST_F(ServicioSending, FaultReachesTheCaller)
{
    // Replaces the fixture's handler, so operacion and contenido play no part here. The fault
    // travels with HTTP status 500, and the client must still read its body instead of stopping at
    // the status.
    servidor.handler = [](const HttpTestServer::Request &) {
        return std::optional(
            soaptest::Xml(soaptest::Fallo("SOAP-ENV:Client", "Cliente no autorizado"), 500));
    };
    WS_clientes c = cliente();
    // A try block is used because the fields of the error are examined, which EXPECT_THROW does
    // not allow.
    try {
        // The third text is null but still counts as an argument, so the three parameters are
        // filled and the call gets as far as the server.
        c.Llamar(QStringLiteral("cancelarRecogida"),
                 {QStringLiteral("C1"), QStringLiteral("R1"), QString()});
        // Reached only when the call returns normally, which would otherwise let the test pass
        // without checking anything.
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
        EXPECT_EQ(e.CodigoFallo, QStringLiteral("SOAP-ENV:Client"));
        EXPECT_EQ(e.TextoFallo, QStringLiteral("Cliente no autorizado"));
    }
}

// The start-up registration makes the port type known once.
TEST(RegistroSending, RegistersThePortTypeOnce)
{
    // The general registration runs first, so the count taken next already includes this port type
    // whichever tests ran before.
    RegistrarClientesSoap();
    const int puertos = RegistroSoap::Global().NumeroPuertos();
    // A further run must leave the count as it was.
    sending::RegistrarSerSENDING();
    EXPECT_EQ(RegistroSoap::Global().NumeroPuertos(), puertos);
    const Puerto *p = RegistroSoap::Global().PuertoDe(QStringLiteral("WS_clientes"));
    // Stops here on a null pointer, since the lines below dereference it.
    ASSERT_NE(p, nullptr);
    // Compares addresses, not contents: the registry must hand out the very instance that the
    // clients use.
    EXPECT_EQ(p, &sending::TiposSending().WS_clientes);
    // The total is a literal and must be raised or lowered with the rows of the operation table.
    EXPECT_EQ(p->Def().Operaciones.size(), 32u);
}
