/*
 * Exercises the machine routines and the related services-form functions against files built in
 * temporary folders, so that most expected values are fixed by the test itself. Checks that touch
 * the real host accept whatever it may answer. Messages are captured by a scripted presenter,
 * which lets the tests assert both the text shown and that nothing was shown. The process and
 * script tests need a working "sh".
 */
#include "common/rutinas_maquina.h"
#include "common/rutinas_sistema.h"

#include "common/valores_servicios.h"
#include "services/geneinic.h"
#include "services/servicios_maquina.h"

#include "base/scripted_presenter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Creates missing parent folders first, so tests can name nested files directly. The assertion
// ends only this helper, not the calling test. The file is closed on return, so the contents can
// be read back at once.
void maquinaEscribir(const QString &archivo, const QByteArray &contenido)
{
    QDir().mkpath(QFileInfo(archivo).absolutePath());
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenido);
}

// A file that cannot be opened reads as empty, so a missing result shows up as a failed
// comparison.
QByteArray maquinaLeer(const QString &archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(RutinasMaquinaTest, NombreYCarpetaTemporalDelEquipo)
{
    EXPECT_TRUE(GetDirectorioTemporal().endsWith(u'/'));
    EXPECT_EQ(GetNombreEquipo(), QSysInfo::machineHostName());
}

TEST(RutinasMaquinaTest, ArchivoAyudaCopiadoALaCarpetaTemporal)
{
    GuardaValoresServicios valores;
    QTemporaryDir dir;
    // One folder is set without a final separator and the other with one, so both branches of the
    // separator rule are used.
    Servicios().DirectorioPrograma = dir.filePath(QStringLiteral("programa"));
    Servicios().DirectorioTemporalWindows = dir.filePath(QStringLiteral("temporal")) + u'/';
    QDir().mkpath(Servicios().DirectorioTemporalWindows);
    const QString enPrograma = dir.filePath(QStringLiteral("programa/DAZEVE.CHM"));
    const QString enTemporal = dir.filePath(QStringLiteral("temporal/DAZEVE.CHM"));

    // Neither copy: the program folder's path is the answer.
    EXPECT_EQ(GetArchivoAyudaCHM(), enPrograma);
    maquinaEscribir(enPrograma, "ayuda");
    // This call makes the copy as a side effect; the next line checks its contents.
    EXPECT_EQ(GetArchivoAyudaCHM(), enTemporal);
    EXPECT_EQ(maquinaLeer(enTemporal), QByteArray("ayuda"));
    // A copy already there is used as it is.
    maquinaEscribir(enPrograma, "ayuda nueva");
    EXPECT_EQ(GetArchivoAyudaCHM(), enTemporal);
    EXPECT_EQ(maquinaLeer(enTemporal), QByteArray("ayuda"));
}

TEST(RutinasMaquinaTest, DireccionMACDelPrimerAdaptadorConDireccion)
{
    QTemporaryDir dir;
    const QString red = dir.filePath(QStringLiteral("net"));
    // Sorts before "eth0", so the search has to step over an adapter with no address file.
    QDir().mkpath(red + QStringLiteral("/a0tun")); // no hardware address
    // Written before "eth0" but later in name order: the result must not depend on the order of
    // creation.
    maquinaEscribir(red + QStringLiteral("/lo/address"), "00:00:00:00:00:00\n");
    maquinaEscribir(red + QStringLiteral("/eth0/address"), "52:54:00:ab:0d:ef\n");
    maquinaEscribir(red + QStringLiteral("/eth1/address"), "11:22:33:44:55:66\n");
    EXPECT_EQ(GetMACAddressDeCarpeta(red, QString()), QStringLiteral("52-54-00-AB-0D-EF"));
    EXPECT_EQ(GetMACAddressDeCarpeta(red, QStringLiteral("SinSeparadores")),
              QStringLiteral("525400AB0DEF"));

    // With only an all-zero address there is no usable adapter, and the two option values give
    // different answers.
    const QString vacia = dir.filePath(QStringLiteral("vacia"));
    maquinaEscribir(vacia + QStringLiteral("/lo/address"), "00:00:00:00:00:00\n");
    EXPECT_EQ(GetMACAddressDeCarpeta(vacia, QString()), QString());
    EXPECT_EQ(GetMACAddressDeCarpeta(vacia, QStringLiteral("SinSeparadores")),
              QStringLiteral("000000000000"));

    AmbitoGENEINIC servicios;
    const QString real = ServiciosMaquina::GetMACAddress(QString());
    // The host may have no adapter with an address. Otherwise the length is 12 digits plus 5
    // hyphens, 17.
    EXPECT_TRUE(real.isEmpty() || real.size() == 17) << real.toStdString();
}

TEST(RutinasMaquinaTest, NombreUNCDeLasUnidadesDeRed)
{
    // The doubled backslash puts the four characters "\040" in the table, as the system writes a
    // blank. The tmpfs line lies inside a network mount, to check that the longest mount point
    // decides.
    const QString montajes = QStringLiteral("/dev/sda1 / ext4 rw 0 0\n"
                                            "//servidor/compartido /mnt/red cifs rw 0 0\n"
                                            "servidor:/export /mnt/nfs nfs4 rw 0 0\n"
                                            "//s/con\\040blanco /mnt/con\\040blanco cifs rw 0 0\n"
                                            "tmpfs /mnt/red/local tmpfs rw 0 0\n");
    // The cases cover a file below a mount, the mount point itself, backslashes, a folder that
    // merely shares the first letters of a mount point, a local mount inside a network one, and
    // escaped blanks.
    const struct
    {
        const char *ruta, *unc;
    } casos[] = {
        {"/mnt/red/docs/a.txt", "//servidor/compartido/docs/a.txt"},
        {"/mnt/red", "//servidor/compartido"},
        {"\\mnt\\red\\a.txt", "//servidor/compartido/a.txt"},
        {"/mnt/redes/x", "/mnt/redes/x"},
        {"/mnt/red/local/x", "/mnt/red/local/x"},
        {"/home/x", "/home/x"},
        {"/mnt/nfs/a", "servidor:/export/a"},
        {"/mnt/con blanco/f", "//s/con blanco/f"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(NombreUNCDeMontajes(QString::fromUtf8(c.ruta), montajes),
                  QString::fromUtf8(c.unc))
            << c.ruta;
    AmbitoGENEINIC servicios;
    EXPECT_EQ(ServiciosMaquina::GetUNCName(QStringLiteral("/proc")), QStringLiteral("/proc"));
}

TEST(RutinasMaquinaTest, ListaDAZEVEMAP)
{
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("DAZEVE.MAP"));
    // The lines mix "=" and blank before the number. Entry 0 is expected to be "Cero", whose value
    // is no number and which comes before "Otro Cero=0".
    maquinaEscribir(archivo, "Uno=1\r\nDos programas 2\r\nCero=x\r\nOtro Cero=0\r\nTres=3\r\n");
    AmbitoGENEINIC servicios;
    servicios->CargarDAZEVEMAP(archivo);
    EXPECT_EQ(servicios->ListaDAZEVEMAP.size(), 5);
    EXPECT_EQ(servicios->GetEntradaDAZEVEMAP(2), QStringLiteral("Dos programas"));
    EXPECT_EQ(servicios->GetEntradaDAZEVEMAP(3), QStringLiteral("Tres"));
    EXPECT_EQ(servicios->GetEntradaDAZEVEMAP(0), QStringLiteral("Cero"));
    EXPECT_EQ(servicios->GetEntradaDAZEVEMAP(9), QString());
    // Loading a missing file must empty the list, not keep the earlier entries.
    servicios->CargarDAZEVEMAP(dir.filePath(QStringLiteral("falta.map")));
    EXPECT_TRUE(servicios->ListaDAZEVEMAP.isEmpty());
}

TEST(RutinasMaquinaTest, LoadFromFile)
{
    QTemporaryDir dir;
    AmbitoGENEINIC servicios;
    const QString ansi = dir.filePath(QStringLiteral("ansi.txt"));
    maquinaEscribir(ansi, "a\xf1o\r\nb\r\n");
    const QString utf8 = dir.filePath(QStringLiteral("utf8.txt"));
    // The literal is split because a hexadecimal escape takes every hexadecimal digit after it:
    // joined, "\xBF" would swallow the "a".
    maquinaEscribir(utf8, "\xEF\xBB\xBF"
                          "a\xc3\xb1o\nb");
    // The old entry must be gone after loading: the lines replace the list, they are not appended.
    QStringList lista{QStringLiteral("antes")};
    EXPECT_TRUE(ServiciosMaquina::LoadFromFile(lista, ansi));
    EXPECT_EQ(lista, (QStringList{QStringLiteral("año"), QStringLiteral("b")}));
    EXPECT_TRUE(ServiciosMaquina::LoadFromFile(lista, utf8));
    EXPECT_EQ(lista, (QStringList{QStringLiteral("año"), QStringLiteral("b")}));
    EXPECT_FALSE(ServiciosMaquina::LoadFromFile(lista, dir.filePath(QStringLiteral("falta.txt"))));
    EXPECT_FALSE(ServiciosMaquina::LoadFromFile(lista, QString()));

    QImage original(4, 3, QImage::Format_RGB32);
    original.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("imagen.png"));
    ASSERT_TRUE(original.save(png));
    QImage imagen;
    EXPECT_TRUE(ServiciosMaquina::LoadFromFile(imagen, png));
    EXPECT_EQ(imagen.size(), QSize(4, 3));
    // A file that is no picture leaves the picture as it was.
    EXPECT_FALSE(ServiciosMaquina::LoadFromFile(imagen, ansi));
    EXPECT_EQ(imagen.size(), QSize(4, 3));
}

TEST(RutinasMaquinaTest, EjecutarProcesoYEsperarAtiendeLosEventos)
{
    QTemporaryDir dir;
    const QString hecho = dir.filePath(QStringLiteral("hecho"));
    plat::ScopedScriptedPresenter guion;
    bool atendido = false;
    // A zero timer fires only once an event loop runs, so the flag proves that the wait served
    // events. The child's 0.2 second sleep keeps it alive long enough for that loop to be entered.
    QTimer::singleShot(0, [&] { atendido = true; });
    // With "sh -c" the argument after the script becomes $0, so the path needs no quoting inside
    // the script.
    EjecutarProcesoYEsperar(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 0.2; echo fin > \"$0\""), hecho});
    EXPECT_EQ(maquinaLeer(hecho), QByteArray("fin\n"));
    EXPECT_TRUE(atendido);
    EXPECT_TRUE(guion->shown().empty());

    EjecutarProcesoYEsperar(dir.filePath(QStringLiteral("no-existe")), {});
    EXPECT_EQ(guion->texts(), QStringList{QStringLiteral("Error de Creación del Proceso: 2")});
}

TEST(RutinasMaquinaTest, CrearArchivoBat)
{
    QTemporaryDir dir;
    plat::ScopedScriptedPresenter guion;
    const QString bat = dir.filePath(QStringLiteral("proceso.sh"));
    const QString salida = dir.filePath(QStringLiteral("salida.txt"));
    // The text has a CRLF between its lines and none at the end; the file must have a plain line
    // feed after both.
    EXPECT_TRUE(CrearArchivoBat(bat, QStringLiteral("echo año > \"$1\"\r\necho fin >> \"$1\"")));
    EXPECT_EQ(maquinaLeer(bat), QByteArray("echo a\xf1o > \"$1\"\necho fin >> \"$1\"\n"));
    // Neither the group nor others may read the script, so the masked permissions must be empty.
    EXPECT_EQ(QFile::permissions(bat) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(bat) & QFileDevice::ExeOwner);
    // The script's path comes first, so inside it "$1" is the output file. The 0 means that "sh"
    // ran and ended, not that it succeeded.
    EXPECT_EQ(EjecutarYEsperar(QStringLiteral("sh"), {bat, salida}, 0, QString()), 0);
    EXPECT_EQ(maquinaLeer(salida), QByteArray("a\xf1o\nfin\n"));
    EXPECT_TRUE(guion->shown().empty());

    // The parent folder does not exist, so the file cannot be opened and exactly one message is
    // expected.
    EXPECT_FALSE(CrearArchivoBat(dir.filePath(QStringLiteral("no/hay/x.sh")), QStringLiteral("x")));
    ASSERT_EQ(guion->texts().size(), 1);
    EXPECT_TRUE(guion->texts().first().startsWith(
        QStringLiteral("Error de Creación del Archivo (.bat). Motivo: ")));
}

TEST(RutinasMaquinaTest, RedondearDecimalesDefecto)
{
    GuardaValoresServicios valores;
    Servicios().DecimalesMonedaBase = 2;
    // The nearest double to 1.005 lies slightly below it, so plain scaling and rounding could give
    // 1.00; the expected 1.01 follows the decimal value as written.
    EXPECT_DOUBLE_EQ(RedondearDecimalesDefecto(1.005), 1.01);
    Servicios().DecimalesMonedaBase = 0;
    EXPECT_DOUBLE_EQ(RedondearDecimalesDefecto(2.5), 3.0);
    // Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
    EXPECT_DOUBLE_EQ(RedondearDecimalesDefecto(-2.5), -3.0);
}
