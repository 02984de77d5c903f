#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;
class TOKTDBGrid;
namespace plat {
class DataSet;
class Field;
} // namespace plat

// The suite's standard keyboard (TfGENEINIC::FormKeyDownStandard and FormKeyPressStandard).
//
// Keys are Qt key codes with the Qt modifiers; the numeric pad is Qt::KeypadModifier. A form
// sees its keys before its controls through VistaPreviaTeclas (the form's key preview), which
// runs the form's key-down handler, then its key-press handler on the key's character, and turns
// what they made of the key into what the control receives.

// The code the key buffer and UltimaTeclaPulsada keep for a key: the classic virtual-key code
// (letters 65-90, digits 48-57, the numeric pad's digits 96-105, its "*" 106, "+" 107, "-" 109,
// decimal key 110, "/" 111, F1-F24 112-135, Enter 13, Esc 27, space 32, the arrows 37-40, Insert
// 45, Delete 46, ...), 255 for a key that has none of these.
int CodigoTeclaVirtual(int Key, Qt::KeyboardModifiers Shift);
inline constexpr int kTeclaDecimalTecladoNumerico = 110;

// The tools that the standard keys open, each built by another unit of the framework. Each is
// replaceable and does nothing (or answers its default) until its unit installs it; tests
// install their own. Reached through HerramientasTeclas().
struct HerramientasTeclasEstandar
{
    // Whether the signed-on user may add to the hidden-control list in administrator mode (a
    // configurator or an administrator). False until installed.
    std::function<bool()> PuedeConfigurarControlesNoVisibles;
    // Whether the user may open a program by its caption (F-keys' rights checks). False until
    // installed.
    std::function<bool(const QString &Usuario, const QString &Programa)> AccesoProgramaAutorizado;

    // Shift+F5: the selected field of the grid's editable data set takes the value it has in the
    // last record.
    std::function<void(plat::DataSet &DataSet, const QString &NombreCampo)> DuplicarValorUltimo;
    // Ctrl+Alt+C and Ctrl+Alt+V: the current record copied, and pasted without its key fields
    // (Opciones "SinIndices").
    std::function<void(plat::DataSet &DataSet)> CopiarRegistroAlBuffer;
    std::function<void(plat::DataSet &DataSet, const QString &Opciones)> PegarRegistroDelBuffer;
    // Ctrl+L: the font dialog preset with Actual; the chosen font, or none when cancelled.
    std::function<std::optional<QFont>(const QFont &Actual)> DialogoFuente;
    // Ctrl+L on a grid: the colour of its titles, made readable on the theme (navy asked).
    std::function<QColor(const QColor &Color)> GetBetterColor;
    // Ctrl+Z and Ctrl+A: the fields and the access history of the record data set's current
    // record.
    std::function<void(plat::DataSet &DataSet)> VisualizarCamposRegistro;
    std::function<void(plat::DataSet &DataSet)> VisualizarHistorialRegistroAccesos;
    // Ctrl with the numeric pad's "+": the user fields of the form's current record.
    std::function<void(QWidget &Formulario)> VisualizarCamposUsuarioRegistro;
    // Ctrl+R: the document responsibility of the data set's current record.
    std::function<void(plat::DataSet &DataSet)> VisualizarResponsabilidadDocumental;
    // Ctrl+G: the grid's column widths fitted to their contents.
    std::function<void(TOKTDBGrid &Rejilla)> RedimensionarDBGrid;
    // F2 on a numeric field: the calculator started from Valor; its result, or none.
    std::function<std::optional<double>(double Valor)> Calculadora;
    // F2 on an edit of a form without BuscarDatosDBEdit: the standard double-click search.
    std::function<void(QWidget &Control)> BusquedaDobleClic;
    // Ctrl+I: the control's field initialised.
    std::function<void(QWidget &Control)> InicializaCampoControl;
    // Ctrl+T: the stored text of a code (table TEXTO); empty when none.
    std::function<QString(const QString &Codigo)> GetTextoFromTEXTO;
    // F7: dictation into the control started or stopped.
    std::function<void(QWidget *Control)> AlternarDictado;
    // Ctrl+M: the internal messaging.
    std::function<void(const QString &Opciones)> AccesoMensajeriaInterna;
    // Ctrl+P on "EditFormatoImpreso": the print-format editor opened on the format's code (the
    // rights check is made before).
    std::function<void(const QString &CodigoImpreso)> EditorFormatosImpresos;
    // Ctrl+Q: the drill-down into the record a field refers to; true when it was opened (the
    // calling form then closes unless it is an MDI child).
    std::function<bool(plat::Field &Campo, QWidget &Formulario)> AbrirRegistroRelacionado;
    // The main menu's "Consultar a la IA": the AI assistant opened with an attached file (none
    // from the menu) and the origin of the question ("General" from the menu).
    std::function<void(const QString &Archivo, const QString &Origen)> ConsultarIA;
};
HerramientasTeclasEstandar &HerramientasTeclas();

// The navy of titles and names (0, 0, 128), made readable on the look through the installed
// GetBetterColor; plain navy without it.
QColor AzulMarinoLegible();

// The key preview of a form: an event filter that sees every key pressed in the form's controls
// before they do. For each key it runs OnKeyDown (with the key code, which it may change: 0
// consumes the key), then, when the key types a character, OnKeyPress (which may change the
// character; a null character swallows it). A key that became Tab reaches the control as Tab (a
// grid moves to its next cell); a changed character reaches the control as that character.
// Both handlers default to the services form's standard ones. What a handler raises goes to the
// global exception handler; the key is then consumed.
class VistaPreviaTeclas : public QObject
{
    Q_OBJECT

public:
    using TeclaAbajo = std::function<void(QWidget &Formulario, int &Key, Qt::KeyboardModifiers)>;
    using TeclaPulsada = std::function<void(QWidget &Formulario, QChar &Key)>;

    // Installs itself for Formulario, which owns it (as a Qt child).
    explicit VistaPreviaTeclas(QWidget &Formulario);
    ~VistaPreviaTeclas() override;

    // The form's key preview, made the first time (KeyPreview on).
    static VistaPreviaTeclas &De(QWidget &Formulario);

    TeclaAbajo OnKeyDown;
    TeclaPulsada OnKeyPress;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool procesar(QWidget &receptor, QKeyEvent &tecla);
    void reenviar(QWidget &receptor, int key, Qt::KeyboardModifiers shift, const QString &texto);

    QWidget &m_formulario;
    bool m_reenviando = false;
};
