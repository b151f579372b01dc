#pragma once
// The start page: the recent artworks as a list with preview thumbnails (a click reopens one), the
// latest entries of the blog and forum feeds, the update notice and the buttons to the web pages and
// the help. Created once at start-up (after the main window) and kept for the program's life;
// closing only hides it. The recent list itself is the program's one MRUList() (MRUfiles.h).
//
// Persistence: section "FormWelcome" of the main configuration file, keys scrambled.
//
// Main thread only; the feed threads report through atomics and the page's event loop.
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uSCFormBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace lw {

class TIniFile;
class TRSSFeedThread;
struct TFeedEntry;

struct TFormWelcomeHost {
    // Opens an artwork (its path without extension); false when it failed.
    std::function<bool(const QString& Entry, bool SkipAddMRU)> LoadArtworkWithChecking;
    std::function<void()> ShowHelp;                              // the main window's help action
    std::function<bool()> NeedCheckUpdateOnStart;                // false
    std::function<void()> QuietUpdateCheck;                      // the update check without a dialog
    std::function<void()> InstallUpdate;                         // the update notice's button; empty: hidden
    std::function<void()> ShowUpdateLog;                         // the notice's label; empty: nothing
    std::function<void(bool Down)> SetWelcomeButtonDown;         // the App Menu's "Welcome Screen"
    std::function<void(bool DontShow)> SetDontShowAgain;         // the system settings' start-page box
    std::function<void()> FocusMain;                             // Esc gives the focus back to the canvas
    std::function<bool()> SettingsFileExistedAtStart;            // true
    std::function<void(const std::string& Message)> ReportError; // the usage log's error path
    std::function<void(const std::string& Address)> OpenURL;     // the desktop's browser
    std::function<void(const std::string& File)> ShowInFolder;   // the file manager, file selected
    std::function<bool(const std::string& Address)> IsSiteReachable; // the first run's region test
};

// The recent list's rows: thumbnail and the two text lines, the hot row underlined.
class TMRUTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TMRUTree(QWidget* Parent);
    QTreeWidgetItem* HotNode() const { return FHot; }
    void SetHotNode(QTreeWidgetItem* Item);
    std::function<void(QTreeWidgetItem* Previous)> OnHotChange;

protected:
    void mouseMoveEvent(QMouseEvent* E) override;
    void leaveEvent(QEvent* E) override;
    bool viewportEvent(QEvent* E) override;

private:
    QTreeWidgetItem* FHot = nullptr;
};

class TMRUDelegate : public QStyledItemDelegate {
public:
    TMRUDelegate(TMRUTree* Tree, std::function<QFont()> Font)
        : QStyledItemDelegate(Tree), FTree(Tree), FFont(std::move(Font)) {}
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

private:
    TMRUTree* FTree;
    std::function<QFont()> FFont; // the rows' text font
};

class TFormWelcome : public TSCFormBase {
    Q_OBJECT
public:
    // Item data of a recent row: the entry (column 1).
    static constexpr int EntryRole = Qt::UserRole + 1;

    explicit TFormWelcome(QWidget* Owner);
    ~TFormWelcome() override;

    TFormWelcomeHost Host;
    // Set by the window's first layout: on the next show the forum panel takes half the height.
    bool FixInitUIBugPending = false;
    // Centres the page over its owner, inside the owner's screen.
    void CentreOnOwner();

    // Prepares the page once (FormShow calls it when it has not run).
    void Init();
    bool Initialized() const { return FInitialized; }
    // An opened or saved artwork (path without extension) goes to the top of the recent list.
    void AddMRU(const QString& FilenameSanExt);
    // Rebuilds the list from MRUList(), dropping entries whose artwork is gone.
    void RefreshMRUView();
    void UpdateTranslation();
    // Shows the update notice for a release date text; empty hides it.
    void ShowUpdate(const QString& NewVersionStr);
    void RefreshBlogFeed();
    void RefreshForumFeed();
    void RefreshWhenOnline();

    int BlogRSSState() const { return FBlogRSSState; }
    int ForumRSSState() const { return FForumRSSState; }
    bool MRUListIsBlank() const { return FMRUListIsBlank; }
    void SetMRUListIsBlank(bool Blank);
    int ThumbSizeIndex() const { return FThumbSizeIndex; }
    void SetThumbSizeIndex(int Index);
    int ThumbSize() const;
    bool ForumBlogEnabled() const { return FForumBlogEnabled; }
    void SetForumBlogEnabled(bool On);
    bool ChinaMode() const { return FChinaMode; }
    void SetChinaMode(bool On);
    float DPIScale() const { return FDPIScale; }
    void SetDPIScale(float Scale);
    bool PendingUpdateMRU() const { return FPendingUpdateMRU; }
    // The maximum count the list menu ticks (5 or 9) and the list's own.
    void SetMaxMRUCount(int Count);

    // The main configuration file's section "FormWelcome".
    void RestoreFromStorage(const TIniFile& Ini);
    void SaveToStorage(TIniFile& Ini) const;

    // Opens the recent row (closes the page first); shows "Error opening artwork." when it fails.
    void OpenRow(QTreeWidgetItem* Row);
    void DeleteEntry(QTreeWidgetItem* Row);
    void ClearAll();
    // The quiet update check's relay: once both feeds finished.
    void TimerRelayTimer();
    void TimerUITimer();

    // The controls.
    TMRUTree* VST = nullptr;
    QWidget* Panel_MRU = nullptr;
    QWidget* Panel_Welcome = nullptr;
    QStackedWidget* Stack_MRU = nullptr;
    QLabel* Label_ReopenArtwork = nullptr;
    QLabel* Label_ShowHelp = nullptr;
    QLabel* Label_WatchDemos = nullptr;
    QMenu* PMMRUList = nullptr;
    QMenu* PMMRUItem = nullptr;
    QTreeWidget* lvBlogFeed = nullptr;
    QTreeWidget* lvForumFeed = nullptr;
    QProgressBar* scActivityIndicator_blog = nullptr;
    QProgressBar* scActivityIndicator_Forum = nullptr;
    QLabel* Image32_NoConnection_Blog = nullptr;
    QLabel* Image32_NoConnection_Forum = nullptr;
    QLabel* Label_NoFeed_Blog = nullptr;
    QLabel* Label_NoFeed_Forum = nullptr;
    QLabel* Label_Blog = nullptr;
    QLabel* Label_Forum = nullptr;
    QLabel* Label_LatestEntries = nullptr;
    QLabel* Label_LatestTopics = nullptr;
    QMenu* PM_BlogCaptionBar = nullptr;
    QMenu* PM_ForumCaptionBar = nullptr;
    QWidget* Panel_Update_Notify = nullptr;
    QLabel* Label_Update_Avail = nullptr;
    class TFrameUpdateButton* FrameUpdateButton = nullptr; // the notice's update button
    QToolButton* Button_Samples = nullptr;
    QToolButton* Button_Videos = nullptr;
    QToolButton* Button_FanPage = nullptr;
    QToolButton* Button_Feedback = nullptr;
    QCheckBox* CheckBox_DontShowAgain = nullptr;
    QComboBox* ComboBox_ChinaMode = nullptr;
    QLabel* Label_version = nullptr;
    QLabel* Label_BitVersion = nullptr;
    QSplitter* scExPanel_Middle = nullptr; // recent list | feeds
    QSplitter* scExPanel_Feeds = nullptr;  // blog / forum
    QWidget* scExPanel_Middle_Left = nullptr;
    QWidget* scExPanel_Forum = nullptr;
    QWidget* Panel_Forum = nullptr;
    QTimer* Timer_UI = nullptr;
    QTimer* Timer_Relay = nullptr;
    QAction* MIThumbSmall = nullptr;
    QAction* MIThumbMedium = nullptr;
    QAction* MIThumbLarge = nullptr;
    QAction* MIMax5 = nullptr;
    QAction* MIMax9 = nullptr;
    QAction* MIMax20 = nullptr;

protected:
    void showEvent(QShowEvent* E) override;
    void closeEvent(QCloseEvent* E) override;
    void hideEvent(QHideEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void changeEvent(QEvent* E) override;
    void WMRefreshAfterShow() override;
    void WMRefreshLayout() override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    void Build();
    QWidget* BuildFeedPanel(bool Blog);
    void PrepareRow(QTreeWidgetItem* Row);
    void ApplyTexts();
    void ApplyWebButtons();
    void ApplyPaneSizes();
    void StartFeed(bool Blog);
    void FollowFeed(bool Blog);
    void ShowNoConnection(bool Offline);
    void OpenAddress(const std::string& Address);
    int Scale(int V) const;

    QString FNewVersionStr;
    std::atomic<int> FBlogRSSState{0}, FForumRSSState{0};
    bool FMRUListIsBlank = true;
    QTreeWidgetItem* FLastHotNode = nullptr;
    int FThumbSizeIndex = 0;
    bool FInitialized = false;
    bool FIsUpdatingMRU = false;
    bool FPendingUpdateMRU = false;
    bool FForumBlogEnabled = true;
    bool FChinaMode = false;
    float FDPIScale = 1.0f;
    bool FOfflineAtCreation = false;
    int FThumbSizes[3] = {64, 100, 160};
    int FPendingLeftWidth = 0, FPendingForumHeight = 0; // restored, applied once laid out
    std::unique_ptr<TRSSFeedThread> FBlogThread, FForumThread;
    std::vector<std::unique_ptr<TRSSFeedThread>> FRetired; // replaced while they still ran
};

} // namespace lw
