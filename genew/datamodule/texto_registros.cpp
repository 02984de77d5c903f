// Delimited text export and import of records: header records, each optionally followed by its
// line records, one record a line.

#include "dialogo_archivo_texto.h"
#include "modulo_datos.h"

#include "transacciones_registros.h"

#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/texto_delimitado.h"
#include "data/table.h"

#include "base/datetime.h"
#include "base/presenter.h"
#include "base/wait_cursor.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "sql/connection.h"
#include "sql/transaction.h"

#include <QFile>
#include <QFileDialog>
#include <QSaveFile>

#include <algorithm>
#include <memory>
#include <vector>

namespace texto_registros {

// These prefixes mark the optional definition rows at the top of a file. The export glues the
// prefix to the first field name and the import strips it again, so both sides must use the same
// text: "CamposCabecera=Serie|Numero|0|Fecha|" gives the names Serie, Numero, 0 and Fecha.
const QString kCamposCabecera = QStringLiteral("CamposCabecera=");
const QString kCamposLinea = QStringLiteral("CamposLinea=");
constexpr int kMaximoErrores = 1000;

// The separator and the line-break stand-in: the fixed ones with "ConDelimitadorStd" or
// "SinDialogo", else the site's (PARAGENE); the export's options may change either.
FormatoDelimitado formato(TOKTTable &Parametros, const QString &Opciones, bool Exportacion)
{
    FormatoDelimitado f;
    // SeparadorFinal puts a separator after the last value too, so a header row reads
    // "A|1027|0|15/03/2024|Cliente uno|" and the closing bar does not count as one more column.
    f.RecortarValores = true;
    f.SeparadorFinal = true;
    f.Separador = u'|';
    f.SustitutoSaltoLinea = QChar(0x00B7);
    const bool fijo = Opciones.contains(QLatin1String("ConDelimitadorStd")) ||
                      Opciones.contains(QLatin1String("SinDialogo"));
    if (!fijo && Parametros.Active()) {
        // Takes the first character of the named parameter field. A missing field or an empty
        // value keeps the fixed character, so the format is complete even when the site has
        // configured nothing.
        const auto caracter = [&](const char *nombre, QChar defecto) {
            const plat::Field *campo = Parametros.FindField(QLatin1String(nombre));
            const QString valor = campo ? campo->AsString() : QString();
            return valor.isEmpty() ? defecto : valor.front();
        };
        f.Separador = caracter("CaracterSeparadorASCII", f.Separador);
        f.SustitutoSaltoLinea = caracter("CaracterSeparadorCRLF", f.SustitutoSaltoLinea);
    }
    // Only the export honours this option and the next one. An import reads with the fixed or the
    // site's characters, so a file written with another separator needs the same one set at the
    // site to be read back.
    if (Exportacion && Opciones.contains(QLatin1String("SeparadorASCII"))) {
        // The word "PuntoyComa" selects ';'. For other values the first character is the
        // separator, and an empty value leaves the one chosen above.
        const QString valor =
            GetTextoEntre(Opciones, QStringLiteral("SeparadorASCII="), QStringLiteral(","));
        if (valor == QLatin1String("PuntoyComa"))
            f.Separador = u';';
        else if (!valor.isEmpty())
            f.Separador = valor.front();
    }
    if (Exportacion && Opciones.contains(QLatin1String("SeparadorCRLF"))) {
        const QString valor =
            GetTextoEntre(Opciones, QStringLiteral("SeparadorCRLF="), QStringLiteral(","));
        // "CRLF": no stand-in; values with line breaks are enclosed and keep them.
        if (valor == QLatin1String("CRLF"))
            f.SustitutoSaltoLinea = QChar();
        else if (!valor.isEmpty())
            f.SustitutoSaltoLinea = valor.front();
    }
    return f;
}

// The key fields of a header: a table's index fields, none for any other data set.
int camposClave(plat::DataSet &DataSet)
{
    // This count is also the position of the "0" column that tells headers from lines. With 0, for
    // a data set that is not a table, that column comes first in the row.
    auto *tabla = dynamic_cast<TOKTTable *>(&DataSet);
    return tabla ? tabla->IndexFieldCount() : 0;
}

QString valorCampo(const plat::Field &Campo)
{
    // Null and empty text are both written as an empty column, so the file does not tell them
    // apart.
    if (Campo.IsNull())
        return QString();
    // Time fields are written as the bare time, such as 08:30:00, without the date part and
    // without fractions of a second.
    if (transacciones_registros::campoHora(Campo)) {
        return Campo.AsDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    }
    return Campo.AsString();
}

// Gives the field values in field order, with a literal "0" inserted before the field at index
// ColumnaCero; -1 inserts none. With ColumnaCero 2, the fields Serie, Numero, Fecha, Cliente
// become A, 1027, 0, 15/03/2024, Cliente uno. In a line record the same position holds the line
// number, which is how the import tells the two kinds apart.
QStringList valoresRegistro(plat::DataSet &DataSet, int ColumnaCero)
{
    QStringList valores;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        if (i == ColumnaCero)
            valores.append(QStringLiteral("0"));
        valores.append(valorCampo(*DataSet.Fields(i)));
    }
    // When the key covers all the fields, the loop ends before reaching the position, so the "0"
    // goes last.
    if (ColumnaCero >= DataSet.FieldCount())
        valores.append(QStringLiteral("0"));
    return valores;
}

// Must place its "0" exactly where valoresRegistro does, or names and values would be out of step.
// The min covers a key as long as the record, where the "0" is appended.
QStringList nombresCampos(plat::DataSet &DataSet, int ColumnaCero)
{
    QStringList nombres = DataSet.FieldNames();
    if (ColumnaCero >= 0)
        nombres.insert(std::min<qsizetype>(ColumnaCero, nombres.size()), QStringLiteral("0"));
    return nombres;
}

// One record of the file, read and checked before anything is written.
struct Registro
{
    // Line number in the file, for messages. It can differ from the row's index, because an
    // enclosed value may contain line breaks.
    int Linea = 0;
    bool EsLinea = false; // a line record (else a header record)
    // The values as they stand in the file; with line records in use, a header row still includes
    // its "0" column here.
    QStringList Columnas;
};

} // namespace texto_registros

// Builds the whole text in memory, walking the headers and, under each one, the records DataSetLin
// shows at that moment, then writes the file in one go. The walk moves the cursors of both data
// sets and leaves them at the end.
void TModuloDatos::ExportarRegistros(plat::DataSet &DataSetCab, plat::DataSet *DataSetLin,
                                     const QString &NombreFicheroPorDefecto,
                                     const QString &Opciones)
{
    using namespace texto_registros;
    if (!DataSetCab.Active()) {
        MensajeAviso(QStringLiteral("¡La tabla o consulta debe estar activada previamente!"));
        return;
    }
    const bool sinDialogo = Opciones.contains(QLatin1String("SinDialogo"));
    QString fichero = NombreFicheroPorDefecto;
    if (!sinDialogo) {
        fichero =
            ElegirArchivoTexto(true, QStringLiteral("Introducir el Nombre del Fichero de Texto"),
                               NombreFicheroPorDefecto);
        if (fichero.isEmpty())
            return;
        // Only a name chosen in the dialog is remembered; a run with "SinDialogo" leaves the
        // member unchanged.
        FicheroDialogoExportacion = fichero;
    }
    const FormatoDelimitado f = formato(*ParamGenerales, Opciones, true);
    // "ConFormatoCampos" wins over "SinFormatoCampos". The user is asked only when neither is
    // given and dialogs are allowed.
    bool definiciones = Opciones.contains(QLatin1String("ConFormatoCampos"));
    if (!definiciones && !sinDialogo && !Opciones.contains(QLatin1String("SinFormatoCampos"))) {
        QString respuesta;
        MensajePregunta(QStringLiteral("¿Desea incluir la definición del formato de los campos?"),
                        QStringLiteral("NO"), respuesta);
        definiciones = respuesta == QLatin1String("SI");
    }

    const plat::WaitCursor espera;
    // Without line records there is nothing to tell apart, so -1 leaves the "0" column out of both
    // names and values.
    const int n = DataSetLin ? camposClave(DataSetCab) : -1;
    const QString finLinea = QStringLiteral("\r\n");
    QString texto;
    if (definiciones) {
        texto += kCamposCabecera + LineaDelimitada(nombresCampos(DataSetCab, n), f) + finLinea;
        if (DataSetLin)
            texto += kCamposLinea + LineaDelimitada(nombresCampos(*DataSetLin, -1), f) + finLinea;
    }
    DataSetCab.First();
    while (!DataSetCab.Eof()) {
        texto += LineaDelimitada(valoresRegistro(DataSetCab, n), f) + finLinea;
        if (DataSetLin) {
            // Nothing here limits DataSetLin to the current header. The caller must have tied it
            // to DataSetCab or given it a range; otherwise the same lines would be repeated under
            // each header.
            DataSetLin->First();
            while (!DataSetLin->Eof()) {
                texto += LineaDelimitada(valoresRegistro(*DataSetLin, -1), f) + finLinea;
                DataSetLin->Next();
            }
        }
        DataSetCab.Next();
    }

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile salida(fichero);
    if (!salida.open(QIODevice::WriteOnly) || salida.write(CodificarTextoDelimitado(texto)) < 0 ||
        !salida.commit()) {
        MensajeAviso(QStringLiteral("¡Imposible crear el fichero ASCII!. Motivo: ") +
                     salida.errorString());
    }
}

// Works in two phases: the file is decoded, split and checked for column counts without touching
// the data, and only then are the records inserted under transactions. A file that fails the first
// phase is reported with its line and yields an empty result.
QString TModuloDatos::ImportarRegistros(plat::DataSet &DataSetCab, plat::DataSet *DataSetLin,
                                        const QString &NombreFicheroPorDefecto,
                                        const QString &Opciones)
{
    using namespace texto_registros;
    if (!DataSetCab.Active()) {
        MensajeAviso(QStringLiteral("¡La tabla o consulta debe estar activada previamente!"));
        return QString();
    }
    const FormatoDelimitado f = formato(*ParamGenerales, Opciones, false);
    const bool sinDialogo = Opciones.contains(QLatin1String("SinDialogo"));
    QString fichero = NombreFicheroPorDefecto;
    if (!sinDialogo) {
        QString respuesta;
        MensajePregunta(
            QStringLiteral(
                "¿Realmente desea importar registros desde un fichero de texto (ASCII)?"),
            QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("NO"))
            return QString();
        fichero = ElegirArchivoTexto(false, QString(), NombreFicheroPorDefecto);
        if (fichero.isEmpty())
            return QString();
        FicheroDialogoImportacion = fichero;
    }
    QFile entrada(fichero);
    if (!entrada.open(QIODevice::ReadOnly)) {
        MensajeAviso(QStringLiteral("¡ El fichero ASCII origen no está preparado !"));
        return QString();
    }
    const QByteArray bytes = entrada.readAll();
    entrada.close();

    // The whole file is read and checked before a record is written.
    const auto lineaMala = [](int Linea, const QString &Motivo) {
        MensajeAviso(QStringLiteral("No se ha importado ningún registro: la línea %1 del fichero "
                                    "no es válida (%2).")
                         .arg(Linea)
                         .arg(Motivo));
        return QString();
    };
    QString contenido;
    int lineaError = 0;
    if (!DecodificarTextoDelimitado(bytes, contenido, lineaError))
        return lineaMala(lineaError, QStringLiteral("tiene bytes que no son texto"));
    const LecturaDelimitada lectura = LeerDelimitado(contenido, f);
    if (lectura.LineaError > 0)
        return lineaMala(lectura.LineaError, lectura.Error);
    if (lectura.Filas.isEmpty())
        return QString();

    const plat::WaitCursor espera;
    int primera = 0;
    QStringList nombresCab;
    QStringList nombresLin;
    // Names are optional for each kind separately: headers can be named while lines go by
    // position. primera skips the definition rows so that they are not read as records.
    if (lectura.Filas[0].value(0).startsWith(kCamposCabecera)) {
        nombresCab = lectura.Filas[0];
        nombresCab[0].remove(0, kCamposCabecera.size());
        primera = 1;
        if (DataSetLin && lectura.Filas.size() > 1 &&
            lectura.Filas[1].value(0).startsWith(kCamposLinea)) {
            nombresLin = lectura.Filas[1];
            nombresLin[0].remove(0, kCamposLinea.size());
            primera = 2;
        }
    }
    const int n = camposClave(DataSetCab);
    const bool nuevo = Opciones.contains(QLatin1String("Nuevo"));
    std::vector<Registro> registros;
    for (qsizetype i = primera; i < lectura.Filas.size(); ++i) {
        Registro r;
        r.Linea = lectura.Lineas[i];
        r.Columnas = lectura.Filas[i];
        r.EsLinea = DataSetLin && r.Columnas.value(n) != QLatin1String("0");
        // A definition row sets the expected count if there is one, otherwise the field count
        // does. A header of 4 fields takes 5 columns when line records are in use, for the extra
        // "0", and a line record of 4 fields takes 4.
        const qsizetype esperadas =
            r.EsLinea ? (nombresLin.isEmpty() ? DataSetLin->FieldCount() : nombresLin.size())
            : !nombresCab.isEmpty() ? nombresCab.size()
                                    : DataSetCab.FieldCount() + (DataSetLin ? 1 : 0);
        if (r.Columnas.size() != esperadas) {
            return lineaMala(r.Linea, QStringLiteral("tiene %1 columnas y se esperaban %2")
                                          .arg(r.Columnas.size())
                                          .arg(esperadas));
        }
        registros.push_back(std::move(r));
    }

    // Every record in one transaction on each connection the data sets write through.
    std::vector<plat::sql::Connection *> conexiones;
    // A connection shared by both data sets gets a single transaction. One that is already in a
    // transaction is left out, so commit and rollback there stay with whoever began it.
    for (plat::DataSet *ds : {&DataSetCab, DataSetLin}) {
        plat::sql::Connection *c = ds ? ds->Connection() : nullptr;
        if (c && std::find(conexiones.begin(), conexiones.end(), c) == conexiones.end() &&
            !c->inTransaction())
            conexiones.push_back(c);
    }
    std::vector<std::unique_ptr<plat::sql::Transaction>> transacciones;
    for (plat::sql::Connection *c : conexiones)
        transacciones.push_back(std::make_unique<plat::sql::Transaction>(*c));
    const auto deshacer = [&] {
        for (const std::unique_ptr<plat::sql::Transaction> &t : transacciones) {
            try {
                t->rollback();
            } catch (const std::exception &) {
                // The connection lost the transaction: nothing was committed.
            }
        }
    };

    // Cleared only once the file has passed its checks, so a rejected file leaves the list of the
    // previous import in place.
    ListaErrores.clear();
    // The filter is off while records are inserted; both the normal path and the exception path
    // below switch it back on.
    const bool filtrada = DataSetCab.Filtered();
    bool preguntar = true;
    bool detenida = false;
    try {
        if (filtrada)
            DataSetCab.SetFiltered(false);
        for (const Registro &r : registros) {
            plat::DataSet &ds = r.EsLinea ? *DataSetLin : DataSetCab;
            const QStringList &nombres = r.EsLinea ? nombresLin : nombresCab;
            const QStringList &col = r.Columnas;
            try {
                ds.Insert();
                if (!nombres.isEmpty()) {
                    // Values are matched by name, so the file's column order need not be that of
                    // the table. An empty name ends the list, and names without a field, such as
                    // the "0" column, are passed over.
                    for (qsizetype i = 0; i < nombres.size() && !nombres[i].isEmpty(); ++i) {
                        plat::Field *campo = ds.FindField(nombres[i]);
                        if (!campo)
                            continue;
                        try {
                            campo->SetAsString(col.value(i));
                        } catch (const std::exception &) {
                            // A value the field refuses is skipped in the named form.
                        }
                    }
                } else if (!r.EsLinea) {
                    // By position, a header skips over its "0" column: with n = 2, fields 0 and 1
                    // take columns 0 and 1, and field 2 takes column 3. Under "Nuevo", with line
                    // records in use, the key fields are not taken from the file. Unlike in the
                    // named form, a refused value here fails the whole record.
                    for (int i = 0; i < ds.FieldCount(); ++i) {
                        if (DataSetLin && nuevo && i < n)
                            continue;
                        const qsizetype columna = DataSetLin && i >= n ? i + 1 : i;
                        ds.Fields(i)->SetAsString(col.value(columna));
                    }
                } else {
                    // Line records have no extra column, so field and column indexes match. Under
                    // "Nuevo" the header key and the field after it, the line number, are left
                    // out, hence i <= n.
                    for (int i = 0; i < ds.FieldCount(); ++i) {
                        if (ds.Fields(i)->ReadOnly() || (nuevo && i <= n))
                            continue;
                        ds.Fields(i)->SetAsString(col.value(i));
                    }
                }
                ds.Post();
            } catch (const std::exception &e) {
                // A failed Post can leave the record being edited. It is cancelled so that the
                // next record starts from a clean Insert; the state is tested because Insert
                // itself may have been what failed.
                if (ds.State() == plat::DataSetState::Insert ||
                    ds.State() == plat::DataSetState::Edit)
                    ds.Cancel();
                // The key is taken from the first columns of the row: "A/1027" for a header with a
                // two-field key, to which the messages add the line number, as in "A/1027/2".
                const QString clave = n <= 1 ? col.value(0) : QStringList(col.mid(0, n)).join(u'/');
                const QString motivo = QString::fromUtf8(e.what());
                if (ListaErrores.size() <= kMaximoErrores) {
                    ListaErrores.append(
                        QString::number(ListaErrores.size() + 1) + QStringLiteral(" - ") +
                        (r.EsLinea ? QStringLiteral("Error grabando el registro/línea ") + clave +
                                         u'/' + col.value(n)
                                   : QStringLiteral("Error grabando el registro ") + clave) +
                        QStringLiteral(". Motivo: ") + motivo);
                }
                // The user is asked once, at the first failure. After choosing to go on, later
                // failures are only added to the list.
                if (preguntar) {
                    preguntar = false;
                    QString respuesta;
                    MensajePregunta(r.EsLinea
                                        ? QStringLiteral("¡Imposible grabar el registro/línea ") +
                                              clave + u'/' + col.value(n) +
                                              QStringLiteral("!. ¿Desea continuar?. (Motivo: ") +
                                              motivo + u')'
                                        : QStringLiteral("¡Imposible grabar el registro ") + clave +
                                              QStringLiteral("!. ¿Desea continuar?.\r\n(Motivo: ") +
                                              motivo + u')',
                                    QStringLiteral("NO"), respuesta);
                    if (respuesta == QLatin1String("NO")) {
                        detenida = true;
                        // Leaves the loop over the records, and detenida then makes the code below
                        // roll back everything, including records already posted.
                        break;
                    }
                }
            }
        }
        if (detenida) {
            deshacer();
        } else {
            for (const std::unique_ptr<plat::sql::Transaction> &t : transacciones)
                t->commit();
        }
    } catch (...) {
        // Reached by failures outside a single record, such as switching the filter or committing.
        // The work is undone and the filter restored before the exception goes on to the caller.
        deshacer();
        if (filtrada)
            DataSetCab.SetFiltered(true);
        throw;
    }
    if (filtrada) {
        try {
            DataSetCab.SetFiltered(true);
        } catch (const std::exception &) {
            // The filter is put back as far as it can be.
        }
    }
    // The data sets show what the database holds now (an undone import leaves nothing behind).
    for (plat::DataSet *ds : {&DataSetCab, DataSetLin}) {
        if (ds && ds->Active())
            ds->Refresh();
    }

    if (!ListaErrores.isEmpty()) {
        if (ListaErrores.size() >= kMaximoErrores)
            ListaErrores.append(QStringLiteral("¡Hay demasiados errores!"));
        QString respuesta;
        MensajePregunta(
            QStringLiteral("Se han producido incidencias en el proceso. ¿Desea ver los detalles?"),
            QStringLiteral("NO"), respuesta);
        if (respuesta == QLatin1String("SI")) {
            MensajeInformacion(QStringLiteral("Incidencias producidas en la importación\r\n\r\n") +
                               ListaErrores.join(QStringLiteral("\r\n")));
        }
    }
    return sinDialogo ? FicheroDialogoImportacion : fichero;
}

// Returns the chosen path, or an empty string if the dialog is cancelled, which both callers take
// as a request to stop. Saving accepts a name that does not exist yet; opening requires an
// existing file.
QString ElegirArchivoTexto(bool Guardar, const QString &Titulo, const QString &Propuesto)
{
    QFileDialog dialogo;
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(Guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(Guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!Titulo.isEmpty())
        dialogo.setWindowTitle(Titulo);
    if (Guardar)
        dialogo.setNameFilters({QStringLiteral("Archivos de Texto (*.TXT *.txt)"),
                                QStringLiteral("Todos los Archivos (*)")});
    dialogo.selectFile(Propuesto);
    // The dialog runs through the presenter instead of its own exec, so whatever presenter is
    // installed decides how it is shown and answered.
    if (plat::presenter().execModal(dialogo) != QDialog::Accepted)
        return QString();
    const QStringList elegidos = dialogo.selectedFiles();
    return elegidos.isEmpty() ? QString() : elegidos.first();
}
