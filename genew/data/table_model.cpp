// The table component: binding to a connection, the index catalog and the key of an index,
// opening and closing, and the fields' display properties across window loads.

#include "table.h"

#include "component_routines.h"
#include "connection_binding.h"
#include "data_source.h"
#include "database.h"

#include "common/literales_sql.h"
#include "common/rutinas_texto.h"

#include "dataset/data_source.h"
#include "dataset/field.h"

#include "sql/connection.h"

#include <algorithm>

namespace table_model {

// A function-local static is built at the first call, so a finder can be installed even while
// other units are still initialising their globals. Until one is installed it holds an empty
// function, which GridAsociado tests before calling.
BuscadorRejillaTabla &buscadorRejilla()
{
    static BuscadorRejillaTabla buscador;
    return buscador;
}

// The value of a name=value line of the catalog, the name compared without regard to case.
QString valorCatalogo(const QStringList &catalogo, const QString &nombre)
{
    // Each line is cut at its first equals sign and the first matching name wins. In
    // "MARCAJE_Clave1=Numero", asking for "marcaje_clave1" gives "Numero". A missing name and a
    // name without a value both give an empty string, and callers treat the two alike.
    for (const QString &linea : catalogo) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual >= 0 && QStringView(linea).left(igual).compare(nombre, Qt::CaseInsensitive) == 0)
            return linea.mid(igual + 1);
    }
    return QString();
}

} // namespace table_model

// There is one finder for the whole program: installing another replaces it for every table, and
// installing an empty one leaves only the grid known to the data source.
void InstalarBuscadorRejillaTabla(BuscadorRejillaTabla buscador)
{
    table_model::buscadorRejilla() = std::move(buscador);
}

TOKTTable::TOKTTable(plat::Component *AOwner)
    : plat::DataSet(AOwner)
    , m_consultaAux(std::make_unique<plat::DataSet>())
{
    InstalarConexionesDeComponentes();
}

TOKTTable::~TOKTTable() = default;

// --- Binding -------------------------------------------------------------------------------------

void TOKTTable::SetDatabaseName(const QString &value)
{
    fDatabaseName = value;
    vincular(value);
}

// Points the table and its auxiliary query at the same connection, so that both work on the same
// database. A failure is shown as a message and not raised, so the caller of SetDatabaseName
// cannot tell from an exception that the binding failed.
void TOKTTable::vincular(const QString &nombre)
{
    try {
        const ConexionElegida eleccion = ElegirConexionTabla(nombre);
        if (eleccion.conexion) {
            m_conexion = eleccion.conexion;
            VincularConexion(*this, eleccion.conexion);
            VincularConexion(*m_consultaAux, eleccion.conexion);
        } else {
            // A null m_conexion is what tells CargarIndices and definicionTabla to make a
            // connection of their own from the connection string.
            m_conexion = nullptr;
            SetConnectionString(eleccion.cadenaConexion);
            m_consultaAux->SetConnectionString(eleccion.cadenaConexion);
        }
    } catch (const std::exception &error) {
        MostrarMensajeComponente(
            QStringLiteral("Error en la asignación de la propiedad DatabaseName en el TOKTTable ") +
            Name() + CRLF + QStringLiteral("Motivo: ") + TextoDeError(error));
    }
}

// --- Properties ----------------------------------------------------------------------------------

void TOKTTable::SetActive(bool value)
{
    fActive = value;
    if (value)
        Open();
    else
        Close();
}

// Changes the table in a fixed order: the index catalog is reloaded first, because SetIndexName
// looks the key up in it. The SQL is emptied before SetIndexName too, so that call loads no window
// and the next Open writes a statement for the new table.
void TOKTTable::SetTableName(const QString &value)
{
    if (value == fTableName)
        return;
    fTableName = value;
    CargarIndices();
    SetSQL(QString());
    SetIndexName(QString());
}

void TOKTTable::SetIndexName(const QString &value)
{
    // Clearing a name that is already empty must not replace a key given through IndexFieldNames
    // with that of the default index. SetIndexFieldNames has the mirror of this test.
    if (value.isEmpty() && fIndexName.isEmpty() && !fIndexFieldNames.isEmpty())
        return;
    fIndexName = value;
    // The old key columns are kept for comparison: an open table reloads only if the new index
    // really has other columns, or the same ones in another order.
    const QStringList antes = m_nombresCamposIndice;
    CargarCamposIndice(fTableName, value);
    if (plat::DataSet::Active() && !SQL().isEmpty() && antes != m_nombresCamposIndice) {
        // A range is a condition on the columns of the key it was set for, so it is dropped with
        // the old key. CancelRange closes and reopens the table, which makes a separate window
        // load unnecessary.
        if (!m_range.isEmpty())
            CancelRange();
        else
            cargarPrimeraVentana();
    }
}

void TOKTTable::SetIndexFieldNames(const QString &value)
{
    if (value.isEmpty() && fIndexFieldNames.isEmpty() && !fIndexName.isEmpty())
        return;
    fIndexFieldNames = value;
    const QStringList antes = m_nombresCamposIndice;
    if (!value.isEmpty()) {
        if (m_listaCamposIndices.isEmpty())
            CargarIndices();
        // ComprobarIndiceUnico expects the catalog's separator, so "Familia;Numero" is passed as
        // "Familia|Numero". With no index name to go by, the key counts as unique only if it
        // contains every primary key column.
        m_esIndiceUnico =
            ComprobarIndiceUnico(fTableName, QString(), QString(value).replace(u';', u'|'));
        m_nombresCamposIndice = value.split(u';');
        // The types always describe these names: now when open, else at the next Open.
        if (plat::DataSet::Active())
            m_tiposCamposIndice = TiposCampos(fTableName, m_nombresCamposIndice);
        else
            m_tiposCamposIndice.clear();
    } else {
        // Without field names the key goes back to the index in fIndexName, or to the "Clave1"
        // index if that is empty as well.
        CargarCamposIndice(fTableName, fIndexName);
    }
    if (plat::DataSet::Active() && !SQL().isEmpty() && antes != m_nombresCamposIndice)
        cargarPrimeraVentana();
}

void TOKTTable::SetDescendingFields(const QString &value)
{
    if (value == fDescendingFields)
        return;
    fDescendingFields = value;
    if (plat::DataSet::Active() && !SQL().isEmpty())
        cargarPrimeraVentana();
}

void TOKTTable::SetReadOnly(bool value)
{
    fReadOnly = value;
    const plat::LockType bloqueo = value ? plat::LockType::ReadOnly : plat::LockType::Optimistic;
    SetLockType(bloqueo);
    m_consultaAux->SetLockType(bloqueo);
}

// Builds the condition from the key range, Filter, FiltroWHERE and FiltroUsuario, in that order.
// The range counts even when the table is not filtered; the other three need Filtered. Each part
// has its own parentheses, so an OR inside one cannot spill into the next, and they also allow the
// AND without blanks: "(Familia = 'A')AND(Numero < 100)". An empty result means no restriction.
QString TOKTTable::CalculaRangoFiltro() const
{
    QString condicion;
    QString separador;
    if (!m_range.isEmpty()) {
        condicion = u'(' + m_range + u')';
        separador = QStringLiteral(" AND ");
    }
    if (Filtered()) {
        if (!Filter().isEmpty()) {
            condicion += separador + u'(' + Filter() + u')';
            separador = QStringLiteral(" AND ");
        }
        if (!fFiltroWHERE.isEmpty()) {
            condicion += separador + u'(' + fFiltroWHERE + u')';
            separador = QStringLiteral("AND");
        }
        if (!fFiltroUsuario.isEmpty())
            condicion += separador + u'(' + fFiltroUsuario + u')';
    }
    return condicion;
}

void TOKTTable::CancelRange()
{
    // The range has to be gone before the reopening, since Close empties the SQL and Open then
    // writes a new statement. A closed table just forgets its range.
    m_range.clear();
    if (plat::DataSet::Active()) {
        Close();
        Open();
    }
}

// --- Index catalog and keys ----------------------------------------------------------------------

void TOKTTable::CargarIndices()
{
    // Emptied first, so that each early return below leaves an empty list rather than the indexes
    // of a previous table. CargarCamposIndice and SetIndexFieldNames take an empty list as a sign
    // to load again.
    m_listaCamposIndices.clear();
    if (fTableName.isEmpty())
        return;
    QString tabla = fTableName;
    const qsizetype propietario = tabla.indexOf(QLatin1String("dbo."));
    if (propietario >= 0)
        tabla.remove(propietario, 4);
    // The indexes named after the table ("<table>_" and any suffix), by name, each with its
    // columns in key order; columns that are expressions take no part in a key. Read from the
    // catalog itself, not from what the connection keeps, so that an index another station
    // made is seen.
    if (m_conexion && !m_conexion->Connected())
        m_conexion->Open();
    plat::sql::Connection *conexion =
        m_conexion && m_conexion->Connected() ? &m_conexion->Conexion() : nullptr;
    // Owns the temporary connection until the end of the method, because conexion only points to
    // it.
    std::unique_ptr<plat::sql::Connection> propia;
    if (!m_conexion && !ConnectionString().isEmpty()) {
        propia = ConexionDeCadena(ConnectionString());
        conexion = propia.get();
    }
    const std::optional<plat::sql::TableDefinition> definicion =
        conexion ? conexion->catalog().table(tabla) : std::nullopt;
    if (!definicion)
        return;
    const QString prefijo = tabla + u'_';
    // These pointers refer to elements inside definicion, which must stay alive and unchanged
    // until the last loop is done.
    std::vector<const plat::sql::IndexDefinition *> indices;
    for (const plat::sql::IndexDefinition &indice : definicion->indexes) {
        // The length test leaves out an index named just "MARCAJE_", with nothing after the
        // prefix; "MARCAJE_Clave1" passes.
        if (indice.name.size() > prefijo.size() &&
            indice.name.startsWith(prefijo, Qt::CaseInsensitive)) {
            indices.push_back(&indice);
        }
    }
    std::stable_sort(indices.begin(), indices.end(), [](const auto *a, const auto *b) {
        return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
    });
    for (const plat::sql::IndexDefinition *indice : indices) {
        QStringList columnas = indice->columns;
        // Removes the empty names left by expression columns. An index made up of nothing else
        // gets no line, while one on Familia and Numero is kept as "name=Familia|Numero".
        columnas.removeAll(QString());
        if (!columnas.isEmpty())
            m_listaCamposIndices.append(indice->name + u'=' + columnas.join(u'|'));
    }
}

// Opens the bound connection if it is closed, or uses a temporary one made from the connection
// string. With neither, or if the connection does not open, the result is nullopt, and TiposCampos
// then returns no types.
std::optional<plat::sql::TableDefinition> TOKTTable::definicionTabla(const QString &Tabla)
{
    if (m_conexion) {
        if (!m_conexion->Connected())
            m_conexion->Open();
        if (!m_conexion->Connected())
            return std::nullopt;
        return m_conexion->Conexion().tableDefinition(Tabla);
    }
    if (ConnectionString().isEmpty())
        return std::nullopt;
    // The temporary connection lasts until the end of this statement, by which time the result has
    // been built.
    return ConexionDeCadena(ConnectionString())->tableDefinition(Tabla);
}

void TOKTTable::CargarCamposIndice(const QString &Tabla, const QString &Indice)
{
    if (m_listaCamposIndices.isEmpty())
        CargarIndices();
    QString indice = Indice;
    // A short index name is completed with the table's: for MARCAJE, "Fecha" becomes
    // "MARCAJE_Fecha" and an empty name becomes "MARCAJE_Clave1". A name that already has an
    // underscore is looked up as it stands.
    if (!indice.contains(u'_')) {
        indice = QuitarPropietarioTabla(Tabla) + u'_' +
                 (indice.isEmpty() ? QStringLiteral("Clave1") : indice);
    }
    const QString columnas = table_model::valorCatalogo(m_listaCamposIndices, indice);
    // Splitting an empty string gives a list with one empty name, not an empty list, and that
    // would pass for a key of one column.
    m_nombresCamposIndice = columnas.isEmpty() ? QStringList() : columnas.split(u'|');
    m_tiposCamposIndice = TiposCampos(Tabla, m_nombresCamposIndice);
    // An index the catalog lacks gives no key: no window can start after a row, so the table
    // reads all its rows rather than only its first window.
    m_esIndiceUnico =
        !m_nombresCamposIndice.isEmpty() && ComprobarIndiceUnico(Tabla, indice, columnas);
}

// Returns the catalog types in the order of Campos. A column that is not found adds nothing, so
// the result can be shorter than Campos and positions then no longer match. An empty name ends the
// list.
QStringList TOKTTable::TiposCampos(const QString &Tabla, const QStringList &Campos)
{
    QStringList tipos;
    if (Campos.isEmpty() || Campos.front().isEmpty())
        return tipos;
    const std::optional<plat::sql::TableDefinition> definicion =
        definicionTabla(QuitarPropietarioTabla(Tabla));
    if (!definicion)
        return tipos;
    for (const QString &campo : Campos) {
        if (campo.isEmpty())
            break;
        // The catalog and the program may differ in the case of a name: it does not count.
        for (const plat::sql::ColumnDefinition &columna : definicion->columns) {
            if (columna.name.compare(campo, Qt::CaseInsensitive) == 0) {
                tipos.append(columna.type);
                break;
            }
        }
    }
    return tipos;
}

// Tells whether a key identifies a single row. An index named as the primary one is accepted by
// its name; any other must contain all the primary key's columns, in whatever order. With "Numero"
// as primary key, "Familia|Numero" is unique and "Familia" is not.
bool TOKTTable::ComprobarIndiceUnico(const QString &Tabla, const QString &Indice,
                                     const QString &Columnas)
{
    if (Indice.contains(QLatin1String("_Clave1")))
        return true;
    const QString primaria = table_model::valorCatalogo(
        m_listaCamposIndices, QuitarPropietarioTabla(Tabla) + QStringLiteral("_Clave1"));
    // With no known primary key there is nothing to prove uniqueness with, so the answer is no.
    if (primaria.isEmpty())
        return false;
    const QStringList columnas = Columnas.split(u'|');
    for (const QString &columna : primaria.split(u'|')) {
        if (!columnas.contains(columna, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// --- Opening and closing -------------------------------------------------------------------------

void TOKTTable::Open()
{
    if (m_conexion)
        FormatoFechaSQLActual = m_conexion->FormatoFechaSQL;
    if (Eliminando)
        return;
    if (plat::DataSet::Active()) {
        fActive = true;
        return;
    }
    SetCommandTimeout(TiempoEsperaApertura);
    // A key can be missing altogether, or have names without types when SetIndexFieldNames ran on
    // a closed table. Each case is completed here.
    if (m_nombresCamposIndice.isEmpty())
        CargarCamposIndice(fTableName, fIndexName);
    else if (m_tiposCamposIndice.isEmpty())
        m_tiposCamposIndice = TiposCampos(fTableName, m_nombresCamposIndice);
    // Close leaves the SQL empty, so a reopening comes through here and picks up the filters and
    // range in force. SentenciaBloque fills in the parameters along with the text, and both must
    // be set together.
    if (SQL().isEmpty()) {
        QVariantList parametros;
        SetSQL(SentenciaBloque(QStringLiteral("first"), QVariantList(), QString(), &parametros));
        SetParams(parametros);
    }
    // A detail whose master is closed stays closed, but counts as asked to open: its master
    // opens it with a range later.
    const plat::DataSet *maestro = fMasterSource ? fMasterSource->DataSet() : nullptr;
    if (maestro && !maestro->Active()) {
        fActive = true;
        return;
    }
    try {
        plat::DataSet::Open();
    } catch (...) {
        // A statement that failed is not the table's: the next opening writes its own again
        // (with the filters then in force) instead of running the failed one.
        SetSQL(QString());
        SetCommandTimeout(0);
        throw;
    }
    SetCommandTimeout(0);
    fActive = true;
    // The cursor starts on the first row, so an empty table is at its beginning and its end at
    // once.
    fBOF = true;
    fEOF = IsEmpty();
    // The statement and parameters that produced the loaded window are kept until Close clears
    // them.
    m_sentenciaVentana = SQL();
    m_parametrosVentana = Params();
    RestaurarPropiedadesCampos();
}

void TOKTTable::Close()
{
    if (Eliminando)
        return;
    // The properties are read while the dataset is still open; RestaurarPropiedadesCampos puts
    // them back at the next Open.
    GuardarPropiedadesCampos();
    // An emptied SQL is what makes Open write a new statement. CancelRange and the filter setters
    // rely on this when they close and reopen the table.
    SetSQL(QString());
    plat::DataSet::Close();
    fActive = false;
    fBOF = true;
    fEOF = true;
    m_sentenciaVentana.clear();
    m_parametrosVentana.clear();
}

void TOKTTable::DeleteTable()
{
    // The statement runs on the auxiliary query, leaving this table's own SQL alone. It goes
    // before Close, so if it raises, the table stays open as it was.
    m_consultaAux->Close();
    m_consultaAux->SetSQL(QStringLiteral("DROP TABLE ") + fTableName);
    m_consultaAux->ExecSQL();
    m_consultaAux->Close();
    if (plat::DataSet::Active())
        Close();
}

void TOKTTable::EmptyTable()
{
    m_consultaAux->Close();
    m_consultaAux->SetSQL(QStringLiteral("DELETE FROM ") + fTableName);
    m_consultaAux->ExecSQL();
    m_consultaAux->Close();
    // The rows already loaded no longer exist in the database, so an open table is read again; a
    // closed one stays closed.
    if (plat::DataSet::Active()) {
        Close();
        Open();
    }
}

// --- Display properties of the fields --------------------------------------------------------

void TOKTTable::GuardarPropiedadesCampos()
{
    // The first entry is the table's name and each later one describes a field as name=tag,width
    // with an optional mark. A read-only Numero with tag 3 and width 12 is stored as
    // "Numero=3,12,ReadOnly".
    m_propiedadesTFields.clear();
    m_propiedadesTFields.append(fTableName);
    for (const plat::Field *campo : FieldList()) {
        QString linea = campo->FieldName() + u'=' + QString::number(campo->Tag()) + u',' +
                        QString::number(campo->DisplayWidth());
        if (campo->ReadOnly())
            linea += QStringLiteral(",ReadOnly");
        m_propiedadesTFields.append(linea);
    }
}

void TOKTTable::RestaurarPropiedadesCampos()
{
    // A list with one entry or none has no fields to restore, and another name in front means that
    // the properties were saved for a different table.
    if (m_propiedadesTFields.size() <= 1 || m_propiedadesTFields.front() != fTableName)
        return;
    for (qsizetype i = 1; i < m_propiedadesTFields.size(); ++i) {
        const QString &linea = m_propiedadesTFields.at(i);
        const qsizetype igual = linea.indexOf(u'=');
        plat::Field *campo = igual < 0 ? nullptr : FindField(linea.left(igual));
        if (!campo)
            continue; // a field that is gone
        const QStringList partes = linea.mid(igual + 1).split(u',');
        try {
            // value(2) gives an empty string when the mark is absent, so a short line is no error.
            // The mark only switches read-only on; a field without it keeps its present state.
            if (partes.value(2) == QLatin1String("ReadOnly"))
                campo->SetReadOnly(true);
            campo->SetTag(partes.value(0).toInt());
            bool numero = false;
            const int ancho = partes.value(1).toInt(&numero);
            // A width that is not a number or has not changed is not assigned, which spares the
            // data source a needless layout change.
            if (numero && ancho != campo->DisplayWidth()) {
                // The data source hears a layout change, not a new row: no detail follows.
                auto *fuente = dynamic_cast<TOKTDataSource *>(MyDataSource);
                if (fuente)
                    fuente->AsignandoDisplayWidth = true;
                try {
                    campo->SetDisplayWidth(ancho);
                } catch (...) {
                    // The flag must be lowered on this path too, or the data source would go on
                    // taking later changes for layout changes. The outer handler then swallows the
                    // error and the loop moves on to the next field, while the tag already set
                    // remains.
                    if (fuente)
                        fuente->AsignandoDisplayWidth = false;
                    throw;
                }
                if (fuente)
                    fuente->AsignandoDisplayWidth = false;
            }
        } catch (const std::exception &) {
            // The rest of this field's line is skipped.
        }
    }
}

// --- Helpers -------------------------------------------------------------------------------------

RejillaTabla *TOKTTable::GridAsociado() const
{
    // The grid known to the data source comes first and the installed finder is the fallback. The
    // result is null when neither has one, so callers must check it.
    if (const auto *fuente = dynamic_cast<const TOKTDataSource *>(MyDataSource)) {
        if (fuente->MyGrid)
            return fuente->MyGrid;
    }
    const BuscadorRejillaTabla &buscador = table_model::buscadorRejilla();
    return buscador ? buscador(*this) : nullptr;
}

int TOKTTable::filasRejilla() const
{
    const RejillaTabla *rejilla = GridAsociado();
    // Zero stands both for no grid and for a grid that is not showing.
    return rejilla && rejilla->Mostrandose() ? rejilla->FilasVisibles() : 0;
}

// A text field of lookup kind among the owner's components reads its values from this table.
bool TOKTTable::usadaEnLookup() const
{
    const plat::Component *propietario = Owner();
    if (!propietario)
        return false;
    for (int i = 0; i < propietario->ComponentCount(); ++i) {
        const auto *campo = dynamic_cast<const plat::Field *>(propietario->Components(i));
        if (campo && campo->FieldKind() == plat::Field::Kind::Lookup &&
            campo->LookupDataSet() == this &&
            (campo->DataType() == plat::FieldType::String ||
             campo->DataType() == plat::FieldType::WideString)) {
            return true;
        }
    }
    return false;
}

bool TOKTTable::filtroRegistroUsuario() const
{
    return bool(OnFilterRecord());
}

void TOKTTable::postearEdicion()
{
    // Only a row being edited is posted; one being inserted is left pending.
    if (State() == plat::DataSetState::Edit)
        Post();
}

void TOKTTable::notificarDesplazamiento()
{
    if (IsEmpty())
        return;
    if (const NotifyEvent &despues = AfterScroll()) {
        const NotifyEvent llamada = despues; // it may replace itself
        llamada(*this);
    }
}

// Gives the current row's key as text, one value per line, each ended by CRLF, the last included:
// A and 7 give "A", CRLF, "7", CRLF. A closed or empty table gives an empty string.
QString TOKTTable::ValoresClaveTexto() const
{
    if (!plat::DataSet::Active() || IsEmpty())
        return QString();
    QString texto;
    for (const QString &nombre : m_nombresCamposIndice)
        texto += FieldByName(nombre)->AsString() + CRLF;
    return texto;
}

// Returns one entry per key column even without a current row, the entries then being null
// variants, so positions match the key's columns. ValoresClaveTipados instead returns an empty
// list in that case.
QVariantList TOKTTable::ValoresClave() const
{
    QVariantList valores;
    const bool conFilas = plat::DataSet::Active() && !IsEmpty();
    for (const QString &nombre : m_nombresCamposIndice)
        valores.append(conFilas ? QVariant(FieldByName(nombre)->AsString()) : QVariant());
    return valores;
}

// Keeps each value in the field's own type, where ValoresClave turns it into text.
QVariantList TOKTTable::ValoresClaveTipados() const
{
    QVariantList valores;
    if (!plat::DataSet::Active() || IsEmpty())
        return valores;
    for (const QString &nombre : m_nombresCamposIndice)
        valores.append(FieldByName(nombre)->Value());
    return valores;
}
