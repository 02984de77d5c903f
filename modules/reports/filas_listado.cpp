#include "filas_listado.h"

#include "dataset/field.h"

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

} // namespace filas_listado

FilasListado::FilasListado(plat::DataSet &Origen, plat::Component *Propietario)
    : plat::DataSet(Propietario)
{
    SetName(Origen.Name().isEmpty() ? QStringLiteral("FilasListado") : Origen.Name());
    const int columnas = Origen.FieldCount();
    m_filas.columns.reserve(size_t(columnas));
    for (int c = 0; c < columnas; ++c) {
        const plat::Field &campo = *Origen.Fields(c);
        plat::sql::ResultColumn columna;
        columna.name = campo.FieldName();
        columna.sqlType = filas_listado::tipoSQL(campo.DataType());
        m_filas.columns.push_back(columna);
    }
    const int filas = Origen.RecordCount();
    m_filas.values.reserve(size_t(filas) * size_t(columnas));
    for (int f = 0; f < filas; ++f) {
        const plat::DataSet::RowReader lector(Origen, f);
        for (int c = 0; c < columnas; ++c)
            m_filas.values.push_back(Origen.Fields(c)->Value());
    }
    SetLockType(plat::LockType::ReadOnly);
    if (columnas > 0)
        Open();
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

plat::sql::Result FilasListado::fetchResult()
{
    // Opened again (a caller's Refresh), the same rows.
    return m_filas;
}
