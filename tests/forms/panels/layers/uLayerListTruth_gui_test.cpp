// The layer list with the real main window and painting, as a user meets it: the Layer Properties
// box (from the list's "…" menu or a double click) edits name, opacity and visibility and shows its
// fields (screenshot build/artifacts/layer-properties.png); the eye and the row clicks put no invisible
// steps on the undo stack, so Ctrl+Z takes back the last stroke; a click below the rows keeps the
// active layer; after merge, undo, redo and delete the rows, the highlight and the thumbnails are
// those of the layers, and each thumbnail is the right way up.
#include "SettingsWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include <unistd.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "ModalHelpers.h"
#include "uArtworkFiles.h"
#include "uArtworkOps.h"
#include "uCacheManager.h"
#include "uFileIO.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFrBarSpinEdit2.h"
#include "uFrLayers.h"
#include "uPrompter.h"
#include "uThumbLayers.h"
#include "uUILayerCtrl.h"
#include "uZipManager.h"

namespace lw {
namespace {

// Qt's warnings while a test runs (the layout warnings among them).
std::vector<std::string> Warnings;
QtMessageHandler PreviousHandler = nullptr;
void CollectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg) Warnings.push_back(text.toStdString());
    if (PreviousHandler) PreviousHandler(type, context, text);
}

class LayerListTruth : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        Warnings.clear();
        PreviousHandler = qInstallMessageHandler(CollectWarnings);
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
        qInstallMessageHandler(PreviousHandler);
    }
    void Events() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    TLayerManager& LM() { return *Paper->LayerManager; }
    QPoint RowPoint(int row, int column) {
        QTreeWidget* t = List->VDT();
        const QRect r = t->visualItemRect(t->topLevelItem(row));
        return QPoint(t->columnViewportPosition(column) + 10, r.center().y());
    }
    void ClickRow(int row, int column = 2) {
        QTest::mouseClick(List->VDT()->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(row, column));
        Events();
        Frame();
    }
    // A user's double click: press, release, then the double click.
    void DoubleClick(int row, int column) {
        QWidget* vp = List->VDT()->viewport();
        const QPoint at = RowPoint(row, column);
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, at);
    }
    QImage RowPicture(int row) {
        return List->VDT()->topLevelItem(row)->data(1, Qt::UserRole + 1).value<QImage>();
    }
    // The picture a row would get from the layers as they are now.
    QImage TruePicture(int row) {
        GL->MakeCurrent();
        Thumbnailing2->RenderNow(true);
        const QImage shown = RowPicture(row);
        return ThumbLayersProxy.Host.Thumbnail(row, std::max(shown.width(), shown.height()));
    }
    static int Painted(const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() + c.green() + c.blue() < 600) ++n;
            }
        return n;
    }
    // The mean row of the painted pixels, as a share of the picture's height (-1: none).
    static double PaintedRowShare(const QImage& img) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() + c.green() + c.blue() < 600) {
                    sum += y;
                    ++n;
                }
            }
        return n ? sum / n / img.height() : -1.0;
    }
    // Dries everything so the pictures hold still between renders.
    void Dry() {
        GL->MakeCurrent();
        Form->Action_DryCompletely->trigger();
        for (int i = 0; i < 10; ++i)
            Frame();
    }
    // The list shows the layers: as many rows, their names, the active layer selected, their pictures.
    void ExpectListIsTheArtwork(const std::string& after) {
        SCOPED_TRACE(after);
        Events();
        ASSERT_EQ(List->RowCount(), LM().Count());
        EXPECT_EQ(List->GetSelectedLayerIndex(), LM().ActiveLayerIndex());
        for (int i = 0; i < LM().Count(); ++i)
            EXPECT_EQ(List->VDT()->topLevelItem(i)->text(2).toStdString(),
                      LM().Layer(i).PaintLayerInfo.LayerName)
                << "row " << i;
        // The list takes a second look a moment after an operation, and the active layer's row follows
        // the paint the simulation moves at the control panel's one-second tick: wait, with a bound.
        auto mismatch = [this] {
            for (int i = 0; i < LM().Count(); ++i) {
                const QImage shown = RowPicture(i), truth = TruePicture(i);
                if (Painted(shown) != Painted(truth)) return i;
            }
            return -1;
        };
        int row = mismatch();
        for (int k = 0; k < 200 && row >= 0; ++k) {
            QTest::qWait(50);
            row = mismatch();
        }
        if (row >= 0) {
            EXPECT_EQ(Painted(RowPicture(row)), Painted(TruePicture(row)))
                << "row " << row << " shows another picture than its layer";
        }
    }
    bool Warned(const std::string& part) {
        for (const std::string& w : Warnings)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }

    TFrLayers* Layers = nullptr;
    TThumbLayers* List = nullptr;
};

} // namespace

// The box shows its fields and edits the layer, however it is opened.
TEST_F(LayerListTruth, LayerPropertiesEditNameOpacityAndVisibility) {
    Form->Action_LayerAdd->trigger();
    Events();
    ASSERT_GE(LM().Count(), 2);
    struct Case {
        const char* name;
        int row;
        std::function<void()> open;
        bool ok;
    };
    const Case cases[] = {
        {"the list's menu, OK", 0, [this] { List->Properties1->trigger(); }, true},
        {"a double click on the picture, OK", 1, [this] { DoubleClick(1, 1); }, true},
        {"a double click on the name, Cancel", 0, [this] { DoubleClick(0, 2); }, false},
    };
    int shot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickRow(c.row);
        const TPaintLayerInfo before = LM().Layer(c.row).PaintLayerInfo;
        bool shown = false;
        test::WhenModal([&](QWidget* w) {
            auto* d = qobject_cast<TDialogLayerProperties*>(w);
            if (!d) return;
            Events();
            shown = true;
            // The fields are there, filled with the layer's values.
            EXPECT_TRUE(d->Edit_LayerName()->isVisible());
            EXPECT_GT(d->Edit_LayerName()->width(), 100);
            EXPECT_TRUE(d->FrBarSpinEdit2_LayerOpacity()->isVisible());
            EXPECT_TRUE(d->CheckBox_LayerVisible()->isVisible());
            EXPECT_EQ(d->Edit_LayerName()->text().toStdString(), before.LayerName);
            EXPECT_NEAR(d->FrBarSpinEdit2_LayerOpacity()->Value(), before.LayerAlpha, 1e-3);
            EXPECT_EQ(d->CheckBox_LayerVisible()->isChecked(), before.LayerVisible);
            if (shot++ == 0)
                d->grab().save(QString::fromStdString((Artifacts() / "layer-properties.png").string()));
            d->Edit_LayerName()->setText("Sky " + QString::number(c.row));
            d->FrBarSpinEdit2_LayerOpacity()->SetValue(0.4f);
            d->CheckBox_LayerVisible()->click();
            if (c.ok)
                d->accept();
            else
                d->reject();
        });
        c.open();
        Events();
        ASSERT_TRUE(shown) << "no Layer Properties box";
        const TPaintLayerInfo& after = LM().Layer(c.row).PaintLayerInfo;
        if (c.ok) {
            EXPECT_EQ(after.LayerName, "Sky " + std::to_string(c.row));
            EXPECT_NEAR(after.LayerAlpha, 0.4f, 1e-3);
            EXPECT_EQ(after.LayerVisible, !before.LayerVisible);
            EXPECT_EQ(List->VDT()->topLevelItem(c.row)->text(2).toStdString(), after.LayerName);
        } else {
            EXPECT_EQ(after.LayerName, before.LayerName);
            EXPECT_NEAR(after.LayerAlpha, before.LayerAlpha, 1e-3);
            EXPECT_EQ(after.LayerVisible, before.LayerVisible);
        }
    }
    EXPECT_FALSE(Warned("QLayout")) << "a layout warning while the box was built";
}

// Showing and hiding a layer is not on the undo stack, nor a click on the active layer's row: Ctrl+Z
// takes back the last stroke. A click that picks another layer is a step of its own.
TEST_F(LayerListTruth, TheEyeAndRowClicksLeaveCtrlZToTheLastStroke) {
    Form->Action_LayerAdd->trigger();
    Events();
    ASSERT_GE(LM().Count(), 2);
    ClickRow(0);
    struct Case {
        const char* name;
        int row, column;
        int steps;    // undo steps the click adds
        int active;   // the active layer after it
        bool toggles; // the layer's visibility flips
    };
    const Case cases[] = {
        {"the eye of the active row", 0, 0, 0, 0, true},   {"the eye again", 0, 0, 0, 0, true},
        {"the name of the active row", 0, 2, 0, 0, false}, {"the name of another row", 1, 2, 1, 1, false},
        {"back to the first row", 0, 2, 1, 0, false},
    };
    const TLayerTexels blank = ReadLayer();
    Drag(QPoint(300, 250), QPoint(500, 300), 12);
    const TLayerTexels painted = ReadLayer();
    ASSERT_FALSE(painted == blank);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int steps = UndoManager->UndoStack.Count();
        const bool visible = LM().Layer(c.row).PaintLayerInfo.LayerVisible;
        ClickRow(c.row, c.column);
        EXPECT_EQ(UndoManager->UndoStack.Count() - steps, c.steps);
        EXPECT_EQ(LM().ActiveLayerIndex(), c.active);
        EXPECT_EQ(LM().Layer(c.row).PaintLayerInfo.LayerVisible, c.toggles ? !visible : visible);
    }
    // Hide layer 0 with its eye, then take the steps back: the two layer picks, then the stroke; the
    // layer stays hidden (showing it is the eye's job).
    ClickRow(0, 0);
    ASSERT_FALSE(LM().Layer(0).PaintLayerInfo.LayerVisible);
    QTest::keyClick(Canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(LM().ActiveLayerIndex(), 1);
    QTest::keyClick(Canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(LM().ActiveLayerIndex(), 0);
    QTest::keyClick(Canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ReadLayer() == blank) << "Ctrl+Z did not take back the stroke";
    EXPECT_FALSE(LM().Layer(0).PaintLayerInfo.LayerVisible);
}

// A click below the rows keeps the active layer selected; the move buttons and L go on working.
TEST_F(LayerListTruth, AClickBelowTheRowsKeepsTheActiveLayer) {
    while (LM().Count() < 3)
        Form->Action_LayerAdd->trigger();
    Events();
    ClickRow(1);
    ASSERT_EQ(List->GetSelectedLayerIndex(), 1);
    QTreeWidget* t = List->VDT();
    const QRect last = t->visualItemRect(t->topLevelItem(LM().Count() - 1));
    ASSERT_LT(last.bottom() + 10, t->viewport()->height()) << "no room below the rows";
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(last.center().x(), last.bottom() + 8));
    Events();
    EXPECT_EQ(List->GetSelectedLayerIndex(), 1) << "the highlight went";
    EXPECT_EQ(LM().ActiveLayerIndex(), 1);
    EXPECT_TRUE(List->Button_Layer_MoveDown->isEnabled());
    // L picks the layer below; the list follows.
    QTest::keyClick(Canvas, Qt::Key_L);
    Events();
    EXPECT_EQ(LM().ActiveLayerIndex(), 2);
    EXPECT_EQ(List->GetSelectedLayerIndex(), 2);
    // With the list focused, the arrow keys and Home pick the layer as a click does.
    t->setFocus();
    for (const auto& [key, row] : std::vector<std::pair<Qt::Key, int>>{{Qt::Key_Up, 1}, {Qt::Key_Home, 0},
                                                                      {Qt::Key_Down, 1}, {Qt::Key_End, 2}}) {
        QTest::keyClick(t, key);
        Events();
        EXPECT_EQ(LM().ActiveLayerIndex(), row) << "key " << key;
        EXPECT_EQ(List->GetSelectedLayerIndex(), row) << "key " << key;
    }
}

// After each layer operation and its undo and redo the list is the artwork: rows, names, highlight
// and pictures; and each picture is the right way up (a stroke near the top shows near the top). The
// undone merge and delete make a wet layer active again, whose paint goes on moving after the step:
// its row follows.
TEST_F(LayerListTruth, TheListFollowsMergeUndoRedoAndDeleteRightWayUp) {
    ASSERT_GE(LM().Count(), 2);
    ClickRow(0);
    const int w = Canvas->width(), h = Canvas->height();
    Drag(QPoint(w * 3 / 10, h / 5), QPoint(w * 7 / 10, h / 5), 16); // near the top of layer 0
    ClickRow(1);
    Drag(QPoint(w * 3 / 10, h * 4 / 5), QPoint(w * 7 / 10, h * 4 / 5), 16); // near the bottom of layer 1
    Dry();
    ExpectListIsTheArtwork("painting");
    const double top = PaintedRowShare(RowPicture(0)), bottom = PaintedRowShare(RowPicture(1));
    List->grab().save(QString::fromStdString((Artifacts() / "layer-list-painted.png").string()));
    EXPECT_GE(top, 0.0);
    EXPECT_LT(top, 0.45) << "the top stroke shows low in its thumbnail: upside down";
    EXPECT_GT(bottom, 0.55) << "the bottom stroke shows high in its thumbnail: upside down";

    struct Step {
        const char* name;
        std::function<void()> run;
    };
    auto act = [](QAction* a) {
        return [a] {
            ASSERT_TRUE(a->isEnabled()) << a->text().toStdString();
            a->trigger();
        };
    };
    auto key = [this](Qt::Key k) { return [this, k] { QTest::keyClick(Canvas, k, Qt::ControlModifier); }; };
    const Step steps[] = {
        {"merge",
         [this] {
             ClickRow(0);
             Form->Action_Layer_Merge->trigger();
         }},
        {"undo of the merge", key(Qt::Key_Z)},
        {"redo of the merge", key(Qt::Key_Y)},
        {"undo again", key(Qt::Key_Z)},
        {"delete", act(Form->Action_LayerDelete)},
        {"undo of the delete", key(Qt::Key_Z)},
    };
    for (const Step& s : steps) {
        Layers->SetDontWarnLayerMerge(true);
        test::WhenModal([](QWidget* w) {
            if (auto* d = qobject_cast<QDialog*>(w)) d->accept();
        });
        s.run();
        for (int i = 0; i < 5; ++i)
            Frame();
        Events();
        ExpectListIsTheArtwork(s.name);
    }
    List->grab().save(QString::fromStdString((Artifacts() / "layer-list-after-steps.png").string()));
}

// Opening another artwork, or starting a new one, gives the list that artwork's layers: no row of
// the one before stays, with its name or its paint (screenshot build/artifacts/layer-list-opened.png).
// The opened layer's paint moves again once it is active: its row follows.
TEST_F(LayerListTruth, AfterOpenAndNewTheListIsTheArtworksLayers) {
    BindArtworkFiles(*Sim);
    TScriptedPrompter prompts;
    TScopedPrompter scope(prompts);
    const fs::path dir = fs::temp_directory_path() / ("lw_layer_list_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Form->ArtworkOps().LastUsed.LastArtworkPath = dir.string();
    CurrentArtworkFile.InitAsNewArtworkFile();
    const int w = Canvas->width(), h = Canvas->height();
    // Artwork A: two layers, a stroke on the top one near the top of the paper.
    Form->Action_LayerAdd->trigger();
    Events();
    ClickRow(0);
    Drag(QPoint(w * 3 / 10, h / 5), QPoint(w * 7 / 10, h / 5), 16);
    Dry();
    prompts.PushFiles({dir / "a.qaw"});
    ASSERT_TRUE(Form->ArtworkOps().UserSaveArtWork(false, true, false));
    ZipManager.WaitForThread();
    ASSERT_TRUE(fs::exists(dir / "a.qaw"));
    const int countA = LM().Count();
    // Then five layers, paint on the last one near the bottom, a name of its own.
    while (LM().Count() < 5)
        Form->Action_LayerAdd->trigger();
    Events();
    ClickRow(4);
    Drag(QPoint(w * 3 / 10, h * 4 / 5), QPoint(w * 7 / 10, h * 4 / 5), 16);
    Dry();
    LM().Layer(4).PaintLayerInfo.LayerName = "Shadows";
    List->RefreshVDTThumbs();
    ExpectListIsTheArtwork("five layers");

    struct Case {
        const char* name;
        std::function<bool()> run;
        int rows;
        bool paintOnTop; // row 0 shows paint
    };
    const Case cases[] = {
        {"open A",
         [&] { return Form->ArtworkOps().LoadArtworkWithChecking((dir / "a.qaw").string(), false); }, countA,
         true},
        {"File > New",
         [&] {
             prompts.PushResult(mrNo); // the five layers' work is not saved
             test::WhenModal([](QWidget* w) {
                 if (auto* d = qobject_cast<QDialog*>(w)) d->accept(); // the paper size as it is
             });
             return Form->ArtworkOps().ActionNew();
         },
         -1, false},
        {"open A again",
         [&] { return Form->ArtworkOps().LoadArtworkWithChecking((dir / "a.qaw").string(), false); }, countA,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GL->MakeCurrent();
        ASSERT_TRUE(c.run());
        ZipManager.WaitForThread();
        for (int i = 0; i < 5; ++i)
            Frame();
        Events();
        if (c.rows > 0) {
            EXPECT_EQ(List->RowCount(), c.rows);
        }
        ExpectListIsTheArtwork(c.name);
        for (int i = 0; i < List->RowCount(); ++i)
            EXPECT_NE(List->VDT()->topLevelItem(i)->text(2).toStdString(), "Shadows") << "row " << i;
        EXPECT_EQ(Painted(RowPicture(0)) > 20, c.paintOnTop);
        if (&c == cases)
            List->grab().save(QString::fromStdString((Artifacts() / "layer-list-opened.png").string()));
    }
    fs::remove_all(dir);
}

// What an opened artwork stored comes back to the panels: its layer blends, each layer's opacity
// and the base colour; an artwork made in the other kind of mode says so (not in a batch) and the
// program switches to its mode.
TEST_F(LayerListTruth, AnOpenedArtworksInformationReachesThePanels) {
    BindArtworkFiles(*Sim);
    TScriptedPrompter prompts;
    TScopedPrompter scope(prompts);
    const fs::path dir = fs::temp_directory_path() / ("lw_artwork_info_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Form->ArtworkOps().LastUsed.LastArtworkPath = dir.string();
    CurrentArtworkFile.InitAsNewArtworkFile();
    const TSettingId blends[3] = {TLayersCtl::FrameImageSlider_Layer_Overall_Blend,
                                  TLayersCtl::FrameImageSlider_Layer_Pale_Transparency,
                                  TLayersCtl::FrameImageSlider_Pale_Color_Fade_Thres};
    const float stored[3] = {0.25f, 0.5f, 0.75f};
    Form->Action_LayerAdd->trigger();
    Events();
    ASSERT_GE(Layers->UILayerCtrlList().Count(), 2);
    for (int i = 0; i < 3; ++i)
        Settings.SetFloat(blends[i], stored[i]);
    Layers->UILayerCtrlList()[1].VCL->SetAlpha(0.5f);
    const TColor base = 0x3366CC;
    Layers->FrColorButton_PaperBaseColor->SetSelectedColor(base);
    Events();
    ASSERT_EQ(Paper->ArtworkInfo.BaseColor.GetBaseTColor(), base);
    prompts.PushFiles({dir / "a.qaw"});
    ASSERT_TRUE(Form->ArtworkOps().UserSaveArtWork(false, true, false));
    ZipManager.WaitForThread();
    prompts.Clear();

    // The panels move on, then the artwork is opened again.
    for (TSettingId id : blends)
        Settings.SetFloat(id, 0.9f);
    Layers->UILayerCtrlList()[1].VCL->SetAlpha(1.0f);
    Layers->FrColorButton_PaperBaseColor->SetSelectedColor(clWhite);
    Events();
    const auto open = [&] {
        GL->MakeCurrent();
        EXPECT_TRUE(Form->ArtworkOps().LoadArtworkWithChecking((dir / "a.qaw").string(), false));
        ZipManager.WaitForThread();
        Events();
    };
    open();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Settings.Float(blends[i]), stored[i], 1e-3) << i;
    EXPECT_NEAR(Layers->UILayerCtrlList()[1].VCL->Alpha(), 0.5f, 0.05f);
    EXPECT_EQ(Layers->FrColorButton_PaperBaseColor->SelectedColor(), base);
    EXPECT_EQ(TColor(Settings.Color(TLayersCtl::FrColorButton_PaperBaseColor)), base);
    EXPECT_TRUE(prompts.Records().empty()) << "same mode: no notice";

    // A full-mode artwork opened in a lite mode: the notice, then the full mode; in a batch no notice.
    const std::string notice = "This artwork was saved in Full mode.\r\nWe will now switch to Full mode.";
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "user");
        Sim->SetSystemMode(smLitePlus);
        ASSERT_EQ(Panel->SystemMode(), smLitePlus);
        prompts.Clear();
        FileIOManager.IsBatchProcessing = batch;
        open();
        FileIOManager.IsBatchProcessing = false;
        int notices = 0;
        for (const TPromptRecord& r : prompts.Records())
            notices += r.Text == notice;
        EXPECT_EQ(notices, batch ? 0 : 1);
        EXPECT_EQ(Sim->SystemMode(), smFull);
        EXPECT_EQ(Panel->SystemMode(), smFull);
    }
    fs::remove_all(dir);
}

// The layer lists of the artwork and of the panel differ: the common part applies, nothing breaks.
// In Lite + the layers' colours reach their controls, only the top one's for a top layer alone.
TEST_F(LayerListTruth, ArtworkInformationWithUnequalLayerListsAndLitePlusColours) {
    TScriptedPrompter prompts; // the Lite-mode notice
    TScopedPrompter scope(prompts);
    TArtworkInfo info;
    info.SystemMode = smLitePlus;
    const int controls = Layers->UILayerCtrlList().Count();
    ASSERT_GE(controls, 2);
    TUILayerCtrlList& list = Layers->UILayerCtrlList();
    struct TCase {
        const char* Name;
        int Layers;
        bool TopLayerOnly;
        int Coloured; // controls that take the layers' colours
    };
    const TCase cases[] = {{"more layers than controls", controls + 3, false, controls},
                           {"fewer layers than controls", 1, false, 1},
                           {"top layer only", controls, true, 1},
                           {"no layers", 0, false, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int i = 0; i < controls; ++i) {
            list[i].VCL->SetAlpha(1.0f);
            list[i].SetSelectedColor(clWhite);
        }
        std::vector<TLoadedLayerLook> looks;
        for (int i = 0; i < c.Layers; ++i)
            looks.push_back({0.25f, TColor(0x102030 + i)});
        Panel->ApplyArtworkInfo(Paper->PaintSimDimensons, info, looks, c.TopLayerOnly);
        for (int i = 0; i < controls; ++i) {
            const bool applied = i < c.Layers;
            EXPECT_NEAR(list[i].VCL->Alpha(), applied ? 0.25f : 1.0f, 0.05f) << i;
            EXPECT_EQ(list[i].SelectedColor(), i < c.Coloured ? TColor(0x102030 + i) : clWhite) << i;
        }
    }
    // Each time a Lite + artwork met the full mode: the Lite notice.
    int notices = 0;
    for (const TPromptRecord& r : prompts.Records())
        notices += r.Text == "This artwork was saved in Lite mode.\r\nWe will now switch to Lite mode.";
    EXPECT_EQ(notices, int(std::size(cases)));
}

} // namespace lw
