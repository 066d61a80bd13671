// libFuzzer target for the aid cache's reader: any bytes, read as the cache file of a fixed table,
// give either sections that pass every check or nothing, and a number column or an index taken
// from them either passes its own checks or is refused; nothing else may happen. The first byte
// chooses what reads the rest: the whole file, or a number column's parser directly (past the
// checksum that a mutated file seldom passes).
#include "db/engine/AidCache.h"
#include "db/engine/NumberColumn.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kRecords = 16;

const db::AidKey& fixedKey() {
    static const db::AidKey key{{1, 2, 3, 4}, db::CodePage::Cp1251, kRecords, 8, std::string("HEADER\r", 7)};
    return key;
}

void readColumn(std::string_view values, const db::RecordList& index) {
    if (const auto column = db::NumberColumn::fromBytes(values, kRecords)) {
        if (column->adoptIndex(index) || column->holdsWholeValues())
            for (std::uint32_t r = 0; r < kRecords; ++r)
                (void)column->records(double(r));
        (void)column->value(kRecords - 1);
    }
}

void readFile(std::string_view bytes) {
    const int fd = ::memfd_create("aids", 0);
    if (fd < 0)
        return;
    if (::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size())) {
        const db::AidCache cache(fd, fixedKey());
        for (int column = 0; column < 4; ++column) {
            const auto index = cache.readRecords(db::AidKind::NumberIndex, column);
            if (const auto values = cache.read(db::AidKind::NumberValues, column))
                readColumn({values->data(), values->size()}, index.value_or(db::RecordList{}));
            (void)cache.readRecords(db::AidKind::Order, column);
        }
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        readFile(rest);
    } else {
        // A column's bytes, then record numbers for its index.
        const std::size_t split = rest.size() / 2;
        db::RecordList index((rest.size() - split) / 4);
        std::memcpy(index.data(), rest.data() + split, index.size() * 4);
        readColumn(rest.substr(0, split), index);
    }
    return 0;
}
