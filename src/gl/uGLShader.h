#pragma once
// Shader components: one vertex and one fragment program (GLSL 330 core), compiled when first
// applied or when Compile is called. The owner's apply handler sets the uniforms and binds the
// textures the programs read; a tag lets several components share one handler.
//
// Conventions of every program of the program:
//   attributes  aPosition (location 0, vec3), aTexCoord (1, vec2), aNormal (2, vec3), aColor (3, vec4)
//   uniforms    lwModelViewProj (mat4), lwModelMatrix (mat4), lwMaterialTexture (sampler2D, the
//               material's own texture, when it has one)
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace lw {

class TGLTexture;
class TGLLibMaterial;

class TGLSLShader {
public:
    using TShaderEvent = std::function<void(TGLSLShader&)>;

    explicit TGLSLShader(std::string name = {});
    ~TGLSLShader();
    TGLSLShader(TGLSLShader&& o) noexcept;
    TGLSLShader& operator=(TGLSLShader&& o) noexcept;
    TGLSLShader(const TGLSLShader&) = delete;
    TGLSLShader& operator=(const TGLSLShader&) = delete;

    const std::string& Name() const { return FName; }
    void SetName(std::string n) { FName = std::move(n); }
    int Tag = 0;
    // A disabled component is not applied; objects that use it are not drawn.
    bool Enabled = false;

    // Program texts; setting either drops the compiled program.
    const std::string& VertexProgram() const { return FVertex; }
    const std::string& FragmentProgram() const { return FFragment; }
    void SetVertexProgram(std::string text);
    void SetFragmentProgram(std::string text);
    // The resource names the texts came from (for messages).
    std::string VertexName;
    std::string FragmentName;

    // Raised before the first compile of the programs (e.g. to show progress).
    TShaderEvent OnInitialize;
    // Raised at every apply, after the program is in use: sets uniforms and textures.
    TShaderEvent OnApply;
    // Raised when the draw that applied the component is done.
    TShaderEvent OnUnApply;
    // The material whose draw applies the component, for the handlers of the draw (set by the scene
    // object around Apply and UnApply; null outside a material's draw).
    TGLLibMaterial* Sender = nullptr;

    // Compiles and links now; raises EGLShaderError naming the component on failure.
    void Compile();
    bool IsCompiled() const { return FProgram != 0; }

    // Render side: make the program current and raise OnApply / OnUnApply. Apply returns false
    // (and does nothing) for a disabled component.
    bool Apply();
    void UnApply();
    bool IsApplied() const { return FApplied; }

    // Handler side (between Apply and UnApply). A uniform the programs declare but the compiler left
    // out is ignored. A name the programs do not declare at all is a caller's mistake: debug builds
    // raise EGLShaderError naming the component and the uniform; release builds ignore it.
    void SetUniform(std::string_view name, float v);
    void SetUniform(std::string_view name, int v);
    void SetUniform(std::string_view name, glm::vec2 v);
    void SetUniform(std::string_view name, glm::vec3 v);
    void SetUniform(std::string_view name, glm::vec4 v);
    void SetUniform(std::string_view name, const glm::mat4& v);
    // Binds the texture to the next free texture unit and points the sampler at it.
    void SetTexture(std::string_view sampler, TGLTexture& tex);
    // As SetTexture, but the program reads the texture with nearest filtering and clamped to its
    // edge whatever the texture's own settings (a sampler object on the unit until UnApply). Reads
    // at texel centres through texture() are then exact, and software rasterisers serve them
    // faster than texelFetch.
    void SetTextureNearest(std::string_view sampler, TGLTexture& tex);
    // True when the linked program has the uniform active (never raises).
    bool HasUniform(std::string_view name);

    // While set, every value and texture a handler hands to the program is reported as well (the
    // value's bytes, or the texture with no bytes): whoever caches what the program drew can tell
    // whether the next draw would give the same picture. Only what the program reads is reported.
    using TSetRecorder = std::function<void(std::string_view name, const void* bytes, std::size_t size,
                                            TGLTexture* texture)>;
    TSetRecorder* Recorder = nullptr;

    // Setting a uniform that neither program text declares raises EGLShaderError: on in Debug
    // builds, and where a test turns it on.
    static bool StrictUniforms;

    // A group of uniforms that several programs share, each reading its own part of it: while the
    // scope lasts, a name the programs do not declare is passed over, in Debug builds too.
    class TOptionalGroup {
    public:
        explicit TOptionalGroup(TGLSLShader& s) : FShader(s), FWas(s.FOptionalGroup) { s.FOptionalGroup = true; }
        ~TOptionalGroup() { FShader.FOptionalGroup = FWas; }
        TOptionalGroup(const TOptionalGroup&) = delete;
        TOptionalGroup& operator=(const TOptionalGroup&) = delete;

    private:
        TGLSLShader& FShader;
        bool FWas;
    };

private:
    int Location(std::string_view name, bool required = true);
    void Release() noexcept;
    void Record(std::string_view name, const void* bytes, std::size_t size, TGLTexture* texture) {
        if (Recorder && *Recorder) (*Recorder)(name, bytes, size, texture);
    }

    std::string FName;
    std::string FVertex;
    std::string FFragment;
    uint32_t FProgram = 0;
    bool FApplied = false;
    bool FOptionalGroup = false;
    int FNextUnit = 0;
    uint32_t FNearestSampler = 0; // created on first use, in the program's context
    uint32_t FNearestUnits = 0;   // bit u: unit u has the nearest sampler bound
    std::unordered_map<std::string, int> FLocations;
};

// The uniform names a GLSL text declares (plain declarations, lists, arrays and the members of
// uniform blocks), comments ignored.
std::vector<std::string> DeclaredUniformNames(std::string_view text);

// Inserts "#define <flag>" right after the #version line (or as the first line when the text has
// none). An empty flag leaves the text as it is.
std::string InsertDefineLine(std::string_view text, std::string_view flag);

} // namespace lw
