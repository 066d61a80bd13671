/*
 * Turns a template's font description into an installed Qt font and measures text with it, so that
 * layout and drawing share one choice of family and size.
 */
#include "Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>

namespace report {

namespace {

QString findInstalledFamily(const TextFont& font) {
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

} // namespace

// The installed fonts are looked up once for each family: every memo of every page drawn asks.
QString resolvedFamily(const TextFont& font) {
    // The cache lives as long as the program and has no lock; a font installed after the first
    // lookup of its key is not noticed.
    static QHash<QStringList, QString> resolved;
    const QStringList key = QStringList{font.family} + font.fallbackFamilies;
    const auto found = resolved.constFind(key);
    if (found != resolved.constEnd()) {
        return *found;
    }
    return *resolved.insert(key, findInstalledFamily(font));
}

QFont deviceFont(const TextFont& font, const QPaintDevice* device) {
    QFont qfont;
    qfont.setFamilies(QStringList{resolvedFamily(font)} + font.fallbackFamilies);
    // A 12-point font stays 12 at 96 dpi and becomes 1.92 at 600 dpi; both come to 16 units high
    // in device coordinates.
    qfont.setPointSizeF(font.pointSize * 96.0 / device->logicalDpiY());
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

double lineWidth(const TextFont& font, QStringView line) {
    // The one-pixel image is never drawn on; it only supplies a resolution, which deviceFont()
    // divides out again.
    static const QImage unitDevice(1, 1, QImage::Format_RGB32);
    const QFontMetricsF metrics(deviceFont(font, &unitDevice), &unitDevice);
    return metrics.horizontalAdvance(line.toString());
}

} // namespace report
