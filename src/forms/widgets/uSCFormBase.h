#pragma once
// The base of every styled window: no system frame but its own caption bar (caption label, close
// button with hot and pressed looks), a border panel that paints the window's fill, an optional size
// grip, and ClientPanel, where descendants put their content.
//
// - Acrylic blur is not available here: creation falls back to the opaque look (frame width 1);
//   AcrylicBlurAlpha still sets the alpha the border panel's window colour is painted with.
// - The caption greys (#808080, close glyph alpha 150) while the window is inactive.
// - InitPositionFlag centres the window over its owner at the next show, once.
// - After the first show (once per instance) the after-show event 0x52C is posted; after a maximize
//   or restore the relayout event 0x52D, which acts only while the window shows. Both kick the
//   layout (FixUIBugByChangingWidth). Descendants extend WMRefreshAfterShow / WMRefreshLayout.
// - Texts are translated at creation (caption and window title); a descendant that builds its own
//   content calls TranslateComponent(ClientPanel()) when done.
// - Sizes are Qt logical pixels: ScaleByPPI is the identity for layout.
//
// Main thread only.
#include <QAbstractButton>
#include <QDialog>
#include <QEvent>

class QSizeGrip;

namespace lw {

// The window's own caption: elided text with 5-pixel margins, vertically centred.
class TCaptionLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText)
public:
    explicit TCaptionLabel(QWidget* Parent = nullptr);
    QString Text() const { return FText; }
    void SetText(const QString& T);
    QColor FontColor() const { return FColor; }
    void SetFontColor(QColor C);
    // The text as it fits the label now ("..." at the end when too long).
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString FText;
    QColor FColor;
};

// The close button: transparent, red at alpha 220 when hot and 180 when pressed, white glyph then;
// otherwise the glyph in the caption's colour at GlyphAlpha.
class TCaptionCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TCaptionCloseButton(QWidget* Parent = nullptr);
    int GlyphAlpha() const { return FGlyphAlpha; }
    void SetGlyphAlpha(int A);
    // The fill and glyph colour for the current state (hot = under the mouse).
    QColor FillColor() const;
    QColor GlyphColor() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    int FGlyphAlpha = 255;
    bool FHot = false;
};

class TSCFormBase : public QDialog {
    Q_OBJECT
public:
    // The private events, posted to the window itself.
    static constexpr int WM_REFRESH_AFTER_SHOW = 0x52C;
    static constexpr int WM_REFRESH_LAYOUT = 0x52D;
    static QEvent::Type AfterShowEvent() {
        return static_cast<QEvent::Type>(QEvent::User + WM_REFRESH_AFTER_SHOW);
    }
    static QEvent::Type RelayoutEvent() {
        return static_cast<QEvent::Type>(QEvent::User + WM_REFRESH_LAYOUT);
    }

    explicit TSCFormBase(QWidget* Owner = nullptr);

    bool FixViaClientPanel() const { return FFixViaClientPanel; }
    void SetFixViaClientPanel(bool On) { FFixViaClientPanel = On; }
    bool AcrylicBlur() const { return FAcrylicBlur; }
    virtual void SetAcrylicBlur(bool On);
    int AcrylicBlurAlpha() const { return FFillAlpha; }
    virtual void SetAcrylicBlurAlpha(int Alpha);
    QString Caption() const;
    void SetCaption(const QString& C);
    bool InitPositionFlag() const { return FInitPositionFlag; }
    void SetInitPositionFlag(bool On) { FInitPositionFlag = On; }
    bool UseOriginalCaptionBar() const { return FUseOriginalCaptionBar; }
    void SetUseOriginalCaptionBar(bool On);
    bool InactiveCaptionToggle() const { return FInactiveCaptionToggle; }
    void SetInactiveCaptionToggle(bool On) { FInactiveCaptionToggle = On; }
    bool UseResizeBox() const { return FUseResizeBox; }
    void SetUseResizeBox(bool On);

    virtual void CheckFluentUISupport();
    virtual void DWMClientMaximized();
    virtual void DWMClientRestored();
    virtual void SetSizeBoxVisible(bool On);
    virtual void FixUI();

    // Kicks the layout once: ClientPanel realigns (or, without FixViaClientPanel, the window is
    // widened by a pixel and narrowed again). A call made while one runs returns at once.
    void FixUIBugByChangingWidth();
    // Left := owner's left + (owner's width - width) div 2, likewise for the top.
    void PositionAtOwnerFormCenter(const QWidget* AOwner);
    // The size of a 96-DPI length: the length itself in Qt's logical pixels.
    int ScaleByPPI(int V) const;
    void RefreshWindow();
    // The caption's look for an active (true) or inactive window, when InactiveCaptionToggle is on.
    void scStyledFormChangeActive(bool Active);
    // Whether the after-show event has been posted.
    bool Refreshed() const { return FRefreshed; }
    // Translates the texts of a widget tree (RetranslateTree from the current language: texts
    // written in English or already translated), each slot keeping its source for later changes.
    static void TranslateComponent(QWidget* Root);

    QWidget* ClientPanel() const { return FClientPanel; }
    QWidget* BorderPanel() const { return FBorderPanel; }
    QWidget* CaptionBar() const { return FCaptionBar; }
    TCaptionLabel* LabelCaption() const { return FLabelCaption; }
    TCaptionCloseButton* CloseButton() const { return FCloseButton; }
    QSizeGrip* SizeBox() const { return FSizeBox; }
    int BorderFrameWidth() const { return FFrameWidth; }

protected:
    virtual void WMRefreshAfterShow();
    virtual void WMRefreshLayout();
    void FormCreate();
    void FormShow();
    bool event(QEvent* E) override;
    void showEvent(QShowEvent* E) override;
    void changeEvent(QEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void PlaceSizeBox();

    QWidget* FBorderPanel;
    QWidget* FCaptionBar;
    TCaptionCloseButton* FCloseButton;
    TCaptionLabel* FLabelCaption;
    QWidget* FClientPanel;
    QSizeGrip* FSizeBox;
    int FFillAlpha = 160;
    int FFrameWidth = 0;
    bool FAcrylicBlur = true;
    bool FFixViaClientPanel = false;
    bool FUseOriginalCaptionBar = false;
    bool FInitPositionFlag = false;
    bool FRefreshed = false;
    bool FInactiveCaptionToggle = false;
    bool FUseResizeBox = false;
    bool FAlreadyInFixUIBugByChangingWidth = false;
    // An own move when the window system cannot move the window for us.
    bool FMoving = false;
    QPoint FMoveOffset;

    friend class TBorderPanel;
};

} // namespace lw
