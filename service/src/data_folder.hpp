#pragma once

namespace keln::service {

// The service's data folder. It is made again before each write: deleted
// while the service runs, it would otherwise fail every CONNECT until a
// restart.
class DataFolder {
public:
    virtual ~DataFolder() = default;
    // Creates the folder when missing (as the service's own, nobody else's);
    // true when it is there to be written into.
    virtual bool prepare() = 0;
};

} // namespace keln::service
