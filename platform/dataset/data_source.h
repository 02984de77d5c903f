#pragma once

#include "dataset.h"

#include "base/component.h"

#include <functional>
#include <vector>

namespace plat {

class DataLink;

// The link between a data set and the controls that show it: the data set tells its data
// sources what happens (scrolling, state, field changes), each data source tells its data links
// and runs its own handlers. The handlers are single and replaceable, so that a framework can
// keep a form's handler and install its own in front of it.
class DataSource : public Component
{
public:
    // The field that changed, or nullptr when the whole row or the rows changed.
    using DataChangeEvent = std::function<void(DataSource &, Field *field)>;
    using NotifyEvent = std::function<void(DataSource &)>;

    explicit DataSource(Component *owner = nullptr);
    ~DataSource() override;

    plat::DataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(plat::DataSet *dataSet);
    // A disabled data source tells its links the data set is inactive and hears nothing.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Whether a control may put the data set in edit when the user types.
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    // The data set's state as the links see it (Inactive when disabled or without data set).
    DataSetState State() const { return m_state; }
    // Puts the data set in edit when AutoEdit allows it and it is browsing.
    void Edit();

    // Runs on a field change, a row change, a scroll, a change of the rows or the layout, and
    // when the data set opens.
    const DataChangeEvent &OnDataChange() const { return m_onDataChange; }
    void SetOnDataChange(DataChangeEvent handler) { m_onDataChange = std::move(handler); }
    const NotifyEvent &OnStateChange() const { return m_onStateChange; }
    void SetOnStateChange(NotifyEvent handler) { m_onStateChange = std::move(handler); }
    // Runs before a post, when controls write their pending values.
    const NotifyEvent &OnUpdateData() const { return m_onUpdateData; }
    void SetOnUpdateData(NotifyEvent handler) { m_onUpdateData = std::move(handler); }

private:
    friend class plat::DataSet;
    friend class DataLink;

    void dataEvent(DataEvent event, Field *field, int distance);
    void updateState();
    void dataSetDestroyed();
    void addLink(DataLink *link);
    void removeLink(DataLink *link);

    plat::DataSet *m_dataSet = nullptr;
    bool m_enabled = true;
    bool m_autoEdit = true;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<DataLink *> m_links;
    DataChangeEvent m_onDataChange;
    NotifyEvent m_onStateChange;
    NotifyEvent m_onUpdateData;
};

} // namespace plat
