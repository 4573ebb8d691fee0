// Stand-in for the application under a crash: saves settings, a profile, the
// history and the look in an endless loop until it is killed. Round n writes
// content that tells which round it came from.
#include "core/settings_store.hpp"
#include "core/soft_preferences.hpp"
#include "stores/config_store.hpp"
#include "stores/session_log.hpp"

#include <cstdio>
#include <string>

using namespace keln;

int main()
{
    const auto settings = SettingsStore::load();
    SoftPreferences look;
    const std::string wireguard[] = {
        "[Interface]\nPrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=\nAddress = 10.0.0.2/32\n"
        "[Peer]\nPublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\nEndpoint = a.example.com:51820\n",
        "[Interface]\nPrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=\nAddress = 10.0.0.3/32\n"
        "[Peer]\nPublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\nEndpoint = b.example.com:51820\n",
    };
    // Carries on from the last round that reached the settings, so the
    // history's rounds only ever grow.
    const long first = settings->getString(settings_keys::lastLocation, "-1").toLong() + 1;
    for (long n = first;; ++n) {
        const QString round = QString::number(n);
        QStringList favorites;
        for (long i = 0; i < n % 7; ++i)
            favorites << round;
        settings->set(settings_keys::lastLocation, round);
        settings->set(settings_keys::favorites, favorites);
        settings->save().waitForFinished();
        ConfigStore::save(TunnelProfile::parse(wireguard[n % 2], "Torture"), true);
        ConnectionRecord record;
        record.serverId = round;
        record.startedAt = QDateTime::currentDateTime();
        SessionLog::append(record);
        look.setTheme(n % 2 ? SoftPreferences::ThemeMode::light : SoftPreferences::ThemeMode::system).waitForFinished();
        if (n == first) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
