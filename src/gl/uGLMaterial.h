#pragma once
// Named material libraries: each material has a name, one texture it owns, and optionally a shader
// component (not owned) that draws objects using the material.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "uGLTexture.h"

namespace lw {

class TGLSLShader;
class TGLMaterialLibrary;

enum TGLBlendingMode { bmOpaque, bmTransparency, bmAdditive, bmModulate };

class TGLLibMaterial {
public:
    explicit TGLLibMaterial(std::string name, TGLMaterialLibrary* owner) : FName(std::move(name)), FOwner(owner) {}
    const std::string& Name() const { return FName; }
    TGLMaterialLibrary* Owner() const { return FOwner; }
    TGLTexture Texture;
    TGLSLShader* Shader = nullptr;
    TGLBlendingMode Blending = bmOpaque;
    // Whether the material hands its texture to the shader as lwMaterialTexture.
    bool TextureEnabled = true;
    // Free integer for owners (e.g. a layer index).
    int Tag = 0;
    // Front colours handed to the shader as lwFrontDiffuse and lwFrontEmission (RGBA, 0..1).
    glm::vec4 FrontDiffuse{1.0f};
    glm::vec4 FrontEmission{0.0f, 0.0f, 0.0f, 1.0f};

private:
    std::string FName;
    TGLMaterialLibrary* FOwner;
};

class TGLMaterialLibrary {
public:
    explicit TGLMaterialLibrary(std::string name = {}) : FName(std::move(name)) {}
    TGLMaterialLibrary(const TGLMaterialLibrary&) = delete;
    TGLMaterialLibrary& operator=(const TGLMaterialLibrary&) = delete;

    const std::string& Name() const { return FName; }
    void SetName(std::string n) { FName = std::move(n); }

    // Adds a material (its name must be new in the library) and returns it.
    TGLLibMaterial& Add(std::string name);
    // The material of that name, or nullptr.
    TGLLibMaterial* Find(std::string_view name);
    int IndexOf(std::string_view name) const;
    // Deletes the named material; false when there is none.
    bool Delete(std::string_view name);
    void Clear() { FMaterials.clear(); }

    int Count() const { return static_cast<int>(FMaterials.size()); }
    TGLLibMaterial& operator[](int i) { return *FMaterials.at(static_cast<size_t>(i)); }
    const TGLLibMaterial& operator[](int i) const { return *FMaterials.at(static_cast<size_t>(i)); }

    // Replaces this library's materials by materials of the same names, shaders, blending and
    // texture settings (format, size, filters, wrap) as `src`'s; the textures start blank.
    void AssignMaterialsFrom(const TGLMaterialLibrary& src);
    // GPU memory the textures' level 0 images need, in bytes.
    std::size_t MemoryBytes() const;
    // Expires when the library is destroyed: what refers to it without owning it (a scene object's
    // material) checks this before reading it.
    std::weak_ptr<const void> AliveToken() const { return FAlive; }

private:
    std::shared_ptr<const char> FAlive = std::make_shared<const char>('\0');
    std::string FName;
    std::vector<std::unique_ptr<TGLLibMaterial>> FMaterials;
};

} // namespace lw
