// The data module over a small directory named by the alias table.

#include "DataModule.h"
#include "StandardDirectory.h"
#include "core/DbError.h"

#include <QFile>
#include <gtest/gtest.h>

using kvtest::TestDirectory;

namespace {

// The directory is written and made the standard one before a test's body runs, because creating a
// TDM1 already looks up its alias and opens tables.
class DataModuleTest : public ::testing::Test {
protected:
    DataModuleTest() {
        writeStandard(dir);
        dir.useAsStandard();
    }
    // Creates a data module and destroys it at once. An empty string means that creation
    // succeeded; an exception other than DbError passes through and fails the test.
    QString creationError() {
        try {
            TDM1 dm;
        } catch (const db::DbError& e) {
            return QString::fromStdString(e.message());
        }
        return QString();
    }
    TestDirectory dir;
};

// The cast checks the field's class, and its ASSERT leaves this helper before a null field is used
// below. It doesn't end the calling test, which goes on to its next field.
template <class Field>
void expectField(db::TField* field, const char* name, const char* column, int size, int width) {
    ASSERT_NE(dynamic_cast<Field*>(field), nullptr) << name;
    EXPECT_EQ(field->objectName(), name);
    EXPECT_EQ(field->FieldName(), column);
    EXPECT_EQ(field->Size(), size) << name;
    EXPECT_EQ(field->DisplayWidth(), width) << name;
}

TEST_F(DataModuleTest, DeclaresItsComponentsInOrder) {
    TDM1 dm;
    QStringList names;
    // Qt keeps children in the order they were added, so this list shows the order in which the
    // components were created.
    for (QObject* child : dm.children())
        names << child->objectName();
    EXPECT_EQ(names,
              QStringList({"Session1", "Database1", "Query1", "Query2", "Query3", "Query4", "Query5",
                           "DataSource1", "DataSource2", "DataSource3", "DataSource4", "DataSource5"}));
    EXPECT_TRUE(dm.Session1->Active());
    EXPECT_EQ(dm.Session1->SessionName(), "Session1");
    EXPECT_EQ(dm.Database1->AliasName(), "STANDARD1");
    EXPECT_EQ(dm.Database1->DatabaseName(), "vedara_tel");
    EXPECT_EQ(dm.Database1->SessionName(), "Session1");
    EXPECT_TRUE(dm.Database1->Connected());
    // Each source must be tied to the query of the same number, and each query to the one
    // database; a crossed pair would show another query's rows.
    const std::pair<db::TDataSource*, db::TQuery*> sources[] = {{dm.DataSource1, dm.Query1},
                                                                {dm.DataSource2, dm.Query2},
                                                                {dm.DataSource3, dm.Query3},
                                                                {dm.DataSource4, dm.Query4},
                                                                {dm.DataSource5, dm.Query5}};
    for (const auto& [source, query] : sources) {
        EXPECT_EQ(source->DataSet(), query);
        EXPECT_EQ(query->database(), dm.Database1);
    }
}

TEST_F(DataModuleTest, OpensTheStreetAndRegionListsOnly) {
    TDM1 dm;
    EXPECT_FALSE(dm.Query1->Active());
    EXPECT_TRUE(dm.Query2->Active());
    EXPECT_TRUE(dm.Query3->Active());
    EXPECT_FALSE(dm.Query4->Active());
    EXPECT_FALSE(dm.Query5->Active());
    // The list is ordered by name, and an empty name sorts before the others.
    EXPECT_EQ(dm.Query2NAME->AsString(), ""); // the street of key 0 comes first by name
    EXPECT_EQ(dm.Query2N_UL->AsInteger(), 0);
    // The field objects follow the query's current record, so the same two pointers now give the
    // next street.
    dm.Query2->Next();
    EXPECT_EQ(dm.Query2NAME->AsString(), "ГОРЬКОГО УЛ.");
    EXPECT_EQ(dm.Query2N_UL->AsInteger(), 12);
    EXPECT_EQ(dm.Query3NAME_OB->AsString(), "ВОЛЫНСКАЯ");
    EXPECT_EQ(dm.Query2->Fields().size(), 2u); // ulica's TIP is not exposed
}

TEST_F(DataModuleTest, HasTheStoredStatements) {
    TDM1 dm;
    // The statement is compared line by line, with the space after "ulica u" included; code that
    // adds conditions builds on these lines.
    EXPECT_EQ(dm.Query1->SQL(),
              QStringList({"select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech",
                           "from tel t,ulica u ", "where t.n_ul = u.n_ul"}));
    EXPECT_EQ(dm.Query2->SQL(), QStringList({"select *", "from ulica", "order by name"}));
    EXPECT_EQ(dm.Query3->SQL(), QStringList({"select *", "from kod_vrm", "order by name_ob"}));
    EXPECT_EQ(dm.Query4->SQL(), QStringList({"select *", "from pred_tel"}));
    EXPECT_EQ(dm.Query5->SQL(), QStringList({"select *", "from kod_vrm"}));
}

TEST_F(DataModuleTest, HasEveryPersistentField) {
    TDM1 dm;
    const auto& f1 = dm.Query1->Fields();
    // The count is an ASSERT because the lines below index the list up to 9.
    ASSERT_EQ(f1.size(), 10u);
    expectField<db::TFloatField>(f1[0], "Query1NOM", "NOM", 0, 10);
    expectField<db::TStringField>(f1[1], "Query1FM", "FM", 20, 20);
    expectField<db::TStringField>(f1[2], "Query1IM", "IM", 10, 10);
    expectField<db::TStringField>(f1[3], "Query1OTCH", "OTCH", 16, 16);
    expectField<db::TStringField>(f1[4], "Query1NAME", "NAME", 40, 40);
    expectField<db::TStringField>(f1[5], "Query1N_KORP", "N_KORP", 4, 4);
    expectField<db::TStringField>(f1[6], "Query1DOM", "DOM", 10, 10);
    expectField<db::TSmallintField>(f1[7], "Query1KB", "KB", 0, 6);
    expectField<db::TStringField>(f1[8], "Query1N_LS", "N_LS", 8, 8);
    expectField<db::TSmallintField>(f1[9], "Query1VECH", "VECH", 0, 6);
    // Compares pointers: the named member and the entry in the list must be one object, or code
    // using the member would miss the loaded values.
    EXPECT_EQ(f1[0], dm.Query1NOM);
    EXPECT_EQ(f1[9], dm.Query1VECH);

    // Comparing the vectors checks the number of fields, their order and their identity at once.
    ASSERT_EQ(dm.Query2->Fields(), (std::vector<db::TField*>{dm.Query2N_UL, dm.Query2NAME}));
    expectField<db::TFloatField>(dm.Query2N_UL, "Query2N_UL", "N_UL", 0, 10);
    expectField<db::TStringField>(dm.Query2NAME, "Query2NAME", "NAME", 40, 40);

    const auto& f3 = dm.Query3->Fields();
    ASSERT_EQ(f3.size(), 5u);
    expectField<db::TStringField>(f3[0], "Query3NAME_OB", "NAME_OB", 20, 20);
    // The display width is set apart from the size here: 15 characters stored, 18 shown. The next
    // three fields differ likewise, by 2, 2 and 3.
    expectField<db::TStringField>(f3[1], "Query3NAME_RAJ", "NAME_RAJ", 15, 18);
    expectField<db::TStringField>(f3[2], "Query3KOD_O", "KOD_O", 11, 13);
    expectField<db::TStringField>(f3[3], "Query3KOD_R", "KOD_R", 6, 8);
    expectField<db::TStringField>(f3[4], "Query3TEL_SPR", "TEL_SPR", 7, 10);
    // These two queries declare no fields in advance, so their columns are reached by name once
    // they are open.
    EXPECT_TRUE(dm.Query4->Fields().empty());
    EXPECT_TRUE(dm.Query5->Fields().empty());
}

TEST_F(DataModuleTest, Query1RunsTheSearchStatementIntoItsFields) {
    TDM1 dm;
    // The stored statement with a condition and an order added; the selected columns stay the
    // same, so they still match the ten declared fields.
    dm.Query1->setSQL({"select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech",
                       "from tel t,ulica u ", "where t.n_ul = u.n_ul", "and t.fm LIKE ?", "order by t.fm"});
    // Parameters are counted from 0 and are set after the statement and before Open.
    dm.Query1->setParam(0, QStringLiteral("ИВАН%"));
    dm.Query1->Open();
    EXPECT_FALSE(dm.Query1->IsEmpty());
    // ИВАНЕНКО comes first among the names starting with ИВАН, since its fifth letter Е sorts
    // before И and О.
    EXPECT_EQ(dm.Query1FM->AsString(), "ИВАНЕНКО");
    EXPECT_EQ(dm.Query1NAME->AsString(), "ЛЕНИНА УЛ.");
    EXPECT_EQ(dm.Query1N_KORP->AsString(), "А");
    EXPECT_EQ(dm.Query1KB->AsInteger(), 0);
    EXPECT_EQ(dm.Query1NOM->DisplayText(), "2250002");
    dm.Query5->setSQL({"select * from kod_vrm", "where KOD_O = ?"});
    dm.Query5->setParam(0, QStringLiteral("032"));
    dm.Query5->Open();
    EXPECT_EQ(dm.Query5->FieldByName("NAME_RAJ")->AsString(), "БРОДІВСЬКИЙ");
    dm.Query4->Open();
    EXPECT_FALSE(dm.Query4->IsEmpty());
}

TEST_F(DataModuleTest, AnEmptyStreetTableLeavesTheStreetKeyZero) {
    // Replaces the street table before the module is created, as creation opens the street list.
    dir.writeUlica({});
    TDM1 dm;
    EXPECT_TRUE(dm.Query2->IsEmpty());
    // With no current record the fields read as 0 and an empty string and don't throw. A key of 0
    // therefore doesn't prove that a street was found.
    EXPECT_EQ(dm.Query2N_UL->AsInteger(), 0);
    EXPECT_EQ(dm.Query2NAME->AsString(), "");
}

TEST_F(DataModuleTest, CreationFailsWhenTheListsCannotBeOpened) {
    // Each step damages one table and writeStandard then restores the set, so an error can be put
    // down to the table just damaged.
    QFile::remove(dir.file("ulica.DBF"));
    const QString noStreets = creationError();
    // The message must give the folder as well as the file, so the user can tell which directory
    // is incomplete.
    EXPECT_TRUE(noStreets.contains("ulica.DBF") && noStreets.contains(dir.path())) << noStreets.toStdString();
    writeStandard(dir);
    QFile::remove(dir.file("kod_vrm.DBF"));
    EXPECT_TRUE(creationError().contains("kod_vrm.DBF"));
    writeStandard(dir);
    // Three bytes are far less than the 32 that a DBF header begins with, so the file exists but
    // can't be read as a table.
    dir.writeBytes("kod_vrm.DBF", QByteArray("\x03\x01\x02", 3));
    EXPECT_TRUE(creationError().contains("kod_vrm.DBF"));
    writeStandard(dir);
    QFile::remove(dir.file("tel.DBF")); // the subscribers are not needed to start
    EXPECT_EQ(creationError(), "");
}

TEST_F(DataModuleTest, CreationFailsForAnUnknownAlias) {
    QFile f(dir.aliasFile());
    // Truncate drops the STANDARD1 entry. The new one points to the same good folder, so the
    // missing name is the one thing that can fail.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(("[STANDARD2]\npath=" + dir.path() + "\n").toUtf8());
    f.close();
    EXPECT_TRUE(creationError().contains("STANDARD1"));
}

} // namespace
