// The name-and-value record editor's look-ups on each engine: the check of "&Aceptar" against a
// fixed list and against the keys of a table, the double click that picks from either, and a
// memo text shown read only.
#include "busqueda/editor_registro_ini.h"
#include "services/seleccion_opciones.h"
#include "services/visor_texto.h"

#include "datamodule/registros_db_test_support.h"
#include "datamodule/registros_ini.h"
#include "services/manejadores_estandar.h"

#include "forms/controls.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace editor_registro_ini_db_test {

using Linea = DatosRegistrosINI::EdicionRegistroINI::Linea;

} // namespace editor_registro_ini_db_test

using namespace editor_registro_ini_db_test;

class EditorRegistroINIDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        manejadores = HerramientasManejadores();
        ejecutar({QStringLiteral("CREATE TABLE FAMRINI (Codigo VARCHAR(10) NOT NULL, "
                                 "Descripcion VARCHAR(30) NULL, CONSTRAINT FAMRINI_Clave1 "
                                 "PRIMARY KEY (Codigo))"),
                  QStringLiteral("INSERT INTO FAMRINI (Codigo) VALUES ('F1')"),
                  QStringLiteral("INSERT INTO FAMRINI (Codigo) VALUES ('O''2')")});
    }

    void TearDown() override
    {
        HerramientasManejadores() = manejadores;
        RegistrosDbTest::TearDown();
    }

    // An editor over Familia (a look-up of FAMRINI), Proveedor (a look-up that is not checked)
    // and Color (a fixed list).
    std::unique_ptr<TfGENERINI> editor(const QString &familia, const QString &proveedor,
                                       const QString &color)
    {
        auto nuevo = std::make_unique<TfGENERINI>();
        nuevo->AsignarLineas({Linea{QStringLiteral("Familia"), familia, QString()},
                              Linea{QStringLiteral("Proveedor"), proveedor, QString()},
                              Linea{QStringLiteral("Color"), color, QString()}},
                             QStringLiteral("Campo"), QStringLiteral("Valor"));
        nuevo->ListaTablasConexion = {QStringLiteral("FAMRINI>Familia>>"),
                                      QStringLiteral("FAMRINI>Proveedor>>NoValidar"),
                                      QStringLiteral("?Color>Color>Rojo/Verde>ARTICULO")};
        return nuevo;
    }

    HerramientasManejadoresEstandar manejadores;
};
INSTANTIATE_FOR_ENGINES(EditorRegistroINIDb);

// Every row is checked and each failure warned about; a fixed-list value matches in any case,
// a key must exist (an empty one too), unless the look-up says "NoValidar".
TEST_P(EditorRegistroINIDb, ValidacionDeListasYClaves)
{
    struct Caso
    {
        const char *familia;
        const char *proveedor;
        const char *color;
        QStringList avisos;
    };
    const Caso casos[] = {
        {"F1", "cualquiera", "verde", {}},
        {"O'2", "", "ROJO", {}},
        {"F9",
         "x",
         "Azul",
         {QStringLiteral("¡No existe el valor para el campo Familia!"),
          QStringLiteral("¡El valor para el campo Color es incorrecto!")}},
        {"",
         "x",
         "", // an empty key does not exist; an empty value is not in the list
         {QStringLiteral("¡No existe el valor para el campo Familia!"),
          QStringLiteral("¡El valor para el campo Color es incorrecto!")}},
        {"F1;F9", "x", "Rojo", {QStringLiteral("¡No existe el valor para el campo Familia!")}},
    };
    for (const Caso &caso : casos) {
        presentador->clear();
        auto e = editor(QString::fromUtf8(caso.familia), QString::fromUtf8(caso.proveedor),
                        QString::fromUtf8(caso.color));
        EXPECT_EQ(e->ValidarDatos(), caso.avisos.isEmpty()) << caso.familia;
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning), caso.avisos) << caso.familia;
    }
}

// A double click on a fixed-list row opens the option picker on its values; on a look-up row,
// the search, whose first key becomes the value; a cancelled search changes nothing. A memo
// text of the row is then shown read only.
TEST_P(EditorRegistroINIDb, DobleClicEligeYMuestraElMemo)
{
    QStringList buscadas;
    QVariant respuesta = QVariantList{QStringLiteral("O'2"), QStringLiteral("otro")};
    HerramientasManejadores().BuscarDatos = [&](const QString &tabla, const QString &) {
        buscadas.append(tabla);
        return respuesta;
    };
    auto e = editor(QStringLiteral("F1"), QString(), QStringLiteral("Rojo"));
    e->AgregarCampoMemo(QStringLiteral("Familia"), QStringLiteral("Nota·con=signos\r\nlínea 2"));

    QString memo;
    QString tituloMemo;
    presentador->answerModal([&](QDialog &d) {
        auto &visor = dynamic_cast<TfGENEDETA &>(d);
        tituloMemo = visor.windowTitle();
        memo = visor.MemoDetalle->toPlainText();
        EXPECT_TRUE(visor.MemoDetalle->isReadOnly());
        return int(QDialog::Accepted);
    });
    e->StringGrid->setCurrentCell(0, 1);
    e->StringGridDblClick();
    EXPECT_EQ(e->ValorFila(0), QStringLiteral("O'2"));
    EXPECT_EQ(buscadas, QStringList{QStringLiteral("FAMRINI")});
    EXPECT_EQ(memo, QStringLiteral("Nota·con=signos\nlínea 2"));
    EXPECT_EQ(tituloMemo, QStringLiteral("Contenido del Campo: Familia"));

    respuesta = QVariant();
    e->StringGrid->setCurrentCell(1, 1);
    e->StringGridDblClick();
    EXPECT_EQ(e->ValorFila(1), QString());

    presentador->answerModal([](QDialog &d) {
        auto &selector = dynamic_cast<TfGENESELE &>(d);
        EXPECT_EQ(selector.windowTitle(), QStringLiteral("Selección de Color"));
        EXPECT_EQ(selector.ListBox1->count(), 2);
        selector.ListBox1->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    e->StringGrid->setCurrentCell(2, 1);
    e->StringGridDblClick();
    EXPECT_EQ(e->ValorFila(2), QStringLiteral("Verde"));
    EXPECT_TRUE(e->ValidarDatos());
    EXPECT_TRUE(presentador->allAnswersUsed());
}
