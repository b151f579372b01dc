/*
 * Derives the values behind an artwork's render mode, granulation, base colour and paper texture,
 * and moves its settings to and from files. The setters keep derived fields, and the copy of the
 * render mode inside BaseColor, in step with their inputs. Saving writes one INI section; loading
 * reads it back in a fixed order gated by the file version, reaching layers and overlay controls
 * through the optional callbacks of TArtworkInfoLinks. A plain-text form, with numbers found by
 * line position, can be loaded as well. Both loaders check the paper sides before storing, so a
 * file refused for its size changes nothing.
 */
#include "uArtworkInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <type_traits>

#include "uIniFile.h"
#include "uIniFileIO.h"

namespace lw {

// ---- render mode

TRenderMode MakeRenderMode(TAlphaMode aAlphaMode, TPaperTexMode aPaperTexMode,
                           TPaperColorMode aPaperColorMode) {
    TRenderMode r;
    r.Assign(aAlphaMode, aPaperTexMode, aPaperColorMode);
    return r;
}

TRenderMode MakeRenderModeNoTex(TAlphaMode aAlphaMode, bool NoTex, TPaperColorMode aPaperColorMode) {
    return MakeRenderMode(aAlphaMode, NoTex ? ptNoPaperTex : ptFullPaperTex, aPaperColorMode);
}

TRenderMode MakeRenderModeNoPaper(TAlphaMode aAlphaMode, bool NoPaper) {
    return NoPaper ? MakeRenderMode(aAlphaMode, ptNoPaperTex, pcNoColor)
                   : MakeRenderMode(aAlphaMode, ptFullPaperTex, pcFullColor);
}

// ---- granulation

void TGranulationParam::Recompute(float g) {
    FMarkTexDeg = g;
    // The floor of 0.01 makes this flat for g up to 0.505: g = 0.2 gives 0.5 - 0.5 * 0.01 = 0.495.
    // Above that it falls linearly, so g = 0.8 gives 0.5 - 0.5 * 0.6 = 0.2 and g = 1 gives 0.
    FPale_Mod = 0.5f - 0.5f * std::max(0.01f, 2.0f * g - 1.0f);
}

void TGranulationParam::SetUserGranulation(float x) {
    FUserGranulation = x;
    Recompute(x);
}

void TGranulationParam::SetTexBias(float x) {
    FTexBias = x;
    Recompute(FUserGranulation);
}

void TGranulationParam::SetBlank_Mod(float aBlank_mod) {
    // Zero and negative input become 0.000001, so the stored value stays above zero.
    FBlank_Mod = std::max(0.000001f, aBlank_mod);
}

// ---- base colour

void TBaseColor::SetBaseColor(TColor c) {
    const TColor rgb = ColorToRGB(c);
    FBaseColorRaw =
        TVector4f(GetRValue(rgb) / 255.0f, GetGValue(rgb) / 255.0f, GetBValue(rgb) / 255.0f, 1.0f);
    // Pure white counts as blank; one channel at 254 is enough to make the colour show.
    FNotBlank = FBaseColorRaw.r < 1.0f || FBaseColorRaw.g < 1.0f || FBaseColorRaw.b < 1.0f;
}

// The stored colour shows when it is enabled, is not white, and the paper colour mode includes the
// base colour. The getters below substitute white otherwise, and FBaseColorRaw itself is kept.
bool TBaseColor::Shown() const {
    return FBaseColorEnabled && FNotBlank &&
           (RenderMode.PaperColorMode == pcFullColor || RenderMode.PaperColorMode == pcBaseColorOnly);
}

TVector4f TBaseColor::GetBaseColor() const {
    // The substitute has alpha 0 but white RGB, so GetBaseTColor, which drops alpha, yields white
    // for a hidden colour.
    return Shown() ? FBaseColorRaw : TVector4f(1.0f, 1.0f, 1.0f, 0.0f);
}

TColor TBaseColor::GetBaseTColor() const {
    const TVector4f c = GetBaseColor();
    // Clamping first keeps each channel within 0..255, so it cannot spill into its neighbour when
    // the bytes are joined. Red is the low byte: (1, 0.5, 0) gives 255, 128 and 0, packed as 255 +
    // 128 * 256 = 33023.
    auto byte = [](float x) { return static_cast<int32_t>(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16);
}

TVector4f TBaseColor::GetBaseColorForFinalComp(bool IsExport) const {
    if (Shown()) return FBaseColorRaw;
    // A hidden base colour turns transparent just for an export whose alpha mode is not amNoAlpha;
    // on screen, and in exports without alpha, the background is opaque white.
    const float a = (IsExport && RenderMode.AlphaMode != amNoAlpha) ? 0.0f : 1.0f;
    return TVector4f(1.0f, 1.0f, 1.0f, a);
}

// ---- artwork information

void TArtworkInfo::SetAlphaMode(TAlphaMode m) {
    FRenderMode.AlphaMode = m;
    // TBaseColor::Shown reads its own copy of the render mode, so each setter that changes
    // FRenderMode must refresh that copy.
    BaseColor.RenderMode = FRenderMode;
    if (OnAlphaModeChange) OnAlphaModeChange(nullptr);
}

void TArtworkInfo::SetPaperTexMode(TPaperTexMode m) {
    FRenderMode.PaperTexMode = m;
    BaseColor.RenderMode = FRenderMode;
    FGranulationParam.SetDisabled(m == ptNoPaperTex);
}

// Replaces all modes at once, and unlike SetAlphaMode does not call OnAlphaModeChange. Temporary
// modes pass through here, so they do not raise that notification either.
void TArtworkInfo::SetRenderMode(const TRenderMode& r) {
    FRenderMode = r;
    BaseColor.RenderMode = r;
    FGranulationParam.SetDisabled(r.PaperTexMode == ptNoPaperTex);
}

void TArtworkInfo::TempApplyRenderMode(const TRenderMode& aRenderMode) {
    // The bracket cannot nest: there is one saved mode, and a second call would overwrite it with
    // the temporary one, losing the mode to go back to.
    if (FAlreadyTempAppliedRenderMode) throw ERenderModeBracket("A temporary render mode is already applied");
    FSavedRenderMode = FRenderMode;
    SetRenderMode(aRenderMode);
    FAlreadyTempAppliedRenderMode = true;
}

void TArtworkInfo::TempApplyRenderMode(const TRenderMode& aRenderMode,
                                       const std::vector<float>& /*LayerAlphas*/) {
    TempApplyRenderMode(aRenderMode);
}

// Closes the bracket opened by TempApplyRenderMode, which must have run before, since that is
// where FSavedRenderMode is filled. Clearing the flag lets the next temporary mode be applied.
void TArtworkInfo::RestoreRenderMode() {
    FAlreadyTempAppliedRenderMode = false;
    SetRenderMode(FSavedRenderMode);
}

void TArtworkInfo::RecomputeHighLightMod() {
    // The highlight ramps up over the lower half of the texture degree and then stays full,
    // meeting without a jump at 0.5. With FNorminalHLDeg 0.8, a degree of 0.25 gives 0.25 * 2 *
    // 0.8 = 0.4, and 0.5 or more gives 0.8.
    FTextureHighLightMod =
        FRawTextureDegree < 0.5f ? FRawTextureDegree * 2.0f * FNorminalHLDeg : FNorminalHLDeg;
}

void TArtworkInfo::SetTextureDegree(float x) {
    // An unchanged degree returns before the recomputation, so OnTextureDegreeChange is not called
    // for it.
    if (x == FTextureDegree) return;
    FTextureDegree = x;
    // Input above 1 is taken as an index into a table of degrees, not as a degree: 2 gives 0.55,
    // 2.5 rounds to the even 2 and gives 0.55 too, and 3.5 rounds to 4, past the table, and gives
    // 1.05.
    if (x > 1.0f) {
        static constexpr float kLegacy[4] = {0.0f, 0.3f, 0.55f, 0.8f};
        const double index = std::nearbyint(static_cast<double>(x)); // halves to even
        FTextureDegree = index > 3.0 ? 1.05f : kLegacy[static_cast<int>(index)];
    }
    FRawTextureDegree = FTextureDegree;
    RecomputeHighLightMod();
    if (OnTextureDegreeChange) OnTextureDegreeChange(nullptr);
}

void TArtworkInfo::SetNorminalHLDeg(float x) {
    FNorminalHLDeg = x;
    RecomputeHighLightMod();
    if (OnTextureDegreeChange) OnTextureDegreeChange(nullptr);
}

// ---- the artwork information file

namespace {

constexpr const char* kMain = "Main";

// Builds the numbered keys of the INI section: Key("Ly", 2, "Wet") is "Ly2Wet". Saving and loading
// must pass the same prefix and suffix or the value is not found again.
std::string Key(const char* prefix, int32_t i, const char* suffix = "") {
    return std::string(prefix) + std::to_string(i) + suffix;
}

// Without a LayerCount callback the document is treated as having three layers, each with the
// defaults of TArtworkLayerValues if GetLayer is absent too.
int32_t LinkedLayerCount(const TArtworkInfoLinks& l) {
    return l.LayerCount ? l.LayerCount() : 3;
}

TArtworkLayerValues LinkedLayer(const TArtworkInfoLinks& l, int32_t i) {
    return l.GetLayer ? l.GetLayer(i) : TArtworkLayerValues{};
}

std::string DefaultLayerName(const TArtworkInfoLinks& l, int32_t i) {
    return l.DefaultLayerName ? l.DefaultLayerName(i) : "Layer " + std::to_string(i + 1);
}

// Restores the square-paper prompt when the quarter settings of a file have been applied.
class TPromptSuppressed {
public:
    // Remembers the flag as found instead of assuming it was on, so a caller that had already
    // switched it off finds it still off. The destructor puts it back even if a setter throws.
    explicit TPromptSuppressed(TQuarterModeMan& m) : FMan(m), FWas(m.AutoSetSquarePaper) {
        m.AutoSetSquarePaper = false;
    }
    ~TPromptSuppressed() { FMan.AutoSetSquarePaper = FWas; }
    TPromptSuppressed(const TPromptSuppressed&) = delete;
    TPromptSuppressed& operator=(const TPromptSuppressed&) = delete;

private:
    TQuarterModeMan& FMan;
    bool FWas;
};

// Turns a number from a file into an enum value, where count is one past the highest ordinal: with
// count 4, 0 to 3 are accepted, and 4 or -1 gives def. The cast is thus never made on a number
// outside the range.
template <class E> E Ordinal(int32_t v, int32_t count, E def) {
    return (v >= 0 && v < count) ? static_cast<E>(v) : def;
}

// Both limits are themselves allowed. The loaders call this before their first store, which is
// what lets the exception leave the caller's data as it was.
void CheckSide(const char* name, int32_t v) {
    const int32_t hi = TPaintSimDimensons::MaxTextureSize();
    if (v < TPaintSimDimensons::MinPaintMapSide || v > hi)
        throw EArtworkInfoError(
            "damaged artwork information: " + std::string(name) + " " + std::to_string(v) + " lies outside " +
            std::to_string(TPaintSimDimensons::MinPaintMapSide) + " .. " + std::to_string(hi));
}

} // namespace

bool SaveArtworkInfoToINIFile(const std::filesystem::path& FileName, int32_t ArtworkFileVersion,
                              const TArtworkInfo& Info, const TPaintSimDimensons& Dims,
                              const TArtworkInfoLinks& Links, std::string* error) {
    TIniFile ini;
    ini.SetFileName(FileName);
    // The encoding follows the version being written, not a fixed choice: below 12 the text goes
    // out as ANSI, from 12 on as UTF-8 with a byte-order mark.
    ini.Encoding = ArtworkFileVersion < 12 ? TTextEncoding::teANSI : TTextEncoding::teUTF8BOM;
    auto wb = [&ini](const std::string& key, bool v) { ini.WriteInteger(kMain, key, v ? 1 : 0); };
    auto wf = [&ini](const std::string& key, float v) { ini.WriteSingle(kMain, key, v); };
    auto wi = [&ini](const std::string& key, int64_t v) { ini.WriteInteger(kMain, key, v); };

    wi("FileVersion", ArtworkFileVersion);
    wi("Width", Dims.TargetPaintMapDim.Width);
    wi("Height", Dims.TargetPaintMapDim.Height);
    wi("LBMRatio", Dims.LBMRatio);
    wf("OutputScale", Dims.OutputScale);
    wi("DryMaskRatio", Dims.DryMaskRatio);
    wi("Mode", Info.SystemMode);
    for (int i = 0; i < 3; ++i)
        wf(Key("LayerBlend", i), Info.LayerBlend[size_t(i)]);
    const int32_t count = LinkedLayerCount(Links);
    // The layers are fetched once into this list, since three separate loops below write from it;
    // all keys of a layer then come from the same snapshot.
    std::vector<TArtworkLayerValues> layers;
    for (int32_t i = 0; i < count; ++i)
        layers.push_back(LinkedLayer(Links, i));
    wi("LayerCount", count);
    for (int32_t i = 0; i < count; ++i) {
        wi(Key("LayerColor", i), layers[size_t(i)].Color);
        wf(Key("LayerAlpha", i), layers[size_t(i)].Alpha);
    }
    wi("BaseColor", Info.BaseColor.GetBaseTColor());
    wb("BaseColorEnabled", Info.BaseColor.FBaseColorEnabled);
    const TArtworkLayerValues active = Links.GetActiveLayer ? Links.GetActiveLayer() : TArtworkLayerValues{};
    wb("ActWet", active.Wet);
    wb("ActDry", active.Dry);
    for (int32_t i = 0; i < count; ++i) {
        wb(Key("Ly", i, "Wet"), layers[size_t(i)].Wet);
        wb(Key("Ly", i, "Dry"), layers[size_t(i)].Dry);
    }
    const TGranulationParam& g = Info.GranulationParam();
    wf("Granulation", g.FUserGranulation);
    wf("EdgeDarkening", Info.EdgeDarkening);
    wf("EdgeRoughness", Info.EdgeRoughness);
    wf("TextureDegree", Info.TextureDegree());
    wi("PaperTint", Info.GetPaperTint());
    wi("DataFormat", Info.DataFormat);
    ini.WriteString(kMain, "PaperProfile", Info.PaperProfileName);
    const TBigReference& b = Info.BigReference;
    ini.WriteString(kMain, "BigRefFile", b.Filename);
    wf("BigRefPosX", b.Position.x);
    wf("BigRefPosY", b.Position.y);
    wf("BigRefScale", b.Scale);
    wf("BigRefAlpha", b.Alpha);
    wf("BigRefLightbox", b.Lightbox);
    wf("PaperDryTouch", Info.PaperDryTouchRemap());
    wi("ArtworkAlphaMode", Links.ArtworkAlphaMode ? Links.ArtworkAlphaMode() : laPreMultipliedRGBA);
    wf("GranulationBias", g.FTexBias);
    wb("GranulationPerLayer", g.FPerLayer);
    const TOverlayUnderlayValues o =
        Links.OverlayUnderlay ? Links.OverlayUnderlay() : TOverlayUnderlayValues{};
    wi("OverlayLightBoxLevel", o.OverlayLightBoxLevel);
    wi("OverlayBlendMode", o.OverlayBlendMode);
    // The key says Vexel while the field says Voxel. The loader looks for this exact spelling, so
    // changing it on one side would make the stored value fall back to its default.
    wb("UnderlayVexelMode", o.UnderlayVoxelMode);
    wf("OverlayAlpha", o.OverlayAlpha);
    wb("OverlayVisible", o.OverlayVisible);
    wf("UnderlayAlpha", o.UnderlayAlpha);
    wb("UnderlayVisible", o.UnderlayVisible);
    wi("QuarterMode", Info.QuarterModeMan.QuarterMode());
    wb("QuarterModeEnabled", Info.QuarterModeMan.Enabled());
    for (int32_t i = 0; i < count; ++i) {
        ini.WriteString(kMain, Key("LayerName_", i), layers[size_t(i)].Name);
        // The same number is also written as LayerAlpha, but the INI loader takes a layer's
        // opacity from this key.
        wf(Key("LayerOpacity_", i), layers[size_t(i)].Alpha);
        wb(Key("LayerVisible_", i), layers[size_t(i)].Visible);
    }
    if (ini.UpdateFile()) return true;
    // The error text is filled just on failure, and just when the caller passed a string for it.
    if (error) *error = ini.LastError();
    return false;
}

// Returns false when the path is not a regular file, or when asking about it fails, because the
// error_code overload does not throw. A file that exists but cannot be read or holds refused
// values raises EArtworkInfoError instead.
bool LoadArtworkInfoFromINIFile(const std::filesystem::path& FileName, TPaintSimDimensons& Dims,
                                TArtworkInfo& Info, int32_t& ReadVersion, const TArtworkInfoLinks& Links) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FileName, ec)) return false;
    // The reader takes UTF-8 with or without byte-order mark and reads what is not UTF-8 as CP1252.
    const TIniFile ini(FileName);
    if (ini.LoadFailed())
        throw EArtworkInfoError("damaged artwork information: " + FileName.string() + " cannot be read");
    LoadArtworkInfoFromINI(ini, Dims, Info, ReadVersion, Links);
    return true;
}

void LoadArtworkInfoFromINI(const TIniFile& ini, TPaintSimDimensons& Dims, TArtworkInfo& Info,
                            int32_t& ReadVersion, const TArtworkInfoLinks& Links) {
    auto ri = [&ini](const std::string& key, int32_t def) { return ini.ReadInteger(kMain, key, def); };
    auto rf = [&ini](const std::string& key, float def) {
        const double v = ini.ReadFloat(kMain, key, def);
        // A NaN or infinite number in the file is replaced by the key's default, so it cannot
        // reach the settings.
        return std::isfinite(v) ? static_cast<float>(v) : def;
    };
    auto rb = [&ini](const std::string& key, bool def) { return ini.ReadBool(kMain, key, def); };

    // Everything that can refuse the file is read and checked before anything is stored.
    const int32_t version = ri("FileVersion", 0);
    const int32_t width = ri("Width", 256), height = ri("Height", 256);
    CheckSide("Width", width);
    CheckSide("Height", height);
    // Files below version 14 are read as having three layers whatever they contain. From 14 on a
    // missing count gives -1, meaning that the present layers are kept; 0, -2 and other values
    // below 1 are refused.
    int32_t fileCount = version < 14 ? 3 : ri("LayerCount", -1);
    if (fileCount < 1 && fileCount != -1)
        throw EArtworkInfoError("damaged artwork information: layer count " + std::to_string(fileCount));

    // 3, 4: version and sizes (applied later by the artwork file reader).
    ReadVersion = version;
    Info.ArtworkFileVersion = version;
    Dims.TargetPaintMapDim = TDim2D{width, height};
    Dims.LBMRatio = ri("LBMRatio", 1);
    Dims.OutputScale = rf("OutputScale", 4.0f);
    Dims.DryMaskRatio = ri("DryMaskRatio", 4);
    Dims.DryMaskSRRatio = ri("SRRatio", 4);

    // 5: layer count.
    const int32_t present = LinkedLayerCount(Links);
    if (fileCount != -1 && fileCount != present && Links.SetLayerCount) Links.SetLayerCount(fileCount);
    // The count is asked for again after the change, because the loops below index real layers. If
    // the file says 5 but no SetLayerCount callback exists, a document of three layers still reads
    // just layers 0 to 2.
    const int32_t count = fileCount == -1 ? present : LinkedLayerCount(Links);

    // 6: base colour, layer blend.
    Info.BaseColor.SetBaseColor(ri("BaseColor", clWhite));
    Info.BaseColor.SetBaseColorEnabled(rb("BaseColorEnabled", true));
    Info.LayerBlend = {rf("LayerBlend0", 0.5f), rf("LayerBlend1", 0.0f), rf("LayerBlend2", 0.0f)};

    // 7: system mode and layer colours.
    if (version >= 4) {
        Info.SystemMode = ri("Mode", -1);
        // A missing Mode reads as -1, and the LiteMode switch then decides. Files below version 4
        // use that switch directly, and carry one DepositColor, which goes to layer 0.
        if (Info.SystemMode == -1) Info.SetLiteMode(rb("LiteMode", false));
        if (Links.SetLayerColor)
            for (int32_t i = 0; i < count; ++i)
                Links.SetLayerColor(i, ri(Key("LayerColor", i), 0));
    } else {
        Info.SetLiteMode(rb("LiteMode", false));
        if (Links.SetLayerColor && count > 0) Links.SetLayerColor(0, ri("DepositColor", 0));
    }

    // 8, 9: data format, paper profile, content flags.
    Info.DataFormat = ri("DataFormat", 0);
    Info.PaperProfileName = ini.ReadString(kMain, "PaperProfile", "");
    if (Links.SetActiveLayerContent) Links.SetActiveLayerContent(rb("ActWet", true), rb("ActDry", true));
    if (Links.SetLayerContent)
        for (int32_t i = 0; i < count; ++i)
            Links.SetLayerContent(i, rb(Key("Ly", i, "Wet"), true), rb(Key("Ly", i, "Dry"), true));

    // 10, 11: paper, big reference, dry touch.
    TGranulationParam& g = Info.GranulationParam();
    // No default is applied when the version is too low: a version 5 file leaves these fields as
    // Info already had them. The groups for versions 11 and 16 behave the same way.
    if (version >= 6) {
        g.SetUserGranulation(rf("Granulation", 0.2f));
        Info.EdgeDarkening = rf("EdgeDarkening", 0.5f);
        Info.EdgeRoughness = rf("EdgeRoughness", 0.5f);
        Info.SetTextureDegree(rf("TextureDegree", 0.5f));
        Info.SetPaperTint(ri("PaperTint", clWhite));
    }
    if (version >= 11) {
        TBigReference& b = Info.BigReference;
        b.Filename = ini.ReadString(kMain, "BigRefFile", "");
        b.Position = TVector2f(rf("BigRefPosX", 0.0f), rf("BigRefPosY", 0.0f));
        b.Scale = rf("BigRefScale", 1.0f);
        b.Alpha = rf("BigRefAlpha", 1.0f);
        b.Lightbox = rf("BigRefLightbox", 5.0f);
    }
    if (version >= 16) Info.SetPaperDryTouchRemap(rf("PaperDryTouch", 1.0f));

    // 12: artwork alpha mode.
    if (version < 20) {
        // Files below version 20 do not have their alpha mode read; they are set to
        // laAlphaFromRGB, and the host is then told to make its old RGB content compatible.
        if (Links.SetArtworkAlphaMode) Links.SetArtworkAlphaMode(laAlphaFromRGB);
        if (Links.MakeOldRGBCompatible) Links.MakeOldRGBCompatible();
    } else if (Links.SetArtworkAlphaMode) {
        Links.SetArtworkAlphaMode(Ordinal(ri("ArtworkAlphaMode", 1), 4, laPreMultipliedRGBA));
    }

    // 13, 14: granulation bias and per-layer switch.
    g.SetTexBias(version < 23 ? 0.2f : rf("GranulationBias", 0.5f));
    g.SetPerLayer(version >= 24 && rb("GranulationPerLayer", false));
    if (Links.SetGranulationPerLayerSwitch) Links.SetGranulationPerLayerSwitch(g.FPerLayer);

    // 15, 16: overlay and underlay controls.
    TOverlayUnderlayValues o = Links.OverlayUnderlay ? Links.OverlayUnderlay() : TOverlayUnderlayValues{};
    if (version >= 25) o.OverlayLightBoxLevel = ri("OverlayLightBoxLevel", -1);
    if (version >= 26) {
        o.OverlayBlendMode = ri("OverlayBlendMode", 0);
        o.UnderlayVoxelMode = rb("UnderlayVexelMode", true);
    }
    if (version >= 28) {
        o.OverlayAlpha = rf("OverlayAlpha", 1.0f);
        o.OverlayVisible = rb("OverlayVisible", true);
        o.UnderlayAlpha = rf("UnderlayAlpha", 1.0f);
        o.UnderlayVisible = rb("UnderlayVisible", true);
    }
    if (Links.SetOverlayUnderlay) Links.SetOverlayUnderlay(o);
    if (Links.DebugMode && Links.DebugMode() && Links.ConsoleDisplay) {
        // Asks the host again after the store, so the line shows the level it now reports, which
        // need not be the number in the file.
        const TOverlayUnderlayValues now = Links.OverlayUnderlay ? Links.OverlayUnderlay() : o;
        Links.ConsoleDisplay("Read OverlayLightBoxLevel " + std::to_string(now.OverlayLightBoxLevel));
    }

    // 17: quarter mode, without the square-paper prompt.
    {
        // The object must outlive both setters, and the enclosing block ends its life right after
        // them, so the prompt is suppressed for these two calls alone.
        TPromptSuppressed quiet(Info.QuarterModeMan);
        Info.QuarterModeMan.SetQuarterMode(Ordinal(ri("QuarterMode", 0), 3, qmFlips));
        Info.QuarterModeMan.SetEnabled(rb("QuarterModeEnabled", false));
    }

    // 18: per layer name, opacity, visibility.
    if (Links.SetLayerNameAlphaVisible)
        for (int32_t i = 0; i < count; ++i)
            Links.SetLayerNameAlphaVisible(
                i, ini.ReadString(kMain, Key("LayerName_", i), DefaultLayerName(Links, i)),
                rf(Key("LayerOpacity_", i), 1.0f), rb(Key("LayerVisible_", i), true));
}

bool LoadArtworkInfoFromTextFile(const std::filesystem::path& FileName, TPaintSimDimensons& Dims,
                                 TArtworkInfo& Info, int32_t& Version) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FileName, ec)) return false;
    std::string err;
    const std::optional<std::string> bytes = ReadFileBytes(FileName, &err);
    if (!bytes) throw EArtworkInfoError("damaged artwork information: " + err);
    LoadArtworkInfoFromText(*bytes, Dims, Info, Version);
    return true;
}

void LoadArtworkInfoFromText(const std::string& bytes, TPaintSimDimensons& Dims, TArtworkInfo& Info,
                             int32_t& Version) {
    std::vector<std::vector<double>> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<double> numbers;
        for (std::string w; words >> w;) {
            double v;
            // The first word that is not a finite number ends the line, so trailing text is
            // harmless: "1024 768 paper" yields 1024 and 768.
            if (!TIniFile::TextToFloat(w, v) || !std::isfinite(v)) break;
            numbers.push_back(v);
        }
        // Lines without numbers are stored as empty lists, because dropping them would shift the
        // position of each later value.
        lines.push_back(std::move(numbers));
    }
    // Line n's k-th number, when present.
    auto num = [&lines](size_t n, size_t k, auto& out) {
        using T = std::remove_reference_t<decltype(out)>;
        if (n >= lines.size() || k >= lines[n].size()) return;
        const double v = lines[n][k];
        // Integers are cut towards zero and limited to the 32-bit range before the cast, which
        // would be undefined for a larger number: 512.9 becomes 512 and 1e12 becomes 2147483647.
        if constexpr (std::is_integral_v<T>)
            out = static_cast<T>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
        else
            out = static_cast<T>(v);
    };
    TDim2D dim = Dims.TargetPaintMapDim;
    num(1, 0, dim.Width);
    num(1, 1, dim.Height);
    CheckSide("Width", dim.Width);
    CheckSide("Height", dim.Height);

    int32_t version = Info.ArtworkFileVersion;
    num(0, 0, version);
    Version = version;
    Info.ArtworkFileVersion = version;
    Dims.TargetPaintMapDim = dim;
    num(2, 0, Dims.LBMRatio);
    num(3, 0, Dims.OutputScale);
    num(4, 0, Dims.DryMaskRatio);
    // Exactly 1 selects lite mode and any other number full mode; an empty or missing line keeps
    // the current mode.
    if (lines.size() > 5 && !lines[5].empty()) Info.SystemMode = lines[5][0] == 1.0 ? smLite : smFull;
    num(6, 0, Info.LayerBlend[0]);
    // This form supplies two blend values, so LayerBlend[2] stays as it was.
    num(7, 0, Info.LayerBlend[1]);
    Info.DataFormat = 0;
}

} // namespace lw
