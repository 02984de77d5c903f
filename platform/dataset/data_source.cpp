/*
 * Stands between a data set and its links: it caches the state the links may see and forwards
 * events to them. State changes go through updateState, whether they come from the data set, from
 * SetEnabled or from another data set being assigned. Other events pass through dataEvent, which
 * tells the links first and the source's own handlers afterwards.
 */
#include "data_source.h"

#include "data_link.h"

#include <algorithm>

namespace plat {

DataSource::DataSource(Component *owner)
    : Component(owner)
{}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->detachSource(this);
    for (DataLink *link : m_links)
        link->m_source = nullptr;
}

void DataSource::SetDataSet(plat::DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->detachSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->attachSource(this);
    updateState();
}

void DataSource::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    updateState();
}

void DataSource::Edit()
{
    if (m_autoEdit && m_dataSet && m_dataSet->State() == DataSetState::Browse)
        m_dataSet->Edit();
}

void DataSource::updateState()
{
    const DataSetState state = m_enabled && m_dataSet ? m_dataSet->State() : DataSetState::Inactive;
    // The temporary states of calculation and filtering are never shown to controls.
    if (state == DataSetState::CalcFields || state == DataSetState::Filter || state == m_state)
        return;
    // Taken before m_state is overwritten. An equal state has already returned, so an old state of
    // Inactive means the data set has just opened.
    const bool opened = m_state == DataSetState::Inactive;
    m_state = state;
    // The loop walks a copy, so a notification that adds or removes links does not disturb the
    // iteration.
    const std::vector<DataLink *> links = m_links;
    for (DataLink *link : links)
        link->updateState();
    if (m_onStateChange) {
        const NotifyEvent call = m_onStateChange;
        call(*this);
    }
    // A data set that opens has a new current row.
    if (opened && m_onDataChange) {
        const DataChangeEvent call = m_onDataChange;
        call(*this, nullptr);
    }
}

void DataSource::dataEvent(DataEvent event, Field *field, int distance)
{
    // Handled before the Inactive check below, because this is the event that takes the source out
    // of Inactive.
    if (event == DataEvent::UpdateState) {
        updateState();
        return;
    }
    if (m_state == DataSetState::Inactive)
        return;
    const std::vector<DataLink *> links = m_links;
    for (DataLink *link : links)
        link->dataEvent(event, field, distance);
    switch (event) {
    case DataEvent::FieldChange:
    case DataEvent::RecordChange:
    case DataEvent::DataSetChange:
    case DataEvent::DataSetScroll:
    case DataEvent::LayoutChange:
        if (m_onDataChange) {
            const DataChangeEvent call = m_onDataChange;
            call(*this, event == DataEvent::FieldChange ? field : nullptr);
        }
        break;
    case DataEvent::UpdateRecord:
        if (m_onUpdateData) {
            const NotifyEvent call = m_onUpdateData;
            call(*this);
        }
        break;
    default:
        break;
    }
}

void DataSource::dataSetDestroyed()
{
    // Cleared first, so that updateState finds no data set and reports Inactive to the links.
    m_dataSet = nullptr;
    updateState();
}

void DataSource::addLink(DataLink *link)
{
    m_links.push_back(link);
}

void DataSource::removeLink(DataLink *link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

} // namespace plat
