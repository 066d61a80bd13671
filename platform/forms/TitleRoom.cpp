/*
 * Keeps a window laid out by a grid wide enough for its title by adding an empty bottom row of the
 * estimated width; the title is read once, so it must be set beforehand.
 */
#include "TitleRoom.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QWidget>

namespace forms {
namespace {

constexpr int titleBarButtons = 4; // the window's icon, minimise, maximise, close
constexpr int titleBarButtonWidth = 24;

} // namespace

int titleRoomWidth(const QString& title) {
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
    // A title 200 pixels wide gives 200 + 50 + 4 * 24 = 346.
    return titleWidth + titleWidth / 4 + titleBarButtons * titleBarButtonWidth;
}

void makeRoomForTitle(QWidget& window) {
    auto* grid = qobject_cast<QGridLayout*>(window.layout());
    if (!grid)
        return;
    grid->addItem(
        new QSpacerItem(titleRoomWidth(window.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
        grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace forms
