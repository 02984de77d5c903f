/*
 * Describes the ASM parcel service as tables of types, operations and ports, and offers a typed
 * client on top of them. One shared Tipos object holds everything: its types are built first, the
 * operations refer to them, and three ports group the operations. RegistrarSerASM enters those
 * ports in the global registry. A call on b2bSoap packs its arguments in the table's parameter
 * order, goes through the positional helper and comes back as text, or as byte arrays for labels.
 * The two HTTP ports have no typed class and are used through ClienteHttp.
 */
#include "ser_asm.h"

#include "ser_nacex_asm_llamada.h"

#include "base/errors.h"

#include <atomic>
#include <initializer_list>

namespace soap::asm_ {

namespace {

// The fragment types: internal name and XML name (empty: the same).
const std::pair<const char *, const char *> kFragmentos[] = {
    {"docIn", ""},
    {"EstadoResult", ""},
    {"TrackingResult", ""},
    {"GrabaServiciosResult", ""},
    {"docIn2", "docIn"},
    {"GetExpResult", ""},
    {"GetExpCliResult", ""},
    {"PrevisionEnviosResult", ""},
    {"TestGrabaServiciosResult", ""},
    {"AsociaMatriculaResult", ""},
    {"docIn3", "docIn"},
    {"docIn4", "docIn"},
    {"GetManifiestoResult", ""},
    {"GetEnviosResult", ""},
    {"GetPlazaXCPResult", ""},
    {"AnulaResult", ""},
    {"docIn5", "docIn"},
    {"docIn6", "docIn"},
};

// Builds the fragment types from the table above. The 18 must equal the table's row count: with
// fewer rows the loop would read past its end, and further rows would be left out.
std::array<TipoSimple, 18> Fragmentos()
{
    std::array<TipoSimple, 18> tipos;
    // An empty second name is stored as it is. "docIn2" with XML name "docIn" keeps the types
    // distinct here while they share one name in the message.
    for (size_t i = 0; i < tipos.size(); ++i)
        tipos[i] = TipoSimple{.Nombre = QString::fromLatin1(kFragmentos[i].first),
                              .NombreXml = QString::fromLatin1(kFragmentos[i].second),
                              .Espacio = kEspacio,
                              .Base = Clase::Fragmento};
    return tipos;
}

Miembro Texto(const char *nombre)
{
    return Miembro::Texto(QString::fromLatin1(nombre));
}

Miembro Entero16(const char *nombre)
{
    return Miembro::De(QString::fromLatin1(nombre), Clase::Entero16);
}

// Takes the members by value and moves them in, so the callers can build them in place. The result
// is stored as a list of one.
Operacion Op(const char *nombre, std::vector<Miembro> parametros, Miembro retorno)
{
    Operacion op;
    op.Nombre = QString::fromLatin1(nombre);
    op.Parametros = std::move(parametros);
    op.Retorno = {std::move(retorno)};
    return op;
}

// The SOAP operations. The order of each parameter list is a contract with the b2bSoap methods
// below, which pass their values without names; moving a parameter here means moving it there too.
std::vector<Operacion> OperacionesSoap(const Tipos &t)
{
    // "docIn" of one of the fragment types, and the fragment result named like its type.
    const auto docIn = [&t](const char *tipo) {
        // The parameter is always called "docIn"; only its type varies. GrabaServicios, for
        // example, uses the type "docIn3".
        return Miembro::DeSimple(QStringLiteral("docIn"), t.Fragmento(QString::fromLatin1(tipo)));
    };
    // The type is looked up by name, so "Tracking" needs a "TrackingResult" in the fragment table.
    // If it is missing, Fragmento throws while the tables are being built, before any call can be
    // made.
    const auto fragmento = [&t](const char *op) {
        const QString n = QString::fromLatin1(op) + QStringLiteral("Result");
        return Miembro::DeSimple(n, t.Fragmento(n)).Opcional();
    };
    // For a result that is plain text and not a fragment, so no type has to be looked up.
    const auto texto = [](const char *op) {
        return Miembro::Texto(QString::fromLatin1(op) + QStringLiteral("Result")).Opcional();
    };
    return {
        Op("GrabaServicios", {docIn("docIn3")}, fragmento("GrabaServicios")),
        Op("Tracking", {docIn("docIn2")}, fragmento("Tracking")),
        Op("Estado", {docIn("docIn")}, fragmento("Estado")),
        Op("Anula", {docIn("docIn5")}, fragmento("Anula")),
        Op("GrabaSolucion",
           {Texto("uid"), Texto("codigo"),
            Miembro::De(QStringLiteral("codSolucion"), Clase::Entero), Texto("observaciones")},
           texto("GrabaSolucion")),
        Op("GetManifiesto", {docIn("docIn6")}, fragmento("GetManifiesto")),
        Op("GetEnvios", {docIn("docIn4")}, fragmento("GetEnvios")),
        Op("GetPlazaXCP", {Entero16("codPais"), Texto("cp")}, fragmento("GetPlazaXCP")),
        Op("AsociaMatricula",
           {Texto("cuenta"), Texto("usuario"), Texto("password").Con(Secreto), Texto("codBarras"),
            Texto("matricula")},
           fragmento("AsociaMatricula")),
        Op("PrevisionEnvios",
           {Texto("cuenta"), Texto("usuario"), Texto("password").Con(Secreto), Texto("codTienda"),
            Entero16("numEnvios"), Texto("tipo")},
           fragmento("PrevisionEnvios")),
        Op("TestGrabaServicios", {Texto("f")}, fragmento("TestGrabaServicios")),
        Op("EtiquetaEnvio",
           {Texto("codigo"), Miembro::DeEnum(QStringLiteral("tipoEtiqueta"), t.TiposEtiqueta)},
           Miembro::DeSimple(QStringLiteral("EtiquetaEnvioResult"), t.ArrayOfBase64Binary2)
               .Elementos(QStringLiteral("base64Binary"))
               .Opcional()),
        Op("GetExp", {Texto("uid")}, fragmento("GetExp")),
        Op("GetExpCli", {Texto("codigo"), Texto("uid")}, fragmento("GetExpCli")),
    };
}

// The twins: every parameter a text, as an unqualified accessor of the operation's element;
// the result under "return".
std::vector<Operacion> OperacionesHttp(const Tipos &t)
{
    // Builds an operation from parameter names alone: even codSolucion and numEnvios, numbers in
    // the SOAP port, are texts here.
    const auto op = [](const char *nombre, std::initializer_list<const char *> parametros,
                       Miembro retorno) {
        std::vector<Miembro> ps;
        for (const char *p : parametros) {
            Miembro m = Texto(p).Con(NoCalificado);
            // qstrcmp gives 0 for equal texts. The password thus carries the same Secreto mark as
            // in the SOAP operations, without each list having to repeat it.
            if (qstrcmp(p, "password") == 0)
                m.Con(Secreto);
            ps.push_back(std::move(m));
        }
        return Op(nombre, std::move(ps), std::move(retorno).Con(NoCalificado));
    };
    // A function and not a shared value, because each operation moves its result member away.
    const auto cualquiera = [] { return Miembro::De(QStringLiteral("return"), Clase::Cualquiera); };
    // Only the operations with simple parameters appear; the six that take a "docIn" fragment
    // exist in the SOAP port alone.
    return {
        op("GrabaSolucion", {"uid", "codigo", "codSolucion", "observaciones"},
           Miembro::DeSimple(QStringLiteral("return"), t.string_)),
        op("GetPlazaXCP", {"codPais", "cp"}, cualquiera()),
        op("AsociaMatricula", {"cuenta", "usuario", "password", "codBarras", "matricula"},
           cualquiera()),
        op("PrevisionEnvios", {"cuenta", "usuario", "password", "codTienda", "numEnvios", "tipo"},
           cualquiera()),
        op("TestGrabaServicios", {"f"}, cualquiera()),
        op("EtiquetaEnvio", {"codigo", "tipoEtiqueta"},
           Miembro::DeSimple(QStringLiteral("return"), t.ArrayOfBase64Binary)
               .Elementos(QStringLiteral("base64Binary"))),
        op("GetExp", {"uid"}, cualquiera()),
        op("GetExpCli", {"codigo", "uid"}, cualquiera()),
    };
}

// The GET and POST ports differ only in their name; each gets its own list of the same operations.
// No default action is set, unlike in the SOAP port.
DefPuerto Twin(const char *nombre, const Tipos &t)
{
    return DefPuerto{.Nombre = QString::fromLatin1(nombre),
                     .Espacio = kEspacio,
                     .Codificacion = QStringLiteral("utf-8"),
                     .EstiloPuerto = Estilo::Documento,
                     .Operaciones = OperacionesHttp(t)};
}

} // namespace

// The ports are built from this same object before its constructor has finished. Members are
// initialised in the order of their declaration in the class, whatever the order written here, so
// the types must stay declared before the ports that use them.
Tipos::Tipos()
    : TiposEtiqueta{.Nombre = QStringLiteral("TiposEtiqueta"),
                    .Espacio = kEspacio,
                    .Valores = {{QStringLiteral("EPL"), QString()},
                                {QStringLiteral("DPL"), QString()},
                                {QStringLiteral("JPG"), QString()},
                                {QStringLiteral("PNG"), QString()},
                                {QStringLiteral("PDF"), QString()},
                                {QStringLiteral("XML"), QString()}}}
    , ArrayOfBase64Binary2{.Nombre = QStringLiteral("ArrayOfBase64Binary2"),
                           .NombreXml = QStringLiteral("ArrayOfBase64Binary"),
                           .Espacio = kEspacio,
                           .Base = Clase::Bytes}
    , ArrayOfBase64Binary{.Nombre = QStringLiteral("ArrayOfBase64Binary"),
                          .Espacio = kEspacio,
                          .Base = Clase::Bytes}
    , string_{.Nombre = QStringLiteral("string_"),
              .NombreXml = QStringLiteral("string"),
              .Espacio = kEspacio,
              .Base = Clase::Texto}
    , Fragmentos(asm_::Fragmentos())
    , b2bSoap(DefPuerto{.Nombre = QStringLiteral("b2bSoap"),
                        .Espacio = kEspacio,
                        .Codificacion = QStringLiteral("utf-8"),
                        .EstiloPuerto = Estilo::Documento,
                        .AccionPorDefecto = kEspacioDestino + kNombreOperacion,
                        .Operaciones = OperacionesSoap(*this)})
    , b2bHttpGet(Twin("b2bHttpGet", *this))
    , b2bHttpPost(Twin("b2bHttpPost", *this))
{}

// Searches by the internal name, because several fragments share the XML name "docIn" and could
// not be told apart by it. The reference points into this object and lasts only as long as it
// does. An unknown name throws, so a mistyped name in the operation tables shows up as soon as
// they are built.
const TipoSimple &Tipos::Fragmento(const QString &nombre) const
{
    for (const TipoSimple &t : Fragmentos) {
        if (t.Nombre == nombre)
            return t;
    }
    throw plat::Error(QStringLiteral("El servicio ASM no tiene el tipo %1.").arg(nombre));
}

// Lists the types in a fixed order: the two byte arrays, then the fragments with `string_` set
// among them, 21 in all. The pointers lead into this object, so they must not outlive it. The
// enumeration TiposEtiqueta is not in the list.
std::vector<const TipoSimple *> Tipos::Registrados() const
{
    std::vector<const TipoSimple *> tipos = {&ArrayOfBase64Binary2, &ArrayOfBase64Binary};
    for (const TipoSimple &t : Fragmentos) {
        // `string_` goes between "docIn5" and "docIn6".
        if (t.Nombre == u"docIn6")
            tipos.push_back(&string_);
        // t is a reference to the array's element; a copy in the loop would leave pointers to a
        // dead variable.
        tipos.push_back(&t);
    }
    return tipos;
}

// Built on the first call and shared from then on; the language makes that first construction safe
// between threads. If building throws, the next call tries again.
const Tipos &TiposAsm()
{
    static const Tipos tipos;
    return tipos;
}

// Enters the three ports once, however often it is called. The ports belong to the static tables,
// so they stay alive after this function returns.
void RegistrarSerASM()
{
    static std::atomic<int> guarda{0};
    // fetch_add gives the value before the addition: the first caller sees 0 and goes on, later
    // ones see 1 or more and leave. Being atomic, it lets only one of two simultaneous callers
    // register.
    if (guarda.fetch_add(1) > 0)
        return;
    const Tipos &t = TiposAsm();
    RegistroSoap &r = RegistroSoap::Global();
    r.RegistrarPuerto(t.b2bSoap);
    r.RegistrarPuerto(t.b2bHttpGet);
    r.RegistrarPuerto(t.b2bHttpPost);
}

// The b2bSoap taken from TiposAsm() is the port's description, not this class. The settings are
// moved into ConEspacio together with the service's own namespace and the one the caller gave.
b2bSoap::b2bSoap(const QString &espacio, AjustesSoap ajustes)
    : m_cliente(TiposAsm().b2bSoap, posicional::ConEspacio(std::move(ajustes), kEspacio, espacio))
{}

// The common path of the methods that return text. The operation name must be spelled as in
// OperacionesSoap and the arguments must follow its parameter order, since nothing here names
// them. A value that has no text form gives an empty string.
QString b2bSoap::Llamar(const QString &operacion, const QVariantList &argumentos)
{
    return posicional::Valor(m_cliente, operacion, argumentos).toString();
}

// The whole request is one "docIn" text, as in the next five methods; the caller prepares its
// content and reads the result from the returned text.
QString b2bSoap::GrabaServicios(const QString &docIn)
{
    return Llamar(QStringLiteral("GrabaServicios"), {docIn});
}

QString b2bSoap::Tracking(const QString &docIn)
{
    return Llamar(QStringLiteral("Tracking"), {docIn});
}

QString b2bSoap::Estado(const QString &docIn)
{
    return Llamar(QStringLiteral("Estado"), {docIn});
}

QString b2bSoap::Anula(const QString &docIn)
{
    return Llamar(QStringLiteral("Anula"), {docIn});
}

QString b2bSoap::GetManifiesto(const QString &docIn)
{
    return Llamar(QStringLiteral("GetManifiesto"), {docIn});
}

QString b2bSoap::GetEnvios(const QString &docIn)
{
    return Llamar(QStringLiteral("GetEnvios"), {docIn});
}

// uid comes before codigo here, while GetExpCli takes codigo first; each follows its own table
// entry. Both are texts, so the compiler would not notice a swap.
QString b2bSoap::GrabaSolucion(const QString &uid, const QString &codigo, int codSolucion,
                               const QString &observaciones)
{
    return Llamar(QStringLiteral("GrabaSolucion"), {uid, codigo, codSolucion, observaciones});
}

QString b2bSoap::GetPlazaXCP(qint16 codPais, const QString &cp)
{
    // The 16-bit number is widened to int to travel in the QVariant; the table still declares the
    // member as Entero16.
    return Llamar(QStringLiteral("GetPlazaXCP"), {int(codPais), cp});
}

QString b2bSoap::AsociaMatricula(const QString &cuenta, const QString &usuario,
                                 const QString &password, const QString &codBarras,
                                 const QString &matricula)
{
    return Llamar(QStringLiteral("AsociaMatricula"),
                  {cuenta, usuario, password, codBarras, matricula});
}

// numEnvios is the fifth of six values, between two texts, and is widened to int in the same way
// as codPais.
QString b2bSoap::PrevisionEnvios(const QString &cuenta, const QString &usuario,
                                 const QString &password, const QString &codTienda,
                                 qint16 numEnvios, const QString &tipo)
{
    return Llamar(QStringLiteral("PrevisionEnvios"),
                  {cuenta, usuario, password, codTienda, int(numEnvios), tipo});
}

QString b2bSoap::TestGrabaServicios(const QString &f)
{
    return Llamar(QStringLiteral("TestGrabaServicios"), {f});
}

// Does not go through Llamar, because the result is a list of byte arrays that toString would
// lose. The table gives EPL, DPL, JPG, PNG, PDF and XML as the values of tipoEtiqueta.
QList<QByteArray> b2bSoap::EtiquetaEnvio(const QString &codigo, const QString &tipoEtiqueta)
{
    QList<QByteArray> etiquetas;
    // A result that is no list turns into an empty one, so the caller gets no labels and no error
    // from this conversion.
    for (const QVariant &v :
         posicional::Valor(m_cliente, QStringLiteral("EtiquetaEnvio"), {codigo, tipoEtiqueta})
             .toList())
        etiquetas.append(v.toByteArray());
    return etiquetas;
}

QString b2bSoap::GetExp(const QString &uid)
{
    return Llamar(QStringLiteral("GetExp"), {uid});
}

QString b2bSoap::GetExpCli(const QString &codigo, const QString &uid)
{
    return Llamar(QStringLiteral("GetExpCli"), {codigo, uid});
}

// Makes a client for one of the HTTP ports, which the caller picks from TiposAsm(). The namespace
// is handled as in the b2bSoap constructor, but the caller works with the general client and names
// the operations itself.
ClienteSoap ClienteHttp(const Puerto &twin, const QString &espacio, AjustesSoap ajustes)
{
    return ClienteSoap(twin, posicional::ConEspacio(std::move(ajustes), kEspacio, espacio));
}

} // namespace soap::asm_
