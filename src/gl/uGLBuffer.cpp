#include "uGLBuffer.h"

#include <epoxy/gl.h>

#include <string>
#include <utility>

#include "uGLContext.h"
#include "uGLErrors.h"
#include "uGLState.h"

namespace lw {

namespace {

TGLContext& RequireContext(const char* what) {
    TGLContext* c = TGLContext::Current();
    if (!c) throw EGLError(std::string(what) + " used without a current GL context");
    return *c;
}

GLenum GLUsage(TGLBufferUsage u) {
    switch (u) {
    case TGLBufferUsage::buStatic:
        return GL_STATIC_DRAW;
    case TGLBufferUsage::buStream:
        return GL_STREAM_DRAW;
    case TGLBufferUsage::buDynamic:
    default:
        return GL_DYNAMIC_DRAW;
    }
}

} // namespace

TGLBuffer::~TGLBuffer() {
    Release();
}

TGLBuffer::TGLBuffer(TGLBuffer&& o) noexcept
    : FTarget(o.FTarget), FHandle(std::exchange(o.FHandle, 0u)),
      FSize(std::exchange(o.FSize, std::size_t(0))), FContext(std::exchange(o.FContext, nullptr)),
      FContextSerial(std::exchange(o.FContextSerial, uint64_t(0))) {}

TGLBuffer& TGLBuffer::operator=(TGLBuffer&& o) noexcept {
    if (this == &o) return *this;
    Release();
    FTarget = o.FTarget;
    FHandle = std::exchange(o.FHandle, 0u);
    FSize = std::exchange(o.FSize, std::size_t(0));
    FContext = std::exchange(o.FContext, nullptr);
    FContextSerial = std::exchange(o.FContextSerial, uint64_t(0));
    return *this;
}

void TGLBuffer::Release() noexcept {
    if (FHandle && FContext && TGLContext::Current() == FContext &&
        FContext->Serial() == FContextSerial) {
        FContext->State().ForgetBuffer(FHandle);
        glDeleteBuffers(1, &FHandle);
    }
    FHandle = 0;
    FSize = 0;
    FContext = nullptr;
    FContextSerial = 0;
}

void TGLBuffer::Bind() {
    TGLContext& ctx = RequireContext("Buffer");
    if (FHandle && (FContext != &ctx || FContextSerial != ctx.Serial()))
        Release(); // a name of another context means nothing here
    if (!FHandle) {
        glGenBuffers(1, &FHandle);
        FContext = &ctx;
        FContextSerial = ctx.Serial();
    }
    if (FTarget == TGLBufferTarget::btArray)
        ctx.State().BindArrayBuffer(FHandle);
    else
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, FHandle); // vertex array state, not the context's
}

void TGLBuffer::Upload(const void* data, std::size_t bytes, TGLBufferUsage usage) {
    Bind();
    glBufferData(FTarget == TGLBufferTarget::btArray ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(bytes), data, GLUsage(usage));
    FSize = bytes;
}

TGLVertexArray::~TGLVertexArray() {
    Release();
}

TGLVertexArray::TGLVertexArray(TGLVertexArray&& o) noexcept
    : FHandle(std::exchange(o.FHandle, 0u)), FContext(std::exchange(o.FContext, nullptr)),
      FContextSerial(std::exchange(o.FContextSerial, uint64_t(0))) {}

TGLVertexArray& TGLVertexArray::operator=(TGLVertexArray&& o) noexcept {
    if (this == &o) return *this;
    Release();
    FHandle = std::exchange(o.FHandle, 0u);
    FContext = std::exchange(o.FContext, nullptr);
    FContextSerial = std::exchange(o.FContextSerial, uint64_t(0));
    return *this;
}

void TGLVertexArray::Release() noexcept {
    if (FHandle && FContext && TGLContext::Current() == FContext &&
        FContext->Serial() == FContextSerial) {
        FContext->State().ForgetVertexArray(FHandle);
        glDeleteVertexArrays(1, &FHandle);
    }
    FHandle = 0;
    FContext = nullptr;
    FContextSerial = 0;
}

void TGLVertexArray::Bind() {
    TGLContext& ctx = RequireContext("Vertex array");
    if (FHandle && (FContext != &ctx || FContextSerial != ctx.Serial())) Release();
    if (!FHandle) {
        glGenVertexArrays(1, &FHandle);
        FContext = &ctx;
        FContextSerial = ctx.Serial();
    }
    ctx.State().BindVertexArray(FHandle);
}

void TGLVertexArray::Unbind() {
    GLState().BindVertexArray(0);
}

} // namespace lw
