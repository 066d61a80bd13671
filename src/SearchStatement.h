#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <vector>

namespace db {
class TQuery;
}

// One search statement over the directory with its parameters, in the order they appear in the
// text. Every value the operator typed is a parameter, never part of the text.
struct SearchStatement {
    // How a criterion meets its column, and what is bound for it.
    enum class Kind {
        WholeNumber, // column = the typed text, bound as a whole number
        Integer,     // column = a number the window holds (a lookup's key)
        Text,        // column = the typed text
        Name,        // column LIKE the pattern of the typed name (see namePattern)
    };

    // One row of a search's table of criteria. A criterion whose value is null or an empty text
    // is absent and adds no condition; blanks are a present text.
    struct Criterion {
        QVariant value;
        QString column; // "alias.column"; its parameter is named after the column
        Kind kind;
    };

    struct Parameter {
        QString name;
        Kind kind;
        QVariant value; // the operator's text, a name's pattern or an Integer's int
    };

    // The statement "<head> and <condition>... order by <orderBy>": one line "and <column> =
    // :<name>" (like for a Name) and one parameter for each present criterion, in the table's order.
    SearchStatement(const QStringList& head, std::initializer_list<Criterion> criteria,
                    const QString& orderBy);

    QStringList sql;
    std::vector<Parameter> parameters;
};

// The value of a lookup's criterion: its key while it shows a name, else absent.
QVariant lookupKey(bool shown, int key);

// The pattern of a typed name, a surname or an enterprise's name: "*" stands for any run, "?"
// for one character, and every name is a prefix.
QString namePattern(const QString& typed);

// Binds every parameter of the statement, which the query must already hold. A whole-number text
// that is not one throws db::DbError, as the engine would for a value it cannot bind.
void bindParameters(db::TQuery& query, const SearchStatement& statement);
