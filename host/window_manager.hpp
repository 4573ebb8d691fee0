#pragma once
// The window-management service: what the application may do with its main
// window. Exposed to the screens as the singleton WindowManager.
#include <QColor>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

class QQuickWindow;

namespace keln::host {

struct WindowOptions {
    QSize size;
    QSize minimumSize;
    QColor backgroundColor;
    QString title;
    bool centred = true;
};

class WindowManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)

public:
    explicit WindowManager(QQuickWindow* window, QObject* parent = nullptr);

    // Applies the options and calls `ready` once the content can be shown
    // without an empty frame (at once when it already can).
    void waitUntilReadyToShow(const WindowOptions& options, std::function<void()> ready);
    // The host tells when the content has loaded.
    void markContentReady();

    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();
    Q_INVOKABLE void focus();
    // Really closes the window, which ends the program.
    Q_INVOKABLE void destroy();
    Q_INVOKABLE void setPreventClose(bool prevent);
    Q_INVOKABLE void setTitle(const QString& title);
    Q_INVOKABLE void setMinimumSize(const QSize& size);
    Q_INVOKABLE void setBackgroundColor(const QColor& color);

    bool isVisible() const;
    bool isActive() const;
    bool isPreventingClose() const { return _preventClose; }
    QQuickWindow* window() const { return _window; }

signals:
    // The user asked to close while closing is prevented.
    void closeRequested();
    void minimizeRequested();
    void visibleChanged();
    void activeChanged();
    // Shown for the first time.
    void shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const WindowOptions& options);

    QQuickWindow* _window;
    bool _preventClose = false;
    bool _contentReady = false;
    bool _destroying = false;
    bool _handlingClose = false;
    bool _everShown = false;
    std::function<void()> _ready;
};

} // namespace keln::host
