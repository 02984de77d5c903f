// The mail account a document is sent through, the subject and body of the message built from
// the company's templates, and the certificates the installation signs with.
//
// The account text never carries a password in clear: ClaveAccesoSMTP holds the suite's
// scramble (clave_almacenada.h), which the SMTP sender undoes only when it logs in. A user's
// password is stored scrambled and read back in clear by LeerConfiguracionUsuario, so it is
// scrambled again here; the company's memo keeps it scrambled already and is passed on as it is.
#include "configuracion_correo.h"

#include "archivos_ini.h"
#include "configuracion_usuario.h"

#include "common/clave_almacenada.h"
#include "common/opciones.h"
#include "common/parametros_aplicacion.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/database.h"

#include "base/errors.h"

#include "sql/connection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslCertificate>

#include <utility>

namespace configuracion_correo {

// The names of an account, in the order the account text lists them; the mass-mailing account
// has no receipts of its own.
const char *const kNombresCuenta[] = {"ClienteSMTP",
                                      "ServidorSMTP",
                                      "CodigoUsuarioSMTP",
                                      "ClaveAccesoSMTP",
                                      "PuertoSSL",
                                      "NivelSeguridad",
                                      "CuentaSMTPCopiasDocumentos",
                                      "SolicitarConfirmacionEntrega",
                                      "SolicitarConfirmacionLectura",
                                      "CuentaFromSMTP"};

bool esConfirmacion(const QString &Nombre)
{
    return Nombre.startsWith(QLatin1String("SolicitarConfirmacion"));
}

bool esClave(const QString &Nombre)
{
    return Nombre.startsWith(QLatin1String("ClaveAccesoSMTP"));
}

// The account's names, with "(Masivo)" for the mass-mailing account.
QStringList nombresCuenta(bool Masivo)
{
    QStringList nombres;
    for (const char *nombre : kNombresCuenta) {
        const QString texto = QString::fromLatin1(nombre);
        if (!Masivo)
            nombres.append(texto);
        else if (!esConfirmacion(texto))
            nombres.append(texto + QStringLiteral("(Masivo)"));
    }
    return nombres;
}

// The named fields of the company's general parameters (the first PARAGENE row), read afresh;
// empty texts when the table or the row is missing or cannot be read.
QStringList parametrosGenerales(const QStringList &Campos)
{
    QStringList valores(Campos.size());
    try {
        const plat::sql::Result fila = Aplicacion().ConexionEmpresa().Conexion().execute(
            QStringLiteral("SELECT ") + Campos.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM PARAGENE ORDER BY IdRegistro"));
        if (fila.rowCount() > 0) {
            for (int i = 0; i < Campos.size(); ++i)
                valores[i] = fila.value(0, i).toString();
        }
    } catch (const std::exception &) {
        // Missing settings give empty values and are not reported.
    }
    return valores;
}

QString parametroGeneral(const QString &Campo)
{
    return parametrosGenerales({Campo}).constFirst();
}

// Every line break of a value (CR LF, CR or LF) as one blank: a value placed in a subject must
// never start a header line of its own.
QString sinSaltos(const QString &Texto)
{
    static const QRegularExpression saltos(QStringLiteral("\r\n|\r|\n"));
    QString resultado = Texto;
    return resultado.replace(saltos, QStringLiteral(" "));
}

// Every "$name$" of Plantilla replaced by the value of each line of Variables in order (names
// and values as written: case counts); Limpiar prepares each value.
QString reemplazarVariables(QString Plantilla, const QString &Variables,
                            QString (*Limpiar)(const QString &))
{
    for (const QString &linea : LineasDeTexto(Variables)) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual <= 0)
            continue;
        QString valor = linea.mid(igual + 1);
        if (Limpiar)
            valor = Limpiar(valor);
        Plantilla.replace(u'$' + linea.left(igual) + u'$', valor);
    }
    return Plantilla;
}

// A setting of this workstation's section of the configuration file, else the company's
// general parameter.
QString ajusteCertificado(const QString &Clave, const QString &Parametro)
{
    const QString seccion = QStringLiteral("Configuración ") + ObtenerUsuarioWindows();
    const QString local =
        DatosArchivosINI::LeerValorArchivoINI(QString(), seccion, Clave, QString());
    return local.isEmpty() ? parametroGeneral(Parametro) : local;
}

// A serial number as hexadecimal text in capitals, two digits per byte.
QString serieHexadecimal(const QSslCertificate &Certificado)
{
    return QString::fromLatin1(QByteArray::fromHex(Certificado.serialNumber()).toHex()).toUpper();
}

// The text with its two-digit groups in reverse order, counted from the end (an odd leading
// digit stays a group of its own).
QString gruposInvertidos(const QString &Texto)
{
    QString resultado;
    for (qsizetype fin = Texto.size(); fin > 0; fin -= 2)
        resultado += Texto.mid(qMax<qsizetype>(0, fin - 2), fin >= 2 ? 2 : fin);
    return resultado;
}

qsizetype buscarSerie(const QList<QSslCertificate> &Lista, const QString &Serie)
{
    for (qsizetype i = 0; i < Lista.size(); ++i) {
        if (serieHexadecimal(Lista.at(i)) == Serie)
            return i;
    }
    return -1;
}

} // namespace configuracion_correo

QString DatosCorreo::GetCfgCorreoElectronico(const QString &CodUsuario, const QString &Opciones)
{
    using namespace configuracion_correo;
    const QStringList nombres = nombresCuenta(Opciones.contains(QLatin1String("Masivo")));

    QStringList propios;
    bool tienePropios = false;
    for (const QString &nombre : nombres) {
        propios.append(
            DatosConfiguracionUsuario::LeerConfiguracionUsuario(CodUsuario, nombre, QString()));
        tienePropios = tienePropios || !propios.constLast().isEmpty();
    }

    QStringList lineas;
    if (tienePropios) {
        for (qsizetype i = 0; i < nombres.size(); ++i) {
            QString valor = propios.at(i);
            if (esConfirmacion(nombres.at(i)) && valor.isEmpty())
                valor = QStringLiteral("NO");
            else if (esClave(nombres.at(i)) && !valor.isEmpty())
                valor = EncriptarTexto(valor, QString());
            lineas.append(nombres.at(i) + u'=' + valor);
        }
    } else {
        const QString memo = parametroGeneral(QStringLiteral("CfgCorreoElectronico"));
        for (const QString &nombre : nombres)
            lineas.append(nombre + u'=' + GetValorOpcion(nombre, memo));
    }
    return lineas.join(CRLF);
}

QString DatosCorreo::GetFirmaAsuntoEMailPorDefecto()
{
    return u'(' + Servicios().NombreEmpresaInstalacion + u')';
}

QString DatosCorreo::GetFirmaTextoEMailPorDefecto()
{
    const QStringList p = configuracion_correo::parametrosGenerales(
        {QStringLiteral("RazonSocial"), QStringLiteral("Direccion"), QStringLiteral("CodigoPostal"),
         QStringLiteral("Poblacion"), QStringLiteral("Provincia"), QStringLiteral("Telefono"),
         QStringLiteral("FAX")});
    const QString razonSocial = p.at(0).isEmpty() ? Servicios().NombreEmpresaInstalacion : p.at(0);
    return QStringLiteral("Atentamente,\r\n\r\n") + razonSocial + CRLF + p.at(1) + CRLF + p.at(2) +
           QStringLiteral(" - ") + p.at(3) + CRLF + p.at(4) + QStringLiteral("\r\n\r\nTfno: ") +
           p.at(5) + QStringLiteral("  FAX: ") + p.at(6);
}

QString DatosCorreo::GetAsuntoEMailEnvioDocs(const QString &Variables)
{
    const QString tipo = GetValorOpcion(QStringLiteral("TipoDocumento"), Variables);
    const bool masculino = tipo == QStringLiteral("Albarán") || tipo == QLatin1String("Pedido");
    const QString asunto =
        (masculino ? QStringLiteral("Nuestro") : QStringLiteral("Nuestra")) +
        QStringLiteral(" $TipoDocumento$ N.$NumeroDocumento$ de Fecha $FechaDocumento$ ") +
        GetFirmaAsuntoEMailPorDefecto();
    // The subject is one header line: neither a value nor the signature may break it.
    return configuracion_correo::sinSaltos(configuracion_correo::reemplazarVariables(
        asunto, Variables, &configuracion_correo::sinSaltos));
}

QString DatosCorreo::GetTextoEMailEnvioDocs(const QString &Variables)
{
    QString plantilla =
        configuracion_correo::parametroGeneral(QStringLiteral("TextoEMailEnvioDocs"));
    if (plantilla.isEmpty())
        plantilla = QStringLiteral("Adjunto le remitimos Nuestro Documento de $TipoDocumento$ "
                                   "N.$NumeroDocumento$ de Fecha $FechaDocumento$\r\n\r\n"
                                   "$FirmaEmpresa$");
    QString texto = configuracion_correo::reemplazarVariables(plantilla, Variables, nullptr);
    texto.replace(QStringLiteral("$FirmaEmpresa$"), GetFirmaTextoEMailPorDefecto());
    texto.replace(QStringLiteral("$InformacionVerificacionFirma$\r\n\r\n"), QString());
    texto.replace(QStringLiteral("$PublicidadOKT$"), QString());
    return texto;
}

QString DatosCorreo::GetTipoUbicacionCertificadoFirmaElectronica()
{
    return configuracion_correo::ajusteCertificado(QStringLiteral("TipoUbicacionCertificado"),
                                                   QStringLiteral("TipoUbicacionCertificado"));
}

QString DatosCorreo::GetHuellaDigitalCertificadoFirmaElectronica()
{
    if (Servicios().OpcionesModoDemo.contains(QLatin1String("TicketBAIDemo")))
        return QStringLiteral("Demo");
    return configuracion_correo::ajusteCertificado(QStringLiteral("CertificadoFirmaElectronica"),
                                                   QStringLiteral("HuellaDigitalCertificado"));
}

QString DatosCorreo::GetHuellaDigitalCertificadoOrganismoTributario()
{
    return configuracion_correo::ajusteCertificado(QStringLiteral("CertificadoOrganismoTributario"),
                                                   QStringLiteral("HuellaDigitalCertifSII"));
}

QString DatosCorreo::GetHuellaDigitalCertificadoTransporte()
{
    return configuracion_correo::ajusteCertificado(QStringLiteral("CertificadoTransporte"),
                                                   QStringLiteral("HuellaDigitalCertifTrans"));
}

QString DatosCorreo::CarpetaCertificadosPersonales()
{
    const QString configurada = DatosArchivosINI::LeerValorArchivoINI(
        QString(), QStringLiteral("CarpetaCertificadosPersonales"), QString());
    if (!configurada.isEmpty())
        return QDir::fromNativeSeparators(QString(configurada).replace(u'\\', u'/'));
    return QDir::home().filePath(QStringLiteral(".config/duvurov/certificados"));
}

int DatosCorreo::GetIndiceCertificadoDigital(const QList<QSslCertificate> &ACertificateList,
                                             const QString &HuellaDigital)
{
    using namespace configuracion_correo;
    // The personal store: every certificate of the PEM and DER files of its folder, valid and
    // expired alike, looked through by SHA-1 thumbprint.
    const QString carpeta = CarpetaCertificadosPersonales();
    const QDir almacen(carpeta);
    if (!almacen.exists())
        throw plat::Error(QStringLiteral("Error al obtener el certificado digital. ") +
                          QStringLiteral("No existe la carpeta de certificados personales ") +
                          carpeta + u'.');
    const QString huella = QString(HuellaDigital).remove(u' ').remove(u':').toUpper();
    QString serie;
    const QFileInfoList archivos =
        almacen.entryInfoList({QStringLiteral("*.pem"), QStringLiteral("*.crt"),
                               QStringLiteral("*.cer"), QStringLiteral("*.der")},
                              QDir::Files, QDir::Name);
    for (const QFileInfo &archivo : archivos) {
        QList<QSslCertificate> certificados = QSslCertificate::fromPath(archivo.filePath());
        if (certificados.isEmpty())
            certificados = QSslCertificate::fromPath(archivo.filePath(), QSsl::Der);
        for (const QSslCertificate &certificado : std::as_const(certificados)) {
            if (QString::fromLatin1(certificado.digest(QCryptographicHash::Sha1).toHex())
                    .toUpper() == huella) {
                serie = serieHexadecimal(certificado);
                break;
            }
        }
        if (!serie.isEmpty())
            break;
    }
    if (serie.isEmpty())
        return -1;
    qsizetype indice = buscarSerie(ACertificateList, serie);
    if (indice < 0)
        indice = buscarSerie(ACertificateList, gruposInvertidos(serie));
    return int(indice);
}
