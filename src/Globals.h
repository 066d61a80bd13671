#pragma once

// The program's single instances, one global reference each, created by main() in this order
// and destroyed in reverse. Windows reach each other and the data module only through these.

class TForm1;
class TAboutBox;
class TDM1;
class THelp1;
class TForm3;
class TForm2;

extern TForm1* Form1;
extern TAboutBox* AboutBox;
extern TDM1* DM1;
extern THelp1* Help1;
extern TForm3* Form3;
extern TForm2* Form2;
