#pragma once
// The styled top-level window with minimise and maximise buttons in its own caption bar: the
// maximise button and a double click on the caption maximise the window or restore it; the
// minimise button minimises the whole application. Maximised, the window has no frame and cannot
// be sized, and the maximise button shows the restore glyph. The caption buttons' glyphs are drawn
// at alpha 190 while the window is active and 120 while it is not.
//
// Main thread only.
#include "uSCFormBase.h"

namespace lw {

enum class TCaptionGlyph { cgMinimize, cgMaximize, cgRestore };

// A caption-bar button 45 pixels wide that draws its glyph (frame width 2) in the caption's colour.
class TCaptionGlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    TCaptionGlyphButton(TCaptionGlyph Glyph, QWidget* Parent = nullptr);
    TCaptionGlyph Glyph() const { return FGlyph; }
    void SetGlyph(TCaptionGlyph G);
    int GlyphAlpha() const { return FGlyphAlpha; }
    void SetGlyphAlpha(int A);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    TCaptionGlyph FGlyph;
    int FGlyphAlpha = 190;
    bool FHot = false;
};

class TSCForm : public TSCFormBase {
    Q_OBJECT
public:
    explicit TSCForm(QWidget* Owner = nullptr);

    TCaptionGlyphButton* MinButton() const { return FMinButton; }
    TCaptionGlyphButton* MaxButton() const { return FMaxButton; }
    // The border panel's frame: none while maximised.
    bool BorderFramed() const { return FFramed; }

    void DWMClientMaximized() override;
    void DWMClientRestored() override;
    void MaxButtonClick();
    void LabelCaptionDblClick();
    void MinButtonClick();
    // The caption's look for an active or inactive window, then the buttons' glyph alpha.
    void ChangeActive(bool Active);

protected:
    void changeEvent(QEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    TCaptionGlyphButton* FMinButton;
    TCaptionGlyphButton* FMaxButton;
    bool FFramed = true;
};

} // namespace lw
