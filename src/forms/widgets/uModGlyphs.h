#pragma once
// The shared glyphs of menus, tool panels, snapshot controls and the start page: three image lists
// (16, 16 and 24 pixels at 96 DPI) and five named image collections. Made once at start-up; the
// settings window calls Init with its DPI scale whenever it applies one.
//
// Init scales the image lists from their 96-DPI pictures every time, so scales do not pile up. The
// collections are drawn at any size by their users and are not scaled.
//
// Main thread only.
#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

#include "uControlUtils.h"

namespace lw {

struct TImageCollectionItem {
    QString Name;
    QImage Picture; // null until the artwork is supplied
};

struct TImageCollection {
    QString Name;
    std::vector<TImageCollectionItem> Items;
    // The item of that name (case-insensitive) or nullptr.
    const TImageCollectionItem* Find(const QString& ItemName) const;
};

class TModGlyphs {
public:
    TModGlyphs();

    TImageList ILGlyphReg16;
    TImageList ILGlyphs;
    TImageList ILGlyph24;
    TImageCollection ICIcons;      // 36 icons of the tool panels and dialogs
    TImageCollection ICSnapshot;   // linked and unlinked chain
    TImageCollection ICManiMenu;   // 45 icons of the main menu
    TImageCollection ICBrushModes; // 11 brush modes
    TImageCollection ICWelcome;    // 3 icons of the start page

    void Init(double DPIScale);
    void ScaleImageLists(double Scale);
    // Kept for its callers; the collections' pictures take no colour.
    void ChangeColor(TImageCollection& IC, QColor NewColor);
    double Scale() const { return FScale; }

private:
    std::vector<std::pair<TImageList*, TImageList>> FBase; // each list and its 96-DPI pictures
    double FScale = 1.0;
};

} // namespace lw
