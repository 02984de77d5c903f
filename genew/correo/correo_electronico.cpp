#include "correo_electronico.h"

#include "envio_smtp.h"
#include "mensaje_correo.h"

#include "common/clave_almacenada.h"
#include "common/claves_usuario.h"
#include "common/opciones.h"
#include "datamodule/modulo_datos.h"

#include <QDesktopServices>
#include <QUrl>

namespace correo_electronico {

thread_local QString t_motivoNoEnviado;

const QString kCancelado = QStringLiteral("El envío del correo electrónico se ha cancelado: el "
                                          "mensaje no se ha enviado.");

// The company's name for the sender: RazonSocial of its general parameters; empty when they
// cannot be read (the sending goes on without a name).
QString razonSocial()
{
    try {
        const ResultadoSentenciaSQL r = TModuloDatos::EjecutarSentenciaSQL(
            QStringLiteral("SELECT RazonSocial FROM PARAGENE ORDER BY IdRegistro"),
            QStringLiteral("Database"), QStringLiteral("Silenciosa No Crear Tabla"));
        if (r.Correcto)
            return r.Texto.section(QStringLiteral("\r\n"), 0, 0);
    } catch (const std::exception &) {
        return QString();
    }
    return QString();
}

CuentaSMTP::Seguridad nivel(const QString &Nivel, int Puerto)
{
    if (Nivel.contains(QLatin1String("TLS")))
        return CuentaSMTP::Seguridad::STARTTLS;
    if (Nivel.contains(QLatin1String("SSL")))
        return CuentaSMTP::Seguridad::TLSImplicito;
    if (Nivel.compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0)
        return Puerto == 465 ? CuentaSMTP::Seguridad::TLSImplicito
                             : CuentaSMTP::Seguridad::STARTTLS;
    return CuentaSMTP::Seguridad::Ninguna;
}

int puerto(const QString &Texto, CuentaSMTP::Seguridad Nivel)
{
    if (Texto.trimmed().isEmpty())
        return Nivel == CuentaSMTP::Seguridad::TLSImplicito ? 465 : 25;
    bool correcto = false;
    const int numero = Texto.trimmed().toInt(&correcto);
    if (!correcto || numero <= 0 || numero > 65535)
        throw ErrorCorreo(QStringLiteral("El puerto del servidor de correo (PuertoSSL=") +
                          ValorCabecera(Texto) + QStringLiteral(") no es un número de puerto."));
    return numero;
}

} // namespace correo_electronico

QString MotivoNoEnviadoIndy()
{
    return correo_electronico::t_motivoNoEnviado;
}

bool EnviarEMailIndy(const QString &ConfiguracionSMTP, const QString &DireccionEMail,
                     const QString &Asunto, const QString &Texto, const QString &ArchivosAdjuntos,
                     const QString &EMailDestinatarioCC)
{
    using namespace correo_electronico;
    t_motivoNoEnviado.clear();
    if (ConfiguracionSMTP.isEmpty() || DireccionEMail.trimmed().isEmpty()) {
        t_motivoNoEnviado = QStringLiteral("No hay cuenta de correo o dirección de destino.");
        return false;
    }
    const auto valor = [&](const char *nombre) {
        return GetValorOpcion(QString::fromLatin1(nombre), ConfiguracionSMTP);
    };

    CuentaSMTP cuenta;
    cuenta.Servidor = valor("ServidorSMTP");
    const QString nivelTexto = valor("NivelSeguridad");
    const QString puertoTexto = valor("PuertoSSL");
    // "Auto" reads the port first: implicit TLS on the smtps port.
    cuenta.Nivel = nivel(nivelTexto, puertoTexto.trimmed().toInt());
    cuenta.Puerto = puerto(puertoTexto, cuenta.Nivel);
    cuenta.Usuario = valor("CodigoUsuarioSMTP");
    const QString claveGuardada = valor("ClaveAccesoSMTP");
    if (!claveGuardada.isEmpty())
        cuenta.Clave = DesencriptarTextoOKT(claveGuardada);
    cuenta.CertificadosCA = TModuloDatos::LeerValorArchivoINI(
        QString(), QStringLiteral("CertificadosCACorreo"), QString());
    struct BorrarClaveCuenta
    {
        QString &clave;
        ~BorrarClaveCuenta() { BorrarClave(clave); }
    } borrar{cuenta.Clave};

    MensajeCorreo mensaje;
    const QString copias = valor("CuentaSMTPCopiasDocumentos");
    mensaje.Remitente = valor("CuentaFromSMTP");
    if (mensaje.Remitente.isEmpty())
        mensaje.Remitente = cuenta.Usuario.contains(u'@') ? cuenta.Usuario : copias;
    if (mensaje.Remitente.trimmed().isEmpty())
        throw ErrorCorreo(QStringLiteral("La cuenta de correo no tiene dirección de remitente "
                                         "(CuentaFromSMTP). No se ha enviado el mensaje."));
    mensaje.Remitente = mensaje.Remitente.trimmed();
    mensaje.NombreRemitente = razonSocial();
    mensaje.Asunto = Asunto;
    const QStringList direcciones = DireccionesCorreo(DireccionEMail);
    if (direcciones.isEmpty()) {
        t_motivoNoEnviado = QStringLiteral("No hay dirección de destino.");
        return false;
    }
    mensaje.Para = direcciones.mid(0, 1);
    mensaje.Copia = direcciones.mid(1);
    mensaje.CopiaOculta =
        DireccionesCorreo(EMailDestinatarioCC.isEmpty() ? copias : EMailDestinatarioCC);
    mensaje.Texto = Texto;
    mensaje.ConfirmacionLectura = valor("SolicitarConfirmacionLectura") == QLatin1String("SI");
    for (const QString &ruta : ArchivosAdjuntos.split(u'|', Qt::SkipEmptyParts)) {
        if (!ruta.trimmed().isEmpty())
            mensaje.Adjuntos.append(ruta);
    }

    // Addresses and attachments fail here, before any connection.
    const QByteArray datos = ComponerMensaje(mensaje);
    const QStringList sobre = DestinatariosSobre(mensaje);
    if (EnviarMensajeSMTP(cuenta, mensaje.Remitente, sobre, datos) ==
        ResultadoEnvioSMTP::Cancelado) {
        t_motivoNoEnviado = kCancelado;
        return false;
    }
    return true;
}

bool EnviarEMailOutlook(const QString &, const QString &, const QString &, const QString &,
                        const QString &, const QString &, bool)
{
    throw ErrorCorreo(QStringLiteral(
        "El envío por Outlook no está disponible en este sistema: configure la cuenta de correo "
        "con el cliente SMTP (ClienteSMTP=Indy)."));
}

bool EnviarEMailOutlook(const QString &ConfiguracionSMTP, const QString &DireccionEMail,
                        const QString &Asunto, const QString &Texto,
                        const QString &ArchivosAdjuntos, const QString &EMailDestinatarioCC,
                        const QString &, bool EsMasivo)
{
    return EnviarEMailOutlook(ConfiguracionSMTP, DireccionEMail, Asunto, Texto, ArchivosAdjuntos,
                              EMailDestinatarioCC, EsMasivo);
}

int EnviarEMailMAPI(const QString &, const QString &, const QString &, const QString &,
                    const QString &, const QString &, const QString &, const QString &,
                    const QString &, const QString &)
{
    return -1;
}

bool EnviarEMail(const QString &ConfiguracionSMTP, const QString &EMailDestinatario,
                 const QString &Asunto, const QString &Texto, const QString &ArchivoAdjunto,
                 QString &ErrorEnvio, const QString &OtrosDatos, const QString &Opciones)
{
    QString configuracion = ConfiguracionSMTP;
    const bool esMasivo = configuracion.contains(QLatin1String("(Masivo)"));
    configuracion.remove(QStringLiteral("(Masivo)"));
    ErrorEnvio.clear();

    QString copia = GetValorOpcion(QStringLiteral("EMailDestinatarioCC"), OtrosDatos);
    QString nombreCopia = GetValorOpcion(QStringLiteral("NombreDestinatarioCC"), OtrosDatos);
    if (copia.isEmpty()) {
        copia = GetValorOpcion(QStringLiteral("CuentaSMTPCopiasDocumentos"), configuracion);
        nombreCopia = copia;
    }

    if (configuracion.contains(QLatin1String("ClienteSMTP=Indy"))) {
        const bool enviado =
            EnviarEMailIndy(configuracion, EMailDestinatario, Asunto, Texto, ArchivoAdjunto, copia);
        if (!enviado)
            ErrorEnvio = MotivoNoEnviadoIndy();
        return enviado;
    }
    if (configuracion.contains(QLatin1String("ClienteSMTP=Outlook")))
        return EnviarEMailOutlook(configuracion, EMailDestinatario, Asunto, Texto, ArchivoAdjunto,
                                  copia, esMasivo);

    const int resultado =
        EnviarEMailMAPI(Asunto, Texto, ArchivoAdjunto,
                        GetValorOpcion(QStringLiteral("NombreRemitente"), OtrosDatos),
                        GetValorOpcion(QStringLiteral("EMailRemitente"), OtrosDatos),
                        GetValorOpcion(QStringLiteral("NombreDestinatario"), OtrosDatos),
                        EMailDestinatario, nombreCopia, copia, Opciones);
    if (resultado == 0)
        return true;
    // 1 is the user's cancel: nothing went out, so it is not counted as sent.
    if (resultado == 1)
        ErrorEnvio = correo_electronico::kCancelado;
    else if (resultado == -1)
        ErrorEnvio = QStringLiteral("Error en el envío (MAPI): -1. ") + kMensajeMAPINoDisponible;
    else
        ErrorEnvio = QStringLiteral("Error en el envío (MAPI): ") + QString::number(resultado);
    return false;
}

bool EnviarEMail(const QString &ConfiguracionSMTP, const QString &EMailDestinatario,
                 const QString &Asunto, const QString &Texto, const QString &ArchivoAdjunto,
                 const QString &OtrosDatos, const QString &Opciones)
{
    QString error;
    return EnviarEMail(ConfiguracionSMTP, EMailDestinatario, Asunto, Texto, ArchivoAdjunto, error,
                       OtrosDatos, Opciones);
}

void EnviarEMailASoporte(QObject *)
{
    QString direccion = TModuloDatos::LeerValorArchivoINI(
        QString(), QStringLiteral("DireccionCorreoSoporte"), QStringLiteral("soporte@duvurov.es"));
    if (!EsDireccionCorreoValida(direccion))
        direccion = QStringLiteral("soporte@duvurov.es");
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + direccion));
}
