#include "canal_texto.h"

namespace canal_texto {

// One line up: ESC 'j' with the value 36, in 216ths of an inch.
constexpr char RetrocesoLinea[] = {27, 'j', '$'};
constexpr char AvanceLinea = 10;
constexpr char RetornoCarro = 13;
// A raw block carries at most 65535 bytes (its count is 16 bits): a move is cut to what fits in
// one block, 21845 reverse feeds or 65535 line feeds, far beyond any sheet or roll.
constexpr qsizetype MaximoBytesBloque = 65535;

QChar LetraSinAcento(QChar Letra)
{
    switch (Letra.unicode()) {
    case u'á':
        return u'a';
    case u'é':
        return u'e';
    case u'í':
        return u'i';
    case u'ó':
        return u'o';
    case u'ú':
        return u'u';
    case u'Á':
        return u'A';
    case u'É':
        return u'E';
    case u'Í':
        return u'I';
    case u'Ó':
        return u'O';
    case u'Ú':
        return u'U';
    case u'ñ':
        return u'n';
    case u'Ñ':
        return u'N';
    default:
        return Letra.unicode() < 127 ? Letra : QChar(u' ');
    }
}

} // namespace canal_texto

QString QuitarAcentos(const QString &Texto)
{
    QString Resultado;
    Resultado.reserve(Texto.size());
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        // A character outside the basic plane is two code units and becomes one blank.
        if (Texto.at(i).isHighSurrogate() && i + 1 < Texto.size() &&
            Texto.at(i + 1).isLowSurrogate()) {
            ++i;
        }
        Resultado.append(canal_texto::LetraSinAcento(Texto.at(i)));
    }
    return Resultado;
}

QByteArray BytesTextoImpresora(const QString &Texto)
{
    // After QuitarAcentos every character is below 127, so each is one byte of the printer's
    // code page whatever that page is.
    const QString Plano = QuitarAcentos(Texto);
    QByteArray Bytes;
    Bytes.reserve(Plano.size());
    for (const QChar Letra : Plano) {
        Bytes.append(static_cast<char>(Letra.unicode()));
    }
    return Bytes;
}

QList<QByteArray> ColocarLineaModoTexto(int LineaDestino, int &PosYModoTexto,
                                        const QString &TextoLinea)
{
    QByteArray Movimiento;
    if (LineaDestino <= PosYModoTexto) {
        const qsizetype Retrocesos =
            qMin(qsizetype(PosYModoTexto) - LineaDestino,
                 canal_texto::MaximoBytesBloque / qsizetype(sizeof canal_texto::RetrocesoLinea));
        Movimiento.reserve(Retrocesos * qsizetype(sizeof canal_texto::RetrocesoLinea));
        for (qsizetype i = 0; i < Retrocesos; ++i) {
            Movimiento.append(canal_texto::RetrocesoLinea, sizeof canal_texto::RetrocesoLinea);
        }
    } else {
        Movimiento.fill(canal_texto::AvanceLinea, qMin(qsizetype(LineaDestino) - PosYModoTexto,
                                                       canal_texto::MaximoBytesBloque));
    }
    PosYModoTexto = LineaDestino;
    return {Movimiento, BytesTextoImpresora(TextoLinea), QByteArray(1, canal_texto::RetornoCarro)};
}
