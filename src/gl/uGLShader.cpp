/*
 * Compiles a vertex and a fragment text into a GL program at the first Apply and hands it uniforms
 * and textures while it is applied. The order is Apply, setters, draw, UnApply: glUniform writes
 * to the program in use, and textures take units counted up from 0 that UnApply clears. Setting
 * either text drops the program and its cached locations, so the next Apply compiles again. A scan
 * of the texts finds the declared uniform names, which lets the strict mode tell a misspelt name
 * from a uniform the compiler removed.
 */
#include "uGLShader.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <utility>
#include <vector>

#include "uGLContext.h"
#include "uGLErrors.h"
#include "uGLState.h"
#include "uGLTexture.h"

namespace lw {

namespace {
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
        std::vector<char> log(static_cast<size_t>(len > 0 ? len : 1), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        throw EGLShaderError(shader, what + " does not compile: " + std::string(log.data()));
    }
    return s;
}
bool IsIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The text without comments (each replaced by a space).
std::string StripComments(std::string_view t) {
    // Both skips stop on the comment's last character or its newline, and the loop's own step
    // passes it. An unterminated comment runs to the end of the text. Removing comments keeps a
    // commented-out declaration from counting as a real one.
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            while (i < t.size() && t[i] != '\n')
                ++i;
            out += '\n';
        } else if (t[i] == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            std::size_t end = t.find("*/", i + 2);
            i = end == std::string_view::npos ? t.size() : end + 1;
            out += ' ';
        } else {
            out += t[i];
        }
    }
    return out;
}

// The declared name of each comma-separated declarator of a declaration (the last identifier before
// an array size or an initialiser).
void AddDeclarators(std::string_view decl, std::vector<std::string>& names) {
    // Commas split only at depth 0, so those inside an initialiser do not count: "vec2 p =
    // vec2(1.0, 2.0), q" splits into two parts, which cut at "=" or "[" leave p and q.
    int depth = 0;
    std::size_t start = 0;
    auto add = [&](std::string_view part) {
        std::size_t cut = part.find_first_of("[=");
        if (cut != std::string_view::npos) part = part.substr(0, cut);
        std::size_t e = part.size();
        while (e > 0 && !IsIdentChar(part[e - 1]))
            --e;
        std::size_t b = e;
        while (b > 0 && IsIdentChar(part[b - 1]))
            --b;
        if (b < e) names.emplace_back(part.substr(b, e - b));
    };
    for (std::size_t i = 0; i <= decl.size(); ++i) {
        // A comma is assumed past the end so that the last declarator is added too.
        const char c = i < decl.size() ? decl[i] : ',';
        if (c == '(' || c == '[') ++depth;
        else if (c == ')' || c == ']') --depth;
        else if (c == ',' && depth == 0) {
            add(decl.substr(start, i - start));
            start = i + 1;
        }
    }
}

bool ProgramsDeclare(const std::string& vertex, const std::string& fragment, std::string_view name) {
    for (const std::string* text : {&vertex, &fragment})
        for (const std::string& n : DeclaredUniformNames(*text))
            if (n == name) return true;
    return false;
}

} // namespace

// Looks for the whole word uniform and names what is declared up to the next semicolon: "uniform
// float a, b[4];" gives a and b. Preprocessor conditions are not evaluated, so names in an
// inactive branch are listed as well.
std::vector<std::string> DeclaredUniformNames(std::string_view text) {
    const std::string t = StripComments(text);
    std::vector<std::string> names;
    std::size_t pos = 0;
    while ((pos = t.find("uniform", pos)) != std::string::npos) {
        const bool wordStart = pos == 0 || !IsIdentChar(t[pos - 1]);
        pos += 7;
        if (!wordStart || (pos < t.size() && IsIdentChar(t[pos]))) continue;
        const std::size_t brace = t.find('{', pos), semi = t.find(';', pos);
        if (semi == std::string::npos) break;
        // When no brace follows, find gives npos, the largest value, and the plain declaration
        // below is taken.
        if (brace < semi) {
            // A uniform block: its members are named on their own.
            const std::size_t close = t.find('}', brace);
            if (close == std::string::npos) break;
            std::string_view body = std::string_view(t).substr(brace + 1, close - brace - 1);
            std::size_t m = 0;
            while (m < body.size()) {
                std::size_t e = body.find(';', m);
                if (e == std::string_view::npos) break;
                AddDeclarators(body.substr(m, e - m), names);
                m = e + 1;
            }
            pos = close + 1;
            continue;
        }
        AddDeclarators(std::string_view(t).substr(pos, semi - pos), names);
        pos = semi + 1;
    }
    return names;
}

// GLSL wants #version ahead of other directives, so the define goes on the line after it, or at
// the very start when the text does not begin with one. An empty flag leaves the text unchanged.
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

// Releases its own program first, then takes over the GL names and leaves zeros in o, so that one
// object alone deletes them. The cached locations move along because they belong to that program.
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
    Sender = std::exchange(o.Sender, nullptr);
    FProgram = std::exchange(o.FProgram, 0u);
    FNearestSampler = std::exchange(o.FNearestSampler, 0u);
    FApplied = false;
    FLocations = std::move(o.FLocations);
    return *this;
}

// Without a current context the names are only zeroed. The state cache is told before the
// deletion, since GL may give the same number to a later program.
void TGLSLShader::Release() noexcept {
    if (FProgram && TGLContext::Current()) {
        TGLContext::Current()->State().ForgetProgram(FProgram);
        glDeleteProgram(FProgram);
    }
    FProgram = 0;
    if (FNearestSampler && TGLContext::Current()) glDeleteSamplers(1, &FNearestSampler);
    FNearestSampler = 0;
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

void TGLSLShader::Compile() {
    if (FProgram) return;
    if (FVertex.empty() || FFragment.empty()) throw EGLShaderError(FName, "has no program text");
    // Runs before either stage compiles, so texts the handler sets are the ones used; both must
    // already be non-empty to get here.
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
    // Bindings take effect at link time, so they must precede glLinkProgram. The numbers match
    // SetMeshVertexAttributes; a layout(location) in the text wins over them, as with the point
    // cloud's aColor at 1.
    glBindAttribLocation(p, 0, "aPosition");
    glBindAttribLocation(p, 1, "aTexCoord");
    glBindAttribLocation(p, 2, "aNormal");
    glBindAttribLocation(p, 3, "aColor");
    glLinkProgram(p);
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
    FProgram = p;
    FLocations.clear();
}

// False means the shader is disabled: nothing was bound and no UnApply is due. After true the
// caller must call UnApply once it has drawn. A compile or link error throws before the program is
// put in use, and a throw from OnApply is undone before it travels on.
bool TGLSLShader::Apply() {
    if (!Enabled) return false;
    Compile();
    GLState().UseProgram(FProgram);
    FApplied = true;
    FNextUnit = 0;
    try {
        if (OnApply) OnApply(*this);
    } catch (...) {
        UnApply();
        throw;
    }
    return true;
}

void TGLSLShader::UnApply() {
    if (!FApplied) return;
    // Cleared first, so a second call, even from within OnUnApply, returns at once. The handler
    // runs while the program and its textures are still bound.
    FApplied = false;
    if (OnUnApply) OnUnApply(*this);
    TGLStateCache& state = GLState();
    for (int u = FNextUnit - 1; u >= 0; --u) {
        // A sampler object overrides the settings of whatever texture sits on its unit, so one
        // left bound would change later draws.
        if (FNearestUnits & (1u << u)) glBindSampler(static_cast<GLuint>(u), 0);
        state.BindTexture2D(u, 0);
    }
    FNearestUnits = 0;
    FNextUnit = 0;
    state.UseProgram(0);
}

#ifdef NDEBUG
bool TGLSLShader::StrictUniforms = false;
#else
bool TGLSLShader::StrictUniforms = true;
#endif

// Caches each answer, misses included, until the program changes. In strict mode HasUniform on an
// undeclared name stores -2 and returns -1; a later SetUniform finds the -2 and throws, unless
// FOptionalGroup is set. With strict mode off the miss is stored as -1 and the set is silently
// skipped.
int TGLSLShader::Location(std::string_view name, bool required) {
    // Debug builds remember a name the program texts never declare as kUndeclared, so asking about it
    // first (HasUniform) does not let a later set pass.
    constexpr int kUndeclared = -2;
    if (!FProgram) return -1;
    auto it = FLocations.find(std::string(name));
    if (it == FLocations.end()) {
        std::string n(name);
        int loc = glGetUniformLocation(FProgram, n.c_str());
        // A location of -1 is also what a declared uniform the compiler optimised away gets; only a
        // name the program texts never declare is a mistake.
        if (StrictUniforms && loc < 0 && !ProgramsDeclare(FVertex, FFragment, n)) loc = kUndeclared;
        it = FLocations.emplace(std::move(n), loc).first;
    }
    if (it->second == kUndeclared && required && !FOptionalGroup)
        throw EGLShaderError(FName, "has no uniform \"" + it->first + "\" (programs " + VertexName + ", " +
                                        FragmentName + ")");
    return it->second < 0 ? -1 : it->second;
}

bool TGLSLShader::HasUniform(std::string_view name) { return Location(name, false) >= 0; }

// Here and in the overloads below, a name without a location is neither recorded nor sent. The
// shader must be applied, because the location belongs to FProgram while glUniform writes to the
// program in use.
void TGLSLShader::SetUniform(std::string_view name, float v) {
    if (int l = Location(name); l >= 0) {
        Record(name, &v, sizeof v, nullptr);
        glUniform1f(l, v);
    }
}
void TGLSLShader::SetUniform(std::string_view name, int v) {
    if (int l = Location(name); l >= 0) {
        Record(name, &v, sizeof v, nullptr);
        glUniform1i(l, v);
    }
}
void TGLSLShader::SetUniform(std::string_view name, glm::vec2 v) {
    if (int l = Location(name); l >= 0) {
        Record(name, &v, sizeof v, nullptr);
        glUniform2fv(l, 1, glm::value_ptr(v));
    }
}
void TGLSLShader::SetUniform(std::string_view name, glm::vec3 v) {
    if (int l = Location(name); l >= 0) {
        Record(name, &v, sizeof v, nullptr);
        glUniform3fv(l, 1, glm::value_ptr(v));
    }
}
void TGLSLShader::SetUniform(std::string_view name, glm::vec4 v) {
    if (int l = Location(name); l >= 0) {
        Record(name, &v, sizeof v, nullptr);
        glUniform4fv(l, 1, glm::value_ptr(v));
    }
}
void TGLSLShader::SetUniform(std::string_view name, const glm::mat4& v) {
    if (int l = Location(name); l >= 0) {
        Record(name, &v, sizeof v, nullptr);
        glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(v));
    }
}

// Each call takes a new unit, even for a sampler set before: the first texture after Apply gets
// unit 0, the next unit 1. The uniform receives the unit number, not the texture's handle.
void TGLSLShader::SetTexture(std::string_view sampler, TGLTexture& tex) {
    int l = Location(sampler);
    if (l < 0) return;
    Record(sampler, nullptr, 0, &tex);
    GLuint handle = tex.GLHandle();
    int unit = FNextUnit++;
    GLState().BindTexture2D(unit, handle);
    glUniform1i(l, unit);
}

// Reads the texture unfiltered and clamped through a sampler object on the unit, so the texture's
// own settings stay as they are for other readers. The sampler is made at first use and kept until
// Release.
void TGLSLShader::SetTextureNearest(std::string_view sampler, TGLTexture& tex) {
    int l = Location(sampler);
    if (l < 0) return;
    static const char kNearest = 'n'; // read through the nearest sampler: another picture than SetTexture's
    Record(sampler, &kNearest, 1, &tex);
    if (!FNearestSampler) {
        glGenSamplers(1, &FNearestSampler);
        glSamplerParameteri(FNearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(FNearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(FNearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(FNearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    int unit = FNextUnit++;
    GLState().BindTexture2D(unit, tex.GLHandle());
    glBindSampler(static_cast<GLuint>(unit), FNearestSampler);
    // Marks the unit for UnApply, which must take the sampler off again; unit 2 sets bit value 4.
    FNearestUnits |= 1u << unit;
    glUniform1i(l, unit);
}

} // namespace lw
