/*
 * Turns LIKE patterns into tokens and matches text against them with one greedy matcher.
 * RawLikePattern serves single-byte code pages by comparing a field's raw bytes through a key
 * table, and hands other code pages to Utf8LikePattern, which decodes the text to code points
 * first. registerLikeFunction() puts the same Utf8LikePattern behind the LIKE of SQL. A pattern
 * that cannot match is marked impossible_ while it is compiled, and matching tests that mark
 * before it looks at tokens.
 */
#include "LikePattern.h"

#include "core/DbError.h"
#include "db/dbf/FieldRules.h"
#include "db/dbf/Utf8.h"

#include "core/TextFill.h"
#include <algorithm>
#include <array>
#include <sqlite3.h>

namespace db {
namespace {

// Greedy matching that returns to the last '%' on a mismatch: linear for the patterns a search
// builds, and never worse than pattern length times text length.
template <class Unit, class Fold>
bool matchTokens(const std::vector<LikeToken<Unit>>& tokens, std::size_t p, const Unit* s, std::size_t n,
                 std::size_t i, Fold fold) {
    using Token = LikeToken<Unit>;
    const std::size_t m = tokens.size();
    // starP == m means that no '%' has been met. starI is where the text after the last '%' is
    // being tried: for %ab on "aab" the try at 0 fails on the second a, starI moves to 1, and "ab"
    // matches to the end.
    std::size_t starP = m, starI = 0;
    while (i < n) {
        if (p < m && tokens[p].kind == Token::Any) {
            starP = p++;
            starI = i;
        } else if (p < m && (tokens[p].kind == Token::One || tokens[p].unit == fold(s[i]))) {
            ++p;
            ++i;
        } else if (starP != m) {
            p = starP + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    // The text is used up, so only a '%', which also matches nothing, may be left.
    while (p < m && tokens[p].kind == Token::Any)
        ++p;
    return p == m;
}

// Splits a UTF-8 pattern into tokens; literal() turns a code point into a unit, or nothing when
// the character cannot occur in the text.
template <class Unit, class Literal>
std::vector<LikeToken<Unit>> tokenize(std::string_view pattern, std::optional<char32_t> escape,
                                      Literal literal, bool& impossible) {
    using Token = LikeToken<Unit>;
    // matchTokens() can take pattern length times text length, so the pattern's share of that is
    // bounded here.
    if (pattern.size() > kLongestLikePattern)
        throw DbError(platform::fill("The LIKE pattern is %1 bytes long: at most %2 are allowed",
                                     {std::to_string(pattern.size()), std::to_string(kLongestLikePattern)}));
    // Compared as a plain value: with the optional, gcc tested c against the payload of an empty
    // optional before its flag. The answer never depended on that uninitialised payload, but
    // valgrind rightly reports such a jump ("conditional jump depends on uninitialised value").
    constexpr char32_t kNoEscape = 0xFFFFFFFF; // no code point
    const char32_t escapeCharacter = escape.value_or(kNoEscape);
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < pattern.size()) {
        char32_t c = utf8::next(pattern, i);
        // Tested before the wildcards, so an escaped '%' or '_' falls through to the literal
        // below, and '%' given as the escape character itself is no wildcard.
        if (c == escapeCharacter) {
            if (i >= pattern.size()) {
                impossible = true; // a trailing escape character matches nothing
                break;
            }
            c = utf8::next(pattern, i);
        } else if (c == U'%') {
            // A run of '%' becomes one token, so ab%% compiles like ab% and
            // isLiteralStartThenAny() needs to look for only one.
            if (tokens.empty() || tokens.back().kind != Token::Any)
                tokens.push_back({Token::Any, 0});
            continue;
        } else if (c == U'_') {
            tokens.push_back({Token::One, 0});
            continue;
        }
        const std::optional<Unit> unit = literal(c);
        if (!unit)
            impossible = true;
        // Without a unit the 0 only holds the place; impossible is set by then.
        tokens.push_back({Token::Literal, unit.value_or(0)});
    }
    return tokens;
}

std::optional<char32_t> escapeArgument(sqlite3_context* ctx, sqlite3_value* value, bool& failed) {
    // The text is asked for before its length: this call may convert the value to UTF-8, and only
    // afterwards is the byte count that of the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const std::string_view escape(text ? text : "", std::size_t(sqlite3_value_bytes(value)));
    std::size_t i = 0;
    const char32_t c = escape.empty() ? 0 : utf8::next(escape, i);
    if (escape.empty() || i != escape.size()) {
        sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        // Needed beside the return value, since an empty optional already means that no ESCAPE was
        // given.
        failed = true;
        return std::nullopt;
    }
    return c;
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Returning without a result gives SQL's NULL, for a NULL escape as well as for a NULL pattern
    // or text.
    for (int k = 0; k < argc; ++k)
        if (sqlite3_value_type(argv[k]) == SQLITE_NULL)
            return; // NULL
    std::optional<char32_t> escape;
    if (argc == 3) {
        bool failed = false;
        escape = escapeArgument(ctx, argv[2], failed);
        if (failed)
            return;
    }
    const auto text = [](sqlite3_value* v) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return std::string_view(p ? p : "", std::size_t(sqlite3_value_bytes(v)));
    };
    // like(X, Y) is Y LIKE X. A pattern bound once serves every row: it is compiled once.
    try {
        auto* compiled = static_cast<Utf8LikePattern*>(sqlite3_get_auxdata(ctx, 0));
        // SQLite keeps this data only for a pattern that is constant in the statement, but the
        // escape may still differ from row to row, so it is compared.
        if (!compiled || compiled->escape() != escape) {
            compiled = new Utf8LikePattern(text(argv[0]), escape);
            sqlite3_set_auxdata(ctx, 0, compiled, [](void* p) { delete static_cast<Utf8LikePattern*>(p); });
            // SQLite owns the object now and may already have deleted it inside the call above, so
            // the pointer is fetched again. When nothing was kept, the row is matched without a
            // stored pattern.
            compiled = static_cast<Utf8LikePattern*>(sqlite3_get_auxdata(ctx, 0));
        }
        const bool matches = compiled ? compiled->matches(text(argv[1]))
                                      : likeMatchesUtf8(text(argv[0]), text(argv[1]), escape);
        sqlite3_result_int(ctx, matches ? 1 : 0);
    } catch (const DbError& e) {
        // An exception must not pass through SQLite's C code; a pattern that is too long ends here
        // as an SQL error.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

} // namespace

RawLikePattern::RawLikePattern(std::string_view utf8Pattern, CodePage cp, std::optional<char32_t> escape) {
    if (!isSingleByte(cp)) {
        characters_ = std::make_unique<Utf8LikePattern>(utf8Pattern, escape, cp);
        return;
    }
    keys_ = likeKeyTable(cp);
    // A letter the code page lacks may still match through its key: the Cyrillic І of a pattern
    // finds the Latin I of a table in cp866, which has no І.
    const auto literal = [&](char32_t c) -> std::optional<std::uint8_t> {
        // The character's own byte is tried before that of its key. Either way the unit is the
        // byte's entry in keys_, the same form to which matches() brings the text.
        auto byte = byteOf(c, cp);
        if (!byte)
            byte = byteOf(likeKey(c), cp);
        if (!byte)
            return std::nullopt;
        return keys_[*byte];
    };
    tokens_ = tokenize<std::uint8_t>(utf8Pattern, escape, literal, impossible_);
    // Counts the literals before the first wildcard: 3 for abc%d, 0 for %abc.
    while (literalPrefix_ < tokens_.size() &&
           tokens_[literalPrefix_].kind == LikeToken<std::uint8_t>::Literal)
        ++literalPrefix_;
}

bool RawLikePattern::matchesAnyText() const {
    // An empty pattern has to be excluded by hand: all_of() holds for no tokens, yet such a
    // pattern matches only empty text.
    return !characters_ && !impossible_ && !tokens_.empty() &&
           std::all_of(tokens_.begin(), tokens_.end(),
                       [](const auto& t) { return t.kind == LikeToken<std::uint8_t>::Any; });
}

RawLikePattern::~RawLikePattern() = default;
RawLikePattern::RawLikePattern(RawLikePattern&&) noexcept = default;

bool RawLikePattern::matches(std::string_view rawBytes) const {
    if (characters_)
        return characters_->matches(rawBytes);
    if (impossible_)
        return false;
    const auto* s = reinterpret_cast<const std::uint8_t*>(rawBytes.data());
    const std::size_t n = rawBytes.size();
    if (n < literalPrefix_)
        return false;
    for (std::size_t k = 0; k < literalPrefix_; ++k)
        if (keys_[s[k]] != tokens_[k].unit)
            return false;
    // No wildcard follows, so the text must end here too; an empty pattern thus matches only empty
    // text.
    if (literalPrefix_ == tokens_.size())
        return n == literalPrefix_;
    const std::uint8_t* keys = keys_;
    return matchTokens(tokens_, literalPrefix_, s, n, literalPrefix_,
                       [keys](std::uint8_t b) { return keys[b]; });
}

bool RawLikePattern::matchesField(const char* bytes, std::size_t length) const {
    if (characters_)
        return characters_->matches(trimField(bytes, length));
    if (impossible_ || length < literalPrefix_)
        return false;
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes);
    // Tried on the untrimmed bytes, so a field that differs early costs no trimming; this needs
    // trimField() to leave the start of the field in place. matches() compares the prefix again,
    // as the trimmed text may be shorter than it.
    for (std::size_t k = 0; k < literalPrefix_; ++k)
        if (keys_[s[k]] != tokens_[k].unit)
            return false;
    return matches(trimField(bytes, length));
}

// The result holds keys and not the pattern's own characters, so it can only be compared with
// bytes passed through the same key table. It is empty for code pages that are not single-byte.
std::string RawLikePattern::literalStart() const {
    std::string start;
    if (!characters_)
        for (std::size_t k = 0; k < literalPrefix_; ++k)
            start.push_back(char(tokens_[k].unit));
    return start;
}

bool RawLikePattern::isLiteralStartThenAny() const {
    return !characters_ && !impossible_ && literalPrefix_ > 0 && tokens_.size() == literalPrefix_ + 1 &&
           tokens_.back().kind == LikeToken<std::uint8_t>::Any;
}

// Packs up to four leading keys with the first in the lowest byte: 0x41, 0x42 give mask 0x0000FFFF
// and want 0x00004241. A text's keys packed alike pass when keys & mask == want; without a prefix
// the mask is 0 and everything passes.
std::pair<std::uint32_t, std::uint32_t> RawLikePattern::prefixKey() const {
    std::uint32_t mask = 0, want = 0;
    for (std::size_t k = 0; k < std::min<std::size_t>(literalPrefix_, 4); ++k) {
        mask |= std::uint32_t(0xFF) << (8 * k);
        want |= std::uint32_t(tokens_[k].unit) << (8 * k);
    }
    return {mask, want};
}

Utf8LikePattern::Utf8LikePattern(std::string_view utf8Pattern, std::optional<char32_t> escape,
                                 CodePage textCodePage)
    : escape_(escape), tokens_(tokenize<char32_t>(
                           utf8Pattern, escape,
                           [](char32_t c) -> std::optional<char32_t> { return likeKey(c); }, impossible_)),
      reader_(textCodePage) {}

bool Utf8LikePattern::matches(std::string_view text) const {
    if (impossible_)
        return false;
    // The buffer is reused from call to call to save allocations, so one pattern must not match in
    // two threads at once, although the method is const.
    decoded_.clear();
    for (std::size_t i = 0; i < text.size();)
        decoded_.push_back(reader_.next(text, i));
    return matchTokens(tokens_, 0, decoded_.data(), decoded_.size(), 0, &likeKey);
}

// Takes the place of SQLite's built-in like() in both forms, with and without ESCAPE; the LIKE
// operator calls whatever is registered under this name.
int registerLikeFunction(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc =
        sqlite3_create_function_v2(db, "like", 2, flags, nullptr, &likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, &likeFunction, nullptr, nullptr,
                                        nullptr);
    return rc;
}

} // namespace db
