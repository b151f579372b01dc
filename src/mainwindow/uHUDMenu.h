#pragma once
// A pop-up list drawn inside the canvas (viewport pixels, y down) that the mouse wheel or the dial
// scrolls: while it shows, the wheel moves its selection; while it is hidden, the wheel runs the
// selected item through OnWheelRotateEvent. The box is centred on Position; title picture on top,
// the items below it. Main thread only; drawing needs the program's GL context.
//
//   menu.Init(*scene.DCHUD, &hud.MLIcons, &hud.GLWinFont16, "IconMouseWheel", 48, 48);
//   menu.InitMenuItems({"Brush Size", "Zoom"}, 1);
//   menu.OnWheelRotateEvent = [](int delta, TPoint2i pos, int item, bool alt) { ... };
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "uGLShader.h"
#include "uInputRecords.h"

namespace lw {

class TGLBaseSceneObject;
class TGLBitmapFont;
class TGLDummyCube;
class TGLHUDSprite;
class TGLHUDText;
class TGLMaterialLibrary;

using TOnMouseWheelEvent = std::function<void(int WheelDelta, TPoint2i MousePos, int MenuItem, bool AlternateMode)>;

class THUDMenu {
public:
    THUDMenu();
    ~THUDMenu(); // takes its node out of the parent it was given
    THUDMenu(const THUDMenu&) = delete;
    THUDMenu& operator=(const THUDMenu&) = delete;

    static constexpr float BackColor[4] = {0.4f, 0.4f, 0.4f, 0.85f};

    // A dummy node under aParent with the menu's box, title and items; hidden until shown.
    void Init(TGLBaseSceneObject& aParent, TGLMaterialLibrary* aMaterialLibrary, TGLBitmapFont* aFont,
              const std::string& aTitleMatName, int aTitleWidth, int aTitleHeight);
    bool Inited() const { return FInited; }
    // Replaces the items, selects aDefaultSelected and keeps it as DefaultSelected.
    void InitMenuItems(const std::vector<std::string>& ItemCaptions, int aDefaultSelected);
    void SetTitle(const std::string& aMatName, int aWidth, int aHeight);
    void SetPos(float X, float Y); // nothing before Init
    glm::vec2 Position() const { return FPosition; }
    // Centred across, a third down; a box taller than that leaves moves down as far as it needs to
    // stay whole (a short canvas at a large scale).
    void OnParentReize(int ParentWidth, int ParentHeight);
    // Strictly inside the box.
    bool PosInsideMenuRect(int X, int Y) const;
    // Visible and inside the box: the item under the pointer becomes the selection.
    void OnMouseMove(int X, int Y);
    void OnWheelRotate(int WheelDelta, TPoint2i MousePos, bool AlternateMode);

    void ToggleVisible() { SetVisible(!Visible()); }
    bool Visible() const; // false before Init
    void SetVisible(bool v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v); // false also hides the menu
    // DefaultSelected before Init; -1 given selects DefaultSelected.
    int Selected() const;
    void SetSelected(int v);
    float DPI() const { return FDPI; }
    void SetDPI(float v);
    TOnMouseWheelEvent OnWheelRotateEvent;

    int DefaultSelected = -1;
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    const std::string& Item(int i) const { return FItems.at(static_cast<size_t>(i)); }
    // The box (left, top, right, bottom) in viewport pixels; the layout's margins and spacing.
    glm::vec4 MenuRect() const;
    int MarginH() const { return FMarginH; }
    int MarginV() const { return FMarginV; }
    int Spacing() const { return FSpacing; }

private:
    void Layout();
    void Place();
    int ItemAt(int Y) const;
    float LineHeight() const;
    TGLBaseSceneObject* FParent = nullptr;
    TGLDummyCube* FDCMenu = nullptr;
    TGLHUDSprite *FBox = nullptr, *FBar = nullptr, *FTitle = nullptr;
    std::vector<TGLHUDText*> FTexts;
    TGLMaterialLibrary* FLibrary = nullptr;
    TGLBitmapFont* FFont = nullptr;
    TGLSLShader FFlatShader{"ShHUDMenuFlat"};
    std::vector<std::string> FItems;
    std::string FTitleMat, FBoxMat, FBarMat;
    glm::vec2 FPosition{400.0f, 250.0f};
    int FSelected = -1;
    bool FEnabled = true;
    bool FInited = false;
    float FDPI = 1.0f;
    int FTitleWidth = 0, FTitleHeight = 0;
    int FParentWidth = 0, FParentHeight = 0; // 0: not placed by a resize yet
    int FMarginH = 32, FMarginV = 32, FSpacing = 16, FTitleW = 0, FTitleH = 0;
};

} // namespace lw
