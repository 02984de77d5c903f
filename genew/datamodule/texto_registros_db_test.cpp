#include "datamodule/registros_db_test_support.h"

#include "common/texto_delimitado.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kTablaTexto = QStringLiteral(
    "CREATE TABLE REGTEXTO (Codigo INT DEFAULT 0 NOT NULL, Nombre VARCHAR(80) DEFAULT '' NULL, "
    "Notas VARCHAR(200) DEFAULT '' NULL, Importe FLOAT DEFAULT 0 NULL, Fecha DATETIME NULL, "
    "CONSTRAINT REGTEXTO_Clave1 PRIMARY KEY (Codigo))");
const QString kCabeceras = QStringLiteral(
    "CREATE TABLE CABTEXTO (Serie VARCHAR(2) DEFAULT '' NOT NULL, Numero INT DEFAULT 0 NOT NULL, "
    "Fecha DATETIME NULL, Cliente VARCHAR(40) DEFAULT '' NULL, "
    "CONSTRAINT CABTEXTO_Clave1 PRIMARY KEY (Serie, Numero))");
const QString kLineas = QStringLiteral(
    "CREATE TABLE LINTEXTO (Serie VARCHAR(2) DEFAULT '' NOT NULL, Numero INT DEFAULT 0 NOT NULL, "
    "Linea SMALLINT DEFAULT 0 NOT NULL, Articulo VARCHAR(40) DEFAULT '' NULL, "
    "CONSTRAINT LINTEXTO_Clave1 PRIMARY KEY (Serie, Numero, Linea))");

// Texts that shift columns, lose characters or break lines when written carelessly.
const QStringList kTextosDificiles = {
    QStringLiteral("sin nada raro"),
    QStringLiteral("con | separador"),
    QStringLiteral("con ; punto y coma"),
    QStringLiteral("comillas \"dobles\" y 'simples'"),
    QStringLiteral("dos\r\nlíneas"),
    QStringLiteral("salto\nsolo"),
    QStringLiteral("punto · medio"),
    QStringLiteral("  blancos delante y detrás  "),
    QStringLiteral("Camión, ñandú, acción, €, «»"),
    QStringLiteral("\"|\r\n·\""),
    QString(),
};

} // namespace

class TextoRegistrosDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ejecutar({kTablaTexto, kCabeceras, kLineas});
        fichero = carpeta.filePath(QStringLiteral("SQL.TXT"));
    }

    // Count rows of REGTEXTO with values built from the difficult texts (and, with Ancho, one
    // that code page 1252 lacks), written in one transaction.
    void llenar(int Cuenta, bool Ancho)
    {
        db->beginTransaction();
        for (int i = 1; i <= Cuenta; ++i) {
            QString nombre = kTextosDificiles[i % kTextosDificiles.size()];
            if (Ancho && i % 97 == 0)
                nombre += QStringLiteral(" Łódź 汉字");
            db->execute(QStringLiteral("INSERT INTO REGTEXTO (Codigo, Nombre, Notas, Importe, "
                                       "Fecha) VALUES (?, ?, ?, ?, ?)"),
                        {i, nombre, kTextosDificiles[(i * 7) % kTextosDificiles.size()],
                         i * 1.25 - 3000.5,
                         QStringLiteral("2024-%1-%2 00:00:00.000")
                             .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                             .arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
        }
        db->commit();
    }

    QStringList regtexto()
    {
        return filas(QStringLiteral(
            "SELECT Codigo, Nombre, Notas, Importe, Fecha FROM REGTEXTO ORDER BY Codigo"));
    }

    void escribir(const QByteArray &Bytes)
    {
        QFile f(fichero);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
    }

    QByteArray leer()
    {
        QFile f(fichero);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir carpeta;
    QString fichero;
};
INSTANTIATE_FOR_ENGINES(TextoRegistrosDb);

// 10,000 records written to a file and read back into the emptied table are what they were:
// separators, quotes, line breaks, blanks and accents inside values; once in a file of code
// page 1252 and once, with characters it lacks, in UTF-8.
TEST_P(TextoRegistrosDb, TenThousandRecordsComeBackIdentical)
{
    for (const bool ancho : {false, true}) {
        SCOPED_TRACE(ancho ? "UTF-8" : "1252");
        ejecutar({QStringLiteral("DELETE FROM REGTEXTO")});
        llenar(10000, ancho);
        const QStringList antes = regtexto();
        ASSERT_EQ(antes.size(), 10000);

        TOKTTable &t = tabla(QStringLiteral("REGTEXTO"));
        modulo->ExportarRegistros(t, nullptr, fichero, QStringLiteral("SinDialogo"));
        const QByteArray bytes = leer();
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), ancho);
        // A memo whose breaks are CR LF pairs stays on its record's line, with the stand-in.
        QString texto;
        int lineaMala = 0;
        ASSERT_TRUE(DecodificarTextoDelimitado(bytes, texto, lineaMala));
        EXPECT_TRUE(texto.contains(QStringLiteral("|dos·líneas|")));
        ejecutar({QStringLiteral("DELETE FROM REGTEXTO")});
        t.Refresh();

        modulo->ImportarRegistros(t, nullptr, fichero, QStringLiteral("SinDialogo"));
        EXPECT_TRUE(modulo->ListaErrores.isEmpty())
            << modulo->ListaErrores.join('\n').toStdString();
        EXPECT_EQ(regtexto(), antes);
        EXPECT_TRUE(presentador->texts().isEmpty())
            << presentador->texts().join('\n').toStdString();
    }
}

// A bad line anywhere in the file is named and nothing of the file is imported, not even the
// good lines before it.
TEST_P(TextoRegistrosDb, BadLineIsReportedAndNothingIsImported)
{
    llenar(2, false);
    const QStringList antes = regtexto();
    struct Caso
    {
        const char *nombre;
        QByteArray tercera;
        int linea;
    };
    const Caso casos[] = {
        {"falta una columna", "12|doce|notas|1,5|", 3},
        {"sobra una columna", "12|doce|notas|1,5|01/01/2024|de más|", 3},
        {"comillas sin cerrar", "12|\"doce|notas|1,5|01/01/2024|", 3},
        {"comillas en medio", "12|do\"ce|notas|1,5|01/01/2024|", 3},
        {"bytes que no son texto", "12|do\xC3(ce|notas|1,5|01/01/2024|", 3},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        presentador->clear();
        const QByteArray bom = caso.tercera.contains('\xC3') ? "\xEF\xBB\xBF" : "";
        escribir(bom + "10|diez|n|1|01/01/2024|\r\n11|once|n|2|02/01/2024|\r\n" + caso.tercera +
                 "\r\n13|trece|n|3|03/01/2024|\r\n");
        TOKTTable &t = tabla(QStringLiteral("REGTEXTO"));
        EXPECT_TRUE(
            modulo->ImportarRegistros(t, nullptr, fichero, QStringLiteral("SinDialogo")).isEmpty());
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos.front().contains(QStringLiteral("línea %1").arg(caso.linea)))
            << avisos.front().toStdString();
        EXPECT_EQ(regtexto(), antes);
    }
}

// A record the database refuses: "NO" to going on undoes every record of the import; going on
// imports the rest, lists the refused one and offers the list.
TEST_P(TextoRegistrosDb, RefusedRecordAsksAndNoUndoesTheImport)
{
    llenar(1, false);
    escribir("5|cinco|n|1|01/01/2024|\r\n1|repetido|n|1|01/01/2024|\r\n6|seis|n|1|01/01/2024|\r\n");
    for (const bool seguir : {false, true}) {
        SCOPED_TRACE(seguir ? "sigue" : "para");
        presentador->clear();
        presentador->answerQuestion(seguir);
        presentador->answerQuestion(false); // not to see the details
        TOKTTable &t = tabla(QStringLiteral("REGTEXTO"));
        modulo->ImportarRegistros(t, nullptr, fichero, QStringLiteral("SinDialogo"));
        const QStringList preguntas = presentador->texts(plat::Presenter::Kind::Question);
        ASSERT_FALSE(preguntas.isEmpty());
        EXPECT_TRUE(preguntas.front().contains(QStringLiteral("¡Imposible grabar el registro 1!")));
        EXPECT_EQ(filas(QStringLiteral("SELECT Codigo FROM REGTEXTO ORDER BY Codigo")),
                  seguir ? QStringList({"1", "5", "6"}) : QStringList({"1"}));
        EXPECT_EQ(modulo->ListaErrores.size(), 1);
        EXPECT_TRUE(modulo->ListaErrores.value(0).startsWith(
            QStringLiteral("1 - Error grabando el registro 1. Motivo: ")));
        EXPECT_EQ(preguntas.size(), 2); // the incidents are offered at the end
    }
}

// Headers keyed (Serie, Numero), each followed by its lines: the suite's layout ("0" after the
// key on a header line, the line number on a line record), and the records back after the
// tables were emptied.
TEST_P(TextoRegistrosDb, HeadersAndLinesRoundTrip)
{
    ejecutar({QStringLiteral("INSERT INTO CABTEXTO VALUES ('A', 1027, '2024-03-15 00:00:00.000', "
                             "'Cliente uno')"),
              QStringLiteral("INSERT INTO LINTEXTO VALUES ('A', 1027, 1, 'Tornillo')"),
              QStringLiteral("INSERT INTO LINTEXTO VALUES ('A', 1027, 2, 'Tuerca | M6')")});
    TOKTTable &cab = tabla(QStringLiteral("CABTEXTO"));
    TOKTTable &lin = tabla(QStringLiteral("LINTEXTO"));
    lin.SetRange(QVariantList{QStringLiteral("A"), 1027}, QVariantList{QStringLiteral("A"), 1027});
    modulo->ExportarRegistros(cab, &lin, fichero, QStringLiteral("SinDialogo,ConFormatoCampos"));
    EXPECT_EQ(QString::fromLatin1(leer()),
              QStringLiteral("CamposCabecera=Serie|Numero|0|Fecha|Cliente|\r\n"
                             "CamposLinea=Serie|Numero|Linea|Articulo|\r\n"
                             "A|1027|0|15/03/2024|Cliente uno|\r\n"
                             "A|1027|1|Tornillo|\r\n"
                             "A|1027|2|\"Tuerca | M6\"|\r\n"));
    const QStringList antes =
        filas(QStringLiteral("SELECT Serie, Numero, Fecha, Cliente FROM CABTEXTO")) +
        filas(QStringLiteral("SELECT * FROM LINTEXTO ORDER BY Linea"));
    ejecutar({QStringLiteral("DELETE FROM LINTEXTO"), QStringLiteral("DELETE FROM CABTEXTO")});
    cab.Refresh();
    lin.Refresh();
    modulo->ImportarRegistros(cab, &lin, fichero, QStringLiteral("SinDialogo"));
    EXPECT_TRUE(modulo->ListaErrores.isEmpty()) << modulo->ListaErrores.join('\n').toStdString();
    EXPECT_EQ(filas(QStringLiteral("SELECT Serie, Numero, Fecha, Cliente FROM CABTEXTO")) +
                  filas(QStringLiteral("SELECT * FROM LINTEXTO ORDER BY Linea")),
              antes);
}
