// kvarsel-sql WHERE STATEMENT [PARAM ...]: runs one statement over a folder of dBASE tables or an
// engine alias and writes the result as tab-separated lines. Any error: a message on standard
// error and exit code 1. --help and --version answer on standard output.

#include "ConsoleArguments.h"
#include "ResultWriter.h"
#include "core/Version.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/dbf/DbError.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace {

// The whole message, even past a NUL byte that a file name or a table may have brought into it.
int fail(const QString& message) {
    const QByteArray line = QStringLiteral("kvarsel-sql: %1\n").arg(message).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return 1;
}

int answer(const QString& text) {
    const QByteArray bytes = (text + u'\n').toUtf8();
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
                   std::fflush(stdout) == 0
               ? 0
               : fail(QStringLiteral("cannot write to standard output"));
}

int run(const ConsoleArguments& args) {
    if (args.request == ConsoleArguments::Request::Help)
        return answer(ConsoleArguments::usage());
    if (args.request == ConsoleArguments::Request::Version)
        return answer(QStringLiteral("kvarsel-sql %1").arg(QLatin1StringView(kvarselVersion)));
    db::TDatabase database(nullptr, QStringLiteral("Database"));
    if (args.whereIsFolder())
        database.setDirectory(args.where);
    else
        database.setAliasName(args.where);
    db::TQuery query(nullptr, QStringLiteral("Query"));
    query.setUniDirectional(true); // each row is written as it comes and then let go
    query.setDatabase(&database);
    query.setSQL({args.statement});
    for (std::size_t i = 0; i < args.parameters.size(); ++i)
        query.setParam(int(i), args.parameters[i]);
    query.Open();
    if (!writeResult(query))
        return fail(QStringLiteral("cannot write the result to standard output"));
    // The result is out (writeResult flushed it), and the statement was finalized at its last row,
    // which closed its scans and saved the search aids they built. The rest (the tables' mappings,
    // the engine, Qt's own state) the kernel takes back at once, faster than the destructors would
    // piece by piece: 0.3 ms of a 5 ms lookup.
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN); // a closed pipe is a write error, not a signal
    try {
        std::vector<QString> args;
        for (int i = 1; i < argc; ++i)
            args.push_back(QString::fromUtf8(argv[i]));
        return run(ConsoleArguments::parse(args));
    } catch (const db::DbError& e) {
        return fail(e.message());
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    } catch (...) {
        return fail(QStringLiteral("unexpected failure"));
    }
}
