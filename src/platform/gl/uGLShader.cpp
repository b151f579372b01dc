/*
 * Builds GLSL programs on demand and applies them with their uniforms and textures. Apply compiles
 * when needed, makes the program current and runs OnApply, where uniforms and textures are meant
 * to be set; UnApply undoes the bindings. New program text, a move or destruction goes through
 * Release, which drops the program together with its cached uniform locations. FNextUnit counts
 * the texture units taken since Apply, so that UnApply can free them.
 */
#include "uGLShader.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <utility>
#include <vector>

#include "uGLContext.h"
#include "uGLErrors.h"
#include "uGLTexture.h"

namespace lw {

namespace {
// Returns a shader object that the caller must delete. On failure it is deleted here, after its
// log has been read into the exception.
GLuint CompileStage(GLenum stage, const std::string& text, const std::string& shader, const std::string& what) {
    GLuint s = glCreateShader(stage);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The length includes the closing zero and is 0 without a log; the one zero byte then
        // reads as an empty text.
        std::vector<char> log(static_cast<size_t>(len > 0 ? len : 1), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        throw EGLShaderError(shader, what + " does not compile: " + std::string(log.data()));
    }
    return s;
}
} // namespace

// GLSL wants #version ahead of other directives, so the define goes on the line after it, or at
// the very start when the text does not begin with #version. A last line without a newline gets
// one: "#version 330" with flag X becomes "#version 330", then "#define X".
std::string InsertDefineLine(std::string_view text, std::string_view flag) {
    if (flag.empty()) return std::string(text);
    std::string def = "#define " + std::string(flag) + "\n";
    std::size_t pos = 0;
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text.substr(first, 8) == "#version") {
        std::size_t eol = text.find('\n', first);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        if (eol == std::string_view::npos) def = "\n" + def;
    }
    std::string out(text.substr(0, pos));
    out += def;
    out += text.substr(pos);
    return out;
}

TGLSLShader::TGLSLShader(std::string name) : FName(std::move(name)) {}

TGLSLShader::~TGLSLShader() { Release(); }

TGLSLShader::TGLSLShader(TGLSLShader&& o) noexcept { *this = std::move(o); }

TGLSLShader& TGLSLShader::operator=(TGLSLShader&& o) noexcept {
    if (this == &o) return *this;
    Release();
    FName = std::move(o.FName);
    Tag = o.Tag;
    Enabled = o.Enabled;
    FVertex = std::move(o.FVertex);
    FFragment = std::move(o.FFragment);
    VertexName = std::move(o.VertexName);
    FragmentName = std::move(o.FragmentName);
    OnInitialize = std::move(o.OnInitialize);
    OnApply = std::move(o.OnApply);
    OnUnApply = std::move(o.OnUnApply);
    // The source is left with 0, so only one of the two objects deletes the program.
    FProgram = std::exchange(o.FProgram, 0u);
    FApplied = false;
    FLocations = std::move(o.FLocations);
    return *this;
}

// A GL call needs a current context; without one the program number is only forgotten. Locations
// are cleared because they hold for one linked program.
void TGLSLShader::Release() noexcept {
    if (FProgram && TGLContext::Current()) glDeleteProgram(FProgram);
    FProgram = 0;
    FLocations.clear();
}

void TGLSLShader::SetVertexProgram(std::string text) {
    FVertex = std::move(text);
    Release();
}

void TGLSLShader::SetFragmentProgram(std::string text) {
    FFragment = std::move(text);
    Release();
}

// Does nothing once a program exists. OnInitialize runs before the texts are read, so it may still
// replace them, but uniforms set there are ignored because FProgram is still 0.
void TGLSLShader::Compile() {
    if (FProgram) return;
    if (FVertex.empty() || FFragment.empty()) throw EGLShaderError(FName, "has no program text");
    if (OnInitialize) OnInitialize(*this);
    GLuint vs = CompileStage(GL_VERTEX_SHADER, FVertex, FName, "vertex program " + VertexName);
    GLuint fs = 0;
    try {
        fs = CompileStage(GL_FRAGMENT_SHADER, FFragment, FName, "fragment program " + FragmentName);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Attribute bindings take effect at linking, so they must come before glLinkProgram.
    glBindAttribLocation(p, 0, "aPosition");
    glBindAttribLocation(p, 1, "aTexCoord");
    glBindAttribLocation(p, 2, "aNormal");
    glBindAttribLocation(p, 3, "aColor");
    glLinkProgram(p);
    // Attached shaders are only marked here and live on until the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 0 ? len : 1), '\0');
        glGetProgramInfoLog(p, len, nullptr, log.data());
        glDeleteProgram(p);
        throw EGLShaderError(FName, "does not link: " + std::string(log.data()));
    }
    // Set only after a successful link; after a failure FProgram stays 0 and the next Compile
    // tries again.
    FProgram = p;
    FLocations.clear();
}

bool TGLSLShader::Apply() {
    if (!Enabled) return false;
    Compile();
    // Uniform calls act on the program in use, so this must come before OnApply.
    glUseProgram(FProgram);
    FApplied = true;
    FNextUnit = 0;
    try {
        if (OnApply) OnApply(*this);
    } catch (...) {
        // FApplied is already true, so this really unbinds and also calls OnUnApply.
        UnApply();
        throw;
    }
    return true;
}

void TGLSLShader::UnApply() {
    if (!FApplied) return;
    // Cleared first, so an UnApply called from OnUnApply returns at once. The program is still in
    // use during that callback.
    FApplied = false;
    if (OnUnApply) OnUnApply(*this);
    // After three SetTexture calls FNextUnit is 3, and units 2, 1 and 0 are emptied.
    for (int u = FNextUnit - 1; u >= 0; --u) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    FNextUnit = 0;
    glUseProgram(0);
}

// A missing name is cached as -1 too, so GL is asked once per name and program. Without a program
// nothing is cached.
int TGLSLShader::Location(std::string_view name) {
    if (!FProgram) return -1;
    auto it = FLocations.find(std::string(name));
    if (it != FLocations.end()) return it->second;
    std::string n(name);
    int loc = glGetUniformLocation(FProgram, n.c_str());
    FLocations.emplace(std::move(n), loc);
    return loc;
}

bool TGLSLShader::HasUniform(std::string_view name) { return Location(name) >= 0; }

// The overloads skip a name the program lacks, and otherwise write to the program in use, so they
// belong between Apply and UnApply.
void TGLSLShader::SetUniform(std::string_view name, float v) {
    if (int l = Location(name); l >= 0) glUniform1f(l, v);
}
void TGLSLShader::SetUniform(std::string_view name, int v) {
    if (int l = Location(name); l >= 0) glUniform1i(l, v);
}
void TGLSLShader::SetUniform(std::string_view name, glm::vec2 v) {
    if (int l = Location(name); l >= 0) glUniform2fv(l, 1, glm::value_ptr(v));
}
void TGLSLShader::SetUniform(std::string_view name, glm::vec3 v) {
    if (int l = Location(name); l >= 0) glUniform3fv(l, 1, glm::value_ptr(v));
}
void TGLSLShader::SetUniform(std::string_view name, glm::vec4 v) {
    if (int l = Location(name); l >= 0) glUniform4fv(l, 1, glm::value_ptr(v));
}
void TGLSLShader::SetUniform(std::string_view name, const glm::mat4& v) {
    if (int l = Location(name); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(v));
}

// A missing sampler uses up no unit. The first texture after Apply gets unit 0, the next unit 1,
// and the sampler uniform receives that number; unit 0 is made active again afterwards.
void TGLSLShader::SetTexture(std::string_view sampler, TGLTexture& tex) {
    int l = Location(sampler);
    if (l < 0) return;
    GLuint handle = tex.GLHandle();
    int unit = FNextUnit++;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, handle);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(l, unit);
}

} // namespace lw
