/*
 * A small line writer that holds the data folder, paths and clock by reference, so all three must
 * outlive it; each append writes one line.
 */
#pragma once
#include "clock.hpp"
#include "data_folder.hpp"
#include "service_paths.hpp"

#include <string_view>

namespace keln::service {

// The service's own lines in "engine.log".
class ServiceLog {
public:
    ServiceLog(DataFolder& folder, const ServicePaths& paths, Clock& clock)
        : _folder(folder), _paths(paths), _clock(clock)
    {
    }
    void append(std::string_view message);

private:
    DataFolder& _folder;
    const ServicePaths& _paths;
    Clock& _clock;
};

} // namespace keln::service
