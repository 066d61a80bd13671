#include "RussianQtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace forms {
namespace {

// Texts of Qt 6 that its Russian translation does not have yet: the kinds of entry a file dialog
// names ("Folder" in the save dialog's list).
class MissingRussianTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char* english;
            const char* russian;
        } texts[] = {
            {"Folder", "Папка"}, {"Drive", "Диск"}, {"Shortcut", "Ярлык"}, {"Unknown", "Неизвестный"}};
        for (const auto& text : texts) {
            if (qstrcmp(sourceText, text.english) == 0)
                return QString::fromUtf8(text.russian);
        }
        return {};
    }
};

} // namespace

void installRussianQtTexts(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;
    // Installed last, so asked first; what it does not have goes on to Qt's own translation.
    app.installTranslator(new MissingRussianTexts(&app));
}

} // namespace forms
