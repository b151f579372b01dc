#pragma once
// The simulation module's scene: the root GLScene with the module's own objects (the simulation
// camera, the pass groups, the effectors with the tuft meshes, the stamp and the drop templates, the
// module's paper plane with its boundary-condition planes, the import stand-ins) and the frame-buffer
// passes that render under it into the textures' libraries. The host's scene objects replace the
// module's where it has them (uPaintSim.h). Owned by the module; main thread only.
#include <string_view>
#include <vector>

#include "uGLFBORenderer.h"
#include "uGLScene.h"
#include "uPaperDimensions.h"

namespace lw {

class TSimTextures;

class TSimScene {
public:
    // Builds the scene (materials from the textures' stand-in paper library) and the passes (into
    // the textures' libraries) at the default simulation dimensions.
    explicit TSimScene(TSimTextures& textures);
    TSimScene(const TSimScene&) = delete;
    TSimScene& operator=(const TSimScene&) = delete;

    // ---- scene (owned by GLScene)
    TGLDummyCube GLScene{"GLScene"};
    TGLDummyCube* DCPaintSim = nullptr;
    TGLCamera* GLCameraSim = nullptr;
    TGLDummyCube* DCSimScene = nullptr;
    TGLDummyCube* SimPasses = nullptr;
    TGLDummyCube *DCDeposition = nullptr, *DCWaterFlow = nullptr, *DCColorAdvect = nullptr, *DCMcC = nullptr;
    TGLDummyCube *DCEffectors = nullptr, *DCTuftMeshes = nullptr;
    // The 2-D stamp's container and plane (the effector manager shows them in stamp mode).
    TGLDummyCube* DCStamp2D = nullptr;
    TGLPlane* GLInkingStamp2D = nullptr;
    TGLMesh *GLTuftMesh = nullptr, *GLTuftLinkMesh = nullptr, *GLTouchBlob = nullptr;
    TGLDirectOpenGL* GLSimFixedTuft = nullptr;
    TGLDummyCube *DCInkDropParticles = nullptr, *DCDripParticles = nullptr;
    TGLMesh *GLInkDrop = nullptr, *GLInkDripDrop = nullptr;
    TGLDummyCube* DCSimPaper = nullptr;
    TGLPlane* SimPaper = nullptr;
    TGLDummyCube* DCBoundaryCondition = nullptr;
    TGLPlane *GLBCLBMTemplate = nullptr, *GLBCMaskTemplate = nullptr, *GLBCPaintMapTemplate = nullptr;
    // The stand-ins of the main window's import scene (hidden; the image importer builds them).
    TGLDummyCube *DCImport = nullptr, *DCImportTarget = nullptr;
    TGLPlane *GLPlaneImportBase = nullptr, *GLPlaneImport = nullptr;

    // ---- passes
    TGLFBORenderer FBOConvertFormat{"FBOConvertFormat"}, FBOFootprintUpdate{"FBOFootprintUpdate"},
        FBODryMaskUpdate{"FBODryMaskUpdate"}, FBOWetMaskUpdate{"FBOWetMaskUpdate"},
        FBOLBMUpdate{"FBOLBMUpdate"}, FBOColorUpdate{"FBOColorUpdate"}, FBOAdvectPass1{"FBOAdvectPass1"},
        FBOAdvectPass2{"FBOAdvectPass2"}, FBOSDFGen{"FBOSDFGen"},
        FBODampPaintExchange{"FBODampPaintExchange"}, FBOStamp2D{"FBOStamp2D"},
        FBOStamp2DDryPaint{"FBOStamp2DDryPaint"}, FBOFlowMaskUpdate{"FBOFlowMaskUpdate"};
    std::vector<TGLFBORenderer*> Passes();
    // A pass by name; raises ELumiwash for an unknown name.
    TGLFBORenderer& Pass(std::string_view name);
    // The passes' scene roots: the paper-bound passes draw paper (the footprint buffer on) or scene,
    // the deposition and stamp passes scene, the first advection pass simPaper.
    void SetPassRoots(bool useFootprintBuffer, TGLBaseSceneObject* paper, TGLBaseSceneObject* scene,
                      TGLBaseSceneObject* simPaper);
    // The passes let go of their roots (before the scene objects they draw go).
    void DetachPassRoots();
    // The camera's scale for the aspect of dims; with ownPaperPlane the module's paper plane and the
    // boundary-condition planes over it fill the camera's view of the paper, so every pass that
    // draws it covers the whole map.
    void FitToPaper(const TPaintSimDimensons& dims, bool ownPaperPlane);
    // The pigment passes of an advection scheme: 0 the colour pass, 1 the MacCormack passes, 2 the
    // colour pass kept for inspection (it renders into the raw ping and keeps it: its after-render
    // event is set aside until another scheme brings it back). The colour pass renders into
    // colorLib; a null library leaves it where it is.
    void SetAdvectionScheme(uint8_t scheme, TGLMaterialLibrary* colorLib);

private:
    TGLFBORenderer::TRenderEvent FSavedColorAfterRender;
};

} // namespace lw
