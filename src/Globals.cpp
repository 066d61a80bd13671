/*
 * Defines the shared window and data module pointers, null until assigned.
 */
#include "Globals.h"

TForm1* Form1 = nullptr;
TAboutBox* AboutBox = nullptr;
TDM1* DM1 = nullptr;
THelp1* Help1 = nullptr;
TForm3* Form3 = nullptr;
TForm2* Form2 = nullptr;
