#include "common/campos_no_visibles.h"

#include "common/valores_servicios.h"
#include "data/grid.h"
#include "data/rutinas_rejilla.h"

#include "base/component.h"

#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

// A data-aware edit control as forms place them: it publishes the field it shows.
class EdicionDatos : public QLineEdit, public plat::Component
{
    Q_OBJECT
    Q_PROPERTY(QString DataField MEMBER m_campo)

public:
    EdicionDatos(plat::Component *owner, QWidget *parent, const QString &campo)
        : QLineEdit(parent)
        , plat::Component(owner)
        , m_campo(campo)
    {}

private:
    QString m_campo;
};

// A printable label of a report: not a widget, it publishes what it prints and whether it does.
class EtiquetaInforme : public QObject, public plat::Component
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled MEMBER m_habilitada)
    Q_PROPERTY(QString DataField MEMBER m_campo)
    Q_PROPERTY(QString Expression MEMBER m_expresion)

public:
    EtiquetaInforme(plat::Component *owner, const QString &nombre, const QString &campo,
                    const QString &expresion)
        : plat::Component(owner)
        , m_campo(campo)
        , m_expresion(expresion)
    {
        SetName(nombre);
    }
    bool habilitada() const { return m_habilitada; }

private:
    bool m_habilitada = true;
    QString m_campo;
    QString m_expresion;
};

class Formulario : public QWidget, public plat::Component
{
    Q_OBJECT

public:
    explicit Formulario(plat::Component *owner)
        : plat::Component(owner)
    {}
};

// A form of articles owned by a test component, as the form framework builds one: edits bound
// to fields, a plain control, a grid with columns, and report labels.
class CamposNoVisiblesGuiTest : public ::testing::Test
{
protected:
    CamposNoVisiblesGuiTest()
    {
        formulario = new Formulario(&propietario);
        for (const char *campo : {"Codigo", "PrecioVenta", "PrecioCoste", "ClaveAcceso"})
            ediciones.push_back(new EdicionDatos(formulario, formulario, QString::fromUtf8(campo)));
        sinCampo = new QLineEdit(formulario); // no DataField: never touched
        rejilla = new TOKTDBGrid(formulario, formulario);
        for (const char *campo : {"Codigo", "Descripcion", "PrecioVenta", "Stock"})
            rejilla->Columns().Add()->SetFieldName(QString::fromUtf8(campo));
        etiquetas = {
            new EtiquetaInforme(formulario, QStringLiteral("qrlCodigo"), QStringLiteral("Codigo"),
                                QString()),
            new EtiquetaInforme(formulario, QStringLiteral("qrlPVP"), QStringLiteral("PrecioVenta"),
                                QString()),
            new EtiquetaInforme(formulario, QStringLiteral("qrlMargen"), QString(),
                                QStringLiteral("PrecioVenta")),
            new EtiquetaInforme(formulario, QStringLiteral("PrecioVentaTotal"), QString(),
                                QString()),
        };
    }

    bool visibles(std::initializer_list<bool> esperado)
    {
        formulario->show();
        std::vector<bool> real;
        for (EdicionDatos *e : ediciones)
            real.push_back(e->isVisible());
        return real == std::vector<bool>(esperado);
    }

    std::vector<bool> columnasVisibles() const
    {
        std::vector<bool> real;
        for (int i = 0; i < rejilla->Columns().Count(); ++i)
            real.push_back(rejilla->Columns()[i]->Visible());
        return real;
    }

    std::vector<bool> etiquetasHabilitadas() const
    {
        std::vector<bool> real;
        for (EtiquetaInforme *e : etiquetas)
            real.push_back(e->habilitada());
        return real;
    }

    GuardaValoresServicios valores;
    plat::Component propietario;
    Formulario *formulario = nullptr;
    std::vector<EdicionDatos *> ediciones;
    QLineEdit *sinCampo = nullptr;
    TOKTDBGrid *rejilla = nullptr;
    std::vector<EtiquetaInforme *> etiquetas;
};

TEST_F(CamposNoVisiblesGuiTest, AntesDeEntrarNoCambiaNada)
{
    Servicios().CamposNoVisiblesUsuario.clear();
    OcultarCamposNoVisiblesUsuario(*formulario);
    EXPECT_TRUE(visibles({true, true, true, true}));
    EXPECT_TRUE(sinCampo->isVisible());
    EXPECT_EQ(columnasVisibles(), std::vector<bool>({true, true, true, true}));
    EXPECT_EQ(etiquetasHabilitadas(), std::vector<bool>({true, true, true, true}));
}

TEST_F(CamposNoVisiblesGuiTest, OcultaLosControlesYColumnasDeLosCamposNoVisibles)
{
    Servicios().CamposNoVisiblesUsuario = QStringLiteral("ClaveAcceso,Precio,-PrecioCoste,");
    OcultarCamposNoVisiblesUsuario(*formulario);
    // Codigo, PrecioVenta (hidden by "Precio"), PrecioCoste (its exception), ClaveAcceso.
    EXPECT_TRUE(visibles({true, false, true, false}));
    EXPECT_TRUE(sinCampo->isVisible());
    // Only the grid's PrecioVenta column goes; the grid itself stays.
    EXPECT_EQ(columnasVisibles(), std::vector<bool>({true, true, false, true}));
    EXPECT_TRUE(rejilla->isVisible());
    // Labels stop printing by their field, their expression or their own name.
    EXPECT_EQ(etiquetasHabilitadas(), std::vector<bool>({true, false, false, false}));
}

#include "campos_no_visibles_gui_test.moc"
