#pragma once

#include "db/engine/Statement.h"

#include <string>
#include <vector>

// The command line of kvarsel-sql: [--timeout SECONDS] WHERE STATEMENT [PARAM ...], or --help or
// --version alone.
struct ConsoleArguments {
    enum class Request { Run, Help, Version };

    Request request = Request::Run;
    std::string where; // a folder when it contains '/', else an alias
    std::string statement;
    std::vector<db::BoundValue> parameters;
    double timeoutSeconds = 300; // how long the statement may run; 0: no limit

    bool whereIsFolder() const { return where.find('/') != std::string::npos; }

    // Throws std::invalid_argument with a message for the operator.
    static ConsoleArguments parse(const std::vector<std::string>& args);
    // The text --help writes, which a wrong command line also gets.
    static std::string usage();
};

// int:VALUE, float:VALUE or text:VALUE. Throws std::invalid_argument.
db::BoundValue parseParameter(const std::string& argument);
