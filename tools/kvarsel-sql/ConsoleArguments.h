#pragma once

#include <QString>
#include <QVariant>
#include <vector>

// The command line of kvarsel-sql: WHERE STATEMENT [PARAM ...], or --help or --version alone.
struct ConsoleArguments {
    enum class Request { Run, Help, Version };

    Request request = Request::Run;
    QString where; // a folder when it contains '/', else an alias
    QString statement;
    std::vector<QVariant> parameters;

    bool whereIsFolder() const { return where.contains(u'/'); }

    // Throws std::invalid_argument with a message for the operator.
    static ConsoleArguments parse(const std::vector<QString>& args);
    // The text --help writes, which a wrong command line also gets.
    static QString usage();
};

// int:VALUE, float:VALUE or text:VALUE. Throws std::invalid_argument.
QVariant parseParameter(const QString& argument);
