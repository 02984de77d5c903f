/*
 * Drives a chat window that sends a typed question to an AI service on a worker thread and shows
 * the growing conversation as a web page. Sending packs the question into a request object shared
 * with the thread; status texts and the result are posted back to the main thread, where the
 * answer joins the Markdown text, is rendered and published to the browser view. A small link
 * object, emptied by the destructor, lets late results find that the window has gone. Params
 * decides title, size, attached files and what becomes of the answer, so it must be set before the
 * first show, which starts the conversation.
 */
#include "chat_ia.h"

#include "assistant/ajustes_ia.h"
#include "assistant/cliente_ia.h"
#include "assistant/precalentamiento_ia.h"
#include "assistant/sql_ia.h"
#include "assistant/texto_chat_ia.h"
#include "chat_ia_pagina.h"

#include "common/mensajes.h"
#include "common/rutinas_maquina.h"
#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"
#include "dialogs/dialogos_generales.h"
#include "services/geneinic.h"
#include "services/servicios_estandar.h"
#include "services/teclas_estandar.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "base/presenter.h"
#include "base/wait_cursor.h"
#include "forms/controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <algorithm>

namespace chat_ia {

// How the request thread finds the window: only the main thread reads or clears Ventana.
struct EnlaceVentana
{
    // Set by the constructor and emptied by the destructor; the link itself is shared, so it can
    // outlive the window and then reads as null.
    TfGENECIAG *Ventana = nullptr;
};

namespace {

// Tags looked up inside Params with contains(), so they may stand among other text there. The
// DataSets tag differs: pbEnviarClick puts it in place of the whole origin of a request.
const QString kOrigenGeneral = QStringLiteral("Origen:General");
const QString kOrigenRejilla = QStringLiteral("Origen:TOKTDBGrid");
const QString kOrigenInforme = QStringLiteral("Origen:TfGENEPREV");
const QString kOrigenTransactSQL = QStringLiteral("Origen:GetTransactSQL");
const QString kOrigenDataSets = QStringLiteral("Origen:DataSets");

// Runs Paso on the main thread, later, when the window still exists then.
void enVentana(const std::shared_ptr<EnlaceVentana> &Enlace, std::function<void(TfGENECIAG &)> Paso)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [Enlace, Paso = std::move(Paso)] {
            // A null here means the window was destroyed while the step waited in the queue; the
            // step is then dropped.
            if (TfGENECIAG *ventana = Enlace->Ventana)
                plat::guarded([&] { Paso(*ventana); }, ventana);
        },
        Qt::QueuedConnection);
}

// Several chats may be open at once: each owner's components have names of their own.
QString nombreLibre(const plat::Component *Propietario)
{
    // With fGENECIAG taken the next try is fGENECIAG_1, then fGENECIAG_2, until the owner finds no
    // component of that name. Without an owner the loop never starts and the plain name is
    // returned.
    QString nombre = QStringLiteral("fGENECIAG");
    for (int n = 1; Propietario && Propietario->FindComponent(nombre); ++n)
        nombre = QStringLiteral("fGENECIAG_") + QString::number(n);
    return nombre;
}

// A question that names datasets ("@" and digits) is answered from them.
const QRegularExpression &referenciaConjuntosChat()
{
    // One digit is enough, anywhere in the text: "compara @3 con @12" matches, a lone "@" does
    // not. pbEnviarClick applies this test twice, to choose the SQL runner and to set the origin,
    // and both must agree.
    static const QRegularExpression patron(QStringLiteral("@\\d+"));
    return patron;
}

QString marcaTiempo()
{
    // Milliseconds since the epoch, used by PublishPage as a changing query, so that a page
    // rewritten under the same file name gets a new address instead of a copy from the profile's
    // cache.
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

} // namespace
} // namespace chat_ia

using namespace chat_ia;

// The list does double duty: FormShow attaches it, and IniciarConversacion compares the attached
// text with it to decide whether a ready core store can be used. Changing the order or the
// separators in one place only would break that match.
const QString &TfGENECIAG::ArchivosNucleo()
{
    static const QString archivos = QStringLiteral("Database.txt;Forgkeys.txt;DBFuncs.txt");
    return archivos;
}

QString TfGENECIAG::EsquemaPaginas()
{
    return QString::fromLatin1(kEsquema);
}

TfGENECIAG::TfGENECIAG(plat::Component *Propietario, QWidget *Padre)
    : QDialog(Padre)
    , plat::Component(Propietario)
    , FStoredDataSets(std::make_shared<AlmacenDataSetsIA>())
    , m_enlace(std::make_shared<EnlaceVentana>())
{
    // From here on, steps posted through enVentana can reach this window.
    m_enlace->Ventana = this;
    SetName(nombreLibre(Propietario));
    setWindowTitle(QStringLiteral("Consultar a la IA"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    // Creation: the service's key (DAZEVE.INI) and model (the company's CfgIAG), the map
    // services.
    const AjustesAsistenteIA ajustes = AjustesIAPrograma();
    // Kept in fields rather than used directly: IniciarConversacion reads the settings afresh for
    // each conversation and then puts these two values over them.
    APIKey = ajustes.Cliente.ApiKey;
    LangModel = ajustes.Cliente.LangModel;
    m_urlMapas = ajustes.UrlMapas;
    FRender = TRenderChatIA(AjustesMapasChat{ajustes.UrlGeocodificacion, ajustes.UrlMapas, {}});
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        FRender.SetMainFont(servicios->FuenteAplicacion.family());
    else
        FRender.SetMainFont(font().family());

    // The order matters: construirPaginas places its views in Splitter1 and PagInformacion, which
    // construir creates, and takes the map host from m_urlMapas, filled above.
    construir();
    construirPaginas();
}

TfGENECIAG::~TfGENECIAG()
{
    // Emptied first, so that steps still queued by a running request find no window. The thread is
    // not waited for; it goes on with its own shares of the client, the datasets and the request.
    m_enlace->Ventana = nullptr;
    // The override cursor belongs to the whole application, so a window destroyed in its busy
    // state must take back the one it pushed, or the wait cursor would stay on.
    if (m_cursorEspera)
        QGuiApplication::restoreOverrideCursor();
    // The views' pages go before the profile they were made on.
    delete EdgeBrowser;
    delete EdgeBrowserInformacion;
    delete m_perfil;
}

void TfGENECIAG::construir()
{
    resize(583, 560);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);

    PanelControl = new plat::Panel(this, this, QStringLiteral("PanelControl"));
    PanelControl->setFixedHeight(kAltoControl + 12);
    auto *barra = new QHBoxLayout(PanelControl);
    barra->setContentsMargins(6, 6, 6, 6);
    barra->setSpacing(4);
    // Builds a button whose click calls the given member function on this window. The hint doubles
    // as accessible name, which the arrow buttons need because their captions say nothing when
    // read aloud. Hints are decoded as UTF-8 for their accents.
    const auto boton = [this](QWidget *Padre, const char *Nombre, const QString &Texto,
                              const char *Pista, void (TfGENECIAG::*Accion)()) {
        auto *b = new plat::SpeedButton(this, Padre, QString::fromLatin1(Nombre));
        b->setText(Texto);
        b->setToolTip(QString::fromUtf8(Pista));
        b->setAccessibleName(QString::fromUtf8(Pista));
        b->setMinimumSize(kAltoControl, kAltoControl);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->SetOnClick([this, Accion](QWidget &) { (this->*Accion)(); });
        return b;
    };
    const auto separador = [barra] {
        auto *linea = new QFrame;
        linea->setFrameShape(QFrame::VLine);
        linea->setFrameShadow(QFrame::Sunken);
        barra->addWidget(linea);
    };
    pbMenu = boton(PanelControl, "pbMenu", QStringLiteral("Menú"), "Menú de Opciones",
                   &TfGENECIAG::pbMenuClick);
    pbMaximizar = boton(PanelControl, "pbMaximizar", QStringLiteral("Ajustar"),
                        "Ajustar el área visible a la pantalla", &TfGENECIAG::pbMaximizarClick);
    pbNuevo = boton(PanelControl, "pbNuevo", QStringLiteral("Nueva"),
                    "Iniciar una nueva conversación", &TfGENECIAG::pbNuevoClick);
    pbPrimero = boton(PanelControl, "pbPrimero", QStringLiteral("|◀"), "Ir a la primera pregunta",
                      &TfGENECIAG::pbPrimeroClick);
    pbAnterior = boton(PanelControl, "pbAnterior", QStringLiteral("◀"), "Ir a la pregunta anterior",
                       &TfGENECIAG::pbAnteriorClick);
    pbSiguiente = boton(PanelControl, "pbSiguiente", QStringLiteral("▶"),
                        "Ir a la pregunta siguiente", &TfGENECIAG::pbSiguienteClick);
    pbUltimo = boton(PanelControl, "pbUltimo", QStringLiteral("▶|"), "Ir a la ultima pregunta",
                     &TfGENECIAG::pbUltimoClick);
    barra->addWidget(pbMenu);
    barra->addWidget(pbMaximizar);
    separador();
    barra->addWidget(pbNuevo);
    separador();
    barra->addWidget(pbPrimero);
    barra->addWidget(pbAnterior);
    barra->addWidget(pbSiguiente);
    barra->addWidget(pbUltimo);
    barra->addStretch(1);
    pbSalir = boton(PanelControl, "pbSalir", QStringLiteral("&Salir"), "Salir",
                    &TfGENECIAG::pbSalirClick);
    QFont negrita = pbSalir->font();
    negrita.setBold(true);
    pbSalir->setFont(negrita);
    pbSalir->setFixedWidth(90);
    barra->addWidget(pbSalir);
    capa->addWidget(PanelControl);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PagConversacion = new QWidget;
    PagConversacion->setObjectName(QStringLiteral("PagConversacion"));
    PagInformacion = new QWidget;
    PagInformacion->setObjectName(QStringLiteral("PagInformacion"));
    PageControl1->addTab(PagConversacion, QStringLiteral("Conversación"));
    PageControl1->addTab(PagInformacion, QStringLiteral("Información"));
    capa->addWidget(PageControl1, 1);

    auto *conversacion = new QVBoxLayout(PagConversacion);
    conversacion->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, PagConversacion);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Neither the question nor the answers can be dragged down to nothing.
    Splitter1->setChildrenCollapsible(false);
    conversacion->addWidget(Splitter1);

    Panel4 = new plat::Panel(this, Splitter1, QStringLiteral("Panel4"));
    Panel4->setMinimumHeight(kAltoControl + 12);
    auto *pregunta = new QHBoxLayout(Panel4);
    pregunta->setContentsMargins(6, 6, 6, 6);
    pregunta->setSpacing(6);
    LabelNumeroAlbaran = new plat::Label(this, Panel4, QStringLiteral("LabelNumeroAlbaran"));
    LabelNumeroAlbaran->setText(QStringLiteral("Pregunta a la IA"));
    edPrompt = new QPlainTextEdit(Panel4);
    edPrompt->setObjectName(QStringLiteral("edPrompt"));
    // Tab moves on to the next control instead of typing a tab character into the question.
    edPrompt->setTabChangesFocus(true);
    edPrompt->setMinimumHeight(kAltoControl);
    LabelNumeroAlbaran->setBuddy(edPrompt);
    pbMicro = boton(Panel4, "pbMicro", QStringLiteral("Dictar"), "Dictar texto en la pregunta",
                    &TfGENECIAG::pbMicroClick);
    // The checked look stands for dictation being on; pbMicroClick corrects it after each click.
    pbMicro->setCheckable(true);
    pbEnviar = boton(Panel4, "pbEnviar", QStringLiteral("Enviar"), "Enviar la pregunta a la IA",
                     &TfGENECIAG::pbEnviarClick);
    pbEnviar->setMinimumWidth(90);
    pregunta->addWidget(LabelNumeroAlbaran);
    pregunta->addWidget(edPrompt, 1);
    pregunta->addWidget(pbMicro);
    pregunta->addWidget(pbEnviar);
    Splitter1->addWidget(Panel4);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    capa->addWidget(StatusBar1);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    Imprimir1 = PopupMenu->addAction(QStringLiteral("&Imprimir"));
    Imprimir1->setObjectName(QStringLiteral("Imprimir1"));
    PopupMenu->addSeparator();
    Imprimir2 = PopupMenu->addAction(QStringLiteral("Guardar como &PDF"));
    Imprimir2->setObjectName(QStringLiteral("Imprimir2"));
    PopupMenu->addSeparator();
    EnviarporEMail1 = PopupMenu->addAction(QStringLiteral("Enviar por &EMail"));
    EnviarporEMail1->setObjectName(QStringLiteral("EnviarporEMail1"));
    // Routes a menu entry to a member function through plat::guarded, as the other callbacks of
    // this window do.
    const auto item = [this](QAction *Item, void (TfGENECIAG::*Accion)()) {
        connect(Item, &QAction::triggered, this,
                [this, Accion] { plat::guarded([&] { (this->*Accion)(); }, this); });
    };
    item(Imprimir1, &TfGENECIAG::Imprimir1Click);
    item(Imprimir2, &TfGENECIAG::Imprimir2Click);
    item(EnviarporEMail1, &TfGENECIAG::EnviarporEMail1Click);

    // Sizes for a finger on a touch screen.
    QFont fuente = font();
    fuente.setPointSize(kPuntosFuente);
    for (QWidget *w : {static_cast<QWidget *>(PanelControl), static_cast<QWidget *>(PageControl1),
                       static_cast<QWidget *>(StatusBar1)})
        w->setFont(fuente);
    PageControl1->setStyleSheet(
        QStringLiteral("QTabBar::tab { min-height: 36px; padding: 0 18px; }"));

    // Keys: Esc closes, Enter in the question box sends; the rest is the framework's.
    auto &teclas = VistaPreviaTeclas::De(*this);
    // Esc and Enter are set to 0 and return here, so the standard handler never receives them.
    // Modifiers are not looked at, hence Shift+Enter in the question box sends too. Enter
    // elsewhere falls through to the standard handling.
    teclas.OnKeyDown = [this](QWidget &, int &Key, Qt::KeyboardModifiers Shift) {
        if (Key == Qt::Key_Escape) {
            Key = 0;
            cerrar();
            return;
        }
        if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && edPrompt->hasFocus()) {
            Key = 0;
            pbEnviarClick();
            return;
        }
        if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
            servicios->FormKeyDownStandard(this, Key, Shift);
    };
    teclas.OnKeyPress = [](QWidget &Formulario, QChar &Key) {
        if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
            servicios->FormKeyPressStandard(&Formulario, Key);
    };
}

// Creates the page folder, the browser profile and both views, in that order: the scheme handler
// needs the folder's path and each view needs the profile. It runs once, from the constructor.
void TfGENECIAG::construirPaginas()
{
    // The pages are written into a folder of the window's own (mode 0700) and read through a
    // profile of its own, kept in memory, where that folder is the only one served.
    m_carpeta = std::make_unique<QTemporaryDir>(
        QDir(CarpetaTemporalEfectiva()).filePath(QStringLiteral("duvurov-chat-ia-XXXXXX")));
    // When no folder can be made under the program's temporary path, Qt's default location is
    // tried. If that fails as well, CarpetaPaginas returns an empty path and PublishPage hands the
    // page over as a string.
    if (!m_carpeta->isValid())
        m_carpeta = std::make_unique<QTemporaryDir>();
    PrepararMotor();
    m_perfil = new QWebEngineProfile;
    m_perfil->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_perfil->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_perfil->installUrlSchemeHandler(QByteArray(kEsquema),
                                      new ManejadorPaginas(CarpetaPaginas(), m_perfil));
    const QString hostMapas = QUrl(m_urlMapas.trimmed()).host();

    EdgeBrowser = new VistaChatIA(*this, *m_perfil, hostMapas, Splitter1);
    EdgeBrowser->setObjectName(QStringLiteral("EdgeBrowser"));
    Splitter1->addWidget(EdgeBrowser);
    // Extra height goes to the answers; the question box keeps its size until the user moves the
    // splitter.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({kAltoControl + 24, 480});

    auto *informacion = new QVBoxLayout(PagInformacion);
    informacion->setContentsMargins(0, 0, 0, 0);
    EdgeBrowserInformacion = new VistaChatIA(*this, *m_perfil, QString(), PagInformacion);
    EdgeBrowserInformacion->setObjectName(QStringLiteral("EdgeBrowserInformacion"));
    informacion->addWidget(EdgeBrowserInformacion);

    for (VistaChatIA *vista : {EdgeBrowser, EdgeBrowserInformacion}) {
        connect(vista, &QWebEngineView::loadFinished, this, [this, vista](bool Correcta) {
            plat::guarded([&] { navegacionTerminada(*vista, Correcta); }, this);
        });
        connect(vista->page(), &QWebEnginePage::printRequested, this,
                [this, vista] { plat::guarded([&] { imprimirPagina(*vista); }, this); });
        // Connected for both pages, so an export from either tab ends here.
        connect(vista->page(), &QWebEnginePage::pdfPrintingFinished, this,
                [this](const QString &, bool Correcto) {
                    m_exportandoPdf = false;
                    mostrarEstado(
                        Correcto ? QStringLiteral("El archivo PDF se ha generado correctamente.")
                                 : QStringLiteral("No se ha podido generar el archivo PDF."));
                    // Moved out and cleared before the call, so the callback runs once and may
                    // itself start another export with a new callback without having it wiped
                    // afterwards.
                    std::function<void(bool)> callback = std::move(FPdfExportCallback);
                    FPdfExportCallback = nullptr;
                    if (callback)
                        plat::guarded([&] { callback(Correcto); }, this);
                });
    }
}

QString TfGENECIAG::CarpetaPaginas() const
{
    // Empty when there is no usable folder; callers must test for that before building a path.
    return m_carpeta && m_carpeta->isValid() ? m_carpeta->path() : QString();
}

QString TfGENECIAG::Estado() const
{
    return StatusBar1->currentMessage();
}

void TfGENECIAG::mostrarEstado(const QString &Texto)
{
    if (Texto.isEmpty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(Texto);
}

QString TfGENECIAG::rutaArchivo(const QString &Nombre) const
{
    const QString nombre = Nombre.trimmed();
    // An absolute name is used as given, apart from trimmed blanks; other names are resolved by
    // the program's own file lookup.
    if (QFileInfo(nombre).isAbsolute())
        return nombre;
    // Where the warm-up finds them too, so that both name the same core store.
    return ArchivoProgramaIA(nombre);
}

// --- Showing and the conversation -------------------------------------------------------------

void TfGENECIAG::FormShow()
{
    // The flag is raised before the work starts, so show events caused by the sizing or by an
    // error message below do not start a second conversation. Hiding and showing the window again
    // keeps the current one.
    if (m_preparada)
        return;
    m_preparada = true;
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    if (servicios) {
        ServiciosEstandar::SetFormDimensionStd(*this, QString());
        servicios->ConfigurarForm(*this);
        servicios->SetInternacionalizacion(*this, QString());
    } else {
        CentrarEnFormularioPrincipal(*this);
    }
    const QString modo = Servicios().ModalidadInterfazOperativa;
    const bool lateral = modo == QLatin1String("Lateral") || modo == QLatin1String("Clasica");
    QWidget *principal = FormularioPrincipal();
    if (Params.contains(kOrigenGeneral)) {
        if (lateral && servicios)
            ServiciosEstandar::SetFormDimensionStd(*this, QStringLiteral("RightSide"));
    } else if (principal && principal->height() <= 50) {
        // A main window no taller than 50 pixels is treated as a mere bar, and the chat is centred
        // on its screen instead. For example, a 583 x 560 window on a free area of 1920 x 1040
        // starting at 0,0 moves to 668,240.
        if (QScreen *pantalla = principal->screen())
            move(pantalla->availableGeometry().center() - rect().center());
    }

    if (Params.contains(kOrigenRejilla)) {
        setWindowTitle(QStringLiteral("Preguntar a la IA acerca de esta consulta"));
        if (principal)
            resize(width(), principal->height() * 3 / 4);
    } else if (Params.contains(kOrigenInforme)) {
        setWindowTitle(QStringLiteral("Preguntar a la IA acerca de este informe"));
    } else if (Params.contains(kOrigenTransactSQL)) {
        setWindowTitle(QStringLiteral("Preguntar a la IA para crear una consulta Transact SQL"));
        // 230 is the height at 96 DPI; at 144 DPI it becomes 230 * 144 / 96 = 345. Multiplying
        // first keeps the integer division from losing the scale.
        resize(width(), 230 * logicalDpiY() / 96);
        for (QWidget *boton :
             {static_cast<QWidget *>(pbNuevo), static_cast<QWidget *>(pbMenu),
              static_cast<QWidget *>(pbPrimero), static_cast<QWidget *>(pbAnterior),
              static_cast<QWidget *>(pbSiguiente), static_cast<QWidget *>(pbUltimo),
              static_cast<QWidget *>(pbMaximizar)})
            boton->setEnabled(false);
        // SetRequestInProgress tests the same origin, so the tab stays hidden when a request ends.
        PageControl1->setTabVisible(1, false);
    }
    // These two origins replace whatever AttachedFile held; with other origins the value set
    // beforehand is kept.
    if (Params.contains(kOrigenGeneral) || Params.contains(kOrigenTransactSQL))
        AttachedFile = ArchivosNucleo();

    PageControl1->setCurrentWidget(PagConversacion);
    // A failed start is reported and the empty chat is still drawn. FOpenAI is then null, and
    // pbEnviarClick refuses to send until a new conversation starts well.
    try {
        IniciarConversacion();
    } catch (const std::exception &error) {
        plat::presenter().message(plat::Presenter::Kind::Error, windowTitle(),
                                  plat::unhandledText(error));
    }
    RenderChat();
}

// Resets the per-conversation state and prepares a client with instructions and attached files.
// FOpenAI is emptied early and assigned just before each successful return, so an exception on the
// way leaves it null rather than half prepared. Token rows of earlier conversations stay, told
// apart by the raised conversation number.
void TfGENECIAG::IniciarConversacion()
{
    ++FTokenConversationId;
    // With no previous response id, the next question does not continue the old exchange.
    FLastResponseId.clear();
    FAttachedFileId.clear();
    // pbEnviarClick adds one before use, so the first question of each conversation is question-1.
    FNextQuestionId = 0;
    // A new store: a request that still held the old one would keep it to itself.
    FStoredDataSets = std::make_shared<AlmacenDataSetsIA>();

    FOpenAI.reset();
    AjustesClienteIA ajustes = AjustesIAPrograma().Cliente;
    ajustes.ApiKey = APIKey;
    ajustes.LangModel = LangModel;
    // Loaded before RenderTokenUsage, which fills this template.
    FRender.LoadTemplate(rutaArchivo(QStringLiteral("IAHTMLTemplate.html")));
    RenderTokenUsage();
    auto cliente = std::make_shared<TOpenAIClient>(ajustes);
    // The site's own instructions, else the program's.
    const QString instrucciones = rutaArchivo(QStringLiteral("AskAIPrompt.md"));
    cliente->LoadInstructions(QFileInfo::exists(instrucciones)
                                  ? instrucciones
                                  : QStringLiteral(":/asistente/AskAIPrompt.md"));

    plat::WaitCursor espera;
    cliente->ClearConversationFiles();
    const QString adjuntos = AttachedFile.trimmed();
    if (adjuntos.isEmpty()) {
        FOpenAI = cliente;
        return;
    }
    QStringList nombres;
    for (const QString &nombre : adjuntos.split(u';'))
        nombres.append(nombre.trimmed());
    // The whole trimmed text must equal the core list, ignoring case. The same three files in
    // another order, or with a blank after a semicolon, do not match and go through the upload
    // loop.
    if (adjuntos.compare(ArchivosNucleo(), Qt::CaseInsensitive) == 0) {
        QStringList rutas;
        for (const QString &nombre : std::as_const(nombres))
            rutas.append(rutaArchivo(nombre));
        QString almacen;
        QStringList ids;
        QString clave;
        // On success the client reuses a store that already holds the core files and nothing is
        // uploaded. Otherwise control falls through and the files are uploaded one by one.
        if (TOpenAIClient::TryGetCoreVectorStore(ajustes, rutas, almacen, ids, clave)) {
            cliente->SeedCoreVectorStore(clave, almacen, ids);
            // value(0) gives an empty string for an empty list, where indexing would be invalid.
            FAttachedFileId = ids.value(0);
            FOpenAI = cliente;
            return;
        }
    }
    for (const QString &nombre : std::as_const(nombres)) {
        // Doubled or trailing semicolons give empty names: "a.txt;;b.txt" splits into three, and
        // the middle one is skipped.
        if (nombre.isEmpty())
            continue;
        const QString ruta = rutaArchivo(nombre);
        const QString id = cliente->UploadFileCached(APIKey, ruta);
        // Keeps the id of the first upload that returned one.
        if (FAttachedFileId.isEmpty())
            FAttachedFileId = id;
        // The file type decides how the model gets the file: through the conversation's searchable
        // files or directly as input.
        if (TOpenAIClient::IsSupportedForRetrieval(ruta))
            cliente->AddConversationFile(id);
        else
            cliente->AddDirectInputFile(id);
    }
    FOpenAI = cliente;
}

void TfGENECIAG::SetMarkdown(const QString &AMarkdown)
{
    FMarkdown = AMarkdown;
    RenderChat();
}

void TfGENECIAG::RenderChat()
{
    // Builds the page from FMarkdown and keeps the same HTML in Answer. A Transact-SQL answer does
    // not pass through here; PresentarRespuesta puts the statement in Answer instead.
    const QString pagina = FRender.MarkdownToPage(FMarkdown);
    PublishPage(pagina, kPaginaChat, *EdgeBrowser);
    Answer = pagina;
}

void TfGENECIAG::RenderTokenUsage()
{
    const QString pagina =
        FRender.ApplyTemplate(CuerpoInformeTokens(FTokenUsage, FTokenConversationId), false);
    PublishPage(pagina, kPaginaInformacion, *EdgeBrowserInformacion);
}

// Writes the page to the window's folder and loads it through the private scheme; returns true on
// that route. When there is no folder, or opening or committing the file fails, the HTML goes
// straight to the view and the result is false. The security policy is added before the routes
// part, so both carry it.
bool TfGENECIAG::PublishPage(const QString &Pagina, const QString &Archivo, VistaChatIA &Browser)
{
    const QString html = ConPoliticaSeguridad(Pagina, m_urlMapas);
    Browser.SetInicializado();
    const QString carpeta = CarpetaPaginas();
    if (!carpeta.isEmpty()) {
        // QSaveFile puts the new file in place only at commit, so the view cannot read a
        // half-written page, and a failed write shows up as a failed commit.
        QSaveFile archivo(QDir(carpeta).filePath(Archivo));
        if (archivo.open(QIODevice::WriteOnly)) {
            // UTF-8 byte order mark, which fixes the page's encoding whatever else is declared.
            archivo.write("\xEF\xBB\xBF");
            archivo.write(html.toUtf8());
            if (archivo.commit()) {
                QUrl url;
                url.setScheme(QString::fromLatin1(kEsquema));
                url.setHost(QString::fromLatin1(kHost));
                url.setPath(u'/' + Archivo);
                url.setQuery(QStringLiteral("v=") + marcaTiempo());
                Browser.load(url);
                return true;
            }
        }
    }
    // Handed over as a string: the same policy holds, the bridge is injected the same way.
    Browser.setHtml(html, QUrl(EsquemaPaginas() + QStringLiteral("://") +
                               QString::fromLatin1(kHost) + u'/' + Archivo));
    return false;
}

// Runs after each load of either view, failed ones included. For the chat view it scrolls to the
// last question, returns the focus and clears the status text; this is what removes the
// "Adaptación visual..." left by PresentarRespuesta.
void TfGENECIAG::navegacionTerminada(VistaChatIA &Browser, bool Correcta)
{
    // Ten points means 100%: a 12-point menu font gives 1.2, a 7-point one is raised to 0.8.
    // QFontInfo reports points even for a font defined in pixels, where QFont itself would return
    // -1.
    const double zoom = QFontInfo(QApplication::font("QMenu")).pointSizeF() / 10.0;
    Browser.setZoomFactor(std::clamp(zoom, 0.8, 3.0));
    if (&Browser == EdgeBrowser) {
        if (Correcta)
            WithBridgeScript(
                Browser,
                QStringLiteral("window.BreltoERPGeneciagScripts.scrollToLastQuestion(true);"));
        // The focus is taken only in the active window, so a page that finishes late does not draw
        // the keyboard away from other work.
        if (isActiveWindow() && edPrompt->isEnabled())
            edPrompt->setFocus();
        // During a request the status line belongs to the progress texts.
        if (!FRequestInProgress)
            mostrarEstado(QString());
    }
    emit PaginaMostrada(&Browser == EdgeBrowserInformacion);
}

void TfGENECIAG::WithBridgeScript(VistaChatIA &Browser, const QString &Call)
{
    // The bridge script travels with each call, so the call does not rely on an earlier injection.
    // The application world keeps these functions apart from the page's own scripts.
    Browser.page()->runJavaScript(ScriptPuente() + u'\n' + Call,
                                  QWebEngineScript::ApplicationWorld);
}

VistaChatIA *TfGENECIAG::ActiveBrowser() const
{
    // Whatever tab is current, other than the information one, counts as the chat.
    return PageControl1->currentWidget() == PagInformacion ? EdgeBrowserInformacion : EdgeBrowser;
}

// Turns the busy state on or off: controls, information tab and wait cursor together. Sending,
// restarting and closing all consult the flag set here.
void TfGENECIAG::SetRequestInProgress(bool Busy)
{
    FRequestInProgress = Busy;
    for (QWidget *control : {static_cast<QWidget *>(pbEnviar), static_cast<QWidget *>(pbNuevo),
                             static_cast<QWidget *>(pbMicro), static_cast<QWidget *>(pbMenu),
                             static_cast<QWidget *>(edPrompt)})
        control->setEnabled(!Busy);
    if (!Params.contains(kOrigenTransactSQL))
        PageControl1->setTabVisible(1, !Busy);
    // m_cursorEspera pairs each push of the override cursor with one pop, so repeated calls with
    // the same value do not unbalance Qt's cursor stack.
    if (Busy && !m_cursorEspera) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorEspera = true;
    } else if (!Busy && m_cursorEspera) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorEspera = false;
        // Works because the loop above has already enabled the box; a disabled widget cannot take
        // the focus.
        edPrompt->setFocus();
    }
}

// --- Sending a question and its hand-back -----------------------------------------------------

int TfGENECIAG::AddTokenUsage(const QString &Question)
{
    // The row starts at zero tokens and PresentarRespuesta fills it in. The returned index stays
    // valid while the request runs because rows are added at the end: the third question gets 2.
    FTokenUsage.append(TTokenUsage{FTokenConversationId, Question, 0, 0});
    RenderTokenUsage();
    return int(FTokenUsage.size()) - 1;
}

// Validates the question, builds the request and starts its thread. Nothing waits for the thread:
// the method returns with the window busy, and PresentarRespuesta ends that state.
void TfGENECIAG::pbEnviarClick()
{
    const QString pregunta = edPrompt->toPlainText();
    if (pregunta.trimmed().isEmpty())
        return;
    if (!FOpenAI)
        throw plat::Error(QStringLiteral("La conversación no ha sido iniciada."));
    if (FRequestInProgress)
        return;

    // The runner of the statements of the general chat, made on the main thread before anything
    // of the question is kept.
    std::shared_ptr<EjecutorSqlIA> sql;
    // The runner is made for general chats whose question names no dataset; in the other cases it
    // stays null and the context receives a null pointer. An exception here leaves no token row
    // and no used question number behind.
    if (Params.contains(kOrigenGeneral) && !referenciaConjuntosChat().match(pregunta).hasMatch())
        sql = EjecutorSqlIA::DeLaEmpresa();

    auto peticion = std::make_shared<PeticionChatIA>();
    peticion->Question = pregunta;
    peticion->Prompt = pregunta;
    ++FNextQuestionId;
    // DeleteQuestion searches for this exact opening text, so the two must change together. The
    // number is filled in before the question is appended, so a "%1" typed by the user stays as
    // typed.
    peticion->QuestionMarkdown =
        QStringLiteral("### <div class=\"ai-question\" data-question-id=\"question-%1\">")
            .arg(FNextQuestionId) +
        pregunta + QStringLiteral("</div>");
    peticion->Origin = Params;
    // A dataset reference overrides the window's origin, even Transact-SQL: such an answer gets a
    // token row and is shown in the chat.
    if (referenciaConjuntosChat().match(pregunta).hasMatch())
        peticion->Origin = kOrigenDataSets;
    // -1 means no row; PresentarRespuesta checks the index before using it.
    peticion->TokenRow =
        peticion->Origin.contains(kOrigenTransactSQL) ? -1 : AddTokenUsage(pregunta);
    peticion->PreviousResponseId = FLastResponseId;
    if (peticion->Origin == kOrigenDataSets) {
        const QString conjuntos = FStoredDataSets->CollectDataSets(peticion->Prompt);
        // Only the prompt is wrapped in this text; QuestionMarkdown still shows what the user
        // typed. When no dataset is found the model is told so, instead of receiving an empty
        // list.
        peticion->Prompt =
            QStringLiteral("En base a los conjuntos de datos que te proporciono a "
                           "continuación, responde a esta pregunta: ") +
            peticion->Prompt + QStringLiteral(". ") +
            QStringLiteral("Estos son los conjuntos de datos: ") +
            (conjuntos.isEmpty() ? QStringLiteral("No se han encontrado datasets para los "
                                                  "identificadores indicados.")
                                 : conjuntos);
    }
    mostrarEstado(peticion->Origin.contains(kOrigenTransactSQL) ||
                          peticion->Origin.contains(kOrigenGeneral)
                      ? QStringLiteral("Construyendo expresión Transact-SQL...")
                      : QStringLiteral("Pensando..."));

    // What the thread works with, shared with it so that it outlives a window that goes.
    std::shared_ptr<TOpenAIClient> cliente = FOpenAI;
    std::shared_ptr<AlmacenDataSetsIA> conjuntos = FStoredDataSets;
    const std::shared_ptr<EnlaceVentana> enlace = m_enlace;

    // Set before the thread starts, so its hand-back cannot come before the busy state it ends.
    SetRequestInProgress(true);
    QThread *hilo = nullptr;
    try {
        // The lambda captures shared pointers and not the window, so closing or destroying the
        // window leaves it nothing dangling. Window access goes through enVentana alone.
        hilo = QThread::create([peticion, cliente, conjuntos, sql, enlace] {
            ContextoPeticionIA contexto{*cliente, sql.get(), *conjuntos,
                                        [enlace](const QString &Texto) {
                                            enVentana(enlace, [Texto](TfGENECIAG &v) {
                                                // Drops a progress text that would arrive after the
                                                // answer has been presented.
                                                if (v.FRequestInProgress)
                                                    v.mostrarEstado(Texto);
                                            });
                                        }};
            try {
                ExecuteRequest(*peticion, contexto);
            } catch (const std::exception &error) {
                peticion->ErrorMessage = QString::fromUtf8(error.what());
            }
            // Posted after the try block, so a failed request also returns and frees the window.
            // The thread writes nothing more to the request after this, so the main thread can
            // read it without a lock.
            enVentana(enlace, [peticion](TfGENECIAG &v) { v.PresentarRespuesta(*peticion); });
        });
        hilo->setObjectName(QStringLiteral("PeticionChatIA"));
        // The thread object has no parent and deletes itself when finished. Connected before
        // start(), so that a very short run cannot end unnoticed.
        connect(hilo, &QThread::finished, hilo, &QObject::deleteLater);
        hilo->start();
    } catch (...) {
        // Reached when the thread could not be created or started; hilo may still be null, which
        // delete accepts. The busy state is undone here because no hand-back will come, and the
        // error goes on to the caller.
        delete hilo;
        SetRequestInProgress(false);
        mostrarEstado(QString());
        throw;
    }
}

// Main-thread end of a request. It records the tokens, then either reports the error, returns a
// Transact-SQL statement and closes the window, or adds question and answer to the conversation.
void TfGENECIAG::PresentarRespuesta(const PeticionChatIA &Peticion)
{
    // Must come first: closeEvent refuses to close while a request is in progress, and the
    // Transact-SQL branch below closes the window.
    SetRequestInProgress(false);
    mostrarEstado(QString());
    // Done before the error check, so tokens counted by a request that failed later are still
    // recorded.
    if (Peticion.TokenRow >= 0 && Peticion.TokenRow < FTokenUsage.size()) {
        TTokenUsage &fila = FTokenUsage[Peticion.TokenRow];
        fila.InputTokens = Peticion.InputTokens;
        fila.OutputTokens = Peticion.OutputTokens;
        RenderTokenUsage();
    }
    // On an error the question stays in the box for another try, and FLastResponseId keeps
    // pointing to the last good answer.
    if (!Peticion.ErrorMessage.isEmpty()) {
        plat::presenter().message(plat::Presenter::Kind::Warning, windowTitle(),
                                  Peticion.ErrorMessage);
        emit RespuestaPresentada();
        return;
    }
    FLastResponseId = Peticion.LastResponseId;
    if (Peticion.Origin.contains(kOrigenTransactSQL)) {
        Answer = texto_chat_ia::FormatSQL(Peticion.Answer);
        emit RespuestaPresentada();
        // Past the busy state: the window may close.
        if (auto *ventana = qobject_cast<QMdiSubWindow *>(parentWidget()))
            ventana->close();
        else if (isModal())
            QDialog::done(QDialog::Accepted);
        else
            close();
        return;
    }
    mostrarEstado(QStringLiteral("Adaptación visual..."));
    QString bloque = Peticion.Answer;
    // With a dataset line the SQL marker follows it on the same line; a marker on its own is
    // switched to the block form and placed in a paragraph below the answer.
    if (!Peticion.DataSetLine.isEmpty()) {
        bloque += QStringLiteral("\r\n\r\n<b>") + Peticion.DataSetLine + QStringLiteral("</b> ") +
                  Peticion.SqlMarker;
    } else if (!Peticion.SqlMarker.isEmpty()) {
        QString marca = Peticion.SqlMarker;
        marca.replace(QLatin1String("[[SQLTOGGLE|"), QLatin1String("[[SQLTOGGLEBLOCK|"));
        bloque += QStringLiteral("\r\n\r\n") + marca;
    }
    // The "---" written before each question is what DeleteQuestion looks for when it searches
    // backwards.
    FTheConversation += QStringLiteral("\r\n\r\n---\r\n") + Peticion.QuestionMarkdown +
                        QStringLiteral("\r\n\r\n") + bloque;
    FTheConversation = texto_chat_ia::NormalizeLineBreaks(FTheConversation);
    SetMarkdown(FTheConversation);
    edPrompt->clear();
    emit RespuestaPresentada();
}

// Takes a question out of the shown conversation and draws it again; an unknown id changes
// nothing. FLastResponseId is left alone, so the next question still continues from the last
// response.
void TfGENECIAG::DeleteQuestion(const QString &QuestionId)
{
    const QString marca = QStringLiteral("<div class=\"ai-question\" data-question-id=\"");
    const qsizetype inicio = FTheConversation.indexOf(marca + QuestionId + QStringLiteral("\">"));
    if (inicio < 0)
        return;
    // Searches backwards from the question, so the separator above it goes too; without one the
    // cut starts at the question's own marker.
    qsizetype desde = FTheConversation.lastIndexOf(QStringLiteral("---"), inicio);
    if (desde < 0)
        desde = inicio;
    qsizetype hasta = FTheConversation.indexOf(marca, inicio + marca.size());
    if (hasta < 0)
        hasta = FTheConversation.size();
    FTheConversation.remove(desde, hasta - desde);
    SetMarkdown(FTheConversation);
}

// --- Buttons ----------------------------------------------------------------------------------

void TfGENECIAG::pbMenuClick()
{
    PopupMenu->popup(QCursor::pos());
}

void TfGENECIAG::pbMaximizarClick()
{
    // Inside an MDI area the frame is what gets maximised; as a separate window it takes the
    // program's standard "Fit" size, or plain maximising when the services are not there.
    if (auto *ventana = qobject_cast<QMdiSubWindow *>(parentWidget()))
        ventana->showMaximized();
    else if (TfGENEINIC::Instancia())
        ServiciosEstandar::SetFormDimensionStd(*this, QStringLiteral("Fit"));
    else
        showMaximized();
}

// Empties the chat on screen first, then starts the new conversation, which may take time
// uploading files. The inner block ends the wait cursor before the focus returns to the question.
void TfGENECIAG::pbNuevoClick()
{
    if (FRequestInProgress)
        return;
    {
        plat::WaitCursor espera;
        FTheConversation.clear();
        FLastResponseId.clear();
        SetMarkdown(QString());
        IniciarConversacion();
    }
    edPrompt->clear();
    PageControl1->setCurrentWidget(PagConversacion);
    edPrompt->setFocus();
}

void TfGENECIAG::pbMicroClick()
{
    if (const auto &alternar = HerramientasTeclas().AlternarDictado)
        alternar(edPrompt);
    TfGENEINIC *servicios = TfGENEINIC::Instancia();
    // Qt has already flipped the checkable button by the time this runs, so its state is set again
    // from the real dictation target. Without a dictation tool, or if dictation did not start, it
    // goes back to unchecked.
    pbMicro->setChecked(servicios && servicios->DictadoControlObjetivo.data() == edPrompt);
}

void TfGENECIAG::pbSalirClick()
{
    if (!puedeCerrar())
        return;
    // Unlike Esc, this way out empties Answer. The check above comes first so that a refused close
    // leaves it untouched.
    Answer.clear();
    cerrar();
}

// --- Closing ----------------------------------------------------------------------------------

bool TfGENECIAG::puedeCerrar()
{
    if (FRequestInProgress) {
        mostrarEstado(QStringLiteral("Espere a que termine la consulta en curso."));
        return false;
    }
    if (PrintInProgress()) {
        mostrarEstado(QStringLiteral("Espere a que termine o cancele la impresión en curso."));
        return false;
    }
    return true;
}

void TfGENECIAG::cerrar()
{
    // Closing just the dialog would leave an empty MDI frame. The sub-window passes the close on
    // to the dialog, so closeEvent still has its say; no check is needed here.
    if (auto *ventana = qobject_cast<QMdiSubWindow *>(parentWidget()))
        ventana->close();
    else
        close();
}

void TfGENECIAG::reject()
{
    if (!puedeCerrar())
        return;
    // QDialog::reject would only hide the dialog inside its frame, so an MDI child closes the
    // sub-window instead.
    if (auto *ventana = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        ventana->close();
        return;
    }
    QDialog::reject();
}

void TfGENECIAG::closeEvent(QCloseEvent *Evento)
{
    // Closed: hidden, which also ends a modal run; not through reject(), which an MDI child
    // turns into closing its sub-window (the one being closed now).
    if (!puedeCerrar())
        Evento->ignore();
    else
        Evento->accept();
}

void TfGENECIAG::showEvent(QShowEvent *Evento)
{
    QDialog::showEvent(Evento);
    // The preparation waits for the first show because it depends on Params and AttachedFile,
    // which can be set after construction.
    if (!m_preparada)
        plat::guarded([this] { FormShow(); }, this);
}

void TfGENECIAG::resizeEvent(QResizeEvent *Evento)
{
    QDialog::resizeEvent(Evento);
    ajustarSalir();
}

void TfGENECIAG::changeEvent(QEvent *Evento)
{
    QDialog::changeEvent(Evento);
    if (Evento->type() == QEvent::ActivationChange && isActiveWindow())
        update();
}

// "Salir" loses its caption and becomes square when the bar has no room for it.
void TfGENECIAG::ajustarSalir()
{
    // The full width is 90 pixels at 96 DPI, so 135 at 144 DPI; lower densities count as 96. If
    // the bar is 500 wide and the last arrow ends at 420, then 500 - 432 = 68 is less than 90 and
    // the button shrinks to a square.
    const int escala = std::max(96, logicalDpiX());
    const int ancho = 90 * escala / 96;
    const int ocupado = pbUltimo->geometry().right() + 12;
    const bool estrecho = PanelControl->width() - ocupado < ancho;
    pbSalir->setText(estrecho ? QString() : QStringLiteral("&Salir"));
    pbSalir->setFixedWidth(estrecho ? kAltoControl : ancho);
}
