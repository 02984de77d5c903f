#include "data/data_db_test_support.h"
#include "data/table.h"

#include "base/errors.h"
#include "dataset/data_source.h"
#include "dataset/field.h"

#include <vector>

namespace {

// More rows than a first window and two next windows hold, with a key of three types: texts
// (one with a quote), date-times that differ in their milliseconds only, and integers.
constexpr int kVentanasFilas = 2345;

std::vector<int> ventanasReferencia(plat::sql::Connection &c, const QString &orden)
{
    const plat::sql::Result r =
        c.execute(QStringLiteral("SELECT Numero FROM MARCAJE ORDER BY ") + orden);
    std::vector<int> numeros;
    for (int i = 0; i < r.rowCount(); ++i)
        numeros.push_back(r.value(i, 0).toInt());
    return numeros;
}

int ventanasNumero(TOKTTable &tabla)
{
    return tabla.FieldByName(QStringLiteral("Numero"))->AsInteger();
}

// The rows from the current one to the end, with Next.
std::vector<int> ventanasHaciaDelante(TOKTTable &tabla)
{
    std::vector<int> numeros;
    for (; !tabla.Eof(); tabla.Next())
        numeros.push_back(ventanasNumero(tabla));
    return numeros;
}

// The rows from the current one back to the beginning, with Prior.
std::vector<int> ventanasHaciaAtras(TOKTTable &tabla)
{
    std::vector<int> numeros;
    for (; !tabla.Bof(); tabla.Prior())
        numeros.push_back(ventanasNumero(tabla));
    return numeros;
}

// A grid that shows a number of rows, for the table's window loads.
class VentanasRejilla : public RejillaTabla
{
public:
    explicit VentanasRejilla(int filas)
        : m_filas(filas)
    {}
    bool Mostrandose() const override { return true; }
    int FilasVisibles() const override { return m_filas; }
    bool MultiSeleccion() const override { return false; }

private:
    int m_filas;
};

} // namespace

// The table's windows: First, Last, Next and Prior across their edges, Bof and Eof, Refresh.
class VentanasDb : public ComponentesDbTest
{
protected:
    void SetUp() override
    {
        ComponentesDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->execute(QStringLiteral(
            "CREATE TABLE MARCAJE (Numero INT DEFAULT 0, Operario VARCHAR(10) DEFAULT '', "
            "Fecha DATETIME DEFAULT '1899-12-30 00:00:00', Tipo VARCHAR(20) DEFAULT '' NULL, "
            "CONSTRAINT MARCAJE_Clave1 PRIMARY KEY (Operario, Fecha, Numero))"));
        db->beginTransaction();
        const QString insertar = QStringLiteral(
            "INSERT INTO MARCAJE (Numero, Operario, Fecha, Tipo) VALUES (?, ?, ?, 'Entrada')");
        const plat::DateTime inicio =
            plat::DateTime::fromDateTime(QDate(2024, 3, 5), QTime(8, 0, 0));
        const QString operarios[] = {QStringLiteral("OP1"), QStringLiteral("O'N"),
                                     QStringLiteral("ZETA")};
        for (int i = 0; i < kVentanasFilas; ++i) {
            // Two rows of an operator per second, half a second apart.
            const plat::DateTime fecha = inicio.addSeconds((i / 3) * 0.5);
            db->execute(insertar, {i, operarios[i % 3], QVariant::fromValue(fecha)});
        }
        db->commit();
        orden = QStringLiteral("Operario, Fecha, Numero");
        referencia = ventanasReferencia(*db, orden);
        ASSERT_EQ(int(referencia.size()), kVentanasFilas);
    }

    void TearDown() override
    {
        InstalarBuscadorRejillaTabla(nullptr);
        ComponentesDbTest::TearDown();
    }

    std::unique_ptr<TOKTTable> marcaje()
    {
        auto tabla = std::make_unique<TOKTTable>();
        tabla->SetDatabaseName(QStringLiteral("OKTPDX"));
        tabla->SetTableName(QStringLiteral("MARCAJE"));
        return tabla;
    }

    QString orden;
    std::vector<int> referencia;
};
INSTANTIATE_FOR_ENGINES(VentanasDb);

TEST_P(VentanasDb, NextYPriorRecorrenTodasLasFilasUnaVez)
{
    auto tabla = marcaje();
    tabla->Open();
    EXPECT_EQ(tabla->RecordCount(), 50);
    EXPECT_TRUE(tabla->Bof());
    EXPECT_EQ(ventanasHaciaDelante(*tabla), referencia);
    // Eof came on the last row: it stays current, and the last window was a next window.
    EXPECT_TRUE(tabla->Eof());
    EXPECT_EQ(ventanasNumero(*tabla), referencia.back());
    EXPECT_EQ(tabla->NumRegistrosBloque(), QStringLiteral("1000"));
    EXPECT_LE(tabla->RecordCount(), 1000);
    tabla->Next();
    EXPECT_TRUE(tabla->Eof());
    EXPECT_EQ(ventanasNumero(*tabla), referencia.back());

    // Back to the beginning across the same edges.
    std::vector<int> atras = ventanasHaciaAtras(*tabla);
    std::reverse(atras.begin(), atras.end());
    EXPECT_EQ(atras, referencia);
    EXPECT_TRUE(tabla->Bof());
    EXPECT_FALSE(tabla->Eof());
    EXPECT_EQ(ventanasNumero(*tabla), referencia.front());
}

TEST_P(VentanasDb, FirstYLast)
{
    auto tabla = marcaje();
    int aperturas = 0;
    tabla->SetBeforeOpen([&aperturas](plat::DataSet &) { ++aperturas; });
    tabla->Open();
    ASSERT_EQ(aperturas, 1);

    // Already at the beginning: nothing, not even a fetch.
    tabla->First();
    EXPECT_EQ(aperturas, 1);

    tabla->Last();
    EXPECT_TRUE(tabla->Eof());
    EXPECT_EQ(tabla->RecordCount(), 50);
    EXPECT_EQ(ventanasNumero(*tabla), referencia.back());
    const QString ventana = tabla->SentenciaVentana();
    tabla->Last(); // already at the end
    EXPECT_EQ(tabla->SentenciaVentana(), ventana);

    // The last window's rows, then Prior into the rows before them (Bof is not read on the
    // way: Last itself says that rows may precede its window).
    std::vector<int> atras;
    for (int i = 0; i < 120; ++i) {
        atras.push_back(ventanasNumero(*tabla));
        tabla->Prior();
    }
    EXPECT_EQ(atras, std::vector<int>(referencia.rbegin(), referencia.rbegin() + 120));
    EXPECT_FALSE(tabla->Bof());
    EXPECT_FALSE(tabla->Eof());

    tabla->First();
    EXPECT_EQ(aperturas, 2);
    EXPECT_TRUE(tabla->Bof());
    EXPECT_EQ(ventanasNumero(*tabla), referencia.front());
    tabla->Prior();
    EXPECT_TRUE(tabla->Bof());
    EXPECT_EQ(ventanasNumero(*tabla), referencia.front());

    // A window of another size.
    tabla->Close();
    tabla->NumRegistrosBloqueInicial = QStringLiteral("7");
    tabla->Open();
    EXPECT_EQ(tabla->RecordCount(), 7);
    tabla->Last();
    EXPECT_EQ(tabla->RecordCount(), 7);
    EXPECT_EQ(ventanasNumero(*tabla), referencia.back());
}

TEST_P(VentanasDb, IdaYVueltaSobreElBordeDeUnaVentana)
{
    auto tabla = marcaje();
    tabla->NumRegistrosBloqueInicial = QStringLiteral("10");
    tabla->Open();
    for (int i = 0; i < 9; ++i)
        tabla->Next();
    ASSERT_EQ(ventanasNumero(*tabla), referencia[9]);
    tabla->Next(); // the next window
    EXPECT_EQ(ventanasNumero(*tabla), referencia[10]);
    EXPECT_FALSE(tabla->Bof());
    tabla->Prior(); // back across the edge: the previous window
    EXPECT_EQ(ventanasNumero(*tabla), referencia[9]);
    tabla->Prior();
    EXPECT_EQ(ventanasNumero(*tabla), referencia[8]);
    tabla->Next();
    tabla->Next();
    EXPECT_EQ(ventanasNumero(*tabla), referencia[10]);
    EXPECT_FALSE(tabla->Bof());
    EXPECT_FALSE(tabla->Eof());
}

TEST_P(VentanasDb, CamposDescendentes)
{
    const struct
    {
        const char *descendentes;
        const char *orden;
    } casos[] = {
        {"Fecha", "Operario ASC, Fecha DESC, Numero ASC"},
        {"Operario;Fecha;Numero", "Operario DESC, Fecha DESC, Numero DESC"},
        {"Numero", "Operario ASC, Fecha ASC, Numero DESC"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.descendentes);
        const std::vector<int> esperado = ventanasReferencia(*db, QString::fromUtf8(c.orden));
        auto tabla = marcaje();
        tabla->SetDescendingFields(QString::fromUtf8(c.descendentes));
        tabla->Open();
        EXPECT_EQ(ventanasHaciaDelante(*tabla), esperado);
        std::vector<int> atras = ventanasHaciaAtras(*tabla);
        std::reverse(atras.begin(), atras.end());
        EXPECT_EQ(atras, esperado);
    }
}

TEST_P(VentanasDb, UnaClaveQueNoIdentificaFilasCargaLaTablaEntera)
{
    auto tabla = marcaje();
    tabla->SetIndexFieldNames(QStringLiteral("Operario"));
    tabla->Open();
    EXPECT_TRUE(tabla->ModoTablaCompleta());
    EXPECT_EQ(tabla->RecordCount(), kVentanasFilas);
    const QString ventana = tabla->SentenciaVentana();
    tabla->Last();
    EXPECT_TRUE(tabla->Eof());
    tabla->Next();
    EXPECT_TRUE(tabla->Eof());
    EXPECT_EQ(tabla->SentenciaVentana(), ventana); // never fetches
    tabla->First();
    EXPECT_TRUE(tabla->Bof());
    EXPECT_EQ(tabla->RecordCount(), kVentanasFilas);
}

TEST_P(VentanasDb, ConUnaRejillaLaVentanaNuevaConservaLasFilasQueSeVeian)
{
    VentanasRejilla rejilla(5);
    InstalarBuscadorRejillaTabla([&rejilla](const TOKTTable &) { return &rejilla; });
    auto tabla = marcaje();
    tabla->NumRegistrosBloqueInicial = QStringLiteral("20");
    tabla->Open();
    for (int i = 0; i < 20; ++i)
        tabla->Next();
    // On the row after the old window's last, with the four rows above it still held.
    EXPECT_EQ(ventanasNumero(*tabla), referencia[20]);
    EXPECT_EQ(tabla->RecNo(), 5);
    tabla->MoveBy(-4);
    EXPECT_EQ(ventanasNumero(*tabla), referencia[16]);

    // Backwards the same: the rows below stay.
    tabla->Last();
    for (int i = 0; i < 20; ++i)
        tabla->Prior();
    EXPECT_EQ(ventanasNumero(*tabla), referencia[kVentanasFilas - 21]);
    EXPECT_EQ(tabla->RecordCount() - tabla->RecNo(), 4);
    tabla->MoveBy(4);
    EXPECT_EQ(ventanasNumero(*tabla), referencia[kVentanasFilas - 17]);
}

TEST_P(VentanasDb, RefrescarReleeLaVentanaYVuelveALaClave)
{
    auto tabla = marcaje();
    tabla->NumRegistrosBloqueInicial = QStringLiteral("10");
    tabla->Open();
    for (int i = 0; i < 15; ++i)
        tabla->Next();
    const int numero = ventanasNumero(*tabla);
    ASSERT_EQ(numero, referencia[15]);
    ejecutar({QStringLiteral("UPDATE MARCAJE SET Tipo = 'Salida' WHERE Numero = %1").arg(numero)});
    tabla->Refresh();
    EXPECT_EQ(ventanasNumero(*tabla), numero);
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Tipo"))->AsString(), QStringLiteral("Salida"));
    // The window is still the one it was: moving on goes on from there.
    tabla->Next();
    EXPECT_EQ(ventanasNumero(*tabla), referencia[16]);

    // A statement that fails is reported; the rows held stay.
    const int filas = tabla->RecordCount();
    ejecutar({QStringLiteral("DROP TABLE MARCAJE")});
    EXPECT_THROW(tabla->Refresh(), plat::DatabaseError);
    EXPECT_EQ(tabla->RecordCount(), filas);
    EXPECT_FALSE(tabla->ControlsDisabled());
}

TEST_P(VentanasDb, MoverseGrabaLaFilaQueSeEdita)
{
    auto tabla = marcaje();
    tabla->NumRegistrosBloqueInicial = QStringLiteral("10");
    tabla->Open();
    for (int i = 0; i < 12; ++i)
        tabla->Next();
    const int numero = ventanasNumero(*tabla);
    tabla->Edit();
    tabla->FieldByName(QStringLiteral("Tipo"))->SetAsString(QStringLiteral("Parte"));
    tabla->Next();
    EXPECT_EQ(tabla->State(), plat::DataSetState::Browse);
    EXPECT_EQ(db->execute(QStringLiteral("SELECT Tipo FROM MARCAJE WHERE Numero = ?"), {numero})
                  .value(0, 0)
                  .toString(),
              QStringLiteral("Parte"));
}

TEST_P(VentanasDb, LasSondasDejanElTamanoDeLaVentana)
{
    auto tabla = marcaje();
    tabla->Open();
    EXPECT_TRUE(tabla->SinRegistrosAnteriores());
    EXPECT_FALSE(tabla->SinRegistrosPosteriores());
    EXPECT_TRUE(tabla->EnPrimerBloque());
    EXPECT_FALSE(tabla->EnUltimoBloque());
    EXPECT_EQ(tabla->NumRegistrosBloque(), QStringLiteral("50"));
    tabla->Last();
    EXPECT_FALSE(tabla->SinRegistrosAnteriores());
    EXPECT_TRUE(tabla->SinRegistrosPosteriores());
    EXPECT_FALSE(tabla->EnPrimerBloque());
    EXPECT_TRUE(tabla->EnUltimoBloque());
    EXPECT_FALSE(tabla->ADOQueryAux().Active());
}

TEST_P(VentanasDb, VistaComoConjuntoDeDatosLaTablaRecorreSusVentanas)
{
    auto tabla = marcaje();
    tabla->NumRegistrosBloqueInicial = QStringLiteral("10");
    // Whoever holds the table as a data set (a data source, a data-module routine) moves it the
    // table's way: across every window edge, to the true beginning and end.
    plat::DataSet &conjunto = *tabla;
    conjunto.Open();
    EXPECT_TRUE(tabla->Active());
    const auto numero = [&conjunto] {
        return conjunto.FieldByName(QStringLiteral("Numero"))->AsInteger();
    };
    std::vector<int> adelante;
    for (conjunto.First(); !conjunto.Eof(); conjunto.Next())
        adelante.push_back(numero());
    EXPECT_EQ(adelante, referencia);
    std::vector<int> atras;
    for (conjunto.Last(); !conjunto.Bof(); conjunto.Prior())
        atras.push_back(numero());
    std::reverse(atras.begin(), atras.end());
    EXPECT_EQ(atras, referencia);

    // Bookmarks are the table's, made of the key: they survive a change of window. (They are
    // the key's texts, so the row's time is one of whole seconds.)
    int fila = 0;
    for (; fila < 15 || conjunto.FieldByName(QStringLiteral("Fecha"))
                                ->Value()
                                .value<plat::DateTime>()
                                .time()
                                .msec() != 0;
         ++fila) {
        conjunto.Next();
    }
    ASSERT_EQ(numero(), referencia[size_t(fila)]);
    const QByteArray marca = conjunto.GetBookmark();
    conjunto.Last();
    conjunto.GotoBookmark(marca);
    EXPECT_EQ(numero(), referencia[size_t(fila)]);
    // Locate by the key is the table's key search, also outside the rows held.
    conjunto.First();
    const QVariantList clave = [&] {
        TOKTTable otra;
        otra.SetDatabaseName(QStringLiteral("OKTPDX"));
        otra.SetTableName(QStringLiteral("MARCAJE"));
        otra.Open();
        otra.Last();
        return otra.ValoresClaveTipados();
    }();
    EXPECT_TRUE(conjunto.Locate(QStringLiteral("Operario;Fecha;Numero"), QVariant(clave)));
    EXPECT_EQ(numero(), referencia.back());
    conjunto.Close();
    EXPECT_FALSE(tabla->Active());
    EXPECT_TRUE(tabla->SentenciaVentana().isEmpty());
}

TEST_P(VentanasDb, LeerBofYEofNoCambiaNada)
{
    auto tabla = marcaje();
    tabla->NumRegistrosBloqueInicial = QStringLiteral("10");
    int sentencias = 0; // statements of the windows and the probes
    tabla->ADOQueryAux().SetBeforeOpen([&sentencias](plat::DataSet &) { ++sentencias; });
    tabla->SetBeforeOpen([&sentencias](plat::DataSet &) { ++sentencias; });
    tabla->Open();

    struct Estado
    {
        bool bof, eof;
        int numero, recNo, filas, sentencias;
        QString ventana;
        QVariantList parametros;
        bool operator==(const Estado &) const = default;
    };
    const auto estado = [&] {
        return Estado{tabla->Bof(),
                      tabla->Eof(),
                      ventanasNumero(*tabla),
                      tabla->RecNo(),
                      tabla->RecordCount(),
                      sentencias,
                      tabla->SentenciaVentana(),
                      tabla->ParametrosVentana()};
    };
    const auto comprobar = [&](const char *donde, bool bof, bool eof) {
        SCOPED_TRACE(donde);
        const Estado antes = estado();
        EXPECT_EQ(antes.bof, bof);
        EXPECT_EQ(antes.eof, eof);
        EXPECT_TRUE(estado() == antes); // read twice: the same, and nothing moved or ran
        const plat::DataSet &conjunto = *tabla;
        EXPECT_EQ(conjunto.Bof(), bof);
        EXPECT_EQ(conjunto.Eof(), eof);
        EXPECT_TRUE(estado() == antes);
    };
    comprobar("al abrir", true, false);
    tabla->MoveBy(5);
    comprobar("dentro de la primera ventana", false, false);
    tabla->MoveBy(4);
    comprobar("en la última fila de la primera ventana", false, false);
    tabla->Next();
    comprobar("en la primera fila de la ventana siguiente", false, false);
    tabla->Last();
    comprobar("al final", false, true);
    tabla->Prior();
    comprobar("antes del final", false, false);

    // What was read on the way changes nothing later: back at the first row of the first window,
    // Prior knows it is the beginning without asking the server.
    tabla->First();
    tabla->Next();
    comprobar("segunda fila", false, false);
    tabla->Prior();
    const int antes = sentencias;
    tabla->Prior();
    EXPECT_TRUE(tabla->Bof());
    EXPECT_EQ(sentencias, antes);
    // The same at the end of the last window.
    tabla->Last();
    tabla->Prior();
    comprobar("penúltima fila", false, false);
    tabla->Next();
    const int alFinal = sentencias;
    tabla->Next();
    EXPECT_TRUE(tabla->Eof());
    EXPECT_EQ(sentencias, alFinal);
    EXPECT_EQ(ventanasNumero(*tabla), referencia.back());
}

TEST_P(VentanasDb, LasVentanasNoLlenanLaCacheDeTraducciones)
{
    const plat::sql::Connection &conexion = fGENEINIC().Database->Conexion();
    auto tabla = marcaje();
    tabla->NumRegistrosBloqueInicial = QStringLiteral("10");
    tabla->Open();
    // One walk each way (every statement of the windows and probes is translated once), keeping
    // keys far apart to search for afterwards.
    std::vector<QVariantList> claves;
    for (int i = 0; !tabla->Eof(); tabla->Next(), ++i) {
        if (i % 47 == 0)
            claves.push_back(tabla->ValoresClaveTipados());
    }
    while (!tabla->Bof())
        tabla->Prior();
    tabla->FindKey(claves.back());
    tabla->FindNearest(claves.front());
    const qsizetype textos = conexion.translationCacheSize();

    // The key values go as parameters: the date-times with their milliseconds, typed.
    tabla->First();
    for (int i = 0; i < 10; ++i)
        tabla->Next();
    ASSERT_EQ(tabla->ParametrosVentana().size(), 3);
    EXPECT_EQ(tabla->ParametrosVentana().at(1).userType(), qMetaTypeId<plat::DateTime>());
    EXPECT_FALSE(tabla->SentenciaVentana().contains(QLatin1String("2024")));

    // Many more windows, searches and probes, each from another key: no new texts.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        std::vector<int> numeros = ventanasHaciaDelante(*tabla);
        EXPECT_FALSE(numeros.empty());
        tabla->First();
    }
    for (auto it = claves.rbegin(); it != claves.rend(); ++it) {
        EXPECT_TRUE(tabla->FindKey(*it));
        EXPECT_EQ(tabla->ValoresClaveTipados(), *it);
        tabla->FindNearest(*it);
        tabla->Next();
        tabla->Prior();
        EXPECT_EQ(tabla->ValoresClaveTipados(), *it);
    }
    EXPECT_LE(conexion.translationCacheSize(), textos + 2);
}
