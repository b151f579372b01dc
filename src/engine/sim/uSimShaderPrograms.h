#pragma once
// The simulation module's shader components: the inventory of the layout's components (their tags,
// compile hooks and apply-handler names), the components the module owns, the program bindings
// (full and lite), the lookup by name and the apply-handler table. Owned by the module
// (uPaintSim.h). Main thread only: loading a program touches the GL context.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "uGLShader.h"

namespace lw {

// One row of the shader component inventory.
struct TSimShaderDef {
    const char* Name;
    bool Initialize; // compile hook ShaderInitialize
    bool Disabled;   // starts disabled
    int Tag;
    const char* ApplyHandler; // "" for none
};
// The 108 components of the layout and the programs added to it, in layout order.
const std::vector<TSimShaderDef>& SimShaderDefs();

// One binding of a component to its two programs.
struct TSimShaderBinding {
    const char* Component;
    const char* VertexProgram;
    const char* FragmentProgram;
};
// The bindings LoadShaders makes, in order (ShPaintVis as for three or more default layers).
const std::vector<TSimShaderBinding>& SimShaderBindings();
// The lite-mode bindings (ShCacheCompositeS with the two-layer program).
const std::vector<TSimShaderBinding>& SimLiteShaderBindings();

class TSimShaderPrograms {
public:
    // Makes every component of the inventory (the texture-operation engine's own are only named).
    TSimShaderPrograms();
    TSimShaderPrograms(const TSimShaderPrograms&) = delete;
    TSimShaderPrograms& operator=(const TSimShaderPrograms&) = delete;

    // A component by name (the texture operations' own components included once they exist);
    // Sh raises ELumiwash for an unknown name, Find gives nullptr.
    TGLSLShader* Find(std::string_view name);
    TGLSLShader& Sh(std::string_view name);
    // Sets the apply handler of every component that names it (shared handlers tell their
    // components apart by tag).
    void SetApplyHandler(std::string_view handlerName, TGLSLShader::TShaderEvent handler);

    // Binds the full programs; ShPaintVis takes the one-layer program below three default layers.
    void Load(int defaultLayerCount);
    // Binds the lite programs (ShCacheCompositeS with the two-layer program when twoLayer).
    void LoadLite(bool twoLayer);
    bool LiteLoaded() const { return FLiteLoaded; }
    // Rebinds the lite compositing program once the lite programs are in use.
    void BindCompositeS(bool twoLayer);
    void LoadIntelBugWorkAroundAsNeeded();
    // Every loaded program read again from folder (where a file of its name exists) or from the
    // embedded text, and recompiled; a program that fails keeps its old one, and the first failure
    // is raised once all were tried.
    void Reload(const std::filesystem::path& folder);

    // The compile hook: one splash and console line per compiled program; a failure to show it is
    // reported and remembered as the last failing component.
    void ShaderInitialize(TGLSLShader& shader);
    const std::string& LastErrorShaderName() const { return FLastErrorShaderName; }

private:
    std::vector<std::unique_ptr<TGLSLShader>> FOwned;
    std::vector<std::pair<std::string, TGLSLShader*>> FIndex;         // layout order
    std::vector<std::pair<std::string, std::string>> FApplyHandlerOf; // component -> handler name
    int FCompileCount = 0;
    bool FLiteLoaded = false;
    std::string FLastErrorShaderName;
};

} // namespace lw
