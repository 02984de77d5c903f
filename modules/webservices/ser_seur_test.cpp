/*
 * Runs the three SEUR clients against an HTTP server on loopback and checks both the bytes they
 * send and the values they read back. A test sets the fixture's operation, namespace and result
 * first and then calls a client; the handler builds its answer from those fields when the request
 * arrives. The main test walks a table with a row for each operation, and the others cover null
 * values, refused calls, faults, the typed pick-up methods and the registration.
 */
#include "ser_seur.h"
#include "ser_seur_consultas.h"
#include "ser_seur_recogidas.h"
#include "soap_test_support.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace soap;
using soap::seur::ClienteSeur;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace ser_seur_test {

// PickUpCallsByName spells this URI out in its golden request, so the two must change together.
const QString kNsRecogidas = QStringLiteral("urn:prueba:seur:recogidas");
const QString kNsImpresion = QStringLiteral("http://localhost/ImprimirECBWebService");
// The print client takes this second URI for its model types. It differs from kNsImpresion so that
// an element read or written in the wrong one of the two would show.
const QString kNsModelo = QStringLiteral("http://modelo.prueba/seur");
// Also written out literally in the golden request of NullValuesBothWays.
const QString kNsConsultas = QStringLiteral("urn:prueba:seur:publicos");

const QByteArray kXsi = "http://www.w3.org/2001/XMLSchema-instance";

// A stand-in of the three services on loopback, answering in ISO-8859-1: the element
// "<operation>Response" in the namespace of the port type asked, holding `salida`.
class ServiciosSEUR : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads the fields through `this` at each request, so a test can change them
        // between two calls without setting the handler again. The request itself is ignored: path
        // and body do not influence the answer.
        servidor.handler = [this](const HttpTestServer::Request &) {
            // The four texts are put in by a single arg call, which replaces both uses of %1 and
            // does not look for markers inside the inserted texts. `salida` goes in as raw XML and
            // may use the prefixes r, m, xsi and xsd declared here.
            const QString sobre =
                QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><s:Body><r:%1Response "
                    "xmlns:r=\"%2\" xmlns:m=\"%3\">%4</r:%1Response></s:Body>"
                    "</s:Envelope>")
                    .arg(operacion, espacio, kNsModelo, salida);
            // The bytes must agree with the encoding named in the XML declaration and in the
            // content type, so the answers can hold Latin-1 characters alone.
            return std::optional(
                soaptest::Xml(sobre.toLatin1(), 200, "text/xml; charset=ISO-8859-1"));
        };
    }

    // Leaves the character set unnamed on purpose of the checks below: the ISO-8859-1 they expect
    // then comes from the SEUR default.
    AjustesSoap ajustes(const char *ruta) const
    {
        AjustesSoap a;
        a.Direccion = servidor.url(QString::fromLatin1(ruta)).toString();
        // The test server speaks plain HTTP, which the settings have to allow for loopback.
        a.PermitirHttpLoopback = true;
        return a;
    }

    HttpTestServer servidor;
    // Names the answer's element: "urgenciaStr" gives "urgenciaStrResponse".
    QString operacion;
    // Bound to the prefix r; it has to be the port namespace of the client about to be called.
    QString espacio;
    // Everything inside the answer's element: normally the whole element "out", but also a nil one
    // or a different element.
    QString salida;
};

// The pick-ups in one object: how the three clients of a test are reached.
struct Clientes
{
    seur::WSCrearRecogidaPortType recogidas;
    seur::ImprimirECBWebServicePortType impresion;
    seur::WSServiciosWebPublicosPortType consultas;
};

// The test's value of parameter `i` of a kind, and how it is written.
QVariant Valor(int i, QChar clase)
{
    // The number differs by position, 101 for in1 and 102 for in2, so two integers sent in the
    // wrong order would not match the golden request.
    if (clase == u'i')
        return 100 + i;
    if (clase == u'v')
        return QStringLiteral("valor %1 ñ").arg(i);
    // The ñ stands last, after a space, because the main test searches the raw request for exactly
    // that ending. Each signature in the table has at least one text or untyped parameter, so the
    // ending is there to be found.
    return QStringLiteral("texto %1 ñ").arg(i);
}

QByteArray Escrito(int i, QChar clase)
{
    const QByteArray n = "in" + QByteArray::number(i);
    // The golden text is built in UTF-8 although the request travels in ISO-8859-1; both pass
    // through Canonico before they are compared.
    const QByteArray v = Valor(i, clase).toString().toUtf8();
    // An untyped parameter has to state its type in the message. Valor gives a text for this kind,
    // hence xsd:string.
    if (clase == u'v')
        return "<" + n + " xmlns:xsi=\"" + kXsi + "\" xsi:type=\"xsd:string\">" + v + "</" + n +
               ">";
    return "<" + n + ">" + v + "</" + n + ">";
}

QString Lista(const QVariantList &valores)
{
    // The values E1 and E2 give "E1,E2"; an empty list gives an empty text.
    QStringList l;
    for (const QVariant &v : valores)
        l.append(v.toString());
    return l.join(u',');
}

} // namespace ser_seur_test
using namespace ser_seur_test;

// Every operation of the three port types: its parameters from in0 written as the operation
// element's children (golden, by expanded names), no action value, ISO-8859-1 both ways, and
// the result "out" read back: a text, an untyped value in its type, or a model object.
TEST_F(ServiciosSEUR, EveryOperationSendsItsGoldenRequestAndReadsItsAnswer)
{
    // The braces follow the member order of Clientes: pick-ups, printing, queries. The pointers
    // below refer to the members of `c`, which therefore has to outlive the table.
    Clientes c{{kNsRecogidas, ajustes("/WSCrearRecogida")},
               {kNsImpresion, kNsModelo, ajustes("/ImprimirECBWebService")},
               {kNsConsultas, ajustes("/WSServiciosWebPublicos")}};
    const ClienteSeur *const recogidas = &c.recogidas;
    const ClienteSeur *const impresion = &c.impresion;
    const ClienteSeur *const consultas = &c.consultas;
    struct Caso
    {
        // The base class is enough, since the table calls operations by name; the pointer also
        // tells which service a row belongs to.
        const ClienteSeur *cliente;
        const char *operacion;
        const char *parametros; // one letter each: t text, i integer, v untyped value
        char resultado;         // t text, v untyped value, o a model object
        // Left empty in rows of kind t and v, for which the loop writes the answer itself.
        QString salida{};       // for an object: the content of "out"
        // Turns the object read into one line of text to compare with `leido`. A row of kind o
        // must set it, because calling an empty std::function throws.
        std::function<QString(const Objeto &)> leer{};
        QString leido{};
    };
    // Writes the message first and then each shipment as "reference:" followed by "ECB/PDF;" for
    // each parcel. In the row that uses it, the first shipment has the parcels E1 with P1 and E2
    // without a PDF, which gives "R1:E1/P1;E2/;". The second has no parcel list and gives "R2:".
    // With the message OK the whole is "OK|R1:E1/P1;E2/;|R2:".
    const auto ordenPdf = [](const Objeto &o) {
        QStringList envios{o.Texto(QStringLiteral("mensaje"))};
        for (const auto &e : o.Lista(QStringLiteral("envioList"))) {
            QString envio = e->Texto(QStringLiteral("refExped")) + u':';
            for (const auto &b : e->Lista(QStringLiteral("bultoList")))
                envio +=
                    b->Texto(QStringLiteral("ECB")) + u'/' + b->Texto(QStringLiteral("PDF")) + u';';
            envios.append(envio);
        }
        return envios.join(u'|');
    };
    // Four fields joined by bars, so an absent one still leaves its place visible.
    const auto conEcb = [](const Objeto &o) {
        return QStringList{
            Lista(o.Valores(QStringLiteral("ECB"))), o.Texto(QStringLiteral("mensaje")),
            Lista(o.Valores(QStringLiteral("refExped"))), o.Texto(QStringLiteral("traza"))}
            .join(u'|');
    };
    const auto pdfConEcb = [](const Objeto &o) {
        return QStringList{Lista(o.Valores(QStringLiteral("ECB"))), o.Texto(QStringLiteral("PDF")),
                           o.Texto(QStringLiteral("mensaje")),
                           Lista(o.Valores(QStringLiteral("refExped")))}
            .join(u'|');
    };
    // The list items are `r:string`, in the port's namespace, while the members around them are in
    // the model namespace. The element `m:otro` belongs to no member and must be skipped without
    // disturbing the rest; its x does not appear in the expected text.
    const QString salidaConEcb =
        QStringLiteral("<m:out><m:ECB><r:string>E1</r:string><r:string>E2</r:string></m:ECB>"
                       "<m:mensaje>Impresión correcta</m:mensaje><m:refExped><r:string>R1"
                       "</r:string></m:refExped><m:traza>^XA</m:traza><m:otro>x</m:otro>"
                       "</m:out>");
    // A nil message and an empty list must both read as empty. The fields are then "E1",
    // "JVBERi0=", "" and "", which join to "E1|JVBERi0=||".
    const QString salidaPdf =
        QStringLiteral("<m:out><m:ECB><r:string>E1</r:string></m:ECB><m:PDF>JVBERi0=</m:PDF>"
                       "<m:mensaje xsi:nil=\"true\"/><m:refExped/></m:out>");
    // The rows stand in the order in which each port type declares its operations, as the check
    // after the table demands. A new operation needs its row at the same place, with its signature
    // and kind of result.
    const QList<Caso> casos = {
        {recogidas, "crearRecogidaInternacional", "t", 't'},
        {recogidas, "crearRecogida", "t", 't'},
        {recogidas, "anularRecogida", "tttt", 't'},

        {impresion, "configImpr", "ttttiit", 't'},
        {impresion, "serviciosComplementariosWS", "ttiit", 't'},
        {impresion, "serviciosProductosCI", "ttt", 't'},
        {impresion, "tramaImpr", "tttttiit", 't'},
        {impresion, "impresionWS", "ttttttt", 't'},
        {impresion, "getLogoImpr", "tiit", 't'},
        {impresion, "impresionIntegracionOrderPDFConECBWS", "tttttiit", 'o',
         QStringLiteral("<m:out><m:envioList><m:EnvioImprOrderPDFConECBWS><m:bultoList>"
                        "<m:BultoImprOrderPDFConECBWS><m:ECB>E1</m:ECB><m:PDF>P1</m:PDF>"
                        "</m:BultoImprOrderPDFConECBWS><m:BultoImprOrderPDFConECBWS>"
                        "<m:ECB>E2</m:ECB></m:BultoImprOrderPDFConECBWS></m:bultoList>"
                        "<m:refExped>R1</m:refExped></m:EnvioImprOrderPDFConECBWS>"
                        "<m:EnvioImprOrderPDFConECBWS><m:refExped>R2</m:refExped>"
                        "</m:EnvioImprOrderPDFConECBWS></m:envioList><m:mensaje>OK</m:mensaje>"
                        "</m:out>"),
         ordenPdf, QStringLiteral("OK|R1:E1/P1;E2/;|R2:")},
        {impresion, "configuracionImpresoraWS", "tttttt", 't'},
        {impresion, "impresionCodeBarWS", "ttitiit", 't'},
        {impresion, "impresionConECBWS", "ttttttt", 'o', salidaConEcb, conEcb,
         QStringLiteral("E1,E2|Impresión correcta|R1|^XA")},
        {impresion, "impresionPDFConECBWS", "tttt", 'o', salidaPdf, pdfConEcb,
         QStringLiteral("E1|JVBERi0=||")},
        {impresion, "impresionPDFWS", "tttt", 't'},
        {impresion, "tramaImprCodBulto", "tttttiit", 't'},
        {impresion, "tramasImprEnvio", "tttttiit", 't'},
        {impresion, "marcasModelosImpresorasWS", "tttt", 't'},
        {impresion, "impresionIntegracionConECBWS", "ttttttttiit", 'o', salidaConEcb, conEcb,
         QStringLiteral("E1,E2|Impresión correcta|R1|^XA")},
        {impresion, "impresionIntegracionPDFConECBWS", "tttttiit", 'o', salidaPdf, pdfConEcb,
         QStringLiteral("E1|JVBERi0=||")},

        {consultas, "complementariosStr", "t", 't'},
        {consultas, "infoParesPermitidosStr", "ttttttttt", 't'},
        {consultas, "zonasUrgenciaStr", "t", 't'},
        {consultas, "infoParesStr", "tttttttt", 't'},
        {consultas, "calcProxDiaLaboralStr", "tttt", 't'},
        {consultas, "infoPoblacionesCortoPaisStr", "tttttttt", 't'},
        {consultas, "puntosDeVenta", "v", 'v'},
        {consultas, "infoPoblacionesCorto", "ttttttt", 'v'},
        {consultas, "infoServicioStr", "tttt", 't'},
        {consultas, "calcProxDiaLaboral", "tttt", 'v'},
        {consultas, "infoPares", "tttttttt", 'v'},
        {consultas, "infoDatosConexionOfficeStr", "tt", 't'},
        {consultas, "urgenciaStr", "t", 't'},
        {consultas, "infoServiciosComplementariosStr", "tttttt", 't'},
        {consultas, "zonasGeograficasStr", "t", 't'},
        {consultas, "cajasStr", "t", 't'},
        {consultas, "infoTipoEnvioAduaneroStr", "t", 't'},
        {consultas, "validaUsuarioStr", "tt", 't'},
        {consultas, "infoProvinciasStr", "ttttt", 't'},
        {consultas, "puntosDeVentaStr", "t", 't'},
        {consultas, "infoProvincias", "ttttt", 'v'},
        {consultas, "infoAccesoServiciosExternosStr", "t", 't'},
        {consultas, "calcPesoVolumenStr", "ttttttttttt", 't'},
        {consultas, "tarificacionPrivadaStr", "t", 't'},
        {consultas, "infoAccesoServiciosExternos", "v", 'v'},
        {consultas, "consultaTarifasStr", "t", 't'},
        {consultas, "infoServicio", "tttt", 'v'},
        {consultas, "infoPoblacionesCortoStr", "ttttttt", 't'},
        {consultas, "obtenerPerfilesUsuarioStr", "tt", 't'},
    };
    // Every operation of every port type has its row, in interface order.
    for (const ClienteSeur *cliente : {recogidas, impresion, consultas}) {
        // Filters the names of one client's rows and compares them with the port type's own list,
        // so a missing, extra or misplaced row fails here before any call is made.
        QStringList filas;
        for (const Caso &caso : casos) {
            if (caso.cliente == cliente)
                filas.append(QString::fromLatin1(caso.operacion));
        }
        QStringList operaciones;
        for (const Operacion &op : cliente->Cliente().PuertoCliente().Def().Operaciones)
            operaciones.append(op.Nombre);
        EXPECT_EQ(filas, operaciones);
    }

    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.operacion);
        // Emptied on each pass, so that the check for exactly one request below counts this row's
        // call alone.
        servidor.requests.clear();
        operacion = QString::fromLatin1(caso.operacion);
        // The client is recognised by its address, and the same URI serves the answer and the
        // golden request.
        espacio = caso.cliente == recogidas   ? kNsRecogidas
                  : caso.cliente == impresion ? kNsImpresion
                                              : kNsConsultas;
        QVariantList parametros;
        QByteArray golden;
        const QString firma = QString::fromLatin1(caso.parametros);
        // The parameters and the expected XML grow together from the same signature. For "tiit"
        // they are "texto 0 ñ", 101, 102 and "texto 3 ñ", written as in0 to in3.
        for (int i = 0; i < firma.size(); ++i) {
            parametros.append(Valor(i, firma[i]));
            golden += Escrito(i, firma[i]);
        }
        QString leido;
        if (caso.resultado == 't') {
            // The name in the result ties the answer to this row, and the ñ shows that the
            // answer's ISO-8859-1 is decoded.
            salida = QStringLiteral("<r:out>resultado de %1 ñ</r:out>").arg(operacion);
            EXPECT_EQ(caso.cliente->Llamar(operacion, parametros).toString(),
                      QStringLiteral("resultado de %1 ñ").arg(operacion));
        } else if (caso.resultado == 'v') {
            // The xsi:type has to decide the type of the value: the variant must hold an int,
            // since a text "42" would pass the toInt check as well.
            salida = QStringLiteral("<r:out xsi:type=\"xsd:int\">42</r:out>");
            const QVariant v = caso.cliente->Llamar(operacion, parametros);
            EXPECT_EQ(v.typeId(), QMetaType::Int);
            EXPECT_EQ(v.toInt(), 42);
        } else {
            salida = caso.salida;
            // `respuesta` owns the answer, so it stays in scope while `out` is read.
            const auto respuesta = caso.cliente->LlamarObjeto(operacion, parametros);
            ASSERT_NE(respuesta, nullptr);
            const Objeto *out = respuesta->Hijo(QStringLiteral("out_"));
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(caso.leer(*out), caso.leido);
        }
        // Stops the test when nothing arrived, because first() needs a request in the list.
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        // The header is sent even without an action, as a pair of quotes with nothing between
        // them.
        EXPECT_EQ(p.header("SOAPAction"), "\"\"");
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=ISO-8859-1");
        EXPECT_EQ(caso.cliente->Cliente().Ajustes().JuegoCaracteres, "ISO-8859-1");
        EXPECT_TRUE(p.body.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
        // In ISO-8859-1 ñ is the single byte F1, in UTF-8 the two bytes C3 B1. Finding F1 between
        // the space and the closing tag proves that the bytes really are in the character set the
        // header declares.
        EXPECT_TRUE(p.body.contains(" \xF1<")) << p.body.toStdString();
        const QByteArray ns = espacio.toUtf8();
        // Comparing canonical forms leaves the client free in its choice of prefixes, which a
        // comparison of bytes would not.
        EXPECT_EQ(Canonico(p.body),
                  Canonico(soaptest::Sobre("<" + QByteArray(caso.operacion) + " xmlns=\"" + ns +
                                           "\">" + golden + "</" + caso.operacion + ">")));
    }
}

// Null both ways: an untyped parameter holding no value is sent as nil; a nil or missing result
// is an empty value, and a nil object result no object; unknown elements beside the result are
// skipped.
TEST_F(ServiciosSEUR, NullValuesBothWays)
{
    const seur::WSServiciosWebPublicosPortType c(kNsConsultas, ajustes("/p"));
    espacio = kNsConsultas;
    operacion = QStringLiteral("puntosDeVenta");
    salida = QStringLiteral("<r:out xsi:type=\"xsd:string\">ninguno</r:out>");
    // QVariant() holds no value at all, unlike an empty QString. The golden request below expects
    // it as xsi:nil and without an xsi:type.
    EXPECT_EQ(c.Llamar(operacion, {QVariant()}), QVariant(QStringLiteral("ninguno")));
    ASSERT_EQ(servidor.requests.size(), 1);
    EXPECT_EQ(Canonico(servidor.requests.first().body),
              Canonico(soaptest::Sobre("<puntosDeVenta xmlns=\"urn:prueba:seur:publicos\"><in0 "
                                       "xmlns:xsi=\"" +
                                       kXsi + "\" xsi:nil=\"true\"/></puntosDeVenta>")));

    operacion = QStringLiteral("urgenciaStr");
    // The first answer has a nil "out", the second has none but an unknown element in its place.
    // Both must give an empty text and raise no error.
    for (const QString &vacio :
         {QStringLiteral("<r:out xsi:nil=\"true\"/>"), QStringLiteral("<r:otro>1</r:otro>")}) {
        salida = vacio;
        const QVariant v = c.Llamar(operacion, {QStringLiteral("48")});
        EXPECT_EQ(v.toString(), QString());
    }
    operacion = QStringLiteral("infoProvincias");
    salida = QStringLiteral("<r:out xsi:nil=\"true\"/>");
    // For an untyped result the check is stricter than for a text: the variant itself must be
    // invalid, not merely convert to an empty text. The five empty texts match the five parameters
    // of the operation.
    EXPECT_FALSE(
        c.Llamar(operacion, {QString(), QString(), QString(), QString(), QString()}).isValid());

    const seur::ImprimirECBWebServicePortType impresion(kNsImpresion, kNsModelo, ajustes("/i"));
    espacio = kNsImpresion;
    operacion = QStringLiteral("impresionPDFConECBWS");
    salida = QStringLiteral("<m:out xsi:nil=\"true\"/>");
    const auto r = impresion.LlamarObjeto(operacion, {QString(), QString(), QString(), QString()});
    // The answer's element exists even when its result is nil, so the caller gets an object and
    // has to test the member `out_` for null before using it.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Hijo(QStringLiteral("out_")), nullptr);
}

// Calls by name that cannot be right are refused before anything is sent: a count of
// parameters other than the operation's, an integer that is no number, an object result asked
// for as a value, an operation the port type lacks.
TEST_F(ServiciosSEUR, WrongCallsAreRefusedBeforeSending)
{
    const seur::WSCrearRecogidaPortType recogidas(kNsRecogidas, ajustes("/r"));
    const seur::ImprimirECBWebServicePortType impresion(kNsImpresion, kNsModelo, ajustes("/i"));
    // Turns the outcome of a call into a number: the kind of a SOAP error, -1 for another error of
    // the program, and -2 when nothing was thrown. A call that wrongly succeeds is thus told apart
    // from one refused with a general error.
    const auto tipoDe = [](auto &&llamada) {
        try {
            llamada();
        } catch (const ErrorSoap &e) {
            EXPECT_FALSE(e.message().isEmpty());
            return int(e.TipoError());
        } catch (const plat::Error &e) {
            EXPECT_FALSE(e.message().isEmpty());
            return -1;
        }
        return -2;
    };
    const int peticion = int(ErrorSoap::Tipo::Peticion);
    // The operation takes four texts and is given one.
    EXPECT_EQ(tipoDe([&] { recogidas.Llamar(QStringLiteral("anularRecogida"), {QString()}); }),
              peticion);
    // The signature is "tiit" and the count of four is right, so the call gets as far as
    // converting "diez" for the integer in1. That conversion fails with a general error, not with
    // a SOAP one, hence -1.
    EXPECT_EQ(tipoDe([&] {
                  impresion.Llamar(QStringLiteral("getLogoImpr"),
                                   {QString(), QStringLiteral("diez"), 1, QString()});
              }),
              -1);
    // The four parameters are right here; what is refused is Llamar itself, because the result of
    // this operation is an object and has to be asked for with LlamarObjeto.
    EXPECT_EQ(tipoDe([&] {
                  impresion.Llamar(QStringLiteral("impresionPDFConECBWS"),
                                   {QString(), QString(), QString(), QString()});
              }),
              peticion);
    EXPECT_EQ(tipoDe([&] { recogidas.Llamar(QStringLiteral("anular"), {}); }), peticion);
    // The server was ready to answer, so an empty list shows that the refusals came before
    // sending.
    EXPECT_TRUE(servidor.requests.isEmpty());
}

// A fault of any of the three services reaches the caller as a SOAP error with its code and
// text; the services declare no fault types.
TEST_F(ServiciosSEUR, FaultReachesTheCaller)
{
    // Replaces the handler of SetUp for this test: whatever is asked, the answer is the same fault
    // with HTTP status 500.
    servidor.handler = [](const HttpTestServer::Request &) {
        return std::optional(soaptest::Xml(
            soaptest::Fallo("soap:Server", "Fallo de la aplicación: usuario no válido"), 500));
    };
    const seur::WSCrearRecogidaPortType recogidas(kNsRecogidas, ajustes("/r"));
    const seur::ImprimirECBWebServicePortType impresion(kNsImpresion, kNsModelo, ajustes("/i"));
    const seur::WSServiciosWebPublicosPortType consultas(kNsConsultas, ajustes("/p"));
    // One call for each service, and each by a different way in: a typed method, an object result
    // and a value by name. The fault must come out alike from all three.
    const std::vector<std::function<void()>> llamadas = {
        [&] { recogidas.crearRecogida(QStringLiteral("<recogida/>")); },
        [&] {
            impresion.LlamarObjeto(QStringLiteral("impresionPDFConECBWS"),
                                   {QString(), QString(), QString(), QString()});
        },
        [&] {
            consultas.Llamar(QStringLiteral("validaUsuarioStr"), {QString(), QString()});
        },
    };
    for (const auto &llamada : llamadas) {
        try {
            llamada();
            // Reached only when the call returned normally. Without it such a call would skip the
            // catch block and pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ErrorSoap &e) {
            EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
            // The code is expected as written in the fault, prefix included.
            EXPECT_EQ(e.CodigoFallo, QStringLiteral("soap:Server"));
            EXPECT_EQ(e.TextoFallo, QStringLiteral("Fallo de la aplicación: usuario no válido"));
            EXPECT_EQ(e.DetalleTipado, nullptr);
        }
    }
    // One request for each call: the errors came from the server's answers, and no call was
    // repeated after its fault.
    EXPECT_EQ(servidor.requests.size(), 3);
}

// The typed pick-up calls put their texts in order.
TEST_F(ServiciosSEUR, PickUpCallsByName)
{
    const seur::WSCrearRecogidaPortType c(kNsRecogidas, ajustes("/r"));
    espacio = kNsRecogidas;
    operacion = QStringLiteral("anularRecogida");
    salida = QStringLiteral("<r:out>ANULADA</r:out>");
    // Four different letters, so that two texts exchanged on the way to in0 to in3 would show in
    // the golden request at the end.
    EXPECT_EQ(c.anularRecogida(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                               QStringLiteral("d")),
              QStringLiteral("ANULADA"));
    // The handler picks up the new operation and result at the next request; the namespace stays,
    // as the client is the same.
    operacion = QStringLiteral("crearRecogidaInternacional");
    salida = QStringLiteral("<r:out>R-1</r:out>");
    EXPECT_EQ(c.crearRecogidaInternacional(QStringLiteral("x")), QStringLiteral("R-1"));
    ASSERT_EQ(servidor.requests.size(), 2);
    // The first of the two requests is the cancelling one.
    EXPECT_EQ(Canonico(servidor.requests.first().body),
              Canonico(soaptest::Sobre(
                  "<anularRecogida xmlns=\"urn:prueba:seur:recogidas\"><in0>a</in0><in1>b</in1>"
                  "<in2>c</in2><in3>d</in3></anularRecogida>")));
}

// The registration: three port types, the five model types under their own names in the model
// namespace; a second run changes nothing.
TEST(SEURRegistro, RegistersThePortTypesAndTheModelTypes)
{
    // The registry is shared by the whole process and may already hold other entries, so the test
    // compares counts before and after and expects no fixed total.
    RegistroSoap &r = RegistroSoap::Global();
    seur::RegistrarSerSEUR();
    seur::RegistrarSerSEURConsultas();
    seur::RegistrarSerSEURRecogidas();
    // Addresses are compared, not contents: the registry must give back the very object that the
    // clients are built from.
    EXPECT_EQ(r.PuertoDe(QStringLiteral("WSCrearRecogidaPortType")),
              &seur::TiposSEURRecogidas().WSCrearRecogidaPortType);
    EXPECT_EQ(r.PuertoDe(QStringLiteral("ImprimirECBWebServicePortType")),
              &seur::TiposSEUR().ImprimirECBWebServicePortType);
    EXPECT_EQ(r.PuertoDe(QStringLiteral("WSServiciosWebPublicosPortType")),
              &seur::TiposSEURConsultas().WSServiciosWebPublicosPortType);
    const auto modelos = seur::TiposSEUR().Registrados();
    // Stops the test on a wrong count, since front() below needs a list that is not empty.
    ASSERT_EQ(modelos.size(), 5u);
    for (const Tipo *t : modelos) {
        EXPECT_EQ(t->Espacio(), seur::kEspacioModelo);
        EXPECT_FALSE(t->ParametroLiteral());
        // The lookup uses the namespace role and the type's name; no service URI is needed for it.
        EXPECT_EQ(r.TipoDe(seur::kEspacioModelo, t->Nombre()), t);
    }
    EXPECT_EQ(modelos.front()->Nombre(), QStringLiteral("ResponseImprOrderPDFConECBWS"));
    EXPECT_EQ(seur::TiposSEURRecogidas().WSCrearRecogidaPortType.Def().Operaciones.size(), 3u);
    EXPECT_EQ(seur::TiposSEUR().ImprimirECBWebServicePortType.Def().Operaciones.size(), 17u);
    // With the 3 and 17 above this makes 49 operations, the number of rows in the table of the
    // main test.
    EXPECT_EQ(seur::TiposSEURConsultas().WSServiciosWebPublicosPortType.Def().Operaciones.size(),
              29u);
    // Taken after the first run and compared after the second, so an entry added twice would raise
    // one of the counts.
    const int puertos = r.NumeroPuertos();
    const int tipos = r.NumeroTipos();
    seur::RegistrarSerSEUR();
    seur::RegistrarSerSEURConsultas();
    seur::RegistrarSerSEURRecogidas();
    EXPECT_EQ(r.NumeroPuertos(), puertos);
    EXPECT_EQ(r.NumeroTipos(), tipos);
}
