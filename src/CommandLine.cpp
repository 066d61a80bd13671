/*
 * Compares the arguments with the known options and returns the text to print, leaving the output
 * and the exit to the caller.
 */
#include "CommandLine.h"

#include "core/Version.h"

#include <cstring>

namespace {

// The search order and the alias are plain text here and have to be kept in step by hand with the
// code that uses them.
QString helpText() {
    return QStringLiteral(
        "Использование: kvarsel [ПАРАМЕТР]\n"
        "Кварсель — справочник абонентов городской телефонной сети: поиск по номеру, фамилии,\n"
        "улице, дому и квартире, коды междугородной связи, печать и сохранение списка в RTF.\n"
        "\n"
        "Параметры:\n"
        "  -h, --help     показать эту справку и выйти\n"
        "      --version  показать версию и выйти\n"
        "\n"
        "Где лежат таблицы справочника (псевдоним STANDARD1), говорит таблица псевдонимов.\n"
        "Она ищется по порядку:\n"
        "  $KVARSEL_ENGINE_CONFIG\n"
        "  $XDG_CONFIG_HOME/kvarsel/engine.ini (по умолчанию ~/.config/kvarsel/engine.ini)\n"
        "  kvarsel/engine.ini в каждой папке $XDG_CONFIG_DIRS (по умолчанию /etc/xdg)\n"
        "Если её нет нигде, открывается прилагаемый пример справочника.\n"
        "Пример таблицы: /usr/share/doc/kvarsel/examples/engine.ini; подробнее: man kvarsel.\n");
}

} // namespace

std::optional<QString> commandLineAnswer(int argc, char** argv) {
    // Starts after the program name. The first known option decides: "--version --help" answers
    // with the version. Only whole arguments match, so "--help=x" is passed over.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return helpText();
        // The version is read as Latin-1, so it should hold ASCII only.
        if (std::strcmp(argv[i], "--version") == 0)
            return QStringLiteral("Кварсель %1\n").arg(QLatin1StringView(kvarselVersion));
    }
    return std::nullopt;
}
