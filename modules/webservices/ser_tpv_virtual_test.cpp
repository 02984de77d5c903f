/*
 * Checks both gateway clients end to end against an HTTP server on loopback, and their port tables
 * in the global registry. A test sets the fixture's reply, calls an operation through a newly made
 * client, then compares the returned text, the recorded request or the error raised. The cases
 * cover requests and answers, empty returns, faults, the handling of secret documents and repeated
 * registration. The registration test needs no server and stands outside the fixture.
 */
#include "ser_tpv_virtual_consulta.h"
#include "ser_tpv_virtual_entrada.h"
#include "soap_test_support.h"

#include <gtest/gtest.h>

using namespace soap;
using soap::tpv::consulta::SerClsWSConsulta;
using soap::tpv::entrada::SerClsWSEntrada;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace ser_tpv_virtual_test {

const QString kEntrada = QStringLiteral("http://tpv.prueba/entrada");
const QString kConsulta = QStringLiteral("http://consultas.tpv.prueba/consulta");

// A stand-in of the gateway's two services on loopback, answering `respuesta`.
class PasarelaTpv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler reads `respuesta` when a request arrives, not when it is installed, so a
        // test can change the reply between calls.
        servidor.handler = [this](const HttpTestServer::Request &) {
            return std::optional(respuesta);
        };
    }

    AjustesSoap ajustes(std::function<void(const QString &)> registro = {}) const
    {
        AjustesSoap a;
        a.Direccion = servidor.url(QStringLiteral("/servicios")).toString();
        // The test server speaks plain http and the documents are marked Secreto, so the calls
        // need this loopback permission; PermitirHttp alone does not let a secret through, as
        // DocumentsAreCredentials shows.
        a.PermitirHttpLoopback = true;
        a.Registro = std::move(registro);
        return a;
    }

    // Each call makes a new client, so no client state passes from one case to the next.
    SerClsWSEntrada entrada() const { return SerClsWSEntrada(kEntrada, ajustes()); }
    SerClsWSConsulta consulta() const { return SerClsWSConsulta(kConsulta, ajustes()); }

    HttpTestServer servidor;
    HttpTestServer::Reply respuesta;
};

} // namespace ser_tpv_virtual_test
using namespace ser_tpv_virtual_test;

// Every operation of the two services: the document sent escaped as the parameter's text, the
// golden request, the action (none for the entry service), and the answer's document read from
// its return element, which for both payment operations is "trataPeticionReturn".
TEST_F(PasarelaTpv, EveryOperationSendsItsGoldenRequestAndReadsItsAnswer)
{
    struct Caso
    {
        QByteArray operacion;
        std::function<QString(const QString &)> llamada;
        QByteArray peticion; // the operation element, with the document as `%1`
        // The header value with its quotes: two quote characters for an empty action, not an empty
        // header.
        QByteArray accion;
        QByteArray respuesta; // the answer's element, with the document as `%1`
    };
    const QByteArray ns = kEntrada.toUtf8();
    // The default namespace set on the operation's element also covers datoEntrada, so this
    // expects a qualified parameter. The consultaOperaciones case below resets it with xmlns=""
    // because cadenaXML has none.
    const auto pedido = [&](const QByteArray &op) {
        return "<" + op + " xmlns=\"" + ns + "\"><datoEntrada>%1</datoEntrada></" + op + ">";
    };
    // The answer uses a prefix where the request uses a default namespace, so the client has to
    // match elements by namespace and not by their written form.
    const auto contestado = [&](const QByteArray &op, const QByteArray &retorno) {
        return "<r:" + op + "Response xmlns:r=\"" + ns + "\"><r:" + retorno + ">%1</r:" + retorno +
               "></r:" + op + "Response>";
    };
    const QList<Caso> casos = {
        {"trataPeticion", [this](const QString &d) { return entrada().trataPeticion(d); },
         pedido("trataPeticion"), "\"\"", contestado("trataPeticion", "trataPeticionReturn")},
        {"trataPeticion3DES", [this](const QString &d) { return entrada().trataPeticion3DES(d); },
         pedido("trataPeticion3DES"), "\"\"",
         contestado("trataPeticion3DES", "trataPeticionReturn")},
        {"consultaDCC", [this](const QString &d) { return entrada().consultaDCC(d); },
         pedido("consultaDCC"), "\"\"", contestado("consultaDCC", "consultaDCCReturn")},
        {"consultaBIN", [this](const QString &d) { return entrada().consultaBIN(d); },
         pedido("consultaBIN"), "\"\"", contestado("consultaBIN", "consultaBINReturn")},
        {"consultaOperaciones",
         [this](const QString &d) { return consulta().consultaOperaciones(d); },
         "<consultaOperaciones xmlns=\"" + kConsulta.toUtf8() +
             "\"><cadenaXML xmlns=\"\">%1</cadenaXML></consultaOperaciones>",
         "\"consultaOperaciones\"",
         "<r:consultaOperacionesResponse xmlns:r=\"" + kConsulta.toUtf8() +
             "\"><consultaOperacionesReturn>%1</consultaOperacionesReturn>"
             "</r:consultaOperacionesResponse>"},
    };
    // Ties the list to the tables: 4 entry operations and 1 query operation make 5 cases, so an
    // operation added to a table without a case stops the test here.
    ASSERT_EQ(
        casos.size(),
        qsizetype(
            tpv::entrada::TiposTpvVirtualEntrada().SerClsWSEntrada.Def().Operaciones.size() +
            tpv::consulta::TiposTpvVirtualConsulta().SerClsWSConsulta.Def().Operaciones.size()));
    // Holds angle brackets, an ampersand and letters outside ASCII, so one document exercises both
    // the escaping and the UTF-8 encoding.
    const QString documento =
        QStringLiteral("<PETICION><IMPORTE>145</IMPORTE><TITULAR>Peña & Cía</TITULAR></PETICION>");
    const QByteArray escapado = "&lt;PETICION&gt;&lt;IMPORTE&gt;145&lt;/IMPORTE&gt;&lt;TITULAR&gt;"
                                "Peña &amp; Cía&lt;/TITULAR&gt;&lt;/PETICION&gt;";
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.operacion.toStdString());
        // Drops the requests of earlier cases, so the size of 1 checked below counts this call
        // alone.
        servidor.requests.clear();
        // Escaped once, as text inside the return element; the client must hand it back with real
        // angle brackets, so `&lt;CODIGO&gt;0` comes out as `<CODIGO>0`.
        const QByteArray respuestaDocumento = "&lt;RESPUESTA op=\"" + caso.operacion +
                                              "\"&gt;&lt;CODIGO&gt;0&lt;/CODIGO&gt;"
                                              "&lt;/RESPUESTA&gt;";
        // QByteArray::replace changes its object in place, so it works on a copy and the constant
        // case stays as it was.
        respuesta = soaptest::Xml(
            soaptest::Sobre(QByteArray(caso.respuesta).replace("%1", respuestaDocumento)));
        EXPECT_EQ(caso.llamada(documento), QStringLiteral("<RESPUESTA op=\"") +
                                               QString::fromLatin1(caso.operacion) +
                                               QStringLiteral("\"><CODIGO>0</CODIGO></RESPUESTA>"));
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        EXPECT_EQ(p.header("SOAPAction"), caso.accion);
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=UTF-8");
        // Both sides go through Canonico, so the comparison is between canonical forms and not raw
        // bytes.
        EXPECT_EQ(Canonico(p.body),
                  Canonico(soaptest::Sobre(QByteArray(caso.peticion).replace("%1", escapado))));
    }
}

// A nil or missing return element is an empty document.
TEST_F(PasarelaTpv, NilOrMissingReturnIsEmpty)
{
    const QByteArray ns = kEntrada.toUtf8();
    // Two rounds: a return element marked nil, then an answer element with nothing in it.
    for (const QByteArray &retorno :
         {QByteArray("<r:consultaBINReturn xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" "
                     "i:nil=\"true\"/>"),
          QByteArray()}) {
        respuesta = soaptest::Xml(soaptest::Sobre("<r:consultaBINResponse xmlns:r=\"" + ns + "\">" +
                                                  retorno + "</r:consultaBINResponse>"));
        // Qt treats a null QString and an empty one as equal, so this accepts either.
        EXPECT_EQ(entrada().consultaBIN(QStringLiteral("<BIN>454881</BIN>")), QString());
    }
    // The query service's return has no prefix, since it is unqualified, and nil is written "1",
    // the other XML Schema spelling of true.
    respuesta = soaptest::Xml(soaptest::Sobre(
        "<r:consultaOperacionesResponse xmlns:r=\"" + kConsulta.toUtf8() +
        "\"><consultaOperacionesReturn xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "i:nil=\"1\"/></r:consultaOperacionesResponse>"));
    EXPECT_EQ(consulta().consultaOperaciones(QStringLiteral("<C/>")), QString());
}

// The gateway declares no fault type: each service's fault is an error with its code and text.
TEST_F(PasarelaTpv, FaultReachesTheCaller)
{
    // SOAP 1.1 over HTTP sends a fault with status 500; the client must still read the body and
    // not stop at the status.
    respuesta = soaptest::Xml(
        soaptest::Fallo("soapenv:Server.userException", "java.lang.NullPointerException",
                        "<ns1:hostname xmlns:ns1=\"http://xml.apache.org/axis/\">tpv01"
                        "</ns1:hostname>"),
        500);
    const QList<std::function<void()>> llamadas = {
        [this] { entrada().trataPeticion(QStringLiteral("<PETICION/>")); },
        [this] { consulta().consultaOperaciones(QStringLiteral("<CONSULTA/>")); },
    };
    for (const auto &llamada : llamadas) {
        try {
            llamada();
            // Reached only if the call returns normally. An exception of another type is not
            // caught here and fails the test through the framework.
            ADD_FAILURE() << "no error";
        } catch (const ErrorSoap &e) {
            EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
            EXPECT_EQ(e.CodigoFallo, QStringLiteral("soapenv:Server.userException"));
            EXPECT_EQ(e.TextoFallo, QStringLiteral("java.lang.NullPointerException"));
            // With no declared fault type there is nothing to build a typed detail from, so the
            // host name can be found only in the raw detail text.
            EXPECT_EQ(e.DetalleTipado, nullptr);
            EXPECT_TRUE(e.Detalle.contains(QStringLiteral("tpv01")));
        }
    }
}

// The documents carry card data and the merchant's signature: masked in the log and never sent
// over plain http.
TEST_F(PasarelaTpv, DocumentsAreCredentials)
{
    QStringList registro;
    // The answer element is empty, which is enough here because the return member is optional; the
    // test looks at the log and not at the result.
    respuesta = soaptest::Xml(
        soaptest::Sobre("<r:trataPeticionResponse xmlns:r=\"" + kEntrada.toUtf8() + "\"/>"));
    const QString tarjeta =
        QStringLiteral("<PETICION><TARJETA>4000000000000002</TARJETA></PETICION>");
    SerClsWSEntrada(kEntrada, ajustes([&registro](const QString &t) { registro.append(t); }))
        .trataPeticion(tarjeta);
    // One call leaves two log entries, and the first must not show the card number. The size is
    // asserted beforehand because first() needs a list that is not empty.
    ASSERT_EQ(registro.size(), 2);
    EXPECT_FALSE(registro.first().contains(QStringLiteral("4000000000000002")));

    AjustesSoap plano;
    plano.Direccion = QStringLiteral("http://tpv.prueba.invalid/servicios");
    // Plain http is allowed explicitly and the call must still fail: the Secreto mark on the
    // parameter outweighs this setting. The reserved .invalid domain keeps the test from reaching
    // a real host.
    plano.PermitirHttp = true;
    const QList<std::function<void()>> llamadas = {
        [&] { SerClsWSEntrada(kEntrada, plano).consultaDCC(tarjeta); },
        [&] { SerClsWSConsulta(kConsulta, plano).consultaOperaciones(tarjeta); },
    };
    for (const auto &llamada : llamadas) {
        try {
            llamada();
            ADD_FAILURE() << "no error";
        } catch (const ErrorSoap &e) {
            // The kind Peticion sets this refusal apart from a fault sent by the service, which
            // has the kind Fallo.
            EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Peticion);
        }
    }
}

// Each unit registers its port type alone; a second run changes nothing.
TEST(SerTpvVirtualRegistro, PortTypes)
{
    // The registry is shared by the whole process, so these calls may find the port types already
    // there; the checks hold in both cases.
    tpv::entrada::RegistrarSerTPVVirtualEntrada();
    tpv::consulta::RegistrarSerTPVVirtualConsulta();
    const RegistroSoap &r = RegistroSoap::Global();
    const Puerto *entrada = r.PuertoDe(QStringLiteral("SerClsWSEntrada"));
    const Puerto *consulta = r.PuertoDe(QStringLiteral("SerClsWSConsulta"));
    ASSERT_NE(entrada, nullptr);
    ASSERT_NE(consulta, nullptr);
    EXPECT_EQ(entrada->Def().Operaciones.size(), 4u);
    EXPECT_EQ(consulta->Def().Operaciones.size(), 1u);
    // The totals are compared before and after, not with fixed numbers, because other units may
    // have registered entries in the same registry.
    const int puertos = r.NumeroPuertos();
    const int tipos = r.NumeroTipos();
    tpv::entrada::RegistrarSerTPVVirtualEntrada();
    tpv::consulta::RegistrarSerTPVVirtualConsulta();
    EXPECT_EQ(r.NumeroPuertos(), puertos);
    EXPECT_EQ(r.NumeroTipos(), tipos);
}
