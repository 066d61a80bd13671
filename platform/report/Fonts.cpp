#include "Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>

namespace report {

QString resolvedFamily(const TextFont& font) {
    if (QFontDatabase::hasFamily(font.family)) {
        return font.family;
    }
    for (const QString& fallback : font.fallbackFamilies) {
        if (QFontDatabase::hasFamily(fallback)) {
            return fallback;
        }
    }
    return font.family;
}

QFont deviceFont(const TextFont& font, const QPaintDevice* device) {
    QFont qfont;
    qfont.setFamilies(QStringList{resolvedFamily(font)} + font.fallbackFamilies);
    qfont.setPointSizeF(font.pointSize * 96.0 / device->logicalDpiY());
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

double lineWidth(const TextFont& font, QStringView line) {
    static const QImage unitDevice(1, 1, QImage::Format_RGB32);
    const QFontMetricsF metrics(deviceFont(font, &unitDevice), &unitDevice);
    return metrics.horizontalAdvance(line.toString());
}

} // namespace report
