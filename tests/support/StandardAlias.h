#pragma once

#include "EnvironmentGuard.h"

#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace kvtest {

// An alias table in a folder of its own that points the engine's alias STANDARD1 at a folder.
class StandardAlias {
public:
    explicit StandardAlias(const QString& folder);
    StandardAlias(const StandardAlias&) = delete;
    StandardAlias& operator=(const StandardAlias&) = delete;

    // The table's file, for a program started with KVARSEL_ENGINE_CONFIG naming it, or for a test
    // that writes other aliases into it.
    QString file() const { return dir_.filePath(QStringLiteral("engine.ini")); }

    // Names this table in KVARSEL_ENGINE_CONFIG for the data modules created from now on. The
    // variable is put back as it was before the first use when this goes: tables used one after
    // the other go in the opposite order.
    void use();

private:
    QTemporaryDir dir_;
    std::optional<EnvironmentGuard> restore_;
};

} // namespace kvtest
