#pragma once

#include <QList>
#include <QString>

class QSslCertificate;

// The mail account a document is sent through, the subject and body of the message built from
// the company's templates, and the certificates the installation signs with.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosCorreo
{
public:
    // The mail account to send through: lines "name=value" joined by CR LF (none after the
    // last), always the names ClienteSMTP, ServidorSMTP, CodigoUsuarioSMTP, ClaveAccesoSMTP,
    // PuertoSSL, NivelSeguridad, CuentaSMTPCopiasDocumentos, SolicitarConfirmacionEntrega,
    // SolicitarConfirmacionLectura and CuentaFromSMTP in that order; with "Masivo" in Opciones
    // (case counts) the mass-mailing account's, each name followed by "(Masivo)" and without the
    // two receipts. The user's own settings when any of them is set (an unset receipt reads
    // "NO"), else the lines of PARAGENE.CfgCorreoElectronico. ClaveAccesoSMTP is never handed
    // back in clear: it holds the suite's scramble (clave_almacenada.h), which only the SMTP
    // sender undoes; the company's memo keeps it scrambled.
    static QString GetCfgCorreoElectronico(const QString &CodUsuario, const QString &Opciones);
    // The subject of a document sent by mail: "Nuestra" ("Nuestro" for TipoDocumento "Albarán"
    // and "Pedido"), " $TipoDocumento$ N.$NumeroDocumento$ de Fecha $FechaDocumento$ " and the
    // subject's signature, with every "$name$" replaced by the lines "name=value" of Variables.
    // The subject is one line: every line break of a value or of the signature becomes a blank.
    static QString GetAsuntoEMailEnvioDocs(const QString &Variables);
    // The body: PARAGENE.TextoEMailEnvioDocs (or the standard text) with the variables, the
    // company's signature block for "$FirmaEmpresa$", and the verification and publicity marks
    // removed.
    static QString GetTextoEMailEnvioDocs(const QString &Variables);
    // "(" + NombreEmpresaInstalacion + ")".
    static QString GetFirmaAsuntoEMailPorDefecto();
    // "Atentamente," and the company's name, address, telephone and fax from PARAGENE; the
    // installation's company name when RazonSocial is empty.
    static QString GetFirmaTextoEMailPorDefecto();
    // The certificate settings: this workstation's value in the configuration file's section
    // "Configuración <system user>", else the company's general parameter. The signing
    // certificate's thumbprint is "Demo" under the demonstration mode "TicketBAIDemo".
    static QString GetTipoUbicacionCertificadoFirmaElectronica();
    static QString GetHuellaDigitalCertificadoFirmaElectronica();
    static QString GetHuellaDigitalCertificadoOrganismoTributario();
    static QString GetHuellaDigitalCertificadoTransporte();
    // The user's personal certificate store: a folder of PEM or DER certificate files, the
    // configuration file's CarpetaCertificadosPersonales or ~/.config/duvurov/certificados.
    static QString CarpetaCertificadosPersonales();
    // The index in ACertificateList of the certificate whose serial number is that of the
    // store's certificate of SHA-1 thumbprint HuellaDigital (compared as written, then with its
    // bytes in reverse order); -1 when the store holds no such certificate or no entry matches.
    // A store that cannot be read throws plat::Error ("Error al obtener el certificado
    // digital. ...").
    static int GetIndiceCertificadoDigital(const QList<QSslCertificate> &ACertificateList,
                                           const QString &HuellaDigital);
};
