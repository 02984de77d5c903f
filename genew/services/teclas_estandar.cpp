// The standard keyboard of every form: the key buffer, Enter as Tab, the function keys that call
// the form's published methods, the Ctrl tools, the numeric pad's decimal key, and the key
// preview that runs them before the form's controls see a key.

#include "teclas_estandar.h"

#include "geneinic.h"

#include "common/valores_servicios.h"
#include "datamodule/acceso_usuarios.h"
#include "datamodule/utilidades_campos.h"

#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_sistema.h"
#include "data/grid.h"
#include "data/grid_model.h"

#include "base/component.h"
#include "base/errors.h"
#include "base/exception_guard.h"
#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "forms/data_controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTextEdit>

namespace teclas_estandar {

// Takes a key press bound for a form's focused control through two steps before the control gets
// it. VistaPreviaTeclas, an application event filter owned by its form, calls OnKeyDown and then
// OnKeyPress, by default FormKeyDownStandard and FormKeyPressStandard. From what they leave in the
// key and the character it swallows the press, sends a changed one or lets the original through.
// The order matters, because the first step records UltimaTeclaPulsada, which the second reads.
// Tools of other units are reached through the one object HerramientasTeclas returns, where an
// empty entry simply turns its action off.
constexpr int kLongitudMaximaBuffer = 10000;

// QWidget::focusNextChild is protected; a member pointer named through a derived class reaches it
// on any widget.
struct AccesoFoco : QWidget
{
    static bool siguiente(QWidget &w) { return (w.*(&AccesoFoco::focusNextChild))(); }
};

// The modifiers as the actions compare them: the numeric pad and the keyboard group aside.
Qt::KeyboardModifiers modificadores(Qt::KeyboardModifiers Shift)
{
    // Dropping the keypad flag lets the callers compare for equality: Ctrl with a pad key is still
    // exactly Ctrl. Code that needs to know about the pad must test the unfiltered Shift.
    return Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// The focused control of the form; a control inside an item view (a grid's cell editor) stands
// for the view.
QWidget *controlActivo(QWidget &formulario)
{
    QWidget *foco = formulario.focusWidget();
    // Climbs from the focused widget towards the form and stops at the nearest item view. When
    // there is none the focused widget itself is returned, which is nullptr if the form has no
    // focused child.
    for (QWidget *w = foco; w && w != &formulario; w = w->parentWidget()) {
        if (qobject_cast<QAbstractItemView *>(w))
            return w;
    }
    return foco;
}

bool esMemo(const QWidget *w)
{
    // Both editor classes are tested because neither derives from the other. A null pointer gives
    // false, so callers need not check for a focused control first.
    return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

// A masked entry: what is typed into it never reaches the key buffer.
bool esEditEnmascarado(const QWidget *w)
{
    const auto *edit = qobject_cast<const QLineEdit *>(w);
    return edit && edit->echoMode() != QLineEdit::Normal;
}

bool esEditable(const plat::DataSet *ds)
{
    if (!ds)
        return false;
    const plat::DataSetState estado = ds->State();
    // SetKey counts as editable too, although it edits a search key and not a record. A null data
    // set is never editable.
    return estado == plat::DataSetState::Edit || estado == plat::DataSetState::Insert ||
           estado == plat::DataSetState::SetKey;
}

// The field of the grid's current column, or nullptr.
plat::Field *campoSeleccionado(TOKTDBGrid &rejilla)
{
    const ColumnaRejilla *columna = rejilla.Modelo().Columna(rejilla.currentIndex().column());
    return columna ? columna->Field() : nullptr;
}

// A time-of-day field: a date-time field whose name holds "Hora" (with its case).
bool esCampoHora(const plat::Field *campo)
{
    return campo && campo->DataType() == plat::FieldType::DateTime &&
           campo->FieldName().contains(QLatin1String("Hora"));
}

QString nombreControl(QObject *control)
{
    // The component model is a separate base from QObject, so a dynamic_cast crosses over to it.
    // Its Name is preferred; the Qt object name serves only for controls outside that model.
    if (auto *componente = dynamic_cast<plat::Component *>(control))
        return componente->Name();
    return control ? control->objectName() : QString();
}

// The form's element of that name: a component it owns, else one of its Qt children (menu items
// and controls built without the component model), found without regard to case.
QObject *elementoFormulario(QWidget &formulario, const QString &nombre)
{
    if (auto *componente = dynamic_cast<plat::Component *>(&formulario)) {
        if (plat::Component *c = componente->FindComponent(nombre))
            return c->AsQObject();
    }
    // The search goes through the whole tree of children, not just the direct ones, and the first
    // match in Qt's order wins if a name is repeated.
    const QList<QObject *> hijos = formulario.findChildren<QObject *>();
    for (QObject *hijo : hijos) {
        if (hijo->objectName().compare(nombre, Qt::CaseInsensitive) == 0)
            return hijo;
    }
    return nullptr;
}

// The data set of the form's DataSource1, or nullptr.
plat::DataSet *conjuntoDataSource1(QWidget &formulario)
{
    auto *componente = dynamic_cast<plat::Component *>(&formulario);
    auto *fuente =
        componente ? componente->FindComponentOf<plat::DataSource>(QStringLiteral("DataSource1"))
                   : nullptr;
    return fuente ? fuente->DataSet() : nullptr;
}

// The record data set of Ctrl+Z and Ctrl+A: the grid's, else DataSource1's.
plat::DataSet *conjuntoRegistro(QWidget &formulario, QWidget *activo)
{
    // A focused grid decides alone: if it has no data set the result is nullptr, without falling
    // back to DataSource1.
    if (auto *rejilla = qobject_cast<TOKTDBGrid *>(activo))
        return rejilla->DataSet();
    return conjuntoDataSource1(formulario);
}

// Runs one action of a key; its errors are dropped, as the keyboard never fails.
template <typename Accion> void intentar(Accion &&accion) noexcept
{
    try {
        std::forward<Accion>(accion)();
    } catch (...) {
    }
}

void llamarMetodo(QWidget &formulario, const QString &nombre, QObject *argumento = nullptr)
{
    EjecutarMetodoPublicado(&formulario, nombre, argumento);
}

// The stored text appended to a value: the text alone when the value is empty, else the value,
// a line break and the text; without a trailing line break, trimmed.
QString anadirTexto(const QString &valor, const QString &texto, const QString &saltoLinea)
{
    // For example, "A" and "B\r\n" with "\r\n" as the break give "A\r\nB\r\n", and the last break
    // is cut to leave "A\r\nB". The final trim works on the whole result, so leading and trailing
    // blanks of the old value go as well.
    QString resultado = valor.isEmpty() ? texto : valor + saltoLinea + texto;
    if (resultado.endsWith(saltoLinea))
        resultado.chop(saltoLinea.size());
    return resultado.trimmed();
}

// Ctrl+T: the stored text of the code typed inserted into the control.
void insertarTextoAlmacenado(QWidget *activo, const QString &buffer)
{
    const auto &leer = HerramientasTeclas().GetTextoFromTEXTO;
    if (!leer)
        return;
    try {
        if (auto *rejilla = qobject_cast<TOKTDBGrid *>(activo)) {
            // The code is the word before the last separator. FormKeyDownStandard has already
            // added the separator of this Ctrl+T, so typing ABC leaves "|ABC|", which splits into
            // "", "ABC" and "", and the last but one is "ABC". With fewer than two parts the code
            // is empty.
            const QStringList palabras = buffer.split(QLatin1Char('|'));
            const QString codigo =
                palabras.size() >= 2 ? palabras.at(palabras.size() - 2) : QString();
            const QString texto = leer(codigo);
            plat::Field *campo = campoSeleccionado(*rejilla);
            if (texto.isEmpty() || !campo || !rejilla->DataSet())
                return;
            // Edit comes before the assignment, as the field can only be changed while its data
            // set is being edited. It comes after the checks above, so a code without text does
            // not put the record into edit mode.
            rejilla->DataSet()->Edit();
            campo->SetAsString(anadirTexto(campo->AsString(), texto, QStringLiteral("\r\n")));
        } else if (auto *dbEdit = dynamic_cast<plat::DBEdit *>(activo);
                   dbEdit && dbEdit->Field() && dbEdit->Field()->DataSet()) {
            const QString texto = leer(dbEdit->text());
            plat::Field *campo = dbEdit->Field();
            if (texto.isEmpty())
                return;
            campo->DataSet()->Edit();
            // Written to the field, so the change belongs to the record. The plain controls below
            // have no record behind them and get their text set directly.
            campo->SetAsString(anadirTexto(campo->AsString(), texto, QStringLiteral("\r\n")));
        } else if (auto *edit = qobject_cast<QLineEdit *>(activo)) {
            const QString texto = leer(edit->text());
            if (!texto.isEmpty())
                edit->setText(anadirTexto(edit->text(), texto, QStringLiteral("\n")));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(activo)) {
            const QString texto = leer(memo->toPlainText());
            if (!texto.isEmpty())
                memo->setPlainText(anadirTexto(memo->toPlainText(), texto, QStringLiteral("\n")));
        } else if (auto *memoRico = qobject_cast<QTextEdit *>(activo)) {
            const QString texto = leer(memoRico->toPlainText());
            if (!texto.isEmpty()) {
                memoRico->setPlainText(
                    anadirTexto(memoRico->toPlainText(), texto, QStringLiteral("\n")));
            }
        }
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No ha sido posible asignar el texto! Motivo: ") +
                     plat::unhandledText(error));
    }
}

// F2: the calculator on a numeric field of the data set, or the form's search.
void calculadoraCampo(plat::DataSet &ds, plat::Field &campo)
{
    const auto &calculadora = HerramientasTeclas().Calculadora;
    if (!calculadora)
        return;
    try {
        // The record is put into edit mode before the calculator opens, so a record that cannot be
        // edited is reported before the user has worked out a value. A calculator that returns no
        // value leaves the field as it was.
        ds.Edit();
        if (const std::optional<double> resultado = calculadora(campo.AsFloat()))
            campo.SetAsFloat(*resultado);
    } catch (...) {
        MensajeAviso(QStringLiteral("El registro está siendo bloqueado por otro usuario"));
    }
}

void teclaF2(QWidget &formulario, QWidget *activo)
{
    if (auto *rejilla = qobject_cast<TOKTDBGrid *>(activo)) {
        plat::Field *campo = campoSeleccionado(*rejilla);
        // The calculator needs a Float field in a grid that allows editing and has a data set. In
        // any other case F2 acts as a double click on the current cell, so whatever is connected
        // to that signal runs.
        const bool soloLectura = !rejilla->Options().testFlag(OpcionRejilla::Edicion);
        if (!campo || campo->DataType() != plat::FieldType::Float || soloLectura ||
            !rejilla->DataSet()) {
            emit rejilla->doubleClicked(rejilla->currentIndex());
            return;
        }
        calculadoraCampo(*rejilla->DataSet(), *campo);
        return;
    }
    // Outside grids a form that publishes BuscarDatosDBEdit handles the search itself and gets the
    // active control as argument. The double-click search tool is the fallback, and only for line
    // edits.
    if (ExisteMetodoPublicado(&formulario, QStringLiteral("BuscarDatosDBEdit"))) {
        llamarMetodo(formulario, QStringLiteral("BuscarDatosDBEdit"), activo);
        return;
    }
    if (qobject_cast<QLineEdit *>(activo) && HerramientasTeclas().BusquedaDobleClic)
        HerramientasTeclas().BusquedaDobleClic(*activo);
}

// Ctrl+L: the control's font (and a grid's titles) chosen in the font dialog.
void elegirFuente(QWidget *activo)
{
    const auto &dialogo = HerramientasTeclas().DialogoFuente;
    if (!dialogo)
        return;
    // The dialog starts from the control's present font; no value back means that nothing was
    // chosen, and the control is left alone. The caller has already checked that activo is not
    // null.
    const std::optional<QFont> fuente = dialogo(activo->font());
    if (!fuente)
        return;
    activo->setFont(*fuente);
    if (auto *rejilla = qobject_cast<TOKTDBGrid *>(activo)) {
        // The titles belong to a header widget with a font and palette of its own to set. The
        // palette is copied, changed in one colour and set again, so its other colours stay.
        QHeaderView *titulos = rejilla->horizontalHeader();
        titulos->setFont(*fuente);
        QPalette paleta = titulos->palette();
        paleta.setColor(QPalette::ButtonText, AzulMarinoLegible());
        titulos->setPalette(paleta);
    }
}

// F8 in administrator mode: the control the main form's caption names (the hint shows "form
// name.control name" there) is added to the hidden controls, once.
void marcarControlNoVisible(TfGENEINIC &servicios, QWidget &formulario)
{
    const auto &puede = HerramientasTeclas().PuedeConfigurarControlesNoVisibles;
    if (!puede || !puede())
        return;
    QWidget *principal = FormularioPrincipal();
    if (!principal)
        return;
    // A caption such as "Form1.Edit1 Ventas" gives the path "Form1.Edit1", its part before the
    // first space, and from that the control name "Edit1". A caption without a dot in its first
    // word gives an empty name, and nothing is added.
    const QString ruta = principal->windowTitle().section(QLatin1Char(' '), 0, 0);
    const QString nombre = ruta.section(QLatin1Char('.'), 1, 1);
    if (ruta.isEmpty() || nombre.isEmpty())
        return;
    QString entrada = ruta;
    if (auto *rejilla = qobject_cast<TOKTDBGrid *>(elementoFormulario(formulario, nombre))) {
        QString respuesta;
        MensajePregunta(
            QStringLiteral("¿Desea agregar la rejilla completa a la lista de controles?"),
            QStringLiteral("NO"), respuesta);
        // Any answer other than "SI" means just the selected column. The entry then gets a third
        // part, the name of the column's field, as in "Form1.Rejilla1.Campo1", while the whole
        // grid is stored as "Form1.Rejilla1".
        if (respuesta != QLatin1String("SI")) {
            if (!rejilla->DataSource()) {
                MensajeAviso(QStringLiteral(
                    "¡No ha sido agregada la columna a la lista de controles!. Intente activar "
                    "los datos asociados a la rejilla."));
                return;
            }
            plat::Field *campo = campoSeleccionado(*rejilla);
            if (!campo)
                return;
            entrada = ruta + QLatin1Char('.') + campo->Name();
        }
    }
    QStringList &lista = servicios.ListaControlesNoVisibles;
    // The comparison ignores case like the sort below, so the list stays ordered and the same
    // control is not added again in another spelling.
    if (lista.contains(entrada, Qt::CaseInsensitive))
        return;
    lista.append(entrada);
    lista.sort(Qt::CaseInsensitive);
}

// Ctrl+P on the print-format list: the editor on the chosen format.
void abrirEditorImpresos(QWidget *activo)
{
    const HerramientasTeclasEstandar &h = HerramientasTeclas();
    // The editor and the permission check must both be installed, and the current user must be
    // authorised. If the permission check is absent the editor stays closed.
    if (!h.EditorFormatosImpresos || !h.AccesoProgramaAutorizado ||
        !h.AccesoProgramaAutorizado(Servicios().UsuarioActual,
                                    QStringLiteral("Configuración de Impresos"))) {
        return;
    }
    // The code is looked for in order: the control's KeyValue property, the data of the chosen
    // combo entry, that entry's text, or the text of a line edit. If all are empty the editor
    // still opens, with an empty code.
    QString codigo = GetValorPropiedad(activo, QStringLiteral("KeyValue")).toString();
    if (codigo.isEmpty()) {
        if (auto *lista = qobject_cast<QComboBox *>(activo))
            codigo = lista->currentData().isValid() ? lista->currentData().toString()
                                                    : lista->currentText();
        else if (auto *edit = qobject_cast<QLineEdit *>(activo))
            codigo = edit->text();
    }
    h.EditorFormatosImpresos(codigo);
}

// Ctrl+Q: the drill-down from the grid's selected field or the data-aware edit's field; the
// form closes after it unless it is an MDI child.
void abrirRelacionado(QWidget &formulario, QWidget *activo)
{
    plat::Field *campo = nullptr;
    if (auto *rejilla = qobject_cast<TOKTDBGrid *>(activo))
        campo = campoSeleccionado(*rejilla);
    else if (auto *dbEdit = dynamic_cast<plat::DBEdit *>(activo))
        campo = dbEdit->Field();
    const auto &abrir = HerramientasTeclas().AbrirRegistroRelacionado;
    if (!campo || !abrir)
        return;
    // The form closes only when the tool reports that it opened something. The parent test keeps a
    // form inside an MDI sub-window open.
    if (abrir(*campo, formulario) && !qobject_cast<QMdiSubWindow *>(formulario.parentWidget()))
        formulario.close();
}

// Ctrl+F5: "Agregar" switches between adding and adding with duplication.
void alternarAgregar(QWidget &formulario)
{
    auto *agregar =
        qobject_cast<QAction *>(elementoFormulario(formulario, QStringLiteral("Agregar")));
    if (!agregar)
        return;
    // The action's own tick holds the mode, with no variable beside it. The first press ticks it
    // and shows "&Agregar con Duplicación"; the next one clears it and restores "&Agregar".
    agregar->setCheckable(true);
    agregar->setChecked(!agregar->isChecked());
    agregar->setText(agregar->isChecked() ? QStringLiteral("&Agregar con Duplicación")
                                          : QStringLiteral("&Agregar"));
}

void actualizarBuffer(QString &buffer, int codigo, Qt::KeyboardModifiers Shift)
{
    // The whole buffer is dropped when it has passed the limit, before the new key is added. It
    // can therefore reach 10001 characters and then starts again from one.
    if (buffer.size() > kLongitudMaximaBuffer)
        buffer.clear();
    // A key pressed with any modifier, Shift included, or with a code outside 40 to 122 only marks
    // the end of a word. The letter A (65) is stored as "A", while Space (32) or Ctrl+T is stored
    // as "|".
    const bool separador = modificadores(Shift) != Qt::NoModifier || codigo < 40 || codigo > 122;
    buffer += separador ? QChar(u'|') : QChar(codigo);
    // Keeps runs of separators down to one, so pressing Ctrl and then T after a word adds a single
    // "|". The lookup of the word before the last separator in insertarTextoAlmacenado relies on
    // this.
    while (buffer.contains(QLatin1String("||")))
        buffer.replace(QLatin1String("||"), QLatin1String("|"));
}

} // namespace teclas_estandar

int CodigoTeclaVirtual(int Key, Qt::KeyboardModifiers Shift)
{
    // Qt gives the digits of the pad and of the main row the same key, and only this flag tells
    // them apart. The 5 of the main row keeps its value 53, while that of the pad gives 96 + 5 =
    // 101.
    const bool teclado = Shift.testFlag(Qt::KeypadModifier);
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        return teclado ? 96 + (Key - Qt::Key_0) : Key;
    if (Key >= Qt::Key_A && Key <= Qt::Key_Z)
        return Key;
    // The function keys follow each other in both numberings, so an offset is enough: F5 gives 112
    // + 4 = 116.
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return 112 + (Key - Qt::Key_F1);
    if (teclado) {
        switch (Key) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        // The pad's decimal key may arrive as a period or a comma, depending on the keyboard
        // layout. Both give the same code, which is what FormKeyPressStandard and procesar look
        // for.
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return kTeclaDecimalTecladoNumerico;
        case Qt::Key_Slash:
            return 111;
        // Pad keys not listed here, such as its Enter or its arrows, go on to the general table
        // below.
        default:
            break;
        }
    }
    switch (Key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Print:
        return 44;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Help:
        return 47;
    default:
        // Shared by all keys without an entry; actualizarBuffer treats it as a separator because
        // it is above 122.
        return 255;
    }
}

HerramientasTeclasEstandar &HerramientasTeclas()
{
    // The user's rights come from the general data module while it exists; the
    // tools of other units are installed by them.
    static HerramientasTeclasEstandar herramientas = [] {
        HerramientasTeclasEstandar h;
        h.PuedeConfigurarControlesNoVisibles = [] {
            // The instance is asked for on each call and not kept, since the module may not exist
            // yet or any more. Without it, or without a current user, the answer is no.
            AccesoUsuarios *accesos = AccesoUsuarios::Instancia();
            return accesos && !Servicios().UsuarioActual.isEmpty() &&
                   accesos->EsUsuarioConfigurador(Servicios().UsuarioActual,
                                                  QStringLiteral("Silencio"));
        };
        h.AccesoProgramaAutorizado = [](const QString &Usuario, const QString &Programa) {
            AccesoUsuarios *accesos = AccesoUsuarios::Instancia();
            return accesos && accesos->AccesoProgramaAutorizado(Usuario, Programa);
        };
        h.InicializaCampoControl = [](QWidget &Control) {
            DatosUtilidadesCampos::InicializaCampoControl(Control);
        };
        return h;
    }();
    return herramientas;
}

QColor AzulMarinoLegible()
{
    const QColor navy(0, 0, 128);
    // The installed tool may replace the navy with a more suitable colour; without it the plain
    // navy is used.
    if (const auto &mejor = HerramientasTeclas().GetBetterColor)
        return mejor(navy);
    return navy;
}

// --- The standard handlers -------------------------------------------------------------------

void TfGENEINIC::FormKeyDownStandard(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift,
                                     const QString &, const QString &)
{
    using namespace teclas_estandar;
    // Key is both input and output: changing it to Tab makes procesar send a Tab instead. The
    // actions below leave it alone, so a key that ran one can still reach the control afterwards.
    auto *formulario = qobject_cast<QWidget *>(Sender);
    if (!formulario)
        return;
    QWidget *activo = controlActivo(*formulario);
    const Qt::KeyboardModifiers mods = modificadores(Shift);
    const bool sinMods = mods == Qt::NoModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlAlt = mods == (Qt::ControlModifier | Qt::AltModifier);
    auto *rejilla = qobject_cast<TOKTDBGrid *>(activo);

    // 1. The key buffer (never what is typed into a masked entry) and the last key.
    const int codigo = CodigoTeclaVirtual(Key, Shift);
    // Tests the widget with the real focus and not activo: for a masked cell editor inside a grid,
    // activo would be the grid and the typed characters would be recorded.
    if (!esEditEnmascarado(formulario->focusWidget()))
        actualizarBuffer(BufferFormKeyDown, codigo, Shift);
    // Recorded even for masked entries, because FormKeyPressStandard needs it to recognise the
    // pad's decimal key.
    Servicios().UltimaTeclaPulsada = codigo;

    // 2. Enter moves on, outside memos.
    if (Servicios().IntroSiguienteControl && sinMods &&
        (Key == Qt::Key_Return || Key == Qt::Key_Enter) && !esMemo(activo)) {
        Key = Qt::Key_Tab;
    }

    // 3. The actions, each on its own condition.
    const int tecla = Key;
    if (tecla == Qt::Key_F5 && ctrl)
        intentar([&] { alternarAgregar(*formulario); });
    // The modifiers are compared exactly, which keeps the three uses of F5 apart: plain adds, Ctrl
    // switches the adding mode and Shift repeats a value.
    if (tecla == Qt::Key_F5 && mods == Qt::ShiftModifier && rejilla &&
        esEditable(rejilla->DataSet()) && HerramientasTeclas().DuplicarValorUltimo) {
        intentar([&] {
            if (plat::Field *campo = campoSeleccionado(*rejilla))
                HerramientasTeclas().DuplicarValorUltimo(*rejilla->DataSet(), campo->FieldName());
        });
    }
    if (tecla == Qt::Key_C && ctrlAlt && rejilla && rejilla->DataSet() &&
        HerramientasTeclas().CopiarRegistroAlBuffer) {
        intentar([&] { HerramientasTeclas().CopiarRegistroAlBuffer(*rejilla->DataSet()); });
    }
    // Pasting needs a data set already being edited, whereas copying above works in any state,
    // since it is only given the record to read from.
    if (tecla == Qt::Key_V && ctrlAlt && rejilla && esEditable(rejilla->DataSet()) &&
        HerramientasTeclas().PegarRegistroDelBuffer) {
        intentar([&] {
            HerramientasTeclas().PegarRegistroDelBuffer(*rejilla->DataSet(),
                                                        QStringLiteral("SinIndices"));
        });
    }
    if (tecla == Qt::Key_L && ctrl && activo &&
        (rejilla || qobject_cast<QTableWidget *>(activo) || esMemo(activo))) {
        intentar([&] { elegirFuente(activo); });
    }
    if (tecla == Qt::Key_Z && ctrl && HerramientasTeclas().VisualizarCamposRegistro) {
        intentar([&] {
            if (plat::DataSet *ds = conjuntoRegistro(*formulario, activo))
                HerramientasTeclas().VisualizarCamposRegistro(*ds);
        });
    }
    // The pad flag is read from Shift because mods no longer has it; the plus of the main keyboard
    // does not run this.
    if (tecla == Qt::Key_Plus && ctrl && Shift.testFlag(Qt::KeypadModifier) &&
        HerramientasTeclas().VisualizarCamposUsuarioRegistro) {
        intentar([&] { HerramientasTeclas().VisualizarCamposUsuarioRegistro(*formulario); });
    }
    if (tecla == Qt::Key_R && ctrl && HerramientasTeclas().VisualizarResponsabilidadDocumental) {
        intentar([&] {
            plat::DataSet *ds = nullptr;
            // A focused grid gives its data set in whatever state it is. Without one, DataSource1
            // serves only while it is browsing, so a record being edited is left out.
            if (rejilla) {
                ds = rejilla->DataSet();
            } else if (plat::DataSet *d = conjuntoDataSource1(*formulario);
                       d && d->State() == plat::DataSetState::Browse) {
                ds = d;
            }
            if (ds)
                HerramientasTeclas().VisualizarResponsabilidadDocumental(*ds);
        });
    }
    if (tecla == Qt::Key_G && ctrl && rejilla && HerramientasTeclas().RedimensionarDBGrid)
        intentar([&] { HerramientasTeclas().RedimensionarDBGrid(*rejilla); });
    if (tecla == Qt::Key_H && ctrl && rejilla)
        intentar([&] { rejilla->Columns().Clear(); });
    if (tecla == Qt::Key_F2 && sinMods)
        intentar([&] { teclaF2(*formulario, activo); });
    if (tecla == Qt::Key_B && ctrl) {
        intentar([&] {
            if (auto *boton = qobject_cast<QAbstractButton *>(
                    elementoFormulario(*formulario, QStringLiteral("pbBuscar_BusquedaEspecial")))) {
                // A click from code does nothing while the button is disabled, so the key respects
                // the button's state.
                boton->click();
            }
        });
    }
    if (tecla == Qt::Key_I && ctrl && activo && HerramientasTeclas().InicializaCampoControl)
        intentar([&] { HerramientasTeclas().InicializaCampoControl(*activo); });
    if (tecla == Qt::Key_S && ctrl && rejilla) {
        intentar([&] {
            // The options are read, one flag is flipped and the whole set is written back, so the
            // grid's other options are kept.
            OpcionesRejilla opciones = rejilla->Options();
            opciones.setFlag(OpcionRejilla::MultiSeleccion,
                             !opciones.testFlag(OpcionRejilla::MultiSeleccion));
            rejilla->SetOptions(opciones);
        });
    }
    if (tecla == Qt::Key_T && ctrl)
        intentar([&] { insertarTextoAlmacenado(activo, BufferFormKeyDown); });
    if (tecla == Qt::Key_F8 && sinMods && Servicios().ModoAdministradorActivado)
        intentar([&] { marcarControlNoVisible(*this, *formulario); });
    if (tecla == Qt::Key_F3 && sinMods) {
        intentar([&] {
            // F3 only moves the focus to the button and does not press it. pbGrabar is tried when
            // the form has no pbAceptar.
            QObject *boton = elementoFormulario(*formulario, QStringLiteral("pbAceptar"));
            if (!boton)
                boton = elementoFormulario(*formulario, QStringLiteral("pbGrabar"));
            if (auto *w = qobject_cast<QWidget *>(boton))
                w->setFocus(Qt::ShortcutFocusReason);
        });
    }
    if (tecla == Qt::Key_F5 && sinMods)
        intentar([&] { llamarMetodo(*formulario, QStringLiteral("AgregarClick")); });
    if (tecla == Qt::Key_F6 && sinMods)
        intentar([&] { llamarMetodo(*formulario, QStringLiteral("Eliminar1Click")); });
    if (tecla == Qt::Key_F7 && sinMods && HerramientasTeclas().AlternarDictado)
        intentar([&] { HerramientasTeclas().AlternarDictado(activo); });
    if (tecla == Qt::Key_F10 && sinMods) {
        intentar([&] {
            if (auto *menu = formulario->findChild<QMenuBar *>()) {
                const QList<QAction *> elementos = menu->actions();
                // Searches the top-level menus in order and stops at the first entry triggered, so
                // F10 runs one action at most.
                for (QAction *elemento : elementos) {
                    if (EjecutarShortCutMenu(elemento, QKeySequence(Qt::Key_F10)))
                        break;
                }
            }
        });
    }
    if (tecla == Qt::Key_F11 && sinMods)
        intentar([&] { llamarMetodo(*formulario, QStringLiteral("Buscar1Click")); });
    if (tecla == Qt::Key_F12 && sinMods)
        intentar([&] { llamarMetodo(*formulario, QStringLiteral("FiltrarRegistros1Click")); });
    if (tecla == Qt::Key_Escape && sinMods)
        intentar([&] { llamarMetodo(*formulario, QStringLiteral("pbCancelarClick")); });
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && ctrl && rejilla) {
        intentar([&] {
            // The method's name is built from the grid's: a grid called Rejilla1 calls
            // "Rejilla1EditButtonClick" and passes itself as the argument.
            llamarMetodo(*formulario, rejilla->Name() + QStringLiteral("EditButtonClick"), rejilla);
        });
    }
    if (tecla == Qt::Key_M && ctrl && HerramientasTeclas().AccesoMensajeriaInterna)
        intentar([&] { HerramientasTeclas().AccesoMensajeriaInterna(QString()); });
    // Unlike the cancel call above, this accepts Escape with any modifiers. It also happens when
    // that call failed, since intentar drops its errors.
    if (tecla == Qt::Key_Escape)
        Servicios().ListadoCancelado = true;
    if (tecla == Qt::Key_P && ctrl && activo &&
        nombreControl(activo).compare(QLatin1String("EditFormatoImpreso"), Qt::CaseInsensitive) ==
            0) {
        intentar([&] { abrirEditorImpresos(activo); });
    }
    if (tecla == Qt::Key_A && ctrl && HerramientasTeclas().VisualizarHistorialRegistroAccesos) {
        intentar([&] {
            if (plat::DataSet *ds = conjuntoRegistro(*formulario, activo))
                HerramientasTeclas().VisualizarHistorialRegistroAccesos(*ds);
        });
    }
    if (tecla == Qt::Key_D && ctrl) {
        intentar([&] {
            // The method is called only if the form has the menu element, which it receives as its
            // argument.
            if (QObject *elemento =
                    elementoFormulario(*formulario, QStringLiteral("DocumentacionElectronica1"))) {
                llamarMetodo(*formulario, QStringLiteral("DocumentacionElectronica1Click"),
                             elemento);
            }
        });
    }
    // This may close the form, and nothing after it in this method uses the form. The caller,
    // procesar, checks for itself whether its objects still exist.
    if (tecla == Qt::Key_Q && ctrl && activo)
        intentar([&] { abrirRelacionado(*formulario, activo); });
}

// Runs after FormKeyDownStandard for the same press and relies on the UltimaTeclaPulsada set
// there. The character is the result: a null one means the press was dealt with here, and a
// different one is sent in place of the original.
void TfGENEINIC::FormKeyPressStandard(QObject *Sender, QChar &Key, const QString &, const QString &)
{
    using namespace teclas_estandar;
    auto *formulario = qobject_cast<QWidget *>(Sender);
    if (!formulario)
        return;
    QWidget *activo = controlActivo(*formulario);
    auto *rejilla = qobject_cast<TOKTDBGrid *>(activo);

    if (Key == QChar(u'\r') && Servicios().IntroSiguienteControl) {
        if (rejilla || qobject_cast<QTableWidget *>(activo)) {
            // In a grid or table the Tab goes to the control itself, so it can move between cells.
            // Elsewhere the character is cleared and the focus is moved here; a memo keeps its
            // Enter.
            Key = QChar(u'\t');
        } else if (!esMemo(activo)) {
            Key = QChar();
            AccesoFoco::siguiente(*formulario);
        }
    }

    if (Key == QChar(u'.') && Servicios().UltimaTeclaPulsada == kTeclaDecimalTecladoNumerico) {
        // A time column of a grid takes ":" whatever the user's setting is. Elsewhere the pad's
        // point becomes a comma, unless DesactivarPuntoPorComaDecimal keeps it as it is. The point
        // of the main keyboard is not touched.
        const bool hora = rejilla && esCampoHora(campoSeleccionado(*rejilla));
        // The user's setting, read as each form was configured (ConfigurarForm).
        if (!DesactivarPuntoPorComaDecimal && !hora)
            Key = QChar(u',');
        if (Key == QChar(u'.') && hora)
            Key = QChar(u':');
    }
}

bool TfGENEINIC::EjecutarShortCutMenu(QAction *Item, const QKeySequence &Atajo)
{
    if (!Item)
        return false;
    // An entry with the shortcut that is disabled or hidden is passed over, and the search goes on
    // through its submenu and then its neighbours.
    if (Item->shortcut() == Atajo && Item->isEnabled() && Item->isVisible()) {
        Item->trigger();
        return true;
    }
    if (QMenu *submenu = Item->menu()) {
        const QList<QAction *> elementos = submenu->actions();
        for (QAction *elemento : elementos) {
            // Goes down each submenu before the next entry, and the first entry triggered ends the
            // search at every level.
            if (EjecutarShortCutMenu(elemento, Atajo))
                return true;
        }
    }
    return false;
}

// --- The key preview ---------------------------------------------------------------------------

VistaPreviaTeclas::VistaPreviaTeclas(QWidget &Formulario)
    : QObject(&Formulario)
    , m_formulario(Formulario)
{
    setObjectName(QStringLiteral("VistaPreviaTeclas"));
    // The handler can be replaced per form. This default looks up the services form at each key,
    // so without one the keys go on unchanged.
    OnKeyDown = [](QWidget &formulario, int &Key, Qt::KeyboardModifiers Shift) {
        if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
            servicios->FormKeyDownStandard(&formulario, Key, Shift);
    };
    OnKeyPress = [](QWidget &formulario, QChar &Key) {
        if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
            servicios->FormKeyPressStandard(&formulario, Key);
    };
    // Keys go to the focused control first; an application filter sees them on their way there.
    QCoreApplication::instance()->installEventFilter(this);
}

VistaPreviaTeclas::~VistaPreviaTeclas()
{
    // The application object may already be gone when a form is destroyed late, hence the test.
    if (QCoreApplication *aplicacion = QCoreApplication::instance())
        aplicacion->removeEventFilter(this);
}

VistaPreviaTeclas &VistaPreviaTeclas::De(QWidget &Formulario)
{
    // Only direct children are searched, so the preview of a form nested in this one is not taken
    // for its own. Using De keeps one preview per form; a second would run the actions of a key
    // twice.
    if (auto *vista =
            Formulario.findChild<VistaPreviaTeclas *>(QString(), Qt::FindDirectChildrenOnly)) {
        return *vista;
    }
    return *new VistaPreviaTeclas(Formulario); // the form owns it
}

bool VistaPreviaTeclas::eventFilter(QObject *watched, QEvent *event)
{
    // While reenviar is delivering a replacement key it passes through here untouched; otherwise
    // it would be processed again and, for instance, run the handlers twice.
    if (m_reenviando || event->type() != QEvent::KeyPress)
        return false;
    // Only the key's first receiver, the form's focused control (or the form without one): a key
    // a control ignores passes on to its parents, and must not be handled again there. The
    // receiver is known by its address alone: this filter sees the objects of every library,
    // some of them built without type information (the web engine's items), and some in the
    // middle of their destruction, so nothing is asked of an object that is not that control.
    QWidget *foco = m_formulario.focusWidget();
    QWidget *receptor = foco ? foco : &m_formulario;
    if (watched != receptor)
        return false;
    // The form may still remember a focused child that now sits in another window. isAncestorOf
    // requires both to be in the same one, so such a key is left alone.
    if (receptor != &m_formulario && !m_formulario.isAncestorOf(receptor))
        return false;
    // Exceptions must not pass through Qt's event delivery, so they are reported here. The key
    // then counts as handled and does not reach the control.
    try {
        return procesar(*receptor, *static_cast<QKeyEvent *>(event));
    } catch (const std::exception &error) {
        plat::reportUnhandled(error, &m_formulario);
    } catch (...) {
        plat::reportUnhandled(plat::Error(QStringLiteral("Error desconocido.")), &m_formulario);
    }
    return true;
}

bool VistaPreviaTeclas::procesar(QWidget &receptor, QKeyEvent &tecla)
{
    // A handler may close the form, which owns this object, or destroy the control. Both are
    // watched and tested after each handler, before a member or the control is used again.
    QPointer<VistaPreviaTeclas> vivo(this);
    QPointer<QWidget> control(&receptor);
    const int original = tecla.key();
    int key = original;
    const Qt::KeyboardModifiers shift = tecla.modifiers();
    if (OnKeyDown)
        OnKeyDown(m_formulario, key, shift);
    // A handler that sets the key to 0 consumes the press, and OnKeyPress is not called.
    if (!vivo || !control || key == 0)
        return true;

    // The numeric pad's decimal key is the key of "." whatever the keyboard's layout types.
    QString texto = tecla.text();
    if (CodigoTeclaVirtual(original, shift) == kTeclaDecimalTecladoNumerico)
        texto = QStringLiteral(".");
    // Only a text of exactly one character goes through OnKeyPress. Keys without text, such as the
    // arrows, keep a null character and skip it.
    QChar caracter = texto.size() == 1 ? texto.at(0) : QChar();
    const QChar antes = caracter;
    if (!caracter.isNull() && OnKeyPress)
        OnKeyPress(m_formulario, caracter);
    if (!vivo || !control)
        return true;
    // Comes before the Tab test. For Enter outside grids the key is already Tab and
    // FormKeyPressStandard has moved the focus itself; sending a Tab as well would move it twice.
    if (!antes.isNull() && caracter.isNull())
        return true; // swallowed
    // True only when a handler made the Tab: either the key was changed or the character was. A
    // Tab the user pressed is not sent again and goes on as it is.
    const bool aTab = (key == Qt::Key_Tab && original != Qt::Key_Tab) ||
                      (caracter == QChar(u'\t') && antes != QChar(u'\t'));
    if (aTab) {
        reenviar(*control, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        return true;
    }
    // Compared with the event's own text, not with antes, so the pad key is corrected even if no
    // handler changed it. If the layout types "," and the character stays ".", a "." is sent. If
    // it becomes ",", the replacement also gets the comma's key code.
    if (QString(caracter) != tecla.text() && !caracter.isNull()) {
        const int nuevaTecla = caracter == QChar(u',')   ? int(Qt::Key_Comma)
                               : caracter == QChar(u':') ? int(Qt::Key_Colon)
                                                         : key;
        reenviar(*control, nuevaTecla, shift, QString(caracter));
        return true;
    }
    // Nothing was changed, so the original event goes on to the control.
    return false;
}

void VistaPreviaTeclas::reenviar(QWidget &receptor, int key, Qt::KeyboardModifiers shift,
                                 const QString &texto)
{
    QKeyEvent nueva(QEvent::KeyPress, key, shift, texto);
    const QScopedValueRollback<bool> reenviando(m_reenviando, true);
    // sendEvent delivers before it returns, so an event on the stack is enough and the flag set
    // above covers the whole delivery.
    QCoreApplication::sendEvent(&receptor, &nueva);
}
