/*
 * Turns text into digit groups by exclusive-or with a six-letter key, and turns the decimal groups
 * back into text. Writing and reading take their key character from the same helper, so both pair
 * a position with the same letter. The key is a single value shared by the whole program, so text
 * must be read back under the key it was written with.
 */
#include "clave_almacenada.h"

#include "base/errors.h"

#include <algorithm>

namespace clave_almacenada {

// Handed out by reference, so that FijarClaveEncriptacionOKT can assign to it.
QString &almacenadaActual()
{
    static QString clave = kClaveEncriptacionOKTDefecto;
    return clave;
}

// The key's code unit paired with the text's position (counting from 0).
char16_t almacenadaCaracter(qsizetype posicion)
{
    // Position 0 takes index 1, position 4 takes index 5 and position 5 wraps round to index 0.
    // The index can reach 5, so a shorter key would be read past its end.
    return almacenadaActual().at((posicion + 1) % 6).unicode();
}

} // namespace clave_almacenada

QString ClaveEncriptacionOKT()
{
    return clave_almacenada::almacenadaActual();
}

void FijarClaveEncriptacionOKT(const QString &Clave)
{
    if (Clave.isEmpty()) {
        clave_almacenada::almacenadaActual() = kClaveEncriptacionOKTDefecto;
        return;
    }
    // Checked in full before the assignment, so a rejected key leaves the current one in force.
    const bool valida = Clave.size() == 6 && std::all_of(Clave.begin(), Clave.end(), [](QChar c) {
                            return c >= u'a' && c <= u'z';
                        });
    if (!valida)
        throw plat::Error(QStringLiteral(
            "La clave de encriptación debe tener seis letras minúsculas sin acentos."));
    clave_almacenada::almacenadaActual() = Clave;
}

QString EncriptarTexto(const QString &Texto, const QString &Opciones)
{
    const bool hex = Opciones.contains(QStringLiteral("HEX"));
    QString resultado;
    resultado.reserve(Texto.size() * 3);
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        const uint codigo = Texto.at(i).unicode() ^ clave_almacenada::almacenadaCaracter(i);
        // Padding sets a least width, not a fixed one: code 8 becomes "008" or "08", while 1000
        // keeps its four decimal digits.
        resultado += hex ? QString::number(codigo, 16).toUpper().rightJustified(2, u'0')
                         : QString::number(codigo).rightJustified(3, u'0');
    }
    return resultado;
}

QString DesencriptarTextoOKT(const QString &Texto)
{
    QString resultado;
    const qsizetype grupos = Texto.size() / 3;
    resultado.reserve(grupos);
    for (qsizetype i = 0; i < grupos; ++i) {
        bool ok = false;
        const int numero = Texto.mid(i * 3, 3).toInt(&ok);
        resultado += QChar(char16_t((ok ? numero : 0) ^ clave_almacenada::almacenadaCaracter(i)));
    }
    return resultado;
}
