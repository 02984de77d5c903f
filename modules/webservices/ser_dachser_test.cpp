/*
 * Checks the three DACHSER clients against a local HTTP server that plays the service. A test sets
 * the answer, makes a call through a client, then looks at the request the server recorded and at
 * the object or the error that came back. Helpers build the shared operation data, the second
 * argument and the namespaces, so the cases differ only in their service, values and expectations.
 * The last test needs no server and looks into the global registry, which it first fills through
 * RegistrarClientesSoap.
 */
#include "modulo_sistema_servicios_web.h"
#include "ser_dachser_eliminar.h"
#include "ser_dachser_etiqueta.h"
#include "ser_dachser_expedicion.h"
#include "soap_test_support.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

using namespace soap;
using namespace soap::dachser;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace ser_dachser_test {

// These two are the same for the three services, while the port and value namespaces are derived
// from the service's name in EspaciosDe.
const QByteArray kComun = "http://dachser.prueba/comun/vo";
const QByteArray kExcepciones = "http://dachser.prueba/excepciones";

// The namespaces of one of the three services, named `servicio`.
EspaciosDachser EspaciosDe(const QByteArray &servicio)
{
    // With "eliminar" the port's namespace ends in "/eliminar/" and the service's in
    // "/eliminar/vo"; the golden requests and the answers spell them the same way, so a change
    // here has to reach them too.
    return {.Puerto = QString::fromLatin1("http://dachser.prueba/" + servicio + "/"),
            .Servicio = QString::fromLatin1("http://dachser.prueba/" + servicio + "/vo"),
            .Comun = QString::fromLatin1(kComun),
            .Excepciones = QString::fromLatin1(kExcepciones)};
}

// A stand-in of the three services on loopback: it answers `respuesta` to whatever it is sent.
class ServiciosDachser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler reads `respuesta` when a request arrives, not when it is installed, so a
        // test may change the answer between two calls of the same client.
        servidor.handler = [this](const HttpTestServer::Request &) {
            return std::optional(respuesta);
        };
    }

    // Without an argument the log callback stays empty; only the password test passes one.
    AjustesSoap ajustes(std::function<void(const QString &)> registro = {}) const
    {
        AjustesSoap a;
        a.Direccion = servidor.url(QStringLiteral("/ws")).toString();
        a.PermitirHttpLoopback = true;
        a.Registro = std::move(registro);
        return a;
    }

    // The answer of an operation of the service, its "return" holding `resultado`.
    void Responder(const QByteArray &servicio, const QByteArray &operacion,
                   const QByteArray &resultado)
    {
        // Binds the prefixes the answers use: `p` for the port's namespace, `v` for the service's
        // values and `c` for the common types. An empty `resultado` leaves the response element
        // without a "return".
        respuesta = soaptest::Xml(soaptest::Sobre(
            "<p:" + operacion + "Response xmlns:p=\"http://dachser.prueba/" + servicio +
            "/\" xmlns:v=\"http://dachser.prueba/" + servicio + "/vo\" xmlns:c=\"" + kComun +
            "\">" + resultado + "</p:" + operacion + "Response>"));
    }

    HttpTestServer servidor;
    HttpTestServer::Reply respuesta;
};

// The operation data every call carries: two permissions, no user number.
std::unique_ptr<Objeto> DatosOperacion(const TiposComunes &comunes)
{
    // The object refers to the type of the given unit, so each caller passes the Comunes of the
    // service it calls. A fresh object is needed for each call, since the call takes it over.
    auto d = std::make_unique<Objeto>(comunes.DatosOperacionVO);
    d->Poner(QStringLiteral("codigoIdioma"), QStringLiteral("es"));
    d->AnadirValor(QStringLiteral("permisos"), QStringLiteral("ALTA"));
    d->AnadirValor(QStringLiteral("permisos"), QStringLiteral("BAJA"));
    d->Poner(QStringLiteral("usuario"), QStringLiteral("ana"));
    return d;
}

// The written form of DatosOperacion(): the two permissions become "string" items inside one
// "permisos" element, and the members left unset, such as the roles, do not appear. Both have to
// be changed together.
const QByteArray kDatosOperacion = "<arg0 xmlns=\"http://dachser.prueba/comun/vo\">"
                                   "<codigoIdioma>es</codigoIdioma>"
                                   "<permisos><string>ALTA</string><string>BAJA</string></permisos>"
                                   "<usuario>ana</usuario></arg0>";

std::unique_ptr<Objeto> Datos(const Tipo &tipo, const QList<std::pair<QString, QString>> &valores)
{
    auto d = std::make_unique<Objeto>(tipo);
    // Each pair sets one member, even when its value is a null string; a member not listed stays
    // unset and is left out of the request.
    for (const auto &[miembro, valor] : valores)
        d->Poner(miembro, valor);
    return d;
}

} // namespace ser_dachser_test
using namespace ser_dachser_test;

// The three operations: each request compared with its golden form (the operation element in
// the port type's namespace, "arg0" in the common namespace, "arg1" in the service's), no action
// value, UTF-8; and each answer read back into its result type.
TEST_F(ServiciosDachser, EveryOperationSendsItsGoldenRequestAndReadsItsAnswer)
{
    const expedicion::Tipos &tx = expedicion::TiposDachserExpedicion();
    const etiqueta::Tipos &te = etiqueta::TiposDachserEtiqueta();
    const eliminar::Tipos &tl = eliminar::TiposDachserEliminar();
    // One row per operation: the call to make, the content expected in "arg1", the answer to serve
    // and the checks on the object read from it.
    struct Caso
    {
        QByteArray servicio;
        QByteArray operacion;
        // The client is made inside the call, because each row uses another port class.
        std::function<std::unique_ptr<Objeto>(const AjustesSoap &)> llamada;
        QByteArray arg1;      // the content of "arg1"
        QByteArray resultado; // the answer's "return" with its content
        std::function<void(const Objeto &)> comprobar;
    };
    // The lambdas hold the three type tables by reference; the ASSERT macros in the checks return
    // from the lambda alone, so the loop goes on to the next operation.
    const QList<Caso> casos = {
        {"expedicion", "cargarFicheroExpediciones",
         [&](const AjustesSoap &a) {
             const expedicion::CargarFicheroExpedicionesWSPortType c(EspaciosDe("expedicion"), a);
             // The file's text holds angle brackets, a line break and a letter outside ASCII, so
             // the golden form also shows the escaping: `<x>` goes out as `&lt;x&gt;`, while the
             // break and the letter stay as they are.
             return c.cargarFicheroExpediciones(
                 DatosOperacion(tx.Comunes),
                 Datos(tx.DatosCargarFicheroExpedicionesVO,
                       {{QStringLiteral("clienteEtiqueta"), QStringLiteral("CE1")},
                        {QStringLiteral("fichero"), QStringLiteral("EXP;1;<x>\nEXP;2;ñ")},
                        {QStringLiteral("nombreFichero"), QStringLiteral("envios.txt")},
                        {QStringLiteral("password"), QStringLiteral("pw")},
                        {QStringLiteral("usuario"), QStringLiteral("u1")}}));
         },
         "<clienteEtiqueta>CE1</clienteEtiqueta><fichero>EXP;1;&lt;x&gt;\nEXP;2;ñ</fichero>"
         "<nombreFichero>envios.txt</nombreFichero><password>pw</password>"
         "<usuario>u1</usuario>",
         "<v:return><v:idPeticion>P-77</v:idPeticion><v:resultadoOperacion>"
         "<c:codigoResultado>0</c:codigoResultado><c:descripcionResultado>Correcto"
         "</c:descripcionResultado></v:resultadoOperacion></v:return>",
         [](const Objeto &r) {
             EXPECT_EQ(r.Texto(QStringLiteral("idPeticion")), QStringLiteral("P-77"));
             const Objeto *ro = r.Hijo(QStringLiteral("resultadoOperacion"));
             ASSERT_NE(ro, nullptr);
             // A result code of 0 is also what an absent number converts to, so the flag is
             // checked first to show that the 0 was really sent.
             EXPECT_TRUE(ro->Especificado(QStringLiteral("codigoResultado")));
             EXPECT_EQ(ro->Valor(QStringLiteral("codigoResultado")).toInt(), 0);
             EXPECT_EQ(ro->Texto(QStringLiteral("descripcionResultado")),
                       QStringLiteral("Correcto"));
         }},
        {"etiqueta", "consultaIntegracion",
         [&](const AjustesSoap &a) {
             const etiqueta::ObtencionResultadosWSPortType c(EspaciosDe("etiqueta"), a);
             // Only two of the four members are set; the other two must not show up in "arg1", not
             // even as empty elements.
             return c.consultaIntegracion(
                 DatosOperacion(te.Comunes),
                 Datos(te.DatosObtencionIntegracionVO,
                       {{QStringLiteral("idPeticion"), QStringLiteral("P-77")},
                        {QStringLiteral("password"), QStringLiteral("pw")}}));
         },
         "<idPeticion>P-77</idPeticion><password>pw</password>",
         "<v:return xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<v:etiquetas><v:anyType i:type=\"xs:string\">RVRJMQ==</v:anyType>"
         "<v:anyType>ETI2</v:anyType><v:anyType></v:anyType></v:etiquetas>"
         "<v:expediciones><v:ExpedicionWSVO><v:numExpedicion>E1</v:numExpedicion>"
         "<v:numUnico>U1</v:numUnico></v:ExpedicionWSVO><v:ExpedicionWSVO>"
         "<v:referencia2>R2</v:referencia2></v:ExpedicionWSVO></v:expediciones>"
         "<v:lineasErroneas><v:LineasErroneasVO><v:error>CP no válido</v:error>"
         "<v:linea>3</v:linea></v:LineasErroneasVO></v:lineasErroneas>"
         "<v:totaLineasProcesadas>4</v:totaLineasProcesadas>"
         "<v:totalBultosIntegrados>5</v:totalBultosIntegrados>"
         "<v:totalExpedicionesCorrectas>2</v:totalExpedicionesCorrectas>"
         "<v:totalExpedicionesIntegradas>2</v:totalExpedicionesIntegradas>"
         "<v:totalExpedicionesRechazadas i:nil=\"true\"/>"
         "<v:totalLineasErroneas>1</v:totalLineasErroneas></v:return>",
         [](const Objeto &r) {
             // The first label carries an explicit string type, the second none and the third is
             // empty. All three come out as texts in the order sent, the first one not decoded,
             // and the empty one equal to a null QString.
             EXPECT_EQ(
                 r.Valores(QStringLiteral("etiquetas")),
                 (QVariantList{QStringLiteral("RVRJMQ=="), QStringLiteral("ETI2"), QString()}));
             const auto &expediciones = r.Lista(QStringLiteral("expediciones"));
             // The size must be right before the two items are indexed.
             ASSERT_EQ(expediciones.size(), 2u);
             EXPECT_EQ(expediciones[0]->Texto(QStringLiteral("numUnico")), QStringLiteral("U1"));
             // The first shipment has a number but no reference, the second only its second
             // reference, so a value leaking from one item into the next would show here.
             EXPECT_FALSE(expediciones[0]->Especificado(QStringLiteral("referencia")));
             EXPECT_EQ(expediciones[1]->Texto(QStringLiteral("referencia2")), QStringLiteral("R2"));
             const auto &lineas = r.Lista(QStringLiteral("lineasErroneas"));
             ASSERT_EQ(lineas.size(), 1u);
             EXPECT_EQ(lineas[0]->Texto(QStringLiteral("error")), QStringLiteral("CP no válido"));
             EXPECT_EQ(r.Valor(QStringLiteral("totaLineasProcesadas")).toInt(), 4);
             EXPECT_EQ(r.Valor(QStringLiteral("totalBultosIntegrados")).toInt(), 5);
             // The element was sent with nil set to true: it counts as specified although it has
             // no value, and reads as 0. A member that is missing altogether, like the operation
             // result below, is not specified.
             EXPECT_TRUE(r.Especificado(QStringLiteral("totalExpedicionesRechazadas")));
             EXPECT_EQ(r.Valor(QStringLiteral("totalExpedicionesRechazadas")).toInt(), 0);
             EXPECT_EQ(r.Valor(QStringLiteral("totalLineasErroneas")).toInt(), 1);
             EXPECT_FALSE(r.Especificado(QStringLiteral("resultadoOperacion")));
         }},
        {"eliminar", "eliminarExpedicion",
         [&](const AjustesSoap &a) {
             const eliminar::EliminarExpedicionWSPortType c(EspaciosDe("eliminar"), a);
             // The label customer is set to a null string and still goes out, as an empty element;
             // the user and the password are never set and are left out.
             return c.eliminarExpedicion(
                 DatosOperacion(tl.Comunes),
                 Datos(tl.DatosEliminarExpedicionDTO,
                       {{QStringLiteral("clienteEtiqueta"), QString()},
                        {QStringLiteral("numUnico"), QStringLiteral("U1")}}));
         },
         "<clienteEtiqueta/><numUnico>U1</numUnico>",
         // Unqualified, as services of that framework often answer: read all the same.
         "<return><resultadoOperacion><codigoResultado>-1</codigoResultado>"
         "</resultadoOperacion></return>",
         [](const Objeto &r) {
             const Objeto *ro = r.Hijo(QStringLiteral("resultadoOperacion"));
             ASSERT_NE(ro, nullptr);
             // A negative code keeps its sign, and the description that was not sent stays
             // unspecified.
             EXPECT_EQ(ro->Valor(QStringLiteral("codigoResultado")).toInt(), -1);
             EXPECT_FALSE(ro->Especificado(QStringLiteral("descripcionResultado")));
         }},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.operacion.toStdString());
        // The server keeps what it received, so the list is emptied for the count of exactly one
        // request to be about this operation.
        servidor.requests.clear();
        // The answer must be in place before the call, which returns only once it has been read.
        Responder(caso.servicio, caso.operacion, caso.resultado);
        const auto resultado = caso.llamada(ajustes());
        // In the test's own body an ASSERT ends the whole test, so a null result here also skips
        // the operations that follow.
        ASSERT_NE(resultado, nullptr);
        caso.comprobar(*resultado);
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        // The header is sent with a value of two quote characters, the quoted form of an empty
        // action.
        EXPECT_EQ(p.header("SOAPAction"), "\"\"");
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=UTF-8");
        // Both sides pass through Canonico before they are compared. The port's namespace is the
        // default one of the operation element, and "arg0" and "arg1" each replace it with their
        // own.
        EXPECT_EQ(Canonico(p.body),
                  Canonico(soaptest::Sobre(
                      "<" + caso.operacion + " xmlns=\"http://dachser.prueba/" + caso.servicio +
                      "/\">" + kDatosOperacion + "<arg1 xmlns=\"http://dachser.prueba/" +
                      caso.servicio + "/vo\">" + caso.arg1 + "</arg1></" + caso.operacion + ">")));
    }
}

// Operation data: the user number and the maximum written once set; the lists' flags and the
// results' flags tell what an answer left out.
TEST_F(ServiciosDachser, OperationDataAndMissingParts)
{
    const etiqueta::Tipos &te = etiqueta::TiposDachserEtiqueta();
    auto datos = DatosOperacion(te.Comunes);
    // These are set after the permissions and the user, yet the expected request has them between
    // the language and the permissions: the order written does not follow the order of setting.
    datos->Poner(QStringLiteral("idUsuario"), 7);
    datos->Poner(QStringLiteral("numMaxRegConsulta"), 100);
    datos->AnadirValor(QStringLiteral("roles"), QStringLiteral("ADMIN"));
    // Only one total is sent, with the value 0, so that a zero can be told from the parts left
    // out.
    Responder("etiqueta", "consultaIntegracion",
              "<v:return><v:totalLineasErroneas>0"
              "</v:totalLineasErroneas></v:return>");
    const etiqueta::ObtencionResultadosWSPortType c(EspaciosDe("etiqueta"), ajustes());
    // The call takes `datos` over, so the second call below builds its own. The second argument
    // has no member set and is written as an empty "arg1" element.
    const auto r = c.consultaIntegracion(std::move(datos),
                                         std::make_unique<Objeto>(te.DatosObtencionIntegracionVO));
    ASSERT_EQ(servidor.requests.size(), 1);
    EXPECT_EQ(Canonico(servidor.requests.first().body),
              Canonico(soaptest::Sobre(
                  "<consultaIntegracion xmlns=\"http://dachser.prueba/etiqueta/\">"
                  "<arg0 xmlns=\"http://dachser.prueba/comun/vo\"><codigoIdioma>es</codigoIdioma>"
                  "<idUsuario>7</idUsuario><numMaxRegConsulta>100</numMaxRegConsulta>"
                  "<permisos><string>ALTA</string><string>BAJA</string></permisos>"
                  "<roles><string>ADMIN</string></roles><usuario>ana</usuario></arg0>"
                  "<arg1 xmlns=\"http://dachser.prueba/etiqueta/vo\"/></consultaIntegracion>")));
    ASSERT_NE(r, nullptr);
    // A list that was not sent is unspecified and also empty, so a reader who only walks through
    // it needs no special case.
    EXPECT_FALSE(r->Especificado(QStringLiteral("etiquetas")));
    EXPECT_TRUE(r->Valores(QStringLiteral("etiquetas")).isEmpty());
    EXPECT_FALSE(r->Especificado(QStringLiteral("expediciones")));
    EXPECT_FALSE(r->Especificado(QStringLiteral("totaLineasProcesadas")));
    // The 0 was in the answer, hence specified, unlike the total checked just above.
    EXPECT_TRUE(r->Especificado(QStringLiteral("totalLineasErroneas")));

    // An answer whose "return" is missing gives no result.
    Responder("etiqueta", "consultaIntegracion", "");
    // The same client is used again with the new answer; null stands for a response element
    // without a "return", not for an error.
    EXPECT_EQ(c.consultaIntegracion(DatosOperacion(te.Comunes),
                                    std::make_unique<Objeto>(te.DatosObtencionIntegracionVO)),
              nullptr);
}

// A fault whose detail is a "ServiceException" is raised with that detail read: its timestamp
// when it has one, absent and not specified when not. One in the exceptions namespace reads into
// the second fault type.
TEST_F(ServiciosDachser, ServiceExceptionFault)
{
    // `enExcepciones` picks the fault type expected, and an invalid `timestamp` means that the
    // detail has none.
    struct Caso
    {
        const char *nombre;
        QByteArray detalle;
        bool enExcepciones;
        QDateTime timestamp; // invalid: none
    };
    const QList<Caso> casos = {
        {"with its timestamp",
         "<p:ServiceException xmlns:p=\"http://dachser.prueba/eliminar/\">"
         "<p:timestamp>2026-12-16T09:15:00Z</p:timestamp></p:ServiceException>",
         false, QDateTime(QDate(2026, 12, 16), QTime(9, 15), Qt::UTC)},
        {"without timestamp", "<p:ServiceException xmlns:p=\"http://dachser.prueba/eliminar/\"/>",
         false, QDateTime()},
        {"in the exceptions namespace",
         "<e:ServiceException xmlns:e=\"http://dachser.prueba/excepciones\">"
         "<e:timestamp>2026-12-16T09:15:00Z</e:timestamp></e:ServiceException>",
         true, QDateTime(QDate(2026, 12, 16), QTime(9, 15), Qt::UTC)},
    };
    const eliminar::Tipos &tl = eliminar::TiposDachserEliminar();
    // One client serves all the cases, so this also covers further calls after an error was
    // raised.
    const eliminar::EliminarExpedicionWSPortType c(EspaciosDe("eliminar"), ajustes());
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A SOAP 1.1 fault travels with HTTP status 500; the client has to read the body all the
        // same and raise the fault, not a bare HTTP error.
        respuesta = soaptest::Xml(
            soaptest::Fallo("soap:Server", "Expedición no encontrada", caso.detalle), 500);
        try {
            c.eliminarExpedicion(DatosOperacion(tl.Comunes),
                                 std::make_unique<Objeto>(tl.DatosEliminarExpedicionDTO));
            // Reached only if the call returned although the server answered with a fault.
            ADD_FAILURE() << "no error";
        } catch (const ErrorSoap &e) {
            EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
            EXPECT_EQ(e.TextoFallo, QStringLiteral("Expedición no encontrada"));
            // The detail is used through this pointer in the checks below, so a null one has to
            // stop the test here.
            ASSERT_NE(e.DetalleTipado, nullptr);
            // Addresses are compared, not names: the detail must refer to the very type held by
            // this unit's table. The element is called "ServiceException" in both namespaces, so
            // the namespace alone decides between the two types.
            EXPECT_EQ(&e.DetalleTipado->TipoObjeto(), caso.enExcepciones
                                                          ? &tl.Comunes.ServiceException2
                                                          : &tl.Comunes.ServiceException);
            // One line covers both outcomes: a valid expected time requires the member to be
            // specified, an invalid one requires it not to be.
            EXPECT_EQ(e.DetalleTipado->Especificado(QStringLiteral("timestamp")),
                      caso.timestamp.isValid());
            // Without a timestamp both sides are invalid and compare equal; with one, 09:15 with
            // the "Z" suffix must give 09:15 UTC.
            EXPECT_EQ(e.DetalleTipado->Valor(QStringLiteral("timestamp")).toDateTime(),
                      caso.timestamp);
        }
    }
}

// The passwords of the three requests are credentials: masked in the log, refused over http.
TEST_F(ServiciosDachser, PasswordsAreCredentials)
{
    const expedicion::Tipos &tx = expedicion::TiposDachserExpedicion();
    const etiqueta::Tipos &te = etiqueta::TiposDachserEtiqueta();
    const eliminar::Tipos &tl = eliminar::TiposDachserEliminar();
    // Sets the password and nothing else, so it is the only credential in the second argument.
    const auto conClave = [](const Tipo &tipo) {
        return Datos(tipo, {{QStringLiteral("password"), QStringLiteral("secreta")}});
    };
    const QList<std::function<void(const AjustesSoap &)>> llamadas = {
        [&](const AjustesSoap &a) {
            expedicion::CargarFicheroExpedicionesWSPortType(EspaciosDe("expedicion"), a)
                .cargarFicheroExpediciones(DatosOperacion(tx.Comunes),
                                           conClave(tx.DatosCargarFicheroExpedicionesVO));
        },
        [&](const AjustesSoap &a) {
            etiqueta::ObtencionResultadosWSPortType(EspaciosDe("etiqueta"), a)
                .consultaIntegracion(DatosOperacion(te.Comunes),
                                     conClave(te.DatosObtencionIntegracionVO));
        },
        [&](const AjustesSoap &a) {
            eliminar::EliminarExpedicionWSPortType(EspaciosDe("eliminar"), a)
                .eliminarExpedicion(DatosOperacion(tl.Comunes),
                                    conClave(tl.DatosEliminarExpedicionDTO));
        },
    };
    // Plain http is allowed here in general, and the refusal must come all the same because the
    // request carries a password. The host is under "invalid", a name reserved never to resolve,
    // so nothing could be reached even if the client tried.
    AjustesSoap plano;
    plano.Direccion = QStringLiteral("http://dachser.prueba.invalid/ws");
    plano.PermitirHttp = true;
    for (int i = 0; i < int(llamadas.size()); ++i) {
        SCOPED_TRACE(i);
        QStringList registro;
        // A fault ends the call with an error once the request has gone out, so no answer has to
        // be written for each service.
        respuesta = soaptest::Xml(soaptest::Fallo("soap:Server", "x"), 500);
        // The callback holds the list by reference; both are used only within this round of the
        // loop.
        EXPECT_THROW(llamadas[i](ajustes([&registro](const QString &t) { registro.append(t); })),
                     ErrorSoap);
        // An empty log would make the next check pass without showing anything, and first() needs
        // an entry.
        ASSERT_FALSE(registro.isEmpty());
        EXPECT_FALSE(registro.first().contains(QStringLiteral("secreta")));
        try {
            llamadas[i](plano);
            ADD_FAILURE() << "no error";
        } catch (const ErrorSoap &e) {
            // This kind marks the request as refused, as opposed to the Fallo kind that a fault
            // from the server gives.
            EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Peticion);
        }
    }
}

// The three port types with their operation; every type under its own name but the second
// fault type, under "ServiceException" in the exceptions namespace. The types the units share
// are registered once.
TEST(SerDachserRegistro, PortTypesAndTypes)
{
    // Fills the global registry by the program's own registration step; the three units are not
    // registered one by one here.
    RegistrarClientesSoap();
    const RegistroSoap &r = RegistroSoap::Global();
    const expedicion::Tipos &tx = expedicion::TiposDachserExpedicion();
    const etiqueta::Tipos &te = etiqueta::TiposDachserEtiqueta();
    const eliminar::Tipos &tl = eliminar::TiposDachserEliminar();
    // The registry must hand back the port in the unit's own table, not an equal copy, so the
    // addresses are compared.
    EXPECT_EQ(r.PuertoDe(QStringLiteral("CargarFicheroExpedicionesWSPortType")),
              &tx.CargarFicheroExpedicionesWSPortType);
    EXPECT_EQ(r.PuertoDe(QStringLiteral("ObtencionResultadosWSPortType")),
              &te.ObtencionResultadosWSPortType);
    EXPECT_EQ(r.PuertoDe(QStringLiteral("EliminarExpedicionWSPortType")),
              &tl.EliminarExpedicionWSPortType);
    for (const auto &tipos : {tx.Registrados(), te.Registrados(), tl.Registrados()}) {
        for (const Tipo *t : tipos) {
            SCOPED_TRACE(t->Nombre().toStdString());
            // A type is looked up by its namespace and its XML name; its own name takes no part.
            const Tipo *registrado = r.TipoDe(t->Espacio(), t->Xml());
            ASSERT_NE(registrado, nullptr);
            // Names are compared here, not addresses: each unit has its own Comunes, so a shared
            // type such as DatosOperacionVO exists three times while the registry holds one of
            // them.
            EXPECT_EQ(registrado->Nombre(), t->Nombre());
            // "ServiceException2" is expected to have the XML name "ServiceException"; for the
            // others both names are the same, as with "ExpedicionWSVO".
            EXPECT_EQ(t->Xml(), t->Nombre() == QStringLiteral("ServiceException2")
                                    ? QStringLiteral("ServiceException")
                                    : t->Nombre());
        }
    }
    // The loop above has already found this entry, so the pointer can be used directly.
    EXPECT_EQ(r.TipoDe(kEspacioExcepciones, QStringLiteral("ServiceException"))->Nombre(),
              QStringLiteral("ServiceException2"));
    // Each unit's fault type is in its own port type's namespace.
    EXPECT_EQ(r.TipoDe(etiqueta::kEspacioPuerto, QStringLiteral("ServiceException")),
              &te.Comunes.ServiceException);
    for (const Puerto *p : {&tx.CargarFicheroExpedicionesWSPortType,
                            &te.ObtencionResultadosWSPortType, &tl.EliminarExpedicionWSPortType}) {
        // The empty default action goes with the quoted empty SOAPAction header seen in the
        // requests above.
        EXPECT_EQ(p->Def().Operaciones.size(), 1u);
        EXPECT_TRUE(p->Def().AccionPorDefecto.isEmpty());
        EXPECT_EQ(p->Def().EstiloPuerto, Estilo::Documento);
    }
    // Taken after the first registration; running the three steps again must leave the count as it
    // is, since their counters are no longer 0.
    const int tipos = r.NumeroTipos();
    expedicion::RegistrarSerDACHSERExpedicion();
    etiqueta::RegistrarSerDACHSEREtiqueta();
    eliminar::RegistrarSerDACHSEREliminar();
    EXPECT_EQ(r.NumeroTipos(), tipos);
}
