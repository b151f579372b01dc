/*
 * Lays out clickable icons in stacks along the window's sides, reacts to the cursor and draws the
 * icons with a label for the hovered one. TIconManager owns the icons in FIcons, while its
 * alignment lists only point to them and give the stacking order. ProcessInteraction updates
 * hover, press and colour, Progress moves a shaking icon, and Render draws what they left. Drawing
 * gathers quads from a shared atlas and falls back to an icon's own draw where the atlas cannot
 * match it, keeping the order in both cases.
 */
#include "uHUDIcons.h"

#include <cmath>

#include "uGLMaterial.h"
#include "uSCursor.h"

namespace lw {

namespace {
constexpr float kIconSize = 64.0f;
constexpr float kMargin = 10.0f;
// Window heights at scale 1 that must be exceeded for the last middle and the last bottom icon to
// show when automatic hiding is on.
constexpr float kMiddleLastMinHeight = 528.0f;
constexpr float kBottomLastMinHeight = 670.0f;
constexpr float kLabelRaise = 26.0f;
} // namespace

// ---------------------------------------------------------------------------------------------
// THUDIcon

THUDIcon::THUDIcon(TIconManager& owner, std::string name)
    : TGLHUDSprite(std::move(name), kIconSize * owner.DPIScale(), kIconSize * owner.DPIScale()), FOwner(owner) {}

void THUDIcon::SetText(std::string text) {
    FText = std::move(text);
    // Measured once, with the font of this moment; RenderIcon later uses it to keep the label
    // inside the screen.
    HUDWidth = FOwner.TextWidth(FText);
}

void THUDIcon::SetShade(float v) {
    FShade = v;
    // Shade and alpha share one material colour, so each setter writes it whole, with the other's
    // kept value.
    if (TGLLibMaterial* m = Material.Resolve()) m->FrontDiffuse = glm::vec4(v, v, v, FAlpha);
}

float THUDIcon::Alpha() const {
    return FAlpha;
}

void THUDIcon::SetAlpha(float v) {
    FAlpha = v;
    if (TGLLibMaterial* m = Material.Resolve()) m->FrontDiffuse = glm::vec4(FShade, FShade, FShade, v);
}

bool THUDIcon::CursorOnRect(TPoint2i pos) const {
    const float x = static_cast<float>(pos.X), y = static_cast<float>(pos.Y);
    // Position is the centre and the edges count: an icon 64 wide at x 100 takes 68 to 132.
    return std::abs(x - Position.x) <= Width / 2 && std::abs(y - Position.y) <= Height / 2;
}

void THUDIcon::HitTest(const TSCursor& cursor) {
    FCursorOnRect = CursorOnRect(cursor.FPos);
    Pressed = FCursorOnRect && cursor.JustPressed();
}

bool THUDIcon::ProcessInteraction(const TSCursor& cursor) {
    if (!Visible) return false;
    if (Enabled) {
        SetShade(1.0f);
    } else {
        SetShade(0.5f);
        SetAlpha(0.2f);
    }
    bool result = false;
    // FProcessingInput keeps a callback that itself runs input processing from pressing the same
    // icon again.
    if (Enabled && !FRattle && !FProcessingInput) {
        HitTest(cursor);
        SetAlpha(FCursorOnRect ? 0.75f : 0.25f);
        if (!Pressed) {
            FReadyForNextPress = true;
        } else if (FReadyForNextPress || cursor.FTouchDown) {
            FReadyForNextPress = false;
            result = true;
            if (OnPressed) {
                // Clears the flag even when OnPressed throws. It writes to the icon after the
                // callback, so the callback must not destroy the icon, for instance through
                // TIconManager::Clear.
                struct TClear {
                    bool& F;
                    ~TClear() { F = false; }
                } clear{FProcessingInput};
                FProcessingInput = true;
                OnPressed(*this);
            }
        }
    } else if (!Enabled && !FRattle) {
        // A press on a disabled icon only starts the shake; the result stays false, so the manager
        // goes on to the next icon.
        HitTest(cursor);
        if (Pressed) {
            FRattle = true;
            FRattleStartTime = FCurrentTime;
            FRattleSavePos = Position.x;
        }
    }
    return result;
}

void THUDIcon::Progress(double /*deltaTime*/, double newTime) {
    FCurrentTime = newTime;
    if (!FRattle) return;
    // The shake lasts until newTime has grown by a third: t runs from 0 to 1 in that span.
    const double t = 3.0 * (newTime - FRattleStartTime);
    if (t > 1.0) {
        FRattle = false;
        Position.x = FRattleSavePos;
        return;
    }
    // A sine whose swing shrinks to nothing at t = 1. At t = 0.5 and scale 1 the offset is sin(5)
    // * 0.5 * 10, about -4.8 pixels. It is added to the saved x and not to the current one, so no
    // drift builds up.
    Position.x = FRattleSavePos +
                 static_cast<float>(std::sin(10.0 * t) * (1.0 - t) * 10.0 * static_cast<double>(FOwner.DPIScale()));
}

void THUDIcon::RenderSelf(const TGLRenderInfo& ri) {
    const TGLLibMaterial* m = Material.Resolve();
    if (!m || m->Texture.Width() <= 0 || m->Texture.Height() <= 0) return;
    TGLHUDSprite::RenderSelf(ri);
}

// ---------------------------------------------------------------------------------------------
// TIconManager

TIconManager::TIconManager() {
    FGLIconLabel.Alignment = TGLHUDText::taCenter;
    FGLIconLabel.FontScale = {2.0f, 2.0f};
    FGLIconLabel.Visible = false;
}

TIconManager::~TIconManager() = default;

void TIconManager::Init(TGLHUDText* aGLBrushLabel, TGLBitmapFont* aGLWinFont, TBrushHint* aBrushHint,
                        float aDPIScale) {
    // Icons take their size from the scale when they are made, so Init belongs before AddIcon.
    FDPIScale = aDPIScale;
    FGLBrushLabel = aGLBrushLabel;
    FBrushHint = aBrushHint;
    FGLIconLabel.SetFont(aGLWinFont);
    FGLIconLabel.FontScale = {1.0f, 1.0f};
    // The kept glyph layout came from the former font's measures.
    FLabelLayoutValid = false;
}

int TIconManager::TextWidth(const std::string& text) const {
    // The brush label's font goes first; with neither font set the width is 0.
    const TGLBitmapFont* f = FGLBrushLabel && FGLBrushLabel->Font() ? FGLBrushLabel->Font() : FGLIconLabel.Font();
    return f ? f->TextWidthPx(text) : 0;
}

THUDIcon& TIconManager::AddIcon(const std::string& aName, TGLMaterialLibrary* ML, THUDIconEvent aOnPressed,
                                THUDIconAlignment anAlignment) {
    auto icon = std::make_unique<THUDIcon>(*this, aName);
    // The icon's name is also its material's name in the library.
    icon->Material = {ML, aName};
    icon->OnPressed = std::move(aOnPressed);
    icon->Alignment = anAlignment;
    THUDIcon& ref = *icon;
    // The order of adding gives the place in the stack. An icon with iaNone joins no list, so
    // UpdateIconPositions leaves its coordinates alone.
    switch (anAlignment) {
    case iaTopLeft:
        FTopList.push_back(&ref);
        break;
    case iaBottomLeft:
        FBottomList.push_back(&ref);
        break;
    case iaBottomRight:
        FBottomOppList.push_back(&ref);
        break;
    case iaAutoHandSide:
        FMiddleList.push_back(&ref);
        break;
    default:
        break;
    }
    FIcons.push_back(std::move(icon));
    ref.SetShade(1.0f);
    return ref;
}

THUDIcon& TIconManager::AddIcon(const std::string& aName, float x, float y, TGLMaterialLibrary* ML,
                                THUDIconEvent aOnPressed) {
    THUDIcon& icon = AddIcon(aName, ML, std::move(aOnPressed), iaNone);
    icon.Position.x = x;
    icon.Position.y = y;
    return icon;
}

THUDIcon* TIconManager::FindIcon(const std::string& name) const {
    for (const auto& i : FIcons)
        if (i->Name == name) return i.get();
    return nullptr;
}

void TIconManager::Clear() {
    // The lists hold bare pointers into FIcons, so they are emptied before the icons are
    // destroyed.
    FTopList.clear();
    FBottomList.clear();
    FBottomOppList.clear();
    FMiddleList.clear();
    FIcons.clear();
}

void TIconManager::UpdateIconPositions(float Left, float /*Top*/, float ClientWidth, float ClientHeight) {
    const float m = kMargin * FDPIScale;
    auto leftX = [&](const THUDIcon& i) { return Left + m + i.Width / 2; };
    auto rightX = [&](const THUDIcon& i) { return Left + ClientWidth - i.Width / 2 - m; };
    // The bottom stack on the left and on the right: the separation enters differently.
    auto bottomLeftY = [&](const THUDIcon& i, int k) {
        // On the left the separation shifts the whole stack once; on the right it stretches every
        // step. With height 64, separation 1.5, scale 1 and a window 1000 high, slot 2 lies at 798
        // on the left and at 766 on the right.
        const float H = i.Height, S = i.Separation;
        return ClientHeight - H / 2 - H * static_cast<float>(k) - H * (S - 1) - m;
    };
    auto bottomRightY = [&](const THUDIcon& i, int k) {
        const float H = i.Height, S = i.Separation;
        return ClientHeight - H / 2 - H * static_cast<float>(k) * S - m;
    };
    for (size_t k = 0; k < FTopList.size(); ++k) {
        THUDIcon& i = *FTopList[k];
        i.Position.x = FIconsOnLeft ? leftX(i) : rightX(i);
        // Slot 2 at height 64, separation 1 and scale 1 lies at 32 + 128 + 10 = 170, plus the
        // icon's own Top.
        i.Position.y = i.Top() + i.Height / 2 + i.Height * static_cast<float>(k) * i.Separation + m;
    }
    for (size_t k = 0; k < FBottomList.size(); ++k) {
        THUDIcon& i = *FBottomList[k];
        i.Position.x = FIconsOnLeft ? leftX(i) : rightX(i);
        // The formula goes with the side of the screen, not with the list, so it changes when the
        // icons change sides.
        i.Position.y = i.Top() + (FIconsOnLeft ? bottomLeftY(i, static_cast<int>(k)) : bottomRightY(i, static_cast<int>(k)));
    }
    for (size_t k = 0; k < FBottomOppList.size(); ++k) {
        THUDIcon& i = *FBottomOppList[k];
        i.Position.x = FIconsOnLeft ? rightX(i) : leftX(i);
        i.Position.y = i.Top() + (FIconsOnLeft ? bottomRightY(i, static_cast<int>(k)) : bottomLeftY(i, static_cast<int>(k)));
    }
    const float n = static_cast<float>(FMiddleList.size());
    for (size_t k = 0; k < FMiddleList.size(); ++k) {
        THUDIcon& i = *FMiddleList[k];
        i.Position.x = FIconsOnLeft ? leftX(i) : rightX(i);
        // Centres the stack on the window's middle and builds it upwards: three icons of height 64
        // in a window 800 high lie at 464, 400 and 336, the first one lowest.
        i.Position.y = i.Top() + ClientHeight / 2 - i.Height * (static_cast<float>(k) - (n - 1) / 2) * i.Separation;
    }
    if (!AutoHideOverlappingIcons) return;
    // Sets Visible both ways, so it overrides whatever was set on these icons before. The last
    // middle icon is the topmost of its stack.
    if (!FMiddleList.empty()) FMiddleList.back()->Visible = ClientHeight > kMiddleLastMinHeight * FDPIScale;
    if (!FBottomList.empty()) FBottomList.back()->Visible = ClientHeight > kBottomLastMinHeight * FDPIScale;
    if (FBottomList.size() >= 2) {
        THUDIcon& i = *FBottomList[1];
        // At scale 1 and separation 1 the limit is 670 - (64 + 64 + 10) = 532. In a list of two
        // this is also the last icon, and this later test decides.
        i.Visible = ClientHeight > kBottomLastMinHeight * FDPIScale - (i.Height + i.Height * i.Separation + m);
    }
}

void TIconManager::UpdateIconPositions() {
    UpdateIconPositions(0, 0, static_cast<float>(FSavedClientWidth), static_cast<float>(FSavedClientHeight));
}

void TIconManager::OnWindowResize(int ClientWidth, int ClientHeight) {
    // Kept so that a change of scale or side can lay the icons out again without a new resize.
    FSavedClientWidth = ClientWidth;
    FSavedClientHeight = ClientHeight;
    UpdateIconPositions();
}

bool TIconManager::ProcessInteraction(const TSCursor& cursor) {
    if (!Enabled()) return false;
    bool result = false;
    for (const auto& i : FIcons)
        if (i->ProcessInteraction(cursor)) {
            // The first icon to take the press ends the round, so where icons overlap the one
            // added earlier wins. Those after it keep their hover state from the last round.
            result = true;
            break;
        }
    FGotInput = FGotInput || result;
    return result;
}

void TIconManager::Progress(double deltaTime, double newTime) {
    if (!Enabled()) return;
    for (const auto& i : FIcons)
        i->Progress(deltaTime, newTime);
}

bool TIconManager::IsCursorOnAnyIcon(int x, int y) const {
    for (const auto& i : FIcons)
        if (i->CursorOnRect({x, y})) return true;
    return false;
}

bool TIconManager::IsCursorOnAnyIcon(const TSCursor& cursor) const {
    return IsCursorOnAnyIcon(cursor.FPos.X, cursor.FPos.Y);
}

void TIconManager::UpdateLabelPosition(glm::vec3 screenPos, int /*screenWidth*/) {
    FIconLabelPos = screenPos;
    FIconLabelPos.y -= kLabelRaise * FDPIScale;
}

void TIconManager::SetTempDisabled(bool v) {
    FTempDisabled = v;
    // Render shows the label again once an enabled icon is hovered.
    FGLIconLabel.Visible = false;
}

void TIconManager::SetDPIScale(float v) {
    if (v == FDPIScale) return;
    FDPIScale = v;
    for (const auto& i : FIcons) {
        i->Width = kIconSize * v;
        i->Height = kIconSize * v;
    }
    UpdateIconPositions();
}

void TIconManager::SetIconsOnLeft(bool v) {
    FIconsOnLeft = v;
    UpdateIconPositions();
}

void TIconManager::SetOnTwoSides(bool v) {
    FOnTwoSides = v;
    UpdateIconPositions();
}

float TIconManager::ClampLabelX(float x, int w, int SW) {
    if (SW <= 0) return x;
    const float half = static_cast<float>(w / 2);
    if (x + half > static_cast<float>(SW)) x = static_cast<float>(SW) - half;
    // The left edge is checked last, so a label too wide for the screen starts at 10 and runs over
    // on the right. With SW 800 and w 200, x 750 becomes 700 and x 50 becomes 110.
    if (x - half < 10.0f) x = half + 10.0f;
    return x;
}

void TIconManager::UpdateAtlas() {
    // The list of wanted pictures is built anew on each call in a kept vector, which saves
    // allocating it every frame.
    std::vector<TAtlasSource>& now = FScratchSources;
    now.clear();
    auto add = [&now](const TGLTexture& t) {
        if (!t.Picture() || t.Width() <= 0 || t.Height() <= 0) return;
        // Icons that share a texture share one place in the atlas.
        for (const TAtlasSource& s : now)
            if (s.Texture == &t) return;
        // The write count tells a repainted picture from the earlier one at the same address and
        // size.
        now.push_back({&t, t.WriteCount(), t.Width(), t.Height(), {}});
    };
    for (const auto& i : FIcons)
        if (const TGLLibMaterial* m = i->Material.Resolve()) add(m->Texture);
    if (TGLBitmapFont* f = FGLIconLabel.Font())
        if (const TGLLibMaterial* m = f->Library().Find(TGLBitmapFont::AtlasMaterial)) add(m->Texture);
    // With unchanged sources the atlas stands as it is, and the rebuild below is skipped.
    if (now == FAtlasSources) return;
    FBatch.ClearAtlas();
    for (TAtlasSource& s : now)
        s.Region = FBatch.AddPicture(*s.Texture->Picture());
    FBatch.CommitAtlas();
    // Copied only after the regions are filled in, because AtlasRegion reads them from here.
    FAtlasSources = now;
    FLabelLayoutValid = false;
}

const TGLHUDBatch::TRegion* TIconManager::AtlasRegion(const TGLTexture* t) const {
    // A texture that is not in the atlas and one that got no valid region both give nullptr, so
    // callers need a single check.
    for (const TAtlasSource& s : FAtlasSources)
        if (s.Texture == t) return s.Region.Valid() ? &s.Region : nullptr;
    return nullptr;
}

namespace {
// What the atlas reproduces: a picture read with linear filtering, clamped to its edge.
bool AtlasCanStandIn(const TGLTexture& t) {
    return t.MinFilter() == miLinear && t.MagFilter() == maLinear && t.WrapS() == twClampToEdge &&
           t.WrapT() == twClampToEdge;
}
} // namespace

TIconManager::TIconDraw TIconManager::HowToDraw(const THUDIcon& icon, const TGLHUDBatch::TRegion** region) const {
    // As the sprite itself: no picture or no program, nothing drawn.
    const TGLLibMaterial* m = icon.Material.Resolve();
    if (!m || m->Texture.Width() <= 0 || m->Texture.Height() <= 0 || !m->Shader || !m->Shader->Enabled)
        return idNothing;
    // The batch holds upright quads with transparency blending, so a rotated icon, another blend
    // mode or other texture settings need the sprite's own draw. The region is written only for
    // idBatch.
    const TGLHUDBatch::TRegion* r = AtlasRegion(&m->Texture);
    if (!r || !m->TextureEnabled || m->Blending != bmTransparency || icon.Rotation != 0.0f ||
        !AtlasCanStandIn(m->Texture))
        return idOwn;
    *region = r;
    return idBatch;
}

void TIconManager::FlushBatch(const TGLRenderInfo& ri) {
    // Has to run before anything draws on its own; otherwise quads laid down earlier would land on
    // top of it.
    if (FBatch.QuadCount() > 0) FBatch.Draw(ri);
    FBatch.ClearQuads();
}

void TIconManager::RenderIconLabel(const TGLRenderInfo& ri, float x, float y, const std::string& text, int w,
                                   int SW) {
    TGLHUDText& l = FGLIconLabel;
    l.Position.x = ClampLabelX(x, w, SW);
    l.Position.y = y;
    l.SetText(text);
    l.Visible = true;
    // The black outline: the glyphs one pixel off diagonally, under the label, in the same draw.
    l.HaloColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    l.ModulateColor = HintColor;
    TGLBitmapFont* f = l.Font();
    if (!f || !f->Loaded() || text.empty()) return;
    TGLLibMaterial* fm = f->Library().Find(TGLBitmapFont::AtlasMaterial);
    const TGLHUDBatch::TRegion* r = fm ? AtlasRegion(&fm->Texture) : nullptr;
    // The label draws itself when the font's picture has no usable place in the atlas, after the
    // icons gathered so far.
    if (!r || !AtlasCanStandIn(fm->Texture)) {
        FlushBatch(ri);
        l.Render(ri);
        return;
    }
    // The glyphs laid out centred on the label's position, as the label lays them out itself; kept
    // while the text stays.
    if (!FLabelLayoutValid || FLabelLayoutText != text) {
        FLabelLayout.clear();
        FLabelLayoutText = text;
        FLabelLayoutValid = true;
        // Starts half the width to the left of the origin: a text 80 wide begins at -40.
        float pen = -f->TextWidth(text) / 2.0f;
        const float top = -f->LineHeight() / 2.0f;
        for (uint32_t cp : DecodeUtf8(text)) {
            const TGLGlyph* g = f->Glyph(cp);
            if (!g) continue;
            // A glyph without area, such as a space, adds no quad but still moves the pen.
            if (g->W > 0 && g->H > 0) {
                const float x0 = pen + g->OffsetX, y0 = top + g->OffsetY;
                FLabelLayout.push_back(
                    {x0, y0, x0 + static_cast<float>(g->W), y0 + static_cast<float>(g->H), g->X, g->Y, g->W, g->H});
            }
            pen += g->Advance;
        }
    }
    FBatch.HaloColor = l.HaloColor;
    const glm::vec2 s = l.FontScale;
    const glm::vec3 p = l.Position;
    // The layout is unscaled and centred on the origin, so the label can move or change scale
    // without a new one. Glyph places count from the font picture's corner: with its region at
    // (100, 200), a glyph at (5, 8) is read from (105, 208).
    for (const TLabelGlyph& g : FLabelLayout)
        FBatch.AddQuad(s.x * g.X0 + p.x, s.y * g.Y0 + p.y, s.x * g.X1 + p.x, s.y * g.Y1 + p.y,
                       {r->X + g.GX, r->Y + g.GY, g.GW, g.GH}, l.ModulateColor, true);
}

void TIconManager::RenderIcon(THUDIcon& icon, const TGLRenderInfo& ri, int screenWidth) {
    const TGLHUDBatch::TRegion* r = nullptr;
    switch (HowToDraw(icon, &r)) {
    case idBatch: {
        // The sprite's corners, centred on its position.
        const float x0 = -0.5f * icon.Width + icon.Position.x, x1 = 0.5f * icon.Width + icon.Position.x;
        const float y0 = -0.5f * icon.Height + icon.Position.y, y1 = 0.5f * icon.Height + icon.Position.y;
        FBatch.AddQuad(x0, y0, x1, y1, *r, icon.Material.Resolve()->FrontDiffuse);
        break;
    }
    case idOwn:
        FlushBatch(ri);
        icon.Render(ri);
        break;
    case idNothing:
        break;
    }
    // The label takes its x from the brush label and its y from UpdateLabelPosition. The hover
    // state is the one from the icon's last hit test.
    if (icon.Enabled && icon.IsCursorOnRect() && FGLBrushLabel)
        RenderIconLabel(ri, FGLBrushLabel->Position.x, FIconLabelPos.y, icon.Hint(), icon.HUDWidth, screenWidth);
}

void TIconManager::Render(const TGLRenderInfo& ri, int screenWidth) {
    // Hidden at the start of each frame, so the label disappears as soon as no icon asks for it.
    FGLIconLabel.Visible = false;
    FBatch.ClearQuads();
    if (Enabled()) {
        UpdateAtlas();
        for (const auto& i : FIcons)
            if (i->Visible) RenderIcon(*i, ri, screenWidth);
    } else if (RenderJustGabbageBin) {
        // Only the clear icon (looked up by name: the simple set has just two icons).
        if (THUDIcon* clear = FindIcon("IconClear"); clear && clear->Visible) {
            UpdateAtlas();
            // ProcessInteraction returns early while the manager is disabled, so the full shade
            // has to be set here.
            clear->SetShade(1.0f);
            RenderIcon(*clear, ri, screenWidth);
        }
    }
    // The icons and the label in the order they were laid down: one draw.
    FlushBatch(ri);
}

} // namespace lw
