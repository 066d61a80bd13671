#include "ReadabilityTest.h"

#include "About.h"
#include "ClockTexts.h"
#include "Exit.h"
#include "Globals.h"
#include "Help.h"
#include "Kodyi.h"
#include "Main.h"
#include "MainWindowHarness.h"
#include "Program.h"

#include "forms/TDBGrid.h"
#include "forms/TEdit.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using apptest::MainWindowHarness;

namespace {

// Must stay wider than Edit8, which detailsShowTheStartOfALongText checks before it relies on it.
const QString longStreet = QStringLiteral("НАБЕРЕЖНАЯ ИМЕНИ П.И. ЧАЙКОВСКОГО");

// Whether `text` shows whole in `edit`: with the cursor after the text's end, its first character
// stays where the edit starts a text that surely fits.
bool showsWhole(QLineEdit* edit, const QString& text) {
    // One character surely fits, so the cursor rectangle at position 0 gives the left edge of
    // unscrolled text.
    edit->setText(text.left(1));
    edit->setCursorPosition(0);
    edit->grab(); // lays the text out as it is painted
    const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    edit->setText(text);
    // The cursor at the end makes the edit scroll when the text is too long, and the grab below
    // fixes that scroll. If it scrolled by 30 pixels, position 0 then lies 30 to the left of start
    // and the result is false. The edit keeps the new text, with the cursor at 0.
    edit->setCursorPosition(int(text.size()));
    edit->grab();
    edit->setCursorPosition(0); // no painting in between: the rectangle tells the scrolling
    return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() == start;
}

// The widest of the characters the criterion's key filter lets through, in the edit's font.
QChar widestNumberKey(const QLineEdit* edit) {
    // Widths depend on the font, so the widest character is measured and not assumed. Of equally
    // wide ones the first stays.
    QChar widest = u'0';
    for (const QChar c : QStringLiteral("0123456789/*?")) {
        if (edit->fontMetrics().horizontalAdvance(c) > edit->fontMetrics().horizontalAdvance(widest))
            widest = c;
    }
    return widest;
}

// Returns the object names of the controls that are too small, separated by blanks; an empty
// string means that everything fits.
QString whatDoesNotFit(const QWidget* window) {
    QStringList cut;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        // Labels without text and labels showing a picture have no caption to cut.
        if (label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        // A wrapping label can run out of height, a single-line one out of width, so each is
        // measured in its own direction.
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                            : label->sizeHint().width() <= label->width();
        if (!fits)
            cut << label->objectName();
    }
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        // An icon costs its width plus 4, and the text needs 8 more for the edges: a 60 pixel text
        // with a 16 pixel icon needs a button of 88.
        const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        if (button->fontMetrics().horizontalAdvance(button->text()) + iconWidth + 8 > button->width())
            cut << button->objectName();
    }
    return cut.join(u' ');
}

QString accessibleName(QWidget* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(QAccessible::Name) : QString();
}

// Gives the name of the first control related as a label, or an empty string when there is none. A
// name set directly on the control would not show up here.
QString labelledBy(QWidget* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    if (!face)
        return {};
    const auto labels = face->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

} // namespace

void ReadabilityTest::initTestCase() {
    auto streets = apptest::standardStreets();
    streets.push_back({4, longStreet});
    auto subscribers = apptest::standardSubscribers();
    subscribers.push_back({210020, "ЧАЙКИНА", "ВЕРА", "", "", "2", 1, "", 0, 4});
    subscribers.push_back({210021, "ЧАЙКИН", "ОЛЕГ", "", "", "2", 3, "", 0, 4});
    directory_ = apptest::directory(streets, subscribers);
}

void ReadabilityTest::cleanupTestCase() {
    directory_.reset();
}

// A field too narrow for its text shows the text's start, after a search and after grid events,
// also when the next row has the same text.
void ReadabilityTest::detailsShowTheStartOfALongText() {
    MainWindowHarness h(*directory_);
    forms::TEdit* street = h.edit("Edit8");
    // The test means something only while the field is too narrow for the street.
    QVERIFY(street->fontMetrics().horizontalAdvance(longStreet) > street->width());

    h.type(h.edit("Edit2"), QStringLiteral("ЧАЙКИН"));
    h.click(h.button("Button1"));
    QCOMPARE(h.resultColumn("NOM"), (QStringList{"210020", "210021"}));
    // Cursor position 0 stands for the visible start, because an edit scrolls to keep its cursor
    // in view.
    const auto showsTheStart = [street] {
        street->grab(); // lays the text out as it is painted
        return street->text() == longStreet && street->cursorPosition() == 0;
    };
    QVERIFY(showsTheStart());
    // showsWhole sets the same text again and leaves the cursor at 0, so the field is as before
    // for the grid steps below.
    QVERIFY(!showsWhole(street, longStreet));

    const QRect firstRow = h.grid()->visualRect(h.grid()->model()->index(0, 1));
    QTest::mouseClick(h.grid()->viewport(), Qt::LeftButton, {}, firstRow.center());
    QVERIFY(showsTheStart());
    h.pressAndRelease(Qt::Key_Down);
    // The given name proves that the row changed, although the street text did not.
    QCOMPARE(h.details().constFirst(), QStringLiteral("ОЛЕГ"));
    QVERIFY(showsTheStart());
}

void ReadabilityTest::criteriaFitTheLongestTextTheyTake_data() {
    QTest::addColumn<QString>("edit");
    for (const char* name : {"Edit1", "Edit4", "Edit3", "Edit5", "Edit18", "Edit21", "Edit20"})
        QTest::newRow(name) << name;
}

// A criterion takes its length in digits (and in "/", "*" and "?"): all of them show.
void ReadabilityTest::criteriaFitTheLongestTextTheyTake() {
    QFETCH(QString, edit);
    MainWindowHarness h(*directory_);
    h.choose("N4"); // both criteria strips have been shown
    h.choose("N5");
    forms::TEdit* criterion = h.edit(qPrintable(edit));
    // An edit without a limit of its own takes 32767 characters, so this also makes sure that a
    // limit was set.
    QVERIFY(criterion->maxLength() <= 6);
    // The worst case is the widest permitted character repeated up to the limit, for example six
    // times for a length of 6.
    const QString longest(criterion->maxLength(), widestNumberKey(criterion));
    QVERIFY2(showsWhole(criterion, longest), qPrintable(longest));
}

void ReadabilityTest::captionsAndButtonsFitTheirBoxes() {
    directory_->useAsStandard();
    const Program program;
    Form1->show();
    Form1->findChild<QLabel*>(QStringLiteral("Label15"))->setText(shortDateText(QDate(2024, 12, 28)));
    Form1->findChild<QLabel*>(QStringLiteral("Label16"))->setText(longTimeText(QTime(23, 59, 59)));
    for (QWidget* window : QList<QWidget*>{Form1, AboutBox, Help1, Form3, Form2}) {
        window->ensurePolished();
        for (QWidget* child : window->findChildren<QWidget*>())
            child->ensurePolished();
        QVERIFY2(whatDoesNotFit(window).isEmpty(),
                 qPrintable(window->objectName() + ": " + whatDoesNotFit(window)));
    }
}

void ReadabilityTest::controlsAreNamedAfterTheirLabels_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    // Names such as Дом and Улица occur in several places, so the rows are called after the
    // control, which is unique.
    const std::pair<const char*, const char*> controls[] = {
        {"Edit1", "Номер"},        {"Edit2", "Фамилия"},
        {"Edit4", "Корп"},         {"Edit3", "Дом"},
        {"Edit5", "Кв"},           {"Edit18", "Номер"},
        {"Edit19", "Предприятие"}, {"Edit21", "Расположение"},
        {"Edit20", "Дом"},         {"DBLookupComboBox1", "Улица"},
        {"Edit6", "Имя:"},         {"Edit7", "Отчество:"},
        {"Edit8", "Улица:"},       {"Edit9", "Дом:"},
        {"Edit10", "Кв.:"},        {"Edit13", "Веч.:"},
        {"Edit11", "Корп.:"},      {"Edit12", "НЛС:"},
        {"Edit15", "Подразд.:"},   {"Edit14", "Место:"},
        {"Edit16", "Улица:"},      {"Edit17", "Дом:"},
    };
    for (const auto& [control, name] : controls)
        QTest::newRow(control) << control << name;
}

// A screen reader announces each field by its caption, and the grid by what it holds.
void ReadabilityTest::controlsAreNamedAfterTheirLabels() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    MainWindowHarness h(*directory_);
    QWidget* widget = h.widget(qPrintable(control));
    QCOMPARE(accessibleName(widget), name);
    // The name alone could have been set by hand; the relation shows that a caption in the window
    // is tied to the control.
    QCOMPARE(labelledBy(widget), name);
    // For the grid only the name is checked, not a label relation.
    QCOMPARE(accessibleName(h.grid()), QStringLiteral("Результат поиска"));
}
