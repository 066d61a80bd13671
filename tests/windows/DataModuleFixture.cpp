/*
 * Sets up the surroundings of the data module for a test and takes them down again. The
 * constructor writes two tables and an alias file into its own folder, names that file in an
 * environment variable and only then creates the module. The destructor undoes these steps in
 * reverse and puts the variable back.
 */
#include "DataModuleFixture.h"

#include "DataModule.h"
#include "Globals.h"
#include "TelTable.h"

#include <QFile>
#include <stdexcept>

namespace kvtest {

namespace {

const char* const configVariable = "KVARSEL_ENGINE_CONFIG";

void writeAliasTable(const QString& path, const QString& folder) {
    QFile ini(path);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error("cannot write the alias table");
    ini.write("[STANDARD1]\npath=" + folder.toUtf8() + "\n");
}

} // namespace

// The old value is read in the initializer list, before the body overwrites the variable.
DataModuleFixture::DataModuleFixture() : previousConfig_(qgetenv(configVariable)) {
    folder_.writeTable(QStringLiteral("ulica"), {{"N_UL", 'N', 5}, {"NAME", 'C', 40}},
                       {{0, QString()}, {1, QStringLiteral("ЛЕСНАЯ")}});
    // Regions out of name order; ЛЕСНАЯ has two districts, and ГОРНАЯ shares its code; ОЗЁРНАЯ's
    // code starts with БОРОВАЯ's.
    folder_.writeTable(QStringLiteral("kod_vrm"), dbfgen::kodVrmFields(),
                       {
                           {"ЛЕСНАЯ", "СЕВЕРНЫЙ", "0612", "12", "2-11-11"},
                           {"БОРОВАЯ", "ЦЕНТРАЛЬНЫЙ", "0613", "20", "3-22-22"},
                           {"ЛЕСНАЯ", "ЮЖНЫЙ", "0612", "15", "2-33-33"},
                           {"ОЗЁРНАЯ", "ЗАРЕЧНЫЙ", "06130", "30", "4-44-44"},
                           {"ГОРНАЯ", "ВЕРХНИЙ", "0612", "40", "5-55-55"},
                       });
    const QString config = folder_.path() + QStringLiteral("/engine.ini");
    writeAliasTable(config, folder_.path());
    qputenv(configVariable, config.toUtf8());
    dataModule_ = std::make_unique<TDM1>();
    DM1 = dataModule_.get();
}

DataModuleFixture::~DataModuleFixture() {
    // The global is cleared first, so that it never points at a destroyed module. The tables
    // outlast the module, since folder_ is destroyed after this body.
    DM1 = nullptr;
    dataModule_.reset();
    // A null value means the variable was unset, which differs from set but empty.
    if (previousConfig_.isNull())
        qunsetenv(configVariable);
    else
        qputenv(configVariable, previousConfig_);
}

} // namespace kvtest
