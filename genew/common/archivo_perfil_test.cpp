/*
 * Feeds bytes to ArchivoPerfil and checks what comes out, mostly as round trips: DeContenido or
 * Leer parses them, Valor looks values up, FijarValor changes a line, and Contenido or Grabar must
 * give back the exact bytes expected. Comparing whole byte arrays, not just values, is what shows
 * that untouched lines, line ends and encodings survive. Fixed tables cover the known rules, and a
 * final seeded loop mixes them at random. The tests share only the constant kPerfilWindows and a
 * few small file helpers, and the disk test works inside its own temporary folder, so they can run
 * in any order.
 */
#include "common/archivo_perfil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison with the expected bytes. Opening without the Text flag keeps CR LF as it is on disk.
QByteArray leerBytes(const QString &ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// The file's permission bits.
unsigned modo(const QString &ruta)
{
    // The mask drops the file type bits that st_mode also carries, so the result compares directly
    // with 0600. A failed stat gives 0, which matches no mode expected here.
    struct stat datos = {};
    return ::stat(QFile::encodeName(ruta).constData(), &datos) == 0 ? datos.st_mode & 07777 : 0;
}

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper and the
// calling test goes on. The file is closed on return, so the bytes can be read back at once.
void escribirBytes(const QString &ruta, const QByteArray &datos)
{
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    archivo.write(datos);
}

// A file written on Windows: code page 1252, CR LF, comments, a line before any section, a
// broken line, names in other cases, a repeated key and a repeated section.
const QByteArray kPerfilWindows = QByteArrayLiteral("suelto=antes\r\n"
                                                    "; comentario=no\r\n"
                                                    "[Microsoft SQL Server]\r\n"
                                                    "NombreServidorSQL = SRV01 \r\n"
                                                    "linea rota sin igual\r\n"
                                                    "[linea rota\r\n"
                                                    "AliasBaseDatosGeneral=\"  GENE  \"\r\n"
                                                    "Vacia=\r\n"
                                                    "nombreservidorsql=SEGUNDO\r\n"
                                                    "\r\n"
                                                    "[Configuraci\xF3n]\r\n"
                                                    "Texto=A\xF1o \x80 5\r\n"
                                                    "Comillas=\"a\"b\"\r\n"
                                                    "SoloUna=\"x\r\n"
                                                    "\r\n"
                                                    "[microsoft sql server]\r\n"
                                                    "CodigoUsuarioSQL=usr\r\n");

} // namespace

TEST(ArchivoPerfil, LecturasSinCasoYSinBlancos)
{
    const ArchivoPerfil perfil = ArchivoPerfil::DeContenido(kPerfilWindows);
    // There is no byte-order mark, and bytes such as F3 followed by "n" are not valid UTF-8, which
    // leaves the ANSI code page. There 80 is the euro sign, as the "Texto" cases expect.
    EXPECT_EQ(perfil.CodificacionLeida(), ArchivoPerfil::Codificacion::Ansi);
    // Matches neither spelling in the file, "[Microsoft SQL Server]" or "[microsoft sql server]",
    // so each hit under it also proves that case is ignored.
    const QString sql = QStringLiteral("MICROSOFT SQL SERVER");
    const QString conf = QStringLiteral("configuración");
    const struct
    {
        QString seccion;
        const char *clave;
        // std::nullopt means not found, while QString() means found with an empty value, as for
        // "Vacia=". The two compare as different, but a null and an empty QString compare as
        // equal, so either kind of empty text passes.
        std::optional<QString> valor;
    } casos[] = {
        {sql, "nombreServidorSQL", QStringLiteral("SRV01")},
        {sql, "AliasBaseDatosGeneral", QStringLiteral("  GENE  ")},
        {sql, "Vacia", QString()},
        {sql, "CodigoUsuarioSQL", QStringLiteral("usr")}, // in the section's second occurrence
        {sql, "linea rota sin igual", std::nullopt},
        {sql, "suelto", std::nullopt},
        {sql, "Texto", std::nullopt},
        {conf, "Texto", QStringLiteral("Año € 5")},
        {QStringLiteral("CONFIGURACIÓN"), "texto", QStringLiteral("Año € 5")},
        {conf, "Comillas", QStringLiteral("a\"b")},
        {conf, "SoloUna", QStringLiteral("\"x")},
        {conf, "comentario", std::nullopt},
        {QStringLiteral("Otra"), "Texto", std::nullopt},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(perfil.Valor(c.seccion, QString::fromUtf8(c.clave)), c.valor) << c.clave;
    }
    // This line stands before the first section, so the table above gets nothing for "suelto"
    // through Valor, and only the search across the whole file reaches it.
    EXPECT_EQ(perfil.ValorEnCualquierSeccion(QStringLiteral("SUELTO")), QStringLiteral("antes"));
    EXPECT_EQ(perfil.ValorEnCualquierSeccion(QStringLiteral("texto")), QStringLiteral("Año € 5"));
    EXPECT_EQ(perfil.ValorEnCualquierSeccion(QStringLiteral("comentario")), std::nullopt);
    EXPECT_TRUE(perfil.ExisteSeccion(QStringLiteral("Configuración")));
    // A heading without its "]" opens nothing. The keys after it, AliasBaseDatosGeneral and Vacia,
    // therefore still belong to the SQL section, as the table shows.
    EXPECT_FALSE(perfil.ExisteSeccion(QStringLiteral("linea rota")));
}

TEST(ArchivoPerfil, Codificaciones)
{
    // The check mark is U+2713, outside code page 1252, so this text can only come through intact
    // in a Unicode encoding.
    const QString texto = QStringLiteral("[Configuración]\r\nTexto=Año ✓\r\n");
    QByteArray utf16le("\xFF\xFE"), utf16be("\xFE\xFF");
    // Builds the UTF-16 bytes by hand, so the expected data does not depend on the code under
    // test. U+2713 becomes 13 27 in little-endian and 27 13 in big-endian order. Appending a char
    // keeps the zero bytes that ASCII letters produce.
    for (const QChar c : texto) {
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    using C = ArchivoPerfil::Codificacion;
    const struct
    {
        const char *nombre;
        QByteArray datos;
        C codificacion;
    } casos[] = {
        {"UTF-8", texto.toUtf8(), C::UTF8},
        {"UTF-8 con BOM", "\xEF\xBB\xBF" + texto.toUtf8(), C::UTF8ConBOM},
        {"UTF-16LE", utf16le, C::UTF16LE},
        {"UTF-16BE", utf16be, C::UTF16BE},
    };
    for (const auto &c : casos) {
        ArchivoPerfil perfil = ArchivoPerfil::DeContenido(c.datos);
        EXPECT_EQ(perfil.CodificacionLeida(), c.codificacion) << c.nombre;
        // The upper-case name holds an accented letter, so matching has to fold case beyond ASCII.
        EXPECT_EQ(perfil.Valor(QStringLiteral("CONFIGURACIÓN"), QStringLiteral("texto")),
                  QStringLiteral("Año ✓"))
            << c.nombre;
        // Compared before any write: parsing alone must neither lose nor double the byte-order
        // mark.
        EXPECT_EQ(perfil.Contenido(), c.datos) << c.nombre;
        // A change is written in the same encoding.
        perfil.FijarValor(QStringLiteral("Configuración"), QStringLiteral("Otra"),
                          QStringLiteral("ñ"));
        // Reading the output again shows that the mark, or its absence, still leads to the same
        // encoding after the change.
        const ArchivoPerfil leido = ArchivoPerfil::DeContenido(perfil.Contenido());
        EXPECT_EQ(leido.CodificacionLeida(), c.codificacion) << c.nombre;
        EXPECT_EQ(leido.Valor(QStringLiteral("Configuración"), QStringLiteral("Otra")),
                  QStringLiteral("ñ"))
            << c.nombre;
    }

    // An ANSI file stays ANSI while its characters fit, and becomes UTF-8 when one does not.
    ArchivoPerfil ansi = ArchivoPerfil::DeContenido(kPerfilWindows);
    ansi.FijarValor(QStringLiteral("Configuración"), QStringLiteral("Texto"),
                    QStringLiteral("Niño"));
    // One byte, F1, stands for the ñ, so the file is still ANSI. In such literals a hex escape
    // swallows every hex digit after it; the "o" here ends it.
    EXPECT_TRUE(ansi.Contenido().contains("Texto=Ni\xF1o\r\n"));
    ansi.FijarValor(QStringLiteral("Configuración"), QStringLiteral("Texto"), QStringLiteral("✓"));
    EXPECT_TRUE(ansi.Contenido().startsWith("\xEF\xBB\xBF"));
    // This literal is UTF-8, while the heading was read from the single byte F3. Finding it proves
    // that the whole text was converted, not just the changed line.
    EXPECT_TRUE(ansi.Contenido().contains("[Configuración]"));
    EXPECT_EQ(ArchivoPerfil::DeContenido(ansi.Contenido())
                  .Valor(QStringLiteral("Configuración"), QStringLiteral("Texto")),
              QStringLiteral("✓"));

    // NUL bytes and broken UTF-16 make a file that cannot be read.
    for (const QByteArray &roto : {QByteArray("[A]\r\nB=1\0\r\n", 10), QByteArray("\xFF\xFE\x41")})
        EXPECT_THROW(ArchivoPerfil::DeContenido(roto), ErrorArchivoPerfil);
}

// Writing changes one line, or adds one, and leaves every other byte as it was.
TEST(ArchivoPerfil, EscrituraConservaLasDemasLineas)
{
    // Mixes line ends on purpose: "\n" nearly everywhere, CR LF after "[Dos]" and nothing after
    // "X=1". Adding Y to "[Dos]" must first end the "X=1" line, and both then end in "\n", not in
    // the CR LF of their heading.
    const QByteArray base = QByteArrayLiteral("; cabecera\n"
                                              "[Uno]\n"
                                              "Clave = viejo\n"
                                              "Otra=1\n"
                                              "; fin de Uno\n"
                                              "\n"
                                              "[Dos]\r\n"
                                              "X=1");
    const struct
    {
        const char *seccion, *clave, *valor;
        // The whole file after the write. Replacing "viejo" keeps the blanks around "=" and the
        // spelling "Clave" although the call says "CLAVE". A value that already has quotes gets a
        // second pair, because reading strips only the outer one: ""entre"" reads back as "entre"
        // with its quotes.
        QByteArray esperado;
    } casos[] = {
        {"uno", "CLAVE", "nuevo",
         QByteArrayLiteral("; cabecera\n[Uno]\nClave = nuevo\nOtra=1\n; fin de Uno\n\n"
                           "[Dos]\r\nX=1")},
        {"UNO", "Nueva", "v",
         QByteArrayLiteral("; cabecera\n[Uno]\nClave = viejo\nOtra=1\nNueva=v\n; fin de Uno\n\n"
                           "[Dos]\r\nX=1")},
        {"Dos", "Y", "2",
         QByteArrayLiteral("; cabecera\n[Uno]\nClave = viejo\nOtra=1\n"
                           "; fin de Uno\n\n[Dos]\r\nX=1\nY=2\n")},
        {"Tres", "Z", " con blancos ",
         QByteArrayLiteral("; cabecera\n[Uno]\nClave = viejo\nOtra=1\n; fin de Uno\n\n"
                           "[Dos]\r\nX=1\n\n[Tres]\nZ=\" con blancos \"\n")},
        {"Uno", "Otra", "\"entre\"",
         QByteArrayLiteral("; cabecera\n[Uno]\nClave = viejo\nOtra=\"\"entre\"\"\n"
                           "; fin de Uno\n\n[Dos]\r\nX=1")},
    };
    for (const auto &c : casos) {
        // Parsed afresh for each case, so one write never shows in the next expected text.
        ArchivoPerfil perfil = ArchivoPerfil::DeContenido(base);
        perfil.FijarValor(QString::fromUtf8(c.seccion), QString::fromUtf8(c.clave),
                          QString::fromUtf8(c.valor));
        EXPECT_EQ(perfil.Contenido(), c.esperado) << c.clave;
        EXPECT_EQ(ArchivoPerfil::DeContenido(perfil.Contenido())
                      .Valor(QString::fromUtf8(c.seccion), QString::fromUtf8(c.clave)),
                  QString::fromUtf8(c.valor))
            << c.clave;
    }

    // A new profile is UTF-8 with CR LF.
    ArchivoPerfil nuevo;
    nuevo.FijarValor(QStringLiteral("Configuración"), QStringLiteral("A"), QStringLiteral("1"));
    nuevo.FijarValor(QStringLiteral("Configuración"), QStringLiteral("B"), QStringLiteral("2"));
    // The first section of an empty profile gets no blank line before it, and the second write
    // finds that section instead of opening another.
    EXPECT_EQ(nuevo.Contenido(), QStringLiteral("[Configuración]\r\nA=1\r\nB=2\r\n").toUtf8());

    // Nothing can add a line or a section.
    const struct
    {
        const char *seccion, *clave, *valor;
    } rotos[] = {
        {"A", "B", "x\r\n[Otra]"}, {"A]", "B", "x"}, {"", "B", "x"},     {"A", "B=C", "x"},
        {"A", "[B", "x"},          {"A", ";B", "x"}, {"A\nB", "C", "x"}, {"A", " ", "x"},
    };
    // Written as given, these would change the structure of the file: the value "x\r\n[Otra]"
    // would start a new section, and a key ";B" would read as a comment. The key " " is empty once
    // trimmed.
    for (const auto &r : rotos) {
        EXPECT_THROW(nuevo.FijarValor(QString::fromUtf8(r.seccion), QString::fromUtf8(r.clave),
                                      QString::fromUtf8(r.valor)),
                     ErrorArchivoPerfil)
            << r.seccion << " " << r.clave;
    }
}

TEST(ArchivoPerfil, ArchivosEnDisco)
{
    QTemporaryDir temporal;
    ASSERT_TRUE(temporal.isValid());
    const QString ruta = temporal.filePath(QStringLiteral("DAZEVE.INI"));

    // A missing file is an empty profile, and saving creates it readable by its owner alone.
    ArchivoPerfil perfil = ArchivoPerfil::Leer(ruta);
    EXPECT_FALSE(perfil.Existia());
    perfil.FijarValor(QStringLiteral("S"), QStringLiteral("Clave"), QStringLiteral("v"));
    perfil.Grabar(ruta);
    // Owner read and write, nothing for group or others.
    EXPECT_EQ(modo(ruta), 0600u);
    EXPECT_EQ(leerBytes(ruta), QByteArrayLiteral("[S]\r\nClave=v\r\n"));

    // An existing file open to others is replaced by one that is not.
    escribirBytes(ruta, kPerfilWindows);
    // Truncating a file keeps its mode, still 0600 from the first save. Opening it to 0644 here is
    // what gives the second 0600 check its meaning.
    ASSERT_TRUE(QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    perfil = ArchivoPerfil::Leer(ruta);
    EXPECT_TRUE(perfil.Existia());
    perfil.FijarValor(QStringLiteral("Microsoft SQL Server"), QStringLiteral("NombreServidorSQL"),
                      QStringLiteral("SRV02"));
    perfil.Grabar(ruta);
    EXPECT_EQ(modo(ruta), 0600u);
    QByteArray esperado = kPerfilWindows;
    // The blank after SRV01 goes with the old value, while those around "=" stay. The later
    // "nombreservidorsql=SEGUNDO" must not change, since the first key wins for writing too.
    esperado.replace("NombreServidorSQL = SRV01 ", "NombreServidorSQL = SRV02");
    EXPECT_EQ(leerBytes(ruta), esperado);

    // A folder, and a file without permission, cannot be read; the message names the file.
    try {
        // A try block instead of EXPECT_THROW, because the message has to be inspected. The next
        // line is reached only if nothing was thrown.
        ArchivoPerfil::Leer(temporal.path());
        ADD_FAILURE() << "una carpeta se ha leído";
    } catch (const ErrorArchivoPerfil &e) {
        EXPECT_TRUE(e.message().contains(temporal.path())) << e.message().toStdString();
    }
    // Root reads files whatever their permission bits say, so the expected error would not occur
    // for it.
    if (geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(ruta, QFileDevice::WriteOwner));
        EXPECT_THROW(ArchivoPerfil::Leer(ruta), ErrorArchivoPerfil);
    }
    // A folder that cannot hold the file.
    EXPECT_THROW(perfil.Grabar(temporal.filePath(QStringLiteral("no/existe/DAZEVE.INI"))),
                 ErrorArchivoPerfil);
}

// Files that the fuzzer found not written back as they were read: a second byte-order mark
// after the first was dropped.
TEST(ArchivoPerfil, ArchivosQueSeEscribenComoSeLeyeron)
{
    // The second mark is ordinary text, the character U+FEFF, and has to be written back. The
    // arrays holding NUL bytes need an explicit length, since the constructor would otherwise stop
    // at the first NUL.
    const QByteArray archivos[] = {
        QByteArray("\xFF\xFE\xFF\xFE"),
        QByteArray("\xFF\xFE\xFF\xFE[\0]\0\r\0\n\0", 12),
        QByteArray("\xFE\xFF\xFE\xFF\0[\0]", 8),
        QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[A]\r\nB=1\r\n"),
    };
    for (const QByteArray &archivo : archivos) {
        const ArchivoPerfil perfil = ArchivoPerfil::DeContenido(archivo);
        EXPECT_EQ(perfil.Contenido(), archivo) << archivo.toHex().constData();
    }
}

// Round trips over random files and writes (a fixed seed, so a failure repeats): a file made
// of every kind of line, in every encoding and with every line end, is written back byte for
// byte; every value written reads back equal, from the profile and from its bytes read again.
TEST(ArchivoPerfil, ArchivosYValoresAlAzarSeLeenComoSeEscribieron)
{
    // The standard fixes the numbers this generator gives but not how the distributions use them,
    // so a failing case number repeats only with the same standard library.
    std::mt19937 azar(20261216);
    // Captures the generator by reference so that each draw advances it; a copy would return the
    // same pick again and again. The upper bound is inclusive, hence the size minus one.
    const auto uno = [&azar](const auto &lista) {
        return lista[std::uniform_int_distribution<size_t>(0, std::size(lista) - 1)(azar)];
    };
    const QString lineas[] = {"[Uno]",      "[ Dos ]",  "[uno]",     "Clave=valor",
                              "clave = 1 ", "Vacia=",   "C=\" a \"", "C=\"",
                              "; nota=no",  "",         "   ",       "suelta",
                              "[rota",      "Año=Niño", "X=a=b",     "[Tres]x"};
    const QString finales[] = {"\r\n", "\n", "\r"};
    // "Cuatro" and "Configuración" have no heading among the lines above, so the first write to
    // either has to add the section. "Uno" and "DOS" can meet existing headings in another case.
    const QString secciones[] = {"Uno", "DOS", "Tres", "Cuatro", "Configuración"};
    const QString claves[] = {"Clave", "CLAVE", "Otra", "Año", "C", "Nueva"};
    // Chosen to strain quoting and encoding: blanks and quotes can fall at the ends of a value,
    // and U+2713 forces an ANSI file to become UTF-8. The blank is listed twice to come up more
    // often.
    const QChar caracteres[] = {u'a', u'Z', u'0', u' ', u' ',  u'"',          u'=',  u';',
                                u'[', u']', u'ñ', u'€', u'\t', QChar(0x2713), u'\\', u'\''};
    using C = ArchivoPerfil::Codificacion;
    const C codificaciones[] = {C::UTF8, C::UTF8ConBOM, C::UTF16LE, C::UTF16BE, C::Ansi};

    for (int caso = 0; caso < 300; ++caso) {
        QString texto;
        // Zero lines is a wanted case: an empty file, or a byte-order mark alone.
        const int cuantas = std::uniform_int_distribution<int>(0, 8)(azar);
        // Every line but the last gets an end, and the last gets one only in odd cases, so both
        // kinds of file ending occur. An empty line ended by "\n" after one ended by "\r" merges
        // into a single CR LF, which is harmless because only bytes are compared.
        for (int i = 0; i < cuantas; ++i)
            texto += uno(lineas) + (i + 1 < cuantas || caso % 2 ? uno(finales) : QString());
        QByteArray bytes;
        switch (uno(codificaciones)) {
        case C::UTF8:
            bytes = texto.toUtf8();
            break;
        case C::UTF8ConBOM:
            bytes = "\xEF\xBB\xBF" + texto.toUtf8();
            break;
        case C::UTF16LE:
        case C::UTF16BE: {
            // The byte order follows the case number, little-endian when even, whichever of the
            // two labels was drawn.
            const bool le = caso % 2 == 0;
            bytes = le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
            for (const QChar c : texto) {
                const char alto = char(c.unicode() >> 8), bajo = char(c.unicode() & 0xFF);
                bytes.append(le ? bajo : alto).append(le ? alto : bajo);
            }
            break;
        }
        case C::Ansi:
            // Latin-1 and code page 1252 agree on every character used in lineas, where ñ is F1 in
            // both. A euro sign added there would not survive this conversion.
            bytes = texto.toLatin1();
            break;
        }
        ArchivoPerfil perfil = ArchivoPerfil::DeContenido(bytes);
        // Has to come before the writes, while the profile still holds exactly what was read.
        ASSERT_EQ(perfil.Contenido(), bytes) << caso;

        // Keyed by lower-cased names because the profile ignores case: after Clave=a and then
        // CLAVE=b only b is left, and separate entries would still demand a.
        std::map<std::pair<QString, QString>, QString> escritos;
        for (int escritura = 0; escritura < 4; ++escritura) {
            const QString seccion = uno(secciones), clave = uno(claves);
            QString valor;
            for (int n = std::uniform_int_distribution<int>(0, 6)(azar); n > 0; --n)
                valor += uno(caracteres);
            perfil.FijarValor(seccion, clave, valor);
            // Checks the value in memory, before encoding plays a part; the loop at the end
            // repeats the check on the values read from the written bytes.
            ASSERT_EQ(perfil.Valor(seccion, clave), valor) << caso;
            escritos[{seccion.toLower(), clave.toLower()}] = valor;
        }
        const QByteArray escrito = perfil.Contenido();
        const ArchivoPerfil leido = ArchivoPerfil::DeContenido(escrito);
        // The writes may have changed the encoding, so the comparison is with the new bytes, not
        // the original ones: what was written must itself read and write back unchanged.
        EXPECT_EQ(leido.Contenido(), escrito) << caso;
        for (const auto &[nombre, valor] : escritos)
            EXPECT_EQ(leido.Valor(nombre.first, nombre.second), valor) << caso;
    }
}
