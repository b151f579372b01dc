#pragma once
// The vertex of every brush mesh: the tuft skins, the footprint hulls and the link meshes. 17 packed
// 32-bit floats in this order; the deposition shaders read the same layout (attribute offsets below).
#include <cstddef>

#include "uTypes.h"

namespace lw {

struct TTuftMeshVertexData {
    TVector3f Vertex{};   // scene position: paper in the x-z plane, y the height above it
    TVector4f Color{};    // RGBA paint colour
    TVector3f TexCoord{}; // u, v; z is a marker in footprints and links
    TVector4f Attrib{};   // skin (0.1, 0, 0, 0); hulls: lateral colour index in x
    TVector3f Normal{};   // unit normal in the skin; hulls: simulated depth in y

    // Every float moved towards Target by t (0 .. 1).
    TTuftMeshVertexData LerpWith(const TTuftMeshVertexData& Target, float t) const;
    // Interpolated on a mesh edge that crosses the ground level.
    bool IsCrossEdge() const { return TexCoord.z == -1.0f; }
    void SetDepth(float Value) { Normal.y = Value; }
    float Depth() const { return Normal.y; }
    float X() const { return Vertex.x; }
    float Z() const { return Vertex.z; }
    void SetX(float v) { Vertex.x = v; }
    void SetZ(float v) { Vertex.z = v; }
};

inline constexpr int kTuftMeshVertexFloats = 17;
static_assert(sizeof(TTuftMeshVertexData) == kTuftMeshVertexFloats * sizeof(float));

// Byte offsets of the channels, for vertex attribute pointers (stride sizeof(TTuftMeshVertexData)).
inline constexpr std::size_t kTuftVertexOffset = 0;
inline constexpr std::size_t kTuftColorOffset = 3 * sizeof(float);
inline constexpr std::size_t kTuftTexCoordOffset = 7 * sizeof(float);
inline constexpr std::size_t kTuftAttribOffset = 10 * sizeof(float);
inline constexpr std::size_t kTuftNormalOffset = 14 * sizeof(float);
static_assert(offsetof(TTuftMeshVertexData, Color) == kTuftColorOffset);
static_assert(offsetof(TTuftMeshVertexData, TexCoord) == kTuftTexCoordOffset);
static_assert(offsetof(TTuftMeshVertexData, Attrib) == kTuftAttribOffset);
static_assert(offsetof(TTuftMeshVertexData, Normal) == kTuftNormalOffset);

} // namespace lw
