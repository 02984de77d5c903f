// A grid's layout saved in FILTRO and applied again, deleted, and kept as a text, on each engine.
#include "datamodule/modulo_datos.h"
#include "disposicion_rejillas.h"

#include "data/data_source.h"
#include "data/grid.h"
#include "data/table.h"
#include "services/bases_datos_db_test_support.h"

#include "base/scripted_presenter.h"
#include "dataset/field.h"
#include "forms/form.h"

#include <QHeaderView>

#include <memory>

namespace disposicion_rejillas_db_test {

using Kind = plat::Presenter::Kind;

// A caption holding every character that has a meaning in a layout.
const QString kTituloDificil = QStringLiteral("Có=d,i|go $SEPARADOR$ 100%");

// A form "fPRUEBA" with a grid "DBGrid1" over PROCESO: Codigo, Descripcion and ModoTrabajo as
// the form designs them.
struct FormularioPrueba
{
    FormularioPrueba()
    {
        // No owner: the test opens the same form twice at once.
        form = std::make_unique<plat::Form>();
        form->SetName(QStringLiteral("fPRUEBA"));
        tabla = new TOKTTable(form.get());
        tabla->SetName(QStringLiteral("Proceso"));
        tabla->SetDatabaseName(QStringLiteral("OKTPDX"));
        tabla->SetTableName(QStringLiteral("PROCESO"));
        fuente = new TOKTDataSource(form.get());
        fuente->SetDataSet(tabla);
        rejilla = new TOKTDBGrid(form.get(), form.get());
        rejilla->SetName(QStringLiteral("DBGrid1"));
        rejilla->SetDataSource(fuente);
        const std::tuple<const char *, const char *, int> columnas[] = {
            {"Codigo", "Código", 80}, {"Descripcion", "Descripción", 200}, {"ModoTrabajo", "", 70}};
        for (const auto &[campo, titulo, ancho] : columnas) {
            ColumnaRejilla *columna = rejilla->Columns().Add();
            columna->SetFieldName(QString::fromLatin1(campo));
            columna->SetTitleCaption(QString::fromUtf8(titulo));
            columna->SetWidth(ancho);
        }
        tabla->Open();
        form->resize(600, 300);
        rejilla->resize(580, 280);
        form->show();
    }

    // The columns as "field/caption/width", with "(oculta)" for a hidden one.
    QStringList columnas() const
    {
        QStringList resultado;
        for (int i = 0; i < rejilla->Columns().Count(); ++i) {
            const ColumnaRejilla *c = rejilla->Columns()[i];
            resultado.append(c->FieldName() + u'/' + c->TitleCaption() + u'/' +
                             QString::number(c->Width()) +
                             (c->Visible() ? QString() : QStringLiteral("(oculta)")));
        }
        return resultado;
    }

    std::unique_ptr<plat::Form> form;
    TOKTTable *tabla = nullptr;
    TOKTDataSource *fuente = nullptr;
    TOKTDBGrid *rejilla = nullptr;
};

} // namespace disposicion_rejillas_db_test

class DisposicionRejillasDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        for (const char *tabla : {"PROCESO", "FILTRO"}) {
            ASSERT_TRUE(form().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                  QStringLiteral("Database"), QString()));
        }
        ejecutar({QStringLiteral("INSERT INTO PROCESO (Codigo, Descripcion, ModoTrabajo) VALUES "
                                 "('CORTE', 'Corte', '')")});
        presentador->clear();
    }

    void TearDown() override
    {
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    QStringList filasFiltro()
    {
        return filas(empresaActual(),
                     QStringLiteral("SELECT NombreTabla, Descripcion, Filtro FROM FILTRO"));
    }

    std::unique_ptr<TModuloDatos> modulo;
};
INSTANTIATE_FOR_ENGINES(DisposicionRejillasDb);

TEST_P(DisposicionRejillasDb, GuardadaTrasMoverYAplicadaAlAbrir)
{
    using namespace disposicion_rejillas_db_test;
    {
        FormularioPrueba primera;
        modulo->AplicarConfiguracionGrid(QStringLiteral("fPRUEBA"), *primera.rejilla);
        // Nothing stored yet: the form's own layout stays.
        EXPECT_EQ(primera.columnas(), (QStringList{QStringLiteral("Codigo/Código/80"),
                                                   QStringLiteral("Descripcion/Descripción/200"),
                                                   QStringLiteral("ModoTrabajo//70")}));
        // Closing without a move asks nothing and stores nothing, even with other widths.
        primera.rejilla->Columns()[0]->SetWidth(95);
        modulo->GuardarConfiguracionGrid(QStringLiteral("fPRUEBA"), *primera.rejilla);
        EXPECT_TRUE(presentador->shown().empty());

        // The user drags the description's title in front of the code's.
        primera.rejilla->Columns()[0]->SetTitleCaption(kTituloDificil);
        primera.rejilla->horizontalHeader()->moveSection(1, 0);
        EXPECT_EQ(primera.columnas().value(0), QStringLiteral("Descripcion/Descripción/200"));
        EXPECT_EQ(modulo->ListaRejillasCambiadas, QStringList{QStringLiteral("fPRUEBA.DBGrid1")});
        presentador->answerQuestion(true);
        modulo->GuardarConfiguracionGrid(QStringLiteral("fPRUEBA"), *primera.rejilla);
        EXPECT_EQ(presentador->texts(Kind::Question),
                  QStringList{QStringLiteral(
                      "La Configuración de la Rejilla ha Cambiado. ¿Desea guardarla?")});
        EXPECT_TRUE(modulo->ListaRejillasCambiadas.isEmpty());
    }
    const QStringList guardadas = filasFiltro();
    ASSERT_EQ(guardadas.size(), 1);
    EXPECT_TRUE(guardadas.at(0).startsWith(QStringLiteral("fPRUEBA.DBGrid1||Font=")));
    EXPECT_TRUE(guardadas.at(0).endsWith(QStringLiteral(
        "\r\nCampos=Descripcion,200,Descripción|Codigo,95,Có%3Dd%2Ci%7Cgo %24SEPARADOR%24 100%25|"
        "ModoTrabajo,70,|")));

    // The form opens again with its designed layout and takes the stored one, every caption
    // whole.
    FormularioPrueba segunda;
    modulo->AplicarConfiguracionGrid(QStringLiteral("fPRUEBA"), *segunda.rejilla);
    EXPECT_EQ(segunda.columnas(),
              (QStringList{QStringLiteral("Descripcion/Descripción/200"),
                           QStringLiteral("Codigo/") + kTituloDificil + QStringLiteral("/95"),
                           QStringLiteral("ModoTrabajo//70")}));
    EXPECT_EQ(presentador->texts(Kind::Warning), QStringList());

    // A move on the applied grid is noted for the next closing; a refusal keeps the row.
    segunda.rejilla->horizontalHeader()->moveSection(2, 0);
    EXPECT_EQ(segunda.columnas().value(0), QStringLiteral("ModoTrabajo//70"));
    presentador->answerQuestion(false);
    modulo->GuardarConfiguracionGrid(QStringLiteral("fPRUEBA"), *segunda.rejilla);
    EXPECT_EQ(filasFiltro(), guardadas);

    // Restoring the original layout deletes the row: the next opening keeps the design.
    modulo->EliminarConfiguracionGrid(QStringLiteral("fPRUEBA"), *segunda.rejilla);
    EXPECT_TRUE(filasFiltro().isEmpty());
    EXPECT_EQ(presentador->texts(Kind::Information).value(0),
              QStringLiteral("La Configuración de la Rejilla estará disponible la próxima vez "
                             "que ejecute la consulta"));
    FormularioPrueba tercera;
    modulo->AplicarConfiguracionGrid(QStringLiteral("fPRUEBA"), *tercera.rejilla);
    EXPECT_EQ(tercera.columnas().value(0), QStringLiteral("Codigo/Código/80"));
    EXPECT_TRUE(presentador->allAnswersUsed());
}

TEST_P(DisposicionRejillasDb, CamposDesaparecidosYColumnasNuevas)
{
    using namespace disposicion_rejillas_db_test;
    // A layout stored before the field Antiguo left PROCESO and before ModoTrabajo was added to
    // the form; its unreadable width counts as 50. A layout of another grid is not touched.
    empresaActual().execute(
        QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, Filtro) VALUES (?, ?, ?)"),
        {QStringLiteral("fPRUEBA.DBGrid1"), QString(),
         QStringLiteral("Font=Arial|8|Negro\r\nCampos=Antiguo,60,Viejo|Descripcion,x,Desc|"
                        "Codigo,90,Cód.||Ignorado,1,Nada|")});
    empresaActual().execute(
        QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, Filtro) VALUES (?, ?, ?)"),
        {QStringLiteral("fPRUEBA.DBGrid1"), QStringLiteral("Otro formato"),
         QStringLiteral("Campos=ModoTrabajo,10,M|")});
    FormularioPrueba formulario;
    formulario.rejilla->Columns()[2]->SetVisible(false);
    modulo->AplicarConfiguracionGrid(QStringLiteral("fPRUEBA"), *formulario.rejilla);
    EXPECT_EQ(formulario.columnas(),
              (QStringList{QStringLiteral("Descripcion/Desc/50"), QStringLiteral("Codigo/Cód./90"),
                           QStringLiteral("ModoTrabajo//70(oculta)")}));
    EXPECT_EQ(presentador->texts(Kind::Warning),
              QStringList{QStringLiteral("El nombre del campo Antiguo ha cambiado, se recomienda "
                                         "Restaurar la Configuración Original de la Rejilla")});
}

TEST_P(DisposicionRejillasDb, TextoDeLaDisposicionIdaYVuelta)
{
    using namespace disposicion_rejillas_db_test;
    FormularioPrueba formulario;
    ColumnaRejilla *codigo = formulario.rejilla->Columns()[0];
    codigo->SetTitleCaption(kTituloDificil);
    formulario.rejilla->Columns()[2]->SetVisible(false);
    // A numeric column keeps its display format in the text.
    ColumnaRejilla *tarifa = formulario.rejilla->Columns().Add();
    tarifa->SetFieldName(QStringLiteral("TarifaCVS"));
    tarifa->SetWidth(60);
    plat::Field *campoTarifa = formulario.tabla->FieldByName(QStringLiteral("TarifaCVS"));
    campoTarifa->SetDisplayFormat(QStringLiteral("#,##0.00"));
    const QString texto = DatosDisposicionRejillas::GetConfiguracionGrid(*formulario.rejilla);
    const QStringList lineas = texto.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lineas.size(), 2) << texto.toStdString();
    EXPECT_TRUE(lineas.at(0).startsWith(QStringLiteral("Font=")));
    // The font's height as the font holds it: negative pixels.
    EXPECT_TRUE(lineas.at(0).section(u'|', 1, 1).startsWith(u'-')) << texto.toStdString();
    EXPECT_EQ(lineas.at(1),
              QStringLiteral("Campos=Codigo$SEPARADOR$80$SEPARADOR$Có%3Dd%2Ci%7Cgo %24SEPARADOR%24 "
                             "100%25$SEPARADOR$$SEPARADOR$Visible$SEPARADOR$|"
                             "Descripcion$SEPARADOR$200$SEPARADOR$Descripción$SEPARADOR$$SEPARADOR$"
                             "Visible$SEPARADOR$|ModoTrabajo$SEPARADOR$70$SEPARADOR$$SEPARADOR$"
                             "$SEPARADOR$NoVisible$SEPARADOR$|TarifaCVS$SEPARADOR$60$SEPARADOR$"
                             "$SEPARADOR$#%2C##0.00$SEPARADOR$Visible$SEPARADOR$|"));

    // Another layout in between, then the kept text puts the first one back.
    formulario.rejilla->Columns().Clear();
    formulario.rejilla->Columns().Add()->SetFieldName(QStringLiteral("Descripcion"));
    campoTarifa->SetDisplayFormat(QString());
    DatosDisposicionRejillas::SetConfiguracionGrid(*formulario.rejilla, texto);
    EXPECT_EQ(
        formulario.columnas(),
        (QStringList{QStringLiteral("Codigo/") + kTituloDificil + QStringLiteral("/80"),
                     QStringLiteral("Descripcion/Descripción/200"),
                     QStringLiteral("ModoTrabajo//70(oculta)"), QStringLiteral("TarifaCVS//60")}));
    EXPECT_EQ(campoTarifa->DisplayFormat(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(DatosDisposicionRejillas::GetConfiguracionGrid(*formulario.rejilla), texto);
    EXPECT_TRUE(presentador->shown().empty());
}
