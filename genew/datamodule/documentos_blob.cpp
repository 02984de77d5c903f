// Files kept with any record (BLOBTAB), the review document of a header record, the predefined
// texts of TEXTO and the settings kept in a record's Instrucciones.
//
// BLOBTAB's rows are named by the owner's plain table name, its key text and the object's
// identifier; every value reaches the statements bound. A stored file replaces the old object
// only once the new file has been read whole, in one transaction, so a file that cannot be read
// leaves the record's object as it was.
#include "documentos_blob.h"

#include "apertura_tablas.h"
#include "busquedas_registros.h"
#include "herramientas_documentos.h"
#include "nombres_tablas.h"
#include "posiciones_tabla.h"
#include "sentencias_sql.h"
#include "transacciones_registros.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/opciones.h"
#include "common/rutinas_maquina.h"
#include "common/servicios_aplicacion.h"
#include "data/query.h"
#include "data/table.h"
#include "herramientas_manejadores.h"

#include "base/clock.h"
#include "base/errors.h"
#include "base/presenter.h"
#include "base/regional.h"
#include "dataset/field.h"
#include "sql/identifiers.h"
#include "sql/sql_error.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>

#include <optional>

namespace documentos_blob {

// The three placeholders take the list built by claveObjeto, in that order: table, key,
// identifier. The reads and the deletes share this condition, and reemplazarObjeto inserts the
// same list as its first three columns, so a change of order here has to be made in those places
// too.
const QString kCondicion =
    QStringLiteral(" WHERE NombreTabla = ? AND ClaveTabla = ? AND IdObjeto = ?");

plat::sql::Connection &conexion()
{
    // The connection is asked for at each call and not kept. Inside runInTransaction the lambdas
    // use the connection handed to them instead of this one.
    return transacciones_registros::conexionEmpresa();
}

// Makes the company's BLOBTAB from the structure files when it lacks it.
void asegurarBLOBTAB()
{
    DatosSentencias::CreacionTablasSentenciaSQL(QStringLiteral("SELECT * FROM BLOBTAB"),
                                                QStringLiteral("Database"));
}

QVariantList claveObjeto(const QString &NombreTabla, const QString &ClaveTabla,
                         const QString &IdObjeto)
{
    // Writers and readers both build their key here, so the same conversion of the table name
    // applies on both sides. ClaveTabla and IdObjeto pass as received: a caller must spell them
    // alike when storing and when reading, or the row is not found.
    return {DatosNombresTablas::NombreTablaOriginal(NombreTabla), ClaveTabla, IdObjeto};
}

// The whole content of a file; throws plat::Error naming it when it cannot be read.
QByteArray leerArchivo(const QString &Path)
{
    QFile archivo(Path);
    // An empty path is refused before opening is tried, and ends in the same error as a file that
    // does not open.
    if (Path.isEmpty() || !archivo.open(QIODevice::ReadOnly)) {
        throw plat::Error(QStringLiteral("No se puede leer el archivo \"%1\". Motivo: %2")
                              .arg(Path, archivo.errorString()));
    }
    QByteArray datos = archivo.readAll();
    // When a read fails half way, readAll returns the bytes it had so far. Without this check a
    // truncated file would replace the stored object. A file that is simply empty passes, with
    // zero bytes.
    if (archivo.error() != QFileDevice::NoError) {
        throw plat::Error(QStringLiteral("No se puede leer el archivo \"%1\". Motivo: %2")
                              .arg(Path, archivo.errorString()));
    }
    return datos;
}

// Replaces the object with a new row, in one transaction.
void reemplazarObjeto(const QVariantList &Clave, const QString &TipoObjeto, const QString &Nombre,
                      const QString &Descripcion, const QByteArray &Datos)
{
    // The table is made before the transaction begins, so the delete and the insert inside it
    // already find it.
    asegurarBLOBTAB();
    // One reading of the clock serves both columns. Two readings around midnight could store the
    // old day with the new day's time.
    const plat::DateTime ahora = plat::now();
    plat::sql::runInTransaction(
        conexion(), transacciones_registros::unidadRegistros(), [&](plat::sql::Connection &c) {
            // Deleting first keeps a replaced object from leaving two rows under one key; for a
            // new object it matches nothing. If the insert then fails, the delete is undone with
            // it.
            c.execute(QStringLiteral("DELETE FROM BLOBTAB") + kCondicion, Clave);
            // The nine values follow the column list: the three of Clave, then type, name,
            // description, date, time and content.
            c.execute(
                QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, "
                               "TipoObjeto, Nombre, Descripcion, FechaCreacion, HoraCreacion, "
                               "Objeto) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                Clave + QVariantList{TipoObjeto, Nombre, Descripcion,
                                     QVariant::fromValue(ahora.datePart()),
                                     QVariant::fromValue(ahora.timePart()), Datos});
        });
}

// The extension a stored type gives its temporary file: 1 to 10 ASCII letters and digits, in
// lower case; empty for any other type, which then names no extension at all.
QString extensionSegura(const QString &TipoObjeto)
{
    static const QRegularExpression valida(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    // The result becomes part of a file name in escribirTemporal, so dots and folder separators
    // must not get through. "PDF" gives "pdf" and "Imagen" gives "imagen", while "tar.gz" and
    // "a/b" give an empty text.
    return valida.match(TipoObjeto).hasMatch() ? TipoObjeto.toLower() : QString();
}

// Types of content that run, or start a program, when the desktop opens them.
bool esContenidoEjecutable(const QMimeType &Tipo)
{
    static const QStringList ejecutables = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-php"),
        QStringLiteral("application/x-appimage"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-rpm"),
        QStringLiteral("application/x-executable-script"),
    };
    // A type that was not recognised counts as not executable.
    if (!Tipo.isValid())
        return false;
    for (const QString &nombre : ejecutables) {
        // The test is true for the listed type itself and for types derived from it, so a subtype
        // needs no entry of its own in the list.
        if (Tipo.inherits(nombre))
            return true;
    }
    return false;
}

// The object's type and bytes; nothing when the record has no such object. BaseDatos names
// the database whose BLOBTAB is read (empty: the company's).
std::optional<std::pair<QString, QByteArray>> leerObjeto(const QString &BaseDatos,
                                                         const QVariantList &Clave)
{
    // A table name cannot be bound, so the database name is joined to the statement's text: with
    // "EMPRESA2" the table read is "EMPRESA2.dbo.BLOBTAB". A caller passing a name must have
    // checked it first, as GetArchivoEnBLOBTAB does.
    const QString tabla = BaseDatos.isEmpty() ? QStringLiteral("BLOBTAB")
                                              : BaseDatos + QStringLiteral(".dbo.BLOBTAB");
    // Creation on demand is for the company's own table. Another database is only read, and its
    // lack of the table is dealt with in the catch below.
    if (BaseDatos.isEmpty())
        asegurarBLOBTAB();
    plat::sql::Result r;
    try {
        r = conexion().execute(
            QStringLiteral("SELECT TipoObjeto, Objeto FROM ") + tabla + kCondicion, Clave);
    } catch (const plat::sql::SqlError &error) {
        // Another database without BLOBTAB holds no object.
        if (BaseDatos.isEmpty() || error.kind() != plat::sql::SqlError::Kind::MissingTable)
            throw;
        return std::nullopt;
    }
    if (r.rowCount() == 0)
        return std::nullopt;
    // The type is trimmed because blanks around it would make extensionSegura refuse it: "doc "
    // would lose its extension. An object of zero bytes still returns a pair, which tells it apart
    // from a missing row.
    return std::make_pair(r.value(0, 0).toString().trimmed(), r.value(0, 1).toByteArray());
}

// Writes Datos to Path, replacing a file of that name; throws plat::Error when it cannot.
void escribirArchivo(const QString &Path, const QByteArray &Datos)
{
    // QSaveFile writes beside the target and takes its place at commit, so after a failed write
    // the previous file of that name is still whole.
    QSaveFile archivo(Path);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(Datos) != Datos.size() ||
        !archivo.commit()) {
        throw plat::Error(QStringLiteral("No se puede crear el archivo \"%1\". Motivo: %2")
                              .arg(Path, archivo.errorString()));
    }
}

// Writes Datos to a new file of the temporary folder, readable by its owner only, named
// "BLOB_", a random part and the extension; its path.
QString escribirTemporal(const QByteArray &Datos, const QString &Extension)
{
    // The folder is joined without a separator, so its text has to end in one. The X characters
    // are replaced by the random part, and the extension goes after them so that the desktop can
    // choose a program by it.
    QString plantilla = CarpetaTemporalEfectiva() + QStringLiteral("BLOB_XXXXXXXX");
    if (!Extension.isEmpty())
        plantilla += u'.' + Extension;
    QTemporaryFile archivo(plantilla);
    // The file must outlive this object, whose destructor would otherwise delete it. From here on
    // its removal is the caller's task.
    archivo.setAutoRemove(false);
    // The flush brings out write errors that would otherwise stay hidden in the buffer until the
    // file is closed.
    if (!archivo.open() || archivo.write(Datos) != Datos.size() || !archivo.flush()) {
        // The reason is copied before the removal, which can change the error the file object
        // holds.
        const QString motivo = archivo.errorString();
        archivo.remove();
        throw plat::Error(QStringLiteral("No se puede crear el archivo temporal en \"%1\". "
                                         "Motivo: %2")
                              .arg(CarpetaTemporalEfectiva(), motivo));
    }
    return archivo.fileName();
}

// The owner table of a data set's records: a table's name, a query's first table.
QString tablaDeDataSet(const plat::DataSet &Tabla)
{
    // A data set that is neither a table nor a query gets an empty name, and the photo method that
    // asks for it then does nothing.
    if (const auto *tabla = dynamic_cast<const TOKTTable *>(&Tabla))
        return tabla->TableName();
    if (dynamic_cast<const TOKTQuery *>(&Tabla))
        return GetTablaSentenciaSQL(Tabla.SQL());
    return QString();
}

// A value as the review document's data text shows it.
QString textoCampoDocumento(const plat::Field &Campo)
{
    using plat::FieldType;
    const QVariant valor = Campo.Value();
    switch (Campo.DataType()) {
    case FieldType::Float: {
        const double numero = valor.toDouble();
        // A zero amount is left blank in the document instead of showing as a figure. Types that
        // reach the default branch do not get this treatment.
        return numero == 0 ? QString()
                           : plat::regional::formatFloat(QStringLiteral("#,###.##"), numero);
    }
    case FieldType::DateTime: {
        // A null date is treated as day 0, and day 0 is written as an empty text, so the document
        // shows no date from the start of the calendar count.
        const double dias = Campo.IsNull() ? 0 : Campo.AsFloat();
        return dias == 0 ? QString() : plat::regional::dateTimeToStr(plat::DateTime(dias));
    }
    default:
        return Campo.AsString();
    }
}

// The selected TEXTO row's column for a code ("" when none).
QString columnaTexto(const QString &Columna, const QString &Codigo)
{
    const plat::sql::Result r = conexion().execute(
        QStringLiteral("SELECT ") + Columna + QStringLiteral(" FROM TEXTO WHERE Codigo = ?"),
        {Codigo});
    return r.rowCount() ? r.value(0, 0).toString() : QString();
}

// The table named for Instrucciones, when it is a plain name of a table the company's database
// has; empty otherwise.
QString tablaInstrucciones(const QString &NombreTabla)
{
    const QString tabla = DatosNombresTablas::NombreTablaOriginal(NombreTabla);
    // The name ends up inside the text of a SELECT and an UPDATE, where it cannot be bound, so its
    // form is checked before the database is asked for the table.
    if (!plat::sql::isPlainIdentifier(tabla) || !DatosBusquedas::ExisteTabla(tabla))
        return QString();
    return tabla;
}

QString condicionInstrucciones(const QString &Tabla)
{
    // PERSONAL is keyed by CodigoOperario and the other tables by Codigo. The comparison ignores
    // case, so "Personal" takes the first branch as well.
    return Tabla.compare(QLatin1String("PERSONAL"), Qt::CaseInsensitive) == 0
               ? QStringLiteral(" WHERE CodigoOperario = ?")
               : QStringLiteral(" WHERE Codigo = ?");
}

// The key of Instrucciones as the value it stands for: a text key comes quoted (its quotes
// doubled inside), as the callers wrote it for the statement; any other key must be a whole
// number. Null for a key that is neither, which then finds no record.
QVariant claveInstrucciones(const QString &ClaveTabla)
{
    const QString clave = ClaveTabla.trimmed();
    // The length is checked because a lone quote both starts and ends with a quote, yet encloses
    // nothing.
    if (clave.size() >= 2 && clave.startsWith(u'\'') && clave.endsWith(u'\'')) {
        QString texto = clave.mid(1, clave.size() - 2);
        // A single quote standing alone inside the text means that the key was not written as a
        // proper literal, so it is refused: 'A'B' gives null.
        if (texto.contains(QRegularExpression(QStringLiteral("(^|[^'])'([^']|$)"))))
            return QVariant();
        // The value is bound and not pasted into the statement, so the doubled quotes go back to
        // one: the key 'L''A1' becomes L'A1.
        texto.replace(QLatin1String("''"), QLatin1String("'"));
        return texto;
    }
    // The number is bound as an integer and not as text: the key 12, without quotes, searches for
    // the number 12.
    if (const std::optional<qint64> numero = EnteroSQL(clave))
        return *numero;
    return QVariant();
}

} // namespace documentos_blob

using namespace documentos_blob;

// Stores a file as the record's object and returns true; failures come out as exceptions, not as
// false. The file is read before the database is touched.
bool DatosDocumentosBlob::SetArchivoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                              const QString &IdObjeto, const QString &TipoObjeto,
                                              const QString &PathArchivo, const QString &Nombre,
                                              const QString &Descripcion)
{
    const QByteArray datos = leerArchivo(PathArchivo);
    reemplazarObjeto(claveObjeto(NombreTabla, ClaveTabla, IdObjeto), TipoObjeto, Nombre,
                     Descripcion, datos);
    return true;
}

// An empty result means either that there is no such object or that its type is blank. The content
// is not fetched, so AbrirArchivoEnBLOBTAB can refuse a type before writing anything to disk.
QString DatosDocumentosBlob::GetTipoObjetoEnBLOBTAB(const QString &NombreTabla,
                                                    const QString &ClaveTabla,
                                                    const QString &IdObjeto)
{
    asegurarBLOBTAB();
    const plat::sql::Result r =
        conexion().execute(QStringLiteral("SELECT TipoObjeto FROM BLOBTAB") + kCondicion,
                           claveObjeto(NombreTabla, ClaveTabla, IdObjeto));
    return r.rowCount() ? r.value(0, 0).toString().trimmed() : QString();
}

// Copies the object to a file and returns its path, or an empty text when there is no object.
// Without a default path the file is a new temporary one that the caller has to remove; with one,
// the file of that name is replaced.
QString DatosDocumentosBlob::GetArchivoEnBLOBTAB(const QString &NombreTabla,
                                                 const QString &ClaveTabla, const QString &IdObjeto,
                                                 const QString &PathArchivoPorDefecto)
{
    QString tabla = NombreTabla;
    QString base;
    // The prefix is split at ".dbo.", five characters long: for "EMPRESA2.dbo.CLIENTE" the
    // position is 8, the database is "EMPRESA2" and the table starts at 13, "CLIENTE". A name
    // without it leaves the database empty, which means the company's.
    if (const qsizetype punto = NombreTabla.indexOf(QLatin1String(".dbo."), 0, Qt::CaseInsensitive);
        punto >= 0) {
        base = NombreTabla.left(punto);
        tabla = NombreTabla.mid(punto + 5);
        // Only a plain name of a database that exists is read; any other prefix names none.
        if (!plat::sql::isPlainIdentifier(base) || !conexion().catalogExists(base))
            return QString();
    }
    const auto objeto = leerObjeto(base, claveObjeto(tabla, ClaveTabla, IdObjeto));
    if (!objeto)
        return QString();
    if (!PathArchivoPorDefecto.isEmpty()) {
        escribirArchivo(PathArchivoPorDefecto, objeto->second);
        return PathArchivoPorDefecto;
    }
    return escribirTemporal(objeto->second, extensionSegura(objeto->first));
}

// Judges by the type's name alone, without looking at the content; AbrirArchivoEnBLOBTAB adds that
// second test.
bool DatosDocumentosBlob::EsTipoEjecutable(const QString &TipoObjeto)
{
    static const QStringList tipos = {
        QStringLiteral("exe"),      QStringLiteral("com"),     QStringLiteral("bat"),
        QStringLiteral("cmd"),      QStringLiteral("msi"),     QStringLiteral("msp"),
        QStringLiteral("scr"),      QStringLiteral("pif"),     QStringLiteral("cpl"),
        QStringLiteral("dll"),      QStringLiteral("vbs"),     QStringLiteral("vbe"),
        QStringLiteral("js"),       QStringLiteral("jse"),     QStringLiteral("wsf"),
        QStringLiteral("wsh"),      QStringLiteral("ps1"),     QStringLiteral("psm1"),
        QStringLiteral("hta"),      QStringLiteral("lnk"),     QStringLiteral("url"),
        QStringLiteral("reg"),      QStringLiteral("inf"),     QStringLiteral("jar"),
        QStringLiteral("desktop"),  QStringLiteral("sh"),      QStringLiteral("bash"),
        QStringLiteral("csh"),      QStringLiteral("ksh"),     QStringLiteral("zsh"),
        QStringLiteral("fish"),     QStringLiteral("py"),      QStringLiteral("pyw"),
        QStringLiteral("pl"),       QStringLiteral("rb"),      QStringLiteral("php"),
        QStringLiteral("run"),      QStringLiteral("bin"),     QStringLiteral("so"),
        QStringLiteral("appimage"), QStringLiteral("deb"),     QStringLiteral("rpm"),
        QStringLiteral("apk"),      QStringLiteral("command"), QStringLiteral("app"),
        QStringLiteral("elf"),      QStringLiteral("out"),     QStringLiteral("msc"),
    };
    // Blanks go first and then the leading dots, so " .EXE" and "..exe" are compared as "EXE" and
    // "exe", and the comparison ignores case.
    QString tipo = TipoObjeto.trimmed();
    while (tipo.startsWith(u'.'))
        tipo.remove(0, 1);
    return tipos.contains(tipo, Qt::CaseInsensitive);
}

// Applies its tests in order of cost: the stored type first, then, with the object written to a
// temporary file, its content and its extension. Returns false without a message when the record
// has no object.
bool DatosDocumentosBlob::AbrirArchivoEnBLOBTAB(const QString &NombreTabla,
                                                const QString &ClaveTabla, const QString &IdObjeto)
{
    const QString tipo = GetTipoObjetoEnBLOBTAB(NombreTabla, ClaveTabla, IdObjeto);
    if (EsTipoEjecutable(tipo)) {
        MensajeAviso(QStringLiteral("El archivo guardado es de tipo \"%1\", un programa o una "
                                    "orden que se ejecutaría al abrirlo: no se abre.")
                         .arg(tipo));
        return false;
    }
    const QString archivo = GetArchivoEnBLOBTAB(NombreTabla, ClaveTabla, IdObjeto, QString());
    if (archivo.isEmpty())
        return false;
    // The content decides too: a program stored under an innocent type is not opened either.
    const QMimeDatabase tipos;
    // Both matches are needed: a script can look like plain text by its content and be known just
    // by its extension, while a program stored as "doc" shows itself by its content.
    if (esContenidoEjecutable(tipos.mimeTypeForFile(archivo, QMimeDatabase::MatchContent)) ||
        esContenidoEjecutable(tipos.mimeTypeForFile(archivo, QMimeDatabase::MatchExtension))) {
        // Nobody will open this copy, so it is removed at once.
        QFile::remove(archivo);
        MensajeAviso(QStringLiteral("El archivo guardado contiene un programa o una orden que se "
                                    "ejecutaría al abrirlo: no se abre."));
        return false;
    }
    // With no opener installed the result is false. The temporary file is not removed here, since
    // the program that was started may still be reading it.
    const auto &abrir = HerramientasDocumentos().AbrirDireccion;
    return abrir && abrir(QUrl::fromLocalFile(archivo));
}

// Stores the picture in Path as the record's "Foto" object, or deletes that object when Path is
// empty. Foto is optional and is merely brought in line with what was stored; it is not the source
// of the data.
void DatosDocumentosBlob::SetFotoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                           QImage *Foto, const QString &Path)
{
    if (NombreTabla.isEmpty())
        return;
    const QVariantList clave = claveObjeto(NombreTabla, ClaveTabla, QStringLiteral("Foto"));
    if (Path.isEmpty()) {
        asegurarBLOBTAB();
        plat::sql::runInTransaction(
            conexion(), transacciones_registros::unidadRegistros(), [&](plat::sql::Connection &c) {
                c.execute(QStringLiteral("DELETE FROM BLOBTAB") + kCondicion, clave);
            });
        // The caller's picture is emptied after the transaction, so a failed delete leaves it
        // showing what is still stored.
        if (Foto)
            *Foto = QImage();
        return;
    }
    const QByteArray datos = leerArchivo(Path);
    reemplazarObjeto(clave, QStringLiteral("Imagen"), QString(), QString(), datos);
    // The file's bytes are stored as they are, without checking that they form a picture. If they
    // cannot be decoded, the row stays and Foto becomes a null image.
    if (Foto)
        *Foto = QImage::fromData(datos);
}

// Works out the table and the key from the data set's current record and leaves the rest to the
// other overload.
void DatosDocumentosBlob::SetFotoEnBLOBTAB(plat::DataSet &Tabla, QImage *Foto, const QString &Path)
{
    const QString nombre = tablaDeDataSet(Tabla);
    if (nombre.isEmpty())
        return;
    QStringList valores;
    for (const QString &campo : DatosPosicionesTabla::NombreCamposIndice(
                                    DatosNombresTablas::NombreTablaOriginal(nombre), QString())
                                    .split(u';', Qt::SkipEmptyParts)) {
        // A field the data set lacks adds an empty value instead of being skipped, so the
        // remaining values keep their place. With the index "Codigo;Linea" and the values A1 and
        // 3, the key is "A1|3"; readers must build the same text.
        const plat::Field *f = Tabla.FindField(campo.trimmed());
        valores.append(f ? f->AsString() : QString());
    }
    SetFotoEnBLOBTAB(nombre, valores.join(u'|'), Foto, Path);
}

void DatosDocumentosBlob::GetFotoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                           const QString &IdObjeto, QImage &Imagen)
{
    // The image is cleared first, so a missing object or a format not accepted below leaves a null
    // image and not the previous record's picture.
    Imagen = QImage();
    const QString archivo = GetArchivoEnBLOBTAB(NombreTabla, ClaveTabla, IdObjeto, QString());
    if (archivo.isEmpty())
        return;
    // The picture's format is found from its content: BMP, JPEG or PNG.
    QImageReader lector(archivo);
    const QByteArray formato = lector.format();
    if (formato == "bmp" || formato == "jpeg" || formato == "png")
        Imagen = lector.read();
    // The copy was made just for this reading and is removed whether or not the picture was
    // accepted.
    QFile::remove(archivo);
}

// Builds the text handed to the word processor: one "field=value" line per header field, then one
// "Linea=" line per record of TablaLineas, such as "Linea=Codigo=A1|Cantidad=2|". TablaLineas may
// be null or closed, and then just the header is written.
QString DatosDocumentosBlob::DatosDocumentoWord(TOKTTable &TablaCabecera, TOKTTable *TablaLineas)
{
    QString datos;
    for (int i = 0; i < TablaCabecera.FieldCount(); ++i) {
        const plat::Field &campo = *TablaCabecera.Fields(i);
        datos += campo.FieldName() + u'=' + textoCampoDocumento(campo) + QStringLiteral("\r\n");
    }
    if (TablaLineas && TablaLineas->Active()) {
        // The loop moves the cursor of the caller's own table, so its position is noted here and
        // put back afterwards.
        const QByteArray posicion = TablaLineas->GetBookmark();
        for (TablaLineas->First(); !TablaLineas->Eof(); TablaLineas->Next()) {
            QString linea = QStringLiteral("Linea=");
            for (int i = 0; i < TablaLineas->FieldCount(); ++i) {
                const plat::Field &campo = *TablaLineas->Fields(i);
                QString valor = textoCampoDocumento(campo);
                // A line break inside a value would cut the record's line in two, so it becomes a
                // middle dot. The CR LF pair is replaced before the single characters; in the
                // other order each pair would leave two dots.
                valor.replace(QLatin1String("\r\n"), QString(QChar(0x00B7)));
                valor.replace(u'\r', QChar(0x00B7));
                valor.replace(u'\n', QChar(0x00B7));
                linea += campo.FieldName() + u'=' + valor + u'|';
            }
            datos += linea + QStringLiteral("\r\n");
        }
        if (!posicion.isEmpty())
            TablaLineas->GotoBookmark(posicion);
    }
    return datos;
}

// Takes the stored document, or a new one made from a template, has it edited as a temporary file
// and stores the result. The availability of an editor is checked first, so the user is not asked
// for a template that could not be opened.
void DatosDocumentosBlob::CreacionRevisionDocumentoWord(TOKTTable &TablaCabecera,
                                                        TOKTTable *TablaLineas)
{
    const auto &abrirWord = HerramientasDocumentos().AbrirDocumentoWord;
    if (!abrirWord) {
        MensajeAviso(QStringLiteral("La edición de documentos Word no está disponible en este "
                                    "equipo: no hay un procesador de textos instalado para ello."));
        return;
    }
    if (TablaCabecera.FieldCount() == 0)
        return;
    const QString tabla = TablaCabecera.TableName();
    // The first field's text alone is the key, both for reading the document and for storing it
    // again.
    const QString clave = TablaCabecera.Fields(0)->AsString();
    const QString id = QStringLiteral("DocumentoWord");
    QString documento = GetArchivoEnBLOBTAB(tabla, clave, id, QString());
    QString datos;
    if (documento.isEmpty()) {
        QString respuesta;
        MensajePregunta(QStringLiteral("No existe un documento Word adjunto. ¿Desea adjuntar uno "
                                       "nuevo ahora a partir de una plantilla?"),
                        QStringLiteral("NO"), respuesta);
        // Any answer other than "SI" ends here, before a temporary file exists, so nothing has to
        // be removed.
        if (respuesta != QLatin1String("SI"))
            return;
        QFileDialog dialogo(nullptr, QStringLiteral("Buscar una plantilla de Word"));
        dialogo.setNameFilters({QStringLiteral("Archivos de Word 97-2003 (*.doc)"),
                                QStringLiteral("Archivos de Word 2007 (*.docx)")});
        dialogo.setFileMode(QFileDialog::ExistingFile);
        if (plat::presenter().execModal(dialogo) != QDialog::Accepted ||
            dialogo.selectedFiles().isEmpty())
            return;
        const QString plantilla = dialogo.selectedFiles().constFirst();
        const bool docx = plantilla.toUpper().contains(QLatin1String(".DOCX"));
        // The edit works on a temporary copy, so the template itself keeps its content.
        documento = escribirTemporal(leerArchivo(plantilla),
                                     docx ? QStringLiteral("DOCX") : QStringLiteral("DOC"));
        // The record's data is gathered just for a new document. An existing one is opened with an
        // empty data text.
        datos = DatosDocumentoWord(TablaCabecera, TablaLineas);
    }
    DatosAperturaTablas::MensajeProgreso(QStringLiteral("ON"),
                                         QStringLiteral("Apertura de documento Word"),
                                         QStringLiteral("Abriendo documento..."));
    try {
        // The file is read back as soon as this call returns, so the editor behind it has to
        // return after the user has finished and saved, not when the window appears.
        abrirWord(documento, datos);
        SetArchivoEnBLOBTAB(tabla, clave, id, QStringLiteral("DOC"), documento, QString(),
                            QString());
    } catch (...) {
        // Without this branch an error while editing or storing would leave the temporary file
        // behind and the progress message on screen. The error then goes on to the caller.
        QFile::remove(documento);
        DatosAperturaTablas::MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
        throw;
    }
    QFile::remove(documento);
    DatosAperturaTablas::MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
}

// Turns the "field=value" lines of the filled form into text: "Nombre=Ana" becomes "Nombre: Ana".
// Just the first "=" of a line is changed, so "A=b=c" gives "A: b=c".
QString DatosDocumentosBlob::TextoPlantillaRellena(const QString &Respuesta)
{
    QString resultado;
    QString texto = Respuesta;
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lineas = texto.split(u'\n');
    // Empty lines at the end are dropped before the loop, which adds a line break after each line
    // and would turn them into blank lines of the text.
    while (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    for (QString linea : std::as_const(lineas)) {
        // A line holding just "=" has neither name nor value and becomes a blank line instead of
        // ": ".
        if (linea == QLatin1String("="))
            linea.clear();
        else if (const qsizetype igual = linea.indexOf(u'='); igual >= 0)
            linea.replace(igual, 1, QStringLiteral(": "));
        resultado += linea + QStringLiteral("\r\n");
    }
    return resultado;
}

// Returns the text of a code, filling it in through a form when it is a template. If the code
// gives no text, the user picks another from a search and that one is read in the same way.
QString DatosDocumentosBlob::GetTextoFromTEXTO(const QString &Codigo)
{
    DatosSentencias::CreacionTablasSentenciaSQL(QStringLiteral("SELECT * FROM TEXTO"),
                                                QStringLiteral("Database"));
    QString codigo = Codigo;
    // The lambda holds codigo by reference, so assigning the chosen code further down makes the
    // second call read the new row. No value means that there is no text and a search is due; an
    // empty text is a final answer and starts no search.
    auto leer = [&]() -> std::optional<QString> {
        if (codigo.isEmpty())
            return std::nullopt;
        const plat::sql::Result r = conexion().execute(
            QStringLiteral("SELECT Texto, Tipo, Descripcion FROM TEXTO WHERE Codigo = ?"),
            {codigo});
        if (r.rowCount() == 0 || r.value(0, 0).toString().isEmpty())
            return std::nullopt;
        const QString texto = r.value(0, 0).toString();
        if (r.value(0, 1).toString().trimmed() != QLatin1String("Plantilla"))
            return texto;
        // A template: a field per line, named by the text before its ":".
        QString definicion;
        QString plantilla = texto;
        plantilla.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // The template "Nombre:" and "Fecha:" on two lines gives
        // "Nombre,ftString,100;Fecha,ftString,100;". Blank lines of the template give no field.
        for (const QString &linea : plantilla.split(u'\n', Qt::SkipEmptyParts))
            definicion += linea.section(u':', 0, 0) + QStringLiteral(",ftString,100;");
        const auto &dialogo = HerramientasDocumentos().MantenimientoRegistro;
        if (!dialogo)
            return QString();
        const QString parametros = QStringLiteral("Titulo=") + r.value(0, 2).toString() +
                                   QStringLiteral("\r\nDefinicionCampos=") + definicion +
                                   QStringLiteral("\r\nOpciones=RespetarNombresCampos\r\n");
        return TextoPlantillaRellena(dialogo(parametros, QString()));
    };
    if (auto texto = leer())
        return *texto;
    const auto &buscar = HerramientasManejadores().BuscarDatos;
    if (!buscar)
        return QString();
    const QVariant elegido = buscar(QStringLiteral("TEXTO"), QStringLiteral("Posicion=") + Codigo);
    if (elegido.isNull())
        return QString();
    // The search may return a list of key values or a single one; the code is the first of the
    // list. An empty list gives an empty code, which leer treats as no text.
    codigo = elegido.typeId() == QMetaType::QVariantList ? elegido.toList().value(0).toString()
                                                         : elegido.toString();
    return leer().value_or(QString());
}

// Reads one setting from the record's Instrucciones. An unknown table, a key that cannot be read
// and a missing record all give an empty text, so the caller cannot tell them from an unset value.
QString DatosDocumentosBlob::GetValorInstruccionTabla(const QString &NombreTabla,
                                                      const QString &ClaveTabla,
                                                      const QString &NombreCampo)
{
    const QString tabla = tablaInstrucciones(NombreTabla);
    const QVariant clave = claveInstrucciones(ClaveTabla);
    if (tabla.isEmpty() || clave.isNull())
        return QString();
    const plat::sql::Result r = conexion().execute(QStringLiteral("SELECT Instrucciones FROM ") +
                                                       tabla + condicionInstrucciones(tabla),
                                                   {clave});
    return r.rowCount() ? GetValorOpcion(NombreCampo, r.value(0, 0).toString()) : QString();
}

// Changes one setting and writes the whole Instrucciones text back. An unknown table or a key that
// cannot be read ends without a message.
void DatosDocumentosBlob::SetValorInstruccionTabla(const QString &NombreTabla,
                                                   const QString &ClaveTabla,
                                                   const QString &NombreCampo, const QString &Valor)
{
    const QString tabla = tablaInstrucciones(NombreTabla);
    const QVariant clave = claveInstrucciones(ClaveTabla);
    if (tabla.isEmpty() || clave.isNull())
        return;
    plat::sql::runInTransaction(
        conexion(), transacciones_registros::unidadRegistros(), [&](plat::sql::Connection &c) {
            // The text is read inside the same transaction that writes it, because the new text is
            // built from the old one and the record's other settings travel with it.
            const plat::sql::Result r = c.execute(QStringLiteral("SELECT Instrucciones FROM ") +
                                                      tabla + condicionInstrucciones(tabla),
                                                  {clave});
            QString texto = r.rowCount() ? r.value(0, 0).toString() : QString();
            SetValorOpcion(NombreCampo, Valor, texto);
            // The values are bound in the order of the placeholders, the text and then the key. If
            // the record does not exist, the update matches no row and none is created.
            c.execute(QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET Instrucciones = ?") +
                          condicionInstrucciones(tabla),
                      {texto, clave});
        });
}
