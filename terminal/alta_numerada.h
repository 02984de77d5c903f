#pragma once

#include "sql/connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <exception>

// The append of a numbered row as every station writes marks and readings: its number is the
// highest in use plus one, and the row is written by one INSERT with bound values. The append
// first takes its turn among the stations appending to the same table
// (Connection::serializeTransaction, in a transaction of its own or in the caller's), so that
// stations finishing at the same moment queue on the server and each reads the number the one
// before it wrote, instead of reading the same number, clashing and trying again. A writer that
// does not take turns may still clash on the key: only a clash is tried again, up to
// MaximoIntentos attempts; any other failure ends the append at once. Inside the caller's
// transaction a clash leaves the transaction as it was (the SQL layer's rule), and the turn is
// held until the caller's transaction ends.
struct ResultadoAltaNumerada
{
    int Numero = 0;   // the number written; 0 when nothing was
    int Intentos = 0; // the attempts made
    QString Motivo;   // why nothing was written (empty after too many clashes)
    // The failure that ended the append (none after too many clashes), for a caller that tells
    // failures apart by their kind.
    std::exception_ptr Fallo;
};

// SentenciaNumero gives the highest number in use ("SELECT MAX(Numero) FROM T"); SentenciaAlta
// is the INSERT whose first parameter is the number, Valores[0] its place (overwritten).
ResultadoAltaNumerada AltaNumerada(plat::sql::Connection &Conexion, const QString &SentenciaNumero,
                                   const QString &SentenciaAlta, QVariantList Valores,
                                   int MaximoIntentos = 1000);

// The INSERT of a row of Tabla that numbers it itself: Numero is the table's highest plus one
// (1 in an empty table), read inside the statement, and the statement's one row gives it back.
// Its parameters are the values of Columnas, in order.
QString SentenciaAltaNumerada(const QString &Tabla, const QStringList &Columnas);
// The same append with such an INSERT (SentenciaAltaNumerada): one statement instead of two.
// Valores are the values of its columns, without the number. SentenciaNumero names the turn, as
// for AltaNumerada: given the same text, appends of both forms to a table queue together.
ResultadoAltaNumerada AltaNumeradaEnUnaSentencia(plat::sql::Connection &Conexion,
                                                 const QString &SentenciaNumero,
                                                 const QString &SentenciaAlta,
                                                 const QVariantList &Valores,
                                                 int MaximoIntentos = 1000);
