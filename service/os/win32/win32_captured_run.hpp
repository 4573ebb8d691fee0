#pragma once
#include "../../src/captured_run.hpp"

#include <string>

namespace keln::service::win32 {

// Runs a command line hidden, output and errors captured, waiting up to 60 s
// after its output closes; a process still running reports 259.
CapturedRun runCaptured(const std::wstring& commandLine);

} // namespace keln::service::win32
