#pragma once

#include "common/servicios_aplicacion.h"

#include <QString>
#include <Qt>

class QAbstractItemView;
class QChar;
class QColor;
class QObject;
class QStatusBar;
namespace plat {
class Component;
} // namespace plat

// What a form of the framework asks of the services form while it is built and used: the
// configuration passes, the standard keys, the refresh of its tables and its status line, on top
// of the application's services. The services form (TfGENEINIC, geneinic.h) is the one
// implementation; a form reaches it through MarcoInstalado() or Marco() and so needs nothing else
// of the services form's header.
class MarcoFormularios : public ServiciosAplicacion
{
public:
    using ServiciosAplicacion::GetBetterColor;
    // GetBetterColor for a Qt colour (tema_servicios.cpp).
    virtual QColor GetBetterColor(const QColor &Color) = 0;

    // Form configuration (configuracion_formularios.cpp). Every form and data module passes
    // through ConfigurarForm as it is created; a data module is left as it is.
    virtual void ConfigurarForm(plat::Component &Sender, const QString &Opciones = QString()) = 0;
    // The closing step: the user's hidden controls, then the translation.
    virtual void ConfigurarFormFinal(plat::Component &Sender) = 0;
    // The aspect pass, the last step of a form's configuration (aspecto.cpp): classic fonts
    // ("MS Sans Serif") become the application font, designed text colours pass through
    // GetBetterColor, the form takes its panel colour, status-bar panels are painted in it, and in
    // the themed mode read-only controls take the read-only colour and buttons and menus the
    // theme's icons. The controls are the widgets the form owns as components and the widgets
    // drawn on it.
    virtual void ConfigurarAspecto(plat::Component &Sender) = 0;
    // Scales a form designed at 96 DPI to the screen scale (DPIEscala over DPIBaseEscala), in
    // the themed mode only and never a form owning a component named "QuickReport": the
    // position and size of every control its layouts do not place, and the point size of every
    // font it sets, the form's own included. Grids' classic fonts take the application font
    // first. DPI and UseFontScale are not read.
    virtual void EscalaFormulario(plat::Component &AForm, int DPI = 96,
                                  bool UseFontScale = true) = 0;

    // Standard keys (teclas_estandar.cpp).
    //
    // The key-down handling that every form runs from its key preview. Sender is the form; the
    // active control is the form's focused control (a grid while its cell is edited). Key is a
    // Qt key code and Shift the modifiers (the numeric pad is Qt::KeypadModifier; modifiers are
    // compared exactly, the pad's aside). The key buffer and UltimaTeclaPulsada are updated
    // first; Enter becomes Tab while IntroSiguienteControl is on, outside memos; then the
    // function keys call the form's published methods by name ("AgregarClick" F5,
    // "Eliminar1Click" F6, "Buscar1Click" F11, "FiltrarRegistros1Click" F12, "pbCancelarClick"
    // Esc, "BuscarDatosDBEdit" F2, the grid's name and "EditButtonClick" Ctrl+Enter,
    // "DocumentacionElectronica1Click" Ctrl+D; a missing method does nothing), Esc with any
    // modifiers sets ListadoCancelado, F8 in administrator mode adds the pointed control to
    // ListaControlesNoVisibles, and the Ctrl combinations open the tools of
    // HerramientasTeclas(). No error of an action leaves it: each is dropped, except the
    // messages named for F2, Ctrl+T and F8. Parametros and Opciones are not read.
    virtual void FormKeyDownStandard(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift,
                                     const QString &Parametros = QString(),
                                     const QString &Opciones = QString()) = 0;
    // The key-press handling: Enter (#13) while IntroSiguienteControl is on becomes Tab (#9) on a
    // grid, and elsewhere, outside memos, is swallowed (null) and the focus moves to the form's
    // next control; the numeric pad's decimal key (UltimaTeclaPulsada 110) types "," unless
    // DesactivarPuntoPorComaDecimal is on, and ":" on an hour field of a grid. The main
    // keyboard's "." is never changed.
    virtual void FormKeyPressStandard(QObject *Sender, QChar &Key,
                                      const QString &Parametros = QString(),
                                      const QString &Opciones = QString()) = 0;

    // Re-reads every data set of Sender that is open in browse state (apertura_formulario.cpp),
    // under the hourglass cursor: a table closes and opens and returns to its record
    // (DatosPosicionesTabla::GetPosicion); another data set steps forward and back and returns to
    // its bookmark, or with Modo "Apertura/Cierre" is queried again (a plain data set) or closed
    // and opened. A table's failure, and any data set's failure to read its rows, propagates (the
    // cursor is restored); a bookmark that cannot be returned to is ignored.
    virtual void RefrescarTablasForm(plat::Component &Sender, const QString &Modo = QString()) = 0;
    // Shows a message in a status bar (servicios_estandar.cpp), whose panels are the labels it
    // holds as permanent widgets: they are all deleted first. In simple mode (the dynamic
    // property "SimplePanel" true) Mensaje is the bar's message; otherwise Mensaje is split at
    // "|": its first element always gets a panel, each following one until an element (the first
    // included) is empty. Texts are translated with Valores unless Opciones holds "SinTraducir"
    // (an empty Mensaje is never translated). The font is the application's, one point smaller
    // and scaled; pending events are processed so the text shows during long work.
    virtual void MensajeStatusBar(QStatusBar &StatusBar, const QString &Mensaje,
                                  const QString &Valores, const QString &Opciones) = 0;
    // A grid in the read-only colours (tema_servicios.cpp; Opciones holding "ReadOnly":
    // ColorSoloLectura, and ColorFijoSoloLectura for its headers in the themed mode) or in the
    // style's window and button-face colours.
    virtual void SetDBGridStyleColor(QAbstractItemView &DBGrid, const QString &Opciones) = 0;
};

// The services form as the forms' framework while it exists; nullptr before it is created and
// after it is freed.
MarcoFormularios *MarcoInstalado();
// The same; throws plat::FatalError with a Spanish message when the services form does not exist.
MarcoFormularios &Marco();
