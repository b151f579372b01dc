// The whole open of an artwork file, as a painter's Open runs it, on a headless GL context (Mesa
// through EGL): unpacking, the artwork information, the texture checks, the scratch textures and the
// load into the painting's layers. A refusal leaves the painting's size and layers as they were, and
// no open leaves anything in the temporary folder.
//
// The fuzzing build adds a mutator that works on the package's entries (each the artwork
// information, a texture or a texture container): it unpacks the container, changes one entry (its
// bytes, its name or folder, a copy of it elsewhere, or none of it) and packs it again, so the
// changes reach the checks and the load instead of stopping at the container's zlib streams.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "FuzzEntry.h"
#include "uAlphaModeMan.h"
#include "uArtworkFiles.h"
#include "uErrors.h"
#include "uFileIO.h"
#include "uGLContext.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uProgress.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"
#include "uUtilsFiles.h"
#include "uZipManager.h"

namespace {

using namespace lw;
namespace fs = std::filesystem;

// The module over a 64 x 64 paper with two layers, made once per process.
struct TWorld {
    std::unique_ptr<TGLContext> Context;
    TSettingsModel Settings;
    std::unique_ptr<TModPaintSim> Sim;
    std::unique_ptr<TSimStartup> Startup;
    fs::path Temp;
};

TWorld& World() {
    static TWorld* w = [] {
        auto* r = new TWorld;
        r->Context = TGLContext::CreateHeadless();
        r->Context->MakeCurrent();
        AlphaModeMan.SetAlphaMode(laStraightRGBA);
        r->Sim = std::make_unique<TModPaintSim>(r->Settings);
        TSimStartupOptions o;
        o.ViewerSize = {64, 64};
        o.PaperSize = {64, 64};
        r->Startup = std::make_unique<TSimStartup>(*r->Sim, o);
        if (!r->Startup->Start()) std::abort();
        BindArtworkFiles(*r->Sim);
        r->Sim->UserSetLayerCount(2);
        ZipManager.UseThread = false;
        FileIOManager.FlagSavePreviewFile = false;
        r->Temp = fuzz::FreshFolder("artwork-open-temp");
        return r;
    }();
    if (!w->Context->IsCurrent()) w->Context->MakeCurrent();
    return *w;
}

bool FolderIsEmpty(const fs::path& p) {
    std::error_code ec;
    return fs::directory_iterator(p, ec) == fs::directory_iterator();
}

} // namespace

LW_FUZZ_TARGET(artwork_open) {
    TWorld& w = World();
    TPaper& paper = *Paper;
    const auto file = fuzz::WriteInput("open.qaw", data, size);
    SetCustomTempFolder(w.Temp.string() + "/");
    const int32_t layers = paper.LayerManager->Count();
    const TDim2D dim = paper.PaintSimDimensons.GetPaintMapDim();
    try {
        OpenArtwork(file, paper);
    } catch (const EArtworkFileError&) {
        // Refused: the painting keeps its size and its layers.
        if (paper.LayerManager->Count() != layers) std::abort();
        const TDim2D now = paper.PaintSimDimensons.GetPaintMapDim();
        if (now.Width != dim.Width || now.Height != dim.Height) std::abort();
    } catch (const EUserAbort&) {
    }
    if (FileIOManager.IsBusy()) std::abort();
    if (!FolderIsEmpty(w.Temp)) std::abort();
    SetCustomTempFolder("");
    return 0;
}

#ifdef LW_FUZZ_MAIN

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// The module starts before the first input (its shaders compile for seconds on a loaded machine),
// so the per-input time limit counts only the open.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    World();
    return 0;
}

// The software GL driver keeps what its shader compiler and JIT allocate on the first draws: not
// ours to find.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\n";
}

namespace {

struct TEntry {
    std::string Dir, Name, Bytes; // Bytes inflated
};

int32_t Le32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

void PutLe32(std::string& out, int32_t v) {
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<char>((uint32_t(v) >> (8 * k)) & 0xff));
}

// The container's entries, or false when the bytes are no container we can take apart.
bool Unpack(const std::string& bytes, std::vector<TEntry>& entries) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t pos = 0, n = bytes.size();
    while (pos < n) {
        TEntry e;
        for (std::string* s : {&e.Dir, &e.Name}) {
            if (pos >= n) return false;
            const size_t len = p[pos++];
            if (pos + len > n) return false;
            s->assign(bytes, pos, len);
            pos += len;
        }
        if (pos + 8 > n) return false;
        const int32_t raw = Le32(p + pos), packed = Le32(p + pos + 4);
        pos += 8;
        if (raw < 0 || raw > (4 << 20) || packed < 0 || pos + size_t(packed) > n) return false;
        e.Bytes.resize(size_t(raw));
        uLongf got = static_cast<uLongf>(raw);
        if (raw > 0 &&
            uncompress(reinterpret_cast<Bytef*>(e.Bytes.data()), &got, p + pos, uLong(packed)) != Z_OK)
            return false;
        e.Bytes.resize(got);
        pos += size_t(packed);
        entries.push_back(std::move(e));
    }
    return !entries.empty();
}

std::string Pack(const std::vector<TEntry>& entries) {
    std::string out;
    for (const TEntry& e : entries) {
        out.push_back(static_cast<char>(std::min<size_t>(e.Dir.size(), 255)));
        out.append(e.Dir, 0, 255);
        out.push_back(static_cast<char>(std::min<size_t>(e.Name.size(), 255)));
        out.append(e.Name, 0, 255);
        uLongf packed = compressBound(uLong(e.Bytes.size()));
        std::string z(packed, '\0');
        compress2(reinterpret_cast<Bytef*>(z.data()), &packed, reinterpret_cast<const Bytef*>(e.Bytes.data()),
                  uLong(e.Bytes.size()), 1);
        z.resize(packed);
        PutLe32(out, static_cast<int32_t>(e.Bytes.size()));
        PutLe32(out, static_cast<int32_t>(z.size()));
        out += z;
    }
    return out;
}

const char* const kNames[] = {"ArtworkInfoUTF8.ini", "ArtworkInfo.ini", "ArtworkInfo.txt",
                              "Ly0PaintMap.raw",     "Ly0FlowMap.raw",  "Ly0DryMaskMap.raw",
                              "Ly0DryPaintMap.raw",  "Underlay.z",      "Overlay.raw",
                              "Ly0PaintMap.z",       "Ly0MaskMap.raw",  "PaintMap.raw"};
const char* const kDirs[] = {"", "Ly00\\", "Ly01\\", "Ly02\\", "..\\", "Ly01\\Ly00\\"};

// One change to the entries; a texture container among them may take the change inside it.
void MutateEntries(std::vector<TEntry>& entries, std::mt19937& rng, int depth) {
    if (entries.empty()) return;
    TEntry& e = entries[rng() % entries.size()];
    std::vector<TEntry> inner;
    if (depth == 0 && e.Name.size() > 2 && e.Name.compare(e.Name.size() - 2, 2, ".z") == 0 && rng() % 2 &&
        Unpack(e.Bytes, inner)) {
        MutateEntries(inner, rng, depth + 1);
        e.Bytes = Pack(inner);
        return;
    }
    switch (rng() % 8) {
    case 0: // another name
        e.Name = kNames[rng() % std::size(kNames)];
        break;
    case 1: // another folder
        e.Dir = kDirs[rng() % std::size(kDirs)];
        break;
    case 2: // a copy under another name or folder
        if (entries.size() < 64) {
            TEntry copy = e;
            if (rng() % 2)
                copy.Name = kNames[rng() % std::size(kNames)];
            else
                copy.Dir = kDirs[rng() % std::size(kDirs)];
            entries.push_back(std::move(copy));
        }
        break;
    case 3: // one entry fewer
        if (entries.size() > 1) entries.erase(entries.begin() + long(&e - entries.data()));
        break;
    default: { // the entry's bytes (texture headers and the information are near the start)
        const size_t room = e.Bytes.size() + 64;
        e.Bytes.resize(room);
        const size_t n = LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(e.Bytes.data()), room - 64, room);
        e.Bytes.resize(n);
        break;
    }
    }
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::mt19937 rng(seed);
    std::vector<TEntry> entries;
    // A fifth of the time (and for what is no container, such as a ZIP archive) the bytes as they are.
    if (rng() % 5 != 0 && Unpack(std::string(reinterpret_cast<const char*>(data), size), entries)) {
        MutateEntries(entries, rng, 0);
        const std::string out = Pack(entries);
        if (out.size() <= maxSize) {
            std::memcpy(data, out.data(), out.size());
            return out.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

#endif
