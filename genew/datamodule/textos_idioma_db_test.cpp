#include "datamodule/textos_idioma.h"
#include "services/bases_datos_db_test_support.h"

#include "base/presenter.h"

using Kind = plat::Presenter::Kind;

class TextosIdiomaDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("TXIDIOMA"),
                                              QStringLiteral("DatabaseGeneral"), QString()));
        form().DatabaseGeneral->Open();
        traducciones({
            {"EN", "Aceptar", "Accept"},
            {"EN", "Si", "Yes"},
            {"EN", "No", "No"},
            {"EN", "Codigo", "Code"},
            {"EN", "Descripcion", "Description"},
            {"FR", "Aceptar", "Accepter"},
            {"EN", "El artículo \\X1 no existe", "Item \\X1 does not exist"},
            {"EN", "Pulse \\X1 para seguir.", "Press \\ X1 to go on."},
            {"EN", "Del \\X1 al \\X2 de \\X3", "From \\X1 to \\X2 of \\X3"},
            {"EN", "AXB \\X1 fin", "AXB-EN \\X1 end"},
            {"EN", "Sin marcas de texto", "No placeholders"},
            {"EN", "Cliente", "Customer"},
        });
        Servicios().IdiomaAplicacion = QStringLiteral("EN");
    }

    struct Fila
    {
        const char *idioma;
        const char *clave;
        const char *texto;
    };

    void traducciones(std::initializer_list<Fila> filas)
    {
        for (const Fila &fila : filas) {
            baseGeneral().execute(
                QStringLiteral("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES (?, ?, ?)"),
                {QString::fromUtf8(fila.idioma), QString::fromUtf8(fila.clave),
                 QString::fromUtf8(fila.texto)});
        }
    }

    static QString msg(const char *clave, const char *valores = "", const char *idioma = "")
    {
        return DatosIdioma::GetMsgIdioma(QString::fromUtf8(clave), QString::fromUtf8(valores),
                                         QString::fromUtf8(idioma));
    }
};
INSTANTIATE_FOR_ENGINES(TextosIdiomaDb);

TEST_P(TextosIdiomaDb, TraduceTextosEnteros)
{
    const struct
    {
        const char *clave;
        const char *valores;
        const char *idioma;
        const char *esperado;
    } casos[] = {
        {"&Aceptar", "", "", "Accept"},
        {"  Aceptar \t", "", "", "Accept"},
        {"aceptar", "", "", "Accept"},
        {"Aceptar", "", "FR", "Accepter"},
        {"Aceptar", "", "DE", "Aceptar"},
        // Not looked up: "QR" and "LB" keys and one-letter keys keep their "$" marks.
        {"QRAceptar $N", "N=1", "", "QRAceptar $N"},
        {"LB$N", "N=1", "", "LB$N"},
        {" &A ", "A=1", "", " &A "},
        {"", "", "", ""},
        // Values: translated when they have a translation in the language.
        {"Hola $Nombre", "Nombre=Ana", "", "Hola Ana"},
        {"Hola $Nombre, $Tipo", "Nombre=Ana\r\nTipo=Cliente", "", "Hola Ana, Customer"},
        {"Hola $N", "N=Aceptar", "FR", "Hola Accepter"},
        // Word by word when neither the whole nor a pattern is stored; translations are whole.
        {"Si No", "", "", "Yes No"},
        {"Si  No  quizás", "", "", "Yes  No  quizás"},
        {"Codigo;Descripcion", "", "", "Codigo;Descripcion"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(msg(caso.clave, caso.valores, caso.idioma), QString::fromUtf8(caso.esperado))
            << caso.clave << " [" << caso.idioma << "]";

    EXPECT_EQ(DatosIdioma::GetCamposIdioma(QStringLiteral("Codigo;Descripcion")),
              QStringLiteral("Code;Description"));
    EXPECT_EQ(DatosIdioma::GetCamposIdioma(QStringLiteral("Codigo;;Nada;")),
              QStringLiteral("Code;;Nada"));
    EXPECT_EQ(DatosIdioma::GetCamposIdioma(QString()), QString());

    // With no language in effect nothing is looked up, but values are filled in.
    Servicios().IdiomaAplicacion.clear();
    EXPECT_EQ(msg("Aceptar"), QStringLiteral("Aceptar"));
    EXPECT_EQ(msg("Hola $Nombre", "Nombre=Cliente"), QStringLiteral("Hola Cliente"));
    EXPECT_TRUE(presentador->shown().empty());
}

TEST_P(TextosIdiomaDb, TraduceTextosConPartesVariables)
{
    const struct
    {
        const char *clave;
        const char *esperado;
    } casos[] = {
        {"El artículo 1234 no existe", "Item 1234 does not exist"},
        {"El artículo 12.5 no existe", "Item 12.5 does not exist"},
        // A part that is neither a number nor a date is translated in turn.
        {"Pulse Aceptar para seguir.", "Press Accept to go on."},
        {"Del 01/02/2024 al 28/02/2024 de Cliente", "From 01/02/2024 to 28/02/2024 of Customer"},
        // A key found without placeholders does not serve: word by word then.
        {"Sin marcas Si", "Sin marcas Yes"},
        // Wildcards of the text stand for themselves in the narrowing.
        {"A_B 5", "A_B 5"},
        {"A%B 5", "A%B 5"},
        // A stored key serves only when all its words are in the text, and when it has a
        // placeholder for each variable part.
        {"A_B 5 fin", "A_B 5 fin"},
        {"AXB 5 fin 6", "AXB 5 fin 6"},
        {"Del 1 al 2", "Del 1 al 2"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(msg(caso.clave), QString::fromUtf8(caso.esperado)) << caso.clave;
    EXPECT_EQ(msg("AXB 5 fin"), QStringLiteral("AXB-EN 5 end"));
    EXPECT_EQ(msg("AXB 5 y 6 fin"), QStringLiteral("AXB-EN 5 y 6 end"));
    EXPECT_TRUE(presentador->shown().empty());
}

// Found translations, and keys found to have none, are answered from the cache: the second call
// runs no query, so a change of the table is not seen until the program starts again, unless the
// lookup asks the database.
TEST_P(TextosIdiomaDb, LaCacheResponde)
{
    EXPECT_EQ(msg("&Aceptar"), QStringLiteral("Accept"));
    EXPECT_EQ(msg("&Cancelar"), QStringLiteral("&Cancelar"));
    EXPECT_EQ(msg("El artículo 77 no existe"), QStringLiteral("Item 77 does not exist"));
    EXPECT_EQ(msg("$A o $B", "A=Cliente\r\nB=Proveedor"), QStringLiteral("Customer o Proveedor"));
    baseGeneral().execute(QStringLiteral("DELETE FROM TXIDIOMA"));
    traducciones({{"EN", "Cancelar", "Cancel"},
                  {"EN", "Accept", "Aceptado"},
                  {"EN", "Proveedor", "Supplier"}});

    EXPECT_EQ(msg("Aceptar"), QStringLiteral("Accept"));
    EXPECT_EQ(msg("&Cancelar"), QStringLiteral("&Cancelar"));
    EXPECT_EQ(msg("El artículo 77 no existe"), QStringLiteral("Item 77 does not exist"));
    EXPECT_EQ(msg("$A o $B", "A=Cliente\r\nB=Proveedor"), QStringLiteral("Customer o Proveedor"));
    // An answer that is itself a translation is not translated again.
    EXPECT_EQ(msg("Accept"), QStringLiteral("Accept"));

    EXPECT_EQ(DatosIdioma::GetMsgIdiomaRecursivo(QStringLiteral("Cancelar"), QString(), QString(),
                                                 QStringLiteral("BuscarEnBD")),
              QStringLiteral("Cancel"));
    EXPECT_EQ(msg("&Cancelar"), QStringLiteral("Cancel"));
    EXPECT_EQ(DatosIdioma::GetMsgIdiomaRecursivo(QStringLiteral("Aceptar"), QString(), QString(),
                                                 QStringLiteral("BuscarEnBD")),
              QStringLiteral("Aceptar"));
    EXPECT_TRUE(presentador->shown().empty());
}

// A lookup whose statement fails is reported by the runner and gives the key; nothing of it is
// remembered, so the key is translated once the table serves again.
TEST_P(TextosIdiomaDb, UnaConsultaFallidaNoQuedaEnLaCache)
{
    baseGeneral().execute(QStringLiteral("DROP TABLE TXIDIOMA"));
    baseGeneral().execute(QStringLiteral("CREATE TABLE TXIDIOMA (Idioma VARCHAR(10) NULL)"));
    EXPECT_EQ(msg("Aceptar"), QStringLiteral("Aceptar"));
    const QStringList avisos = presentador->texts(Kind::Warning);
    ASSERT_FALSE(avisos.isEmpty());
    EXPECT_TRUE(avisos.first().startsWith(QStringLiteral("Error.")));
    EXPECT_EQ(CacheTextosIdioma().Count(), 0);

    baseGeneral().execute(QStringLiteral("DROP TABLE TXIDIOMA"));
    ASSERT_TRUE(form().CreacionTablaSQLOk(QStringLiteral("TXIDIOMA"),
                                          QStringLiteral("DatabaseGeneral"), QString()));
    traducciones({{"EN", "Aceptar", "Accept"}});
    EXPECT_EQ(msg("Aceptar"), QStringLiteral("Accept"));
}

// The collation of the table, when the services form found one, ends every lookup.
TEST_P(TextosIdiomaDb, ConLaIntercalacionDeLaTabla)
{
    Servicios().IntercalacionTextos = QStringLiteral("Modern_Spanish_CI_AS");
    EXPECT_EQ(msg("Aceptar"), QStringLiteral("Accept"));
    EXPECT_EQ(msg("El artículo 9 no existe"), QStringLiteral("Item 9 does not exist"));
    EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join(u'\n').toStdString();
}
