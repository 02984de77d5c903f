/*
 * Connects a control to one data source and turns that source's events into virtual notifications.
 * Changing the source moves the registration from the old one to the new one and then recomputes
 * the link's state. updateState compares the source's state with two cached flags, so
 * ActiveChanged and EditingChanged run when a flag flips. dataEvent passes the remaining events on
 * while the link is active.
 */
#include "data_link.h"

#include "data_source.h"

namespace plat {

DataLink::~DataLink()
{
    if (m_source)
        m_source->removeLink(this);
}

void DataLink::SetDataSource(plat::DataSource *source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->removeLink(this);
    m_source = source;
    if (m_source)
        m_source->addLink(this);
    updateState();
}

plat::DataSet *DataLink::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

bool DataLink::Edit()
{
    // The state change comes back through updateState during this call, so m_editing already holds
    // the outcome when it is returned.
    if (m_source && !m_editing)
        m_source->Edit();
    return m_editing;
}

void DataLink::updateState()
{
    const DataSetState state = m_source ? m_source->State() : DataSetState::Inactive;
    const bool active = state != DataSetState::Inactive;
    const bool editing = state == DataSetState::Edit || state == DataSetState::Insert;
    if (active != m_active) {
        m_active = active;
        ActiveChanged();
    }
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

void DataLink::dataEvent(DataEvent event, Field *field, int distance)
{
    if (!m_active)
        return;
    switch (event) {
    case DataEvent::FieldChange:
        RecordChanged(field);
        break;
    case DataEvent::RecordChange:
        RecordChanged(nullptr);
        break;
    case DataEvent::DataSetChange:
        DataSetChanged();
        break;
    case DataEvent::DataSetScroll:
        DataSetScrolled(distance);
        break;
    case DataEvent::LayoutChange:
        LayoutChanged();
        break;
    case DataEvent::UpdateRecord:
        UpdateData();
        break;
    case DataEvent::CheckBrowseMode:
        CheckBrowseMode();
        break;
    case DataEvent::UpdateState:
        updateState();
        break;
    }
}

} // namespace plat
