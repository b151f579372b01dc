// The layers page with the real main window and painting: four layers with strokes on two show as
// thumbnail rows (screenshot build/artifacts/layers-panel.png); a row click makes its layer active
// so that the next stroke lands there; a drop reorders the layers; a double click opens the layer
// properties; the page's hooks are bound; no thumbnail renders while the brush is down.
#include "SettingsWindowFixture.h"

#include <QAccessible>
#include <QFile>
#include <QAction>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "GLMatLibPingPong.h"
#include "ModalHelpers.h"
#include "uArtworkFiles.h"
#include "uCacheManager.h"
#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFrLayers.h"
#include "uSimBase.h"
#include "uSimLayers.h"
#include "uSimComposition.h"
#include "uThumbLayers.h"
#include "uUndoManager.h"
#include "uUILayerCtrl.h"

namespace lw {
namespace {

class LayersPanelApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Panel->HotkeyToggleForm(mtLayers);
        Events();
        Layers = qobject_cast<TFrLayers*>(Panel->Frame(mtLayers));
        ASSERT_NE(Layers, nullptr);
        ASSERT_TRUE(ThumbLayersProxy.ThumbLayers);
        List = ThumbLayersProxy.ThumbLayers.data();
        Form->activateWindow();
        Canvas->setFocus();
        Events();
    }
    void TearDown() override {
        Panel.reset();
        TSettingsWindowFixture::TearDown();
    }
    void Events() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    TLayerManager& LM() { return *Paper->LayerManager; }
    void ClickRow(int row, int column = 2) {
        QTreeWidget* t = List->VDT();
        const QRect r = t->visualItemRect(t->topLevelItem(row));
        const QPoint at(t->columnViewportPosition(column) + 10, r.center().y());
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Events();
        Frame();
    }
    // Painted texels of a layer's thumbnail row picture (not the paper white).
    static int Painted(const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() + c.green() + c.blue() < 600) ++n;
            }
        return n;
    }
    // The canvas as the user sees it after the next frame.
    QImage Canvas_() {
        Mouse(QEvent::MouseMove, QPoint(860, 660), Qt::NoButton, Qt::NoButton); // the brush ring out of the way
        Frame();
        GL->MakeCurrent();
        Form->Logic().RenderViewer();
        return Form->ViewerImage().convertToFormat(QImage::Format_RGB32);
    }
    // Pixels of a rectangle that differ clearly between two canvas pictures.
    static int Changed(const QImage& a, const QImage& b, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom() && y < a.height() && y < b.height(); ++y)
            for (int x = r.left(); x <= r.right() && x < a.width() && x < b.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 24)
                    ++n;
            }
        return n;
    }
    // The value the artwork information file gets for a layer's visibility.
    std::string SavedVisible(int layer) {
        const std::filesystem::path file = Artifacts() / "layers-eye-info.ini";
        if (!Paper->SaveInfoToINIFile(file, kArtworkFileVersion, nullptr)) return "(not saved)";
        QFile f(QString::fromStdString(file.string()));
        if (!f.open(QIODevice::ReadOnly)) return "(not saved)";
        const QString key = QString("LayerVisible_%1=").arg(layer);
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
            if (line.trimmed().startsWith(key)) return line.trimmed().mid(key.size()).toStdString();
        return "(missing)";
    }
    QImage RowPicture(int row) {
        return List->VDT()->topLevelItem(row)->data(1, Qt::UserRole + 1).value<QImage>();
    }

    TFrLayers* Layers = nullptr;
    TThumbLayers* List = nullptr;
};

TEST_F(LayersPanelApp, RowsFollowTheLayersAndAClickPicksWhereTheNextStrokeLands) {
    // The main window starts the list with its rows; the page's hooks are bound.
    EXPECT_TRUE(List->NewUIMode());
    EXPECT_TRUE(List->VDT()->isVisible());
    EXPECT_TRUE(Layers->NewUIMode());
    const std::vector<std::string> empty = Form->Logic().Composition()->EmptyHooks();
    for (const char* hook :
         {"TLayerOpsHooks.BeginTreeUpdate", "TLayerOpsHooks.EndTreeUpdate", "TLayerOpsHooks.ReapplyActiveLayer",
          "TLayerOpsHooks.SelectLayerRow", "TLayerOpsHooks.SetThumbnailLayerCount", "TLayerOpsHooks.SwapLayerRows",
          "TVisDisplayHost.NewUIMode", "TVisDisplayHost.ThumbLayerVisible"})
        EXPECT_EQ(std::count(empty.begin(), empty.end(), hook), 0) << hook;

    // Four layers: the Layer menu's add reaches the page and the list.
    while (LM().Count() < 4)
        Form->Action_LayerAdd->trigger();
    Events();
    ASSERT_EQ(LM().Count(), 4);
    EXPECT_EQ(List->RowCount(), 4);
    EXPECT_EQ(Layers->UILayerCtrlList().Count(), 4);

    // A stroke on layer 0; a click on row 2 makes layer 2 active, and the next stroke lands there.
    ClickRow(0);
    EXPECT_EQ(LM().ActiveLayerIndex(), 0);
    Drag(QPoint(300, 250), QPoint(500, 300), 12);
    ClickRow(2);
    EXPECT_EQ(LM().ActiveLayerIndex(), 2);
    EXPECT_EQ(List->GetSelectedLayerIndex(), 2);
    Drag(QPoint(350, 420), QPoint(520, 380), 12);
    EXPECT_EQ(LM().ActiveLayerIndex(), 2);
    for (int i = 0; i < 30; ++i)
        Frame();
    if (Thumbnailing2) Thumbnailing2->RenderNow(true);
    List->RefreshVDTThumbs();
    Events();
    EXPECT_GT(Painted(RowPicture(0)), 20);
    EXPECT_EQ(Painted(RowPicture(1)), 0);
    EXPECT_GT(Painted(RowPicture(2)), 20);
    EXPECT_EQ(Painted(RowPicture(3)), 0);
    Panel->grab().save(QString::fromStdString((Artifacts() / "layers-panel.png").string()));
    // The blend, visibility and background sections opened (build/artifacts/layers-panel-sections.png).
    Layers->scExPanel_Layers_Controls->SetRolledUp(false);
    Layers->scExPanel_Underlay->SetRolledUp(false);
    Events();
    Panel->grab().save(QString::fromStdString((Artifacts() / "layers-panel-sections.png").string()));

    // A drop of row 0 below row 2 moves layer 0 to index 2: its picture goes with it.
    List->DropRow(0, 2, TDropMode::dmBelow);
    Events();
    for (int i = 0; i < 5; ++i)
        Frame();
    if (Thumbnailing2) Thumbnailing2->RenderNow(true);
    List->RefreshVDTThumbs();
    EXPECT_EQ(Painted(RowPicture(0)), 0);
    EXPECT_GT(Painted(RowPicture(2)), 20);

    // A double click on a row's name opens its properties with the name selected.
    QString selected = "(no dialog)";
    test::WhenModal([&selected](QWidget* w) {
        auto* d = qobject_cast<TDialogLayerProperties*>(w);
        if (!d) return;
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        selected = d->Edit_LayerName()->selectedText();
        d->reject();
    });
    QTreeWidget* t = List->VDT();
    const QRect r = t->visualItemRect(t->topLevelItem(1));
    const QPoint name(t->columnViewportPosition(2) + 10, r.center().y());
    QTest::mousePress(t->viewport(), Qt::LeftButton, Qt::NoModifier, name);
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, Qt::NoModifier, name);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, name);
    Events();
    EXPECT_EQ(selected.toStdString(), LM().Layer(1).PaintLayerInfo.LayerName);
}

// The picture strip, reached from the list's menu ("Dev options", "Back to old UI mode", shown from
// user level 3): each layer's thumbnail stacked; a click on one hides that layer, a second shows it;
// its pop-up's "New UI (WIP)" brings the rows back. Screenshot: build/artifacts/layers-strip.png.
TEST_F(LayersPanelApp, ThePictureStripTogglesALayerAndLeadsBackToTheRows) {
    Panel->SetUserLevel(3);
    Drag(QPoint(300, 250), QPoint(500, 300), 12);
    for (int i = 0; i < 20; ++i)
        Frame();
    ASSERT_TRUE(List->DevOptions->isVisible());
    List->BackToOldUI1->trigger();
    Events();
    EXPECT_FALSE(List->NewUIMode());
    EXPECT_FALSE(Layers->NewUIMode());
    EXPECT_TRUE(List->Strip()->isVisible());
    EXPECT_FALSE(List->VDT()->isVisible());
    EXPECT_TRUE(List->GL1->isChecked());
    if (Thumbnailing2) Thumbnailing2->RenderNow(true);
    Events();
    const int n = List->LayerCount();
    ASSERT_GE(n, 2);
    QWidget* strip = List->Strip();
    const int m = static_cast<int>(std::lround(8 * strip->logicalDpiY() / 96.0));
    const QSize d(Paper->PaintSimDimensons.GetPaintMapDim().Width, Paper->PaintSimDimensons.GetPaintMapDim().Height);
    const QRect r1 = ThumbStripRect(strip->width(), strip->height(), n, ThumbLayersProxy.ThumbTexWidth > 0 ? ThumbLayersProxy.ThumbTexWidth : d.width(),
                                    ThumbLayersProxy.ThumbTexWidth > 0 ? ThumbLayersProxy.ThumbTexHeight : d.height(), m, 1);
    ASSERT_FALSE(r1.isEmpty());
    EXPECT_TRUE(LM().Layer(1).PaintLayerInfo.LayerVisible);
    QTest::mouseMove(strip, r1.center());
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, r1.center());
    Events();
    EXPECT_FALSE(LM().Layer(1).PaintLayerInfo.LayerVisible);
    EXPECT_FALSE(ThumbLayersProxy.LayerThumbVisible(1));
    EXPECT_TRUE(LM().Layer(0).PaintLayerInfo.LayerVisible);
    strip->grab().save(QString::fromStdString((Artifacts() / "layers-strip.png").string()));
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, r1.center());
    Events();
    EXPECT_TRUE(LM().Layer(1).PaintLayerInfo.LayerVisible);
    // The screen reader's view: the layers' states and one toggle action each.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(strip);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->text(QAccessible::Value).indexOf("Layer 2 shown"), -1);
    ASSERT_NE(a->actionInterface(), nullptr);
    EXPECT_EQ(a->actionInterface()->actionNames().size(), n);
    List->VDT1->trigger();
    Events();
    EXPECT_TRUE(List->NewUIMode());
    EXPECT_TRUE(List->VDT()->isVisible());
    EXPECT_FALSE(strip->isVisible());
}

// The eye of a row hides that layer's paint on the canvas and leaves the others; a second click
// brings it back. For the top layer and for one under it (build/artifacts/layers-eye-*.png).
TEST_F(LayersPanelApp, TheEyeHidesALayersPaintOnTheCanvasAndShowsItAgain) {
    Form->Action_LayerAdd->trigger();
    Events();
    ASSERT_GE(LM().Count(), 2);
    const QImage blank = Canvas_();
    // Layer 0 (top) and layer 1 each get a stroke of their own.
    ClickRow(0);
    Drag(QPoint(250, 220), QPoint(520, 260), 12);
    ClickRow(1);
    Drag(QPoint(260, 420), QPoint(540, 380), 12);
    const QImage both = Canvas_();
    both.save(QString::fromStdString((Artifacts() / "layers-eye-both.png").string()));
    const QRect stroke[2] = {QRect(200, 170, 380, 130), QRect(200, 340, 380, 130)};
    const int painted[2] = {Changed(blank, both, stroke[0]), Changed(blank, both, stroke[1])};
    ASSERT_GT(painted[0], 500);
    ASSERT_GT(painted[1], 500);
    for (int row : {0, 1}) {
        const int other = 1 - row;
        const std::string name = std::to_string(row);
        ClickRow(row, 0);
        EXPECT_FALSE(LM().Layer(row).PaintLayerInfo.LayerVisible) << row;
        EXPECT_EQ(LM().ActiveLayerIndex(), row);
        const QImage hidden = Canvas_();
        hidden.save(QString::fromStdString((Artifacts() / ("layers-eye-hidden-" + name + ".png")).string()));
        // Wet paint goes on flowing between the pictures: "gone" is next to nothing, "there" most.
        EXPECT_LT(Changed(blank, hidden, stroke[row]), painted[row] / 20) << "layer " << row << " shows while hidden";
        EXPECT_GT(Changed(blank, hidden, stroke[other]), painted[other] / 2) << "hiding layer " << row << " hid another";
        // The saved artwork keeps it hidden.
        EXPECT_EQ(SavedVisible(row), "0");
        EXPECT_EQ(SavedVisible(other), "1");
        ClickRow(row, 0);
        EXPECT_TRUE(LM().Layer(row).PaintLayerInfo.LayerVisible) << row;
        const QImage shown = Canvas_();
        shown.save(QString::fromStdString((Artifacts() / ("layers-eye-shown-" + name + ".png")).string()));
        EXPECT_GT(Changed(blank, shown, stroke[row]), painted[row] / 2) << "layer " << row << " did not come back";
        EXPECT_EQ(SavedVisible(row), "1");
    }
}

// The developer page's two inactive-buffer buttons act on the layer selected in the list: the active
// layer's own buffer copied into it, or its stored paint loaded into the active set; with no layer
// selected, nothing.
TEST_F(LayersPanelApp, TheInactiveBufferButtonsActOnTheSelectedLayer) {
    using S = TSettingsCtl;
    ASSERT_GE(LM().Count(), 3);
    ClickRow(0);
    ASSERT_EQ(LM().ActiveLayerIndex(), 0);
    GL->MakeCurrent();
    TGLTexture& own0 = *LM().Layer(0).BufferTex("Ly0PaintMap");
    TGLTexture& own2 = *LM().Layer(2).BufferTex("Ly0PaintMap");
    TGLMatLibPingPong& paint = *LM().ActiveMLPPSet().PaintMap;
    TGLTexture& shared = *paint.PingTex(paint.IndexOf("PaintMap"));
    const glm::vec4 a(1, 0, 0, 1), b(0, 0, 1, 0.5f), c(0, 1, 0, 1);
    auto is = [](TGLTexture& t, glm::vec4 v) {
        for (const glm::vec4& x : test::ReadTexels(t))
            if (glm::any(glm::greaterThan(glm::abs(x - v), glm::vec4(1.5f / 255.0f)))) return false;
        return true;
    };
    auto select = [this](int row) {
        const QSignalBlocker quiet(List->VDT()); // a selection alone, the active layer stays
        List->VDT()->clearSelection();
        if (row >= 0) List->VDT()->topLevelItem(row)->setSelected(true);
    };
    auto press = [this](TSettingId id) {
        GL->MakeCurrent();
        Settings.SetBool(id, true);
        GL->MakeCurrent();
    };
    TexOp->ClearTexture(own0, a);
    TexOp->ClearTexture(own2, b);
    TexOp->ClearTexture(shared, c);

    // Nothing selected: neither button changes anything.
    select(-1);
    ASSERT_EQ(List->GetSelectedLayerIndex(), -1);
    press(S::Button_Assign_Inactbuffer_to_selected);
    press(S::Button_AssignInactivetoActive);
    EXPECT_TRUE(is(own2, b));
    EXPECT_TRUE(is(shared, c));

    // Layer 2 selected, layer 0 active.
    select(2);
    ASSERT_EQ(List->GetSelectedLayerIndex(), 2);
    ASSERT_EQ(LM().ActiveLayerIndex(), 0);
    press(S::Button_AssignInactivetoActive);
    EXPECT_TRUE(is(shared, b)) << "layer 2's stored paint in the active set";
    EXPECT_TRUE(is(own2, b));
    press(S::Button_Assign_Inactbuffer_to_selected);
    EXPECT_TRUE(is(own2, a)) << "the active layer's own buffer copied into layer 2";
    EXPECT_TRUE(is(own0, a));
    EXPECT_EQ(LM().ActiveLayerIndex(), 0);
    // Each press is an undo step: both undone, layer 2 and the active set hold their paint again.
    GL->MakeCurrent();
    ASSERT_TRUE(UndoManager->UserUndo());
    ASSERT_TRUE(UndoManager->UserUndo());
    GL->MakeCurrent();
    EXPECT_TRUE(is(*LM().Layer(2).BufferTex("Ly0PaintMap"), b)) << "layer 2's paint back";
    EXPECT_TRUE(is(*paint.PingTex(paint.IndexOf("PaintMap")), c)) << "the active layer's paint back";
}

TEST_F(LayersPanelApp, ThumbnailsRestWhileTheBrushIsDown) {
    EXPECT_TRUE(Layers->LayersShowing());
    EXPECT_TRUE(Form->Logic().Host.ShouldRenderThumb());
    Mouse(QEvent::MouseMove, QPoint(300, 300), Qt::NoButton, Qt::NoButton);
    Frame();
    Mouse(QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton, Qt::LeftButton);
    Frame();
    const int renders = List->ThumbRenders();
    bool restedWhileDown = true;
    for (int i = 1; i <= 10; ++i) {
        Mouse(QEvent::MouseMove, QPoint(300 + 10 * i, 300), Qt::NoButton, Qt::LeftButton);
        Frame();
        if (BrushHead->IsStroking() && Form->Logic().Host.ShouldRenderThumb()) restedWhileDown = false;
    }
    EXPECT_TRUE(restedWhileDown);
    EXPECT_EQ(List->ThumbRenders(), renders);
    Mouse(QEvent::MouseButtonRelease, QPoint(400, 300), Qt::LeftButton, Qt::NoButton);
    SettleStroke();
}

} // namespace
} // namespace lw
