// The record viewers, the user-field editor, the access history, the record dialog of the
// general data module and the pick-list check on each engine, driven through the scripted
// presenter: what each shows, what is written, the values that hold the characters older texts
// used as separators, and the faults mended (the key of a record found by its named key fields,
// the history's key bound as a value).
#include "dialogs/mantenimiento_lista.h"
#include "dialogs/visor_campos.h"
#include "dialogs/visores_registro.h"

#include "datamodule/dialogo_registro.h"
#include "datamodule/registros_db_test_support.h"
#include "datamodule/sentencias_sql.h"

#include "app/composicion.h"
#include "data/data_source.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/query.h"
#include "services/manejadores_estandar.h"
#include "services/teclas_estandar.h"

#include "base/regional.h"
#include "dataset/field.h"
#include "forms/controls.h"
#include "forms/form.h"

#include <QComboBox>
#include <QLineEdit>

namespace visores_registro_db_test {

// One line of text holding the old separators, and a memo that also holds line breaks.
const QString kLineaDificil = QStringLiteral("a·bÿc=d|e'f;g");
const QString kMemoDificil = QStringLiteral("uno·ÿ=|\r\ndos \\n\r\ntres");

const QString kArticulos = QStringLiteral(
    "CREATE TABLE ARTVIS (Codigo VARCHAR(10) NOT NULL, Descripcion VARCHAR(60) NULL, "
    "Familia VARCHAR(10) NULL, Cantidad INT NULL, HoraInicio DATETIME NULL, Notas TEXT NULL, "
    "Coste FLOAT NULL, PesoUsr FLOAT NULL, ColorUsr VARCHAR(20) NULL, HoraEntrada DATETIME NULL, "
    "FechaAlta DATETIME NULL, NotaUsr TEXT NULL, CONSTRAINT ARTVIS_Clave1 PRIMARY KEY (Codigo))");
const QString kFamilias =
    QStringLiteral("CREATE TABLE FAMVIS (Codigo VARCHAR(10) NOT NULL, Descripcion VARCHAR(30) "
                   "NULL, CONSTRAINT FAMVIS_Clave1 PRIMARY KEY (Codigo))");
const QString kClientes =
    QStringLiteral("CREATE TABLE CLIVIS (Codigo VARCHAR(10) NOT NULL, Nombre VARCHAR(30) NULL, "
                   "CONSTRAINT CLIVIS_Clave1 PRIMARY KEY (Codigo))");

} // namespace visores_registro_db_test

using namespace visores_registro_db_test;

class VisoresRegistroDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        teclas = HerramientasTeclas();
        manejadores = HerramientasManejadores();
        PosicionVisorCampos() = {};
        ejecutar({kArticulos, kFamilias, kClientes,
                  QStringLiteral("INSERT INTO FAMVIS (Codigo) VALUES ('F1')"),
                  QStringLiteral("INSERT INTO FAMVIS (Codigo) VALUES ('F2')"),
                  QStringLiteral("INSERT INTO CLIVIS (Codigo, Nombre) VALUES ('O''1', 'Uno')"),
                  QStringLiteral("INSERT INTO CLIVIS (Codigo, Nombre) VALUES ('O''2', 'Dos')")});
        db->execute(QStringLiteral("INSERT INTO ARTVIS (Codigo, Descripcion, Familia, Cantidad, "
                                   "HoraInicio, Notas, Coste, PesoUsr, ColorUsr, HoraEntrada, "
                                   "FechaAlta, NotaUsr) VALUES (?, ?, 'F1', 3, "
                                   "'2024-03-05 09:05:03', ?, 12.5, 7.5, 'azul', "
                                   "'1899-12-30 08:00:00', '2024-01-02 00:00:00', 'nota')"),
                    {QStringLiteral("A1"), kLineaDificil, kMemoDificil});
        db->execute(QStringLiteral("INSERT INTO ARTVIS (Codigo, Descripcion, PesoUsr, ColorUsr) "
                                   "VALUES ('B2', 'Segundo', 2, 'verde')"));
    }

    void TearDown() override
    {
        HerramientasTeclas() = teclas;
        HerramientasManejadores() = manejadores;
        RegistrosDbTest::TearDown();
    }

    template <typename Dialogo> void guion(std::function<int(Dialogo &)> paso)
    {
        presentador->answerModal([paso](QDialog &d) { return paso(dynamic_cast<Dialogo &>(d)); });
    }

    // The user fields of the site, in the general database.
    void camposUsuario(const QList<QStringList> &filas)
    {
        ASSERT_TRUE(
            DatosSentencias::EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM CAMPOUSR"),
                                                  QStringLiteral("DatabaseGeneral"))
                .Correcto);
        int orden = 0;
        for (const QStringList &fila : filas) {
            baseGeneral().execute(
                QStringLiteral("INSERT INTO CAMPOUSR (NombreTabla, NombreCampo, TipoCampo, "
                               "LongitudCampo, OrdenCampo, NombreTablaConexion) "
                               "VALUES (?, ?, ?, 0, ?, ?)"),
                {fila.at(0), fila.at(1), fila.at(2), ++orden, fila.value(3)});
        }
    }

    // The fields of ARTVIS's record Codigo, read afresh.
    QVariantList articulo(const QString &codigo, const QStringList &campos)
    {
        TOKTTable &t = tabla(QStringLiteral("ARTVIS"));
        QVariantList valores;
        if (!t.FindKey({codigo}))
            return valores;
        for (const QString &campo : campos)
            valores.append(t.FieldByName(campo)->Value());
        return valores;
    }

    HerramientasTeclasEstandar teclas;
    HerramientasManejadoresEstandar manejadores;
};
INSTANTIATE_FOR_ENGINES(VisoresRegistroDb);

// Every field of the record but the hidden ones, whole values, the time of day of a "Hora"
// field, memo texts for the editor; through the key installed for Ctrl+Z.
TEST_P(VisoresRegistroDb, CamposDelRegistro)
{
    Servicios().CamposNoVisiblesUsuario = QStringLiteral("ClaveAcceso,Coste,");
    TOKTTable &t = tabla(QStringLiteral("ARTVIS"));
    ASSERT_TRUE(t.FindKey({QStringLiteral("A1")}));
    guion<TfGENEVLIS>([](TfGENEVLIS &v) {
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Visor de Campos"));
        EXPECT_TRUE(v.PanelControl->isHidden());
        QStringList nombres;
        QHash<QString, QString> valores;
        for (int fila = 1; fila < v.RowCount(); ++fila) {
            nombres.append(v.NombreFila(fila));
            valores.insert(v.NombreFila(fila), v.ValorFila(fila));
        }
        EXPECT_FALSE(nombres.contains(QStringLiteral("Coste")));
        EXPECT_EQ(nombres.size(), 11);
        EXPECT_EQ(valores.value(QStringLiteral("Descripcion")), kLineaDificil);
        EXPECT_EQ(valores.value(QStringLiteral("HoraInicio")), QStringLiteral("9:05:03"));
        EXPECT_EQ(valores.value(QStringLiteral("HoraEntrada")), QStringLiteral("8:00:00"));
        EXPECT_EQ(valores.value(QStringLiteral("Notas")), kMemoDificil);
        EXPECT_EQ(v.ListaCamposMemo().size(), 2);
        EXPECT_EQ(v.TextoCampoMemo(QStringLiteral("Notas")), kMemoDificil);
        return int(QDialog::Rejected);
    });
    InstalarVisoresRegistro();
    ASSERT_TRUE(HerramientasTeclas().VisualizarCamposRegistro);
    HerramientasTeclas().VisualizarCamposRegistro(t);
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(presentador->unanswered(), 0);
}

// The user fields of a query's current record, whose first column is not the key: the record is
// found by the table's key field, the values are edited and saved, a refused value is warned
// about and skipped while the others are saved.
TEST_P(VisoresRegistroDb, CamposDeUsuarioEditadosYGrabados)
{
    Servicios().CamposNoVisiblesUsuario = QStringLiteral("ClaveAcceso,Coste,");
    camposUsuario({{"ARTVIS", "PesoUsr", "Numerico"},
                   {"ARTVIS", "ColorUsr", "Alfanumerico", "COLORES"},
                   {"ARTVIS", "HoraEntrada", "Fecha"},
                   {"ARTVIS", "NotaUsr", "Texto"},
                   {"ARTVIS", "Coste", "Numerico"},
                   {"ARTVIS", "NoExiste", "Alfanumerico"},
                   {"OTRA", "Otro", "Alfanumerico"}});
    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT Descripcion, Codigo FROM ARTVIS ORDER BY Codigo"));
    consulta.Open();
    consulta.Next(); // B2
    ASSERT_EQ(consulta.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("B2"));

    guion<TfGENEVLIS>([](TfGENEVLIS &v) {
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Introducción de Campos de Usuario"));
        QStringList nombres;
        for (int fila = 1; fila < v.RowCount(); ++fila)
            nombres.append(v.NombreFila(fila));
        EXPECT_EQ(nombres, (QStringList{QStringLiteral("PesoUsr"), QStringLiteral("ColorUsr"),
                                        QStringLiteral("HoraEntrada"), QStringLiteral("NotaUsr")}));
        EXPECT_EQ(v.ValorFila(2), QStringLiteral("verde"));
        EXPECT_EQ(v.ListaTablasConexion, QStringList{QStringLiteral("COLORES>ColorUsr>>")});
        v.SetValorFila(1, QStringLiteral("abc"));
        v.SetValorFila(2, kLineaDificil.left(20));
        v.SetValorFila(3, QStringLiteral("10:30:00"));
        v.SetValorFila(4, kMemoDificil);
        v.pbGrabarClick();
        return v.result();
    });
    VisualizarCamposUsuarioRegistro(consulta);
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral("¡El valor P.Usr = abc es incorrecto!")});
    const QVariantList b2 =
        articulo(QStringLiteral("B2"), {QStringLiteral("PesoUsr"), QStringLiteral("ColorUsr"),
                                        QStringLiteral("HoraEntrada"), QStringLiteral("NotaUsr")});
    ASSERT_EQ(b2.size(), 4);
    EXPECT_DOUBLE_EQ(b2.at(0).toDouble(), 2.0);
    EXPECT_EQ(b2.at(1).toString(), kLineaDificil.left(20));
    EXPECT_EQ(plat::regional::timeToStr(b2.at(2).value<plat::DateTime>()),
              QStringLiteral("10:30:00"));
    EXPECT_EQ(b2.at(3).toString(), kMemoDificil);
    EXPECT_EQ(articulo(QStringLiteral("A1"), {QStringLiteral("ColorUsr")}),
              QVariantList{QStringLiteral("azul")});

    // A number with thousands separators.
    presentador->clear();
    guion<TfGENEVLIS>([](TfGENEVLIS &v) {
        v.SetValorFila(1, QStringLiteral("1.234,5"));
        return int(QDialog::Accepted);
    });
    VisualizarCamposUsuarioRegistro(consulta);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());
    EXPECT_DOUBLE_EQ(articulo(QStringLiteral("B2"), {QStringLiteral("PesoUsr")}).at(0).toDouble(),
                     1234.5);
}

// Nothing is shown, and nothing edited, for a data set that lacks its table's key field, for a
// table without user fields, and for a data set owned by a data module.
TEST_P(VisoresRegistroDb, CamposDeUsuarioQueNoSeMuestran)
{
    camposUsuario({{"ARTVIS", "ColorUsr", "Alfanumerico"}});
    TOKTQuery sinClave(&form());
    sinClave.SetDatabaseName(catalogName);
    sinClave.SetSQL(QStringLiteral("SELECT Descripcion, ColorUsr FROM ARTVIS"));
    sinClave.Open();
    VisualizarCamposUsuarioRegistro(sinClave);

    TOKTTable &clientes = tabla(QStringLiteral("CLIVIS"));
    VisualizarCamposUsuarioRegistro(clientes);

    TOKTTable delModulo(modulo.get());
    delModulo.SetDatabaseName(catalogName);
    delModulo.SetTableName(QStringLiteral("ARTVIS"));
    delModulo.Open();
    VisualizarCamposUsuarioRegistro(delModulo);
    EXPECT_EQ(presentador->unanswered(), 0);
    EXPECT_TRUE(presentador->shown().empty());

    // The form's hook takes the form's DataSource1 while it browses.
    plat::Form formulario;
    TOKTTable &articulos = tabla(QStringLiteral("ARTVIS"));
    auto *fuente = new TOKTDataSource(&formulario);
    fuente->SetName(QStringLiteral("DataSource1"));
    fuente->SetDataSet(&articulos);
    InstalarVisoresRegistro();
    bool mostrado = false;
    guion<TfGENEVLIS>([&](TfGENEVLIS &v) {
        mostrado = true;
        EXPECT_EQ(v.ValorFila(1), QStringLiteral("azul"));
        return int(QDialog::Rejected);
    });
    HerramientasTeclas().VisualizarCamposUsuarioRegistro(formulario);
    EXPECT_TRUE(mostrado);
    articulos.Edit();
    HerramientasTeclas().VisualizarCamposUsuarioRegistro(formulario); // editing: nothing
    articulos.Cancel();
    EXPECT_EQ(presentador->unanswered(), 0);
}

// The history binds the table name and both forms of the key, so a key holding a quote finds its
// rows; newest first, the user alone, the data whole in the list's memo column.
TEST_P(VisoresRegistroDb, HistorialDeAccesos)
{
    crearTablas({QStringLiteral("REGACCES")});
    const QString insertar = QStringLiteral("INSERT INTO REGACCES (NombreTabla, ClaveTabla, "
                                            "CodigoUsuario, Fecha, Accion, Datos) VALUES "
                                            "(?, ?, ?, ?, ?, ?)");
    const auto fecha = [](int dia, int hora) {
        return QVariant::fromValue(
            plat::DateTime::fromDateTime(QDate(2024, 3, dia), QTime(hora, 0, 0)));
    };
    db->execute(insertar, {QStringLiteral("CLIVIS"), QStringLiteral("O'1|"),
                           QStringLiteral("PEPE|PUESTO1"), fecha(5, 10),
                           QStringLiteral("Modificar"), QStringLiteral("antes|después\r\nfin")});
    db->execute(insertar, {QStringLiteral("CLIVIS"), QStringLiteral("O'1"), QStringLiteral("ANA"),
                           fecha(6, 11), QStringLiteral("Alta"), QString()});
    db->execute(insertar, {QStringLiteral("CLIVIS"), QStringLiteral("O'2|"), QStringLiteral("LUIS"),
                           fecha(7, 9), QStringLiteral("Baja"), QString()});
    db->execute(insertar, {QStringLiteral("OTRA"), QStringLiteral("O'1|"), QStringLiteral("EVA"),
                           fecha(8, 9), QStringLiteral("Baja"), QString()});
    TOKTTable &t = tabla(QStringLiteral("CLIVIS"));
    ASSERT_TRUE(t.FindKey({QStringLiteral("O'1")}));

    // Switched off: nothing.
    Servicios().RegistroAccesosActivado = false;
    VisualizarHistorialRegistroAccesos(t);
    EXPECT_TRUE(presentador->shown().empty());
    EXPECT_EQ(presentador->unanswered(), 0);

    Servicios().RegistroAccesosActivado = true;
    QStringList filas;
    guion<TfGENEMLIS>([&](TfGENEMLIS &f) {
        EXPECT_EQ(f.windowTitle(),
                  QStringLiteral("Historial de Accesos al Registro: CLIVIS - O'1|"));
        for (f.Temporal->First(); !f.Temporal->Eof(); f.Temporal->Next()) {
            QStringList valores;
            for (const char *campo : {"CodigoUsuario", "Fecha", "Accion", "Datos"})
                valores.append(f.Temporal->FieldByName(QString::fromLatin1(campo))->AsString());
            filas.append(valores.join(QStringLiteral(" ; ")));
        }
        return int(QDialog::Rejected);
    });
    InstalarVisoresRegistro();
    HerramientasTeclas().VisualizarHistorialRegistroAccesos(t);
    EXPECT_EQ(filas, (QStringList{QStringLiteral("ANA ; 06/03/2024 11:00:00 ; Alta ; "),
                                  QStringLiteral("PEPE ; 05/03/2024 10:00:00 ; Modificar ; "
                                                 "antes|después\r\nfin")}));
}

// The general data module's record dialog: creating a record with its key row fixed, editing one
// with its present values proposed, a refused value warned about while the rest is written, and
// the cases that show nothing.
TEST_P(VisoresRegistroDb, DialogoDeRegistro)
{
    // The field viewer comes from the program's start-up installation.
    InstalarServicios();
    // Creating: the key row is fixed, the requested fields follow.
    guion<TfGENEVLIS>([](TfGENEVLIS &v) {
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Crear Registro en la Tabla ARTVIS"));
        EXPECT_EQ(v.RowCount(), 4);
        EXPECT_EQ(v.FixedRows(), 2);
        EXPECT_EQ(v.NombreFila(1), QStringLiteral("Codigo"));
        EXPECT_EQ(v.ValorFila(1), QStringLiteral("N1"));
        EXPECT_FALSE(v.StringGridSelectCell(1, 1));
        EXPECT_EQ(v.ValorFila(2), QStringLiteral("Tornillo"));
        EXPECT_EQ(v.ValorFila(3), QStringLiteral("F1"));
        v.SetValorFila(2, kLineaDificil);
        v.pbGrabarClick();
        return v.result();
    });
    EXPECT_TRUE(DatosDialogoRegistro::MantenerRegistroSinTabla(
        QStringLiteral("ARTVIS"), QStringLiteral("N1"), QStringLiteral("Descripcion;Familia"),
        QStringLiteral("Tornillo;F1"), QString(), catalogName));
    EXPECT_EQ(
        articulo(QStringLiteral("N1"), {QStringLiteral("Descripcion"), QStringLiteral("Familia")}),
        (QVariantList{kLineaDificil, QStringLiteral("F1")}));

    // Editing with no proposed values: the record's own, which come back whole when accepted.
    guion<TfGENEVLIS>([](TfGENEVLIS &v) {
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Editar Registro en la Tabla ARTVIS"));
        EXPECT_EQ(v.ValorFila(2), kLineaDificil);
        EXPECT_EQ(v.ValorFila(3), kMemoDificil);
        EXPECT_EQ(v.ValorFila(4), QStringLiteral("9:05:03"));
        EXPECT_TRUE(v.EsCampoMemo(QStringLiteral("Notas")));
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(DatosDialogoRegistro::MantenerRegistroSinTabla(
        QStringLiteral("ARTVIS"), QStringLiteral("A1"),
        QStringLiteral("Descripcion;Notas;HoraInicio"), QString(), QStringLiteral("Editar"),
        catalogName));
    const QVariantList a1 =
        articulo(QStringLiteral("A1"), {QStringLiteral("Descripcion"), QStringLiteral("Notas"),
                                        QStringLiteral("HoraInicio")});
    EXPECT_EQ(a1.at(0).toString(), kLineaDificil);
    EXPECT_EQ(a1.at(1).toString(), kMemoDificil);
    EXPECT_EQ(plat::regional::timeToStr(a1.at(2).value<plat::DateTime>()),
              QStringLiteral("9:05:03"));

    // A value the field refuses is warned about; the next one is still written.
    guion<TfGENEVLIS>([](TfGENEVLIS &) { return int(QDialog::Accepted); });
    EXPECT_TRUE(DatosDialogoRegistro::MantenerRegistroSinTabla(
        QStringLiteral("ARTVIS"), QStringLiteral("A1"), QStringLiteral("Cantidad;Familia"),
        QStringLiteral("abc;F2"), QStringLiteral("Editar"), catalogName));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral("¡El valor Cantidad = abc es incorrecto!")});
    EXPECT_EQ(
        articulo(QStringLiteral("A1"), {QStringLiteral("Cantidad"), QStringLiteral("Familia")}),
        (QVariantList{3, QStringLiteral("F2")}));

    // Nothing shown: a record that does not exist, nothing to show, a table that is not there.
    presentador->clear();
    EXPECT_FALSE(DatosDialogoRegistro::MantenerRegistroSinTabla(
        QStringLiteral("ARTVIS"), QStringLiteral("ZZ"), QStringLiteral("Descripcion"), QString(),
        QStringLiteral("Editar"), catalogName));
    EXPECT_FALSE(DatosDialogoRegistro::MantenerRegistroSinTabla(
        QStringLiteral("ARTVIS"), QString(), QString(), QString(), QString(), catalogName));
    EXPECT_EQ(presentador->unanswered(), 0);
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());

    // Cancelled: nothing written.
    guion<TfGENEVLIS>([](TfGENEVLIS &) { return int(QDialog::Rejected); });
    EXPECT_FALSE(DatosDialogoRegistro::MantenerRegistroSinTabla(
        QStringLiteral("ARTVIS"), QStringLiteral("N2"), QStringLiteral("Descripcion"),
        QStringLiteral("x"), QString(), catalogName));
    EXPECT_TRUE(articulo(QStringLiteral("N2"), {QStringLiteral("Descripcion")}).isEmpty());
}

// Look-up values are checked against their table on "&Grabar": the viewer stays open while one
// does not exist, a multiple choice loses its trailing comma and each of its values is checked.
TEST_P(VisoresRegistroDb, ValoresDeBusquedaComprobados)
{
    // The field viewer comes from the program's start-up installation.
    InstalarServicios();
    struct Caso
    {
        const char *entrada;
        const char *valor;
        bool pasa;
        const char *grabado;
    };
    const Caso casos[] = {
        {"FAMVIS>Familia>>", "F2", true, "F2"},
        {"FAMVIS>Familia>>", "f1", true, "f1"}, // texts compare without regard to case
        {"FAMVIS>Familia>>", "NOEXISTE", false, ""},
        {"FAMVIS>Familia>>", "F1;F2", false, ""}, // one key, not two
        {"FAMVIS>Familia>>", "", true, ""},
        {"FAMVIS>Familia>>Multiseleccion", "F1,F2,", true, "F1,F2"},
        {"FAMVIS>Familia>>Multiseleccion", "F1,F9", false, ""},
        {"FAMVIS>Familia>>NoValidar", "F9", true, "F9"},
    };
    int n = 0;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.valor);
        presentador->clear();
        const QString codigo = QStringLiteral("V%1").arg(++n);
        guion<TfGENEVLIS>([&](TfGENEVLIS &v) {
            EXPECT_EQ(v.ListaTablasConexion, QStringList{QString::fromLatin1(caso.entrada)});
            v.SetValorFila(2, QString::fromLatin1(caso.valor));
            v.pbGrabarClick();
            return v.result();
        });
        EXPECT_EQ(DatosDialogoRegistro::MantenerRegistroSinTabla(QStringLiteral("ARTVIS"), codigo,
                                                                 QString::fromLatin1(caso.entrada),
                                                                 QString(), QString(), catalogName),
                  caso.pasa);
        if (caso.pasa) {
            EXPECT_EQ(articulo(codigo, {QStringLiteral("Familia")}),
                      QVariantList{QString::fromLatin1(caso.grabado)});
        } else {
            EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
                      QStringList{QStringLiteral("¡No existe el valor para el campo Familia!")});
        }
    }
}

// The pick-list check of a grid's selected column and of a combo box: case counts.
TEST_P(VisoresRegistroDb, ValidacionPickList)
{
    plat::Form formulario;
    TOKTTable &t = tabla(QStringLiteral("ARTVIS"));
    auto *fuente = new TOKTDataSource(&formulario);
    fuente->SetDataSet(&t);
    auto *rejilla = new TOKTDBGrid(&formulario, &formulario);
    rejilla->SetDataSource(fuente);
    ColumnaRejilla *descripcion = rejilla->Columns().Add();
    descripcion->SetFieldName(QStringLiteral("Descripcion"));
    ColumnaRejilla *familia = rejilla->Columns().Add();
    familia->SetFieldName(QStringLiteral("Familia"));
    familia->SetTitleCaption(QStringLiteral("Fam."));
    familia->SetPickList({QStringLiteral("SI"), QStringLiteral("NO")});
    QComboBox combo;
    combo.addItems({QStringLiteral("SI"), QStringLiteral("NO")});
    QLineEdit otro;
    plat::Field &campo = *t.FieldByName(QStringLiteral("Familia"));

    struct Caso
    {
        const char *valor;
        int columna; // the grid's selected column
        bool rejilla;
        bool combo;
    };
    const Caso casos[] = {
        {"SI", 1, true, true},
        {"Si", 1, false, false},
        {"", 1, false, false},
        {"Si", 0, true, false}, // the grid is on another field
    };
    t.Edit();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.valor);
        presentador->clear();
        campo.SetAsString(QString::fromLatin1(caso.valor));
        rejilla->setCurrentIndex(rejilla->model()->index(0, caso.columna));
        EXPECT_EQ(DatosDialogoRegistro::ValidacionPickList(rejilla, campo), caso.rejilla);
        EXPECT_EQ(DatosDialogoRegistro::ValidacionPickList(&combo, campo), caso.combo);
        EXPECT_TRUE(DatosDialogoRegistro::ValidacionPickList(nullptr, campo));
        EXPECT_TRUE(DatosDialogoRegistro::ValidacionPickList(&otro, campo));
        QStringList esperados;
        const QString v = QString::fromLatin1(caso.valor);
        if (!caso.rejilla)
            esperados.append(QStringLiteral("¡ El valor \"") + v +
                             QStringLiteral("\" de la columna \"Fam.\" no es correcto !"));
        if (!caso.combo)
            esperados.append(QStringLiteral("¡El valor \"") + v +
                             QStringLiteral("\" del campo \"Familia\" no es correcto!"));
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning), esperados);
    }
    t.Cancel();
    rejilla->SetDataSource(nullptr);
}

// The instruction lines go to the INI-record editor once one is installed; until then they come
// back as given.
TEST_P(VisoresRegistroDb, InstruccionesEnElEditorINI)
{
    // An earlier test of the same program may have installed the program's services, the editor
    // among them.
    DatosDialogoRegistro::InstalarEditorRegistroINI(nullptr);
    EXPECT_EQ(DatosDialogoRegistro::MantenerRegistroInstrucciones(QStringLiteral("A=1"), QString()),
              QStringLiteral("A=1"));
    QStringList llamada;
    DatosDialogoRegistro::InstalarEditorRegistroINI(
        [&](const QString &defecto, const QString &lineas, const QString &titulo,
            const QString &columnas, const QString &opciones, const QString &parametros) {
            llamada = {defecto, lineas, titulo, columnas, opciones, parametros};
            return QStringLiteral("A=2");
        });
    EXPECT_EQ(DatosDialogoRegistro::MantenerRegistroInstrucciones(QStringLiteral("A=1"), QString()),
              QStringLiteral("A=2"));
    EXPECT_EQ(llamada, (QStringList{QStringLiteral("A=1"), QStringLiteral("A=1"),
                                    QStringLiteral("Mantenimiento de Instrucciones"),
                                    QStringLiteral("Instrucción;Valor"), QString(), QString()}));
    DatosDialogoRegistro::MantenerRegistroInstrucciones(QStringLiteral("A=1"),
                                                        QStringLiteral("B=0"));
    EXPECT_EQ(llamada.at(0), QStringLiteral("B=0"));
    DatosDialogoRegistro::InstalarEditorRegistroINI(nullptr);
}
