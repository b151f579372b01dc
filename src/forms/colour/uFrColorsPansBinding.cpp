/*
 * Joins the colour panel to the main form, the settings form and the settings model. BindColorPans
 * fills the panel's host callbacks and gives the artwork operations a capture handler, which
 * passes a picked colour to OnColorCapture to become a pan and a brush loading. The forms are held
 * by QPointer, so a capture after either is gone does nothing; the model is held by reference and
 * must outlive the callbacks.
 */
#include <QPointer>

#include <algorithm>

#include "uArtworkOps.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrBrush.h"
#include "uFrColors.h"
#include "uFrColorsBinding.h"
#include "uInput.h"
#include "uSettingsModel.h"

namespace lw {

void OnColorCapture(TFormMain& Main, TFormSettings& Settings, int R, int G, int B, int CaptureMode) {
    auto* panel = static_cast<TFrColors*>(Settings.Frame(mtColors));
    if (!panel) return;
    R = std::clamp(R, 0, 255);
    G = std::clamp(G, 0, 255);
    B = std::clamp(B, 0, 255);
    if (Settings.UserLevel() == 0) Settings.SetUserLevel(1);
    ShowColorPanel(Main, Settings);
    panel->ShowPans();
    const TVector4f c = BytesToColorVector(uint8_t(R), uint8_t(G), uint8_t(B));
    // Capturing the first pan's colour again only shows the page: no second pan is added and the
    // brush keeps its loading.
    if (panel->FirstColorSwatch() == VectorToColor(c)) return;
    panel->AddPanSetItem(c);
    panel->MakeSimpleDipLoading(CaptureMode);
}

void BindColorPans(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model) {
    auto* panel = static_cast<TFrColors*>(Settings.Frame(mtColors));
    if (!panel) return;
    QPointer<TFormMain> main(&Main);
    QPointer<TFormSettings> settings(&Settings);
    // The capture mode is the capturer's; without one a colour dips one pan deep.
    auto capture = [main, settings](int r, int g, int b) {
        if (!main || !settings) return;
        const int mode = InputManager && InputManager->ColorCapturer ? InputManager->ColorCapturer->CaptureMode
                                                                      : cmSingleColor;
        OnColorCapture(*main, *settings, r, g, b, mode);
    };
    // The capture device takes the same road once the input manager exists (start-up binds it).
    Main.ArtworkOps().Host.OnColorCapture = capture;

    TFrColorsHost& h = panel->Host;
    h.CloseStartPage = [main] {
        if (main && main->ArtworkOps().Host.CloseStartPage) main->ArtworkOps().Host.CloseStartPage();
    };
    h.BrushPenEnabled = [&Model] { return Model.Bool(TSettingsCtl::scGPToggleSwitch_BrushPen_Enabled); };
    h.SetEraserDown = [settings, &Model](bool down) {
        auto* brush = settings ? static_cast<TFrBrush*>(settings->Frame(mtBrush)) : nullptr;
        // ToggleEraser flips the state, so it is called only when the stored state differs from
        // the wanted one.
        if (brush && Model.Bool(TBrushCtl::SpeedButton_Eraser) != down) brush->ToggleEraser();
    };
}

} // namespace lw
