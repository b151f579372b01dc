// The collapsible section: rolling up hides the client and reports once per change; the user level
// shows exactly the sections whose tag lies in 0..level.
#include <gtest/gtest.h>

#include <QToolButton>

#include "WidgetInput.h"
#include "uExPanel.h"

using namespace lw;
using namespace lw::test;

namespace {

// Works real panels through the caption button and the static SetUserLevel, then reads the outcome
// from Qt's own visibility. That needs the panel or its root shown first, since isVisible is false
// for a child of a hidden parent.
class ExPanel : public ::testing::Test, public TAppFirst {};

TEST_F(ExPanel, CaptionClickRollsUpAndDownReportingEachChange) {
    TExPanel p("Size");
    p.show();
    int events = 0;
    bool last = false;
    p.OnRollUp = [&](TExPanel* s) {
        ++events;
        last = s->RolledUp();
    };
    EXPECT_EQ(p.CaptionButton()->accessibleName(), "Size");
    EXPECT_TRUE(p.Client()->isVisible());
    p.CaptionButton()->click();
    EXPECT_TRUE(p.RolledUp());
    EXPECT_FALSE(p.Client()->isVisible());
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(last);
    p.SetRolledUp(true); // no change, no event
    EXPECT_EQ(events, 1);
    p.CaptionButton()->click();
    EXPECT_FALSE(p.RolledUp());
    EXPECT_TRUE(p.Client()->isVisible());
    EXPECT_EQ(events, 2);
}

TEST_F(ExPanel, UserLevelShowsTagsFromZeroToLevel) {
    QWidget root;
    // 0, 1 and 3 leave a gap at 2, and -1 lies below the range, so that panel has to stay hidden
    // at each level tried.
    const int tags[] = {0, 1, 3, -1};
    std::vector<TExPanel*> panels;
    for (int t : tags) {
        // The root owns the panels and deletes them; the vector only borrows the pointers.
        panels.push_back(new TExPanel(QString::number(t), &root));
        panels.back()->SetTag(t);
    }
    root.show();
    struct Case {
        int Level;
        bool Shown[4];
    };
    // The levels rise, so each later pass must show a panel that the pass before had hidden.
    const Case cases[] = {{0, {true, false, false, false}},
                          {1, {true, true, false, false}},
                          {3, {true, true, true, false}}};
    for (const Case& c : cases) {
        TExPanel::SetUserLevel(&root, c.Level);
        for (size_t i = 0; i < panels.size(); ++i)
            EXPECT_EQ(panels[i]->isVisible(), c.Shown[i]) << "level " << c.Level << " tag " << tags[i];
    }
}

} // namespace
