// Per-user settings: the list columns and the "name=value" lines of USUARIO.Configuracion, read
// from and written to the user's own row or his profile user's, and the user's preferred search
// indexes.
//
// Every reading asks USUARIO afresh, so that a value written by another station is seen at
// once. A write of one line of Configuracion takes the row's lock between stations for its
// read-change-write (a transaction whose first statement updates the row), so two stations that
// change two settings of one row at the same moment both keep their change.
#include "configuracion_usuario.h"

#include "fallos_sentencias.h"
#include "modulo_datos.h"
#include "nombres_tablas.h"

#include "common/clave_almacenada.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/table.h"

#include "sql/connection.h"
#include "sql/sql_error.h"
#include "sql/transaction.h"

#include <optional>

namespace configuracion_usuario {

// The settings kept in columns of their own, as lines of text.
const char *const kColumnasLista[] = {"ProgramasNoAccesibles", "ProgramasSoloLectura",
                                      "ProgramasActivos", "Favoritos", "Empresas"};
// The settings read from and written to the user's own row, whatever his profile: his search
// preferences, his failed-password counter and his mail passwords (a profile's row is read by
// every user of the profile).
const char *const kPersonales[] = {"IndicesBusqueda", "ContadorAccesos", "DatosBusqueda",
                                   "DatosBusquedaG",  "ClaveAccesoSMTP", "ClaveAccesoSMTP(Masivo)"};
// The settings stored scrambled (clave_almacenada.h) and read back in clear.
const char *const kSecretos[] = {"ClaveAccesoSMTP", "ClaveAccesoSMTP(Masivo)"};

// Times a write of Configuracion is tried when the database reports a deadlock or stays busy.
constexpr int kIntentosGrabacion = 3;

template <size_t N> QString buscar(const char *const (&Lista)[N], const QString &Nombre)
{
    for (const char *nombre : Lista) {
        if (Nombre.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(nombre);
    }
    return QString();
}

// The column of a list setting, as declared; empty for a setting of Configuracion.
QString columnaLista(const QString &Nombre)
{
    return buscar(kColumnasLista, Nombre);
}

bool esPersonal(const QString &Nombre)
{
    return !buscar(kPersonales, Nombre).isEmpty();
}

bool esSecreto(const QString &Nombre)
{
    return !buscar(kSecretos, Nombre).isEmpty();
}

// A stored text with each "·" as the line break it stands for.
QString conSaltos(QString Texto)
{
    return ReemplazarTexto(QStringLiteral("·"), CRLF, Texto);
}

plat::sql::Connection &conexionGeneral()
{
    return Aplicacion().ConexionGeneral().Conexion();
}

// The value of Columna in the row of Codigo; nothing when there is no such row (nor a USUARIO
// yet). Any other failure reaches the caller.
std::optional<QString> leerColumna(const QString &Codigo, const QString &Columna)
{
    plat::sql::Result fila;
    try {
        fila = conexionGeneral().execute(QStringLiteral("SELECT ") + Columna +
                                             QStringLiteral(" FROM USUARIO WHERE Codigo = ?"),
                                         {Codigo});
    } catch (const plat::sql::SqlError &error) {
        if (error.kind() != plat::sql::SqlError::Kind::MissingTable)
            throw;
        return std::nullopt;
    }
    if (fila.rowCount() == 0)
        return std::nullopt;
    return fila.value(0, 0).toString();
}

// Changes the Configuracion text of Codigo's row through Cambio (the stored text, with its "·"
// as line breaks, to the new one), with the row locked against every other writer from the
// reading to the writing. False when there is no such row. Inside a transaction of the caller
// the change is part of it; otherwise it is a transaction of its own, tried again when the
// database reports a deadlock or stays busy.
bool cambiarConfiguracion(const QString &Codigo,
                          const std::function<QString(const QString &)> &Cambio)
{
    plat::sql::Connection &conexion = conexionGeneral();
    plat::sql::TransactionOptions opciones;
    opciones.attempts = kIntentosGrabacion;
    return plat::sql::runInTransaction(conexion, opciones, [&] {
        // The first statement writes the row: from here to the end of the transaction no
        // other station can write it, and what is read next is its latest committed text.
        const plat::sql::Result bloqueo = conexion.execute(
            QStringLiteral("UPDATE USUARIO SET Configuracion = Configuracion WHERE Codigo = ?"),
            {Codigo});
        bool existe = bloqueo.rowsAffected > 0;
        if (existe) {
            const std::optional<QString> actual =
                leerColumna(Codigo, QStringLiteral("Configuracion"));
            existe = actual.has_value();
            if (existe) {
                conexion.execute(
                    QStringLiteral("UPDATE USUARIO SET Configuracion = ? WHERE Codigo = ?"),
                    {Cambio(conSaltos(*actual)), Codigo});
            }
        }
        return existe;
    });
}

} // namespace configuracion_usuario

QString DatosConfiguracionUsuario::GetCodigoUsuarioPerfil(const QString &CodUsuario)
{
    // A failed lookup reaches the caller: the user's own row in place of his profile's would
    // give him other rights.
    const std::optional<QString> perfil =
        configuracion_usuario::leerColumna(CodUsuario, QStringLiteral("CodigoUsuarioPerfil"));
    if (perfil && !perfil->trimmed().isEmpty())
        return *perfil;
    return CodUsuario;
}

QString DatosConfiguracionUsuario::LeerConfiguracionUsuario(const QString &CodUsuario,
                                                            const QString &NombreVariable,
                                                            const QString &ValorPorDefecto)
{
    const QString codigo = configuracion_usuario::esPersonal(NombreVariable)
                               ? CodUsuario
                               : GetCodigoUsuarioPerfil(CodUsuario);
    const QString columna = configuracion_usuario::columnaLista(NombreVariable);
    // A failed read reaches the caller: the default in place of a stored list (hidden fields,
    // programs out of reach) would be taken for the user's setting.
    const std::optional<QString> texto = configuracion_usuario::leerColumna(
        codigo, columna.isEmpty() ? QStringLiteral("Configuracion") : columna);
    if (!texto)
        return ValorPorDefecto;
    if (!columna.isEmpty())
        return configuracion_usuario::conSaltos(*texto);
    const QString valor = GetValorOpcion(NombreVariable, configuracion_usuario::conSaltos(*texto));
    if (valor.isEmpty())
        return ValorPorDefecto;
    return configuracion_usuario::esSecreto(NombreVariable) ? DesencriptarTextoOKT(valor) : valor;
}

void TModuloDatos::GrabarConfiguracionUsuario(const QString &CodUsuario,
                                              const QString &NombreVariable, const QString &Valor)
{
    ModificarConfiguracionUsuario(CodUsuario, NombreVariable,
                                  [&Valor](const QString &) { return Valor; });
}

bool TModuloDatos::ModificarConfiguracionUsuario(
    const QString &CodUsuario, const QString &NombreVariable,
    const std::function<QString(const QString &)> &Cambio)
{
    const QString codigo = configuracion_usuario::esPersonal(NombreVariable)
                               ? CodUsuario
                               : DatosConfiguracionUsuario::GetCodigoUsuarioPerfil(CodUsuario);
    const QString columna = configuracion_usuario::columnaLista(NombreVariable);
    const bool secreto = configuracion_usuario::esSecreto(NombreVariable);
    bool grabado = false;
    try {
        if (!columna.isEmpty()) {
            // One column of its own: a single statement, nothing of the row is read.
            const QString valor = Cambio(QString());
            grabado = configuracion_usuario::conexionGeneral()
                          .execute(QStringLiteral("UPDATE USUARIO SET ") + columna +
                                       QStringLiteral(" = ? WHERE Codigo = ?"),
                                   {valor, codigo})
                          .rowsAffected > 0;
        } else {
            grabado = configuracion_usuario::cambiarConfiguracion(
                codigo, [&](const QString &Configuracion) {
                    QString texto = Configuracion;
                    QString actual = GetValorOpcion(NombreVariable, texto);
                    if (secreto)
                        actual = DesencriptarTextoOKT(actual);
                    QString nuevo = Cambio(actual);
                    if (secreto && !nuevo.isEmpty())
                        nuevo = EncriptarTexto(nuevo, QString());
                    SetValorOpcion(NombreVariable, nuevo, texto);
                    return ReemplazarTextoRepetido(CRLF + CRLF, CRLF, texto);
                });
        }
    } catch (const std::exception &error) {
        AvisarFalloSentencia(error,
                             QStringLiteral("¡Imposible grabar la configuración del usuario!. "
                                            "Motivo: ") +
                                 TextoDeError(error),
                             QString());
        grabado = false;
    }
    // Later locates on the table see the stored row.
    try {
        if (Usuario->Active()) {
            Usuario->Close();
            Usuario->Open();
        }
    } catch (const std::exception &) {
        // The table is reopened by whoever needs it next.
    }
    return grabado;
}

void GrabarConfiguracionUsuario(const QString &CodUsuario, const QString &NombreVariable,
                                const QString &Valor)
{
    ModuloDatos().GrabarConfiguracionUsuario(CodUsuario, NombreVariable, Valor);
}

bool ModificarConfiguracionUsuario(const QString &CodUsuario, const QString &NombreVariable,
                                   const std::function<QString(const QString &)> &Cambio)
{
    return ModuloDatos().ModificarConfiguracionUsuario(CodUsuario, NombreVariable, Cambio);
}

int DatosConfiguracionUsuario::IndiceBusquedaUsuario(const QString &NombreTabla)
{
    if (Servicios().DesactivarIndicesPorUsuarioEnBusquedas)
        return -1;
    QString indices = LeerConfiguracionUsuario(Servicios().UsuarioActual,
                                               QStringLiteral("IndicesBusqueda"), QString());
    ReemplazarTexto(QStringLiteral(":"), QStringLiteral("="), indices);
    ReemplazarTexto(QStringLiteral(","), CRLF, indices);
    bool numero = false;
    const int indice = GetValorOpcion(DatosNombresTablas::NombreTablaReal(NombreTabla), indices)
                           .trimmed()
                           .toInt(&numero);
    return numero ? indice : -1;
}
