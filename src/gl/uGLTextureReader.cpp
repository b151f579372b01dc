/*
 * Brings texture rows to main memory in two steps, so that the caller need not stall when it asks
 * for them. The fence doubles as the pending mark: Start refuses while it is set, Ready only polls
 * it, and Take deletes it before judging the wait, so a failed read leaves the reader free to
 * start again. The buffer outlives a read and is reallocated only for a larger one.
 */
#include "uGLTextureReader.h"

#include <epoxy/gl.h>

#include "uGLContext.h"
#include "uGLErrors.h"
#include "uGLState.h"

namespace lw {

bool TGLTextureRowReader::CanReadRows() {
    return TGLContext::Current() &&
           (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_get_texture_sub_image"));
}

TGLTextureRowReader::~TGLTextureRowReader() {
    Release();
}

void TGLTextureRowReader::Release() noexcept {
    // GL names belong to their context: without it they are left to it (it frees them with itself).
    if (TGLContext::Current() == FContext && FContext) {
        if (FFence) glDeleteSync(static_cast<GLsync>(FFence));
        if (FBuffer) glDeleteBuffers(1, &FBuffer);
    }
    FFence = nullptr;
    FBuffer = 0;
    FCapacity = FBytes = 0;
    FContext = nullptr;
}

void TGLTextureRowReader::Start(TGLTexture& texture, int32_t y, int32_t h, TTexelType type) {
    if (FFence) throw EGLError("TGLTextureRowReader: a read is pending");
    const int32_t w = texture.Width();
    if (y < 0 || h < 1 || y + h > texture.Height() || w < 1)
        throw EGLError("TGLTextureRowReader: rows outside the texture");
    const bool whole = y == 0 && h == texture.Height();
    if (!whole && !CanReadRows()) throw EGLError("TGLTextureRowReader: no sub-image read here");
    texture.EnsureAllocated();
    // Run before FContext and FBytes are set, because Release clears both.
    if (FContext && FContext != TGLContext::Current()) Release();
    FContext = TGLContext::Current();
    FBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u *
             static_cast<std::size_t>(TexelTypeChannelBytes(type));
    if (!FBuffer) glGenBuffers(1, &FBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, FBuffer);
    if (FCapacity < FBytes) {
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(FBytes), nullptr, GL_STREAM_READ);
        FCapacity = FBytes;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (whole) {
        TTextureBindScope b(texture.GLHandle());
        // With a pack buffer bound the null pointer is an offset into that buffer, so the call
        // queues a copy and touches no client memory.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GLTexelType(type), nullptr);
    } else {
        glGetTextureSubImage(texture.GLHandle(), 0, 0, y, 0, w, h, 1, GL_RGBA, GLTexelType(type),
                             static_cast<GLsizei>(FBytes), nullptr);
    }
    // Left bound, it would turn the pointer of a later client read into a buffer offset.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    CheckGLError("TGLTextureRowReader::Start");
    FFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Sends the fence on its way; Ready polls without flushing, so without this it might not see
    // the signal.
    glFlush();
}

bool TGLTextureRowReader::Ready() {
    if (!FFence) return false;
    GLint status = GL_UNSIGNALED;
    glGetSynciv(static_cast<GLsync>(FFence), GL_SYNC_STATUS, 1, nullptr, &status);
    return status == GL_SIGNALED;
}

void TGLTextureRowReader::Take(std::string& dst) {
    if (!FFence) throw EGLError("TGLTextureRowReader: nothing to take");
    // Ten seconds in nanoseconds; the GLuint64 factor keeps 10000000000 from being computed in 32
    // bits.
    const GLenum r = glClientWaitSync(static_cast<GLsync>(FFence), GL_SYNC_FLUSH_COMMANDS_BIT,
                                      GLuint64(10) * 1000 * 1000 * 1000);
    glDeleteSync(static_cast<GLsync>(FFence));
    FFence = nullptr;
    if (r == GL_WAIT_FAILED || r == GL_TIMEOUT_EXPIRED)
        throw EGLError("TGLTextureRowReader: the read did not end");
    glBindBuffer(GL_PIXEL_PACK_BUFFER, FBuffer);
    const void* p =
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(FBytes), GL_MAP_READ_BIT);
    if (!p) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        CheckGLError("TGLTextureRowReader::Take");
        throw EGLError("TGLTextureRowReader: the buffer cannot be mapped");
    }
    // FBytes and not FCapacity: the buffer may be larger from an earlier read.
    dst.append(static_cast<const char*>(p), FBytes);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    CheckGLError("TGLTextureRowReader::Take");
}

} // namespace lw
