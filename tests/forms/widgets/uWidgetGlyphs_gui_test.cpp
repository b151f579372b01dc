// The zoom read-out's magnifier is drawn, not taken from a font (without an emoji font the character
// shows as a box): the rich text carries the drawn picture in place of the character, escapes the
// rest, and a label paints the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include "QtTestApp.h"
#include "uWidgetGlyphs.h"

namespace lw {
namespace {

TEST(WidgetGlyphs, TheZoomReadOutsMagnifierIsDrawnInTheLabel) {
    test::QtApp();
    const QString mark = QString::fromUtf8(ZoomMark);
    const QString rich = GlyphRichText(mark + " 2.5x <b>", 16, Qt::white);
    EXPECT_FALSE(rich.contains(mark));
    EXPECT_TRUE(rich.contains("<img src=\"data:image/png;base64,"));
    EXPECT_TRUE(rich.contains(" 2.5x &lt;b&gt;"));
    EXPECT_EQ(GlyphRichText("a < b", 16, Qt::white), "a &lt; b") << "text without the mark is only escaped";

    // The picture shows: light pixels at the left of a dark label, where the text has none.
    QLabel label;
    label.setStyleSheet("QLabel { background: black; color: black; }");
    label.setTextFormat(Qt::RichText);
    label.setText(GlyphRichText(mark + " 2.5x", 16, Qt::white));
    label.adjustSize();
    const QImage shot = label.grab().toImage();
    int light = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < std::min(shot.width(), 20); ++x)
            if (qGray(shot.pixel(x, y)) > 128) ++light;
    EXPECT_GT(light, 10);

    // The glyph itself: a ring and a handle, nothing in the far top-right corner.
    const QImage g = DrawGlyph(TGlyphRole::grMagnifier, QSize(32, 32), Qt::white);
    EXPECT_GT(qAlpha(g.pixel(22, 22)) + qAlpha(g.pixel(26, 26)), 0);
    EXPECT_EQ(qAlpha(g.pixel(31, 0)), 0);
}

} // namespace
} // namespace lw
