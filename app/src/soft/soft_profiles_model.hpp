#pragma once
// The profiles screen: the server-list card, the categories, the list of
// locations and the user's subscriptions, with their texts.
#include "soft/profile_list_model.hpp"

#include <QObject>
#include <QString>
#include <QVariantList>

namespace keln {

class AppState;

class SoftProfilesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* locations READ locations CONSTANT)
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY changed)
    Q_PROPERTY(bool hasSubscriptions READ hasSubscriptions NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool autoRefresh READ autoRefresh WRITE setAutoRefresh NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Each: id, name, line ("3 профиля"). Changes only with the list.
    Q_PROPERTY(QVariantList subscriptions READ subscriptions NOTIFY subscriptionsChanged)

public:
    explicit SoftProfilesModel(AppState& state, QObject* parent = nullptr);

    QObject* locations() { return &_locations; }
    const ProfileListModel& list() const { return _locations; }
    int category() const;
    void setCategory(int category);
    bool hasSubscriptions() const;
    bool refreshing() const;
    bool autoRefresh() const;
    void setAutoRefresh(bool value);
    QString summary() const;
    QString emptyText() const;
    bool busy() const { return _busy; }
    QVariantList subscriptions() const { return _subscriptions; }

    // A page showing this model appeared: its busy flag starts clear, and
    // outcomes of earlier pages are shown no more.
    Q_INVOKABLE void open();
    // A card of the list: back to the connection screen, connecting it.
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void selectAutomatically();
    Q_INVOKABLE void refreshAll();
    Q_INVOKABLE void refreshSubscription(const QString& id);
    // After the confirmation dialog.
    Q_INVOKABLE void removeSubscription(const QString& id);

signals:
    void changed();
    void subscriptionsChanged();
    // A short confirmation or failure for the page that is shown.
    void notice(const QString& text);

private:
    void _onStateChanged();

    AppState& _state;
    ProfileListModel _locations;
    QVariantList _subscriptions;
    bool _busy = false;
    int _page = 0;
};

} // namespace keln
