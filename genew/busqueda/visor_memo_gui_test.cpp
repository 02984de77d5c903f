// The memo viewer driven offscreen on each engine: editing and reading a memo field, the caret,
// the trailing empty lines, line endings kept as stored, a text of 10 MB edited and stored whole,
// texts the editor cannot represent kept untouched, the caption's translation and the search key.
#include "busqueda/visor_memo.h"

#include "busqueda/busqueda_general.h"
#include "datamodule/registros_db_test_support.h"

#include "data/table.h"
#include "services/geneinic.h"

#include "dataset/field.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

using Kind = plat::Presenter::Kind;

class VisorMemoGui : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({
            QStringLiteral("CREATE TABLE NOTA (Numero INT DEFAULT 0 NOT NULL, Notas TEXT NULL, "
                           "CONSTRAINT NOTA_Clave1 PRIMARY KEY (Numero))"),
            QStringLiteral("CREATE TABLE ARTICULO (Codigo VARCHAR(10) DEFAULT '' NOT NULL, "
                           "Descripcion VARCHAR(60) NULL, CONSTRAINT ARTICULO_Clave1 PRIMARY KEY "
                           "(Codigo))"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('A1', 'Mesa de roble')"),
            QStringLiteral("INSERT INTO ARTICULO VALUES ('A2', 'Silla plegable')"),
        });
    }

    void TearDown() override
    {
        Servicios().IdiomaAplicacion.clear();
        RegistrosDbTest::TearDown();
    }

    // NOTA's row Numero holding Texto (bound, so any character goes in as it is).
    TOKTTable &nota(const QString &Texto)
    {
        db->execute(QStringLiteral("INSERT INTO NOTA (Numero, Notas) VALUES (1, ?)"), {Texto});
        return tabla(QStringLiteral("NOTA"));
    }

    QString notaGuardada()
    {
        const plat::sql::Result r =
            db->execute(QStringLiteral("SELECT Notas FROM NOTA WHERE Numero = 1"));
        return r.value(0, 0).toString();
    }

    // Edits NOTA's memo: Escribir types at the end of the text; answers what the viewer returned.
    QString editar(TOKTTable &Tabla, const QString &Escribir, const QString &Opciones = QString())
    {
        presentador->answerModal([Escribir](QDialog &d) {
            auto &v = dynamic_cast<TfGENEVMEM &>(d);
            if (!Escribir.isEmpty()) {
                v.Memo->moveCursor(QTextCursor::End);
                v.Memo->insertPlainText(Escribir);
            }
            v.reject(); // the window's close box: the text is kept all the same
            return v.result();
        });
        Tabla.Edit();
        QString texto = QStringLiteral("sin tocar");
        fGENEVMEM().VisualizarAsignarCampoTexto(Tabla, QStringLiteral("Notas del pedido"),
                                                QStringLiteral("Notas"), texto, Opciones);
        return texto;
    }
};
INSTANTIATE_FOR_ENGINES(VisorMemoGui);

// What is typed comes back and reaches the field, in the line endings the field used; the empty
// lines typed at the end are dropped when the viewer closes.
TEST_P(VisorMemoGui, EditaConLosSaltosDeLineaDelCampo)
{
    const struct
    {
        const char *guardado;
        const char *escrito;
        const char *esperado;
    } casos[] = {
        {"uno\r\ndos", " y tres", "uno\r\ndos y tres"},
        {"uno\ndos", "\ntres", "uno\ndos\ntres"},
        {"", "a\nb", "a\r\nb"},
        {"línea con acentos", "\n\n\n", "línea con acentos"},
        {"texto\r\n", "más\n\n\n", "texto\r\nmás"},
        {"tab\tuno\u00a0dos", "", "tab\tuno\u00a0dos"},
    };
    for (const auto &caso : casos) {
        db->execute(QStringLiteral("DELETE FROM NOTA"));
        tablas.clear();
        TOKTTable &t = nota(QString::fromUtf8(caso.guardado));
        const QString esperado = QString::fromUtf8(caso.esperado);
        EXPECT_EQ(editar(t, QString::fromUtf8(caso.escrito)), esperado) << caso.guardado;
        EXPECT_EQ(t.FieldByName(QStringLiteral("Notas"))->AsString(), esperado);
        t.Post();
        EXPECT_EQ(notaGuardada(), esperado) << caso.guardado;
    }
    EXPECT_EQ(fGENEVMEM().windowTitle(), QStringLiteral("Notas del pedido"));
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty());
}

// "CursorAlFinal" puts the caret after the last character of a long text; without it the caret
// starts at the beginning. Each showing binds the memo afresh and lets it go afterwards.
TEST_P(VisorMemoGui, CursorAlFinalYEstadoDeCadaApertura)
{
    QString largo;
    for (int i = 0; i < 2000; ++i)
        largo += QStringLiteral("Línea %1 de la nota\r\n").arg(i);
    largo += QStringLiteral("última");
    TOKTTable &t = nota(largo);
    for (const bool alFinal : {true, false}) {
        int posicion = -1;
        int longitud = -1;
        presentador->answerModal([&](QDialog &d) {
            auto &v = dynamic_cast<TfGENEVMEM &>(d);
            EXPECT_FALSE(v.Memo->isReadOnly());
            posicion = v.Memo->textCursor().position();
            longitud = v.Memo->document()->characterCount() - 1;
            return int(QDialog::Rejected);
        });
        QString texto;
        t.Edit();
        fGENEVMEM().VisualizarAsignarCampoTexto(
            t, QStringLiteral("Notas"), QStringLiteral("Notas"), texto,
            alFinal ? QStringLiteral("Opciones,CursorAlFinal") : QString());
        EXPECT_EQ(posicion, alFinal ? longitud : 0);
        EXPECT_EQ(texto, largo);
        t.Cancel();
    }
    EXPECT_EQ(fGENEVMEM().Memo->DataSource(), nullptr);
    EXPECT_TRUE(fGENEVMEM().Memo->toPlainText().isEmpty());
}

// A memo of 10 MB, with accents, tabs and lines of every length up to the longest the memo edits
// whole, is shown, edited at its end and stored whole. A memo of 10 MB on one line is shown with
// the line cut, read-only, with a message, and kept as it was.
TEST_P(VisorMemoGui, MemoDeDiezMegas)
{
    const QString linea = QStringLiteral("Ñandú\tcañón àéîõü «comillas» 'simples' ;:,.%_[] ");
    QString grande;
    grande.reserve(10 * 1024 * 1024 + DBMemo::kLineaMaxima);
    grande += QString(DBMemo::kLineaMaxima, u'x') + QStringLiteral("\r\n");
    while (grande.size() < 10 * 1024 * 1024)
        grande += linea + QString::number(grande.size()) + QStringLiteral("\r\n");
    TOKTTable &t = nota(grande);
    ASSERT_EQ(t.FieldByName(QStringLiteral("Notas"))->AsString().size(), grande.size());
    const QString devuelto = editar(t, QStringLiteral("FIN"));
    EXPECT_EQ(devuelto.size(), grande.size() + 3);
    EXPECT_TRUE(devuelto == grande + QStringLiteral("FIN"));
    t.Post();
    EXPECT_TRUE(notaGuardada() == grande + QStringLiteral("FIN"));
    EXPECT_TRUE(presentador->texts(Kind::Warning).isEmpty());

    db->execute(QStringLiteral("DELETE FROM NOTA"));
    tablas.clear();
    const QString unaLinea = QString(grande).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    TOKTTable &u = nota(unaLinea);
    QString mostrado;
    presentador->answerModal([&mostrado](QDialog &d) {
        auto &v = dynamic_cast<TfGENEVMEM &>(d);
        EXPECT_TRUE(v.Memo->isReadOnly());
        mostrado = v.Memo->toPlainText();
        return int(QDialog::Rejected);
    });
    u.Edit();
    QString texto;
    fGENEVMEM().VisualizarAsignarCampoTexto(u, QStringLiteral("Notas"), QStringLiteral("Notas"),
                                            texto);
    EXPECT_EQ(mostrado, unaLinea.left(DBMemo::kLineaMaxima) + QStringLiteral(" [...]"));
    EXPECT_TRUE(texto == unaLinea);
    u.Post();
    EXPECT_TRUE(notaGuardada() == unaLinea);
    EXPECT_EQ(presentador->texts(Kind::Warning),
              QStringList{QStringLiteral("El texto del campo Notas tiene líneas de más de 50000 "
                                         "caracteres, que este visor muestra recortadas. Se "
                                         "muestra sólo para consulta y se conserva sin ningún "
                                         "cambio.")});
}

// A text the editor would change is shown read-only with a clear message; the viewer gives it
// back as stored and the field keeps it.
TEST_P(VisorMemoGui, TextoNoRepresentableSeConservaIntacto)
{
    const char *casos[] = {
        "uno\r\ndos\ntres", // mixed line endings
        "uno\rdos",         // a lone CR
        "uno\u2029dos",     // the editor's own paragraph separator
    };
    for (const char *caso : casos) {
        db->execute(QStringLiteral("DELETE FROM NOTA"));
        tablas.clear();
        presentador->clear();
        const QString guardado = QString::fromUtf8(caso);
        TOKTTable &t = nota(guardado);
        bool soloLectura = false;
        presentador->answerModal([&](QDialog &d) {
            auto &v = dynamic_cast<TfGENEVMEM &>(d);
            soloLectura = v.Memo->isReadOnly();
            v.Memo->moveCursor(QTextCursor::End);
            // What reaches the editor anyway is not taken.
            v.Memo->insertPlainText(QStringLiteral("no llega\n\n"));
            return int(QDialog::Rejected);
        });
        t.Edit();
        QString texto;
        fGENEVMEM().VisualizarAsignarCampoTexto(t, QStringLiteral("Notas"), QStringLiteral("Notas"),
                                                texto);
        EXPECT_TRUE(soloLectura) << caso;
        EXPECT_TRUE(texto == guardado) << caso;
        t.Post();
        EXPECT_TRUE(notaGuardada() == guardado) << caso;
        const QStringList avisos = presentador->texts(Kind::Warning);
        ASSERT_EQ(avisos.size(), 1) << caso;
        EXPECT_TRUE(
            avisos.first().startsWith(QStringLiteral("El texto del campo Notas tiene saltos "
                                                     "de línea o caracteres de control")));
        EXPECT_TRUE(avisos.first().contains(QStringLiteral("se conserva sin ningún cambio")));
    }
    // A field the data set does not have opens nothing and changes nothing.
    QString texto = QStringLiteral("previo");
    fGENEVMEM().VisualizarAsignarCampoTexto(tabla(QStringLiteral("NOTA")), QStringLiteral("x"),
                                            QStringLiteral("NoExiste"), texto);
    EXPECT_EQ(texto, QStringLiteral("previo"));
    EXPECT_EQ(presentador->texts(Kind::Modal).size(), 1); // the last case's viewer alone
}

// The search key appends the chosen key, or the chosen record's column, and a line break; in
// the read-only viewer it does nothing. F2 reaches it through the standard keys.
TEST_P(VisorMemoGui, TeclaDeBusqueda)
{
    TOKTTable &t = nota(QStringLiteral("Pedido:\r\n"));
    const auto elegir = [this](const QString &Codigo) {
        presentador->answerModal([Codigo](QDialog &d) {
            auto &f = dynamic_cast<TfGENEBUSG &>(d);
            f.show();
            f.TextoABuscar->setText(QStringLiteral("*") + Codigo);
            f.pbBuscar->click();
            f.pbAceptar->click();
            return f.result();
        });
    };
    for (const char *datos : {"ARTICULO;0;Descripcion", "ARTICULO;x"}) {
        presentador->answerModal([datos](QDialog &d) {
            auto &v = dynamic_cast<TfGENEVMEM &>(d);
            v.DatosBusquedas = QString::fromLatin1(datos);
            v.show();
            v.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&v));
            v.Memo->setFocus();
            QTest::keyClick(v.Memo, Qt::Key_F2);
            return int(QDialog::Accepted);
        });
        elegir(QStringLiteral("A2"));
        QString texto;
        t.Edit();
        fGENEVMEM().VisualizarAsignarCampoTexto(t, QStringLiteral("Notas"), QStringLiteral("Notas"),
                                                texto);
        t.Post();
        EXPECT_TRUE(fGENEVMEM().DatosBusquedas.isEmpty());
    }
    EXPECT_EQ(notaGuardada(), QStringLiteral("Pedido:\r\nSilla plegable\r\nA2\r\n"));

    // Read-only: nothing is looked up.
    presentador->answerModal([](QDialog &d) {
        auto &v = dynamic_cast<TfGENEVMEM &>(d);
        v.DatosBusquedas = QStringLiteral("ARTICULO;0;Descripcion");
        EXPECT_TRUE(v.Memo->isReadOnly());
        v.BuscarDatosDBEdit();
        return int(QDialog::Rejected);
    });
    fGENEVMEM().VisualizarCampoTexto(t, QStringLiteral("Notas"), QStringLiteral("Notas"));
    EXPECT_EQ(presentador->texts(Kind::Modal).size(), 5); // one search per key, none read-only
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(notaGuardada(), QStringLiteral("Pedido:\r\nSilla plegable\r\nA2\r\n"));
}

// With a translation language in force the caption is the translated kind of viewer and the
// field's name.
TEST_P(VisorMemoGui, TituloTraducido)
{
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("TXIDIOMA"),
                                          QStringLiteral("DatabaseGeneral"), QString()));
    for (const auto &[clave, texto] :
         {std::pair{"Visor de Campo de Texto", "Text field viewer"},
          std::pair{"Visualizar/Asignar Campo de Texto", "Text field editor"},
          std::pair{"Notas", "Notes"}}) {
        baseGeneral().execute(
            QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES ('EN', ?, ?)"),
            {QString::fromUtf8(clave), QString::fromUtf8(texto)});
    }
    Servicios().IdiomaAplicacion = QStringLiteral("EN");
    TOKTTable &t = nota(QStringLiteral("x"));
    QStringList titulos;
    for (int i = 0; i < 2; ++i) {
        presentador->answerModal([&titulos](QDialog &d) {
            titulos.append(d.windowTitle());
            return int(QDialog::Rejected);
        });
    }
    fGENEVMEM().VisualizarCampoTexto(t, QStringLiteral("Notas"), QStringLiteral("Notas"));
    QString texto;
    t.Edit();
    fGENEVMEM().VisualizarAsignarCampoTexto(t, QStringLiteral("Notas"), QStringLiteral("Notas"),
                                            texto);
    EXPECT_EQ(titulos, QStringList({QStringLiteral("Text field viewer (Notes)"),
                                    QStringLiteral("Text field editor (Notes)")}));
}
