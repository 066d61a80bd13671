#pragma once

#include "report/Template.h"

// The design of the phone list, the main window's report frxReport1: an A4 landscape page with
// a title, column headings, one line per subscriber and a footer with the page number.
namespace PhoneListTemplate {

// The user name under which the design reads the search result.
inline const QString kDataSetName = QStringLiteral("frxDBDataset1");

report::ReportTemplate create();

// The same list of the enterprises view: on the same page, in rows of the same height (25 on the
// first page, 28 on the others), the number, the enterprise's name, its department, the street and
// the house. What tells an enterprise's phones apart is the department, and what names it is long:
// the name, the department and the street are in a smaller type that wraps into two lines, so
// each shows whole.
report::ReportTemplate createEnterpriseList();

} // namespace PhoneListTemplate
