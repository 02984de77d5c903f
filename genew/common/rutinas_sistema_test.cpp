/*
 * Exercises the system routines against the real machine: temporary folders for copying, deleting
 * and listing, real child processes for running programs, and the live host for version, name and
 * GUID. Message boxes go to a scripted presenter, whose collected texts are compared with the
 * expected ones. Where the machine decides the result, as with the host's address, the checks
 * accept more than one outcome or look only at the form of the text.
 */
#include "common/rutinas_sistema.h"
#include "common/rutinas_texto.h"

#include "base/component.h"
#include "base/scripted_presenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Creates the missing folders first, so tests can write straight into a nested path. The function
// returns void because ASSERT_TRUE needs that; a failed assertion leaves this helper only, and the
// calling test goes on. The file is closed on return, so its content is on hand for the routine
// under test.
void escribir(const QString &archivo, const QByteArray &contenido)
{
    QDir().mkpath(QFileInfo(archivo).absolutePath());
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenido);
}

// A file that cannot be opened reads as empty, the same as an empty one, so tests that care about
// absence ask QFile::exists instead.
QByteArray leer(const QString &archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(RutinasSistemaTest, CoincideMascaraComoLasMascarasDelSistema)
{
    // A final "*." accepts only names without a dot, and ".*" at the end also accepts a name that
    // has none, as "informe1" shows. "?" stands for exactly one character, so "a.c" fails "a?.c".
    // "*abd" against "abcabd" needs a second try: the first "ab" is followed by "c", and the star
    // has to stretch to "abc" before the rest fits. An empty pattern does not match "abc".
    struct Caso
    {
        const char *nombre, *patron;
        bool coincide;
    } casos[] = {
        {"datos.txt", "*.*", true},
        {"LEEME", "*.*", true},
        {"a.TXT", "*.txt", true},
        {"a.txt.bak", "*.txt", false},
        {"capicom.dll", "CAPICOM.DLL", true},
        {"ab.c", "a?.c", true},
        {"a.c", "a?.c", false},
        {"LEEME", "*.", true},
        {"leeme.txt", "*.", false},
        {"informe1", "informe*.*", true},
        {"x", "*", true},
        {"abcabd", "*abd", true},
        {"abc", "", false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(CoincideMascara(QString::fromUtf8(c.nombre), QString::fromUtf8(c.patron)),
                  c.coincide)
            << c.nombre << " " << c.patron;
}

TEST(RutinasSistemaTest, CopiarArchivoReemplazaElDestino)
{
    QTemporaryDir dir;
    const QString origen = dir.filePath(QStringLiteral("origen.txt"));
    const QString destino = dir.filePath(QStringLiteral("destino.txt"));
    escribir(origen, "nuevo");
    // Longer than the new content, so a copy that overwrote without truncating would leave a
    // visible tail.
    escribir(destino, "viejo y más largo");
    EXPECT_TRUE(CopiarArchivo(origen, destino));
    EXPECT_EQ(leer(destino), QByteArray("nuevo"));
    // Backslashes are folder separators.
    EXPECT_TRUE(CopiarArchivo(QString(origen).replace(u'/', u'\\'),
                              dir.filePath(QStringLiteral("otro.txt"))));

    // A missing source must fail before the destination is touched: the file that was there keeps
    // its content.
    EXPECT_FALSE(CopiarArchivo(dir.filePath(QStringLiteral("falta.txt")), destino));
    EXPECT_EQ(leer(destino), QByteArray("nuevo"));
    // The destination's folders are not created on the way; a missing one makes the copy fail.
    EXPECT_FALSE(CopiarArchivo(origen, dir.filePath(QStringLiteral("no/hay/carpeta.txt"))));
    // Copying a file onto itself is refused. Replacing the destination first would destroy the
    // only source, hence the check that the content survives.
    EXPECT_FALSE(CopiarArchivo(origen, origen));
    EXPECT_EQ(leer(origen), QByteArray("nuevo"));
    // No half-copied file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(RutinasSistemaTest, BorrarArchivos)
{
    QTemporaryDir dir;
    escribir(dir.filePath(QStringLiteral("a.tmp")), "1");
    escribir(dir.filePath(QStringLiteral("B.TMP")), "2");
    escribir(dir.filePath(QStringLiteral("c.txt")), "3");
    // No match counts as success, unlike the missing folder at the end of this test, which gives
    // false.
    EXPECT_TRUE(BorrarArchivos(dir.filePath(QStringLiteral("*.xyz"))));
    EXPECT_TRUE(BorrarArchivos(dir.filePath(QStringLiteral("*.tmp"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("c.txt")});

    // A folder that the mask matches stays, and the result tells it.
    QDir(dir.path()).mkdir(QStringLiteral("carpeta"));
    escribir(dir.filePath(QStringLiteral("carpeta/dentro.txt")), "4");
    // The mask matches both c.txt and the folder. The folder makes the result false but does not
    // stop the deletion of the file, so false does not mean that nothing was deleted.
    EXPECT_FALSE(BorrarArchivos(dir.filePath(QStringLiteral("*.*"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("c.txt"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("carpeta/dentro.txt"))));
    // "*.*" over files alone deletes them all and says so.
    EXPECT_TRUE(BorrarArchivos(dir.filePath(QStringLiteral("carpeta\\*.*"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("carpeta/dentro.txt"))));

    EXPECT_FALSE(BorrarArchivos(dir.filePath(QStringLiteral("no-existe/*.*"))));
}

TEST(RutinasSistemaTest, ListaArchivosSubcarpetasRecorreElArbol)
{
    QTemporaryDir dir;
    const QString raiz = dir.filePath(QStringLiteral("Datos"));
    escribir(raiz + QStringLiteral("/a.txt"), "");
    escribir(raiz + QStringLiteral("/sub/b.TXT"), "");
    escribir(raiz + QStringLiteral("/sub/c.dat"), "");
    escribir(raiz + QStringLiteral("/sub/.oculto"), "");
    escribir(raiz + QStringLiteral("/sub/hondo/d.txt"), "");
    // An empty folder holds no file, so it must not show up in the list; nor may .oculto, which is
    // hidden.
    QDir(raiz).mkdir(QStringLiteral("vacia"));
    // A link back up the tree must not make the walk endless.
    ASSERT_TRUE(QFile::link(raiz, raiz + QStringLiteral("/sub/bucle")));

    QStringList esperado;
    const QStringList partes = raiz.split(u'/', Qt::SkipEmptyParts);
    // Adds each folder from the top down to raiz: for /tmp/x/Datos these are /tmp, /tmp/x and
    // /tmp/x/Datos. Counting starts at 1 because zero parts would give a bare "/", which the list
    // does not contain.
    for (qsizetype i = 1; i <= partes.size(); ++i)
        esperado << u'/' + partes.mid(0, i).join(u'/');
    esperado << raiz + QStringLiteral("/a.txt") << raiz + QStringLiteral("/sub")
             << raiz + QStringLiteral("/sub/b.TXT") << raiz + QStringLiteral("/sub/c.dat")
             << raiz + QStringLiteral("/sub/hondo") << raiz + QStringLiteral("/sub/hondo/d.txt");
    // Built in tree order above, then put in the order the routine promises. The join leaves the
    // last line open, so one more CRLF is appended after it.
    esperado.sort(Qt::CaseInsensitive);
    const QString texto = esperado.join(CRLF) + CRLF;

    EXPECT_EQ(ListaArchivosSubcarpetas(raiz + QStringLiteral("/*.*")), texto);
    // The same mask twice, and written with backslashes, gives the same list.
    EXPECT_EQ(ListaArchivosSubcarpetas(raiz + QStringLiteral("/*.*\r\n") +
                                       QString(raiz).replace(u'/', u'\\') +
                                       QStringLiteral("\\*.*")),
              texto);
    // A first pattern that folder names do not match walks no folder.
    const QString solo = ListaArchivosSubcarpetas(raiz + QStringLiteral("/*.txt"));
    EXPECT_TRUE(solo.endsWith(raiz + QStringLiteral("\r\n") + raiz + QStringLiteral("/a.txt\r\n")))
        << solo.toStdString();
    // With no file found, not even the folders leading to the mask are listed.
    EXPECT_EQ(ListaArchivosSubcarpetas(dir.filePath(QStringLiteral("nada/*.*"))), QString());
}

TEST(RutinasSistemaTest, EsperarAtiendeLosEventos)
{
    bool atendido = false;
    // The timer fires only when events are processed, so the flag tells whether a wait served
    // them. It stays pending through the calls with 0 and -5, which return without serving any,
    // and goes off during the 30 ms wait.
    QTimer::singleShot(0, [&] { atendido = true; });
    Esperar(0);
    EXPECT_FALSE(atendido);
    Esperar(-5);
    EXPECT_FALSE(atendido);
    Esperar(30);
    EXPECT_TRUE(atendido);
}

TEST(RutinasSistemaTest, EjecutarYEsperarNoPasaPorElShell)
{
    QTemporaryDir dir;
    const QString hecho = dir.filePath(QStringLiteral("hecho.txt"));
    const QString script = dir.filePath(QStringLiteral("guion con blancos.sh"));
    // The delay makes a call that returns too early visible, since the output file would not exist
    // yet. The script's name has blanks, so the command works only if the double quotes keep it
    // together as one argument.
    escribir(script, "sleep 0.2\necho listo > \"$1\"\n");

    // Waits until the program ends: its output is there on return.
    EXPECT_EQ(EjecutarYEsperar(QStringLiteral("sh \"%1\" \"%2\"").arg(script, hecho), 1, QString()),
              0);
    EXPECT_EQ(leer(hecho), QByteArray("listo\n"));

    // What a shell would read as a second command is only an argument.
    const QString intruso = dir.filePath(QStringLiteral("intruso"));
    // Splitting on blanks gives echo the arguments "a;", "touch" and the path, which it simply
    // prints. The result is 0 because the program ran.
    EXPECT_EQ(EjecutarMSDOS(QStringLiteral("echo a; touch ") + intruso, 1), 0);
    EXPECT_FALSE(QFile::exists(intruso));
    // Running touch directly creates the file, which shows that its absence above was not due to a
    // path that could not be written.
    EXPECT_EQ(EjecutarYEsperar(QStringLiteral("touch"), {intruso}, 0, QString()), 0);
    EXPECT_TRUE(QFile::exists(intruso));

    // A program that reads its input ends: it gets none.
    EXPECT_EQ(EjecutarYEsperar(QStringLiteral("cat"), 1, QString()), 0);
    EXPECT_EQ(EjecutarYEsperar(QStringLiteral("no-existe-este-programa-xyz"), 1, QString()), -1);
    EXPECT_EQ(EjecutarYEsperar(QString(), 1, QString()), -1);
}

TEST(RutinasSistemaTest, EjecutarProgramaInformaDelFallo)
{
    QTemporaryDir dir;
    // A plain file written without execute permission: it exists, so the message has to be "no es
    // válido" and not "no ha sido encontrado". A folder given as the program gets the same
    // message.
    const QString sinPermiso = dir.filePath(QStringLiteral("datos.txt"));
    escribir(sinPermiso, "no es un programa");
    // An empty mensaje means that no box may appear, either because the program started or because
    // "SinMensaje" was given among the options. The missing-file cases differ by folder: "falta"
    // lies in an existing folder and is reported as a missing file, while "no/hay/prog" is
    // reported as a missing path.
    struct Caso
    {
        QString programa, opciones, mensaje;
    } casos[] = {
        {QStringLiteral("true"), QString(), QString()},
        {QStringLiteral("no-existe-xyz"), QStringLiteral("Oculto,SinMensaje"), QString()},
        {QStringLiteral("no-existe-xyz"), QStringLiteral("Oculto"),
         QStringLiteral("El archivo no-existe-xyz no ha sido encontrado.")},
        {dir.filePath(QStringLiteral("falta")), QString(),
         QStringLiteral("El archivo %1 no ha sido encontrado.")
             .arg(dir.filePath(QStringLiteral("falta")))},
        {dir.filePath(QStringLiteral("no/hay/prog")), QString(),
         QStringLiteral("El camino(path) del archivo %1 no ha sido encontrado.")
             .arg(dir.filePath(QStringLiteral("no/hay/prog")))},
        {sinPermiso, QString(),
         QStringLiteral("El archivo %1 no es válido o no es una aplicación Win32.")
             .arg(sinPermiso)},
        {dir.path(), QString(),
         QStringLiteral("El archivo %1 no es válido o no es una aplicación Win32.")
             .arg(dir.path())},
    };
    for (const Caso &c : casos) {
        // One presenter per case, so the texts compared belong to that case alone.
        plat::ScopedScriptedPresenter guion;
        EjecutarPrograma(c.programa, c.opciones);
        const QStringList textos = guion->texts();
        EXPECT_EQ(textos, c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje})
            << c.programa.toStdString();
    }
}

TEST(RutinasSistemaTest, EsProgramaActual)
{
    const QString nombre = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(EsProgramaActual(nombre));
    // Characters 2 to 6 of the name, a piece from its middle, so neither a whole-name nor a prefix
    // comparison would pass. Both letter cases must match.
    EXPECT_TRUE(EsProgramaActual(nombre.mid(2, 5).toLower()));
    EXPECT_TRUE(EsProgramaActual(nombre.mid(2, 5).toUpper()));
    EXPECT_FALSE(EsProgramaActual(QStringLiteral("OTRO_PROGRAMA.EXE")));
    // An empty text is contained in any string, so a plain substring search would say true; the
    // routine has to rule it out.
    EXPECT_FALSE(EsProgramaActual(QString()));
}

TEST(RutinasSistemaTest, DescripcionVersionSO)
{
    // The platform number picks the base name, and the version then picks the full name. For 6.0
    // the product type decides as well: 3 gives "Windows 2008 Server" and 1 gives "Windows VISTA".
    // A 6.3 is not in the table and becomes "Windows NT ?". When the record was not read, both
    // names are "Desconocida" even though the fields hold a valid 6.1.
    struct Caso
    {
        bool leido;
        int plataforma, mayor, menor, tipo;
        const char *base, *nombre;
    } casos[] = {
        {false, 2, 6, 1, 0, "Desconocida", "Desconocida"},
        {true, 0, 3, 1, 0, "Windows 3x", "Windows 3x"},
        {true, 1, 5, 0, 0, "Windows 95", "Windows ME"},
        {true, 1, 4, 10, 0, "Windows 95", "Windows 98"},
        {true, 1, 4, 0, 0, "Windows 95", "Windows 95"},
        {true, 2, 4, 0, 0, "Windows NT", "Windows NT"},
        {true, 2, 5, 0, 0, "Windows NT", "Windows 2000"},
        {true, 2, 5, 1, 0, "Windows NT", "Windows XP"},
        {true, 2, 5, 2, 0, "Windows NT", "Windows 2003 Server"},
        {true, 2, 6, 0, 3, "Windows NT", "Windows 2008 Server"},
        {true, 2, 6, 0, 1, "Windows NT", "Windows VISTA"},
        {true, 2, 6, 1, 0, "Windows NT", "Windows 7"},
        {true, 2, 6, 2, 0, "Windows NT", "Windows 8"},
        {true, 2, 6, 3, 0, "Windows NT", "Windows NT ?"},
        {true, 7, 1, 0, 0, "Desconocida", "Desconocida"},
    };
    for (const Caso &c : casos) {
        TOSVersionInfoEx info;
        info.dwPlatformId = c.plataforma;
        info.dwMajorVersion = c.mayor;
        info.dwMinorVersion = c.menor;
        info.dwBuildNumber = 2600;
        info.wProductType = c.tipo;
        info.szCSDVersion = QStringLiteral("Service Pack 3");
        // The version and service lines are expected for an unread record too, so the first case
        // still yields "Version=6.1.2600". No CR LF follows "Nivel=".
        EXPECT_EQ(DescripcionVersionSO(c.leido, info),
                  QStringLiteral("PlataformaBase=%1\r\nPlataforma=%2\r\nVersion=%3.%4.2600\r\n"
                                 "Nivel=Service Pack 3")
                      .arg(QLatin1String(c.base), QLatin1String(c.nombre))
                      .arg(c.mayor)
                      .arg(c.menor));
    }

    TOSVersionInfoEx info;
    ASSERT_TRUE(GetOSVersionInfo(info));
    EXPECT_EQ(info.dwOSVersionInfoSize, kTamanoOSVersionInfoEx);
    const QString version = GetVersionWindows();
    EXPECT_TRUE(version.startsWith(QStringLiteral("PlataformaBase=Linux\r\nPlataforma=")));
    EXPECT_TRUE(version.endsWith(QStringLiteral("\r\nNivel=")));
}

TEST(RutinasSistemaTest, NombreEIPYGUID)
{
    QString nombre, ip, error;
    // A host whose own name does not resolve is accepted, but only with the matching error text
    // and "Unknown" as the address. A failure to get the name itself fails the test.
    if (GetNombreEIPEquipo(nombre, ip, error)) {
        EXPECT_EQ(nombre, QSysInfo::machineHostName());
        EXPECT_FALSE(ip.isEmpty());
        EXPECT_TRUE(error.isEmpty());
    } else {
        EXPECT_EQ(error, QStringLiteral("gethostbyname failed"));
        EXPECT_EQ(ip, QStringLiteral("Unknown"));
    }

    const QString guid = NuevoGUID();
    ASSERT_EQ(guid.size(), 36);
    for (int i = 0; i < 36; ++i) {
        // Groups of 8-4-4-4-12 put the hyphens at 8, 13, 18 and 23, and 32 digits plus 4 hyphens
        // make the 36 characters. Lower-case digits are rejected.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(guid[i], u'-');
        else
            EXPECT_TRUE(QStringLiteral("0123456789ABCDEF").contains(guid[i])) << i;
    }
    EXPECT_NE(NuevoGUID(), guid);
    EXPECT_GT(PixelsPorPulgadaX(), 0);
    EXPECT_GT(PixelsPorPulgadaY(), 0);
}

TEST(RutinasSistemaTest, BuscarComponenteEnProfundidad)
{
    // Two components share a name apart from case: hijo, one level down under a, and b, a direct
    // child that comes after a. A flat search can reach only b, whereas the recursive one goes
    // through a's components before moving on to b and so returns hijo. The position in the tree,
    // not the depth, decides which one wins.
    plat::Component propietario;
    auto *a = new plat::Component(&propietario);
    a->SetName(QStringLiteral("A"));
    auto *hijo = new plat::Component(a);
    hijo->SetName(QStringLiteral("Buscado"));
    auto *b = new plat::Component(&propietario);
    b->SetName(QStringLiteral("buscado"));
    auto *nieto = new plat::Component(hijo);
    nieto->SetName(QStringLiteral("Nieto"));

    EXPECT_EQ(BuscarComponente(&propietario, QStringLiteral("BUSCADO"), false), b);
    EXPECT_EQ(BuscarComponente(&propietario, QStringLiteral("BUSCADO"), true), hijo);
    EXPECT_EQ(BuscarComponente(&propietario, QStringLiteral("nieto"), true), nieto);
    EXPECT_EQ(BuscarComponente(&propietario, QStringLiteral("nieto"), false), nullptr);
    // A null owner is a valid argument and finds nothing.
    EXPECT_EQ(BuscarComponente(nullptr, QStringLiteral("A"), true), nullptr);
}
