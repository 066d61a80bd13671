// dbf_dump FILE [CODEPAGE]: the live rows of a dBASE table as UTF-8 tab-separated text, for
// comparing this reader with another. A header line of field names, then one line a row; NULL is
// \N, numbers are whole when they are whole, dates are yyyy-MM-dd, logicals T or F; values the reader
// reads whole (memos, date-times, ...) as its text() gives them.
#include "core/DbError.h"
#include "core/TextFill.h"
#include "db/dbf/DbfTable.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Cannot be confused with a text field holding the same two characters, because escaped() doubles
// the backslash and prints that as \\N.
const std::string kNull = "\\N";

// Keeps one row on one line and one field between two tabs. Going byte by byte is sound in UTF-8,
// where the bytes of a multi-byte character are all 0x80 or above and never match these three.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string numberText(std::optional<double> v) {
    if (!v)
        return kNull;
    // Below 1e15 a whole double converts to int64 exactly, so 12.0 prints as 12. The bound also
    // keeps infinity and larger values out of the cast; NaN fails the first comparison.
    if (std::trunc(*v) == *v && std::fabs(*v) < 1e15)
        return std::to_string(std::int64_t(*v));
    // The qualifier is needed: without it this function would call itself.
    return platform::numberText(*v);
}

std::string fieldText(const db::DbfTable& t, std::uint32_t rec, int field) {
    const char type = t.fields()[std::size_t(field)].type;
    if (t.isNumeric(field))
        return numberText(t.number(rec, field));
    if (type == 'L') {
        const auto v = t.logical(rec, field);
        return v ? std::string(*v ? "T" : "F") : kNull;
    }
    if (type == 'D') {
        // As the engine reads it: what is no day of the calendar (blank, 00000000) is NULL.
        const std::string raw = t.text(rec, field);
        return db::isDbfDate(raw) ? raw.substr(0, 4) + '-' + raw.substr(4, 2) + '-' + raw.substr(6, 2)
                                  : kNull;
    }
    std::string whole;
    if (t.wholeValue(field) && !t.wholeValueIn(t.record(rec), field, whole))
        return kNull;
    return escaped(t.text(rec, field));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: dbf_dump FILE [CODEPAGE]\n");
        return 2;
    }
    std::optional<db::CodePage> codePage;
    // Assigns and tests at once; with no second argument codePage stays empty and is passed to
    // open() like that.
    if (argc == 3 && !(codePage = db::codePageFromName(argv[2]))) {
        std::fprintf(stderr, "dbf_dump: unknown code page %s\n", argv[2]);
        return 2;
    }
    try {
        const auto table = db::DbfTable::open(argv[1], codePage);
        std::string line;
        for (const db::DbfField& f : table->fields())
            line += (line.empty() ? "" : "\t") + f.name;
        std::printf("%s\n", line.c_str());
        for (std::uint32_t rec = 0; rec < table->recordCount(); ++rec) {
            if (table->isDeleted(rec))
                continue;
            line.clear();
            for (int field = 0; field < int(table->fields().size()); ++field) {
                // Decided by index, not by an empty line as in the header: a blank first field
                // leaves the line empty and still needs its tab.
                if (field > 0)
                    line += '\t';
                line += fieldText(*table, rec, field);
            }
            std::printf("%s\n", line.c_str());
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "dbf_dump: %s\n", e.what());
        return 1;
    }
    return 0;
}
