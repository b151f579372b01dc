// The paper's side of the artwork information: the file routines over the layer manager, and the
// square paper that rotating quarter modes need.
#include "uPaper.h"

namespace lw {

// The callbacks look up the layer manager and its layers when they are called, so they follow
// later changes in the layers. Indices go to Layer() as given; callers keep them below LayerCount.
void TPaper::BindArtworkInfo() {
    TArtworkInfoLinks& l = ArtworkInfoLinks;
    l.LayerCount = [this] { return LayerManager->Count(); };
    l.GetLayer = [this](int32_t i) {
        const TCustomPaintLayer& layer = LayerManager->Layer(i);
        const TPaintLayerInfo& p = layer.PaintLayerInfo;
        return TArtworkLayerValues{p.LayerName,
                                   p.LayerAlpha,
                                   p.LayerVisible,
                                   static_cast<TColor>(p.LayerColor),
                                   layer.ContentFlags.FWetLayer,
                                   layer.ContentFlags.FDryLayer};
    };
    l.SetLayerColor = [this](int32_t i, TColor c) {
        LayerManager->Layer(i).PaintLayerInfo.LayerColor = static_cast<uint32_t>(c);
    };
    l.SetLayerContent = [this](int32_t i, bool wet, bool dry) {
        TContentFlags& f = LayerManager->Layer(i).ContentFlags;
        f.SetWetLayer(wet);
        f.SetDryLayer(dry);
    };
    l.GetActiveLayer = [this] {
        // Without an active layer the caller gets the default values of the struct.
        TArtworkLayerValues v;
        if (const TCustomPaintLayer* a = ActiveLayer()) {
            v.Wet = a->ContentFlags.FWetLayer;
            v.Dry = a->ContentFlags.FDryLayer;
        }
        return v;
    };
    l.SetActiveLayerContent = [this](bool wet, bool dry) {
        if (TCustomPaintLayer* a = ActiveLayer()) {
            a->ContentFlags.SetWetLayer(wet);
            a->ContentFlags.SetDryLayer(dry);
        }
    };
    l.SetLayerNameAlphaVisible = [this](int32_t i, const std::string& name, float alpha, bool visible) {
        TPaintLayerInfo& p = LayerManager->Layer(i).PaintLayerInfo;
        p.LayerName = name;
        p.LayerAlpha = alpha;
        p.LayerVisible = visible;
    };
    // Layer indices start at 0 but default names are numbered from 1, so layer 0 asks for name 1.
    l.DefaultLayerName = [](int32_t i) { return TLayerManager::GetDefaultLayerName(i + 1); };

    TQuarterModeMan& q = ArtworkInfo.QuarterModeMan;
    // These read the paper's state at the time of the call, so a resize needs no new binding.
    q.PaintMapDim = [this] { return PaintSimDimensons.TargetPaintMapDim; };
    q.RawUnit = [this] { return RawUnit(); };
    q.MakeSquarePaper = [this] { MakeSquarePaper(); };
}

bool TPaper::SaveInfoToINIFile(const std::filesystem::path& FileName, int32_t aArtworkFileVersion,
                               std::string* error) {
    return SaveArtworkInfoToINIFile(FileName, aArtworkFileVersion, ArtworkInfo, PaintSimDimensons,
                                    ArtworkInfoLinks, error);
}

bool TPaper::LoadInfoFromINIFile(const std::filesystem::path& FileName, TPaintSimDimensons& Dims,
                                 TArtworkInfo& Info, int32_t& ReadVersion) {
    // Dims and Info are the caller's objects: the paper's own PaintSimDimensons and ArtworkInfo
    // are not passed in. Layer values can still reach the layers through ArtworkInfoLinks.
    return LoadArtworkInfoFromINIFile(FileName, Dims, Info, ReadVersion, ArtworkInfoLinks);
}

bool TPaper::LoadArtworkInfoFromTextFile(const std::filesystem::path& FileName, TPaintSimDimensons& Dims,
                                         TArtworkInfo& Info, int32_t& Version) {
    // The lw:: prefix is required: the bare name would find this method first and call it again
    // without end. No links are passed here.
    return lw::LoadArtworkInfoFromTextFile(FileName, Dims, Info, Version);
}

void TPaper::MakeSquarePaper() {
    const TDim2D d = PaintSimDimensons.TargetPaintMapDim;
    if (d.Width == d.Height) return;
    // The resize is left to the callback, and without one the paper keeps its shape. A 1024 x 768
    // paper needs 256 more in height.
    if (OnUserCropExpand) OnUserCropExpand(TQuarterModeMan::SquarePaperMargin(d.Width, d.Height));
}

} // namespace lw
