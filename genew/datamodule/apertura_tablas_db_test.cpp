#include "apertura_tablas.h"
#include "services/bases_datos_db_test_support.h"
#include "services/ventana_progreso_servicios.h"

#include "data/table.h"

#include "base/presenter.h"

#include <QLabel>

using Kind = plat::Presenter::Kind;

namespace {

// A progress window that keeps what it was told to show.
class AperturaVentanaProgreso : public QLabel, public plat::Component, public VentanaProgreso
{
public:
    explicit AperturaVentanaProgreso(plat::Component &owner)
        : plat::Component(&owner)
    {
        // The name is how aperturaVentanaAbierta finds the window again; under another name the
        // lookup would give null.
        SetName(QStringLiteral("fGENEPROG"));
    }
    void SetTextoProgreso(const QString &Texto) override { setText(Texto); }
};

// Null when no component has that name or when it is of another class, so the same call proves
// both that the window opened and that it closed.
AperturaVentanaProgreso *aperturaVentanaAbierta()
{
    return dynamic_cast<AperturaVentanaProgreso *>(
        plat::Component::Application().FindComponent(QStringLiteral("fGENEPROG")));
}

} // namespace

class AperturaTablasDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be checked again here before any SQL runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Clave2 orders these rows A2, A3, A1 (F1, F1, F2) while the primary key gives A1, A2, A3,
        // so a table left on the wrong index shows up in the order.
        ejecutar({QStringLiteral("CREATE TABLE ARTI (Codigo VARCHAR(10) DEFAULT '' NOT NULL, "
                                 "Familia VARCHAR(10) DEFAULT '' NULL, "
                                 "CONSTRAINT ARTI_Clave1 PRIMARY KEY (Codigo))"),
                  QStringLiteral("CREATE INDEX ARTI_Clave2 ON ARTI (Familia, Codigo)"),
                  QStringLiteral("INSERT INTO ARTI (Codigo, Familia) VALUES ('A1', 'F2')"),
                  QStringLiteral("INSERT INTO ARTI (Codigo, Familia) VALUES ('A2', 'F1')"),
                  QStringLiteral("INSERT INTO ARTI (Codigo, Familia) VALUES ('A3', 'F1')")});
    }

    // Lists the codes in the order of the current index, within the current range and filter. It
    // leaves the cursor at the end of the table.
    static QStringList codigos(TOKTTable &tabla)
    {
        QStringList lista;
        for (tabla.First(); !tabla.Eof(); tabla.Next())
            lista.append(tabla.FieldByName(QStringLiteral("Codigo"))->AsString());
        return lista;
    }
};
INSTANTIATE_FOR_ENGINES(AperturaTablasDb);

TEST_P(AperturaTablasDb, AbreLaTablaEnSuEstadoInicial)
{
    TOKTTable tabla(&form());
    tabla.SetDatabaseName(catalogName);
    tabla.SetTableName(QStringLiteral("ARTI"));
    tabla.SetIndexName(QStringLiteral("Clave2"));
    tabla.Open();
    tabla.SetRange(QVariantList{QStringLiteral("F1")}, QVariantList{QStringLiteral("F1")});
    tabla.SetFilter(QStringLiteral("Codigo <> 'A2'"));
    tabla.SetFiltered(true);
    // The range on F1 leaves A2 and A3, and the filter then drops A2. Without this starting state
    // the checks below would prove nothing.
    ASSERT_EQ(codigos(tabla), QStringList{QStringLiteral("A3")});

    // Open already: the primary index, no range, no filter.
    EXPECT_TRUE(DatosAperturaTablas::AbrirEIniciarTablaOK(tabla));
    EXPECT_TRUE(tabla.Active());
    EXPECT_EQ(tabla.IndexName(), QString());
    EXPECT_EQ(tabla.Range(), QString());
    EXPECT_FALSE(tabla.Filtered());
    EXPECT_EQ(codigos(tabla), QStringList({"A1", "A2", "A3"}));

    // Closed on another index: opened on the primary one.
    tabla.Close();
    // Opening a closed table takes the other path of the routine: the index name is cleared but no
    // range is cancelled.
    tabla.SetIndexName(QStringLiteral("Clave2"));
    EXPECT_TRUE(DatosAperturaTablas::AbrirEIniciarTablaOK(tabla));
    EXPECT_EQ(tabla.IndexName(), QString());
    EXPECT_EQ(codigos(tabla), QStringList({"A1", "A2", "A3"}));
    // Neither opening may have shown the user a message.
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(AperturaTablasDb, CreaLaTablaQueFaltaOFallaConElAvisoDeLosServicios)
{
    // INCIDENC is not created by the fixture, so a successful opening means that the routine made
    // it.
    TOKTTable incidencias(&form());
    incidencias.SetDatabaseName(catalogName);
    incidencias.SetTableName(QStringLiteral("INCIDENC"));
    EXPECT_TRUE(DatosAperturaTablas::AbrirEIniciarTablaOK(incidencias));
    EXPECT_TRUE(incidencias.Active());
    EXPECT_TRUE(empresaActual().catalog().tableExists(QStringLiteral("INCIDENC")));

    TOKTTable desconocida(&form());
    desconocida.SetDatabaseName(catalogName);
    desconocida.SetTableName(QStringLiteral("NODEFINIDA"));
    EXPECT_FALSE(DatosAperturaTablas::AbrirEIniciarTablaOK(desconocida));
    EXPECT_FALSE(desconocida.Active());
    // The false result comes with a message to the user, which is why the routine itself adds
    // none.
    EXPECT_FALSE(presentador->shown().empty());
}

TEST_P(AperturaTablasDb, LaVentanaDeProgresoMuestraLosTextosTraducidos)
{
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("TXIDIOMA"),
                                          QStringLiteral("DatabaseGeneral"), QString()));
    form().DatabaseGeneral->Open();
    for (const auto &[clave, texto] :
         {std::pair{"Exportando", "Exporting"}, std::pair{"Leyendo", "Reading"},
          std::pair{"Escribiendo", "Writing"}}) {
        // The key is the Spanish text that the program passes, and the row holds its English
        // version.
        baseGeneral().execute(
            QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES ('EN', ?, ?)"),
            {QString::fromUtf8(clave), QString::fromUtf8(texto)});
    }
    Servicios().IdiomaAplicacion = QStringLiteral("EN");
    InstalarFabricaVentanaProgreso(
        [](plat::Component &owner) { return new AperturaVentanaProgreso(owner); });

    // The cut is at the first "...", position 7: "Leyendo" becomes "Reading" and "... MARCAJE...
    // 50%" is kept as it stands, second "..." included.
    DatosAperturaTablas::MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Exportando"),
                                         QStringLiteral("Leyendo... MARCAJE... 50%"));
    AperturaVentanaProgreso *ventana = aperturaVentanaAbierta();
    ASSERT_NE(ventana, nullptr);
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Exporting"));
    EXPECT_EQ(ventana->text(), QStringLiteral("Reading... MARCAJE... 50%"));
    // With an empty Funcion the open window only changes its text; having no "...", the message is
    // translated whole.
    DatosAperturaTablas::MensajeProgreso(QString(), QString(), QStringLiteral("Escribiendo"));
    EXPECT_EQ(ventana->text(), QStringLiteral("Writing"));
    DatosAperturaTablas::MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
    EXPECT_EQ(aperturaVentanaAbierta(), nullptr);
    // Takes the test's window factory out again, so that it does not stay installed after this
    // test.
    InstalarFabricaVentanaProgreso(nullptr);
}
