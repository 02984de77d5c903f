// The record buffer copied and pasted through the standard keys' hooks, a grid's columns fitted
// to its width and the items of a combo box, on each engine.
#include "servicios_rejillas.h"

#include "app/composicion.h"
#include "common/escala_pantalla.h"
#include "data/data_db_test_support.h"
#include "data/data_source.h"
#include "data/grid.h"
#include "data/table.h"
#include "services/teclas_estandar.h"

#include "dataset/field.h"

#include <QCoreApplication>

class ServiciosRejillasDb : public ComponentesDbTest
{
protected:
    void SetUp() override
    {
        ComponentesDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->execute(QStringLiteral(
            "CREATE TABLE LINEA (Numero INT DEFAULT 0, Nombre VARCHAR(10) DEFAULT '', "
            "Detalle VARCHAR(30) DEFAULT '', HoraInicio DATETIME NULL, Notas TEXT NULL, "
            "CONSTRAINT LINEA_Clave1 PRIMARY KEY (Numero))"));
        db->execute(
            QStringLiteral("INSERT INTO LINEA (Numero, Nombre, Detalle, HoraInicio, "
                           "Notas) VALUES (1, 'Pie|za', 'Año ''96', ?, ?)"),
            {QVariant::fromValue(plat::DateTime::fromDateTime(QDate(1899, 12, 30), QTime(9, 5, 3))),
             QStringLiteral("uno\r\ndos")});
        db->execute(QStringLiteral("INSERT INTO LINEA (Numero, Nombre, Detalle) VALUES "
                                   "(2, 'Otra', 'Nada'), (3, 'Otra', 'Tercera')"));
        tabla = new TOKTTable(&formulario);
        tabla->SetName(QStringLiteral("Lineas"));
        tabla->SetDatabaseName(QStringLiteral("OKTPDX"));
        tabla->SetTableName(QStringLiteral("LINEA"));
        // The fields as a form declares them: the texts' display widths are their sizes.
        const std::tuple<const char *, plat::FieldType, int> campos[] = {
            {"Numero", plat::FieldType::Integer, 0},  {"Nombre", plat::FieldType::String, 10},
            {"Detalle", plat::FieldType::String, 30}, {"HoraInicio", plat::FieldType::DateTime, 0},
            {"Notas", plat::FieldType::Memo, 0},
        };
        for (const auto &[nombre, tipo, tamano] : campos) {
            tabla->AddField(QString::fromLatin1(nombre), tipo, plat::Field::Kind::Data, tamano)
                ->SetName(QStringLiteral("Lineas") + QString::fromLatin1(nombre));
        }
        fuente = new TOKTDataSource(&formulario);
        fuente->SetDataSet(tabla);
        tabla->Open();
        herramientas = HerramientasTeclas();
    }

    void TearDown() override
    {
        HerramientasTeclas() = herramientas;
        DatosServiciosRejillas::BufferRegistro.clear();
        formulario.DestroyComponents();
        ComponentesDbTest::TearDown();
    }

    QStringList fila(int numero)
    {
        const plat::sql::Result r = db->execute(
            QStringLiteral("SELECT Nombre, Detalle, HoraInicio, Notas FROM LINEA WHERE Numero = ?"),
            {numero});
        QStringList valores;
        for (int c = 0; c < r.columnCount(); ++c)
            valores.append(r.value(0, c).toString());
        return valores;
    }

    plat::Component formulario;
    TOKTTable *tabla = nullptr;
    TOKTDataSource *fuente = nullptr;
    HerramientasTeclasEstandar herramientas;
};
INSTANTIATE_FOR_ENGINES(ServiciosRejillasDb);

TEST_P(ServiciosRejillasDb, BufferDeRegistroCopiadoYPegado)
{
    // The keys reach the buffer through what the program installs at start-up.
    InstalarServicios();
    ASSERT_TRUE(HerramientasTeclas().CopiarRegistroAlBuffer);
    ASSERT_TRUE(HerramientasTeclas().PegarRegistroDelBuffer);

    // Ctrl+Alt+C on the first record: every value in field order; a "|" inside a value
    // becomes a blank and the time of day comes alone.
    ASSERT_TRUE(tabla->FindKey({1}));
    HerramientasTeclas().CopiarRegistroAlBuffer(*tabla);
    EXPECT_EQ(DatosServiciosRejillas::BufferRegistro,
              QStringLiteral("1|Pie za|Año '96|9:05:03|uno\r\ndos|"));

    // Ctrl+Alt+V on the second record: pasted without its key.
    ASSERT_TRUE(tabla->FindKey({2}));
    HerramientasTeclas().PegarRegistroDelBuffer(*tabla, QStringLiteral("SinIndices"));
    tabla->Post();
    const QStringList pegada = fila(2);
    EXPECT_EQ(pegada.value(0), QStringLiteral("Pie za"));
    EXPECT_EQ(pegada.value(1), QStringLiteral("Año '96"));
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("HoraInicio"))->AsDateTime(),
              plat::DateTime::fromDateTime(QDate(1899, 12, 30), QTime(9, 5, 3)));
    EXPECT_EQ(pegada.value(3), QStringLiteral("uno\r\ndos"));
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM LINEA")).value(0, 0).toInt(), 3);

    // The named form: empty values left out; FormatoINI writes line breaks as "·".
    ASSERT_TRUE(tabla->FindKey({3}));
    EXPECT_EQ(DatosServiciosRejillas::CopiarRegistroAlBufferConNombres(*tabla),
              QStringLiteral("Numero=3|Nombre=Otra|Detalle=Tercera|"));
    ASSERT_TRUE(tabla->FindKey({1}));
    EXPECT_EQ(
        DatosServiciosRejillas::CopiarRegistroAlBufferConNombres(*tabla,
                                                                 QStringLiteral("FormatoINI")),
        QStringLiteral("Numero=1\r\nNombre=Pie|za\r\nDetalle=Año '96\r\nHoraInicio=9:05:03\r\n"
                       "Notas=uno·dos\r\n"));

    // An empty data set copies nothing.
    tabla->SetFilter(QStringLiteral("Numero = 99"));
    tabla->SetFiltered(true);
    EXPECT_EQ(DatosServiciosRejillas::CopiarRegistroAlBuffer(*tabla), QString());
}

TEST_P(ServiciosRejillasDb, ColumnasAjustadasAlAnchoDeLaRejilla)
{
    TOKTDBGrid rejilla(&formulario);
    rejilla.SetDataSource(fuente);
    rejilla.SetOptions(rejilla.Options() & ~OpcionesRejilla(OpcionRejilla::Indicador));
    for (const char *campo : {"Nombre", "Detalle"})
        rejilla.Columns().Add()->SetFieldName(QString::fromLatin1(campo));
    rejilla.resize(500, 200);
    rejilla.show();
    QCoreApplication::processEvents();

    // Display widths 10 and 30 share 500 pixels: 125 and 375, less the 2 pixels by which the
    // line allowances overshoot and the final pixel.
    DatosServiciosRejillas::RedimensionarDBGrid(rejilla);
    EXPECT_EQ(rejilla.Columns()[0]->Width(), 125);
    EXPECT_EQ(rejilla.Columns()[1]->Width(), 372);
    EXPECT_EQ(DatosServiciosRejillas::GeTOKTDBGridColumnsSize(rejilla), 125 + 1 + 372 + 1);
    rejilla.SetOptions(rejilla.Options() | OpcionRejilla::Indicador);
    EXPECT_EQ(DatosServiciosRejillas::GeTOKTDBGridColumnsSize(rejilla), 499 + ScaleValue(12));

    // From the second column on: the first keeps its width.
    rejilla.SetOptions(rejilla.Options() & ~OpcionesRejilla(OpcionRejilla::Indicador));
    rejilla.Columns()[0]->SetWidth(100);
    DatosServiciosRejillas::RedimensionarDBGrid(rejilla, QStringLiteral("ColumnaInicial:1"));
    EXPECT_EQ(rejilla.Columns()[0]->Width(), 100);
    EXPECT_EQ(rejilla.Columns()[1]->Width(), 398);
}

TEST_P(ServiciosRejillasDb, ListaParaComboBox)
{
    // Distinct values in order, each followed by CR LF; the fixed values the list lacks after
    // them.
    EXPECT_EQ(DatosServiciosRejillas::ListaParaComboBox(QStringLiteral("LINEA"),
                                                        QStringLiteral("Nombre"),
                                                        QStringLiteral("Otra;Extra"), QString()),
              QStringLiteral("Otra\r\nPie|za\r\nExtra\r\n"));
    EXPECT_EQ(DatosServiciosRejillas::ListaParaComboBox(
                  QStringLiteral("LINEA"), QStringLiteral("Detalle"), QString(),
                  QStringLiteral("Numero > 1"), QStringLiteral("Separador=;")),
              QStringLiteral("Nada;Tercera;"));
    // A name that is not plain reaches no statement: only the fixed values.
    EXPECT_EQ(DatosServiciosRejillas::ListaParaComboBox(QStringLiteral("LINEA; DROP TABLE LINEA"),
                                                        QStringLiteral("Nombre"),
                                                        QStringLiteral("A"), QString()),
              QStringLiteral("A\r\n"));
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM LINEA")).value(0, 0).toInt(), 3);
}
