#pragma once
// The commands that speak through the application's Qt libraries need an
// event loop; the command-line client has none of its own.
#include <QCoreApplication>

#include <memory>

namespace keln::ctl {

// A new application object, or none when one exists already (tests).
std::unique_ptr<QCoreApplication> ensureApplication();

} // namespace keln::ctl
