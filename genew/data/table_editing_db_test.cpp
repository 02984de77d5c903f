#include "data/data_db_test_support.h"
#include "data/data_source.h"
#include "data/query.h"
#include "data/table.h"

#include "base/errors.h"
#include "dataset/dataset_error.h"
#include "dataset/field.h"
#include "sql/sql_error.h"

#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kEdicionFilas = 120;

plat::DateTime edicionFecha(int y, int m, int d, int h, int n, int s, int ms)
{
    return plat::DateTime::fromDateTime(QDate(y, m, d), QTime(h, n, s, ms));
}

int edicionNumero(plat::DataSet &tabla)
{
    return tabla.FieldByName(QStringLiteral("Numero"))->AsInteger();
}

plat::Field *edicionCampo(plat::DataSet &tabla, const char *nombre)
{
    return tabla.FieldByName(QLatin1String(nombre));
}

} // namespace

// Editing through the table component: Append, Post with neutral values and the retried update,
// Delete, bookmarks, and the master's values in a new detail row. The table is shaped like
// MARCAJE, with columns that accept Null and have no default.
class EdicionDb : public ComponentesDbTest
{
protected:
    void SetUp() override
    {
        ComponentesDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->execute(QStringLiteral(
            "CREATE TABLE MARCAJE (Numero INT NOT NULL, CodigoOperario SMALLINT NULL, Fecha "
            "DATETIME NULL, Hora DATETIME NULL, TipoMarcaje VARCHAR(20) NULL, NumeroOrden INT "
            "NULL, Observaciones VARCHAR(40) NULL, PiezasBuenas FLOAT NULL, Texto TEXT NULL, "
            "Lectura BIGINT NULL, Nombre NVARCHAR(10) NULL, "
            "CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Numero))"));
        db->beginTransaction();
        for (int numero = 1; numero <= kEdicionFilas; ++numero) {
            db->execute(QStringLiteral("INSERT INTO MARCAJE (Numero, CodigoOperario, Fecha, Hora, "
                                       "TipoMarcaje, Observaciones, PiezasBuenas) VALUES (?, ?, "
                                       "?, ?, 'Entrada', ?, ?)"),
                        {numero, numero % 7,
                         QVariant::fromValue(edicionFecha(2024, 3, 5, 8, 0, 0, 0)),
                         QVariant::fromValue(plat::DateTime::fromTime(QTime(8, 0))),
                         QStringLiteral("obs %1").arg(numero), numero * 1.5});
        }
        db->commit();
    }

    std::unique_ptr<TOKTTable> marcaje(const QString &baseDatos = QStringLiteral("OKTPDX"))
    {
        auto tabla = std::make_unique<TOKTTable>();
        tabla->SetDatabaseName(baseDatos);
        tabla->SetTableName(QStringLiteral("MARCAJE"));
        return tabla;
    }

    plat::sql::Result fila(int numero)
    {
        return db->execute(QStringLiteral("SELECT * FROM MARCAJE WHERE Numero = ?"), {numero});
    }

    QVariant valor(int numero, const char *columna)
    {
        return db
            ->execute(QStringLiteral("SELECT %1 FROM MARCAJE WHERE Numero = ?")
                          .arg(QLatin1String(columna)),
                      {numero})
            .value(0, 0);
    }
};
INSTANTIATE_FOR_ENGINES(EdicionDb);

TEST_P(EdicionDb, AppendYPostDanVaciosYCerosNuncaNull)
{
    auto tabla = marcaje();
    tabla->Open();
    tabla->Append();
    // Appended after the last window.
    EXPECT_EQ(tabla->State(), plat::DataSetState::Insert);
    edicionCampo(*tabla, "Numero")->SetValue(kEdicionFilas + 1);
    edicionCampo(*tabla, "NumeroOrden")->SetValue(QVariant());
    edicionCampo(*tabla, "PiezasBuenas")->SetValue(std::numeric_limits<double>::infinity());
    tabla->Post();
    EXPECT_EQ(tabla->State(), plat::DataSetState::Browse);
    EXPECT_EQ(edicionNumero(*tabla), kEdicionFilas + 1);
    tabla->Prior();
    EXPECT_EQ(edicionNumero(*tabla), kEdicionFilas);
    tabla->Next();
    tabla->Next();
    EXPECT_TRUE(tabla->Eof());

    const int nuevo = kEdicionFilas + 1;
    EXPECT_EQ(valor(nuevo, "TipoMarcaje"), QVariant(QString()));
    EXPECT_FALSE(valor(nuevo, "TipoMarcaje").isNull());
    EXPECT_FALSE(valor(nuevo, "Texto").isNull());
    EXPECT_EQ(valor(nuevo, "Texto").toString(), QString());
    for (const char *columna : {"CodigoOperario", "NumeroOrden", "PiezasBuenas"}) {
        SCOPED_TRACE(columna);
        EXPECT_FALSE(valor(nuevo, columna).isNull());
        EXPECT_EQ(valor(nuevo, columna).toDouble(), 0.0);
    }
    for (const char *columna : {"Fecha", "Hora"}) {
        SCOPED_TRACE(columna);
        const QVariant fecha = valor(nuevo, columna);
        ASSERT_FALSE(fecha.isNull());
        EXPECT_EQ(edicionCampo(*tabla, columna)->AsDateTime(), plat::DateTime(0.0));
    }
    // Types the table leaves as they are.
    EXPECT_TRUE(valor(nuevo, "Lectura").isNull());
    EXPECT_TRUE(valor(nuevo, "Nombre").isNull());
}

TEST_P(EdicionDb, UnaActualizacionQueFallaSeRepiteConLosValoresDeLaFila)
{
    auto tabla = marcaje();
    tabla->Open();
    ASSERT_TRUE(tabla->FindKey({60}));
    int aperturas = 0;
    tabla->SetBeforeOpen([&aperturas](plat::DataSet &) { ++aperturas; });

    const plat::DateTime fecha = edicionFecha(2024, 3, 5, 17, 45, 12, 345);
    const plat::DateTime hora = plat::DateTime::fromTime(QTime(8, 30, 15, 250));
    const double piezas = 2.718281828459045;
    tabla->Edit();
    edicionCampo(*tabla, "Fecha")->SetValue(QVariant::fromValue(fecha));
    edicionCampo(*tabla, "Hora")->SetValue(QVariant::fromValue(hora));
    edicionCampo(*tabla, "PiezasBuenas")->SetValue(piezas);
    edicionCampo(*tabla, "TipoMarcaje")->SetAsString(QStringLiteral("Final Trabajo"));
    // Another station changes the row meanwhile.
    db->execute(
        QStringLiteral("UPDATE MARCAJE SET Observaciones = 'otro puesto' WHERE Numero = 60"));

    tabla->Post();
    EXPECT_EQ(aperturas, 1); // read again once
    EXPECT_EQ(tabla->State(), plat::DataSetState::Browse);
    EXPECT_EQ(edicionNumero(*tabla), 60);
    plat::Field *leida = edicionCampo(*tabla, "Fecha");
    EXPECT_EQ(leida->AsDateTime(), fecha);
    // What the server holds: every value exactly as it was typed, dates with their time.
    const plat::sql::Result r = db->execute(
        QStringLiteral("SELECT Fecha, Hora, PiezasBuenas, TipoMarcaje, Observaciones FROM "
                       "MARCAJE WHERE Numero = 60"));
    EXPECT_EQ(r.value(0, 0).value<plat::DateTime>(), fecha);
    EXPECT_EQ(r.value(0, 1).value<plat::DateTime>(), hora);
    EXPECT_EQ(r.value(0, 2).toDouble(), piezas);
    EXPECT_EQ(r.value(0, 3).toString(), QStringLiteral("Final Trabajo"));
    EXPECT_EQ(r.value(0, 4).toString(), QStringLiteral("obs 60")); // the row as it was edited
}

TEST_P(EdicionDb, LoQueNoSeReintenta)
{
    auto tabla = marcaje();
    tabla->Open();
    int aperturas = 0;
    tabla->SetBeforeOpen([&aperturas](plat::DataSet &) { ++aperturas; });

    // An insert that clashes: the error reaches the caller, the row waits for a new number.
    tabla->Append();
    edicionCampo(*tabla, "Numero")->SetValue(5);
    try {
        tabla->Post();
        ADD_FAILURE() << "se grabó una clave repetida";
    } catch (const plat::sql::SqlError &e) {
        EXPECT_EQ(e.kind(), plat::sql::SqlError::Kind::DuplicateKey);
    }
    EXPECT_EQ(tabla->State(), plat::DataSetState::Insert);
    edicionCampo(*tabla, "Numero")->SetValue(500);
    tabla->Post();
    EXPECT_EQ(valor(500, "Observaciones").toString(), QString());

    // A cancelled post.
    tabla->SetOnPostError([](plat::DataSet &, const plat::Error &, plat::DataAction &accion) {
        accion = plat::DataAction::Abort;
    });
    ASSERT_TRUE(tabla->FindKey({7}));
    tabla->Edit();
    edicionCampo(*tabla, "TipoMarcaje")->SetAsString(QStringLiteral("Salida"));
    db->execute(QStringLiteral("UPDATE MARCAJE SET Observaciones = 'x' WHERE Numero = 7"));
    EXPECT_THROW(tabla->Post(), plat::SilentAbort);
    tabla->SetOnPostError(nullptr);
    tabla->Cancel();

    // A row that another station deleted: the first error, after one look for the row.
    ASSERT_TRUE(tabla->FindKey({8}));
    tabla->Edit();
    edicionCampo(*tabla, "TipoMarcaje")->SetAsString(QStringLiteral("Salida"));
    db->execute(QStringLiteral("DELETE FROM MARCAJE WHERE Numero = 8"));
    try {
        tabla->Post();
        ADD_FAILURE() << "se grabó una fila borrada";
    } catch (const plat::DataSetError &e) {
        EXPECT_EQ(e.kind(), plat::DataSetError::Kind::RowChanged);
    }
    EXPECT_EQ(aperturas, 1);
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM MARCAJE WHERE Numero = 8"))
                  .value(0, 0)
                  .toInt(),
              0);
}

TEST_P(EdicionDb, BorrarDejaLaTablaEnLaFilaSiguiente)
{
    auto tabla = marcaje();
    tabla->NumRegistrosBloqueInicial = QStringLiteral("10");
    tabla->Open();
    ASSERT_TRUE(tabla->FindKey({55}));
    tabla->Delete();
    EXPECT_FALSE(tabla->Eliminando);
    EXPECT_EQ(edicionNumero(*tabla), 56);
    tabla->Prior();
    EXPECT_EQ(edicionNumero(*tabla), 54);
    // The last row: the table stands on the new last one.
    tabla->Last();
    tabla->Delete();
    EXPECT_EQ(edicionNumero(*tabla), kEdicionFilas - 1);
    tabla->Next();
    EXPECT_TRUE(tabla->Eof());

    // A deletion that fails leaves the table usable.
    ASSERT_TRUE(tabla->FindKey({30}));
    db->execute(QStringLiteral("UPDATE MARCAJE SET TipoMarcaje = 'Salida' WHERE Numero = 30"));
    EXPECT_THROW(tabla->Delete(), plat::DataSetError);
    EXPECT_FALSE(tabla->Eliminando);
    tabla->Next();
    EXPECT_EQ(edicionNumero(*tabla), 31);

    // The only row: Bof and Eof.
    ejecutar({QStringLiteral("DELETE FROM MARCAJE WHERE Numero <> 1")});
    tabla->Close();
    tabla->Open();
    tabla->Delete();
    EXPECT_TRUE(tabla->IsEmpty());
    EXPECT_TRUE(tabla->Bof());
    EXPECT_TRUE(tabla->Eof());
}

TEST_P(EdicionDb, MarcadoresHechosDeLaClave)
{
    ejecutar({QStringLiteral("CREATE TABLE UNIDAD (Orden INT DEFAULT 0, Unidad VARCHAR(10) "
                             "DEFAULT '', Nota VARCHAR(10) NULL, CONSTRAINT UNIDAD_Clave1 PRIMARY "
                             "KEY (Orden, Unidad))")});
    QStringList altas;
    for (int orden = 1; orden <= 30; ++orden) {
        for (const char *unidad : {"A", "X"}) {
            altas << QStringLiteral("INSERT INTO UNIDAD (Orden, Unidad) VALUES (%1, '%2')")
                         .arg(orden)
                         .arg(QLatin1String(unidad));
        }
    }
    ejecutar(altas);
    auto unidad = std::make_unique<TOKTTable>();
    unidad->SetDatabaseName(QStringLiteral("OKTPDX"));
    unidad->SetTableName(QStringLiteral("UNIDAD"));
    unidad->NumRegistrosBloqueInicial = QStringLiteral("5");

    unidad->SetBookMark(QStringLiteral("TOKTTable")); // closed: ignored, as forms store it
    unidad->Open();
    ASSERT_TRUE(unidad->FindKey({12, QStringLiteral("X")}));
    const QString marca = unidad->BookMark();
    EXPECT_EQ(marca, QStringLiteral("TOKTTable12\r\nX\r\n"));
    const QByteArray bytes = unidad->GetBookmark();
    EXPECT_EQ(bytes, QByteArray("1\0"
                                "2\0"
                                "\r\0"
                                "\n\0"
                                "X\0"
                                "\r\0"
                                "\n\0",
                                14));

    // Back to it after the window changed, by either form.
    unidad->Last();
    unidad->SetBookMark(marca);
    EXPECT_EQ(unidad->BookMark(), marca);
    unidad->First();
    unidad->GotoBookmark(bytes);
    EXPECT_EQ(unidad->BookMark(), marca);
    unidad->FreeBookmark(bytes);

    // A key that is gone, and the bare prefix: the table stays where it was.
    unidad->SetBookMark(QStringLiteral("TOKTTable99\r\nZ\r\n"));
    unidad->SetBookMark(QStringLiteral("TOKTTable"));
    EXPECT_EQ(unidad->BookMark(), marca);

    // A bookmark of the data set's own rows (the third row of the first window).
    unidad->First();
    unidad->MoveBy(2);
    const QByteArray propia = unidad->plat::DataSet::GetBookmark();
    const QString textoPropio(reinterpret_cast<const QChar *>(propia.constData()),
                              propia.size() / 2);
    unidad->First();
    unidad->SetBookMark(textoPropio);
    EXPECT_EQ(unidad->BookMark(), QStringLiteral("TOKTTable2\r\nA\r\n"));

    // Closed: empty, and writing it does nothing.
    unidad->Close();
    EXPECT_TRUE(unidad->GetBookmark().isEmpty());
    unidad->SetBookMark(marca);
    EXPECT_FALSE(unidad->plat::DataSet::Active());
}

TEST_P(EdicionDb, UnaFilaNuevaDeUnDetalleLeidoDeUnFormularioTomaLosValoresDelMaestro)
{
    ejecutar({QStringLiteral("CREATE TABLE LINEA (Orden INT DEFAULT 0, Linea INT DEFAULT 0, "
                             "Texto VARCHAR(20) NULL, CONSTRAINT LINEA_Clave1 PRIMARY KEY (Orden, "
                             "Linea))"),
              QStringLiteral("INSERT INTO LINEA (Orden, Linea, Texto) VALUES (60, 1, 'una')")});
    for (const bool desdeFormulario : {true, false}) {
        SCOPED_TRACE(desdeFormulario);
        plat::Component formulario;
        auto *maestro = new TOKTTable(&formulario);
        maestro->SetDatabaseName(QStringLiteral("OKTPDX"));
        maestro->SetTableName(QStringLiteral("MARCAJE"));
        auto *fuente = new TOKTDataSource(&formulario);
        fuente->SetDataSet(maestro);
        auto *detalle = new TOKTTable(&formulario);
        detalle->SetDatabaseName(QStringLiteral("OKTPDX"));
        detalle->SetTableName(QStringLiteral("LINEA"));
        detalle->SetMasterFields(QStringLiteral("Numero"));
        detalle->SetMasterSource(fuente);
        int nuevas = 0;
        int borradas = 0;
        detalle->SetOnNewRecord([&nuevas](plat::DataSet &ds) {
            ++nuevas;
            ds.FieldByName(QStringLiteral("Texto"))->SetAsString(QStringLiteral("del formulario"));
        });
        detalle->SetAfterDelete([&borradas](plat::DataSet &) { ++borradas; });
        if (desdeFormulario)
            formulario.LoadedAll();

        maestro->Open();
        ASSERT_TRUE(maestro->FindKey({60}));
        detalle->Open();
        detalle->Append();
        EXPECT_EQ(nuevas, 1);
        EXPECT_EQ(detalle->FieldByName(QStringLiteral("Texto"))->AsString(),
                  QStringLiteral("del formulario"));
        plat::Field *orden = detalle->FieldByName(QStringLiteral("Orden"));
        if (desdeFormulario)
            EXPECT_EQ(orden->AsInteger(), 60);
        else
            EXPECT_TRUE(orden->IsNull());
        detalle->Cancel();

        // After a deletion the form's handler runs and the table is no longer deleting.
        ASSERT_TRUE(detalle->Locate(QStringLiteral("Texto"), QStringLiteral("una")));
        detalle->Delete();
        EXPECT_EQ(borradas, 1);
        EXPECT_FALSE(detalle->Eliminando);
        ejecutar({QStringLiteral("INSERT INTO LINEA (Orden, Linea, Texto) VALUES (60, 1, 'una')")});
    }
}

// Two stations append to one MARCAJE-shaped table through the table component, each on a
// connection of its own, taking the number as the highest in use plus one and trying again
// when another station took it first.
class AltasConcurrentesDb : public EdicionDb
{
protected:
    // Appends one row on `tabla`, with the numbers that `consulta` reads; the number it wrote.
    static int anotar(TOKTTable &tabla, TOKTQuery &consulta, const QString &quien)
    {
        tabla.Append();
        tabla.FieldByName(QStringLiteral("Observaciones"))->SetAsString(quien);
        for (int intento = 0;; ++intento) {
            consulta.Close();
            consulta.Open();
            const int numero = consulta.Fields(0)->AsInteger();
            consulta.Close();
            tabla.FieldByName(QStringLiteral("Numero"))->SetValue(numero);
            try {
                tabla.Post();
                return numero;
            } catch (const plat::sql::SqlError &e) {
                if (e.kind() != plat::sql::SqlError::Kind::DuplicateKey || intento >= 1000)
                    throw;
            }
        }
    }

    std::unique_ptr<TOKTQuery> siguiente(const QString &baseDatos)
    {
        auto consulta = std::make_unique<TOKTQuery>();
        consulta->SetDatabaseName(baseDatos);
        consulta->SetSQL(QStringLiteral("SELECT ISNULL(MAX(Numero), 0) + 1 FROM MARCAJE"));
        return consulta;
    }

    void comprobarSinHuecosNiRepetidos(int filas)
    {
        const plat::sql::Result r = db->execute(
            QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Numero), MIN(Numero), MAX(Numero) "
                           "FROM MARCAJE"));
        EXPECT_EQ(r.value(0, 0).toInt(), filas);
        EXPECT_EQ(r.value(0, 1).toInt(), filas);
        EXPECT_EQ(r.value(0, 2).toInt(), 1);
        EXPECT_EQ(r.value(0, 3).toInt(), filas);
    }
};
INSTANTIATE_FOR_ENGINES(AltasConcurrentesDb);

TEST_P(AltasConcurrentesDb, UnaClaveTomadaPorOtroPuestoSeReintentaConLaSiguiente)
{
    // Database and a connection of its own on the same catalog.
    auto a = marcaje();
    auto b = marcaje(u'?' + catalogName);
    ASSERT_EQ(b->ConexionBD(), nullptr);
    auto consultaA = siguiente(QStringLiteral("OKTPDX"));
    auto consultaB = siguiente(u'?' + catalogName);
    a->Open();
    b->Open();

    // Both read the same number; the second to post takes the next one.
    a->Append();
    b->Append();
    consultaA->Open();
    consultaB->Open();
    const int numero = consultaA->Fields(0)->AsInteger();
    ASSERT_EQ(consultaB->Fields(0)->AsInteger(), numero);
    a->FieldByName(QStringLiteral("Numero"))->SetValue(numero);
    b->FieldByName(QStringLiteral("Numero"))->SetValue(numero);
    a->Post();
    try {
        b->Post();
        ADD_FAILURE() << "dos filas con el mismo número";
    } catch (const plat::sql::SqlError &e) {
        EXPECT_EQ(e.kind(), plat::sql::SqlError::Kind::DuplicateKey);
    }
    // The row waits, as it was, for the next number.
    EXPECT_EQ(b->State(), plat::DataSetState::Insert);
    consultaB->Close();
    consultaB->Open();
    EXPECT_EQ(consultaB->Fields(0)->AsInteger(), numero + 1);
    b->FieldByName(QStringLiteral("Numero"))->SetValue(numero + 1);
    b->Post();
    comprobarSinHuecosNiRepetidos(kEdicionFilas + 2);
    // Each station goes on appending after the other's rows.
    EXPECT_EQ(anotar(*a, *consultaA, QStringLiteral("A")), numero + 2);
    EXPECT_EQ(anotar(*b, *consultaB, QStringLiteral("B")), numero + 3);
    a->Prior();
    EXPECT_EQ(edicionNumero(*a), numero + 1); // the other station's row, seen by Append
    comprobarSinHuecosNiRepetidos(kEdicionFilas + 4);
}

TEST_P(AltasConcurrentesDb, DosPuestosAnotanALaVezSinPerderNiRepetirFilas)
{
    constexpr int kPuestos = 2;
    constexpr int kAltas = 150;
    // Each thread stands for a station: a table and a query of its own, built and bound here
    // and from then on used by that thread alone. Bound to the catalog by name ("?"), they run
    // on connections of their own and share nothing with the services form's.
    std::vector<std::unique_ptr<TOKTTable>> tablas;
    std::vector<std::unique_ptr<TOKTQuery>> consultas;
    for (int p = 0; p < kPuestos; ++p) {
        tablas.push_back(marcaje(u'?' + catalogName));
        consultas.push_back(siguiente(u'?' + catalogName));
    }
    std::atomic<int> fallos{0};
    std::vector<std::unique_ptr<QThread>> hilos;
    for (int p = 0; p < kPuestos; ++p) {
        hilos.emplace_back(QThread::create([&, p] {
            try {
                tablas[p]->Open();
                for (int i = 0; i < kAltas; ++i)
                    anotar(*tablas[p], *consultas[p], QStringLiteral("P%1").arg(p));
                tablas[p]->Close();
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
                ++fallos;
            }
        }));
        hilos.back()->start();
    }
    for (auto &hilo : hilos)
        hilo->wait();
    ASSERT_EQ(fallos, 0);
    comprobarSinHuecosNiRepetidos(kEdicionFilas + kPuestos * kAltas);
    for (int p = 0; p < kPuestos; ++p) {
        EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM MARCAJE WHERE Observaciones "
                                             "= ?"),
                              {QStringLiteral("P%1").arg(p)})
                      .value(0, 0)
                      .toInt(),
                  kAltas);
    }
}

TEST_P(EdicionDb, BuscarGrabaAntesLaFilaQueSeEdita)
{
    auto tabla = marcaje();
    tabla->Open();
    // An edited row is posted (with its neutral values) before a search replaces the rows.
    ASSERT_TRUE(tabla->FindKey({3}));
    tabla->Edit();
    edicionCampo(*tabla, "TipoMarcaje")->SetAsString(QStringLiteral("Salida"));
    edicionCampo(*tabla, "NumeroOrden")->SetValue(QVariant());
    tabla->FindNearest({90});
    EXPECT_EQ(edicionNumero(*tabla), 90);
    EXPECT_EQ(valor(3, "TipoMarcaje").toString(), QStringLiteral("Salida"));
    EXPECT_EQ(valor(3, "NumeroOrden"), QVariant(0));
    // A new row too, before a range.
    tabla->Append();
    edicionCampo(*tabla, "Numero")->SetValue(777);
    tabla->SetRange({700}, {800});
    EXPECT_EQ(edicionNumero(*tabla), 777);
    EXPECT_EQ(tabla->RecordCount(), 1);
    EXPECT_FALSE(valor(777, "TipoMarcaje").isNull());
}
