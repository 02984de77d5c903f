/*
 * Opens the assistant's chat for a question, after checking the user's access level. ConsultarIA
 * reduces the option text to one origin marker, prepares a TfGENECIAG with it and then takes one
 * of two paths: the general origin runs modally and returns an answer, the others are left open as
 * independent windows. InstalarConsultaIA puts this behind the program's two hooks.
 */
#include "consulta_ia.h"

#include "chat_ia.h"

#include "common/mensajes.h"
#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "data/grid_export.h"
#include "services/teclas_estandar.h"

#include "base/component.h"
#include "base/presenter.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

namespace consulta_ia {

const QString kRejilla = QStringLiteral("Origen:TOKTDBGrid");
const QString kInforme = QStringLiteral("Origen:TfGENEPREV");
const QString kTransactSQLTotal = QStringLiteral("Origen:GetTransactSQL(FullAccess)");
const QString kTransactSQL = QStringLiteral("Origen:GetTransactSQL");
const QString kGeneral = QStringLiteral("Origen:General");

// Shows the chat as a child of the main form's MDI area (a window of its own without one); it
// frees itself when it closes.
void mostrarComoHija(TfGENECIAG &Chat)
{
    // From here nobody else owns the window: ConsultarIA has released it, so closing must delete
    // it.
    Chat.setAttribute(Qt::WA_DeleteOnClose);
    QWidget *principal = FormularioPrincipal();
    if (auto *area = principal ? principal->findChild<QMdiArea *>() : nullptr) {
        QMdiSubWindow *subventana = area->addSubWindow(&Chat);
        subventana->setObjectName(QStringLiteral("VentanaChatIA"));
        subventana->show();
        area->setActiveSubWindow(subventana);
    }
    Chat.show();
    Chat.raise();
}

} // namespace consulta_ia

QString OrigenConsultaIA(const QString &Opciones)
{
    using namespace consulta_ia;
    // The order matters: the full-access marker contains the plain Transact-SQL one, which would
    // match first if it were tested earlier.
    for (const QString &marca : {kRejilla, kInforme, kTransactSQLTotal, kTransactSQL}) {
        if (Opciones.contains(marca))
            return marca;
    }
    return kGeneral;
}

bool NivelAccesoIAPermite(const QString &Nivel, const QString &Opciones)
{
    using namespace consulta_ia;
    // Outer spaces are forgiven but case is not: "total" grants nothing.
    const QString nivel = Nivel.trimmed();
    if (nivel == QLatin1String("Total"))
        return true;
    // These are the two markers OrigenConsultaIA tests first, so a text accepted here resolves to
    // one of them even if it also holds a Transact-SQL marker.
    return nivel == QLatin1String("Consultas") &&
           (Opciones.contains(kRejilla) || Opciones.contains(kInforme));
}

void ConsultarIA(const QString &AttachedFile, const QString &Opciones, QString &Answer)
{
    using namespace consulta_ia;
    if (!NivelAccesoIAPermite(Servicios().NivelAccesoIA, Opciones)) {
        MensajeInformacion(QStringLiteral("Su nivel de acceso a la IA es insuficiente. Póngase "
                                          "en contacto con su Administrador."));
        return;
    }
    const QString origen = OrigenConsultaIA(Opciones);
    auto chat = std::make_unique<TfGENECIAG>(&plat::Component::Application());
    chat->AttachedFile = AttachedFile;
    chat->Params = origen;
    // Reads the fields set above, so they come first. Until release() the unique_ptr frees the
    // window if this throws.
    chat->FormShow();
    if (origen == kGeneral) {
        plat::presenter().execModal(*chat);
        // Copied before the return destroys the window.
        Answer = chat->Answer;
        return;
    }
    // The window's place is the one it was given (the modes "Lateral" and "Clasica" keep it
    // too): it returns at once, freeing itself when it closes.
    mostrarComoHija(*chat.release());
    // The window is still open, so there is no answer to give yet.
    Answer.clear();
}

void InstalarConsultaIA()
{
    HerramientasTeclas().ConsultarIA = [](const QString &Archivo, const QString &Origen) {
        // This hook has no way to return an answer, so the text is discarded.
        QString respuesta;
        ConsultarIA(Archivo, Origen, respuesta);
    };
    OnPreguntarIA = [](const QString &Archivo, const QString &Origen, QString &Respuesta) {
        ConsultarIA(Archivo, Origen, Respuesta);
    };
}
