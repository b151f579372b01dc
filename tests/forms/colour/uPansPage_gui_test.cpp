// The colour panel's pans on a panel of its own (no main window): pan sets kept across a restart with
// the pan menus, adding, deleting and renaming pans, presses on a pan (at once, after the wait, the
// time ramp, touch), the capture pen's dips, the simple layout, and the pan-set editor opened from
// the panel.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <unistd.h>

#include "../../engine/brush/BrushTestHead.h"
#include "../ModalHelpers.h"
#include "../QtTestApp.h"
#include "uBrushLoading.h"
#include "uColorPalette.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uDialogEditColorPans.h"
#include "uFrColors.h"
#include "uFrRGBSelector.h"
#include "uFrameProfileManager.h"
#include "uHSLRingPicker.h"
#include "uIniFile.h"
#include "uPanSets.h"
#include "uProfileManager.h"
#include "uPrompter.h"
#include "uSCursor.h"
#include "uSettingsModel.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Tests a TFrColors panel that stands without a main window, and the pan-set editor it opens. The
// fixture swaps the global brush head, console and paths for its own and keeps settings in a
// temporary folder, so a second Make() plays the part of a restart. Cases press palette cells with
// synthetic events, set the pressure on the shared scene cursor and call DabLoadingOnProgress by
// hand where a frame would run. Results are read from the last dab colour, from the palettes, or
// from the base gradient's node colours collected here. The editor cases need only the
// application, the clipboard and a scripted prompter.
std::vector<TColor32> BaseColours(TFrColors& p) {
    std::vector<TColor32> c;
    std::vector<float> s;
    p.GradientBase().AquireGradient(c, s);
    return c;
}

// The panel is held by pointer while the model, the ini objects and the config folder are plain
// members, so a case can destroy the panel and build another over the same stored state.
class PansPage : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist before the first widget is built.
        test::QtApp();
        saved = BrushHead;
        BrushHead = head.Head.get();
        Console = &console;
        savedPaths = GlobalPaths;
        // The process id in the folder name keeps test runs at the same time out of each other's
        // files.
        config = fs::temp_directory_path() / ("lw-pans-" + std::to_string(::getpid()));
        fs::remove_all(config);
        fs::create_directories(config / "Config");
        // The pan sets land in this folder: the restart case opens Pans.cfg there and reads it
        // directly.
        GlobalPaths.INIFileCustomPath = (config / "Config").string() + "/";
        GlobalPaths.DefaultPath = (config / "Default").string() + "/";
        // MaxPanCount is a global that the pan-count menu changes, for example to 16 in the
        // restart case, so it is put back both here and in TearDown.
        MaxPanCount = kDefaultMaxPanCount;
    }
    void TearDown() override {
        // The panel goes first, while the brush head, console and paths it worked with are still
        // in place.
        panel.reset();
        BrushHead = saved;
        Console = nullptr;
        GlobalPaths = savedPaths;
        fs::remove_all(config);
        MaxPanCount = kDefaultMaxPanCount;
    }
    // Builds a fresh panel and shows it on the pans page. Called a second time it finalizes and
    // destroys the old panel first, as a program closing and starting again would.
    void Make() {
        if (panel) panel->Finalize();
        panel.reset();
        // The colour settings in the shared model go back to defaults, so a value that returns
        // after a second Make() must have come from storage and not from the model left in memory.
        model.ResetToDefaults(TSettingOwner::soColors);
        panel = std::make_unique<TFrColors>();
        panel->Bind(&model, &mainIni, &casualIni);
        panel->Host.ShowInformation = [](const std::string&, const std::string&) {};
        ASSERT_TRUE(panel->Init(0, 1.0f));
        panel->resize(360, 900);
        panel->show();
        // MyOnAfterShow is called by hand after show(), and ShowPans after that; the pan count of
        // 48 is checked by the restart case only once these steps have run.
        panel->MyOnAfterShow();
        panel->ShowPans();
        QApplication::processEvents();
    }
    // Writes straight into the palette and then reports the change. PanSetChanged comes last so
    // that the panel sees the new colours with the old names already cleared.
    void SetPans(const QStringList& colours) {
        panel->PansPalette()->SetColors(colours);
        panel->PansPalette()->SetNames({});
        panel->PanSetChanged();
    }
    QPoint Cell(int i) { return panel->PansPalette()->CellRect(i).center(); }
    TColor LastDab() { return VectorToColor(BrushHead->BrushLoading->LastDabColor()); }
    // The pressure is set after the press event, so whatever the press itself does still runs with
    // the earlier value. The caller then steps DabLoadingOnProgress to let the held pan load.
    void Press(TmbColorPalette* p, int cell, float pressure) {
        QTest::mousePress(p, Qt::LeftButton, {}, p->CellRect(cell).center());
        SceneCursor.SetPressure(pressure);
    }
    void Release(TmbColorPalette* p, int cell) { QTest::mouseRelease(p, Qt::LeftButton, {}, p->CellRect(cell).center()); }

    test::HeadFixture head;
    TBrushHead* saved = nullptr;
    TConsole console;
    TSettingsModel model;
    TIniFile mainIni, casualIni;
    TGlobalPaths savedPaths;
    fs::path config;
    std::unique_ptr<TFrColors> panel;
};

// Changes the pan count, cell size, two switches and the current set, restarts the panel, and
// checks both the new panel and the file on disk.
TEST_F(PansPage, SetsAndPanMenusReturnAfterARestart) {
    Make();
    ASSERT_NE(panel->PanSetProfileManager(), nullptr);
    EXPECT_EQ(MaxPanCount, 48) << "the checked item once the panel has shown";
    EXPECT_TRUE(panel->PageControl()->isTabVisible(csPans));
    QStringList thirty;
    // The red channel runs from 0 to 29 * 8 = 232, so it fits a byte and all thirty colours
    // differ.
    for (int i = 0; i < 30; ++i)
        thirty << QString::fromStdString(ColorToText(RGBColor(uint8_t(i * 8), 40, 90)));
    SetPans(thirty);
    panel->PansPalette()->SetNames(QStringList(30, "n"));
    TProfileManager& m = *panel->PanSetProfileManager();
    ASSERT_TRUE(m.AddProfile("Second", true));
    m.SetCurrentProfile(m.FindProfile("Second"), true);
    // The pans are set again after the switch, so that the thirty colours and names belong to
    // "Second" and not only to the set that was current before.
    SetPans(thirty);
    panel->PansPalette()->SetNames(QStringList(30, "n"));

    // 48 to 16: fourteen colours go, the names stay; only sixteen are written.
    panel->PansOptionsMenu()->findChild<QAction*>("PanCount16")->trigger();
    EXPECT_EQ(panel->PansPalette()->Count(), 16);
    // The thirty names outlive the cut to sixteen colours, so names and colours may differ in
    // number; code that pairs them must not assume equal lengths.
    EXPECT_EQ(panel->PansPalette()->Names().size(), 30);
    // Sixteen pans of sixteen: the palette is full, so the menu offers no further one.
    EXPECT_FALSE(panel->AddPanMenuItem()->isEnabled());
    panel->PansOptionsMenu()->findChild<QAction*>("PanSizeLarge1")->trigger();
    EXPECT_EQ(panel->PansPalette()->CellSize(), 40);
    // Both switches are clicked away from their defaults, so finding them changed after the
    // restart cannot be a default value showing through.
    panel->findChild<QToolButton*>("SpdBut_Feed_And_Shift_Samples")->click();
    panel->findChild<QAbstractButton*>("scGPToggleSwitch_BrushPen_ConsumingInk")->click();
    const QStringList kept = panel->PansPalette()->Colors();

    Make();
    EXPECT_EQ(MaxPanCount, 16);
    EXPECT_TRUE(panel->PansOptionsMenu()->findChild<QAction*>("PanCount16")->isChecked());
    EXPECT_EQ(panel->PansPalette()->CellSize(), 40);
    EXPECT_FALSE(panel->ShiftSamples());
    EXPECT_TRUE(panel->findChild<QAbstractButton*>("scGPToggleSwitch_BrushPen_ConsumingInk")->isChecked());
    ASSERT_NE(panel->PanSetProfileManager(), nullptr);
    EXPECT_EQ(panel->PanSetProfileManager()->GetProfileName(), "Second");
    EXPECT_EQ(panel->PansPalette()->Colors(), kept);
    // A separate ini object reads the file from disk, so these checks do not lean on anything the
    // panel holds in memory.
    TIniFile pans(config / "Config" / "Pans.cfg");
    const int second = panel->PanSetProfileManager()->CurrentProfile();
    const std::string section = "Profile " + std::to_string(second);
    EXPECT_EQ(pans.ReadString(section, "Count", ""), "16");
    // Entries count from zero, so Name15 belongs to the sixteenth and last pan written.
    EXPECT_EQ(pans.ReadString(section, "Name15", ""), "n");
    // Each set has its thumbnail.
    ASSERT_EQ(panel->PanSetThumbs().size(), size_t(panel->PanSetProfileManager()->ProfileCount()));
    for (const QIcon& icon : panel->PanSetThumbs())
        EXPECT_FALSE(icon.isNull());
}

TEST_F(PansPage, AddingDeletingAndRenamingPans) {
    Make();
    SetPans({"clRed", "clLime", "clBlue"});
    panel->PansPalette()->SetSelectedCell(1);
    // "Shift samples" down: the colour enters first. Up: it replaces the selected pan.
    panel->TryAddPanSetItem(clYellow);
    // With shifting on, the selected cell 1 plays no part: yellow goes in front of red, lime and
    // blue, which makes four.
    EXPECT_EQ(panel->PansPalette()->Count(), 4);
    EXPECT_EQ(panel->FirstColorSwatch(), clYellow);
    EXPECT_EQ(panel->WacomPalette()->Colors(), panel->PansPalette()->Colors()) << "the simple layout's copy";
    model.SetBool(TColorsCtl::SpdBut_Feed_And_Shift_Samples, false);
    // The pans are now yellow, red, lime, blue. With shifting off, fuchsia takes the place of lime
    // in cell 2 and the count stays at four.
    panel->PansPalette()->SetSelectedCell(2);
    panel->TryAddPanSetItem(clFuchsia);
    EXPECT_EQ(panel->PansPalette()->Count(), 4);
    EXPECT_EQ(panel->PansPalette()->GetColor(2), clFuchsia);
    // Pixel (0, 8) of the 64 by 16 picture is in the leftmost column at half height, where the
    // first pan is drawn. That pan is still yellow, since the replacement touched only cell 2.
    const QImage thumb = panel->PanSetThumbs()[size_t(panel->PanSetProfileManager()->CurrentProfile())]
                             .pixmap(64, 16)
                             .toImage();
    EXPECT_EQ(QColor(thumb.pixel(0, 8)), QColor(255, 255, 0)) << "the thumbnail follows";

    // The auto-alpha source mode makes a sampled colour opaque, as over white.
    model.SetBool(TColorsCtl::SpdBut_Feed_And_Shift_Samples, true);
    // Half-transparent red must not enter as plain red in this mode: the expected value comes from
    // ReverseSimulatedAlpha, and the second check makes sure that it really differs from red.
    BrushHead->BrushLoading->SetSourceAlphaMode(aaAutoAlpha);
    const TVector4f half(1, 0, 0, 0.5f);
    panel->AddPanSetItem(half);
    EXPECT_EQ(panel->FirstColorSwatch(), VectorToColor(TBrushLoading::ReverseSimulatedAlpha(half)));
    EXPECT_NE(panel->FirstColorSwatch(), clRed);
    // In this mode the alpha is dropped, so (1, 0, 0, 0.5) enters as full red.
    BrushHead->BrushLoading->SetSourceAlphaMode(aaRGBOnly);
    panel->AddPanSetItem(half);
    EXPECT_EQ(panel->FirstColorSwatch(), clRed);

    // A right press opens the cell menu; Delete and Rename act on that cell.
    SetPans({"clRed", "clLime"});
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    // The right press is what tells the panel which cell the menu is for. The menu can then be
    // hidden and its actions triggered directly, and they still act on cell 1.
    QTest::mousePress(panel->PansPalette(), Qt::RightButton, {}, Cell(1));
    QTest::mouseRelease(panel->PansPalette(), Qt::RightButton, {}, Cell(1));
    ASSERT_TRUE(panel->PanCellMenu()->isVisible());
    panel->PanCellMenu()->hide();
    // The answer is queued before the action is triggered, because the prompt is answered from
    // inside the trigger call.
    prompter.PushText("Leaf");
    panel->PanCellMenu()->findChild<QAction*>("Rename1")->trigger();
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Caption, "Edit pan name");
    EXPECT_EQ(prompter.Records()[0].Text, "Name:");
    EXPECT_EQ(panel->PansPalette()->Names().value(1), "Leaf");
    prompter.PushCancel();
    panel->PanCellMenu()->findChild<QAction*>("Rename1")->trigger();
    EXPECT_EQ(panel->PansPalette()->Names().value(1), "Leaf") << "cancelled: the name stays";
    panel->DeletePanMenuItem()->trigger();
    EXPECT_EQ(panel->PansPalette()->Colors(), QStringList{"clRed"});
    // The name of the deleted cell goes with its colour; otherwise "Leaf" would be left over with
    // no pan.
    EXPECT_EQ(panel->PansPalette()->Names().size(), 1);
    EXPECT_FALSE(panel->DeletePanMenuItem()->isEnabled()) << "the last pan stays";
    // A cell the pans palette does not have (from the sliders' palette) changes nothing.
    panel->DeletePan(7);
    panel->RenamePan(7);
    EXPECT_EQ(panel->PansPalette()->Count(), 1);

    // "Add a pan" from the loading takes the base gradient's selected node.
    panel->GradientBase().SetColor(0xFF204060u, 0);
    // The node colour 0xFF204060 is written alpha, red, green, blue, so the new pan is red 0x20,
    // green 0x40, blue 0x60. Shifting is on again, which is why it is looked for in the first
    // cell.
    panel->GradientBase().SetSelectedIndex(0);
    panel->PansOptionsMenu()->findChild<QAction*>("fromselectedloading1")->trigger();
    EXPECT_EQ(panel->FirstColorSwatch(), RGBColor(0x20, 0x40, 0x60));
}

// Covers three ways for a held pan to load: it was already selected, the pressure reaches 0.45, or
// the wait of 150 ms has passed.
TEST_F(PansPage, APressedPanLoadsAtOnceOrAfterItsWait) {
    Make();
    SetPans({"clRed", "clLime", "clBlue"});
    TmbColorPalette* p = panel->PansPalette();
    p->SetSelectedCell(0);
    // Pressure 0.3 is below the 0.45 limit and no time has gone by, so only the existing selection
    // of cell 0 can explain the load.
    Press(p, 0, 0.3f);
    EXPECT_TRUE(panel->PaletteMouseDown());
    panel->DabLoadingOnProgress(0.016);
    EXPECT_EQ(LastDab(), clRed) << "the selected pan loads from the first frame";
    Release(p, 0);
    EXPECT_FALSE(panel->PaletteMouseDown());

    Press(p, 1, 0.3f);
    panel->DabLoadingOnProgress(0.016);
    EXPECT_EQ(LastDab(), clRed) << "another pan waits below pressure 0.45";
    // The limit itself is enough: exactly 0.45 loads on the next frame without the wait.
    SceneCursor.SetPressure(0.45f);
    panel->DabLoadingOnProgress(0.016);
    EXPECT_EQ(LastDab(), clLime);
    Release(p, 1);
    Press(p, 2, 0.3f);
    // The pressure stays at 0.3 here, so the 170 ms, a little over the 150 ms wait, are what lets
    // blue through.
    QTest::qWait(170);
    panel->DabLoadingOnProgress(0.016);
    EXPECT_EQ(LastDab(), clBlue) << "after 150 ms";
    Release(p, 2);
}

// Runs the same two frames twice, once with the pressure made from the time held and once with it
// set by hand, and expects identical base gradients.
TEST_F(PansPage, TheTimeRampStandsInForThePressure) {
    Make();
    SetPans({"clRed", "clLime"});
    TmbColorPalette* p = panel->PansPalette();
    p->SetSelectedCell(1); // no wait: the ramp alone decides
    bool ramp = true;
    // The hook reads the local flag by reference, so changing the flag later switches the ramp
    // without binding it again.
    panel->Host.BrushPenTimeRamp = [&ramp] { return ramp; };
    BrushHead->BrushLoading->Clear();
    Press(p, 1, 0.0f);
    panel->DabLoadingOnProgress(0.5); // 0.5 s held: pressure 0.5
    EXPECT_FLOAT_EQ(panel->DabLoadingEllipsedTime, 0.5f);
    panel->DabLoadingOnProgress(0.5); // 1 s: pressure 1
    const std::vector<TColor32> ramped = BaseColours(*panel);
    Release(p, 1);

    // The same frames with the pen at 0.5, then 1.
    ramp = false;
    // Each run starts from a cleared loading; paint left from the first run would otherwise mix
    // into the second and spoil the comparison.
    BrushHead->BrushLoading->Clear();
    Press(p, 1, 0.5f);
    panel->DabLoadingOnProgress(0.5);
    SceneCursor.SetPressure(1.0f);
    panel->DabLoadingOnProgress(0.5);
    EXPECT_EQ(BaseColours(*panel), ramped);
    Release(p, 1);

    // Every press starts the ramp again.
    ramp = true;
    Press(p, 0, 0.0f);
    // No frame has run since this press, so the zero was set by the press itself.
    EXPECT_EQ(panel->DabLoadingEllipsedTime, 0.0f);
    Release(p, 0);
}

TEST_F(PansPage, TouchLoadsAtOnceAndTheSimplePaletteReplacesTheLoading) {
    Make();
    SetPans({"clRed", "clLime", "clBlue"});
    // QTest presses arrive as mouse presses, so the finger case needs its own touch-screen device
    // and events built by hand around it.
    QPointingDevice touch("test touch", 4242, QInputDevice::DeviceType::TouchScreen,
                          QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    auto touchPress = [&touch](TmbColorPalette* p, int cell) {
        const QPointF pos = p->CellRect(cell).center();
        QMouseEvent e(QEvent::MouseButtonPress, pos, p->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier, &touch);
        QApplication::sendEvent(p, &e);
    };
    touchPress(panel->PansPalette(), 2);
    // The press alone sets the pressure to 0.55, above the 0.45 limit, and loads the pan;
    // DabLoadingOnProgress is not called here.
    EXPECT_FLOAT_EQ(SceneCursor.FPressure, 0.55f);
    EXPECT_EQ(LastDab(), clBlue);
    Release(panel->PansPalette(), 2);

    panel->SetWacomSimplePaintingMode(true);
    EXPECT_TRUE(panel->WacomUI()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->WacomPalette()->Colors(), panel->PansPalette()->Colors());
    // Cell 1 is lime. The check masks off the alpha byte and wants 0x00FF00 in each node, which
    // means nothing of the earlier blue is left.
    touchPress(panel->WacomPalette(), 1);
    for (TColor32 c : BaseColours(*panel))
        EXPECT_EQ(c & 0xFFFFFFu, 0x00FF00u) << "pressure 2 replaces every node";
    EXPECT_FALSE(panel->ColorPickerMouseDown()) << "the simple palette holds no picker";
    Release(panel->WacomPalette(), 1);
    panel->SetWacomSimplePaintingMode(false);
    EXPECT_FALSE(panel->WacomUI()->isVisibleTo(panel.get()));
}

// Compares MakeSimpleDipLoading with the same dips made one by one through LoadColorOnBrush,
// starting both times from the same loading.
TEST_F(PansPage, CaptureDipsFollowTheirTable) {
    Make();
    SetPans({"clRed", "clLime", "clBlue"});
    // Mode n dips n pans, from the nth back to the first, so the first pan goes on last. The order
    // matters because a later dip acts on what the earlier ones left.
    const struct {
        int Mode;
        std::vector<std::pair<TColor, float>> Dips;
    } cases[] = {
        {1, {{clRed, 0.6f}}},
        {2, {{clLime, 0.65f}, {clRed, 0.5f}}},
        {3, {{clBlue, 0.8f}, {clLime, 0.65f}, {clRed, 0.5f}}},
    };
    for (const auto& c : cases) {
        BrushHead->BrushLoading->UserSetSingleColor(clWhite);
        BrushHead->BrushLoading->Clear();
        for (const auto& [colour, pressure] : c.Dips)
            panel->LoadColorOnBrush(colour, pressure, 0.1);
        const std::vector<TColor32> want = BaseColours(*panel);
        BrushHead->BrushLoading->UserSetSingleColor(clWhite);
        // Revert is switched off first, so that finding it on afterwards proves the dip enabled
        // it.
        panel->SetRevertLoadingEnabled(false);
        panel->MakeSimpleDipLoading(c.Mode);
        EXPECT_EQ(BaseColours(*panel), want) << c.Mode;
        EXPECT_TRUE(panel->RevertLoadingEnabled()) << c.Mode;
    }
    // Any other mode dips nothing.
    BrushHead->BrushLoading->UserSetSingleColor(clWhite);
    const std::vector<TColor32> white = BaseColours(*panel);
    panel->MakeSimpleDipLoading(0);
    EXPECT_EQ(BaseColours(*panel), white);
}

// Covers the wetness buttons of the simple layout, then the consume switch, the eraser button and
// the tabs of the simple painting mode.
TEST_F(PansPage, SimpleLayoutWetnessAndModes) {
    Make();
    TVeryEasyWetness& v = BrushHead->VeryEasyWetness;
    // A press moves the level by one: from 5 the inkstone gives 6 and the towel 4. At the ends it
    // stays put, 12 remaining 12 and 1 remaining 1.
    const struct {
        float Level;
        bool Inkstone;
        float Want;
    } cases[] = {{12, true, 12}, {1, false, 1}, {5, true, 6}, {5, false, 4}};
    for (const auto& c : cases) {
        v.SetVeryEasyWetness(c.Level);
        if (c.Inkstone) {
            panel->InkstoneDown();
            panel->DabLoadingOnProgress(0.5); // held: nothing per frame
            // The level is unchanged while the inkstone is held, however long the frame, so the
            // one step comes with the release.
            EXPECT_EQ(v.FVeryEasyWetness, c.Level);
            panel->InkstoneUp();
        } else {
            panel->TowelVEDown();
            panel->TowelVEUp();
        }
        EXPECT_EQ(v.FVeryEasyWetness, c.Want) << c.Level << (c.Inkstone ? " inkstone" : " towel");
        EXPECT_EQ(panel->SimpleWetnessBar()->value(), int(c.Want));
    }
    // The consume switch counts only in the simple layout.
    panel->findChild<QAbstractButton*>("scGPToggleSwitch_BrushPen_ConsumingInk")->setChecked(true);
    EXPECT_FALSE(v.FUseConsumption);
    panel->SetWacomSimplePaintingMode(true);
    EXPECT_TRUE(v.FUseConsumption);
    bool erasing = false;
    // The panel on its own has no eraser to switch, so the hook records the request.
    panel->Host.SetEraserDown = [&erasing](bool down) { erasing = down; };
    panel->findChild<QToolButton*>("SpeedButton_Eraser")->click();
    EXPECT_TRUE(erasing);

    panel->SetSimplePaintingMode(true);
    // Each tab is compared with one condition: the wheel must be visible and the others hidden.
    for (int i = 0; i < panel->PageControl()->count(); ++i)
        EXPECT_EQ(panel->PageControl()->isTabVisible(i), i == csWheel) << i;
    EXPECT_EQ(panel->ColorSourceUI(), csWheel);
    panel->SetSimplePaintingMode(false);
    EXPECT_TRUE(panel->PageControl()->isTabVisible(csPans));
}

TEST_F(PansPage, TheEditorTakesThePanSetAndRenamesItsPreset) {
    Make();
    SetPans({"clRed", "clLime", "clBlue"});
    TProfileManager& m = *panel->PanSetProfileManager();
    const std::string oldName = m.GetProfileName();
    // The second set exists so that its name is taken when the editor later tries to rename the
    // first one to "Other".
    ASSERT_TRUE(m.AddProfile("Other", true));
    ASSERT_NE(m.FindProfile(oldName), -1);
    m.SetCurrentProfile(m.FindProfile(oldName), true);
    SetPans({"clRed", "clLime", "clBlue"});
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);

    // The callback is registered before EditPanSet because that call does not return until the
    // dialog is closed; the callback works the dialog from inside it.
    test::WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TDialogEditColorPans*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Palette()->SelectedCell(), 0);
        d->RingPicker()->SetSelectedColor(clFuchsia); // the marked pan follows the ring
        d->SetPanSetName("Autumn");
        d->findChild<QPushButton*>("Button_OK")->click();
    });
    panel->EditPanSet();
    EXPECT_EQ(panel->PansPalette()->GetColor(0), clFuchsia);
    EXPECT_EQ(m.GetProfileName(), "Autumn");
    const QImage thumb = panel->PanSetThumbs()[size_t(m.CurrentProfile())].pixmap(64, 16).toImage();
    // Fuchsia in the thumbnail's first column shows that the accepted set redrew its picture too.
    EXPECT_EQ(QColor(thumb.pixel(0, 8)), QColor(255, 0, 255));

    // A name the presets refuse: the colours are taken, the old name stays and the user is told.
    test::WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TDialogEditColorPans*>(w);
        d->RingPicker()->SetSelectedColor(clAqua);
        d->SetPanSetName("Other");
        d->findChild<QPushButton*>("Button_OK")->click();
    });
    panel->EditPanSet();
    EXPECT_EQ(panel->PansPalette()->GetColor(0), clAqua);
    EXPECT_EQ(m.GetProfileName(), "Autumn");
    ASSERT_FALSE(prompter.Records().empty());
    EXPECT_EQ(prompter.Records().back().Caption, "Edit Pan Set");

    // Cancel changes nothing; the size and place are kept for the next time.
    test::WhenModal([](QWidget* w) {
        // The dialog is resized before it is cancelled: the pans must stay as they were, yet the
        // new size has to be stored for the next opening.
        w->resize(760, 540);
        w->findChild<QPushButton*>("Button_Cancel")->click();
    });
    panel->EditPanSet();
    EXPECT_EQ(panel->PansPalette()->GetColor(0), clAqua);
    EXPECT_TRUE(casualIni.SectionExists("DialogEditColorPans"));
    QSize reopened;
    test::WhenModal([&reopened](QWidget* w) {
        reopened = w->size();
        static_cast<QDialog*>(w)->reject();
    });
    panel->EditPanSet();
    EXPECT_EQ(reopened, QSize(760, 540));

    // The manager's "Add" opens the new set in the editor.
    bool opened = false;
    // The callback notes the dialog and rejects it, since AddDefaultProfile would otherwise wait
    // for a user.
    test::WhenModal([&opened](QWidget* w) {
        opened = qobject_cast<TDialogEditColorPans*>(w) != nullptr;
        static_cast<QDialog*>(w)->reject();
    });
    m.AddDefaultProfile("Third");
    EXPECT_TRUE(opened);
}

// The editor on its own: the clipboard text both ways, random sets and the names box.
class PanEditor : public ::testing::Test {
protected:
    void SetUp() override { test::QtApp(); }
    TScriptedPrompter prompter;
    // Built from the prompter, so it has to be declared after it; members are destroyed in
    // reverse, which ends the scope first.
    TScopedPrompter scope{prompter};
};

TEST_F(PanEditor, ClipboardTextBothWays) {
    TDialogEditColorPans d;
    d.AssignPanSet("Autumn", {"clBlack", "$001C203F"}, {"Soot"}, 32);
    // The label counts names, not pans: two colours and one name give 1.
    EXPECT_EQ(d.NamesLabel()->text(), "Pane Names (1)");
    d.ExportColorsToClipBoard();
    // The palette text $001C203F holds blue, green, red, so the web code comes out as #3F201C. The
    // set's name is the first line and each line ends with a carriage return and line feed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Autumn\r\n#000000\r\n#3F201C\r\n");

    QGuiApplication::clipboard()->setText("background:#3F201C;color:#FFF");
    d.ImportColorsFromClipBoard();
    // Only the six-digit code counts as a colour; #FFF is passed over. The clipboard line also
    // becomes the set's name, with its colons turned into dashes.
    EXPECT_EQ(d.Colors().size(), 1);
    EXPECT_EQ(d.Palette()->GetColor(0), RGBColor(0x3F, 0x20, 0x1C));
    EXPECT_EQ(d.GetPanSetName(), "background-#3F201C;color-#FFF");
    EXPECT_EQ(d.Names(), QStringList{"Soot"}) << "names stay";

    // No code: a warning, nothing changes. No text at all: nothing.
    QGuiApplication::clipboard()->setText("nothing to see");
    d.ImportColorsFromClipBoard();
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Caption, "Color Import");
    EXPECT_EQ(prompter.Records()[0].MsgKind, TMsgKind::mkWarning);
    EXPECT_EQ(d.Colors().size(), 1);
    QGuiApplication::clipboard()->clear();
    d.ImportColorsFromClipBoard();
    EXPECT_EQ(prompter.Records().size(), 1u);

    // Past 64 codes the rest is dropped and the user is told how many.
    QString many;
    for (int i = 0; i < 66; ++i)
        many += "#A0B0C0\n";
    QGuiApplication::clipboard()->setText(many);
    d.ImportColorsFromClipBoard();
    EXPECT_EQ(d.Colors().size(), 64);
    ASSERT_EQ(prompter.Records().size(), 2u);
    // 66 codes less the limit of 64 leaves two dropped, and that number must appear in the
    // message.
    EXPECT_NE(prompter.Records()[1].Text.find('2'), std::string::npos);

    // The copy notice shows, then goes.
    d.show();
    d.findChild<QPushButton*>("Button_Copy_To_Clipboard")->click();
    EXPECT_TRUE(d.Notice()->isVisible());
    // Waits in steps of 10 ms for up to 3 seconds, twice the notice's time, and stops as soon as
    // it has gone.
    for (int i = 0; i < 300 && d.Notice()->isVisible(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(d.Notice()->isVisible()) << "gone after its 1500 ms";
}

TEST_F(PanEditor, RandomSetsPickersAndNames) {
    TDialogEditColorPans d;
    d.AssignPanSet("Set", QStringList(4, "clWhite"), {}, 32);
    d.show();
    QApplication::processEvents();
    // Asking for sixteen grows the set of four, selects the first pan and brings the RGB selector
    // to its colour.
    d.RandomizePans(16);
    EXPECT_EQ(d.Colors().size(), 16);
    EXPECT_EQ(d.Palette()->SelectedCell(), 0);
    EXPECT_EQ(d.RGBSelector()->SelectedColor(), d.Palette()->GetColor(0));

    // The screen sampler recolours only the pan last clicked.
    QTest::mouseClick(d.Palette(), Qt::LeftButton, {}, d.Palette()->CellRect(3).center());
    EXPECT_EQ(d.LastSelectedPaletteCellIndex(), 3);
    d.DeskPickerSelColorChange(clTeal);
    EXPECT_EQ(d.Palette()->GetColor(3), clTeal);
    // Setting the selection in code is not a click, so the last clicked pan is still 3 and navy
    // must not reach cell 5.
    d.Palette()->SetSelectedCell(5);
    d.DeskPickerSelColorChange(clNavy);
    EXPECT_NE(d.Palette()->GetColor(5), clNavy);

    // Each line of the box is one name, and the label's count follows the text.
    d.NamesMemo()->setPlainText("one\ntwo\nthree");
    EXPECT_EQ(d.Names(), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(d.NamesLabel()->text(), "Pane Names (3)");
}

} // namespace
} // namespace lw
