#pragma once
// "Edit Pan Set": edits one pan set of the colour panel (its colours, the pans' names and the set's
// name). A pan is recoloured with the HSL ring, the RGB selector or the screen sampler while it is
// marked in the palette; the names are the lines of the text box. "Randomize" fills the set with
// random gradients, the clipboard buttons write and read the set as text (the name, then "#RRGGBB"
// per pan). The colour panel opens it modally and takes the result back on "Save".
//
// Size and place are kept in the settings file given with SetPlacementStorage. Main thread only.
#include <QDialog>
#include <QStringList>
#include <QToolButton>

#include <functional>
#include <optional>

#include "uUtilsColor.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTimer;

namespace lw {

class TFrRGBSelector;
class THSLRingPicker;
class TIniFile;
class TmbColorPalette;

// A button that samples the screen: press it, move anywhere, release over the colour to take. The
// button is disabled (with a hint saying so) where the platform refuses to give screen pixels.
class TmbDeskPickerButton : public QToolButton {
    Q_OBJECT
public:
    explicit TmbDeskPickerButton(QWidget* Parent = nullptr);
    // One pixel of the screen at a global position; nothing when the platform gives none.
    static std::optional<TColor> SampleScreen(QPoint Global);
    // Whether screen sampling works here (asked once, at construction).
    bool SamplingAvailable() const { return FAvailable; }
    std::function<void(TColor)> OnSelColorChange;

protected:
    void mousePressEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;

private:
    bool FAvailable = true;
    bool FSampling = false;
};

class TDialogEditColorPans : public QDialog {
    Q_OBJECT
public:
    explicit TDialogEditColorPans(QWidget* Parent = nullptr);
    ~TDialogEditColorPans() override;

    void AssignPanSet(const QString& SetName, const QStringList& Colors, const QStringList& Names, int CellSize);
    QString GetPanSetName() const;
    void SetPanSetName(const QString& Name);
    QStringList Colors() const;
    QStringList Names() const;

    void ExportColorsToClipBoard();
    void ImportColorsFromClipBoard();
    void RandomizePans(int ColorCount);

    // The settings file that keeps the dialog's size and place (nullptr: none); read at once.
    void SetPlacementStorage(TIniFile* Ini);

    TmbColorPalette* Palette() const { return mbColorPalette; }
    THSLRingPicker* RingPicker() const { return HSLRingPickerForPan; }
    TFrRGBSelector* RGBSelector() const { return FrRGBSelector; }
    TmbDeskPickerButton* DeskPicker() const { return mbDeskPickerButton; }
    QPlainTextEdit* NamesMemo() const { return scGPMemo_PanNames; }
    QLabel* NamesLabel() const { return Label_PanNames; }
    QLabel* Notice() const { return Label_Notice; }
    int LastSelectedPaletteCellIndex() const { return FLastSelectedPaletteCellIndex; }
    // A colour sampled from the screen (what the desk picker reports).
    void DeskPickerSelColorChange(TColor C);

protected:
    void showEvent(QShowEvent* E) override;
    void done(int Result) override;

private:
    void RingChanged();
    void SelectorChanged();
    void PaletteClicked();
    void NamesChanged();
    void ShowCellZero();
    void ShowColor(TColor C);
    void FitPalette();
    void SavePlacement();

    TmbColorPalette* mbColorPalette = nullptr;
    QScrollArea* FPaletteScroll = nullptr;
    QLineEdit* Edit_PanSetName = nullptr;
    THSLRingPicker* HSLRingPickerForPan = nullptr;
    TFrRGBSelector* FrRGBSelector = nullptr;
    TmbDeskPickerButton* mbDeskPickerButton = nullptr;
    QPlainTextEdit* scGPMemo_PanNames = nullptr;
    QLabel* Label_PanNames = nullptr;
    QString FStoredSetName;
    QStringList FStoredNames;
    QLabel* Label_Notice = nullptr;
    QTimer* TimerNotice = nullptr;
    QPushButton *Button_Randomize = nullptr, *Button_Copy_To_Clipboard = nullptr, *Button_Import = nullptr,
                *Button_OK = nullptr, *Button_Cancel = nullptr;
    TIniFile* FIni = nullptr;
    int FLastSelectedPaletteCellIndex = -1;
    bool FUpdating = false;
    bool FShown = false;
};

} // namespace lw
