// The regeneration of running stocks and average price on each engine: the worked cases of the
// average and of inventories, random histories against a full recompute written apart, two
// stations back-dating movements of one article at once, and a database that fails mid-pass.
#include "modulo_almacen.h"
#include "modulo_sistema_almacen.h"
#include "movimientos_almacen_internos.h"

#include "common/valores_servicios.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "services/bases_datos_db_test_support.h"

#include "base/datetime.h"
#include "base/scripted_presenter.h"
#include "sql/connection.h"
#include "sql/number_array.h"
#include "testing/test_support.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

namespace regeneracion_almacen_db_test {

// One stock movement as a test writes it (the running columns as stored before a pass).
struct Mov
{
    int Numero = 0;
    int Dia = 1;      // day of March 2026
    int Minuto = 600; // minute of the day
    QString Tipo;
    QString Almacen, Lote, Version, Ubicacion;
    double Cantidad = 0, Precio = 0, Importe = 0;
    // Stored running values: StockArticulo, PrecioMedio, StockAlmacen, StockLote,
    // StockVersion, StockUbicacion.
    double SA = 0, PM = 0, SAl = 0, SL = 0, SV = 0, SU = 0;
};

plat::DateTime fecha(int Dia)
{
    return plat::DateTime::encodeDate(2026, 3, Dia);
}

plat::DateTime hora(int Minuto)
{
    return plat::DateTime::encodeTime(Minuto / 60, Minuto % 60, 0);
}

QVariant texto(const QString &Valor)
{
    return Valor.isEmpty() ? QVariant() : QVariant(Valor);
}

void insertar(plat::sql::Connection &Conexion, const Mov &m, const QString &Articulo = "P1")
{
    Conexion.execute(
        QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, "
                       "CodigoAlmacen, NumeroLote, Version, Ubicacion, Cantidad, Precio, Importe, "
                       "StockArticulo, PrecioMedio, StockAlmacen, StockLote, StockVersion, "
                       "StockUbicacion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?)"),
        {m.Numero, Articulo, QVariant::fromValue(fecha(m.Dia)), QVariant::fromValue(hora(m.Minuto)),
         m.Tipo, texto(m.Almacen), texto(m.Lote), texto(m.Version), texto(m.Ubicacion), m.Cantidad,
         m.Precio, m.Importe, m.SA, m.PM, m.SAl, m.SL, m.SV, m.SU});
}

// The values a pass writes, per movement number: Cantidad, Precio, Importe, PrecioMedio,
// StockArticulo, StockAlmacen, StockLote, StockVersion, StockUbicacion.
using Valores = std::array<double, 9>;

std::map<int, Valores> leer(plat::sql::Connection &Conexion, const QString &Articulo = "P1")
{
    const plat::sql::Result r = Conexion.execute(
        QStringLiteral("SELECT Numero, Cantidad, Precio, Importe, PrecioMedio, StockArticulo, "
                       "StockAlmacen, StockLote, StockVersion, StockUbicacion FROM MOVIMTO WHERE "
                       "CodigoArticulo = ?"),
        {Articulo});
    std::map<int, Valores> valores;
    for (int f = 0; f < r.rowCount(); ++f) {
        Valores v;
        for (int c = 0; c < 9; ++c)
            v[size_t(c)] = r.value(f, c + 1).toDouble();
        valores[r.value(f, 0).toInt()] = v;
    }
    return valores;
}

// The full recompute from the first row, written from the rules and nothing else: every row in
// the order (day, minute, number) from zero stocks, each dimension's running stock kept per
// value, an inventory's sums found by looking at every row again.
std::map<int, Valores> recalculo(std::vector<Mov> Movs, const TMDAlmacen::ControlesStock &C)
{
    std::sort(Movs.begin(), Movs.end(), [](const Mov &a, const Mov &b) {
        return std::tie(a.Dia, a.Minuto, a.Numero) < std::tie(b.Dia, b.Minuto, b.Numero);
    });
    auto r6 = [](double v) { return std::round(v * 1e6) / 1e6; };
    double S = 0, P = 0;
    std::map<QString, double> almacen, lote, version, ubicacion;
    std::map<int, Valores> fuera;
    for (size_t i = 0; i < Movs.size(); ++i) {
        const Mov &m = Movs[i];
        const QString &t = m.Tipo;
        const double q = m.Cantidad;
        double precio = m.Precio, importe = m.Importe, medio = P, stock = S, cambio = 0;
        const auto es = [&](std::initializer_list<const char *> tipos) {
            return std::any_of(tipos.begin(), tipos.end(),
                               [&](const char *x) { return t == QLatin1String(x); });
        };
        // Inventory: the counts of the row's day up to it, in total and per dimension value.
        std::map<QString, double> cuentaAlm, cuentaLote, cuentaVer, cuentaUbi;
        double cuentaDia = 0, cuentaMomentoAlm = 0;
        bool almacenYaContado = false;
        if (t == "I") {
            for (size_t j = 0; j <= i; ++j) {
                const Mov &o = Movs[j];
                if (o.Tipo != "I" || o.Dia != m.Dia)
                    continue;
                cuentaDia += o.Cantidad;
                cuentaAlm[o.Almacen] += o.Cantidad;
                cuentaLote[o.Lote] += o.Cantidad;
                cuentaVer[o.Version] += o.Cantidad;
                cuentaUbi[o.Ubicacion] += o.Cantidad;
                if (o.Minuto == m.Minuto && o.Almacen == m.Almacen) {
                    cuentaMomentoAlm += o.Cantidad;
                    if (j < i)
                        almacenYaContado = true;
                }
            }
        }
        std::optional<double> fAlm, fLote, fVer, fUbi;
        if (es({"EC", "EI", "EOF", "R"})) {
            stock = S + q;
            cambio = q;
            medio = S + q <= 0 ? P : S < 0 ? precio : (S * P + importe) / (S + q);
        } else if (es({"EDE", "EDV", "ET"})) {
            precio = P, importe = P * q, stock = S + q, cambio = q;
        } else if (es({"EEX", "SEX"})) {
            precio = P, importe = P * q;
        } else if (es({"SDC"})) {
            stock = S - q;
            cambio = -q;
            medio = (S - q <= 0 || S * P - importe <= 0) ? P
                    : S < 0                              ? precio
                                                         : (S * P - importe) / (S - q);
        } else if (es({"SDF", "SI", "SOF", "ST", "SV"})) {
            precio = P, importe = P * q, stock = S - q, cambio = -q;
        } else if (t == "I") {
            medio = r6(precio);
            if (C.Lotes || C.Versiones || C.Ubicaciones) {
                stock = cuentaDia;
                fAlm = cuentaAlm[m.Almacen], fLote = cuentaLote[m.Lote];
                fVer = cuentaVer[m.Version], fUbi = cuentaUbi[m.Ubicacion];
            } else if (C.Almacenes) {
                const double antes = m.Almacen.isEmpty() || almacenYaContado
                                         ? 0.0
                                         : (almacen.count(m.Almacen) ? almacen[m.Almacen] : 0.0);
                stock = S - antes + q;
                fAlm = cuentaMomentoAlm;
            } else {
                stock = q;
            }
        }
        const auto dim = [&](bool Control, const QString &Valor, std::map<QString, double> &Mapa,
                             std::optional<double> Fijado, double Guardado) {
            if (!Control || Valor.isEmpty())
                return Guardado;
            Mapa[Valor] = Fijado ? *Fijado : Mapa[Valor] + cambio;
            return r6(Mapa[Valor]);
        };
        Valores v;
        v[0] = q, v[1] = r6(precio), v[2] = std::round(importe * 100) / 100, v[3] = r6(medio);
        v[4] = r6(stock);
        v[5] = dim(C.Almacenes, m.Almacen, almacen, fAlm, m.SAl);
        v[6] = dim(C.Lotes, m.Lote, lote, fLote, m.SL);
        v[7] = dim(C.Versiones, m.Version, version, fVer, m.SV);
        v[8] = dim(C.Ubicaciones, m.Ubicacion, ubicacion, fUbi, m.SU);
        S = stock, P = medio;
        fuera[m.Numero] = v;
    }
    return fuera;
}

// Differences beyond rounding: the stored average a pass starts from has 6 decimals, the
// recompute carries every decimal, so prices may differ in the 6th and an amount by a cent.
QStringList diferencias(const std::map<int, Valores> &Real, const std::map<int, Valores> &Esperado)
{
    static const char *const nombres[] = {"Cantidad",    "Precio",        "Importe",
                                          "PrecioMedio", "StockArticulo", "StockAlmacen",
                                          "StockLote",   "StockVersion",  "StockUbicacion"};
    static const double tolerancias[] = {1e-9, 2e-5, 0.0101, 2e-5, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6};
    QStringList fuera;
    if (Real.size() != Esperado.size())
        fuera << QStringLiteral("filas %1 en lugar de %2").arg(Real.size()).arg(Esperado.size());
    for (const auto &[numero, esperado] : Esperado) {
        const auto it = Real.find(numero);
        if (it == Real.end())
            continue;
        for (size_t c = 0; c < 9; ++c) {
            if (std::abs(it->second[c] - esperado[c]) > tolerancias[c]) {
                fuera << QStringLiteral("movimiento %1 %2: %3 en lugar de %4")
                             .arg(numero)
                             .arg(QLatin1String(nombres[c]))
                             .arg(it->second[c], 0, 'g', 10)
                             .arg(esperado[c], 0, 'g', 10);
            }
        }
    }
    return fuera;
}

} // namespace regeneracion_almacen_db_test

using namespace regeneracion_almacen_db_test;

class RegeneracionDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        // The module's start-up, as the program runs it before the tables are made.
        ModuloSistemaAlmacen().InstalarServicios();
        for (const char *tabla : {"MOVIMTO", "PARAALMA", "ARTICULO"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        Servicios().DecimalesMonedaBase = 2;
        controles({});
        almacen = std::make_unique<TMDAlmacen>(&plat::Component::Application(), Sesion());
    }

    void TearDown() override
    {
        almacen.reset();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // The PARAALMA switches, read again by the module.
    void controles(const TMDAlmacen::ControlesStock &C)
    {
        const auto si = [](bool b) { return QString::fromLatin1(b ? "SI" : "NO"); };
        empresaActual().execute(QStringLiteral("DELETE FROM PARAALMA"));
        empresaActual().execute(
            QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlNumeroLote, "
                           "ControlVersion, ControlUbicaciones) VALUES (1, ?, ?, ?, ?)"),
            {si(C.Almacenes), si(C.Lotes), si(C.Versiones), si(C.Ubicaciones)});
        if (almacen)
            almacen->Parametros->Refresh();
    }

    // The regeneration as the recording of m runs it.
    bool regenerar(const Mov &m, int Actual)
    {
        return almacen->RegeneraMovimientos({QStringLiteral("P1"), m.Almacen, m.Lote, m.Version,
                                             m.Ubicacion, fecha(m.Dia), hora(m.Minuto), Actual});
    }

    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TMDAlmacen> almacen;
};
INSTANTIATE_FOR_ENGINES(RegeneracionDb);

// The worked cases: rows as stored, the movement recorded (the pass starts from it), and what
// some rows hold after the pass.
TEST_P(RegeneracionDb, CasosDelPrecioMedioYDelInventario)
{
    struct Esperado
    {
        int Numero;
        int Columna; // of Valores
        double Valor;
    };
    struct Caso
    {
        const char *Nombre;
        TMDAlmacen::ControlesStock Controles;
        std::vector<Mov> Filas;
        int Desde;  // the movement recorded: the pass runs from its moment, with its dimensions
        int Actual; // the number given as the movement just written (0: none)
        std::vector<Esperado> Despues;
    };
    // Stock 10 at average 2 before anything else.
    const Mov diezADos{1, 1, 480, "EC", "", "", "", "", 10, 2, 20, 10, 2};
    const Mov menosCuatroATres{1, 1, 480, "SV", "", "", "", "", 4, 3, 12, -4, 3};
    const Caso casos[] = {
        {"una compra mueve la media y una venta se valora a ella",
         {},
         {diezADos,
          {2, 2, 600, "EC", "", "", "", "", 5, 4, 20},
          {3, 3, 600, "SV", "", "", "", "", 3}},
         2,
         2,
         {{2, 3, 2.666667}, {2, 4, 15}, {3, 1, 2.666667}, {3, 2, 8}, {3, 3, 2.666667}, {3, 4, 12}}},
        {"una compra sobre stock negativo toma su precio",
         {},
         {menosCuatroATres, {2, 2, 600, "EC", "", "", "", "", 10, 5, 50}},
         2,
         2,
         {{2, 3, 5}, {2, 4, 6}}},
        {"una compra que deja el stock en negativo no mueve la media",
         {},
         {menosCuatroATres, {2, 2, 600, "EC", "", "", "", "", 2, 5, 10}},
         2,
         2,
         {{2, 3, 3}, {2, 4, -2}}},
        {"una devolución de compra",
         {},
         {diezADos, {2, 2, 600, "SDC", "", "", "", "", 4, 2.5, 10}},
         2,
         2,
         {{2, 3, 1.666667}, {2, 4, 6}}},
        {"una devolución que vacía el stock conserva la media",
         {},
         {diezADos, {2, 2, 600, "SDC", "", "", "", "", 10, 2.5, 25}},
         2,
         2,
         {{2, 3, 2}, {2, 4, 0}}},
        {"defectuosas y exterior no cambian el stock",
         {},
         {diezADos,
          {2, 2, 600, "EDF", "", "", "", "", 2, 7, 14},
          {3, 2, 700, "EEX", "", "", "", "", 2, 7, 14}},
         2,
         0,
         {{2, 1, 7}, {2, 2, 14}, {2, 3, 2}, {2, 4, 10}, {3, 1, 2}, {3, 2, 4}, {3, 4, 10}}},
        {"tras registrar unas defectuosas la regeneración se para",
         {},
         {diezADos,
          {2, 2, 600, "EDF", "", "", "", "", 2, 7, 14},
          {3, 3, 600, "SV", "", "", "", "", 1, 0, 0, 99, 9}},
         2,
         2,
         {{2, 4, 10}, {3, 4, 99}, {3, 3, 9}}},
        {"inventario por almacenes en dos filas del mismo momento",
         {true, false, false, false},
         {{1, 1, 480, "EC", "A", "", "", "", 5, 1, 5, 5, 1, 5},
          {2, 1, 490, "EC", "B", "", "", "", 2, 1, 2, 7, 1, 2},
          {3, 2, 600, "I", "A", "", "", "", 7, 1, 7},
          {4, 2, 600, "I", "B", "", "", "", 3, 1, 3}},
         3,
         3,
         {{3, 4, 9}, {3, 5, 7}, {4, 4, 10}}},
        {"un inventario sin almacén no resta nada",
         {true, false, false, false},
         {{1, 1, 480, "EC", "A", "", "", "", 5, 1, 5, 5, 1, 5},
          {2, 2, 600, "I", "", "", "", "", 3, 1, 3}},
         2,
         2,
         {{2, 4, 8}}},
        {"un lote sin control de lotes queda como estaba",
         {false, false, false, false},
         {{1, 1, 480, "EC", "", "L1", "", "", 5, 1, 5, 5, 1, 0, 77},
          {2, 2, 600, "EC", "", "L1", "", "", 3, 1, 3, 0, 0, 0, 99}},
         2,
         2,
         {{2, 4, 8}, {2, 6, 99}}},
        {"inventario por lotes: cada lote a su cuenta, el artículo a la suma del día",
         {false, true, false, false},
         {{1, 1, 480, "EC", "", "L1", "", "", 5, 1, 5, 5, 1, 0, 5},
          {2, 2, 600, "I", "", "L1", "", "", 4, 1, 4},
          {3, 2, 600, "I", "", "L2", "", "", 6, 1, 6}},
         2,
         2,
         {{2, 4, 4}, {2, 6, 4}, {3, 4, 10}}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        empresaActual().execute(QStringLiteral("DELETE FROM MOVIMTO"));
        controles(caso.Controles);
        const Mov *actual = nullptr;
        for (const Mov &m : caso.Filas) {
            insertar(empresaActual(), m);
            if (m.Numero == caso.Desde)
                actual = &m;
        }
        ASSERT_TRUE(actual);
        ASSERT_TRUE(regenerar(*actual, caso.Actual));
        const std::map<int, Valores> valores = leer(empresaActual());
        for (const Esperado &e : caso.Despues) {
            EXPECT_NEAR(valores.at(e.Numero)[size_t(e.Columna)], e.Valor, 1e-9)
                << "movimiento " << e.Numero << " columna " << e.Columna;
        }
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Random histories of one article: entries, exits, inventories (some of several rows at one
// moment), back-dated and deleted movements, each regenerated as its recording would; after every
// change the rows equal the full recompute, and the other article's rows are untouched.
TEST_P(RegeneracionDb, HistoriasAlAzarIgualanAlRecalculoCompleto)
{
    const TMDAlmacen::ControlesStock configuraciones[] = {
        {false, false, false, false},
        {true, false, false, false},
        {true, true, false, false},
        {true, true, true, true},
    };
    const char *const tipos[] = {"EC",  "EC",  "EI",  "EOF", "R",  "EDE", "EDV", "ET", "EDF",
                                 "EEX", "SDC", "SDF", "SEX", "SI", "SOF", "ST",  "SV", "SV"};
    QRandomGenerator azar(20261216);
    for (const TMDAlmacen::ControlesStock &config : configuraciones) {
        SCOPED_TRACE(QStringLiteral("controles %1%2%3%4")
                         .arg(config.Almacenes)
                         .arg(config.Lotes)
                         .arg(config.Versiones)
                         .arg(config.Ubicaciones)
                         .toStdString());
        empresaActual().execute(QStringLiteral("DELETE FROM MOVIMTO"));
        controles(config);
        Mov otro{9000, 5, 600, "EC", "A", "L1", "V1", "U1", 3, 1, 3, 123, 4, 5, 6, 7, 8};
        insertar(empresaActual(), otro, QStringLiteral("OTRO"));
        const std::map<int, Valores> otroAntes = leer(empresaActual(), QStringLiteral("OTRO"));

        std::vector<Mov> movs;
        int siguiente = 1;
        const auto uno = [&](const QStringList &Valores) {
            return Valores.at(int(azar.bounded(Valores.size())));
        };
        for (int paso = 0; paso < 45; ++paso) {
            const int accion = int(azar.bounded(10));
            if (accion == 0 && !movs.empty()) {
                // A movement deleted: the pass runs from its moment with no current movement.
                const size_t i = azar.bounded(quint32(movs.size()));
                const Mov borrado = movs[i];
                movs.erase(movs.begin() + qsizetype(i));
                empresaActual().execute(QStringLiteral("DELETE FROM MOVIMTO WHERE Numero = ?"),
                                        {borrado.Numero});
                ASSERT_TRUE(regenerar(borrado, 0));
            } else {
                // A movement recorded, often back-dated; an inventory sometimes counted as
                // several rows at one moment.
                const int filas = accion == 1 ? 2 : 1;
                const int dia = 1 + int(azar.bounded(12));
                const int minuto = 480 + 30 * int(azar.bounded(8));
                for (int k = 0; k < filas; ++k) {
                    Mov m;
                    m.Numero = siguiente++;
                    m.Dia = dia;
                    m.Minuto = minuto;
                    m.Tipo = filas > 1 || accion == 2
                                 ? QStringLiteral("I")
                                 : QString::fromLatin1(tipos[azar.bounded(int(std::size(tipos)))]);
                    m.Almacen = uno({"A", "B", ""});
                    m.Lote = uno({"L1", "L2", ""});
                    m.Version = uno({"V1", "V2"});
                    m.Ubicacion = uno({"U1", "U2"});
                    m.Cantidad = 1 + int(azar.bounded(10));
                    m.Precio = 1 + int(azar.bounded(9));
                    m.Importe = m.Cantidad * m.Precio;
                    insertar(empresaActual(), m);
                    movs.push_back(m);
                    ASSERT_TRUE(regenerar(m, m.Numero));
                }
            }
            const QStringList fuera = diferencias(leer(empresaActual()), recalculo(movs, config));
            ASSERT_TRUE(fuera.isEmpty()) << "paso " << paso << ":\n"
                                         << fuera.join(u'\n').toStdString();
        }
        EXPECT_EQ(leer(empresaActual(), QStringLiteral("OTRO")), otroAntes);
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Two stations record back-dated movements of one article at the same time, each with its own
// connection and its pass in the recording's transaction: the rows end as the serial result.
TEST_P(RegeneracionDb, DosPuestosALaVezTerminanEnElResultadoSerie)
{
    const TMDAlmacen::ControlesStock config{true, false, false, false};
    controles(config);
    std::vector<Mov> movs;
    int numero = 1;
    for (int dia = 1; dia <= 28; ++dia) {
        for (int minuto : {480, 720, 960}) {
            Mov m{numero++, dia, minuto, dia % 3 == 0 ? "SV" : "EC", numero % 2 ? "A" : "B",
                  "",       "",  ""};
            m.Cantidad = 1 + numero % 7;
            m.Precio = 1 + numero % 5;
            m.Importe = m.Cantidad * m.Precio;
            insertar(empresaActual(), m);
            movs.push_back(m);
        }
    }
    for (const char *alm : {"A", "B"}) {
        Mov desde = movs.front();
        desde.Almacen = QString::fromLatin1(alm);
        ASSERT_TRUE(regenerar(desde, 0));
    }
    ASSERT_TRUE(diferencias(leer(empresaActual()), recalculo(movs, config)).isEmpty());

    // Each station: 10 movements, each back-dated to an early day, recorded and regenerated.
    const auto puesto = [&](int Primero, QString Almacen, QString *Error) {
        try {
            plat::sql::Connection conexion(settings(catalogName));
            conexion.open();
            for (int k = 0; k < 10; ++k) {
                Mov m{Primero + k, 1 + k % 4, 500 + k, k % 3 ? "EC" : "SV", Almacen, "", "", ""};
                m.Cantidad = 2, m.Precio = 3 + k, m.Importe = 2 * (3 + k);
                conexion.beginTransaction();
                insertar(conexion, m);
                TMDAlmacen::RegenerarStocks(conexion, config,
                                            {QStringLiteral("P1"), m.Almacen, QString(), QString(),
                                             QString(), fecha(m.Dia), hora(m.Minuto), m.Numero});
                conexion.commit();
            }
        } catch (const std::exception &error) {
            *Error = QString::fromUtf8(error.what());
        }
    };
    QString error1, error2;
    std::thread uno(puesto, 1001, QStringLiteral("A"), &error1);
    std::thread dos(puesto, 2001, QStringLiteral("B"), &error2);
    uno.join();
    dos.join();
    ASSERT_TRUE(error1.isEmpty()) << error1.toStdString();
    ASSERT_TRUE(error2.isEmpty()) << error2.toStdString();
    for (int k = 0; k < 10; ++k) {
        for (auto [primero, alm] : {std::pair{1001, "A"}, std::pair{2001, "B"}}) {
            Mov m{primero + k, 1 + k % 4, 500 + k, k % 3 ? "EC" : "SV", alm, "", "", ""};
            m.Cantidad = 2, m.Precio = 3 + k, m.Importe = 2 * (3 + k);
            movs.push_back(m);
        }
    }
    const QStringList fuera = diferencias(leer(empresaActual()), recalculo(movs, config));
    EXPECT_TRUE(fuera.isEmpty()) << fuera.join(u'\n').toStdString();
}

// Ten stations record movements of one article at the same time, each with its own connection,
// every movement back-dated and numbered by the module: each recording takes its number and
// runs its pass in one transaction, as the recording routine does. None is refused or lost,
// every number is used once, and the rows end as a full recompute of them all.
TEST_P(RegeneracionDb, DiezPuestosNumeranYRegeneranSinRechazos)
{
    const TMDAlmacen::ControlesStock config{true, false, false, false};
    controles(config);
    constexpr int kPuestos = 10;
    constexpr int kPorPuesto = 30;
    std::mutex guarda;
    std::vector<Mov> movs;
    QStringList errores;
    const auto puesto = [&](int Puesto) {
        try {
            plat::sql::Connection conexion(settings(catalogName));
            conexion.open();
            for (int k = 0; k < kPorPuesto; ++k) {
                Mov m;
                m.Dia = 1 + (k * 7 + Puesto) % 20;
                m.Minuto = 480 + 10 * ((k + Puesto) % 30);
                m.Tipo = k % 3 ? QStringLiteral("EC") : QStringLiteral("SV");
                m.Almacen = Puesto % 2 ? QStringLiteral("A") : QStringLiteral("B");
                m.Cantidad = 1 + k % 4;
                m.Precio = 2 + (k + Puesto) % 5;
                m.Importe = m.Cantidad * m.Precio;
                movimientos_almacen::DatosMovimiento fila;
                fila.CodigoArticulo = QStringLiteral("P1");
                fila.Fecha = fecha(m.Dia);
                fila.Hora = hora(m.Minuto);
                fila.TipoMovimiento = m.Tipo;
                fila.CodigoAlmacen = m.Almacen;
                fila.Cantidad = m.Cantidad;
                fila.Precio = m.Precio;
                fila.Importe = m.Importe;
                conexion.beginTransaction();
                const movimientos_almacen::ResultadoGrabacion g =
                    movimientos_almacen::GrabarMovimientos(conexion, {fila});
                if (!g.Correcto) {
                    conexion.rollback();
                    const std::lock_guard<std::mutex> bloqueo(guarda);
                    errores << QStringLiteral("puesto %1: %2").arg(Puesto).arg(g.Motivo);
                    continue;
                }
                m.Numero = g.Numeros.front();
                TMDAlmacen::RegenerarStocks(conexion, config,
                                            {QStringLiteral("P1"), m.Almacen, QString(), QString(),
                                             QString(), fila.Fecha, fila.Hora, m.Numero});
                conexion.commit();
                const std::lock_guard<std::mutex> bloqueo(guarda);
                movs.push_back(m);
            }
        } catch (const std::exception &error) {
            const std::lock_guard<std::mutex> bloqueo(guarda);
            errores << QStringLiteral("puesto %1: %2").arg(Puesto).arg(error.what());
        }
    };
    std::vector<std::thread> puestos;
    for (int p = 0; p < kPuestos; ++p)
        puestos.emplace_back(puesto, p);
    for (std::thread &t : puestos)
        t.join();
    ASSERT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
    ASSERT_EQ(movs.size(), size_t(kPuestos * kPorPuesto));
    std::set<int> numeros;
    for (const Mov &m : movs)
        numeros.insert(m.Numero);
    EXPECT_EQ(numeros.size(), movs.size());
    const QStringList fuera = diferencias(leer(empresaActual()), recalculo(movs, config));
    EXPECT_TRUE(fuera.isEmpty()) << fuera.join(u'\n').toStdString();
}

// A station recording a movement while another station's recording of another article has not
// ended (its number taken and its row written, its pass still running) neither waits for it nor
// clashes with it: it takes the next number. On SQLite one station writes at a time, so only
// PostgreSQL lets the two overlap.
TEST_P(RegeneracionDb, OtroArticuloNoEsperaAlNumeroDeUnaPasada)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite: one writer at a time";
    plat::sql::Connection otro(settings(catalogName));
    otro.open();
    movimientos_almacen::DatosMovimiento fila;
    fila.CodigoArticulo = QStringLiteral("P1");
    fila.Fecha = fecha(1);
    fila.TipoMovimiento = QStringLiteral("EC");
    fila.Cantidad = 1;
    otro.beginTransaction();
    const movimientos_almacen::ResultadoGrabacion abierto =
        movimientos_almacen::GrabarMovimientos(otro, {fila});
    ASSERT_TRUE(abierto.Correcto) << abierto.Motivo.toStdString();

    // Were the number read as the highest committed one, this INSERT would wait on the other
    // station's uncommitted row until the statement's time-out.
    empresaActual().setCommandTimeout(5);
    fila.CodigoArticulo = QStringLiteral("OTRO");
    const movimientos_almacen::ResultadoGrabacion g =
        movimientos_almacen::GrabarMovimientos(empresaActual(), {fila});
    ASSERT_TRUE(g.Correcto) << g.Motivo.toStdString();
    EXPECT_EQ(g.Numeros.front(), abierto.Numeros.front() + 1);
    EXPECT_EQ(g.Intentos, 1);
    otro.commit();
    EXPECT_EQ(empresaActual()
                  .execute(QStringLiteral("SELECT COUNT(DISTINCT Numero) FROM MOVIMTO"))
                  .value(0, 0)
                  .toInt(),
              2);
}

// A row whose UPDATE the database refuses half-way through the pass: a clear message, false,
// and every row as it was before the pass; a previous-movement query that cannot run (the
// table's running column gone) ends the pass in the same way and writes nothing.
TEST_P(RegeneracionDb, UnaBaseQueFallaDejaLosStocksComoEstaban)
{
    std::vector<Mov> movs;
    for (int n = 1; n <= 1200; ++n) {
        Mov m{n, 1 + n / 100, 480 + n % 100, n % 4 ? "EC" : "SV", "", "", "", ""};
        m.Cantidad = 1, m.Precio = 2, m.Importe = 2;
        m.SA = -1; // stale: the pass rewrites every one
        insertar(empresaActual(), m);
        movs.push_back(m);
    }
    const std::map<int, Valores> antes = leer(empresaActual());
    runNative("CREATE TRIGGER falla_movimto BEFORE UPDATE ON MOVIMTO WHEN NEW.Numero = 1100 "
              "BEGIN SELECT RAISE(ABORT, 'movimiento bloqueado'); END;",
              "CREATE FUNCTION $S.falla_movimto() RETURNS trigger AS $$ BEGIN IF NEW.numero = 1100 "
              "THEN RAISE EXCEPTION 'movimiento bloqueado'; END IF; RETURN NEW; END $$ LANGUAGE "
              "plpgsql; CREATE TRIGGER falla_movimto BEFORE UPDATE ON $S.movimto FOR EACH ROW "
              "EXECUTE FUNCTION $S.falla_movimto();");
    EXPECT_FALSE(regenerar(movs.front(), 1));
    EXPECT_EQ(leer(empresaActual()), antes);
    ASSERT_EQ(presentador->texts().size(), 1);
    EXPECT_TRUE(presentador->texts().front().startsWith(
        QStringLiteral("No se han podido recalcular los stocks del artículo P1")))
        << presentador->texts().front().toStdString();

    runNative("DROP TRIGGER falla_movimto;", "DROP TRIGGER falla_movimto ON $S.movimto;");
    EXPECT_TRUE(regenerar(movs.front(), 1));
    EXPECT_TRUE(diferencias(leer(empresaActual()), recalculo(movs, {})).isEmpty());
}

// Recording, deleting or changing a back-dated movement and regenerating after it are one
// transaction: when the pass fails, the movement is not recorded, deleted or changed either.
TEST_P(RegeneracionDb, UnaRegeneracionFallidaDeshaceElMovimiento)
{
    std::vector<Mov> movs;
    for (int n = 1; n <= 300; ++n) {
        Mov m{n, 1 + n / 100, 480 + n % 100, n % 4 ? "EC" : "SV", "", "", "", ""};
        m.Cantidad = 1, m.Precio = 2, m.Importe = 2;
        insertar(empresaActual(), m);
        movs.push_back(m);
    }
    ASSERT_TRUE(regenerar(movs.front(), 1));
    const std::map<int, Valores> antes = leer(empresaActual());
    runNative("CREATE TRIGGER falla_movimto BEFORE UPDATE ON MOVIMTO WHEN NEW.Numero = 250 "
              "BEGIN SELECT RAISE(ABORT, 'movimiento bloqueado'); END;",
              "CREATE FUNCTION $S.falla_movimto() RETURNS trigger AS $$ BEGIN IF NEW.numero = 250 "
              "THEN RAISE EXCEPTION 'movimiento bloqueado'; END IF; RETURN NEW; END $$ LANGUAGE "
              "plpgsql; CREATE TRIGGER falla_movimto BEFORE UPDATE ON $S.movimto FOR EACH ROW "
              "EXECUTE FUNCTION $S.falla_movimto();");

    int numero = -1;
    QString mensaje;
    EXPECT_FALSE(almacen->InsertarMovimiento(
        {QStringLiteral("P1"), fecha(1), hora(400), QStringLiteral("EC"), 0, QString(), 5, 2, 10, 0,
         0, QString(), plat::DateTime(), QString(), QString(), QString()},
        numero, mensaje));
    EXPECT_EQ(numero, 0);
    EXPECT_TRUE(mensaje.contains(QStringLiteral("no se han podido recalcular los stocks del "
                                                "artículo P1")))
        << mensaje.toStdString();
    EXPECT_EQ(leer(empresaActual()), antes);

    EXPECT_FALSE(almacen->EliminarMovimiento(3));
    EXPECT_EQ(leer(empresaActual()), antes);

    int nuevo = 0;
    EXPECT_FALSE(almacen->ModificarMovimiento(
        3,
        {QStringLiteral("P1"), fecha(1), hora(483), QStringLiteral("EC"), 0, QString(), 7, 2, 14, 0,
         0, QString(), plat::DateTime(), QString(), QString(), QString()},
        nuevo, mensaje));
    EXPECT_EQ(leer(empresaActual()), antes);

    runNative("DROP TRIGGER falla_movimto;", "DROP TRIGGER falla_movimto ON $S.movimto;");
    EXPECT_TRUE(almacen->EliminarMovimiento(3));
    movs.erase(movs.begin() + 2);
    EXPECT_TRUE(diferencias(leer(empresaActual()), recalculo(movs, {})).isEmpty());
}

// MOVIMTO keeps room in its pages for the rewrites of its running columns (PostgreSQL only: SQLite
// has no such setting).
TEST_P(RegeneracionDb, MovimtoGuardaSitioParaReescribirSusFilas)
{
    if (!isPostgres())
        GTEST_SKIP() << "solo PostgreSQL deja sitio en las páginas";
    const QString opciones =
        queryNative("", "SELECT array_to_string(c.reloptions, ',') FROM pg_class c JOIN "
                        "pg_namespace n ON n.oid = c.relnamespace WHERE c.relname = 'movimto' "
                        "AND '\"' || n.nspname || '\"' = '$S'");
    EXPECT_EQ(opciones, QStringLiteral("fillfactor=80"));
}

TEST_P(RegeneracionDb, UnaConsultaPreviaFallidaNoEscribeNada)
{
    // SQLite reads a quoted name that no column has as a text: the query would not fail.
    if (!isPostgres())
        GTEST_SKIP() << "solo PostgreSQL rechaza la columna que falta";
    for (int n = 1; n <= 3; ++n) {
        Mov m{n, n, 600, "EC", "", "", "", ""};
        m.Cantidad = 1, m.Precio = 2, m.Importe = 2, m.SA = 50;
        insertar(empresaActual(), m);
    }
    const std::map<int, Valores> antes = leer(empresaActual());
    // With lot control and a lot given, the previous-movement query reads StockLote: gone.
    controles({false, true, false, false});
    runNative("ALTER TABLE MOVIMTO DROP COLUMN StockLote;",
              "ALTER TABLE $S.movimto DROP COLUMN stocklote;");
    EXPECT_FALSE(
        almacen->RegeneraMovimientos({QStringLiteral("P1"), QString(), QStringLiteral("L1"),
                                      QString(), QString(), fecha(2), hora(600), 2}));
    EXPECT_EQ(presentador->texts().size(), 1);
    const plat::sql::Result r = empresaActual().execute(
        QStringLiteral("SELECT StockArticulo FROM MOVIMTO ORDER BY Numero"));
    for (int f = 0; f < r.rowCount(); ++f)
        EXPECT_EQ(r.value(f, 0).toDouble(), antes.at(f + 1)[4]);
}

// The table function a pass writes back through, called as the pass calls it: the rows paired
// position by position, a null in a list and an empty list (a column not written) read as
// null, and numbers read back as the same doubles. SQLite's pass does not use it, so this is
// the one place its definition there runs.
TEST_P(RegeneracionDb, FilasRegeneradasEmparejaLasListas)
{
    // Numero, then one list per written column; an empty list is a column not written.
    const std::vector<std::optional<double>> listas[] = {
        {7, -3, 12}, {}, {1.5, std::nullopt, 0.1}, {}, {}, {1e-06, 2, 1234567.891}, {},
        {},          {}, {std::nullopt, 4, -0.3}};
    QVariantList valores;
    for (const auto &lista : listas) {
        plat::sql::NumberArray a(valores.isEmpty() ? plat::sql::NumberArray::Type::Integer
                                                   : plat::sql::NumberArray::Type::Double);
        for (const std::optional<double> &v : lista) {
            if (v)
                a.append(*v);
            else
                a.appendNull();
        }
        valores << QVariant::fromValue(a);
    }
    const plat::sql::Result r = empresaActual().execute(
        QStringLiteral("SELECT Numero, Cantidad, Precio, StockArticulo, StockLote FROM "
                       "dbo.fnBrelto_FilasRegeneradas(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) V ORDER BY "
                       "Numero"),
        valores);
    ASSERT_EQ(r.rowCount(), 3);
    const struct
    {
        int Numero;
        std::optional<double> Precio, StockArticulo, StockLote;
    } esperadas[] = {
        {-3, std::nullopt, 2.0, 4.0}, {7, 1.5, 1e-06, std::nullopt}, {12, 0.1, 1234567.891, -0.3}};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(r.value(f, 0).toInt(), esperadas[f].Numero);
        EXPECT_TRUE(r.value(f, 1).isNull());
        const std::pair<int, std::optional<double>> columnas[] = {
            {2, esperadas[f].Precio}, {3, esperadas[f].StockArticulo}, {4, esperadas[f].StockLote}};
        for (const auto &[columna, esperado] : columnas) {
            EXPECT_EQ(r.value(f, columna).isNull(), !esperado.has_value()) << columna;
            if (esperado) {
                EXPECT_EQ(r.value(f, columna).toDouble(), *esperado) << columna;
            }
        }
    }
}

// A list of articles with dates: each article from its earliest date, every combination of its
// warehouse and lot regenerated; a "Sin Stock" article left alone.
TEST_P(RegeneracionDb, ListaDeArticulos)
{
    controles({true, false, false, false});
    empresaActual().execute(
        QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('P1', 'Pieza')"));
    empresaActual().execute(QStringLiteral(
        "INSERT INTO ARTICULO (Codigo, Descripcion, Comportamiento) VALUES ('NS', 'Servicio', "
        "'Sin Stock')"));
    std::vector<Mov> movs = {{1, 1, 480, "EC", "A", "", "", "", 5, 2, 10},
                             {2, 3, 480, "EC", "B", "", "", "", 4, 3, 12},
                             {3, 5, 480, "SV", "A", "", "", "", 2, 0, 0}};
    for (const Mov &m : movs)
        insertar(empresaActual(), m);
    insertar(empresaActual(), {9, 1, 480, "EC", "A", "", "", "", 5, 2, 10, 77, 7},
             QStringLiteral("NS"));
    EXPECT_EQ(almacen->RegeneraMovimientos(QStringLiteral("P1|03/03/2026\nNS|01/03/2026\n"
                                                          "P1|01/03/2026\n"),
                                           QString()),
              QString());
    EXPECT_TRUE(
        diferencias(leer(empresaActual()), recalculo(movs, {true, false, false, false})).isEmpty());
    EXPECT_EQ(leer(empresaActual(), QStringLiteral("NS")).at(9)[4], 77);
}
