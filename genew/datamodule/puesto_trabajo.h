#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TReproductorAudio;

// Services of the workstation rather than of the database: voice-note recording, the dashboard
// program started with the signed-on user's credentials, and the screen's resolution.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosPuestoTrabajo
{
public:
    // Workstation services (puesto_trabajo.cpp). The recorder (TReproductorAudio) records into
    // a private temporary WAV file with an unpredictable name, made anew for each recording.
    // SetAudioRecorder prepares it (play, pause, stop, record; only play and pause with
    // "PlayOnly"); StartAudioRecorder writes the seed file and opens the player on it (a file
    // that cannot be written throws plat::Error with the player closed); EndAudioRecorder saves
    // the recording as NombreArchivo and deletes the temporary file.
    static void SetAudioRecorder(TReproductorAudio &MediaPlayer, const QString &Opciones);
    static void StartAudioRecorder(TReproductorAudio &MediaPlayer);
    static void EndAudioRecorder(TReproductorAudio &MediaPlayer, const QString &NombreArchivo);
    // The temporary recording file in use (empty when none).
    static QString ArchivoGrabacionTemporal();
    // The 62-byte seed WAVE file the recorder opens.
    static QByteArray SemillaGrabacionWAV();
    // Starts the dashboard program (DirectorioPrograma/Quorvane/Quorvane.exe) with Parametros
    // (split as a command line), "C=" and the launch file, "I=" the configuration file and "A="
    // the look (Delhi, Calpe, Habana, Dublin), and waits for it. The launch file holds the user,
    // his scrambled password, the company and Configuracion; it is readable by its owner only
    // and removed once the program ends (or fails to start).
    static void MostrarDashboardQV(const QString &Parametros, const QString &Configuracion);
    // The launch file's text and the program's arguments, as MostrarDashboardQV builds them.
    static QString TextoLanzamientoDashboard(const QString &Configuracion);
    static QStringList ArgumentosDashboard(const QString &Parametros,
                                           const QString &ArchivoLanzamiento);
    // The screen's dots per inch.
    static int GetResolucionH();
    static int GetResolucionV();

    // Opens the recorder (HerramientasDocumentos().AbrirGrabadoraAudio) with the "Opciones=" of
    // Parametros; Resultado is its answer, empty when it was left or no recorder is installed.
    static void AbrirGrabadoraAudio(const QString &Parametros, QString &Resultado);
};
