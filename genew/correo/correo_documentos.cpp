/*
 * Sends a business document by e-mail from a text of named values. The recipient's row and a
 * message template are read from the company's database, the first attachment is renamed after the
 * document, the placeholders are filled in, and the result goes to the general EnviarEMail that
 * takes a configuration and an address. Lookups that find nothing give empty values instead of
 * errors, and later steps replace those with standard texts or a question to the user. The renamed
 * attachment is deleted when the call ends, whether or not the message was sent.
 */
#include "correo_documentos.h"

#include "common/servicios_aplicacion.h"
#include "correo_electronico.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/valores_servicios.h"
#include "data/database.h"
#include "datamodule/configuracion_correo.h"

#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace correo_documentos {

// What the recipient's row gives.
struct Destinatario
{
    QString direccion;
    // For "Personal" this is the person's own Nombre, as that table is read without a contact
    // column.
    QString contacto;
    QString idioma;
    // Option text searched later for the entries "EMailEnvio" and "FormatoEMail" followed by the
    // document's name.
    QString instrucciones;
};

// The recipient's row, read with its code bound; empty values when the code is no whole
// number, the row is missing or the table cannot be read.
Destinatario leerDestinatario(const QString &Tipo, const QString &Codigo)
{
    Destinatario d;
    const std::optional<qint64> codigo = CodigoEnteroSQL(Codigo.trimmed(), 2147483647, 10);
    if (!codigo)
        return d;
    QString sentencia;
    // Table and column names cannot be bound as parameters, so each kind has its own fixed
    // statement. Any other kind returns the empty recipient without a query.
    if (Tipo == QLatin1String("Cliente"))
        sentencia = QStringLiteral("SELECT DirecCorreoElectronico, PersonaContacto, Idioma, "
                                   "Instrucciones FROM CLIENTE WHERE Codigo = ?");
    else if (Tipo == QLatin1String("Proveedor"))
        sentencia = QStringLiteral("SELECT DirecCorreoElectronico, PersonaContacto, Idioma, "
                                   "Instrucciones FROM PROVEEDR WHERE Codigo = ?");
    else if (Tipo == QLatin1String("Personal"))
        sentencia = QStringLiteral("SELECT DirecCorreoElectronico, Nombre, Idioma, Instrucciones "
                                   "FROM PERSONAL WHERE CodigoOperario = ?");
    else
        return d;
    try {
        const plat::sql::Result fila =
            Aplicacion().ConexionEmpresa().Conexion().execute(sentencia, {QVariant(*codigo)});
        // Values are taken by position, so the three statements must keep the same column order:
        // address, contact, language, instructions.
        if (fila.rowCount() > 0) {
            d.direccion = fila.value(0, 0).toString().trimmed();
            d.contacto = fila.value(0, 1).toString();
            d.idioma = fila.value(0, 2).toString();
            d.instrucciones = fila.value(0, 3).toString();
        }
    } catch (const plat::sql::SqlError &) {
        // A company without the table has no such recipient.
    }
    return d;
}

struct Plantilla
{
    // Start of the attachment's file name; the document number is added to it.
    QString prefijo;
    QString asunto;
    QString cuerpo;
};

// The template by its code, or the first by language, document, mode and format; empty when
// there is none or it cannot be read (the standard texts are used then).
Plantilla leerPlantilla(const QString &CodigoFormato, const QString &Idioma,
                        const QString &Documento, const QString &Modo, const QString &Formato)
{
    Plantilla p;
    try {
        plat::sql::Connection &conexion = Aplicacion().ConexionEmpresa().Conexion();
        plat::sql::Result fila;
        // A template code wins and ignores the other criteria. Without a code the language is
        // required, and ORDER BY Codigo makes the choice repeatable when several rows match: the
        // lowest code is taken.
        if (!CodigoFormato.isEmpty())
            fila = conexion.execute(QStringLiteral("SELECT PrefijoDocumento, Asunto, Cuerpo FROM "
                                                   "EMAILFMT WHERE Codigo = ?"),
                                    {CodigoFormato});
        else if (!Idioma.isEmpty())
            fila = conexion.execute(
                QStringLiteral("SELECT TOP 1 PrefijoDocumento, Asunto, Cuerpo FROM EMAILFMT "
                               "WHERE Idioma = ? AND TipoDocumento = ? AND Modo = ? AND "
                               "Formato = ? ORDER BY Codigo"),
                {Idioma, Documento, Modo, Formato});
        else
            return p;
        if (fila.rowCount() > 0) {
            p.prefijo = fila.value(0, 0).toString();
            p.asunto = fila.value(0, 1).toString();
            p.cuerpo = fila.value(0, 2).toString();
        }
    } catch (const plat::sql::SqlError &) {
        // A fresh object rather than p, so a failure halfway never yields a half-filled template.
        return Plantilla();
    }
    return p;
}

QString reemplazar(QString Texto, const QList<std::pair<QString, QString>> &Valores)
{
    // Pairs are applied in list order, each to the result of the previous one, so an inserted
    // value is itself searched for the names that follow.
    for (const auto &[nombre, valor] : Valores)
        Texto.replace(nombre, valor);
    return Texto;
}

} // namespace correo_documentos

// Turns free text into a file name without extension: control characters and the characters
// reserved in file names become "_", so "Oferta_A/15" gives "Oferta_A_15".
QString NombreArchivoAdjunto(const QString &Prefijo)
{
    QString nombre;
    for (const QChar c : Prefijo) {
        const bool prohibido =
            c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c);
        nombre += prohibido ? QChar(u'_') : c;
    }
    nombre = nombre.trimmed();
    // Leading dots would make the file hidden, or leave a name such as "..".
    while (nombre.startsWith(u'.'))
        nombre.remove(0, 1);
    if (nombre.size() > 180)
        nombre.truncate(180);
    // Text made only of blanks or dots ends up empty here and takes the fixed name.
    return nombre.isEmpty() ? QStringLiteral("Documento") : nombre;
}

// Gives the file a new name in its own folder, keeping its extension, and returns the new path.
// The result is empty, with the file still under its old name, when the source is not a file, the
// link cannot be made or all 999 candidate names are taken.
QString RenombrarSinSobrescribir(const QString &Archivo, const QString &Nombre)
{
    const QFileInfo origen(Archivo);
    if (!origen.isFile())
        return QString();
    const QString base = NombreArchivoAdjunto(Nombre);
    // suffix() is the part after the last dot only: "a.tar.gz" keeps ".gz".
    const QString extension = origen.suffix().isEmpty() ? QString() : u'.' + origen.suffix();
    const QDir carpeta = origen.absoluteDir();
    // Without this test a file that already has the wanted name would collide with itself and
    // become "name (2)".
    if (QFileInfo(carpeta.filePath(base + extension)) == origen)
        return origen.absoluteFilePath();
    // The first try is the plain name, then "name (2)" up to "name (999)".
    for (int n = 1; n < 1000; ++n) {
        const QString candidato = carpeta.filePath(
            base + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + extension);
        // A hard link fails when the name exists, atomically: no file is ever replaced, not
        // even one another program makes at the same moment.
        if (::link(QFile::encodeName(origen.absoluteFilePath()).constData(),
                   QFile::encodeName(candidato).constData()) == 0) {
            ::unlink(QFile::encodeName(origen.absoluteFilePath()).constData());
            return candidato;
        }
        // Only a taken name is worth another try; any other error, such as a folder without write
        // permission, would repeat for each candidate.
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

bool EnviarEMail(const QString &Datos, QString &ErrorEnvio, const QString &OtrosDatos,
                 const QString &Opciones)
{
    using namespace correo_documentos;
    const auto dato = [&](const char *nombre) {
        return GetValorOpcion(QString::fromLatin1(nombre), Datos);
    };
    const QString modo = dato("Modo");
    const QString tipoDestinatario = dato("Destinatario");
    const QString codigo = dato("CodigoDestinatario");
    const QString documento = dato("Documento");
    const QString tipoDocumento = dato("TipoDocumento");
    const QString numero = dato("NumeroDocumento");
    const QString fecha = dato("FechaDocumento");
    const QString archivos = dato("ArchivoTemporal");
    // Offers and orders exist for both customers and suppliers, so templates are searched by
    // "Oferta Cliente" or "Oferta Proveedor". The option keys below use the bare document name
    // instead.
    const QString textoDocumento =
        (documento == QLatin1String("Oferta") || documento == QLatin1String("Pedido"))
            ? documento + u' ' + tipoDestinatario
            : documento;
    const bool masivo = modo == QLatin1String("Masivo");
    const QString configuracion = DatosCorreo::GetCfgCorreoElectronico(
        Servicios().UsuarioActual, masivo ? QStringLiteral("Masivo") : QString());
    // Completes the key in the configuration text: "ClienteSMTP=Indy" normally,
    // "ClienteSMTP(Masivo)=Indy" for a mass mailing.
    const QString sufijoCliente = masivo ? QStringLiteral("(Masivo)=") : QStringLiteral("=");

    const QString d = QString(documento).remove(u' ');
    const Destinatario destinatario = leerDestinatario(tipoDestinatario, codigo);
    QString direccion;
    if (tipoDestinatario != QLatin1String("Personal"))
        direccion = GetValorOpcion(QStringLiteral("EMailEnvio") + d, destinatario.instrucciones);
    // An address set for this kind of document in the instructions goes before the general one of
    // the row.
    if (direccion.isEmpty())
        direccion = destinatario.direccion;
    const QString codigoFormato =
        GetValorOpcion(QStringLiteral("FormatoEMail") + d, destinatario.instrucciones);

    // The user is asked only with the Indy client; with another one an empty address is passed on
    // as it is. Giving up here returns before any file has been renamed.
    if (direccion.isEmpty() && configuracion.contains(QStringLiteral("ClienteSMTP") +
                                                      sufijoCliente + QStringLiteral("Indy"))) {
        MensajePedirValor(QStringLiteral("Introduzca la dirección de Correo Electrónico:"),
                          direccion);
        direccion = direccion.trimmed();
        if (direccion.isEmpty()) {
            ErrorEnvio = QStringLiteral("No hay dirección de correo electrónico: no se ha "
                                        "enviado el mensaje.");
            return false;
        }
    }
    const QString idioma = codigoFormato.isEmpty() ? destinatario.idioma : QString();
    // The format only matters when the template is searched by language, where it must equal the
    // Formato column.
    const QString formato = configuracion.contains(QStringLiteral("ClienteSMTP") + sufijoCliente +
                                                   QStringLiteral("Outlook"))
                                ? QStringLiteral("HTML")
                                : QStringLiteral("Texto");
    const Plantilla plantilla = leerPlantilla(codigoFormato, idioma, textoDocumento, modo, formato);

    QString prefijo = plantilla.prefijo;
    if (prefijo.isEmpty())
        prefijo = QString(documento).replace(u' ', u'_');
    // With no template prefix, document "Oferta" and number 123 give "Oferta_123". Characters of
    // the number that a file name cannot hold are replaced during the renaming.
    prefijo += u'_' + numero;

    // The first file takes the document's name in its own folder; the others keep theirs.
    QStringList adjuntos = archivos.split(u'|', Qt::SkipEmptyParts);
    QString renombrado;
    if (!adjuntos.isEmpty()) {
        renombrado = RenombrarSinSobrescribir(adjuntos.constFirst(), prefijo);
        // If the renaming failed, the original path stays in the list and is sent under its own
        // name, and the guard below deletes nothing.
        if (!renombrado.isEmpty())
            adjuntos[0] = renombrado;
    }
    // Deletes the first attachment on leaving the function, after the return expression has
    // finished sending. It holds a reference, so renombrado must be declared before it. A file
    // that already had the right name is deleted too, since its path is also returned as renamed.
    struct BorrarRenombrado
    {
        const QString &ruta;
        ~BorrarRenombrado()
        {
            if (!ruta.isEmpty())
                QFile::remove(ruta);
        }
    } borrar{renombrado};

    const QList<std::pair<QString, QString>> valores = {
        {QStringLiteral("$NumeroDocumento$"), numero},
        {QStringLiteral("$FechaDocumento$"), fecha},
        {QStringLiteral("$TipoDocumento$"), tipoDocumento}};
    QString asunto = reemplazar(plantilla.asunto, valores);
    QString cuerpo = reemplazar(plantilla.cuerpo, valores);
    // The contact is filled in only in the body; in a subject the placeholder would stay as
    // written.
    cuerpo.replace(QStringLiteral("$PersonaContacto$"), destinatario.contacto);
    const QString variables = QStringLiteral("TipoDocumento=") + tipoDocumento +
                              QStringLiteral("\r\nNumeroDocumento=") + numero +
                              QStringLiteral("\r\nFechaDocumento=") + fecha;
    // Subject and body fall back separately, so a template may supply just one of them.
    if (asunto.isEmpty())
        asunto = DatosCorreo::GetAsuntoEMailEnvioDocs(variables);
    if (cuerpo.isEmpty())
        cuerpo = DatosCorreo::GetTextoEMailEnvioDocs(variables);

    // Attachments travel as one text separated by "|", the same form in which ArchivoTemporal
    // brought them.
    return ::EnviarEMail(configuracion, direccion, asunto, cuerpo, adjuntos.join(u'|'), ErrorEnvio,
                         OtrosDatos, Opciones);
}

bool EnviarEMail(const QString &Datos, const QString &OtrosDatos, const QString &Opciones)
{
    // For callers that need only the result; the error text is dropped.
    QString error;
    return EnviarEMail(Datos, error, OtrosDatos, Opciones);
}
