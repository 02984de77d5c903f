// The spreadsheet export of records on both engines: the workbooks it writes are read back
// (unzipped and parsed by the tests' own reader) for their cells, kinds, titles and widths.

#include "datamodule/registros_db_test_support.h"

#include "data/grid_export.h"
#include "data/xlsx_test_reader.h"

#include "base/scripted_presenter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

namespace {

using plat::Presenter;

const QString kRegistros = QStringLiteral(
    "CREATE TABLE EXPXLS (Codigo INT DEFAULT 0 NOT NULL, Nombre VARCHAR(300) DEFAULT '' NULL, "
    "Foto IMAGE NULL, Notas TEXT NULL, Importe FLOAT NULL, Alta DATETIME NULL, "
    "HoraInicio DATETIME NULL, Cantidad SMALLINT NULL, Oculto VARCHAR(10) NULL, "
    "Referencia NVARCHAR(20) NULL, CONSTRAINT EXPXLS_Clave1 PRIMARY KEY (Codigo))");
const QString kCabeceras = QStringLiteral(
    "CREATE TABLE CABXLS (Serie VARCHAR(2) DEFAULT '' NOT NULL, Numero INT DEFAULT 0 NOT NULL, "
    "Cliente VARCHAR(40) DEFAULT '' NULL, CONSTRAINT CABXLS_Clave1 PRIMARY KEY (Serie, Numero))");
const QString kLineas = QStringLiteral(
    "CREATE TABLE LINXLS (Serie VARCHAR(2) DEFAULT '' NOT NULL, Numero INT DEFAULT 0 NOT NULL, "
    "Linea SMALLINT DEFAULT 0 NOT NULL, Articulo VARCHAR(40) DEFAULT '' NULL, "
    "Precio FLOAT NULL, CONSTRAINT LINXLS_Clave1 PRIMARY KEY (Serie, Numero, Linea))");

// The serial a spreadsheet gives a date (days from 30 December 1899, from March 1900 on).
QString serie(const QDate &dia)
{
    return QString::number(QDate(1899, 12, 30).daysTo(dia));
}

QByteArray contenido(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ExportacionExcelDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(carpeta.isValid());
        ejecutar({kRegistros, kCabeceras, kLineas});
        abrir = AbrirFicheroAsociado;
        AbrirFicheroAsociado = [this](const QString &Fichero) {
            abiertos.append(Fichero);
            return true;
        };
    }

    void TearDown() override
    {
        AbrirFicheroAsociado = abrir;
        RegistrosDbTest::TearDown();
    }

    void llenarRegistros()
    {
        ejecutar({QStringLiteral("INSERT INTO EXPXLS VALUES (1, 'Camión ñandú', NULL, "
                                 "'dos\r\nlíneas<ULTIMALINEA>', 1234.5, "
                                 "'2024-03-15 00:00:00.000', '1899-12-30 07:05:09.000', 12, "
                                 "'no sale', 'R-1')"),
                  QStringLiteral("INSERT INTO EXPXLS VALUES (2, 'Segundo', NULL, NULL, -0.25, "
                                 "'1899-12-30 00:00:00.000', NULL, NULL, 'tampoco', NULL)")});
    }

    xlsxtest::Hoja leerHoja(const QString &fichero)
    {
        xlsxtest::Hoja hoja;
        QString error;
        EXPECT_TRUE(xlsxtest::LeerHoja(fichero, hoja, error)) << error.toStdString();
        return hoja;
    }

    QString ruta(const QString &nombre) const { return carpeta.filePath(nombre); }

    QTemporaryDir carpeta;
    std::function<bool(const QString &)> abrir;
    QStringList abiertos;
};
INSTANTIATE_FOR_ENGINES(ExportacionExcelDb);

// Without lines: a title row of the fields' words, one row per record, typed cells, widths by
// field kind; a field of Tag 999 has no column, a blob keeps its column empty, a date 0 leaves
// its cell empty, and every later value stays under its own title.
TEST_P(ExportacionExcelDb, RegistrosConTitulosTiposYAnchos)
{
    llenarRegistros();
    TOKTTable &t = tabla(QStringLiteral("EXPXLS"));
    t.FieldByName(QStringLiteral("Oculto"))->SetTag(999);
    const QString fichero = ruta(QStringLiteral("registros"));
    ASSERT_TRUE(modulo->ExportarRegistrosAExcel(t, nullptr, fichero,
                                                QStringLiteral("SinDialogo,Silenciosa")));
    EXPECT_TRUE(presentador->shown().empty()) << presentador->texts().join('\n').toStdString();
    EXPECT_TRUE(t.Eof());

    const xlsxtest::Hoja hoja = leerHoja(fichero + QStringLiteral(".xlsx"));
    const QStringList titulos = {"Codigo", "Nombre",      "Foto",     "Notas",     "Importe",
                                 "Alta",   "Hora Inicio", "Cantidad", "Referencia"};
    for (int c = 1; c <= titulos.size(); ++c) {
        EXPECT_EQ(hoja.celda(1, c).valor, titulos[c - 1]) << c;
        EXPECT_FALSE(hoja.celda(1, c).numero) << c;
    }
    EXPECT_FALSE(hoja.tiene(1, 10));
    EXPECT_EQ(hoja.filas, 3);

    // Record 1.
    EXPECT_TRUE(hoja.celda(2, 1).numero);
    EXPECT_EQ(hoja.celda(2, 1).valor, QStringLiteral("1"));
    EXPECT_FALSE(hoja.celda(2, 2).numero);
    EXPECT_EQ(hoja.celda(2, 2).valor, QStringLiteral("Camión ñandú"));
    EXPECT_FALSE(hoja.tiene(2, 3)); // the blob
    EXPECT_EQ(hoja.celda(2, 4).valor, QStringLiteral("dos\nlíneas"));
    EXPECT_TRUE(hoja.celda(2, 5).numero);
    EXPECT_DOUBLE_EQ(hoja.celda(2, 5).valor.toDouble(), 1234.5);
    EXPECT_EQ(hoja.celda(2, 6).valor, serie(QDate(2024, 3, 15)));
    EXPECT_EQ(hoja.celda(2, 6).formato, QStringLiteral("dd/mm/yyyy"));
    EXPECT_NEAR(hoja.celda(2, 7).valor.toDouble(), (7 * 3600 + 5 * 60 + 9) / 86400.0, 1e-9);
    EXPECT_EQ(hoja.celda(2, 7).formato, QStringLiteral("hh:mm:ss"));
    EXPECT_TRUE(hoja.celda(2, 8).numero);
    EXPECT_EQ(hoja.celda(2, 8).valor, QStringLiteral("12"));
    EXPECT_FALSE(hoja.celda(2, 9).numero);
    EXPECT_EQ(hoja.celda(2, 9).valor, QStringLiteral("R-1"));

    // Record 2: the date 0, the Null hour, number and texts.
    EXPECT_DOUBLE_EQ(hoja.celda(3, 5).valor.toDouble(), -0.25);
    EXPECT_FALSE(hoja.tiene(3, 6));
    EXPECT_FALSE(hoja.tiene(3, 7));
    EXPECT_FALSE(hoja.tiene(3, 8));

    // Widths: integers, dates and times 10, floats 15, a string its length + 1 up to 255, a
    // memo 40, none for a blob or a wide string.
    const QMap<int, int> anchos = {{1, 10}, {2, 255}, {4, 40}, {5, 15}, {6, 10}, {7, 10}, {8, 10}};
    for (int c = 1; c <= 9; ++c) {
        SCOPED_TRACE(c);
        if (anchos.contains(c)) {
            EXPECT_EQ(int(hoja.anchos.value(c)), anchos.value(c));
        } else {
            EXPECT_FALSE(hoja.anchos.contains(c));
        }
    }
}

// With lines: each header record has its title row and value row, its lines their title row
// and one row each; no widths.
TEST_P(ExportacionExcelDb, CabecerasConSusLineas)
{
    ejecutar({QStringLiteral("INSERT INTO CABXLS VALUES ('A', 1, 'Uno')"),
              QStringLiteral("INSERT INTO CABXLS VALUES ('A', 2, 'Dos')"),
              QStringLiteral("INSERT INTO LINXLS VALUES ('A', 1, 1, 'Tornillo', 0.5)"),
              QStringLiteral("INSERT INTO LINXLS VALUES ('A', 1, 2, 'Tuerca', 1.75)"),
              QStringLiteral("INSERT INTO LINXLS VALUES ('A', 2, 1, 'Arandela', 2)")});
    TOKTTable &lin = tabla(QStringLiteral("LINXLS"));
    TOKTTable &cab = tabla(QStringLiteral("CABXLS"));
    // The lines follow the header's current record.
    const auto seguir = [&lin](plat::DataSet &ds) {
        const QVariantList clave = {ds.FieldByName(QStringLiteral("Serie"))->AsString(),
                                    ds.FieldByName(QStringLiteral("Numero"))->AsInteger()};
        lin.SetRange(clave, clave);
    };
    cab.SetAfterScroll(seguir);
    seguir(cab);
    const QString fichero = ruta(QStringLiteral("documentos.xlsx"));
    ASSERT_TRUE(modulo->ExportarRegistrosAExcel(cab, &lin, fichero,
                                                QStringLiteral("SinDialogo,Silenciosa")));

    const xlsxtest::Hoja hoja = leerHoja(fichero);
    const auto fila = [&hoja](int f) {
        QStringList valores;
        for (int c = 1; c <= 5; ++c)
            valores.append(hoja.celda(f, c).valor);
        return valores.join(u'|');
    };
    const QStringList esperadas = {
        "Serie|Numero|Cliente||",
        "A|1|Uno||",
        "Serie|Numero|Linea|Articulo|Precio",
        "A|1|1|Tornillo|0.5",
        "A|1|2|Tuerca|1.75",
        "Serie|Numero|Cliente||",
        "A|2|Dos||",
        "Serie|Numero|Linea|Articulo|Precio",
        "A|2|1|Arandela|2",
    };
    QStringList filas;
    for (int f = 1; f <= hoja.filas; ++f)
        filas.append(fila(f));
    EXPECT_EQ(filas, esperadas);
    EXPECT_TRUE(hoja.celda(4, 5).numero);
    EXPECT_TRUE(hoja.anchos.isEmpty());
}

// The file's name: ".xlsx" added when missing, kept when present, nothing for a name that is
// only the extension; an existing file is replaced only when the user says so, even without
// dialogs.
TEST_P(ExportacionExcelDb, NombresDeFicheroYReemplazo)
{
    llenarRegistros();
    TOKTTable &t = tabla(QStringLiteral("EXPXLS"));
    const QString opciones = QStringLiteral("SinDialogo,Silenciosa");
    EXPECT_TRUE(modulo->ExportarRegistrosAExcel(t, nullptr, ruta("informe"), opciones));
    EXPECT_TRUE(QFile::exists(ruta("informe.xlsx")));
    EXPECT_TRUE(modulo->ExportarRegistrosAExcel(t, nullptr, ruta("otro.xlsx"), opciones));
    EXPECT_TRUE(QFile::exists(ruta("otro.xlsx")));
    EXPECT_FALSE(QFile::exists(ruta("otro.xlsx.xlsx")));
    EXPECT_FALSE(modulo->ExportarRegistrosAExcel(t, nullptr, ruta(".xlsx"), opciones));
    EXPECT_FALSE(modulo->ExportarRegistrosAExcel(t, nullptr, QString(), opciones));
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_TRUE(presentador->shown().empty());

    QFile anterior(ruta("informe.xlsx"));
    ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
    anterior.write("anterior");
    anterior.close();
    for (const bool reemplazar : {false, true}) {
        SCOPED_TRACE(reemplazar);
        presentador->clear();
        presentador->answerQuestion(reemplazar);
        EXPECT_EQ(modulo->ExportarRegistrosAExcel(t, nullptr, ruta("informe"), opciones),
                  reemplazar);
        EXPECT_EQ(presentador->texts(Presenter::Kind::Question),
                  QStringList{QStringLiteral("El archivo ya existe. ¿Desea remplazarlo?")});
        EXPECT_EQ(contenido(ruta("informe.xlsx")) == "anterior", !reemplazar);
    }
    EXPECT_EQ(leerHoja(ruta("informe.xlsx")).filas, 3);
}

// Through the dialogs: the save dialog proposes the name with ".xlsx", "NO" to the titles
// leaves them out, and "SI" to the last question opens the file.
TEST_P(ExportacionExcelDb, ConDialogosPreguntaTitulosYAbreElFichero)
{
    llenarRegistros();
    TOKTTable &t = tabla(QStringLiteral("EXPXLS"));
    QString propuesto;
    QString titulo;
    QStringList filtros;
    presentador->answerModal([&](QDialog &dialogo) {
        auto &archivo = static_cast<QFileDialog &>(dialogo);
        propuesto = archivo.selectedFiles().value(0);
        titulo = archivo.windowTitle();
        filtros = archivo.nameFilters();
        archivo.selectFile(ruta("elegido"));
        return int(QDialog::Accepted);
    });
    presentador->answerQuestion(false); // no titles
    presentador->answerQuestion(true);  // open it
    ASSERT_TRUE(modulo->ExportarRegistrosAExcel(t, nullptr, ruta("propuesto"), QString()));
    EXPECT_TRUE(propuesto.endsWith(QStringLiteral("/propuesto.xlsx"))) << propuesto.toStdString();
    EXPECT_EQ(titulo, QStringLiteral("Introducir el Nombre del Fichero de Excel"));
    EXPECT_EQ(filtros, QStringList({QStringLiteral("Archivos Excel (*.xlsx *.XLSX)"),
                                    QStringLiteral("Todos los Archivos (*)")}));
    EXPECT_EQ(
        presentador->texts(Presenter::Kind::Question),
        QStringList({QStringLiteral("¿Desea incluir la definición del formato de los campos?"),
                     QStringLiteral("El resultado ha sido guardado en ") + ruta("elegido.xlsx") +
                         QStringLiteral(". ¿Desea abrir el archivo y visualizar su "
                                        "contenido?")}));
    EXPECT_EQ(abiertos, QStringList{ruta("elegido.xlsx")});
    const xlsxtest::Hoja hoja = leerHoja(ruta("elegido.xlsx"));
    EXPECT_EQ(hoja.filas, 2); // no title row
    EXPECT_EQ(hoja.celda(1, 2).valor, QStringLiteral("Camión ñandú"));
}

// A file that cannot be written gives a warning that says why, and leaves nothing behind; a
// closed data set is warned about and writes nothing.
TEST_P(ExportacionExcelDb, RutaImposibleAvisaYNoDejaNada)
{
    llenarRegistros();
    TOKTTable &t = tabla(QStringLiteral("EXPXLS"));
    QFile fichero(ruta("soy_un_fichero"));
    ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
    fichero.close();
    struct Caso
    {
        QString elegido;
        QString motivo;
    };
    const Caso casos[] = {
        {ruta("no/existe/informe.xlsx"),
         QStringLiteral("la carpeta \"%1\" no existe.").arg(ruta("no/existe"))},
        {ruta("soy_un_fichero/informe.xlsx"),
         QStringLiteral("\"%1\" no es una carpeta.").arg(ruta("soy_un_fichero"))},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.elegido.toStdString());
        presentador->clear();
        presentador->answerModal([&](QDialog &dialogo) {
            static_cast<QFileDialog &>(dialogo).selectFile(caso.elegido);
            return int(QDialog::Accepted);
        });
        EXPECT_FALSE(modulo->ExportarRegistrosAExcel(t, nullptr, ruta("x"), QString()));
        EXPECT_EQ(presentador->texts(Presenter::Kind::Warning),
                  QStringList{QStringLiteral("¡No ha sido posible grabar el archivo!. Motivo: ") +
                              caso.motivo});
        EXPECT_TRUE(presentador->texts(Presenter::Kind::Question).isEmpty());
    }
    EXPECT_EQ(
        QDir(carpeta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("soy_un_fichero")});

    presentador->clear();
    t.Close();
    EXPECT_FALSE(modulo->ExportarRegistrosAExcel(t, nullptr, ruta("cerrada"), QString()));
    EXPECT_EQ(presentador->texts(Presenter::Kind::Warning),
              QStringList{QStringLiteral("¡La tabla o consulta debe estar activada previamente!")});
    EXPECT_FALSE(QFile::exists(ruta("cerrada.xlsx")));
}
