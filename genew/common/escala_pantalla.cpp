/*
 * Scales interface measures by the ratio between two DPI values held in the shared
 * ValoresServicios. CalcularEscalaPantalla works out that pair from the settings and the screen,
 * and ScaleValue and UnscaleValue apply it through MulDiv in opposite directions. It therefore has
 * to run before they are used, and values scaled earlier do not follow a later change. Outside the
 * thematic mode the pair is neither calculated nor applied.
 */
#include "escala_pantalla.h"

#include "common/valores_servicios.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace escala_pantalla {

// The main window's client size at 96 DPI, and the window size used when the setting names no
// readable one.
constexpr double kAnchoDisenio = 969;
constexpr double kAltoDisenio = 609;
constexpr int kAnchoDefecto = 1280;
constexpr int kAltoDefecto = 720;

// An empty or missing piece also gives the default, so callers can pass parts of a setting without
// checking that they exist.
int entero(const QString &texto, int defecto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : defecto;
}

} // namespace escala_pantalla

int MulDiv(int Value, int Numerador, int Denominador)
{
    if (Denominador == 0)
        return Value;
    // Multiplied in 64 bits, as the product of two int values may not fit in 32.
    const qint64 producto = qint64(Value) * Numerador;
    const qint64 divisor = Denominador;
    const bool negativo = (producto < 0) != (divisor < 0);
    const qint64 a = producto < 0 ? -producto : producto;
    const qint64 b = divisor < 0 ? -divisor : divisor;
    // Adding half the divisor rounds to nearest, halves away from zero: 5 / 2 gives (10 + 2) / 4 =
    // 3. Integer division truncates towards zero, so it works on magnitudes and the sign returns
    // afterwards.
    const qint64 cociente = (2 * a + b) / (2 * b);
    return int(negativo ? -cociente : cociente);
}

bool ModoTematicoActivo()
{
    // Compares whole elements exactly, so case and blanks around a comma count.
    return Servicios().ModosAplicacion.split(u',').contains(QLatin1String("Vavo"));
}

int ScaleValue(int Value, const QString &Mode)
{
    const ValoresServicios &v = Servicios();
    // Decided before the thematic mode is looked at, so this conversion applies without it too.
    // UnscaleValue does not undo it.
    if (Mode.contains(QLatin1String("AppliedDPI")) && v.DPIAplicado != kDPIReferencia)
        return MulDiv(Value, kDPIReferencia, v.DPIAplicado);
    if (!ModoTematicoActivo() || v.DPIEscala == v.DPIBaseEscala)
        return Value;
    return MulDiv(Value, v.DPIEscala, v.DPIBaseEscala);
}

// Rounding can lose the original: with DPIEscala 96 and DPIBaseEscala 120, 2 scales to 2 (1.6) but
// unscales to 3 (2.5).
int UnscaleValue(int Value)
{
    const ValoresServicios &v = Servicios();
    if (!ModoTematicoActivo() || v.DPIEscala == v.DPIBaseEscala)
        return Value;
    return MulDiv(Value, v.DPIBaseEscala, v.DPIEscala);
}

void CalcularEscalaPantalla(const QString &Magnificacion, const QString &Dimensiones,
                            int AnchoPantalla)
{
    using namespace escala_pantalla;
    ValoresServicios &v = Servicios();
    if (!ModoTematicoActivo())
        return;
    const int pantalla = v.DPIAplicado;
    int objetivo = v.DPIBaseEscala;
    if (Magnificacion != QLatin1String("Auto")) {
        const qsizetype abre = Magnificacion.indexOf(u'(');
        const qsizetype cierra = Magnificacion.indexOf(QLatin1String("dpi)"), abre + 1);
        // "(120dpi)" gives 120. Without a readable number the target is the screen's own DPI,
        // which makes the ratio 1 and leaves values unchanged.
        objetivo = abre >= 0 && cierra > abre
                       ? entero(Magnificacion.mid(abre + 1, cierra - abre - 1), pantalla)
                       : pantalla;
    } else if (Dimensiones != QLatin1String("FullScreen")) {
        const QStringList medidas = Dimensiones.split(u' ').value(1).split(u'x');
        const int ancho = entero(medidas.value(0), kAnchoDefecto);
        const int alto = entero(medidas.value(1), kAltoDefecto);
        // The larger ratio belongs to the tighter side, so the design fits in both directions. For
        // 1920x1080 with both DPI values at 96, r is 609 / 1024 = 0.595, giving 161, lowered to
        // 156 as a multiple of 12.
        const double r = std::max(kAnchoDisenio / (ancho - 16), kAltoDisenio / (alto - 56));
        const int resultado = int(std::floor(pantalla / 96.0 * (objetivo / r)));
        objetivo = resultado - resultado % 12;
    } else {
        // Integer division, with a guard for a base not yet set. At 96 over 96 a step is 12, so a
        // width of 1920 takes two steps and gives 120.
        const int paso = 12 * (v.DPIBaseEscala > 0 ? pantalla / v.DPIBaseEscala : 1);
        const int pasos = AnchoPantalla >= 2160   ? 3
                          : AnchoPantalla >= 1440 ? 2
                          : AnchoPantalla >= 1280 ? 1
                                                  : 0;
        objetivo = pantalla + pasos * paso;
    }
    // Stored last because the branches above read the previous DPIBaseEscala; a later call starts
    // from the value left here.
    v.DPIEscala = objetivo;
    v.DPIBaseEscala = pantalla;
}

void CalcularEscalaPantalla(const QString &Magnificacion, const QString &Dimensiones)
{
    // The cast gives null without an application or with a non-graphical one, where there is no
    // screen to ask. The default width of 1280 is then used.
    const QScreen *pantalla = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                  ? QGuiApplication::primaryScreen()
                                  : nullptr;
    CalcularEscalaPantalla(Magnificacion, Dimensiones,
                           pantalla ? pantalla->geometry().width()
                                    : escala_pantalla::kAnchoDefecto);
}
