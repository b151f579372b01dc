#pragma once
// What touches the paper: the 3-D brush of tufts, or a flat 2-D stamp whose height-field textures the
// pigment adjuster, the blender and the pick-up passes use. The effector manager records the current
// effector and shows or hides the scene objects of the two; the stamp is a plane in the scene with a
// scale and a position, and a material library of two height fields rendered on the GPU from a
// Gaussian program. One instance, EffectorManager, created with the program and bound to the main
// window's scene objects at start-up. Main thread only; the textures belong to the main GL context.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include <glm/mat4x4.hpp>

#include "uBrushBase.h"
#include "uBrushHead.h"
#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uGLShader.h"

namespace lw {

enum TStamp2DTargetMode : uint8_t { stPaper, stBrush };

class TStamp2D {
public:
    TStamp2D();
    ~TStamp2D();
    TStamp2D(const TStamp2D&) = delete;
    TStamp2D& operator=(const TStamp2D&) = delete;

    // Stores the objects and renders a 128 x 128 Gaussian into both textures.
    void Init(TGLDummyCube* aDCContainer, TGLPlane* aGLInkingStamp2D, TGLSLShader* aGenGaussianShader);
    // An aSize x aSize Gaussian into "Brush2DHF".
    void GenerateGaussian(int aSize);
    TGLTexture& HeightFieldTexture();
    TGLTexture& GetHFTexture(bool GetGaussian);
    // False (texture unchanged) when the file cannot be read.
    bool LoadHeightFieldTextureFromFile(const std::filesystem::path& aFilename);

    float Scale() const { return FScale; }
    void SetScale(float x);
    TStamp2DTargetMode TargetMode() const { return FTargetMode; }
    void SetTargetMode(TStamp2DTargetMode Value);
    // The stamp's side in texels of a paper texture: Round(Scale / sim paper height x texture height).
    TDim2D GetCoverDim(const TDim2D& aPaperTextureDim);
    TDim2D GetCoverDim() { return GetCoverDim(LPaperTextureDim); }
    TVector3f ScenePos() const;
    void SetScenePos(const TVector3f& p);
    void UpdatePos(const TVector3f& aScenePos) { SetScenePos(aScenePos); }
    // The square of side Scale centred on the container's (x, z).
    TSceneSpaceRect GetFloatBoundingRect();
    glm::mat4 GetEffectorModelMatrix() const;
    TDim2D Dim() const { return FDim; }
    void SetDim(TDim2D Value) { FDim = Value; }
    TGLMaterialLibrary& MLStamp2D() { return *FMLStamp2D; }
    TGLDummyCube* Container() const { return FDCContainer; }

    // The scene height of the simulation's paper plane (empty: 1).
    std::function<float()> SimPaperHeight;
    TSceneSpaceRect BoundingRect;

private:
    void ApplyScale(float Value, TStamp2DTargetMode Mode);
    void RenderGaussian(TGLTexture& Tex, int aSize);

    TGLDummyCube* FDCContainer = nullptr;
    TGLPlane* FGLInkingStamp2D = nullptr;
    TGLSLShader* FGenGaussianShader = nullptr;
    std::unique_ptr<TGLMaterialLibrary> FMLStamp2D;
    TDim2D FDim{};
    TDim2D LPaperTextureDim{};
    float FScale = 0;
    TStamp2DTargetMode FTargetMode = stPaper;
};

// The main window's scene objects the manager switches; any may be null.
struct TEffectorSceneObjects {
    TGLBaseSceneObject* DGLInkingStamp2D = nullptr;
    TGLBaseSceneObject* DCInkingObjectsVis = nullptr;
    TGLBaseSceneObject* DGLBrushHandle = nullptr;
    TGLBaseSceneObject* DCBrushVisible = nullptr;
    TGLBaseSceneObject* DCTuftMeshes = nullptr;
    TGLBaseSceneObject* GLVisTuft = nullptr;
};

class TEffectorManager {
public:
    using TNotifyEvent = std::function<void(TEffectorManager* Sender)>;

    TEffectorManager();
    ~TEffectorManager();
    TEffectorManager(const TEffectorManager&) = delete;
    TEffectorManager& operator=(const TEffectorManager&) = delete;

    void Init(TGLDummyCube* aDCContainer, TGLPlane* aGLInkingStamp2D, TGLSLShader* aGenGaussianShader);
    // The first call after Init always applies; afterwards an unchanged type is ignored.
    void SetEffectorType(TEffectorType Value);
    void OnEffectorTypeChange(TEffectorType aEffectorType) { SetEffectorType(aEffectorType); }
    TEffectorType EffectorType() const { return FEffectorType; }
    bool Stamp2DEnabled() const { return FStamp2DEnabled; }
    void SetStamp2DEnabled(bool Value);
    bool Brush3DEnabled() const { return FBrush3DEnabled; }
    void SetBrush3DEnabled(bool Value);
    glm::mat4 GetEffectorModelMatrix() const;
    void SetOnSetEffectorType(TNotifyEvent E) { FOnSetEffectorType = std::move(E); }
    bool Inited() const { return FInited; }

    TEffectorSceneObjects SceneObjects;
    std::unique_ptr<TStamp2D> Stamp2D;

private:
    bool FStamp2DEnabled = false;
    bool FBrush3DEnabled = false;
    TEffectorType FEffectorType = etDeformableTuft;
    TNotifyEvent FOnSetEffectorType;
    bool FSetEffectorTypeOnce = false;
    bool FInited = false;
};

// The program's effector manager (the simulation module makes and owns it; non-owning).
extern TEffectorManager* EffectorManager;

} // namespace lw
