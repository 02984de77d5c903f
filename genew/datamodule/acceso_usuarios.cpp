// Sign-on and access rights: who may use the program, which programs, companies, tables,
// processes and stored queries each user may reach, and the first user of an empty USUARIO.
//
// Passwords are stored as hashes (common/claves_usuario.h); a password found in clear is
// accepted once and replaced by its hash. Rights are read from the user's profile user.
#include "acceso_usuarios.h"

#include "configuracion_usuario.h"
#include "fallos_sentencias.h"
#include "modulo_datos.h"
#include "nombres_tablas.h"

#include "common/claves_usuario.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/parametros_aplicacion.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/table.h"

#include "base/presenter.h"
#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QScopeGuard>

#include <algorithm>
#include <optional>

namespace acceso_usuarios {

// USUARIO.Codigo's length: a longer code names nobody.
constexpr qsizetype kLongitudCodigo = 20;
// Wrong passwords in a row that revoke the access.
constexpr int kIntentosClave = AccesoUsuarios::IntentosClaveAcceso;

const QString kNoDefinido = QStringLiteral("¡El usuario no está definido!");
const QString kClaveIncorrecta = QStringLiteral("¡La Clave de Acceso es incorrecta!");

plat::sql::Connection &conexionGeneral()
{
    return Aplicacion().ConexionGeneral().Conexion();
}

// A code that can name a user: not longer than the column, every character printable.
bool esCodigoValido(const QString &Codigo)
{
    if (Codigo.size() > kLongitudCodigo)
        return false;
    return std::all_of(Codigo.begin(), Codigo.end(), [](QChar c) { return c.isPrint(); });
}

// A program title as it is compared: without its menu accelerators and surrounding blanks.
QString titulo(const QString &Texto)
{
    return QString(Texto).remove(u'&').trimmed();
}

// The titles of a list setting, one a line.
bool contieneTitulo(const QString &Lineas, const QString &Titulo)
{
    const QStringList lineas = LineasDeTexto(Lineas);
    return std::any_of(lineas.begin(), lineas.end(), [&Titulo](const QString &linea) {
        return titulo(linea).compare(Titulo, Qt::CaseInsensitive) == 0;
    });
}

// The row of USUARIO with that code; an empty result when there is none.
plat::sql::Result filaUsuario(const QString &Codigo)
{
    return conexionGeneral().execute(QStringLiteral("SELECT * FROM USUARIO WHERE Codigo = ?"),
                                     {Codigo});
}

QString valor(const plat::sql::Result &Fila, const char *Columna)
{
    const int columna = Fila.columnIndex(QString::fromLatin1(Columna));
    return columna < 0 || Fila.rowCount() == 0 ? QString() : Fila.value(0, columna).toString();
}

// The category of the user's profile user; empty when he does not exist (nor a USUARIO yet).
// Any other failure reaches the caller: a right is not refused, nor granted, for a database
// that did not answer.
QString categoriaPerfil(const QString &CodUsuario)
{
    try {
        return valor(filaUsuario(DatosConfiguracionUsuario::GetCodigoUsuarioPerfil(CodUsuario)),
                     "Categoria")
            .trimmed();
    } catch (const plat::sql::SqlError &error) {
        if (error.kind() != plat::sql::SqlError::Kind::MissingTable)
            throw;
        return QString();
    }
}

bool enModoSilencioso()
{
    const ServiciosAplicacion *servicios = ServiciosInstalados();
    return servicios && servicios->EnModoSilencioso();
}

// A hidden entry; nothing when it is cancelled (or cannot be shown: the silent mode). The
// presenter is asked directly because a cancel must tell itself apart from an empty answer.
std::optional<QString> pedirClaveOculta(const QString &Texto)
{
    if (enModoSilencioso())
        return std::nullopt;
    return plat::presenter().prompt(QStringLiteral("Pregunta"), Texto, QString(),
                                    plat::Presenter::Entry::Secret);
}

// The administrator's new password, typed twice alike; nothing when a prompt is cancelled.
std::optional<QString> pedirClaveAdministrador(const QString &Codigo)
{
    for (;;) {
        std::optional<QString> primera =
            pedirClaveOculta(QStringLiteral("Introduzca la Clave de Acceso del administrador ") +
                             Codigo + QStringLiteral(":"));
        if (!primera)
            return std::nullopt;
        if (primera->isEmpty()) {
            MensajeAviso(QStringLiteral("¡La Clave de Acceso del administrador no puede estar "
                                        "vacía!"));
            continue;
        }
        std::optional<QString> segunda =
            pedirClaveOculta(QStringLiteral("Repita la Clave de Acceso del administrador:"));
        if (!segunda) {
            BorrarClave(*primera);
            return std::nullopt;
        }
        const bool iguales = *primera == *segunda;
        BorrarClave(*segunda);
        if (iguales)
            return primera;
        BorrarClave(*primera);
        MensajeAviso(QStringLiteral("¡Las dos claves no coinciden!"));
    }
}

// Replaces a stored password (in clear, or a hash of a lower cost) by the hash of the one just
// checked, unless someone changed it meanwhile. A failure leaves it for the next sign-on.
void renovarClave(const QString &Codigo, const QString &Clave, const QString &Almacenada)
{
    try {
        conexionGeneral().execute(
            QStringLiteral("UPDATE USUARIO SET ClaveAcceso = ? WHERE Codigo = ? AND "
                           "ClaveAcceso = ?"),
            {HashClaveUsuario(Clave), Codigo, Almacenada});
    } catch (const std::exception &) {
        // Still correct; the next sign-on tries again.
    }
}

int contador(const QString &Texto)
{
    bool numero = false;
    const int valor = Texto.trimmed().toInt(&numero);
    return numero ? valor : 0;
}

} // namespace acceso_usuarios

AccesoUsuarios *AccesoUsuarios::Instancia()
{
    return TModuloDatos::Instancia();
}

AccesoUsuarios &Accesos()
{
    return ModuloDatos();
}

TModuloDatos &AccesoUsuarios::modulo()
{
    return static_cast<TModuloDatos &>(*this);
}

bool AccesoUsuarios::DefinirUsuarioAdministradorInicial()
{
    using namespace acceso_usuarios;
    const QString codigo = Servicios().CodigoAdministradorInicial;
    try {
        const plat::sql::Result usuarios =
            conexionGeneral().execute(QStringLiteral("SELECT COUNT(*) FROM USUARIO"));
        if (usuarios.rowCount() > 0 && usuarios.value(0, 0).toLongLong() > 0)
            return true;

        // The hash that the installation's configuration gives, or the password asked for.
        QString hash;
        const QString configurado = Servicios().HashClaveAdministrador.trimmed();
        if (!configurado.isEmpty()) {
            if (EsHashClaveUsuarioValido(configurado))
                hash = configurado;
            else
                MensajeAviso(QStringLiteral("¡La clave HashClaveAdministrador de la "
                                            "configuración no es válida!"));
        }
        if (hash.isEmpty()) {
            std::optional<QString> clave = pedirClaveAdministrador(codigo);
            if (!clave)
                return false;
            try {
                hash = HashClaveUsuario(*clave);
            } catch (...) {
                BorrarClave(*clave);
                throw;
            }
            BorrarClave(*clave);
        }
        try {
            conexionGeneral().execute(
                QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria, ClaveAcceso) "
                               "VALUES (?, 'Administrador', 'Administrador', ?)"),
                {codigo, hash});
        } catch (const plat::sql::SqlError &error) {
            // Another station defined him at the same moment.
            if (error.kind() != plat::sql::SqlError::Kind::DuplicateKey)
                throw;
        }
    } catch (const std::exception &error) {
        AvisarFalloSentencia(error, QStringLiteral("¡Imposible definir el usuario administrador!"),
                             QString());
        return false;
    }
    RecordarUsuarioAdministrador(codigo, true);
    Servicios().UsuarioActual = codigo;
    try {
        if (modulo().Usuario->Active())
            modulo().Usuario->Refresh();
    } catch (const std::exception &) {
        // Whoever reads the table next opens it again.
    }
    return true;
}

bool AccesoUsuarios::AccesoAutorizado(QString &CodUsuario, RechazoAcceso *Motivo)
{
    using namespace acceso_usuarios;
    ValoresServicios &valores = Servicios();
    RechazoAcceso rechazo = RechazoAcceso::SinUsuario;
    const auto rechazar = [&rechazo](RechazoAcceso motivo) {
        rechazo = motivo;
        return false;
    };
    // The reason reaches the caller however the sign-on ends.
    const auto informar = qScopeGuard([&rechazo, Motivo] {
        if (Motivo)
            *Motivo = rechazo;
    });
    const QString propuesto = CodUsuario;
    // An empty USUARIO signs on nobody until it has its administrator.
    if (!DefinirUsuarioAdministradorInicial())
        return false;

    // 1-2. The code: the operating system's user under system authentication; otherwise the
    // command line's, or the one typed (the system's user proposed, or the command line's).
    const bool sistema = valores.AutenticacionWindows;
    const bool lineaComandos =
        !valores.UsuarioLineaComandos.isEmpty() && !valores.ClaveLineaComandos.isEmpty();
    QString codigo = sistema || valores.UsuarioLineaComandos.isEmpty()
                         ? ObtenerUsuarioWindows()
                         : valores.UsuarioLineaComandos;
    if (!sistema && !lineaComandos) {
        if (!propuesto.isEmpty())
            codigo = propuesto;
        MensajePedirValor(QStringLiteral("Introduzca el Código de Usuario:"), codigo);
        if (codigo.isEmpty())
            return false;
    }

    // 3-4. Only a user of USUARIO signs on: a code that cannot be one, or that is unknown (also
    // to system authentication), is refused.
    plat::sql::Result fila;
    if (esCodigoValido(codigo)) {
        try {
            fila = filaUsuario(codigo);
        } catch (const std::exception &error) {
            AvisarFalloSentencia(error,
                                 QStringLiteral("¡No es posible ejecutar la sentencia SQL. "
                                                "Motivo: ") +
                                     TextoDeError(error),
                                 QString());
            return rechazar(RechazoAcceso::FalloBaseDatos);
        }
    }
    if (fila.rowCount() == 0) {
        MensajeAviso(kNoDefinido);
        return rechazar(RechazoAcceso::UsuarioNoDefinido);
    }
    CodUsuario = valor(fila, "Codigo");

    // 5. The fields hidden from him: the password column always.
    valores.CamposNoVisiblesUsuario =
        ReemplazarTextoRepetido(QStringLiteral(",,"), QStringLiteral(","),
                                QStringLiteral("ClaveAcceso,") +
                                    DatosConfiguracionUsuario::LeerConfiguracionUsuario(
                                        CodUsuario, QStringLiteral("CamposNoVisibles"), QString()));

    // 6. Three wrong passwords in a row revoke the access, before any password is asked.
    const int fallos = contador(DatosConfiguracionUsuario::LeerConfiguracionUsuario(
        CodUsuario, QStringLiteral("ContadorAccesos"), QStringLiteral("0")));
    if (fallos >= kIntentosClave) {
        MensajeAviso(QStringLiteral("¡Su derecho de acceso ha sido revocado!. Contacte con el "
                                    "administrador del sistema."));
        return rechazar(RechazoAcceso::AccesoRevocado);
    }

    // 7. The password, when he has one. Under system authentication the system has checked
    // who he is.
    BorrarClave(valores.ClaveUsuarioActual);
    const QString almacenada = valor(fila, "ClaveAcceso");
    if (!almacenada.isEmpty() && !sistema) {
        QString clave;
        if (lineaComandos) {
            clave = valores.ClaveLineaComandos;
        } else {
            clave = QStringLiteral("Password"); // a hidden, empty entry
            MensajePedirValor(QStringLiteral("Introduzca la Clave de Acceso:"), clave);
            if (enModoSilencioso())
                clave.clear();
        }
        const ResultadoClave resultado = ComprobarClaveUsuario(clave, almacenada);
        if (resultado == ResultadoClave::Incorrecta) {
            BorrarClave(clave);
            MensajeAviso(kClaveIncorrecta);
            modulo().ModificarConfiguracionUsuario(
                CodUsuario, QStringLiteral("ContadorAccesos"),
                [](const QString &Actual) { return QString::number(contador(Actual) + 1); });
            return rechazar(RechazoAcceso::ClaveIncorrecta);
        }
        if (resultado == ResultadoClave::CorrectaRenovar)
            renovarClave(CodUsuario, clave, almacenada);
        valores.ClaveUsuarioActual = clave;
        BorrarClave(clave);
        if (fallos != 0)
            modulo().GrabarConfiguracionUsuario(CodUsuario, QStringLiteral("ContadorAccesos"),
                                                QStringLiteral("0"));
    }

    // 8. Signed on. Whether he may read the details of a failure is known from now on, so that
    // a failure of a lost database need not ask it.
    RecordarUsuarioAdministrador(CodUsuario,
                                 EsUsuarioAdministrador(CodUsuario, QStringLiteral("Silencio")));
    valores.UsuarioActual = CodUsuario;
    rechazo = RechazoAcceso::Ninguno;
    return true;
}

bool AccesoUsuarios::AccesoEmpresaAutorizado(const QString &CodUsuario, int CodigoEmpresa)
{
    const QStringList empresas = LineasDeTexto(DatosConfiguracionUsuario::LeerConfiguracionUsuario(
        CodUsuario, QStringLiteral("Empresas"), QString()));
    const QString codigo = QString::number(CodigoEmpresa);
    return std::any_of(empresas.begin(), empresas.end(),
                       [&codigo](const QString &linea) { return linea.trimmed() == codigo; });
}

QString AccesoUsuarios::TipoAccesoPrograma(const QString &CodUsuario, const QString &TituloPrograma,
                                           const QString &Opciones)
{
    using namespace acceso_usuarios;
    const QString programa = titulo(TituloPrograma);
    const QString noAccesibles = DatosConfiguracionUsuario::LeerConfiguracionUsuario(
        CodUsuario, QStringLiteral("ProgramasNoAccesibles"), QString());
    QString nivel;
    // A group of programs: closed only when every program of it is.
    const QString grupo = GetValorLista(programa, Aplicacion().NombresProgramasGrupos());
    if (grupo.contains(u',')) {
        const QStringList programas = grupo.split(u',', Qt::SkipEmptyParts);
        const bool todos = std::all_of(
            programas.begin(), programas.end(), [&noAccesibles](const QString &miembro) {
                return acceso_usuarios::contieneTitulo(noAccesibles, titulo(miembro));
            });
        nivel = todos ? QStringLiteral("Ninguno") : QStringLiteral("Total");
    } else if (contieneTitulo(noAccesibles, programa)) {
        nivel = QStringLiteral("Ninguno");
    } else if (contieneTitulo(DatosConfiguracionUsuario::LeerConfiguracionUsuario(
                                  CodUsuario, QStringLiteral("ProgramasSoloLectura"), QString()),
                              programa)) {
        nivel = QStringLiteral("Solo Lectura");
    } else {
        nivel = QStringLiteral("Total");
    }
    if (nivel == QLatin1String("Ninguno") && !Opciones.contains(QLatin1String("Silenciosa")))
        MensajeInformacion(QStringLiteral("Vd. no tiene acceso al programa ") + programa);
    return nivel;
}

bool AccesoUsuarios::AccesoProgramaAutorizado(const QString &CodUsuario,
                                              const QString &TituloPrograma,
                                              const QString &Opciones)
{
    return TipoAccesoPrograma(CodUsuario, TituloPrograma, Opciones) != QLatin1String("Ninguno");
}

bool AccesoUsuarios::EsProgramaDeActivacionInicial(const QString &CodUsuario,
                                                   const QString &TituloPrograma)
{
    return acceso_usuarios::contieneTitulo(
        DatosConfiguracionUsuario::LeerConfiguracionUsuario(
            CodUsuario, QStringLiteral("ProgramasActivos"), QString()),
        acceso_usuarios::titulo(TituloPrograma));
}

bool AccesoUsuarios::EsUsuarioAdministrador(const QString &CodUsuario, const QString &Opciones)
{
    const bool administrador =
        acceso_usuarios::categoriaPerfil(CodUsuario)
            .compare(QLatin1String("Administrador"), Qt::CaseInsensitive) == 0;
    if (!administrador && !Opciones.contains(QLatin1String("Silencio")))
        MensajeAviso(QStringLiteral("¡Es necesario ser un usuario con categoría de "
                                    "Administrador para realizar este proceso!"));
    return administrador;
}

bool AccesoUsuarios::EsUsuarioConfigurador(const QString &CodUsuario, const QString &Opciones)
{
    const bool configurador =
        EsUsuarioAdministrador(CodUsuario, QStringLiteral("Silencio")) ||
        acceso_usuarios::categoriaPerfil(CodUsuario)
                .compare(QLatin1String("Configurador"), Qt::CaseInsensitive) == 0;
    if (!configurador && !Opciones.contains(QLatin1String("Silencio")))
        MensajeAviso(QStringLiteral("¡Es necesario ser un usuario con categoría de "
                                    "Configurador para realizar este proceso!"));
    return configurador;
}

bool AccesoUsuarios::EsProcesoAutorizado(const QString &CodUsuario, const QString &IdProceso)
{
    if (IdProceso.isEmpty())
        return true;
    return !DatosConfiguracionUsuario::LeerConfiguracionUsuario(
                CodUsuario, QStringLiteral("ProcesosNoAutorizados"), QString())
                .contains(IdProceso);
}

bool AccesoUsuarios::EsTablaAccesible(const QString &CodUsuario, const QString &NombreTabla)
{
    if (EsUsuarioConfigurador(CodUsuario, QStringLiteral("Silencio")))
        return true;
    // "dbo.ARTICULO", "ARTICULO" and "articulo" are one table.
    const QString tabla = DatosNombresTablas::NombreTablaOriginal(NombreTabla.trimmed());
    const QStringList negadas = DatosConfiguracionUsuario::LeerConfiguracionUsuario(
                                    CodUsuario, QStringLiteral("TablasNoAccesibles"), QString())
                                    .split(u',');
    return std::none_of(negadas.begin(), negadas.end(), [&tabla](const QString &negada) {
        return !negada.trimmed().isEmpty() &&
               DatosNombresTablas::NombreTablaOriginal(negada.trimmed())
                       .compare(tabla, Qt::CaseInsensitive) == 0;
    });
}

bool AccesoUsuarios::EsConsultaSQLAutorizada(const QString &Descripcion, const QString &CodUsuario)
{
    if (EsUsuarioConfigurador(CodUsuario, QStringLiteral("Silencio")))
        return true;
    plat::sql::Result consulta;
    try {
        consulta = Aplicacion().ConexionEmpresa().Conexion().execute(
            QStringLiteral("SELECT Instrucciones FROM FILTRO   WHERE NombreTabla = ") +
            TextoLiteralSQL(QStringLiteral("SQL")) + QStringLiteral("    AND Descripcion = ") +
            TextoLiteralSQL(Descripcion));
    } catch (const plat::sql::SqlError &error) {
        // A database without stored queries has none to restrict.
        if (error.kind() == plat::sql::SqlError::Kind::MissingTable)
            return true;
        throw;
    }
    if (consulta.rowCount() == 0)
        return true;
    const QString perfil = DatosConfiguracionUsuario::GetCodigoUsuarioPerfil(CodUsuario).trimmed();
    QStringList autorizados;
    for (const QString &usuario :
         GetValorOpcion(QStringLiteral("UsuariosAutorizados"), consulta.value(0, 0).toString())
             .split(u',')) {
        if (!usuario.trimmed().isEmpty())
            autorizados.append(usuario.trimmed());
    }
    return autorizados.isEmpty() || autorizados.contains(perfil, Qt::CaseInsensitive);
}
