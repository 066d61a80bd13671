#pragma once

#include <QString>
#include <QVariant>
#include <vector>

// The command line of kvarsel-sql: WHERE STATEMENT [PARAM ...].
struct ConsoleArguments {
    QString where; // a folder when it contains '/', else an alias
    QString statement;
    std::vector<QVariant> parameters;

    bool whereIsFolder() const { return where.contains(u'/'); }

    // Throws std::invalid_argument with a message for the operator.
    static ConsoleArguments parse(const std::vector<QString>& args);
};

// int:VALUE, float:VALUE or text:VALUE. Throws std::invalid_argument.
QVariant parseParameter(const QString& argument);
