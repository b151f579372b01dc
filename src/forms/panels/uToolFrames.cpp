/*
 * Implements the control panel's tool frames and the windows that hold them while they float. A
 * frame is a column with an optional preset frame on top and a scroll area below, and it counts
 * calls by name. A host window is set up from one row of a fixed table with its names, sizes and
 * switches. WireFrame then installs handlers that pass unroll, after-show and undock events on to
 * the frame the host holds at that moment, and closing a host normally gives the frame back
 * through OnDockBack.
 */
#include "uToolFrames.h"

#include <QCloseEvent>
#include <QSizeGrip>
#include <QVBoxLayout>

#include <cstring>

#include "uCommon.h"
#include "uConsole.h"
#include "uExPanel.h"
#include "uFrameProfileManager.h"
#include "uTranslate.h"
#include "uValueAccessible.h"

namespace lw {

TToolFrame::TToolFrame(const char* Name, const char* Title) {
    setObjectName(Name);
    setAccessibleName(QString::fromUtf8(_(Title)));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    FScrollBox = new QScrollArea(this);
    FScrollBox->setObjectName("ScrollBox");
    FScrollBox->setAccessibleName(QString::fromUtf8(_(Title)));
    FScrollBox->setWidgetResizable(true);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    NameScrollBars(FScrollBox);
    // Created without a parent: setWidget below hands it to the scroll area, which owns it from
    // then on.
    FScrollContent = new QWidget;
    FScrollContent->setObjectName("ScrollContent");
    auto* cl = new QVBoxLayout(FScrollContent);
    // The stretch takes the spare height, so controls inserted before it stay packed at the top.
    cl->addStretch(1);
    FScrollBox->setWidget(FScrollContent);
    l->addWidget(FScrollBox, 1);
}

// Null records that the kind has no presets. The cast relies on the QVBoxLayout the constructor
// installed, and index 0 places the presets above the scroll box.
void TToolFrame::SetProfileManager(TFrameProfileManager* Frame) {
    FProfileManager = Frame;
    if (!Frame) return;
    Frame->setParent(this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, Frame);
}

int TToolFrame::TopPanelHeight() const {
    return FProfileManager ? 40 : 0;
}

void TToolFrame::SetUserLevel(int Level) {
    TExPanel::SetUserLevel(this, Level);
}

int TToolFrame::CallCount(const char* Call) const {
    // Names are compared by content, since equal literals in different source files may have
    // different addresses.
    for (const auto& [name, n] : FCalls)
        if (std::strcmp(name, Call) == 0) return n;
    return 0;
}

void TToolFrame::Count(const char* Call) {
    for (auto& [name, n] : FCalls)
        if (std::strcmp(name, Call) == 0) {
            ++n;
            return;
        }
    // The pointer is stored and not the text, so Call must stay valid as long as the frame does,
    // as a string literal would.
    FCalls.emplace_back(Call, 1);
}

// ---- host windows ---------------------------------------------------------------------------------

const TToolHostInfo& ToolHostInfo(TMainTabs Page) {
    // Page, name, caption, client height, client width, maximum width, size box and refresh on
    // drag-out, after-show once, roll-up host.
    static const TToolHostInfo infos[ToolTabCount] = {
        {mtPaperMat, "FormPaperMat", "Paper Material", 629, 0, 0, true, false, true},
        {mtPaperOp, "FormPaperOp", "Paper Operation", 610, 0, 0, true, true, false},
        {mtLayers, "FormLayers", "Layers", 444, 0, 350, true, false, false},
        {mtBrush, "FormBrush", "Brush", 0, 0, 0, true, false, true},
        {mtColors, "FormColors", "Paint Load", 0, 0, 0, true, false, true},
        {mtSFX, "FormSFX", "SFX", 806, 330, 350, false, false, false},
        {mtOilPaint, "FormOilPaint", "Oil Paint", 447, 347, 0, false, true, false},
    };
    // The page number is the index, so the rows must stay in TMainTabs order and Page must be
    // below ToolTabCount; mtAppMenu and mtDebug have no row.
    return infos[Page];
}

// The info is kept by reference and must outlive the window; the rows of the static table do.
TToolHost::TToolHost(const TToolHostInfo& Info, QWidget* Owner) : TFormDockableRollUp(Owner), FInfo(Info) {
    setObjectName(Info.Name);
    SetCaption(QString::fromUtf8(_(Info.Caption)));
    setAccessibleName(QString::fromUtf8(_(Info.Caption)));
    ButtonCaption()->setAccessibleName(QString::fromUtf8(_("Window menu")));
    CloseButton()->setAccessibleName(QString::fromUtf8(_("Dock")));
    if (Info.MaxWidth > 0) setMaximumWidth(Info.MaxWidth);
    if (Info.ClientWidth > 0) {
        // The wanted width wins over a smaller limit. For SFX the limit stays 350 (wanted 330);
        // for Oil Paint, which sets none, the default limit rises to 347 if it is lower.
        setMaximumWidth(std::max(maximumWidth(), Info.ClientWidth));
        resize(Info.ClientWidth, height());
    }
    if (Info.ClientHeight > 0) {
        resize(width(), Info.ClientHeight);
        SetSavedClientHeight(Info.ClientHeight);
    }
    if (Info.SizeBoxAndRefresh) {
        SetUseResizeBox(true);
        NeedRefreshOnDraggedOut = true;
    }
    hide();
}

// The handlers capture nothing and look up the frame when called, so they cope with a host that
// holds none at that moment. Calling this again re-arms the handlers that clear themselves after
// one run.
void TToolHost::WireFrame() {
    // The frame's roll-up step runs at the first unroll only.
    OnUnroll = [](TFormDockable& Sender) {
        auto& host = static_cast<TToolHost&>(Sender);
        if (host.Frame()) host.Frame()->MyOnRollUp();
        host.OnUnroll = nullptr;
    };
    OnAfterShow = [](TFormDockable& Sender) {
        auto& host = static_cast<TToolHost&>(Sender);
        if (host.Frame()) host.Frame()->MyOnAfterShow();
        if (host.Info().AfterShowOnce) host.OnAfterShow = nullptr;
    };
    if (FInfo.Page == mtLayers)
        OnUnDock = [](TFormDockable& Sender) {
            auto& host = static_cast<TToolHost&>(Sender);
            if (host.Frame()) host.Frame()->FixUIAlginBug();
            if (host.OnUpdateThumbnailDimensions) host.OnUpdateThumbnailDimensions();
        };
    else if (FInfo.Page == mtSFX)
        OnUnDock = [](TFormDockable& Sender) {
            auto& host = static_cast<TToolHost&>(Sender);
            if (host.Frame()) host.Frame()->FixUIAlginBug();
        };
}

// The host takes its own scale first, with or without a frame: 144 DPI gives 1.5. Brush, SFX and
// Oil Paint get no further step for the frame here.
void TToolHost::FormAfterMonitorDpiChanged(int OldDPI, int NewDPI) {
    SetDPIScale(NewDPI / 96.0f);
    TToolFrame* f = Frame();
    if (!f) return;
    switch (FInfo.Page) {
    case mtLayers:
        f->SetDPIScale(NewDPI / 96.0f);
        f->MyOnAfterShow();
        FixUIBugByChangingWidth();
        break;
    case mtColors:
        if (Console && Console->InDebugMode)
            Console->Display("FormColors.FormAfterMonitorDpiChanged: DPI " + std::to_string(OldDPI) + " > " +
                             std::to_string(NewDPI));
        f->SetDPIScale(NewDPI / 96.0f);
        break;
    case mtPaperMat:
    case mtPaperOp:
        f->SetDPIScale(NewDPI / 96.0f);
        break;
    default:
        break;
    }
}

void TToolHost::closeEvent(QCloseEvent* E) {
    // The program's quit closes the window; otherwise the frame goes back to its page, or the
    // window hides.
    if (AppQuitting) {
        E->accept();
        return;
    }
    // An ignored close event leaves the window open, so OnDockBack decides what becomes of it.
    E->ignore();
    if (OnDockBack)
        OnDockBack(FInfo.Page);
    else
        hide();
}

} // namespace lw
