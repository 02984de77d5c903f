/*
 * Turns the constant type tables into linked run-time types and sends the service's three calls
 * through them. The `Tipos` constructor converts enumerations, simple types and lists first, then
 * the structured types by recursion, and the port last, because the later stages look up by name
 * what the earlier ones made. The result is one shared read-only object, used by the registration
 * and by the clients. A call goes from its named method to `Llamar`, which adds the security
 * header if there is one and hands back the body of the answer.
 */
#include "ser_dhl_express.h"

#include "ser_dhl_express_tipos.h"
#include "swebsecurity.h"

#include "base/errors.h"

#include <atomic>

namespace soap::dhl {

namespace {

const QString kAccion =
    QStringLiteral("euExpressRateBook_providerServices_ShipmentHandlingServices_Binder_") +
    kNombreOperacion;

// The XML name of an internal name that a reserved word or a leading digit made differ.
QString NombreXml(const QString &interno)
{
    // One mark is taken off per name, and the trailing one is looked for first: "EXPORT_" gives
    // "EXPORT".
    if (interno.endsWith(u'_'))
        return interno.chopped(1);
    // The digit decides: "_2KG" gives "2KG", while "_x0040_account" keeps its underscore because
    // an "x" follows. The size test keeps `interno[1]` within the text.
    if (interno.size() > 1 && interno.startsWith(u'_') && interno[1].isDigit())
        return interno.mid(1);
    return interno;
}

// The XML name of a member or value, empty when it is the internal name (as the tables keep it).
QString NombreXmlDistinto(const QString &interno)
{
    const QString xml = NombreXml(interno);
    return xml == interno ? QString() : xml;
}

// `encontrada` tells a plain kind from a name that has to be looked up elsewhere. When it comes
// back false, the returned `Texto` is a filler and must not be used.
Clase ClasePlana(const QString &tipo, bool &encontrada)
{
    static const QHash<QString, Clase> clases = {
        {QStringLiteral("text"), Clase::Texto},         {QStringLiteral("int"), Clase::Entero},
        {QStringLiteral("long"), Clase::EnteroLargo},   {QStringLiteral("bool"), Clase::Booleano},
        {QStringLiteral("double"), Clase::Doble},       {QStringLiteral("date"), Clase::Fecha},
        {QStringLiteral("dateTime"), Clase::FechaHora}, {QStringLiteral("bytes"), Clase::Bytes},
    };
    const auto it = clases.constFind(tipo);
    encontrada = it != clases.constEnd();
    return encontrada ? it.value() : Clase::Texto;
}

} // namespace

// The key is the bare role, which is also what the tables store as a type's namespace, so the
// types stay independent of the host and a client supplies the URI.
Espacios EspaciosDHL(const QString &raiz)
{
    Espacios espacios;
    for (const char *rol : {kEnvioPeticion, kEnvioRespuesta, kTarifaPeticion, kTarifaRespuesta,
                            kBorradoPeticion, kBorradoRespuesta})
        espacios.insert(QString::fromLatin1(rol), raiz + QString::fromLatin1(rol));
    return espacios;
}

Tipos::Tipos()
{
    for (const tablas::FilaEnumeracion &f : tablas::Enumeraciones()) {
        Enumeracion e{.Nombre = QString::fromLatin1(f.Nombre),
                      .NombreXml = QString::fromLatin1(f.NombreXml),
                      .Espacio = QString::fromLatin1(f.Espacio)};
        // The values of a row are one text split at spaces, so a value cannot hold a space. From
        // "_2KG", "2KG" is kept as the XML name; from a value without a mark, an empty text.
        for (const QString &valor : QString::fromLatin1(f.Valores).split(u' '))
            e.Valores.append({valor, NombreXmlDistinto(valor)});
        // Growing a deque at its end leaves its elements where they are, so the addresses kept in
        // the lookup tables stay valid. A vector would move them.
        const Enumeracion &hecha = m_enumeraciones.emplace_back(std::move(e));
        m_porEnumeracion.insert(hecha.Nombre, &hecha);
    }
    for (const tablas::FilaSimple &f : tablas::Simples()) {
        const TipoSimple &s = m_simples.emplace_back(TipoSimple{
            .Nombre = QString::fromLatin1(f.Nombre),
            .NombreXml = QString::fromLatin1(f.NombreXml),
            .Espacio = QString::fromLatin1(f.Espacio),
            .Base = f.Base,
        });
        // Members name the value types only; named texts, integers and byte arrays travel as
        // their plain kind.
        if (s.Base == Clase::Decimal)
            m_porValor.insert(s.Nombre, &s);
    }
    for (const tablas::FilaLista &f : tablas::Listas())
        m_listas.push_back({QString::fromLatin1(f.Nombre), QString::fromLatin1(f.NombreXml),
                            QString::fromLatin1(f.Espacio)});
    // All rows are indexed before the first type is built, since `Construir` may need a row that
    // comes later in the table.
    const auto &filas = tablas::Tipos();
    for (int i = 0; i < int(filas.size()); ++i)
        m_filas.insert(QString::fromLatin1(filas[size_t(i)].Nombre), i);
    // A type is built after those its members and base hold, whatever their order in the
    // tables; the registration keeps the tables' order.
    for (const tablas::FilaTipo &f : filas)
        m_orden.push_back(&Construir(QString::fromLatin1(f.Nombre)));

    // By now the structured types are built, so a plain lookup is enough, and a wrong wrapper name
    // throws here instead of at the first call.
    const auto operacion = [this](const char *nombre, const char *peticion, const char *respuesta) {
        return Operacion{.Nombre = QString::fromLatin1(nombre),
                         .Peticion = &TipoDe(QString::fromLatin1(peticion)),
                         .Respuesta = &TipoDe(QString::fromLatin1(respuesta))};
    };
    m_puerto = std::make_unique<Puerto>(DefPuerto{
        .Nombre = QStringLiteral("gblExpressRateBook"),
        .Espacio = QString::fromLatin1(kEnvioPeticion),
        .Codificacion = QStringLiteral("utf-8"),
        .EstiloPuerto = Estilo::Literal,
        .AccionPorDefecto = kAccion,
        .Operaciones = {operacion("createShipmentRequest", "ShipmentRequest", "ShipmentResponse"),
                        operacion("getRateRequest", "RateRequest", "RateResponse"),
                        operacion("deleteShipmentRequest", "DeleteRequest", "DeleteResponse")}});
}

// Builds a type once and returns the finished one on later requests. It calls itself for the base
// and for members of structured type, so these exist before the type that points at them.
const Tipo &Tipos::Construir(const QString &nombre)
{
    if (const Tipo *hecho = m_porTipo.value(nombre))
        return *hecho;
    const auto fila = m_filas.constFind(nombre);
    if (fila == m_filas.constEnd())
        throw plat::Error(
            QStringLiteral("El servicio de DHL Express no tiene el tipo %1.").arg(nombre));
    // Meeting a name still in progress means the recursion has come back to it, for example by A
    // holding B and B holding A. An optional or repeated member counts too.
    if (m_enCurso.value(nombre))
        throw plat::Error(
            QStringLiteral("El tipo %1 de DHL Express se contiene a sí mismo.").arg(nombre));
    m_enCurso.insert(nombre, true);
    const tablas::FilaTipo &f = tablas::Tipos()[size_t(fila.value())];
    DefTipo def{.Nombre = nombre,
                .NombreXml = QString::fromLatin1(f.NombreXml),
                .Espacio = QString::fromLatin1(f.Espacio)};
    // An empty base name means no base; the pointer itself is read, so it must not be null.
    if (*f.Base) {
        def.Base = &Construir(QString::fromLatin1(f.Base));
        // An element type derived from a wrapper is a wrapper too.
        def.ParametroLiteral = def.Base->ParametroLiteral();
    }
    def.ParametroLiteral = def.ParametroLiteral || f.Envoltorio;
    for (const tablas::FilaMiembro &fm : f.Miembros) {
        const QString miembro = QString::fromLatin1(fm.Nombre);
        const QString tipo = QString::fromLatin1(fm.Tipo);
        bool plana = false;
        const Clase clase = ClasePlana(tipo, plana);
        Miembro m;
        // The order of the lookups settles what a name means: plain kind, value type, enumeration,
        // then structured type. A name unknown to all four ends in the error of `Construir`.
        if (plana)
            m = Miembro::De(miembro, clase);
        else if (const TipoSimple *s = m_porValor.value(tipo))
            m = Miembro::DeSimple(miembro, *s);
        else if (const Enumeracion *e = m_porEnumeracion.value(tipo))
            m = Miembro::DeEnum(miembro, *e);
        else
            m = Miembro::DeTipo(miembro, Construir(tipo));
        m.NombreXml = NombreXmlDistinto(miembro);
        // The mask lets just these two flags through; `Ilimitado` is turned into a repeated member
        // below.
        m.Con(fm.Marcas & (Opcional | Atributo));
        if (!m.Tiene(Atributo))
            m.Con(NoCalificado);
        // The two forms of a list differ on the wire. A repeated member writes its own element
        // once per item, while `Elementos` names the item element inside one enclosing element, as
        // `RequestedPackages` inside `Packages`.
        if (fm.Marcas & Ilimitado)
            m.Repetido();
        else if (fm.Elemento)
            m.Elementos(QString::fromLatin1(fm.Elemento));
        def.Miembros.push_back(std::move(m));
    }
    // `m_tipos` fills in order of dependency, `m_orden` in order of the tables. The type becomes
    // findable by name after it is complete.
    const Tipo &t = m_tipos.emplace_back(std::move(def));
    m_porTipo.insert(nombre, &t);
    m_enCurso.remove(nombre);
    return t;
}

const Tipo &Tipos::TipoDe(const QString &nombre) const
{
    if (const Tipo *t = m_porTipo.value(nombre))
        return *t;
    throw plat::Error(
        QStringLiteral("El servicio de DHL Express no tiene el tipo %1.").arg(nombre));
}

const Enumeracion &Tipos::EnumeracionDe(const QString &nombre) const
{
    if (const Enumeracion *e = m_porEnumeracion.value(nombre))
        return *e;
    throw plat::Error(
        QStringLiteral("El servicio de DHL Express no tiene la enumeración %1.").arg(nombre));
}

// Built on the first call, so an error in the tables surfaces there as an exception; a later call
// would then try to build again.
const Tipos &TiposDHL()
{
    static const Tipos tipos;
    return tipos;
}

void RegistrarSerDHLExpressRateBook()
{
    static std::atomic<int> guarda{0};
    // The first caller reads 0 and registers; the following ones read 1 or more and leave.
    if (guarda.fetch_add(1) > 0)
        return;
    const Tipos &t = TiposDHL();
    RegistroSoap &r = RegistroSoap::Global();
    r.RegistrarPuerto(t.PuertoTarifas());
    for (const Tipo *tipo : t.Estructurados())
        r.RegistrarTipo(*tipo);
}

namespace {

AjustesSoap ConEspacios(const QString &raiz, AjustesSoap ajustes)
{
    const Espacios espacios = EspaciosDHL(raiz);
    for (auto it = espacios.cbegin(); it != espacios.cend(); ++it) {
        // A role the caller has mapped keeps its URI, so a single namespace can be redirected
        // while the other five follow the host.
        if (!ajustes.EspaciosServicio.contains(it.key()))
            ajustes.EspaciosServicio.insert(it.key(), it.value());
    }
    return ajustes;
}

} // namespace

gblExpressRateBook::gblExpressRateBook(const QString &raizEspacios, AjustesSoap ajustes,
                                       Credenciales credenciales)
    : m_cliente(TiposDHL().PuertoTarifas(), ConEspacios(raizEspacios, std::move(ajustes)))
{
    // Without a user the password is ignored and `m_cabecera` stays null, which `Llamar` takes as
    // no header.
    if (!credenciales.Usuario.isEmpty())
        m_cabecera = seguridad::CabeceraUsuario(credenciales.Usuario, credenciales.Clave);
}

std::unique_ptr<Objeto> gblExpressRateBook::NuevaPeticion(const QString &operacion) const
{
    return m_cliente.NuevaPeticion(operacion);
}

std::unique_ptr<Objeto> gblExpressRateBook::Llamar(const QString &operacion,
                                                   const Objeto &peticion) const
{
    // The list borrows the header, which the client keeps and reuses for its later calls.
    std::vector<const Objeto *> cabeceras;
    if (m_cabecera)
        cabeceras.push_back(m_cabecera.get());
    return m_cliente.Llamar(operacion, peticion, cabeceras).Cuerpo;
}

std::unique_ptr<Objeto> gblExpressRateBook::createShipmentRequest(const Objeto &parameters) const
{
    return Llamar(QStringLiteral("createShipmentRequest"), parameters);
}

std::unique_ptr<Objeto> gblExpressRateBook::getRateRequest(const Objeto &parameters) const
{
    return Llamar(QStringLiteral("getRateRequest"), parameters);
}

std::unique_ptr<Objeto> gblExpressRateBook::deleteShipmentRequest(const Objeto &parameters) const
{
    return Llamar(QStringLiteral("deleteShipmentRequest"), parameters);
}

} // namespace soap::dhl
