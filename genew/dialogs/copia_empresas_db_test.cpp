// The record copy to other companies and the choice of the companies of a consolidation, on
// each engine, driven through the scripted presenter: the lists offered, the questions, the
// three methods with a header and six line tables copied into two companies, a failure that
// leaves its company as it was, and keys that only their typed values tell apart.
#include "dialogs/copia_empresas.h"

#include "datamodule/empresas_consolidacion.h"
#include "datamodule/registros_db_test_support.h"

#include "app/composicion.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"

#include "forms/controls.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

namespace copia_empresas_db_test {

constexpr int kTablasLineas = 6;

const QString kCabecera = QStringLiteral(
    "CREATE TABLE PEDCAB (Serie VARCHAR(5) DEFAULT '' NOT NULL, Numero INT DEFAULT 0 NOT NULL, "
    "Cliente VARCHAR(20) NULL, CONSTRAINT PEDCAB_Clave1 PRIMARY KEY (Serie, Numero))");

QString tablaLineas(int n)
{
    return QStringLiteral("CREATE TABLE PEDLIN%1 (Serie VARCHAR(5) DEFAULT '' NOT NULL, Numero "
                          "INT DEFAULT 0 NOT NULL, Linea INT DEFAULT 0 NOT NULL, Texto "
                          "VARCHAR(20) NULL, CONSTRAINT PEDLIN%1_Clave1 PRIMARY KEY (Serie, "
                          "Numero, Linea))")
        .arg(n);
}

// Headers A/1, A/2 and B/1 with their lines in every line table.
QStringList origen()
{
    QStringList sentencias = {kCabecera,
                              QStringLiteral("INSERT INTO PEDCAB VALUES ('A', 1, 'nuevo1')"),
                              QStringLiteral("INSERT INTO PEDCAB VALUES ('A', 2, 'nuevo2')"),
                              QStringLiteral("INSERT INTO PEDCAB VALUES ('B', 1, 'fuera')")};
    for (int n = 1; n <= kTablasLineas; ++n) {
        sentencias << tablaLineas(n);
        for (const char *fila : {"'A', 1, 1", "'A', 1, 2", "'A', 2, 1", "'B', 1, 1"}) {
            sentencias << QStringLiteral("INSERT INTO PEDLIN%1 VALUES (%2, 'nuevo')")
                              .arg(n)
                              .arg(QLatin1String(fila));
        }
    }
    return sentencias;
}

// A target company: its own A/1 with lines 1 and 3, and C/9 that the source does not have.
// With Obligatoria, line table Obligatoria has a column without default that the source lacks,
// so every line copied into it is refused.
QStringList destino(int Obligatoria = 0)
{
    QStringList sentencias = {kCabecera,
                              QStringLiteral("INSERT INTO PEDCAB VALUES ('A', 1, 'viejo')"),
                              QStringLiteral("INSERT INTO PEDCAB VALUES ('C', 9, 'suyo')")};
    for (int n = 1; n <= kTablasLineas; ++n) {
        QString tabla = tablaLineas(n);
        if (n == Obligatoria)
            tabla.replace(QStringLiteral("Texto VARCHAR(20) NULL,"),
                          QStringLiteral("Texto VARCHAR(20) NULL, Obligatoria VARCHAR(5) NOT "
                                         "NULL,"));
        sentencias << tabla;
        for (const char *fila : {"'A', 1, 1, 'viejo'", "'A', 1, 3, 'viejo'", "'C', 9, 1, 'suyo'"}) {
            const bool obligatoria = n == Obligatoria;
            sentencias << QStringLiteral("INSERT INTO PEDLIN%1 (Serie, Numero, Linea, Texto%2) "
                                         "VALUES (%3%4)")
                              .arg(n)
                              .arg(obligatoria ? QStringLiteral(", Obligatoria") : QString())
                              .arg(QLatin1String(fila))
                              .arg(obligatoria ? QStringLiteral(", 'x'") : QString());
        }
    }
    return sentencias;
}

const QStringList kCabecerasIniciales = {QStringLiteral("A|1|viejo"), QStringLiteral("C|9|suyo")};
const QStringList kLineasIniciales = {QStringLiteral("A|1|1|viejo"), QStringLiteral("A|1|3|viejo"),
                                      QStringLiteral("C|9|1|suyo")};

// What the user does in the form: the companies picked by name ("Todas" too), the method's
// radio button and the consistency check box; or a cancel.
struct Eleccion
{
    QStringList empresas;
    QString metodo = QStringLiteral("AgregarYSustituir");
    bool consistencia = false;
    bool cancelar = false;
};

} // namespace copia_empresas_db_test

using namespace copia_empresas_db_test;

class CopiaEmpresasDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Servicios().NivelAislamientoTransaccionesMSSQL = QStringLiteral("READ COMMITTED");
        Servicios().TransaccionEnCurso = false;
        Servicios().TransaccionConErrores = false;
        // The current company is 1, on the test's catalog; 2 to 5 have databases of their own.
        Servicios().EmpresaActual = 1;
        Servicios().NombreEmpresaActual = QStringLiteral("Uno");
        if (!baseGeneral().catalog().tableExists(QStringLiteral("EMPRESA"))) {
            baseGeneral().execute(QStringLiteral(
                "CREATE TABLE EMPRESA (Codigo INT NOT NULL, Nombre VARCHAR(100) NULL, "
                "CONSTRAINT EMPRESA_Clave1 PRIMARY KEY (Codigo))"));
        }
        baseGeneral().execute(QStringLiteral("DELETE FROM EMPRESA"));
        for (const char *empresa :
             {"1, 'Uno'", "2, 'Dos'", "3, 'Tres'", "4, 'Cuatro'", "5, 'Cinco'"}) {
            baseGeneral().execute(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (") +
                                  QLatin1String(empresa) + u')');
        }
        // The user may work in every company but 5.
        modulo->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("Empresas"),
                                           QStringLiteral("1·2·3·4"));
        ejecutar(origen());
        plat::sql::Connection master(settings(QStringLiteral("master")));
        for (int codigo : {2, 3, 4}) {
            master.createCatalog(empresa(codigo));
            empresas[codigo] = connect(empresa(codigo));
        }

        cabecera = &tabla(QStringLiteral("PEDCAB"));
        fuente = new TOKTDataSource(&form());
        fuente->SetName(QStringLiteral("fuentePedidos"));
        fuente->SetDataSet(cabecera);
        fuente->Loaded(); // the data source's handlers move the line tables with the header
        for (int n = 1; n <= kTablasLineas; ++n) {
            TOKTTable &linea = tabla(QStringLiteral("PEDLIN") + QString::number(n));
            linea.SetMasterFields(QStringLiteral("Serie;Numero"));
            linea.SetMasterSource(fuente);
            lineas.append(&linea);
        }
        presentador->clear();
    }

    void TearDown() override
    {
        if (!IsSkipped())
            delete &fGENECOPI(); // it holds a table bound to this test's connections
        empresas.clear();
        RegistrosDbTest::TearDown();
    }

    // Fills company codigo's tables afresh.
    void prepararDestino(int codigo, int Obligatoria = 0)
    {
        plat::sql::Connection &conexion = *empresas.at(codigo);
        for (int n = 1; n <= kTablasLineas; ++n)
            conexion.execute(QStringLiteral("DROP TABLE IF EXISTS PEDLIN") + QString::number(n));
        conexion.execute(QStringLiteral("DROP TABLE IF EXISTS PEDCAB"));
        conexion.beginTransaction();
        for (const QString &sentencia : destino(Obligatoria))
            conexion.execute(sentencia);
        conexion.commit();
    }

    QStringList cabeceras(int codigo)
    {
        return BasesDatosDbTest::filas(*empresas.at(codigo),
                                       QStringLiteral("SELECT Serie, Numero, Cliente FROM "
                                                      "PEDCAB ORDER BY Serie, Numero"));
    }

    // The lines of one line table of a company.
    QStringList lineasDe(int codigo, int n)
    {
        return BasesDatosDbTest::filas(
            *empresas.at(codigo),
            QStringLiteral("SELECT Serie, Numero, Linea, Texto FROM PEDLIN%1 ORDER BY "
                           "Serie, Numero, Linea")
                .arg(n));
    }

    // Checks that every line table of the company holds Esperadas.
    void lineasIguales(int codigo, const QStringList &Esperadas)
    {
        for (int n = 1; n <= kTablasLineas; ++n)
            EXPECT_EQ(lineasDe(codigo, n), Esperadas) << "empresa " << codigo << ", PEDLIN" << n;
    }

    // Scripts the form: what it offered is kept in ofrecidas.
    void responder(const Eleccion &eleccion)
    {
        presentador->answerModal([this, eleccion](QDialog &dialogo) {
            auto &formulario = static_cast<TfGENECOPI &>(dialogo);
            ofrecidas.clear();
            for (int i = 0; i < formulario.ListaEmpresas->count(); ++i) {
                QListWidgetItem *item = formulario.ListaEmpresas->item(i);
                ofrecidas.append(item->text());
                item->setSelected(eleccion.empresas.contains(item->text()));
            }
            formulario.findChild<QRadioButton *>(eleccion.metodo)->setChecked(true);
            formulario.MantenerConsistencia->setChecked(eleccion.consistencia);
            (eleccion.cancelar ? formulario.pbCancelar : formulario.pbConforme)->click();
            return formulario.result();
        });
    }

    void copiarConLineas()
    {
        fGENECOPI().CopiarRegistrosAOtrasEmpresasCabLin6(
            *cabecera, *lineas[0], *lineas[1], *lineas[2], *lineas[3], *lineas[4], *lineas[5]);
    }

    // The captions of the forms shown.
    QStringList modales()
    {
        QStringList captions;
        for (const plat::ScriptedPresenter::Shown &mostrado : presentador->shown()) {
            if (mostrado.kind == plat::Presenter::Kind::Modal)
                captions.append(mostrado.caption);
        }
        return captions;
    }

    QStringList avisos() { return presentador->texts(plat::Presenter::Kind::Warning); }

    std::map<int, std::unique_ptr<plat::sql::Connection>> empresas;
    TOKTTable *cabecera = nullptr;
    TOKTDataSource *fuente = nullptr;
    QList<TOKTTable *> lineas;
    QStringList ofrecidas;
};
INSTANTIATE_FOR_ENGINES(CopiaEmpresasDb);

// The header with its six line tables into companies 2 and 3 by each method, with and without
// consistency. Only the headers of series A are active. A header that is replaced loses the
// lines the source does not have; company 4, not chosen, is not touched.
TEST_P(CopiaEmpresasDb, MetodosConSeisTablasDeLineasEnDosEmpresas)
{
    struct Caso
    {
        const char *metodo;
        bool consistencia;
        QStringList cabeceras;
        QStringList lineas;
    };
    const QStringList reemplazadas = {QStringLiteral("A|1|nuevo1"), QStringLiteral("A|2|nuevo2"),
                                      QStringLiteral("C|9|suyo")};
    const QStringList lineasReemplazadas = {
        QStringLiteral("A|1|1|nuevo"), QStringLiteral("A|1|2|nuevo"), QStringLiteral("A|2|1|nuevo"),
        QStringLiteral("C|9|1|suyo")};
    const QStringList agregadas = {QStringLiteral("A|1|viejo"), QStringLiteral("A|2|nuevo2"),
                                   QStringLiteral("C|9|suyo")};
    const Caso casos[] = {
        {"AgregarYSustituir", false, reemplazadas, lineasReemplazadas},
        {"AgregarYSustituir", true, reemplazadas, lineasReemplazadas},
        // Adding: lines the target lacks are added to every header, its own A/1 included.
        {"Agregar",
         false,
         agregadas,
         {QStringLiteral("A|1|1|viejo"), QStringLiteral("A|1|2|nuevo"),
          QStringLiteral("A|1|3|viejo"), QStringLiteral("A|2|1|nuevo"),
          QStringLiteral("C|9|1|suyo")}},
        // With consistency a header the target has is left alone with its lines.
        {"Agregar",
         true,
         agregadas,
         {QStringLiteral("A|1|1|viejo"), QStringLiteral("A|1|3|viejo"),
          QStringLiteral("A|2|1|nuevo"), QStringLiteral("C|9|1|suyo")}},
        // Replacing only: A/1 is overwritten and gets the source's lines; A/2 is not added,
        // nor its lines. Consistency does not apply.
        {"Sustituir",
         false,
         {QStringLiteral("A|1|nuevo1"), QStringLiteral("C|9|suyo")},
         {QStringLiteral("A|1|1|nuevo"), QStringLiteral("A|1|2|nuevo"),
          QStringLiteral("C|9|1|suyo")}},
        {"Sustituir",
         true,
         {QStringLiteral("A|1|nuevo1"), QStringLiteral("C|9|suyo")},
         {QStringLiteral("A|1|1|nuevo"), QStringLiteral("A|1|2|nuevo"),
          QStringLiteral("C|9|1|suyo")}},
    };
    cabecera->SetRange(QVariantList{QStringLiteral("A")}, QVariantList{QStringLiteral("A")});
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.metodo) + (caso.consistencia ? " con consistencia" : ""));
        for (int codigo : {2, 3, 4})
            prepararDestino(codigo);
        presentador->clear();
        presentador->answerQuestion(true);
        presentador->answerQuestion(true);
        responder({{QStringLiteral("Dos"), QStringLiteral("Tres")},
                   QString::fromLatin1(caso.metodo),
                   caso.consistencia});
        copiarConLineas();

        EXPECT_EQ(ofrecidas, (QStringList{QStringLiteral("Todas"), QStringLiteral("Dos"),
                                          QStringLiteral("Tres"), QStringLiteral("Cuatro")}));
        for (int codigo : {2, 3}) {
            EXPECT_EQ(cabeceras(codigo), caso.cabeceras) << "empresa " << codigo;
            lineasIguales(codigo, caso.lineas);
        }
        EXPECT_EQ(cabeceras(4), kCabecerasIniciales);
        lineasIguales(4, kLineasIniciales);
        EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
        EXPECT_EQ(presentador->unanswered(), 0);
        EXPECT_FALSE(Servicios().TransaccionEnCurso || Servicios().TransaccionConErrores);
        // The header stands where it stood, in its range, with its lines following it.
        EXPECT_EQ(cabecera->FieldByName(QStringLiteral("Serie"))->AsString(), QStringLiteral("A"));
        EXPECT_EQ(lineas[5]->Range().isEmpty(), false);
    }
}

// A line refused in the second company rolls that company back whole (its replaced header and
// the lines already deleted and copied included) and ends the walk: the first company stays
// copied, the third is not reached.
TEST_P(CopiaEmpresasDb, FalloEnLaSegundaEmpresaLaDejaComoEstaba)
{
    struct Caso
    {
        const char *metodo;
        bool consistencia;
    };
    const Caso casos[] = {{"AgregarYSustituir", false},
                          {"AgregarYSustituir", true},
                          {"Agregar", false},
                          {"Sustituir", false}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.metodo) + (caso.consistencia ? " con consistencia" : ""));
        prepararDestino(2);
        prepararDestino(3, kTablasLineas);
        prepararDestino(4);
        presentador->clear();
        presentador->answerQuestion(true);
        presentador->answerQuestion(true);
        responder({{QStringLiteral("Todas")}, QString::fromLatin1(caso.metodo), caso.consistencia});
        copiarConLineas();

        EXPECT_NE(cabeceras(2), kCabecerasIniciales);
        EXPECT_NE(lineasDe(2, kTablasLineas), kLineasIniciales);
        for (int codigo : {3, 4}) {
            EXPECT_EQ(cabeceras(codigo), kCabecerasIniciales) << "empresa " << codigo;
            lineasIguales(codigo, kLineasIniciales);
        }
        const QStringList dichos = avisos();
        ASSERT_FALSE(dichos.isEmpty());
        EXPECT_TRUE(dichos.last().startsWith(
            QStringLiteral("No se han podido copiar los registros a la empresa 3. Motivo: ")))
            << dichos.join(u'\n').toStdString();
        EXPECT_FALSE(dichos.join(u'\n').contains(QLatin1String("empresa 4")));
        EXPECT_FALSE(Servicios().TransaccionEnCurso || Servicios().TransaccionConErrores);
    }
}

// The questions, the list offered for a copy of one table and what an empty choice does.
TEST_P(CopiaEmpresasDb, PreguntasYListaDeLaCopia)
{
    prepararDestino(2);
    // A "NO" to either question does nothing.
    for (const std::vector<bool> &respuestas :
         {std::vector<bool>{false}, std::vector<bool>{true, false}}) {
        presentador->clear();
        for (bool si : respuestas)
            presentador->answerQuestion(si);
        fGENECOPI().CopiarRegistrosAOtrasEmpresas(*cabecera);
        EXPECT_EQ(int(presentador->texts(plat::Presenter::Kind::Question).size()),
                  int(respuestas.size()));
        EXPECT_TRUE(modales().isEmpty());
        EXPECT_TRUE(presentador->allAnswersUsed());
    }

    // "SinPreguntar" goes straight to the form; without line tables the check box is hidden
    // and the method panel lower. Confirming with no company chosen copies nothing, silently.
    presentador->clear();
    Eleccion nada;
    responder(nada);
    fGENECOPI().CopiarRegistrosAOtrasEmpresas(*cabecera, QStringLiteral("SinPreguntar"));
    TfGENECOPI &formulario = fGENECOPI();
    EXPECT_EQ(modales(), QStringList{QStringLiteral("Copiar datos desde la empresa Uno")});
    EXPECT_EQ(ofrecidas, (QStringList{QStringLiteral("Todas"), QStringLiteral("Dos"),
                                      QStringLiteral("Tres"), QStringLiteral("Cuatro")}));
    EXPECT_EQ(formulario.CodigosEmpresas, (QStringList{QStringLiteral("0"), QStringLiteral("2"),
                                                       QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(formulario.EditEmpresaOrigen->text(), QStringLiteral("Uno"));
    EXPECT_EQ(formulario.LabelLista->text(), QStringLiteral(" Copiar Datos a las Empresas..."));
    EXPECT_TRUE(formulario.MantenerConsistencia->isHidden());
    EXPECT_EQ(formulario.PanelMetodo->maximumHeight(),
              formulario.AlturaPanelMetodo - TfGENECOPI::kReduccionSinLineas);
    EXPECT_EQ(cabeceras(2), kCabecerasIniciales);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Question).isEmpty());
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();

    // One table by "Agregar": the header rows the target lacks; the lines are not touched. The
    // method stays chosen for the next use, the check box is cleared.
    presentador->clear();
    responder({{QStringLiteral("Dos")}, QStringLiteral("Agregar"), true});
    fGENECOPI().CopiarRegistrosAOtrasEmpresas(*cabecera, QStringLiteral("SinPreguntar"));
    EXPECT_EQ(cabeceras(2), (QStringList{QStringLiteral("A|1|viejo"), QStringLiteral("A|2|nuevo2"),
                                         QStringLiteral("B|1|fuera"), QStringLiteral("C|9|suyo")}));
    lineasIguales(2, kLineasIniciales);
    presentador->clear();
    presentador->answerQuestion(true);
    presentador->answerQuestion(true);
    presentador->answerModal([](QDialog &dialogo) {
        auto &f = static_cast<TfGENECOPI &>(dialogo);
        EXPECT_TRUE(f.Agregar->isChecked());
        EXPECT_FALSE(f.MantenerConsistencia->isChecked());
        return int(QDialog::Rejected);
    });
    fGENECOPI().CopiarRegistrosAOtrasEmpresasCabLin(*cabecera, *lineas[0]);
    EXPECT_FALSE(fGENECOPI().MantenerConsistencia->isHidden());
    EXPECT_EQ(fGENECOPI().PanelMetodo->maximumHeight(), fGENECOPI().AlturaPanelMetodo);
    EXPECT_EQ(cabeceras(2).size(), 4);

    // A line table that does not follow the header is refused before anything is asked.
    presentador->clear();
    lineas[0]->SetMasterSource(nullptr);
    fGENECOPI().CopiarRegistrosAOtrasEmpresasCabLin(*cabecera, *lineas[0]);
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("¡La tabla de líneas PEDLIN1 no está enlazada "
                                                   "con la tabla de cabeceras PEDCAB!")});
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Question).isEmpty());
}

// The companies of a consolidation: the current one is offered too; "Todas" gives every listed
// company; a cancel or an empty choice gives none, and leaves the data module's list empty.
TEST_P(CopiaEmpresasDb, EmpresasAConsolidar)
{
    // The dialogs come from the program's start-up installation.
    InstalarServicios();
    struct Caso
    {
        Eleccion eleccion;
        QStringList codigos; // empty: Null
    };
    const Caso casos[] = {
        {{{QStringLiteral("Todas"), QStringLiteral("Dos")}},
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}},
        {{{QStringLiteral("Cuatro"), QStringLiteral("Uno")}},
         {QStringLiteral("1"), QStringLiteral("4")}},
        {{{}}, {}},
        {{{QStringLiteral("Dos")}, QStringLiteral("AgregarYSustituir"), false, true}, {}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.eleccion.empresas.join(u',').toStdString());
        presentador->clear();
        form().ListaEmpresasAConsolidar = QStringList{QStringLiteral("antigua")};
        responder(caso.eleccion);
        DatosConsolidacion::CrearListaEmpresasAConsolidar();
        EXPECT_EQ(ofrecidas, (QStringList{QStringLiteral("Todas"), QStringLiteral("Uno"),
                                          QStringLiteral("Dos"), QStringLiteral("Tres"),
                                          QStringLiteral("Cuatro")}));
        EXPECT_EQ(form().ListaEmpresasAConsolidar, caso.codigos);
        EXPECT_EQ(modales(), QStringList{QStringLiteral("Seleccionar las Empresas a Consolidar")});
        EXPECT_TRUE(fGENECOPI().PanelMetodo->isHidden());
        EXPECT_TRUE(fGENECOPI().PanelEmpresaOrigen->isHidden());
        EXPECT_EQ(fGENECOPI().LabelLista->text(),
                  QStringLiteral(" Consolidar Datos de las Empresas..."));
    }

    // A user who may see no company: "Todas" chooses nothing.
    modulo->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("Empresas"),
                                       QString());
    presentador->clear();
    responder({{QStringLiteral("Todas")}});
    EXPECT_TRUE(fGENECOPI().SeleccionEmpresasAConsolidar().isNull());
    EXPECT_EQ(ofrecidas, QStringList{QStringLiteral("Todas")});
}

// Headers keyed by a date-time 300 ms apart: only the active one is replaced, with its lines,
// by every method; its twin, equal to it to the second, keeps its values and its lines.
TEST_P(CopiaEmpresasDb, ClavesComparadasPorSuValor)
{
    const QString marcas =
        QStringLiteral("CREATE TABLE MARCA (Momento DATETIME NOT NULL, Texto VARCHAR(20) NULL, "
                       "CONSTRAINT MARCA_Clave1 PRIMARY KEY (Momento))");
    const QString lineasMarca = QStringLiteral(
        "CREATE TABLE MARCALIN (Momento DATETIME NOT NULL, Linea INT NOT NULL, Texto "
        "VARCHAR(20) NULL, CONSTRAINT MARCALIN_Clave1 PRIMARY KEY (Momento, Linea))");
    const QString m1 = QStringLiteral("'2024-03-05 10:00:00.000'");
    const QString m2 = QStringLiteral("'2024-03-05 10:00:00.300'");
    ejecutar({marcas, lineasMarca, QStringLiteral("INSERT INTO MARCA VALUES (%1, 'fuera')").arg(m1),
              QStringLiteral("INSERT INTO MARCA VALUES (%1, 'nuevo')").arg(m2),
              QStringLiteral("INSERT INTO MARCALIN VALUES (%1, 1, 'fuera')").arg(m1),
              QStringLiteral("INSERT INTO MARCALIN VALUES (%1, 1, 'nuevo')").arg(m2)});
    TOKTTable &marca = tabla(QStringLiteral("MARCA"));
    marca.SetFilter(QStringLiteral("Texto = 'nuevo'"));
    marca.SetFiltered(true);
    auto *fuenteMarca = new TOKTDataSource(&form());
    fuenteMarca->SetName(QStringLiteral("fuenteMarca"));
    fuenteMarca->SetDataSet(&marca);
    fuenteMarca->Loaded();
    TOKTTable &linea = tabla(QStringLiteral("MARCALIN"));
    linea.SetMasterFields(QStringLiteral("Momento"));
    linea.SetMasterSource(fuenteMarca);

    plat::sql::Connection &otra = *empresas.at(2);
    otra.execute(marcas);
    otra.execute(lineasMarca);
    struct Caso
    {
        const char *metodo;
        bool consistencia;
        bool cambia; // the active header and its lines are replaced
    };
    const Caso casos[] = {{"AgregarYSustituir", true, true},
                          {"AgregarYSustituir", false, true},
                          {"Sustituir", false, true},
                          {"Agregar", true, false}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.metodo) + (caso.consistencia ? " con consistencia" : ""));
        otra.execute(QStringLiteral("DELETE FROM MARCA"));
        otra.execute(QStringLiteral("DELETE FROM MARCALIN"));
        for (const QString &momento : {m1, m2}) {
            otra.execute(QStringLiteral("INSERT INTO MARCA VALUES (%1, 'viejo')").arg(momento));
            for (int n : {1, 2}) {
                otra.execute(QStringLiteral("INSERT INTO MARCALIN VALUES (%1, %2, 'viejo')")
                                 .arg(momento)
                                 .arg(n));
            }
        }
        presentador->clear();
        presentador->answerQuestion(true);
        presentador->answerQuestion(true);
        responder({{QStringLiteral("Dos")}, QString::fromLatin1(caso.metodo), caso.consistencia});
        fGENECOPI().CopiarRegistrosAOtrasEmpresasCabLin(marca, linea);

        const QString nuevo = caso.cambia ? QStringLiteral("nuevo") : QStringLiteral("viejo");
        EXPECT_EQ(BasesDatosDbTest::filas(
                      otra, QStringLiteral("SELECT Texto FROM MARCA ORDER BY Momento")),
                  (QStringList{QStringLiteral("viejo"), nuevo}));
        QStringList lineasEsperadas = {QStringLiteral("1|viejo"), QStringLiteral("2|viejo")};
        if (caso.cambia)
            lineasEsperadas << QStringLiteral("1|nuevo");
        else
            lineasEsperadas << QStringLiteral("1|viejo") << QStringLiteral("2|viejo");
        EXPECT_EQ(BasesDatosDbTest::filas(
                      otra, QStringLiteral("SELECT Linea, Texto FROM MARCALIN ORDER BY "
                                           "Momento, Linea")),
                  lineasEsperadas);
        EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    }
}

// While another transaction of the program is open the copy does not begin one of its own:
// each company chosen is refused, and the walk ends at the first.
TEST_P(CopiaEmpresasDb, OtraTransaccionEnCursoImpideLaCopia)
{
    for (int codigo : {2, 3})
        prepararDestino(codigo);
    Servicios().TransaccionEnCurso = true;
    responder({{QStringLiteral("Dos"), QStringLiteral("Tres")}});
    fGENECOPI().CopiarRegistrosAOtrasEmpresas(*cabecera, QStringLiteral("SinPreguntar"));
    Servicios().TransaccionEnCurso = false;
    EXPECT_EQ(avisos(), (QStringList{QStringLiteral("¡ Hay otra transacción activa en curso !. "
                                                    "Debe finalizarla previamente."),
                                     QStringLiteral("No se han podido copiar los registros a la "
                                                    "empresa 2. Motivo: no se ha podido iniciar "
                                                    "la transacción")}));
    for (int codigo : {2, 3})
        EXPECT_EQ(cabeceras(codigo), kCabecerasIniciales) << "empresa " << codigo;
}

// Shown on screen the form takes the program's look and language without complaint; Enter on
// the list, with the framework's switch on, moves the focus on instead of confirming.
TEST_P(CopiaEmpresasDb, FormularioEnPantalla)
{
    Servicios().IntroSiguienteControl = true;
    presentador->answerModal([](QDialog &dialogo) {
        auto &formulario = static_cast<TfGENECOPI &>(dialogo);
        formulario.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(formulario.isVisible());
        formulario.ListaEmpresas->setFocus();
        formulario.activateWindow();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), formulario.ListaEmpresas);
        QTest::keyClick(formulario.ListaEmpresas, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(formulario.isVisible());
        EXPECT_NE(QApplication::focusWidget(), formulario.ListaEmpresas);
        EXPECT_EQ(formulario.result(), 0);
        formulario.pbCancelar->click();
        return formulario.result();
    });
    EXPECT_TRUE(fGENECOPI().SeleccionEmpresasAConsolidar().isNull());
    EXPECT_FALSE(fGENECOPI().isVisible());
    EXPECT_TRUE(avisos().isEmpty()) << avisos().join(u'\n').toStdString();
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Error).isEmpty());
}
