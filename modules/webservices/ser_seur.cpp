/*
 * Describes SEUR's label-printing port type and the model types its answers carry, and supplies a
 * client bound to them. The constructor of TiposImpresion builds the inner types first, then the
 * types that contain them, then the port whose operations return them. TiposSEUR keeps one
 * instance, shared by the registry and the clients. Sending and reading are inherited from
 * ClienteSeur; the class here only chooses the port and ties the two namespace roles to the
 * caller's URIs.
 */
#include "ser_seur.h"

#include <atomic>

namespace soap::seur {

namespace {

// Optional and nillable, as every member of the model types.
Miembro Modelo(Miembro m)
{
    return m.Con(Opcional | Anulable);
}

Miembro TextoModelo(const char *nombre)
{
    return Modelo(Miembro::Texto(QString::fromLatin1(nombre)));
}

// A list inside one outer element: each text is an item named "string" under `nombre`. The
// optional and nillable flags go on the member as a whole.
Miembro CadenasModelo(const char *nombre)
{
    return Modelo(Miembro::Texto(QString::fromLatin1(nombre)).Elementos(QStringLiteral("string")));
}

// Each letter is one parameter, named by its position: u"ttttiit" gives texts in0 to in3, integers
// in4 and in5, and text in6. The types arrive as arguments because this runs inside the
// constructor of TiposImpresion; calling TiposSEUR here would re-enter the initialization of its
// static.
std::vector<Operacion> OperacionesImpresion(const Tipo &orden, const Tipo &conEcb,
                                            const Tipo &pdfConEcb)
{
    // Puts the element "out" in the model namespace, while the operation itself stays in the
    // service's.
    const auto objeto = [](const Tipo &t) { return SalidaObjeto(t, kEspacioModelo); };
    // The third argument decides how an operation is called: those with SalidaTexto go through
    // Llamar, those with objeto(...) through LlamarObjeto, as Llamar refuses them.
    return {
        Op("configImpr", u"ttttiit", SalidaTexto()),
        Op("serviciosComplementariosWS", u"ttiit", SalidaTexto()),
        Op("serviciosProductosCI", u"ttt", SalidaTexto()),
        Op("tramaImpr", u"tttttiit", SalidaTexto()),
        Op("impresionWS", u"ttttttt", SalidaTexto()),
        Op("getLogoImpr", u"tiit", SalidaTexto()),
        Op("impresionIntegracionOrderPDFConECBWS", u"tttttiit", objeto(orden)),
        Op("configuracionImpresoraWS", u"tttttt", SalidaTexto()),
        Op("impresionCodeBarWS", u"ttitiit", SalidaTexto()),
        Op("impresionConECBWS", u"ttttttt", objeto(conEcb)),
        Op("impresionPDFConECBWS", u"tttt", objeto(pdfConEcb)),
        Op("impresionPDFWS", u"tttt", SalidaTexto()),
        Op("tramaImprCodBulto", u"tttttiit", SalidaTexto()),
        Op("tramasImprEnvio", u"tttttiit", SalidaTexto()),
        Op("marcasModelosImpresorasWS", u"tttt", SalidaTexto()),
        Op("impresionIntegracionConECBWS", u"ttttttttiit", objeto(conEcb)),
        Op("impresionIntegracionPDFConECBWS", u"tttttiit", objeto(pdfConEcb)),
    };
}

} // namespace

// C++ initializes members in the order of their declaration in the struct, whatever the order
// written here. Each type uses only earlier ones, so moving a declaration could hand an unbuilt
// type to another. An order answer nests as envioList, its shipments, each one's bultoList, and
// its packages with ECB and PDF.
TiposImpresion::TiposImpresion()
    : BultoImprOrderPDFConECBWS(DefTipo{.Nombre = QStringLiteral("BultoImprOrderPDFConECBWS"),
                                        .Espacio = kEspacioModelo,
                                        .Miembros = {TextoModelo("ECB"), TextoModelo("PDF")}})
    , EnvioImprOrderPDFConECBWS(
          DefTipo{.Nombre = QStringLiteral("EnvioImprOrderPDFConECBWS"),
                  .Espacio = kEspacioModelo,
                  .Miembros = {Modelo(Miembro::DeTipo(QStringLiteral("bultoList"),
                                                      BultoImprOrderPDFConECBWS)
                                          .Elementos(QStringLiteral("BultoImprOrderPDFConECBWS"))),
                               TextoModelo("refExped")}})
    , ResponseImprOrderPDFConECBWS(
          DefTipo{.Nombre = QStringLiteral("ResponseImprOrderPDFConECBWS"),
                  .Espacio = kEspacioModelo,
                  .Miembros = {Modelo(Miembro::DeTipo(QStringLiteral("envioList"),
                                                      EnvioImprOrderPDFConECBWS)
                                          .Elementos(QStringLiteral("EnvioImprOrderPDFConECBWS"))),
                               TextoModelo("mensaje")}})
    , ResponseImprPDFConECBWS(
          DefTipo{.Nombre = QStringLiteral("ResponseImprPDFConECBWS"),
                  .Espacio = kEspacioModelo,
                  .Miembros = {CadenasModelo("ECB"), TextoModelo("PDF"), TextoModelo("mensaje"),
                               CadenasModelo("refExped")}})
    , ResponseImprConECBWS(DefTipo{.Nombre = QStringLiteral("ResponseImprConECBWS"),
                                   .Espacio = kEspacioModelo,
                                   .Miembros = {CadenasModelo("ECB"), TextoModelo("mensaje"),
                                                CadenasModelo("refExped"), TextoModelo("traza")}})
    , ImprimirECBWebServicePortType(DefPuerto{
          .Nombre = QStringLiteral("ImprimirECBWebServicePortType"),
          .Espacio = kEspacioImpresion,
          // The service names no encoding: UTF-8 by default; the SEUR clients send ISO-8859-1.
          .Codificacion = QStringLiteral("UTF-8"),
          .EstiloPuerto = Estilo::Documento,
          .Operaciones = OperacionesImpresion(ResponseImprOrderPDFConECBWS, ResponseImprConECBWS,
                                              ResponseImprPDFConECBWS)})
{}

// The pointers lead into this object and are valid only while it lives; the instance of TiposSEUR
// lasts until the program ends.
std::vector<const Tipo *> TiposImpresion::Registrados() const
{
    return {&ResponseImprOrderPDFConECBWS, &EnvioImprOrderPDFConECBWS, &ResponseImprPDFConECBWS,
            &ResponseImprConECBWS, &BultoImprOrderPDFConECBWS};
}

const TiposImpresion &TiposSEUR()
{
    // Built on the first call, by registration or by a client, whichever comes first; later calls
    // get the same object.
    static const TiposImpresion tipos;
    return tipos;
}

void RegistrarSerSEUR()
{
    // The first run sees 0 and goes on; later ones see 1 or more and return before touching the
    // registry.
    static std::atomic<int> guarda{0};
    if (guarda.fetch_add(1) > 0)
        return;
    const TiposImpresion &t = TiposSEUR();
    RegistroSoap &r = RegistroSoap::Global();
    r.RegistrarPuerto(t.ImprimirECBWebServicePortType);
    for (const Tipo *tipo : t.Registrados())
        r.RegistrarTipo(*tipo);
}

// Both URIs are plain strings, so swapping them compiles and only shows in the messages.
// AjustesSeur also sets the character set when the caller left it empty, which is why the port's
// UTF-8 is not what these clients send by default.
ImprimirECBWebServicePortType::ImprimirECBWebServicePortType(const QString &espacio,
                                                             const QString &espacioModelo,
                                                             AjustesSoap ajustes)
    : ClienteSeur(TiposSEUR().ImprimirECBWebServicePortType,
                  AjustesSeur(std::move(ajustes),
                              {{kEspacioImpresion, espacio}, {kEspacioModelo, espacioModelo}}))
{}

} // namespace soap::seur
