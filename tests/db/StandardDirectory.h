#pragma once

#include "TestDirectory.h"

// The engine tests' small directory with all four tables, written into `dir` over what it holds:
// streets that start with the letters the collation orders apart (Ё, Є, І, Ї, Ґ, Й) and a deleted
// one; subscribers with a deleted one, one with a blank number and one on a street that ulica
// lacks; four regions; one enterprise.
void writeStandard(kvtest::TestDirectory& dir);
