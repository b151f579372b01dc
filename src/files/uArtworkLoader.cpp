// Loading the artwork package and converting older data versions (uArtworkFiles.h).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "GLMatLibPingPong.h"
#include "uArtworkFiles.h"
#include "uAtomicFile.h"
#include "uConsole.h"
#include "uFileIO.h"
#include "uFormatConverterOps.h"
#include "uGLContext.h"
#include "uGLMaterial.h"
#include "uGLTexture.h"
#include "uImageImporter.h"
#include "uIniFile.h"
#include "uIniFileIO.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uProgress.h"
#include "uSaveStaging.h"
#include "uSettingsModel.h"
#include "uSimDataMan.h"
#include "uTextureFiles.h"
#include "uTextureImages.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uUtilsFiles.h"
#include "uZipManager.h"
#include "uZlibMultiple.h"

namespace lw {

namespace fs = std::filesystem;

fs::path MakeFreshTempFolder(const std::string& prefix); // uArtworkPackage.cpp

TArtworkConversions ArtworkConversions;
std::function<void(int32_t, int32_t)> OnArtworkDataVersionEvent;

namespace {

void Log(const std::string& text, uint8_t color = 0) {
    if (Console) Console->Display(text, color);
}

long long MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
        .count();
}

TGLContext* Context() {
    TGLContext* ctx = FileIOManager.GetRenderingContext();
    if (!ctx && TexOp) ctx = TexOp->RenderingContext();
    return ctx;
}

std::string S(const fs::path& p) {
    return p.string();
}

// The name a package folder is known by ("Picture" of "/art/Picture/").
std::string FolderName(const fs::path& p) {
    return S(p.filename().empty() ? p.parent_path().filename() : p.filename());
}

// Deletes a folder of our own when it goes out of scope.
struct TTempFolder {
    fs::path Path;
    ~TTempFolder() {
        if (!Path.empty()) DeleteFolder(Path);
    }
};

// A load's messages name the artwork, never the temporary copy it is read from: a path inside it
// keeps only its part below the copy ("Ly01/Ly0PaintMap.raw"), the copy itself becomes the artwork's
// name, and every refusal names the artwork file (artworkFile: "Picture.qaw" or the package folder's
// name). A user's abort goes on as it is.
std::string WithoutTempPath(std::string text, const fs::path& temp, const std::string& shownAs) {
    const std::pair<std::string, std::string> replacements[] = {{S(temp) + "/", ""}, {S(temp), shownAs}};
    for (const auto& [from, to] : replacements)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

template <class F>
void LoadFromTempCopy(const fs::path& temp, const std::string& shownAs, const std::string& artworkFile,
                      F&& load) {
    try {
        load();
    } catch (const EUserAbort&) {
        throw;
    } catch (const EArtworkFileError& e) {
        throw EArtworkFileError(artworkFile, WithoutTempPath(e.Reason, temp, shownAs), e.Damaged);
    } catch (const std::exception& e) {
        if (std::string(e.what()).find(S(temp)) == std::string::npos) throw;
        throw EArtworkFileError(artworkFile, WithoutTempPath(e.what(), temp, shownAs), true);
    }
}

struct TSwitchScope {
    bool Strips = TextureImageStripsMode, Float = TextureImageForceFloat;
    ~TSwitchScope() {
        TextureImageStripsMode = Strips;
        TextureImageForceFloat = Float;
    }
};

struct TBusyScope {
    bool Was = FileIOManager.IsBusy();
    TBusyScope() { FileIOManager.SetIsBusy(true); }
    ~TBusyScope() { FileIOManager.SetIsBusy(Was); }
};

// ---- checks before anything changes

// What the scratch read of the artwork information gives.
struct TPackageInfo {
    int32_t Version = -1;
    TPaintSimDimensons Dims;
    int32_t LayerCount = -1; // -1: the file keeps the present count
    bool FullMode = true;
    int32_t DataFormat = 1; // 0: every texture file holds 32-bit floats
    // The information file as the checks read it: the load takes its values from these bytes and
    // never reads the file again.
    std::string InfoBytes;
    bool InfoIsIni = true;
};

constexpr int64_t kMaxInfoEntryBytes = int64_t(1) << 20;

// The artwork information from the bytes the checks read, into info (and through links).
void ParseInfo(const TPackageInfo& p, TPaintSimDimensons& dims, TArtworkInfo& info, int32_t& version,
               const TArtworkInfoLinks& links) {
    try {
        if (p.InfoIsIni) {
            TIniFile ini;
            ini.SetText(p.InfoBytes);
            LoadArtworkInfoFromINI(ini, dims, info, version, links);
        } else {
            LoadArtworkInfoFromText(p.InfoBytes, dims, info, version);
        }
    } catch (const EArtworkInfoError& e) {
        throw EArtworkFileError(e.what());
    }
}

TPackageInfo ReadScratchInfo(const fs::path& folder, const TPaper& paper) {
    TPackageInfo r;
    r.Dims = paper.PaintSimDimensons;
    bool read = false;
    for (const char* name : {"ArtworkInfoUTF8.ini", "ArtworkInfo.ini", "ArtworkInfo.txt"}) {
        const fs::path file = folder / name;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        const auto size = fs::file_size(file, ec);
        if (ec || static_cast<int64_t>(size) > kMaxInfoEntryBytes)
            throw EArtworkFileError(std::string("damaged artwork information: ") + name + " is too large");
        std::string err;
        std::optional<std::string> bytes = ReadFileBytes(file, &err);
        if (!bytes) throw EArtworkFileError(std::string("damaged artwork information: ") + name + ": " + err);
        r.InfoBytes = std::move(*bytes);
        r.InfoIsIni = std::string(name) != "ArtworkInfo.txt";
        read = true;
        break;
    }
    if (!read) throw EArtworkFileError("Error reading ArtworkInfo.ini");
    TArtworkInfo scratch;
    ParseInfo(r, r.Dims, scratch, r.Version, TArtworkInfoLinks{});
    if (r.Version < 1 || r.Version > kArtworkFileVersion)
        throw EArtworkFileError("unknown file version " + std::to_string(r.Version));
    if (r.Dims.LBMRatio < 1 || r.Dims.LBMRatio > 16 || r.Dims.DryMaskRatio < 1 || r.Dims.DryMaskRatio > 16 ||
        r.Dims.DryMaskSRRatio < 1 || r.Dims.DryMaskSRRatio > 16)
        throw EArtworkFileError("damaged artwork information: ratios out of range");
    if (r.InfoIsIni) {
        TIniFile ini;
        ini.SetText(r.InfoBytes);
        r.LayerCount = r.Version < 14 ? 3 : ini.ReadInteger("Main", "LayerCount", -1);
        if (r.LayerCount > 64) throw EArtworkFileError("damaged artwork information: layer count");
    } else {
        r.LayerCount = 3;
    }
    r.FullMode = scratch.IsFullMode();
    r.DataFormat = scratch.DataFormat;
    return r;
}

// What a texture file must hold to load: its size (exactly, or the other size when AltWidth is set,
// or any within the largest side when Width is 0) and the bytes of one channel (any of 1, 2 and 4
// when 0); tiles need sides divisible by 4.
struct TTextureDemand {
    int32_t Width = 0, Height = 0;
    int32_t AltWidth = 0, AltHeight = 0;
    int32_t ChannelBytes = 0;
    bool Tiles = false;
};

// The 8-byte header of texture file `name` and the file's whole size against what the load demands.
void CheckTextureHeader(const std::string& name, const std::string& head, uintmax_t size,
                        const TTextureDemand& demand) {
    if (head.size() < 8 || size < 8) throw EArtworkFileError("texture file " + name + " is too short");
    const auto* h = reinterpret_cast<const unsigned char*>(head.data());
    auto le = [h](int k) {
        return static_cast<int32_t>(uint32_t(h[k]) | uint32_t(h[k + 1]) << 8 | uint32_t(h[k + 2]) << 16 |
                                    uint32_t(h[k + 3]) << 24);
    };
    const int32_t w = le(0), ht = le(4);
    const bool sizeOk = demand.Width > 0
                            ? (w == demand.Width && ht == demand.Height) ||
                                  (demand.AltWidth > 0 && w == demand.AltWidth && ht == demand.AltHeight)
                            : (w >= 1 && ht >= 1 && w <= 16384 && ht <= 16384);
    if (!sizeOk)
        throw EArtworkFileError("texture file " + name + " has the wrong size " + std::to_string(w) + " x " +
                                std::to_string(ht));
    if (demand.Tiles && (w % 4 != 0 || ht % 4 != 0))
        throw EArtworkFileError("texture file " + name + " is stored in tiles but its size " +
                                std::to_string(w) + " x " + std::to_string(ht) + " is not divisible by 4");
    const uintmax_t texels = uintmax_t(w) * uintmax_t(ht) * 4;
    const bool payloadOk = demand.ChannelBytes > 0
                               ? size == 8 + texels * uintmax_t(demand.ChannelBytes)
                               : (size == 8 + texels || size == 8 + texels * 2 || size == 8 + texels * 4);
    if (!payloadOk)
        throw EArtworkFileError("texture file " + name + " is damaged (" + std::to_string(size) +
                                " bytes for " + std::to_string(w) + " x " + std::to_string(ht) +
                                (demand.ChannelBytes > 0
                                     ? ", " + std::to_string(demand.ChannelBytes) + " bytes a channel"
                                     : std::string()) +
                                ")");
}

// Checks the texture file against exactly what the load will demand: the .raw of a package whose
// containers were unpacked, or (a package just written, left as it is) the .raw inside its .z. The
// file is named by its place in the package folder ("Ly01/Ly0PaintMap.raw").
void CheckTextureFile(const fs::path& folder, const fs::path& noExt, const TTextureDemand& demand,
                      bool required) {
    std::error_code ec;
    const fs::path z = S(noExt) + ".z", raw = S(noExt) + ".raw";
    const std::string rawName = raw.lexically_relative(folder).generic_string();
    if (fs::exists(z, ec)) {
        try {
            const TZlibEntryInfo e = TextureContainerEntry(z);
            CheckTextureHeader(rawName, ReadEntryStart(z, e, 8), uintmax_t(e.Size), demand);
        } catch (const EZlibMultipleError& e) {
            throw EArtworkFileError(e.what());
        }
        return;
    }
    if (!fs::exists(raw, ec)) {
        if (!required) return;
        if (fs::exists(S(noExt) + ".bmp", ec)) {
            Log("Couldn't find file " + S(noExt) + ".z or .raw");
            return;
        }
        throw EArtworkFileError("missing texture file " + noExt.lexically_relative(folder).generic_string());
    }
    const uintmax_t size = fs::file_size(raw, ec);
    std::ifstream in(raw, std::ios::binary);
    std::string head(8, '\0');
    if (ec || size < 8 || !in.read(head.data(), 8))
        throw EArtworkFileError("texture file " + rawName + " is too short");
    CheckTextureHeader(rawName, head, size, demand);
}

// The size a layer texture takes on paper of these dimensions.
TDim2D LayerTextureDim(const TPaintSimDimensons& d, const std::string& name) {
    if (name == LyFlowMap || name == LyPaintMap) return d.GetPaintMapDim();
    return d.GetDryMaskDim();
}

// A flow map may also be stored at the lattice size: the form that kept the wet mask per lattice
// texel (the load up-samples it).
bool IsLatticeFlowMapDim(const TPaintSimDimensons& d, const std::string& name, TDim2D dim) {
    return name == LyFlowMap && dim == d.GetLBMDim() && dim != d.GetPaintMapDim();
}

const char* const kLayerTextureNames[] = {LyPaintMap, LyFlowMap, LyDryMaskMap, LyDryPaintMap};

// What the load demands of layer texture `name` (version 14 on: the layer form).
TTextureDemand LayerDemand(const TPackageInfo& info, TCustomPaintLayer& present, const std::string& name,
                           bool topLayerOnly) {
    const TDim2D dim = LayerTextureDim(info.Dims, name);
    const bool forceFloat = info.DataFormat == 0 && !topLayerOnly;
    const TGLTexture* t = present.BufferTex(name);
    TTextureDemand d;
    d.Width = dim.Width;
    d.Height = dim.Height;
    if (name == LyFlowMap) {
        const TDim2D lattice = info.Dims.GetLBMDim();
        d.AltWidth = lattice.Width;
        d.AltHeight = lattice.Height;
    }
    d.ChannelBytes = forceFloat ? 4 : (t ? TexelTypeChannelBytes(TexelTypeOf(t->Format())) : 0);
    d.Tiles = info.Version <= 15 && info.Version >= 7 && IsDryTextureName(name);
    return d;
}

TTextureDemand ExtraImageDemand(const std::function<TGLTexture*()>& target) {
    TTextureDemand d;
    if (TGLTexture* t = target ? target() : nullptr)
        d.ChannelBytes = TexelTypeChannelBytes(TexelTypeOf(t->Format()));
    return d;
}

// Checks every texture file the load will read.
void CheckPackageTextures(const fs::path& folder, const TPackageInfo& info, TPaper& paper,
                          bool topLayerOnly) {
    const int32_t count = info.LayerCount == -1 ? paper.LayerManager->Count() : info.LayerCount;
    const int32_t v = info.Version;
    if (v >= 14) {
        TCustomPaintLayer& present = paper.LayerManager->Layer(0);
        for (int32_t i = 0; i < (topLayerOnly ? 1 : count); ++i)
            for (const char* n : kLayerTextureNames)
                CheckTextureFile(folder, folder / TCustomPaintLayer::GetFolderName(i) / n,
                                 LayerDemand(info, present, n, topLayerOnly), true);
    } else {
        // Older layouts: whatever texture files are there must check out.
        std::error_code ec;
        TTextureDemand any;
        any.ChannelBytes = info.DataFormat == 0 && !topLayerOnly ? 4 : 0;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path p = it->path();
            if (p.extension() == ".raw" && p.stem() != "Underlay" && p.stem() != "Overlay")
                CheckTextureFile(folder, p.parent_path() / p.stem(), any, false);
        }
        // The active layer's dry mask at the root, at the size the information gives the paper: the
        // paper is made that large before the load, so a package without it (the information
        // alone, asking for 4096 x 4096) would cost gigabytes for nothing it holds.
        TTextureDemand dry = any;
        const TDim2D dd = info.Dims.GetDryMaskDim();
        dry.Width = dd.Width;
        dry.Height = dd.Height;
        CheckTextureFile(folder, folder / "DryMaskMap", dry, true);
    }
    if (!topLayerOnly) {
        CheckTextureFile(folder, folder / "Underlay", ExtraImageDemand(ArtworkFileHost.UnderlayTarget),
                         false);
        CheckTextureFile(folder, folder / "Overlay", ExtraImageDemand(ArtworkFileHost.OverlayTarget), false);
    }
}

bool IsInfoEntry(const std::string& rel) {
    return rel == "ArtworkInfoUTF8.ini" || rel == "ArtworkInfo.ini" || rel == "ArtworkInfo.txt";
}

// What each entry of a package with this information may hold, and all of them together: a layer
// texture its size at four bytes a channel, a packed texture a little more, the underlay and
// overlay a large picture, anything else a megabyte.
TUnpackLimits PackageLimits(const TPackageInfo& info) {
    const TPaintSimDimensons d = info.Dims;
    auto pixels = [](TDim2D s) { return int64_t(std::max(0, s.Width)) * std::max(0, s.Height); };
    const int64_t maxPx =
        std::max({pixels(d.GetPaintMapDim()), pixels(d.GetLBMDim()), pixels(d.GetDryMaskDim())});
    const int64_t layers = std::max<int64_t>(info.LayerCount, 3);
    // An underlay or overlay is a picture shown over the paper: RGBA of up to 16 times the paper's
    // texels, or 4096 x 4096.
    const int64_t extraBytes = 8 + 4 * std::max<int64_t>(16 * maxPx, int64_t(4096) * 4096);
    auto texture = [d, maxPx](const std::string& stem) {
        int64_t px = maxPx;
        if (stem == LyPaintMap || stem == LyFlowMap || stem == LyDryMaskMap || stem == LyDryPaintMap) {
            const TDim2D s = LayerTextureDim(d, stem);
            px = int64_t(s.Width) * s.Height;
        }
        return 8 + px * 16;
    };
    TUnpackLimits l;
    l.MaxSize = [texture, extraBytes](const std::string& rel) -> int64_t {
        if (IsInfoEntry(rel)) return kMaxInfoEntryBytes;
        const fs::path p(rel);
        const std::string stem = p.stem().string(), ext = p.extension().string();
        const bool extra = p.parent_path().empty() && (stem == "Underlay" || stem == "Overlay");
        const int64_t raw = extra ? extraBytes : texture(stem);
        if (ext == ".raw") return raw;
        if (ext == ".z") return raw + raw / 64 + 4096;
        return kMaxInfoEntryBytes;
    };
    // Every layer's four textures and the older layouts' dozen at the root, two pictures, the
    // information and a few small files.
    l.Total = (layers * 4 + 12) * (8 + maxPx * 16) + 2 * extraBytes + 8 * kMaxInfoEntryBytes;
    return l;
}

// Unpacks every texture container of the package once, before any texture is checked, each into
// its own <name>.raw beside it; the container goes. A container that holds anything else (another
// texture, the artwork information, a file in another folder) or more than its texture may hold
// refuses the package.
void UnpackTextureContainers(const fs::path& folder, const TPackageInfo& info) {
    const TUnpackLimits limits = PackageLimits(info);
    std::vector<fs::path> containers;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".z" && it->is_regular_file(ec)) containers.push_back(it->path());
    if (ec) throw EArtworkFileError("cannot read the unpacked package: " + ec.message(), false);
    std::sort(containers.begin(), containers.end());
    for (const fs::path& z : containers) {
        const fs::path rel = z.lexically_relative(folder);
        const fs::path rawRel = rel.parent_path() / (rel.stem().string() + ".raw");
        try {
            DecompressTextureFile(z, z.parent_path(), limits.MaxSize(rawRel.generic_string()));
        } catch (const EWriteError& e) {
            throw EArtworkFileError(WriteFailureText(e.Errno, e.Target), false);
        } catch (const EZlibMultipleError& e) {
            // Named by its place in the package ("Ly01/Ly0PaintMap.z holds ...").
            const std::string why = e.what();
            const std::string own = S(z.filename());
            throw EArtworkFileError(!rel.parent_path().empty() && why.rfind(own, 0) == 0
                                        ? rel.parent_path().generic_string() + "/" + why
                                        : why);
        }
        if (!fs::remove(z, ec))
            throw EArtworkFileError("cannot remove " + S(rel) + ": " + ec.message(), false);
    }
}

// Reads the information, then (a package to load) unpacks the texture containers, then checks
// every texture file the load will read. A package just written is checked as it stands.
TPackageInfo CheckPackage(const fs::path& folder, TPaper& paper, bool topLayerOnly, bool unpackContainers) {
    const TPackageInfo info = ReadScratchInfo(folder, paper);
    if (topLayerOnly && info.Dims.IsDifferent(paper.PaintSimDimensons))
        throw EArtworkFileError("Dimensions needs to be the same as current artwork's. Import aborted.",
                                false);
    if (unpackContainers) UnpackTextureContainers(folder, info);
    CheckPackageTextures(folder, info, paper, topLayerOnly);
    return info;
}

} // namespace

// What a save wrote is checked as a load would check it before it replaces the old file.
void CheckWrittenPackage(const fs::path& folder, TPaper& paper) {
    try {
        CheckPackage(folder, paper, false, false);
    } catch (const EArtworkFileError& e) {
        throw EFileError("the written package does not check out: " + e.Reason);
    }
}

namespace {

// ---- the package read into textures of its own

// Every texture file the load reads, uploaded into textures of the scratch library before anything
// of the painting changes; the load then copies them into the painting. Version 14 on: each layer's
// four textures. Older layouts: every file of the active layer's sets and of the old layer form,
// by path.
struct TScratchPackage {
    TPackageInfo Info;
    TGLMaterialLibrary Lib{"MLScratchLoad"};
    std::vector<std::array<TGLTexture*, 4>> Layers; // kLayerTextureNames order; nullptr: no file
    std::map<std::string, TGLTexture*> OldForm;     // file path without extension -> its texels

    TGLTexture* OldFile(const fs::path& noExt) const {
        const auto it = OldForm.find(S(noExt));
        return it == OldForm.end() ? nullptr : it->second;
    }
};

void LoadScratchTexture(TGLTexture& t, const fs::path& file, bool inParts, bool sizeFromFile) {
    try {
        if (TryLoadTextureFromRawFile(t, S(file), Context(), inParts, sizeFromFile) != tlSuc)
            throw EArtworkFileError("texture file " + S(file) + " holds no texels");
    } catch (const EArtworkFileError&) {
        throw;
    } catch (const std::exception& e) {
        throw EArtworkFileError(S(file) + ": " + e.what());
    }
}

// The underlay and overlay must load too; they are read again into their images on the way.
void PrepareExtraImages(TScratchPackage& p, const fs::path& folder, bool topLayerOnly,
                        const std::function<void(const std::string&)>& step) {
    if (topLayerOnly) return;
    TextureImageForceFloat = false;
    for (const char* n : {"Overlay", "Underlay"}) {
        if (!TextureFileExists(S(folder / n))) continue;
        if (step) step(n);
        const auto& target =
            std::string(n) == "Overlay" ? ArtworkFileHost.OverlayTarget : ArtworkFileHost.UnderlayTarget;
        TGLTexture& t = p.Lib.Add(n).Texture;
        TGLTexture* real = target ? target() : nullptr;
        t.SetFormat(real ? real->Format() : tfRGBA);
        t.SetBlankSize(1, 1);
        LoadScratchTexture(t, folder / n, true, true);
    }
}

// Older layouts (versions up to 13): every file the load reads, in the format it is read into (the
// size comes from the file; the load places it as a direct read would).
void PrepareOldForm(TScratchPackage& p, const fs::path& folder, TPaper& paper, bool topLayerOnly) {
    const TPackageInfo& info = p.Info;
    const int32_t v = info.Version;
    TextureImageStripsMode = false;
    TextureImageForceFloat = info.DataFormat == 0 && !topLayerOnly;
    auto read = [&p](const fs::path& noExt, TGLTextureFormat format, bool inParts) {
        if (p.OldFile(noExt) || !TextureFileExists(S(noExt))) return;
        TGLTexture& t = p.Lib.Add(S(noExt)).Texture;
        t.SetFormat(format);
        t.SetBlankSize(1, 1);
        LoadScratchTexture(t, noExt, inParts, true);
        p.OldForm[S(noExt)] = &t;
    };
    TLayerManager& lm = *paper.LayerManager;
    const TActiveLayerMLPPSet s = lm.ActiveMLPPSet();
    std::vector<std::pair<TGLMatLibPingPong*, bool>> sets;
    if (info.FullMode) sets.insert(sets.end(), {{s.PaintMap, false}, {s.LBM, false}});
    sets.insert(sets.end(), {{s.WetMask, false}, {s.DryPaint, v >= 7}});
    for (auto [set, dryInParts] : sets)
        for (int i = 0; i < set->TextureCount(); ++i) {
            TGLLibMaterial* m = set->PingMat(i);
            if (!m || IsSkippedTexture(m->Name())) continue;
            read(folder / m->Name(), m->Texture.Format(), dryInParts && IsDryTextureName(m->Name()));
        }
    if (topLayerOnly) return;
    // Any layer may be inactive when the load reaches it.
    for (int32_t i = 0; i < lm.Count(); ++i) {
        if (v <= 9 && i != 1) continue;
        const fs::path lf = v <= 9 ? folder : folder / TCustomPaintLayer::GetFolderName(i);
        read(lf / LyPaintMap, tfRGBAFloat32, false);
        read(lf / LyFlowMap, tfRGBAFloat16, false);
        read(lf / TextureFileNameForVersion("Ly0MaskMap", v), tfRGBAFloat16, false);
        read(lf / LyDryMaskMap, lm.Layer(i).DryMaskMap()->Format(), v >= 7);
    }
}

// Places the scratch texels of an older layout's file into target as a direct read would: a
// smaller file fills its corner of the texture (a larger one what fits). False when the package has
// no such file.
bool PlaceOldFile(const TScratchPackage& scratch, const fs::path& noExt, TGLTexture& target) {
    TGLTexture* src = scratch.OldFile(noExt);
    if (!src) {
        Log(S(noExt.filename()) + ".raw not found", 1);
        return false;
    }
    if (!TexOp) throw ELumiwash("Texture operations are not initialised");
    TGLContextGuard guard(Context());
    if (src->Width() == target.Width() && src->Height() == target.Height())
        TexOp->CopyTexture(target, *src);
    else if (src->Width() <= target.Width() && src->Height() <= target.Height())
        TexOp->CopyTextureFromSub(target, *src, TMyRect{0, 0, src->Width(), src->Height()});
    else
        TexOp->CopyTextureToSub(target, *src, TMyRect{0, 0, target.Width(), target.Height()},
                                glm::vec4(0.0f));
    return true;
}

std::unique_ptr<TScratchPackage> PrepareLoad(const fs::path& folder, TPaper& paper, bool topLayerOnly,
                                             TProgressReporter* dialog, bool showTextureMessages) {
    auto p = std::make_unique<TScratchPackage>();
    p->Info = CheckPackage(folder, paper, topLayerOnly, true);
    const TPackageInfo& info = p->Info;
    TSwitchScope switches;
    if (info.Version < 14) {
        PrepareOldForm(*p, folder, paper, topLayerOnly);
        PrepareExtraImages(*p, folder, topLayerOnly, {});
        return p;
    }
    TextureImageStripsMode = info.Version > 15;
    TextureImageForceFloat = info.DataFormat == 0 && !topLayerOnly;
    TLayerManager& lm = *paper.LayerManager;
    const int32_t count = topLayerOnly ? 1 : (info.LayerCount == -1 ? lm.Count() : info.LayerCount);
    int32_t extras = 0;
    if (!topLayerOnly)
        for (const char* n : {"Overlay", "Underlay"})
            if (TextureFileExists(S(folder / n))) ++extras;
    if (dialog) {
        dialog->ResetSteps();
        dialog->IncrmentStepCount(count * 4 + extras);
    }
    auto step = [&](const std::string& name) {
        if (!dialog) return;
        if (showTextureMessages) dialog->ShowMessageLoading(name);
        dialog->IncrementProgress(1);
        if (dialog->UserAbort()) throw EUserAbort();
    };
    TCustomPaintLayer& present = lm.Layer(0);
    for (int32_t i = 0; i < count; ++i) {
        std::array<TGLTexture*, 4> row{};
        for (size_t k = 0; k < 4; ++k) {
            const char* n = kLayerTextureNames[k];
            step(n);
            const fs::path file = folder / TCustomPaintLayer::GetFolderName(i) / n;
            if (!TextureFileExists(S(file))) continue; // the exchange format's .bmp: left as cleared
            TGLTexture& t = p->Lib.Add(std::to_string(i) + "/" + n).Texture;
            t.SetFormat(present.BufferTex(n)->Format());
            t.SetBlankSize(LayerTextureDim(info.Dims, n));
            // The flow map at either of its two sizes (the check admitted no other).
            const bool flow = std::string(n) == LyFlowMap;
            LoadScratchTexture(t, file, info.Version >= 7 && IsDryTextureName(n), flow);
            if (flow && t.Dim() != LayerTextureDim(info.Dims, n) &&
                !IsLatticeFlowMapDim(info.Dims, n, t.Dim()))
                throw EArtworkFileError("texture file " + S(file) + " has the wrong size");
            row[k] = &t;
        }
        p->Layers.push_back(row);
    }
    PrepareExtraImages(*p, folder, topLayerOnly, step);
    return p;
}

// The layer's textures from the scratch package (layer i of the file); a flow map stored at the
// lattice size is up-sampled to the layer's.
void CopyFromScratch(TLayerManager& lm, TCustomPaintLayer& layer, const TScratchPackage& scratch, int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(scratch.Layers.size())) return;
    if (!TexOp) throw ELumiwash("Texture operations are not initialised");
    TGLContextGuard guard(Context());
    for (size_t k = 0; k < 4; ++k)
        if (TGLTexture* src = scratch.Layers[static_cast<size_t>(i)][k]) {
            if (std::string(kLayerTextureNames[k]) == LyFlowMap)
                lm.StoreFlowMap(layer, *src);
            else
                TexOp->CopyTexture(*layer.BufferTex(kLayerTextureNames[k]), *src);
        }
}

} // namespace

namespace {

// ---- the load proper

void ApplyConversions(TCustomPaintLayer& layer, bool active, int32_t v) {
    const TArtworkConversions& c = ArtworkConversions;
    if (v == 15 && c.FixDryMaskVersion15) c.FixDryMaskVersion15(*layer.DryMaskMap(), *layer.DryPaintMap());
    if (v <= 16 && c.DryMaskConvertMode2) c.DryMaskConvertMode2(*layer.DryMaskMap());
    if (v <= 18 && c.NegateColor) c.NegateColor(layer, active, active || v >= 15);
    if (v >= 16 && v <= 20 && c.MergeSPWet) c.MergeSPWet(*layer.DryMaskMap());
}

bool LoadExtraImage(const fs::path& folder, const char* name, TProgressReporter* dialog,
                    const std::function<TGLTexture*()>& target, const std::function<void(bool)>& loaded) {
    if (!TextureFileExists(S(folder / name))) {
        if (loaded) loaded(false);
        return false;
    }
    Log(std::string("Loading ") + name + "...");
    if (dialog) dialog->ShowMessageLoading(name);
    TGLTexture* t = target ? target() : nullptr;
    if (!t) {
        Log(std::string("Failed loading ") + name + ": no image to load it into", 1);
        return false;
    }
    const bool ok = LoadTextureFromRawFile(*t, S(folder / name), Context(), true, true);
    if (!ok) Log(std::string("Failed loading ") + name, 1);
    if (loaded) loaded(ok);
    return ok;
}

// The old layer form (versions up to 13): a 32-bit paint map, a flow map with a separate mask and a
// dry mask, converted into the layer's textures.
void LoadOldLayerForm(TLayerManager& lm, TCustomPaintLayer& layer, const TScratchPackage& scratch,
                      const fs::path& folder, int32_t v, TProgressReporter* dialog) {
    const TArtworkConversions& c = ArtworkConversions;
    // The 32-bit paint map, flow map and mask map are in the scratch textures in their own formats.
    if (TGLTexture* bar = scratch.OldFile(folder / LyPaintMap)) {
        if (!TexOp) throw ELumiwash("Texture operations are not initialised");
        TGLContextGuard guard(Context());
        TexOp->CopyTexture(*layer.PaintMap(), *bar);
    }
    Log(std::string("LoadAndConvert32bitTo8bit ") + LyPaintMap, 7);
    if (dialog) dialog->IncrementProgress(1);
    TGLTexture* t0 = scratch.OldFile(folder / LyFlowMap);
    TGLTexture* t1 = scratch.OldFile(folder / TextureFileNameForVersion("Ly0MaskMap", v));
    TGLTexture& flow = *layer.BufferTex(LyFlowMap);
    if (t0 && t1 && c.ConvertFormatTo14) {
        if (t0->Dim() == flow.Dim()) {
            c.ConvertFormatTo14(*t0, *t1, flow);
        } else {
            // The old maps at the lattice size: converted at theirs, then up-sampled smoothly.
            TGLContextGuard guard(Context());
            TGLTexture lattice;
            lattice.SetFormat(flow.Format());
            lattice.SetMinFilter(miNearest);
            lattice.SetMagFilter(maNearest);
            lattice.SetBlankSize(t0->Dim());
            c.ConvertFormatTo14(*t0, *t1, lattice);
            lm.StoreFlowMap(layer, lattice);
        }
    }
    if (dialog) dialog->IncrementProgress(1);
    PlaceOldFile(scratch, folder / LyDryMaskMap, *layer.DryMaskMap());
    if (dialog) dialog->IncrementProgress(1);
}

void LoadLayerTextures(TLayerManager& lm, TCustomPaintLayer& layer, int32_t index,
                       const TScratchPackage& scratch, const fs::path& folder, int32_t v,
                       TProgressReporter* dialog) {
    if (v >= 14)
        CopyFromScratch(lm, layer, scratch, index);
    else
        LoadOldLayerForm(lm, layer, scratch, folder, v, dialog);
    if (v <= 26 && ArtworkConversions.ConvertApart) ArtworkConversions.ConvertApart(*layer.DryMaskMap());
}

bool DoLoadActiveLayerSavedAsInactive(const TScratchPackage& scratch, TPaper& paper, int32_t v,
                                      bool topLayerOnly) {
    TLayerManager& lm = *paper.LayerManager;
    const int32_t a = lm.ActiveLayerIndex();
    TCustomPaintLayer& layer = lm.Layer(a);
    lm.ConvertLayerToInActive(a);
    bool ok = true;
    try {
        // The top layer of another artwork is its layer 0.
        CopyFromScratch(lm, layer, scratch, topLayerOnly ? 0 : a);
        ApplyConversions(layer, true, v);
        if (ok && v <= 26 && ArtworkConversions.ConvertApart)
            ArtworkConversions.ConvertApart(*layer.DryMaskMap());
    } catch (...) {
        lm.ConvertLayerToActive(a);
        throw;
    }
    lm.ConvertLayerToActive(a);
    return ok;
}

// Each ping texture of the set from the scratch texels of the file named after it.
bool PlaceOldSet(const TScratchPackage& scratch, TGLMatLibPingPong& set, const fs::path& folder,
                 TProgressReporter* dialog, bool showTextureNames) {
    for (int i = 0; i < set.TextureCount(); ++i) {
        TGLLibMaterial* m = set.PingMat(i);
        if (m && !IsSkippedTexture(m->Name())) {
            if (dialog && showTextureNames) dialog->ShowMessageLoading(m->Name());
            PlaceOldFile(scratch, folder / m->Name(), m->Texture);
        }
        if (dialog) {
            dialog->IncrementProgress(1);
            if (dialog->UserAbort()) return false;
        }
    }
    return true;
}

bool DoLoadActiveLayer(const TScratchPackage& scratch, const fs::path& folder, TPaper& paper, int32_t v,
                       bool fullMode, TProgressReporter* dialog, bool showTextureMessages) {
    const TActiveLayerMLPPSet s = paper.LayerManager->ActiveMLPPSet();
    auto aborted = [dialog] { return dialog && dialog->UserAbort(); };
    if (fullMode) {
        PlaceOldSet(scratch, *s.PaintMap, folder, dialog, showTextureMessages);
        if (v < 19 && ArtworkConversions.NegateColor)
            ArtworkConversions.NegateColor(*paper.ActiveLayer(), true, true);
        if (aborted()) return false;
        PlaceOldSet(scratch, *s.LBM, folder, dialog, showTextureMessages);
        if (aborted()) return false;
    }
    PlaceOldSet(scratch, *s.WetMask, folder, dialog, showTextureMessages);
    if (aborted()) return false;
    PlaceOldSet(scratch, *s.DryPaint, folder, dialog, showTextureMessages);
    return !aborted();
}

bool LoadInactiveLayers(const fs::path& folder, const TScratchPackage& scratch, TPaper& paper, int32_t v,
                        TProgressReporter* dialog, bool soften) {
    TLayerManager& lm = *paper.LayerManager;
    Log("Layer Count: " + std::to_string(lm.Count()));
    for (int32_t i = 0; i < lm.Count(); ++i) {
        if (v < 14 && dialog && dialog->UserAbort()) return false;
        TCustomPaintLayer& layer = lm.Layer(i);
        if (layer.Activity() != ltInactive) continue;
        if (v <= 9) {
            if (i != 1) {
                Log("Skipping layer " + std::to_string(i));
                continue;
            }
            LoadLayerTextures(lm, layer, i, scratch, folder, v, dialog);
        } else {
            Log("Loading inactive layer " + std::to_string(i));
            LoadLayerTextures(lm, layer, i, scratch, folder / layer.FolderName(), v, dialog);
        }
        if (v <= 14 && soften && ArtworkConversions.SoftenLayerAggreMap)
            ArtworkConversions.SoftenLayerAggreMap(i);
        ApplyConversions(layer, false, v);
        layer.SetActivity(ltInactive);
    }
    return true;
}

} // namespace

bool ReadArtworkInfo(const fs::path& packageFolder, TPaper& paper, TPaintSimDimensons& dims,
                     int32_t& fileVersion, bool secondPass) {
    (void)secondPass;
    for (const char* name : {"ArtworkInfoUTF8.ini", "ArtworkInfo.ini"})
        if (paper.LoadInfoFromINIFile(packageFolder / name, dims, paper.ArtworkInfo, fileVersion))
            return true;
    return paper.LoadArtworkInfoFromTextFile(packageFolder / "ArtworkInfo.txt", dims, paper.ArtworkInfo,
                                             fileVersion);
}

int32_t CountLoadSteps(const fs::path& packageFolder, int32_t fileVersion, bool topLayerOnly,
                       int32_t layerCount, bool fullMode) {
    int32_t n = 0;
    if (fileVersion <= 13) {
        n += (fullMode ? 2 + 4 : 0) + 1 + 3;
        if (!topLayerOnly) n += 4 * std::max(0, layerCount - 1);
    } else {
        n += 3;
        if (!topLayerOnly) n += 3 * std::max(0, layerCount - 1);
    }
    if (TextureFileExists(S(packageFolder / "Underlay"))) ++n;
    if (TextureFileExists(S(packageFolder / "Overlay"))) ++n;
    return n;
}

namespace {

// The load proper, on a package that checked out and was read into the scratch textures.
void LoadPrepared(const fs::path& packageFolder, const std::string& displayName, TPaper& paper,
                  bool topLayerOnly, bool showTextureMessages, TProgressReporter* dialog,
                  const TScratchPackage& scratch) {
    TLayerManager& lm = *paper.LayerManager;
    const TPackageInfo& info = scratch.Info;

    TBusyScope busy;
    TSwitchScope switches;
    const auto t0 = std::chrono::steady_clock::now();
    TextureImageStripsMode = info.Version > 15;
    const bool selectMode = lm.SelectActiveLayerMode();
    if (FileIOManager.OnBeforeLoadArtwork) FileIOManager.OnBeforeLoadArtwork();
    bool completed = false;
    int32_t version = info.Version;
    try {
        if (!topLayerOnly) {
            paper.ClearContent(false, pcWetPaint | pcSettledPaint);
            if (ArtworkFileHost.SetPaperDimension)
                ArtworkFileHost.SetPaperDimension(info.Dims);
            else if (info.Dims.IsDifferent(paper.PaintSimDimensons))
                paper.ApplyPaintSimDimensons(info.Dims);
        } else if (UndoManager) {
            UndoManager->SaveToUndo(
                true, MakeUndoOperation(uaActiveLayer, TMyRect{-1, 0, 0, 0}, true, qtUndefined, 0), true);
        }
        if (dialog) dialog->ShowMessageLoading(displayName);
        TPaintSimDimensons dims = paper.PaintSimDimensons;
        if (!topLayerOnly) {
            // The information the checks read, never the file again.
            ParseInfo(info, dims, paper.ArtworkInfo, version, paper.ArtworkInfoLinks);
            Log("File Version = " + std::to_string(version), 4);
            // The big reference of the artwork just read (the record held the previous one's before).
            if (version > 10 && ArtworkFileHost.LoadBigReference) ArtworkFileHost.LoadBigReference();
            CurrentArtworkFile.SetFileVersion(version);
            LoadExtraImage(packageFolder, "Overlay", dialog, ArtworkFileHost.OverlayTarget,
                           ArtworkFileHost.OverlayLoaded);
            LoadExtraImage(packageFolder, "Underlay", dialog, ArtworkFileHost.UnderlayTarget,
                           ArtworkFileHost.UnderlayLoaded);
        }
        if (dialog && version < 14) {
            dialog->ResetSteps();
            dialog->IncrmentStepCount(
                CountLoadSteps(packageFolder, version, topLayerOnly, lm.Count(), info.FullMode));
        }
        TextureImageForceFloat = paper.ArtworkInfo.DataFormat == 0 && !topLayerOnly;
        Log("Loading active layer", 7);
        bool ok = version >= 14 ? DoLoadActiveLayerSavedAsInactive(scratch, paper, version, topLayerOnly)
                                : DoLoadActiveLayer(scratch, packageFolder, paper, version, info.FullMode,
                                                    dialog, showTextureMessages);
        if (!ok)
            Log(version >= 14 ? "User aborted DoLoadActiveLayerSavedAsInactive()"
                              : "User aborted DoLoadActiveLayer()");
        if (ok && version <= 14) {
            const TActiveLayerMLPPSet s = lm.ActiveMLPPSet();
            s.DryPaint->ClearTexture(s.DryPaint->IndexOf("DryPaintMap"), lm.Services.GetPaintMapClearColor());
        }
        if (ok && topLayerOnly) {
            Log("TopLayerOnly = true");
        } else if (ok) {
            ok = LoadInactiveLayers(packageFolder, scratch, paper, version, dialog, true);
            if (!ok) Log("User aborted Loading inactive layers");
        }
        completed = ok;
    } catch (...) {
        lm.SetSelectActiveLayerMode(selectMode);
        if (FileIOManager.OnAfterLoadArtwork) FileIOManager.OnAfterLoadArtwork();
        throw;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Loading texture data total: %4lld ms", MsSince(t0));
    Log(text, 7);
    if (selectMode != lm.SelectActiveLayerMode()) lm.SetSelectActiveLayerMode(selectMode);
    if (FileIOManager.OnAfterLoadArtwork) FileIOManager.OnAfterLoadArtwork();
    if (!completed) return;
    if (ArtworkConversions.FixLoadedArtwork && ArtworkConversions.RepairAfterLoad) {
        Log("FixLoadedArtworkFile...");
        ArtworkConversions.RepairAfterLoad(version);
    }
    if (!topLayerOnly && version != kArtworkFileVersion && OnArtworkDataVersionEvent)
        OnArtworkDataVersionEvent(kArtworkFileVersion, version);
    lm.ActiveMLPPSet().CopyPingToPong();
    if (lm.Services.SkipStepperEarlyExit) lm.Services.SkipStepperEarlyExit();
    if (lm.Services.MarkCachesDirty) lm.Services.MarkCachesDirty();
}

void CheckPaperReady(const TPaper& paper) {
    if (!paper.LayerManager || !paper.LayerManager->Initialized())
        throw EArtworkFileError("the paper is not ready", false);
}

} // namespace

void LoadArtworkFromUnpackedFolder(const fs::path& packageFolder, const std::string& displayName,
                                   TPaper& paper, bool topLayerOnly, bool showTextureMessages,
                                   TProgressReporter* dialog) {
    CheckPaperReady(paper);
    // Checks first, then every texture into scratch textures: nothing of the open artwork changes
    // before the whole package has loaded.
    const auto scratch = PrepareLoad(packageFolder, paper, topLayerOnly, dialog, showTextureMessages);
    LoadPrepared(packageFolder, displayName, paper, topLayerOnly, showTextureMessages, dialog, *scratch);
}

void LoadArtworkFromFolder(const fs::path& packageFolder, const std::string& displayName, TPaper& paper,
                           bool topLayerOnly, bool showTextureMessages) {
    std::error_code ec;
    if (!fs::is_directory(packageFolder, ec))
        throw EArtworkFileError("no package folder " + S(packageFolder));
    // Our own copy: checks may unpack texture files, and the user's folder is never written to.
    TTempFolder work{MakeFreshTempFolder("lwload")};
    fs::copy(packageFolder, work.Path, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             ec);
    const std::string artworkFile = FolderName(packageFolder);
    if (ec) throw EArtworkFileError(artworkFile, "cannot copy the package folder: " + ec.message(), false);
    if (FileIOManager.DialogProgress) FileIOManager.DialogProgress->ShowMessage(N_("Artwork Loading"));
    LoadFromTempCopy(work.Path, displayName, artworkFile, [&] {
        LoadArtworkFromUnpackedFolder(work.Path, displayName, paper, topLayerOnly, showTextureMessages,
                                      FileIOManager.DialogProgress);
    });
}

namespace {

// Checks the package, then loads it with layer 0 active and makes the remembered layer active again
// (the check comes first: moving the active layer re-encodes the layers).
void LoadWithLayerZeroActive(const fs::path& work, const std::string& displayName, TPaper& paper,
                             bool topLayerOnly, bool showTextureMessages, TProgressReporter* dialog) {
    CheckPaperReady(paper);
    const auto scratch = PrepareLoad(work, paper, topLayerOnly, dialog, showTextureMessages);
    TLayerManager& lm = *paper.LayerManager;
    const int32_t remembered = lm.ActiveLayerIndex();
    if (remembered != 0) lm.SetActiveLayerIndex(0);
    try {
        LoadPrepared(work, displayName, paper, topLayerOnly, showTextureMessages, dialog, *scratch);
    } catch (...) {
        if (remembered != lm.ActiveLayerIndex() && remembered < lm.Count())
            lm.SetActiveLayerIndex(remembered);
        throw;
    }
    if (remembered != lm.ActiveLayerIndex() && remembered < lm.Count()) lm.SetActiveLayerIndex(remembered);
}

} // namespace

void LoadArtworkFromFile(const std::string& pathSansExt, TPaper& paper, bool topLayerOnly,
                         bool showTextureMessages) {
    const auto t0 = std::chrono::steady_clock::now();
    Log("Loading file " + pathSansExt + "...");
    const fs::path archive = pathSansExt + ".qaw";
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec)) throw EArtworkFileError("no file " + S(archive));
    TTempFolder work{MakeFreshTempFolder("lwload")};
    TProgressReporter* dialog = FileIOManager.DialogProgress;
    if (dialog) dialog->ShowMessage(FormatTr(_("Unpacking [%s]..."), {ArtworkDisplayName(pathSansExt)}));
    const std::string shownAs = ArtworkDisplayName(pathSansExt);
    LoadFromTempCopy(work.Path, shownAs, S(archive.filename()), [&] {
        // The artwork information first; it says how large every other entry may be.
        TUnpackLimits infoOnly;
        infoOnly.Filter = [](const std::string& rel) { return IsInfoEntry(rel); };
        infoOnly.MaxSize = [](const std::string&) { return kMaxInfoEntryBytes; };
        TUnpackResult unpacked = UnpackArtworkFile(work.Path, archive, {}, infoOnly);
        if (!unpacked.Ok) throw EArtworkFileError(unpacked.Error, !unpacked.WriteRefused);
        unpacked =
            UnpackArtworkFile(work.Path, archive, {}, PackageLimits(ReadScratchInfo(work.Path, paper)));
        if (!unpacked.Ok) throw EArtworkFileError(unpacked.Error, !unpacked.WriteRefused);
        LoadWithLayerZeroActive(work.Path, shownAs, paper, topLayerOnly, showTextureMessages, dialog);
    });
    if (ArtworkFileHost.RefreshBigReferencePosition) ArtworkFileHost.RefreshBigReferencePosition();
    char text[64];
    std::snprintf(text, sizeof text, "Total Loading Time: %lld ms", MsSince(t0));
    Log(text, 2);
}

void OpenArtwork(const fs::path& path, TPaper& paper) {
    if (FileIOManager.IsBusy()) throw EArtworkFileError("another file operation is running", false);
    const fs::path abs = fs::absolute(path);
    std::error_code ec;
    if (fs::is_directory(abs, ec)) {
        // As a file opens: our own copy, layer 0 active while it loads.
        TTempFolder work{MakeFreshTempFolder("lwload")};
        fs::copy(abs, work.Path, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec)
            throw EArtworkFileError(FolderName(abs), "cannot copy the package folder: " + ec.message(),
                                    false);
        LoadFromTempCopy(work.Path, abs.filename().string(), FolderName(abs), [&] {
            LoadWithLayerZeroActive(work.Path, abs.filename().string(), paper, false, false,
                                    FileIOManager.DialogProgress);
        });
        CurrentArtworkFile.SetFilenameWithFullPath(S(abs));
    } else {
        const std::string base = ArtworkPathSansExt(S(abs));
        LoadArtworkFromFile(base, paper, false, false);
        CurrentArtworkFile.SetFilenameWithFullPath(base + ".qaw");
    }
    CurrentArtworkFile.FileStatus = fsLoaded;
}

void BindArtworkFiles(TModPaintSim& sim) {
    TModPaintSim* s = &sim;
    TextureMapHooks.OnImportDryMask = [s] { ApplyImportedDryMask(*s); };
    TArtworkConversions& c = ArtworkConversions;
    c.ConvertFormatTo14 = [s](TGLTexture& f, TGLTexture& m, TGLTexture& t) {
        ConvertFormatTo14(*s, f, m, t);
    };
    c.FixDryMaskVersion15 = [s](TGLTexture& dm, TGLTexture& dp) { FixDryMaskVersion15(*s, dm, dp); };
    // The mode-2 pass of an old artwork runs with the converter's start-up parameters (all zero).
    c.DryMaskConvertMode2 = [s](TGLTexture& dm) {
        DryMaskConvertFormatMode2(*s, dm, {0.0f, 0.0f, 0.0f, 0.0f});
    };
    c.RepairAfterLoad = [s](int32_t version) { s->RepairAfterLoad(version); };
    c.MergeSPWet = [s](TGLTexture& dm) { ConvertDryAttribMapMergeSP_WetIntoSP_FB(*s, dm); };
    c.ConvertApart = [s](TGLTexture& dm) {
        ConvertToApartDefaultValue(*s, dm, s->Settings.Float(TSettingsCtl::FrBarSpinEdit_ApartDefaultValue0),
                                   s->Settings.Float(TSettingsCtl::FrBarSpinEdit_ApartDefaultValue1));
    };
    c.NegateColor = [](TCustomPaintLayer& l, bool active, bool dryPaintToo) {
        if (active)
            l.NegateColor();
        else
            l.NegateColorEx(dryPaintToo);
    };
    c.SoftenLayerAggreMap = [s](int32_t i) {
        if (!Paper || i <= 0 || !s->Settings.Bool(TSettingsCtl::CheckBox_SoftenAggreAfterArtworkLoad)) return;
        TLayerManager& lm = *Paper->LayerManager;
        lm.SwapLayers(0, i, nullptr);
        try {
            s->SmoothenAggreMap(8);
        } catch (...) {
            lm.SwapLayers(0, i, nullptr);
            throw;
        }
        lm.SwapLayers(0, i, nullptr);
    };
    OnArtworkDataVersionEvent = [s](int32_t current, int32_t stored) {
        OnArtworkDataVersion(*s, current, stored);
    };
}

} // namespace lw
