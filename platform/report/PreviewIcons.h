#pragma once

#include <QIcon>

namespace report {

// Simple drawn icons for the preview's toolbar where the style offers none.
namespace PreviewIcons {
QIcon print();
QIcon find();
QIcon wholePage();
QIcon pageWidth();
QIcon actualSize();
QIcon twoPages();
} // namespace PreviewIcons

} // namespace report
