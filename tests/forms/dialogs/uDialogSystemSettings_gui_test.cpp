// The system settings dialog on its own model: its pages (screenshots per page in English and German,
// build/artifacts/system-settings-<page>[-de][-x2].png, and the quick-mode overlay's hud-console.png),
// the developer mode's preview sizes, the pen-ID edits' typing rule, Windows Ink and sub-pixel
// accuracy, the user-defined Undo hotkey, the rotate step's degrees, the flag file of multiple
// instances, and the settings export, import and factory reset with their answers and flags.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "PanelFit.h"
#include "QtTestApp.h"
#include "uAutoSaver.h"
#include "uCommon.h"
#include "uDialogAppSettingsExportReady.h"
#include "uDialogSystemSettings.h"
#include "uFormHUDConsole.h"
#include "uPrompter.h"
#include "uSettingsArchive.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using lw::test::Artifacts;
using C = TSystemSettingsCtl;

// Goes round the event loop more than once, so that events posted while earlier ones are handled,
// such as the layout and paint after a show, get their turn before a check or a grab.
void Pump() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Gives a test its own model, a dialog built on it and a small settings folder on disk. What the
// dialog would ask of the program goes through Host, whose hooks here count calls in Stopped,
// Paused and Reset or answer from members. Questions go to the scripted prompter, so a test queues
// its answers before it clicks. The counters are not cleared within a test: later checks compare
// running totals.
class SystemSettings : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        // The process ID keeps test programs running side by side apart. Tests within one process
        // share the name, so anything left there is removed before the folder is filled.
        Root = fs::temp_directory_path() / ("lw_system_settings_" + std::to_string(::getpid()));
        fs::remove_all(Root);
        Config = Root / "Config";
        fs::create_directories(Config / "Data" / "Paper");
        std::ofstream(Config / "L.cfg") << "[FormSettings]\n";
        std::ofstream(Config / "Brush.cfg") << "brushes";
        // A file two folders deep, for the folder tree test, which looks it up recursively and
        // checks that its parent is "Paper".
        std::ofstream(Config / "Data" / "Paper" / "p.qim") << "paper";
        Dialog = std::make_unique<TDialogSystemSettings>(Model);
        Dialog->Host.ConfigFolder = [this] { return Config; };
        Dialog->Host.StopStorages = [this] { ++Stopped; };
        Dialog->Host.PausePresetFlush = [this] { ++Paused; };
        Dialog->Host.SetDidFactoryReset = [this] { ++Reset; };
        // The hook reads the member when it is called, so a test can set VendorFailed halfway
        // through and the next call sees the new answer.
        Dialog->Host.VendorLibraryFailed = [this] { return VendorFailed; };
        UndoAction = std::make_unique<QAction>();
        // The shortcut hooks capture the action itself, not the unique_ptr, so the action must
        // live as long as the dialog can still call them.
        QAction& Undo = *UndoAction;
        Undo.setShortcut(QKeySequence("Ctrl+Z"));
        // Only Action_Undo is backed by a real action. Other names report Ctrl+C, and setting a
        // shortcut for them does nothing.
        Dialog->Host.ActionShortcut = [&Undo](const QString& a) {
            return a == "Action_Undo" ? Undo.shortcut().toString(QKeySequence::PortableText)
                                      : QString("Ctrl+C");
        };
        Dialog->Host.SetActionShortcut = [&Undo](const QString& a, const QString& s) {
            if (a == "Action_Undo") Undo.setShortcut(QKeySequence(s, QKeySequence::PortableText));
        };
        // Comes after the two shortcut hooks are set, so that whatever it reads or writes through
        // them reaches this test's action.
        Dialog->ApplyHotkeys();
        // Stands in for the modal loop, which would wait for a user. The message is kept so that a
        // test can tell whether the dialog came up: ReadyText stays empty if it did not. The hook
        // is static and captures this fixture, so TearDown has to clear it.
        TDialogAppSettingsExportReady::RunModal = [this](TDialogAppSettingsExportReady& d) {
            ReadyText = d.Label_Message->text().toStdString();
            return 0; // "Close"
        };
        Previous = SetPrompter(&Prompter);
    }
    void TearDown() override {
        // The prompter is a member of this fixture, so the former one has to be back before the
        // fixture is destroyed.
        SetPrompter(Previous);
        TDialogAppSettingsExportReady::RunModal = nullptr;
        // The dialog must go before the action its hooks refer to. Left to the destructor the
        // order would be the opposite, because UndoAction is declared after Dialog and members are
        // destroyed in reverse.
        Dialog.reset();
        UndoAction.reset();
        fs::remove_all(Root);
    }
    // Uses EXPECT, since ASSERT cannot be used in a function that returns a value. A missing
    // widget is therefore reported but still comes back as null, and callers that keep the pointer
    // assert it before use.
    template <class W> W* Find(const char* name) {
        W* w = Dialog->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Declared before Dialog so that it is destroyed after it, the dialog being built on this
    // model.
    TSettingsModel Model;
    std::unique_ptr<TDialogSystemSettings> Dialog;
    TScriptedPrompter Prompter;
    TPrompter* Previous = nullptr;
    std::unique_ptr<QAction> UndoAction; // made once the application exists
    fs::path Root, Config;
    int Stopped = 0, Paused = 0, Reset = 0;
    bool VendorFailed = false;
    std::string ReadyText;
};

TEST_F(SystemSettings, Screenshots) {
    const std::string scale = qEnvironmentVariable("QT_SCALE_FACTOR") == "2" ? "-x2" : "";
    for (const char* language : {"en_US", "de"}) {
        // The language is set before this pass's dialog is built, so that its texts are made in
        // that language. The fixture's own dialog already exists by now, which is why the test
        // makes another one with a model of its own.
        test::UseInterfaceLanguage(language);
        TSettingsModel model;
        TDialogSystemSettings d(model);
        // As the program starts it: no vendor pen library here, the simulation in full mode (the
        // orientation row shows).
        d.Host.VendorLibraryFailed = [] { return !PlatformFacilityAvailable(TPlatformFacility::pfVendorPenAPI); };
        d.Host.SimulationFullMode = [] { return true; };
        d.Init(true, false, true);
        d.SetDeveloperMode(true);
        d.show();
        Pump();
        QTabWidget* pages = d.Pages();
        ASSERT_EQ(pages->count(), 8);
        const std::string suffix = std::string(language) == "de" ? "-de" : "";
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            Pump();
            // Object names are not translated, unlike the captions on the tabs, so a page's
            // picture has the same base name in both languages.
            const std::string name =
                pages->widget(i)->objectName().mid(9).toLower().toStdString(); // "TabSheet_"
            d.grab().save(QString::fromStdString(
                (Artifacts() / ("system-settings-" + name + suffix + scale + ".png")).string()));
            // Nothing on the page is cut or runs past the dialog's edge.
            const test::TPageFit fit = test::CheckPageFit(pages->widget(i), pages->widget(i)->width());
            EXPECT_TRUE(fit.PastTheEdge.empty()) << name << "\n" << fit.PastTheEdge;
            EXPECT_TRUE(fit.Cut.empty()) << name << "\n" << fit.Cut;
        }
        d.hide();
        TFormHUDConsole hud;
        hud.ShowInit(true, "Quick Stroke Mode", "Temporarily render current stroke with less fidelity");
        Pump();
        hud.grab().save(
            QString::fromStdString((Artifacts() / ("hud-console" + suffix + scale + ".png")).string()));
        hud.close();
    }
    // The interface language outlasts this test, so English is put back for the tests after it,
    // which compare English texts.
    test::UseInterfaceLanguage("en_US");
}

TEST_F(SystemSettings, EveryControlHasAnAccessibleName) {
    for (QWidget* w : Dialog->findChildren<QWidget*>()) {
        const bool control =
            qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w);
        // The tab strip's own scroll buttons are Qt's.
        if (!control || w->objectName().startsWith("qt_") || qobject_cast<QTabBar*>(w->parentWidget()))
            continue;
        const auto* b = qobject_cast<QAbstractButton*>(w);
        // A button may do without an accessible name if it has a text, which then serves as its
        // name. A combo box or an edit has no such fallback and fails as soon as the name is
        // empty.
        EXPECT_FALSE(w->accessibleName().isEmpty() && (!b || b->text().isEmpty()))
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

TEST_F(SystemSettings, LeavingDeveloperModeDropsTheLargeSizesButKeepsAChosenOne) {
    QComboBox* size = Dialog->PreviewSizeCombo();
    EXPECT_EQ(size->count(), 4);
    Dialog->SetDeveloperMode(true);
    ASSERT_EQ(size->count(), 6);
    EXPECT_EQ(size->itemText(5).toStdString(), "XXL (4096)");
    size->setCurrentIndex(5);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // to play the user.
    emit size->activated(5);
    EXPECT_EQ(TSystemSettingsValues{Model}.PreviewSize(), 4096);
    Dialog->SetDeveloperMode(false);
    EXPECT_EQ(size->count(), 4);
    // The size in force, 4096, has no entry in the short list. The combo box then shows no choice
    // instead of moving to another size, and the model keeps its value until the user picks one.
    EXPECT_EQ(size->currentIndex(), -1);
    EXPECT_EQ(TSystemSettingsValues{Model}.PreviewSize(), 4096); // still in force
    emit size->activated(0);
    EXPECT_EQ(TSystemSettingsValues{Model}.PreviewSize(), 512);
}

TEST_F(SystemSettings, PenIDEditsTakeDigitsOnly) {
    Model.SetBool(C::CheckBox_PenID_Profiles_Enabled, true);
    Dialog->show();
    Pump();
    auto* vendor = Find<QLineEdit>("Edit_VendorIDRangeHi");
    ASSERT_TRUE(vendor);
    EXPECT_EQ(vendor->text().toStdString(), "30");
    vendor->setFocus();
    // Puts the cursor behind "30" without selecting it, so the next digit is appended: typing 5
    // gives 305, not 5.
    vendor->end(false);
    QTest::keyClick(vendor, Qt::Key_X);
    EXPECT_EQ(vendor->text().toStdString(), "30");
    EXPECT_EQ(Dialog->BeepCount(), 1);
    QTest::keyClick(vendor, Qt::Key_5);
    EXPECT_EQ(Model.Int(C::Edit_VendorIDRangeHi), 305);
    // Every digit deleted: a beep and the default again.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(vendor, Qt::Key_Backspace);
    // The three deletions go from 305 to 30, to 3, to empty. Only the empty text is refused, so
    // the beep count rises by one, from 1 to 2.
    EXPECT_EQ(vendor->text().toStdString(), "30");
    EXPECT_EQ(Model.Int(C::Edit_VendorIDRangeHi), 30);
    EXPECT_EQ(Dialog->BeepCount(), 2);
    auto* type = Find<QLineEdit>("Edit_PenTypeIDRangeHi");
    ASSERT_TRUE(type);
    type->selectAll();
    QTest::keyClick(type, Qt::Key_Backspace);
    // The default that comes back belongs to the edit: 2048 here, 30 for the vendor range.
    EXPECT_EQ(type->text().toStdString(), "2048");
}

TEST_F(SystemSettings, WindowsInkOffUnticksAndDisablesSubPixelAccuracy) {
    Dialog->Init(true, false, true);
    auto* ink = Find<QCheckBox>("CheckBox_UseOSStylusAPI");
    auto* subPixel = Find<QCheckBox>("CheckBox_SubPixelAccuracy");
    ASSERT_TRUE(ink && subPixel);
    EXPECT_TRUE(subPixel->isChecked());
    EXPECT_TRUE(subPixel->isEnabled());
    ink->setVisible(true);
    // One click has to change two settings: with Windows Ink off, sub-pixel accuracy is unticked
    // as well as disabled, so the dialog reports it as off too.
    ink->click();
    EXPECT_FALSE(Model.Bool(C::CheckBox_UseOSStylusAPI));
    EXPECT_FALSE(subPixel->isChecked());
    EXPECT_FALSE(subPixel->isEnabled());
    EXPECT_FALSE(Dialog->SubPixelAccuracy());
    // With no vendor library the choice of it is refused: Windows Ink stays, ticked and disabled.
    VendorFailed = true;
    // The box was left unticked above, so the first click ticks it and the second tries to untick
    // it again. That second step is the choice of the vendor library, which the hook now reports
    // as failed.
    ink->click();
    ink->click();
    EXPECT_TRUE(Model.Bool(C::CheckBox_UseOSStylusAPI));
    EXPECT_FALSE(ink->isEnabled());
    EXPECT_TRUE(Dialog->UseWindowsStylusAPI());
    ASSERT_FALSE(Prompter.Records().empty());
    EXPECT_EQ(Prompter.Records().back().Caption, "Lumiwash: Stylus Error");
}

TEST_F(SystemSettings, InfoButtonsOpenTheirPagesBesideTheirBoxes) {
    Dialog->Init(true, false, true);
    std::vector<QString> opened;
    Dialog->Host.OpenUrl = [&opened](const QString& url) { opened.push_back(url); };
    const struct {
        const char* button;
        const char* box;
        const char* url;
    } cases[] = {
        {"Button_Info_LNP", "CheckBox_LNP_Compatibile", "https://lumiwash.org/support/lazy-nezumi"},
        {"Button_Info_ColorKing", "CheckBox_ColorKingSupport", "https://lumiwash.org/support/color-king"},
        {"Button_Info_Mozbii", "CheckBox_ColorCapture_Via_API", "https://lumiwash.org/support/mozbii"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto* b = Find<QToolButton>(c.button);
        auto* box = Find<QCheckBox>(c.box);
        ASSERT_TRUE(b && box);
        EXPECT_FALSE(b->toolTip().isEmpty());
        // The button sits on its box's line, within the dialog's row of it.
        EXPECT_EQ(b->parentWidget(), box->parentWidget()->parentWidget());
        // Emptied for each button, so that the comparison below proves that this click opened
        // exactly one page.
        opened.clear();
        b->click();
        EXPECT_EQ(opened, std::vector<QString>{QString::fromUtf8(c.url)});
    }
}

TEST_F(SystemSettings, TheOlderLayoutsAutoSaveFolderGivesWayOnlyAfterTheMove) {
    const std::string old = TAutoSaver::GetOldLayoutAutoSaveFolder();
    const std::string mine = (Root / "MyAutoSaves").string();
    // The flag is global to the program. Clearing it in a destructor restores it however the test
    // is left, so later tests do not run as if data had just been moved.
    struct TRestoreFlag {
        ~TRestoreFlag() { SetUserDataJustMoved(false); }
    } restore;
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved this start" : "no move");
        SetUserDataJustMoved(moved);
        // The trailing slash is deliberate: after a move the old folder must be recognised in this
        // spelling too, and without a move the text must stay exactly as entered, slash included.
        Model.SetText(C::JvDirectoryEdit_AutoSaveFolder, old + "/");
        EXPECT_EQ(Model.Text(C::JvDirectoryEdit_AutoSaveFolder),
                  moved ? TAutoSaver::GetDefaultAutoSaveFolder() : old + "/");
        Model.SetText(C::JvDirectoryEdit_AutoSaveFolder, mine);
        EXPECT_EQ(Model.Text(C::JvDirectoryEdit_AutoSaveFolder), mine) << "a folder of the user's stays";
    }
}

TEST_F(SystemSettings, UntickingTheUndoHotkeyGivesCtrlZBack) {
    Dialog->show();
    Pump();
    auto* box = Find<QCheckBox>("CheckBox_CustomHK_Undo");
    auto* edit = Find<QLineEdit>("Edit_CustomHK_Undo");
    ASSERT_TRUE(box && edit);
    EXPECT_FALSE(edit->isEnabled());
    box->click();
    EXPECT_TRUE(edit->isEnabled());
    // The edit takes the key press as a shortcut, not as text. The combination goes to the action
    // through SetActionShortcut and is shown in the edit in the same portable form.
    QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(UndoAction->shortcut().toString(QKeySequence::PortableText).toStdString(), "Ctrl+Shift+U");
    EXPECT_EQ(edit->text().toStdString(), "Ctrl+Shift+U");
    box->click();
    // Unticking does more than lock the edit: both the action and the shown text return to the
    // default, so Ctrl+Shift+U is gone from both.
    EXPECT_EQ(UndoAction->shortcut().toString(QKeySequence::PortableText).toStdString(), "Ctrl+Z");
    EXPECT_EQ(edit->text().toStdString(), "Ctrl+Z");
    EXPECT_FALSE(edit->isEnabled());
}

TEST_F(SystemSettings, RotateStepShowsItsDegrees) {
    // One step of the slider is 2.5 degrees, so 6 gives 15.0 and 1 gives 2.5. The value is set on
    // the model, which shows that the label follows the model and not just a drag of the slider.
    Model.SetFloat(C::FrameSlider_RotateAngleStep, 6);
    EXPECT_EQ(Dialog->RotateStepLabel()->text().toStdString(), "15.0 degrees");
    Model.SetFloat(C::FrameSlider_RotateAngleStep, 1);
    EXPECT_EQ(Dialog->RotateStepLabel()->text().toStdString(), "2.5 degrees");
}

TEST_F(SystemSettings, TickingMultipleInstancesCreatesTheFlagFileAtOnce) {
    const fs::path flag = GetMultiInstanceFlagFile();
    fs::create_directories(flag.parent_path());
    // The flag file is not in the fixture's folder, so one may be left from an earlier run. It is
    // removed first, or the check after the first click would prove nothing.
    fs::remove(flag);
    Find<QCheckBox>("CheckBox_Allow_MultipleInstance")->click();
    EXPECT_TRUE(fs::exists(flag));
    // The second click deletes the file just as directly. Neither change waits for the dialog to
    // be closed.
    Find<QCheckBox>("CheckBox_Allow_MultipleInstance")->click();
    EXPECT_FALSE(fs::exists(flag));
}

TEST_F(SystemSettings, TheFolderBrowserListsEverythingButHiddenEntries) {
    std::ofstream(Config / ".hidden") << "x";
    fs::create_directories(Config / ".git" / "objects");
    Dialog->FillFolderTree(QString::fromStdString(Config.string()));
    QTreeWidget* tree = Dialog->FolderTree();
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << tree->topLevelItem(i)->text(0);
    // Files and folders are sorted together by name. The exact list also shows that both the
    // hidden file and the hidden folder were left out.
    EXPECT_EQ(top, (QStringList{"Brush.cfg", "Data", "L.cfg"}));
    // The nested file is found without expanding anything, so the tree has to be filled to its
    // full depth by FillFolderTree.
    const auto found = tree->findItems("p.qim", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->parent()->text(0).toStdString(), "Paper");
}

TEST_F(SystemSettings, ExportWritesTheArchiveAndOnlyThenSaysSo) {
    Prompter.PushFiles({Root / "out.zip"});
    Find<QToolButton>("ButtonSettingsExport")->click();
    ASSERT_FALSE(Prompter.Records().empty());
    // For a file question the record's text holds the suggested name. Only its first 17
    // characters, the length of "LumiwashSettings_", are compared, as the rest is not fixed here.
    EXPECT_EQ(Prompter.Records()[0].Text.substr(0, 17), "LumiwashSettings_");
    EXPECT_TRUE(fs::exists(Root / "out.zip"));
    EXPECT_EQ(ReadyText, "App Settings exported.");
    // A folder that cannot take the file: the error, and no "exported".
    ReadyText.clear();
    Prompter.Clear();
    Prompter.PushFiles({Root / "no" / "such" / "folder" / "out.zip"});
    Find<QToolButton>("ButtonSettingsExport")->click();
    // Two records: the question for the file and then the error.
    ASSERT_EQ(Prompter.Records().size(), 2u);
    EXPECT_EQ(Prompter.Records()[1].MsgKind, TMsgKind::mkError);
    // rfind with position 0 can match only at the start, so this is a test for the prefix. The
    // reason that follows it is left open.
    EXPECT_EQ(Prompter.Records()[1].Text.rfind("Error exporting settings: ", 0), 0u);
    EXPECT_TRUE(ReadyText.empty());
    // Cancelled: nothing at all.
    Prompter.Clear();
    Prompter.PushCancel();
    Find<QToolButton>("ButtonSettingsExport")->click();
    // The one record is the file question itself, so no error followed the cancel.
    EXPECT_EQ(Prompter.Records().size(), 1u);
}

TEST_F(SystemSettings, ImportAndFactoryResetStopTheStoragesAndAskFirst) {
    // An archive with only L.cfg: Brush.cfg stays.
    fs::create_directories(Root / "src");
    std::ofstream(Root / "src" / "L.cfg") << "[FormSettings]\nimported\n";
    ExportSettingsArchive(Root / "in.zip", Root / "src");
    // Cancelling the warning must end the import before a file is asked for, which is why no file
    // is queued here.
    Prompter.PushResult(mrCancel);
    Find<QToolButton>("ButtonSettingsImport")->click();
    EXPECT_EQ(Stopped, 0);
    EXPECT_EQ(Prompter.Records().size(), 1u); // only the warning

    Prompter.Clear();
    // The answers are queued in the order of the questions: first Yes to the warning, then the
    // archive.
    Prompter.PushResult(mrYes);
    Prompter.PushFiles({Root / "in.zip"});
    Find<QToolButton>("ButtonSettingsImport")->click();
    EXPECT_EQ(Stopped, 1);
    EXPECT_EQ(Paused, 1);
    EXPECT_EQ(Reset, 1);
    // The import replaces the files that the archive holds and leaves the others in the folder, so
    // it must not empty the folder first.
    EXPECT_TRUE(fs::exists(Config / "Brush.cfg"));
    std::ifstream in(Config / "L.cfg");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "[FormSettings]\nimported\n");
    EXPECT_EQ(Prompter.Records().back().Text, "Please restart app to take effect.");

    // A damaged archive: the reason, nothing stopped, nothing changed.
    std::ofstream(Root / "bad.zip") << "not a zip";
    Prompter.Clear();
    Prompter.PushResult(mrYes);
    Prompter.PushFiles({Root / "bad.zip"});
    Find<QToolButton>("ButtonSettingsImport")->click();
    // Still 1 from the import before: a bad archive has to be noticed before the storages are
    // stopped, since the program goes on with its settings afterwards.
    EXPECT_EQ(Stopped, 1);
    EXPECT_EQ(Prompter.Records().back().Text.rfind("Error importing settings: ", 0), 0u);
    EXPECT_TRUE(fs::exists(Config / "Brush.cfg"));

    Prompter.Clear();
    Prompter.PushResult(mrYes);
    Find<QToolButton>("Button_FactoryReset")->click();
    // Unlike the import, the reset removes the whole folder. It takes the same three steps, so
    // each counter goes from 1 to 2.
    EXPECT_FALSE(fs::exists(Config));
    EXPECT_EQ(Stopped, 2);
    EXPECT_EQ(Paused, 2);
    EXPECT_EQ(Reset, 2);
}

} // namespace
} // namespace lw
