#include "NameOnlyIconProvider.h"

#include <QFileInfo>
#include <QFileSystemModel>

namespace forms {

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

// Folders, drives and other entries that are not files are told apart without reading them.
QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (!info.isFile() || info.isRoot())
        return QFileIconProvider::type(info);
    const QMimeType mimeType = mimeTypes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return mimeType.comment().isEmpty() ? mimeType.name() : mimeType.comment();
}

void useNameOnlyIcons(QObject& owner, NameOnlyIconProvider& icons) {
    for (QFileSystemModel* model : owner.findChildren<QFileSystemModel*>())
        model->setIconProvider(&icons);
}

} // namespace forms
