// The control panel's pages, bound as start-up binds them, fit the docked panel at its own width, in
// English, German and French (long captions), at the normal level and with the developer's groups,
// the interface language chosen as the user chooses it: every group rolled out, no control
// past the panel's right edge, no caption or box cut or squeezed by the control that holds it, no
// button narrower than its caption, no slider track shorter than 80 px, no tab caption shortened or
// scrolled out of sight, on each tab of its tab boxes (the App Menu with the brush-pen group shown).
// CTest runs it at scale 1 and again at QT_SCALE_FACTOR=2. Each page is kept as
// build/artifacts/page-fit-<page>-<language>[-dev][-x2].png.
#include "PanelFit.h"
#include "SettingsWindowFixture.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "uDebugPage.h"
#include "uExPanel.h"
#include "uFormSettings.h"
#include "uQtTranslate.h"
#include "uToolFrames.h"
#include "uTranslate.h"
#include "uValueControls.h"

namespace lw {
namespace {

class ToolPagesFit : public TSettingsWindowFixture, public ::testing::WithParamInterface<const char*> {
protected:
    ToolPagesFit() { BindEveryPage = true; }
    void SetUp() override {
        test::UseInterfaceLanguage(GetParam());
        UseQtLanguage(GetParam());
        TSettingsWindowFixture::SetUp();
    }
    void TearDown() override {
        TSettingsWindowFixture::TearDown();
        test::UseInterfaceLanguage("en_US");
        UseQtLanguage("en_US");
    }
    void Pump() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
};

// The controls under `content` whose least width is large, a tab box's hidden pages included (a
// hidden page widens its tab box as much as a shown one), for the message of a page that scrolls
// sideways.
std::string WideControls(QWidget* content) {
    std::string w;
    for (QWidget* c : content->findChildren<QWidget*>())
        if ((c->isVisibleTo(content) || c->parentWidget()->objectName() == "qt_tabwidget_stackedwidget") &&
            c->minimumSizeHint().width() > 180)
            w += test::ControlName(c) + " " + std::to_string(c->minimumSizeHint().width()) + "\n";
    return w;
}

TEST_P(ToolPagesFit, EveryPageFitsThePanel) {
    const struct {
        TMainTabs Tab;
        const char* Name;
    } pages[] = {{mtAppMenu, "app-menu"},
                 {mtPaperMat, "paper-material"},
                 {mtPaperOp, "paper-operations"},
                 {mtLayers, "layers"},
                 {mtBrush, "brush"},
                 {mtColors, "paint-load"}};
    for (const bool developer : {false, true}) {
        if (developer) {
            Panel->SetDevModeEnabled(true);
            Panel->SetUserLevel(3);
            Panel->SetBetaFeatures(3);
        }
        for (const auto& page : pages) {
            SCOPED_TRACE(std::string(page.Name) + (developer ? ", developer" : ""));
            // The App Menu is a scroll box of its own, with the brush-pen group shown.
            QScrollArea* box = page.Tab == mtAppMenu ? Panel->ScrollBox_AppMenu() : nullptr;
            QWidget* frame = box ? static_cast<QWidget*>(box) : static_cast<QWidget*>(Panel->Frame(page.Tab));
            ASSERT_NE(frame, nullptr);
            if (!box) box = Panel->Frame(page.Tab)->ScrollBox();
            if (page.Tab == mtAppMenu) Settings.SetBool(TSettingsCtl::CheckBox_BrushPenPanelVisible, true);
            if (!frame->isVisible()) Panel->HotkeyToggleForm(page.Tab);
            Pump();
            ASSERT_TRUE(frame->isVisible());
            for (TExPanel* g : frame->findChildren<TExPanel*>())
                g->SetRolledUp(false);
            Panel->resize(265, Panel->height()); // the docked panel's own width
            Pump();
            // Each tab of the page's tab boxes in turn (the colour sources, the brush's groups).
            std::vector<std::pair<QTabWidget*, int>> tabs{{nullptr, 0}};
            for (QTabWidget* t : frame->findChildren<QTabWidget*>())
                if (t->isVisibleTo(frame))
                    for (int i = 0; i < t->count(); ++i)
                        if (t->isTabVisible(i) && i != t->currentIndex()) tabs.emplace_back(t, i);
            for (const auto& [t, i] : tabs) {
                if (t) {
                    t->setCurrentIndex(i);
                    Pump();
                }
                const std::string shown = t ? t->objectName().toStdString() + " " + std::to_string(i) : "";
                SCOPED_TRACE(shown);
                // The page's own rows against the panel, what scrolls against the scroll box's view.
                test::TPageFit fit = test::CheckPageFit(frame, frame->width());
                if (box) {
                    const test::TPageFit scrolled =
                        test::CheckPageFit(box->widget(), box->viewport()->width());
                    fit.PastTheEdge += scrolled.PastTheEdge;
                    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0)
                        << "content " << box->widget()->minimumSizeHint().width() << " view "
                        << box->viewport()->width() << "\n"
                        << WideControls(box->widget());
                }
                if (!t)
                    frame->grab().save(QString::fromStdString(
                        (Artifacts() /
                         (std::string("page-fit-") + page.Name + "-" + GetParam() +
                          (developer ? "-dev" : "") + (frame->devicePixelRatio() > 1 ? "-x2" : "") + ".png"))
                            .string()));
                // Every showing track keeps a usable length.
                std::string shortTracks;
                for (TTrackBar* bar : frame->findChildren<TTrackBar*>())
                    if (bar->isVisible() && bar->width() < 80) {
                        QWidget* row = bar->parentWidget();
                        while (row && row->parentWidget() && row->objectName().startsWith("BarSpinEdit"))
                            row = row->parentWidget();
                        shortTracks += (row ? row->objectName().toStdString() : std::string("?")) + " " +
                                       std::to_string(bar->width()) + "px\n";
                    }
                EXPECT_EQ(shortTracks, "") << "slider tracks under 80 px";
                // Each tab caption is whole, keeps 3 px to its tab's borders, and no tab row scrolls.
                EXPECT_EQ(test::TightTabs(frame), "")
                    << "tab captions shortened, closer than 3 px to their borders or scrolled";
                EXPECT_EQ(fit.PastTheEdge, "") << "panel " << frame->width();
                EXPECT_EQ(fit.Cut, "") << "cut by the control that holds them";
                EXPECT_EQ(fit.Narrow, "") << "narrower than their captions";
            }
        }
    }
}

// The developer page's simulation groups, every group rolled out and each tab of their tab boxes in
// turn: no control past the page's edge, no caption cut. The English and German pages are kept whole
// as build/artifacts/dev-page1[-de][-2x].png, the flow-mask group at scale 2 as dev-flowmask-2x.png.
TEST_P(ToolPagesFit, TheDebugTabsGroupsFitThePanel) {
    Panel->SetDevModeEnabled(true);
    Panel->SetUserLevel(3);
    QScrollArea* box = Panel->ScrollBox_Debug();
    auto* main = Panel->findChild<QTabWidget*>("PageControlMain");
    ASSERT_TRUE(box && main && Panel->DebugGroups());
    main->setCurrentIndex(main->indexOf(box->parentWidget()));
    Panel->resize(265, Panel->height());
    Pump();
    ASSERT_TRUE(Panel->DebugGroups()->Built()) << "made on the page's first show";
    const char* groups[] = {"scExPanel_Debug_Brush_Sim", "scExPanel_Debug_Brush_Sim_Advanced",
                            "scExPanel_Debug_Paint_Sim", "scExPanel_Debug__Paint_Sim_Advanced",
                            "scExPanel_Debug_Performance", "scExPanel_Debug_UI", "scExPanel_PaintSettling",
                            "scExPanel_PaintLifting", "scExPanel_PremulAlpha", "scExPanel_Granulation",
                            "scExPanel_VexelRendering", "scExPanel_Stamp2D", "scExPanel_Import",
                            "scExPanel_FlowMask", "scExPanel_GenApart", "scExPanel_Debug",
                            "scExPanel_ScreenOrientation", "scExPanel_SuperResolution"};
    for (const char* name : groups) {
        TExPanel* g = Panel->DebugGroups()->Group(name);
        ASSERT_NE(g, nullptr) << name;
        g->SetRolledUp(false);
    }
    Pump();
    QWidget* content = box->widget();
    std::vector<std::pair<QTabWidget*, int>> tabs{{nullptr, 0}};
    for (QTabWidget* t : content->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            if (i != t->currentIndex()) tabs.emplace_back(t, i);
    for (const auto& [t, i] : tabs) {
        if (t) {
            t->setCurrentIndex(i);
            Pump();
        }
        SCOPED_TRACE(t ? t->objectName().toStdString() + " " + std::to_string(i) : std::string());
        const test::TPageFit fit = test::CheckPageFit(content, box->viewport()->width());
        EXPECT_EQ(fit.PastTheEdge, "") << "page " << box->viewport()->width();
        EXPECT_EQ(fit.Cut, "") << "cut by the control that holds them";
        EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
    }
    for (QTabWidget* t : content->findChildren<QTabWidget*>())
        t->setCurrentIndex(0);
    Pump();
    const std::string language = GetParam();
    if (language != "fr")
        content->grab().save(QString::fromStdString(
            (Artifacts() / ("dev-page1" + (language == "en_US" ? std::string() : "-" + language) +
                            (content->devicePixelRatio() > 1 ? "-2x.png" : ".png")))
                .string()));
    // The flow-mask group alone at the doubled scale, for a look: build/artifacts/dev-flowmask-2x.png.
    if (language == "en_US" && content->devicePixelRatio() > 1)
        Panel->DebugGroups()->Group("scExPanel_FlowMask")->grab().save(
            QString::fromStdString((Artifacts() / "dev-flowmask-2x.png").string()));
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolPagesFit, ::testing::Values("en_US", "de", "fr"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

} // namespace
} // namespace lw
