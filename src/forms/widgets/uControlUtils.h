#pragma once
// Helpers the tool panels, dialogs and dockable windows use on their controls: finding enclosing
// forms, tab widgets and category panels; enabling groups of children; panel heights and centring;
// combo boxes, switches, sliders and progress bars with the program's change-event rules; tabs and
// docking; wheel scrolling; and sizes given at 96 DPI.
//
// Sizes: a size the program gives "at 96 DPI" is a Qt logical pixel (Qt scales for the screen), so
// the layout DPI is 96 and scaling by DPI / 96 is the identity for layout. Device pixels matter only
// for GL viewports, read-backs and screenshots: DeviceScale gives the factor there.
//
// Main thread only.
#include <QMargins>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QAbstractScrollArea;
class QAbstractSlider;
class QComboBox;
class QProgressBar;
class QTabWidget;

namespace lw {

// ---- DPI --------------------------------------------------------------------------------------------
inline constexpr int LayoutDPI = 96;
// Round(Value x DPI / 96), halves to even.
int ScaleByDPI(int Value, int DPI);
// Device pixels per logical pixel of the widget's screen (1 without one).
double DeviceScale(const QWidget* W);

// ---- Panels -----------------------------------------------------------------------------------------
// A titled panel whose content can be rolled up (the category and expandable panels of the tool
// panels). The content widget holds the panel's controls.
class TCategoryPanel : public QWidget {
    Q_OBJECT
public:
    explicit TCategoryPanel(const QString& Title = {}, QWidget* Parent = nullptr);
    QWidget* Content() const { return FContent; }
    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool C);
signals:
    void collapsedChanged(bool Collapsed);

private:
    QWidget* FHeader;
    QWidget* FContent;
    bool FCollapsed = false;
};

// ---- Ancestors --------------------------------------------------------------------------------------
// Starts at the control's parent's parent and walks up to the first window: a control placed
// directly on a top-level window gives nullptr.
QWidget* FindParentForm(const QWidget* Control);
QTabWidget* FindParentPageControl(const QWidget* Control);
TCategoryPanel* FindParentCategoryPanel(const QWidget* Control);

// ---- Enabling and layout ----------------------------------------------------------------------------
// Every direct child's enabled state := the control's own, recursively through children that hold
// children.
void SyncChildrenEnabled(QWidget* Control);
// Every direct child := Value, then each passes its own state down; the control itself is untouched.
void SetChildrenEnabled(QWidget* Control, bool Value);

// Outer margins of a control that aligns with margins (none by default).
void SetControlMargins(QWidget* Control, const QMargins& M);
bool AlignsWithMargins(const QWidget* Control);
QMargins ControlMargins(const QWidget* Control);
int GetBottomWithMargins(const QWidget* Control);
int GetHeightWithMargins(const QWidget* Control);
// The panel's client height := GetBottomWithMargins(Control) (its height is fixed to that plus its
// own contents margins).
void FitPanelHeightToControl(QWidget* Panel, const QWidget* Control);
// The panel's top margin := (parent client height - panel height) div 2 - 1.
void CenterPanelVertically(QWidget* Panel);
bool IsPanelExpanded(const TCategoryPanel* Panel);
void RealignAndRedraw(QWidget* Control);
void RefreshByHideShow(QWidget* Control);
// Centres the control in its parent's client area, shrinking it (aspect kept) to leave a 1-pixel
// border when it does not fit; a collapsed category panel around it is expanded while measuring and
// collapsed again afterwards.
void CenterControlInParent(QWidget* Control, bool HorizontalOnly);
void CenterShapeAt(QWidget* Shape, double X, double Y);
// Every category panel and tab page among Owner's descendants reports mouse moves to Handler.
using TMouseMoveHandler = std::function<void(QWidget* Sender, QPoint Pos)>;
void SetPanelsHandler(QWidget* Owner, TMouseMoveHandler Handler);

// ---- Lists, switches and bars -----------------------------------------------------------------------
// Next / previous item, wrapping; the combo's change signal (currentIndexChanged) is raised exactly
// once, also when the index did not change (a one-item list).
void CycleComboItem(QComboBox* Combo, bool Backward);
// Item i := the translation of Texts[i]; the selection is kept and no change signal is raised. The
// tool tip := the translation of Hint when given, else of the untranslated tool tip kept from the
// first call.
void TranslateComboItems(QComboBox* Combo, const std::vector<std::string>& Texts,
                         const std::string& Hint = {});
// Index of the first item whose text equals Caption exactly (case-sensitive); -1 when none.
int IndexOfCaption(const QComboBox* Combo, const QString& Caption);
QString GetComboText(const QComboBox* Combo);
bool IsSwitchOn(const QAbstractButton* Switch);
void SetSwitchOn(QAbstractButton* Switch, bool On);
// Value / maximum (0 for a maximum of 0).
float GetTrackBarFraction(const QAbstractSlider* Bar);
void SetTrackBarFraction(QAbstractSlider* Bar, double Fraction);
void SetProgressFraction(QProgressBar* Bar, double Fraction);
void RefreshProgressBar(QProgressBar* Bar);
// Checked := Value, then the button's clicked signal.
void SetCheckedAndClick(QAbstractButton* Box, bool Value);
// Replaces a showing tool tip with Text at the control's top-left corner (+1, +1).
void ShowControlHint(QWidget* Control, const QString& Text);

// ---- Tabs and docking -------------------------------------------------------------------------------
int GetVisibleTabCount(const QTabWidget* Pages);
void HideTabsAndSelect(QTabWidget* Pages, int Index);
// Form into a tab page (its tab made visible), filling it, shown.
void DockFormToTab(QWidget* Form, QWidget* Sheet);
// Form at the top of a panel (below what is docked there already), shown.
void DockFormToPanel(QWidget* Form, QWidget* Panel);
void DockFrameToPanel(QWidget* Frame, QWidget* Panel);
// Frame into a tab page, filling it; its visibility is not changed.
void DockFrameToTab(QWidget* Frame, QWidget* Sheet, bool ShowTab);

// ---- Mouse wheel and scaling ------------------------------------------------------------------------
// Scrolls by Round(DPI x WheelLines / 96) single steps (horizontally with Shift), down for a delta
// <= 0; returns the number of steps. WheelLines < 0: the system's setting.
int ScrollBoxMouseWheel(QAbstractScrollArea* Box, bool Shift, int WheelDelta, int DPI = LayoutDPI,
                        int WheelLines = -1);
// The browse button of a folder edit: width Round(DPI / 96 x 32).
void ScaleDirEditButton(QAbstractButton* Button, int DPI);

// Images of one size, as tool bars and lists hold them.
struct TImageList {
    int Width = 16;
    int Height = 16;
    std::vector<QImage> Images;
};
// Nothing for scale 1. Otherwise the list becomes Round(w x scale) x Round(h x scale); up to 150 %
// (and without Stretch) each picture keeps its pixels, centred on a transparent image; above it
// they are stretched.
void ScaleImageList(TImageList& List, double Scale, bool Stretch);
// Rescales the icons of the buttons among Container's descendants (tool buttons: up to 150 % kept
// and centred unless named in Skip or unnamed; push buttons: stretched); returns how many of the
// container's direct children were rescaled.
int ScaleButtonGlyphs(QWidget* Container, double Scale, const QStringList& Skip = {});

} // namespace lw
