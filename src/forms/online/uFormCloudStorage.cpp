/*
 * Lists a folder of the file exchange server, uploads one chosen file to it and downloads the
 * listed files into a temporary folder shown as thumbnails. Each of these goes through
 * StartOperation, which runs the network work on a worker thread and queues the outcome back to
 * the window's thread. SetBusy(true) comes before it, and the queued completion clears the busy
 * state, so one operation runs at a time. A refresh wanted meanwhile is remembered and done
 * afterwards. The window refuses to close while busy, and its destructor cancels and joins the
 * worker before removing the temporary folder.
 */
#include "uFormCloudStorage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "uConsole.h"
#include "uFrImageTree.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"
#include "uUtilsText.h"

namespace lw {

namespace {

// The words for the user's box (a failure of the secure connection in their language, with what to
// do); the client's own words go to the console beside them.
std::string FailureText(const TFtpClient& c) {
    // Called inside the work functions, thus on the worker thread; the console is therefore
    // written through its thread-safe call. The extra line appears only when the user's words
    // differ from the client's.
    const std::string user = c.UserError();
    if (user != c.Error() && Console) Console->DisplayThreadSafe("File exchange: " + c.Error());
    return user;
}

} // namespace

namespace fs = std::filesystem;

// The first entry is the one selected at the start. Entries may end with a slash or not, as
// ShowListing adds a missing one.
const char* const TFormCloudStorage::RemotePaths[3] = {"~/public_html/files/upload/",
                                                       "~/ownclouddata/admin/files", "~/filerundata"};
// Masks separated by semicolons; the selected text goes to the client's List call unchanged.
const char* const TFormCloudStorage::FileFilters[6] = {"*.*",   "*.jpg",       "*.webp",
                                                       "*.qaw", "*.qaw;*.jpg", "*.webp;*.jpg"};

// ---- the grid

TFolderImageGrid::TFolderImageGrid(QWidget* Parent) : QListWidget(Parent) {
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setWordWrap(true);
    SetCellSize(100, 10);
}

// Sets the thumbnail box and the grid step around it, which leaves room for one text line and 4
// pixels below the picture. A cell of 100 with spacing 10 gives steps of 110 across and 114 plus
// the font height down. Cells smaller than 16 are raised to 16.
void TFolderImageGrid::SetCellSize(int CellSize, int Spacing) {
    FCell = std::max(16, CellSize);
    setIconSize(QSize(FCell, FCell));
    setGridSize(QSize(FCell + Spacing, FCell + Spacing + fontMetrics().height() + 4));
    // The gap is already part of the grid size.
    setSpacing(0);
}

// Rebuilds the grid from the folder's jpg and webp files. An unset or missing folder leaves it
// empty.
void TFolderImageGrid::Reload() {
    clear();
    std::error_code ec;
    if (FFolder.empty() || !fs::is_directory(FFolder, ec)) return;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(FFolder, ec)) {
        if (!e.is_regular_file(ec)) continue;
        if (MatchesMaskList(e.path().filename().string(), "*.jpg;*.webp")) files.push_back(e.path());
    }
    // A directory iterator gives no defined order, so the paths are sorted to keep the pictures in
    // the same places between reloads.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        QImageReader reader(QString::fromStdString(f.string()));
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        // The target size is set before reading, so that the picture is delivered already reduced:
        // 4000 x 3000 in a cell of 100 becomes 100 x 75. The box is square, so a picture turned by
        // its orientation tag still fits. When the size is unknown the picture is read at full
        // size.
        if (full.isValid()) reader.setScaledSize(full.scaled(FCell, FCell, Qt::KeepAspectRatio));
        QPixmap thumb = QPixmap::fromImage(reader.read());
        auto* item = new QListWidgetItem(QIcon(thumb), QString::fromStdString(f.filename().string()), this);
        item->setToolTip(QString::fromStdString(f.filename().string()));
    }
}

// ---- the window

TFormCloudStorage::TFormCloudStorage(const TNetServiceConfig& Config, QWidget* Owner)
    : TSCForm(Owner), FConfig(Config) {
    setObjectName("FormCloudStorage");
    SetCaption(Tr("Cloud Storage"));
    setWindowTitle(Tr("Cloud Storage"));
    setModal(true);
    if (Owner) SetInitPositionFlag(true);
    auto* client = static_cast<QVBoxLayout*>(ClientPanel()->layout());
    auto* body = new QWidget(ClientPanel());
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(10, 8, 10, 10);

    // The folder, the filter and the operations.
    auto* top = new QHBoxLayout();
    ComboBox_RemotePath = new QComboBox(body);
    ComboBox_RemotePath->setObjectName("ComboBox_RemotePath");
    for (const char* p : RemotePaths)
        ComboBox_RemotePath->addItem(QString::fromUtf8(p));
    ComboBox_RemotePath->setAccessibleName(Tr("Remote folder"));
    ComboBox_RemotePath->setMinimumContentsLength(24);
    ComboBox_FileFilter = new QComboBox(body);
    ComboBox_FileFilter->setObjectName("ComboBox_FileFilter");
    for (const char* f : FileFilters)
        ComboBox_FileFilter->addItem(QString::fromUtf8(f));
    ComboBox_FileFilter->setAccessibleName(Tr("File filter"));
    Button_RefeshFolder = new QPushButton(Tr("Refresh folder"), body);
    Button_RefeshFolder->setObjectName("Button_RefeshFolder");
    Button_Upload = new QPushButton(Tr("Save"), body);
    Button_Upload->setObjectName("Button_Upload");
    Button_Upload->setToolTip(Tr("Upload"));
    Button_Upload->setAccessibleName(Tr("Upload"));
    Button_Download = new QPushButton(Tr("Load"), body);
    Button_Download->setObjectName("Button_Download");
    Button_Download->setToolTip(Tr("Download"));
    Button_Download->setAccessibleName(Tr("Download"));
    Button_Download->setEnabled(false);
    scGPCharGlyphButton1 = new QToolButton(body);
    scGPCharGlyphButton1->setObjectName("scGPCharGlyphButton1");
    scGPCharGlyphButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    scGPCharGlyphButton1->setToolTip(Tr("Open temp folder"));
    scGPCharGlyphButton1->setAccessibleName(Tr("Open temp folder"));
    top->addWidget(ComboBox_RemotePath, 2);
    top->addWidget(ComboBox_FileFilter, 1);
    top->addWidget(Button_RefeshFolder);
    top->addWidget(Button_Upload);
    top->addWidget(Button_Download);
    top->addWidget(scGPCharGlyphButton1);
    v->addLayout(top);

    // Progress.
    auto* progress = new QHBoxLayout();
    ProgressBar1 = new QProgressBar(body);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setAccessibleName(Tr("Transfer progress"));
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setMaximum(0);
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    Label_Progress = new QLabel(Tr("(Progress)"), body);
    Label_Progress->setObjectName("Label_Progress");
    scGPActivityBar = new QProgressBar(body);
    scGPActivityBar->setObjectName("scGPActivityBar");
    scGPActivityBar->setAccessibleName(Tr("Listing activity"));
    scGPActivityBar->setTextVisible(false);
    scGPActivityBar->setRange(0, 1);
    scGPActivityBar->setValue(0);
    scGPActivityBar->setMaximumWidth(120);
    progress->addWidget(ProgressBar1, 1);
    progress->addWidget(Label_Progress, 1);
    progress->addWidget(scGPActivityBar);
    v->addLayout(progress);

    // The cached pictures on the left, the remote list on the right.
    auto* split = new QSplitter(Qt::Horizontal, body);
    AwImageGrid1 = new TFolderImageGrid(split);
    AwImageGrid1->setObjectName("AwImageGrid1");
    AwImageGrid1->setAccessibleName(Tr("Downloaded pictures"));
    scGPPanel_ImageTree = new QWidget(split);
    scGPPanel_ImageTree->setObjectName("scGPPanel_ImageTree");
    auto* treeLayout = new QVBoxLayout(scGPPanel_ImageTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    ImageTree = new TFrameImageTree(scGPPanel_ImageTree);
    ImageTree->setObjectName("FrameImageTree");
    ImageTree->setAccessibleName(Tr("Remote files"));
    treeLayout->addWidget(ImageTree);
    ImageTree->Init();
    split->addWidget(AwImageGrid1);
    split->addWidget(scGPPanel_ImageTree);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    v->addWidget(split, 1);

    // The two edits (kept for what the exchange may carry later; they do nothing).
    auto* edits = new QHBoxLayout();
    auto* nameLabel = new QLabel(Tr("File name"), body);
    nameLabel->setObjectName("Label_filename");
    Edit_filename = new QLineEdit(body);
    Edit_filename->setObjectName("Edit_filename");
    Edit_filename->setAccessibleName(Tr("File name"));
    nameLabel->setBuddy(Edit_filename);
    auto* authorLabel = new QLabel(Tr("Author"), body);
    authorLabel->setObjectName("Label_Author");
    Edit_Author = new QLineEdit(body);
    Edit_Author->setObjectName("Edit_Author");
    Edit_Author->setAccessibleName(Tr("Author"));
    authorLabel->setBuddy(Edit_Author);
    edits->addWidget(nameLabel);
    edits->addWidget(Edit_filename, 1);
    edits->addWidget(authorLabel);
    edits->addWidget(Edit_Author, 1);
    v->addLayout(edits);
    client->addWidget(body, 1);

    // The remote list's font: the "File name" label's.
    ImageTree->OnGetFontSize = [nameLabel](int) {
        const int pt = nameLabel->font().pointSize();
        return pt > 0 ? pt : 9;
    };
    ApplyDPIScale();
    resize(860, 560);

    // The signals are connected after the boxes are filled. Adding the first item to an empty box
    // changes its index, which would otherwise start a listing while the window is still being
    // built.
    connect(ComboBox_RemotePath, &QComboBox::currentIndexChanged, this, [this] { RefreshRemoteListing(); });
    connect(ComboBox_FileFilter, &QComboBox::currentIndexChanged, this, [this] { RefreshRemoteListing(); });
    connect(Button_RefeshFolder, &QPushButton::clicked, this, [this] { RefreshRemoteListing(); });
    connect(Button_Upload, &QPushButton::clicked, this, [this] { Button_UploadClick(); });
    connect(Button_Download, &QPushButton::clicked, this, [this] { Button_DownloadClick(); });
    connect(scGPCharGlyphButton1, &QToolButton::clicked, this, [this] { OpenTempFolderClick(); });

    // The private cache folder.
    std::string tmpl = GetTempFolder() + "lwcloud.XXXXXX";
    // mkdtemp replaces the X characters in place, so tmpl holds the real name afterwards. If it
    // fails, FTempLocalCachePath stays empty, and downloading, opening the folder and the final
    // removal all test for that.
    if (mkdtemp(tmpl.data())) {
        FTempLocalCachePath = tmpl;
        AwImageGrid1->SetFolder(FTempLocalCachePath);
    } else {
        ShowMessageBox(TMsgKind::mkError, "Lumiwash", std::string(_("Cannot create folder")) + " " + tmpl);
    }
    UpdateRemotePath();
    RefreshRemoteListing();
}

// The order matters: the cancel flag asks the client to stop, the join waits until the worker no
// longer uses this window or the client, and only then do the files go. Calls still queued to this
// window are dropped by Qt when the object is destroyed.
TFormCloudStorage::~TFormCloudStorage() {
    if (FClient) FClient->Cancel = true;
    if (FWorker.joinable()) FWorker.join();
    std::error_code ec;
    if (!FTempLocalCachePath.empty()) fs::remove_all(FTempLocalCachePath, ec);
}

// Scales the cells from the 96 DPI design size: at 144 DPI the factor is 1.5, giving cells of 150
// with a spacing of 15.
void TFormCloudStorage::ApplyDPIScale() {
    const double s = logicalDpiX() / 96.0;
    AwImageGrid1->SetCellSize(static_cast<int>(std::lround(s * 100)), static_cast<int>(std::lround(s * 10)));
    ImageTree->SetDPIScale(static_cast<float>(s));
}

void TFormCloudStorage::UpdateRemotePath() {
    RemoteBasePath = ComboBox_RemotePath->currentText().toStdString();
}

void TFormCloudStorage::UploadFileToOwnFolder(const std::string&) {}

// The listing begun by the constructor may still be running here; RefreshRemoteListing then only
// notes the wish, and one more listing follows it.
void TFormCloudStorage::WMRefreshAfterShow() {
    TSCForm::WMRefreshAfterShow();
    RefreshRemoteListing();
}

// Switches the controls between idle and working. Calls must come in pairs, because Qt stacks
// override cursors and each On needs one Off to take its cursor away again.
void TFormCloudStorage::SetBusy(bool On, bool Listing) {
    FBusy = On;
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox_RemotePath, ComboBox_FileFilter,
                                                      Button_RefeshFolder, Button_Upload})
        w->setEnabled(!On);
    // Downloading also needs a listing with at least one name, so the completion must fill the
    // list before it calls SetBusy(false).
    Button_Download->setEnabled(!On && !FFilenameList.empty());
    // A range of 0 to 0 makes a progress bar run as a busy indicator; 0 to 1 stops it. Uploads and
    // downloads leave it at rest, as they report through the other bar.
    scGPActivityBar->setRange(0, On && Listing ? 0 : 1);
    if (On) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

// Runs Work on the worker thread and then Done on the window's thread. Work returns an empty
// string for success or the text to show the user, and must not touch widgets directly. Done runs
// after a failure too, before the error is shown. The caller sets the busy state first.
void TFormCloudStorage::StartOperation(std::function<std::string(TFtpClient&)> Work,
                                       std::function<void()> Done) {
    // The previous worker has to be joined before its std::thread is assigned again, since
    // assigning to a joinable thread terminates the program. The client is replaced after the join
    // because the old worker held a plain pointer to it.
    if (FWorker.joinable()) FWorker.join();
    FClient =
        std::make_unique<TFtpClient>(FConfig.FtpHost, FConfig.FtpPort, FConfig.FtpUser, FConfig.FtpPassword);
    TFtpClient* c = FClient.get();
    FWorker = std::thread([this, c, Work = std::move(Work), Done = std::move(Done)] {
        std::string error;
        // An exception leaving a thread function would end the program, so it becomes an ordinary
        // error text.
        try {
            error = Work(*c);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Queued to the window's thread, where widgets may be changed. Progress calls queued
        // earlier by the same worker are delivered first, so they cannot overwrite what Done sets.
        QMetaObject::invokeMethod(
            this,
            [this, error, Done] {
                // Done comes before SetBusy, which decides about the download button from the list
                // that Done may just have filled.
                if (Done) Done();
                SetBusy(false, false);
                if (!error.empty()) {
                    if (Console) Console->Display("File exchange: " + error, 1);
                    ShowMessageBox(TMsgKind::mkError, "Lumiwash",
                                   std::string(_("The file transfer failed.")) + "\n" + error);
                }
                // The folder again: after an upload that went well, or when the folder or the filter
                // changed meanwhile.
                const bool again = (error.empty() && FRelistAfter) || FListAgain;
                // Both marks are cleared before the new listing starts; otherwise its own
                // completion would find them set and list again without end.
                FRelistAfter = FListAgain = false;
                if (again) RefreshRemoteListing();
                emit OperationDone();
            },
            Qt::QueuedConnection);
    });
}

// Starts a fresh listing of the selected folder with the selected filter. The old entries go at
// once, so a failed listing leaves the tree empty and downloading disabled.
void TFormCloudStorage::RefreshRemoteListing() {
    // A running operation is not interrupted. Several calls during it set the same mark and lead
    // to a single listing afterwards.
    if (FBusy) {
        FListAgain = true;
        return;
    }
    UpdateRemotePath();
    ImageTree->Clear();
    FFilenameList.clear();
    FListed.clear();
    Button_Download->setEnabled(false);
    // Without a host no worker starts, but OperationDone is still emitted, so whoever waits for
    // the signal gets it on this path as well.
    if (FConfig.FtpHost.empty()) {
        Label_Progress->setText(Tr("No file exchange server is set up."));
        emit OperationDone();
        return;
    }
    SetBusy(true, true);
    // The folder and the masks are copied here, because the worker must not read the window's
    // fields or its boxes.
    const std::string folder = RemoteBasePath;
    const std::string masks = ComboBox_FileFilter->currentText().toStdString();
    // Shared by both functions below: the worker fills it, and Done reads it only after Work has
    // returned, so it needs no lock.
    auto files = std::make_shared<std::vector<TFtpEntry>>();
    StartOperation(
        [folder, masks, files](TFtpClient& c) {
            const bool ok = c.List(folder, masks, *files, [](const std::string& name) {
                if (Console)
                    Console->DisplayThreadSafe("File exchange: skipped the listed name \"" + name + "\"");
            });
            return ok ? std::string() : FailureText(c);
        },
        [this, files] {
            // Brings out the console lines that the worker left through the thread-safe call.
            if (Console) Console->DrainBuffer();
            ShowListing(*files);
        });
}

// Shows the entries in the tree and keeps them for the download. FListed holds the full entries
// with their sizes, FFilenameList the names alone, in the same order.
void TFormCloudStorage::ShowListing(const std::vector<TFtpEntry>& Files) {
    ImageTree->Clear();
    FListed = Files;
    FFilenameList.clear();
    for (size_t i = 0; i < Files.size(); ++i) {
        TTreeData d;
        // The tree gets the full remote path with exactly one slash added where the folder lacks
        // it: "~/filerundata" and "a.jpg" give "~/filerundata/a.jpg".
        d.Filename = RemoteBasePath + (RemoteBasePath.empty() || RemoteBasePath.back() == '/' ? "" : "/") +
                     Files[i].Name;
        // The node remembers the entry's position in Files, and so in FListed.
        d.FIndex = static_cast<int32_t>(i);
        d.FileSize = Files[i].Size;
        d.ModifiedDate = Files[i].ModifiedDate;
        ImageTree->AddNode(d);
        FFilenameList.push_back(Files[i].Name);
    }
    ImageTree->Refresh();
}

// Asks for one file and sends it to the selected folder. Cancelling the file dialog leaves the
// window as it was.
void TFormCloudStorage::Button_UploadClick() {
    if (FBusy) return;
    TFileDialogRequest req;
    req.Title = _("Upload");
    req.Filter = std::string(_("All files")) + "|*.*";
    const TFileDialogResult r = Prompter().OpenFileDialog(req);
    if (!r.Accepted || r.Files.empty()) return;
    const fs::path file = r.Files[0];
    std::error_code ec;
    // A progress bar counts in int, so the size is capped at INT32_MAX.
    FUploadMax = static_cast<int>(std::min<uintmax_t>(fs::file_size(file, ec), INT32_MAX));
    // An empty file has size 0, and a range of 0 to 0 would turn the bar into a busy indicator;
    // the maximum is therefore at least 1.
    ProgressBar1->setRange(0, std::max(1, FUploadMax));
    ProgressBar1->setValue(0);
    SetBusy(true, false);
    const std::string folder = RemoteBasePath;
    const int64_t max = FUploadMax;
    StartOperation(
        [this, file, folder, max](TFtpClient& c) {
            int64_t remote = 0;
            // The progress function is called during the upload on the worker thread, so it only
            // queues the new values to the window.
            const bool ok = c.Upload(file, folder, remote, [this, max](int64_t done, int64_t) {
                // Keeps the percentage below from dividing by zero for an empty file.
                if (max <= 0) return;
                QMetaObject::invokeMethod(
                    this,
                    [this, done, max] {
                        ProgressBar1->setValue(static_cast<int>(std::min<int64_t>(done, max)));
                        // For example, 50 of 200 bytes gives 25 percent.
                        const int percent = static_cast<int>(std::lround(double(done) * 100.0 / double(max)));
                        Label_Progress->setText(Tr("%1 of %2")
                                                    .arg(QString::number(percent) + "%")
                                                    .arg(QString::fromStdString(FormatByteSize(max))));
                    },
                    Qt::QueuedConnection);
            });
            if (!ok) return FailureText(c);
            if (Console)
                Console->DisplayThreadSafe("Uploaded " + file.filename().string() + ": " +
                                           std::to_string(remote) + " bytes on the server");
            return std::string();
        },
        [this] {
            if (Console) Console->DrainBuffer();
            ProgressBar1->setValue(0);
            // The folder again, with the new file.
            FRelistAfter = true;
        });
}

// Fetches all the listed files one after another, not a selection. It needs a listing and the
// temporary folder, and does nothing without them.
void TFormCloudStorage::Button_DownloadClick() {
    if (FBusy || FListed.empty() || FTempLocalCachePath.empty()) return;
    const int count = static_cast<int>(FListed.size());
    ProgressBar1->setRange(0, count);
    ProgressBar1->setValue(0);
    SetBusy(true, false);
    // A copy, so the worker's list stays the same whatever the window does with FListed.
    const std::vector<TFtpEntry> files = FListed;
    const std::string folder = RemoteBasePath;
    const fs::path cache = FTempLocalCachePath;
    StartOperation(
        [this, files, folder, cache, count](TFtpClient& c) {
            for (int i = 0; i < count; ++i) {
                std::error_code ec;
                // A copy left by an earlier download is removed first. Where there is none, the
                // call with an error code simply removes nothing.
                fs::remove(cache / files[i].Name, ec);
                const bool ok = c.Download(
                    folder, files[i].Name, cache, files[i].Size, [this, i, count](int64_t done, int64_t) {
                        // The label shows the bytes of the current file and the number of files
                        // finished before it: during the second of five files it ends with "(1 /
                        // 5)".
                        QMetaObject::invokeMethod(
                            this,
                            [this, done, i, count] {
                                Label_Progress->setText(Tr("%1 read (%2 / %3)")
                                                            .arg(QString::fromStdString(FormatByteSize(done)))
                                                            .arg(i)
                                                            .arg(count));
                            },
                            Qt::QueuedConnection);
                    });
                // The first failure ends the whole run. Files fetched before it stay in the cache
                // folder, and the grid is reloaded in either case.
                if (!ok) return FailureText(c);
                // The bar counts whole files, so it moves only when one is complete.
                QMetaObject::invokeMethod(
                    this, [this, i] { ProgressBar1->setValue(i + 1); }, Qt::QueuedConnection);
            }
            return std::string();
        },
        [this] {
            ProgressBar1->setRange(0, 1);
            ProgressBar1->setValue(0);
            Label_Progress->setText(Tr("Download done"));
            AwImageGrid1->Reload();
        });
}

void TFormCloudStorage::OpenTempFolderClick() {
    if (!FTempLocalCachePath.empty()) OpenFolder(FTempLocalCachePath.string());
}

// The single test for both ways of closing. While an operation runs it tells the user to wait,
// through Notify if that is set and otherwise in a message box, and returns true to keep the
// window open.
bool TFormCloudStorage::RefuseClose() {
    if (!FBusy) return false;
    const std::string title = _("File transfer in progress.");
    const std::string text = _("Please wait for it to finish.");
    if (Notify)
        Notify(title, text);
    else
        ShowMessageBox(TMsgKind::mkInformation, "Lumiwash", title + "\n" + text);
    return true;
}

// The close button arrives here; an ignored event leaves the window open.
void TFormCloudStorage::closeEvent(QCloseEvent* E) {
    if (RefuseClose()) {
        E->ignore();
        return;
    }
    TSCForm::closeEvent(E);
}

// Esc ends a dialog through reject without a close event, so the test is needed here as well.
void TFormCloudStorage::reject() {
    if (RefuseClose()) return;
    TSCForm::reject();
}

// Runs the window modally and returns after it has closed. The window is a local object, so its
// temporary folder with the downloaded pictures is removed on return.
void ShowCloudStorageWindow(QWidget* Owner,
                            std::function<void(const std::string&, const std::string&)> Notify) {
    TFormCloudStorage w(NetServiceConfig(), Owner);
    w.Notify = std::move(Notify);
    w.exec();
}

} // namespace lw
