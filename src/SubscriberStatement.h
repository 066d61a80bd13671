#pragma once

#include "SearchModes.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {
class TQuery;
}

// What the apartments criteria row holds when "Поиск" runs. A text criterion is present when its
// text is not empty, blanks included.
struct SubscriberCriteria {
    QString number;           // Edit1, a whole number when present
    bool streetShown = false; // the street lookup displays a name
    int streetKey = 0;        // N_UL of the street list's current record
    QString surname;          // Edit2, with the wildcards "*" and "?"
    QString house;            // Edit3
    QString building;         // Edit4
    QString apartment;        // Edit5, a whole number when present

    // Nothing to search for: the five edits empty and the street key 0 (the lookup's text aside).
    bool isBlank() const;
};

// One statement over tel and ulica with its parameters, in the order they appear in the text.
struct SubscriberStatement {
    enum class Kind { WholeNumber, Text, Integer };
    struct Parameter {
        QString name;
        Kind kind;
        QVariant value; // the operator's text for WholeNumber and Text, an int for Integer
    };
    QStringList sql;
    std::vector<Parameter> parameters;
};

// "*" stands for any run, "?" for one character, and every surname is a prefix.
QString surnamePattern(const QString& typed);

SubscriberStatement buildSubscriberStatement(const SubscriberCriteria& criteria, SortOrder order);

// Binds every parameter of the statement, which the query must already hold. A whole-number text
// that is not one throws db::DbError, as the engine would for a value it cannot bind.
void bindParameters(db::TQuery& query, const SubscriberStatement& statement);
