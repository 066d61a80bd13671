#include "Program.h"

#include "About.h"
#include "DataModule.h"
#include "Exit.h"
#include "Globals.h"
#include "Help.h"
#include "Kodyi.h"
#include "Main.h"

Program::Program()
    : form1_(Form1), aboutBox_(AboutBox), dm1_(DM1), help1_(Help1), form3_(Form3), form2_(Form2) {
    // Nothing created before the data module used it; the windows' data-aware controls are bound
    // to it before the event loop runs.
    form1_->bindDataModule(*dm1_);
    form3_->bindDataModule(*dm1_);
}

Program::~Program() = default;
