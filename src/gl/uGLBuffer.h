#pragma once
// Buffer objects and vertex array objects: move-only owners of one GL name each. The name is made
// in the context current at the first use and deleted with the owner while that context is current;
// when it is not (the context went first, or another one is current), the name is left to its
// context, which frees it with itself. Binds go through the context's state cache.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lw {

class TGLContext;

enum class TGLBufferTarget { btArray, btElementArray };
enum class TGLBufferUsage { buStatic, buDynamic, buStream };

class TGLBuffer {
public:
    explicit TGLBuffer(TGLBufferTarget target = TGLBufferTarget::btArray) : FTarget(target) {}
    ~TGLBuffer();
    TGLBuffer(TGLBuffer&& o) noexcept;
    TGLBuffer& operator=(TGLBuffer&& o) noexcept;
    TGLBuffer(const TGLBuffer&) = delete;
    TGLBuffer& operator=(const TGLBuffer&) = delete;

    TGLBufferTarget Target() const { return FTarget; }
    // The GL name (0 before the first use and after Release).
    uint32_t Handle() const { return FHandle; }
    // Bytes of the last upload.
    std::size_t Size() const { return FSize; }

    // Binds the buffer to its target, making it first when needed. Raises EGLError without a current
    // context. An element buffer binds into the bound vertex array.
    void Bind();
    // Binds the buffer and replaces its whole store with `bytes` bytes of `data`.
    void Upload(const void* data, std::size_t bytes, TGLBufferUsage usage);
    template <class T> void Upload(const std::vector<T>& items, TGLBufferUsage usage) {
        Upload(items.data(), items.size() * sizeof(T), usage);
    }
    // Deletes the name now (see the class comment); the owner may be used again afterwards.
    void Release() noexcept;

private:
    TGLBufferTarget FTarget;
    uint32_t FHandle = 0;
    std::size_t FSize = 0;
    TGLContext* FContext = nullptr;
    uint64_t FContextSerial = 0;
};

class TGLVertexArray {
public:
    TGLVertexArray() = default;
    ~TGLVertexArray();
    TGLVertexArray(TGLVertexArray&& o) noexcept;
    TGLVertexArray& operator=(TGLVertexArray&& o) noexcept;
    TGLVertexArray(const TGLVertexArray&) = delete;
    TGLVertexArray& operator=(const TGLVertexArray&) = delete;

    uint32_t Handle() const { return FHandle; }
    // Binds the vertex array, making it first when needed. Raises EGLError without a current context.
    void Bind();
    // Binds no vertex array.
    static void Unbind();
    void Release() noexcept;

private:
    uint32_t FHandle = 0;
    TGLContext* FContext = nullptr;
    uint64_t FContextSerial = 0;
};

} // namespace lw
