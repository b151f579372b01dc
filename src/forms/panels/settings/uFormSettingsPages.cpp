// The control panel's pages and tab strip: making the pages, the window's menu and the strip, the
// preset frames on the pages; the tabs' captions, separated windows and the page shown.
#include "uFormSettings.h"

#include "uDebugPage.h"
#include "uFormSettingsAppMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "uChromeTabs.h"
#include "uClock.h"
#include "uExPanel.h"
#include "uFormColors.h"
#include "uFormSettingsParts.h"
#include "uFrBrush.h"
#include "uFrColors.h"
#include "uFrLayers.h"
#include "uFrOilPaint.h"
#include "uFrPaperMat.h"
#include "uFrPaperOp.h"
#include "uFrSFX.h"
#include "uFormUtils.h"
#include "uFrameProfileManager.h"
#include "uSettingsModel.h"
#include "uTranslate.h"
#include "uValueAccessible.h"

namespace lw {

using namespace settingswindow;

namespace {

// The text is looked up at the moment of the call, so a caption set with it keeps its language
// until it is set again, as UpdateTabCaptions does for the strip.
QString Tr(const char* Text) {
    return QString::fromUtf8(_(Text));
}

// An empty callback is skipped, so a hook that the host has not set simply does nothing. A result
// of the callback is dropped.
template <class F, class... A> void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

} // namespace

// ---- creation ----------------------------------------------------------------------------------------

void TFormSettings::FormCreate() {
    SplashAppend(".1");
    setObjectName("FormSettings");
    setAccessibleName(Tr("Control Panel"));
    setMaximumWidth(QWIDGETSIZE_MAX);
    FSystemMode = smFull;
    TFormDockable::SetDPIScale(1.0f);
    // These timers start disabled, with the interval in milliseconds, and whoever needs one has to
    // enable it. The handler keeps a bare pointer to this window, so a timer must not fire after
    // the window is gone.
    auto makeTimer = [this](uint32_t ms, void (TFormSettings::*fn)()) {
        std::unique_ptr<TTimer> t = Clock().CreateTimer();
        t->SetEnabled(false);
        t->SetInterval(ms);
        t->OnTimer = [this, fn](TTimer&) { (this->*fn)(); };
        return t;
    };
    FTimer100 = makeTimer(100, &TFormSettings::Timer100Timer);
    FTimer1000 = makeTimer(1000, &TFormSettings::Timer1000Timer);
    FTimer3000 = makeTimer(3000, &TFormSettings::Timer3000Timer);
    SplashAppend(".2");
    FTimerRecreateThumbnailRelay = Clock().CreateTimer();
    FTimerRecreateThumbnailRelay->SetEnabled(false);
    FTimerRecreateThumbnailRelay->SetInterval(1000);
    // It switches itself off first, which makes it a one-shot: each new request has to enable it
    // again. The GPU pause is popped on both ways out, also when the rebuild throws, so that
    // pushes and pops stay balanced.
    FTimerRecreateThumbnailRelay->OnTimer = [this](TTimer& t) {
        t.SetEnabled(false);
        Run(Host.PushPauseGPU);
        try {
            Run(Host.RecreateThumbnailCache);
        } catch (...) {
            Run(Host.PopPauseGPU);
            throw;
        }
        Run(Host.PopPauseGPU);
    };
    // The order matters. CreateTabs docks the tool frames into the sheets and strip tabs that
    // CreatePages makes, and SetSeparateTabs later ticks the items that CreateMenu stores.
    CreatePages();
    CreateMenu();
    CreateTabs();
    CreateUserLevelControls();
    CreateInputGroup();
    FBrushUILevel = -1;
    FUpdatedUserLevelAtLeastOnce = false;
    if (FModel)
        for (TSettingId group :
             {TSettingId(TSettingsCtl::scExPanel_Rendering_Adv), TSettingId(TSettingsCtl::scExPanel_UI_Adv),
              TSettingId(TSettingsCtl::scExPanel_HiddenFeatures)})
            FModel->SetValueSilently(group, 1);
    SetUseResizeBox(true);
    CloseButton()->setToolTip(Tr("Exit Fullscreen (F11)"));
    CloseButton()->setAccessibleName(Tr("Exit Fullscreen (F11)"));
    CloseButton()->hide();
    // Every connection from this click to this window is dropped first, so that a click runs
    // CloseButtonClick alone and not an earlier handler as well.
    disconnect(CloseButton(), &QAbstractButton::clicked, this, nullptr);
    connect(CloseButton(), &QAbstractButton::clicked, this, [this] { CloseButtonClick(); });
    ButtonCaption()->setAccessibleName(Tr("Panel menu"));
    SplashAppend(".3");
    // The caption is taken from the tooltip of the current sheet, so this has to come after
    // CreatePages.
    UpdateNormalCaption();
}

// Builds the strip and the page control side by side. One page number, 0 to 6, indexes the titles,
// the hotkeys and FTabSheets and is also the page's position in the page control, so the tables
// and both tab rows must keep the same order.
void TFormSettings::CreatePages() {
    auto* l = static_cast<QVBoxLayout*>(ClientPanel()->layout());
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    FChromeTabs = new TChromeTabs(ClientPanel());
    FPageControlMain = new QTabWidget(ClientPanel());
    FPageControlMain->setObjectName("PageControlMain");
    FPageControlMain->setAccessibleName(Tr("Tool pages"));
    FPageControlMain->setDocumentMode(true);
    for (int i = 0; i < 7; ++i) {
        auto* sheet = new QWidget;
        sheet->setObjectName(PageNames[i]);
        sheet->setToolTip(Tr(PageTitles[i]));
        sheet->setAccessibleName(Tr(PageTitles[i]));
        auto* sl = new QVBoxLayout(sheet);
        sl->setContentsMargins(0, 0, 0, 0);
        FTabSheets[i] = sheet;
        FPageControlMain->addTab(sheet, Tr(PageTitles[i]));
        const int t = FChromeTabs->addTab(Tr(PageTitles[i]) + PageHotkeys[i]);
        // The page number is stored with the strip tab. The handlers further down go from a strip
        // tab to its page through ImageIndex before they touch a sheet.
        FChromeTabs->setTabData(t, i);
        FChromeTabs->setTabToolTip(t, Tr(PageTitles[i]));
    }
    // The page number is used here as a strip position, which holds because the tabs were added in
    // page order. ApplyPageVisibility and RestoreMainTabIndex depend on this too.
    FChromeTabs->setTabVisible(DebugImage, false);
    FTabSheets[DebugImage]->setProperty("Tag", 3);
    // Fills a sheet with one scroll box whose content ends in a stretch. Whatever is inserted
    // before that stretch stays packed at the top, and later insertions count on it being the last
    // item.
    auto makeScroll = [](QWidget* sheet, const char* name, const QString& title) {
        auto* box = new QScrollArea(sheet);
        box->setObjectName(name);
        box->setAccessibleName(title);
        box->setWidgetResizable(true);
        box->setFrameShape(QFrame::NoFrame);
        NameScrollBars(box);
        auto* content = new QWidget;
        content->setObjectName(QString(name) + "_Content");
        auto* cl = new QVBoxLayout(content);
        cl->addStretch(1);
        box->setWidget(content);
        sheet->layout()->addWidget(box);
        return box;
    };
    FScrollBoxAppMenu = makeScroll(FTabSheets[AppMenuImage], "ScrollBox_AppMenu", Tr("App Menu"));
    FScrollBoxDebug = makeScroll(FTabSheets[DebugImage], "ScrollBox_Debug", Tr("Debug"));
    // Without a model there is no debug page, and the scroll box then holds just the memory label.
    if (FModel) FDebugPage = new TDebugPage(*FModel, FScrollBoxDebug, this);
    FLabelUndoMemFree = new QLabel(FScrollBoxDebug->widget());
    FLabelUndoMemFree->setObjectName("Label_Undo_Mem_Free");
    // Position 0 puts the label above whatever the debug page has already added.
    static_cast<QVBoxLayout*>(FScrollBoxDebug->widget()->layout())->insertWidget(0, FLabelUndoMemFree);
    l->addWidget(FChromeTabs);
    l->addWidget(FPageControlMain, 1);
    DPIChangeNotice()->raise();
    // The notice sits below the pages in the layout. While it is hidden it takes no height, and
    // the pages, with stretch 1, fill the space.
    l->addWidget(DPIChangeNotice());
    DPIChangeNotice()->hide();

    FChromeTabs->OnTabDragDrop = [this](int X, int Y, int Tab, bool& C, int& O) {
        ChromeTabsTabDragDrop(X, Y, Tab, C, O);
    };
    FChromeTabs->OnDblClick = [this] {
        const int t = FChromeTabs->currentIndex();
        // The event is posted and not handled on the spot, so the mode switches after the strip
        // has finished with its double click. Other tabs ignore a double click here.
        if (t >= 0 && FChromeTabs->ImageIndex(t) == mtColors)
            QApplication::postEvent(this, new QEvent(ToggleSimpleModeEvent()));
    };
    FChromeTabs->OnStripMouseMove = [this] {
        if (RolledUp()) ShowUnrolled();
    };
    connect(FChromeTabs, &QTabBar::currentChanged, this, [this](int t) {
        // Qt reports -1 when no tab is current, and there is no page to show for it.
        if (t >= 0) ChromeTabsActiveTabChanged(t);
    });
    connect(FPageControlMain, &QTabWidget::currentChanged, this, [this](int page) {
        // With the strip in use, its own handler sets the page and reports it. Going on here would
        // report the same change twice.
        if (FUseChromeTabs) return;
        Run(OnMainPageChange, page);
        // Until the window is initialized a page change is reported but not acted on, because
        // PageControlMainChange reaches into the tool frames.
        if (FInitialized) PageControlMainChange();
    });
}

void TFormSettings::CreateMenu() {
    FSeparateTabs1 = PM()->addMenu(Tr("Separate Windows"));
    FSeparateTabs1->setObjectName("SeparateTabs1");
    // Both tables follow the order of TMainTabs, since the row number is cast to a tab below: row
    // 3, "Brush1", has to be mtBrush.
    const char* names[ToolTabCount] = {"PaperMaterial1", "PaperOperation1", "Layers1", "Brush1", "Colors1",
                                       "SFX1",           "OilPaint1"};
    const char* captions[ToolTabCount] = {
        "Paper Material", "Paper Operation", "Layers", "Brush", "Paint Load", "SFX", "Oil Paint"};
    for (int i = 0; i < ToolTabCount; ++i) {
        QAction* a = FSeparateTabs1->addAction(Tr(captions[i]));
        a->setObjectName(names[i]);
        a->setCheckable(true);
        FSeparateItems[i] = a;
        // Qt sends triggered when the user picks the item and not on setChecked, so ticking the
        // item from SetSeparateTabs does not come back here.
        connect(a, &QAction::triggered, this,
                [this, i](bool checked) { SetSeparateTabs(static_cast<TMainTabs>(i), checked); });
    }
    // The item is hidden but stays in FSeparateItems, so SetSeparateTabs and the handler
    // "SFX1Click" can still use its tick.
    FSeparateItems[mtSFX]->setVisible(false);
    // The panel is never docked anywhere: its "Dock as tab" has nothing to do.
    DockasTab1()->setVisible(false);
    QAction* console = FSeparateTabs1->addAction(Tr("Console"));
    console->setObjectName("Console1");
    console->setCheckable(true);
    FAlignWindowRight1 = PM()->addAction(Tr("Align right"));
    FAlignWindowRight1->setObjectName("AlignWindowRight1");
    FAlignWindowRight1->setCheckable(true);
    FAlignWindowRight1->setChecked(true);
}

// Pairs each tool frame with the window that can host it, wires the host's callbacks, then docks
// the five tools that have a sheet. SFX and Oil Paint have none and stay in their own windows.
void TFormSettings::CreateTabs() {
    auto make = [this](TMainTabs tab, TToolFrame* frame, TToolHost* host, bool tick) {
        FFrames[tab] = frame;
        FHosts[tab] = host;
        host->SetContentFrame(frame);
        host->WireFrame();
        host->OnDockBack = [this](TMainTabs page) { DockHostBack(page); };
        host->OnEscape = [this] {
            // The member is read when the key is pressed, so OnEscape may be assigned after the
            // hosts are made.
            if (OnEscape) OnEscape();
        };
        host->OnUpdateThumbnailDimensions = [this] { Run(Host.UpdateThumbnailDimensions); };
        if (tick) SplashAppend(".");
    };
    make(mtBrush, new TFrBrush(FModel), new TFormBrush(this), true);
    make(mtColors, new TFrColors, new TFormColors(this), true);
    make(mtPaperOp, new TFrPaperOp, new TFormPaperOp(this), true);
    make(mtPaperMat, new TFrPaperMat, new TFormPaperMat(this), true);
    make(mtLayers, new TFrLayers(FModel), new TFormLayers(this), true);
    make(mtSFX, new TFrSFX(FModel), new TFormSFX(this), false);
    make(mtOilPaint, new TFrOilPaint(FModel), new TFormOilPaint(this), false);
    for (int i = mtPaperMat; i <= mtColors; ++i) {
        TToolHost* h = FHosts[i];
        h->ChromeTabBar = FChromeTabs;
        h->ChromeTabIndex = FChromeTabs->TabOfImageIndex(i);
        // isHidden looks at the strip's own state and not at its parents', so a strip can count as
        // in use before the window is on screen. SetUseChromeTabs sets this value again later.
        h->UseChromeTab = FChromeTabs->isVisible() || !FChromeTabs->isHidden();
        h->OnChromeTabVisibleChange = [this](TFormDockable&) {
            if (!FInitialized) return;
            ChromeTabsResize();
            FChromeTabs->resize(FChromeTabs->width() + 1, FChromeTabs->height()); // a relayout kick
        };
        h->DockToPageControl(FPageControlMain, FTabSheets[i], false);
    }
    for (TToolHost* h : FHosts)
        if (h) h->ClientPanel()->setAutoFillBackground(true);
}

// Gives each preset kind a bar and finds a place for it. It needs the frames from CreateTabs and
// the App Menu box from CreatePages, and uses both without a null check.
void TFormSettings::AttachPresetFrames(TProfileSets& Sets) {
    // A panel's bar is its "Preset" bar, with the panel named in its hint.
    struct TOwner {
        TMainTabs Tab;
        const char* Hint;
    };
    const std::map<std::string, TOwner> owners = {{"Colors", {mtColors, N_("Paint Load")}},
                                                  {"Brush", {mtBrush, N_("Brush")}},
                                                  {"Paper", {mtPaperMat, N_("Paper Material")}},
                                                  {"PaperUsage", {mtPaperOp, N_("Paper Operation")}},
                                                  {"SFX", {mtSFX, N_("SFX")}},
                                                  {"OilPaint", {mtOilPaint, N_("Oil Paint")}}};
    for (auto& bound : Sets.All()) {
        // Its panel's own editor shows it.
        if (bound.Kind->PanelRestores) continue;
        auto* frame = new TFrameProfileManager(*bound.Manager);
        frame->setObjectName(QString("FrameProfileManager_") + bound.Kind->ProfileType);
        const auto owner = owners.find(bound.Kind->ProfileType);
        if (owner != owners.end())
            frame->SetCaptionTexts(N_("Preset"), owner->second.Hint);
        else
            frame->SetCaptionTexts(bound.Kind->ProfileType, nullptr);
        // A kind with 0 rows gets its quick access switched off; with 2 it is switched on and its
        // two rows are restored.
        frame->SetQuickAccessEnabled(bound.Kind->QuickAccessRows > 0);
        frame->RestoreQuickAccessRow(bound.Kind->QuickAccessRows, true);
        // The first kind found for a panel takes the panel's bar. A later kind for the same panel
        // does not replace it but goes to the application menu.
        if (owner != owners.end() && !FFrames[owner->second.Tab]->ProfileManager()) {
            FFrames[owner->second.Tab]->SetProfileManager(frame);
        } else {
            // A kind without a panel of its own shows in the application menu.
            auto* l = static_cast<QVBoxLayout*>(FScrollBoxAppMenu->widget()->layout());
            // The last item is the stretch, so the frame goes just before it: with two frames
            // there the count is 3 and the new one lands at index 2, below the others.
            l->insertWidget(l->count() - 1, frame);
        }
    }
}

// ---- tabs and separated windows ------------------------------------------------------------------------

void TFormSettings::UpdateTabCaptions() {
    for (int t = 0; t < FChromeTabs->count(); ++t) {
        const int image = FChromeTabs->ImageIndex(t);
        // The tables have seven entries, so a tab without a page number in that range is passed
        // over.
        if (image < 0 || image >= 7) continue;
        // The Debug tab keeps its text, and just its tooltip is refreshed.
        if (image != DebugImage) FChromeTabs->setTabText(t, Tr(PageTitles[image]) + PageHotkeys[image]);
        FChromeTabs->setTabToolTip(t, Tr(PageTitles[image]));
    }
}

// The one way in for separating and docking: the menu, a dropped tab, a host docking back and the
// restore all end here. The flag, the menu tick and the notification come first, the window itself
// last.
void TFormSettings::SetSeparateTabs(TMainTabs Index, bool Value) {
    if (Index < mtPaperMat || Index > mtOilPaint) return;
    TToolHost* h = FHosts[Index];
    // Already so: a restore that re-applies the state changes nothing.
    const bool floating = h->isVisible() && !h->IsDocked();
    // The flag alone is not enough. If the flag is already true but the window is still docked,
    // floating is false, so the call goes on and undocks it.
    const bool same = FSeparateTabs[Index] == Value && floating == Value;
    FSeparateTabs[Index] = Value;
    if (QAction* a = FSeparateItems[Index]) {
        // Listeners to the item's toggled signal are not to take this tick for a choice made by
        // the user.
        const QSignalBlocker b(a);
        a->setChecked(Value);
    }
    // The listener is told even when nothing changes, so it has to put up with repeats.
    Run(OnSeparateTabsChange, Index, Value);
    if (same) return;
    // These two have no sheet to return to, so docking them just hides the window.
    if (Index == mtSFX || Index == mtOilPaint) {
        if (Value)
            h->UnDock();
        else
            h->hide();
        return;
    }
    if (Value) {
        // With the strip in use the page control's own tab bar is hidden, and the strip tab is the
        // one to take away.
        if (!FUseChromeTabs) FPageControlMain->setTabVisible(Index, false);
        h->SetChromeTabVisible(false);
        h->NofityJustDraggedOut();
        h->UnDock();
    } else {
        // A frame that already sits in its own sheet is left there. It is docked again if its host
        // floats or if the frame has another parent.
        if (!h->IsDocked() || h->ContentFrame()->parentWidget() != FTabSheets[Index])
            h->DockToPageControl(FPageControlMain, FTabSheets[Index], FChromeTabs->isHidden());
        h->SetChromeTabVisible(true);
    }
}

void TFormSettings::DockHostBack(TMainTabs Page) {
    // A window that docks itself back goes through the same path as the menu, so its tick and flag
    // are cleared too.
    SetSeparateTabs(Page, false);
}

void TFormSettings::HotkeyToggleForm(TMainTabs Tab) {
    // The window comes to the front either way (beneath a full-screen main window it was hidden).
    auto toggle = [](TFormDockable* f) {
        if (f->RolledUp())
            f->ShowUnrolled();
        else
            f->SetRolledUp(true);
        f->raise();
    };
    // A separated tool has its own window, so the key rolls that window up or down and leaves the
    // main panel alone.
    if (Tab >= mtPaperMat && Tab <= mtOilPaint && FSeparateTabs[Tab]) {
        toggle(FHosts[Tab]);
        return;
    }
    // The application menu's tab value is not its page number, so it is translated; the five tool
    // tabs use the same number for both.
    const int image = Tab == mtAppMenu ? AppMenuImage : static_cast<int>(Tab);
    const int t = FChromeTabs->TabOfImageIndex(image);
    // A page whose tab is hidden in the current mode does not answer to its hotkey.
    if (t < 0 || !FChromeTabs->isTabVisible(t)) return;
    // The key for the page already shown rolls the panel up or down. For another page it switches
    // and makes sure that the panel is open, never rolling it up.
    if (FChromeTabs->currentIndex() == t) {
        toggle(this);
        return;
    }
    FChromeTabs->setCurrentIndex(t);
    if (RolledUp() || isHidden()) ShowUnrolled();
    raise();
}

namespace {
// The keyboard to the first control of Page in Window; a page with nothing to stop at (its frame
// lives in a window of its own) leaves the window's first control, the tab strip.
bool FocusWithin(TFormDockable* Window, QWidget* Page) {
    // A hidden or rolled-up window is refused and not opened, so the caller has to show it first,
    // as FocusShownPage does.
    if (!Window || Window->isHidden() || Window->RolledUp()) return false;
    QWidget* first = FirstTabStop(Page);
    if (!first) first = FirstTabStop(Window);
    if (!first) return false;
    Window->raise();
    // Setting the focus in an inactive window just marks the control for later, so the window is
    // activated first for the keys to arrive.
    Window->activateWindow();
    first->setFocus(Qt::TabFocusReason);
    return true;
}
} // namespace

// Tab decides which window gets the keyboard, not which page is shown. If Tab is not separated,
// the focus goes to the page now in front, so a caller that wants Tab's page has to switch to it
// first.
bool TFormSettings::FocusPage(TMainTabs Tab) {
    if (Tab >= mtPaperMat && Tab <= mtOilPaint && FSeparateTabs[Tab])
        return FocusWithin(FHosts[Tab], FHosts[Tab]);
    return FocusWithin(this, FPageControlMain->currentWidget());
}

bool TFormSettings::FocusShownPage() {
    if (isHidden() || RolledUp()) ShowUnrolled();
    return FocusWithin(this, FPageControlMain->currentWidget());
}

void TFormSettings::AvoidTabDisppearBug(QWidget* Sheet) {
    // The given sheet is brought forward only while the strip's Brush tab is visible. The page
    // control is then shown even if the panel is rolled up, until AvoidTabDisppearBugEnd hides it
    // again.
    if (FChromeTabs->isTabVisible(mtBrush) && Sheet) FPageControlMain->setCurrentWidget(Sheet);
    FPageControlMain->show();
}

void TFormSettings::AvoidTabDisppearBugEnd() {
    FPageControlMain->setVisible(!RolledUp());
}

void TFormSettings::ChromeTabsTabDragDrop(int X, int Y, int Tab, bool&, int& TabDropOptions) {
    // Other kinds of drop are left as they are. Only a tab dragged off the strip is handled.
    if (!(TabDropOptions & tdDeleteDraggedTab)) return;
    TabDropOptions = tdNone; // the tab stays
    const int image = FChromeTabs->ImageIndex(Tab);
    // Only the five tool tabs have a window to separate into.
    if (image < mtPaperMat || image > mtColors) return;
    // This comes before the move, since the host must be a window of its own before it can be
    // placed.
    SetSeparateTabs(static_cast<TMainTabs>(image), true);
    TToolHost* h = FHosts[image];
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The window is shifted by one title bar height both ways, so that the pointer lands on its
    // caption: with a height of 24, a drop at 500, 300 puts the corner at 476, 276.
    h->move(X - caption, Y - caption);
    h->setMinimumWidth(minimumWidth());
    h->setMaximumWidth(maximumWidth());
    h->SetUseResizeBox(true);
}

void TFormSettings::ChromeTabsActiveTabChanged(int Tab) {
    const int image = FChromeTabs->ImageIndex(Tab);
    // This makes the page control send its own change signal, which is ignored while the strip is
    // in use. That is why the page is reported here.
    if (image >= 0) FPageControlMain->setCurrentIndex(image);
    if (image >= 0) Run(OnMainPageChange, image);
    if (FInitialized) PageControlMainChange();
}

void TFormSettings::ChromeTabsResize() {
    FChromeTabs->ChromeTabsResize();
}

void TFormSettings::PageControlMainChange() {
    UpdateNormalCaption();
    // The focus is given up before the refresh, so an editor holding the keyboard gets its
    // focus-out event before the new page is updated.
    if (QWidget* f = focusWidget()) f->clearFocus();
    switch (FPageControlMain->currentIndex()) {
    case mtLayers:
        FFrames[mtLayers]->FixUIAlginBug();
        FFrames[mtLayers]->RefreshUI();
        break;
    case mtPaperOp:
        FFrames[mtPaperOp]->FixUIAlginBug();
        break;
    case mtBrush:
        FFrames[mtBrush]->RefreshUI();
        break;
    default:
        break;
    }
}

void TFormSettings::UpdateNormalCaption() {
    // The sheet's tooltip is the plain title, while the strip tab's text also carries the hotkey.
    if (QWidget* w = FPageControlMain->currentWidget()) SetCaption(w->toolTip());
}

// Type 0 is the frame rate, with exactly -1 for idle; any other type is a zoom factor. On the
// Brush page 59.6 gives "Brush - 60 FPS", and a zoom of 1.5 gives "1.5x" after the magnifier sign.
void TFormSettings::DisplayCaptionInfo(int Type, float Value, bool WithAppName) {
    QString s;
    const QString hint =
        FPageControlMain->currentWidget() ? FPageControlMain->currentWidget()->toolTip() : "";
    if (Type == 0 && Value == -1)
        s = hint + " - " + Tr("Idling");
    else if (Type == 0)
        s = hint + QString::asprintf(" - %.0f FPS", double(Value));
    else
        s = QString::fromUtf8("\U0001F50E ") + QString::asprintf("%.1fx", double(Value));
    if (WithAppName) s = "Lumiwash " + s;
    SetCaption(s);
}

// Pairs of a name and an action, in a fixed order. Each action holds a pointer to this window and
// reads the current state when it runs, so the list must not outlive the window.
std::vector<std::pair<std::string, std::function<void()>>> TFormSettings::WindowHandlers() {
    std::vector<std::pair<std::string, std::function<void()>>> h;
    h.emplace_back("PageControlMainChange", [this] { PageControlMainChange(); });
    // The brush-pen group's developer rows take their panel's enabled state.
    h.emplace_back("Panel_BrushPen_DevRestrictedEnable", [this] {
        if (auto* p = findChild<QWidget*>("Panel_BrushPen_DevRestricted"))
            for (QWidget* w : p->findChildren<QWidget*>())
                w->setEnabled(p->isEnabled());
    });
    // The aid follows its button (which no restore sets: the aid starts off).
    h.emplace_back("SpdBtn_Show_Rotation_HintClick", [this] {
        if (AppMenu) AppMenu->UpdateViewToolButtons(true);
    });
    h.emplace_back("SetBrushUILevel", [this] { SetBrushUILevel(UIBrushDetailLevel(), false, false); });
    h.emplace_back("ComboBoxEx_BrushTiltControlChange", [this] { ComboBoxEx_BrushTiltControlChange(); });
    // The input group's restored rows reach the stylus, the paper tilt and the mouse: a restore
    // sets rows silently, so these run once after it.
    h.emplace_back("ComboBoxEx_MouseModeChange", [this] { ApplyDeveloperInputRow(TSettingsCtl::ComboBoxEx_MouseMode); });
    h.emplace_back("ApplySurfaceTiltMode", [this] { ApplySurfaceTiltMode(false); });
    h.emplace_back("PageControl_System_InputChange", [this] { PageControl_System_InputChange(); });
    h.emplace_back("ComboBox_StylusAPIChange", [this] { ComboBox_StylusAPIChange(); });
    // The settler's and the lifter's rows go out once after the casual restore, so that the engine
    // starts with the page's values.
    for (const char* row : {"FrBarSpinEdit_InteractiveLift_Thres_Wetness0", "FrBarSpinEdit_InteractiveLift_Thres_Wetness1",
                            "FrBSE_InteractiveLift_Thres_SDF0", "FrBSE_InteractiveLift_Thres_SDF1",
                            "ComboBox_InteractiveLift", "FrBarSpinEdit_FllodFillSrcThres"})
        h.emplace_back(std::string(row) + "Change", [this, row] {
            if (!FModel) return;
            // The row is looked up by name when the action runs, and a name that the model does
            // not know is passed over. Running the handlers sends the value already stored without
            // changing it.
            if (const auto id = FModel->Find(TSettingOwner::soSettings, row)) FModel->RunChangeHandlers(*id);
        });
    // A phone that was a tilt source listens again, with the dialog's stored values.
    h.emplace_back("RestoreSmartDeviceTiltDialog", [this] {
        // One of the two tilt sources being the phone is enough. Without a model, the brush tilt
        // box alone decides.
        const bool phone = FComboBrushTilt->currentIndex() == tcSmartDevice ||
                           (FModel && FModel->Index(TSettingsCtl::ComboBoxEx_SurfaceTiltMode) == 3);
        if (phone && Host.RestoreSmartDeviceTiltDialog) Host.RestoreSmartDeviceTiltDialog();
    });
    const char* names[ToolTabCount] = {"PaperMaterial1Click", "PaperOperation1Click", "Layers1Click",
                                       "Brush1Click",         "Colors1Click",         "SFX1Click",
                                       "OilPaint1Click"};
    for (int i = 0; i < ToolTabCount; ++i)
        h.emplace_back(names[i], [this, i] {
            // The tick is read when the action runs, so a restored tick is what decides.
            // SetSeparateTabs then brings the window in line with it.
            SetSeparateTabs(static_cast<TMainTabs>(i), FSeparateItems[i]->isChecked());
        });
    return h;
}

int TFormSettings::MainTabIndex() const {
    // The test is for hidden and not for visible, so the strip still answers when the whole window
    // is off screen.
    return !FChromeTabs->isHidden() ? FChromeTabs->currentIndex() : FPageControlMain->currentIndex();
}

void TFormSettings::RestoreMainTabIndex(int Index) {
    FSavedPageControlMainTabIndex = Index;
    // The page is set before the strip, so for a visible page the strip's handler finds it already
    // in place. The same number serves both, since they share one order.
    FPageControlMain->setCurrentIndex(Index);
    FChromeTabs->setCurrentIndex(Index);
}

void TFormSettings::SetUseChromeTabs(bool V) {
    // This has to be set first, because the page control's handler reads it when the page changes
    // below.
    FUseChromeTabs = V;
    FChromeTabs->setVisible(V);
    FPageControlMain->tabBar()->setVisible(!V);
    // Hosts without a strip tab are passed over.
    for (TToolHost* h : FHosts)
        if (h && h->ChromeTabIndex >= 0) h->UseChromeTab = V;
    if (V) {
        // Turning the strip on goes to the Brush page in both controls, so that they start out in
        // agreement. Turning it off leaves the page as it is.
        FPageControlMain->setCurrentIndex(mtBrush);
        FChromeTabs->setCurrentIndex(FChromeTabs->TabOfImageIndex(mtBrush));
    }
}

void TFormSettings::ApplyPageVisibility() {
    const bool isLitePlus = FSystemMode == smLitePlus;
    // Lite Plus counts as Lite as well, so a limit on Lite holds for both.
    const bool isLite = FSystemMode == smLite || isLitePlus;
    // The colour tab goes in Lite Plus even when it is docked. In the other modes it shows unless
    // its tool has its own window.
    FChromeTabs->setTabVisible(mtColors, !isLitePlus && !FSeparateTabs[mtColors]);
    // This loop only hides. A tool that is docked again gets its tab back from SetSeparateTabs.
    for (int i = mtPaperMat; i <= mtColors; ++i)
        if (FSeparateTabs[i]) FChromeTabs->setTabVisible(i, false);
    // In either Lite mode the Paper Material page needs the developer level; in full mode it shows
    // at any level.
    if (!FUseChromeTabs) FPageControlMain->setTabVisible(mtPaperMat, UserLevelDev() || !isLite);
    // The strip is laid out again after the changes, since the set of visible tabs may differ.
    ChromeTabsResize();
}

} // namespace lw
