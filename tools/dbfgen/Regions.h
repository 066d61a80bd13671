#pragma once

#include "Random.h"

#include <QString>
#include <vector>

namespace dbfgen {

// One row of the dialing-codes table: a district of a region with their codes.
struct DistrictCode {
    QString region;       // name_ob, up to 20 characters
    QString district;     // name_raj, up to 15
    QString regionCode;   // kod_o, "8-0412"
    QString districtCode; // kod_r, "41"
    QString enquiries;    // tel_spr, "2-14-55"
};

// `regions` regions of three to eight districts each, region after region.
std::vector<DistrictCode> makeDistrictCodes(int regions, Random& random);

} // namespace dbfgen
