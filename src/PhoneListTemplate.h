#pragma once

#include "report/Template.h"

// The design of the phone list, the main window's report frxReport1: an A4 landscape page with
// a title, column headings, one line per subscriber and a footer with the page number.
namespace PhoneListTemplate {

// The user name under which the design reads the search result.
inline const QString kDataSetName = QStringLiteral("frxDBDataset1");

report::ReportTemplate create();

} // namespace PhoneListTemplate
