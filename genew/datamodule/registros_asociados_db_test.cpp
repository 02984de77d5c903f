/*
 * Exercises the associated-row routines against real database engines, from the key text and
 * snapshots to the deletion of dependants. The fixture makes an order table with two orders plus
 * the seven shared tables, and the tests fill these with rows hung from one or both orders. A
 * table component is then placed on an order and handed to the routine, while results are read
 * back by SQL on the test's own connection. The second order and the unaffected tables show that
 * nothing else was touched.
 */
#include "datamodule/registros_db_test_support.h"
#include "registros_asociados.h"

#include "dataset/field.h"

namespace {

// The two key fields come first, so ClaveTextoRegistro gives "A|1027" for an order. Formula is
// outside the key and serves to hold a value with "=".
const QString kAsociadosCabecera = QStringLiteral(
    "CREATE TABLE CABPEDI (Serie VARCHAR(2) DEFAULT '' NOT NULL, Numero INT DEFAULT 0 NOT NULL, "
    "Formula VARCHAR(40) DEFAULT '' NULL, CONSTRAINT CABPEDI_Clave1 PRIMARY KEY (Serie, Numero))");

// The shared tables and, for each, a row of order A/1027 and a row of order A/1028.
const QStringList kAsociadosDependientes = {QStringLiteral("RESPDOC"),  QStringLiteral("DOCUTRON"),
                                            QStringLiteral("BLOBTAB"),  QStringLiteral("GRANTAB"),
                                            QStringLiteral("CONTACTO"), QStringLiteral("RELACION"),
                                            QStringLiteral("EXTRADATA")};

// Gives nine statements: two rows each for RESPDOC and RELACION and one for each of the other five
// tables. Pass the key without a last bar, since the second RESPDOC row adds it; the text goes
// straight into the SQL, so it must hold no quotes.
QStringList filasDependientes(const QString &clave)
{
    return {
        QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor) VALUES "
                       "('CABPEDI', '") +
            clave + QStringLiteral("', 1)"),
        QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor) VALUES "
                       "('CABPEDI', '") +
            clave + QStringLiteral("|', 1)"),
        QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre) VALUES "
                       "('CABPEDI', '") +
            clave + QStringLiteral("', 'd1')"),
        QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto) VALUES "
                       "('CABPEDI', '") +
            clave + QStringLiteral("', 'foto')"),
        QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES "
                       "('CABPEDI', '") +
            clave + QStringLiteral("', 'ZONA1')"),
        QStringLiteral("INSERT INTO CONTACTO (NombreTabla, CodigoTabla, Codigo) VALUES "
                       "('CABPEDI', '") +
            clave + QStringLiteral("', 1)"),
        QStringLiteral("INSERT INTO RELACION (NombreTablaA, ClaveTablaA, NombreTablaB, "
                       "ClaveTablaB) VALUES ('CABPEDI', '") +
            clave + QStringLiteral("', 'CLIENTE', '9')"),
        QStringLiteral("INSERT INTO RELACION (NombreTablaA, ClaveTablaA, NombreTablaB, "
                       "ClaveTablaB) VALUES ('CLIENTE', '8', 'CABPEDI', '") +
            clave + QStringLiteral("')"),
        QStringLiteral("INSERT INTO EXTRADATA (FKeyNombreTabla, FKeyClaveRegistro, Campo) VALUES "
                       "('CABPEDI', '") +
            clave + QStringLiteral("', 'Color')"),
    };
}

} // namespace

// Each test gets fresh tables and works on components the base class keeps until TearDown.
class RegistrosAsociadosDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Order 1027 has a formula containing "=", which the snapshot test needs; order 1028 is
        // the neighbour that must survive a deletion.
        ejecutar({kAsociadosCabecera,
                  QStringLiteral("INSERT INTO CABPEDI VALUES ('A', 1027, 'a=b')"),
                  QStringLiteral("INSERT INTO CABPEDI VALUES ('A', 1028, '')")});
        // Done after the base SetUp because the tables are made through the data module created
        // there.
        crearTablas(kAsociadosDependientes);
    }

    // The rows of every shared table, "table:count" for the order's two key forms.
    QStringList cuenta()
    {
        // The results follow the order of kAsociadosDependientes, so expected lists must be
        // written in that order.
        QStringList cuentas;
        for (const QString &nombre : kAsociadosDependientes) {
            // The key column has a different name in three of the tables: ClaveTablaA,
            // FKeyClaveRegistro and CodigoTabla.
            const bool relacion = nombre == QLatin1String("RELACION");
            const bool extra = nombre == QLatin1String("EXTRADATA");
            const QString columna = relacion ? QStringLiteral("ClaveTablaA")
                                    : extra  ? QStringLiteral("FKeyClaveRegistro")
                                    : nombre == QLatin1String("CONTACTO")
                                        ? QStringLiteral("CodigoTabla")
                                        : QStringLiteral("ClaveTabla");
            // The pattern takes in both orders and both key forms, so after deleting 1027 what is
            // counted belongs to 1028.
            QString sentencia = QStringLiteral("SELECT COUNT(*) FROM ") + nombre +
                                QStringLiteral(" WHERE ") + columna + QStringLiteral(" LIKE 'A|%'");
            // An order may stand on either side of a relation; the other side's keys in these
            // tests, "8" and "9", do not match the pattern.
            if (relacion)
                sentencia += QStringLiteral(" OR ClaveTablaB LIKE 'A|%'");
            cuentas.append(nombre + u':' + filas(sentencia).join(QString()));
        }
        return cuentas;
    }

    // Opens a new component on each call and leaves it on the order's record. The reference stays
    // good while the fixture holds its tables, and a key not found fails the test without stopping
    // it.
    TOKTTable &pedido(int numero)
    {
        TOKTTable &t = tabla(QStringLiteral("CABPEDI"));
        EXPECT_TRUE(t.FindKey({QStringLiteral("A"), numero}));
        return t;
    }
};
// Runs each TEST_P below once per engine.
INSTANTIATE_FOR_ENGINES(RegistrosAsociadosDb);

// A record with dependants in the seven tables loses them all (the responsibility row under
// both key forms, relations on either side); another record keeps its own.
TEST_P(RegistrosAsociadosDb, EliminaLosDependientesDeLasSieteTablas)
{
    // Eighteen rows go in, nine for each order.
    ejecutar(filasDependientes(QStringLiteral("A|1027")) +
             filasDependientes(QStringLiteral("A|1028")));
    EXPECT_TRUE(DatosRegistrosAsociados::EliminarRegistrosAsociados(pedido(1027)));
    // These are exactly the nine rows of 1028. One row too few would mean the deletion reached the
    // neighbour, one too many that a row of 1027 was left, for instance the key ending in "|" or
    // the relation on the B side.
    EXPECT_EQ(cuenta(), (QStringList{QStringLiteral("RESPDOC:2"), QStringLiteral("DOCUTRON:1"),
                                     QStringLiteral("BLOBTAB:1"), QStringLiteral("GRANTAB:1"),
                                     QStringLiteral("CONTACTO:1"), QStringLiteral("RELACION:2"),
                                     QStringLiteral("EXTRADATA:1")}));
    // Success must be silent: a warning here would mean a deletion failed or was reported by
    // mistake.
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    // Nothing left to delete: still true.
    EXPECT_TRUE(DatosRegistrosAsociados::EliminarRegistrosAsociados(pedido(1027)));
}

// A deletion that fails half way (the contacts table cannot be read as expected) leaves every
// shared table as it was, and says which kind of row was not deleted.
TEST_P(RegistrosAsociadosDb, FalloAMitadDejaTodasLasTablasComoEstaban)
{
    ejecutar(filasDependientes(QStringLiteral("A|1027")));
    // The table is replaced, not just dropped, because a missing table is skipped as having no
    // rows. Without the CodigoTabla column the deletion fails with another kind of error.
    ejecutar({QStringLiteral("DROP TABLE CONTACTO"),
              QStringLiteral("CREATE TABLE CONTACTO (NombreTabla VARCHAR(30) NOT NULL, "
                             "CodigoTablaVieja VARCHAR(136) NOT NULL)")});
    db->execute(QStringLiteral("INSERT INTO CONTACTO VALUES ('CABPEDI', 'A|1027')"));
    EXPECT_FALSE(DatosRegistrosAsociados::EliminarRegistrosAsociados(pedido(1027)));
    // CONTACTO is fifth in the deletion order, so the rows of RESPDOC, DOCUTRON, BLOBTAB and
    // GRANTAB had already been deleted when it failed. Their full counts show that the transaction
    // was undone.
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM RESPDOC")), QStringList{"2"});
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM DOCUTRON")), QStringList{"1"});
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM BLOBTAB")), QStringList{"1"});
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM GRANTAB")), QStringList{"1"});
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM CONTACTO")), QStringList{"1"});
    // RELACION and EXTRADATA come after the failure, so their rows were not reached.
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM RELACION")), QStringList{"2"});
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM EXTRADATA")), QStringList{"1"});
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    // One failure gives one warning. The check is fatal because front() below needs an element.
    ASSERT_EQ(avisos.size(), 1);
    // Only the start is compared, as the reason after "Motivo: " is the error text of each engine.
    EXPECT_TRUE(avisos.front().startsWith(
        QStringLiteral("El registro de Contactos asociado a la tabla CABPEDI con clave A|1027 "
                       "no ha sido eliminado. Motivo: ")))
        << avisos.front().toStdString();
}

TEST_P(RegistrosAsociadosDb, MirarResponsabilidad)
{
    // The two orders cover the two stored forms: 1027 without the last bar, 1028 only with it.
    // Both name operator 3 as the one in RealizadoPor.
    ejecutar({QStringLiteral("CREATE TABLE OPERARIO (Codigo SMALLINT NOT NULL, Nombre "
                             "VARCHAR(40) NULL, CONSTRAINT OPERARIO_Clave1 PRIMARY KEY (Codigo))"),
              QStringLiteral("INSERT INTO OPERARIO VALUES (3, 'Ana')"),
              QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor, "
                             "FechaRealizacion) VALUES ('CABPEDI', 'A|1027', 3, "
                             "'2024-03-05 00:00:00.000')"),
              QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor) VALUES "
                             "('CABPEDI', 'A|1028|', 3)")});
    // Mixes a date column, a name looked up in OPERARIO and a column the inserts leave out, in an
    // order unlike the table's, to show that values follow the request.
    const QString campos = QStringLiteral("FechaRealizacion;NombreRealizadoPor;AprobadoPor");
    struct Caso
    {
        const char *clave;
        QVariant esperado;
    };
    // "A|1027|" finds its row at the first try, with the bar removed; "A|1028|" finds it at the
    // second, with the key as given.
    const Caso casos[] = {
        {"A|1027",
         QVariantList{QStringLiteral("05/03/2024"), QStringLiteral("Ana"), QStringLiteral("0")}},
        {"A|1027|",
         QVariantList{QStringLiteral("05/03/2024"), QStringLiteral("Ana"), QStringLiteral("0")}},
        // The columns not written hold their defaults.
        {"A|1028|",
         QVariantList{QStringLiteral("30/12/1899"), QStringLiteral("Ana"), QStringLiteral("0")}},
        {"A|1028", QVariant()}, // stored only with the last "|"
        {"A|9", QVariant()},
    };
    for (const Caso &caso : casos) {
        // The prefix "dbo." checks that the table name is reduced to the stored "CABPEDI" before
        // the search.
        const QVariant visto = DatosRegistrosAsociados::MirarRegistroResponsabilidad(
            QStringLiteral("dbo.CABPEDI"), QString::fromLatin1(caso.clave), campos);
        // Nullness is compared apart because a null answer and an empty list both turn into an
        // empty string list.
        EXPECT_EQ(visto.isNull(), caso.esperado.isNull()) << caso.clave;
        EXPECT_EQ(visto.toStringList(), caso.esperado.toStringList()) << caso.clave;
    }
    // Every column, then the three names.
    const QVariantList todo = DatosRegistrosAsociados::MirarRegistroResponsabilidad(
                                  QStringLiteral("CABPEDI"), QStringLiteral("A|1027"))
                                  .toList();
    // Guards the positions read below, counted from the end of the list.
    ASSERT_GE(todo.size(), 3);
    // NombreTabla starts with "Nombre" but is a real column, so it must give its own value and not
    // be taken for an operator's name.
    EXPECT_EQ(todo.front(), QVariant(QStringLiteral("CABPEDI")));
    // Third from the end is NombreRealizadoPor, followed by the names for AprobadoPor and
    // RegistradoPor.
    EXPECT_EQ(todo.at(todo.size() - 3), QVariant(QStringLiteral("Ana")));
}

// The snapshot taken when editing starts tells later what changed; a value holding "=" is
// compared and given back whole.
TEST_P(RegistrosAsociadosDb, ValoresAnterioresDeUnRegistro)
{
    TOKTTable &t = pedido(1027);
    EXPECT_EQ(DatosRegistrosAsociados::ClaveTextoRegistro(t), QStringLiteral("A|1027"));
    // Taken before Edit, so it holds the values as stored.
    const QVariant antes = DatosRegistrosAsociados::GuardaValoresAnterioresRegistro(t);
    EXPECT_EQ(antes, QVariant(QVariantList{QStringLiteral("Serie=A"), QStringLiteral("Numero=1027"),
                                           QStringLiteral("Formula=a=b")}));
    // The name is given in lower case to show that case does not matter, and the value keeps its
    // second "=".
    EXPECT_EQ(DatosRegistrosAsociados::ValorAnteriorCampo(QStringLiteral("formula"), antes),
              QStringLiteral("a=b"));
    EXPECT_EQ(DatosRegistrosAsociados::ValorAnteriorCampo(QStringLiteral("NoExiste"), antes),
              QString());
    EXPECT_EQ(DatosRegistrosAsociados::ValorAnteriorCampo(QStringLiteral("Serie"), QVariant()),
              QString());
    // With no edit yet, the same component must match its own snapshot.
    EXPECT_FALSE(
        DatosRegistrosAsociados::HaCambiadoValorCampo(t, QStringLiteral("Formula;Serie"), antes));

    // The new value is compared while the edit is still open; nothing has to be posted for the
    // change to be seen.
    t.Edit();
    t.FieldByName(QStringLiteral("Formula"))->SetAsString(QStringLiteral("a=c"));
    EXPECT_TRUE(DatosRegistrosAsociados::HaCambiadoValorCampo(t, QStringLiteral("FORMULA"), antes));
    // Only the fields asked for count: Formula has changed, but Serie and Numero have not.
    EXPECT_FALSE(
        DatosRegistrosAsociados::HaCambiadoValorCampo(t, QStringLiteral("Serie;Numero"), antes));
    // Serie is unchanged, so the true answer comes from the missing snapshot alone.
    EXPECT_TRUE(
        DatosRegistrosAsociados::HaCambiadoValorCampo(t, QStringLiteral("Serie"), QVariant()));
    // A number is neither a missing snapshot nor a list of values, and is answered as unchanged.
    EXPECT_FALSE(
        DatosRegistrosAsociados::HaCambiadoValorCampo(t, QStringLiteral("Serie"), QVariant(5)));
    // Drops the edit of Formula before the insert starts, so the next check does not depend on it.
    t.Cancel();
    t.Append();
    // The snapshot is valid here, so it is the insert state that decides.
    EXPECT_TRUE(DatosRegistrosAsociados::HaCambiadoValorCampo(t, QStringLiteral("Serie"), antes));
    // Leaves the insert unposted, so no third order is written.
    t.Cancel();
}
