/*
 * Checks the SOAP framework from the inside out: objects written and read through Qt's XML
 * streams, the security header, the shared registry, and then whole calls to a local HTTP or TLS
 * server. One set of type tables, built once and reached through T(), describes a small service,
 * and Envio() gives each test a fresh minimal request made from it. Written XML is compared in
 * canonical form, so the prefixes a writer picks do not matter; tests that care about a prefix
 * search the raw text instead. In the call tests the server passes each request to a replaceable
 * function, which a test sets before it calls the client. Failures are caught by two helpers, one
 * for errors in the message and one for errors in the transfer.
 */
#include "modulo_sistema_servicios_web.h"
#include "soap_cliente.h"
#include "soap_test_support.h"
#include "soap_xml.h"
#include "swebsecurity.h"

#include "net/transfer_error.h"

#include "testing/test_certificates.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace soap;
using soaptest::Canonico;
using testsupport::HttpTestServer;

namespace soap_marco_test {

// The trailing slash counts: the port type's action is this URI followed directly by
// "IServicio/Registrar", and nothing adds a separator between them.
const QString kSvc = QStringLiteral("urn:prueba:servicio/");
const QString kDatos = QStringLiteral("urn:prueba:datos");

// A small shipment service in the shape of the carriers' tables: a literal-parameter request
// whose base type carries the credentials, a parcel list with an item name, a repeated list,
// value types, an enumeration with names that differ on the wire, a header type.
struct Tablas
{
    // The tables point at one another, so the order of the members matters: member initializers
    // run in declaration order, and a type has to stand above whatever refers to it. Each value
    // here pairs the name used in code with the name on the wire, and an empty wire name means
    // they are the same. So _2KG travels as 2KG and Normal as Normal. Normal is also what a member
    // reads as when the answer left it out.
    Enumeracion Tamano{.Nombre = QStringLiteral("Tamano"),
                       .Espacio = QStringLiteral("svc"),
                       .Valores = {{QStringLiteral("Normal"), QString()},
                                   {QStringLiteral("_2KG"), QStringLiteral("2KG")},
                                   {QStringLiteral("Type_"), QStringLiteral("Type")}}};
    // A decimal handled as text: "2.50" is written with its final zero, while "1,5" is refused
    // when the object is written.
    TipoSimple Money2{.Nombre = QStringLiteral("Money2"),
                      .Espacio = QStringLiteral("svc"),
                      .Base = Clase::Decimal};
    // Its members are written in the type's own namespace, datos, even inside a list that belongs
    // to svc, which is why the expected texts say d:Peso under a plain Bultos. Ref is declared
    // last but is an attribute, so it lands on the start tag.
    Tipo Bulto{DefTipo{
        .Nombre = QStringLiteral("Bulto2"),
        .NombreXml = QStringLiteral("Bulto"),
        .Espacio = QStringLiteral("datos"),
        .Miembros = {
            Miembro::DeSimple(QStringLiteral("Peso"), Money2).Opcional(),
            Miembro::DeEnum(QStringLiteral("Tamano"), Tamano).Opcional(),
            Miembro::Texto(QStringLiteral("Label_")).Xml(QStringLiteral("Label")).Opcional(),
            Miembro::Texto(QStringLiteral("Ref")).Con(Atributo | Opcional)}}};
    // CP combines three marks: it may be left out, it may be nil, and when written it stands in no
    // namespace, so it comes out with xmlns="" beside a qualified Calle.
    Tipo Direccion{
        DefTipo{.Nombre = QStringLiteral("Direccion"),
                .Espacio = QStringLiteral("datos"),
                .Miembros = {
                    Miembro::Texto(QStringLiteral("Calle")),
                    Miembro::Texto(QStringLiteral("CP")).Con(NoCalificado | Opcional | Anulable)}}};
    // Used below as the base of the request type. The Secreto mark on Clave is what makes the
    // logged envelope masked and what bars the request from plain http unless the loopback
    // permission is on.
    Tipo Credenciales{DefTipo{.Nombre = QStringLiteral("Credenciales"),
                              .Espacio = QStringLiteral("svc"),
                              .Miembros = {Miembro::Texto(QStringLiteral("Usuario")),
                                           Miembro::Texto(QStringLiteral("Clave")).Con(Secreto)}}};
    // Inherited members come first on the wire, so Usuario and Clave precede Fecha. Destino has
    // three states: left out, nil, or an object. The two lists differ in shape: Bultos wraps its
    // items in one element, whereas Aviso repeats its own element and writes nothing when it holds
    // no items, although it has no Opcional mark.
    Tipo Envio{DefTipo{
        .Nombre = QStringLiteral("Envio"),
        .Espacio = QStringLiteral("svc"),
        .Base = &Credenciales,
        .Miembros = {Miembro::De(QStringLiteral("Fecha"), Clase::Fecha),
                     Miembro::De(QStringLiteral("Urgente"), Clase::Booleano).Opcional(),
                     Miembro::De(QStringLiteral("Numero"), Clase::Entero).Opcional(),
                     Miembro::De(QStringLiteral("Factor"), Clase::Doble).Opcional(),
                     Miembro::De(QStringLiteral("Salida"), Clase::FechaHora).Opcional(),
                     Miembro::De(QStringLiteral("Foto"), Clase::Bytes).Opcional(),
                     Miembro::De(QStringLiteral("Extra"), Clase::Cualquiera).Opcional(),
                     Miembro::Texto(QStringLiteral("Notas")).Opcional(),
                     Miembro::DeTipo(QStringLiteral("Destino"), Direccion).Con(Opcional | Anulable),
                     Miembro::DeTipo(QStringLiteral("Bultos"), Bulto)
                         .Elementos(QStringLiteral("Bulto"))
                         .Opcional(),
                     Miembro::Texto(QStringLiteral("Aviso")).Repetido()},
        .ParametroLiteral = true}};
    // Etiqueta is repeated and binary at once: each element of that name is decoded from base64 on
    // its own and added to the list, so two elements give two byte arrays.
    Tipo Resultado{DefTipo{
        .Nombre = QStringLiteral("Resultado"),
        .Espacio = QStringLiteral("svc"),
        .Miembros = {Miembro::Texto(QStringLiteral("Codigo")).Opcional(),
                     Miembro::De(QStringLiteral("Numero"), Clase::Entero).Opcional(),
                     Miembro::DeTipo(QStringLiteral("Destino"), Direccion).Opcional(),
                     Miembro::De(QStringLiteral("Etiqueta"), Clase::Bytes).Repetido().Opcional(),
                     Miembro::DeTipo(QStringLiteral("Bultos"), Bulto)
                         .Elementos(QStringLiteral("Bulto"))
                         .Opcional()},
        .ParametroLiteral = true}};
    // The Cabecera mark and the entry in the port type's Cabeceras go together: the object can be
    // sent as a header, and a header of this name in an answer is read back into one.
    Tipo Sesion{DefTipo{.Nombre = QStringLiteral("Sesion"),
                        .Espacio = QStringLiteral("svc"),
                        .Miembros = {Miembro::Texto(QStringLiteral("Idioma")).Con(Atributo),
                                     Miembro::Texto(QStringLiteral("Cliente"))},
                        .Cabecera = true}};
    // The C++ member is called Error but the element is ErrorServicio. Being listed in the port
    // type's Excepciones is what lets a fault's detail be read into this type.
    Tipo Error{DefTipo{.Nombre = QStringLiteral("ErrorServicio"),
                       .Espacio = QStringLiteral("svc"),
                       .Miembros = {Miembro::De(QStringLiteral("Codigo"), Clase::Entero),
                                    Miembro::Texto(QStringLiteral("Texto"))}}};
    // The action holds the namespace placeholder but spells the operation's name out, so it
    // resolves to urn:prueba:servicio/IServicio/Registrar. Codificacion is left at its default,
    // which is where the lower-case utf-8 in the request's headers comes from.
    Puerto Servicio{DefPuerto{
        .Nombre = QStringLiteral("IServicio"),
        .Espacio = QStringLiteral("svc"),
        .EstiloPuerto = Estilo::Literal,
        .AccionPorDefecto = kEspacioDestino + QStringLiteral("IServicio/Registrar"),
        .Operaciones = {Operacion{
            .Nombre = QStringLiteral("Registrar"), .Peticion = &Envio, .Respuesta = &Resultado}},
        .Cabeceras = {&Sesion},
        .Excepciones = {&Error}}};
};

// The tables hold pointers to one another and a client keeps a reference to its port type, so
// there must be one instance that outlives both. A function-local static gives that: it is built
// on first use and lasts for the run.
const Tablas &T()
{
    static const Tablas t;
    return t;
}

// The tables name namespaces by role, svc and datos, and this map turns each role into its URI
// when an object is written or read. The tables themselves hold no URI of the service.
Espacios EspaciosPrueba()
{
    return {{QStringLiteral("svc"), kSvc}, {QStringLiteral("datos"), kDatos}};
}

// The canonical form of an object written alone as element "X" in the service namespace.
QString Escrito(const Objeto &o, bool enmascarar = false)
{
    QString xml;
    QXmlStreamWriter w(&xml);
    const Espacios espacios = EspaciosPrueba();
    Escritura e{espacios, enmascarar};
    // The element's name and namespace are passed in apart from the type, so an object of whatever
    // type can be written as X and compared with what Esperado builds.
    EscribirObjeto(w, o, QStringLiteral("svc"), QStringLiteral("X"), e);
    return Canonico(xml);
}

// Puts the content under the same X element that Escrito writes. Names without a prefix fall in
// the service namespace and names with d: in the data namespace, which keeps the expected
// fragments short.
QString Esperado(const QByteArray &contenido)
{
    return Canonico("<X xmlns=\"urn:prueba:servicio/\" xmlns:d=\"urn:prueba:datos\">" + contenido +
                    "</X>");
}

// Sets the members that must have a value and leaves the optional ones alone, so a test adds just
// what it is about. The password "secreta" is also the text that later tests look for in the log
// and in error messages, so changing it here alone would leave those searches looking for nothing.
std::unique_ptr<Objeto> Envio()
{
    auto o = std::make_unique<Objeto>(T().Envio);
    o->Poner(QStringLiteral("Usuario"), QStringLiteral("u1"));
    o->Poner(QStringLiteral("Clave"), QStringLiteral("secreta"));
    o->Poner(QStringLiteral("Fecha"), QDate(2026, 12, 16));
    return o;
}

// Catches just ErrorSoap; another exception passes through and gtest reports it. When nothing is
// thrown the failure is recorded with ADD_FAILURE, because the fatal FAIL cannot be used in a
// function that returns a value. The error returned then has the kind Peticion, which some callers
// expect, so it is the recorded failure and not the comparison that marks the test as failed.
template <typename Llamada> soap::ErrorSoap ErrorDe(Llamada &&llamada)
{
    try {
        llamada();
    } catch (const ErrorSoap &error) {
        return error;
    }
    ADD_FAILURE() << "the call did not fail with a SOAP error";
    return ErrorSoap(ErrorSoap::Tipo::Peticion, QString());
}

// The counterpart for the exchange itself. An ErrorSoap is not caught here, so a test that uses
// this helper also proves which of the two families of error was raised.
template <typename Llamada> plat::net::TransferError ErrorTransferencia(Llamada &&llamada)
{
    try {
        llamada();
    } catch (const plat::net::TransferError &error) {
        return error;
    }
    ADD_FAILURE() << "the call did not fail in its transfer";
    return plat::net::TransferError(plat::net::TransferError::Kind::Other, QString());
}

} // namespace soap_marco_test
using namespace soap_marco_test;

// The writing rules, one case each: optional members, the base type first, lists, names that
// differ on the wire, value kinds, attributes, unqualified and nil elements.
TEST(SoapEscritura, RulesOfTheTables)
{
    struct Caso
    {
        const char *nombre;
        std::function<void(Objeto &)> rellenar;
        QByteArray esperado; // what follows Usuario, Clave and Fecha
    };
    // The part common to each case, written from what Envio() sets. The password is in clear
    // because Escrito masks only when asked to.
    const QByteArray base = "<Usuario>u1</Usuario><Clave>secreta</Clave><Fecha>2026-12-16</Fecha>";
    const QList<Caso> casos = {
        {"nothing optional set: only the members without the mark", [](Objeto &) {}, ""},
        {"an optional text set empty is an empty element",
         [](Objeto &o) { o.Poner(QStringLiteral("Notas"), QString()); }, "<Notas/>"},
        {"members in table order, whatever the order they were set",
         [](Objeto &o) {
             o.Poner(QStringLiteral("Notas"), QStringLiteral("n"));
             o.Poner(QStringLiteral("Numero"), 7);
             o.Poner(QStringLiteral("Urgente"), false);
         },
         "<Urgente>false</Urgente><Numero>7</Numero><Notas>n</Notas>"},
        {"value kinds",
         [](Objeto &o) {
             o.Poner(QStringLiteral("Factor"), 0.25);
             o.Poner(QStringLiteral("Salida"),
                     QDateTime(QDate(2026, 12, 16), QTime(8, 30, 0), Qt::UTC));
             // The length is given because the first byte is zero and would end a plain C string.
             // The two bytes 00 FF are the base64 text AP8=.
             o.Poner(QStringLiteral("Foto"), QByteArray("\x00\xff", 2));
             // An untyped member takes its xsi:type from the value it holds: an int is written as
             // xsd:int, and a QString, as a later test shows, as xsd:string.
             o.Poner(QStringLiteral("Extra"), 42);
         },
         "<Factor>0.25</Factor><Salida>2026-12-16T08:30:00Z</Salida><Foto>AP8=</Foto>"
         "<Extra xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:type=\"xsd:int\">42</Extra>"},
        {"an object in its own type's namespace; an unqualified member has none",
         [](Objeto &o) {
             // Crear makes the child inside the member and returns a reference to it, so what is
             // set on d becomes part of o without handing anything back.
             Objeto &d = o.Crear(QStringLiteral("Destino"));
             d.Poner(QStringLiteral("Calle"), QStringLiteral("Mayor 1"));
             d.Poner(QStringLiteral("CP"), QStringLiteral("48001"));
         },
         "<Destino><d:Calle>Mayor 1</d:Calle><CP xmlns=\"\">48001</CP></Destino>"},
        {"a nillable object set to nothing is nil",
         [](Objeto &o) { o.PonerObjeto(QStringLiteral("Destino"), nullptr); },
         "<Destino xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/>"},
        {"items under the list's element, in the item type's namespace, names mapped",
         [](Objeto &o) {
             Objeto &b1 = o.Anadir(QStringLiteral("Bultos"));
             b1.Poner(QStringLiteral("Peso"), QStringLiteral("2.50"));
             b1.Poner(QStringLiteral("Tamano"), QStringLiteral("_2KG"));
             b1.Poner(QStringLiteral("Ref"), QStringLiteral("A"));
             Objeto &b2 = o.Anadir(QStringLiteral("Bultos"));
             b2.Poner(QStringLiteral("Label_"), QStringLiteral("x"));
             // Tamano is set after Label_ here yet is written before it: an item follows the order
             // of its own table, as the outer object does.
             b2.Poner(QStringLiteral("Tamano"), QStringLiteral("Type_"));
             // An item with nothing set still counts and is written as an empty d:Bulto, so the
             // list has three elements.
             o.Anadir(QStringLiteral("Bultos"));
         },
         "<Bultos><d:Bulto Ref=\"A\"><d:Peso>2.50</d:Peso><d:Tamano>2KG</d:Tamano></d:Bulto>"
         "<d:Bulto><d:Tamano>Type</d:Tamano><d:Label>x</d:Label></d:Bulto><d:Bulto/></Bultos>"},
        {"an optional list marked specified with no items is an empty element",
         [](Objeto &o) { o.Especificar(o.Indice(QStringLiteral("Bultos"))); }, "<Bultos/>"},
        {"a repeated list has no wrapping element",
         [](Objeto &o) {
             o.AnadirValor(QStringLiteral("Aviso"), QStringLiteral("uno"));
             o.AnadirValor(QStringLiteral("Aviso"), QStringLiteral("dos"));
         },
         "<Aviso>uno</Aviso><Aviso>dos</Aviso>"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A new object for each case, so that members set by one case cannot show up in the next.
        auto o = Envio();
        caso.rellenar(*o);
        EXPECT_EQ(Escrito(*o), Esperado(base + caso.esperado));
    }
}

// An unqualified list with an item name: the wrapping element and its items are both in no
// namespace (the schema's local elements), the items' own members as their type says; read back
// whatever the items' namespace.
TEST(SoapEscritura, UnqualifiedListItemsHaveNoNamespace)
{
    const Tipo lista{DefTipo{.Nombre = QStringLiteral("Lista"),
                             .Espacio = QStringLiteral("svc"),
                             .Miembros = {Miembro::DeTipo(QStringLiteral("Bultos"), T().Bulto)
                                              .Elementos(QStringLiteral("Bulto"))
                                              .Con(NoCalificado)}}};
    Objeto o(lista);
    // Peso stays in the data namespace although its parent Bulto is in none. The unqualified mark
    // belongs to the list member and reaches its wrapper and items, but not the members inside an
    // item.
    o.Anadir(QStringLiteral("Bultos")).Poner(QStringLiteral("Peso"), QStringLiteral("1.5"));
    o.Anadir(QStringLiteral("Bultos")).Poner(QStringLiteral("Ref"), QStringLiteral("B"));
    EXPECT_EQ(Escrito(o), Esperado("<Bultos xmlns=\"\"><Bulto><d:Peso>1.5</d:Peso></Bulto>"
                                   "<Bulto Ref=\"B\"/></Bultos>"));

    QXmlStreamReader r(QByteArray("<X xmlns=\"urn:prueba:servicio/\"><Bultos xmlns=\"\">"
                                  "<Bulto Ref=\"A\"/><Bulto/></Bultos></X>"));
    // LeerObjeto works from the start element the reader stands on, so the reader must first be
    // moved to the root. That element is called X and not Lista: the caller decides which type to
    // read it into.
    ASSERT_TRUE(r.readNextStartElement());
    Objeto leido(lista);
    LeerObjeto(r, leido, EspaciosPrueba());
    ASSERT_EQ(leido.Lista(QStringLiteral("Bultos")).size(), 2u);
    EXPECT_EQ(leido.Lista(QStringLiteral("Bultos"))[0]->Texto(QStringLiteral("Ref")),
              QStringLiteral("A"));
}

// An untyped nillable member holding no value is nil, and one holding a value carries its type;
// an untyped member that cannot be nil is written empty.
TEST(SoapEscritura, UntypedNillableWithoutValueIsNil)
{
    // None of the four members is optional, so each must appear in some form. in0 is never set and
    // in1 is set to an empty QVariant, and both come out nil; Otro is not set either but may not
    // be nil, so it is an empty element.
    const Tipo tipo(
        DefTipo{.Nombre = QStringLiteral("Consulta"),
                .Espacio = QStringLiteral("svc"),
                .Miembros = {Miembro::De(QStringLiteral("in0"), Clase::Cualquiera).Con(Anulable),
                             Miembro::De(QStringLiteral("in1"), Clase::Cualquiera).Con(Anulable),
                             Miembro::De(QStringLiteral("in2"), Clase::Cualquiera).Con(Anulable),
                             Miembro::De(QStringLiteral("Otro"), Clase::Cualquiera)}});
    Objeto o(tipo);
    o.Poner(QStringLiteral("in1"), QVariant());
    o.Poner(QStringLiteral("in2"), QStringLiteral("Bilbao"));
    EXPECT_EQ(Escrito(o),
              Esperado("<in0 xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xsi:nil=\"true\"/><in1 xmlns:xsi=\"http://www.w3.org/2001/"
                       "XMLSchema-instance\" xsi:nil=\"true\"/><in2 xmlns:xsi=\"http://"
                       "www.w3.org/2001/XMLSchema-instance\" xsi:type=\"xsd:string\">Bilbao</in2>"
                       "<Otro/>"));
}

// Values that a member cannot hold are refused with a message before anything is sent.
TEST(SoapEscritura, ValuesThatDoNotFitAreRefused)
{
    struct Caso
    {
        const char *miembro;
        QVariant valor;
    };
    // The second value is 2 to the 40th, 1099511627776, a proper number that is far above
    // 2147483647, the largest a 32-bit integer holds. It must be refused and not cut down to fit.
    const QList<Caso> casos = {
        {"Numero", QStringLiteral("siete")},
        {"Numero", qint64(1) << 40},
        {"Factor", QStringLiteral("x")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.miembro);
        auto o = Envio();
        // Poner takes the value without complaint and the refusal comes when the object is
        // written. That is why this line stands outside the EXPECT_THROW: an exception here would
        // fail the test.
        o->Poner(QString::fromLatin1(caso.miembro), caso.valor);
        EXPECT_THROW(Escrito(*o), plat::Error);
    }
    auto bulto = std::make_unique<Objeto>(T().Bulto);
    // Decimals on the wire use a point, whatever the user's locale, so a comma is an error and is
    // not converted.
    bulto->Poner(QStringLiteral("Peso"), QStringLiteral("1,5"));
    EXPECT_THROW(Escrito(*bulto), plat::Error);
    auto otro = std::make_unique<Objeto>(T().Bulto);
    otro->Poner(QStringLiteral("Tamano"), QStringLiteral("Enorme"));
    EXPECT_THROW(Escrito(*otro), plat::Error);
    // Unlike bad values, mistakes about the table are refused at once: a member that does not
    // exist, a child made in a text member, and an object whose type is not the member's.
    EXPECT_THROW(Envio()->Poner(QStringLiteral("NoExiste"), 1), plat::Error);
    EXPECT_THROW(Envio()->Crear(QStringLiteral("Notas")), plat::Error);
    EXPECT_THROW(
        Envio()->PonerObjeto(QStringLiteral("Destino"), std::make_unique<Objeto>(T().Bulto)),
        plat::Error);
}

// An object taken out of its member is handed over whole; the member is left absent but
// specified, so a nillable one is written nil. Taking from a member that holds none, or that is
// no object, gives nothing or an error.
TEST(SoapValores, ObjectTakenOutOfItsMember)
{
    auto o = Envio();
    o->Crear(QStringLiteral("Destino")).Poner(QStringLiteral("Calle"), QStringLiteral("Sol"));
    // The caller now owns the object, which keeps its content, as the Calle read from it shows.
    // The member keeps its specified flag, and that flag is what later turns it into a nil element
    // and not an absent one.
    const auto destino = o->Soltar(QStringLiteral("Destino"));
    ASSERT_NE(destino, nullptr);
    EXPECT_EQ(destino->Texto(QStringLiteral("Calle")), QStringLiteral("Sol"));
    EXPECT_EQ(o->Hijo(QStringLiteral("Destino")), nullptr);
    EXPECT_TRUE(o->Especificado(QStringLiteral("Destino")));
    // A second take gives null and no exception, because the member is of the right kind and
    // merely empty.
    EXPECT_EQ(o->Soltar(QStringLiteral("Destino")), nullptr);
    EXPECT_EQ(Escrito(*o),
              Esperado("<Usuario>u1</Usuario><Clave>secreta</Clave><Fecha>2026-12-16</Fecha>"
                       "<Destino xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xsi:nil=\"true\"/>"));
    // Notas is a text and Bultos a list. Neither holds a single object, so these throw even though
    // both members are empty.
    EXPECT_THROW(o->Soltar(QStringLiteral("Notas")), plat::Error);
    EXPECT_THROW(o->Soltar(QStringLiteral("Bultos")), plat::Error);
}

// Reading: members in any order, unknown elements and attributes skipped, the flags tell what
// came, nil leaves a member empty, items read into their list.
TEST(SoapLectura, ReadsMembersAndIgnoresTheUnknown)
{
    // The prefixes r and q are not the ones used elsewhere, so members have to be matched by
    // namespace URI. Desconocido contains a Codigo of its own, which must be skipped along with
    // its parent and not taken for the object's. The spaces around 12 must be ignored for the
    // number to be read. QUJD and REVG are base64 for ABC and DEF. Ajeno stands between two items
    // and must not become a third.
    const QByteArray xml =
        "<r:Resultado xmlns:r=\"urn:prueba:servicio/\" xmlns:q=\"urn:prueba:datos\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" desconocido=\"1\">"
        "<r:Desconocido><r:Codigo>no</r:Codigo></r:Desconocido>"
        "<r:Numero> 12 </r:Numero><r:Codigo>OK</r:Codigo>"
        "<r:Etiqueta>QUJD</r:Etiqueta><r:Etiqueta>REVG</r:Etiqueta>"
        "<r:Destino><q:Calle>Sol</q:Calle><CP xsi:nil=\"true\"/></r:Destino>"
        "<r:Bultos><q:Bulto Ref=\"Z\"><q:Tamano>2KG</q:Tamano><q:Otro/></q:Bulto>"
        "<q:Ajeno/><q:Bulto/></r:Bultos></r:Resultado>";
    QXmlStreamReader r(xml);
    ASSERT_TRUE(r.readNextStartElement());
    Objeto o(T().Resultado);
    LeerObjeto(r, o, EspaciosPrueba());
    EXPECT_FALSE(r.hasError());
    EXPECT_EQ(o.Texto(QStringLiteral("Codigo")), QStringLiteral("OK"));
    EXPECT_EQ(o.Valor(QStringLiteral("Numero")).toInt(), 12);
    EXPECT_EQ(o.Valores(QStringLiteral("Etiqueta")),
              (QVariantList{QByteArray("ABC"), QByteArray("DEF")}));
    const Objeto *destino = o.Hijo(QStringLiteral("Destino"));
    ASSERT_NE(destino, nullptr);
    EXPECT_EQ(destino->Texto(QStringLiteral("Calle")), QStringLiteral("Sol"));
    // The flag and the value say different things: CP did come, as nil, so it is specified and yet
    // reads as an empty text.
    EXPECT_TRUE(destino->Especificado(QStringLiteral("CP")));
    EXPECT_EQ(destino->Texto(QStringLiteral("CP")), QString());
    const auto &bultos = o.Lista(QStringLiteral("Bultos"));
    ASSERT_EQ(bultos.size(), 2u);
    // The wire name is mapped back, so code compares with _2KG and never sees 2KG here.
    EXPECT_EQ(bultos[0]->Texto(QStringLiteral("Tamano")), QStringLiteral("_2KG"));
    EXPECT_EQ(bultos[0]->Texto(QStringLiteral("Ref")), QStringLiteral("Z"));
    EXPECT_FALSE(bultos[0]->Especificado(QStringLiteral("Peso")));
    EXPECT_FALSE(bultos[1]->Especificado(QStringLiteral("Tamano")));
    // An absent enumeration reads as Normal, which looks the same as a Normal that was sent. Only
    // the flag checked on the previous line tells the two apart.
    EXPECT_EQ(bultos[1]->Texto(QStringLiteral("Tamano")), QStringLiteral("Normal"));
}

// The user name token: exact elements, the password as PasswordText, the wsu:Id attribute and
// its prefix only when the token has an identifier; the password masked in the logged form.
TEST(SoapSeguridad, UsernameTokenHeader)
{
    // The two URIs are written out here and not taken from the seguridad constants, so a change to
    // the namespaces the header is written in makes this test fail.
    const QByteArray wsse =
        "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
    const QByteArray wsu =
        "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
    // Returns the raw text and not the canonical form, because two checks below look for a prefix,
    // which the canonical form does not show. The namespace map is empty: the security types carry
    // full URIs and have no roles to resolve.
    const auto escribir = [](const Objeto &cabecera, bool enmascarar) {
        QString xml;
        QXmlStreamWriter w(&xml);
        const Espacios ninguno;
        Escritura e{ninguno, enmascarar};
        EscribirObjeto(w, cabecera, cabecera.TipoObjeto().Espacio(), cabecera.TipoObjeto().Xml(),
                       e);
        return xml;
    };
    // The token's start tag is a parameter because it is the one place where the two headers
    // differ, with or without an identifier. The password has to be passed as escaped XML: pw<&>
    // is given as pw&lt;&amp;&gt;.
    const auto esperado = [&](const QByteArray &token, const QByteArray &clave) {
        return Canonico("<a:Security xmlns:a=\"" + wsse + "\" xmlns:b=\"" + wsu + "\">" + token +
                        "<a:Username>ana</a:Username><a:Password Type=\"http://docs.oasis-open."
                        "org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#"
                        "PasswordText\">" +
                        clave + "</a:Password>" + "<b:Created>2026-12-16T10:00:00Z</b:Created>" +
                        "</a:UsernameToken></a:Security>");
    };
    // The creation time is handed in, so the Created element has a known text. It is in UTC and
    // has no milliseconds, hence the plain final Z.
    const QDateTime creado(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
    const auto sinId = seguridad::CabeceraUsuario(QStringLiteral("ana"), QStringLiteral("pw<&>"),
                                                  QString(), creado);
    const QString textoSinId = escribir(*sinId, false);
    EXPECT_EQ(Canonico(textoSinId), esperado("<a:UsernameToken>", "pw&lt;&amp;&gt;"));
    // Created is in the utility namespace even without an identifier, so that URI is present in
    // both headers; what must be missing is the wsu prefix. The search can be this simple because
    // the URIs themselves do not contain those three letters.
    EXPECT_FALSE(textoSinId.contains(QStringLiteral("wsu"))) << textoSinId.toStdString();

    const auto conId = seguridad::CabeceraUsuario(QStringLiteral("ana"), QStringLiteral("pw<&>"),
                                                  QStringLiteral("UsernameToken-1"), creado);
    const QString textoConId = escribir(*conId, false);
    EXPECT_EQ(Canonico(textoConId),
              esperado("<a:UsernameToken b:Id=\"UsernameToken-1\">", "pw&lt;&amp;&gt;"));
    // Canonico would accept another prefix for the same namespace, so the wsu declaration is
    // looked for in the raw text.
    EXPECT_TRUE(textoConId.contains(QStringLiteral("xmlns:wsu=\"") + QString::fromLatin1(wsu)))
        << textoConId.toStdString();
    // The password has five characters and the mask eight, so the masked text does not follow the
    // password's length.
    EXPECT_EQ(Canonico(escribir(*conId, true)),
              esperado("<a:UsernameToken b:Id=\"UsernameToken-1\">", "********"));
}

// The registry is shared by the whole process and is never emptied, so another test may have
// filled it already. The counts are therefore taken after a first registration and compared with
// those after a second, and not with fixed numbers.
TEST(SoapRegistro, ASecondRegistrationChangesNothing)
{
    RegistrarClientesSoap();
    const int puertos = RegistroSoap::Global().NumeroPuertos();
    const int tipos = RegistroSoap::Global().NumeroTipos();
    EXPECT_GE(puertos, 1);
    EXPECT_NE(RegistroSoap::Global().PuertoDe(QStringLiteral("SaveDataSoap")), nullptr);
    // Types are found by XML name together with namespace, and here the namespace is a URI and not
    // a role.
    EXPECT_NE(
        RegistroSoap::Global().TipoDe(seguridad::kEspacioSeguridad, QStringLiteral("Security")),
        nullptr);
    RegistrarClientesSoap();
    EXPECT_EQ(RegistroSoap::Global().NumeroPuertos(), puertos);
    EXPECT_EQ(RegistroSoap::Global().NumeroTipos(), tipos);
}

namespace soap_marco_test {

// A stand-in of the shipment service on plain loopback http.
class ServicioEnvios : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda looks up guion when a request arrives and not when it is installed. A test
        // can therefore assign a new guion at any time before its call, even between two calls,
        // without touching the server.
        servidor.handler = [this](const HttpTestServer::Request &p) { return guion(p); };
    }

    AjustesSoap ajustes() const
    {
        AjustesSoap a;
        a.Direccion = servidor.url(QStringLiteral("/envios.svc")).toString();
        a.EspaciosServicio = EspaciosPrueba();
        // The request type holds a secret member and the server speaks plain http. Without this
        // permission the client refuses the call before sending, as
        // UnsafeRequestsAreRefusedBeforeSending checks.
        a.PermitirHttpLoopback = true;
        // A limit on how long a call can hang when the server goes quiet; the time-out test lowers
        // it further.
        a.Transferencia.stallTimeout = std::chrono::seconds(2);
        return a;
    }

    HttpTestServer servidor;
    // The answer for tests that set none: a valid result with status 200. In the tests of refused
    // requests this matters, since a request that got through would succeed and be noticed as a
    // missing error.
    std::function<std::optional<HttpTestServer::Reply>(const HttpTestServer::Request &)> guion =
        [](const HttpTestServer::Request &) {
            return std::optional(soaptest::Xml(soaptest::Sobre(
                "<Resultado xmlns=\"urn:prueba:servicio/\"><Codigo>OK</Codigo></Resultado>")));
        };
};

} // namespace soap_marco_test

// A whole call: the envelope with its header and body, the action and content type, the answer
// with a header read back; the password never reaches the log.
TEST_F(ServicioEnvios, CallSendsTheEnvelopeAndReadsTheAnswer)
{
    // The answer has two headers. Sesion is one the port type lists and is returned as an object;
    // Otra, from another namespace, is unknown to it and is dropped without an error, so the
    // result holds one header.
    guion = [](const HttpTestServer::Request &) {
        return std::optional(soaptest::Xml(soaptest::Sobre(
            "<x:Resultado xmlns:x=\"urn:prueba:servicio/\"><x:Codigo>OK</x:Codigo>"
            "<x:Numero>5</x:Numero></x:Resultado>",
            "<h:Sesion xmlns:h=\"urn:prueba:servicio/\" Idioma=\"es\"><h:Cliente>C9</h:Cliente>"
            "</h:Sesion><h:Otra xmlns:h=\"urn:otra\"/>")));
    };
    QStringList registro;
    AjustesSoap a = ajustes();
    // The client keeps this function in its settings and the function writes to registro, so the
    // list has to outlive the client. It is declared first for that reason.
    a.Registro = [&registro](const QString &texto) { registro.append(texto); };
    ClienteSoap cliente(T().Servicio, a);
    auto peticion = cliente.NuevaPeticion(QStringLiteral("Registrar"));
    peticion->Poner(QStringLiteral("Usuario"), QStringLiteral("u1"));
    peticion->Poner(QStringLiteral("Clave"), QStringLiteral("secreta"));
    peticion->Poner(QStringLiteral("Fecha"), QDate(2026, 12, 16));
    // Headers are passed as plain pointers and the client does not take them over, so an object on
    // the stack will do as long as it lives until Llamar returns.
    Objeto sesion(T().Sesion);
    sesion.Poner(QStringLiteral("Idioma"), QStringLiteral("es"));
    sesion.Poner(QStringLiteral("Cliente"), QStringLiteral("C9"));
    const RespuestaSoap respuesta =
        cliente.Llamar(QStringLiteral("Registrar"), *peticion, {&sesion});

    ASSERT_EQ(servidor.requests.size(), 1);
    const auto &p = servidor.requests.first();
    EXPECT_EQ(p.method, "POST");
    EXPECT_EQ(p.target, "/envios.svc");
    // The quotes are part of the header's value. The namespace placeholder has been replaced, and
    // the result is the URI with the fixed text joined straight on.
    EXPECT_EQ(p.header("SOAPAction"), "\"urn:prueba:servicio/IServicio/Registrar\"");
    // No character set is given in the settings, so the port type's own is used, in the lower case
    // in which it is written there.
    EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_TRUE(p.body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    // In the literal style the body's element has the request type's XML name, Envio. The
    // operation's name, Registrar, appears in the action and not in the body.
    EXPECT_EQ(Canonico(p.body),
              Canonico(soaptest::Sobre(
                  "<Envio xmlns=\"urn:prueba:servicio/\"><Usuario>u1</Usuario>"
                  "<Clave>secreta</Clave><Fecha>2026-12-16</Fecha></Envio>",
                  "<Sesion xmlns=\"urn:prueba:servicio/\" Idioma=\"es\"><Cliente>C9</Cliente>"
                  "</Sesion>")));
    ASSERT_NE(respuesta.Cuerpo, nullptr);
    EXPECT_EQ(respuesta.Cuerpo->Texto(QStringLiteral("Codigo")), QStringLiteral("OK"));
    EXPECT_EQ(respuesta.Cuerpo->Valor(QStringLiteral("Numero")).toInt(), 5);
    ASSERT_EQ(respuesta.Cabeceras.size(), 1u);
    EXPECT_EQ(respuesta.Cabeceras[0]->Texto(QStringLiteral("Cliente")), QStringLiteral("C9"));
    EXPECT_EQ(respuesta.Cabeceras[0]->Texto(QStringLiteral("Idioma")), QStringLiteral("es"));
    // One entry for the request's envelope and one for the answer, in that order.
    ASSERT_EQ(registro.size(), 2);
    EXPECT_FALSE(registro.join(u'\n').contains(QStringLiteral("secreta")));
    // The log must still be useful, so the user name has to be there in clear beside the masked
    // password. Two spellings are accepted because the writer may or may not give the element a
    // prefix.
    EXPECT_TRUE(registro.first().contains(QStringLiteral("<Usuario>u1</Usuario>")) ||
                registro.first().contains(QStringLiteral(":Usuario>u1<")));
}

// ISO-8859-1 both ways: the request encoded and declared so, a character Latin-1 lacks as a
// character reference; the answer read in the charset of its header or of its declaration.
TEST_F(ServicioEnvios, Latin1RequestAndAnswer)
{
    // Converted to Latin-1, ñ and ü are single bytes that do not form valid UTF-8 here. Reading
    // the answer in the default character set would therefore fail, and the test passes only if
    // the declared one is used.
    const QByteArray latin1Respuesta =
        QString(QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                    "<Resultado xmlns=\"urn:prueba:servicio/\"><Codigo>Año ü</Codigo></Resultado>"
                    "</s:Body></s:Envelope>"))
            .toLatin1();
    // The first round names the character set in the HTTP header. The second leaves it out, so
    // that the client has to find it in the XML declaration.
    for (const QByteArray &tipo :
         {QByteArray("text/xml; charset=ISO-8859-1"), QByteArray("text/xml")}) {
        SCOPED_TRACE(tipo.toStdString());
        // The server lives through both rounds and keeps what it receives; without clearing, the
        // check for exactly one request would fail in the second.
        servidor.requests.clear();
        guion = [&](const HttpTestServer::Request &) {
            return std::optional(soaptest::Xml(latin1Respuesta, 200, tipo));
        };
        AjustesSoap a = ajustes();
        a.JuegoCaracteres = "ISO-8859-1";
        ClienteSoap cliente(T().Servicio, a);
        auto peticion = Envio();
        // The text has one character of each sort: ñ exists in Latin-1 and is sent as the byte F1,
        // while the euro sign does not and must go as a reference. Its code is U+20AC, which is
        // 8364 in decimal.
        peticion->Poner(QStringLiteral("Notas"), QStringLiteral("Peña 5€"));
        const RespuestaSoap r = cliente.Llamar(QStringLiteral("Registrar"), *peticion);
        ASSERT_EQ(servidor.requests.size(), 1);
        const auto &p = servidor.requests.first();
        EXPECT_EQ(p.header("Content-Type"), "text/xml; charset=ISO-8859-1");
        EXPECT_TRUE(p.body.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
        // The literal is split in two because a hex escape runs on for as long as hex digits
        // follow. The next letter, a, is one, so "\xF1a" would be read as a single, different
        // character.
        EXPECT_TRUE(p.body.contains("Pe\xF1"
                                    "a 5&#8364;"))
            << p.body.toStdString();
        EXPECT_EQ(r.Cuerpo->Texto(QStringLiteral("Codigo")), QStringLiteral("Año ü"));
    }
}

// Answers that are not what was asked for, each to a clear error of its kind.
TEST_F(ServicioEnvios, BadAnswersBecomeErrors)
{
    struct Caso
    {
        const char *nombre;
        HttpTestServer::Reply respuesta;
        ErrorSoap::Tipo tipo;
        const char *enMensaje;
    };
    // The order of precedence shows in the pairs. A page that is no envelope gives
    // RespuestaNoValida with status 200 but Estado with 503. In the last case the byte F1 opens a
    // multi-byte sequence in UTF-8, and the letter o that follows cannot continue it, so the text
    // is refused as a whole and not shown with a replacement character.
    const QList<Caso> casos = {
        {"not XML", soaptest::Xml("<html><body>Bienvenido</body>"),
         ErrorSoap::Tipo::RespuestaNoValida, "no es un sobre SOAP"},
        {"XML that is no envelope", soaptest::Xml("<Resultado/>"),
         ErrorSoap::Tipo::RespuestaNoValida, "no es un sobre SOAP"},
        {"another operation's answer", soaptest::Xml(soaptest::Sobre("<Otro xmlns=\"urn:x\"/>")),
         ErrorSoap::Tipo::RespuestaNoValida, "no trae el elemento Resultado"},
        {"a value of the wrong kind",
         soaptest::Xml(soaptest::Sobre("<Resultado xmlns=\"urn:prueba:servicio/\"><Numero>cinco"
                                       "</Numero></Resultado>")),
         ErrorSoap::Tipo::RespuestaNoValida, "«cinco»"},
        {"an error page", soaptest::Xml("<html>Error</html>", 503), ErrorSoap::Tipo::Estado,
         "estado HTTP 503"},
        {"another charset",
         soaptest::Xml(soaptest::Sobre("<Resultado xmlns=\"urn:prueba:servicio/\"/>"), 200,
                       "text/xml; charset=windows-1252"),
         ErrorSoap::Tipo::JuegoCaracteres, "WINDOWS-1252"},
        {"bytes that are not the UTF-8 declared",
         soaptest::Xml(soaptest::Sobre("<Resultado xmlns=\"urn:prueba:servicio/\"><Codigo>A\xF1o"
                                       "</Codigo></Resultado>")),
         ErrorSoap::Tipo::JuegoCaracteres, "UTF-8"},
    };
    // One client makes all the calls, so the test also shows that a failed call does not keep the
    // next from being answered on its own terms.
    ClienteSoap cliente(T().Servicio, ajustes());
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        guion = [&caso](const HttpTestServer::Request &) { return std::optional(caso.respuesta); };
        const ErrorSoap e = ErrorDe([&] { cliente.Llamar(QStringLiteral("Registrar"), *Envio()); });
        EXPECT_EQ(e.TipoError(), caso.tipo) << e.message().toStdString();
        // Only a part of the message is compared, chosen so that it names the cause: the missing
        // element, the value that could not be read, the status or the character set.
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(caso.enMensaje)))
            << e.message().toStdString();
    }
}

// A fault is raised with its code and text in the message, and its detail read into the port
// type's fault type.
TEST_F(ServicioEnvios, FaultBecomesATypedError)
{
    // The fault comes with status 500, and the fault takes precedence: the kind is Fallo and not
    // Estado, with the status still available from Estado().
    guion = [](const HttpTestServer::Request &) {
        return std::optional(soaptest::Xml(
            soaptest::Fallo("s:Client", "Usuario no válido",
                            "<e:ErrorServicio xmlns:e=\"urn:prueba:servicio/\"><e:Codigo>17"
                            "</e:Codigo><e:Texto>Clave caducada</e:Texto></e:ErrorServicio>"),
            500));
    };
    ClienteSoap cliente(T().Servicio, ajustes());
    const ErrorSoap e = ErrorDe([&] { cliente.Llamar(QStringLiteral("Registrar"), *Envio()); });
    EXPECT_EQ(e.TipoError(), ErrorSoap::Tipo::Fallo);
    EXPECT_EQ(e.Estado(), 500);
    // The code is kept as the service wrote it, prefix included, so code that compares it has to
    // allow for prefixes other than s.
    EXPECT_EQ(e.CodigoFallo, QStringLiteral("s:Client"));
    EXPECT_EQ(e.TextoFallo, QStringLiteral("Usuario no válido"));
    EXPECT_EQ(
        e.message(),
        QStringLiteral("El servicio web respondió con un error (s:Client): Usuario no válido"));
    // The detail's element matches ErrorServicio by name and namespace, so it is read into that
    // type and its Codigo comes out as the number 17 and not as text.
    ASSERT_NE(e.DetalleTipado, nullptr);
    EXPECT_EQ(e.DetalleTipado->Valor(QStringLiteral("Codigo")).toInt(), 17);
    EXPECT_EQ(e.DetalleTipado->Texto(QStringLiteral("Texto")), QStringLiteral("Clave caducada"));
}

// Requests that cannot go: credentials over plain http to a host that is not loopback, a
// character XML cannot carry, a header that is no header type. Nothing reaches the server.
TEST_F(ServicioEnvios, UnsafeRequestsAreRefusedBeforeSending)
{
    // The address is still the loopback server. With the loopback permission off it is treated
    // like any other host, and PermitirHttp does not help, since it covers only requests without
    // credentials and Envio carries a password.
    AjustesSoap plano = ajustes();
    plano.PermitirHttpLoopback = false;
    plano.PermitirHttp = true;
    ClienteSoap clientePlano(T().Servicio, plano);
    EXPECT_EQ(
        ErrorDe([&] { clientePlano.Llamar(QStringLiteral("Registrar"), *Envio()); }).TipoError(),
        ErrorSoap::Tipo::Peticion);

    ClienteSoap cliente(T().Servicio, ajustes());
    auto control = Envio();
    // The character U+0001 is not allowed in XML 1.0 even as a character reference, so there is no
    // way to write it and the whole request has to be refused.
    control->Poner(QStringLiteral("Notas"), QStringLiteral("a\x01z"));
    EXPECT_EQ(ErrorDe([&] { cliente.Llamar(QStringLiteral("Registrar"), *control); }).TipoError(),
              ErrorSoap::Tipo::Peticion);
    // Bulto is an ordinary type, neither marked as a header nor listed in the port type's
    // Cabeceras.
    Objeto noCabecera(T().Bulto);
    EXPECT_EQ(ErrorDe([&] {
                  cliente.Llamar(QStringLiteral("Registrar"), *Envio(), {&noCabecera});
              }).TipoError(),
              ErrorSoap::Tipo::Peticion);
    // The port type has no operation called Anular. The caller gets the same kind of error as for
    // the other requests that cannot be sent, so one handler serves them all.
    EXPECT_EQ(ErrorDe([&] { cliente.Llamar(QStringLiteral("Anular"), *Envio()); }).TipoError(),
              ErrorSoap::Tipo::Peticion);
    // Checked once at the end, for the four calls together. The errors alone would not show that
    // they were raised before anything was sent.
    EXPECT_TRUE(servidor.requests.isEmpty());
}

// A service that never answers ends in the transport's stall time-out.
TEST_F(ServicioEnvios, SilentServiceTimesOut)
{
    // An empty optional tells the server to take the request and send nothing back, so the
    // connection stays open and silent.
    guion = [](const HttpTestServer::Request &) { return std::optional<HttpTestServer::Reply>(); };
    AjustesSoap a = ajustes();
    a.Transferencia.stallTimeout = std::chrono::seconds(1);
    ClienteSoap cliente(T().Servicio, a);
    const auto e =
        ErrorTransferencia([&] { cliente.Llamar(QStringLiteral("Registrar"), *Envio()); });
    // The failure is one of the exchange and not of the message, so it is a TransferError; its
    // kind sets a silent server apart from other transfer failures.
    EXPECT_EQ(e.kind(), plat::net::TransferError::Kind::Stalled);
}

// Over TLS: a certificate of the trusted authority is accepted; one of another authority is
// refused before any request goes, and the password appears in no message.
TEST(SoapTls, CertificateOfAnotherAuthorityIsRefused)
{
    testsupport::TestCertificates certificados;
    // The certificates are made by openssl at run time. Where that does not work the test is
    // skipped, so a machine without it does not report a failure in the client.
    if (!certificados.ok())
        GTEST_SKIP() << "openssl could not make the certificates: "
                     << certificados.error().toStdString();
    HttpTestServer servidor(certificados.serverConfiguration());
    servidor.handler = [](const HttpTestServer::Request &) {
        return std::optional(soaptest::Xml(
            soaptest::Sobre("<Resultado xmlns=\"urn:prueba:servicio/\"><Codigo>OK</Codigo>"
                            "</Resultado>")));
    };
    // These settings are built from nothing and not from the fixture, so both permissions for
    // plain http are off. The request with its password is accepted because the address is https.
    AjustesSoap a;
    a.Direccion = servidor.url(QStringLiteral("/envios.svc")).toString();
    a.EspaciosServicio = EspaciosPrueba();
    a.Transferencia.caFile = certificados.authority();
    ClienteSoap bueno(T().Servicio, a);
    EXPECT_EQ(
        bueno.Llamar(QStringLiteral("Registrar"), *Envio()).Cuerpo->Texto(QStringLiteral("Codigo")),
        QStringLiteral("OK"));
    ASSERT_EQ(servidor.requests.size(), 1);
    EXPECT_TRUE(servidor.requests.first().encrypted);

    // The first client copied its settings when it was made, so changing a here affects only the
    // client built next.
    a.Transferencia.caFile = certificados.otherAuthority();
    ClienteSoap malo(T().Servicio, a);
    const auto e = ErrorTransferencia([&] { malo.Llamar(QStringLiteral("Registrar"), *Envio()); });
    EXPECT_EQ(e.kind(), plat::net::TransferError::Kind::Certificate);
    // Both texts of the error are searched, because the detail may reach a log even where only the
    // message is shown to the user.
    EXPECT_FALSE(e.message().contains(QStringLiteral("secreta")));
    EXPECT_FALSE(e.detail().contains(QStringLiteral("secreta")));
    // The one request is still that of the first client. The second stopped at the certificate,
    // before its envelope with the password was sent.
    EXPECT_EQ(servidor.requests.size(), 1);
}

// What is written reads back the same, kind by kind, and the flags tell what was set.
TEST(SoapLectura, ValuesReadBackAsWritten)
{
    auto o = Envio();
    o->Poner(QStringLiteral("Urgente"), true);
    o->Poner(QStringLiteral("Numero"), -2147483647);
    // One third has no finite decimal form. The exact comparison below holds only if the writer
    // gives enough digits for the same double to be read back.
    o->Poner(QStringLiteral("Factor"), 1.0 / 3.0);
    // Milliseconds and an offset of one hour from UTC: dropping either would move the instant and
    // fail the comparison.
    const QDateTime salida(QDate(2026, 12, 16), QTime(23, 59, 58, 125), Qt::OffsetFromUTC, 3600);
    o->Poner(QStringLiteral("Salida"), salida);
    o->Poner(QStringLiteral("Foto"), QByteArray("\x01\x02\x03\xfe", 4));
    o->Poner(QStringLiteral("Extra"), QStringLiteral("libre"));
    // Spaces at both ends and the line break have to survive, so texts are not trimmed on reading,
    // in contrast to numbers, where the space around the digits is ignored.
    o->Poner(QStringLiteral("Notas"), QStringLiteral("  espacios \n y ñ  "));
    Objeto &b = o->Anadir(QStringLiteral("Bultos"));
    b.Poner(QStringLiteral("Peso"), QStringLiteral("-0.125"));
    b.Poner(QStringLiteral("Tamano"), QStringLiteral("Type_"));

    QString xml;
    QXmlStreamWriter w(&xml);
    const Espacios espacios = EspaciosPrueba();
    Escritura e{espacios};
    EscribirObjeto(w, *o, QStringLiteral("svc"), QStringLiteral("Envio"), e);
    QXmlStreamReader r(xml);
    ASSERT_TRUE(r.readNextStartElement());
    Objeto leido(T().Envio);
    LeerObjeto(r, leido, espacios);

    for (const char *m :
         {"Usuario", "Clave", "Fecha", "Urgente", "Numero", "Factor", "Foto", "Extra", "Notas"}) {
        SCOPED_TRACE(m);
        EXPECT_TRUE(leido.Especificado(QString::fromLatin1(m)));
        EXPECT_EQ(leido.Valor(QString::fromLatin1(m)), o->Valor(QString::fromLatin1(m)));
    }
    // Compared as date and time and outside the loop. QDateTime equality compares instants, so the
    // value may come back in another time specification and still be equal.
    EXPECT_EQ(leido.Valor(QStringLiteral("Salida")).toDateTime(), salida);
    // A member that was not set leaves no trace in the XML and reads back as not specified; a
    // repeated list without items reads back as an empty list.
    EXPECT_FALSE(leido.Especificado(QStringLiteral("Destino")));
    EXPECT_TRUE(leido.Valores(QStringLiteral("Aviso")).isEmpty());
    ASSERT_EQ(leido.Lista(QStringLiteral("Bultos")).size(), 1u);
    EXPECT_EQ(leido.Lista(QStringLiteral("Bultos"))[0]->Texto(QStringLiteral("Peso")),
              QStringLiteral("-0.125"));
    EXPECT_EQ(leido.Lista(QStringLiteral("Bultos"))[0]->Texto(QStringLiteral("Tamano")),
              QStringLiteral("Type_"));
}

// The timestamp writes only the times it holds; its Id, and the Id of a password, are attributes
// in the utility namespace.
TEST(SoapSeguridad, TimestampAndQualifiedIds)
{
    const seguridad::Tipos &t = seguridad::TiposSeguridad();
    Objeto sello(t.Timestamp);
    // Created is left unset and is simply absent from the expected text; no empty or nil element
    // takes its place.
    sello.Poner(QStringLiteral("Expires"), QDateTime(QDate(2026, 12, 16), QTime(10, 5), Qt::UTC));
    sello.Poner(QStringLiteral("Id"), QStringLiteral("TS-1"));
    Objeto clave(t.Password);
    // Text is the content of the Password element itself and not a child element, so the result is
    // pw directly between the tags, with the Id as an attribute.
    clave.Poner(QStringLiteral("Text"), QStringLiteral("pw"));
    clave.Poner(QStringLiteral("Id"), QStringLiteral("P-1"));
    // Canonical form is enough in this test, since it is about names and namespaces and not about
    // which prefixes are declared.
    const auto escrito = [](const Objeto &o) {
        QString xml;
        QXmlStreamWriter w(&xml);
        const Espacios ninguno;
        Escritura e{ninguno};
        EscribirObjeto(w, o, o.TipoObjeto().Espacio(), o.TipoObjeto().Xml(), e);
        return Canonico(xml);
    };
    const QByteArray wsu = seguridad::kEspacioUtilidad.toUtf8();
    EXPECT_EQ(escrito(sello),
              Canonico("<u:Timestamp xmlns:u=\"" + wsu +
                       "\" u:Id=\"TS-1\">"
                       "<u:Expires>2026-12-16T10:05:00Z</u:Expires></u:Timestamp>"));
    EXPECT_EQ(escrito(clave),
              Canonico("<p:Password xmlns:p=\"" + seguridad::kEspacioSeguridad.toUtf8() +
                       "\" xmlns:u=\"" + wsu + "\" u:Id=\"P-1\">pw</p:Password>"));
}

// An object of a type derived from a list's item type (an alias of the item type) joins the
// list and is written as its items are; a list of texts may put its items in a namespace of
// their own, and reads them back by name.
TEST(SoapEscritura, DerivedItemsAndTextItemsInTheirOwnNamespace)
{
    const Tipo item{DefTipo{.Nombre = QStringLiteral("Item2"),
                            .NombreXml = QStringLiteral("Item"),
                            .Espacio = QStringLiteral("datos"),
                            .Miembros = {Miembro::Texto(QStringLiteral("Codigo")).Opcional()}}};
    // Adds no members of its own. Base points at item, so item has to be declared first and live
    // at least as long as this type.
    const Tipo alias{DefTipo{.Nombre = QStringLiteral("Item"),
                             .NombreXml = QStringLiteral("Item"),
                             .Espacio = QStringLiteral("datos"),
                             .Base = &item}};
    // Three lists that differ in where their items belong: objects in their type's namespace,
    // texts in a namespace given with the item name, and texts that stay in the namespace of the
    // list.
    const Tipo lista{DefTipo{
        .Nombre = QStringLiteral("Lista"),
        .Espacio = QStringLiteral("svc"),
        .Miembros = {Miembro::DeTipo(QStringLiteral("Items"), item)
                         .Elementos(QStringLiteral("Item"))
                         .Opcional(),
                     Miembro::Texto(QStringLiteral("Codigos"))
                         .Elementos(QStringLiteral("string"), QStringLiteral("urn:prueba:arrays"))
                         .Opcional(),
                     Miembro::Texto(QStringLiteral("Notas"))
                         .Elementos(QStringLiteral("string"))
                         .Opcional()}}};
    Objeto o(lista);
    o.Anadir(QStringLiteral("Items")).Poner(QStringLiteral("Codigo"), QStringLiteral("A"));
    auto derivado = std::make_unique<Objeto>(alias);
    derivado->Poner(QStringLiteral("Codigo"), QStringLiteral("B"));
    o.AnadirObjeto(QStringLiteral("Items"), std::move(derivado));
    // A Bulto is not derived from Item2, so the list refuses it. The expected text below has just
    // the items A and B, which shows that a refused object leaves the list as it was.
    EXPECT_THROW(o.AnadirObjeto(QStringLiteral("Items"), std::make_unique<Objeto>(T().Bulto)),
                 plat::Error);
    // Null is refused here although PonerObjeto takes it for a nillable member: a list has no
    // place for an item that is nothing.
    EXPECT_THROW(o.AnadirObjeto(QStringLiteral("Items"), nullptr), plat::Error);
    EXPECT_THROW(o.AnadirObjeto(QStringLiteral("Notas"), std::make_unique<Objeto>(item)),
                 plat::Error);
    o.AnadirValor(QStringLiteral("Codigos"), QStringLiteral("x"));
    o.AnadirValor(QStringLiteral("Notas"), QStringLiteral("y"));
    const QByteArray contenido =
        "<Items><d:Item><d:Codigo>A</d:Codigo></d:Item><d:Item><d:Codigo>B</d:Codigo></d:Item>"
        "</Items><Codigos><a:string xmlns:a=\"urn:prueba:arrays\">x</a:string></Codigos>"
        "<Notas><string>y</string></Notas>";
    EXPECT_EQ(Escrito(o), Esperado(contenido));

    QXmlStreamReader r("<X xmlns=\"urn:prueba:servicio/\" xmlns:d=\"urn:prueba:datos\">" +
                       contenido + "</X>");
    ASSERT_TRUE(r.readNextStartElement());
    Objeto leido(lista);
    LeerObjeto(r, leido, EspaciosPrueba());
    // Both items come back through the list's declared item type. The alias has the same XML name
    // and namespace, so nothing on the wire tells the two apart.
    EXPECT_EQ(leido.Lista(QStringLiteral("Items")).size(), 2u);
    EXPECT_EQ(leido.Valores(QStringLiteral("Codigos")), QVariantList{QStringLiteral("x")});
    EXPECT_EQ(leido.Valores(QStringLiteral("Notas")), QVariantList{QStringLiteral("y")});
}

using namespace Qt::Literals::StringLiterals;

namespace soap_marco_test {

// A service whose answer holds an XML fragment as it came.
struct TablasFragmento
{
    // Used as both request and answer of the one operation, since only reading and writing the
    // fragment is of interest.
    Tipo Respuesta{
        DefTipo{.Nombre = QStringLiteral("Respuesta"),
                .Espacio = QStringLiteral("svc"),
                .Miembros = {Miembro::De(QStringLiteral("Libre"), Clase::Fragmento).Opcional()},
                .ParametroLiteral = true}};
    Puerto Servicio{DefPuerto{.Nombre = QStringLiteral("IFragmento"),
                              .Espacio = QStringLiteral("svc"),
                              .EstiloPuerto = Estilo::Literal,
                              .Operaciones = {Operacion{.Nombre = QStringLiteral("Pedir"),
                                                        .Peticion = &Respuesta,
                                                        .Respuesta = &Respuesta}}}};
};

// Built once, like T(): the port type points at Respuesta inside the same instance, and clients
// refer to that port type.
const TablasFragmento &TF()
{
    static const TablasFragmento t;
    return t;
}

// The elements of an XML text, each as "{namespace}name", and whether it reads without error.
QStringList ElementosXml(const QString &Xml, bool &Valido)
{
    QStringList elementos;
    QXmlStreamReader r(Xml);
    // The reader also reports its end after an error, so broken XML ends the loop. The elements
    // found up to that point are still returned, and Valido is what tells whether the list is
    // complete.
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement)
            elementos << u'{' + r.namespaceUri().toString() + u'}' + r.name().toString();
    }
    Valido = !r.hasError();
    return elementos;
}

} // namespace soap_marco_test

// A fragment read from an answer and written again is the same XML each time, its elements in
// their namespaces, however its prefixes are named: declarations of the fragment's own used to
// stand beside the ones the writer made for the same names (twice "xmlns:n1", no XML at all).
TEST(SoapLectura, FragmentsWrittenBackAreTheSameXml)
{
    const struct
    {
        const char *nombre;
        QByteArray contenido; // of the element Libre
        QStringList elementos;
    } casos[] = {
        {"elements in the answer's default namespace",
         "<a x=\"1\">b<c/></a>",
         {u"{urn:prueba:servicio/}a"_s, u"{urn:prueba:servicio/}c"_s}},
        {"a prefix named as the writer names its own",
         "<n1:a xmlns:n1=\"urn:prueba:servicio/\"><n1:c/></n1:a>",
         {u"{urn:prueba:servicio/}a"_s, u"{urn:prueba:servicio/}c"_s}},
        {"the writer's name for another namespace",
         "<x:a xmlns:x=\"urn:a\" xmlns:n1=\"urn:b\"><n1:c n1:t=\"v\"/></x:a>",
         {u"{urn:a}a"_s, u"{urn:b}c"_s}},
        {"declarations on an element the writer still has open",
         "<a><b xmlns:n2=\"urn:c\"><n2:c/></b><n2:d xmlns:n2=\"urn:d\"/></a>",
         {u"{urn:prueba:servicio/}a"_s, u"{urn:prueba:servicio/}b"_s, u"{urn:c}c"_s,
          u"{urn:d}d"_s}},
    };
    const Espacios espacios = EspaciosPrueba();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The fragment's surroundings make the service namespace the default, so an element
        // written as plain a belongs to it. That link must not be lost when the fragment is lifted
        // out of its place.
        QString xml = QString::fromUtf8("<Respuesta xmlns=\"urn:prueba:servicio/\"><Libre>" +
                                        caso.contenido + "</Libre></Respuesta>");
        QString anterior;
        // Round 0 reads the XML written by hand, and rounds 1 and 2 read what the writer made in
        // the round before. Extra or clashing declarations that pile up with each pass would show
        // in the later rounds.
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            SCOPED_TRACE(xml.toStdString());
            QXmlStreamReader r(xml);
            ASSERT_TRUE(r.readNextStartElement());
            Objeto o(TF().Respuesta);
            LeerObjeto(r, o, espacios);
            ASSERT_FALSE(r.hasError());
            bool valido = false;
            // A fragment need not have a single root, so it is wrapped in f to be parsed. The list
            // then begins with f itself, which mid(1) leaves out of the comparison.
            const QStringList elementos =
                ElementosXml(u"<f xmlns=\"urn:prueba:servicio/\">"_s +
                                 o.Texto(QStringLiteral("Libre")) + u"</f>"_s,
                             valido);
            EXPECT_TRUE(valido);
            EXPECT_EQ(elementos.mid(1), caso.elementos);

            QString escrito;
            QXmlStreamWriter w(&escrito);
            Escritura e{espacios};
            EscribirObjeto(w, o, QStringLiteral("svc"), QStringLiteral("Respuesta"), e);
            // The returned list is not needed here; the call is made for its verdict on whether
            // the whole written text is well-formed.
            ElementosXml(escrito, valido);
            EXPECT_TRUE(valido);
            // The first output may differ from the XML written by hand in prefixes and
            // declarations, so there is nothing to compare it with. From the second round on,
            // reading and writing must change nothing.
            if (vuelta > 0) {
                EXPECT_EQ(escrito, anterior);
            }
            anterior = escrito;
            xml = escrito;
        }
    }
}

// An answer whose XML breaks inside a fragment is an answer that is not a SOAP envelope, of the
// answer's status, as a break anywhere else.
TEST(SoapLectura, AFragmentCutByBrokenXmlIsTheAnswersError)
{
    // The break is a closing b for an open a inside Libre, so it is met while the fragment is
    // being copied and not while the envelope's own elements are read.
    const QByteArray sobre =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
        "<Respuesta xmlns=\"urn:prueba:servicio/\"><Libre><a>roto</b></Libre></Respuesta>"
        "</s:Body></s:Envelope>";
    AjustesSoap ajustes;
    // No address is set, because Leer handles an answer's bytes without using the network.
    ajustes.EspaciosServicio = EspaciosPrueba();
    const ClienteSoap cliente(TF().Servicio, ajustes);
    const Operacion &op = TF().Servicio.Op(QStringLiteral("Pedir"));
    const ErrorSoap roto = ErrorDe([&] { cliente.Leer(op, sobre, "text/xml; charset=utf-8"); });
    EXPECT_EQ(roto.TipoError(), ErrorSoap::Tipo::RespuestaNoValida);
    EXPECT_TRUE(roto.message().startsWith(u"La respuesta del servicio web no es un sobre SOAP"_s))
        << roto.message().toStdString();
    // The same bytes with status 502 give the kind Estado: when an answer cannot be read and its
    // status is an error, the status is the more useful thing to report, and it is kept in the
    // error.
    const ErrorSoap conEstado =
        ErrorDe([&] { cliente.Leer(op, sobre, "text/xml; charset=utf-8", 502); });
    EXPECT_EQ(conEstado.TipoError(), ErrorSoap::Tipo::Estado);
    EXPECT_EQ(conEstado.Estado(), 502);
}
