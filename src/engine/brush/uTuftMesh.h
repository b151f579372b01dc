#pragma once
// CPU meshes of the brush: a scene mesh is a list of named mesh objects, each a triangle strip of
// TTuftMeshVertexData with a visible flag. The GL side uploads the objects as they are. A
// TTuftMeshComponent designates one object by its index in the owner's list, so swapping two entries
// of the list swaps what two components refer to.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uTuftMeshVertex.h"

namespace lw {

struct TTuftMeshObject {
    std::string Name;
    bool Visible = true;
    std::vector<TTuftMeshVertexData> Data; // triangle strip
};

class TTuftMesh {
public:
    explicit TTuftMesh(std::string aName = {}) : Name(std::move(aName)) {}
    TTuftMesh(TTuftMesh&& o) noexcept
        : Name(std::move(o.Name)), FObjects(std::move(o.FObjects)), FStructureRevision(o.StructureRevision()) {}
    TTuftMesh& operator=(TTuftMesh&& o) noexcept {
        Name = std::move(o.Name);
        FObjects = std::move(o.FObjects);
        FStructureRevision.store(o.StructureRevision(), std::memory_order_relaxed);
        return *this;
    }
    std::string Name;

    int ObjectCount() const { return int(FObjects.size()); }
    TTuftMeshObject& Object(int Index);
    const TTuftMeshObject& Object(int Index) const;
    // Appends a new empty object and returns its index.
    int AddObject(const std::string& aName);
    void SwapObjects(int Index0, int Index1);
    // Told after the vertex lists of its objects were rebuilt.
    // The tufts' skins may be rebuilt side by side, each in its own objects.
    void StructureChanged() { FStructureRevision.fetch_add(1, std::memory_order_relaxed); }
    uint64_t StructureRevision() const { return FStructureRevision.load(std::memory_order_relaxed); }

private:
    std::vector<std::unique_ptr<TTuftMeshObject>> FObjects;
    std::atomic<uint64_t> FStructureRevision{0};
};

struct TTuftMeshComponent {
    TTuftMesh* FOwner = nullptr;
    int FMeshObjectIndex = -1;

    // Creates a new object named aName in Owner and designates it.
    void Init(TTuftMesh& Owner, const std::string& aName);
    bool Assigned() const { return FOwner != nullptr; }
    TTuftMeshObject& Object() const { return FOwner->Object(FMeshObjectIndex); }
    std::vector<TTuftMeshVertexData>& Data() const { return Object().Data; }
    int Count() const { return int(Object().Data.size()); }
    const TTuftMeshVertexData& Vertex(int i) const;
    void Add(const TTuftMeshVertexData& Data) const { Object().Data.push_back(Data); }
    void Clear() const { Object().Data.clear(); }
    // Copies every channel of Source's object into this object.
    void AssignData(const TTuftMeshComponent& Source) const { Object().Data = Source.Object().Data; }
    bool Visible() const { return Object().Visible; }
    void SetVisible(bool v) const { Object().Visible = v; }
    void CopyToLastVertices() const {}
};

} // namespace lw
