/*
 * Tests the capture parameters from the inside out: the filter condition, then the whole text of
 * keys and values that may hold such a filter, then the dialog that edits the text. The first two
 * tests are tables whose rows carry an input and what is expected of it, a null pointer marking
 * which outcome is meant. The filter test passes its own column list, while the text check takes
 * none. The dialog test is one sequence on one object, so its later expectations depend on the
 * edits made before them.
 */
#include "parametros_captura.h"

#include "testing/test_support.h"

#include <QComboBox>
#include <QTableWidget>

namespace parametros_captura_test {

// Spelled as the answers must spell them: "codigo='CORTE'" comes back as "Codigo = 'CORTE'".
// "Precio" has to stay out of this list, since a row below expects it to be refused.
const QStringList kColumnas = {QStringLiteral("Codigo"), QStringLiteral("Descripcion"),
                               QStringLiteral("TarifaCVS"), QStringLiteral("CodigoCalendario"),
                               QStringLiteral("ModoTrabajo")};

} // namespace parametros_captura_test

using namespace parametros_captura_test;

// Each filter as written in the parameters: the condition that reaches the statement, or the
// reason it is refused. Nothing the grammar does not know passes, however it is disguised.
TEST(FiltroCentroProceso, Gramatica)
{
    // The accepted rows also fix how the answer is rewritten: "!=" becomes "<>", "and" becomes
    // "AND", square brackets and the "PROCESO." prefix go, and an IN list gets one space after
    // each comma. An empty condicion is not a null one, so a blank filter must be accepted and
    // come back empty.
    const struct
    {
        const char *filtro;
        const char *condicion; // nullptr: refused
        // Must be set in a refused row: a null pointer would become an empty text, which every
        // reason contains, and the row would no longer check the reason.
        const char *motivo;    // part of the reason when refused
    } casos[] = {
        {"", "", nullptr},
        {"   ", "", nullptr},
        {"Codigo = 'CORTE'", "Codigo = 'CORTE'", nullptr},
        {"codigo='CORTE'", "Codigo = 'CORTE'", nullptr},
        {"PROCESO.Codigo <> 'X'", "Codigo <> 'X'", nullptr},
        {"[Descripcion] LIKE 'Sold%'", "Descripcion LIKE 'Sold%'", nullptr},
        {"Descripcion NOT LIKE '%láser%'", "Descripcion NOT LIKE '%láser%'", nullptr},
        {"TarifaCVS >= 10.5 AND TarifaCVS < 20", "TarifaCVS >= 10.5 AND TarifaCVS < 20", nullptr},
        {"TarifaCVS > -1", "TarifaCVS > -1", nullptr},
        {"Codigo != 'A'", "Codigo <> 'A'", nullptr},
        {"Codigo IN ('A', 'B','C')", "Codigo IN ('A', 'B', 'C')", nullptr},
        {"Codigo NOT IN ('A')", "Codigo NOT IN ('A')", nullptr},
        {"CodigoCalendario BETWEEN 1 AND 3", "CodigoCalendario BETWEEN 1 AND 3", nullptr},
        {"ModoTrabajo IS NULL OR ModoTrabajo IS NOT NULL",
         "ModoTrabajo IS NULL OR ModoTrabajo IS NOT NULL", nullptr},
        {"NOT (Codigo = 'A' OR Codigo = 'B') and TarifaCVS = 0",
         "NOT (Codigo = 'A' OR Codigo = 'B') AND TarifaCVS = 0", nullptr},
        {"Descripcion = 'O''Brien'", "Descripcion = 'O''Brien'", nullptr},
        // A quote inside a text stays inside it, doubled again.
        {"Descripcion = 'x'' OR 1=1 --'", "Descripcion = 'x'' OR 1=1 --'", nullptr},
        // Unknown columns and keywords.
        {"Precio = 1", nullptr, "\"Precio\" no es una columna de PROCESO"},
        {"OPERARIO.Codigo = 1", nullptr, "no es una columna de PROCESO"},
        {"1 = 1", nullptr, "se esperaba una columna"},
        // Injections.
        {"Codigo = 'A'; DROP TABLE PROCESO", nullptr, "el carácter \";\" no se admite"},
        {"Codigo = 'A' -- comentario", nullptr, "no se admite"},
        {"Codigo = 'A' /* x */", nullptr, "no se admite"},
        {"Codigo = 'A' OR 1=1", nullptr, "se esperaba una columna"},
        {"Codigo IN (SELECT Codigo FROM OPERARIO)", nullptr, "se esperaba un valor"},
        {"Codigo = CHAR(65)", nullptr, "se esperaba un valor"},
        {"Codigo = Descripcion", nullptr, "se esperaba un valor"},
        {"Codigo = 'A' UNION SELECT 1", nullptr, "sobra \"UNION\""},
        {"Codigo = 'sin cerrar", nullptr, "no está cerrado"},
        {"Codigo = 1e5", nullptr, "no es válido"},
        {"(Codigo = 'A'", nullptr, "se esperaba \")\""},
        {"Codigo =", nullptr, "incompleta"},
        {"Codigo", nullptr, "falta la comparación"},
        {"Codigo LIKE 5", nullptr, "LIKE necesita un texto"},
    };
    for (const auto &caso : casos) {
        QString motivo;
        const std::optional<QString> condicion =
            CondicionFiltroCentroProceso(QString::fromUtf8(caso.filtro), kColumnas, motivo);
        if (caso.condicion) {
            // The value is dereferenced on the next line, so a refusal has to end the test here;
            // the rows after it are then not run.
            ASSERT_TRUE(condicion.has_value()) << caso.filtro << ": " << motivo.toStdString();
            EXPECT_EQ(*condicion, QString::fromUtf8(caso.condicion)) << caso.filtro;
        } else {
            // The answer is dereferenced in the message alone, which is built just when the
            // expectation fails, that is, when there is an answer.
            EXPECT_FALSE(condicion.has_value())
                << caso.filtro << " -> " << condicion->toStdString();
            EXPECT_TRUE(motivo.contains(QString::fromUtf8(caso.motivo)))
                << caso.filtro << ": " << motivo.toStdString();
        }
    }
    // Nesting without end is refused, not followed down the stack.
    QString motivo;
    // Forty brackets opened and forty closed around a valid comparison: the text is balanced, so
    // the depth alone can be the reason.
    EXPECT_FALSE(CondicionFiltroCentroProceso(
        QString(40, u'(') + QStringLiteral("Codigo = 'A'") + QString(40, u')'), kColumnas, motivo));
    EXPECT_TRUE(motivo.contains(QStringLiteral("anidada"))) << motivo.toStdString();
    // NOT takes another factor and so nests without a bracket; sixty of them must be refused too.
    // The wording is not checked here.
    EXPECT_FALSE(CondicionFiltroCentroProceso(
        QString(60, u'N').replace(QStringLiteral("N"), QStringLiteral("NOT ")) +
            QStringLiteral("Codigo = 'A'"),
        kColumnas, motivo));
}

// A parameter text: only the eight keys, a listed value for a key with choices, a sound filter.
TEST(ParametrosCaptura, TextosValidosYNoValidos)
{
    // Keys are matched with their case, unlike the filter's columns, and a line without "=" is
    // reported as an unknown key even when its name is right. A key with choices may also be left
    // empty.
    const struct
    {
        const char *texto;
        const char *motivo; // nullptr: sound
    } casos[] = {
        {"", nullptr},
        {"SolicitarConformidad=SI\r\nSolicitarGradoAvance=NO", nullptr},
        {"SolicitarConformidad=SI\r\nFiltroCentroProceso=Codigo LIKE 'C%'\r\n"
         "TablaDocAVisualizar=ORDEN\r\nNombreDocAVisualizar=Hoja de ruta",
         nullptr},
        {"SolicitarConformidad=\r\nTablaDocAVisualizar=", nullptr},
        {"ConsultaLibre=SELECT 1", "el parámetro \"ConsultaLibre\" no existe"},
        {"SolicitarConformidad=SI\r\nsolicitarconformidad=NO",
         "el parámetro \"solicitarconformidad\" no existe"},
        {"SolicitarConformidad", "el parámetro \"SolicitarConformidad\" no existe"},
        {"SolicitarConformidad=QUIZA", "el valor \"QUIZA\" de SolicitarConformidad"},
        {"TablaDocAVisualizar=PROGRAMA", "el valor \"PROGRAMA\" de TablaDocAVisualizar"},
        {"FiltroCentroProceso=Codigo = 'A'; DELETE FROM PROCESO",
         "el filtro de centros de proceso no es válido"},
        {"FiltroCentroProceso=Precio > 0", "\"Precio\" no es una columna de PROCESO"},
    };
    for (const auto &caso : casos) {
        QString motivo;
        const bool valido = ParametrosCapturaValidos(QString::fromUtf8(caso.texto), motivo);
        EXPECT_EQ(valido, caso.motivo == nullptr) << caso.texto << ": " << motivo.toStdString();
        if (caso.motivo) {
            EXPECT_TRUE(motivo.contains(QString::fromUtf8(caso.motivo)))
                << caso.texto << ": " << motivo.toStdString();
        }
    }
}

// The editor shows the default keys with the current values merged in (a key the record lacks
// keeps its default, a key it has beyond them is dropped), offers the choices of a key with
// choices, and gives back exactly the edited lines.
TEST(EditorRegistroLineas, CombinaValoresYDevuelveLasLineas)
{
    // The record ends one line with CR LF and another with a bare LF, and its filter value holds a
    // second "="; both must be read correctly to give the lines expected below.
    EditorRegistroLineas editor(
        LineasParametrosCapturaPorDefecto(),
        QStringLiteral("SolicitarGradoAvance=NO\r\nObsoleta=1\nFiltroCentroProceso=Codigo = 'A'"),
        QStringLiteral("Parámetros Captura"), QStringLiteral("Campo;Valor"),
        OpcionesParametrosCaptura());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Parámetros Captura"));
    EXPECT_EQ(editor.Rejilla->horizontalHeaderItem(0)->text(), QStringLiteral("Campo"));
    EXPECT_EQ(editor.Rejilla->horizontalHeaderItem(1)->text(), QStringLiteral("Valor"));
    // SolicitarGradoAvance and FiltroCentroProceso come from the record, the other six lines are
    // defaults, and Obsoleta is gone. No line break follows the last line.
    const QString iniciales = QStringLiteral(
        "SolicitarConformidad=SI\r\nSolicitarGradoAvance=NO\r\nSolicitarPiezasDefectuosas=SI\r\n"
        "SolicitarCodigoProceso=NO\r\nCentroProcesoDesdeLista=NO\r\n"
        "FiltroCentroProceso=Codigo = 'A'\r\nTablaDocAVisualizar=\r\nNombreDocAVisualizar=");
    EXPECT_EQ(editor.LineasIniciales(), iniciales);
    EXPECT_EQ(editor.LineasEditadas(), iniciales);
    // Row 6 is TablaDocAVisualizar, the seventh line above, and column 1 holds the values. The
    // cast gives null when the cell has no widget or one of another kind.
    auto *lista = qobject_cast<QComboBox *>(editor.Rejilla->cellWidget(6, 1));
    ASSERT_NE(lista, nullptr);
    QStringList elecciones;
    for (int i = 0; i < lista->count(); ++i)
        elecciones.append(lista->itemText(i));
    // The empty value the record holds is kept after the choices.
    EXPECT_EQ(elecciones, QStringList({QStringLiteral("ARTICULO"), QStringLiteral("ORDEN"),
                                       QStringLiteral("RUTA"), QStringLiteral("GAMA"), QString()}));
    EXPECT_EQ(editor.Rejilla->cellWidget(5, 1), nullptr); // free text
    // One value is changed through the cell's own list and the next by key, so both ways have to
    // reach the edited lines.
    lista->setCurrentText(QStringLiteral("RUTA"));
    editor.FijarValor(QStringLiteral("SolicitarConformidad"), QStringLiteral("NO"));
    EXPECT_EQ(editor.Valor(QStringLiteral("TablaDocAVisualizar")), QStringLiteral("RUTA"));
    EXPECT_TRUE(editor.LineasEditadas().startsWith(QStringLiteral("SolicitarConformidad=NO\r\n")));
    EXPECT_TRUE(editor.LineasEditadas().contains(QStringLiteral("TablaDocAVisualizar=RUTA\r\n")));
    // The edits leave the opening text alone, which is what a cancelled dialog gives back.
    EXPECT_EQ(editor.LineasIniciales(), iniciales);
}
