/*
 * Joins the colour panel's preset manager to the panel, the main window's actions, playback and
 * the stroke recorder by filling in their callbacks. BindColorLoadingPresets runs first: from then
 * on thumbnails come from one closure that draws the panel's current base gradient and stores the
 * icon under the preset's index. The icons lie in a list shared by both binding functions, because
 * presets are read before the frame that shows them exists. BindColorLoadingPresetFrame runs once
 * that frame is there and hands the list over.
 */
#include "uFrColorsPresets.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPointer>

#include <memory>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFormSplash.h"
#include "uFrameProfileManager.h"
#include "uRGBRYBUtils.h"
#include "uProfileSets.h"
#include "uStrokeRecorder.h"
#include "uTranslate.h"

namespace lw {

namespace {

constexpr int kThumbWidth = 64, kThumbHeight = 16;

// The presets' thumbnails, by preset index.
std::shared_ptr<std::vector<QIcon>> LoadingThumbs = std::make_shared<std::vector<QIcon>>();

// Null while there is no brush head, so callers test the result before use.
TBrushLoading* HeadLoading() {
    return BrushHead ? BrushHead->BrushLoading.get() : nullptr;
}

} // namespace

QImage GenerateColorProfileThumbnail(const TGradientRamp& Gradient, int Width, int Height) {
    // The frame takes one pixel on each side, so the ramp gets Width - 2 columns; at a width of 3
    // a single column is left.
    if (Width < 3 || Height < 3) throw ELumiwash("Unable to draw a colour profile thumbnail of that size");
    QImage img(Width, Height, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const int s = 4;
    // Cells whose column and row have the same parity are grey: those at (0, 0) and (4, 4) are
    // filled, the one at (4, 0) stays white.
    for (int y = 0; y < Height; y += s)
        for (int x = 0; x < Width; x += s)
            if ((x / s) % 2 == (y / s) % 2) p.fillRect(x, y, s, s, QColor(0xC0, 0xC0, 0xC0));
    std::vector<TColor32> colors;
    std::vector<float> stops;
    Gradient.AquireGradient(colors, stops);
    const std::vector<TColor32> cols = TGradientRamp::RenderRamp(colors, stops, Width - 2);
    for (int x = 0; x < Width - 2; ++x) {
        // In RYB mode the thumbnail shows the loading as the bar does.
        const TColor32 c = Gradient.RYBMode() ? Color32ToRYBKeepAlpha(cols[size_t(x)]) : cols[size_t(x)];
        // The pen keeps the colour's alpha, so the painter blends each column over the checker and
        // transparent parts let it show.
        p.setPen(QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, (c >> 24) & 0xFF));
        p.drawLine(x + 1, 1, x + 1, Height - 2);
    }
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the given size, hence the - 1 on both sides to
    // stay inside the image.
    p.drawRect(0, 0, Width - 1, Height - 1);
    return img;
}

void BindColorLoadingPresets(TFormMain& Main, TFormSettings& Settings, TProfileSets& Sets) {
    auto* panel = static_cast<TFrColors*>(Settings.Frame(mtColors));
    TBoundProfileManager* bound = Sets.Bound("Colors");
    if (!panel || !bound) return;
    QPointer<TFrColors> p(panel);
    TProfileManager& m = *bound->Manager;
    // Static because the binding keeps its address after this function has returned.
    static TColorLoadingStorage storage;
    storage.OnRestored = [p] {
        if (p) p->SetRevertLoadingEnabled(false);
    };
    bound->StorageOverride = &storage;

    // The thumbnails: the base gradient of each preset, drawn as the list is built and whenever the
    // selected preset's loading changes.
    std::shared_ptr<std::vector<QIcon>> thumbs = LoadingThumbs;
    // The picture comes from the panel's present gradient, not from the preset's file, so index
    // must be the preset whose loading the panel holds at that moment.
    auto update = [p, thumbs, &m](int index) {
        if (!p || index < 0) return;
        try {
            const QImage img = GenerateColorProfileThumbnail(p->GradientBase(), kThumbWidth, kThumbHeight);
            if (size_t(index) >= thumbs->size()) thumbs->resize(size_t(index) + 1);
            (*thumbs)[size_t(index)] = QIcon(QPixmap::fromImage(img));
        } catch (const std::exception& e) {
            if (Console) Console->Display(std::string("Error: ") + e.what(), 1);
            // The frame keeps the thumbnails it had.
            return;
        }
        // Trims icons left by deleted presets and adds empty ones for presets not drawn yet, so
        // the list has one entry per preset.
        thumbs->resize(size_t(std::max(m.ProfileCount(), 0)));
        if (TFrameProfileManager* f = p->ProfileManager()) f->SetThumbnailImageList(*thumbs);
    };
    bound->OnRestoreItem = [update](TProfileManager& sender, int index) {
        if (FormSplash) SplashStatus(_("Loading Color Loading #") + std::to_string(index));
        if (!sender.Updating()) update(index);
    };
    panel->UpdateLoadingThumbnail = [update, &m] { update(m.CurrentProfile()); };
    // Read every preset again (the RYB mapping changed): the current loading is kept in its preset
    // first, and the list ends on it again.
    panel->RestoreLoadingPresets = [&m] {
        if (m.INIFilenameWithFullPath().empty()) return;
        if (m.SelectedProfileIndex() >= 0) m.Flush();
        m.ReloadFromDisk(true);
    };
    m.HintCaption = "Paint Load";
    m.OnAfterProfileChange = [p](int newProfile) {
        ColorLoadingPresetApplied();
        if (!p) return;
        p->SetRevertLoadingEnabled(false);
        if (p->Host.ResetFromEraser) p->Host.ResetFromEraser();
        // The index goes into the recording as a float; playback hands it back as an int through
        // SetColorProfile below.
        if (TBrushLoading* l = HeadLoading()) l->RecordCommand('C', {float(newProfile)});
    };

    // The keys 0..9 select the first ten presets.
    for (int d = 0; d <= 9; ++d) {
        auto* a = new QAction(&Main);
        a->setObjectName(QString("Action_ColorPreset_%1").arg(d));
        a->setShortcut(QKeySequence(Qt::Key(Qt::Key_0 + d)));
        a->setShortcutContext(Qt::WindowShortcut);
        Main.addAction(a);
        QObject::connect(a, &QAction::triggered, &Main, [d, &m] {
            // The count is read at each key press, so with three presets the keys 3 to 9 do
            // nothing.
            if (d < m.ProfileCount()) m.SetCurrentProfile(d, false);
        });
    }

    // Playback's 'C' and the recording's start.
    TMainWindow& w = Main.Logic();
    if (w.Playback)
        w.Playback->Host.SetColorProfile = [&m](int index) { SelectPresetByIndex(m, index); };
    if (StrokeRecorder) StrokeRecorder->StartHost.ColorProfileIndex = [&m] { return m.CurrentProfile(); };
}

void BindColorLoadingPresetFrame(TFormMain& Main, TFormSettings& Settings) {
    auto* panel = static_cast<TFrColors*>(Settings.Frame(mtColors));
    TFrameProfileManager* f = panel ? panel->ProfileManager() : nullptr;
    if (!f) return;
    // The list was built before the frame existed: hand it the thumbnails now, in rows as high as
    // a thumbnail.
    LoadingThumbs->resize(size_t(std::max(f->Manager().ProfileCount(), 0)));
    f->SetThumbnailImageList(*LoadingThumbs);
    panel->ApplyQuickAccessRowHeight();
    // Typing a preset's name must not select presets.
    QPointer<TFormMain> main(&Main);
    // The actions are looked up by the object names given in BindColorLoadingPresets; a name not
    // found is passed over.
    auto suspend = [main](bool on) {
        if (!main) return;
        for (int d = 0; d <= 9; ++d)
            if (QAction* a = main->findChild<QAction*>(QString("Action_ColorPreset_%1").arg(d))) a->setEnabled(!on);
    };
    f->OnQuickAccessEditing = [suspend] { suspend(true); };
    f->OnQuickAccessEdited = [suspend] { suspend(false); };
    f->OnQuickAccessEditCancelled = [suspend] { suspend(false); };
}

} // namespace lw
