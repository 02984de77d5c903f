/*
 * Runs a stored report from its own window: the definition is read, its SQL is built, and the
 * variables found in that SQL become edits. Names, labels, edits and the table of first places are
 * parallel lists, so one index means the same variable in each of them. A window is usable only
 * after FormCreate has returned true, which CrearVentanaInformeUsuario sees to before showing it.
 * Each run then checks the user again, validates the texts, opens a new query owned by a new
 * listing, and previews or prints that listing. Results travel as texts, an empty one meaning
 * success.
 */
#include "ejecutor_informes.h"

#include "ventanas_informes.h"

#include "almacen_informes.h"
#include "consultas_sql.h"
#include "ejecucion_informe.h"
#include "listado_informe.h"

#include "common/escala_pantalla.h"
#include "common/mensajes.h"
#include "common/numeros_fechas.h"
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/query.h"
#include "data/sesion_empresa.h"
#include "datamodule/acceso_usuarios.h"
#include "datamodule/configuracion_usuario.h"
#include "datamodule/parametros_sentencias.h"
#include "services/marco_formularios.h"
#include "services/teclas_estandar.h"

#include "base/clock.h"
#include "base/exception_guard.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "forms/controls.h"
#include "sql/connection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace ejecutor_informes {

// Doubles as a result code: pbListarClick compares against it to stay silent, because the
// validation has already warned about each wrong value.
const QString kValidacionIncorrecta = QStringLiteral("Error: Validación Incorrecta");
// Used alone when the query ends up inactive without an exception, and as the start of the message
// when there is a reason to add.
const QString kErrorConsulta = QStringLiteral("Error: No ha sido posible realizar la consulta SQL");

// Sizes at 96 DPI, scaled: rows and edits tall enough for a finger.
constexpr int kPasoFila = 40;
constexpr int kIzquierdaEtiqueta = 16;
constexpr int kAnchoEtiqueta = 170;
constexpr int kAnchoEdit = 220;
constexpr int kAltoEdit = 32;
constexpr int kAltoBoton = 44;
constexpr int kAnchoBoton = 120;
constexpr int kAnchoMinimo = 520;

// A QPointer turns null by itself when the window is destroyed, so closing a window needs no step
// to unregister it.
QPointer<TfGENEUINF> &ultimaVentana()
{
    static QPointer<TfGENEUINF> ventana;
    return ventana;
}

// A variable's name as its label shows it: without marks and line breaks, words apart.
QString tituloVariable(const QString &Variable)
{
    // The marks are removed wherever they stand, not just at the front, and before the words are
    // split.
    QString nombre = Variable;
    for (const QChar marca : {u'$', u'#', u'&', u'*', u'\r', u'\n'})
        nombre.remove(marca);
    return SepararPalabras(nombre);
}

} // namespace ejecutor_informes

// Shared by the opener and the form. It returns a reference because FormCreate also writes to it,
// replacing a translated name with the stored one.
QString &NombreInformeSeleccionado()
{
    static QString nombre;
    return nombre;
}

// Builds the fixed controls only. Nothing is read here, so the values panel stays without labels
// and edits until FormCreate runs.
TfGENEUINF::TfGENEUINF(plat::Component *owner, QWidget *parent)
    : QWidget(parent)
    , plat::Component(owner)
{
    using namespace ejecutor_informes;
    // Several reports may be open at once: the form's name, then "_" and a number.
    QString nombre = QStringLiteral("fGENEUINF");
    // With "fGENEUINF" and "fGENEUINF_1" taken, the new window becomes "fGENEUINF_2". A number
    // freed by a closed window is used again. Without an owner there is nothing to search and the
    // plain name stays.
    for (int n = 1; owner && owner->FindComponent(nombre); ++n)
        nombre = QStringLiteral("fGENEUINF_") + QString::number(n);
    SetName(nombre);

    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    PanelParametros = new plat::Panel(this, this, QStringLiteral("PanelParametros"));
    auto *capaParametros = new QVBoxLayout(PanelParametros);
    capaParametros->setContentsMargins(ScaleValue(8), ScaleValue(6), ScaleValue(8), ScaleValue(8));
    LBPanelParametros = new plat::Label(this, PanelParametros, QStringLiteral("LBPanelParametros"));
    LBPanelParametros->setText(
        QStringLiteral("Introduzca los valores de las restricciones del informe"));
    capaParametros->addWidget(LBPanelParametros);
    auto *filaInterna = new QHBoxLayout;
    filaInterna->addStretch(1);
    PanelParametrosInterno =
        new plat::Panel(this, PanelParametros, QStringLiteral("PanelParametrosInterno"));
    PanelParametrosInterno->SetBevelOuter(plat::Bevel::Lowered);
    // Font and colour are set on the panel so that its children inherit them.
    // CrearControlesParametros then undoes the bold for the edits and the red for the variable
    // labels.
    QFont negrita = PanelParametrosInterno->font();
    negrita.setBold(true);
    PanelParametrosInterno->setFont(negrita);
    QPalette rojo = PanelParametrosInterno->palette();
    rojo.setColor(QPalette::WindowText, Qt::red);
    PanelParametrosInterno->setPalette(rojo);
    filaInterna->addWidget(PanelParametrosInterno);
    filaInterna->addStretch(1);
    capaParametros->addLayout(filaInterna);
    capa->addWidget(PanelParametros);

    // Builds a row with one check box and stores both controls in the members passed by reference.
    // It adds the row to the form's layout at once, so the order of the calls is the order on
    // screen, and the layout must already exist.
    const auto casilla = [this](plat::Panel *&Panel, const char *NombrePanel,
                                plat::CheckBox *&Casilla, const char *NombreCasilla,
                                const char *Texto, const char *Titulo) {
        Panel = new plat::Panel(this, this, QString::fromLatin1(NombrePanel));
        auto *fila = new QHBoxLayout(Panel);
        fila->setContentsMargins(ScaleValue(12), ScaleValue(2), ScaleValue(12), ScaleValue(2));
        // A null title leaves out the label and its gap, as the preview row does.
        if (Titulo) {
            auto *etiqueta = new plat::Label(
                this, Panel, QStringLiteral("LB") + QString::fromLatin1(NombrePanel));
            etiqueta->setText(QString::fromUtf8(Titulo));
            fila->addWidget(etiqueta);
            fila->addSpacing(ScaleValue(16));
        }
        Casilla = new plat::CheckBox(this, Panel, QString::fromLatin1(NombreCasilla));
        Casilla->setText(QString::fromUtf8(Texto));
        Casilla->setMinimumHeight(ScaleValue(kAltoBoton) - 4);
        Casilla->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }")
                                   .arg(ScaleValue(22)));
        fila->addWidget(Casilla);
        fila->addStretch(1);
        layout()->addWidget(Panel);
    };
    casilla(PanelOtrasOpciones, "PanelOtrasOpciones", ListarSoloTotales, "ListarSoloTotales",
            "Listar Solo Totales", "Otras opciones");
    casilla(PanelVisualizacionPrevia, "PanelVisualizacionPrevia", VisualizacionPrevia,
            "VisualizacionPrevia", "Visualización Previa", nullptr);
    VisualizacionPrevia->setChecked(true);

    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    auto *filaBotones = new QHBoxLayout(PanelControl);
    filaBotones->setContentsMargins(ScaleValue(8), ScaleValue(6), ScaleValue(8), ScaleValue(6));
    filaBotones->setSpacing(ScaleValue(16));
    // Accion is a pointer to a member function, so one lambda serves both buttons.
    const auto boton = [this, filaBotones](plat::SpeedButton *&Boton, const char *Nombre,
                                           const char *Texto, const char *Hint, auto Accion) {
        Boton = new plat::SpeedButton(this, PanelControl, QString::fromLatin1(Nombre));
        Boton->setText(QString::fromUtf8(Texto));
        Boton->setToolTip(QString::fromUtf8(Hint));
        Boton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        Boton->setMinimumSize(ScaleValue(kAnchoBoton), ScaleValue(kAltoBoton));
        QFont letra = Boton->font();
        letra.setBold(true);
        Boton->setFont(letra);
        // The action is captured by value because the click comes long after the constructor has
        // ended. It runs inside plat::guarded since an exception must not travel through Qt's
        // event handling.
        Boton->SetOnClick([this, Accion](QWidget &) { plat::guarded([&] { (this->*Accion)(); }); });
        filaBotones->addWidget(Boton);
    };
    filaBotones->addStretch(1);
    boton(pbListar, "pbListar", "&Listar", "Listar por impresora o visualizar en pantalla",
          &TfGENEUINF::pbListarClick);
    boton(pbSalir, "pbSalir", "&Salir", "Salir sin listar", &TfGENEUINF::pbSalirClick);
    filaBotones->addStretch(1);
    capa->addWidget(PanelControl);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    capa->addWidget(StatusBar1);

    auto &teclas = VistaPreviaTeclas::De(*this);
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Key, Shift);
    };
    LoadedAll();
}

TfGENEUINF::~TfGENEUINF() = default;

// Without a user language the name is already the stored one, and the method returns before it
// touches the connection.
QString TfGENEUINF::GetNombreInformeOriginal(const QString &Nombre)
{
    if (Servicios().IdiomaAplicacion.isEmpty())
        return Nombre;
    // A name that no translation gives is taken as stored: it may well be the report's own. The
    // stored names that cannot be read are a failure for the caller, not a list without them.
    return NombreOriginalTraducido(Nombre, NombresInformes(Sesion().Conexion()));
}

// The steps depend on each other: the stored name finds the report, the definition gives the SQL,
// and the SQL gives the controls. On false the window still exists, and the caller has to delete
// it.
bool TfGENEUINF::FormCreate()
{
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->AbrirTablasForm(*this);
    // A report that cannot be read is told with its reason: it is not "unavailable".
    std::optional<InformeAlmacenado> informe;
    try {
        // The shared name is rewritten in place, so from here on both it and NombreInforme hold
        // the stored name used for reading.
        NombreInformeSeleccionado() = GetNombreInformeOriginal(NombreInformeSeleccionado());
        NombreInforme = NombreInformeSeleccionado();
        informe = LeerInforme(Sesion().Conexion(), NombreInforme);
        if (informe) {
            Definicion = DefinicionInforme::Leer(informe->Definicion);
            SentenciaSQL = ConstruirSentenciaSQL(Definicion);
        }
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No es posible leer el informe! Motivo: ") +
                     TextoDeError(error));
        return false;
    }
    // Two cases end in the same warning: no report under that name, or a definition from which no
    // SQL results. SentenciaSQL is filled only when a report was found.
    if (!informe || SentenciaSQL.trimmed().isEmpty()) {
        MensajeAviso(QStringLiteral("¡El informe no está disponible!"));
        return false;
    }
    setWindowTitle(NombreInforme);
    if (!UsuarioAutorizado())
        return false;
    CrearControlesParametros();
    return true;
}

// Compares the user's profile code, not the user name, with the listed codes. Codes are trimmed
// and blank pieces dropped, so "A1, B2,," gives A1 and B2.
bool TfGENEUINF::UsuarioAutorizado()
{
    const QString usuario = Servicios().UsuarioActual;
    QStringList autorizados;
    for (const QString &codigo : Definicion.UsuariosAutorizados.split(u',')) {
        if (!codigo.trimmed().isEmpty())
            autorizados.append(codigo.trimmed());
    }
    // An empty list settles the matter here: the conditions below stop at the first true one, so
    // neither the profile code nor the configurator right is looked up, and a failure to read them
    // cannot block an open report.
    bool autorizado = autorizados.isEmpty();
    try {
        autorizado = autorizado ||
                     autorizados.contains(
                         DatosConfiguracionUsuario::GetCodigoUsuarioPerfil(usuario).trimmed(),
                         Qt::CaseInsensitive) ||
                     Accesos().EsUsuarioConfigurador(usuario, QStringLiteral("Silencio"));
    } catch (const std::exception &error) {
        // Not run, and told why: a user whose rights cannot be read is not told he has none.
        MensajeAviso(QStringLiteral("¡No es posible comprobar la autorización para ejecutar el "
                                    "informe \"%1\"! Motivo: ")
                         .arg(NombreInforme) +
                     TextoDeError(error));
        return false;
    }
    if (!autorizado)
        MensajeAviso(
            QStringLiteral("¡No está autorizado a ejecutar el informe \"%1\"!").arg(NombreInforme));
    return autorizado;
}

// Builds one label and one edit for each variable place, hidden ones included, then sizes the
// window around them. The indexes of the lists must stay aligned, because validation and binding
// find an edit by its variable's place.
void TfGENEUINF::CrearControlesParametros()
{
    using namespace ejecutor_informes;
    // The old controls are deleted before the lists are emptied, so that the method can run again
    // without leaving doubled controls or dangling pointers.
    qDeleteAll(lbParametros);
    qDeleteAll(edParametros);
    lbParametros.clear();
    edParametros.clear();
    delete LBSinRestricciones;
    LBSinRestricciones = nullptr;

    // The defaults by place: "DiaActual" stands for today; no parentheses, no default.
    const QStringList conDefecto =
        LineasDeTexto(DatosParametrosSentencias::GetParametrosSentenciaSQL(
            SentenciaSQL, QStringLiteral("ConValoresPorDefecto")));
    // Both lists come from the same SQL in the same order, so entry i of one belongs to entry i of
    // the other.
    const QStringList nombres = LineasDeTexto(
        DatosParametrosSentencias::GetParametrosSentenciaSQL(SentenciaSQL, QString()));

    const int paso = ScaleValue(kPasoFila);
    // At 96 DPI this is 16 + 170 + 8 + 220 + 16 = 430: margin, label, gap, edit, margin.
    const int anchoInterno =
        ScaleValue(kIzquierdaEtiqueta + kAnchoEtiqueta + 8 + kAnchoEdit + kIzquierdaEtiqueta);
    if (nombres.isEmpty()) {
        LBSinRestricciones =
            new plat::Label(this, PanelParametrosInterno, QStringLiteral("LBSinRestricciones"));
        LBSinRestricciones->setText(
            QStringLiteral("No hay restricciones definidas para este informe"));
        LBSinRestricciones->setAlignment(Qt::AlignCenter);
        // A message wider than the usual panel widens it, with 32 to spare, so the text is not
        // cut.
        const int ancho =
            std::max(anchoInterno, LBSinRestricciones->sizeHint().width() + ScaleValue(32));
        PanelParametrosInterno->setFixedSize(ancho, paso * 2);
        LBSinRestricciones->setGeometry(0, 0, ancho, paso * 2);
        LBSinRestricciones->show();
        m_primeraAparicion.clear();
    } else {
        // A place listed again is a repeat: the name of an earlier place, "_" and a count.
        m_primeraAparicion.clear();
        // The suffix tried is the place minus one. With "#Numero", "&Desde", "#Numero_1", place 2
        // is compared with "#Numero_1" and "&Desde_1"; the first matches, so its entry is 0 and
        // the table becomes 0, 1, 0.
        for (qsizetype i = 0; i < nombres.size(); ++i) {
            int origen = int(i);
            for (qsizetype j = 0; j < i; ++j) {
                if (nombres.at(i).compare(nombres.at(j) + u'_' + QString::number(i - 1),
                                          Qt::CaseInsensitive) == 0) {
                    // Takes the earlier place's own entry instead of j, so a repeat of a repeat
                    // still leads to the edit that is really asked. That entry exists already,
                    // because j is below i.
                    origen = m_primeraAparicion.at(j);
                    break;
                }
            }
            m_primeraAparicion.append(origen);
        }

        const QColor azul = AzulMarinoLegible();
        QFont normal = PanelParametrosInterno->font();
        normal.setBold(false);
        int visibles = 0;
        plat::Edit *anterior = nullptr;
        for (qsizetype i = 0; i < nombres.size(); ++i) {
            const QString &nombre = nombres.at(i);
            // Drops the leading mark, which tells the type of value and is no part of the name.
            const QString sinMarca = nombre.mid(1);
            auto *etiqueta = new plat::Label(this, PanelParametrosInterno);
            etiqueta->setObjectName(QStringLiteral("lb") + sinMarca);
            auto *edit = new plat::Edit(this, PanelParametrosInterno);
            edit->setObjectName(QStringLiteral("ed") + sinMarca);
            lbParametros.append(etiqueta);
            edParametros.append(edit);
            etiqueta->setText(tituloVariable(sinMarca));
            QPalette paleta = etiqueta->palette();
            paleta.setColor(QPalette::WindowText, azul);
            etiqueta->setPalette(paleta);
            etiqueta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            edit->setFont(normal);
            QPalette paletaEdit = edit->palette();
            // The unqualified palette() is the form's, so the edit takes the window's text colour
            // and not the panel's red.
            paletaEdit.setColor(QPalette::Text, palette().color(QPalette::WindowText));
            edit->setPalette(paletaEdit);

            QString defecto;
            const QString &entrada = conDefecto.value(i);
            // Takes what follows the first "(" and drops one closing ")": "#Numero(5)" gives "5",
            // and "(f(x))" gives "f(x)". An entry without "(" leaves the edit empty.
            if (const qsizetype abre = entrada.indexOf(u'('); abre >= 0) {
                defecto = entrada.mid(abre + 1);
                defecto.chop(defecto.endsWith(u')') ? 1 : 0);
                if (defecto.compare(QLatin1String("DiaActual"), Qt::CaseInsensitive) == 0)
                    defecto = plat::regional::dateToStr(plat::today());
            }
            edit->setText(defecto);

            // A repeat keeps its place in the lists but takes no row. NoFocus is more than a tab
            // setting: the initial focus and the Enter key use it to tell asked edits from hidden
            // ones.
            if (m_primeraAparicion.at(i) != i) {
                etiqueta->setVisible(false);
                edit->setVisible(false);
                edit->setFocusPolicy(Qt::NoFocus);
                continue;
            }
            // Counted by visible rows, not by place, so a hidden repeat leaves no gap. The third
            // visible row starts at 12 + 40 * 2 = 92 at 96 DPI.
            const int arriba = ScaleValue(12) + paso * visibles;
            const int izquierda = ScaleValue(kIzquierdaEtiqueta);
            edit->setGeometry(izquierda + ScaleValue(kAnchoEtiqueta + 8), arriba,
                              ScaleValue(kAnchoEdit), ScaleValue(kAltoEdit));
            etiqueta->setGeometry(izquierda, arriba, ScaleValue(kAnchoEtiqueta),
                                  ScaleValue(kAltoEdit));
            etiqueta->show();
            edit->show();
            // Chains the visible edits in the order of the variables, skipping the hidden ones.
            if (anterior)
                setTabOrder(anterior, edit);
            anterior = edit;
            ++visibles;
        }
        // The 24 are the top and bottom margins of 12: three visible rows give 24 + 3 * 40 = 144.
        PanelParametrosInterno->setFixedSize(anchoInterno, ScaleValue(24) + paso * visibles);
    }

    // The usual panel gives 430 + 40 = 470, below the minimum of 520, so the minimum decides
    // unless the message has widened the panel.
    const int ancho =
        std::max(PanelParametrosInterno->width() + ScaleValue(40), ScaleValue(kAnchoMinimo));
    // The layout is activated first so that sizeHint counts the panel's new size; the height fixed
    // below depends on it.
    layout()->activate();
    resize(ancho, sizeHint().height());
    setFixedSize(ancho, sizeHint().height());
    for (plat::Edit *edit : std::as_const(edParametros)) {
        if (edit->focusPolicy() != Qt::NoFocus) {
            edit->setFocus();
            break;
        }
    }
}

// The texts are translated at the first showing, when the controls made by FormCreate exist. The
// flag is set before the call, so later show events, such as restoring the window, do not repeat
// it.
void TfGENEUINF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_traducida)
        return;
    m_traducida = true;
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->SetInternacionalizacion(*this);
}

void TfGENEUINF::closeEvent(QCloseEvent *event)
{
    // Qt tests this attribute after the close event has been handled, so setting it here is in
    // time, even for a window created without it.
    setAttribute(Qt::WA_DeleteOnClose);
    QWidget::closeEvent(event);
}

void TfGENEUINF::cerrarVentana()
{
    CerrarVentanaInforme(*this);
}

// A key taken here is set to 0 and the method returns, so the frame's standard handling receives
// only the keys left over.
void TfGENEUINF::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_Escape) {
        Key = 0;
        pbSalirClick();
        return;
    }
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        // Enter in the last edit (anywhere but on a button when nothing is asked) runs the
        // report; in another edit it moves on as usual.
        plat::Edit *ultimo = nullptr;
        for (plat::Edit *edit : std::as_const(edParametros)) {
            if (edit->focusPolicy() != Qt::NoFocus)
                ultimo = edit;
        }
        // With no visible edit, Enter runs the report unless a button has the focus; no focus at
        // all also counts as "not a button".
        QWidget *foco = focusWidget();
        if (ultimo ? foco == ultimo : !qobject_cast<QAbstractButton *>(foco)) {
            Key = 0;
            pbListarClick();
            return;
        }
    }
    if (MarcoFormularios *servicios = MarcoInstalado())
        servicios->FormKeyDownStandard(this, Key, Shift, QString(), QString());
}

// Repeats are filled before anything is checked, so the hidden edits hold the current text too.
// The result can only go from true to false, and the loop goes on after an error so that each
// wrong value is reported in one pass.
bool TfGENEUINF::ValidarValoresParametros()
{
    // A repeat takes the text of its first place's edit.
    for (qsizetype i = 0; i < edParametros.size() && i < m_primeraAparicion.size(); ++i) {
        if (m_primeraAparicion.at(i) != i)
            edParametros.at(i)->setText(edParametros.at(m_primeraAparicion.at(i))->text());
    }
    const QStringList nombres = LineasDeTexto(
        DatosParametrosSentencias::GetParametrosSentenciaSQL(SentenciaSQL, QString()));
    bool correcto = true;
    for (qsizetype i = 0; i < nombres.size() && i < edParametros.size(); ++i) {
        // A repeat holds the same text as its first place; checking it again would warn twice
        // about one value.
        if (m_primeraAparicion.value(i) != i)
            continue;
        const QString valor = edParametros.at(i)->text();
        const QString campo = lbParametros.at(i)->text();
        switch (nombres.at(i).front().unicode()) {
        case u'#': {
            // Chooses which check gives the verdict. "7" is a number equal to its whole part, so
            // it must pass as an integer; "7.5" is not whole and is checked as a decimal. The
            // number is converted only once the text is known to be valid.
            const bool entero = EsFloatValido(valor, QString()) &&
                                std::trunc(TextoANumero(valor)) == TextoANumero(valor);
            if (!(entero ? EsEnteroValido(valor, campo) : EsFloatValido(valor, campo)))
                correcto = false;
            break;
        }
        case u'&':
            if (!EsFechaValida(valor, campo))
                correcto = false;
            break;
        // Names with other marks accept what was typed, an empty text included.
        default:
            break;
        }
    }
    return correcto;
}

// Nothing is executed until the values pass. The query comes back closed after wrong values or an
// exception, and on its first row when the result is empty.
QString TfGENEUINF::EjecutarConsultaInforme(TOKTQuery &Consulta)
{
    using namespace ejecutor_informes;
    Consulta.Close();
    if (!ValidarValoresParametros())
        return kValidacionIncorrecta;
    // Without an installed frame the query keeps the database name it already has.
    if (MarcoFormularios *servicios = MarcoInstalado())
        Consulta.SetDatabaseName(servicios->ConexionEmpresa().DatabaseName());

    // Every place by its listed name (a repeat's too), with the text of its first place.
    const QStringList nombres = LineasDeTexto(
        DatosParametrosSentencias::GetParametrosSentenciaSQL(SentenciaSQL, QString()));
    QMap<QString, QString> valores;
    // The mark is cut off because AbrirConsultaInforme looks the values up by bare name. In the
    // example with "#Numero_1" at place 2, "Numero_1" is stored with the text of edit 0.
    for (qsizetype i = 0; i < nombres.size() && i < edParametros.size(); ++i)
        valores.insert(nombres.at(i).mid(1),
                       edParametros.at(m_primeraAparicion.value(i, int(i)))->text());

    QString resultado;
    plat::WaitCursor cursor;
    StatusBar1->showMessage(QStringLiteral("Ejecutando la consulta..."));
    // Lets the status message be painted before the query blocks the thread. User input is held
    // back, so a second click on pbListar cannot start another run inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        AbrirConsultaInforme(Consulta, Definicion, valores);
        // A query left inactive without an exception still counts as a failure.
        if (!Consulta.Active())
            resultado = kErrorConsulta;
        else
            Consulta.First();
    } catch (const std::exception &error) {
        resultado = kErrorConsulta + QStringLiteral(". Motivo: ") + QString::fromUtf8(error.what());
        Consulta.Close();
    }
    StatusBar1->clearMessage();
    return resultado;
}

// Prepares a listing of its own for each run. Only the authorised users are read again: the rest
// of the definition and the SQL stay as they were at opening, because the edits on screen were
// built from that SQL.
void TfGENEUINF::pbListarClick()
{
    using namespace ejecutor_informes;
    // The list of authorised users as stored now: it may have changed since the window opened.
    // A list that cannot be read now runs nothing (an old list could grant what was taken back).
    try {
        if (const auto informe = LeerInforme(Sesion().Conexion(), NombreInforme))
            Definicion.UsuariosAutorizados =
                DefinicionInforme::Leer(informe->Definicion).UsuariosAutorizados;
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No es posible leer el informe! Motivo: ") +
                     TextoDeError(error));
        return;
    }
    if (!UsuarioAutorizado())
        return;
    // The rows belong to the listing: a preview keeps them after another run or the runner's
    // closing.
    auto listado = std::make_unique<TfGENELPRO>();
    // The listing owns the query, so the early returns below release both together.
    auto *consulta = new TOKTQuery(listado.get());
    consulta->SetName(QStringLiteral("QryConsultasSQL"));
    const QString resultado = EjecutarConsultaInforme(*consulta);
    if (resultado == kValidacionIncorrecta)
        return;
    if (!resultado.isEmpty()) {
        MensajeAviso(resultado);
        return;
    }
    // Must come before AjustarListadoInforme, which tags the fields of this DataSet to hide group
    // columns.
    listado->DataSet = consulta;
    AjustarListadoInforme(*listado, NombreInforme, Definicion, ListarSoloTotales->isChecked());
    listado->LBFont = PanelControl->font();
    // Taken before the move, which leaves listado empty. A printed listing is destroyed when this
    // method ends, and the QPointer then turns null.
    UltimoListado = listado.get();
    if (VisualizacionPrevia->isChecked())
        PrevisualizarListado(std::move(listado));
    else
        listado->Imprimir();
}

void TfGENEUINF::pbSalirClick()
{
    cerrarVentana();
}

// Creates the window, loads it and shows it only if loading succeeded. The name must be set first,
// since FormCreate takes it from the shared variable.
QWidget *CrearVentanaInformeUsuario(const QString &Nombre)
{
    NombreInformeSeleccionado() = Nombre;
    QWidget *principal = FormularioPrincipal();
    auto *area = principal ? principal->findChild<QMdiArea *>() : nullptr;
    // The application object is the owner, so the constructor can find the runners already open
    // and choose a free name. There is no parent widget until the MDI area takes the window.
    auto *ventana = new TfGENEUINF(&plat::Component::Application());
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    // Starts as false, so a FormCreate that ends in an exception counts as a refusal.
    bool abierta = false;
    plat::guarded([&] { abierta = ventana->FormCreate(); });
    if (!abierta) {
        delete ventana;
        return nullptr;
    }
    // Recorded only after a successful opening, so a refused report does not displace the window
    // opened before it.
    ejecutor_informes::ultimaVentana() = ventana;
    if (area) {
        // A fixed single border: the window keeps the size its values need.
        QMdiSubWindow *marco = area->addSubWindow(
            ventana, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        marco->setAttribute(Qt::WA_DeleteOnClose);
        // Sized before it is centred, as the position depends on the frame's width and height. A
        // frame 540 wide in an area of 1000 goes to x = 230; in a narrower area the position stops
        // at 0, which keeps its left and top edges in view.
        marco->adjustSize();
        marco->show();
        // Centred in the main form's area.
        marco->move(std::max(0, (area->viewport()->width() - marco->width()) / 2),
                    std::max(0, (area->viewport()->height() - marco->height()) / 2));
        area->setActiveSubWindow(marco);
    } else {
        ventana->show();
    }
    return ventana;
}

// Becomes nullptr once that window is gone, even if a runner opened earlier is still on screen.
QWidget *UltimaVentanaInformeUsuario()
{
    return ejecutor_informes::ultimaVentana().data();
}
