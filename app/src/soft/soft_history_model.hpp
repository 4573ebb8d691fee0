#pragma once
// The history screen: the newest finished connections as their cards read.
#include <QObject>
#include <QVariantList>

namespace keln {

class AppState;

class SoftHistoryModel : public QObject {
    Q_OBJECT
    // Each: title, detail; newest first, at most HistoryLine::shown.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)

public:
    explicit SoftHistoryModel(AppState& state, QObject* parent = nullptr);

    QVariantList entries() const { return _entries; }

signals:
    void entriesChanged();

private:
    void _update();

    AppState& _state;
    QVariantList _entries;
};

} // namespace keln
