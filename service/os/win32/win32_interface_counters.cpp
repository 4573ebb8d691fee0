/*
 * Looks up an interface's byte counters in the system interface table. The name is matched
 * case-insensitively against each row's alias or description, and the loop stops at the first
 * match. Once the table has been obtained, it is freed before the result is returned.
 */
#include "win32_interface_counters.hpp"

#include "wide.hpp"

#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>

namespace keln::service::win32 {

std::optional<OctetCounters> Win32InterfaceCounters::find(std::string_view name)
{
    const std::wstring wanted = widen(name);
    MIB_IF_TABLE2* table = nullptr;
    if (::GetIfTable2(&table) != NO_ERROR || !table)
        return std::nullopt;
    std::optional<OctetCounters> found;
    for (ULONG i = 0; i < table->NumEntries && !found; ++i) {
        const MIB_IF_ROW2& row = table->Table[i];
        if (::lstrcmpiW(row.Alias, wanted.c_str()) == 0 || ::lstrcmpiW(row.Description, wanted.c_str()) == 0)
            found = OctetCounters{row.InOctets, row.OutOctets};
    }
    ::FreeMibTable(table);
    return found;
}

} // namespace keln::service::win32
