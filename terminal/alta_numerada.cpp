// The numbered append shared by the Terminal's marks, the readings collected from clocking
// terminals and the marks made from them.
#include "alta_numerada.h"

#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <exception>

namespace alta_numerada {

enum class Paso {
    Escrito,
    Choque,
    Fallo,
};

// One attempt: the next number and the INSERT. A clash on the key leaves nothing written (and
// an open transaction as it was).
Paso intentar(plat::sql::Connection &Conexion, const QString &SentenciaNumero,
              const QString &SentenciaAlta, QVariantList &Valores, ResultadoAltaNumerada &Resultado)
{
    try {
        const int numero = Conexion.execute(SentenciaNumero).value(0, 0).toInt() + 1;
        Valores[0] = numero;
        Conexion.execute(SentenciaAlta, Valores);
        Resultado.Numero = numero;
        return Paso::Escrito;
    } catch (const plat::sql::SqlError &error) {
        if (error.kind() == plat::sql::SqlError::Kind::DuplicateKey)
            return Paso::Choque;
        Resultado.Motivo = error.message();
    } catch (const std::exception &error) {
        Resultado.Motivo = QString::fromUtf8(error.what());
    }
    return Paso::Fallo;
}

} // namespace alta_numerada

ResultadoAltaNumerada AltaNumerada(plat::sql::Connection &Conexion, const QString &SentenciaNumero,
                                   const QString &SentenciaAlta, QVariantList Valores,
                                   int MaximoIntentos)
{
    using namespace alta_numerada;
    ResultadoAltaNumerada resultado;
    resultado.Intentos = 1;
    // Most appends meet no other station: the number is read and written at once.
    Paso paso = intentar(Conexion, SentenciaNumero, SentenciaAlta, Valores, resultado);
    if (paso != Paso::Choque)
        return resultado;

    // Another station took the number. From here on the append waits for its turn among the
    // stations that clashed (a lock of the transaction on the server, queued in order; on
    // SQLite the transaction itself), so they follow each other instead of clashing again; a
    // writer that does not take turns may still clash, and is waited for a moment at random.
    const bool propia = !Conexion.inTransaction();
    try {
        if (propia)
            Conexion.beginTransaction();
        Conexion.serializeTransaction(QStringLiteral("AltaNumerada ") + SentenciaNumero);
        while (paso == Paso::Choque && resultado.Intentos < MaximoIntentos) {
            ++resultado.Intentos;
            paso = intentar(Conexion, SentenciaNumero, SentenciaAlta, Valores, resultado);
            if (paso == Paso::Choque) {
                QThread::msleep(
                    QRandomGenerator::global()->bounded(1, 4 + std::min(resultado.Intentos, 20)));
            }
        }
        if (propia) {
            if (paso == Paso::Escrito)
                Conexion.commit();
            else
                Conexion.rollback();
        }
    } catch (const std::exception &error) {
        if (propia && Conexion.inTransaction()) {
            try {
                Conexion.rollback();
            } catch (const std::exception &) {
                // The connection is gone: nothing was committed.
            }
        }
        resultado.Numero = 0;
        resultado.Motivo = QString::fromUtf8(error.what());
        return resultado;
    }
    if (paso == Paso::Choque)
        resultado.Motivo.clear();
    return resultado;
}
