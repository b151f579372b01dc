// The image importer: stage passes of the import program over the active layer's settled maps.
#include "uImageImporter.h"

#include "uAlphaModeMan.h"

#include <algorithm>
#include <cstdio>

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uTexOpShaders.h"
#include "uTranslate.h"
#include "uUndoManager.h"
#include "uUndoOperation.h"

namespace lw {

namespace {

// Lays a picture into the active layer's settled maps by drawing the import scene from their ping
// textures into their pong textures and copying the result back. The single-stage ImportImage
// validates the picture, grows the paper if asked, saves undo, places the two planes and calls
// RenderToTexture; the renderer callbacks and the program handler registered in Init then supply
// targets, sources and uniforms. They communicate through members: FInput, FStraightSource,
// FProcessStage and FAlphaMode must be set before the render, and the first two are dropped when
// the stage ends. The whole-import overload chains the stages, and since each reads ping, a stage
// builds on the one before it. Init has to run before the first import.
constexpr uint8_t kGrey = 5;
// The order is that of the render targets: paint, mask, attributes. The base plane's Source0 to
// Source2 are filled in the same order, so a change here must be made there too.
const char* const kSettledMaps[3] = {"DryPaintMap", "DryMaskMap", "DryAttribMap"};

// Rounds up for a non-negative a and a positive b: 4101 over 4 gives 4104 / 4 = 1026, while 4100
// over 4 stays 1025.
int32_t CeilDiv(int32_t a, int32_t b) {
    return (a + b - 1) / b;
}

void Say(const std::string& line) {
    if (Console) Console->Display(line, kGrey);
}

// Looked up afresh at each use, so that the callbacks registered once in Init work on the layer
// active at render time. Inside RenderToTexture the exceptions raised here turn into a false
// return.
TGLMatLibPingPong& DrySet() {
    if (!Paper || !Paper->LayerManager->Initialized()) throw ELumiwash("The paper is not initialised");
    TGLMatLibPingPong* set = Paper->LayerManager->ActiveMLPPSet().DryPaint;
    if (!set) throw ELumiwash("The active layer has no settled-paint maps");
    return *set;
}

} // namespace

// Example at ratio 4: the paint map is 1000 x 750, the dry mask 4000 x 3000 and the picture 4105 x
// 2000. The new width is 4108 / 4 = 1027, the height stays 750, so dW is 27 and Delta becomes left
// 13, top 0, right 14, bottom 0.
TImportGrowth ComputeImportGrowth(TDim2D picture, const TPaintSimDimensons& dims) {
    TImportGrowth g;
    const TDim2D d = dims.GetDryMaskDim();
    const TDim2D p = dims.GetPaintMapDim();
    g.NewPaintMapDim = p;
    g.Needed = picture.Width > d.Width || picture.Height > d.Height;
    // A picture that fits leaves with the present paint-map size and SizeDiffers false, so callers
    // can read the result without testing Needed first.
    if (!g.Needed) return g;
    // The divisor is the paper's own dry-mask ratio: the dry-mask map is ratio x the paint map.
    const int32_t ratio = std::max(1, dims.DryMaskRatio);
    // Taking the larger of picture and dry mask per side keeps a side that is already long enough
    // from shrinking when only the other one has to grow.
    g.NewPaintMapDim = {CeilDiv(std::max(picture.Width, d.Width), ratio),
                        CeilDiv(std::max(picture.Height, d.Height), ratio)};
    const int32_t dW = g.NewPaintMapDim.Width - p.Width, dH = g.NewPaintMapDim.Height - p.Height;
    g.SizeDiffers = dW != 0 || dH != 0;
    g.Delta.Assign(dW / 2, dH / 2, dW - dW / 2, dH - dH / 2);
    return g;
}

void AlignGLPlaneByTexelSize(const TGLPlane& master, TGLPlane& target, TDim2D textureDim,
                             TDim2D artworkTexDim, bool roundOffForExactTexel) {
    // The height is a divisor below. With an empty artwork the target plane keeps whatever size
    // and place it had.
    if (artworkTexDim.Height <= 0 || artworkTexDim.Width <= 0) return;
    // One texel size, taken from the heights, serves both axes, so the texels are taken to be
    // square. A master 10 high showing 1000 rows gives 0.01 per texel, and a 300 x 200 texture
    // becomes a plane of 3 x 2.
    const float texel = master.Height / static_cast<float>(artworkTexDim.Height);
    target.Width = texel * static_cast<float>(textureDim.Width);
    target.Height = texel * static_cast<float>(textureDim.Height);
    target.Position = master.Position;
    target.Direction = master.Direction;
    target.Up = master.Up;
    if (!roundOffForExactTexel) return;
    // The plane's local x and y run along the texture's columns and rows.
    const glm::vec3 x = glm::normalize(glm::cross(master.Up, master.Direction));
    const glm::vec3 y = glm::normalize(master.Up);
    // An artwork 1000 wide and a picture 301 wide leave 699 texels, 349.5 on either side when
    // centred; half a texel of shift makes the margins 349 and 350. The test is against 0, not 1,
    // because a picture larger than the artwork gives a negative remainder of -1.
    if ((artworkTexDim.Width - textureDim.Width) % 2 != 0) target.Position -= x * (0.5f * texel);
    if ((artworkTexDim.Height - textureDim.Height) % 2 != 0) target.Position -= y * (0.5f * texel);
}

// The plane sizes given here are provisional: ImportImage resizes both planes before it renders.
// Both dummy cubes start hidden; ImportImage shows DCImportTarget for its stage and the renderer's
// callback shows DCImport for the draw.
void TModPaintSim::BuildImportScene() {
    TGLMaterialLibrary& lib = FTextures->OwnPaperLib;
    for (const char* n : {"ImportImage", "ImportBase"})
        if (!lib.Find(n)) lib.Add(n);
    DCImport = &DCSimScene->AddChild<TGLDummyCube>("DCImport");
    DCImport->Visible = false;
    DCImportTarget = &DCImport->AddChild<TGLDummyCube>("DCImportTarget");
    DCImportTarget->Visible = false;
    GLPlaneImportBase = &DCImportTarget->AddChild<TGLPlane>("GLPlaneImportBase", 10.0f, 10.0f);
    GLPlaneImport = &DCImportTarget->AddChild<TGLPlane>("GLPlaneImport", 1.0f, 1.0f);
    for (TGLPlane* p : {GLPlaneImportBase, GLPlaneImport})
        LayPlaneOnPaper(*p, 0.005f);
    GLPlaneImportBase->Material = {&lib, "ImportBase"};
    GLPlaneImport->Material = {&lib, "ImportImage"};
}

// The host's nodes are taken only when all four are present. A partly filled host falls back to
// the module's own four, so planes and parents from two scenes are never mixed.
TModPaintSim::TImportScene TModPaintSim::ImportScene() const {
    if (Host.DCImport && Host.DCImportTarget && Host.GLPlaneImportBase && Host.GLPlaneImport)
        return {Host.DCImport, Host.DCImportTarget, Host.GLPlaneImportBase, Host.GLPlaneImport};
    return {DCImport, DCImportTarget, GLPlaneImportBase, GLPlaneImport};
}

TGLTexture& TModPaintSim::ImportImageTexture() {
    TGLLibMaterial* m = ImportScene().GLPlaneImport->Material.Resolve();
    if (!m) throw ELumiwash("The import scene has no material \"ImportImage\"");
    return m->Texture;
}

TImageImporter::TImageImporter(TModPaintSim& sim) : FSim(sim) {}

// The handlers and callbacks that capture this stay registered after Init returns, so the importer
// must live as long as the simulation can still call them.
void TImageImporter::Init() {
    FSim.SetApplyHandler("ShImportDryPaintApply", [this](TGLSLShader& s) { ShImportDryPaintApply(s); });
    FSim.SetApplyHandler("ShPaintSettleFlattenApply", [](TGLSLShader& s) {
        TGLMatLibPingPong& set = DrySet();
        s.SetTexture("uDryPaintMap", *set.PingTex(set.IndexOf("DryPaintMap")));
    });
    FFBORenderer.Camera = FSim.GLCameraSim;
    // Every texel starts at zero, so the base plane has to cover the whole paper; old paint that
    // it did not copy would be lost in the result.
    FFBORenderer.ClearOptions = coColor;
    FFBORenderer.BackgroundColor = glm::vec4(0.0f);
    FFBORenderer.DepthBuffer = false;
    FFBORenderer.ForceTextureDimensions = false;
    FFBORenderer.GenerateMipmaps = false;
    // The sources are gathered again for each render, because the ping textures depend on the
    // active layer and stage 0 may read a straight-alpha copy instead of the settled paint.
    FFBORenderer.OnBeforeRender = [this](TGLFBORenderer&) {
        TGLMatLibPingPong& set = DrySet();
        FBaseInput = {};
        FBaseInput.Source0 = PaintSource();
        FBaseInput.Source1 = set.PingTex(set.IndexOf("DryMaskMap"));
        FBaseInput.Source2 = set.PingTex(set.IndexOf("DryAttribMap"));
        HandPassInput(FBaseInput);
        if (TGLBaseSceneObject* dc = FSim.ImportScene().DCImport) dc->Visible = true;
    };
    FFBORenderer.OnSetTextureTargets = [](TGLFBORenderer&, TGLTextureArray& targets) {
        TGLMatLibPingPong& set = DrySet();
        for (const char* n : kSettledMaps)
            targets.push_back(set.PongTex(set.IndexOf(n)));
    };
    FFBORenderer.OnAfterRender = [this](TGLFBORenderer&) {
        if (TGLBaseSceneObject* dc = FSim.ImportScene().DCImport) dc->Visible = false;
        Say("TImageImporter.FBOAfterRender called");
    };
}

void TImageImporter::AssignScenePrograms() {
    const TModPaintSim::TImportScene scene = FSim.ImportScene();
    if (TGLLibMaterial* m = scene.GLPlaneImportBase->Material.Resolve()) m->Shader = &FSim.Sh("ShTexSimple");
    if (TGLLibMaterial* m = scene.GLPlaneImport->Material.Resolve()) {
        m->Shader = &FSim.Sh("ShImportDryPaint");
        m->TextureEnabled = false; // the handler hands the picture
    }
}

// Both the base plane and the import program get their paint through here, so the copied
// surroundings and the picture area start from the same alpha form within a stage.
TGLTexture* TImageImporter::PaintSource() {
    if (FStraightSource) return &FStraightPaint;
    TGLMatLibPingPong& set = DrySet();
    return set.PingTex(set.IndexOf("DryPaintMap"));
}

// Without an input, as outside an ImportImage call, the picture size is handed as 0 x 0 and
// uPicture is left unset. The mode and stage numbers go over as floats, so imReplace arrives as
// 1.0.
void TImageImporter::ShImportDryPaintApply(TGLSLShader& s) {
    TGLMatLibPingPong& set = DrySet();
    s.SetTexture("uDryPaintMap", *PaintSource());
    s.SetTexture("uDryMaskMap", *set.PingTex(set.IndexOf("DryMaskMap")));
    s.SetTexture("uDryAttribMap", *set.PingTex(set.IndexOf("DryAttribMap")));
    if (FInput) s.SetTexture("uPicture", *FInput);
    const glm::vec2 size = FInput ? glm::vec2(FInput->Width(), FInput->Height()) : glm::vec2(0.0f);
    s.SetUniform("uPictureSize", size);
    s.SetUniform("uImportMode", static_cast<float>(ImportMode));
    s.SetUniform("uStage", static_cast<float>(FProcessStage));
    s.SetUniform("uPremultiplied", FAlphaMode == laPreMultipliedRGBA ? 1.0f : 0.0f);
}

bool TImageImporter::RenderToTexture(int32_t aWidth, int32_t aHeight) {
    const TModPaintSim::TImportScene scene = FSim.ImportScene();
    // The renderer's OnAfterRender hides DCImport after a normal draw; this guard also covers an
    // exception thrown before that callback is reached.
    struct THide {
        TGLBaseSceneObject* DC;
        ~THide() {
            if (DC) DC->Visible = false;
        }
    } hide{scene.DCImport};
    try {
        if (OnBeforeRender) OnBeforeRender();
        TGLMatLibPingPong& set = DrySet();
        for (int i = 0; i < 3; ++i) {
            const int k = set.IndexOf(kSettledMaps[i]);
            FTargetTex[i] = set.PingTex(k);
            const TGLTexture& t = *set.PongTex(k);
            // The viewport is set from the arguments, so the pong maps must already have that
            // size. After a growth this catches maps that were not re-created to match, before
            // anything is drawn.
            if (t.Width() != aWidth || t.Height() != aHeight)
                throw ELumiwash("The settled maps are not " + std::to_string(aWidth) + " x " +
                                std::to_string(aHeight));
        }
        // The scene may be the host's, bound after Init: its materials get their programs here.
        AssignScenePrograms();
        FFBORenderer.SetSize(aWidth, aHeight);
        FFBORenderer.Camera = FSim.GLCameraSim;
        FFBORenderer.RootObject = scene.DCImportTarget;
        // This method does not show the target itself. A direct caller must make DCImportTarget
        // visible first, or the call ends in false.
        if (!scene.DCImportTarget || !scene.DCImportTarget->Visible)
            throw ELumiwash("The import target is not shown");
        if (!TexOp) throw ELumiwash("The texture operations are not initialised");
        TexOp->RenderPass(FFBORenderer);
        Say("TImageImporter.RenderToTexture " + std::to_string(aWidth) + " x " + std::to_string(aHeight));
        return true;
    } catch (const std::exception& e) {
        // The text is kept because the caller gets only a bool; ImportImage appends it to the
        // message it raises.
        FLastRenderError = e.what();
        Say(std::string("TImageImporter.RenderToTexture failed: ") + e.what());
        return false;
    }
}

// The order matters: checks that can refuse the picture's size come first, then undo, then the
// growth that replaces the textures, and last the placing and drawing at the final size.
void TImageImporter::ImportImage(TGLTexture& aInputTex, int aExpandFlag, bool aSaveUndo,
                                 TArtworkAlphaMode aAlphaMode, int32_t aStage) {
    if (!Paper) throw ELumiwash("The paper is not initialised");
    if (aInputTex.Width() <= 0 || aInputTex.Height() <= 0) throw ELumiwash(_("The picture is empty."));
    FProcessStage = aStage;
    FAlphaMode = aAlphaMode;
    aInputTex.SetEnabled(true);
    const TDim2D picture = aInputTex.Dim();

    TCropExpandOp op;
    TPaintSimDimensons grown = Paper->PaintSimDimensons;
    TImportGrowth growth = ComputeImportGrowth(picture, Paper->PaintSimDimensons);
    // The user is asked only when the picture does not fit. After a refusal the import goes on at
    // the present size, with the picture plane centred and larger than the base plane.
    if (growth.Needed) {
        if (aExpandFlag < 0)
            op.ResizeFlag =
                ShowMessageBox(TMsgKind::mkConfirmation, "Lumiwash",
                               _("Expand paper to accommodate import image?"), {mrYes, mrNo}) == mrYes;
        else
            op.ResizeFlag = aExpandFlag > 0;
    }
    if (op.ResizeFlag) {
        op.Delta = growth.Delta;
        // Refused before anything changes: the grown paper must fit the GPU's textures.
        const TPaintSimDimensons& now = Paper->PaintSimDimensons;
        try {
            grown.Assign(growth.NewPaintMapDim.Width, growth.NewPaintMapDim.Height, now.LBMRatio,
                         now.DryMaskRatio, now.DryMaskSRRatio, now.OutputScale);
        } catch (const std::exception&) {
            char text[200];
            std::snprintf(text, sizeof text, "%s (%d x %d)",
                          _("The picture needs a paper larger than this graphics card can hold."),
                          picture.Width, picture.Height);
            throw ELumiwash(text);
        }
    }

    // Saved while the maps still hold the old size and content. A growing import is recorded as a
    // crop-expand with its margins; otherwise the settled paint alone is recorded.
    if (aSaveUndo && UndoManager) {
        TUndoOperation u = MakeUndoOperation(op.ResizeFlag ? uaCropExpand : uaSettledPaintOnly,
                                             kWholeTextureRect, true, qtUndefined, 0);
        if (op.ResizeFlag) u.Delta = op.Delta;
        UndoManager->SaveToUndo(true, u, true);
    }

    if (op.ResizeFlag && growth.SizeDiffers) {
        // The module's crop-expand re-creates the simulation textures at the new size, the
        // content moved by the margins.
        Paper->PaintSimDimensons = grown;
        FSim.InitTextures(grown, true, false, op);
        const TDim2D d = Paper->PaintSimDimensons.GetDryMaskDim();
        char text[96];
        std::snprintf(text, sizeof text, "Changing paper dim to %d x %d", d.Width, d.Height);
        Say(text);
    }

    // Read after the growth, because the dry-mask size may just have changed and both planes and
    // the render use it.
    const TDim2D d = Paper->PaintSimDimensons.GetDryMaskDim();
    // A borrowed pointer, valid for this stage alone. The guard below resets it on every exit, so
    // no later handler call can reach a texture the caller has since freed.
    FInput = &aInputTex;
    // The import target shows only while this stage renders, however it ends.
    const TModPaintSim::TImportScene scene = FSim.ImportScene();
    struct TDrop {
        TGLTexture*& In;
        TGLBaseSceneObject* Target;
        bool& Straight;
        ~TDrop() {
            In = nullptr;
            Straight = false;
            if (Target) Target->Visible = false;
        }
    } drop{FInput, scene.DCImportTarget, FStraightSource};
    if (scene.DCImportTarget) scene.DCImportTarget->Visible = true;
    if (aStage == 0 && aAlphaMode == laPreMultipliedRGBA) {
        // Stage 0 works on straight colours: it reads the settled paint made straight in a
        // texture of its own (the maps stay as they are until the copy back), and the whole import
        // multiplies the alpha in again once after it.
        TGLMatLibPingPong& set = DrySet();
        TGLTexture& ping = *set.PingTex(set.IndexOf("DryPaintMap"));
        FStraightPaint.SetFormat(ping.Format());
        FStraightPaint.SetBlankSize(ping.Dim());
        TexOp->MultiplyAlpha(ping, FStraightPaint, maInverveMultiplyAlpha);
        // Set last, so that PaintSource switches over only once the straight copy has been filled.
        FStraightSource = true;
    }
    // The host's paper plane takes precedence over the module's own. The cast yields null for a
    // node that is not a plane, which the next check reports.
    const TGLPlane* paper =
        dynamic_cast<const TGLPlane*>(FSim.Host.SimPaper ? FSim.Host.SimPaper : FSim.SimPaper);
    if (!paper) throw ELumiwash("The simulation has no paper plane");
    // The base plane covers the paper; the picture plane lies over it at one picture pixel per
    // dry-mask texel.
    AlignGLPlaneByTexelSize(*paper, *scene.GLPlaneImportBase, d, d, false);
    AlignGLPlaneByTexelSize(*paper, *scene.GLPlaneImport, picture, d, true);
    // The render wrote to pong only. Raising here, before the copy back, leaves the ping maps as
    // the stage found them.
    if (!RenderToTexture(d.Width, d.Height))
        throw ELumiwash(
            std::string(_("The picture could not be imported: the graphics card failed to render it.")) +
            " (" + FLastRenderError + ")");
    // Copying instead of flipping leaves the new content in both textures of each map, and the
    // next stage reads it from ping.
    TGLMatLibPingPong& set = DrySet();
    for (const char* n : {"DryPaintMap", "DryAttribMap", "DryMaskMap"})
        set.CopyPongToPing(n);
    Paper->SetHasContent(true);
}

void TImageImporter::ImportImage(TGLTexture& aInputTex, int aExpandFlag, bool aSaveUndo,
                                 TArtworkAlphaMode aAlphaMode) {
    // Growth and undo are handled by this first call alone. The later stages pass 0 and false, so
    // one undo entry covers the whole import and the user is asked at most once.
    ImportImage(aInputTex, aExpandFlag, aSaveUndo, aAlphaMode, 0);
    if (aAlphaMode == laPreMultipliedRGBA) {
        TGLMatLibPingPong& set = DrySet();
        const int k = set.IndexOf("DryPaintMap");
        TexOp->MultiplyAlpha(*set.PingTex(k), *set.PongTex(k), maMultiplyAlpha);
        // The next stages read ping: it must hold the premultiplied paint.
        set.CopyPongToPing(k);
    }
    // Repeated stage numbers are not redundant: every pass reads what the previous one copied into
    // ping, so the three runs of stage 1, and then of stage 2, build on each other.
    for (int32_t stage : {1, 1, 1, 2, 2, 2, 3, 4})
        ImportImage(aInputTex, 0, false, aAlphaMode, stage);
}

// The result is taken over by a flip, so the paint from before the flattening remains in pong
// until something writes there.
void TImageImporter::FlattenSettledPaint() {
    TGLMatLibPingPong& set = DrySet();
    const int k = set.IndexOf("DryPaintMap");
    TexOp->ProcessTexture(*set.PongTex(k), FSim.Sh("ShPaintSettleFlatten"), false);
    set.Flip(k);
}

// The file is decoded and checked before the import texture is touched, so an unreadable file
// leaves the previous picture in place. A false aExpand maps to 0, which never asks the user.
void ImportImageFile(TModPaintSim& sim, const std::filesystem::path& file, bool aExpand) {
    TImageImporter* importer = sim.ImageImporter();
    if (!importer) throw ELumiwash("The image importer is not started");
    TPixels32 picture = LoadImageFile(file);
    if (picture.Width <= 0 || picture.Height <= 0) throw ELumiwash(_("The picture is empty."));
    TGLTexture& tex = sim.ImportImageTexture();
    // Nearest filtering suits the placement of one picture pixel per dry-mask texel: no
    // neighbouring pixels are blended in.
    tex.SetMinFilter(miNearest);
    tex.SetMagFilter(maNearest);
    tex.SetPicture(std::move(picture));
    importer->ImportImage(tex, aExpand ? 1 : 0, true, AlphaModeMan.GetAlphaMode());
}

// Works on whatever picture the last import left in the material; an empty texture raises the
// empty-picture error.
void TImageImporter::RunProcessStage() {
    ImportImage(FSim.ImportImageTexture(), 0, false, AlphaModeMan.GetAlphaMode(), FProcessStage);
}

// Does nothing, without an error, when the texture operations, the paper or the layer's wet-mask
// set are absent.
void ApplyImportedDryMask(TModPaintSim& sim) {
    if (!TexOp || !Paper || !Paper->LayerManager->Initialized()) return;
    TGLMatLibPingPong* wet = Paper->LayerManager->ActiveMLPPSet().WetMask;
    if (!wet) return;
    const int k = wet->IndexOf("MaskMap");
    // In place: the pass reads the wet mask it rewrites.
    TexOp->ProcessTexture(*wet->PingTex(k), sim.Sh("ShOnImportDryMask"), true);
}

} // namespace lw
