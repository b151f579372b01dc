/*
 * Connects the composition's colour values and RGBA switch to the colour panel, then adds menu
 * actions that change those values. The switch reaches the artwork file and the layers panel only
 * through the hooks filled here. The actions work on the composition's TColorPanelValues, not on
 * the panel's widgets, and hold it by reference, so the composition has to live as long as the
 * actions can be triggered. After a deposition or source mode step the new value is read back and
 * sent to the main window's hint callback, if one is set.
 */
#include "uFrColorsAlphaBinding.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <cstdio>

#include "uColorAlphaSwitch.h"
#include "uFileIO.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFrLayers.h"
#include "uMainWindow.h"
#include "uQtTranslate.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"
#include "uTranslate.h"

namespace lw {

namespace {

// The source alpha modes as the hint names them (not translated).
const char* SourceAlphaModeName(int Mode) {
    switch (Mode) {
    case SourceAlphaUser:
        return "User Alpha";
    case SourceAlphaRGBOnly:
        return "RGB Only";
    default:
        return "Auto Alpha";
    }
}

} // namespace

void BindColorAlphaControls(TFormMain& Main, TFormSettings& Settings, QMenu& ColourMenu) {
    auto* panel = static_cast<TFrColors*>(Settings.Frame(mtColors));
    TMainWindow& w = Main.Logic();
    TSimComposition* comp = w.Composition();
    // Without the panel or a composition nothing is bound, and the Colour menu gets neither the
    // separator nor these actions.
    if (!panel || !comp) return;
    panel->BindAlphaRules(&comp->Colors, &comp->RGBASwitch);

    // What the switching needs of the artwork file and the layers panel.
    TRGBASwitchHooks& h = comp->RGBASwitch.Hooks;
    h.FileVersion = [] { return int(CurrentArtworkFile.FFileVersion); };
    h.IsNewBlankArtwork = [] { return CurrentArtworkFile.FileStatus == fsNewBlank; };
    h.UpdateToLatestVersion = [] { CurrentArtworkFile.UpdateToLatestVesion(); };
    // The QPointer turns null when the layers panel is deleted, and is null from the start if the
    // frame is of another type; the hook then does nothing.
    QPointer<TFrLayers> layers(qobject_cast<TFrLayers*>(Settings.Frame(mtLayers)));
    h.SetLayerBlendOptionsEnabled = [layers](bool on) {
        if (layers) layers->SetLayerBlendOptionsEnabled(on);
    };

    // The Colour menu's actions and their keys.
    ColourMenu.addSeparator();
    auto action = [&Main, &ColourMenu](const char* name, const QString& caption, QKeySequence key,
                                       std::function<void()> act) {
        auto* a = new QAction(caption, &Main);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        Main.addAction(a);
        ColourMenu.addAction(a);
        QObject::connect(a, &QAction::triggered, &Main, std::move(act));
        return a;
    };
    TColorPanelValues& colors = comp->Colors;
    auto hint = [&w](const std::string& text) {
        if (w.Host.DisplayHint) w.Host.DisplayHint(text, true);
    };
    action("Action_MasterAlpha_Dec", Tr("Master Alpha -"), QKeySequence(Qt::Key_BraceLeft),
           [&colors] { colors.UserMasterAlphaAdjust(-0.1f); });
    action("Action_MasterAlpha_Inc", Tr("Master Alpha +"), QKeySequence(Qt::Key_BraceRight),
           [&colors] { colors.UserMasterAlphaAdjust(0.1f); });
    auto depositionStep = [&colors, hint](float delta) {
        // The hint shows the value read back, so a step from 0.95 that asks for 1.05 reports what
        // was kept, not what was asked.
        colors.SetDepositionBlend(colors.DepositionBlend() + delta); // the slider keeps to 0 .. 1
        char text[64];
        // A translation has to keep exactly one floating-point conversion; text beyond 63
        // characters is cut off.
        std::snprintf(text, sizeof text, _("Dep. Blend: %.1f"), double(colors.DepositionBlend()));
        hint(text);
    };
    action("Action_Deposition_Blend_less", Tr("Deposition Blend -"), QKeySequence(Qt::Key_Less),
           [depositionStep] { depositionStep(-0.1f); });
    action("Action_Deposition_Blend_More", Tr("Deposition Blend +"), QKeySequence(Qt::Key_Greater),
           [depositionStep] { depositionStep(0.1f); });
    action("Action_Cycle_alphaMode", Tr("Cycle Source Alpha Mode"), QKeySequence(Qt::SHIFT | Qt::Key_A),
           [&colors, hint] {
               colors.CycleAlphaMode();
               hint(std::string(_("Source alpha mode:")) + " " + SourceAlphaModeName(colors.SourceAlphaMode()));
           });
}

} // namespace lw
