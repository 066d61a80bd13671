// kvarsel-sql WHERE STATEMENT [PARAM ...]: runs one statement over a folder of dBASE tables or an
// engine alias and writes the result as tab-separated lines. Any error: a message on standard
// error and exit code 1.

#include "ConsoleArguments.h"
#include "Database.h"
#include "DbError.h"
#include "Query.h"
#include "ResultWriter.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "kvarsel-sql: %s\n", message.toUtf8().constData());
    return 1;
}

int run(const ConsoleArguments& args) {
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
    return 0;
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
