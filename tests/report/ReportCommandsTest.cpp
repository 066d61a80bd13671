/*
 * Runs the preview, print and save commands over a query on a directory of 60 subscribers and
 * checks what the operator would meet: messages, files, pages, the exit code and the grid's row.
 * The fixture fills the tables, opens the database and creates the fields but leaves the query
 * closed, so a test opens it and picks the current row itself. Save and print dialogs are doubles
 * that record how they were shown, and their answers have to be set before the command runs.
 * Commands run inside an event loop, because a failed one ends the program through the loop's exit
 * code. The laid out rows are read afterwards from the report's prepared pages.
 */
#include "ReportCommands.h"
#include "PdfPrintDialogs.h"
#include "PdfTools.h"
#include "TestDirectory.h"
#include "TestServices.h"
#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

const QString kNoData = QStringLiteral("Нет данных!!!");
constexpr int kSubscribers = 60;

// Padded to two digits, so surname(2) is "Абонент02". With one width for all 60, no surname is the
// beginning of another, and a search for surname(1) in a page's text cannot hit "Абонент10".
QString surname(int i) {
    return QStringLiteral("Абонент%1").arg(i, 2, 10, QChar(u'0'));
}

// A search result over a small directory, with the data module's fields, and the commands as the
// main window holds them.
class ReportCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.writeUlica({{1, QStringLiteral("Шевченка")}, {2, QStringLiteral("Ґонти")}});
        std::vector<kvtest::SubscriberRow> tel;
        for (int i = 0; i < kSubscribers; ++i) {
            // Row i gets number 300000 + i, so under "order by t.nom" record i, counted from 0, is
            // surname(i). Every third apartment is 0, the first row's included. The last value
            // alternates between the two street codes, so the join drops no row.
            tel.push_back({300000 + i, surname(i), QStringLiteral("Іван"), QStringLiteral("Петрович"),
                           i % 4 == 0 ? QStringLiteral("б") : QString(), QString::number(i + 1),
                           i % 3 == 0 ? 0 : i, QStringLiteral("%1").arg(i, 8, 10, QChar(u'0')), 0,
                           1 + i % 2});
        }
        folder.writeTel(tel);
        folder.database().Open();
        query =
            folder.query(QStringLiteral("select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, "
                                        "t.n_ls, t.vech from tel t, ulica u where t.n_ul = u.n_ul "
                                        "order by t.nom"));
        new db::TFloatField(query.get(), "Query1NOM", "NOM");
        new db::TStringField(query.get(), "Query1FM", "FM");
        new db::TStringField(query.get(), "Query1IM", "IM", 10);
        new db::TStringField(query.get(), "Query1OTCH", "OTCH", 16);
        new db::TStringField(query.get(), "Query1NAME", "NAME", 40);
        new db::TStringField(query.get(), "Query1N_KORP", "N_KORP", 4);
        new db::TStringField(query.get(), "Query1DOM", "DOM", 10);
        new db::TSmallintField(query.get(), "Query1KB", "KB");
        new db::TStringField(query.get(), "Query1N_LS", "N_LS", 8);
        new db::TSmallintField(query.get(), "Query1VECH", "VECH");
        dataSource.setDataSet(query.get());
        printDialogs->outputFile = folder.path() + "/printed.pdf";
    }

    // Runs a command from the event loop as a menu click does; the loop's exit code tells whether
    // the command asked the program to end. `whileRunning` runs from the command's own modal loop.
    int exitCodeOf(void (ReportCommands::*command)(), const std::function<void()>& whileRunning = {}) {
        QTimer finished; // ends the loop when the command did not; gone with this call
        finished.setSingleShot(true);
        QObject::connect(&finished, &QTimer::timeout, [] { QCoreApplication::exit(0); });
        QTimer::singleShot(0, [&] {
            if (whileRunning) {
                // Only queued here, so it waits until the command spins its own modal loop; by
                // then the command's window is the active modal widget.
                QTimer::singleShot(0, whileRunning);
            }
            (commands.*command)();
            // Started only once the command has returned. A command that asked to exit with 1 has
            // already told the loop to stop, and exec() returns that 1; otherwise this timer ends
            // the loop with 0.
            finished.start(0);
        });
        return QCoreApplication::exec();
    }

    // Queues what the next save dialog returns; std::nullopt stands for Cancel. Answers are taken
    // in the order they were queued, so a test that saves twice queues two.
    void answer(const std::optional<QString>& path) { services.fileDialogs().answers.enqueue(path); }

    // The surnames in page order, read from the memo that shows them. The list is empty when no
    // command has laid the report out, as PreviewPages() is null until then.
    QStringList listedSurnames() const {
        QStringList listed;
        const report::PreparedPages* pages = commands.frxReport1().PreviewPages();
        for (int p = 0; pages != nullptr && p < pages->count(); ++p) {
            pages->forEachText(p, [&](const report::PlacedText& text) {
                if (text.memo->name == "Memo6") {
                    listed << text.text.toString();
                }
            });
        }
        return listed;
    }

    // The order of these members matters, since they are destroyed from the last to the first: the
    // commands go while the window and the data source they point to still exist, and the folder
    // outlives the query that reads from it.
    kvtest::TestDirectory folder;
    std::unique_ptr<db::TQuery> query;
    db::TDataSource dataSource{nullptr, QStringLiteral("DataSource1")};
    kvtest::ScopedServices services;
    ScopedPrintDialogs printDialogs;
    QWidget mainWindow;
    ReportCommands commands{&mainWindow, &dataSource};
};

using Command = void (ReportCommands::*)();

struct GuardCase {
    const char* name;
    Command command;
    bool openEmpty; // a search that found nothing, else no search at all
};

// The parameter comes through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class ReportCommandsGuardTest : public ReportCommandsTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ReportCommandsGuardTest, RefusesWithoutAResult) {
    if (GetParam().openEmpty) {
        // Numbers start at 300000, so number 1 finds nothing. In the other cases the query stays
        // closed, as SetUp left it.
        query->setSQL({"select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech "
                       "from tel t, ulica u where t.n_ul = u.n_ul and t.nom = 1"});
        query->Open();
        ASSERT_TRUE(query->IsEmpty());
    }
    // The refusal comes before any dialog and any layout, and the program goes on: one message,
    // exit code 0, no pages prepared.
    EXPECT_EQ(exitCodeOf(GetParam().command), 0);
    EXPECT_EQ(services.messageBoxes().messages(), QStringList{kNoData});
    EXPECT_TRUE(services.fileDialogs().shown.isEmpty());
    EXPECT_EQ(printDialogs->shown, 0);
    EXPECT_EQ(commands.frxReport1().PreviewPages(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Commands, ReportCommandsGuardTest,
                         ::testing::Values(GuardCase{"previewBeforeSearch", &ReportCommands::preview, false},
                                           GuardCase{"printBeforeSearch", &ReportCommands::print, false},
                                           GuardCase{"saveBeforeSearch", &ReportCommands::save, false},
                                           GuardCase{"previewOfNothing", &ReportCommands::preview, true},
                                           GuardCase{"printOfNothing", &ReportCommands::print, true},
                                           GuardCase{"saveOfNothing", &ReportCommands::save, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportCommandsTest, SaveWritesTheListFromTheCurrentRowAndRemembersTheName) {
    query->Open();
    // The list starts at the grid's row: records 40 to 59 make 20 rows, the first of them
    // surname(40).
    query->setRecNo(40);
    const QString typed = folder.path() + "/list";
    // Typed without an extension, so the file gets ".rtf" and nothing is written under the bare
    // name.
    answer(typed);
    answer(folder.path() + "/list.doc");

    EXPECT_EQ(exitCodeOf(&ReportCommands::save), 0);
    ASSERT_EQ(services.fileDialogs().shown.size(), 1);
    const forms::SaveDialogOptions& first = services.fileDialogs().shown[0];
    EXPECT_EQ(first.initialPath, QDir::home().filePath("phone_list"));
    EXPECT_EQ(first.filter, "Document Word (*.rtf)");
    EXPECT_EQ(first.defaultSuffix, "rtf");
    EXPECT_EQ(services.fileDialogs().parents[0], &mainWindow);
    EXPECT_TRUE(QFile::exists(typed + ".rtf"));
    EXPECT_FALSE(QFile::exists(typed));
    EXPECT_EQ(commands.frxRTFExport1().FileName(), typed + ".rtf");
    EXPECT_EQ(listedSurnames().first(), surname(40));
    EXPECT_EQ(listedSurnames().size(), kSubscribers - 40);
    EXPECT_EQ(query->RecNo(), 40);

    // The second dialog opens with the full name of the file saved before, in place of phone_list
    // in the home folder.
    EXPECT_EQ(exitCodeOf(&ReportCommands::save), 0);
    EXPECT_EQ(services.fileDialogs().shown[1].initialPath, typed + ".rtf");
    EXPECT_TRUE(QFile::exists(folder.path() + "/list.doc")); // another extension is kept
    EXPECT_TRUE(services.messageBoxes().boxes.isEmpty());
}

TEST_F(ReportCommandsTest, ZeroApartmentShowsAsZero) {
    query->Open();
    answer(folder.path() + "/list.rtf");
    exitCodeOf(&ReportCommands::save);
    QStringList apartments;
    commands.frxReport1().PreviewPages()->forEachText(0, [&](const report::PlacedText& text) {
        if (text.memo->name == "Memo10" || text.memo->name == "Memo2") {
            apartments << text.text.toString();
        }
    });
    // Two memos a row, the number and then the apartment: row 0 has 300000 and 0, row 1 has 300001
    // and 1. A zero has to appear as text and not as a blank.
    EXPECT_EQ(apartments.mid(0, 4), (QStringList{"300000", "0", "300001", "1"}));
}

TEST_F(ReportCommandsTest, CancelledSaveWritesAndShowsNothing) {
    query->Open();
    answer(std::nullopt);
    EXPECT_EQ(exitCodeOf(&ReportCommands::save), 0);
    EXPECT_TRUE(services.messageBoxes().boxes.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList({"*.rtf"}), QStringList());
    EXPECT_EQ(services.fileDialogs().shown[0].initialPath, QDir::home().filePath("phone_list"));
}

TEST_F(ReportCommandsTest, FailedSaveShowsItsMessageAndEndsTheProgram) {
    query->Open();
    // The folder "missing" does not exist, so the file cannot be created.
    answer(folder.path() + "/missing/list.rtf");
    EXPECT_EQ(exitCodeOf(&ReportCommands::save), 1);
    EXPECT_EQ(services.messageBoxes().messages(), QStringList{"Disk is not access"});
}

// The disk fills up while the file is written (the file size limit stands in for it): the list
// saved before stays as it was.
TEST_F(ReportCommandsTest, FailedSaveKeepsTheExistingFile) {
    query->Open();
    const QString path = folder.path() + "/list.rtf";
    {
        // The inner scope closes the file, and so puts its text on the disk, before the command
        // runs.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier list");
    }
    answer(path);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ kills the process when a write passes the limit. With the signal ignored
    // the write fails with an error, which the export can report as it would a full disk.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit goes down; the hard one stays, so the old value can be put back without
    // privileges.
    small.rlim_cur = 1024; // the document of 60 rows takes a few kilobytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int exitCode = exitCodeOf(&ReportCommands::save);
    // Put back before any check: the limit holds for the whole process, and an assertion that
    // returned early would leave it on for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(services.messageBoxes().messages(), QStringList{"Disk is not access"});
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the earlier list");
}

TEST_F(ReportCommandsTest, PrintPutsOutTheCurrentResult) {
    query->Open();
    query->setRecNo(2); // 58 rows: 25 + 28 + 5
    EXPECT_EQ(exitCodeOf(&ReportCommands::print), 0);
    EXPECT_EQ(PdfTools::info(printDialogs->outputFile).pages, 3);
    EXPECT_TRUE(PdfTools::pageText(printDialogs->outputFile, 1).contains(surname(2)));
    EXPECT_FALSE(PdfTools::pageText(printDialogs->outputFile, 1).contains(surname(1)));
    EXPECT_TRUE(services.messageBoxes().boxes.isEmpty());
    EXPECT_EQ(query->RecNo(), 2);
}

TEST_F(ReportCommandsTest, CancelledPrintPrintsAndShowsNothing) {
    query->Open();
    // The double still names its output file on the printer before answering Cancel, so the
    // missing file shows that nothing was printed after the refusal.
    printDialogs->accept = false;
    EXPECT_EQ(exitCodeOf(&ReportCommands::print), 0);
    EXPECT_EQ(printDialogs->shown, 1);
    EXPECT_FALSE(QFile::exists(printDialogs->outputFile));
    EXPECT_TRUE(services.messageBoxes().boxes.isEmpty());
}

TEST_F(ReportCommandsTest, FailedPrintShowsItsMessageAndEndsTheProgram) {
    query->Open();
    // Has to be set before the command runs, since the double hands the name to the printer when
    // the dialog is shown. The folder does not exist, so printing cannot start.
    printDialogs->outputFile = folder.path() + "/missing/printed.pdf";
    EXPECT_EQ(exitCodeOf(&ReportCommands::print), 1);
    EXPECT_EQ(services.messageBoxes().messages(), QStringList{"You not have Printers"});
}

TEST_F(ReportCommandsTest, PreviewShowsTheResultFromTheCurrentRowAndLeavesTheGridThere) {
    query->Open();
    // The last record, so the preview holds one row on one page.
    query->setRecNo(kSubscribers - 1);
    int shownPages = 0;
    const int exitCode = exitCodeOf(&ReportCommands::preview, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        ASSERT_NE(preview, nullptr);
        shownPages = commands.frxReport1().PreviewPages()->count();
        // Ends the preview's modal loop; until then the command does not return and exitCodeOf
        // keeps waiting.
        preview->close();
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(shownPages, 1);
    EXPECT_EQ(listedSurnames(), QStringList{surname(kSubscribers - 1)});
    EXPECT_EQ(query->RecNo(), kSubscribers - 1);
}

// Each command lays the report out afresh: after a preview and a new search the printout holds
// the new result.
TEST_F(ReportCommandsTest, PrintAfterPreviewAndANewSearchPutsOutTheNewResult) {
    query->Open();
    exitCodeOf(&ReportCommands::preview, [] { QApplication::activeModalWidget()->close(); });
    // Leaves numbers 300050 to 300059: ten rows, which fit on one page, against the 60 rows the
    // preview laid out.
    query->setSQL({"select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech "
                   "from tel t, ulica u where t.n_ul = u.n_ul and t.nom >= 300050 order by t.nom"});
    query->Open();
    EXPECT_EQ(exitCodeOf(&ReportCommands::print), 0);
    EXPECT_EQ(listedSurnames().size(), 10);
    EXPECT_EQ(PdfTools::info(printDialogs->outputFile).pages, 1);
}

} // namespace
