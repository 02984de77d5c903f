// The clocking terminals' protocol as pure functions: check characters, frames, polls, commands,
// the reading of answers and the reading record.
#include "terminales_fichaje.h"

#include "marcaje.h"

#include "common/cp1252.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTime>

#include <QDateTime>

#include <algorithm>
#include <bit>
#include <vector>

namespace tramas_fichaje {

using namespace terminales_fichaje;

// These marks are shared by ComponerTrama and the two frame readers, so both sides change
// together. A reader finds where the message begins by adding the length of the mark.
const QString kInicioDorlet = QStringLiteral("01M");
const QString kFinDorlet = QStringLiteral("FC");
const QString kInicioOtra = QString(QChar(US)) + u'0' + QChar(STX);

// Two is a minimum width, so 5 gives "05" and 123 stays "123"; the DORLET check relies on long
// counts not being cut.
QString dosCifras(int valor)
{
    return QStringLiteral("%1").arg(valor, 2, 10, QLatin1Char('0'));
}

// Accepts ASCII digits only, with no sign, blank or digit of another script. An empty text passes,
// so callers that need a digit test for emptiness themselves.
bool soloCifras(const QString &texto)
{
    for (QChar c : texto) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A whole number of at most `cifras` digits and at most `maximo`; an empty text is null.
bool leerEntero(const QString &texto, int cifras, qint64 minimo, qint64 maximo, QVariant &valor)
{
    if (texto.isEmpty()) {
        valor = QVariant();
        return true;
    }
    // The length is tested before the conversion, so toLongLong cannot overflow: 2147483648 has
    // ten digits, passes here and is stopped by the maximum below.
    if (texto.size() > cifras || !soloCifras(texto))
        return false;
    const qint64 n = texto.toLongLong();
    if (n < minimo || n > maximo)
        return false;
    valor = QVariant(int(n));
    return true;
}

// Pieces: digits, optionally a "." and decimals; at most 15 characters.
bool leerPiezas(const QString &texto, QVariant &valor)
{
    if (texto.isEmpty()) {
        valor = QVariant();
        return true;
    }
    if (texto.size() > 15)
        return false;
    const qsizetype punto = texto.indexOf(u'.');
    const QString entera = punto < 0 ? texto : texto.left(punto);
    const QString decimales = punto < 0 ? QString() : texto.mid(punto + 1);
    // Refuses ".5", "12." and "-1"; "1.2.3" fails too, because its decimals "2.3" still hold a
    // point.
    if (entera.isEmpty() || !soloCifras(entera) || !soloCifras(decimales) ||
        (punto >= 0 && decimales.isEmpty()))
        return false;
    valor = QVariant(texto.toDouble());
    return true;
}

// A code of a text column: at most `longitud` characters, none of them a control character.
bool leerCodigo(const QString &texto, int longitud, QString &valor)
{
    if (texto.size() > longitud)
        return false;
    for (QChar c : texto) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    valor = texto;
    return true;
}

// Pieces as the record writes them: digits, and decimals only when there are some; the fewest
// digits that read back as the same number (a fixed count of decimals would round a reading of
// more, and the record written would read as another quantity).
QString textoPiezas(const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    QString texto = QString::number(valor.toDouble(), 'f', QLocale::FloatingPointShortest);
    // Zeros are dropped only behind a point, so "100" keeps its zeros.
    if (texto.contains(u'.')) {
        while (texto.endsWith(u'0'))
            texto.chop(1);
        if (texto.endsWith(u'.'))
            texto.chop(1);
    }
    return texto;
}

// The frame of the other make that starts at `inicio` (at US "0" STX): its message, or the
// reason it is not a sound frame. Only the longest message is searched for its ETX, so a long
// answer without one is read in time proportional to its length.
Respuesta tramaOtra(const QString &texto, qsizetype inicio)
{
    Respuesta r;
    r.tipo = Respuesta::Tipo::Invalida;
    const qsizetype desde = inicio + kInicioOtra.size();
    // One more than the longest message, 513 characters, leaves room for the ETX that follows a
    // message of exactly 512.
    const qsizetype tramo = std::min<qsizetype>(texto.size() - desde, kLongitudMaximaMensaje + 1);
    const qsizetype enTramo =
        tramo > 0 ? QStringView(texto).mid(desde, tramo).indexOf(QChar(ETX)) : qsizetype(-1);
    if (enTramo < 0) {
        // A full stretch of 513 characters without ETX means the message is over the limit
        // whatever comes later; a shorter one may still be completed by bytes on their way.
        r.motivo = tramo > kLongitudMaximaMensaje ? QStringLiteral("trama demasiado larga")
                                                  : QStringLiteral("trama incompleta");
        return r;
    }
    const qsizetype fin = desde + enTramo;
    // The ETX has arrived but its check character has not, so the answer still counts as
    // incomplete.
    if (fin + 1 >= texto.size()) {
        r.motivo = QStringLiteral("trama incompleta");
        return r;
    }
    const QString mensaje = texto.mid(desde, fin - desde);
    if (CalcularLCR(Marca::Otra, mensaje) != texto.at(fin + 1)) {
        r.motivo = QStringLiteral("carácter de control erróneo");
        return r;
    }
    r.tipo = mensaje.isEmpty() ? Respuesta::Tipo::Vacia : Respuesta::Tipo::Mensaje;
    r.mensaje = mensaje;
    return r;
}

// The 1-bits of the decimal digits of texto[0, i), for every i: the DORLET check of any run of
// the text is a difference of two of them.
std::vector<int> bitsAcumulados(const QString &texto)
{
    // There is one entry more than characters and bits[0] is 0, so the digits of texto[a, b) hold
    // bits[b] - bits[a] ones.
    std::vector<int> bits(size_t(texto.size()) + 1, 0);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        bits[size_t(i) + 1] =
            bits[size_t(i)] +
            (c >= u'0' && c <= u'9' ? std::popcount(unsigned(c.unicode() - u'0')) : 0);
    }
    return bits;
}

// The DORLET frame that starts at `inicio` (at "01M"). Its message ends at the first "FC" whose
// digits before agree with the message before them, so a message may hold "FC". The check has
// two digits at least, and three or four for a long message of many digits: each length is
// tried, and only one can agree (a check of three digits is 100 or more, one of two 99 or less).
Respuesta tramaDorlet(const QString &texto, qsizetype inicio, const std::vector<int> &bits)
{
    Respuesta r;
    r.tipo = Respuesta::Tipo::Invalida;
    r.motivo = QStringLiteral("trama incompleta");
    const qsizetype desde = inicio + kInicioDorlet.size();
    // The farthest place where "FC" may begin: 512 characters of message and a check of four
    // digits. Four are enough, since a digit has at most three 1-bits (the 7) and 512 * 3 is 1536.
    const qsizetype limite = desde + kLongitudMaximaMensaje + 4;
    // The search starts two characters in because even an empty message has a check of two digits
    // before its "FC".
    for (qsizetype fin = texto.indexOf(kFinDorlet, desde + 2); fin >= 0;
         fin = texto.indexOf(kFinDorlet, fin + 1)) {
        if (fin > limite) {
            r.motivo = QStringLiteral("trama demasiado larga");
            return r;
        }
        for (qsizetype cifras = 2; cifras <= 4 && fin - cifras >= desde; ++cifras) {
            const qsizetype finMensaje = fin - cifras;
            // More check digits mean a shorter message, so the loop goes on: with "FC" 516
            // characters after the start, two digits would leave 514 of message, but four leave
            // 512.
            if (finMensaje - desde > kLongitudMaximaMensaje)
                continue;
            // In "01MH090504FC" the message runs from 3 to 8; bits[8] is 5 and bits[3] is 1 (from
            // the "1" of the start mark), so the check is "04", as written before the "FC".
            const QString control = dosCifras(bits[size_t(finMensaje)] - bits[size_t(desde)]);
            if (control.size() == cifras && QStringView(texto).mid(finMensaje, cifras) == control) {
                r.mensaje = texto.mid(desde, finMensaje - desde);
                r.tipo = r.mensaje.isEmpty() ? Respuesta::Tipo::Vacia : Respuesta::Tipo::Mensaje;
                r.motivo.clear();
                return r;
            }
        }
        // This "FC" may belong to the message, so the reason is only provisional and the next one
        // is tried.
        r.motivo = QStringLiteral("carácter de control erróneo");
    }
    // The text goes beyond the last place an "FC" could begin, so more bytes cannot complete this
    // frame.
    if (texto.size() > limite + kFinDorlet.size())
        r.motivo = QStringLiteral("trama demasiado larga");
    return r;
}

} // namespace tramas_fichaje

namespace terminales_fichaje {

Marca MarcaSegunParametro(const QString &TipoTerminal)
{
    return TipoTerminal.trimmed().compare(QLatin1String("DORLET"), Qt::CaseInsensitive) == 0
               ? Marca::Dorlet
               : Marca::Otra;
}

QString CalcularLCR(Marca Tipo, const QString &Mensaje)
{
    // The check is taken over the bytes sent on the line, not over Unicode characters. "H0905"
    // gives "04" for DORLET (2 ones in the 9, 2 in the 5) and "D" for the other make (48h xor 39h
    // xor 35h = 44h).
    const QByteArray bytes = TextoAAnsi(Mensaje);
    if (Tipo == Marca::Dorlet) {
        int bits = 0;
        for (char c : bytes) {
            if (c >= '0' && c <= '9')
                bits += std::popcount(unsigned(c - '0'));
        }
        return tramas_fichaje::dosCifras(bits);
    }
    unsigned char o = 0;
    for (char c : bytes)
        o ^= static_cast<unsigned char>(c);
    // The byte goes back through the code page so that it compares equal to the character read
    // from the line, also above 127.
    return TextoDeAnsi(QByteArray(1, char(o)));
}

// The length is not limited here: a message over kLongitudMaximaMensaje is framed all the same,
// and InterpretarRespuesta refuses it.
QString ComponerTrama(Marca Tipo, const QString &Mensaje)
{
    using namespace tramas_fichaje;
    if (Tipo == Marca::Dorlet)
        return kInicioDorlet + Mensaje + CalcularLCR(Tipo, Mensaje) + kFinDorlet;
    return kInicioOtra + Mensaje + QChar(ETX) + CalcularLCR(Tipo, Mensaje);
}

QString MensajePeticion(Marca Tipo, int NumeroTerminal)
{
    if (Tipo == Marca::Dorlet)
        return QStringLiteral("EXFC");
    if (NumeroTerminal >= 0 && NumeroTerminal <= 9)
        return QString(QChar(ENQ)) + QChar(u'0' + NumeroTerminal);
    // 55 + 10 is 65, the "A", and 55 + 31 is 86, the "V".
    if (NumeroTerminal >= 10 && NumeroTerminal <= 31)
        return QString(QChar(ENQ)) + QChar(55 + NumeroTerminal);
    return QString();
}

QString MensajeHora(plat::DateTime Hora)
{
    const QTime t = Hora.time();
    return u'H' + tramas_fichaje::dosCifras(t.hour()) + tramas_fichaje::dosCifras(t.minute());
}

QString MensajeFecha(Marca Tipo, plat::DateTime Fecha)
{
    using tramas_fichaje::dosCifras;
    const QDate d = Fecha.date();
    const int ano = d.year() % 100;
    if (Tipo == Marca::Dorlet) {
        const QTime t = Fecha.time();
        // Qt numbers the days from Monday 1 to Sunday 7, so the last digit goes from 0 to 6:
        // Sunday 7 March 2027 at 09:05 gives "1609050703276".
        return QStringLiteral("16") + dosCifras(t.hour()) + dosCifras(t.minute()) +
               dosCifras(d.day()) + dosCifras(d.month()) + dosCifras(ano) +
               QString::number(d.dayOfWeek() - 1);
    }
    return u'J' + dosCifras(ano) + dosCifras(d.month()) + dosCifras(d.day());
}

QString MensajeTarjeta(qint64 NumeroTarjeta)
{
    // The number has a field of eight digits; a larger one would widen it and shift all that
    // follows, so it gives the empty text.
    if (NumeroTarjeta < 0 || NumeroTarjeta > 99999999)
        return QString();
    return QStringLiteral("21") + QStringLiteral("%1").arg(NumeroTarjeta, 8, 10, QLatin1Char('0')) +
           QStringLiteral("000000") + QStringLiteral("000000") + QStringLiteral("0000") +
           QStringLiteral("00") + QStringLiteral("1003") + QStringLiteral("1003");
}

QString Reconocimiento(Marca Tipo, bool Bueno)
{
    if (Tipo == Marca::Dorlet)
        return Bueno ? QStringLiteral("O") : QString();
    return QString(QChar(Bueno ? ACK : NAK));
}

bool EsReconocimiento(const QString &Mensaje)
{
    return Mensaje.size() == 1 && Mensaje.at(0) == QChar(ACK);
}

bool TerminalEnLista(const QString &TerminalesInactivos, int NumeroTerminal)
{
    QString lista = TerminalesInactivos;
    // Whole entries are compared after the blanks go: "4, 9" holds 4 and 9, and a list with 14
    // does not hold 4.
    lista.remove(u' ');
    const QString buscado = QString::number(NumeroTerminal);
    const QStringList partes = lista.split(u',');
    return partes.contains(buscado);
}

Respuesta InterpretarRespuesta(Marca Tipo, const QString &Texto)
{
    using namespace tramas_fichaje;
    Respuesta r;
    if (Texto.isEmpty())
        return r;
    // Only an answer that is nothing but the ACK counts; an ACK among other bytes goes on to the
    // search for a frame.
    if (Tipo == Marca::Otra && EsReconocimiento(Texto)) {
        r.tipo = Respuesta::Tipo::Vacia;
        return r;
    }
    const QString &inicio = Tipo == Marca::Dorlet ? kInicioDorlet : kInicioOtra;
    r.tipo = Respuesta::Tipo::Invalida;
    r.motivo = QStringLiteral("respuesta sin trama");
    // Counted once for the whole answer and lent to each attempt, so many false starts do not
    // repeat the count.
    const std::vector<int> bits =
        Tipo == Marca::Dorlet ? bitsAcumulados(Texto) : std::vector<int>();
    // A failed start moves on by one character only, so a cut frame or noise that resembles a
    // start does not hide the sound frame behind it. If none is sound, the reason of the last
    // start remains.
    for (qsizetype i = Texto.indexOf(inicio); i >= 0; i = Texto.indexOf(inicio, i + 1)) {
        Respuesta trama = Tipo == Marca::Dorlet ? tramaDorlet(Texto, i, bits) : tramaOtra(Texto, i);
        if (trama.tipo != Respuesta::Tipo::Invalida)
            return trama;
        r.motivo = trama.motivo;
    }
    return r;
}

bool RespuestaCompleta(Marca Tipo, const QString &Texto)
{
    const Respuesta::Tipo tipo = InterpretarRespuesta(Tipo, Texto).tipo;
    return tipo == Respuesta::Tipo::Vacia || tipo == Respuesta::Tipo::Mensaje;
}

std::optional<Lectura> LeerRegistroLectura(const QString &Mensaje, QString *Motivo)
{
    using namespace tramas_fichaje;
    // Motivo may be null, and it is written only on failure, so the caller must look at the result
    // first.
    const auto fallo = [Motivo](const char *texto) {
        if (Motivo)
            *Motivo = QString::fromUtf8(texto);
        return std::nullopt;
    };
    const QStringList campos = Mensaje.split(u';');
    if (campos.size() < 3 || campos.size() > 12)
        return fallo("el registro no tiene los campos de una lectura");
    // value() gives an empty text past the end of the list, so a field left off reads like an
    // empty one and becomes null or "".
    const auto campo = [&campos](int i) { return campos.value(i); };

    Lectura l;
    const QString tipo = campo(0);
    if (tipo == QLatin1String("E"))
        l.TipoMarcaje = marcajes::kLecturaIndefinida;
    else if (tipo == QLatin1String("P"))
        l.TipoMarcaje = marcajes::kLecturaProduccion;
    else if (tipo == QLatin1String("F"))
        l.TipoMarcaje = marcajes::kLecturaFabricacion;
    else if (tipo == QLatin1String("I"))
        l.TipoMarcaje = marcajes::kIncidencia;
    else
        return fallo("tipo de lectura desconocido");

    QVariant operario;
    // leerEntero takes an empty text as null and succeeds, so the required operator is tested for
    // emptiness first.
    if (campo(1).isEmpty() || !leerEntero(campo(1), 5, 1, 32767, operario))
        return fallo("código de operario no válido");
    l.CodigoOperario = operario.toInt();

    const QString momento = campo(2);
    if (momento.size() != 14 || !soloCifras(momento))
        return fallo("fecha u hora no válidas");
    const QDate dia(momento.left(4).toInt(), momento.mid(4, 2).toInt(), momento.mid(6, 2).toInt());
    const QTime hora(momento.mid(8, 2).toInt(), momento.mid(10, 2).toInt(),
                     momento.mid(12, 2).toInt());
    // The digits alone do not make a date: 20250230 or an hour of 24 gets this far and is refused
    // here.
    if (!dia.isValid() || !hora.isValid() || dia.year() < 1900)
        return fallo("fecha u hora no válidas");
    l.Fecha = plat::DateTime::fromDate(dia);
    l.Hora = plat::DateTime::encodeTime(hora.hour(), hora.minute(), hora.second());

    if (!leerEntero(campo(3), 5, 0, 32767, l.CodigoIncidencia) ||
        !leerEntero(campo(4), 10, 0, 2147483647, l.NumeroOrden) ||
        !leerEntero(campo(5), 5, 0, 32767, l.NumeroSecuencia))
        return fallo("incidencia, orden o secuencia no válidas");
    if (!leerCodigo(campo(6), 8, l.CodigoProceso) || !leerCodigo(campo(7), 20, l.UnidadInterna) ||
        !leerCodigo(campo(11), 1, l.GradoAvance))
        return fallo("centro, unidad o grado de avance no válidos");
    if (!leerPiezas(campo(8), l.PiezasBuenas) || !leerPiezas(campo(9), l.PiezasDefectuosas) ||
        !leerPiezas(campo(10), l.PiezasRecuperables))
        return fallo("piezas no válidas");
    return l;
}

QString EscribirRegistroLectura(const Lectura &Lectura)
{
    QString tipo = QStringLiteral("E");
    if (Lectura.TipoMarcaje == marcajes::kLecturaProduccion)
        tipo = QStringLiteral("P");
    else if (Lectura.TipoMarcaje == marcajes::kLecturaFabricacion)
        tipo = QStringLiteral("F");
    else if (Lectura.TipoMarcaje == marcajes::kIncidencia)
        tipo = QStringLiteral("I");
    // A null becomes an empty field, which LeerRegistroLectura turns back into a null; zero is
    // written as "0" and stays distinct.
    const auto numero = [](const QVariant &v) {
        return v.isNull() ? QString() : QString::number(v.toLongLong());
    };
    const QDateTime momento(Lectura.Fecha.date(), Lectura.Hora.time());
    // All twelve fields are written even when the last are empty, so each keeps its position.
    return QStringList{tipo,
                       QString::number(Lectura.CodigoOperario),
                       momento.toString(QStringLiteral("yyyyMMddHHmmss")),
                       numero(Lectura.CodigoIncidencia),
                       numero(Lectura.NumeroOrden),
                       numero(Lectura.NumeroSecuencia),
                       Lectura.CodigoProceso,
                       Lectura.UnidadInterna,
                       tramas_fichaje::textoPiezas(Lectura.PiezasBuenas),
                       tramas_fichaje::textoPiezas(Lectura.PiezasDefectuosas),
                       tramas_fichaje::textoPiezas(Lectura.PiezasRecuperables),
                       Lectura.GradoAvance}
        .join(u';');
}

} // namespace terminales_fichaje
