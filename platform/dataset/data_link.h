#pragma once

#include "dataset.h"

namespace plat {

class DataSource;

// What a data-aware control holds to hear its data source: override the notifications it cares
// for. Every notification runs on the main thread, from inside the data set's operation, so an
// override must not throw (a control reports its own failures).
class DataLink
{
public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink &) = delete;
    DataLink &operator=(const DataLink &) = delete;

    plat::DataSource *DataSource() const { return m_source; }
    void SetDataSource(plat::DataSource *source);
    plat::DataSet *DataSet() const;
    // The data source is enabled and its data set open.
    bool Active() const { return m_active; }
    // The data set is in edit or insert state.
    bool Editing() const { return m_editing; }
    // Puts the data set in edit through the data source (AutoEdit); true when it is editing.
    bool Edit();

protected:
    virtual void ActiveChanged() {}
    // The rows changed; by default the same as a change of the current row.
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    // The current row moved by `distance` rows (0 when a move found no further row).
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    // A field of the current row changed (nullptr: the row as a whole).
    virtual void RecordChanged(Field *field) {}
    virtual void EditingChanged() {}
    // Write pending input into the field before a post.
    virtual void UpdateData() {}
    // End any editing of the control before the data set posts, cancels or deletes.
    virtual void CheckBrowseMode() {}

private:
    friend class plat::DataSource;

    void dataEvent(DataEvent event, Field *field, int distance);
    void updateState();

    plat::DataSource *m_source = nullptr;
    bool m_active = false;
    bool m_editing = false;
};

} // namespace plat
