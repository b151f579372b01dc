#pragma once
// The image import options dialog: before a pasted or imported picture goes anywhere, the user sees
// it over a checkerboard and chooses where it goes: the reference image (overlay), the settled paint
// of the active layer, or the background (underlay, offered only while its panel is in use). The
// size limit of reference and background pictures and the settled paint's "expand the paper" choice
// are set here too; "Don't ask again" switches the dialog off (the system settings switch it on).
//
// Its values are rows of the settings model: the size limit and the ask switch are the system
// settings' own (written at once), the last destination and the expand choice are the dialog's
// (written when it closes), so a paste without the dialog goes where the last one went.
//
// Main thread only.
#include <QImage>

#include <functional>

#include <string>

#include "uClipboardOps.h"
#include "uPixels32.h"
#include "uSCFormBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace lw {

class TSettingsModel;

// The picture view: 16-pixel squares of white and light grey (grey where column and row parity are
// equal), the picture centred over them, shrunk to fit (never enlarged), smoothly, with its alpha.
class TImportPreview : public QWidget {
    Q_OBJECT
public:
    explicit TImportPreview(QWidget* Parent = nullptr);
    void SetImage(QImage Image);
    const QImage& Image() const { return FImage; }
    // Where the picture lies in the view.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage FImage, FScaled;
};

class TDialogImportOptions : public TSCFormBase {
    Q_OBJECT
public:
    // Settings: the model behind the dialog's values (nullptr: nothing is read or written).
    explicit TDialogImportOptions(TSettingsModel* Settings, QWidget* Owner = nullptr);
    ~TDialogImportOptions() override;

    // Loads the picture; on success the stored values come back, the background button follows
    // aUnderlayUIEnabled and the stored destination's button takes the focus. False when the picture
    // cannot be loaded (an error box said why): the caller does not show the dialog.
    bool Init(const TPixels32& aPicture, bool aUnderlayUIEnabled);
    bool Init(const std::string& aFilename, bool aUnderlayUIEnabled);
    bool ImageLoad(const TPixels32& aPicture);
    bool ImageLoadFromFile(const std::string& aFilename);

    TImportDestination ImportDestination() const { return FTImportDestination; }
    void SetImportDestination(TImportDestination d) { FTImportDestination = d; }
    bool ExpandToAccomodate() const;
    int ExpandToAccomodateFlag() const { return ExpandToAccomodate() ? 1 : 0; }
    bool ShouldAskUser() const;
    bool UnderlayUIEnabled() const { return FUnderlayUIEnabled; }
    void SetUnderlayUIEnabled(bool v);
    bool FitHorizontal = false;
    // The stored values into the dialog (done by Init) and the dialog's into the model.
    void RestoreStored();
    void StoreStored();

    // The picture's size as the caption shows it (the file's: a large JPEG is shown from a reduced
    // decoding).
    QSize ImageSize() const { return FImageSize; }

    TImportPreview* Image32 = nullptr;
    QPushButton* Button_Overlay = nullptr;
    QPushButton* Button_SettledPaint = nullptr;
    QPushButton* Button_Underlay = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QCheckBox* CheckBox_DontAskAgain = nullptr;
    QLabel* LabelSizeLimit = nullptr;
    QComboBox* ComboBox_DimLimit = nullptr;
    QLabel* scGPLabelNote = nullptr;
    QCheckBox* CheckBox_ExpandForSettledPaintImport = nullptr;

    void done(int r) override;
    // How the dialog is shown modally (exec); tests answer it without a modal loop.
    static std::function<int(TDialogImportOptions&)> RunModal;

protected:
    void WMRefreshAfterShow() override;

private:
    void AfterLoad(bool aUnderlayUIEnabled);
    void SyncDontAskAgain();
    void Choose(TImportDestination d);

    TSettingsModel* FSettings;
    TImportDestination FTImportDestination = idOverlay;
    bool FUnderlayUIEnabled = true;
    QSize FImageSize;
};

// Shows the dialog for a picture (Init, then modal); true when the user chose a destination, which
// comes back with the expand choice. False when cancelled or the picture could not be shown.
bool AskImportOptions(TSettingsModel& Settings, const TPixels32& Picture, bool UnderlayUI,
                      TImportDestination& Destination, bool& Expand, QWidget* Owner = nullptr);

} // namespace lw
