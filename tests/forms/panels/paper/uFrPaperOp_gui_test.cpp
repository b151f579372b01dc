// The paper-operations page on a fake host, and the paper-tilt thumbnail's arithmetic: the moisture
// command and its guard, the wet-area lock and its recording, the degree labels, the split buttons,
// the tilt controller, the restore steps; the tilt drag, click, offset, controller input and view roll.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "uClock.h"
#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFormSettingsStorages.h"
#include "uFrPaperOp.h"
#include "uGravityUI.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uThumbMoisture.h"

namespace lw {
namespace {

using P = TPaperOpCtl;

// One logged request with up to three arguments. Flags and integers are stored as floats too,
// which is why tests compare them with values such as 1.0f.
struct TCall {
    std::string What;
    float A = 0, B = 0, C = 0;
};

// The page on a host that writes down what it is asked.
struct PaperOpPage : ::testing::Test {
    void SetUp() override {
        test::QtApp();
        f = std::make_unique<TFrPaperOp>();
        TFrPaperOpHost& h = f->Host;
        h.UserDryCompletely = [this] { Log("dryAll"); };
        h.UserClickDryButton = [this] { Log("dry"); };
        h.WetAreaLock = [this] { return Lock; };
        // The fake keeps the lock and logs "dryOut" just when a set lock is released. Setting 0
        // while it is already 0, or changing from 1 to 2, leaves no entry.
        h.SetWetAreaLock = [this](int m) {
            if (Lock != 0 && m == 0) Log("dryOut");
            Lock = m;
        };
        h.Recording = [this] { return Recording; };
        // The command letter becomes the entry's name and the first parameter its A; an empty list
        // is logged as 0.
        h.RecordCommand = [this](char c, const std::vector<float>& p) {
            Log(std::string(1, c), p.empty() ? 0 : p[0]);
        };
        // Two flags share B: the second argument adds 1 and the third adds 2, so 1 means undo
        // without regional and 3 means both.
        h.SettlePaint = [this](float d, bool u, bool r, bool hint) { Log("settle", d, u + 2 * r, hint); };
        // Here A is the global flag and B the degree, unlike "settle", where the degree comes
        // first.
        h.LiftPaint = [this](bool g, float d, bool u) { Log("lift", g, d, u); };
        h.OverlaySettleDegree = [this](int pos, int max) { Log("overlayDegree", pos, max); };
        h.SetTiltControllerEnabled = [this](bool on) { TiltEnabled = on; };
        for (const char* n : {"Rewet", "WetWhole", "Dry", "DryAll"}) {
            auto* a = new QAction(n, f.get());
            QObject::connect(a, &QAction::triggered, [this, n] { Log(n); });
            Actions.push_back(a);
        }
        // The position decides which action a command runs. The first two places stay empty;
        // rewet, wet whole, dry and dry all follow.
        f->SetActions({nullptr, nullptr, Actions[0], Actions[1], Actions[2], Actions[3]});
        f->Bind(Model);
        f->Init(3, 1.0f);
    }
    void Log(const std::string& w, float a = 0, float b = 0, float c = 0) { Calls.push_back({w, a, b, c}); }
    // Drops the arguments, for tests that care about which requests came and in what order.
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const TCall& c : Calls)
            n.push_back(c.What);
        return n;
    }

    TSettingsModel Model;
    std::unique_ptr<TFrPaperOp> f;
    std::vector<QAction*> Actions;
    std::vector<TCall> Calls;
    // The lock mode lives in the host. The page reads it through WetAreaLock and changes it
    // through SetWetAreaLock.
    int Lock = 0;
    bool Recording = false;
    bool TiltEnabled = false;
};

TEST_F(PaperOpPage, MoistureCommandRunsItsOperationAndIgnoresOthersAndNestedCalls) {
    const struct {
        int Value;
        std::vector<std::string> Expected;
    } cases[] = {{-2, {"dryAll"}},  {-1, {"dry"}}, {0, {}}, {1, {"Rewet"}},
                 {2, {"WetWhole"}}, {3, {}},       {-3, {}}};
    // Negative values go to the host's drying callbacks and positive ones trigger the wetting
    // actions. 0 and the values just outside the range, 3 and -3, must do nothing.
    for (const auto& c : cases) {
        Calls.clear();
        f->CommandMoist(c.Value);
        EXPECT_EQ(Names(), c.Expected) << c.Value;
    }
    // A moisture command from inside a running one is ignored; the guard clears afterwards.
    Calls.clear();
    // The handler calls back into CommandMoist while the outer command is still running.
    f->Host.UserDryCompletely = [this] {
        Log("dryAll");
        f->CommandMoist(-1);
    };
    f->CommandMoist(-2);
    f->CommandMoist(-1);
    // A nested command that got through would add a second "dry", and a guard left set would
    // swallow the last one, so exactly two entries prove both halves.
    EXPECT_EQ(Names(), (std::vector<std::string>{"dryAll", "dry"}));
}

TEST_F(PaperOpPage, LockAreaModeSetsTheButtonAndRecordsOnlyWhileRecording) {
    QToolButton* lock = f->Button("SpdBtn_WetArea_Lock");
    ASSERT_NE(lock, nullptr);
    Recording = false; // playback: the recorder does not record
    f->SetLockAreaMode(1);
    EXPECT_TRUE(lock->isChecked());
    EXPECT_TRUE(f->MenuItem("LockWetArea1")->isChecked());
    EXPECT_EQ(f->LockAreaMode(), 1);
    f->SetLockAreaMode(2);
    EXPECT_EQ(f->LockAreaMode(), 2);
    EXPECT_TRUE(f->MenuItem("LockStrokeAlpha1")->isChecked());
    // Neither change left a 'k' entry because recording is off, and going from one lock to the
    // other didn't dry the paper.
    EXPECT_EQ(Names(), std::vector<std::string>{});
    // Releasing a lock dries the paper completely.
    f->SetLockAreaMode(0);
    EXPECT_FALSE(lock->isChecked());
    EXPECT_EQ(f->LockAreaMode(), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"dryOut"});
    // A click while recording records 'k' with the stepper's mode after the change; the option
    // stayed at the alpha lock.
    Calls.clear();
    Recording = true;
    // The lock was just released, so this click sets it again and takes the mode from the option,
    // which is still 2.
    lock->click();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].What, "k");
    EXPECT_EQ(Calls[0].A, 2.0f);
    // With the option button hidden (beta level <= 2) the option is what it was.
    f->SetBetaFeature(2);
    // The page is not shown in this test, so isVisible() would be false whatever happened;
    // isHidden() tells whether the button itself was hidden.
    EXPECT_TRUE(f->Button("Button_LockOptionDropdown")->isHidden());
}

TEST_F(PaperOpPage, LockOptionMenuIgnoresAClickRightAfterItClosed) {
    // The click that closes an open menu also lands on its button. Setting the closing time to now
    // imitates that moment, and without the check the menu would open again at once.
    TFrPaperOp::LockMenuClosedAt = QDateTime::currentMSecsSinceEpoch();
    f->Button_LockOptionDropdownClick();
    EXPECT_FALSE(f->findChild<QMenu*>("PM_Lock")->isVisible());
}

TEST_F(PaperOpPage, SlidersShowTheirDegreeAndTheSplitButtonSettlesAtItsChoice) {
    const struct {
        QSlider* Slider;
        QLabel* Label;
    } sliders[] = {{f->SettleSlider(), f->SettleLabel()}, {f->LiftSlider(), f->LiftLabel()}};
    // Twenty slider steps make one degree, so 0 reads 0.00 and 20 reads 1.00. Starting at 0 and
    // then moving to 20 makes sure the label follows a change.
    for (const auto& s : sliders) {
        s.Slider->setValue(0);
        EXPECT_EQ(s.Label->text(), "Degree = 0.00");
        s.Slider->setValue(20);
        EXPECT_EQ(s.Label->text(), "Degree = 1.00");
    }
    EXPECT_FLOAT_EQ(f->SettleDegree(), 1.0f);
    EXPECT_EQ(f->SettleSlider()->toolTip(), "Settling degree = 1.00");
    EXPECT_EQ(f->LiftSlider()->toolTip(), "Lifting degree = 1.00");
    f->SetSettleDegree(0.25f);
    // 0.25 x 20 steps = 5.
    EXPECT_EQ(f->SettleSlider()->value(), 5);
    // The overlay's slider follows the page's.
    ASSERT_FALSE(Calls.empty());
    EXPECT_EQ(Calls.back().What, "overlayDegree");
    EXPECT_EQ(Calls.back().A, 5.0f);

    // Removes the overlay entries left by the slider moves, so the count below covers the split
    // button alone.
    Calls.clear();
    // Choosing the item must not settle by itself, as one entry is expected after the click. The
    // slider stands at 0.25, so the logged 0.5 comes from the menu choice.
    f->MenuItem("Settle05")->trigger();
    f->Button("scButton_Settle")->click();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].What, "settle");
    EXPECT_FLOAT_EQ(Calls[0].A, 0.5f);
    EXPECT_EQ(Calls[0].B, 1.0f); // undo saved, not regional
    // The lift button lifts at the lift degree, globally while "Rewet settled paint" is down, and its
    // hint says which.
    Calls.clear();
    // The toggle changes mode and hint without lifting: the single entry below belongs to the lift
    // button.
    f->Button("Button_GlobalLift")->click();
    EXPECT_EQ(f->Button("Button_LiftPaint")->toolTip(), "Rewet and lift settled paint (Shift+V)");
    f->Button("Button_LiftPaint")->click();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].A, 1.0f);
    // The lift slider is still at 20 from the loop; the change of the settling degree didn't move
    // it.
    EXPECT_FLOAT_EQ(Calls[0].B, 1.0f);
    f->Button("Button_GlobalLift")->click();
    EXPECT_EQ(f->Button("Button_LiftPaint")->toolTip(), "Lift settled paint on wet area only (Shift+V)");
}

// A screen reader tells every control of the page apart by its name (the settle and lift sliders
// share their hint).
TEST_F(PaperOpPage, EveryControlHasItsOwnScreenReaderName) {
    // Maps the spoken name to the object name, so a clash can report both widgets.
    std::map<QString, QString> seen;
    for (QWidget* w : f->findChildren<QWidget*>()) {
        // Limits the check to sliders, buttons and combo boxes; labels and containers may share a
        // name or have none.
        if (!qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QAbstractButton*>(w) &&
            !qobject_cast<QComboBox*>(w))
            continue;
        if (w->parentWidget()->objectName().startsWith("qt_")) continue; // the scroll box's own bars
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        const QString name = a->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString();
        // emplace keeps the first owner when the name is taken and returns it, which supplies the
        // other half of the failure text.
        const auto [it, fresh] = seen.emplace(name, w->objectName());
        EXPECT_TRUE(fresh) << name.toStdString() << ": " << it->second.toStdString() << " and "
                           << w->objectName().toStdString();
    }
    // The names leave out the current value that the tooltips carry, so they stay the same while a
    // slider moves.
    EXPECT_EQ(seen.count("Settling degree"), 1u);
    EXPECT_EQ(seen.count("Lifting degree"), 1u);
}

TEST_F(PaperOpPage, WetAndDryButtonsRunTheCheckedItemsAction) {
    Calls.clear();
    f->Button("scButton_WetPaper")->click();
    f->Button("scButton_DryPaper")->click();
    // The choices on a new page.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Rewet", "Dry"}));
    Calls.clear();
    // Triggering a menu item just moves the check mark. Calls was cleared before it, and the final
    // list holds no more than the two button clicks.
    f->MenuItem("W1")->trigger();
    f->MenuItem("MI_DryAll")->trigger();
    EXPECT_FALSE(f->MenuItem("W2")->isChecked());
    f->Button("scButton_WetPaper")->click();
    f->Button("scButton_DryPaper")->click();
    EXPECT_EQ(Names(), (std::vector<std::string>{"WetWhole", "DryAll"}));
}

TEST_F(PaperOpPage, TiltControllerButtonStaysUpWithoutAController) {
    QToolButton* led = f->Button("Btn_Tilt_Controller");
    ASSERT_EQ(f->TiltModeCombo()->currentIndex(), 0);
    EXPECT_EQ(f->TiltModeCombo()->itemText(0), "No controller");
    EXPECT_EQ(f->TiltModeCombo()->count(), 6); // the settings window's five controllers
    // With "No controller" selected the button has nothing to switch on, so it must come up again
    // by itself.
    led->click();
    EXPECT_FALSE(led->isChecked());
    EXPECT_FALSE(f->SurfaceTiltControllerEnabled());
    // The settings window's combo picks a controller: the button goes down and the proxy takes input.
    Model.SetIndex(TSettingsCtl::ComboBoxEx_SurfaceTiltMode, 2);
    EXPECT_EQ(f->TiltModeCombo()->currentIndex(), 2);
    EXPECT_TRUE(led->isChecked());
    EXPECT_TRUE(TiltEnabled);
    Model.SetIndex(TSettingsCtl::ComboBoxEx_SurfaceTiltMode, 0);
    EXPECT_FALSE(led->isChecked());
    EXPECT_FALSE(TiltEnabled);
    // A click tells the system settings whether the gravity sensor is in use (a fake sensor here:
    // the platform has none).
    std::vector<bool> notices;
    f->Host.GravitySensorEnabled = [] { return true; };
    f->Host.GSensorEnabledChange = [&notices](bool inUse) { notices.push_back(inUse); };
    led->click(); // "No controller": released again
    f->TiltModeCombo()->setCurrentIndex(5);
    led->click();
    // The comparison is exact: the rejected click reports the sensor as not in use, the one with
    // the last controller as in use, and no further notice is allowed.
    EXPECT_EQ(notices, (std::vector<bool>{false, true}));
}

TEST_F(PaperOpPage, RestoredChoicesComeBackAndAreApplied) {
    // What a user left: "Wet whole paper", dry-to-touch, global lift, degrees, a rolled section.
    f->MenuItem("W1")->trigger();
    f->MenuItem("MI_DryAll")->trigger();
    f->Button("Button_GlobalLift")->click();
    f->Button("SpdBtn_Apply_All_Layers")->click();
    f->SettleSlider()->setValue(4);
    f->LiftSlider()->setValue(16);
    f->Section("scExPanel_Edit")->SetRolledUp(true);
    // Needed before Model.Save, so the page's present state is in the model when the values are
    // taken from it.
    f->SaveState();
    const auto saved = Model.Save(TSettingOwner::soPaperOp, TSettingStore::stMain);

    // A new page restores them (the after-restore steps run with the restore).
    TSettingsModel fresh;
    // A second page next to the fixture's one, with its own model, so a value can't come back
    // through shared state.
    TFrPaperOp g;
    Calls.clear();
    std::vector<std::string> ran;
    auto* wet = new QAction("WetWhole", &g);
    QObject::connect(wet, &QAction::triggered, [&ran] { ran.push_back("WetWhole"); });
    g.SetActions({nullptr, nullptr, Actions[0], wet, Actions[2], Actions[3]});
    g.Bind(fresh);
    TSettingValues values;
    for (const auto& [k, v] : saved)
        values.emplace(k, v);
    // The page is already bound, so restoring the model also updates its controls. No separate
    // call on the page follows.
    fresh.Restore(TSettingOwner::soPaperOp, TSettingStore::stMain, values);
    EXPECT_TRUE(g.MenuItem("W1")->isChecked());
    EXPECT_TRUE(g.MenuItem("MI_DryAll")->isChecked());
    EXPECT_TRUE(g.GlobalLift());
    // One click turned this off, so it is on in a new page; checking for false shows that the
    // saved value was restored.
    EXPECT_FALSE(g.ApplyToAllLayers());
    EXPECT_EQ(g.SettleSlider()->value(), 4);
    // 16 / 20 steps = 0.8, and the settle slider's 4 steps give 0.20.
    EXPECT_FLOAT_EQ(g.LiftDegree(), 0.8f);
    EXPECT_EQ(g.LiftLabel()->text(), "Degree = 0.80");
    EXPECT_EQ(g.SettleLabel()->text(), "Degree = 0.20");
    EXPECT_TRUE(g.Section("scExPanel_Edit")->RolledUp());
    // A restored check mark is not enough: the button has to run the restored choice, and through
    // the second page's own action.
    g.Button("scButton_WetPaper")->click();
    EXPECT_EQ(ran, std::vector<std::string>{"WetWhole"});
}

// Two runs of the settings window on one configuration folder: the page's choices come back.
TEST(PaperOpPageStorage, ChoicesDegreesAndSectionsSurviveARestart) {
    test::QtApp();
    TManualClock clock;
    // Clock and prompter are replaced for the whole test, both sessions and their destructors
    // included, so neither real time nor a waiting question can affect it.
    TScopedClock clockScope{clock};
    TScriptedPrompter prompter;
    TScopedPrompter prompterScope{prompter};
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "lw_paper_op_runs";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // One session of the settings window on the given folder. Members are released by hand in the
    // destructor because saving needs the model and the storages while the form goes away.
    struct TRun {
        TSettingsModel Model;
        std::shared_ptr<void> Storages;
        std::unique_ptr<TFormSettings> Form;
        TFrPaperOp* Page = nullptr;
        TRun(const fs::path& Folder, bool FirstRun) {
            Form = std::make_unique<TFormSettings>(&Model);
            Form->SettingsFileExistedAtStart = !FirstRun;
            Storages = BindSettingsWindowStorages(*Form, Model, Folder);
            Page = qobject_cast<TFrPaperOp*>(Form->Frame(mtPaperOp));
            Page->Bind(Model);
            // The storage's own save is kept and called from the wrapper, so the page's state is
            // added to it and the rest is still written.
            auto save = Form->Storages.Save;
            TFrPaperOp* page = Page;
            Form->Storages.Save = [page, save] {
                // Has to come before save(), which writes what the model holds at that moment; in
                // reverse order the page's last changes would be lost.
                page->SaveState();
                if (save) save();
            };
            EXPECT_TRUE(Form->Init());
        }
        ~TRun() {
            // Resetting the form triggers the save, so the storages have to outlive it.
            Form.reset(); // saves
            Storages.reset();
        }
    };
    {
        // The block closes the first session, and thereby writes its files, before the second
        // reads them.
        TRun first(folder, true);
        ASSERT_NE(first.Page, nullptr);
        first.Page->MenuItem("W1")->trigger();
        first.Page->MenuItem("MI_DryAll")->trigger();
        first.Page->SettleSlider()->setValue(3);
        first.Page->LiftSlider()->setValue(17);
        first.Page->Button("SpdBtn_Apply_All_Layers")->click();
        first.Page->Button("Button_GlobalLift")->click();
        first.Page->Section("scExPanel_Mode")->SetRolledUp(true);
        first.Page->SetLockAreaMode(1); // not kept
    }
    {
        TRun second(folder, false);
        TFrPaperOp& p = *second.Page;
        EXPECT_TRUE(p.MenuItem("W1")->isChecked());
        EXPECT_TRUE(p.MenuItem("MI_DryAll")->isChecked());
        EXPECT_EQ(p.SettleSlider()->value(), 3);
        EXPECT_EQ(p.LiftSlider()->value(), 17);
        EXPECT_FALSE(p.ApplyToAllLayers());
        EXPECT_TRUE(p.GlobalLift());
        EXPECT_TRUE(p.Section("scExPanel_Mode")->RolledUp());
        // This section was left alone, so rolling up another one must not affect it.
        EXPECT_FALSE(p.Section("scExPanel_Edit")->RolledUp());
        EXPECT_FALSE(p.Button("SpdBtn_WetArea_Lock")->isChecked());
    }
    fs::remove_all(folder);
}

// ---- the tilt thumbnail ----------------------------------------------------------------------------

struct TiltThumb : ::testing::Test {
    void SetUp() override {
        test::QtApp();
        // The proxy is global and may hold a thumbnail or a tilt from an earlier test.
        ThumbMoistureProxy.Reset();
        TThumbMoistureHost& h = ThumbMoistureProxy.Host;
        h = {};
        h.SetFlowGravity = [this](glm::vec2 v) {
            Gravity = v;
            ++GravitySets;
        };
        // Compares exactly, so gravity counts as zero after a real levelling and not when it is
        // merely small.
        h.FlowGravityIsZero = [this] { return Gravity == glm::vec2(0.0f); };
        h.Recording = [this] { return Recording; };
        h.RecordCommand = [this](char c, float x, float y) { Recorded.push_back({std::string(1, c), x, y}); };
        Panel = std::make_unique<QWidget>();
        Panel->resize(200, 150);
        ThumbMoistureProxy.CreateThumbnail(Panel.get());
        T = ThumbMoistureProxy.Thumb();
        ASSERT_NE(T, nullptr);
        // Drag distances are measured against the viewer's width, so the expected tilts in the
        // tests below rest on these 200 pixels.
        T->resize(200, 150);
    }
    // The host callbacks capture the fixture, so they must be gone before it is destroyed.
    void TearDown() override {
        ThumbMoistureProxy.Reset();
        ThumbMoistureProxy.Host = {};
    }
    // Sends the event directly, so its effect is visible when the call returns. A release names
    // the left button as its cause but lists no button as still held, which is how Qt reports it.
    void MouseAt(QEvent::Type type, QPoint p) {
        QMouseEvent e(type, QPointF(p), T->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(T, &e);
    }
    // A single move covers the whole distance; the tilt depends on the distance from the press and
    // not on the number of steps.
    void DragBy(QPoint from, QPoint to) {
        MouseAt(QEvent::MouseButtonPress, from);
        MouseAt(QEvent::MouseMove, to);
        MouseAt(QEvent::MouseButtonRelease, to);
    }

    std::unique_ptr<QWidget> Panel;
    TThumbMoisture* T = nullptr;
    glm::vec2 Gravity{0.0f};
    int GravitySets = 0;
    bool Recording = false;
    std::vector<TCall> Recorded;
};

TEST_F(TiltThumb, AFullWidthDragTiltsSeventyFiveDegreesAndLongerDragsClamp) {
    for (int to : {200, 400}) {
        // Drags add to the tilt already there, so the surface is levelled before each length. 200
        // of 200 pixels give a tilt of 1, which is 75 degrees and a gravity of 0.05; 400 pixels
        // would double that and are held at the same limit.
        T->LevelSurface();
        DragBy({0, 75}, {to, 75});
        EXPECT_FLOAT_EQ(Gravity.x, 0.05f) << to;
        EXPECT_FLOAT_EQ(T->TurnAngle(), 75.0f) << to;
        EXPECT_FLOAT_EQ(T->TiltX(), 1.0f) << to;
        EXPECT_FALSE(T->LevelMarksShown());
    }
}

TEST_F(TiltThumb, AClickLevelsAndIsRecorded) {
    DragBy({100, 75}, {150, 50});
    ASSERT_NE(Gravity, glm::vec2(0.0f));
    // Switched on after the first drag, so the entries come from the click alone.
    Recording = true;
    // The press and the release are 2 pixels apart across and 1 down. Treated as a drag this would
    // change the tilt by 0.01 instead of levelling it.
    DragBy({100, 75}, {102, 76}); // 3 pixels of movement: a click
    EXPECT_EQ(Gravity, glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(T->TurnAngle(), 0.0f);
    EXPECT_TRUE(T->LevelMarksShown());
    ASSERT_FALSE(Recorded.empty());
    EXPECT_EQ(Recorded.back().What, "t");
    EXPECT_EQ(Recorded.back().A, 0.0f);
    EXPECT_EQ(Recorded.back().B, 0.0f);
    // "Level" in the menu does the same.
    DragBy({100, 75}, {150, 50});
    T->LevelAction()->trigger();
    EXPECT_EQ(Gravity, glm::vec2(0.0f));
}

TEST_F(TiltThumb, ASecondDragContinuesFromTheTiltOfTheFirst) {
    DragBy({50, 75}, {90, 75}); // 40 pixels right on a 200-pixel viewer
    // 40 / 200 = 0.2.
    EXPECT_FLOAT_EQ(T->TiltX(), 0.2f);
    MouseAt(QEvent::MouseButtonPress, {10, 10});
    // A move without distance keeps the 0.2, although the press is at another place than before:
    // the tilt follows the distance and not the pointer's position.
    MouseAt(QEvent::MouseMove, {10, 10});
    EXPECT_FLOAT_EQ(T->TiltX(), 0.2f);
    MouseAt(QEvent::MouseMove, {30, 10});
    // 20 / 200 = 0.1 on top of the 0.2 from the first drag.
    EXPECT_FLOAT_EQ(T->TiltX(), 0.3f);
    EXPECT_TRUE(ThumbMoistureProxy.IsDragging());
    MouseAt(QEvent::MouseButtonRelease, {30, 10});
    EXPECT_FALSE(ThumbMoistureProxy.IsDragging());
}

TEST_F(TiltThumb, ControllerInputNeedsTheControllerAndRaisesOnChangeOncePerPair) {
    int changes = 0;
    ThumbMoistureProxy.OnChange = [&changes] { ++changes; };
    ThumbMoistureProxy.SetTiltDeg(45, -90);
    EXPECT_EQ(Gravity, glm::vec2(0.0f)); // the controller is off
    ThumbMoistureProxy.Enabled = true;
    ThumbMoistureProxy.SetTiltDeg(45, -90);
    // Controller angles are divided by 90, so 45 gives 0.5 and -90 gives -1. This scale is
    // separate from the 75 degrees by which the plane is drawn at full tilt.
    EXPECT_FLOAT_EQ(T->TiltX(), 0.5f);
    EXPECT_FLOAT_EQ(T->TiltY(), -1.0f);
    EXPECT_EQ(changes, 1);
    // The same pair given as a tilt instead of degrees; nothing changes, so no second notice is
    // raised.
    ThumbMoistureProxy.SetGravity(0.5f, -1.0f);
    EXPECT_EQ(changes, 1);
    // Non-finite input counts as 0 before clamping; out-of-range input is clamped.
    ThumbMoistureProxy.SetGravity(std::numeric_limits<float>::quiet_NaN(), 7.0f);
    EXPECT_FLOAT_EQ(T->TiltX(), 0.0f);
    EXPECT_FLOAT_EQ(T->TiltY(), 1.0f);
    // Infinity is not clamped to 1. It is replaced by 0 first, so a faulty reading levels the
    // surface instead of tilting it fully.
    T->SetGravityUI(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(Gravity, glm::vec2(0.0f));
    // The callback refers to a local variable, while the proxy lives on after the test.
    ThumbMoistureProxy.OnChange = nullptr;
}

TEST_F(TiltThumb, AScreenReaderReadsTheTiltAndCanLevelIt) {
    DragBy({0, 75}, {100, 75});
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(T);
    ASSERT_NE(a, nullptr);
    // Two values (x and y) are not one slider: the pad is a canvas that reads both.
    EXPECT_EQ(a->role(), QAccessible::Canvas);
    EXPECT_EQ(a->text(QAccessible::Name), "Paper tilt");
    // The drag covers half the width, hence 0.50, and has no vertical part.
    EXPECT_EQ(a->text(QAccessible::Value), "Tilt 0.50, 0.00");
    ASSERT_NE(a->actionInterface(), nullptr);
    // The action is found by its name, which is the way assistive software would call it.
    a->actionInterface()->doAction("Level");
    EXPECT_EQ(Gravity, glm::vec2(0.0f));
}

TEST_F(TiltThumb, ViewAngleRollsThePlaneOutsideItsDeadBand) {
    ThumbMoistureProxy.SetViewAngle(0.005f);
    EXPECT_FLOAT_EQ(T->RollAngle(), 0.0f);
    ThumbMoistureProxy.SetViewAngle(30.0f);
    // The plane rolls against the view angle, so the sign is reversed.
    EXPECT_FLOAT_EQ(T->RollAngle(), -30.0f);
}

TEST_F(TiltThumb, ReDerivingFromTheSceneKeepsTheDraggedTilt) {
    DragBy({0, 75}, {100, 75}); // gravity (0.025, 0)
    // At a view angle of 0 the vector derived from the drawn scene must equal the dragged one. It
    // passes through angles on the way, hence the tolerance.
    ThumbMoistureProxy.UpdateGravityFromView(0.0f);
    EXPECT_NEAR(Gravity.x, 0.025f, 1e-6f);
    EXPECT_NEAR(Gravity.y, 0.0f, 1e-6f);
}

TEST_F(TiltThumb, ATiltBeforeTheThumbnailExistsIsKeptForIt) {
    // The pointer taken in SetUp belongs to the thumbnail from before this reset, so the rest of
    // the test asks the proxy for the current one.
    ThumbMoistureProxy.Reset();
    Recording = true;
    // With no thumbnail the command still sets gravity, 0.4 x 0.05 = 0.02 and -0.2 x 0.05 = -0.01,
    // and is recorded once.
    ThumbMoistureProxy.CommandTilt(0.4f, -0.2f);
    EXPECT_FLOAT_EQ(Gravity.x, 0.02f);
    EXPECT_FLOAT_EQ(Gravity.y, -0.01f);
    ASSERT_EQ(Recorded.size(), 1u);
    ThumbMoistureProxy.CreateThumbnail(Panel.get());
    ASSERT_NE(ThumbMoistureProxy.Thumb(), nullptr);
    EXPECT_FLOAT_EQ(ThumbMoistureProxy.Thumb()->TiltX(), 0.4f);
    // Creating the thumbnail takes over the waiting tilt and must not level the paper.
    EXPECT_FLOAT_EQ(Gravity.x, 0.02f);
}

TEST(GravityUI, DeadZoneAndSmoothing) {
    TGravityUI g;
    TGravityNodes n{0.3f, 0.0f}; // 0.0002 of a unit: inside the dead zone
    EXPECT_EQ(g.GetGravity(n, 0.0f), glm::vec2(0.0f));
    EXPECT_TRUE(g.InDeadZone);
    g.Smoothing = true;
    // A turn of one full unit makes 1 the target of the smoothing.
    n.Turn = TGravityUI::DegreesPerUnit;
    // Each call moves a fifth of the remaining way to 1: 0.2, then 0.2 + 0.8 x 0.2 = 0.36, then
    // 0.36 + 0.64 x 0.2 = 0.488.
    float expected[] = {0.2f, 0.36f, 0.488f};
    for (float e : expected)
        EXPECT_NEAR(g.GetGravity(n, 0.0f).x, e, 1e-6f);
    EXPECT_FALSE(g.InDeadZone);
    // Clears the node angles along with the stored vector; otherwise the next smoothed call would
    // start from the old tilt.
    g.Reset(n);
    EXPECT_EQ(n.Turn, 0.0f);
    EXPECT_EQ(g.Stored, glm::vec2(0.0f));
    // A quarter turn of the view turns the vector with it.
    TGravityUI r;
    TGravityNodes x{TGravityUI::DegreesPerUnit, 0.0f};
    const glm::vec2 v = r.GetGravity(x, 90.0f);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    // Leaves the sign open: the test requires that the length moves from x to y, not in which
    // direction.
    EXPECT_NEAR(std::fabs(v.y), 1.0f, 1e-6f);
}

} // namespace
} // namespace lw
