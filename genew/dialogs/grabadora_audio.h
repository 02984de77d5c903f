#pragma once

#include "base/component.h"
#include "datamodule/reproductor_audio.h"

#include <QDialog>
#include <QString>

namespace plat {
class Label;
class Panel;
class SpeedButton;
} // namespace plat

// The audio recorder "fGENEMDIA": records a voice note into a WAV file, or plays one back.
//
// Options (Opciones): "PlayOnly" opens the player on the file named after "FileName:";
// "SaveDialogON" makes "&Guardar" ask where to save. The file name after "FileName:" runs to
// the end of the text, commas included, less any of the option words that follow it after a
// comma ("...,FileName:/notas/a,b.wav,SaveDialogON"); the option words are looked for outside
// the file name only.
//
// States of the recorder:
//   idle       only record enabled; "&Guardar" gives the player's file (empty at first)
//   recording  only stop enabled; the samples go to a private temporary file
//   recorded   play, pause and record enabled; the recording is a file of its own in the work
//              folder, "Audio_", the user's code, the date and time and ".wav", never the name
//              of an earlier recording
// record: idle/recorded -> recording (without an input device the user is told and the state
// stays as it was); stop: recording -> recorded. "&Guardar" and "&Salir" close the form, with
// OK (Resultado) or Close (nothing).
class TfGENEMDIA : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENEMDIA(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENEMDIA() override;

    // The result of "&Salir": neither OK nor a cancel.
    static constexpr int kResultadoCerrar = 8;

    plat::Panel *MainPanel = nullptr;
    TReproductorAudio *MyPlayer = nullptr;
    plat::Label *lbStatus = nullptr;
    plat::Panel *Panel1 = nullptr;
    plat::SpeedButton *pbGrabar = nullptr;
    plat::SpeedButton *pbSalir = nullptr;

    QString Opciones;
    QString Resultado;

    // The options read from an option text.
    struct OpcionesGrabadora
    {
        bool PlayOnly = false;
        bool SaveDialogON = false;
        QString FileName;
    };
    static OpcionesGrabadora LeerOpciones(const QString &Opciones);
    // A new recording's file in Carpeta for Usuario: "Audio_", the user's code made safe for a
    // file name, "_", the date and time (yyyyMMdd_hhmmss), a counter when that name is taken,
    // and ".wav". The file is created empty, so that no one else takes the name.
    static QString NuevoArchivoGrabacion(const QString &Carpeta, const QString &Usuario);

    // Shows the form modally through the presenter; the result is QDialog's.
    int MostrarModal();

    // The event handlers.
    void FormShow();
    void FormActivate();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QChar &Key);
    Q_INVOKABLE void BuscarDatosDBEdit() {}
    // A player button, before the player's own action (which Hacer false leaves out).
    void MyPlayerClick(TReproductorAudio::Boton Boton, bool &Hacer);
    void pbGrabarClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void grabar();
    void terminarGrabacion();
    // The player back on the last recording (or on nothing) after a recording that did not
    // start.
    void volverAlUltimo();

    OpcionesGrabadora m_opciones;
    QString m_ultimaGrabacion;
};

// A user's code as part of a file name: letters, digits, "-" and "_" stay, the rest become "_"
// (the recordings of the recorder and of dictation).
QString CodigoUsuarioEnArchivo(const QString &Usuario);

// Opens the recorder modally with the value of "Opciones=" of Parametros; the recorder's
// Resultado (the WAV file's path, or "Error: " and the reason) when it closes with OK, else an
// empty text.
QString AbrirGrabadoraAudio(const QString &Parametros);
// Makes the recorder the one the general data module opens.
void InstalarGrabadoraAudio();
