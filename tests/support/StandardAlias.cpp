#include "StandardAlias.h"

#include <QFile>
#include <stdexcept>

namespace kvtest {

StandardAlias::StandardAlias(const QString& folder) {
    QFile ini(file());
    if (!dir_.isValid() || !ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write an alias table for " + folder.toStdString());
    ini.write(QStringLiteral("[STANDARD1]\npath=%1\n").arg(folder).toUtf8());
}

void StandardAlias::use() {
    if (!restore_)
        restore_.emplace(QList<QByteArray>{"KVARSEL_ENGINE_CONFIG"});
    qputenv("KVARSEL_ENGINE_CONFIG", QFile::encodeName(file()));
}

} // namespace kvtest
