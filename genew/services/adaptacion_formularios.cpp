// The adaptation of a form to the installation and to the user while the form framework
// configures it (display templates, date and hour fields, controls hidden for the user,
// read-only data sets, administrator hints, menus), and the closing of forms.
#include "adaptacion_formularios.h"
#include "common/escala_pantalla.h"
#include "geneinic.h"
#include "menus_usuario.h"

#include "common/valores_servicios.h"

#include "common/metodos_publicados.h"
#include "common/rutinas_sistema.h"
#include "data/grid.h"
#include "data/query.h"
#include "data/table.h"
#include "datamodule/acceso_usuarios.h"
#include "datamodule/configuracion_usuario.h"
#include "datamodule/navegacion_consultas.h"
#include "datamodule/registro_actividad.h"

#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>

namespace adaptacion_formularios {

const QString kPlantillaAElegir = QStringLiteral("#,###.##");
const QString kClaveControlesNoVisibles = QStringLiteral("ControlesNoVisibles");

// The entries of a stored hidden-control value: the texts between its commas, the empty ones
// left out.
QStringList entradasGuardadas(const QString &Valor)
{
    return Valor.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The stored value of a list: each entry followed by a comma.
QString valorGuardado(const QStringList &Entradas)
{
    QString valor;
    for (const QString &entrada : Entradas)
        valor += entrada + QLatin1Char(',');
    return valor;
}

// The user's stored hidden-control value, as list entries.
QStringList controlesNoVisiblesGuardados()
{
    return entradasGuardadas(DatosConfiguracionUsuario::LeerConfiguracionUsuario(
        Servicios().UsuarioActual, kClaveControlesNoVisibles, QString()));
}

bool contiene(const QStringList &Lista, const QString &Entrada)
{
    return Lista.contains(Entrada, Qt::CaseInsensitive);
}

// The controls of a form: the widgets it owns as components, in component order, then the named
// widgets drawn on it (Qt's inner widgets, "qt_...", belong to their control).
QList<QWidget *> controles(plat::Component &Formulario)
{
    QList<QWidget *> lista;
    for (int i = 0; i < Formulario.ComponentCount(); ++i) {
        if (auto *w = qobject_cast<QWidget *>(Formulario.Components(i)->AsQObject()))
            lista.append(w);
    }
    auto *ventana = qobject_cast<QWidget *>(Formulario.AsQObject());
    if (!ventana)
        return lista;
    for (QWidget *w : ventana->findChildren<QWidget *>()) {
        const QString nombre = w->objectName();
        if (nombre.isEmpty() || nombre.startsWith(QLatin1String("qt_")) || w->isWindow() ||
            lista.contains(w)) {
            continue;
        }
        lista.append(w);
    }
    return lista;
}

// A control's name: its component name, else its object name.
QString nombreControl(QWidget *Control)
{
    if (auto *c = dynamic_cast<plat::Component *>(Control); c && !c->Name().isEmpty())
        return c->Name();
    return Control->objectName();
}

// The tab widget that shows Pagina as one of its tabs, and its index; nullptr when none does.
QTabWidget *hojaDePestanas(QWidget *Pagina, int &Indice)
{
    auto *pila = qobject_cast<QStackedWidget *>(Pagina->parentWidget());
    auto *pestanas = pila ? qobject_cast<QTabWidget *>(pila->parentWidget()) : nullptr;
    Indice = pestanas ? pestanas->indexOf(Pagina) : -1;
    return Indice >= 0 ? pestanas : nullptr;
}

// Hides one control of the form by the list.
void ocultarControl(const QString &NombreForm, QWidget *Control, const QStringList &Lista)
{
    const QString ruta = NombreForm + QLatin1Char('.') + nombreControl(Control);
    if (contiene(Lista, ruta)) {
        int indice = -1;
        if (QTabWidget *pestanas = hojaDePestanas(Control, indice))
            pestanas->setTabVisible(indice, false);
        else
            Control->setVisible(false);
    }
    auto *rejilla = qobject_cast<TOKTDBGrid *>(Control);
    if (!rejilla)
        return;
    const QString prefijo = ruta + QLatin1Char('.');
    if (rejilla->DataSource()) {
        plat::DataSet *datos = rejilla->DataSet();
        if (!datos)
            return;
        for (int i = 0; i < datos->FieldCount(); ++i) {
            const plat::Field *campo = datos->Fields(i);
            if (!contiene(Lista, prefijo + datos->Name() + campo->FieldName()))
                continue;
            if (ColumnaRejilla *columna = rejilla->Columns().PorCampo(campo->FieldName()))
                columna->SetVisible(false);
        }
        return;
    }
    for (int c = 0; c < rejilla->Columns().Count(); ++c) {
        ColumnaRejilla *columna = rejilla->Columns().Items(c);
        for (const QString &entrada : Lista) {
            if (entrada.startsWith(prefijo, Qt::CaseInsensitive) &&
                entrada.endsWith(columna->FieldName(), Qt::CaseInsensitive)) {
                columna->SetVisible(false);
                break;
            }
        }
    }
}

// The long part of a hint "short|long" (the whole hint when it has no "|").
QString parteLarga(const QString &Hint)
{
    const qsizetype barra = Hint.indexOf(QLatin1Char('|'));
    return barra < 0 ? Hint : Hint.mid(barra + 1);
}

// The framework forms that are freed with the program's forms.
const QStringList kFormulariosMarcoLiberables = {
    QStringLiteral("fGENEPARA"), QStringLiteral("fGENECSQL"), QStringLiteral("fGENEGANA"),
    QStringLiteral("fGENECUSR"), QStringLiteral("fGENEUSQL"), QStringLiteral("fGENECINF"),
    QStringLiteral("fGENEMTEX"), QStringLiteral("fGENEUINF")};

bool esFormularioMarco(const QString &Nombre)
{
    return Nombre.startsWith(QLatin1String("fGE"), Qt::CaseInsensitive);
}

// The hourglass cursor for the life of the guard.
class CursorEspera
{
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;
};

} // namespace adaptacion_formularios

QString AdaptacionFormularios::ReasignaPlantilla(const QString &NombreCampo)
{
    const ValoresServicios &s = Servicios();
    const QString nombre = NombreCampo.toUpper();
    if (nombre.contains(QLatin1String("PRECIO")))
        return s.PlantillasExtendidas[2];
    if (nombre.contains(QLatin1String("IMPORTE")))
        return s.PlantillasExtendidas[3];
    for (int lista = 1; lista <= 5; ++lista) {
        for (const QString &fragmento : s.CamposPlantillaExtendida[size_t(lista)]) {
            if (!fragmento.isEmpty() && nombre.contains(fragmento.toUpper()))
                return s.PlantillasExtendidas[size_t(lista)];
        }
    }
    if (nombre.contains(QLatin1String("TOTAL")))
        return s.PlantillasExtendidas[3];
    return s.PlantillaEstandar;
}

void AdaptacionFormularios::ReasignaPlantillaComponente(plat::Component &Componente)
{
    if (auto *campo = dynamic_cast<plat::Field *>(&Componente)) {
        if (campo->DisplayFormat() == adaptacion_formularios::kPlantillaAElegir)
            campo->SetDisplayFormat(ReasignaPlantilla(campo->FieldName()));
        if (campo->DataType() != plat::FieldType::DateTime)
            return;
        if (campo->Name().toUpper().contains(QLatin1String("HORA"))) {
            campo->SetDisplayFormat(QStringLiteral("HH:MM:SS"));
            // A field's edit mask is its edit format here: hours are typed as plain text.
            campo->SetEditFormat(QString());
            campo->SetOnGetText(&DatosNavegacion::GetTextHora);
            campo->SetOnSetText(&DatosNavegacion::SetTextHora);
        } else {
            campo->SetOnGetText(&DatosNavegacion::GetTextFecha);
        }
        return;
    }
    // Any other component: a report expression is named by its Expression property.
    QObject *objeto = Componente.AsQObject();
    if (!objeto)
        return;
    const QString nombre = GetValorPropiedad(objeto, QStringLiteral("Expression")).toString();
    for (const QString &propiedad : {QStringLiteral("DisplayFormat"), QStringLiteral("Mask")}) {
        if (GetValorPropiedad(objeto, propiedad).toString() ==
            adaptacion_formularios::kPlantillaAElegir)
            SetValorPropiedad(objeto, propiedad, ReasignaPlantilla(nombre));
    }
}

void AdaptacionFormularios::ReasignaPlantillaComponentes(plat::Component &Sender)
{
    for (int i = 0; i < Sender.ComponentCount(); ++i)
        ReasignaPlantillaComponente(*Sender.Components(i));
}

void TfGENEINIC::ReasignaVisible(plat::Component &Componente)
{
    if (!Servicios().ModuloDatosCreado)
        return;
    const QStringList guardados = adaptacion_formularios::controlesNoVisiblesGuardados();
    if (guardados.isEmpty())
        return;
    ListaControlesNoVisibles = guardados;
    const QString nombreForm = Componente.Name();
    for (QWidget *control : adaptacion_formularios::controles(Componente)) {
        try {
            adaptacion_formularios::ocultarControl(nombreForm, control, ListaControlesNoVisibles);
        } catch (const std::exception &) {
            // A control that cannot be hidden does not keep the others visible.
        }
    }
}

void AdaptacionFormularios::ReasignaSoloLectura(plat::Component &Componente)
{
    if (!Servicios().ModuloDatosCreado)
        return;
    adaptacion_formularios::CursorEspera espera;
    for (int i = 0; i < Componente.ComponentCount(); ++i) {
        plat::Component *c = Componente.Components(i);
        if (auto *tabla = dynamic_cast<TOKTTable *>(c))
            tabla->SetReadOnly(true);
        else if (auto *consulta = dynamic_cast<TOKTQuery *>(c))
            consulta->SetReadOnly(true);
    }
}

void TfGENEINIC::ReasignaHint(plat::Component &Componente)
{
    {
        adaptacion_formularios::CursorEspera espera;
        const QString nombreForm = Componente.Name();
        for (int i = 0; i < Componente.ComponentCount(); ++i) {
            plat::Component *c = Componente.Components(i);
            auto *control = qobject_cast<QWidget *>(c->AsQObject());
            if (!control)
                continue;
            // A control's hint is its tool tip, and its long part the status tip that reaches
            // the application's hint handler.
            const QString hint = nombreForm + QLatin1Char('.') + c->Name();
            control->setToolTip(hint);
            control->setStatusTip(hint);
        }
    }
    if (ListaControlesNoVisibles.isEmpty() && Servicios().ModuloDatosCreado)
        ListaControlesNoVisibles = adaptacion_formularios::controlesNoVisiblesGuardados();
}

void AdaptacionFormularios::ApplicationOnHint(const QString &Hint)
{
    if (QWidget *principal = FormularioPrincipal())
        principal->setWindowTitle(adaptacion_formularios::parteLarga(Hint));
}

void AdaptacionFormularios::AsignarDrawItem(QAction &MenuItem)
{
    QMenu *menu = MenuItem.menu();
    if (!menu)
        return;
    // In the themed mode the menu measures its items and draws its "--" lines itself
    // (OnMeasureMenuItem, OnDrawMenuItem); otherwise the application's style does it all.
    if (ModoTematicoActivo())
        InstalarDibujoMenu(*menu);
    for (QAction *item : menu->actions()) {
        if (item->menu())
            AsignarDrawItem(*item);
        if (item->text() == QLatin1String("--"))
            item->setEnabled(false);
    }
}

void TfGENEINIC::FormCloseMenu(QObject *Form, QObject *Sender, int &Action)
{
    Q_UNUSED(Form);
    Q_UNUSED(Sender);
    Q_UNUSED(Action);
    CheckHayTransaccionActivaNOK();
    plat::Component &aplicacion = plat::Component::Application();
    for (int i = aplicacion.ComponentCount() - 1; i >= 0; --i) {
        plat::Component *c = aplicacion.Components(i);
        if (!EsFormulario(c))
            continue;
        if (!adaptacion_formularios::esFormularioMarco(c->Name()) ||
            c->Name().compare(QLatin1String("fGENEGANA"), Qt::CaseInsensitive) == 0) {
            DatosRegistroActividad::RegistrarAccesoAPrograma(c->AsQObject(),
                                                             QStringLiteral("Close"));
        }
    }
    if (!Servicios().ModoAdministradorActivado || ListaControlesNoVisibles.isEmpty())
        return;
    QString respuesta;
    Mensaje(QStringLiteral("C"), QStringLiteral("¿Desea ver la Lista de Controles No Visibles?"),
            respuesta, QStringLiteral("NO"));
    if (respuesta == QLatin1String("SI")) {
        // The list is shown in a message box, titled in its first line.
        QString nada;
        Mensaje(QStringLiteral("I"),
                QStringLiteral("Controles No Visibles\r\n\r\n") +
                    ListaControlesNoVisibles.join(QStringLiteral("\r\n")),
                nada, QString());
    }
    // Only a configurator (or an administrator) adapts other users' forms.
    AccesoUsuarios *accesos = AccesoUsuarios::Instancia();
    if (!accesos || !accesos->EsUsuarioConfigurador(Servicios().UsuarioActual))
        return;
    QString usuarios;
    Mensaje(QStringLiteral("P"),
            QStringLiteral("Introduzca los Códigos de Usuario (separados por coma) a los que "
                           "desea asignar la lista de Controles No Visibles: "),
            usuarios, QString());
    const QStringList nuevas = ListaControlesNoVisibles;
    // Merged into the stored value under the row's lock: no entry twice, and what another
    // station stores meanwhile is kept.
    const auto anadirNuevas = [&nuevas](const QString &Actual) {
        QStringList lista = adaptacion_formularios::entradasGuardadas(Actual);
        for (const QString &entrada : nuevas) {
            if (!adaptacion_formularios::contiene(lista, entrada))
                lista.append(entrada);
        }
        return adaptacion_formularios::valorGuardado(lista);
    };
    for (const QString &codigo : usuarios.split(QLatin1Char(','))) {
        if (codigo.isEmpty())
            break;
        ModificarConfiguracionUsuario(codigo, adaptacion_formularios::kClaveControlesNoVisibles,
                                      anadirNuevas);
    }
}

void AdaptacionFormularios::CierraFormsAplicacion()
{
    plat::Component &aplicacion = plat::Component::Application();
    QWidget *principal = FormularioPrincipal();
    for (int i = aplicacion.ComponentCount() - 1; i >= 0; --i) {
        if (i >= aplicacion.ComponentCount())
            continue; // freeing a component may free others with it
        plat::Component *c = aplicacion.Components(i);
        QObject *objeto = c->AsQObject();
        if (!EsFormulario(c)) {
            // A data module: a component with data and no window of its own.
            if (objeto && !objeto->isWidgetType()) {
                try {
                    delete c;
                } catch (...) {
                    // A data module that fails to close does not keep the forms open.
                }
            }
            continue;
        }
        if (objeto == principal)
            continue;
        const QString nombre = c->Name();
        bool liberar = !adaptacion_formularios::esFormularioMarco(nombre);
        for (const QString &marco : adaptacion_formularios::kFormulariosMarcoLiberables)
            liberar = liberar || nombre.contains(marco, Qt::CaseInsensitive);
        if (liberar)
            delete c;
    }
}
