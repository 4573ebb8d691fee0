/*
 * Turns the application state's sessions into title-and-detail cards, capped at
 * HistoryLine::shown. The cards are rebuilt on each state change, but a change is announced only
 * on a real difference.
 */
#include "soft/soft_history_model.hpp"

#include "flows/history_line.hpp"
#include "state/app_state.hpp"

namespace keln {

SoftHistoryModel::SoftHistoryModel(AppState& state, QObject* parent) : QObject(parent), _state(state)
{
    connect(&_state, &AppState::changed, this, &SoftHistoryModel::_update);
    _update();
}

void SoftHistoryModel::_update()
{
    QVariantList entries;
    const auto& sessions = _state.sessions();
    // Both bounds are checked: three sessions under a larger cap give three cards, and none give
    // an empty list.
    for (qsizetype i = 0; i < sessions.size() && i < HistoryLine::shown; ++i)
        entries.append(QVariantMap{{QStringLiteral("title"), HistoryLine::title(sessions[i])},
                                   {QStringLiteral("detail"), HistoryLine::detail(sessions[i])}});
    // The cards are rebuilt only when the history itself changed.
    if (entries != _entries) {
        _entries = std::move(entries);
        emit entriesChanged();
    }
}

} // namespace keln
