#include "Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <fontconfig/fontconfig.h>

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

// Fontconfig's own aliases (fonts-urw-base35) give P052 for every style of Palatino; the rule
// runs after them and puts PT Serif first for the slanted ones only.
constexpr char kSubstituteFaces[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test name="family"><string>Palatino Linotype</string></test>
    <test name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="family" mode="prepend" binding="strong"><string>PT Serif</string></edit>
  </match>
</fontconfig>
)";

} // namespace

void installSubstituteFaces() {
    FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(kSubstituteFaces),
                                   FcTrue);
}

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
