/*
 * Lets the user choose how the artwork is exported as a picture and shows a live preview of it.
 * Init remembers the shared state in a guard, restores the stored choices, and lets the change
 * handlers pass them to the simulator, the paper and the caches; InitBatch restores them without
 * that guard, so the shared state stays as it is. Sizes revolve around FPreciseScale, which the
 * scale edit, the scale list and the typed sides all update. GetSnapshotParams turns the widgets
 * into parameters for the export hook. Closing stores the choices and ends the preview, while the
 * export flags go back only on release.
 */
#include "uDialogSnapshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "uCacheManager.h"
#include "uConsole.h"
#include "uDialogSnapshotParts.h"
#include "uExtraImage.h"
#include "uFileIO.h"
#include "uFormUtils.h"
#include "uFrBarSpinEdit.h"
#include "uFrameSlider.h"
#include "uIniFile.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingsPersistence.h"
#include "uSystemInfo.h"
#include "uTranslate.h"

namespace lw {

using namespace snapshotdialog;

// The application's callbacks and the storage. Every callback may be left unset: Call then
// supplies a default, and the others are tested before use.
TDialogSnapshotHost DialogSnapshotHost;
// Does the real export. While it is unset, SnapShotExport returns false.
std::function<bool(const std::string&, const TSnapshotParams&, bool, TProgressReporter*)>
    TDialogSnapshot::SnapShotExportHook;

namespace {

constexpr const char* kSection = "DialogSnapshot";

// Calling an empty std::function throws, so an unset callback yields def instead. The type of def
// is also the result type, to which f's result is converted.
template <class F, class T> T Call(const F& f, T def) {
    return f ? f() : def;
}

// Indexed by FormatIndex, so the order must stay that of the format list. UpdateFormatOptions
// checks for 0 to 5 before it reads here; a new format needs both a line here and a wider check
// there.
const char* const kFormatHints[] = {
    N_("PNG includes alpha channel and gives small file size but the encoding takes some time"),
    N_("PSD preserves layers with alpha but the appearance is not exact since blending modes are different"),
    N_("JPG gives small file size and is quick to save but it can not include alpha channel"),
    N_("BMP includes alpha channel and is quick to save but the file size is large"),
    N_("WEBP (lossy) supports alpha channel and the file size is smaller than JPG"),
    N_("WEBP LOSELESS supports alpha channel and the file size is smaller than PNG"),
};

// The Intel box's text is shown as written, untranslated.
constexpr const char* kIntelText =
    "Please note that Intel graphics driver may give error when we export artwork with alpha channel a second "
    "time, causing loss of any unsaved artwork.\r\n\r\nChecking the \"Fix Intel issue\" checkbox would use a "
    "workaround that we found.\r\n\r\nWould you like to proceed to use alpha? \r\n\r\nNote that nvidia or AMD CPU "
    "won't have such issue.";

// Reading and writing both go through this, so a name matches itself in the file. Changing a name
// passed here makes the value stored under the old one unreachable.
std::string Key(const char* name) {
    return ScramblePropertyName(name);
}

} // namespace

// Absorbs the one-pixel differences that rounding makes when width and height are derived from
// each other. With 682 in the box, a computed 683 leaves 682, while 684 replaces it. Without this
// a side the user has just typed could creep by a pixel.
int KeepIfNear(int aNew, int aCurrent) {
    return std::abs(aNew - aCurrent) < 2 ? aCurrent : aNew;
}

// The reverse of ScaleListChange, which computes 2 to the power index - 1: 4.0 gives 3, and index
// 3 gives 4.0 again. The comparison is exact, so 3.999 counts as a free scale, index 0.
int ScaleToComboIndex(double scale) {
    if (scale == 1.0) return 1;
    if (scale == 2.0) return 2;
    if (scale == 4.0) return 3;
    if (scale == 8.0) return 4;
    return 0;
}

// The sides are 64-bit so that their product can't overflow. The area limit equals 16384 x 16384
// and the tests are strict: with a texture size of 16384 that very output is not large, and one
// more pixel on either side makes it so.
bool IsLargeOutput(int64_t W, int64_t H, int MaxTextureSize) {
    return W > MaxTextureSize || H > MaxTextureSize || W * H > int64_t(268435456);
}

// ---- the guard of the shared state the dialog writes while it is open

struct TDialogSnapshot::TPreviewState {
    // Put back when the dialog closes: what the preview changed.
    bool HaveRender = false;
    // Holds a remembered value only when HaveRender is set, that is when a paper existed at the
    // time.
    TRenderMode RenderMode;
    TRenderCacheMode RenderCacheMode = rmCache;
    struct TCacheState {
        // Null when that cache did not exist when the state was taken; Close then skips the entry.
        TThumbnailViewCache* Cache = nullptr;
        bool Embedded = true, Paused = false, SelfTimer = false;
    } Caches[2];
    // Lets Close run twice without harm: done calls it first and the destructor calls it again,
    // which also covers a dialog destroyed without being closed.
    bool Closed = false;
    // Put back when the dialog goes (after the export that used them).
    float FlagOutputOverlay = 0, FlagOutputBigRef = 0;
    bool IncludePaperLayer = false, SnapshotPreviewNeedAlpha = false;
    TUserSnapOutputParam SnapParam;
    TTilingMode Tiling = tmAuto;
    bool IntelWorkAround = false;

    // Only reads. It has to run before the first handler writes to the shared state, otherwise the
    // preview's own values would be remembered as the originals; Init therefore creates it ahead
    // of RestoreStored.
    TPreviewState() {
        TModPaintSim* sim = Snapshotter.Sim();
        if (Paper) {
            HaveRender = true;
            RenderMode = Paper->ArtworkInfo.RenderMode();
        }
        if (sim) {
            RenderCacheMode = sim->RenderMode();
            FlagOutputOverlay = sim->FlagOutputOverlay;
            FlagOutputBigRef = sim->FlagOutputBigRef;
            IncludePaperLayer = sim->IncludePaperLayer;
            SnapshotPreviewNeedAlpha = sim->SnapshotPreviewNeedAlpha;
        }
        int i = 0;
        for (TThumbnailViewCache* c : {Thumbnailing, Thumbnailing2}) {
            if (c) Caches[i] = {c, c->EmbeddedRendering, c->Paused(), c->UsingSelfTimer()};
            ++i;
        }
        SnapParam = UserSnapOutputParam;
        Tiling = Snapshotter.TilingMode;
        IntelWorkAround = ScreenCaching && ScreenCaching->UseIntelWorkAround;
    }
    // The first of two stages: it ends the preview by giving back the render modes and the caches'
    // settings. The output flags stay as the dialog set them, because an export that follows the
    // closing still reads them; the destructor handles those.
    void Close() {
        if (Closed) return;
        Closed = true;
        TModPaintSim* sim = Snapshotter.Sim();
        // Set only on a difference, so closing an unchanged preview triggers no mode change. The
        // paper's mode below follows the same rule.
        if (sim && sim->RenderMode() != RenderCacheMode) sim->SetRenderMode(RenderCacheMode);
        if (HaveRender && Paper && !(Paper->ArtworkInfo.RenderMode() == RenderMode))
            Paper->ArtworkInfo.SetRenderMode(RenderMode);
        for (const TCacheState& s : Caches) {
            // A cache made again meanwhile is not the one remembered.
            if (!s.Cache || (s.Cache != Thumbnailing && s.Cache != Thumbnailing2)) continue;
            s.Cache->EmbeddedRendering = s.Embedded;
            s.Cache->SetPaused(s.Paused);
            s.Cache->SetUsingSelfTimer(s.SelfTimer);
        }
    }
    // An exception leaving a destructor would end the program, and one from Close must not keep
    // the flags below from being put back, so it is swallowed here.
    ~TPreviewState() {
        try {
            Close();
        } catch (...) {
        }
        // The simulator is asked for again rather than remembered, since it may be gone by now.
        if (TModPaintSim* sim = Snapshotter.Sim()) {
            sim->FlagOutputOverlay = FlagOutputOverlay;
            sim->FlagOutputBigRef = FlagOutputBigRef;
            sim->IncludePaperLayer = IncludePaperLayer;
            sim->SnapshotPreviewNeedAlpha = SnapshotPreviewNeedAlpha;
        }
        // The whole record goes back at once, which undoes what the HQ, alpha, overlay and
        // reference handlers wrote into it.
        UserSnapOutputParam = SnapParam;
        Snapshotter.TilingMode = Tiling;
        if (ScreenCaching) ScreenCaching->UseIntelWorkAround = IntelWorkAround;
    }
};

// ---- the preview's picture

namespace {

// The first QImage only wraps the pixels' memory, 4 bytes each with no padding between rows. The
// copy owns its data, which matters because the callers pass temporaries that die at the end of
// the expression. An empty picture gives a null image.
QImage ToQImage(const TPixels32& p) {
    if (p.Width <= 0 || p.Height <= 0) return {};
    QImage img(reinterpret_cast<const uchar*>(p.Pixels.data()), p.Width, p.Height, p.Width * 4,
               QImage::Format_ARGB32);
    return img.copy();
}

} // namespace

// ---- creation

TDialogSnapshot::TDialogSnapshot(QWidget* Owner) : TSCFormBase(Owner) {
    // Started before the layout is built, so the time to the first preview in FFirstRenderMs
    // includes the building.
    FSinceCreate.start();
    setObjectName("DialogSnapshot");
    if (Owner) SetInitPositionFlag(true);
    SetUseResizeBox(true);
    BuildLayout();
    // FormCreate.
    FInitialized = false;
    FLockAspectRatio = true;
    FPreciseScale = 1.0;
    Label_Wait->setText(Tr("Preparing preview.") + "\n" + Tr("Please wait..."));
    FUsingCache = true;
    SetOutputSequenceMode(false);
    Connect();
    TranslateComponent(ClientPanel());
}

TDialogSnapshot::~TDialogSnapshot() {
    ReleasePreviewState();
}

// Destroys the guard, which puts back everything not yet restored. From then on the handlers find
// no FPreviewState and leave the shared state alone. Calling it again does nothing.
void TDialogSnapshot::ReleasePreviewState() {
    FPreviewState.reset();
}

// ---- Init

void TDialogSnapshot::Init(int aMaxOutputSize, int aMaxTextureSize) {
    // While this is set, SideEdited does not derive a new scale from the pixel boxes, so filling
    // them can't replace the restored scale with a rounded one.
    FIniting = true;
    TAppWaitCursor cursor;
    // Must come before RestoreStored, which reads whether the lock button is enabled. With a level
    // of 0 or 1 the button is disabled and the aspect stays locked, whatever was stored.
    SetLockAspectRatioChooseable(Call(DialogSnapshotHost.BetaFeatureLevel, 0) > 1);
    FrameSlider_AlphaMask_Modulation->SetValueNoOnChange(Call(DialogSnapshotHost.AlphaMaskValue, 0.5f));
    // From here on every way out puts the shared state back.
    FPreviewState = std::make_unique<TPreviewState>();
    // Sets the largest scale of the edit, against which RestoreStored clamps the stored one, so
    // the order matters.
    SetMaxOutputSize(aMaxOutputSize);
    // A zero or negative size counts as unknown and becomes 16384.
    FMaxTextureSize = aMaxTextureSize > 0 ? aMaxTextureSize : 16384;
    RestoreStored();
    // The restored choices reach the shared state through their handlers.
    TilingChange();
    IntelFixChange();
    ApplyPreviewRenderMode();
    RecalcOutputSize(-1);
    SetMyHintTranslation();
    OverlayChange();
    BigRefChange();
    PaperLayerChange();
    UpdateFormatOptions();
    // Runs after the alpha choice was restored, so a stored PSD format switches alpha on even if
    // the stored switch was off.
    FormatChange();
    // While the dialog is open the caches obey it: they neither pause nor render on their own
    // timer, and RefreshThumbnail decides when the preview renders. Their former settings are
    // already held in FPreviewState.
    for (TThumbnailViewCache* c : {Thumbnailing, Thumbnailing2}) {
        if (!c) continue;
        c->SetPaused(false);
        c->EmbeddedRendering = false;
        c->SetUsingSelfTimer(false);
    }
    // Set last, so that no handler run during the set-up shows the Intel question or writes the
    // alpha mask value to the host.
    FIniting = false;
    FInitialized = true;
}

// Restores just enough to know the stored output size. No FPreviewState is made, so the handlers
// skip their writes to the simulator, the caches and the paper, and FInitialized is not set, so on
// a new dialog done would store nothing.
void TDialogSnapshot::InitBatch(int aMaxOutputSize, int aMaxTextureSize) {
    FIniting = true;
    SetMaxOutputSize(aMaxOutputSize);
    FMaxTextureSize = aMaxTextureSize > 0 ? aMaxTextureSize : 16384;
    RestoreStored();
    RecalcOutputSize(-1);
    SetMyHintTranslation();
    UpdateFormatOptions();
    FIniting = false;
}

// ---- persistence

void TDialogSnapshot::RestoreStored() {
    // Without a storage every value takes its default.
    TIniFile none;
    // Reading from the empty file returns the default passed with each key, so both cases share
    // one path.
    TIniFile* ini = DialogSnapshotHost.Storage ? DialogSnapshotHost.Storage : &none;
    auto index = [&](QComboBox* c, const char* key) {
        const int v = ini->ReadInteger(kSection, Key(key), c->currentIndex());
        // An index out of the list keeps the default.
        if (v >= 0 && v < c->count()) c->setCurrentIndex(v);
    };
    auto check = [&](QCheckBox* c, const char* key) { c->setChecked(ini->ReadBool(kSection, Key(key), c->isChecked())); };
    // The format first: its handler switches alpha, which the stored alpha choice then overrides.
    index(ComboBox_SaveAs, "ComboBox_SaveAs.ItemIndex");
    // Each missing key keeps the state the widget has at that moment, which may already have been
    // changed by the handlers of values restored earlier.
    check(CheckBox_WetDarkening, "CheckBox_WetDarkening.Checked");
    check(CheckBox_Include_BigRef, "CheckBox_Include_BigRef.Checked");
    check(CheckBox_Include_Overlay, "CheckBox_Include_Overlay.Checked");
    check(CheckBox_AsSeparateLayers, "CheckBox_AsSeparateLayers.Checked");
    check(CheckBox_Layered_withGranulation, "CheckBox_Layered_withGranulation.Checked");
    check(CheckBox_ApplyIntelFix, "CheckBox_ApplyIntelFix.Checked");
    check(CheckBox_IncludePaperLayer, "CheckBox_IncludePaperLayer.Checked");
    index(ComboBox_PaperTexMode, "ComboBox_PaperTexMode.ItemIndex");
    index(ComboBox_HQMode, "ComboBox_HQMode.ItemIndex");
    check(scGPSwitch_HQ, "scGPSwitch_HQ.State");
    check(scGPSwitch_RGBA_AlphaEnabled, "scGPSwitch_RGBA_AlphaEnabled.State");
    index(ComboBox_AlphaMode, "ComboBox_AlphaMode.ItemIndex");
    {
        // The scale list's stored index is shown as it was; the scale itself comes from "Scale".
        const QSignalBlocker block(ComboBox_Scale);
        index(ComboBox_Scale, "ComboBox_Scale.ItemIndex");
    }
    DontWarnAlpha = ini->ReadBool(kSection, Key("DontWarnAlpha"), false);
    DontShowIntelGPUWarning = ini->ReadBool(kSection, Key("DontWarnIntelGPU"), false);
    // A disabled lock button means the user may not free the sides, so a stored "unlocked" is
    // overruled.
    SetLockAspectRatio(ini->ReadBool(kSection, Key("LockAspectRatio"), true) || !Spd_Lock_AspectRatio->isEnabled());
    // "Scale": 3.0 when missing, 1.0 when unreadable, else within 0.5 .. the largest scale.
    const std::string text = ini->ReadString(kSection, Key("Scale"), "");
    double scale = 3.0;
    if (!text.empty()) {
        std::string t = text;
        // Accepts a decimal comma as well: "2,5" is read as 2.5.
        std::replace(t.begin(), t.end(), ',', '.');
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        // The whole text must be a finite number. "3x" stops before its end and "nan" is not
        // finite, so both give 1.0, while a stored "3" gives 3.0.
        scale = (end && *end == '\0' && end != t.c_str() && std::isfinite(v)) ? v : 1.0;
    }
    const double maxScale = BarSpinEdit_Output_Scale->MaxValue();
    // std::clamp needs its upper bound not to lie below its lower one; the inner max ensures that
    // even when the edit's maximum is under kMinScale.
    if (scale < kMinScale || scale > maxScale) scale = std::clamp(scale, kMinScale, std::max(kMinScale, maxScale));
    // The precise scale is kept apart because the edit holds only a float. FChangingValue makes
    // ScaleChange ignore the notice of the next line, which would otherwise read the rounded value
    // back.
    FPreciseScale = scale;
    FChangingValue = true;
    BarSpinEdit_Output_Scale->SetValue(static_cast<float>(scale));
    FChangingValue = false;
    // The tiling choice is not kept.
    {
        // The block keeps TilingChange from running here; Init calls it explicitly afterwards.
        const QSignalBlocker block(ComboBox_Tiling);
        ComboBox_Tiling->setCurrentIndex(0);
    }
    RecalcOutputSize(-1);
}

// The counterpart of RestoreStored: a value added to one needs the same key in the other, or it is
// lost between sessions. The tiling is left out on purpose of that routine, which resets it.
// Without a storage nothing happens.
void TDialogSnapshot::StoreStored() const {
    TIniFile* ini = DialogSnapshotHost.Storage;
    if (!ini) return;
    auto index = [&](QComboBox* c, const char* key) { ini->WriteInteger(kSection, Key(key), c->currentIndex()); };
    auto check = [&](QCheckBox* c, const char* key) { ini->WriteBool(kSection, Key(key), c->isChecked()); };
    index(ComboBox_SaveAs, "ComboBox_SaveAs.ItemIndex");
    check(CheckBox_WetDarkening, "CheckBox_WetDarkening.Checked");
    check(scGPSwitch_HQ, "scGPSwitch_HQ.State");
    index(ComboBox_PaperTexMode, "ComboBox_PaperTexMode.ItemIndex");
    check(CheckBox_Include_BigRef, "CheckBox_Include_BigRef.Checked");
    check(CheckBox_Include_Overlay, "CheckBox_Include_Overlay.Checked");
    check(CheckBox_AsSeparateLayers, "CheckBox_AsSeparateLayers.Checked");
    check(CheckBox_Layered_withGranulation, "CheckBox_Layered_withGranulation.Checked");
    check(CheckBox_ApplyIntelFix, "CheckBox_ApplyIntelFix.Checked");
    check(scGPSwitch_RGBA_AlphaEnabled, "scGPSwitch_RGBA_AlphaEnabled.State");
    check(CheckBox_IncludePaperLayer, "CheckBox_IncludePaperLayer.Checked");
    index(ComboBox_HQMode, "ComboBox_HQMode.ItemIndex");
    index(ComboBox_AlphaMode, "ComboBox_AlphaMode.ItemIndex");
    index(ComboBox_Scale, "ComboBox_Scale.ItemIndex");
    ini->WriteBool(kSection, Key("DontWarnAlpha"), DontWarnAlpha);
    ini->WriteFloat(kSection, Key("Scale"), FPreciseScale);
    ini->WriteBool(kSection, Key("LockAspectRatio"), FLockAspectRatio);
    ini->WriteBool(kSection, Key("DontWarnIntelGPU"), DontShowIntelGPUWarning);
    // Kept on disk at once, as the storage always did.
    if (!ini->FileName().empty()) ini->UpdateFile();
}

// ---- properties

TDim2D TDialogSnapshot::PaintMapDim() const {
    // Gives the proportions that the aspect lock follows. Without a paper a square of 1024 stands
    // in.
    return Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : TDim2D{1024, 1024};
}

// The size that scale 1.0 stands for: the output width is this width times the scale. The aspect
// lock uses PaintMapDim instead, so the two are not interchangeable.
TDim2D TDialogSnapshot::RawMapDim() const {
    return Paper ? Paper->PaintSimDimensons.GetDryMaskDim() : TDim2D{1024, 1024};
}

int TDialogSnapshot::OutputWidth() const {
    return MaskEdit_PixelWidth->value();
}

int TDialogSnapshot::OutputHeight() const {
    return MaskEdit_PixelHeight->value();
}

int TDialogSnapshot::FormatIndex() const {
    // A combo without a selection reports -1; it counts as the first item here and in the similar
    // getters below.
    return std::max(0, ComboBox_SaveAs->currentIndex());
}

bool TDialogSnapshot::OneFilePerLayer() const {
    return CheckBox_AsSeparateLayers->isChecked();
}

int TDialogSnapshot::AlphaMode() const {
    return std::max(0, ComboBox_AlphaMode->currentIndex());
}

int TDialogSnapshot::PaperEffectMode() const {
    return std::max(0, ComboBox_PaperTexMode->currentIndex());
}

bool TDialogSnapshot::AutoHQ() const {
    // The first item means automatic: the scale then drives the HQ switch through ApplyAutoHQ, and
    // HQModeChange disables it for the user.
    return ComboBox_HQMode->currentIndex() == 0;
}

float TDialogSnapshot::ToggleOverlayAlpha() const {
    // The opacity with which PaintViewer draws the overlay. The export parameters don't use it:
    // they carry a plain 1 or 0.
    return CheckBox_Include_Overlay->isChecked() ? Call(DialogSnapshotHost.OverlayAlpha, 1.0f) : 0.0f;
}

float TDialogSnapshot::ToggleBigRefAlpha() const {
    return CheckBox_Include_BigRef->isChecked() ? Call(DialogSnapshotHost.BigRefAlpha, 1.0f) : 0.0f;
}

// Changes only the flag and the button's look. A caller that wants the height to follow must
// recompute the size, as AspectClick does.
void TDialogSnapshot::SetLockAspectRatio(bool v) {
    FLockAspectRatio = v;
    // Linked or free sides, in glyphs every desktop font has.
    Spd_Lock_AspectRatio->setText(v ? QString::fromUtf8("\u21D4") : QString::fromUtf8("\u2194"));
    Spd_Lock_AspectRatio->setAccessibleDescription(v ? Tr("Aspect Ratio locked") : Tr("Aspect Ratio unlocked"));
    SetHint(Spd_Lock_AspectRatio, v ? Tr("Aspect Ratio locked") : Tr("Aspect Ratio unlocked"));
}

// Taking the choice away also forces the lock on, since the user could no longer restore it.
// Giving the choice back leaves the lock as it is.
void TDialogSnapshot::SetLockAspectRatioChooseable(bool v) {
    Spd_Lock_AspectRatio->setEnabled(v);
    if (!v) SetLockAspectRatio(true);
}

// A sequence output goes on to a further step instead of saving one picture, so the copy and batch
// buttons are hidden and the main button reads "Proceed...".
void TDialogSnapshot::SetOutputSequenceMode(bool v) {
    FOutputSequenceMode = v;
    Button_Copy->setVisible(!v);
    Button_BatchProcess->setVisible(!v);
    if (v) {
        SetCaption(Tr("Options for Sequence Output"));
        Button_Save->setText(Tr("Proceed..."));
    } else {
        SetCaption(Tr("Snapshot Export"));
        Button_Save->setText(Tr("Save..."));
    }
    setWindowTitle(Caption());
}

void TDialogSnapshot::SetBetaFeature(bool v) {
    FBetaFeature = v;
    Button_BatchOutput->setVisible(v);
    if (auto* model = qobject_cast<QStandardItemModel*>(ComboBox_Tiling->model()); model && model->item(3))
        model->item(3)->setEnabled(v);
    if (ComboBox_PaperTexMode->count() > 3) {
        // The selection moves first, so the first item ends up chosen and not whichever neighbour
        // the combo picks when its current item is removed.
        if (ComboBox_PaperTexMode->currentIndex() == 3) ComboBox_PaperTexMode->setCurrentIndex(0);
        ComboBox_PaperTexMode->removeItem(3);
    }
}

// Artwork whose alpha is made from its colours offers the full list of alpha modes; other artwork
// gets only an on/off switch, which AlphaSwitchChange translates into a list entry. The mask
// slider applies to just the blend and masked modes.
void TDialogSnapshot::SetArtworkAlphaMode(TArtworkAlphaMode m) {
    FArtworkAlphaMode = m;
    const bool list = m == laAlphaFromRGB;
    ComboBox_AlphaMode->setVisible(list);
    FrameSlider_AlphaMask_Modulation->setVisible(list && (AlphaMode() == amBlend || AlphaMode() == amMasked));
    scGPSwitch_RGBA_AlphaEnabled->setVisible(!list);
}

void TDialogSnapshot::SetMyHintTranslation() {
    Button_Save->setText(FOutputSequenceMode ? Tr("Proceed...") : Tr("Save") + "...");
    const QString over = Tr("Option may be overridden for large output.");
    const QString tiling = Tr("Tiling renders as 4 qudarants instead of the whole piece at once.") + " " + over;
    SetHint(ComboBox_Tiling, tiling);
    if (auto* l = findChild<QLabel*>("Label_Tiling")) SetHint(l, tiling);
    const QString hq = Tr("HQ renders with 2x anti-aliasing. Useful for small outputs only.") + " " + over;
    SetHint(scGPSwitch_HQ, hq);
    SetHint(Button_HQ, hq);
    // The source text of an item lies in its data, so a repeated call after a language change
    // translates the original and not an earlier translation. The indexes, and so the choices,
    // stay.
    for (QComboBox* c : {ComboBox_AlphaMode, ComboBox_PaperTexMode, ComboBox_HQMode, ComboBox_Tiling})
        for (int i = 0; i < c->count(); ++i)
            c->setItemText(i, Tr(c->itemData(i).toString().toStdString()));
    ComboBox_Scale->setItemText(0, Tr("Free "));
}

// ---- output size

void TDialogSnapshot::SetMaxOutputSize(int v) {
    // Turns the pixel limit into a largest scale and gives the boxes matching ranges. With a raw
    // map of 1024 x 1024, a largest scale of 4 and a smallest of 0.5, both sides run from 512 to
    // 4096.
    FMaxOutputSize = v > 0 ? v : 16384;
    const TDim2D raw = RawMapDim();
    const double maxScale = std::max(kMinScale, static_cast<double>(raw.GetMaxScale(FMaxOutputSize)));
    BarSpinEdit_Output_Scale->SetMaxValue(static_cast<float>(maxScale));
    // Narrowing a range can clamp the value and raise a change notice; the blocks keep that from
    // counting as an edit.
    const QSignalBlocker bw(MaskEdit_PixelWidth), bh(MaskEdit_PixelHeight);
    MaskEdit_PixelHeight->setRange(std::max(1, static_cast<int>(raw.Height * kMinScale)),
                                   std::max(1, static_cast<int>(raw.Height * maxScale)));
    MaskEdit_PixelWidth->setRange(std::max(1, static_cast<int>(raw.Width * kMinScale)),
                                  std::max(1, static_cast<int>(raw.Width * maxScale)));
}

// Sets the pixel boxes from a scale; a negative one means the current FPreciseScale. For a raw
// width of 1024 and scale 3 the width is 3072, and with a paint map of 1024 x 768 the height
// follows as 2304. With the aspect unlocked the height stays as it is.
void TDialogSnapshot::RecalcOutputSize(double scale) {
    if (scale < 0) scale = FPreciseScale;
    const TDim2D raw = RawMapDim();
    const TDim2D paint = PaintMapDim();
    const int w = RoundHalfEven(raw.Width * scale);
    // Values set by the program must not pass for typing, so the mark is cleared for the duration
    // and then put back for an edit still waiting on the relay timer.
    const int oldInput = InputType;
    InputType = itNone;
    MaskEdit_PixelWidth->setValue(w);
    if (FLockAspectRatio && paint.Height > 0) {
        const double aspect = static_cast<double>(paint.Width) / paint.Height;
        // Uses the width read back from its box, which may have been clamped, so both sides keep
        // the aspect at the limits too.
        MaskEdit_PixelHeight->setValue(KeepIfNear(RoundHalfEven(MaskEdit_PixelWidth->value() / aspect),
                                                  MaskEdit_PixelHeight->value()));
    }
    InputType = static_cast<TInputType>(oldInput);
    if (FShown) UpdateThumbnailDimensions(false);
}

// A typed width or height: the other side follows the aspect lock, then the scale follows the
// output's width.
void TDialogSnapshot::SideEdited(bool widthTyped) {
    QSpinBox* typed = widthTyped ? MaskEdit_PixelWidth : MaskEdit_PixelHeight;
    QSpinBox* other = widthTyped ? MaskEdit_PixelHeight : MaskEdit_PixelWidth;
    try {
        // A value below the minimum is ignored, leaving the other side and the scale untouched.
        if (typed->value() < typed->minimum()) return;
        const TDim2D raw = RawMapDim(), paint = PaintMapDim();
        const TInputType was = InputType;
        InputType = itNone;
        if (FLockAspectRatio && paint.Height > 0) {
            const double aspect = static_cast<double>(paint.Width) / paint.Height;
            const double follow = widthTyped ? typed->value() / aspect : typed->value() * aspect;
            // For a paint map of 1024 x 768, a typed width of 1000 asks for a height of 750; a box
            // already showing 751 keeps it.
            other->setValue(KeepIfNear(RoundHalfEven(follow), other->value()));
        }
        InputType = was;
        if (!FIniting && raw.Width > 0) {
            // The scale always comes from the width, even when the height was typed: 1536 on a raw
            // width of 1024 gives 1.5. FChangingValue stops ScaleChange from answering the edit's
            // notice and recomputing the sides being typed.
            FChangingValue = true;
            FPreciseScale = static_cast<double>(OutputWidth()) / raw.Width;
            BarSpinEdit_Output_Scale->SetValue(static_cast<float>(FPreciseScale));
            FChangingValue = false;
            if (AutoHQ()) ApplyAutoHQ(FPreciseScale);
            if (FInitialized) {
                // Comes after the automatic HQ choice so that the large-output rules have the last
                // word: a small scale of a very big artwork turns HQ on, and this turns it off
                // again.
                CheckLargeOutput();
                // Without the block the list would apply its own scale in return.
                const QSignalBlocker b(ComboBox_Scale);
                ComboBox_Scale->setCurrentIndex(ScaleToComboIndex(FPreciseScale));
            }
        }
        if (FShown) UpdateThumbnailDimensions(false);
    } catch (...) {
        // Must be cleared even after a failure, or ScaleChange would ignore the scale edit from
        // then on.
        FChangingValue = false;
    }
}

void TDialogSnapshot::WidthEdited() {
    SideEdited(true);
}

void TDialogSnapshot::HeightEdited() {
    SideEdited(false);
}


// Acts on a typed size after a pause in the typing. The mark set by eventFilter tells which side
// leads; it is taken and cleared first, so one run of typing is handled once, and itNone does
// nothing.
void TDialogSnapshot::RelayTimer() {
    Timer_EditRelay->stop();
    const TInputType t = InputType;
    InputType = itNone;
    if (t == itKeyWidth)
        WidthEdited();
    else if (t == itKeyHeight)
        HeightEdited();
}

// Answers the user's changes of the scale edit; changes made by SideEdited and RestoreStored are
// skipped through FChangingValue. The HQ choice precedes the large-output check for the same
// reason as in SideEdited.
void TDialogSnapshot::ScaleChange() {
    if (FChangingValue) return;
    FPreciseScale = BarSpinEdit_Output_Scale->Value();
    RecalcOutputSize(FPreciseScale);
    if (AutoHQ()) ApplyAutoHQ(OutputScale());
    if (FInitialized) {
        CheckLargeOutput();
        const QSignalBlocker b(ComboBox_Scale);
        ComboBox_Scale->setCurrentIndex(ScaleToComboIndex(FPreciseScale));
    }
}

void TDialogSnapshot::ScaleListChange() {
    const int k = ComboBox_Scale->currentIndex();
    // Index 0 is the free scale and leaves the current one alone.
    if (k <= 0) return;
    // Indexes 1, 2, 3 and 4 give the scales 1, 2, 4 and 8; ScaleToComboIndex must match.
    const double scale = std::ldexp(1.0, k - 1);
    // Raises the edit's maximum where needed, since the edit would otherwise clamp the listed
    // scale.
    if (scale > BarSpinEdit_Output_Scale->MaxValue()) BarSpinEdit_Output_Scale->SetMaxValue(static_cast<float>(scale));
    // Powers of two survive the conversion to float unchanged, so the exact comparison below is
    // reliable.
    BarSpinEdit_Output_Scale->SetValue(static_cast<float>(scale));
    // The edit raises its notice only when its text changed.
    if (FPreciseScale != scale) ScaleChange();
}

void TDialogSnapshot::AspectClick() {
    SetLockAspectRatio(!FLockAspectRatio);
    // On locking, this brings the height back to the artwork's aspect, the width leading.
    RecalcOutputSize(-1);
}

void TDialogSnapshot::ApplyAutoHQ(double scale) {
    if (scale <= 1.0)
        scGPSwitch_HQ->setChecked(true);
    else if (scale > 1.2)
        scGPSwitch_HQ->setChecked(false);
}

// Keeps the verdict in FLargeOutputSize, because the tiling and HQ handlers apply the rules later
// without measuring again. Call it after every change of the output size.
void TDialogSnapshot::CheckLargeOutput() {
    FLargeOutputSize = IsLargeOutput(OutputWidth(), OutputHeight(), FMaxTextureSize);
    ApplyLargeOutputRules();
}

// May be entered again through the handlers of the widgets it changes; that settles, as the second
// pass finds them already set.
void TDialogSnapshot::ApplyLargeOutputRules() {
    if (FLargeOutputSize) {
        scGPSwitch_HQ->setChecked(false);
        // A large output may not be rendered in one piece, so "not tiled" falls back to automatic.
        if (ComboBox_Tiling->currentIndex() == tmNoTiled) ComboBox_Tiling->setCurrentIndex(tmAuto);
    }
    // A stricter limit for HQ alone, equal to 4096 x 4096: that size may still use HQ, 4097 x 4096
    // may not. The cast comes before the multiplication so that it is done in 64 bits.
    if (int64_t(OutputWidth()) * OutputHeight() > int64_t(16777216)) scGPSwitch_HQ->setChecked(false);
}

void TDialogSnapshot::HQModeChange() {
    scGPSwitch_HQ->setEnabled(!AutoHQ());
    Button_HQ->setEnabled(true);
}

// In automatic mode the rules are applied at once. In manual mode the user's setting stands until
// the next change of size or tiling.
void TDialogSnapshot::HQSwitchChange() {
    if (FPreviewState) UserSnapOutputParam.SnapWithHQ = scGPSwitch_HQ->isChecked();
    if (AutoHQ() && FInitialized) ApplyLargeOutputRules();
}

// ---- format and alpha

void TDialogSnapshot::FormatChange() {
    const bool psd = FormatIndex() == ofPSD;
    // GetSnapshotParams reads this flag to include the overlay and the reference image in a PSD.
    FOutAsPSD = psd;
    if (psd) scGPSwitch_RGBA_AlphaEnabled->setChecked(true);
    UpdateFormatOptions();
}

void TDialogSnapshot::UpdateFormatOptions() {
    // The changes below run the alpha handlers, which can change the format and so lead back here;
    // the flag cuts that loop.
    if (FUpdatingFormat) return;
    FUpdatingFormat = true;
    const int f = FormatIndex();
    // JPG can't hold alpha, so both the switch and the list are turned off, whichever of them is
    // shown.
    if (f == ofJPG) scGPSwitch_RGBA_AlphaEnabled->setChecked(false);
    if (f == ofJPG && AlphaMode() != amNoAlpha) ComboBox_AlphaMode->setCurrentIndex(amNoAlpha);
    if (f >= 0 && f < 6) SetHint(ComboBox_SaveAs, Tr(kFormatHints[f]));
    const bool psd = f == ofPSD;
    const bool developer = Call(DialogSnapshotHost.UserLevel, 0) > 2;
    const bool separateVisible = !psd && developer;
    // A hidden option must not stay active, or OneFilePerLayer would still report it. It is
    // cleared before the layered state is worked out below, which depends on it.
    if (!separateVisible) CheckBox_AsSeparateLayers->setChecked(false);
    CheckBox_AsSeparateLayers->setVisible(separateVisible);
    const bool layered = psd || CheckBox_AsSeparateLayers->isChecked();
    CheckBox_IncludePaperLayer->setEnabled(layered);
    CheckBox_Layered_withGranulation->setVisible(layered);
    FUpdatingFormat = false;
}

void TDialogSnapshot::AlphaSwitchChange() {
    // The switch stands for the list where the artwork keeps its own alpha.
    const int want = scGPSwitch_RGBA_AlphaEnabled->isChecked() ? amTranslucent : amNoAlpha;
    // Setting a combo to the index it already has raises no notice, so in that case the handler is
    // called directly.
    if (ComboBox_AlphaMode->currentIndex() != want)
        ComboBox_AlphaMode->setCurrentIndex(want); // its handler runs
    else
        AlphaModeChange();
}

// Tells whether alpha may be used on an Intel GPU. During the set-up the answer is no, without a
// question, so AlphaModeChange then falls back to no alpha. The tick is remembered whatever the
// answer, and later choices of alpha pass unasked.
bool TDialogSnapshot::ConfirmIntelAlpha() {
    if (!FInitialized) return false;
    if (DontShowIntelGPUWarning) return true;
    TTaskRequest r;
    r.Title = "Lumiwash";
    r.Instruction = _("Intel GPU is detected");
    r.Content = kIntelText;
    r.VerificationText = _("Don't show again");
    r.Icon = TMsgKind::mkWarning;
    r.Buttons = {StandardButton(mrYes), StandardButton(mrCancel)};
    r.DefaultResult = mrYes;
    const TTaskResult a = Prompter().TaskBox(r);
    if (a.VerificationChecked) DontShowIntelGPUWarning = true;
    return a.Result != mrCancel;
}

// The one place where a change of alpha takes effect: it settles the Intel question, updates the
// dependent widgets, passes the mode to the paper and the snapshot parameters, and renders the
// preview again.
void TDialogSnapshot::AlphaModeChange() {
    const bool intel = Call(DialogSnapshotHost.IsIntelGPU, false);
    if (intel && AlphaMode() != amNoAlpha) {
        if (ConfirmIntelAlpha()) {
            CheckBox_ApplyIntelFix->setChecked(true);
        } else {
            // Blocked so that the handler does not start again; the rest of this run already works
            // with the corrected mode.
            const QSignalBlocker b(ComboBox_AlphaMode);
            ComboBox_AlphaMode->setCurrentIndex(amNoAlpha);
        }
    }
    // Read only now, since a refusal above may have reset the mode.
    const bool alpha = AlphaMode() != amNoAlpha;
    CheckBox_ApplyIntelFix->setVisible(alpha && intel);
    // The information button has no address to open.
    ButtonIntelIssueInfo->setVisible(false);
    if (OnAlphaModeChange) OnAlphaModeChange(alpha);
    if (FPreviewState) UserSnapOutputParam.AlphaMode = static_cast<TAlphaMode>(AlphaMode());
    // isVisible is false while the dialog itself is hidden, so the slider can only appear once
    // AfterShow has run this handler again.
    FrameSlider_AlphaMask_Modulation->setVisible(ComboBox_AlphaMode->isVisible() &&
                                                 (AlphaMode() == amBlend || AlphaMode() == amMasked));
    ApplyPreviewRenderMode();
    RefreshThumbnail();
    // Choosing alpha while JPG is set moves the format to WEBP, which can hold it, instead of
    // losing the alpha choice.
    if (alpha && FormatIndex() == ofJPG) ComboBox_SaveAs->setCurrentIndex(ofWEBP);
}

// Acts only with a paper and the guard in place, so each change can be undone. The paper effect is
// limited to 0..2; a fourth item is treated only in GetSnapshotParams. Equal modes are not set
// again.
void TDialogSnapshot::ApplyPreviewRenderMode() {
    if (!Paper || !FPreviewState) return;
    TArtworkInfo& info = Paper->ArtworkInfo;
    const auto am = static_cast<TAlphaMode>(AlphaMode());
    const auto pt = static_cast<TPaperTexMode>(std::clamp(PaperEffectMode(), 0, 2));
    if (info.AlphaMode() != am) info.SetAlphaMode(am);
    if (info.PaperTexMode() != pt) info.SetPaperTexMode(pt);
}

// Ignored during the set-up, when the slider is being filled from the host's own value.
void TDialogSnapshot::AlphaMaskChange() {
    if (!FInitialized) return;
    if (DialogSnapshotHost.SetAlphaMaskValue)
        DialogSnapshotHost.SetAlphaMaskValue(FrameSlider_AlphaMask_Modulation->Value());
    RefreshThumbnail();
}

// The choice goes to two places, the simulator's flag for rendering and the shared snapshot
// parameters. Both are written only under the guard; the preview is redrawn in any case.
void TDialogSnapshot::OverlayChange() {
    const bool on = CheckBox_Include_Overlay->isChecked();
    if (FPreviewState)
        if (TModPaintSim* sim = Snapshotter.Sim()) sim->FlagOutputOverlay = on ? 1.0f : 0.0f;
    if (FPreviewState) UserSnapOutputParam.ShowOverlay = on;
    RefreshThumbnail();
}

// Works as OverlayChange does, for the reference image.
void TDialogSnapshot::BigRefChange() {
    const bool on = CheckBox_Include_BigRef->isChecked();
    if (FPreviewState)
        if (TModPaintSim* sim = Snapshotter.Sim()) sim->FlagOutputBigRef = on ? 1.0f : 0.0f;
    if (FPreviewState) UserSnapOutputParam.ShowBigRef = on;
    RefreshThumbnail();
}

void TDialogSnapshot::PaperLayerChange() {
    if (FPreviewState)
        if (TModPaintSim* sim = Snapshotter.Sim()) sim->IncludePaperLayer = CheckBox_IncludePaperLayer->isChecked();
}

// The list's index is the tiling mode itself, so the item order must match TTilingMode. The rules
// run afterwards because "not tiled" may be unacceptable for the current size; they then set the
// list to automatic, which leads back here.
void TDialogSnapshot::TilingChange() {
    const auto mode = static_cast<TTilingMode>(std::max(0, ComboBox_Tiling->currentIndex()));
    if (FPreviewState && Snapshotter.TilingMode != mode) Snapshotter.TilingMode = mode;
    ApplyLargeOutputRules();
}

void TDialogSnapshot::IntelFixChange() {
    if (FPreviewState && ScreenCaching) ScreenCaching->UseIntelWorkAround = CheckBox_ApplyIntelFix->isChecked();
}

// ---- the result

TSnapshotParams TDialogSnapshot::GetSnapshotParams() const {
    // Reads the widgets and not the shared state, so the result is also right after InitBatch.
    TSnapshotParams p;
    p.OutputDim = OutputDim();
    p.HQ = scGPSwitch_HQ->isChecked();
    p.RenderMode.Assign(static_cast<TAlphaMode>(AlphaMode()),
                        static_cast<TPaperTexMode>(std::clamp(PaperEffectMode(), 0, 2)), pcFullColor);
    // The fourth paper item is no texture mode of its own: it means no paper texture and no
    // colour.
    if (PaperEffectMode() == 3) p.RenderMode.Assign(static_cast<TAlphaMode>(AlphaMode()), ptNoPaperTex, pcNoColor);
    // isVisibleTo asks whether the box would show if the dialog did, so the option still counts
    // when the dialog is already closed. It comes after both assignments because it replaces their
    // paper mode.
    if (CheckBox_Layered_withGranulation->isVisibleTo(const_cast<TDialogSnapshot*>(this)) &&
        CheckBox_Layered_withGranulation->isChecked())
        p.RenderMode.PaperTexMode = ptMarkOnly;
    const auto tiling = static_cast<TTilingMode>(std::max(0, ComboBox_Tiling->currentIndex()));
    // Settles the automatic mode here, so the exporter gets a plain yes or no for this size.
    p.Tiled = ShouldTile(tiling, p.OutputDim.Width, p.OutputDim.Height);
    p.FormatIndex = static_cast<TOutputFormat>(FormatIndex());
    p.OneFilePerLayer = OneFilePerLayer();
    p.WetDarkening = CheckBox_WetDarkening->isChecked();
    // For a PSD both are passed in full, whatever the two boxes say.
    if (FOutAsPSD) {
        p.OverlayAlpha = p.BigRefAlpha = 1.0f;
    } else {
        p.OverlayAlpha = CheckBox_Include_Overlay->isChecked() ? 1.0f : 0.0f;
        p.BigRefAlpha = CheckBox_Include_BigRef->isChecked() ? 1.0f : 0.0f;
    }
    return p;
}

bool TDialogSnapshot::SnapShotExport(const std::string& aFilename, bool BatchProcessing,
                                     TProgressReporter* aDialogProgress) {
    const TSnapshotParams p = GetSnapshotParams();
    return SnapShotExportHook ? SnapShotExportHook(aFilename, p, BatchProcessing, aDialogProgress) : false;
}

// ---- showing and closing

void TDialogSnapshot::showEvent(QShowEvent* e) {
    TSCFormBase::showEvent(e);
    // The base class sees every show, but the first check and the focus happen once. FShown also
    // tells the size routines that a picture may now be laid out.
    if (FShown) return;
    FShown = true;
    CheckLargeOutput();
    Button_Save->setFocus();
}

bool TDialogSnapshot::event(QEvent* e) {
    // Qt passes an unhandled status tip up through the parents, so the tips of the dialog's
    // widgets arrive here. Returning true keeps them from going on to the owner window.
    if (e->type() == QEvent::StatusTip) {
        Label_Status->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return TSCFormBase::event(e);
}

void TDialogSnapshot::WMRefreshAfterShow() {
    TSCFormBase::WMRefreshAfterShow();
    AfterShow();
}

// Replaces the waiting text by the preview. The first round of events lets that text paint before
// the slow render, the second makes the viewer appear, as RefreshThumbnail does nothing while it
// is hidden. User input is held back so that no click reaches the half-prepared dialog.
void TDialogSnapshot::AfterShow() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Label_Wait->hide();
    GLSceneViewer_Thumb->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        // The alpha handler first, so the one render below already has the chosen alpha.
        FSuppressRefresh = true;
        AlphaModeChange();
        FSuppressRefresh = false;
        // Sizes the cache's frame and makes the first render.
        UpdateThumbnailDimensions(true);
    } catch (...) {
        FSuppressRefresh = false;
        // Qt keeps override cursors on a stack, so the one set above needs exactly one restore on
        // either way out.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

// The timers stop first so that no late edit or render follows the closing. The choices are stored
// on cancel as well as on save. The guard is only closed, not released, since an export after this
// still needs its flags.
void TDialogSnapshot::done(int r) {
    Timer_EditRelay->stop();
    RefreshPreviewTimer->stop();
    if (FInitialized) StoreStored();
    if (FPreviewState) FPreviewState->Close();
    TSCFormBase::done(r);
}

void TDialogSnapshot::resizeEvent(QResizeEvent* e) {
    TSCFormBase::resizeEvent(e);
    if (!FShown || !GLSceneViewer_Thumb->isVisible()) return;
    UpdateThumbnailDimensions(false);
    // Starting a running timer begins its wait anew, so while the window is being dragged the
    // render is put off.
    RefreshPreviewTimer->start();
}

bool TDialogSnapshot::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Keys may arrive at the spin box or at the line edit inside it, whose parent is the box.
        // Return, Enter and Tab don't count as typing a size.
        const bool width = o == MaskEdit_PixelWidth || o->parent() == MaskEdit_PixelWidth;
        const bool height = o == MaskEdit_PixelHeight || o->parent() == MaskEdit_PixelHeight;
        if ((width || height) && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter &&
            k->key() != Qt::Key_Tab)
            InputType = width ? itKeyWidth : itKeyHeight;
    }
    return TSCFormBase::eventFilter(o, e);
}

// ---- the preview

void TDialogSnapshot::UpdateThumbnailDimensions(bool DoContentRenderingRefresh) {
    // Leaves a margin of 4 pixels on each side. In a viewer of 408 x 308 an output of 2000 x 1000
    // fits as 400 x 200, placed at 4, 54.
    const int vw = GLSceneViewer_Thumb ? GLSceneViewer_Thumb->width() - 8 : 100;
    const int vh = GLSceneViewer_Thumb ? GLSceneViewer_Thumb->height() - 8 : 100;
    const TDim2D out{std::max(1, OutputWidth()), std::max(1, OutputHeight())};
    const TDim2D fit = out.ScaleToMax(std::max(1, vw), std::max(1, vh));
    const QRect old = FPicture;
    const int cx = GLSceneViewer_Thumb ? GLSceneViewer_Thumb->width() / 2 : 50;
    const int cy = GLSceneViewer_Thumb ? GLSceneViewer_Thumb->height() / 2 : 50;
    FPicture = QRect(cx - fit.Width / 2, cy - fit.Height / 2, fit.Width, fit.Height);
    FOverlayRect = FPicture;
    // The reference image: fitted into the picture at its own scale, at its stored place.
    FBigRefRect = {};
    if (Paper && BigRef && BigRef->Loaded) {
        const TBigReference& ref = Paper->ArtworkInfo.BigReference;
        const TDim2D d = BigRef->Dim();
        if (d.Width > 0 && d.Height > 0) {
            const TDim2D f = d.ScaleToMax(fit.Width, fit.Height).Scaled(ref.Scale);
            const TDim2D raw = RawMapDim();
            // Picture pixels per unit of the stored position: a raw height of 1024 and a picture
            // height of 512 give 32, so a position of 2 lies 64 pixels from the centre. Positions
            // count upwards and widget pixels downwards, hence the minus for y.
            const double unit = raw.Height > 0 ? 64.0 / raw.Height * fit.Height : 0.0;
            const int x = cx + static_cast<int>(ref.Position.x * unit), y = cy - static_cast<int>(ref.Position.y * unit);
            FBigRefRect = QRect(x - f.Width / 2, y - f.Height / 2, f.Width, f.Height);
        }
    }
    if (DoContentRenderingRefresh && Thumbnailing && Thumbnailing->Initialized()) {
        // The preview's cache renders at twice the picture. A new frame reallocates its buffers:
        // only when it changed. (The layer thumbnails' cache keeps its own frame.)
        const TDim2D frame{2 * fit.Width, 2 * fit.Height};
        if (!Thumbnailing->UsingFrame() || Thumbnailing->FrameDim() != frame)
            Thumbnailing->SetFrameDim(frame.Width, frame.Height);
    }
    const bool resized = old.size() != FPicture.size();
    // Follows the longer side: 400 pixels give 4.0, from which PaintViewer makes cells of 16
    // pixels.
    if (resized) FCheckerScale = std::max(fit.Width, fit.Height) / 100.0f;
    if (DoContentRenderingRefresh) {
        RefreshThumbnail();
    } else if (GLSceneViewer_Thumb && GLSceneViewer_Thumb->isVisible()) {
        // The picture stretched to its new shape at once; rendered at its new size a little later.
        GLSceneViewer_Thumb->repaint();
        // The very first layout has no old picture to stretch, so it does not start the timer.
        if (resized && !old.isEmpty()) RefreshPreviewTimer->start();
    }
}

// Renders the picture and reads it back into images that PaintViewer then only draws. It does
// nothing while the viewer is hidden or AfterShow holds refreshes back, so handlers may call it
// freely.
void TDialogSnapshot::RefreshThumbnail() {
    if (FSuppressRefresh || !isVisible() || !GLSceneViewer_Thumb->isVisible()) return;
    if (DialogSnapshotHost.BeforePreviewRender) DialogSnapshotHost.BeforePreviewRender();
    // The preview's picture renders now; the layer thumbnails' cache (not shown while the dialog is
    // open) renders when it is next asked.
    if (Thumbnailing2) Thumbnailing2->MarkBottomStackDirty();
    if (Thumbnailing && Thumbnailing->Initialized()) {
        // Marked as outdated before the render, so that the changed options show in it. The render
        // must come before the texture is read below.
        Thumbnailing->MarkBottomStackDirty();
        Thumbnailing->RenderNow(true);
    }
    if (TModPaintSim* sim = Snapshotter.Sim()) {
        TGLLibMaterial* m = sim->MLThumbnails.Find("MainThumb");
        // The render target reads back bottom row first: the picture turns the right way up.
        FThumb =
            m && m->Texture.Width() > 0 ? ToQImage(m->Texture.ToPixels32()).mirrored(false, true) : QImage();
    }
    // An image that is left out or not loaded becomes a null image, which PaintViewer skips.
    auto extra = [](TExtraImage* image, bool include) {
        TGLTexture* t = include && image && image->Loaded ? image->GetSampledTexture() : nullptr;
        return t && t->Width() > 0 ? ToQImage(t->ToPixels32()) : QImage();
    };
    FOverlayImage = extra(Overlay, CheckBox_Include_Overlay->isChecked());
    FBigRefImage = extra(BigRef, CheckBox_Include_BigRef->isChecked());
    ++FPreviewRenders;
    // Negative until the first render; afterwards it keeps the milliseconds since creation, with
    // fractions.
    if (FFirstRenderMs < 0) FFirstRenderMs = FSinceCreate.nsecsElapsed() / 1e6;
    GLSceneViewer_Thumb->repaint();
}

// Only draws what RefreshThumbnail left, so a repaint is cheap and the old picture can be
// stretched during a resize. It must run inside the viewer's paint event, where Qt allows painting
// on a widget.
void TDialogSnapshot::PaintViewer() {
    ++FPreviewPaints;
    QPainter p(GLSceneViewer_Thumb);
    p.fillRect(GLSceneViewer_Thumb->rect(), QColor(160, 160, 164));
    if (FPicture.isEmpty()) return;
    if (AlphaMode() != amNoAlpha) {
        // A checker behind a picture with alpha.
        const int cell = std::max(4, static_cast<int>(8 * std::max(1.0f, FCheckerScale / 2)));
        // The cells start at the picture's corner and the last ones are cut to its edge. QRect's
        // right and bottom still belong to the rectangle, hence the inclusive comparisons.
        for (int y = FPicture.top(); y <= FPicture.bottom(); y += cell)
            for (int x = FPicture.left(); x <= FPicture.right(); x += cell)
                p.fillRect(QRect(x, y, cell, cell).intersected(FPicture),
                           ((x - FPicture.left()) / cell + (y - FPicture.top()) / cell) % 2 ? QColor(204, 204, 204)
                                                                                            : Qt::white);
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!FThumb.isNull()) p.drawImage(FPicture, FThumb);
    if (!FOverlayImage.isNull()) {
        // The host's opacity may lie outside 0..1, so it is clamped, and it is reset afterwards so
        // that the next drawing is not faded.
        p.setOpacity(std::clamp(ToggleOverlayAlpha(), 0.0f, 1.0f));
        p.drawImage(FOverlayRect, FOverlayImage);
        p.setOpacity(1.0);
    }
    if (!FBigRefImage.isNull() && !FBigRefRect.isEmpty()) {
        p.setOpacity(std::clamp(ToggleBigRefAlpha(), 0.0f, 1.0f));
        p.drawImage(FBigRefRect, FBigRefImage);
        p.setOpacity(1.0);
    }
    // The 1-pixel frame around the picture.
    const QRectF frame(FPicture.adjusted(-1, -1, 0, 0));
    DrawHUDSpriteFrame(p, frame.center(), frame.size(), false, 1.0f, Qt::black);
}

// ---- module routines

void ReleaseDialogSnapshot(TDialogSnapshot*& dialog) {
    // Deleting puts the shared state back. The caller's pointer is cleared before the events run,
    // so code reached from them sees no dialog instead of a dangling one. Null is accepted.
    delete dialog;
    dialog = nullptr;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// With a dialog open, its current size counts, stored or not. Otherwise a hidden one is filled
// from the storage just to work out the size; it is never closed through done, so it writes
// nothing back.
TDim2D GetStoredOutputDim(TDialogSnapshot* openDialog) {
    if (openDialog) return openDialog->OutputDim();
    TDialogSnapshot d;
    d.InitBatch(SystemInfo.GPUInfo.MaxOutputSize, SystemInfo.GPUInfo.MaxTextureSize);
    return d.OutputDim();
}

} // namespace lw
