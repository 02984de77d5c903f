/*
 * Shows the settings of the current Windows user in a tabbed dialog, stores them again on
 * "Aplicar" and then offers to restart the application. Values travel between the controls and one
 * section of the INI store through leer and grabar, with check boxes kept as "SI" or "NO". The
 * constructor has to create the controls of all the pages before it loads them. The dashboard list
 * has one form on the screen and another in the store, and two functions convert between them.
 * Changing the password is a separate path: it works on the USUARIO table at once and does not
 * wait for "Aplicar".
 */
#include "configuracion_personal.h"

#include "common/claves_usuario.h"
#include "common/escala_pantalla.h"
#include "common/mensajes.h"
#include "common/parametros_aplicacion.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "datamodule/archivos_ini.h"
#include "services/geneinic.h"
#include "services/servicios_estandar.h"

#include "base/presenter.h"
#include "forms/controls.h"
#include "sql/connection.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTabWidget>
#include <QVBoxLayout>

namespace configuracion_personal {

// These are both the stored text of a check box and the answers of MensajePregunta, so changing
// them affects what is already stored as well as the questions. A box loads as checked only on an
// exact "SI".
const QString kSI = QStringLiteral("SI");
const QString kNO = QStringLiteral("NO");

// The diagnostic switches, in the order of their check boxes.
const char *const kDiagnosticos[] = {
    "DiagnosticoConfiguracionRegistro", "DiagnosticoComprobacionDLLs",
    "DiagnosticoRealizacionBackupBD", "DiagnosticoAgenteMSSQL", "DiagnosticoPswMSSQL"};

// The one place that holds the installed restart. Being a static inside a function, it is built at
// the first call, so InstalarReinicioPrograma can run at any moment of the start-up. It stays
// empty until something is installed, and an empty one means reinicioPorDefecto.
ReinicioPrograma &reinicio()
{
    static ReinicioPrograma instalado;
    return instalado;
}

// The new copy is started first, and this one quits only if that worked; after a failure the user
// keeps the running application and is told to restart it by hand. The new process is detached, so
// it outlives this one.
void reinicioPorDefecto(const QString &Programa, const QStringList &Argumentos,
                        const QString &Carpeta)
{
    if (!QProcess::startDetached(Programa, Argumentos, Carpeta)) {
        MensajeAviso(QStringLiteral("No ha sido posible reiniciar la aplicación: vuelva a "
                                    "iniciarla usted mismo."));
        return;
    }
    // Queued, so that the window that asked closes first.
    if (QCoreApplication *aplicacion = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            aplicacion, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

// The section is worked out at each call from the Windows user. Key names are plain Latin-1
// literals that must be spelled the same here and in grabar, since nothing else ties a loaded
// value to the saved one.
QString leer(const char *Clave, const QString &Defecto)
{
    return DatosArchivosINI::LeerValorArchivoINI(QString(), SeccionConfiguracionPersonal(),
                                                 QString::fromLatin1(Clave), Defecto);
}

// Writes one key at a time into the section that leer reads. GrabarConfiguracionPersonal calls it
// inside its try block, so an exception thrown here ends as a message to the user.
void grabar(const char *Clave, const QString &Valor)
{
    DatosArchivosINI::GrabarValorArchivoINI(QString(), SeccionConfiguracionPersonal(),
                                            QString::fromLatin1(Clave), Valor);
}

QString siNo(const QAbstractButton &Casilla)
{
    return Casilla.isChecked() ? kSI : kNO;
}

// The combo shows Texto as it was stored: picked when it is one of the list, typed otherwise.
void mostrarTexto(QComboBox &Combo, const QString &Texto)
{
    // The search is exact and minds upper and lower case; when nothing matches, the index is -1
    // and the selection is cleared. The index goes first because setting it also changes the edit
    // text. A combo that cannot be edited is then left with no choice, and its current text is
    // empty.
    const int indice = Combo.findText(Texto);
    Combo.setCurrentIndex(indice);
    if (Combo.isEditable())
        Combo.setEditText(Texto);
}

// The options come as one text parted by commas; empty parts are skipped, so "A,,B" gives two
// items. The old items are cleared first because the form can be loaded more than once.
void llenar(QComboBox &Combo, const QString &Lista)
{
    Combo.clear();
    Combo.addItems(Lista.split(u',', Qt::SkipEmptyParts));
}

// The stored name of the theme chosen (the list shows it with its words apart).
QString temaElegido(const QComboBox &Combo)
{
    // The name is taken from the item's data, which CargarConfiguracionPersonal fills in. With
    // nothing chosen the result is empty, and that is what gets stored.
    return Combo.currentIndex() < 0 ? QString() : Combo.currentData().toString();
}

// Form goes in as the owner of the component and Padre as the widget that contains it; for the
// buttons of a tab page the two are different.
plat::SpeedButton *boton(TfGENECUSR &Form, QWidget *Padre, const char *Nombre, const QString &Texto,
                         const QString &Ayuda)
{
    auto *b = new plat::SpeedButton(&Form, Padre, QString::fromLatin1(Nombre));
    b->setText(Texto);
    b->setToolTip(Ayuda);
    return b;
}

plat::CheckBox *casilla(TfGENECUSR &Form, QWidget *Padre, const QString &Nombre,
                        const QString &Texto)
{
    auto *c = new plat::CheckBox(&Form, Padre, Nombre);
    c->setText(Texto);
    return c;
}

// A hidden entry that starts empty; nothing when the user cancels, and in the silent mode,
// where nobody can answer it.
std::optional<QString> pedirClave(const QString &Texto)
{
    // Only installed services that report the silent mode suppress the question; with none
    // installed the user is asked.
    const ServiciosAplicacion *servicios = ServiciosInstalados();
    if (servicios && servicios->EnModoSilencioso())
        return std::nullopt;
    return plat::presenter().prompt(QStringLiteral("Clave de Acceso"), Texto, QString(),
                                    plat::Presenter::Entry::Secret);
}

// "NO" goes along with the question, and any answer other than an exact "SI", an empty one
// included, counts as a refusal.
bool confirmar(const QString &Texto)
{
    QString respuesta;
    MensajePregunta(Texto, kNO, respuesta);
    return respuesta == kSI;
}

// Wipes the copies of passwords this file holds, however the change ends.
struct ClavesEnUso
{
    ~ClavesEnUso()
    {
        // The destructor runs on each way out of the function that holds the struct, early returns
        // and exceptions included. A new password field must be added to this list too, or it will
        // not be wiped.
        for (QString *clave : {&actual, &nueva, &repetida, &almacenada})
            BorrarClave(*clave);
    }
    QString actual;
    QString nueva;
    QString repetida;
    QString almacenada;
};

} // namespace configuracion_personal

// The section depends on the Windows user and not on the user signed on in the application: with
// the Windows user "puesto1" it is "Configuración puesto1". Two application users who share a
// Windows account therefore share these settings.
QString SeccionConfiguracionPersonal()
{
    return QStringLiteral("Configuración ") + ObtenerUsuarioWindows();
}

// Turns screen entries into the stored form: "Tienda - direccion" becomes "Tienda|direccion·". The
// "·" closes every entry, the last one too, and an empty list gives an empty text. Every " - " of
// an entry is replaced, not just the first.
QString ListaMiDashboardAlmacenada(const QStringList &Elementos)
{
    QString almacenada;
    for (const QString &elemento : Elementos)
        almacenada += QString(elemento).replace(QLatin1String(" - "), QLatin1String("|")) + u'·';
    return almacenada;
}

// The reverse of ListaMiDashboardAlmacenada: "Tienda|direccion·" gives back "Tienda - direccion".
// The empty part after the last "·" and entries made only of blanks are dropped.
QStringList ElementosMiDashboard(const QString &Almacenada)
{
    QStringList elementos;
    for (const QString &linea : Almacenada.split(u'·', Qt::SkipEmptyParts)) {
        if (!linea.trimmed().isEmpty())
            elementos.append(QString(linea).replace(u'|', QLatin1String(" - ")));
    }
    return elementos;
}

// A later call replaces the restart installed before; passing an empty one brings back the
// default. The installed one is looked up when the user agrees to restart, not when the form is
// created.
void InstalarReinicioPrograma(ReinicioPrograma reinicio)
{
    configuracion_personal::reinicio() = std::move(reinicio);
}

// The order matters: first the controls of the pages and the buttons, then the handlers, then the
// look and language, and last the stored values. Loading touches controls of almost every page, so
// a control it uses has to be created above that call.
TfGENECUSR::TfGENECUSR(plat::Component *owner, QWidget *parent)
    : QDialog(parent)
    , plat::Component(owner)
{
    using namespace configuracion_personal;
    SetName(QStringLiteral("fGENECUSR"));
    setWindowTitle(QStringLiteral("Configuración Personal"));
    auto *capa = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    capa->addWidget(PageControl, 1);

    // General: the look.
    tsGeneral = new QWidget(PageControl);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto *general = new QFormLayout(tsGeneral);
    EditAnularModalidadCoat =
        casilla(*this, tsGeneral, QStringLiteral("EditAnularModalidadCoat"),
                QStringLiteral("Mantener el aspecto, magnificación y dimensiones tradicionales"));
    general->addRow(EditAnularModalidadCoat);
    EditAspectoAplicacion =
        new plat::ComboBox(this, tsGeneral, QStringLiteral("EditAspectoAplicacion"));
    // The list is drawn by the form itself, so that one of the themes can carry a mark after its
    // name.
    EditAspectoAplicacion->SetStyle(plat::ComboStyle::OwnerDrawFixed);
    EditAspectoAplicacion->SetOnDrawItem(
        [this](QWidget &, QPainter &Canvas, int Index, const QRect &Rect, QStyle::State State) {
            EditAspectoAplicacionDrawItem(Canvas, Index, Rect, State);
        });
    general->addRow(QStringLiteral("Aspecto de la Aplicación (Tema)"), EditAspectoAplicacion);
    EditMagnificacionAplicacion =
        new plat::ComboBox(this, tsGeneral, QStringLiteral("EditMagnificacionAplicacion"));
    general->addRow(QStringLiteral("Magnificación de la Aplicación"), EditMagnificacionAplicacion);
    EditDimensionesVentanaPrincipal =
        new plat::ComboBox(this, tsGeneral, QStringLiteral("EditDimensionesVentanaPrincipal"));
    general->addRow(QStringLiteral("Dimensiones de la Ventana Principal"),
                    EditDimensionesVentanaPrincipal);
    EditModalidadInterfazOperativa =
        new plat::ComboBox(this, tsGeneral, QStringLiteral("EditModalidadInterfazOperativa"));
    general->addRow(QStringLiteral("Modalidad de Interfaz Operativa"),
                    EditModalidadInterfazOperativa);
    // This box stands for an action at saving time and is not a stored setting: when it is ticked,
    // the keys of the look are emptied instead of being taken from the controls.
    EditReinicializarValores = casilla(
        *this, tsGeneral, QStringLiteral("EditReinicializarValores"),
        QStringLiteral("Reinicializar valores (asumir los de la Configuración del Sistema)"));
    general->addRow(EditReinicializarValores);
    PageControl->addTab(tsGeneral, QStringLiteral("General"));

    // Dashboard: its situation at start-up and its parts.
    tsDashboard = new QWidget(PageControl);
    tsDashboard->setObjectName(QStringLiteral("tsDashboard"));
    auto *dashboard = new QVBoxLayout(tsDashboard);
    auto *situacion = new QFormLayout;
    EditSituacionInicialMiDashboard =
        new plat::ComboBox(this, tsDashboard, QStringLiteral("EditSituacionInicialMiDashboard"));
    EditSituacionInicialMiDashboard->SetStyle(plat::ComboStyle::DropDownList);
    // The text of the item is itself the stored value, so renaming one would leave values already
    // stored without a match in the list.
    EditSituacionInicialMiDashboard->addItems(
        {QStringLiteral("Activado"), QStringLiteral("Desactivado"), QStringLiteral("Oculto"),
         QStringLiteral("Minimizado")});
    situacion->addRow(QStringLiteral("Situación Inicial de Mi Dashboard"),
                      EditSituacionInicialMiDashboard);
    dashboard->addLayout(situacion);
    auto *cabecera = new QHBoxLayout;
    cabecera->addWidget(
        new QLabel(QStringLiteral("Configuración de Mi Dashboard (Predeterminada)"), tsDashboard),
        1);
    pbSubir_Item = boton(*this, tsDashboard, "pbSubir_Item", QStringLiteral("▲"),
                         QStringLiteral("Subir el elemento de la lista seleccionado"));
    pbBajar_Item = boton(*this, tsDashboard, "pbBajar_Item", QStringLiteral("▼"),
                         QStringLiteral("Bajar el elemento de la lista seleccionado"));
    pbAgregar_Item = boton(*this, tsDashboard, "pbAgregar_Item", QStringLiteral("+"),
                           QStringLiteral("Agregar elementos a la lista"));
    pbEliminar_Item = boton(*this, tsDashboard, "pbEliminar_Item", QStringLiteral("−"),
                            QStringLiteral("Eliminar elementos de la lista"));
    pbRestablecer_CfgMiDashboardDefault =
        boton(*this, tsDashboard, "pbRestablecer_CfgMiDashboardDefault", QStringLiteral("↺"),
              QStringLiteral("Restablecer la configuración previa de Mi Dashboard"));
    for (plat::SpeedButton *b : {pbSubir_Item, pbBajar_Item, pbAgregar_Item, pbEliminar_Item,
                                 pbRestablecer_CfgMiDashboardDefault})
        cabecera->addWidget(b);
    dashboard->addLayout(cabecera);
    EditCfgMiDashboardDefault =
        new plat::ListBox(this, tsDashboard, QStringLiteral("EditCfgMiDashboardDefault"));
    dashboard->addWidget(EditCfgMiDashboardDefault, 1);
    EditForzarReinicioMiDashboard = casilla(
        *this, tsDashboard, QStringLiteral("EditForzarReinicioMiDashboard"),
        QStringLiteral("Forzar el reinicio de la ubicación de los elementos de Mi Dashboard"));
    dashboard->addWidget(EditForzarReinicioMiDashboard);
    PageControl->addTab(tsDashboard, QStringLiteral("Dashboard"));

    // Diagnóstico: which checks run at start-up. The keys keep their names; the checks of the
    // libraries and of the database server's agent have no counterpart on this system, so
    // their boxes only keep the stored value.
    tsDiagnostico = new QWidget(PageControl);
    tsDiagnostico->setObjectName(QStringLiteral("tsDiagnostico"));
    auto *diagnostico = new QVBoxLayout(tsDiagnostico);
    diagnostico->addWidget(new QLabel(QStringLiteral("Al iniciar la aplicación efectuar un "
                                                     "diagnóstico de los siguientes puntos:"),
                                      tsDiagnostico));
    const QString textos[] = {
        QStringLiteral("Permisos de las carpetas de trabajo y de datos"),
        QStringLiteral("Comprobación de Librerías de Enlace Dinámico (no se aplica en este "
                       "sistema)"),
        QStringLiteral("Realización Periódica de las Copias de Seguridad"),
        QStringLiteral("Activación del Agente del servidor (no se aplica en este sistema)"),
        QStringLiteral("Comprobación de la Contraseña del servidor de base de datos")};
    // Addresses of the member pointers, so that the loop can create each box and assign it to its
    // field. The position ties together this array, the texts above and kDiagnosticos, and the
    // loop's limit of 5 must follow their length.
    plat::CheckBox **casillas[] = {
        &EditDiagnosticoConfiguracionRegistro, &EditDiagnosticoComprobacionDLLs,
        &EditDiagnosticoRealizacionBackupBD, &EditDiagnosticoAgenteMSSQL, &EditDiagnosticoPswMSSQL};
    for (int i = 0; i < 5; ++i) {
        *casillas[i] =
            casilla(*this, tsDiagnostico,
                    QStringLiteral("Edit") + QString::fromLatin1(kDiagnosticos[i]), textos[i]);
        diagnostico->addWidget(*casillas[i]);
    }
    EditDiagnosticoComprobacionDLLs->setEnabled(false);
    EditDiagnosticoAgenteMSSQL->setEnabled(false);
    diagnostico->addStretch(1);
    PageControl->addTab(tsDiagnostico, QStringLiteral("Diagnóstico"));

    // Certificados.
    tsCertificados = new QWidget(PageControl);
    tsCertificados->setObjectName(QStringLiteral("tsCertificados"));
    auto *certificados = new QFormLayout(tsCertificados);
    EditCertificadoFirmaElectronica =
        new plat::Edit(this, tsCertificados, QStringLiteral("EditCertificadoFirmaElectronica"));
    certificados->addRow(QStringLiteral("Huella Digital del Certificado de Firma Electrónica"),
                         EditCertificadoFirmaElectronica);
    EditCertificadoOrganismoTributario =
        new plat::Edit(this, tsCertificados, QStringLiteral("EditCertificadoOrganismoTributario"));
    certificados->addRow(QStringLiteral("Huella Digital del Certificado para Organismo Tributario"),
                         EditCertificadoOrganismoTributario);
    EditTipoUbicacionCertificado =
        new plat::ComboBox(this, tsCertificados, QStringLiteral("EditTipoUbicacionCertificado"));
    EditTipoUbicacionCertificado->SetStyle(plat::ComboStyle::DropDownList);
    // The empty first item lets the user leave the location undefined; it also matches the empty
    // default used when loading.
    EditTipoUbicacionCertificado->addItems(
        {QString(), QStringLiteral("Interna"), QStringLiteral("Externa")});
    certificados->addRow(QStringLiteral("Tipo de Ubicación del Certificado"),
                         EditTipoUbicacionCertificado);
    PageControl->addTab(tsCertificados, QStringLiteral("Certificados"));

    // Adicional: the user's own password.
    tsAdicional = new QWidget(PageControl);
    tsAdicional->setObjectName(QStringLiteral("tsAdicional"));
    auto *adicional = new QVBoxLayout(tsAdicional);
    // This button acts as soon as it is pressed. A password changed here stays changed even if the
    // form is then closed with "Cancelar".
    pbCambiarEstado2_ClaveAcceso =
        boton(*this, tsAdicional, "pbCambiarEstado2_ClaveAcceso",
              QStringLiteral("Cambiar la Clave de Acceso"),
              QStringLiteral("Cambiar la Clave de Acceso del usuario actual"));
    adicional->addWidget(pbCambiarEstado2_ClaveAcceso);
    adicional->addStretch(1);
    PageControl->addTab(tsAdicional, QStringLiteral("Adicional"));

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    pbAplicar = boton(*this, this, "pbAplicar", QStringLiteral("&Aplicar"),
                      QStringLiteral("Grabar los datos en el registro"));
    pbCancelar = boton(*this, this, "pbCancelar", QStringLiteral("&Cancelar"),
                       QStringLiteral("Abandonar sin grabar los datos en el registro"));
    for (plat::SpeedButton *b : {pbAplicar, pbCancelar}) {
        b->setMinimumSize(ScaleValue(90), ScaleValue(27));
        botones->addWidget(b);
    }
    capa->addLayout(botones);

    pbAplicar->SetOnClick([this](QWidget &) { pbAplicarClick(); });
    pbCancelar->SetOnClick([this](QWidget &) { pbCancelarClick(); });
    pbSubir_Item->SetOnClick([this](QWidget &) { pbSubir_ItemClick(); });
    pbBajar_Item->SetOnClick([this](QWidget &) { pbBajar_ItemClick(); });
    pbAgregar_Item->SetOnClick([this](QWidget &) { pbAgregar_ItemClick(); });
    pbEliminar_Item->SetOnClick([this](QWidget &) { pbEliminar_ItemClick(); });
    pbRestablecer_CfgMiDashboardDefault->SetOnClick(
        [this](QWidget &) { pbRestablecer_CfgMiDashboardDefaultClick(); });
    pbCambiarEstado2_ClaveAcceso->SetOnClick(
        [this](QWidget &) { pbCambiarEstado2_ClaveAccesoClick(); });
    // The signal comes from changes made by code as well as by the user, but only when the state
    // really changes.
    connect(EditAnularModalidadCoat, &QCheckBox::toggled, this,
            [this] { EditAnularModalidadCoatClick(); });

    resize(ScaleValue(472), ScaleValue(320));
    // The form also works without these services; it then keeps its plain look and its own texts.
    // The calls receive the form itself, so they come after its controls have been created.
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia()) {
        servicios->ConfigurarForm(*this);
        servicios->ConfigurarAspecto(*this);
        servicios->SetInternacionalizacion(*this);
    }
    PageControl->setCurrentWidget(tsGeneral);
    CargarConfiguracionPersonal();
    pbAplicar->setFocus();
}

// The order must be that of kDiagnosticos: loading and saving pair box i with key i, and swapping
// two entries here would store one check under the key of another.
QList<plat::CheckBox *> TfGENECUSR::casillasDiagnostico() const
{
    return {EditDiagnosticoConfiguracionRegistro, EditDiagnosticoComprobacionDLLs,
            EditDiagnosticoRealizacionBackupBD, EditDiagnosticoAgenteMSSQL,
            EditDiagnosticoPswMSSQL};
}

// Fills the controls from the store and from the lists of options in Servicios(). It runs when the
// form is created and again from the button that restores the dashboard, so each list is emptied
// before it is filled.
void TfGENECUSR::CargarConfiguracionPersonal()
{
    using namespace configuracion_personal;
    const ValoresServicios &valores = Servicios();

    EditAnularModalidadCoat->setChecked(leer("AnularModalidadCoat", kNO) == kSI);
    EditAspectoAplicacion->clear();
    // These two themes are offered even without the services; the styles the services know are
    // added after them.
    QStringList temas{QStringLiteral("Windows"), QStringLiteral("Basic")};
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        temas += servicios->GetListaEstilos().split(CRLF, Qt::SkipEmptyParts);
    // Each item has two faces: the text with its words apart for the user, and the theme's name as
    // data, which is what is searched for and stored.
    for (const QString &tema : std::as_const(temas))
        EditAspectoAplicacion->addItem(SepararPalabras(tema), tema);
    // A stored theme that is no longer in the list gives index -1, so the combo shows none chosen,
    // and saving in that state stores an empty name.
    EditAspectoAplicacion->setCurrentIndex(
        EditAspectoAplicacion->findData(leer("AspectoAplicacion", QStringLiteral("Varerozo"))));
    llenar(*EditMagnificacionAplicacion, valores.OpcionesMagnificacion);
    mostrarTexto(*EditMagnificacionAplicacion,
                 leer("MagnificacionAplicacion", QStringLiteral("Auto")));
    llenar(*EditDimensionesVentanaPrincipal, valores.OpcionesDimensionesVentana);
    mostrarTexto(*EditDimensionesVentanaPrincipal,
                 leer("DimensionesVentanaPrincipal", QStringLiteral("FullScreen")));
    llenar(*EditModalidadInterfazOperativa, valores.OpcionesModalidadInterfaz);
    mostrarTexto(*EditModalidadInterfazOperativa,
                 leer("ModalidadInterfazOperativa", QStringLiteral("Tabulada")));
    // Not read from the store: this box and the one that forces the dashboard to restart ask for
    // something to be done once, so they start unticked at each load.
    EditReinicializarValores->setChecked(false);

    mostrarTexto(*EditSituacionInicialMiDashboard,
                 leer("SituacionInicialMiDashboard", QStringLiteral("Desactivado")));
    EditCfgMiDashboardDefault->clear();
    EditCfgMiDashboardDefault->addItems(
        ElementosMiDashboard(leer("CfgMiDashboardDefault", QString())));
    EditForzarReinicioMiDashboard->setChecked(false);

    const QList<plat::CheckBox *> casillas = casillasDiagnostico();
    // A check counts as wanted until somebody unticks it, since the default of these keys is "SI",
    // unlike that of the traditional look.
    for (int i = 0; i < casillas.size(); ++i)
        casillas.at(i)->setChecked(leer(kDiagnosticos[i], kSI) == kSI);

    EditCertificadoFirmaElectronica->setText(leer("CertificadoFirmaElectronica", QString()));
    EditCertificadoOrganismoTributario->setText(leer("CertificadoOrganismoTributario", QString()));
    mostrarTexto(*EditTipoUbicacionCertificado, leer("TipoUbicacionCertificado", QString()));
    // Called directly because setChecked sends no signal when the box already had that state, and
    // the combos would then not be brought into line with it.
    EditAnularModalidadCoatClick();
}

void TfGENECUSR::EditAnularModalidadCoatClick()
{
    // With the traditional look, these three settings cannot be chosen. The combos are only
    // disabled: they keep their values, and saving still stores them. The operating mode stays
    // open to choice either way.
    const bool elegibles = !EditAnularModalidadCoat->isChecked();
    for (QWidget *combo : std::initializer_list<QWidget *>{
             EditAspectoAplicacion, EditMagnificacionAplicacion, EditDimensionesVentanaPrincipal})
        combo->setEnabled(elegibles);
}

void TfGENECUSR::EditAspectoAplicacionDrawItem(QPainter &Canvas, int Index, const QRect &Rect,
                                               QStyle::State State)
{
    // The colours are taken from the combo's palette at each drawing, so they follow a change of
    // theme. The selected row uses the highlight pair, so that its text stays readable.
    const QPalette paleta = EditAspectoAplicacion->palette();
    const bool elegido = State & QStyle::State_Selected;
    Canvas.fillRect(Rect, elegido ? paleta.highlight() : paleta.base());
    Canvas.setPen(elegido ? paleta.highlightedText().color() : paleta.text().color());
    const QRect zona = Rect.adjusted(2, 0, -2, 0);
    const QString texto = EditAspectoAplicacion->itemText(Index);
    Canvas.drawText(zona, Qt::AlignLeft | Qt::AlignVCenter, texto);
    // The test is on the stored name in the item's data, because the text shown may have been
    // split into words. Other themes end here, with only their text drawn.
    if (EditAspectoAplicacion->itemData(Index).toString() != QLatin1String("Varerozo"))
        return;
    const QColor rojo(Qt::red);
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    // Without the services the mark is drawn in plain red.
    Canvas.setPen(servicios ? servicios->GetBetterColor(rojo) : rojo);
    // The mark starts after the width of the name plus a space: if that measures 60 pixels, the
    // left edge of its area moves 60 to the right. The width is measured with the painter's own
    // font, so it fits what has just been drawn.
    const int ancho = Canvas.fontMetrics().horizontalAdvance(texto + u' ');
    Canvas.drawText(zona.adjusted(ancho, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral(" ¡Nuevo!"));
}

// Gives a notice about small sizes, but never stops the saving: every path returns true.
bool TfGENECUSR::ValidarConfiguracionPersonal()
{
    const QString dimensiones = EditDimensionesVentanaPrincipal->currentText();
    if (dimensiones == QLatin1String("FullScreen"))
        return true;
    // The size is the second word, as in "Ventana 1024x768", which gives 1024 and 768. Both sides
    // must reach the minimum, so 1024 brings up the notice. A text without a second word, or
    // without numbers, reads as 0 and 0 and brings it up too.
    const QString tamano = dimensiones.section(u' ', 1, 1, QString::SectionSkipEmpty);
    const int ancho = tamano.section(u'x', 0, 0).toInt();
    const int alto = tamano.section(u'x', 1, 1).toInt();
    if (ancho < 1280 || alto < 720) {
        MensajeInformacion(QStringLiteral("Tenga en cuenta que, en dimensiones críticas de la "
                                          "Ventana Principal, la visualización de ciertos "
                                          "elementos puede verse afectada"));
    }
    return true;
}

// Stores the settings and offers the restart. The result tells only whether they were stored:
// refusing the restart still gives true. On false the form stays open, so the user can try again
// or cancel.
bool TfGENECUSR::GrabarConfiguracionPersonal()
{
    using namespace configuracion_personal;
    QStringList elementos;
    for (int i = 0; i < EditCfgMiDashboardDefault->count(); ++i)
        elementos.append(EditCfgMiDashboardDefault->item(i)->text());
    const QString lista = ListaMiDashboardAlmacenada(elementos);
    try {
        // Compared before anything is written: once the new list is stored, the two would be equal
        // and the change would go unnoticed. With the key missing, the default "NO" differs from
        // any list, even an empty one, so the dashboard is restarted.
        const bool reinicioDashboard = EditForzarReinicioMiDashboard->isChecked() ||
                                       lista != leer("CfgMiDashboardDefault", kNO);
        // In this case the window size, the operating mode and the dashboard keys keep their
        // stored values, whatever the controls show. The checks and the certificates further down
        // are saved in both cases.
        if (EditReinicializarValores->isChecked()) {
            // The next start takes the system's look.
            grabar("AnularModalidadCoat", QString());
            grabar("AspectoAplicacion", QString());
            grabar("MagnificacionAplicacion", QString());
        } else {
            grabar("AnularModalidadCoat", siNo(*EditAnularModalidadCoat));
            grabar("AspectoAplicacion", temaElegido(*EditAspectoAplicacion));
            grabar("MagnificacionAplicacion", EditMagnificacionAplicacion->currentText());
            grabar("DimensionesVentanaPrincipal", EditDimensionesVentanaPrincipal->currentText());
            grabar("ModalidadInterfazOperativa", EditModalidadInterfazOperativa->currentText());
            grabar("SituacionInicialMiDashboard", EditSituacionInicialMiDashboard->currentText());
            grabar("CfgMiDashboardDefault", lista);
            // A key of its own, apart from the default list: it is emptied only when the list
            // changed or the user asked for it, so an ordinary save leaves it alone.
            if (reinicioDashboard)
                grabar("CfgMiDashboard", QString());
        }
        // Also writes the boxes that are disabled, which puts back the value they were loaded
        // with; anything other than "SI" is written as "NO".
        const QList<plat::CheckBox *> casillas = casillasDiagnostico();
        for (int i = 0; i < casillas.size(); ++i)
            grabar(kDiagnosticos[i], siNo(*casillas.at(i)));
        grabar("CertificadoFirmaElectronica", EditCertificadoFirmaElectronica->text());
        grabar("CertificadoOrganismoTributario", EditCertificadoOrganismoTributario->text());
        grabar("TipoUbicacionCertificado", EditTipoUbicacionCertificado->currentText());
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("No ha sido posible grabar la Configuración Personal. "
                                    "Motivo: ") +
                     TextoDeError(error));
        return false;
    }

    // By now everything is stored, so a "no" just leaves the changes for the next start.
    if (!confirmar(QStringLiteral("Para hacer efectivos los cambios realizados es necesario "
                                  "reiniciar la aplicación. ¿Desea hacerlo ahora?")))
        return true;
    // The copy gets the user, the configuration file and the language, never the password:
    // the user signs on again.
    const QString carpeta = Servicios().DirectorioPrograma;
    // The path is asked for only when there is an application object; otherwise it goes on empty.
    const QString programa =
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const ReinicioPrograma &instalado = reinicio();
    // An installed restart takes the place of the default one entirely, so closing this copy is
    // then its own task.
    if (instalado)
        instalado(programa, ServiciosEstandar::GetParametrosEntrada(), carpeta);
    else
        reinicioPorDefecto(programa, ServiciosEstandar::GetParametrosEntrada(), carpeta);
    return true;
}

// The form closes only after both steps succeed; the validation runs first so that its notice
// appears before anything is written.
void TfGENECUSR::pbAplicarClick()
{
    if (ValidarConfiguracionPersonal() && GrabarConfiguracionPersonal())
        accept();
}

// Nothing from the controls is stored; the next opening reads the store again.
void TfGENECUSR::pbCancelarClick()
{
    reject();
}

// Does nothing on the first row or with no row selected, where currentRow is -1. takeItem removes
// the item without destroying it, so the same item goes back in one row higher. The selection is
// moved with it, so repeated clicks keep lifting the same entry.
void TfGENECUSR::pbSubir_ItemClick()
{
    const int fila = EditCfgMiDashboardDefault->currentRow();
    if (fila <= 0)
        return;
    EditCfgMiDashboardDefault->insertItem(fila - 1, EditCfgMiDashboardDefault->takeItem(fila));
    EditCfgMiDashboardDefault->setCurrentRow(fila - 1);
}

// The last row and no selection are left alone. Taking the item out first shifts those below it:
// with A, B, C and row 0, removing A leaves B, C, and inserting at 1 gives B, A, C. So fila + 1 is
// already right without correcting for the removal.
void TfGENECUSR::pbBajar_ItemClick()
{
    const int fila = EditCfgMiDashboardDefault->currentRow();
    if (fila < 0 || fila >= EditCfgMiDashboardDefault->count() - 1)
        return;
    EditCfgMiDashboardDefault->insertItem(fila + 1, EditCfgMiDashboardDefault->takeItem(fila));
    EditCfgMiDashboardDefault->setCurrentRow(fila + 1);
}

// Adds an entry made of a title and an address. Leaving either of them empty ends it without a
// message and without touching the list.
void TfGENECUSR::pbAgregar_ItemClick()
{
    QString titulo;
    MensajePedirValor(QStringLiteral("Introduzca el título del nuevo elemento:"), titulo);
    if (titulo.isEmpty())
        return;
    QString direccion;
    MensajePedirValor(QStringLiteral("Introduzca la dirección Web del nuevo elemento (url):"),
                      direccion);
    if (direccion.isEmpty())
        return;
    // "·" ends an entry and "|" parts title from address where the list is stored; " - " does
    // it on the screen.
    const auto separa = [](const QString &Texto) {
        return Texto.contains(u'·') || Texto.contains(u'|');
    };
    // A title "A - B" with the address "c" would be stored as "A|B|c", and nobody could tell
    // afterwards where the title ends.
    if (separa(titulo) || separa(direccion) || titulo.contains(QLatin1String(" - "))) {
        MensajeAviso(QStringLiteral("El título y la dirección no pueden contener «·» ni «|», y "
                                    "el título no puede contener « - »."));
        return;
    }
    // Changes only the list on the screen; it reaches the store with "Aplicar".
    EditCfgMiDashboardDefault->addItem(titulo + QStringLiteral(" - ") + direccion);
}

void TfGENECUSR::pbEliminar_ItemClick()
{
    const int fila = EditCfgMiDashboardDefault->currentRow();
    if (fila < 0)
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete EditCfgMiDashboardDefault->takeItem(fila);
    // The selection goes to the entry above the deleted one: after deleting row 3 it is row 2.
    // After deleting row 0, max keeps it at 0, the entry that moved up. An emptied list gets no
    // selection.
    if (EditCfgMiDashboardDefault->count() > 0)
        EditCfgMiDashboardDefault->setCurrentRow(std::max(0, fila - 1));
}

void TfGENECUSR::pbRestablecer_CfgMiDashboardDefaultClick()
{
    // The list is rebuilt from what is stored, so moves, additions and deletions not yet applied
    // are dropped.
    CargarConfiguracionPersonal();
}

void TfGENECUSR::pbCambiarEstado2_ClaveAccesoClick()
{
    CambiarClaveAccesoUsuario();
}

// Changes the password of the signed-on user: reads the stored one, checks the current one, asks
// twice for the new one, and writes it after a last confirmation. True means that the new one is
// in the database. Each refusal, cancel or failure on the way returns false with the table
// unchanged.
bool CambiarClaveAccesoUsuario()
{
    using namespace configuracion_personal;
    if (!confirmar(QStringLiteral("Este proceso cambiará su Clave de Acceso actual. ¿Desea "
                                  "continuar?")))
        return false;
    ValoresServicios &valores = Servicios();
    plat::sql::Connection &general = fGENEINIC().DatabaseGeneral->Conexion();
    // Declared before any password is read, so that whichever return is taken, its destructor
    // covers what has been collected by then.
    ClavesEnUso claves;
    try {
        const plat::sql::Result fila =
            general.execute(QStringLiteral("SELECT ClaveAcceso FROM USUARIO WHERE Codigo = ?"),
                            {valores.UsuarioActual});
        // The code must match exactly one row; with none, or more than one, the process ends
        // before asking for anything.
        if (fila.rowCount() != 1) {
            MensajeAviso(
                QStringLiteral("El usuario %1 no está definido.").arg(valores.UsuarioActual));
            return false;
        }
        // A NULL column reads as an empty text, and so counts as having no password.
        claves.almacenada = fila.value(0, 0).toString();
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("No ha sido posible leer su Clave de Acceso. Motivo: ") +
                     TextoDeError(error));
        return false;
    }

    std::optional<QString> respuesta =
        pedirClave(QStringLiteral("Introduzca su Clave de Acceso actual: "));
    if (!respuesta)
        return false;
    claves.actual = *respuesta;
    // The optional is not covered by the destructor of ClavesEnUso, so its copy is wiped as soon
    // as the value has been taken. The same is done after each of the next entries.
    BorrarClave(*respuesta);
    // A user with no stored password must leave the entry empty. Otherwise the entry is checked
    // against the stored value, and only Incorrecta refuses it; other outcomes of the check are
    // accepted.
    const bool coincide =
        claves.almacenada.isEmpty()
            ? claves.actual.isEmpty()
            : ComprobarClaveUsuario(claves.actual, claves.almacenada) != ResultadoClave::Incorrecta;
    if (!coincide) {
        MensajeAviso(QStringLiteral("La clave introducida no coincide con su Clave de Acceso "
                                    "actual"));
        return false;
    }

    respuesta = pedirClave(QStringLiteral("Introduzca su nueva Clave de Acceso: "));
    if (!respuesta)
        return false;
    claves.nueva = *respuesta;
    BorrarClave(*respuesta);
    // An empty new password is allowed, but only after its own confirmation; accepting an empty
    // entry by mistake is not enough.
    if (claves.nueva.isEmpty() &&
        !confirmar(QStringLiteral("Su Clave de Acceso actual quedará en blanco. ¿Desea "
                                  "continuar?")))
        return false;
    respuesta = pedirClave(QStringLiteral("Repita su nueva Clave de Acceso: "));
    if (!respuesta)
        return false;
    claves.repetida = *respuesta;
    BorrarClave(*respuesta);
    // The repetition is compared as typed, before anything is hashed or written. On a difference
    // the process ends, and the user has to begin again.
    if (claves.repetida != claves.nueva) {
        MensajeAviso(QStringLiteral("Las dos claves no coinciden: su Clave de Acceso no ha "
                                    "cambiado."));
        return false;
    }
    if (!confirmar(QStringLiteral("Su Clave de Acceso actual será sustituida por la nueva. "
                                  "¿Desea continuar?")))
        return false;

    // Stored only if nobody changed it meanwhile; memory follows the database, never leads it.
    try {
        const QString valor =
            claves.nueva.isEmpty() ? QStringLiteral("") : HashClaveUsuario(claves.nueva);
        // The condition carries the value read at the beginning. If another session has replaced
        // it since, no row matches and that change is not overwritten. COALESCE is there for a
        // NULL column, which a plain equality would never match.
        const plat::sql::Result cambio = general.execute(
            QStringLiteral("UPDATE USUARIO SET ClaveAcceso = ? WHERE Codigo = ? AND "
                           "COALESCE(ClaveAcceso, '') = ?"),
            {valor, valores.UsuarioActual, claves.almacenada});
        // Zero rows means that the stored value or the user is no longer what was read at the
        // start.
        if (cambio.rowsAffected != 1) {
            MensajeAviso(QStringLiteral("Su Clave de Acceso ha cambiado o el usuario ha "
                                        "desaparecido mientras tanto: no se ha grabado la "
                                        "nueva."));
            return false;
        }
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("No ha sido posible grabar su nueva Clave de Acceso. "
                                    "Motivo: ") +
                     TextoDeError(error));
        return false;
    }
    // Under system authentication the sign-on keeps no password.
    if (!valores.AutenticacionWindows) {
        // The old password is wiped before the assignment replaces it. This comes after the UPDATE
        // has succeeded, so a failed change leaves the sign-on's password as it was.
        BorrarClave(valores.ClaveUsuarioActual);
        valores.ClaveUsuarioActual = claves.nueva;
    }
    MensajeInformacion(QStringLiteral("Su Clave de Acceso ha sido cambiada."));
    return true;
}

// The form is built anew for each call and destroyed at the end, so each opening starts from the
// stored values. The outcome of the dialog is not needed, because pbAplicarClick has already
// stored everything by the time it closes.
void ConfiguracionPersonal()
{
    TfGENECUSR ventana(&plat::Component::Application());
    plat::presenter().execModal(ventana);
}
