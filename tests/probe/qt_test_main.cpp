// Network requests and timers need an application object and its event loop.
#include <QCoreApplication>

#include <gtest/gtest.h>

// OpenSSL keeps random generators and error state per thread; for the
// network thread Qt still runs at exit they are never released.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:RAND_get0_public\nleak:RAND_get0_private\nleak:ERR_vset_error\nleak:ossl_err_get_state_int\n";
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Connections closed during the last test are released by deferred
    // deletion; run it before the application object goes away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
