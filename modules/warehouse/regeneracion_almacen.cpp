// The regeneration of running stocks and average price.
//
// Every MOVIMTO row carries the state of stock just after it: the running stocks of its article,
// warehouse, lot, version and location, and the article's moving average price. A movement
// recorded, changed or deleted at some moment changes that state for every later row of the
// article, so the pass below rewrites them, in the order (Fecha, Hora, Numero):
//
//   1. The start state is the state after the latest row before the moment: one query, with a
//      sub-select per dimension that takes part.
//   2. The rows from the start of the moment's day on are read once, in order, one at a time
//      (Connection::forEachRow: on SQLite straight from the engine, no row kept). Rows of that
//      day that the start state already accounts for are passed over, but still feed the sums
//      of the day's inventory counts, which are worked out from the rows read instead of queried.
//   3. Each row from the start on gets its new values from the carried state as it is read; the
//      values of the rows that change are kept in one list of numbers per column, and written
//      back when the reading ends by an UPDATE joined with the lists (Numero, values). A
//      dimension whose stock the pass does not carry (its control off, or no value of it given)
//      keeps every row's stored stock, so its columns are neither read nor written. On
//      PostgreSQL that is one UPDATE for the whole pass, joined with the company database's
//      table function fnBrelto_FilasRegeneradas, which pairs one list of numbers per column
//      (Numero, then each written column), bound as typed arrays; the UPDATE reaches the article's
//      rows from the pass's day by their index, in the order they lie, and matches them with
//      the lists by hashing Numero, and writes only the columns that change in some row. On
//      SQLite, in the program's own process, the rows go in batches of bound values, which it
//      reads faster than it parses lists.
//
// The whole pass is one transaction holding the article's turn among writers, so two stations
// back-dating movements of one article end as if one had come after the other, and a failure
// anywhere leaves every row as it was before the pass.
#include "modulo_almacen.h"

#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_maquina.h"
#include "data/database.h"
#include "data/sesion_empresa.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "sql/connection.h"
#include "sql/extra_functions.h"
#include "sql/number_array.h"
#include "sql/row_view.h"
#include "sql/transaction.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <bit>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace regeneracion_almacen {

constexpr double kUnSegundo = 1.0 / 86400.0;

// The columns of the rows read, in the order of the SELECT; those of the lot, version and
// location follow, read only when the pass carries their stock (see Lectura).
enum Columna {
    cNumero,
    cFecha,
    cHora,
    cTipo,
    cAlmacen,
    cCantidad,
    cPrecio,
    cImporte,
    cPrecioMedio,
    cStockArticulo,
    cStockAlmacen,
    cFijas,
};

// The values an UPDATE may write, after its Numero; the first five always, each dimension's
// stock when the pass carries it.
const char *const kColumnasEscritas[] = {"Cantidad",     "Precio",         "Importe",
                                         "PrecioMedio",  "StockArticulo",  "StockAlmacen",
                                         "StockVersion", "StockUbicacion", "StockLote"};
constexpr int kValoresPorFila = 10;
constexpr int kSiempreEscritas = 5;
// The written columns as bits over kColumnasEscritas.
constexpr unsigned kEscritasSiempre = (1u << kSiempreEscritas) - 1;
// The batch sizes on SQLite: a pass writes as many full batches as it can, then the rest by
// smaller ones, so that only these few statement texts are ever prepared (a compound SELECT
// takes at most 500 terms).
constexpr int kLotes[] = {250, 50, 10, 1};

// The SET list of the written columns.
QString asignaciones(unsigned Escritas)
{
    QString texto;
    for (int c = 0; c < kValoresPorFila - 1; ++c) {
        if (!(Escritas & (1u << c)))
            continue;
        if (!texto.isEmpty())
            texto += QStringLiteral(", ");
        texto += QStringLiteral("M.%1 = V.%1").arg(QLatin1String(kColumnasEscritas[c]));
    }
    return texto;
}

// One UPDATE of n rows: MOVIMTO joined with a list of (Numero, written values).
QString actualizacion(int n, unsigned Escritas)
{
    thread_local QHash<quint64, QString> cache;
    const quint64 clave = quint64(Escritas) << 32 | quint64(n);
    const auto it = cache.constFind(clave);
    if (it != cache.constEnd())
        return *it;
    QString lista;
    for (int i = 0; i < n; ++i) {
        lista += i == 0 ? QStringLiteral("SELECT CAST(? AS INT) AS Numero")
                        : QStringLiteral(" UNION ALL SELECT CAST(? AS INT)");
        for (int c = 0; c < kValoresPorFila - 1; ++c) {
            if (!(Escritas & (1u << c)))
                continue;
            lista += QStringLiteral(", CAST(? AS FLOAT)");
            if (i == 0)
                lista += QStringLiteral(" AS ") + QLatin1String(kColumnasEscritas[c]);
        }
    }
    const QString texto = QStringLiteral("UPDATE M SET %1 FROM MOVIMTO M INNER JOIN (%2) V ON "
                                         "M.Numero = V.Numero")
                              .arg(asignaciones(Escritas), lista);
    cache.insert(clave, texto);
    return texto;
}

// The UPDATE of the changed rows: MOVIMTO joined with the rows of the lists given (Numero, then
// one list per column of kColumnasEscritas), over the rows the pass read (the article's, from
// the day it starts): the engine reaches them as the plain UPDATE of the article would, in the
// order they lie, and matches them with the lists by Numero as a set.
QString actualizacion(unsigned Escritas)
{
    return QStringLiteral("UPDATE M SET %1 FROM MOVIMTO M INNER JOIN "
                          "dbo.fnBrelto_FilasRegeneradas(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) V ON "
                          "M.Numero = V.Numero WHERE M.CodigoArticulo = ? AND M.Fecha >= ?")
        .arg(asignaciones(Escritas));
}

double redondeo6(double Valor)
{
    return RedondearDecimales(Valor, 6);
}

double finito(double Valor)
{
    return std::isfinite(Valor) ? Valor : 0.0;
}

// A dimension of the pass: the value given and whether its running column takes part.
struct Dimension
{
    QString Valor;
    bool Activa = false; // given and controlled
    double Stock = 0;    // carried
};

// What a row holds in a written column, or what the pass writes there: a number or NULL.
struct Valor
{
    double Numero = 0; // 0 for NULL
    bool Nulo = true;

    friend bool operator==(const Valor &A, const Valor &B)
    {
        return A.Nulo == B.Nulo && (A.Nulo || A.Numero == B.Numero);
    }
};

Valor valorDe(double Numero)
{
    return {Numero, false};
}

// A row of the pass as read: what its rules need, and what it holds now in each column of
// kColumnasEscritas (NULL where the column is not read).
struct Fila
{
    int Numero = 0;
    double Fecha = 0; // as stored
    double Hora = 0;  // its time of day
    // Trimmed; empty for a dimension whose value is not read.
    QString Tipo, Almacen, Lote, Version, Ubicacion;
    Valor Guardado[kValoresPorFila - 1];

    double cantidad() const { return Guardado[0].Numero; }
    double precio() const { return Guardado[1].Numero; }
    double importe() const { return Guardado[2].Numero; }
    double stockAlmacen() const { return Guardado[5].Numero; }
};

// The latest running stock of each warehouse among the rows seen so far; a warehouse not seen is
// sought among the article's rows before the first row read.
class UltimoStockAlmacen
{
public:
    UltimoStockAlmacen(plat::sql::Connection &Conexion, const QString &Articulo,
                       plat::DateTime Desde)
        : m_conexion(Conexion)
        , m_articulo(Articulo)
        , m_desde(Desde)
    {}

    void anotar(const QString &Almacen, double Stock)
    {
        if (!Almacen.isEmpty())
            m_ultimo.insert(Almacen, Stock);
    }

    double antes(const QString &Almacen)
    {
        const auto it = m_ultimo.constFind(Almacen);
        if (it != m_ultimo.constEnd())
            return *it;
        const plat::sql::Result r = m_conexion.execute(
            QStringLiteral("SELECT TOP 1 StockAlmacen FROM MOVIMTO WHERE CodigoArticulo = ? AND "
                           "CodigoAlmacen = ? AND Fecha < ? ORDER BY Fecha DESC, Hora DESC, "
                           "Numero DESC"),
            {m_articulo, Almacen, QVariant::fromValue(m_desde)});
        const double stock = r.rowCount() > 0 ? r.value(0, 0).toDouble() : 0.0;
        m_ultimo.insert(Almacen, stock);
        return stock;
    }

private:
    plat::sql::Connection &m_conexion;
    QString m_articulo;
    plat::DateTime m_desde;
    QHash<QString, double> m_ultimo;
};

// The sums of the inventory rows of one day (and of one moment of it) seen so far.
struct InventarioDia
{
    double Dia = -1;
    double Total = 0;
    QHash<QString, double> PorAlmacen, PorLote, PorVersion, PorUbicacion;
    double Momento = -1;
    QHash<QString, double> AlmacenMomento; // by warehouse, rows of this exact moment

    // Resets the sums when the row starts another day or moment.
    void situar(double Fecha, double Hora)
    {
        if (Fecha != Dia) {
            Dia = Fecha;
            Total = 0;
            PorAlmacen.clear();
            PorLote.clear();
            PorVersion.clear();
            PorUbicacion.clear();
            Momento = -1;
        }
        if (Hora != Momento) {
            Momento = Hora;
            AlmacenMomento.clear();
        }
    }
};

// The rows to write, kept as one list of numbers per column (Numero, then the values of each
// written column in the same order) while the pass reads, and sent when it ends (on SQLite
// nothing is written while the pass's SELECT steps through the same rows): on PostgreSQL by one
// statement that fnBrelto_FilasRegeneradas pairs the lists for, on SQLite by batches of bound
// values.
class Escritura
{
public:
    Escritura(plat::sql::Connection &Conexion, unsigned Escritas, const QString &Articulo,
              double Dia)
        : m_conexion(Conexion)
        , m_unaSentencia(Conexion.engine() == plat::sql::Engine::PostgreSQL)
        , m_escritas(Escritas)
        , m_porFila(1 + std::popcount(Escritas))
        , m_articulo(Articulo)
        , m_dia(Dia)
    {}

    // The row's values in the order of kColumnasEscritas, of which those of the written
    // columns go; Cambiadas says which of those columns (bits over kColumnasEscritas) differ
    // from what the row holds.
    void anadir(int Numero, const Valor (&Valores)[kValoresPorFila - 1], unsigned Cambiadas)
    {
        m_cambiadas |= Cambiadas;
        m_listas[0].append(Numero);
        for (int c = 0; c < kValoresPorFila - 1; ++c) {
            if (!(m_escritas & (1u << c)))
                continue;
            const Valor &v = Valores[c];
            if (v.Nulo)
                m_listas[c + 1].appendNull();
            else
                m_listas[c + 1].append(v.Numero);
        }
    }

    void enviar()
    {
        const qsizetype filas = m_listas[0].size();
        if (filas == 0)
            return;
        if (!m_unaSentencia) {
            enviarLotes(filas);
        } else {
            // Only the columns that change in some row are written: the others would be set to
            // what every row holds already. Their lists go empty.
            const unsigned escritas = m_escritas & m_cambiadas;
            QVariantList valores;
            valores.reserve(kValoresPorFila + 2);
            for (int c = 0; c < kValoresPorFila; ++c) {
                if (c > 0 && !(escritas & (1u << (c - 1))))
                    m_listas[c].clear();
                valores.append(QVariant::fromValue(m_listas[c]));
            }
            valores << m_articulo << QVariant::fromValue(plat::DateTime(m_dia));
            comprobar(m_conexion.execute(actualizacion(escritas), valores), filas);
        }
        for (plat::sql::NumberArray &lista : m_listas)
            lista.clear();
        m_cambiadas = 0;
    }

private:
    // As many full batches as there are, then the rest by smaller ones.
    void enviarLotes(qsizetype Filas)
    {
        qsizetype desde = 0;
        QVariantList valores;
        for (int lote : kLotes) {
            while (Filas - desde >= lote) {
                valores.clear();
                valores.reserve(lote * m_porFila);
                for (qsizetype f = desde; f < desde + lote; ++f) {
                    valores.append(int(m_listas[0].value(f)));
                    for (int c = 0; c < kValoresPorFila - 1; ++c) {
                        if (!(m_escritas & (1u << c)))
                            continue;
                        const plat::sql::NumberArray &lista = m_listas[c + 1];
                        valores.append(lista.isNull(f) ? QVariant(QMetaType::fromType<double>())
                                                       : QVariant(lista.value(f)));
                    }
                }
                comprobar(m_conexion.execute(actualizacion(lote, m_escritas), valores), lote);
                desde += lote;
            }
        }
    }

    static void comprobar(const plat::sql::Result &R, qsizetype Filas)
    {
        if (R.rowsAffected >= 0 && R.rowsAffected != Filas) {
            throw plat::Error(QStringLiteral("Un movimiento ha desaparecido mientras se "
                                             "recalculaban los stocks."));
        }
    }

    plat::sql::Connection &m_conexion;
    const bool m_unaSentencia;
    const unsigned m_escritas;
    const qsizetype m_porFila;
    const QString m_articulo;
    const double m_dia;
    // Numero, then one list per column of kColumnasEscritas.
    plat::sql::NumberArray m_listas[kValoresPorFila] = {
        plat::sql::NumberArray(plat::sql::NumberArray::Type::Integer)};
    unsigned m_cambiadas = 0;
};

bool esAlgunoDe(const QString &Tipo, std::initializer_list<const char *> Tipos)
{
    for (const char *t : Tipos) {
        if (Tipo == QLatin1String(t))
            return true;
    }
    return false;
}

// The SELECT of the pass's rows: the fixed columns, then the lot's, version's and location's
// value and stock when the pass carries that dimension; -1 for a column not read.
struct Lectura
{
    QString Texto;
    int Lote = -1, StockLote = -1, Version = -1, StockVersion = -1, Ubicacion = -1,
        StockUbicacion = -1;
    unsigned Escritas = kEscritasSiempre;

    Lectura(const Dimension &Almacen, const Dimension &Lote_, const Dimension &Version_,
            const Dimension &Ubicacion_)
    {
        Texto = QStringLiteral("SELECT Numero, Fecha, Hora, TipoMovimiento, CodigoAlmacen, "
                               "Cantidad, Precio, Importe, PrecioMedio, StockArticulo, "
                               "StockAlmacen");
        int siguiente = cFijas;
        const auto anadir = [&](const Dimension &D, const char *ColumnaValor, const char *Stock,
                                int &IndiceValor, int &IndiceStock, int Escrita) {
            if (!D.Activa)
                return;
            Texto +=
                QStringLiteral(", %1, %2").arg(QLatin1String(ColumnaValor), QLatin1String(Stock));
            IndiceValor = siguiente++;
            IndiceStock = siguiente++;
            Escritas |= 1u << Escrita;
        };
        if (Almacen.Activa)
            Escritas |= 1u << 5;
        anadir(Version_, "Version", "StockVersion", Version, StockVersion, 6);
        anadir(Ubicacion_, "Ubicacion", "StockUbicacion", Ubicacion, StockUbicacion, 7);
        anadir(Lote_, "NumeroLote", "StockLote", Lote, StockLote, 8);
        Texto += QStringLiteral(" FROM MOVIMTO WHERE CodigoArticulo = ? AND Fecha >= ? ORDER BY "
                                "Fecha, Hora, Numero");
    }
};

// A row of the pass as the SELECT of Lectura_ gives it.
Fila filaDe(const plat::sql::RowView &R, const Lectura &Lectura_)
{
    // The columns of kColumnasEscritas in the SELECT (-1: not read).
    const int guardadas[kValoresPorFila - 1] = {cCantidad,
                                                cPrecio,
                                                cImporte,
                                                cPrecioMedio,
                                                cStockArticulo,
                                                cStockAlmacen,
                                                Lectura_.StockVersion,
                                                Lectura_.StockUbicacion,
                                                Lectura_.StockLote};
    Fila f;
    f.Numero = int(R.integer(cNumero));
    f.Fecha = R.dateTime(cFecha).value();
    f.Hora = R.dateTime(cHora).timePart().value();
    f.Tipo = R.text(cTipo).trimmed();
    f.Almacen = R.text(cAlmacen).trimmed();
    if (Lectura_.Lote >= 0)
        f.Lote = R.text(Lectura_.Lote).trimmed();
    if (Lectura_.Version >= 0)
        f.Version = R.text(Lectura_.Version).trimmed();
    if (Lectura_.Ubicacion >= 0)
        f.Ubicacion = R.text(Lectura_.Ubicacion).trimmed();
    for (int c = 0; c < kValoresPorFila - 1; ++c) {
        if (guardadas[c] >= 0 && !R.isNull(guardadas[c]))
            f.Guardado[c] = valorDe(R.number(guardadas[c]));
    }
    return f;
}

// The pass from the start state over the rows of the article from the start of the moment's
// day, taken one by one as the SELECT gives them in (Fecha, Hora, Numero) order.
void recorrer(plat::sql::Connection &Conexion, const TMDAlmacen::ControlesStock &Controles,
              const QString &Articulo, Dimension &Almacen, Dimension &Lote, Dimension &Version,
              Dimension &Ubicacion, double S, double P, std::optional<int> NumeroPrevio,
              double FechaPrevia, double Dia, double Hora, int Actual)
{
    const Lectura lectura(Almacen, Lote, Version, Ubicacion);
    const bool inventarioPorAlmacen =
        Controles.Almacenes && !Controles.Lotes && !Controles.Versiones && !Controles.Ubicaciones;
    const bool inventarioPorDimension =
        Controles.Lotes || Controles.Versiones || Controles.Ubicaciones;
    UltimoStockAlmacen ultimoAlmacen(Conexion, Articulo, plat::DateTime(Dia));
    InventarioDia inventario;
    Escritura escritura(Conexion, lectura.Escritas, Articulo, Dia);
    // Whether the rows of the start day that the start state accounts for are behind: the pass
    // begins right after the start state's own row, or at the first row past them.
    bool empezada = false;

    // One row; false when the rows after it are right already.
    const auto pasar = [&](const Fila &f) -> bool {
        const int numero = f.Numero;
        const QString &tipo = f.Tipo;
        const QString &almacen = f.Almacen;
        // Values of dimensions the pass does not carry are not read: their sums are not asked.
        const QString &lote = f.Lote;
        const QString &version = f.Version;
        const QString &ubicacion = f.Ubicacion;
        const double q = f.cantidad();
        const bool esInventario = tipo == QLatin1String("I");

        bool antesDelInicio = !empezada;
        if (!empezada) {
            if (NumeroPrevio && numero == *NumeroPrevio) {
                empezada = true;
            } else if (f.Fecha != Dia || f.Fecha != FechaPrevia ||
                       (Actual != 0 && numero == Actual) || (Actual == 0 && f.Hora >= Hora)) {
                empezada = true;
                antesDelInicio = false;
            }
        }

        inventario.situar(f.Fecha, f.Hora);
        bool almacenYaContado = false;
        if (esInventario) {
            almacenYaContado = inventario.AlmacenMomento.contains(almacen);
            inventario.Total += q;
            inventario.PorAlmacen[almacen] += q;
            inventario.PorLote[lote] += q;
            inventario.PorVersion[version] += q;
            inventario.PorUbicacion[ubicacion] += q;
            inventario.AlmacenMomento[almacen] += q;
        }

        if (antesDelInicio) {
            ultimoAlmacen.anotar(almacen, f.stockAlmacen());
            return true;
        }

        const bool enAlmacen = Almacen.Activa && almacen == Almacen.Valor;
        const bool enLote = Lote.Activa && lote == Lote.Valor;
        const bool enVersion = Version.Activa && version == Version.Valor;
        const bool enUbicacion = Ubicacion.Activa && ubicacion == Ubicacion.Valor;

        double precio = f.precio();
        double importe = f.importe();
        double medio = P;
        double stock = S;
        // The change of every flagged dimension stock, or the value it is set to (inventory).
        double cambio = 0;
        std::optional<double> stockAlmacenFijado, stockLoteFijado, stockVersionFijado,
            stockUbicacionFijado;

        if (esAlgunoDe(tipo, {"EC", "EI", "EOF", "R"})) {
            stock = S + q;
            cambio = q;
            if (S + q <= 0)
                medio = P;
            else if (S < 0)
                medio = precio;
            else
                medio = finito((S * P + importe) / (S + q));
        } else if (esAlgunoDe(tipo, {"EDE", "EDV", "ET"})) {
            precio = P;
            importe = P * q;
            stock = S + q;
            cambio = q;
        } else if (esAlgunoDe(tipo, {"EDF"})) {
            // price and amount kept; no stock changes
        } else if (esAlgunoDe(tipo, {"EEX", "SEX"})) {
            precio = P;
            importe = P * q;
        } else if (esAlgunoDe(tipo, {"SDC"})) {
            stock = S - q;
            cambio = -q;
            if (S - q <= 0 || S * P - importe <= 0)
                medio = P;
            else if (S < 0)
                medio = precio;
            else
                medio = finito((S * P - importe) / (S - q));
        } else if (esAlgunoDe(tipo, {"SDF", "SI", "SOF", "ST", "SV"})) {
            precio = P;
            importe = P * q;
            stock = S - q;
            cambio = -q;
        } else if (esInventario) {
            medio = redondeo6(precio);
            if (inventarioPorDimension) {
                stock = inventario.Total;
                stockAlmacenFijado = inventario.PorAlmacen.value(almacen);
                stockLoteFijado = inventario.PorLote.value(lote);
                stockVersionFijado = inventario.PorVersion.value(version);
                stockUbicacionFijado = inventario.PorUbicacion.value(ubicacion);
            } else if (inventarioPorAlmacen) {
                // The count replaces what the warehouse held: once per warehouse and moment,
                // and a row without a warehouse replaces nothing.
                const double anterior =
                    almacen.isEmpty() || almacenYaContado ? 0.0 : ultimoAlmacen.antes(almacen);
                stock = S - anterior + q;
                stockAlmacenFijado = inventario.AlmacenMomento.value(almacen);
            } else {
                stock = q;
            }
        }
        // Any other code changes nothing: the row takes the carried state.

        // A dimension not flagged keeps what the row holds (Guardada, an index of Guardado).
        const auto dimension = [&](bool Marcada, Dimension &D, const std::optional<double> &Fijado,
                                   int Guardada) -> Valor {
            if (!Marcada)
                return f.Guardado[Guardada];
            D.Stock = Fijado ? *Fijado : D.Stock + cambio;
            return valorDe(redondeo6(D.Stock));
        };
        const Valor vAlmacen = dimension(enAlmacen, Almacen, stockAlmacenFijado, 5);
        const Valor vVersion = dimension(enVersion, Version, stockVersionFijado, 6);
        const Valor vUbicacion = dimension(enUbicacion, Ubicacion, stockUbicacionFijado, 7);
        const Valor vLote = dimension(enLote, Lote, stockLoteFijado, 8);
        S = stock;
        P = medio;
        ultimoAlmacen.anotar(almacen, vAlmacen.Numero);

        // The values of the written columns, in the order of kColumnasEscritas.
        const Valor nuevos[kValoresPorFila - 1] = {
            valorDe(redondeo6(q)),
            valorDe(redondeo6(precio)),
            valorDe(RedondearDecimalesDefecto(importe)),
            valorDe(redondeo6(medio)),
            valorDe(redondeo6(stock)),
            vAlmacen,
            vVersion,
            vUbicacion,
            vLote,
        };
        // A row that already holds its values is left alone: rewriting it would change nothing
        // but cost a new row version on engines that keep them.
        unsigned cambiadas = 0;
        for (int c = 0; c < kValoresPorFila - 1; ++c) {
            if ((lectura.Escritas & (1u << c)) && !(f.Guardado[c] == nuevos[c]))
                cambiadas |= 1u << c;
        }
        if (cambiadas != 0)
            escritura.anadir(numero, nuevos, cambiadas);

        // A defective-goods entry changes no stock: the rows after it are right already.
        return !(Actual != 0 && numero == Actual && EsMovimientoDefectuosas(tipo));
    };

    Conexion.forEachRow(lectura.Texto, {Articulo, QVariant::fromValue(plat::DateTime(Dia))},
                        [&](const plat::sql::RowView &R) { return pasar(filaDe(R, lectura)); });
    escritura.enviar();
}

// Gives the SQL layer fnBrelto_FilasRegeneradas, for both engines.
void registrarFuncionRegeneracion();

} // namespace regeneracion_almacen

void TMDAlmacen::RegistrarFuncionRegeneracion()
{
    static std::once_flag registrada;
    std::call_once(registrada, regeneracion_almacen::registrarFuncionRegeneracion);
}

namespace regeneracion_almacen {

void registrarFuncionRegeneracion()
{
    // Its arguments are lists of numbers (plat::sql::NumberArray): the rows' Numero, then the
    // values of each column of kColumnasEscritas, position by position; the list of a column not
    // written is empty (its values are null). On PostgreSQL they arrive as typed arrays in
    // binary form, read without any text. The function is not inlined (STRICT keeps it apart)
    // and says it gives many rows: the plan of the UPDATE, which the server keeps for the
    // statement after a few runs, then joins by hashing whatever the number of rows, where an
    // inlined unnest of parameters counts 10 rows in the kept plan and looks each row up by
    // Numero (several times slower for a long pass). Its rows are kept by the server while the
    // UPDATE reads them: with its own work_mem they stay in memory (with the server's default,
    // 100,000 rows went to a temporary file). It is PL/pgSQL, which holds each list taken apart
    // once (an array with nulls included) and gives the rows by position in one go: 100,000 rows
    // of six lists in a third of the time of an SQL function over unnest, which hands its rows
    // over one at a time. The earlier definition, which took the lists as text, is dropped: its
    // name with untyped arguments would be ambiguous beside this one.
    plat::sql::ExtraFunction f;
    f.name = QStringLiteral("fnBrelto_FilasRegeneradas");
    f.argumentCount = kValoresPorFila;
    f.columns = QStringList{QStringLiteral("Numero")};
    QString sqlite = QStringLiteral("SELECT CAST(n.value AS INTEGER)");
    QString argumentosPg = QStringLiteral("p_numero integer[]");
    QString columnasPg = QStringLiteral("Numero integer");
    QString filasPg = QStringLiteral("p_numero[i]");
    QString anterior = QStringLiteral("text");
    for (int c = 0; c < kValoresPorFila - 1; ++c) {
        const QString columna = QLatin1String(kColumnasEscritas[c]);
        f.columns.append(columna);
        sqlite +=
            QStringLiteral(", CAST(json_extract(?%1, '$[' || n.key || ']') AS REAL)").arg(c + 2);
        argumentosPg += QStringLiteral(", p_%1 double precision[]").arg(c + 1);
        columnasPg += QStringLiteral(", %1 double precision").arg(columna);
        filasPg += QStringLiteral(", p_%1[i]").arg(c + 1);
        anterior += QStringLiteral(", text");
    }
    f.sqliteQuery = sqlite + QStringLiteral(" FROM json_each(?1) n");
    f.postgresDefinition =
        QStringLiteral("DROP FUNCTION IF EXISTS fnBrelto_FilasRegeneradas(%1); CREATE OR REPLACE "
                       "FUNCTION fnBrelto_FilasRegeneradas(%2) RETURNS TABLE (%3) LANGUAGE plpgsql "
                       "IMMUTABLE STRICT ROWS 100000 SET work_mem = '64MB' AS $body$ BEGIN RETURN "
                       "QUERY SELECT %4 FROM generate_series(1, cardinality(p_numero)) i; END "
                       "$body$")
            .arg(anterior, argumentosPg, columnasPg, filasPg);
    plat::sql::registerExtraFunction(f);
}

} // namespace regeneracion_almacen

TMDAlmacen::ControlesStock TMDAlmacen::ControlesStockActuales() const
{
    ControlesStock controles;
    controles.Almacenes = ParametroActivo(QStringLiteral("ControlAlmacenes"));
    controles.Lotes = ParametroActivo(QStringLiteral("ControlNumeroLote"));
    controles.Versiones = ParametroActivo(QStringLiteral("ControlVersion"));
    controles.Ubicaciones = ParametroActivo(QStringLiteral("ControlUbicaciones"));
    return controles;
}

void TMDAlmacen::RegenerarStocks(plat::sql::Connection &Conexion, const ControlesStock &Controles,
                                 const AlcanceRegeneracion &Alcance)
{
    using namespace regeneracion_almacen;
    const QString &CodigoArticulo = Alcance.CodigoArticulo;
    const int NumeroMovimientoActual = Alcance.NumeroMovimientoActual;
    // Joins the caller's transaction, else runs in one of its own; never tried again here.
    plat::sql::runInTransaction(Conexion, [&] {
        // The article's turn: another station's pass over the same article waits until this
        // transaction ends, and then reads what it wrote.
        Conexion.serializeTransaction(QStringLiteral("MOVIMTO ") + CodigoArticulo);

        const double dia = std::floor(Alcance.Fecha.value());
        const double hora = Alcance.Hora.timePart().value();
        Dimension almacen{Alcance.CodigoAlmacen,
                          Controles.Almacenes && !Alcance.CodigoAlmacen.isEmpty()};
        Dimension lote{Alcance.NumeroLote, Controles.Lotes && !Alcance.NumeroLote.isEmpty()};
        Dimension version{Alcance.Version, Controles.Versiones && !Alcance.Version.isEmpty()};
        Dimension ubicacion{Alcance.Ubicacion,
                            Controles.Ubicaciones && !Alcance.Ubicacion.isEmpty()};

        // The state after the latest row before the moment (one second before Hora). "Fecha <=
        // ?" says no more than the rest, and lets the engine start its backward reading of the
        // article's index at the moment's day instead of at the article's last row.
        const QString antes =
            QStringLiteral("CodigoArticulo = ? AND Fecha <= ? AND Numero <> ? AND (Fecha < ? OR "
                           "(Fecha = ? AND Hora < ?))");
        const QVariantList valoresAntes = {CodigoArticulo,
                                           QVariant::fromValue(plat::DateTime(dia)),
                                           NumeroMovimientoActual,
                                           QVariant::fromValue(plat::DateTime(dia)),
                                           QVariant::fromValue(plat::DateTime(dia)),
                                           QVariant::fromValue(plat::DateTime(hora - kUnSegundo))};
        QString columnas = QStringLiteral("StockArticulo, PrecioMedio, Fecha, Numero");
        QVariantList valores;
        const auto subconsulta = [&](const Dimension &D, const char *Campo, const char *Stock) {
            if (!D.Activa)
                return;
            columnas += QStringLiteral(", (SELECT TOP 1 %1 FROM MOVIMTO WHERE %2 = ? AND %3 "
                                       "ORDER BY Fecha DESC, Hora DESC, Numero DESC)")
                            .arg(QLatin1String(Stock), QLatin1String(Campo), antes);
            valores << D.Valor << valoresAntes;
        };
        subconsulta(almacen, "CodigoAlmacen", "StockAlmacen");
        subconsulta(lote, "NumeroLote", "StockLote");
        subconsulta(version, "Version", "StockVersion");
        subconsulta(ubicacion, "Ubicacion", "StockUbicacion");
        valores << valoresAntes;
        const plat::sql::Result previo = Conexion.execute(
            QStringLiteral("SELECT TOP 1 %1 FROM MOVIMTO WHERE %2 ORDER BY Fecha DESC, Hora DESC, "
                           "Numero DESC")
                .arg(columnas, antes),
            valores);

        double S = 0, P = 0, fechaPrevia = 0;
        std::optional<int> numeroPrevio;
        if (previo.rowCount() > 0) {
            S = previo.value(0, 0).toDouble();
            P = redondeo6(previo.value(0, 1).toDouble());
            fechaPrevia = previo.value(0, 2).value<plat::DateTime>().value();
            numeroPrevio = previo.value(0, 3).toInt();
            int columna = 4;
            for (Dimension *d : {&almacen, &lote, &version, &ubicacion}) {
                if (d->Activa)
                    d->Stock = previo.value(0, columna++).toDouble();
            }
        }
        recorrer(Conexion, Controles, CodigoArticulo, almacen, lote, version, ubicacion, S, P,
                 numeroPrevio, fechaPrevia, dia, hora, NumeroMovimientoActual);
    });
}

bool TMDAlmacen::RegeneraMovimientos(const AlcanceRegeneracion &Alcance, const QString &Opciones)
{
    if (TieneExtension(QStringLiteral("RegeneraMovimientos")))
        return true;
    const QString &CodigoArticulo = Alcance.CodigoArticulo;
    if (CodigoArticulo.isEmpty())
        return false;
    const plat::WaitCursor reloj;
    try {
        AlcanceRegeneracion alcance = Alcance;
        if (Opciones.contains(QLatin1String("DesdeUltimoInventario"))) {
            alcance.Fecha = FechaUltimoInventario(CodigoArticulo, plat::now());
            alcance.Hora = HoraInventario(CodigoArticulo, alcance.Fecha);
        }
        RegenerarStocks(Sesion().Conexion(), ControlesStockActuales(), alcance);
        return true;
    } catch (const plat::Error &error) {
        MensajeAviso(QStringLiteral("No se han podido recalcular los stocks del artículo %1: los "
                                    "movimientos quedan como estaban.\n%2")
                         .arg(CodigoArticulo, error.message()));
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("No se han podido recalcular los stocks del artículo %1: los "
                                    "movimientos quedan como estaban.\n%2")
                         .arg(CodigoArticulo, QString::fromUtf8(error.what())));
    }
    return false;
}

QString TMDAlmacen::RegeneraMovimientos(const QString &Datos, const QString &Opciones)
{
    const plat::WaitCursor reloj;
    // Each article once, from its earliest date, in the order of its first line.
    QStringList articulos;
    QHash<QString, double> desde;
    const QStringList lineas = Datos.split(QRegularExpression(QStringLiteral("\r?\n")));
    for (const QString &linea : lineas) {
        const QStringList partes = linea.split(u'|');
        const QString articulo = partes.value(0).trimmed();
        if (articulo.isEmpty())
            continue;
        plat::DateTime fecha;
        if (!plat::regional::tryStrToDate(partes.value(1).trimmed(), fecha))
            fecha = plat::DateTime();
        if (!desde.contains(articulo)) {
            articulos.append(articulo);
            desde.insert(articulo, fecha.value());
        } else if (fecha.value() < desde.value(articulo)) {
            desde.insert(articulo, fecha.value());
        }
    }
    for (const QString &articulo : std::as_const(articulos)) {
        const plat::DateTime fecha(desde.value(articulo));
        plat::sql::Result combinaciones;
        try {
            combinaciones = Sesion().Conexion().execute(
                QStringLiteral(
                    "SELECT DISTINCT M.CodigoArticulo, M.CodigoAlmacen, M.NumeroLote, M.Version, "
                    "M.Ubicacion FROM MOVIMTO M INNER JOIN ARTICULO A ON A.Codigo = "
                    "M.CodigoArticulo WHERE M.CodigoArticulo = ? AND M.Fecha >= ? AND NOT "
                    "(M.TipoMovimiento = 'I' AND M.Cantidad = 0) AND (A.Comportamiento IS NULL "
                    "OR A.Comportamiento NOT IN ('Sin Movimientos', 'Sin Stock')) ORDER BY "
                    "M.CodigoArticulo, M.CodigoAlmacen"),
                {articulo, QVariant::fromValue(fecha)});
        } catch (const plat::Error &error) {
            MensajeAviso(QStringLiteral("No se han podido recalcular los stocks del artículo "
                                        "%1.\n%2")
                             .arg(articulo, error.message()));
            continue;
        }
        for (int f = 0; f < combinaciones.rowCount(); ++f) {
            const AlcanceRegeneracion alcance{articulo,
                                              combinaciones.value(f, 1).toString().trimmed(),
                                              combinaciones.value(f, 2).toString().trimmed(),
                                              combinaciones.value(f, 3).toString().trimmed(),
                                              combinaciones.value(f, 4).toString().trimmed(),
                                              fecha,
                                              plat::DateTime(),
                                              0};
            RegeneraMovimientos(alcance, Opciones);
        }
    }
    return QString();
}
