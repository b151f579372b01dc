#pragma once
// The bar of command icons on the canvas (open, save, clear, reset view, settle, redo, undo, switch
// eraser, switch brush): HUD sprites in the GL view that pen, touch and mouse reach through the same
// scene cursor as the brush. The icon manager owns the icons, lays them out along the window's edges
// in four groups at the DPI scale, decides which icon a press belongs to, rattles a disabled icon that
// is pressed, and draws a hint label with the icon's text next to the pointer.
// Main thread only; rendering needs the program's context current.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "uGLHUDBatch.h"
#include "uGLHUDText.h"
#include "uGLScene.h"
#include "uInputRecords.h"

namespace lw {

struct TSCursor;
class TIconManager;
class TBrushHint;
class THUDIcon;

enum THUDIconAlignment { iaNone, iaTopLeft, iaMiddleLeft, iaBottomLeft, iaMiddleRight, iaBottomRight, iaAutoHandSide };
using THUDIconEvent = std::function<void(THUDIcon& icon)>;

class THUDIcon : public TGLHUDSprite {
public:
    // 64 x 64 scaled, enabled, no alignment, separation 1, ready for the next press.
    THUDIcon(TIconManager& owner, std::string name);

    THUDIconEvent OnPressed;
    THUDIconAlignment Alignment = iaNone;
    float Separation = 1.0f;
    bool Enabled = true;
    // Result of the last hit test.
    bool Pressed = false;
    int HUDWidth = 0;
    bool HiddenDueToOverlap = false;
    float Top() const { return FTop; }
    float Bottom() const { return FBottom; }

    // True when this call raised a press. Only a visible icon takes part.
    bool ProcessInteraction(const TSCursor& cursor);
    bool CursorOnRect(TPoint2i pos) const;
    // Cadencer step: runs the rattle.
    void Progress(double deltaTime, double newTime);
    const std::string& Text() const { return FText; }
    const std::string& Hint() const { return FText; }
    void SetText(std::string text);

    float Shade() const { return FShade; }
    void SetShade(float v);
    float Alpha() const;
    void SetAlpha(float v);
    bool IsCursorOnRect() const { return FCursorOnRect; }
    bool Rattling() const { return FRattle; }
    bool ReadyForNextPress() const { return FReadyForNextPress; }

protected:
    // An icon whose image failed to load draws nothing but still takes presses.
    void RenderSelf(const TGLRenderInfo& ri) override;

private:
    void HitTest(const TSCursor& cursor);
    TIconManager& FOwner;
    bool FReadyForNextPress = true;
    float FShade = 1.0f;
    float FAlpha = 1.0f;
    bool FRattle = false;
    bool FProcessingInput = false;
    double FRattleStartTime = 0.0, FCurrentTime = 0.0;
    float FRattleSavePos = 0.0f;
    bool FCursorOnRect = false;
    std::string FText;
    float FTop = 0.0f, FBottom = 0.0f;
};

class TIconManager {
public:
    TIconManager();
    ~TIconManager();
    TIconManager(const TIconManager&) = delete;
    TIconManager& operator=(const TIconManager&) = delete;

    // The brush label (its X and font), the hint label's font, the brush hint and the scale.
    void Init(TGLHUDText* aGLBrushLabel, TGLBitmapFont* aGLWinFont, TBrushHint* aBrushHint, float aDPIScale);
    // A new icon with the material aName of ML, appended to its alignment's group.
    THUDIcon& AddIcon(const std::string& aName, TGLMaterialLibrary* ML, THUDIconEvent aOnPressed,
                      THUDIconAlignment anAlignment);
    // The same at a fixed position, in no group.
    THUDIcon& AddIcon(const std::string& aName, float x, float y, TGLMaterialLibrary* ML, THUDIconEvent aOnPressed);
    // Exact, case-sensitive; nullptr when there is none.
    THUDIcon* FindIcon(const std::string& name) const;
    void Clear();
    int Count() const { return static_cast<int>(FIcons.size()); }
    THUDIcon& Icon(int i) { return *FIcons.at(static_cast<size_t>(i)); }

    void UpdateIconPositions(float Left, float Top, float ClientWidth, float ClientHeight);
    void UpdateIconPositions();
    void OnWindowResize(int ClientWidth, int ClientHeight);

    bool ProcessInteraction(const TSCursor& cursor);
    void Progress(double deltaTime, double newTime);
    // Draws the icons and the hint label; screenWidth in viewport pixels. The icons' pictures and the
    // label's font share one atlas, so the bar with its label is one draw; an icon the atlas cannot
    // stand in for (a picture drawn on the GPU, a rotation, another blending or filter) draws on its
    // own in its place in the order.
    void Render(const TGLRenderInfo& ri, int screenWidth);
    // The draw the bar goes out in (its atlas and last quads).
    const TGLHUDBatch& Batch() const { return FBatch; }
    bool IsCursorOnAnyIcon(const TSCursor& cursor) const;
    bool IsCursorOnAnyIcon(int x, int y) const;
    bool PossiblyOnIcon(const TSCursor&) const { return true; }
    void ResetInputRecord() { FGotInput = false; }
    bool GotInput() const { return FGotInput; }
    void UpdateLabelPosition(glm::vec3 screenPos, int screenWidth);
    // Where the hint label of a text of width w goes for x on a screen SW wide (kept inside).
    static float ClampLabelX(float x, int w, int SW);

    bool Enabled() const { return FEnabled && !FTempDisabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    bool TempDisabled() const { return FTempDisabled; }
    void SetTempDisabled(bool v);
    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float v);
    bool IconsOnLeft() const { return FIconsOnLeft; }
    void SetIconsOnLeft(bool v);
    bool OnTwoSides() const { return FOnTwoSides; }
    void SetOnTwoSides(bool v);
    bool SimpleMode = false;
    bool Visible = true;
    bool BrandingEnabled = false;
    glm::vec4 HintColor{0.0f, 1.0f, 1.0f, 1.0f};
    bool AutoHideOverlappingIcons = true;
    bool RenderJustGabbageBin = false;

    // The hint label ("GLIconLabel") and where it goes.
    TGLHUDText& IconLabel() { return FGLIconLabel; }
    glm::vec3 IconLabelPos() const { return FIconLabelPos; }
    // The width of a text in the brush label's font (the hint label's when there is no brush label).
    int TextWidth(const std::string& text) const;

private:
    void RenderIcon(THUDIcon& icon, const TGLRenderInfo& ri, int screenWidth);
    void RenderIconLabel(const TGLRenderInfo& ri, float x, float y, const std::string& text, int w, int SW);
    // The atlas follows the icons' pictures and the label's font (rebuilt when one changes).
    void UpdateAtlas();
    // The atlas region of a texture; nullptr when it is not in the atlas.
    const TGLHUDBatch::TRegion* AtlasRegion(const TGLTexture* t) const;
    enum TIconDraw { idNothing, idBatch, idOwn };
    TIconDraw HowToDraw(const THUDIcon& icon, const TGLHUDBatch::TRegion** region) const;
    void FlushBatch(const TGLRenderInfo& ri);
    struct TAtlasSource {
        const TGLTexture* Texture;
        uint64_t Writes;
        int W, H;
        TGLHUDBatch::TRegion Region;
        bool operator==(const TAtlasSource& o) const {
            return Texture == o.Texture && Writes == o.Writes && W == o.W && H == o.H;
        }
    };
    // A glyph of the label laid out around the label's position (unscaled pixels, atlas texels).
    struct TLabelGlyph {
        float X0, Y0, X1, Y1;
        int GX, GY, GW, GH;
    };
    TGLHUDBatch FBatch;
    std::vector<TAtlasSource> FAtlasSources, FScratchSources;
    std::string FLabelLayoutText;
    std::vector<TLabelGlyph> FLabelLayout;
    bool FLabelLayoutValid = false;
    std::vector<std::unique_ptr<THUDIcon>> FIcons;
    std::vector<THUDIcon*> FTopList, FBottomList, FBottomOppList, FMiddleList;
    bool FEnabled = true;
    bool FTempDisabled = false;
    TGLHUDText FGLIconLabel{"GLIconLabel"};
    TGLHUDText* FGLBrushLabel = nullptr;
    TBrushHint* FBrushHint = nullptr;
    glm::vec3 FIconLabelPos{0.0f};
    bool FIconsOnLeft = true;
    int FSavedClientWidth = 0, FSavedClientHeight = 0;
    bool FOnTwoSides = false;
    float FDPIScale = 1.0f;
    bool FGotInput = false;
};

} // namespace lw
