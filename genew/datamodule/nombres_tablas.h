#pragma once

#include <QString>

class TOKTTable;
namespace plat {
class Component;
} // namespace plat

// Table and index names as SQL and the table component need them, this station's names for
// temporary work tables, the access-register purge and moving a form to another company.
//
// These are the routines of the general data module that need no instance of it (modulo_datos.h).
class DatosNombresTablas
{
public:
    // The name under which a table is written in SQL: "dbo." in front unless the name holds
    // "dbo." already or it is a temporary table kept in a folder (BaseDatosTablasTemporales).
    static QString NombreTablaReal(const QString &NombreTabla);
    // The bare name: the text after the last ".".
    static QString NombreTablaOriginal(const QString &NombreTabla);
    // The full name of an index of Tabla: the bare table name, "_" and Sufijo; "_Clave1" for the
    // primary key (Sufijo empty or "<Primary>"). Sufijo unchanged while the table is open on
    // an index without fields.
    static QString IndexNameReal(TOKTTable &Tabla, const QString &Sufijo);
    // Orders Tabla by its index Indice (a suffix); false, with the index unchanged, when the
    // table has no such index.
    static bool CambiarIndiceTabla(TOKTTable &Tabla, const QString &Indice);
    // This station's short name for a temporary table of Sender (a form or data module; any
    // other object is "Unknown") and instance NInstancia: "TEMP", the registration number in
    // NOMBTTEM of six digits, "_" and the owner's name, cut to 20 characters. The same station,
    // session, user, owner and instance always get the same name. Throws plat::DatabaseError
    // when the name cannot be registered.
    static QString NombreTablaTemporal(plat::Component *Sender, int NInstancia);
    // Deletes the access-register rows older than RegistroAccesoHorizonte weeks (none when 0).
    static void LimpiarHistorialRegistroAccesos();
    // Moves the queries and tables owned by Componente to company CodEmpresa's database and
    // opens the tables again; false, after a fatal message, when one cannot be opened.
    static bool CambiarBaseDatosForm(plat::Component &Componente, int CodEmpresa);
    // The column names of NombreTabla, one a line (the text of NombreCamposTabla). Condiciones
    // takes the options of NombreCamposTabla; "Sin Campos Memo" stands for "SinMemos".
    static QString ListaCamposTabla(const QString &NombreTabla,
                                    const QString &Condiciones = QString());
    // Readies a temporary table shared by the stations for this session's work: refreshed, this
    // session's old rows (IdSesion = SesionSQL) deleted, and the table restricted to them (its
    // first key field is IdSesion).
    static void InicializarDatosTemporales(TOKTTable &Tabla);
};
