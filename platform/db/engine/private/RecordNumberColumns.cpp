/*
 * Works on a flat list of tokens, not a parse tree, and answers nullopt for a statement shape it
 * does not accept. rewrite() tokenizes the text, finds the outer FROM, walks the tables after it
 * to collect names and qualifiers, and checks the remaining clauses. It then splices one rowid
 * column per table in just before FROM, copying the rest of the text as written. withoutValues()
 * builds its statement from the pieces rewrite() stored, so it scans nothing again.
 */
#include "RecordNumberColumns.h"

#include <cstddef>
#include <initializer_list>

namespace db {
namespace {

struct Token {
    enum class Kind { Word, Quoted, String, Punct, Other } kind;
    std::string text; // a word as written, a quoted identifier without its quotes
    // Byte offset in the statement; rewrite() cuts the text at the offset of FROM.
    std::size_t start = 0;
    // Both parentheses of a pair carry the depth outside them: in "a (b)" only b has depth 1.
    int depth = 0; // of parentheses around the token
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Every byte of a multi-byte UTF-8 character counts: SQLite takes them all into names, so a
// Cyrillic table or column name is one word, whatever its letters.
bool isWordChar(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || isDigit(c) || c == '_' ||
           c == '$';
}

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The statement's tokens, without blanks and comments. Empty when a quote or comment is left open.
std::optional<std::vector<Token>> tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    int depth = 0;
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
            continue;
        }
        if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            if (end == std::string_view::npos)
                return std::nullopt;
            i = end + 2;
            continue;
        }
        Token token{Token::Kind::Other, {}, i, depth};
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            std::string text;
            std::size_t k = i + 1;
            for (;; ++k) {
                if (k >= sql.size())
                    return std::nullopt;
                if (sql[k] == close) {
                    // A doubled quote stands for one: 'it''s' gives it's. Brackets have no such
                    // escape, so the first ] ends the name.
                    if (close != ']' && k + 1 < sql.size() && sql[k + 1] == close) {
                        text += close;
                        ++k;
                        continue;
                    }
                    break;
                }
                text += sql[k];
            }
            // Quoted names get a kind of their own, so isWord() never takes a column called "from"
            // for the keyword.
            token.kind = c == '\'' ? Token::Kind::String : Token::Kind::Quoted;
            token.text = std::move(text);
            i = k + 1;
        } else if (c == ':' || c == '@' || c == '?') {
            // A parameter: its name is never a keyword.
            std::size_t k = i + 1;
            while (k < sql.size() && isWordChar(sql[k]))
                ++k;
            // The text keeps its leading mark, so ?1 does not start with a digit and is not
            // mistaken for a column number in ORDER BY.
            token.text = sql.substr(i, k - i);
            i = k;
        } else if (isWordChar(c)) {
            std::size_t k = i;
            while (k < sql.size() && isWordChar(sql[k]))
                ++k;
            // A run starting with a digit is a number, not a name. 1.5 becomes three tokens: 1,
            // the point and 5.
            token.kind = isDigit(c) ? Token::Kind::Other : Token::Kind::Word;
            token.text = sql.substr(i, k - i);
            i = k;
        } else {
            token.kind = Token::Kind::Punct;
            token.text = std::string(1, c);
            if (c == '(')
                ++depth;
            else if (c == ')')
                token.depth = --depth;
            ++i;
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Keywords are ASCII, so ASCII case folding is all a comparison needs.
bool isWord(const Token& t, std::string_view word) {
    if (t.kind != Token::Kind::Word || t.text.size() != word.size())
        return false;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (std::size_t k = 0; k < word.size(); ++k)
        if (upper(t.text[k]) != upper(word[k]))
            return false;
    return true;
}

bool isAnyWord(const Token& t, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (isWord(t, w))
            return true;
    return false;
}

bool isPunct(const Token& t, char c) {
    return t.kind == Token::Kind::Punct && t.text.size() == 1 && t.text[0] == c;
}

// Besides leading to the next table, these cannot be an unquoted alias: in "a LEFT JOIN b", LEFT
// is not a name for a.
const std::initializer_list<const char*> kJoinWords = {"NATURAL", "LEFT",  "RIGHT", "FULL",
                                                       "INNER",   "OUTER", "CROSS", "JOIN"};
const std::initializer_list<const char*> kClauseWords = {
    "WHERE",  "GROUP", "HAVING", "ORDER",   "LIMIT", "WINDOW", "UNION",     "INTERSECT",
    "EXCEPT", "ON",    "USING",  "INDEXED", "NOT",   "AS",     "RETURNING", "VALUES"};
// Clauses after which a row no longer stands for one record of each table.
const std::initializer_list<const char*> kGroupingWords = {"GROUP",     "HAVING", "WINDOW", "UNION",
                                                           "INTERSECT", "EXCEPT", "VALUES"};

// Puts back the quoting that tokenize() removed, doubling inner quotes: a"b becomes "a""b". Names
// with blanks or equal to keywords stay usable this way.
std::string quotedIdentifier(const std::string& name) {
    std::string q = "\"";
    for (const char c : name) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + '"';
}

} // namespace

std::optional<RecordNumberColumns> RecordNumberColumns::rewrite(std::string_view sql) {
    const auto parsed = tokenize(sql);
    if (!parsed)
        return std::nullopt;
    const std::vector<Token>& t = *parsed;
    const std::size_t n = t.size();
    // The shortest statement accepted has four tokens, as in SELECT a FROM t. With DISTINCT, an
    // added rowid would make rows differ that were duplicates before.
    if (n < 4 || !isWord(t[0], "SELECT") || isAnyWord(t[1], {"DISTINCT"}))
        return std::nullopt;

    // Only a FROM outside parentheses ends the result columns, while a SELECT at any depth before
    // it refuses the statement.
    std::size_t from = 1;
    for (; from < n && !(t[from].depth == 0 && isWord(t[from], "FROM")); ++from)
        if (isWord(t[from], "SELECT")) // a subquery among the result columns
            return std::nullopt;
    if (from >= n)
        return std::nullopt;

    RecordNumberColumns result;
    std::vector<std::string> qualifiers;
    std::size_t i = from + 1;
    for (;;) {
        // A table: [schema.]name [[AS] alias]
        if (i >= n || (t[i].kind != Token::Kind::Word && t[i].kind != Token::Kind::Quoted) ||
            (t[i].kind == Token::Kind::Word &&
             (isAnyWord(t[i], kJoinWords) || isAnyWord(t[i], kClauseWords))))
            return std::nullopt;
        std::string table = t[i++].text;
        // Of main.orders only orders is kept as the table's name.
        if (i + 1 < n && isPunct(t[i], '.') &&
            (t[i + 1].kind == Token::Kind::Word || t[i + 1].kind == Token::Kind::Quoted)) {
            table = t[i + 1].text;
            i += 2;
        }
        if (i < n && isPunct(t[i], '(')) // a table-valued function
            return std::nullopt;
        // Once a table has an alias, SQLite no longer knows it by its own name there, so the rowid
        // must be asked of the alias: "orders o" gives table orders and qualifier o.
        std::string qualifier = table;
        if (i < n && isWord(t[i], "AS"))
            ++i;
        // The alias may come without AS, so a word counts as one unless it starts a join or
        // clause. After AS a name is required.
        if (i < n && (t[i].kind == Token::Kind::Quoted ||
                      (t[i].kind == Token::Kind::Word && !isAnyWord(t[i], kJoinWords) &&
                       !isAnyWord(t[i], kClauseWords))))
            qualifier = t[i++].text;
        else if (i > 0 && isWord(t[i - 1], "AS"))
            return std::nullopt;
        if (i < n && isAnyWord(t[i], {"INDEXED", "NOT"}))
            return std::nullopt;
        // Both lists grow together, so the k-th added column belongs to tables[k].
        result.tables.push_back(std::move(table));
        qualifiers.push_back(std::move(qualifier));
        // The join's condition, up to the next table or clause.
        if (i < n && isAnyWord(t[i], {"ON", "USING"})) {
            // Tokens inside parentheses are passed over, so the comma in USING (a, b) does not
            // look like the next table. NOT is an ordinary operator here and does not end the
            // condition.
            for (++i; i < n; ++i) {
                if (t[i].depth > 0 || isPunct(t[i], ')'))
                    continue;
                if (isPunct(t[i], ',') || isAnyWord(t[i], kJoinWords) ||
                    (isAnyWord(t[i], kClauseWords) && !isAnyWord(t[i], {"NOT", "AS"})) || isPunct(t[i], ';'))
                    break;
            }
        }
        if (i < n && isPunct(t[i], ',')) {
            ++i;
            continue;
        }
        if (i < n && isAnyWord(t[i], kJoinWords)) {
            // Takes a whole operator such as LEFT OUTER JOIN; the next pass then demands a table
            // name.
            while (i < n && isAnyWord(t[i], kJoinWords))
                ++i;
            continue;
        }
        break;
    }
    // Only the outer level counts: a GROUP BY within a parenthesised subquery in WHERE leaves the
    // outer rows as single records.
    for (; i < n; ++i)
        if (t[i].depth == 0 && isAnyWord(t[i], kGroupingWords))
            return std::nullopt;

    for (const std::string& qualifier : qualifiers)
        result.addedColumns_ += ", " + quotedIdentifier(qualifier) + ".rowid";
    // SELECT a FROM t becomes SELECT a , "t".rowid FROM t. The cut is at the FROM token itself, so
    // a line comment before it has already ended and cannot swallow the added columns.
    const std::size_t at = t[from].start;
    result.fromOn_ = sql.substr(at);
    result.sql = std::string(sql.substr(0, at)) + result.addedColumns_ + ' ' + result.fromOn_;
    // A result column can be named in ORDER BY by an AS name or by its number; neither is allowed
    // for the form without values.
    bool named = false;
    // Any AS before FROM counts, even the one in CAST(a AS TEXT); refusing too often only costs
    // the form without values.
    for (std::size_t k = 1; k < from; ++k)
        named = named || isWord(t[k], "AS");
    // Any number between ORDER and LIMIT counts, so ORDER BY a + 1 also rules the form out, while
    // LIMIT 10 does not.
    bool numbered = false;
    for (std::size_t k = from; k + 1 < n; ++k)
        if (t[k].depth == 0 && isWord(t[k], "ORDER"))
            for (std::size_t o = k + 1; o < n && !isAnyWord(t[o], {"LIMIT"}); ++o)
                numbered = numbered ||
                           (t[o].kind == Token::Kind::Other && !t[o].text.empty() && isDigit(t[o].text[0]));
    result.valuesFree_ = !named && !numbered;
    return result;
}

// For three visible columns over t this gives SELECT NULL, NULL, NULL, "t".rowid FROM t, so the
// record numbers keep the positions they have in sql. An empty string means the form is not
// available.
std::string RecordNumberColumns::withoutValues(int visible) const {
    if (!valuesFree_ || visible < 1)
        return {};
    std::string text = "SELECT NULL";
    for (int c = 1; c < visible; ++c)
        text += ", NULL";
    return text + addedColumns_ + ' ' + fromOn_;
}

} // namespace db
