/*
 * Runs the plant-data SOAP client against a loopback HTTP server and checks both directions of
 * each call. The fixture's handler wraps the content a test has chosen in a SOAP envelope, the
 * client parses it, and the server keeps the request for inspection. A test therefore sets the
 * operation name and the canned content before it calls the client, since the handler reads both
 * when the request arrives. One table-driven test covers the whole port type; the others cover
 * absent results, a service fault and fragments refused before sending.
 */
#include "ser_captor.h"
#include "soap_test_support.h"

#include <gtest/gtest.h>

using namespace soap;
using soap::captor::Column;
using soap::captor::SaveDataSoap;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace ser_captor_test {

// The trailing slash matters: the action is this URI with the operation name appended directly.
// The canned answers and golden requests below spell the same URI out, so a change here must be
// made there too.
const QString kNs = QStringLiteral("http://planta.prueba/servicio/");

// A stand-in of the plant-data service on loopback: it answers each operation with the canned
// content given for its element "<operation>Response".
class ServicioPlanta : public ::testing::Test
{
protected:
    // The lambda captures the fixture and builds the answer anew for each request, so a test can
    // change the operation and content between calls without installing another handler. The
    // prefix "r" is bound here, which is why canned contents use it without declaring it.
    void SetUp() override
    {
        servidor.handler = [this](const HttpTestServer::Request &) {
            return std::optional(soaptest::Xml(soaptest::Sobre(
                "<r:" + operacion + "Response xmlns:r=\"http://planta.prueba/servicio/\">" +
                contenido + "</r:" + operacion + "Response>")));
        };
    }

    // Each test builds its client after the fixture is set up, with the address the running server
    // reports. Loopback HTTP has to be allowed explicitly in the settings.
    SaveDataSoap cliente()
    {
        AjustesSoap a;
        a.Direccion = servidor.url(QStringLiteral("/SaveData.asmx")).toString();
        a.PermitirHttpLoopback = true;
        return SaveDataSoap(kNs, a);
    }

    HttpTestServer servidor;
    QByteArray operacion;
    QByteArray contenido;
};

// Flattens a list so that it fits the single text result of a case. Empty items stay visible:
// "Numero", "" and "Fecha" give "Numero||Fecha".
QString Lista(const QStringList &l)
{
    return l.join(u'|');
}

} // namespace ser_captor_test
using namespace ser_captor_test;

// Every operation: the request compared with its golden form (by expanded names, never by
// prefix), the action, and the canned answer read back.
TEST_F(ServicioPlanta, EveryOperationSendsItsGoldenRequestAndReadsItsAnswer)
{
    // One row of the table. The operation name does triple duty: it picks the canned response
    // element, ends the expected action and names the golden request element.
    struct Caso
    {
        QByteArray operacion;
        std::function<QString(SaveDataSoap &)> llamada;
        QByteArray peticion;  // the operation element's content
        QByteArray respuesta; // the response element's content
        QString resultado;
    };
    // The three shapes of a column: both parts set, no value, no name. An unset part must give no
    // element at all, and the last value carries a non-ASCII letter and markup characters to
    // exercise encoding and escaping.
    const QList<Column> columnas = {
        {QStringLiteral("Codigo"), QStringLiteral("A-1")},
        {QStringLiteral("Cantidad"), std::nullopt},
        {std::nullopt, QStringLiteral("ñ & <3>")},
    };
    const QByteArray filas = "<columnValues><Column><name>Codigo</name><value>A-1</value></Column>"
                             "<Column><name>Cantidad</name></Column>"
                             "<Column><value>ñ &amp; &lt;3&gt;</value></Column></columnValues>";
    const QByteArray uc = "<user>ana</user><company>E01</company>";
    // Builds the canned result of a text operation; the next lambda gives the text the client
    // should read from it. Including the operation name makes each answer distinct, as in "hecho
    // CheckUser".
    const auto texto = [](const QByteArray &op) {
        return "<r:" + op + "Result>hecho " + op + "</r:" + op + "Result>";
    };
    const auto hecho = [](const QByteArray &op) {
        return QStringLiteral("hecho ") + QString::fromLatin1(op);
    };
    const QString ana = QStringLiteral("ana");
    const QString e01 = QStringLiteral("E01");
    const QString tabla = QStringLiteral("OFS");
    // The lambdas capture the locals above by reference, so those must outlive the table. The
    // deletion with no columns still expects an empty columnValues element. The two GetDB
    // operations take the company before the user, unlike the others; both are texts, so only the
    // golden request would reveal a swap.
    const QList<Caso> casos = {
        {"SaveTableData",
         [&](SaveDataSoap &c) {
             // The fragment travels as real child elements. It has no namespace, so the golden
             // form needs xmlns="" to step out of the service's default namespace; the next case
             // sends the same parameter as escaped text.
             return c.SaveTableData(ana, e01,
                                    QStringLiteral("<Tabla><Fila Id=\"1\">x</Fila></Tabla>"));
         },
         uc + "<tableDataNode><Tabla xmlns=\"\"><Fila Id=\"1\">x</Fila></Tabla></tableDataNode>",
         texto("SaveTableData"), hecho("SaveTableData")},
        {"SaveTableDataString",
         [&](SaveDataSoap &c) {
             return c.SaveTableDataString(ana, e01, QStringLiteral("<Tabla/>"));
         },
         uc + "<tableDataNode>&lt;Tabla/&gt;</tableDataNode>", texto("SaveTableDataString"),
         hecho("SaveTableDataString")},
        {"SaveTableRow", [&](SaveDataSoap &c) { return c.SaveTableRow(ana, e01, tabla, columnas); },
         uc + "<tableName>OFS</tableName>" + filas, texto("SaveTableRow"), hecho("SaveTableRow")},
        {"SaveTableRowFromExcel",
         [&](SaveDataSoap &c) { return c.SaveTableRowFromExcel(ana, e01, tabla, columnas); },
         uc + "<tableName>OFS</tableName>" + filas, texto("SaveTableRowFromExcel"),
         hecho("SaveTableRowFromExcel")},
        {"DeleteTableRow", [&](SaveDataSoap &c) { return c.DeleteTableRow(ana, e01, tabla, {}); },
         uc + "<tableName>OFS</tableName><columnValues/>", texto("DeleteTableRow"),
         hecho("DeleteTableRow")},
        {"DeleteTableRowFromExcel",
         [&](SaveDataSoap &c) { return c.DeleteTableRowFromExcel(ana, e01, tabla, columnas); },
         uc + "<tableName>OFS</tableName>" + filas, texto("DeleteTableRowFromExcel"),
         hecho("DeleteTableRowFromExcel")},
        {"GetAppTables", [&](SaveDataSoap &c) { return Lista(c.GetAppTables(ana, e01)); }, uc,
         "<r:GetAppTablesResult><r:string>OFS</r:string><r:string>ART</r:string>"
         "</r:GetAppTablesResult>",
         QStringLiteral("OFS|ART")},
        {"GetAppTablesForExcel",
         [&](SaveDataSoap &c) { return Lista(c.GetAppTablesForExcel(ana, e01)); }, uc,
         "<r:GetAppTablesForExcelResult><r:string>X</r:string></r:GetAppTablesForExcelResult>",
         QStringLiteral("X")},
        {"GetTableFields",
         [&](SaveDataSoap &c) { return Lista(c.GetTableFields(ana, e01, tabla)); },
         uc + "<tableName>OFS</tableName>",
         "<r:GetTableFieldsResult><r:string>Numero</r:string><r:string></r:string>"
         "<r:string>Fecha</r:string></r:GetTableFieldsResult>",
         QStringLiteral("Numero||Fecha")},
        {"GetCompaniesAppUsersAndRoles",
         [&](SaveDataSoap &c) {
             // Only the schema part is compared, not the diffgram beside it. A null result becomes
             // "nada", so it shows up as a mismatch and is not dereferenced.
             auto r = c.GetCompaniesAppUsersAndRoles(ana, e01);
             return r ? Canonico(r->Texto(QStringLiteral("schema"))) : QStringLiteral("nada");
         },
         uc,
         "<r:GetCompaniesAppUsersAndRolesResult><xs:schema id=\"Datos\" "
         "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"Empresa\"/>"
         "</xs:schema><dg:diffgram xmlns:dg=\"urn:prueba:diffgram\"><Empresa/></dg:diffgram>"
         "</r:GetCompaniesAppUsersAndRolesResult>",
         Canonico(QByteArray("<schema xmlns=\"http://www.w3.org/2001/XMLSchema\" id=\"Datos\">"
                             "<element name=\"Empresa\"/></schema>"))},
        {"SaveEntity",
         [&](SaveDataSoap &c) {
             // The fragment uses a prefix and the golden form a default namespace; both name the
             // same element, and the unprefixed attribute belongs to no namespace in either.
             return c.SaveEntity(ana, e01,
                                 QStringLiteral("<e:Orden xmlns:e=\"urn:orden\" n=\"5\"/>"));
         },
         uc + "<entityData><Orden xmlns=\"urn:orden\" n=\"5\"/></entityData>", texto("SaveEntity"),
         hecho("SaveEntity")},
        {"SaveEntityString",
         [&](SaveDataSoap &c) { return c.SaveEntityString(ana, e01, QStringLiteral("a<b")); },
         uc + "<entityData>a&lt;b</entityData>", texto("SaveEntityString"),
         hecho("SaveEntityString")},
        {"CheckUser",
         [&](SaveDataSoap &c) { return c.CheckUser(ana, QStringLiteral("clave"), e01); },
         "<user>ana</user><password>clave</password><company>E01</company>", texto("CheckUser"),
         hecho("CheckUser")},
        {"GetUserDecimalSeparator",
         [&](SaveDataSoap &c) { return c.GetUserDecimalSeparator(ana, e01); }, uc,
         "<r:GetUserDecimalSeparatorResult>,</r:GetUserDecimalSeparatorResult>",
         QStringLiteral(",")},
        {"GetSisteplantApplicationVersion",
         [&](SaveDataSoap &c) { return c.GetSisteplantApplicationVersion(); }, "",
         texto("GetSisteplantApplicationVersion"), hecho("GetSisteplantApplicationVersion")},
        {"GetDBCompanyCode", [&](SaveDataSoap &c) { return c.GetDBCompanyCode(e01, ana); },
         "<company>E01</company><user>ana</user>", texto("GetDBCompanyCode"),
         hecho("GetDBCompanyCode")},
        {"GetDBUserCode", [&](SaveDataSoap &c) { return c.GetDBUserCode(e01, ana); },
         "<company>E01</company><user>ana</user>", texto("GetDBUserCode"), hecho("GetDBUserCode")},
    };
    // Ties the table to the port type's definition: an operation added there without a row here
    // stops the test.
    ASSERT_EQ(casos.size(), qsizetype(captor::TiposCaptor().SaveDataSoap.Def().Operaciones.size()));
    SaveDataSoap c = cliente();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.operacion.toStdString());
        // The server accumulates requests, so they are cleared for the count and the first entry
        // below to belong to this case alone.
        servidor.requests.clear();
        operacion = caso.operacion;
        contenido = caso.respuesta;
        EXPECT_EQ(caso.llamada(c), caso.resultado);
        // Must be an assertion that stops the test, because the next line takes the first element
        // of the list.
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        EXPECT_EQ(p.header("SOAPAction"),
                  "\"http://planta.prueba/servicio/" + caso.operacion + '"');
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=utf-8");
        EXPECT_EQ(Canonico(p.body),
                  Canonico(soaptest::Sobre("<" + caso.operacion +
                                           " xmlns=\"http://planta.prueba/servicio/\">" +
                                           caso.peticion + "</" + caso.operacion + ">")));
    }
}

// Results the answer leaves out or leaves empty: an empty list, an empty text, no object.
TEST_F(ServicioPlanta, MissingOrEmptyResults)
{
    SaveDataSoap c = cliente();
    operacion = "GetTableFields";
    // Two ways to have no items: a result element without children, and a response without any
    // result element.
    for (const QByteArray &vacio : {QByteArray("<r:GetTableFieldsResult/>"), QByteArray()}) {
        contenido = vacio;
        EXPECT_TRUE(c.GetTableFields(QStringLiteral("u"), QStringLiteral("e"), QStringLiteral("T"))
                        .isEmpty());
    }
    operacion = "GetUserDecimalSeparator";
    contenido = "";
    EXPECT_EQ(c.GetUserDecimalSeparator(QStringLiteral("u"), QStringLiteral("e")), QString());
    // The content is still empty from the previous step, so this response has no result element
    // either and the object must be null.
    operacion = "GetCompaniesAppUsersAndRoles";
    EXPECT_EQ(c.GetCompaniesAppUsersAndRoles(QStringLiteral("u"), QStringLiteral("e")), nullptr);
}

// A fault of the service reaches the caller as a SOAP error with its code and text.
TEST_F(ServicioPlanta, FaultReachesTheCaller)
{
    // Replaces the handler from the set-up. The fault comes with HTTP status 500, and the client
    // must still read the envelope rather than report only the status.
    servidor.handler = [](const HttpTestServer::Request &) {
        return std::optional(soaptest::Xml(
            soaptest::Fallo("soap:Server", "Server was unable to process request. ---&gt; "
                                           "Usuario desconocido"),
            500));
    };
    SaveDataSoap c = cliente();
    // Caught by hand, not with EXPECT_THROW, because the fields of the error are examined; the
    // explicit failure covers a call that returns normally.
    try {
        c.CheckUser(QStringLiteral("ana"), QStringLiteral("clave"), QStringLiteral("E01"));
        ADD_FAILURE() << "no error";
    } catch (const ErrorSoap &e) {
        EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
        EXPECT_EQ(e.CodigoFallo, QStringLiteral("soap:Server"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Usuario desconocido")));
        // The password sent in the call must not turn up in the error message.
        EXPECT_FALSE(e.message().contains(QStringLiteral("clave")));
    }
}

// XML handed in as a fragment must be well formed: refused with a message, nothing sent.
TEST_F(ServicioPlanta, MalformedFragmentIsRefused)
{
    SaveDataSoap c = cliente();
    // Here the element is never closed; in the second call the prefix "p" is never declared. The
    // empty request list afterwards shows that both were refused before anything was sent.
    EXPECT_THROW(
        c.SaveTableData(QStringLiteral("u"), QStringLiteral("e"), QStringLiteral("<Tabla>")),
        plat::Error);
    EXPECT_THROW(c.SaveEntity(QStringLiteral("u"), QStringLiteral("e"), QStringLiteral("<p:X/>")),
                 plat::Error);
    EXPECT_TRUE(servidor.requests.isEmpty());
}
