// The "Format" section of the paper-operations page on a host that writes down what it is asked:
// format presets read from a real preset file (defaults, rounding, refusals, applying once), the
// size display and its unit, the reaction to new dimensions, and the paper size dialog's flow from
// "Change Dimensions" and Ctrl+N with the dialog answered by a script.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "uDialogSetPaperSize.h"
#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFormSettingsStorages.h"
#include "uFrPaperOp.h"
#include "uPaperShape.h"
#include "uPrompter.h"
#include "uProfileManager.h"
#include "uSettingsModel.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Deletes what an earlier run left under the same name before creating the folder, so old presets
// or settings can't leak into the result. Tests pass different names because the system's
// temporary folder is shared between them.
fs::path TempFolder(const char* name) {
    const fs::path p = fs::temp_directory_path() / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete before a profile manager reads it. The file name has to match the "PaperUsage" given
// to TProfileManager::Init.
void WritePresets(const fs::path& folder, const std::string& body) {
    std::ofstream(folder / "PaperUsage.cfg") << body;
}

// Three presets; the second is the last used one. "Wide" has no "SRRatio" and an output scale of 2.6.
const char* kPresets = "[Main]\nProfile Count=3\nProfile Last Used=1\n"
                       "[Profile 0]\nName=Square\nPaintMapDim.Width=512\nPaintMapDim.Height=512\nLBMRatio=1\n"
                       "DMRatio=4\nSRRatio=2\nOutputScale=4\n"
                       "[Profile 1]\nName=Wide\nPaintMapDim.Width=1536\nPaintMapDim.Height=1024\nLBMRatio=2\n"
                       "DMRatio=2\nOutputScale=2.6\n"
                       "[Profile 2]\nName=Broken\nPaintMapDim.Width=10\nPaintMapDim.Height=-4\n";

// The page under test writes new dimensions straight into Dims through the pointer from PaperDims,
// and the callbacks count or collect what it asks for. Tests therefore compare both the resulting
// Dims and the number of requests.
struct FormatPage : ::testing::Test {
    void SetUp() override {
        test::QtApp();
        // The flag is static and the first applied preset clears it, so without this line the
        // outcome would depend on which test ran earlier in the process.
        TFrPaperOp::ApplyPaperUsageFlag = true; // as at start
        DialogSetPaperSizeHost = {};
        // Arguments are width, height, LBMRatio, DryMaskRatio, DryMaskSRRatio and OutputScale. The
        // size and the SR ratio of 1 differ from what the valid presets produce, so an applied
        // preset can be told from the starting state.
        Dims.Assign(256, 256, 1, 4, 1, 4.0f);
        f = std::make_unique<TFrPaperOp>();
        TFrPaperOpHost& h = f->Host;
        h.PaperDims = [this] { return &Dims; };
        // Dims already holds the new values when this is called. The fake only counts the call and
        // reports back to the page, which closes the loop that refreshes the size display and
        // reaches InitTextures.
        h.ApplyPaperDims = [this] {
            ++Applied;
            f->OnUpdatePaintSimDimensions(Dims, NoCropExpand);
        };
        h.ClearPaperContent = [this] { ++Cleared; };
        h.ClearNeedPromptSave = [this] { ++PromptCleared; };
        h.ReDeriveTilt = [this] { ++Tilts; };
        h.PromptSaveForPaperChange = [this] {
            ++Prompts;
            return SaveAnswer;
        };
        // Raw pixels are needed as soon as one side is not a multiple of 64: 1000 % 64 is 40, so
        // 1000 x 768 needs them, while 1024 x 768 is 16 x 12 units.
        h.NeedRawUnit = [this] { return Dims.TargetPaintMapDim.Width % 64 || Dims.TargetPaintMapDim.Height % 64; };
        h.SetPaperRawUnit = [this](bool v) { PaperRawUnit = v; };
        h.ConsoleLine = [this](const std::string& l) { Lines.push_back(l); };
        h.InitTextures = [this](const TPaintSimDimensons& d, const TCropExpandOp&) { Textures.push_back(d); };
        h.ReportRefusedFormat = [this](const std::string& why) { Refusals.push_back(why); };
        h.HasContent = [] { return false; };
        // Applies the margins as plain additions, so a test can check the final size as well as
        // the request. A left margin of 64 turns a width of 1024 into 1088; ratios and scale are
        // carried over unchanged.
        h.UserCropExpand = [this](const TMargin4i& m) {
            Crops.push_back(m);
            Dims.Assign(Dims.TargetPaintMapDim.Width + m.Left + m.Right, Dims.TargetPaintMapDim.Height + m.Top + m.Bottom,
                        Dims.LBMRatio, Dims.DryMaskRatio, Dims.DryMaskSRRatio, Dims.OutputScale);
        };
        h.AfterCropExpand = [this] { ++AfterCrops; };
        h.ClearWithUndo = [this] { ++UndoClears; };
        h.SetTaskbarBusy = [this](bool b) { Busy.push_back(b); };
        f->Bind(Model);
        f->Init(3, 1.0f);
    }
    // The page is destroyed before the manager it was connected to by InitProfileManagers. The
    // dialog host is global, so its script is dropped too and can't answer a dialog in a later
    // test.
    void TearDown() override {
        DialogSetPaperSizeHost = {};
        f.reset();
        Manager.reset();
    }
    // Init reads the presets from the folder, then InitProfileManagers lets the page build its
    // list and apply the last used preset. Host callbacks must be set by then, because the
    // counters already change during this call.
    void LoadPresets(const fs::path& folder) {
        Manager = std::make_unique<TProfileManager>("PaperUsageProfileManager");
        Manager->AskForDefaultOnLoadingEmptySet = false;
        Manager->Init("PaperUsage", folder, "", "", true);
        f->InitProfileManagers(*Manager);
    }
    // The dialog answered by Script (OK unless it returns false).
    void Answer(std::function<bool(TDialogSetPaperSize&)> Script) {
        // Replaces the modal loop, which would wait for a user. The script is captured by value
        // because the dialog opens after Answer has returned.
        DialogSetPaperSizeHost.RunModal = [Script](TDialogSetPaperSize& d) {
            // The dialog has to be shown before the script runs, since isVisible() on a child is
            // false while its window is hidden.
            d.show();
            // An empty script counts as OK with nothing changed.
            const bool ok = !Script || Script(d);
            if (ok) d.accept();
            else d.reject();
            // accept() and reject() have set the result by now, so the caller sees the same code a
            // modal run would give.
            return d.result();
        };
    }

    TSettingsModel Model;
    TPaintSimDimensons Dims;
    std::unique_ptr<TFrPaperOp> f;
    std::unique_ptr<TProfileManager> Manager;
    int Applied = 0, Cleared = 0, PromptCleared = 0, Tilts = 0, Prompts = 0, AfterCrops = 0, UndoClears = 0;
    // False plays a user who cancels the save question.
    bool SaveAnswer = true;
    bool PaperRawUnit = false;
    std::vector<std::string> Lines, Refusals;
    std::vector<TPaintSimDimensons> Textures;
    std::vector<TMargin4i> Crops;
    std::vector<bool> Busy;
};

TEST(PaperUsageValues, MissingOrUnreadableValuesTakeTheirDefaults) {
    using TMap = std::vector<std::pair<std::string, std::string>>;
    struct TCase {
        const char* Name;
        TMap Stored;
        // The expected values follow the order width, height, LBMRatio, DMRatio, SRRatio,
        // OutputScale, so {-5, 256, 0, 4, 4, 1.0f} means a width of -5 and an LBMRatio of 0.
        TPaperUsageValues Want;
    } cases[] = {
        {"empty", {}, {256, 256, 1, 4, 4, 1.0f}},
        {"no SRRatio, scale 2.6", {{"PaintMapDim.Width", "1024"}, {"OutputScale", "2.6"}}, {1024, 256, 1, 4, 4, 3.0f}},
        {"halves to even", {{"OutputScale", "2.5"}}, {256, 256, 1, 4, 4, 2.0f}},
        {"letters", {{"PaintMapDim.Height", "tall"}, {"DMRatio", "x"}, {"OutputScale", "big"}}, {256, 256, 1, 4, 4, 1.0f}},
        {"negative and zero stay for the check", {{"PaintMapDim.Width", "-5"}, {"LBMRatio", "0"}}, {-5, 256, 0, 4, 4, 1.0f}},
        {"huge", {{"PaintMapDim.Width", "99999999999999999999999"}, {"PaintMapDim.Height", "5000000000"}},
         {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 1, 4, 4, 1.0f}},
    };
    // The scale is rounded to a whole number, 2.6 to 3 and the tie 2.5 to the even 2. Sizes beyond
    // 32 bits stop at the largest int32_t, so 5000000000 becomes 2147483647 instead of wrapping
    // round. Negative and zero values pass through, because refusing them is the job of a later
    // check.
    for (const TCase& c : cases) {
        // The reader takes its values through a lookup function, so no file is needed here. A
        // missing key is reported as nullopt, which is different from a stored text that can't be
        // parsed, yet both end in the default.
        const TPaperUsageValues v = ReadPaperUsageValues([&](const std::string& key) -> std::optional<std::string> {
            for (const auto& [k, t] : c.Stored)
                if (k == key) return t;
            return std::nullopt;
        });
        EXPECT_EQ(v.Width, c.Want.Width) << c.Name;
        EXPECT_EQ(v.Height, c.Want.Height) << c.Name;
        EXPECT_EQ(v.LBMRatio, c.Want.LBMRatio) << c.Name;
        EXPECT_EQ(v.DMRatio, c.Want.DMRatio) << c.Name;
        EXPECT_EQ(v.SRRatio, c.Want.SRRatio) << c.Name;
        EXPECT_EQ(v.OutputScale, c.Want.OutputScale) << c.Name;
    }
}

TEST_F(FormatPage, StartAppliesTheLastUsedPresetOnceAndTheSamePresetAgainDoesNothing) {
    const fs::path folder = TempFolder("lw_paper_usage_start");
    WritePresets(folder, kPresets);
    LoadPresets(folder);
    // The list was built in mock-up (nothing applied), then "Wide" applied for real.
    EXPECT_EQ(Applied, 1);
    EXPECT_EQ(Cleared, 1);
    EXPECT_EQ(PromptCleared, 1);
    EXPECT_EQ(Prompts, 0); // no save question while the list is built
    EXPECT_EQ(Dims.TargetPaintMapDim, (TDim2D{1536, 1024}));
    EXPECT_EQ(Dims.LBMRatio, 2);
    EXPECT_EQ(Dims.DryMaskRatio, 2);
    // "Wide" stores no SRRatio, so this is the default of 4 replacing the 1 that SetUp assigned.
    EXPECT_EQ(Dims.DryMaskSRRatio, 4);
    // The stored 2.6 was rounded up.
    EXPECT_EQ(Dims.OutputScale, 3.0f);
    EXPECT_FALSE(TFrPaperOp::ApplyPaperUsageFlag);
    // Textures are set up through ApplyPaperDims, so a single entry confirms that the mock-up pass
    // didn't reach them.
    EXPECT_EQ(Textures.size(), 1u);
    // The broken preset only left a console line while the list was built.
    EXPECT_TRUE(Refusals.empty());
    // One format thumbnail per preset: "Square" a square outline, "Wide" a 3 : 2 one.
    ASSERT_EQ(f->FormatThumbs().size(), 3u);
    const QImage sq = f->FormatThumbs()[0], wide = f->FormatThumbs()[1];
    // In an 18 x 12 image a square outline is 12 wide and starts at (18 - 12) / 2 = 3, so pixel 1
    // is outside it and pixel 3 on its edge. 1536 : 1024 is 3 : 2, the same as 18 : 12, so that
    // outline starts at pixel 0.
    EXPECT_EQ(sq.size(), QSize(18, 12));
    EXPECT_EQ(qAlpha(sq.pixel(1, 6)), 0);          // left of the 12 x 12 outline
    EXPECT_EQ(qAlpha(sq.pixel(3, 6)), 255);        // its left edge
    EXPECT_EQ(qAlpha(sq.pixel(9, 6)), 0);          // hollow
    EXPECT_EQ(qAlpha(wide.pixel(0, 6)), 255);      // 18 x 12 fills the width
    EXPECT_EQ(qAlpha(wide.pixel(9, 6)), 0);        // hollow
    // The same preset again: the save question, but nothing applied or cleared.
    Manager->SetCurrentProfile(1, false);
    EXPECT_EQ(Prompts, 1);
    EXPECT_EQ(Applied, 1);
    EXPECT_EQ(Cleared, 1);
    // Another preset applies and clears.
    Manager->SetCurrentProfile(0, false);
    EXPECT_EQ(Applied, 2);
    EXPECT_EQ(Dims.TargetPaintMapDim, (TDim2D{512, 512}));
    // "Square" stores its own SRRatio, which takes the place of the default.
    EXPECT_EQ(Dims.DryMaskSRRatio, 2);
    // A cancelled save question keeps the paper.
    SaveAnswer = false;
    Manager->SetCurrentProfile(1, false);
    EXPECT_EQ(Applied, 2);
    // The cancelled switch must also leave the manager on its former preset, or the list would
    // name a format the paper doesn't have.
    EXPECT_EQ(Manager->CurrentProfile(), 0);
    // A factory reset asks the same save question, so the refusal still set in SaveAnswer stops it
    // as well.
    EXPECT_FALSE(Manager->OnBeforeProceedFactoryReset(*Manager));
}

TEST_F(FormatPage, ARefusedPresetLeavesThePaperAndSaysWhyOnce) {
    const fs::path folder = TempFolder("lw_paper_usage_refused");
    std::string body = kPresets;
    // The 11 is the length of "Last Used=1"; the replacement is equally long and only the digit
    // changes. It points the start at "Broken", whose height of -4 is refused.
    body.replace(body.find("Last Used=1"), 11, "Last Used=2");
    WritePresets(folder, body);
    LoadPresets(folder);
    // The mock-up pass left "Wide" in the record; with nothing applied the record is put back.
    EXPECT_EQ(Applied, 0);
    EXPECT_EQ(Cleared, 0);
    EXPECT_EQ(Dims.TargetPaintMapDim, (TDim2D{256, 256}));
    // "Broken" is visited while the list is built and again as the last used preset, but just the
    // real attempt is reported to the host.
    EXPECT_EQ(Refusals.size(), 1u);
}

TEST_F(FormatPage, ChoosingARefusedPresetKeepsThePaintingAndItsSize) {
    const fs::path folder = TempFolder("lw_paper_usage_refused2");
    std::string body = kPresets;
    body.replace(body.find("Last Used=1"), 11, "Last Used=0");
    WritePresets(folder, body);
    LoadPresets(folder);
    // Later counts are compared with this one, so the test stops here if "Square" was not applied
    // first.
    ASSERT_EQ(Applied, 1);
    Manager->SetCurrentProfile(2, false);
    EXPECT_EQ(Refusals.size(), 1u);
    EXPECT_EQ(Applied, 1);
    // Still the one clear from the start: the preset has to be checked before the paper is
    // cleared, or a refused format would cost the user the painting.
    EXPECT_EQ(Cleared, 1);
    EXPECT_EQ(Dims.TargetPaintMapDim, (TDim2D{512, 512}));
}

TEST_F(FormatPage, SavingAPresetWritesTheDimensionsButNeverSRRatio) {
    Dims.Assign(1024, 768, 2, 3, 4, 2.0f);
    std::vector<std::string> keys;
    for (const auto& [k, v] : f->StoragePaperUsageAfterSavePlacement())
        keys.push_back(k + "=" + v);
    // The comparison covers order and completeness, so the SR ratio of 4 set above would show up
    // if it were written. A preset saved this way takes the default SRRatio when it is read again.
    EXPECT_EQ(keys, (std::vector<std::string>{"PaintMapDim.Width=1024", "PaintMapDim.Height=768", "LBMRatio=2",
                                              "DMRatio=3", "OutputScale=2"}));
}

TEST_F(FormatPage, SizeDisplayShowsUnitsOrPixelsAndTheAspectRatio) {
    struct TCase {
        int W, H;
        const char* SizeW;
        const char* SizeH;
        const char* Units;
        const char* Hint;
    } cases[] = {
        {1024, 768, "16", "12", "units", "Aspect Ratio 4 : 3"},
        {1536, 1024, "24", "16", "units", "Aspect Ratio 3 : 2"},
        // Not whole units: the display switches to pixels and stays there.
        {1000, 768, "1000", "768", "px units", nullptr},
        {1024, 768, "1024", "768", "px units", "Aspect Ratio 4 : 3"},
    };
    // The rows depend on their order. The first and last have the same 1024 x 768, but the third,
    // 1000 / 64 = 15.625 units wide, has switched the display to pixels in between, so the last
    // reads 1024 instead of 16.
    for (const TCase& c : cases) {
        Dims.Assign(c.W, c.H, 1, 4, 4, 4.0f);
        Lines.clear();
        f->OnUpdatePaintSimDimensions(Dims, NoCropExpand);
        EXPECT_EQ(f->PaperSizeW()->text().toStdString(), c.SizeW) << c.W;
        EXPECT_EQ(f->PaperSizeH()->text().toStdString(), c.SizeH) << c.W;
        EXPECT_EQ(f->UnitsLabel()->text().toStdString(), c.Units) << c.W;
        // A row without a hint leaves the wording open; the next check still requires both
        // tooltips to agree.
        if (c.Hint) {
            EXPECT_EQ(f->PaperShape()->toolTip().toStdString(), c.Hint) << c.W;
        }
        EXPECT_EQ(f->PaperSizeLabelPanel()->toolTip(), f->PaperShape()->toolTip());
        EXPECT_EQ(Lines.back(), std::string("Setting paper to ") + c.SizeW + " x " + c.SizeH + " " + c.Units) << c.W;
        EXPECT_EQ(Textures.back().TargetPaintMapDim, (TDim2D{c.W, c.H}));
    }
    EXPECT_TRUE(f->RawUnit());
    EXPECT_TRUE(PaperRawUnit);
    // The shape is drawn in whole units (a grid only in unit display).
    f->SetRawUnit(false);
    EXPECT_EQ(f->UnitsLabel()->text(), "units");
    EXPECT_EQ(f->PaperSizeW()->text(), "16");
    EXPECT_FALSE(PaperRawUnit);
}

TEST_F(FormatPage, ChangeDimensionsWithNothingToDoChangesNothing) {
    Dims.Assign(1024, 768, 1, 4, 4, 4.0f);
    Answer(nullptr);
    // The dialog was accepted, but without a delta or a clear the method reports false and the
    // taskbar is not touched.
    EXPECT_FALSE(f->ShowSetPaperSizeDialog(false));
    EXPECT_TRUE(Crops.empty());
    EXPECT_EQ(UndoClears, 0);
    EXPECT_TRUE(Busy.empty());
    // Cancel: nothing either, whatever was chosen.
    Answer([](TDialogSetPaperSize& d) {
        d.SetLeftDelta(2);
        d.SpdBtn_Clear->setChecked(true);
        return false;
    });
    EXPECT_FALSE(f->ShowSetPaperSizeDialog(false));
    EXPECT_TRUE(Crops.empty());
    EXPECT_EQ(UndoClears, 0);
}

TEST_F(FormatPage, ClearContentPushesOneUndoStepAndKeepsTheSize) {
    Dims.Assign(1024, 768, 1, 4, 4, 4.0f);
    Answer([](TDialogSetPaperSize& d) {
        d.SpdBtn_Clear->click();
        return true;
    });
    EXPECT_TRUE(f->Button("Button_Change_Paper_Size") != nullptr);
    // Goes through the button instead of calling ShowSetPaperSizeDialog, so the connection between
    // the two is covered as well.
    f->Button("Button_Change_Paper_Size")->click();
    EXPECT_EQ(UndoClears, 1);
    EXPECT_TRUE(Crops.empty());
    EXPECT_EQ(Dims.TargetPaintMapDim, (TDim2D{1024, 768}));
    // The busy state is switched on once and off once, in that order; a missing second entry would
    // leave the taskbar busy.
    EXPECT_EQ(Busy, (std::vector<bool>{true, false}));
}

TEST_F(FormatPage, NewPaperAtTheCurrentSizeClearsWithoutCrop) {
    Dims.Assign(1024, 768, 1, 4, 4, 4.0f);
    Answer([](TDialogSetPaperSize& d) {
        EXPECT_TRUE(d.NewPaperMode());
        // The button has no purpose here because new paper clears by itself: the script doesn't
        // choose it, and one undoable clear is still expected.
        EXPECT_FALSE(d.SpdBtn_Clear->isVisible());
        return true;
    });
    EXPECT_TRUE(f->ShowSetPaperSizeDialog(true));
    EXPECT_EQ(UndoClears, 1);
    EXPECT_TRUE(Crops.empty());
}

TEST_F(FormatPage, AResizeCropsOrExpandsThenTheViewFollowsAndTheDialogsUnitStaysThere) {
    Dims.Assign(1024, 768, 1, 4, 4, 4.0f);
    Answer([](TDialogSetPaperSize& d) {
        // Deltas are entered in units of 64 pixels at this point, so 1 and 2 stand for 64 and 128
        // pixels. Switching the unit afterwards must keep the lengths, which the check of
        // Rules().Left confirms.
        d.SetLeftDelta(1);
        d.SetTopDelta(2);
        d.ComboBox_unit->setCurrentIndex(1); // pixel mode for this dialog only
        d.ComboBox_unitChange();
        EXPECT_EQ(d.Rules().Left, 64);
        return true;
    });
    EXPECT_TRUE(f->ShowSetPaperSizeDialog(false));
    ASSERT_EQ(Crops.size(), 1u);
    EXPECT_EQ(Crops[0], (TMargin4i{64, 0, 0, 128}));
    EXPECT_EQ(AfterCrops, 1);
    EXPECT_EQ(UndoClears, 0);
    // The switch to pixels inside the dialog must not reach the page's own display.
    EXPECT_FALSE(f->RawUnit());
    // 1024 + 64 = 1088 and 768 + 128 = 896.
    EXPECT_EQ(Dims.TargetPaintMapDim, (TDim2D{1088, 896}));
}

TEST(PaperFormatStorage, ChosenPresetAndUnitModeSurviveARestart) {
    test::QtApp();
    TScriptedPrompter prompter;
    // Declared before the runs, so the scripted prompter is still in place when their destructors
    // save.
    TScopedPrompter prompterScope{prompter};
    const fs::path folder = TempFolder("lw_paper_format_runs");
    WritePresets(folder, kPresets);
    // One session of the settings window with its own model, dimensions and manager. Two sessions
    // share nothing in memory but the static flag, so what the second one knows comes from the
    // folder.
    struct TRun {
        TSettingsModel Model;
        TPaintSimDimensons Dims;
        std::shared_ptr<void> Storages;
        std::unique_ptr<TFormSettings> Form;
        std::unique_ptr<TProfileManager> Manager;
        TFrPaperOp* Page = nullptr;
        explicit TRun(const fs::path& Folder, bool FirstRun) {
            TFrPaperOp::ApplyPaperUsageFlag = true;
            Dims.Assign(256, 256, 1, 4, 1, 4.0f);
            Form = std::make_unique<TFormSettings>(&Model);
            Form->SettingsFileExistedAtStart = !FirstRun;
            Storages = BindSettingsWindowStorages(*Form, Model, Folder);
            Page = qobject_cast<TFrPaperOp*>(Form->Frame(mtPaperOp));
            // The callback returns the address of a member, so a TRun has to stay where it was
            // constructed.
            Page->Host.PaperDims = [this] { return &Dims; };
            Page->Bind(Model);
            EXPECT_TRUE(Form->Init());
            Manager = std::make_unique<TProfileManager>("PaperUsageProfileManager");
            Manager->AskForDefaultOnLoadingEmptySet = false;
            Manager->Init("PaperUsage", Folder, "", "", true);
            Page->InitProfileManagers(*Manager);
        }
        ~TRun() {
            Form.reset();    // saves; the page lets go of the manager
            Manager.reset(); // writes the last used preset
            Storages.reset();
        }
    };
    {
        // The inner block ends the first session: its destructor writes the files, and the second
        // must not be constructed before that.
        TRun first(folder, true);
        EXPECT_EQ(first.Dims.TargetPaintMapDim, (TDim2D{1536, 1024}));
        first.Manager->SetCurrentProfile(0, false);
        first.Page->SetRawUnit(true);
    }
    {
        TRun second(folder, false);
        EXPECT_EQ(second.Dims.TargetPaintMapDim, (TDim2D{512, 512}));
        EXPECT_TRUE(second.Page->RawUnit());
        // Pixels, not units: in unit display a width of 512 would read 8.
        EXPECT_EQ(second.Page->PaperSizeW()->text(), "512");
    }
    // Both sessions have ended, so no destructor can write into the folder after it is gone.
    fs::remove_all(folder);
}

} // namespace
} // namespace lw
