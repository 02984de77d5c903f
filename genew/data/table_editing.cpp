// The table's editing: Append at the end of the last window, Post with neutral values for empty
// fields and one more try of a failed update, Delete that finds its place again, bookmarks made
// of the row's key values, and the hooks of a table read from a form (a new row of a detail
// table takes the master's values).
//
// An update is written over the row as it was read (the data set locates it by all its
// columns), so it fails when another station changed the row meanwhile. Post then reads the
// table again at the row's key and writes the values the row held once more, exactly as they
// were, typed: no date, time or number goes through a text on the way. A failed insert is never
// tried again here: its error reaches the caller, which decides (the terminal takes a new number
// and retries its append).

#include "table.h"

#include "common/rutinas_texto.h"

#include "base/errors.h"
#include "dataset/data_source.h"
#include "dataset/dataset_error.h"
#include "dataset/field.h"

#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace table_editing {

// Errors that reading the row again may cure: the database's, and a row another station changed.
// A refused value, a missing required field or a cancelled post would only fail again.
bool edicionReintentable(const plat::Error &error)
{
    if (dynamic_cast<const plat::SilentAbort *>(&error))
        return false;
    if (const auto *datos = dynamic_cast<const plat::DataSetError *>(&error))
        return datos->kind() == plat::DataSetError::Kind::RowChanged;
    return dynamic_cast<const plat::DatabaseError *>(&error) != nullptr;
}

QByteArray edicionUtf16(const QString &texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size() * 2);
    for (const QChar c : texto) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString edicionDeUtf16(const QByteArray &bytes)
{
    QString texto;
    texto.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        texto.append(QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8))));
    return texto;
}

const QString kEdicionPrefijoMarca = QStringLiteral("TOKTTable");

} // namespace table_editing

// --- Appending and posting -----------------------------------------------------------------------

void TOKTTable::Append()
{
    Last();
    plat::DataSet::Append();
}

void TOKTTable::beforeWrite()
{
    AsignarValoresNulos();
}

void TOKTTable::AsignarValoresNulos()
{
    const plat::DataSetState estado = State();
    if (estado != plat::DataSetState::Edit && estado != plat::DataSetState::Insert)
        return;
    for (plat::Field *campo : FieldList()) {
        if (campo->FieldKind() != plat::Field::Kind::Data)
            continue;
        try {
            const QVariant valor = campo->Value();
            switch (campo->DataType()) {
            case plat::FieldType::String:
            case plat::FieldType::Memo:
                if (valor.isNull())
                    campo->SetValue(QStringLiteral(""));
                break;
            case plat::FieldType::SmallInt:
            case plat::FieldType::Integer:
                if (valor.isNull())
                    campo->SetValue(0);
                break;
            case plat::FieldType::Float:
                if (valor.isNull() || !std::isfinite(valor.toDouble()))
                    campo->SetValue(0.0);
                break;
            case plat::FieldType::DateTime:
                if (valor.isNull())
                    campo->SetValue(QVariant::fromValue(plat::DateTime(0.0)));
                break;
            default:
                break; // wide strings, large integers, Booleans, ... stay as they are
            }
        } catch (const plat::Error &) {
            // A field that refuses the value (read-only, a validation) keeps its own.
        }
    }
}

void TOKTTable::Post()
{
    const plat::DataSetState estado = State();
    if (estado != plat::DataSetState::Edit && estado != plat::DataSetState::Insert) {
        plat::DataSet::Post();
        return;
    }
    // The controls write what is being typed before empty fields take their neutral values;
    // otherwise a text typed into a still-empty field would be overwritten by ''.
    dataEvent(plat::DataEvent::UpdateRecord);
    AsignarValoresNulos();
    // What the row holds now, as the fields hold it.
    std::vector<std::pair<QString, QVariant>> instantanea;
    for (const plat::Field *campo : FieldList()) {
        if (campo->FieldKind() == plat::Field::Kind::Data)
            instantanea.emplace_back(campo->FieldName(), campo->Value());
    }
    const QVariantList clave = clavesLeidas();

    std::exception_ptr primerError;
    try {
        plat::DataSet::Post();
        return;
    } catch (const plat::Error &error) {
        if (estado != plat::DataSetState::Edit || !table_editing::edicionReintentable(error) ||
            clave.isEmpty())
            throw;
        primerError = std::current_exception();
    }

    // Read the table again at the row's key and write the row once more.
    const bool calculados = AutoCalcFields();
    Close();
    SetAutoCalcFields(false);
    try {
        Open();
        if (!FindKey(clave))
            std::rethrow_exception(primerError); // the row is gone
        plat::DataSet::Edit();
        for (const auto &[nombre, valor] : instantanea) {
            plat::Field *campo = FindField(nombre);
            if (campo && campo->FieldKind() == plat::Field::Kind::Data && !campo->ReadOnly())
                campo->SetValue(valor);
        }
    } catch (...) {
        SetAutoCalcFields(calculados);
        throw;
    }
    SetAutoCalcFields(calculados);
    plat::DataSet::Post();
}

void TOKTTable::Delete()
{
    if (State() == plat::DataSetState::Insert) {
        plat::DataSet::Delete(); // a new row is only dropped
        return;
    }
    Eliminando = true;
    const QVariantList clave = clavesLeidas();
    try {
        plat::DataSet::Delete();
    } catch (...) {
        Eliminando = false;
        throw;
    }
    Eliminando = false;
    // The row that followed the deleted one, or the last row.
    if (!ModoTablaCompleta() && !clave.isEmpty())
        FindNearest(clave);
    if (IsEmpty()) {
        fBOF = true;
        fEOF = true;
    }
}

// --- Bookmarks -----------------------------------------------------------------------------------

QByteArray TOKTTable::GetBookmark() const
{
    return table_editing::edicionUtf16(ValoresClaveTexto());
}

void TOKTTable::GotoBookmark(const QByteArray &Bookmark)
{
    QVariantList valores;
    for (const QString &linea : LineasDeTexto(table_editing::edicionDeUtf16(Bookmark)))
        valores.append(linea);
    FindKey(valores);
}

QString TOKTTable::BookMark() const
{
    return table_editing::kEdicionPrefijoMarca + ValoresClaveTexto();
}

void TOKTTable::SetBookMark(const QString &value)
{
    if (!plat::DataSet::Active())
        return;
    if (!value.startsWith(table_editing::kEdicionPrefijoMarca)) {
        // A bookmark of the data set's own: tried again once after reading the rows again.
        const QByteArray propia(reinterpret_cast<const char *>(value.utf16()), value.size() * 2);
        try {
            plat::DataSet::GotoBookmark(propia);
        } catch (const plat::Error &) {
            try {
                Requery();
                plat::DataSet::GotoBookmark(propia);
            } catch (const plat::Error &) {
                // The row is gone.
            }
        }
        return;
    }
    GotoBookmark(
        table_editing::edicionUtf16(value.mid(table_editing::kEdicionPrefijoMarca.size())));
}

// --- Hooks of a table read from a form -----------------------------------------------------------

void TOKTTable::Loaded()
{
    plat::DataSet::Loaded();
    if (m_ganchosInstalados)
        return;
    m_ganchosInstalados = true;
    FOldOnNewRecord = OnNewRecord();
    SetOnNewRecord([this](plat::DataSet &DataSet) { CopiarValoresMaestro(DataSet); });
    FOldAfterDelete = AfterDelete();
    SetAfterDelete([this](plat::DataSet &DataSet) { FinEliminacion(DataSet); });
}

void TOKTTable::CopiarValoresMaestro(plat::DataSet &DataSet)
{
    // The master's values go, as the master holds them, into the leading key fields.
    try {
        const plat::DataSet *maestro = fMasterSource ? fMasterSource->DataSet() : nullptr;
        if (maestro) {
            const QStringList nombres = fMasterFields.split(u';');
            for (qsizetype i = 0; i < nombres.size() && i < m_nombresCamposIndice.size(); ++i) {
                const QString nombre = nombres.at(i).trimmed();
                if (nombre.isEmpty())
                    break;
                FieldByName(m_nombresCamposIndice.at(i))
                    ->SetValue(maestro->FieldByName(nombre)->Value());
            }
        }
    } catch (const plat::Error &) {
        return; // the row stays as it is, and so does the form's handler
    }
    // The form's own handler may refuse the row: its error undoes the insert.
    if (FOldOnNewRecord) {
        const NotifyEvent llamada = FOldOnNewRecord;
        llamada(DataSet);
    }
}

void TOKTTable::FinEliminacion(plat::DataSet &DataSet)
{
    Eliminando = false;
    if (!FOldAfterDelete)
        return;
    try {
        const NotifyEvent llamada = FOldAfterDelete;
        llamada(DataSet);
    } catch (const std::exception &) {
        // The row is gone whatever the form's handler makes of it.
    }
}
