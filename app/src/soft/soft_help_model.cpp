/*
 * Builds the support page's texts from the deployment's support details and opens the support chat
 * through the injected URL opener. When the chat cannot be opened, a notice naming the handle and
 * the email is sent instead.
 */
#include "soft/soft_help_model.hpp"

#include "deployment/deployment.hpp"

#include <QUrl>
#include <QUrlQuery>

namespace keln {
namespace {

// The platform and the build number of this client.
constexpr char startParameter[] = "app_windows_435";

} // namespace

SoftHelpModel::SoftHelpModel(const Deployment& deployment, OpenUrl openUrl, QObject* parent)
    : QObject(parent)
    , _chat(chatAddress(QString::fromStdString(deployment.supportChatUrl)))
    , _handle(QString::fromStdString(deployment.supportHandle))
    , _email(QString::fromStdString(deployment.supportEmail))
    , _codeWord(QString::fromStdString(deployment.supportCodeWord))
    , _openUrl(std::move(openUrl))
{
}

QString SoftHelpModel::chatAddress(const QString& link)
{
    QUrl url(link, QUrl::StrictMode);
    QUrlQuery query(url);
    // Every existing "start" item is removed before this client's is added, so a link already
    // carrying one ends with only this client's value, after its other query items.
    query.removeAllQueryItems(QStringLiteral("start"));
    query.addQueryItem(QStringLiteral("start"), QString::fromLatin1(startParameter));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString SoftHelpModel::codeWordLine() const { return QStringLiteral("Кодовое слово: ") + _codeWord; }

QString SoftHelpModel::failureText() const
{
    return QStringLiteral("Не удалось открыть Telegram. Напишите ") + _handle + QStringLiteral(" или на ") + _email;
}

void SoftHelpModel::openSupport()
{
    // An empty opener counts as a failure just like an opener that returns false.
    if (!_openUrl || !_openUrl(_chat))
        emit notice(failureText());
}

} // namespace keln
