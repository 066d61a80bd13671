#pragma once

#include "db/dbf/CodePage.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace dbfgen {

struct FieldSpec {
    QString name;
    char type;
    int length;
    int decimals = 0;
};

// Builds a dBASE table in memory: a dBASE III header for version bytes of level 3 (0x03, 0x83,
// ...), a Visual FoxPro header with its backlink for 0x30 to 0x32, a dBASE 7 header for level 4.
// Field types: C, N, F, L, D, I, +, O, Y, and B in Visual FoxPro.
class DbfWriter {
public:
    // Throws db::DbError for a field the chosen version cannot hold.
    explicit DbfWriter(std::vector<FieldSpec> fields, db::CodePage cp = db::CodePage::Cp1251,
                       std::uint8_t languageDriver = 0xC9, std::uint8_t version = 0x03);

    // One value per field: a null QVariant writes blanks (zeros in binary fields); otherwise
    // QString, int, double, bool or QDate as the field's type needs. Throws db::DbError for a
    // value that does not fit its field or has no bytes in the code page.
    void addRecord(const std::vector<QVariant>& values, bool deleted = false);
    void reserve(std::size_t records);
    std::uint32_t recordCount() const { return recordCount_; }
    // The date of last update written into the header; fixed by default so that output depends
    // only on what was added.
    void setLastUpdate(QDate date) { lastUpdate_ = date; }

    QByteArray bytes() const;
    void write(const QString& path) const; // throws db::DbError on failure

private:
    enum class Family { DBase, VisualFoxPro, DBase7 };

    void checkField(const FieldSpec& f) const;
    QByteArray header() const;
    QByteArray descriptor(const FieldSpec& f, int offset) const;
    void put(char* out, const FieldSpec& f, const QVariant& value) const;
    void putDate(char* out, const FieldSpec& f, QDate date) const;
    void putText(char* out, const FieldSpec& f, const QString& text, bool rightAligned) const;
    [[noreturn]] void refuse(const FieldSpec& f, const QString& why) const;

    std::vector<FieldSpec> fields_;
    db::CodePage codePage_;
    std::uint8_t languageDriver_;
    std::uint8_t version_;
    Family family_;
    int recordLength_ = 1;
    QDate lastUpdate_{2024, 1, 1};
    QByteArray records_;
    std::uint32_t recordCount_ = 0;
};

} // namespace dbfgen
