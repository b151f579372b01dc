#pragma once
// The file-exchange window ("Cloud Storage"): lists the files of a folder on the exchange's FTP
// server that match a file-name filter, uploads a file the user picks, and downloads every listed
// file into a private cache folder whose pictures it shows in a thumbnail grid.
//
// The FTP work runs on a worker thread, one operation at a time, reporting its progress and end to
// the window; meanwhile the operation buttons are disabled and closing is refused with a
// notification. An error ends the operation with an error box naming the reason; the window stays
// usable. The cache folder is made at creation and deleted with the window.
//
// Main thread only.
#include <QListWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "uFtpClient.h"
#include "uNetServiceConfig.h"
#include "uSCForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace lw {

class TFrameImageTree;

// The pictures of one folder ("jpg" and "webp") as a grid of square cells.
class TFolderImageGrid : public QListWidget {
    Q_OBJECT
public:
    explicit TFolderImageGrid(QWidget* Parent = nullptr);
    void SetFolder(const std::filesystem::path& Folder) { FFolder = Folder; }
    const std::filesystem::path& Folder() const { return FFolder; }
    // Cells CellSize pixels square, Spacing apart.
    void SetCellSize(int CellSize, int Spacing);
    int CellSize() const { return FCell; }
    void Reload();

private:
    std::filesystem::path FFolder;
    int FCell = 100;
};

class TFormCloudStorage : public TSCForm {
    Q_OBJECT
public:
    // The remote folders and filters the window offers.
    static const char* const RemotePaths[3];
    static const char* const FileFilters[6];

    TFormCloudStorage(const TNetServiceConfig& Config, QWidget* Owner = nullptr);
    ~TFormCloudStorage() override;

    void UpdateRemotePath();
    // Does nothing (an upload goes through "Save").
    void UploadFileToOwnFolder(const std::string& aFileName);

    // The handlers of the controls.
    void RefreshRemoteListing();
    void Button_UploadClick();
    void Button_DownloadClick();
    void OpenTempFolderClick();

    bool Busy() const { return FBusy; }
    const std::filesystem::path& TempLocalCachePath() const { return FTempLocalCachePath; }
    const std::vector<std::string>& FilenameList() const { return FFilenameList; }
    std::string RemoteBasePath;

    // Shows "File transfer in progress." when closing is refused (the desktop notification).
    std::function<void(const std::string& Title, const std::string& Text)> Notify;

    QComboBox* ComboBox_RemotePath = nullptr;
    QComboBox* ComboBox_FileFilter = nullptr;
    QPushButton* Button_RefeshFolder = nullptr;
    QPushButton* Button_Upload = nullptr;
    QPushButton* Button_Download = nullptr;
    QToolButton* scGPCharGlyphButton1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label_Progress = nullptr;
    QProgressBar* scGPActivityBar = nullptr;
    QWidget* scGPPanel_ImageTree = nullptr;
    TFrameImageTree* ImageTree = nullptr;
    TFolderImageGrid* AwImageGrid1 = nullptr;
    QLineEdit* Edit_filename = nullptr;
    QLineEdit* Edit_Author = nullptr;

signals:
    // An operation (listing, upload, download) ended, well or not.
    void OperationDone();

protected:
    void WMRefreshAfterShow() override;
    void closeEvent(QCloseEvent* E) override;
    void reject() override;

private:
    // Runs Work on the worker thread with a fresh client; Done runs on this thread afterwards with
    // the error text (empty when it went well).
    void StartOperation(std::function<std::string(TFtpClient& Client)> Work, std::function<void()> Done);
    void SetBusy(bool On, bool Listing);
    void ShowListing(const std::vector<TFtpEntry>& Files);
    void ApplyDPIScale();
    bool RefuseClose();

    TNetServiceConfig FConfig;
    std::filesystem::path FTempLocalCachePath;
    std::vector<std::string> FFilenameList;
    std::vector<TFtpEntry> FListed;
    std::unique_ptr<TFtpClient> FClient;
    std::thread FWorker;
    bool FBusy = false;
    bool FRelistAfter = false; // the operation lists the folder again when it went well
    bool FListAgain = false;   // a listing was asked for while another operation ran
    int FUploadMax = 0;
};

// Creates the window over Owner, shows it modally and frees it when it closes.
void ShowCloudStorageWindow(QWidget* Owner, std::function<void(const std::string&, const std::string&)> Notify);

} // namespace lw
