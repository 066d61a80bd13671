#include "NameOnlyIconProvider.h"

#include <QFileInfo>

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

} // namespace forms
