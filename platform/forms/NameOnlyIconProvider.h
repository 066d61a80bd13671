#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

class QObject;

namespace forms {

// The icons and type names of a file dialog's entries, told from their names alone. Qt's own
// provider reads the first bytes of a file to tell its type, on the window's thread, so a file
// whose reading blocks (/proc/kmsg, say), typed or listed in the dialog, would freeze the window
// for as long as the reading blocks.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QMimeDatabase mimeTypes_;
};

// Gives every file system model under `owner` (the model of a dialog's file name completer, say)
// `icons`, which must outlive them: a completer lists what is typed as the dialog does.
void useNameOnlyIcons(QObject& owner, NameOnlyIconProvider& icons);

} // namespace forms
