// List maintenance and the from/to selection on each engine, driven through the scripted
// presenter: the modes and what each returns, totals, calculation rules, values holding line
// breaks and "|", the from/to checks, and the WHERE clause the general data module builds from
// the ranges.
#include "dialogs/mantenimiento_lista.h"
#include "services/visor_texto.h"

#include "common/colores_fuentes.h"
#include "common/valores_servicios.h"
#include "services/estructuras.h"
#include "services/geneinic.h"
#include "services/ventana_progreso_servicios.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "services/bases_datos_db_test_support.h"

#include "app/composicion.h"
#include "data/grid.h"
#include "data/grid_model.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/clausula_where_tabla.h"
#include "datamodule/disposicion_rejillas.h"
#include "datamodule/grupos_analisis.h"

#include "dataset/field.h"
#include "forms/controls.h"

class MantenimientoListaDb : public BasesDatosDbTest
{
protected:
    using Guion = std::function<int(TfGENEMLIS &)>;

    void guion(Guion paso)
    {
        presentador->answerModal(
            [paso](QDialog &d) { return paso(dynamic_cast<TfGENEMLIS &>(d)); });
    }

    // Moves the grid's current cell, as the user does, to the column of Campo on the current row.
    static void irAColumna(TfGENEMLIS &f, const QString &campo)
    {
        TOKTDBGrid &g = *f.DBGrid1;
        for (int c = 0; c < g.model()->columnCount(); ++c) {
            if (g.Modelo().Columna(c)->FieldName() == campo) {
                g.setCurrentIndex(g.model()->index(std::max(0, g.currentIndex().row()), c));
                return;
            }
        }
        ADD_FAILURE() << "no column " << campo.toStdString();
    }

    static plat::Field &campo(TfGENEMLIS &f, const char *nombre)
    {
        return *f.Temporal->FieldByName(QString::fromLatin1(nombre));
    }

    // Whether this station's work table of the list is still in the general database.
    bool quedaTablaTrabajo()
    {
        const QStringList tablas = baseGeneral().catalog().tables();
        return std::any_of(tablas.cbegin(), tablas.cend(), [](const QString &t) {
            return t.endsWith(QLatin1String("fGENEMLIS"), Qt::CaseInsensitive);
        });
    }
};
INSTANTIATE_FOR_ENGINES(MantenimientoListaDb);

// Edit mode: every row comes back, a memo's line break as "·" and a "|" typed into a value
// without shifting the row; a text field of width 0 gets a size; totals follow deletions.
TEST_P(MantenimientoListaDb, EdicionDevuelveTodasLasFilasSinPartirlas)
{
    const QString parametros =
        QStringLiteral("Titulo=Partes\r\nNumeroCampos=3\r\n"
                       "DefinicionCampos=Codigo,ftString,0;Importe,ftFloat,0;Notas,ftMemo,0\r\n"
                       "CamposTotalizadores=Importe");
    const QString datos = QStringLiteral("A|12,5|uno·dos\r\nB|7,5|\r\nC|1|x");
    guion([](TfGENEMLIS &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Partes"));
        EXPECT_FALSE(f.pbRestablecer->isHidden());
        EXPECT_FALSE(f.PanelTotales->isHidden());
        EXPECT_EQ(f.LBTextoTotales->text(), QStringLiteral("Total Importe: "));
        EXPECT_EQ(f.LBTotales->text().trimmed(), QStringLiteral("21,00"));
        EXPECT_EQ(campo(f, "Notas").AsString(), QStringLiteral("uno\r\ndos"));
        f.Temporal->Last();
        f.Temporal->Delete();
        EXPECT_EQ(f.LBTotales->text().trimmed(), QStringLiteral("20,00"));
        f.Temporal->First();
        f.Temporal->Edit();
        campo(f, "Codigo").SetAsString(QStringLiteral("A|Z"));
        campo(f, "Notas").SetAsString(QStringLiteral("uno\ndos\r\ntres"));
        f.Temporal->Post();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(MantenimientoLista(parametros, datos),
              QStringLiteral("A¦Z|12,5|uno·dos·tres\r\nB|7,5|"));
    EXPECT_FALSE(quedaTablaTrabajo());

    // Cancel asks whether to empty the list: "NO" keeps the rows as given, "SI" empties it.
    for (const bool vaciar : {false, true}) {
        guion([](TfGENEMLIS &f) {
            f.Temporal->Delete();
            return int(QDialog::Rejected);
        });
        presentador->answerQuestion(vaciar);
        EXPECT_EQ(MantenimientoLista(parametros, datos), vaciar ? QString() : datos);
    }
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// "Ver Detalle" of the grid's menu shows the memo of the current row in the detail viewer,
// its line breaks whole, titled by the field's words; on a column that is no memo it opens
// nothing.
TEST_P(MantenimientoListaDb, VerDetalleMuestraElMemoDeLaFila)
{
    const QString parametros =
        QStringLiteral("Titulo=Historial\r\nModo=Consulta,Sin Seleccion\r\nNumeroCampos=2\r\n"
                       "DefinicionCampos=CodigoUsuario,ftString,20;DatosCambiados,ftMemo,10");
    const QString datos = QStringLiteral("ana|primera·línea\r\nluis|alta·baja·«fin»");
    QString titulo;
    QString texto;
    guion([&](TfGENEMLIS &f) {
        EXPECT_EQ(f.PopupMenu1->actions().contains(f.VerDetalle1), true);
        EXPECT_EQ(f.VerDetalle1->text(), QStringLiteral("&Ver Detalle"));
        f.resize(640, 300);
        f.show();
        f.Temporal->Last();
        irAColumna(f, QStringLiteral("DatosCambiados"));
        presentador->answerModal([&](QDialog &d) {
            auto &visor = dynamic_cast<TfGENEDETA &>(d);
            visor.show();
            titulo = visor.windowTitle();
            texto = visor.MemoDetalle->toPlainText();
            if (qEnvironmentVariableIsSet("DUVUROV_CAPTURAS")) {
                f.grab().save(QStringLiteral("/tmp/ver_detalle_lista.png"));
                visor.grab().save(QStringLiteral("/tmp/ver_detalle_visor.png"));
            }
            return int(QDialog::Accepted);
        });
        f.VerDetalle1->trigger();
        EXPECT_TRUE(fGENEDETA.isNull()); // freed when it closed

        // On a text column nothing opens.
        irAColumna(f, QStringLiteral("CodigoUsuario"));
        const int antes = presentador->unanswered();
        f.VerDetalle1->trigger();
        EXPECT_EQ(presentador->unanswered(), antes);
        return int(QDialog::Rejected);
    });
    MantenimientoLista(parametros, datos);
    EXPECT_EQ(titulo, QStringLiteral("Detalle del campo Datos Cambiados"));
    EXPECT_EQ(texto, QStringLiteral("alta\nbaja\n«fin»"));
    EXPECT_TRUE(presentador->allAnswersUsed());
}

TEST_P(MantenimientoListaDb, ConsultaDevuelveLaFilaElegida)
{
    const QString cinco = QStringLiteral("1|Uno\r\n2|Dos\r\n3|Tres\r\n4|Cuatro\r\n5|Cinco");
    const QString definicion =
        QStringLiteral("NumeroCampos=2\r\nDefinicionCampos=Numero,ftInteger,0;Nombre,ftString,20");
    guion([](TfGENEMLIS &f) {
        EXPECT_TRUE(f.pbRestablecer->isHidden());
        EXPECT_EQ(f.pbAceptar->text(), QStringLiteral("&Conforme"));
        EXPECT_FALSE(f.DBGrid1->Options().testFlag(OpcionRejilla::Edicion));
        EXPECT_TRUE(f.DBGrid1->Options().testFlag(OpcionRejilla::SeleccionFila));
        f.Temporal->First();
        f.Temporal->MoveBy(2);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(MantenimientoLista(QStringLiteral("Modo=Consulta\r\n") + definicion, cinco),
              QStringLiteral("3|Tres"));

    // The access history's way: no selection, nothing back on cancel.
    guion([](TfGENEMLIS &f) {
        EXPECT_TRUE(f.pbAceptar->toolTip().isEmpty());
        EXPECT_EQ(f.pbCancelar->toolTip(), QStringLiteral("Abandonar"));
        EXPECT_FALSE(f.DBGrid1->Options().testFlag(OpcionRejilla::SeleccionFila));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(
        MantenimientoLista(QStringLiteral("Modo=Consulta,Sin Seleccion\r\n") + definicion, cinco),
        QString());

    // "Eliminar": the remaining rows; cancel gives the rows as given.
    guion([](TfGENEMLIS &f) {
        EXPECT_TRUE(f.DBGrid1->Options().testFlag(OpcionRejilla::Edicion));
        f.Temporal->First();
        f.Temporal->Delete();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(MantenimientoLista(QStringLiteral("Modo=Consulta,Eliminar\r\n") + definicion,
                                 QStringLiteral("1|Uno\r\n2|Dos")),
              QStringLiteral("2|Dos"));

    // A "NumeroCampos" that is not a number returns the default at once.
    EXPECT_EQ(MantenimientoLista(QStringLiteral("NumeroCampos=dos"), cinco), cinco);
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// Leaving the rule's column of an edited row recomputes the target. Operands are whole names:
// "Precio" does not touch "PrecioCompra" or "PrecioNuevo"; an unknown name counts as 0.
TEST_P(MantenimientoListaDb, ReglasDeCalculoPorNombresCompletos)
{
    const QString parametros =
        QStringLiteral("NumeroCampos=6\r\nDefinicionCampos="
                       "Precio,ftFloat,0,,Margen->Precio-PrecioCompra+Desconocido;"
                       "PrecioNuevo,ftFloat,0,,PorcentajeMargen->(((PrecioNuevo/(1+(IVA/100)))*100/"
                       "(PrecioCompra*(1-(Descuento/100))))-100)#0.01;"
                       "PrecioCompra,ftFloat,0;IVA,ftFloat,0;Descuento,ftFloat,0;"
                       "Margen,ftFloat,0\r\nOpciones=NoPermitirInsercion");
    guion([](TfGENEMLIS &f) {
        f.Temporal->First();
        irAColumna(f, QStringLiteral("Precio"));
        f.Temporal->Edit();
        campo(f, "Precio").SetAsFloat(10);
        irAColumna(f, QStringLiteral("PrecioNuevo"));
        EXPECT_DOUBLE_EQ(campo(f, "Margen").AsFloat(), 6);
        campo(f, "PrecioNuevo").SetAsFloat(121);
        irAColumna(f, QStringLiteral("IVA"));
        f.Temporal->Post();
        // No new rows under "NoPermitirInsercion".
        EXPECT_ANY_THROW(f.Temporal->Append());
        return int(QDialog::Accepted);
    });
    // PorcentajeMargen is not a field of this list: its rule writes nothing.
    const QString resultado = MantenimientoLista(parametros, QStringLiteral("0|0|4|21|20|0"));
    EXPECT_EQ(resultado, QStringLiteral("10|121|4|21|20|6"));

    const QString conMargen = QStringLiteral(
        "NumeroCampos=5\r\nDefinicionCampos="
        "PrecioNuevo,ftFloat,0,,PorcentajeMargen->(((PrecioNuevo/(1+(IVA/100)))*100/"
        "(PrecioCompra*(1-(Descuento/100))))-100)#0.01;"
        "PrecioCompra,ftFloat,0;IVA,ftFloat,0;Descuento,ftFloat,0;PorcentajeMargen,ftFloat,0");
    guion([](TfGENEMLIS &f) {
        f.Temporal->First();
        irAColumna(f, QStringLiteral("PrecioNuevo"));
        f.Temporal->Edit();
        campo(f, "PrecioNuevo").SetAsFloat(150);
        irAColumna(f, QStringLiteral("IVA"));
        return int(QDialog::Accepted);
    });
    // 150 / 1,21 = 123,966..; * 100 / (80 * 0,8) = 193,70...; - 100, to hundredths.
    EXPECT_EQ(MantenimientoLista(conMargen, QStringLiteral("0|80|21|20|0")),
              QStringLiteral("150|80|21|20|93,7"));
}

// The from/to selection: leaving the lower bound copies it to the upper one, a bound that is
// not of the field's type warns and keeps the column, cancel gives "Cancelar" first.
TEST_P(MantenimientoListaDb, SeleccionDesdeHastaCompruebaLosLimites)
{
    const QString parametros = QStringLiteral(
        "Titulo=Rangos\r\nDefinicionCampos=NumeroOrden,ftInteger,10;Nombre,ftString,40");
    guion([](TfGENEMLIS &f) {
        EXPECT_TRUE(f.PanelTotales->isHidden());
        EXPECT_EQ(f.Temporal->RecordCount(), 2);
        EXPECT_TRUE(campo(f, "Campo").ReadOnly());
        f.Temporal->First();
        irAColumna(f, QStringLiteral("ValorDesde"));
        f.Temporal->Edit();
        campo(f, "ValorDesde").SetAsString(QStringLiteral("7"));
        irAColumna(f, QStringLiteral("ValorHasta"));
        EXPECT_EQ(campo(f, "ValorHasta").AsString(), QStringLiteral("7"));
        campo(f, "ValorHasta").SetAsString(QStringLiteral("siete"));
        irAColumna(f, QStringLiteral("ValorDesde"));
        EXPECT_EQ(f.DBGrid1->Modelo().Columna(f.DBGrid1->currentIndex().column())->FieldName(),
                  QStringLiteral("ValorHasta"));
        campo(f, "ValorHasta").SetAsString(QStringLiteral("9"));
        f.Temporal->Post();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(SeleccionDesdeHasta(parametros, QStringLiteral("|||\r\nA|B|A|Z")),
              QStringLiteral("7|9||\r\nA|B|A|Z\r\n"));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1);

    guion([](TfGENEMLIS &) { return int(QDialog::Rejected); });
    EXPECT_EQ(SeleccionDesdeHasta(parametros, QStringLiteral("1|2||\r\nA|B||")),
              QStringLiteral("Cancelar\r\n1|2||\r\nA|B||\r\n"));
    EXPECT_FALSE(quedaTablaTrabajo());
}

// The from/to dialog gives the general data module its clause: every bound a literal (a quote
// doubled), and the clause selects the right rows on the engine.
TEST_P(MantenimientoListaDb, ClausulaWhereDeLosRangos)
{
    ejecutar({QStringLiteral("CREATE TABLE CLIENTE (Codigo INT NOT NULL, Nombre VARCHAR(40) NULL, "
                             "Notas TEXT NULL, CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))"),
              QStringLiteral("INSERT INTO CLIENTE VALUES (1, 'Ana', 'a')"),
              QStringLiteral("INSERT INTO CLIENTE VALUES (2, 'O''Neil', 'b')"),
              QStringLiteral("INSERT INTO CLIENTE VALUES (3, 'Pepe', 'c')"),
              QStringLiteral("INSERT INTO CLIENTE VALUES (9, 'Zoe', 'd')")});
    const auto codigos = [this](const QString &clausula) {
        QStringList lista;
        for (const QString &fila :
             filas(empresaActual(), QStringLiteral("SELECT Codigo FROM CLIENTE ") + clausula +
                                        QStringLiteral(" ORDER BY Codigo")))
            lista.append(fila);
        return lista.join(u',');
    };

    // Through the dialog: the user types a name holding a quote as the lower bound.
    guion([](TfGENEMLIS &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Preselección de Datos (CLIENTE)"));
        f.Temporal->First();
        f.Temporal->Next();
        irAColumna(f, QStringLiteral("ValorDesde"));
        f.Temporal->Edit();
        campo(f, "ValorDesde").SetAsString(QStringLiteral("O'Neil"));
        irAColumna(f, QStringLiteral("ValorHasta"));
        campo(f, "ValorHasta").SetAsString(QStringLiteral("Q"));
        f.Temporal->Post();
        return int(QDialog::Accepted);
    });
    QString rangos;
    const QString clausula =
        DatosClausulaWhere::GetClausulaWHERETabla(QStringLiteral("CLIENTE"), rangos);
    EXPECT_EQ(clausula, QStringLiteral("WHERE Nombre >= 'O''Neil' AND Nombre <= 'Q'"));
    EXPECT_EQ(codigos(clausula), QStringLiteral("2,3"));
    EXPECT_EQ(rangos, QStringLiteral("|||\r\nO'Neil|Q||\r\n|||"));

    guion([](TfGENEMLIS &) { return int(QDialog::Rejected); });
    EXPECT_EQ(DatosClausulaWhere::GetClausulaWHERETabla(QStringLiteral("CLIENTE"), rangos),
              QStringLiteral("Cancelar"));

    // Without a dialog, named ranges, qualified columns and a memo column.
    struct Caso
    {
        const char *tabla;
        const char *rangos;
        const char *opciones;
        const char *clausula;
        const char *codigos;
    };
    const Caso casos[] = {
        {"CLIENTE", "", "SinInterfaz", "", "1,2,3,9"},
        {"CLIENTE", "Codigo=2|9\r\nNotas=b|", "SinInterfaz,FormatoINI",
         "WHERE Codigo >= 2 AND Codigo <= 9 AND CAST(Notas AS VARCHAR(8000)) >= 'b'", "2,3,9"},
        {"CLIENTE AS C", "Nombre=B' OR '1'='1|", "SinInterfaz,FormatoINI",
         "WHERE C.Nombre >= 'B'' OR ''1''=''1'", "2,3,9"},
        {"CLIENTE", "Codigo=1; DROP TABLE CLIENTE|3", "SinInterfaz,FormatoINI,CamposCualificados",
         "WHERE CLIENTE.Codigo >= '1; DROP TABLE CLIENTE' AND CLIENTE.Codigo <= 3", nullptr},
    };
    for (const Caso &caso : casos) {
        QString valores = QString::fromUtf8(caso.rangos);
        const QString obtenida = DatosClausulaWhere::GetClausulaWHERETabla(
            QString::fromLatin1(caso.tabla), valores, QString(),
            QString::fromLatin1(caso.opciones));
        EXPECT_EQ(obtenida, QString::fromUtf8(caso.clausula)) << caso.rangos;
        if (caso.codigos) {
            const QString alias = QString::fromLatin1(caso.tabla).contains(QLatin1String(" AS "))
                                      ? QStringLiteral(" AS C ")
                                      : QStringLiteral(" ");
            const QStringList fs =
                filas(empresaActual(), QStringLiteral("SELECT Codigo FROM CLIENTE") + alias +
                                           obtenida + QStringLiteral(" ORDER BY Codigo"));
            EXPECT_EQ(fs.join(u','), QString::fromLatin1(caso.codigos)) << caso.rangos;
        }
    }
    EXPECT_EQ(codigos(QString()), QStringLiteral("1,2,3,9")); // nothing was dropped
}

// Ranges of groups per category: the profile's categories are offered (a category the initial
// values name starts from their line); a range whose to-group is below its from-group is warned
// about and offered again; the lines with a bound are the answer and are kept for the listings.
TEST_P(MantenimientoListaDb, EligeRangosDeGruposPorCategoria)
{
    // The dialogs come from the program's start-up installation.
    InstalarServicios();
    db->execute(QStringLiteral("CREATE TABLE PARAGENE (PerfilesCategoriasGA TEXT NULL)"));
    db->execute(QStringLiteral("INSERT INTO PARAGENE (PerfilesCategoriasGA) VALUES (?)"),
                {QStringLiteral("Cliente=ZONA,SECTOR")});
    auto valor = [](TfGENEMLIS &f, const char *campo) {
        return f.Temporal->FieldByName(QString::fromLatin1(campo));
    };
    QStringList ofrecidas;
    auto filas = [&](TfGENEMLIS &f) {
        QStringList out;
        for (f.Temporal->First(); !f.Temporal->Eof(); f.Temporal->Next())
            out.append(valor(f, "Categoria")->AsString() + u'|' +
                       valor(f, "ValorDesde")->AsString() + u'|' +
                       valor(f, "ValorHasta")->AsString());
        return out;
    };
    presentador->answerModal([&](QDialog &d) {
        auto &f = dynamic_cast<TfGENEMLIS &>(d);
        ofrecidas = filas(f);
        f.Temporal->Last(); // SECTOR: its bounds crossed
        f.Temporal->Edit();
        valor(f, "ValorDesde")->SetAsString(QStringLiteral("S2"));
        valor(f, "ValorHasta")->SetAsString(QStringLiteral("S1"));
        f.Temporal->Post();
        return int(QDialog::Accepted);
    });
    presentador->answerModal([&](QDialog &d) {
        auto &f = dynamic_cast<TfGENEMLIS &>(d);
        EXPECT_EQ(filas(f), QStringList({"ZONA|Z1|", "SECTOR|S2|S1"}));
        f.Temporal->Last();
        f.Temporal->Edit();
        valor(f, "ValorDesde")->SetAsString(QStringLiteral("S1"));
        f.Temporal->Post();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(DatosGruposAnalisis::SeleccionGruposAnalisis(
                  QStringLiteral("Cliente"), QStringLiteral("ZONA|Z1|\r\nOTRA|X|Y"), QString()),
              QStringLiteral("ZONA|Z1|\r\nSECTOR|S1|S1"));
    EXPECT_EQ(ofrecidas, QStringList({"ZONA|Z1|", "SECTOR||"}));
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList({"¡El valor Desde es mayor que el valor Hasta en la categoría SECTOR"}));
    EXPECT_EQ(Servicios().RangosGruposAnalisisSeleccionados,
              QStringLiteral("ZONA|Z1|\r\nSECTOR|S1|S1"));
    EXPECT_TRUE(presentador->allAnswersUsed());
}

// A stored range selection is edited from its file (or from the values given) and saved back.
TEST_P(MantenimientoListaDb, MantieneSeleccionesDeRangosGuardadas)
{
    // The dialogs come from the program's start-up installation.
    InstalarServicios();
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    // The stored selection lives beside the structure files, which the dialog reads too.
    ASSERT_TRUE(
        QFile::copy(GetArchivoDATABASETXT(), carpeta.filePath(QStringLiteral("DATABASE.TXT"))));
    Servicios().PathBaseDatosGeneral = carpeta.path();
    const QString id = QStringLiteral("Etiqueta Recepcion");
    DatosGruposAnalisis::GestionSeleccionRangos(id, QStringLiteral("Agregar"),
                                                QStringLiteral("A|1"));
    const QString parametros = QStringLiteral(
        "Titulo=Rangos\r\nNumeroCampos=2\r\nDefinicionCampos=Campo,ftString,10;Valor,ftString,10");
    presentador->answerModal([](QDialog &d) {
        auto &f = dynamic_cast<TfGENEMLIS &>(d);
        EXPECT_EQ(f.Temporal->RecordCount(), 1);
        f.Temporal->Edit();
        f.Temporal->FieldByName(QStringLiteral("Valor"))->SetAsString(QStringLiteral("2"));
        f.Temporal->Post();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(DatosGruposAnalisis::MantenimientoSeleccionRangos(id, parametros, QString()),
              QStringLiteral("A|2"));
    EXPECT_EQ(DatosGruposAnalisis::GestionSeleccionRangos(id, QStringLiteral("Leer"), QString()),
              QStringLiteral("A|2\r\n"));

    presentador->answerModal([](QDialog &) { return int(QDialog::Accepted); });
    EXPECT_EQ(
        DatosGruposAnalisis::MantenimientoSeleccionRangos(id, parametros, QStringLiteral("C|3")),
        QStringLiteral("C|3"));
    EXPECT_EQ(DatosGruposAnalisis::GestionSeleccionRangos(id, QStringLiteral("Leer"), QString()),
              QStringLiteral("C|3\r\n"));
}

namespace mantenimiento_lista_db_test {

// The progress window of a load: the texts it showed, and whether it is still open.
class ProgresoLista : public QLabel, public plat::Component, public VentanaProgreso
{
public:
    explicit ProgresoLista(plat::Component &owner)
        : plat::Component(&owner)
    {
        SetName(QStringLiteral("fGENEPROG"));
        textos().append(QStringLiteral("abierta"));
    }
    ~ProgresoLista() override { textos().append(QStringLiteral("cerrada")); }
    void SetTextoProgreso(const QString &Texto) override { textos().append(Texto); }
    static QStringList &textos()
    {
        static QStringList t;
        return t;
    }
};

} // namespace mantenimiento_lista_db_test

// Loading shows its progress line by line and closes the window; a row styled by "EstiloLinea"
// is drawn in its colours; leaving the grid while a row is edited checks and posts it; a grid
// that cannot be edited takes the read-only colour.
TEST_P(MantenimientoListaDb, CargaConProgresoEstiloDeFilaYSalidaDeLaRejilla)
{
    using mantenimiento_lista_db_test::ProgresoLista;
    ProgresoLista::textos().clear();
    InstalarFabricaVentanaProgreso([](plat::Component &owner) { return new ProgresoLista(owner); });
    const QString parametros = QStringLiteral(
        "Titulo=Estilos\r\nNumeroCampos=3\r\n"
        "DefinicionCampos=Codigo,ftString,10;Cantidad,ftInteger,0;EstiloLinea,ftString,40");
    guion([](TfGENEMLIS &f) {
        EXPECT_EQ(ProgresoLista::textos(), QStringList({"abierta", "Cargando...", "Cargando...1/2",
                                                        "Cargando...2/2", "cerrada"}));
        EXPECT_TRUE(f.DBGrid1->Columns().PorCampo(QStringLiteral("EstiloLinea"))->Visible() ==
                    false);
        // The first row is drawn on a yellow background, the second as the grid draws it.
        f.show();
        QImage imagen(f.DBGrid1->viewport()->size(), QImage::Format_RGB32);
        f.DBGrid1->viewport()->render(&imagen);
        const QRect primera = f.DBGrid1->visualRect(f.DBGrid1->model()->index(0, 1));
        const QRect segunda = f.DBGrid1->visualRect(f.DBGrid1->model()->index(1, 1));
        EXPECT_EQ(QColor(imagen.pixel(primera.right() - 3, primera.top() + 2)), QColor(Qt::yellow));
        EXPECT_NE(QColor(imagen.pixel(segunda.right() - 3, segunda.top() + 2)), QColor(Qt::yellow));

        // An edited row is posted when the focus leaves the grid.
        QLineEdit fuera(&f);
        fuera.show();
        f.activateWindow();
        f.DBGrid1->setFocus();
        f.Temporal->First();
        f.Temporal->Edit();
        campo(f, "Cantidad").SetAsInteger(9);
        fuera.setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        f.DBGrid1Exit(); // what losing the focus runs, whether or not the platform moved it
        EXPECT_EQ(f.Temporal->State(), plat::DataSetState::Browse);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(MantenimientoLista(parametros, QStringLiteral("A|1|clBlack,fsBold,clYellow\r\nB|2|")),
              QStringLiteral("A|9|clBlack,fsBold,clYellow\r\nB|2|"));
    InstalarFabricaVentanaProgreso(nullptr);

    // In a consultation the grid cannot be edited and shows the read-only colour.
    guion([](TfGENEMLIS &f) {
        EXPECT_FALSE(f.DBGrid1->Options().testFlag(OpcionRejilla::Edicion));
        EXPECT_EQ(f.DBGrid1->palette().color(QPalette::Base),
                  AColorQt(fGENEINIC().ColorSoloLectura));
        return int(QDialog::Rejected);
    });
    MantenimientoLista(parametros + QStringLiteral("\r\nModo=Consulta"), QStringLiteral("A|1|"));
}

// The grid's layout taken before the form's look is applied comes back after it: the columns'
// order, titles, widths, hidden columns and the numeric display format, and the grid still
// edits the right fields.
TEST_P(MantenimientoListaDb, ConfiguracionDeLaRejillaRestablecida)
{
    const QString parametros =
        QStringLiteral("NumeroCampos=3\r\nOpciones=NoRedimensionarGrid\r\n"
                       "DefinicionCampos=CodigoArticulo,ftString,12;Importe,ftFloat,0;"
                       "Oculto,ftString,-1");
    guion([](TfGENEMLIS &f) {
        TOKTDBGrid &g = *f.DBGrid1;
        const QString disposicion = DatosDisposicionRejillas::GetConfiguracionGrid(g);
        const QStringList lineas = disposicion.split(QStringLiteral("\r\n"));
        EXPECT_EQ(lineas.size(), 2);
        // Every column of the work table, in its order; the line number and the field given a
        // negative width are hidden.
        QStringList columnas;
        for (int i = 0; i < g.Columns().Count(); ++i) {
            const ColumnaRejilla *c = g.Columns()[i];
            columnas.append(c->FieldName() + u'/' + c->TitleCaption() +
                            (c->Visible() ? QString() : QStringLiteral("(oculta)")));
        }
        EXPECT_EQ(columnas, (QStringList{QStringLiteral("GENEMLISLinea/GENEMLISLinea(oculta)"),
                                         QStringLiteral("CodigoArticulo/C.Articulo"),
                                         QStringLiteral("Importe/Importe"),
                                         QStringLiteral("Oculto/Oculto(oculta)")}));
        // Putting the layout back is exact: the same text, the same view.
        DatosDisposicionRejillas::SetConfiguracionGrid(g, disposicion);
        EXPECT_EQ(DatosDisposicionRejillas::GetConfiguracionGrid(g), disposicion);
        EXPECT_EQ(g.model()->columnCount(), 2);
        irAColumna(f, QStringLiteral("Importe"));
        f.Temporal->Edit();
        g.model()->setData(g.currentIndex(), QStringLiteral("3,25"));
        f.Temporal->Post();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(MantenimientoLista(parametros, QStringLiteral("A-1|1|x")),
              QStringLiteral("A-1|3,25|x"));
}
