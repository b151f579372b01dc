#pragma once
// The main window's HUD over the canvas: the icon bar with its hint label, the brush label and the
// loading swatch beside the brush, the object fader that fades the brush when idle, the screen hint
// at the canvas's top and the view-feedback flags. The scene nodes live in the scene's HUD group;
// the pictures (icons, fonts, tuft images) come from the shell, which draws them at the HUD's scale,
// so this layer stays free of Qt. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "uGLHUDText.h"
#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uHUDIcons.h"
#include "uHUDMenu.h"
#include "uOverlayHelpers.h"
#include "uScreenHint.h"
#include "uSimMisc.h"

namespace lw {

class TMainWindow;

// What the icons' presses run (the shell's actions and operations); an empty command leaves its
// icon disabled.
struct TIconCommands {
    std::function<void()> Undo, Redo, Clear, Open, Save, ViewReset, Settle, CycleEraser, CycleBrush;
};

struct TIconSpec {
    const char* Name;
    const char* Label; // translated when shown
    THUDIconAlignment Place;
};
// The bar's icons in their order: the simple set or the full one.
const std::vector<TIconSpec>& IconSet(bool simpleMode);

class TMainHUD {
public:
    explicit TMainHUD(TMainWindow& window);
    ~TMainHUD();
    TMainHUD(const TMainHUD&) = delete;
    TMainHUD& operator=(const TMainHUD&) = delete;

    // ---- pictures from the shell
    TGLMaterialLibrary MLIcons{"MLIcons"};
    TGLBitmapFont GLWinFont16{"GLWinFont16"};
    TGLBitmapFont GLBrushLabelFont{"GLBrushLabelFont"};
    // A picture of a program resource ("TuftUI", "WaterDrop", "TuftVisRGBA", "DryMap"); raises on failure.
    std::function<TPixels32(const std::string& resource)> LoadResourceImage;
    // The icon's picture (an empty picture leaves the material without an image: nothing is drawn,
    // the icon still takes presses).
    void SetIconImage(const std::string& name, TPixels32 picture);
    // The four tuft pictures into their materials; each failure is reported on its own.
    void LoadTuftTextures();
    // The brand sprite (HUDBrandname) with the "logo" picture, half of 400 x 137 at the HUD's scale;
    // false (and no sprite shown) when there is no such picture. Shown while Icons.BrandingEnabled.
    bool LoadLogoTexture();
    // The sprite in the bottom corner away from the icons: 32 from the side, 9 from the bottom.
    void UpdateBrandnamePosition(float ViewerWidth, float ViewerHeight);
    void UpdateBrandnamePosition() { UpdateBrandnamePosition(FViewerWidth, FViewerHeight); }
    // The system settings' "Brand logo" box.
    void SetBrandVisible(bool Visible);
    TGLHUDSprite* HUDBrandname = nullptr;

    // ---- scene objects (children of the scene's HUD group)
    TGLDirectOpenGL* DGLHUDIcons = nullptr;
    TGLDummyCube* DCBrushHint = nullptr;
    TGLDirectOpenGL *DGLHUDLoadingWater = nullptr, *DGLHUDLoadingColor = nullptr;
    TGLHUDSprite *HUDLoadingWater = nullptr, *HUDLoadingColor = nullptr, *HUDLoadingColorPureWhite = nullptr;
    TGLDirectOpenGL *DGLLoadingLabel = nullptr, *DGLBrushLabel = nullptr;
    TGLHUDText *GLLoadingLabel = nullptr, *GLBrushLabel = nullptr;
    // The on-screen touch modifier's sprite (a faint square a finger holds or drags; hidden until
    // the touch modifier is enabled).
    TGLHUDSprite* HUDTouchModifier = nullptr;

    // ---- helpers (made in the overlay module's order: fader, brush hint, icons)
    TGLObjectFader Fader;
    TBrushHint BrushHint;
    // The double-press detectors of the Alt eyedropper key and of the canvas's two-finger tap (the
    // clear command's is the paint operations', gradual drying's the paper dryer's).
    TDoublePresser EyeDropperPresser, TwoFingerTapPresser;
    // The middle-button menu ("Zoom" by default) and the dial's ("Wetness"); items untranslated.
    THUDMenu MMBMenu, DialMenu;
    static const std::vector<std::string>& MMBMenuItems();
    static const std::vector<std::string>& DialMenuItems();
    TIconManager Icons;
    TScreenHint ScreenHint;
    TViewFeedback Feedback;
    // The icon tap a finger's lift leaves for the next frame (the tap's scene cursor).
    bool IconTapPending = false;
    // A finger on the canvas (device pixels): lifted over an icon it pressed, it taps that icon as a
    // click does, in the next frame's overlay stage. A touch that moved off the icon taps nothing.
    void TouchDown(int x, int y);
    void TouchUp(int x, int y);

    // Clears and refills the bar, then lays it out.
    void CreateIcons(bool aSimpleMode, const TIconCommands& commands);
    TIconCommands Commands;
    // Lite mode has no settle icon.
    void UpdateLiteMode(bool lite);
    void UpdateUndoRedoEnabled(bool canUndo, bool canRedo);
    void SetSaveEnabled(bool enabled);
    // The HUD's share of the window's scale: icons, brush hint, loading swatch sizes.
    void SetDPIScale(float v);
    float DPIScale() const { return FDPIScale; }
    // The icons and both HUD menus follow the canvas's size.
    void OnWindowResize(int w, int h);
    // The brush label and the icons' label follow the pointer (viewer pixels).
    void FollowPointer(float x, float y, int screenWidth);
    // The zoom and rotation read-out while the feedback timer runs.
    void UpdateZoomDisplay();
    // The loading swatch sizes at the current scale (water, colour, pure white).
    static glm::vec2 WaterSize(float s) { return {20 * s, 25 * s}; }
    static glm::vec2 ColorSize(float s) { return {80 * s, 30 * s}; }
    static glm::vec2 PureWhiteSize(float s) { return {80 * s, 53 * s}; }

private:
    THUDIcon* FTouchIcon = nullptr; // the icon a finger went down on
    bool FLogoLoaded = false;
    float FViewerWidth = 0, FViewerHeight = 0;
    void SizeBrandname();
    void BuildScene();
    void Bind();
    void Unbind();
    void HaloRender(TGLDirectOpenGL& node, const TGLRenderInfo& ri);
    TMainWindow& W;
    float FDPIScale = 1.0f;
    TGLSLShader FHUDShader{"ShHUDTexture"};
    TGLSLShader FFlatShader{"ShHUDFlat"};
};

} // namespace lw
