#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace db {

class Connection;
class TQuery;

class TSession : public QObject {
    Q_OBJECT
public:
    TSession(QObject* owner, const QString& name);
    const QString& SessionName() const { return sessionName_; }
    void setSessionName(const QString& name) { sessionName_ = name; }
    bool Active() const { return active_; }
    void setActive(bool active) { active_ = active; }

private:
    QString sessionName_;
    bool active_ = false;
};

// The connection to the directory that an engine alias names (see AliasTable).
class TDatabase : public QObject {
    Q_OBJECT
public:
    TDatabase(QObject* owner, const QString& name);
    ~TDatabase() override;

    void setAliasName(const QString& alias);
    const QString& AliasName() const;
    void setDatabaseName(const QString& name);
    const QString& DatabaseName() const;
    void setSessionName(const QString& name);
    const QString& SessionName() const;
    // A folder to open instead of resolving the alias (the engine console, tests).
    void setDirectory(const QString& folder);
    const QString& Directory() const;

    void Open();  // resolves the alias and opens the engine; throws DbError
    void Close(); // closes every dataset of this database first
    bool Connected() const;
    void setConnected(bool connected);

    Connection& connection(); // throws DbError when not connected

private:
    friend class TQuery;
    void attach(TQuery* query);
    void detach(TQuery* query);

    QString alias_, databaseName_, sessionName_, directory_;
    std::unique_ptr<Connection> connection_;
    std::vector<TQuery*> queries_; // the datasets that name this database
};

} // namespace db
