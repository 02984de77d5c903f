#include "datamodule/modulo_datos.h"
#include "posiciones_tabla.h"
#include "services/bases_datos_db_test_support.h"

#include "data/query.h"
#include "data/table.h"

#include "base/errors.h"
#include "dataset/field.h"

#include <memory>

namespace {

struct PosicionesCasoIndice
{
    const char *tabla;
    const char *indice;
    const char *campos;
};

} // namespace

// Tables of the company's database with the shapes the positions work on: articles with three
// indexes, document lines keyed by series, number and line, stops keyed by machine, date and
// a time of day, and events keyed by a date-time.
class PosicionesTablaDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({
            QStringLiteral("CREATE TABLE ARTICULO (Codigo VARCHAR(20) DEFAULT '' NOT NULL, "
                           "Familia VARCHAR(10) DEFAULT '' NULL, Descripcion VARCHAR(40) "
                           "DEFAULT '' NULL, CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo))"),
            QStringLiteral("CREATE INDEX ARTICULO_Clave2 ON ARTICULO (Familia, Codigo)"),
            QStringLiteral("CREATE INDEX ARTICULO_Clave3 ON ARTICULO (Descripcion)"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('A1', 'F1', 'Tornillo')"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('A;B', 'F1', 'Tuerca')"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('B7', 'F2', 'Arandela')"),

            QStringLiteral("CREATE TABLE LINEAS (Serie VARCHAR(10) DEFAULT '' NOT NULL, Numero "
                           "INT DEFAULT 0 NOT NULL, Linea INT DEFAULT 0 NOT NULL, Articulo "
                           "VARCHAR(20) DEFAULT '' NULL, CONSTRAINT LINEAS_Clave1 PRIMARY KEY "
                           "(Serie, Numero, Linea))"),
            QStringLiteral("CREATE INDEX LINEAS_Clave2 ON LINEAS (Articulo, Serie, Numero, "
                           "Linea)"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('', 1, 1, 'A1')"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('', 1, 2, 'B7')"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('', 1, 3, 'A1')"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('', 2, 1, 'A1')"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('A', 1, 1, 'B7')"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('A', 1, 2, 'A1')"),
            QStringLiteral("INSERT INTO LINEAS VALUES ('A', 5, 1, 'A1')"),

            QStringLiteral("CREATE TABLE PARADAS (Maquina VARCHAR(10) DEFAULT '' NOT NULL, "
                           "Fecha DATETIME NOT NULL, HORAINICIO DATETIME NOT NULL, Motivo "
                           "VARCHAR(20) DEFAULT '' NULL, CONSTRAINT PARADAS_Clave1 PRIMARY KEY "
                           "(Maquina, Fecha, HORAINICIO))"),
            QStringLiteral("CREATE INDEX PARADAS_Clave2 ON PARADAS (HORAINICIO, Maquina)"),
            QStringLiteral("CREATE INDEX PARADAS_Clave3 ON PARADAS (Fecha, Maquina)"),
            QStringLiteral("INSERT INTO PARADAS VALUES ('M1', '2024-02-01 00:00:00', "
                           "'1899-12-30 10:30:00', 'Ajuste')"),
            QStringLiteral("INSERT INTO PARADAS VALUES ('M2', '2024-02-01 00:00:00', "
                           "'1899-12-30 18:00:00', 'Averia')"),
            QStringLiteral("INSERT INTO PARADAS VALUES ('M2', '2024-02-03 00:00:00', "
                           "'1899-12-30 12:00:00', 'Limpieza')"),

            QStringLiteral("CREATE TABLE EVENTOS (Momento DATETIME NOT NULL, Texto VARCHAR(20) "
                           "DEFAULT '' NULL, CONSTRAINT EVENTOS_Clave1 PRIMARY KEY (Momento))"),
            QStringLiteral("INSERT INTO EVENTOS VALUES ('2024-03-25 09:05:03', 'Inicio')"),
            QStringLiteral("INSERT INTO EVENTOS VALUES ('2024-03-25 17:00:00', 'Fin')"),
        });
    }

    void TearDown() override
    {
        tablas.clear();
        modulo.reset();
        BasesDatosDbTest::TearDown();
    }

    // An open table of the company's database, owned by the test.
    TOKTTable &tabla(const QString &nombre, const QString &indice = QString())
    {
        tablas.push_back(std::make_unique<TOKTTable>(&form()));
        TOKTTable &nueva = *tablas.back();
        nueva.SetDatabaseName(catalogName);
        nueva.SetTableName(nombre);
        nueva.SetIndexName(indice);
        nueva.Open();
        return nueva;
    }

    // The records a table shows, each as its first key's texts.
    static QStringList registros(TOKTTable &tabla)
    {
        QStringList lista;
        for (tabla.First(); !tabla.Eof(); tabla.Next())
            lista.append(DatosPosicionesTabla::PosicionActual(tabla));
        return lista;
    }

    void crearModulo() { modulo = std::make_unique<TModuloDatos>(&plat::Component::Application()); }

    std::vector<std::unique_ptr<TOKTTable>> tablas;
    std::unique_ptr<TModuloDatos> modulo;
};
INSTANTIATE_FOR_ENGINES(PosicionesTablaDb);

// --- Metadata ------------------------------------------------------------------------------------

TEST_P(PosicionesTablaDb, CamposDeLosIndicesYSuNumero)
{
    const PosicionesCasoIndice casos[] = {
        {"ARTICULO", "", "Codigo"},
        {"ARTICULO", "Clave2", "Familia;Codigo"},
        {"ARTICULO", "ARTICULO_Clave3", "Descripcion"},
        {"dbo.ARTICULO", "Clave2", "Familia;Codigo"},
        {"ARTICULO", "Clave9", ""},
        {"LINEAS", "", "Serie;Numero;Linea"},
        {"LINEAS", "LINEAS_Clave2", "Articulo;Serie;Numero;Linea"},
        {"NOEXISTE", "", ""},
    };
    for (const PosicionesCasoIndice &caso : casos) {
        EXPECT_EQ(DatosPosicionesTabla::NombreCamposIndice(QString::fromUtf8(caso.tabla),
                                                           QString::fromUtf8(caso.indice)),
                  QString::fromUtf8(caso.campos))
            << caso.tabla << " " << caso.indice;
    }
    TOKTTable &lineas = tabla(QStringLiteral("dbo.LINEAS"));
    EXPECT_EQ(DatosPosicionesTabla::NombreCamposIndice(lineas, QStringLiteral("Clave2")),
              QStringLiteral("Articulo;Serie;Numero;Linea"));

    // The count is always that of the first key.
    EXPECT_EQ(DatosPosicionesTabla::NumeroCamposIndice(QStringLiteral("ARTICULO"),
                                                       QStringLiteral("Clave2")),
              1);
    EXPECT_EQ(DatosPosicionesTabla::NumeroCamposIndice(lineas, QStringLiteral("Clave2")), 3);
    EXPECT_EQ(DatosPosicionesTabla::NumeroCamposIndice(QStringLiteral("NOEXISTE"), QString()), 0);
    EXPECT_TRUE(presentador->shown().empty());
}

// Temporary tables are asked of the general database, once its name is known; so are the
// general database's own tables; a name with a database part asks that database.
TEST_P(PosicionesTablaDb, CadaTablaSePreguntaASuBaseDeDatos)
{
    baseGeneral().execute(QStringLiteral(
        "CREATE TABLE TEMP000001_fPRUEBA (IdSesion INT DEFAULT 0 NOT NULL, Linea INT DEFAULT 0 "
        "NOT NULL, Dato VARCHAR(10) NULL, CONSTRAINT TEMP000001_fPRUEBA_Clave1 PRIMARY KEY "
        "(IdSesion, Linea))"));
    baseGeneral().execute(QStringLiteral(
        "CREATE TABLE USUARIO (Codigo VARCHAR(20) DEFAULT '' NOT NULL, Nombre VARCHAR(40) NULL, "
        "CONSTRAINT USUARIO_Clave1 PRIMARY KEY (Codigo))"));
    baseGeneral().execute(
        QStringLiteral("CREATE TABLE OTRA (Clave INT NOT NULL, Valor VARCHAR(5) NULL)"));

    EXPECT_EQ(
        DatosPosicionesTabla::NombreCamposIndice(QStringLiteral("TEMP000001_fPRUEBA"), QString()),
        QStringLiteral("IdSesion;Linea"));
    EXPECT_EQ(DatosPosicionesTabla::NombreCamposIndice(QStringLiteral("dbo.USUARIO"), QString()),
              QStringLiteral("Codigo"));
    EXPECT_EQ(DatosPosicionesTabla::NombreCamposTabla(QStringLiteral("TEMP000001_fPRUEBA")),
              QStringLiteral("IdSesion;Linea;Dato"));
    EXPECT_EQ(DatosPosicionesTabla::NombreCamposTabla(general + QStringLiteral(".dbo.OTRA")),
              QStringLiteral("Clave;Valor"));
    EXPECT_EQ(DatosPosicionesTabla::NombreCamposTabla(general + QStringLiteral("..OTRA")),
              QStringLiteral("Clave;Valor"));
    // "dbo." names the owner, not a database.
    EXPECT_EQ(DatosPosicionesTabla::NombreCamposTabla(QStringLiteral("dbo.ARTICULO")),
              QStringLiteral("Codigo;Familia;Descripcion"));

    TOKTTable temporal(&form());
    temporal.SetTableName(QStringLiteral("TEMP000001_fPRUEBA"));
    EXPECT_EQ(DatosPosicionesTabla::NumeroCamposIndice(temporal, QString()), 2);
    Servicios().AliasBaseDatosGeneral.clear(); // the configuration has not been read
    EXPECT_EQ(DatosPosicionesTabla::NumeroCamposIndice(temporal, QString()), 0);
    EXPECT_TRUE(presentador->shown().empty());
}

// Once the module exists a table's structure is read from the server once; a temporary table's
// is read every time.
TEST_P(PosicionesTablaDb, LaEstructuraSeLeeUnaVezPorEjecucion)
{
    baseGeneral().execute(QStringLiteral(
        "CREATE TABLE TEMP000002_fPRUEBA (IdSesion INT DEFAULT 0 NOT NULL, Dato VARCHAR(10) NULL, "
        "CONSTRAINT TEMP000002_fPRUEBA_Clave1 PRIMARY KEY (IdSesion))"));
    const auto columnas = [](const char *tabla) {
        return DatosPosicionesTabla::NombreCamposTabla(QString::fromUtf8(tabla));
    };
    int extras = 0;
    const auto anadirColumna = [&extras](plat::sql::Connection &conexion, const char *tabla) {
        conexion.execute(QStringLiteral("ALTER TABLE %1 ADD Extra%2 VARCHAR(5) NULL")
                             .arg(QString::fromUtf8(tabla))
                             .arg(++extras));
    };

    // Without the module every question reaches the server.
    ASSERT_EQ(columnas("ARTICULO"), QStringLiteral("Codigo;Familia;Descripcion"));
    anadirColumna(*db, "ARTICULO");
    EXPECT_EQ(columnas("ARTICULO"), QStringLiteral("Codigo;Familia;Descripcion;Extra1"));

    crearModulo();
    EXPECT_EQ(columnas("ARTICULO"), QStringLiteral("Codigo;Familia;Descripcion;Extra1"));
    EXPECT_EQ(DatosPosicionesTabla::NombreCamposIndice(QStringLiteral("ARTICULO"), QString()),
              QStringLiteral("Codigo"));
    EXPECT_EQ(columnas("TEMP000002_fPRUEBA"), QStringLiteral("IdSesion;Dato"));
    anadirColumna(*db, "ARTICULO");
    anadirColumna(baseGeneral(), "TEMP000002_fPRUEBA");
    EXPECT_EQ(columnas("ARTICULO"), QStringLiteral("Codigo;Familia;Descripcion;Extra1"));
    EXPECT_EQ(columnas("TEMP000002_fPRUEBA"), QStringLiteral("IdSesion;Dato;Extra3"));

    // The answers belong to the module: a new one asks again.
    modulo.reset();
    crearModulo();
    EXPECT_EQ(columnas("ARTICULO"), QStringLiteral("Codigo;Familia;Descripcion;Extra1;Extra2"));
    EXPECT_TRUE(presentador->shown().empty());
}

// The column list in its plain and extended forms, without memos, and the columns that several
// tables share.
TEST_P(PosicionesTablaDb, ColumnasDeLasTablas)
{
    ejecutar({QStringLiteral("CREATE TABLE COLUMNAS (Notas VARCHAR(MAX) NULL, Codigo VARCHAR(10) "
                             "NULL, Texto TEXT NULL, Fecha DATETIME NULL, Cantidad INT NULL, "
                             "Orden SMALLINT NULL, Precio DECIMAL(28,8) NULL, Marca BIT NULL)"),
              QStringLiteral("CREATE TABLE OTRAS (CODIGO VARCHAR(10) NULL, Fecha DATETIME NULL, "
                             "Cantidad DECIMAL(10,2) NULL, Notas TEXT NULL)")});
    const struct
    {
        const char *tablas;
        const char *opciones;
        const char *columnas;
    } casos[] = {
        {"COLUMNAS", "", "Notas;Codigo;Texto;Fecha;Cantidad;Orden;Precio;Marca"},
        // A varchar(max) column is no text column.
        {"COLUMNAS", "SinMemos", "Notas;Codigo;Fecha;Cantidad;Orden;Precio;Marca"},
        {"COLUMNAS", "CfgExtendida",
         "Notas,ftMemo,10;Codigo,ftString,10;Texto,ftMemo,16;Fecha,ftDateTime,8;"
         "Cantidad,ftInteger,4;Orden,ftSmallInt,2;Precio,ftFloat,13;Marca,ftUnknown,1"},
        {"COLUMNAS", "CfgExtendida,SinMemos",
         "Notas,ftMemo,10;Codigo,ftString,10;Fecha,ftDateTime,8;Cantidad,ftInteger,4;"
         "Orden,ftSmallInt,2;Precio,ftFloat,13;Marca,ftUnknown,1"},
        // Shared columns: names without regard to case, each followed by ";".
        {"COLUMNAS, OTRAS", "", "Notas;Codigo;Fecha;Cantidad;"},
        {"COLUMNAS,OTRAS", "CfgExtendida", "Codigo,ftString,10;Fecha,ftDateTime,8;"},
        {"COLUMNAS,OTRAS,ARTICULO", "", "Codigo;"},
        {"NOEXISTE", "", ""},
        {"O'NEIL", "CfgExtendida", ""},
    };
    for (const auto &caso : casos) {
        EXPECT_EQ(DatosPosicionesTabla::NombreCamposTabla(QString::fromUtf8(caso.tablas),
                                                          QString::fromUtf8(caso.opciones)),
                  QString::fromUtf8(caso.columnas))
            << caso.tablas << " " << caso.opciones;
    }
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(PosicionesTablaDb, IndiceDeUnCampo)
{
    TOKTTable &articulos = tabla(QStringLiteral("ARTICULO"));
    EXPECT_EQ(DatosPosicionesTabla::IndiceCampo(articulos, QStringLiteral("Descripcion")), 2);
    EXPECT_EQ(DatosPosicionesTabla::IndiceCampo(articulos, QStringLiteral("Familia")), 1);
    // Case counts; a name no field has gives 0, as the first field does.
    EXPECT_EQ(DatosPosicionesTabla::IndiceCampo(articulos, QStringLiteral("familia")), 0);
    EXPECT_EQ(DatosPosicionesTabla::IndiceCampo(articulos, QStringLiteral("Codigo")), 0);
}

TEST_P(PosicionesTablaDb, TablaVacia)
{
    EXPECT_TRUE(DatosPosicionesTabla::EsTablaVacia(nullptr));
    TOKTTable &lineas = tabla(QStringLiteral("LINEAS"));
    EXPECT_FALSE(DatosPosicionesTabla::EsTablaVacia(&lineas));
    lineas.SetRange(QVariantList{QStringLiteral("B")}, QVariantList{QStringLiteral("B")});
    EXPECT_TRUE(DatosPosicionesTabla::EsTablaVacia(&lineas));
    lineas.Close();
    EXPECT_TRUE(DatosPosicionesTabla::EsTablaVacia(&lineas));

    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT * FROM ARTICULO WHERE Familia = 'F1'"));
    consulta.Open();
    EXPECT_FALSE(DatosPosicionesTabla::EsTablaVacia(&consulta));
    consulta.SetSQL(QStringLiteral("SELECT * FROM ARTICULO WHERE Familia = 'F9'"));
    consulta.Open();
    EXPECT_TRUE(DatosPosicionesTabla::EsTablaVacia(&consulta));
}

// --- Positions -----------------------------------------------------------------------------------

// The first key's texts of the current record, of a table and of a query; a time of day as a
// time, a date as its text.
TEST_P(PosicionesTablaDb, PosicionActual)
{
    TOKTTable &lineas = tabla(QStringLiteral("LINEAS"), QStringLiteral("Clave2"));
    ASSERT_TRUE(lineas.Locate(QStringLiteral("Serie;Numero;Linea"),
                              QVariantList{QStringLiteral("A"), 1, 2}));
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(lineas), QStringLiteral("A;1;2;"));

    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT Linea, Numero, Serie FROM LINEAS WHERE Serie = '' "
                                   "ORDER BY Numero, Linea"));
    consulta.Open();
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(consulta), QStringLiteral(";1;1;"));

    TOKTTable &paradas = tabla(QStringLiteral("PARADAS"));
    EXPECT_EQ(registros(paradas), (QStringList{QStringLiteral("M1;01/02/2024;10:30:00;"),
                                               QStringLiteral("M2;01/02/2024;18:00:00;"),
                                               QStringLiteral("M2;03/02/2024;12:00:00;")}));

    // A query without the key's fields has no position to give.
    consulta.SetSQL(QStringLiteral("SELECT Articulo FROM LINEAS"));
    consulta.Open();
    EXPECT_THROW(DatosPosicionesTabla::PosicionActual(consulta), plat::Error);
}

// The last record of the current record's group, the group widened while it holds none.
TEST_P(PosicionesTablaDb, PosicionUltimaDelGrupo)
{
    TOKTTable &lineas = tabla(QStringLiteral("LINEAS"));
    // The document's last line; an empty series is a value like any other.
    ASSERT_TRUE(lineas.FindKey({QString(), 1, 1}));
    EXPECT_EQ(DatosPosicionesTabla::PosicionUltima(lineas), QStringLiteral(";1;3;"));
    ASSERT_TRUE(lineas.FindKey({QStringLiteral("A"), 1, 1}));
    EXPECT_EQ(DatosPosicionesTabla::PosicionUltima(lineas), QStringLiteral("A;1;2;"));
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(lineas), QStringLiteral("A;1;1;"));

    // A new document of series A without lines: the series' last line.
    lineas.Append();
    lineas.FieldByName(QStringLiteral("Serie"))->SetAsString(QStringLiteral("A"));
    lineas.FieldByName(QStringLiteral("Numero"))->SetAsInteger(7);
    EXPECT_EQ(DatosPosicionesTabla::PosicionUltima(lineas), QStringLiteral("A;5;1;"));
    lineas.Cancel();

    // The lines of a document that has none: the table's last record.
    lineas.SetRange(QVariantList{QStringLiteral("B"), 9}, QVariantList{QStringLiteral("B"), 9});
    ASSERT_TRUE(lineas.IsEmpty());
    EXPECT_EQ(DatosPosicionesTabla::PosicionUltima(lineas), QStringLiteral("A;5;1;"));

    // An empty table has no last record.
    db->execute(QStringLiteral("DELETE FROM LINEAS"));
    EXPECT_EQ(DatosPosicionesTabla::PosicionUltima(lineas), QString());
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(PosicionesTablaDb, GuardarYVolverAUnaPosicion)
{
    TOKTTable &lineas = tabla(QStringLiteral("LINEAS"), QStringLiteral("Clave2"));
    ASSERT_TRUE(lineas.Locate(QStringLiteral("Serie;Numero;Linea"),
                              QVariantList{QStringLiteral("A"), 1, 2}));
    const QVariant posicion = DatosPosicionesTabla::GetPosicion(lineas);
    EXPECT_EQ(posicion.toList(), (QVariantList{QStringLiteral("A"), 1, 2}));
    lineas.First();
    EXPECT_TRUE(DatosPosicionesTabla::GotoPosicion(lineas, posicion));
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(lineas), QStringLiteral("A;1;2;"));

    // Nothing to go to, or no such record: false, and the table stays.
    EXPECT_FALSE(DatosPosicionesTabla::GotoPosicion(lineas, QVariant()));
    EXPECT_FALSE(DatosPosicionesTabla::GotoPosicion(lineas, QVariantList()));
    EXPECT_FALSE(
        DatosPosicionesTabla::GotoPosicion(lineas, QVariantList{QStringLiteral("A"), 1, 99}));
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(lineas), QStringLiteral("A;1;2;"));

    // A date-time key keeps its value, time included.
    TOKTTable &eventos = tabla(QStringLiteral("EVENTOS"));
    eventos.Last();
    const QVariant momento = DatosPosicionesTabla::GetPosicion(eventos);
    ASSERT_EQ(momento.toList().size(), 1);
    EXPECT_EQ(momento.toList().front().userType(), qMetaTypeId<plat::DateTime>());
    eventos.First();
    EXPECT_TRUE(DatosPosicionesTabla::GotoPosicion(eventos, momento));
    EXPECT_EQ(eventos.FieldByName(QStringLiteral("Texto"))->AsString(), QStringLiteral("Fin"));

    // A table without key has no position.
    ejecutar({QStringLiteral("CREATE TABLE SINCLAVE (Dato VARCHAR(5) NULL)")});
    EXPECT_TRUE(DatosPosicionesTabla::GetPosicion(tabla(QStringLiteral("SINCLAVE"))).isNull());
}

// --- Marks ---------------------------------------------------------------------------------------

// A mark keeps the index, the window the table showed and the record; going back to it reopens
// the table on the same window and record, whatever happened in between.
TEST_P(PosicionesTablaDb, MarcaYVueltaALaMarca)
{
    TOKTTable &lineas = tabla(QStringLiteral("LINEAS"), QStringLiteral("Clave2"));
    lineas.SetRange(QVariantList{QStringLiteral("A1")}, QVariantList{QStringLiteral("A1")});
    ASSERT_TRUE(lineas.Locate(QStringLiteral("Serie;Numero;Linea"), QVariantList{QString(), 2, 1}));
    const QVariant marca = DatosPosicionesTabla::MarcarPosicion(lineas);
    EXPECT_EQ(marca.toList(), (QVariantList{QStringLiteral("Clave2"), QStringLiteral("A1;;1;1;"),
                                            QStringLiteral("A1;A;5;1;"), QString(), 2, 1}));
    // Marking leaves the table where it was.
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(lineas), QStringLiteral(";2;1;"));
    const QStringList ventana = registros(lineas);

    // Closed, on another index and range, and with records added around the window.
    lineas.Close();
    lineas.SetIndexName(QString());
    lineas.SetRange(QVariantList{QStringLiteral("A")}, QVariantList{QStringLiteral("A")});
    ejecutar({QStringLiteral("INSERT INTO LINEAS VALUES ('B', 1, 1, 'A1')"),
              QStringLiteral("INSERT INTO LINEAS VALUES ('', 0, 1, 'A1')")});
    EXPECT_TRUE(DatosPosicionesTabla::IrAPosicion(lineas, marca));
    EXPECT_TRUE(lineas.Active());
    EXPECT_EQ(lineas.IndexName(), QStringLiteral("Clave2"));
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(lineas), QStringLiteral(";2;1;"));
    EXPECT_EQ(registros(lineas), ventana);

    // A record gone since: false.
    lineas.First();
    ejecutar({QStringLiteral("DELETE FROM LINEAS WHERE Serie = '' AND Numero = 2")});
    EXPECT_FALSE(DatosPosicionesTabla::IrAPosicion(lineas, marca));

    // No mark: false and nothing else; a closed table gives none.
    lineas.Close();
    EXPECT_FALSE(DatosPosicionesTabla::IrAPosicion(lineas, QVariant()));
    EXPECT_FALSE(DatosPosicionesTabla::IrAPosicion(lineas, QVariantList()));
    EXPECT_FALSE(lineas.Active());
    EXPECT_TRUE(DatosPosicionesTabla::MarcarPosicion(lineas).isNull());
    EXPECT_TRUE(presentador->shown().empty());
}

// The window of times and dates: a time widened by half a second on each side as the texts
// give it (no earlier than 0:00:00), a date from the first day's 00:00:00 to the last day's
// 23:59:59.
TEST_P(PosicionesTablaDb, VentanaDeHorasYFechas)
{
    const auto comprobar = [&](TOKTTable &tabla, const QStringList &limites) {
        const QVariant marca = DatosPosicionesTabla::MarcarPosicion(tabla);
        const QString actual = DatosPosicionesTabla::PosicionActual(tabla);
        const QStringList ventana = registros(tabla);
        tabla.Close();
        tabla.SetIndexName(QString());
        EXPECT_TRUE(DatosPosicionesTabla::IrAPosicion(tabla, marca));
        for (const QString &limite : limites)
            EXPECT_TRUE(tabla.Range().contains(limite)) << tabla.Range().toStdString();
        EXPECT_EQ(DatosPosicionesTabla::PosicionActual(tabla), actual);
        EXPECT_EQ(registros(tabla), ventana);
    };

    TOKTTable &horas = tabla(QStringLiteral("PARADAS"), QStringLiteral("Clave2"));
    ASSERT_TRUE(horas.Locate(QStringLiteral("Maquina"), QStringLiteral("M2")));
    ASSERT_EQ(DatosPosicionesTabla::MarcarPosicion(horas).toList().mid(1, 2),
              (QVariantList{QStringLiteral("10:30:00;M1;"), QStringLiteral("18:00:00;M2;")}));
    comprobar(horas,
              {QStringLiteral("'1899-12-30 10:29:59'"), QStringLiteral("'1899-12-30 18:00:00'")});

    ejecutar({QStringLiteral("INSERT INTO PARADAS VALUES ('M3', '2024-02-05 00:00:00', "
                             "'1899-12-30 00:00:00', 'Turno')")});
    horas.CancelRange();
    comprobar(horas, {QStringLiteral("'1899-12-30 00:00:00'")});

    TOKTTable &fechas = tabla(QStringLiteral("PARADAS"), QStringLiteral("Clave3"));
    fechas.SetRange(QVariantList{QStringLiteral("01/02/2024")},
                    QVariantList{QStringLiteral("03/02/2024")});
    fechas.Last();
    comprobar(fechas,
              {QStringLiteral("'2024-02-01 00:00:00'"), QStringLiteral("'2024-02-03 23:59:59'")});

    // Date-times that hold a time of day.
    TOKTTable &eventos = tabla(QStringLiteral("EVENTOS"));
    eventos.Last();
    comprobar(eventos,
              {QStringLiteral("'2024-03-25 09:05:03'"), QStringLiteral("'2024-03-25 23:59:59'")});
    EXPECT_TRUE(presentador->shown().empty());
}

// A key value holding ";" cannot be told from two values in the texts: the window cannot be
// made again from them, but the record is found all the same.
TEST_P(PosicionesTablaDb, ClaveConPuntoYComa)
{
    TOKTTable &articulos = tabla(QStringLiteral("ARTICULO"), QStringLiteral("Clave2"));
    articulos.SetRange(QVariantList{QStringLiteral("F1")}, QVariantList{QStringLiteral("F1")});
    ASSERT_TRUE(articulos.Locate(QStringLiteral("Codigo"), QStringLiteral("A;B")));
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(articulos), QStringLiteral("A;B;"));
    const QVariant marca = DatosPosicionesTabla::MarcarPosicion(articulos);
    // The collation decides whether A;B comes first or last in the family.
    EXPECT_TRUE(marca.toList().at(1) == QVariant(QStringLiteral("F1;A;B;")) ||
                marca.toList().at(2) == QVariant(QStringLiteral("F1;A;B;")));
    articulos.Close();
    EXPECT_TRUE(DatosPosicionesTabla::IrAPosicion(articulos, marca));
    EXPECT_EQ(articulos.FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("A;B"));
    EXPECT_EQ(articulos.Range(), QString());
}

// --- Refreshing ----------------------------------------------------------------------------------

TEST_P(PosicionesTablaDb, RefrescarUnaTabla)
{
    TOKTTable &lineas = tabla(QStringLiteral("LINEAS"));
    lineas.SetRange(QVariantList{QString()}, QVariantList{QString()});
    ASSERT_TRUE(lineas.FindKey({QString(), 1, 3}));
    ejecutar({QStringLiteral("INSERT INTO LINEAS VALUES ('', 1, 0, 'B7')"),
              QStringLiteral("INSERT INTO LINEAS VALUES ('A', 0, 1, 'B7')")});
    DatosPosicionesTabla::RefrescarTabla(&lineas, QStringLiteral("Apertura/Cierre"));
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(lineas), QStringLiteral(";1;3;"));
    EXPECT_EQ(registros(lineas), (QStringList{QStringLiteral(";1;0;"), QStringLiteral(";1;1;"),
                                              QStringLiteral(";1;2;"), QStringLiteral(";1;3;"),
                                              QStringLiteral(";2;1;")}));

    // A record being edited is left alone; so is no table.
    ASSERT_TRUE(lineas.FindKey({QString(), 2, 1}));
    lineas.Edit();
    lineas.FieldByName(QStringLiteral("Articulo"))->SetAsString(QStringLiteral("Z9"));
    ejecutar({QStringLiteral("DELETE FROM LINEAS WHERE Numero = 1")});
    DatosPosicionesTabla::RefrescarTabla(&lineas);
    EXPECT_EQ(lineas.State(), plat::DataSetState::Edit);
    EXPECT_EQ(lineas.FieldByName(QStringLiteral("Articulo"))->AsString(), QStringLiteral("Z9"));
    lineas.Cancel();
    DatosPosicionesTabla::RefrescarTabla(nullptr);

    // A table that cannot be read again: the caller hears of it.
    db->execute(QStringLiteral("DROP TABLE LINEAS"));
    EXPECT_ANY_THROW(DatosPosicionesTabla::RefrescarTabla(&lineas));
}

TEST_P(PosicionesTablaDb, RefrescarUnaConsulta)
{
    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT Serie, Numero, Linea FROM LINEAS WHERE Serie = '' "
                                   "ORDER BY Numero, Linea"));
    consulta.Open();
    consulta.MoveBy(2);
    ejecutar({QStringLiteral("INSERT INTO LINEAS VALUES ('', 3, 1, 'B7')")});
    for (const QString &modo : {QStringLiteral("Apertura/Cierre"), QString()}) {
        DatosPosicionesTabla::RefrescarTabla(&consulta, modo);
        EXPECT_EQ(consulta.RecordCount(), 5);
        EXPECT_EQ(DatosPosicionesTabla::PosicionActual(consulta), QStringLiteral(";1;3;"));
    }

    // A statement that fails again: ignored when reopening, raised by the query's own refresh.
    db->execute(QStringLiteral("DROP TABLE LINEAS"));
    DatosPosicionesTabla::RefrescarTabla(&consulta, QStringLiteral("Apertura/Cierre"));
    EXPECT_EQ(consulta.RecordCount(), 5);
    EXPECT_ANY_THROW(DatosPosicionesTabla::RefrescarTabla(&consulta, QStringLiteral("Refrescar")));
}

// Keys of more than five fields have their groups and windows like any other.
TEST_P(PosicionesTablaDb, ClavesDeMasDeCincoCampos)
{
    QStringList sentencias{QStringLiteral(
        "CREATE TABLE SEIS (A INT NOT NULL, B INT NOT NULL, C INT NOT NULL, D INT NOT NULL, "
        "E INT NOT NULL, F INT NOT NULL, CONSTRAINT SEIS_Clave1 PRIMARY KEY (A, B, C, D, E, F))")};
    for (const char *fila : {"1, 1, 1, 1, 1, 1", "1, 1, 1, 1, 1, 3", "1, 1, 1, 1, 2, 1",
                             "1, 2, 1, 1, 1, 1", "2, 1, 1, 1, 1, 1"}) {
        sentencias.append(QStringLiteral("INSERT INTO SEIS VALUES (%1)").arg(QLatin1String(fila)));
    }
    ejecutar(sentencias);
    TOKTTable &seis = tabla(QStringLiteral("SEIS"));
    ASSERT_TRUE(seis.FindKey({1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(DatosPosicionesTabla::PosicionUltima(seis), QStringLiteral("1;1;1;1;1;3;"));

    seis.SetRange(QVariantList{1, 1}, QVariantList{1, 1});
    ASSERT_TRUE(seis.FindKey({1, 1, 1, 1, 2, 1}));
    const QVariant marca = DatosPosicionesTabla::MarcarPosicion(seis);
    seis.Close();
    seis.CancelRange();
    ASSERT_TRUE(DatosPosicionesTabla::IrAPosicion(seis, marca));
    EXPECT_EQ(DatosPosicionesTabla::PosicionActual(seis), QStringLiteral("1;1;1;1;2;1;"));
    EXPECT_EQ(registros(seis),
              (QStringList{QStringLiteral("1;1;1;1;1;1;"), QStringLiteral("1;1;1;1;1;3;"),
                           QStringLiteral("1;1;1;1;2;1;")}));
}
