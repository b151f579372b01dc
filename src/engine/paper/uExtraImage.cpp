/*
 * Holds the pictures laid over, under and beside the painting and keeps each one's texture, scene
 * object and light box in step. Loading, resizing and cropping first bring the unlightened picture
 * back into the texture with ShowLoaded, change it, then end in NotifyChange, which lightens it
 * again and tells the listener. While the light box is on, Texture shows the lightened picture and
 * FKept holds the loaded one; write counts tell whether that pair still belongs together.
 * Rendering, messages and lightening go through the hooks in ExtraImageHost, and
 * TExtraImageManager creates and deletes the global images.
 */
#include "uExtraImage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

#include "uGLMaterial.h"
#include "uImageCodecs.h"
#include "uGLScene.h"
#include "uSimBase.h"
#include "uUtilsMath.h"
#include "uHookCall.h"

namespace lw {

// Console, ErrorMessage, PaintMapDim, ApplyLightBoxing and RenderBitmap are tested before use, so
// leaving one unset turns off that feature or selects a fallback.
TExtraImageHost ExtraImageHost;

// These are null before a TExtraImageManager is constructed and again after it is destroyed.
TExtraImage* Overlay = nullptr;
TExtraImage* Underlay = nullptr;
TExtraImage* BigRef = nullptr;
TExtraImage* Brush2DHFImage = nullptr;
TExtraImage* SFXMapImage = nullptr;
TExtraImage* SFXSrcColMapImage = nullptr;

namespace {

constexpr int32_t kFitGranule = 64;

// Rounded to a multiple of 64, never below 64 (a picture under 32 pixels would become 0 wide).
int32_t RoundToGranule(int32_t v) {
    // 100 / 64 is 1.56, which rounds to 2 and gives 128; 95 / 64 is 1.48 and gives 64.
    const int32_t r = static_cast<int32_t>(std::lround(static_cast<double>(v) / kFitGranule)) * kFitGranule;
    return std::max(r, kFitGranule);
}

void Console(const std::string& text, int colour) {
    if (ExtraImageHost.Console) ExtraImageHost.Console(text, colour);
}

glm::vec4 WinColorToVec(uint32_t c) {
    // Red sits in the lowest byte: 0x0080FF gives red 1.0, green 0.502 and blue 0. Alpha is fixed
    // at 0.
    return {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>((c >> 16) & 0xFF) / 255.0f, 0.0f};
}

// Exchanges two textures' GL objects, sizes and states (no GPU work).
void SwapTextures(TGLTexture& a, TGLTexture& b) {
    // Contents move while both addresses stay put, so the material and anyone else holding the
    // Texture pointer see the new picture without being told.
    TGLTexture t(std::move(a));
    a = std::move(b);
    b = std::move(t);
}

// The sampling state the image's slot was given (by the material, the debug page) goes with the slot,
// whichever texture object fills it.
void CopySampling(const TGLTexture& from, TGLTexture& to) {
    to.SetEnabled(from.Enabled());
    to.SetWrap(from.WrapS(), from.WrapT());
    to.SetBorderColor(from.BorderColor());
    to.SetMinFilter(from.MinFilter());
    to.SetMagFilter(from.MagFilter());
}

} // namespace

TExtraImage::TExtraImage(TExtraImageLayer AExtraImageLayer) : FImageLayer(AExtraImageLayer) {}

void TExtraImage::Init(TGLTexture* aTexture, TGLBaseSceneObject* aGLSceneObject) {
    // The kept copy belongs to the old texture, so the loaded picture goes back there before the
    // pointer changes. Calling again with the same texture leaves the light box pair intact.
    if (aTexture != Texture) ShowLoaded();
    Texture = aTexture;
    FMaterial = nullptr;
    FGLSceneObject = aGLSceneObject;
    if (Texture) Texture->SetWrap(twRepeat, twRepeat);
    FInitialized = true;
}

void TExtraImage::Init(TGLLibMaterial* aMat, TGLBaseSceneObject* aGLSceneObject) {
    Init(aMat ? &aMat->Texture : nullptr, aGLSceneObject);
    // Set after the texture overload has run, because that one clears FMaterial.
    FMaterial = aMat;
}

void TExtraImage::SetAlpha(float v) {
    FAlpha = v;
    // Blending is switched to transparency even at alpha 1. PushAlpha and PopAlpha change the
    // number alone and leave the material as it is.
    if (FMaterial) SetGLBlendMode(true);
}

void TExtraImage::PushAlpha(float v) {
    // There is a single saved value, so pushes do not nest: a second push before the pop replaces
    // the first saved alpha.
    FSavedAlpha = FAlpha;
    FAlpha = v;
}

void TExtraImage::PopAlpha() {
    FAlpha = FSavedAlpha;
}

void TExtraImage::SetGLBlendMode(bool UseAlphaBlend) {
    if (FMaterial) FMaterial->Blending = UseAlphaBlend ? bmTransparency : bmOpaque;
}

TGLTexture* TExtraImage::GetSampledTexture() const {
    // Gives the picture as shown, lightened if the light box is on; LoadedTexture gives the
    // unlightened one. Null covers both "nothing loaded" and "fully transparent".
    return Loaded && FAlpha > 0.0f ? Texture : nullptr;
}

TDim2D TExtraImage::Dim() const {
    return Texture ? Texture->Dim() : TDim2D{};
}

void TExtraImage::ShowSceneObject(bool Show) {
    if (FGLSceneObject) FGLSceneObject->Visible = Show;
}

void TExtraImage::HandleLoadError() {
    Loaded = false;
    if (ExtraImageHost.ErrorMessage) ExtraImageHost.ErrorMessage("Error loading " + Name);
    ShowSceneObject(false);
}

bool TExtraImage::LoadGLTexture(const std::filesystem::path& filename, bool FitTargetDim) {
    TWaitCursorHook wait(ExtraImageHost.WaitCursor);
    TBitmap32 picture;
    try {
        picture = LoadImageFile(filename);
    } catch (const std::exception& e) {
        // A file that cannot be read is reported here; one that can goes on to the overload below,
        // which does its own checks and reporting, so a failure is reported once.
        Console(Name + ": " + e.what(), 1);
        HandleLoadError();
        return false;
    }
    return LoadGLTexture(picture, FitTargetDim);
}

bool TExtraImage::LoadGLTexture(const TBitmap32& aSource, bool FitTargetDim) {
    const auto t0 = std::chrono::steady_clock::now();
    TWaitCursorHook wait(ExtraImageHost.WaitCursor);
    try {
        if (!Texture) throw ELumiwash("no texture");
        const int32_t maxSide = MaxImageSide();
        // These checks come before the texture is touched. A rejected picture leaves the old
        // pixels in place, but HandleLoadError still clears Loaded and hides the scene object.
        if (aSource.Width <= 0 || aSource.Height <= 0 ||
            aSource.Pixels.size() != static_cast<size_t>(aSource.Width) * aSource.Height)
            throw ELumiwash("empty picture");
        if (aSource.Width > maxSide || aSource.Height > maxSide) throw ELumiwash("picture too large");
        ShowLoaded();
        Texture->SetMinFilter(miLinear);
        // The picture comes top row first; the texture keeps the paper's order, bottom row first.
        TBitmap32 rows = aSource;
        // Swaps rows from both ends towards the middle: with 5 rows, 0 and 4, then 1 and 3, while
        // row 2 stays.
        for (int32_t y = 0, z = rows.Height - 1; y < z; ++y, --z)
            std::swap_ranges(rows.Pixels.begin() + static_cast<ptrdiff_t>(y) * rows.Width,
                             rows.Pixels.begin() + static_cast<ptrdiff_t>(y + 1) * rows.Width,
                             rows.Pixels.begin() + static_cast<ptrdiff_t>(z) * rows.Width);
        Texture->SetPicture(std::move(rows));
        Texture->SetEnabled(true);
        Texture->EnsureAllocated();
        Loaded = true;
        if (FitTargetDim && TargetDim.Width > 0 && TargetDim.Height > 0) FitTextureToDim(TargetDim);
        NotifyChange();
    } catch (const std::exception& e) {
        Console(Name + ": " + e.what(), 1);
        HandleLoadError();
        return false;
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    char line[96];
    std::snprintf(line, sizeof line, "ExtraImage.LoadGLTexture() %d ms", static_cast<int>(ms.count()));
    Console(line, 2);
    return true;
}

// Grows one side of the picture so that the result has the target's aspect and nothing needs
// cropping. A 1000 x 500 picture for a 2000 x 2000 target keeps its width, rounded to 1024, and
// gets height 1024 / 1 = 1024. Both target sides and the picture's height must be above zero
// because they are divisors. ScaleToMax then applies the target as the limit.
TDim2D TExtraImage::FitDim(TDim2D aTexDim, TDim2D aTargetDim) {
    const double ta = static_cast<double>(aTargetDim.Width) / aTargetDim.Height;
    const double qa = static_cast<double>(aTexDim.Width) / aTexDim.Height;
    TDim2D d;
    if (ta > qa) {
        d.Height = RoundToGranule(aTexDim.Height);
        d.Width = static_cast<int32_t>(std::lround(d.Height * ta));
    } else {
        d.Width = RoundToGranule(aTexDim.Width);
        d.Height = static_cast<int32_t>(std::lround(d.Width / ta));
    }
    return d.ScaleToMax(aTargetDim);
}

void TExtraImage::FitTextureToDim(TDim2D aTargetDim) {
    // Compares with the target itself, not with FitDim's result, so a texture that has the right
    // aspect but another size is still resampled.
    if (!Texture || Texture->Dim() == aTargetDim) return;
    if (Texture->Height() <= 0 || Texture->Width() <= 0) throw ELumiwash("FitTextureToDim: empty texture");
    if (aTargetDim.Width <= 0 || aTargetDim.Height <= 0) throw ELumiwash("FitTextureToDim: empty target");
    const TDim2D d = FitDim(Texture->Dim(), aTargetDim);
    if (!TexOp) throw ELumiwash("FitTextureToDim: no texture operations");
    // The copy below must read the loaded picture; reading the lightened one would make the
    // lightening permanent.
    ShowLoaded();
    // The picture keeps its aspect, centred in the new shape (as the display fits it); the rest is
    // white at alpha 0.
    const TDim2D src = Texture->Dim();
    const TVector2f s = AspectFit(d, src);
    const float rw = src.Width * s.x, rh = src.Height * s.y;
    // The rectangle is in source pixels, centred on the picture, and may reach beyond it. With a
    // height of 500 and a factor s.y of 2, rh is 1000 and the rows run from -250 to 750.
    const TMyRect rect{static_cast<int32_t>(std::lround((src.Width - rw) * 0.5f)),
                       static_cast<int32_t>(std::lround((src.Height - rh) * 0.5f)),
                       static_cast<int32_t>(std::lround((src.Width + rw) * 0.5f)),
                       static_cast<int32_t>(std::lround((src.Height + rh) * 0.5f))};
    // SetBlankSize discards Texture's pixels, so the result is built in a temporary and copied
    // back. That second copy is between equal sizes, hence the nearest filter.
    TGLTexture fitted;
    fitted.SetFormat(tfRGBA);
    fitted.SetBlankSize(d);
    fitted.SetMinFilter(miNearest);
    TexOp->CopyTextureToSub(fitted, *Texture, rect, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    Texture->SetFormat(tfRGBA);
    Texture->SetBlankSize(d);
    Texture->SetMinFilter(miLinear);
    TexOp->CopyTexture(*Texture, fitted, false);
    Texture->SetMinFilter(miLinearMipmapLinear);
    // Has to follow the copy, since the mipmaps are derived from the pixels present at this
    // moment.
    Texture->GenerateMipmaps();
    NotifyChange();
}

void TExtraImage::Clear() {
    if (!FInitialized) return;
    // Drops the kept copy as well, so a cleared image holds no second texture. OnChange is not
    // called.
    ShowLoaded();
    if (Texture) {
        Texture->SetBlankSize(0, 0);
        Texture->SetEnabled(false);
    }
    Loaded = false;
    ShowSceneObject(false);
}

void TExtraImage::NotifyChange() {
    // Comes before OnChange so that a listener already finds the final texture.
    UpdateLightBox();
    ShowSceneObject(Loaded);
    if (OnChange) OnChange(*this);
}

void TExtraImage::FillColor(uint32_t aColor) {
    if (!Texture || !TexOp) return;
    // Loaded, the light box and OnChange are left alone here, as NotifyChange is not called.
    ShowLoaded();
    TexOp->ClearTexture(*Texture, WinColorToVec(aColor));
}

void TExtraImage::CropExpand(const TMargin4i& Delta) {
    if (!Texture || !TexOp || Texture->Width() <= 0 || Texture->Height() <= 0) return;
    ShowLoaded();
    TexOp->CropExpand(*Texture, Delta, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    NotifyChange();
}

int32_t TExtraImage::DimScale(TDim2D PaintDim) const {
    // Without a paint width there is nothing to divide by, so the last stored factor stands.
    // Otherwise only widths count: 4096 over 2048 gives 2, 3000 over 2048 gives 1, and a texture
    // under half the paint's width gives 0.
    if (PaintDim.Width <= 0) return ScaleFactor;
    return static_cast<int32_t>(std::lround(static_cast<double>(Dim().Width) / PaintDim.Width));
}

void TExtraImage::UpdateDimScale(TDim2D PaintMapDim) {
    ScaleFactor = DimScale(PaintMapDim);
    Console(Name + ".ScaleFactor " + std::to_string(ScaleFactor), 0);
}

void TExtraImage::ApplyLightBoxing(float aLightBoxDegree) {
    FLightBoxDegree = aLightBoxDegree;
    // A degree of 0 or less turns the light box off; UpdateLightBox then restores the loaded
    // picture and frees the copy.
    FLightBoxed = aLightBoxDegree > 0.0f;
    UpdateLightBox();
}

bool TExtraImage::KeptCurrent() const {
    // A texture made blank (dirty) since counts as written too, before it is allocated again.
    return FKeptValid && Texture && Texture->WriteCount() == FShownWrites && Texture->IsAllocated();
}

TGLTexture* TExtraImage::LoadedTexture() {
    return KeptCurrent() ? &FKept : Texture;
}

std::size_t TExtraImage::KeptBytes() const {
    // An outdated copy still counts, because it occupies memory until ShowLoaded or UpdateLightBox
    // next runs.
    return FKeptValid ? FKept.MemoryBytes() : 0;
}

// Call this before reading or changing Texture's pixels in place. Afterwards Texture holds the
// unlightened picture and FKept is empty; calling it again changes nothing.
void TExtraImage::ShowLoaded() {
    if (KeptCurrent()) {
        SwapTextures(*Texture, FKept);
        CopySampling(FKept, *Texture);
    }
    // Otherwise Texture was written since the light box: it holds the newer picture already.
    FKept = TGLTexture();
    FKeptValid = false;
}

void TExtraImage::UpdateLightBox() {
    if (!FLightBoxed || !Loaded || !Texture || Texture->Width() <= 0 || Texture->Height() <= 0 ||
        !ExtraImageHost.ApplyLightBoxing) {
        ShowLoaded();
        return;
    }
    if (KeptCurrent()) {
        // Same source and same degree, so the shown picture is still right. If only the degree
        // changed, lightening starts again from FKept, so going from 0.3 to 0.5 does not add up to
        // 0.8.
        if (FKept.WriteCount() == FKeptWrites && FShownDegree == FLightBoxDegree) return;
    } else {
        // Texture holds the picture as loaded (new, or written since): it becomes the kept copy and
        // its slot takes a texture of its own for the lightened picture.
        SwapTextures(*Texture, FKept);
        CopySampling(FKept, *Texture);
        FKeptValid = false;
    }
    try {
        ExtraImageHost.ApplyLightBoxing(FKept, *Texture, FLightBoxDegree);
    } catch (const std::exception& e) {
        // The picture shows as loaded rather than not at all.
        SwapTextures(*Texture, FKept);
        CopySampling(FKept, *Texture);
        FKept = TGLTexture();
        FKeptValid = false;
        Console(Name + ": light box failed: " + e.what(), 1);
        return;
    }
    // Recorded only after success; these counts are what KeptCurrent and the early return above
    // compare against.
    FShownWrites = Texture->WriteCount();
    FKeptWrites = FKept.WriteCount();
    FShownDegree = FLightBoxDegree;
    FKeptValid = true;
}

bool TExtraImage::CreateBitmap(TDim2D aDim, float OverlayToggle, float UnderlayToggle, float BigRefToggle,
                               bool LoadingArtwork, TBitmap32& Target) {
    if (!ExtraImageHost.RenderBitmap) return false;
    return ExtraImageHost.RenderBitmap(*this, aDim, OverlayToggle, UnderlayToggle, BigRefToggle,
                                       LoadingArtwork, Target);
}

bool TExtraImage::GenerateThumbnail(TBitmap32& TargetBitmap, int32_t TNSizeInPixels, bool LoadingArtwork) {
    const auto t0 = std::chrono::steady_clock::now();
    // The thumbnail takes the painting's shape, falling back to the texture's own size when no
    // hook supplies one.
    TDim2D paint = ExtraImageHost.PaintMapDim ? ExtraImageHost.PaintMapDim() : Dim();
    if (paint.Width <= 0 || paint.Height <= 0) return false;
    // The limit is three times the requested size: 128 asks for at most 384.
    const TDim2D size = paint.ScaleToMax(3 * TNSizeInPixels);
    if (OnBeforeGenerateThumbnail) OnBeforeGenerateThumbnail(*this);
    if (Texture) Texture->SetWrap(twRepeat, twRepeat);
    TBitmap32 bmp;
    const bool overlay = FImageLayer == itOverlay;
    const bool ok =
        CreateBitmap(size, overlay ? 2.0f : 0.0f, overlay ? 0.0f : 2.0f, 0.0f, LoadingArtwork, bmp);
    // The caller's bitmap is replaced only on success. OnAfterGenerateThumbnail runs after a
    // failed render too, so it can undo what the "before" callback set up.
    if (ok) TargetBitmap = std::move(bmp);
    if (OnAfterGenerateThumbnail) OnAfterGenerateThumbnail(*this);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    char line[96];
    std::snprintf(line, sizeof line, "GenTN (%d x %d) %d ms", size.Width, size.Height,
                  static_cast<int>(ms.count()));
    Console(line, 2);
    return ok;
}

// The manager owns the six globals, so only one may exist at a time: a second would overwrite the
// pointers of the first. The images have no texture until Init is called on them.
TExtraImageManager::TExtraImageManager() {
    Overlay = new TExtraImage(itOverlay);
    Overlay->Name = "Overlay";
    Underlay = new TExtraImage(itUnderlay);
    Underlay->Name = "Underlay";
    BigRef = new TExtraImage(itBigRef);
    BigRef->Name = "BigRef";
    Brush2DHFImage = new TExtraImage(itOthers);
    Brush2DHFImage->Name = "Brush2DHF";
    SFXMapImage = new TExtraImage(itOthers);
    SFXMapImage->Name = "SFXMap";
    SFXSrcColMapImage = new TExtraImage(itOthers);
    SFXSrcColMapImage->Name = "SFXSrcColMap";
}

TExtraImageManager::~TExtraImageManager() {
    for (TExtraImage** p :
         {&Overlay, &Underlay, &BigRef, &Brush2DHFImage, &SFXMapImage, &SFXSrcColMapImage}) {
        // Each pointer is reset after deletion, so code that tests a global for null can tell that
        // the image is gone.
        delete *p;
        *p = nullptr;
    }
}

} // namespace lw
