// Average and last prices of the warehouse module on each engine: the latest movement's average
// with the standard cost behind it, and the last purchase price from the receipt line.
#include "almacen_db_test_support.h"

#include "sql/sql_error.h"
#include "testing/test_support.h"

// No test here writes ARTICULO: the expected 7.5 (standard cost) and 6.25 (purchase price) rest on
// the article data already in place for A1.
class PreciosAlmacenDb : public AlmacenDbTest
{
protected:
    // A receipt with one line: number, line, rate, quantities, price, discounts.
    void lineaEntrada(int Registro, int Linea, double Cambio, double Cantidad, double Cantidad2,
                      double Precio, double Dto1, double Dto2, double Dto3)
    {
        // Header and line go in together because the price query joins them. Each call adds a
        // header, so a second call with the same Registro would duplicate it and not just add a
        // line.
        ejecutar({QStringLiteral("INSERT INTO ENTRADA (NumeroRegistro, Cambio) VALUES (%1, %2)")
                      .arg(Registro)
                      .arg(Cambio),
                  QStringLiteral("INSERT INTO LENTRADA (NumeroRegistro, Linea, Cantidad, "
                                 "Cantidad2, Precio, Dto1, Dto2, Dto3) VALUES (%1, %2, %3, %4, "
                                 "%5, %6, %7, %8)")
                      .arg(Registro)
                      .arg(Linea)
                      .arg(Cantidad)
                      .arg(Cantidad2)
                      .arg(Precio)
                      .arg(Dto1)
                      .arg(Dto2)
                      .arg(Dto3)});
    }

    // A purchase entry of A1: number, day, supplier, its own price, receipt and line.
    void compra(int Numero, const char *Dia, int Proveedor, double Precio, int Registro, int Linea)
    {
        // Registro and Linea become the document number and line by which UltimoPrecioCompra finds
        // the receipt. The time is fixed, so two purchases of one day are told apart by Numero
        // alone.
        mov(Numero, "EC", Dia, "08:00", 1,
            QStringLiteral("CodigoCuenta, Precio, NumeroDocumento, LineaDocumento"),
            QStringLiteral("%1, %2, %3, %4").arg(Proveedor).arg(Precio).arg(Registro).arg(Linea));
    }
};

TEST_P(PreciosAlmacenDb, ElPrecioMedioEsElDeLaUltimaFilaYSinEllaElEstandar)
{
    EXPECT_DOUBLE_EQ(almacen->PrecioMedio(QStringLiteral("A1")), 0);
    EXPECT_DOUBLE_EQ(almacen->PrecioMedioFecha(QStringLiteral("A1"), dia(2026, 3, 1)), 7.5);
    mov(1, "EC", "2026-03-01", "08:00", 1, QStringLiteral("PrecioMedio"), QStringLiteral("2"));
    // One day and time: the higher number is the later.
    mov(3, "EC", "2026-03-02", "23:00", 1, QStringLiteral("PrecioMedio"), QStringLiteral("4"));
    // Number 2 goes in after number 3, so picking the last row inserted would give 3 instead of
    // the expected 4.
    mov(2, "EC", "2026-03-02", "23:00", 1, QStringLiteral("PrecioMedio"), QStringLiteral("3"));
    mov(4, "EC", "2026-03-03", "08:00", 1, QStringLiteral("PrecioMedio"), QStringLiteral("0"));
    // The latest row holds 0 and PrecioMedio returns it as it is; the older 4 is not sought.
    EXPECT_DOUBLE_EQ(almacen->PrecioMedio(QStringLiteral("A1")), 0);
    // The date asked for has no time, yet the 23:00 rows of that day count, and the row of the 3rd
    // does not.
    EXPECT_DOUBLE_EQ(almacen->PrecioMedioFecha(QStringLiteral("A1"), dia(2026, 3, 2)), 4);
    EXPECT_DOUBLE_EQ(almacen->PrecioMedioFecha(QStringLiteral("A1"), dia(2026, 3, 1)), 2);
    // A zero average falls back on the standard cost; before the first movement too.
    EXPECT_DOUBLE_EQ(almacen->PrecioMedioFecha(QStringLiteral("A1"), dia(2026, 3, 9)), 7.5);
    EXPECT_DOUBLE_EQ(almacen->PrecioMedioFecha(QStringLiteral("A1"), dia(2026, 2, 1)), 7.5);
    EXPECT_DOUBLE_EQ(almacen->PrecioMedio(QString()), 0);
}

TEST_P(PreciosAlmacenDb, ElUltimoPrecioDeCompraSaleDeLaLineaDeEntrada)
{
    struct Caso
    {
        const char *nombre;
        double cambio, cantidad, cantidad2, precio, dto1, dto2, dto3;
        const char *opciones;
        double esperado;
    };
    // The first two cases share one line, 10 less 10 % and 5 %, and differ only in the option:
    // 8.55 against 10. The last has a line price of 0, so the 9 of the movement comes back.
    const Caso casos[] = {
        {"descuentos", 1, 5, 0, 10, 10, 5, 0, "", 8.55},
        {"bruto", 1, 5, 0, 10, 10, 5, 0, "PrecioBruto", 10},
        {"segunda cantidad", 1, 12, 3, 10, 0, 0, 0, "", 40},
        {"cambio", 2, 5, 0, 10, 0, 0, 0, "", 20},
        {"cambio 0 cuenta como 1", 0, 5, 0, 10, 0, 0, 0, "", 10},
        {"línea a 0: el precio del movimiento", 1, 5, 0, 0, 0, 0, 0, "", 9},
    };
    for (const Caso &c : casos) {
        // Every case reuses movement 1 and receipt 100, so the rows of the case before must go
        // first.
        ejecutar({QStringLiteral("DELETE FROM MOVIMTO"), QStringLiteral("DELETE FROM ENTRADA"),
                  QStringLiteral("DELETE FROM LENTRADA")});
        lineaEntrada(100, 1, c.cambio, c.cantidad, c.cantidad2, c.precio, c.dto1, c.dto2, c.dto3);
        // The movement's price is 9, which no other case expects, so a lookup that missed the
        // receipt line would show.
        compra(1, "2026-03-01", 7, 9, 100, 1);
        EXPECT_NEAR(almacen->UltimoPrecioCompra(QStringLiteral("A1"), QLatin1String(c.opciones)),
                    c.esperado, 1e-9)
            << c.nombre;
    }
}

TEST_P(PreciosAlmacenDb, LaUltimaEntradaPorFechaProveedorYNumero)
{
    // No entry: the article's purchase price.
    EXPECT_DOUBLE_EQ(almacen->UltimoPrecioCompra(QStringLiteral("A1"), QString()), 6.25);
    // Rate 1, no second quantity and no discounts: the result is the line's price itself, 11 or
    // 12, which tells which receipt was used.
    lineaEntrada(100, 1, 1, 1, 0, 11, 0, 0, 0);
    lineaEntrada(200, 1, 1, 1, 0, 12, 0, 0, 0);
    compra(1, "2026-03-01", 7, 9, 100, 1);
    // One day and time: the higher number; its receipt line is gone, so its own price.
    compra(3, "2026-03-05", 8, 14, 300, 1);
    // Tied with number 3 on day and time but lower, so it must lose. If it were chosen the result
    // would be 12, from its receipt line.
    compra(2, "2026-03-05", 8, 13, 200, 1);
    EXPECT_DOUBLE_EQ(almacen->UltimoPrecioCompra(QStringLiteral("A1"), QString()), 14);
    // Supplier 7 has only the older entry. The 11 comes from receipt 100, not from the movement's
    // own 9.
    EXPECT_DOUBLE_EQ(
        almacen->UltimoPrecioCompra(QStringLiteral("A1"), plat::DateTime(), 7, QString()), 11);
    // The 4th leaves out both entries of the 5th.
    EXPECT_DOUBLE_EQ(almacen->UltimoPrecioCompra(QStringLiteral("A1"), dia(2026, 3, 4), QString()),
                     11);
    EXPECT_DOUBLE_EQ(almacen->UltimoPrecioCompra(QStringLiteral("A1"), dia(2026, 2, 1), QString()),
                     6.25);
    // A supplier without entries gets the article's general purchase price, not 0.
    EXPECT_DOUBLE_EQ(
        almacen->UltimoPrecioCompra(QStringLiteral("A1"), plat::DateTime(), 99, QString()), 6.25);
    // An empty article code returns before any query, so not even the article's purchase price is
    // tried.
    EXPECT_DOUBLE_EQ(almacen->UltimoPrecioCompra(QString(), QString()), 0);
    // The number is read from the movement alone, so 300 is returned although no such receipt
    // exists.
    EXPECT_EQ(almacen->UltimoDocumentoEntrada(QStringLiteral("A1")), 300);
    EXPECT_EQ(almacen->UltimoDocumentoEntrada(QStringLiteral("B2")), 0);
}

TEST_P(PreciosAlmacenDb, UnaSentenciaFallidaEsUnError)
{
    // With the table gone the first query of both methods fails. The error must reach the caller,
    // because a 0 would pass for a real price.
    ejecutar({QStringLiteral("DROP TABLE MOVIMTO")});
    EXPECT_THROW(almacen->PrecioMedio(QStringLiteral("A1")), plat::sql::SqlError);
    EXPECT_THROW(almacen->UltimoPrecioCompra(QStringLiteral("A1"), QString()), plat::sql::SqlError);
}

// The tests above are parameterised and need this instantiation to run; a new TEST_P of this class
// is covered by it too.
INSTANTIATE_FOR_ENGINES(PreciosAlmacenDb);
