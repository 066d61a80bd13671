#include "CodePageFile.h"

#include "DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace db {
namespace {

// A code page's name is a few bytes; anything longer is not a .cpg file.
constexpr qint64 kLongestName = 64;

[[noreturn]] void refuse(const QString& file, const QString& fault) {
    throw DbError(QStringLiteral("The code page file %1 %2").arg(file, fault));
}

} // namespace

std::optional<CodePage> codePageFileBeside(const QString& tablePath) {
    const QFileInfo table(tablePath);
    const QString base = table.dir().filePath(table.completeBaseName());
    for (const char* suffix : {".cpg", ".CPG", ".Cpg"}) {
        const QFileInfo info(base + QLatin1String(suffix));
        if (!info.exists())
            continue;
        const QString file = info.absoluteFilePath();
        if (!info.isFile())
            refuse(file, QStringLiteral("is not a regular file"));
        if (info.size() > kLongestName)
            refuse(file, QStringLiteral("is %1 bytes long, too long to name a code page").arg(info.size()));
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            refuse(file, QStringLiteral("cannot be read: %1").arg(f.errorString()));
        QByteArray content = f.read(kLongestName);
        if (content.startsWith("\xEF\xBB\xBF"))
            content.remove(0, 3);
        const QString name = QString::fromUtf8(content).trimmed();
        if (const auto cp = codePageFromName(name))
            return cp;
        refuse(file, QStringLiteral("names the code page \"%1\", which is not known").arg(name));
    }
    return std::nullopt;
}

} // namespace db
