// The document-responsibility dialog on each engine: the registration stamp, the defaults of a
// new row, who may sign, take back and approve, and how the row is stored.
#include "dialogs/responsabilidad_documental.h"

#include "data/data_db_test_support.h"
#include "services/documentos_registro.h"

#include "base/clock.h"
#include "forms/controls.h"

#include <QPushButton>

#include <memory>

// Company tables RESPDOC, CONFRESP and OPERARIO with the operators
//   3 Ana (user ANA), 5 Luis (LUIS), 7 Marta (MARTA), 9 Nadie (no user)
// and the clock on 10/03/2026; the record is PEDIDO "A|1".
class ResponsabilidadDocumentalDb : public ComponentesDbTest
{
protected:
    void SetUp() override
    {
        ComponentesDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tabla : {"RESPDOC", "CONFRESP", "OPERARIO"})
            ASSERT_TRUE(fGENEINIC().CreacionTablaSQLOk(QString::fromLatin1(tabla),
                                                       QStringLiteral("Database"), QString()));
        empresa().execute(QStringLiteral(
            "INSERT INTO OPERARIO (Codigo, Nombre, CodigoUsuario) VALUES (3, 'Ana', 'ANA'), "
            "(5, 'Luis', 'LUIS'), (7, 'Marta', 'MARTA'), (9, 'Nadie', NULL)"));
        Servicios().TablaResponsabilidadDocumental = QStringLiteral("dbo.PEDIDO");
        Servicios().ClaveResponsabilidadDocumental = QStringLiteral("A|1");
        formularios = FormulariosDocumentos();
        presentador->clear();
    }

    void TearDown() override
    {
        FormulariosDocumentos() = formularios;
        ComponentesDbTest::TearDown();
    }

    plat::sql::Connection &empresa() { return fGENEINIC().Database->Conexion(); }

    void configurar(const QString &CamposSolicitados)
    {
        empresa().execute(QStringLiteral("DELETE FROM CONFRESP"));
        empresa().execute(QStringLiteral("INSERT INTO CONFRESP (NombreTabla, CamposSolicitados) "
                                         "VALUES ('PEDIDO', ?)"),
                          {CamposSolicitados});
    }

    // A stored row: operators and dates (0 for no date) of performer and approver.
    void guardarFila(const QString &Clave, int Realizado, int Aprobado)
    {
        const QVariant fecha = QVariant::fromValue(plat::DateTime::encodeDate(2026, 1, 2));
        const QVariant cero = QVariant::fromValue(plat::DateTime());
        empresa().execute(
            QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RegistradoPor, "
                           "FechaRegistro, RealizadoPor, FechaRealizacion, AprobadoPor, "
                           "FechaAprobacion) VALUES ('PEDIDO', ?, 9, ?, ?, ?, ?, ?)"),
            {Clave, fecha, Realizado, Realizado ? fecha : cero, Aprobado, Aprobado ? fecha : cero});
    }

    static QString textoFecha(const QVariant &Valor)
    {
        if (Valor.isNull())
            return QStringLiteral("null");
        const plat::DateTime fecha = Valor.value<plat::DateTime>();
        return fecha.value() == 0 ? QStringLiteral("0") : fecha.date().toString(Qt::ISODate);
    }

    // The record's rows as "key: registered date | performer date | approver date".
    QStringList filas()
    {
        const plat::sql::Result r = empresa().execute(QStringLiteral(
            "SELECT ClaveTabla, RegistradoPor, FechaRegistro, RealizadoPor, FechaRealizacion, "
            "AprobadoPor, FechaAprobacion FROM RESPDOC WHERE NombreTabla = 'PEDIDO' ORDER BY "
            "ClaveTabla"));
        QStringList lineas;
        for (int f = 0; f < r.rowCount(); ++f) {
            lineas.append(r.value(f, 0).toString() + QStringLiteral(": ") +
                          r.value(f, 1).toString() + u' ' + textoFecha(r.value(f, 2)) +
                          QStringLiteral(" | ") + r.value(f, 3).toString() + u' ' +
                          textoFecha(r.value(f, 4)) + QStringLiteral(" | ") +
                          r.value(f, 5).toString() + u' ' + textoFecha(r.value(f, 6)));
        }
        return lineas;
    }

    std::unique_ptr<TfGENERESP> abrir(const char *Usuario)
    {
        Servicios().UsuarioActual = QString::fromLatin1(Usuario);
        // Without an owner: two users' dialogs are open at once in one test.
        return std::make_unique<TfGENERESP>(empresa(), nullptr);
    }

    plat::ScopedClock reloj{plat::DateTime::encodeDate(2026, 3, 10).addSeconds(36000)};
    FormulariosDocumentosRegistro formularios;
};
INSTANTIATE_FOR_ENGINES(ResponsabilidadDocumentalDb);

// Operator lists are whole numbers: anything else names nobody, and a list of nothing but such
// elements authorises nobody instead of everyone (they used to reach a search filter as text).
TEST(ResponsabilidadDocumental, ListasDeOperarios)
{
    const struct
    {
        const char *lista;
        bool restringida;
        QList<int> codigos;
    } casos[] = {
        {"", false, {}},          {"3,7", true, {3, 7}}, {" 3 , 7 ,", true, {3, 7}},
        {"3) OR (1=1", true, {}}, {"x,5", true, {5}},    {"99999,2.5", true, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.lista);
        const OperariosAutorizados lista = LeerOperariosAutorizados(QString::fromLatin1(c.lista));
        EXPECT_EQ(lista.Restringida, c.restringida);
        EXPECT_EQ(lista.Codigos, c.codigos);
        EXPECT_EQ(OperarioAutorizado(3, lista), !c.restringida || c.codigos.contains(3));
    }
}

// A table that asks only for the registration: the record's first opening stamps the user's
// operator and today's date and shows nothing; opening it again, by another user on another
// day, only looks and stamps nothing.
TEST_P(ResponsabilidadDocumentalDb, RegistroSoloLaPrimeraVez)
{
    configurar(QStringLiteral("RegistradoPor\r\nFechaRegistro"));
    InstalarResponsabilidadDocumental();
    Servicios().UsuarioActual = QStringLiteral("ANA");
    FormulariosDocumentos().ResponsabilidadDocumental();
    EXPECT_EQ(filas(), QStringList{QStringLiteral("A|1: 3 2026-03-10 | 0 0 | 0 0")});

    reloj.clock().set(plat::DateTime::encodeDate(2026, 3, 12));
    Servicios().UsuarioActual = QStringLiteral("LUIS");
    FormulariosDocumentos().ResponsabilidadDocumental();
    EXPECT_EQ(filas(), QStringList{QStringLiteral("A|1: 3 2026-03-10 | 0 0 | 0 0")});
    EXPECT_EQ(presentador->unanswered(), 0) << "no dialog is shown";
    EXPECT_TRUE(presentador->texts().isEmpty());
}

// The defaults of a new row: the user becomes the performer when the performer's list holds
// him, and the approver only when he is not the performer already; the dates are today's, and
// the save clears a date whose operator stayed 0.
TEST_P(ResponsabilidadDocumentalDb, ValoresDeUnaFilaNueva)
{
    configurar(
        QStringLiteral("RealizadoPor:3,7\r\nFechaRealizacion\r\nAprobadoPor\r\nFechaAprobacion"));
    const struct
    {
        const char *usuario;
        int realizado;
        int aprobado;
        const char *guardada;
    } casos[] = {
        {"ANA", 3, 0, "A|1: 0 0 | 3 2026-03-10 | 0 0"},
        {"LUIS", 0, 5, "A|1: 0 0 | 0 0 | 5 2026-03-10"},
        {"NADIE", 0, 0, "A|1: 0 0 | 0 0 | 0 0"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.usuario);
        empresa().execute(QStringLiteral("DELETE FROM RESPDOC"));
        auto dialogo = abrir(c.usuario);
        ASSERT_TRUE(dialogo->MostrarResponsabilidadDocumental);
        EXPECT_EQ(dialogo->Valores().RealizadoPor, c.realizado);
        EXPECT_EQ(dialogo->Valores().AprobadoPor, c.aprobado);
        EXPECT_EQ(dialogo->windowTitle(),
                  QStringLiteral("Responsabilidad Documental (PEDIDO: A|1)"));
        dialogo->pbGrabar->click();
        EXPECT_EQ(dialogo->result(), int(QDialog::Accepted));
        EXPECT_EQ(filas(), QStringList{QString::fromLatin1(c.guardada)});
    }
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
}

// A user signs only as his own operator, only where his band's list allows him, never over
// another operator's signature and never as both performer and approver; he takes back only his
// own signature, on either band, with or without a list.
TEST_P(ResponsabilidadDocumentalDb, CadaUnoFirmaYDesasignaSoloLoSuyo)
{
    configurar(QStringLiteral("RealizadoPor:3,7\r\nFechaRealizacion\r\nAprobadoPor:3,5,7\r\n"
                              "FechaAprobacion"));
    using Banda = TfGENERESP::Banda;
    const struct
    {
        const char *caso;
        int realizado, aprobado; // the stored row (0: none)
        const char *usuario;
        bool asignar;
        Banda banda;
        int realizadoDespues, aprobadoDespues;
        const char *aviso; // part of the warning; empty: none
    } casos[] = {
        {"outside the performer's list", 0, 0, "LUIS", true, Banda::Realizacion, 0, 0,
         "no está autorizado para firmar como Realizado Por"},
        {"signs as performer", 0, 0, "MARTA", true, Banda::Realizacion, 7, 0, ""},
        {"another's performer signature stays", 7, 0, "ANA", true, Banda::Realizacion, 7, 0,
         "ya está firmado por otro operario"},
        {"performer cannot approve", 3, 0, "ANA", true, Banda::Aprobacion, 3, 0,
         "no puede realizar y aprobar"},
        {"approves another's work", 3, 0, "LUIS", true, Banda::Aprobacion, 3, 5, ""},
        {"a user without an operator signs nothing", 0, 0, "NADIE", true, Banda::Realizacion, 0, 0,
         "no tiene un operario asignado"},
        {"another's approval is not taken back", 3, 5, "ANA", false, Banda::Aprobacion, 3, 5,
         "Solo el operario que firmó Aprobado Por"},
        {"another's performance is not taken back", 7, 5, "ANA", false, Banda::Realizacion, 7, 5,
         "Solo el operario que firmó Realizado Por"},
        {"his own approval is taken back", 3, 5, "LUIS", false, Banda::Aprobacion, 3, 0, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        empresa().execute(QStringLiteral("DELETE FROM RESPDOC"));
        guardarFila(QStringLiteral("A|1"), c.realizado, c.aprobado);
        presentador->clear();
        auto dialogo = abrir(c.usuario);
        if (c.asignar)
            dialogo->Asignar(c.banda);
        else
            dialogo->Desasignar(c.banda);
        EXPECT_EQ(dialogo->Valores().RealizadoPor, c.realizadoDespues);
        EXPECT_EQ(dialogo->Valores().AprobadoPor, c.aprobadoDespues);
        const QStringList avisos = presentador->texts(plat::Presenter::Kind::Warning);
        if (*c.aviso) {
            ASSERT_EQ(avisos.size(), 1);
            EXPECT_TRUE(avisos.first().contains(QString::fromUtf8(c.aviso)))
                << avisos.first().toStdString();
        } else {
            EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
        }
    }
}

// The save refuses a performer outside his list and a performer who is also the approver (as a
// row stored by an older program may hold); the dialog stays open and the row is unchanged.
TEST_P(ResponsabilidadDocumentalDb, GrabarRechazaFirmasNoValidas)
{
    configurar(QStringLiteral("RealizadoPor:3,7\r\nFechaRealizacion\r\nAprobadoPor\r\n"
                              "FechaAprobacion"));
    const struct
    {
        int realizado, aprobado;
        const char *aviso;
    } casos[] = {
        {5, 7, "¡El Operario de Realizado Por no está autorizado!"},
        {3, 3, "¡El Operario de Aprobado Por no puede ser el mismo que el de Realizado Por!"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.aviso);
        empresa().execute(QStringLiteral("DELETE FROM RESPDOC"));
        guardarFila(QStringLiteral("A|1"), c.realizado, c.aprobado);
        const QStringList antes = filas();
        presentador->clear();
        auto dialogo = abrir("MARTA");
        dialogo->setResult(-1);
        dialogo->pbGrabarClick();
        EXPECT_EQ(dialogo->result(), -1) << "the dialog stays open";
        EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
                  QStringList{QString::fromUtf8(c.aviso)});
        EXPECT_EQ(filas(), antes);
    }
}

// Through the installed dialog, as Ctrl+R opens it: a row stored under the key followed by "|"
// is the record's; the approver signs and saves, and the row keeps that key.
TEST_P(ResponsabilidadDocumentalDb, FilaConBarraFinalYGrabacionDesdeElDialogo)
{
    configurar(QStringLiteral("RealizadoPor\r\nFechaRealizacion\r\nAprobadoPor\r\n"
                              "FechaAprobacion"));
    guardarFila(QStringLiteral("A|1|"), 3, 0);
    InstalarResponsabilidadDocumental();
    QString nombres;
    presentador->answerModal([&nombres](QDialog &d) {
        auto &dialogo = dynamic_cast<TfGENERESP &>(d);
        dialogo.pbAsignar_AprobadoPor->click();
        nombres = dialogo.RealizadoPor->text() + u'/' + dialogo.AprobadoPor->text() + u'/' +
                  dialogo.FechaAprobacion->text();
        dialogo.pbGrabar->click();
        return dialogo.result();
    });
    Servicios().UsuarioActual = QStringLiteral("LUIS");
    FormulariosDocumentos().ResponsabilidadDocumental();
    EXPECT_TRUE(presentador->allAnswersUsed());
    EXPECT_EQ(nombres, QStringLiteral("Ana/Luis/10/03/2026"));
    EXPECT_EQ(filas(),
              QStringList{QStringLiteral("A|1|: 9 2026-01-02 | 3 2026-01-02 | 5 2026-03-10")});
}

// Two users sign the same record at once: the second save finds the row changed, is warned,
// and does not overwrite the first one's signature.
TEST_P(ResponsabilidadDocumentalDb, NoSobrescribeUnaFirmaConcurrente)
{
    configurar(QStringLiteral("RealizadoPor\r\nFechaRealizacion"));
    guardarFila(QStringLiteral("A|1"), 0, 0);
    auto ana = abrir("ANA");
    auto luis = abrir("LUIS");
    ana->Asignar(TfGENERESP::Banda::Realizacion);
    luis->Asignar(TfGENERESP::Banda::Realizacion);
    ana->pbGrabarClick();
    EXPECT_TRUE(presentador->texts().isEmpty());
    luis->pbGrabarClick();
    EXPECT_EQ(presentador->texts(plat::Presenter::Kind::Warning),
              QStringList{QStringLiteral("¡Imposible modificar el registro. Es posible que esté "
                                         "siendo modificado por otro usuario.!")});
    EXPECT_EQ(filas(), QStringList{QStringLiteral("A|1: 9 2026-01-02 | 3 2026-03-10 | 0 0")});
}

// A band that records only its date is no signature: a user without an operator stamps it, and
// takes it back.
TEST_P(ResponsabilidadDocumentalDb, BandaSoloConFecha)
{
    configurar(QStringLiteral("FechaRealizacion\r\nAprobadoPor"));
    auto dialogo = abrir("NADIE");
    EXPECT_EQ(dialogo->Valores().FechaRealizacion, plat::DateTime::encodeDate(2026, 3, 10));
    dialogo->Desasignar(TfGENERESP::Banda::Realizacion);
    EXPECT_EQ(dialogo->Valores().FechaRealizacion.value(), 0);
    dialogo->Asignar(TfGENERESP::Banda::Realizacion);
    dialogo->pbGrabarClick();
    EXPECT_TRUE(presentador->texts().isEmpty()) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(filas(), QStringList{QStringLiteral("A|1: 0 0 | 0 2026-03-10 | 0 0")});
}
