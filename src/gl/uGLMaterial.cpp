/*
 * Keeps materials in insertion order and finds them by a linear search on their names. Add refuses
 * a name already present, so a name leads to at most one material. AssignMaterialsFrom rebuilds
 * the list through Add from another library's settings, without the texture images.
 */
#include "uGLMaterial.h"

#include "uGLErrors.h"

namespace lw {

// Each material is held by its own pointer, so the returned reference stays valid while the list
// grows, until that material is removed.
TGLLibMaterial& TGLMaterialLibrary::Add(std::string name) {
    if (Find(name)) throw EGLError("Material " + name + " exists already in " + FName);
    FMaterials.push_back(std::make_unique<TGLLibMaterial>(std::move(name), this));
    return *FMaterials.back();
}

TGLLibMaterial* TGLMaterialLibrary::Find(std::string_view name) {
    for (auto& m : FMaterials)
        if (m->Name() == name) return m.get();
    return nullptr;
}

int TGLMaterialLibrary::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < FMaterials.size(); ++i)
        if (FMaterials[i]->Name() == name) return static_cast<int>(i);
    return -1;
}

// Materials after the deleted one move down: after deleting index 1 of three, the former index 2
// is index 1.
bool TGLMaterialLibrary::Delete(std::string_view name) {
    int i = IndexOf(name);
    if (i < 0) return false;
    FMaterials.erase(FMaterials.begin() + i);
    return true;
}

// The old materials are destroyed first, so pointers to them from Find or Add end here. Shader is
// copied as a pointer, so both libraries then refer to the same shader.
void TGLMaterialLibrary::AssignMaterialsFrom(const TGLMaterialLibrary& src) {
    FMaterials.clear();
    for (int i = 0; i < src.Count(); ++i) {
        const TGLLibMaterial& s = src[i];
        TGLLibMaterial& d = Add(s.Name());
        d.Shader = s.Shader;
        d.Blending = s.Blending;
        d.TextureEnabled = s.TextureEnabled;
        d.Tag = s.Tag;
        d.FrontDiffuse = s.FrontDiffuse;
        d.FrontEmission = s.FrontEmission;
        d.Texture.SetFormat(s.Texture.Format());
        d.Texture.SetBlankSize(s.Texture.Width(), s.Texture.Height());
        d.Texture.SetMinFilter(s.Texture.MinFilter());
        d.Texture.SetMagFilter(s.Texture.MagFilter());
        d.Texture.SetWrap(s.Texture.WrapS(), s.Texture.WrapT());
        d.Texture.SetBorderColor(s.Texture.BorderColor());
        d.Texture.SetEnabled(s.Texture.Enabled());
    }
}

std::size_t TGLMaterialLibrary::MemoryBytes() const {
    std::size_t sum = 0;
    for (auto& m : FMaterials) sum += m->Texture.MemoryBytes();
    return sum;
}

} // namespace lw
