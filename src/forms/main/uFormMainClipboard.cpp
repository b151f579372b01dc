// The main window's Copy and Paste (Paint menu, Ctrl+C and Ctrl+V) over the system clipboard, the
// overlay and underlay planes, and the brush handle's rescaling when the paper changes size.
#include "uClipboardOps.h"
#include "uFormMain.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

#include <cstring>

#include "uArtworkOps.h"
#include "uBrushVisuals.h"
#include "uDialogSnapshotBinding.h"
#include "uExtraImage.h"
#include "uGLContext.h"
#include "uOverlayPlanes.h"
#include "uPaintOps.h"
#include "uPaintSim.h"
#include "uTranslate.h"

namespace lw {

namespace {

// The system clipboard through Qt.
class TQtClipboard : public TClipboard {
public:
    bool HasImage() const override {
        const QMimeData* d = Data();
        return d && d->hasImage();
    }
    bool Image(TPixels32& picture, std::string& error) const override {
        const QMimeData* d = Data();
        const QImage source = d ? qvariant_cast<QImage>(d->imageData()) : QImage();
        if (source.isNull() || source.width() <= 0 || source.height() <= 0) {
            error = _("The picture on the clipboard could not be read.");
            return false;
        }
        const QImage img = source.convertToFormat(QImage::Format_ARGB32);
        if (img.isNull()) {
            error = _("The picture on the clipboard could not be read.");
            return false;
        }
        picture.SetSize(img.width(), img.height());
        for (int y = 0; y < img.height(); ++y)
            std::memcpy(picture.Pixels.data() + static_cast<size_t>(y) * img.width(), img.constScanLine(y),
                        static_cast<size_t>(img.width()) * 4);
        picture.DrawMode = img.hasAlphaChannel() ? dmBlend : dmOpaque;
        return true;
    }
    bool HasText() const override {
        const QMimeData* d = Data();
        return d && d->hasText();
    }
    std::string Text() const override {
        const QMimeData* d = Data();
        return d ? d->text().toStdString() : std::string();
    }

private:
    static const QMimeData* Data() {
        QClipboard* c = QGuiApplication::clipboard();
        return c ? c->mimeData() : nullptr;
    }
};

} // namespace

void TFormMain::CreateClipboardActions() {
    TMainWindow& logic = *FLogic;
    FOverlayPlanes = std::make_unique<TOverlayPlanes>(
        logic.Scene.GLPaper, logic.BrushVisuals ? logic.BrushVisuals->GLPaperOverlay1 : nullptr,
        [](const std::string& name) -> TGLTexture* {
            TExtraImage* image = name == "PaperOverlay"    ? Overlay
                                 : name == "PaperUnderlay" ? Underlay
                                 : name == "BigRef"        ? BigRef
                                                           : nullptr;
            return image ? image->Texture : nullptr;
        });
    FClipboard = std::make_unique<TQtClipboard>();
    FClipboardOps = std::make_unique<TClipboardOps>(logic, logic.Sim(), *FArtworkOps, *FOverlayPlanes);
    TClipboardOps& ops = *FClipboardOps;
    ops.Clipboard = FClipboard.get();
    ops.Host.ShowSnapshotExportDialog = [this](bool show) {
        if (show)
            FArtworkOps->ShowSnapshotExportDialog();
        else
            ShowSnapshotExportDialog(*this, false, false);
    };
    ops.Host.CopyEnabled = [this] { return Action_Copy && Action_Copy->isEnabled(); };
    ops.Host.SetCopyEnabled = [this](bool on) {
        if (Action_Copy) Action_Copy->setEnabled(on);
    };

    // The underlay clears from the paint operations (clearing everything) and the layers panel.
    FPaintOps->Host.UnderlayLoaded = [] { return Underlay && Underlay->Loaded; };
    FPaintOps->Host.ClearUnderlay = [this] { FOverlayPlanes->ClearUnderlay(); };
    // A new paper size: the handle model and its scale follow the brush's radius.
    logic.Host.ScaleBrushHandle = [&logic] {
        if (logic.BrushVisuals) logic.BrushVisuals->OnBrushDimChange();
    };

    QMenu* menu = menuBar()->findChild<QMenu*>("MenuPaint");
    if (menu) menu->addSeparator();
    Action_Copy = MakeAction(menu, "Action_Copy", "Copy", {QKeySequence(Qt::CTRL | Qt::Key_C)},
                             [&ops] { ops.ActionCopy(); });
    Action_Paste = MakeAction(menu, "Action_Paste", "Paste", {QKeySequence(Qt::CTRL | Qt::Key_V)},
                              [&ops] { ops.ActionPaste(); });
}

} // namespace lw
