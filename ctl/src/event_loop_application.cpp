/*
 * Supplies a QCoreApplication on demand and leaves any existing instance untouched.
 */
#include "event_loop_application.hpp"

namespace keln::ctl {

std::unique_ptr<QCoreApplication> ensureApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return nullptr;
    // These are static because QCoreApplication keeps references to argc and argv for its whole
    // lifetime.
    static int argc = 1;
    static char name[] = "kelnvpn-ctl";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace keln::ctl
