#pragma once
#include "../../src/pipe_listener.hpp"

#include <string>
#include <windows.h>

namespace keln::service::win32 {

// The service's pipe: one instance at a time, created for each client with
// the service's security descriptor, local clients only.
class NamedPipeListener : public PipeListener {
public:
    // `stopEvent` may be null (console mode: no stop).
    NamedPipeListener(std::wstring name, HANDLE stopEvent) : _name(std::move(name)), _stop(stopEvent) {}

    std::unique_ptr<PipeConnection> accept() override;
    bool stopped() const override;

private:
    // Waits `ms` or until the stop event; true when stopped.
    bool pause(DWORD ms) const;

    std::wstring _name;
    HANDLE _stop;
    bool _created = false;
};

} // namespace keln::service::win32
