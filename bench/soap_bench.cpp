// The SOAP frame without the network: a shipment request with ten parcels and a WS-Security
// header written as its envelope, and a typical answer (a code, a consignment number and a label
// per parcel) read back, by a carrier-shaped type table.
#include "webservices/soap_cliente.h"
#include "webservices/swebsecurity.h"

#include <QDate>
#include <QDateTime>

#include <benchmark/benchmark.h>

using namespace soap;

namespace {

struct Tablas
{
    Enumeracion Servicio{.Nombre = QStringLiteral("Servicio"),
                         .Espacio = QStringLiteral("svc"),
                         .Valores = {{QStringLiteral("Estandar"), QString()},
                                     {QStringLiteral("_24H"), QStringLiteral("24H")}}};
    TipoSimple Peso{
        .Nombre = QStringLiteral("Peso"), .Espacio = QStringLiteral("svc"), .Base = Clase::Decimal};
    Tipo Direccion{DefTipo{.Nombre = QStringLiteral("Direccion"),
                           .Espacio = QStringLiteral("datos"),
                           .Miembros = {Miembro::Texto(QStringLiteral("Nombre")).Opcional(),
                                        Miembro::Texto(QStringLiteral("Calle")).Opcional(),
                                        Miembro::Texto(QStringLiteral("CodigoPostal")).Opcional(),
                                        Miembro::Texto(QStringLiteral("Poblacion")).Opcional(),
                                        Miembro::Texto(QStringLiteral("Pais")).Opcional(),
                                        Miembro::Texto(QStringLiteral("Telefono")).Opcional(),
                                        Miembro::Texto(QStringLiteral("Email")).Opcional()}}};
    Tipo Bulto{DefTipo{.Nombre = QStringLiteral("Bulto"),
                       .Espacio = QStringLiteral("datos"),
                       .Miembros = {Miembro::Texto(QStringLiteral("Referencia")).Opcional(),
                                    Miembro::DeSimple(QStringLiteral("Kilos"), Peso).Opcional(),
                                    Miembro::De(QStringLiteral("Largo"), Clase::Entero).Opcional(),
                                    Miembro::De(QStringLiteral("Ancho"), Clase::Entero).Opcional(),
                                    Miembro::De(QStringLiteral("Alto"), Clase::Entero).Opcional(),
                                    Miembro::Texto(QStringLiteral("Contenido")).Opcional()}}};
    Tipo Envio{
        DefTipo{.Nombre = QStringLiteral("RegistrarEnvio"),
                .Espacio = QStringLiteral("svc"),
                .Miembros = {Miembro::Texto(QStringLiteral("Cliente")),
                             Miembro::De(QStringLiteral("Fecha"), Clase::Fecha),
                             Miembro::DeEnum(QStringLiteral("Servicio"), Servicio).Opcional(),
                             Miembro::DeTipo(QStringLiteral("Remitente"), Direccion).Opcional(),
                             Miembro::DeTipo(QStringLiteral("Destinatario"), Direccion).Opcional(),
                             Miembro::DeTipo(QStringLiteral("Bultos"), Bulto)
                                 .Elementos(QStringLiteral("Bulto"))
                                 .Opcional(),
                             Miembro::Texto(QStringLiteral("Observaciones")).Opcional(),
                             Miembro::De(QStringLiteral("Reembolso"), Clase::Decimal).Opcional()},
                .ParametroLiteral = true}};
    Tipo Etiqueta{
        DefTipo{.Nombre = QStringLiteral("Etiqueta"),
                .Espacio = QStringLiteral("datos"),
                .Miembros = {Miembro::Texto(QStringLiteral("Referencia")).Opcional(),
                             Miembro::Texto(QStringLiteral("Codigo")).Opcional(),
                             Miembro::De(QStringLiteral("Imagen"), Clase::Bytes).Opcional()}}};
    Tipo Respuesta{
        DefTipo{.Nombre = QStringLiteral("RegistrarEnvioResponse"),
                .Espacio = QStringLiteral("svc"),
                .Miembros = {Miembro::De(QStringLiteral("Resultado"), Clase::Entero).Opcional(),
                             Miembro::Texto(QStringLiteral("Mensaje")).Opcional(),
                             Miembro::Texto(QStringLiteral("Expedicion")).Opcional(),
                             Miembro::DeTipo(QStringLiteral("Etiquetas"), Etiqueta)
                                 .Elementos(QStringLiteral("Etiqueta"))
                                 .Opcional()},
                .ParametroLiteral = true}};
    Puerto Puerto_{DefPuerto{.Nombre = QStringLiteral("IEnvios"),
                             .Espacio = QStringLiteral("svc"),
                             .EstiloPuerto = Estilo::Literal,
                             .AccionPorDefecto = kEspacioDestino + kNombreOperacion,
                             .Operaciones = {Operacion{.Nombre = QStringLiteral("RegistrarEnvio"),
                                                       .Peticion = &Envio,
                                                       .Respuesta = &Respuesta}}}};
};

const Tablas &T()
{
    static const Tablas t;
    return t;
}

AjustesSoap Ajustes()
{
    AjustesSoap a;
    a.Direccion = QStringLiteral("https://envios.example/servicio");
    a.EspaciosServicio = {{QStringLiteral("svc"), QStringLiteral("http://envios.example/")},
                          {QStringLiteral("datos"), QStringLiteral("http://envios.example/datos")}};
    return a;
}

void Direccion(Objeto &d, const QString &nombre)
{
    d.Poner(QStringLiteral("Nombre"), nombre);
    d.Poner(QStringLiteral("Calle"), QStringLiteral("Polígono Industrial Ibarra, parcela 12"));
    d.Poner(QStringLiteral("CodigoPostal"), QStringLiteral("48340"));
    d.Poner(QStringLiteral("Poblacion"), QStringLiteral("Amorebieta"));
    d.Poner(QStringLiteral("Pais"), QStringLiteral("ES"));
    d.Poner(QStringLiteral("Telefono"), QStringLiteral("+34 944 000 000"));
    d.Poner(QStringLiteral("Email"), QStringLiteral("envios@cliente.example"));
}

std::unique_ptr<Objeto> Peticion()
{
    auto p = std::make_unique<Objeto>(T().Envio);
    p->Poner(QStringLiteral("Cliente"), QStringLiteral("C-000123"));
    p->Poner(QStringLiteral("Fecha"), QDate(2026, 12, 16));
    p->Poner(QStringLiteral("Servicio"), QStringLiteral("_24H"));
    Direccion(p->Crear(QStringLiteral("Remitente")), QStringLiteral("Talleres del Norte, S.A."));
    Direccion(p->Crear(QStringLiteral("Destinatario")), QStringLiteral("Montajes Peña, S.L."));
    for (int i = 0; i < 10; ++i) {
        Objeto &b = p->Anadir(QStringLiteral("Bultos"));
        b.Poner(QStringLiteral("Referencia"), QStringLiteral("OF-2026-%1").arg(i));
        b.Poner(QStringLiteral("Kilos"), QStringLiteral("12.50"));
        b.Poner(QStringLiteral("Largo"), 120);
        b.Poner(QStringLiteral("Ancho"), 80);
        b.Poner(QStringLiteral("Alto"), 95);
        b.Poner(QStringLiteral("Contenido"), QStringLiteral("Piezas mecanizadas"));
    }
    p->Poner(QStringLiteral("Observaciones"),
             QStringLiteral("Entregar en muelle 3 antes de las 12"));
    p->Poner(QStringLiteral("Reembolso"), QStringLiteral("0"));
    return p;
}

QByteArray RespuestaTipica()
{
    QByteArray etiquetas;
    const QByteArray imagen = QByteArray(600, 'Z').toBase64();
    for (int i = 0; i < 10; ++i)
        etiquetas += "<d:Etiqueta><d:Referencia>OF-2026-" + QByteArray::number(i) +
                     "</d:Referencia><d:Codigo>JJD0000" + QByteArray::number(i) +
                     "</d:Codigo><d:Imagen>" + imagen + "</d:Imagen></d:Etiqueta>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope "
           "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
           "<RegistrarEnvioResponse xmlns=\"http://envios.example/\" "
           "xmlns:d=\"http://envios.example/datos\"><Resultado>0</Resultado><Mensaje>Envío "
           "registrado</Mensaje><Expedicion>0123456789</Expedicion><Etiquetas>" +
           etiquetas + "</Etiquetas></RegistrarEnvioResponse></s:Body></s:Envelope>";
}

} // namespace

// Filling the request, writing its envelope with the security header, reading the answer.
static void BM_SoapRequestResponse(benchmark::State &state)
{
    const ClienteSoap cliente(T().Puerto_, Ajustes());
    const Operacion &op = T().Puerto_.Op(QStringLiteral("RegistrarEnvio"));
    const QByteArray respuesta = RespuestaTipica();
    const auto cabecera =
        seguridad::CabeceraUsuario(QStringLiteral("usuario"), QStringLiteral("clave"));
    for (auto _ : state) {
        const auto peticion = Peticion();
        benchmark::DoNotOptimize(cliente.Escribir(op, *peticion, {cabecera.get()}).cuerpo);
        benchmark::DoNotOptimize(cliente.Leer(op, respuesta, "text/xml; charset=utf-8").Cuerpo);
    }
}
BENCHMARK(BM_SoapRequestResponse)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
