#pragma once

#include "CodePage.h"

#include <cstddef>
#include <span>

namespace db {

// Every code page this reader can name: the pages dBASE, FoxPro and Visual FoxPro language-driver
// bytes stand for, and those .cpg files name.
struct KnownCodePage {
    enum class Kind : std::uint8_t { SingleByte, DoubleByte, Utf8 };
    CodePage cp;
    const char* name;      // as codePageName gives it
    const char* iconvName; // as glibc's iconv knows it; nullptr where it has none
    Kind kind;
};

std::span<const KnownCodePage> knownCodePages();
// The entry of a code page; nullptr for a value that is none of them.
const KnownCodePage* knownCodePage(CodePage cp);
// Its place in knownCodePages(), for tables kept by code page; knownCodePages().size() for none.
std::size_t knownCodePageIndex(CodePage cp);

} // namespace db
