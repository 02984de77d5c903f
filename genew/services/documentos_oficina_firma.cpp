// Electronic signatures of PDF files: signed and checked by poppler's pdfsig with the
// certificates of an NSS database.
//
// Settings of DAZEVE.INI:
//   AlmacenCertificadosFirma  the folder of the NSS database (cert9.db, key4.db) that holds the
//                             signing certificate and its private key;
//   ArchivoClaveAlmacenFirma  a file holding that database's password, when it has one (kept
//                             owner-only by the site); the program never holds the password in
//                             memory, never writes it anywhere and never puts it on a command
//                             line: the NSS tools read it from that file;
//   CertificadoFirmaPDF       the certificate's name in the database; when empty, the
//                             certificate whose SHA-1 thumbprint the company's settings name
//                             (DatosCorreo::GetHuellaDigitalCertificadoFirmaElectronica).
// pdfsig only takes a database password on its command line, where other users could read it:
// signing therefore works on a private copy of the database whose password certutil empties
// (reading the old one from the file), and the copy is deleted afterwards.
#include "documentos_oficina.h"
#include "documentos_oficina_internos.h"

#include "common/mensajes.h"
#include "datamodule/archivos_ini.h"
#include "datamodule/configuracion_correo.h"

#include "base/errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

namespace documentos_oficina {

namespace {

// The value is trimmed, so a setting holding only blanks counts as absent: callers test isEmpty()
// alone to decide whether something is configured.
QString ajuste(const char *Nombre)
{
    return DatosArchivosINI::LeerValorArchivoINI(QString(), QString::fromLatin1(Nombre), QString())
        .trimmed();
}

// Turns a missing program into an exception that names both the program and the package to
// install, so callers can use the returned path without testing it. FirmarPDF and
// VerificarFirmaElectronica turn the exception into the user's message.
QString herramienta(const QString &Nombre, const QString &Paquete)
{
    const QString ruta = programaInstalado(Nombre);
    if (ruta.isEmpty())
        throw plat::Error(QStringLiteral("no está instalado el programa ") + Nombre +
                          QStringLiteral(" (paquete ") + Paquete + u')');
    return ruta;
}

// The names of the certificates of an NSS database, as "certutil -L" lists them.
QStringList nombresCertificados(const QString &Certutil, const QString &Almacen)
{
    // Arguments go as a list, so a folder name with blanks stays one argument.
    const ResultadoPrograma r =
        ejecutarPrograma(Certutil, {QStringLiteral("-L"), QStringLiteral("-d"), Almacen}, 60,
                         QStringLiteral("certutil"));
    if (r.CodigoSalida != 0)
        throw plat::Error(QStringLiteral("no se puede leer el almacén de certificados: ") +
                          r.Errores.trimmed());
    // The name is everything before the last run of blanks that is followed by three
    // comma-separated trust fields, any of which may be empty. The line "Firma Empresa   u,u,u"
    // gives "Firma Empresa", its inner blank kept; ",," is also accepted as trust fields, as for a
    // certificate with no trust set.
    static const QRegularExpression linea(QStringLiteral(R"(^(.*\S)\s+\S*,\S*,\S*\s*$)"));
    QStringList nombres;
    const QStringList lineas = r.Salida.split(u'\n');
    for (const QString &l : lineas) {
        const QRegularExpressionMatch m = linea.match(l);
        if (m.hasMatch() && !l.startsWith(QLatin1String("Certificate Nickname")) &&
            m.captured(1).trimmed() != QLatin1String("SSL,S/MIME,JAR/XPI"))
            nombres.append(m.captured(1).trimmed());
    }
    return nombres;
}

// The name of the certificate whose SHA-1 thumbprint is Huella (hexadecimal, with or without
// blanks or colons).
QString nombrePorHuella(const QString &Certutil, const QString &Almacen, QString Huella)
{
    // Huella is passed by value, so the caller's text is not altered. "AB:CD 01" becomes "ABCD01",
    // the form that toHex() output can be compared with; letter case is left to the comparison
    // below.
    Huella.remove(QRegularExpression(QStringLiteral("[\\s:]")));
    for (const QString &nombre : nombresCertificados(Certutil, Almacen)) {
        // Each certificate is exported by name as PEM text (-a), one run of certutil per
        // certificate, until one matches.
        const ResultadoPrograma r =
            ejecutarPrograma(Certutil,
                             {QStringLiteral("-L"), QStringLiteral("-d"), Almacen,
                              QStringLiteral("-n"), nombre, QStringLiteral("-a")},
                             60, QStringLiteral("certutil"));
        // A thumbprint is the SHA-1 of the certificate's binary DER form, not of its PEM text. The
        // BEGIN and END lines and all line breaks are therefore removed, and what remains is
        // Base64 that decodes to the DER bytes.
        QString pem = r.Salida;
        pem.remove(QRegularExpression(QStringLiteral("-----[^-]+-----|\\s")));
        const QByteArray der = QByteArray::fromBase64(pem.toLatin1());
        const QString huella =
            QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex());
        // An export that produced nothing leaves der empty and is passed over, so the hash of no
        // bytes is never taken for a certificate's thumbprint.
        if (!der.isEmpty() && huella.compare(Huella, Qt::CaseInsensitive) == 0)
            return nombre;
    }
    throw plat::Error(QStringLiteral("el almacén de certificados no tiene el certificado de "
                                     "huella digital ") +
                      Huella);
}

// Gives the company's thumbprint, or an empty text when there is none to use. The value "Demo" and
// settings that cannot be read both count as none, so firmar answers all these cases with its one
// message about the certificate not being indicated.
QString huellaEmpresa()
{
    try {
        const QString huella = DatosCorreo::GetHuellaDigitalCertificadoFirmaElectronica();
        return huella == QLatin1String("Demo") ? QString() : huella;
    } catch (const std::exception &) {
        return {}; // no company's settings to read
    }
}

// Signs Origen into Destino, throwing at the first step that fails. Settings, source file and
// tools are checked before the database is copied, and Destino is written only in the last step,
// so every earlier failure leaves it as it was. The temporary folder, with the key copy and the
// signed file, is removed when copia goes out of scope, on success and on exceptions alike.
void firmar(const QString &Origen, const QString &Destino)
{
    const QString almacen = ajuste("AlmacenCertificadosFirma");
    if (almacen.isEmpty())
        throw plat::Error(QStringLiteral("no hay ningún almacén de certificados configurado "
                                         "(AlmacenCertificadosFirma en el archivo de "
                                         "configuración)"));
    // cert9.db is the certificate file of NSS's SQLite format, the one the "sql:" prefix selects
    // further down. It is the one file required here; key4.db and pkcs11.txt are copied when
    // present.
    if (!QFile::exists(QDir(almacen).filePath(QStringLiteral("cert9.db"))))
        throw plat::Error(QStringLiteral("la carpeta \"") + almacen +
                          QStringLiteral("\" no es un almacén de certificados NSS (no tiene "
                                         "cert9.db)"));
    if (!QFileInfo(Origen).isFile())
        throw plat::Error(QStringLiteral("no existe el archivo \"") + Origen + u'"');
    const QString certutil =
        herramienta(QStringLiteral("certutil"), QStringLiteral("libnss3-tools"));
    const QString pdfsig = herramienta(QStringLiteral("pdfsig"), QStringLiteral("poppler-utils"));

    // The private copy of the database, readable by this user only.
    QTemporaryDir copia(QDir::tempPath() + QStringLiteral("/duvurov-firma-XXXXXX"));
    // The folder must exist before anything is copied, since the private key is about to be placed
    // in it.
    if (!copia.isValid())
        throw plat::Error(QStringLiteral("no se puede crear una carpeta temporal"));
    for (const char *archivo : {"cert9.db", "key4.db", "pkcs11.txt"}) {
        const QString nombre = QString::fromLatin1(archivo);
        const QString de = QDir(almacen).filePath(nombre);
        // A file absent from the store is skipped without error; one that exists but cannot be
        // copied ends the signing.
        if (QFile::exists(de) && !QFile::copy(de, copia.filePath(nombre)))
            throw plat::Error(QStringLiteral("no se puede leer el almacén de certificados \"") +
                              almacen + u'"');
        // QFile::copy carries the source's permissions over. A read-only store would give a
        // read-only copy, whose password certutil could not change, and a store open to a group
        // would give a copy just as open. Setting owner read and write settles both.
        QFile::setPermissions(copia.filePath(nombre),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // From here on both tools work on the copy, so the password change below never reaches the
    // configured store.
    const QString base = QStringLiteral("sql:") + copia.path();
    const QString archivoClave = ajuste("ArchivoClaveAlmacenFirma");
    // Without a password file the copy is used as it stands, which suits a database that has no
    // password.
    if (!archivoClave.isEmpty()) {
        if (!QFileInfo(archivoClave).isReadable())
            throw plat::Error(QStringLiteral("no se puede leer el archivo de la clave del "
                                             "almacén de certificados \"") +
                              archivoClave + u'"');
        // An empty file stands for the empty new password. It has to exist on disk before certutil
        // starts, so it is opened and closed without writing; lying in the temporary folder, it is
        // deleted with the rest.
        QFile vacia(copia.filePath(QStringLiteral("vacia")));
        if (!vacia.open(QIODevice::WriteOnly))
            throw plat::Error(QStringLiteral("no se puede crear una carpeta temporal"));
        vacia.close();
        // -W changes the database password: -f names the file with the old one and -@ the file
        // with the new one. Only file names appear on the command line, and pdfsig can afterwards
        // open the key without being given a password.
        const ResultadoPrograma r = ejecutarPrograma(certutil,
                                                     {QStringLiteral("-W"), QStringLiteral("-d"),
                                                      base, QStringLiteral("-f"), archivoClave,
                                                      QStringLiteral("-@"), vacia.fileName()},
                                                     60, QStringLiteral("certutil"));
        if (r.CodigoSalida != 0)
            throw plat::Error(QStringLiteral("la clave del almacén de certificados no es "
                                             "correcta"));
    }

    // A name in the settings wins; the company's thumbprint is looked up only when that name is
    // empty, because pdfsig's -nick takes a name and not a thumbprint.
    QString nombre = ajuste("CertificadoFirmaPDF");
    if (nombre.isEmpty()) {
        const QString huella = huellaEmpresa();
        if (huella.isEmpty())
            throw plat::Error(
                QStringLiteral("no se ha indicado el certificado de firma (ni "
                               "CertificadoFirmaPDF en el archivo de configuración "
                               "ni la huella digital del certificado de la empresa)"));
        nombre = nombrePorHuella(certutil, base, huella);
    }

    // pdfsig writes into the temporary folder, not to Destino. This lets Origen and Destino be the
    // same file, and a run that fails halfway leaves its partial output here.
    const QString firmado = copia.filePath(QStringLiteral("firmado.pdf"));
    // The absolute path of Origen begins with "/", so a file name that starts with "-" cannot be
    // read as an option.
    const ResultadoPrograma r = ejecutarPrograma(
        pdfsig,
        {QStringLiteral("-nssdir"), base, QStringLiteral("-nick"), nombre,
         QStringLiteral("-add-signature"), QFileInfo(Origen).absoluteFilePath(), firmado},
        120, QStringLiteral("pdfsig"));
    // Success needs both a zero exit code and the output file, since the file is read next.
    if (r.CodigoSalida != 0 || !QFile::exists(firmado)) {
        // Only the first line of the tool's error text goes into the message; when there is none,
        // the colon is left out too.
        QString motivo = r.Errores.trimmed().section(u'\n', 0, 0);
        throw plat::Error(QStringLiteral("no se ha podido firmar con el certificado \"") + nombre +
                          u'"' + (motivo.isEmpty() ? QString() : QStringLiteral(": ") + motivo));
    }
    // QSaveFile writes to a temporary file and puts it in Destino's place at commit(). Until then
    // an existing Destino keeps its contents, even when the write fails.
    QSaveFile destino(Destino);
    if (!destino.open(QIODevice::WriteOnly) ||
        destino.write(leerArchivo(firmado, QStringLiteral("leer el PDF firmado"))) < 0 ||
        !destino.commit())
        throw plat::Error(QStringLiteral("no se puede escribir \"") + Destino +
                          QStringLiteral("\": ") + destino.errorString());
}

// pdfsig's words, said in Spanish.
QString traducir(const QString &Texto)
{
    // Keys must equal pdfsig's wording to the last character: "Certificate has Expired" has no
    // final full stop while the others do. The Spanish side goes through fromUtf8 because of its
    // accents.
    static const QList<std::pair<const char *, const char *>> frases = {
        {"Signature is Valid.", "válida"},
        {"Signature is Invalid.", "no válida"},
        {"Digest Mismatch.", "no válida: el documento se ha modificado después de firmarlo"},
        {"Document isn't signed or corrupted data.", "no válida: datos dañados"},
        {"Signature has not yet been verified.", "sin comprobar"},
        {"Unknown Validation Failure.", "no válida: error desconocido"},
        {"Certificate is Trusted.", "de confianza"},
        {"Certificate issuer isn't Trusted.", "el emisor del certificado no es de confianza"},
        {"Certificate issuer is unknown.", "el emisor del certificado es desconocido"},
        {"Certificate has been Revoked.", "revocado"},
        {"Certificate has Expired", "caducado"},
        {"Certificate has not been verified.", "sin comprobar"},
        {"Unknown issue with Certificate or corrupted data.", "error desconocido o datos dañados"},
    };
    for (const auto &[ingles, espanol] : frases) {
        if (Texto == QLatin1String(ingles))
            return QString::fromUtf8(espanol);
    }
    // A phrase not in the table is returned in English, so the report still shows it instead of
    // losing it.
    return Texto;
}

} // namespace

} // namespace documentos_oficina

bool FirmarPDF(const QString &PathPDFOrigen, const QString &PathPDFDestino)
{
    // This is where the exceptions of firmar and its helpers end: they become one warning and
    // false.
    try {
        documentos_oficina::firmar(PathPDFOrigen, PathPDFDestino);
        return true;
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("Se ha producido un error al firmar el archivo PDF. Motivo: ") +
                     QString::fromUtf8(error.what()));
        return false;
    }
}

// Runs pdfsig once and reads its printed output line by line, building the report in a local text.
// Problems before or during the run, an unsigned file, an unreadable one and a rejected signature
// each have their own warning and return false.
bool VerificarFirmaElectronica(const QString &PathDocumento, QString &DatosFirma)
{
    using namespace documentos_oficina;
    // Cleared first and assigned only at the end, so every early return leaves it empty, whatever
    // the caller passed in.
    DatosFirma.clear();
    const QString documento = QFileInfo(PathDocumento).fileName();
    ResultadoPrograma r;
    try {
        const QString pdfsig =
            herramienta(QStringLiteral("pdfsig"), QStringLiteral("poppler-utils"));
        if (!QFileInfo(PathDocumento).isFile())
            throw plat::Error(QStringLiteral("no existe el archivo \"") + PathDocumento + u'"');
        QStringList argumentos;
        // The certificates of the signing store are the trusted ones, when there is a store.
        const QString almacen = ajuste("AlmacenCertificadosFirma");
        // The store itself is used here, not a copy as in firmar: checking signatures needs no
        // private key, so no password has to be emptied.
        if (!almacen.isEmpty())
            argumentos << QStringLiteral("-nssdir") << QStringLiteral("sql:") + almacen;
        argumentos << QFileInfo(PathDocumento).absoluteFilePath();
        r = ejecutarPrograma(pdfsig, argumentos, 60, QStringLiteral("pdfsig"));
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("No se puede comprobar la firma electrónica. Motivo: ") +
                     QString::fromUtf8(error.what()));
        return false;
    }
    // An unsigned file is recognised by exit code 2 or by pdfsig's sentence. This test must come
    // before the general one for non-zero codes, which would otherwise call an unsigned document
    // unreadable.
    if (r.CodigoSalida == 2 ||
        r.Salida.contains(QLatin1String("does not contain any signatures"))) {
        MensajeAviso(QStringLiteral("El documento \"") + documento +
                     QStringLiteral("\" no está firmado electrónicamente."));
        return false;
    }
    if (r.CodigoSalida != 0) {
        MensajeAviso(QStringLiteral("No se puede comprobar la firma electrónica del documento \"") +
                     documento + QStringLiteral("\": no es un PDF que se pueda leer."));
        return false;
    }

    // "Signature #n:" blocks of "  - Name: value" lines.
    static const QRegularExpression dato(QStringLiteral(R"(^\s*-\s*([^:]+):\s*(.*)$)"));
    QString informe;
    int firmas = 0;
    // validas starts true and one bad signature lowers it for good; completa starts false and one
    // signature over the whole document raises it. With two signatures, the first normally covers
    // only the part that existed when it was made, and the second, covering everything, is enough
    // for completa.
    bool validas = true;
    bool completa = false;
    QString motivo;
    const QStringList lineas = r.Salida.split(u'\n');
    for (const QString &linea : lineas) {
        if (linea.startsWith(QLatin1String("Signature #"))) {
            // The counter also numbers the report's blocks, in the order pdfsig prints them.
            ++firmas;
            informe += QStringLiteral("Firma ") + QString::number(firmas) + QStringLiteral("\r\n");
            continue;
        }
        // This line and the next one tested have no colon, so the name and value pattern would not
        // match them; they are compared whole.
        if (linea.trimmed() == QLatin1String("- Total document signed")) {
            completa = true;
            informe += QStringLiteral("Documento firmado: completo\r\n");
            continue;
        }
        // Reported without lowering validas or completa, because a later signature may still cover
        // the whole document.
        if (linea.trimmed() == QLatin1String("- Not total document signed")) {
            informe +=
                QStringLiteral("Documento firmado: en parte (tiene cambios posteriores)\r\n");
            continue;
        }
        // The name ends at the first colon and the value keeps any others: "  - Signing Time:
        // 10:20:30" gives "Signing Time" and "10:20:30".
        const QRegularExpressionMatch m = dato.match(linea);
        // Lines before the first "Signature #" belong to no signature and are ignored.
        if (!m.hasMatch() || firmas == 0)
            continue;
        const QString nombre = m.captured(1).trimmed();
        const QString valor = m.captured(2).trimmed();
        if (nombre == QLatin1String("Signer Certificate Common Name"))
            informe += QStringLiteral("Firmante: ") + valor + QStringLiteral("\r\n");
        else if (nombre == QLatin1String("Signer full Distinguished Name"))
            informe += QStringLiteral("Nombre completo: ") + valor + QStringLiteral("\r\n");
        else if (nombre == QLatin1String("Signing Time"))
            informe += QStringLiteral("Fecha de la firma: ") + valor + QStringLiteral("\r\n");
        else if (nombre == QLatin1String("Signing Hash Algorithm"))
            informe += QStringLiteral("Algoritmo: ") + valor + QStringLiteral("\r\n");
        else if (nombre == QLatin1String("Signature Validation")) {
            informe += QStringLiteral("Firma: ") + traducir(valor) + QStringLiteral("\r\n");
            // The test uses pdfsig's English text, not the translation, so rewording the Spanish
            // table cannot change the result. Any other text, even an unknown one, counts as not
            // valid.
            if (valor != QLatin1String("Signature is Valid.")) {
                validas = false;
                // With several bad signatures the last one's reason is kept. The prefix is then
                // cut because the warning already says "no es válida": "Digest Mismatch." ends up
                // as "el documento se ha modificado después de firmarlo".
                motivo = traducir(valor);
                motivo.remove(QStringLiteral("no válida: "));
            }
        } else if (nombre == QLatin1String("Certificate Validation"))
            informe += QStringLiteral("Certificado: ") + traducir(valor) + QStringLiteral("\r\n");
    }
    // All three conditions are needed: at least one signature, none of them rejected, and one
    // covering the whole document. An empty motivo means that no signature was rejected, so the
    // warning speaks of later changes instead.
    if (firmas == 0 || !validas || !completa) {
        MensajeAviso(QStringLiteral("La firma electrónica del documento \"") + documento +
                     QStringLiteral("\" no es válida") +
                     (motivo.isEmpty() ? QStringLiteral(": el documento tiene cambios posteriores "
                                                        "a la firma.")
                                       : QStringLiteral(" (") + motivo + QStringLiteral(").")));
        return false;
    }
    DatosFirma = informe;
    return true;
}
