/*
 * Checks that the services reached through the static calls of Services can be swapped for test
 * doubles and come back afterwards. A ScopedServices object puts its doubles in for the length of
 * a block; calls then go through Services or free functions such as MessageBeep, and the test
 * reads what the doubles recorded. The installed implementations are shared state, so every test
 * has to leave the earlier ones in place when it ends.
 */
#include "TestServices.h"

#include <gtest/gtest.h>

namespace {

using forms::Services;

TEST(ScopedServices, InstallsTheDoublesAndPutsThePreviousImplementationsBack) {
    // Addresses are compared, not behaviour, so the end of the test proves that the very same
    // objects return.
    forms::MessageBoxes* realBoxes = &Services::messageBoxes();
    forms::Beeper* realBeeper = &Services::beeper();
    forms::Clock* realClock = &Services::clock();
    forms::FileDialogs* realDialogs = &Services::fileDialogs();
    {
        kvtest::ScopedServices services;
        EXPECT_EQ(&Services::messageBoxes(), &services.messageBoxes());
        EXPECT_EQ(&Services::beeper(), &services.beeper());
        EXPECT_EQ(&Services::clock(), &services.clock());
        EXPECT_EQ(&Services::fileDialogs(), &services.fileDialogs());

        forms::ShowMessage("Нет данных!!!");
        Services::messageBoxes().showError("Ошибка.");
        forms::MessageBeep();
        forms::MessageBeep();
        EXPECT_EQ(services.messageBoxes().messages(), QStringList{"Нет данных!!!"});
        EXPECT_EQ(services.messageBoxes().errors(), QStringList{"Ошибка."});
        // ASSERT stops the test here, because boxes[0] below needs an element. One message and one
        // error make 2.
        ASSERT_EQ(services.messageBoxes().boxes.size(), 2);
        EXPECT_EQ(services.messageBoxes().boxes[0].kind, kvtest::RecordingMessageBoxes::Kind::Message);
        EXPECT_EQ(services.beeper().count, 2);

        const QDateTime midnight(QDate(2024, 3, 1), QTime(0, 0));
        services.clock().time = midnight;
        EXPECT_EQ(Services::clock().now(), midnight);
    }
    EXPECT_EQ(&Services::messageBoxes(), realBoxes);
    EXPECT_EQ(&Services::beeper(), realBeeper);
    EXPECT_EQ(&Services::clock(), realClock);
    EXPECT_EQ(&Services::fileDialogs(), realDialogs);
}

TEST(ScopedServices, NestedScopesRestoreInTurn) {
    kvtest::ScopedServices outer;
    {
        kvtest::ScopedServices inner;
        forms::MessageBeep();
        EXPECT_EQ(inner.beeper().count, 1);
    }
    // With inner gone the beep reaches outer. Had the first beep leaked through, this count would
    // be 2.
    forms::MessageBeep();
    EXPECT_EQ(outer.beeper().count, 1);
}

TEST(ScriptedFileDialogs, AnswersInOrderCancelsWhenExhaustedAndRecordsWhatItWasShown) {
    kvtest::ScopedServices services;
    services.fileDialogs().answers.enqueue(QString("/tmp/a.rtf"));
    // A queued nullopt is a scripted cancel; the third call gets the same answer from an empty
    // queue.
    services.fileDialogs().answers.enqueue(std::nullopt);
    const forms::SaveDialogOptions options{"/home/op/phone_list", "Document Word (*.rtf)", "rtf"};

    EXPECT_EQ(Services::fileDialogs().getSaveFileName(nullptr, options), QString("/tmp/a.rtf"));
    EXPECT_EQ(Services::fileDialogs().getSaveFileName(nullptr, options), std::nullopt);
    EXPECT_EQ(Services::fileDialogs().getSaveFileName(nullptr, options), std::nullopt);

    ASSERT_EQ(services.fileDialogs().shown.size(), 3);
    EXPECT_EQ(services.fileDialogs().shown[0].initialPath, "/home/op/phone_list");
    EXPECT_EQ(services.fileDialogs().shown[0].filter, "Document Word (*.rtf)");
    EXPECT_EQ(services.fileDialogs().shown[0].defaultSuffix, "rtf");
}

TEST(Services, SettingNullPutsTheRealImplementationBack) {
    // The replaced beeper is handed back and owned here until the last line reinstalls it.
    auto previous = Services::setBeeper(std::make_unique<kvtest::CountingBeeper>());
    Services::setBeeper(nullptr);
    EXPECT_EQ(dynamic_cast<kvtest::CountingBeeper*>(&Services::beeper()), nullptr);
    Services::setBeeper(std::move(previous));
}

} // namespace
