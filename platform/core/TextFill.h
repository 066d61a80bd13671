#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The pattern with %1 .. %9 replaced by the arguments, in one pass: an argument's own text is
// never read as a placeholder, and a placeholder without an argument stays as it is.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args);

// A number as the messages write it: the shortest text that reads back as the same double.
std::string numberText(double value);

} // namespace platform
