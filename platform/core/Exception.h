#pragma once

#include <QString>
#include <exception>
#include <string>

namespace platform {

// The one error type of the platform layers. Whatever escapes a handler as this type is shown
// to the operator with its message; anything else is shown with an empty text.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

} // namespace platform
