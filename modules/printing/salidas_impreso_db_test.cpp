// The engine's text, Word and PDF-merge outputs and the documents printed with their stored
// attachments, on each engine: formats stored in IMPRESO, header rows in the engine's work
// table, Word documents filled and converted by LibreOffice, files stored in BLOBTAB, and the
// PDFs read back with pdftotext and checked with qpdf.
#include "printing/motor_impresion_db_test_support.h"
#include "services/lecturas_fallidas_db_test_support.h"

#include "common/valores_servicios.h"
#include "data/table.h"
#include "datamodule/documentos_blob.h"
#include "services/documentos_oficina.h"
#include "services/documentos_oficina_internos.h"
#include "services/documentos_oficina_zip.h"
#include "services/documentos_registro.h"

#include "base/errors.h"
#include "base/scripted_presenter.h"

#include <QDirIterator>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

// A Word package whose body is one paragraph per text.
QByteArray PaqueteWord(const QStringList &Parrafos)
{
    QByteArray cuerpo;
    for (const QString &p : Parrafos)
        cuerpo += "<w:p><w:r><w:t xml:space=\"preserve\">" + p.toHtmlEscaped().toUtf8() +
                  "</w:t></w:r></w:p>";
    const QByteArray documento =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        cuerpo + "</w:body></w:document>";
    return paquete_zip::EscribirPaquete({
        {u"[Content_Types].xml"_s,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats."
         "org/package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
         "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
         "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document."
         "main+xml\"/></Types>"},
        {u"_rels/.rels"_s,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
         "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http:"
         "//schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {u"word/document.xml"_s, documento},
    });
}

void Escribir(const QString &Ruta, const QByteArray &Datos)
{
    QFile f(Ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << Ruta.toStdString();
    f.write(Datos);
}

// A one-page PDF holding the text.
void PdfConTexto(const QString &Ruta, const QString &Texto)
{
    QPdfWriter escritor(Ruta);
    escritor.setPageSize(QPageSize(QPageSize::A4));
    QPainter lienzo(&escritor);
    QFont fuente(u"Liberation Sans"_s);
    fuente.setPointSize(14);
    lienzo.setFont(fuente);
    lienzo.drawText(QPointF(500, 800), Texto);
}

QByteArray Inicio(const QString &Ruta, int Bytes)
{
    QFile f(Ruta);
    return f.open(QIODevice::ReadOnly) ? f.read(Bytes) : QByteArray();
}

// Where each text first appears in the whole text, -1 when it does not: their order.
QList<qsizetype> Posiciones(const QString &Todo, const QStringList &Textos)
{
    QList<qsizetype> posiciones;
    for (const QString &t : Textos)
        posiciones.append(Todo.indexOf(t));
    return posiciones;
}

bool EnOrden(const QList<qsizetype> &Posiciones)
{
    for (qsizetype i = 0; i < Posiciones.size(); ++i) {
        if (Posiciones[i] < 0 || (i > 0 && Posiciones[i] <= Posiciones[i - 1]))
            return false;
    }
    return true;
}

bool HayLibreOffice()
{
    return !QStandardPaths::findExecutable(u"soffice"_s).isEmpty();
}

} // namespace

class SalidasImpresoDb : public MotorImpresionDb
{
protected:
    void SetUp() override
    {
        MotorImpresionDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(temporales.isValid());
        Servicios().DirectorioTemporalWindows = temporales.path() + u'/';
        Servicios().DirectorioTrabajo = carpeta.path() + u'/';
        Servicios().CarpetaDocumentosImpresos = u"documentos"_s;
        ASSERT_TRUE(QDir(carpeta.path()).mkpath(u"documentos"_s));
    }

    QString documento(const QString &Nombre) const
    {
        return QDir(carpeta.path()).filePath(u"documentos/"_s + Nombre);
    }

    // The header table: an order number (the key), a client, notes, a plan and a text stream.
    void cabecera(TfGENELIMP &Motor, const QList<QStringList> &Filas)
    {
        ASSERT_TRUE(
            form().CreacionTablaOK(*Motor.Temporal,
                                   u"Tabla Temporal\r\n/C/1/NumeroOrden/ftString/29/*\r\n"
                                   "/C/2/Cliente/ftString/60/\r\n/C/3/Notas/ftMemo/0/\r\n"
                                   "/C/4/Plano/ftString/40/\r\n/C/5/StreamASCII/ftMemo/0/\r\n"
                                   "/I/1/<Primary>/NumeroOrden"_s,
                                   -1));
        plat::sql::Connection &c = *Motor.Temporal->Connection();
        for (const QStringList &fila : Filas)
            c.execute(u"INSERT INTO "_s + Motor.Temporal->TableName() +
                          u" (NumeroOrden, Cliente, Notas, Plano, StreamASCII) "
                          "VALUES (?, ?, ?, ?, ?)"_s,
                      {fila.value(0), fila.value(1), fila.value(2), fila.value(3), fila.value(4)});
        Motor.Temporal->Open();
    }

    // Nothing of a job is left in the temporary folder.
    void sinRestos()
    {
        QStringList restos;
        QDirIterator it(temporales.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            restos.append(it.next());
        EXPECT_TRUE(restos.isEmpty()) << restos.join(u'\n').toStdString();
    }

    QString avisos() { return presentador->texts().join(u'\n'); }

    QTemporaryDir temporales;
};

INSTANTIATE_FOR_ENGINES(SalidasImpresoDb);

namespace {

// A document drawn by the engine: the order number and the client.
const QString kFormatoDocumento = u"[SISTEMA]\n[CABECERA]\nText=10;10;0;Documento;I\n"
                                  "Camp=40;10;0;NumeroOrden;I\nCamp=10;20;0;Cliente;I\n"_s;

} // namespace

// "ASCII": each row's text laid out by the text device's rules in Courier, one after the other:
// a form feed starts a page, a text without one leaves the next on the same page, a line longer
// than the page is cut. To a PDF target, and to the printer (here a PDF file).
TEST_P(SalidasImpresoDb, ModoASCIIAlPDFYALaImpresora)
{
    formato(u"TXT"_s, u"[SISTEMA]\n"_s, u"A4"_s, u"ASCII"_s);
    ProtocoloImpreso().CodigoImpresoActual = u"TXT"_s;
    ProtocoloImpreso().VisualizacionPreviaImpreso = true;
    const QString largo = QString(100, u'X');
    const QList<QStringList> filas = {
        {u"OF-1"_s, {}, {}, {}, u"Albarán uno\r\n\tcon tabulador\r\n\f"_s},
        {u"OF-2"_s, {}, {}, {}, u"Albarán dos sin salto de página\r\n"_s},
        {u"OF-3"_s, {}, {}, {}, u"Albarán tres\r\n"_s + largo + u"\r\nfin\f"_s},
    };
    {
        TfGENELIMP motor;
        EXPECT_FALSE(ProtocoloImpreso().VisualizacionPreviaImpreso) << "no preview in ASCII";
        cabecera(motor, filas);
        motor.ImpresoraIncondicional = u"PDF:"_s + pdf(u"texto.pdf"_s);
        motor.ImprimirDocumento();
        EXPECT_TRUE(avisos().isEmpty()) << avisos().toStdString();
        EXPECT_EQ(motor.ContadorPaginas(), 2);
    }
    ASSERT_TRUE(PdfValido(pdf(u"texto.pdf"_s)));
    const QStringList paginas = PaginasPDF(pdf(u"texto.pdf"_s));
    ASSERT_EQ(paginas.size(), 2) << paginas.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(paginas[0].contains(u"Albarán uno"_s));
    EXPECT_TRUE(paginas[0].contains(u"con tabulador"_s));
    EXPECT_TRUE(paginas[1].contains(u"Albarán dos sin salto de página"_s));
    EXPECT_TRUE(paginas[1].contains(u"Albarán tres"_s));
    EXPECT_TRUE(EnOrden(Posiciones(paginas[1], {u"dos sin"_s, u"tres"_s, u"fin"_s})));
    // 100 characters at ten an inch do not fit across 210 mm: cut into two lines.
    const QRegularExpression equis(u"X+"_s);
    QList<qsizetype> trozos;
    for (auto it = equis.globalMatch(paginas[1]); it.hasNext();)
        trozos.append(it.next().capturedLength());
    ASSERT_EQ(trozos.size(), 2) << paginas[1].toStdString();
    EXPECT_EQ(trozos[0] + trozos[1], 100);
    EXPECT_GT(trozos[0], 70);
    // The tab moved the text right of the first line's start; Courier is a fixed pitch.
    const PalabraPDF albaran = BuscarPalabra(pdf(u"texto.pdf"_s), u"Albarán"_s);
    const PalabraPDF con = BuscarPalabra(pdf(u"texto.pdf"_s), u"con"_s);
    EXPECT_LT(albaran.x, 1.0);
    EXPECT_NEAR(con.x, 8 * 25.4 / 10, 1.0) << "eight characters of a tenth of an inch";

    // The same texts on the printer: two sheets.
    presentador->clear();
    {
        TfGENELIMP motor;
        cabecera(motor, filas);
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf(u"impresora.pdf"_s));
        motor.UsarImpresora(&impresora);
        motor.ImprimirDocumento();
        EXPECT_TRUE(avisos().isEmpty()) << avisos().toStdString();
    }
    ASSERT_TRUE(PdfValido(pdf(u"impresora.pdf"_s)));
    const QStringList hojas = PaginasPDF(pdf(u"impresora.pdf"_s));
    ASSERT_EQ(hojas.size(), 2);
    EXPECT_TRUE(hojas[0].contains(u"Albarán uno"_s));
    EXPECT_TRUE(hojas[1].contains(u"Albarán tres"_s));
    sinRestos();
}

// A header without StreamASCII cannot print in ASCII: the reason, and no file.
TEST_P(SalidasImpresoDb, ModoASCIISinTextoNoEscribeNada)
{
    formato(u"TXT"_s, u"[SISTEMA]\n"_s, u"A4"_s, u"ASCII"_s);
    ProtocoloImpreso().CodigoImpresoActual = u"TXT"_s;
    {
        TfGENELIMP motor;
        llenar(motor, {u"OF-1"_s}, 1);
        motor.ImpresoraIncondicional = u"PDF:"_s + pdf(u"nada.pdf"_s);
        EXPECT_NO_THROW(motor.ImprimirDocumento());
    }
    EXPECT_FALSE(QFile::exists(pdf(u"nada.pdf"_s)));
    EXPECT_TRUE(avisos().contains(u"StreamASCII"_s)) << avisos().toStdString();
    sinRestos();
}

// A drawn document alone is the one collected file: copied to the target, not joined.
TEST_P(SalidasImpresoDb, UnSoloArchivoSeCopiaSinUnir)
{
    formato(u"DOC"_s, kFormatoDocumento);
    ProtocoloImpreso().CodigoImpresoActual = u"DOC"_s;
    {
        TfGENELIMP motor;
        cabecera(motor, {{u"OF-1"_s, u"Talleres Ñandú"_s}});
        motor.ImpresoraIncondicional = u"PDF:"_s + pdf(u"uno.pdf"_s);
        motor.ImprimirDocumento();
        EXPECT_TRUE(motor.ListaArchivosPDF().isEmpty());
    }
    EXPECT_EQ(Inicio(pdf(u"uno.pdf"_s), 30), QByteArray("%PDF-1.4\n%GENELIMP vector PDF\n"))
        << "the engine's own file, as it wrote it";
    EXPECT_TRUE(PaginasPDF(pdf(u"uno.pdf"_s)).value(0).contains(u"Talleres Ñandú"_s));
    sinRestos();
}

// A record that names a document outside the documents folder: a clear message, that file is
// never read, and the rest of the print goes on.
TEST_P(SalidasImpresoDb, DocumentoDeUnCampoFueraDeLaCarpeta)
{
    formato(u"DOC"_s,
            u"DocumentosAdjuntos=Camp=Plano.docx,Ficha_Camp=Cliente.docx\n"_s + kFormatoDocumento);
    ProtocoloImpreso().CodigoImpresoActual = u"DOC"_s;
    {
        TfGENELIMP motor;
        cabecera(motor,
                 {{u"OF-1"_s, u".."_s, {}, u"../../etc/passwd"_s}, {u"OF-2"_s, u"a/b"_s, {}, {}}});
        motor.ImpresoraIncondicional = u"PDF:"_s + pdf(u"campo.pdf"_s);
        motor.ImprimirDocumento();
    }
    const QStringList mensajes = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(mensajes.size(), 4) << avisos().toStdString();
    EXPECT_TRUE(mensajes[0].contains(u"\"../../etc/passwd.docx\""_s)) << mensajes[0].toStdString();
    EXPECT_TRUE(mensajes[0].contains(u"no es un nombre de archivo válido"_s));
    EXPECT_TRUE(avisos().contains(u"\"Ficha_...docx\""_s)) << avisos().toStdString();
    // The drawn documents are the target; nothing of the named files is in it.
    const QStringList paginas = PaginasPDF(pdf(u"campo.pdf"_s));
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_FALSE(paginas.join(QString()).contains(u"root"_s));
    sinRestos();
}

// "DocumentosAdjuntos" with two Word documents and three header rows: the drawn documents, then
// six filled documents, record by record and item by item, in the target. The second item names
// its document by a field's value. A value holding a placeholder is not filled again; a line
// break is a paragraph break; a value longer than 255 characters is cut.
TEST_P(SalidasImpresoDb, DocumentosWordAdjuntosEnElPDF)
{
    if (!HayLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) no está instalado";
    Escribir(documento(u"carta.docx"_s),
             PaqueteWord({u"Carta $NumeroOrden$ para $Cliente$"_s, u"Notas: $Notas$"_s}));
    for (const QString &plano : {u"P-11"_s, u"P-22"_s, u"P-33"_s})
        Escribir(documento(u"Plano_"_s + plano + u".docx"_s),
                 PaqueteWord({u"Plano "_s + plano + u" de $numeroorden$"_s}));
    formato(u"DOC"_s,
            u"DocumentosAdjuntos=carta.docx, Plano_Camp=Plano.docx\n"_s + kFormatoDocumento);
    ProtocoloImpreso().CodigoImpresoActual = u"DOC"_s;
    const QString larga = u"Inicio"_s + QString(260, u'z') + u"Sobra"_s;
    {
        TfGENELIMP motor;
        cabecera(motor,
                 {{u"OF-1"_s, u"Cliente $NumeroOrden$"_s, u"primera\r\nsegunda"_s, u"P-11"_s},
                  {u"OF-2"_s, u"Beta"_s, larga, u"P-22"_s},
                  {u"OF-3"_s, u"Gamma"_s, {}, u"P-33"_s}});
        motor.ImpresoraIncondicional = u"PDF:"_s + pdf(u"adjuntos.pdf"_s);
        motor.ImprimirDocumento();
        EXPECT_TRUE(avisos().isEmpty()) << avisos().toStdString();
    }
    ASSERT_TRUE(PdfValido(pdf(u"adjuntos.pdf"_s)));
    const QStringList paginas = PaginasPDF(pdf(u"adjuntos.pdf"_s));
    ASSERT_EQ(paginas.size(), 9) << paginas.join(u"\n--\n"_s).toStdString();
    const QString todo = paginas.join(u'\f');
    EXPECT_TRUE(EnOrden(Posiciones(
        todo, {u"Documento"_s, u"Carta OF-1 para Cliente $NumeroOrden$"_s, u"Plano P-11 de OF-1"_s,
               u"Carta OF-2 para Beta"_s, u"Plano P-22 de OF-2"_s, u"Carta OF-3 para Gamma"_s,
               u"Plano P-33 de OF-3"_s})))
        << todo.toStdString();
    // The drawn documents first, one page each; the filled ones one page each after them.
    EXPECT_TRUE(paginas[2].contains(u"OF-3"_s));
    EXPECT_TRUE(paginas[3].contains(u"Carta OF-1"_s));
    EXPECT_TRUE(paginas[8].contains(u"Plano P-33"_s));
    // The line break: "segunda" on a line of its own, after "primera".
    EXPECT_TRUE(
        QRegularExpression(u"Notas: primera\\s*\\n\\s*segunda"_s).match(paginas[3]).hasMatch())
        << paginas[3].toStdString();
    // 255 characters: "Inicio" and 249 z's, and nothing after them.
    const QString notas = QString(paginas[5]).remove(QRegularExpression(u"\\s"_s));
    EXPECT_TRUE(notas.contains(u"Inicio"_s + QString(249, u'z'))) << paginas[5].toStdString();
    EXPECT_FALSE(notas.contains(QString(250, u'z')));
    EXPECT_FALSE(notas.contains(u"Sobra"_s));
    // No macro can run in the conversions: LibreOffice's profile says so.
    const QByteArray perfil = Inicio(
        documentos_oficina::perfilLibreOffice() + u"/user/registrymodifications.xcu"_s, 1 << 20);
    EXPECT_TRUE(perfil.contains(documentos_oficina::kMacrosDesactivadas.toUtf8()));
    sinRestos();
}

// "MSWord": the model document filled once per header row, the three documents joined in record
// order; a model that cannot be opened is an error for the caller, and nothing is written.
TEST_P(SalidasImpresoDb, DocumentoModeloPorRegistro)
{
    if (!HayLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) no está instalado";
    Escribir(documento(u"modelo.docx"_s), PaqueteWord({u"Pedido $NumeroOrden$: $Cliente$"_s}));
    formato(u"MOD"_s, u"DocumentoModelo=modelo.docx\n"_s, u"A4"_s, u"MSWord"_s);
    ProtocoloImpreso().CodigoImpresoActual = u"MOD"_s;
    const QList<QStringList> filas = {
        {u"OF-3"_s, u"Tercero"_s}, {u"OF-1"_s, u"Primero"_s}, {u"OF-2"_s, u"Segundo"_s}};
    {
        TfGENELIMP motor;
        cabecera(motor, filas);
        motor.ImpresoraIncondicional = u"PDF:"_s + pdf(u"modelo.pdf"_s);
        motor.ImprimirDocumento();
        EXPECT_TRUE(avisos().isEmpty()) << avisos().toStdString();
    }
    ASSERT_TRUE(PdfValido(pdf(u"modelo.pdf"_s)));
    const QStringList paginas = PaginasPDF(pdf(u"modelo.pdf"_s));
    ASSERT_EQ(paginas.size(), 3);
    EXPECT_TRUE(paginas[0].contains(u"Pedido OF-1: Primero"_s)) << paginas[0].toStdString();
    EXPECT_TRUE(paginas[1].contains(u"Pedido OF-2: Segundo"_s));
    EXPECT_TRUE(paginas[2].contains(u"Pedido OF-3: Tercero"_s));
    sinRestos();

    // A damaged model: the caller hears why, the earlier target stays as it was.
    Escribir(documento(u"modelo.docx"_s), QByteArray("PK\x03\x04no es un paquete", 21));
    const QByteArray antes = Inicio(pdf(u"modelo.pdf"_s), 1 << 24);
    {
        TfGENELIMP motor;
        cabecera(motor, filas);
        motor.ImpresoraIncondicional = u"PDF:"_s + pdf(u"modelo.pdf"_s);
        try {
            motor.ImprimirDocumento();
            ADD_FAILURE() << "a model that cannot be opened is an error";
        } catch (const plat::Error &e) {
            EXPECT_TRUE(e.message().contains(u"\"modelo.docx\""_s)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(Inicio(pdf(u"modelo.pdf"_s), 1 << 24), antes);
    sinRestos();
}

// "DocumentosAdjuntos=Auto": each document alone, then the files stored for it in BLOBTAB,
// joined into the target in order: document 1, document 2 with its Word and its PDF
// attachments, document 3. Then two documents with one attachment each, one of them also with a
// damaged PDF: that one is named in a message and left out, the rest is in the target.
TEST_P(SalidasImpresoDb, DocumentosConSusAdjuntosAlmacenados)
{
    if (!HayLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) no está instalado";
    formato(u"ADJ"_s, u"DocumentosAdjuntos=Auto\nConexionDocumentosAdjuntos=ORDEN>NumeroOrden\n"_s +
                          kFormatoDocumento);
    ProtocoloImpreso().CodigoImpresoActual = u"ADJ"_s;
    const QString fuentes = QDir(carpeta.path()).filePath(u"fuentes"_s);
    QDir().mkpath(fuentes);
    const auto guardar = [&](const QString &Clave, const QString &Id, const QString &Tipo,
                             const QString &Archivo) {
        ASSERT_TRUE(DatosDocumentosBlob::SetArchivoEnBLOBTAB(u"ORDEN"_s, Clave, Id, Tipo, Archivo,
                                                             Id, QString()));
    };
    Escribir(fuentes + u"/plano.docx"_s, PaqueteWord({u"Plano adjunto de la orden dos"_s}));
    PdfConTexto(fuentes + u"/hoja.pdf"_s, u"Hoja adjunta de la orden dos"_s);
    guardar(u"OF-2"_s, u"1-Plano"_s, u"DOC"_s, fuentes + u"/plano.docx"_s);
    guardar(u"OF-2"_s, u"2-Hoja"_s, u"PDF"_s, fuentes + u"/hoja.pdf"_s);
    {
        TfGENELIMP motor;
        // Written out of key order: the documents come in key order all the same.
        cabecera(motor, {{u"OF-3"_s, u"Tres"_s}, {u"OF-1"_s, u"Uno"_s}, {u"OF-2"_s, u"Dos"_s}});
        motor.ImpresoraIncondicional = u"PDF:"_s + pdf(u"auto.pdf"_s);
        motor.ImprimirDocumento();
        EXPECT_TRUE(avisos().isEmpty()) << avisos().toStdString();
    }
    const auto comprobarOrden = [&](const QString &Archivo) {
        ASSERT_TRUE(PdfValido(Archivo));
        const QStringList paginas = PaginasPDF(Archivo);
        ASSERT_EQ(paginas.size(), 5) << paginas.join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(paginas[0].contains(u"OF-1"_s) && paginas[0].contains(u"Uno"_s));
        EXPECT_TRUE(paginas[1].contains(u"OF-2"_s) && paginas[1].contains(u"Dos"_s));
        EXPECT_TRUE(paginas[2].contains(u"Plano adjunto de la orden dos"_s));
        EXPECT_TRUE(paginas[3].contains(u"Hoja adjunta de la orden dos"_s));
        EXPECT_TRUE(paginas[4].contains(u"OF-3"_s) && paginas[4].contains(u"Tres"_s));
    };
    comprobarOrden(pdf(u"auto.pdf"_s));
    sinRestos();

    // The same documents through the print dialog's "to file": the first goes to the file
    // through the printer, the rest is joined to it; the file holds the same pages in order.
    {
        const FormulariosDocumentosRegistro formularios = FormulariosDocumentos();
        const auto restaurar = qScopeGuard([&] { FormulariosDocumentos() = formularios; });
        FormulariosDocumentos().DialogoImpresora = [&] {
            return std::optional<QString>(u"PDF:"_s + pdf(u"dialogo.pdf"_s));
        };
        TfGENELIMP motor;
        cabecera(motor, {{u"OF-3"_s, u"Tres"_s}, {u"OF-1"_s, u"Uno"_s}, {u"OF-2"_s, u"Dos"_s}});
        motor.ImprimirDocumento();
        EXPECT_TRUE(avisos().isEmpty()) << avisos().toStdString();
    }
    comprobarOrden(pdf(u"dialogo.pdf"_s));
    sinRestos();

    // Two documents, one attachment each; the second also has a damaged PDF.
    presentador->clear();
    PdfConTexto(fuentes + u"/cuatro.pdf"_s, u"Anexo de la orden cuatro"_s);
    PdfConTexto(fuentes + u"/cinco.pdf"_s, u"Anexo de la orden cinco"_s);
    Escribir(fuentes + u"/roto.pdf"_s, Inicio(fuentes + u"/cinco.pdf"_s, 300));
    guardar(u"OF-4"_s, u"Anexo"_s, u"PDF"_s, fuentes + u"/cuatro.pdf"_s);
    guardar(u"OF-5"_s, u"Anexo"_s, u"PDF"_s, fuentes + u"/cinco.pdf"_s);
    guardar(u"OF-5"_s, u"Roto"_s, u"PDF"_s, fuentes + u"/roto.pdf"_s);
    {
        TfGENELIMP motor;
        cabecera(motor, {{u"OF-5"_s, u"Cinco"_s}, {u"OF-4"_s, u"Cuatro"_s}});
        motor.ImpresoraIncondicional = u"PDF:"_s + pdf(u"dos.pdf"_s);
        motor.ImprimirDocumento();
    }
    const QStringList mensajes = presentador->texts(plat::Presenter::Kind::Warning);
    ASSERT_EQ(mensajes.size(), 1) << avisos().toStdString();
    EXPECT_TRUE(mensajes[0].startsWith(u"Se ha producido un error al generar el archivo PDF. "
                                       "Motivo: "_s))
        << mensajes[0].toStdString();
    EXPECT_TRUE(mensajes[0].contains(u"OF-5"_s)) << mensajes[0].toStdString();
    ASSERT_TRUE(PdfValido(pdf(u"dos.pdf"_s)));
    const QStringList paginas = PaginasPDF(pdf(u"dos.pdf"_s));
    ASSERT_EQ(paginas.size(), 4) << paginas.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(paginas[0].contains(u"Cuatro"_s));
    EXPECT_TRUE(paginas[1].contains(u"Anexo de la orden cuatro"_s));
    EXPECT_TRUE(paginas[2].contains(u"Cinco"_s));
    EXPECT_TRUE(paginas[3].contains(u"Anexo de la orden cinco"_s));
    sinRestos();
}

// After a run on the printer, the Word documents the format attaches are filled per header row
// and printed, each page a job, on the printer the run used (here the printer dialog's choice,
// since the test's printer is a file).
TEST_P(SalidasImpresoDb, DocumentosWordAdjuntosEnLaImpresora)
{
    if (!HayLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) no está instalado";
    Escribir(documento(u"carta.docx"_s), PaqueteWord({u"Carta $NumeroOrden$ para $Cliente$"_s}));
    formato(u"DOC"_s, u"DocumentosAdjuntos=carta.docx\n"_s + kFormatoDocumento);
    ProtocoloImpreso().CodigoImpresoActual = u"DOC"_s;
    const FormulariosDocumentosRegistro formularios = FormulariosDocumentos();
    const ImpresoraTrabajoPDF trabajos = ImpresorasTrabajosPDF();
    const auto restaurar = qScopeGuard([&] {
        FormulariosDocumentos() = formularios;
        ImpresorasTrabajosPDF() = trabajos;
    });
    QStringList impresoras;
    ImpresorasTrabajosPDF() = [&](const QString &Impresora, int Pagina) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf(u"trabajo%1-%2.pdf"_s.arg(impresoras.size()).arg(Pagina)));
        impresoras.append(Impresora);
        return p;
    };
    FormulariosDocumentos().DialogoImpresora = [] { return std::optional<QString>(u"Laser"_s); };
    {
        TfGENELIMP motor;
        cabecera(motor, {{u"OF-1"_s, u"Uno"_s}, {u"OF-2"_s, u"Dos"_s}});
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(pdf(u"impresora.pdf"_s));
        motor.UsarImpresora(&impresora);
        motor.ImprimirDocumento();
        EXPECT_TRUE(avisos().isEmpty()) << avisos().toStdString();
    }
    EXPECT_EQ(PaginasPDF(pdf(u"impresora.pdf"_s)).size(), 2);
    ASSERT_EQ(impresoras.size(), 2);
    EXPECT_TRUE(PdfValido(pdf(u"trabajo0-0.pdf"_s)));
    EXPECT_TRUE(QFile::exists(pdf(u"trabajo1-0.pdf"_s)));
    sinRestos();
}

// The print dialog's "to file" for a run whose format attaches Word documents: the file holds
// the drawn documents, then the filled documents after them (added to the file, never written
// over it), and no printer gets a job.
TEST_P(SalidasImpresoDb, DocumentosWordAdjuntosAlArchivoDelDialogo)
{
    if (!HayLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) no está instalado";
    Escribir(documento(u"carta.docx"_s), PaqueteWord({u"Carta $NumeroOrden$ para $Cliente$"_s}));
    formato(u"DOC"_s, u"DocumentosAdjuntos=carta.docx\n"_s + kFormatoDocumento);
    ProtocoloImpreso().CodigoImpresoActual = u"DOC"_s;
    const FormulariosDocumentosRegistro formularios = FormulariosDocumentos();
    const ImpresoraTrabajoPDF trabajos = ImpresorasTrabajosPDF();
    const auto restaurar = qScopeGuard([&] {
        FormulariosDocumentos() = formularios;
        ImpresorasTrabajosPDF() = trabajos;
    });
    int trabajosImpresora = 0;
    ImpresorasTrabajosPDF() = [&](const QString &, int) {
        ++trabajosImpresora;
        return std::unique_ptr<QPrinter>();
    };
    const QString archivo = pdf(u"elegido.pdf"_s);
    FormulariosDocumentos().DialogoImpresora = [&] {
        return std::optional<QString>(u"PDF:"_s + archivo);
    };
    {
        TfGENELIMP motor;
        cabecera(motor, {{u"OF-1"_s, u"Uno"_s}, {u"OF-2"_s, u"Dos"_s}});
        motor.ImprimirDocumento();
        EXPECT_TRUE(avisos().isEmpty()) << avisos().toStdString();
    }
    EXPECT_EQ(trabajosImpresora, 0);
    ASSERT_TRUE(PdfValido(archivo));
    const QStringList paginas = PaginasPDF(archivo);
    ASSERT_EQ(paginas.size(), 4) << paginas.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(paginas[0].contains(u"OF-1"_s));
    EXPECT_TRUE(paginas[1].contains(u"OF-2"_s));
    EXPECT_TRUE(paginas[2].contains(u"Carta OF-1 para Uno"_s));
    EXPECT_TRUE(paginas[3].contains(u"Carta OF-2 para Dos"_s));
    sinRestos();
}

// What a job reads before it draws, failing: the stored attachments of a document, and the
// option of its format that asks for them. Either stops the job (the failure reaches its
// caller, no file is written): a document never goes out as if it had no attachments.
class LecturasFallidasSalidasDb : public ConLecturasFallidas<SalidasImpresoDb>
{
};
INSTANTIATE_FOR_ENGINES(LecturasFallidasSalidasDb);

TEST_P(LecturasFallidasSalidasDb, LoQueNoSePuedeLeerDetieneElTrabajo)
{
    ASSERT_TRUE(form().CreacionTablaSQLOk(u"BLOBTAB"_s, u"Database"_s, QString()));
    formato(u"ADJ"_s, u"DocumentosAdjuntos=Auto\nConexionDocumentosAdjuntos=ORDEN>NumeroOrden\n"_s +
                          kFormatoDocumento);
    ProtocoloImpreso().CodigoImpresoActual = u"ADJ"_s;
    struct Caso
    {
        const char *rutina;
        const char *tabla;
        bool ilegible;
    } const casos[] = {
        {"ImprimirDocumentoConAdjuntos", "BLOBTAB", false},
        {"OpcionImpresoActual", "IMPRESO", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.rutina);
        const QString nombre = QString::fromUtf8(c.rutina);
        {
            TfGENELIMP motor;
            cabecera(motor, {{u"OF-1"_s, u"Uno"_s}});
            motor.ImpresoraIncondicional = u"PDF:"_s + pdf(nombre + u"-bien.pdf"_s);
            motor.ImprimirDocumento();
            EXPECT_TRUE(avisos().isEmpty()) << avisos().toStdString();
            EXPECT_TRUE(PdfValido(pdf(nombre + u"-bien.pdf"_s)));
        }
        const std::function<void()> reponer = apartar(c.tabla, c.ilegible);
        ASSERT_FALSE(HasFatalFailure());
        {
            TfGENELIMP motor;
            cabecera(motor, {{u"OF-1"_s, u"Uno"_s}});
            motor.ImpresoraIncondicional = u"PDF:"_s + pdf(nombre + u"-mal.pdf"_s);
            EXPECT_EQ(comoLlega([&] { motor.ImprimirDocumento(); }), Llega::ErrorSQL);
            EXPECT_FALSE(QFile::exists(pdf(nombre + u"-mal.pdf"_s)));
        }
        reponer();
        ASSERT_FALSE(HasFatalFailure());
    }
    sinRestos();
}
