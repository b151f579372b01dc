// The application page on its own (a model and a scroll box, no main window): the view tools' one
// choice, the window toggles' rules, the checker and alpha-mode rules, the typed zoom, the undo and
// the recent artworks.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "QtTestApp.h"
#include "uExPanel.h"
#include "uFormSettingsAppMenu.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uToggleGroup.h"

namespace lw {
namespace {

using S = TSettingsCtl;

// Answers input boxes with a given text and records the message boxes.
struct TScriptedPrompter : TPrompter {
    std::string Answer;
    std::vector<std::string> Messages;
    int MessageBox(const TMessageRequest& r) override {
        Messages.push_back(r.Text);
        return DefaultAnswer(r);
    }
    TTaskResult TaskBox(const TTaskRequest&) override { return {}; }
    TFileDialogResult OpenFileDialog(const TFileDialogRequest&) override { return {}; }
    TFileDialogResult SaveFileDialog(const TFileDialogRequest&) override { return {}; }
    std::optional<std::filesystem::path> SelectFolder(const TFolderRequest&) override { return {}; }
    TInputResult InputBox(const TInputRequest&) override { return {true, Answer}; }
};

struct AppMenuPage : ::testing::Test {
    void SetUp() override {
        test::QtApp();
        Box = std::make_unique<QScrollArea>();
        auto* content = new QWidget;
        auto* l = new QVBoxLayout(content);
        l->addStretch(1);
        Box->setWidget(content);
        Box->setWidgetResizable(true);
        Page = std::make_unique<TAppMenuPage>(M, Box.get());
    }
    void Click(const char* name) { Page->Button(name)->click(); }
    bool Down(const char* name) { return Page->Button(name)->isChecked(); }
    TSettingsModel M;
    std::unique_ptr<QScrollArea> Box;
    std::unique_ptr<TAppMenuPage> Page;
};

TEST_F(AppMenuPage, TheViewToolsAreOneChoiceThatMayBeEmpty) {
    int pan = -1, zoom = -1, rotate = -1;
    Page->Host.SetViewToolIcons = [&](bool p, bool z, bool r) {
        pan = p;
        zoom = z;
        rotate = r;
    };
    Page->BindActions();
    Click("Button_View_Pan");
    EXPECT_TRUE(Down("Button_View_Pan"));
    EXPECT_EQ(pan, 1);
    Click("Button_View_Zoom");
    EXPECT_FALSE(Down("Button_View_Pan"));
    EXPECT_TRUE(Down("Button_View_Zoom"));
    EXPECT_EQ(pan, 0);
    EXPECT_EQ(zoom, 1);
    Click("Button_View_Rotate");
    EXPECT_EQ(zoom, 0);
    EXPECT_EQ(rotate, 1);
    Click("Button_View_Rotate"); // the pressed tool again: none is left
    EXPECT_EQ(Page->Toggles().DownOf(1), nullptr);
    EXPECT_EQ(pan + zoom + rotate, 0);
    // The drawing aid is not built: its button is disabled and listed.
    EXPECT_FALSE(Page->Button("SpdBtn_Show_Rotation_Hint")->isEnabled());
    const auto list = Page->NotBuilt();
    EXPECT_NE(std::find(list.begin(), list.end(), "SpdBtn_Show_Rotation_Hint: the geometric drawing aid"),
              list.end());
}

// The cursor manager's own release (Esc on the canvas) and a touch show on the buttons without
// running their handlers; a touch also hands the released states to the cursor manager.
TEST_F(AppMenuPage, TheViewToolButtonsFollowTheCursorManagerAndATouchReleasesThem) {
    int calls = 0;
    bool pan = true, zoom = true, rotate = true;
    Page->Host.SetViewToolIcons = [&](bool p, bool z, bool r) {
        ++calls;
        pan = p, zoom = z, rotate = r;
    };
    Click("Button_View_Zoom");
    ASSERT_EQ(calls, 1);
    Page->ShowViewToolButtons(false, false, false);
    EXPECT_FALSE(Down("Button_View_Zoom"));
    EXPECT_EQ(calls, 1);
    Click("Button_View_Pan");
    EXPECT_TRUE(pan);
    Page->ResetTransformButtons();
    EXPECT_FALSE(Down("Button_View_Pan"));
    EXPECT_FALSE(pan || zoom || rotate);
}

TEST_F(AppMenuPage, ToggleDownFromCodeRunsTheHandlerUpDoesNot) {
    QToolButton a, b;
    int clicks = 0;
    TToggleGroup g;
    g.Add(&a, 1, false, [&] { ++clicks; });
    g.Add(&b, 1, false, [&] { ++clicks; });
    g.SetDown(&a, true);
    EXPECT_EQ(clicks, 1);
    g.SetDown(&a, true); // already down
    EXPECT_EQ(clicks, 1);
    g.SetDown(&b, true);
    EXPECT_FALSE(a.isChecked());
    EXPECT_EQ(clicks, 2);
    g.SetDown(&b, false);
    EXPECT_EQ(clicks, 2);
    // Without AllowAllUp a press on the down button keeps it down.
    b.setChecked(true);
    b.click();
    EXPECT_TRUE(b.isChecked());
}

TEST_F(AppMenuPage, WindowsNotBuiltAreDisabledAndListedAndAClosedWindowReleasesItsButton) {
    // A window whose entry its binding leaves empty has its button disabled and listed. The page is
    // made here without the bindings of the help window and the recorder (the program binds both),
    // so their buttons stand for such windows.
    int shown = 0, closed = 0;
    Page->Host.ShowWindow[awWholeView] = [&](bool on) { ++(on ? shown : closed); };
    Page->BindActions();
    for (const char* off : {"Spd_Btn_Help", "SpeedButton_Show_Recorder"})
        EXPECT_FALSE(Page->Button(off)->isEnabled()) << off;
    const auto list = Page->NotBuilt();
    auto listed = [&](const std::string& s) { return std::find(list.begin(), list.end(), s) != list.end(); };
    EXPECT_TRUE(listed("Spd_Btn_Help: its window"));
    EXPECT_TRUE(listed("SpeedButton_Show_Recorder: its window"));
    EXPECT_TRUE(listed("scButton_Exit: Action_Exit"));
    EXPECT_FALSE(listed("Button_Toggle_WholeView: its window"));
    EXPECT_FALSE(Page->Button("scButton_Exit")->isEnabled());

    Click("Button_Toggle_WholeView");
    Page->WindowClosed(awWholeView); // closed with its own close button
    EXPECT_FALSE(Down("Button_Toggle_WholeView"));
    EXPECT_FALSE(M.Bool(S::Button_Toggle_WholeView));
    Click("Button_Toggle_WholeView"); // the next press opens it again
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(closed, 0);
    // Shown elsewhere: the button goes down without showing it again.
    Page->WindowClosed(awWholeView);
    Page->ShowWindowState(awWholeView, true);
    EXPECT_TRUE(Down("Button_Toggle_WholeView"));
    EXPECT_TRUE(M.Bool(S::Button_Toggle_WholeView));
    EXPECT_EQ(shown, 2);
}

TEST_F(AppMenuPage, AStoredWindowToggleShowsItsWindowWhenRestored) {
    std::vector<bool> shown;
    Page->Host.ShowWindow[awWholeView] = [&](bool on) { shown.push_back(on); };
    Page->BindActions();
    M.SetBool(S::Button_Toggle_WholeView, true);
    EXPECT_TRUE(Down("Button_Toggle_WholeView"));
    Click("Button_Toggle_WholeView");
    EXPECT_FALSE(M.Bool(S::Button_Toggle_WholeView));
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(AppMenuPage, TheCheckerChoosesTheAlphaModeAndTheModeChoosesWhatShows) {
    Box->resize(300, 900);
    Box->show();
    Page->Group("scExPanel_Rendering_Adv")->SetRolledUp(false);
    QWidget* panel = Page->Control(S::ComboBox_AlphaMode)->parentWidget();
    QWidget* modulation = Page->Control(S::FrameSlider_AlphaMask_Modulation);
    M.SetBool(S::scGPSwitch_DisplayChecker, true);
    EXPECT_EQ(M.Index(S::ComboBox_AlphaMode), 1);
    EXPECT_FALSE(panel->isHidden());
    M.SetBool(S::scGPSwitch_DisplayChecker, false);
    EXPECT_EQ(M.Index(S::ComboBox_AlphaMode), 0);
    EXPECT_TRUE(panel->isHidden());
    const bool modulationShown[4] = {false, false, true, true};
    for (int mode = 0; mode < 4; ++mode) {
        M.SetIndex(S::ComboBox_AlphaMode, mode);
        EXPECT_EQ(!modulation->isHidden(), modulationShown[mode]) << mode;
    }
    // The grey-scale choice shows only with black and white on.
    QWidget* grey = Page->Control(S::ComboBox_GrayScaleMode);
    EXPECT_TRUE(grey->isHidden());
    M.SetBool(S::scGPSwitch_BlackAndWhite, true);
    EXPECT_FALSE(grey->isHidden());
}

TEST_F(AppMenuPage, ATypedZoomMustBeANumberAboveZero) {
    const struct {
        const char* Text;
        float Zoom; // 0: refused
    } cases[] = {{"2", 2}, {" 0.5 ", 0.5f}, {"1,25", 1.25f}, {"abc", 0}, {"0", 0},        {"-2", 0},
                 {"", 0},  {"inf", 0},      {"nan", 0},      {"3x", 0},  {"1e-3", 0.001f}};
    for (const auto& c : cases) {
        const std::optional<float> v = ParseZoomEntry(c.Text);
        EXPECT_EQ(v.has_value(), c.Zoom > 0) << c.Text;
        if (v) {
            EXPECT_FLOAT_EQ(*v, c.Zoom) << c.Text;
        }
    }
    TScriptedPrompter prompter;
    TScopedPrompter scoped(prompter);
    float zoom = 1.5f;
    Page->Host.SceneScale = [&] { return zoom; };
    Page->Host.SetSceneScale = [&](float z) { zoom = z; };
    for (const char* bad : {"abc", "0", "-2"}) {
        prompter.Answer = bad;
        Page->MIZoomEnterNumericClick();
        EXPECT_EQ(zoom, 1.5f) << bad;
    }
    EXPECT_EQ(prompter.Messages.size(), 3u);
    prompter.Answer = "3";
    Page->MIZoomEnterNumericClick();
    EXPECT_EQ(zoom, 3.0f);
}

TEST_F(AppMenuPage, TheUndoClearButtonCountsAndClears) {
    int steps = 4;
    Page->Host.UndoCount = [&] { return steps; };
    Page->Host.ClearUndo = [&] { steps = 0; };
    Page->UpdateUndoClearCaption();
    EXPECT_EQ(Page->Button("Button_UndoBufferClear")->text(), "Clear (4)");
    Click("Button_UndoBufferClear");
    EXPECT_EQ(Page->Button("Button_UndoBufferClear")->text(), "Clear (0)");
}

TEST_F(AppMenuPage, RecentArtworksWithPreviewsAndAMissingOneStaysListed) {
    QMenu* recent = Page->Menu("PM_LoadArtwork")->findChild<QMenu*>("MIRecentArtwork");
    ASSERT_NE(recent, nullptr);
    Page->UpdateRecentFiles({});
    EXPECT_TRUE(recent->actions().isEmpty());

    QTemporaryDir dir;
    // Entries name artworks without extension; their previews are what saves write beside them.
    const QString good = dir.filePath("good"), damaged = dir.filePath("damaged"), huge = dir.filePath("huge"),
                  none = dir.filePath("gone");
    QImage preview(64, 32, QImage::Format_RGB32);
    preview.fill(Qt::red);
    ASSERT_TRUE(preview.save(dir.filePath("good_preview.jpg")));
    ASSERT_TRUE(preview.save(dir.filePath("gone.jpg"))); // not a preview name saves write
    QFile d(dir.filePath("damaged_preview.png"));
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write("\x89PNG\r\n\x1a\nnot a picture");
    d.close();
    // A PNG header that claims 100000 x 100000 pixels.
    QFile h(dir.filePath("huge_preview.png"));
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000186a0000186a00806000000"));
    h.close();
    Page->UpdateRecentFiles({good, damaged, huge, none});
    const QList<QAction*> items = recent->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "good");
    EXPECT_FALSE(items[0]->icon().isNull());
    EXPECT_TRUE(items[1]->icon().isNull());
    EXPECT_TRUE(items[2]->icon().isNull());
    EXPECT_TRUE(items[3]->icon().isNull());

    TScriptedPrompter prompter;
    TScopedPrompter scoped(prompter);
    QString opened;
    Page->Host.OpenArtwork = [&](const QString& f) {
        opened = f;
        return QFile::exists(f);
    };
    items[3]->trigger();
    EXPECT_EQ(opened, none);
    ASSERT_EQ(prompter.Messages.size(), 1u);
    EXPECT_EQ(prompter.Messages[0], "Error opening artwork.");
    EXPECT_EQ(Page->RecentFiles().size(), 4);
}

TEST_F(AppMenuPage, TheDryStrokeMapIsAMockRunWithoutShift) {
    std::vector<std::pair<bool, bool>> saves; // settled, mock
    std::vector<std::string> ready;
    Page->Host.SaveDryMaskMap = [&](bool settled, bool mock, std::string& file) {
        saves.emplace_back(settled, mock);
        file = "/tmp/map.png";
        return true; // the dialog was answered
    };
    Page->Host.ShowTextureMapReady = [&](const std::string& f) { ready.push_back(f); };
    EXPECT_TRUE(Page->Group("scExPanel_HiddenFeatures")->isHidden());
    Page->SetBetaFeatures(2);
    EXPECT_TRUE(Page->Group("scExPanel_HiddenFeatures")->isHidden());
    Page->SetBetaFeatures(3);
    EXPECT_FALSE(Page->Group("scExPanel_HiddenFeatures")->isHidden());
    Click("Button_Export_DryStokeMap");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_TRUE(saves[0].second);
    EXPECT_TRUE(ready.empty());
    Click("Button_Export_SettledPaintMap");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_FALSE(saves[1].second);
    EXPECT_EQ(ready, std::vector<std::string>{"/tmp/map.png"});
}

TEST_F(AppMenuPage, TheGroupsRollUpAsStored) {
    M.SetBool(S::scExPanel_View, true);
    EXPECT_TRUE(Page->Group("scExPanel_View")->RolledUp());
    Page->Group("scExPanel_View")->SetRolledUp(false);
    EXPECT_FALSE(M.Bool(S::scExPanel_View));
}

} // namespace
} // namespace lw

namespace lw {
namespace {

TEST(WholeViewDriver, RefreshesOnEveryIntervalthRealTimeFrameOnly) {
    TWholeViewFrameDriver d;
    std::string due;
    for (int frame = 1; frame <= 12; ++frame)
        due += d.Due(true, 5) ? '1' : '0';
    EXPECT_EQ(due, "000010000100");
    EXPECT_FALSE(d.Due(false, 5)); // not in real time: never, and the count starts again
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(d.Due(true, 5));
    EXPECT_TRUE(d.Due(true, 5));
    EXPECT_TRUE(d.Due(true, 0)); // an interval below 1 is every frame
}

} // namespace
} // namespace lw
