#include "data/data_db_test_support.h"
#include "data/table.h"

#include "base/errors.h"
#include "dataset/field.h"

#include <functional>
#include <vector>

namespace {

constexpr int kFiltrosFilas = 120;

QString filtrosFamilia(int numero)
{
    return QString(QChar(u'A' + numero % 3));
}

plat::DateTime filtrosFecha(int numero)
{
    return plat::DateTime::fromDate(QDate(2024, 1, 1)).addDays(numero);
}

std::vector<int> filtrosNumeros(TOKTTable &tabla)
{
    std::vector<int> numeros;
    for (tabla.First(); !tabla.Eof(); tabla.Next())
        numeros.push_back(tabla.FieldByName(QStringLiteral("Numero"))->AsInteger());
    return numeros;
}

std::vector<int> filtrosCumplen(const std::function<bool(int)> &condicion)
{
    std::vector<int> numeros;
    for (int numero = 1; numero <= kFiltrosFilas; ++numero) {
        if (condicion(numero))
            numeros.push_back(numero);
    }
    return numeros;
}

} // namespace

// The table's filters: SQL conditions in every window statement, and the row filters evaluated
// here (the user's OnFilterRecord and FiltroCalculado).
class FiltrosDb : public ComponentesDbTest
{
protected:
    void SetUp() override
    {
        ComponentesDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->execute(QStringLiteral(
            "CREATE TABLE MARCAJE (Numero INT DEFAULT 0, Operario VARCHAR(20) NULL, Familia "
            "VARCHAR(5) NULL, Nombre NVARCHAR(20) NULL, Cantidad INT NULL, Peso FLOAT NULL, "
            "Fecha DATETIME NULL, CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Numero))"));
        db->beginTransaction();
        for (int numero = 1; numero <= kFiltrosFilas; ++numero) {
            db->execute(QStringLiteral("INSERT INTO MARCAJE (Numero, Operario, Familia, Nombre, "
                                       "Cantidad, Peso, Fecha) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {numero,
                         numero == 7 ? QStringLiteral("JUAN PEREZ")
                                     : QStringLiteral("OP%1").arg(numero % 4),
                         filtrosFamilia(numero), QStringLiteral("x"), numero % 10, numero * 0.1,
                         QVariant::fromValue(filtrosFecha(numero))});
        }
        db->commit();
        tabla = std::make_unique<TOKTTable>();
        tabla->SetDatabaseName(QStringLiteral("OKTPDX"));
        tabla->SetTableName(QStringLiteral("MARCAJE"));
    }

    std::unique_ptr<TOKTTable> tabla;
};
INSTANTIATE_FOR_ENGINES(FiltrosDb);

TEST_P(FiltrosDb, LasCondicionesSQLVanEnCadaVentana)
{
    tabla->SetFilter(QStringLiteral("Cantidad >= 5"));
    tabla->SetFiltroWHERE(QStringLiteral("Familia = 'A'"));
    tabla->SetFiltroUsuario(QStringLiteral("Numero < 100"));
    tabla->Open();
    // Not filtered: none of them restricts the rows.
    EXPECT_TRUE(tabla->CalculaRangoFiltro().isEmpty());
    EXPECT_EQ(filtrosNumeros(*tabla).size(), size_t(kFiltrosFilas));

    tabla->SetFiltered(true);
    EXPECT_EQ(tabla->CalculaRangoFiltro(),
              QStringLiteral("(Cantidad >= 5) AND (Familia = 'A')AND(Numero < 100)"));
    EXPECT_EQ(filtrosNumeros(*tabla),
              filtrosCumplen([](int n) { return n % 10 >= 5 && n % 3 == 0 && n < 100; }));

    // With a key range in front.
    tabla->SetRange({50}, {kFiltrosFilas});
    EXPECT_EQ(tabla->CalculaRangoFiltro(),
              QStringLiteral("((Numero>= '50') AND (Numero<= '120')) AND (Cantidad >= 5) AND "
                             "(Familia = 'A')AND(Numero < 100)"));
    EXPECT_EQ(filtrosNumeros(*tabla), filtrosCumplen([](int n) {
                  return n % 10 >= 5 && n % 3 == 0 && n >= 50 && n < 100;
              }));
    tabla->CancelRange();

    // An empty Filter takes the user's condition with it.
    tabla->SetFilter(QString());
    EXPECT_TRUE(tabla->FiltroUsuario().isEmpty());
    EXPECT_EQ(tabla->CalculaRangoFiltro(), QStringLiteral("(Familia = 'A')"));
    EXPECT_EQ(filtrosNumeros(*tabla), filtrosCumplen([](int n) { return n % 3 == 0; }));
}

TEST_P(FiltrosDb, CambiarUnFiltroReabreLaTablaSoloSiEstaFiltrada)
{
    int aperturas = 0;
    tabla->SetBeforeOpen([&aperturas](plat::DataSet &) { ++aperturas; });
    tabla->NumRegistrosBloqueInicial = QStringLiteral("10");
    tabla->Open();
    for (int i = 0; i < 15; ++i)
        tabla->Next();
    const int abiertas = aperturas;

    // Unfiltered: stored only, the position kept.
    tabla->SetFiltroWHERE(QStringLiteral("Numero > 100"));
    tabla->SetFiltroUsuario(QStringLiteral("Numero < 110"));
    EXPECT_EQ(aperturas, abiertas);
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Numero"))->AsInteger(), 16);

    // Filtering reopens on the first window; so does each change while filtered.
    tabla->SetFiltered(true);
    EXPECT_EQ(aperturas, abiertas + 1);
    EXPECT_TRUE(tabla->Bof());
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Numero"))->AsInteger(), 101);
    tabla->SetFiltroUsuario(QStringLiteral("Numero < 105"));
    EXPECT_EQ(aperturas, abiertas + 2);
    EXPECT_EQ(filtrosNumeros(*tabla), (std::vector<int>{101, 102, 103, 104}));
    tabla->SetFiltroUsuario(QStringLiteral("Numero < 105")); // the same: nothing
    EXPECT_EQ(aperturas, abiertas + 2);

    // A closed table takes its filters at its next statement.
    tabla->Close();
    tabla->SetFiltroWHERE(QStringLiteral("Numero > 110"));
    tabla->SetFiltroUsuario(QString());
    tabla->Open();
    EXPECT_EQ(filtrosNumeros(*tabla).size(), size_t(10));
    tabla->SetFiltered(false);
    EXPECT_EQ(filtrosNumeros(*tabla).size(), size_t(kFiltrosFilas));
}

TEST_P(FiltrosDb, FiltroCalculado)
{
    struct Caso
    {
        const char *filtro;
        std::function<bool(int)> cumple;
    };
    const Caso casos[] = {
        {"Cantidad >= 5 AND Fecha < '01/02/2024'", [](int n) { return n % 10 >= 5 && n < 31; }},
        {"Familia = 'A' OR Familia = 'B'", [](int n) { return n % 3 != 2; }},
        {"Peso > 11,5", [](int n) { return n * 0.1 > 11.5; }},
        {"Cantidad <> 0 AND Cantidad <= 2", [](int n) { return n % 10 == 1 || n % 10 == 2; }},
        // A value with a blank inside is cut at the blank: it never matches.
        {"Operario = 'JUAN PEREZ'", [](int) { return false; }},
        // A wide-string field leaves the acceptance as it was.
        {"Nombre = 'nadie' AND Cantidad = 3", [](int n) { return n % 10 == 3; }},
        // The field the table lacks: no row.
        {"Inexistente = 3 OR Inexistente = 4", [](int) { return false; }},
        // An operator the language lacks: the acceptance stays.
        {"Cantidad == 3", [](int) { return true; }},
    };
    tabla->SetFiltered(true);
    tabla->Open();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.filtro);
        tabla->SetFiltroCalculado(QString::fromUtf8(c.filtro));
        EXPECT_TRUE(tabla->ModoTablaCompleta());
        EXPECT_EQ(filtrosNumeros(*tabla), filtrosCumplen(c.cumple));
    }

    // Unfiltered, the table still loads every row, and drops none.
    tabla->SetFiltroCalculado(QStringLiteral("Cantidad = 3"));
    tabla->SetFiltered(false);
    EXPECT_TRUE(tabla->ModoTablaCompleta());
    EXPECT_EQ(tabla->RecordCount(), kFiltrosFilas);
}

TEST_P(FiltrosDb, UnaFechaQueNoEsFechaSeRechazaAlPonerElFiltro)
{
    const QString valido = QStringLiteral("Fecha >= '10/01/2024' AND Fecha < '15/01/2024'");
    // On a table never opened (the catalog tells the field's type), then on an open one.
    for (const bool abierta : {false, true}) {
        SCOPED_TRACE(abierta);
        if (abierta) {
            tabla->SetFiltered(true);
            tabla->Open();
        }
        tabla->SetFiltroCalculado(valido);
        try {
            tabla->SetFiltroCalculado(QStringLiteral("Cantidad > 1 AND Fecha < '31/02/2024'"));
            ADD_FAILURE() << "se aceptó una fecha imposible";
        } catch (const plat::ConversionError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Fecha"))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("'31/02/2024'"))) << e.what();
        }
        EXPECT_EQ(tabla->FiltroCalculado(), valido);
    }
    EXPECT_EQ(filtrosNumeros(*tabla), (std::vector<int>{9, 10, 11, 12, 13}));
    // A word that is no date on a field that is not one is no concern.
    tabla->SetFiltroCalculado(QStringLiteral("Operario = 'mañana'"));
    EXPECT_TRUE(filtrosNumeros(*tabla).empty());
}

TEST_P(FiltrosDb, ElFiltroDeRegistrosDelUsuario)
{
    int llamadas = 0;
    int aperturas = 0;
    tabla->SetBeforeOpen([&aperturas](plat::DataSet &) { ++aperturas; });
    tabla->Open();
    const plat::DataSet *tablaBase = tabla.get();
    tabla->SetOnFilterRecord([&](plat::DataSet &ds, bool &aceptar) {
        EXPECT_EQ(&ds, tablaBase);
        ++llamadas;
        aceptar = ds.FieldByName(QStringLiteral("Numero"))->AsInteger() % 2 == 0;
    });
    EXPECT_EQ(aperturas, 1); // setting it does not reopen

    // Not filtered: the handler is not called, yet every row is loaded.
    tabla->Close();
    tabla->Open();
    EXPECT_TRUE(tabla->ModoTablaCompleta());
    EXPECT_EQ(tabla->RecordCount(), kFiltrosFilas);
    EXPECT_EQ(llamadas, 0);

    // Filtered: the handler first, then FiltroCalculado for the rows it accepts.
    tabla->SetFiltroCalculado(QStringLiteral("Cantidad < 5"));
    tabla->SetFiltered(true);
    EXPECT_EQ(llamadas, kFiltrosFilas);
    EXPECT_EQ(filtrosNumeros(*tabla),
              filtrosCumplen([](int n) { return n % 2 == 0 && n % 10 < 5; }));

    // The table's own row handler can be called for the current row.
    tabla->First();
    bool aceptar = false;
    tabla->FiltrarRegistro(*tabla, aceptar);
    EXPECT_TRUE(aceptar);
}
