#pragma once

#include <QSize>
#include <QString>

class QWidget;

// The geometry that a dialog's caller gives as "Formato" ("left,top,width,height", or
// "width,height"), and the placing of a dialog by it, shared by the services form's small
// dialogs and the general dialogs.

// A window's remembered geometry; 0 in a value means "not set".
struct GeometriaDialogo
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Reads "Formato": the text split at ","; each part converted on its own into Valores in
// order (left, top, width, height), a part that is not a whole number leaving its value as it
// was. One final ";" is ignored.
void LeerFormatoDialogo(const QString &Formato, GeometriaDialogo &Valores);
// The same for the two-value "Formato" of the list exchanger and the search-and-select form:
// width and height.
void LeerFormatoAnchoAlto(const QString &Formato, int &Ancho, int &Alto);

// Places Dialogo by Geometria: at (left, top) when either is set, else centred on the main form
// (EnPantalla: on the screen); a set width or height replaces the designed one.
void AplicarGeometriaDialogo(QWidget &Dialogo, const GeometriaDialogo &Geometria,
                             bool CentrarEnPantalla = false);
// The size of a dialog whose caller gives width and height (0: the default), no taller than the
// main form's client height less 20 scaled pixels.
QSize TamanoDialogoLimitado(int Ancho, int Alto, QSize PorDefecto);
// Centres Dialogo on the main form, or on the screen when there is no main form.
void CentrarEnFormularioPrincipal(QWidget &Dialogo);
void CentrarEnPantalla(QWidget &Dialogo);
