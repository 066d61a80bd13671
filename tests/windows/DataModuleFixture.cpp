#include "DataModuleFixture.h"

#include "DataModule.h"
#include "Globals.h"

namespace kvtest {

DataModuleFixture::DataModuleFixture() {
    folder_.writeTable(QStringLiteral("ulica"), {{"N_UL", 'N', 5}, {"NAME", 'C', 40}},
                       {{0, QString()}, {1, QStringLiteral("ЛЕСНАЯ")}});
    // Regions out of name order; ЛЕСНАЯ has two districts, and ГОРНАЯ shares its code; ОЗЁРНАЯ's
    // code starts with БОРОВАЯ's.
    folder_.writeKodVrm({
        {"ЛЕСНАЯ", "СЕВЕРНЫЙ", "0612", "12", "2-11-11"},
        {"БОРОВАЯ", "ЦЕНТРАЛЬНЫЙ", "0613", "20", "3-22-22"},
        {"ЛЕСНАЯ", "ЮЖНЫЙ", "0612", "15", "2-33-33"},
        {"ОЗЁРНАЯ", "ЗАРЕЧНЫЙ", "06130", "30", "4-44-44"},
        {"ГОРНАЯ", "ВЕРХНИЙ", "0612", "40", "5-55-55"},
    });
    folder_.useAsStandard();
    dataModule_ = std::make_unique<TDM1>();
    DM1 = dataModule_.get();
}

DataModuleFixture::~DataModuleFixture() {
    DM1 = nullptr;
    dataModule_.reset();
}

} // namespace kvtest
