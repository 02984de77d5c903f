#pragma once

// The SOAP 1.1 client of one port type: the port type's table (operations, namespace, actions,
// style, header types) and a client that sends an operation's request to an endpoint over the
// platform's HTTP client and reads its answer.
//
// Styles:
// - Documento: the body holds one element named after the operation, in the port type's
//   namespace, with one child per parameter; the answer's element is the operation's name
//   followed by "Response" and holds the return value under its return name.
// - Literal: each operation has one parameter, a literal-parameter wrapper type, which is the
//   body's element under its XML name; the answer's element is the response wrapper.
// Either way a call's request and answer are objects of a type (for Documento the port type
// makes one per operation), so one writer and one reader serve both.
//
// A call: the envelope is written in the client's character set (UTF-8, or ISO-8859-1 with the
// characters it lacks as character references), POSTed with SOAPAction and
// "text/xml; charset=..." and the answer is decoded in the character set it declares (HTTP
// header first, then the XML declaration, UTF-8 by default). Credentials (members marked secret)
// go only over https with the server's certificate verified; the envelope handed to the log is
// masked. Failures: ErrorSoap for the message, plat::net::TransferError for the exchange.

#include "soap_error.h"
#include "soap_tipos.h"

#include "net/transfer.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace soap {

inline const QString kEspacioSobre = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
// In an action text: replaced with the operation's name, and with the port type's namespace URI.
inline const QString kNombreOperacion = QStringLiteral("%operationName%");
inline const QString kEspacioDestino = QStringLiteral("%targetNamespace%");

enum class Estilo { Documento, Literal };

struct Operacion
{
    QString Nombre{};
    // Documento: the parameters, in order, and the return value (its member's name is the
    // return element's name); the element types are built by the port type.
    std::vector<Miembro> Parametros{};
    std::vector<Miembro> Retorno{}; // none or one
    // Literal: the two wrappers.
    const Tipo *Peticion = nullptr;
    const Tipo *Respuesta = nullptr;
    // The operation's own action, for a port type with one action per operation.
    QString Accion{};
};

struct DefPuerto
{
    QString Nombre{};
    QString Espacio{}; // the target namespace (a role of the client's settings, or a URI)
    QString Codificacion = QStringLiteral("utf-8");
    Estilo EstiloPuerto = Estilo::Documento;
    // The action of every operation: a pattern with kNombreOperacion and kEspacioDestino, a
    // fixed text, or empty (each operation's own, or none).
    QString AccionPorDefecto{};
    std::vector<Operacion> Operaciones{};
    // Header types read from answers.
    std::vector<const Tipo *> Cabeceras{};
    // Types a fault's detail may hold.
    std::vector<const Tipo *> Excepciones{};
};

class Puerto
{
public:
    explicit Puerto(DefPuerto def);
    Puerto(const Puerto &) = delete;
    Puerto &operator=(const Puerto &) = delete;

    const DefPuerto &Def() const { return m_def; }
    const QString &Nombre() const { return m_def.Nombre; }
    // The operation of that name; plat::Error when the port type has none.
    const Operacion &Op(const QString &nombre) const;
    const Tipo &TipoPeticion(const Operacion &op) const;
    const Tipo &TipoRespuesta(const Operacion &op) const;
    // The SOAPAction of an operation, with the namespace resolved.
    QString Accion(const Operacion &op, const Espacios &espacios) const;

private:
    DefPuerto m_def;
    std::deque<Tipo> m_tipos; // the element types of Documento operations, two per operation
};

struct AjustesSoap
{
    // The endpoint's address.
    QString Direccion{};
    // The URIs of the namespace roles of the client's tables.
    Espacios EspaciosServicio{};
    // "UTF-8" or "ISO-8859-1"; empty: the port type's encoding.
    QByteArray JuegoCaracteres{};
    plat::net::TransferSettings Transferencia{};
    // Plain http for a service that carries no credentials; never for one that does.
    bool PermitirHttp = false;
    // Plain http with credentials to a loopback address: the stand-in servers of tests only.
    bool PermitirHttpLoopback = false;
    // Receives each request's envelope (credentials masked) and each answer; none: nothing is
    // logged.
    std::function<void(const QString &)> Registro{};
};

// What an answer brings: the operation's result element and the header elements the port type
// knows.
struct RespuestaSoap
{
    std::unique_ptr<Objeto> Cuerpo;
    std::vector<std::unique_ptr<Objeto>> Cabeceras{};
};

class ClienteSoap
{
public:
    // The port type must outlive the client (the clients' tables are made once, for the run).
    ClienteSoap(const Puerto &puerto, AjustesSoap ajustes);

    const Puerto &PuertoCliente() const { return m_puerto; }
    const AjustesSoap &Ajustes() const { return m_ajustes; }

    // An empty request of an operation, to fill and send.
    std::unique_ptr<Objeto> NuevaPeticion(const QString &operacion) const;
    // Sends the request with the header objects given (each of a header type) and reads the
    // answer. Runs the caller's events while it waits (see plat::net::Transfer).
    RespuestaSoap Llamar(const QString &operacion, const Objeto &peticion,
                         const std::vector<const Objeto *> &cabeceras = {}) const;

    // The two halves of a call, without the network.
    struct Sobre
    {
        QByteArray cuerpo;
        bool llevaSecretos = false;
    };
    Sobre Escribir(const Operacion &op, const Objeto &peticion,
                   const std::vector<const Objeto *> &cabeceras, bool enmascarar = false) const;
    // Reads an answer's body; `tipoContenido` is its Content-Type header, `estado` its status.
    RespuestaSoap Leer(const Operacion &op, const QByteArray &cuerpo,
                       const QByteArray &tipoContenido, int estado = 200) const;

private:
    QByteArray Juego() const;

    const Puerto &m_puerto;
    AjustesSoap m_ajustes;
};

// The port types and types of the SOAP clients, registered once at start-up by each client's
// registration routine (nothing is ever unregistered). Thread-safe.
class RegistroSoap
{
public:
    static RegistroSoap &Global();

    void RegistrarPuerto(const Puerto &puerto);
    void RegistrarTipo(const Tipo &tipo);
    // Null when none was registered under that name.
    const Puerto *PuertoDe(const QString &nombre) const;
    // The type registered under an XML name in a namespace (a role or a URI); null when none.
    const Tipo *TipoDe(const QString &espacio, const QString &xml) const;
    int NumeroPuertos() const;
    int NumeroTipos() const;

private:
    struct Datos;
    RegistroSoap();
    std::unique_ptr<Datos> d;
};

} // namespace soap
