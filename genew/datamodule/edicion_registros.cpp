// Records changed or deleted by their key values, multiple deletion, and the gap opened in a
// document's line numbers so that a line can be inserted before another.

#include "edicion_registros.h"

#include "apertura_tablas.h"
#include "ejecutar_query.h"
#include "modulo_datos.h"
#include "nombres_tablas.h"
#include "posiciones_tabla.h"
#include "transacciones_registros.h"

#include "common/literales_sql.h"
#include "common/mensajes.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/query.h"
#include "data/table.h"

#include "base/errors.h"
#include "base/regional.h"
#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "sql/identifiers.h"

#include <memory>

namespace edicion_registros {

// Keys of more fields are not looked up: such a record is never found.
constexpr int kMaximoCamposClave = 6;
// Opening the second table is tried this many times before the gap is given up.
constexpr int kIntentosApertura = 3;

// A table component of the module on Tabla's table, opened on its primary index; nullptr when
// it cannot be opened (the services form has said why).
std::unique_ptr<TOKTTable> segundaTabla(const QString &baseDatos, const QString &tabla)
{
    // A separate table is used so that the caller's own table keeps its position, range and state
    // while this one searches, edits or deletes.
    auto segunda = std::make_unique<TOKTTable>(TModuloDatos::Instancia());
    segunda->SetDatabaseName(baseDatos);
    segunda->SetTableName(tabla);
    if (!DatosAperturaTablas::AbrirEIniciarTablaOK(*segunda))
        return nullptr;
    return segunda;
}

// Stands the table on the record whose key values are the first elements of Posicion (";"
// separated; a missing one is the empty text). False when the key has no fields or more than
// kMaximoCamposClave, or no record has those values.
bool situarEnPosicion(TOKTTable &tabla, const QString &posicion)
{
    const int n = tabla.IndexFieldCount();
    if (n < 1 || n > kMaximoCamposClave)
        return false;
    // With a key of two fields, "A;1027;" splits into "A", "1027" and an empty third part that is
    // ignored, while "A" alone searches for "A" and the empty text.
    const QStringList partes = posicion.split(u';');
    QVariantList valores;
    for (int i = 0; i < n; ++i)
        valores.append(i < partes.size() ? partes.at(i) : QString());
    return tabla.FindKey(valores);
}

// Sets a field from a text: a time of day as the time the text stands for.
void asignarTexto(plat::Field &campo, const QString &texto)
{
    plat::DateTime hora;
    // A text that cannot be read as a time falls through to SetAsString, so the field itself
    // decides whether to take it; an exception from there reaches the caller.
    if (transacciones_registros::campoHora(campo) && plat::regional::tryStrToTime(texto, hora))
        campo.SetAsDateTime(hora);
    else
        campo.SetAsString(texto);
}

// A table of the module on a table given by name, in the database that holds it.
std::unique_ptr<TOKTTable> tablaPorNombre(const QString &nombreTabla)
{
    // The table is named but not opened. The routines that receive it read its database and table
    // name and open a second table of their own.
    auto tabla = std::make_unique<TOKTTable>(TModuloDatos::Instancia());
    tabla->SetDatabaseName(Aplicacion().DatabaseNameTabla(nombreTabla));
    tabla->SetTableName(DatosNombresTablas::NombreTablaReal(nombreTabla));
    return tabla;
}

} // namespace edicion_registros

// Changes one record through a second table. An empty position or field list is nothing to do and
// answers true; a record not found, a failed opening or a refused value answers false. Searching
// and editing have separate try blocks because only after Edit is there anything to cancel.
bool DatosEdicionRegistros::EditarRegistro(TOKTTable &Tabla, const QString &Posicion,
                                           const QString &Campos, const QString &Valores)
{
    using namespace edicion_registros;
    if (Posicion.isEmpty() || Campos.isEmpty())
        return true;
    std::unique_ptr<TOKTTable> segunda;
    try {
        segunda = segundaTabla(Tabla.DatabaseName(), Tabla.TableName());
        if (!segunda || !situarEnPosicion(*segunda, Posicion))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    try {
        segunda->Edit();
        const QStringList nombres = Campos.split(u';');
        // Names and values are paired by place, and a missing value is the empty text: fields
        // "Cliente;Notas" with values "C2" set Cliente to C2 and empty Notas. A value cannot
        // contain ";", since it would be split there.
        const QStringList valores = Valores.split(u';');
        for (qsizetype i = 0; i < nombres.size(); ++i) {
            // An empty name still uses up its place, so "Cliente;;Notas" with "a;b;c" gives Notas
            // the value c.
            if (nombres.at(i).isEmpty())
                continue;
            asignarTexto(*segunda->FieldByName(nombres.at(i)),
                         i < valores.size() ? valores.at(i) : QString());
        }
        segunda->Post();
    } catch (const std::exception &) {
        // Cancel may throw as well; that is swallowed so the caller gets false and not a second
        // exception.
        try {
            segunda->Cancel();
        } catch (const std::exception &) {
            // The record stays as it was in the database either way.
        }
        return false;
    }
    try {
        // The record has been posted by now, so a failed refresh must not turn the answer into
        // false.
        DatosPosicionesTabla::RefrescarTabla(&Tabla);
    } catch (const std::exception &) {
        // The change is stored; the caller's rows are read again on its next move.
    }
    return true;
}

bool DatosEdicionRegistros::EditarRegistroSinTabla(const QString &NombreTabla,
                                                   const QString &Posicion, const QString &Campos,
                                                   const QString &Valores)
{
    const std::unique_ptr<TOKTTable> tabla = edicion_registros::tablaPorNombre(NombreTabla);
    return EditarRegistro(*tabla, Posicion, Campos, Valores);
}

// Deletes one record through a second table. Unlike EditarRegistro, a record that is not there
// counts as success, because the wanted result already holds. The caller's table is not refreshed
// here.
bool DatosEdicionRegistros::EliminarRegistro(TOKTTable &Tabla, const QString &Posicion)
{
    using namespace edicion_registros;
    if (Posicion.isEmpty())
        return true;
    std::unique_ptr<TOKTTable> segunda;
    try {
        segunda = segundaTabla(Tabla.DatabaseName(), Tabla.TableName());
        if (!segunda)
            return false;
        // situarEnPosicion answers false both for a key with too many fields and for a missing
        // record. Without this test a key of seven fields would be taken for "nothing to delete"
        // and answer true.
        if (segunda->IndexFieldCount() > kMaximoCamposClave)
            return false;
        if (!situarEnPosicion(*segunda, Posicion))
            return true; // nothing to delete
        segunda->Delete();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

bool DatosEdicionRegistros::EliminarRegistroSinTabla(const QString &NombreTabla,
                                                     const QString &Posicion)
{
    const std::unique_ptr<TOKTTable> tabla = edicion_registros::tablaPorNombre(NombreTabla);
    return EliminarRegistro(*tabla, Posicion);
}

// Deletes the records the data set shows, one at a time, going on after a failure. Answers false
// when some record could not be deleted or the walk broke off; a user who declines gets true,
// since nothing went wrong.
bool TModuloDatos::EliminacionMultipleRegistros(plat::DataSet &Tabla,
                                                const QString &MensajeConfirmacion)
{
    QStringList preguntas = {
        QStringLiteral("¡Esta opción elimina todos los registros activos de la tabla!. Puede "
                       "utilizar previamente la opción Filtrar Registros del Menú Ficha para "
                       "limitar los registros a eliminar. ¿Desea continuar?"),
        QStringLiteral("¿Está Vd. realmente seguro de querer eliminar todos los registros activos "
                       "de la tabla?")};
    if (!MensajeConfirmacion.isEmpty())
        preguntas.append(MensajeConfirmacion);
    // The questions come one after another with "NO" proposed, and any answer other than "SI" ends
    // the process before a record is touched.
    for (const QString &pregunta : std::as_const(preguntas)) {
        QString respuesta;
        MensajePregunta(pregunta, QStringLiteral("NO"), respuesta);
        if (respuesta != QLatin1String("SI"))
            return true;
    }

    bool correcto = true;
    {
        plat::WaitCursor reloj;
        EsEliminacionMultiple = true;
        // From here the incidents are gathered in ListaMensajes, which is read once the walk is
        // over.
        Aplicacion().InicializarListaMensajes(QStringLiteral("ON"));
        try {
            Tabla.First();
            // There is no Next after a successful Delete, because the data set then stands on the
            // following record; moving again would skip every second one.
            while (!Tabla.IsEmpty() && !Tabla.Eof()) {
                // Taken before the deletion so that a record still current afterwards can be
                // recognised; without that comparison the loop would stay on it for ever.
                const QByteArray antes = Tabla.GetBookmark();
                try {
                    Tabla.Delete();
                } catch (const std::exception &error) {
                    correcto = false;
                    // A failed deletion can leave the data set in another state, and it has to be
                    // back in Browse before moving on.
                    if (Tabla.State() != plat::DataSetState::Browse)
                        Tabla.Cancel();
                    MensajeAviso(TextoDeError(error));
                    // The refused record is stepped over, otherwise the loop would try it again
                    // without end.
                    Tabla.Next();
                    continue;
                }
                // A record that stays where it was (a handler kept it) is passed over.
                if (!Tabla.IsEmpty() && !Tabla.Eof() && Tabla.GetBookmark() == antes)
                    Tabla.Next();
            }
        } catch (const std::exception &error) {
            // Reached when moving, cancelling or taking a bookmark fails; the walk ends there, and
            // records already deleted are not brought back.
            correcto = false;
            MensajeAviso(TextoDeError(error));
        }
        // Exceptions from the walk are caught above, so the flag is lowered after a failure too.
        EsEliminacionMultiple = false;
    }
    // Copied before the list is switched off, because the detail is shown after that.
    const QString incidencias = Servicios().ListaMensajes;
    if (!incidencias.isEmpty()) {
        QString respuesta;
        MensajePregunta(QStringLiteral("Han ocurrido incidencias en el proceso de "
                                       "eliminación.¿Desea ver el detalle de las mismas?"),
                        QStringLiteral("SI"), respuesta);
        Aplicacion().InicializarListaMensajes(QStringLiteral("OFF"));
        if (respuesta == QLatin1String("SI")) {
            MensajeInformacion(QStringLiteral("Incidencias en proceso de eliminación múltiple") +
                               CRLF + CRLF + incidencias);
        }
    } else {
        Aplicacion().InicializarListaMensajes(QStringLiteral("OFF"));
    }
    return correcto;
}

// Answers a reference, so the clause routine is installed by assigning to the result. It is empty
// until then, and the deletion by query tests that before calling it, as calling an empty
// std::function throws.
std::function<QString(const QString &)> &DatosEdicionRegistros::ClausulaWHERETabla()
{
    static std::function<QString(const QString &)> clausula;
    return clausula;
}

// Deletes from Tabla the records that meet a WHERE clause obtained through ClausulaWHERETabla. A
// query of its own lists the keys, and each one is located in Tabla and deleted there, so records
// Tabla does not hold are left alone. The answer is false on every path and says nothing about how
// many were deleted.
bool TModuloDatos::EliminacionMultipleRegistros(TOKTQuery &Tabla)
{
    QString respuesta;
    MensajePregunta(QStringLiteral("¿Está Vd.realmente seguro de querer realizar una "
                                   "eliminación múltiple?"),
                    QStringLiteral("NO"), respuesta);
    if (respuesta == QLatin1String("NO"))
        return false;
    const QString tabla = GetTablaSentenciaSQL(Tabla.SQL());
    // The name is joined into the text of the SELECT, where it cannot be bound, so anything but a
    // qualified name stops the process.
    if (tabla.isEmpty() || !plat::sql::isQualifiedName(tabla) ||
        !DatosEdicionRegistros::ClausulaWHERETabla())
        return false;
    const QString clausula = DatosEdicionRegistros::ClausulaWHERETabla()(tabla);
    // A blank clause would select the whole table, so it stops the process just as a text
    // beginning with "Cancelar" does.
    if (clausula.trimmed().isEmpty() || clausula.startsWith(QLatin1String("Cancelar")))
        return false;

    DatosAperturaTablas::MensajeProgreso(QStringLiteral("ON"),
                                         QStringLiteral("Eliminación Múltiple"),
                                         QStringLiteral("Eliminando..."));
    try {
        const QStringList clave = DatosPosicionesTabla::NombreCamposIndice(tabla, QString())
                                      .split(u';', Qt::SkipEmptyParts);
        const int k = DatosPosicionesTabla::NumeroCamposIndice(tabla, QString());
        // The keys are walked in a separate query, so deleting from Tabla does not move the cursor
        // that drives the loop.
        auto propia = std::make_unique<TOKTQuery>(&Aplicacion().PropietarioComponentes());
        propia->SetDatabaseName(Tabla.DatabaseName());
        propia->SetSQL(QStringLiteral("SELECT ") +
                       DatosPosicionesTabla::NombreCamposTabla(tabla)
                           .split(u';', Qt::SkipEmptyParts)
                           .join(u',') +
                       QStringLiteral(" FROM ") + tabla + u' ' + clausula);
        // Without key fields, or with fewer names than the index has fields, a record could not be
        // told from others, so nothing is deleted.
        if (k > 0 && clave.size() >= k && DatosQuery::EjecutarQuery(*propia)) {
            for (propia->First(); !propia->Eof(); propia->Next()) {
                QVariantList valores;
                // Key values are read by position, which requires the key fields to be the first k
                // columns of the table.
                for (int i = 0; i < k; ++i)
                    valores.append(propia->Fields(i)->Value());
                // Locate takes a plain value for one field and a list for several: a key
                // Serie;Numero searches with the list (A, 1027), a key of one field with the value
                // itself.
                const QVariant buscado = k == 1 ? valores.front() : QVariant(valores);
                if (Tabla.Locate(clave.mid(0, k).join(u';'), buscado)) {
                    DatosAperturaTablas::MensajeProgreso(QString(), QString(),
                                                         QStringLiteral("Eliminando..."));
                    // The try block is outside the loop, so the first failed deletion ends the
                    // walk, unlike in the data set version.
                    Tabla.Delete();
                }
            }
        }
    } catch (const std::exception &error) {
        MensajeAviso(TextoDeError(error));
    }
    // Placed after the catch so that the progress message is closed after a failure as well.
    DatosAperturaTablas::MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
    return false;
}

bool DatosEdicionRegistros::InsertaLineaTablaOK(TOKTTable &Tabla, const QByteArray &Posicion)
{
    using namespace edicion_registros;
    const QString kError = QStringLiteral("¡ Se ha producido un error insertando la línea !");

    std::unique_ptr<TOKTTable> segunda;
    QStringList clave;
    QVariantList documento;
    QVariant linea;
    try {
        for (int intento = 1; !segunda && intento <= kIntentosApertura; ++intento)
            segunda = segundaTabla(Tabla.DatabaseName(), Tabla.TableName());
        if (!segunda) {
            MensajeAviso(kError);
            return false;
        }
        clave = DatosPosicionesTabla::NombreCamposIndice(Tabla, QString())
                    .split(u';', Qt::SkipEmptyParts);
        // The bookmark holds the key values of the caller's index.
        if (segunda->IndexName() != Tabla.IndexName())
            segunda->SetIndexName(Tabla.IndexName());
        segunda->GotoBookmark(Posicion);
        // Arriving is not enough: the bookmark is read back and compared, so that a line deleted
        // meanwhile does not open the gap at some other record.
        if (Posicion.isEmpty() || segunda->GetBookmark() != Posicion)
            throw plat::DatabaseError(QStringLiteral("la línea indicada no existe"));
        for (const QString &campo : std::as_const(clave))
            documento.append(segunda->FieldByName(campo)->Value());
        // The last key field is the line number; what remains in documento are the values that
        // identify the document.
        linea = documento.isEmpty() ? QVariant() : documento.takeLast();
    } catch (const std::exception &error) {
        MensajeAviso(kError + CRLF + TextoDeError(error));
        return false;
    }
    // The line number must be whole because it is raised by 1 in SQL, and the names must be plain
    // identifiers because they are joined into the statements as text.
    if (clave.isEmpty() || !EnteroSQL(linea) ||
        !plat::sql::arePlainIdentifiers(
            clave + QStringList{DatosNombresTablas::NombreTablaOriginal(Tabla.TableName())})) {
        MensajeAviso(kError);
        return false;
    }

    // Every line from N on moves one number up, highest first, so no two lines ever share a
    // number; the walk is one unit, so a failure leaves every line where it was.
    const QString nombreTabla = DatosNombresTablas::NombreTablaOriginal(Tabla.TableName());
    // Taking the line field off leaves clave and documento with the same length and order, which
    // the "?" marks built next depend on.
    const QString campoLinea = clave.takeLast();
    QString documentoIgual;
    // For Serie and Numero this gives "Serie = ? AND Numero = ? AND ", ready for the line
    // condition. With a key of a single field it stays empty and the whole table counts as one
    // document.
    for (const QString &campo : std::as_const(clave))
        documentoIgual += campo + QStringLiteral(" = ? AND ");
    const QString lectura = QStringLiteral("SELECT ") + campoLinea + QStringLiteral(" FROM ") +
                            nombreTabla + QStringLiteral(" WHERE ") + documentoIgual + campoLinea +
                            QStringLiteral(" >= ? ORDER BY ") + campoLinea +
                            QStringLiteral(" DESC");
    const QString cambio = QStringLiteral("UPDATE ") + nombreTabla + QStringLiteral(" SET ") +
                           campoLinea + QStringLiteral(" = ") + campoLinea +
                           QStringLiteral(" + 1 WHERE ") + documentoIgual + campoLinea +
                           QStringLiteral(" = ?");
    try {
        plat::sql::Connection *conexion = segunda->Connection();
        if (!conexion)
            throw plat::DatabaseError(QStringLiteral("la tabla no tiene conexión"));
        plat::sql::runInTransaction(
            *conexion, transacciones_registros::unidadRegistros(), [&](plat::sql::Connection &c) {
                // The numbers to move are read first, highest first, and each then gets its own
                // UPDATE; raising the lowest first would clash with its neighbour in the primary
                // key.
                const plat::sql::Result lineas =
                    c.execute(lectura, documento + QVariantList{linea});
                for (int f = 0; f < lineas.rowCount(); ++f) {
                    const plat::sql::Result hecho =
                        c.execute(cambio, documento + QVariantList{lineas.value(f, 0)});
                    // No row changed means the line went away or was renumbered after the reading.
                    // The exception undoes the moves already made in this transaction.
                    if (hecho.rowsAffected != 1)
                        throw plat::DatabaseError(
                            QStringLiteral("otra sesión ha cambiado la línea ") +
                            lineas.value(f, 0).toString());
                }
            });
    } catch (const std::exception &error) {
        MensajeAviso(kError + CRLF + TextoDeError(error));
        return false;
    }
    return true;
}
