// The image importer's part of the composition root: the settings' import group (replace or over,
// the stage, "Run").
#include "uAlphaModeMan.h"
#include "uImageImporter.h"
#include "uPaintSim.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"

namespace lw {

void TSimComposition::BindImageImporter() {
    if (FImporterBound || !FSim.ImageImporter()) return;
    FImporterBound = true;
    TModPaintSim& sim = FSim;
    TSettingsModel& m = sim.Settings;
    using S = TSettingsCtl;
    // "Paste SP Replace" (and "Auto", which re-applies it): checked replaces the settled paint.
    auto applyMode = [&sim, &m](TSettingId) {
        if (TImageImporter* i = sim.ImageImporter())
            i->ImportMode = m.Bool(S::CheckBox_Paste_Replace) ? imReplace : imOver;
    };
    FTokens.push_back(m.OnChange(S::CheckBox_Paste_Replace, applyMode));
    FTokens.push_back(m.OnChange(S::CheckBox_Import_AutoStage, applyMode));
    FTokens.push_back(m.OnChange(S::FrBarSpinEdit_Import_Stage, [&sim, &m](TSettingId id) {
        if (TImageImporter* i = sim.ImageImporter()) i->SetProcessStage(m.Int(id));
    }));
    // "Run": a press runs the spin edit's stage on the picture last imported; the button springs
    // back at once. A failure is the user's error box, nothing more.
    FTokens.push_back(m.OnChange(S::Button_ImportRunStage, [&sim, &m](TSettingId id) {
        if (!m.Bool(id)) return;
        m.SetValueSilently(id, 0.0);
        TImageImporter* i = sim.ImageImporter();
        if (!i) return;
        try {
            i->SetProcessStage(m.Int(S::FrBarSpinEdit_Import_Stage));
            i->RunProcessStage();
            if (sim.Host.MarkCachesDirtyByContent) sim.Host.MarkCachesDirtyByContent();
        } catch (const std::exception& e) {
            ShowErrorBox("Lumiwash", e.what());
        }
    }));
    applyMode(S::CheckBox_Paste_Replace);
    if (TImageImporter* i = sim.ImageImporter()) i->SetProcessStage(m.Int(S::FrBarSpinEdit_Import_Stage));
}

} // namespace lw
