/*
 * Answers Qt's accessibility queries for the layer tree with a flat list of rows in place of the
 * tree's cells. The factory recognises the tree by its object name and parent, and builds a list
 * interface that makes and registers row interfaces as they are asked for. A row keeps a guarded
 * pointer to the panel and its own index, and reads name, opacity and visibility from the host's
 * callbacks at the moment of the query. Row actions go back through the panel's RowClicked, with
 * FFromInternal cleared first so that they count as the user's.
 */
#include "uLayerRowsAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "uFactoryNames.h"
#include "uThumbLayers.h"
#include "uTranslate.h"

namespace lw {

namespace {

// Both the object name and the parent's type must match. For other objects the result is null,
// LayerListFactory then declines, and Qt goes on to its other factories.
TThumbLayers* OwnerOf(QObject* Tree) {
    return Tree && Tree->objectName() == "VDT" ? qobject_cast<TThumbLayers*>(Tree->parent()) : nullptr;
}

QString ToggleAction() {
    return QString::fromUtf8(_("Show or hide the layer"));
}

QString PropertiesAction() {
    return QString::fromUtf8(_("Layer Properties..."));
}

// A row stands for a position, not for a particular layer: after a reorder the same object speaks
// for whichever layer now sits at FRow.
class TLayerRowAccessible : public QAccessibleInterface,
                            public QAccessibleValueInterface,
                            public QAccessibleActionInterface {
public:
    TLayerRowAccessible(TThumbLayers* Owner, int Row) : F(Owner), FRow(Row) {}

    // Rows can be removed while a reader still holds this interface. It then reports itself
    // invalid, and becomes valid again if the list grows back past FRow.
    bool isValid() const override { return F && FRow < F->RowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return F ? F->VDT()->window()->windowHandle() : nullptr; }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return F ? QAccessible::queryAccessibleInterface(F->VDT()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        TThumbLayersHost& h = F->Host();
        switch (t) {
        case QAccessible::Name: {
            // As the row shows it: a factory name in the interface language, the user's own as typed.
            const std::string name = ShownName(h.LayerName ? h.LayerName(FRow) : std::string());
            // A layer without a name is called by its position counted from one, so row 0 reads as
            // "Layer 1".
            return name.empty() ? QString::asprintf(_("Layer %d"), FRow + 1) : QString::fromStdString(name);
        }
        case QAccessible::Value:
            // Rounded to a whole percentage: an opacity of 0.456 reads as 46%.
            return QString::asprintf("%d%%", static_cast<int>(std::lround(Alpha() * 100)));
        case QAccessible::Description:
            return QString::fromUtf8(Visible() ? _("Shown") : _("Hidden"));
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        QTreeWidget* t = F->VDT();
        // visualItemRect answers in viewport coordinates, so the viewport does the mapping to the
        // screen, not the tree around it.
        const QRect r = t->visualItemRect(t->topLevelItem(FRow));
        return QRect(t->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        QTreeWidget* t = F->VDT();
        s.focusable = true;
        s.selectable = true;
        s.checkable = true;
        s.checked = Visible();
        QTreeWidgetItem* it = t->topLevelItem(FRow);
        s.selected = it && it->isSelected();
        // The tree widget holds the keyboard focus for its rows, so a row counts as focused when
        // it is selected and the tree has the focus.
        s.focused = s.selected && t->hasFocus();
        if (!t->isVisible()) {
            s.invisible = true;
            s.offscreen = true;
        } else if (!t->viewport()->rect().intersects(t->visualItemRect(it))) {
            s.offscreen = true;
        }
        return s;
    }
    // The result travels as a void pointer, so each cast has to name the exact base the caller
    // will cast back to; with three bases their addresses differ.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QVariant currentValue() const override { return Alpha(); }
    // Text that is no number, infinities and NaN are refused before the clamp, since std::clamp
    // would let NaN through. A finite value is brought into range: 1.7 is stored as 1.0.
    void setCurrentValue(const QVariant& V) override {
        bool ok = false;
        const double v = V.toDouble(&ok);
        if (!isValid() || !ok || !std::isfinite(v) || !F->Host().SetLayerAlpha) return;
        F->Host().SetLayerAlpha(FRow, static_cast<float>(std::clamp(v, 0.0, 1.0)));
        F->VDT()->viewport()->update();
    }
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.01; }

    // The eye's click, the thumbnail's click (the layer becomes the active one) and its double click.
    QStringList actionNames() const override {
        return {ToggleAction(), pressAction(), PropertiesAction(), setFocusAction()};
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& Name) override {
        if (!isValid()) return;
        if (Name == ToggleAction()) {
            // What a click on the row's eye does: the row becomes the active layer and its eye flips.
            F->FFromInternal = false;
            F->RowClicked(FRow, 0);
        } else if (Name == pressAction()) {
            F->FFromInternal = false;
            F->RowClicked(FRow, 1);
        } else if (Name == PropertiesAction()) {
            // The dialog is modal: it opens once the reader's call has returned.
            QMetaObject::invokeMethod(
                F.data(), [o = F, row = FRow] { if (o) o->EditLayerProperties(row, false); },
                Qt::QueuedConnection);
        } else if (Name == setFocusAction()) {
            // The current row is set first, so that focus arrives on it. RowClicked is not called,
            // so this step does not itself ask the host for another active layer.
            F->VDT()->setCurrentItem(F->VDT()->topLevelItem(FRow));
            F->VDT()->setFocus(Qt::OtherFocusReason);
        }
    }

private:
    // A host without the callback gives fully opaque here, and shown in Visible.
    float Alpha() const { return F->Host().LayerAlpha ? F->Host().LayerAlpha(FRow) : 1.0f; }
    bool Visible() const { return F->Host().LayerVisible ? F->Host().LayerVisible(FRow) : true; }

    QPointer<TThumbLayers> F;
    int FRow;
};

// The list: one child a row, kept for the list's lifetime.
class TLayerListAccessible : public QAccessibleWidget {
public:
    TLayerListAccessible(QTreeWidget* W, TThumbLayers* Owner)
        : QAccessibleWidget(W, QAccessible::List), F(Owner) {}
    // Registering handed the row interfaces to Qt's cache, so they are deleted by their ids rather
    // than by pointer.
    ~TLayerListAccessible() override {
        for (QAccessible::Id id : FRows)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return F ? F->RowCount() : 0; }
    // Fills the gaps up to I, so that a position in FRows equals the row number: a first request
    // for child 3 creates rows 0 to 3. Later requests return the same objects.
    QAccessibleInterface* child(int I) const override {
        if (!F || I < 0 || I >= F->RowCount()) return nullptr;
        while (static_cast<int>(FRows.size()) <= I) {
            auto* row = new TLayerRowAccessible(F, static_cast<int>(FRows.size()));
            FRows.push_back(QAccessible::registerAccessibleInterface(row));
        }
        return QAccessible::accessibleInterface(FRows[static_cast<size_t>(I)]);
    }
    // Entries past the present row count stay registered but are not looked at, so the interface
    // of a removed row gives -1.
    int indexOfChild(const QAccessibleInterface* C) const override {
        for (size_t i = 0; i < FRows.size() && static_cast<int>(i) < childCount(); ++i)
            if (QAccessible::accessibleInterface(FRows[i]) == C) return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int X, int Y) const override {
        auto* t = static_cast<QTreeWidget*>(widget());
        // The reader passes screen coordinates, while itemAt expects viewport ones.
        QTreeWidgetItem* it = t->itemAt(t->viewport()->mapFromGlobal(QPoint(X, Y)));
        return it ? child(t->indexOfTopLevelItem(it)) : nullptr;
    }

private:
    QPointer<TThumbLayers> F;
    mutable std::vector<QAccessible::Id> FRows;
};

QAccessibleInterface* LayerListFactory(const QString&, QObject* Object) {
    if (TThumbLayers* owner = OwnerOf(Object))
        if (auto* tree = qobject_cast<QTreeWidget*>(Object)) return new TLayerListAccessible(tree, owner);
    return nullptr;
}

} // namespace

void InstallLayerRowsAccessible() {
    // The initialiser of a function's static runs once, so repeated calls do not install the
    // factory again.
    static const bool installed = (QAccessible::installFactory(LayerListFactory), true);
    (void)installed;
}

} // namespace lw
