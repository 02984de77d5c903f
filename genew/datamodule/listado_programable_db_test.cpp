// The programmable listing over any data set: the records copied into a work table of this
// station, listed, and the table dropped.

#include "datamodule/herramientas_documentos.h"
#include "datamodule/registros_db_test_support.h"

#include "data/query.h"

#include "dataset/field.h"

namespace listado_programable_db_test {

class ListadoProgramableDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        anterior = HerramientasDocumentos();
        ejecutar({QStringLiteral("CREATE TABLE CLIENTE (Codigo INT NOT NULL PRIMARY KEY, Nombre "
                                 "VARCHAR(30) NULL, Saldo FLOAT NULL)"),
                  QStringLiteral("INSERT INTO CLIENTE VALUES (1, 'Ana', 10.5)"),
                  QStringLiteral("INSERT INTO CLIENTE VALUES (2, 'O''Neil', 0)"),
                  QStringLiteral("INSERT INTO CLIENTE VALUES (3, 'Luis', -2.25)")});
    }
    void TearDown() override
    {
        HerramientasDocumentos() = anterior;
        RegistrosDbTest::TearDown();
    }

    HerramientasDocumentosModulo anterior;
};

TEST_P(ListadoProgramableDb, UnaConsultaSeListaDesdeUnaTablaDeTrabajo)
{
    struct Listado
    {
        QString tabla, alternativa, titulo, opciones;
        bool logica;
        QStringList filas;
    };
    QList<Listado> listados;
    HerramientasDocumentos().ListadoProgramable = [&](TOKTTable &tabla, const QString &alt,
                                                      const QString &titulo,
                                                      const QString &opciones, bool logica) {
        Listado l{tabla.TableName(), alt, titulo, opciones, logica, {}};
        for (tabla.First(); !tabla.Eof(); tabla.Next()) {
            l.filas.append(tabla.FieldByName(QStringLiteral("Codigo"))->AsString() + u'|' +
                           tabla.FieldByName(QStringLiteral("Nombre"))->AsString() + u'|' +
                           tabla.FieldByName(QStringLiteral("Saldo"))->AsString());
        }
        listados.append(l);
    };

    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT Codigo, Nombre, Saldo FROM CLIENTE ORDER BY Codigo"));

    // A closed data set has nothing to list.
    TModuloDatos::ListadoProgramableDataSet(consulta, QStringLiteral("CLIENTE"), QString());
    EXPECT_EQ(presentador->texts(), QStringList{QStringLiteral("No hay registros para listar")});
    EXPECT_TRUE(listados.isEmpty());

    consulta.Open();
    consulta.Next(); // the place the caller had is kept
    TModuloDatos::ListadoProgramableTabla(consulta);
    ASSERT_EQ(listados.size(), 1);
    const Listado &l = listados[0];
    EXPECT_EQ(l.titulo, QStringLiteral("Listado programable de la tabla CLIENTE"));
    EXPECT_EQ(l.opciones, QStringLiteral("CamposOrdenadosOFF"));
    EXPECT_TRUE(l.logica);
    EXPECT_EQ(l.filas, (QStringList{QStringLiteral("1|Ana|10,5"), QStringLiteral("2|O'Neil|0"),
                                    QStringLiteral("3|Luis|-2,25")}));
    EXPECT_EQ(consulta.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("2"));
    // The work table is gone.
    const QString temporal = TModuloDatos::NombreTablaOriginal(l.tabla);
    EXPECT_TRUE(temporal.startsWith(QStringLiteral("TEMP")));
    EXPECT_FALSE(baseGeneral().catalog().table(temporal).has_value());

    // A table goes straight to the listing.
    TOKTTable &clientes = tabla(QStringLiteral("CLIENTE"));
    TModuloDatos::ListadoProgramableTabla(clientes);
    ASSERT_EQ(listados.size(), 2);
    EXPECT_EQ(TModuloDatos::NombreTablaOriginal(listados[1].tabla), QStringLiteral("CLIENTE"));
    EXPECT_FALSE(listados[1].logica);
}

INSTANTIATE_FOR_ENGINES(ListadoProgramableDb);

} // namespace listado_programable_db_test
