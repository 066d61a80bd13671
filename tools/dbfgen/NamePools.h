#pragma once

#include <QString>
#include <vector>

namespace dbfgen {

// The words the generator builds people, streets, regions and enterprises from, upper case as
// a directory keeps them.

struct Surname {
    QString male, female;
};

struct MaleName {
    QString name, sonOf, daughterOf; // the patronymics of a son and of a daughter
};

struct Culture {
    std::vector<Surname> surnames;
    std::vector<MaleName> men;
    std::vector<QString> women;
};

const Culture& russianNames();
const Culture& ukrainianNames();

struct StreetKind {
    QString abbreviation; // written after the name: "УЛ."
    QString word;         // the street table's type column: "УЛИЦА"
};

struct StreetWords {
    std::vector<QString> russianAdjectives;   // feminine, to go with "УЛ."
    std::vector<QString> ukrainianAdjectives; // feminine, to go with "ВУЛ."
    std::vector<QString> dedications;         // genitive, to go with any kind of street
    StreetKind russianStreet, ukrainianStreet;
    std::vector<StreetKind> otherKinds;
};

const StreetWords& streetWords();

struct PlaceWords {
    std::vector<QString> russianStems;   // "БЕЛОГОР" + "СКАЯ" / "СКИЙ"
    std::vector<QString> ukrainianStems; // "БІЛОГІР" + "СЬКА" / "СЬКИЙ"
};

const PlaceWords& placeWords();

struct EnterpriseWords {
    std::vector<QString> numbered;   // "ШКОЛА №", followed by a number
    std::vector<QString> quoted;     // "ООО", followed by a quoted name
    std::vector<QString> quoteNames; // the quoted names
    std::vector<QString> departments;
};

const EnterpriseWords& enterpriseWords();

} // namespace dbfgen
