#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {
class TQuery;
}

// One search statement over the directory with its parameters, in the order they appear in the
// text. Every value the operator typed is a parameter, never part of the text.
struct SearchStatement {
    enum class Kind { WholeNumber, Text, Integer };
    struct Parameter {
        QString name;
        Kind kind;
        QVariant value; // the operator's text for WholeNumber and Text, an int for Integer
    };
    QStringList sql;
    std::vector<Parameter> parameters;

    // Appends the line "and <condition> :<name>" and its parameter.
    void addCondition(const QString& condition, const QString& name, Kind kind, const QVariant& value);
};

// The pattern of a typed name, a surname or an enterprise's name: "*" stands for any run, "?"
// for one character, and every name is a prefix.
QString namePattern(const QString& typed);

// Binds every parameter of the statement, which the query must already hold. A whole-number text
// that is not one throws db::DbError, as the engine would for a value it cannot bind.
void bindParameters(db::TQuery& query, const SearchStatement& statement);
