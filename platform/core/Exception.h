#pragma once

#include <exception>
#include <string>
#include <utility>

namespace platform {

// The one error type of the platform layers. Whatever escapes a handler as this type is shown
// to the operator with its message; anything else is shown with an empty text. The message is
// UTF-8, so that the reader and the engine, which know nothing of Qt, can raise it.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    explicit Exception(const char* message) : message_(message) {}
    // The windows' text (QString) is taken as its UTF-8, without this header knowing Qt.
    template <class Text, class = decltype(std::string(std::declval<const Text&>().toStdString()))>
    explicit Exception(const Text& message) : message_(message.toStdString()) {}
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace platform
