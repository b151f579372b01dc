// The keyboard alone, on the real main window and control panel under Xvfb: F6 on the canvas shows
// the brush page and leaves the keys with the canvas; Ctrl+Tab takes them to the shown page's first
// control; Tab then stops at every control of the brush, paper material, paper operation and layers
// pages (each group opened with Space on its caption), F3 to F5 from inside the panel follow the
// keyboard to their page, a slider moves with the arrows and a check box with Space; Esc hands the
// keyboard back to the canvas. Tab on the canvas hides and brings back the tool windows where they
// were, and Ctrl+Tab brings them back when they are hidden. Screenshot:
// build/artifacts/keyboard-path-<page>.png.
#include "SettingsWindowFixture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QTest>

#include <set>
#include <string>

#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFormUtils.h"
#include "uToolFrames.h"

namespace lw {
namespace {

// Controls a user works: what a screen reader calls by one of these roles.
bool IsControl(QWidget* W) {
    if (qobject_cast<QScrollBar*>(W)) return false; // a scroll area follows the keyboard itself
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(W);
    if (!a) return false;
    switch (a->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PageTabList:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

std::string Name(QWidget* W) {
    std::string n = W->objectName().toStdString() + " (" + W->metaObject()->className() + ")";
    if (QWidget* p = W->parentWidget()) n += " in " + p->objectName().toStdString();
    return n;
}

class KeyboardPath : public TSettingsWindowFixture {
protected:
    KeyboardPath() { BindEveryPage = true; }
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QAccessible::setActive(true);
        Form->FocusCanvas();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Canvas; }, 10000));
    }
    void Pump() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // A key as the user presses it: to whatever has the keyboard now.
    void Press(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) {
        QWidget* to = QApplication::focusWidget();
        if (!to) to = QApplication::activeWindow();
        ASSERT_NE(to, nullptr) << "nothing has the keyboard";
        QTest::keyClick(to, K, M);
        Pump();
    }
    bool FocusWithin(QWidget* W) {
        return QTest::qWaitFor(
            [&] {
                QWidget* f = QApplication::focusWidget();
                return f && (f == W || W->isAncestorOf(f));
            },
            10000);
    }
    // Tab from the page's first control until the keyboard leaves the page or comes round again;
    // each group met rolled up is opened with Space on its caption. A slider and a check box met on
    // the way are worked by keys once each.
    std::set<QWidget*> WalkPage(QWidget* Page) {
        std::set<QWidget*> seen;
        for (int step = 0; step < 600; ++step) {
            QWidget* f = QApplication::focusWidget();
            if (!f || !(f == Page || Page->isAncestorOf(f)) || !seen.insert(f).second) break;
            if (auto* group = qobject_cast<TExPanel*>(f->parentWidget());
                group && group->CaptionButton() == f && group->RolledUp()) {
                Press(Qt::Key_Space);
                EXPECT_FALSE(group->RolledUp()) << "Space on " << Name(f) << " opens its group";
            }
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f);
            if (!SliderWorked && a && a->valueInterface() && a->role() == QAccessible::Slider) {
                QAccessibleValueInterface* v = a->valueInterface();
                const double before = v->currentValue().toDouble();
                const bool atTop = before >= v->maximumValue().toDouble();
                Press(atTop ? Qt::Key_Left : Qt::Key_Right);
                const double after = v->currentValue().toDouble();
                EXPECT_NE(after, before) << Name(f) << " does not move by the arrow keys";
                Press(atTop ? Qt::Key_Right : Qt::Key_Left);
                SliderWorked = after != before;
            }
            if (auto* box = qobject_cast<QCheckBox*>(f); box && !CheckBoxWorked) {
                const bool before = box->isChecked();
                Press(Qt::Key_Space);
                EXPECT_NE(box->isChecked(), before) << Name(f) << " does not toggle by Space";
                Press(Qt::Key_Space);
                CheckBoxWorked = box->isChecked() == before;
            }
            Press(Qt::Key_Tab);
        }
        return seen;
    }
    // Every control shown on the page that the walk did not stop at.
    std::string Missed(QWidget* Page, const std::set<QWidget*>& Seen) {
        std::string missed;
        // A part of a control the walk stopped at (the edit and arrows of a value control) is
        // worked through that control; a scroll area stopped at holds controls, it is none.
        auto partOfSeen = [&](QWidget* w) {
            for (QWidget* p = w->parentWidget(); p && p != Page; p = p->parentWidget())
                if (Seen.count(p) && IsControl(p)) return true;
            return false;
        };
        for (QWidget* w : Page->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && IsControl(w) && !Seen.count(w) && !w->focusProxy() &&
                !partOfSeen(w))
                missed += Name(w) + " policy " + std::to_string(w->focusPolicy()) + "\n";
        return missed;
    }
    bool SliderWorked = false;
    bool CheckBoxWorked = false;
};

TEST_F(KeyboardPath, IntoEveryPageAndBackToTheCanvas) {
    // F6 on the canvas: the brush page shows, the painting keys stay with the canvas.
    Panel->HotkeyToggleForm(mtLayers);
    Pump();
    ASSERT_FALSE(Panel->Frame(mtBrush)->isVisible());
    Press(Qt::Key_F6);
    QWidget* brush = Panel->Frame(mtBrush);
    ASSERT_TRUE(QTest::qWaitFor([&] { return brush->isVisible(); }, 5000));
    EXPECT_EQ(QApplication::focusWidget(), Canvas);

    Press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_TRUE(FocusWithin(brush)) << "Ctrl+Tab leaves the keyboard outside the brush page";

    const struct {
        TMainTabs Tab;
        Qt::Key Key;
        const char* Name;
    } pages[] = {{mtBrush, Qt::Key_F6, "brush"},
                 {mtPaperMat, Qt::Key_F3, "paper-material"},
                 {mtPaperOp, Qt::Key_F4, "paper-operation"},
                 {mtLayers, Qt::Key_F5, "layers"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Name);
        QWidget* frame = Panel->Frame(page.Tab);
        if (page.Tab != mtBrush) {
            Press(page.Key);
            ASSERT_TRUE(FocusWithin(frame)) << "the key shows the page but the keyboard stays where it was";
        }
        const std::set<QWidget*> seen = WalkPage(frame);
        EXPECT_GT(seen.size(), 3u);
        EXPECT_EQ(Missed(frame, seen), "") << "controls Tab never reaches";
        const std::string shot = "keyboard-path-" + std::string(page.Name) + ".png";
        Panel->grab().save(QString::fromStdString((Artifacts() / shot).string()));
        // The walk ends on the window's other controls (the tab strip, the caption's buttons): the
        // next page's key is pressed from inside the panel.
        ASSERT_TRUE(FocusWithin(Panel.get()));
    }
    EXPECT_TRUE(SliderWorked);
    EXPECT_TRUE(CheckBoxWorked);

    // Esc: the keyboard goes back to the canvas and the panel stays.
    Press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Canvas; }, 10000));
    EXPECT_TRUE(Panel->isVisible());
    EXPECT_FALSE(Panel->RolledUp());

    // Ctrl+Tab in and, with no other tool window shown, Ctrl+Tab out again.
    Press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_TRUE(FocusWithin(Panel.get()));
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Canvas; }, 10000));
}

TEST_F(KeyboardPath, TabOnTheCanvasHidesTheToolWindowsWithoutTrappingTheKeyboard) {
    Form->ToolWinToggler.RegisterWindow(Panel.get());
    KeepWholeOnWorkArea(Panel.get()); // where the toggler itself would put it back
    Pump();
    const QRect placed = Panel->geometry();
    for (int i = 0; i < 6; ++i) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(Panel->isVisible(), i % 2 == 1) << "press " << i + 1;
        EXPECT_EQ(QApplication::focusWidget(), Canvas) << "press " << i + 1;
    }
    EXPECT_EQ(Panel->geometry(), placed) << "hiding and showing moved the panel";
    // Hidden by Tab: Ctrl+Tab brings the windows back and goes into the shown page.
    Press(Qt::Key_Tab);
    ASSERT_FALSE(Panel->isVisible());
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(Panel->isVisible());
    EXPECT_TRUE(FocusWithin(Panel.get()));
    EXPECT_EQ(Panel->geometry(), placed);
}

} // namespace
} // namespace lw
