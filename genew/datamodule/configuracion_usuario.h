#pragma once

#include <QString>

#include <functional>

// Per-user settings: the list columns and the "name=value" lines of USUARIO.Configuracion, read
// from and written to the user's own row or his profile user's, and the user's preferred search
// indexes.
//
// The class holds the routines of the general data module that need no instance of it
// (modulo_datos.h); the writes, which reopen the module's USUARIO, follow it.
class DatosConfiguracionUsuario
{
public:
    // Settings live in USUARIO: the list columns ProgramasNoAccesibles, ProgramasSoloLectura,
    // ProgramasActivos, Favoritos and Empresas, and "name=value" lines of Configuracion for
    // every other name (names without regard to case); a "·" stored in them reads as a line
    // break. IndicesBusqueda, ContadorAccesos, DatosBusqueda, DatosBusquedaG, ClaveAccesoSMTP
    // and ClaveAccesoSMTP(Masivo) are personal (the user's own row); the rest are the profile
    // user's. The two mail passwords are stored scrambled (clave_almacenada.h).
    //
    // The profile user's code: CodigoUsuarioPerfil of the user's row when not empty, else
    // CodUsuario (also for a user who does not exist, or while USUARIO does not). A failed
    // lookup reaches the caller.
    static QString GetCodigoUsuarioPerfil(const QString &CodUsuario);
    // The setting's value, read afresh; ValorPorDefecto when the row does not exist or (for a
    // line of Configuracion) the value is empty or missing (and while USUARIO does not exist).
    // A list column gives its text even when empty. Any other failing read reaches the caller,
    // unreported: a default is no answer.
    static QString LeerConfiguracionUsuario(const QString &CodUsuario,
                                            const QString &NombreVariable,
                                            const QString &ValorPorDefecto);
    // The preferred index of NombreTabla in the current user's IndicesBusqueda ("dbo.TABLA:2"
    // entries joined by ","); -1 when there is none or DesactivarIndicesPorUsuarioEnBusquedas.
    static int IndiceBusquedaUsuario(const QString &NombreTabla);
};

// The general data module's writes of a setting (TModuloDatos::GrabarConfiguracionUsuario and
// ModificarConfiguracionUsuario): the same, for callers that need nothing else of the module.
// Throw plat::FatalError when the module does not exist.
void GrabarConfiguracionUsuario(const QString &CodUsuario, const QString &NombreVariable,
                                const QString &Valor);
bool ModificarConfiguracionUsuario(const QString &CodUsuario, const QString &NombreVariable,
                                   const std::function<QString(const QString &)> &Cambio);
