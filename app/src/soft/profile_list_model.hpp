#pragma once
// The locations of one category of the profiles screen, for a virtualised
// list. Rebuilt only when the locations or the category change; the
// once-a-second notifications of a connection at most move the check mark.
#include "catalogue/vpn_location.hpp"

#include <QAbstractListModel>
#include <QHash>

#include <string>
#include <vector>

namespace keln {

class ProfileListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { nameRole = Qt::UserRole + 1, titleRole, subtitleRole, iconRole, numberRole, countryCodeRole, selectedRole };

    using QAbstractListModel::QAbstractListModel;

    // 0 the maker's whitelist entries, 1 the maker's other servers, 2 the
    // user's own.
    static bool inCategory(const VpnLocation& location, int category);

    // Takes the state's locations, category and selection; rebuilds only
    // when the listed locations differ from the last ones.
    void update(const std::vector<VpnLocation>& all, int category, const std::string& selectedName);

    int count() const { return int(_rows.size()); }
    // How often the rows were built anew (for tests and the benchmark).
    int rebuilds() const { return _rebuilds; }
    QString nameAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Row {
        QString name;
        QString title;
        QString subtitle;
        QString icon; // "number", "flag" or "globe"
        int number = 0;
        QString countryCode;
    };
    // What decides the rows: equal keys give equal rows.
    struct Key {
        std::string name;
        std::string source;
        bool managedByKeln;
    };

    void _select(const std::string& selectedName);

    std::vector<Key> _keys;
    int _category = -1;
    std::vector<Row> _rows;
    QHash<QString, int> _rowOf;
    QString _selected;
    int _rebuilds = 0;
};

} // namespace keln
