// libFuzzer target for the engine over a hostile table: any bytes, put in a folder as tel.DBF, are
// either refused with DbError or answer statements that search, compare, order and print each of
// the table's columns the ways the program's searches do (numbers, text collation, LIKE prefixes,
// sorts both ways, the column read as text); nothing else may happen. The reader alone is fuzzed by
// dbf_fuzz; this one reaches what the engine builds over the records (number columns and their
// indexes, sorted orders, the planner's samples, the scans).
#include "Engine.h"
#include "FuzzCodePage.h"
#include "Statement.h"
#include "core/DbError.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sqlite3.h>

namespace {

// One folder for the whole run, removed at its end, with an aid cache of its own (large tables keep
// their aids there).
const QString& folder() {
    static const QTemporaryDir dir;
    static const QString path = [] {
        if (!dir.isValid())
            std::abort();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        return dir.path();
    }();
    return path;
}

// Steps a statement to its end, reading every value of every row as the console prints it.
void runToEnd(db::Engine& connection, const QString& sql) {
    try {
        const auto statement = connection.prepare(sql.toStdString());
        while (statement->step())
            for (int c = 0; c < statement->columnCount(); ++c)
                (void)sqlite3_column_text(statement->handle(), c);
    } catch (const db::DbError& e) {
        (void)e.message();
    }
}

QStringList columnsOf(db::Engine& connection) {
    QStringList names;
    try {
        const auto statement = connection.prepare("select * from tel limit 0");
        for (int c = 0; c < statement->columnCount() && c < 6; ++c)
            names << QString::fromStdString(statement->columnName(c));
    } catch (const db::DbError&) {
    }
    return names;
}

void query(const QString& tableFolder, std::optional<db::CodePage> codePage) {
    db::Engine connection(tableFolder.toStdString(), codePage);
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
    // A new file each time (written beside, then renamed over the old one), so no identity repeats.
    const std::filesystem::path table =
        QFile::encodeName(folder() + QStringLiteral("/tel.DBF")).toStdString();
    const std::filesystem::path next = table.string() + ".next";
    {
        std::ofstream out(next, std::ios::binary | std::ios::trunc);
        if (!out.write(reinterpret_cast<const char*>(data), std::streamsize(size)))
            std::abort();
    }
    std::filesystem::rename(next, table);
    try {
        query(folder(), fuzzCodePage(size));
    } catch (const db::DbError& e) {
        (void)e.message();
    }
    return 0;
}
