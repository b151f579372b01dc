#pragma once
// The paper size dialog ("Set Paper Size"): the size of a new paper, or the new size of the current
// one, in whole units of 64 pixels chosen from lists or typed (a pixel mode edits pixels instead).
// For a resize it also offers the four margins by which each side grows (positive) or is cropped
// (negative), a preview of the old painting placed on the new paper and "Clear Content". The dialog
// itself changes nothing: after OK its caller reads OutDeltaInRawUnit (the margins in pixels),
// WidthNew, HeightNew and ClearContent.
//
// The size and margin arithmetic lives in TPaperSizeRules, which holds no widgets; the dialog shows
// its state and hands it the user's edits.
//
// Main thread only; the thumbnail render needs the program's GL context current.
#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>
#include <string>

#include "uSimBase.h"
#include "uTypes.h"

class QComboBox;
class QLabel;
class QLocale;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;

namespace lw {

class TFrSpinButton;
struct TPaintSimDimensons;

// ---- the rules ----------------------------------------------------------------------------------

// The largest side in units the dialog offers at a user level (0 normal .. 3 developer): 24, 40 at
// level 1, 64 at levels 2 and 3; never more than the GPU can hold (the longest side times
// max(dry-mask ratio, 2) within the maximum texture size), and never below the smallest side.
int PaperSizeMaxUnits(int UserLevel, int DryMaskRatio, int MaxTextureSize);

// The three output labels of a new paper of w x h pixels: the equivalent size (4w x 4h), the largest
// export the GPU allows (that size scaled to the maximum output side) and its print size at 200 DPI.
struct TPaperOutputTexts {
    std::string Pixels, MaxExport, MaxPrintSize;
};
TPaperOutputTexts PaperOutputTexts(int w, int h, int MaxOutputSize, const QLocale& Locale);

struct TPaperSizeRules {
    static constexpr int kUnit = 64;
    static constexpr int kMinUnits = 4;
    static constexpr int kMinPixels = 256;

    bool RawUnit = false;       // pixel mode
    int MaxUnits = 24;          // largest side in units
    int WidthTiles = 0, HeightTiles = 0;
    int OldWidthInTiles = 0, OldHeightInTiles = 0;
    int OldWidth = 0, OldHeight = 0; // pixels
    int PxWidth = 0, PxHeight = 0;   // pixel mode's new size
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // margins in the current unit

    void Init(int aOldWidth, int aOldHeight, bool aRawUnit, int aMaxUnits);

    // Limits of a side in the current unit.
    int MinSide() const { return RawUnit ? kMinPixels : kMinUnits; }
    int MaxSide() const { return RawUnit ? MaxUnits * kUnit : MaxUnits; }
    int OldSideW() const { return RawUnit ? OldWidth : OldWidthInTiles; }
    int OldSideH() const { return RawUnit ? OldHeight : OldHeightInTiles; }

    // The new size in pixels.
    int WidthNew() const { return RawUnit ? PxWidth : WidthTiles * kUnit; }
    int HeightNew() const { return RawUnit ? PxHeight : HeightTiles * kUnit; }
    // The new size in the current unit.
    int SideW() const { return RawUnit ? PxWidth : WidthTiles; }
    int SideH() const { return RawUnit ? PxHeight : HeightTiles; }

    // A size list's text: -1 when it is not an integer; else the value within 4 .. MaxUnits, with the
    // warning that explains a correction (empty when none was needed).
    struct TRead {
        int Value = -1;
        bool Corrected = false;
        std::string Warning;
    };
    TRead ReadUnits(const std::string& Text) const;

    void SetWidthTileCount(int n);
    void SetHeightTileCount(int n);
    void SetWidthNew(int px);
    void SetHeightNew(int px);

    // The validated margin setters: false (nothing changed) when the side would leave its limits.
    bool SetLeft(int v);
    bool SetRight(int v);
    bool SetTop(int v);
    bool SetBottom(int v);

    // A new width (height) in the current unit split into the left and right (top and bottom)
    // margins: growth by an odd amount puts the extra one on the right (bottom).
    void SplitWidth(int n);
    void SplitHeight(int n);

    // A change of unit: the margins converted into the new unit (returned as left, right, top,
    // bottom), all margins 0 and the new size back at the old one.
    struct TSaved {
        int Left = 0, Right = 0, Top = 0, Bottom = 0;
    };
    TSaved ChangeUnit(bool aRawUnit);

    // The margins in pixels (Left, Top, Right, Bottom). The top margin goes into the Bottom field and
    // the bottom margin into the Top field (the paper counts its rows from the bottom). In unit mode
    // the margins take the paper from its old pixel size to exactly the new whole number of units.
    TMargin4i OutDeltaInRawUnit() const;
};

// ---- the dialog ---------------------------------------------------------------------------------

class TPaperShapeView;

// What the dialog needs of the program. Empty entries do nothing.
struct TDialogSetPaperSizeHost {
    // Renders the current painting at w x h (raises on failure).
    std::function<QImage(int w, int h)> RenderThumbnail;
    // A line in the debug console; a notification (title, text).
    std::function<void(const std::string&)> ConsoleLine;
    std::function<void(const std::string& Title, const std::string& Text)> Notify;
    // How the dialog is shown modally (exec when empty); tests answer it without a modal loop.
    std::function<int(class TDialogSetPaperSize&)> RunModal;
};
extern TDialogSetPaperSizeHost DialogSetPaperSizeHost;

class TDialogSetPaperSize : public QDialog {
    Q_OBJECT
public:
    explicit TDialogSetPaperSize(QWidget* Owner = nullptr);
    ~TDialogSetPaperSize() override;

    void Init(const TPaintSimDimensons& Dims, bool asNewPaper, int UserMode, bool HasContent, bool aRawUnit,
              bool BetaFeature, int aMaxOutputSize);
    int RunModal();
    void accept() override;

    // --- results
    TMargin4i OutDeltaInRawUnit() const { return FRules.OutDeltaInRawUnit(); }
    int WidthNew() const { return FRules.WidthNew(); }
    int HeightNew() const { return FRules.HeightNew(); }
    bool ClearContent() const;

    // --- properties
    int MaxDimUnits() const { return FRules.MaxSide(); }
    void SetMaxDimUnits(int v);
    bool RawUnit() const { return FRules.RawUnit; }
    void SetRawUnit(bool v);
    bool NewPaperMode() const { return FNewPaperMode; }
    void SetNewPaperMode(bool v);
    void SetShowActivity(bool v);
    const TPaperSizeRules& Rules() const { return FRules; }
    void SetWidthTileCount(int n);
    void SetHeightTileCount(int n);
    void SetLeftDelta(int v);
    void SetRightDelta(int v);
    void SetTopDelta(int v);
    void SetBottomDelta(int v);

    // --- the handlers (the timers call the first two; tests may too)
    void Timer_EditRelayTimer();
    void TimerDeltaEditReadyTimer();
    void ComboBox_unitChange();
    void Button_LandscapeClick();
    void Button_PortraitClick();
    void Refresh();
    // The last thumbnail render (ms) and whether it gave a picture.
    double ThumbnailMs() const { return FThumbnailMs; }
    bool HasThumbnail() const { return !FThumbnail.isNull(); }
    bool AfterShowDone() const { return FAfterShowDone; }

    // --- parts, by their usual names
    QComboBox *ComboBox_Width = nullptr, *ComboBox_Height = nullptr, *ComboBox_unit = nullptr;
    TFrSpinButton *FrSpinButtons_Width = nullptr, *FrSpinButtons_Height = nullptr;
    QSpinBox *FrBarSpinEdit_Width = nullptr, *FrBarSpinEdit_Height = nullptr;
    QToolButton *Button_Portrait = nullptr, *Button_Landscape = nullptr, *SpdBtn_Clear = nullptr;
    QSpinBox *Edit_Delta_Top = nullptr, *Edit_Delta_Bottom = nullptr, *Edit_Delta_Left = nullptr,
             *Edit_Delta_Right = nullptr;
    QWidget *Panel_Delta_Top = nullptr, *Panel_Delta_Bottom = nullptr, *Panel_Delta_Left = nullptr,
            *Panel_Delta_Right = nullptr;
    TPaperShapeView* PaintBox32 = nullptr;
    QLabel *Label_GeneratingPreview = nullptr, *Label_Pixels = nullptr, *Label_MaxExport = nullptr,
           *Label_MaxPrintSize = nullptr, *Label_eq_size = nullptr, *Label_maxEx = nullptr;
    QPushButton *OKBtn = nullptr, *Button_Cancel = nullptr;
    QTimer *Timer_EditRelay = nullptr, *TimerDeltaEditReady = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void BuildControls();
    void AfterShow();
    // Reads a size list (its text corrected and the warning shown unless the dialog sets its own
    // controls); -1 when it holds no integer.
    int ReadList(QComboBox* List);
    void ShowUnits(QComboBox* List, int n);
    void ShowMargins();
    void ShowPixels();
    void ApplyDeltaEdit(QSpinBox* Edit);
    void DeltaEditChange(QSpinBox* Edit);
    void PixelEditChange();
    void ApplyPixelEdits();
    void ListChosen(QComboBox* List);
    void StepUnits(bool Width, int Step);
    void SwapWidthHeight();
    void UpdateOutputLabels();
    void UpdateOrientationButtons();
    void UpdatePreview();
    void AddListItem(int v);

    TPaperSizeRules FRules;
    bool FNewPaperMode = false;
    bool FSelfUpdating = false;
    bool FFTriggeredFromDeltaEdit = false;
    bool FImmediateUpdate = false;
    bool FDontRefreshPreviewYet = false;
    bool FHasContent = false;
    bool FAfterShowDone = false;
    int FMaxOutputSize = 16384;
    int FEditSource = 0; // 0 none, 1 a typed key, 2 a list's drop-down, 3 Enter or leaving an edit
    QSpinBox* FDeltaEditSender = nullptr;
    QImage FThumbnail;
    TDim2D FThumbnailDim;
    double FThumbnailMs = 0;
    int SHeight = 0, SWidth = 0;
};

// The dialog while it is open (nullptr otherwise).
extern TDialogSetPaperSize* DialogSetPaperSize;

} // namespace lw
