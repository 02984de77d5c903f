/*
 * Gathers the program's start-up parameters into the shared ValoresServicios object that
 * Servicios() returns. The command line names the configuration file, and that file supplies the
 * database, general and look settings, with a default-built ValoresServicios filling many of the
 * gaps. The order counts: the decryption key is set before the passwords are read, the
 * magnification choices are built before the look is checked against them, and the connection
 * settings are derived last from the finished values. Unusable engine values are collected and
 * reported in one message, after which the reading gives false.
 */
#include "parametros_aplicacion.h"

#include "common/valores_servicios.h"

#include "common/archivo_perfil.h"
#include "common/clave_almacenada.h"
#include "common/mensajes.h"
#include "common/registro_sistema.h"
#include "common/rutinas_maquina.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"

#include "base/errors.h"
#include "base/presenter.h"
#include "sql/connection_string.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace parametros_aplicacion {

// Besides naming the section, this text becomes the value of MotorBaseDatos and appears in the
// messages about invalid keys.
const QString kSeccionSQL = QStringLiteral("Microsoft SQL Server");
// The general section. Followed by a blank and the system user's name it also names that user's
// own section.
const QString kSeccionConfiguracion = QStringLiteral("Configuración");
// The user's notifications key carries the version label, its points and blanks as "_".
const QString kClaveNotificaciones = QStringLiteral("Notificaciones_v26_DuXA");
// The programs whose interface is always the classic one.
const char *const kProgramasClasicos[] = {"QEDAWIN.EXE", "DUVUROV.EXE", "SKEVWIN.EXE", "DAZEVE.EXE",
                                          "BreltoERP.EXE"};
// Kept in upper case because the configured level is converted to upper case before it is looked
// up here, and the lookup itself is case-sensitive.
const QStringList kNivelesAislamiento = {
    QStringLiteral("READ UNCOMMITTED"), QStringLiteral("READ COMMITTED"),
    QStringLiteral("REPEATABLE READ"), QStringLiteral("SERIALIZABLE")};
// The values of PostgreSQL's sslmode, in lower case for the same reason: the configured mode is
// converted to lower case before the lookup.
const QStringList kModosSSL = {QStringLiteral("disable"),   QStringLiteral("allow"),
                               QStringLiteral("prefer"),    QStringLiteral("require"),
                               QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

// A fatal error or a warning before the services form exists goes straight to the presenter;
// once it exists, through the message routines (which honour its silent mode).
void mensajeFatal(const QString &Texto)
{
    if (ServiciosInstalados())
        MensajeErrorFatal(Texto);
    else
        plat::presenter().message(plat::Presenter::Kind::Error, QStringLiteral("Error"), Texto);
}

void mensajeAviso(const QString &Texto)
{
    if (ServiciosInstalados())
        MensajeAviso(Texto);
    else
        plat::presenter().message(plat::Presenter::Kind::Warning, QStringLiteral("Advertencia"),
                                  Texto);
}

// The keys of one section: a missing key gives the default; a key present with an empty value
// gives the empty text, or the default where the key falls back to it.
class Seccion
{
public:
    Seccion(const ArchivoPerfil &Perfil, QString Nombre)
        : m_perfil(Perfil)
        , m_nombre(std::move(Nombre))
    {}

    // No value means that the key is missing, which the other readers must tell apart from a key
    // written with an empty value.
    std::optional<QString> valor(const QString &Clave) const
    {
        return m_perfil.Valor(m_nombre, Clave);
    }
    QString texto(const QString &Clave, const QString &Defecto) const
    {
        return valor(Clave).value_or(Defecto);
    }
    // For keys where an empty value makes no sense: "PuertoPostgreSQL=" gives the default port,
    // just as a missing line does.
    QString textoNoVacio(const QString &Clave, const QString &Defecto) const
    {
        const QString leido = texto(Clave, Defecto);
        return leido.isEmpty() ? Defecto : leido;
    }
    // A key that is present counts as on only with the exact text "SI". "si", "1" or an empty
    // value turn it off, even where Defecto is true; the default applies to a missing key alone.
    bool bandera(const QString &Clave, bool Defecto) const
    {
        const std::optional<QString> leido = valor(Clave);
        return leido ? *leido == QLatin1String("SI") : Defecto;
    }

private:
    // A reference, so the profile must outlive its sections.
    const ArchivoPerfil &m_perfil;
    QString m_nombre;
};

// A look key: the user's own value when not empty, else the installation's (or the default).
QString valorAspecto(const Seccion &Usuario, const Seccion &Configuracion, const QString &Clave,
                     const QString &Defecto)
{
    // An empty value of the user passes the question on to the installation. An empty value of the
    // installation is returned as it is: Defecto stands in only when its key is missing too.
    const QString propio = Usuario.texto(Clave, QString());
    return propio.isEmpty() ? Configuracion.texto(Clave, Defecto) : propio;
}

// Valor as one of the comma-separated Opciones (without regard to case, and without the DPI
// note of a magnification); Defecto when it is none of them.
QString unaDe(const QString &Valor, const QString &Opciones, const QString &Defecto)
{
    // Cuts the text at the first " (", so "125% (120dpi)" and "125%" compare equal. A choice saved
    // on a screen with another DPI therefore still matches.
    const auto sinNota = [](const QString &texto) {
        const qsizetype nota = texto.indexOf(QLatin1String(" ("));
        return (nota < 0 ? texto : texto.left(nota)).trimmed();
    };
    for (const QString &opcion : Opciones.split(u',')) {
        // Returns the list's own entry rather than Valor, so the result has the list's spelling
        // and the DPI note of the current screen.
        if (sinNota(opcion).compare(sinNota(Valor), Qt::CaseInsensitive) == 0)
            return opcion;
    }
    return Defecto;
}

// The magnification choices, each percentage followed by the DPI it stands for at DPIAplicado.
QString opcionesMagnificacion(const QString &Opciones, int DPIAplicado)
{
    QStringList elementos = Opciones.split(u',');
    for (qsizetype i = 0; i < elementos.size(); ++i) {
        if (elementos[i].contains(u'%')) {
            // The DPI follows from the position in the list: the entry at index 1 stands for
            // DPIAplicado itself and each further one adds 12 for every 96 DPI applied. At 96 DPI,
            // index 3 gives 2 * 1 * 12 + 96 = 120; at 192 DPI it gives 2 * 2 * 12 + 192 = 240.
            // Entries without "%" get no note but still count as positions, so reordering or
            // inserting choices changes the figures.
            const int dpi = int(i - 1) * (DPIAplicado / 96) * 12 + DPIAplicado;
            elementos[i] += QStringLiteral(" (%1dpi)").arg(dpi);
        }
    }
    return elementos.join(u',');
}

// Works on whole elements with their exact case, so a mode whose name merely contains Modo stays.
// A mode that is not in the list leaves the text unchanged.
QString quitarModo(const QString &Modos, const QString &Modo)
{
    QStringList lista = Modos.split(u',');
    lista.removeAll(Modo);
    return lista.join(u',');
}

QString conBarraFinal(const QString &Carpeta)
{
    // An empty folder would become "/", the root, which is why the reading of the temporary folder
    // tests for the empty text before it calls this.
    return Carpeta.endsWith(u'/') || Carpeta.endsWith(u'\\') ? Carpeta : Carpeta + u'/';
}

int leerDPIAplicado()
{
    const QString registro = QStringLiteral(
        "RootKey=HKEY_CURRENT_USER\r\nClave=\\Control Panel\\Desktop\\WindowMetrics\\"
        "\r\nNombreValor=AppliedDPI\r\nTipo=dword\r\nOpciones=Silenciosa");
    bool numero = false;
    const int dpi = LeerRegistroWindows(registro).toInt(&numero);
    // An answer that is not a positive decimal number gives 96, so the division by 96 in
    // opcionesMagnificacion starts from a usable figure.
    return numero && dpi > 0 ? dpi : 96;
}

QString textoValorInvalido(const QString &Archivo, const QString &Clave, const QString &Valor,
                           const QString &Admitidos)
{
    // The texts are passed in a single call to arg, which replaces the markers in one pass. With
    // chained calls, a "%4" typed by the user in the file would be taken for a marker.
    return QStringLiteral("La clave %1 de la sección [%2] del archivo de configuración %3 tiene "
                          "el valor \"%4\", que no es válido. Valores admitidos: %5.")
        .arg(Clave, kSeccionSQL, Archivo, Valor, Admitidos);
}

// The engine keys of the section "Microsoft SQL Server", checked: the texts of the values that
// cannot be used (empty when all can).
QStringList leerClavesMotor(const Seccion &SQL, ValoresServicios &V)
{
    // Checking goes on after a bad value, so that one start shows everything to correct. The bad
    // values do reach V, and the caller must stop when this list is not empty.
    QStringList errores;
    const ValoresServicios defectos;

    // The text as written is kept apart from its upper-case form, so that the message can quote
    // what the file really says.
    const QString aislamiento =
        SQL.textoNoVacio(QStringLiteral("NivelAislamientoTransaccionesMSSQL"),
                         defectos.NivelAislamientoTransaccionesMSSQL);
    V.NivelAislamientoTransaccionesMSSQL = aislamiento.toUpper();
    if (!kNivelesAislamiento.contains(V.NivelAislamientoTransaccionesMSSQL)) {
        errores.append(
            textoValorInvalido(V.ArchivoINI, QStringLiteral("NivelAislamientoTransaccionesMSSQL"),
                               aislamiento, kNivelesAislamiento.join(QLatin1String(", "))));
    }

    const QString motor = SQL.textoNoVacio(QStringLiteral("MotorSQL"), defectos.MotorSQL);
    const QStringList motores = {QStringLiteral("SQLite"), QStringLiteral("PostgreSQL")};
    const auto conocido = std::find_if(motores.begin(), motores.end(), [&motor](const QString &m) {
        return m.compare(motor, Qt::CaseInsensitive) == 0;
    });
    // Stores the spelling of the list, so "postgresql" becomes "PostgreSQL" for later comparisons.
    // An unknown engine is kept as written and reported.
    V.MotorSQL = conocido == motores.end() ? motor : *conocido;
    if (conocido == motores.end()) {
        errores.append(textoValorInvalido(V.ArchivoINI, QStringLiteral("MotorSQL"), motor,
                                          motores.join(QLatin1String(", "))));
    }

    V.CarpetaDatosSQLite =
        SQL.textoNoVacio(QStringLiteral("CarpetaDatosSQLite"), defectos.CarpetaDatosSQLite);
    V.BaseDatosPostgreSQL =
        SQL.texto(QStringLiteral("BaseDatosPostgreSQL"), defectos.BaseDatosPostgreSQL);

    V.PuertoPostgreSQL =
        SQL.textoNoVacio(QStringLiteral("PuertoPostgreSQL"), defectos.PuertoPostgreSQL);
    // The digits are checked first because toInt would also accept a sign or surrounding blanks,
    // as in "+5432", while the port is later passed on as text. Such a text counts as 0 here, and
    // so does a number too large for int, as toInt then returns 0; both fall outside the range
    // below.
    const bool digitos = std::all_of(V.PuertoPostgreSQL.begin(), V.PuertoPostgreSQL.end(),
                                     [](QChar c) { return c >= u'0' && c <= u'9'; });
    const int puerto = digitos ? V.PuertoPostgreSQL.toInt() : 0;
    if (puerto < 1 || puerto > 65535) {
        errores.append(textoValorInvalido(V.ArchivoINI, QStringLiteral("PuertoPostgreSQL"),
                                          V.PuertoPostgreSQL,
                                          QStringLiteral("un número de puerto de 1 a 65535")));
    }

    const QString ssl =
        SQL.textoNoVacio(QStringLiteral("ModoSSLPostgreSQL"), defectos.ModoSSLPostgreSQL);
    // "Require" is stored as "require", while the message quotes the original text.
    V.ModoSSLPostgreSQL = ssl.toLower();
    if (!kModosSSL.contains(V.ModoSSLPostgreSQL)) {
        errores.append(textoValorInvalido(V.ArchivoINI, QStringLiteral("ModoSSLPostgreSQL"), ssl,
                                          kModosSSL.join(QLatin1String(", "))));
    }
    return errores;
}

// The key of the reversible scramble, which the file's scrambled passwords are read with: a
// setting of the installation, the suite's default when the key is absent or empty. The text of
// a key that cannot be used, else empty (the default stays set).
QString leerClaveEncriptacion(const Seccion &SQL, const ValoresServicios &V)
{
    const QString clave = SQL.texto(QStringLiteral("ClaveEncriptacion"), QString());
    try {
        // Sets the key that DesencriptarTextoOKT works with, so this must run before
        // leerSeccionSQL decrypts the passwords.
        FijarClaveEncriptacionOKT(clave);
        return {};
    } catch (const plat::Error &) {
        // Goes back to the default key and lets the reading continue. The caller puts the returned
        // text at the head of the other errors and stops after all of them have been gathered.
        FijarClaveEncriptacionOKT(QString());
        // The key itself is not repeated in the message: it is a secret of the installation.
        return QStringLiteral("La clave ClaveEncriptacion de la sección [%1] del archivo de "
                              "configuración %2 no es válida. Valores admitidos: seis letras "
                              "minúsculas de la a a la z, o vacía para la de todos los programas.")
            .arg(kSeccionSQL, V.ArchivoINI);
    }
}

// Fills the connection values without checking them; the keys that need checking are read by
// leerClavesMotor. Names of servers and databases may stay empty, while the user code and the
// collation fall back to their defaults.
void leerSeccionSQL(const Seccion &SQL, ValoresServicios &V)
{
    const ValoresServicios defectos;
    // A fixed text, whatever engine is in use. The engine that the connection settings go by is in
    // MotorSQL.
    V.MotorBaseDatos = kSeccionSQL;
    V.NombreServidorSQL = SQL.texto(QStringLiteral("NombreServidorSQL"), QString());
    V.AliasBaseDatosGeneral = SQL.texto(QStringLiteral("AliasBaseDatosGeneral"), QString());
    V.AliasBaseDatosModelo = SQL.texto(QStringLiteral("AliasBaseDatosModelo"), QString());
    V.CodigoUsuarioSQL =
        SQL.textoNoVacio(QStringLiteral("CodigoUsuarioSQL"), defectos.CodigoUsuarioSQL);
    V.ClaveUsuarioSQL = DesencriptarTextoOKT(SQL.texto(QStringLiteral("ClaveUsuarioSQL"), {}));
    // The test is made on the decrypted text: when ClaveUsuarioSQL is missing or decrypts to
    // nothing, the password is taken from the key PasswordInicioSesion.
    if (V.ClaveUsuarioSQL.isEmpty()) {
        V.ClaveUsuarioSQL =
            DesencriptarTextoOKT(SQL.texto(QStringLiteral("PasswordInicioSesion"), {}));
    }
    V.ProviderMSSQL = SQL.texto(QStringLiteral("ProviderMSSQL"), defectos.ProviderMSSQL);
    V.PathBaseDatosGeneral = SQL.texto(QStringLiteral("PathBaseDatosGeneral"), QString());
    V.NombreIntercalacionMSSQL = SQL.textoNoVacio(QStringLiteral("NombreIntercalacionMSSQL"),
                                                  defectos.NombreIntercalacionMSSQL);
    V.ReplicacionBDActivada =
        SQL.textoNoVacio(QStringLiteral("ReplicacionBDActivada"), defectos.ReplicacionBDActivada);
}

// Copies the general section key by key. Numbers that cannot be read fall back to a fixed value
// without a message, unlike the engine keys, whose errors stop the program.
void leerSeccionConfiguracion(const Seccion &C, ValoresServicios &V)
{
    const ValoresServicios d;
    V.AutenticacionWindows = C.bandera(QStringLiteral("AutenticacionWindows"), false);
    const QString temporal = C.texto(QStringLiteral("DirectorioTemporalWindows"), QString());
    // A configured folder is given a final separator, so that file names can be appended to it
    // directly.
    V.DirectorioTemporalWindows =
        temporal.isEmpty() ? GetDirectorioTemporal() : conBarraFinal(temporal);
    // SQL Server's date format is kept as configured; the engines here take ISO dates, so the
    // format of SQL literals (FormatoFechaSQL) and its zero date stay ISO.
    V.FormatoFechaSQLConfigurado =
        C.textoNoVacio(QStringLiteral("FormatoFechaSQL"), d.FormatoFechaSQLConfigurado);
    V.VisualizarLogoEmpresaEnMenu = C.bandera(QStringLiteral("VisualizarLogoEmpresaEnMenu"), false);
    V.DesactivarFechaHoraEnListados =
        C.bandera(QStringLiteral("DesactivarFechaHoraEnListados"), false);
    V.NivelCapturaIncidencias =
        C.texto(QStringLiteral("NivelCapturaIncidencias"), d.NivelCapturaIncidencias);
    V.TiempoForzarTerminacionAplicacion =
        C.texto(QStringLiteral("TiempoForzarTerminacionAplicacion"), QString());
    V.ModoAdministradorActivado = C.bandera(QStringLiteral("ModoAdministradorActivado"), false);
    V.ModoControlesNoVisiblesActivado =
        C.bandera(QStringLiteral("ModoControlesNoVisiblesActivado"), false);
    V.RegistroAccesosActivado = C.bandera(QStringLiteral("RegistroAccesosActivado"), false);
    V.RegistrarAccesoATodasTablas = C.bandera(QStringLiteral("RegistrarAccesoATodasTablas"), false);
    bool numero = false;
    const int horizonte =
        C.texto(QStringLiteral("RegistroAccesoHorizonte"), QStringLiteral("0")).toInt(&numero);
    // A text that is not a number gives 0, the same as a missing key.
    V.RegistroAccesoHorizonte = numero ? horizonte : 0;
    V.ResponsabilidadDocumentalActivada =
        C.bandera(QStringLiteral("ResponsabilidadDocumentalActivada"), false);
    V.AccesoWebLocalHost = C.bandera(QStringLiteral("AccesoWebLocalHost"), false);
    V.DesactivarIndicesPorUsuarioEnBusquedas =
        C.bandera(QStringLiteral("DesactivarIndicesPorUsuarioEnBusquedas"), false);
    V.RegistrarAccesoATablas = C.texto(QStringLiteral("RegistrarAccesoATablas"), QString());
    // V outlives this call, so the list is emptied before it is filled; otherwise a second reading
    // would add the tables again. "A, ,B" gives the two names "A" and "B".
    V.TablasRegistroAcceso.clear();
    for (const QString &tabla : V.RegistrarAccesoATablas.split(u',')) {
        if (!tabla.trimmed().isEmpty())
            V.TablasRegistroAcceso.append(tabla.trimmed());
    }
    V.MensajeriaInternaActivada = C.bandera(QStringLiteral("MensajeriaInternaActivada"), false);
    // On unless the file says otherwise. Because of the way bandera reads, a line with any value
    // other than "SI" switches it off.
    V.VisualizacionPreviaActivada = C.bandera(QStringLiteral("VisualizacionPreviaActivada"), true);
    V.BusquedaClasicaActivada = C.bandera(QStringLiteral("BusquedaClasicaActivada"), false);
    V.EnviarIncidenciasAOKT =
        C.texto(QStringLiteral("EnviarIncidenciasAOKT"), d.EnviarIncidenciasAOKT);
    V.DesactivarDiagnostico = C.bandera(QStringLiteral("DesactivarDiagnostico"), false);
    V.ActivarDescargaAutomatica = C.bandera(QStringLiteral("ActivarDescargaAutomatica"), true);
    V.MonitorizarActividadUsuario = C.bandera(QStringLiteral("MonitorizarActividadUsuario"), false);
    V.CarpetaFTPClienteWebOKT = C.texto(QStringLiteral("CarpetaFTPClienteWebOKT"), QString());
    V.CarpetaDocumentosImpresos =
        C.textoNoVacio(QStringLiteral("CarpetaDocumentosImpresos"), d.CarpetaDocumentosImpresos);
    V.URLAccesoMenuWebDistribuidor =
        C.texto(QStringLiteral("URLAccesoMenuWebDistribuidor"), QString());
    const int retardo = C.texto(QStringLiteral("RetardoGrabacionPDF"), QString()).toInt(&numero);
    // The configured number is multiplied by 1000: "2" gives 2000, and a missing, empty or
    // unreadable value gives 5000. A written "0" is a valid number and stays 0. The flag can be
    // shared with the earlier conversion because toInt sets it on each call.
    V.RetardoGrabacionPDF = (numero ? retardo : 5) * 1000;
    V.PolicyRules = C.texto(QStringLiteral("PolicyRules"), QString());
    V.NivelAccesoIA = C.texto(QStringLiteral("NivelAccesoIA"), d.NivelAccesoIA);
    V.HashClaveAdministrador = C.texto(QStringLiteral("HashClaveAdministrador"), QString());
}

// Settles the look from the user's section first and the installation's second. It needs
// V.OpcionesMagnificacion already filled in. What it sets is not final, since
// leerAnularModalidadCoat may replace it afterwards.
void leerAspecto(const Seccion &Usuario, const Seccion &C, ValoresServicios &V)
{
    const ValoresServicios d;
    QString aspecto = valorAspecto(Usuario, C, QStringLiteral("AspectoAplicacion"), QString());
    // The empty value and the older names come down to one, "Windows", in any case of letters.
    // "Windows" is itself in the list so that "WINDOWS" gets the exact spelling that later
    // comparisons expect.
    for (const char *clasico : {"", "Clasico", "Windows", "evo", "evo+"}) {
        if (aspecto.compare(QLatin1String(clasico), Qt::CaseInsensitive) == 0)
            aspecto = QStringLiteral("Windows");
    }
    V.NotificacionesUsuario = Usuario.texto(kClaveNotificaciones, QString());
    // The commas added at both ends let one search find "Tema" as a whole element at the start,
    // the middle or the end, without matching "Temas". A user whose list lacks it, or who has no
    // list, gets "Varerozo" whatever look is configured.
    if (!(u',' + V.NotificacionesUsuario + u',').contains(QLatin1String(",Tema,")))
        aspecto = QStringLiteral("Varerozo");
    V.AspectoAplicacion = aspecto;

    // A value that is not among the choices gives the default. The choices already carry their DPI
    // notes, so the stored value carries one too when it is a percentage.
    V.MagnificacionAplicacion =
        unaDe(valorAspecto(Usuario, C, QStringLiteral("MagnificacionAplicacion"),
                           d.MagnificacionAplicacion),
              V.OpcionesMagnificacion, d.MagnificacionAplicacion);
    QString dimensiones = valorAspecto(Usuario, C, QStringLiteral("DimensionesVentanaPrincipal"),
                                       d.DimensionesVentanaPrincipal);
    // Files written before the 4K size was labelled right carry the old label.
    if (dimensiones.compare(QLatin1String("4KUHD 2560x1440"), Qt::CaseInsensitive) == 0)
        dimensiones = QStringLiteral("4KUHD 3840x2160");
    V.DimensionesVentanaPrincipal =
        unaDe(dimensiones, V.OpcionesDimensionesVentana, d.DimensionesVentanaPrincipal);
    V.ModalidadInterfazOperativa = valorAspecto(
        Usuario, C, QStringLiteral("ModalidadInterfazOperativa"), d.ModalidadInterfazOperativa);
    // Runs after the configured value has been read, so for these programs the file has no say in
    // the interface mode.
    for (const char *programa : kProgramasClasicos) {
        if (EsProgramaActual(QString::fromLatin1(programa)))
            V.ModalidadInterfazOperativa = QStringLiteral("Clasica");
    }

    QStringList diagnostico;
    for (const char *clave :
         {"DiagnosticoConfiguracionRegistro", "DiagnosticoComprobacionDLLs",
          "DiagnosticoRealizacionBackupBD", "DiagnosticoAgenteMSSQL", "DiagnosticoPswMSSQL"}) {
        const QString nombre = QString::fromLatin1(clave);
        // Builds lines of "name=value", the form that option texts have. The values come from the
        // user's section alone, and a missing key counts as "SI".
        diagnostico.append(nombre + u'=' + Usuario.texto(nombre, QStringLiteral("SI")));
    }
    V.OpcionesDiagnostico = diagnostico.join(CRLF);
}

// The themed look's switch. Found nowhere, the installation's section receives the look
// defaults (the side menu as its interface mode) and the file is written; this run keeps the
// tabbed interface.
void leerAnularModalidadCoat(const QString &Opciones, ArchivoPerfil &Perfil, const Seccion &Usuario,
                             const Seccion &C, ValoresServicios &V)
{
    // The caller's option comes before the file and is matched as exact text, with its case. On
    // this path nothing is written.
    if (Opciones.contains(QLatin1String("AnularModalidadCoat=SI"))) {
        V.AnularModalidadCoat = QStringLiteral("SI");
    } else {
        V.AnularModalidadCoat =
            valorAspecto(Usuario, C, QStringLiteral("AnularModalidadCoat"), QString());
        if (V.AnularModalidadCoat.isEmpty()) {
            // Once these are saved, the first key is no longer empty, so the next start does not
            // come back to this block.
            const std::pair<const char *, const char *> defectos[] = {
                {"AnularModalidadCoat", "NO"},
                {"AspectoAplicacion", "Varerozo"},
                {"MagnificacionAplicacion", "Auto"},
                {"DimensionesVentanaPrincipal", "FullScreen"},
                {"ModalidadInterfazOperativa", "Lateral"},
            };
            // A file that cannot be written is no reason to stop: the user gets a warning and the
            // values below are set all the same. The defaults are then still missing from the
            // file, so the next start tries again.
            try {
                for (const auto &[clave, valor] : defectos) {
                    Perfil.FijarValor(kSeccionConfiguracion, QString::fromLatin1(clave),
                                      QString::fromLatin1(valor));
                }
                Perfil.Grabar(V.ArchivoINI);
            } catch (const plat::Error &e) {
                mensajeAviso(e.message());
            }
            V.AnularModalidadCoat = QStringLiteral("NO");
            V.AspectoAplicacion = QStringLiteral("Varerozo");
            V.MagnificacionAplicacion = QStringLiteral("Auto");
            V.DimensionesVentanaPrincipal = QStringLiteral("FullScreen");
            V.ModalidadInterfazOperativa = QStringLiteral("Tabulada");
        }
    }
    // With the themed look annulled, any look other than "Basic" becomes "Windows". This comes
    // last so that it also covers the look chosen by leerAspecto.
    if (V.AnularModalidadCoat == QLatin1String("SI") &&
        V.AspectoAplicacion != QLatin1String("Basic"))
        V.AspectoAplicacion = QStringLiteral("Windows");
}

} // namespace parametros_aplicacion

const QString kAvisoClaveEnLinea = QStringLiteral(
    "La contraseña escrita en la línea de comandos no se utiliza: cualquier usuario de este "
    "equipo puede leerla. Quítela del acceso directo; la contraseña se pedirá al iniciar la "
    "sesión.");

// Accepts two forms. If any argument has "=" as its second character, the arguments are read by
// their letter and those without one are ignored; otherwise the user and the password are taken by
// position, at indexes 1 and 2. The password itself is not kept: ClaveEnLinea just tells that one
// was typed, for the warning.
LineaComandos LeerLineaComandos(const QStringList &Argumentos, const QString &DirectorioTrabajo)
{
    const auto conPrefijo = [](const QString &argumento) {
        return argumento.size() >= 2 && argumento.at(1) == u'=';
    };
    LineaComandos linea;
    QString archivo;
    if (std::none_of(Argumentos.begin(), Argumentos.end(), conPrefijo)) {
        if (Argumentos.size() > 1)
            linea.Usuario = Argumentos.at(1);
        if (Argumentos.size() > 2)
            linea.ClaveEnLinea = !Argumentos.at(2).isEmpty();
    } else {
        for (const QString &argumento : Argumentos) {
            if (!conPrefijo(argumento))
                continue;
            const QChar prefijo = argumento.at(0).toUpper();
            const QString valor = argumento.mid(2);
            if (prefijo == u'U')
                linea.Usuario = valor;
            else if (prefijo == u'P')
                linea.ClaveEnLinea = linea.ClaveEnLinea || !valor.isEmpty();
            else if (prefijo == u'I')
                archivo = valor;
            else if (prefijo == u'T')
                linea.Idioma = valor;
        }
    }
    // Also covers an "I=" with nothing after it.
    if (archivo.isEmpty())
        archivo = QStringLiteral("DAZEVE.INI");
    // A bare name is looked for in the working folder: "I=PRUEBA.INI" with the folder "/srv/app/"
    // gives "/srv/app/PRUEBA.INI". A name with a slash of either kind is used as it was typed.
    const bool ruta = archivo.contains(u'/') || archivo.contains(u'\\');
    linea.ArchivoINI = ruta ? archivo : QDir(DirectorioTrabajo).filePath(archivo);
    return linea;
}

// The login name of the process's effective user, which selects the user's section in the
// configuration file. "Unknown" is a usable result: the section is then "Configuración Unknown",
// and its missing keys fall back to the installation's values.
QString ObtenerUsuarioWindows()
{
    std::vector<char> memoria(16384);
    passwd entrada = {};
    passwd *encontrada = nullptr;
    // A return value of 0 does not mean that the user was found: without an entry the call
    // succeeds and leaves the pointer null, so both are tested. An entry too large for the buffer
    // is reported as an error and also ends in "Unknown".
    if (getpwuid_r(geteuid(), &entrada, memoria.data(), memoria.size(), &encontrada) != 0 ||
        !encontrada || !encontrada->pw_name || !*encontrada->pw_name)
        return QStringLiteral("Unknown");
    // pw_name points into memoria, so the text must be copied out before the function returns.
    return QString::fromLocal8Bit(encontrada->pw_name);
}

// Gives false, after telling the user why, when the configuration file cannot be read or holds
// unusable engine values. V has by then been partly overwritten and AjustesConexionSQL has not
// been derived, so the caller must not go on to connect.
bool LeerParametrosAplicacion(const QString &Opciones, const QStringList &Argumentos)
{
    using namespace parametros_aplicacion;
    ValoresServicios &V = Servicios();
    const ValoresServicios defectos;

    // The machine and the folders.
    V.TablasRegistroAcceso.clear();
    V.NombreEquipo = GetNombreEquipo();
    V.DirectorioPrograma = CarpetaProgramaEfectiva();
    V.DirectorioTrabajo = conBarraFinal(QDir::currentPath());
    V.PlataformaWindows = QSysInfo::prettyProductName();
    // Starts again from the complete list, because a mode may be removed from it further down; a
    // second reading must not inherit that removal.
    V.ModosAplicacion = defectos.ModosAplicacion;
    V.DPIAplicado = leerDPIAplicado();
    // Built from the defaults and not from V's present text, which may already carry the notes: a
    // second reading would append them twice.
    V.OpcionesMagnificacion = opcionesMagnificacion(defectos.OpcionesMagnificacion, V.DPIAplicado);
    // The help file is found when it is asked for (GetArchivoAyudaCHM), once the temporary
    // folder is known.

    const LineaComandos linea = LeerLineaComandos(Argumentos, V.DirectorioTrabajo);
    V.UsuarioLineaComandos = linea.Usuario;
    V.ClaveLineaComandos.clear();
    if (linea.ClaveEnLinea)
        mensajeAviso(kAvisoClaveEnLinea);
    V.IdiomaAplicacion = linea.Idioma;
    // Set before the file is read, since the error texts quote this path and
    // leerAnularModalidadCoat saves to it.
    V.ArchivoINI = linea.ArchivoINI;

    ArchivoPerfil perfil;
    try {
        perfil = ArchivoPerfil::Leer(V.ArchivoINI);
    } catch (const ErrorArchivoPerfil &e) {
        mensajeFatal(e.message() +
                     QStringLiteral(" Sin los parámetros del archivo de configuración el "
                                    "programa no puede continuar."));
        return false;
    }
    // The sections refer to this same profile, so values that leerAnularModalidadCoat sets in it
    // go into the object they read from.
    const Seccion sql(perfil, kSeccionSQL);
    const Seccion configuracion(perfil, kSeccionConfiguracion);
    const Seccion usuario(perfil, kSeccionConfiguracion + u' ' + ObtenerUsuarioWindows());
    // Must come before leerSeccionSQL, which decrypts the passwords with the key chosen here.
    const QString errorClave = leerClaveEncriptacion(sql, V);
    leerSeccionSQL(sql, V);
    QStringList errores = leerClavesMotor(sql, V);
    if (!errorClave.isEmpty())
        errores.prepend(errorClave);
    leerSeccionConfiguracion(configuracion, V);
    leerAspecto(usuario, configuracion, V);
    // The hook through which the grids ask the AI assistant belongs to the assistant, which
    // installs it when it is created.
    if (!errores.isEmpty()) {
        // The remaining sections have been read by now, but nothing has been saved: a rejected
        // file is left as the user wrote it.
        mensajeFatal(errores.join(u'\n') +
                     QStringLiteral("\nCorrija el archivo de configuración; el programa no puede "
                                    "continuar."));
        return false;
    }

    // Placed after the error check because it may write the file, and after leerAspecto because it
    // replaces the look chosen there.
    leerAnularModalidadCoat(Opciones, perfil, usuario, configuracion, V);
    // The working-set workaround of PolicyRules ("RemoteDesktop_0xc0000006_Error") answers a
    // fault of remote desktops on Windows and has no meaning here.
    if (V.AnularModalidadCoat == QLatin1String("SI"))
        V.ModosAplicacion = quitarModo(V.ModosAplicacion, QStringLiteral("Vavo"));
    // The screen scale and the visual style of the themed mode are set by the services form's
    // creation (TfGENEINIC::CargarAspectoAplicacion), which runs next with the application
    // object in place.

    V.AjustesConexionSQL = AjustesConexionSQLConfigurados(V);
    return true;
}

bool LeerParametrosAplicacion(const QString &Opciones)
{
    // The first entry of arguments() is the program's own path, so it is dropped here. The
    // application object must already exist, as Qt takes the list from it.
    return LeerParametrosAplicacion(Opciones, QCoreApplication::arguments().mid(1));
}

// Depends on nothing but the given values and the current folder, and opens no connection. The
// engine must have been checked beforehand: any text other than "PostgreSQL" leads to SQLite.
plat::sql::ConnectionSettings AjustesConexionSQLConfigurados(const ValoresServicios &Valores)
{
    plat::sql::ConnectionSettings ajustes;
    // Zero or a negative number of seconds is replaced by the default wait.
    ajustes.connectTimeoutSeconds = Valores.SegundosEsperaConexionSQL > 0
                                        ? Valores.SegundosEsperaConexionSQL
                                        : kSegundosEsperaConexionSQLDefecto;
    if (Valores.MotorSQL.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        ajustes.engine = plat::sql::Engine::PostgreSQL;
        QList<QPair<QString, QString>> claves = {
            {QStringLiteral("host"), Valores.NombreServidorSQL},
            {QStringLiteral("port"), Valores.PuertoPostgreSQL},
            {QStringLiteral("dbname"), Valores.BaseDatosPostgreSQL},
            {QStringLiteral("sslmode"), Valores.ModoSSLPostgreSQL},
        };
        // With integrated authentication neither the user nor the password is set. Otherwise the
        // password goes into its own field, so the connection string built below does not contain
        // it.
        if (!Valores.AutenticacionWindows) {
            claves.append({QStringLiteral("user"), Valores.CodigoUsuarioSQL});
            ajustes.password = Valores.ClaveUsuarioSQL;
        }
        ajustes.server = plat::sql::writePostgresConnectionString(claves);
        return ajustes;
    }
    ajustes.engine = plat::sql::Engine::SQLite;
    const QString trabajo =
        Valores.DirectorioTrabajo.isEmpty() ? QDir::currentPath() : Valores.DirectorioTrabajo;
    // A relative folder hangs from the working folder, while an absolute one is taken as it is.
    // With "/srv/app/" and "../datos" the result is "/srv/datos", as cleanPath resolves the "..".
    ajustes.folder = QDir::cleanPath(QDir(trabajo).filePath(Valores.CarpetaDatosSQLite));
    return ajustes;
}
