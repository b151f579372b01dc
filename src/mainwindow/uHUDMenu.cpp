/*
 * Keeps the menu's sprites and texts in step with its items, selection, scale and position.
 * MenuRect works the box out afresh from the captions, the title size and FPosition on each call,
 * and both Place and the hit tests read it, so the drawn rows and the rows under the pointer
 * agree. Size changes go through Layout, which rounds the scaled measures and ends in Place;
 * selection changes go straight to Place. Captions and scale may be set before Init, which builds
 * the nodes and applies them, while position and visibility calls are ignored until then.
 */
#include "uHUDMenu.h"

#include <algorithm>
#include <cmath>

#include "uGLHUDText.h"
#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uResources.h"

namespace lw {

namespace {
int RoundPx(float v) {
    return static_cast<int>(std::nearbyint(v)); // halves to even
}
} // namespace

THUDMenu::THUDMenu() = default;

THUDMenu::~THUDMenu() {
    if (FParent && FDCMenu) FParent->RemoveChild(FDCMenu);
}

void THUDMenu::Init(TGLBaseSceneObject& aParent, TGLMaterialLibrary* aMaterialLibrary, TGLBitmapFont* aFont,
                    const std::string& aTitleMatName, int aTitleWidth, int aTitleHeight) {
    // A second call is ignored, so the first one's parent, nodes and material names stay.
    if (FInited) return;
    FParent = &aParent;
    FLibrary = aMaterialLibrary;
    FFont = aFont;
    FDCMenu = &aParent.AddChild<TGLDummyCube>("DCHUDMenu_" + aTitleMatName);
    FDCMenu->Visible = false;
    FFlatShader.SetVertexProgram(std::string(GetResource("Standard.vp")));
    FFlatShader.SetFragmentProgram(std::string(GetResource("FlatColor.fp")));
    FFlatShader.VertexName = "Standard.vp";
    FFlatShader.FragmentName = "FlatColor.fp";
    FFlatShader.Enabled = true;
    FBoxMat = "HUDMenuBox_" + aTitleMatName;
    FBarMat = "HUDMenuBar_" + aTitleMatName;
    if (FLibrary) {
        // A material of this name already in the library is reused, so menus with the same title
        // material share it, while other titles get their own.
        TGLLibMaterial& box = FLibrary->Find(FBoxMat) ? *FLibrary->Find(FBoxMat) : FLibrary->Add(FBoxMat);
        box.Shader = &FFlatShader;
        box.Blending = bmTransparency;
        box.FrontDiffuse = {BackColor[0], BackColor[1], BackColor[2], BackColor[3]};
        TGLLibMaterial& bar = FLibrary->Find(FBarMat) ? *FLibrary->Find(FBarMat) : FLibrary->Add(FBarMat);
        bar.Shader = &FFlatShader;
        bar.Blending = bmTransparency;
        bar.FrontDiffuse = {0.62f, 0.62f, 0.62f, 0.9f};
    }
    FBox = &FDCMenu->AddChild<TGLHUDSprite>("HUDMenuBox");
    FBox->Material = {FLibrary, FBoxMat};
    FBar = &FDCMenu->AddChild<TGLHUDSprite>("HUDMenuSelection");
    FBar->Material = {FLibrary, FBarMat};
    FTitle = &FDCMenu->AddChild<TGLHUDSprite>("HUDMenuTitle");
    // Must be set before the calls below: Place and SetPos return at once while it is false, and
    // InitMenuItems would make no texts for the captions.
    FInited = true;
    SetTitle(aTitleMatName, aTitleWidth, aTitleHeight);
    SetPos(400.0f, 250.0f);
    InitMenuItems(FItems, DefaultSelected);
}

void THUDMenu::InitMenuItems(const std::vector<std::string>& ItemCaptions, int aDefaultSelected) {
    FItems = ItemCaptions;
    DefaultSelected = aDefaultSelected;
    if (FInited) {
        // The old texts leave the node before the list is cleared, because FTexts holds the
        // pointers needed to remove them.
        for (TGLHUDText* t : FTexts)
            FDCMenu->RemoveChild(t);
        FTexts.clear();
        for (size_t i = 0; i < FItems.size(); ++i) {
            TGLHUDText& t = FDCMenu->AddChild<TGLHUDText>("HUDMenuItem" + std::to_string(i));
            t.SetFont(FFont);
            t.SetText(FItems[i]);
            t.Alignment = TGLHUDText::taCenter;
            FTexts.push_back(&t);
        }
    }
    SetSelected(aDefaultSelected);
    Place();
}

void THUDMenu::SetTitle(const std::string& aMatName, int aWidth, int aHeight) {
    FTitleMat = aMatName;
    FTitleWidth = aWidth;
    FTitleHeight = aHeight;
    if (FTitle) FTitle->Material = {FLibrary, FTitleMat};
    Layout();
}

void THUDMenu::Layout() {
    // A failure while applying the sizes leaves the former layout.
    try {
        FMarginH = RoundPx(32.0f * FDPI);
        FMarginV = RoundPx(32.0f * FDPI);
        FSpacing = RoundPx(16.0f * FDPI);
        FTitleW = RoundPx(float(FTitleWidth) * FDPI);
        FTitleH = RoundPx(float(FTitleHeight) * FDPI);
        // Once a resize has placed the menu, a change of scale or title centres it again for its
        // new size; until then it keeps its position.
        if (FParentHeight > 0)
            OnParentReize(FParentWidth, FParentHeight);
        else
            Place();
    } catch (...) {
    }
}

float THUDMenu::LineHeight() const {
    return FFont && FFont->LineHeight() > 0.0f ? FFont->LineHeight() : 16.0f * FDPI;
}

glm::vec4 THUDMenu::MenuRect() const {
    float textW = 0.0f;
    for (const std::string& s : FItems)
        textW = std::max(textW, FFont ? FFont->TextWidth(s) : float(s.size()) * 8.0f * FDPI);
    const float w = std::max(float(FTitleW), textW) + 2.0f * float(FMarginH);
    const int n = ItemCount();
    // Each item takes a line and a spacing, the first spacing separating title and items. At scale
    // 1 with a 48 pixel high title, two items and a line of 16, the height is 48 + 32 + 32 + 2 *
    // 32 = 176.
    const float items = n > 0 ? float(n) * LineHeight() + float(n) * float(FSpacing) : 0.0f;
    const float h = float(FTitleH) + items + 2.0f * float(FMarginV);
    const float left = std::floor(FPosition.x - w / 2.0f), top = std::floor(FPosition.y - h / 2.0f);
    return {left, top, left + w, top + h};
}

void THUDMenu::Place() {
    if (!FInited) return;
    const glm::vec4 r = MenuRect();
    FBox->Position = {(r.x + r.z) / 2.0f, (r.y + r.w) / 2.0f, 0.0f};
    FBox->Width = r.z - r.x;
    FBox->Height = r.w - r.y;
    FTitle->Width = float(FTitleW);
    FTitle->Height = float(FTitleH);
    FTitle->Position = {FBox->Position.x, r.y + float(FMarginV) + float(FTitleH) / 2.0f, 0.0f};
    FTitle->Visible = FTitleW > 0 && FTitleH > 0;
    const float line = LineHeight();
    // The centre of the first row, half a line below the spacing; in the example of MenuRect that
    // is 32 + 48 + 16 + 8 = 104 below the top.
    float y = r.y + float(FMarginV) + float(FTitleH) + float(FSpacing) + line / 2.0f;
    const int sel = Selected();
    for (size_t i = 0; i < FTexts.size(); ++i) {
        TGLHUDText& t = *FTexts[i];
        t.Position = {FBox->Position.x, y, 0.0f};
        const bool on = int(i) == sel;
        t.ModulateColor = on ? glm::vec4(1.0f) : glm::vec4(0.85f, 0.85f, 0.85f, 1.0f);
        t.HaloColor = on ? glm::vec4(0.0f, 0.0f, 0.0f, 0.6f) : glm::vec4(0.0f);
        if (on) {
            FBar->Position = {FBox->Position.x, y, 0.0f};
            FBar->Width = FBox->Width - float(FMarginH);
            FBar->Height = line + float(FSpacing) / 2.0f;
        }
        y += line + float(FSpacing);
    }
    // DefaultSelected may be -1 or lie past the last item; the bar is then hidden.
    FBar->Visible = sel >= 0 && sel < ItemCount();
}

void THUDMenu::SetPos(float X, float Y) {
    if (!FInited) return;
    FPosition = {X, Y};
    Place();
}

void THUDMenu::OnParentReize(int ParentWidth, int ParentHeight) {
    FParentWidth = ParentWidth;
    FParentHeight = ParentHeight;
    const glm::vec4 r = MenuRect();
    const float half = (r.w - r.y) / 2.0f;
    // With a box 176 high, a canvas of 300 puts the centre at 100, but one of 240 would give 80
    // and cut off the top, so half the box, 88, is used.
    SetPos(float(ParentWidth / 2), std::max(float(ParentHeight / 3), std::ceil(half)));
}

bool THUDMenu::PosInsideMenuRect(int X, int Y) const {
    const glm::vec4 r = MenuRect();
    return r.x < float(X) && float(X) < r.z && r.y < float(Y) && float(Y) < r.w;
}

int THUDMenu::ItemAt(int Y) const {
    const glm::vec4 r = MenuRect();
    const float line = LineHeight();
    // Rows start half a spacing above their text, so the gaps belong to the nearest row: in the
    // example of MenuRect item 0 takes 88 to 120 below the top, around its centre at 104.
    const float first = r.y + float(FMarginV) + float(FTitleH) + float(FSpacing) / 2.0f;
    if (float(Y) < first) return -1;
    const int i = static_cast<int>((float(Y) - first) / (line + float(FSpacing)));
    return i < ItemCount() ? i : -1;
}

void THUDMenu::OnMouseMove(int X, int Y) {
    if (!Visible() || !PosInsideMenuRect(X, Y)) return;
    const int i = ItemAt(Y);
    if (i >= 0 && i != FSelected) {
        FSelected = i;
        Place();
    }
}

void THUDMenu::OnWheelRotate(int WheelDelta, TPoint2i MousePos, bool AlternateMode) {
    if (Visible()) {
        const int n = ItemCount();
        if (n == 0) return;
        const int cur = Selected() < 0 ? 0 : Selected();
        // Adding n before the modulo keeps the step back from going negative: with three items,
        // item 0 goes to 2, and forward from 2 returns to 0.
        FSelected = WheelDelta <= 0 ? (cur + n - 1) % n : (cur + 1) % n;
        Place();
        return;
    }
    const int sel = Selected();
    if (sel >= 0 && OnWheelRotateEvent) OnWheelRotateEvent(-WheelDelta, MousePos, sel, AlternateMode);
}

bool THUDMenu::Visible() const {
    return FInited && FDCMenu->Visible;
}

void THUDMenu::SetVisible(bool v) {
    if (!FInited) return;
    FDCMenu->Visible = v;
}

void THUDMenu::SetEnabled(bool v) {
    FEnabled = v;
    if (!v) SetVisible(false);
}

int THUDMenu::Selected() const {
    return FInited ? FSelected : DefaultSelected;
}

void THUDMenu::SetSelected(int v) {
    if (v == -1) v = DefaultSelected;
    // An index out of range falls back to DefaultSelected, which is itself taken unchecked.
    FSelected = v >= -1 && v < ItemCount() ? v : DefaultSelected;
    Place();
}

void THUDMenu::SetDPI(float v) {
    FDPI = v;
    Layout();
}

} // namespace lw
