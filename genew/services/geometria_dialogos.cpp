/*
 * Turns a dialog's comma-separated geometry text into numbers and uses them to size and place its
 * window. Both readers pass pointers to their caller's variables to one parser, so defaults set
 * beforehand survive. Placement goes from explicit coordinates to the main form, then to the
 * primary screen.
 */
#include "geometria_dialogos.h"

#include "common/escala_pantalla.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace geometria_dialogos {

// valores must hold at least cuantos valid pointers; surplus parts are ignored. With four,
// "10,,300" sets the first to 10 and the third to 300, leaving the others alone.
void leerPartes(const QString &Formato, int *const valores[], int cuantos)
{
    const QStringList partes = QuitarSufijo(Formato.trimmed(), QStringLiteral(";")).split(u',');
    for (int i = 0; i < cuantos && i < partes.size(); ++i) {
        bool numero = false;
        const int valor = partes.at(i).trimmed().toInt(&numero);
        if (numero)
            *valores[i] = valor;
    }
}

void centrarEn(QWidget &Dialogo, const QRect &zona)
{
    // A zone 800 wide starting at 100 puts a dialog 300 wide at 100 + 250 = 350.
    Dialogo.move(zona.left() + (zona.width() - Dialogo.width()) / 2,
                 zona.top() + (zona.height() - Dialogo.height()) / 2);
}

} // namespace geometria_dialogos

void LeerFormatoDialogo(const QString &Formato, GeometriaDialogo &Valores)
{
    int *const valores[] = {&Valores.Left, &Valores.Top, &Valores.Width, &Valores.Height};
    geometria_dialogos::leerPartes(Formato, valores, 4);
}

void LeerFormatoAnchoAlto(const QString &Formato, int &Ancho, int &Alto)
{
    int *const valores[] = {&Ancho, &Alto};
    geometria_dialogos::leerPartes(Formato, valores, 2);
}

QSize TamanoDialogoLimitado(int Ancho, int Alto, QSize PorDefecto)
{
    QSize resultado(Ancho > 0 ? Ancho : PorDefecto.width(), Alto > 0 ? Alto : PorDefecto.height());
    if (QWidget *principal = FormularioPrincipal()) {
        const int maximo = principal->height() - ScaleValue(20);
        // Without the check for a positive limit, a very short main form would give a zero or
        // negative height.
        if (maximo > 0 && resultado.height() > maximo)
            resultado.setHeight(maximo);
    }
    return resultado;
}

void CentrarEnPantalla(QWidget &Dialogo)
{
    if (QScreen *pantalla = QGuiApplication::primaryScreen())
        geometria_dialogos::centrarEn(Dialogo, pantalla->geometry());
}

void CentrarEnFormularioPrincipal(QWidget &Dialogo)
{
    QWidget *principal = FormularioPrincipal();
    if (!principal) {
        CentrarEnPantalla(Dialogo);
        return;
    }
    geometria_dialogos::centrarEn(Dialogo, principal->frameGeometry());
}

void AplicarGeometriaDialogo(QWidget &Dialogo, const GeometriaDialogo &Geometria, bool EnPantalla)
{
    // The size comes before the placing because centring reads the dialog's current width and
    // height.
    if (Geometria.Width > 0)
        Dialogo.resize(Geometria.Width, Dialogo.height());
    if (Geometria.Height > 0)
        Dialogo.resize(Dialogo.width(), Geometria.Height);
    // One nonzero coordinate is enough: left 0 with top 50 moves to (0, 50), and negative values
    // count as set.
    if (Geometria.Left != 0 || Geometria.Top != 0)
        Dialogo.move(Geometria.Left, Geometria.Top);
    else if (EnPantalla)
        CentrarEnPantalla(Dialogo);
    else
        CentrarEnFormularioPrincipal(Dialogo);
}
