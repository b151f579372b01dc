// What a screen reader finds on every page of the control panel (F2 ... F7, each tab of the page's tab
// boxes, every group rolled out, at the normal and the developer level): each showing item has a
// name, each value control is one slider with a value and a range, the parts inside a value control
// are not shown separately, every combo box's list of choices has a name, and one slider per page set
// through its accessible value moves the settings row it is bound to. The value frames' keys are
// checked on the real window too.
#include "SettingsWindowFixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "uComboListNames.h"
#include "uExPanel.h"
#include "uFactoryNames.h"
#include "uFormSettings.h"
#include "uFrameImageSlider.h"
#include "uFrameSlider.h"
#include "uThumbLayers.h"
#include "uToolFrames.h"
#include "uTranslate.h"
#include "uUILayerCtrl.h"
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
    std::vector<QAccessibleInterface*> Sliders; // value frames and sliders that show and are enabled
};

void Walk(QAccessibleInterface* I, TWalk& W, int Depth = 0) {
    if (!I || Depth > 60) return;
    if (Showing(I)) {
        QObject* o = I->object();
        auto* value = dynamic_cast<TAccessibleValue*>(o);
        if (!IsContainer(I->role()) && I->text(QAccessible::Name).trimmed().isEmpty() &&
            !(I->role() == QAccessible::StaticText && I->text(QAccessible::Value).isEmpty()))
            W.Nameless += Describe(I) + "\n";
        // A disabled value control (an empty image sequence's frame slider) may have no range yet.
        if ((value || I->role() == QAccessible::Slider) && !I->state().disabled) {
            QAccessibleValueInterface* v = I->valueInterface();
            if (I->role() != QAccessible::Slider || !v || !v->currentValue().isValid() ||
                !(v->maximumValue().toDouble() > v->minimumValue().toDouble()))
                W.NotSliders += Describe(I) + "\n";
            if (value && I->childCount() != 0) W.PartsShown += Describe(I) + "\n";
            if (o && I->role() == QAccessible::Slider && v && I->state().disabled == 0) W.Sliders.push_back(I);
        }
    }
    for (int i = 0; i < I->childCount(); ++i)
        Walk(I->child(i), W, Depth + 1);
}

class AccessibleTree : public TSettingsWindowFixture {
protected:
    AccessibleTree() { BindEveryPage = true; }
    void SetUp() override {
        GLApp();
        TComboListNames::Install(); // before the panel is made, as at start-up
        TSettingsWindowFixture::SetUp();
    }
    void Pump() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // Sets the first slider whose settings row follows it (the one named Prefer first) to another
    // value through the accessible value, as a screen reader does; returns the row's name (empty
    // when the page has no such slider). A slider belongs to the row of its own name whose value it
    // shows (names repeat between panels): a value frame shows the row rounded to its own steps, a
    // plain slider (the paper's settling and lifting degrees) stores its position.
    std::string SetOneSlider(std::vector<QAccessibleInterface*> Sliders, const std::string& Prefer = {}) {
        std::stable_partition(Sliders.begin(), Sliders.end(), [&](QAccessibleInterface* I) {
            return I->object()->objectName().toStdString() == Prefer;
        });
        for (QAccessibleInterface* I : Sliders) {
            const std::string name = I->object()->objectName().toStdString();
            QAccessibleValueInterface* v = I->valueInterface();
            const double near = v->minimumStepSize().toDouble() / 2 + 1e-4;
            const double before = v->currentValue().toDouble();
            std::optional<TSettingId> id;
            for (int owner = 0; owner < SettingOwnerCount && !id; ++owner)
                if (auto r = Settings.Find(static_cast<TSettingOwner>(owner), name);
                    r && std::fabs(Settings.Value(*r) - before) <= near)
                    id = r;
            if (!id) continue;
            const double lo = v->minimumValue().toDouble(), hi = v->maximumValue().toDouble();
            const double target = std::fabs(before - lo) > (hi - lo) / 2 ? lo : hi;
            v->setCurrentValue(target);
            Pump();
            EXPECT_NEAR(v->currentValue().toDouble(), target, 1e-4) << name;
            EXPECT_NEAR(Settings.Value(*id), target, near) << name;
            return name;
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
            std::string setOne;
            // Paling shows at the developer level only: its row once missed the slider's moves.
            const std::string prefer =
                developer && page.Tab == mtColors ? "FrameImageSlider_Color_Paling" : "";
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
                if (setOne.empty()) setOne = SetOneSlider(walk.Sliders, prefer);
                // A combo box's list of choices, shown or not, reads by a name.
                std::string namelessLists;
                for (QComboBox* c : frame->findChildren<QComboBox*>())
                    if (c->isVisible())
                        if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(c->view());
                            !list || list->text(QAccessible::Name).trimmed().isEmpty())
                            namelessLists += c->objectName().toStdString() + "\n";
                EXPECT_EQ(namelessLists, "") << "combo boxes whose lists have no name";
            }
            EXPECT_NE(setOne, "") << "no slider follows a settings row";
            if (!prefer.empty()) {
                EXPECT_EQ(setOne, prefer);
            }
        }
    }
}

// The layer list reads as one item a layer on the real main window: named as its row shows the
// name (a factory name in the interface language, a renamed layer as the user typed it), checked
// while the layer shows, selected while it is the active one, with no cells of its own; the row's
// actions and value reach the painting, and the rows do not show while another page does.
TEST_F(AccessibleTree, LayerListIsOneItemALayer) {
    QAccessible::setActive(true);
    if (!Panel->Frame(mtLayers)->isVisible()) Panel->HotkeyToggleForm(mtLayers);
    Pump();
    ASSERT_TRUE(ThumbLayersProxy.ThumbLayers);
    TThumbLayers& layers = *ThumbLayersProxy.ThumbLayers;
    TThumbLayersHost& h = layers.Host();
    ASSERT_TRUE(h.LayerName && h.SetLayerName && h.LayerVisible && h.LayerAlpha && h.ActiveLayerIndex);
    ASSERT_TRUE(layers.VDT()->isVisible());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(layers.VDT());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_GE(layers.RowCount(), 3);
    ASSERT_EQ(list->childCount(), layers.RowCount());

    h.SetLayerName(1, "Sky wash");
    auto checkRows = [&] {
        for (int i = 0; i < list->childCount(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            QAccessibleInterface* row = list->child(i);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->role(), QAccessible::ListItem);
            EXPECT_EQ(row->text(QAccessible::Name).toStdString(), ShownName(h.LayerName(i)));
            EXPECT_EQ(row->state().checked != 0, h.LayerVisible(i));
            EXPECT_EQ(row->state().selected != 0, i == h.ActiveLayerIndex());
            EXPECT_TRUE(Showing(row));
            EXPECT_EQ(row->childCount(), 0);
            EXPECT_EQ(list->indexOfChild(row), i);
            ASSERT_NE(row->valueInterface(), nullptr);
            EXPECT_NEAR(row->valueInterface()->currentValue().toDouble(), h.LayerAlpha(i), 1e-4);
        }
    };
    checkRows();
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "Sky wash");
    // A factory name reads in the interface language, the renamed layer as typed.
    UseLanguage("de");
    EXPECT_EQ(list->child(0)->text(QAccessible::Name).toStdString(), ShownName(h.LayerName(0)));
    EXPECT_NE(list->child(0)->text(QAccessible::Name).toStdString(), h.LayerName(0));
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "Sky wash");
    UseLanguage("en_US");

    // The thumbnail's click: the layer becomes the active one.
    QAccessibleActionInterface* act = list->child(2)->actionInterface();
    ASSERT_NE(act, nullptr);
    ASSERT_TRUE(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
    act->doAction(QAccessibleActionInterface::pressAction());
    Pump();
    EXPECT_EQ(h.ActiveLayerIndex(), 2);
    checkRows();
    // The eye's click: hidden, and shown again.
    const QString toggle = act->actionNames().at(0);
    act->doAction(toggle);
    Pump();
    EXPECT_FALSE(h.LayerVisible(2));
    EXPECT_FALSE(list->child(2)->state().checked);
    act->doAction(toggle);
    Pump();
    EXPECT_TRUE(h.LayerVisible(2));
    // The value is the layer's opacity, kept inside 0 .. 1.
    QAccessibleValueInterface* alpha = list->child(2)->valueInterface();
    alpha->setCurrentValue(0.4);
    EXPECT_NEAR(h.LayerAlpha(2), 0.4, 1e-3);
    alpha->setCurrentValue(7.0);
    EXPECT_NEAR(h.LayerAlpha(2), 1.0, 1e-4);
    checkRows();
    // The thumbnail's double click: the properties of that layer, once the reader's call is back.
    std::string opened;
    layers.ExecPropertiesDialog = [&](TDialogLayerProperties& d) {
        opened = d.GetLayerProperties().Name;
        return false;
    };
    list->child(1)->actionInterface()->doAction(act->actionNames().at(2));
    EXPECT_EQ(opened, "");
    Pump();
    EXPECT_EQ(opened, "Sky wash");
    layers.ExecPropertiesDialog = nullptr;

    // Another page: the rows are not showing.
    Panel->HotkeyToggleForm(mtBrush);
    Pump();
    ASSERT_FALSE(layers.VDT()->isVisible());
    for (int i = 0; i < list->childCount(); ++i)
        EXPECT_FALSE(Showing(list->child(i))) << i;
}

// Tab goes round every control of a page: each shown, enabled control that takes the focus by Tab is
// reached from the page's first one (the value frames once each, their parts never).
TEST_F(AccessibleTree, TabReachesEveryControlOfAPage) {
    Panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Panel.get(), 20000));
    const struct {
        TMainTabs Tab;
        const char* Key;
    } pages[] = {{mtAppMenu, "F2"}, {mtPaperMat, "F3"}, {mtPaperOp, "F4"},
                 {mtLayers, "F5"},  {mtBrush, "F6"},    {mtColors, "F7"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Key);
        QWidget* frame = page.Tab == mtAppMenu ? static_cast<QWidget*>(Panel->ScrollBox_AppMenu())
                                               : static_cast<QWidget*>(Panel->Frame(page.Tab));
        ASSERT_NE(frame, nullptr);
        if (!frame->isVisible()) Panel->HotkeyToggleForm(page.Tab);
        for (TExPanel* g : frame->findChildren<TExPanel*>())
            g->SetRolledUp(false);
        Pump();
        std::vector<QWidget*> controls;
        for (QWidget* w : frame->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                controls.push_back(w);
        ASSERT_FALSE(controls.empty());
        Panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Panel.get(), 20000));
        controls.front()->setFocus(Qt::TabFocusReason);
        Pump();
        ASSERT_EQ(QApplication::focusWidget(), controls.front())
            << controls.front()->metaObject()->className() << " "
            << controls.front()->objectName().toStdString() << " in "
            << controls.front()->window()->objectName().toStdString();
        std::vector<QWidget*> reached;
        for (size_t i = 0; i < 2 * controls.size() + 20; ++i) {
            QWidget* f = QApplication::focusWidget();
            ASSERT_NE(f, nullptr) << "the focus left the panel after " << i << " presses";
            reached.push_back(f);
            QTest::keyClick(f, Qt::Key_Tab);
        }
        std::string missed;
        for (QWidget* w : controls)
            if (std::find(reached.begin(), reached.end(), w) == reached.end())
                missed +=
                    std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + "\n";
        EXPECT_EQ(missed, "") << "controls Tab does not reach";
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
