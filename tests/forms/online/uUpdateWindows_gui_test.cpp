// The update dialog, the update button and the help window as widgets: what they show for each
// offer, how the server choice and its cycling behave, which hot-key page the help window loads and
// how it scales, and their pictures (build/artifacts/update-dialog*.png, help*.png,
// start-page-update*.png; twice the size
// under QT_SCALE_FACTOR=2, German under LW_TEST_LANGUAGE=de).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <fstream>
#include <thread>

#include "PanelFit.h"
#include "QtTestApp.h"
#include "TestSupport.h"
#include "uConsole.h"
#include "uDialogNewUpdate.h"
#include "uFormHelp.h"
#include "uFormWelcome.h"
#include "uFrameUpdateButton.h"
#include "uOnlineConfig.h"
#include "uPrompter.h"
#include "uTranslate.h"

using namespace lw;
namespace fs = std::filesystem;
using lw::test::Artifacts;
using lw::test::WaitUntil;

namespace {

// "name", "name@2x", "name-de", as the screen and the language ask.
std::string ShotName(const char* base, QWidget& w) {
    std::string name = base;
    // A window has no handle until it is shown or made native, so call this after show() or the
    // "@2x" is lost. At twice the scale with LW_TEST_LANGUAGE=de, "help" becomes "help@2x-de.png".
    if (w.windowHandle() && w.windowHandle()->devicePixelRatio() > 1.5) name += "@2x";
    if (const char* lang = std::getenv("LW_TEST_LANGUAGE")) name += std::string("-") + lang;
    return (Artifacts() / (name + ".png")).string();
}

// Every visible named control of the window has an accessible name.
std::string Unnamed(QWidget& window) {
    // Collects the object names of the offenders, each followed by a blank, so an empty result
    // means that all is well and a failed check prints the culprits.
    std::string missing;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Children of a hidden window are not visible either, so the window must be on screen or
        // the result is empty without a single check.
        if (!w->isVisible() || w->objectName().isEmpty()) continue;
        // A label counts only when it can take the focus, as a clickable link does; plain captions
        // are left out.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QTextBrowser*>(w) ||
                             (qobject_cast<QLabel*>(w) && w->focusPolicy() != Qt::NoFocus);
        if (!control) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            missing += w->objectName().toStdString() + " ";
    }
    return missing;
}

// Fixture for the update and help windows. The online configuration, Console and the interface
// language are shared by the whole process, so they are set before each case and reset after it;
// otherwise a host or address from one case would leak into the next.
class UpdateWindows : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        OnlineConfig().Clear();
        Console = &FConsole;
        if (const char* lang = std::getenv("LW_TEST_LANGUAGE")) test::UseInterfaceLanguage(lang);
    }
    void TearDown() override {
        if (std::getenv("LW_TEST_LANGUAGE")) test::UseInterfaceLanguage("en_US");
        OnlineConfig().Clear();
        Console = nullptr;
    }
    std::vector<std::string> Logged() {
        // The buffer is drained before the lines are read, so that messages still waiting in it
        // are included.
        FConsole.DrainBuffer();
        return FConsole.LineTexts();
    }
    TConsole FConsole;
};

} // namespace

// The table holds the dialog's rules. Equal versions get "(upd)" behind the new one; a forced
// offer or a message changes the caption; only force disables the "later" button. A message goes
// in front of the question, but a forced one replaces it.
TEST_F(UpdateWindows, TheDialogShowsEachOffer) {
    struct Case {
        std::string New, Cur;
        bool Force;
        std::string Msg;
        const char* Caption;
        std::string NewShown, Message;
        bool LaterEnabled;
    };
    const std::string ask = "Do you want to update now?";
    const Case cases[] = {
        {"2026.12.20", "2026.12.14", false, "", "Update Available", "2026.12.20", ask, true},
        {"2026.12.14", "2026.12.14", false, "", "Update Available", "2026.12.14(upd)", ask, true},
        {"2026.12.20", "2026.12.14", true, "", "App Needs Update", "2026.12.20", ask, false},
        {"2026.12.20", "2026.12.14", false, "Your files need it.", "App Needs Update", "2026.12.20",
         "Your files need it.   " + ask, true},
        {"2026.12.20", "2026.12.14", true, "Your files need it.", "App Needs Update", "2026.12.20",
         "Your files need it.", false},
    };
    for (const Case& c : cases) {
        // A new dialog for each offer, so no text or disabled button carries over from the one
        // before.
        TDialogNewUpdate d;
        d.Prepare(c.New, c.Cur, c.Force, c.Msg);
        EXPECT_EQ(d.windowTitle().toStdString(), c.Caption) << c.NewShown;
        EXPECT_EQ(d.Label_New_Version->text().toStdString(), c.NewShown);
        EXPECT_EQ(d.Label_Current_Version->text().toStdString(), c.Cur);
        EXPECT_EQ(d.Label_Msg->text().toStdString(), c.Message);
        EXPECT_EQ(d.ButtonNoThanks->isEnabled(), c.LaterEnabled);
    }
}

// Each way out has its own result. Escape gives mrCancel, not mrNo, and does so for a forced
// update as well.
TEST_F(UpdateWindows, TheDialogAnswersYesNoAndCancelAndOpensTheUpdateLog) {
    OnlineConfig().UpdateLog = "https://example.org/updates";
    struct Case {
        const char* Press;
        int Result;
    };
    for (const Case& c :
         {Case{"update", mrYes}, Case{"later", mrNo}, Case{"esc", mrCancel}, Case{"forced-esc", mrCancel}}) {
        TDialogNewUpdate d;
        std::string opened;
        d.OpenURL = [&opened](const std::string& a) { opened = a; };
        const std::string press = c.Press;
        // ShowDialog does not return until the dialog is answered, so the presses are queued
        // beforehand and run inside its event loop. The timer is tied to d and holds its own copy
        // of press.
        QTimer::singleShot(0, &d, [&d, press] {
            // The link first: it opens the log and leaves the dialog up.
            QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                              Qt::NoButton, Qt::NoModifier);
            // sendEvent delivers at once, so the link has been handled before the answer below
            // closes the dialog.
            QApplication::sendEvent(d.Label_WhatsNew, &click);
            if (press == "update")
                d.OKBtn->click();
            else if (press == "later")
                d.ButtonNoThanks->click();
            else {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&d, &esc);
            }
        });
        EXPECT_EQ(d.ShowDialog("2026.12.20", "2026.12.14", press == "forced-esc", ""), c.Result) << c.Press;
        EXPECT_EQ(opened, "https://example.org/updates") << c.Press;
        EXPECT_EQ(d.Label_WhatsNew->text().toStdString(), "What's New");
    }
}

TEST_F(UpdateWindows, TheButtonClampsCyclesAndAlwaysComesBack) {
    TFrameUpdateButton b;
    EXPECT_EQ(b.ServerOption(), 0);
    EXPECT_EQ(b.OptionCount(), 2);
    // There are two options, 0 and 1, and values outside are pulled to the nearer end: 5 becomes 1
    // and -3 becomes 0. The last pair leaves option 0, where the cycling below starts.
    for (auto [set, want] : {std::pair{5, 1}, {-3, 0}, {1, 1}, {0, 0}}) {
        b.SetServerOption(set);
        EXPECT_EQ(b.ServerOption(), want) << set;
    }
    b.CycleServerOption();
    EXPECT_TRUE(b.UseAlternateServer());
    b.CycleServerOption();
    EXPECT_EQ(b.ServerOption(), 0);
    EXPECT_EQ(b.Server21->text().toStdString(), "Server 2 (includes beta)");
    // A user's pick is reported; a click disables the button while its action runs.
    int picked = -1;
    b.OnServerOptionChange = [&picked](int o) { picked = o; };
    b.Server21->trigger();
    EXPECT_EQ(picked, 1);
    // Starts as true, so the check below also fails when OnClick never runs.
    bool enabledDuring = true;
    b.OnClick = [&] { enabledDuring = b.ButtonEnabled(); };
    b.Button_Update_Now->click();
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(b.ButtonEnabled());
}

// Only English and German pages exist in the folder, so any other language must fall back to
// English.
TEST_F(UpdateWindows, TheHelpPageFallsBackToEnglishScalesAndReloadsOnlyOnceShown) {
    const fs::path folder = test::TempHome() / "program";
    fs::create_directories(folder / "Doc");
    // The stream is a temporary: it is flushed and closed at the end of the statement, before the
    // window reads the file.
    std::ofstream(folder / "Doc" / "Hotkeys English.htm") << "<html><body><p>English keys</p></body></html>";
    std::ofstream(folder / "Doc" / "Hotkeys German.htm")
        << "<html><body><p>Deutsche Tasten</p></body></html>";
    TFormHelp help;
    help.ProgramFolder = folder;
    // Before the first show a language change loads nothing.
    help.UpdateTranslation(uiGerman);
    EXPECT_TRUE(help.LoadedPage().empty());
    help.ShowHelp(uiKorean);
    EXPECT_EQ(help.LoadedPage().filename(), "Hotkeys English.htm");
    EXPECT_NE(help.WebBrowser1->toPlainText().indexOf("English keys"), -1);
    // The same UpdateTranslation call that loaded nothing before the first show must load the
    // German page once this holds.
    ASSERT_TRUE(WaitUntil([&] { return help.DocumentDisplayed(); }));
    help.UpdateTranslation(uiGerman);
    EXPECT_EQ(help.LoadedPage().filename(), "Hotkeys German.htm");
    // 450 pixels of page fill the width.
    for (int width : {450, 900, 300}) {
        help.resize(width, 400);
        ASSERT_TRUE(WaitUntil([&] { return help.width() == width; }));
        // The zoom is the width divided by 450: 900 gives 2.0, and 300 gives about 0.667, so the
        // page shrinks as well as grows.
        EXPECT_NEAR(help.Zoom(), width / 450.0, 1e-9) << width;
    }
    // No page at all: the browser keeps what it had, the console says which file is missing.
    fs::remove_all(folder / "Doc");
    // Cleared so that the lines checked below come from this load alone. French has no page and
    // the English one is tried after it, which is why the last line names the English file.
    FConsole.Clear();
    EXPECT_FALSE(help.LoadFile(uiFrench));
    EXPECT_EQ(help.LoadedPage().filename(), "Hotkeys German.htm");
    const auto lines = Logged();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (folder / "Doc" / "Hotkeys English.htm").string() + " not found");
    // Esc closes the window and tells the App Menu.
    int closed = 0;
    // Counted rather than flagged: the host must be told exactly once.
    help.Host.WindowClosed = [&closed] { ++closed; };
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&help, &esc);
    EXPECT_FALSE(help.isVisible());
    EXPECT_EQ(closed, 1);
}

TEST_F(UpdateWindows, TheUserGuide) {
    // Chinese and Finnish have guides of their own; German gets the name without a suffix.
    EXPECT_EQ(TFormHelp::UserGuideName(uiChinese), "LumiwashUserGuide-zh_CN.pdf");
    EXPECT_EQ(TFormHelp::UserGuideName(uiFinnish), "LumiwashUserGuide-fi.pdf");
    EXPECT_EQ(TFormHelp::UserGuideName(uiGerman), "LumiwashUserGuide.pdf");
    TFormHelp help;
    help.GuideFolder = test::TempHome() / "guide";
    fs::create_directories(help.GuideFolder);
    std::vector<std::string> opened;
    help.Host.OpenFile = [&opened](const std::string& f) { opened.push_back(f); };
    // Takes the prompts while scope lives and records their text, so no message box waits for an
    // answer.
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    // No document host: the user is told, nothing opens.
    help.OpenUserGuide(uiEnglish);
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Text, "The user guide is not available.");
    EXPECT_TRUE(opened.empty());
    // A local copy opens at once.
    std::ofstream(help.UserGuideFile(uiEnglish)) << "%PDF";
    help.OpenUserGuide(uiEnglish);
    // Comparing the whole list shows that just one file was opened, and that it was the local
    // copy.
    EXPECT_EQ(opened, std::vector<std::string>{help.UserGuideFile(uiEnglish).string()});
    // "Update" with no network: the copy is deleted and none comes back.
    OnlineConfig().DocHost = "https://127.0.0.1:1";
    // The address is the host, "/doc/" and the same file name that UserGuideName gives.
    EXPECT_EQ(help.UserGuideURL(uiEnglish), "https://127.0.0.1:1/doc/LumiwashUserGuide.pdf");
    // Drops the earlier "not available" message, so the count below is of the update's prompts
    // only.
    prompter.Clear();
    help.UpdateUserGuide(uiEnglish);
    EXPECT_FALSE(fs::exists(help.UserGuideFile(uiEnglish)));
    // Still the one opening from before: a failed update opens nothing.
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(prompter.Records().size(), 1u); // the network error
    EXPECT_EQ(prompter.Records()[0].Text.rfind("There was a network error: ", 0), 0u);
}

// The dialog and the help window as the user sees them.
TEST_F(UpdateWindows, Screenshots) {
    // Set before Prepare; the wait below needs the "What's New" link to be visible.
    OnlineConfig().UpdateLog = "https://example.org/updates";
    TDialogNewUpdate d;
    d.Prepare("2026.12.20", "2026.12.14", false, "");
    d.show();
    ASSERT_TRUE(WaitUntil([&] { return d.isVisible() && d.Label_WhatsNew->isVisible(); }));
    // The condition is never true, so this is a plain pause of 200 ms for the window to settle
    // before it is measured and pictured.
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(Unnamed(d), "");
    const test::TPageFit dialogFit = test::CheckPageFit(&d, d.width());
    // Both texts name controls that do not fit; joined, they are empty only if neither kind was
    // found.
    EXPECT_EQ(dialogFit.PastTheEdge + dialogFit.Cut, "");
    ASSERT_TRUE(d.grab().save(QString::fromStdString(ShotName("update-dialog", d))));

    TFormHelp help;
    // The build lays the pages in "Doc/"; the tree keeps them in "doc/".
    fs::create_directories(test::TempHome() / "program");
    // If "Doc" is there already the link cannot be made, and the error code keeps that from
    // throwing. Whether a page can really be read shows in the LoadedPage check below.
    std::error_code ec;
    fs::create_directory_symlink(fs::path(LW_SOURCE_DIR) / "resources" / "doc",
                                 test::TempHome() / "program" / "Doc", ec);
    help.ProgramFolder = test::TempHome() / "program";
    OnlineConfig().Support = "https://example.org/support";
    help.UpdateTexts();
    help.ShowHelp(LanguageState.Index);
    ASSERT_TRUE(WaitUntil([&] { return help.DocumentDisplayed(); }));
    WaitUntil([] { return false; }, 200);
    // Expected in every test language, including a run with LW_TEST_LANGUAGE=de.
    EXPECT_EQ(help.LoadedPage().filename(), "Hotkeys English.htm");
    EXPECT_EQ(Unnamed(help), "");
    const test::TPageFit helpFit = test::CheckPageFit(help.Panel1, help.Panel1->width());
    EXPECT_EQ(helpFit.PastTheEdge + helpFit.Cut, "");
    ASSERT_TRUE(help.grab().save(QString::fromStdString(ShotName("help", help))));

    // The start page's update notice with its button (the program's own run of the quiet check is
    // pictured by the whole-program test, start-page-update-app.png).
    TFormWelcome page(nullptr);
    page.Host.SettingsFileExistedAtStart = [] { return true; };
    // An empty action in place of a real installation: the notice has something to call, but
    // nothing is installed.
    page.Host.InstallUpdate = [] {};
    page.ShowUpdate("2026.12.20");
    page.resize(860, 560);
    page.show();
    ASSERT_TRUE(WaitUntil([&] { return page.FrameUpdateButton->isVisible(); }));
    WaitUntil([] { return false; }, 300);
    // The expected text goes through the same translation as the label, so the check holds in a
    // German run too.
    EXPECT_EQ(page.Label_Update_Avail->text().toStdString(), FormatTr(_("v.%s available"), {"2026.12.20"}));
    EXPECT_EQ(Unnamed(*page.Panel_Update_Notify), "");
    // Only the notice is measured, against its own width, while the picture below takes in the
    // whole page.
    const test::TPageFit noticeFit =
        test::CheckPageFit(page.Panel_Update_Notify, page.Panel_Update_Notify->width());
    EXPECT_EQ(noticeFit.PastTheEdge + noticeFit.Cut, "");
    ASSERT_TRUE(page.grab().save(QString::fromStdString(ShotName("start-page-update", page))));
}
