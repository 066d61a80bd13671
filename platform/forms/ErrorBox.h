#pragma once

#include <QString>
#include <exception>

namespace forms {

// The text of the application's error box for an error that nobody handled: the message of a
// platform::Exception, with "." appended when the message is not empty and its last character
// sorts after "."; the empty text for any other exception (pass nullptr when it is not even a
// std::exception).
QString errorBoxText(const std::exception* error);

// Shows that text in the error box (caption "Кварсель", stop icon).
void showErrorBox(const std::exception* error);

// The same box, shown from the event loop once the current event is done: for errors met deep
// inside a view's painting or scrolling, where a modal box must not open.
void postErrorBox(const std::exception* error);

} // namespace forms
