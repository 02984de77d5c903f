/*
 * Shows one text field of a data set in a modal window, for reading or for editing. The editor is
 * tied to the field through a data link whose callbacks load the text, refresh the read-only state
 * and write the text back. It remembers the text as last read and whether it can give that text
 * back unchanged; if it can't, the editor is read-only and the field is not written. The window is
 * one shared instance, so each showing binds the editor, runs the dialog, takes the result if
 * editing, and unbinds it again.
 */
#include "busqueda/visor_memo.h"

#include "busqueda/entradas_busqueda.h"
#include "common/escala_pantalla.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/data_source.h"
#include "datamodule/busquedas_registros.h"
#include "datamodule/textos_idioma.h"
#include "services/marco_formularios.h"
#include "services/teclas_estandar.h"

#include "base/exception_guard.h"
#include "base/presenter.h"
#include "dataset/field.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace visor_memo {

// Length of the longest line in UTF-16 units, breaks excluded: "ab\ncde" compares 2 and 3 and
// gives 3. An empty text gives 0.
qsizetype lineaMasLarga(const QString &Texto)
{
    qsizetype maxima = 0;
    qsizetype inicio = 0;
    for (;;) {
        const qsizetype fin = Texto.indexOf(u'\n', inicio);
        maxima = std::max(maxima, (fin < 0 ? Texto.size() : fin) - inicio);
        if (fin < 0)
            return maxima;
        inicio = fin + 1;
    }
}

// The text with every line longer than Maximo cut there and marked, for reading only.
QString lineasRecortadas(const QString &Texto, qsizetype Maximo)
{
    QStringList lineas;
    // The split keeps empty lines, so the line count does not change. With Maximo 3,
    // "abcdef\n\nxyz" becomes "abc [...]\n\nxyz": a line of exactly Maximo stays whole.
    for (const QStringView linea : QStringView(Texto).split(u'\n')) {
        lineas.append(linea.size() > Maximo
                          ? linea.left(Maximo).toString() + QStringLiteral(" [...]")
                          : linea.toString());
    }
    return lineas.join(u'\n');
}

} // namespace visor_memo

// --- DBMemo -------------------------------------------------------------------------------------

DBMemo::DBMemo(plat::Component *owner, QWidget *parent, const QString &name)
    : QPlainTextEdit(parent)
    , plat::Component(owner)
{
    if (!name.isEmpty()) {
        SetName(name);
        setObjectName(name);
    }
    setTabChangesFocus(false); // Tab is typed into the text
    m_link.OnDataChange = [this] { mostrar(); };
    m_link.OnEditingChange = [this] { aplicarSoloLectura(); };
    m_link.OnUpdateData = [this] { escribir(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Loading a field also emits textChanged; without m_mostrando that would count as typing
        // and put the row in edit.
        if (m_mostrando || isReadOnly())
            return;
        plat::guarded(
            [this] {
                // Marked before Edit is called because mostrar returns at once while the link is
                // modified: a data change reported during Edit then can't replace what was just
                // typed.
                m_link.SetModified(true);
                if (!m_link.Editing() && (!m_link.Field() || !m_link.Edit())) {
                    // The row cannot be edited now: the field's value stays shown.
                    m_link.SetModified(false);
                    // Cleared so that mostrar does not take its shortcut for an unchanged text and
                    // really reloads the editor.
                    m_original.clear();
                    mostrar();
                }
            },
            this);
    });
}

void DBMemo::SetReadOnly(bool value)
{
    m_soloLectura = value;
    aplicarSoloLectura();
}

// Typing needs all of these at once: the owner allows it, the text survives the round trip, and
// there is a field that is not read-only itself. It has to run again whenever one of them changes.
void DBMemo::aplicarSoloLectura()
{
    const plat::Field *campo = m_link.Field();
    setReadOnly(m_soloLectura || !m_representable || !campo || campo->ReadOnly());
}

QString DBMemo::textoDelEditor() const
{
    // The raw text keeps every character as typed (plain text would turn no-break spaces into
    // blanks); its paragraphs are separated by the paragraph separator.
    QString texto = document()->toRawText();
    // Separators become "\n" first and only then "\r\n", so two paragraphs "a" and "b" come back
    // as "a\r\nb" for a CRLF field and "a\nb" otherwise.
    texto.replace(QChar::ParagraphSeparator, u'\n');
    if (m_crlf)
        texto.replace(u'\n', QStringLiteral("\r\n"));
    return texto;
}

QString DBMemo::Texto() const
{
    // A text shown cut or altered is answered from the copy read from the field, so a caller never
    // receives the " [...]" marks.
    return m_representable ? textoDelEditor() : m_original;
}

void DBMemo::mostrar()
{
    if (m_link.Modified())
        return; // what the user is typing stays
    const plat::Field *campo = m_link.Field();
    const QString texto = campo && !campo->IsNull() ? campo->AsString() : QString();
    // The same text is not loaded again, since setPlainText would lose the cursor position and the
    // undo history. The exception is an empty field under a non-empty editor, as after a refused
    // edit, where the typed text must go.
    if (texto == m_original && !(texto.isEmpty() && !document()->isEmpty())) {
        aplicarSoloLectura();
        return;
    }
    m_original = texto;
    // A text without any break counts as CRLF, so the first break typed into it is stored as
    // "\r\n". Only a text whose breaks are all bare "\n" keeps that form.
    m_crlf = texto.contains(QStringLiteral("\r\n")) || !texto.contains(u'\n');
    const QString mostrado =
        m_crlf ? QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : texto;
    m_lineasRecortadas = visor_memo::lineaMasLarga(mostrado) > kLineaMaxima;
    m_mostrando = true;
    setPlainText(m_lineasRecortadas ? visor_memo::lineasRecortadas(mostrado, kLineaMaxima)
                                    : mostrado);
    m_mostrando = false;
    // The round trip decides whether editing is allowed. "a\r\nb\nc" is shown as three lines but
    // would come back as "a\r\nb\r\nc", which differs from the field, so it stays read-only.
    m_representable = !m_lineasRecortadas && textoDelEditor() == m_original;
    document()->setModified(false);
    aplicarSoloLectura();
}

void DBMemo::escribir()
{
    plat::Field *campo = m_link.Field();
    if (!campo || !m_representable)
        return;
    const QString anterior = m_original;
    // Set before the assignment so that a data change it reports finds the same text in mostrar
    // and leaves the editor alone. If the field refuses the value, the former text is restored and
    // the exception goes on to the caller.
    m_original = textoDelEditor();
    try {
        campo->SetAsString(m_original);
    } catch (...) {
        m_original = anterior;
        throw;
    }
}

// Trimming counts as typing: it goes through textChanged and may put the row in edit. With nothing
// to trim it therefore returns before touching the document.
void DBMemo::QuitarLineasVaciasFinales()
{
    if (isReadOnly())
        return;
    QTextDocument *documento = document();
    if (documento->blockCount() < 2 || documento->lastBlock().length() > 1)
        return;
    QTextCursor cursor(documento);
    cursor.beginEditBlock();
    // A block's length includes its separator, so 1 means an empty line. "a", "", "" loses two
    // lines and stops at "a"; a line holding a blank has length 2 and stays, and the first line is
    // not removed even when empty.
    while (documento->blockCount() > 1 && documento->lastBlock().length() <= 1) {
        cursor.movePosition(QTextCursor::End);
        cursor.deletePreviousChar();
    }
    cursor.endEditBlock();
}

void DBMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (m_onDblClick)
        plat::guarded([this] { m_onDblClick(*this); }, this);
}

// --- TfGENEVMEM ---------------------------------------------------------------------------------

TfGENEVMEM::TfGENEVMEM(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    SetName(QStringLiteral("fGENEVMEM"));
    setObjectName(QStringLiteral("fGENEVMEM"));
    setWindowTitle(QStringLiteral("Visor de Campos de Texto"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(ScaleValue(420), ScaleValue(94));
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    DataSource1 = new TOKTDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    Memo = new DBMemo(this, this, QStringLiteral("DBMemo"));
    Memo->SetOnDblClick([this](QWidget &) { BuscarDatosDBEdit(); });
    capa->addWidget(Memo);

    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        if (Key == Qt::Key_Escape) {
            Key = 0;
            reject();
            return;
        }
        // F2 counts with the keypad flag set, but not together with Shift, Ctrl or Alt.
        const bool teclaBusqueda = Key == Qt::Key_F2 && (Shift & ~Qt::KeypadModifier) == 0;
        if (MarcoFormularios *servicios = MarcoInstalado())
            servicios->FormKeyDownStandard(this, Key, Shift);
        // The search key has done its work: passed on, it would come back to the form (its
        // focus lost to the search window) and open a second search.
        if (teclaBusqueda)
            Key = 0;
    };
    teclas.OnKeyPress = [](QWidget &, QChar &) {};

    LoadedAll();
    if (MarcoFormularios *servicios = MarcoInstalado()) {
        servicios->ConfigurarForm(*this);
        servicios->AbrirTablasForm(*this);
    }
}

TfGENEVMEM::~TfGENEVMEM()
{
    // Detaches the memo while it and DataSource1 both still exist, before the base class
    // destructors run.
    Memo->SetDataSource(nullptr);
}

TfGENEVMEM &fGENEVMEM()
{
    // The pointer turns null if the window is destroyed, so the next call builds a new one instead
    // of returning a dangling reference.
    static QPointer<TfGENEVMEM> instancia;
    if (!instancia)
        instancia = new TfGENEVMEM(&plat::Component::Application());
    return *instancia;
}

void TfGENEVMEM::VisualizarAsignarCampoTexto(plat::DataSet &DataSet, const QString &Titulo,
                                             const QString &NombreCampo, QString &Texto,
                                             const QString &Opciones)
{
    mostrar(DataSet, Titulo, NombreCampo, true, Opciones);
    // No data source means mostrar gave up before binding, and Texto keeps the caller's value.
    // Otherwise the text is taken however the dialog was closed, Escape included, and it is read
    // before UpdateRecord so that a refused write does not lose it.
    if (Memo->DataSource()) {
        Texto = Memo->Texto();
        // The field receives the text as a data-aware memo gives it when it loses the focus.
        plat::guarded([this] { Memo->Link().UpdateRecord(); }, this);
    }
    desvincular();
}

void TfGENEVMEM::VisualizarCampoTexto(plat::DataSet &DataSet, const QString &Titulo,
                                      const QString &NombreCampo)
{
    mostrar(DataSet, Titulo, NombreCampo, false, QString());
    desvincular();
}

void TfGENEVMEM::mostrar(plat::DataSet &DataSet, const QString &Titulo, const QString &NombreCampo,
                         bool Edicion, const QString &Opciones)
{
    if (!DataSet.Active() || !DataSet.FindField(NombreCampo)) {
        MensajeAviso(QStringLiteral("No es posible mostrar el campo de texto ") + NombreCampo +
                     QStringLiteral(": no está entre los datos abiertos."));
        return;
    }
    QString titulo = Titulo;
    // With an application language set, the caller's Titulo is replaced by a translated one
    // followed by the field's name in parentheses.
    if (!Servicios().IdiomaAplicacion.isEmpty()) {
        titulo = DatosIdioma::GetMsgIdioma(Edicion ? QStringLiteral("Visualizar/Asignar Campo de "
                                                                    "Texto")
                                                   : QStringLiteral("Visor de Campo de Texto"),
                                           QString(), QString()) +
                 QStringLiteral(" (") +
                 DatosIdioma::GetMsgIdioma(AbreviarTexto(NombreCampo, 1), QString(), QString()) +
                 u')';
    }
    setWindowTitle(titulo);
    Memo->SetReadOnly(!Edicion);
    // The binding must come before the checks below: they read flags the memo sets when it loads
    // the field's text.
    DataSource1->SetDataSet(&DataSet);
    Memo->SetDataSource(DataSource1);
    Memo->SetDataField(NombreCampo);
    // Cut lines also make the text not representable, so this case is tested first to give the
    // more exact reason.
    if (Memo->LineasRecortadas()) {
        MensajeAviso(QStringLiteral("El texto del campo ") + NombreCampo +
                     QStringLiteral(" tiene líneas de más de ") +
                     QString::number(DBMemo::kLineaMaxima) +
                     QStringLiteral(" caracteres, que este visor muestra recortadas. Se muestra "
                                    "sólo para consulta y se conserva sin ningún cambio."));
    } else if (!Memo->Representable()) {
        MensajeAviso(QStringLiteral("El texto del campo ") + NombreCampo +
                     QStringLiteral(" tiene saltos de línea o caracteres de control que este "
                                    "visor no puede mostrar tal como están guardados. Se muestra "
                                    "sólo para consulta y se conserva sin ningún cambio."));
    }
    Memo->moveCursor(Opciones.contains(QLatin1String("CursorAlFinal")) ? QTextCursor::End
                                                                       : QTextCursor::Start);
    Memo->ensureCursorVisible();
    Memo->setFocus();
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->SetInternacionalizacion(*this, QString());
    plat::presenter().execModal(*this);
}

// Must follow each showing, as the window is reused. The modified mark goes first: while it is
// set, mostrar would keep the old text in the editor. The search settings are cleared too, so they
// last for one showing.
void TfGENEVMEM::desvincular()
{
    Memo->Link().SetModified(false);
    Memo->SetDataSource(nullptr);
    Memo->SetDataField(QString());
    Memo->SetReadOnly(false);
    DataSource1->SetDataSet(nullptr);
    DatosBusquedas.clear();
}

void TfGENEVMEM::done(int r)
{
    // Accepting, Escape and the close button all end here, so the text is trimmed before the
    // dialog returns and its caller reads it.
    plat::guarded([this] { Memo->QuitarLineasVaciasFinales(); }, this);
    QDialog::done(r);
}

void TfGENEVMEM::BuscarDatosDBEdit()
{
    if (DatosBusquedas.isEmpty() || Memo->isReadOnly())
        return;
    // The form is table;index;columns. "ARTI;2;Nombre" searches ARTI with index 2 and inserts
    // Nombre of the chosen row; "ARTI" alone uses index 0 and inserts the key itself.
    const QStringList partes = DatosBusquedas.split(u';');
    const QString tabla = partes.value(0);
    bool numero = false;
    int indice = partes.value(1).toInt(&numero);
    if (!numero)
        indice = 0;
    const QString columnas = partes.value(2);
    try {
        const QVariant resultado = BuscarDatos(tabla, indice, QString());
        if (resultado.isNull())
            return;
        const QString clave = VariantATexto(resultado);
        const QString valor =
            columnas.isEmpty()
                ? clave
                : VariantATexto(DatosBusquedas::MirarRegistroSinTabla(tabla, clave, columnas));
        // The double click that leads here has selected a word; moving to the end drops that
        // selection, so the value is appended instead of replacing it.
        Memo->moveCursor(QTextCursor::End);
        Memo->insertPlainText(valor + u'\n');
    } catch (const std::exception &) {
        // A lookup that fails adds nothing to the text.
    }
}
