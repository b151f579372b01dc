/*
 * Ties the eight corner colours of the RYB cube to rows of the settings model. A preset storage
 * saves and restores those rows alone, while change handlers copy a changed row into the cube and
 * have the colour panel redraw. RYBCornerRow gives both sides the same mapping from corner to row.
 * Values restored before BindRYBCube runs are picked up by its first pass over the corners, later
 * ones by the handlers.
 */
#include "uColorSpaceBinding.h"

#include <QPointer>

#include "uFormSettings.h"
#include "uFrColors.h"
#include "uProfileSets.h"
#include "uRGBRYBUtils.h"
#include "uSettingsModel.h"

namespace lw {

using S = TSettingsCtl;

TSettingId RYBCornerRow(int Corner) {
    static const TSettingId rows[8] = {S::FrameColorButton1, S::FrameColorButton2, S::FrameColorButton3,
                                       S::FrameColorButton4, S::FrameColorButton5, S::FrameColorButton6,
                                       S::FrameColorButton7, S::FrameColorButton8};
    // An index outside 0 to 7 is clamped to the nearest corner: -3 gives row 0 and 12 gives row 7.
    return rows[Corner < 0 ? 0 : Corner > 7 ? 7 : Corner];
}

namespace {

bool IsCornerKey(const std::string& Key) {
    for (int i = 0; i < 8; ++i)
        if (Key == SettingStoredKey(SettingDef(RYBCornerRow(i)))) return true;
    return false;
}

} // namespace

std::vector<std::pair<std::string, std::string>> TColorSpaceStorage::SaveValues() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& kv : FModel.Save(TSettingOwner::soSettings, TSettingStore::stPreset))
        if (IsCornerKey(kv.first)) out.push_back(std::move(kv));
    return out;
}

void TColorSpaceStorage::RestoreValues(const std::function<std::optional<std::string>(const std::string&)>& read) {
    TSettingValues values;
    for (int i = 0; i < 8; ++i) {
        const std::string key = SettingStoredKey(SettingDef(RYBCornerRow(i)));
        // A key the preset lacks stays out of the map instead of going on as empty text.
        if (auto v = read(key)) values[key] = *v;
    }
    // A value that does not parse keeps the corner it had (the model reports it).
    FModel.Restore(TSettingOwner::soSettings, TSettingStore::stPreset, values);
}

void BindColorSpacePresets(TProfileSets& Sets, TSettingsModel& Model) {
    TBoundProfileManager* bound = Sets.Bound("ColorSpace");
    if (!bound) return;
    // StorageOverride is given a raw pointer, so the static keeps the storage alive after this
    // function returns.
    static std::unique_ptr<TColorSpaceStorage> storage;
    storage = std::make_unique<TColorSpaceStorage>(Model);
    bound->StorageOverride = storage.get();
    bound->Manager->HintCaption = "Color Space";
    bound->Manager->AutoSaveProfile = true;
}

std::vector<int> BindRYBCube(TSettingsModel& Model, TFrColors* Panel) {
    // QPointer turns null when the panel is deleted; handlers that outlive it still write the cube
    // and skip the redraw.
    QPointer<TFrColors> panel(Panel);
    std::vector<int> tokens;
    auto writeCorner = [&Model](int corner) {
        SetRYBCorner(corner, RYBCornerFromColor(corner, TColor(Model.Color(RYBCornerRow(corner)))));
    };
    for (int i = 0; i < 8; ++i) {
        writeCorner(i);
        tokens.push_back(Model.OnChange(RYBCornerRow(i), [writeCorner, panel, i](TSettingId) {
            writeCorner(i);
            if (panel && panel->Initialized()) panel->RYBCornersChanged();
        }));
    }
    if (panel && panel->Initialized()) panel->RYBCornersChanged();
    tokens.push_back(Model.OnChange(S::ColorSpaceProfileManager, [&Model, panel](TSettingId id) {
        if (panel) panel->SetRYBMode(Model.Bool(id));
    }));
    if (panel) panel->SetRYBMode(Model.Bool(S::ColorSpaceProfileManager));
    return tokens;
}

void BindColorSpace(TFormSettings& Settings, TSettingsModel& Model) {
    auto tokens = std::make_shared<std::vector<int>>(
        BindRYBCube(Model, static_cast<TFrColors*>(Settings.Frame(mtColors))));
    // The handlers and this lambda hold Model by reference, so the model must still exist when the
    // settings window is destroyed.
    QObject::connect(&Settings, &QObject::destroyed, [tokens, &Model] {
        for (int t : *tokens)
            Model.Unsubscribe(t);
    });
}

} // namespace lw
