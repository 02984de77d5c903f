/*
 * Runs the document copy and the copying of single values against a database and reads the rows
 * back to judge them. SetUp stores order A/1027 with three lines, a line of another order and two
 * responsibility rows. cabecera() and lineasPedido() then place the tables as the copy needs them,
 * and pedido() and responsabilidad() turn stored rows into text lists. A copy is right when its
 * list equals the one taken from the original beforehand. Prompts and warnings go through the
 * presenter of the base fixture, which is given its answers before the call and asked afterwards
 * what it showed.
 */
#include "datamodule/registros_db_test_support.h"
#include "duplicacion_registros.h"

#include "common/valores_servicios.h"
#include "data/query.h"

#include "base/errors.h"
#include "dataset/field.h"

namespace {

const QString kDuplicacionCabecera = QStringLiteral(
    "CREATE TABLE CABPEDI (Serie VARCHAR(2) DEFAULT '' NOT NULL, Numero INT DEFAULT 0 NOT NULL, "
    "Cliente VARCHAR(20) DEFAULT '' NULL, Notas VARCHAR(60) DEFAULT '' NULL, Fecha DATETIME "
    "NULL, CONSTRAINT CABPEDI_Clave1 PRIMARY KEY (Serie, Numero))");
// The key starts with the header's two key fields and ends with the line number, the order the
// copy relies on when it replaces the first fields and keeps Linea.
const QString kDuplicacionLineas = QStringLiteral(
    "CREATE TABLE LINPEDI (Serie VARCHAR(2) DEFAULT '' NOT NULL, Numero INT DEFAULT 0 NOT NULL, "
    "Linea SMALLINT DEFAULT 0 NOT NULL, Articulo VARCHAR(20) DEFAULT '' NULL, Cantidad "
    "DECIMAL(12,4) DEFAULT 0 NULL, CONSTRAINT LINPEDI_Clave1 PRIMARY KEY (Serie, Numero, Linea))");
// A value that an INSERT written as text would break on, and one that would change it.
const QString kDuplicacionNotas = QStringLiteral("O'Neil'); DELETE FROM LINPEDI; --");

} // namespace

class DuplicacionRegistrosDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // tested here before any statement uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({kDuplicacionCabecera, kDuplicacionLineas});
        crearTablas({QStringLiteral("RESPDOC")});
        // The notes are bound, not written into the statement, so their quotes and semicolons are
        // stored exactly and can be compared later with kDuplicacionNotas.
        db->execute(QStringLiteral("INSERT INTO CABPEDI (Serie, Numero, Cliente, Notas, Fecha) "
                                   "VALUES ('A', 1027, 'C1', ?, '2024-03-05 00:00:00.000')"),
                    {kDuplicacionNotas});
        ejecutar({QStringLiteral("INSERT INTO LINPEDI VALUES ('A', 1027, 1, 'uno', 1.5)"),
                  QStringLiteral("INSERT INTO LINPEDI VALUES ('A', 1027, 2, 'd''os', 2)"),
                  QStringLiteral("INSERT INTO LINPEDI VALUES ('A', 1027, 3, 'tres', 3.25)"),
                  QStringLiteral("INSERT INTO LINPEDI VALUES ('A', 1028, 1, 'otro', 9)"),
                  QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor, "
                                 "AprobadoPor) VALUES ('CABPEDI', 'A|1027', 5, 6)"),
                  QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor) "
                                 "VALUES ('LINPEDI', 'A|1027|2|', 7)")});
        // The RESPDOC rows are carried along only while this is on.
        Servicios().ResponsabilidadDocumentalActivada = true;
    }

    // The header stands on order A/1027, its lines table on that order's lines.
    TOKTTable &cabecera()
    {
        TOKTTable &t = tabla(QStringLiteral("CABPEDI"));
        // EXPECT is used because an ASSERT returns void and cannot stand in a function that
        // answers a reference.
        EXPECT_TRUE(t.FindKey({QStringLiteral("A"), 1027}));
        return t;
    }
    TOKTTable &lineasPedido()
    {
        TOKTTable &t = tabla(QStringLiteral("LINPEDI"));
        // Equal limits on the first two key fields leave the three lines of A/1027 in the range
        // and keep A/1028 out.
        t.SetRange(QVariantList{QStringLiteral("A"), 1027},
                   QVariantList{QStringLiteral("A"), 1027});
        return t;
    }

    // The header row comes first, then the lines by number, so the stored order gives 1 + 3 = 4
    // texts. Serie and Numero are left out on purpose: the list of a copy can then be equal to
    // that of its original. An order with lines but no header gives just its lines.
    QStringList pedido(const QString &serie, int numero)
    {
        const QString donde = QStringLiteral(" WHERE Serie = '") + serie +
                              QStringLiteral("' AND Numero = ") + QString::number(numero);
        return filas(QStringLiteral("SELECT Cliente, Notas FROM CABPEDI") + donde) +
               filas(QStringLiteral("SELECT Linea, Articulo, Cantidad FROM LINPEDI") + donde +
                     QStringLiteral(" ORDER BY Linea"));
    }
    // Columns are joined with "|", so a key text that itself ends in "|" shows a double bar:
    // 'A|1027|2|' with 7 reads "LINPEDI|A|1027|2||7".
    QStringList responsabilidad()
    {
        return filas(QStringLiteral("SELECT NombreTabla, ClaveTabla, RealizadoPor FROM RESPDOC "
                                    "ORDER BY NombreTabla, ClaveTabla"));
    }
};
INSTANTIATE_FOR_ENGINES(DuplicacionRegistrosDb);

// A header with three lines copied to a new number: every value as it was (the quotes and the
// statement inside the notes included), the line numbers kept, the responsibility carried over,
// and the header table standing on the copy.
TEST_P(DuplicacionRegistrosDb, CabeceraYTresLineasANuevoNumero)
{
    const QStringList original = pedido(QStringLiteral("A"), 1027);
    // Without this check two empty lists would compare as equal and the test would prove nothing.
    ASSERT_EQ(original.size(), 4);
    TOKTTable &cab = cabecera();
    TOKTTable &lin = lineasPedido();
    EXPECT_EQ(DatosDuplicacion::DuplicarCabecerasLineas(cab, &lin, QStringLiteral("A;1250")),
              QString());
    EXPECT_EQ(pedido(QStringLiteral("A"), 1250), original);
    EXPECT_EQ(pedido(QStringLiteral("A"), 1027), original);
    // The header table has moved to the copy, so the second copy below starts from A/1250, while
    // the lines table keeps its range on A/1027. Both hold the same values, so the same expected
    // list serves.
    EXPECT_EQ(cab.FieldByName(QStringLiteral("Numero"))->AsInteger(), 1250);
    EXPECT_EQ(responsabilidad(),
              (QStringList{QStringLiteral("CABPEDI|A|1027|5"), QStringLiteral("CABPEDI|A|1250|5"),
                           QStringLiteral("LINPEDI|A|1027|2||7"),
                           QStringLiteral("LINPEDI|A|1250|2||7")}));
    // With the whole key given in the call, nothing is asked and nothing is warned of.
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();

    // Asked for: the next number is proposed for both fields; the answers make the key.
    presentador->answerPrompt(QStringLiteral("B"));
    presentador->answerPrompt(QStringLiteral("7"));
    // The null entry in the list is passed over and the lines table after it is still copied.
    EXPECT_EQ(DatosDuplicacion::DuplicarCabecerasLineasX(cab, {nullptr, &lin}), QString());
    const auto &mostrado = presentador->shown();
    ASSERT_EQ(mostrado.size(), 2u);
    EXPECT_EQ(mostrado.at(0).text, QStringLiteral("Introduzca el nuevo Serie:"));
    EXPECT_EQ(mostrado.at(1).text, QStringLiteral("Introduzca el nuevo Numero:"));
    // 1250 is the highest number stored by now, so 1251 is proposed; the answer 7 replaces it.
    EXPECT_EQ(mostrado.at(1).value, QStringLiteral("1251"));
    EXPECT_EQ(pedido(QStringLiteral("B"), 7), original);
}

// Refused or cancelled keys: the warning, "Cancelada" and nothing written.
TEST_P(DuplicacionRegistrosDb, ClaveRechazada)
{
    struct Caso
    {
        const char *porDefecto;
        const char *aviso;
    };
    // "A" gives no second value, so Numero counts as empty. 1000000000 has ten digits, one over
    // the limit, and 0 and -3 fall below the range. The blank marker is refused for the integer
    // field, though the text field accepts it further down.
    const Caso casos[] = {
        {"A", "¡Debe introducir algún valor!"},
        {"A;1000000000", "¡El valor introducido es demasiado grande (el máximo es de 9 dígitos)!"},
        {"A;0", "¡ El valor debe estar entre 1 y 999999999 !"},
        {"A;-3", "¡ El valor debe estar entre 1 y 999999999 !"},
        {"A;$ValorEnBlanco$", "¡El valor introducido es demasiado grande (el máximo es de 9 "
                              "dígitos)!"},
    };
    TOKTTable &cab = cabecera();
    TOKTTable &lin = lineasPedido();
    const QStringList antes = filas(QStringLiteral("SELECT Serie, Numero FROM CABPEDI"));
    for (const Caso &caso : casos) {
        // Each case must see its own warning and not those of the case before.
        presentador->clear();
        EXPECT_EQ(DatosDuplicacion::DuplicarCabecerasLineas(cab, &lin,
                                                            QString::fromUtf8(caso.porDefecto)),
                  QStringLiteral("Cancelada"))
            << caso.porDefecto;
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
                  QStringList{QString::fromUtf8(caso.aviso)})
            << caso.porDefecto;
    }
    // A number that is not one reaches the caller.
    EXPECT_THROW(DatosDuplicacion::DuplicarCabecerasLineas(cab, &lin, QStringLiteral("A;12x")),
                 plat::ConversionError);
    // A blank text key field is a key like any other.
    EXPECT_EQ(
        DatosDuplicacion::DuplicarCabecerasLineas(cab, &lin, QStringLiteral("$ValorEnBlanco$;3")),
        QString());
    // Five refusals, one exception and one good copy add exactly one header, which shows that the
    // failed attempts wrote none.
    EXPECT_EQ(filas(QStringLiteral("SELECT Serie, Numero FROM CABPEDI")).size(), antes.size() + 1);
    EXPECT_EQ(pedido(QString(), 3).size(), 4);
}

// The series at its last number: the next number proposed does not fit, the user is told, and
// nothing is written.
TEST_P(DuplicacionRegistrosDb, SerieEnSuUltimoNumero)
{
    // Only the header is renumbered; its lines stay under 1027, which does no harm because this
    // test passes no line table.
    db->execute(QStringLiteral("UPDATE CABPEDI SET Numero = 999999999 WHERE Numero = 1027"));
    TOKTTable &cab = tabla(QStringLiteral("CABPEDI"));
    ASSERT_TRUE(cab.FindKey({QStringLiteral("A"), 999999999}));
    const QStringList antes = filas(QStringLiteral("SELECT Serie, Numero FROM CABPEDI"));
    presentador->answerPrompt(QStringLiteral("A"));
    presentador->answerPrompt(QStringLiteral("1000000000"));
    EXPECT_EQ(DatosDuplicacion::DuplicarCabecerasLineas(cab, nullptr), QStringLiteral("Cancelada"));
    // 999999999 + 1 is proposed as it is, with ten digits; the limit is applied to the answer and
    // not to the proposal.
    EXPECT_EQ(presentador->shown().at(1).value, QStringLiteral("1000000000"));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral(
                  "¡El valor introducido es demasiado grande (el máximo es de 9 dígitos)!")});
    EXPECT_EQ(filas(QStringLiteral("SELECT Serie, Numero FROM CABPEDI")), antes);
}

// The third line clashes with a row the new number already has: the copy is reported and no
// table keeps any part of it.
TEST_P(DuplicacionRegistrosDb, FalloAMitadNoDejaNada)
{
    db->execute(QStringLiteral("INSERT INTO LINPEDI VALUES ('A', 1300, 3, 'estorbo', 0)"));
    const QStringList cabeceras = filas(QStringLiteral("SELECT Serie, Numero FROM CABPEDI"));
    const QStringList respAntes = responsabilidad();
    TOKTTable &cab = cabecera();
    TOKTTable &lin = lineasPedido();
    const QString resultado =
        DatosDuplicacion::DuplicarCabecerasLineas(cab, &lin, QStringLiteral("A;1300"));
    EXPECT_TRUE(resultado.startsWith(QStringLiteral("Error: "))) << resultado.toStdString();
    EXPECT_EQ(filas(QStringLiteral("SELECT Serie, Numero FROM CABPEDI")), cabeceras);
    EXPECT_EQ(pedido(QStringLiteral("A"), 1300), QStringList{QStringLiteral("3|estorbo|0")});
    EXPECT_EQ(responsabilidad(), respAntes);
    const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(avisos.size(), 1);
    // The warning names the line by its original key, not by the key it was to get.
    EXPECT_TRUE(avisos.front().contains(QStringLiteral("A|1027|3")))
        << avisos.front().toStdString();
    // After a failure the header table still stands on the original, unlike after a good copy.
    EXPECT_EQ(cab.FieldByName(QStringLiteral("Numero"))->AsInteger(), 1027);
}

// The query forms have no table name or range of their own: the header's table comes from its
// SELECT, and the WHERE of the line query does the work SetRange does for tables.
TEST_P(DuplicacionRegistrosDb, ConsultasCabeceraYLineas)
{
    const QStringList original = pedido(QStringLiteral("A"), 1027);
    TOKTQuery cab(&form());
    cab.SetDatabaseName(catalogName);
    cab.SetSQL(QStringLiteral("SELECT * FROM CABPEDI WHERE Serie = 'A' AND Numero = 1027"));
    cab.Open();
    TOKTQuery lin(&form());
    lin.SetDatabaseName(catalogName);
    lin.SetSQL(QStringLiteral("SELECT * FROM LINPEDI WHERE Serie = 'A' AND Numero = 1027"));
    lin.Open();
    EXPECT_EQ(DatosDuplicacion::DuplicarCabecerasLineas(cab, &lin, QStringLiteral("C;5")),
              QString());
    EXPECT_EQ(pedido(QStringLiteral("C"), 5), original);
    // The query family keeps the last "|" of the header's key texts.
    EXPECT_TRUE(responsabilidad().contains(QStringLiteral("CABPEDI|C|5||5")));
    EXPECT_TRUE(responsabilidad().contains(QStringLiteral("LINPEDI|C|5|2||7")));
}

// The target must already be in insert or edit state. The new record gets its own key first, and
// the copied values must leave that key alone.
TEST_P(DuplicacionRegistrosDb, ValoresDeOtroRegistro)
{
    TOKTTable &cab = tabla(QStringLiteral("CABPEDI"));
    cab.Append();
    cab.FieldByName(QStringLiteral("Serie"))->SetAsString(QStringLiteral("Z"));
    cab.FieldByName(QStringLiteral("Numero"))->SetAsInteger(1);
    DatosDuplicacion::AgregarConDuplicacion(cab, QStringLiteral("A;1027;"));
    EXPECT_EQ(cab.FieldByName(QStringLiteral("Notas"))->AsString(), kDuplicacionNotas);
    EXPECT_EQ(cab.FieldByName(QStringLiteral("Serie"))->AsString(), QStringLiteral("Z"));
    // A record that does not exist leaves the field as it is.
    cab.FieldByName(QStringLiteral("Cliente"))->SetAsString(QStringLiteral("mio"));
    DatosDuplicacion::DuplicarValorCampo(cab, QStringLiteral("Cliente"), QStringLiteral("A;9;"));
    EXPECT_EQ(cab.FieldByName(QStringLiteral("Cliente"))->AsString(), QStringLiteral("mio"));
    DatosDuplicacion::DuplicarValorCampo(cab, QStringLiteral("Cliente"), QStringLiteral("A;1027;"));
    EXPECT_EQ(cab.FieldByName(QStringLiteral("Cliente"))->AsString(), QStringLiteral("C1"));
    // The record Z/1 was never meant to be stored, so the insertion is dropped.
    cab.Cancel();

    TOKTQuery consulta(&form());
    consulta.SetDatabaseName(catalogName);
    consulta.SetSQL(QStringLiteral("SELECT * FROM CABPEDI WHERE Numero = 1027"));
    consulta.SetRequestLive(true);
    consulta.Open();
    consulta.Edit();
    // The query edits the very record it copies from, so the note is changed first; only then does
    // its return to the stored text show that the copy took place.
    consulta.FieldByName(QStringLiteral("Notas"))->SetAsString(QStringLiteral("cambiada"));
    DatosDuplicacion::AgregarConDuplicacion(consulta, QStringLiteral("A;1027;"));
    EXPECT_EQ(consulta.FieldByName(QStringLiteral("Notas"))->AsString(), kDuplicacionNotas);
    consulta.Cancel();
}
