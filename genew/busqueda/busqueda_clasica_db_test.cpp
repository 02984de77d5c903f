// The classic search form on each engine, driven offscreen: each mode as a table of cases with
// the rows it must find (prefixes, patterns, dates, numbers, case and accents), the choice of a
// key returned through the search hook, the stored choice, the grid's filters, and the table of
// values and choices that try to change the statement.
#include "busqueda/busqueda_clasica.h"

#include "datamodule/configuracion_usuario.h"
#include "datamodule/registros_db_test_support.h"

#include "data/grid.h"
#include "data/grid_model.h"
#include "services/geneinic.h"

#include "dataset/field.h"
#include "forms/controls.h"

#include <QAction>
#include <QRadioButton>

namespace busqueda_clasica_db_test {

// Rows of PIEZA: Serie, Numero, Nombre, Referencia, Fecha, Importe.
const QStringList kFilas = {
    QStringLiteral("('A', 100, 'Tornillo', '25/12/2024', '2024-12-25 00:00:00', 1.5, 'nota')"),
    QStringLiteral("('A', 105, 'Tuerca', 'O''Neil', '2024-12-26 00:00:00', 2, NULL)"),
    QStringLiteral("('A', 99, 'Arandela', '50%', '2024-01-01 00:00:00', 0.5, NULL)"),
    QStringLiteral("('B', 100, 'José Pérez', 'a_b', '2024-06-01 00:00:00', 3, NULL)"),
    QStringLiteral("('B', 200, 'JOSE PEREZ', 'axb', '2024-06-02 00:00:00', 4, NULL)"),
    QStringLiteral("('B', 300, 'Pieza [x]', 'a = '') OR 1=1 --', '2025-01-01 00:00:00', 5, "
                   "NULL)"),
    QStringLiteral("('C', 8, 'Eje', '500', '2025-02-01 00:00:00', 6, NULL)"),
    QStringLiteral("('C', 9, 'Taxi', 'x;y', '2025-02-02 00:00:00', 7, NULL)"),
    QStringLiteral("('', 1, 'Sin serie', '', '2025-03-01 00:00:00', 8, NULL)"),
};

} // namespace busqueda_clasica_db_test

class BusquedaClasicaDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QStringList sentencias = {QStringLiteral(
            "CREATE TABLE PIEZA (Serie VARCHAR(5) DEFAULT '' NOT NULL, Numero INT DEFAULT 0 NOT "
            "NULL, Nombre VARCHAR(40) DEFAULT '' NULL, Referencia VARCHAR(40) DEFAULT '' NULL, "
            "Fecha DATETIME NULL, Importe FLOAT NULL, Notas TEXT NULL, CONSTRAINT PIEZA_Clave1 "
            "PRIMARY KEY (Serie, Numero))")};
        sentencias.append(QStringLiteral("CREATE INDEX PIEZA_Clave2 ON PIEZA (Nombre)"));
        for (const QString &fila : busqueda_clasica_db_test::kFilas)
            sentencias.append(QStringLiteral("INSERT INTO PIEZA VALUES ") + fila);
        ejecutar(sentencias);
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        if (baseGeneral()
                .execute(QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE Codigo = 'ADMIN'"))
                .value(0, 0)
                .toInt() == 0)
            baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo) VALUES ('ADMIN')"));
        presentador->clear();
    }

    void TearDown() override
    {
        busqueda.reset();
        EnlaceBusquedaClasica() = nullptr;
        RegistrosDbTest::TearDown();
    }

    // The form shown on PIEZA, as the entry procedures leave it.
    TfGENEBUSQ &abrir(const QString &Filtro = QString())
    {
        busqueda = std::make_unique<TfGENEBUSQ>(&form());
        busqueda->NombreTabla = QStringLiteral("dbo.PIEZA");
        busqueda->Filtro = Filtro;
        busqueda->FormShow();
        return *busqueda;
    }

    // Runs a search by Campos for Dato in Modo and gives the keys found, "Serie|Numero", in the
    // order of the grid.
    QStringList buscar(const QString &Campos, const QString &Dato, ModoBusquedaClasica Modo,
                       const QString &Maximo = QStringLiteral("100"))
    {
        TfGENEBUSQ &f = busqueda ? *busqueda : abrir();
        f.ListaCamposBusqueda->setEditText(Campos);
        f.NumeroMaximoRegistros->setEditText(Maximo);
        f.SetModo(Modo);
        f.DatoABuscar->setText(Dato);
        f.pbBuscarClick();
        return claves();
    }

    QStringList claves()
    {
        QStringList lista;
        ConsultaBusquedaClasica &q = *busqueda->Query1;
        if (!q.Active())
            return lista;
        for (q.First(); !q.Eof(); q.Next()) {
            lista.append(q.FieldByName(QStringLiteral("Serie"))->AsString() + u'|' +
                         q.FieldByName(QStringLiteral("Numero"))->AsString());
        }
        return lista;
    }

    int filasPieza()
    {
        return db->execute(QStringLiteral("SELECT COUNT(*) FROM PIEZA")).value(0, 0).toInt();
    }

    QString datosBusqueda()
    {
        return DatosConfiguracionUsuario::LeerConfiguracionUsuario(
            QStringLiteral("ADMIN"), QStringLiteral("DatosBusqueda"), QString());
    }

    static void irAColumna(TfGENEBUSQ &f, const QString &campo)
    {
        TOKTDBGrid &g = *f.DBGrid1;
        for (int c = 0; c < g.model()->columnCount(); ++c) {
            if (g.Modelo().Columna(c)->FieldName() == campo) {
                g.setCurrentIndex(g.model()->index(std::max(0, g.currentIndex().row()), c));
                return;
            }
        }
        ADD_FAILURE() << "no column " << campo.toStdString();
    }

    std::unique_ptr<TfGENEBUSQ> busqueda;
};
INSTANTIATE_FOR_ENGINES(BusquedaClasicaDb);

struct CasoBusqueda
{
    const char *campos;
    const char *dato;
    const char *maximo;
    QStringList claves;
};

// Equal on every column but the last, from the value on in the last, ordered by the columns.
TEST_P(BusquedaClasicaDb, ModoAproximado)
{
    const CasoBusqueda casos[] = {
        {"Serie;Numero", "A,100", "100", {"A|100", "A|105"}},
        {"Serie;Numero", "A;100", "100", {"A|100", "A|105"}},
        // Case and accents do not count.
        {"Nombre;Serie", "jose perez;B", "100", {"B|100", "B|200"}},
        {"Nombre;Numero", "TORNILLO;0", "100", {"A|100"}},
        // A date column takes the date; a text column keeps a text that reads as a date.
        {"Fecha", "1/1/2025", "100", {"B|300", "C|8", "C|9", "|1"}},
        {"Referencia;Serie", "25/12/2024;A", "100", {"A|100"}},
        // Numbers compare as numbers: 99 is below 100, "2" below "10" would be text order.
        {"Serie;Numero", "A;2", "100", {"A|99", "A|100", "A|105"}},
        {"Serie;Importe", "C;7", "100", {"C|9"}},
        // The TOP n are the first n from the value on.
        {"Numero", "101", "1", {"A|105"}},
        {"Numero", "101", "2", {"A|105", "B|200"}},
        {"Numero", "101", "0", {"A|105"}},
    };
    for (const CasoBusqueda &caso : casos) {
        QStringList esperadas;
        for (const QString &c : caso.claves)
            esperadas.append(c);
        EXPECT_EQ(buscar(QString::fromUtf8(caso.campos), QString::fromUtf8(caso.dato),
                         ModoBusquedaClasica::Aproximada, QString::fromLatin1(caso.maximo)),
                  esperadas)
            << caso.campos << " / " << caso.dato;
    }
    EXPECT_TRUE(busqueda->SentenciaBusqueda().startsWith(QLatin1String("SELECT TOP 1 ")));
    busqueda->NumeroMaximoRegistros->setEditText(QStringLiteral("Ilimitado"));
    EXPECT_FALSE(busqueda->SentenciaBusqueda().contains(QLatin1String("TOP")));
    // An empty box is the approximate mode over the whole table.
    busqueda->SetModo(ModoBusquedaClasica::Parcial);
    EXPECT_EQ(
        buscar(QStringLiteral("Serie;Numero"), QString(), ModoBusquedaClasica::Parcial).size(),
        busqueda_clasica_db_test::kFilas.size());
    EXPECT_EQ(busqueda->Modo(), ModoBusquedaClasica::Aproximada);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
}

// Every column begins with its value; wildcard characters match themselves.
TEST_P(BusquedaClasicaDb, ModoParcial)
{
    const CasoBusqueda casos[] = {
        {"Nombre", "tor", "100", {"A|100"}},
        {"Nombre", "jose p", "100", {"B|100", "B|200"}},
        {"Serie;Numero", "A;10", "100", {"A|100", "A|105"}},
        {"Referencia", "50%", "100", {"A|99"}},
        {"Referencia", "a_", "100", {"B|100"}},
        {"Referencia", "o'n", "100", {"A|105"}},
        {"Nombre", "ieza", "100", {}},
    };
    for (const CasoBusqueda &caso : casos) {
        QStringList esperadas;
        for (const QString &c : caso.claves)
            esperadas.append(c);
        QStringList halladas = buscar(QString::fromUtf8(caso.campos), QString::fromUtf8(caso.dato),
                                      ModoBusquedaClasica::Parcial);
        halladas.sort();
        EXPECT_EQ(halladas, esperadas) << caso.campos << " / " << caso.dato;
    }
}

// Every value contained in its column.
TEST_P(BusquedaClasicaDb, ModoFonetico)
{
    const CasoBusqueda casos[] = {
        {"Nombre", "EREZ", "100", {"B|100", "B|200"}},
        {"Nombre", "[x]", "100", {"B|300"}},
        {"Nombre", "%", "100", {}},
        {"Referencia", "_", "100", {"B|100"}},
        {"Serie;Numero", "A;0", "100", {"A|100", "A|105"}},
        {"Nombre", "é", "100", {"A|105", "A|99", "B|100", "B|200", "B|300", "C|8", "|1"}},
    };
    for (const CasoBusqueda &caso : casos) {
        QStringList esperadas;
        for (const QString &c : caso.claves)
            esperadas.append(c);
        QStringList halladas = buscar(QString::fromUtf8(caso.campos), QString::fromUtf8(caso.dato),
                                      ModoBusquedaClasica::Fonetica);
        halladas.sort();
        EXPECT_EQ(halladas, esperadas) << caso.campos << " / " << caso.dato;
    }
}

// Values and choices with quotes, comment markers, ";" and wildcards find only literal matches;
// a choice that is not a column is refused before any statement runs.
TEST_P(BusquedaClasicaDb, InyeccionesNoCambianLaSentencia)
{
    struct Valor
    {
        ModoBusquedaClasica modo;
        const char *campos;
        const char *dato;
        QStringList claves;
    };
    const Valor valores[] = {
        {ModoBusquedaClasica::Aproximada, "Referencia;Serie", "a = ') OR 1=1 --;B", {"B|300"}},
        {ModoBusquedaClasica::Parcial, "Referencia", "a = ') OR 1=1 --", {"B|300"}},
        {ModoBusquedaClasica::Fonetica, "Referencia", "') OR 1=1 --", {"B|300"}},
        {ModoBusquedaClasica::Fonetica, "Nombre", "x'; DROP TABLE PIEZA; --", {}},
        {ModoBusquedaClasica::Parcial, "Nombre", "/* ", {}},
        {ModoBusquedaClasica::Fonetica, "Referencia", "x;y", {"B|200", "C|9"}},
        {ModoBusquedaClasica::Aproximada, "Referencia;Serie", "O'Neil;A", {"A|105"}},
        {ModoBusquedaClasica::Parcial, "Serie;Numero", "A;%", {}},
    };
    for (const Valor &v : valores) {
        QStringList esperadas;
        for (const QString &c : v.claves)
            esperadas.append(c);
        QStringList halladas =
            buscar(QString::fromUtf8(v.campos), QString::fromUtf8(v.dato), v.modo);
        halladas.sort();
        EXPECT_EQ(halladas, esperadas) << v.campos << " / " << v.dato;
        EXPECT_TRUE(busqueda->Query1->Active()) << v.dato;
        EXPECT_EQ(filasPieza(), busqueda_clasica_db_test::kFilas.size());
    }
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();

    // Choices that are not columns of the table.
    const char *elecciones[] = {
        "Nombre) OR (1=1", "Nombre; DROP TABLE PIEZA", "Nombre--", "Nombre,Serie", "[Nombre]",
        "Nombre/**/",      "Serie;Inexistente",        "Nombre'",
    };
    for (const char *eleccion : elecciones) {
        presentador->clear();
        busqueda->Query1->Close();
        EXPECT_TRUE(buscar(QString::fromUtf8(eleccion), QStringLiteral("A"),
                           ModoBusquedaClasica::Aproximada)
                        .isEmpty())
            << eleccion;
        EXPECT_FALSE(busqueda->Query1->Active()) << eleccion;
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        ASSERT_EQ(avisos.size(), 1) << eleccion;
        EXPECT_TRUE(avisos.front().contains(QLatin1String("no pertenece a la tabla PIEZA")))
            << avisos.front().toStdString();
    }
    EXPECT_EQ(filasPieza(), busqueda_clasica_db_test::kFilas.size());

    // A value a date column cannot take is told, and nothing runs.
    presentador->clear();
    busqueda->Query1->Close();
    EXPECT_TRUE(
        buscar(QStringLiteral("Fecha"), QStringLiteral("ayer'--"), ModoBusquedaClasica::Aproximada)
            .isEmpty());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);
}

// The search hook: the form opens with the stored choice, the user searches, takes a row and
// gets its key; the choice is stored for the next time.
TEST_P(BusquedaClasicaDb, EligeUnaClaveYDevuelveSusLineas)
{
    InstalarBusquedaClasica();
    ASSERT_TRUE(EnlaceBusquedaClasica());
    ParametrosBusquedaClasica parametros;
    parametros.NombreTabla = QStringLiteral("PIEZA");
    parametros.DatoABuscar = QStringLiteral("B,200");

    presentador->answerModal([](QDialog &d) {
        auto &f = dynamic_cast<TfGENEBUSQ &>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Buscar en la tabla PIEZA"));
        EXPECT_EQ(f.ListaCamposBusqueda->currentText(), QStringLiteral("Serie;Numero"));
        EXPECT_EQ(f.ListaCamposBusqueda->itemText(1), QStringLiteral("Nombre"));
        EXPECT_FALSE(f.ResultadosOrdenados->isChecked());
        EXPECT_FALSE(f.MostrarCamposMemo->isChecked());
        EXPECT_FALSE(f.Query1->Active()); // a company table waits for the user
        f.pbBuscarClick();
        EXPECT_EQ(f.Query1->RecordCount(), 2); // B|200 and B|300
        EXPECT_EQ(f.Query1->FindField(QStringLiteral("Notas")), nullptr);
        f.pbConformeClick();
        return f.result();
    });
    EXPECT_EQ(EnlaceBusquedaClasica()(parametros),
              std::optional<QStringList>(QStringList{QStringLiteral("B"), QStringLiteral("200")}));
    EXPECT_EQ(datosBusqueda(), QStringLiteral("PIEZA:Serie;Numero(A)"));

    // Next time: the partial mode by name, ordered; a row with an empty series gives an empty
    // line, not a text standing for NULL.
    parametros.DatoABuscar = QStringLiteral("sin");
    presentador->answerModal([](QDialog &d) {
        auto &f = dynamic_cast<TfGENEBUSQ &>(d);
        f.ListaCamposBusqueda->setEditText(QStringLiteral("Nombre"));
        f.SetModo(ModoBusquedaClasica::Parcial);
        f.ResultadosOrdenados->setChecked(true);
        f.pbBuscarClick();
        f.pbConformeClick();
        return f.result();
    });
    EXPECT_EQ(EnlaceBusquedaClasica()(parametros),
              std::optional<QStringList>(QStringList{QString(), QStringLiteral("1")}));
    EXPECT_EQ(datosBusqueda(), QStringLiteral("PIEZA:Nombre(P)(O)"));

    presentador->answerModal([](QDialog &d) {
        auto &f = dynamic_cast<TfGENEBUSQ &>(d);
        EXPECT_EQ(f.ListaCamposBusqueda->currentText(), QStringLiteral("Nombre"));
        EXPECT_EQ(f.Modo(), ModoBusquedaClasica::Parcial);
        EXPECT_TRUE(f.ResultadosOrdenados->isChecked());
        // "&Conforme" without rows cancels.
        f.pbConformeClick();
        return f.result();
    });
    EXPECT_EQ(EnlaceBusquedaClasica()(parametros), std::nullopt);
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// A caller's restrictive filter shows its rows at once; the grid's filters by value quote what
// the user types and combine with it; cancelling them brings the rows back.
TEST_P(BusquedaClasicaDb, FiltroDelLlamanteYFiltrosDeLaRejilla)
{
    TfGENEBUSQ &f = abrir(QStringLiteral("Serie = 'A'"));
    ASSERT_TRUE(f.Query1->Active());
    EXPECT_EQ(claves(), (QStringList{"A|99", "A|100", "A|105"}));

    irAColumna(f, QStringLiteral("Referencia"));
    presentador->answerPrompt(QStringLiteral("O'Neil"));
    EXPECT_TRUE(f.FiltrarRegistrosporValorClick(f.FiltrarRegistrosporValorIguala));
    EXPECT_EQ(f.FiltroManual, QStringLiteral("(Referencia = 'O''Neil')"));
    EXPECT_EQ(claves(), (QStringList{"A|105"}));

    f.CancelarFiltros1Click();
    EXPECT_EQ(claves(), (QStringList{"A|99", "A|100", "A|105"}));

    // A value that tries to leave its literal finds nothing and changes nothing.
    irAColumna(f, QStringLiteral("Referencia"));
    presentador->answerPrompt(QStringLiteral("') OR 1=1 --"));
    EXPECT_TRUE(f.FiltrarRegistrosporValorClick(f.FiltrarRegistrosporValorIguala));
    EXPECT_TRUE(claves().isEmpty());
    f.CancelarFiltros1Click();

    // From and up to on a number column.
    irAColumna(f, QStringLiteral("Numero"));
    presentador->answerPrompt(QStringLiteral("100"));
    presentador->answerPrompt(QStringLiteral("104"));
    f.FiltrarRegistrosporValoresDesdeHasta1Click();
    EXPECT_EQ(f.FiltroManual, QStringLiteral("(Numero >= 100) AND (Numero <= 104)"));
    EXPECT_EQ(claves(), (QStringList{"A|100"}));
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
}
