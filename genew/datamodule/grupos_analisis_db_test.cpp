/*
 * Checks the analysis-group routines, and the field helpers of DatosUtilidadesCampos, against a
 * live database. The fixture creates the tables and the group definitions; a test then adds the
 * record groups or the profile text it needs, queues the user's answers in the presenter and calls
 * the static routine. Results are read back from GRANTAB with plain SQL, so a test sees what was
 * stored and not just what the routine answered. The answers have to be queued before the call,
 * and in the order in which the questions come up.
 */
#include "datamodule/registros_db_test_support.h"
#include "grupos_analisis.h"
#include "sentencias_sql.h"
#include "utilidades_campos.h"

#include "common/valores_servicios.h"
#include "services/manejadores_estandar.h"

#include "base/datetime.h"
#include "dataset/data_source.h"
#include "dataset/field.h"
#include "forms/data_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Records keyed by two fields, so that their key texts join with "|".
const QString kGruposRegistros = QStringLiteral(
    "CREATE TABLE CLIGA (Serie VARCHAR(2) DEFAULT '' NOT NULL, Numero INT DEFAULT 0 NOT NULL, "
    "Nombre VARCHAR(40) DEFAULT '' NULL, CONSTRAINT CLIGA_Clave1 PRIMARY KEY (Serie, Numero))");

using Grupo = DatosGruposAnalisis::GrupoAnalisisSeleccionado;

} // namespace

// Fixture with three CLIGA records and four group definitions. GRANTAB, PARAGENE and PARACONT get
// no rows here, so each test inserts the ones it relies on, and a test that adds none meets a
// company without profiles.
class GruposAnalisisDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so without
        // this test the code below would go on without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        crearTablas({QStringLiteral("GRANTAB"), QStringLiteral("GRANALIS"),
                     QStringLiteral("PARAGENE"), QStringLiteral("PARACONT")});
        // Z1, Z2 and O'1 belong to ZONA, S1 to SECTOR. The expected lists below depend on this
        // split and on O'1 sorting before S1 and Z1. The doubled quotes are SQL literals for a
        // single one.
        ejecutar({kGruposRegistros, QStringLiteral("INSERT INTO CLIGA VALUES ('A', 1, 'uno')"),
                  QStringLiteral("INSERT INTO CLIGA VALUES ('A', 2, 'dos')"),
                  QStringLiteral("INSERT INTO CLIGA VALUES ('A', 3, 'tres')"),
                  QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) "
                                 "VALUES ('Z1', 'ZONA', 'Norte')"),
                  QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) "
                                 "VALUES ('Z2', 'ZONA', 'Sur')"),
                  QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) "
                                 "VALUES ('S1', 'SECTOR', 'Metal')"),
                  QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) "
                                 "VALUES ('O''1', 'ZONA', 'De O''Brien')")});
    }

    // Gives a CLIGA record one group. The key is the record's key text, its two fields joined by
    // "|", as in "A|1". Both values are bound as parameters, so a code such as O'1 is written here
    // with its single quote.
    void grupo(const char *clave, const char *codigo)
    {
        db->execute(QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) "
                                   "VALUES ('CLIGA', ?, ?)"),
                    {QString::fromLatin1(clave), QString::fromUtf8(codigo)});
    }

    // Every record's groups, "key:group" in order.
    QStringList grupos()
    {
        // A row comes back as its columns joined by "|": key A|1 with group Z2 reads "A|1|Z2". The
        // ORDER BY lets tests compare whole lists.
        return filas(QStringLiteral("SELECT ClaveTabla, GrupoAnalisis FROM GRANTAB WHERE "
                                    "NombreTabla = 'CLIGA' ORDER BY ClaveTabla, GrupoAnalisis"));
    }

    // The table standing on its first record, A|1.
    TOKTTable &registros()
    {
        TOKTTable &t = tabla(QStringLiteral("CLIGA"));
        // The position counts: copying leaves out the record the table stands on, so the expected
        // lists hold only while A|1 is the current one.
        t.First();
        return t;
    }

    // Queues the answers to the coming questions, first to first. For copying and removing, the
    // first confirms the operation and the second chooses between overwriting (or whole
    // categories) and the milder form.
    void responder(std::initializer_list<bool> respuestas)
    {
        for (bool r : respuestas)
            presentador->answerQuestion(r);
    }
};
// The TEST_P bodies run only for the parameters instantiated here, so every test of this fixture
// depends on this line.
INSTANTIATE_FOR_ENGINES(GruposAnalisisDb);

// The copy gives the groups to every record but the current one; a record that has a group of
// the category keeps it unless the user chose to overwrite.
TEST_P(GruposAnalisisDb, CopiaALosDemasRegistros)
{
    struct Caso
    {
        bool sobreescribir;
        QStringList esperado;
    };
    // Two groups of different categories, because whether a record keeps what it has is decided
    // for each category apart.
    const QList<Grupo> seleccion{{QStringLiteral("Z1"), QStringLiteral("ZONA")},
                                 {QStringLiteral("S1"), QStringLiteral("SECTOR")}};
    // A|2 starts with Z2. Without overwriting it keeps Z2, since it already has a ZONA group, but
    // gains S1, having none of SECTOR. With overwriting Z2 gives way to Z1. A|3 starts empty and
    // gets both groups either way; A|1 is current and keeps Z2.
    for (const Caso &caso : {Caso{false, {"A|1|Z2", "A|2|S1", "A|2|Z2", "A|3|S1", "A|3|Z1"}},
                             Caso{true, {"A|1|Z2", "A|2|S1", "A|2|Z1", "A|3|S1", "A|3|Z1"}}}) {
        SCOPED_TRACE(caso.sobreescribir);
        // Both rounds use the same database, so the groups left by the first must go before the
        // second is set up.
        db->execute(QStringLiteral("DELETE FROM GRANTAB"));
        grupo("A|1", "Z2");
        grupo("A|2", "Z2");
        TOKTTable &t = registros();
        responder({true, caso.sobreescribir});
        EXPECT_TRUE(DatosGruposAnalisis::CopiarGAEnTabla(t, seleccion));
        EXPECT_EQ(grupos(), caso.esperado);
        EXPECT_EQ(t.FieldByName(QStringLiteral("Numero"))->AsInteger(), 1); // back where it was
        // Shows that both questions were really asked; a routine that skipped the second would
        // leave an answer in the queue.
        EXPECT_TRUE(presentador->allAnswersUsed());
        EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());
    }
}

// Removal reaches the current record too: the chosen groups only, or their whole categories.
TEST_P(GruposAnalisisDb, EliminaDeTodosLosRegistros)
{
    struct Caso
    {
        bool categorias;
        QStringList esperado;
    };
    // Asked for Z1 alone, only the row A|1|Z1 goes. Asked for its whole category, ZONA takes Z1,
    // Z2 and O'1 with it, although only Z1 was selected, and just the SECTOR row of A|2 is left.
    for (const Caso &caso :
         {Caso{false, {"A|1|Z2", "A|2|S1", "A|3|O'1"}}, Caso{true, {"A|2|S1"}}}) {
        SCOPED_TRACE(caso.categorias);
        db->execute(QStringLiteral("DELETE FROM GRANTAB"));
        grupo("A|1", "Z1");
        grupo("A|1", "Z2");
        grupo("A|2", "S1");
        grupo("A|3", "O'1");
        responder({true, caso.categorias});
        EXPECT_TRUE(DatosGruposAnalisis::EliminarGADeTabla(
            registros(), {{QStringLiteral("Z1"), QStringLiteral("ZONA")}}));
        EXPECT_EQ(grupos(), caso.esperado);
    }
}

// Nothing selected: nothing asked, nothing changed. A refusal changes nothing either.
TEST_P(GruposAnalisisDb, SinSeleccionONegativaNoCambiaNada)
{
    grupo("A|2", "Z2");
    EXPECT_FALSE(DatosGruposAnalisis::CopiarGAEnTabla(registros(), {}));
    // Has to come before the calls below, which do show their questions.
    EXPECT_TRUE(presentador->shown().empty());
    // One answer is enough, as a refused confirmation leaves nothing to ask about overwriting.
    responder({false});
    EXPECT_FALSE(DatosGruposAnalisis::CopiarGAEnTabla(
        registros(), {{QStringLiteral("Z1"), QStringLiteral("ZONA")}}));
    responder({false});
    EXPECT_FALSE(DatosGruposAnalisis::EliminarGADeTabla(
        registros(), {{QStringLiteral("Z2"), QStringLiteral("ZONA")}}));
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(grupos(), QStringList{"A|2|Z2"});
}

// A copy that fails on a later record (the grid gave Z1 under another category, so A|3's Z1 is
// not replaced and the new row clashes with it) leaves every record as it was, A|2 included.
TEST_P(GruposAnalisisDb, FalloAMitadNoCambiaNingunRegistro)
{
    grupo("A|2", "S1");
    grupo("A|3", "Z1");
    // Overwriting is accepted so that A|2 has its S1 removed and Z1 inserted before A|3 fails.
    // Without it A|2 would simply keep S1, and there would be no earlier change to undo.
    responder({true, true});
    EXPECT_FALSE(DatosGruposAnalisis::CopiarGAEnTabla(
        registros(), {{QStringLiteral("Z1"), QStringLiteral("SECTOR")}}));
    // S1 back on A|2, and no Z1 beside it, shows that both the removal and the insertion were
    // rolled back.
    EXPECT_EQ(grupos(), (QStringList{"A|2|S1", "A|3|Z1"}));
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    // Only the opening of the warning is compared, so the rest of the text may differ.
    EXPECT_TRUE(avisos.front().startsWith(QStringLiteral(
        "¡No se han podido copiar los grupos de análisis! No se ha cambiado ningún registro.")))
        << avisos.front().toStdString();
}

// The categories of the profiles, from PARAGENE's PerfilesCategoriasGA.
TEST_P(GruposAnalisisDb, PerfilesYCategorias)
{
    // Vacio is a profile without categories; Raro has a quote and a blank inside its value.
    // Cliente and Proveedor share ZONA, which gives the reverse searches more than one answer.
    // Binding the text keeps its quote and line breaks as written.
    db->execute(QStringLiteral("INSERT INTO PARAGENE (PerfilesCategoriasGA) VALUES (?)"),
                {QStringLiteral("Cliente=ZONA,SECTOR\r\nArticulo=FAMILIA\r\nProveedor=ZONA\r\n"
                                "Vacio=\r\nPersonal=TURNO\r\nRaro=O'X, Y")});
    using F = QString (*)(const QString &);
    struct Caso
    {
        // Only names the routine in the failure message; the call goes through the function
        // pointer, which works because these routines share one signature.
        const char *rutina;
        F f;
        const char *argumento;
        const char *esperado;
    };
    // For "Cliente,Articulo" the sorted entries are "FAMILIA" and "ZONA, SECTOR" as one block, so
    // SECTOR stays behind ZONA instead of being sorted before it. "Cliente,,Articulo" ends at the
    // empty element and never reaches Articulo. "Cliente,cliente" gives two equal entries, of
    // which one is kept. "ZON" finds no profile because whole category names are compared, not
    // beginnings.
    const Caso casos[] = {
        {"Lista", &DatosGruposAnalisis::ListaCategoriasGAPerfil, "Cliente", "ZONA\r\nSECTOR\r\n"},
        {"Lista", &DatosGruposAnalisis::ListaCategoriasGAPerfil, "Cliente,Articulo",
         "FAMILIA\r\nZONA\r\nSECTOR\r\n"},
        {"Lista", &DatosGruposAnalisis::ListaCategoriasGAPerfil, "Cliente,,Articulo",
         "ZONA\r\nSECTOR\r\n"},
        {"Lista", &DatosGruposAnalisis::ListaCategoriasGAPerfil, "Cliente,cliente",
         "ZONA\r\nSECTOR\r\n"},
        {"Lista", &DatosGruposAnalisis::ListaCategoriasGAPerfil, "Nadie", ""},
        {"PorDefecto", &DatosGruposAnalisis::CategoriaGrupoPorDefecto, "Cliente", "ZONA"},
        {"PorDefecto", &DatosGruposAnalisis::CategoriaGrupoPorDefecto, "Nadie", ""},
        {"Filtro", &DatosGruposAnalisis::FiltroGrupoAnalisis, "Cliente",
         "(CategoriaGrupo = 'ZONA') OR (CategoriaGrupo = 'SECTOR')"},
        {"Filtro", &DatosGruposAnalisis::FiltroGrupoAnalisis, "Vacio", "(CategoriaGrupo = '')"},
        {"Filtro", &DatosGruposAnalisis::FiltroGrupoAnalisis, "Raro",
         "(CategoriaGrupo = 'O''X') OR (CategoriaGrupo = 'Y')"},
        {"Perfil", &DatosGruposAnalisis::PerfilDeCategoria, "ZONA", "Cliente,Proveedor,"},
        {"Perfil", &DatosGruposAnalisis::PerfilDeCategoria, "ZON", ""},
        {"Tabla", &DatosGruposAnalisis::TablaDeCategoria, "ZONA", "CLIENTE,PROVEEDR,"},
        {"Tabla", &DatosGruposAnalisis::TablaDeCategoria, "TURNO", "PERSONAL,"},
        {"Tabla", &DatosGruposAnalisis::TablaDeCategoria, "O'X", "RARO,"},
        {"Clave", &DatosGruposAnalisis::CampoClaveDeCategoria, "TURNO", "CodigoOperario"},
        {"Clave", &DatosGruposAnalisis::CampoClaveDeCategoria, "FAMILIA", "Codigo"},
        {"Clave", &DatosGruposAnalisis::CampoClaveDeCategoria, "NINGUNA", "Codigo"},
    };
    for (const Caso &caso : casos) {
        EXPECT_EQ(caso.f(QString::fromUtf8(caso.argumento)), QString::fromUtf8(caso.esperado))
            << caso.rutina << "(" << caso.argumento << ")";
    }
}

// The groups of a record, with quotes in the key and in the group codes.
TEST_P(GruposAnalisisDb, GruposDeUnRegistro)
{
    grupo("O'B|1", "Z1");
    grupo("O'B|1", "S1");
    grupo("O'B|1", "O'1");
    grupo("A|2", "Z2");
    struct Caso
    {
        const char *categoria;
        const char *opciones;
        const char *esperado;
    };
    // ZONA alone answers O'1 and not Z1, the first in code order. Verbose orders by category
    // before group, so S1 moves ahead of O'1. Z2 appears nowhere, as it belongs to the key A|2.
    const Caso casos[] = {
        {"Todas", "", "O'1,S1,Z1"},
        {"ZONA", "", "O'1"},
        {"SECTOR", "", "S1"},
        {"FAMILIA", "", ""},
        {"Todas", "Verbose", "SECTOR|S1|Metal\r\nZONA|O'1|De O'Brien\r\nZONA|Z1|Norte"},
    };
    for (const Caso &caso : casos) {
        // The rows are stored under CLIGA while the call says dbo.CLIGA, so the owner prefix has
        // to be dropped before the search. No CLIGA record has this key: the routine works from
        // the key text alone.
        EXPECT_EQ(DatosGruposAnalisis::GrupoAnalisisDelDato(
                      QStringLiteral("dbo.CLIGA"), QString::fromLatin1(caso.categoria),
                      QStringLiteral("O'B|1"), QString::fromLatin1(caso.opciones)),
                  QString::fromUtf8(caso.esperado))
            << caso.categoria << " " << caso.opciones;
    }
}

// The last record is the last in the index's order, beyond any value a search near the "highest"
// one would stop at.
TEST_P(GruposAnalisisDb, UltimoRegistro)
{
    ejecutar({QStringLiteral("CREATE TABLE FECHAGA (Fecha DATETIME NOT NULL, Nota VARCHAR(10) "
                             "NULL, CONSTRAINT FECHAGA_Clave1 PRIMARY KEY (Fecha))"),
              QStringLiteral("INSERT INTO FECHAGA VALUES ('2024-01-01 00:00:00.000', 'antes')"),
              QStringLiteral("INSERT INTO FECHAGA VALUES ('9999-12-31 00:00:00.000', 'ultima')"),
              QStringLiteral("INSERT INTO CLIGA VALUES ('~~', 7, 'ultimo')"),
              QStringLiteral("INSERT INTO CLIGA VALUES ('{', 9, 'penultimo')")});
    // The expected record is the engine's own last in key order.
    struct Caso
    {
        const char *tabla;
        const char *ultimo;
    };
    // Where '~~' and '{' fall depends on the engine's collation, so the expected record is asked
    // of the engine instead of being written down. Both queries read the table's last column, the
    // one compared below.
    for (const Caso &caso :
         {Caso{"FECHAGA", "SELECT Nota FROM FECHAGA ORDER BY Fecha DESC"},
          Caso{"CLIGA", "SELECT Nombre FROM CLIGA ORDER BY Serie DESC, Numero DESC"}}) {
        TOKTTable &t = tabla(QString::fromLatin1(caso.tabla));
        t.First();
        DatosUtilidadesCampos::SituarCursorEnUltimoRegistro(t);
        EXPECT_EQ(t.Fields(t.FieldCount() - 1)->AsString(),
                  filas(QString::fromLatin1(caso.ultimo)).value(0))
            << caso.tabla;
    }
    // Fixes the date case to a known text, because the loop only compares one answer of the
    // database with another.
    EXPECT_EQ(filas(QStringLiteral("SELECT Nota FROM FECHAGA ORDER BY Fecha DESC")).value(0),
              QStringLiteral("ultima"));
}

// An account counts as a group while it has fewer digits than DigitosCuentas. With 8, "4300" and
// even the empty text are groups, whereas "43000001" with exactly 8 digits and "430000012" with 9
// are not.
TEST_P(GruposAnalisisDb, CuentasDeGrupo)
{
    // Must run before the row is inserted: without a configured length no account is a group, not
    // even the short one that is a group further down.
    EXPECT_FALSE(DatosUtilidadesCampos::EsGrupo(QStringLiteral("4300"))); // no PARACONT row
    ejecutar({QStringLiteral("INSERT INTO PARACONT (IdRegistro, DigitosCuentas) VALUES (1, 8)")});
    struct Caso
    {
        const char *cuenta;
        bool grupo;
    };
    for (const Caso &caso :
         {Caso{"4300", true}, Caso{"43000001", false}, Caso{"", true}, Caso{"430000012", false}})
        EXPECT_EQ(DatosUtilidadesCampos::EsGrupo(QString::fromLatin1(caso.cuenta)), caso.grupo)
            << caso.cuenta;
}

// The range test on both of its ways, for a customer profile of zones and sectors.
TEST_P(GruposAnalisisDb, CumpleCondicionesDeRango)
{
    db->execute(QStringLiteral("INSERT INTO PARAGENE (PerfilesCategoriasGA) VALUES (?)"),
                {QStringLiteral("Cliente=ZONA,SECTOR")});
    // Record 7 has a zone and a sector, 9 only a zone, O'7 a zone under a quoted key. Record 8 is
    // left out on purpose, to stand for one without groups.
    for (const auto &[clave, codigo] :
         {std::pair{"7", "Z1"}, {"7", "S1"}, {"9", "Z2"}, {"O'7", "Z1"}})
        db->execute(QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, "
                                   "GrupoAnalisis) VALUES ('CLIENTE', ?, ?)"),
                    {QString::fromLatin1(clave), QString::fromLatin1(codigo)});
    struct Caso
    {
        const char *clave;
        const char *rango;
        bool sql;    // the SQL way's answer
        bool filtro; // the filter's way
    };
    // The two ways part on empty bounds. For 9 with "SECTOR||S5", the SQL way passes a record
    // lacking that category, while the filter passes only one lacking groups altogether, and 9 has
    // Z2. For 7 with "ZONA|Z5|", the filter lets an empty to-group through, while the SQL way
    // compares Z1 with "" and fails. In "ZONA|Z1|Z2" plus "SECTOR|S1|S1", record 9 passes the
    // first line and fails the second, which settles the answer.
    const Caso casos[] = {
        {"7", "", true, true},
        {"7", "ZONA|Z1|Z1", true, true},
        {"7", "ZONA|Z2|Z9", false, false},
        {"9", "ZONA|Z1|Z2\r\nSECTOR|S1|S1", false, false},
        {"8", "ZONA||Z5", true, true},    // no group at all
        {"9", "SECTOR||S5", true, false}, // groups, none of the sector
        {"7", "ZONA|Z5|", false, true},   // an empty to-group
        {"7", "FAMILIA|F1|F2", true, true},
        {"7", "ZONA||", true, true},  // no bounds: does not count
        {"7", "ZON|A|B", true, true}, // not a category of the profile
        {"O'7", "ZONA|Z1|Z1", true, true},
        {"", "ZONA|Z1|Z1", false, false},
    };
    for (const Caso &caso : casos) {
        const QString rango = QString::fromLatin1(caso.rango);
        const QString clave = QString::fromLatin1(caso.clave);
        // "SQL" is no special word: any Origen other than "Filtro" takes this way.
        EXPECT_EQ(DatosGruposAnalisis::CumpleCondicionesRangoGA(
                      QStringLiteral("dbo.CLIENTE"), clave, rango, QStringLiteral("SQL")),
                  caso.sql)
            << "SQL " << caso.clave << " " << caso.rango;
        EXPECT_EQ(DatosGruposAnalisis::CumpleCondicionesRangoGA(
                      QStringLiteral("dbo.CLIENTE"), clave, rango, QStringLiteral("Filtro")),
                  caso.filtro)
            << "Filtro " << caso.clave << " " << caso.rango;
    }
}

// The JOIN and WHERE texts make a query that finds the records within the ranges.
TEST_P(GruposAnalisisDb, CondicionesSQLDeRango)
{
    // Gacli is not one of the profiles with a table name of its own, so its table is the name in
    // capitals, GACLI. Articulo leads to ARTICULO, which the connection list below does not name.
    db->execute(QStringLiteral("INSERT INTO PARAGENE (PerfilesCategoriasGA) VALUES (?)"),
                {QStringLiteral("Gacli=ZONA\r\nArticulo=SECTOR")});
    ejecutar({QStringLiteral("CREATE TABLE GACLI (Codigo VARCHAR(10) NOT NULL, Nombre VARCHAR(20) "
                             "NULL, CONSTRAINT GACLI_Clave1 PRIMARY KEY (Codigo))"),
              QStringLiteral("INSERT INTO GACLI VALUES ('1', 'uno')"),
              QStringLiteral("INSERT INTO GACLI VALUES ('2', 'dos')"),
              QStringLiteral("INSERT INTO GACLI VALUES ('3', 'tres')"),
              QStringLiteral("INSERT INTO GRANTAB VALUES ('GACLI', '1', 'Z1')"),
              QStringLiteral("INSERT INTO GRANTAB VALUES ('GACLI', '2', 'Z2')"),
              QStringLiteral("INSERT INTO GRANTAB VALUES ('GACLI', '3', 'O''1')")});
    // Filled beforehand to show that the routine replaces both texts, even when there is no range
    // to apply.
    QString join = QStringLiteral("previo");
    QString where = QStringLiteral("previo");
    DatosGruposAnalisis::AsignaCondicionesSQLGA(QString(), QStringLiteral("GACLI=C.Codigo"), join,
                                                where);
    EXPECT_TRUE(join.isEmpty() && where.isEmpty());

    // The sector line names no table of the list; the empty line does not count.
    DatosGruposAnalisis::AsignaCondicionesSQLGA(
        QStringLiteral("SECTOR||\r\nZONA|Z2|Z9\r\nSECTOR|S1|S2"),
        QStringLiteral("dbo.GACLI=C.Codigo"), join, where);
    // "SECTOR||" has no bound and takes no number, so the ZONA line is number 0 and gets TAB0. The
    // last line would be number 1, but its table is not in the list and so adds no TAB1.
    EXPECT_TRUE(
        join.startsWith(QStringLiteral("  JOIN dbo.GACLI TAB0     ON C.Codigo =  TAB0.Codigo "
                                       "JOIN GRANTAB GRT0")))
        << join.toStdString();
    // The owner prefix stays in the joined table's name but is dropped here, since GRANTAB holds
    // plain table names.
    EXPECT_TRUE(join.contains(QStringLiteral("GRT0.NombreTabla = 'GACLI'"))) << join.toStdString();
    EXPECT_FALSE(join.contains(QStringLiteral("TAB1"))) << join.toStdString();
    // The blanks at both ends are needed: the query below puts the text straight between WHERE and
    // ORDER BY. In the same way the JOIN text has to end in a blank.
    EXPECT_TRUE(where.startsWith(QStringLiteral(" (")) && where.endsWith(QStringLiteral(") ")))
        << where.toStdString();
    // The alias C must be the one used in the connection list, as the JOIN text refers to
    // C.Codigo. Of the groups Z1, Z2 and O'1 only Z2 lies from Z2 to Z9, which leaves record 2,
    // "dos".
    const ResultadoSentenciaSQL r = DatosSentencias::EjecutarSentenciaSQL(
        QStringLiteral("SELECT C.Nombre FROM GACLI C") + join + QStringLiteral("WHERE") + where +
            QStringLiteral("ORDER BY C.Nombre"),
        QStringLiteral("Database"));
    ASSERT_TRUE(r.Correcto) << r.Texto.toStdString();
    EXPECT_EQ(r.Texto, QStringLiteral("dos"));
}

// The stored range selections of a listing, one file per identification.
TEST_P(GruposAnalisisDb, SeleccionesDeRangosGuardadas)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    Servicios().PathBaseDatosGeneral = carpeta.path();
    const QString general = QStringLiteral("Listado de ventas");
    const QString etiqueta = QStringLiteral("Etiqueta Recepcion");
    // "Leer" is not a keyword; any action but the two known ones just reads. The file does not
    // exist yet, and that gives an empty text, not an error.
    EXPECT_EQ(
        DatosGruposAnalisis::GestionSeleccionRangos(general, QStringLiteral("Leer"), QString()),
        QString());
    EXPECT_EQ(DatosGruposAnalisis::GestionSeleccionRangos(general, QStringLiteral("Agregar"),
                                                          QStringLiteral("ZONA|Z1|Z2")),
              QStringLiteral("ZONA|Z1|Z2\r\n"));
    EXPECT_EQ(DatosGruposAnalisis::GestionSeleccionRangos(general, QStringLiteral("Agregar"),
                                                          QStringLiteral("SECTOR|O'1|")),
              QStringLiteral("ZONA|Z1|Z2\r\nSECTOR|O'1|\r\n"));
    // The label selection has its own file, so the two lines just added to the general one do not
    // show up here.
    EXPECT_EQ(
        DatosGruposAnalisis::GestionSeleccionRangos(etiqueta, QStringLiteral("Leer"), QString()),
        QString());
    EXPECT_TRUE(QFile::exists(carpeta.filePath(QStringLiteral("RANGOSTD.TXT"))));
    EXPECT_EQ(DatosGruposAnalisis::GestionSeleccionRangos(general, QStringLiteral("Inicializar"),
                                                          QString()),
              QString());
    EXPECT_EQ(
        DatosGruposAnalisis::GestionSeleccionRangos(general, QStringLiteral("Leer"), QString()),
        QString());
    // A folder that cannot be written: the lines are still given back.
    Servicios().PathBaseDatosGeneral = carpeta.filePath(QStringLiteral("no/existe"));
    // Nothing was ever stored for the label selection, so the answer is the added line alone.
    EXPECT_EQ(DatosGruposAnalisis::GestionSeleccionRangos(etiqueta, QStringLiteral("Agregar"),
                                                          QStringLiteral("A|1|2")),
              QStringLiteral("A|1|2\r\n"));
}

// Resetting the fields of a record being browsed puts it into editing.
TEST_P(GruposAnalisisDb, InicializaValoresDeCampos)
{
    TOKTTable &t = registros();
    // The first field moves the table from browsing to editing; the second is reset with the edit
    // already open and must not disturb it.
    for (const char *nombre : {"Nombre", "Numero"})
        DatosUtilidadesCampos::InicializaValorCampo(*t.FieldByName(QString::fromLatin1(nombre)));
    EXPECT_EQ(t.State(), plat::DataSetState::Edit);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Nombre"))->AsString(), QString());
    EXPECT_EQ(t.FieldByName(QStringLiteral("Numero"))->AsInteger(), 0);
    // Drops the edit, so the emptied key field never reaches the database.
    t.Cancel();
}

// The filter on calculated fields: every line is weighed by its field's type.
TEST_P(GruposAnalisisDb, FiltraCamposCalculados)
{
    // The table is never opened: the filter needs only the field definitions, and the values come
    // in the list passed to it.
    TOKTTable t(&form());
    t.AddField(QStringLiteral("Codigo"), plat::FieldType::String, plat::Field::Kind::Data, 10);
    t.AddField(QStringLiteral("Total"), plat::FieldType::Integer, plat::Field::Kind::Calculated, 0);
    t.AddField(QStringLiteral("Precio"), plat::FieldType::Float, plat::Field::Kind::Calculated, 0);
    t.AddField(QStringLiteral("Alta"), plat::FieldType::DateTime, plat::Field::Kind::Calculated, 0);
    t.AddField(QStringLiteral("Texto"), plat::FieldType::String, plat::Field::Kind::Calculated, 10);
    // One value for each calculated field, in the order they were added: Total 12, Precio 2.5,
    // Alta 5 March 2024, Texto "b". Codigo is a data field and has no place in the list.
    const QVariantList datos{12, 2.5, QVariant::fromValue(plat::DateTime::encodeDate(2024, 3, 5)),
                             QStringLiteral("b")};
    struct Caso
    {
        QStringList filtros;
        bool cumple;
    };
    // A filter is "field;operator;value", and all of them must hold. Field names ignore case,
    // numbers take a decimal comma and dates read day/month/year. "Total;>=;x" becomes 12 >= 0 and
    // passes. "Texto;<=;B" fails because "b" comes after "B" in code order. In the last but two,
    // Texto holds but Total is 12, not 0, so the whole answer is false.
    const Caso casos[] = {
        {{}, true},
        {{"TOTAL;>=;10", "total;<=;12"}, true},
        {{"Total;=;11"}, false},
        {{"Total;>=;x"}, true}, // an unreadable filter counts as 0
        {{"Precio;>=;2,5", "Precio;<=;2,6"}, true},
        {{"Alta;>=;01/03/2024", "Alta;<=;05/03/2024"}, true},
        {{"Alta;>=;06/03/2024"}, false},
        {{"Texto;>=;a", "Texto;<=;B"}, false}, // ordinal, with case
        {{"Texto;=;b", "Total;=;0", "Precio;>=;1"}, false},
        {{"Codigo;=;zz"}, true}, // not a calculated field
        {{"Texto;<>;b"}, false},
    };
    for (const Caso &caso : casos)
        EXPECT_EQ(DatosUtilidadesCampos::FiltrarCamposCalculadosOK(t, datos, caso.filtros),
                  caso.cumple)
            << caso.filtros.join(u' ').toStdString();
}

// Choosing a record's groups in the option picker: the record's own come marked; the chosen
// replace them all; a cancel keeps them.
TEST_P(GruposAnalisisDb, EligeYAsignaGrupos)
{
    // The categories offered come from the profile Proceso, whatever table the record belongs to.
    db->execute(QStringLiteral("INSERT INTO PARAGENE (PerfilesCategoriasGA) VALUES (?)"),
                {QStringLiteral("Proceso=ZONA,SECTOR")});
    grupo("O'B|1", "Z1");
    grupo("O'B|1", "S1");
    // A reference to the shared handler, so assigning to it changes what the routine calls. The
    // previous one is kept, because the function installed here refers to local variables and must
    // not outlive the test.
    auto &picker = HerramientasManejadores().SeleccionOpciones;
    const auto anterior = picker;
    QString ofrecido;
    QString respuesta;
    picker = [&](const QString &, const QString &datos) {
        ofrecido = datos;
        return respuesta;
    };
    struct Caso
    {
        const char *respuesta;
        const char *resultado;
        QStringList grupos;
    };
    // The cancelled round comes first and leaves S1 and Z1 in place. The second replaces them with
    // the codes taken from the middle of each chosen line. An empty answer is not a cancel: it
    // means nothing was chosen, and the record loses all its groups.
    const Caso casos[] = {
        {"Cancelar", "", {"O'B|1|S1", "O'B|1|Z1"}},
        {"ZONA - O'1 - De O'Brien\r\nZONA - Z2 - Sur", "O'1,Z2", {"O'B|1|O'1", "O'B|1|Z2"}},
        {"", "", {}},
    };
    for (const Caso &caso : casos) {
        respuesta = QString::fromUtf8(caso.respuesta);
        EXPECT_EQ(DatosGruposAnalisis::SeleccionarYAsignarGruposAnalisis(
                      QStringLiteral("CLIGA"), QStringLiteral("O'B|1"), QString()),
                  QString::fromUtf8(caso.resultado))
            << caso.respuesta;
        EXPECT_EQ(grupos(), caso.grupos) << caso.respuesta;
        // Looked at in the cancelled round, when the record still has S1 and Z1, so exactly those
        // two lines carry the "*" mark.
        if (respuesta.startsWith(QLatin1String("Cancelar"))) {
            EXPECT_EQ(ofrecido, QStringLiteral("*SECTOR - S1 - Metal\r\nZONA - O'1 - De O'Brien\r\n"
                                               "*ZONA - Z1 - Norte\r\nZONA - Z2 - Sur"));
        }
    }
    picker = anterior;
}

// Ctrl+I resets what the focused control shows: a data-aware control its field (the row goes
// into editing), a lookup combo its key, a plain edit its text, a plain picture its image.
TEST_P(GruposAnalisisDb, InicializaElCampoDeCadaControl)
{
    TOKTTable &t = registros();
    // Declared before the controls bound to it, so that it is destroyed after them.
    plat::DataSource fuente;
    fuente.SetDataSet(&t);
    plat::DBEdit nombre(nullptr);
    nombre.SetDataSource(&fuente);
    nombre.SetDataField(QStringLiteral("Nombre"));
    plat::DBLookupComboBox numero(nullptr);
    numero.SetDataSource(&fuente);
    numero.SetDataField(QStringLiteral("Numero"));
    QLineEdit libre(QStringLiteral("texto"));
    QLabel imagen;
    // A filled picture, so that the null pixmap expected at the end can only come from the reset.
    QPixmap pixmap(2, 2);
    pixmap.fill(Qt::blue);
    imagen.setPixmap(pixmap);

    DatosUtilidadesCampos::InicializaCampoControl(nombre);
    EXPECT_EQ(t.State(), plat::DataSetState::Edit);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Nombre"))->AsString(), QString());
    EXPECT_EQ(nombre.text(), QString());
    DatosUtilidadesCampos::InicializaCampoControl(numero);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Numero"))->AsInteger(), 0);
    EXPECT_EQ(numero.KeyValue(), QVariant(0));
    t.Cancel();
    // The old name returns once the edit is cancelled, which shows that the control follows its
    // field and did not merely have its own text cleared.
    EXPECT_EQ(nombre.text(), QStringLiteral("uno"));

    DatosUtilidadesCampos::InicializaCampoControl(libre);
    EXPECT_TRUE(libre.text().isEmpty());
    DatosUtilidadesCampos::InicializaCampoControl(imagen);
    EXPECT_TRUE(imagen.pixmap().isNull());
}
