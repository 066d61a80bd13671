#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace report {

class TfrxDBDataset;

// A memo's text split into its literal parts and its expressions, with every field reference
// resolved to a dataset link and a field index once per layout rather than once per row.
class MemoText {
public:
    // Finds the dataset link a template names by its user name; nullptr when there is none.
    using DataSetLookup = std::function<TfrxDBDataset*(const QString& userName)>;

    // Throws ReportError naming the memo for an expression it does not know, a dataset that is
    // not linked or a field the dataset lacks.
    static MemoText compile(const QString& memoName, const QString& text, const DataSetLookup& lookup);

    bool isStatic() const; // literals only: the same text on every page
    void appendTo(QString& out, int pageNumber) const;

private:
    struct Segment {
        enum class Kind { Literal, PageNumber, Field };
        Kind kind = Kind::Literal;
        QString literal;
        const TfrxDBDataset* dataSet = nullptr;
        int field = -1;
    };
    std::vector<Segment> segments_;
};

} // namespace report
