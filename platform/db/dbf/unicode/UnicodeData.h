#pragma once

#include <cstddef>

// The tables GenerateUnicodeTables writes at build time, sorted by code point.
namespace db::unicode {

struct CaseMapping {
    char32_t from, to;
};
struct CodeRange {
    char32_t first, last;
};

extern const CaseMapping kUpperCase[];
extern const std::size_t kUpperCaseSize;
extern const CaseMapping kLowerCase[];
extern const std::size_t kLowerCaseSize;
extern const CodeRange kLettersAndDigits[];
extern const std::size_t kLettersAndDigitsSize;

} // namespace db::unicode
