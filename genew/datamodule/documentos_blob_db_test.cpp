// Stored objects, predefined texts and record settings on each engine.

#include "datamodule/herramientas_documentos.h"
#include "datamodule/registros_db_test_support.h"
#include "documentos_blob.h"
#include "ventanas_programa.h"

#include "app/composicion.h"
#include "services/documentos_oficina.h"
#include "services/documentos_oficina_zip.h"
#include "services/manejadores_estandar.h"

#include "base/errors.h"
#include "sql/connection.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

namespace documentos_blob_db_test {

// Fixture that gives each test an empty temporary folder and replaces the program-wide opening
// hook, so a document that would go to the desktop is only noted in abiertos. The hook sets are
// global objects: SetUp copies them before changing them and TearDown puts the copies back, so a
// test may install its own lambdas without carrying them into the next one.
class DocumentosBlobDb : public RegistrosDbTest
{
protected:
    void SetUp() override
    {
        RegistrosDbTest::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so it has
        // to be asked about here before anything that needs a working database goes on.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(carpeta.isValid());
        // Temporary files made by the code under test land in this folder, where the tests can
        // look for them and find leftovers.
        Servicios().DirectorioTemporalWindows = carpeta.path() + u'/';
        // The copies are taken before the first replacement below; taken later they would hold the
        // test's own lambda.
        anterior = HerramientasDocumentos();
        anteriorManejadores = HerramientasManejadores();
        anteriorAbridor = AbridorDocumentos();
        // Answers true as a desktop that opened the file would, and keeps the local path so a test
        // can count what was opened.
        HerramientasDocumentos().AbrirDireccion = [this](const QUrl &url) {
            abiertos.append(url.toLocalFile());
            return true;
        };
    }
    void TearDown() override
    {
        // The lambdas installed by SetUp and by the tests capture this fixture or locals of a
        // test, so none may stay in the global hooks once the test has ended.
        HerramientasDocumentos() = anterior;
        HerramientasManejadores() = anteriorManejadores;
        AbridorDocumentos() = anteriorAbridor;
        RegistrosDbTest::TearDown();
    }

    // Writes contenido under nombre in the test's folder and gives its full path. The QFile is
    // closed when the function returns, so the bytes are on disk before the caller hands the path
    // on.
    QString archivo(const QString &nombre, const QByteArray &contenido)
    {
        const QString ruta = carpeta.filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
        return ruta;
    }

    // A file that cannot be opened fails the test with its path in the message and reads as empty;
    // the test itself goes on.
    static QByteArray leer(const QString &ruta)
    {
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
        return f.readAll();
    }

    // The seed is fixed by the caller, so each run stores the same bytes. fillRange counts 32-bit
    // words, not bytes: 5 MB is 5242880 / 4 = 1310720 words.
    static QByteArray aleatorios(qsizetype tamano, quint32 semilla)
    {
        QByteArray datos(tamano, Qt::Uninitialized);
        QRandomGenerator generador(semilla);
        generador.fillRange(reinterpret_cast<quint32 *>(datos.data()), tamano / 4);
        return datos;
    }

    // One string per stored row, its columns joined by "|". A key of several fields uses the same
    // separator, so "O'Neil|1027" looks like two columns in the result. The fixed order keeps
    // comparisons independent of the order an engine returns rows in.
    QStringList objetos()
    {
        return filas(QStringLiteral("SELECT NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre "
                                    "FROM BLOBTAB ORDER BY ClaveTabla, IdObjeto"));
    }

    // Deleted with all its contents when the fixture is destroyed, which covers the files a test
    // leaves behind.
    QTemporaryDir carpeta;
    HerramientasDocumentosModulo anterior;
    HerramientasManejadoresEstandar anteriorManejadores;
    AbridorDocumentoEscritorio anteriorAbridor;
    QStringList abiertos;
};

// A 5 MB document comes back byte for byte; storing again replaces it; a replacement file that
// cannot be read keeps the stored document.
TEST_P(DocumentosBlobDb, UnDocumentoGrandeSeGuardaSeSustituyeYSeConserva)
{
    const QByteArray grande = aleatorios(5 * 1024 * 1024, 7);
    const QString origen = archivo(QStringLiteral("plano.pdf"), grande);
    // The table is given with its "dbo." prefix here and without it in the calls below; both must
    // reach the same row, stored as plain CABPEDI. The key carries an apostrophe, which would
    // break a statement built by pasting text.
    EXPECT_TRUE(DatosDocumentosBlob::SetArchivoEnBLOBTAB(
        QStringLiteral("dbo.CABPEDI"), QStringLiteral("O'Neil|1027"), QStringLiteral("Plano"),
        QStringLiteral("PDF"), origen, QStringLiteral("plano.pdf"), QStringLiteral("Plano")));
    EXPECT_EQ(objetos(), QStringList{QStringLiteral("CABPEDI|O'Neil|1027|Plano|PDF|plano.pdf")});
    EXPECT_EQ(DatosDocumentosBlob::GetTipoObjetoEnBLOBTAB(QStringLiteral("CABPEDI"),
                                                          QStringLiteral("O'Neil|1027"),
                                                          QStringLiteral("Plano")),
              QStringLiteral("PDF"));

    const QString destino = carpeta.filePath(QStringLiteral("copia.bin"));
    // With a path given, the object goes to exactly that file and the same path comes back, with
    // no extension added from the type.
    EXPECT_EQ(DatosDocumentosBlob::GetArchivoEnBLOBTAB(QStringLiteral("CABPEDI"),
                                                       QStringLiteral("O'Neil|1027"),
                                                       QStringLiteral("Plano"), destino),
              destino);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 5 MB arrays on a failure.
    EXPECT_TRUE(leer(destino) == grande);
    const QString temporal = DatosDocumentosBlob::GetArchivoEnBLOBTAB(
        QStringLiteral("CABPEDI"), QStringLiteral("O'Neil|1027"), QStringLiteral("Plano"), {});
    // Both sides pass through QFileInfo so that they are compared as absolute paths written the
    // same way.
    EXPECT_EQ(QFileInfo(temporal).absolutePath(), QFileInfo(carpeta.path()).absoluteFilePath());
    EXPECT_TRUE(temporal.endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(leer(temporal) == grande);

    // Stored again under the same identifier: one row, the second file.
    const QByteArray segundo = aleatorios(1024 * 1024 + 3, 8);
    // The second file is much shorter than the first (1048579 bytes against 5242880), so any tail
    // left from the old object would show in the comparison further down.
    DatosDocumentosBlob::SetArchivoEnBLOBTAB(
        QStringLiteral("CABPEDI"), QStringLiteral("O'Neil|1027"), QStringLiteral("Plano"),
        QStringLiteral("PDF"), archivo(QStringLiteral("v2.pdf"), segundo), QStringLiteral("v2.pdf"),
        QString());
    EXPECT_EQ(objetos(), QStringList{QStringLiteral("CABPEDI|O'Neil|1027|Plano|PDF|v2.pdf")});

    // Files that cannot be read: the document stays as it was.
    for (const QString &ilegible :
         {carpeta.filePath(QStringLiteral("no-existe.pdf")), carpeta.path(), QString()}) {
        // Three ways of being unreadable: a missing file, a folder and an empty path. Each must
        // throw before the stored row is touched.
        EXPECT_THROW(DatosDocumentosBlob::SetArchivoEnBLOBTAB(
                         QStringLiteral("CABPEDI"), QStringLiteral("O'Neil|1027"),
                         QStringLiteral("Plano"), QStringLiteral("PDF"), ilegible,
                         QStringLiteral("v3.pdf"), QString()),
                     plat::Error)
            << ilegible.toStdString();
        // Asked after each failure, so the message points to the path that changed the row; the
        // name must still be v2.pdf, not v3.pdf.
        EXPECT_EQ(objetos(), QStringList{QStringLiteral("CABPEDI|O'Neil|1027|Plano|PDF|v2.pdf")});
    }
    // The row list does not include the bytes, so the content is compared apart.
    EXPECT_TRUE(leer(DatosDocumentosBlob::GetArchivoEnBLOBTAB(
                    QStringLiteral("CABPEDI"), QStringLiteral("O'Neil|1027"),
                    QStringLiteral("Plano"), {})) == segundo);
    // A key that differs in its last digit finds nothing, and a missing object is an empty path,
    // not an exception.
    EXPECT_EQ(DatosDocumentosBlob::GetArchivoEnBLOBTAB(QStringLiteral("CABPEDI"),
                                                       QStringLiteral("O'Neil|1028"),
                                                       QStringLiteral("Plano"), {}),
              QString());
}

// The stored type names the temporary file's extension only when it is 1 to 10 letters and
// digits; programs, scripts and desktop entries are stored but never opened.
TEST_P(DocumentosBlobDb, LosEjecutablesSeGuardanPeroNuncaSeAbren)
{
    // Each case pairs a type with a content, because both decide: "txt" opens with plain notes and
    // is refused with a script inside. The extension column is what the file name must end in, in
    // lower case even for "EXE".
    const struct
    {
        const char *tipo;
        const char *contenido;
        const char *extension; // of the temporary file; "" for none
        bool seAbre;
    } casos[] = {
        {"PDF", "%PDF-1.4 plano", ".pdf", true},
        {"Imagen", "no es una imagen", ".imagen", true},
        {"txt", "notas de la orden", ".txt", true},
        {"exe", "MZ\x90\x00 programa", ".exe", false},
        {"EXE", "MZ programa", ".exe", false},
        {"desktop", "[Desktop Entry]\nType=Application\nExec=xterm\n", ".desktop", false},
        {"sh", "#!/bin/sh\nrm -rf ~\n", ".sh", false},
        {"bat", "del *.*", ".bat", false},
        // An innocent type over a program's content is not opened either.
        {"txt", "#!/bin/sh\nrm -rf ~\n", ".txt", false},
        {"doc", "ELF", ".doc", false}, // a program's header, made below
        // Types that are no plain extension give none.
        {"../../x", "a", "", true},
        {"a.b", "a", "", true},
        {"12345678901", "a", "", true},
        {"", "a", "", true},
    };
    // "ELF" stands for the first bytes of a 64-bit Linux program.
    auto contenido = [](const char *texto) {
        // QByteArray(texto) stops at the first zero byte, so a program header, which is full of
        // zeros, cannot be written as a plain string in the table and is built here instead.
        if (qstrcmp(texto, "ELF") != 0)
            return QByteArray(texto);
        // 64 bytes is the size of a 64-bit ELF file header; the fields not set below stay zero.
        QByteArray cabecera(64, '\0');
        // The literal is split after \x7f because a hexadecimal escape takes every hex digit that
        // follows, and the E of ELF is one. The seven bytes (0x7f, three letters, three numbers)
        // replace seven, so the array keeps its 64.
        cabecera.replace(0, 7,
                         QByteArray("\x7f"
                                    "ELF\x02\x01\x01",
                                    7));
        cabecera[16] = 2; // an executable
        // The machine field, low byte first as the header declares: x86-64.
        cabecera[18] = 0x3e;
        cabecera[20] = 1;
        return cabecera;
    };
    int n = 0;
    for (const auto &caso : casos) {
        // Each case gets its own record key, "1", "2" and so on, so no case replaces the object of
        // an earlier one and the final count equals n.
        const QString clave = QString::number(++n);
        const QString tipo = QString::fromUtf8(caso.tipo);
        // The source file is called "f1", "f2" and so on, without an extension, so the one seen on
        // the temporary file can come only from the stored type.
        DatosDocumentosBlob::SetArchivoEnBLOBTAB(
            QStringLiteral("CLIENTE"), clave, QStringLiteral("Adjunto"), tipo,
            archivo(QStringLiteral("f") + clave, contenido(caso.contenido)), {}, {});
        const QString temporal = DatosDocumentosBlob::GetArchivoEnBLOBTAB(
            QStringLiteral("CLIENTE"), clave, QStringLiteral("Adjunto"), QString());
        const QFileInfo info(temporal);
        EXPECT_EQ(info.absolutePath(), QFileInfo(carpeta.path()).absoluteFilePath()) << caso.tipo;
        // A name without a dot counts as no extension. Type "a.b" must therefore leave no dot at
        // all, and "12345678901" has eleven characters, one over the limit.
        EXPECT_EQ(info.fileName().contains(u'.') ? u'.' + info.suffix() : QString(),
                  QString::fromUtf8(caso.extension))
            << caso.tipo;
        // Fails if either bit is set: the owner may not execute the file and other users may not
        // read it.
        EXPECT_FALSE(info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ReadOther))
            << caso.tipo;
        QFile::remove(temporal);

        // Cleared for each case, so the counts below belong to this case alone.
        abiertos.clear();
        presentador->clear();
        EXPECT_EQ(DatosDocumentosBlob::AbrirArchivoEnBLOBTAB(QStringLiteral("CLIENTE"), clave,
                                                             QStringLiteral("Adjunto")),
                  caso.seAbre)
            << caso.tipo << " " << caso.contenido;
        // The returned answer is not enough: a refused object must not have reached the opening
        // hook, and the user must have had exactly one warning.
        EXPECT_EQ(abiertos.size(), caso.seAbre ? 1 : 0) << caso.tipo;
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), caso.seAbre ? 0 : 1)
            << caso.tipo;
    }
    // Every object was stored, the executables included.
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM BLOBTAB")),
              QStringList{QString::number(n)});
}

// "BASE.dbo.TABLE" reads BASE's BLOBTAB only when BASE is a plain name of a database that exists.
TEST_P(DocumentosBlobDb, ElPrefijoDeOtraBaseDeDatos)
{
    // A second database besides the company's; the returned name is used below, since it is what
    // the prefix must match.
    const QString otra = newCatalog(QStringLiteral("B2"));
    {
        // The connection lives only in this block, so it is closed before the code under test
        // reads the same database.
        plat::sql::Connection conexion(settings(otra));
        conexion.open();
        // The table is created by hand because SetArchivoEnBLOBTAB writes to the company's
        // BLOBTAB, not to another database's.
        conexion.execute(QStringLiteral(
            "CREATE TABLE BLOBTAB (NombreTabla VARCHAR(30) NOT NULL, ClaveTabla VARCHAR(136) NOT "
            "NULL, IdObjeto VARCHAR(50) NOT NULL, TipoObjeto VARCHAR(20) NULL, Objeto IMAGE "
            "NULL)"));
        conexion.execute(QStringLiteral("INSERT INTO BLOBTAB VALUES ('CLIENTE', '9', 'Foto', "
                                        "'Imagen', ?)"),
                         {QByteArray("de la otra base")});
    }
    // Same table, key and identifier as the row in the other database, so only the content tells
    // which of the two was read.
    DatosDocumentosBlob::SetArchivoEnBLOBTAB(
        QStringLiteral("CLIENTE"), QStringLiteral("9"), QStringLiteral("Foto"),
        QStringLiteral("Imagen"), archivo(QStringLiteral("propia"), "de la empresa"), {}, {});

    const QString leido = DatosDocumentosBlob::GetArchivoEnBLOBTAB(
        otra + QStringLiteral(".dbo.CLIENTE"), QStringLiteral("9"), QStringLiteral("Foto"), {});
    EXPECT_TRUE(leido.endsWith(QStringLiteral(".imagen")));
    EXPECT_EQ(leer(leido), QByteArray("de la otra base"));
    EXPECT_EQ(leer(DatosDocumentosBlob::GetArchivoEnBLOBTAB(
                  QStringLiteral("CLIENTE"), QStringLiteral("9"), QStringLiteral("Foto"), {})),
              QByteArray("de la empresa"));

    // A database that does not exist, statement text, a bracketed name, a path and an empty
    // prefix. None may fall back to the company's own CLIENTE row, which does exist for this key.
    for (const char *nombre : {"NOEXISTE.dbo.CLIENTE", "x; DROP TABLE BLOBTAB; --.dbo.CLIENTE",
                               "[B2].dbo.CLIENTE", "../../etc.dbo.CLIENTE", ".dbo.CLIENTE"}) {
        EXPECT_EQ(DatosDocumentosBlob::GetArchivoEnBLOBTAB(
                      QString::fromUtf8(nombre), QStringLiteral("9"), QStringLiteral("Foto"), {}),
                  QString())
            << nombre;
    }
    // The count also proves that BLOBTAB is still there, so the DROP in the name list was never
    // run.
    EXPECT_EQ(filas(QStringLiteral("SELECT COUNT(*) FROM BLOBTAB")), QStringList{"1"});
}

// A record has documents when DOCUTRON or BLOBTAB holds a row of it; a question that fails
// finds none.
TEST_P(DocumentosBlobDb, DocumentacionDeUnRegistro)
{
    crearTablas({QStringLiteral("DOCUTRON"), QStringLiteral("BLOBTAB")});
    ejecutar({QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre) VALUES "
                             "('CLIENTE', 'O''Neil', 'contrato')"),
              QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto) VALUES "
                             "('CLIENTE', '7', 'Foto')")});
    // The first row is found only through DOCUTRON and the second only through BLOBTAB, with a
    // prefixed name. PROVEEDR asks for a key that exists under another table, and the last key
    // would match every row if it were pasted into the statement.
    const struct
    {
        const char *tabla;
        const char *clave;
        bool tiene;
    } casos[] = {
        {"CLIENTE", "O'Neil", true}, {"dbo.CLIENTE", "7", true},        {"CLIENTE", "8", false},
        {"PROVEEDR", "7", false},    {"CLIENTE", "' OR '1'='1", false},
    };
    for (const auto &caso : casos) {
        EXPECT_EQ(DatosVentanasPrograma::TieneDocumentacionElectronica(
                      QString::fromUtf8(caso.tabla), QString::fromUtf8(caso.clave)),
                  caso.tiene)
            << caso.tabla << " " << caso.clave;
    }

    // Both questions fail (the tables lack the column): no document, and nothing is shown.
    ejecutar({QStringLiteral("DROP TABLE DOCUTRON"), QStringLiteral("DROP TABLE BLOBTAB"),
              QStringLiteral("CREATE TABLE DOCUTRON (Otro INT NULL)"),
              QStringLiteral("CREATE TABLE BLOBTAB (Otro INT NULL)")});
    // The same record answered true above, so this false comes from the failed questions and not
    // from a wrong key.
    EXPECT_FALSE(DatosVentanasPrograma::TieneDocumentacionElectronica(QStringLiteral("CLIENTE"),
                                                                      QStringLiteral("O'Neil")));
    EXPECT_TRUE(presentador->shown().empty());
}

// A record's photo: stored from a picture file, shown, replaced and removed.
TEST_P(DocumentosBlobDb, LaFotoDeUnRegistro)
{
    // The primary key has two fields, so the key text built from the record is "B|42", in key
    // order and with the number as text.
    ejecutar({QStringLiteral("CREATE TABLE ARTIC (Serie VARCHAR(2) NOT NULL, Codigo INT NOT NULL, "
                             "Nombre VARCHAR(20) NULL, CONSTRAINT ARTIC_Clave1 PRIMARY KEY "
                             "(Serie, Codigo))"),
              QStringLiteral("INSERT INTO ARTIC VALUES ('B', 42, 'Tornillo')")});
    // Width and height differ so that swapped sizes would be noticed.
    QImage roja(12, 7, QImage::Format_RGB32);
    roja.fill(Qt::red);
    const QString png = carpeta.filePath(QStringLiteral("roja.png"));
    ASSERT_TRUE(roja.save(png));

    TOKTTable &articulo = tabla(QStringLiteral("ARTIC"));
    // Makes the record current; the data set form of SetFotoEnBLOBTAB takes the key from the
    // current record.
    ASSERT_TRUE(articulo.FindKey({QStringLiteral("B"), 42}));
    QImage mostrada;
    DatosDocumentosBlob::SetFotoEnBLOBTAB(articulo, &mostrada, png);
    EXPECT_EQ(mostrada.size(), QSize(12, 7));
    // The trailing "|" is the empty Nombre: a photo is stored without one.
    EXPECT_EQ(objetos(), QStringList{QStringLiteral("ARTIC|B|42|Foto|Imagen|")});

    QImage leida;
    // Read back through the text key, which shows that the key built from the data set and the one
    // a caller writes by hand are the same.
    DatosDocumentosBlob::GetFotoEnBLOBTAB(QStringLiteral("ARTIC"), QStringLiteral("B|42"),
                                          QStringLiteral("Foto"), leida);
    EXPECT_EQ(leida.size(), QSize(12, 7));
    // PNG loses nothing, so the colour can be compared exactly.
    EXPECT_EQ(leida.pixelColor(3, 3), QColor(Qt::red));
    // The temporary file is gone.
    EXPECT_TRUE(QDir(carpeta.path()).entryList({QStringLiteral("BLOB_*")}, QDir::Files).isEmpty());

    // Something that is no picture shows nothing.
    DatosDocumentosBlob::SetFotoEnBLOBTAB(
        QStringLiteral("ARTIC"), QStringLiteral("B|42"), nullptr,
        archivo(QStringLiteral("texto.png"), "no soy una imagen"));
    // leida still holds the red picture from the earlier read, so a null image here means it was
    // cleared and not merely left alone.
    DatosDocumentosBlob::GetFotoEnBLOBTAB(QStringLiteral("ARTIC"), QStringLiteral("B|42"),
                                          QStringLiteral("Foto"), leida);
    EXPECT_TRUE(leida.isNull());

    // An empty path removes the row and also clears the picture being shown, which until now was
    // the red one.
    DatosDocumentosBlob::SetFotoEnBLOBTAB(articulo, &mostrada, QString());
    EXPECT_TRUE(mostrada.isNull());
    EXPECT_TRUE(objetos().isEmpty());
}

// Predefined texts: a plain text as it is, a template filled in the record dialog, an unknown
// code through the search.
TEST_P(DocumentosBlobDb, TextosPredefinidos)
{
    crearTablas({QStringLiteral("TEXTO")});
    ejecutar({QStringLiteral("INSERT INTO TEXTO VALUES ('SALUDO', 'Saludo', 'Buenos días, "
                             "O''Neil', '')"),
              QStringLiteral("INSERT INTO TEXTO VALUES ('FICHA', 'Ficha de visita', "
                             "'Nombre:\r\nFecha: del día\r\n', 'Plantilla')")});
    EXPECT_EQ(DatosDocumentosBlob::GetTextoFromTEXTO(QStringLiteral("SALUDO")),
              QStringLiteral("Buenos días, O'Neil"));

    QStringList parametros;
    // Stands in for the record dialog: it notes the definition it was given and answers as if the
    // user had filled in two fields. The last line, "=" alone, must come out as an empty line.
    HerramientasDocumentos().MantenimientoRegistro = [&](const QString &p, const QString &d) {
        parametros.append(p);
        EXPECT_TRUE(d.isEmpty());
        return QStringLiteral("Nombre=Ana\r\nFecha=01/02/2024\r\n=\r\n");
    };
    EXPECT_EQ(DatosDocumentosBlob::GetTextoFromTEXTO(QStringLiteral("FICHA")),
              QStringLiteral("Nombre: Ana\r\nFecha: 01/02/2024\r\n\r\n"));
    // The definition comes from the template's lines: the text before the colon is the field name,
    // so "Fecha: del día" gives Fecha and drops the rest. The title is the description of the
    // TEXTO row.
    EXPECT_EQ(parametros, QStringList{QStringLiteral(
                              "Titulo=Ficha de visita\r\nDefinicionCampos=Nombre,ftString,100;"
                              "Fecha,ftString,100;\r\nOpciones=RespetarNombresCampos\r\n")});

    // Unknown: the search over TEXTO chooses; without a search (or a choice) nothing.
    EXPECT_EQ(DatosDocumentosBlob::GetTextoFromTEXTO(QStringLiteral("NADA")), QString());
    QStringList buscadas;
    // The search answers with a list holding the chosen key, here the code SALUDO, whose text is
    // then returned in place of the unknown code's.
    HerramientasManejadores().BuscarDatos = [&](const QString &tabla, const QString &) {
        buscadas.append(tabla);
        return QVariant(QVariantList{QStringLiteral("SALUDO")});
    };
    EXPECT_EQ(DatosDocumentosBlob::GetTextoFromTEXTO(QStringLiteral("NADA")),
              QStringLiteral("Buenos días, O'Neil"));
    EXPECT_EQ(DatosDocumentosBlob::GetTextoFromTEXTO(QString()),
              QStringLiteral("Buenos días, O'Neil"));
    // Two entries for two calls: the unknown code and the empty one each opened the search once,
    // and both over TEXTO.
    EXPECT_EQ(buscadas, (QStringList{QStringLiteral("TEXTO"), QStringLiteral("TEXTO")}));
    // An invalid value is a search closed without a choice.
    HerramientasManejadores().BuscarDatos = [](const QString &, const QString &) {
        return QVariant();
    };
    EXPECT_EQ(DatosDocumentosBlob::GetTextoFromTEXTO(QStringLiteral("NADA")), QString());
}

// Settings kept in a record's Instrucciones: PERSONAL by its operator, other tables by Codigo;
// keys are values, never statement text, and only tables of the database are named.
TEST_P(DocumentosBlobDb, AjustesEnLasInstruccionesDeUnRegistro)
{
    // The two tables cover both ways of finding the record: a number in CodigoOperario and a text
    // in Codigo. The starting values also differ in their ending, one with CR LF and one without.
    ejecutar({QStringLiteral("CREATE TABLE PERSONAL (CodigoOperario SMALLINT NOT NULL PRIMARY "
                             "KEY, Instrucciones TEXT NULL)"),
              QStringLiteral("CREATE TABLE MAQUINA (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, "
                             "Instrucciones TEXT NULL)"),
              QStringLiteral("INSERT INTO PERSONAL VALUES (15, 'Turno=Noche\r\n')"),
              QStringLiteral("INSERT INTO PERSONAL VALUES (16, NULL)"),
              QStringLiteral("INSERT INTO MAQUINA VALUES ('O''B', 'Velocidad=3')")});

    DatosDocumentosBlob::SetValorInstruccionTabla(QStringLiteral("PERSONAL"), QStringLiteral("15"),
                                                  QStringLiteral("Color"), QStringLiteral("Rojo"));
    EXPECT_EQ(DatosDocumentosBlob::GetValorInstruccionTabla(
                  QStringLiteral("PERSONAL"), QStringLiteral("15"), QStringLiteral("Color")),
              QStringLiteral("Rojo"));
    // Adding Color must leave the setting that was already there.
    EXPECT_EQ(DatosDocumentosBlob::GetValorInstruccionTabla(
                  QStringLiteral("PERSONAL"), QStringLiteral("15"), QStringLiteral("Turno")),
              QStringLiteral("Noche"));
    // The other operator's record stays as it was, so the change went to one row only.
    EXPECT_EQ(filas(QStringLiteral("SELECT Instrucciones FROM PERSONAL WHERE CodigoOperario = "
                                   "16")),
              QStringList{QString()});

    // A text key comes quoted, as callers wrote it for the statement.
    DatosDocumentosBlob::SetValorInstruccionTabla(QStringLiteral("MAQUINA"),
                                                  QStringLiteral("'O''B'"),
                                                  QStringLiteral("Velocidad"), QStringLiteral("5"));
    // The quoted key 'O''B' is turned back into O'B before it is bound; bound with its quotes it
    // would match no row.
    EXPECT_EQ(DatosDocumentosBlob::GetValorInstruccionTabla(
                  QStringLiteral("MAQUINA"), QStringLiteral("'O''B'"), QStringLiteral("Velocidad")),
              QStringLiteral("5"));

    // Keys and tables that would change the statement change nothing.
    DatosDocumentosBlob::SetValorInstruccionTabla(QStringLiteral("PERSONAL"),
                                                  QStringLiteral("15 OR 1=1"),
                                                  QStringLiteral("Color"), QStringLiteral("Azul"));
    // Operator 15 does have a Color by now, so an empty answer shows that the key was not cut down
    // to its leading number.
    EXPECT_EQ(DatosDocumentosBlob::GetValorInstruccionTabla(
                  QStringLiteral("PERSONAL"), QStringLiteral("15 OR 1=1"), QStringLiteral("Color")),
              QString());
    // A second statement, an unknown table, and an existing table followed by a comment mark,
    // which would work if the name were pasted in.
    for (const char *tabla : {"PERSONAL; DELETE FROM MAQUINA", "NOEXISTE", "MAQUINA --"}) {
        DatosDocumentosBlob::SetValorInstruccionTabla(
            QString::fromUtf8(tabla), QStringLiteral("'O''B'"), QStringLiteral("Velocidad"),
            QStringLiteral("9"));
        EXPECT_EQ(DatosDocumentosBlob::GetValorInstruccionTabla(QString::fromUtf8(tabla),
                                                                QStringLiteral("'O''B'"),
                                                                QStringLiteral("Velocidad")),
                  QString())
            << tabla;
    }
    // The final contents cover all the refused calls at once: Color is still Rojo, not Azul, and
    // operator 16 still has nothing.
    EXPECT_EQ(filas(QStringLiteral("SELECT Instrucciones FROM PERSONAL ORDER BY CodigoOperario")),
              (QStringList{QStringLiteral("Turno=Noche\r\nColor=Rojo\r\n"), QString()}));
    // The value 3 was replaced in place, not added as a second line, and the line now ends in CR
    // LF although the original had no ending.
    EXPECT_EQ(filas(QStringLiteral("SELECT Instrucciones FROM MAQUINA")),
              QStringList{QStringLiteral("Velocidad=5\r\n")});
}

// The review document of a header record, as the program runs it: the first time a template
// chosen by the user is filled with the record and its lines, opened in the desktop's word
// processor and stored with the record; the next time the stored document (with the user's
// edits) is opened as it is, not filled again, and stored again.
TEST_P(DocumentosBlobDb, DocumentoDeRevisionDeUnRegistro)
{
    // The amounts are chosen for the format: 1234.5 needs both a thousands point and a decimal
    // comma, and Cero shows that zero is written as nothing.
    ejecutar({QStringLiteral("CREATE TABLE CABOFE (Numero INT NOT NULL PRIMARY KEY, Importe FLOAT "
                             "NULL, Cero FLOAT NULL, Nota VARCHAR(40) NULL)"),
              QStringLiteral("INSERT INTO CABOFE VALUES (12, 1234.5, 0, 'a')"),
              QStringLiteral("CREATE TABLE LINOFE (Numero INT NOT NULL, Linea INT NOT NULL, Texto "
                             "VARCHAR(40) NULL, PRIMARY KEY (Numero, Linea))"),
              QStringLiteral("INSERT INTO LINOFE VALUES (12, 1, 'dos lineas')"),
              QStringLiteral("INSERT INTO LINOFE VALUES (12, 2, 'tres')")});
    crearTablas({QStringLiteral("BLOBTAB")});
    TOKTTable &cabecera = tabla(QStringLiteral("CABOFE"));
    TOKTTable &lineas = tabla(QStringLiteral("LINOFE"));

    // The data text that fills a new document: Spanish number format, zero as nothing.
    EXPECT_EQ(DatosDocumentosBlob::DatosDocumentoWord(cabecera, &lineas),
              QStringLiteral("Numero=12\r\nImporte=1.234,5\r\nCero=\r\nNota=a\r\n"
                             "Linea=Numero=12|Linea=1|Texto=dos lineas|\r\n"
                             "Linea=Numero=12|Linea=2|Texto=tres|\r\n"));

    // Called before the test sets its own opener below, so that one is the last installed;
    // TearDown restores the copies SetUp took.
    InstalarServicios();
    // Builds a minimal word processor file: a zip package with just the document part, one
    // paragraph holding one run for each string. Escaping keeps the XML valid, and
    // xml:space="preserve" keeps spaces at the ends of a text.
    const auto documentoWord = [](const QStringList &Parrafos) {
        QByteArray cuerpo;
        for (const QString &p : Parrafos)
            cuerpo += "<w:p><w:r><w:t xml:space=\"preserve\">" + p.toHtmlEscaped().toUtf8() +
                      "</w:t></w:r></w:p>";
        return paquete_zip::EscribirPaquete(
            {{QStringLiteral("word/document.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas."
              "openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                  cuerpo + "</w:body></w:document>"}});
    };
    // The first paragraph uses header fields; the second uses names of the lines outside any table
    // row, which must stay unfilled.
    const QString plantilla =
        archivo(QStringLiteral("oferta.docx"),
                documentoWord({QStringLiteral("Oferta «Numero» por «Importe» €"),
                               QStringLiteral("Línea «Linea.Linea»: «Texto»")}));
    // The user: a document is wanted, this template; the word processor shows the filled text,
    // and the user adds a line and saves.
    presentador->answerQuestion(true);
    presentador->answerModal([&](QDialog &dialogo) {
        auto *archivos = qobject_cast<QFileDialog *>(&dialogo);
        EXPECT_NE(archivos, nullptr);
        // EXPECT_NE does not stop the lambda, and ASSERT cannot be used in one that returns a
        // value, so the null case leaves here before archivos is used.
        if (!archivos)
            return int(QDialog::Rejected);
        EXPECT_EQ(archivos->windowTitle(), QStringLiteral("Buscar una plantilla de Word"));
        archivos->selectFile(plantilla);
        return int(QDialog::Accepted);
    });
    QStringList vistos;
    // Plays the word processor and the user: it notes the text shown, then saves the same
    // paragraphs with one more. The file is closed when the lambda returns, so the caller stores
    // the edited version.
    AbridorDocumentos() = [&](const QString &Ruta) {
        // Read before the file is opened for writing, which empties it.
        const QString texto = GetTextFromWordDocument(Ruta);
        vistos.append(texto);
        QFile editado(Ruta);
        EXPECT_TRUE(editado.open(QIODevice::WriteOnly));
        // The text ends in CR LF, so splitting leaves an empty last part; skipping it keeps a
        // blank paragraph out of the saved document.
        editado.write(documentoWord(texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                    << QStringLiteral("Revisado por Ana")));
        return true;
    };
    DatosDocumentosBlob::CreacionRevisionDocumentoWord(cabecera, &lineas);
    // Stops the test if the document was not opened exactly once, since vistos[0] is read next;
    // the message shows what the user was told instead.
    ASSERT_EQ(vistos.size(), 1) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(vistos[0], QStringLiteral("Oferta 12 por 1.234,5 €\r\n"
                                        "Línea «Linea.Linea»: «Texto»\r\n"))
        << "header fields filled; no table row, so the lines' names stay";
    EXPECT_EQ(objetos(), QStringList{QStringLiteral("CABOFE|12|DocumentoWord|DOC|")});
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty());
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Information).size(), 1);

    // The next time: the stored document, with the edit, not filled again; stored once more.
    vistos.clear();
    // Drops the messages of the first run, so the count of questions below is that of the second
    // run alone.
    presentador->clear();
    DatosDocumentosBlob::CreacionRevisionDocumentoWord(cabecera, &lineas);
    ASSERT_EQ(vistos.size(), 1);
    EXPECT_EQ(vistos[0], QStringLiteral("Oferta 12 por 1.234,5 €\r\nLínea «Linea.Linea»: "
                                        "«Texto»\r\nRevisado por Ana\r\n"));
    // With a document already stored the user is not asked whether to create one.
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Question).size(), 0);
    const QString guardado = DatosDocumentosBlob::GetArchivoEnBLOBTAB(
        QStringLiteral("CABOFE"), QStringLiteral("12"), QStringLiteral("DocumentoWord"), QString());
    // Each run added the line once, so two of them prove that the second edit was stored over the
    // first.
    EXPECT_TRUE(GetTextFromWordDocument(guardado).endsWith(
        QStringLiteral("Revisado por Ana\r\nRevisado por Ana\r\n")));
    QFile::remove(guardado);
}

// TEST_P bodies run only once their suite is instantiated with parameters; this does it for the
// engines and has to come after the class is defined.
INSTANTIATE_FOR_ENGINES(DocumentosBlobDb);

} // namespace documentos_blob_db_test
