#pragma once

#include "core/Exception.h"

namespace report {

// A failure of the report layer: a template that refers to an unknown dataset or field, a printer
// that cannot be started, a file that cannot be written.
class ReportError : public platform::Exception {
public:
    using platform::Exception::Exception;
};

} // namespace report
