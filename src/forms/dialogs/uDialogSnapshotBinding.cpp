/*
 * Connects the export dialog, the snapshotter and the clipboard to the main window, its simulation
 * and the settings. Binding fills process-wide hooks once; later the main window's export action
 * reaches the function that builds the dialog, runs it modally or restores its stored choices, and
 * passes the result with the snapshot parameters to the artwork operations. Copies come back
 * through the snapshotter's clipboard hook, which wraps the pixels in a mime object that can also
 * supply PNG. Binding has to come before the first export, because the dialog reads its host
 * values from these hooks.
 */
#include "uDialogSnapshotBinding.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

#include <memory>

#include "uAlphaModeMan.h"
#include "uArtworkOps.h"
#include "uConsole.h"
#include "uDialogProgress.h"
#include "uDialogSnapshot.h"
#include "uDialogSnapshotReady.h"
#include "uErrors.h"
#include "uExtraImage.h"
#include "uFileIO.h"
#include "uFormBatchProcessBinding.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uGLContext.h"
#include "uHUDPictures.h"
#include "uImageCodecs.h"
#include "uPaintSim.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uSnapshotter.h"
#include "uSystemInfo.h"
#include "uTranslate.h"
#include "uUsageLog.h"

namespace lw {

namespace {

// The picture for the system clipboard: straight alpha where it has alpha, opaque otherwise.
QImage ClipboardImage(const TPixels32& p, bool withAlpha) {
    // An empty picture gives a null image, so the pixel pointer is not used.
    if (p.Width <= 0 || p.Height <= 0) return {};
    // This image only borrows the pixel buffer. Rows are tightly packed at 4 bytes a pixel, so a
    // picture 100 wide has a stride of 400 bytes.
    QImage img(reinterpret_cast<const uchar*>(p.Pixels.data()), p.Width, p.Height, p.Width * 4,
               withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The deep copy lets the image outlive the caller's pixels, which the clipboard may need long
    // after the call returns.
    return img.copy();
}

// The picture on the clipboard, offered as PNG too: encoded once, when a reader first asks for it, so
// that a copy of a large picture does not wait for the compression.
class TClipboardPicture : public QMimeData {
public:
    TClipboardPicture(const TPixels32& p, bool withAlpha, bool withPNG) : FWithPNG(withPNG) {
        setImageData(ClipboardImage(p, withAlpha));
    }
    // Adds PNG to the advertised formats without encoding anything, and only if the base class
    // does not list it already.
    QStringList formats() const override {
        QStringList f = QMimeData::formats();
        if (FWithPNG && !f.contains(kPNG)) f.append(kPNG);
        return f;
    }
    // Must agree with formats(), since a reader may ask either one before fetching the data.
    bool hasFormat(const QString& mime) const override {
        return (FWithPNG && mime == kPNG) || QMimeData::hasFormat(mime);
    }

protected:
    QVariant retrieveData(const QString& mime, QMetaType type) const override {
        if (!FWithPNG || mime != kPNG) return QMimeData::retrieveData(mime, type);
        // An empty cache means not encoded yet. The PNG is made from the image stored at
        // construction, so it carries the same alpha choice.
        if (FPNG.isEmpty()) {
            try {
                const std::string png = EncodePNG(ToPixels32(qvariant_cast<QImage>(imageData())));
                FPNG = QByteArray(png.data(), static_cast<qsizetype>(png.size()));
            } catch (const std::exception& e) {
                if (Console) Console->Display(std::string("Clipboard PNG: ") + e.what(), 1); // red
                // The exception stops here instead of passing through the clipboard's caller. The
                // reader gets an invalid value, and as the cache stays empty, the next request
                // encodes again.
                return {};
            }
        }
        return FPNG;
    }

private:
    static inline const QString kPNG = QStringLiteral("image/png");
    bool FWithPNG;
    // Mutable because retrieveData is const yet fills this cache.
    mutable QByteArray FPNG;
};

} // namespace

// The hooks outlive this call. The windows are held through QPointer and tested on use, but the
// simulation is captured by plain reference and so must live as long as the hooks can be called.
void BindSnapshotExport(TFormMain& Main, TFormSettings* Settings, TIniFile* Storage) {
    QPointer<TFormSettings> s(Settings);
    TModPaintSim& sim = Main.Logic().Sim();
    TDialogSnapshotHost& h = DialogSnapshotHost;
    h.BetaFeatureLevel = [s] { return s ? s->BetaFeatures() : 0; };
    h.UserLevel = [s] { return s ? s->UserLevel() : 0; };
    h.AlphaMaskValue = [&sim] { return sim.Settings.Float(TSettingsCtl::FrameSlider_AlphaMask_Modulation); };
    h.SetAlphaMaskValue = [&sim](float v) { sim.Settings.SetFloat(TSettingsCtl::FrameSlider_AlphaMask_Modulation, v); };
    // The extra images' own alpha (their panels write it).
    h.OverlayAlpha = [] { return Overlay ? Overlay->Alpha() : 1.0f; };
    h.BigRefAlpha = [] { return BigRef ? BigRef->Alpha() : 1.0f; };
    h.IsIntelGPU = [] { return SystemInfo.GPUInfo.Vendor.find("INTEL") != std::string::npos; };
    h.Storage = Storage;

    QPointer<TFormMain> main(&Main);
    // Beta features are read at each opening, so a changed setting applies to the next dialog.
    // Level 0, or a settings window that is gone, gives false.
    Main.ArtworkOps().Host.ShowSnapshotExportDialog = [main, s] {
        if (main) ShowSnapshotExportDialog(*main, true, s && s->BetaFeatures() > 0);
    };
    Main.ArtworkOps().Host.ShowSnapshotReady = [main](const std::string& name, const std::string& path,
                                                      bool canOpen, int seconds) {
        TDialogSnapshotReady box(main);
        box.ShowModalWithSec(name, path, canOpen, seconds);
    };
    // Does nothing unless the current progress reporter is the dialog kind and its dialog exists.
    Main.ArtworkOps().Host.SetProgressCaption = [](const std::string& caption) {
        // An empty caption gives the box back its own.
        if (auto* r = dynamic_cast<TDialogProgressReporter*>(FileIOManager.DialogProgress); r && r->Dialog())
            r->Dialog()->SetCaption(caption.empty() ? Tr("Progress") : QString::fromStdString(caption));
    };
    TDialogSnapshot::SnapShotExportHook = [main](const std::string& file, const TSnapshotParams& p, bool batch,
                                                 TProgressReporter* progress) {
        return main && main->ArtworkOps().UserSaveArtWorkSnapshot(file, p, batch, progress);
    };
    // The system clipboard: the picture, and "image/png" when the snapshotter asks for it. A clipboard
    // that does not take it is a failure the snapshotter reports.
    Snapshotter.OnSetClipboard = [](const TPixels32& picture, bool withAlpha, bool withPNG) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard) throw ELumiwash(_("No clipboard to copy to."));
        // The clipboard takes ownership of the mime object, so it is not deleted here.
        clipboard->setMimeData(new TClipboardPicture(picture, withAlpha, withPNG));
        // setMimeData returns no status, so reading the clipboard back is how a refusal is
        // noticed.
        const QMimeData* now = clipboard->mimeData();
        if (!now || !now->hasImage()) throw ELumiwash(_("The clipboard did not take the picture."));
    };
    Snapshotter.OnBeforeCopyPNG = [main](const std::string& hint) {
        if (main) main->Logic().DisplayHint(hint);
    };
    // The batch window behind the dialog's "Batch Process...", its values in the main settings file.
    BindBatchProcess(Main, Settings && Settings->Storages.Placement ? &Settings->Storages.Placement->Ini()
                                                                    : nullptr);
    if (Main.Action_Export_Snapshot) Main.Action_Export_Snapshot->setEnabled(true);
}

void ShowSnapshotExportDialog(TFormMain& Main, bool ShowDialog, bool BetaFeature) {
    TModPaintSim& sim = Main.Logic().Sim();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool cursor = true;
    // Override cursors form a stack, and the flag makes this pop ours exactly once. With the
    // dialog shown it is called before the modal loop and again after it; without the flag the
    // second call could remove a cursor set by someone else.
    auto restoreCursor = [&cursor] {
        if (cursor) QApplication::restoreOverrideCursor();
        cursor = false;
    };
    // The dialog goes on every way out; its guard puts the preview's state back.
    struct TRelease {
        // Declared outside the try block, so the dialog is still alive while the catch handler
        // runs and is released after it.
        TDialogSnapshot* Dialog;
        ~TRelease() { ReleaseDialogSnapshot(Dialog); }
    } dialog{new TDialogSnapshot(&Main)};
    TDialogSnapshot& d = *dialog.Dialog;
    // Stays mrContinue when no dialog is shown, which is how the artwork operations receive a run
    // without a user's answer.
    int result = mrContinue;
    try {
        const int maxOutput = SystemInfo.GPUInfo.MaxOutputSize, maxTexture = SystemInfo.GPUInfo.MaxTextureSize;
        if (ShowDialog) {
            d.Init(maxOutput, maxTexture);
            // Attached after Init, so changes made during Init do not reach the simulation through
            // this callback.
            d.OnAlphaModeChange = [&sim](bool on) { sim.OnExportDialogAlphaModeChange(on); };
            d.SetArtworkAlphaMode(AlphaModeMan.GetAlphaMode());
            d.SetBetaFeature(BetaFeature);
            d.Button_Cancel->setFocus();
            // The normal cursor has to be back before the modal loop, or the user would work in
            // the dialog under a wait cursor.
            restoreCursor();
            result = DialogSnapshotHost.RunModal ? DialogSnapshotHost.RunModal(d) : d.exec();
        } else {
            // The size limit is set first, so it is in place when the stored choices are restored.
            d.SetMaxOutputSize(maxOutput);
            d.RestoreStored();
        }
        restoreCursor();
        // The choices are read from the controls after the modal loop has ended, while the dialog
        // object still exists.
        const TSnapshotParams params = d.GetSnapshotParams();
        const float overlay = d.ToggleOverlayAlpha(), bigRef = d.ToggleBigRefAlpha();
        Main.ArtworkOps().SnapshotExportResult(result, params, overlay, bigRef);
    } catch (const std::exception& e) {
        // The dialog's guard has the painting's state back once the dialog goes, below.
        restoreCursor();
        // Clears the preview's alpha request in case the failure came before it was withdrawn.
        sim.SnapshotPreviewNeedAlpha = false;
        TUsageLog::ErrorMessage(std::string(_("Error in exporting snapshot:")) + " " + e.what(), "", true);
    }
}

} // namespace lw
