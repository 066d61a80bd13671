/*
 * Writes a one-entry alias table and keeps the environment variable on a table that still exists.
 * use() moves a table to the end of a shared list and names it; the destructor takes it off and
 * falls back to the last one left, or to the value saved before the first use.
 */
#include "StandardAlias.h"

#include "EnvironmentGuard.h"

#include <QFile>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kvtest {
namespace {

const char* const configVariable = "KVARSEL_ENGINE_CONFIG";

// The tables in use, the last used last, and the variable as it was before the first of them.
// Tests run on one thread.
struct TablesInUse {
    std::vector<const StandardAlias*> tables;
    std::unique_ptr<EnvironmentGuard> before;
};

TablesInUse& inUse() {
    static TablesInUse tables;
    return tables;
}

} // namespace

StandardAlias::StandardAlias(const QString& folder) {
    QFile ini(file());
    if (!dir_.isValid() || !ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write an alias table for " + folder.toStdString());
    ini.write(QStringLiteral("[STANDARD1]\npath=%1\n").arg(folder).toUtf8());
}

StandardAlias::~StandardAlias() {
    TablesInUse& used = inUse();
    const auto place = std::find(used.tables.begin(), used.tables.end(), this);
    if (place == used.tables.end())
        return;
    used.tables.erase(place);
    if (used.tables.empty())
        used.before.reset();
    else if (qgetenv(configVariable) == QFile::encodeName(file()))
        qputenv(configVariable, QFile::encodeName(used.tables.back()->file()));
}

void StandardAlias::use() {
    TablesInUse& used = inUse();
    if (used.tables.empty())
        used.before = std::make_unique<EnvironmentGuard>(QList<QByteArray>{configVariable});
    // Keeps a table that is used twice in the list once, so a single erase in the destructor drops
    // it.
    std::erase(used.tables, this);
    used.tables.push_back(this);
    qputenv(configVariable, QFile::encodeName(file()));
}

} // namespace kvtest
