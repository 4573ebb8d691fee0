#pragma once
#include "../../src/interface_counters.hpp"

namespace keln::service::win32 {

// The interface table (GetIfTable2): alias and description against the name.
class Win32InterfaceCounters : public InterfaceCounters {
public:
    std::optional<OctetCounters> find(std::string_view name) override;
};

} // namespace keln::service::win32
