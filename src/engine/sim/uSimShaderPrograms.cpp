// The simulation module's shader components: made from the inventory, found by name, bound to
// their programs. The inventory and binding tables themselves are in uPaintSimShaders.cpp.
#include "uSimShaderPrograms.h"

#include <exception>

#include "uConsole.h"
#include "uErrors.h"
#include "uGLUtils.h"
#include "uPaintSim.h"
#include "uPrompter.h"
#include "uSystemInfo.h"
#include "uTexOpShaders.h"
#include "uTranslate.h"

namespace lw {

namespace {
// The components of the texture-operation engine that the module's inventory names.
bool IsTexOpComponent(std::string_view n) {
    return n == "ShTexClear" || n == "ShTexSimple" || n == "ShOpCopyTexture" || n == "ShOpMulAlpha" ||
           n == "ShSimpleColor";
}
TGLSLShader* TexOpComponent(std::string_view n) {
    if (!detail::gTexOpShaders) return nullptr;
    TTexOpShaders& s = *detail::gTexOpShaders;
    if (n == "ShTexClear") return &s.ShTexClear;
    if (n == "ShTexSimple") return &s.ShTexSimple;
    if (n == "ShOpCopyTexture") return &s.ShOpCopyTexture;
    if (n == "ShOpMulAlpha") return &s.ShOpMulAlpha;
    if (n == "ShSimpleColor") return &s.ShSimpleColor;
    return nullptr;
}
std::string DefineFlag() {
    return SystemInfo.GPUInfo.OpenGL21Mode ? "GLSL120" : "";
}
} // namespace

TSimShaderPrograms::TSimShaderPrograms() {
    for (const TSimShaderDef& d : SimShaderDefs()) {
        FApplyHandlerOf.emplace_back(d.Name, d.ApplyHandler);
        if (IsTexOpComponent(d.Name)) {
            // The texture-operation engine owns these; they are found through it.
            FIndex.emplace_back(d.Name, nullptr);
            continue;
        }
        auto sh = std::make_unique<TGLSLShader>(d.Name);
        sh->Tag = d.Tag;
        sh->Enabled = !d.Disabled;
        if (d.Initialize) sh->OnInitialize = [this](TGLSLShader& s) { ShaderInitialize(s); };
        FIndex.emplace_back(d.Name, sh.get());
        FOwned.push_back(std::move(sh));
    }
    // The one-line program of ShSimpleColor belongs to the layout: the engine's component carries it.
}

TGLSLShader* TSimShaderPrograms::Find(std::string_view name) {
    if (IsTexOpComponent(name)) return TexOpComponent(name);
    for (auto& [n, p] : FIndex)
        if (n == name) return p;
    return nullptr;
}

TGLSLShader& TSimShaderPrograms::Sh(std::string_view name) {
    TGLSLShader* s = Find(name);
    if (!s) throw ELumiwash("Unknown shader component: " + std::string(name));
    return *s;
}

void TSimShaderPrograms::SetApplyHandler(std::string_view handlerName, TGLSLShader::TShaderEvent handler) {
    for (auto& [component, h] : FApplyHandlerOf)
        if (h == handlerName)
            if (TGLSLShader* s = Find(component)) s->OnApply = handler;
}

void TSimShaderPrograms::ShaderInitialize(TGLSLShader& shader) {
    const std::string text = std::string(_("Preparing Shader #")) + std::to_string(FCompileCount++);
    try {
        if (OnSimSplashStatus) OnSimSplashStatus(text);
        if (Console) Console->Display("@" + text);
    } catch (const std::exception& e) {
        ShowErrorBox("Lumiwash", shader.Name() + ": ELumiwash error raised, with message : " + e.what());
        FLastErrorShaderName = shader.Name();
    }
}

void TSimShaderPrograms::Load(int defaultLayerCount) {
    const std::string flag = DefineFlag();
    for (const TSimShaderBinding& b : SimShaderBindings()) {
        TGLSLShader* s = Find(b.Component);
        if (!s) continue;
        std::string_view fp = b.FragmentProgram;
        if (std::string_view(b.Component) == "ShPaintVis" && defaultLayerCount < 3) fp = "PaintVisO.fp";
        LoadShaderPrograms(*s, b.VertexProgram, fp, flag);
    }
}

void TSimShaderPrograms::LoadLite(bool twoLayer) {
    for (const TSimShaderBinding& b : SimLiteShaderBindings()) {
        std::string_view fp = b.FragmentProgram;
        if (std::string_view(b.Component) == "ShCacheCompositeS" && !twoLayer) fp = "CacheCompositeS.fp";
        LoadShaderPrograms(Sh(b.Component), b.VertexProgram, fp);
    }
    FLiteLoaded = true;
}

void TSimShaderPrograms::BindCompositeS(bool twoLayer) {
    if (FLiteLoaded)
        LoadShaderPrograms(Sh("ShCacheCompositeS"), "CacheComposite.vp",
                           twoLayer ? "CacheCompositeS2.fp" : "CacheCompositeS.fp");
}

void TSimShaderPrograms::Reload(const std::filesystem::path& folder) {
    const std::string flag = DefineFlag();
    std::exception_ptr first;
    for (const auto& [name, shader] : FIndex) {
        if (!shader || !shader->Enabled || shader->VertexName.empty()) continue;
        try {
            ReloadShaderPrograms(*shader, folder, flag);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void TSimShaderPrograms::LoadIntelBugWorkAroundAsNeeded() {
    TGLSLShader& s = Sh("ShCacheCompositeExport2");
    if (!s.Enabled) LoadShaderPrograms(s, "CacheComposite.vp", "CacheCompositeExport.fp");
}

} // namespace lw
