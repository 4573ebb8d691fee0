#pragma once
#include <core/await_future.hpp>

using keln::awaitFuture;
