#pragma once
// Helpers of the artwork save and load tests on the GL path: what a save may leave behind in a
// folder, and the layers' own textures as a save encodes them.
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "uAtomicFile.h"
#include "uSimLayers.h"
#include "uTextureFiles.h"

namespace lw::test {

// Entries of the folder whose names match what a save or a load leaves behind when it does not
// clean up: staging files, numbered package parts, partial files.
inline std::vector<std::string> SaveLeftovers(const fs::path& folder) {
    std::vector<std::string> r;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (n.rfind("lwsave", 0) == 0 || n.rfind("lwload", 0) == 0 || n.find(".qaw.") != std::string::npos ||
            IsPartialFileName(n))
            r.push_back(n);
    }
    return r;
}

// Every layer's own four textures, the active one first copied back the way a save does.
inline std::vector<std::string> LayerOwnTexels(TLayerManager& lm, TGLContext* rc) {
    lm.AssignInactiveBufferFromActiveLayer();
    std::vector<std::string> r;
    for (int32_t i = 0; i < lm.Count(); ++i)
        for (const char* n : {LyPaintMap, LyFlowMap, LyDryMaskMap, LyDryPaintMap}) {
            std::ostringstream s;
            int64_t a = 0, b = 0;
            ReadTextureRawToStream(*lm.Layer(i).BufferTex(n), s, rc, false, a, b);
            r.push_back(s.str());
        }
    return r;
}

} // namespace lw::test
