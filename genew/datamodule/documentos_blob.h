#pragma once

#include <QString>

class QImage;
class TOKTTable;
namespace plat {
class DataSet;
} // namespace plat

// Files kept with any record (BLOBTAB), the review document of a header record, the predefined
// texts of TEXTO and the settings kept in a record's Instrucciones.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosDocumentosBlob
{
public:
    // Stored objects (BLOBTAB, company database): one object per record (plain table name,
    // key text) and IdObjeto. Values are bound, never written into statements.
    //
    // Stores the file as the object: the file is read first, and the old object is replaced in
    // one transaction, so a file that cannot be read throws plat::Error and keeps what was
    // stored. Always true otherwise; a database failure reaches the caller.
    static bool SetArchivoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                    const QString &IdObjeto, const QString &TipoObjeto,
                                    const QString &PathArchivo, const QString &Nombre,
                                    const QString &Descripcion);
    // The object's TipoObjeto; empty when there is none.
    static QString GetTipoObjetoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                          const QString &IdObjeto);
    // Writes the object to PathArchivoPorDefecto, or to a new file of the temporary folder named
    // "BLOB_" and a random part, with "." and the type in lower case as its extension when the
    // type is 1 to 10 ASCII letters and digits (no extension otherwise); the file is the
    // caller's. Its path; empty when there is no object. NombreTabla "BASE.dbo.TABLE" reads
    // BASE's BLOBTAB for TABLE, only when BASE is a plain name of an existing database (any
    // other prefix finds nothing). A file that cannot be written throws plat::Error.
    static QString GetArchivoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                       const QString &IdObjeto,
                                       const QString &PathArchivoPorDefecto);
    // Reads the object back and opens it with the desktop's program. An object whose type names
    // a program or script (see EsTipoEjecutable) is never opened: the user is told and the
    // answer is false, as when there is no object.
    static bool AbrirArchivoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                      const QString &IdObjeto);
    // Whether a type (or extension) names something that runs when opened: programs, scripts,
    // desktop entries, installers, shortcuts. Compared without regard to case.
    static bool EsTipoEjecutable(const QString &TipoObjeto);
    // The record's photo (IdObjeto "Foto", type "Imagen"): replaced by the file at Path, or
    // removed when Path is empty; Foto (may be null) shows the new picture. SetFotoEnBLOBTAB of a
    // data set builds the key from its current record's key fields ("|"); a data set that is
    // not a table or query, or whose table is unknown, changes nothing.
    static void SetFotoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                 QImage *Foto, const QString &Path);
    static void SetFotoEnBLOBTAB(plat::DataSet &Tabla, QImage *Foto, const QString &Path);
    // The stored picture (BMP, JPEG or PNG) in Imagen; an empty image when there is none or it
    // is no picture. The temporary file is deleted.
    static void GetFotoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                 const QString &IdObjeto, QImage &Imagen);
    // The review document of the header's current record (IdObjeto "DocumentoWord"), opened
    // through the word processor (HerramientasDocumentos().AbrirDocumentoWord) and stored again.
    // Without a word processor the user is told it is not available and nothing changes.
    static void CreacionRevisionDocumentoWord(TOKTTable &TablaCabecera, TOKTTable *TablaLineas);
    // The data text that fills a new review document: "field=value" lines of the header and
    // "Linea=" lines of the lines' rows (see documentos_blob.cpp).
    static QString DatosDocumentoWord(TOKTTable &TablaCabecera, TOKTTable *TablaLineas);

    // Predefined texts (TEXTO): the text of a code; a "Plantilla" is filled in by the user in the
    // record dialog, a line per label. An unknown or empty code opens the search over TEXTO.
    static QString GetTextoFromTEXTO(const QString &Codigo);
    // A filled template from the record dialog's answer: each "name=value" line as "name: value"
    // ("=" alone an empty line), each ended by CR LF.
    static QString TextoPlantillaRellena(const QString &Respuesta);

    // One setting of a record's Instrucciones ("name=value" lines): the record is found by
    // CodigoOperario in PERSONAL and by Codigo elsewhere, its key bound as a value. A table that
    // is not a plain name of the company's database gives empty / changes nothing.
    static QString GetValorInstruccionTabla(const QString &NombreTabla, const QString &ClaveTabla,
                                            const QString &NombreCampo);
    static void SetValorInstruccionTabla(const QString &NombreTabla, const QString &ClaveTabla,
                                         const QString &NombreCampo, const QString &Valor);
};
