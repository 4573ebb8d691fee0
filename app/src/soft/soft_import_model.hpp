#pragma once
// The import sheet: its two fields, the busy flag and the error under the
// buttons. One per window; opening the sheet starts it afresh.
#include <QObject>
#include <QString>
#include <QUrl>

namespace keln {

class AppState;

class SoftImportModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit SoftImportModel(AppState& state, QObject* parent = nullptr);

    QString name() const { return _name; }
    QString text() const { return _text; }
    bool busy() const { return _busy; }
    QString error() const { return _error; }
    void setName(const QString& name);
    void setText(const QString& text);

    // A fresh sheet: empty fields, no error; an import still running is
    // forgotten, its outcome shown nowhere.
    Q_INVOKABLE void reset();
    // "Из буфера".
    Q_INVOKABLE void paste();
    // "Добавить".
    Q_INVOKABLE void submit();
    // "Из файла" once a file was chosen: imported at once, named after the
    // file when the name field is empty.
    Q_INVOKABLE void importFile(const QUrl& file);
    // A link, text or file dropped onto the window: the sheet opens filled in.
    Q_INVOKABLE void fillDropped(const QString& text, const QList<QUrl>& files);

signals:
    void changed();
    // A successful import: the sheet closes and shows `notice`.
    void imported(const QString& notice);

private:
    void _start(const QString& text, const QString& name);
    void _setError(const QString& error);

    AppState& _state;
    QString _name;
    QString _text;
    QString _error;
    bool _busy = false;
    int _generation = 0;
};

} // namespace keln
