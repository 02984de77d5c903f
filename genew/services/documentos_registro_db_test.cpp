// Record documents on each engine: the choice of a print format and its printer, the document
// responsibility of a record, and the electronic documents of a record.
#include "services/bases_datos_db_test_support.h"
#include "services/documentos_registro.h"
#include "services/teclas_estandar.h"

#include "data/table.h"
#include "datamodule/modulo_datos.h"
#include "services/seleccion_opciones.h"

#include "forms/controls.h"
#include "forms/form.h"

#include <QListWidget>

#include <memory>

namespace documentos_registro_db_test {

// The electronic-documents form as the documents unit publishes it: its record and the listing.
class FormularioDocumentos : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString NombreTabla MEMBER NombreTabla)
    Q_PROPERTY(QString ClaveTabla MEMBER ClaveTabla)

public:
    QString NombreTabla;
    QString ClaveTabla;
    int Listados = 0;
    Q_INVOKABLE void MostrarListaDocumentos() { ++Listados; }
};

} // namespace documentos_registro_db_test

using documentos_registro_db_test::FormularioDocumentos;

// Company 1 with IMPRESO, QMIMPRES, CONFRESP and DOCUMENTO (keyed by Serie and Numero), the
// general data module created, this computer named PUESTO-PRUEBA, and the hooks the test's own:
//   IMPRESO  F1 "Factura normal" Factura | F2 (no description) Factura | O'K "Con | barra"
//            Factura | A1 "Albarán" Albaran | Q1 "Comilla" Fac'tura
//   QMIMPRES F1 on PUESTO-PRUEBA: "Impresora Oficina"; F1 and F2 on OTRO
class DocumentosRegistroDb : public BasesDatosDbTest
{
protected:
    void SetUp() override
    {
        BasesDatosDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        formularios = FormulariosDocumentos();
        teclas = HerramientasTeclas();
        empresa(1);
        for (const char *tabla : {"USUARIO", "EMPRESA"})
            crearTabla(QString::fromLatin1(tabla), QStringLiteral("DatabaseGeneral"));
        for (const char *tabla : {"PARAGENE", "IMPRESO", "QMIMPRES", "CONFRESP"})
            crearTabla(QString::fromLatin1(tabla), QStringLiteral("Database"));
        for (const char *sentencia : {
                 "INSERT INTO PARAGENE (IdRegistro) VALUES (1)",
                 "INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento) VALUES "
                 "('F1', 'Factura normal', 'Factura'), ('F2', NULL, 'Factura'), "
                 "('O''K', 'Con | barra', 'Factura'), ('A1', 'Albarán', 'Albaran'), "
                 "('Q1', 'Comilla', 'Fac''tura')",
                 "INSERT INTO QMIMPRES (CodigoImpreso, IdFromDevice, IdImpresora) VALUES "
                 "('F1', 'PUESTO-PRUEBA', 'Impresora Oficina'), ('F1', 'OTRO', 'Otra'), "
                 "('F2', 'OTRO', 'Otra')",
                 "CREATE TABLE DOCUMENTO (Serie VARCHAR(10) NOT NULL, Numero INT NOT NULL, "
                 "Nombre VARCHAR(40) NULL, CONSTRAINT DOCUMENTO_Clave1 PRIMARY KEY (Serie, "
                 "Numero))",
                 "INSERT INTO DOCUMENTO (Serie, Numero, Nombre) VALUES ('A''1', 7, 'Uno'), "
                 "('B', 8, 'Dos')",
             })
            empresaActual().execute(QString::fromUtf8(sentencia));
        Servicios().EmpresaActual = 1;
        Servicios().AliasBaseDatosModelo = QStringLiteral("MODELO");
        Servicios().NombreEquipo = QStringLiteral("PUESTO-PRUEBA");
        modulo = std::make_unique<TModuloDatos>(&plat::Component::Application());
        FormulariosDocumentos().DialogoImpresora = [this]() -> std::optional<QString> {
            ++dialogosImpresora;
            return impresoraDialogo;
        };
        presentador->clear();
    }

    void TearDown() override
    {
        tabla.reset();
        modulo.reset();
        FormulariosDocumentos() = formularios;
        HerramientasTeclas() = teclas;
        BasesDatosDbTest::TearDown();
    }

    void crearTabla(const QString &nombre, const QString &base)
    {
        ASSERT_TRUE(form().CreacionTablaSQLOk(nombre, base, QString())) << nombre.toStdString();
    }

    // The picker's next answer: the line Linea chosen and accepted (none: accepted with
    // nothing chosen; "" cancelled); the lines it offered are kept in ofrecidas.
    void elegir(const std::optional<QString> &Linea)
    {
        presentador->answerModal([this, Linea](QDialog &d) {
            auto &selector = dynamic_cast<TfGENESELE &>(d);
            titulo = selector.windowTitle();
            ofrecidas.clear();
            for (int i = 0; i < selector.ListBox1->count(); ++i) {
                if (!selector.ListBox1->item(i)->text().isEmpty())
                    ofrecidas.append(selector.ListBox1->item(i)->text());
            }
            if (Linea && Linea->isEmpty())
                return int(QDialog::Rejected);
            if (Linea) {
                const auto items = selector.ListBox1->findItems(*Linea, Qt::MatchExactly);
                EXPECT_EQ(items.size(), 1) << Linea->toStdString();
                if (!items.isEmpty())
                    selector.ListBox1->setCurrentItem(items.first());
            }
            return int(QDialog::Accepted);
        });
    }

    // DOCUMENTO open on a form, standing on its first record (A'1, 7).
    TOKTTable &documentos(const QString &NombreTabla)
    {
        tabla = std::make_unique<plat::Form>();
        auto *t = new TOKTTable(tabla.get());
        t->SetName(QStringLiteral("Documentos"));
        t->SetDatabaseName(QStringLiteral("OKTPDX"));
        t->SetTableName(NombreTabla);
        t->Open();
        t->First();
        return *t;
    }

    FormulariosDocumentosRegistro formularios;
    HerramientasTeclasEstandar teclas;
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<plat::Form> tabla;
    std::optional<QString> impresoraDialogo;
    int dialogosImpresora = 0;
    QString titulo;
    QStringList ofrecidas;
};
INSTANTIATE_FOR_ENGINES(DocumentosRegistroDb);

// The formats of the type are offered as "code - description" (a format without a description
// by its code: joined in SQL it was a null line); the chosen format's printer on this computer
// comes without the dialog; otherwise the dialog chooses it, and a cancel anywhere is
// "Cancelar". Values with quotes reach the statements as literals.
TEST_P(DocumentosRegistroDb, SeleccionarImpreso)
{
    const QStringList facturas{QStringLiteral("F1 - Factura normal"), QStringLiteral("F2"),
                               QStringLiteral("O'K - Con | barra")};
    const struct
    {
        const char *caso;
        const char *tipo;
        std::optional<QString> linea;     // chosen in the picker
        std::optional<QString> impresora; // chosen in the printer dialog
        QStringList lineas;               // offered
        int dialogos;                     // printer dialogs shown
        const char *esperado;
    } casos[] = {
        {"no formats: an empty picker accepted",
         "Pedido",
         std::nullopt,
         QStringLiteral("X"),
         {},
         0,
         "Cancelar"},
        {"printer recorded for this computer", "Factura", QStringLiteral("F1 - Factura normal"),
         QStringLiteral("X"), facturas, 0, "F1|Impresora Oficina"},
        {"format without description, printer from the dialog", "Factura", QStringLiteral("F2"),
         QStringLiteral("PDF Oficina"), facturas, 1, "F2|PDF Oficina"},
        {"printer dialog cancelled", "Factura", QStringLiteral("F2"), std::nullopt, facturas, 1,
         "Cancelar"},
        {"picker cancelled", "Factura", QString(), QStringLiteral("X"), facturas, 0, "Cancelar"},
        {"a code with a quote and a description with a bar", "Factura",
         QStringLiteral("O'K - Con | barra"), QStringLiteral("Laser"), facturas, 1, "O'K|Laser"},
        {"a type with a quote",
         "Fac'tura",
         QStringLiteral("Q1 - Comilla"),
         QStringLiteral("Laser"),
         {QStringLiteral("Q1 - Comilla")},
         1,
         "Q1|Laser"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        dialogosImpresora = 0;
        impresoraDialogo = c.impresora;
        elegir(c.linea);
        EXPECT_EQ(SeleccionarImpreso(QString::fromUtf8(c.tipo)), QString::fromUtf8(c.esperado));
        EXPECT_EQ(ofrecidas, c.lineas);
        EXPECT_EQ(titulo, QStringLiteral("Seleccione el impreso"));
        EXPECT_EQ(dialogosImpresora, c.dialogos);
    }
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning).isEmpty())
        << presentador->texts().join(u'\n').toStdString();
}

// Ctrl+R and the after-post handler reach the responsibility through the standard keys' hook:
// with the setting on and the table in CONFRESP (by its bare name) the record's table and key
// are set and the dialog runs; otherwise nothing happens.
TEST_P(DocumentosRegistroDb, ResponsabilidadDocumentalLeeCONFRESP)
{
    InstalarDocumentosRegistro();
    ASSERT_TRUE(HerramientasTeclas().VisualizarResponsabilidadDocumental);
    int dialogos = 0;
    QString tablaVista, claveVista;
    FormulariosDocumentos().ResponsabilidadDocumental = [&] {
        ++dialogos;
        tablaVista = Servicios().TablaResponsabilidadDocumental;
        claveVista = Servicios().ClaveResponsabilidadDocumental;
    };
    const struct
    {
        const char *caso;
        bool activada;
        bool enCONFRESP;
        const char *nombreTabla;
        int dialogos;
    } casos[] = {
        {"setting off", false, true, "DOCUMENTO", 0},
        {"table without a CONFRESP row", true, false, "DOCUMENTO", 0},
        {"table in CONFRESP", true, true, "DOCUMENTO", 1},
        {"owner prefix", true, true, "dbo.DOCUMENTO", 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        empresaActual().execute(QStringLiteral("DELETE FROM CONFRESP"));
        if (c.enCONFRESP)
            empresaActual().execute(QStringLiteral(
                "INSERT INTO CONFRESP (NombreTabla, CamposSolicitados) VALUES ('DOCUMENTO', "
                "'RegistradoPor')"));
        Servicios().ResponsabilidadDocumentalActivada = c.activada;
        Servicios().TablaResponsabilidadDocumental.clear();
        Servicios().ClaveResponsabilidadDocumental.clear();
        dialogos = 0;
        TOKTTable &t = documentos(QString::fromLatin1(c.nombreTabla));
        HerramientasTeclas().VisualizarResponsabilidadDocumental(t);
        EXPECT_EQ(dialogos, c.dialogos);
        if (c.dialogos) {
            EXPECT_EQ(tablaVista, QString::fromLatin1(c.nombreTabla));
            EXPECT_EQ(claveVista, QStringLiteral("A'1|7"));
        } else {
            EXPECT_TRUE(Servicios().ClaveResponsabilidadDocumental.isEmpty());
        }
    }
}

// The electronic documents open on the record's bare table name and key for a user with the
// right; a user without it opens nothing.
TEST_P(DocumentosRegistroDb, DocumentacionElectronicaSoloConDerecho)
{
    FormularioDocumentos documentosForm;
    QStringList programas;
    FormulariosDocumentos().LlamarPrograma = [&](const QString &Programa) -> QObject * {
        programas.append(Programa);
        return &documentosForm;
    };
    baseGeneral().execute(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria, "
                                         "ProgramasNoAccesibles) VALUES (?, ?, ?, ?)"),
                          {QStringLiteral("ANA"), QStringLiteral("Ana"), QStringLiteral("Normal"),
                           QStringLiteral("Documentación Electrónica")});
    baseGeneral().execute(
        QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria) "
                       "VALUES (?, ?, ?)"),
        {QStringLiteral("LUIS"), QStringLiteral("Luis"), QStringLiteral("Normal")});

    Servicios().UsuarioActual = QStringLiteral("ANA");
    TratamientoDocumentacionElectronica(QStringLiteral("EMPRESA1.dbo.DOCUMENTO"),
                                        QStringLiteral("A'1|7"));
    EXPECT_TRUE(programas.isEmpty());
    EXPECT_EQ(documentosForm.Listados, 0);

    Servicios().UsuarioActual = QStringLiteral("LUIS");
    TratamientoDocumentacionElectronica(QStringLiteral("EMPRESA1.dbo.DOCUMENTO"),
                                        QStringLiteral("A'1|7"));
    EXPECT_EQ(programas, QStringList{QStringLiteral("fGENEDOCE")});
    EXPECT_EQ(documentosForm.NombreTabla, QStringLiteral("DOCUMENTO"));
    EXPECT_EQ(documentosForm.ClaveTabla, QStringLiteral("A'1|7"));
    EXPECT_EQ(documentosForm.Listados, 1);
}

#include "documentos_registro_db_test.moc"
