// The three panel building blocks in one window, as a panel would show them: the tuft-shape curve
// with a node dragged up, a dropped PNG with transparency over the checkerboard, and a list of five
// files of which two have thumbnails. The window is saved as build/artifacts/widgets_building_blocks.png
// (with "_x<scale>" added under QT_SCALE_FACTOR) to be looked at.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "WidgetInput.h"
#include "uEditGraph32.h"
#include "uFormUtils.h"
#include "uFrImageTree.h"
#include "uFrameImageLoader.h"
#include "uImageCodecs.h"
#include "uPrompter.h"

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;

namespace {

// The frame's drop handler in reach (an event sent from outside a drag is not delivered as a drop).
struct TDropLoader : TFrameImageLoader {
    using TFrameImageLoader::dropEvent;
};

fs::path ArtifactFolder() {
    std::error_code ec;
    auto dir = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "artifacts";
    fs::create_directories(dir, ec);
    return dir;
}

// A disc of colour fading to transparent at its rim.
TBitmap32 AlphaDisc(int size) {
    TBitmap32 b;
    b.SetSize(size, size, 0);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c) / c;
            if (d >= 1) continue;
            const uint32_t a = uint32_t(std::lround(255 * (1 - d * d)));
            const uint32_t r = uint32_t(40 + 200 * x / size), g = uint32_t(90 + 100 * y / size), bl = 200;
            b.At(x, y) = (a << 24) | (r << 16) | (g << 8) | bl;
        }
    return b;
}

QImage Thumb(int size, QColor a, QColor b) {
    QImage img(size, size, QImage::Format_ARGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 255, 255, 160));
    for (int i = 0; i < size; i += 8)
        p.drawLine(0, i, size, i + size / 3);
    return img;
}

} // namespace

TEST(PanelBuildingBlocks, WindowWithTheThreeWidgets) {
    QtApp();
    TScriptedPrompter prompts;
    TScopedPrompter scope(prompts);
    const fs::path dir = TempHome() / "blocks";
    fs::create_directories(dir);

    QWidget window;
    window.setWindowTitle("Panel building blocks");
    auto* grid = new QGridLayout(&window);

    auto* graph = new TEditGraph32(&window);
    graph->SetCaption("Tuft Shape");
    graph->SetCurveColor(0xFFC0C0C0);
    graph->SetFillcolor(0xFF808080);
    graph->SetNodeColor(0xFF000000);
    graph->SetFillUpper(true);
    graph->SetDragNode(true);
    graph->SetDragNodeYOnly(true);
    graph->setFixedSize(188, 53);
    grid->addWidget(new QLabel("Curve editor"), 0, 0);
    grid->addWidget(graph, 1, 0, Qt::AlignTop);

    auto* loader = new TDropLoader();
    loader->setParent(&window);
    loader->setFixedSize(168, 124);
    grid->addWidget(new QLabel("Image loader"), 2, 0);
    grid->addWidget(loader, 3, 0, Qt::AlignTop);

    auto* tree = new TFrameImageTree(&window);
    tree->setFixedSize(340, 330);
    tree->Init();
    grid->addWidget(new QLabel("Image files"), 0, 1);
    grid->addWidget(tree, 1, 1, 3, 1);
    const char* files[] = {"/home/ana/Pictures/Studies/summer sky over the hills.png",
                           "/home/ana/Pictures/Studies/rough-paper-grain.jpg",
                           "/home/ana/Pictures/Reference/portrait_sketch_with_a_very_long_name.png",
                           "/home/ana/Pictures/harbour.bmp", "/tmp/inbox/notes.jpg"};
    std::vector<PVirtualNode> nodes;
    for (int i = 0; i < 5; ++i) {
        TTreeData d;
        d.Filename = files[i];
        d.FIndex = i;
        nodes.push_back(tree->AddNode(d));
    }

    window.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    // Drag the third node of the curve up.
    graph->PaintBitmap();
    const qreal r = graph->devicePixelRatioF();
    const QPoint n2(int(graph->Nodes[2].DisplayCoord.x() / r), int(graph->Nodes[2].DisplayCoord.y() / r));
    Move(graph, n2);
    Press(graph, n2);
    for (int dy = 2; dy <= 16; dy += 2)
        Move(graph, n2 - QPoint(0, dy));
    Release(graph, n2 - QPoint(0, 16));
    EXPECT_EQ(graph->SelectedNodeIndex, 2);
    EXPECT_LT(graph->Nodes[2].Coord.Y, 0.6f - 0.2f);

    // Drop a PNG with transparency.
    const fs::path png = dir / "disc.png";
    ASSERT_TRUE(SaveBitmap32AsPNG(AlphaDisc(256), png));
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(png.string()))});
        QDropEvent e(QPointF(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        loader->dropEvent(&e);
    }
    EXPECT_TRUE(loader->ImageLoaded());

    // Thumbnails for two of the five files, once their rows were shown.
    ASSERT_TRUE(nodes[0]->Initialized);
    TFrameImageTree::GetNodeData(nodes[0])->Image = Thumb(64, QColor(70, 130, 200), QColor(240, 200, 120));
    TFrameImageTree::GetNodeData(nodes[2])->Image = Thumb(64, QColor(160, 60, 70), QColor(60, 40, 30));
    tree->SetHotNode(nodes[1]);
    tree->Refresh();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    const QImage shot = window.grab().toImage();
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    const std::string name = std::string("widgets_building_blocks") +
                             (scale && std::string(scale) != "1" ? std::string("_x") + scale : "") + ".png";
    ASSERT_TRUE(shot.save(QString::fromStdString((ArtifactFolder() / name).string())));
    EXPECT_TRUE(prompts.Records().empty());
}
