#include "datamodule/registros_db_test_support.h"
#include "edicion_registros.h"

#include "dataset/field.h"

namespace {

// Order lines keyed by series, number and line; a key of seven fields; and lines whose line
// number and text are unique across documents, so that moving them can fail half way.
const QString kEdicionLineas = QStringLiteral(
    "CREATE TABLE LINPEDI (Serie VARCHAR(2) DEFAULT '' NOT NULL, Numero INT DEFAULT 0 NOT NULL, "
    "Linea SMALLINT DEFAULT 0 NOT NULL, Articulo VARCHAR(20) DEFAULT '' NULL, HoraEntrega "
    "DATETIME NULL, CONSTRAINT LINPEDI_Clave1 PRIMARY KEY (Serie, Numero, Linea))");
const QString kEdicionSiete = QStringLiteral(
    "CREATE TABLE SIETE (A INT NOT NULL, B INT NOT NULL, C INT NOT NULL, D INT NOT NULL, E INT "
    "NOT NULL, F INT NOT NULL, G INT NOT NULL, Texto VARCHAR(10) NULL, CONSTRAINT SIETE_Clave1 "
    "PRIMARY KEY (A, B, C, D, E, F, G))");
const QString kEdicionSinCuatro = QStringLiteral(
    "CREATE TABLE LINSIN4 (Numero INT NOT NULL, Linea INT NOT NULL, Texto VARCHAR(10) NULL, "
    "CONSTRAINT LINSIN4_Clave1 PRIMARY KEY (Numero, Linea))");
const QString kEdicionSinCuatroIndice =
    QStringLiteral("CREATE UNIQUE INDEX LINSIN4_Clave2 ON LINSIN4 (Linea, Texto)");

} // namespace

class EdicionRegistrosDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({kEdicionLineas, kEdicionSiete, kEdicionSinCuatro, kEdicionSinCuatroIndice,
                  QStringLiteral("INSERT INTO LINPEDI (Serie, Numero, Linea, Articulo) VALUES "
                                 "('A', 1027, 1, 'uno')"),
                  QStringLiteral("INSERT INTO LINPEDI (Serie, Numero, Linea, Articulo) VALUES "
                                 "('A', 1027, 2, 'dos')"),
                  QStringLiteral("INSERT INTO LINPEDI (Serie, Numero, Linea, Articulo) VALUES "
                                 "('A', 1027, 3, 'tres')"),
                  QStringLiteral("INSERT INTO LINPEDI (Serie, Numero, Linea, Articulo) VALUES "
                                 "('A', 1028, 2, 'otro')"),
                  QStringLiteral("INSERT INTO SIETE VALUES (1, 2, 3, 4, 5, 6, 7, 'x')")});
    }

    QStringList lineas()
    {
        return filas(QStringLiteral(
            "SELECT Serie, Numero, Linea, Articulo FROM LINPEDI ORDER BY Serie, Numero, Linea"));
    }
};
INSTANTIATE_FOR_ENGINES(EdicionRegistrosDb);

TEST_P(EdicionRegistrosDb, EditarPorClave)
{
    TOKTTable &t = tabla(QStringLiteral("LINPEDI"));
    struct Caso
    {
        const char *posicion;
        const char *campos;
        const char *valores;
        bool esperado;
        const char *articulo; // of line A/1027/2 afterwards
    };
    const Caso casos[] = {
        {"A;1027;2;", "Articulo", "nuevo;", true, "nuevo"},
        // Nothing to do.
        {"", "Articulo", "x", true, "nuevo"},
        {"A;1027;2;", "", "x", true, "nuevo"},
        // A key that no record has: nothing changes, and the caller learns it.
        {"A;1027;9;", "Articulo", "x", false, "nuevo"},
        {"B;1;1;", "Articulo", "x", false, "nuevo"},
        // A field the table lacks: the change is cancelled.
        {"A;1027;2;", "Articulo;NoExiste", "y;z", false, "nuevo"},
        // A value holding a quote is stored as it is.
        {"A;1027;2;", "Articulo", "O'Neil", true, "O'Neil"},
    };
    for (const Caso &caso : casos) {
        EXPECT_EQ(DatosEdicionRegistros::EditarRegistro(t, QString::fromUtf8(caso.posicion),
                                                        QString::fromUtf8(caso.campos),
                                                        QString::fromUtf8(caso.valores)),
                  caso.esperado)
            << caso.posicion << " " << caso.campos;
        EXPECT_EQ(filas(QStringLiteral("SELECT Articulo FROM LINPEDI WHERE Serie = 'A' AND "
                                       "Numero = 1027 AND Linea = 2")),
                  QStringList{QString::fromUtf8(caso.articulo)})
            << caso.posicion;
    }
    // A time field takes its text as a time.
    EXPECT_TRUE(DatosEdicionRegistros::EditarRegistroSinTabla(
        QStringLiteral("LINPEDI"), QStringLiteral("A;1027;1;"), QStringLiteral("HoraEntrega"),
        QStringLiteral("8:5")));
    TOKTTable &otra = tabla(QStringLiteral("LINPEDI"));
    ASSERT_TRUE(otra.FindKey({QStringLiteral("A"), 1027, 1}));
    EXPECT_EQ(otra.FieldByName(QStringLiteral("HoraEntrega"))->AsDateTime().time(), QTime(8, 5));

    // A key of seven fields is never looked up: false, nothing changed or deleted.
    TOKTTable &siete = tabla(QStringLiteral("SIETE"));
    EXPECT_FALSE(DatosEdicionRegistros::EditarRegistro(
        siete, QStringLiteral("1;2;3;4;5;6;7;"), QStringLiteral("Texto"), QStringLiteral("y")));
    EXPECT_FALSE(DatosEdicionRegistros::EliminarRegistro(siete, QStringLiteral("1;2;3;4;5;6;7;")));
    EXPECT_EQ(filas(QStringLiteral("SELECT Texto FROM SIETE")), QStringList{QStringLiteral("x")});
}

TEST_P(EdicionRegistrosDb, EliminarPorClave)
{
    TOKTTable &t = tabla(QStringLiteral("LINPEDI"));
    EXPECT_TRUE(
        DatosEdicionRegistros::EliminarRegistro(t, QStringLiteral("A;1027;9;"))); // none: done
    EXPECT_TRUE(DatosEdicionRegistros::EliminarRegistro(t, QString()));
    EXPECT_TRUE(DatosEdicionRegistros::EliminarRegistroSinTabla(QStringLiteral("LINPEDI"),
                                                                QStringLiteral("A;1027;2;")));
    EXPECT_EQ(lineas(),
              (QStringList{QStringLiteral("A|1027|1|uno"), QStringLiteral("A|1027|3|tres"),
                           QStringLiteral("A|1028|2|otro")}));
}

// The gap before line 2 of order A/1027: lines 2 and 3 move up one, the other order's line 2
// stays, and no number is ever held twice.
TEST_P(EdicionRegistrosDb, InsertarLineaAbreHueco)
{
    TOKTTable &t = tabla(QStringLiteral("LINPEDI"));
    ASSERT_TRUE(t.FindKey({QStringLiteral("A"), 1027, 2}));
    EXPECT_TRUE(DatosEdicionRegistros::InsertaLineaTablaOK(t, t.GetBookmark()));
    EXPECT_EQ(lineas(),
              (QStringList{QStringLiteral("A|1027|1|uno"), QStringLiteral("A|1027|3|dos"),
                           QStringLiteral("A|1027|4|tres"), QStringLiteral("A|1028|2|otro")}));
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    // A bookmark of no line moves nothing.
    const QStringList antes = lineas();
    EXPECT_FALSE(DatosEdicionRegistros::InsertaLineaTablaOK(t, QByteArray()));
    EXPECT_EQ(lineas(), antes);
}

// A move refused half way (line 5 becomes 6, then line 3 may not become 4: another document's
// line 4 has its text) leaves every line where it was, and says so.
TEST_P(EdicionRegistrosDb, InsertarLineaFallidaNoMueveNada)
{
    ejecutar({QStringLiteral("INSERT INTO LINSIN4 VALUES (7, 1, 'a')"),
              QStringLiteral("INSERT INTO LINSIN4 VALUES (7, 2, 'b')"),
              QStringLiteral("INSERT INTO LINSIN4 VALUES (7, 3, 'c')"),
              QStringLiteral("INSERT INTO LINSIN4 VALUES (7, 5, 'e')"),
              QStringLiteral("INSERT INTO LINSIN4 VALUES (8, 4, 'c')")});
    const QString lectura =
        QStringLiteral("SELECT Numero, Linea, Texto FROM LINSIN4 ORDER BY Numero, Linea");
    const QStringList antes = filas(lectura);
    TOKTTable &t = tabla(QStringLiteral("LINSIN4"));
    ASSERT_TRUE(t.FindKey({7, 2}));
    EXPECT_FALSE(DatosEdicionRegistros::InsertaLineaTablaOK(t, t.GetBookmark()));
    EXPECT_EQ(filas(lectura), antes);
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.front().startsWith(
        QStringLiteral("¡ Se ha producido un error insertando la línea !")));
}

TEST_P(EdicionRegistrosDb, EliminacionMultiple)
{
    TOKTTable &t = tabla(QStringLiteral("LINPEDI"));
    t.SetRange(QVariantList{QStringLiteral("A"), 1027}, QVariantList{QStringLiteral("A"), 1027});

    // Declining any question deletes nothing and answers true.
    for (int si = 0; si < 3; ++si) {
        for (int i = 0; i < si; ++i)
            presentador->answerQuestion(true);
        presentador->answerQuestion(false);
        EXPECT_TRUE(modulo->EliminacionMultipleRegistros(t, QStringLiteral("¿Seguro?")));
        EXPECT_EQ(lineas().size(), 4);
    }
    EXPECT_TRUE(presentador->allAnswersUsed());

    // A record that refuses to go is passed over; the others go and the incidents are offered.
    t.SetBeforeDelete([](plat::DataSet &datos) {
        if (datos.FieldByName(QStringLiteral("Linea"))->AsInteger() == 2)
            throw plat::DatabaseError(QStringLiteral("la línea 2 está facturada"));
    });
    presentador->clear();
    for (int i = 0; i < 3; ++i)
        presentador->answerQuestion(true);
    EXPECT_FALSE(modulo->EliminacionMultipleRegistros(t, QString()));
    EXPECT_FALSE(modulo->EsEliminacionMultiple);
    EXPECT_EQ(lineas(),
              (QStringList{QStringLiteral("A|1027|2|dos"), QStringLiteral("A|1028|2|otro")}));
    const QStringList informacion = presentador->texts(plat::Presenter::Kind::Information);
    ASSERT_EQ(informacion.size(), 1);
    EXPECT_TRUE(informacion.front().contains(QStringLiteral("la línea 2 está facturada")));
}
