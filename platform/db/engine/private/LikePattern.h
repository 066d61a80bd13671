#pragma once

#include "db/dbf/CodePage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace db {

// LIKE as the directory expects it: '%' stands for any run of characters (also none), '_' for
// exactly one character, and letters of both alphabets compare without regard to case; the Latin
// I and the Cyrillic І are one letter (likeKey). An escape character, when given, makes the
// character after it literal. A pattern longer than kLongestLikePattern bytes is refused with a
// DbError, as the engine's own LIKE refuses it.
//
// The same rules exist twice: over UTF-8 text (the engine's like() function) and over the raw
// bytes of a table's code page (a filter pushed into a table scan). They must agree.

inline constexpr std::size_t kLongestLikePattern = 50'000;

template <class Unit> struct LikeToken {
    enum Kind : std::uint8_t { Literal, One, Any } kind;
    Unit unit; // the LIKE key, for Literal
};

class Utf8LikePattern;

// A pattern compiled for the raw bytes of one code page.
class RawLikePattern {
public:
    // escape: a code point, or none.
    RawLikePattern(std::string_view utf8Pattern, CodePage cp, std::optional<char32_t> escape = {});
    ~RawLikePattern();
    RawLikePattern(RawLikePattern&&) noexcept;
    bool matches(std::string_view rawBytes) const;
    // The same for a whole field as stored (trailing blanks and NULs not yet removed); rejects
    // most records by their first bytes alone.
    bool matchesField(const char* bytes, std::size_t length) const;
    // The LIKE keys (likeKeyTable) of the pattern's first (up to four) literal bytes, as a mask
    // and the value that (prefix4(field) & mask) must have; a mask of 0 when the pattern starts
    // with a wildcard, and in UTF-8 and the double-byte pages. prefix4 packs a field's first four key bytes,
    // the first in the low byte.
    std::pair<std::uint32_t, std::uint32_t> prefixKey() const;
    // The LIKE keys of the literal characters the pattern starts with, one byte each; empty in UTF-8.
    std::string literalStart() const;
    // Whether the pattern is its literal start followed by '%' and nothing else, as 'ИВАН%' is.
    bool isLiteralStartThenAny() const;
    // Whether every text matches: the pattern is one or more '%' and nothing else. (Not told in
    // UTF-8, whose patterns are kept whole.)
    bool matchesAnyText() const;

private:
    std::vector<LikeToken<std::uint8_t>> tokens_;
    std::size_t literalPrefix_ = 0; // leading Literal tokens, compared before the general loop
    const std::uint8_t* keys_ = nullptr;
    bool impossible_ = false; // a literal character the code page cannot hold: nothing matches
    std::unique_ptr<Utf8LikePattern> characters_; // in UTF-8 and the double-byte pages
};

// The same over UTF-8 text, for patterns and values that do not come from a table scan; or over
// the raw bytes of a code page that has no byte for each character (a double-byte page).
class Utf8LikePattern {
public:
    explicit Utf8LikePattern(std::string_view utf8Pattern, std::optional<char32_t> escape = {},
                             CodePage textCodePage = CodePage::Utf8);
    bool matches(std::string_view text) const;
    const std::optional<char32_t>& escape() const { return escape_; }

private:
    std::optional<char32_t> escape_;
    bool impossible_ = false; // a trailing escape character: nothing matches (set while tokens_ are made)
    std::vector<LikeToken<char32_t>> tokens_;
    CharacterReader reader_;
    mutable std::u32string decoded_; // the text being matched, kept to spare an allocation a row
};

inline bool likeMatchesUtf8(std::string_view utf8Pattern, std::string_view utf8Text,
                            std::optional<char32_t> escape = {}) {
    return Utf8LikePattern(utf8Pattern, escape).matches(utf8Text);
}

// Replaces the engine's like() (2 and 3 arguments) with likeMatchesUtf8. Returns an SQLite result code.
int registerLikeFunction(sqlite3* db);

} // namespace db
