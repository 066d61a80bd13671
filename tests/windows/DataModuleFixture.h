#pragma once

#include "TestDirectory.h"

#include <memory>

class TDM1;

namespace kvtest {

// A directory of a few streets and dialing codes, the engine's alias STANDARD1 pointing at it,
// and the program's data module created over it and published as DM1, as at start-up.
class DataModuleFixture {
public:
    DataModuleFixture();
    ~DataModuleFixture();
    DataModuleFixture(const DataModuleFixture&) = delete;
    DataModuleFixture& operator=(const DataModuleFixture&) = delete;

    TestDirectory& folder() { return folder_; }
    TDM1& dataModule() { return *dataModule_; }

private:
    TestDirectory folder_;
    std::unique_ptr<TDM1> dataModule_;
};

} // namespace kvtest
