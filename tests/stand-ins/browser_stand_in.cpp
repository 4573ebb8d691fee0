// A browser for tests, installed as the desktop's URL handler. It records
// every address it is asked to open (checkout pages are never fetched). For
// the maker's sign-in page it does what a user's browser does: loads the page,
// which approves at once and redirects to the return link, and starts the
// program named by KELN_BROWSER_PROGRAM with that link, as the URL scheme
// registration would.
//
// KELN_BROWSER_LOG: file the addresses are appended to, one per line.
// KELN_BROWSER_CA: the test CA that signs the sign-in page's certificate.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

namespace {

bool record(const QString& address)
{
    QFile log(qEnvironmentVariable("KELN_BROWSER_LOG"));
    if (!log.open(QIODevice::Append))
        return false;
    return log.write(address.toUtf8() + '\n') > 0;
}

// The sign-in page's redirect target, or an empty text.
QString returnLink(const QUrl& page)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(page);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(qEnvironmentVariable("KELN_BROWSER_CA")));
    request.setSslConfiguration(tls);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString link = QString::fromUtf8(reply->rawHeader("location"));
    delete reply;
    return link.startsWith(QLatin1String("kelnvpn://")) ? link : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2 || !record(arguments[1]))
        return 2;
    const QUrl address(arguments[1]);
    if (address.path() != QLatin1String("/signin"))
        return 0;
    const QString link = returnLink(address);
    if (link.isEmpty())
        return 3;
    return QProcess::execute(qEnvironmentVariable("KELN_BROWSER_PROGRAM"), {link});
}
