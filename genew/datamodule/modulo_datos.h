#pragma once

#include "acceso_usuarios.h"
#include "buffer_sentencias.h"
#include "sentencias_sql.h"

#include "base/component.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TOKTDataSource;
class TOKTDBGrid;
class TOKTQuery;
class TOKTTable;
namespace plat {
class DataSet;
} // namespace plat

// The general data module: one instance for the life of a company's session, owned by the
// application object and named "ModuloDatos". It is freed and created again on a change of
// company, so nobody keeps a pointer to it: reach it through ModuloDatos().
//
// This class holds what needs the instance: its tables, caches and the operations on them. The
// module's routines that use nothing of it, which the services form runs while it starts, are
// classes of static members, one header per subject beside the file that defines them
// (sentencias_sql.h, nombres_tablas.h, posiciones_tabla.h, textos_idioma.h, ...). The sign-on
// and the access rights are a part of the module of their own (acceso_usuarios.h). A caller that
// needs no more of the instance than its access rights (Accesos()), its general parameters
// (parametros_generales.h), a user's setting written (configuracion_usuario.h), a currency's
// decimals or rate (monedas.h), or the module as an owner (instancia_modulo_datos.h) includes
// that header instead of this one.
class TModuloDatos : public QObject, public plat::Component, public AccesoUsuarios
{
    Q_OBJECT

public:
    // The one instance: throws plat::Error when one exists already.
    explicit TModuloDatos(plat::Component *owner);
    ~TModuloDatos() override;
    static TModuloDatos *Instancia() { return s_instancia; }

    // --- The buffered runner (sentencias_ado.cpp) -----------------------------------------------
    // While true every call of EjecutarSentenciaSQLBuffer uses its buffer.
    bool BufferActivado = false;
    // EjecutarSentenciaSQL answered from Buffer when BufferActivado is set or Opciones holds
    // "BufferActivado": a statement asked before of the same database with the same options
    // gives the text it gave then, without the database. Failures are not kept.
    ResultadoSentenciaSQL EjecutarSentenciaSQLBuffer(const QString &SentenciaSQL,
                                                     BufferSentenciasSQL &Buffer,
                                                     const QString &NombreDatabase,
                                                     const QString &Opciones = QString());

    // --- The command queue (contadores.cpp) -----------------------------------------------------
    // The operator code the module's creation reads; written into the commands it queues.
    QString CodigoOperario;
    // Queues a command in QMANAGER with the next free Id, this station's name, the signed-on
    // user and the module's operator, and the state "Encolado" ("Finalizado" when Parametros
    // holds "EstadoFinalizado"). Fecha empty is today; Hora empty or "Auto" is now, stored on the
    // zero date. Line breaks of the values are stored as "·". Gives the Id, or "Error" when it
    // could not be queued (said once, with the reason).
    QString InsertarComando(const QString &Comando, const QString &Funcion,
                            const QString &Parametros, const QString &Origen, const QString &Fecha,
                            const QString &Hora, const QString &IdInstanciaQM);

    // --- Row locks and server time (bloqueos_registro.cpp) --------------------------------------
    // Takes the lock named Funcion between stations: its LOCKTAB row, added when missing, is
    // held for this module until LockTableOFF, the module's end or the end of the process; no
    // other station can take it meanwhile. While a lock is held (of any name) nothing happens:
    // a module holds one lock at most. A station that asks for a lock held elsewhere waits for
    // it as long as a busy database is waited for (AjustesConexionSQL.busyTimeoutMs), then gets
    // the database's error; any failure reaches the caller.
    void LockTableON(const QString &Funcion);
    // Releases the lock held, if any; the LOCKTAB row stays.
    void LockTableOFF();

    // --- User settings (configuracion_usuario.cpp) ----------------------------------------------
    // How the settings are kept, and the readers that need no instance: configuracion_usuario.h.
    // Stores the setting (an empty Valor removes a Configuracion line). Only that setting
    // changes: another station's concurrent change to another setting of the row is kept. A
    // user who does not exist is not written; a failure is warned about. Usuario is reopened.
    void GrabarConfiguracionUsuario(const QString &CodUsuario, const QString &NombreVariable,
                                    const QString &Valor);
    // The same, with the new value computed from the stored one (in clear, empty when missing)
    // while the row is locked, so that a counter raised by two stations at once counts twice.
    // True when it was stored.
    bool ModificarConfiguracionUsuario(const QString &CodUsuario, const QString &NombreVariable,
                                       const std::function<QString(const QString &)> &Cambio);

    // --- Life cycle and general parameters (ciclo_modulo.cpp) -----------------------------------
    // The constructor runs ModuloDatosCreate and the destructor ModuloDatosDestroy.
    //
    // The creation: opens (creating them when missing) the general database's USUARIO, INCAPLIC
    // and EMPRESA; gives an empty USUARIO its first user, CodigoAdministradorInicial, named and
    // categorised "Administrador", who becomes the current user; and, unless the running
    // program is one of the suite's main programs and only while a company is active, stands
    // Empresa on it, opens PARAGENE and loads the numeric templates, the VAT and surcharge
    // rates and the base currency, opens the company's tables and reads the current user's
    // operator. Tables that cannot be opened are reported and the creation goes on. Last of
    // all ModuloDatosCreado is set.
    void ModuloDatosCreate();
    // Clears ModuloDatosCreado first, then empties the module's lists and caches.
    void ModuloDatosDestroy();
    // After a PARAGENE record is posted: the base currency's values again, from its
    // CodigoMonedaBase.
    void ParamGeneralesAfterPost(plat::DataSet &DataSet);
    // The calculated fields of the current PARAGENE record: OrganismoTributario (the demo one
    // under "TicketBAIDemo", else the company's, from the scrambled lines of
    // EMPRESA.Configuracion) and the "SI"/"NO" flags that follow from its text; TieneLOGSDH and
    // TieneLOGDuXA are read from the latest PARAFACT record.
    void ParamGeneralesCalcFields(plat::DataSet &DataSet);

    // The module's tables, owned by it: PARAGENE with its persistent and calculated fields, and
    // USUARIO, RESPDOC, INCAPLIC, EMPRESA, MONEDA, GRANTAB, GRANALIS and REGACCES; the two
    // tables without a name that the report preview exports through.
    TOKTTable *const ParamGenerales;
    TOKTTable *const Usuario;
    TOKTTable *const Responsabilidad;
    TOKTTable *const IncAplicacion;
    TOKTTable *const Empresa;
    TOKTDataSource *const DSEmpresa;
    TOKTTable *const Moneda;
    TOKTDataSource *const DSMoneda;
    TOKTTable *const GATablas;
    TOKTTable *const GAnalisis;
    TOKTTable *const RegistroAccesos;
    TOKTTable *const QR_Export_Table;
    TOKTTable *const QR_Export_LTable;
    TOKTDataSource *const DSQR_Export_Table;
    // The work query of some of the module's operations.
    TOKTQuery *const Query1;

    // Grids whose columns the user moved, each "form.grid"; a change waits while
    // HayQueEsperarALaListaRejillasCambiadas is set.
    QStringList ListaRejillasCambiadas;
    bool HayQueEsperarALaListaRejillasCambiadas = false;
    // Error lines collected while importing records.
    QStringList ListaErrores;
    // The general buffer of the pick-list validation.
    QStringList BufferGeneral;
    // VAT and equivalence-surcharge percentages: [0] is 0 (exempt), [1] to [5] are PARAGENE's
    // Iva1 to Iva5 and Recargo1 to Recargo5. Kept as they were while no company is active.
    std::array<double, 6> PorcentajeIVA{};
    std::array<double, 6> PorcentajeRgo{};
    // A multiple deletion is running.
    bool EsEliminacionMultiple = false;
    // The tax authority that replaces the company's under "TicketBAIDemo"; empty: none.
    QString OrganismoTributarioDemo;

    // --- Application incidents (incidencias.cpp) -------------------------------------------------
    // Records an incident in the general database's INCAPLIC (unless NivelCapturaIncidencias is
    // "Ninguno"): the next number, today's date and time, the user and company of the session,
    // Descripcion with what Sender tells of itself (name and class, parent, owner), Condiciones,
    // the program's file name, the sender's caption when it is a form and the platform. A
    // failure is warned about ("¡Imposible grabar la incidencia de la aplicación!"), never raised.
    void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones,
                                        QObject *Sender);

    // --- Currencies and amounts in words (monedas.cpp) ------------------------------------------
    // A currency of MONEDA looked up by its code through the module's table Moneda: its
    // decimals (0 when not found), rate (0), abbreviation and description (empty texts). A
    // MONEDA that cannot be read reaches the caller, never as "not found".
    int DecimalesMoneda(int CodigoMoneda);
    double CambioMoneda(int CodigoMoneda);
    QString AbreviaturaMoneda(int CodigoMoneda);
    QString DescripcionMoneda(int CodigoMoneda);
    // The decimals of prices: the digits after the point of the line "PlantillaNumerica2" of
    // PARAGENE's PlantillaNumericaExt when more than 2, else 2.
    int DecimalesPrecio();
    // Valor at the rate Cambio (0 counts as 1): multiplied, or divided when PARAGENE's
    // TipoCambioInvertido is "SI". Rounded to DecimalesMonedaBase decimals, or to the number
    // after "DecimalesMoneda=" (up to the next ",") in Opciones; "SinRedondeo" leaves it whole.
    double ValorAlCambio(double Valor, double Cambio, const QString &Opciones = QString());
    // Importe in Spanish words in capitals with the currency's name: "CIENTO VEINTIUN EUROS CON
    // CINCO CENTS". The name is MONEDA's description of CodigoMoneda, taken as the singular
    // ("Euro", "Dólar estadounidense", "Libra esterlina") and made plural for any whole part but
    // one; a currency without a description is the euro. "CENT" for one cent. A feminine name
    // (its first word ends in "A") keeps the feminine numbers: "DOSCIENTAS UNA LIBRAS". An
    // amount of a million millions or more, or no number, throws plat::ConversionError.
    QString ImporteEnLetrasConMoneda(double Importe, int CodigoMoneda);

    // --- Multiple deletion (edicion_registros.cpp) ---------------------------------------------
    // After two questions (and MensajeConfirmacion when not empty) deletes every record the
    // data set shows, one by one, with EsEliminacionMultiple set and the messages collected; a
    // record that refuses is passed over and the collected messages are offered at the end.
    // True when every deletion went through or the user declined.
    bool EliminacionMultipleRegistros(plat::DataSet &Tabla, const QString &MensajeConfirmacion);
    // The same for the records of a query's table within ranges the user gives (through the
    // replaceable ClausulaWHERETabla). Always false.
    bool EliminacionMultipleRegistros(TOKTQuery &Tabla);

    // --- Delimited text export and import of records (texto_registros.cpp) ----------------------
    // The file's rules are those of common/texto_delimitado.h with a final separator: a value
    // holding the separator, a quote, a stray line break or the line-break stand-in is enclosed
    // in quotes, so its columns never shift. The file is code page 1252 when every character
    // fits in it, else UTF-8 with a byte-order mark.
    //
    // Writes DataSetCab's records (each followed by its lines of DataSetLin, when given) to a
    // file, with the dialogs, questions and options of the suite's record export. The file is
    // replaced only once it is written whole.
    void ExportarRegistros(plat::DataSet &DataSetCab, plat::DataSet *DataSetLin,
                           const QString &NombreFicheroPorDefecto, const QString &Opciones);
    // Reads such a file back, inserting header and line records. The whole file is read and
    // checked first: a line with a missing or an extra column, a broken quote or bytes that are
    // not text is reported with its line number and nothing is imported. The records are then
    // written in one transaction: a record the database refuses is listed in ListaErrores and
    // the user asked once whether to go on; "NO" undoes every record of the import. ListaErrores
    // keeps the incidents of the last import (at most 1001, then "¡Hay demasiados errores!"),
    // offered to the user at its end. The answer
    // is the file read, or empty when nothing was read.
    QString ImportarRegistros(plat::DataSet &DataSetCab, plat::DataSet *DataSetLin,
                              const QString &NombreFicheroPorDefecto, const QString &Opciones);
    // The files last chosen in the export's and the import's dialogs.
    QString FicheroDialogoExportacion;
    QString FicheroDialogoImportacion;

    // --- Spreadsheet export of records (exportacion_excel.cpp) ----------------------------------
    // Writes DataSetCab's records (each followed by its title row and its lines of DataSetLin,
    // when given and open) to an .xlsx workbook, fields of Tag 999 left out. Opciones:
    // "SinDialogo" (the file is NombreFichero; no dialog, no question but the one about
    // replacing a file, no warning), "SinFormatoCampos" (titles without asking), "Silenciosa"
    // (no progress window). ".xlsx" is appended to a name that does not hold it; a name that is
    // empty or begins with "." exports nothing. The file appears only once it is written whole.
    // True when it was written.
    bool ExportarRegistrosAExcel(plat::DataSet &DataSetCab, plat::DataSet *DataSetLin,
                                 const QString &NombreFichero, const QString &Opciones);

    // --- Grid layouts (disposicion_rejillas.cpp) -----------------------------------------------
    // A grid's layout is kept under the key "form.grid" (the form's and the grid's component
    // names). Captions and names are written with "%", "=", ",", "|", "$" and line breaks
    // escaped as "%" and two hexadecimal digits, so every caption comes back whole.
    //
    // When the user moved the grid's columns since its layout was applied and agrees (default
    // "NO"), the layout goes to FILTRO (NombreTabla the key, Descripcion empty): the font line
    // and the columns' fields, widths and captions in order. FILTRO that cannot be opened ends
    // the caller's handler silently (plat::SilentAbort); a failure to write is warned about.
    void GuardarConfiguracionGrid(const QString &NombreForm, TOKTDBGrid &ElGrid);
    // Rebuilds the grid's columns from its stored layout, if any (columns the layout does not
    // name follow it; a field the data set no longer has is warned about and left out), and
    // makes the grid report column moves (GuardarRejillaCambiada). Failures are warned about.
    void AplicarConfiguracionGrid(const QString &NombreForm, TOKTDBGrid &ElGrid);
    // Deletes the stored layout: the form's own layout returns the next time it opens.
    void EliminarConfiguracionGrid(const QString &NombreForm, TOKTDBGrid &ElGrid);
    // The column-moved handler: Sender, a grid, is noted in ListaRejillasCambiadas.
    void GuardarRejillaCambiada(QObject *Sender, int FromIndex, int ToIndex);
    // Whether the key was noted as changed; it is no longer afterwards.
    bool ExtraerRejillaCambiada(const QString &Clave);

private:
    friend class DatosPosicionesTabla;

    // A question to the catalog about NombreTabla on the database Base: answered from the
    // module's buffer once the module is created, except for temporary tables.
    static ResultadoSentenciaSQL PreguntaCatalogo(const QString &Sentencia, const QString &Base,
                                                  const QString &NombreTabla);

    // The creation's parts (ciclo_modulo.cpp): the components as the module is designed, the
    // general parameters with the company's tables, and the base currency's values (those of
    // MONEDA's Codigo, or 0, 1 and empty texts when it has none).
    void DeclararComponentes();
    void CargarParametrosGenerales();
    void CargarMonedaBase(int Codigo);

    static TModuloDatos *s_instancia;
    // The answers to the catalog's questions of this module's life.
    BufferSentenciasSQL BufferDatabaseTXT;
    // Set at the end of the constructor and cleared at the start of the destructor: while it is
    // set the catalog's questions go through BufferDatabaseTXT.
    bool m_moduloCreado = false;
    // The lock of LockTableON while it is held; a child of the module, so it ends with it.
    QObject *m_bloqueoLOCKTAB = nullptr;
};

// The general data module; throws plat::FatalError when it does not exist.
TModuloDatos &ModuloDatos();
