// libFuzzer target for the engine over a hostile table: any bytes, put in a folder as tel.DBF, are
// either refused with DbError or answer statements that search, compare, order and print each of
// the table's columns the ways the program's searches do (numbers, text collation, LIKE prefixes,
// sorts both ways, the column read as text); nothing else may happen. The reader alone is fuzzed by
// dbf_fuzz; this one reaches what the engine builds over the records (number columns and their
// indexes, sorted orders, the planner's samples, the scans).
#include "db/dbf/DbError.h"
#include "db/engine/Connection.h"
#include "db/engine/Statement.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

// One folder for the whole run, removed at its end, with an aid cache of its own (large tables keep
// their aids there).
std::string temporaryFolder;

void removeTemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(temporaryFolder, ignored);
}

const QString& folder() {
    static const QString path = [] {
        const char* tmp = std::getenv("TMPDIR");
        temporaryFolder = std::string(tmp && *tmp ? tmp : "/tmp") + "/engine-fuzz-XXXXXX";
        if (!::mkdtemp(temporaryFolder.data()))
            std::abort();
        std::atexit(removeTemporaryFolder);
        ::setenv("XDG_CACHE_HOME", (temporaryFolder + "/cache").c_str(), 1);
        return QString::fromStdString(temporaryFolder);
    }();
    return path;
}

// Steps a statement to its end, reading every value of every row as the console prints it.
void runToEnd(db::Connection& connection, const QString& sql) {
    try {
        const auto statement = connection.prepare(sql);
        while (statement->step())
            for (int c = 0; c < statement->columnCount(); ++c)
                (void)sqlite3_column_text(statement->handle(), c);
    } catch (const db::DbError& e) {
        (void)e.message();
    }
}

QStringList columnsOf(db::Connection& connection) {
    QStringList names;
    try {
        const auto statement = connection.prepare(QStringLiteral("select * from tel limit 0"));
        for (int c = 0; c < statement->columnCount() && c < 6; ++c)
            names << statement->columnName(c);
    } catch (const db::DbError&) {
    }
    return names;
}

void query(const QString& tableFolder, std::optional<db::CodePage> codePage) {
    db::Connection connection(tableFolder, codePage);
    runToEnd(connection, QStringLiteral("select * from tel"));
    for (QString column : columnsOf(connection)) {
        column = u'"' + column.replace(u'"', QStringLiteral("\"\"")) + u'"';
        // A join searches the inner table for each outer row, as a street's name is found for each
        // subscriber; a few outer rows keep a table without an index from costing rows squared.
        runToEnd(connection,
                 QStringLiteral("select count(*) from (select %1 as k from tel limit 20) t, tel u "
                                "where u.%1 = t.k")
                     .arg(column));
        for (const QString& tail :
             {QStringLiteral("order by %1 limit 20"), QStringLiteral("order by %1 desc limit 20"),
              QStringLiteral("where %1 = 7 order by %1"), QStringLiteral("where %1 = 'A' order by %1"),
              QStringLiteral("where %1 like 'ИВ%' order by %1"), QStringLiteral("where %1 like '_1%'"),
              QStringLiteral("where %1 between 1 and 99 order by %1 desc")})
            runToEnd(connection, QStringLiteral("select %1 from tel ").arg(column) + tail.arg(column));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<db::CodePage> codePages[] = {std::nullopt, db::CodePage::Cp1251, db::CodePage::Cp1252,
                                                     db::CodePage::Cp866, db::CodePage::Utf8};
    // A new file each time (written beside, then renamed over the old one), so no identity repeats.
    const QString table = folder() + QStringLiteral("/tel.DBF");
    QFile next(table + QStringLiteral(".next"));
    if (!next.open(QIODevice::WriteOnly) ||
        next.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    next.close();
    if (std::rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(table).constData()) !=
        0)
        std::abort();
    try {
        query(folder(), codePages[size % 5]);
    } catch (const db::DbError& e) {
        (void)e.message();
    }
    return 0;
}
