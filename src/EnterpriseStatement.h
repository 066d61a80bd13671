#pragma once

#include "SearchModes.h"
#include "SearchStatement.h"

namespace db {
class TDatabase;
}

// What the enterprises criteria row holds when "Поиск" runs. A text criterion is present when its
// text is not empty, blanks included.
struct EnterpriseCriteria {
    QString number;           // Edit18, a whole number when present
    bool streetShown = false; // the street lookup displays a name
    int streetKey = 0;        // N_UL of the street list's current record
    QString name;             // Edit19, with the wildcards "*" and "?"
    QString place;            // Edit21, the room or office
    QString house;            // Edit20

    // Nothing to search for: the four edits empty and the street key 0 (the lookup's text aside).
    bool isBlank() const;
};

// The columns of pred_tel as this directory lays it out, found by name: the enterprise's name is
// NAIM, else NAME; the department OTDEL and the place MESTO may be missing, and then read as blank.
struct EnterpriseColumns {
    QString name = QStringLiteral("NAIM");
    bool department = true;
    bool place = true;
};

// Reads which columns pred_tel has. NOM, N_UL, DOM and a name column are required: one that is
// missing is a database error that names the file and the column (db::DbError), not the engine's
// word on the statement.
EnterpriseColumns findEnterpriseColumns(db::TDatabase& database);

// The phones of pred_tel at a street of ulica that meet the criteria, as the ten columns of the
// search result: NOM, the name as FM, OTDEL as IM, MESTO as OTCH, the street's NAME, a blank N_KORP,
// DOM, a NULL KB, a blank N_LS and a NULL VECH. By number, by name and department, or by street. A
// place typed for a pred_tel without MESTO finds nothing: no phone there has a place.
SearchStatement buildEnterpriseStatement(const EnterpriseCriteria& criteria, SortOrder order,
                                         const EnterpriseColumns& columns);
