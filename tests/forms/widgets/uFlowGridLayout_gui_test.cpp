// The wrapping button grid: as many columns as the items' minimum widths allow (each column as wide
// as its widest item), never more than asked for, one at the least; order kept row by row; hidden
// items take no cell; the height follows the rows.
#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

#include "WidgetInput.h"
#include "uFlowGridLayout.h"

using namespace lw;
using namespace lw::test;

namespace {

class FlowGrid : public ::testing::Test, public TAppFirst {};

// Items of the given minimum widths, 20 high, in a grid of at most MaxColumns with spacing 2.
struct TGrid {
    QWidget Host;
    TFlowGridLayout* Layout;
    std::vector<QWidget*> Items;
    TGrid(int MaxColumns, std::vector<int> Widths) : Layout(new TFlowGridLayout(MaxColumns, &Host)) {
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->setSpacing(2);
        for (int w : Widths) {
            auto* i = new QWidget(&Host);
            i->setMinimumSize(w, 20);
            Layout->addWidget(i);
            Items.push_back(i);
        }
    }
    void Place(int Width) {
        Host.resize(Width, Layout->heightForWidth(Width));
        Layout->setGeometry(QRect(0, 0, Width, Layout->heightForWidth(Width)));
    }
};

TEST_F(FlowGrid, ColumnsFollowTheWidthAndEachColumnTakesItsWidestItem) {
    // Four items: 40, 50, 70, 60 wide. Four columns need 226; three need the widest of columns
    // (40,60), 50, 70 = 60 + 50 + 70 + 4 = 184; two need (40,70) + (50,60) = 70 + 60 + 2 = 132.
    struct TCase {
        int Width, Columns;
    } cases[] = {{400, 4}, {226, 4}, {225, 3}, {184, 3}, {183, 2}, {132, 2}, {131, 1}, {10, 1}};
    TGrid g(4, {40, 50, 70, 60});
    for (const TCase& c : cases)
        EXPECT_EQ(g.Layout->ColumnsFor(c.Width), c.Columns) << "width " << c.Width;
    EXPECT_EQ(g.Layout->minimumSize().width(), 70);
    EXPECT_EQ(TGrid(2, {40, 50, 70, 60}).Layout->ColumnsFor(1000), 2) << "never more than asked for";
}

TEST_F(FlowGrid, ItemsKeepTheirOrderRowByRowAndNoneIsNarrowerThanItsMinimum) {
    TGrid g(4, {40, 50, 70, 60, 30});
    g.Place(184); // three columns: 40 50 70 / 60 30
    const auto at = [&](int i) { return g.Items[size_t(i)]->geometry(); };
    EXPECT_EQ(at(0).top(), at(2).top());
    EXPECT_LT(at(0).left(), at(1).left());
    EXPECT_LT(at(1).left(), at(2).left());
    EXPECT_EQ(at(3).left(), at(0).left());
    EXPECT_GT(at(3).top(), at(0).bottom());
    EXPECT_EQ(at(4).left(), at(1).left());
    for (size_t i = 0; i < g.Items.size(); ++i) {
        EXPECT_GE(g.Items[i]->width(), g.Items[i]->minimumWidth()) << i;
        EXPECT_LE(g.Items[i]->geometry().right(), 183) << i;
    }
    EXPECT_EQ(g.Layout->heightForWidth(184), 42);
    EXPECT_EQ(g.Layout->heightForWidth(60), 5 * 20 + 4 * 2) << "one column at the least";

    // A hidden item takes no cell: the next one moves up into its place.
    g.Items[1]->hide();
    g.Place(184);
    EXPECT_EQ(g.Items[3]->geometry().top(), g.Items[0]->geometry().top()) << "the fourth item moved up a row";
}

} // namespace
