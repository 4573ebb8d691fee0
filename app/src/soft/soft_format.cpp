#include "soft/soft_format.hpp"

namespace keln {

QString SoftFormat::softBytes(QString text)
{
    // Longer units first, so that " B" never eats the B of "GB".
    return text.replace(QStringLiteral("TB"), QStringLiteral("ТБ"))
        .replace(QStringLiteral("GB"), QStringLiteral("ГБ"))
        .replace(QStringLiteral("MB"), QStringLiteral("МБ"))
        .replace(QStringLiteral("KB"), QStringLiteral("КБ"))
        .replace(QStringLiteral(" B"), QStringLiteral(" Б"));
}

QString SoftFormat::rate(bool connected, bool measured, double mbps)
{
    if (!connected || !measured)
        return QStringLiteral("—");
    return QString::number(mbps, 'f', 1) + QStringLiteral(" Мбит/с");
}

} // namespace keln
