#pragma once
// The colour panel's main picker: a honeycomb of hexagonal colour cells around a white centre cell,
// a row of grey cells from white to black under it, and an intensity ramp at the right that darkens
// the inner rings. A press or a drag over the cells selects a colour; the panel reads ClickedOnComb
// in its mouse-down handler and SelectedColor every frame while the press lasts.
//
// The picture is drawn into an off-screen 32-bit image (outlines of the selection and the ramp
// marker by raster operations on it) and copied to the widget in one go. Colours are TColor; in RYB
// mode only what is drawn changes, every property and event carries the unmapped colour.
//
// Main thread only.
#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

#include "uUtilsColor.h"

namespace lw {

struct TCombEntry {
    QPoint Position; // colour cells: from the honeycomb's centre; grey cells: from the grey area's corner
    TColor Color = clNone;
    int TabIndex = 0;
};

class THexaColorPicker : public QWidget {
    Q_OBJECT
public:
    enum TSelectionMode { smNone, smColor, smBW, smRamp };
    enum TMarker { smArrow, smRect };

    explicit THexaColorPicker(QWidget* Parent = nullptr);

    // ---- properties
    TColor SelectedColor() const { return FCurrentColor; }
    void SetSelectedColor(TColor C);
    int Intensity() const; // percent
    void SetIntensity(int Percent);
    float CenterIntensity() const { return FCenterIntensity; }
    int Levels() const { return FLevels; }
    void SetLevels(int L); // below 3 is raised to 3
    int IntensityIncrement() const { return FIncrement; }
    void SetIntensityIncrement(int V) { FIncrement = V; }
    int IntensityRoundOff() const { return FIntensityRoundOff; }
    void SetIntensityRoundOff(int V) { FIntensityRoundOff = V < 1 ? 1 : V; } // below 1 is raised to 1
    int SliderWidth() const { return FSliderWidth; }
    void SetSliderWidth(int W);
    bool SliderVisible() const { return FSliderVisible; }
    void SetSliderVisible(bool V);
    TMarker SliderMarker() const { return FMarker; }
    void SetSliderMarker(TMarker M);
    bool NewArrowStyle() const { return FNewArrowStyle; }
    void SetNewArrowStyle(bool V);
    bool RYBMode() const { return FRYBMode; }
    void SetRYBMode(bool V);
    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float S) { FDPIScale = S; }
    QString HintFormat() const { return FHintFormat; }
    void SetHintFormat(const QString& F) { FHintFormat = F; }
    QString IntensityText() const { return FIntensityText; }
    void SetIntensityText(const QString& T) { FIntensityText = T; }
    Qt::CursorShape CombCursor() const { return FCombCursor; }
    void SetCombCursor(Qt::CursorShape C) { FCombCursor = C; }
    bool MouseOnSlider() const { return FMouseOnSlider; }
    bool ClickedOnComb() const { return FClickedOnComb; }
    TSelectionMode SelectionMode() const { return FSelectionMode; }

    // ---- geometry and cells (read by the panel and the tests)
    int Radius() const { return FRadius; }
    int CombSize() const { return FCombSize; }
    QRect ColorCombRect() const { return FColorCombRect; } // right and bottom edges excluded
    QRect BWCombRect() const { return FBWCombRect; }
    QRect SliderRect() const { return FSliderRect; }
    const std::vector<TCombEntry>& ColorCombs();
    const std::vector<TCombEntry>& BWCombs();
    // The centre of colour cell i / grey cell i in widget coordinates.
    QPoint ColorCombCenter(int i);
    QPoint BWCombCenter(int i);
    // The selection: 0 none, k > 0 colour cell k - 1, k < 0 grey cell -k - 1.
    int CustomIndex() const { return FCustomIndex; }

    TColor GetColorAtPoint(int X, int Y);
    QString GetHexColorAtPoint(int X, int Y);
    TColor GetColorUnderCursor() const { return FUnderCursor; }
    // Runs the resize fit again (after the panel has set the DPI scale or the page's final size).
    void DoRealign();
    // Keyboard navigation by cell number: greys white .. black, then the colour cells in reading order.
    void SelectCombIndex(int Index);
    int GetSelectedCombIndex() const;

    // The off-screen picture as last drawn (the tests and the benchmark read it).
    const QImage& Picture() const { return FBuffer; }
    // Draws the picture into the off-screen image (what a paint copies).
    void PaintPicture();

    // ---- events (raised synchronously)
    std::function<void(THexaColorPicker*)> OnChange;
    std::function<void(THexaColorPicker*)> OnIntensityChange;
    // After the picker's own press handling: ClickedOnComb and SelectedColor are final.
    std::function<void(THexaColorPicker*, QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool event(QEvent*) override;

private:
    int S(float n) const;
    void CreateWnd();
    void Fit(bool AtCreation);
    void Layout();
    void BuildCells();
    void AssignTabIndices();
    void Search(TColor C);
    void WriteSelectionBack();
    bool PressHandling(QPoint P);
    int HitColorComb(QPoint P);
    int HitBWComb(QPoint P);
    void StepIntensity(int Dir);
    void Changed();
    void DrawHexagon(QPainter& P, QPoint Center, int Size);
    QColor Display(TColor C) const;

    int FIncrement = 1;
    int FSelectedCombIndex = 0;
    int mX = 0, mY = 0;
    QString FHintFormat;
    TColor FUnderCursor = clNone;
    TColor FCurrentColor = clNone;
    int FSelectedIndex = -1;
    QRect FColorCombRect, FBWCombRect, FSliderRect;
    int FCombSize = 0;
    int FLevels = 5;
    int FRowCombCount = 5;
    std::vector<TCombEntry> FBWCombs, FColorCombs;
    bool FCellsBuilt = false;
    double FCombCorners[6][2]{};
    float FCenterIntensity = 1.0f;
    int FSliderWidth = 12;
    int FCustomIndex = 0;
    int FRadius = 90;
    TSelectionMode FSelectionMode = smNone;
    bool FSliderVisible = true;
    TMarker FMarker = smArrow;
    bool FNewArrowStyle = false;
    QString FIntensityText;
    int FIntensityRoundOff = 10;
    Qt::CursorShape FCombCursor = Qt::ArrowCursor;
    bool FMouseOnSlider = false;
    bool FClickedOnComb = false;
    float FDPIScale = 1.0f;
    bool FRYBMode = false;
    bool FWindowCreated = false;
    QImage FBuffer;
};

} // namespace lw
