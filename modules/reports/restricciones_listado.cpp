/*
 * Builds the text that tells a reader how a listing's records were chosen. The form's part and the
 * designer's part are made separately as plain strings, and TextoRestriccionesListado joins them,
 * so the final step needs neither the form nor the range rows. Analysis-group ranges come from the
 * shared Servicios() state, which is only read here. The pieces end in ", " so that they can be
 * appended one after another without checking what follows.
 */
#include "restricciones_listado.h"

#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/query.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>

namespace restricciones_listado {

QString separadas(const QString &Nombre)
{
    return SepararPalabras(Nombre);
}

// The form's controls in tab order: the focus chain from the form, kept to its own children.
QList<QWidget *> controlesEnTabulacion(QWidget &Formulario)
{
    // Qt's focus chain is a ring, so the walk ends on coming back to the form; the contains test
    // also stops it if a child already listed turns up again.
    QList<QWidget *> controles;
    QWidget *w = Formulario.nextInFocusChain();
    while (w && w != &Formulario && !controles.contains(w)) {
        // The chain can pass through widgets outside the form: they are not listed, but the walk
        // goes on through them.
        if (Formulario.isAncestorOf(w))
            controles.append(w);
        w = w->nextInFocusChain();
    }
    return controles;
}

} // namespace restricciones_listado

using namespace restricciones_listado;

QString TextoRestriccionesDisenador(const QList<RangoRestriccion> &Rangos, const QString &Filtros)
{
    QString texto;
    for (const RangoRestriccion &r : Rangos) {
        // One bound is enough to keep a row, and the other prints empty: Codigo from "10" with no
        // upper bound gives "Desde Codigo: 10, Hasta Codigo: , ".
        if (r.Desde.isEmpty() && r.Hasta.isEmpty())
            continue;
        texto += QStringLiteral("Desde ") + r.Campo + QStringLiteral(": ") + r.Desde +
                 QStringLiteral(", Hasta ") + r.Campo + QStringLiteral(": ") + r.Hasta +
                 QStringLiteral(", ");
    }
    if (!Filtros.isEmpty())
        texto += QStringLiteral(" Filtros: ") + Filtros;
    return texto;
}

QString TextoRangosGruposAnalisis(const QString &Rangos)
{
    QString texto;
    for (const QString &linea :
         Rangos.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QStringList partes = linea.split(u'|');
        // value() gives an empty string for a missing part, so a line such as "Zona|A" is read as
        // a range with no upper bound.
        const QString categoria = separadas(partes.value(0));
        const QString desde = partes.value(1);
        const QString hasta = partes.value(2);
        if (desde.isEmpty() && hasta.isEmpty())
            continue;
        texto += QStringLiteral("Desde ") + categoria + QStringLiteral(": ") + desde +
                 QStringLiteral(", Hasta ") + categoria + QStringLiteral(": ") + hasta +
                 QStringLiteral(", ");
    }
    return texto;
}

QString TextoRestriccionesFormulario(QWidget &Formulario)
{
    QString texto;
    for (QWidget *control : controlesEnTabulacion(Formulario)) {
        // isEnabled() is also false for a control inside a disabled container, so such a group
        // drops out whole.
        if (control->objectName() == QLatin1String("VisualizacionPrevia") || !control->isEnabled())
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            // The line edit inside an editable combo box speaks for the combo box.
            if (qobject_cast<QComboBox *>(edit->parentWidget()))
                continue;
            texto += separadas(edit->objectName()) + QStringLiteral(": ") + edit->text() +
                     QStringLiteral(", ");
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            texto += separadas(combo->objectName()) + QStringLiteral(": ") + combo->currentText() +
                     QStringLiteral(", ");
        } else if (qobject_cast<QCheckBox *>(control) || qobject_cast<QRadioButton *>(control)) {
            auto *boton = static_cast<QAbstractButton *>(control);
            if (boton->isChecked())
                texto += boton->text() + QStringLiteral(", ");
        }
    }
    // The button only signals that the form uses these ranges; their text comes from the shared
    // services.
    if (Formulario.findChild<QObject *>(QStringLiteral("pbRangoGruposAnalisis")))
        texto += TextoRangosGruposAnalisis(Servicios().RangosGruposAnalisisSeleccionados);
    return texto;
}

QString TextoRestriccionesListado(const plat::DataSet *Datos, const QString &TextoFormulario,
                                  const QString &TextoDisenador)
{
    QString texto = TextoFormulario;
    // A null Datos fails the cast and keeps the form's text.
    if (const auto *consulta = dynamic_cast<const TOKTQuery *>(Datos);
        consulta &&
        consulta->Name().compare(QLatin1String("QryConsultasSQL"), Qt::CaseInsensitive) != 0) {
        // Assigned, not appended: the statement replaces the form's text.
        texto = QStringLiteral("Sentencia SQL: ") + consulta->SQL();
        if (!consulta->Filter().isEmpty())
            texto += QStringLiteral(". Filtro: ") + consulta->Filter();
    }
    texto += TextoDisenador;
    // Cleaned after joining, so all the parts are treated alike; "Edit" is matched by case, and
    // "EDIT" stays.
    texto.remove(u'\r');
    texto.remove(u'\n');
    texto.remove(QStringLiteral("Edit"));
    return texto;
}

QWidget *FormularioLlamadaListado()
{
    // Each lookup passes nullptr on, so a missing main window, work area or active window ends in
    // the same result.
    QWidget *principal = FormularioPrincipal();
    QMdiArea *area = principal ? principal->findChild<QMdiArea *>() : nullptr;
    QMdiSubWindow *activa = area ? area->activeSubWindow() : nullptr;
    QWidget *formulario = activa ? activa->widget() : nullptr;
    if (!formulario || formulario->objectName() == QLatin1String("fGENECPRO"))
        return nullptr;
    return formulario;
}
