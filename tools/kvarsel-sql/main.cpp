// kvarsel-sql [--timeout SECONDS] WHERE STATEMENT [PARAM ...]: runs one statement over a folder of
// dBASE tables or an engine alias and writes the result as tab-separated lines. Any error, a
// statement that runs past its time limit among them: a message on standard error and exit code 1. --help and
// --version answer on standard output.
//
// It runs on the engine alone, without Qt: loading Qt and what it needs would take longer than a
// lookup in the directory does.

#include "ConsoleArguments.h"
#include "ResultWriter.h"
#include "core/DbError.h"
#include "core/Version.h"
#include "db/engine/AliasTable.h"
#include "db/engine/Connection.h"
#include "db/engine/RowStore.h"
#include "db/engine/Statement.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

// Rows read, and found unchanged, before they are written: a table rewritten in place under the
// reading may have given rows of both files, which are then not written.
constexpr int kBatchRows = 256;

// The whole message, even past a NUL byte that a file name or a table may have brought into it.
int fail(const std::string& message) {
    const std::string line = "kvarsel-sql: " + message + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
}

int answer(const std::string& text) {
    return writeLine(text) && std::fflush(stdout) == 0 ? 0 : fail("cannot write to standard output");
}

std::unique_ptr<db::Connection> connect(const ConsoleArguments& args) {
    if (args.whereIsFolder())
        return std::make_unique<db::Connection>(args.where);
    const db::AliasTarget target = db::AliasTable::resolve(args.where);
    return std::make_unique<db::Connection>(target.folder, target.codePage);
}

int run(const ConsoleArguments& args) {
    if (args.request == ConsoleArguments::Request::Help)
        return answer(ConsoleArguments::usage());
    if (args.request == ConsoleArguments::Request::Version)
        return answer(std::string("kvarsel-sql ") + kvarselVersion);
    const auto connection = connect(args);
    if (args.timeoutSeconds > 0)
        connection->limitRunTime(
            std::chrono::milliseconds(std::max<long long>(1, std::llround(args.timeoutSeconds * 1000))));
    std::map<int, db::BoundValue> parameters;
    for (std::size_t i = 0; i < args.parameters.size(); ++i)
        parameters[int(i)] = args.parameters[i];
    // Until the first rows are out, a table changed under them is read once more, as it is now.
    for (int attempt = 0;; ++attempt) {
        const auto statement = connection->prepare(args.statement);
        statement->bindParameters(parameters, {}, "Query");
        const int columns = statement->columnCount();
        const std::string header = headerLine(*statement);
        db::RowStore rows(columns);
        bool written = false;
        try {
            do {
                rows.truncate(0);
                for (int k = 0; k < kBatchRows && statement->step(); ++k)
                    rows.append(statement->handle());
                if (const std::string changed = statement->changedTable(); !changed.empty())
                    throw db::TableChanged(changed);
                if ((!written && !writeLine(header)) || !writeRows(rows, columns))
                    return fail("cannot write the result to standard output");
                written = true;
            } while (!statement->finished());
        } catch (const db::TableChanged&) {
            if (written || attempt > 0)
                throw;
            continue;
        }
        if (std::fflush(stdout) != 0)
            return fail("cannot write the result to standard output");
        // The result is out, and the statement was finalized at its last row, which closed its
        // scans and saved the search aids they built. The rest (the tables' mappings, the engine)
        // the kernel takes back at once, faster than the destructors would piece by piece.
        std::_Exit(0);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN); // a closed pipe is a write error, not a signal
    try {
        return run(ConsoleArguments::parse(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unexpected failure");
    }
}
