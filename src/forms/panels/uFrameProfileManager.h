#pragma once
// The preset frame every tool panel embeds: a caption, the preset combo box (with thumbnails or a
// neutral icon), a Save button when presets are not saved automatically, an optional on/off switch,
// the options menu (Add, Rename, Delete, Move Up/Down, Whole Set: Load.../Save.../Factory Reset) and
// the quick-access list (click, Enter and paging keys, Insert/Delete, drag to reorder, in-place
// rename, long-press drag mode for touch). The presets themselves live in a TProfileManager; the
// frame shows it and hands the user's commands to it.
#include "uProfileManager.h"
#include "uProfileSets.h"

#include <QIcon>
#include <QListWidget>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace lw {

class TFrameProfileManager;

// The quick-access list: presets by name, choosing and reordering with mouse, keys and touch.
class TQuickAccessList : public QListWidget {
    Q_OBJECT
public:
    explicit TQuickAccessList(TFrameProfileManager& frame);
    bool TouchDragDrop() const { return FTouchDragDrop; }
    void SetTouchDragDrop(bool on);
    bool JustMovedNode() const { return FJustMovedNode; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    TFrameProfileManager& FFrame;
    int FPressRow = -1;
    QPoint FPressPos;
    bool FDragging = false;
    bool FJustMovedNode = false;
    bool FTouchDragDrop = false;
};

class TFrameProfileManager : public QWidget, public TProfileManagerView {
    Q_OBJECT
public:
    static constexpr int kNodeHeight = 22;

    TFrameProfileManager(TProfileManager& manager, QWidget* parent = nullptr);
    ~TFrameProfileManager() override;

    TProfileManager& Manager() { return FManager; }

    void SetCaption(const QString& caption);
    // The caption and the bar's hint from untranslated texts, translated again with the language
    // (hint may be null: no hint).
    void SetCaptionTexts(const char* caption, const char* hint);
    void SetShowCaption(bool show);
    void SetUseSwitch(bool use);
    bool SwitchIsOn() const;
    void SetSwitchIsOn(bool on);
    void SetAutoSaveProfile(bool on); // the Save button shows exactly when off
    void SetQuickAccessEnabled(bool on);
    bool QuickAccessEnabled() const { return FQuickAccessEnabled; }
    void SetQuickAccessRowCount(int rows);
    int QuickAccessRowCount() const { return FQuickAccessRowCount; }
    int QuickAccessRowCountLastValue = 3;
    void RestoreQuickAccessRow(int defaultCount, bool useDefault);
    // The height of one quick-access row (kNodeHeight unless a panel asks for another) and the
    // size its thumbnails are shown at (empty: the list's own).
    void SetNodeHeight(int height, QSize iconSize = {});
    int NodeHeight() const { return FNodeHeight; }
    // One icon per preset (index = preset index); empty: the neutral icon.
    void SetThumbnailImageList(std::vector<QIcon> icons);
    bool UseDefaultImageList() const { return FThumbnails.empty(); }
    bool QucikAccessTouchDragDrop() const { return VSTQuickAccess->TouchDragDrop(); }
    void UpdateMenuStates();
    void UpdateTranslation();
    // Shows whether the panel's values differ from the selected preset (the combo box in italics,
    // the Revert button and menu item); the frame checks by itself while it shows.
    void RefreshModified();
    bool ShowsModified() const { return FShowsModified; }

    // A node was chosen (a click, Enter or a paging key), or Insert / Delete pressed.
    void SelectLoadingViaVST(int row);
    // Moves the node at `from` to insertion position `insertPos` (0 .. count) and rearranges the
    // presets to match; nothing when the order stays.
    void MoveNode(int from, int insertPos);

    std::function<void()> OnSwitchChange;
    std::function<void()> OnQuickAccessEditing, OnQuickAccessEdited, OnQuickAccessEditCancelled;

    // Parts, by their usual names.
    QWidget* Panel_Top = nullptr;
    QLabel* Label_Caption = nullptr;
    QComboBox* CBProfile = nullptr;
    QPushButton* BtnSave = nullptr;
    QToolButton* BtnRevert = nullptr;
    QCheckBox* scGPSwitch = nullptr;
    QToolButton* FrOptionButton = nullptr;
    QMenu* PopMenuProfile = nullptr;
    QAction *AddNewProfile1 = nullptr, *Rename1 = nullptr, *DeleteCurrentProfile1 = nullptr,
            *Revert1 = nullptr, *N1 = nullptr, *ItemUp1 = nullptr, *ItemDown1 = nullptr, *N2 = nullptr,
            *WholeSet1 = nullptr, *Import1 = nullptr, *Export1 = nullptr, *N3 = nullptr,
            *FactoryReset1 = nullptr;
    TQuickAccessList* VSTQuickAccess = nullptr;

    // TProfileManagerView
    void ProfileListChanged() override;
    void ProfileSelectionShown(int index) override;
    void ProfileApplied(int index) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    friend class TQuickAccessList;
    QIcon ItemIcon(int index) const;
    void RebuildItems();
    void ShowHint();
    void ApplySwitch();
    void Guarded(const std::function<void()>& fn); // errors of a user's command become a box
    void ItemEdited(QListWidgetItem* item);

    TProfileManager& FManager;
    std::vector<QIcon> FThumbnails;
    QIcon FNeutralIcon;
    bool FQuickAccessEnabled = true;
    int FQuickAccessRowCount = 3;
    int FNodeHeight = kNodeHeight;
    bool FUseSwitch = false;
    bool FRebuilding = false;
    bool FResizing = false;
    bool FShowsModified = false;
    const char* FCaptionText = nullptr; // untranslated, when SetCaptionTexts set them
    const char* FHintText = nullptr;
    QTimer* FModifiedTimer = nullptr;
};

// One frame per bound preset kind, stacked in the host (the settings window until the panels embed
// their own): captioned with the kind, with its quick-access list where the kind has one. A kind its
// panel restores (the marbling palettes) has its frame there instead.
std::vector<TFrameProfileManager*> BuildProfileFrames(QWidget& host, TProfileSets& sets);

} // namespace lw
