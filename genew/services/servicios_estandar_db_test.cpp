// The translation of a form into the interface language through TXIDIOMA, on each engine: its
// caption, the captions, hints and report titles of what it owns, and its grid's column titles.
#include "services/bases_datos_db_test_support.h"

#include "data/grid.h"

#include <QTreeWidget>

namespace servicios_estandar_db_test {

// A control with the text properties the translation looks for.
class Etiqueta : public QObject, public plat::Component
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QString Hint MEMBER Hint)
    Q_PROPERTY(QString ReportTitle MEMBER ReportTitle)
    Q_PROPERTY(int Tag2 MEMBER Tag2)

public:
    // The owner goes only to plat::Component; QObject gets no parent, so the label is reached
    // through the form's component ownership and not through its Qt children.
    Etiqueta(plat::Component *owner, const QString &nombre)
        : plat::Component(owner)
    {
        SetName(nombre);
    }
    QString Caption;
    QString Hint;
    QString ReportTitle;
    // The one property that is not text: its 7 must come out of the translation unchanged.
    int Tag2 = 7;
};

// Deriving from plat::Component as well lets the form own the tree by the same route as the
// labels; a plain QTreeWidget would have only its Qt parent.
class Arbol : public QTreeWidget, public plat::Component
{
public:
    explicit Arbol(plat::Component *owner)
        : plat::Component(owner)
    {
        SetName(QStringLiteral("Arbol"));
    }
};

class Formulario : public QWidget, public plat::Component
{
public:
    Formulario()
    {
        SetName(QStringLiteral("fPRUEBA"));
        setWindowTitle(QStringLiteral("Clientes"));
    }
};

class ServiciosEstandarDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        // A skip or a fatal failure inside the base SetUp leaves only that function, so it has to
        // be tested here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("TXIDIOMA"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        form().DatabaseGeneral->Open();
        // Each row is language, source text, translation. "Aceptar" has a French row on purpose: a
        // button wrongly translated with the form's own language would read "Accepter" instead of
        // the expected "Accept".
        const char *filas[][3] = {
            {"EN", "Clientes", "Customers"},
            {"EN", "Aceptar", "Accept"},
            {"EN", "Pulse para aceptar", "Click to accept"},
            {"EN", "Listado", "Report"},
            {"EN", "Codigo", "Code"},
            {"EN", "Nombre", "Name"},
            {"FR", "Clientes", "Clients"},
            {"FR", "Aceptar", "Accepter"},
        };
        for (const auto &fila : filas) {
            baseGeneral().execute(
                QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES (?, ?, ?)"),
                {QString::fromUtf8(fila[0]), QString::fromUtf8(fila[1]),
                 QString::fromUtf8(fila[2])});
        }
    }
};
INSTANTIATE_FOR_ENGINES(ServiciosEstandarDb);

TEST_P(ServiciosEstandarDb, TraduceUnFormularioAlIdiomaDeLaInterfaz)
{
    // An empty idioma falls back to idiomaAplicacion, so EN with "" gives the title "Customers";
    // EN with "FR" gives "Clients" while the button stays "Accept".
    const struct
    {
        const char *idiomaAplicacion;
        const char *idioma;
        const char *titulo;
        const char *boton;
    } casos[] = {
        {"EN", "", "Customers", "Accept"},
        {"EN", "FR", "Clients", "Accept"},
        // No language at all: nothing changes.
        {"", "", "Clientes", "Aceptar"},
    };
    for (const auto &caso : casos) {
        Servicios().IdiomaAplicacion = QString::fromUtf8(caso.idiomaAplicacion);
        // A new form for each case, because the translation overwrites the Spanish texts that
        // serve as lookup keys: a second pass over the same form would search for "Customers" and
        // not "Clientes".
        Formulario formulario;
        auto *boton = new Etiqueta(&formulario, QStringLiteral("pbAceptar"));
        boton->Caption = QStringLiteral("Aceptar");
        boton->Hint = QStringLiteral("Pulse para aceptar");
        boton->ReportTitle = QStringLiteral("Listado");
        auto *rejilla = new TOKTDBGrid(&formulario, &formulario);
        rejilla->SetName(QStringLiteral("Rejilla"));
        ColumnaRejilla *codigo = rejilla->Columns().Add();
        codigo->SetFieldName(QStringLiteral("Codigo"));
        codigo->SetTitleCaption(QStringLiteral("Codigo"));
        auto *arbol = new Arbol(&formulario);
        arbol->setHeaderLabels({QStringLiteral("Nombre")});

        // The language argument decides the form's title; it does not reach the components the
        // form owns.
        form().SetInternacionalizacion(formulario, QString::fromUtf8(caso.idioma));
        EXPECT_EQ(formulario.windowTitle(), QString::fromUtf8(caso.titulo)) << caso.idioma;
        // The owned components' texts go into the run's language.
        EXPECT_EQ(boton->Caption, QString::fromUtf8(caso.boton)) << caso.idioma;
        // False only in the case whose idiomaAplicacion is empty. It ignores idioma, so the "FR"
        // case also expects English for the hint, the report title, the column title and the tree
        // header.
        const bool ingles = *caso.idiomaAplicacion != 0;
        EXPECT_EQ(boton->Hint, ingles ? QStringLiteral("Click to accept")
                                      : QStringLiteral("Pulse para aceptar"));
        EXPECT_EQ(boton->ReportTitle,
                  ingles ? QStringLiteral("Report") : QStringLiteral("Listado"));
        EXPECT_EQ(codigo->TitleCaption(),
                  ingles ? QStringLiteral("Code") : QStringLiteral("Codigo"));
        EXPECT_EQ(arbol->headerItem()->text(0),
                  ingles ? QStringLiteral("Name") : QStringLiteral("Nombre"));
        EXPECT_EQ(boton->Tag2, 7);
    }
}

} // namespace servicios_estandar_db_test

#include "servicios_estandar_db_test.moc"
