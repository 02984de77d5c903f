// The adaptation of forms that needs no database: display templates by field name, date and
// hour fields, read-only data sets, administrator hints, the hint shown as the main form's
// caption, menu separators, and which forms the closing of the program's forms frees.

#include "adaptacion_formularios.h"
#include "common/valores_servicios.h"
#include "services/geneinic.h"

#include "common/rutinas_sistema.h"
#include "data/query.h"
#include "data/table.h"

#include "base/component.h"
#include "base/scripted_presenter.h"
#include "dataset/field.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>

namespace adaptacion_formularios_gui_test {

// A form built in code.
class Formulario : public QWidget, public plat::Component
{
    Q_OBJECT

public:
    explicit Formulario(const QString &nombre, plat::Component *owner = nullptr)
        : plat::Component(owner)
    {
        SetName(nombre);
    }
};

// A data module: data and no window.
class ModuloPrueba : public QObject, public plat::Component
{
    Q_OBJECT

public:
    explicit ModuloPrueba(const QString &nombre, plat::Component *owner)
        : plat::Component(owner)
    {
        SetName(nombre);
    }
};

// A report's printed expression, with its display template.
class ExpresionInforme : public QObject, public plat::Component
{
    Q_OBJECT
    Q_PROPERTY(QString Expression MEMBER Expression)
    Q_PROPERTY(QString DisplayFormat MEMBER DisplayFormat)
    Q_PROPERTY(QString Mask MEMBER Mask)

public:
    explicit ExpresionInforme(plat::Component *owner)
        : plat::Component(owner)
    {}
    QString Expression, DisplayFormat, Mask;
};

// A line edit that is a component of its form.
class EditComponente : public QLineEdit, public plat::Component
{
    Q_OBJECT

public:
    EditComponente(const QString &nombre, Formulario &form)
        : QLineEdit(&form)
        , plat::Component(&form)
    {
        SetName(nombre);
    }
};

class Adaptacion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ValoresServicios &s = Servicios();
        s.PlantillaEstandar = QStringLiteral("#,##0.00");
        s.PlantillasExtendidas = {QString(),
                                  QStringLiteral("P1"),
                                  QStringLiteral("P2"),
                                  QStringLiteral("P3"),
                                  QStringLiteral("P4"),
                                  QStringLiteral("P5")};
        s.CamposPlantillaExtendida = {QStringList(),
                                      {QStringLiteral("cant")},
                                      {QStringLiteral("PESO")},
                                      {},
                                      {QStringLiteral("VOLUMEN"), QStringLiteral("PESO")},
                                      {}};
    }
    GuardaValoresServicios guarda;
    AmbitoGENEINIC servicios;
    plat::ScopedScriptedPresenter guion;
};

// Prices and amounts come before the fragment lists, lists go in order, "Total" last; every
// comparison without regard to case.
TEST_F(Adaptacion, PlantillaPorNombreDeCampo)
{
    const struct
    {
        const char *campo;
        const char *plantilla;
    } casos[] = {
        {"PrecioUnitario", "P2"}, {"ImporteTotal", "P3"}, {"SubTotal", "P3"},
        {"PrecioPeso", "P2"},     {"CANTIDAD", "P1"},     {"PesoNeto", "P2"},
        {"VolumenTotal", "P4"},   {"Codigo", "#,##0.00"}, {"", "#,##0.00"},
    };
    for (const auto &caso : casos) {
        EXPECT_EQ(AdaptacionFormularios::ReasignaPlantilla(QLatin1String(caso.campo)),
                  QLatin1String(caso.plantilla))
            << caso.campo;
    }
}

// Only the placeholder template is replaced; hour fields show hours and take no edit format,
// other date-time fields read their text as dates.
TEST_F(Adaptacion, PlantillaYHorasDeCampos)
{
    plat::Component form;
    auto campo = [&](const char *nombre, plat::FieldType tipo, const char *formato) {
        auto *f = new plat::Field(&form, tipo);
        f->SetName(QStringLiteral("Tabla1") + QLatin1String(nombre));
        f->SetFieldName(QLatin1String(nombre));
        f->SetDisplayFormat(QLatin1String(formato));
        f->SetEditFormat(QStringLiteral("!99:99"));
        AdaptacionFormularios::ReasignaPlantillaComponente(*f);
        return f;
    };
    EXPECT_EQ(campo("PrecioUnitario", plat::FieldType::Float, "#,###.##")->DisplayFormat(),
              QStringLiteral("P2"));
    EXPECT_EQ(campo("ImporteTotal", plat::FieldType::Float, "#,##0.000")->DisplayFormat(),
              QStringLiteral("#,##0.000"));
    const plat::Field *hora = campo("HoraInicio", plat::FieldType::DateTime, "hh:nn");
    EXPECT_EQ(hora->DisplayFormat(), QStringLiteral("HH:MM:SS"));
    EXPECT_TRUE(hora->EditFormat().isEmpty());
    EXPECT_TRUE(hora->OnGetText() && hora->OnSetText());
    const plat::Field *fecha = campo("Alta", plat::FieldType::DateTime, "dd/mm/yyyy");
    EXPECT_EQ(fecha->DisplayFormat(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(fecha->EditFormat(), QStringLiteral("!99:99"));
    EXPECT_TRUE(fecha->OnGetText() && !fecha->OnSetText());

    // A report expression: its template by the expression, the mask too.
    ExpresionInforme expresion(&form);
    expresion.Expression = QStringLiteral("Lineas.ImporteNeto");
    expresion.DisplayFormat = QStringLiteral("#,###.##");
    expresion.Mask = QStringLiteral("#,###.##");
    AdaptacionFormularios::ReasignaPlantillaComponente(expresion);
    EXPECT_EQ(expresion.DisplayFormat, QStringLiteral("P3"));
    EXPECT_EQ(expresion.Mask, QStringLiteral("P3"));
}

// Tables and queries of the form become read-only once the general data module exists.
TEST_F(Adaptacion, SoloLecturaDeTablasYConsultas)
{
    Formulario form(QStringLiteral("fX"));
    auto *tabla = new TOKTTable(&form);
    auto *consulta = new TOKTQuery(&form);
    AdaptacionFormularios::ReasignaSoloLectura(form);
    EXPECT_FALSE(tabla->ReadOnly() || consulta->ReadOnly());
    Servicios().ModuloDatosCreado = true;
    AdaptacionFormularios::ReasignaSoloLectura(form);
    EXPECT_TRUE(tabla->ReadOnly() && consulta->ReadOnly());
}

// Administrator hints name the control; the hint's long part becomes the main form's caption.
TEST_F(Adaptacion, HintsDeAdministradorEnElTitulo)
{
    Formulario principal(QStringLiteral("fMENU"));
    FijarFormularioPrincipal(&principal);
    Formulario form(QStringLiteral("fX"));
    auto *edit = new EditComponente(QStringLiteral("Edit1"), form);
    servicios->ReasignaHint(form);
    EXPECT_EQ(edit->toolTip(), QStringLiteral("fX.Edit1"));
    EXPECT_TRUE(servicios->ListaControlesNoVisibles.isEmpty());
    AdaptacionFormularios::ApplicationOnHint(edit->statusTip());
    EXPECT_EQ(principal.windowTitle(), QStringLiteral("fX.Edit1"));
    AdaptacionFormularios::ApplicationOnHint(QStringLiteral("Corto|fX.Edit2"));
    EXPECT_EQ(principal.windowTitle(), QStringLiteral("fX.Edit2"));
    FijarFormularioPrincipal(nullptr);
}

// "--" items are disabled at every level; the others are left as they are.
TEST_F(Adaptacion, SeparadoresDeMenu)
{
    QMenu raiz;
    QAction *abrir = raiz.addAction(QStringLiteral("Abrir"));
    QAction *guion1 = raiz.addAction(QStringLiteral("--"));
    QMenu *sub = raiz.addMenu(QStringLiteral("Más"));
    QAction *guion2 = sub->addAction(QStringLiteral("--"));
    QAction *cerrar = sub->addAction(QStringLiteral("Cerrar"));
    AdaptacionFormularios::AsignarDrawItem(*raiz.menuAction());
    EXPECT_FALSE(guion1->isEnabled() || guion2->isEnabled());
    EXPECT_TRUE(abrir->isEnabled() && cerrar->isEnabled());
}

// The program's forms and data modules go, and of the framework's forms only the eight named
// ones; the main form, the services form and the message box stay.
TEST_F(Adaptacion, CierreDeFormulariosDeLaAplicacion)
{
    plat::Component &app = plat::Component::Application();
    auto *principal = new Formulario(QStringLiteral("fMENU"), &app);
    FijarFormularioPrincipal(principal);
    QList<QPointer<QObject>> quedan{principal};
    quedan.append(new Formulario(QStringLiteral("fGENEMENS"), &app));
    quedan.append(new Formulario(QStringLiteral("fGENEBUSQ"), &app));
    QList<QPointer<QObject>> van;
    for (const char *nombre : {"fPEDIDOS", "fGENEPARA", "fGENEMTEX", "fGENEGANA", "fgeneuinf"})
        van.append(new Formulario(QLatin1String(nombre), &app));
    van.append(new ModuloPrueba(QStringLiteral("dmPedidos"), &app));

    AdaptacionFormularios::CierraFormsAplicacion();
    for (const auto &f : van)
        EXPECT_TRUE(f.isNull());
    for (const auto &f : quedan)
        EXPECT_FALSE(f.isNull());
    EXPECT_EQ(TfGENEINIC::Instancia(), &fGENEINIC());
    FijarFormularioPrincipal(nullptr);
    for (const auto &f : quedan)
        delete f.data();
}

} // namespace adaptacion_formularios_gui_test

#include "adaptacion_formularios_gui_test.moc"
