// The chat window's commands on its pages: the page's messages, question navigation, printing,
// the PDF and the PDF by e-mail.
#include "chat_ia.h"
#include "chat_ia_pagina.h"

#include "common/mensajes.h"
#include "common/rutinas_maquina.h"
#include "correo/correo_electronico.h"

#include "base/presenter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

namespace chat_ia_impresion {

const QString kAsunto = QStringLiteral("Conversación con IA sobre información empresarial");
const QString kTexto =
    QStringLiteral("Hola.\r\n\r\nTe envío adjunto un documento PDF que recoge una conversación "
                   "mantenida con una herramienta de inteligencia artificial sobre nuestros datos "
                   "empresariales.\r\n\r\nConsidero que el contenido puede resultar de tu interés, "
                   "por lo que he querido compartirlo contigo para que puedas consultarlo cuando "
                   "te resulte conveniente.");

} // namespace chat_ia_impresion

void TfGENECIAG::PaginaMensaje(const QString &Mensaje)
{
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(Mensaje.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        return;
    const QJsonObject objeto = documento.object();
    const QString tipo = objeto.value(QStringLiteral("type")).toString();
    // The page prints also for a PDF export: the status then tells the export's own texts, and
    // the end of a print clears only the print's text.
    const QString imprimiendo = QStringLiteral("Imprimiendo...");
    if (tipo == QLatin1String("print-start")) {
        FPrintInProgress = true;
        if (!m_exportandoPdf)
            mostrarEstado(imprimiendo);
    } else if (tipo == QLatin1String("print-end")) {
        FPrintInProgress = false;
        if (!m_imprimiendo && Estado() == imprimiendo)
            mostrarEstado(QString());
    } else if (tipo == QLatin1String("delete-question")) {
        const QString id = objeto.value(QStringLiteral("questionId")).toString();
        // Only the program's own ids, and never while a question is being answered (its
        // hand-back appends to the conversation).
        if (chat_ia::IdPreguntaValido(id) && !FRequestInProgress)
            DeleteQuestion(id);
    }
}

void TfGENECIAG::NavigateToQuestion(const QString &Direction)
{
    if (!EdgeBrowser->Inicializado())
        return;
    // The direction is one of the program's four words, written as a script string.
    const QString palabra = Direction == QLatin1String("first") ||
                                    Direction == QLatin1String("last") ||
                                    Direction == QLatin1String("next")
                                ? Direction
                                : QStringLiteral("prev");
    WithBridgeScript(*EdgeBrowser, QStringLiteral("window.BreltoERPGeneciagScripts."
                                                  "navigateToQuestion('%1');")
                                       .arg(palabra));
    edPrompt->setFocus();
}

void TfGENECIAG::Imprimir1Click()
{
    VistaChatIA *vista = ActiveBrowser();
    if (vista && vista->Inicializado())
        WithBridgeScript(*vista, QStringLiteral("window.BreltoERPGeneciagScripts.print();"));
}

// window.print() of a page: the printer is asked for, then the engine lays the page out for it;
// the printer lives until the engine says it has finished.
void TfGENECIAG::imprimirPagina(VistaChatIA &Browser)
{
    if (m_imprimiendo)
        return;
    auto impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialogo(impresora.get(), this);
    dialogo.setWindowTitle(QStringLiteral("Imprimir"));
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return;
    m_imprimiendo = true;
    mostrarEstado(QStringLiteral("Imprimiendo..."));
    m_impresora = std::move(impresora);
    auto *conexion = new QMetaObject::Connection;
    *conexion = connect(&Browser, &QWebEngineView::printFinished, this, [this, conexion](bool) {
        disconnect(*conexion);
        delete conexion;
        m_impresora.reset();
        m_imprimiendo = false;
        if (!FPrintInProgress)
            mostrarEstado(QString());
    });
    Browser.print(m_impresora.get());
}

bool TfGENECIAG::ExportToPDF(const QString &FileName, std::function<void(bool)> Callback)
{
    VistaChatIA *vista = ActiveBrowser();
    if (!vista || !vista->Inicializado())
        return false;
    FPdfExportCallback = std::move(Callback);
    m_exportandoPdf = true;
    mostrarEstado(QStringLiteral("Generando el archivo PDF..."));
    vista->page()->printToPdf(FileName,
                              QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    return true;
}

void TfGENECIAG::Imprimir2Click()
{
    VistaChatIA *vista = ActiveBrowser();
    if (!vista || !vista->Inicializado())
        return;
    // The dialog of our own, which leaves the process's current folder as it was.
    QFileDialog dialogo(this, QStringLiteral("Guardar como PDF"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setNameFilter(QStringLiteral("Archivos PDF (*.pdf)"));
    dialogo.setDefaultSuffix(QStringLiteral("pdf"));
    dialogo.selectFile(QStringLiteral("Consulta_IA.pdf"));
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return;
    const QString archivo = dialogo.selectedFiles().value(0);
    if (archivo.isEmpty() || !ExportToPDF(archivo, nullptr))
        mostrarEstado(QStringLiteral("No se ha podido iniciar la exportación a PDF."));
}

// The PDF is made in a folder of the user's own (mode 0700), handed to the desktop's mail
// program, and deleted with its folder however this ends.
void TfGENECIAG::EnviarporEMail1Click()
{
    using namespace chat_ia_impresion;
    VistaChatIA *vista = ActiveBrowser();
    if (!vista || !vista->Inicializado())
        return;
    auto carpeta = std::make_shared<QTemporaryDir>(
        QDir(CarpetaTemporalEfectiva()).filePath(QStringLiteral("duvurov-correo-ia-XXXXXX")));
    if (!carpeta->isValid()) {
        mostrarEstado(QStringLiteral("No se ha podido iniciar la exportación a PDF."));
        return;
    }
    const QString archivo = carpeta->filePath(QStringLiteral("Consulta_IA_") +
                                              QString::number(QDateTime::currentMSecsSinceEpoch()) +
                                              QStringLiteral(".pdf"));
    const auto terminar = [this, carpeta, archivo] {
        mostrarEstado(QString());
        QFile::remove(archivo);
        carpeta->remove();
    };
    const bool iniciada = ExportToPDF(archivo, [archivo, terminar](bool Correcto) {
        if (Correcto) {
            try {
                if (EnviarEMailMAPI(kAsunto, kTexto, archivo, QString(), QString(), QString(),
                                    QString(), QString(), QString(), QString()) != 0)
                    MensajeInformacion(
                        QStringLiteral("No se ha podido abrir el cliente de correo Outlook."));
            } catch (...) {
                terminar();
                throw;
            }
        }
        terminar();
    });
    if (!iniciada)
        terminar();
}
