// Services of the workstation rather than of the database: voice-note recording, the dashboard
// program started with the signed-on user's credentials, and the screen's resolution.
#include "puesto_trabajo.h"

#include "herramientas_documentos.h"
#include "reproductor_audio.h"

#include "common/clave_almacenada.h"
#include "common/rutinas_maquina.h"
#include "common/rutinas_sistema.h"
#include "common/valores_servicios.h"

#include "base/errors.h"
#include "base/wait_cursor.h"
#include "sql/identifiers.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

namespace puesto_trabajo {

// The recording file in use; a new one, with an unpredictable name, for each recording.
QString archivoGrabacion;

// Called at the start of a recording, before the new file is made, and at the end, after the save.
// Calling it twice does no harm, since the second call finds the name empty and does nothing.
void borrarGrabacion()
{
    if (!archivoGrabacion.isEmpty())
        QFile::remove(archivoGrabacion);
    // The name is forgotten whether or not the removal worked, so an empty name means no recording
    // is in use.
    archivoGrabacion.clear();
}

// The looks the dashboard program knows.
bool aspectoDashboard(const QString &Aspecto)
{
    // The match is exact and case-sensitive: "Delhi" passes, "delhi" does not.
    for (const char *nombre : {"Delhi", "Calpe", "Habana", "Dublin"}) {
        if (Aspecto == QLatin1String(nombre))
            return true;
    }
    return false;
}

} // namespace puesto_trabajo

using namespace puesto_trabajo;

QByteArray DatosPuestoTrabajo::SemillaGrabacionWAV()
{
    QByteArray semilla;
    QDataStream flujo(&semilla, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while RIFF sizes and fields are little-endian.
    flujo.setByteOrder(QDataStream::LittleEndian);
    flujo.writeRawData("RIFF", 4);
    // Counts what follows this field up to the pad byte: 4 for "WAVE", 26 for the fmt chunk, 12
    // for fact, 8 for the data header and 2 for the sample and its pad make 52. The closing line
    // break is not counted, hence 62 bytes in all.
    flujo << quint32(52);
    flujo.writeRawData("WAVE", 4);
    flujo.writeRawData("fmt ", 4);
    // PCM, one channel, 22050 samples a second of 8 bits each, so a block is 1 byte and the byte
    // rate is also 22050.
    flujo << quint32(18) << quint16(1) << quint16(1) << quint32(22050) << quint32(22050)
          << quint16(1) << quint16(8) << quint16(0x28);
    flujo.writeRawData("fact", 4);
    flujo << quint32(4) << quint32(1);
    flujo.writeRawData("data", 4);
    // One sample at 0x80, the silent midpoint of unsigned 8-bit audio. The zero after it pads the
    // odd-sized chunk to an even length and is not part of its size.
    flujo << quint32(1) << quint8(0x80) << quint8(0);
    flujo.writeRawData("\r\n", 2);
    return semilla;
}

QString DatosPuestoTrabajo::ArchivoGrabacionTemporal()
{
    return archivoGrabacion;
}

void DatosPuestoTrabajo::SetAudioRecorder(TReproductorAudio &MediaPlayer, const QString &Opciones)
{
    using R = TReproductorAudio;
    MediaPlayer.SetAutoEnable(false);
    MediaPlayer.SetVisibleButtons(R::Botones(R::Play | R::Pause | R::Stop | R::Record));
    MediaPlayer.SetEnabledButtons(R::Record);
    MediaPlayer.SetDeviceType(R::TipoDispositivo::WaveAudio);
    if (Opciones.contains(QLatin1String("PlayOnly"))) {
        MediaPlayer.SetAutoEnable(true);
        MediaPlayer.SetVisibleButtons(R::Botones(R::Play | R::Pause));
    }
}

void DatosPuestoTrabajo::StartAudioRecorder(TReproductorAudio &MediaPlayer)
{
    using R = TReproductorAudio;
    // Stop is added and the other three are taken away: with only Record enabled before, only Stop
    // is enabled after.
    MediaPlayer.SetEnabledButtons((MediaPlayer.EnabledButtons() | R::Stop) &
                                  ~R::Botones(R::Play | R::Pause | R::Record));
    // The player lets go of the previous recording before that file is deleted.
    MediaPlayer.Close();
    borrarGrabacion();

    // A private file of the temporary folder: readable by its owner only, its name not
    // guessable, so no one can put a file of his own in its place.
    const QString usuario = plat::sql::plainIdentifierFrom(Servicios().UsuarioActual, 30);
    // No separator is added here, so the folder's text must already end in one. Qt replaces the
    // run of X with random characters.
    QTemporaryFile archivo(CarpetaTemporalEfectiva() + QStringLiteral("RecordTemp_") + usuario +
                           QStringLiteral("_XXXXXXXX.wav"));
    // Without this the file would be deleted when this local object goes out of scope, while the
    // player still needs it.
    archivo.setAutoRemove(false);
    const QByteArray semilla = SemillaGrabacionWAV();
    // The flush brings out write errors that buffering would hide, such as a full disk.
    if (!archivo.open() || archivo.write(semilla) != semilla.size() || !archivo.flush()) {
        // Taken before remove(), which can change the error text.
        const QString motivo = archivo.errorString();
        archivo.remove();
        throw plat::Error(
            QStringLiteral("No se puede preparar el archivo de grabación en \"%1\". Motivo: %2")
                .arg(CarpetaTemporalEfectiva(), motivo));
    }
    // Stored only once the seed is fully written, so a failure above leaves the name empty.
    archivoGrabacion = archivo.fileName();
    archivo.close();
    MediaPlayer.SetFileName(archivoGrabacion);
    MediaPlayer.Open();
}

void DatosPuestoTrabajo::EndAudioRecorder(TReproductorAudio &MediaPlayer,
                                          const QString &NombreArchivo)
{
    using R = TReproductorAudio;
    // The target name is set before Save, which until then would have the temporary file's name.
    MediaPlayer.SetFileName(NombreArchivo);
    MediaPlayer.Save();
    // The player goes on with the saved recording: the temporary file is about to go.
    MediaPlayer.Open();
    borrarGrabacion();
    MediaPlayer.SetEnabledButtons((MediaPlayer.EnabledButtons() | R::Play | R::Pause | R::Record) &
                                  ~R::Botones(R::Stop));
}

void DatosPuestoTrabajo::AbrirGrabadoraAudio(const QString &Parametros, QString &Resultado)
{
    Resultado.clear();
    if (const auto &grabadora = HerramientasDocumentos().AbrirGrabadoraAudio)
        Resultado = grabadora(Parametros);
}

QString DatosPuestoTrabajo::TextoLanzamientoDashboard(const QString &Configuracion)
{
    const ValoresServicios &s = Servicios();
    return QStringLiteral("__CodigoUsuario=") + s.UsuarioActual + QStringLiteral("\r\n") +
           QStringLiteral("__ClaveAcceso=") + EncriptarTexto(s.ClaveUsuarioActual, QString()) +
           QStringLiteral("\r\n") + QStringLiteral("__CodigoEmpresa=") +
           QString::number(s.EmpresaActual) + QStringLiteral("\r\n") + Configuracion;
}

QStringList DatosPuestoTrabajo::ArgumentosDashboard(const QString &Parametros,
                                                    const QString &ArchivoLanzamiento)
{
    // Quoted parts stay whole: X "a b" gives two arguments, X and a b. Those appended below are
    // never split, so their paths may contain spaces.
    QStringList argumentos = QProcess::splitCommand(Parametros);
    argumentos.append(QStringLiteral("C=") + ArchivoLanzamiento);
    if (!Servicios().ArchivoINI.isEmpty())
        argumentos.append(QStringLiteral("I=") + Servicios().ArchivoINI);
    // Any other look is left out, and the program gets no "A=" argument.
    if (aspectoDashboard(Servicios().AspectoAplicacion))
        argumentos.append(QStringLiteral("A=") + Servicios().AspectoAplicacion);
    return argumentos;
}

void DatosPuestoTrabajo::MostrarDashboardQV(const QString &Parametros, const QString &Configuracion)
{
    const QString lanzamiento =
        CarpetaTemporalEfectiva() + QStringLiteral("QV_") + NuevoGUID() + QStringLiteral(".TMP");
    {
        QFile archivo(lanzamiento);
        // NewOnly refuses a file that already exists. On failure the method returns without
        // starting the program or telling the caller.
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
        // Owner only before the password goes in.
        archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray texto = TextoLanzamientoDashboard(Configuracion).toUtf8();
        // Compared in UTF-8 bytes, not characters, as accented letters take more than one byte.
        const bool escrito = archivo.write(texto) == texto.size() && archivo.flush();
        archivo.close();
        // A partly written file may already hold the password, so it is removed and the program is
        // not started.
        if (!escrito) {
            QFile::remove(lanzamiento);
            return;
        }
    }
    const QString programa =
        QDir(CarpetaProgramaEfectiva()).filePath(QStringLiteral("Quorvane/Quorvane.exe"));
    {
        plat::WaitCursor reloj;
        EjecutarYEsperar(programa, ArgumentosDashboard(Parametros, lanzamiento), 1, QString());
    }
    // The file holds the user's password: it goes as soon as the program is done with it.
    QFile::remove(lanzamiento);
}

int DatosPuestoTrabajo::GetResolucionH()
{
    return PixelsPorPulgadaX();
}

int DatosPuestoTrabajo::GetResolucionV()
{
    return PixelsPorPulgadaY();
}
