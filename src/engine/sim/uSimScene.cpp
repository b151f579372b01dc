// The simulation module's scene and passes.
#include "uSimScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "uErrors.h"
#include "uGLUtils.h"
#include "uSimTextures.h"

namespace lw {

namespace {

// A solid of revolution about the y axis through the profile (radius, height), a Catmull-Rom curve
// with `divisions` steps per segment.
std::vector<TGLMeshVertex> RevolutionSolid(const std::vector<glm::vec2>& profile, int divisions, int slices,
                                           std::vector<uint32_t>& indices) {
    std::vector<glm::vec2> curve;
    const size_t m = profile.size();
    for (size_t i = 0; i + 1 < m; ++i) {
        const glm::vec2 p0 = profile[i == 0 ? 0 : i - 1], p1 = profile[i], p2 = profile[i + 1],
                        p3 = profile[std::min(i + 2, m - 1)];
        for (int d = 0; d < divisions; ++d) {
            const float t = static_cast<float>(d) / divisions, t2 = t * t, t3 = t2 * t;
            curve.push_back(0.5f *
                            (2.0f * p1 + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                             (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3));
        }
    }
    curve.push_back(profile.back());
    std::vector<TGLMeshVertex> v;
    for (size_t r = 0; r < curve.size(); ++r)
        for (int s = 0; s <= slices; ++s) {
            const float a = static_cast<float>(2.0 * std::numbers::pi * s / slices);
            TGLMeshVertex mv;
            mv.Position = {curve[r].x * std::cos(a), curve[r].y, curve[r].x * std::sin(a)};
            mv.Normal = glm::length(glm::vec2(mv.Position.x, mv.Position.z)) > 0
                            ? glm::normalize(glm::vec3(mv.Position.x, 0.0f, mv.Position.z))
                            : glm::vec3(0.0f, 1.0f, 0.0f);
            mv.TexCoord = {static_cast<float>(s) / slices, static_cast<float>(r) / (curve.size() - 1)};
            v.push_back(mv);
        }
    const uint32_t row = static_cast<uint32_t>(slices + 1);
    for (uint32_t r = 0; r + 1 < curve.size(); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(slices); ++s) {
            const uint32_t a = r * row + s, b = a + row;
            indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return v;
}

void MakeDrop(TGLMesh& m) {
    std::vector<uint32_t> idx;
    auto v = RevolutionSolid({{0.0f, 0.0f}, {0.3f, 0.01f}, {0.8f, 0.25f}, {0.35f, 0.5f}, {0.0f, 0.75f}}, 3,
                             12, idx);
    m.SetVertices(std::move(v), std::move(idx));
    m.Scale = {0.1f, 0.5f, 0.1f};
    m.Visible = false;
}

// A flat disk of radius 1 in the x-z plane.
void MakeDisk(TGLMesh& m, int slices) {
    std::vector<TGLMeshVertex> v(1);
    v[0].TexCoord = {0.5f, 0.5f};
    std::vector<uint32_t> idx;
    for (int s = 0; s <= slices; ++s) {
        const float a = static_cast<float>(2.0 * std::numbers::pi * s / slices);
        TGLMeshVertex mv;
        mv.Position = {std::cos(a), 0.0f, std::sin(a)};
        mv.TexCoord = {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)};
        v.push_back(mv);
        if (s > 0) idx.insert(idx.end(), {0u, static_cast<uint32_t>(s), static_cast<uint32_t>(s + 1)});
    }
    m.SetVertices(std::move(v), std::move(idx));
}

} // namespace

TSimScene::TSimScene(TSimTextures& textures) {
    const TPaintSimDimensons d = TPaintSimDimensons::Defaults();
    // Scene.
    DCPaintSim = &GLScene.AddChild<TGLDummyCube>("DCPaintSim");
    DCPaintSim->Visible = false;
    GLCameraSim = &DCPaintSim->AddChild<TGLCamera>("GLCameraSim");
    SetTopDownCamera(*GLCameraSim);
    GLCameraSim->DepthOfView = 30.0f;
    GLCameraSim->FocalLength = 10.0f;
    DCSimScene = &DCPaintSim->AddChild<TGLDummyCube>("DCSimScene");
    SimPasses = &DCPaintSim->AddChild<TGLDummyCube>("SimPasses");
    DCDeposition = &SimPasses->AddChild<TGLDummyCube>("DCDeposition");
    DCWaterFlow = &SimPasses->AddChild<TGLDummyCube>("DCWaterFlow");
    DCColorAdvect = &SimPasses->AddChild<TGLDummyCube>("DCColorAdvect");
    DCMcC = &DCColorAdvect->AddChild<TGLDummyCube>("DCMcC");
    DCMcC->Visible = false;

    DCEffectors = &DCSimScene->AddChild<TGLDummyCube>("DCEffectors");
    DCTuftMeshes = &DCEffectors->AddChild<TGLDummyCube>("DCTuftMeshes");
    DCTuftMeshes->Visible = false;
    GLTuftMesh = &DCTuftMeshes->AddChild<TGLMesh>("GLTuftMesh");
    GLTuftLinkMesh = &DCTuftMeshes->AddChild<TGLMesh>("GLTuftLinkMesh");
    for (TGLMesh* m : {GLTuftMesh, GLTuftLinkMesh})
        m->Material = {&textures.OwnPaperLib, "TuftSim"};
    GLTouchBlob = &DCEffectors->AddChild<TGLMesh>("GLTouchBlob");
    MakeDisk(*GLTouchBlob, 24);
    GLTouchBlob->Position = {0.0f, -0.1f, 0.0f};
    GLTouchBlob->Visible = false;
    GLSimFixedTuft = &DCEffectors->AddChild<TGLDirectOpenGL>("GLSimFixedTuft");
    DCStamp2D = &DCEffectors->AddChild<TGLDummyCube>("DCStamp2D");
    DCStamp2D->Visible = false;
    GLInkingStamp2D = &DCStamp2D->AddChild<TGLPlane>("GLInkingStamp2D", 1.0f, 1.0f);
    LayPlaneOnPaper(*GLInkingStamp2D, 0.0f);
    DCInkDropParticles = &DCEffectors->AddChild<TGLDummyCube>("DCInkDropParticles");
    GLInkDrop = &DCInkDropParticles->AddChild<TGLMesh>("GLInkDrop");
    MakeDrop(*GLInkDrop);
    DCDripParticles = &DCEffectors->AddChild<TGLDummyCube>("DCDripParticles");
    GLInkDripDrop = &DCDripParticles->AddChild<TGLMesh>("GLInkDripDrop");
    MakeDrop(*GLInkDripDrop);

    DCSimPaper = &DCSimScene->AddChild<TGLDummyCube>("DCSimPaper");
    SimPaper = &DCSimPaper->AddChild<TGLPlane>("SimPaper", 10.0f, 10.0f);
    LayPlaneOnPaper(*SimPaper, 0.005f);
    SimPaper->Material = {&textures.OwnPaperLib, "PaperSim"};
    DCBoundaryCondition = &DCSimPaper->AddChild<TGLDummyCube>("DCBoundaryCondition");
    DCBoundaryCondition->Visible = false;
    auto bc = [&](const char* name, const char* mat) {
        TGLPlane& p = DCBoundaryCondition->AddChild<TGLPlane>(name, 10.0f, 10.0f);
        LayPlaneOnPaper(p, 0.005f);
        p.Material = {&textures.OwnPaperLib, mat};
        return &p;
    };
    GLBCLBMTemplate = bc("GLBCLBMTemplate", "BCLBM");
    GLBCMaskTemplate = bc("GLBCMaskTemplate", "BCMask");
    GLBCPaintMapTemplate = bc("GLBCPaintMapTemplate", "BCPaintMap");

    // Passes.
    for (TGLFBORenderer* r : Passes()) {
        r->Camera = GLCameraSim;
        r->SetSize(d.GetPaintMapDim());
    }
    FBOFootprintUpdate.MaterialLibrary = &textures.MLLBM;
    // The footprint pass tests no depth: it has no depth-stencil buffer, so its clear options
    // clear nothing.
    FBOFootprintUpdate.ClearOptions = coDepth;
    FBODryMaskUpdate.MaterialLibrary = &textures.MLDryPaint;
    FBOWetMaskUpdate.MaterialLibrary = &textures.MLWetMask;
    FBOLBMUpdate.MaterialLibrary = &textures.MLLBM;
    FBOColorUpdate.MaterialLibrary = &textures.MLPaintMap;
    FBOAdvectPass1.MaterialLibrary = &textures.MLPaintMap2;
    FBOAdvectPass1.ColorTextureName = "PaintMapBar";
    FBOAdvectPass1.RootObject = SimPaper;
    FBOAdvectPass2.MaterialLibrary = &textures.MLPaintMap;
    for (TGLFBORenderer* r : {&FBOStamp2D, &FBOStamp2DDryPaint, &FBOFlowMaskUpdate}) {
        r->ClearOptions = coColor | coDepth | coStencil;
        r->DepthBuffer = true;
    }
    for (TGLFBORenderer* r : {&FBOAdvectPass1, &FBOStamp2D, &FBOStamp2DDryPaint, &FBOFlowMaskUpdate})
        r->ForceTextureDimensions = true;
    for (TGLFBORenderer* r : Passes())
        r->GenerateMipmaps = true;
    for (TGLFBORenderer* r : {&FBOConvertFormat, &FBOFootprintUpdate, &FBOWetMaskUpdate, &FBOAdvectPass1,
                              &FBOSDFGen, &FBODampPaintExchange})
        r->GenerateMipmaps = false;
    for (TGLFBORenderer* r : {&FBOLBMUpdate, &FBOColorUpdate, &FBOAdvectPass1, &FBOAdvectPass2})
        r->BackgroundColor = glm::vec4(0.0f);
    FBOFlowMaskUpdate.RootObject = DCSimScene;
}

std::vector<TGLFBORenderer*> TSimScene::Passes() {
    return {&FBOConvertFormat, &FBOFootprintUpdate,   &FBODryMaskUpdate, &FBOWetMaskUpdate,
            &FBOLBMUpdate,     &FBOColorUpdate,       &FBOAdvectPass1,   &FBOAdvectPass2,
            &FBOSDFGen,        &FBODampPaintExchange, &FBOStamp2D,       &FBOStamp2DDryPaint,
            &FBOFlowMaskUpdate};
}

TGLFBORenderer& TSimScene::Pass(std::string_view name) {
    for (TGLFBORenderer* r : Passes())
        if (r->Name == name) return *r;
    throw ELumiwash("Unknown render pass: " + std::string(name));
}

void TSimScene::SetPassRoots(bool useFootprintBuffer, TGLBaseSceneObject* paper, TGLBaseSceneObject* scene,
                             TGLBaseSceneObject* simPaper) {
    for (TGLFBORenderer* r : {&FBODampPaintExchange, &FBOSDFGen, &FBOConvertFormat, &FBOWetMaskUpdate,
                              &FBOColorUpdate, &FBOLBMUpdate, &FBOAdvectPass2})
        r->RootObject = useFootprintBuffer ? paper : scene;
    for (TGLFBORenderer* r : {&FBOFootprintUpdate, &FBODryMaskUpdate, &FBOStamp2D, &FBOStamp2DDryPaint})
        r->RootObject = scene;
    FBOAdvectPass1.RootObject = simPaper;
}

void TSimScene::DetachPassRoots() {
    for (TGLFBORenderer* r : {&FBOConvertFormat, &FBOSDFGen, &FBODampPaintExchange, &FBOWetMaskUpdate,
                              &FBOColorUpdate, &FBOLBMUpdate, &FBOAdvectPass2, &FBOAdvectPass1,
                              &FBOFootprintUpdate, &FBODryMaskUpdate, &FBOStamp2D, &FBOStamp2DDryPaint})
        r->RootObject = nullptr;
}

void TSimScene::FitToPaper(const TPaintSimDimensons& dims, bool ownPaperPlane) {
    const float aspect = dims.GetAspectRatio();
    GLCameraSim->SceneScale = aspect > 1.0f ? 1.0f / aspect : 1.0f;
    if (!ownPaperPlane) return;
    const float span = 100.0f / (GLCameraSim->FocalLength * GLCameraSim->SceneScale);
    const float w = aspect >= 1.0f ? span : span * aspect, h = aspect >= 1.0f ? span / aspect : span;
    for (TGLPlane* p : {SimPaper, GLBCLBMTemplate, GLBCMaskTemplate, GLBCPaintMapTemplate}) {
        p->Width = w;
        p->Height = h;
    }
}

void TSimScene::SetAdvectionScheme(uint8_t scheme, TGLMaterialLibrary* colorLib) {
    FBOColorUpdate.Active = scheme != 1;
    if (DCMcC) DCMcC->Visible = scheme == 1;
    if (scheme == 2) {
        if (FBOColorUpdate.OnAfterRender) FSavedColorAfterRender = std::move(FBOColorUpdate.OnAfterRender);
        FBOColorUpdate.OnAfterRender = nullptr;
    } else {
        if (FSavedColorAfterRender) FBOColorUpdate.OnAfterRender = std::move(FSavedColorAfterRender);
        FSavedColorAfterRender = nullptr;
    }
    if (colorLib) FBOColorUpdate.MaterialLibrary = colorLib;
}

} // namespace lw
