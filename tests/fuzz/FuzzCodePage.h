#pragma once

#include "db/dbf/CodePage.h"

#include <cstddef>
#include <optional>

// The override code page a fuzz target reads its input in, chosen by the input's length so that
// every path of decoding is reached: none (the table's own), then the directory's code pages, UTF-8,
// a page of the system's conversion (437) and a double-byte one (936).
inline std::optional<db::CodePage> fuzzCodePage(std::size_t inputSize) {
    constexpr std::optional<db::CodePage> kChoices[] = {
        std::nullopt,       db::CodePage::Cp1251, db::CodePage::Cp1252, db::CodePage::Cp866,
        db::CodePage::Utf8, db::CodePage(437),    db::CodePage(936)};
    return kChoices[inputSize % std::size(kChoices)];
}
