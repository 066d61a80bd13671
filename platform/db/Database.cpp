/*
 * Holds the engine connection that a group of datasets shares. Open builds it from the folder when
 * one is set, else from the folder and code page the alias resolves to, and Close shuts the
 * attached datasets before dropping it. Datasets register through attach and detach when their
 * database changes. A new alias or folder takes effect when Open next makes a connection, so an
 * open one stays as it is.
 */
#include "Database.h"

#include "Query.h"
#include "core/DbError.h"
#include "db/engine/AliasTable.h"
#include "db/engine/Connection.h"

#include <algorithm>

namespace db {

TSession::TSession(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
}

TDatabase::TDatabase(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
}

TDatabase::~TDatabase() {
    Close();
    // setDatabase(nullptr) calls detach, which erases from queries_, so the loop walks a copy.
    for (TQuery* query : std::vector<TQuery*>(queries_))
        query->setDatabase(nullptr);
}

void TDatabase::setAliasName(const QString& alias) {
    alias_ = alias;
}
const QString& TDatabase::AliasName() const {
    return alias_;
}
void TDatabase::setDatabaseName(const QString& name) {
    databaseName_ = name;
}
const QString& TDatabase::DatabaseName() const {
    return databaseName_;
}
void TDatabase::setSessionName(const QString& name) {
    sessionName_ = name;
}
const QString& TDatabase::SessionName() const {
    return sessionName_;
}
void TDatabase::setDirectory(const QString& folder) {
    directory_ = folder;
}
const QString& TDatabase::Directory() const {
    return directory_;
}

void TDatabase::Open() {
    if (connection_)
        return;
    if (!directory_.isEmpty()) {
        connection_ = std::make_unique<Connection>(directory_.toStdString());
        return;
    }
    const AliasTarget target = AliasTable::resolve(alias_.toStdString());
    connection_ = std::make_unique<Connection>(target.folder, target.codePage);
}

void TDatabase::Close() {
    // Datasets close first because their results were built on this connection. The copy keeps the
    // loop valid if a listener attaches or detaches a dataset meanwhile.
    for (TQuery* query : std::vector<TQuery*>(queries_))
        query->Close();
    connection_.reset();
}

bool TDatabase::Connected() const {
    return connection_ != nullptr;
}

void TDatabase::setConnected(bool connected) {
    if (connected)
        Open();
    else
        Close();
}

Connection& TDatabase::connection() {
    if (!connection_)
        throw DbError(QStringLiteral("%1: the database is not connected").arg(objectName()));
    return *connection_;
}

void TDatabase::attach(TQuery* query) {
    if (std::find(queries_.begin(), queries_.end(), query) == queries_.end())
        queries_.push_back(query);
}

void TDatabase::detach(TQuery* query) {
    std::erase(queries_, query);
}

} // namespace db
