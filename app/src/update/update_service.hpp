#pragma once
// Whether a newer Windows build exists, read from the maker's manifest; the
// outcome is observable state. No download in this build.
#include "core/deployment_tls.hpp"
#include "core/https_exchange.hpp"
#include "core/trusted_origin.hpp"
#include "update/update_info.hpp"

#include <QFuture>
#include <QObject>

#include <optional>
#include <string>

namespace keln {

enum class UpdateStage { idle, checking, available, upToDate, downloading, verifying, failed };

class UpdateService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* currentVersion = "3.1.4-soft.11";
    static constexpr int currentBuild = 435;
    static constexpr const char* manifestPath = "/updates/windows/latest.json";

    struct Options {
        TrustedOrigin site;
        DeploymentTls tls;
        HttpsLimits limits;

        // The deployment's site and TLS; a 10 s connect limit, 15 s for the
        // head, 30 s in all, 65,536 bytes at most.
        static Options fromDeployment();
    };

    explicit UpdateService(Options options, QObject* parent = nullptr);

    // One check; ignored while one runs. Never fails: the outcome is in
    // `stage`, `info` and `error` (no error text after a silent check).
    QFuture<void> check(bool silent = false);

    UpdateStage stage() const { return _stage; }
    const std::optional<UpdateInfo>& info() const { return _info; }
    const std::optional<std::string>& error() const { return _error; }

signals:
    void changed();

private:
    QFuture<void> _check(bool silent);
    QFuture<UpdateInfo> _fetch();
    void _setStage(UpdateStage stage);

    Options _options;
    UpdateStage _stage = UpdateStage::idle;
    std::optional<UpdateInfo> _info;
    std::optional<std::string> _error;
};

} // namespace keln
