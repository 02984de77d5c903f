// The programmable listing over any data set: the records copied into a work table of this
// station, listed, and the table dropped.

#include "datamodule/herramientas_documentos.h"
#include "datamodule/registros_db_test_support.h"
#include "navegacion_consultas.h"
#include "nombres_tablas.h"
#include "ventanas_programa.h"

#include "common/tipos_campo.h"
#include "data/query.h"

#include "base/errors.h"
#include "dataset/field.h"

namespace listado_programable_db_test {

using Kind = plat::Presenter::Kind;

// Runs the programmable listing against real tables and records what would have been listed. SetUp
// creates CLIENTE and puts a recording function in the shared ListadoProgramable hook. The tests
// then call DatosVentanasPrograma, which reaches that hook with either a filled work table or the
// caller's own table, and each call adds one Listado to listados. Because the work table is
// dropped afterwards, everything the tests compare is copied out during the call. TearDown puts
// the earlier hooks back.
class ListadoProgramableDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Kept before the hook is replaced, since HerramientasDocumentos() gives access to shared
        // state that outlasts this test.
        anterior = HerramientasDocumentos();
        // The three rows cover the delicate values: a doubled quote, a negative and a zero amount,
        // a missing date, a memo with a line break, and a missing memo beside an empty one.
        ejecutar({QStringLiteral("CREATE TABLE CLIENTE (Codigo INT NOT NULL PRIMARY KEY, Nombre "
                                 "VARCHAR(30) NULL, Saldo FLOAT NULL, Alta DATETIME NULL, "
                                 "Notas TEXT NULL)"),
                  QStringLiteral("INSERT INTO CLIENTE VALUES (1, 'Ana', 10.5, '2024-03-05 "
                                 "08:30:00', 'línea 1' + CHAR(13) + CHAR(10) + 'línea 2')"),
                  QStringLiteral("INSERT INTO CLIENTE VALUES (2, 'O''Neil', 0, NULL, NULL)"),
                  QStringLiteral("INSERT INTO CLIENTE VALUES (3, 'Luis', -2.25, '1999-12-31 "
                                 "23:59:59', '')")});
        HerramientasDocumentos().ListadoProgramable = [this](TOKTTable &tabla, const QString &alt,
                                                             const QString &titulo,
                                                             const QString &opciones, bool logica) {
            // Filled by position, so this list must follow the declaration order of Listado;
            // swapping two of its QString members would compile and mix up the values.
            Listado l{tabla.TableName(), alt, titulo, opciones, logica, {}, {}};
            for (int i = 0; i < tabla.FieldCount(); ++i) {
                const plat::Field *campo = tabla.Fields(i);
                // Gives entries such as "Codigo:" followed by the type's name; the tests cut at
                // the colon when only the name matters.
                l.columnas.append(campo->FieldName() + u':' + NombreTipoCampo(campo->DataType()));
            }
            for (tabla.First(); !tabla.Eof(); tabla.Next()) {
                QStringList valores;
                for (int i = 0; i < tabla.FieldCount(); ++i) {
                    // A date is shown as the listing shows it: the work table's posts give a
                    // missing date the zero date, which the display rule shows empty.
                    plat::Field &campo = *tabla.Fields(i);
                    QString texto = campo.AsString();
                    if (campo.DataType() == plat::FieldType::DateTime)
                        DatosNavegacion::GetTextFecha(campo, texto, true);
                    valores.append(texto);
                }
                // Empty values keep their separators: record 2 has neither date nor memo and
                // becomes "2|O'Neil|0||".
                l.filas.append(valores.join(u'|'));
            }
            listados.append(l);
        };
    }
    void TearDown() override
    {
        // The recording function holds this object's address, so it must leave the shared hooks
        // before the object is destroyed.
        HerramientasDocumentos() = anterior;
        RegistrosDbTest::TearDown();
    }

    struct Listado
    {
        QString tabla, alternativa, titulo, opciones;
        bool logica;
        QStringList columnas;
        QStringList filas;
    };

    // Looks in both the general and the company database, so a leftover work table is found in
    // either.
    bool tablaExiste(const QString &nombre)
    {
        return baseGeneral().catalog().table(nombre).has_value() ||
               empresaActual().catalog().table(nombre).has_value();
    }

    HerramientasDocumentosModulo anterior;
    // One entry per call that reached the hook, in order; a size that stays the same shows that
    // nothing was listed.
    QList<Listado> listados;
};

TEST_P(ListadoProgramableDb, UnaConsultaSeListaDesdeUnaTablaDeTrabajo)
{
    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT Codigo, Nombre, Saldo, Alta, Notas FROM CLIENTE ORDER "
                                   "BY Codigo"));

    // A closed data set has nothing to list.
    DatosVentanasPrograma::ListadoProgramableDataSet(consulta, QStringLiteral("CLIENTE"),
                                                     QString());
    EXPECT_EQ(presentador->texts(), QStringList{QStringLiteral("No hay registros para listar")});
    EXPECT_TRUE(listados.isEmpty());

    consulta.Open();
    consulta.Next(); // the place the caller had is kept
    DatosVentanasPrograma::ListadoProgramableTabla(consulta);
    ASSERT_EQ(listados.size(), 1);
    // A copy, not a reference: later listings append to listados, which may move its elements, and
    // l is compared again further down.
    const Listado l = listados[0];
    EXPECT_EQ(l.titulo, QStringLiteral("Listado programable de la tabla CLIENTE"));
    EXPECT_EQ(l.alternativa, QString());
    EXPECT_EQ(l.opciones, QStringLiteral("CamposOrdenadosOFF"));
    EXPECT_TRUE(l.logica);
    // The work table has the data set's columns, in its order and of its types, and every
    // record with its values: dates with their time, memos with their line breaks, empty and
    // missing values as they were.
    QStringList columnas;
    for (int i = 0; i < consulta.FieldCount(); ++i) {
        columnas.append(consulta.Fields(i)->FieldName() + u':' +
                        NombreTipoCampo(consulta.Fields(i)->DataType()));
    }
    EXPECT_EQ(l.columnas, columnas);
    // The comparison above sets two computed lists side by side; this literal ties it to a known
    // column name.
    EXPECT_EQ(l.columnas.value(0).section(u':', 0, 0), QStringLiteral("Codigo"));
    EXPECT_EQ(l.filas,
              (QStringList{QStringLiteral("1|Ana|10,5|05/03/2024 8:30:00|línea 1\r\nlínea 2"),
                           QStringLiteral("2|O'Neil|0||"),
                           QStringLiteral("3|Luis|-2,25|31/12/1999 23:59:59|")}));
    // The query stood on record 2 after Next, and copying all three records must not leave it
    // elsewhere.
    EXPECT_EQ(consulta.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("2"));
    // The work table is gone.
    const QString temporal = DatosNombresTablas::NombreTablaOriginal(l.tabla);
    // Confirms that the name is a work table's; otherwise the absence check that follows could
    // pass on a wrong name.
    EXPECT_TRUE(temporal.startsWith(QStringLiteral("TEMP")));
    EXPECT_FALSE(tablaExiste(temporal));

    // A title and a name for the stored formats are passed as given; a join's title is its
    // first table's.
    DatosVentanasPrograma::ListadoProgramableDataSet(consulta, QStringLiteral("CLIENTES_ALT"),
                                                     QStringLiteral("Clientes con saldo"));
    TOKTQuery union_(&form());
    union_.SetDatabaseName(catalogName);
    // The condition keeps codes 1 and 2, hence two rows, and the alias Otro must become the work
    // table's column name.
    union_.SetSQL(QStringLiteral("SELECT c.Codigo, d.Nombre AS Otro FROM CLIENTE c INNER JOIN "
                                 "CLIENTE d ON d.Codigo = c.Codigo WHERE c.Codigo < 3"));
    union_.Open();
    DatosVentanasPrograma::ListadoProgramableDataSet(union_, QString(), QString());
    ASSERT_EQ(listados.size(), 3);
    EXPECT_EQ(listados[1].titulo, QStringLiteral("Clientes con saldo"));
    EXPECT_EQ(listados[1].alternativa, QStringLiteral("CLIENTES_ALT"));
    // The query still stands on record 2, so equal rows show that copying starts from the first
    // record.
    EXPECT_EQ(listados[1].filas, l.filas);
    EXPECT_EQ(listados[2].titulo, QStringLiteral("Listado programable de la tabla CLIENTE"));
    EXPECT_EQ(listados[2].columnas.size(), 2);
    EXPECT_EQ(listados[2].columnas.value(1).section(u':', 0, 0), QStringLiteral("Otro"));
    EXPECT_EQ(listados[2].filas.size(), 2);

    // A table goes straight to the listing.
    TOKTTable &clientes = tabla(QStringLiteral("CLIENTE"));
    DatosVentanasPrograma::ListadoProgramableTabla(clientes);
    ASSERT_EQ(listados.size(), 4);
    EXPECT_EQ(DatosNombresTablas::NombreTablaOriginal(listados[3].tabla),
              QStringLiteral("CLIENTE"));
    // False when the caller's own table is listed, true for the work table above.
    EXPECT_FALSE(listados[3].logica);
    EXPECT_EQ(listados[3].titulo, QString());
    EXPECT_EQ(listados[3].opciones, QString());
}

TEST_P(ListadoProgramableDb, MasDeMilRegistrosSePreguntan)
{
    QStringList filas;
    // Adds 998 rows to the three from SetUp, making 1001, the smallest count above the limit of
    // 1000.
    for (int i = 4; i <= 1001; ++i) {
        filas.append(
            QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (%1, 'C%1')").arg(i));
    }
    ejecutar(filas);
    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT Codigo, Nombre FROM CLIENTE ORDER BY Codigo"));
    consulta.Open();
    ASSERT_EQ(consulta.RecordCount(), 1001);

    // "NO" (the default) ends it before anything is made.
    presentador->answerQuestion(false);
    DatosVentanasPrograma::ListadoProgramableDataSet(consulta, QString(), QString());
    EXPECT_EQ(presentador->texts(Kind::Question),
              QStringList{QStringLiteral("El informe tiene más de 1000 registros. ¿Desea "
                                         "continuar?")});
    EXPECT_TRUE(listados.isEmpty());

    presentador->answerQuestion(true);
    DatosVentanasPrograma::ListadoProgramableDataSet(consulta, QString(), QString());
    ASSERT_EQ(listados.size(), 1);
    EXPECT_EQ(listados[0].filas.size(), 1001);
    // Index 1000 is the last record, so the copy is complete and still in the query's order.
    EXPECT_EQ(listados[0].filas.value(1000), QStringLiteral("1001|C1001"));
    EXPECT_FALSE(tablaExiste(DatosNombresTablas::NombreTablaOriginal(listados[0].tabla)));
}

TEST_P(ListadoProgramableDb, UnFalloAlCopiarNoDejaLaTablaDeTrabajo)
{
    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT Codigo, Nombre FROM CLIENTE ORDER BY Codigo"));
    consulta.Open();
    DatosVentanasPrograma::ListadoProgramableDataSet(consulta, QString(), QString());
    ASSERT_EQ(listados.size(), 1);
    // Taken from a run that succeeds, since the failing run never reaches the hook that records
    // the name.
    const QString temporal = DatosNombresTablas::NombreTablaOriginal(listados[0].tabla);

    // The data set fails while its records are read: the failure reaches the caller, the work
    // table is dropped all the same and the caller's place is given back.
    consulta.Next();
    bool leyendo = false;
    consulta.SetBeforeScroll([&](plat::DataSet &) { leyendo = true; });
    // Throws on arriving at code 3, the last record, and only once a scroll has begun after these
    // handlers were set, so the failure comes while the data set is being read.
    consulta.SetAfterScroll([&](plat::DataSet &d) {
        if (leyendo && d.FieldByName(QStringLiteral("Codigo"))->AsInteger() == 3)
            throw plat::Error(QStringLiteral("lectura interrumpida"));
    });
    EXPECT_THROW(DatosVentanasPrograma::ListadoProgramableDataSet(consulta, QString(), QString()),
                 plat::Error);
    // Detached so that no later movement of the query can throw again.
    consulta.SetAfterScroll(nullptr);
    EXPECT_EQ(listados.size(), 1);
    EXPECT_FALSE(tablaExiste(temporal)) << temporal.toStdString();
    EXPECT_EQ(consulta.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("2"));
}

// TEST_P bodies run only through an instantiation; this one supplies the engines as parameters.
INSTANTIATE_FOR_ENGINES(ListadoProgramableDb);

} // namespace listado_programable_db_test
