// The enterprises view over the layouts of pred_tel real directories use: the name in NAIM or in
// NAME, with or without OTDEL and MESTO. A layout without a column the search cannot do without is
// an error naming the file and the column.
#include "MainWindowHarness.h"
#include "SearchDirectories.h"
#include "WidgetTestMain.h"

#include "forms/TDBGrid.h"
#include "forms/TEdit.h"
#include "report/RtfText.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using apptest::MainWindowHarness;

namespace {

// Two phones of one enterprise on street 1 (МИРА), in rooms 101 and 202, in the columns a layout
// names; a column the layout lacks is not written.
void writePredTel(kvtest::TestDirectory& directory, const QStringList& layout) {
    // This list and the two rows below are matched by index: a column added here needs a value at
    // the same place in both rows.
    const std::vector<dbfgen::FieldSpec> all{
        {QStringLiteral("NOM"), 'N', 7},    {QStringLiteral("NAIM"), 'C', 40},
        {QStringLiteral("NAME"), 'C', 40},  {QStringLiteral("OTDEL"), 'C', 30},
        {QStringLiteral("MESTO"), 'C', 20}, {QStringLiteral("N_UL"), 'N', 5},
        {QStringLiteral("DOM"), 'C', 10}};
    // NAIM and NAME hold different texts, so a search shows which of the two columns it used:
    // "ХЛЕБ" begins only the first, "ЗАВОД" only the second.
    const std::vector<QVariant> first{220001.0,
                                      QStringLiteral("ХЛЕБОЗАВОД"),
                                      QStringLiteral("ЗАВОД ИМЕНИ"),
                                      QStringLiteral("ПРИЁМНАЯ"),
                                      QStringLiteral("101"),
                                      1,
                                      QStringLiteral("5")};
    const std::vector<QVariant> second{220002.0,
                                       QStringLiteral("ХЛЕБОЗАВОД"),
                                       QStringLiteral("ЗАВОД ИМЕНИ"),
                                       QStringLiteral("БУХГАЛТЕРИЯ"),
                                       QStringLiteral("202"),
                                       1,
                                       QStringLiteral("5")};
    std::vector<dbfgen::FieldSpec> fields;
    std::vector<std::vector<QVariant>> rows(2);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The table gets its columns in the order of the full list, whatever the order in the
        // layout. NAME, OTDEL, NOM, N_UL, DOM is written as NOM, NAME, OTDEL, N_UL, DOM.
        if (!layout.contains(all[i].name))
            continue;
        fields.push_back(all[i]);
        rows[0].push_back(first[i]);
        rows[1].push_back(second[i]);
    }
    directory.writeTable(QStringLiteral("pred_tel"), fields, rows);
}

} // namespace

// Each test builds its own directory, because the layout of pred_tel is what varies. As the class
// is defined in a .cpp file, its moc output is included at the end.
class PredTelLayoutsTest : public QObject {
    Q_OBJECT
private slots:
    // An empty typedName or typedPlace means that the criterion is left alone. The last column
    // holds what the panel shows for the first phone found, with an empty text for a column the
    // layout lacks.
    void searchesEveryLayout_data() {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedPlace");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("details"); // Edit15 and Edit14 for the first phone
        const QStringList full{"NOM", "NAIM", "OTDEL", "MESTO", "N_UL", "DOM"};
        QTest::newRow("NAIM, OTDEL, MESTO")
            << full << "ХЛЕБ"
            << "" << QStringList{"220001", "220002"} << QStringList{"ПРИЁМНАЯ", "101"};
        // The place alone picks the second phone, so the panel must show that phone's department
        // and room, not those of the first row in the table.
        QTest::newRow("NAIM, by place")
            << full << ""
            << "202" << QStringList{"220002"} << QStringList{"БУХГАЛТЕРИЯ", "202"};
        QTest::newRow("NAME, OTDEL") << QStringList{"NAME", "OTDEL", "NOM", "N_UL", "DOM"} << "ЗАВОД"
                                     << "" << QStringList{"220001", "220002"} << QStringList{"ПРИЁМНАЯ", ""};
        QTest::newRow("NAME alone") << QStringList{"NOM", "NAME", "N_UL", "DOM"} << "ЗАВОД"
                                    << "" << QStringList{"220001", "220002"} << QStringList{"", ""};
        // With both columns present NAIM wins: "ХЛЕБ" occurs only there, so a search over NAME
        // would find neither phone.
        QTest::newRow("NAIM before NAME") << QStringList{"NOM", "NAME", "NAIM", "N_UL", "DOM"} << "ХЛЕБ"
                                          << "" << QStringList{"220001", "220002"} << QStringList{"", ""};
        // No phone of a pred_tel without MESTO has a place: a typed one finds none.
        QTest::newRow("a place without MESTO") << QStringList{"NOM", "NAME", "N_UL", "DOM"} << ""
                                               << "101" << QStringList{} << QStringList{"", ""};
    }

    void searchesEveryLayout() {
        QFETCH(QStringList, layout);
        QFETCH(QString, typedName);
        QFETCH(QString, typedPlace);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, details);
        const auto directory = apptest::directory(apptest::standardStreets(), apptest::standardSubscribers());
        // The table has to be written before the harness opens the window over the directory.
        writePredTel(*directory, layout);
        MainWindowHarness h(*directory);
        h.choose("N4");
        if (!typedName.isEmpty())
            h.type(h.edit("Edit19"), typedName);
        if (!typedPlace.isEmpty())
            h.type(h.edit("Edit21"), typedPlace);
        h.click(h.button("Button1"));
        // Errors come first, so that a layout wrongly rejected shows its error text rather than
        // just an empty result. The messages must be empty as well, even in the row that finds
        // nothing.
        QCOMPARE(h.errors(), QStringList{});
        QCOMPARE(h.messages(), QStringList{});
        QCOMPARE(h.resultColumn("NOM"), numbers);
        // The outer parentheses are needed: braces do not shield commas from the preprocessor, and
        // QCOMPARE would see too many arguments.
        QCOMPARE((QStringList{h.edit("Edit15")->text(), h.edit("Edit14")->text()}), details);
    }

    // Each layout lacks exactly one thing the search needs. OTDEL and MESTO are not among the
    // rows, since the search works without them.
    void aMissingColumnIsAnErrorNamingFileAndColumn_data() {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("missing");
        QTest::newRow("NOM") << QStringList{"NAIM", "N_UL", "DOM"} << "NOM";
        QTest::newRow("N_UL") << QStringList{"NOM", "NAIM", "DOM"} << "N_UL";
        QTest::newRow("DOM") << QStringList{"NOM", "NAME", "N_UL"} << "DOM";
        // Either name column will do, so the error has to name both, and its text ends in "column
        // NAIM or NAME."
        QTest::newRow("a name") << QStringList{"NOM", "OTDEL", "N_UL", "DOM"} << "NAIM or NAME";
    }

    void aMissingColumnIsAnErrorNamingFileAndColumn() {
        QFETCH(QStringList, layout);
        QFETCH(QString, missing);
        const auto directory = apptest::directory(apptest::standardStreets(), apptest::standardSubscribers());
        writePredTel(*directory, layout);
        MainWindowHarness h(*directory);
        h.choose("N4");
        // The search needs some criterion to run at all. The number serves every row, also the one
        // whose table has no NOM.
        h.type(h.edit("Edit18"), QStringLiteral("220001"));
        h.click(h.button("Button1"));
        const QStringList errors = h.errors();
        QCOMPARE(errors.size(), 1);
        // The file may stand anywhere in the text, but the column must close it: for the layout
        // without DOM the error ends in "column DOM."
        QVERIFY2(errors.first().contains("pred_tel.DBF") &&
                     errors.first().endsWith("column " + missing + "."),
                 qPrintable(errors.first()));
        // A failed search must not leave an open result behind for the grid and the menu commands.
        QVERIFY(!h.resultOpen());
    }

    // "Сохранение" puts out the list of the view the result is from: the enterprises' with their
    // departments, or the subscribers'.
    void theSavedListIsThatOfTheView() {
        const auto directory = apptest::directory(apptest::standardStreets(), apptest::standardSubscribers());
        writePredTel(*directory, {"NOM", "NAIM", "OTDEL", "MESTO", "N_UL", "DOM"});
        MainWindowHarness h(*directory);
        QTemporaryDir out;
        auto saved = [&](const QString& name) {
            // The answer is queued before the command is chosen, because the file dialog takes it
            // while the command runs. If no file is written, the result is an empty array and the
            // checks for contained words fail.
            h.services().fileDialogs().answers.enqueue(out.filePath(name));
            h.choose("N12");
            QFile file(out.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // RTF does not hold Cyrillic letters as plain text, so the words looked for go through the
        // report's own encoder before they are compared with the bytes of the file.
        auto rtfText = [](const QString& text) {
            QByteArray encoded;
            report::rtf::appendText(encoded, text);
            return encoded;
        };
        h.choose("N4");
        h.type(h.edit("Edit19"), QStringLiteral("ХЛЕБ"));
        h.click(h.button("Button1"));
        const QByteArray enterprises = saved("enterprises.rtf");
        QVERIFY(enterprises.contains(rtfText("Подразделение")));
        // The department belongs to the second phone, so its presence shows that the list goes
        // beyond the first row.
        QVERIFY(enterprises.contains(rtfText("БУХГАЛТЕРИЯ")));

        // The same window goes back to the subscribers and searches again, so anything kept from
        // the enterprises' list would show up in the second file.
        h.choose("N5");
        h.type(h.edit("Edit2"), QStringLiteral("И"));
        h.click(h.button("Button1"));
        const QByteArray subscribers = saved("subscribers.rtf");
        // This check also guards the next one: an empty file would pass a test for a missing word.
        QVERIFY(subscribers.contains(rtfText("ФИО")));
        QVERIFY(!subscribers.contains(rtfText("Подразделение")));
    }

    // The grid's second column holds the enterprise's name in the enterprises view.
    void theGridTitleNamesWhatTheViewLists() {
        const auto directory = apptest::directory(apptest::standardStreets(), apptest::standardSubscribers());
        MainWindowHarness h(*directory);
        // The title is read from the model at each call, so the three comparisons see the state
        // after each switch. No search is made: the view alone decides the title.
        auto title = [&] { return h.grid()->model()->headerData(1, Qt::Horizontal).toString(); };
        QCOMPARE(title(), QString("Фамилия"));
        h.choose("N4");
        QCOMPARE(title(), QString("Предприятие"));
        // Going back matters as much as going there: the title must not stay at the enterprises'
        // wording.
        h.choose("N5");
        QCOMPARE(title(), QString("Фамилия"));
    }
};

KV_WIDGET_TEST_MAIN(PredTelLayoutsTest)
#include "PredTelLayoutsTest.moc"
