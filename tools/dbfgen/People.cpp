#include "People.h"

#include "NamePools.h"

namespace dbfgen {

Person makePerson(Random& random) {
    const bool ukrainian = random.chance(450);
    const Culture& family = ukrainian ? ukrainianNames() : russianNames();
    // Families mix: now and then the given name and the father's come from the other culture.
    const Culture& given = random.chance(150) ? (ukrainian ? russianNames() : ukrainianNames()) : family;
    const bool woman = random.chance(540);
    const Surname& surname = random.pick(family.surnames);
    const MaleName& father = random.pick(given.men);
    Person p;
    p.surname = woman ? surname.female : surname.male;
    p.name = woman ? random.pick(given.women) : random.pick(given.men).name;
    p.patronymic = woman ? father.daughterOf : father.sonOf;
    return p;
}

} // namespace dbfgen
