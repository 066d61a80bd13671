/*
 * Turns a plain SELECT over tables into one that also returns each table's rowid, so that a row
 * can be kept as record numbers. rewrite() works on tokens rather than a full parse: it finds the
 * outer FROM, reads the tables and their aliases, and gives nullopt as soon as it meets a form it
 * does not follow. The new text is cut from the original at FROM, so the rest of the statement
 * stays as written. withoutValues() reuses the same pieces.
 */
#include "RecordNumberColumns.h"

#include <vector>

namespace db {
namespace {

struct Token {
    enum class Kind { Word, Quoted, String, Punct, Other } kind;
    QString text; // a word as written, a quoted identifier without its quotes
    qsizetype start = 0;
    int depth = 0; // of parentheses around the token
};

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The statement's tokens, without blanks and comments. Empty when a quote or comment is left open.
std::optional<std::vector<Token>> tokenize(const QString& sql) {
    std::vector<Token> tokens;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? sql.size() : end + 1;
            continue;
        }
        if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return std::nullopt;
            i = end + 2;
            continue;
        }
        Token token{Token::Kind::Other, {}, i, depth};
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString text;
            qsizetype k = i + 1;
            for (;; ++k) {
                if (k >= sql.size())
                    return std::nullopt;
                if (sql[k] == close) {
                    // A doubled quote stands for one: 'it''s' gives it's. Brackets have no such
                    // escape and end at the first ].
                    if (close != u']' && k + 1 < sql.size() && sql[k + 1] == close) {
                        text += close;
                        ++k;
                        continue;
                    }
                    break;
                }
                text += sql[k];
            }
            token.kind = c == u'\'' ? Token::Kind::String : Token::Kind::Quoted;
            token.text = text;
            i = k + 1;
        } else if ((c == u':' || c == u'@' || c == u'?')) {
            // A parameter: its name is never a keyword.
            qsizetype k = i + 1;
            while (k < sql.size() && isWordChar(sql[k]))
                ++k;
            // Kept with its sign: ?1 then starts with a question mark, so the ORDER BY check below
            // does not take it for a column number.
            token.text = sql.mid(i, k - i);
            i = k;
        } else if (isWordChar(c)) {
            qsizetype k = i;
            while (k < sql.size() && isWordChar(sql[k]))
                ++k;
            token.kind = c.isDigit() ? Token::Kind::Other : Token::Kind::Word;
            token.text = sql.mid(i, k - i);
            i = k;
        } else {
            token.kind = Token::Kind::Punct;
            token.text = c;
            // Both parentheses carry the depth outside them: the tokens of f(x) have depths 0, 0,
            // 1, 0.
            if (c == u'(')
                ++depth;
            else if (c == u')')
                token.depth = --depth;
            ++i;
        }
        tokens.push_back(token);
    }
    return tokens;
}

// Matches unquoted words only, so a column written as "from" in quotes is not taken for the
// keyword.
bool isWord(const Token& t, const char* word) {
    return t.kind == Token::Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isAnyWord(const Token& t, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (isWord(t, w))
            return true;
    return false;
}

bool isPunct(const Token& t, char16_t c) {
    return t.kind == Token::Kind::Punct && t.text.size() == 1 && t.text[0] == c;
}

const std::initializer_list<const char*> kJoinWords = {"NATURAL", "LEFT",  "RIGHT", "FULL",
                                                       "INNER",   "OUTER", "CROSS", "JOIN"};
const std::initializer_list<const char*> kClauseWords = {
    "WHERE",  "GROUP", "HAVING", "ORDER",   "LIMIT", "WINDOW", "UNION",     "INTERSECT",
    "EXCEPT", "ON",    "USING",  "INDEXED", "NOT",   "AS",     "RETURNING", "VALUES"};
// Clauses after which a row no longer stands for one record of each table.
const std::initializer_list<const char*> kGroupingWords = {"GROUP",     "HAVING", "WINDOW", "UNION",
                                                           "INTERSECT", "EXCEPT", "VALUES"};

// Quoting lets a name with blanks or a keyword serve as qualifier; a"b becomes "a""b".
QString quotedIdentifier(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace

std::optional<RecordNumberColumns> RecordNumberColumns::rewrite(const QString& sql) {
    const auto parsed = tokenize(sql);
    if (!parsed)
        return std::nullopt;
    const std::vector<Token>& t = *parsed;
    const std::size_t n = t.size();
    // The shortest form, SELECT a FROM t, has four tokens. With DISTINCT a row may stand for
    // several records, so no single rowid belongs to it.
    if (n < 4 || !isWord(t[0], "SELECT") || isAnyWord(t[1], {"DISTINCT"}))
        return std::nullopt;

    std::size_t from = 1;
    for (; from < n && !(t[from].depth == 0 && isWord(t[from], "FROM")); ++from)
        if (isWord(t[from], "SELECT")) // a subquery among the result columns
            return std::nullopt;
    if (from >= n)
        return std::nullopt;

    RecordNumberColumns result;
    QStringList qualifiers;
    std::size_t i = from + 1;
    for (;;) {
        // A table: [schema.]name [[AS] alias]
        if (i >= n || (t[i].kind != Token::Kind::Word && t[i].kind != Token::Kind::Quoted) ||
            (t[i].kind == Token::Kind::Word &&
             (isAnyWord(t[i], kJoinWords) || isAnyWord(t[i], kClauseWords))))
            return std::nullopt;
        QString table = t[i++].text;
        if (i + 1 < n && isPunct(t[i], u'.') &&
            (t[i + 1].kind == Token::Kind::Word || t[i + 1].kind == Token::Kind::Quoted)) {
            table = t[i + 1].text;
            i += 2;
        }
        if (i < n && isPunct(t[i], u'(')) // a table-valued function
            return std::nullopt;
        // An alias hides the table's name in SQL: for FROM t AS x the rowid must be asked of x,
        // while the list of tables keeps t.
        QString qualifier = table;
        if (i < n && isWord(t[i], "AS"))
            ++i;
        if (i < n && (t[i].kind == Token::Kind::Quoted ||
                      (t[i].kind == Token::Kind::Word && !isAnyWord(t[i], kJoinWords) &&
                       !isAnyWord(t[i], kClauseWords))))
            qualifier = t[i++].text;
        else if (i > 0 && isWord(t[i - 1], "AS"))
            return std::nullopt;
        if (i < n && isAnyWord(t[i], {"INDEXED", "NOT"}))
            return std::nullopt;
        result.tables << table;
        qualifiers << qualifier;
        // The join's condition, up to the next table or clause.
        if (i < n && isAnyWord(t[i], {"ON", "USING"})) {
            // Commas and words inside parentheses belong to the condition, as in USING (a, b). At
            // depth 0 a comma, join word or clause word ends it, except NOT and AS, which may be
            // part of the expression.
            for (++i; i < n; ++i) {
                if (t[i].depth > 0 || isPunct(t[i], u')'))
                    continue;
                if (isPunct(t[i], u',') || isAnyWord(t[i], kJoinWords) ||
                    (isAnyWord(t[i], kClauseWords) && !isAnyWord(t[i], {"NOT", "AS"})) || isPunct(t[i], u';'))
                    break;
            }
        }
        if (i < n && isPunct(t[i], u',')) {
            ++i;
            continue;
        }
        if (i < n && isAnyWord(t[i], kJoinWords)) {
            // LEFT OUTER JOIN is three join words in a row; the token after them must start a
            // table.
            while (i < n && isAnyWord(t[i], kJoinWords))
                ++i;
            continue;
        }
        break;
    }
    // Depth 0 only: a GROUP BY inside a parenthesised subquery of WHERE does not merge the outer
    // rows.
    for (; i < n; ++i)
        if (t[i].depth == 0 && isAnyWord(t[i], kGroupingWords))
            return std::nullopt;

    QStringList added;
    for (const QString& qualifier : qualifiers)
        added << quotedIdentifier(qualifier) + QStringLiteral(".rowid");
    // SELECT a FROM t x WHERE a > 1 becomes SELECT a , "x".rowid FROM t x WHERE a > 1. The rowids
    // come last, so the statement's own columns keep their positions.
    const qsizetype at = t[from].start;
    result.addedColumns_ = QStringLiteral(", ") + added.join(QStringLiteral(", "));
    result.fromOn_ = sql.mid(at);
    result.sql = sql.left(at) + result.addedColumns_ + u' ' + result.fromOn_;
    // A result column can be named in ORDER BY by an AS name or by its number; neither is allowed
    // for the form without values.
    bool named = false;
    for (std::size_t k = 1; k < from; ++k)
        named = named || isWord(t[k], "AS");
    bool numbered = false;
    // Any token starting with a digit counts, even in ORDER BY a + 1: refusing too often only
    // costs the form without values, while a missed column number would sort by NULL. LIMIT ends
    // the search, since its count names no column.
    for (std::size_t k = from; k + 1 < n; ++k)
        if (t[k].depth == 0 && isWord(t[k], "ORDER"))
            for (std::size_t o = k + 1; o < n && !isAnyWord(t[o], {"LIMIT"}); ++o)
                numbered = numbered || (t[o].kind == Token::Kind::Other && !t[o].text.isEmpty() &&
                                        t[o].text[0].isDigit());
    result.valuesFree_ = !named && !numbered;
    return result;
}

// Puts one NULL in place of each of the visible result columns, so the rowids stay at the
// positions they have in sql: for one column, SELECT NULL, "x".rowid FROM t x. An empty string
// tells the caller to run the form with values.
QString RecordNumberColumns::withoutValues(int visible) const {
    if (!valuesFree_ || visible < 1)
        return {};
    QStringList nulls;
    for (int c = 0; c < visible; ++c)
        nulls << QStringLiteral("NULL");
    return QStringLiteral("SELECT ") + nulls.join(QStringLiteral(", ")) + addedColumns_ + u' ' + fromOn_;
}

} // namespace db
