#pragma once

#include "Random.h"

#include <QString>
#include <vector>

namespace dbfgen {

struct Street {
    QString name; // "САДОВАЯ УЛ.", "2-Й ГОГОЛЯ ПЕР."
    QString kind; // "УЛИЦА"
};

// `count` streets of Тарвинск with distinct names, in no particular order.
std::vector<Street> makeStreets(int count, Random& random);

} // namespace dbfgen
