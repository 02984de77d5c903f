/*
 * Tests the NACEX client against an HTTP server on loopback that wraps canned content in the
 * response element of the expected operation. The main test runs a handwritten table through the
 * client and compares each request with its golden XML and each answer with the expected texts.
 * The others cover empty lists, refused arguments, masked passwords, service faults and the
 * registration. A test sets `operacion`, and `contenido` where it matters, before the call,
 * because the server reads both when it answers.
 */
#include "modulo_sistema_servicios_web.h"
#include "ser_nacex.h"
#include "soap_test_support.h"

#include <gtest/gtest.h>

using namespace soap;
using soap::nacex::nacexwsSEI;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace ser_nacex_test {

// A stand-in of the NACEX service on loopback: it answers each operation with the canned
// content given for its element "<operation>Response".
class ServicioNacex : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda captures the fixture and not copies of its fields, so a test can change the
        // operation and the content between two calls without installing a new handler.
        servidor.handler = [this](const HttpTestServer::Request &) {
            return std::optional(soaptest::Xml(
                soaptest::Sobre("<ns0:" + operacion + "Response xmlns:ns0=\"urn:soap/types\">" +
                                contenido + "</ns0:" + operacion + "Response>")));
        };
    }

    // The local server speaks plain http, over which a marked password is not normally sent;
    // PermitirHttpLoopback makes the exception for this machine.
    nacexwsSEI cliente()
    {
        AjustesSoap a;
        a.Direccion = servidor.url(QStringLiteral("/nacex_ws/soap")).toString();
        a.PermitirHttpLoopback = true;
        return nacexwsSEI(a);
    }

    // The fixture is created anew for each test, so no requests carry over from another one.
    // Within a test they pile up until cleared.
    HttpTestServer servidor;
    // Has to name the operation being called, since it forms the name of the response element.
    QByteArray operacion;
    // The XML inside the response element; left empty, it gives an answer without a result.
    QByteArray contenido;
};

// S(2) gives <String_2>t2</String_2>, the element expected for the argument t(2). The number in
// the text shows a swap of two parameters.
QByteArray S(int n)
{
    const QByteArray e = "String_" + QByteArray::number(n);
    return '<' + e + ">t" + QByteArray::number(n) + "</" + e + '>';
}

// The value is seven times the position: I(2) holds 14 and I(3) holds 21, which is why the table
// passes 14, 21 and 28 as integers.
QByteArray I(int n)
{
    const QByteArray e = "Integer_" + QByteArray::number(n);
    return '<' + e + '>' + QByteArray::number(n * 7) + "</" + e + '>';
}

// The list argument of the table: three entries, one of them empty.
QByteArray A(int n)
{
    const QByteArray e = "arrayOfString_" + QByteArray::number(n);
    // The bytes c3 b1 are "ñ" in UTF-8, and the markup characters are escaped as they must be on
    // the wire. The empty entry still has its own element, so the list keeps its length of three.
    return '<' + e + ">a</" + e + "><" + e + ">\xc3\xb1 &amp; &lt;b&gt;</" + e + "><" + e + "/>";
}

QString t(int n)
{
    return QStringLiteral("t%1").arg(n);
}

} // namespace ser_nacex_test
using namespace ser_nacex_test;

// Every operation: the request compared with its golden form (the operation's element in the
// target namespace, every parameter unqualified, lists repeated without a wrapper), no action
// value, UTF-8; the answer's list collected from its own return element only.
TEST_F(ServicioNacex, EveryOperationSendsItsGoldenRequestAndReadsItsAnswer)
{
    // One row per operation: what the caller passes, what must be sent and which element holds the
    // answer. The rows are spelled out rather than derived from the client's own table, so a wrong
    // letter or result kind there shows up as a difference here.
    struct Caso
    {
        QByteArray operacion;
        QVariantList argumentos;
        QByteArray peticion; // the operation element's content
        QByteArray retorno;  // "return" or "result"
    };
    // The same three entries that A() writes as XML: a plain text, one that needs encoding and
    // escaping, and an empty one.
    const QStringList lista = {QStringLiteral("a"), QStringLiteral("ñ & <b>"), QString()};
    const QList<Caso> casos = {
        {"authDevolucion", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getPueblos", {t(1), t(2), t(3), t(4)}, S(1) + S(2) + S(3) + S(4), "result"},
        {"_cancelExpedicion", {lista}, A(1), "return"},
        {"getInfoEnvioRef", {t(1), t(2), t(3), t(4)}, S(1) + S(2) + S(3) + S(4), "result"},
        {"getValoracion", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getReembolso", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getEtiquetaBultosRef",
         {t(1), 14, 21, t(4), t(5), t(6)},
         S(1) + I(2) + I(3) + S(4) + S(5) + S(6),
         "result"},
        {"getEtiqueta2",
         {t(1), t(2), t(3), t(4), t(5)},
         S(1) + S(2) + S(3) + S(4) + S(5),
         "result"},
        {"cancelExpedicion", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"_getInfoEnvio", {t(1), t(2), t(3), t(4)}, S(1) + S(2) + S(3) + S(4), "result"},
        {"getInfoEntrega",
         {t(1), t(2), t(3), t(4), t(5), t(6), t(7)},
         S(1) + S(2) + S(3) + S(4) + S(5) + S(6) + S(7),
         "result"},
        {"_getPuntoEntregaGPS", {lista}, A(1), "return"},
        {"_getCBRef", {t(1), t(2)}, S(1) + S(2), "result"},
        {"_getExpeCodigo", {}, "", "result"},
        {"_getEtiqueta2", {t(1), t(2), t(3)}, S(1) + S(2) + S(3), "result"},
        {"getPuntoEntregaGPS", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getDoc", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getCodigosReferencia", {t(1), t(2), t(3)}, S(1) + S(2) + S(3), "result"},
        {"_getAgencia3", {t(1), t(2), t(3)}, S(1) + S(2) + S(3), "result"},
        {"getEtiquetaBultos",
         {t(1), 14, 21, t(4), t(5), t(6)},
         S(1) + I(2) + I(3) + S(4) + S(5) + S(6),
         "result"},
        {"_getEstadoExpedicion2",
         {t(1), t(2), t(3), t(4), t(5)},
         S(1) + S(2) + S(3) + S(4) + S(5),
         "result"},
        {"getEstadoExpedicion2",
         {t(1), t(2), t(3), t(4), t(5), t(6), t(7)},
         S(1) + S(2) + S(3) + S(4) + S(5) + S(6) + S(7),
         "result"},
        {"putExpedicion", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"putExpedicion2", {t(1), t(2), t(3), lista}, S(1) + S(2) + S(3) + A(4), "return"},
        {"_getReembolso", {lista}, A(1), "return"},
        {"_login", {t(1), t(2)}, S(1) + S(2), "return"},
        {"_addBulto", {lista}, A(1), "return"},
        {"_getPueblos", {t(1), t(2)}, S(1) + S(2), "result"},
        {"_getHistoricoExpedicion", {lista}, A(1), "return"},
        {"_getEtiquetaRefControlBulto", {t(1), t(2)}, S(1) + S(2), "result"},
        {"getListadoExpediciones", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getExpeCodigo", {t(1), t(2)}, S(1) + S(2), "result"},
        {"getEtiquetaRefControlBulto",
         {t(1), t(2), t(3), t(4)},
         S(1) + S(2) + S(3) + S(4),
         "result"},
        {"_getValoracion", {lista}, A(1), "return"},
        {"getEstadoRecogida",
         {t(1), t(2), t(3), t(4), t(5), t(6)},
         S(1) + S(2) + S(3) + S(4) + S(5) + S(6),
         "result"},
        {"putRecogida", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getAgencia2", {t(1), t(2), t(3), t(4)}, S(1) + S(2) + S(3) + S(4), "result"},
        {"_putExpedicion", {lista}, A(1), "return"},
        {"cancelRecogida", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getInfoEntrega2",
         {t(1), t(2), t(3), t(4), t(5), t(6), t(7), t(8)},
         S(1) + S(2) + S(3) + S(4) + S(5) + S(6) + S(7) + S(8),
         "result"},
        {"_getAgenciaGPS", {t(1), t(2), t(3)}, S(1) + S(2) + S(3), "result"},
        {"getCodigoPais", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"editUser", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getEstadoExpedicion3",
         {t(1), t(2), t(3), t(4), t(5)},
         S(1) + S(2) + S(3) + S(4) + S(5),
         "result"},
        {"getEstadoExpedicion",
         {t(1), t(2), t(3), t(4), t(5), t(6)},
         S(1) + S(2) + S(3) + S(4) + S(5) + S(6),
         "result"},
        {"_getExpedicion", {t(1)}, S(1), "result"},
        {"_getEtiquetaBultos2",
         {t(1), t(2), 21, 28, t(5)},
         S(1) + S(2) + I(3) + I(4) + S(5),
         "result"},
        {"getEstadoRecogida2",
         {t(1), t(2), t(3), t(4), t(5), t(6), t(7)},
         S(1) + S(2) + S(3) + S(4) + S(5) + S(6) + S(7),
         "result"},
        {"_getEtiquetaRef", {t(1), t(2)}, S(1) + S(2), "result"},
        {"_getInfoEnvioRef", {t(1), t(2)}, S(1) + S(2), "result"},
        {"_getListadoReembolsos", {lista}, A(1), "return"},
        {"_logout", {}, "", "return"},
        {"getAgenciaGPS",
         {t(1), t(2), t(3), t(4), t(5)},
         S(1) + S(2) + S(3) + S(4) + S(5),
         "result"},
        {"_getEtiqueta", {t(1), t(2)}, S(1) + S(2), "result"},
        {"_getListadoExpediciones", {lista}, A(1), "return"},
        {"addBulto", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getCBRef", {t(1), t(2), t(3), t(4)}, S(1) + S(2) + S(3) + S(4), "result"},
        {"_getEtiquetaBultos", {t(1), 14, 21, t(4)}, S(1) + I(2) + I(3) + S(4), "result"},
        {"getInfoEnvio",
         {t(1), t(2), t(3), t(4), t(5), t(6)},
         S(1) + S(2) + S(3) + S(4) + S(5) + S(6),
         "result"},
        {"getAgencia3", {t(1), t(2), t(3), t(4), t(5)}, S(1) + S(2) + S(3) + S(4) + S(5), "result"},
        {"_getEtiquetaBultosRef", {t(1), 14, 21, t(4)}, S(1) + I(2) + I(3) + S(4), "result"},
        {"getHistoricoExpedicion", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getEtiqueta", {t(1), t(2), t(3), t(4)}, S(1) + S(2) + S(3) + S(4), "result"},
        {"_getEstadisticas", {t(1), t(2)}, S(1) + S(2), "result"},
        {"getCB", {t(1), t(2), t(3), t(4)}, S(1) + S(2) + S(3) + S(4), "result"},
        {"_getCB", {t(1), t(2)}, S(1) + S(2), "result"},
        {"_getEstadoRecogida2",
         {t(1), t(2), t(3), t(4), t(5)},
         S(1) + S(2) + S(3) + S(4) + S(5),
         "result"},
        {"_getCB2", {t(1), t(2), t(3)}, S(1) + S(2) + S(3), "result"},
        {"getExpedicion", {t(1), t(2), t(3)}, S(1) + S(2) + S(3), "result"},
        {"getEtiquetaRef", {t(1), t(2), t(3), t(4)}, S(1) + S(2) + S(3) + S(4), "result"},
        {"getAgencia", {t(1), t(2), t(3)}, S(1) + S(2) + S(3), "result"},
        {"_editExpedicion", {lista}, A(1), "return"},
        {"_editUser", {lista}, A(1), "return"},
        {"getEtiquetaBultos2",
         {t(1), t(2), 21, 28, t(5), t(6), t(7)},
         S(1) + S(2) + I(3) + I(4) + S(5) + S(6) + S(7),
         "result"},
        {"_putRecogida", {lista}, A(1), "return"},
        {"_getExpedicion2", {t(1), t(2)}, S(1) + S(2), "result"},
        {"_cancelRecogida", {lista}, A(1), "return"},
        {"_getCodigosReferencia", {t(1)}, S(1), "result"},
        {"editExpedicion", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getListadoReembolsos", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"getExpedicion2", {t(1), t(2), t(3), t(4)}, S(1) + S(2) + S(3) + S(4), "result"},
        {"getEstadisticas", {t(1), t(2), t(3), t(4)}, S(1) + S(2) + S(3) + S(4), "result"},
        {"_getEstadoRecogida", {t(1), t(2), t(3), t(4)}, S(1) + S(2) + S(3) + S(4), "result"},
        {"_putExpedicion2", {t(1), lista}, S(1) + A(2), "return"},
        {"getAlbDevolucion", {t(1), t(2), lista}, S(1) + S(2) + A(3), "return"},
        {"_getAgencia", {t(1)}, S(1), "result"},
        {"_getEstadoExpedicion", {t(1), t(2), t(3), t(4)}, S(1) + S(2) + S(3) + S(4), "result"},
        {"_getInfoEntrega2",
         {t(1), t(2), t(3), t(4), t(5), t(6)},
         S(1) + S(2) + S(3) + S(4) + S(5) + S(6),
         "result"},
        {"_authDevolucion", {lista}, A(1), "return"},
        {"getCB2", {t(1), t(2), t(3), t(4), t(5)}, S(1) + S(2) + S(3) + S(4) + S(5), "result"},
        {"_getInfoEntrega",
         {t(1), t(2), t(3), t(4), t(5)},
         S(1) + S(2) + S(3) + S(4) + S(5),
         "result"},
        {"_getCodigoPais", {lista}, A(1), "return"},
    };
    ASSERT_EQ(casos.size(), 92);
    // Ties the cases to the port type: an operation added to the client's table fails here until
    // the count and the cases follow. An ASSERT is used because the loop has little meaning if the
    // two differ.
    ASSERT_EQ(casos.size(), qsizetype(nacex::TiposNacex().nacexwsSEI.Def().Operaciones.size()));
    // One client serves the whole loop, so the calls also show that one request leaves nothing
    // behind in the next.
    nacexwsSEI c = cliente();
    for (const Caso &caso : casos) {
        // Adds the operation's name to any failure in this round, as the checks below are the same
        // for each row.
        SCOPED_TRACE(caso.operacion.toStdString());
        // Without this, the check for exactly one request would fail from the second row on.
        servidor.requests.clear();
        operacion = caso.operacion;
        const QString nombre = QString::fromLatin1(caso.operacion);
        // Matches both getExpeCodigo and `_getExpeCodigo`, the two that Llamar refuses because
        // they answer one text.
        if (caso.operacion.endsWith("getExpeCodigo")) {
            // One text under "result"; a "return" beside it is not the result.
            contenido = "<return>no</return><result>EXP-1</result>";
            // The leading "_" picks the method. The arguments are written out here and are the
            // same as in the row, so the golden request below still applies.
            EXPECT_EQ(nombre.startsWith(u'_') ? c._getExpeCodigo() : c.getExpeCodigo(t(1), t(2)),
                      QStringLiteral("EXP-1"));
        } else {
            // Both element names are mixed in one answer, so reading the wrong one, or both, gives
            // a different list.
            contenido = "<return>uno</return><result>R1</result><return>dos</return>"
                        "<result>R2</result><result/>";
            // A "return" operation must give uno and dos; a "result" one R1, R2 and an empty text,
            // because an empty element counts as an entry and is not dropped.
            const QStringList esperado =
                caso.retorno == "return"
                    ? QStringList{QStringLiteral("uno"), QStringLiteral("dos")}
                    : QStringList{QStringLiteral("R1"), QStringLiteral("R2"), QString()};
            EXPECT_EQ(c.Llamar(nombre, caso.argumentos), esperado);
        }
        // first() needs an entry, so a wrong count has to stop the test here. The stop ends the
        // whole test, not just this row.
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        // The header is sent, but its value is just a pair of quotes, that is, an empty action.
        EXPECT_EQ(p.header("SOAPAction"), "\"\"");
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=UTF-8");
        // Both sides pass through Canonico, so the comparison is made on its form of the XML and
        // not on the raw bytes sent.
        EXPECT_EQ(Canonico(p.body),
                  Canonico(soaptest::Sobre("<n:" + caso.operacion + " xmlns:n=\"urn:soap/types\">" +
                                           caso.peticion + "</n:" + caso.operacion + ">")));
    }
}

// An empty list argument writes no element; an answer without result elements gives an empty
// list, and one without "result" an empty text.
TEST_F(ServicioNacex, EmptyListsAndMissingResults)
{
    nacexwsSEI c = cliente();
    operacion = "putExpedicion";
    // The response element is there but has no children, which the optional return member allows.
    contenido = "";
    // The empty list still has to be passed: putExpedicion has three parameters and the number of
    // arguments must agree.
    EXPECT_TRUE(c.Llamar(QStringLiteral("putExpedicion"),
                         {QStringLiteral("u"), QStringLiteral("p"), QStringList()})
                    .isEmpty());
    ASSERT_EQ(servidor.requests.size(), 1);
    // The golden request ends after String_2; no arrayOfString_3 appears, not even an empty one.
    EXPECT_EQ(Canonico(servidor.requests.first().body),
              Canonico(soaptest::Sobre("<n:putExpedicion xmlns:n=\"urn:soap/types\">"
                                       "<String_1>u</String_1><String_2>p</String_2>"
                                       "</n:putExpedicion>")));
    operacion = "getExpeCodigo";
    // The content is still empty, so "result" is missing from this answer as well. A null and an
    // empty QString compare equal, so the check accepts either.
    EXPECT_EQ(c.getExpeCodigo(QStringLiteral("u"), QStringLiteral("p")), QString());
}

// Arguments that do not fit the operation are refused with a message before anything is sent.
TEST_F(ServicioNacex, ArgumentsThatDoNotFitAreRefused)
{
    nacexwsSEI c = cliente();
    // Each row breaks one rule: two arguments where getPueblos has four, one where `_logout` has
    // none, a text in place of a list, the text "x" for Integer_2, an operation that answers no
    // list, and a name that is not in the table.
    const struct
    {
        const char *operacion;
        QVariantList argumentos;
    } casos[] = {
        {"getPueblos", {QStringLiteral("a"), QStringLiteral("b")}}, // too few
        {"_logout", {QStringLiteral("a")}},                         // too many
        {"_putExpedicion", {QStringLiteral("no es una lista")}},    // a list wanted
        {"_getEtiquetaBultos", {QStringLiteral("a"), QStringLiteral("x"), 1, QStringLiteral("d")}},
        {"getExpeCodigo", {QStringLiteral("a"), QStringLiteral("b")}}, // answers one text
        {"noExiste", {}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.operacion);
        // The wider error type is enough here, since the rows fail at different points; the exact
        // kind and message are checked below for one of them.
        EXPECT_THROW(c.Llamar(QString::fromLatin1(caso.operacion), caso.argumentos), plat::Error);
    }
    try {
        c.Llamar(QStringLiteral("getPueblos"), {QStringLiteral("a")});
        // Reached only if the call returns, which would otherwise let the test pass without
        // checking anything.
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Peticion);
        // The message gives both numbers: the four letters of "SSSS" in the table and the single
        // argument passed.
        EXPECT_EQ(e.message(),
                  QStringLiteral("La operación getPueblos lleva 4 argumentos y se le han dado 1."));
    }
    // One check covers the calls above, as the list of requests is not cleared in this test.
    EXPECT_TRUE(servidor.requests.isEmpty());
}

// The password is a credential: the second text of `_login` and of an operation that has a
// session twin, the last one of the package labels. It is masked in the log and never sent over
// plain http to a real host; the session twins and the operations without one carry none.
TEST_F(ServicioNacex, PasswordsAreCredentials)
{
    // Declared before the client, so it outlives the log function, which holds a reference to it.
    QStringList registro;
    // The settings are built here instead of with cliente(), because this test needs a log
    // function and later points the same settings at another host.
    AjustesSoap a;
    a.Direccion = servidor.url(QStringLiteral("/nacex_ws/soap")).toString();
    a.PermitirHttpLoopback = true;
    a.Registro = [&registro](const QString &texto) { registro.append(texto); };
    // The client gets its own copy of the settings, so the later change of address does not affect
    // it.
    nacexwsSEI c(a);
    // The masked position follows the table: second for `_login` and putExpedicion, and last for
    // the package labels, which is 6 for "SIISSS" and 7 for "SSIISSS". The last two rows pass the
    // same word to operations without a marked parameter, where it stays readable; masking
    // therefore follows the mark and not the text.
    const struct
    {
        const char *operacion;
        QVariantList argumentos;
        const char *clave; // the parameter masked; none: nothing is
    } casos[] = {
        {"_login", {QStringLiteral("ana"), QStringLiteral("secreta")}, "String_2"},
        {"putExpedicion",
         {QStringLiteral("ana"), QStringLiteral("secreta"), QStringList()},
         "String_2"},
        {"getEtiquetaBultos",
         {QStringLiteral("E1"), 1, 2, QStringLiteral("ZPL"), QStringLiteral("ana"),
          QStringLiteral("secreta")},
         "String_6"},
        {"getEtiquetaBultos2",
         {QStringLiteral("E1"), QStringLiteral("R"), 1, 2, QStringLiteral("ZPL"),
          QStringLiteral("ana"), QStringLiteral("secreta")},
         "String_7"},
        {"_getPueblos", {QStringLiteral("ana"), QStringLiteral("secreta")}, nullptr},
        {"getDoc", {QStringLiteral("ana"), QStringLiteral("secreta"), QStringList()}, nullptr},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.operacion);
        // Leaves only this round's entries, so first() below is the request just logged.
        registro.clear();
        // Only the element name matters here: the content stays empty and the returned list is
        // ignored.
        operacion = caso.operacion;
        c.Llamar(QString::fromLatin1(caso.operacion), caso.argumentos);
        ASSERT_FALSE(registro.isEmpty());
        // Checks both directions: the word must be absent when a parameter is marked and present
        // when none is.
        EXPECT_EQ(registro.first().contains(QStringLiteral("secreta")), caso.clave == nullptr);
        if (caso.clave) {
            // The mask has eight asterisks although the password has seven letters, so it does not
            // give away the length. The element name around it shows that the right parameter was
            // masked.
            EXPECT_TRUE(registro.first().contains(
                QStringLiteral("<%1>********</%1>").arg(QString::fromLatin1(caso.clave))));
        }
        // The user name is not secret and stays readable in each row.
        EXPECT_TRUE(registro.first().contains(QStringLiteral("ana")));
    }
    // PermitirHttpLoopback is still set in these settings, but this host is not loopback, so the
    // exception does not apply and the marked password stops the call.
    a.Direccion = QStringLiteral("http://nacex.prueba/nacex_ws/soap");
    servidor.requests.clear();
    EXPECT_THROW(nacexwsSEI(a).Llamar(QStringLiteral("_login"),
                                      {QStringLiteral("ana"), QStringLiteral("secreta")}),
                 ErrorSoap);
    EXPECT_TRUE(servidor.requests.isEmpty());
}

// A fault of the service reaches the caller as a SOAP error with its code and text.
TEST_F(ServicioNacex, FaultReachesTheCaller)
{
    // Replaces the handler from SetUp, so `operacion` and `contenido` play no part in this test.
    // The answer has status 500, as SOAP 1.1 prescribes for a fault, and the client must still
    // read its body.
    servidor.handler = [](const HttpTestServer::Request &) {
        return std::optional(soaptest::Xml(
            soaptest::Fallo("env:Server", "ERROR: usuario o clave incorrectos"), 500));
    };
    nacexwsSEI c = cliente();
    try {
        c.Llamar(QStringLiteral("_login"), {QStringLiteral("usuario"), QStringLiteral("clave")});
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        // Fallo separates a refusal by the service from Peticion, which the client raises for
        // arguments that do not fit.
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
        // The code keeps the prefix it had on the wire.
        EXPECT_EQ(e.CodigoFallo, QStringLiteral("env:Server"));
        EXPECT_EQ(e.TextoFallo, QStringLiteral("ERROR: usuario o clave incorrectos"));
    }
}

// The start-up registration makes the port type known once, with its 92 operations.
TEST(RegistroNacex, RegistersThePortTypeOnce)
{
    // Runs the start-up registration first, so the counts taken next already include this port
    // type and the direct call below is a repeat.
    RegistrarClientesSoap();
    const int puertos = RegistroSoap::Global().NumeroPuertos();
    const int tipos = RegistroSoap::Global().NumeroTipos();
    nacex::RegistrarSerNACEX();
    // The repeat must leave both counts as they were; the counter in RegistrarSerNACEX makes it
    // return early.
    EXPECT_EQ(RegistroSoap::Global().NumeroPuertos(), puertos);
    EXPECT_EQ(RegistroSoap::Global().NumeroTipos(), tipos);
    const Puerto *p = RegistroSoap::Global().PuertoDe(QStringLiteral("nacexwsSEI"));
    // Stops the test on a null pointer, which the lines below would dereference.
    ASSERT_NE(p, nullptr);
    // Compares addresses: the registry must hand out the very object that the clients use, not a
    // copy.
    EXPECT_EQ(p, &nacex::TiposNacex().nacexwsSEI);
    EXPECT_EQ(p->Def().Operaciones.size(), 92u);
    EXPECT_EQ(p->Def().Espacio, QStringLiteral("urn:soap/types"));
    // 43 operations have a session twin and take the password, and so does `_login`.
    int conClave = 0;
    // Counts the marked parameters over all operations. Of the 92, 45 begin with "_", and without
    // `_login` and `_logout` that leaves 43 twins. Each twin's partner has one password, and
    // `_login` adds one more, which makes 44.
    for (const Operacion &op : p->Def().Operaciones) {
        for (const Miembro &m : op.Parametros)
            conClave += m.Tiene(Secreto) ? 1 : 0;
    }
    EXPECT_EQ(conClave, 44);
    const auto &lista = nacex::TiposNacex().authDevolucionResponse;
    // The list type was given no separate XML name, so Xml() is expected to return its Nombre.
    EXPECT_EQ(lista.Xml(), QStringLiteral("authDevolucionResponse"));
    EXPECT_EQ(lista.Espacio, QStringLiteral("urn:soap/types"));
}
