// What a loaded artwork tells the panels (its paper, layer blends, layers, base colour, quarter mode
// and the mode it was made in), the quality label and the undo level's "0".
#include <QApplication>
#include <QLabel>
#include <QScrollArea>

#include <algorithm>
#include <string>

#include "uArtworkInfo.h"
#include "uConsole.h"
#include "uFileIO.h"
#include "uFormSettings.h"

#include "uDebugPage.h"
#include "uFormSettingsAppMenu.h"
#include "uFrLayers.h"
#include "uFrPaperMat.h"
#include "uFrPaperOp.h"
#include "uPaperDimensions.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uTranslate.h"

namespace lw {

namespace {

bool IsLite(TSystemMode m) {
    return m == smLite || m == smLitePlus;
}

} // namespace

std::string ArtworkModeNotice(const TArtworkInfo& Info, TSystemMode Current) {
    const char* saved = nullptr;
    const char* target = nullptr;
    if (Info.IsLiteMode() && !IsLite(Current)) {
        saved = N_("This artwork was saved in Lite mode.");
        target = N_("Lite mode.");
    } else if (Info.IsFullMode() && IsLite(Current)) {
        saved = N_("This artwork was saved in Full mode.");
        target = N_("Full mode.");
    }
    if (!saved) return {};
    return std::string(_(saved)) + "\r\n" + _("We will now switch to ") + _(target);
}

void TFormSettings::ApplyArtworkInfo(const TPaintSimDimensons& Dims, const TArtworkInfo& Info,
                                     const std::vector<TLoadedLayerLook>& Layers, bool TopLayerOnly) {
    auto* paperOp = qobject_cast<TFrPaperOp*>(Frame(mtPaperOp));
    auto* layers = qobject_cast<TFrLayers*>(Frame(mtLayers));
    // 1. the paper's size
    if (paperOp) paperOp->UpdatePaperDimensonsDisplay(Dims, false);
    // 2. a word when the artwork was made in the other kind of mode
    if (!FileIOManager.IsBatchProcessing)
        if (const std::string notice = ArtworkModeNotice(Info, FSystemMode); !notice.empty())
            ShowMessageBox(TMsgKind::mkInformation, "Lumiwash", notice, {mrOk});
    // 3. the layer blends (a slider whose value changes runs its handlers)
    if (FModel) {
        FModel->SetFloat(TLayersCtl::FrameImageSlider_Layer_Overall_Blend, Info.LayerBlend[0]);
        FModel->SetFloat(TLayersCtl::FrameImageSlider_Layer_Pale_Transparency, Info.LayerBlend[1]);
        FModel->SetFloat(TLayersCtl::FrameImageSlider_Pale_Color_Fade_Thres, Info.LayerBlend[2]);
    }
    // 4. each layer's alpha on its control; a list longer than the other is applied to the common
    // length (the layers panel is built for the artwork's layers, a mismatch is only logged).
    TUILayerCtrlList* ctrls = layers ? &layers->UILayerCtrlList() : nullptr;
    const int ctrlCount = ctrls ? ctrls->Count() : 0;
    const int common = std::min(ctrlCount, int(Layers.size()));
    if (ctrls && ctrlCount != int(Layers.size()) && Console)
        Console->Display("ApplyArtworkInfo: " + std::to_string(Layers.size()) + " layers, " +
                             std::to_string(ctrlCount) + " layer controls",
                         1);
    for (int i = 0; i < common; ++i) (*ctrls)[i].VCL->SetAlpha(Layers[size_t(i)].Alpha);
    // 5. the paper's base colour and its eye
    if (layers) layers->ShowBaseColor(Info.BaseColor.GetBaseTColor(), Info.BaseColor.FBaseColorEnabled);
    // 6. a Lite artwork loads its first layer's colour
    if (Info.IsLiteModeOnly() && !Layers.empty()) {
        if (Host.UseLiteArtworkColor) Host.UseLiteArtworkColor(Layers.front().Color);
    }
    // 7. Lite +: the layer controls take the layers' colours (only the top one for a top layer)
    if (Info.IsLiteModePlus() && common > 0) {
        const int n = TopLayerOnly ? 1 : common;
        for (int i = 0; i < n; ++i) (*ctrls)[i].SetSelectedColor(Layers[size_t(i)].Color);
    }
    // 8. the quarter mode and the paper material
    if (paperOp) paperOp->SetQuarterModeDown(Info.QuarterModeMan.Enabled());
    if (auto* mat = qobject_cast<TFrPaperMat*>(Frame(mtPaperMat))) mat->ApplyArtworkInfo(Info);
}

void TFormSettings::UpdateQualityModeIndicator(bool HQ) {
    if (FDebugPage) FDebugPage->SetQualityHQ(HQ);
    auto* label = findChild<QLabel*>("Label_QualityMode");
    if (!label) return;
    label->setText(HQ ? "  " : "LQ");
    if (auto* box = findChild<QScrollArea*>("ScrollBox_AppMenu")) box->viewport()->update();
}

void TFormSettings::SetUndoLevelZero() {
    if (!FModel) return;
    // The choices are "Auto", "0", "1", ...; the handlers run even when "0" was chosen already.
    FModel->SetValueSilently(TSettingsCtl::ComboBox_UndoLevel, 1);
    FModel->RunChangeHandlers(TSettingsCtl::ComboBox_UndoLevel);
}

} // namespace lw
