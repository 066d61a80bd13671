#pragma once

class QCoreApplication;

namespace forms {

// Qt's own texts (the file and print dialogs, an edit's context menu, the buttons Qt adds) in
// Russian, whatever the system's language, since every text the operator sees is Russian. Reads
// Qt's translation of its base module from Qt's translations folder; without that file the texts
// stay in English and the program runs all the same. The few texts that translation lacks (the
// kinds of entry in the file dialog's list) come from the program itself. The translations live
// as long as `app`.
void installRussianQtTexts(QCoreApplication& app);

} // namespace forms
