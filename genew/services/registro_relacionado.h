#pragma once

#include <QString>

#include <functional>

class QWidget;
namespace plat {
class Component;
class Field;
} // namespace plat

// The forms the drill-down can open, by class name ("TfGENEARTI", the name the foreign-key
// destinations give): the program registers each form it has with its maker, which builds the
// form owned by Owner. A class registered again replaces its maker; an empty maker removes it.
using CreadorFormulario = std::function<QWidget *(plat::Component &Owner)>;
void RegistrarClaseFormulario(const QString &Clase, CreadorFormulario Crear);
bool ClaseFormularioRegistrada(const QString &Clase);

// The drill-down of Ctrl+Q: opens the form of the record that Campo's value refers to, standing
// on that record. The destination comes from the services form's ListaDestinosClavesForaneas
// under "TABLE.Field" (the table of a TOKTTable without "DBO.", or a query's main table, upper
// case), else under "*.Field": a form class, optionally followed by ":" and a key field of
// Campo's data set whose value goes before Campo's in the key ("NIL" is none). An open form of
// that class is reused, else one is made owned by the application. The form's caption must be a
// program the user may open; it is shown (in the main form's MDI area when there is one) and
// its table Table1 stands on the record. False, with the reason told, when there is no
// destination or the program lacks the form ("No hay acceso al registro solicitado desde este
// contexto"), the user may not open it (the rights say so), the form has no Table1 or the record
// is not there ("El registro solicitado no existe"); the form is then closed. Formulario is the
// calling form.
bool AbrirRegistroRelacionado(plat::Field &Campo, QWidget &Formulario);
