/*
 * Describes the columns of the four tables as name, type letter and width. The widths of text
 * columns bound what the generators may produce: the region and district limits of 20 and 15 and
 * the street name limit of 40 are the same numbers, and have to change together with these.
 */
#include "TelTable.h"

#include <algorithm>
#include <stdexcept>

namespace dbfgen {

std::vector<FieldSpec> telFields(int numberDigits) {
    // The 7 given for NOM is only a placeholder that withWidth replaces, so telFields(6) yields a
    // NOM of six digits.
    return withWidth({{QStringLiteral("NOM"), 'N', 7},
                      {QStringLiteral("FM"), 'C', 20},
                      {QStringLiteral("IM"), 'C', 10},
                      {QStringLiteral("OTCH"), 'C', 16},
                      {QStringLiteral("N_KORP"), 'C', 4},
                      {QStringLiteral("DOM"), 'C', 10},
                      {QStringLiteral("KB"), 'N', 4},
                      {QStringLiteral("N_LS"), 'C', 8},
                      {QStringLiteral("VECH"), 'N', 1},
                      {QStringLiteral("N_UL"), 'N', 5},
                      {QStringLiteral("D_UST"), 'D', 8}},
                     QStringLiteral("NOM"), numberDigits);
}

// Works on its own copy of the list; the first field of that name is changed and the order stays.
std::vector<FieldSpec> withWidth(std::vector<FieldSpec> fields, const QString& name, int width) {
    const auto field =
        std::find_if(fields.begin(), fields.end(), [&name](const FieldSpec& f) { return f.name == name; });
    if (field == fields.end())
        throw std::invalid_argument("no field " + name.toStdString());
    field->length = width;
    return fields;
}

std::vector<FieldSpec> ulicaFields() {
    return {{QStringLiteral("N_UL"), 'N', 5},
            {QStringLiteral("NAME"), 'C', 40},
            {QStringLiteral("TIP"), 'C', 10}};
}

std::vector<FieldSpec> kodVrmFields() {
    return {{QStringLiteral("NAME_OB"), 'C', 20},
            {QStringLiteral("NAME_RAJ"), 'C', 15},
            {QStringLiteral("KOD_O"), 'C', 11},
            {QStringLiteral("KOD_R"), 'C', 6},
            {QStringLiteral("TEL_SPR"), 'C', 7}};
}

std::vector<FieldSpec> predTelFields(int numberDigits) {
    // N_UL is five digits wide here as in tel and ulica, since it holds the same street key.
    return {{QStringLiteral("NOM"), 'N', numberDigits}, {QStringLiteral("NAIM"), 'C', 40},
            {QStringLiteral("OTDEL"), 'C', 30},         {QStringLiteral("MESTO"), 'C', 10},
            {QStringLiteral("N_UL"), 'N', 5},           {QStringLiteral("DOM"), 'C', 10}};
}

} // namespace dbfgen
