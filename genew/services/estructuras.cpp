// Structure files: where they are, how the main, special and complementary files make one
// definition text, and the tables, lines and fields that the text gives.
#include "estructuras.h"

#include "common/valores_servicios.h"

#include "common/cp1252.h"
#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/metodos_publicados.h"
#include "common/rutinas_maquina.h"
#include "common/rutinas_texto.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/sesion_empresa.h"
#include "datamodule/fallos_sentencias.h"

#include "base/errors.h"
#include "sql/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

namespace estructuras {

// Section headers of a complementary file. FusionarDefiniciones compares them with the whole
// trimmed line, so case and brackets count.
const QString kEstructurasNuevas = QStringLiteral("[Definiciones Nuevas o Sustitutivas]");
const QString kEstructurasComplementarias = QStringLiteral("[Definiciones Complementarias]");

// A text file as lines each ended by CR LF: UTF-8 when its bytes are UTF-8 (a byte-order mark
// names its encoding), the ANSI code page otherwise, as the suite's older tools wrote them.
// False when the name is empty or the file cannot be read.
bool leerArchivo(const QString &nombre, QString &texto)
{
    // Cleared before anything can fail, so a caller that reuses one variable for several files
    // never keeps the previous file's text.
    texto.clear();
    if (nombre.isEmpty())
        return false;
    QFile archivo(nombre);
    if (!archivo.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = archivo.readAll();
    // readAll returns whatever bytes it got, so only the file's error state tells a failed read
    // from a short or empty file.
    if (archivo.error() != QFileDevice::NoError)
        return false;
    QString leido;
    if (const std::optional<QStringConverter::Encoding> marca =
            QStringConverter::encodingForData(bytes)) {
        QStringDecoder decodificador(*marca);
        leido = decodificador(bytes);
    } else {
        // The decoder does its work when its result is assigned to the string, so hasError means
        // something only afterwards. "Año" in the ANSI code page has the byte F1 before "o", which
        // is not valid UTF-8, so the text is decoded again as ANSI.
        QStringDecoder utf8(QStringConverter::Utf8);
        leido = utf8(bytes);
        if (utf8.hasError())
            leido = TextoDeAnsi(bytes);
    }
    texto = TextoDeLineas(LineasDeTexto(leido));
    return true;
}

// The lines of kind Tipo of the first block of Tabla in Texto: the block starts at the first line
// of the table and ends at the first line of anything else.
QString lineasBloque(const QString &tabla, const QString &texto, const QString &tipo)
{
    // Taking only the first block is what lets one definition replace another: text placed in
    // front wins. Names are compared with case. Lines of the table with another kind are passed
    // over without ending the block, but a blank line ends it.
    QString lineas;
    bool empezado = false;
    for (const QString &linea : LineasDeTexto(texto)) {
        if (ElementoDefinicion(linea, 0) != tabla) {
            if (empezado)
                break;
            continue;
        }
        empezado = true;
        if (ElementoDefinicion(linea, 1) == tipo)
            lineas += linea + CRLF;
    }
    return lineas;
}

// The path of a structure file beside the main one, with another extension.
QString companero(const QString &principal, const QString &extension)
{
    // Only the last extension is replaced: "DATABASE.TXT" with ".ESP" gives "DATABASE.ESP" in the
    // same folder.
    const QFileInfo info(principal);
    return info.dir().filePath(info.completeBaseName() + extension);
}

} // namespace estructuras

QString ElementoDefinicion(const QString &Linea, int Indice)
{
    // The annotation is cut off before the split, so a "/" inside it cannot count as a separator.
    // In "T/C/1/Codigo/ftInteger/0/|x", element 3 is "Codigo".
    const qsizetype barra = Linea.indexOf(u'|');
    return GetElementoLista(Indice, barra < 0 ? Linea : Linea.left(barra), QStringLiteral("/"));
}

QString CarpetaEstructuras()
{
    // Trimming serves only to detect a blank setting; the path is used as written. The replacement
    // works on a copy because replace changes its string in place and would alter the shared
    // setting.
    if (!Servicios().PathBaseDatosGeneral.trimmed().isEmpty())
        return QString(Servicios().PathBaseDatosGeneral).replace(u'\\', u'/');
    // No separator is added here, so the program folder has to come with its own at the end.
    return CarpetaProgramaEfectiva() + QStringLiteral("structure");
}

QString GetArchivoDATABASETXT()
{
    QString carpeta = CarpetaEstructuras();
    if (!carpeta.endsWith(u'/'))
        carpeta += u'/';
    return carpeta + QStringLiteral("DATABASE.TXT");
}

// The order gives the priority, as readers take a table's first block: complementary files are
// merged in front, the last one foremost, then the special file, then the main one. If the main
// file is missing, the work goes on with the others after the warning.
QString ArchivosEstructura::GetArchivoCfg(const QString &NombreArchivoCfg,
                                          const QString &NombreArchivoCfgEspecial,
                                          const QString &NombresArchivosCfgComplementarios)
{
    QString resultado;
    QString texto;
    if (!NombreArchivoCfgEspecial.isEmpty() &&
        estructuras::leerArchivo(NombreArchivoCfgEspecial, texto) && !texto.isEmpty()) {
        resultado = texto;
    }
    if (!NombreArchivoCfg.isEmpty()) {
        if (!estructuras::leerArchivo(NombreArchivoCfg, texto))
            MensajeAviso(QStringLiteral("No está disponible el archivo ") + NombreArchivoCfg);
        else if (!texto.isEmpty())
            resultado =
                resultado + CRLF + texto; // the blank line keeps the two files' blocks apart
    }
    QString nombres = NombresArchivosCfgComplementarios;
    // Commas become line breaks, so names may be separated by either; blank names are skipped
    // below.
    nombres.replace(u',', CRLF);
    for (const QString &linea : LineasDeTexto(nombres)) {
        const QString nombre = linea.trimmed();
        if (nombre.isEmpty() || !QFileInfo(nombre).isFile() ||
            !estructuras::leerArchivo(nombre, texto))
            continue;
        try {
            // The result is assigned only after the merge has returned, so an exception leaves the
            // text as the earlier files made it.
            resultado = FusionarDefiniciones(resultado, texto);
        } catch (const std::exception &) {
            // A complementary file that cannot be merged is left out.
        }
    }
    return resultado;
}

// Sorts the file's lines into two sections, then puts the new blocks in front of the text and the
// rebuilt ones in front of those. A table found in both sections is therefore read from its
// rebuilt block.
QString ArchivosEstructura::FusionarDefiniciones(const QString &Texto, const QString &TextoArchivo)
{
    QString nuevas;
    QString complementarias;
    // Lines that come before any header count as new definitions.
    bool enComplementarias = false;
    for (const QString &linea : LineasDeTexto(TextoArchivo)) {
        const QString recortada = linea.trimmed();
        if (recortada.isEmpty())
            continue;
        // Each header starts its section, wherever it stands.
        if (recortada == estructuras::kEstructurasComplementarias ||
            recortada == estructuras::kEstructurasNuevas) {
            enComplementarias = recortada == estructuras::kEstructurasComplementarias;
            continue;
        }
        (enComplementarias ? complementarias : nuevas) += linea + CRLF;
    }

    QString texto = Texto;
    // The blank lines end the last new block; without them, an old block of the same table right
    // after it would be read as its continuation.
    if (!nuevas.isEmpty())
        texto = nuevas + CRLF + CRLF + texto;
    if (!complementarias.isEmpty()) {
        // Each table's block rebuilt from the lines it had before this file and the file's own.
        QString acumulado;
        for (const QString &tabla :
             LineasDeTexto(GetTablasArchivoCfg(complementarias, QString()))) {
            for (const QString &parte :
                 {QStringLiteral("Campos"), QStringLiteral("Indices"), QStringLiteral("SQL")}) {
                // Lines are read from Texto, not from the local texto, which may already hold this
                // file's new blocks. With column A in Texto and column B in the file, the block
                // gets A and then B, followed by the indexes and the SQL lines of both.
                acumulado += GetScriptCfgTabla(tabla, Texto, parte) +
                             GetScriptCfgTabla(tabla, complementarias, parte) + CRLF;
            }
        }
        // Each part above ends with an extra line break. Left in, those blank lines would end the
        // block after its columns, and its indexes and SQL lines would no longer be found.
        acumulado = ReemplazarTextoRepetido(CRLF + CRLF, CRLF, acumulado);
        // A blank line keeps the rebuilt blocks apart from the blocks that follow.
        texto = acumulado + CRLF + texto;
    }
    return texto;
}

QString ArchivosEstructura::GetTablasArchivoCfg(const QString &strArchivoCfg,
                                                const QString &Opciones)
{
    QStringList tablas;
    // Also serves as the record of tables already seen: the first annotated line decides both the
    // spelling and the annotation kept.
    QHash<QString, QString> anotaciones; // by the table's name folded to lower case
    for (const QString &linea : LineasDeTexto(strArchivoCfg)) {
        const QString anotacion = GetElementoLista(1, linea, QStringLiteral("|"));
        if (anotacion.isEmpty())
            continue;
        const QString tabla = GetElementoLista(0, linea, QStringLiteral("/"));
        const QString clave = tabla.toCaseFolded();
        if (anotaciones.contains(clave))
            continue;
        anotaciones.insert(clave, anotacion);
        tablas.append(tabla);
    }
    // Names are sorted before the annotations are added, so an annotation has no influence on the
    // order.
    tablas = LineasDeTexto(OrdenarLineas(TextoDeLineas(tablas)));
    if (Opciones.contains(QLatin1String("IncluirFecha"))) {
        for (QString &tabla : tablas)
            tabla += u'|' + anotaciones.value(tabla.toCaseFolded());
    }
    return TextoDeLineas(tablas);
}

// The standard main file also gives the paths of its two companions, so moving the structure
// folder moves all three.
QString ArchivosEstructura::GetArchivoCfgEstandar()
{
    const QString principal = GetArchivoDATABASETXT();
    return GetArchivoCfg(principal, estructuras::companero(principal, QStringLiteral(".ESP")),
                         estructuras::companero(principal, QStringLiteral(".VRT")));
}

QString ArchivosEstructura::GetTablasFromArchivoCfg(const QString &Opciones)
{
    // The option must be equal to the whole text, unlike the options searched with contains
    // elsewhere; any other value filters nothing.
    const bool excluirGenerales = Opciones == QLatin1String("ExcluirTablasBDGeneral");
    const bool soloGenerales = Opciones == QLatin1String("IncluirSoloTablasBDGeneral");
    QStringList tablas;
    for (const QString &linea : LineasDeTexto(GetTablasArchivoCfg(GetArchivoCfgEstandar(), {}))) {
        const QString tabla = GetElementoLista(0, linea, QStringLiteral("|"));
        const bool general = EsTablaBDGeneral(tabla);
        // With general tables excluded, a table of the general database is dropped; with only
        // those wanted, every other one is.
        if ((excluirGenerales && general) || (soloGenerales && !general))
            continue;
        tablas.append(tabla);
    }
    return TextoDeLineas(tablas);
}

// Gathers the wanted kinds one after another without blank lines, so the result reads as a single
// block of the table.
QString ArchivosEstructura::GetScriptCfgTabla(const QString &NombreTabla,
                                              const QString &strArchivoCfg, const QString &Opciones)
{
    // Words are trimmed and compared whole: "Campos, SQL" works, and "CamposUsuario" does not
    // bring in "Campos".
    QStringList palabras;
    for (const QString &palabra : Opciones.split(u','))
        palabras.append(palabra.trimmed());
    const bool todas = Opciones.trimmed().isEmpty();
    const auto quiere = [&](const char *parte) {
        return todas || palabras.contains(QLatin1String(parte));
    };
    QString lineas;
    if (quiere("Campos"))
        lineas += estructuras::lineasBloque(NombreTabla, strArchivoCfg, QStringLiteral("C"));
    // These lines come from the general database, not from strArchivoCfg, so blank options also
    // run a query when a session is installed.
    if (quiere("CamposUsuario"))
        lineas += TextoDeLineas(CamposUsuarioTabla(NombreTabla));
    if (quiere("Indices"))
        lineas += estructuras::lineasBloque(NombreTabla, strArchivoCfg, QStringLiteral("I"));
    if (quiere("SQL"))
        lineas += estructuras::lineasBloque(NombreTabla, strArchivoCfg, QStringLiteral("SQL"));
    return lineas;
}

QStringList ArchivosEstructura::CamposUsuarioTabla(const QString &NombreTabla)
{
    SesionEmpresa *sesion = SesionInstalada();
    if (!sesion || sesion->BaseGeneral().DatabaseName().isEmpty())
        return {};
    plat::sql::Result filas;
    try {
        // The table name is bound to the "?" rather than written into the statement. The column
        // order matters: the rows are read below by position, 0 to 3.
        filas = sesion->BaseGeneral().Conexion().execute(
            QStringLiteral("SELECT OrdenCampo, NombreCampo, TipoCampo, LongitudCampo "
                           "FROM CAMPOUSR WHERE NombreTabla = ? ORDER BY OrdenCampo"),
            {NombreTabla});
    } catch (const std::exception &error) {
        // A general database without CAMPOUSR is an ordinary case with no user fields; other
        // errors are reported before the abort, which itself is silent.
        if (EsErrorTablaNoExiste(error))
            return {};
        AvisarFalloSentencia(error,
                             QStringLiteral("Error. No es posible ejecutar la sentencia SQL. "
                                            "Motivo: ") +
                                 TextoDeError(error),
                             QString());
        throw plat::SilentAbort();
    }
    // Maps the type words stored in CAMPOUSR to the type names of definition lines. A word not
    // listed here gives an empty type, and its field is skipped.
    static const QHash<QString, QString> tipos = {
        {QStringLiteral("Alfanumerico"), QStringLiteral("ftString")},
        {QStringLiteral("Numerico"), QStringLiteral("ftFloat")},
        {QStringLiteral("Entero"), QStringLiteral("ftInteger")},
        {QStringLiteral("Fecha"), QStringLiteral("ftDateTime")},
        {QStringLiteral("Texto"), QStringLiteral("ftMemo")},
    };
    QStringList lineas;
    for (int fila = 0; fila < filas.rowCount(); ++fila) {
        const QString tipo = tipos.value(filas.value(fila, 2).toString());
        if (tipo.isEmpty())
            continue;
        // The name is the site's own text: the characters that would end its element or its line
        // ("/", "|" and line breaks) become blanks, so that it stays one name, which the check
        // of the definition then refuses, naming it.
        QString nombre = filas.value(fila, 1).toString();
        for (QChar &c : nombre) {
            if (c == u'/' || c == u'|' || c == u'\r' || c == u'\n')
                c = u' ';
        }
        // Order 5, name "Color", type "Alfanumerico" and length 20 give
        // "T/C/1005/Color/ftString/20/" for table T. The line has no annotation, so it never adds
        // its table to the table lists.
        lineas.append(NombreTabla + QStringLiteral("/C/") +
                      QString::number(filas.value(fila, 0).toInt() + 1000) + u'/' + nombre + u'/' +
                      tipo + u'/' + QString::number(filas.value(fila, 3).toInt()) + u'/');
    }
    return lineas;
}

QString ArchivosEstructura::GetCamposTablaFromArchivoCfg(const QString &NombreTabla,
                                                         const QString &Opciones)
{
    // Blank options ask for every kind of line, which is how the user fields get in; the index and
    // SQL lines are filtered out by the callee.
    return GetCamposTablaFromScript(
        NombreTabla, GetScriptCfgTabla(NombreTabla, GetArchivoCfgEstandar(), QString()), Opciones);
}

QString ArchivosEstructura::GetCamposTablaFromScript(const QString &NombreTabla,
                                                     const QString &Script, const QString &Opciones)
{
    const bool conTipo = Opciones.contains(QLatin1String("IncluirTipo"));
    QString campos;
    // Every line is checked by itself, so columns are taken from the whole script and not just
    // from the table's first block. Table names are compared with case.
    for (const QString &linea : LineasDeTexto(Script)) {
        if (ElementoDefinicion(linea, 0) != NombreTabla ||
            ElementoDefinicion(linea, 1) != QLatin1String("C")) {
            continue;
        }
        campos += ElementoDefinicion(linea, 3);
        if (conTipo)
            campos += u'/' + ElementoDefinicion(linea, 4);
        campos += CRLF;
    }
    return campos;
}

QString ArchivosEstructura::GetScriptCampo(const QString &NombreTabla, const QString &NombreCampo,
                                           const QString &Opciones)
{
    // The slashes on both sides make the name match a whole element: "Cod" does not find "Codigo".
    // The search covers the entire line, so an index line can match too, but column lines come
    // first in the script and win.
    const QString buscado = u'/' + NombreCampo + u'/';
    const QString lineas = GetScriptCfgTabla(NombreTabla, GetArchivoCfgEstandar(), QString());
    for (const QString &linea : LineasDeTexto(lineas)) {
        if (!linea.contains(buscado))
            continue;
        return Opciones.contains(QLatin1String("TipoCampo")) ? ElementoDefinicion(linea, 4) : linea;
    }
    return QString();
}
