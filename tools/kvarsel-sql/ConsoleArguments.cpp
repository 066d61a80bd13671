/*
 * Turns the command line into a ConsoleArguments value: a help or version request, or a statement
 * to run with its place, typed parameters and time limit. parse() takes a leading --timeout off
 * and calls itself on the rest, then hands each argument after the statement to parseParameter().
 * Bad input leaves through refuse() as std::invalid_argument, whose message is either specific or
 * the whole usage text.
 */
#include "ConsoleArguments.h"

#include "core/TextFill.h"
#include "db/dbf/Utf8.h"

#include <charconv>
#include <optional>
#include <stdexcept>

namespace {

// Being noreturn lets parseParameter() end in a call to this without returning a value.
[[noreturn]] void refuse(const std::string& message) {
    throw std::invalid_argument(message);
}

// The whole text read as a number of type T, blanks around it and a leading '+' allowed.
template <class T, class... Format> std::optional<T> numberIn(std::string_view text, Format... format) {
    text = db::utf8::trimBlanks(text);
    // std::from_chars accepts no leading '+', so one is removed here. The '+' of "+-5" is kept so
    // that the text fails instead of reading as -5; a lone "+" fails too.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, format...);
    // The whole text must be used up: "12abc" stops early at 'a' and is refused, as are empty text
    // and values out of range for T.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

db::BoundValue parseParameter(const std::string& argument) {
    // Only the first colon splits, so "text:a:b" gives the value "a:b". Without a colon, or with
    // nothing before it, there is no kind and the argument is refused at the end.
    const std::size_t colon = argument.find(':');
    const std::string_view kind = std::string_view(argument).substr(0, colon);
    const std::string value = colon == std::string::npos ? argument : argument.substr(colon + 1);
    const bool hasKind = colon != std::string::npos && colon > 0;
    if (hasKind && kind == "int") {
        if (const auto v = numberIn<std::int64_t>(value))
            return *v;
        refuse(platform::fill("Parameter %1: %2 is not a whole number", {argument, value}));
    }
    if (hasKind && kind == "float") {
        if (const auto v = numberIn<double>(value, std::chars_format::general))
            return *v;
        refuse(platform::fill("Parameter %1: %2 is not a number", {argument, value}));
    }
    // Text is passed on as it stands, with its blanks, and may be empty.
    if (hasKind && kind == "text")
        return value;
    refuse(platform::fill("Parameter %1 must be int:VALUE, float:VALUE or text:VALUE", {argument}));
}

std::string ConsoleArguments::usage() {
    return "Usage: kvarsel-sql [--timeout SECONDS] WHERE STATEMENT [PARAM ...]\n"
           "       kvarsel-sql --help | --version\n"
           "Runs one statement over the telephone directory's dBASE tables and writes the result as\n"
           "tab-separated lines with a header line.\n"
           "  WHERE      a folder of .DBF tables (when it contains '/') or an engine alias\n"
           "  STATEMENT  one SQL statement; '?' or ':name' mark its parameters\n"
           "  PARAM      int:VALUE, float:VALUE or text:VALUE, bound in order\n"
           "  --timeout  how long the statement may run before it is stopped as an error\n"
           "             (300 seconds by default; 0: no limit)\n"
           "Text LIKE text: '%' stands for any run of characters, '_' for one character;\n"
           "letters of both alphabets match without regard to case, and the Latin I and\n"
           "the Cyrillic \u0406 (i, \u0456) are one letter. A pattern is at most 50,000 bytes.\n"
           "Output: NULL is \\N, and \\, tab, line feed, carriage return and NUL are written\n"
           "\\\\, \\t, \\n, \\r and \\0, other control characters \\xHH.\n"
           "An alias is looked up in the alias table: $KVARSEL_ENGINE_CONFIG, else\n"
           "$XDG_CONFIG_HOME/kvarsel/engine.ini (~/.config), else kvarsel/engine.ini in each folder of\n"
           "$XDG_CONFIG_DIRS (/etc/xdg); without one, STANDARD1 is the bundled sample directory.\n"
           "Exit status: 0 on success, 1 on any error (the message goes to standard error).";
}

ConsoleArguments ConsoleArguments::parse(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "--timeout") {
        const auto seconds =
            args.size() > 1 ? numberIn<double>(args[1], std::chars_format::general) : std::nullopt;
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!seconds || !(*seconds >= 0 && *seconds <= 1e9))
            refuse("--timeout wants a number of seconds from 0 (no limit) to 1e9");
        // A value was read, so args has at least two entries and begin() + 2 is valid. The limit
        // applies only to a run: "--timeout 5 --help" ends in the usage text. If the option is
        // repeated, the first one wins, since the outer call assigns last.
        ConsoleArguments parsed = parse({args.begin() + 2, args.end()});
        if (parsed.request != Request::Run)
            refuse(usage());
        parsed.timeoutSeconds = *seconds;
        return parsed;
    }
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        return {Request::Help, {}, {}, {}};
    if (args.size() == 1 && args[0] == "--version")
        return {Request::Version, {}, {}, {}};
    // Not an alias: an option given more than itself.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "--version"))
        refuse(platform::fill("%1 takes no other arguments", {args[0]}));
    if (args.size() < 2)
        refuse(usage());
    ConsoleArguments parsed{Request::Run, args[0], args[1], {}};
    // Parameters keep their order on the command line, because they are bound by position; the
    // first bad one ends the parse.
    for (std::size_t i = 2; i < args.size(); ++i)
        parsed.parameters.push_back(parseParameter(args[i]));
    return parsed;
}
