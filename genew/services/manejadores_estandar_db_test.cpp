// The standard data-set and grid handlers on each engine, over a company's documents: neutral
// values before a post, the dialogs after it, the guard against deleting a printed document,
// the close query, the filter by a cell's value, the float display and an edit's search table.
#include "services/bases_datos_db_test_support.h"
#include "services/manejadores_estandar.h"
#include "services/teclas_estandar.h"

#include "data/data_source.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/modulo_datos.h"

#include "base/errors.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "forms/form.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>

namespace manejadores_estandar_db_test {

// The filter's Sender: the menu item whose name chooses the operator.
class ElementoMenu : public QObject
{
public:
    explicit ElementoMenu(const char *nombre) { setObjectName(QString::fromLatin1(nombre)); }
};

} // namespace manejadores_estandar_db_test

using manejadores_estandar_db_test::ElementoMenu;

// Company 1 with its general parameters open in the general data module, and DOCUMENTO, a
// company table keyed by a series (texts with quotes) and a number:
//   A'1/1 "O'Neil"   Cantidad 12.50  Peso 12.5   Notas "Nota"
//   A'1/2 "Neus"     Cantidad 12.49  Peso 12.46
//   A'1/3 "Ana"      Cantidad 12.51  Peso 12.56
//   B/4   "Bernat"   Cantidad 12.00  Peso 3
// Hooks and BUSQUEDA.TXT's folder are the test's own.
class ManejadoresEstandarDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        herramientas = HerramientasManejadores();
        teclas = HerramientasTeclas();
        ASSERT_TRUE(trabajo.isValid());
        Servicios().DirectorioTrabajo = trabajo.path();

        empresa(1);
        for (const char *tabla : {"USUARIO", "EMPRESA"})
            crearTabla(QString::fromLatin1(tabla), QStringLiteral("DatabaseGeneral"));
        for (const char *tabla : {"PARAGENE", "RESPDOC", "CTRLIMPR", "IMPRESO", "TEXTO"})
            crearTabla(QString::fromLatin1(tabla), QStringLiteral("Database"));
        ejecutar({QStringLiteral("INSERT INTO PARAGENE (IdRegistro) VALUES (1)"),
                  QStringLiteral(
                      "CREATE TABLE DOCUMENTO (Serie VARCHAR(10) NOT NULL, Numero INT NOT NULL, "
                      "Nombre VARCHAR(40) NULL, Cantidad DECIMAL(10,2) NULL, Peso FLOAT NULL, "
                      "Alta DATETIME NULL, Notas TEXT NULL, "
                      "CONSTRAINT DOCUMENTO_Clave1 PRIMARY KEY (Serie, Numero))"),
                  QStringLiteral("INSERT INTO DOCUMENTO (Serie, Numero, Nombre, Cantidad, Peso, "
                                 "Notas) VALUES ('A''1', 1, 'O''Neil', 12.5, 12.5, 'Nota')"),
                  QStringLiteral("INSERT INTO DOCUMENTO (Serie, Numero, Nombre, Cantidad, Peso) "
                                 "VALUES ('A''1', 2, 'Neus', 12.49, 12.46)"),
                  QStringLiteral("INSERT INTO DOCUMENTO (Serie, Numero, Nombre, Cantidad, Peso) "
                                 "VALUES ('A''1', 3, 'Ana', 12.51, 12.56)"),
                  QStringLiteral("INSERT INTO DOCUMENTO (Serie, Numero, Nombre, Cantidad, Peso) "
                                 "VALUES ('B', 4, 'Bernat', 12, 3)")});
        Servicios().EmpresaActual = 1;
        Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        ASSERT_TRUE(modulo->ParamGenerales->Active());
        presentador->clear();
    }

    void TearDown() override
    {
        formulario.reset();
        modulo.reset();
        HerramientasManejadores() = herramientas;
        HerramientasTeclas() = teclas;
        BasesDatosDbTest::TearDown();
    }

    void crearTabla(const QString &tabla, const QString &base)
    {
        ASSERT_TRUE(form().CreacionTablaSQLOk(tabla, base, QString())) << tabla.toStdString();
    }

    // The company's general parameters, as the module reads them again.
    void parametros(const QString &SolicitarCamposUsuario, const QString &ControlImpresion)
    {
        empresaActual().execute(QStringLiteral("UPDATE PARAGENE SET SolicitarCamposUsuario = ?, "
                                               "ControlImpresionGeneral = ?"),
                                {SolicitarCamposUsuario, ControlImpresion});
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
    }

    // A form that owns a table of DOCUMENTO (named Nombre), not yet open.
    TOKTTable &tablaDocumentos(const QString &Nombre = QStringLiteral("Documentos"))
    {
        if (!formulario) {
            formulario = std::make_unique<plat::Form>();
            formulario->SetName(QStringLiteral("fPRUEBA"));
            formulario->SetCaption(QStringLiteral("Documentos"));
        }
        auto *tabla = new TOKTTable(formulario.get());
        tabla->SetName(Nombre);
        tabla->SetDatabaseName(QStringLiteral("OKTPDX"));
        tabla->SetTableName(QStringLiteral("DOCUMENTO"));
        return *tabla;
    }

    // The table on a grid, its column `campo` selected.
    TOKTDBGrid &rejillaSobre(TOKTTable &tabla, const QString &campo)
    {
        auto *fuente = new TOKTDataSource(formulario.get());
        fuente->SetDataSet(&tabla);
        auto *rejilla = new TOKTDBGrid(formulario.get());
        rejilla->SetDataSource(fuente);
        tabla.Open();
        const int columna = rejilla->Modelo().ColumnaVista(rejilla->Columns().PorCampo(campo));
        rejilla->setCurrentIndex(rejilla->model()->index(0, columna));
        return *rejilla;
    }

    QStringList numeros(plat::DataSet &ds)
    {
        QStringList lista;
        ds.First();
        while (!ds.Eof()) {
            lista.append(ds.FieldByName(QStringLiteral("Numero"))->AsString());
            ds.Next();
        }
        return lista;
    }

    QStringList busquedas()
    {
        QFile archivo(QDir(trabajo.path()).filePath(QStringLiteral("BUSQUEDA.TXT")));
        if (!archivo.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(archivo.readAll())
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QTemporaryDir trabajo;
    HerramientasManejadoresEstandar herramientas;
    HerramientasTeclasEstandar teclas;
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<plat::Form> formulario;
};
INSTANTIATE_FOR_ENGINES(ManejadoresEstandarDb);

// A record posted with Null values gets an empty text, 0 and the zero date; a field that
// refuses its value (read-only here) keeps Null and the others are still set.
TEST_P(ManejadoresEstandarDb, AntesDeGrabarLosNulosTomanValoresNeutros)
{
    TOKTQuery consulta;
    consulta.SetDatabaseName(QStringLiteral("OKTPDX"));
    consulta.SetSQL(QStringLiteral("SELECT * FROM DOCUMENTO"));
    consulta.SetReadOnly(false);
    consulta.SetBeforePost(
        [](plat::DataSet &ds) { ManejadoresEstandar::DataSetBeforePostStandard(ds); });
    consulta.Open();
    consulta.FieldByName(QStringLiteral("Peso"))->SetReadOnly(true);
    consulta.Append();
    consulta.FieldByName(QStringLiteral("Serie"))->SetAsString(QStringLiteral("C"));
    consulta.FieldByName(QStringLiteral("Numero"))->SetAsInteger(9);
    consulta.Post();

    TOKTQuery leida;
    leida.SetDatabaseName(QStringLiteral("OKTPDX"));
    leida.SetSQL(QStringLiteral("SELECT * FROM DOCUMENTO WHERE Numero = 9"));
    leida.Open();
    ASSERT_EQ(leida.RecordCount(), 1);
    const auto campo = [&leida](const char *nombre) {
        return leida.FieldByName(QString::fromLatin1(nombre));
    };
    for (const char *texto : {"Nombre", "Notas"}) {
        EXPECT_FALSE(campo(texto)->IsNull()) << texto;
        EXPECT_EQ(campo(texto)->AsString(), QString()) << texto;
    }
    EXPECT_FALSE(campo("Cantidad")->IsNull());
    EXPECT_EQ(campo("Cantidad")->AsFloat(), 0.0);
    EXPECT_FALSE(campo("Alta")->IsNull());
    EXPECT_EQ(campo("Alta")->AsDateTime().value(), 0.0);
    EXPECT_TRUE(campo("Peso")->IsNull());
}

// After a post: the user fields only when the parameter says "SI"; the responsibility only
// while the record has no RESPDOC row, whose key is the record's with "|" (or without its last
// character); nothing for the owner fFACTFAC3.
TEST_P(ManejadoresEstandarDb, TrasGrabarPideCamposUsuarioYResponsabilidadSinFila)
{
    int camposUsuario = 0;
    int responsabilidad = 0;
    HerramientasManejadores().VisualizarCamposUsuarioRegistro = [&](plat::DataSet &) {
        ++camposUsuario;
    };
    HerramientasTeclas().VisualizarResponsabilidadDocumental = [&](plat::DataSet &) {
        ++responsabilidad;
    };
    Servicios().ResponsabilidadDocumentalActivada = true;
    TOKTTable &tabla = tablaDocumentos();
    tabla.SetAfterPost(
        [](plat::DataSet &ds) { ManejadoresEstandar::DataSetAfterPostStandard(ds); });
    tabla.Open();
    const auto grabar = [&tabla] {
        tabla.Edit();
        tabla.FieldByName(QStringLiteral("Peso"))->SetAsFloat(7);
        tabla.Post();
    };

    parametros(QStringLiteral("SI"), QString());
    Servicios().InicioAplicacion = 0;
    grabar();
    EXPECT_GT(Servicios().InicioAplicacion, 0);
    EXPECT_EQ(camposUsuario, 1);
    EXPECT_EQ(responsabilidad, 1);

    parametros(QStringLiteral("NO"), QString());
    empresaActual().execute(QStringLiteral(
        "INSERT INTO RESPDOC (NombreTabla, ClaveTabla) VALUES ('DOCUMENTO', 'A''1|1')"));
    grabar();
    EXPECT_EQ(camposUsuario, 1);
    EXPECT_EQ(responsabilidad, 1) << "the key without its last character has a row";

    empresaActual().execute(QStringLiteral("DELETE FROM RESPDOC"));
    Servicios().ResponsabilidadDocumentalActivada = false;
    grabar();
    EXPECT_EQ(responsabilidad, 1);

    Servicios().ResponsabilidadDocumentalActivada = true;
    parametros(QStringLiteral("SI"), QString());
    formulario->SetName(QStringLiteral("fFACTFAC3"));
    grabar();
    EXPECT_EQ(camposUsuario, 1);
    EXPECT_EQ(responsabilidad, 1);
}

// The effective print-control rule from the general parameter and the formats of the table's
// latest print.
TEST_P(ManejadoresEstandarDb, ReglaDeControlDeImpresion)
{
    empresaActual().execute(QStringLiteral(
        "INSERT INTO IMPRESO (Codigo, ControlImpresion, TablaControlImpresion) VALUES "
        "('F1', 'Por Defecto', 'DOCUMENTO'), ('F2', 'Bloqueo', 'DOCUMENTO')"));
    const struct
    {
        const char *parametro;
        const char *impreso; // the format of the latest print; nullptr: never printed
        const char *regla;
    } casos[] = {
        {"", "F2", "Ninguno"},
        {"Advertencia", nullptr, "Advertencia"},
        {"Por Impreso (Advertencia)", nullptr, "Ninguno"},
        {"Por Impreso (Advertencia)", "F1", "Advertencia"},
        {"Por Impreso (Advertencia)", "F2", "Bloqueo"},
    };
    for (const auto &caso : casos) {
        empresaActual().execute(QStringLiteral("DELETE FROM CTRLIMPR"));
        if (caso.impreso) {
            empresaActual().execute(
                QStringLiteral("INSERT INTO CTRLIMPR (NombreTabla, ClaveRegistro, Id, "
                               "CodigoImpreso, Fecha, Hora) VALUES ('DOCUMENTO', 'B|4', 1, ?, "
                               "'2024-03-05', '1899-12-30 10:00:00')"),
                {QString::fromLatin1(caso.impreso)});
        }
        parametros(QStringLiteral("SI"), QString::fromUtf8(caso.parametro));
        EXPECT_EQ(ManejadoresEstandar::GetControlImpresionEfectivo(QStringLiteral("DOCUMENTO")),
                  QString::fromUtf8(caso.regla))
            << caso.parametro << " " << (caso.impreso ? caso.impreso : "-");
    }
}

// Deleting: a document never printed goes without a word; a printed one under "Bloqueo" is
// refused with a warning and silently; under "Advertencia" the user is asked, and only "SI"
// deletes. The record's key holds a quote.
TEST_P(ManejadoresEstandarDb, BorrarUnDocumentoImpreso)
{
    TOKTTable &tabla = tablaDocumentos();
    tabla.SetBeforeDelete([](plat::DataSet &ds) { fGENEINIC().DataSetBeforeDeleteStandard(ds); });
    tabla.Open();
    const auto quedan = [this] {
        return filas(empresaActual(),
                     QStringLiteral("SELECT Numero FROM DOCUMENTO ORDER BY Numero"));
    };
    const auto imprimir = [this](int numero) {
        empresaActual().execute(
            QStringLiteral("INSERT INTO CTRLIMPR (NombreTabla, ClaveRegistro, Id, CodigoImpreso, "
                           "Fecha, Hora) VALUES ('DOCUMENTO', ?, 1, 'F1', '2024-03-05', "
                           "'1899-12-30 10:00:00')"),
            {QStringLiteral("A'1|") + QString::number(numero)});
    };

    parametros(QStringLiteral("NO"), QStringLiteral("Bloqueo"));
    ASSERT_TRUE(tabla.Locate(QStringLiteral("Numero"), 3));
    tabla.Delete();
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_EQ(quedan(), QStringList({"1", "2", "4"}));

    imprimir(2);
    ASSERT_TRUE(tabla.Locate(QStringLiteral("Numero"), 2));
    EXPECT_THROW(tabla.Delete(), plat::SilentAbort);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList({QStringLiteral("¡El documento actual no puede ser eliminado porque ha "
                                          "sido impreso previamente!")}));
    EXPECT_EQ(quedan(), QStringList({"1", "2", "4"}));

    presentador->clear();
    parametros(QStringLiteral("NO"), QStringLiteral("Advertencia"));
    presentador->answerQuestion(false);
    ASSERT_TRUE(tabla.Locate(QStringLiteral("Numero"), 2));
    EXPECT_THROW(tabla.Delete(), plat::SilentAbort);
    EXPECT_EQ(quedan(), QStringList({"1", "2", "4"}));
    presentador->answerQuestion(true);
    ASSERT_TRUE(tabla.Locate(QStringLiteral("Numero"), 2));
    tabla.Delete();
    EXPECT_EQ(quedan(), QStringList({"1", "4"}));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question).size(), 2);
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// Closing a form with two tables in insert state names both in one question. "SI" cancels
// both; any other answer posts the one whose first field is filled and cancels the other.
TEST_P(ManejadoresEstandarDb, CerrarConDosTablasEnInsercion)
{
    TOKTTable &documentos = tablaDocumentos();
    TOKTTable &otros = tablaDocumentos(QStringLiteral("Otros"));
    documentos.Open();
    otros.Open();
    const auto insertar = [&] {
        documentos.Append();
        documentos.FieldByName(QStringLiteral("Serie"))->SetAsString(QStringLiteral("Z"));
        documentos.FieldByName(QStringLiteral("Numero"))->SetAsInteger(20);
        otros.Append();
        otros.FieldByName(QStringLiteral("Numero"))->SetAsInteger(21);
    };

    insertar();
    presentador->answerQuestion(true);
    bool cerrar = true;
    ManejadoresEstandar::FormCloseQueryStandard(*formulario, cerrar);
    EXPECT_TRUE(cerrar);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList({QStringLiteral(
                  "Hay registros de Documentos (Documentos, Otros, )  cuya grabación no ha sido "
                  "confirmada. ¿Desea cancelar la grabación?")}));
    EXPECT_EQ(documentos.State(), plat::DataSetState::Browse);
    EXPECT_EQ(otros.State(), plat::DataSetState::Browse);
    EXPECT_EQ(filas(empresaActual(), QStringLiteral("SELECT COUNT(*) FROM DOCUMENTO")),
              QStringList({"4"}));

    insertar();
    presentador->answerQuestion(false);
    ManejadoresEstandar::FormCloseQueryStandard(*formulario, cerrar);
    EXPECT_TRUE(cerrar);
    EXPECT_EQ(filas(empresaActual(),
                    QStringLiteral("SELECT Serie, Numero FROM DOCUMENTO WHERE Numero >= 20")),
              QStringList({"Z|20"}));
    EXPECT_EQ(otros.State(), plat::DataSetState::Browse);
}

// The filter by a cell's value: a text with a quote matches itself; a decimal column with 2
// decimals matches 12,5 within half a hundredth, a float column within half a tenth (the typed
// value's one decimal); "Desde" keeps the value typed; conditions chain with " AND ".
TEST_P(ManejadoresEstandarDb, FiltrarPorValorConComillasYDecimales)
{
    TOKTTable &tabla = tablaDocumentos();
    ElementoMenu igual("FiltrarRegistrosporValorIgualA");
    ElementoMenu desde("FiltrarRegistrosporValorDesde");
    ElementoMenu hasta("FiltrarRegistrosporValorHasta");
    const struct
    {
        ElementoMenu *sender;
        const char *campo;
        const char *valor;
        const char *condicion;
        QStringList numeros;
    } casos[] = {
        {&igual, "Nombre", "O'Neil", "(Nombre = 'O''Neil')", {"1"}},
        {&igual,
         "Cantidad",
         "12,5",
         "(Cantidad >= '12.495000') AND (Cantidad <= '12.505000')",
         {"1"}},
        {&igual, "Peso", "12,5", "(Peso >= '12.450000') AND (Peso <= '12.550000')", {"1", "2"}},
        {&igual,
         "Cantidad",
         "1.012,50",
         "(Cantidad >= '1012.495000') AND (Cantidad <= '1012.505000')",
         {}},
        {&desde, "Cantidad", "12,5", "(Cantidad >= '12.495000')", {"1", "3"}},
        {&hasta, "Cantidad", "12,5", "(Cantidad <= '12.505000')", {"1", "2", "4"}},
    };
    TOKTDBGrid *rejilla = nullptr;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.condicion);
        tabla.SetFiltroUsuario(QString());
        tabla.SetFiltered(false);
        if (!rejilla)
            rejilla = &rejillaSobre(tabla, QString::fromLatin1(caso.campo));
        presentador->answerPrompt(QString::fromUtf8(caso.valor));
        EXPECT_TRUE(ManejadoresEstandar::FiltrarRegistrosporValorClick(
            caso.sender, *rejilla, QStringLiteral("Campo=") + QString::fromLatin1(caso.campo)));
        EXPECT_EQ(tabla.FiltroUsuario(), QString::fromUtf8(caso.condicion));
        EXPECT_TRUE(tabla.Filtered());
        EXPECT_EQ(numeros(tabla), caso.numeros);
    }

    // A second filter adds its condition to the first; the selected column gives the field.
    tabla.SetFiltroUsuario(QString());
    tabla.SetFiltered(false);
    TOKTDBGrid &porNombre = rejillaSobre(tabla, QStringLiteral("Nombre"));
    presentador->clear();
    presentador->answerPrompt(QStringLiteral("Neus"));
    EXPECT_TRUE(ManejadoresEstandar::FiltrarRegistrosporValorClick(&desde, porNombre));
    EXPECT_EQ(presentador->shown().back().text, QStringLiteral("Introduzca el valor Desde Nombre"));
    // Filtering opened the table again: the column is selected anew.
    porNombre.setCurrentIndex(porNombre.model()->index(
        0, porNombre.Modelo().ColumnaVista(porNombre.Columns().PorCampo("Nombre"))));
    presentador->answerPrompt(QStringLiteral("O'Neil"));
    EXPECT_TRUE(ManejadoresEstandar::FiltrarRegistrosporValorClick(&hasta, porNombre));
    EXPECT_EQ(tabla.FiltroUsuario(),
              QStringLiteral("(Nombre >= 'Neus') AND (Nombre <= 'O''Neil')"));
    EXPECT_EQ(numeros(tabla), QStringList({"1", "2"}));

    // A filter that is more than one group goes in brackets before the new condition: after
    // "A OR B" the rows are those of (A OR B) that also meet the new one.
    const struct
    {
        const char *anterior;
        const char *filtro;
        QStringList numeros;
    } previos[] = {
        {"Numero = 4 OR Numero = 1", "(Numero = 4 OR Numero = 1) AND (Nombre >= 'Neus')", {"1"}},
        {"(Numero = 4) OR (Numero = 1)",
         "((Numero = 4) OR (Numero = 1)) AND (Nombre >= 'Neus')",
         {"1"}},
        {"(Nombre = ')(' OR Numero = 2)",
         "(Nombre = ')(' OR Numero = 2) AND (Nombre >= 'Neus')",
         {"2"}},
    };
    for (const auto &previo : previos) {
        SCOPED_TRACE(previo.anterior);
        tabla.SetFiltroUsuario(QString::fromUtf8(previo.anterior));
        tabla.SetFiltered(true);
        presentador->answerPrompt(QStringLiteral("Neus"));
        EXPECT_TRUE(ManejadoresEstandar::FiltrarRegistrosporValorClick(
            &desde, porNombre, QStringLiteral("Campo=Nombre")));
        EXPECT_EQ(tabla.FiltroUsuario(), QString::fromUtf8(previo.filtro));
        EXPECT_EQ(numeros(tabla), previo.numeros);
    }
}

// Contains on an integer column does nothing and gives false, asking nothing; on a text column
// it matches the value anywhere. An empty answer and an edited data set give false.
TEST_P(ManejadoresEstandarDb, FiltrarContieneSoloEnTextos)
{
    TOKTTable &tabla = tablaDocumentos();
    ElementoMenu contiene("FiltrarRegistrosporContieneA");
    TOKTDBGrid &rejilla = rejillaSobre(tabla, QStringLiteral("Numero"));
    EXPECT_FALSE(ManejadoresEstandar::FiltrarRegistrosporValorClick(&contiene, rejilla));
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_TRUE(tabla.FiltroUsuario().isEmpty());

    presentador->answerPrompt(QStringLiteral("'Ne"));
    EXPECT_TRUE(ManejadoresEstandar::FiltrarRegistrosporValorClick(&contiene, rejilla,
                                                                   QStringLiteral("Campo=Nombre")));
    EXPECT_EQ(tabla.FiltroUsuario(), QStringLiteral("(Nombre LIKE '%''Ne%')"));
    EXPECT_EQ(numeros(tabla), QStringList({"1"}));

    presentador->answerPrompt(QString());
    EXPECT_FALSE(ManejadoresEstandar::FiltrarRegistrosporValorClick(
        &contiene, rejilla, QStringLiteral("Campo=Nombre")));
    tabla.Edit();
    EXPECT_FALSE(ManejadoresEstandar::FiltrarRegistrosporValorClick(
        &contiene, rejilla, QStringLiteral("Campo=Nombre")));
    tabla.Cancel();
    EXPECT_EQ(tabla.FiltroUsuario(), QStringLiteral("(Nombre LIKE '%''Ne%')"));
}

// A float shows 0 when it is not a number or infinite, with the field's format when it has
// one and with the standard template otherwise.
TEST_P(ManejadoresEstandarDb, TextoDeUnFloat)
{
    Servicios().PlantillaEstandar = QStringLiteral("#,##0.00");
    double valor = 0;
    TOKTQuery consulta;
    consulta.SetDatabaseName(QStringLiteral("OKTPDX"));
    consulta.SetSQL(QStringLiteral("SELECT Numero FROM DOCUMENTO WHERE Numero = 1"));
    plat::Field *calculado = consulta.AddField(QStringLiteral("Calculado"), plat::FieldType::Float,
                                               plat::Field::Kind::Calculated);
    consulta.SetOnCalcFields(
        [&](plat::DataSet &ds) { ds.FieldByName(QStringLiteral("Calculado"))->SetValue(valor); });
    calculado->SetOnGetText([](plat::Field &campo, QString &texto, bool mostrar) {
        ManejadoresEstandar::OnGetTextFloat(campo, texto, mostrar);
    });
    const struct
    {
        double valor;
        const char *formato;
        const char *texto;
    } casos[] = {
        {1234.5, "", "1.234,50"},
        {1234.5, "0.0", "1234,5"},
        {std::numeric_limits<double>::quiet_NaN(), "", "0,00"},
        {std::numeric_limits<double>::infinity(), "0.0", "0,0"},
        {-std::numeric_limits<double>::infinity(), "", "0,00"},
    };
    for (const auto &caso : casos) {
        valor = caso.valor;
        calculado->SetDisplayFormat(QString::fromLatin1(caso.formato));
        consulta.Close();
        consulta.Open();
        EXPECT_EQ(calculado->DisplayText(), QString::fromLatin1(caso.texto)) << caso.valor;
    }
}

// The search table of an edit: a control whose name holds "Operario" keeps a located table
// under the program's name and its own, once the user agrees; the texts' table and "never ask"
// are kept under the control's name alone. The search's answer fills the edit; for the texts'
// table the stored text of that code does.
TEST_P(ManejadoresEstandarDb, TablaDeBusquedaDeUnaEdicion)
{
    QStringList elecciones;
    QStringList ofrecidas;
    HerramientasManejadores().SeleccionOpciones = [&](const QString &parametros,
                                                      const QString &datos) {
        ofrecidas.append(parametros + u'#' + datos);
        return elecciones.isEmpty() ? QStringLiteral("Cancelar") : elecciones.takeFirst();
    };
    QStringList buscadas;
    QVariant respuesta;
    HerramientasManejadores().BuscarDatos = [&](const QString &tabla, const QString &) {
        buscadas.append(tabla);
        return respuesta;
    };
    plat::Edit operario(nullptr, nullptr, QStringLiteral("EditOperario"));
    const QString programa =
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().section(u'.', 0, 0).toUpper();

    // Locating a table, agreed: kept under PROGRAM.EditOperario; the search fills the edit.
    elecciones = {QStringLiteral("Localizar una tabla adecuada ahora"), QStringLiteral("OPERARIO")};
    presentador->answerQuestion(true);
    respuesta = QVariantList{12, QStringLiteral("x")};
    ManejadoresEstandar::OnDblClick(operario);
    ASSERT_EQ(ofrecidas.size(), 2);
    EXPECT_TRUE(ofrecidas.at(0).startsWith(QStringLiteral(
        "Titulo=Seleccione una opción\r\nFormato=0,0,300,0\r\nDescripcion=Actualmente no existe "
        "una tabla de búsqueda asociada al control 'Edit Operario'. Escoja la opción adecuada "
        "entre las siguientes:\r\nOpciones=#*Localizar una tabla adecuada ahora\r\n")));
    EXPECT_TRUE(ofrecidas.at(1).contains(QStringLiteral("OPERARIO\r\n")));
    EXPECT_FALSE(ofrecidas.at(1).contains(QStringLiteral("USUARIO\r\n")));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question),
              QStringList({QStringLiteral("El control 'Edit Operario' se asociará con la tabla "
                                          "OPERARIO de forma permanente. ¿Está conforme?")}));
    EXPECT_EQ(busquedas(), QStringList({programa + QStringLiteral(".EditOperario=OPERARIO")}));
    EXPECT_EQ(buscadas, QStringList({"OPERARIO"}));
    EXPECT_EQ(operario.text(), QStringLiteral("12"));

    // Known now: no choice, straight to the search; a cancelled search leaves the text.
    respuesta = QVariant();
    ManejadoresEstandar::OnDblClick(operario);
    EXPECT_EQ(ofrecidas.size(), 2);
    EXPECT_EQ(buscadas, QStringList({"OPERARIO", "OPERARIO"}));
    EXPECT_EQ(operario.text(), QStringLiteral("12"));

    // The texts' table, kept under the control's own name; the edit takes the stored text.
    empresaActual().execute(
        QStringLiteral("INSERT INTO TEXTO (Codigo, Texto) VALUES ('A''1', 'Texto guardado')"));
    plat::Edit otroOperario(nullptr, nullptr, QStringLiteral("EditOperarioBis"));
    elecciones = {QStringLiteral("Asociar permanentemente la tabla de Textos")};
    respuesta = QStringLiteral("A'1");
    ManejadoresEstandar::OnDblClick(otroOperario);
    EXPECT_EQ(otroOperario.text(), QStringLiteral("Texto guardado"));
    EXPECT_TRUE(busquedas().contains(QStringLiteral("EditOperarioBis=TEXTO")));

    // "Never ask again": kept, and later double clicks neither ask nor search.
    plat::Edit codigo(nullptr, nullptr, QStringLiteral("EditCodigo"));
    elecciones = {QStringLiteral("No preguntar nunca más para este control")};
    ManejadoresEstandar::OnDblClick(codigo);
    const int ofrecidasAntes = int(ofrecidas.size());
    const int buscadasAntes = int(buscadas.size());
    ManejadoresEstandar::OnDblClick(codigo);
    EXPECT_EQ(ofrecidas.size(), ofrecidasAntes);
    EXPECT_EQ(buscadas.size(), buscadasAntes);
    EXPECT_TRUE(busquedas().contains(QStringLiteral("EditCodigo=Ninguna")));

    // Declining the association still searches the chosen table this once.
    plat::Edit articulo(nullptr, nullptr, QStringLiteral("EditArticulo"));
    elecciones = {QStringLiteral("Localizar una tabla adecuada ahora"), QStringLiteral("TEXTO")};
    presentador->answerQuestion(false);
    respuesta = QStringLiteral("A'1");
    ManejadoresEstandar::OnDblClick(articulo);
    EXPECT_EQ(articulo.text(), QStringLiteral("Texto guardado"));
    EXPECT_FALSE(busquedas().join(u' ').contains(QStringLiteral("EditArticulo")));
}
