/*
 * Runs TOKTTable against real databases and checks both what it reads and the exact text of the
 * statements it builds. The fixture fills MARCAJE and OPERARIO with a few known rows and leaves
 * NOTA empty and without a primary key; the tests get closed tables already bound to the company
 * connection, then set index, filters or flags and open them. Expected values follow from those
 * rows, so a change to the fixture data changes many results. Where the table's own open flag and
 * the state of its rows can differ, the tests name plat::DataSet::Active() to ask about the rows.
 */
#include "data/component_routines.h"
#include "data/data_db_test_support.h"
#include "data/table.h"

#include "dataset/data_source.h"
#include "dataset/field.h"

namespace {

// Walks from First to the true Eof, so the values come from the whole data and not just from the
// window held. The table is left at its end; a caller that needs a row must position it again.
QStringList tablaDbColumna(TOKTTable &tabla, const char *campo)
{
    QStringList valores;
    for (tabla.First(); !tabla.Eof(); tabla.Next())
        valores.append(tabla.FieldByName(QLatin1String(campo))->AsString());
    return valores;
}

} // namespace

// The table component's model: the catalog and the key of each index, window statements,
// opening and closing, the fields' display properties.
class TablaDb : public ComponentesDbTest
{
protected:
    void SetUp() override
    {
        ComponentesDbTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be tested here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The three MARCAJE indexes cover the cases of key identity: Clave1 is the primary key,
        // Clave2 lacks Numero and so does not identify a row, and Clave3 holds Numero and does.
        ejecutar({
            QStringLiteral("CREATE TABLE MARCAJE (Numero INT DEFAULT 0, Operario VARCHAR(10) "
                           "DEFAULT '', Fecha DATETIME DEFAULT '1899-12-30 00:00:00', "
                           "Tipo VARCHAR(20) DEFAULT '' NULL, Piezas DECIMAL(28,8) DEFAULT 0 NULL, "
                           "CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Numero))"),
            QStringLiteral("CREATE INDEX MARCAJE_Clave2 ON MARCAJE (Operario, Fecha)"),
            QStringLiteral("CREATE UNIQUE INDEX MARCAJE_Clave3 ON MARCAJE (Operario, Numero)"),
            // A table whose indexes LIKE 'MARCAJE_%' would take for MARCAJE's.
            QStringLiteral("CREATE TABLE MARCAJES (Id INT DEFAULT 0, "
                           "CONSTRAINT MARCAJES_Clave1 PRIMARY KEY (Id))"),
            QStringLiteral("CREATE TABLE OPERARIO (Codigo VARCHAR(10) DEFAULT '', Nombre "
                           "VARCHAR(40) DEFAULT '' NULL, CONSTRAINT OPERARIO_Clave1 PRIMARY KEY "
                           "(Codigo))"),
            QStringLiteral("CREATE TABLE NOTA (Texto VARCHAR(50) DEFAULT '')"),
            QStringLiteral("CREATE INDEX NOTA_Texto ON NOTA (Texto)"),
        });
        QStringList filas;
        // Odd numbers get OP1 and even ones OP0, so the order by (Operario, Numero) is 2, 4, 6, 1,
        // 3, 5. Row 3, for example, is OP1, 3 March, 4.5 pieces. The date text has room for one
        // digit, so the loop cannot go past 9.
        for (int i = 1; i <= 6; ++i) {
            filas << QStringLiteral("INSERT INTO MARCAJE (Numero, Operario, Fecha, Tipo, Piezas) "
                                    "VALUES (%1, 'OP%2', '2024-03-0%3 08:00:00', 'Entrada', %4)")
                         .arg(i)
                         .arg(i % 2)
                         .arg(i)
                         .arg(i * 1.5);
        }
        // Both %1 marks take the same code, giving rows such as ('A', 'NA'). C and X are
        // neighbours in key order, which the window statements below rely on.
        for (const char *codigo : {"A", "B", "C", "X", "Y"}) {
            filas << QStringLiteral("INSERT INTO OPERARIO (Codigo, Nombre) VALUES ('%1', 'N%1')")
                         .arg(QLatin1String(codigo));
        }
        ejecutar(filas);
    }

    // The database name goes first because setting the table name reads the index catalog through
    // the connection. The table comes back closed, with no owner but the returned pointer.
    std::unique_ptr<TOKTTable> tabla(const QString &nombre)
    {
        auto t = std::make_unique<TOKTTable>();
        t->SetDatabaseName(QStringLiteral("OKTPDX"));
        t->SetTableName(nombre);
        return t;
    }
};
INSTANTIATE_FOR_ENGINES(TablaDb);

TEST_P(TablaDb, CatalogoDeIndicesYClaveDeCadaIndice)
{
    auto marcaje = tabla(QStringLiteral("dbo.MARCAJE"));
    // In a LIKE pattern "_" stands for any one character, so 'MARCAJE_%' also matches
    // MARCAJES_Clave1; the exact list shows that the other table's index stays out. The "dbo."
    // prefix plays no part in the index names.
    EXPECT_EQ(marcaje->ListaCamposIndices(),
              QStringList({QStringLiteral("MARCAJE_Clave1=Numero"),
                           QStringLiteral("MARCAJE_Clave2=Operario|Fecha"),
                           QStringLiteral("MARCAJE_Clave3=Operario|Numero")}));

    struct Caso
    {
        const char *indice;
        QStringList campos;
        QStringList tipos;
        bool unico;
    };
    // Columns are index name, key fields, SQL types and uniqueness. Empty means the primary key, a
    // suffix and the whole name reach the same index, case does not matter, and an index that does
    // not exist gives an empty, non-unique key.
    const Caso casos[] = {
        {"", {"Numero"}, {"int"}, true},
        {"Clave2", {"Operario", "Fecha"}, {"varchar", "datetime"}, false},
        {"MARCAJE_Clave2", {"Operario", "Fecha"}, {"varchar", "datetime"}, false},
        {"marcaje_clave3", {"Operario", "Numero"}, {"varchar", "int"}, true},
        {"Clave9", {}, {}, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.indice);
        marcaje->SetIndexName(QString::fromUtf8(c.indice));
        EXPECT_EQ(marcaje->NombresCamposIndice(), c.campos);
        EXPECT_EQ(marcaje->TiposCamposIndice(), c.tipos);
        EXPECT_EQ(marcaje->EsIndiceUnico(), c.unico);
        EXPECT_EQ(marcaje->IndexFieldCount(), c.campos.size());
    }

    // Key fields given directly, in any case: unique when they hold the primary key; their
    // types come once the table is open.
    marcaje->SetIndexName(QString());
    marcaje->SetIndexFieldNames(QStringLiteral("operario;NUMERO"));
    EXPECT_EQ(marcaje->NombresCamposIndice(),
              QStringList({QStringLiteral("operario"), QStringLiteral("NUMERO")}));
    EXPECT_TRUE(marcaje->EsIndiceUnico());
    EXPECT_TRUE(marcaje->TiposCamposIndice().isEmpty());
    marcaje->Open();
    EXPECT_EQ(marcaje->TiposCamposIndice(),
              QStringList({QStringLiteral("varchar"), QStringLiteral("int")}));
    // The table is open by now, so the types of the new key are there at once, unlike after the
    // first assignment on the closed table.
    marcaje->SetIndexFieldNames(QStringLiteral("Operario;Fecha"));
    EXPECT_FALSE(marcaje->EsIndiceUnico());
    EXPECT_EQ(marcaje->TiposCamposIndice(),
              QStringList({QStringLiteral("varchar"), QStringLiteral("datetime")}));
    // An empty IndexName does not undo them.
    marcaje->SetIndexName(QString());
    EXPECT_EQ(marcaje->NombresCamposIndice(),
              QStringList({QStringLiteral("Operario"), QStringLiteral("Fecha")}));
    // With the direct fields gone, the key comes from IndexName again, which is empty and
    // therefore selects the primary key.
    marcaje->SetIndexFieldNames(QString());
    EXPECT_EQ(marcaje->NombresCamposIndice(), QStringList{QStringLiteral("Numero")});

    // A table without primary key: no index is unique.
    auto nota = tabla(QStringLiteral("NOTA"));
    EXPECT_EQ(nota->ListaCamposIndices(), QStringList{QStringLiteral("NOTA_Texto=Texto")});
    EXPECT_TRUE(nota->NombresCamposIndice().isEmpty());
    // "Texto" holds no "_", so it is completed to NOTA_Texto.
    nota->SetIndexName(QStringLiteral("Texto"));
    EXPECT_EQ(nota->NombresCamposIndice(), QStringList{QStringLiteral("Texto")});
    EXPECT_FALSE(nota->EsIndiceUnico());

    // An index created later is seen once the table name is set again.
    db->execute(QStringLiteral("CREATE INDEX MARCAJE_Clave4 ON MARCAJE (Tipo, Numero)"));
    marcaje->SetIndexName(QStringLiteral("Clave4"));
    EXPECT_TRUE(marcaje->NombresCamposIndice().isEmpty());
    // Passing through OPERARIO makes MARCAJE a new name again, and a new name is what reloads the
    // catalog. Clave4 then counts as unique because it contains Numero.
    marcaje->SetTableName(QStringLiteral("OPERARIO"));
    marcaje->SetTableName(QStringLiteral("MARCAJE"));
    marcaje->SetIndexName(QStringLiteral("Clave4"));
    EXPECT_EQ(marcaje->NombresCamposIndice(),
              QStringList({QStringLiteral("Tipo"), QStringLiteral("Numero")}));
    EXPECT_TRUE(marcaje->EsIndiceUnico());
}

// The texts compared here are those the table writes, before the SQL layer translates them, so one
// expected text serves whichever engine runs the test.
TEST_P(TablaDb, SentenciasDeLasVentanas)
{
    auto operario = tabla(QStringLiteral("OPERARIO"));
    operario->Open();
    // The opening statement asks for "*" because no fields are known yet; once the table is open,
    // its windows list the columns by name.
    EXPECT_EQ(operario->SQL(), QStringLiteral("SELECT TOP 50 * FROM OPERARIO ORDER BY Codigo ASC"));
    EXPECT_EQ(operario->NumRegistrosBloque(), QStringLiteral("50"));
    // "next" and "prior" start from the key of the current row, so the table must stand on a known
    // one, here X.
    ASSERT_TRUE(operario->Locate(QStringLiteral("Codigo"), QStringLiteral("X")));
    EXPECT_EQ(operario->SentenciaBloque(QStringLiteral("next"), {}, QString()),
              QStringLiteral("SELECT TOP 1000 Codigo,Nombre FROM OPERARIO WHERE ((Codigo > 'X')) "
                             "ORDER BY Codigo ASC"));
    EXPECT_EQ(operario->NumRegistrosBloque(), QStringLiteral("1000"));
    // The inner query runs backwards so that TOP keeps the rows nearest to the current key, and
    // the outer one restores the key order. From X with size 1 it yields C; an ascending inner
    // query would yield A.
    EXPECT_EQ(operario->SentenciaBloque(QStringLiteral("prior"), {}, QStringLiteral("1")),
              QStringLiteral("SELECT Codigo,Nombre FROM (SELECT TOP 1 Codigo,Nombre      FROM "
                             "OPERARIO      WHERE ((Codigo < 'X'))      ORDER BY Codigo DESC) AS "
                             "C ORDER BY Codigo ASC"));
    EXPECT_EQ(operario->SentenciaBloque(QStringLiteral("last"), {}, QString()),
              QStringLiteral("SELECT Codigo,Nombre FROM (SELECT TOP 50 Codigo,Nombre      FROM "
                             "OPERARIO      ORDER BY Codigo DESC) AS C ORDER BY Codigo ASC"));
    EXPECT_EQ(operario->SentenciaBloque(QStringLiteral("findnearest"), {QStringLiteral("B")},
                                        QStringLiteral("1")),
              QStringLiteral("SELECT TOP 1 Codigo,Nombre FROM OPERARIO WHERE ((Codigo>= 'B')) "
                             "ORDER BY Codigo ASC"));
    // The quote inside the value is doubled, so O'N stays one literal. A search for equal keys
    // carries no TOP.
    EXPECT_EQ(
        operario->SentenciaBloque(QStringLiteral("findkey"), {QStringLiteral("O'N")}, QString()),
        QStringLiteral("SELECT Codigo,Nombre FROM OPERARIO WHERE (Codigo = 'O''N') ORDER BY "
                       "Codigo ASC"));
    EXPECT_EQ(operario->SentenciaBloque(QStringLiteral("otra"), {}, QString()), QString());

    // The table's condition goes into every window.
    operario->SetFiltroWHERE(QStringLiteral("B = 2"));
    operario->SetFiltroUsuario(QStringLiteral("C = 3"));
    operario->SetFilter(QStringLiteral("A = 1"));
    EXPECT_TRUE(operario->CalculaRangoFiltro().isEmpty()); // not filtered
    // A, B and C are not columns of OPERARIO. Changing Filtered on an open table would reopen it
    // and run the condition on the server, so the table is closed first and the text alone is
    // examined.
    operario->Close();
    operario->SetFiltered(true);
    EXPECT_EQ(operario->CalculaRangoFiltro(), QStringLiteral("(A = 1) AND (B = 2)AND(C = 3)"));
    EXPECT_EQ(operario->SentenciaBloque(QStringLiteral("first"), {}, QString()),
              QStringLiteral("SELECT TOP 50 * FROM OPERARIO WHERE (A = 1) AND "
                             "(B = 2)AND(C = 3) ORDER BY Codigo ASC"));
    operario->SetFiltered(false);

    // Keys of several fields: one row-value comparison when all run one way; each field in its
    // own direction otherwise, behind a bound on the first.
    auto marcaje = tabla(QStringLiteral("MARCAJE"));
    marcaje->SetIndexName(QStringLiteral("Clave3"));
    marcaje->Open();
    // Numero is the second field of this key, so this is not a plain key search. Row 5 has the key
    // (OP1, 5), the last one in ascending order.
    ASSERT_TRUE(marcaje->Locate(QStringLiteral("Numero"), 5));
    EXPECT_EQ(marcaje->SentenciaBloque(QStringLiteral("next"), {}, QString()),
              QStringLiteral("SELECT TOP 1000 Numero,Operario,Fecha,Tipo,Piezas FROM MARCAJE "
                             "WHERE ((Operario, Numero) > ('OP1', '5')) ORDER BY Operario ASC, "
                             "Numero ASC"));
    marcaje->SetDescendingFields(QStringLiteral("Numero"));
    EXPECT_EQ(marcaje->OrdenClave(QStringLiteral("ASC")),
              QStringLiteral("Operario ASC, Numero DESC"));
    EXPECT_EQ(marcaje->OrdenClave(QStringLiteral("DESC")),
              QStringLiteral("Operario DESC, Numero ASC"));
    ASSERT_TRUE(marcaje->Locate(QStringLiteral("Numero"), 5));
    // With Numero descending, the rows after (OP1, 5) are those of OP1 with a smaller number, such
    // as 3, and those of any later Operario. The leading bound excludes nothing more, since both
    // alternatives already imply it.
    EXPECT_EQ(marcaje->CondicionClave(marcaje->ValoresClaveTipados(), QStringLiteral(">")),
              QStringLiteral("(Operario >= 'OP1' AND ((Operario = 'OP1' AND Numero < '5') OR "
                             "((Operario > 'OP1'))))"));
    marcaje->SetDescendingFields(QStringLiteral("Operario;Numero"));
    ASSERT_TRUE(marcaje->Locate(QStringLiteral("Numero"), 5));
    // When both fields descend, "after" means smaller in both, so a single row comparison serves
    // again with the operator turned round.
    EXPECT_EQ(marcaje->CondicionClave(marcaje->ValoresClaveTipados(), QStringLiteral(">")),
              QStringLiteral("((Operario, Numero) < ('OP1', '5'))"));
    // Without key values no row can be said to follow, and the condition is written so that it
    // matches none.
    EXPECT_EQ(marcaje->CondicionClave({}, QStringLiteral(">")), QStringLiteral("((1=2))"));
    // Dates keep their time, decimals their digits.
    marcaje->SetDescendingFields(QString());
    marcaje->SetIndexFieldNames(QStringLiteral("Fecha;Piezas;Numero"));
    // The values are those of row 1 (1 March, 1 * 1.5 pieces): changing the key left the table on
    // the first row of the new order, not on row 5.
    EXPECT_EQ(marcaje->CondicionClave(marcaje->ValoresClaveTipados(), QStringLiteral("<")),
              QStringLiteral("((Fecha, Piezas, Numero) < ('2024-03-01 08:00:00', 1.500000, "
                             "'1'))"));
    // Texts are read as the user writes them, day first and with a decimal comma. Two of the three
    // key fields take part: the same date with at least 2.5 pieces, or a later date. Numero does
    // not appear.
    EXPECT_EQ(marcaje->CondicionClaveDesde({QStringLiteral("05/03/2024"), QStringLiteral("2,5")}, 2,
                                           QStringLiteral("Desde")),
              QStringLiteral("((Fecha = '2024-03-05 00:00:00' AND Piezas>= 2.500000) OR "
                             "((Fecha>'2024-03-05 00:00:00')))"));

    // A key that does not identify a row loads every row; so does a forced size.
    marcaje->SetIndexName(QStringLiteral("Clave2"));
    marcaje->SetIndexFieldNames(QString());
    EXPECT_FALSE(marcaje->EsIndiceUnico());
    // Two rows may share Operario and Fecha. A window starting after that pair of values would
    // skip the second of them, so this key cannot be paged and the size becomes 100 PERCENT.
    EXPECT_EQ(marcaje->SentenciaBloque(QStringLiteral("first"), {}, QString()),
              QStringLiteral("SELECT TOP 100 PERCENT Numero,Operario,Fecha,Tipo,Piezas FROM "
                             "MARCAJE ORDER BY Operario ASC, Fecha ASC"));
    EXPECT_TRUE(marcaje->ModoTablaCompleta());
    // Back to the primary key, which can be paged, so the sizes that follow come from the flag or
    // filter under test and not from the key.
    marcaje->SetIndexName(QString());
    marcaje->Mostrar0Percent = true;
    // Called for its side effect: building a statement is what sets NumRegistrosBloque. Nothing is
    // run.
    marcaje->SentenciaBloque(QStringLiteral("first"), {}, QString());
    EXPECT_EQ(marcaje->NumRegistrosBloque(), QStringLiteral("0 PERCENT"));
    marcaje->Mostrar0Percent = false;
    marcaje->Mostrar100Percent = true;
    marcaje->SentenciaBloque(QStringLiteral("next"), {}, QString());
    EXPECT_TRUE(marcaje->ModoTablaCompleta());
    marcaje->Mostrar100Percent = false;
    // Filtered is still false here; having a calculated filter is enough to make the table load
    // all its rows.
    marcaje->SetFiltroCalculado(QStringLiteral("Piezas >= 3"));
    marcaje->SentenciaBloque(QStringLiteral("last"), {}, QString());
    EXPECT_TRUE(marcaje->ModoTablaCompleta());
    marcaje->SetFiltroCalculado(QString());
    // The handler leaves Accept untouched. Its presence alone forces whole-table mode, since the
    // table cannot know beforehand which rows it will reject.
    marcaje->SetOnFilterRecord([](plat::DataSet &, bool &) {});
    marcaje->SentenciaBloque(QStringLiteral("first"), {}, QString());
    EXPECT_TRUE(marcaje->ModoTablaCompleta());

    // Without key fields the order is "1" and no row follows any other.
    auto nota = tabla(QStringLiteral("NOTA"));
    EXPECT_EQ(nota->SentenciaBloque(QStringLiteral("next"), {}, QString()),
              QStringLiteral("SELECT TOP 100 PERCENT * FROM NOTA WHERE ((1=2)) ORDER BY 1 ASC"));
}

TEST_P(TablaDb, UnaTablaUsadaPorUnCampoDeBusquedaCargaTodasSusFilas)
{
    plat::Component formulario;
    auto *operario = new TOKTTable(&formulario);
    operario->SetDatabaseName(QStringLiteral("OKTPDX"));
    operario->SetTableName(QStringLiteral("OPERARIO"));
    operario->Open();
    EXPECT_EQ(operario->NumRegistrosBloque(), QStringLiteral("50"));
    // The window size is chosen when a statement is built, so the table is closed and opened again
    // for the lookup field to count.
    operario->Close();
    auto *campo = new plat::Field(&formulario, plat::FieldType::String, plat::Field::Kind::Lookup);
    campo->SetLookupDataSet(operario);
    operario->Open();
    EXPECT_TRUE(operario->ModoTablaCompleta());
    // Five rows would also fit in a window of 50, so it is the mode checked above that proves the
    // point; the count confirms that no row is lost.
    EXPECT_EQ(operario->RecordCount(), 5);
}

TEST_P(TablaDb, AbrirYCerrar)
{
    auto operario = tabla(QStringLiteral("OPERARIO"));
    // The two formats differ on purpose, so the check after opening shows that the connection's
    // format replaced the global one.
    FormatoFechaSQLActual = QStringLiteral("dd/mm/yyyy");
    fGENEINIC().Database->FormatoFechaSQL = QStringLiteral("yyyy-mm-dd");
    operario->SetActive(true);
    EXPECT_EQ(FormatoFechaSQLActual, QStringLiteral("yyyy-mm-dd"));
    EXPECT_TRUE(operario->Active());
    EXPECT_TRUE(operario->Bof());
    EXPECT_FALSE(operario->Eof());
    EXPECT_EQ(tablaDbColumna(*operario, "Codigo"),
              QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                           QStringLiteral("X"), QStringLiteral("Y")}));
    operario->SetActive(false);
    EXPECT_FALSE(operario->Active());
    EXPECT_TRUE(operario->SQL().isEmpty());
    EXPECT_TRUE(operario->Bof());
    EXPECT_TRUE(operario->Eof());

    // Closing while a row is deleted does nothing.
    operario->Open();
    // Close returns early while this flag is set, so the rows are still open afterwards. The flag
    // must be cleared before a Close can take effect.
    operario->Eliminando = true;
    operario->Close();
    EXPECT_TRUE(operario->plat::DataSet::Active());
    operario->Eliminando = false;
    operario->Close();

    // An empty table: Bof and Eof at once; moving does nothing.
    ejecutar({QStringLiteral("DELETE FROM OPERARIO")});
    operario->Open();
    EXPECT_TRUE(operario->Bof());
    EXPECT_TRUE(operario->Eof());
    operario->Next();
    operario->Prior();
    operario->Last();
    operario->First();
    EXPECT_TRUE(operario->Bof());
    EXPECT_TRUE(operario->Eof());
    EXPECT_TRUE(operario->ValoresClaveTexto().isEmpty());
    // The two forms differ on an empty table: the text is empty, while the list keeps one Null per
    // key field, here the single field Codigo.
    EXPECT_EQ(operario->ValoresClave(), QVariantList{QVariant()});
}

TEST_P(TablaDb, UnaTablaDeDetalleConElMaestroCerradoQuedaCerrada)
{
    // The detail table keeps a plain pointer to the data source, and the source refers to the
    // master. Declared in this order, they are destroyed in reverse and the detail goes first.
    auto maestro = tabla(QStringLiteral("OPERARIO"));
    plat::DataSource fuente;
    fuente.SetDataSet(maestro.get());
    auto detalle = tabla(QStringLiteral("MARCAJE"));
    detalle->SetMasterSource(&fuente);
    detalle->SetMasterFields(QStringLiteral("Codigo"));
    detalle->SetActive(true);
    // The request to open is remembered in the table's own flag although no rows were opened.
    EXPECT_TRUE(detalle->Active());
    EXPECT_FALSE(detalle->plat::DataSet::Active());
    maestro->Open();
    // The master's state is examined when the detail opens, so opening it again now succeeds.
    detalle->Open();
    EXPECT_TRUE(detalle->plat::DataSet::Active());
}

TEST_P(TablaDb, LosCamposConservanSusPropiedadesAlCambiarDeVentana)
{
    auto marcaje = tabla(QStringLiteral("MARCAJE"));
    // With windows of 2 over 6 rows, Last and First cannot be served from the rows held and have
    // to load other windows.
    marcaje->NumRegistrosBloqueInicial = QStringLiteral("2");
    marcaje->Open();
    plat::Field *tipo = marcaje->FieldByName(QStringLiteral("Tipo"));
    tipo->SetTag(7);
    tipo->SetDisplayWidth(33);
    tipo->SetReadOnly(true);
    marcaje->Last();
    marcaje->First();
    marcaje->Close();
    EXPECT_EQ(marcaje->PropiedadesTFields().front(), QStringLiteral("MARCAJE"));
    // The kept list starts with the table's name, followed by lines of the form field=tag,width
    // and the read-only mark.
    EXPECT_TRUE(marcaje->PropiedadesTFields().contains(QStringLiteral("Tipo=7,33,ReadOnly")));
    marcaje->Open();
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        // The field is looked up again after each opening or window change instead of trusting a
        // pointer taken before it. The first pass checks the reopened table, the second the window
        // that Last loaded.
        tipo = marcaje->FieldByName(QStringLiteral("Tipo"));
        EXPECT_EQ(tipo->Tag(), 7);
        EXPECT_EQ(tipo->DisplayWidth(), 33);
        EXPECT_TRUE(tipo->ReadOnly());
        marcaje->Last();
    }

    // Restoring into a table whose columns changed skips the fields that are gone.
    marcaje->Close();
    plat::sql::Connection &empresa = fGENEINIC().Database->Conexion();
    // The new table lacks Operario, Fecha and Piezas, whose kept properties now match no field;
    // those of Tipo must still be restored.
    empresa.execute(QStringLiteral("DROP TABLE MARCAJE"));
    empresa.execute(QStringLiteral("CREATE TABLE MARCAJE (Numero INT DEFAULT 0, Tipo VARCHAR(20) "
                                   "DEFAULT '', CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Numero))"));
    marcaje->Open();
    EXPECT_EQ(marcaje->FieldByName(QStringLiteral("Tipo"))->Tag(), 7);
    EXPECT_EQ(marcaje->FieldCount(), 2) << marcaje->SQL().toStdString();
}

TEST_P(TablaDb, BorrarYVaciarLaTabla)
{
    auto operario = tabla(QStringLiteral("OPERARIO"));
    operario->Open();
    // Emptying an open table opens it again, so its rows are open but there are none. Dropping it
    // below leaves it closed.
    operario->EmptyTable();
    EXPECT_TRUE(operario->plat::DataSet::Active());
    EXPECT_TRUE(operario->IsEmpty());
    operario->DeleteTable();
    EXPECT_FALSE(operario->plat::DataSet::Active());
    // The server's catalog is asked, because a closed table alone would not prove that the drop
    // took place.
    EXPECT_FALSE(db->catalog().tableExists(QStringLiteral("OPERARIO")));
}
