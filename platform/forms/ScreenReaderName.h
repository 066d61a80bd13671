#pragma once

namespace forms {

// Screen readers name the application after its accessible object, which Qt names after the
// application name, "TForm1": that name is the main window's WM_CLASS class, by which a second
// start and the desktop entry find the window. The accessible object is named with the
// application title, "Кварсель", instead; the application name and WM_CLASS stay as they are.
void nameTheApplicationForScreenReaders();

} // namespace forms
