#pragma once
#include <QString>

#include <string_view>

namespace keln {

// UTF-8 text (message constants, value names) as a QString.
inline QString toQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace keln
