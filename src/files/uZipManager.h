#pragma once
// Packing a finished artwork folder into one file, on a worker thread or at once, and unpacking an
// artwork file (the container first, then a standard ZIP archive).
//
// A threaded pack touches only the folder, the archive and the manager's queue. Its progress and its
// end reach the main thread through the queue: the worker asks OnWakeMainThread (the app posts a
// call of DeliverPending to its event loop) and the main thread delivers progress in order and the
// end event once. Hosts without an event loop call DeliverPending or WaitForThread themselves.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lw {

class TProgressReporter;
class TZlibMultiple;

// True when the file is larger than 50 bytes; otherwise the warning "Saved file %s has invalid file
// size." goes to OnNotification (title "Warning") and the result is false.
bool CheckSavedFileSize(const std::filesystem::path& file);
// On-canvas notifications (title, text); the notification area binds it. Empty: the console.
extern std::function<void(const std::string& title, const std::string& text)> OnFileNotification;

struct TSavedFileRecord {
    std::filesystem::path SavedFilename;
    bool CheckValid() const { return CheckSavedFileSize(SavedFilename); }
};

// The content of a pack that arrives while the pack runs: entries in container order, each announced
// with its size and then given in pieces by the main thread; the zip thread takes them as they come.
class TPackFeed {
public:
    struct TItem {
        enum TKind { ikBegin, ikData, ikFinish, ikFail } Kind = ikData;
        std::string Directory, Name; // ikBegin: the entry ("Ly00\" or empty; "Ly0PaintMap.raw")
        int64_t Size = 0;            // ikBegin: the entry's bytes
        std::string Bytes;           // ikData: the next bytes of the entry; ikFail: why
    };
    // Producer side.
    void BeginEntry(const std::string& directory, const std::string& name, int64_t size);
    void Append(std::string bytes);
    void Finish();                     // every entry is given
    void Fail(const std::string& why); // the producer gave up: the pack ends as failed
    // Bytes given and not yet taken (the producer holds back while there are many).
    int64_t QueuedBytes() const;
    // Consumer side: waits for the next item; false once Stop was called.
    bool Pop(TItem& item);
    void Stop();

private:
    void Push(TItem item);
    mutable std::mutex FMutex;
    std::condition_variable FCond;
    std::deque<TItem> FItems;
    int64_t FQueuedBytes = 0;
    bool FStopped = false;
};

// The main-thread side of a streamed pack: Step feeds what it can within a short time (a frame's
// share), Drain feeds the rest at once, Abandon drops what it holds (the pack is given up).
struct TPackProducer {
    std::function<void()> Step, Drain, Abandon;
};

class TZipManager {
public:
    using TProgressEvent = std::function<void(int64_t position, int64_t total)>;
    // The end of a threaded pack: its result, and the reason when it failed (the old archive is kept).
    using TZipEndEvent = std::function<void(bool ok, const std::string& error)>;

    TZipManager() = default;
    ~TZipManager(); // waits for a running pack
    TZipManager(const TZipManager&) = delete;
    TZipManager& operator=(const TZipManager&) = delete;

    // Receives the packing progress when no dialog is attached.
    TProgressEvent OnAutoSaveThreadProgress;
    TZipEndEvent OnThreadTerminate;
    // The taskbar button's progress (position, total; 0, 0 clears it). Empty while there is none.
    std::function<void(int64_t position, int64_t total)> SetTaskbarProgress;
    // Asks the main thread to call DeliverPending soon; called on the worker thread.
    std::function<void()> OnWakeMainThread;

    TProgressReporter* DialogProgress = nullptr;
    bool UseThread = true;
    bool UseFolderProgressPosition = false;
    bool ThreadResult = false;
    std::string ThreadError; // in plain words when the system gave a reason (WriteFailureText)
    int ThreadErrno = 0;
    TSavedFileRecord SavedFileRecord;
    int64_t FilePosition() const;
    int64_t FileTotal() const;

    bool ZipThreadIsRunning() const { return FZipThreadIsRunning; }

    // Packs the folder: exchange format as a ZIP archive, else the container on the zip thread
    // (UseThread) or at once. The dialog is attached only while this runs. The result of a threaded
    // pack arrives with the end event; false here only when a pack at once failed or one is running.
    bool PackFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                    bool useCompression, bool exchangeFormat, TProgressReporter* dialog,
                    TProgressEvent progress, TZipEndEvent onEnd);
    // Packs at once into a container (level -1, or 0 without compression); false when anything failed
    // (the reason in ThreadError when called by the thread, LastPackError otherwise).
    bool CompressFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                        bool useCompression);
    std::string LastPackError;
    int LastPackErrno = 0; // the system's reason when the disk refused a write (0: none known)
    // Starts the zip thread; false when one is running already.
    bool CreateThreadForFolderCompression(const std::filesystem::path& folder,
                                          const std::filesystem::path& archive, bool useCompression);
    // Starts the zip thread on a container whose entries arrive through the feed (count: how many, for
    // the progress). The end event comes as for a folder; false when a pack is running already.
    bool CreateThreadForStreamedPack(const std::filesystem::path& archive, bool useCompression,
                                     std::shared_ptr<TPackFeed> feed, int64_t count, TPackProducer producer,
                                     TZipEndEvent onEnd);
    // A streamed pack runs (its producer still feeds or the thread still packs).
    bool StreamedPackRunning() const { return FFeed != nullptr; }
    // Main thread: lets the producer of a streamed pack feed its next pieces.
    void StepProducer();
    // Main thread: gives up a streamed pack at once (quitting): the partial file goes and the old
    // archive stays; no end event unless the archive was complete already.
    void AbandonStreamedPack();
    // Asks a running pack to stop (it ends as failed).
    void RequestStop();

    // Main thread: hands queued progress and the end of the pack to their receivers.
    void DeliverPending();
    // Main thread: waits for a running pack to end, then DeliverPending.
    void WaitForThread();

private:
    struct TQueued {
        bool End = false;
        int64_t Position = 0, Total = 0;
    };
    bool DoCompressFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                          bool useCompression, bool onWorker, bool folderPosition);
    void HandleProgress(int64_t p, int64_t t, bool onWorker, bool folderPosition);
    void Deliver(int64_t position, int64_t total);
    void Post(TQueued q);
    void EndHandler();

    std::thread FThread;
    bool FZipThreadIsRunning = false;
    mutable std::mutex FMutex;
    std::deque<TQueued> FQueue;
    int64_t FFilePosition = 0, FFileTotal = 0;
    TZlibMultiple* FRunning = nullptr;
    std::filesystem::path FArchive;
    std::shared_ptr<TPackFeed> FFeed;
    TPackProducer FProducer;
    bool DoStreamedPack(TPackFeed& feed, const std::filesystem::path& archive, bool useCompression,
                        int64_t count);
};

// The one packing manager.
extern TZipManager ZipManager;

// Writes every file of the folder and its sub-folders into a ZIP archive (deflate, "/" separated
// names), built under a temporary name beside the archive. Raises EFileError.
void ZipDirectoryContents(const std::filesystem::path& archive, const std::filesystem::path& folder);
// What unpacking an artwork may write: which entries ("/"-separated relative paths; empty: all), the
// most bytes each may hold and all of them together (0: no limit).
struct TUnpackLimits {
    std::function<bool(const std::string& relPath)> Filter;
    std::function<int64_t(const std::string& relPath)> MaxSize;
    int64_t Total = 0;
};

// Extracts a ZIP archive into the folder; names climbing out of it, absolute names, sizes that do
// not match and sizes beyond the limits are refused before anything is written. Raises EFileError.
void ExtractZipFile(const std::filesystem::path& archive, const std::filesystem::path& folder,
                    const TUnpackLimits& limits = {});

struct TUnpackResult {
    bool Ok = false;
    std::string Method;        // "zpJvZLib" (the container) or "zpZipFile"
    std::string Error;         // both readers' reasons when neither could read the file
    bool WriteRefused = false; // the file was readable, the folder it unpacks into was not writable
};
// Unpacks an artwork file into the target folder: the container, else a ZIP archive. The progress
// of each file goes to onProgress (position, total).
TUnpackResult UnpackArtworkFile(const std::filesystem::path& targetFolder,
                                const std::filesystem::path& archive,
                                const std::function<void(int64_t, int64_t)>& onProgress = {},
                                const TUnpackLimits& limits = {});

} // namespace lw
