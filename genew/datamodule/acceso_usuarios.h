#pragma once

#include <QString>

class TModuloDatos;

// Sign-on and access rights: who may use the program, and which programs, companies, tables,
// processes and stored queries each user may reach. A part of the general data module
// (TModuloDatos derives from it): Accesos().AccesoAutorizado(...) reaches it without the
// module's header. It holds no state of its own and works on the module's USUARIO and the users'
// settings.
class AccesoUsuarios
{
public:
    // The general data module's part, for callers that need nothing else of it: nullptr while
    // the module does not exist. It is made again on a change of company, so it is not kept.
    static AccesoUsuarios *Instancia();

    // Rights are read from the user's profile user
    // (DatosConfiguracionUsuario::GetCodigoUsuarioPerfil). Program titles are compared without
    // their "&" and without regard to case, as are user codes and table names.
    //
    // Signs the user on: the code from the operating system under AutenticacionWindows, else
    // from the command line (UsuarioLineaComandos with ClaveLineaComandos) or asked for; then
    // the password, when the user has one (not under AutenticacionWindows), from the command
    // line or asked for hidden, checked against its stored hash (a password still stored in
    // clear is compared and replaced by its hash). An empty USUARIO first gets its
    // administrator (DefinirUsuarioAdministradorInicial). Refusals, each with one warning: an
    // unknown user (never created, also under AutenticacionWindows), a code longer than
    // USUARIO.Codigo or holding a character that cannot be printed, an access revoked by three
    // wrong passwords in a row (ContadorAccesos), a wrong password (which counts one more); an
    // empty code at the prompt refuses without a message. On success CodUsuario becomes the code
    // as stored, and UsuarioActual, ClaveUsuarioActual and CamposNoVisiblesUsuario are set.
    // A refused user that was found leaves his stored code in CodUsuario. A caller that asks
    // again passes it back: a code in CodUsuario is the one proposed at the prompt, in place of
    // the command line's or the system's. Motivo, when given, says why a refusal happened.
    enum class RechazoAcceso {
        Ninguno,           // signed on
        SinUsuario,        // no code typed, or no administrator for an empty USUARIO
        UsuarioNoDefinido, // not in USUARIO, or the code cannot name a user
        AccesoRevocado,    // IntentosClaveAcceso wrong passwords in a row
        ClaveIncorrecta,   // a wrong password (counted)
        FalloBaseDatos,    // USUARIO could not be read (the failure has been reported)
    };
    // Wrong passwords in a row that revoke a user's access until ContadorAccesos goes back.
    static constexpr int IntentosClaveAcceso = 3;
    bool AccesoAutorizado(QString &CodUsuario, RechazoAcceso *Motivo = nullptr);
    // The profile user's Empresas hold the company's code.
    bool AccesoEmpresaAutorizado(const QString &CodUsuario, int CodigoEmpresa);
    // "Total", "Solo Lectura" or "Ninguno" for the program TituloPrograma, from the profile
    // user's ProgramasNoAccesibles and ProgramasSoloLectura; a title that ListaBreltoERPMAP maps
    // to a comma list of programs is "Ninguno" only when all of them are inaccessible. For
    // "Ninguno" the user is told, unless Opciones holds "Silenciosa".
    QString TipoAccesoPrograma(const QString &CodUsuario, const QString &TituloPrograma,
                               const QString &Opciones = QString());
    // TipoAccesoPrograma is "Total" or "Solo Lectura".
    bool AccesoProgramaAutorizado(const QString &CodUsuario, const QString &TituloPrograma,
                                  const QString &Opciones = QString());
    // The program is among the user's ProgramasActivos.
    bool EsProgramaDeActivacionInicial(const QString &CodUsuario, const QString &TituloPrograma);
    // The profile user's category is "Administrador" (for EsUsuarioConfigurador also
    // "Configurador"); a refusal is warned about unless Opciones holds "Silencio".
    bool EsUsuarioAdministrador(const QString &CodUsuario, const QString &Opciones = QString());
    bool EsUsuarioConfigurador(const QString &CodUsuario, const QString &Opciones = QString());
    // IdProceso does not occur in the user's ProcesosNoAutorizados (case counts).
    bool EsProcesoAutorizado(const QString &CodUsuario, const QString &IdProceso);
    // A configurator may use every table; others every table not named in their comma list
    // TablasNoAccesibles (names without their owner and without regard to case).
    bool EsTablaAccesible(const QString &CodUsuario, const QString &NombreTabla);
    // The stored query Descripcion (FILTRO, NombreTabla "SQL", of the company's database) lists
    // the user's profile code in its UsuariosAutorizados, or lists nobody, or does not exist;
    // always for a configurator. A failure to read it reaches the caller.
    bool EsConsultaSQLAutorizada(const QString &Descripcion, const QString &CodUsuario);
    // Gives an empty USUARIO its administrator, CodigoAdministradorInicial, who becomes the
    // current user. His password's hash is HashClaveAdministrador of the configuration when it
    // holds a valid one; otherwise the password is asked for, hidden, twice (two different or
    // empty answers ask again). True when USUARIO has users (it had, or the administrator was
    // stored); false when the prompt was cancelled or the row could not be stored (warned).
    bool DefinirUsuarioAdministradorInicial();

private:
    friend class TModuloDatos;
    AccesoUsuarios() = default;
    // The module this part belongs to.
    TModuloDatos &modulo();
};

// The access rights of the general data module (AccesoUsuarios::Instancia()); throws
// plat::FatalError when the module does not exist.
AccesoUsuarios &Accesos();
