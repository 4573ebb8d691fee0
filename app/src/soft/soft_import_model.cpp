/*
 * Holds the import sheet's fields and error, and passes text from typing, the clipboard, a chosen
 * file or a drop into ImportFlow. `_busy` keeps a second import from starting. `_generation`
 * counts resets, so an import that finishes after the sheet was reset changes nothing. On success
 * the state switches to the locations section on category 2, and `imported` carries the flow's
 * notice.
 */
#include "soft/soft_import_model.hpp"

#include "core/future_coroutine.hpp"
#include "flows/import_flow.hpp"
#include "state/app_state.hpp"
#include "profiles/config_parse_exception.hpp"

#include <keln/text.hpp>

#include <QClipboard>
#include <QGuiApplication>

namespace keln {

SoftImportModel::SoftImportModel(AppState& state, QObject* parent) : QObject(parent), _state(state) {}

void SoftImportModel::setName(const QString& name)
{
    if (name == _name)
        return;
    _name = name;
    emit changed();
}

void SoftImportModel::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    emit changed();
}

void SoftImportModel::_setError(const QString& error)
{
    _error = error;
    emit changed();
}

void SoftImportModel::reset()
{
    // Raising the generation detaches any running import; `_busy` clears at once so the fresh
    // sheet can start another.
    ++_generation;
    _name.clear();
    _text.clear();
    _error.clear();
    _busy = false;
    emit changed();
}

void SoftImportModel::paste()
{
    if (_busy)
        return;
    const QByteArray utf8 = QGuiApplication::clipboard()->text().toUtf8();
    // Clipboard text goes through text::trim; if nothing is left, the empty-clipboard error shows
    // and the field keeps its text.
    const std::string_view kept = text::trim(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (kept.empty())
        return _setError(ImportFlow::emptyClipboard());
    const QString pasted = QString::fromUtf8(kept.data(), qsizetype(kept.size()));
    try {
        ImportFlow::checkLength(pasted);
    } catch (const ConfigParseException& refused) {
        return _setError(QString::fromStdString(refused.message()));
    }
    // Assigned directly; the `changed` that _setError emits announces the new text as well.
    _text = pasted;
    _setError(QString());
}

void SoftImportModel::submit()
{
    if (!_busy)
        _start(_text, _name);
}

void SoftImportModel::importFile(const QUrl& file)
{
    if (_busy)
        return;
    try {
        const PickedConfig picked = ImportFlow::readFile(file.toLocalFile());
        // A name of only spaces counts as empty, so the file's own name is used.
        _start(picked.text, _name.trimmed().isEmpty() ? picked.name : _name);
    } catch (const ConfigParseException& refused) {
        _setError(QString::fromStdString(refused.message()));
    }
}

void SoftImportModel::fillDropped(const QString& text, const QList<QUrl>& files)
{
    reset();
    try {
        // Only the first dropped item is read, and only if it is a local file. A refused file or
        // over-long text leaves the freshly reset fields empty, with the error set.
        if (!files.isEmpty() && files.front().isLocalFile()) {
            const PickedConfig picked = ImportFlow::readFile(files.front().toLocalFile());
            _name = picked.name;
            _text = picked.text;
        } else {
            ImportFlow::checkLength(text);
            _text = text.trimmed();
        }
    } catch (const ConfigParseException& refused) {
        _error = QString::fromStdString(refused.message());
    }
    emit changed();
}

void SoftImportModel::_start(const QString& text, const QString& name)
{
    _busy = true;
    _error.clear();
    emit changed();
    // The coroutine copies the text, name and generation, because a reset may clear the members
    // before it resumes.
    [](SoftImportModel* self, QString text, QString name, int generation) -> QFuture<void> {
        QString notice;
        QString error;
        try {
            notice = co_await awaitOn(ImportFlow::run(self->_state, text, name), self);
        } catch (const ConfigParseException& refused) {
            error = QString::fromStdString(refused.message());
        } catch (const AbandonedError&) {
            co_return;
        }
        // The sheet was closed meanwhile: nothing more is shown.
        if (generation != self->_generation)
            co_return;
        self->_busy = false;
        if (!error.isEmpty()) {
            self->_setError(error);
            co_return;
        }
        self->_state.setProfileCategory(2);
        self->_state.setSection(AppSection::locations);
        emit self->changed();
        emit self->imported(notice);
    }(this, text, name, _generation);
}

} // namespace keln
