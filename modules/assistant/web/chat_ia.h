#pragma once

// "Consultar a la IA" (TfGENECIAG): the assistant's chat window. One window holds one
// conversation at a time (a new one starts with pbNuevo) as Markdown, shown as a page in an
// embedded browser; a second tab shows what its questions cost in tokens.
//
// Files: chat_ia.cpp (the window, the conversation, sending a question and its hand-back),
// chat_ia_pagina.cpp (the pages: their private folder and address, the bridge script and the
// page's messages, navigation, deleting the last question), chat_ia_impresion.cpp (printing,
// PDF and e-mail).
//
// States of a window:
//   without client   the conversation could not start (the reason was shown): a question is
//                    answered "La conversación no ha sido iniciada."; pbNuevo tries again.
//   idle             a question may be sent; the window may close.
//   busy             a question is being answered on a thread of its own (FRequestInProgress):
//                    the send, new, microphone and menu controls and the question box are
//                    disabled, the information tab hidden, closing refused. Only the hand-back
//                    (PresentarRespuesta, on the main thread) makes it idle again.
//   printing         between the page's "print-start" and "print-end", and while a print of
//                    ours runs: closing refused.
// The request thread never touches the window: it works on its own request, the window's
// client and datasets (shared with it, so that they outlive a window that goes meanwhile), and
// reaches the window only through calls queued to the main thread, which find out there whether
// the window still exists.
#include "assistant/peticion_chat_ia.h"
#include "assistant/render_chat_ia.h"

#include "base/component.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class EjecutorSqlIA;
class QAction;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTemporaryDir;
class QPrinter;
class TOpenAIClient;
class VistaChatIA;
namespace plat {
class Label;
class Panel;
class SpeedButton;
} // namespace plat

namespace chat_ia {
struct EnlaceVentana;
} // namespace chat_ia

class TfGENECIAG : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENECIAG(plat::Component *Propietario, QWidget *Padre = nullptr);
    ~TfGENECIAG() override;

    // ---- Components ---------------------------------------------------------------------------
    plat::Panel *PanelControl = nullptr;
    plat::SpeedButton *pbMenu = nullptr;
    plat::SpeedButton *pbMaximizar = nullptr;
    plat::SpeedButton *pbNuevo = nullptr;
    plat::SpeedButton *pbPrimero = nullptr;
    plat::SpeedButton *pbAnterior = nullptr;
    plat::SpeedButton *pbSiguiente = nullptr;
    plat::SpeedButton *pbUltimo = nullptr;
    plat::SpeedButton *pbSalir = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *PagConversacion = nullptr;
    QWidget *PagInformacion = nullptr;
    plat::Panel *Panel4 = nullptr;
    plat::Label *LabelNumeroAlbaran = nullptr;
    QPlainTextEdit *edPrompt = nullptr;
    plat::SpeedButton *pbMicro = nullptr;
    plat::SpeedButton *pbEnviar = nullptr;
    QSplitter *Splitter1 = nullptr;
    VistaChatIA *EdgeBrowser = nullptr;
    VistaChatIA *EdgeBrowserInformacion = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *Imprimir1 = nullptr;
    QAction *Imprimir2 = nullptr;
    QAction *EnviarporEMail1 = nullptr;

    // ---- Set by the caller and handed back ----------------------------------------------------
    // The files to talk about: paths separated by ";" (a relative one is in the program folder).
    QString AttachedFile;
    // The origin: "Origen:General", "Origen:TOKTDBGrid", "Origen:TfGENEPREV",
    // "Origen:GetTransactSQL" or "Origen:GetTransactSQL(FullAccess)".
    QString Params;
    // The chat page after every render (empty after "Salir"); the statement for the
    // Transact-SQL origins.
    QString Answer;
    QString APIKey;
    QString LangModel;
    QString HTMLTemplate;

    // ---- Operations ---------------------------------------------------------------------------
    // The standard set-up, the caption and size of the origin, the core files of the general
    // and Transact-SQL origins, and the first conversation. Run once, before the window first
    // shows (ConsultarIA runs it, so that its failures reach the caller; a window shown
    // otherwise runs it from its show). A conversation that cannot start is told and leaves
    // the window without client.
    void FormShow();
    // Starts a conversation: a new client with the instructions, the template, the files
    // uploaded (or the cached core store). Throws on a failure, leaving no client.
    void IniciarConversacion();
    void SetMarkdown(const QString &AMarkdown);
    void RenderChat();
    void RenderTokenUsage();
    void SetRequestInProgress(bool Busy);
    // Removes a question and its answer from the conversation and renders it again.
    void DeleteQuestion(const QString &QuestionId);
    void NavigateToQuestion(const QString &Direction);
    // Prints the active page to a PDF; Callback is called with the outcome when it ends. False
    // when the export cannot start (no page shown yet).
    bool ExportToPDF(const QString &FileName, std::function<void(bool)> Callback);
    // The token browser while the information tab is shown, else the chat browser.
    VistaChatIA *ActiveBrowser() const;
    // Runs Call in the browser's page after the bridge script (in the bridge's world).
    void WithBridgeScript(VistaChatIA &Browser, const QString &Call);

    // The buttons and the menu.
    void pbMenuClick();
    void pbMaximizarClick();
    void pbNuevoClick();
    void pbMicroClick();
    void pbEnviarClick();
    void pbSalirClick();
    void pbPrimeroClick() { NavigateToQuestion(QStringLiteral("first")); }
    void pbAnteriorClick() { NavigateToQuestion(QStringLiteral("prev")); }
    void pbSiguienteClick() { NavigateToQuestion(QStringLiteral("next")); }
    void pbUltimoClick() { NavigateToQuestion(QStringLiteral("last")); }
    void Imprimir1Click();
    void Imprimir2Click();
    void EnviarporEMail1Click();

    // A message posted by one of the window's pages (a JSON object with "type" and
    // "questionId"); anything that is not a known one is ignored.
    void PaginaMensaje(const QString &Mensaje);

    // ---- State --------------------------------------------------------------------------------
    const QString &TheConversation() const { return FTheConversation; }
    const QString &Markdown() const { return FMarkdown; }
    const QList<TTokenUsage> &TokenUsage() const { return FTokenUsage; }
    int TokenConversationId() const { return FTokenConversationId; }
    bool RequestInProgress() const { return FRequestInProgress; }
    bool PrintInProgress() const { return FPrintInProgress || m_imprimiendo; }
    bool TieneCliente() const { return bool(FOpenAI); }
    const QString &LastResponseId() const { return FLastResponseId; }
    const QString &AttachedFileId() const { return FAttachedFileId; }
    const AlmacenDataSetsIA &DataSets() const { return *FStoredDataSets; }
    // The folder the pages are served from (private to the window) and their address.
    QString CarpetaPaginas() const;
    static QString EsquemaPaginas();
    // The status bar's text.
    QString Estado() const;

    // The three core files that describe the company database.
    static const QString &ArchivosNucleo();
    static constexpr int kAltoControl = 44;
    static constexpr int kPuntosFuente = 11;

signals:
    // A page has been shown (its load ended) in the chat browser or the token browser.
    void PaginaMostrada(bool Informacion);
    // A question's hand-back has run.
    void RespuestaPresentada();

protected:
    void showEvent(QShowEvent *Evento) override;
    void closeEvent(QCloseEvent *Evento) override;
    void resizeEvent(QResizeEvent *Evento) override;
    void changeEvent(QEvent *Evento) override;

public slots:
    void reject() override;

private:
    friend class PuenteChatIA;

    void construir();
    void construirPaginas();
    // The window closes (its sub-window when it is an MDI child).
    void cerrar();
    // Whether the window may close now; says why not in the status bar.
    bool puedeCerrar();
    void mostrarEstado(const QString &Texto);
    // Writes the page into the window's folder and shows it in the browser; the page handed
    // over as a string when it cannot be written.
    bool PublishPage(const QString &Pagina, const QString &Archivo, VistaChatIA &Browser);
    void navegacionTerminada(VistaChatIA &Browser, bool Correcta);
    int AddTokenUsage(const QString &Question);
    void PresentarRespuesta(const PeticionChatIA &Peticion);
    // The pages' printing (window.print() of the bridge).
    void imprimirPagina(VistaChatIA &Browser);
    void ajustarSalir();
    QString rutaArchivo(const QString &Nombre) const;

    QString FMarkdown;
    QString FTheConversation;
    QString FAttachedFileId;
    QString FLastResponseId;
    std::shared_ptr<TOpenAIClient> FOpenAI;
    std::shared_ptr<AlmacenDataSetsIA> FStoredDataSets;
    TRenderChatIA FRender;
    QList<TTokenUsage> FTokenUsage;
    int FTokenConversationId = 0;
    int FNextQuestionId = 0;
    bool FRequestInProgress = false;
    bool FPrintInProgress = false;
    std::function<void(bool)> FPdfExportCallback;
    QString m_urlMapas;

    bool m_preparada = false;
    bool m_imprimiendo = false;
    // A PDF export runs: the page's print messages (the engine prints it) leave the status be.
    bool m_exportandoPdf = false;
    bool m_cursorEspera = false;
    std::unique_ptr<QPrinter> m_impresora;
    std::unique_ptr<QTemporaryDir> m_carpeta;
    // The window as the request thread's queued calls find it; cleared when it goes.
    std::shared_ptr<chat_ia::EnlaceVentana> m_enlace;
    class QWebEngineProfile *m_perfil = nullptr;
};
