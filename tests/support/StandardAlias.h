#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kvtest {

// An alias table in a folder of its own that points the engine's alias STANDARD1 at a folder.
class StandardAlias {
public:
    explicit StandardAlias(const QString& folder);
    ~StandardAlias();
    StandardAlias(const StandardAlias&) = delete;
    StandardAlias& operator=(const StandardAlias&) = delete;

    // The table's file, for a program started with KVARSEL_ENGINE_CONFIG naming it, or for a test
    // that writes other aliases into it.
    QString file() const { return dir_.filePath(QStringLiteral("engine.ini")); }

    // Names this table in KVARSEL_ENGINE_CONFIG for the data modules created from now on. When a
    // table the variable names goes, it names the last used of those still here, and once the
    // last of them goes, what it said before the first use: whatever order they go in, it never
    // names a table that is gone.
    void use();

private:
    QTemporaryDir dir_;
};

} // namespace kvtest
