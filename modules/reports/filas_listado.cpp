#include "filas_listado.h"

#include "dataset/field.h"
#include "dataset/row_set.h"

namespace filas_listado {

// The SQL Server type name that gives back a field of this type when the copy is opened.
QString tipoSQL(plat::FieldType Tipo)
{
    switch (Tipo) {
    case plat::FieldType::WideString:
        return QStringLiteral("nvarchar");
    case plat::FieldType::Memo:
        return QStringLiteral("text");
    case plat::FieldType::SmallInt:
        return QStringLiteral("smallint");
    case plat::FieldType::Integer:
    case plat::FieldType::AutoInc:
        return QStringLiteral("int");
    case plat::FieldType::LargeInt:
        return QStringLiteral("bigint");
    case plat::FieldType::Float:
        return QStringLiteral("float");
    case plat::FieldType::DateTime:
        return QStringLiteral("datetime");
    case plat::FieldType::Boolean:
        return QStringLiteral("bit");
    case plat::FieldType::Blob:
        return QStringLiteral("varbinary");
    case plat::FieldType::String:
    case plat::FieldType::Unknown:
        break;
    }
    return QStringLiteral("varchar");
}

// Whether the rows of Origen can be shared as they are: it shows every row it holds (no record
// filter), and its fields are the columns of its rows, in order (no calculated, look-up or
// missing ones).
bool filasCompartibles(const plat::DataSet &Origen)
{
    if (!Origen.Active() || Origen.Filtered())
        return false;
    const std::vector<plat::FieldDef> &columnas = Origen.FieldDefs();
    if (columnas.size() != size_t(Origen.FieldCount()))
        return false;
    for (int c = 0; c < Origen.FieldCount(); ++c) {
        const plat::Field &campo = *Origen.Fields(c);
        if (campo.FieldKind() != plat::Field::Kind::Data ||
            campo.FieldName().compare(columnas[size_t(c)].name, Qt::CaseInsensitive) != 0 ||
            campo.DataType() != columnas[size_t(c)].type)
            return false;
    }
    return true;
}

} // namespace filas_listado

FilasListado::FilasListado(plat::DataSet &Origen, plat::Component *Propietario)
    : plat::DataSet(Propietario)
{
    SetName(Origen.Name().isEmpty() ? QStringLiteral("FilasListado") : Origen.Name());
    SetLockType(plat::LockType::ReadOnly);
    const int columnas = Origen.FieldCount();
    m_filas.columns.reserve(size_t(columnas));
    for (int c = 0; c < columnas; ++c) {
        const plat::Field &campo = *Origen.Fields(c);
        plat::sql::ResultColumn columna;
        columna.name = campo.FieldName();
        columna.sqlType = filas_listado::tipoSQL(campo.DataType());
        m_filas.columns.push_back(columna);
    }
    if (columnas == 0)
        return;
    if (filas_listado::filasCompartibles(Origen)) {
        // Every row the other one holds is shown, each field a column of them: the rows are
        // shared, and copied only when either side changes them.
        CloneCursor(Origen);
    } else {
        const int filas = Origen.RecordCount();
        m_filas.values.reserve(size_t(filas) * size_t(columnas));
        for (int f = 0; f < filas; ++f) {
            const plat::DataSet::RowReader lector(Origen, f);
            for (int c = 0; c < columnas; ++c)
                m_filas.values.push_back(Origen.Fields(c)->Value());
        }
        Open();
    }
    // The fields as the listing and the exports read them.
    for (int c = 0; c < columnas && c < FieldCount(); ++c) {
        const plat::Field &origen = *Origen.Fields(c);
        plat::Field &copia = *Fields(c);
        copia.SetSize(origen.Size());
        copia.SetDisplayLabel(origen.DisplayLabel());
        copia.SetDisplayWidth(origen.DisplayWidth());
        copia.SetDisplayFormat(origen.DisplayFormat());
        copia.SetEditFormat(origen.EditFormat());
        copia.SetAlignment(origen.Alignment());
        copia.SetVisible(origen.Visible());
        copia.SetTag(origen.Tag());
        copia.SetOnGetText(origen.OnGetText());
    }
}

FilasListado::~FilasListado() = default;

void FilasListado::Close()
{
    // The rows are kept for a next opening: they are the only copy.
    if (Active() && rows() && m_filas.values.empty()) {
        const plat::RowSet &filas = *rows();
        m_filas.values.reserve(size_t(filas.rowCount()) * size_t(filas.columnCount()));
        for (int f = 0; f < filas.rowCount(); ++f) {
            for (int c = 0; c < filas.columnCount(); ++c)
                m_filas.values.push_back(filas.value(f, c));
        }
    }
    plat::DataSet::Close();
}

plat::sql::Result FilasListado::fetchResult()
{
    // The values move into the rows opened; Close keeps them again.
    plat::sql::Result resultado;
    resultado.columns = m_filas.columns;
    resultado.values = std::move(m_filas.values);
    m_filas.values.clear();
    return resultado;
}
