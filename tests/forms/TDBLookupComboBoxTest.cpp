/*
 * Checks a combo box that lists one field of a dataset and holds another field's value as its key.
 * Setting a key or choosing an item moves the dataset to that row, while moving the dataset alone
 * leaves the box as it was. The key is kept even when no row holds it or the list is closed, so a
 * refill can show its item again. Items stand in the dataset's order, so an item's index equals
 * its record number.
 */
#include "forms/TDBLookupComboBox.h"
#include "TestDirectory.h"
#include "WidgetTestMain.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QAbstractItemView>
#include <QSignalSpy>

using forms::TDBLookupComboBox;

namespace {

// A street list in name order, with a street whose key is 0 only when asked for, and one key
// that two rows share.
struct LookupFixture {
    // The box is fully bound before Open(), so opening the query is what fills it. In name order
    // the keys become 7, 7, 12, 30, 9 at rows 0 to 4.
    explicit LookupFixture(bool withKeyZero) {
        std::vector<std::vector<QVariant>> rows = {
            {12, "ЛЕСНАЯ"}, {7, "АБРИКОСОВАЯ"}, {9, "ЯБЛОЧНАЯ"}, {7, "БЕРЕЗОВАЯ"}, {30, "ЛЕСНАЯ"}};
        // This name sorts to row 2, so the two equal names move to rows 3 and 4 and the last
        // street to row 5.
        if (withKeyZero)
            rows.push_back({0, "ВОКЗАЛЬНАЯ"});
        folder.writeTable("ulica", {{"N_UL", 'N', 5}, {"NAME", 'C', 40}}, rows);
        query = folder.query("select n_ul, name from ulica order by name");
        source.setDataSet(query.get());
        box.setListSource(&source);
        box.setKeyField("N_UL");
        box.setListField("NAME");
        query->Open();
    }

    QStringList items() const {
        QStringList texts;
        for (int i = 0; i < box.count(); ++i)
            texts << box.itemText(i);
        return texts;
    }

    // Members are destroyed in reverse order: the box goes before its source, the source before
    // its query, and the query before the folder with its table.
    kvtest::TestDirectory folder;
    std::unique_ptr<db::TQuery> query;
    db::TDataSource source{nullptr, "DataSource2"};
    TDBLookupComboBox box;
};

// Tells which row the dataset stands on, independently of what the box shows.
QString currentName(db::TQuery& query) {
    return query.FieldByName("NAME")->AsString();
}

} // namespace

class TDBLookupComboBoxTest : public QObject {
    Q_OBJECT
private slots:
    void listsEveryRowInTheDatasetsOrderAndStartsShowingNothing() {
        LookupFixture f(false);
        QCOMPARE(f.items(), QStringList({"АБРИКОСОВАЯ", "БЕРЕЗОВАЯ", "ЛЕСНАЯ", "ЛЕСНАЯ", "ЯБЛОЧНАЯ"}));
        // An ordinary QComboBox selects item 0 when it receives its first items; this one must
        // stay without a choice until it is given a key.
        QCOMPARE(f.box.currentIndex(), -1);
        QCOMPARE(f.box.text(), QString());
        QVERIFY(f.box.keyValue().isNull());
        QCOMPARE(f.query->RecNo(), 0);
    }

    void settingAKeyShowsItsFirstRowAndMakesItCurrent() {
        LookupFixture f(false);
        f.box.setKeyValue(9);
        QCOMPARE(f.box.text(), QString("ЯБЛОЧНАЯ"));
        QCOMPARE(currentName(*f.query), QString("ЯБЛОЧНАЯ"));
        f.box.setKeyValue(7); // two rows hold 7: the first in the list's order wins
        QCOMPARE(f.box.text(), QString("АБРИКОСОВАЯ"));
        QCOMPARE(f.query->RecNo(), 0);
        QCOMPARE(f.box.keyValue(), QVariant(7));
    }

    void aKeyNoRowHoldsShowsNothingAndLeavesTheDatasetWhereItWas() {
        LookupFixture f(false);
        f.box.setKeyValue(30);
        // Keys 12 and 30 share one name at rows 2 and 3, so reaching row 3 shows that the match is
        // made on the key and not on the text.
        QCOMPARE(f.query->RecNo(), 3);
        // Zero is a key like others, not a sign for "none": here no row has it, so the box goes
        // blank but still reports 0.
        f.box.setKeyValue(0);
        QCOMPARE(f.box.text(), QString());
        QCOMPARE(f.box.currentIndex(), -1);
        QCOMPARE(f.query->RecNo(), 3);
        QCOMPARE(f.box.keyValue(), QVariant(0));
    }

    void keyZeroShowsTheStreetThatHasIt() {
        LookupFixture f(true);
        f.box.setKeyValue(0);
        QCOMPARE(f.box.text(), QString("ВОКЗАЛЬНАЯ"));
        QCOMPARE(currentName(*f.query), QString("ВОКЗАЛЬНАЯ"));
    }

    void theKeyItAlreadyHoldsChangesNothing() {
        LookupFixture f(true);
        f.box.setKeyValue(0);
        f.query->setRecNo(4); // someone else moved the list
        // The same number in another integer type must count as equal. Looking the key up again
        // would move the dataset from 4 back to row 2.
        f.box.setKeyValue(qlonglong(0));
        QCOMPARE(f.query->RecNo(), 4);
        QCOMPARE(f.box.text(), QString("ВОКЗАЛЬНАЯ"));
    }

    void choosingWithTheKeyboardPositionsTheDatasetAndClicks() {
        LookupFixture f(false);
        QSignalSpy clicked(&f.box, &TDBLookupComboBox::clicked);
        QList<QString> atClick;
        connect(&f.box, &TDBLookupComboBox::clicked, [&] { atClick << currentName(*f.query); });
        // The dataset is on row 4 but the box shows nothing, so the first Down must start from the
        // box's own state and choose item 0, the second item 1.
        f.query->setRecNo(4);
        QTest::keyClick(&f.box, Qt::Key_Down);
        QTest::keyClick(&f.box, Qt::Key_Down);
        QCOMPARE(atClick, QList<QString>({"АБРИКОСОВАЯ", "БЕРЕЗОВАЯ"}));
        // Both chosen rows hold key 7. The second must stay shown, although setKeyValue(7) would
        // pick the first.
        QCOMPARE(f.box.text(), QString("БЕРЕЗОВАЯ"));
        QCOMPARE(f.box.keyValue().toInt(), 7);
    }

    void choosingFromTheOpenListClicksEvenForTheItemAlreadyShown() {
        LookupFixture f(false);
        f.box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.box));
        f.box.setKeyValue(12); // "ЛЕСНАЯ", the third row
        QSignalSpy clicked(&f.box, &TDBLookupComboBox::clicked);
        // Moves the dataset away from the shown item, so that ending on row 2 proves the choice
        // positioned it again.
        f.query->setRecNo(0);
        f.box.showPopup();
        QAbstractItemView* list = f.box.view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        // The list opens at the item the box shows, not at the dataset's record 0.
        QCOMPARE(list->currentIndex().row(), 2);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->window()->isVisible());
        // The index does not change when the same item is chosen, so the click cannot depend on an
        // index change.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(f.query->RecNo(), 2);
        QCOMPARE(f.box.text(), QString("ЛЕСНАЯ"));
    }

    void aTextKeyOnTheListFieldItself() {
        LookupFixture f(false);
        f.box.setKeyField("NAME");
        // Key and text are now the same field, and two rows hold this name: the first of them, row
        // 2, wins.
        f.box.setKeyValue(QString("ЛЕСНАЯ"));
        QCOMPARE(f.query->RecNo(), 2);
        QCOMPARE(f.box.currentIndex(), 2);
        f.box.setKeyValue(QString());
        QCOMPARE(f.box.text(), QString());
        QCOMPARE(f.query->RecNo(), 2);
    }

    void followsItsTableWhenItDropsDownOrIsRefreshed() {
        LookupFixture f(false);
        f.box.setKeyValue(9);
        const std::vector<dbfgen::FieldSpec> fields = {{"N_UL", 'N', 5}, {"NAME", 'C', 40}};
        // Rewrites the table while the query is open. The box has to read it again as it drops
        // down, and key 9 is then found at row 1 instead of 4.
        f.folder.writeTable("ulica", fields, {{9, "ЯБЛОЧНАЯ"}, {41, "НОВАЯ"}});
        f.box.showPopup();
        QCOMPARE(f.items(), QStringList({"НОВАЯ", "ЯБЛОЧНАЯ"}));
        QCOMPARE(f.box.text(), QString("ЯБЛОЧНАЯ")); // its key is still there
        QCOMPARE(currentName(*f.query), QString("ЯБЛОЧНАЯ"));
        f.box.hidePopup();
        f.folder.writeTable("ulica", fields, {{41, "НОВАЯ"}, {42, "ВТОРАЯ"}});
        // Reads the table again without dropping the list down. Key 9 is gone from it, so the box
        // must go blank instead of keeping its old item.
        f.box.refreshList();
        QCOMPARE(f.items(), QStringList({"ВТОРАЯ", "НОВАЯ"}));
        QCOMPARE(f.box.text(), QString()); // no row holds 9 any more
    }

    // A long list drops down as a list of twenty rows at most, scrolled to the row shown.
    void aLongListOpensTwentyRowsHighAtTheCurrentRow() {
        kvtest::TestDirectory folder;
        std::vector<std::vector<QVariant>> rows;
        // Padding the number to three digits makes name order equal number order, so key k stands
        // at row k - 1; unpadded, 10 would sort before 2.
        for (int key = 1; key <= 300; ++key)
            rows.push_back({key, QString("УЛИЦА %1").arg(key, 3, 10, QChar('0'))});
        folder.writeTable("ulica", {{"N_UL", 'N', 5}, {"NAME", 'C', 40}}, rows);
        const auto query = folder.query("select n_ul, name from ulica order by name");
        db::TDataSource source(nullptr, "DataSource2");
        source.setDataSet(query.get());
        TDBLookupComboBox box;
        box.setListSource(&source);
        box.setKeyField("N_UL");
        box.setListField("NAME");
        query->Open();
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));

        // A row deep in the list, then one near the top, then the very last, so the list has to
        // scroll both ways between openings.
        for (const int key : {250, 3, 300}) {
            box.setKeyValue(key);
            box.showPopup();
            QAbstractItemView* list = box.view();
            QVERIFY(QTest::qWaitForWindowExposed(list->window()));
            const int rowHeight = list->sizeHintForRow(0);
            QVERIFY(rowHeight > 0);
            // Half a row is allowed on top of the twenty: rows of 20 pixels permit a height from
            // 200 to 410.
            QVERIFY2(list->viewport()->height() <= 20 * rowHeight + rowHeight / 2,
                     qPrintable(
                         QString("%1 px for rows of %2 px").arg(list->viewport()->height()).arg(rowHeight)));
            QVERIFY(list->viewport()->height() >= 10 * rowHeight);
            // visualRect is in viewport coordinates, so containment means the whole row is
            // visible, not just part of it.
            const QRect current = list->visualRect(list->model()->index(key - 1, 0));
            QVERIFY2(list->viewport()->rect().contains(current),
                     qPrintable(QString("row %1 at %2 outside the list").arg(key).arg(current.y())));
            box.hidePopup();
            // Waits until the list is really gone; otherwise the next turn could take the old
            // window for the newly opened one.
            QTRY_VERIFY(!list->window()->isVisible());
        }
    }

    void refillsWhenTheListClosesAndOpens() {
        LookupFixture f(false);
        f.box.setKeyValue(9);
        // Closing empties the items but must not forget key 9: nothing sets it again, yet
        // reopening has to restore both the text and the record.
        f.query->Close();
        QCOMPARE(f.box.count(), 0);
        QCOMPARE(f.box.text(), QString());
        f.query->Open();
        QCOMPARE(f.box.count(), 5);
        QCOMPARE(f.box.text(), QString("ЯБЛОЧНАЯ"));
        QCOMPARE(currentName(*f.query), QString("ЯБЛОЧНАЯ"));
    }
};

// As this class is also defined in a .cpp, its moc output must follow it here.
KV_WIDGET_TEST_MAIN(TDBLookupComboBoxTest)
#include "TDBLookupComboBoxTest.moc"
