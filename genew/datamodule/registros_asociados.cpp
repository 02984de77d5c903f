// The rows that hang from any record in the shared tables (responsibility, electronic documents,
// files, analysis groups, contacts, relations, extra data), the record's key text by which they
// name it, and the snapshot of a record's values that tells later what an edit changed.

#include "registros_asociados.h"

#include "nombres_tablas.h"
#include "posiciones_tabla.h"
#include "transacciones_registros.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/table.h"

#include "base/regional.h"
#include "dataset/field.h"
#include "sql/sql_error.h"

namespace registros_asociados {

// A field's text in key texts and snapshots: a time of day as its time text.
QString textoCampo(const plat::Field &campo)
{
    // A null time gives an empty text. Key texts and snapshots both pass through here, so changing
    // the format would make new keys miss rows stored under the earlier text.
    if (transacciones_registros::campoHora(campo))
        return campo.IsNull() ? QString() : plat::regional::timeToStr(campo.AsDateTime());
    return campo.DisplayText();
}

using transacciones_registros::conexionEmpresa;

// The key forms under which a responsibility row may be stored: a key ending in "|" is tried
// first without it.
QStringList formasClave(const QString &clave)
{
    // "A|1027|" gives "A|1027", then "A|1027|", while "A|1027" gives only itself. The search is
    // one-sided: a row stored with the last bar is not found from a key without it.
    if (clave.endsWith(u'|'))
        return {clave.chopped(1), clave};
    return {clave};
}

// The responsibility row of a record under the first key form that has one; false when none.
bool leerResponsabilidad(plat::sql::Connection &c, const QString &tabla, const QString &clave,
                         plat::sql::Result &fila, QString &claveEncontrada)
{
    // The first form with a row wins, so when both are stored a key ending in "|" answers with the
    // row that lacks it.
    for (const QString &forma : formasClave(clave)) {
        try {
            // Each attempt overwrites fila, so after a false answer it may hold an empty result.
            // Callers test the answer before reading row 0.
            fila = c.execute(
                QStringLiteral("SELECT * FROM RESPDOC WHERE NombreTabla = ? AND ClaveTabla = ?"),
                {tabla, forma});
        } catch (const plat::sql::SqlError &error) {
            // A company without RESPDOC gets the same answer as a record without a row. Other SQL
            // errors go on to the caller.
            if (error.kind() == plat::sql::SqlError::Kind::MissingTable)
                return false;
            throw;
        }
        if (fila.rowCount() > 0) {
            // The stored form may differ from the key asked for, and copiarResponsabilidad needs
            // it to hit the right row in its UPDATE.
            claveEncontrada = forma;
            return true;
        }
    }
    return false;
}

// The dependent tables, the condition that names the record in each, and the words that tell
// the user which kind of row was not deleted. The first condition takes the key twice (either
// form of the responsibility key), the relations take name and key twice.
struct Dependiente
{
    const char *sentencia;
    // Must agree with the number of "?" in sentencia, since EliminarRegistrosAsociados builds the
    // parameter list from this number alone.
    int parametros; // 2: name, key; 3: name, key, key with "|"; 4: name, key, name, key
    // Ends in a space because the table name is appended directly to it.
    const char *tipo;
};
// The deletions run in this order and stop at the first failure, so the position of an entry
// decides which kind of row a warning names when several would fail.
const Dependiente kDependientes[] = {
    {"DELETE FROM RESPDOC WHERE NombreTabla = ? AND (ClaveTabla = ? OR ClaveTabla = ?)", 3,
     "El registro de Responsabilidad Documental asociado a la tabla "},
    {"DELETE FROM DOCUTRON WHERE NombreTabla = ? AND ClaveTabla = ?", 2,
     "El registro de Documentación Electrónica asociado a la tabla "},
    {"DELETE FROM BLOBTAB WHERE NombreTabla = ? AND ClaveTabla = ?", 2,
     "El registro de BLOB asociado a la tabla "},
    {"DELETE FROM GRANTAB WHERE NombreTabla = ? AND ClaveTabla = ?", 2,
     "El registro de G.A. de Tablas asociado a la tabla "},
    {"DELETE FROM CONTACTO WHERE NombreTabla = ? AND CodigoTabla = ?", 2,
     "El registro de Contactos asociado a la tabla "},
    {"DELETE FROM RELACION WHERE (NombreTablaA = ? AND ClaveTablaA = ?) OR (NombreTablaB = ? AND "
     "ClaveTablaB = ?)",
     4, "El registro de Relación asociado a la tabla "},
    {"DELETE FROM EXTRADATA WHERE FKeyNombreTabla = ? AND FKeyClaveRegistro = ?", 2,
     "El registro de datos extra asociado a la tabla "},
};

// A failure of one of the deletions, with the kind of row it was for.
struct FalloDependiente
{
    // The tipo of the entry that failed. The struct does not derive from std::exception, so a
    // generic handler for that class does not take it and the kind of row reaches the warning.
    QString tipo;
    QString motivo;
};

} // namespace registros_asociados

// Works on the connection it is given, opens no transaction and catches nothing, so the caller
// decides how far a failure reaches. It reads the source row, looks for a destination row under
// either key form, and then updates or inserts.
void transacciones_registros::copiarResponsabilidad(plat::sql::Connection &Conexion,
                                                    const QString &NombreTablaOrigen,
                                                    const QString &ClaveTablaOrigen,
                                                    const QString &NombreTablaDestino,
                                                    const QString &ClaveTablaDestino)
{
    using namespace registros_asociados;
    // Rows are stored under the table name this call gives, so both names pass through it before
    // they are compared or written.
    const QString origen = DatosNombresTablas::NombreTablaOriginal(NombreTablaOrigen);
    const QString destino = DatosNombresTablas::NombreTablaOriginal(NombreTablaDestino);
    plat::sql::Result fila;
    QString clave;
    // Without a source row the destination stays as it was; a row it already has is not cleared.
    if (!leerResponsabilidad(Conexion, origen, ClaveTablaOrigen, fila, clave))
        return;
    QVariantList valores;
    // This order is the order of the placeholders in both statements below, so a column added here
    // must be added at the same place in each.
    for (const char *columna :
         {"RealizadoPor", "AprobadoPor", "FechaRealizacion", "FechaAprobacion", "RegistradoPor"}) {
        const int c = fila.columnIndex(QString::fromLatin1(columna));
        // A column absent from the result is copied as null instead of stopping the copy.
        valores.append(c >= 0 ? fila.value(0, c) : QVariant());
    }
    plat::sql::Result existente;
    QString claveDestino;
    if (leerResponsabilidad(Conexion, destino, ClaveTablaDestino, existente, claveDestino)) {
        // The nine parameters are two for the new name and key, the five values, and two for the
        // WHERE. The row is found by its stored key but rewritten with the requested one: asked
        // for "A|1028|" and found as "A|1028", it ends up as "A|1028|".
        Conexion.execute(QStringLiteral("UPDATE RESPDOC SET NombreTabla = ?, ClaveTabla = ?, "
                                        "RealizadoPor = ?, AprobadoPor = ?, FechaRealizacion = ?, "
                                        "FechaAprobacion = ?, RegistradoPor = ? "
                                        "WHERE NombreTabla = ? AND ClaveTabla = ?"),
                         QVariantList{destino, ClaveTablaDestino} + valores +
                             QVariantList{destino, claveDestino});
    } else {
        // The new row takes the destination key exactly as given, with its last bar if it has one.
        Conexion.execute(
            QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor, "
                           "AprobadoPor, FechaRealizacion, FechaAprobacion, RegistradoPor) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)"),
            QVariantList{destino, ClaveTablaDestino} + valores);
    }
}

// Reads fields by position, not by key definition, so the key fields must come first in the
// dataset and in key order. With Serie "A" and Numero 1027 and a key of two fields the result is
// "A|1027".
QString DatosRegistrosAsociados::ClaveTextoRegistro(const plat::DataSet &Tabla, int NumeroCampos)
{
    int n = NumeroCampos;
    if (n < 0) {
        // A table component knows the size of its own index. For another kind of dataset the table
        // name is taken from its SQL and the count is looked up by that name.
        const auto *tabla = dynamic_cast<const TOKTTable *>(&Tabla);
        n = tabla ? tabla->IndexFieldCount()
                  : DatosPosicionesTabla::NumeroCamposIndice(GetTablaSentenciaSQL(Tabla.SQL()),
                                                             QString());
    }
    QStringList textos;
    // The second limit keeps a count larger than the dataset's fields from reading past the last
    // one; the key then comes out shorter.
    for (int i = 0; i < n && i < Tabla.FieldCount(); ++i)
        textos.append(registros_asociados::textoCampo(*Tabla.Fields(i)));
    return textos.join(u'|');
}

// Returns nothing, so a caller learns of a failure that is handled here only through the warning
// shown to the user.
void DatosRegistrosAsociados::AsignaResponsabilidadDocumental(const QString &NombreTablaOrigen,
                                                              const QString &ClaveTablaOrigen,
                                                              const QString &NombreTablaDestino,
                                                              const QString &ClaveTablaDestino)
{
    try {
        // The reading of the source, the choice between update and insert, and the write share one
        // transaction on the company connection.
        plat::sql::runInTransaction(
            registros_asociados::conexionEmpresa(), transacciones_registros::unidadRegistros(),
            [&](plat::sql::Connection &c) {
                transacciones_registros::copiarResponsabilidad(
                    c, NombreTablaOrigen, ClaveTablaOrigen, NombreTablaDestino, ClaveTablaDestino);
            });
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡Error grabando el registro de responsabilidad!") + CRLF +
                     TextoDeError(error));
    }
}

// Tabla must still stand on the record when this is called, because the key is read from its
// current field values. True covers both rows deleted and no rows found; false means the user has
// already been warned.
bool DatosRegistrosAsociados::EliminarRegistrosAsociados(TOKTTable &Tabla)
{
    using namespace registros_asociados;
    QString clave;
    try {
        // Taken once, before the transaction, so the deletions and the warnings name the record by
        // the same text.
        clave = ClaveTextoRegistro(Tabla);
    } catch (const std::exception &) {
        return true; // a closed or empty table has no record to hang rows from
    }
    const QString tabla = DatosNombresTablas::NombreTablaOriginal(Tabla.TableName());
    try {
        plat::sql::runInTransaction(
            conexionEmpresa(), transacciones_registros::unidadRegistros(),
            [&](plat::sql::Connection &c) {
                for (const Dependiente &dependiente : kDependientes) {
                    // Name and key serve the entries with two parameters as they are. For A/1027
                    // of CABPEDI, RESPDOC gets a third, "A|1027|", and RELACION gets the pair
                    // again for its B side.
                    QVariantList parametros{tabla, clave};
                    if (dependiente.parametros == 3)
                        parametros.append(clave + u'|');
                    else if (dependiente.parametros == 4)
                        parametros += QVariantList{tabla, clave};
                    try {
                        c.execute(QString::fromLatin1(dependiente.sentencia), parametros);
                    } catch (const plat::sql::SqlError &error) {
                        // A table the company does not have holds no rows of the record.
                        if (error.kind() == plat::sql::SqlError::Kind::MissingTable)
                            continue;
                        // Thrown out of the transaction instead of being reported here, so the
                        // earlier deletions are undone before the user sees the warning.
                        throw FalloDependiente{QString::fromUtf8(dependiente.tipo),
                                               TextoDeError(error)};
                    } catch (const std::exception &error) {
                        throw FalloDependiente{QString::fromUtf8(dependiente.tipo),
                                               TextoDeError(error)};
                    }
                }
            });
    } catch (const FalloDependiente &fallo) {
        // The message shows the name the component carries, while the statements used the one from
        // NombreTablaOriginal.
        MensajeAviso(fallo.tipo + Tabla.TableName() + QStringLiteral(" con clave ") + clave +
                     QStringLiteral(" no ha sido eliminado.") + QStringLiteral(" Motivo: ") +
                     fallo.motivo);
        return false;
    } catch (const std::exception &error) {
        // Reached by failures that belong to no single deletion, such as one in starting or
        // committing the transaction, so the text speaks of the associated rows in general.
        MensajeAviso(QStringLiteral("Los registros asociados a la tabla ") + Tabla.TableName() +
                     QStringLiteral(" con clave ") + clave +
                     QStringLiteral(" no han sido eliminados. Motivo: ") + TextoDeError(error));
        return false;
    }
    return true;
}

// Finds the row through leerResponsabilidad, settles the list of names, then resolves them one by
// one into texts. The answers are matched to the names by position.
QVariant DatosRegistrosAsociados::MirarRegistroResponsabilidad(const QString &NombreTabla,
                                                               const QString &ClaveTabla,
                                                               const QString &Campos)
{
    using namespace registros_asociados;
    const QString tabla = DatosNombresTablas::NombreTablaOriginal(NombreTabla);
    try {
        // Obtained inside the try, so a failure to get the connection also ends in a null answer.
        plat::sql::Connection &c = conexionEmpresa();
        plat::sql::Result fila;
        QString clave;
        if (!leerResponsabilidad(c, tabla, ClaveTabla, fila, clave))
            return QVariant();
        QStringList campos;
        if (Campos.isEmpty()) {
            // The columns follow the order of the SELECT *, so with an empty Campos the positions
            // depend on the table's structure; only the three names at the end have fixed places,
            // counted from the last.
            for (int i = 0; i < fila.columnCount(); ++i)
                campos.append(fila.columns[size_t(i)].name);
            campos += QStringList{QStringLiteral("NombreRealizadoPor"),
                                  QStringLiteral("NombreAprobadoPor"),
                                  QStringLiteral("NombreRegistradoPor")};
        } else {
            for (const QString &campo : Campos.split(u';')) {
                // The list ends at the first empty name: "AprobadoPor;" gives one field, and
                // "AprobadoPor;;RegistradoPor" also gives just AprobadoPor.
                if (campo.isEmpty())
                    break;
                campos.append(campo);
            }
        }
        QVariantList resultado;
        for (const QString &campo : std::as_const(campos)) {
            QString valor;
            // The test for a real column comes along with the prefix because NombreTabla also
            // starts with "Nombre" and must be read as a column.
            if (campo.startsWith(QLatin1String("Nombre"), Qt::CaseInsensitive) &&
                fila.columnIndex(campo) < 0) {
                // NombreRealizadoPor and the like: the name of the operator in that column.
                const int columna = fila.columnIndex(campo.mid(6));
                // A null code, or a code with no row in OPERARIO, leaves the text empty.
                if (columna >= 0 && !fila.value(0, columna).isNull()) {
                    const plat::sql::Result nombre =
                        c.execute(QStringLiteral("SELECT Nombre FROM OPERARIO WHERE Codigo = ?"),
                                  {fila.value(0, columna)});
                    if (nombre.rowCount() > 0)
                        valor = VariantATexto(nombre.value(0, 0));
                }
            } else {
                const int columna = fila.columnIndex(campo);
                if (columna >= 0)
                    valor = VariantATexto(fila.value(0, columna));
            }
            // Appended even when the name was not recognised, so later values keep their places.
            resultado.append(valor);
        }
        // A list such as ";" yields no names; the caller still gets one empty text, which differs
        // from the null that means no row.
        if (resultado.isEmpty())
            resultado.append(QString());
        return resultado;
    } catch (const std::exception &) {
        // Errors are not reported, so the caller cannot tell a failed query from a record without
        // a row.
        return QVariant();
    }
}

QVariant DatosRegistrosAsociados::GuardaValoresAnterioresRegistro(const plat::DataSet &Tabla)
{
    // HaCambiadoValorCampo takes this null as a missing snapshot and answers that there was a
    // change.
    if (Tabla.FieldCount() == 0)
        return QVariant();
    QVariantList valores;
    // Fields go in dataset order because HaCambiadoValorCampo pairs them by position, not by name.
    for (const plat::Field *campo : Tabla.FieldList())
        valores.append(campo->FieldName() + u'=' + registros_asociados::textoCampo(*campo));
    return valores;
}

// Compares texts, not typed values, so a change that does not show in the field's text does not
// count. Names in Campos that the dataset lacks are ignored.
bool DatosRegistrosAsociados::HaCambiadoValorCampo(const plat::DataSet &Tabla,
                                                   const QString &Campos,
                                                   const QVariant &DatosAnteriores)
{
    // With nothing usable to compare against, the answer leans to "changed". The insert state is
    // included because a new record has no earlier values, whatever snapshot is passed.
    if (!DatosAnteriores.isValid() || DatosAnteriores.isNull() ||
        DatosAnteriores.typeId() == QMetaType::QString ||
        DatosAnteriores.typeId() == QMetaType::QByteArray ||
        Tabla.State() == plat::DataSetState::Insert)
        return true;
    // A value of another type, such as a number, is no snapshot and counts as unchanged.
    if (DatosAnteriores.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList anteriores = DatosAnteriores.toList();
    const QStringList nombres = Campos.split(u';', Qt::SkipEmptyParts);
    // The snapshot must come from a dataset with the same fields in the same order, as element p
    // is taken for field p without checking its name.
    for (int p = 0; p < Tabla.FieldCount(); ++p) {
        const plat::Field &campo = *Tabla.Fields(p);
        if (!nombres.contains(campo.FieldName(), Qt::CaseInsensitive))
            continue;
        // A requested field beyond the end of the snapshot has no earlier value and counts as
        // changed.
        if (p >= anteriores.size())
            return true;
        // The value is everything after the name's "=": a value may hold "=" itself.
        const QString elemento = anteriores.at(p).toString();
        // In "Formula=a=b" the first "=" is at 7, so the value starts at 8 and is "a=b".
        const qsizetype igual = elemento.indexOf(u'=');
        const QString anterior = igual < 0 ? QString() : elemento.mid(igual + 1);
        if (registros_asociados::textoCampo(campo) != anterior)
            return true;
    }
    return false;
}

// Searches by name, so it does not depend on field order as HaCambiadoValorCampo does. An empty
// answer may mean an empty value, an unknown field or no snapshot.
QString DatosRegistrosAsociados::ValorAnteriorCampo(const QString &NombreCampo,
                                                    const QVariant &DatosAnteriores)
{
    if (DatosAnteriores.typeId() != QMetaType::QVariantList)
        return QString();
    const QString buscado = NombreCampo.toUpper();
    for (const QVariant &valor : DatosAnteriores.toList()) {
        const QString elemento = valor.toString();
        const qsizetype igual = elemento.indexOf(u'=');
        // An element without "=" has no name to compare and is passed over.
        if (igual >= 0 && elemento.left(igual).toUpper() == buscado)
            return elemento.mid(igual + 1);
    }
    return QString();
}
