// The general search's language on each engine: every mode as a table of texts with the rows it
// must find (words, patterns, accents and case, direct values, the limited column), the field
// filters by type (dates as the user types them, integers, numbers, memos), the check of the
// filters, the injection table (hostile values find only their literal matches and never
// change the statement's shape), and the contains index, which finds what reading the table
// finds and follows its writes.
#include "busqueda/consulta_busqueda.h"

#include "datamodule/registros_db_test_support.h"

#include "sql/sql_error.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace consulta_busqueda_db_test {

const QStringList kListaCampos = {
    QStringLiteral("Codigo,ftString,10"),     QStringLiteral("Descripcion,ftString,60"),
    QStringLiteral("Familia,ftString,15"),    QStringLiteral("Precio,ftFloat,0"),
    QStringLiteral("Stock,ftInteger,0"),      QStringLiteral("Cantidad,ftSmallInt,0"),
    QStringLiteral("FechaAlta,ftDateTime,0"), QStringLiteral("HoraInicio,ftDateTime,0"),
    QStringLiteral("Notas,ftMemo,10"),
};

const QString kFiltroInicial = QStringLiteral(
    "Codigo=\r\nDescripcion=\r\nFamilia=\r\nPrecio=\r\nStock=\r\nCantidad=\r\nFechaAlta=\r\n"
    "HoraInicio=\r\nNotas=\r\n");

struct Caso
{
    const char *texto;
    const char *filtro; // "Column=value", or empty
    const char *codigos;
};

// The statement with every text literal replaced by "?": what a value may change of it.
QString forma(const QString &sentencia)
{
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    return QString(sentencia).replace(literal, QStringLiteral("?"));
}

} // namespace consulta_busqueda_db_test

using namespace consulta_busqueda_db_test;

class ConsultaBusquedaDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({
            QStringLiteral(
                "CREATE TABLE ARTICULO (Codigo VARCHAR(10) DEFAULT '' NOT NULL, Descripcion "
                "VARCHAR(60) NULL, Familia VARCHAR(15) DEFAULT '' NULL, Precio DECIMAL(12,2) "
                "DEFAULT 0 NULL, Stock INT DEFAULT 0 NULL, Cantidad SMALLINT DEFAULT 0 NULL, "
                "FechaAlta DATETIME NULL, HoraInicio DATETIME NULL, Notas TEXT NULL, "
                "CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo))"),
            fila("A1", "Mesa de roble", "MUEBLE", "120.50", 10, 3, "2024-12-05 10:30:00",
                 "1899-12-30 08:00:00", "nota uno"),
            fila("A2", "Silla plegable", "MUEBLE", "35.00", 200, 1, "2024-12-25 00:00:00",
                 "1899-12-30 09:30:00", "otra nota"),
            fila("A3", "Camión de juguete", "JUGUETE", "12.99", 0, -5, "2024-05-12 00:00:00",
                 "1899-12-30 10:00:00", ""),
            fila("A4", "100% algodón", "TEXTIL", "5.00", 7, 2, "2023-01-01 00:00:00",
                 "1899-12-30 11:00:00", "lavar a 30"),
            fila("A5", "tapa_rosca", "FERRETERIA", "0.50", 1000, 0, "2024-12-06 00:00:00",
                 "1899-12-30 12:00:00", ""),
            fila("A6", "Caja [grande]", "EMBALAJE", "2.00", 50, 4, "2024-12-04 23:59:59",
                 "1899-12-30 13:00:00", ""),
            fila("A7", "O'Neil lámpara", "ILUMINACION", "45.00", 3, 1, "2022-06-30 00:00:00",
                 "1899-12-30 14:00:00", ""),
            fila("A8", "x'; DROP TABLE ARTICULO; --y", "VARIOS", "1.00", 1, 1,
                 "2020-01-01 00:00:00", "1899-12-30 15:00:00", "/* nota */"),
            fila("B1", "MESÓN rústico", "MUEBLE", "300.00", 2, 1, "2024-11-30 00:00:00",
                 "1899-12-30 16:00:00", ""),
            QStringLiteral("INSERT INTO ARTICULO (Codigo, Familia) VALUES ('B2', 'VACIO')"),
        });
    }

    static QString fila(const char *codigo, const char *descripcion, const char *familia,
                        const char *precio, int stock, int cantidad, const char *fecha,
                        const char *hora, const char *notas)
    {
        auto texto = [](const char *t) {
            return u'\'' + QString::fromUtf8(t).replace(u'\'', QStringLiteral("''")) + u'\'';
        };
        return QStringLiteral("INSERT INTO ARTICULO VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
            .arg(texto(codigo), texto(descripcion), texto(familia), QString::fromLatin1(precio),
                 QString::number(stock), QString::number(cantidad), texto(fecha), texto(hora),
                 texto(notas));
    }

    PeticionBusqueda peticion(const QString &texto, const QStringList &filtro = {})
    {
        PeticionBusqueda p;
        p.NombreTabla = QStringLiteral("ARTICULO");
        p.Texto = texto;
        p.ListaCampos = kListaCampos;
        p.FiltroCampos = filtro;
        p.CamposVisibles = QStringLiteral("Codigo");
        p.CamposIndice = QStringLiteral("Codigo");
        p.Limite = QStringLiteral("Todos");
        return p;
    }

    // The codes a search finds, joined by ",".
    QString codigos(const PeticionBusqueda &p)
    {
        QStringList filtro = p.FiltroCampos;
        PeticionBusqueda q = p;
        if (q.Texto.startsWith(u'*')) {
            EXPECT_TRUE(ValidarFiltroCampos(q.Texto, q.ListaCampos, kFiltroInicial, filtro))
                << q.Texto.toStdString();
            q.FiltroCampos = filtro;
        }
        return filas(SentenciaBusqueda(q)).join(u',');
    }
};
INSTANTIATE_FOR_ENGINES(ConsultaBusquedaDb);

// Words in the comprehensive, restrictive and limited modes, and the direct mode's values.
TEST_P(ConsultaBusquedaDb, ModosDeBusqueda)
{
    const Caso casos[] = {
        // words: case and accents do not matter
        {"mesa", "", "A1"},
        {"MESA", "", "A1"},
        {"mesón", "", "B1"},
        {"meson", "", "B1"},
        {"CAMION", "", "A3"},
        {"lampara", "", "A7"},
        // any word, every word, negated words
        {"mesa,silla", "", "A1,A2"},
        {"&mesa,roble", "", "A1"},
        {"&mesa,silla", "", ""},
        {"&mueble,¬mesa", "", "A2,B1"},
        {"¬mueble", "", "A3,A4,A5,A6,A7,A8,B2"},
        // patterns: "**" is any run; the rest stands for itself
        {"m**roble", "", "A1"},
        {"100%", "", "A4"},
        {"%", "", "A4"},
        {"_", "", "A5"},
        {"tapa_r", "", "A5"},
        {"[grande]", "", "A6"},
        {"[", "", "A6"},
        {"o'neil", "", "A7"},
        // words over every column, numbers and dates included
        {"ferreteria", "", "A5"},
        {"nota uno", "", "A1"},
        // direct values, by column position
        {"*A3", "", "A3"},
        {"*a3", "", "A3"},
        {"*A1..A3", "", "A1,A2,A3"},
        {"*>B", "", "B1,B2"},
        {"*<A2", "", "A1,A2"},
        {"*¬A1", "", "A2,A3,A4,A5,A6,A7,A8,B1,B2"},
        {"*A**", "", "A1,A2,A3,A4,A5,A6,A7,A8"},
        {"*;mesa de roble", "", "A1"},
        {"*,,MUEBLE,>100", "", "A1,B1"},
        {"*", "", "A1,A2,A3,A4,A5,A6,A7,A8,B1,B2"},
        // the limited column
        {"Buscar en Familia>> mueble", "", "A1,A2,B1"},
        {"Buscar en Familia>> &mue,ble", "", "A1,A2,B1"},
        {"Buscar en Familia>> mesa", "", ""},
        {"Buscar en familia>> juguete", "", "A3"},
        {"Buscar en Descripcion>> ", "", "A1,A2,A3,A4,A5,A6,A7,A8,B1,B2"},
        // words and a field filter together
        {"mueble", "Precio=<100", "A2"},
        {"", "Familia=mueble", "A1,A2,B1"},
    };
    for (const Caso &c : casos) {
        QStringList filtro;
        if (*c.filtro)
            filtro.append(QString::fromUtf8(c.filtro));
        EXPECT_EQ(codigos(peticion(QString::fromUtf8(c.texto), filtro)),
                  QString::fromUtf8(c.codigos))
            << c.texto << " | " << c.filtro;
    }
}

// Field filters by the column's type: dates typed as dd/mm/yyyy (the day first), hours, integers,
// small integers, numbers the Spanish way, memos, ranges, patterns and negations.
TEST_P(ConsultaBusquedaDb, FiltrosPorCampo)
{
    const Caso casos[] = {
        {"", "FechaAlta=05/12/2024", "A1"}, // the fifth of December, whatever the time
        {"", "FechaAlta=25/12/2024", "A2"},
        {"", "FechaAlta=12/05/2024", "A3"},
        {"", "FechaAlta=>01/12/2024", "A1,A2,A5,A6"},
        {"", "FechaAlta=<04/12/2024", "A3,A4,A6,A7,A8,B1"},
        {"", "FechaAlta=01/06/2024..05/12/2024", "A1,A6,B1"},
        {"", "FechaAlta=¬05/12/2024", "A2,A3,A4,A5,A6,A7,A8,B1"},
        {"", "HoraInicio=>12:00", "A5,A6,A7,A8,B1"},
        {"", "HoraInicio=9:30..11:00", "A2,A3,A4"},
        {"", "Stock=>100", "A2,A5"},
        {"", "Stock=7", "A4"},
        {"", "Stock=..5", "A3,A7,A8,B1,B2"},
        {"", "Cantidad=<0", "A3,A5,B2"}, // bounds include the value
        {"", "Cantidad=¬1", "A1,A3,A4,A5,A6,B2"},
        {"", "Precio=12,99", "A3"},
        {"", "Precio=12.99", "A3"},
        {"", "Precio=10..40", "A2,A3"},
        {"", "Precio=>100,5", "A1,B1"},
        {"", "Notas=**nota**", "A1,A2,A8"},
        {"", "Notas=¬**nota**", "A3,A4,A5,A6,A7,B1"},
        {"", "Descripcion=mesa de roble", "A1"},
        {"", "Descripcion=MESA DE ROBLE", "A1"},
        {"", "Descripcion=c**n**", "A3,A6"},
        {"", "Descripcion=100%**", "A4"},
        {"", "Familia=¬>5", "A1,A2,A3,A4,A5,A6,A7,A8,B1,B2"}, // the exact value ">5" negated
        {"", "Familia=a..f", "A6"},
        {"", "NoExiste=1) OR (1=1", "A1,A2,A3,A4,A5,A6,A7,A8,B1,B2"}, // unknown column: ignored
    };
    for (const Caso &c : casos) {
        QStringList filtro = {QString::fromUtf8(c.filtro)};
        EXPECT_TRUE(ValidarFiltroCampos(QString(), kListaCampos, kFiltroInicial, filtro))
            << c.filtro;
        EXPECT_EQ(codigos(peticion(QString::fromUtf8(c.texto), filtro)),
                  QString::fromUtf8(c.codigos))
            << c.filtro;
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// The check of the filters: what each refuses, with the warning naming the column, and a refused
// value that reaches the condition anyway matches nothing.
TEST_P(ConsultaBusquedaDb, ValidacionDeFiltros)
{
    const struct
    {
        const char *texto;
        const char *filtro;
        bool valido;
        const char *aviso;
    } casos[] = {
        {"", "FechaAlta=25/12/2024", true, ""},
        {"", "FechaAlta=05/12/2024..25/12/2024", true, ""},
        {"", "FechaAlta=31/02/2024", false,
         "¡La fecha de Fecha Alta es incorrecta! Repita por favor."},
        {"", "FechaAlta=2024-12-25", false,
         "¡La fecha de Fecha Alta es incorrecta! Repita por favor."},
        {"", "FechaAlta=>hoy", false, "¡La fecha de Fecha Alta es incorrecta! Repita por favor."},
        {"", "FechaAlta=2024**", false, "¡El valor de Fecha Alta es incorrecto! Repita por favor."},
        {"", "Stock=>abc", false, "¡El valor de Stock es incorrecto! Repita por favor."},
        {"", "Stock=1**", false, "¡El valor de Stock es incorrecto! Repita por favor."},
        {"", "Stock=**1", false, "¡El valor de Stock es incorrecto! Repita por favor."},
        {"", "Cantidad=40000", false, "¡El valor de Cantidad es incorrecto! Repita por favor."},
        {"", "Cantidad=-5", true, ""},
        {"", "Precio=12.5", true, ""},
        {"", "Precio=x", false, "¡El valor de Precio es incorrecto! Repita por favor."},
        {"", "Descripcion=anything**", true, ""},
        {"*A1;x", "", false, "¡El valor de Precio es incorrecto! Repita por favor."},
        {"*A1,,,,,,x", "", false, "¡La fecha de Fecha Alta es incorrecta! Repita por favor."},
        {"Buscar en Familia;Codigo>> x", "", false,
         "No es posible utilizar la Búsqueda Limitada en esta tabla. Cambie a otra modalidad."},
    };
    for (const auto &c : casos) {
        presentador->clear();
        QStringList filtro;
        if (*c.filtro)
            filtro.append(QString::fromUtf8(c.filtro));
        QString texto = QString::fromUtf8(c.texto);
        if (texto.startsWith(QLatin1String("*A1;x")))
            texto = QStringLiteral("*A1;;;x"); // the fourth column, Precio
        EXPECT_EQ(ValidarFiltroCampos(texto, kListaCampos, kFiltroInicial, filtro), c.valido)
            << c.texto << c.filtro;
        EXPECT_EQ(presentador->texts().join(u'\n'), QString::fromUtf8(c.aviso))
            << c.texto << c.filtro;
        if (!c.valido && *c.filtro) {
            EXPECT_EQ(codigos(peticion(QString(), filtro)), QString()) << c.filtro;
        }
    }
}

// Hostile values typed as words, as direct values and as field filter values: each statement runs,
// has the shape the same search with a plain value has, finds only the rows that hold the value
// literally, and the table is still whole afterwards.
TEST_P(ConsultaBusquedaDb, ValoresHostilesSonLiterales)
{
    const char *valores[] = {
        "'",
        "' OR '1'='1",
        "x'; DROP TABLE ARTICULO; --",
        "'; DELETE FROM ARTICULO; --",
        "--",
        "/* nota */",
        "/*",
        ";",
        "%",
        "_",
        "[a-z]",
        "a]",
        "\\",
        "%' OR 1=1 --",
        "1); DELETE FROM ARTICULO WHERE (1=1",
        "O'Neil",
    };
    // Descripcion and Notas of each row, as stored.
    const QStringList filasTexto = filas(QStringLiteral(
        "SELECT Codigo, ISNULL(Descripcion, ''), ISNULL(CAST(Notas AS VARCHAR(MAX)), '') FROM "
        "ARTICULO ORDER BY Codigo"));
    auto literales = [&](const QString &valor, bool conNotas) {
        QStringList codigos;
        for (const QString &f : filasTexto) {
            const QStringList partes = f.split(u'|');
            const QString texto = conNotas ? partes.mid(1).join(u' ') : partes.value(1);
            if (texto.contains(valor, Qt::CaseInsensitive))
                codigos.append(partes.value(0));
        }
        return codigos.join(u',');
    };
    const QStringList soloTexto = {QStringLiteral("Descripcion,ftString,60"),
                                   QStringLiteral("Notas,ftMemo,10")};
    auto contar = [&] { return filas(QStringLiteral("SELECT COUNT(*) FROM ARTICULO")).value(0); };
    const QString total = contar();
    for (const char *v : valores) {
        const QString valor = QString::fromUtf8(v);
        // Words: one word (no "," in the values), over the text columns.
        PeticionBusqueda palabras = peticion(valor);
        palabras.ListaCampos = soloTexto;
        PeticionBusqueda llana = palabras;
        llana.Texto = QStringLiteral("abc");
        EXPECT_EQ(forma(SentenciaBusqueda(palabras)), forma(SentenciaBusqueda(llana))) << v;
        EXPECT_EQ(filas(SentenciaBusqueda(palabras)).join(u','), literales(valor, true)) << v;
        // A field filter on a text column: the exact value (equal to the whole text).
        PeticionBusqueda campo = peticion(QString(), {QStringLiteral("Descripcion=") + valor});
        PeticionBusqueda campoLlano = peticion(QString(), {QStringLiteral("Descripcion=abc")});
        EXPECT_EQ(forma(SentenciaBusqueda(campo)), forma(SentenciaBusqueda(campoLlano))) << v;
        // A pattern holding the value: the rows that hold it.
        PeticionBusqueda patron =
            peticion(QString(), {QStringLiteral("Descripcion=**") + valor + QStringLiteral("**")});
        EXPECT_EQ(filas(SentenciaBusqueda(patron)).join(u','), literales(valor, false)) << v;
        // A number column refuses it and the condition matches nothing.
        QStringList numero = {QStringLiteral("Stock=") + valor};
        presentador->clear();
        EXPECT_FALSE(ValidarFiltroCampos(QString(), kListaCampos, kFiltroInicial, numero)) << v;
        EXPECT_EQ(filas(SentenciaBusqueda(peticion(QString(), numero))).join(u','), QString()) << v;
        // The limited column named by the value: no such column, no word condition.
        PeticionBusqueda limitada = peticion(TextoBusquedaLimitada(valor) + QStringLiteral("x"));
        EXPECT_EQ(SentenciaBusqueda(limitada),
                  QStringLiteral("SELECT Codigo FROM ARTICULO ORDER BY Codigo"))
            << v;
        EXPECT_EQ(contar(), total) << v;
    }
    EXPECT_EQ(codigos(peticion(QStringLiteral("x'; DROP TABLE ARTICULO; --"))),
              QStringLiteral("A8"));
}

// The statement's row limit and order.
TEST_P(ConsultaBusquedaDb, LimiteYOrden)
{
    PeticionBusqueda p = peticion(QStringLiteral("mueble"));
    p.Limite = QStringLiteral("2");
    EXPECT_EQ(filas(SentenciaBusqueda(p)).join(u','), QStringLiteral("A1,A2"));
    p.Limite = QStringLiteral("abc");
    EXPECT_EQ(LimiteFilas(p.Limite), 100);
    EXPECT_TRUE(SentenciaBusqueda(p).startsWith(QLatin1String("SELECT TOP 100 Codigo FROM")));
    p.Limite = QStringLiteral("Todos");
    p.CamposIndice.clear();
    p.FiltroRestrictivo = QStringLiteral("Familia = 'MUEBLE'");
    EXPECT_FALSE(SentenciaBusqueda(p).contains(QLatin1String("TOP")));
    EXPECT_FALSE(SentenciaBusqueda(p).contains(QLatin1String("ORDER BY")));
    EXPECT_EQ(filas(SentenciaBusqueda(p) + QStringLiteral(" ORDER BY Codigo")).join(u','),
              QStringLiteral("A1,A2,B1"));
}

// The index on the searched text finds exactly what reading the table finds: random rows and
// words (a fixed seed) with accents and mixed case, patterns, several words, negated words and
// words that no row holds, before and after the index exists. A table without it (SQLite here,
// an older database there) answers by reading it. Date-time columns, whose text follows the
// session's date style, keep the index away: the searches then read the table.
TEST_P(ConsultaBusquedaDb, IndiceDeContenidoHallaLoMismoQueLaLectura)
{
    const QStringList campos = {kListaCampos.at(0), kListaCampos.at(1), kListaCampos.at(2),
                                kListaCampos.at(3), kListaCampos.at(4), kListaCampos.at(8)};
    auto busqueda = [&](const QString &palabra) {
        PeticionBusqueda p = peticion(palabra);
        p.ListaCampos = campos;
        return p;
    };
    // PostgreSQL refuses the date-time columns' text in an index; SQLite keeps them as text.
    EXPECT_EQ(db->createContainsIndex(QStringLiteral("ARTICULO"), TextoFilaBusqueda(kListaCampos)),
              !isPostgres());
    const QStringList silabas = {
        QStringLiteral("ma"),  QStringLiteral("SA"), QStringLiteral("ción"), QStringLiteral("rú"),
        QStringLiteral("TO"),  QStringLiteral("ñe"), QStringLiteral("Ál"),   QStringLiteral("go"),
        QStringLiteral("dón"), QStringLiteral("pe"), QStringLiteral("Ü"),    QStringLiteral("ri"),
        QStringLiteral("çe"),  QStringLiteral(" "),  QStringLiteral("-"),    QStringLiteral("1"),
        QStringLiteral("º"),   QStringLiteral("ß"),  QStringLiteral("é"),    QStringLiteral("lo")};
    QRandomGenerator azar(4711);
    auto texto = [&](int minimo, int maximo) {
        QString t;
        const int n = azar.bounded(minimo, maximo + 1);
        for (int i = 0; i < n; ++i)
            t += silabas.at(azar.bounded(int(silabas.size())));
        return t;
    };
    QStringList sentencias;
    for (int fila = 0; fila < 3000; fila += 100) {
        QStringList valores;
        for (int k = fila; k < fila + 100; ++k) {
            valores << QStringLiteral("('R%1', '%2', '%3', %4)")
                           .arg(k, 5, 10, QLatin1Char('0'))
                           .arg(texto(2, 12), texto(1, 4))
                           .arg(azar.bounded(1000));
        }
        sentencias << QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, Familia, Stock) "
                                     "VALUES ") +
                          valores.join(QStringLiteral(", "));
    }
    ejecutar(sentencias);

    QStringList palabras = {QStringLiteral("mesa"),
                            QStringLiteral("CAMION"),
                            QStringLiteral("100%"),
                            QStringLiteral("tapa_rosca"),
                            QStringLiteral("[grande]"),
                            QStringLiteral("m**roble"),
                            QStringLiteral("&ma,TO"),
                            QStringLiteral("ción,¬ma"),
                            QStringLiteral("zzzqqq"),
                            QStringLiteral("o'neil"),
                            QStringLiteral("ñ"),
                            QStringLiteral("sS"),
                            QStringLiteral("Buscar en Descripcion>> maSA")};
    for (int k = 0; k < 40; ++k) {
        QString palabra = texto(1, 3).trimmed();
        if (azar.bounded(2))
            palabra = palabra.toUpper();
        if (azar.bounded(3) == 0)
            palabra += QStringLiteral("**") + texto(1, 1).trimmed();
        if (!palabra.isEmpty())
            palabras << palabra;
    }
    QStringList leyendo;
    for (const QString &palabra : palabras)
        leyendo << codigos(busqueda(palabra));

    EXPECT_TRUE(db->createContainsIndex(QStringLiteral("ARTICULO"), TextoFilaBusqueda(campos)));
    // A word that few rows hold is read through the index.
    const QString plan = db->plan(SentenciaBusqueda(busqueda(QStringLiteral("zzzqqq"))));
    EXPECT_TRUE(plan.contains(QLatin1String(isPostgres() ? "articulo_duv_contiene" : "VIRTUAL")))
        << plan.toStdString();
    for (qsizetype k = 0; k < palabras.size(); ++k) {
        SCOPED_TRACE(palabras.at(k).toStdString());
        EXPECT_EQ(codigos(busqueda(palabras.at(k))), leyendo.at(k));
    }
    // At least some words find rows, and not every row.
    EXPECT_GT(leyendo.count(QString()), 0);
    EXPECT_LT(leyendo.count(QString()), palabras.size() / 2);

    // The index follows every write: new rows, changed texts and keys, deleted rows. The table
    // read through a derived table, which no index serves, tells what the search must find.
    QStringList escrituras;
    for (int k = 0; k < 200; ++k) {
        escrituras << QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, Familia) VALUES "
                                     "('N%1', '%2', '%3')")
                          .arg(k, 4, 10, QLatin1Char('0'))
                          .arg(texto(2, 12), texto(1, 4));
    }
    for (int k = 0; k < 3000; k += 7) {
        escrituras << QStringLiteral("UPDATE ARTICULO SET Descripcion = '%1' WHERE Codigo = "
                                     "'R%2'")
                          .arg(texto(2, 12))
                          .arg(k, 5, 10, QLatin1Char('0'));
    }
    escrituras << QStringLiteral("UPDATE ARTICULO SET Codigo = 'M' + Codigo, Notas = 'zzzqqq' "
                                 "WHERE Codigo LIKE 'R%5'")
               << QStringLiteral("DELETE FROM ARTICULO WHERE Codigo LIKE 'R%3' OR Codigo "
                                 "LIKE 'N%1'")
               << QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('Z1', "
                                 "'zzzqqq al final')")
               << QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('D1', "
                                 "'kiwiverde')")
               << QStringLiteral("DELETE FROM ARTICULO WHERE Codigo = 'D1'")
               << QStringLiteral("UPDATE ARTICULO SET Descripcion = 'Pieza Única XYZ' WHERE "
                                 "Codigo = 'R00001'")
               << QStringLiteral("UPDATE ARTICULO SET Codigo = 'W1' WHERE Codigo = 'R00001'");
    ejecutar(escrituras);
    // Words that few rows hold, read through the index.
    const std::pair<const char *, const char *> raras[] = {
        {"al final", "Z1"}, {"KIWIVERDE", ""}, {"única xyz", "W1"}, {"&pieza,xyz", "W1"}};
    for (const auto &[palabra, esperado] : raras) {
        SCOPED_TRACE(palabra);
        const QString sentencia = SentenciaBusqueda(busqueda(QString::fromUtf8(palabra)));
        EXPECT_EQ(filas(sentencia).join(u','), QString::fromUtf8(esperado));
        if (!isPostgres()) {
            EXPECT_TRUE(db->plan(sentencia).contains(QLatin1String("VIRTUAL")));
        }
    }
    for (const QString &palabra : std::as_const(palabras)) {
        SCOPED_TRACE(palabra.toStdString());
        const QString sentencia = SentenciaBusqueda(busqueda(palabra));
        const QString leida = QString(sentencia).replace(
            QStringLiteral(" FROM ARTICULO "),
            QStringLiteral(" FROM (SELECT * FROM ARTICULO) AS ARTICULO "));
        ASSERT_NE(leida, sentencia);
        EXPECT_EQ(filas(sentencia), filas(leida));
    }
    // The 300 rows whose key ended in 5, under their new keys, and Z1: too many for the index
    // to be read first on SQLite.
    EXPECT_EQ(codigos(busqueda(QStringLiteral("ZZZqqq"))).count(u','), 300);
    if (!isPostgres()) {
        EXPECT_FALSE(db->plan(SentenciaBusqueda(busqueda(QStringLiteral("ZZZqqq"))))
                         .contains(QLatin1String("VIRTUAL")));
    }
    // The index is the layer's own: the catalog shows the user's tables only.
    for (const QString &tabla : db->catalog().tables())
        EXPECT_FALSE(tabla.contains(QLatin1String("contiene"), Qt::CaseInsensitive))
            << tabla.toStdString();
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM sysobjects WHERE xtype = 'U' AND name "
                                   "LIKE '%contiene%'")),
              QStringList(QStringLiteral("0")));
}

// A table dropped and made again keeps no index: its searches read it, whatever an index of
// the old table left behind, until an index is made for it again.
TEST_P(ConsultaBusquedaDb, TablaRehechaNoUsaElIndiceDeLaAnterior)
{
    const QStringList campos = {kListaCampos.at(0), kListaCampos.at(1)};
    PeticionBusqueda p = peticion(QStringLiteral("roble"));
    p.ListaCampos = campos;
    ASSERT_TRUE(db->createContainsIndex(QStringLiteral("ARTICULO"), TextoFilaBusqueda(campos)));
    EXPECT_EQ(codigos(p), QStringLiteral("A1"));
    ejecutar({QStringLiteral("DROP TABLE ARTICULO"),
              QStringLiteral("CREATE TABLE ARTICULO (Codigo VARCHAR(10) NOT NULL, Descripcion "
                             "VARCHAR(60) NULL, CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo))"),
              QStringLiteral("INSERT INTO ARTICULO VALUES ('X1', 'Banco de roble')"),
              QStringLiteral("INSERT INTO ARTICULO VALUES ('A1', 'Banco de pino')")});
    EXPECT_EQ(codigos(p), QStringLiteral("X1"));
    ASSERT_TRUE(db->createContainsIndex(QStringLiteral("ARTICULO"), TextoFilaBusqueda(campos)));
    EXPECT_EQ(codigos(p), QStringLiteral("X1"));
    p.Texto = QStringLiteral("pino");
    EXPECT_EQ(codigos(p), QStringLiteral("A1"));

    // A row text the table cannot give leaves the index it has as it was.
    const QString otra = QStringLiteral("ISNULL(CAST(NoExiste AS VARCHAR(MAX)), '')");
    if (isPostgres()) {
        EXPECT_FALSE(db->createContainsIndex(QStringLiteral("ARTICULO"), otra));
    } else {
        EXPECT_THROW(db->createContainsIndex(QStringLiteral("ARTICULO"), otra),
                     plat::sql::SqlError);
        EXPECT_TRUE(db->plan(SentenciaBusqueda(p)).contains(QLatin1String("VIRTUAL")));
    }
    EXPECT_EQ(codigos(p), QStringLiteral("A1"));
    ejecutar({QStringLiteral("INSERT INTO ARTICULO VALUES ('A2', 'Mesa de pino')")});
    EXPECT_EQ(codigos(p), QStringLiteral("A1,A2"));
    if (isPostgres()) {
        // One index per table: the one for another text replaces it.
        const QString indices =
            QStringLiteral("SELECT name FROM sysindexes WHERE name LIKE 'articulo_duv_contiene%'");
        const QStringList antes = filas(indices);
        EXPECT_EQ(antes.size(), 1);
        ASSERT_TRUE(db->createContainsIndex(QStringLiteral("ARTICULO"),
                                            TextoFilaBusqueda({kListaCampos.at(1)})));
        const QStringList despues = filas(indices);
        EXPECT_EQ(despues.size(), 1);
        EXPECT_NE(despues, antes);
    }
}
