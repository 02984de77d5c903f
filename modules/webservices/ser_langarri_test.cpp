/*
 * Tests the Langarri SOAP clients against a loopback HTTP server, and the registration of their
 * port types and types. A test sets `operacion` and `contenido` and makes a call; the fixture's
 * handler wraps that content in an envelope, and the recorded request is compared with one built
 * by PeticionLangarri. Both values must be set before the call, since the handler reads them when
 * the request arrives. The SOAP port type and its two HTTP twins run through tables with one row
 * per operation, and the table length is checked against the port definition. Further tests cover
 * refusals, a service fault and the registry.
 */
#include "modulo_sistema_servicios_web.h"
#include "ser_langarri.h"
#include "ser_nacex_asm_llamada.h"
#include "soap_test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace soap;
using soap::langarri::WSIntegracionesLangarriSoap;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace ser_langarri_test {

// The same URI is written out by hand in the fixture's handler, in PeticionLangarri and in the
// expected SOAPAction, so a change here has to be made there too. It ends in a slash, which lets
// an action be formed by appending the operation's name.
const QString kNsLangarri = QStringLiteral("http://langarri.prueba/WSIntegracionesLangarri/");

// A stand-in of the Langarri service on loopback: it answers each operation with the canned
// content given for its element "<operation>Response".
class ServicioLangarri : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda holds `this` and reads the members afresh for each request, so one handler
        // serves all the rows of a table. With `operacion` set to BorrarEnvio, the answer's
        // element is r:BorrarEnvioResponse.
        servidor.handler = [this](const HttpTestServer::Request &) {
            return std::optional(soaptest::Xml(soaptest::Sobre(
                "<r:" + operacion +
                "Response xmlns:r=\"http://langarri.prueba/WSIntegracionesLangarri/\">" +
                contenido + "</r:" + operacion + "Response>")));
        };
    }

    AjustesSoap ajustes()
    {
        AjustesSoap a;
        // The address is asked of the running server, so it leads back to this fixture's own
        // instance.
        a.Direccion = servidor.url(QStringLiteral("/WSIntegracionesLangarri.asmx")).toString();
        // The calls carry a key, which is refused over plain http to a real host; this setting
        // opens the exception for the loopback server that the tests need.
        a.PermitirHttpLoopback = true;
        return a;
    }

    HttpTestServer servidor;
    QByteArray operacion;
    QByteArray contenido;
};

// Builds the expected request: the operation element is bound to the service namespace through the
// prefix `a`. Parameters written with `a:` are therefore qualified, and those written without a
// prefix belong to no namespace, which is the difference between the SOAP port type and its twins.
QByteArray PeticionLangarri(const QByteArray &op, const QByteArray &contenido)
{
    return soaptest::Sobre("<a:" + op +
                           " xmlns:a=\"http://langarri.prueba/WSIntegracionesLangarri/\">" +
                           contenido + "</a:" + op + ">");
}

// The recipient's e-mail is wEMAILD, not wEMAILDES.
const QStringList kGrabarEnvio = {
    QStringLiteral("wCODCliente"),    QStringLiteral("wCodDepartamento"),
    QStringLiteral("wArticulo"),      QStringLiteral("wREFALB"),
    QStringLiteral("wFECALB"),        QStringLiteral("wTIPALB"),
    QStringLiteral("wOBSALB"),        QStringLiteral("wNOMREM"),
    QStringLiteral("wCPREM"),         QStringLiteral("wPOBREM"),
    QStringLiteral("wPROREM"),        QStringLiteral("wPaisesREM"),
    QStringLiteral("wVIAREM"),        QStringLiteral("wDIRREM"),
    QStringLiteral("wNUMREM"),        QStringLiteral("wPISOREM"),
    QStringLiteral("wTLFREM"),        QStringLiteral("wMOVILREM"),
    QStringLiteral("wEMAILREM"),      QStringLiteral("wOBSREM"),
    QStringLiteral("wNOMDES"),        QStringLiteral("wCPDES"),
    QStringLiteral("wPOBDES"),        QStringLiteral("wPRODES"),
    QStringLiteral("wPaisesDES"),     QStringLiteral("wVIADES"),
    QStringLiteral("wDIRDES"),        QStringLiteral("wNUMDES"),
    QStringLiteral("wPISODES"),       QStringLiteral("wTLFDES"),
    QStringLiteral("wMOVILDES"),      QStringLiteral("wEMAILD"),
    QStringLiteral("wDNIDES"),        QStringLiteral("wBUL"),
    QStringLiteral("wKIL"),           QStringLiteral("wPESOVOL"),
    QStringLiteral("wALTO"),          QStringLiteral("wANCHO"),
    QStringLiteral("wLARGO"),         QStringLiteral("wSABADO"),
    QStringLiteral("wCONRETORNO"),    QStringLiteral("wPDBIDO"),
    QStringLiteral("wANTICIPO"),      QStringLiteral("wREEMB"),
    QStringLiteral("wVALMER"),        QStringLiteral("wGESTDES"),
    QStringLiteral("wGESTREM"),       QStringLiteral("wCOCLI"),
    QStringLiteral("wHORAINI"),       QStringLiteral("wHORAFIN"),
    QStringLiteral("wHORAINITARDES"), QStringLiteral("wHORAFINTARDES"),
    QStringLiteral("wNoApilable"),    QStringLiteral("wDAC"),
    QStringLiteral("wTipoMercancia"), QStringLiteral("wIgnorarErrores"),
    QStringLiteral("wUsuario"),       QStringLiteral("wClave"),
};

} // namespace ser_langarri_test
using namespace ser_langarri_test;

// Every operation of the SOAP port type: the golden request, the action made of the namespace
// URI and the operation's name, and the canned answer read back.
TEST_F(ServicioLangarri, EveryOperationSendsItsGoldenRequestAndReadsItsAnswer)
{
    // Pins the length of the hand-written list first, so that a name lost from it is reported as
    // such and not as a mismatch with the client's own list.
    ASSERT_EQ(kGrabarEnvio.size(), 58);
    // The comparison covers order as well as names. GrabarEnvio takes its texts as one positional
    // list, so two swapped names would send values under the wrong elements.
    EXPECT_EQ(langarri::ParametrosGrabarEnvio(), kGrabarEnvio);
    struct Caso
    {
        QByteArray operacion;
        // Each call is reduced to a text, so that dates, plain texts and XML fragments can share
        // one table and one comparison.
        std::function<QString(WSIntegracionesLangarriSoap &)> llamada;
        QByteArray peticion;  // the operation element's content
        QByteArray respuesta; // the response element's content
        QString resultado;
    };
    QStringList valores;
    QByteArray envio;
    for (const QString &p : kGrabarEnvio) {
        // Each value is its parameter's name without the leading `w` plus a middle dot: wBUL gets
        // "BUL·". A value sent under the wrong name shows up at once, and the dot tests a
        // character outside ASCII.
        valores.append(p.mid(1) + QStringLiteral("·"));
        // The expected bytes spell the dot as C2 B7, its UTF-8 form, matching the charset
        // announced in the request. The hexadecimal escape ends at `<`, which is not a hexadecimal
        // digit.
        envio +=
            "<a:" + p.toLatin1() + '>' + p.mid(1).toLatin1() + "\xc2\xb7</a:" + p.toLatin1() + '>';
    }
    const QByteArray credenciales = "<a:wUsuario>ana</a:wUsuario><a:wClave>k</a:wClave>";
    // The result is an XML element and not a text. The operation's name goes into the `op`
    // attribute, so an answer left over from another row could not pass for the right one.
    const auto fragmento = [](const QByteArray &op) {
        return "<r:" + op + "Result><Etiquetas op=\"" + op +
               "\"><ZPL>^XA</ZPL></Etiquetas></r:" + op + "Result>";
    };
    // Only the inner Etiquetas element is expected back, without the Result element around it.
    const auto leido = [](const QByteArray &op) {
        return Canonico("<Etiquetas op=\"" + op + "\"><ZPL>^XA</ZPL></Etiquetas>");
    };
    const QString ana = QStringLiteral("ana");
    const QString k = QStringLiteral("k");
    const QList<Caso> casos = {
        {"ObtenerFechaHora",
         [](WSIntegracionesLangarriSoap &c) {
             // Converting to UTC keeps the expectation independent of the machine's time zone:
             // 21:05:09+01:00 in the answer becomes 20:05:09Z.
             return c.ObtenerFechaHora().toUTC().toString(Qt::ISODate);
         },
         "", "<r:ObtenerFechaHoraResult>2026-12-16T21:05:09+01:00</r:ObtenerFechaHoraResult>",
         QStringLiteral("2026-12-16T20:05:09Z")},
        {"GrabarEnvio",
         [&](WSIntegracionesLangarriSoap &c) { return Canonico(c.GrabarEnvio(valores)); }, envio,
         fragmento("GrabarEnvio"), leido("GrabarEnvio")},
        {"BorrarEnvio",
         [&](WSIntegracionesLangarriSoap &c) {
             // The angle brackets in the reference check escaping: "R<1>" has to travel as
             // R&lt;1&gt;.
             return c.BorrarEnvio(QStringLiteral("A1"), QStringLiteral("R<1>"), ana, k);
         },
         "<a:wAlbaran>A1</a:wAlbaran><a:wReferenciaAlbaran>R&lt;1&gt;</a:wReferenciaAlbaran>" +
             credenciales,
         "<r:BorrarEnvioResult>Borrado</r:BorrarEnvioResult>", QStringLiteral("Borrado")},
        {"EtiquetaEnvio",
         [&](WSIntegracionesLangarriSoap &c) {
             // The null reference is expected as an empty element and not as a missing one, so
             // both parameters stay present in the request.
             return Canonico(c.EtiquetaEnvio(QStringLiteral("A1"), QString(), ana, k));
         },
         "<a:wAlbaran>A1</a:wAlbaran><a:wReferenciaAlbaran/>" + credenciales,
         fragmento("EtiquetaEnvio"), leido("EtiquetaEnvio")},
        {"EtiquetasEnviosMasivas",
         [&](WSIntegracionesLangarriSoap &c) {
             return Canonico(
                 c.EtiquetasEnviosMasivas(QStringLiteral("A1"), QStringLiteral("A9"), ana, k));
         },
         "<a:wAlbaranDesde>A1</a:wAlbaranDesde><a:wAlbaranHasta>A9</a:wAlbaranHasta>" +
             credenciales,
         fragmento("EtiquetasEnviosMasivas"), leido("EtiquetasEnviosMasivas")},
    };
    // An operation added to the port type without a row here stops the test, which keeps the table
    // complete.
    ASSERT_EQ(
        casos.size(),
        qsizetype(langarri::TiposLangarri().WSIntegracionesLangarriSoap.Def().Operaciones.size()));
    WSIntegracionesLangarriSoap c(kNsLangarri, ajustes());
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.operacion.toStdString());
        // Emptying the record before each call makes the later size check count this row's
        // requests alone.
        servidor.requests.clear();
        operacion = caso.operacion;
        contenido = caso.respuesta;
        EXPECT_EQ(caso.llamada(c), caso.resultado);
        // This has to be an ASSERT, because the next line takes the first request and the list
        // must not be empty there.
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        // The quotation marks are part of the header's value, so they are part of the expectation.
        EXPECT_EQ(p.header("SOAPAction"),
                  "\"http://langarri.prueba/WSIntegracionesLangarri/" + caso.operacion + '"');
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=utf-8");
        // Both sides go through Canonico, so the comparison is between canonical forms and not
        // between raw bytes.
        EXPECT_EQ(Canonico(p.body), Canonico(PeticionLangarri(caso.operacion, caso.peticion)));
    }
}

// The twins, identical to each other: the five operations with text parameters as unqualified
// accessors, no action value, the result under "return" in its own type.
TEST_F(ServicioLangarri, HttpTwinsSendTextsWithoutAction)
{
    struct Caso
    {
        QByteArray operacion;
        QStringList parametros;
        QByteArray respuesta; // the content of the response element
        // A QVariant, because the twins return a result in its own type: the rows expect a date,
        // texts, an integer and an invalid value.
        QVariant resultado;
    };
    const QStringList etiqueta = {QStringLiteral("wAlbaran"), QStringLiteral("wReferenciaAlbaran"),
                                  QStringLiteral("wUsuario"), QStringLiteral("wClave")};
    const QByteArray xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    // Two rows name the type of their result with xsi:type, so "0" marked as xsd:int has to arrive
    // as the integer 0. The date carries no such mark and must still be read as a QDateTime. The
    // last row answers with an empty response element, for which an invalid QVariant is expected.
    const QList<Caso> casos = {
        {"ObtenerFechaHora",
         {},
         "<return>2026-12-16T21:05:09Z</return>",
         QDateTime(QDate(2026, 12, 16), QTime(21, 5, 9), QTimeZone::utc())},
        {"GrabarEnvio", kGrabarEnvio, "<return" + xsi + " xsi:type=\"xsd:string\">E-1</return>",
         QStringLiteral("E-1")},
        {"BorrarEnvio", etiqueta, "<return>Borrado</return>", QStringLiteral("Borrado")},
        {"EtiquetaEnvio", etiqueta, "<return" + xsi + " xsi:type=\"xsd:int\">0</return>", 0},
        {"EtiquetasEnviosMasivas",
         {QStringLiteral("wAlbaranDesde"), QStringLiteral("wAlbaranHasta"),
          QStringLiteral("wUsuario"), QStringLiteral("wClave")},
         "",
         QVariant()},
    };
    const langarri::Tipos &t = langarri::TiposLangarri();
    // Both twins run the same table with the same expectations, which is what holds them identical
    // to each other.
    for (const Puerto *twin :
         {&t.WSIntegracionesLangarriHttpGet, &t.WSIntegracionesLangarriHttpPost}) {
        ASSERT_EQ(casos.size(), qsizetype(twin->Def().Operaciones.size()));
        const ClienteSoap c = langarri::ClienteHttp(*twin, kNsLangarri, ajustes());
        for (const Caso &caso : casos) {
            SCOPED_TRACE(twin->Nombre().toStdString() + ' ' + caso.operacion.toStdString());
            servidor.requests.clear();
            operacion = caso.operacion;
            contenido = caso.respuesta;
            QVariantList argumentos;
            QByteArray peticion;
            for (const QString &p : caso.parametros) {
                // The value repeats the parameter's name, as in wAlbaran-v under wAlbaran, so
                // arguments that change places are noticed. The expected element is built in the
                // same pass and in the same order.
                argumentos.append(p + QStringLiteral("-v"));
                peticion += '<' + p.toLatin1() + '>' + p.toLatin1() + "-v</" + p.toLatin1() + '>';
            }
            EXPECT_EQ(posicional::Valor(c, QString::fromLatin1(caso.operacion), argumentos),
                      caso.resultado);
            ASSERT_EQ(servidor.requests.size(), 1);
            const auto &p = servidor.requests.first();
            // The header is expected to be present with an empty quoted value, and not to be left
            // out.
            EXPECT_EQ(p.header("SOAPAction"), "\"\"");
            EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=utf-8");
            EXPECT_EQ(Canonico(p.body), Canonico(PeticionLangarri(caso.operacion, peticion)));
        }
    }
}

// The key is a credential: refused over plain http to a real host, also through a twin; a
// shipment with a text missing is refused; nothing is sent.
TEST_F(ServicioLangarri, KeyIsACredentialAndShipmentNeedsEveryText)
{
    AjustesSoap a = ajustes();
    // The loopback permission stays on in these settings, yet the host is not a loopback one; the
    // permission must not extend to it.
    a.Direccion = QStringLiteral("http://langarri.prueba/WSIntegracionesLangarri.asmx");
    const QString ana = QStringLiteral("ana");
    EXPECT_THROW(WSIntegracionesLangarriSoap(kNsLangarri, a)
                     .BorrarEnvio(QStringLiteral("A1"), QString(), ana, QStringLiteral("k")),
                 ErrorSoap);
    EXPECT_THROW(posicional::Valor(
                     langarri::ClienteHttp(
                         langarri::TiposLangarri().WSIntegracionesLangarriHttpPost, kNsLangarri, a),
                     QStringLiteral("BorrarEnvio"),
                     {QStringLiteral("A1"), QString(), ana, QStringLiteral("k")}),
                 ErrorSoap);
    // Dropping the last name leaves 57 texts where 58 are needed. The names themselves serve as
    // values here, since only their number matters.
    QStringList corto = kGrabarEnvio;
    corto.removeLast();
    EXPECT_THROW(WSIntegracionesLangarriSoap(kNsLangarri, ajustes()).GrabarEnvio(corto), ErrorSoap);
    // The short shipment is the call aimed at this server, so an empty record shows that it was
    // refused before sending.
    EXPECT_TRUE(servidor.requests.isEmpty());
}

// A fault of the service reaches the caller as a SOAP error with its code and text.
TEST_F(ServicioLangarri, FaultReachesTheCaller)
{
    // Replaces the handler installed by SetUp for this test: the answer is a fault envelope with
    // HTTP status 500, and it still has to be read as a SOAP fault.
    servidor.handler = [](const HttpTestServer::Request &) {
        return std::optional(
            soaptest::Xml(soaptest::Fallo("soap:Client", "Usuario o clave no válidos"), 500));
    };
    try {
        WSIntegracionesLangarriSoap(kNsLangarri, ajustes())
            .EtiquetaEnvio(QStringLiteral("A1"), QString(), QStringLiteral("ana"),
                           QStringLiteral("k"));
        // Reached when the call returns normally; without it, a fault that raised no error would
        // let the test pass.
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
        EXPECT_EQ(e.CodigoFallo, QStringLiteral("soap:Client"));
        // The accented letter also checks that the fault's text is decoded properly.
        EXPECT_EQ(e.TextoFallo, QStringLiteral("Usuario o clave no válidos"));
    }
}

// The registration: three port types once; the named types in their order, the reserved word
// `string_` under its XML name; "ObtenerFechaHoraResult" the one result without the optional
// mark.
TEST(RegistroLangarri, RegistersPortTypesAndNamedTypes)
{
    RegistrarClientesSoap();
    const int puertos = RegistroSoap::Global().NumeroPuertos();
    // Registering a second time must not change the number of port types, so the count is taken
    // before and compared after.
    langarri::RegistrarSerLANGARRI();
    EXPECT_EQ(RegistroSoap::Global().NumeroPuertos(), puertos);
    const langarri::Tipos &t = langarri::TiposLangarri();
    // The comparison is by address: the registry has to return the very port objects that
    // TiposLangarri holds, not equal copies.
    for (const Puerto *p : {&t.WSIntegracionesLangarriSoap, &t.WSIntegracionesLangarriHttpGet,
                            &t.WSIntegracionesLangarriHttpPost})
        EXPECT_EQ(RegistroSoap::Global().PuertoDe(p->Nombre()), p);
    QStringList registrados;
    // Each type is written as its name, an equals sign and its XML name, so the single comparison
    // below checks order and both names; `string_=string` is the pair where they differ.
    for (const TipoSimple *s : t.Registrados())
        registrados.append(s->Nombre + u'=' + s->Xml());
    EXPECT_EQ(registrados.join(u' '),
              QStringLiteral("EtiquetasEnviosMasivasResult=EtiquetasEnviosMasivasResult "
                             "GrabarEnvioResult=GrabarEnvioResult string_=string "
                             "EtiquetaEnvioResult=EtiquetaEnvioResult dateTime=dateTime"));
    QStringList opcionales;
    // Looks at the first return member of each operation, so every operation of this port type
    // must have at least one.
    for (const Operacion &op : t.WSIntegracionesLangarriSoap.Def().Operaciones)
        opcionales.append(op.Retorno.front().Xml() + u'=' +
                          (op.Retorno.front().Tiene(Opcional) ? u'1' : u'0'));
    EXPECT_EQ(opcionales.join(u' '),
              QStringLiteral("ObtenerFechaHoraResult=0 GrabarEnvioResult=1 BorrarEnvioResult=1 "
                             "EtiquetaEnvioResult=1 EtiquetasEnviosMasivasResult=1"));
}
