#pragma once
// The system's look as the application follows it: the brightness that the
// theme mode "system" stands for, and whether the system turned animations
// off. Reports every change the system announces.
#include <QAbstractNativeEventFilter>
#include <QObject>

namespace keln::host {

class SystemAppearance : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit SystemAppearance(QObject* parent = nullptr);
    ~SystemAppearance() override;

    // The system's app mode; where the system keeps none, a dark window
    // colour in the palette means a dark desktop.
    bool dark() const;
    // The system's accessibility setting asks for no animations.
    bool reducesMotion() const;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

signals:
    void changed();
};

} // namespace keln::host
