#pragma once

#include "base/component.h"

#include <QDialog>
#include <QStringList>
#include <QStyle>

#include <functional>

class QPainter;
class QTabWidget;
namespace plat {
class CheckBox;
class ComboBox;
class Edit;
class ListBox;
class SpeedButton;
} // namespace plat

// "Configuración Personal": the settings that each user of the station keeps in the section
// "Configuración <user>" of the configuration file (the look, the dashboard, the diagnostics at
// start-up, the certificates), and the change of the signed-on user's own password, which is
// kept in USUARIO of the general database. Nothing is written before "&Aplicar", except the
// password, which its own button stores at once.
//
// Keys and their defaults when read (an empty value reads as its default):
//   AnularModalidadCoat "NO", AspectoAplicacion "Varerozo", MagnificacionAplicacion "Auto",
//   DimensionesVentanaPrincipal "FullScreen", ModalidadInterfazOperativa "Tabulada",
//   SituacionInicialMiDashboard "Desactivado" (or "Activado", "Oculto", "Minimizado"),
//   CfgMiDashboardDefault "" (the dashboard's parts, see ListaMiDashboardAlmacenada),
//   CfgMiDashboard (the dashboard's saved arrangement: emptied when the parts change),
//   the five diagnostic switches "SI", CertificadoFirmaElectronica,
//   CertificadoOrganismoTributario and TipoUbicacionCertificado "".
class TfGENECUSR : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENECUSR(plat::Component *owner, QWidget *parent = nullptr);

    // Fills every control from the user's section.
    void CargarConfiguracionPersonal();
    // Warns about a main window smaller than 1280 x 720; always true.
    bool ValidarConfiguracionPersonal();
    // Writes every key and offers to restart the program. False after a warning when the file
    // could not be written.
    bool GrabarConfiguracionPersonal();

    void pbAplicarClick();
    void pbCancelarClick();
    // The theme, magnification and dimensions are chosen only without the traditional look.
    void EditAnularModalidadCoatClick();
    // Each theme with its words apart; the newest look followed by " ¡Nuevo!" in red.
    void EditAspectoAplicacionDrawItem(QPainter &Canvas, int Index, const QRect &Rect,
                                       QStyle::State State);
    void pbSubir_ItemClick();
    void pbBajar_ItemClick();
    void pbAgregar_ItemClick();
    void pbEliminar_ItemClick();
    void pbRestablecer_CfgMiDashboardDefaultClick();
    // Changes the signed-on user's password: see CambiarClaveAccesoUsuario.
    void pbCambiarEstado2_ClaveAccesoClick();

    QTabWidget *PageControl = nullptr;
    QWidget *tsGeneral = nullptr;
    QWidget *tsDashboard = nullptr;
    QWidget *tsDiagnostico = nullptr;
    QWidget *tsCertificados = nullptr;
    QWidget *tsAdicional = nullptr;

    plat::CheckBox *EditAnularModalidadCoat = nullptr;
    plat::ComboBox *EditAspectoAplicacion = nullptr;
    plat::ComboBox *EditMagnificacionAplicacion = nullptr;
    plat::ComboBox *EditDimensionesVentanaPrincipal = nullptr;
    plat::ComboBox *EditModalidadInterfazOperativa = nullptr;
    plat::CheckBox *EditReinicializarValores = nullptr;

    plat::ComboBox *EditSituacionInicialMiDashboard = nullptr;
    plat::ListBox *EditCfgMiDashboardDefault = nullptr;
    plat::CheckBox *EditForzarReinicioMiDashboard = nullptr;
    plat::SpeedButton *pbSubir_Item = nullptr;
    plat::SpeedButton *pbBajar_Item = nullptr;
    plat::SpeedButton *pbAgregar_Item = nullptr;
    plat::SpeedButton *pbEliminar_Item = nullptr;
    plat::SpeedButton *pbRestablecer_CfgMiDashboardDefault = nullptr;

    plat::CheckBox *EditDiagnosticoConfiguracionRegistro = nullptr;
    plat::CheckBox *EditDiagnosticoComprobacionDLLs = nullptr;
    plat::CheckBox *EditDiagnosticoRealizacionBackupBD = nullptr;
    plat::CheckBox *EditDiagnosticoAgenteMSSQL = nullptr;
    plat::CheckBox *EditDiagnosticoPswMSSQL = nullptr;

    plat::Edit *EditCertificadoFirmaElectronica = nullptr;
    plat::Edit *EditCertificadoOrganismoTributario = nullptr;
    plat::ComboBox *EditTipoUbicacionCertificado = nullptr;

    plat::SpeedButton *pbCambiarEstado2_ClaveAcceso = nullptr;
    plat::SpeedButton *pbAplicar = nullptr;
    plat::SpeedButton *pbCancelar = nullptr;

private:
    QList<plat::CheckBox *> casillasDiagnostico() const;
};

// Opens the personal configuration as a modal window (installed at start-up behind the
// services form's ConfiguracionPersonalManager).
void ConfiguracionPersonal();

// The user's section of the configuration file: "Configuración " and the system user's name.
QString SeccionConfiguracionPersonal();

// The dashboard's parts as they are stored in CfgMiDashboardDefault: each entry "title - address"
// with its " - " written "|" and followed by "·" ("Ventas - X", "Stock - Y" become
// "Ventas|X·Stock|Y·"); and read back, blank lines left out.
QString ListaMiDashboardAlmacenada(const QStringList &Elementos);
QStringList ElementosMiDashboard(const QString &Almacenada);

// Changes the signed-on user's password in USUARIO of the general database. Every password is
// asked in a hidden entry that starts empty, the new one twice; the current one is checked
// against the stored value (an empty stored value: no password, so the empty answer). The new
// one is stored as the sign-on's hash (or empty: no password) with bound values, and the
// password kept in memory changes only after the database took it. True when it changed.
bool CambiarClaveAccesoUsuario();

// How the program is started again after the settings changed: the program, its arguments and
// the folder to run it in. The default starts it detached and asks the running program to end.
// Replaceable (tests); nullptr puts the default back.
using ReinicioPrograma = std::function<void(const QString &Programa, const QStringList &Argumentos,
                                            const QString &Carpeta)>;
void InstalarReinicioPrograma(ReinicioPrograma reinicio);
