// The numbered append shared by the Terminal's marks, the readings collected from clocking
// terminals and the marks made from them.
#include "alta_numerada.h"

#include "sql/connection.h"
#include "sql/result.h"
#include "sql/sql_error.h"
#include "sql/transaction.h"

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

// One attempt: Escribir writes the row and gives its number. A clash on the key leaves nothing
// written (and an open transaction as it was).
template <typename F> Paso intentar(F &&Escribir, ResultadoAltaNumerada &Resultado)
{
    try {
        Resultado.Numero = Escribir();
        return Paso::Escrito;
    } catch (const plat::sql::SqlError &error) {
        if (error.kind() == plat::sql::SqlError::Kind::DuplicateKey)
            return Paso::Choque;
        Resultado.Motivo = error.message();
        Resultado.Fallo = std::current_exception();
    } catch (const std::exception &error) {
        Resultado.Motivo = QString::fromUtf8(error.what());
        Resultado.Fallo = std::current_exception();
    }
    return Paso::Fallo;
}

// The append: the turn named after SentenciaNumero, then attempts of Escribir while they clash.
template <typename F>
ResultadoAltaNumerada alta(plat::sql::Connection &Conexion, const QString &SentenciaNumero,
                           int MaximoIntentos, F &&Escribir)
{
    ResultadoAltaNumerada resultado;
    // The turn is taken before the number is read: the number read is then the one the
    // previous holder left, and the INSERT does not clash with another station taking turns (a
    // lock of the transaction on the server, queued in order; on SQLite the transaction's
    // write lock). A writer that does not take turns may still clash, and is waited for a
    // moment at random.
    Paso paso = Paso::Choque;
    try {
        plat::sql::Transaction transaccion(Conexion);
        Conexion.serializeTransaction(QStringLiteral("AltaNumerada ") + SentenciaNumero);
        while (paso == Paso::Choque && resultado.Intentos < std::max(MaximoIntentos, 1)) {
            if (resultado.Intentos > 0) {
                QThread::msleep(
                    QRandomGenerator::global()->bounded(1, 4 + std::min(resultado.Intentos, 20)));
            }
            ++resultado.Intentos;
            paso = intentar(Escribir, resultado);
        }
        if (paso == Paso::Escrito)
            transaccion.commit();
        else
            transaccion.rollback();
    } catch (const std::exception &error) {
        // The transaction's guard has rolled back what was its own. An append that failed while
        // taking its turn made its one attempt all the same.
        resultado.Intentos = std::max(resultado.Intentos, 1);
        resultado.Numero = 0;
        resultado.Motivo = QString::fromUtf8(error.what());
        resultado.Fallo = std::current_exception();
        return resultado;
    }
    if (paso != Paso::Escrito)
        resultado.Numero = 0;
    if (paso == Paso::Choque)
        resultado.Motivo.clear();
    return resultado;
}

} // namespace alta_numerada

ResultadoAltaNumerada AltaNumerada(plat::sql::Connection &Conexion, const QString &SentenciaNumero,
                                   const QString &SentenciaAlta, QVariantList Valores,
                                   int MaximoIntentos)
{
    return alta_numerada::alta(Conexion, SentenciaNumero, MaximoIntentos, [&] {
        const int numero = Conexion.execute(SentenciaNumero).value(0, 0).toInt() + 1;
        Valores[0] = numero;
        Conexion.execute(SentenciaAlta, Valores);
        return numero;
    });
}

QString SentenciaAltaNumerada(const QString &Tabla, const QStringList &Columnas)
{
    QString columnas = QStringLiteral("Numero");
    QString valores = QStringLiteral("(SELECT ISNULL(MAX(Numero), 0) + 1 FROM ") + Tabla + u')';
    for (const QString &columna : Columnas) {
        columnas += QStringLiteral(", ") + columna;
        valores += QStringLiteral(", ?");
    }
    return QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + columnas +
           QStringLiteral(") OUTPUT INSERTED.Numero VALUES (") + valores + u')';
}

ResultadoAltaNumerada AltaNumeradaEnUnaSentencia(plat::sql::Connection &Conexion,
                                                 const QString &SentenciaNumero,
                                                 const QString &SentenciaAlta,
                                                 const QVariantList &Valores, int MaximoIntentos)
{
    return alta_numerada::alta(Conexion, SentenciaNumero, MaximoIntentos, [&] {
        const plat::sql::Result fila = Conexion.execute(SentenciaAlta, Valores);
        if (fila.rowCount() != 1 || fila.value(0, 0).toInt() <= 0) {
            throw plat::sql::SqlError(plat::sql::SqlError::Kind::Other,
                                      QStringLiteral("La sentencia no ha devuelto el número "
                                                     "del registro."));
        }
        return fila.value(0, 0).toInt();
    });
}
