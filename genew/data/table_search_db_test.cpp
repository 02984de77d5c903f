#include "data/data_db_test_support.h"
#include "data/data_source.h"
#include "data/table.h"

#include "base/errors.h"
#include "dataset/field.h"

#include <algorithm>
#include <vector>

// A key of the test table; the fixture keeps them, so it has the fixture's linkage.
struct BusquedaClave
{
    QString operario;
    int numero;
    bool operator==(const BusquedaClave &) const = default;
};

std::ostream &operator<<(std::ostream &os, const BusquedaClave &clave)
{
    return os << '(' << clave.operario.toStdString() << ", " << clave.numero << ')';
}

namespace {

// Rows of a table keyed by (Operario, Numero): more than a first window and a next window hold.
constexpr int kBusquedaFilas = 600;

QString busquedaOperario(int numero)
{
    static const QString operarios[] = {QStringLiteral("ZETA"), QStringLiteral("OP1"),
                                        QStringLiteral("O'N")};
    return operarios[numero % 3];
}

plat::DateTime busquedaFecha(int numero)
{
    // A minute apart, with milliseconds.
    return plat::DateTime::fromDateTime(QDate(2024, 3, 5), QTime(8, 0, 0))
        .addSeconds(numero * 60 + 0.125);
}

BusquedaClave busquedaClave(TOKTTable &tabla)
{
    return {tabla.FieldByName(QStringLiteral("Operario"))->AsString(),
            tabla.FieldByName(QStringLiteral("Numero"))->AsInteger()};
}

std::vector<BusquedaClave> busquedaHaciaDelante(TOKTTable &tabla)
{
    std::vector<BusquedaClave> claves;
    for (; !tabla.Eof(); tabla.Next())
        claves.push_back(busquedaClave(tabla));
    return claves;
}

// A grid on screen, for the searches that fill what a grid shows.
class BusquedaRejilla : public RejillaTabla
{
public:
    bool Mostrandose() const override { return true; }
    int FilasVisibles() const override { return 10; }
    bool MultiSeleccion() const override { return false; }
};

} // namespace

// Key search, ranges and Locate on a table keyed by (Operario, Numero), on each engine.
class BusquedaDb : public ComponentesDbTest
{
protected:
    void SetUp() override
    {
        ComponentesDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->execute(QStringLiteral(
            "CREATE TABLE MARCAJE (Operario VARCHAR(10) DEFAULT '', Numero INT DEFAULT 0, "
            "Fecha DATETIME NULL, Piezas DECIMAL(28,8) NULL, Nota VARCHAR(40) NULL, "
            "CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Operario, Numero))"));
        db->execute(QStringLiteral("CREATE INDEX MARCAJE_Clave2 ON MARCAJE (Operario, Fecha)"));
        db->beginTransaction();
        for (int numero = 1; numero <= kBusquedaFilas; ++numero) {
            // One row without a note, for a search of Null.
            const QVariant nota = numero == 500
                                      ? QVariant()
                                      : QVariant(QStringLiteral("L'Hospitalet %1").arg(numero));
            db->execute(QStringLiteral("INSERT INTO MARCAJE (Operario, Numero, Fecha, Piezas, "
                                       "Nota) VALUES (?, ?, ?, ?, ?)"),
                        {busquedaOperario(numero), numero,
                         QVariant::fromValue(busquedaFecha(numero)), numero * 0.25, nota});
        }
        db->commit();
        const plat::sql::Result filas = db->execute(
            QStringLiteral("SELECT Operario, Numero FROM MARCAJE ORDER BY Operario, Numero"));
        for (int i = 0; i < filas.rowCount(); ++i)
            referencia.push_back({filas.value(i, 0).toString(), filas.value(i, 1).toInt()});
        ASSERT_EQ(int(referencia.size()), kBusquedaFilas);
    }

    void TearDown() override
    {
        InstalarBuscadorRejillaTabla(nullptr);
        ComponentesDbTest::TearDown();
    }

    std::unique_ptr<TOKTTable> marcaje(plat::Component *propietario = nullptr)
    {
        auto tabla = std::make_unique<TOKTTable>(propietario);
        tabla->SetDatabaseName(QStringLiteral("OKTPDX"));
        tabla->SetTableName(QStringLiteral("MARCAJE"));
        return tabla;
    }

    int posicion(const BusquedaClave &clave) const
    {
        const auto it = std::find(referencia.begin(), referencia.end(), clave);
        return it == referencia.end() ? -1 : int(it - referencia.begin());
    }

    std::vector<BusquedaClave> desde(int i) const
    {
        return std::vector<BusquedaClave>(referencia.begin() + i, referencia.end());
    }

    std::vector<BusquedaClave> referencia;
};
INSTANTIATE_FOR_ENGINES(BusquedaDb);

TEST_P(BusquedaDb, FindKeyEntreLasFilasRetenidasNoPreguntaAlServidor)
{
    auto tabla = marcaje();
    int consultas = 0;
    tabla->ADOQueryAux().SetBeforeOpen([&consultas](plat::DataSet &) { ++consultas; });
    tabla->Open();
    const BusquedaClave buscada = referencia[30];
    EXPECT_TRUE(tabla->FindKey({buscada.operario, buscada.numero}));
    EXPECT_EQ(busquedaClave(*tabla), buscada);
    EXPECT_EQ(consultas, 0);
    EXPECT_EQ(tabla->RecordCount(), 50);

    // Closed, or while a row is deleted: nothing is found.
    tabla->Eliminando = true;
    EXPECT_FALSE(tabla->FindKey({buscada.operario, buscada.numero}));
    EXPECT_FALSE(tabla->Locate(QStringLiteral("Nota"), QStringLiteral("L'Hospitalet 1")));
    tabla->Eliminando = false;
    tabla->Close();
    EXPECT_FALSE(tabla->FindKey({buscada.operario, buscada.numero}));
}

TEST_P(BusquedaDb, FindKeyFueraDeLaVentanaTomaLasFilasDesdeLaClave)
{
    auto tabla = marcaje();
    tabla->Open();
    const int i = 400;
    ASSERT_TRUE(tabla->FindKey({referencia[i].operario, referencia[i].numero}));
    EXPECT_EQ(busquedaClave(*tabla), referencia[i]);
    EXPECT_EQ(tabla->RecordCount(), 1); // only the key's row, with no data source
    EXPECT_FALSE(tabla->Bof());
    EXPECT_FALSE(tabla->Eof());
    EXPECT_FALSE(tabla->ADOQueryAux().Active());
    // Moving on from there fetches the rows after the key, and back the rows before it.
    EXPECT_EQ(busquedaHaciaDelante(*tabla), desde(i));
    ASSERT_TRUE(tabla->FindKey({referencia[i].operario, referencia[i].numero}));
    std::vector<BusquedaClave> atras;
    for (; !tabla->Bof(); tabla->Prior())
        atras.push_back(busquedaClave(*tabla));
    std::reverse(atras.begin(), atras.end());
    EXPECT_EQ(atras, std::vector<BusquedaClave>(referencia.begin(), referencia.begin() + i + 1));
}

TEST_P(BusquedaDb, FindKeyCasosLimite)
{
    auto tabla = marcaje();
    tabla->Open();
    const BusquedaClave zeta = referencia[posicion({QStringLiteral("ZETA"), 300})];

    // Letter case and trailing blanks: the server's row counts.
    EXPECT_TRUE(tabla->FindKey({QStringLiteral("zeta  "), 300}));
    EXPECT_EQ(busquedaClave(*tabla), zeta);
    // A quote in the key.
    EXPECT_TRUE(tabla->FindKey({QStringLiteral("O'N"), 299}));
    EXPECT_EQ(busquedaClave(*tabla), (BusquedaClave{QStringLiteral("O'N"), 299}));

    // A key that is not there leaves the table as it was.
    const int filas = tabla->RecordCount();
    EXPECT_FALSE(tabla->FindKey({QStringLiteral("OP1"), 99999}));
    EXPECT_FALSE(tabla->FindKey({QStringLiteral("OP1"), QStringLiteral("abc")}));
    EXPECT_EQ(busquedaClave(*tabla), (BusquedaClave{QStringLiteral("O'N"), 299}));
    EXPECT_EQ(tabla->RecordCount(), filas);
    EXPECT_THROW(tabla->FindKey({QStringLiteral("OP1"), 1, 2}), plat::DatabaseError);

    // Fewer values than key fields: the first row that starts with them, in key order.
    ASSERT_TRUE(tabla->FindKey({QStringLiteral("ZETA")}));
    const int primera = posicion({QStringLiteral("ZETA"), 3});
    EXPECT_EQ(busquedaClave(*tabla), referencia[primera]);
    tabla->Next();
    EXPECT_EQ(busquedaClave(*tabla), referencia[primera + 1]);

    // Shown by a data source: a window from the key on.
    TOKTDataSource fuente;
    fuente.SetDataSet(tabla.get());
    tabla->MyDataSource = &fuente;
    ASSERT_TRUE(tabla->FindKey({referencia[100].operario, referencia[100].numero}));
    EXPECT_EQ(tabla->RecordCount(), 50);
    EXPECT_EQ(busquedaClave(*tabla), referencia[100]);
    EXPECT_EQ(busquedaHaciaDelante(*tabla), desde(100));
}

TEST_P(BusquedaDb, FindKeyConUnaRejillaMuestraUnaVentanaEntera)
{
    BusquedaRejilla rejilla;
    InstalarBuscadorRejillaTabla([&rejilla](const TOKTTable &) { return &rejilla; });
    auto tabla = marcaje();
    tabla->Open();

    // Near the end: the last window, standing on the key.
    const int cerca = kBusquedaFilas - 3;
    ASSERT_TRUE(tabla->FindKey({referencia[cerca].operario, referencia[cerca].numero}));
    EXPECT_EQ(busquedaClave(*tabla), referencia[cerca]);
    EXPECT_EQ(tabla->RecordCount(), 50);
    EXPECT_EQ(busquedaHaciaDelante(*tabla), desde(cerca));

    // Near the beginning: the first window.
    ASSERT_TRUE(tabla->FindKey({referencia[3].operario, referencia[3].numero}));
    EXPECT_EQ(busquedaClave(*tabla), referencia[3]);
    EXPECT_EQ(tabla->RecNo(), 4);
    tabla->MoveBy(-3);
    EXPECT_EQ(busquedaClave(*tabla), referencia[0]);
}

TEST_P(BusquedaDb, EnModoTablaCompletaLaTablaConservaTodasSusFilas)
{
    auto tabla = marcaje();
    tabla->SetIndexName(QStringLiteral("Clave2")); // (Operario, Fecha): no row identified
    tabla->Open();
    ASSERT_TRUE(tabla->ModoTablaCompleta());
    ASSERT_EQ(tabla->RecordCount(), kBusquedaFilas);
    ASSERT_TRUE(tabla->FindKey({QStringLiteral("zeta"), QVariant::fromValue(busquedaFecha(300))}));
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Numero"))->AsInteger(), 300);
    EXPECT_EQ(tabla->RecordCount(), kBusquedaFilas);
    EXPECT_TRUE(tabla->ModoTablaCompleta());

    // A row added after the rows were read: read again, found, every row held.
    db->execute(QStringLiteral("INSERT INTO MARCAJE (Operario, Numero, Fecha) VALUES "
                               "('OP1', 9001, ?)"),
                {QVariant::fromValue(busquedaFecha(9001))});
    ASSERT_TRUE(tabla->FindKey({QStringLiteral("OP1"), QVariant::fromValue(busquedaFecha(9001))}));
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Numero"))->AsInteger(), 9001);
    EXPECT_EQ(tabla->RecordCount(), kBusquedaFilas + 1);

    tabla->FindNearest({QStringLiteral("OP1")});
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Operario"))->AsString(), QStringLiteral("OP1"));
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Numero"))->AsInteger(), 1);
    EXPECT_EQ(tabla->RecordCount(), kBusquedaFilas + 1);
}

TEST_P(BusquedaDb, FindNearest)
{
    auto tabla = marcaje();
    tabla->Open();
    // Between keys: the next one ((OP1, 102) does not exist).
    tabla->FindNearest({QStringLiteral("OP1"), 102});
    const int siguiente = posicion({QStringLiteral("OP1"), 103});
    EXPECT_EQ(busquedaClave(*tabla), referencia[siguiente]);
    EXPECT_EQ(busquedaHaciaDelante(*tabla), desde(siguiente));
    // Before the first key, and beyond the last.
    tabla->FindNearest({QStringLiteral("A")});
    EXPECT_EQ(busquedaClave(*tabla), referencia.front());
    EXPECT_TRUE(tabla->Bof());
    tabla->FindNearest({QStringLiteral("ZZZ")});
    EXPECT_EQ(busquedaClave(*tabla), referencia.back());
    tabla->Next();
    EXPECT_TRUE(tabla->Eof());
    // An exact key.
    tabla->FindNearest({referencia[250].operario, referencia[250].numero});
    EXPECT_EQ(busquedaClave(*tabla), referencia[250]);

    // With a grid the row is shown inside a whole window.
    BusquedaRejilla rejilla;
    InstalarBuscadorRejillaTabla([&rejilla](const TOKTTable &) { return &rejilla; });
    tabla->FindNearest({QStringLiteral("ZETA"), 590});
    EXPECT_EQ(busquedaClave(*tabla), (BusquedaClave{QStringLiteral("ZETA"), 591}));
    EXPECT_EQ(tabla->RecordCount(), 50);
}

TEST_P(BusquedaDb, FindKeyYLocateConservanElTipoDeLosValores)
{
    ejecutar({QStringLiteral("CREATE TABLE PRECIO (Codigo VARCHAR(10) DEFAULT '', Importe "
                             "DECIMAL(28,8) DEFAULT 0, Fecha DATETIME DEFAULT '1899-12-30', "
                             "Tarifa FLOAT NULL, CONSTRAINT PRECIO_Clave1 PRIMARY KEY (Codigo, "
                             "Importe, Fecha))")});
    QStringList altas;
    for (int i = 0; i < 40; ++i) {
        altas << QStringLiteral("INSERT INTO PRECIO (Codigo, Importe, Fecha, Tarifa) VALUES "
                                "('A', %1, '2024-03-05 08:00:%2.250', %3)")
                     .arg(i * 0.25)
                     .arg(i % 60, 2, 10, QLatin1Char('0'))
                     .arg(i + 0.1);
    }
    ejecutar(altas);
    auto precio = std::make_unique<TOKTTable>();
    precio->SetDatabaseName(QStringLiteral("OKTPDX"));
    precio->SetTableName(QStringLiteral("PRECIO"));
    precio->NumRegistrosBloqueInicial = QStringLiteral("3");
    precio->Open();

    const auto fecha = [](int segundo) {
        return QVariant::fromValue(
            plat::DateTime::fromDateTime(QDate(2024, 3, 5), QTime(8, 0, segundo, 250)));
    };
    const auto importe = [&precio] {
        return precio->FieldByName(QStringLiteral("Importe"))->AsFloat();
    };
    // A decimal and a date with milliseconds, outside the window held.
    ASSERT_TRUE(precio->FindKey({QStringLiteral("A"), 2.75, fecha(11)}));
    EXPECT_DOUBLE_EQ(importe(), 2.75);
    // Several fields through Locate: the key's fields, and others.
    ASSERT_TRUE(precio->Locate(QStringLiteral("Codigo;Importe;Fecha"),
                               QVariantList{QStringLiteral("A"), 7.5, fecha(30)}));
    EXPECT_DOUBLE_EQ(importe(), 7.5);
    ASSERT_TRUE(
        precio->Locate(QStringLiteral("Tarifa;Codigo"), QVariantList{20.1, QStringLiteral("A")}));
    EXPECT_DOUBLE_EQ(importe(), 5.0);
    // Texts as users type them (Spanish settings) still work.
    ASSERT_TRUE(precio->FindKey({QStringLiteral("A"), QStringLiteral("1,25"), fecha(5)}));
    EXPECT_DOUBLE_EQ(importe(), 1.25);
}

TEST_P(BusquedaDb, RangosDeClave)
{
    auto tabla = marcaje();
    tabla->Open();
    const auto filasDe = [this](const QString &operario, int desde, int hasta) {
        std::vector<BusquedaClave> filas;
        for (const BusquedaClave &c : referencia) {
            if (c.operario == operario && c.numero >= desde && c.numero <= hasta)
                filas.push_back(c);
        }
        return filas;
    };

    // Equal start and end values: equalities only; every row of the range, none other.
    tabla->SetRange({QStringLiteral("OP1")}, {QStringLiteral("OP1")});
    EXPECT_EQ(tabla->Range(), QStringLiteral("(Operario = 'OP1')"));
    EXPECT_EQ(tabla->CalculaRangoFiltro(), QStringLiteral("((Operario = 'OP1'))"));
    EXPECT_EQ(tabla->RecordCount(), 50);
    EXPECT_TRUE(tabla->Bof());
    EXPECT_EQ(busquedaHaciaDelante(*tabla), filasDe(QStringLiteral("OP1"), 0, 9999));
    tabla->First();
    tabla->Last();
    EXPECT_EQ(busquedaClave(*tabla), (BusquedaClave{QStringLiteral("OP1"), 598}));

    // Fewer start values than end values: the missing start is open.
    tabla->SetRange({QStringLiteral("OP1")}, {QStringLiteral("OP1"), 150});
    EXPECT_EQ(tabla->Range(), QStringLiteral("(Operario = 'OP1') AND (Numero<= '150')"));
    EXPECT_EQ(busquedaHaciaDelante(*tabla), filasDe(QStringLiteral("OP1"), 0, 150));

    // Bounds over two fields: a slice of the key order.
    tabla->SetRange({QStringLiteral("OP1"), 10}, {QStringLiteral("ZETA"), 20});
    EXPECT_EQ(tabla->Range(),
              QStringLiteral("((Operario = 'OP1' AND Numero>= '10') OR (Operario>'OP1')) AND "
                             "((Operario = 'ZETA' AND Numero<= '20') OR (Operario<'ZETA'))"));
    const int primera = posicion({QStringLiteral("OP1"), 10});
    const int ultima = posicion({QStringLiteral("ZETA"), 18});
    EXPECT_EQ(
        busquedaHaciaDelante(*tabla),
        std::vector<BusquedaClave>(referencia.begin() + primera, referencia.begin() + ultima + 1));

    // Every value Null: no range, every row again.
    tabla->SetRange({QVariant()}, {QVariant()});
    EXPECT_TRUE(tabla->Range().isEmpty());
    EXPECT_EQ(busquedaHaciaDelante(*tabla), referencia);

    // A closed table keeps the range for its next Open.
    tabla->Close();
    tabla->SetRange({QStringLiteral("O'N")}, {QStringLiteral("O'N")});
    EXPECT_FALSE(tabla->plat::DataSet::Active());
    EXPECT_EQ(tabla->Range(), QStringLiteral("(Operario = 'O''N')"));
    tabla->Open();
    EXPECT_EQ(busquedaHaciaDelante(*tabla), filasDe(QStringLiteral("O'N"), 0, 9999));
    // Key search stays inside the range.
    EXPECT_FALSE(tabla->FindKey({QStringLiteral("OP1"), 1}));
    tabla->CancelRange();
    EXPECT_TRUE(tabla->FindKey({QStringLiteral("OP1"), 1}));
    EXPECT_EQ(busquedaHaciaDelante(*tabla), desde(posicion({QStringLiteral("OP1"), 1})));

    // Dates keep their time: a range over (Operario, Fecha).
    tabla->SetIndexName(QStringLiteral("Clave2"));
    tabla->SetRange({QStringLiteral("OP1"), busquedaFecha(100)},
                    {QStringLiteral("OP1"), busquedaFecha(130)});
    EXPECT_EQ(tabla->Range(), QStringLiteral("(Operario = 'OP1') AND (Fecha>= '2024-03-05 "
                                             "09:40:00.125') AND (Fecha<= '2024-03-05 "
                                             "10:10:00.125')"));
    std::vector<int> numeros;
    for (; !tabla->Eof(); tabla->Next())
        numeros.push_back(tabla->FieldByName(QStringLiteral("Numero"))->AsInteger());
    EXPECT_EQ(numeros, (std::vector<int>{100, 103, 106, 109, 112, 115, 118, 121, 124, 127, 130}));
    EXPECT_THROW(tabla->SetRange({1, 2, 3}, {1, 2, 3}), plat::DatabaseError);
}

TEST_P(BusquedaDb, LocateConVariosCamposYOpciones)
{
    auto tabla = marcaje();
    tabla->Open();
    // Among the rows held, with the options.
    ASSERT_TRUE(tabla->Locate(QStringLiteral("Nota"), QStringLiteral("l'hospitalet 7"),
                              plat::LocateOption::CaseInsensitive));
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Numero"))->AsInteger(), 7);
    const BusquedaClave primera = busquedaClave(*tabla);
    tabla->First();
    ASSERT_TRUE(tabla->Locate(QStringLiteral("Operario;Nota"),
                              QVariantList{QStringLiteral("O'N"), QStringLiteral("L'Hosp")},
                              plat::LocateOption::PartialKey));
    EXPECT_EQ(busquedaClave(*tabla).operario, QStringLiteral("O'N"));
    EXPECT_EQ(primera.numero, 7);

    // Outside them: the server gives the key, the table stands on it. Quotes are doubled.
    ASSERT_TRUE(tabla->Locate(QStringLiteral("Nota"), QStringLiteral("L'Hospitalet 481")));
    EXPECT_EQ(busquedaClave(*tabla), (BusquedaClave{QStringLiteral("OP1"), 481}));
    ASSERT_TRUE(
        tabla->Locate(QStringLiteral("Operario;Nota"),
                      QVariantList{QStringLiteral("O'N"), QStringLiteral("L'Hospitalet 410")}));
    EXPECT_EQ(busquedaClave(*tabla), (BusquedaClave{QStringLiteral("O'N"), 410}));
    // A date with its milliseconds, a number with its decimals, Null.
    ASSERT_TRUE(tabla->Locate(QStringLiteral("Fecha"), QVariant::fromValue(busquedaFecha(451))));
    EXPECT_EQ(busquedaClave(*tabla).numero, 451);
    ASSERT_TRUE(tabla->Locate(QStringLiteral("Piezas;Operario"),
                              QVariantList{132.25, QStringLiteral("OP1")}));
    EXPECT_EQ(busquedaClave(*tabla).numero, 529);
    ASSERT_TRUE(tabla->Locate(QStringLiteral("Nota"), QVariant()));
    EXPECT_EQ(busquedaClave(*tabla).numero, 500);

    // Not found: the table stays where it was.
    EXPECT_FALSE(tabla->Locate(QStringLiteral("Nota"), QStringLiteral("x' OR '1'='1")));
    EXPECT_FALSE(tabla->Locate(QStringLiteral("Numero;Nota"),
                               QVariantList{QStringLiteral("abc"), QStringLiteral("x")}));
    EXPECT_EQ(busquedaClave(*tabla).numero, 500);
    // The key's fields: FindKey.
    ASSERT_TRUE(tabla->Locate(QStringLiteral("Operario;Numero"),
                              QVariantList{QStringLiteral("ZETA"), 591}));
    EXPECT_EQ(busquedaClave(*tabla), (BusquedaClave{QStringLiteral("ZETA"), 591}));

    // The table's filters hold for the rows the server may give.
    tabla->SetFiltroWHERE(QStringLiteral("Numero < 100"));
    tabla->SetFiltered(true);
    EXPECT_FALSE(tabla->Locate(QStringLiteral("Nota"), QStringLiteral("L'Hospitalet 450")));
    EXPECT_TRUE(tabla->Locate(QStringLiteral("Nota"), QStringLiteral("L'Hospitalet 99")));

    // The conditions as written.
    EXPECT_EQ(tabla->CondicionCampo(QStringLiteral("Operario"), QStringLiteral("O'N")),
              QStringLiteral("(Operario='O''N')"));
    EXPECT_EQ(tabla->CondicionCampo(QStringLiteral("Numero"), QStringLiteral("5")),
              QStringLiteral("(Numero=5)"));
    EXPECT_EQ(tabla->CondicionCampo(QStringLiteral("Piezas"), 2.5),
              QStringLiteral("(Piezas=2.500000)"));
    EXPECT_EQ(tabla->CondicionCampo(QStringLiteral("Fecha"), QStringLiteral("05/03/2024")),
              QStringLiteral("(Fecha='2024-03-05 00:00:00')"));
    EXPECT_EQ(tabla->CondicionCampo(QStringLiteral("Nota"), QVariant()),
              QStringLiteral("(Nota IS NULL)"));
    EXPECT_THROW(tabla->CondicionCampo(QStringLiteral("Numero"), QStringLiteral("5; DROP")),
                 plat::ConversionError);
}

TEST_P(BusquedaDb, UnNombreDeCampoConBlancosVaEntreCorchetes)
{
    ejecutar({QStringLiteral("CREATE TABLE ALTA (Codigo INT DEFAULT 0, [Fecha Alta] DATETIME "
                             "NULL, CONSTRAINT ALTA_Clave1 PRIMARY KEY (Codigo))"),
              QStringLiteral("INSERT INTO ALTA (Codigo, [Fecha Alta]) VALUES (1, '2024-03-05')")});
    auto alta = std::make_unique<TOKTTable>();
    alta->SetDatabaseName(QStringLiteral("OKTPDX"));
    alta->SetTableName(QStringLiteral("ALTA"));
    alta->Open();
    EXPECT_EQ(alta->CondicionCampo(QStringLiteral("Fecha Alta"), QStringLiteral("05/03/2024")),
              QStringLiteral("([Fecha Alta]='2024-03-05 00:00:00')"));
}
