#pragma once
// A later start of the program asks the running instance to bring its window
// forward (it may be hidden in the tray or started with "--minimized"): it
// leaves a file beside the lock, which the running instance takes.
#include <QObject>

class QFileSystemWatcher;

namespace keln {

class InstanceWakeup : public QObject {
    Q_OBJECT
public:
    static constexpr const char* fileName = "instance.wake";

    // Watches the data folder; call `check` once the request is connected.
    explicit InstanceWakeup(QObject* parent = nullptr);

    // Called by a start that found the instance running; failures only mean
    // the window stays where it is.
    static void post();

    // Takes a waiting request, if any.
    void check();

signals:
    void requested();

private:
    QFileSystemWatcher* _watcher;
};

} // namespace keln
