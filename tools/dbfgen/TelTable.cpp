#include "TelTable.h"

namespace dbfgen {

std::vector<FieldSpec> telFields(int numberDigits) {
    return {{QStringLiteral("NOM"), 'N', numberDigits},
            {QStringLiteral("FM"), 'C', 20},
            {QStringLiteral("IM"), 'C', 10},
            {QStringLiteral("OTCH"), 'C', 16},
            {QStringLiteral("N_KORP"), 'C', 4},
            {QStringLiteral("DOM"), 'C', 10},
            {QStringLiteral("KB"), 'N', 4},
            {QStringLiteral("N_LS"), 'C', 8},
            {QStringLiteral("VECH"), 'N', 1},
            {QStringLiteral("N_UL"), 'N', 5},
            {QStringLiteral("D_UST"), 'D', 8}};
}

std::vector<FieldSpec> ulicaFields() {
    return {{QStringLiteral("N_UL"), 'N', 5},
            {QStringLiteral("NAME"), 'C', 40},
            {QStringLiteral("TIP"), 'C', 10}};
}

} // namespace dbfgen
