// The writing of stock movements: the numbered INSERT with its retry on a clash, the reading of
// a stored movement and the deletion of a movement with its fellow serial rows.
//
// A movement's number is the highest in use plus one, skipping the numbers that other stations
// have taken and not yet committed. Those stations may be in the middle of a long stock pass
// (a back-dated movement rewrites every later row of its article): were a station to take the
// same number, its INSERT would wait on the database's key until that pass ends and then clash.
// So the number is taken by the company database's function fnBrelto_NumeroMovimientoLibre in
// a short step of its own: on PostgreSQL it reads the highest number and takes the first one
// above it that no open transaction holds (a lock of the transaction on the number, released at
// its end); on SQLite, whose one writer at a time has seen every committed row, it is the
// highest plus one.
#include "movimientos_almacen_internos.h"

#include "data/database.h"
#include "data/sesion_empresa.h"

#include "sql/connection.h"
#include "sql/extra_functions.h"
#include "sql/sql_error.h"
#include "sql/transaction.h"

#include "base/errors.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

namespace movimientos_almacen {

namespace escritura {

const QString kInsert = QStringLiteral(
    "INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, "
    "CodigoAlmacen, Cantidad, Precio, Importe, NumeroDocumento, LineaDocumento, NumeroLote, "
    "Version, FechaCaducidad, Observaciones, Ubicacion, Auto) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, 'SI')");

QVariant fecha(plat::DateTime Valor)
{
    return QVariant::fromValue(Valor);
}

QVariantList valoresInsert(const DatosMovimiento &m)
{
    return {0,
            m.CodigoArticulo,
            fecha(m.Fecha),
            fecha(m.Hora),
            m.TipoMovimiento,
            m.CodigoCuenta,
            m.CodigoAlmacen,
            m.Cantidad,
            m.Precio,
            m.Importe,
            m.NumeroDocumento,
            m.LineaDocumento,
            m.NumeroLote,
            m.Version,
            fecha(m.FechaCaducidad),
            m.Observaciones,
            m.Ubicacion};
}

const QString kSentenciaNumeroLibre =
    QStringLiteral("SELECT dbo.fnBrelto_NumeroMovimientoLibre(?)");

// The next number for a row: the reserving function's, or SentenciaMaximo's highest plus one.
int siguienteNumero(plat::sql::Connection &Conexion, const QString &SentenciaMaximo)
{
    if (SentenciaMaximo.isEmpty()) {
        const plat::sql::Result r =
            Conexion.execute(kSentenciaNumeroLibre, {Conexion.currentCatalog()});
        return r.rowCount() > 0 ? r.value(0, 0).toInt() : 0;
    }
    const plat::sql::Result maximo = Conexion.execute(SentenciaMaximo);
    return (maximo.rowCount() > 0 && !maximo.value(0, 0).isNull() ? maximo.value(0, 0).toInt()
                                                                  : 0) +
           1;
}

// Writes one row under the next free number; returns it. Throws for any failure but a clash on
// the number, and for the last clash.
int grabarFila(plat::sql::Connection &Conexion, const DatosMovimiento &Fila,
               const QString &SentenciaMaximo, int &Intentos)
{
    QVariantList valores = valoresInsert(Fila);
    for (int intento = 1;; ++intento) {
        ++Intentos;
        // 0: every number above the highest was held by another station (a clash).
        const int numero = siguienteNumero(Conexion, SentenciaMaximo);
        valores[0] = numero;
        try {
            if (numero > 0) {
                Conexion.execute(kInsert, valores);
                return numero;
            }
        } catch (const plat::sql::SqlError &error) {
            if (error.kind() != plat::sql::SqlError::Kind::DuplicateKey)
                throw;
            // A duplicate of another unique key is no clash on the number: a new number would
            // not cure it.
            if (Conexion
                    .execute(QStringLiteral("SELECT Numero FROM MOVIMTO WHERE Numero = ?"),
                             {numero})
                    .rowCount() == 0) {
                throw;
            }
        }
        if (intento >= kIntentosNumeroMovimiento) {
            throw plat::Error(
                QStringLiteral("Otros puestos han ocupado el número de movimiento %1 veces "
                               "seguidas; inténtelo de nuevo.")
                    .arg(kIntentosNumeroMovimiento));
        }
        // Another station took the number at the same moment: wait a moment at random so that
        // the two do not meet again, and read the highest number anew.
        QThread::msleep(QRandomGenerator::global()->bounded(1, 3 + std::min(intento, 20)));
    }
}

} // namespace escritura

void registrarNumeracionMovimientos()
{
    static std::once_flag registrada;
    std::call_once(registrada, [] {
        plat::sql::ExtraFunction f;
        f.name = QStringLiteral("fnBrelto_NumeroMovimientoLibre");
        f.argumentCount = 1;
        // The argument (the catalog) only scopes PostgreSQL's locks to the company.
        f.sqliteQuery = QStringLiteral(
            "SELECT coalesce(max(Numero), 0) + 1 + 0 * coalesce(length(?1), 0) FROM MOVIMTO");
        // The locks are the transaction's: a number stays taken until the row written under it
        // is committed (or its transaction rolled back, which frees it again).
        f.postgresDefinition =
            QStringLiteral(
                "CREATE OR REPLACE FUNCTION fnBrelto_NumeroMovimientoLibre(p_catalogo text) "
                "RETURNS "
                "double precision LANGUAGE plpgsql VOLATILE AS $body$ DECLARE n integer; k "
                "integer; "
                "BEGIN SELECT coalesce(max(Numero), 0) INTO n FROM MOVIMTO; FOR k IN 1..%1 LOOP IF "
                "pg_try_advisory_xact_lock(hashtext('MOVIMTO.Numero ' || p_catalogo), n + k) THEN "
                "RETURN n + k; END IF; END LOOP; RETURN 0; END $body$")
                .arg(kNumerosOcupadosSeguidos);
        plat::sql::registerExtraFunction(f);
    });
}

using escritura::fecha;

plat::sql::Connection &conexion()
{
    return Sesion().Conexion();
}

QString comportamientoArticulo(plat::sql::Connection &Conexion, const QString &CodigoArticulo)
{
    const plat::sql::Result r = Conexion.execute(
        QStringLiteral("SELECT TOP 1 Comportamiento FROM ARTICULO WHERE Codigo = ?"),
        {CodigoArticulo});
    return r.rowCount() > 0 ? r.value(0, 0).toString().trimmed() : QString();
}

bool articuloConNumerosSerie(plat::sql::Connection &Conexion, const QString &CodigoArticulo)
{
    const plat::sql::Result r = Conexion.execute(
        QStringLiteral("SELECT TOP 1 ControlNumerosSerie FROM ARTICULO WHERE Codigo = ?"),
        {CodigoArticulo});
    return r.rowCount() > 0 && r.value(0, 0).toString().trimmed() == QLatin1String("SI");
}

ResultadoGrabacion GrabarMovimientos(plat::sql::Connection &Conexion,
                                     const std::vector<DatosMovimiento> &Filas,
                                     const QString &SentenciaMaximo)
{
    ResultadoGrabacion resultado;
    std::vector<int> numeros;
    const auto grabar = [&] {
        for (const DatosMovimiento &fila : Filas)
            numeros.push_back(
                escritura::grabarFila(Conexion, fila, SentenciaMaximo, resultado.Intentos));
    };
    try {
        // One row with a number read as the highest needs no transaction of its own: its
        // INSERT is all or nothing. A reserved number is held by the transaction that writes it.
        if (Filas.size() == 1 && !Conexion.inTransaction() && !SentenciaMaximo.isEmpty())
            grabar();
        else
            plat::sql::runInTransaction(Conexion, grabar);
    } catch (const std::exception &error) {
        resultado.Motivo = QString::fromUtf8(error.what());
        return resultado;
    }
    resultado.Correcto = true;
    resultado.Numeros = std::move(numeros);
    return resultado;
}

bool leerMovimiento(plat::sql::Connection &Conexion, int Numero, DatosMovimiento &Movimiento)
{
    const plat::sql::Result r = Conexion.execute(
        QStringLiteral("SELECT CodigoArticulo, Fecha, Hora, TipoMovimiento, CodigoCuenta, "
                       "CodigoAlmacen, Cantidad, Precio, Importe, NumeroDocumento, "
                       "LineaDocumento, NumeroLote, FechaCaducidad, Version, Observaciones, "
                       "Ubicacion FROM MOVIMTO WHERE Numero = ?"),
        {Numero});
    if (r.rowCount() == 0)
        return false;
    const auto texto = [&r](int c) { return r.value(0, c).toString(); };
    const auto instante = [&r](int c) {
        return r.value(0, c).isNull() ? plat::DateTime() : r.value(0, c).value<plat::DateTime>();
    };
    Movimiento.CodigoArticulo = texto(0);
    Movimiento.Fecha = instante(1);
    Movimiento.Hora = instante(2);
    Movimiento.TipoMovimiento = texto(3);
    Movimiento.CodigoCuenta = r.value(0, 4).toInt();
    Movimiento.CodigoAlmacen = texto(5);
    Movimiento.Cantidad = r.value(0, 6).toDouble();
    Movimiento.Precio = r.value(0, 7).toDouble();
    Movimiento.Importe = r.value(0, 8).toDouble();
    Movimiento.NumeroDocumento = r.value(0, 9).toInt();
    Movimiento.LineaDocumento = r.value(0, 10).toInt();
    Movimiento.NumeroLote = texto(11);
    Movimiento.FechaCaducidad = instante(12);
    Movimiento.Version = texto(13);
    Movimiento.Observaciones = texto(14);
    Movimiento.Ubicacion = texto(15);
    return true;
}

Borrado borrarMovimiento(plat::sql::Connection &Conexion, int Numero, bool SerialesActivos)
{
    Borrado borrado;
    DatosMovimiento m;
    if (!leerMovimiento(Conexion, Numero, m))
        return borrado;
    borrado.Encontrado = true;
    borrado.Comportamiento = comportamientoArticulo(Conexion, m.CodigoArticulo);
    const bool seriales =
        SerialesActivos &&
        (m.TipoMovimiento == QLatin1String("EOF") || m.TipoMovimiento == QLatin1String("EDF")) &&
        std::trunc(m.Cantidad) != 0 && articuloConNumerosSerie(Conexion, m.CodigoArticulo);

    const auto clave = [&m](const QString &Almacen, const QString &Lote, const QString &Version,
                            const QString &Ubicacion) {
        return ClaveRegeneracion{m.CodigoArticulo, Almacen, Lote,   Version,
                                 Ubicacion,        m.Fecha, m.Hora, 0};
    };
    borrado.Claves.push_back(clave(m.CodigoAlmacen, m.NumeroLote, m.Version, m.Ubicacion));

    // The serial rows of one recording share its document line and moment; the article and
    // the type keep another article's rows, or the other type's, of that line out.
    const QString condicionSerie =
        QStringLiteral(" FROM MOVIMTO WHERE NumeroDocumento = ? AND LineaDocumento = ? AND "
                       "Fecha = ? AND Hora = ? AND CodigoArticulo = ? AND TipoMovimiento = ?");
    const QVariantList valoresSerie = {m.NumeroDocumento, m.LineaDocumento, fecha(m.Fecha),
                                       fecha(m.Hora),     m.CodigoArticulo, m.TipoMovimiento};
    plat::sql::runInTransaction(Conexion, [&] {
        if (seriales) {
            const plat::sql::Result r = Conexion.execute(
                QStringLiteral("SELECT DISTINCT CodigoAlmacen, NumeroLote, Version, Ubicacion") +
                    condicionSerie,
                valoresSerie);
            for (int f = 0; f < r.rowCount(); ++f) {
                const ClaveRegeneracion c =
                    clave(r.value(f, 0).toString(), r.value(f, 1).toString(),
                          r.value(f, 2).toString(), r.value(f, 3).toString());
                const bool repetida = std::any_of(borrado.Claves.cbegin(), borrado.Claves.cend(),
                                                  [&c](const ClaveRegeneracion &o) {
                                                      return o.CodigoAlmacen == c.CodigoAlmacen &&
                                                             o.NumeroLote == c.NumeroLote &&
                                                             o.Version == c.Version &&
                                                             o.Ubicacion == c.Ubicacion;
                                                  });
                if (!repetida)
                    borrado.Claves.push_back(c);
            }
        }
        Conexion.execute(QStringLiteral("DELETE FROM MOVIMTO WHERE Numero = ?"), {Numero});
        if (seriales)
            Conexion.execute(QStringLiteral("DELETE") + condicionSerie, valoresSerie);
    });
    return borrado;
}

} // namespace movimientos_almacen
