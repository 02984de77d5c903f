// Copying field values between records, copying sets of rows between two tables (usually the
// same table of two companies) and emptying a table.

#include "copia_tablas.h"

#include "apertura_tablas.h"
#include "fallos_sentencias.h"
#include "nombres_tablas.h"

#include "common/mensajes.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/table.h"

#include "base/wait_cursor.h"
#include "dataset/field.h"
#include "sql/catalog.h"
#include "sql/connection.h"
#include "sql/identifiers.h"
#include "sql/transaction.h"

#include <QSet>

#include <exception>

namespace copia_tablas {

const QString kCopiaModoAgregar = QStringLiteral("Agregar");
const QString kCopiaModoSustituir = QStringLiteral("Sustituir");
const QString kCopiaModoAgregarSustituir = QStringLiteral("Agregar/Sustituir");
const QString kCopiaErrorEjecucion =
    QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ");

// Closes the progress window however the copy ends.
class CopiaProgreso
{
public:
    CopiaProgreso()
    {
        DatosAperturaTablas::MensajeProgreso(QStringLiteral("ON"), QString(),
                                             QStringLiteral("Copiando Registros"));
    }
    ~CopiaProgreso()
    {
        DatosAperturaTablas::MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
    }
    CopiaProgreso(const CopiaProgreso &) = delete;
    CopiaProgreso &operator=(const CopiaProgreso &) = delete;
};

// The open connection of a table, or nullptr.
plat::sql::Connection *conexion(TOKTTable &tabla)
{
    plat::sql::Connection *conexion = tabla.Connection();
    if (conexion && !conexion->isOpen())
        conexion->open();
    return conexion;
}

// The columns of a table of a connection's catalog, as declared; empty when it has none.
QStringList columnas(plat::sql::Connection &conexion, const QString &tabla)
{
    QStringList columnas;
    if (const auto definicion = conexion.catalog().table(tabla)) {
        for (const plat::sql::ColumnDefinition &columna : definicion->columns)
            columnas.append(columna.name);
    }
    return columnas;
}

// "(A.f = B.f OR (A.f IS NULL AND B.f IS NULL))" for each key field, joined by " AND ".
QString copiaUnion(const QStringList &clave, const QString &a, const QString &b)
{
    QStringList partes;
    for (const QString &campo : clave) {
        const QString ca = a + u'.' + campo;
        const QString cb = b + u'.' + campo;
        partes.append(u'(' + ca + QStringLiteral(" = ") + cb + QStringLiteral(" OR (") + ca +
                      QStringLiteral(" IS NULL AND ") + cb + QStringLiteral(" IS NULL))"));
    }
    return partes.join(QStringLiteral(" AND "));
}

// Reports why the copy did not run: the failure caught, with the statement that was running,
// or, without one, the reason alone.
void aviso(const QString &motivo, const std::exception_ptr &fallo, const QString &sentencia)
{
    const QString texto = kCopiaErrorEjecucion + motivo;
    if (!fallo) {
        MensajeAviso(texto);
        return;
    }
    try {
        std::rethrow_exception(fallo);
    } catch (const std::exception &error) {
        AvisarFalloSentencia(error, texto, sentencia);
    }
}

} // namespace copia_tablas

void DatosCopiaTablas::CopiaCamposCoincidentes(plat::DataSet &TablaOrigen,
                                               plat::DataSet &TablaDestino, const QString &Campos,
                                               const QString &Opciones)
{
    const bool sinBlancos = Opciones.contains(QLatin1String("NoCopiarBlancos"));
    QStringList nombres;
    if (!Campos.isEmpty()) {
        // The list ends at its first empty element.
        for (const QString &nombre : Campos.split(u';')) {
            if (nombre.isEmpty())
                break;
            nombres.append(nombre);
        }
    } else {
        for (const plat::Field *campo : TablaOrigen.FieldList())
            nombres.append(campo->FieldName());
    }
    for (const QString &nombre : std::as_const(nombres)) {
        try {
            const plat::Field *origen = TablaOrigen.FindField(nombre);
            plat::Field *destino = TablaDestino.FindField(nombre);
            if (!origen || !destino)
                continue;
            const QString valor = origen->AsString();
            if (sinBlancos && valor.isEmpty())
                continue;
            destino->SetAsString(valor);
        } catch (const std::exception &) {
            // A field that refuses the value keeps the one it had.
        }
    }
}

bool DatosCopiaTablas::CopiarRegistros(TOKTTable &TablaOrigen, TOKTTable &TablaDestino,
                                       const QString &Modo)
{
    const bool agregar = Modo == copia_tablas::kCopiaModoAgregar;
    const bool sustituir = Modo == copia_tablas::kCopiaModoSustituir;
    const bool agregarSustituir = Modo == copia_tablas::kCopiaModoAgregarSustituir;
    if (!agregar && !sustituir && !agregarSustituir)
        return false;

    plat::WaitCursor reloj;
    copia_tablas::CopiaProgreso progreso;

    plat::sql::Connection *origen = nullptr;
    plat::sql::Connection *destino = nullptr;
    QString motivo;
    std::exception_ptr fallo;
    try {
        origen = copia_tablas::conexion(TablaOrigen);
        destino = copia_tablas::conexion(TablaDestino);
    } catch (const std::exception &error) {
        motivo = TextoDeError(error);
        fallo = std::current_exception();
    }
    if (!origen || !destino) {
        copia_tablas::aviso(motivo.isEmpty() ? QStringLiteral("sin conexión") : motivo, fallo,
                            QString());
        return false;
    }

    // Each table in the catalog of its own connection; the statements run on the destination's,
    // which reaches the source by its three-part name.
    const QString catalogoOrigen = origen->currentCatalog();
    const QString tablaOrigen = DatosNombresTablas::NombreTablaOriginal(TablaOrigen.TableName());
    const QString tablaDestino = DatosNombresTablas::NombreTablaOriginal(TablaDestino.TableName());
    const QStringList clave = TablaOrigen.NombresCamposIndice();
    QStringList columnasDestino;
    QStringList columnas;
    try {
        columnasDestino = copia_tablas::columnas(*destino, tablaDestino);
        for (const QString &columna : copia_tablas::columnas(*origen, tablaOrigen)) {
            if (columnasDestino.contains(columna, Qt::CaseInsensitive))
                columnas.append(columna);
        }
    } catch (const std::exception &error) {
        motivo = TextoDeError(error);
        fallo = std::current_exception();
    }
    // Names are placed in the statements as they are: only plain identifiers may be.
    const bool nombresValidos = plat::sql::arePlainIdentifiers(
        QStringList{catalogoOrigen, tablaOrigen, tablaDestino} + clave + columnas);
    if (!nombresValidos || clave.isEmpty() || columnas.isEmpty()) {
        if (motivo.isEmpty()) {
            motivo = QStringLiteral("no es posible copiar los registros de ") +
                     TablaOrigen.TableName() + QStringLiteral(" en ") + TablaDestino.TableName();
        }
        copia_tablas::aviso(motivo, fallo, QString());
        return false;
    }

    const QString fuente = catalogoOrigen + QStringLiteral(".dbo.") + tablaOrigen;
    const QString condicion = TablaOrigen.CalculaRangoFiltro();
    const QString yCondicion =
        condicion.isEmpty() ? QString() : QStringLiteral(" AND (") + condicion + u')';
    const QString lista = columnas.join(QStringLiteral(", "));
    // The source rows (alias O) that correspond to the destination's current row.
    const QString enOrigen =
        QStringLiteral("SELECT 1 FROM ") + fuente + QStringLiteral(" O WHERE ") +
        copia_tablas::copiaUnion(clave, QStringLiteral("O"), tablaDestino) + yCondicion;

    QStringList sentencias;
    if (agregarSustituir) {
        sentencias.append(QStringLiteral("DELETE FROM ") + tablaDestino +
                          QStringLiteral(" WHERE EXISTS (") + enOrigen + u')');
        sentencias.append(
            QStringLiteral("INSERT INTO ") + tablaDestino + QStringLiteral(" (") + lista +
            QStringLiteral(") SELECT ") + lista + QStringLiteral(" FROM ") + fuente +
            QStringLiteral(" O") +
            (condicion.isEmpty() ? QString() : QStringLiteral(" WHERE (") + condicion + u')'));
    } else if (sustituir) {
        QStringList asignaciones;
        for (const QString &columna : std::as_const(columnas)) {
            if (clave.contains(columna, Qt::CaseInsensitive))
                continue;
            asignaciones.append(columna + QStringLiteral(" = (SELECT O.") + columna +
                                enOrigen.mid(QStringLiteral("SELECT 1").size()) + u')');
        }
        if (!asignaciones.isEmpty()) {
            sentencias.append(QStringLiteral("UPDATE ") + tablaDestino + QStringLiteral(" SET ") +
                              asignaciones.join(QStringLiteral(", ")) +
                              QStringLiteral(" WHERE EXISTS (") + enOrigen + u')');
        }
    } else {
        sentencias.append(
            QStringLiteral("INSERT INTO ") + tablaDestino + QStringLiteral(" (") + lista +
            QStringLiteral(") SELECT ") + lista + QStringLiteral(" FROM ") + fuente +
            QStringLiteral(" O WHERE NOT EXISTS (SELECT 1 FROM ") + tablaDestino +
            QStringLiteral(" D WHERE ") +
            copia_tablas::copiaUnion(clave, QStringLiteral("D"), QStringLiteral("O")) + u')' +
            yCondicion);
    }

    // The steps form one unit: inside the caller's transaction when there is one (a failure
    // marks it so that it is rolled back), else in one of their own, so that a failure half way
    // leaves the destination as it was and never without the rows it had.
    QString enCurso;
    bool correcto = true;
    const bool propia = !destino->inTransaction();
    try {
        // Another catalog is reached (attached) before the transaction begins.
        enCurso = QStringLiteral("SELECT COUNT(*) FROM ") + fuente + QStringLiteral(" WHERE 1 = 0");
        destino->execute(enCurso);
        plat::sql::runInTransaction(*destino, [&] {
            for (const QString &sentencia : std::as_const(sentencias)) {
                enCurso = sentencia;
                destino->execute(sentencia);
            }
            enCurso.clear();
        });
    } catch (const std::exception &error) {
        correcto = false;
        motivo = TextoDeError(error);
        fallo = std::current_exception();
        if (!propia)
            Servicios().TransaccionConErrores = true;
    }
    if (!correcto)
        copia_tablas::aviso(motivo, fallo, enCurso);
    return correcto;
}

void DatosCopiaTablas::VaciarTabla(TOKTTable &Tabla)
{
    const plat::DataSetState estado = Tabla.State();
    if (estado == plat::DataSetState::Edit || estado == plat::DataSetState::Insert ||
        estado == plat::DataSetState::SetKey) {
        Tabla.Cancel();
    }
    try {
        Tabla.EmptyTable();
        return;
    } catch (const std::exception &) {
        // Some rows cannot go: delete the others one by one.
    }
    if (!Tabla.plat::DataSet::Active())
        Tabla.Open();
    // The keys of the rows that refused deletion: met again (a deletion stands on the row
    // before when it removed the last one), they are passed over, so the loop always ends.
    QSet<QByteArray> quedan;
    Tabla.First();
    while (!Tabla.Eof()) {
        const QByteArray clave = Tabla.GetBookmark();
        if (quedan.contains(clave)) {
            Tabla.Next();
            continue;
        }
        try {
            Tabla.Delete();
        } catch (const std::exception &) {
            quedan.insert(clave);
            if (Tabla.State() != plat::DataSetState::Browse)
                Tabla.Cancel();
            Tabla.Next();
        }
    }
    if (!quedan.isEmpty()) {
        MensajeAviso(QStringLiteral("¡La tabla ") + Tabla.Name() + u'(' + Tabla.TableName() +
                     QStringLiteral(") no se ha sido vaciada completamente!"));
    }
}
