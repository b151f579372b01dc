// Quarter mode on the main window: the guide lines hang under a node of the window's scene, the
// quarter of the paper under the brush follows every pointer move, and the guide-line setting and the
// user's choice of mode reach the paper's quarter-mode manager.
#include "uMainWindow.h"

#include "uPaper.h"
#include "uQuarterModeMan.h"
#include "uSettingsModel.h"

namespace lw {

void TMainWindow::BindQuarterMode() {
    if (!Paper) return;
    TQuarterModeMan& q = Paper->ArtworkInfo.QuarterModeMan;
    if (!FDCQuarterLines) {
        FDCQuarterLines = &Scene.Root.AddChild<TGLDummyCube>("DCQuarterLines");
        FDCQuarterLines->Visible = false;
    }
    q.Init(FDCQuarterLines);
    q.SetDPIScale(FDPIScale);
    q.ResetIdle = [this] { ResetIdle(); };
    if (FSettings) {
        const TSettingId gridLines = TSettingsCtl::CheckBox_ShowQuarterModeGridLines;
        q.SetShowGridlines(FSettings->Bool(gridLines));
        if (FQuarterGridLinesToken < 0)
            FQuarterGridLinesToken = FSettings->OnChange(gridLines, [this, gridLines](TSettingId) {
                if (Paper) Paper->ArtworkInfo.QuarterModeMan.SetShowGridlines(FSettings->Bool(gridLines));
            });
    }
    if (Stroke)
        Stroke->Host.SetCurrentQuarter = [](uint8_t quarter) {
            if (Paper && quarter <= qtBottomLeft)
                Paper->ArtworkInfo.QuarterModeMan.SetCurrentQuarter(static_cast<TQuarter>(quarter));
        };
}

void TMainWindow::UnbindQuarterMode() {
    if (FSettings && FQuarterGridLinesToken >= 0) FSettings->Unsubscribe(FQuarterGridLinesToken);
    FQuarterGridLinesToken = -1;
    if (Stroke) Stroke->Host.SetCurrentQuarter = nullptr;
    if (!Paper) return;
    TQuarterModeMan& q = Paper->ArtworkInfo.QuarterModeMan;
    q.ResetIdle = nullptr;
    q.Finalize();
}

void TMainWindow::SetUserQuarterMode(int mode) {
    if (!Paper) return;
    TQuarterModeMan& q = Paper->ArtworkInfo.QuarterModeMan;
    if (mode < 0 || mode > qmRotate90Flips) {
        q.SetEnabled(false);
    } else {
        // The mode first, quietly: switching on asks for square paper once, when the mode needs it.
        const bool was = q.AutoSetSquarePaper;
        q.AutoSetSquarePaper = false;
        q.SetQuarterMode(static_cast<TQuarterMode>(mode));
        q.AutoSetSquarePaper = was;
        q.SetEnabled(true);
        if (BrushPose) q.SetCurrentQuarter(static_cast<TQuarter>(BrushPose->BrushQuarter()));
    }
    ResetIdle();
}

int TMainWindow::UserQuarterMode() const {
    if (!Paper || !Paper->ArtworkInfo.QuarterModeMan.Enabled()) return -1;
    return static_cast<int>(Paper->ArtworkInfo.QuarterModeMan.QuarterMode());
}

} // namespace lw
