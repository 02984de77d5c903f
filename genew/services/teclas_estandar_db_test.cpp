// The standard keys whose tools the program installs (InstalarServicios), typed on a form over
// real tables of each engine: Shift+F5 takes the value of the last record, Ctrl+L the font
// dialog, Ctrl+T a stored text, Ctrl+Q the related record in the form the foreign key names.

#include "app/composicion.h"
#include "datamodule/herramientas_manejadores.h"
#include "datamodule/registros_db_test_support.h"
#include "services/registro_relacionado.h"
#include "services/teclas_estandar.h"

#include "data/data_source.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/table.h"

#include "dataset/field.h"
#include "forms/data_controls.h"
#include "forms/form.h"

#include <QFontDialog>
#include <QHeaderView>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace teclas_estandar_db_test {

// A form whose table Table1 the drill-down positions, with its caption as the program's name.
class FormularioDestino : public plat::Form
{
    Q_OBJECT

public:
    FormularioDestino(plat::Component &owner, const QString &caption, const QString &catalogo,
                      const QString &tabla)
        : plat::Form(&owner)
    {
        SetCaption(caption);
        Table1 = new TOKTTable(this);
        Table1->SetName(QStringLiteral("Table1"));
        Table1->SetDatabaseName(catalogo);
        Table1->SetTableName(tabla);
        resize(400, 200);
    }
    TOKTTable *Table1 = nullptr;
};

class TfARTICULOS : public FormularioDestino
{
    Q_OBJECT

public:
    using FormularioDestino::FormularioDestino;
};

class TfLINEAS : public FormularioDestino
{
    Q_OBJECT

public:
    using FormularioDestino::FormularioDestino;
};

// LINEA (lines keyed by Documento and Linea) with ARTIC (articles keyed by Codigo) and TEXTO;
// a form with a grid and two data-aware edits over LINEA; the user ADMIN in USUARIO; the
// destinations of LINEA's foreign keys.
class TeclasEstandarDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstalarServicios();
        ejecutar({
            QStringLiteral("CREATE TABLE LINEA (Documento INT NOT NULL, Linea INT NOT NULL, "
                           "Articulo VARCHAR(10) DEFAULT '', Proveedor VARCHAR(10) DEFAULT '', "
                           "Notas TEXT NULL, CONSTRAINT LINEA_Clave1 PRIMARY KEY (Documento, "
                           "Linea))"),
            QStringLiteral("INSERT INTO LINEA (Documento, Linea, Articulo, Proveedor, Notas) "
                           "VALUES (1, 1, 'A1', 'P1', ''), (1, 2, 'B2', 'P1', ''), "
                           "(2, 1, 'C3', 'P2', ''), (2, 2, 'ZZ', 'P2', '')"),
            QStringLiteral("CREATE TABLE ARTIC (Codigo VARCHAR(10) NOT NULL, Descripcion "
                           "VARCHAR(40) DEFAULT '', CONSTRAINT ARTIC_Clave1 PRIMARY KEY (Codigo))"),
            QStringLiteral("INSERT INTO ARTIC (Codigo, Descripcion) VALUES ('A1', 'Tornillo'), "
                           "('B2', 'Tuerca'), ('C3', 'Arandela')"),
        });
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("USUARIO"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        baseGeneral().execute(QStringLiteral("DELETE FROM USUARIO WHERE Codigo = 'ADMIN'"));
        baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Categoria) VALUES "
                                             "('ADMIN', 'Configurador')"));
        form().ListaDestinosClavesForaneas = {
            QStringLiteral("LINEA.Articulo=TfARTICULOS"),
            QStringLiteral("LINEA.Notas=NIL"),
            QStringLiteral("LINEA.Linea=TfLINEAS:Documento"),
            QStringLiteral("*.Proveedor=TfPROVEEDORES"),
        };
        for (const char *clase : {"TfARTICULOS", "TfLINEAS"}) {
            RegistrarClaseFormulario(QLatin1String(clase), [this, clase](plat::Component &owner) {
                QWidget *nuevo = QLatin1String(clase) == QLatin1String("TfARTICULOS")
                                     ? static_cast<QWidget *>(
                                           new TfARTICULOS(owner, QStringLiteral("Artículos"),
                                                           catalogName, QStringLiteral("ARTIC")))
                                     : new TfLINEAS(owner, QStringLiteral("Líneas de documento"),
                                                    catalogName, QStringLiteral("LINEA"));
                creados.append(nuevo);
                return nuevo;
            });
        }
        montarFormulario();
    }

    void TearDown() override
    {
        RegistrarClaseFormulario(QStringLiteral("TfARTICULOS"), {});
        RegistrarClaseFormulario(QStringLiteral("TfLINEAS"), {});
        for (const QPointer<QWidget> &creado : std::as_const(creados))
            delete creado.data();
        if (formulario)
            formulario->DestroyComponents(); // before the connections go
        formulario.reset();
        HerramientasTeclas() = herramientasGuardadas;
        HerramientasManejadores() = manejadoresGuardados;
        RegistrosDbTest::TearDown();
    }

    void montarFormulario()
    {
        formulario = std::make_unique<plat::Form>();
        formulario->SetName(QStringLiteral("fLINEAS"));
        lineas = new TOKTTable(formulario.get());
        lineas->SetName(QStringLiteral("Lineas"));
        lineas->SetDatabaseName(catalogName);
        lineas->SetTableName(QStringLiteral("LINEA"));
        auto *fuente = new TOKTDataSource(formulario.get());
        fuente->SetName(QStringLiteral("DataSource1"));
        fuente->SetDataSet(lineas);
        rejilla = new TOKTDBGrid(formulario.get());
        rejilla->SetName(QStringLiteral("RejillaLineas"));
        rejilla->SetDataSource(fuente);
        editArticulo =
            new plat::DBEdit(formulario.get(), formulario.get(), QStringLiteral("EditArticulo"));
        editArticulo->SetDataSource(fuente);
        editArticulo->SetDataField(QStringLiteral("Articulo"));
        editNotas =
            new plat::DBEdit(formulario.get(), formulario.get(), QStringLiteral("EditNotas"));
        editNotas->SetDataSource(fuente);
        editNotas->SetDataField(QStringLiteral("Notas"));
        auto *capa = new QVBoxLayout(formulario.get());
        capa->addWidget(rejilla);
        capa->addWidget(editArticulo);
        capa->addWidget(editNotas);
        VistaPreviaTeclas::De(*formulario);
        lineas->Open();
        mostrarFormulario();
    }

    void mostrarFormulario()
    {
        formulario->resize(640, 400);
        formulario->show();
        formulario->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(formulario.get()));
    }

    // The grid's cell of a row (in key order) and a field, with the focus on the grid.
    void celda(int fila, const QString &campo)
    {
        int columna = -1;
        for (int c = 0; c < rejilla->model()->columnCount(); ++c) {
            if (rejilla->Modelo().Columna(c)->FieldName() == campo)
                columna = c;
        }
        ASSERT_GE(columna, 0) << campo.toStdString();
        rejilla->setFocus();
        rejilla->setCurrentIndex(rejilla->model()->index(fila, columna));
    }

    void pulsar(Qt::Key tecla, Qt::KeyboardModifiers mods)
    {
        QTest::keyClick(formulario->focusWidget(), tecla, mods);
    }

    QString valor(const char *campo)
    {
        return lineas->FieldByName(QLatin1String(campo))->AsString();
    }

    QStringList informaciones() { return presentador->texts(plat::Presenter::Kind::Information); }

    template <class T> T *abierto()
    {
        for (const QPointer<QWidget> &creado : std::as_const(creados)) {
            if (auto *f = qobject_cast<T *>(creado.data()))
                return f;
        }
        return nullptr;
    }

    HerramientasTeclasEstandar herramientasGuardadas = HerramientasTeclas();
    HerramientasManejadoresEstandar manejadoresGuardados = HerramientasManejadores();
    std::unique_ptr<plat::Form> formulario;
    TOKTTable *lineas = nullptr;
    TOKTDBGrid *rejilla = nullptr;
    plat::DBEdit *editArticulo = nullptr;
    plat::DBEdit *editNotas = nullptr;
    QList<QPointer<QWidget>> creados;
};
INSTANTIATE_FOR_ENGINES(TeclasEstandarDb);

} // namespace teclas_estandar_db_test

using namespace teclas_estandar_db_test;

// Shift+F5 on a new line gives the field the value of the document's last line (not the
// table's last record); on a record that is not being edited it does nothing.
TEST_P(TeclasEstandarDb, MayusF5DuplicaElValorDelUltimoRegistro)
{
    celda(2, QStringLiteral("Articulo"));
    pulsar(Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(lineas->State(), plat::DataSetState::Browse);
    EXPECT_EQ(valor("Articulo"), QStringLiteral("C3"));

    lineas->Append();
    lineas->FieldByName(QStringLiteral("Documento"))->SetAsInteger(1);
    lineas->FieldByName(QStringLiteral("Linea"))->SetAsInteger(3);
    celda(rejilla->currentIndex().row(), QStringLiteral("Articulo"));
    ASSERT_EQ(lineas->State(), plat::DataSetState::Insert);
    EXPECT_TRUE(valor("Articulo").isEmpty());
    pulsar(Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(valor("Articulo"), QStringLiteral("B2"));
    lineas->Post();
    EXPECT_EQ(filas(QStringLiteral("SELECT Articulo FROM LINEA WHERE Documento = 1 AND Linea = 3")),
              QStringList{QStringLiteral("B2")});
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// Ctrl+L on the grid opens the font dialog on the grid's font; the chosen font goes to the
// cells and the titles, whose colour is the theme's navy. Cancelled, nothing changes.
TEST_P(TeclasEstandarDb, CtrlLEligeLaFuenteDeLaRejilla)
{
    ValoresServicios &v = Servicios();
    v.AspectoAplicacion = QStringLiteral("Oscuro");
    v.AnularModalidadCoat = QStringLiteral("NO");
    v.ModosAplicacion = QStringLiteral("ADO,evo,Vavo");
    v.MagnificacionAplicacion = QStringLiteral("100% (96dpi)");
    form().CargarAspectoAplicacion();
    ASSERT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    celda(0, QStringLiteral("Articulo"));
    const QFont antes = rejilla->font();
    QFont elegida = antes;
    elegida.setPointSize(antes.pointSize() + 7);
    QString familiaOfrecida;
    presentador->answerModal([&](QDialog &dialogo) {
        auto *fuente = qobject_cast<QFontDialog *>(&dialogo);
        if (!fuente)
            return int(QDialog::Rejected);
        familiaOfrecida = fuente->currentFont().family();
        fuente->setCurrentFont(elegida);
        return int(QDialog::Accepted);
    });
    pulsar(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(familiaOfrecida, antes.family());
    EXPECT_EQ(rejilla->font().pointSize(), elegida.pointSize());
    EXPECT_EQ(rejilla->horizontalHeader()->font().pointSize(), elegida.pointSize());
    // The theme's navy (0x60A0FF on "Oscuro"), not the designed one.
    EXPECT_EQ(rejilla->horizontalHeader()->palette().color(QPalette::ButtonText),
              QColor(0x60, 0xA0, 0xFF));

    presentador->answerModal([](QDialog &dialogo) {
        auto *fuente = qobject_cast<QFontDialog *>(&dialogo);
        if (fuente) {
            QFont otra = fuente->currentFont();
            otra.setPointSize(40);
            fuente->setCurrentFont(otra);
        }
        return int(QDialog::Rejected);
    });
    pulsar(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(rejilla->font().pointSize(), elegida.pointSize());

    // Not on a plain edit: no dialog opens.
    editArticulo->setFocus();
    pulsar(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(presentador->unanswered(), 0);
}

// Ctrl+T on a data-aware edit: the code typed there is replaced by the stored text (the field
// was empty), then the next text goes after a line break; an unknown code changes nothing.
TEST_P(TeclasEstandarDb, CtrlTInsertaElTextoAlmacenado)
{
    crearTablas({QStringLiteral("TEXTO")});
    ejecutar({QStringLiteral("INSERT INTO TEXTO (Codigo, Descripcion, Texto, Tipo) VALUES "
                             "('SALUDO', 'Saludo', 'Buenos días', ''), "
                             "('FIRMA', 'Firma', 'Atentamente, el taller', '')")});
    celda(0, QStringLiteral("Notas"));
    editNotas->setFocus();
    QTest::keyClicks(editNotas, QStringLiteral("SALUDO"));
    pulsar(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(valor("Notas"), QStringLiteral("Buenos días"));
    EXPECT_EQ(editNotas->text(), valor("Notas"));

    editNotas->clear();
    QTest::keyClicks(editNotas, QStringLiteral("FIRMA"));
    pulsar(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(valor("Notas"), QStringLiteral("Buenos días\r\nAtentamente, el taller"));

    // No search is offered for an unknown code here: nothing changes and nothing is said.
    HerramientasManejadores().BuscarDatos = [](const QString &, const QString &) {
        return QVariant();
    };
    editNotas->clear();
    QTest::keyClicks(editNotas, QStringLiteral("NADA"));
    pulsar(Qt::Key_T, Qt::ControlModifier);
    lineas->Post();
    EXPECT_EQ(filas(QStringLiteral("SELECT Notas FROM LINEA WHERE Documento = 1 AND Linea = 1")),
              QStringList{QStringLiteral("NADA")});
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// Ctrl+Q opens the form the foreign key names, standing on the record, and closes the calling
// form; a key without destination, a form the program lacks, a refused program and a missing
// record are told and leave the calling form open.
TEST_P(TeclasEstandarDb, CtrlQAbreElRegistroRelacionado)
{
    const QString sinAcceso = QStringLiteral("No hay acceso al registro solicitado desde este "
                                             "contexto");
    // "NIL", and a destination form that the program does not have.
    celda(1, QStringLiteral("Notas"));
    pulsar(Qt::Key_Q, Qt::ControlModifier);
    celda(1, QStringLiteral("Proveedor"));
    pulsar(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(informaciones(), (QStringList{sinAcceso, sinAcceso}));
    EXPECT_TRUE(creados.isEmpty());
    EXPECT_TRUE(formulario->isVisible());

    // A record that is not there: the form opened for it closes again.
    presentador->clear();
    celda(3, QStringLiteral("Articulo"));
    pulsar(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(informaciones(), QStringList{QStringLiteral("El registro solicitado no existe")});
    ASSERT_NE(abierto<TfARTICULOS>(), nullptr);
    EXPECT_FALSE(abierto<TfARTICULOS>()->isVisible());
    EXPECT_TRUE(formulario->isVisible());

    // The user may not open the program.
    presentador->clear();
    baseGeneral().execute(QStringLiteral("UPDATE USUARIO SET ProgramasNoAccesibles = "
                                         "'Artículos' WHERE Codigo = 'ADMIN'"));
    celda(1, QStringLiteral("Articulo"));
    pulsar(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(informaciones(),
              QStringList{QStringLiteral("Vd. no tiene acceso al programa Artículos")});
    EXPECT_FALSE(abierto<TfARTICULOS>()->isVisible());
    EXPECT_TRUE(formulario->isVisible());

    // Allowed: the articles' form stands on the line's article and the lines' form closes.
    presentador->clear();
    baseGeneral().execute(QStringLiteral("UPDATE USUARIO SET ProgramasNoAccesibles = '' "
                                         "WHERE Codigo = 'ADMIN'"));
    celda(1, QStringLiteral("Articulo"));
    pulsar(Qt::Key_Q, Qt::ControlModifier);
    TfARTICULOS *articulos = abierto<TfARTICULOS>();
    EXPECT_TRUE(articulos->isVisible());
    EXPECT_EQ(articulos->Table1->FieldByName(QStringLiteral("Codigo"))->AsString(),
              QStringLiteral("B2"));
    EXPECT_FALSE(formulario->isVisible());
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    // From a data-aware edit, and the open form is reused.
    mostrarFormulario();
    celda(0, QStringLiteral("Articulo"));
    editArticulo->setFocus();
    pulsar(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(articulos->Table1->FieldByName(QStringLiteral("Codigo"))->AsString(),
              QStringLiteral("A1"));
    EXPECT_EQ(creados.size(), 1);

    // A destination with a key field: the document's value goes before the line's.
    mostrarFormulario();
    celda(2, QStringLiteral("Linea"));
    pulsar(Qt::Key_Q, Qt::ControlModifier);
    TfLINEAS *destino = abierto<TfLINEAS>();
    ASSERT_NE(destino, nullptr);
    EXPECT_EQ(destino->Table1->FieldByName(QStringLiteral("Documento"))->AsInteger(), 2);
    EXPECT_EQ(destino->Table1->FieldByName(QStringLiteral("Linea"))->AsInteger(), 1);
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

#include "teclas_estandar_db_test.moc"
