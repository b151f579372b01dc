// The styled top-level window's caption buttons: maximise and restore by the button and by a double
// click on the caption (glyph, frame and size box follow), and the glyphs dimmed while inactive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSizeGrip>
#include <QTest>

#include "QtTestApp.h"
#include "uSCForm.h"

namespace lw {
namespace {

void Events() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

TEST(SCForm, CaptionDoubleClickRestoresAMaximisedWindowAndTheGlyphsFollow) {
    test::QtApp();
    TSCForm f;
    f.SetUseResizeBox(true);
    f.resize(400, 300);
    f.show();
    Events();
    EXPECT_EQ(f.MaxButton()->Glyph(), TCaptionGlyph::cgMaximize);
    EXPECT_EQ(f.MaxButton()->width(), 45);
    f.MaxButton()->click();
    Events();
    EXPECT_TRUE(f.isMaximized());
    EXPECT_EQ(f.MaxButton()->Glyph(), TCaptionGlyph::cgRestore);
    EXPECT_FALSE(f.BorderFramed());
    EXPECT_FALSE(f.SizeBox()->isVisible());
    QTest::mouseDClick(f.LabelCaption(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    Events();
    EXPECT_FALSE(f.isMaximized());
    EXPECT_EQ(f.MaxButton()->Glyph(), TCaptionGlyph::cgMaximize);
    EXPECT_TRUE(f.BorderFramed());
    EXPECT_TRUE(f.SizeBox()->isVisible());
    QTest::mouseDClick(f.LabelCaption(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    Events();
    EXPECT_TRUE(f.isMaximized());
}

TEST(SCForm, InactiveWindowDimsBothCaptionGlyphs) {
    test::QtApp();
    TSCForm f;
    f.ChangeActive(false);
    EXPECT_EQ(f.MinButton()->GlyphAlpha(), 120);
    EXPECT_EQ(f.MaxButton()->GlyphAlpha(), 120);
    f.ChangeActive(true);
    EXPECT_EQ(f.MinButton()->GlyphAlpha(), 190);
    EXPECT_EQ(f.MaxButton()->GlyphAlpha(), 190);
    // A real change of the active state reaches them the same way.
    QEvent e(QEvent::ActivationChange);
    QApplication::sendEvent(&f, &e);
    EXPECT_EQ(f.MinButton()->GlyphAlpha(), f.isActiveWindow() ? 190 : 120);
}

} // namespace
} // namespace lw
