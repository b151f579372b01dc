// What a screen reader finds on every page of the control panel (F2 ... F7, each tab of the page's tab
// boxes, every group rolled out, at the normal and the developer level): each showing item has a
// name, each value control is one slider with a value and a range, the parts inside a value control
// are not shown separately, and one slider per page set through its accessible value moves the
// settings row it is bound to. The value frames' keys are checked on the real window too.
#include "SettingsWindowFixture.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFrameImageSlider.h"
#include "uFrameSlider.h"
#include "uToolFrames.h"
#include "uValueAccessible.h"

namespace lw {
namespace {

bool Showing(QAccessibleInterface* I) {
    const QAccessible::State s = I->state();
    return !s.invisible && !s.offscreen && !I->rect().isEmpty();
}

// Roles that hold other items and are read through them.
bool IsContainer(QAccessible::Role R) {
    switch (R) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Separator:
    case QAccessible::Window:
    case QAccessible::Dialog:
    case QAccessible::LayeredPane:
    case QAccessible::PageTabList:
    case QAccessible::ToolBar:
        return true;
    default:
        return false;
    }
}

std::string Describe(QAccessibleInterface* I);
std::string Describe(QAccessibleInterface* I) {
    QObject* o = I->object();
    if (!o && I->parent()) return "item of " + Describe(I->parent());
    std::string path;
    for (QObject* p = o; p; p = p->parent())
        if (!p->objectName().isEmpty()) {
            path = p->objectName().toStdString() + (path.empty() ? "" : "/" + path);
            if (path.size() > 80) break;
        }
    return std::string(o ? o->metaObject()->className() : "(item)") + " " + path + " role " +
           std::to_string(static_cast<int>(I->role()));
}

struct TWalk {
    std::string Nameless;
    std::string NotSliders;
    std::string PartsShown;
    std::vector<QAccessibleInterface*> Sliders; // value frames that show and are enabled
};

void Walk(QAccessibleInterface* I, TWalk& W, int Depth = 0) {
    if (!I || Depth > 60) return;
    if (Showing(I)) {
        QObject* o = I->object();
        auto* value = dynamic_cast<TAccessibleValue*>(o);
        if (!IsContainer(I->role()) && I->text(QAccessible::Name).trimmed().isEmpty() &&
            !(I->role() == QAccessible::StaticText && I->text(QAccessible::Value).isEmpty()))
            W.Nameless += Describe(I) + "\n";
        if (value || I->role() == QAccessible::Slider) {
            QAccessibleValueInterface* v = I->valueInterface();
            if (I->role() != QAccessible::Slider || !v || !v->currentValue().isValid() ||
                !(v->maximumValue().toDouble() > v->minimumValue().toDouble()))
                W.NotSliders += Describe(I) + "\n";
            if (value && I->childCount() != 0) W.PartsShown += Describe(I) + "\n";
            if (value && I->state().disabled == 0) W.Sliders.push_back(I);
        }
    }
    for (int i = 0; i < I->childCount(); ++i)
        Walk(I->child(i), W, Depth + 1);
}

class AccessibleTree : public TSettingsWindowFixture {
protected:
    void Pump() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // Sets the first slider whose settings row follows it to another value through the accessible
    // value; returns the row's name (empty when the page has no such slider).
    std::string SetOneSlider(const std::vector<QAccessibleInterface*>& Sliders) {
        for (QAccessibleInterface* I : Sliders) {
            QObject* o = I->object();
            auto* value = dynamic_cast<TAccessibleValue*>(o);
            // The row of that name whose value the slider shows (names repeat between panels).
            // The slider shows the row rounded to its own steps.
            const double near = value->StepSize() / 2 + 1e-4;
            std::optional<TSettingId> id;
            for (int owner = 0; owner < SettingOwnerCount && !id; ++owner)
                if (auto r = Settings.Find(static_cast<TSettingOwner>(owner), o->objectName().toStdString());
                    r && std::fabs(Settings.Value(*r) - value->CurrentValue()) <= near)
                    id = r;
            if (!id) continue;
            QAccessibleValueInterface* v = I->valueInterface();
            const double lo = v->minimumValue().toDouble(), hi = v->maximumValue().toDouble();
            const double before = value->CurrentValue();
            const double target = std::fabs(before - lo) > (hi - lo) / 2 ? lo : hi;
            v->setCurrentValue(target);
            EXPECT_NEAR(value->CurrentValue(), target, 1e-4) << o->objectName().toStdString();
            EXPECT_NEAR(Settings.Value(*id), value->CurrentValue(), near) << o->objectName().toStdString();
            EXPECT_NEAR(v->currentValue().toDouble(), target, 1e-4);
            return o->objectName().toStdString();
        }
        return {};
    }
};

TEST_F(AccessibleTree, EveryPageShowsNamedItemsAndRealSliders) {
    QAccessible::setActive(true);
    const struct {
        TMainTabs Tab;
        const char* Key;
    } pages[] = {{mtAppMenu, "F2"}, {mtPaperMat, "F3"}, {mtPaperOp, "F4"},
                 {mtLayers, "F5"},  {mtBrush, "F6"},    {mtColors, "F7"}};
    for (const bool developer : {false, true}) {
        if (developer) {
            Panel->SetDevModeEnabled(true);
            Panel->SetUserLevel(3);
            Panel->SetBetaFeatures(3);
        }
        for (const auto& page : pages) {
            SCOPED_TRACE(std::string(page.Key) + (developer ? ", developer" : ""));
            QWidget* frame = page.Tab == mtAppMenu ? static_cast<QWidget*>(Panel->ScrollBox_AppMenu())
                                                   : static_cast<QWidget*>(Panel->Frame(page.Tab));
            ASSERT_NE(frame, nullptr);
            if (!frame->isVisible()) Panel->HotkeyToggleForm(page.Tab);
            Pump();
            ASSERT_TRUE(frame->isVisible());
            for (TExPanel* g : frame->findChildren<TExPanel*>())
                g->SetRolledUp(false);
            Pump();
            std::vector<std::pair<QTabWidget*, int>> tabs{{nullptr, 0}};
            for (QTabWidget* t : frame->findChildren<QTabWidget*>())
                if (t->isVisibleTo(frame))
                    for (int i = 0; i < t->count(); ++i)
                        if (t->isTabVisible(i) && i != t->currentIndex()) tabs.emplace_back(t, i);
            bool setOne = false;
            // The pages whose sliders are the settings window's own rows, by their names.
            const bool setsARow = page.Tab == mtAppMenu || page.Tab == mtBrush;
            for (const auto& [t, i] : tabs) {
                if (t) {
                    t->setCurrentIndex(i);
                    Pump();
                }
                SCOPED_TRACE(t ? t->objectName().toStdString() + " " + std::to_string(i) : "");
                TWalk walk;
                Walk(QAccessible::queryAccessibleInterface(Panel.get()), walk);
                EXPECT_EQ(walk.Nameless, "") << "showing items without a name";
                EXPECT_EQ(walk.NotSliders, "")
                    << "value controls that are not sliders with a value and range";
                EXPECT_EQ(walk.PartsShown, "") << "value controls whose parts are shown";
                if (!setOne && setsARow && !SetOneSlider(walk.Sliders).empty()) setOne = true;
            }
            if (setsARow) {
                EXPECT_TRUE(setOne) << "no slider follows a settings row";
            }
        }
    }
}

// The keys of a focused value frame: arrows step, Page Up/Down a tenth, Home/End the ends; Tab
// stops once on the frame, not on its parts.
TEST_F(AccessibleTree, ValueFramesTakeTheKeysWhenFocused) {
    if (Panel->Frame(mtBrush) && !Panel->Frame(mtBrush)->isVisible()) Panel->HotkeyToggleForm(mtBrush);
    Pump();
    TToolFrame* brush = Panel->Frame(mtBrush);
    ASSERT_NE(brush, nullptr);
    for (TExPanel* g : brush->findChildren<TExPanel*>())
        g->SetRolledUp(false);
    Pump();
    Panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Panel.get(), 20000));

    auto* size = brush->findChild<TFrameSlider*>("FrameSlider_Brush_Size");
    auto* scratch = brush->findChild<TFrameImageSlider*>("FrameImageSlider_Feibai_Easy");
    ASSERT_NE(size, nullptr);
    ASSERT_NE(scratch, nullptr);
    const auto sizeId = Settings.Find("FrameSlider_Brush_Size");
    ASSERT_TRUE(sizeId);
    const struct {
        QWidget* W;
        TAccessibleValue* V;
    } frames[] = {{size, size}, {scratch, scratch}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.W->objectName().toStdString());
        f.W->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.W->hasFocus(); }, 5000));
        const double lo = f.V->MinimumValue(), hi = f.V->MaximumValue(), step = f.V->StepSize();
        QTest::keyClick(f.W, Qt::Key_Home);
        EXPECT_NEAR(f.V->CurrentValue(), lo, 1e-4);
        QTest::keyClick(f.W, Qt::Key_Right);
        EXPECT_NEAR(f.V->CurrentValue(), lo + step, 1e-4);
        QTest::keyClick(f.W, Qt::Key_Up);
        EXPECT_NEAR(f.V->CurrentValue(), lo + 2 * step, 1e-4);
        QTest::keyClick(f.W, Qt::Key_Left);
        EXPECT_NEAR(f.V->CurrentValue(), lo + step, 1e-4);
        QTest::keyClick(f.W, Qt::Key_End);
        EXPECT_NEAR(f.V->CurrentValue(), hi, 1e-4);
        QTest::keyClick(f.W, Qt::Key_PageDown);
        EXPECT_LT(f.V->CurrentValue(), hi);
        EXPECT_GE(f.V->CurrentValue(), lo);
        QTest::keyClick(f.W, Qt::Key_Down); // still inside the range after many steps
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(f.W, Qt::Key_PageDown);
        EXPECT_NEAR(f.V->CurrentValue(), lo, 1e-4);
        // Tab leaves the frame for another control, never for one of its own parts.
        QTest::keyClick(f.W, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, f.W);
        EXPECT_FALSE(f.W->isAncestorOf(next)) << next->objectName().toStdString();
    }
    // The size row follows the keys.
    size->setFocus(Qt::TabFocusReason);
    QTest::keyClick(size, Qt::Key_End);
    EXPECT_NEAR(Settings.Value(*sizeId), size->Value(), 1e-4);
}

} // namespace
} // namespace lw
