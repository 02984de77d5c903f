/*
 * Turns a MensajeCorreo into the bytes an SMTP client sends, and supplies the address, header and
 * HTML helpers used to do so. ComponerMensaje first checks addresses and loads the attachments,
 * then appends headers and MIME parts in order to one byte array. Header text passes through
 * ValorCabecera before it is quoted or encoded, and bodies pass through base64EnLineas, so accents
 * and line breaks never reach the output raw. DestinatariosSobre builds the envelope list
 * separately, because blind copies appear there and not in the composed bytes.
 */
#include "mensaje_correo.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace mensaje_correo {

// Longest run of a base64 line, and of one encoded word's text before it is encoded.
constexpr int kAnchoBase64 = 76;
// 45 bytes make 60 base64 characters; with the 12 of "=?UTF-8?B?" and "?=" a word is 72 long,
// under RFC 2047's limit of 75.
constexpr int kBytesPalabraCodificada = 45;

// Every line, the last included, ends in CR LF, so a boundary can be appended directly after it.
// 100 bytes give 136 characters, hence lines of 76 and 60. Empty input gives no lines at all.
QByteArray base64EnLineas(const QByteArray &Datos)
{
    const QByteArray texto = Datos.toBase64();
    QByteArray resultado;
    resultado.reserve(texto.size() + texto.size() / kAnchoBase64 * 2 + 2);
    for (qsizetype i = 0; i < texto.size(); i += kAnchoBase64) {
        resultado += texto.mid(i, kAnchoBase64);
        resultado += "\r\n";
    }
    return resultado;
}

// True for an empty text as well. Tab counts as not printable.
bool esAsciiImprimible(const QString &Texto)
{
    for (const QChar c : Texto) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Texto as RFC 2047 encoded words (UTF-8, base64), folded between words; whole characters per
// word, so no word splits a character.
QByteArray palabrasCodificadas(const QString &Texto)
{
    QByteArray resultado;
    QByteArray trozo;
    // Closes the word being filled. Decoders drop the blank between two adjacent encoded words, so
    // the fold adds nothing to the text read back. With nothing pending it does nothing, which
    // keeps an empty text from producing an empty word.
    const auto cerrar = [&] {
        if (trozo.isEmpty())
            return;
        if (!resultado.isEmpty())
            resultado += "\r\n ";
        resultado += "=?UTF-8?B?" + trozo.toBase64() + "?=";
        trozo.clear();
    };
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        qsizetype largo = 1;
        // A character outside the basic plane takes two UTF-16 units; converting them one at a
        // time would lose it.
        if (Texto.at(i).isHighSurrogate() && i + 1 < Texto.size())
            largo = 2;
        const QByteArray caracter = Texto.mid(i, largo).toUtf8();
        // The limit counts UTF-8 bytes, not characters: of 23 "é" (46 bytes), 22 fill the first
        // word with 44 bytes and the last one opens a second word.
        if (trozo.size() + caracter.size() > kBytesPalabraCodificada)
            cerrar();
        trozo += caracter;
        i += largo - 1;
    }
    cerrar();
    return resultado;
}

// A header's text: as it is when plain short ASCII, else encoded words.
QByteArray textoCabecera(const QString &Texto)
{
    const QString valor = ValorCabecera(Texto);
    // An unencoded value is not folded, so its length is capped to keep the header line under RFC
    // 5322's 998 characters.
    if (esAsciiImprimible(valor) && valor.size() <= 900)
        return valor.toLatin1();
    return palabrasCodificadas(valor);
}

// A display name: a quoted string when plain ASCII, else encoded words.
QByteArray nombreVisible(const QString &Nombre)
{
    const QString valor = ValorCabecera(Nombre).trimmed();
    if (esAsciiImprimible(valor) && valor.size() <= 200) {
        QString citado = valor;
        // Backslashes are doubled first; the other way round, the backslash put before each quote
        // would be doubled too and the quote would end the string early.
        citado.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return '"' + citado.toLatin1() + '"';
    }
    return palabrasCodificadas(valor);
}

// Expects addresses already returned by comprobadas, which are plain ASCII, so toLatin1 loses
// nothing. Each address after the first goes on its own folded line, so a long list does not make
// a long line.
QByteArray listaDirecciones(const QStringList &Direcciones)
{
    QByteArray resultado;
    for (const QString &direccion : Direcciones) {
        if (!resultado.isEmpty())
            resultado += ",\r\n ";
        resultado += '<' + direccion.toLatin1() + '>';
    }
    return resultado;
}

// Keeps order and duplicates; the first address that is not valid throws.
QStringList comprobadas(const QStringList &Direcciones)
{
    QStringList resultado;
    for (const QString &direccion : Direcciones)
        resultado.append(DireccionCorreoComprobada(direccion));
    return resultado;
}

// A file name for a header parameter: RFC 2231's UTF-8 form, with a plain fallback.
QByteArray parametroNombre(const QString &Nombre)
{
    // "Factura nº 7.pdf" gives the fallback "Factura n_ 7.pdf" and the UTF-8 form
    // Factura%20n%C2%BA%207.pdf. Quotes and backslashes become "_" in the fallback because they
    // would need escaping inside the quoted string.
    const QString limpio = ValorCabecera(Nombre);
    QString sencillo;
    for (const QChar c : limpio)
        sencillo += (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u'"' && c != u'\\')
                        ? c
                        : QChar(u'_');
    return "filename=\"" + sencillo.toLatin1() + "\";\r\n filename*=UTF-8''" +
           QUrl::toPercentEncoding(limpio);
}

// A new boundary on each call, 42 characters long where MIME allows 70. The "_" is outside the
// base64 alphabet, so no encoded body can contain a boundary.
QByteArray limite()
{
    return "=_duvurov_" + QUuid::createUuid().toByteArray(QUuid::Id128);
}

} // namespace mensaje_correo

QStringList DireccionesCorreo(const QString &Texto)
{
    QStringList resultado;
    for (const QString &entrada : Texto.split(u';')) {
        const QString direccion = entrada.trimmed();
        if (!direccion.isEmpty())
            resultado.append(direccion);
    }
    return resultado;
}

bool EsDireccionCorreoValida(const QString &Direccion)
{
    static const QRegularExpression local(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*$"));
    static const QRegularExpression etiqueta(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    // The last "@" divides the address, so any earlier one falls in the local part, whose pattern
    // refuses it: "ana@@planta.es" gives "ana@". The next test covers no "@" (-1), an empty local
    // part (0) and an empty domain.
    const qsizetype arroba = Direccion.lastIndexOf(u'@');
    if (arroba <= 0 || arroba == Direccion.size() - 1 || Direccion.size() > 254)
        return false;
    const QString parteLocal = Direccion.left(arroba);
    if (parteLocal.size() > 64 || !local.match(parteLocal).hasMatch())
        return false;
    const QString dominio = Direccion.mid(arroba + 1);
    // Runs before the conversion to ASCII, so a blank or line break in the domain is refused
    // whatever toAce would do with it.
    for (const QChar c : dominio) {
        if (c.unicode() <= 0x20 || c == u'@')
            return false;
    }
    const QByteArray ascii = QUrl::toAce(dominio);
    if (ascii.isEmpty())
        return false;
    // split keeps empty pieces and the label pattern needs one to 63 characters, so an empty label
    // makes the address invalid.
    const QStringList etiquetas = QString::fromLatin1(ascii).split(u'.');
    for (const QString &e : etiquetas) {
        if (!etiqueta.match(e).hasMatch())
            return false;
    }
    return true;
}

QString DireccionCorreoComprobada(const QString &Direccion)
{
    // The refused address may hold line breaks, so it is put on one line before it is quoted in
    // the error.
    if (!EsDireccionCorreoValida(Direccion))
        throw ErrorCorreo(QStringLiteral("La dirección de correo electrónico \"") +
                          ValorCabecera(Direccion) +
                          QStringLiteral("\" no es válida. No se ha enviado el mensaje."));
    const qsizetype arroba = Direccion.lastIndexOf(u'@');
    return Direccion.left(arroba + 1) + QString::fromLatin1(QUrl::toAce(Direccion.mid(arroba + 1)));
}

QString ValorCabecera(const QString &Valor)
{
    QString resultado = Valor;
    for (QChar &c : resultado) {
        // Replaces one for one, so the length stays the same and CR LF becomes two blanks. The
        // three code points beyond ASCII are Unicode's own line and paragraph breaks.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar(0x2028) || c == QChar(0x2029) ||
            c == QChar(0x85))
            c = u' ';
    }
    return resultado;
}

QString TextoEnHTML(const QString &Texto)
{
    // CR LF stands first in the pattern so that the pair gives one "<br/>" and not two.
    static const QRegularExpression saltos(QStringLiteral("\r\n|\r|\n"));
    // Escaping comes before the two replacements; done later, it would escape the "&" of "&#39;"
    // and the "<" of "<br/>".
    QString escapado = Texto.toHtmlEscaped();
    escapado.replace(u'\'', QStringLiteral("&#39;"));
    return escapado.replace(saltos, QStringLiteral("<br/>\r\n"));
}

QStringList DestinatariosSobre(const MensajeCorreo &Mensaje)
{
    QStringList todos =
        mensaje_correo::comprobadas(Mensaje.Para + Mensaje.Copia + Mensaje.CopiaOculta);
    // Duplicates are sought after the domains are in ASCII form, so both spellings of an
    // international domain count as one. The first occurrence keeps its place. A message with no
    // recipients gives an empty list here, while ComponerMensaje throws.
    todos.removeDuplicates();
    return todos;
}

QByteArray ComponerMensaje(const MensajeCorreo &Mensaje, const QDateTime &Fecha)
{
    using namespace mensaje_correo;
    // Everything that can fail, first.
    const QString remitente = DireccionCorreoComprobada(Mensaje.Remitente);
    const QStringList para = comprobadas(Mensaje.Para);
    const QStringList copia = comprobadas(Mensaje.Copia);
    // Called only for its exception: a bad blind copy must stop the message although no header
    // will show it.
    comprobadas(Mensaje.CopiaOculta);
    // Blind copies alone are enough; the message then has neither a To nor a Cc header.
    if (para.isEmpty() && copia.isEmpty() && Mensaje.CopiaOculta.isEmpty())
        throw ErrorCorreo(QStringLiteral("El mensaje no tiene ningún destinatario."));
    struct Adjunto
    {
        QString nombre;
        QByteArray tipo;
        QByteArray datos;
    };
    QList<Adjunto> adjuntos;
    const QMimeDatabase tipos;
    for (const QString &ruta : Mensaje.Adjuntos) {
        QFile archivo(ruta);
        // False for a folder as well as for a missing path, so both get this error.
        if (!QFileInfo(ruta).isFile())
            throw ErrorCorreo(QStringLiteral("No existe el archivo adjunto \"") + ruta +
                              QStringLiteral("\". No se ha enviado el mensaje."));
        if (!archivo.open(QIODevice::ReadOnly))
            throw ErrorCorreo(QStringLiteral("No es posible leer el archivo adjunto \"") + ruta +
                              QStringLiteral("\": ") + archivo.errorString() +
                              QStringLiteral(". No se ha enviado el mensaje."));
        const QByteArray datos = archivo.readAll();
        // readAll returns what it could read and does not report a failure itself; without this
        // test a truncated attachment would be sent.
        if (archivo.error() != QFileDevice::NoError)
            throw ErrorCorreo(QStringLiteral("No es posible leer el archivo adjunto \"") + ruta +
                              QStringLiteral("\": ") + archivo.errorString() +
                              QStringLiteral(". No se ha enviado el mensaje."));
        adjuntos.append({QFileInfo(ruta).fileName(),
                         tipos.mimeTypeForFileNameAndData(ruta, datos).name().toLatin1(), datos});
    }

    const QByteArray dominio = remitente.mid(remitente.lastIndexOf(u'@') + 1).toLatin1();
    QByteArray m;
    // The C locale gives the English day and month names that the Date header requires, whatever
    // the user's language.
    m += "Date: " +
         QLocale::c().toString(Fecha, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1();
    // Minutes from UTC, made positive before they are split into hours and minutes: 19800 seconds
    // are 330 minutes, written 05 and 30.
    const int desfase = Fecha.offsetFromUtc() / 60;
    m += QStringLiteral("%1%2%3\r\n")
             .arg(desfase < 0 ? u'-' : u'+')
             .arg(qAbs(desfase) / 60, 2, 10, QChar(u'0'))
             .arg(qAbs(desfase) % 60, 2, 10, QChar(u'0'))
             .toLatin1();
    m += "From: ";
    // Tests the cleaned name, so one made only of blanks or line breaks leaves just the address.
    if (!ValorCabecera(Mensaje.NombreRemitente).trimmed().isEmpty())
        m += nombreVisible(Mensaje.NombreRemitente) + ' ';
    m += '<' + remitente.toLatin1() + ">\r\n";
    if (!para.isEmpty())
        m += "To: " + listaDirecciones(para) + "\r\n";
    if (!copia.isEmpty())
        m += "Cc: " + listaDirecciones(copia) + "\r\n";
    m += "Subject: " + textoCabecera(Mensaje.Asunto) + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + dominio +
         ">\r\n";
    if (Mensaje.ConfirmacionLectura)
        m += "Disposition-Notification-To: <" + remitente.toLatin1() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";

    // The outer and inner multiparts need different boundaries, or a reader could not tell which
    // of them a line closes.
    const QByteArray mixto = limite();
    const QByteArray alternativo = limite();
    m += "Content-Type: multipart/mixed; boundary=\"" + mixto + "\"\r\n\r\n";
    m += "--" + mixto + "\r\n";
    m += "Content-Type: multipart/alternative; boundary=\"" + alternativo + "\"\r\n\r\n";
    m += "--" + alternativo + "\r\n";
    // Plain text goes before HTML because in multipart/alternative the later part is the preferred
    // one.
    m += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m += base64EnLineas(Mensaje.Texto.toUtf8());
    m += "--" + alternativo + "\r\n";
    m += "Content-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m += base64EnLineas((QStringLiteral("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">"
                                        "</head><body>\r\n") +
                         TextoEnHTML(Mensaje.Texto) + QStringLiteral("\r\n</body></html>\r\n"))
                            .toUtf8());
    // Closes the inner multipart before the attachments; otherwise they would be read as further
    // alternatives of the text.
    m += "--" + alternativo + "--\r\n";
    for (const Adjunto &adjunto : std::as_const(adjuntos)) {
        m += "--" + mixto + "\r\n";
        m += "Content-Type: " + adjunto.tipo + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; " + parametroNombre(adjunto.nombre) + "\r\n\r\n";
        m += base64EnLineas(adjunto.datos);
    }
    m += "--" + mixto + "--\r\n";
    return m;
}
