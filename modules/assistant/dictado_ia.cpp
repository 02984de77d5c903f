// The dictation toggle, the transcription on its worker thread and the text put into the
// target. See dictado_ia.h for the states.
#include "dictado_ia.h"

#include "ajustes_ia.h"

#include "busqueda/visor_memo.h"
#include "common/mensajes.h"
#include "services/geneinic.h"
#include "services/teclas_estandar.h"

#include "base/errors.h"
#include "base/exception_guard.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "forms/data_controls.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThread>

#include <memory>

namespace dictado_ia {

const QString kModeloTranscripcion = QStringLiteral("gpt-transcribe");
const QString kIdiomaTranscripcion = QStringLiteral("es");
const QString kMotivo = QStringLiteral("No ha sido posible transcribir el audio. Motivo: ");
const QString kSinClave =
    QStringLiteral("No se ha configurado la API Key de IA para transcribir audio.");
const QString kTranscribiendo =
    QStringLiteral("Todavía se está transcribiendo el dictado anterior. Espere a que el texto "
                   "aparezca antes de dictar de nuevo.");

// The row a data-aware target stood on when its recording stopped: the text goes there or
// nowhere.
struct FilaDestino
{
    bool Insertando = false;
    QByteArray Marca;
};

// One transcription: given by the main thread, filled by the worker.
struct Transcripcion
{
    QString Archivo;
    AjustesClienteIA Ajustes;
    std::optional<FilaDestino> Fila;
    QString Texto;
    std::optional<QString> Fallo;
};

struct Estado
{
    // The worker of the transcription on its way; none while idle.
    QPointer<QThread> Hilo;
    // The target's destruction drops its recording.
    QMetaObject::Connection Vigilancia;
    bool SalidaVigilada = false;
};

Estado &estado()
{
    static Estado e;
    return e;
}

void avisar()
{
    emit AvisosDictado().EstadoCambiado();
}

// The services form's mark removed and the target forgotten.
void desmarcar()
{
    if (TfGENEINIC *servicios = TfGENEINIC::Instancia())
        servicios->MarcarControlDictado(nullptr, QStringLiteral("OFF"));
}

// The data-aware control's field link and field, for the edit and the memo; none for others.
plat::FieldDataLink *enlaceDatos(QWidget *Control)
{
    if (auto *edit = dynamic_cast<plat::DBEdit *>(Control))
        return &edit->Link();
    if (auto *memo = dynamic_cast<DBMemo *>(Control))
        return &memo->Link();
    return nullptr;
}

std::optional<FilaDestino> filaDe(QWidget *Control)
{
    plat::FieldDataLink *enlace = enlaceDatos(Control);
    plat::Field *campo = enlace ? enlace->Field() : nullptr;
    plat::DataSet *datos = campo ? campo->DataSet() : nullptr;
    if (!datos || !datos->Active())
        return std::nullopt;
    FilaDestino fila;
    fila.Insertando = datos->State() == plat::DataSetState::Insert;
    if (!fila.Insertando)
        fila.Marca = datos->GetBookmark();
    return fila;
}

bool mismaFila(const plat::DataSet &Datos, const FilaDestino &Fila)
{
    if (!Datos.Active())
        return false;
    if (Fila.Insertando)
        return Datos.State() == plat::DataSetState::Insert;
    return Datos.State() != plat::DataSetState::Insert && Datos.GetBookmark() == Fila.Marca;
}

// A text longer than the control or its field takes is refused whole rather than cut.
void comprobarLongitud(const QString &Texto, qsizetype Maximo, const QString &Donde)
{
    if (Maximo > 0 && Texto.size() > Maximo)
        throw plat::Error(QStringLiteral("El texto dictado no cabe en %1: admite %2 caracteres y "
                                         "quedarían %3. Texto dictado: %4")
                              .arg(Donde)
                              .arg(Maximo)
                              .arg(Texto.size())
                              .arg(Texto));
}

void insertarEnCampo(plat::FieldDataLink &Enlace, const QString &Texto,
                     const std::optional<FilaDestino> &Fila, const QString &Separador)
{
    plat::Field *campo = Enlace.Field();
    plat::DataSet *datos = campo ? campo->DataSet() : nullptr;
    if (!datos)
        throw plat::Error(QStringLiteral("El control ya no está enlazado a ningún campo. Texto "
                                         "dictado: %1")
                              .arg(Texto));
    if (Fila && !mismaFila(*datos, *Fila))
        throw plat::Error(QStringLiteral("El registro ha cambiado mientras se transcribía el "
                                         "audio y el texto no se ha añadido al campo %1. Texto "
                                         "dictado: %2")
                              .arg(campo->FieldName(), Texto));
    // What the user typed and the control has not written yet goes first, so that the field's
    // value below is the one on screen.
    if (!Enlace.Edit())
        throw plat::Error(QStringLiteral("No se puede modificar el campo %1. Texto dictado: %2")
                              .arg(campo->FieldName(), Texto));
    Enlace.UpdateRecord();
    const QString combinado = CombinarTextoDictado(Texto, campo->AsString(), Separador);
    if (campo->DataType() == plat::FieldType::String ||
        campo->DataType() == plat::FieldType::WideString)
        comprobarLongitud(combinado, campo->Size(),
                          QStringLiteral("el campo %1").arg(campo->FieldName()));
    campo->SetAsString(combinado);
}

// The text appended to Control as its kind takes it; see InsertarTextoDictado.
void insertarEn(QWidget *Control, const QString &Texto, const std::optional<FilaDestino> &Fila)
{
    if (Texto.isEmpty() || !Control)
        return;
    const QString saltoLinea = QStringLiteral("\r\n");
    // A single-line control gets a blank between texts: it cannot show a line break.
    const QString blanco = QStringLiteral(" ");
    if (auto *edit = dynamic_cast<plat::DBEdit *>(Control)) {
        insertarEnCampo(edit->Link(), Texto, Fila, blanco);
    } else if (auto *memo = dynamic_cast<DBMemo *>(Control)) {
        insertarEnCampo(memo->Link(), Texto, Fila, saltoLinea);
    } else if (auto *linea = qobject_cast<QLineEdit *>(Control)) {
        const QString combinado = CombinarTextoDictado(Texto, linea->text(), blanco);
        comprobarLongitud(combinado, linea->maxLength(), QStringLiteral("el cuadro de texto"));
        linea->setText(combinado);
    } else if (auto *texto = qobject_cast<QPlainTextEdit *>(Control)) {
        // The memo's lines as one text with CR LF between them, and back.
        const QString actual = texto->toPlainText().replace(u'\n', saltoLinea);
        texto->setPlainText(CombinarTextoDictado(Texto, actual, saltoLinea)
                                .replace(saltoLinea, QStringLiteral("\n")));
        texto->moveCursor(QTextCursor::End);
    }
}

// The recording dropped without a word: its target is gone.
void descartarGrabacion()
{
    QObject::disconnect(estado().Vigilancia);
    QString archivo;
    try {
        DetenerGrabacionDictado(archivo);
    } catch (const std::exception &) {
        // Nothing was written; nobody is left to tell.
    }
    if (!archivo.isEmpty())
        QFile::remove(archivo);
    desmarcar();
    avisar();
}

// Back on the main thread once the worker ended.
void terminarTranscripcion(const Transcripcion &Trabajo)
{
    estado().Hilo = nullptr;
    if (!TfGENEINIC::Instancia()) {
        avisar();
        return;
    }
    std::optional<QString> fallo = Trabajo.Fallo;
    if (!fallo) {
        try {
            insertarEn(fGENEINIC().DictadoControlObjetivo, Trabajo.Texto, Trabajo.Fila);
        } catch (const std::exception &error) {
            fallo = plat::unhandledText(error);
        }
    }
    desmarcar();
    avisar();
    if (fallo)
        MensajeAviso(kMotivo + *fallo);
}

// Waits, at the end of the run, for a transcription still on its way, so that its thread is
// not torn down while it works; its text then goes nowhere.
void esperarAlSalir()
{
    if (QThread *hilo = estado().Hilo)
        hilo->wait(QDeadlineTimer(30000));
}

void transcribirEnHilo(std::shared_ptr<Transcripcion> Trabajo)
{
    Estado &e = estado();
    if (!e.SalidaVigilada && QCoreApplication::instance()) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         &AvisosDictado(), &esperarAlSalir);
        e.SalidaVigilada = true;
    }
    QThread *hilo = QThread::create([Trabajo] {
        try {
            Trabajo->Texto = TranscribirAudioDictado(Trabajo->Archivo, Trabajo->Ajustes);
        } catch (const std::exception &error) {
            Trabajo->Fallo = plat::unhandledText(error);
        } catch (...) {
            Trabajo->Fallo = QStringLiteral("Error desconocido.");
        }
        QFile::remove(Trabajo->Archivo);
    });
    hilo->setObjectName(QStringLiteral("Transcripción del dictado"));
    e.Hilo = hilo;
    QObject::connect(hilo, &QThread::finished, &AvisosDictado(), [hilo, Trabajo] {
        hilo->deleteLater();
        terminarTranscripcion(*Trabajo);
    });
    hilo->start();
}

// The second toggle: the recording stopped and sent to be transcribed.
void detenerYTranscribir()
{
    Estado &e = estado();
    QObject::disconnect(e.Vigilancia);
    auto trabajo = std::make_shared<Transcripcion>();
    try {
        DetenerGrabacionDictado(trabajo->Archivo);
        if (trabajo->Archivo.isEmpty() || !QFile::exists(trabajo->Archivo)) {
            desmarcar();
            avisar();
            return;
        }
        trabajo->Ajustes = AjustesTranscripcionDictado();
    } catch (const std::exception &error) {
        if (!trabajo->Archivo.isEmpty())
            QFile::remove(trabajo->Archivo);
        desmarcar();
        avisar();
        MensajeAviso(kMotivo + plat::unhandledText(error));
        return;
    }
    if (trabajo->Ajustes.ApiKey.trimmed().isEmpty()) {
        QFile::remove(trabajo->Archivo);
        desmarcar();
        avisar();
        MensajeAviso(kSinClave);
        return;
    }
    trabajo->Fila = filaDe(fGENEINIC().DictadoControlObjetivo);
    transcribirEnHilo(std::move(trabajo));
    avisar();
}

// The first toggle: the control marked and the recording started.
void empezar(QWidget *Control)
{
    TfGENEINIC &servicios = fGENEINIC();
    servicios.DictadoControlObjetivo = Control;
    servicios.MarcarControlDictado(Control, QStringLiteral("ON"));
    try {
        QString archivo;
        IniciarGrabacionDictado(archivo);
    } catch (const std::exception &error) {
        desmarcar();
        avisar();
        MensajeAviso(kMotivo + plat::unhandledText(error));
        return;
    }
    estado().Vigilancia =
        QObject::connect(Control, &QObject::destroyed, &AvisosDictado(), &descartarGrabacion);
    avisar();
}

} // namespace dictado_ia

using namespace dictado_ia;

AvisosDictadoIA &AvisosDictado()
{
    static AvisosDictadoIA avisos;
    return avisos;
}

bool DictadoTranscribiendo()
{
    return !estado().Hilo.isNull();
}

void AlternarDictado(QWidget *Control)
{
    if (!Control)
        return;
    if (DictadoTranscribiendo()) {
        MensajeAviso(kTranscribiendo);
        return;
    }
    if (DictadoGrabando()) {
        detenerYTranscribir();
        return;
    }
    if (EsControlDictable(Control))
        empezar(Control);
}

AjustesClienteIA AjustesTranscripcionDictado()
{
    return AjustesIAPrograma().Cliente;
}

QString TranscribirAudioDictado(const QString &FileName, const AjustesClienteIA &Ajustes)
{
    if (Ajustes.ApiKey.trimmed().isEmpty())
        throw ErrorClienteIA(kSinClave);
    TOpenAIClient cliente(Ajustes);
    QString texto = cliente.TranscribeAudio(FileName, kModeloTranscripcion, kIdiomaTranscripcion);
    if (texto.endsWith(u'.') && !texto.endsWith(QLatin1String("...")))
        texto.chop(1);
    return texto;
}

void InsertarTextoDictado(const QString &Texto)
{
    insertarEn(fGENEINIC().DictadoControlObjetivo, Texto, std::nullopt);
}

bool EsControlDictable(const QWidget *Control)
{
    if (!Control || !Control->isEnabled())
        return false;
    if (auto *edit = dynamic_cast<const plat::DBEdit *>(Control))
        return edit->Field() && !edit->isReadOnly();
    if (auto *memo = dynamic_cast<const DBMemo *>(Control))
        return memo->Field() && !memo->isReadOnly();
    if (auto *linea = qobject_cast<const QLineEdit *>(Control)) {
        // The editor inside a combo box or a spin box belongs to that control; a masked entry
        // takes no spoken secrets.
        const QWidget *padre = linea->parentWidget();
        return !linea->isReadOnly() && linea->echoMode() == QLineEdit::Normal &&
               !qobject_cast<const QComboBox *>(padre) &&
               !qobject_cast<const QAbstractSpinBox *>(padre);
    }
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(Control))
        return !memo->isReadOnly();
    return false;
}

void InstalarDictadoIA()
{
    HerramientasTeclas().AlternarDictado = [](QWidget *Control) { AlternarDictado(Control); };
}
