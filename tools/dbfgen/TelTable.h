#pragma once

#include "DbfWriter.h"

#include <vector>

namespace dbfgen {

// The directory's tables as their files lay them out, for the generator and for tests that write
// tables of their own. One description each, so a change of a field is made once.

// tel, the subscribers: number, surname, name, patronymic, building, house, apartment, account,
// evening flag, street key, date of installation. numberDigits: the width of NOM (6 or 7).
std::vector<FieldSpec> telFields(int numberDigits = 7);

// The same fields with the one named `name` made `width` wide, for a table that holds other values
// on purpose (a sign, more digits). Throws std::invalid_argument when no field has that name.
std::vector<FieldSpec> withWidth(std::vector<FieldSpec> fields, const QString& name, int width);

// ulica, the streets: key, name, kind of street.
std::vector<FieldSpec> ulicaFields();

// kod_vrm, the long-distance codes: region, district, region code, district code, enquiries phone.
std::vector<FieldSpec> kodVrmFields();

// pred_tel, the enterprises' phones: number, name, department, place, street key, house.
// numberDigits: the width of NOM, as in tel.
std::vector<FieldSpec> predTelFields(int numberDigits = 7);

} // namespace dbfgen
