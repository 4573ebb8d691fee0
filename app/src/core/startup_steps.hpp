#pragma once
// The start-up of the root: named steps run in order until one fails. A
// retry runs only the steps that have not succeeded yet, so nothing that
// already started (timers, requests to the service, a connection) starts
// twice.
#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace keln {

class StartupSteps : public QObject {
    Q_OBJECT
public:
    using Step = std::function<QFuture<void>()>;

    explicit StartupSteps(QObject* parent = nullptr);

    void add(QString name, Step step);

    // Runs the outstanding steps; nothing while a run is going on.
    void run();

    bool running() const { return _running; }
    bool finished() const { return _next == _steps.size(); }
    bool failed() const { return _failed; }

signals:
    void changed();

private:
    struct Named {
        QString name;
        Step step;
    };

    void runNext();
    void stop(bool failed);

    std::vector<Named> _steps;
    std::size_t _next = 0;
    bool _running = false;
    bool _failed = false;
};

} // namespace keln
