// The small windows of the first run and the error path: the language chooser (every way of closing
// it gives the selection, the hidden combo's missing twelfth item) and the dialog template's two
// notices (their results, Escape, the driver page by interface language).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "ModalHelpers.h"
#include "QtTestApp.h"
#include "uCommon.h"
#include "uDialogChooseLanguage.h"
#include "uDialogDriverUpdate.h"
#include "uDialogGPUError.h"
#include "uPrompter.h"
#include "uUtilsFiles.h"

namespace lw {
namespace {

using test::WhenModal;

// The shell runner and the interface language are shared by the whole process, so each test
// borrows them and hands them back. While a test runs, a page that a dialog opens ends up in
// Opened instead of starting a browser.
class SmallWindows : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        // SetShellRunner returns the runner it replaces, which TearDown needs. Each attempt is a
        // command with its arguments, and the last element is kept because it holds the address.
        // An empty attempt is skipped, since back() on an empty vector is undefined. The lambda
        // captures this, so it must not stay installed after the fixture is gone.
        Previous = SetShellRunner([this](const std::vector<std::vector<std::string>>& attempts) {
            for (const auto& a : attempts)
                if (!a.empty()) Opened.push_back(a.back());
        });
    }
    void TearDown() override {
        SetShellRunner(Previous);
        // The driver page test leaves another language index behind. Later tests expect English.
        LanguageState.SetIndex(uiEnglish);
    }
    TShellRunner Previous;
    // Gets one entry for each non-empty attempt, so a size of 1 also shows that a single command
    // was offered for the page.
    std::vector<std::string> Opened;
};

TEST_F(SmallWindows, TheChooserSelectsEveryLanguageEvenTheOneTheHiddenComboLacks) {
    TDialogChooseLanguage d;
    ASSERT_EQ(d.ListBox_Lang->count(), 12);
    // The list has rows 0 to 11 and the combo 0 to 10, so index 11 exists only in the list. The
    // checks on 11 below depend on this difference.
    EXPECT_EQ(d.ComboBoxEx_UI_Language->count(), 11);
    EXPECT_FALSE(d.ComboBoxEx_UI_Language->isVisibleTo(&d));
    EXPECT_EQ(d.SelectedLangIndex(), 0);
    // Each language in its own name, as its speakers look for it.
    EXPECT_EQ(d.ListBox_Lang->item(uiFinnish)->text(), "Suomi");
    EXPECT_EQ(d.ListBox_Lang->item(uiCroatian)->text(), "Hrvatski");
    // Index 8 exists in both controls, so both must follow. It also leaves the combo on a value
    // that can be recognised when 11 is chosen next.
    d.SetSelectedLangIndex(8);
    EXPECT_EQ(d.ListBox_Lang->currentItem()->text(), "Deutsch");
    EXPECT_EQ(d.ComboBoxEx_UI_Language->currentIndex(), 8);
    d.SetSelectedLangIndex(11);
    EXPECT_EQ(d.ListBox_Lang->currentItem()->text(), QString::fromUtf8("العربية"));
    EXPECT_EQ(d.SelectedLangIndex(), 11);
    EXPECT_EQ(d.ComboBoxEx_UI_Language->currentIndex(), 8) << "no twelfth item: the combo keeps its own";
    // A change of the combo selects its language.
    d.ComboBoxEx_UI_Language->setCurrentIndex(3);
    EXPECT_EQ(d.SelectedLangIndex(), 3);
    // One below the first row and one above the last. The selection must stay at 3, set through
    // the combo just before.
    d.SetSelectedLangIndex(-1);
    d.SetSelectedLangIndex(12);
    EXPECT_EQ(d.SelectedLangIndex(), 3) << "an index outside the list changes nothing";
}

TEST_F(SmallWindows, EveryWayOfClosingTheChooserGivesTheSelection) {
    struct TCase {
        const char* Name;
        int Start;
        std::function<void(TDialogChooseLanguage&)> Act;
        int Expected;
    };
    // Gives the middle of a row in the coordinates of the list's viewport, so the mouse events
    // must go to the viewport and not to the list widget itself.
    auto rowPoint = [](TDialogChooseLanguage& d, int row) {
        return d.ListBox_Lang->visualItemRect(d.ListBox_Lang->item(row)).center();
    };
    // Start is the language preselected when the dialog opens. The two mouse cases move from row 0
    // to another row, while the last three close the dialog without touching the list and so
    // expect Start back. The close button uses 11, the row the combo cannot hold.
    const std::vector<TCase> cases = {
        {"a click, then OK", 0,
         [&](TDialogChooseLanguage& d) {
             // The click only moves the selection to row 3. The dialog stays open until OK is
             // pressed.
             QTest::mouseClick(d.ListBox_Lang->viewport(), Qt::LeftButton, {}, rowPoint(d, 3));
             d.Button_OK->click();
         },
         3},
        {"a double click", 0,
         [&](TDialogChooseLanguage& d) {
             // What the window system delivers for a double click: press, release, double click, release.
             QWidget* vp = d.ListBox_Lang->viewport();
             const QPoint p = rowPoint(d, 2);
             const QPoint g = vp->mapToGlobal(p);
             for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
                 // For a release, the event still names the left button as its cause, but the set
                 // of buttons held down is already empty. Press and double click report it as
                 // held.
                 const bool down = t != QEvent::MouseButtonRelease;
                 QMouseEvent e(t, p, g, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                 QApplication::sendEvent(vp, &e);
             }
         },
         2},
        {"Enter", 8, [](TDialogChooseLanguage& d) { QTest::keyClick(&d, Qt::Key_Return); }, 8},
        {"the caption's close button", 11, [](TDialogChooseLanguage& d) { d.CloseButton()->click(); }, 11},
        {"Escape", 4, [](TDialogChooseLanguage& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 4},
    };
    for (const TCase& c : cases) {
        // The action has to be registered first, because ShowChooseLanguageDialog does not return
        // until the dialog is closed.
        WhenModal([&c](QWidget* w) {
            auto* d = qobject_cast<TDialogChooseLanguage*>(w);
            ASSERT_NE(d, nullptr) << c.Name;
            c.Act(*d);
        });
        // Passed in as the preselected row and overwritten with the answer, so both the return
        // value and this variable are compared.
        int index = c.Start;
        EXPECT_EQ(ShowChooseLanguageDialog(index), c.Expected) << c.Name;
        EXPECT_EQ(index, c.Expected) << c.Name;
    }
}

TEST_F(SmallWindows, TheTwoNoticesAnswerByTheirButtonsAndEscapeIsNo) {
    struct TCase {
        const char* Name;
        std::function<bool()> Show;
        std::function<void(QWidget*)> Act;
        bool Expected;
    };
    // Builds an action that finds a button by object name, which does not depend on the caption or
    // its translation. The inner lambda keeps only the pointer, which is fine for the string
    // literals passed here.
    auto press = [](const char* button) {
        return [button](QWidget* w) {
            auto* b = w->findChild<QPushButton*>(button);
            ASSERT_NE(b, nullptr) << button;
            b->click();
        };
    };
    auto escape = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); };
    // All six cases add to the same Opened list. It is not cleared between them, so the count
    // after the loop covers the closing and escaping cases as well.
    const std::vector<TCase> cases = {
        {"driver: Driver Update...", [] { return ShowGraphicsDriverUpdateDialog(); }, press("OKBtn"), true},
        {"driver: Close", [] { return ShowGraphicsDriverUpdateDialog(); }, press("Button_Close"), false},
        {"driver: Escape", [] { return ShowGraphicsDriverUpdateDialog(); }, escape, false},
        {"GPU: OK", [] { return ShowGPUErrorCreateImageDialog(); }, press("OKBtn"), true},
        {"GPU: I don't Understand", [] { return ShowGPUErrorCreateImageDialog(); }, press("Button_Close"), false},
        {"GPU: Escape", [] { return ShowGPUErrorCreateImageDialog(); }, escape, false},
    };
    for (const TCase& c : cases) {
        WhenModal(c.Act);
        EXPECT_EQ(c.Show(), c.Expected) << c.Name;
    }
    // Only the driver's "Driver Update..." opened a page.
    EXPECT_EQ(Opened.size(), 1u);
}

TEST_F(SmallWindows, DriverUpdateOpensTheJapanesePageOnlyForAJapaneseInterface) {
    // Chinese and Arabic are there to show that a non-English interface alone is not enough to get
    // the Japanese page.
    for (int language : {uiJapanese, uiEnglish, uiChinese, uiArabic}) {
        LanguageState.SetIndex(language);
        // Without this, the second language would already find the first one's page in the list
        // and the count of 1 would fail.
        Opened.clear();
        TDialog_GraphicsDriverUpdate d;
        // The caption stays English in all four passes: the test changes the language index and
        // loads no translation.
        EXPECT_EQ(d.OKBtn->text(), "Driver Update...");
        WhenModal([](QWidget* w) { w->findChild<QPushButton*>("OKBtn")->click(); });
        EXPECT_EQ(d.exec(), mrYes);
        ASSERT_EQ(Opened.size(), 1u);
        EXPECT_EQ(Opened[0], DriverUpdatePageAddress(language));
        // Compares two truth values, so the test fails both when Japanese lacks "/ja/" and when
        // another language has it.
        EXPECT_EQ(Opened[0].find("/ja/") != std::string::npos, language == uiJapanese) << Opened[0];
    }
}

} // namespace
} // namespace lw
