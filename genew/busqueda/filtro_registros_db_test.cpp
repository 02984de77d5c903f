// The filter builder on each engine, driven through the scripted presenter: lines built from a
// column, an operator and a value, applied, kept in FILTRO, applied again and deleted; and the
// table of free filters that are refused because they would leave their condition.
#include "busqueda/filtro_registros.h"

#include "datamodule/registros_db_test_support.h"

#include "dataset/field.h"
#include "forms/controls.h"

#include <QAction>
#include <QPlainTextEdit>

class FiltroRegistrosDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({
            QStringLiteral("CREATE TABLE ARTI (Codigo VARCHAR(10) DEFAULT '' NOT NULL, Nombre "
                           "VARCHAR(40) DEFAULT '' NULL, Importe FLOAT NULL, Fecha DATETIME NULL, "
                           "Notas TEXT NULL, CONSTRAINT ARTI_Clave1 PRIMARY KEY (Codigo))"),
            QStringLiteral("INSERT INTO ARTI VALUES ('A1', 'O''Neil', 2.5, '2024-12-30 "
                           "00:00:00', 'x')"),
            QStringLiteral("INSERT INTO ARTI VALUES ('A2', 'Tuerca', 1, '2025-01-15 00:00:00', "
                           "NULL)"),
            QStringLiteral("INSERT INTO ARTI VALUES ('B1', 'a;b -- c', 3, '2025-02-01 00:00:00', "
                           "NULL)"),
            QStringLiteral("INSERT INTO ARTI VALUES ('B2', 'Eje', 0.5, '2024-01-01 00:00:00', "
                           "NULL)"),
        });
        arti = &tabla(QStringLiteral("ARTI"));
        presentador->clear();
    }

    // The codes the table shows, in order.
    QStringList codigos()
    {
        QStringList lista;
        for (arti->First(); !arti->Eof(); arti->Next())
            lista.append(arti->FieldByName(QStringLiteral("Codigo"))->AsString());
        return lista;
    }

    using Guion = std::function<int(TfGENEFILT &)>;
    void guion(Guion paso)
    {
        presentador->answerModal(
            [paso](QDialog &d) { return paso(dynamic_cast<TfGENEFILT &>(d)); });
    }

    static void agregar(TfGENEFILT &f, const char *campo, const char *operador, const char *valor)
    {
        f.ListaCampos->setCurrentText(QString::fromLatin1(campo));
        f.Operador->setCurrentIndex(f.Operador->findText(QString::fromLatin1(operador)));
        f.Valor->setText(QString::fromUtf8(valor));
        f.pb_AgregarClick();
    }

    QStringList filtrosGuardados()
    {
        return filas(QStringLiteral("SELECT Descripcion, Filtro FROM FILTRO WHERE NombreTabla = "
                                    "'ARTI' ORDER BY Descripcion"));
    }

    TOKTTable *arti = nullptr;
};
INSTANTIATE_FOR_ENGINES(FiltroRegistrosDb);

// Build, apply, keep in FILTRO, open again (the filter in force shown), reset, apply the saved
// filter again, and delete it.
TEST_P(FiltroRegistrosDb, ConstruyeAplicaGuardaYElimina)
{
    guion([](TfGENEFILT &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Filtrar Registros de la Tabla ARTI"));
        // No memo column is offered.
        EXPECT_EQ(f.ListaCampos->findText(QStringLiteral("Notas")), -1);
        EXPECT_EQ(f.ListaTiposCampo.value(f.ListaCampos->findText(QStringLiteral("Importe"))),
                  QStringLiteral("ftFloat"));
        EXPECT_EQ(f.Operador->currentIndex(), -1);
        EXPECT_TRUE(f.MemoFiltros->toPlainText().isEmpty());
        agregar(f, "Nombre", "<>", "O'Neil");
        agregar(f, "Importe", ">=", "1,5");
        agregar(f, "Fecha", ">", "31/12/2024");
        EXPECT_EQ(f.Valor->text(), QStringLiteral("2024-12-31"));
        EXPECT_EQ(f.MemoFiltros->toPlainText(),
                  QStringLiteral("(Nombre <> 'O''Neil') AND\n(Importe >= '1.5') AND\n"
                                 "(Fecha > '2024-12-31')"));
        // A column that is not one of the list, or no operator, adds nothing.
        agregar(f, "Nombre) OR (1=1", "=", "x");
        f.ListaCampos->setCurrentIndex(0);
        f.Operador->setCurrentIndex(-1);
        f.Valor->setText(QStringLiteral("x"));
        f.pb_AgregarClick();
        EXPECT_EQ(f.MemoFiltros->toPlainText().count(u'\n'), 2);
        f.GuardarComoClick();
        EXPECT_EQ(f.EditDescripcionFiltro->currentText(), QStringLiteral("Caros"));
        return int(QDialog::Accepted);
    });
    presentador->answerPrompt(QStringLiteral("Caros"));
    fGENEFILT().FiltrarRegistros(*arti);
    EXPECT_EQ(codigos(), (QStringList{"B1"}));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 2); // the two refusals
    EXPECT_EQ(filtrosGuardados(),
              (QStringList{"Caros|(Nombre <> 'O''Neil') AND\n(Importe >= '1.5') AND\n"
                           "(Fecha > '2024-12-31')"}));

    // Opened again: the filter in force; "&Restablecer" shows every row.
    guion([](TfGENEFILT &f) {
        EXPECT_TRUE(f.MemoFiltros->toPlainText().startsWith(QLatin1String("(Nombre <>")));
        f.pbRestablecerClick();
        return int(QDialog::Accepted);
    });
    fGENEFILT().FiltrarRegistros(*arti);
    EXPECT_EQ(codigos(), (QStringList{"A1", "A2", "B1", "B2"}));
    EXPECT_FALSE(arti->Filtered());

    // No filter in force: the first saved one is offered and applied again; then a second one
    // is saved and "&Guardar" changes it in place.
    guion([](TfGENEFILT &f) {
        EXPECT_EQ(f.EditDescripcionFiltro->currentText(), QStringLiteral("Caros"));
        EXPECT_TRUE(f.MemoFiltros->toPlainText().startsWith(QLatin1String("(Nombre <>")));
        f.MemoFiltros->setPlainText(QStringLiteral("(Codigo LIKE 'A%')"));
        f.GuardarComoClick();
        f.MemoFiltros->setPlainText(QStringLiteral("(Codigo LIKE 'A%') AND (Importe < 2)"));
        f.GuardarClick();
        return int(QDialog::Accepted);
    });
    presentador->answerPrompt(QStringLiteral("De A"));
    fGENEFILT().FiltrarRegistros(*arti);
    EXPECT_EQ(codigos(), (QStringList{"A2"}));
    EXPECT_EQ(filtrosGuardados().size(), 2);
    EXPECT_EQ(filtrosGuardados().value(1),
              QStringLiteral("De A|(Codigo LIKE 'A%') AND (Importe < 2)"));

    // "Eliminar" asks: "NO" keeps the row; "SI" deletes it and shows the first one left.
    guion([](TfGENEFILT &f) {
        f.EditDescripcionFiltro->setCurrentIndex(
            f.EditDescripcionFiltro->findText(QStringLiteral("De A")));
        f.EditDescripcionFiltroClick();
        f.EliminarClick();
        f.EliminarClick();
        EXPECT_EQ(f.EditDescripcionFiltro->count(), 1);
        EXPECT_EQ(f.EditDescripcionFiltro->currentText(), QStringLiteral("Caros"));
        EXPECT_TRUE(f.MemoFiltros->toPlainText().startsWith(QLatin1String("(Nombre <>")));
        return int(QDialog::Rejected);
    });
    presentador->answerQuestion(false);
    presentador->answerQuestion(true);
    fGENEFILT().FiltrarRegistros(*arti);
    EXPECT_EQ(filtrosGuardados().size(), 1);
    EXPECT_EQ(codigos(), (QStringList{"A2"})); // cancelled: the filter stays as it was
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// A free filter reaches the table only as one condition inside its parentheses.
TEST_P(FiltroRegistrosDb, FiltrosLibresRechazados)
{
    const char *rechazados[] = {
        "Codigo = 'A1'); DELETE FROM ARTI; --",
        "Codigo = 'A1'; DELETE FROM ARTI",
        "1=1) OR (1=1",
        "(Codigo = 'A1'",
        "Codigo = 'A1' -- y nada más",
        "/* nada */ Codigo = 'A1'",
        "Codigo IN (SELECT Codigo FROM USUARIO)",
        "EXISTS (SELECT 1 FROM ARTI)",
        "@@VERSION = 1",
        "Codigo = ?",
        "Codigo = 'A1' UNION ALL SELECT 1",
        "Codigo = 'A1",
        "Inexistente = 1",
        "Codigo = = 'A1'",
        // Beyond a condition over the table's own columns: another table without SELECT, and
        // functions that run a statement given as text, read files, change the session or wait.
        "Codigo IN (TABLE USUARIO)",
        "Codigo IN (VALUES ('A1'))",
        "query_to_xml('DELETE FROM ARTI RETURNING 1', true, false, '') IS NOT NULL",
        "pg_read_file('/etc/hostname') <> ''",
        "set_config('search_path', 'otro', false) <> ''",
        "pg_catalog.pg_sleep(5) IS NULL",
        "load_extension('x') IS NULL",
        "lo_import('/etc/hostname') > 0",
    };
    for (const char *texto : rechazados) {
        presentador->clear();
        EXPECT_FALSE(TfGENEFILT::AplicarFiltro(*arti, QString::fromUtf8(texto))) << texto;
        EXPECT_EQ(codigos(), (QStringList{"A1", "A2", "B1", "B2"})) << texto;
        EXPECT_FALSE(arti->Filtered()) << texto;
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        ASSERT_EQ(avisos.size(), 1) << texto;
        EXPECT_TRUE(avisos.front().startsWith(
            QStringLiteral("¡La lista de filtros es incorrecta! Inténtelo de nuevo.")))
            << avisos.front().toStdString();
    }
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM ARTI")).value(0, 0).toInt(), 4);

    const struct
    {
        const char *texto;
        QStringList codigos;
    } aceptados[] = {
        {"(Codigo = 'A1') OR (Codigo LIKE 'B%')", {"A1", "B1", "B2"}},
        {"Importe BETWEEN 1 AND 2.5", {"A1", "A2"}},
        {"Nombre = 'a;b -- c'", {"B1"}},
        {"Nombre = 'o''neil'", {"A1"}},
        {"(Fecha < '2024-12-31')\n", {"A1", "B2"}},
        {"UPPER(Nombre) IN ('O''NEIL') OR LEN(Codigo) > 2", {"A1"}},
        {"CAST(Importe AS VARCHAR(20)) LIKE '2%' AND NOT (Codigo = 'A2')", {"A1"}},
    };
    for (const auto &caso : aceptados) {
        presentador->clear();
        EXPECT_TRUE(TfGENEFILT::AplicarFiltro(*arti, QString::fromUtf8(caso.texto))) << caso.texto;
        EXPECT_EQ(codigos(), caso.codigos) << caso.texto;
        EXPECT_TRUE(presentador->texts().isEmpty())
            << presentador->texts().join(u'\n').toStdString();
    }
    EXPECT_TRUE(TfGENEFILT::AplicarFiltro(*arti, QString()));
    EXPECT_EQ(codigos().size(), 4);
}
