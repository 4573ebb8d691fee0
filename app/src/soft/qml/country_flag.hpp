#pragma once
// The small painted country flag of a location's icon.
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace keln {

// Paints the flag of `code` ("DE", "GB", …) into the rectangle 0, 0, 26, 18 of
// the painter's coordinates; a code without a drawing, the empty one
// included, gets the neutral placeholder.
void paintCountryFlag(QPainter& painter, const QString& code);

// True when `code` has a drawing of its own.
bool hasCountryFlag(const QString& code);

class CountryFlagItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(CountryFlag)
    Q_PROPERTY(QString countryCode READ countryCode WRITE setCountryCode NOTIFY countryCodeChanged)

public:
    explicit CountryFlagItem(QQuickItem* parent = nullptr);

    QString countryCode() const { return _code; }
    void setCountryCode(const QString& code);

    void paint(QPainter* painter) override;

signals:
    void countryCodeChanged();

private:
    QString _code;
};

} // namespace keln
