/*
 * Compiles a memo's text into a list of segments once, then builds the text from that list as
 * often as needed. Literals are copied, while page numbers and fields are filled in at each
 * appendTo call. Names are resolved during compilation, so an unknown one stops the work there and
 * appendTo needs no lookup. Segments hold plain pointers to the datasets, which must outlive the
 * compiled text.
 */
#include "MemoText.h"

#include "ReportError.h"
#include "TfrxDBDataset.h"

#include <QRegularExpression>

namespace report {

namespace {

// [UserName."FIELD"]
const QRegularExpression& fieldExpression() {
    // The user name may hold no dot, quote or blank, but the quoted field name may contain blanks:
    // Orders."Order No" gives Orders and Order No.
    static const QRegularExpression re(QStringLiteral(R"re(^\s*([^."\s]+)\s*\.\s*"([^"]+)"\s*$)re"));
    return re;
}

} // namespace

// Scans from bracket to bracket: "Page [Page#] of" becomes the literal "Page ", a page number and
// the literal " of". An empty text gives no segments.
MemoText MemoText::compile(const QString& memoName, const QString& text, const DataSetLookup& lookup) {
    MemoText result;
    auto addLiteral = [&result](const QString& literal) {
        // An expression at the very start, or right behind another, has no text before it and
        // needs no empty segment.
        if (literal.isEmpty()) {
            return;
        }
        if (!result.segments_.empty() && result.segments_.back().kind == Segment::Kind::Literal) {
            result.segments_.back().literal += literal;
            return;
        }
        result.segments_.push_back({Segment::Kind::Literal, literal, nullptr, -1});
    };

    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        // A '[' that is never closed is ordinary text, and so is everything after it.
        if (close < 0) {
            addLiteral(text.mid(pos));
            break;
        }
        addLiteral(text.mid(pos, open - pos));
        const QString expression = text.mid(open + 1, close - open - 1);
        pos = close + 1;

        // Tested before the field pattern, which would reject it for having no dot and quoted
        // name. Blanks around it and letter case do not matter.
        if (expression.trimmed().compare(QStringLiteral("Page#"), Qt::CaseInsensitive) == 0) {
            result.segments_.push_back({Segment::Kind::PageNumber, {}, nullptr, -1});
            continue;
        }
        const QRegularExpressionMatch match = fieldExpression().match(expression);
        if (!match.hasMatch()) {
            throw ReportError(
                QStringLiteral("%1: unknown expression [%2]").arg(memoName, expression).toStdString());
        }
        const TfrxDBDataset* dataSet = lookup(match.captured(1));
        if (dataSet == nullptr) {
            throw ReportError(QStringLiteral("%1: dataset %2 is not linked to the report")
                                  .arg(memoName, match.captured(1))
                                  .toStdString());
        }
        const int field = dataSet->fieldIndex(match.captured(2));
        if (field < 0) {
            throw ReportError(QStringLiteral("%1: dataset %2 has no field %3")
                                  .arg(memoName, match.captured(1), match.captured(2))
                                  .toStdString());
        }
        result.segments_.push_back({Segment::Kind::Field, {}, dataSet, field});
    }
    return result;
}

// A text without segments counts as static too.
bool MemoText::isStatic() const {
    for (const Segment& segment : segments_) {
        if (segment.kind != Segment::Kind::Literal) {
            return false;
        }
    }
    return true;
}

// Adds to `out` without clearing it, so several texts can share one buffer. No row is passed for a
// field: the dataset has to stand on the wanted row when this is called.
void MemoText::appendTo(QString& out, int pageNumber) const {
    for (const Segment& segment : segments_) {
        switch (segment.kind) {
        case Segment::Kind::Literal:
            out += segment.literal;
            break;
        case Segment::Kind::PageNumber:
            out += QString::number(pageNumber);
            break;
        case Segment::Kind::Field:
            segment.dataSet->appendDisplayText(segment.field, out);
            break;
        }
    }
}

} // namespace report
