#include "ventana_progreso.h"

#include "services/herramientas_servicios.h"

#include "common/escala_pantalla.h"
#include "common/rutinas_sistema.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace ventana_progreso {

// "fGENEPROG", or "fGENEPROG_n" with the first n free among the owner's components.
QString nombreLibre(const plat::Component &owner)
{
    QString nombre = QStringLiteral("fGENEPROG");
    for (int n = 1; owner.FindComponent(nombre); ++n)
        nombre = QStringLiteral("fGENEPROG_") + QString::number(n);
    return nombre;
}

} // namespace ventana_progreso

TfGENEPROG::TfGENEPROG(plat::Component &owner)
    : QWidget(FormularioPrincipal(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , plat::Component(&owner)
{
    SetName(ventana_progreso::nombreLibre(owner));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(ScaleValue(16), ScaleValue(12), ScaleValue(16), ScaleValue(12));
    capa->setSpacing(ScaleValue(10));
    EditProgreso = new QLabel(this);
    EditProgreso->setObjectName(QStringLiteral("EditProgreso"));
    EditProgreso->setAlignment(Qt::AlignCenter);
    QFont negrita = EditProgreso->font();
    negrita.setBold(true);
    EditProgreso->setFont(negrita);
    capa->addWidget(EditProgreso);
    BarraProgreso = new QProgressBar(this);
    BarraProgreso->setObjectName(QStringLiteral("BarraProgreso"));
    BarraProgreso->setRange(0, 0); // busy: no count is known
    BarraProgreso->setTextVisible(false);
    capa->addWidget(BarraProgreso);
}

TfGENEPROG::~TfGENEPROG() = default;

void TfGENEPROG::SetTextoProgreso(const QString &Texto)
{
    EditProgreso->setText(Texto);
    EditProgresoChange();
}

void TfGENEPROG::EditProgresoChange()
{
    const int margenes = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    const int texto = EditProgreso->sizeHint().width() + margenes;
    int ancho = std::max(ScaleValue(kAnchoMinimo), texto);
    QRect zona;
    if (const QWidget *principal = parentWidget(); principal && principal->isVisible())
        zona = principal->frameGeometry();
    else if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        zona = pantalla->availableGeometry();
    if (zona.isValid())
        ancho = std::min(ancho, zona.width());
    resize(ancho, sizeHint().height());
    if (zona.isValid())
        move(zona.center() - QPoint(width() / 2, height() / 2));
}

void InstalarVentanaProgreso()
{
    HerramientasServicios().CrearVentanaProgreso = [](plat::Component &owner) {
        return new TfGENEPROG(owner); // the owner frees it, or MensajeProgreso("OFF")
    };
}
