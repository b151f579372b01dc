/*
 * Edits a colour palette and keeps one gradient, its editor, two colour pickers, a texture and the
 * presets in step. A picked colour goes to the selected node through SquareChange; a change of the
 * gradient calls GradientChange, which rewrites the texture, notes the unsaved change and tells
 * the host. A new node selection runs the other way and sets the pickers. Separate flags mark
 * loading, internal updates and picker syncing, so that these paths do not feed each other.
 * SetPresets comes before Init, which reads the presets, and Finalize writes a pending change
 * back.
 */
#include "uFrGradientEditSet.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <string>

#include "uConsole.h"
#include "uFrameProfileManager.h"
#include "uFrameSlider.h"
#include "uGLTexture.h"
#include "uGradientEditor.h"
#include "uGradientStorage.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSLColorPicker.h"
#include "uSelPropUtils.h"
#include "uSettingBinding.h"
#include "uSettingsModel.h"
#include "uTrackBarPicker.h"
#include "uTranslate.h"

namespace lw {

namespace {

constexpr TSettingId kScaleRow{TSFXCtl::FrameSlider_SuminagashiLUTScale};
constexpr const char* kDefaultPresetName = "[Custom]";

// Sets a flag for a scope and restores what it was.
class TFlagScope {
public:
    // Putting back the earlier value instead of false lets scopes nest: an inner scope that ends
    // leaves the outer one's flag set.
    explicit TFlagScope(bool& Flag) : FFlag(Flag), FWas(Flag) { FFlag = true; }
    ~TFlagScope() { FFlag = FWas; }

private:
    bool& FFlag;
    bool FWas;
};

} // namespace

// ---- TPaletteStorage ------------------------------------------------------------------------------

std::string TPaletteStorage::ScaleKey() {
    return SettingStoredKey(TSettingsModel::Def(kScaleRow));
}

std::vector<std::pair<std::string, std::string>> TPaletteStorage::SaveValues() const {
    TGradientPairsStorage s;
    s.WriteString(ScaleKey(), FOwner.FModel.FormatValue(kScaleRow));
    SaveColorGradient(FOwner.FGradient, s);
    return s.Written;
}

void TPaletteStorage::RestoreValues(
    const std::function<std::optional<std::string>(const std::string&)>& read) {
    // A preset without the scale key leaves the slider as it is, with no message.
    if (const auto t = read(ScaleKey())) {
        // The row clamps it into 1 .. 50; a text that is no number keeps the scale.
        const std::optional<double> v = FOwner.FModel.ParseValue(kScaleRow, *t);
        if (v && std::isfinite(*v))
            FOwner.FModel.SetFloat(kScaleRow, float(*v));
        else if (Console)
            Console->Display("Palette preset: the scale \"" + *t + "\" is no number", 1);
    }
    FOwner.LoadGradientFrom(read);
    // What the frame shows is the preset now.
    FOwner.FPendingUnsavedChange = false;
}

// ---- building --------------------------------------------------------------------------------------

TFrGradientEditSet::TFrGradientEditSet(TSettingsModel& Model, QWidget* Parent)
    : QWidget(Parent), FModel(Model) {
    setObjectName("FrGradientEditSet");
    BuildControls();
}

TFrGradientEditSet::~TFrGradientEditSet() {
    // The manager outlives the frame: it forgets the frame's storage and hooks.
    if (FPresets && FPresets->Storage() == &StorageColors) FPresets->SetStorage(nullptr);
    // FGradient is a member and lives on past this body, so its hooks into the frame are cut
    // before the parts go.
    FGradient.OnChange = nullptr;
    FGradient.OnSelectionChange = nullptr;
}

void TFrGradientEditSet::BuildControls() {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(3);

    GradientEditor = new TGradientEditor(this);
    GradientEditor->setObjectName("GradientEditor");
    // The editor works on the frame's own ramp, so an edit there reaches GradientChange through
    // FGradient.OnChange.
    GradientEditor->SetGradient(&FGradient);
    GradientEditor->SetRenderNodes(true);
    GradientEditor->SetTransparency(false);
    GradientEditor->SetRampHeight(11);
    GradientEditor->SetColorBoxSize(11);
    GradientEditor->setMinimumWidth(96);
    l->addWidget(GradientEditor);

    HColorPicker = new THColorPicker(this);
    HColorPicker->setObjectName("HColorPicker");
    HColorPicker->SetNewArrowStyle(true);
    HColorPicker->setCursor(Qt::PointingHandCursor);
    l->addWidget(HColorPicker);

    SLColorPicker = new TSLColorPicker(this);
    SLColorPicker->setObjectName("SLColorPicker");
    SLColorPicker->setCursor(Qt::CrossCursor);
    l->addWidget(SLColorPicker, 1);

    FrameSlider_SuminagashiLUTScale = new TFrameSlider(this);
    FrameSlider_SuminagashiLUTScale->setObjectName(TSettingsModel::Def(kScaleRow).Name);
    FrameSlider_SuminagashiLUTScale->SetPrecision(0);
    BindSetting(FModel, kScaleRow, FrameSlider_SuminagashiLUTScale);
    l->addWidget(FrameSlider_SuminagashiLUTScale);
    UpdateTranslation();

    // The hooks are set last, after the parts are configured, so none of the setup above runs one
    // of these handlers.
    FGradient.OnChange = [this] { GradientChange(); };
    FGradient.OnSelectionChange = [this] { GradientSelectionChange(); };
    // The icon is redrawn on release, not on each change, so a drag costs one thumbnail.
    GradientEditor->OnMouseUp = [this](QMouseEvent*) { RefreshCurrentThumbnail(); };
    HColorPicker->OnChange = [this](QObject*) { HueChange(); };
    SLColorPicker->OnChange = [this](QObject*) { SquareChange(); };
    SLColorPicker->OnMouseDown = [this](QObject*, QMouseEvent*) { EnsureDefaultPreset(); };
    SLColorPicker->OnMouseUp = [this](QObject*, QMouseEvent*) { RefreshCurrentThumbnail(); };
}

// Also called while building, before SetPresets, so the preset bar may still be null here.
void TFrGradientEditSet::UpdateTranslation() {
    const QString hint = Tr("Click underneath gradient to define a new node; Drag a node away to remove it.");
    GradientEditor->setToolTip(hint);
    GradientEditor->setAccessibleName(Tr("Palette gradient"));
    GradientEditor->setAccessibleDescription(hint);
    HColorPicker->SetHintFormat(Tr("Hue: %value"));
    HColorPicker->setAccessibleName(Tr("Hue"));
    SLColorPicker->setAccessibleName(Tr("Saturation and lightness"));
    FrameSlider_SuminagashiLUTScale->SetCaption(Tr(TSettingsModel::Def(kScaleRow).Caption));
    FrameSlider_SuminagashiLUTScale->setAccessibleName(Tr(TSettingsModel::Def(kScaleRow).Caption));
    if (ColorProfileManager) {
        ColorProfileManager->SetCaption(Tr("Preset"));
        ColorProfileManager->setAccessibleName(Tr("Palette presets"));
        ColorProfileManager->UpdateTranslation();
    }
}

void TFrGradientEditSet::SetPresets(TProfileManager& Presets) {
    if (ColorProfileManager) return;
    FPresets = &Presets;
    FPresets->HintCaption = "Palette";
    FPresets->CopyWholeDefautFolder = false;
    ColorProfileManager = new TFrameProfileManager(Presets, this);
    ColorProfileManager->setObjectName("ColorProfileManager");
    ColorProfileManager->SetQuickAccessEnabled(false);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, ColorProfileManager);
    UpdateTranslation();
}

// ---- life cycle --------------------------------------------------------------------------------------

void TFrGradientEditSet::Init(float aDPIScale) {
    ILLoadingThumbs.clear();
    // Must be true before the presets are read, as UpdatePresetThumbnail does nothing while it is
    // false. The scale is set before the reading too, since it fixes the size of the thumbnails.
    FThumbsCreated = true;
    SetDPIScale(aDPIScale);
    if (FPresets) {
        FPresets->CopyWholeDefautFolder = false;
        ColorProfileManager->SetThumbnailImageList(ILLoadingThumbs);
        if (!FPresets->INIFilenameWithFullPath().empty()) {
            const TPresetKindInfo* kind = FindPresetKind("Palette");
            FPresets->InitialRestoreProfiles(
                &StorageColors,
                [self = QPointer<TFrGradientEditSet>(this)](TProfileManager&, int Index) {
                    if (self) self->RestorePresetItem(Index);
                },
                kind ? kind->ApplyOnRestore : true, kind ? kind->RestoreLastUsed : true);
        }
    }
    // Lowered only after the presets are read: until then MarkPending ignores changes, so loading
    // does not count as an edit.
    FLoading = false;
    FPendingUnsavedChange = false;
    ApplyColorPalette();
}

void TFrGradientEditSet::Finalize() {
    ILLoadingThumbs.clear();
    FThumbsCreated = false;
    if (!FPendingUnsavedChange) return;
    // Into the current preset (the storage writes the gradient).
    if (FPresets && FPresets->SelectedProfileIndex() >= 0 && !FPresets->PauseFlush()) FPresets->Flush();
    FPendingUnsavedChange = false;
}

void TFrGradientEditSet::SetDPIScale(float Scale) {
    // Written as a negation so that NaN, for which Scale > 0 is false, falls back to 1 just as
    // zero and negative values do.
    if (!(Scale > 0.0f) || !std::isfinite(Scale)) Scale = 1.0f;
    FDPIScale = Scale;
    GradientEditor->SetDPIScale(Scale);
    HColorPicker->SetDPIScale(Scale);
    HColorPicker->setMinimumHeight(int(std::lround(22 * Scale)));
    SLColorPicker->setMinimumHeight(int(std::lround(96 * Scale)));
    SetMarkerScale(Scale);
    // At a scale of 1.5 this gives 96 x 18. Icons already drawn keep their old size until they are
    // drawn again.
    FThumbSize = QSize(int(std::lround(64 * Scale)), int(std::lround(12 * Scale)));
    GradientEditor->setMinimumHeight(GradientEditor->HeightWithRenderNode());
}

void TFrGradientEditSet::SetEnabled(bool On) {
    setEnabled(On);
    // While this is set, a change raised by switching the parts on or off is not taken for a
    // user's edit.
    const TFlagScope internal(FInternalUpdating);
    if (ColorProfileManager) ColorProfileManager->setEnabled(On);
    GradientEditor->setEnabled(On);
    HColorPicker->setEnabled(On);
    SLColorPicker->setEnabled(On);
    FrameSlider_SuminagashiLUTScale->setEnabled(On);
}

// ---- the texture ---------------------------------------------------------------------------------------

void TFrGradientEditSet::ApplyColorPalette() {
    if (TargetTexture) DrawGradientToTexture();
}

QImage TFrGradientEditSet::StretchedRamp(int Width, int Height) const {
    QImage img(Width, Height, QImage::Format_ARGB32);
    // A size of zero or less gives a null image, which UpdatePresetThumbnail tests for.
    if (img.isNull()) return img;
    img.fill(Qt::transparent);
    std::vector<QRgb> cols(size_t(Width), 0);
    // The editor's own picture is preferred, so the strip and the thumbnails match what is on
    // screen.
    const QImage& ramp = GradientEditor->RampImage();
    // Adding half the divisor rounds to the nearest column. With a ramp of 101 columns and a Width
    // of 32, x = 1 gives (100 + 15) / 31 = 3 and x = 31 gives (3100 + 15) / 31 = 100, the last
    // one. A Width of 1 would divide by zero and so takes column 0.
    if (ramp.width() > 1 && ramp.height() > 0) {
        // Nearest columns, the first and the last on the ramp's ends.
        for (int x = 0; x < Width; ++x)
            cols[size_t(x)] = Width > 1 ? ramp.pixel((x * (ramp.width() - 1) + (Width - 1) / 2) / (Width - 1),
                                                     ramp.height() / 2)
                                        : ramp.pixel(0, ramp.height() / 2);
    } else {
        // Not laid out yet: the gradient's own columns.
        std::vector<TColor32> colors;
        std::vector<float> stops;
        FGradient.AquireGradient(colors, stops);
        const std::vector<TColor32> rendered = TGradientRamp::RenderRamp(colors, stops, Width);
        for (int x = 0; x < Width; ++x)
            cols[size_t(x)] = rendered[size_t(x)];
    }
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            img.setPixel(x, y, cols[size_t(x)]);
    return img;
}

void TFrGradientEditSet::DrawGradientToTexture() {
    const QImage strip = StretchedRamp(kLUTWidth, 1);
    TPixels32 pixels;
    pixels.SetSize(kLUTWidth, 1);
    for (int x = 0; x < kLUTWidth; ++x)
        pixels.At(x, 0) = strip.pixel(x, 0);
    // The texture calls below need the right GL context, so this has to come before them. The
    // caller has checked TargetTexture.
    if (MakeTargetCurrent) MakeTargetCurrent();
    // Nearest filtering returns texels unblended, so a look-up yields one of the 32 stored
    // colours.
    TargetTexture->SetMinFilter(miNearest);
    TargetTexture->SetMagFilter(maNearest);
    TargetTexture->SetPicture(std::move(pixels));
    TargetTexture->EnsureAllocated();
}

// ---- thumbnails and presets ------------------------------------------------------------------------------

void TFrGradientEditSet::UpdatePresetThumbnail(int Index) {
    // An index of -1 means that no preset is selected; the flag limits drawing to the time between
    // Init and Finalize.
    if (Index == -1 || !FThumbsCreated) return;
    QImage bmp = StretchedRamp(FThumbSize.width(), FThumbSize.height());
    if (!bmp.isNull()) {
        QPainter p(&bmp);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, bmp.width() - 1, bmp.height() - 1);
    }
    const size_t i = size_t(std::max(Index, 0));
    if (!bmp.isNull() && i >= ILLoadingThumbs.size()) {
        ILLoadingThumbs.push_back(QIcon(QPixmap::fromImage(bmp)));
    } else if (!bmp.isNull()) {
        ILLoadingThumbs[i] = QIcon(QPixmap::fromImage(bmp));
    } else {
        // Reached only if no image of the thumbnail size could be made; the list and the bar stay
        // unchanged.
        TMessageRequest r;
        r.Kind = TMsgKind::mkError;
        r.Text = std::string(_("Unable to update image-list when generating Color Profile Thumbnail.")) +
                 "\n" +
                 QString::asprintf(_("Index = %d LBmp = %d | %d x %d"), Index,
                                   int(bmp.cacheKey() & 0x7FFFFFFF), bmp.width(), bmp.height())
                     .toStdString();
        r.Buttons = StandardButtons({mrOk});
        Prompter().MessageBox(r);
        return;
    }
    if (!ColorProfileManager) return;
    // As many as there are presets (a rebuild after a deletion leaves the tail behind).
    std::vector<QIcon> shown = ILLoadingThumbs;
    if (FPresets && shown.size() > size_t(std::max(FPresets->ProfileCount(), 0)))
        shown.resize(size_t(std::max(FPresets->ProfileCount(), 0)));
    ColorProfileManager->SetThumbnailImageList(std::move(shown));
}

void TFrGradientEditSet::RefreshCurrentThumbnail() {
    if (!ColorProfileManager) return;
    UpdatePresetThumbnail(ColorProfileManager->CBProfile->currentIndex());
    ColorProfileManager->CBProfile->update();
}

void TFrGradientEditSet::LoadGradientFrom(
    const std::function<std::optional<std::string>(const std::string&)>& read) {
    // Changes raised during the load still redraw the texture and reach the host through
    // GradientChange; the flag only keeps them from being marked as unsaved.
    const TFlagScope internal(FInternalUpdating);
    TGradientPairsStorage s;
    s.Read = read;
    // Unusable values have their console line already; a preset without any keeps the gradient too.
    if (!LoadColorGradient(FGradient, s) && !read(ColorGradientCountKey()) && Console)
        Console->Display("Palette preset without a gradient: the palette stays as it is", 1);
}

void TFrGradientEditSet::RestorePresetItem(int Index) {
    // The storage has loaded the preset's gradient by now.
    if (FPresets && !FPresets->Updating()) UpdatePresetThumbnail(Index);
    FInternalUpdating = false;
    FPendingUnsavedChange = false;
}

void TFrGradientEditSet::EnsureDefaultPreset() {
    // Does nothing once a preset exists, so it can be called on every press.
    if (!FPresets || FPresets->ProfileCount() > 0) return;
    // Four evenly placed nodes; the added ones carry the colour the ramp had at their stop (opaque),
    // so the press that made the preset has a node to colour.
    TGradientRamp before;
    // The colours are sampled from a copy, because SetStops changes the nodes of FGradient itself
    // and with them the colours between.
    before.Assign(FGradient);
    const int kept = FGradient.StopCount();
    FGradient.BeginSetColor();
    FGradient.SetStops(4);
    // With two nodes before, this colours indexes 2 and 3; with four or more it has nothing to do.
    for (int i = kept; i < FGradient.StopCount(); ++i)
        FGradient.SetColor(before.GetColor(FGradient.GetStop(i)) | 0xFF000000u, i);
    FGradient.EndSetColor();
    // SquareChange colours only a selected node, so one is picked if there is none.
    if (!FGradient.HasSelection()) FGradient.SetSelectedIndex(0);
    FPresets->AddDefaultProfile(kDefaultPresetName);
    // A name not found gives a negative index and no selection; a preset that is already current
    // is not selected again.
    const int i = FPresets->FindProfile(kDefaultPresetName);
    if (i >= 0 && FPresets->CurrentProfile() != i) FPresets->SelectCurrentProfile(i);
}

// ---- events ------------------------------------------------------------------------------------------

void TFrGradientEditSet::MarkPending() {
    if (!FInternalUpdating && !FLoading) FPendingUnsavedChange = true;
}

void TFrGradientEditSet::GradientChange() {
    // The texture is written before the host is told, so a host that redraws in its handler uses
    // the new palette.
    ApplyColorPalette();
    MarkPending();
    if (FOnPaletteEdited) FOnPaletteEdited();
}

void TFrGradientEditSet::GradientSelectionChange() {
    if (!FGradient.HasSelection()) return;
    // If setting a picker raises its OnChange, HueChange and SquareChange return at once instead
    // of writing the colour back into the node.
    const TFlagScope syncing(FSyncingPickers);
    SLColorPicker->SetSelectedColor(Color32ToWinColor(FGradient.SelectedColor()));
    // The hue is taken from the square, which has just been given the node's colour, so both
    // pickers agree.
    HColorPicker->SetHue(SLColorPicker->Hue());
}

void TFrGradientEditSet::HueChange() {
    if (FSyncingPickers) return;
    // No node is coloured here: that is left to SquareChange, the handler of the square's
    // OnChange.
    SLColorPicker->SetHue(HColorPicker->Hue());
    MarkPending();
}

void TFrGradientEditSet::SquareChange() {
    if (FSyncingPickers) return;
    // The node's new colour travels on through GradientChange to the texture. The alpha bits are
    // forced to 255, so a node coloured here is opaque.
    if (FGradient.HasSelection())
        FGradient.SetColor(WinColorToColor32(SLColorPicker->SelectedColor()) | 0xFF000000u,
                           FGradient.SelectedIndex());
    MarkPending();
}

} // namespace lw
