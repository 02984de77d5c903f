/*
 * Drives the typed client `b2bSoap` and the two text-only twins against an HTTP server on
 * loopback, then checks both the request that arrived and the value read from the canned answer.
 * The fixture's handler builds each answer from `operacion` and `contenido` at the moment a
 * request comes in, so a test fills them before calling and looks at `servidor.requests`
 * afterwards. Request bodies and XML results go through `Canonico` on both sides before they are
 * compared. Errors raised by the client and faults sent by the service have their own tests. The
 * registration test uses no server and looks only at the tables and the global registry.
 */
#include "modulo_sistema_servicios_web.h"
#include "ser_asm.h"
#include "ser_nacex_asm_llamada.h"
#include "soap_test_support.h"

#include <gtest/gtest.h>

using namespace soap;
using soap::asm_::b2bSoap;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace ser_asm_test {

// The closing slash matters: the expected action is this text followed directly by the operation's
// name. The handler, `PeticionAsm` and the header checks spell the same URI out in full, so a
// change here has to be repeated there.
const QString kNsAsm = QStringLiteral("http://asm.prueba/b2b/");

// A stand-in of the ASM service on loopback: it answers each operation with the canned content
// given for its element "<operation>Response".
class ServicioAsm : public ::testing::Test
{
protected:
    // Installs a handler that reads `operacion` and `contenido` through `this` when a request
    // arrives, not when it is installed, which lets one test change the answer between calls. The
    // response element declares the prefix `r`, so canned contents can use `r:` without declaring
    // it.
    void SetUp() override
    {
        servidor.handler = [this](const HttpTestServer::Request &) {
            return std::optional(soaptest::Xml(
                soaptest::Sobre("<r:" + operacion + "Response xmlns:r=\"http://asm.prueba/b2b/\">" +
                                contenido + "</r:" + operacion + "Response>")));
        };
    }

    // Returns fresh settings by value on each call, so a test may change its copy (another
    // address, a log callback) without touching the other clients.
    AjustesSoap ajustes()
    {
        AjustesSoap a;
        a.Direccion = servidor.url(QStringLiteral("/b2b.asmx")).toString();
        // The test server speaks plain http, over which a password is otherwise refused. Without
        // this permission the cases of `AsociaMatricula` and `PrevisionEnvios` could not reach it.
        a.PermitirHttpLoopback = true;
        return a;
    }

    HttpTestServer servidor;
    // The operation and the content that the next answer is built from. Both must be set before
    // the call; a test that replaces the handler has no use for them.
    QByteArray operacion;
    QByteArray contenido;
};

// The request's golden form: the operation's element and its parameters in the service's
// namespace (a fragment's own elements keep theirs: none here).
QByteArray PeticionAsm(const QByteArray &op, const QByteArray &contenido)
{
    // Declares the prefix `a` on the operation's element, so expected contents write their
    // parameters as `a:uid` and the like. A fragment's own elements carry no prefix and so stay in
    // no namespace.
    return soaptest::Sobre("<a:" + op + " xmlns:a=\"http://asm.prueba/b2b/\">" + contenido +
                           "</a:" + op + ">");
}

} // namespace ser_asm_test
using namespace ser_asm_test;

// Every operation of `b2bSoap`: the golden request, the action made of the namespace URI and the
// operation's name, and the canned answer read back.
TEST_F(ServicioAsm, EveryOperationSendsItsGoldenRequestAndReadsItsAnswer)
{
    // One row of the table. `llamada` wraps a typed method and turns its result into a `QString`,
    // which lets methods with different parameters and result types share the loop below.
    struct Caso
    {
        QByteArray operacion;
        std::function<QString(b2bSoap &)> llamada;
        QByteArray peticion;  // the operation element's content
        QByteArray respuesta; // the response element's content
        QString resultado;
    };
    // The document holds a character outside ASCII, an escaped ampersand and an XML comment, the
    // places where carrying a fragment through could alter it.
    const QString doc = QStringLiteral(
        "<Servicios uidcliente=\"U-1\"><Envio codbarras=\"61\"><Importes>ñ &amp; x</Importes>"
        "</Envio><!-- nota --></Servicios>");
    // The form expected on the wire: ñ as its two UTF-8 bytes, C3 B1, the ampersand still escaped,
    // and no trace of the comment `nota`. `docIn` is in the service's namespace while `Servicios`
    // and its children are in none.
    const QByteArray docIn = "<a:docIn><Servicios uidcliente=\"U-1\"><Envio codbarras=\"61\">"
                             "<Importes>\xc3\xb1 &amp; x</Importes></Envio></Servicios></a:docIn>";
    // A fragment result: its content is handed back as XML text, compared by meaning.
    const auto fragmento = [](const QByteArray &op) {
        // The operation's name is repeated in the attribute `op`, so an answer taken from another
        // row would not match.
        return "<r:" + op + "Result><Respuesta op=\"" + op +
               "\"><Dato>1</Dato></Respuesta></r:" + op + "Result>";
    };
    const auto leido = [](const QByteArray &op) {
        // The same `Respuesta` without its `r:...Result` wrapper, because the client hands back
        // only the content of the result element.
        return Canonico("<Respuesta op=\"" + op + "\"><Dato>1</Dato></Respuesta>");
    };
    const auto texto = [](const QByteArray &op) {
        // For a result declared as plain text: `GrabaSolucion` gives "hecho GrabaSolucion",
        // compared as it is and not through `Canonico`.
        return "<r:" + op + "Result>hecho " + op + "</r:" + op + "Result>";
    };
    // The rows also carry edge values: -32768 and 32767, the limits of `qint16`, for `codPais` and
    // `numEnvios`, a negative `codSolucion`, and texts with angle brackets, which must arrive
    // escaped (`&lt;x/&gt;`) where the same characters in `docIn` would be markup.
    const QList<Caso> casos = {
        {"GrabaServicios", [&](b2bSoap &c) { return Canonico(c.GrabaServicios(doc)); }, docIn,
         fragmento("GrabaServicios"), leido("GrabaServicios")},
        {"Tracking", [&](b2bSoap &c) { return Canonico(c.Tracking(doc)); }, docIn,
         fragmento("Tracking"), leido("Tracking")},
        {"Estado", [&](b2bSoap &c) { return Canonico(c.Estado(doc)); }, docIn, fragmento("Estado"),
         leido("Estado")},
        {"Anula", [&](b2bSoap &c) { return Canonico(c.Anula(doc)); }, docIn, fragmento("Anula"),
         leido("Anula")},
        {"GrabaSolucion",
         [&](b2bSoap &c) {
             return c.GrabaSolucion(QStringLiteral("U-1"), QStringLiteral("61"), -3,
                                    QStringLiteral("Entregar <ya>"));
         },
         "<a:uid>U-1</a:uid><a:codigo>61</a:codigo><a:codSolucion>-3</a:codSolucion>"
         "<a:observaciones>Entregar &lt;ya&gt;</a:observaciones>",
         texto("GrabaSolucion"), QStringLiteral("hecho GrabaSolucion")},
        {"GetManifiesto", [&](b2bSoap &c) { return Canonico(c.GetManifiesto(doc)); }, docIn,
         fragmento("GetManifiesto"), leido("GetManifiesto")},
        {"GetEnvios", [&](b2bSoap &c) { return Canonico(c.GetEnvios(doc)); }, docIn,
         fragmento("GetEnvios"), leido("GetEnvios")},
        {"GetPlazaXCP",
         [&](b2bSoap &c) { return Canonico(c.GetPlazaXCP(-32768, QStringLiteral("48001"))); },
         "<a:codPais>-32768</a:codPais><a:cp>48001</a:cp>", fragmento("GetPlazaXCP"),
         leido("GetPlazaXCP")},
        {"AsociaMatricula",
         [&](b2bSoap &c) {
             return Canonico(c.AsociaMatricula(QStringLiteral("C1"), QStringLiteral("ana"),
                                               QStringLiteral("clave"), QStringLiteral("61"),
                                               QStringLiteral("1234-BCD")));
         },
         "<a:cuenta>C1</a:cuenta><a:usuario>ana</a:usuario><a:password>clave</a:password>"
         "<a:codBarras>61</a:codBarras><a:matricula>1234-BCD</a:matricula>",
         fragmento("AsociaMatricula"), leido("AsociaMatricula")},
        {"PrevisionEnvios",
         [&](b2bSoap &c) {
             return Canonico(c.PrevisionEnvios(QStringLiteral("C1"), QStringLiteral("ana"),
                                               QStringLiteral("clave"), QStringLiteral("T9"), 32767,
                                               QStringLiteral("N")));
         },
         "<a:cuenta>C1</a:cuenta><a:usuario>ana</a:usuario><a:password>clave</a:password>"
         "<a:codTienda>T9</a:codTienda><a:numEnvios>32767</a:numEnvios><a:tipo>N</a:tipo>",
         fragmento("PrevisionEnvios"), leido("PrevisionEnvios")},
        {"TestGrabaServicios",
         [&](b2bSoap &c) { return Canonico(c.TestGrabaServicios(QStringLiteral("<x/>"))); },
         "<a:f>&lt;x/&gt;</a:f>", fragmento("TestGrabaServicios"), leido("TestGrabaServicios")},
        {"EtiquetaEnvio",
         [&](b2bSoap &c) {
             // Labels are compared as hexadecimal, since they hold bytes that are not text. The
             // second answer item, `AAH/`, is the three bytes 00 01 ff, so a result cut at the
             // zero byte would show; the separator also proves that two items came back in order.
             QStringList l;
             for (const QByteArray &b :
                  c.EtiquetaEnvio(QStringLiteral("61"), QStringLiteral("PDF")))
                 l.append(QString::fromLatin1(b.toHex()));
             return l.join(u'|');
         },
         "<a:codigo>61</a:codigo><a:tipoEtiqueta>PDF</a:tipoEtiqueta>",
         "<r:EtiquetaEnvioResult><r:base64Binary>JVBERi0=</r:base64Binary>"
         "<r:base64Binary>AAH/</r:base64Binary></r:EtiquetaEnvioResult>",
         QStringLiteral("255044462d|0001ff")},
        {"GetExp", [&](b2bSoap &c) { return Canonico(c.GetExp(QStringLiteral("U-1"))); },
         "<a:uid>U-1</a:uid>", fragmento("GetExp"), leido("GetExp")},
        {"GetExpCli",
         [&](b2bSoap &c) {
             return Canonico(c.GetExpCli(QStringLiteral("61"), QStringLiteral("U-1")));
         },
         "<a:codigo>61</a:codigo><a:uid>U-1</a:uid>", fragmento("GetExpCli"), leido("GetExpCli")},
    };
    // Ties the table to the port: an operation added without a row here stops the test at once.
    // Only the number is compared, not the names.
    ASSERT_EQ(casos.size(), qsizetype(asm_::TiposAsm().b2bSoap.Def().Operaciones.size()));
    // A single client serves the whole table, so the calls must also work one after another on the
    // same object.
    b2bSoap c(kNsAsm, ajustes());
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.operacion.toStdString());
        // Clearing the record first makes the count of one below refer to this call alone.
        servidor.requests.clear();
        operacion = caso.operacion;
        contenido = caso.respuesta;
        EXPECT_EQ(caso.llamada(c), caso.resultado);
        // An ASSERT and not an EXPECT, because `first()` on an empty list is not allowed.
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        // The double quotes are part of the header's value, so they are compared too.
        EXPECT_EQ(p.header("SOAPAction"), "\"http://asm.prueba/b2b/" + caso.operacion + '"');
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=utf-8");
        EXPECT_EQ(Canonico(p.body), Canonico(PeticionAsm(caso.operacion, caso.peticion)));
    }
}

// The twins, identical to each other: eight operations with text parameters as unqualified
// accessors, no action value, the result under "return" in its own type.
TEST_F(ServicioAsm, HttpTwinsSendTextsWithoutAction)
{
    // `respuesta` is either a whole `return` element or a bare text that the loop wraps.
    // `parametros` gives the names in the order in which the values are passed by position.
    struct Caso
    {
        QByteArray operacion;
        QList<QByteArray> parametros;
        QByteArray respuesta; // the content of "return"
        QVariant resultado;
    };
    // The type of a result comes from the `xsi:type` in the answer: `xsd:int` gives 48,
    // `xsd:boolean` true, and `xsd:long` 12345678901, which does not fit in 32 bits. An answer
    // without that attribute is read as text, and an empty `return` as an empty text.
    // `EtiquetaEnvio` still gives a list of byte strings.
    const QList<Caso> casos = {
        {"GrabaSolucion",
         {"uid", "codigo", "codSolucion", "observaciones"},
         "hecho",
         QStringLiteral("hecho")},
        {"GetPlazaXCP", {"codPais", "cp"}, "<return xsi:type=\"xsd:int\">48</return>", 48},
        {"AsociaMatricula",
         {"cuenta", "usuario", "password", "codBarras", "matricula"},
         "<return xsi:type=\"xsd:string\">ok</return>",
         QStringLiteral("ok")},
        {"PrevisionEnvios",
         {"cuenta", "usuario", "password", "codTienda", "numEnvios", "tipo"},
         "<return xsi:type=\"xsd:boolean\">true</return>",
         true},
        {"TestGrabaServicios", {"f"}, "<return>sin tipo</return>", QStringLiteral("sin tipo")},
        {"EtiquetaEnvio",
         {"codigo", "tipoEtiqueta"},
         "<return><base64Binary>AAH/</base64Binary></return>",
         QVariantList{QByteArray("\x00\x01\xff", 3)}},
        {"GetExp",
         {"uid"},
         "<return xsi:type=\"xsd:long\">12345678901</return>",
         qint64(12345678901)},
        {"GetExpCli", {"codigo", "uid"}, "<return/>", QString()},
    };
    for (const Puerto *twin : {&asm_::TiposAsm().b2bHttpGet, &asm_::TiposAsm().b2bHttpPost}) {
        ASSERT_EQ(casos.size(), qsizetype(twin->Def().Operaciones.size()));
        const ClienteSoap c = asm_::ClienteHttp(*twin, kNsAsm, ajustes());
        for (const Caso &caso : casos) {
            SCOPED_TRACE(twin->Nombre().toStdString() + ' ' + caso.operacion.toStdString());
            servidor.requests.clear();
            operacion = caso.operacion;
            // A value such as "hecho" becomes `<return>hecho</return>`; one that starts with `<`
            // is already an element and stays as it is.
            contenido = caso.respuesta.startsWith('<') ? caso.respuesta
                                                       : "<return>" + caso.respuesta + "</return>";
            // Adds the declarations that `xsi:type` and `xsd:` need to be valid in the answer.
            // Closing tags are untouched, since `</return` does not contain `<return`.
            contenido.replace("<return", "<return xmlns:xsi=\"http://www.w3.org/2001/"
                                         "XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/"
                                         "2001/XMLSchema\"");
            QVariantList argumentos;
            QByteArray peticion;
            for (const QByteArray &p : caso.parametros) {
                // Each value is made from its parameter's name, `uid` giving "uid-v", so two
                // swapped arguments show in the body. Even `codPais` travels as the text
                // "codPais-v", because the twins declare no numbers.
                argumentos.append(QString::fromLatin1(p) + QStringLiteral("-v"));
                peticion += '<' + p + '>' + p + "-v</" + p + '>';
            }
            EXPECT_EQ(posicional::Valor(c, QString::fromLatin1(caso.operacion), argumentos),
                      caso.resultado);
            ASSERT_EQ(servidor.requests.size(), 1);
            const auto &p = servidor.requests.first();
            // The header is still sent, holding a pair of quotes with nothing between them.
            EXPECT_EQ(p.header("SOAPAction"), "\"\"");
            EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=utf-8");
            EXPECT_EQ(Canonico(p.body),
                      Canonico(soaptest::Sobre("<a:" + caso.operacion +
                                               " xmlns:a=\"http://asm.prueba/b2b/\">" + peticion +
                                               "</a:" + caso.operacion + ">")));
        }
    }
}

// The password of the forecast and plate operations is a credential: refused over plain http
// to a real host (nothing sent), masked in the log.
TEST_F(ServicioAsm, PasswordIsACredential)
{
    AjustesSoap a = ajustes();
    // The address is no longer loopback while `PermitirHttpLoopback` stays true, which shows that
    // the permission does not extend to other hosts.
    a.Direccion = QStringLiteral("http://asm.prueba/b2b.asmx");
    try {
        b2bSoap(kNsAsm, a).AsociaMatricula(QStringLiteral("C1"), QStringLiteral("ana"),
                                           QStringLiteral("clave-secreta"), QStringLiteral("61"),
                                           QStringLiteral("M"));
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Peticion);
    }
    QStringList registro;
    a = ajustes();
    // The callback writes to the local `registro`, which outlives the temporary client that calls
    // it.
    a.Registro = [&registro](const QString &texto) { registro.append(texto); };
    operacion = "PrevisionEnvios";
    // The response element comes back without any result. The call must accept that, as the result
    // may be left out.
    contenido = "";
    b2bSoap(kNsAsm, a).PrevisionEnvios(QStringLiteral("C1"), QStringLiteral("ana"),
                                       QStringLiteral("clave-secreta"), QStringLiteral("T"), 1,
                                       QStringLiteral("N"));
    ASSERT_EQ(servidor.requests.size(), 1);
    // The password does travel in the real body; only the logged copy hides it. The check that
    // follows looks at the first log entry.
    EXPECT_TRUE(servidor.requests.first().body.contains("clave-secreta"));
    ASSERT_FALSE(registro.isEmpty());
    EXPECT_FALSE(registro.first().contains(QStringLiteral("clave-secreta")));
    // Masking must not reach the other fields. Two spellings are accepted so that the check does
    // not depend on the prefix the client picks.
    EXPECT_TRUE(registro.first().contains(QStringLiteral("<usuario>ana</usuario>")) ||
                registro.first().contains(QStringLiteral(":usuario>ana<")));
}

// A label format the enumeration does not have is refused before anything is sent.
TEST_F(ServicioAsm, UnknownLabelFormatIsRefused)
{
    EXPECT_THROW(
        b2bSoap(kNsAsm, ajustes()).EtiquetaEnvio(QStringLiteral("61"), QStringLiteral("GIF")),
        plat::Error);
    EXPECT_TRUE(servidor.requests.isEmpty());
}

// A fault of the service reaches the caller as a SOAP error with its code and text.
TEST_F(ServicioAsm, FaultReachesTheCaller)
{
    // Replaces the handler of `SetUp` with one that answers status 500, as SOAP 1.1 does for
    // faults. The client must therefore read the body of a failed response and not stop at the
    // status.
    servidor.handler = [](const HttpTestServer::Request &) {
        return std::optional(soaptest::Xml(
            soaptest::Fallo("soap:Server", "Server was unable to process request. ---&gt; "
                                           "Formato de docIn incorrecto"),
            500));
    };
    try {
        b2bSoap(kNsAsm, ajustes()).GrabaServicios(QStringLiteral("<Servicios/>"));
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        // `Fallo` marks an error reported by the service, as opposed to the `Peticion` of a
        // request refused on this side.
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
        EXPECT_EQ(e.CodigoFallo, QStringLiteral("soap:Server"));
        EXPECT_TRUE(e.TextoFallo.endsWith(QStringLiteral("Formato de docIn incorrecto")));
    }
}

// The registration: three port types once; the named types in their order, the fragment types
// "docIn2" to "docIn6" and the reserved word `string_` under their XML names.
TEST(RegistroAsm, RegistersPortTypesAndNamedTypes)
{
    // Registers all the clients first, so that the count taken next already includes these ports
    // and a further `RegistrarSerASM` has to leave it unchanged.
    RegistrarClientesSoap();
    const int puertos = RegistroSoap::Global().NumeroPuertos();
    asm_::RegistrarSerASM();
    EXPECT_EQ(RegistroSoap::Global().NumeroPuertos(), puertos);
    const asm_::Tipos &t = asm_::TiposAsm();
    // Pointers are compared: the registry must give back the very tables held by `TiposAsm`, not
    // copies of them.
    EXPECT_EQ(RegistroSoap::Global().PuertoDe(QStringLiteral("b2bSoap")), &t.b2bSoap);
    EXPECT_EQ(RegistroSoap::Global().PuertoDe(QStringLiteral("b2bHttpGet")), &t.b2bHttpGet);
    EXPECT_EQ(RegistroSoap::Global().PuertoDe(QStringLiteral("b2bHttpPost")), &t.b2bHttpPost);
    EXPECT_EQ(t.b2bSoap.Def().Operaciones.size(), 14u);

    QStringList registrados;
    // Each type is written as "internal name=XML name". Internal names are unique while XML names
    // repeat: `docIn` and `docIn2` both travel as `docIn`.
    for (const TipoSimple *s : t.Registrados())
        registrados.append(s->Nombre + u'=' + s->Xml());
    // The order is part of the check. The list is the 18 fragments plus the two byte-string lists
    // in front and `string_`, which sits between `docIn5` and `docIn6`: 21 names.
    EXPECT_EQ(
        registrados.join(u' '),
        QStringLiteral(
            "ArrayOfBase64Binary2=ArrayOfBase64Binary ArrayOfBase64Binary=ArrayOfBase64Binary "
            "docIn=docIn EstadoResult=EstadoResult TrackingResult=TrackingResult "
            "GrabaServiciosResult=GrabaServiciosResult docIn2=docIn GetExpResult=GetExpResult "
            "GetExpCliResult=GetExpCliResult PrevisionEnviosResult=PrevisionEnviosResult "
            "TestGrabaServiciosResult=TestGrabaServiciosResult "
            "AsociaMatriculaResult=AsociaMatriculaResult docIn3=docIn docIn4=docIn "
            "GetManifiestoResult=GetManifiestoResult GetEnviosResult=GetEnviosResult "
            "GetPlazaXCPResult=GetPlazaXCPResult AnulaResult=AnulaResult docIn5=docIn "
            "string_=string docIn6=docIn"));
    EXPECT_EQ(t.Fragmentos.size(), 18u);
    QStringList etiquetas;
    // Joins the internal names, so a format that is added, dropped or moved changes the text
    // compared below.
    for (const auto &[interno, xml] : t.TiposEtiqueta.Valores)
        etiquetas.append(interno);
    EXPECT_EQ(etiquetas.join(u','), QStringLiteral("EPL,DPL,JPG,PNG,PDF,XML"));
    EXPECT_EQ(t.TiposEtiqueta.Xml(QStringLiteral("PDF")), QStringLiteral("PDF"));
}
