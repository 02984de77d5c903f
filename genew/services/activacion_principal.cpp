// The main form's standard activation, the AI key's place and a few view utilities.

#include "activacion_principal.h"
#include "herramientas_servicios.h"

#include "common/parametros_aplicacion.h"
#include "common/valores_servicios.h"
#include "geneinic.h"

#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "data/table.h"
#include "datamodule/archivos_ini.h"
#include "datamodule/parametros_generales.h"

#include "dataset/field.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

namespace activacion_principal {

// A variable rather than a plain function, so the way of opening a page can be replaced.
// MostrarVideoAyuda calls it only after checking the address, and a replacement relies on that
// check too.
std::function<bool(const QUrl &)> AbrirDireccionWeb = [](const QUrl &Direccion) {
    return QDesktopServices::openUrl(Direccion);
};

PrecalentamientoIA &precalentamiento()
{
    // Returns a reference to the shared slot, so InstalarPrecalentamientoIA assigns straight into
    // it. While the slot is empty, precalentarIA does nothing.
    return HerramientasServicios().PrecalentarIA;
}

void InstalarPrecalentamientoIA(PrecalentamientoIA Precalentamiento)
{
    precalentamiento() = std::move(Precalentamiento);
}

QString seccionUsuario()
{
    // The user's name is part of the section, which keeps the notices and the look of each Windows
    // user apart in the same INI file.
    return QStringLiteral("Configuración ") + ObtenerUsuarioWindows();
}

// Blanks and control characters trimmed from both ends.
QString recortado(const QString &Texto)
{
    // Everything up to code 32 counts as blank, so tabs and line breaks go too. " ab" followed by
    // a line break has size 4: inicio stops at 1, fin at 3, and "ab" is left. In a text of blanks
    // alone inicio reaches fin and the result is empty.
    qsizetype inicio = 0;
    qsizetype fin = Texto.size();
    while (inicio < fin && Texto[inicio] <= u' ')
        ++inicio;
    while (fin > inicio && Texto[fin - 1] <= u' ')
        --fin;
    return Texto.mid(inicio, fin - inicio);
}

QString ClaveIA()
{
    // Trimmed on reading as well, so an entry edited by hand with stray blanks still works and one
    // made only of blanks counts as no key.
    return recortado(
        DatosArchivosINI::LeerValorArchivoINI(QString(), kSeccionIA, kClaveIA, QString()));
}

bool MoverClaveIAAlArchivoINI()
{
    // Takes the key's line out of the CfgIAG options text and stores its value in the INI file. It
    // returns true only when a key that is not blank was moved; a closed table or a missing field
    // gives false and changes nothing.
    TOKTTable &parametros = ParamGenerales();
    plat::Field *campo =
        parametros.Active() ? parametros.FindField(QStringLiteral("CfgIAG")) : nullptr;
    if (!campo)
        return false;
    const QStringList lineas = LineasDeTexto(campo->AsString());
    QStringList quedan;
    QString clave;
    for (const QString &linea : lineas) {
        // The name is what stands before the first "=", and the value is all that follows it,
        // further "=" signs included: "name=ab=cd" gives "ab=cd".
        if (linea.section(u'=', 0, 0).trimmed().compare(kClaveIA, Qt::CaseInsensitive) == 0)
            clave = recortado(linea.section(u'=', 1));
        else
            quedan.append(linea);
    }
    // Equal counts mean that no line was the key's, so the record is not edited; this is the usual
    // case once the key has been moved. A line with a blank value still goes on to be removed, but
    // nothing is written to the file for it.
    if (quedan.size() == lineas.size())
        return false;
    // The file first: a key is never lost between the two.
    if (!clave.isEmpty())
        DatosArchivosINI::GrabarValorArchivoINI(QString(), kSeccionIA, kClaveIA, clave);
    parametros.Edit();
    campo->SetAsString(TextoDeLineas(quedan));
    parametros.Post();
    return !clave.isEmpty();
}

bool EsDireccionWebPermitida(const QUrl &Direccion)
{
    const QString esquema = Direccion.scheme().toLower();
    // The host is required besides the scheme, because an address can parse as valid without
    // naming a server.
    return Direccion.isValid() && !Direccion.host().isEmpty() &&
           (esquema == QLatin1String("http") || esquema == QLatin1String("https"));
}

// The notice of the new look, once per user.
void avisoNuevoAspecto()
{
    ValoresServicios &v = Servicios();
    // The added commas make the search match whole entries only: "Tema," becomes ",Tema,,", which
    // contains ",Tema,", while "OtroTema," does not match. An empty list gives ",,", so the notice
    // is shown.
    if ((u',' + v.NotificacionesUsuario + u',').contains(QLatin1String(",Tema,")))
        return;
    const bool zqx = QFileInfo(QCoreApplication::applicationFilePath())
                         .completeBaseName()
                         .compare(QLatin1String("ZQX"), Qt::CaseInsensitive) == 0;
    MensajeInformacion(QStringLiteral("Brelto ") +
                       (zqx ? QStringLiteral("ZQX") : QStringLiteral("ERP")) +
                       QStringLiteral(" tiene ahora un nuevo aspecto (tema ") +
                       SepararPalabras(v.AspectoAplicacion) +
                       QStringLiteral("). Si desea volver al formato anterior, o escoger uno "
                                      "nuevo, puede cambiarlo en su Configuración Personal "
                                      "(dentro del menú Aplicación)."));
    // The list in memory changes too, because this function runs on every activation and would
    // otherwise show the notice again in the same run.
    v.NotificacionesUsuario += QStringLiteral("Tema,");
    DatosArchivosINI::GrabarValorArchivoINI(QString(), seccionUsuario(),
                                            QStringLiteral("Notificaciones_v26_DuXA"),
                                            v.NotificacionesUsuario);
    DatosArchivosINI::GrabarValorArchivoINI(
        QString(), seccionUsuario(), QStringLiteral("AspectoAplicacion"), v.AspectoAplicacion);
}

// Starts the warm-up of the assistant's store when the user may use it, a key is set and the
// user allowed the structure files to be sent.
void precalentarIA()
{
    if (Servicios().NivelAccesoIA == QLatin1String("Ninguno") || !precalentamiento())
        return;
    const QString clave = ClaveIA();
    if (clave.isEmpty())
        return;
    // A missing entry reads as "NO", so without an explicit "SI", in upper or lower case, no work
    // is prepared and no thread is started.
    if (DatosArchivosINI::LeerValorArchivoINI(QString(), kSeccionIA, kEnviarEstructurasIA,
                                              QStringLiteral("NO"))
            .compare(QLatin1String("SI"), Qt::CaseInsensitive) != 0)
        return;
    const TOKTTable &parametros = ParamGenerales();
    const plat::Field *cfg =
        parametros.Active() ? parametros.FindField(QStringLiteral("CfgIAG")) : nullptr;
    // With the table closed or the field missing the model is empty, and the installed function
    // receives it like that.
    const QString modelo =
        cfg ? GetValorOpcion(QStringLiteral("LangModel"), cfg->AsString()) : QString();
    QStringList archivos;
    for (const QString &nombre :
         QStringLiteral("Database.txt;Forgkeys.txt;DBFuncs.txt").split(u';'))
        archivos.append(nombre.trimmed());
    // The installed function itself runs here, in the calling thread; only the job it returns goes
    // to the new thread. An empty job means there is nothing to run.
    const TrabajoPrecalentamientoIA trabajo = precalentamiento()(clave, modelo, archivos);
    if (!trabajo)
        return;
    // The lambda holds its own copy of the job, which outlives this function's locals. Its catch
    // takes everything because an exception leaving the thread's function would end the program.
    QThread *hilo = QThread::create([trabajo] {
        try {
            trabajo();
        } catch (...) {
            // The warm-up reports nothing: the assistant works without it, only slower.
        }
    });
    // The thread has no parent, so it deletes itself when done. Connecting before start() makes
    // sure that a very short job cannot finish unnoticed.
    QObject::connect(hilo, &QThread::finished, hilo, &QObject::deleteLater);
    hilo->start();
}

} // namespace activacion_principal

void TfGENEINIC::MainFormActivateStandard(QWidget &Sender)
{
    using namespace activacion_principal;
    // Outside the first-time check, so it runs on each activation; the user's list of notices is
    // what keeps it from repeating.
    avisoNuevoAspecto();
    if (!MainFormActivated) {
        if (Servicios().ModalidadInterfazOperativa == QLatin1String("Lateral")) {
            CreacionMenuLateral(Sender);
            // The move is relative to the current position, so it must happen only once: with
            // DesplazamientoLateral at 30, a logo at x 10 goes to 70, and a second pass would take
            // it to 130.
            if (QWidget *logo = Sender.findChild<QWidget *>(QStringLiteral("ImagenLogotipo")))
                logo->move(logo->x() + 2 * Servicios().DesplazamientoLateral, logo->y());
        }
        if (ExisteMetodoPublicado(&Sender, QStringLiteral("SetOpcionesMenu")))
            EjecutarMetodoPublicadoSinParametros(&Sender, QStringLiteral("SetOpcionesMenu"));
        try {
            // Goes before the warm-up, which reads the key from the INI file: a key still in the
            // options text is then found on this same start. If the move throws, the warm-up is
            // skipped as well.
            MoverClaveIAAlArchivoINI();
            precalentarIA();
        } catch (const std::exception &) {
            // The assistant's warm-up never stops the program from starting.
        }
    }
    // Set last, so an exception that leaves the block above makes the next activation repeat those
    // steps.
    MainFormActivated = true;
}

QString TfGENEINIC::FmtTextoHTML(const QString &Atributos, const QString &Texto)
{
    static const QList<std::pair<QString, QString>> colores = {
        {QStringLiteral("Color=Rojo"), QStringLiteral("red")},
        {QStringLiteral("Color=Azul"), QStringLiteral("blue")},
        {QStringLiteral("Color=Verde"), QStringLiteral("green")},
        {QStringLiteral("Color=Amarillo"), QStringLiteral("yellow")},
        {QStringLiteral("Color=Cyan"), QStringLiteral("cyan")},
        {QStringLiteral("Color=Magenta"), QStringLiteral("magenta")},
        {QStringLiteral("Color=Morado"), QStringLiteral("purple")},
    };
    QString resultado = Texto;
    // Each attribute wraps the result so far, so later ones end up outside: "Negrita,Color=Rojo"
    // puts the bold tag inside the font tag. Names must match exactly, with no blanks after the
    // comma; unknown ones are ignored.
    for (const QString &atributo : Atributos.split(u',')) {
        if (atributo == QLatin1String("Negrita")) {
            resultado = QStringLiteral("<b>") + resultado + QStringLiteral("</b>");
            continue;
        }
        for (const auto &[nombre, color] : colores) {
            if (atributo == nombre) {
                resultado = QStringLiteral("<font color=\"") + color + QStringLiteral("\">") +
                            resultado + QStringLiteral("</font>");
            }
        }
    }
    return resultado;
}

bool TfGENEINIC::BuscarNodoTreeView(QTreeWidget &TW, const QString &Texto)
{
    const QString buscado = Texto.toUpper();
    const std::function<bool(const QString &)> pasadas[] = {
        [&](const QString &t) { return t == buscado; },
        [&](const QString &t) { return t.startsWith(buscado); },
        [&](const QString &t) { return t.contains(buscado); },
    };
    // Each pass covers the whole tree before a looser one starts, so the best match wins over the
    // first: with nodes "Cajas" and "Caja", in that order, "caja" selects "Caja". An empty text
    // matches any node by the second pass at the latest, so it fails only on an empty tree.
    for (const auto &coincide : pasadas) {
        for (QTreeWidgetItemIterator it(&TW); *it; ++it) {
            if (coincide((*it)->text(0).toUpper())) {
                TW.setCurrentItem(*it);
                TW.scrollToItem(*it);
                TW.setFocus();
                return true;
            }
        }
    }
    return false;
}

void TfGENEINIC::MostrarVideoAyuda(QObject *Sender)
{
    using namespace activacion_principal;
    const auto *boton = qobject_cast<QAbstractButton *>(Sender);
    if (!boton)
        return;
    // The button's tooltip carries the key in parentheses, and spaces become underscores before
    // the lookup: "Alta de cliente" is searched as "Alta_de_cliente". Rewording a tooltip can
    // therefore break its link to the video.
    const QString clave = GetTextoEntre(boton->toolTip(), QStringLiteral("("), QStringLiteral(")"))
                              .replace(u' ', u'_');
    QString direccion = clave.isEmpty() ? QString() : GetValorLista(clave, ListaDAZEVEVDE);
    if (!direccion.isEmpty() && !direccion.contains(QLatin1String("://")))
        direccion.prepend(QStringLiteral("http://"));
    // A name list is a file anyone may edit: only web pages are opened from it, never a local
    // program or file.
    const QUrl url(direccion, QUrl::StrictMode);
    // One warning serves every failure: no key in the tooltip, no address in the list, a malformed
    // address, or a scheme other than http and https.
    if (direccion.isEmpty() || !EsDireccionWebPermitida(url)) {
        MensajeAviso(QStringLiteral("¡La URL no es correcta!"));
        return;
    }
    AbrirDireccionWeb(url);
}
