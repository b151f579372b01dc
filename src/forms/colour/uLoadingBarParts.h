#pragma once
// The pieces the colour-loading bar is made of, shared by the colour panel's bar and the quick
// picker's: the small glyph buttons beside the bar and the two gradient ramps (the base loading and
// the applied gradient) stacked in it.
//
// Main thread only.
class QToolButton;
class QWidget;

namespace lw {

class TGradientEditor;

// A flat 22 x 20 button showing a glyph; aHint (an untranslated text) is its tip and accessible name.
QToolButton* NewLoadingBarButton(QWidget* aParent, const char* aName, const char* aGlyph, const char* aHint,
                                 bool aToggle = false);

// One ramp of the loading bar: 12 px ramp, 11 px colour boxes, transparency shown, stretched over
// the bar's width. aAccName is untranslated.
TGradientEditor* NewLoadingRampEditor(QWidget* aParent, const char* aName, const char* aAccName);

} // namespace lw
