// The image file list: shared thumbnail sizes and the thumbnail column, lazy node initialisation with
// the "No preview" placeholder, name wrapping, the hot row and clicks, and names that are not UTF-8.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <QPainter>

#include "TestSupport.h"
#include "WidgetInput.h"
#include "uFrImageTree.h"

using namespace lw;
using namespace lw::test;

namespace {

TTreeData File(const std::string& path, int index) {
    TTreeData d;
    d.Filename = path;
    d.FIndex = index;
    d.FileSize = 1000 + index;
    d.Image = QImage(10, 10, QImage::Format_ARGB32); // not taken over
    return d;
}

} // namespace

TEST(ImageTree, ThumbnailSizesAreSharedAndSetTheThumbnailColumn) {
    QtApp();
    TFrameImageTree a, b;
    a.Init();
    EXPECT_EQ(TFrameImageTree::ThumbSize(0), 64);
    EXPECT_EQ(TFrameImageTree::ThumbSize(1), 100);
    EXPECT_EQ(TFrameImageTree::ThumbSize(2), 160);
    EXPECT_EQ(a.VST->columnWidth(0), 72);
    EXPECT_EQ(a.VST->columnWidth(1), 196);
    EXPECT_TRUE(a.VST->isHeaderHidden());
    EXPECT_EQ(a.VST->toolTip(), "Right click for options");
    EXPECT_EQ(a.Model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Thumb");

    a.VST->setColumnWidth(0, 50);
    a.SetDPIScale(1); // the same scale: nothing happens
    EXPECT_EQ(a.VST->columnWidth(0), 50);

    // The scale is set directly (Qt lays out at 96 logical pixels per inch).
    a.SetDPIScale(1.5f);
    a.SetThumbSizeIndex(2);
    EXPECT_FLOAT_EQ(a.DPIScale(), 1.5f);
    EXPECT_EQ(TFrameImageTree::ThumbSize(0), 96);
    EXPECT_EQ(TFrameImageTree::ThumbSize(1), 150);
    EXPECT_EQ(TFrameImageTree::ThumbSize(2), 240);
    EXPECT_EQ(a.VST->columnWidth(0), 252);

    // The other list shares the sizes: the scale set last decides them for both.
    b.Init();
    EXPECT_EQ(TFrameImageTree::ThumbSize(2), 160);
    a.SetThumbSizeIndex(1);
    EXPECT_EQ(a.VST->columnWidth(0), 112); // a keeps its scale 1.5, sizes of b: 100 + 12
    b.SetDPIScale(2);
    EXPECT_EQ(TFrameImageTree::ThumbSize(0), 128);
}

TEST(ImageTree, NodesStartWithoutPictureUntilShownThenTheirPlaceholder) {
    QtApp();
    TFrameImageTree t;
    t.Init();
    std::vector<int> initialised;
    int withPicture = 0; // the record as the owner sees it: before the frame's own initialisation
    t.OnInitNode = [&](PTreeData d) {
        withPicture += !d->Image.isNull();
        initialised.push_back(d->FIndex);
    };
    EXPECT_EQ(t.FontSize(0), 10); // no OnGetFontSize
    std::vector<PVirtualNode> nodes;
    for (int i = 0; i < 3; ++i)
        nodes.push_back(t.AddNode(File("/pics/a" + std::to_string(i) + ".png", i)));
    for (PVirtualNode n : nodes) {
        EXPECT_TRUE(n->Data.Image.isNull());
        EXPECT_EQ(n->Data.FileSize, 1000 + n->Data.FIndex);
    }
    EXPECT_TRUE(initialised.empty());
    t.resize(320, 240);
    t.show();
    // The rows are set up as they are first painted: once the window is on the (loaded) screen.
    QElapsedTimer waited;
    waited.start();
    while (initialised.size() < 3 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(initialised, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(withPicture, 0);
    const QImage& img = TFrameImageTree::GetNodeData(nodes[0])->Image;
    EXPECT_EQ(img.size(), QSize(64, 64));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0)); // the placeholder's silver frame
    EXPECT_EQ(nodes[0]->NodeHeight, 68);
    // The view lays its rows out again after the nodes took their heights (a delayed layout).
    waited.restart();
    while (t.VST->visualRect(t.Model->IndexOf(nodes[1])).height() != 68 && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(t.VST->visualRect(t.Model->IndexOf(nodes[1])).height(), 68);

    // Re-initialising gives the placeholder back; nothing for no node.
    nodes[1]->Data.Image = QImage(8, 8, QImage::Format_ARGB32);
    ReinitAndRepaintNode(&t, nodes[1]);
    EXPECT_EQ(nodes[1]->Data.Image.size(), QSize(64, 64));
    ReinitAndRepaintNode(&t, nullptr);
    EXPECT_EQ(initialised.size(), 4u);
}

TEST(ImageTree, NamesWrapOnlyAfterBlanksHyphensAndTabs) {
    QtApp();
    QFont f;
    f.setPixelSize(13);
    // text, maximum width in pixels, whether it wraps
    struct Case {
        const char* text;
        int width;
        bool wraps;
    };
    const Case cases[] = {
        {"short.png", 400, false},
        {"a_very_long_name_without_any_break_character.png", 40, false},
        {"summer sky over the hills.png", 60, true},
        {"rough-paper-grain.jpg", 50, true},
    };
    for (const Case& c : cases) {
        QFont font = f;
        const QString wrapped = FitTextToWidth(c.text, font, c.width);
        EXPECT_TRUE(font.bold());
        const QStringList lines = wrapped.split("\r\n");
        EXPECT_EQ(lines.size() > 1, c.wraps) << c.text << ": " << wrapped.toStdString();
        EXPECT_EQ(lines.join(""), QString(c.text)) << c.text; // nothing lost but the breaks
        for (int i = 0; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(lines[i].endsWith(' ') || lines[i].endsWith('-'))
                << c.text << ": " << wrapped.toStdString();
    }
    // The wrapping itself at a fixed column.
    EXPECT_EQ(WrapText("ab cd ef", "\r\n", " -\t", 3), "ab \r\ncd \r\nef");
    EXPECT_EQ(WrapText("abcdefgh", "\r\n", " -\t", 3), "abcdefgh");
    EXPECT_EQ(WrapText("'a b c' d", "\r\n", " -\t", 2), "'a b c' \r\nd");
}

TEST(ImageTree, HoverMakesTheRowHotAndALeftClickReportsIt) {
    QtApp();
    TFrameImageTree t;
    t.Init();
    int clicks = 0;
    t.OnNodeClick = [&](QObject* s) {
        EXPECT_EQ(s, &t);
        ++clicks;
    };
    t.OnGetFontSize = [](int i) { return i == 0 ? 8 : 11; };
    EXPECT_EQ(t.FontSize(1), 11);
    PVirtualNode a = t.AddNode(File("/pics/one.png", 0));
    PVirtualNode b = t.AddNode(File("/pics/two.png", 1));
    t.resize(320, 240);
    t.show();
    QElapsedTimer waited;
    waited.start();
    while ((!t.VST->viewport()->isVisible() || t.VST->visualRect(t.Model->IndexOf(b, 1)).height() <= 0) &&
           waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QWidget* vp = t.VST->viewport();
    const QRect rb = t.VST->visualRect(t.Model->IndexOf(b, 1));
    Move(vp, rb.center());
    EXPECT_EQ(t.HotNode(), b);
    Click(vp, rb.center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(t.ClickedNode(), b);
    EXPECT_EQ(TFrameImageTree::GetNodeData(t.ClickedNode())->FIndex, 1);
    Move(vp, t.VST->visualRect(t.Model->IndexOf(a, 0)).center());
    EXPECT_EQ(t.HotNode(), a);
    Leave(t.VST);
    EXPECT_EQ(t.HotNode(), nullptr);
}

TEST(ImageTree, NamesThatAreNotUtf8ShowReplacementCharactersAndKeepTheirBytes) {
    QtApp();
    TFrameImageTree t;
    t.Init();
    const std::string raw = std::string("/pics/caf\xe9/bl\xff"
                                        "ck.png");
    PVirtualNode n = t.AddNode(File(raw, 0));
    const QModelIndex i = t.Model->IndexOf(n, 1);
    EXPECT_EQ(t.Model->data(i, Qt::DisplayRole).toString(), QString::fromUtf8("bl\xef\xbf\xbd"
                                                                              "ck.png"));
    EXPECT_EQ(t.Model->data(i, Qt::AccessibleTextRole).toString(),
              QString::fromUtf8("bl\xef\xbf\xbd"
                                "ck.png, /pics/caf\xef\xbf\xbd"));
    EXPECT_EQ(n->Data.Filename, raw); // the owner opens the file by these bytes
    // The list is found by a screen reader with its rows.
    t.show();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(t.VST);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), "Image files");
}

// Clearing right after the rows were first painted: the relayout each first paint queued for its
// node finds the node gone and does nothing; new rows are painted and laid out as usual.
TEST(ImageTree, ClearDropsTheRowsAndTheWorkQueuedForThem) {
    QtApp();
    TFrameImageTree t;
    t.Init();
    for (int i = 0; i < 3; ++i)
        t.AddNode(File("/pics/a" + std::to_string(i) + ".png", i));
    t.resize(320, 240);
    // Painting the view initialises the rows and queues their relayout; nothing has run it yet.
    QImage canvas(320, 240, QImage::Format_ARGB32);
    t.VST->viewport()->resize(320, 240);
    t.VST->viewport()->render(&canvas);
    t.Clear();
    EXPECT_EQ(t.Model->TopLevelCount(), 0);
    EXPECT_EQ(t.HotNode(), nullptr);
    QCoreApplication::processEvents();
    PVirtualNode n = t.AddNode(File("/pics/b.png", 7));
    t.VST->viewport()->render(&canvas);
    QCoreApplication::processEvents();
    EXPECT_TRUE(n->Initialized);
    EXPECT_EQ(t.Model->TopLevelCount(), 1);
}
