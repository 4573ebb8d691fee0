#pragma once
// The help page: the support chat with its start parameter, the
// alternatives when it cannot be opened, and the support code word.
#include <QObject>
#include <QString>

#include <functional>

namespace keln {

struct Deployment;

class SoftHelpModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString codeWordLine READ codeWordLine CONSTANT)

public:
    using OpenUrl = std::function<bool(const QString&)>;

    SoftHelpModel(const Deployment& deployment, OpenUrl openUrl, QObject* parent = nullptr);

    // The chat's address with "start" naming this client's platform and
    // build; other query members stay.
    static QString chatAddress(const QString& link);

    QString codeWordLine() const;
    // The notice when the chat cannot be opened.
    QString failureText() const;

    // "Написать в поддержку"; a failure is reported through `notice`.
    Q_INVOKABLE void openSupport();

signals:
    void notice(const QString& text);

private:
    QString _chat;
    QString _handle;
    QString _email;
    QString _codeWord;
    OpenUrl _openUrl;
};

} // namespace keln
