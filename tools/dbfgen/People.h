#pragma once

#include "Random.h"

#include <QString>

namespace dbfgen {

struct Person {
    QString surname, name, patronymic;
};

// A Russian or Ukrainian man or woman, the surname in the form that goes with the sex.
Person makePerson(Random& random);

} // namespace dbfgen
