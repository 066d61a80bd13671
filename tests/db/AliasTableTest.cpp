// Where the engine finds its alias table, and what the table may say.

#include "AliasTable.h"
#include "DbError.h"
#include "EnvironmentGuard.h"
#include "Field.h"
#include "QueryRunner.h"
#include "TestDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

void writeText(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

class AliasTableTest : public ::testing::Test {
protected:
    AliasTableTest() {
        qunsetenv("KVARSEL_ENGINE_CONFIG");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path() + "/xdg"));
        qputenv("HOME", QFile::encodeName(config.path() + "/home"));
    }
    QString resolveMessage(const QString& alias) {
        try {
            db::AliasTable::resolve(alias);
        } catch (const db::DbError& e) {
            return e.message();
        }
        return QString();
    }
    EnvironmentGuard guard{{"KVARSEL_ENGINE_CONFIG", "XDG_CONFIG_HOME", "HOME"}};
    TestDirectory config, data;
};

TEST_F(AliasTableTest, TheEnvironmentVariableComesFirst) {
    const QString explicitFile = config.file("explicit.ini");
    writeText(explicitFile, "[STANDARD1]\npath=" + data.path() + "\n");
    writeText(config.file("xdg/kvarsel/engine.ini"), "[STANDARD1]\npath=/nowhere\n");
    qputenv("KVARSEL_ENGINE_CONFIG", QFile::encodeName(explicitFile));
    EXPECT_EQ(db::AliasTable::configFile(), explicitFile);
    EXPECT_EQ(db::AliasTable::resolve("STANDARD1").folder, QDir::cleanPath(data.path()));
}

TEST_F(AliasTableTest, ThenTheUsersConfigurationFolder) {
    writeText(config.file("xdg/kvarsel/engine.ini"), "[STANDARD1]\npath=" + data.path() + "\n");
    EXPECT_EQ(db::AliasTable::configFile(), config.file("xdg/kvarsel/engine.ini"));
    EXPECT_EQ(db::AliasTable::resolve("STANDARD1").folder, QDir::cleanPath(data.path()));
    qunsetenv("XDG_CONFIG_HOME"); // then ~/.config
    writeText(config.file("home/.config/kvarsel/engine.ini"), "[STANDARD1]\npath=" + config.path() + "\n");
    EXPECT_EQ(db::AliasTable::resolve("STANDARD1").folder, QDir::cleanPath(config.path()));
}

TEST_F(AliasTableTest, ElseTheBuiltInAliasPointsAtTheBundledSample) {
    EXPECT_TRUE(db::AliasTable::configFile().isEmpty());
    const QString sample = QDir::cleanPath(QStringLiteral(KVARSEL_SAMPLE_DIR));
    if (QFileInfo(sample).isDir())
        EXPECT_EQ(db::AliasTable::resolve("STANDARD1").folder, sample);
    else
        EXPECT_TRUE(resolveMessage("STANDARD1").contains(sample));
    EXPECT_TRUE(resolveMessage("OTHER").contains("OTHER"));
}

TEST_F(AliasTableTest, FaultsAreDatabaseErrorsThatSayWhatIsWrong) {
    const QString file = config.file("engine.ini");
    qputenv("KVARSEL_ENGINE_CONFIG", QFile::encodeName(file));
    EXPECT_TRUE(resolveMessage("STANDARD1").contains(file)); // the named file does not exist

    writeText(file, "[OTHER]\npath=" + data.path() + "\n");
    const QString unknown = resolveMessage("STANDARD1");
    EXPECT_TRUE(unknown.contains("STANDARD1") && unknown.contains(file)) << unknown.toStdString();

    writeText(file, "[STANDARD1]\npath=" + data.path() + "/missing\n");
    EXPECT_TRUE(resolveMessage("STANDARD1").contains(data.path() + "/missing"));

    writeText(file, "[STANDARD1]\n");
    EXPECT_TRUE(resolveMessage("STANDARD1").contains("no path"));

    writeText(file, "[STANDARD1]\npath=" + data.path() + "\ncodepage=koi8\n");
    EXPECT_TRUE(resolveMessage("STANDARD1").contains("koi8"));
}

TEST_F(AliasTableTest, ReadsCommentsCaseAndRelativePaths) {
    const QString file = config.file("engine.ini");
    qputenv("KVARSEL_ENGINE_CONFIG", QFile::encodeName(file));
    QDir().mkpath(config.file("tables"));
    writeText(file, "; the directory\n[standard1]\nPATH = tables   ; relative to this file\n"
                    "codepage=CP866        ; optional\n# another comment\n[OTHER]\npath=/nowhere\n");
    const db::AliasTarget target = db::AliasTable::resolve("STANDARD1");
    EXPECT_EQ(target.folder, QDir::cleanPath(config.file("tables")));
    EXPECT_EQ(target.codePage, db::CodePage::Cp866);
}

TEST_F(AliasTableTest, TheAliasCodePageOverridesTheLanguageDriverByte) {
    dbfgen::DbfWriter w({{QStringLiteral("N_UL"), 'N', 5}, {QStringLiteral("NAME"), 'C', 40}},
                        db::CodePage::Cp866, 0x00);
    w.addRecord({1, QStringLiteral("ЛЕНИНА УЛ.")});
    data.writeBytes(QStringLiteral("ulica.dbf"), w.bytes());
    const QString file = config.file("engine.ini");
    qputenv("KVARSEL_ENGINE_CONFIG", QFile::encodeName(file));
    writeText(file, "[STANDARD1]\npath=" + data.path() + "\ncodepage=cp866\n");

    db::TDatabase database(nullptr, QStringLiteral("Database1"));
    database.setAliasName(QStringLiteral("STANDARD1"));
    db::TQuery query(nullptr, QStringLiteral("Query2"));
    query.setDatabase(&database);
    query.setSQL({"select name from ulica where name like ?"});
    query.setParam(0, QStringLiteral("ленина%"));
    query.Open();
    EXPECT_EQ(query.FieldByName("NAME")->AsString(), "ЛЕНИНА УЛ.");
}

} // namespace
