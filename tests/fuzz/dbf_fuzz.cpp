// libFuzzer target for the dBASE reader: any bytes either open as a table whose every field of
// every record reads through every accessor, or raise DbError; nothing else may happen. An input
// of odd length is its own memo file too, so that memo fields point into bytes the fuzzer shapes.
#include "FuzzCodePage.h"
#include "core/DbError.h"
#include "db/dbf/DbfTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

void readEverything(const db::DbfTable& table) {
    const int fields = int(table.fields().size());
    for (std::uint32_t rec = 0; rec < table.recordCount(); ++rec) {
        (void)table.isDeleted(rec);
        (void)table.record(rec);
        for (int field = 0; field < fields; ++field) {
            (void)table.raw(rec, field);
            (void)table.text(rec, field);
            try {
                (void)table.number(rec, field);
            } catch (const db::DbError&) {
            }
            try {
                (void)table.logical(rec, field);
            } catch (const db::DbError&) {
            }
            try {
                std::string value;
                if (table.wholeValue(field))
                    (void)table.wholeValueIn(table.record(rec), field, value);
            } catch (const db::DbError&) {
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The table owns its bytes, so the input is copied: a read past the input is caught only where
    // it runs past the copy's allocation too.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> memo;
    if (size % 2 == 1)
        memo = bytes;
    try {
        const auto table = db::DbfTable::openBytes(std::move(bytes), "fuzz.DBF", fuzzCodePage(size), std::move(memo));
        readEverything(*table);
        (void)table->fieldIndex("nom");
    } catch (const db::DbError& e) {
        (void)e.message();
    }
    return 0;
}
