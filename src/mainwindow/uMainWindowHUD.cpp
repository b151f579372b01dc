/*
 * Draws and drives the overlay on the canvas: the tap icons, the brush hint with its loading
 * swatch, two pop-up menus, the logo and the zoom read-out. The constructor builds the scene nodes
 * under the window's DCHUD, hands them to the helpers and then fills hooks of the window, the
 * pointer, the key poller, the view and the engine, so control mostly arrives through those
 * lambdas. Icon pictures, loading textures and the logo share one material library, MLIcons, and
 * are looked up by name. A finger tap is only recorded by TouchDown and TouchUp; the window's
 * overlay stage collects it later and runs the icon's command. CreateIcons may be called again to
 * exchange the icon set, and the DPI scale is kept here and copied to the helpers and the window.
 */
#include "uMainWindowHUD.h"

#include <epoxy/gl.h>

#include "uBrushHead.h"
#include "uBrushVisuals.h"
#include "uConsole.h"
#include "uMainWindow.h"
#include "uPaintSim.h"
#include "uPointerDispatch.h"
#include "uResources.h"
#include "uSCursor.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uTranslate.h"
#include "uUsageLog.h"
#include "uVisShaders.h"

namespace lw {

namespace {
void Setup(TGLSLShader& s, std::string_view vp, std::string_view fp) {
    s.SetVertexProgram(std::string(GetResource(vp)));
    s.SetFragmentProgram(std::string(GetResource(fp)));
    s.VertexName = std::string(vp);
    s.FragmentName = std::string(fp);
    s.Enabled = true;
}
// Gives null for an unknown name and also for a material whose texture has no width or height, so
// callers have one test for a picture that is not there. The pointer leads into the library's own
// material and is not the caller's to free.
TGLTexture* TextureOf(TGLMaterialLibrary& ml, std::string_view name) {
    TGLLibMaterial* m = ml.Find(name);
    return m && m->Texture.Width() > 0 && m->Texture.Height() > 0 ? &m->Texture : nullptr;
}
} // namespace

// The labels are only marked for translation by N_ here; CreateIcons translates them when it makes
// each icon. The tables are static, so the returned reference stays valid. The simple set has no
// Redo, Save or Settle, which is why the lookups by name below must accept a missing icon.
const std::vector<TIconSpec>& IconSet(bool simpleMode) {
    static const std::vector<TIconSpec> simple = {
        {"IconUndo", N_("Undo"), iaTopLeft},
        {"IconClear", N_("Clear"), iaBottomLeft},
    };
    static const std::vector<TIconSpec> full = {
        {"IconOpen", N_("Open"), iaTopLeft},
        {"IconSave", N_("Save"), iaTopLeft},
        {"IconClear", N_("Clear"), iaBottomLeft},
        {"IconViewReset", N_("Reset View"), iaBottomLeft},
        {"IconDry", N_("Settle"), iaBottomLeft},
        {"IconRedo", N_("Redo"), iaAutoHandSide},
        {"IconUndo", N_("Undo"), iaAutoHandSide},
        {"IconEraser", N_("Switch Eraser"), iaAutoHandSide},
        {"IconBrush", N_("Switch Brush"), iaAutoHandSide},
    };
    return simpleMode ? simple : full;
}

// The order matters. BuildScene comes before the Init calls because they are handed the labels and
// sprites it creates, and it also sets FDPIScale to 1, which Icons.Init receives.
TMainHUD::TMainHUD(TMainWindow& window) : W(window) {
    Setup(FHUDShader, "TexSimple.vp", "HUDTexture.fp");
    Setup(FFlatShader, "Standard.vp", "FlatColor.fp");
    BuildScene();
    Icons.Init(GLBrushLabel, &GLWinFont16, &BrushHint, FDPIScale);
    BrushHint.Init({GLBrushLabel, DCBrushHint, GLLoadingLabel, HUDLoadingColor, HUDLoadingColorPureWhite,
                    HUDLoadingWater});
    MMBMenu.Init(*W.Scene.DCHUD, &MLIcons, &GLWinFont16, "IconMouseWheel", 48, 48);
    MMBMenu.InitMenuItems(MMBMenuItems(), 4);
    DialMenu.Init(*W.Scene.DCHUD, &MLIcons, &GLWinFont16, "IconDial", 48, 48);
    DialMenu.InitMenuItems(DialMenuItems(), 2);
    // A lone two-finger tap does nothing yet.
    TwoFingerTapPresser.OnSingleTap = [](TDoublePresser&) {};
    // Binding comes last, since some of the hooks read sprites such as HUDLoadingColor and the
    // helpers set up above.
    Bind();
}

TMainHUD::~TMainHUD() {
    Unbind();
    TGLDummyCube* hud = W.Scene.DCHUD;
    if (!hud) return;
    // Both nodes draw through callbacks that capture this object, and the labels and loading
    // sprites hang below DCBrushHint, so they have to leave the window's scene before this object
    // is gone.
    for (TGLBaseSceneObject* o : {static_cast<TGLBaseSceneObject*>(DGLHUDIcons), static_cast<TGLBaseSceneObject*>(DCBrushHint)})
        if (o) hud->RemoveChild(o);
}

const std::vector<std::string>& TMainHUD::MMBMenuItems() {
    static const std::vector<std::string> items = {"Brush Size", "Paint Load", "Wetness", "Scratchiness",
                                                   "Zoom",       "Rotate",     "Undo / Redo"};
    return items;
}

const std::vector<std::string>& TMainHUD::DialMenuItems() {
    static const std::vector<std::string> items = {"Brush Size", "Paint Load", "Wetness", "Scratchiness", "Hue"};
    return items;
}

void TMainHUD::OnWindowResize(int w, int h) {
    Icons.OnWindowResize(w, h);
    // This also stores the viewer's size, which SetDPIScale and LoadLogoTexture use later to place
    // the logo without waiting for another resize.
    UpdateBrandnamePosition(float(w), float(h));
    MMBMenu.OnParentReize(w, h);
    DialMenu.OnParentReize(w, h);
}

void TMainHUD::BuildScene() {
    TGLDummyCube& hud = *W.Scene.DCHUD;
    DGLHUDIcons = &hud.AddChild<TGLDirectOpenGL>("DGLHUDIcons");
    DGLHUDIcons->OnRender = [this](const TGLRenderInfo& ri) { Icons.Render(ri, ri.ViewportWidth); };
    DCBrushHint = &hud.AddChild<TGLDummyCube>("DCBrushHint");
    DCBrushHint->Visible = false;
    TGLDummyCube& b = *DCBrushHint;

    // The loading swatch: the engine's loading programs draw the colour and the water drop.
    TGLLibMaterial& water = MLIcons.Add("HUDLoadingWater");
    water.Shader = W.Sim().FindShader("ShTuftLoadingWater");
    water.Blending = bmTransparency;
    TGLLibMaterial& colour = MLIcons.Add("HUDLoadingColor");
    colour.Shader = W.Sim().FindShader("ShTuftLoadingColor");
    colour.Blending = bmTransparency;
    TGLLibMaterial& white = MLIcons.Add("HUDLoadingColorPureWhite");
    white.Shader = &FFlatShader;
    white.Blending = bmTransparency;
    white.FrontDiffuse = {1.0f, 1.0f, 1.0f, 0.9f};
    // These two materials are made without a picture. LoadTuftTextures finds them by name and
    // fills in only the texture, so the blending has to be set here.
    MLIcons.Add("TuftLoadingUI").Blending = bmTransparency;
    MLIcons.Add("TuftLoadingWaterDrop").Blending = bmTransparency;

    // The callback node is added ahead of the sprite it switches. With children drawn in the order
    // they were added, Visible is settled before the sprite's turn in the same frame; the colour
    // sprites below follow the same pattern.
    DGLHUDLoadingWater = &b.AddChild<TGLDirectOpenGL>("DGLHUDLoadingWater");
    DGLHUDLoadingWater->OnRender = [this](const TGLRenderInfo&) {
        HUDLoadingWater->Visible = BrushHint.LoadingIndicator.ShowWater();
    };
    HUDLoadingWater = &b.AddChild<TGLHUDSprite>("HUDLoadingWater");
    HUDLoadingWater->Material = {&MLIcons, "HUDLoadingWater"};
    DGLHUDLoadingColor = &b.AddChild<TGLDirectOpenGL>("DGLHUDLoadingColor");
    DGLHUDLoadingColor->OnRender = [this](const TGLRenderInfo&) {
        HUDLoadingColorPureWhite->Visible = BrushHint.LoadingIndicator.PureWhiteVisible();
        HUDLoadingColor->Visible = BrushHint.LoadingIndicator.Visible;
    };
    // The white sprite is added before the colour sprite, so it is drawn first and lies beneath
    // the colour.
    HUDLoadingColorPureWhite = &b.AddChild<TGLHUDSprite>("HUDLoadingColorPureWhite");
    HUDLoadingColorPureWhite->Material = {&MLIcons, "HUDLoadingColorPureWhite"};
    HUDLoadingColor = &b.AddChild<TGLHUDSprite>("HUDLoadingColor");
    HUDLoadingColor->Material = {&MLIcons, "HUDLoadingColor"};

    // The touch modifier: a faint white square, brighter while held.
    TGLLibMaterial& modifier = MLIcons.Add("HUDTouchModifier");
    modifier.Shader = &FFlatShader;
    modifier.Blending = bmTransparency;
    modifier.FrontDiffuse = {1.0f, 1.0f, 1.0f, 0.1f};
    HUDTouchModifier = &hud.AddChild<TGLHUDSprite>("HUDTouchModifier");
    HUDTouchModifier->Material = {&MLIcons, "HUDTouchModifier"};
    // Position is the sprite's centre, as it is for the logo, so the 64-unit square covers 64 to
    // 128 across and 208 to 272 down. SetDPIScale does not touch this place or size.
    HUDTouchModifier->Position = {96.0f, 240.0f, 0.0f};
    HUDTouchModifier->Width = HUDTouchModifier->Height = 64.0f;
    HUDTouchModifier->Visible = false;

    // The two labels with their halo.
    DGLLoadingLabel = &b.AddChild<TGLDirectOpenGL>("DGLLoadingLabel");
    GLLoadingLabel = &DGLLoadingLabel->AddChild<TGLHUDText>("GLLoadingLabel");
    GLLoadingLabel->SetFont(&GLBrushLabelFont);
    GLLoadingLabel->Alignment = TGLHUDText::taLeftJustify;
    DGLLoadingLabel->OnRender = [this](const TGLRenderInfo& ri) { HaloRender(*DGLLoadingLabel, ri); };
    DGLBrushLabel = &b.AddChild<TGLDirectOpenGL>("DGLBrushLabel");
    GLBrushLabel = &DGLBrushLabel->AddChild<TGLHUDText>("GLBrushLabel");
    GLBrushLabel->SetFont(&GLBrushLabelFont);
    GLBrushLabel->Tag = 1; // a white halo around dark text
    GLBrushLabel->ModulateColor = {0.1f, 0.1f, 0.1f, 1.0f};
    GLLoadingLabel->ModulateColor = {0.1f, 0.1f, 0.1f, 1.0f};
    GLLoadingLabel->Tag = 1;
    DGLBrushLabel->OnRender = [this](const TGLRenderInfo& ri) { HaloRender(*DGLBrushLabel, ri); };
    // This may only run once the three loading sprites exist, because SetDPIScale writes their
    // sizes without testing the pointers. The logo's sprite is made later, and the sizing methods
    // pass over it while it is null.
    SetDPIScale(1.0f);
    const float s = FDPIScale;
    HUDLoadingWater->Width = WaterSize(s).x;
    HUDLoadingWater->Height = WaterSize(s).y;
}

void TMainHUD::HaloRender(TGLDirectOpenGL& node, const TGLRenderInfo&) {
    // The label (the node's first child, drawn next) gets its halo: white around a label tagged 1,
    // else black.
    if (node.ChildCount() == 0) return;
    // The halo colour is set again at each draw, so a changed Tag shows the next time the label is
    // drawn. A first child that is not a text is left alone.
    if (auto* text = dynamic_cast<TGLHUDText*>(&node.Child(0)))
        text->HaloColor = text->Tag == 1 ? glm::vec4(1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

// Serves the icons and the logo. An empty picture still leaves a material with the HUD shader and
// a 0 by 0 texture, so an icon can be created before its image is known, and a later call with a
// real picture fills the same material.
void TMainHUD::SetIconImage(const std::string& name, TPixels32 picture) {
    TGLLibMaterial* m = MLIcons.Find(name);
    if (!m) {
        m = &MLIcons.Add(name);
        m->Blending = bmTransparency;
    }
    m->Shader = &FHUDShader;
    if (picture.Width <= 0 || picture.Height <= 0) {
        m->Texture.SetBlankSize(0, 0);
        return;
    }
    m->Texture.SetPicture(std::move(picture));
    m->Texture.SetMinFilter(miLinear);
    m->Texture.SetMagFilter(maLinear);
    // Clamping keeps the linear filter from mixing in texels of the opposite edge, which would
    // show as a thin line along the border of a scaled icon.
    m->Texture.SetWrap(twClampToEdge, twClampToEdge);
}

void TMainHUD::LoadTuftTextures() {
    struct TTarget {
        const char* Resource;
        TGLMaterialLibrary* Library;
        const char* Material;
    };
    // Without brush visuals this is null, and the two targets that use it are skipped below while
    // the loading pictures still go to MLIcons.
    TGLMaterialLibrary* tuft = W.BrushVisuals ? &W.BrushVisuals->MLTuft : nullptr;
    const TTarget targets[] = {
        {"TuftUI", &MLIcons, "TuftLoadingUI"},
        {"WaterDrop", &MLIcons, "TuftLoadingWaterDrop"},
        {"TuftVisRGBA", tuft, "TuftVisRGBA"},
        {"DryMap", tuft, "DryMap"},
    };
    for (const TTarget& t : targets) {
        if (!t.Library) continue;
        // The try block sits inside the loop, so one missing or broken picture is logged and the
        // remaining ones still load. A missing loader and an empty image are thrown as errors to
        // reach the same log line.
        try {
            if (!LoadResourceImage) throw std::runtime_error(_("no image loader"));
            TPixels32 p = LoadResourceImage(t.Resource);
            if (p.Width <= 0 || p.Height <= 0) throw std::runtime_error(_("empty image"));
            TGLLibMaterial* m = t.Library->Find(t.Material);
            if (!m) m = &t.Library->Add(t.Material);
            m->Texture.SetPicture(std::move(p));
            m->Texture.SetMinFilter(miLinear);
            m->Texture.SetMagFilter(maLinear);
            m->Texture.SetWrap(twClampToEdge, twClampToEdge);
        } catch (const std::exception& e) {
            char buf[512];
            // A translation of this text has to keep both %s, the resource name first and the
            // reason second. A message longer than 511 characters is cut to fit the buffer.
            std::snprintf(buf, sizeof buf, _("Error loading PNG '%s': %s"), t.Resource, e.what());
            TUsageLog::ErrorMessage(buf);
        }
    }
}

void TMainHUD::CreateIcons(bool aSimpleMode, const TIconCommands& commands) {
    // The commands are stored before the icons are made, because each icon keeps a pointer to a
    // field of this member and not to the caller's argument.
    Commands = commands;
    // The icon a finger is resting on is about to be destroyed by Clear, so the pointer is dropped
    // first; a later TouchUp then finds nothing pressed.
    FTouchIcon = nullptr;
    Icons.Clear();
    Icons.SimpleMode = aSimpleMode;
    // Maps an icon's name to its command. Name and command can differ, as with IconDry, which runs
    // Settle. An unknown name gives null, and the icon is then created disabled.
    auto command = [this](const std::string& name) -> const std::function<void()>* {
        const TIconCommands& c = Commands;
        if (name == "IconUndo") return &c.Undo;
        if (name == "IconRedo") return &c.Redo;
        if (name == "IconClear") return &c.Clear;
        if (name == "IconOpen") return &c.Open;
        if (name == "IconSave") return &c.Save;
        if (name == "IconViewReset") return &c.ViewReset;
        if (name == "IconDry") return &c.Settle;
        if (name == "IconEraser") return &c.CycleEraser;
        if (name == "IconBrush") return &c.CycleBrush;
        return nullptr;
    };
    for (const TIconSpec& s : IconSet(aSimpleMode)) {
        // Only a name without a material gets the blank one, so pictures set earlier survive a
        // change of the icon set.
        if (!MLIcons.Find(s.Name)) SetIconImage(s.Name, {});
        const std::function<void()>* run = command(s.Name);
        // The command is looked at through the pointer when the icon is tapped, so a field that is
        // empty by then is simply not called. Enabled, in contrast, is worked out once here and
        // needs the update methods below to change.
        THUDIcon& icon = Icons.AddIcon(s.Name, &MLIcons, [run](THUDIcon&) {
            if (run && *run) (*run)();
        }, s.Place);
        icon.SetText(_(s.Label));
        icon.Enabled = run && *run;
    }
    // The icons are new and know only what the table gave them, so the lite mode and the undo
    // state have to be put on them again before they are laid out.
    UpdateLiteMode(W.Sim().LiteMode());
    W.UpdateUndoRedoEnabled();
    Icons.UpdateIconPositions();
}

void TMainHUD::UpdateLiteMode(bool lite) {
    // Only the full set has this icon; in simple mode the search finds nothing and the call has no
    // effect.
    if (THUDIcon* dry = Icons.FindIcon("IconDry")) dry->Visible = !lite;
}

void TMainHUD::UpdateUndoRedoEnabled(bool canUndo, bool canRedo) {
    // An icon needs both a possible step and a bound command: with canUndo true but an empty Undo
    // command it stays disabled.
    if (THUDIcon* undo = Icons.FindIcon("IconUndo")) undo->Enabled = canUndo && Commands.Undo;
    if (Icons.SimpleMode) return;
    if (THUDIcon* redo = Icons.FindIcon("IconRedo")) redo->Enabled = canRedo && Commands.Redo;
}

void TMainHUD::SetSaveEnabled(bool enabled) {
    if (THUDIcon* save = Icons.FindIcon("IconSave")) save->Enabled = enabled && Commands.Save;
}

// The new scale is stored before anything is resized, because SizeBrandname reads FDPIScale, and
// the logo is sized before it is placed, because its position depends on its width and height. The
// window's copy is what the engine's DPIScale hook returns.
void TMainHUD::SetDPIScale(float v) {
    FDPIScale = v;
    W.FDPIScale = v;
    BrushHint.SetDPI(v);
    Icons.SetDPIScale(v);
    MMBMenu.SetDPI(v);
    DialMenu.SetDPI(v);
    ScreenHint.DPIScale = v;
    HUDLoadingWater->Width = WaterSize(v).x;
    HUDLoadingWater->Height = WaterSize(v).y;
    HUDLoadingColor->Width = ColorSize(v).x;
    HUDLoadingColor->Height = ColorSize(v).y;
    HUDLoadingColorPureWhite->Width = PureWhiteSize(v).x;
    HUDLoadingColorPureWhite->Height = PureWhiteSize(v).y;
    SizeBrandname();
    UpdateBrandnamePosition(FViewerWidth, FViewerHeight);
}

bool TMainHUD::LoadLogoTexture() {
    // Cleared first, so a reload that fails hides the logo instead of leaving it marked as loaded.
    FLogoLoaded = false;
    try {
        if (LoadResourceImage) {
            TPixels32 p = LoadResourceImage("logo");
            if (p.Width > 0 && p.Height > 0) {
                SetIconImage("Logo", std::move(p));
                FLogoLoaded = true;
            }
        }
    } catch (const std::exception& e) {
        if (Console) Console->Display(std::string("LoadLogoTexture: ") + e.what(), 1);
    }
    // The sprite is created once, even when no picture could be loaded. It refers to its material
    // by name, so a later successful call only has to fill that material and show the sprite.
    if (!HUDBrandname && W.Scene.DCHUD) {
        HUDBrandname = &W.Scene.DCHUD->AddChild<TGLHUDSprite>("HUDBrandname");
        HUDBrandname->Material = {&MLIcons, "Logo"};
    }
    SizeBrandname();
    UpdateBrandnamePosition(FViewerWidth, FViewerHeight);
    SetBrandVisible(Icons.BrandingEnabled);
    return FLogoLoaded;
}

void TMainHUD::SizeBrandname() {
    if (!HUDBrandname) return;
    // At scale 1 the logo measures 200 by 68.5 units, at scale 2 it measures 400 by 137.
    HUDBrandname->Width = 400.0f * FDPIScale * 0.5f;
    HUDBrandname->Height = 137.0f * FDPIScale * 0.5f;
}

void TMainHUD::UpdateBrandnamePosition(float ViewerWidth, float ViewerHeight) {
    // The size is kept before the null test, so a logo sprite created after the last resize can
    // still be placed.
    FViewerWidth = ViewerWidth;
    FViewerHeight = ViewerHeight;
    if (!HUDBrandname) return;
    const float s = FDPIScale, w = HUDBrandname->Width, h = HUDBrandname->Height;
    // The logo goes to the side away from the icons. Position is its centre, hence the half sizes:
    // at scale 1 in a 1000 by 800 viewer, x is 868 with the icons on the left and 132 otherwise,
    // and y is 756.75.
    HUDBrandname->Position.x = Icons.IconsOnLeft() ? ViewerWidth - (32 * s + w / 2) : 32 * s + w / 2;
    HUDBrandname->Position.y = ViewerHeight - (9 * s + h / 2);
}

void TMainHUD::SetBrandVisible(bool Visible) {
    // The wish is remembered even while there is no logo; LoadLogoTexture passes it in again once
    // the picture has been tried.
    Icons.BrandingEnabled = Visible;
    if (HUDBrandname) HUDBrandname->Visible = Visible && FLogoLoaded;
}

void TMainHUD::FollowPointer(float x, float y, int screenWidth) {
    BrushHint.UpdatePosition(glm::vec3(x, y, 0.0f), screenWidth);
    Icons.UpdateLabelPosition(glm::vec3(x, y, 0.0f), screenWidth);
}

void TMainHUD::UpdateZoomDisplay() {
    if (!Feedback.Running()) return;
    ScreenHint.DisplayZoomRotateHint(W.View.GetPixelScaling(), W.View.ViewRotateAngle(), Feedback.Zooming,
                                     Feedback.Rotating);
}

// ---------------------------------------------------------------------------------------------
// binding

void TMainHUD::Bind() {
    // The lambdas below capture w by reference. It names the window itself and not a local copy,
    // so they stay valid after Bind returns for as long as the window lives.
    TMainWindow& w = W;
    // The fader's alpha goes to the brush's visuals; an idle brush fades out.
    // Only a change reaches the brush: a wake-up while fully shown leaves its look as it is.
    Fader.OnSetAlpha = [&w, last = 1.0f](TGLObjectFader& f) mutable {
        // The remembered value starts at 1, so a first report of 1 is dropped. Of the reports 1,
        // 0.5, 0.5 and 0, only the first 0.5 and the 0 go on to the brush.
        if (f.Alpha() == last) return;
        last = f.Alpha();
        if (w.BrushVisuals) w.BrushVisuals->OnFaderAlphaChange(last);
        // A parked loop draws no frames (an idle brush parks it): the fade shows only when drawn now.
        if (w.Idling() && w.Pointer && w.Pointer->Host.RenderNow) w.Pointer->Host.RenderNow();
    };
    Fader.OnObjectIdle = [] {};
    Fader.StepperEnabled = [] { return SimStepper.StepEnabled; };
    w.Host.SetObjectIsIdle = [this](bool idle) { Fader.SetObjectIsIdle(idle); };
    // Reports an input once: the record is reset as it is read, and the cursor is marked as up so
    // the same press is not taken as still held.
    w.Host.IconsGotInput = [this] {
        if (!Icons.GotInput()) return false;
        Icons.ResetInputRecord();
        SceneCursor.FIsDown = false;
        return true;
    };

    // The overlay stage's icon and indicator entries.
    TOverlayStageHooks& o = w.Overlay.Hooks;
    // Reading the flag also clears it, so one TouchUp yields one tap.
    o.TakeIconTap = [this] {
        const bool tap = IconTapPending;
        IconTapPending = false;
        return tap;
    };
    o.IconsProcessTap = [this] {
        // The icons have to see the cursor while it is still down; TouchUp pressed it, and it is
        // released only after they have looked.
        Icons.ProcessInteraction(TouchSceneCursor);
        TouchSceneCursor.SetTouchDown(false);
    };
    o.IconsProcessMainCursor = [this] { Icons.ProcessInteraction(SceneCursor); };
    o.IconsProgress = [this](double dt, double newTime) { Icons.Progress(dt, newTime); };
    o.LoadingIndicatorProgress = [this, &w](double dt, double newTime) {
        BrushHint.LoadingIndicator.PureWhiteProgress(dt, newTime);
        // The pointer's own position source comes first, then the window's, and with neither the
        // hint is placed for the point 0, 0.
        const TVector2f p = w.Stroke && w.Stroke->MouseClientPos ? w.Stroke->MouseClientPos()
                            : w.Host.MouseClientPos                ? w.Host.MouseClientPos()
                                                                   : TVector2f(0.0f);
        FollowPointer(p.x, p.y, w.Viewer.Width());
    };

    // The pointer: a press on an icon is the icon's; no stroke starts over an icon.
    if (w.Stroke) {
        TPointerToStrokeHost& s = w.Stroke->Host;
        // The press's own place (a tap or a test's click may come without a move before it).
        s.IconTookPress = [this, &w] {
            if (w.Stroke->MouseClientPos) {
                // The fractions are cut off, so 12.9 becomes 12. Without a position source the
                // cursor keeps its last place and the icons are tested there.
                const TVector2f p = w.Stroke->MouseClientPos();
                SceneCursor.Update(static_cast<int>(p.x), static_cast<int>(p.y));
            }
            return Icons.ProcessInteraction(SceneCursor);
        };
        s.CursorCanStartStroke = [this, &w] {
            return w.Pointer->CursorCanStartStroke(Icons.IsCursorOnAnyIcon(SceneCursor), MMBMenu.Visible());
        };
        s.HUDMenuEnabled = [this] { return MMBMenu.Enabled(); };
        s.UserPanningOrManipulationPage = [this, &w] {
            return Feedback.AnyViewFeedback() || w.UserPanning ||
                   w.ManipulationRenderPending();
        };
        s.FaderWakeUp = [this] { Fader.SetObjectIsIdle(false); };
        s.FaderObjectsHidden = [this] { return Fader.IsHidden(); };
        s.FaderFadeOut = [this](bool idle) {
            if (idle)
                Fader.FadeOutNow();
            else
                Fader.ShowImmediately();
        };
    }
    // The same answer as the pointer's hook above, but offered through the window even when there
    // is no Stroke. Both dereference w.Pointer, so it must be set by the time they are called.
    w.Host.CursorCanStartStroke = [this, &w] {
        return w.Pointer->CursorCanStartStroke(Icons.IsCursorOnAnyIcon(SceneCursor), MMBMenu.Visible());
    };
    // The key poll: icons rest after a stroke and during view interactions; the brush hides meanwhile.
    if (w.KeyPoller) {
        TKeyPollHost& k = w.KeyPoller->Host;
        k.SetIconsTempDisabled = [this](bool disabled) { Icons.SetTempDisabled(disabled); };
        k.SetFaderTempHide = [this](bool hide) { Fader.SetTempHide(hide); };
        k.FaderShowNow = [this] { Fader.ShowImmediately(); };
    }
    // The view's feedback flags and the read-out at the canvas's top.
    w.View.Host.SetPanning = [this] { Feedback.SetPanning(true); };
    w.View.Host.SetZooming = [this] { Feedback.SetZooming(true); };
    w.View.Host.SetRotating = [this] { Feedback.SetRotating(true); };
    Feedback.OnFeedback = [this] { UpdateZoomDisplay(); };
    // The view came to rest: a parked frame loop wakes for the view's rest render.
    Feedback.OnTimerTick = [&w] {
        // The test keeps ticks without a pending view render from waking a parked loop.
        if (w.ViewRenderPending()) w.ResetIdle();
    };
    // The engine's tool-switch hint and the loading swatch's pictures and sizes.
    if (TSimStrokeEvents* e = w.Sim().StrokeEvents())
        e->Host.ShowToolSwitchHint = [this](const std::string& text) { BrushHint.ShowToolSwitchHint(_(text.c_str())); };
    // The textures are searched for at each call and not stored, so a picture loaded after binding
    // is found without binding again, and until then the engine gets null.
    VisDisplayHost.TuftLoadingUI = [this] { return TextureOf(MLIcons, "TuftLoadingUI"); };
    VisDisplayHost.LoadingWaterDrop = [this] { return TextureOf(MLIcons, "TuftLoadingWaterDrop"); };
    VisDisplayHost.TuftDryMap = [&w] { return w.BrushVisuals ? TextureOf(w.BrushVisuals->MLTuft, "DryMap") : nullptr; };
    VisDisplayHost.TuftVisRGBA = [&w] {
        return w.BrushVisuals ? TextureOf(w.BrushVisuals->MLTuft, "TuftVisRGBA") : nullptr;
    };
    VisDisplayHost.HUDLoadingColorSize = [this] { return TVector2f(HUDLoadingColor->Width, HUDLoadingColor->Height); };
    // The water drop takes its alpha from the fader, so it fades together with the brush.
    VisDisplayHost.HUDLoadingWaterAlpha = [this] { return Fader.Alpha(); };
}

void TMainHUD::Unbind() {
    TMainWindow& w = W;
    w.Host.SetObjectIsIdle = nullptr;
    w.Host.IconsGotInput = nullptr;
    TOverlayStageHooks& o = w.Overlay.Hooks;
    o.TakeIconTap = nullptr;
    o.IconsProcessTap = nullptr;
    o.IconsProcessMainCursor = nullptr;
    o.IconsProgress = nullptr;
    o.LoadingIndicatorProgress = nullptr;
    // The pointer, like the key poller and the stroke events below, is optional and is tested
    // again here just as in Bind.
    if (w.Stroke) {
        TPointerToStrokeHost& s = w.Stroke->Host;
        s.IconTookPress = nullptr;
        s.HUDMenuEnabled = nullptr;
        s.FaderWakeUp = nullptr;
        s.FaderObjectsHidden = nullptr;
        s.FaderFadeOut = nullptr;
    }
    if (w.KeyPoller) {
        TKeyPollHost& k = w.KeyPoller->Host;
        k.SetIconsTempDisabled = nullptr;
        k.SetFaderTempHide = nullptr;
        k.FaderShowNow = nullptr;
    }
    w.View.Host.SetPanning = w.View.Host.SetZooming = w.View.Host.SetRotating = nullptr;
    Feedback.OnTimerTick = nullptr;
    if (TSimStrokeEvents* e = w.Sim().StrokeEvents()) e->Host.ShowToolSwitchHint = nullptr;
    VisDisplayHost.TuftLoadingUI = nullptr;
    VisDisplayHost.LoadingWaterDrop = nullptr;
    VisDisplayHost.TuftDryMap = nullptr;
    VisDisplayHost.TuftVisRGBA = nullptr;
    VisDisplayHost.HUDLoadingColorSize = nullptr;
    VisDisplayHost.HUDLoadingWaterAlpha = nullptr;
    Fader.OnSetAlpha = nullptr;
}

// Only remembers the icon under the finger; nothing runs before the release.
void TMainHUD::TouchDown(int x, int y) {
    FTouchIcon = nullptr;
    for (int k = 0; k < Icons.Count(); ++k) {
        THUDIcon& i = Icons.Icon(k);
        // The loop goes on after a hit, so where visible icons overlap the one added last wins.
        if (i.Visible && i.CursorOnRect({x, y})) FTouchIcon = &i;
    }
}

void TMainHUD::TouchUp(int x, int y) {
    THUDIcon* pressed = FTouchIcon;
    // Forgotten before the tests, so a release ends the press even when it does not count as a
    // tap.
    FTouchIcon = nullptr;
    // A tap counts only if the finger lifts over the icon it went down on; sliding off before the
    // release cancels it. The icon must also still be visible, as lite mode may have hidden it
    // meanwhile.
    if (!pressed || !pressed->Visible || !pressed->CursorOnRect({x, y})) return;
    // Both the present and the last position are set, so the cursor shows no movement between the
    // previous tap and this one. The place has to be right before the cursor is pressed.
    TouchSceneCursor.FPos = TouchSceneCursor.FLastPos = {x, y};
    TouchSceneCursor.FTouchAsPress = true;
    TouchSceneCursor.SetTouchDown(true);
    // The command is not run here. The overlay stage picks the flag up through TakeIconTap, and
    // IconsProcessTap then lets the icons act on the pressed cursor.
    IconTapPending = true;
}

} // namespace lw
