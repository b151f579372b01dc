/*
 * Runs the welcome page: recent artworks on the left, two news feeds on the right, web buttons and
 * an update notice below. The constructor builds the controls, and the first show event calls
 * Init, which fills the recent list and starts Timer_UI. Feed threads leave their outcome in two
 * atomic states; Timer_UI polls these and switches the controls, and once both feeds are done it
 * starts Timer_Relay, which leads to the update check. The recent list is rebuilt from the shared
 * list, and additions made while the page is hidden wait in a flag until the next layout refresh.
 * Work outside the page goes through the Host callbacks, which may be empty.
 */
#include "uFormWelcome.h"

#include <QAccessible>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <thread>

#include "MRUfiles.h"
#include "uCommon.h"
#include "uConsole.h"
#include "uFormUtils.h"
#include "uFrameUpdateButton.h"
#include "uIniFile.h"
#include "uNetActivity.h"
#include "uNetQueries.h"
#include "uOnlineConfig.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uRSSFeedThread.h"
#include "uSettingsPersistence.h"
#include "uUtilsFiles.h"

namespace lw {

namespace {

constexpr const char* kSection = "FormWelcome";
constexpr int kMaxFeedEntries = 10;
// Kept by a row whose preview file exists but cannot be decoded; the other rows compute their
// height in PrepareRow.
constexpr int kDefaultRowHeight = 80;
// At scale 1 this equals the small thumbnail's 64 pixels plus the 4 pixels added around it.
constexpr int kMinRowHeight = 68;
// Column 0 carries its finished pixmap under this role: PrepareRow writes it and
// TMRUDelegate::paint reads it.
constexpr int ThumbRole = Qt::UserRole + 2;

// The font K times as large, whether it was given in points or in pixels.
QFont Scaled(QFont F, double K, bool Bold) {
    // pointSizeF() is -1 for a font given in pixels and pixelSize() is -1 for one given in points,
    // so only the unit in use is scaled.
    if (F.pointSizeF() > 0)
        F.setPointSizeF(F.pointSizeF() * K);
    else if (F.pixelSize() > 0)
        F.setPixelSize(static_cast<int>(std::lround(F.pixelSize() * K)));
    F.setBold(Bold);
    return F;
}

// The font's height in pixels.
int PixelSizeOf(const QFont& F) {
    // A font given in points has no pixel size of its own, so the ascent from its metrics serves
    // instead.
    return F.pixelSize() > 0 ? F.pixelSize() : QFontMetrics(F).ascent();
}

// A preview's thumbnail, longest side Size. A JPEG is decoded straight at about that size (the
// decoder's own scaling), the slow part of listing big previews; anything else goes the usual way.
QImage PreviewThumbnail(const QString& File, int Size) {
    QImageReader r(File);
    // The format comes from the file's bytes, so a JPEG under another extension still takes the
    // fast path.
    r.setDecideFormatFromContent(true);
    const QSize full = r.size();
    constexpr int kMaxSide = 32768;
    if (r.format() == "jpeg" && full.isValid() && !full.isEmpty() && full.width() <= kMaxSide &&
        full.height() <= kMaxSide) {
        // A preview of 4000 by 3000 at Size 64 decodes to 64 by 48. For a very flat one, such as
        // 10000 by 50, the height would come out as 0, so each side is kept at 1 or more.
        r.setScaledSize(full.scaled(Size, Size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        return r.read(); // null for a damaged file
    }
    return LoadThumbnail(File.toStdString(), Size, false);
}

// Reading and writing must both go through this function, or RestoreFromStorage would not find
// what SaveToStorage wrote.
std::string Key(const char* Name) {
    return ScramblePropertyName(Name);
}

// The no-connection picture: a grey globe struck through in red.
QPixmap NoConnectionPicture() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    p.drawEllipse(QRectF(5, 5, 22, 22));
    p.drawLine(QPointF(5, 16), QPointF(27, 16));
    p.drawEllipse(QRectF(11, 5, 10, 22));
    p.setPen(QPen(QColor(0xd0, 0x30, 0x30), 3));
    p.drawLine(QPointF(6, 26), QPointF(26, 6));
    return pm;
}

// A QLabel has no click signal. The labels made here act only because the page installs its event
// filter on them, which also takes Return and Space once Tab has brought the focus.
QLabel* LinkLabel(const QString& Text, const QString& Hint, QWidget* Parent, const char* Name) {
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    l->setToolTip(Hint);
    l->setCursor(Qt::PointingHandCursor);
    l->setFocusPolicy(Qt::TabFocus);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The expanding width lets the buttons that are visible share the whole row, so hiding one leaves
// no gap.
QToolButton* WebButton(const QString& Text, const QString& Hint, QWidget* Parent, const char* Name) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setText(Text);
    b->setToolTip(Hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(28);
    return b;
}

// The list starts hidden. FollowFeed shows it when its feed has loaded and tells from its
// visibility whether that is still to be done.
QTreeWidget* FeedList(QWidget* Parent, const char* Name, const QString& AccessibleName) {
    auto* lv = new QTreeWidget(Parent);
    lv->setObjectName(Name);
    lv->setAccessibleName(AccessibleName);
    lv->setColumnCount(2);
    lv->setHeaderHidden(true);
    lv->setRootIsDecorated(false);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lv->setMouseTracking(true);
    lv->setCursor(Qt::PointingHandCursor);
    lv->setUniformRowHeights(true);
    lv->setVisible(false);
    // The title takes the whole width; the link is kept in the hidden second column.
    lv->setColumnHidden(1, true);
    return lv;
}

} // namespace

// ---- the recent list's tree ------------------------------------------------------------------------------

TMRUTree::TMRUTree(QWidget* Parent) : QTreeWidget(Parent) {
    // Without tracking, move events arrive only while a button is held, and the hot row would not
    // follow the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

// FHot is changed before the callback runs, so the callback sees the new row through HotNode() and
// gets the old one as its argument. The whole viewport is repainted because both rows change their
// look. Call this with null before rows are deleted, or FHot would point to a deleted item.
void TMRUTree::SetHotNode(QTreeWidgetItem* Item) {
    if (Item == FHot) return;
    QTreeWidgetItem* previous = FHot;
    FHot = Item;
    if (OnHotChange) OnHotChange(previous);
    viewport()->update();
}

void TMRUTree::mouseMoveEvent(QMouseEvent* E) {
    // Below the last row itemAt() returns null, which clears the hot row.
    SetHotNode(itemAt(E->position().toPoint()));
    QTreeWidget::mouseMoveEvent(E);
}

void TMRUTree::leaveEvent(QEvent* E) {
    SetHotNode(nullptr);
    QTreeWidget::leaveEvent(E);
}

// The pointer leaves the viewport, a child of the tree, so its leave event is caught here as well
// as in leaveEvent. A second call with null returns at once in SetHotNode.
bool TMRUTree::viewportEvent(QEvent* E) {
    if (E->type() == QEvent::Leave) SetHotNode(nullptr);
    return QTreeWidget::viewportEvent(E);
}

// Column 0 gets the centred thumbnail, the other column the file name above its folder. The hot
// row's background wins over the selected one's. The painter is shared between cells, so both ways
// out restore it.
void TMRUDelegate::paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    QStyleOptionViewItem opt(Option);
    initStyleOption(&opt, Index);
    const QTreeWidgetItem* item = FTree->itemFromIndex(Index);
    const bool hot = item && item == FTree->HotNode();
    P->save();
    if (hot)
        P->fillRect(opt.rect, opt.palette.color(QPalette::Highlight).lighter(185));
    else if (opt.state & QStyle::State_Selected)
        P->fillRect(opt.rect, opt.palette.color(QPalette::Highlight).lighter(200));
    const int margin = 4;
    const QRect r = opt.rect.adjusted(margin, 0, -margin - 1, -1);
    if (Index.column() == 0) {
        const QPixmap thumb = Index.data(ThumbRole).value<QPixmap>();
        if (!thumb.isNull()) {
            // The size is taken in logical pixels: a pixmap 128 pixels wide made for a ratio of 2
            // covers 64.
            const QSize s = thumb.deviceIndependentSize().toSize();
            const int x = opt.rect.left() + (opt.rect.width() - s.width()) / 2;
            const int y = opt.rect.top() + (opt.rect.height() - s.height()) / 2;
            P->drawPixmap(QRect(QPoint(x, y), s), thumb);
        }
        P->restore();
        return;
    }
    const QString entry = Index.data(TFormWelcome::EntryRole).toString();
    const QFileInfo info(entry);
    // The font is asked for at each paint, so a change of the font it comes from needs no new
    // delegate.
    QFont bold = FFont ? FFont() : opt.font;
    QFont plain = bold;
    bold.setBold(true);
    bold.setUnderline(hot);
    const QFontMetrics fb(bold), fp(plain);
    // Both lines and the gap of 2 are centred as one block. With line heights of 16 and 15 the
    // block is 33 high; in an 80 pixel row, whose inner height is 79, it starts 23 pixels down and
    // the folder line starts at 41.
    const int block = fb.height() + fp.height() + 2;
    int y = r.top() + (r.height() - block) / 2;
    P->setFont(bold);
    P->setPen(opt.palette.color(QPalette::Text));
    P->drawText(QRect(r.left(), y, r.width(), fb.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fb.elidedText(info.fileName(), Qt::ElideRight, std::max(0, r.width() - 32)));
    y += fb.height() + 2;
    P->setFont(plain);
    P->setPen(QColor(0x80, 0x80, 0x80));
    // The folder is shortened in the middle, so that the start of the path and its last folder
    // both stay readable.
    P->drawText(QRect(r.left(), y, r.width(), fp.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fp.elidedText(info.absolutePath(), Qt::ElideMiddle, r.width()));
    P->restore();
}

// The height chosen by PrepareRow replaces the standard one, so that a row fits its thumbnail.
QSize TMRUDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    const QTreeWidgetItem* item = FTree->itemFromIndex(Index);
    // Column 0's hint is read for both columns: the hint of column 1 has a width of -1, which
    // makes that QSize invalid as a whole.
    const QSize own = item ? item->sizeHint(0) : QSize();
    QSize s = QStyledItemDelegate::sizeHint(Option, Index);
    if (own.isValid()) s.setHeight(own.height());
    if (Index.column() == 1) {
        const QFontMetrics fm(Option.font);
        // Measured on the full path, not on the shortened text that paint draws.
        s.setWidth(8 + fm.horizontalAdvance(Index.data(TFormWelcome::EntryRole).toString()));
    }
    return s;
}

// ---- the page -----------------------------------------------------------------------------------------

TFormWelcome::TFormWelcome(QWidget* Owner) : TSCFormBase(Owner) {
    setObjectName("FormWelcome");
    // These callbacks get working defaults that the owner may replace. Those not set here can be
    // empty, which is why the page tests them before calling.
    Host.OpenURL = [](const std::string& a) { lw::OpenURL(a); };
    Host.ShowInFolder = [](const std::string& f) { ShowInExplorer(f, true); };
    Host.IsSiteReachable = [](const std::string& a) { return lw::IsSiteReachable(a); };
    // Build comes first because the calls after it work on the controls it makes.
    Build();
    FormCreate();
    UpdateTranslation();
    ShowUpdate({});
    // The connection as it is now: offline, both feeds show the no-connection picture.
    FOfflineAtCreation = !CheckInternetConnection();
    ShowNoConnection(FOfflineAtCreation);
    // A feed state is 0 while loading, 1 when done and -1 when failed. Being offline counts as
    // failed for both feeds.
    if (FOfflineAtCreation) FBlogRSSState = FForumRSSState = -1;
    SetUseResizeBox(true);
    resize(860, 560);
}

TFormWelcome::~TFormWelcome() {
    // The feed threads end before the controls they report to.
    FBlogThread.reset();
    FForumThread.reset();
    // Refreshes that were replaced while still running are kept here and report to the same
    // controls, so they must go too.
    FRetired.clear();
}

int TFormWelcome::Scale(int V) const {
    return static_cast<int>(std::lround(V * FDPIScale));
}

// Centres the frame, not just the client area, over the owner and then pushes it back inside the
// owner's screen. Without an owner the position is left alone.
void TFormWelcome::CentreOnOwner() {
    const QWidget* owner = parentWidget();
    if (!owner) return;
    const QRect o = owner->frameGeometry();
    QRect r = frameGeometry();
    r.moveCenter(o.center());
    if (const QScreen* s = owner->screen()) {
        const QRect a = s->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. On a screen from 0 to 1919 a frame 2000 wide would give -80; the bound becomes
        // 0 and the left edge stays visible.
        r.moveLeft(std::clamp(r.left(), a.left(), std::max(a.left(), a.right() - r.width() + 1)));
        r.moveTop(std::clamp(r.top(), a.top(), std::max(a.top(), a.bottom() - r.height() + 1)));
    }
    move(r.topLeft());
}

// Creates the controls and connects them, once per page. The calls at its end rely on everything
// above: SetThumbSizeIndex needs the tree and the menu actions, and ApplyWebButtons needs the
// buttons and the feed titles.
void TFormWelcome::Build() {
    auto* client = new QWidget(ClientPanel());
    client->setObjectName("Panel_Content");
    ClientPanel()->layout()->addWidget(client);
    auto* root = new QVBoxLayout(client);
    root->setContentsMargins(10, 6, 10, 8);
    root->setSpacing(6);

    // Banner: the version.
    auto* banner = new QHBoxLayout;
    banner->addStretch(1);
    Label_version = new QLabel(client);
    Label_version->setObjectName("Label_version");
    Label_BitVersion = new QLabel("x64", client);
    Label_BitVersion->setObjectName("Label_BitVersion");
    Label_BitVersion->setStyleSheet("color: #808080");
    banner->addWidget(Label_version);
    banner->addWidget(Label_BitVersion);
    root->addLayout(banner);

    scExPanel_Middle = new QSplitter(Qt::Horizontal, client);
    scExPanel_Middle->setObjectName("scExPanel_Middle");
    // A drag can narrow a pane to its minimum size but cannot make it vanish.
    scExPanel_Middle->setChildrenCollapsible(false);
    root->addWidget(scExPanel_Middle, 1);

    // Left: the recent artworks, or the welcome texts when there are none.
    scExPanel_Middle_Left = new QWidget(scExPanel_Middle);
    scExPanel_Middle_Left->setObjectName("scExPanel_Middle_Left");
    auto* left = new QVBoxLayout(scExPanel_Middle_Left);
    left->setContentsMargins(0, 0, 6, 0);
    Label_ReopenArtwork = new QLabel(Tr("Recent Artwork"), scExPanel_Middle_Left);
    Label_ReopenArtwork->setObjectName("Label_ReopenArtwork");
    Label_ReopenArtwork->setToolTip(Tr("Right click for options"));
    Label_ReopenArtwork->setContextMenuPolicy(Qt::CustomContextMenu);
    Label_ReopenArtwork->setFont(Scaled(Label_ReopenArtwork->font(), 1.25, true));
    left->addWidget(Label_ReopenArtwork);
    Stack_MRU = new QStackedWidget(scExPanel_Middle_Left);
    Stack_MRU->setObjectName("Stack_MRU");
    left->addWidget(Stack_MRU, 1);

    Panel_MRU = new QWidget(Stack_MRU);
    Panel_MRU->setObjectName("Panel_MRU");
    auto* mruLayout = new QVBoxLayout(Panel_MRU);
    mruLayout->setContentsMargins(0, 0, 0, 0);
    VST = new TMRUTree(Panel_MRU);
    VST->setObjectName("VST");
    VST->setAccessibleName(Tr("Recent Artwork"));
    VST->setColumnCount(2);
    VST->setHeaderLabels({Tr("Thumb"), Tr("File")});
    VST->setHeaderHidden(true);
    VST->setRootIsDecorated(false);
    VST->setIndentation(0);
    VST->setCursor(Qt::PointingHandCursor);
    VST->setContextMenuPolicy(Qt::CustomContextMenu);
    VST->setToolTip(Tr("Right click for options"));
    VST->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VST->header()->setStretchLastSection(true);
    // The thumbnail column is sized only by code, in SetThumbSizeIndex and SetDPIScale; the text
    // column takes the rest.
    VST->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    // The check box is created further down in Build. The lambda fetches its font only when a row
    // is painted, so the order does no harm as long as nothing paints before Build ends.
    VST->setItemDelegate(new TMRUDelegate(VST, [this] { return CheckBox_DontShowAgain->font(); }));
    mruLayout->addWidget(VST);
    Stack_MRU->addWidget(Panel_MRU);

    Panel_Welcome = new QWidget(Stack_MRU);
    Panel_Welcome->setObjectName("Panel_Welcome");
    auto* welcome = new QVBoxLayout(Panel_Welcome);
    welcome->addStretch(1);
    auto* hello = new QLabel(Tr("Welcome"), Panel_Welcome);
    hello->setObjectName("Label_Welcome");
    hello->setFont(Scaled(hello->font(), 1.8, true));
    hello->setAlignment(Qt::AlignCenter);
    welcome->addWidget(hello);
    for (const auto& [name, text] :
         {std::pair{"Label_RecentHere", N_("Recent Artwork Files would be listed here.")},
          std::pair{"Label_WatchDemos",
                    N_("Watch demo videos linked below to help yourself get started!")}}) {
        auto* l = new QLabel(Tr(text), Panel_Welcome);
        l->setObjectName(name);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
        welcome->addWidget(l);
        // This label is remembered because ApplyWebButtons hides it together with the Demos
        // button.
        if (l->objectName() == "Label_WatchDemos") Label_WatchDemos = l;
    }
    Label_ShowHelp = LinkLabel(Tr("Help (F1)"), {}, Panel_Welcome, "Label_ShowHelp");
    Label_ShowHelp->setAlignment(Qt::AlignCenter);
    Label_ShowHelp->setStyleSheet("color: #2a6fdb; text-decoration: underline");
    Label_ShowHelp->installEventFilter(this);
    welcome->addWidget(Label_ShowHelp);
    welcome->addStretch(2);
    Stack_MRU->addWidget(Panel_Welcome);

    // Right: the two feeds.
    scExPanel_Feeds = new QSplitter(Qt::Vertical, scExPanel_Middle);
    scExPanel_Feeds->setObjectName("scExPanel_Feeds");
    scExPanel_Feeds->setChildrenCollapsible(false);
    // BuildFeedPanel uses scExPanel_Feeds as the parent, so the splitter has to exist by now. The
    // blog is pane 0 and the forum pane 1, the order in which sizes are stored and restored.
    scExPanel_Feeds->addWidget(BuildFeedPanel(true));
    scExPanel_Forum = BuildFeedPanel(false);
    scExPanel_Feeds->addWidget(scExPanel_Forum);
    // The recent list becomes pane 0 and the feeds pane 1; ApplyPaneSizes and SaveToStorage count
    // on it.
    scExPanel_Middle->addWidget(scExPanel_Middle_Left);
    scExPanel_Middle->addWidget(scExPanel_Feeds);
    scExPanel_Middle->setStretchFactor(0, 3);
    scExPanel_Middle->setStretchFactor(1, 2);
    for (auto [split, hint] : {std::pair{scExPanel_Middle, N_("Drag to resize the recent list and the news")},
                               std::pair{scExPanel_Feeds, N_("Drag to resize the blog and the forum")}})
        for (int i = 0; i < split->count(); ++i)
            if (QSplitterHandle* h = split->handle(i)) {
                h->setToolTip(Tr(hint));
                h->setAccessibleName(Tr(hint));
            }

    // The update notice.
    Panel_Update_Notify = new QWidget(client);
    Panel_Update_Notify->setObjectName("Panel_Update_Notify");
    auto* upd = new QHBoxLayout(Panel_Update_Notify);
    upd->setContentsMargins(0, 0, 0, 0);
    Label_Update_Avail = LinkLabel({}, {}, Panel_Update_Notify, "Label_Update_Avail");
    Label_Update_Avail->installEventFilter(this);
    FrameUpdateButton = new TFrameUpdateButton(Panel_Update_Notify);
    FrameUpdateButton->Button_Update_Now->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    FrameUpdateButton->OnClick = [this] {
        if (Host.InstallUpdate) Host.InstallUpdate();
    };
    upd->addWidget(Label_Update_Avail);
    upd->addWidget(FrameUpdateButton);
    upd->addStretch(1);
    root->addWidget(Panel_Update_Notify);

    // The web buttons.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    Button_Samples = WebButton(Tr("Samples"), Tr("Download sample artwork files"), client, "Button_Samples");
    Button_Videos = WebButton(Tr("Demos"), Tr("Watch demo videos"), client, "Button_Videos");
    Button_FanPage = WebButton(Tr("Fan Page"), Tr("Visit our Facebook page"), client, "Button_FanPage");
    Button_Feedback = WebButton(Tr("Feedback"), Tr("Send message to us"), client, "Button_Feedback");
    for (QToolButton* b : {Button_Samples, Button_Videos, Button_FanPage, Button_Feedback}) {
        buttons->addWidget(b);
        // The addresses and the region are looked up at the click, so switching the region needs
        // no new connection.
        connect(b, &QToolButton::clicked, this, [this, b] {
            const TOnlineConfig& c = OnlineConfig();
            if (b == Button_Samples)
                OpenAddress(c.Samples);
            else if (b == Button_Videos)
                OpenAddress(FChinaMode ? c.VideosChina : c.Videos);
            else if (b == Button_FanPage)
                OpenAddress(FChinaMode ? c.FanPageChina : c.FanPage);
            else
                OpenAddress(c.Feedback);
        });
    }
    root->addLayout(buttons);

    // Bottom: "Don't show again" and the region.
    auto* bottom = new QHBoxLayout;
    CheckBox_DontShowAgain = new QCheckBox(Tr("Don't show again"), client);
    CheckBox_DontShowAgain->setObjectName("CheckBox_DontShowAgain");
    // clicked() is emitted for the user's action only, so setting the box from code does not
    // report back to the host.
    connect(CheckBox_DontShowAgain, &QCheckBox::clicked, this, [this](bool on) {
        if (Host.SetDontShowAgain) Host.SetDontShowAgain(on);
    });
    bottom->addWidget(CheckBox_DontShowAgain);
    bottom->addStretch(1);
    ComboBox_ChinaMode = new QComboBox(client);
    ComboBox_ChinaMode->setObjectName("ComboBox_ChinaMode");
    ComboBox_ChinaMode->setAccessibleName(Tr("Region"));
    // The index is the region: 0 for world, 1 for China. The handler below, SetChinaMode and the
    // stored value depend on this order.
    ComboBox_ChinaMode->addItems({Tr("World Mode"), Tr("China Mode")});
    ComboBox_ChinaMode->setVisible(false);
    // This signal also fires when code changes the index, so SetChinaMode and RestoreFromStorage
    // block it while they set the box.
    connect(ComboBox_ChinaMode, &QComboBox::currentIndexChanged, this,
            [this](int i) { SetChinaMode(i == 1); });
    bottom->addWidget(ComboBox_ChinaMode);
    root->addLayout(bottom);

    // The menus of the recent list.
    PMMRUList = new QMenu(this);
    PMMRUList->setObjectName("PMMRUList");
    QAction* clear = PMMRUList->addAction(Tr("Clear all"));
    clear->setObjectName("MIClearAll");
    connect(clear, &QAction::triggered, this, [this] { ClearAll(); });
    QMenu* thumb = PMMRUList->addMenu(Tr("Thumbnail"));
    thumb->setObjectName("MIThumbnail");
    auto* thumbs = new QActionGroup(thumb);
    int index = 0;
    // Each pair names the member that receives its action. The lambda captures index by value, so
    // Small, Medium and Large pass 0, 1 and 2.
    for (auto [slot, text] : {std::pair{&MIThumbSmall, N_("Small")}, std::pair{&MIThumbMedium, N_("Medium")},
                              std::pair{&MIThumbLarge, N_("Large")}}) {
        QAction* a = thumb->addAction(Tr(text));
        a->setCheckable(true);
        thumbs->addAction(a);
        connect(a, &QAction::triggered, this, [this, index] { SetThumbSizeIndex(index); });
        *slot = a;
        ++index;
    }
    MIThumbSmall->setChecked(true);
    QMenu* count = PMMRUList->addMenu(Tr("Max. Count"));
    count->setObjectName("MIMaxCount");
    auto* counts = new QActionGroup(count);
    for (auto [slot, n] : {std::pair{&MIMax5, 5}, std::pair{&MIMax9, 9}, std::pair{&MIMax20, 20}}) {
        QAction* a = count->addAction(QString::number(n));
        a->setData(n);
        if (n != 20) {
            a->setCheckable(true);
            counts->addAction(a);
        }
        connect(a, &QAction::triggered, this, [this, n] {
            // The limit lives in the shared list, not on this page; SaveToStorage reads it back
            // from there.
            if (TMRUFiles* list = MRUList()) list->SetMaxEntries(static_cast<uint8_t>(n));
            RefreshMRUView();
        });
        *slot = a;
    }
    MIMax9->setChecked(true);
    PMMRUItem = new QMenu(this);
    PMMRUItem->setObjectName("PMMRUItem");
    QAction* del = PMMRUItem->addAction(Tr("Delete Entry"));
    del->setObjectName("MIDeleteEntry");
    connect(del, &QAction::triggered, this, [this] { DeleteEntry(FLastHotNode); });
    QAction* folder = PMMRUItem->addAction(Tr("Open Folder"));
    folder->setObjectName("MIOpenFolder");
    connect(folder, &QAction::triggered, this, [this] {
        // Entries are kept without their extension, so it is added here to name the artwork file
        // itself.
        if (FLastHotNode && Host.ShowInFolder)
            Host.ShowInFolder(FLastHotNode->data(1, EntryRole).toString().toStdString() + ".qaw");
    });

    VST->OnHotChange = [this](QTreeWidgetItem* previous) {
        // Remembers the row the pointer was on last. When the pointer moves from a row onto a
        // popup menu, the hot row becomes null, but Delete Entry and Open Folder still need to
        // know which row was meant.
        FLastHotNode = previous ? previous : VST->HotNode();
        // Moving straight from one row to another must remember the new one, not the one just
        // left.
        if (VST->HotNode()) FLastHotNode = VST->HotNode();
        VST->setCursor(VST->HotNode() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Over the list the keyboard follows the mouse, while one of the program's windows is active.
        if (VST->HotNode() && IsAppForeground()) VST->setFocus(Qt::MouseFocusReason);
    };
    connect(VST, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QTreeWidgetItem* row = VST->itemAt(pos);
        // The row under the click becomes the target of the item menu; a click on the empty area
        // opens the menu for the whole list instead.
        if (row) FLastHotNode = row;
        (row ? PMMRUItem : PMMRUList)->popup(VST->viewport()->mapToGlobal(pos));
    });
    connect(Label_ReopenArtwork, &QLabel::customContextMenuRequested, this,
            [this](const QPoint& pos) { PMMRUList->popup(Label_ReopenArtwork->mapToGlobal(pos)); });
    connect(VST, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int) {
        // A press of the right button belongs to the context menu and must not open the artwork.
        if (QApplication::mouseButtons() & Qt::RightButton) return;
        VST->setCurrentItem(row);
        OpenRow(row);
    });
    connect(VST, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row, int) { OpenRow(row); });

    // The feeds only set their states; this timer looks at them four times a second and changes
    // the controls.
    Timer_UI = new QTimer(this);
    Timer_UI->setObjectName("Timer_UI");
    Timer_UI->setInterval(250);
    connect(Timer_UI, &QTimer::timeout, this, &TFormWelcome::TimerUITimer);
    Timer_Relay = new QTimer(this);
    Timer_Relay->setObjectName("Timer_Relay");
    Timer_Relay->setInterval(1000);
    // One shot, a second after both feeds are done, so that the update check does not compete with
    // them.
    Timer_Relay->setSingleShot(true);
    connect(Timer_Relay, &QTimer::timeout, this, &TFormWelcome::TimerRelayTimer);

    SetThumbSizeIndex(0);
    SetMRUListIsBlank(true);
    ApplyWebButtons();
}

// One builder serves both feeds: Blog picks the texts and object names, and the end of the method
// stores the controls in the matching set of members. Handlers are connected here, but nothing is
// fetched until StartFeed.
QWidget* TFormWelcome::BuildFeedPanel(bool Blog) {
    auto* panel = new QWidget(scExPanel_Feeds);
    panel->setObjectName(Blog ? "scExPanel_Blog" : "scExPanel_Forum");
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(6, 0, 0, 4);
    auto* caption = new QHBoxLayout;
    QLabel* title = LinkLabel(Blog ? Tr("Blog") : Tr("Forum"), Tr("Click to visit"), panel,
                              Blog ? "Label_Blog" : "Label_Forum");
    title->setFont(Scaled(title->font(), 1.25, true));
    QLabel* latest = LinkLabel(Blog ? Tr("Latest Entries") : Tr("Latest Topics"), Tr("Click to refresh"),
                               panel, Blog ? "Label_LatestEntries" : "Label_LatestTopics");
    latest->setStyleSheet("color: #808080");
    latest->setContextMenuPolicy(Qt::CustomContextMenu);
    title->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* indicator = new QProgressBar(panel);
    indicator->setObjectName(Blog ? "scActivityIndicator_blog" : "scActivityIndicator_Forum");
    indicator->setAccessibleName(Tr("Loading"));
    // An empty range makes the bar show endless activity, as the progress of a feed is not known.
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedSize(48, 8);
    auto* offline = new QLabel(panel);
    offline->setObjectName(Blog ? "Image32_NoConnection_Blog" : "Image32_NoConnection_Forum");
    offline->setPixmap(NoConnectionPicture());
    offline->setAccessibleName(Tr("No internet connection"));
    offline->setToolTip(Tr("No internet connection"));
    caption->addWidget(title);
    caption->addSpacing(8);
    caption->addWidget(latest);
    caption->addStretch(1);
    caption->addWidget(indicator);
    caption->addWidget(offline);
    v->addLayout(caption);
    QTreeWidget* list = FeedList(panel, Blog ? "lvBlogFeed" : "lvForumFeed", Blog ? Tr("Blog") : Tr("Forum"));
    auto* none = new QLabel(Tr("No feed configured"), panel);
    none->setObjectName(Blog ? "Label_NoFeed_Blog" : "Label_NoFeed_Forum");
    none->setStyleSheet("color: #808080");
    none->setAlignment(Qt::AlignCenter);
    none->setVisible(false);
    v->addWidget(list, 1);
    // This label takes the list's place when no feed address is configured; StartFeed switches to
    // it.
    v->addWidget(none, 1);
    auto* menu = new QMenu(this);
    menu->setObjectName(Blog ? "PM_BlogCaptionBar" : "PM_ForumCaptionBar");
    QAction* refresh = menu->addAction(Tr("Refresh"));
    refresh->setObjectName(Blog ? "MIRefreshBlog" : "MIRefreshForum");
    connect(refresh, &QAction::triggered, this,
            [this, Blog] { Blog ? RefreshBlogFeed() : RefreshForumFeed(); });
    for (QLabel* l : {title, latest})
        connect(l, &QLabel::customContextMenuRequested, this,
                [menu, l](const QPoint& p) { menu->popup(l->mapToGlobal(p)); });
    // The title opens the page of the feed and the grey heading reloads it; eventFilter tells them
    // apart by their pointers.
    title->installEventFilter(this);
    latest->installEventFilter(this);
    // A click on an entry opens its link (http and https only).
    connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int) {
        if (row) OpenAddress(row->text(1).toStdString());
    });
    connect(list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row, int) {
        if (row) OpenAddress(row->text(1).toStdString());
    });
    if (Blog) {
        Label_Blog = title;
        Label_LatestEntries = latest;
        scActivityIndicator_blog = indicator;
        Image32_NoConnection_Blog = offline;
        lvBlogFeed = list;
        Label_NoFeed_Blog = none;
        PM_BlogCaptionBar = menu;
    } else {
        Panel_Forum = panel;
        Label_Forum = title;
        Label_LatestTopics = latest;
        scActivityIndicator_Forum = indicator;
        Image32_NoConnection_Forum = offline;
        lvForumFeed = list;
        Label_NoFeed_Forum = none;
        PM_ForumCaptionBar = menu;
    }
    return panel;
}

// Hides what has no address configured, for the region in force, so it must run again whenever the
// region changes. Build calls it before the window is shown, when isVisible() is still false for
// the children; that is why the Demos button is asked with isHidden().
void TFormWelcome::ApplyWebButtons() {
    const TOnlineConfig& c = OnlineConfig();
    Button_Samples->setVisible(!c.Samples.empty());
    Button_Videos->setVisible(!(FChinaMode ? c.VideosChina : c.Videos).empty());
    // The welcome text points at the Demos button below it: without the button it points at nothing.
    Label_WatchDemos->setVisible(!Button_Videos->isHidden());
    Button_FanPage->setVisible(!(FChinaMode ? c.FanPageChina : c.FanPage).empty());
    Button_Feedback->setVisible(!c.Feedback.empty());
    // Without an address a feed's title is only a title.
    for (auto [label, address] : {std::pair{Label_Blog, &c.Blog}, std::pair{Label_Forum, &c.Forum}}) {
        label->setToolTip(address->empty() ? QString() : Tr("Click to visit"));
        label->setCursor(address->empty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        label->setFocusPolicy(address->empty() ? Qt::NoFocus : Qt::TabFocus);
    }
}

void TFormWelcome::OpenAddress(const std::string& Address) {
    if (!IsWebAddress(Address)) return; // feed texts may hold anything: only web pages open
    if (Host.OpenURL) Host.OpenURL(Address);
}

// For both feeds at once, either the activity bar or the picture is shown. Passing false therefore
// starts the bars, which RefreshWhenOnline does just before it loads the feeds.
void TFormWelcome::ShowNoConnection(bool Offline) {
    scActivityIndicator_blog->setVisible(!Offline);
    scActivityIndicator_Forum->setVisible(!Offline);
    Image32_NoConnection_Blog->setVisible(Offline);
    Image32_NoConnection_Forum->setVisible(Offline);
}

void TFormWelcome::UpdateTranslation() {
    // The name is put in after the translation, so a language may place it anywhere in the
    // sentence.
    SetCaption(QString::fromUtf8(_("Welcome to %s")).replace("%s", "Lumiwash"));
    setWindowTitle(Caption());
    FrameUpdateButton->UpdateTranslation();
    FrameUpdateButton->Button_Update_Now->setToolTip(Tr("Install the update now"));
    FrameUpdateButton->Button_Update_Now->setAccessibleName(Tr("Install the update now"));
    // The notice is put together again from the stored version, now in the new language.
    ShowUpdate(FNewVersionStr);
}

// Version "8.1" reads "v.8.1 available"; an empty string hides the notice. The version is stored
// because the hover text overwrites the label, and leaving it calls this method to bring the
// notice back.
void TFormWelcome::ShowUpdate(const QString& NewVersionStr) {
    FNewVersionStr = NewVersionStr;
    Panel_Update_Notify->setVisible(!NewVersionStr.isEmpty());
    // Without a host callback that installs, only the text is offered.
    FrameUpdateButton->setVisible(static_cast<bool>(Host.InstallUpdate));
    Label_Update_Avail->setText(QString::fromUtf8(_("v.%s available")).replace("%s", NewVersionStr));
}

// Runs once, from the first show event. FInitialized is set at the very end, so the call to
// SetDPIScale only computes sizes and the list is built a single time, by RefreshMRUView.
void TFormWelcome::Init() {
    if (FInitialized) return;
    SetDPIScale(1.0f);
    // The list as its file holds it, pruned (CreateMRUList reads it when the program starts).
    if (!MRUList()) CreateMRUList();
    RefreshMRUView();
    Timer_UI->start();
    Label_version->setText(QString::fromStdString("v. " + BuildDateText()));
    Label_BitVersion->setText("x64");
    // The first run asks whether a well-known site can be reached (off this thread); the region
    // choice shows only when it cannot.
    const std::string site = OnlineConfig().ReachabilityTest;
    // When the host offers no answer, this does not count as a first run and no check is made.
    const bool firstRun = Host.SettingsFileExistedAtStart && !Host.SettingsFileExistedAtStart();
    if (firstRun && !site.empty() && Host.IsSiteReachable) {
        // The page may be gone before the answer arrives. The guarded pointer is therefore tested
        // on the main thread, inside the queued call, and the thread works on its own copies of
        // the address and the callback.
        QPointer<TFormWelcome> self(this);
        std::thread([self, site, ask = Host.IsSiteReachable] {
            const bool reachable = ask(site);
            QMetaObject::invokeMethod(
                qApp,
                [self, reachable] {
                    if (self) self->ComboBox_ChinaMode->setVisible(!reachable);
                },
                Qt::QueuedConnection);
        }).detach();
    }
    FInitialized = true;
}

// ---- recent list ----------------------------------------------------------------------------------------

void TFormWelcome::SetMRUListIsBlank(bool Blank) {
    FMRUListIsBlank = Blank;
    Stack_MRU->setCurrentWidget(Blank ? Panel_Welcome : Panel_MRU);
}

int TFormWelcome::ThumbSize() const {
    return FThumbSizes[std::clamp(FThumbSizeIndex, 0, 2)];
}

// A stored value out of range is pulled in, so 7 becomes 2, the large size. Before Init there are
// no rows yet, so only the column width is set.
void TFormWelcome::SetThumbSizeIndex(int Index) {
    FThumbSizeIndex = std::clamp(Index, 0, 2);
    QAction* items[] = {MIThumbSmall, MIThumbMedium, MIThumbLarge};
    if (items[FThumbSizeIndex]) items[FThumbSizeIndex]->setChecked(true);
    // The column is the thumbnail plus 8 scaled pixels, which leaves a little air on both sides.
    VST->header()->resizeSection(0, Scale(8) + ThumbSize());
    if (FInitialized) RefreshMRUView();
}

void TFormWelcome::SetDPIScale(float Scale) {
    // Comparing the scale alone is not enough: the size table may not hold values for it yet, so
    // its last entry is checked as well.
    if (Scale == FDPIScale && FThumbSizes[2] == static_cast<int>(std::lround(160 * Scale))) return;
    FDPIScale = Scale;
    const int bases[] = {64, 100, 160};
    // At a scale of 1.5 the sizes become 96, 150 and 240.
    for (int i = 0; i < 3; ++i)
        FThumbSizes[i] = static_cast<int>(std::lround(bases[i] * Scale));
    // The parameter hides the method of the same name, hence this->.
    VST->header()->resizeSection(0, this->Scale(8) + ThumbSize());
    if (FInitialized) RefreshMRUView();
}

void TFormWelcome::SetMaxMRUCount(int Count) {
    // Zero or a negative count falls back to 9.
    if (Count <= 0) Count = 9;
    (Count == 5 ? MIMax5 : MIMax9)->setChecked(true);
    // The count is capped before it is narrowed to 8 bits; without that, 300 would wrap around to
    // 44.
    if (TMRUFiles* list = MRUList()) list->SetMaxEntries(static_cast<uint8_t>(std::min(Count, 255)));
}

// Fills in the row's picture and height from the entry stored under EntryRole, which must be set
// before the call. A preview that exists but cannot be decoded leaves the picture empty and the
// height at its default.
void TFormWelcome::PrepareRow(QTreeWidgetItem* Row) {
    const QString entry = Row->data(1, EntryRole).toString();
    const QString preview = GetArtworkPreviewFilename(entry);
    const int size = ThumbSize();
    // Made at the screen's pixels, so that thumbnails stay sharp on a scaled screen.
    const double dpr = std::max(1.0, devicePixelRatioF());
    // A size of 64 on a screen with a ratio of 1.5 is made 96 pixels wide and still takes up 64
    // logical ones.
    const int pixels = static_cast<int>(std::lround(size * dpr));
    QImage thumb;
    int height = kDefaultRowHeight;
    if (QFileInfo::exists(preview)) {
        thumb = PreviewThumbnail(preview, pixels);
        if (!thumb.isNull())
            height = std::max(Scale(kMinRowHeight), static_cast<int>(thumb.height() / dpr) + Scale(4));
    } else {
        // The square fits its row at every thumbnail size (its text shrinks to fit the square).
        const int fontPixels = static_cast<int>(std::lround(PixelSizeOf(Label_Update_Avail->font()) * dpr));
        thumb = CreateNoPreviewBitmap(pixels, fontPixels);
        height = std::max(Scale(kMinRowHeight), size + Scale(4));
    }
    QPixmap pm = thumb.isNull() ? QPixmap() : QPixmap::fromImage(thumb);
    pm.setDevicePixelRatio(dpr);
    Row->setData(0, ThumbRole, pm);
    // The delegate reads the height from this hint for both columns.
    Row->setSizeHint(0, QSize(size, height));
    Row->setSizeHint(1, QSize(-1, height));
}

// Rebuilds the rows from the shared list after pruning it, and shows the welcome texts when
// nothing is left. The flag turns away a second call that arrives while the first is still
// running.
void TFormWelcome::RefreshMRUView() {
    if (FIsUpdatingMRU) return;
    FIsUpdatingMRU = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Entries whose artwork is gone drop out (the console tells which).
        PruneMRUList();
        // The rows are about to be deleted, so both pointers to them are dropped first. The order
        // matters: clearing the hot row runs OnHotChange, which stores the old row in
        // FLastHotNode, so that one is cleared second.
        VST->SetHotNode(nullptr);
        FLastHotNode = nullptr;
        // Keeps the tree from repainting for every row; both the normal path and the handler turn
        // updates on again.
        VST->setUpdatesEnabled(false);
        VST->clear();
        if (TMRUFiles* list = MRUList()) {
            for (const QString& entry : list->Files()) {
                auto* row = new QTreeWidgetItem;
                row->setData(1, EntryRole, entry);
                const QFileInfo info(entry);
                row->setText(1, info.fileName());
                row->setData(1, Qt::AccessibleDescriptionRole, info.absolutePath());
                row->setData(0, Qt::AccessibleTextRole, Tr("Preview"));
                row->setToolTip(1, entry + "\n" + Tr("Right click for options"));
                row->setToolTip(0, entry + "\n" + Tr("Right click for options"));
                PrepareRow(row);
                VST->addTopLevelItem(row);
            }
        }
        VST->setUpdatesEnabled(true);
        SetMRUListIsBlank(VST->topLevelItemCount() == 0);
    } catch (...) {
        VST->setUpdatesEnabled(true);
    }
    // Reached after an exception too, so the wait cursor and the guard flag are not left on.
    // Override cursors are stacked, so each one set needs exactly one restore.
    QApplication::restoreOverrideCursor();
    FIsUpdatingMRU = false;
    FPendingUpdateMRU = false;
}

void TFormWelcome::AddMRU(const QString& FilenameSanExt) {
    if (!MRUList()) return;
    // The qualification picks the free function, which the method of the same name hides.
    lw::AddMRU(FilenameSanExt); // saved to "RecentFiles.txt" at once; the App Menu's submenu follows
    FMRUListIsBlank = false;
    // Making thumbnails for a hidden page would be wasted work, so the refresh is left to
    // WMRefreshLayout.
    if (isVisible())
        RefreshMRUView();
    else
        FPendingUpdateMRU = true;
}

// Closes the page first and loads afterwards, so the artwork's messages do not appear behind it. A
// missing load callback counts as a failure and gives the error box.
void TFormWelcome::OpenRow(QTreeWidgetItem* Row) {
    if (!Row) return;
    const QString entry = Row->data(1, EntryRole).toString();
    // Entry and position are read before closing and loading, so nothing below depends on the row
    // if the list is rebuilt meanwhile.
    const bool first = VST->indexOfTopLevelItem(Row) == 0;
    close();
    const bool ok = Host.LoadArtworkWithChecking && Host.LoadArtworkWithChecking(entry, first);
    if (!ok) ShowMessageBox(TMsgKind::mkError, "Lumiwash", _("Error opening artwork."), {mrOk});
}

// The row comes from FLastHotNode and may be null. Its entry is copied out because the refresh
// deletes the row, and the list is saved at once so the removal lasts.
void TFormWelcome::DeleteEntry(QTreeWidgetItem* Row) {
    if (!Row || !MRUList()) return;
    const QString entry = Row->data(1, EntryRole).toString();
    MRUList()->Remove(entry);
    MRUList()->SaveToFile(RecentFilesPath());
    RefreshMRUView();
}

void TFormWelcome::ClearAll() {
    // The same order as in RefreshMRUView: clearing the hot row sets FLastHotNode, which is
    // therefore emptied after it and before the rows go.
    VST->SetHotNode(nullptr);
    FLastHotNode = nullptr;
    VST->clear();
    if (TMRUFiles* list = MRUList()) {
        list->Clear();
        list->SaveToFile(RecentFilesPath());
    }
    SetMRUListIsBlank(true);
}

// ---- feeds ----------------------------------------------------------------------------------------------

void TFormWelcome::StartFeed(bool Blog) {
    const std::string url = Blog ? OnlineConfig().BlogFeed : OnlineConfig().ForumFeed;
    // Atomic, as the feed's callbacks write it while the timer reads it.
    std::atomic<int>& state = Blog ? FBlogRSSState : FForumRSSState;
    QTreeWidget* list = Blog ? lvBlogFeed : lvForumFeed;
    QLabel* none = Blog ? Label_NoFeed_Blog : Label_NoFeed_Forum;
    QLabel* latest = Blog ? Label_LatestEntries : Label_LatestTopics;
    QProgressBar* indicator = Blog ? scActivityIndicator_blog : scActivityIndicator_Forum;
    // Puts the heading back after an earlier "Error loading".
    latest->setText(Blog ? Tr("Latest Entries") : Tr("Latest Topics"));
    if (url.empty()) {
        // Nothing to fetch: the page says so and no thread starts.
        indicator->setVisible(false);
        list->setVisible(false);
        none->setVisible(true);
        // Having nothing to load counts as done; otherwise TimerUITimer would wait for this feed
        // and not go on to the update check.
        state = 1;
        return;
    }
    none->setVisible(false);
    indicator->setVisible(true);
    std::unique_ptr<TRSSFeedThread>& slot = Blog ? FBlogThread : FForumThread;
    try {
        // A refresh while the last one still runs lets that one finish on its own.
        std::erase_if(FRetired, [](const auto& t) { return t->Finished(); });
        // Moving the running thread out leaves the slot empty, so the assignment below does not
        // destroy it. Finished ones were dropped from FRetired just before, which keeps that list
        // short.
        if (slot && !slot->Finished()) FRetired.push_back(std::move(slot));
        slot = std::make_unique<TRSSFeedThread>();
        slot->Init(url, this, kMaxFeedEntries);
        slot->OnStart = [&state](bool) { state = 0; };
        slot->OnFinish = [&state](bool ok) { state = ok ? 1 : -1; };
        slot->OnClear = [list] { list->clear(); };
        slot->OnRow = [list](const TFeedEntry& row) {
            // The link goes into the hidden second column, where the click handlers pick it up.
            auto* item = new QTreeWidgetItem(list, {row.Title, row.Link});
            item->setToolTip(0, row.Link);
        };
        slot->OnError = [this](const std::string& msg) {
            if (Host.ReportError) Host.ReportError(msg);
        };
        // Set before the start, so that a timer tick in between does not take the previous result
        // for the new one.
        state = 0;
        slot->Start();
    } catch (const std::exception& e) {
        if (Host.ReportError)
            Host.ReportError(
                std::string(Blog ? "Error in RefreshBlogFeed: " : "Error in RefreshForumFeed: ") + e.what());
    }
}

void TFormWelcome::RefreshBlogFeed() {
    StartFeed(true);
    // The timer may have stopped because the feeds were done, the connection was lost or the page
    // was hidden. Before Init it is left alone, as Init starts it.
    if (!Timer_UI->isActive() && FInitialized) Timer_UI->start();
}

void TFormWelcome::RefreshForumFeed() {
    StartFeed(false);
    if (!Timer_UI->isActive() && FInitialized) Timer_UI->start();
}

// Does nothing while offline, so the no-connection picture stays. Errors are swallowed because the
// feeds are an extra and must not disturb showing the page.
void TFormWelcome::RefreshWhenOnline() {
    try {
        if (!CheckInternetConnection()) return;
        ShowNoConnection(false);
        RefreshForumFeed();
        RefreshBlogFeed();
    } catch (...) {
    }
}

// Only the change from off to on loads the feeds; repeated calls with the same value do not, and
// switching off leaves the page as it is.
void TFormWelcome::SetForumBlogEnabled(bool On) {
    const bool changed = On != FForumBlogEnabled;
    FForumBlogEnabled = On;
    if (changed && On) RefreshWhenOnline();
}

// Turns one feed's state into what the user sees, at each timer tick. State 0 changes nothing, so
// the activity bar goes on.
void TFormWelcome::FollowFeed(bool Blog) {
    const int state = Blog ? FBlogRSSState : FForumRSSState;
    QTreeWidget* list = Blog ? lvBlogFeed : lvForumFeed;
    QProgressBar* indicator = Blog ? scActivityIndicator_blog : scActivityIndicator_Forum;
    QLabel* latest = Blog ? Label_LatestEntries : Label_LatestTopics;
    QLabel* none = Blog ? Label_NoFeed_Blog : Label_NoFeed_Forum;
    const bool online = CheckInternetConnection();
    // A feed without an address is also in state 1, but its "No feed configured" label is up, so
    // the empty list stays hidden.
    if (state == 1 && !list->isVisible() && !none->isVisible()) {
        indicator->setVisible(false);
        list->setVisible(true);
    } else if (state == -1 && online) {
        indicator->setVisible(false);
        list->setVisible(false);
        latest->setText(Tr("Error loading"));
    } else if (state == -1) {
        // Without a connection the picture is shown for both feeds together.
        ShowNoConnection(true);
    }
}

void TFormWelcome::TimerUITimer() {
    const bool online = CheckInternetConnection();
    // A lost connection overrides what the threads last reported, so that FollowFeed shows the
    // picture.
    if (!online) FBlogRSSState = FForumRSSState = -1;
    FollowFeed(true);
    FollowFeed(false);
    // Both feeds must be done. If one has failed while online, polling goes on and a later refresh
    // can still lead to the update check.
    if (FBlogRSSState == 1 && FForumRSSState == 1) {
        Timer_UI->stop();
        Timer_Relay->start();
    }
    // Offline there is nothing left to follow; RefreshBlogFeed or RefreshForumFeed starts the
    // polling again.
    if (!online) {
        Timer_UI->stop();
        Timer_Relay->stop();
    }
}

void TFormWelcome::TimerRelayTimer() {
    Timer_Relay->stop();
    // The host decides whether a check is due; with either callback missing none is made.
    if (Host.NeedCheckUpdateOnStart && Host.NeedCheckUpdateOnStart() && Host.QuietUpdateCheck)
        Host.QuietUpdateCheck();
}

// Reached from the combo box and from RestoreFromStorage. The flag is set first because
// ApplyWebButtons chooses the addresses by it.
void TFormWelcome::SetChinaMode(bool On) {
    FChinaMode = On;
    Button_FanPage->setToolTip(On ? QString::fromUtf8("Lumiwash\u5FAE\u535A")
                                  : Tr("Visit our Facebook page"));
    Button_Videos->setToolTip(On ? Tr("Watch demo videos") + QString::fromUtf8(" (\u4F18\u9177)")
                                 : Tr("Watch demo videos"));
    if (ComboBox_ChinaMode->currentIndex() != (On ? 1 : 0)) {
        // Without the blocker the new index would call this method again.
        const QSignalBlocker block(ComboBox_ChinaMode);
        ComboBox_ChinaMode->setCurrentIndex(On ? 1 : 0);
    }
    ApplyWebButtons();
}

// ---- showing and closing ------------------------------------------------------------------------------

void TFormWelcome::showEvent(QShowEvent* E) {
    // Comes first, so that the list is filled before the window appears.
    if (!FInitialized) Init();
    // Whole on the screen it opens on (a stored size from a larger screen, a scaled desktop).
    if (const QScreen* s = screen()) {
        const QRect a = s->availableGeometry();
        // resize() takes the size without the frame, so the frame's share is measured here and
        // subtracted when the window has to shrink.
        const QSize frame = frameGeometry().size() - size();
        if (width() + frame.width() > a.width() || height() + frame.height() > a.height())
            resize(std::min(width(), a.width() - frame.width()),
                   std::min(height(), a.height() - frame.height()));
        QRect r = frameGeometry();
        // As in CentreOnOwner, the inner max keeps the bounds in order when the frame is wider
        // than the screen.
        r.moveLeft(std::clamp(r.left(), a.left(), std::max(a.left(), a.right() - r.width() + 1)));
        r.moveTop(std::clamp(r.top(), a.top(), std::max(a.top(), a.bottom() - r.height() + 1)));
        if (r.topLeft() != frameGeometry().topLeft()) move(r.topLeft());
    }
    // Centring happens once for each time the flag is set, so later shows keep the place the user
    // chose.
    if (InitPositionFlag()) {
        SetInitPositionFlag(false);
        CentreOnOwner();
    }
    if (Host.SetWelcomeButtonDown) Host.SetWelcomeButtonDown(true);
    // Once only, the two feeds share the height evenly: 401 pixels are split into 201 and 200.
    // Stored pane sizes, where present, are applied later and replace this.
    if (FixInitUIBugPending) {
        FixInitUIBugPending = false;
        if (auto* split = scExPanel_Feeds) {
            const int h = split->height() + BorderFrameWidth();
            split->setSizes({h - h / 2, h / 2});
        }
    }
    // hideEvent stopped the timer. A feed still loading at that time needs it again, or its result
    // would not be shown.
    if (FInitialized && !Timer_UI->isActive() && (FBlogRSSState == 0 || FForumRSSState == 0))
        Timer_UI->start();
    TSCFormBase::showEvent(E);
    // Posted rather than called, so that it is handled after this event has returned.
    QCoreApplication::postEvent(this, new QEvent(RelayoutEvent()));
}

// Applies the sizes kept by RestoreFromStorage, each only when positive. They are cleared at the
// end, so a later layout refresh does not undo the user's own dragging.
void TFormWelcome::ApplyPaneSizes() {
    if (FPendingLeftWidth > 0) {
        const int total = scExPanel_Middle->width() - scExPanel_Middle->handleWidth();
        // Below 100 the two limits of the clamp would cross, so a splitter that small is left
        // alone.
        if (total > 100) {
            // Both panes keep at least 50 pixels: with 600 in total, a stored 580 becomes 550 and
            // 50.
            const int left = std::clamp(FPendingLeftWidth, 50, total - 50);
            scExPanel_Middle->setSizes({left, total - left});
        }
    }
    if (FPendingForumHeight > 0) {
        const int total = scExPanel_Feeds->height() - scExPanel_Feeds->handleWidth();
        if (total > 100) {
            const int forum = std::clamp(FPendingForumHeight, 50, total - 50);
            scExPanel_Feeds->setSizes({total - forum, forum});
        }
    }
    FPendingLeftWidth = FPendingForumHeight = 0;
}

void TFormWelcome::WMRefreshLayout() {
    TSCFormBase::WMRefreshLayout();
    if (isVisible()) {
        // Settles the layout now, because ApplyPaneSizes works from the splitters' current sizes.
        if (QLayout* l = ClientPanel()->layout()) l->activate();
        ApplyPaneSizes();
    }
    // Set by AddMRU while the page was hidden; RefreshMRUView clears it.
    if (!FPendingUpdateMRU) return;
    VST->setVisible(false);
    if (TMRUFiles* list = MRUList()) {
        // What another part of the program wrote meanwhile.
        list->LoadFromFile(RecentFilesPath());
    }
    RefreshMRUView();
    VST->setVisible(true);
}

void TFormWelcome::WMRefreshAfterShow() {
    TSCFormBase::WMRefreshAfterShow();
    // A page created offline does not load the feeds by itself at a show; a click on a feed's
    // heading still does.
    if (FForumBlogEnabled && !FOfflineAtCreation) RefreshWhenOnline();
    VST->viewport()->update();
}

void TFormWelcome::closeEvent(QCloseEvent* E) {
    TSCFormBase::closeEvent(E);
}

// Covers every way the page disappears, not just closing. The check box is reported here again, so
// the host has its final state.
void TFormWelcome::hideEvent(QHideEvent* E) {
    Timer_UI->stop();
    if (Host.SetDontShowAgain) Host.SetDontShowAgain(CheckBox_DontShowAgain->isChecked());
    if (Host.SetWelcomeButtonDown) Host.SetWelcomeButtonDown(false);
    TSCFormBase::hideEvent(E);
}

void TFormWelcome::keyPressEvent(QKeyEvent* E) {
    if (E->key() == Qt::Key_Escape) {
        // The page is closed first, so that the main window then receives the focus.
        close();
        if (Host.FocusMain) Host.FocusMain();
        return;
    }
    TSCFormBase::keyPressEvent(E);
}

void TFormWelcome::changeEvent(QEvent* E) {
    TSCFormBase::changeEvent(E);
    if (E->type() == QEvent::LanguageChange) UpdateTranslation();
}

// Gives the link labels their click and keyboard behaviour, and the update notice its hover text.
// Events are passed on to the base class, apart from a click or key on the help label, which ends
// here.
bool TFormWelcome::eventFilter(QObject* Watched, QEvent* E) {
    // The release counts, as with an ordinary button, and only that of the left button.
    const bool click =
        E->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(E)->button() == Qt::LeftButton;
    const bool key = E->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(E)->key() == Qt::Key_Return ||
                                                       static_cast<QKeyEvent*>(E)->key() == Qt::Key_Space);
    if (click || key) {
        if (Watched == Label_ShowHelp) {
            if (Host.ShowHelp) Host.ShowHelp();
            return true;
        }
        if (Watched == Label_Blog)
            OpenAddress(OnlineConfig().Blog);
        else if (Watched == Label_Forum)
            OpenAddress(OnlineConfig().Forum);
        else if (Watched == Label_LatestEntries)
            RefreshBlogFeed();
        else if (Watched == Label_LatestTopics)
            RefreshForumFeed();
        else if (Watched == Label_Update_Avail && Host.ShowUpdateLog)
            Host.ShowUpdateLog();
    }
    if (Watched == Label_Update_Avail) {
        if (E->type() == QEvent::Enter)
            Label_Update_Avail->setText(Tr("What's New"));
        else if (E->type() == QEvent::Leave)
            ShowUpdate(FNewVersionStr);
    }
    return TSCFormBase::eventFilter(Watched, E);
}

// ---- storage --------------------------------------------------------------------------------------------

void TFormWelcome::RestoreFromStorage(const TIniFile& Ini) {
    auto read = [&Ini](const char* name, int def) { return Ini.ReadInteger(kSection, Key(name), def); };
    const int left = read("scExPanel_Middle_Left.Width", -1);
    int forum = read("scExPanel_Forum.Height", -1);
    // When the first key is missing or not positive, the second one, which SaveToStorage also
    // writes, supplies the height.
    if (forum <= 0) forum = read("Panel_Forum.Height", -1);
    const int w = read("ClientWidth", 0), h = read("ClientHeight", 0);
    // Width and height are judged separately: a usable one is applied even when the other is
    // missing, and the missing one keeps its present value.
    if (w > 50 && h > 50)
        resize(w, h);
    else if (w > 50)
        resize(w, height());
    else if (h > 50)
        resize(width(), h);
    // The panes take their sizes once the page is laid out (at its next show).
    FPendingLeftWidth = left;
    // A missing size arrives as -1, which ApplyPaneSizes ignores.
    FPendingForumHeight = forum;
    if (isVisible()) ApplyPaneSizes();
    const int region = read("ComboBox_ChinaMode.ItemIndex", 0);
    if (region >= 0 && region < ComboBox_ChinaMode->count()) {
        // The signal is blocked so that the region is applied once, by the call at the end.
        const QSignalBlocker block(ComboBox_ChinaMode);
        ComboBox_ChinaMode->setCurrentIndex(region);
    }
    // Both setters correct odd values themselves, so what was read needs no check here.
    SetThumbSizeIndex(read("Thumbsize", 0));
    SetMaxMRUCount(read("MaxMRUCount", 9));
    Ini.ReadBool(kSection, Key("ChinaMode"), false);
    // The region follows the combo box.
    SetChinaMode(ComboBox_ChinaMode->currentIndex() == 1);
}

void TFormWelcome::SaveToStorage(TIniFile& Ini) const {
    auto write = [&Ini](const char* name, int64_t v) { Ini.WriteInteger(kSection, Key(name), v); };
    const QList<int> middle = scExPanel_Middle->sizes();
    const QList<int> feeds = scExPanel_Feeds->sizes();
    write("Panel_Forum.Height", Panel_Forum->height());
    write("ComboBox_ChinaMode.ItemIndex", ComboBox_ChinaMode->currentIndex());
    // The splitter's own list gives the size of pane 0; the widget's width only stands in when
    // that list is empty.
    write("scExPanel_Middle_Left.Width", middle.isEmpty() ? scExPanel_Middle_Left->width() : middle[0]);
    write("scExPanel_Forum.Height", feeds.size() < 2 ? scExPanel_Forum->height() : feeds[1]);
    write("Thumbsize", FThumbSizeIndex);
    // Taken from the list, not from the menu's check marks, so the limit in force is what gets
    // stored.
    write("MaxMRUCount", MRUList() ? MRUList()->MaxEntries() : 9);
    Ini.WriteBool(kSection, Key("ChinaMode"), FChinaMode);
    // width() and height() leave out the frame, just as resize() does when the values are read
    // back.
    write("ClientWidth", width());
    write("ClientHeight", height());
}

} // namespace lw
