#pragma once

#include <cstdint>

// The integers of dBASE headers, records and memo files: little-endian in most of them,
// big-endian in FoxPro's memo files and dBASE 7's sortable numbers.
namespace db::bytes {

inline std::uint16_t le16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(b[0] | b[1] << 8);
}
inline std::uint32_t le32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}
inline std::uint16_t be16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(b[0] << 8 | b[1]);
}
inline std::uint32_t be32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[3]) | std::uint32_t(b[2]) << 8 | std::uint32_t(b[1]) << 16 |
           std::uint32_t(b[0]) << 24;
}
inline std::uint64_t le64(const char* p) {
    return std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32;
}
inline std::uint64_t be64(const char* p) {
    return std::uint64_t(be32(p)) << 32 | std::uint64_t(be32(p + 4));
}

} // namespace db::bytes
