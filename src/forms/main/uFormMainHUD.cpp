// The canvas's HUD in the Qt shell: the pictures it draws with (fonts, icons, the loading swatch's
// images) made at the canvas's device-pixel ratio, the icon bar's commands (the window's actions and
// operations), and the label the screen hint writes.
#include <epoxy/gl.h>

#include "uFormMain.h"
#include "uWidgetGlyphs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <map>

#include <stdexcept>

#include "uArtworkOps.h"
#include "uGLContext.h"
#include "uGLSceneViewer.h"
#include "uHUDPictures.h"
#include "uMainWindowHUD.h"
#include "uPaintOps.h"
#include "uSCursor.h"
#include "uTouchInput.h"
#include "uTranslate.h"

namespace lw {

namespace {

// What a screen reader finds on the canvas: the icon bar's icons as buttons (name: the icon's
// label; disabled while the icon is; the press action runs the icon's command).
TMainHUD* HUDOf(QWidget* canvas) {
    // The window is looked up at each call, so a canvas placed in another kind of window, or a
    // window without a HUD, gives null. Callers have to check for it.
    auto* form = qobject_cast<TFormMain*>(canvas->window());
    return form ? form->Logic().HUD.get() : nullptr;
}

// One icon of the HUD as a node of the accessibility tree. It keeps the icon's index, not a
// pointer, and finds the icon again at each query, so a changed icon list cannot leave it holding
// a dead icon.
class THUDIconAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    THUDIconAccessible(QWidget* canvas, QAccessibleInterface* parent, int index)
        : FCanvas(canvas), FParent(parent), FIndex(index) {}
    // Null once the canvas is gone, while there is no HUD, or when the list has become shorter
    // than the index. The methods below turn that null into an empty or disabled answer.
    THUDIcon* Icon() const {
        TMainHUD* h = FCanvas ? HUDOf(FCanvas) : nullptr;
        return h && FIndex < h->Icons.Count() ? &h->Icons.Icon(FIndex) : nullptr;
    }
    bool isValid() const override { return FCanvas && Icon(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FCanvas ? FCanvas->window()->windowHandle() : nullptr; }
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return FParent; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        THUDIcon* i = Icon();
        if (!i) return {};
        if (t == QAccessible::Name) return QString::fromStdString(i->Text());
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Position is the icon's centre in device pixels, while screen readers want global coordinates
    // in Qt's logical pixels. With a ratio of 2, a centre x of 100 and a width of 48 give a left
    // edge of (100 - 24) / 2 = 38 and a width of 24.
    QRect rect() const override {
        THUDIcon* i = Icon();
        if (!i || !FCanvas) return {};
        const double r = FCanvas->devicePixelRatioF();
        const QRect local(static_cast<int>((i->Position.x - i->Width / 2) / r),
                          static_cast<int>((i->Position.y - i->Height / 2) / r), static_cast<int>(i->Width / r),
                          static_cast<int>(i->Height / r));
        return QRect(FCanvas->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    // An icon that can no longer be found reports itself as both disabled and invisible.
    QAccessible::State state() const override {
        QAccessible::State s;
        THUDIcon* i = Icon();
        s.disabled = !i || !i->Enabled;
        s.invisible = !i || !i->Visible;
        return s;
    }
    // Qt reaches doAction through this cast. Without it the icon would be announced as a button
    // that cannot be pressed.
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Enabled is checked again here because a client may ask for the press after the icon was
    // switched off. An icon without a command ignores it.
    void doAction(const QString& name) override {
        THUDIcon* i = Icon();
        if (name == pressAction() && i && i->Enabled && i->OnPressed) i->OnPressed(*i);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // QPointer turns null when the canvas is destroyed, which makes isValid false instead of
    // leaving a dangling pointer.
    QPointer<QWidget> FCanvas;
    // Not owned. The parent's destructor deletes this object through its registered id.
    QAccessibleInterface* FParent;
    int FIndex;
};

// Puts the HUD's icons in place of the widget's ordinary children. The child interfaces are made
// on first request and then kept by id.
class TCanvasAccessible : public QAccessibleWidget {
public:
    explicit TCanvasAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Canvas, _("Canvas")) {}
    // The icon interfaces have no QObject whose end would remove them from Qt's registry, so they
    // are deleted here by id.
    ~TCanvasAccessible() override {
        for (auto& [i, id] : FIds)
            QAccessible::deleteAccessibleInterface(id);
    }
    int Icons() const {
        TMainHUD* h = HUDOf(widget());
        return h ? h->Icons.Count() : 0;
    }
    int childCount() const override { return Icons(); }
    // Asking twice for an index returns the same interface, which indexOfChild relies on when it
    // compares pointers. Registering hands the new object to Qt's registry, and only its id is
    // kept. The const_cast is needed because this method is const while the child stores a
    // non-const parent.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= Icons()) return nullptr;
        auto it = FIds.find(index);
        if (it == FIds.end()) {
            auto* c = new THUDIconAccessible(widget(), const_cast<TCanvasAccessible*>(this), index);
            it = FIds.emplace(index, QAccessible::registerAccessibleInterface(c)).first;
        }
        return QAccessible::accessibleInterface(it->second);
    }
    // Only children already handed out by child() can match, and others give -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [i, id] : FIds)
            if (QAccessible::accessibleInterface(id) == child) return i;
        return -1;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QString::fromUtf8(_("Canvas"));
        return QAccessibleWidget::text(t);
    }

private:
    // Mutable because the const child() fills it on demand.
    mutable std::map<int, QAccessible::Id> FIds;
};

// Returning null for other objects lets Qt go on to its other factories.
QAccessibleInterface* CanvasAccessibleFactory(const QString&, QObject* object) {
    if (auto* v = qobject_cast<TGLSceneViewer*>(object)) return new TCanvasAccessible(v);
    return nullptr;
}

} // namespace

void TFormMain::CreateHUD() {
    // The static initialiser installs the factory once per process, however many times this method
    // runs. The comma expression supplies a value, since installFactory returns none.
    static const bool installed = (QAccessible::installFactory(CanvasAccessibleFactory), true);
    (void)installed;
    TMainWindow& w = *FLogic;
    if (!w.HUD) return;
    TMainHUD& hud = *w.HUD;
    // The screen hint over the canvas's top writes the shell's label.
    TScreenHintLabel l;
    // The zoom read-out's magnifier is drawn: fonts without emoji would show a box.
    FScreenHint->setTextFormat(Qt::RichText);
    l.SetText = [this](const std::string& text) {
        FScreenHint->setText(GlyphRichText(QString::fromStdString(text), FScreenHint->fontMetrics().height(),
                                           Qt::white, FScreenHint->devicePixelRatioF()));
        FScreenHint->adjustSize();
    };
    l.SetVisible = [this](bool v) {
        FScreenHint->setVisible(v);
        if (v) FScreenHint->raise();
    };
    l.Visible = [this] { return FScreenHint->isVisible(); };
    l.Width = [this] { return FScreenHint->width(); };
    l.ParentWidth = [this] { return FCanvas->width(); };
    l.Move = [this](int x, int y) { FScreenHint->move(x, y); };
    // repaint draws the label at once without running the event loop, so a hint can change during
    // a long operation without letting input in.
    l.ProcessMessages = [this] { FScreenHint->repaint(); };
    hud.ScreenHint.Init(std::move(l));

    hud.LoadResourceImage = [this](const std::string& name) {
        const QImage img = DrawHUDPicture(name, FHUDScale > 0 ? FHUDScale : 1.0);
        if (img.isNull()) throw std::runtime_error(_("no such image"));
        return ToPixels32(img);
    };

    // The icons' commands: the window's actions ("runs" the action: a disabled one does nothing).
    auto run = [this](QAction* a) -> std::function<void()> {
        // The action pointers are read now, not at the press, so the menus' actions must exist
        // before CreateHUD runs. A null one leaves the command empty.
        if (!a) return {};
        return [this, a] {
            a->trigger();
            // Made current after the action, so the code that called the command goes on in the
            // program's context whichever one the action left.
            if (FProgramContext) FProgramContext->MakeCurrent();
        };
    };
    TIconCommands c;
    c.Undo = run(Action_Undo);
    c.Redo = run(Action_Redo);
    c.Save = run(Action_Save_Artwork);
    c.Settle = run(Action_SettlePaint);
    // The brush panel adds these two actions after the icons are made: looked up at the press.
    auto runNamed = [this](const char* name) -> std::function<void()> {
        return [this, name] {
            if (QAction* a = findChild<QAction*>(name)) a->trigger();
            if (FProgramContext) FProgramContext->MakeCurrent();
        };
    };
    c.CycleEraser = runNamed("Action_Cycle_Eraser");
    c.CycleBrush = runNamed("Action_Cycle_Brush");
    c.Clear = [this] {
        // This calls the operation directly, not through an action, so nothing else makes the
        // context current beforehand.
        if (FProgramContext) FProgramContext->MakeCurrent();
        FPaintOps->ClearFromIconOrPlayback();
    };
    c.Open = [this] {
        FArtworkOps->UserLoadArtWork(false, false);
        if (FProgramContext) FProgramContext->MakeCurrent();
        // The press that opened the dialog does not stay down.
        SceneCursor.ResetDownStates();
    };
    c.ViewReset = [this] {
        if (FProgramContext) FProgramContext->MakeCurrent();
        FLogic->View.ResetViewCycle();
    };
    // Comes first because it sets FHUDScale, which LoadResourceImage draws at, and puts the icon
    // images in place before CreateIcons.
    ApplyHUDScale();
    hud.LoadTuftTextures();
    hud.LoadLogoTexture();
    hud.CreateIcons(false, c);
    // Saving is possible until a file operation says otherwise.
    auto saveEnabled = FArtworkOps->Host.SetSaveExportCopyEnabled;
    // The earlier callback, set in CreateFileActions, is kept and called first, so the menu's save
    // actions and the HUD follow the same switch. FArtworkOps must therefore exist by now.
    FArtworkOps->Host.SetSaveExportCopyEnabled = [this, saveEnabled](bool on) {
        if (saveEnabled) saveEnabled(on);
        if (FLogic->HUD) FLogic->HUD->SetSaveEnabled(on);
    };
}

// Rebuilds what depends on the device-pixel ratio: fonts, icon images and the scales of HUD and
// touch input. The context is made current before any of it is loaded.
void TFormMain::ApplyHUDScale() {
    TMainWindow& w = *FLogic;
    if (!w.HUD || !FCanvas) return;
    FHUDScale = FCanvas->devicePixelRatioF();
    const float s = static_cast<float>(FHUDScale);
    TMainHUD& hud = *w.HUD;
    if (FProgramContext) FProgramContext->MakeCurrent();
    // Fonts: 24 x scale pixels (the window font), the brush label's a little larger and bold.
    QFont font = QApplication::font();
    // With a ratio of 1.5 this is 24 * 1.5 * 0.75 = 27, and the bold label font below gets 28.8,
    // rounded to 29.
    hud.GLWinFont16.Load(MakeBitmapFont(font, static_cast<int>(std::lround(24 * s * 0.75))));
    QFont bold = font;
    bold.setBold(true);
    hud.GLBrushLabelFont.Load(MakeBitmapFont(bold, static_cast<int>(std::lround(24 * s * 0.8))));
    for (const char* name : {"IconOpen", "IconSave", "IconClear", "IconViewReset", "IconDry", "IconRedo", "IconUndo",
                             "IconEraser", "IconBrush", "IconMouseWheel", "IconDial", "HUDTarget"})
        hud.SetIconImage(name, ToPixels32(DrawHUDPicture(name, FHUDScale)));
    hud.SetDPIScale(s);
    if (w.Touch) w.Touch->SetDPIScale(s);
    // Each icon is given its own text again once the new fonts and scale are set, so that what
    // SetText works out is redone with them.
    for (int i = 0; i < hud.Icons.Count(); ++i)
        hud.Icons.Icon(i).SetText(hud.Icons.Icon(i).Text());
}

} // namespace lw
