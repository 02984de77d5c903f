/*
 * Reads, queries and changes text files made of [section] headers and key=value lines, keeping the
 * lines it does not change as they were. Leer loads the bytes and DeContenido works out the
 * encoding and splits the text into m_lineas, where each entry holds a line's text and its own
 * terminator. Nothing parsed is stored: lookups and edits run analizar over the lines again, so
 * those lines are the only state to keep right. FijarValor changes them in memory only; Contenido
 * joins and encodes them, and Grabar puts the result on disk. Failures are thrown as
 * ErrorArchivoPerfil with a message for the user.
 */
#include "archivo_perfil.h"

#include "cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace archivo_perfil {

// Otra covers lines that fit no other kind, such as an unclosed "[", text without "=" or an "="
// with no name before it. Lookups pass over them, but they stay in the file.
enum class Tipo { Blanco, Comentario, Seccion, Clave, Otra };

struct Analisis
{
    Tipo tipo = Tipo::Otra;
    QString nombre;            // the section's or the key's, trimmed
    qsizetype inicioValor = 0; // keys: where the value starts (after "=" and its blanks)
};

// The order of the tests decides ambiguous lines: ";a=1" is a comment and "[a=b]" a section,
// though both contain "=". For "a = 1" the "=" is at 2, the name is "a" and the value starts at 4.
Analisis analizar(const QString &texto)
{
    const QString limpio = texto.trimmed();
    if (limpio.isEmpty())
        return {Tipo::Blanco, {}, 0};
    if (limpio.startsWith(u';'))
        return {Tipo::Comentario, {}, 0};
    if (limpio.startsWith(u'[')) {
        const qsizetype cierre = limpio.indexOf(u']');
        // An unclosed header counts as Otra, so it does not end the section above it.
        if (cierre < 0)
            return {};
        // Whatever follows the first "]" is ignored: "[ Red ] x" names the section "Red".
        return {Tipo::Seccion, limpio.mid(1, cierre - 1).trimmed(), 0};
    }
    // Searched in the untrimmed text, because callers apply inicioValor to the line as stored.
    const qsizetype igual = texto.indexOf(u'=');
    if (igual < 0)
        return {};
    QString nombre = texto.left(igual).trimmed();
    if (nombre.isEmpty())
        return {};
    qsizetype inicio = igual + 1;
    // With nothing but blanks after "=", this stops at the end of the text and the value is empty.
    while (inicio < texto.size() && texto.at(inicio).isSpace())
        ++inicio;
    return {Tipo::Clave, std::move(nombre), inicio};
}

// Takes off one pair of quotes after trimming, so blanks inside the quotes survive. The length
// test keeps a lone quote, which both starts and ends the text, as a value.
QString valorDe(const QString &texto, const Analisis &analisis)
{
    QString valor = texto.mid(analisis.inicioValor).trimmed();
    if (valor.size() >= 2 && valor.startsWith(u'"') && valor.endsWith(u'"'))
        valor = valor.mid(1, valor.size() - 2);
    return valor;
}

bool mismoNombre(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A null character counts too, since DeContenido refuses a text that contains one.
bool tieneSaltoDeLinea(const QString &texto)
{
    return texto.contains(u'\r') || texto.contains(u'\n') || texto.contains(QChar(0));
}

QString enComillas(const QString &nombre)
{
    return u'"' + nombre + u'"';
}

QString decodificar(QStringDecoder::Encoding codificacion, QByteArrayView datos,
                    const QString &nombre)
{
    // The byte-order mark is already off: a second one is a character of the text, kept so
    // that the file is written back as it was (the decoder would drop it).
    QStringDecoder decodificador(codificacion, QStringConverter::Flag::Stateless |
                                                   QStringConverter::Flag::ConvertInitialBom);
    // The conversion runs on this assignment, so hasError has a result only after it.
    QString texto = decodificador(datos);
    const bool utf16 =
        codificacion == QStringDecoder::Utf16LE || codificacion == QStringDecoder::Utf16BE;
    // An odd number of bytes cannot be whole UTF-16 units: 3 bytes are one unit and a half.
    if (decodificador.hasError() || (utf16 && datos.size() % 2 != 0)) {
        throw ErrorArchivoPerfil(QStringLiteral("El archivo %1 no es un texto legible: su "
                                                "codificación está dañada.")
                                     .arg(enComillas(nombre)));
    }
    return texto;
}

} // namespace archivo_perfil

ArchivoPerfil ArchivoPerfil::Leer(const QString &NombreArchivo)
{
    const QFileInfo info(NombreArchivo);
    // A file that does not exist is no error: the caller gets a profile without lines, ready for
    // FijarValor. Only DeContenido sets m_existia.
    if (!info.exists()) {
        ArchivoPerfil vacio;
        vacio.m_nombre = NombreArchivo;
        return vacio;
    }
    if (info.isDir()) {
        throw ErrorArchivoPerfil(
            QStringLiteral("No ha sido posible leer el archivo %1: es una carpeta.")
                .arg(archivo_perfil::enComillas(NombreArchivo)));
    }
    QFile archivo(NombreArchivo);
    QByteArray datos;
    if (archivo.open(QIODevice::ReadOnly))
        datos = archivo.readAll();
    // readAll cannot report a failure itself, so the error state is checked afterwards; otherwise
    // a partial read would pass for the whole file.
    if (!archivo.isOpen() || archivo.error() != QFileDevice::NoError) {
        throw ErrorArchivoPerfil(
            QStringLiteral("No ha sido posible leer el archivo %1: %2.")
                .arg(archivo_perfil::enComillas(NombreArchivo), archivo.errorString()));
    }
    return DeContenido(datos, NombreArchivo);
}

ArchivoPerfil ArchivoPerfil::DeContenido(const QByteArray &Contenido, const QString &NombreArchivo)
{
    using archivo_perfil::decodificar;
    ArchivoPerfil perfil;
    perfil.m_existia = true;
    perfil.m_nombre = NombreArchivo;
    const QByteArrayView datos(Contenido);
    QString texto;
    // The marks are cut off before decoding and remembered through m_codificacion; Contenido puts
    // them back.
    if (datos.startsWith("\xEF\xBB\xBF")) {
        perfil.m_codificacion = Codificacion::UTF8ConBOM;
        texto = decodificar(QStringDecoder::Utf8, datos.sliced(3), NombreArchivo);
    } else if (datos.startsWith("\xFF\xFE")) {
        perfil.m_codificacion = Codificacion::UTF16LE;
        texto = decodificar(QStringDecoder::Utf16LE, datos.sliced(2), NombreArchivo);
    } else if (datos.startsWith("\xFE\xFF")) {
        perfil.m_codificacion = Codificacion::UTF16BE;
        texto = decodificar(QStringDecoder::Utf16BE, datos.sliced(2), NombreArchivo);
    } else {
        // A text is UTF-8 when its bytes read and write back as UTF-8 unchanged; anything else
        // is the ANSI code page, in which every byte is a character.
        texto = QString::fromUtf8(datos);
        // A lone byte E9 decodes to the replacement character, which writes back as EF BF BD, so
        // the comparison fails and the text is taken as ANSI. Plain ASCII passes and counts as
        // UTF-8, so an accented value added later is saved as UTF-8.
        if (texto.toUtf8() == Contenido) {
            perfil.m_codificacion = Codificacion::UTF8;
        } else {
            perfil.m_codificacion = Codificacion::Ansi;
            texto = TextoDeAnsi(datos);
        }
    }
    // Tested on the decoded characters, not the bytes, because ordinary UTF-16 text is full of
    // zero bytes.
    if (texto.contains(QChar(0))) {
        throw ErrorArchivoPerfil(
            QStringLiteral("El archivo %1 no es un archivo de texto: contiene caracteres nulos.")
                .arg(archivo_perfil::enComillas(NombreArchivo)));
    }

    // Splits at CR LF, a lone CR or a lone LF. In "a=1\r\nb" the CR is at 3, so the first entry is
    // "a=1" with a two-character terminator, inicio becomes 5 and "b" is left for the end.
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        const qsizetype largoFin = c == u'\r' && i + 1 < n && texto.at(i + 1) == u'\n' ? 2 : 1;
        perfil.m_lineas.append({texto.mid(inicio, i - inicio), texto.mid(i, largoFin)});
        // Steps over the LF of a CR LF pair, which would otherwise give an extra empty line.
        i += largoFin - 1;
        inicio = i + 1;
    }
    // A last line without a terminator keeps an empty one; a text that ends in a line break gets
    // no extra entry. Joining the entries therefore gives back the same text.
    if (inicio < n)
        perfil.m_lineas.append({texto.mid(inicio), QString()});
    return perfil;
}

// Returns the index of the first match, or -1. A section whose header appears again further down
// is searched there too, and keys above the first header are not found.
qsizetype ArchivoPerfil::lineaClave(const QString &Seccion, const QString &Clave) const
{
    using archivo_perfil::Tipo;
    const QString seccion = Seccion.trimmed();
    const QString clave = Clave.trimmed();
    bool dentro = false;
    for (qsizetype i = 0; i < m_lineas.size(); ++i) {
        const archivo_perfil::Analisis analisis = archivo_perfil::analizar(m_lineas[i].texto);
        if (analisis.tipo == Tipo::Seccion)
            dentro = archivo_perfil::mismoNombre(analisis.nombre, seccion);
        else if (dentro && analisis.tipo == Tipo::Clave &&
                 archivo_perfil::mismoNombre(analisis.nombre, clave))
            return i;
    }
    return -1;
}

// An absent key gives nullopt, while "a=" gives an empty string; callers can tell them apart.
std::optional<QString> ArchivoPerfil::Valor(const QString &Seccion, const QString &Clave) const
{
    const qsizetype i = lineaClave(Seccion, Clave);
    if (i < 0)
        return std::nullopt;
    const QString &texto = m_lineas[i].texto;
    return archivo_perfil::valorDe(texto, archivo_perfil::analizar(texto));
}

// Takes the first match in file order, including keys placed before any header.
std::optional<QString> ArchivoPerfil::ValorEnCualquierSeccion(const QString &Clave) const
{
    const QString clave = Clave.trimmed();
    for (const Linea &linea : m_lineas) {
        const archivo_perfil::Analisis analisis = archivo_perfil::analizar(linea.texto);
        if (analisis.tipo == archivo_perfil::Tipo::Clave &&
            archivo_perfil::mismoNombre(analisis.nombre, clave))
            return archivo_perfil::valorDe(linea.texto, analisis);
    }
    return std::nullopt;
}

bool ArchivoPerfil::ExisteSeccion(const QString &Seccion) const
{
    const QString seccion = Seccion.trimmed();
    for (const Linea &linea : m_lineas) {
        const archivo_perfil::Analisis analisis = archivo_perfil::analizar(linea.texto);
        if (analisis.tipo == archivo_perfil::Tipo::Seccion &&
            archivo_perfil::mismoNombre(analisis.nombre, seccion))
            return true;
    }
    return false;
}

// Builds "name=value" afresh, without the blanks around "=" or the surrounding quotes. Repeated
// keys are all listed, and so are those under a repeated header.
QStringList ArchivoPerfil::LineasSeccion(const QString &Seccion) const
{
    using archivo_perfil::Tipo;
    const QString seccion = Seccion.trimmed();
    QStringList lineas;
    bool dentro = false;
    for (const Linea &linea : m_lineas) {
        const archivo_perfil::Analisis analisis = archivo_perfil::analizar(linea.texto);
        if (analisis.tipo == Tipo::Seccion)
            dentro = archivo_perfil::mismoNombre(analisis.nombre, seccion);
        else if (dentro && analisis.tipo == Tipo::Clave)
            lineas.append(analisis.nombre + u'=' + archivo_perfil::valorDe(linea.texto, analisis));
    }
    return lineas;
}

// New lines copy the first terminator found; a text without one gets CR LF.
QString ArchivoPerfil::finDeLinea() const
{
    for (const Linea &linea : m_lineas) {
        if (!linea.fin.isEmpty())
            return linea.fin;
    }
    return QStringLiteral("\r\n");
}

// The checks come before any change, so a refused call leaves the lines as they were. They reject
// names that would read back differently: key "a=b" would be read as "a", and a "]" would cut a
// section name short.
void ArchivoPerfil::FijarValor(const QString &Seccion, const QString &Clave, const QString &Valor)
{
    using archivo_perfil::Tipo;
    const QString seccion = Seccion.trimmed();
    const QString clave = Clave.trimmed();
    if (seccion.isEmpty() || seccion.contains(u']') || archivo_perfil::tieneSaltoDeLinea(seccion)) {
        throw ErrorArchivoPerfil(
            QStringLiteral("El nombre de sección %1 no puede grabarse en %2.")
                .arg(archivo_perfil::enComillas(Seccion), archivo_perfil::enComillas(m_nombre)));
    }
    if (clave.isEmpty() || clave.contains(u'=') || clave.startsWith(u'[') ||
        clave.startsWith(u';') || archivo_perfil::tieneSaltoDeLinea(clave)) {
        throw ErrorArchivoPerfil(
            QStringLiteral("El nombre de clave %1 no puede grabarse en %2.")
                .arg(archivo_perfil::enComillas(Clave), archivo_perfil::enComillas(m_nombre)));
    }
    if (archivo_perfil::tieneSaltoDeLinea(Valor)) {
        throw ErrorArchivoPerfil(
            QStringLiteral("El valor de la clave %1 no puede grabarse en %2: tiene saltos de "
                           "línea.")
                .arg(archivo_perfil::enComillas(clave), archivo_perfil::enComillas(m_nombre)));
    }
    // Blanks at the ends and a pair of surrounding quotes would be lost on reading: the quotes
    // written around such a value are the ones the reading takes away.
    const bool entreComillas = Valor.size() >= 2 && Valor.startsWith(u'"') && Valor.endsWith(u'"');
    const QString escrito = Valor != Valor.trimmed() || entreComillas ? u'"' + Valor + u'"' : Valor;

    // Replaces the same line that Valor reads. What precedes the value is kept along with the
    // terminator: setting 2 on "a = 1" keeps the first 4 characters and gives "a = 2".
    if (const qsizetype i = lineaClave(seccion, clave); i >= 0) {
        Linea &linea = m_lineas[i];
        linea.texto = linea.texto.left(archivo_perfil::analizar(linea.texto).inicioValor) + escrito;
        return;
    }

    const QString fin = finDeLinea();
    // The line before may be an unterminated last line; without a terminator of its own, "[A]" and
    // "k=1" would run together as "[A]k=1".
    const auto insertar = [this, &fin](qsizetype posicion, const QString &texto) {
        if (posicion > 0 && m_lineas[posicion - 1].fin.isEmpty())
            m_lineas[posicion - 1].fin = fin;
        m_lineas.insert(posicion, Linea{texto, fin});
    };
    const QString lineaNueva = clave + u'=' + escrito;
    qsizetype cabecera = -1;
    for (qsizetype i = 0; i < m_lineas.size() && cabecera < 0; ++i) {
        const archivo_perfil::Analisis analisis = archivo_perfil::analizar(m_lineas[i].texto);
        if (analisis.tipo == Tipo::Seccion && archivo_perfil::mismoNombre(analisis.nombre, seccion))
            cabecera = i;
    }
    if (cabecera >= 0) {
        // Starting at the header puts the first key of an empty section right below it. Otherwise
        // the key goes after the last one, ahead of trailing blanks and comments: with "[A]",
        // "x=1", "", "[B]" it is inserted at 2.
        qsizetype ultima = cabecera;
        for (qsizetype i = cabecera + 1; i < m_lineas.size(); ++i) {
            const Tipo tipo = archivo_perfil::analizar(m_lineas[i].texto).tipo;
            if (tipo == Tipo::Seccion)
                break;
            if (tipo == Tipo::Clave)
                ultima = i;
        }
        insertar(ultima + 1, lineaNueva);
        return;
    }
    // A new section is set off by an empty line, unless the file has no lines or already ends in a
    // blank one.
    if (!m_lineas.isEmpty() && archivo_perfil::analizar(m_lineas.last().texto).tipo != Tipo::Blanco)
        insertar(m_lineas.size(), QString());
    insertar(m_lineas.size(), u'[' + seccion + u']');
    insertar(m_lineas.size(), lineaNueva);
}

QByteArray ArchivoPerfil::Contenido() const
{
    QString texto;
    for (const Linea &linea : m_lineas)
        texto += linea.texto + linea.fin;
    switch (m_codificacion) {
    case Codificacion::Ansi:
        // Once a character falls outside the ANSI code page, the whole text is written as UTF-8
        // with its mark, by which DeContenido recognises it on the next read.
        if (EsTextoAnsi(texto))
            return TextoAAnsi(texto);
        return QByteArrayLiteral("\xEF\xBB\xBF") + texto.toUtf8();
    case Codificacion::UTF8ConBOM:
        return QByteArrayLiteral("\xEF\xBB\xBF") + texto.toUtf8();
    case Codificacion::UTF16LE: {
        // The encoder writes no byte-order mark unless asked to, so it is added by hand.
        QStringEncoder codificador(QStringEncoder::Utf16LE, QStringConverter::Flag::Stateless);
        return QByteArrayLiteral("\xFF\xFE") + QByteArray(codificador(texto));
    }
    case Codificacion::UTF16BE: {
        QStringEncoder codificador(QStringEncoder::Utf16BE, QStringConverter::Flag::Stateless);
        return QByteArrayLiteral("\xFE\xFF") + QByteArray(codificador(texto));
    }
    case Codificacion::UTF8:
        break;
    }
    return texto.toUtf8();
}

void ArchivoPerfil::Grabar(const QString &NombreArchivo) const
{
    const QByteArray contenido = Contenido();
    QSaveFile archivo(NombreArchivo);
    // QSaveFile writes to a temporary file and replaces the target only on commit. The chain stops
    // at the first failure, short writes included, so commit is not reached and an existing file
    // stays as it was. The owner-only permissions are set before any content is written.
    const bool grabado = archivo.open(QIODevice::WriteOnly) &&
                         archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         archivo.write(contenido) == contenido.size() && archivo.commit();
    if (!grabado) {
        throw ErrorArchivoPerfil(
            QStringLiteral("No ha sido posible grabar el archivo %1: %2.")
                .arg(archivo_perfil::enComillas(NombreArchivo), archivo.errorString()));
    }
}
