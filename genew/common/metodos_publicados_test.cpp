/*
 * Checks the lookup of methods, properties and owning forms by name, and the recognition of
 * missing-table errors, without a database. MetodosFormulario is the common subject: its handlers
 * write their name into llamadas and their sender into emisor, so a test can tell which one ran
 * and what it received. Its properties start from known values that the property tests read back.
 * Most cases sit in tables run in order against one form, so state is either reset in the loop or
 * deliberately carried from one row to the next.
 */
#include "common/metodos_publicados.h"

#include "base/component.h"
#include "base/errors.h"
#include "dataset/dataset_error.h"
#include "sql/sql_error.h"

#include <QColor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A form of the kind the framework configures by name: handlers it may or may not declare, and
// properties of the usual types.
class MetodosFormulario : public QWidget, public plat::Component
{
    Q_OBJECT
    Q_PROPERTY(QString Titulo MEMBER m_titulo)
    Q_PROPERTY(int Ancho READ Ancho WRITE SetAncho)
    Q_PROPERTY(QColor Color MEMBER m_color)
    Q_PROPERTY(Alineacion Posicion MEMBER m_posicion)
    Q_PROPERTY(Estilos Estilo READ Estilo WRITE SetEstilo)
    Q_PROPERTY(qint64 Contador MEMBER m_contador)
    Q_PROPERTY(QString Version READ Version)

public:
    // The values run from 0, so writing the number 0 to Posicion selects Izquierda.
    enum Alineacion { Izquierda, Derecha, Centro };
    Q_ENUM(Alineacion)
    enum Estilo { Negrita = 1, Cursiva = 2 };
    // The values are single bits, so both together make 3, which reads back as "Negrita|Cursiva".
    Q_DECLARE_FLAGS(Estilos, Estilo)
    Q_FLAG(Estilos)

    explicit MetodosFormulario(plat::Component *owner = nullptr)
        : plat::Component(owner)
    {}

    // The usual shape of a handler: it takes any QObject and stores it, which lets the tests see
    // whether the sender arrived or was null.
    Q_INVOKABLE void FormActivate(QObject *Sender)
    {
        llamadas.append(QStringLiteral("FormActivate"));
        emisor = Sender;
    }
    Q_INVOKABLE void FormResize() { llamadas.append(QStringLiteral("FormResize")); }
    // Takes a narrower class than QObject, so that a call with a plain QObject has to be refused
    // before it is made.
    Q_INVOKABLE void AgregarClick(QWidget *Sender)
    {
        llamadas.append(QStringLiteral("AgregarClick"));
        emisor = Sender;
    }
    // Throws without recording anything, so llamadas stays empty although the method was entered.
    Q_INVOKABLE void Falla(QObject *) { throw plat::Error(QStringLiteral("fallo del manejador")); }
    Q_INVOKABLE void FallaSinParametros()
    {
        throw plat::Error(QStringLiteral("fallo del manejador"));
    }
    // Published, but its parameter is no pointer to a QObject class, so the lookup passes over it.
    Q_INVOKABLE void ConNumero(int) { llamadas.append(QStringLiteral("ConNumero")); }
    // Neither a slot nor Q_INVOKABLE, so moc does not list it and no search by name can reach it.
    void NoPublicado(QObject *) { llamadas.append(QStringLiteral("NoPublicado")); }

    int Ancho() const { return m_ancho; }
    void SetAncho(int ancho) { m_ancho = ancho; }
    // The property has no WRITE accessor, which makes it the read-only case.
    QString Version() const { return QStringLiteral("1.0"); }
    Estilos Estilo() const { return m_estilo; }
    void SetEstilo(Estilos estilo) { m_estilo = estilo; }

    // Names of the handlers in the order they ran; a repeated call adds a repeated entry.
    QStringList llamadas;
    QObject *emisor = nullptr;

public slots:
    // Published by being a slot alone, without Q_INVOKABLE.
    void pbCancelarClick(QObject *Sender)
    {
        llamadas.append(QStringLiteral("pbCancelarClick"));
        emisor = Sender;
    }

signals:
    // Has the parameter of a handler, so only its method type can exclude it.
    void Cambiado(QObject *Sender);

private:
    QString m_titulo = QStringLiteral("Marcajes");
    int m_ancho = 640;
    QColor m_color = QColor(255, 0, 0);
    Alineacion m_posicion = Derecha;
    Estilos m_estilo = Estilos(Negrita | Cursiva);
    // Larger than 32 bits can hold (the unsigned limit is 4294967295), so a narrowing on the way
    // would change the value read.
    qint64 m_contador = 5000000000LL;
};

// A form that declares again a handler of its ancestor.
class MetodosFormularioDerivado : public MetodosFormulario
{
    Q_OBJECT

public:
    using MetodosFormulario::MetodosFormulario;
    // Not virtual: it hides the ancestor's method in C++ and is a separate entry in the
    // meta-object, so the result depends on the search starting at the derived class.
    Q_INVOKABLE void FormResize() { llamadas.append(QStringLiteral("FormResize derivado")); }
};

// A control or panel: a widget component that is not a form once it is placed.
class MetodosControl : public QWidget, public plat::Component
{
public:
    // Owner and widget parent are given separately because they form two different trees. A
    // non-null parent is what keeps the control from being a window.
    MetodosControl(plat::Component *owner, QWidget *parent)
        : QWidget(parent)
        , plat::Component(owner)
    {}
};

TEST(MetodosPublicados, EjecutarPorNombre)
{
    MetodosFormulario formulario;
    QObject emisor;
    QWidget boton;
    struct Caso
    {
        const char *metodo;
        QObject *argumento;
        bool llamado;
        const char *registro; // the handler that ran, "" for none
    };
    const Caso casos[] = {
        {"FormActivate", &emisor, true, "FormActivate"},
        {"pbCancelarClick", &boton, true, "pbCancelarClick"}, // a slot
        {"FormResize", &emisor, true, "FormResize"},          // takes no argument
        {"AgregarClick", &boton, true, "AgregarClick"},
        {"AgregarClick", &emisor, false, ""}, // the argument is not a widget
        {"AgregarClick", nullptr, true, "AgregarClick"},
        {"formactivate", &emisor, false, ""}, // names are exact
        {"NoPublicado", &emisor, false, ""},
        {"ConNumero", &emisor, false, ""}, // not the shape of a handler
        {"Cambiado", &emisor, false, ""},  // a signal is no handler
        {"NoExiste", &emisor, false, ""},
        {"", &emisor, false, ""},
        {"Falla", &emisor, false, ""}, // raised: swallowed
    };
    // One form serves all the rows, so both records are cleared first; otherwise a refused call
    // could be hidden by traces of the row before.
    for (const Caso &caso : casos) {
        formulario.llamadas.clear();
        formulario.emisor = nullptr;
        EXPECT_EQ(
            EjecutarMetodoPublicado(&formulario, QString::fromLatin1(caso.metodo), caso.argumento),
            caso.llamado)
            << caso.metodo;
        // An empty registro gives an empty list, which proves that a refused call ran no handler
        // at all.
        const QStringList esperado =
            *caso.registro ? QStringList{QString::fromLatin1(caso.registro)} : QStringList{};
        EXPECT_EQ(formulario.llamadas, esperado) << caso.metodo;
        // FormResize takes no sender, so emisor stays null there although an argument was passed.
        if (caso.llamado && caso.metodo != QLatin1String("FormResize")) {
            EXPECT_EQ(formulario.emisor, caso.argumento) << caso.metodo;
        }
    }
    EXPECT_FALSE(EjecutarMetodoPublicado(nullptr, QStringLiteral("FormActivate"), &emisor));
}

TEST(MetodosPublicados, SinParametrosYExistencia)
{
    MetodosFormulario formulario;
    EjecutarMetodoPublicadoSinParametros(&formulario, QStringLiteral("FormResize"));
    EjecutarMetodoPublicadoSinParametros(&formulario, QStringLiteral("NoExiste"));
    // Set to a non-null value first, so that the null found afterwards can only come from the
    // call.
    formulario.emisor = &formulario;
    // A handler that takes its sender receives none.
    EjecutarMetodoPublicadoSinParametros(&formulario, QStringLiteral("FormActivate"));
    // The call to NoExiste lies between these two and leaves no entry.
    EXPECT_EQ(formulario.llamadas,
              QStringList({QStringLiteral("FormResize"), QStringLiteral("FormActivate")}));
    EXPECT_EQ(formulario.emisor, nullptr);
    // The handler's failure reaches the caller.
    EXPECT_THROW(
        EjecutarMetodoPublicadoSinParametros(&formulario, QStringLiteral("FallaSinParametros")),
        plat::Error);
    EjecutarMetodoPublicadoSinParametros(nullptr, QStringLiteral("FormResize"));

    // The existence test prefers methods without argument, but FormActivate, which takes one, is
    // still found as the other shape.
    EXPECT_TRUE(ExisteMetodoPublicado(&formulario, QStringLiteral("FormActivate")));
    EXPECT_TRUE(ExisteMetodoPublicado(&formulario, QStringLiteral("pbCancelarClick")));
    EXPECT_TRUE(ExisteMetodoPublicado(&formulario, QStringLiteral("FormResize")));
    EXPECT_FALSE(ExisteMetodoPublicado(&formulario, QStringLiteral("formresize")));
    EXPECT_FALSE(ExisteMetodoPublicado(&formulario, QStringLiteral("NoPublicado")));
    EXPECT_FALSE(ExisteMetodoPublicado(&formulario, QStringLiteral("ConNumero")));
    EXPECT_FALSE(ExisteMetodoPublicado(&formulario, QStringLiteral("Cambiado")));
    EXPECT_FALSE(ExisteMetodoPublicado(nullptr, QStringLiteral("FormResize")));
}

TEST(MetodosPublicados, ElDeLaClaseMasDerivadaGana)
{
    MetodosFormularioDerivado formulario;
    QObject emisor;
    // An argument is offered, yet the derived FormResize() is chosen and called without it.
    EXPECT_TRUE(EjecutarMetodoPublicado(&formulario, QStringLiteral("FormResize"), &emisor));
    EjecutarMetodoPublicadoSinParametros(&formulario, QStringLiteral("FormResize"));
    // Handlers of the ancestor are found as well.
    EXPECT_TRUE(EjecutarMetodoPublicado(&formulario, QStringLiteral("FormActivate"), &emisor));
    EXPECT_EQ(formulario.llamadas,
              QStringList({QStringLiteral("FormResize derivado"),
                           QStringLiteral("FormResize derivado"), QStringLiteral("FormActivate")}));
}

TEST(MetodosPublicados, FormularioPropietario)
{
    auto principal = std::make_unique<MetodosFormulario>(&plat::Component::Application());
    // A panel on the form and a control drawn on the panel, both owned by the form.
    auto *panel = new MetodosControl(principal.get(), principal.get());
    // Its widget parent is the panel but its owner is the form, so the search, which follows
    // owners, reaches the form in one step.
    auto *control = new MetodosControl(principal.get(), panel);
    // It has no widget behind it, so it cannot be a form itself, but it still has an owner to
    // search from.
    auto *conexion = new plat::Component(principal.get()); // a component that is no widget
    // A form owned by another form.
    auto *dialogo = new MetodosFormulario(principal.get());

    // Created without a widget parent, both forms are windows in their own right even though they
    // are not shown.
    EXPECT_TRUE(EsFormulario(principal.get()));
    EXPECT_TRUE(EsFormulario(dialogo));
    EXPECT_FALSE(EsFormulario(panel));
    EXPECT_FALSE(EsFormulario(conexion));
    EXPECT_FALSE(EsFormulario(nullptr));

    EXPECT_EQ(GetFormularioPropietario(control), principal.get());
    EXPECT_EQ(GetFormularioPropietario(panel), principal.get());
    EXPECT_EQ(GetFormularioPropietario(conexion), principal.get());
    EXPECT_EQ(GetFormularioPropietario(dialogo), principal.get()); // not itself
    EXPECT_EQ(GetFormularioPropietario(principal.get()), nullptr); // the application is no form
    EXPECT_EQ(GetFormularioPropietario(nullptr), nullptr);

    // A form shown inside the main frame's MDI area is still a form.
    QMdiArea area;
    auto *hija = new MetodosFormulario(&plat::Component::Application());
    // This moves hija into a QMdiSubWindow, so it is no longer a window and must be recognised by
    // its parent.
    area.addSubWindow(hija);
    auto *campo = new MetodosControl(hija, hija);
    EXPECT_TRUE(EsFormulario(hija));
    EXPECT_EQ(GetFormularioPropietario(campo), hija);
    // Deleted while area still exists: hija leaves its sub window's children, so the area does not
    // delete it again, and campo goes with it as its child widget.
    delete hija;
}

TEST(MetodosPublicados, Propiedades)
{
    MetodosFormulario formulario;
    // Exact names only for the test, any case for reading and writing.
    EXPECT_TRUE(TienePropiedad(&formulario, QStringLiteral("Titulo")));
    // The same name in lower case is refused here but read successfully just below, which shows
    // the two lookups differ.
    EXPECT_FALSE(TienePropiedad(&formulario, QStringLiteral("titulo")));
    EXPECT_EQ(GetValorPropiedad(&formulario, QStringLiteral("titulo")),
              QVariant(QStringLiteral("Marcajes")));
    EXPECT_TRUE(TienePropiedad(&formulario, QStringLiteral("objectName"))); // inherited
    EXPECT_TRUE(TienePropiedad(&formulario, QStringLiteral("Contador")));   // 64 bits too
    EXPECT_FALSE(TienePropiedad(&formulario, QStringLiteral("NoExiste")));
    EXPECT_FALSE(TienePropiedad(nullptr, QStringLiteral("Titulo")));

    struct Lectura
    {
        const char *propiedad;
        QVariant valor;
    };
    // The rows cover a name in another case, a colour, an enumeration, flags, a 64-bit number and
    // a missing property, which reads as an empty text.
    const Lectura lecturas[] = {
        {"ANCHO", QVariant(640)},
        {"Color", QVariant(QStringLiteral("#ff0000"))},
        {"Posicion", QVariant(QStringLiteral("Derecha"))},
        {"Estilo", QVariant(QStringLiteral("Negrita|Cursiva"))},
        {"Contador", QVariant(qint64(5000000000LL))},
        {"NoExiste", QVariant(QString())},
    };
    for (const Lectura &l : lecturas)
        EXPECT_EQ(GetValorPropiedad(&formulario, QString::fromLatin1(l.propiedad)), l.valor)
            << l.propiedad;
    EXPECT_EQ(GetValorPropiedad(nullptr, QStringLiteral("Ancho")), QVariant(QString()));
}

TEST(MetodosPublicados, EscrituraDePropiedades)
{
    MetodosFormulario formulario;
    struct Escritura
    {
        const char *propiedad;
        QVariant valor;
        const char *leida; // as GetValorPropiedad gives it afterwards, as text
    };
    // The rows build on each other. "800" is written first, so the failed "ancho" must still read
    // 800; likewise the unknown name "Arriba" must leave the Izquierda set by the number 0 just
    // before it. Reordering them changes the expected values.
    const Escritura escrituras[] = {
        {"ancho", QVariant(QStringLiteral("800")), "800"},   // converted from text
        {"Ancho", QVariant(QStringLiteral("ancho")), "800"}, // not a number: left as it was
        {"Posicion", QVariant(QStringLiteral("Centro")), "Centro"},
        {"Posicion", QVariant(0), "Izquierda"},
        {"Posicion", QVariant(QStringLiteral("Arriba")), "Izquierda"},
        {"Color", QVariant(QStringLiteral("#00ff00")), "#00ff00"},
        {"Color", QVariant(QColor(0, 0, 255)), "#0000ff"},
        {"Titulo", QVariant(12), "12"},
        {"Version", QVariant(QStringLiteral("2.0")), "1.0"}, // read-only
    };
    for (const Escritura &e : escrituras) {
        const QString nombre = QString::fromLatin1(e.propiedad);
        SetValorPropiedad(&formulario, nombre, e.valor);
        // Compared as text, so one column can hold numbers, names and colours alike.
        EXPECT_EQ(GetValorPropiedad(&formulario, nombre).toString(), QString::fromUtf8(e.leida))
            << e.propiedad << " = " << e.valor.toString().toStdString();
    }
    SetValorPropiedad(&formulario, QStringLiteral("NoExiste"), QStringLiteral("x"));
    SetValorPropiedad(nullptr, QStringLiteral("Ancho"), 10);
    // Still the 800 of the first row: the write of 10 went to a null component and must have had
    // no effect.
    EXPECT_EQ(formulario.Ancho(), 800);
}

TEST(MetodosPublicados, TablaQueNoExiste)
{
    struct Caso
    {
        const char *texto;
        bool falta;
    };
    // The row with "no es correcto" has only the first half of the Spanish wording, which shows
    // that one half is not enough.
    const Caso casos[] = {
        {"Table does not exist.", true},
        {"TABLE DOES NOT EXIST", true},
        {"El nombre de objeto 'MARCAJE' no es válido.", true},
        {"EL NOMBRE DE OBJETO 'MARCAJE' NO ES VÁLIDO.", true}, // accented capitals too
        {"El nombre de objeto 'MARCAJE' no es correcto.", false},
        {"Table unknown: MARCAJE", true},
        {"Invalid object name 'MARCAJE'.", true},
        {"Violation of PRIMARY KEY constraint 'MARCAJE_Clave1'.", false},
        {"", false},
    };
    for (const Caso &caso : casos) {
        // Each text goes through the overload for bare texts and then, inside an exception,
        // through the one for errors; both must agree.
        EXPECT_EQ(EsErrorTablaNoExiste(QString::fromUtf8(caso.texto)), caso.falta) << caso.texto;
        // Other errors are recognised by their words.
        EXPECT_EQ(EsErrorTablaNoExiste(plat::DatabaseError(QString::fromUtf8(caso.texto))),
                  caso.falta)
            << caso.texto;
    }
    // A plain standard exception has no message of the framework, so its what() text is searched.
    EXPECT_TRUE(EsErrorTablaNoExiste(std::runtime_error("Table does not exist")));

    // The SQL layer's failures by their kind, whatever the engine said.
    using plat::sql::SqlError;
    // The German text contains none of the known phrases, so only the kind can give this answer.
    EXPECT_TRUE(EsErrorTablaNoExiste(
        SqlError(SqlError::Kind::MissingTable, QStringLiteral("Relation »marcaje« existiert nicht"),
                 QStringLiteral("FEHLER: Relation »marcaje« existiert nicht"))));
    EXPECT_TRUE(EsErrorTablaNoExiste(SqlError::missingTable(QStringLiteral("MARCAJE"))));
    // The reverse case: the words would match, but the kind is Syntax and it takes precedence.
    EXPECT_FALSE(EsErrorTablaNoExiste(
        SqlError(SqlError::Kind::Syntax, QStringLiteral("Table does not exist in this sentence"))));
    EXPECT_FALSE(EsErrorTablaNoExiste(
        plat::DataSetError(plat::DataSetError::Kind::Closed, QStringLiteral("cerrado"))));
}

#include "metodos_publicados_test.moc"
