#pragma once

#include <QString>
#include <QVariant>

#include <exception>

class QObject;

namespace plat {
class Component;
}

// Methods and properties found by name, for the form framework that configures forms it does not
// know when it is built: it calls a form's handler when the form declares one of a given name,
// and tests and sets visual properties by name on whatever components a form holds.
//
// A published method is a slot or a Q_INVOKABLE method (not a signal) of the object's class or
// of one of its ancestors, named exactly; the most derived one wins. It is called when it takes
// no argument or one pointer to a QObject class. A published property is a Q_PROPERTY.
// Framework components reach these routines through plat::Component::AsQObject().

// When Objeto has a published method of that name, calls it with Argumento and answers true;
// false when there is no such method, when Argumento is not of the class the method takes, or
// when the call raised (the error is swallowed). A method without argument is called without it.
bool EjecutarMetodoPublicado(QObject *Objeto, const QString &NombreMetodo, QObject *Argumento);
// When Objeto has a published method of that name, calls it without argument (a method that
// takes one object receives none); errors of the call reach the caller.
void EjecutarMetodoPublicadoSinParametros(QObject *Objeto, const QString &NombreMetodo);
bool ExisteMetodoPublicado(QObject *Objeto, const QString &NombreMetodo);

// A form: a component whose object is a window, or the widget of a window inside the main
// frame's MDI area.
bool EsFormulario(plat::Component *Componente);
// The nearest owner of Componente, starting with its direct owner, that is a form; nullptr when
// no owner is one (a form yields the form that owns it, not itself).
plat::Component *GetFormularioPropietario(plat::Component *Componente);

// Componente's class has a property of exactly that name (case counts); false for no component.
bool TienePropiedad(QObject *Componente, const QString &Propiedad);
// The property, found without regard to case, as a variant: enumerations as the name of their
// value, flags as their names joined by "|", colours as "#rrggbb" ("#aarrggbb" when not
// opaque); the empty text when there is no such property or it cannot be read.
QVariant GetValorPropiedad(QObject *Componente, const QString &Propiedad);
// Writes the property, found without regard to case, converting Valor to its type (an
// enumeration takes the name of a value). A missing or read-only property, a failed conversion or
// a failed write leave it as it was; nothing is raised.
void SetValorPropiedad(QObject *Componente, const QString &Propiedad, const QVariant &Valor);

// A failure means that a table does not exist. A failure of the SQL layer says so by its kind,
// whatever language the engine speaks; any other error, and a bare text, by its words: "Table
// does not exist", "Table unknown", "Invalid object name", or "El nombre de objeto" together with
// "no es válido", compared without regard to case (accented capitals included).
bool EsErrorTablaNoExiste(const std::exception &Error);
bool EsErrorTablaNoExiste(const QString &TextoError);
