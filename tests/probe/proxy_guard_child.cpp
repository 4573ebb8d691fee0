// Suspends the system proxy as the application does after connecting, says
// so, then lives until it is killed: the crash between suspend and restore.
#include "engine/file_proxy_settings.hpp"
#include "engine/proxy_guard.hpp"

#include <iostream>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    keln::ProxyGuard guard(QString::fromLocal8Bit(argv[1]),
                           std::make_unique<keln::FileProxySettings>(QString::fromLocal8Bit(argv[2])));
    const auto address = guard.suspend();
    std::cout << "suspended " << address.value_or("nothing") << std::endl;
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
