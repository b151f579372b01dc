/*
 * Switches the effector between a flat 2D stamp and the 3D brush, and keeps the stamp's textures,
 * size and position. SetEffectorType sets both enable flags, which in turn show or hide the scene
 * objects of each side. The stamp draws its Gaussian textures in Init, once it has the shader.
 * Later size changes run through ApplyScale, which resizes the plane and reports the covered
 * texels for the paper dimensions last passed to GetCoverDim.
 */
#include "uEffectorManager.h"

#include <cstdio>

#include "uConsole.h"
#include "uGLUtils.h"
#include "uSimBase.h"
#include "uTypes.h"

namespace lw {

TEffectorManager* EffectorManager = nullptr;

namespace {
void SetVisible(TGLBaseSceneObject* o, bool v) {
    if (o) o->Visible = v;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Stamp

TStamp2D::TStamp2D() : FMLStamp2D(std::make_unique<TGLMaterialLibrary>("MLStamp2D")) {
    // HeightFieldTexture and GetHFTexture look the materials up by these names and use the result
    // directly, so the names must agree.
    for (const char* name : {"Gaussian", "Brush2DHF"}) {
        TGLLibMaterial& m = FMLStamp2D->Add(name);
        m.Blending = bmModulate;
    }
}

TStamp2D::~TStamp2D() = default;

void TStamp2D::Init(TGLDummyCube* aDCContainer, TGLPlane* aGLInkingStamp2D, TGLSLShader* aGenGaussianShader) {
    FDCContainer = aDCContainer;
    FGLInkingStamp2D = aGLInkingStamp2D;
    // Has to be stored before the two calls below, which draw with it. Both textures start out
    // alike; GenerateGaussian and LoadHeightFieldTextureFromFile later replace only the height
    // field.
    FGenGaussianShader = aGenGaussianShader;
    RenderGaussian(HeightFieldTexture(), 128);
    RenderGaussian(GetHFTexture(true), 128);
}

void TStamp2D::RenderGaussian(TGLTexture& Tex, int aSize) {
    if (aSize <= 0) return;
    Tex.SetFormat(tfRGBAFloat16);
    Tex.SetBlankSize(aSize, aSize);
    Tex.SetMinFilter(miLinear);
    // Without a shader the texture keeps its new format and size but nothing is drawn into it.
    if (!FGenGaussianShader) return;
    if (!TexOp) InitTextureOps();
    // The shader is enabled just for this pass and then gets its previous state back.
    const bool wasEnabled = FGenGaussianShader->Enabled;
    FGenGaussianShader->Enabled = true;
    TexOp->ProcessTexture(Tex, *FGenGaussianShader, false);
    FGenGaussianShader->Enabled = wasEnabled;
}

void TStamp2D::GenerateGaussian(int aSize) {
    RenderGaussian(HeightFieldTexture(), aSize);
}

TGLTexture& TStamp2D::HeightFieldTexture() {
    return FMLStamp2D->Find("Brush2DHF")->Texture;
}

TGLTexture& TStamp2D::GetHFTexture(bool GetGaussian) {
    return GetGaussian ? FMLStamp2D->Find("Gaussian")->Texture : HeightFieldTexture();
}

bool TStamp2D::LoadHeightFieldTextureFromFile(const std::filesystem::path& aFilename) {
    return LoadTextureFromFile(&HeightFieldTexture(), aFilename);
}

void TStamp2D::ApplyScale(float Value, TStamp2DTargetMode Mode) {
    // Stored before the checks, so the scale is remembered even while there is no container.
    FScale = Value;
    if (!FDCContainer) return;
    if (FGLInkingStamp2D) {
        // In stBrush mode a scale of 5 makes the plane 0.5, while FScale stays 5.
        const float s = Mode == stBrush ? Value / 10 : Value;
        FGLInkingStamp2D->Scale.x = s;
        FGLInkingStamp2D->Scale.y = s;
    }
    const TDim2D d = GetCoverDim(LPaperTextureDim);
    if (d.Width > 0 && Console) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Stamp2D.Scale = %.1f (%d x %d)", double(FScale), d.Width, d.Height);
        Console->DebugMsg(buf);
    }
}

void TStamp2D::SetScale(float x) {
    if (x != FScale) ApplyScale(x, FTargetMode);
}

// Applies even an unchanged scale, because the mode alone alters the plane's size.
void TStamp2D::SetTargetMode(TStamp2DTargetMode Value) {
    FTargetMode = Value;
    ApplyScale(FScale, Value);
}

// Converts the scale to a square in paper texels, using the height for both sides: scale 2 on
// paper 10 high with a texture 1000 high gives 200 x 200. The dimensions are remembered for the
// message in ApplyScale. Without SimPaperHeight a height of 1 is assumed, and a height that is not
// positive gives 0 x 0.
TDim2D TStamp2D::GetCoverDim(const TDim2D& aPaperTextureDim) {
    LPaperTextureDim = aPaperTextureDim;
    const float h = SimPaperHeight ? SimPaperHeight() : 1.0f;
    const int s = h > 0 ? RoundHalfEven(double(FScale) / double(h) * double(aPaperTextureDim.Height)) : 0;
    return TDim2D{s, s};
}

TVector3f TStamp2D::ScenePos() const {
    if (!FDCContainer) return TVector3f(0.0f);
    return TVector3f(FDCContainer->Position.x, FDCContainer->Position.y, FDCContainer->Position.z);
}

// The container's y is left alone, so the stamp moves only within the paper plane.
void TStamp2D::SetScenePos(const TVector3f& p) {
    if (!FDCContainer) return;
    FDCContainer->Position.x = p.x;
    FDCContainer->Position.z = p.z;
}

TSceneSpaceRect TStamp2D::GetFloatBoundingRect() {
    const TVector3f p = ScenePos();
    BoundingRect.PrepareForUpdate();
    BoundingRect.UpdateBounds(p.x, p.z, FScale, FScale);
    return BoundingRect;
}

glm::mat4 TStamp2D::GetEffectorModelMatrix() const {
    return FGLInkingStamp2D ? FGLInkingStamp2D->AbsoluteMatrix() : glm::mat4(1.0f);
}

// ---------------------------------------------------------------------------------------------------
// Manager

TEffectorManager::TEffectorManager() : Stamp2D(std::make_unique<TStamp2D>()) {}

TEffectorManager::~TEffectorManager() = default;

void TEffectorManager::Init(TGLDummyCube* aDCContainer, TGLPlane* aGLInkingStamp2D,
                            TGLSLShader* aGenGaussianShader) {
    // Runs before FInited is set, so this call does not set FSetEffectorTypeOnce; the first
    // request after Init is therefore carried out even if it names the same type again.
    SetEffectorType(etDeformableTuft);
    Stamp2D->Init(aDCContainer, aGLInkingStamp2D, aGenGaussianShader);
    FInited = true;
}

void TEffectorManager::SetEffectorType(TEffectorType Value) {
    if (Value == FEffectorType && FSetEffectorTypeOnce) return;
    FEffectorType = Value;
    SetStamp2DEnabled(Value == etStamp2D);
    // Each type other than etStamp2D counts as the 3D brush, so exactly one side is on after this
    // call. The event follows, and its handler already sees the new type and flags.
    SetBrush3DEnabled(!FStamp2DEnabled);
    if (FOnSetEffectorType) FOnSetEffectorType(this);
    if (FInited) FSetEffectorTypeOnce = true;
}

void TEffectorManager::SetStamp2DEnabled(bool Value) {
    FStamp2DEnabled = Value;
    SetVisible(SceneObjects.DGLInkingStamp2D, Value);
    if (TGLDummyCube* c = Stamp2D->Container()) c->Visible = Value;
    if (Console) Console->DebugMsg(Value ? "etStamp2D ON" : "etStamp2D OFF", 3);
}

void TEffectorManager::SetBrush3DEnabled(bool Value) {
    FBrush3DEnabled = Value;
    SetVisible(SceneObjects.DCInkingObjectsVis, Value);
    SetVisible(SceneObjects.DGLBrushHandle, Value);
    SetVisible(SceneObjects.DCBrushVisible, Value);
    SetVisible(SceneObjects.DCTuftMeshes, Value);
    SetVisible(SceneObjects.GLVisTuft, Value);
}

// Only the stamp has a matrix of its own here; the other types get the identity.
glm::mat4 TEffectorManager::GetEffectorModelMatrix() const {
    return FEffectorType == etStamp2D ? Stamp2D->GetEffectorModelMatrix() : glm::mat4(1.0f);
}

} // namespace lw
