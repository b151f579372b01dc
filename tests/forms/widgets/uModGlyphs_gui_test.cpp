// The glyph module's lists and scaling, and the scoped wait cursor.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include <stdexcept>

#include "CursorHandler.h"
#include "QtTestApp.h"
#include "uModGlyphs.h"

namespace lw {
namespace {

// Checks two things: that one glyph module can be rescaled again and again without its sizes
// drifting, and that override cursors unwind like a stack. SizesOf reads three list widths after
// each Init for comparison with the expected pixels. Current reduces Qt's override cursor to a
// plain shape, so that the nested scopes can be checked level by level. The cursor test needs an
// empty override stack at its start and must leave it empty.
struct TSizes {
    int Reg16, Glyphs, G24;
};

TSizes SizesOf(const TModGlyphs& G) {
    return {G.ILGlyphReg16.Width, G.ILGlyphs.Width, G.ILGlyph24.Width};
}

TEST(ModGlyphs, ListsScaleFromTheir96DpiSizesAtEveryInit) {
    test::QtApp();
    TModGlyphs g;
    EXPECT_EQ(g.ICIcons.Items.size(), 36u);
    EXPECT_EQ(g.ICSnapshot.Items.size(), 2u);
    EXPECT_EQ(g.ICManiMenu.Items.size(), 45u);
    EXPECT_EQ(g.ICBrushModes.Items.size(), 11u);
    EXPECT_EQ(g.ICWelcome.Items.size(), 3u);
    EXPECT_NE(g.ICSnapshot.Find("unlinked"), nullptr);
    // This copy keeps its pixels when Init rebuilds the list, so it can serve as the reference for
    // the last check.
    const QImage before = g.ILGlyphs.Images.at(0);
    struct {
        double Scale;
        int S16, S24;
    } cases[] = {{1.0, 16, 24}, {1.5, 24, 36}, {1.5, 24, 36}, {2.0, 32, 48}, {1.25, 20, 30}, {1.0, 16, 24}};
    // The repeated 1.5 and the way back down show that each Init starts from the base size: 24 *
    // 1.5 is 36 both times, where scaling the previous result would give 54.
    for (auto c : cases) {
        SCOPED_TRACE(c.Scale);
        g.Init(c.Scale);
        const TSizes s = SizesOf(g);
        EXPECT_EQ(s.Reg16, c.S16);
        EXPECT_EQ(s.Glyphs, c.S16);
        EXPECT_EQ(s.G24, c.S24);
        ASSERT_FALSE(g.ILGlyph24.Images.empty());
        for (const QImage& img : g.ILGlyph24.Images)
            EXPECT_EQ(img.size(), QSize(c.S24, c.S24));
        EXPECT_EQ(g.ILGlyphs.Images.at(0).height(), c.S16);
    }
    EXPECT_EQ(g.ILGlyphs.Images.at(0), before); // back at 1.0: the very same pictures
}

Qt::CursorShape Current() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::BitmapCursor; // no override: the widgets' own cursors
}

TEST(AutoCursor, NestedScopesAndExceptionsRestoreInReverseOrder) {
    test::QtApp();
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        auto outer = CreateAutoCursor(Qt::CrossCursor);
        EXPECT_EQ(Current(), Qt::CrossCursor);
        {
            auto wait = CreateAutoHourGlass();
            EXPECT_EQ(Current(), Qt::WaitCursor);
            {
                auto inner = CreateAutoHourGlass();
                auto copy = inner; // the last reference restores
                inner.reset();
                EXPECT_EQ(Current(), Qt::WaitCursor);
            }
            EXPECT_EQ(Current(), Qt::WaitCursor);
        }
        EXPECT_EQ(Current(), Qt::CrossCursor);
        try {
            // Unwinding destroys this handle before the catch body is entered, so the cross is
            // back by the next check.
            auto wait = CreateAutoHourGlass();
            throw std::runtime_error("failed load");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(Current(), Qt::CrossCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace lw
