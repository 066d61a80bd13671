#pragma once

#include "report/RowSource.h"

#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

// Rows held in memory, with the columns of the search result, for laying out reports without the
// database. Counts how often the current row was moved and can fail at a given row.
class FakeRows : public report::RowSource {
public:
    static inline const QStringList kColumns = {"NOM", "FM", "IM", "OTCH", "NAME", "N_KORP", "DOM", "KB"};

    explicit FakeRows(std::vector<QStringList> rows, qint64 current = 0)
        : rows_(std::move(rows)), current_(rows_.empty() ? -1 : current) {}

    // Row i of a generated result: number 200000+i, surname "Фамилия<i>", and so on.
    static std::vector<QStringList> generate(int count) {
        std::vector<QStringList> rows;
        rows.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            rows.push_back({QString::number(200000 + i), QStringLiteral("Фамилия%1").arg(i),
                            QStringLiteral("Имя"), QStringLiteral("Отчество"),
                            QStringLiteral("Улица%1").arg(i % 97),
                            i % 5 == 0 ? QStringLiteral("а") : QString(), QString::number(i % 150 + 1),
                            QString::number(i % 120)});
        }
        return rows;
    }

    bool active = true;
    int moves = 0;
    std::optional<qint64> failAt;

    bool isActive() const override { return active; }
    qint64 currentRow() const override { return current_; }
    void setCurrentRow(qint64 row) override {
        ++moves;
        current_ = row;
    }
    bool hasRow(qint64 row) override {
        if (failAt && row >= *failAt) {
            current_ = row; // a failing dataset may be left anywhere
            throw std::runtime_error("the dataset failed");
        }
        return row >= 0 && row < static_cast<qint64>(rows_.size());
    }
    int fieldIndex(const QString& fieldName) const override {
        for (int i = 0; i < kColumns.size(); ++i) {
            if (kColumns[i].compare(fieldName, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    }
    QString displayText(qint64 row, int field) const override { return rows_.at(row).at(field); }

private:
    std::vector<QStringList> rows_;
    qint64 current_;
};
