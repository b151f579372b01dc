/*
 * Fills the image lists with drawn glyphs and the collections with named items that have no
 * picture yet, and rescales the lists from copies taken at construction.
 */
#include "uModGlyphs.h"

#include "uWidgetGlyphs.h"

namespace lw {

namespace {

// The order is the image index in each drawn list, so grUp is image 3; moving an entry changes
// what users of that index show.
constexpr TGlyphRole Roles[] = {TGlyphRole::grClose, TGlyphRole::grEyeOpen, TGlyphRole::grEyeClosed,
                                TGlyphRole::grUp,    TGlyphRole::grDown,    TGlyphRole::grOptions,
                                TGlyphRole::grLamp,  TGlyphRole::grLight,   TGlyphRole::grHeavy};

TImageList DrawnList(int Size) {
    TImageList l;
    l.Width = l.Height = Size;
    for (TGlyphRole r : Roles)
        l.Images.push_back(
            DrawGlyph(r, QSize(Size, Size), QColor(0x40, 0x40, 0x40)).convertToFormat(QImage::Format_ARGB32));
    return l;
}

// Given names come first and numbered ones fill up to Count: ICIcons gets ICIcons0 to ICIcons35,
// ICSnapshot only its two names.
TImageCollection Collection(const QString& Name, std::initializer_list<const char*> ItemNames, int Count) {
    TImageCollection c{Name, {}};
    for (const char* n : ItemNames)
        c.Items.push_back({QString::fromLatin1(n), {}});
    for (int i = int(c.Items.size()); i < Count; ++i)
        c.Items.push_back({QStringLiteral("%1%2").arg(Name).arg(i), {}});
    return c;
}

} // namespace

// The pointer goes into Items and is valid only until that vector changes.
const TImageCollectionItem* TImageCollection::Find(const QString& ItemName) const {
    for (const auto& item : Items)
        if (item.Name.compare(ItemName, Qt::CaseInsensitive) == 0) return &item;
    return nullptr;
}

TModGlyphs::TModGlyphs()
    : ILGlyphReg16(DrawnList(16)), ILGlyphs(DrawnList(16)), ILGlyph24(DrawnList(24)),
      ICIcons(Collection("ICIcons", {}, 36)), ICSnapshot(Collection("ICSnapshot", {"Linked", "Unlinked"}, 2)),
      ICManiMenu(Collection("ICManiMenu", {}, 45)), ICBrushModes(Collection("ICBrushModes", {}, 11)),
      ICWelcome(Collection("ICWelcome", {}, 3)) {
    // FBase holds the addresses of this object's own lists, so the object must not be copied or
    // moved.
    for (TImageList* l : {&ILGlyphReg16, &ILGlyphs, &ILGlyph24})
        FBase.emplace_back(l, *l);
}

void TModGlyphs::Init(double DPIScale) {
    ScaleImageLists(DPIScale);
}

void TModGlyphs::ScaleImageLists(double Scale) {
    for (auto& [list, base] : FBase) {
        *list = base;
        ScaleImageList(*list, Scale, true);
    }
    FScale = Scale;
}

void TModGlyphs::ChangeColor(TImageCollection&, QColor) {}

} // namespace lw
