/*
 * Shows the presets of one TProfileManager as a combo box with buttons and a menu, and optionally
 * as a quick-access list of rows below it. User input is passed to the manager, mostly through
 * Guarded, which shows a failure and rebuilds the items. The frame registers itself with the
 * manager through SetView, and ProfileListChanged, ProfileSelectionShown and ProfileApplied bring
 * both widgets back in line with the manager's state. Both widgets are filled in the manager's
 * order, so a row number is also a preset index until a node is moved. While the frame is visible,
 * a timer checks whether the panel's values differ from the selected preset. BuildProfileFrames
 * stacks one such frame per preset set in a host widget.
 */
#include "uFrameProfileManager.h"

#include "uFactoryNames.h"
#include "uPrompter.h"
#include "uTranslate.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScroller>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lw {

namespace {

// MoveNode reads this role from the rows to build the new order, so RebuildItems has to write it
// on the items it creates.
constexpr int kPresetRole = Qt::UserRole + 1; // the preset index a node stood for when it was built

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The one neutral icon for panels without thumbnails: a small rhombus.
QIcon MakeNeutralIcon() {
    QPixmap pm(16, 16);
    // A new pixmap has undefined content, so it must be cleared before the rhombus is drawn, or
    // the corners would show leftovers.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(8, 2);
    path.lineTo(14, 8);
    path.lineTo(8, 14);
    path.lineTo(2, 8);
    path.closeSubpath();
    p.fillPath(path, QColor(120, 130, 150));
    return QIcon(pm);
}

} // namespace

// ---- TQuickAccessList ----

TQuickAccessList::TQuickAccessList(TFrameProfileManager& frame) : QListWidget(&frame), FFrame(frame) {
    setObjectName("VSTQuickAccess");
    setToolTip(_("Preset Quick Access"));
    setAccessibleName(_("Preset Quick Access"));
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A single click is left out on purpose of these triggers: mouseReleaseEvent uses it to load a
    // preset.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    setDragDropMode(QAbstractItemView::NoDragDrop); // dragging is done here, within the list only
    setUniformItemSizes(true);
    // With this policy the view emits customContextMenuRequested instead of handling the menu
    // event itself. A right click raises the same request as a long press.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A long press (the context-menu request) switches touch input to dragging nodes.
    connect(this, &QWidget::customContextMenuRequested, this, [this] { SetTouchDragDrop(true); });
    // By default a finger movement scrolls the list; SetTouchDragDrop releases this gesture so
    // that the movement can drag a node instead.
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
}

// Scrolling and dragging compete for the same finger movement, so just one of them is active at a
// time. The early return keeps grabbing and ungrabbing paired when the mode does not change.
void TQuickAccessList::SetTouchDragDrop(bool on) {
    if (FTouchDragDrop == on) return;
    FTouchDragDrop = on;
    if (on)
        QScroller::ungrabGesture(viewport());
    else
        QScroller::grabGesture(viewport(), QScroller::TouchGesture);
}

void TQuickAccessList::mousePressEvent(QMouseEvent* e) {
    FJustMovedNode = false;
    FDragging = false;
    // The row is -1 for another button and for a press on empty space; the move and release
    // handlers then treat the press as neither a drag nor a click.
    FPressRow = e->button() == Qt::LeftButton ? row(itemAt(e->position().toPoint())) : -1;
    FPressPos = e->position().toPoint();
    QListWidget::mousePressEvent(e);
}

void TQuickAccessList::mouseMoveEvent(QMouseEvent* e) {
    // The list takes the keyboard focus when the pointer is over it and the program is in front.
    if (!hasFocus() && QApplication::activeWindow()) setFocus(Qt::MouseFocusReason);
    // A small tremble must not count as a drag. With a start distance of 10 pixels, a movement of
    // 6 across and 5 down (6 + 5 = 11) starts one, while 5 and 4 does not.
    if (FPressRow >= 0 && (e->buttons() & Qt::LeftButton) &&
        (e->position().toPoint() - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // The flag stays set until the release, even if the pointer returns to where it was
        // pressed. The base class does not see this move, so it cannot change the selection during
        // the drag.
        FDragging = true;
        return;
    }
    QListWidget::mouseMoveEvent(e);
}

void TQuickAccessList::mouseReleaseEvent(QMouseEvent* e) {
    // The press state is copied and cleared before anything else runs, so that the early return
    // below leaves no half-finished drag behind.
    const int from = FPressRow;
    const bool dragged = FDragging;
    FPressRow = -1;
    FDragging = false;
    QListWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || from < 0) return;
    const QPoint pos = e->position().toPoint();
    if (dragged) {
        QListWidgetItem* target = itemAt(pos);
        // Insert positions are the gaps between rows, 0 to count(). A release over no item keeps
        // this value and puts the node at the end.
        int insertPos = count();
        if (target) {
            const int t = row(target);
            // The upper half of a row means before it, the lower half after it. If row 2 covers y
            // 40 to 59, its centre is 49: a release at 45 gives position 2, one at 55 gives 3.
            insertPos = pos.y() < visualItemRect(target).center().y() ? t : t + 1;
        }
        FFrame.MoveNode(from, insertPos);
        FJustMovedNode = true;
    } else if (row(itemAt(pos)) == from) {
        // A click counts only when press and release hit the same row; sliding onto a neighbour
        // without reaching the drag distance loads nothing.
        FFrame.SelectLoadingViaVST(from);
    }
    // The press moved the list's own focus: it shows the preset that is selected again.
    FFrame.ProfileSelectionShown(FFrame.FManager.CurrentProfile());
}

// Handled keys return without calling the base class, so the event stays accepted and does not
// travel on to a parent, where Enter could press a dialog's default button. While a name is being
// edited, the keys go to the base class.
void TQuickAccessList::keyPressEvent(QKeyEvent* e) {
    if (currentRow() >= 0 && state() != QAbstractItemView::EditingState) {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            FFrame.SelectLoadingViaVST(currentRow());
            return;
        case Qt::Key_Insert:
            FFrame.Guarded([this] { FFrame.FManager.AskAndAddProfile(); });
            return;
        case Qt::Key_Delete:
            FFrame.Guarded([this] { FFrame.FManager.AskAndDeleteCurrentProfile(); });
            return;
        default:
            break;
        }
    }
    QListWidget::keyPressEvent(e);
}

// Navigation keys load the preset on release, not on press, and auto-repeat releases are skipped.
// Holding Down from row 0 to row 5 therefore loads only row 5 instead of the five presets passed
// on the way.
void TQuickAccessList::keyReleaseEvent(QKeyEvent* e) {
    QListWidget::keyReleaseEvent(e);
    if (e->isAutoRepeat() || currentRow() < 0 || state() == QAbstractItemView::EditingState) return;
    switch (e->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        FFrame.SelectLoadingViaVST(currentRow());
        break;
    default:
        break;
    }
}

// Leaving the list ends the drag mode that a long press began, so the next touch scrolls again.
void TQuickAccessList::leaveEvent(QEvent* e) {
    SetTouchDragDrop(false);
    QListWidget::leaveEvent(e);
}

// The base view calls this for many mouse and key events that open no editor, so its result
// decides whether editing began. An edit started from code arrives with NoEditTriggers and raises
// no event.
bool TQuickAccessList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool started = QListWidget::edit(index, trigger, event);
    if (started && trigger != QAbstractItemView::NoEditTriggers && FFrame.OnQuickAccessEditing)
        FFrame.OnQuickAccessEditing();
    return started;
}

// ---- TFrameProfileManager ----

TFrameProfileManager::TFrameProfileManager(TProfileManager& manager, QWidget* parent)
    : QWidget(parent), FManager(manager), FNeutralIcon(MakeNeutralIcon()) {
    setObjectName("FrameProfileManager");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_Top = new QWidget(this);
    Panel_Top->setObjectName("Panel_Top");
    auto* top = new QHBoxLayout(Panel_Top);
    top->setContentsMargins(2, 2, 2, 2);
    Label_Caption = new QLabel(_("Profile"), Panel_Top);
    Label_Caption->setObjectName("Label_Caption");
    CBProfile = new QComboBox(Panel_Top);
    CBProfile->setObjectName("CBProfile");
    CBProfile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Neither a long preset name nor a long caption widens the panel: the box takes the room there is
    // (four characters at least), its list shows the whole names.
    CBProfile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CBProfile->setMinimumContentsLength(4);
    // eventFilter watches the box for focus, to store the panel's values before another preset can
    // be picked.
    CBProfile->installEventFilter(this);
    Label_Caption->setBuddy(CBProfile);
    BtnSave = new QPushButton(_("Save"), Panel_Top);
    BtnSave->setObjectName("BtnSave");
    BtnSave->setToolTip(_("Save"));
    scGPSwitch = new QCheckBox(Panel_Top);
    scGPSwitch->setObjectName("scGPSwitch");
    // Set before the toggled signal is connected below, so no switch event is raised during
    // construction.
    scGPSwitch->setChecked(true);
    scGPSwitch->setAccessibleName(_("Use presets"));
    FrOptionButton = new QToolButton(Panel_Top);
    FrOptionButton->setObjectName("FrOptionButton");
    FrOptionButton->setText(QString::fromUtf8("\u2630"));
    FrOptionButton->setToolTip(_("Options"));
    FrOptionButton->setPopupMode(QToolButton::InstantPopup);
    // Shown while the panel's values differ from the selected preset: puts the stored ones back. A
    // glyph, so that the preset's name keeps its room in the narrow panel.
    BtnRevert = new QToolButton(Panel_Top);
    BtnRevert->setObjectName("BtnRevert");
    BtnRevert->setText(QString::fromUtf8("\u21BA"));
    BtnRevert->setToolTip(_("The preset is modified: put back its stored values"));
    BtnRevert->setAccessibleName(_("Revert"));
    BtnRevert->setVisible(false);
    top->addWidget(Label_Caption);
    top->addWidget(CBProfile, 1);
    top->addWidget(BtnRevert);
    top->addWidget(BtnSave);
    top->addWidget(scGPSwitch);
    top->addWidget(FrOptionButton);
    layout->addWidget(Panel_Top);

    PopMenuProfile = new QMenu(this);
    PopMenuProfile->setObjectName("PopMenuProfile");
    AddNewProfile1 = PopMenuProfile->addAction(_("Add"));
    Rename1 = PopMenuProfile->addAction(_("Rename"));
    DeleteCurrentProfile1 = PopMenuProfile->addAction(_("Delete"));
    Revert1 = PopMenuProfile->addAction(_("Revert"));
    Revert1->setObjectName("Revert1");
    N1 = PopMenuProfile->addSeparator();
    ItemUp1 = PopMenuProfile->addAction(_("Move Up"));
    ItemDown1 = PopMenuProfile->addAction(_("Move Down"));
    N2 = PopMenuProfile->addSeparator();
    QMenu* wholeSet = PopMenuProfile->addMenu(_("Whole Set"));
    WholeSet1 = wholeSet->menuAction();
    Import1 = wholeSet->addAction(_("Load..."));
    Export1 = wholeSet->addAction(_("Save..."));
    N3 = wholeSet->addSeparator();
    FactoryReset1 = wholeSet->addAction(_("Factory Reset"));
    FrOptionButton->setMenu(PopMenuProfile);
    // The states are computed just before the menu opens, so they need not be kept current while
    // it is closed.
    connect(PopMenuProfile, &QMenu::aboutToShow, this, [this] { UpdateMenuStates(); });
    connect(AddNewProfile1, &QAction::triggered, this,
            [this] { Guarded([this] { FManager.AskAndAddProfile(); }); });
    connect(Rename1, &QAction::triggered, this,
            [this] { Guarded([this] { FManager.AskAndRenameProfile(); }); });
    connect(DeleteCurrentProfile1, &QAction::triggered, this,
            [this] { Guarded([this] { FManager.AskAndDeleteCurrentProfile(); }); });
    // The menu item and the button share this action. RefreshModified runs at once, so that the
    // modified mark does not linger until the next timer tick.
    auto revert = [this] {
        Guarded([this] { FManager.RevertProfile(); });
        RefreshModified();
    };
    connect(Revert1, &QAction::triggered, this, revert);
    connect(BtnRevert, &QToolButton::clicked, this, revert);
    connect(ItemUp1, &QAction::triggered, this, [this] { Guarded([this] { FManager.MoveCurentItemUp(); }); });
    connect(ItemDown1, &QAction::triggered, this,
            [this] { Guarded([this] { FManager.MoveCurentItemDown(); }); });
    connect(Import1, &QAction::triggered, this, [this] { Guarded([this] { FManager.ImportWholeSet(); }); });
    connect(Export1, &QAction::triggered, this, [this] { Guarded([this] { FManager.ExportWholeSet(); }); });
    connect(FactoryReset1, &QAction::triggered, this,
            [this] { Guarded([this] { FManager.RestoreFactoryDefault(true); }); });

    VSTQuickAccess = new TQuickAccessList(*this);
    layout->addWidget(VSTQuickAccess, 1);
    connect(VSTQuickAccess, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { ItemEdited(item); });
    // The delegate closes the editor with RevertModelCache when the user presses Escape. Other
    // ways of closing, such as Enter or a loss of focus, count as a finished edit, even if the
    // text is unchanged.
    connect(VSTQuickAccess->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::RevertModelCache) {
                    if (OnQuickAccessEditCancelled) OnQuickAccessEditCancelled();
                } else if (OnQuickAccessEdited) {
                    OnQuickAccessEdited();
                }
            });

    // The activated signal comes only from the user's choice, not from setCurrentIndex, so showing
    // a selection from code does not load the preset again.
    connect(CBProfile, &QComboBox::activated, this,
            [this](int index) { Guarded([this, index] { FManager.SelectCurrentProfile(index); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (FManager.PressSaveButton())
                QToolTip::showText(CBProfile->mapToGlobal(QPoint(0, CBProfile->height())), _("Saved!"),
                                   CBProfile, QRect(), 3000);
        });
    });
    // Unlike activated, toggled also fires for changes from code, so SetSwitchIsOn raises
    // OnSwitchChange too when it changes the state.
    connect(scGPSwitch, &QCheckBox::toggled, this, [this] {
        ApplySwitch();
        if (OnSwitchChange) OnSwitchChange();
    });

    FModifiedTimer = new QTimer(this);
    // The modified state is polled. The timer is only set up here; showEvent starts it and
    // hideEvent stops it.
    FModifiedTimer->setInterval(400);
    connect(FModifiedTimer, &QTimer::timeout, this, [this] { RefreshModified(); });

    // Writes the manager's own value back to it; the effect wanted here is the visibility of the
    // Save button.
    SetAutoSaveProfile(FManager.AutoSaveProfile);
    SetUseSwitch(false);
    // The view is registered once the widgets exist, because the view methods use them without
    // null checks. The items must be built before the selection is shown, since the selection is
    // an index into them.
    FManager.SetView(this);
    RebuildItems();
    ProfileSelectionShown(FManager.CurrentProfile());
    SetQuickAccessRowCount(FQuickAccessRowCount);
    UpdateMenuStates();
}

TFrameProfileManager::~TFrameProfileManager() {
    // Leaves the manager no pointer to a destroyed frame. The manager is held by reference and
    // must therefore outlive the frame.
    FManager.SetView(nullptr);
}

// Runs a manager action from a Qt handler, where an exception must not escape into the event loop.
// After a failure the items are rebuilt from the manager, so the widgets do not keep showing a
// change that was not made. Exceptions not derived from std::exception pass through.
void TFrameProfileManager::Guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        ShowErrorBox("Lumiwash", e.what());
        RebuildItems();
    }
}

void TFrameProfileManager::SetCaption(const QString& caption) {
    Label_Caption->setText(caption);
}

// Keeps the pointers, not copies, so that UpdateTranslation can translate the texts again; the
// strings must live as long as the frame. A null caption leaves the label as it is, while a null
// hint clears the tool tip.
void TFrameProfileManager::SetCaptionTexts(const char* caption, const char* hint) {
    FCaptionText = caption;
    FHintText = hint;
    if (FCaptionText) SetCaption(QString::fromUtf8(_(FCaptionText)));
    setToolTip(FHintText ? QString::fromUtf8(_(FHintText)) : QString());
}

void TFrameProfileManager::SetShowCaption(bool show) {
    Label_Caption->setVisible(show);
}

void TFrameProfileManager::SetUseSwitch(bool use) {
    FUseSwitch = use;
    scGPSwitch->setVisible(use);
    ApplySwitch();
}

bool TFrameProfileManager::SwitchIsOn() const {
    return scGPSwitch->isChecked();
}

void TFrameProfileManager::SetSwitchIsOn(bool on) {
    scGPSwitch->setChecked(on);
}

void TFrameProfileManager::ApplySwitch() {
    // Without a switch the frame counts as on, whatever the hidden check box says. The switch
    // itself is not in the list below, or it could not be turned on again; the revert button is
    // handled by RefreshModified.
    const bool on = !FUseSwitch || scGPSwitch->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label_Caption), static_cast<QWidget*>(CBProfile),
                       static_cast<QWidget*>(BtnSave), static_cast<QWidget*>(FrOptionButton),
                       static_cast<QWidget*>(VSTQuickAccess)})
        w->setEnabled(on);
}

// The setting lives in the manager, and this frame only mirrors it: with automatic saving the Save
// button is hidden.
void TFrameProfileManager::SetAutoSaveProfile(bool on) {
    FManager.AutoSaveProfile = on;
    BtnSave->setVisible(!on);
}

void TFrameProfileManager::SetQuickAccessEnabled(bool on) {
    FQuickAccessEnabled = on;
    VSTQuickAccess->setVisible(on);
    // RebuildItems fills the list only while quick access is enabled, so the rows have to be made
    // when it is turned on.
    if (on) RebuildItems();
    SetQuickAccessRowCount(FQuickAccessRowCount);
}

void TFrameProfileManager::SetQuickAccessRowCount(int rows) {
    FQuickAccessRowCount = std::max(0, rows);
    // Makes resizeEvent ignore resizes that arrive while the two heights are being set; it would
    // otherwise derive a row count from a half-finished layout.
    FResizing = true;
    const int topH = Panel_Top->sizeHint().height();
    // Five rows of 24 pixels with a frame width of 1 give 5 * 24 + 2 * 1 = 122. With quick access
    // off the list takes no height and the frame shrinks to its top panel.
    const int listH =
        FQuickAccessEnabled ? FQuickAccessRowCount * FNodeHeight + 2 * VSTQuickAccess->frameWidth() : 0;
    VSTQuickAccess->setFixedHeight(listH);
    setFixedHeight(topH + listH);
    FResizing = false;
}

void TFrameProfileManager::SetNodeHeight(int height, QSize iconSize) {
    // At least 1, because resizeEvent divides by this height.
    FNodeHeight = std::max(1, height);
    if (iconSize.isValid()) VSTQuickAccess->setIconSize(iconSize);
    // The rows carry their height as a size hint, so they must be rebuilt before the list's height
    // is recomputed.
    RebuildItems();
    SetQuickAccessRowCount(FQuickAccessRowCount);
}

void TFrameProfileManager::RestoreQuickAccessRow(int defaultCount, bool useDefault) {
    SetQuickAccessRowCount(useDefault ? defaultCount : QuickAccessRowCountLastValue);
}

void TFrameProfileManager::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (FResizing || !FQuickAccessEnabled || FManager.Updating()) return;
    const int topH = Panel_Top->sizeHint().height();
    // The nearest whole number of rows. A top panel of 30 in a height of 152 leaves 122, and 122 /
    // 24 = 5.08 gives 5: the list's thin frame, which is not subtracted, is lost in the rounding.
    const int rows = static_cast<int>(std::lround(static_cast<double>(height() - topH) / FNodeHeight));
    // Only the count is stored and no height is set, so a resize does not trigger another one. A
    // height well below the top panel gives a negative count, which is dropped.
    if (rows != FQuickAccessRowCount && rows >= 0) FQuickAccessRowCount = rows;
}

void TFrameProfileManager::SetThumbnailImageList(std::vector<QIcon> icons) {
    FThumbnails = std::move(icons);
    // The thumbnails show at their own size (the panels' strips are wider than tall), no taller
    // than a quick-access row; without them the neutral icon keeps the style's square.
    QSize size;
    // The first icon that reports a size decides for the whole set, since both widgets have one
    // icon size for their items.
    for (const QIcon& icon : FThumbnails)
        if (!icon.availableSizes().isEmpty()) {
            size = icon.availableSizes().first();
            break;
        }
    const int tallest = kNodeHeight - 2;
    // Keeps the proportions. With a limit of 22, an icon of 96 x 48 becomes 96 * 22 / 48 = 44
    // wide; multiplying first matters, as 22 / 48 alone is 0 in integers. The width stays at least
    // 1 for very narrow icons.
    if (size.height() > tallest) size = QSize(std::max(1, size.width() * tallest / size.height()), tallest);
    if (!size.isValid() || size.isEmpty()) {
        const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        size = QSize(side, side);
    }
    CBProfile->setIconSize(size);
    VSTQuickAccess->setIconSize(size);
    RebuildItems();
}

QIcon TFrameProfileManager::ItemIcon(int index) const {
    // The manager's image index is not assumed to fit the thumbnails: a negative one, or one past
    // the end, gets the neutral icon.
    const int image = FManager.ItemImageIndex(index);
    if (!FThumbnails.empty() && image >= 0 && image < static_cast<int>(FThumbnails.size()))
        return FThumbnails[image];
    return FNeutralIcon;
}

// Fills both widgets anew from the manager. This deletes the list's items, so no QListWidgetItem
// pointer may be kept across a call. FRebuilding makes ItemEdited ignore changes made here.
void TFrameProfileManager::RebuildItems() {
    FRebuilding = true;
    {
        const QSignalBlocker block(CBProfile);
        CBProfile->clear();
        const auto& names = FManager.ProfileNames();
        for (int i = 0; i < static_cast<int>(names.size()); ++i)
            CBProfile->addItem(ItemIcon(i), Q(ShownName(names[i])));
        // Adding the first item to an empty combo box selects it by itself, so this is needed even
        // when there is no current preset: -1 clears the choice again.
        CBProfile->setCurrentIndex(FManager.CurrentProfile());
    }
    {
        const QSignalBlocker block(VSTQuickAccess);
        VSTQuickAccess->clear();
        if (FQuickAccessEnabled) {
            const auto& names = FManager.ProfileNames();
            for (int i = 0; i < static_cast<int>(names.size()); ++i) {
                auto* item = new QListWidgetItem(ItemIcon(i), Q(ShownName(names[i])));
                item->setData(kPresetRole, i);
                // List items are not editable by default; without this flag the edit key and the
                // double click would open no editor.
                item->setFlags(item->flags() | Qt::ItemIsEditable);
                // Must be the same height that SetQuickAccessRowCount multiplies by, or the list
                // would not show whole rows.
                item->setSizeHint(QSize(0, FNodeHeight));
                VSTQuickAccess->addItem(item);
            }
            if (FManager.CurrentProfile() >= 0) VSTQuickAccess->setCurrentRow(FManager.CurrentProfile());
        }
    }
    FRebuilding = false;
    ShowHint();
}

void TFrameProfileManager::ShowHint() {
    QString hint = Q(FManager.ComposeHint());
    hint.replace('\r', '\n');
    // Reads the flag that RefreshModified keeps, so that method sets it before calling here.
    if (FShowsModified)
        hint += QStringLiteral("\n") +
                QString::fromUtf8(_("Modified: the changes go into the preset when you switch presets"));
    CBProfile->setToolTip(hint);
}

void TFrameProfileManager::UpdateTranslation() {
    // A caption given through SetCaption is not stored, so the text from SetCaptionTexts replaces
    // it here.
    if (FCaptionText) SetCaptionTexts(FCaptionText, FHintText);
    ShowHint();
}

void TFrameProfileManager::RefreshModified() {
    bool modified = false;
    try {
        modified = FManager.CurrentProfileModified();
    } catch (const std::exception&) {
        // The timer calls this every 400 ms, so an error box here would come back again and again.
        // A failed comparison counts as not modified.
        modified = false;
    }
    Revert1->setEnabled(modified);
    const bool on = !FUseSwitch || scGPSwitch->isChecked();
    // Updated before the early return below, because the switch may have been turned while the
    // modified state stayed the same.
    BtnRevert->setVisible(modified && on);
    // Most ticks end here, without setting the font and composing the hint again.
    if (modified == FShowsModified) return;
    FShowsModified = modified;
    QFont f = CBProfile->font();
    f.setItalic(modified);
    CBProfile->setFont(f);
    CBProfile->setAccessibleDescription(modified ? _("Modified") : QString());
    ShowHint();
}

void TFrameProfileManager::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Refreshes at once, since the values may have changed while the frame was hidden and the
    // timer stood still.
    RefreshModified();
    FModifiedTimer->start();
}

void TFrameProfileManager::hideEvent(QHideEvent* e) {
    FModifiedTimer->stop();
    QWidget::hideEvent(e);
}

void TFrameProfileManager::UpdateMenuStates() {
    RefreshModified();
    const TProfileMenuStates s = FManager.MenuStates();
    Rename1->setEnabled(s.Rename);
    DeleteCurrentProfile1->setEnabled(s.Delete);
    ItemUp1->setEnabled(s.MoveUp);
    ItemDown1->setEnabled(s.MoveDown);
    FactoryReset1->setVisible(s.FactoryReset);
    N1->setVisible(s.FactoryReset);
}

void TFrameProfileManager::ProfileListChanged() {
    RebuildItems();
    UpdateMenuStates();
}

void TFrameProfileManager::ProfileSelectionShown(int index) {
    {
        const QSignalBlocker block(CBProfile);
        CBProfile->setCurrentIndex(index);
    }
    // An index that is no row, such as -1, leaves the list untouched. So does a row that is
    // already current.
    if (FQuickAccessEnabled && index >= 0 && index < VSTQuickAccess->count() &&
        VSTQuickAccess->currentRow() != index) {
        const QSignalBlocker block(VSTQuickAccess);
        VSTQuickAccess->setCurrentRow(index);
    }
    UpdateMenuStates();
    ShowHint();
}

void TFrameProfileManager::ProfileApplied(int index) {
    ProfileSelectionShown(index);
}

void TFrameProfileManager::SelectLoadingViaVST(int row) {
    Guarded([this, row] { FManager.SelectLoadingViaList(row); });
}

// The list is not changed here: the new order goes to the manager as a list of old preset indices.
// Moving row 0 to gap 3 of four presets turns 0 1 2 3 into 1 2 0 3.
void TFrameProfileManager::MoveNode(int from, int insertPos) {
    const int n = VSTQuickAccess->count();
    if (from < 0 || from >= n || insertPos < 0 || insertPos > n) return;
    if (insertPos == from || insertPos == from + 1) return; // the order stays
    std::vector<int> order;
    for (int i = 0; i < n; ++i)
        order.push_back(VSTQuickAccess->item(i)->data(kPresetRole).toInt());
    const int moved = order[from];
    order.erase(order.begin() + from);
    // Erasing the node shifts the later gaps down by one, so a target behind it is corrected: gap
    // 3 becomes position 2 when row 0 was taken out.
    order.insert(order.begin() + (insertPos > from ? insertPos - 1 : insertPos), moved);
    // The name is fetched before the rearranging, after which the old index may stand for another
    // preset. The name finds the moved preset at its new place and selects it.
    const std::string name = FManager.GetProfileName(moved);
    Guarded([&] {
        FManager.Rearrange(order, true);
        FManager.SetCurrentProfile(name);
    });
}

void TFrameProfileManager::ItemEdited(QListWidgetItem* item) {
    if (FRebuilding || !item) return;
    const int row = VSTQuickAccess->row(item);
    // The rows show ShownName of the stored name, so the edited text is turned back with
    // NameToStore before it is compared or stored.
    const std::string newName = NameToStore(item->text().toStdString(), FManager.GetProfileName(row));
    if (newName == FManager.GetProfileName(row)) return;
    Guarded([&] {
        // RenameProfile takes no index and works on the current preset, so the edited row has to
        // become current first. The closing rebuild is deferred to the event loop, because this
        // runs inside a signal about the very item that a rebuild deletes.
        if (FManager.CurrentProfile() != row) FManager.SetCurrentProfile(row, false);
        FManager.RenameProfile(newName);
    });
    // A refused name goes back to the old one.
    QTimer::singleShot(0, this, [this] { RebuildItems(); });
}

bool TFrameProfileManager::eventFilter(QObject* watched, QEvent* event) {
    // The panel's values are committed before the user picks another preset.
    if (watched == CBProfile && event->type() == QEvent::FocusIn && FManager.AutoSaveProfile &&
        FManager.SelectedProfileIndex() >= 0)
        Guarded([this] { FManager.Flush(); });
    // The event is only observed; passing on the base result lets the box receive its focus as
    // usual.
    return QWidget::eventFilter(watched, event);
}

// The host owns the frames as their Qt parent, and the returned pointers are for access only. The
// sets must outlive the frames, which keep references to their managers and the pointer to the
// kind's ProfileType.
std::vector<TFrameProfileManager*> BuildProfileFrames(QWidget& host, TProfileSets& sets) {
    std::vector<TFrameProfileManager*> frames;
    // Installs itself as the host's layout, so the host must not have one yet.
    auto* layout = new QVBoxLayout(&host);
    for (auto& bound : sets.All()) {
        if (bound.Kind->PanelRestores) continue; // its panel's own editor shows it
        auto* frame = new TFrameProfileManager(*bound.Manager, &host);
        frame->setObjectName(QString("FrameProfileManager_") + bound.Kind->ProfileType);
        frame->SetCaptionTexts(bound.Kind->ProfileType, nullptr);
        // A kind with 0 rows gets only the combo box and its buttons.
        frame->SetQuickAccessEnabled(bound.Kind->QuickAccessRows > 0);
        frame->RestoreQuickAccessRow(bound.Kind->QuickAccessRows, true);
        layout->addWidget(frame);
        frames.push_back(frame);
    }
    // Takes up the spare height, so the frames stay together at the top.
    layout->addStretch(1);
    return frames;
}

} // namespace lw
