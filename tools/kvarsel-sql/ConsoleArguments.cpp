#include "ConsoleArguments.h"

#include <QLocale>
#include <stdexcept>

namespace {

[[noreturn]] void refuse(const QString& message) {
    throw std::invalid_argument(message.toStdString());
}

} // namespace

QVariant parseParameter(const QString& argument) {
    const qsizetype colon = argument.indexOf(u':');
    const QString kind = argument.left(colon);
    const QString value = argument.mid(colon + 1);
    bool ok = false;
    if (colon > 0 && kind == u"int") {
        const qlonglong v = value.toLongLong(&ok);
        if (ok)
            return v;
        refuse(QStringLiteral("Parameter %1: %2 is not a whole number").arg(argument, value));
    }
    if (colon > 0 && kind == u"float") {
        const double v = QLocale::c().toDouble(value, &ok);
        if (ok)
            return v;
        refuse(QStringLiteral("Parameter %1: %2 is not a number").arg(argument, value));
    }
    if (colon > 0 && kind == u"text")
        return value;
    refuse(QStringLiteral("Parameter %1 must be int:VALUE, float:VALUE or text:VALUE").arg(argument));
}

QString ConsoleArguments::usage() {
    return QStringLiteral(
        "Usage: kvarsel-sql WHERE STATEMENT [PARAM ...]\n"
        "       kvarsel-sql --help | --version\n"
        "Runs one statement over the telephone directory's dBASE tables and writes the result as\n"
        "tab-separated lines with a header line.\n"
        "  WHERE      a folder of .DBF tables (when it contains '/') or an engine alias\n"
        "  STATEMENT  one SQL statement; '?' or ':name' mark its parameters\n"
        "  PARAM      int:VALUE, float:VALUE or text:VALUE, bound in order\n"
        "Text LIKE text: '%' stands for any run of characters, '_' for one character;\n"
        "letters of both alphabets match without regard to case, and the Latin I and\n"
        "the Cyrillic \u0406 (i, \u0456) are one letter. A pattern is at most 50,000 bytes.\n"
        "Output: NULL is \\N, and \\, tab, line feed, carriage return and NUL are written\n"
        "\\\\, \\t, \\n, \\r and \\0, other control characters \\xHH.\n"
        "An alias is looked up in the alias table: $KVARSEL_ENGINE_CONFIG, else\n"
        "$XDG_CONFIG_HOME/kvarsel/engine.ini (~/.config), else kvarsel/engine.ini in each folder of\n"
        "$XDG_CONFIG_DIRS (/etc/xdg); without one, STANDARD1 is the bundled sample directory.\n"
        "Exit status: 0 on success, 1 on any error (the message goes to standard error).");
}

ConsoleArguments ConsoleArguments::parse(const std::vector<QString>& args) {
    if (args.size() == 1 && (args[0] == u"--help" || args[0] == u"-h"))
        return {Request::Help, {}, {}, {}};
    if (args.size() == 1 && args[0] == u"--version")
        return {Request::Version, {}, {}, {}};
    if (args.size() < 2)
        refuse(usage());
    ConsoleArguments parsed{Request::Run, args[0], args[1], {}};
    for (std::size_t i = 2; i < args.size(); ++i)
        parsed.parameters.push_back(parseParameter(args[i]));
    return parsed;
}
