// Control helpers on real Qt widgets (offscreen platform).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "QtTestApp.h"
#include "uControlUtils.h"

using namespace lw;

namespace {
// SetUp runs before the body of a test, so test::QtApp() has been called before the first widget
// is built. Qt needs its application object to exist before a QWidget is constructed.
class ControlUtils : public ::testing::Test {
protected:
    void SetUp() override { test::QtApp(); }
};

// Counts the emissions of a signal.
struct Spy {
    int n = 0;
    // The lambda takes no arguments, so it fits a signal of whatever signature. It captures this
    // and the connection has no receiver object, so it isn't cut when the Spy dies: a Spy must
    // stay where it was built and outlive the emissions it counts.
    template <class O, class S> Spy(O* o, S s) {
        QObject::connect(o, s, [this] { ++n; });
    }
    int count() const { return n; }
    void clear() { n = 0; }
};

// An image with an alpha channel, so the scaling tests can tell a transparent margin from the
// picture. fill is needed because QImage leaves new pixels uninitialised.
QImage Solid(int w, int h, QColor c) {
    QImage i(w, h, QImage::Format_ARGB32);
    i.fill(c);
    return i;
}
} // namespace

TEST_F(ControlUtils, FindingAncestors) {
    QWidget form;
    auto* direct = new QPushButton(&form);
    auto* panel = new QWidget(&form);
    auto* inPanel = new QPushButton(panel);
    EXPECT_EQ(FindParentForm(direct), nullptr); // the direct parent never counts
    EXPECT_EQ(FindParentForm(inPanel), &form);

    auto* tabs = new QTabWidget(&form);
    auto* page = new QWidget;
    // addTab puts the page into the tab widget's inner stack, so the tab widget is not the page's
    // direct parent. The search from the button has to climb past the category panel, the page and
    // that stack.
    tabs->addTab(page, "P");
    auto* cat = new TCategoryPanel("C", page);
    auto* deep = new QPushButton(cat->Content());
    EXPECT_EQ(FindParentPageControl(deep), tabs);
    EXPECT_EQ(FindParentCategoryPanel(deep), cat);
    EXPECT_EQ(FindParentCategoryPanel(inPanel), nullptr);
}

TEST_F(ControlUtils, CyclingTranslatingAndSearchingCombos) {
    QComboBox combo;
    combo.addItems({"Alpha", "Beta", "Gamma"});
    Spy changed(&combo, &QComboBox::currentIndexChanged);
    struct Case {
        int from;
        bool backward;
        int to;
    };
    // With three items both ends wrap: forward from 2 gives 0, backward from 0 gives 2. Setting
    // the start index may itself emit, so the counter is cleared after it and before the cycle.
    for (auto c : {Case{2, false, 0}, Case{0, true, 2}, Case{1, false, 2}, Case{1, true, 0}}) {
        combo.setCurrentIndex(c.from);
        changed.clear();
        CycleComboItem(&combo, c.backward);
        EXPECT_EQ(combo.currentIndex(), c.to);
        EXPECT_EQ(changed.count(), 1) << "exactly one change event";
    }
    QComboBox one;
    one.addItem("Only");
    Spy oneChanged(&one, &QComboBox::currentIndexChanged);
    // With a single item the cycle ends on the index it began with. Qt emits no
    // currentIndexChanged for an unchanged index, yet one emission is expected here too.
    CycleComboItem(&one, false);
    EXPECT_EQ(one.currentIndex(), 0);
    EXPECT_EQ(oneChanged.count(), 1);

    combo.setCurrentIndex(1);
    changed.clear();
    // New texts must not look like a choice by the user: the index stays 1 and no change is
    // signalled, which emptying and refilling the box would not give.
    TranslateComboItems(&combo, {"A much longer first text", "A much longer second text", "Third"},
                        "Pick one");
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(combo.itemText(0), "A much longer first text");
    EXPECT_EQ(combo.toolTip(), "Pick one");

    EXPECT_EQ(IndexOfCaption(&combo, "A much longer first text"), 0);
    // The item reads "Third", so the comparison is case-sensitive and a miss gives -1.
    EXPECT_EQ(IndexOfCaption(&combo, "third"), -1);
    EXPECT_EQ(GetComboText(&combo), "A much longer second text");
    combo.setCurrentIndex(-1);
    EXPECT_EQ(GetComboText(&combo), "");
}

TEST_F(ControlUtils, CentringInACollapsedCategoryPanelKeepsItCollapsed) {
    TCategoryPanel panel("Cat");
    panel.resize(200, 120);
    auto* host = new QWidget(panel.Content());
    host->resize(100, 60);
    auto* pic = new QLabel(host);
    pic->setGeometry(0, 0, 40, 20);
    panel.SetCollapsed(true);
    // Centred in the 100 x 60 host: (100 - 40) / 2 = 30 and (60 - 20) / 2 = 20. The panel must be
    // found collapsed again afterwards.
    CenterControlInParent(pic, false);
    EXPECT_TRUE(panel.Collapsed());
    EXPECT_EQ(pic->geometry(), QRect(30, 20, 40, 20));

    // Too wide: one pixel in, shrunk with its aspect kept.
    pic->setGeometry(0, 0, 200, 50);
    // The width comes down from 200 to 96, so the height becomes 50 * 96 / 200 = 24. The expected
    // top is 0, not the 18 that centring 24 in 60 would give.
    CenterControlInParent(pic, true);
    EXPECT_EQ(pic->geometry(), QRect(1, 0, 96, 24));

    // A parent of width 0: nothing moves, the panel is collapsed again.
    host->resize(0, 60);
    pic->setGeometry(5, 5, 40, 20);
    CenterControlInParent(pic, false);
    EXPECT_EQ(pic->geometry(), QRect(5, 5, 40, 20));
    EXPECT_TRUE(panel.Collapsed());
}

TEST_F(ControlUtils, EnablingPassesDownButLeavesTheControl) {
    QWidget root;
    auto* group = new QWidget(&root);
    auto* inner = new QPushButton(group);
    auto* leaf = new QPushButton(&root);
    SetChildrenEnabled(&root, false);
    EXPECT_TRUE(root.isEnabled());
    EXPECT_FALSE(leaf->isEnabled());
    // isEnabledTo(group) leaves the group's own state out, so false means the button itself was
    // disabled. isEnabled() could not tell that from a state inherited from the group, and
    // enabling has to reach the button as well.
    EXPECT_FALSE(inner->isEnabledTo(group)); // passed down by the group
    SetChildrenEnabled(&root, true);
    EXPECT_TRUE(inner->isEnabled());
}

TEST_F(ControlUtils, BarsSlidersAndSwitches) {
    QProgressBar bar;
    bar.setRange(0, 200);
    Spy progressed(&bar, &QProgressBar::valueChanged);
    bar.setValue(0);
    progressed.clear();
    RefreshProgressBar(&bar); // at 0: nothing
    EXPECT_EQ(progressed.count(), 0);
    SetProgressFraction(&bar, 0.25);
    EXPECT_EQ(bar.value(), 50);

    QSlider slider;
    slider.setRange(0, 10);
    SetTrackBarFraction(&slider, 0.25); // 2.5 -> 2 (half to even)
    EXPECT_EQ(slider.value(), 2);
    // The slider holds whole steps, so the fraction does not survive the round trip: 0.25 was
    // stored as 2 of 10 and reads back as 0.2.
    EXPECT_FLOAT_EQ(GetTrackBarFraction(&slider), 0.2f);
    slider.setRange(0, 0);
    EXPECT_EQ(GetTrackBarFraction(&slider), 0.0f) << "no division by zero";

    QPushButton box;
    box.setCheckable(true);
    Spy clicked(&box, &QPushButton::clicked);
    SetCheckedAndClick(&box, true);
    EXPECT_TRUE(IsSwitchOn(&box));
    // The counter is not cleared between the two calls, so 2 is their total. The switch was
    // already on for the second one.
    SetCheckedAndClick(&box, true); // unchanged still clicks
    EXPECT_EQ(clicked.count(), 2);
}

TEST_F(ControlUtils, WheelStepsFollowTheDPI) {
    QScrollArea area;
    auto* big = new QWidget;
    big->resize(100, 5000);
    area.setWidget(big);
    area.resize(100, 100);
    area.show();
    QScrollBar* v = area.verticalScrollBar();
    v->setSingleStep(10);
    struct Case {
        int dpi, lines, expected;
    };
    // Lines grow with the DPI over 96: 3 * 144 / 96 = 4.5 gives 4, and 1 * 120 / 96 = 1.25 gives
    // 1. One line moves the bar by its single step of 10. Starting at 1000 in a 5000 px high
    // content leaves room both ways, so neither end clamps the result.
    for (auto c : {Case{144, 3, 4}, Case{96, 3, 3}, Case{120, 1, 1}}) {
        v->setValue(1000);
        EXPECT_EQ(ScrollBoxMouseWheel(&area, false, -120, c.dpi, c.lines), c.expected);
        EXPECT_EQ(v->value(), 1000 + 10 * c.expected) << c.dpi;
        ScrollBoxMouseWheel(&area, false, 120, c.dpi, c.lines);
        EXPECT_EQ(v->value(), 1000);
    }
    EXPECT_EQ(ScaleByDPI(25, 144), 38); // 37.5 -> 38
    EXPECT_EQ(ScaleByDPI(25, 96), 25);
}

TEST_F(ControlUtils, TabsAndDocking) {
    QTabWidget tabs;
    auto* a = new QWidget;
    auto* b = new QWidget;
    tabs.addTab(a, "A");
    tabs.addTab(b, "B");
    EXPECT_EQ(GetVisibleTabCount(&tabs), 2);
    HideTabsAndSelect(&tabs, 1);
    EXPECT_EQ(GetVisibleTabCount(&tabs), 0);
    EXPECT_EQ(tabs.currentIndex(), 1);

    // This form lives on the stack and becomes a child of a page. It must be declared after the
    // tab widget, so that it is destroyed first and leaves its parent; otherwise the parent would
    // delete it.
    QWidget form;
    DockFormToTab(&form, a);
    EXPECT_EQ(form.parentWidget(), a);
    EXPECT_FALSE(form.isWindow());
    // Docking brought back the tab of page a, which HideTabsAndSelect had hidden.
    EXPECT_EQ(GetVisibleTabCount(&tabs), 1);

    QWidget panel;
    auto* first = new QWidget;
    auto* second = new QWidget;
    // Hidden on purpose, so the check below proves that docking shows the frame. isHidden reads
    // the widget's own flag and works although the panel is never shown.
    first->hide();
    DockFrameToPanel(first, &panel);
    DockFormToPanel(second, &panel);
    EXPECT_FALSE(first->isHidden());
    EXPECT_LT(panel.layout()->indexOf(first), panel.layout()->indexOf(second)); // stacked from the top

    auto* frame = new QWidget;
    frame->hide();
    DockFrameToTab(frame, b, false);
    EXPECT_TRUE(frame->isHidden()) << "visibility unchanged";
    EXPECT_FALSE(tabs.isTabVisible(1));
}

TEST_F(ControlUtils, ImageListsKeepPixelsUpTo150PercentAndStretchAbove) {
    TImageList list;
    list.Images = {Solid(16, 16, Qt::red)};
    // ScaleImageList changes the list it is given, so the cases work on copies and start from the
    // same 16 px picture.
    TImageList same = list;
    ScaleImageList(same, 1.0, false);
    EXPECT_EQ(same.Images[0].size(), QSize(16, 16));

    TImageList kept = list;
    // 16 * 1.25 = 20, and the unscaled picture gets a transparent margin of (20 - 16) / 2 = 2 px.
    ScaleImageList(kept, 1.25, false);
    ASSERT_EQ(kept.Width, 20);
    ASSERT_EQ(kept.Images[0].size(), QSize(20, 20));
    EXPECT_EQ(kept.Images[0].pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(kept.Images[0].pixelColor(2, 2), QColor(Qt::red));   // picture at (2, 2)
    EXPECT_EQ(kept.Images[0].pixelColor(17, 17), QColor(Qt::red)); // ... to (17, 17)
    EXPECT_EQ(kept.Images[0].pixelColor(18, 18).alpha(), 0);

    TImageList stretched = list;
    ScaleImageList(stretched, 2.0, false);
    ASSERT_EQ(stretched.Images[0].size(), QSize(32, 32));
    EXPECT_EQ(stretched.Images[0].pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(stretched.Images[0].pixelColor(31, 31), QColor(Qt::red));

    TImageList forced = list;
    // The last argument forces stretching below the limit: the corner that was transparent at 1.25
    // is now filled.
    ScaleImageList(forced, 1.25, true);
    EXPECT_EQ(forced.Images[0].pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ControlUtils, ButtonGlyphsAreRescaled) {
    QWidget bar;
    auto* speed = new QToolButton(&bar);
    speed->setObjectName("SpeedButton_Brush");
    speed->setIcon(QIcon(QPixmap::fromImage(Solid(16, 16, Qt::blue))));
    speed->setIconSize(QSize(16, 16));
    auto* skipped = new QToolButton(&bar);
    // Despite its name this button is rescaled too: being on the list passed below, its glyph is
    // stretched to the edges instead of kept at 16 px and centred.
    skipped->setObjectName("SpeedButton_Skip");
    skipped->setIcon(QIcon(QPixmap::fromImage(Solid(16, 16, Qt::blue))));
    skipped->setIconSize(QSize(16, 16));
    auto* nested = new QWidget(&bar);
    auto* push = new QPushButton(nested);
    push->setIcon(QIcon(QPixmap::fromImage(Solid(16, 16, Qt::blue))));
    push->setIconSize(QSize(16, 16));
    new QToolButton(&bar); // no glyph: not counted

    // The 2 are the tool buttons with glyphs. The push button inside the nested widget is rescaled
    // but does not add to the result.
    EXPECT_EQ(ScaleButtonGlyphs(&bar, 1.25, {"SpeedButton_Skip"}), 2); // direct children only
    EXPECT_EQ(speed->iconSize(), QSize(20, 20));
    QImage kept = speed->icon().pixmap(QSize(20, 20)).toImage();
    EXPECT_EQ(kept.pixelColor(0, 0).alpha(), 0); // kept and centred
    QImage stretched = skipped->icon().pixmap(QSize(20, 20)).toImage();
    EXPECT_EQ(stretched.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(push->iconSize(), QSize(20, 20)); // the nested one too
}
