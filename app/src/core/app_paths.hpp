#pragma once
#include <QString>

namespace keln {

// Where the application keeps its files. Read from the environment at every
// call, so nothing is fixed before the first store writes.
class AppPaths {
public:
    static QString dataDir();
    static QString data(const QString& name);
};

} // namespace keln
