/*
 * Reads the named variables on construction and writes the saved state back on destruction, so
 * changes made in between don't outlive the scope.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <optional>
#include <utility>

// Restores the named environment variables when it goes out of scope.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(QList<QByteArray> names) {
        for (const QByteArray& name : names)
            saved_.push_back({name, qEnvironmentVariableIsSet(name.constData())
                                        ? std::optional<QByteArray>(qgetenv(name.constData()))
                                        : std::nullopt});
    }
    ~EnvironmentGuard() {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }
    // A copy would write the saved values back a second time, at the end of its own life.
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    // nullopt stands for a variable that was not set, which the destructor removes.
    QList<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};
