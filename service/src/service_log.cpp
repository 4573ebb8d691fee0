/*
 * Appends the service's own timestamped messages to engine.log, preparing the data folder first.
 */
#include "service_log.hpp"

#include "engine_log.hpp"

namespace keln::service {

void ServiceLog::append(std::string_view message)
{
    _folder.prepare();
    appendLogLine(_paths.engineLogPath(), _clock.localTime(), message);
}

} // namespace keln::service
