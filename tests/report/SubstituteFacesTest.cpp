// The faces that stand in for the program's fonts must draw Cyrillic as the original does. The
// letter that shows a wrong face first is "н": upright and in italic it has a crossbar, where "и"
// has a diagonal; a substitute that draws "н" as "и" (P052 Italic does) makes the title read
// "Тарвиинск".
#include "report/Fonts.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The longest run of ink along one row in the middle third of the letter's height: a crossbar
// spans the letter, a diagonal crosses each row in a short run.
int middleRun(const QFont& font, const QString& letter) {
    QImage image(120, 120, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(20, 90, letter);
    painter.end();
    auto inked = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (inked(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const int third = (bottom - top + 1) / 3;
    int longest = 0;
    for (int y = top + third; y <= bottom - third; ++y)
        for (int x = 0, run = 0; x < image.width(); ++x) {
            run = inked(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    return longest;
}

struct Style {
    const char* name;
    bool italic;
    bool bold;
};

class SubstituteFacesTest : public ::testing::TestWithParam<Style> {
protected:
    static void SetUpTestSuite() { report::installSubstituteFaces(); }
};

TEST_P(SubstituteFacesTest, PalatinoDrawsTheCyrillicEnWithItsCrossbar) {
    QFont font(QStringLiteral("Palatino Linotype"));
    font.setPixelSize(80);
    font.setItalic(GetParam().italic);
    font.setBold(GetParam().bold);
    const int en = middleRun(font, QStringLiteral("н"));
    const int i = middleRun(font, QStringLiteral("и"));
    EXPECT_GE(en, 2 * i) << "н " << en << " px, и " << i << " px";
}

INSTANTIATE_TEST_SUITE_P(Styles, SubstituteFacesTest,
                         ::testing::Values(Style{"upright", false, false}, Style{"bold", false, true},
                                           Style{"italic", true, false}, Style{"boldItalic", true, true}),
                         [](const ::testing::TestParamInfo<Style>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
