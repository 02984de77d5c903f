// The numbered append shared by the Terminal's marks, the readings collected from clocking
// terminals and the marks made from them.
#include "alta_numerada.h"

#include "sql/connection.h"
#include "sql/sql_error.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <exception>

ResultadoAltaNumerada AltaNumerada(plat::sql::Connection &Conexion, const QString &SentenciaNumero,
                                   const QString &SentenciaAlta, QVariantList Valores,
                                   int MaximoIntentos)
{
    ResultadoAltaNumerada resultado;
    resultado.Intentos = 1;
    while (resultado.Intentos <= MaximoIntentos) {
        try {
            const int numero = Conexion.execute(SentenciaNumero).value(0, 0).toInt() + 1;
            Valores[0] = numero;
            Conexion.execute(SentenciaAlta, Valores);
            resultado.Numero = numero;
            return resultado;
        } catch (const plat::sql::SqlError &error) {
            if (error.kind() != plat::sql::SqlError::Kind::DuplicateKey) {
                resultado.Motivo = error.message();
                return resultado;
            }
            // Another station took the number: a short random pause keeps the stations that
            // clashed from clashing again on the next one.
            ++resultado.Intentos;
            QThread::msleep(
                QRandomGenerator::global()->bounded(1, 4 + std::min(resultado.Intentos, 20)));
        } catch (const std::exception &error) {
            resultado.Motivo = QString::fromUtf8(error.what());
            return resultado;
        }
    }
    resultado.Intentos = MaximoIntentos;
    return resultado;
}
