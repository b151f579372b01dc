/*
 * Bounds-checked storage for the brush's mesh objects, plus blending of two vertices. A component
 * keeps only its owner and an index, so Vertex goes through the owner's checked lookup before
 * checking its own vertex index.
 */
#include "uTuftMesh.h"

#include <cstring>

#include "uBrushAssert.h"
#include "uConvexHull.h"

namespace lw {

TTuftMeshVertexData TTuftMeshVertexData::LerpWith(const TTuftMeshVertexData& Target, float t) const {
    BrushAssert(t >= 0.0f && t <= 1.0f, "uBrushSurface", "LerpWith parameter outside 0 .. 1");
    float a[kTuftMeshVertexFloats], b[kTuftMeshVertexFloats];
    // Going through float arrays treats all 17 channels alike and relies on the packed layout
    // asserted in the header. At t = 0.25 a channel going from 2 to 6 becomes 3. Markers are
    // blended too.
    std::memcpy(a, this, sizeof a);
    std::memcpy(b, &Target, sizeof b);
    for (int i = 0; i < kTuftMeshVertexFloats; ++i)
        a[i] = a[i] + (b[i] - a[i]) * t;
    TTuftMeshVertexData r;
    std::memcpy(&r, a, sizeof a);
    return r;
}

TTuftMeshObject& TTuftMesh::Object(int Index) {
    if (Index < 0 || Index >= ObjectCount()) throw EListIndexOutOfRange(Index, ObjectCount());
    return *FObjects[size_t(Index)];
}

const TTuftMeshObject& TTuftMesh::Object(int Index) const {
    if (Index < 0 || Index >= ObjectCount()) throw EListIndexOutOfRange(Index, ObjectCount());
    return *FObjects[size_t(Index)];
}

int TTuftMesh::AddObject(const std::string& aName) {
    auto o = std::make_unique<TTuftMeshObject>();
    o->Name = aName;
    FObjects.push_back(std::move(o));
    return ObjectCount() - 1;
}

void TTuftMesh::SwapObjects(int Index0, int Index1) {
    // Called only for their range checks: a bad index throws before anything is swapped.
    Object(Index0);
    Object(Index1);
    std::swap(FObjects[size_t(Index0)], FObjects[size_t(Index1)]);
}

void TTuftMeshComponent::Init(TTuftMesh& Owner, const std::string& aName) {
    FOwner = &Owner;
    FMeshObjectIndex = Owner.AddObject(aName);
}

const TTuftMeshVertexData& TTuftMeshComponent::Vertex(int i) const {
    const auto& d = Object().Data;
    if (i < 0 || i >= int(d.size())) throw EListIndexOutOfRange(i, int(d.size()));
    return d[size_t(i)];
}

} // namespace lw
