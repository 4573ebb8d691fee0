// The Windows transport and the client's rules against the real Windows
// service build on a named pipe under Wine, with stand-in engines.
#include "service_on_pipe.hpp"

#include "platform/win32/service_client/named_pipe_transport.hpp"
#include "service_client/service_exchange.hpp"
#include "service_client/service_reply.hpp"
#include "service_client/vpn_service_exception.hpp"

#include <gtest/gtest.h>

using namespace keln;
using keln::service::test::ServiceOnPipe;

namespace {

// Either the reply body or "!" + the sentence of the failure.
std::string outcome(PipeTransport& transport, const std::string& command, const std::optional<std::string>& payload = {})
{
    try {
        return decodeServiceReply(exchangeServiceLine(transport, serviceRequestLine(command, payload)));
    } catch (const VpnServiceException& e) {
        return "!" + e.message();
    }
}

} // namespace

TEST(NamedPipeService, TheTransportDrivesTheRealService)
{
    ServiceOnPipe service(true);
    ASSERT_EQ(service.ask("PING\n"), "OK\n") << "the service did not come up";
    NamedPipeTransport transport(service.pipe, NamedPipeTransport::ServerTrust::systemOrCurrentUser);

    EXPECT_EQ(outcome(transport, "PING"), "");
    EXPECT_EQ(outcome(transport, "VERSION"), "3.1.4-soft.11");
    EXPECT_EQ(outcome(transport, "KILLSWITCH ON"), "!ожидалось on или off");
    EXPECT_EQ(outcome(transport, "CONNECT sb", std::string(R"({"standIn":{"lines":["stand-in up"]}})")), "");
    EXPECT_EQ(outcome(transport, "LOG"), "stand-in up");
    EXPECT_EQ(outcome(transport, "DISCONNECT"), "");
    EXPECT_EQ(outcome(transport, "CONNECT sb", std::string(R"({"standIn":{"lines":["first","second"],"exitCode":7}})")),
              "!sing-box завершился с кодом 7.\nfirst\nsecond");
}

TEST(NamedPipeService, RefusesTheServiceWhenOnlyLocalSystemIsTrusted)
{
    // Under Wine the console service runs as the current user, not as LocalSystem.
    ServiceOnPipe service(true);
    ASSERT_EQ(service.ask("PING\n"), "OK\n");
    NamedPipeTransport transport(service.pipe, NamedPipeTransport::ServerTrust::systemOnly);
    EXPECT_EQ(outcome(transport, "PING"),
              "!Служба KELN VPN не запущена. Переустановите приложение или запустите службу «KELN VPN Service».");
}
