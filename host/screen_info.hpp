#pragma once
// The screen-information service: the primary display and its work area.
#include <QObject>
#include <QSize>

#include <optional>

namespace keln::host {

struct DisplayMetrics {
    QSize size;
    // The work area (without task bars); empty when the system does not say.
    QSize visibleSize;
};

class ScreenInfo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Nothing when there is no display to ask.
    std::optional<DisplayMetrics> primaryDisplay() const;

    Q_INVOKABLE QSize primaryDisplaySize() const;
    Q_INVOKABLE QSize primaryWorkArea() const;
};

} // namespace keln::host
