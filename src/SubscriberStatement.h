#pragma once

#include "SearchModes.h"
#include "SearchStatement.h"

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

// The subscribers of tel on a street of ulica that meet the criteria, as the ten columns of the
// search result, in the order asked for.
SearchStatement buildSubscriberStatement(const SubscriberCriteria& criteria, SortOrder order);
