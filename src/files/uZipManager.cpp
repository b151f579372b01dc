/*
 * Packs a folder into one archive and unpacks it again, in the program's own zlib container or as
 * a plain ZIP through libzip. A pack runs on the calling thread or on a single worker, which takes
 * either a folder or entries streamed through a TPackFeed. The worker hands back progress and its
 * end through a queue under FMutex; DeliverPending empties that queue on the main thread, and the
 * end message joins the worker, frees the manager for the next pack and raises the end event.
 * Unpacking tries the container reader first and the ZIP reader second, unless the failure was one
 * of writing.
 */
#include "uZipManager.h"

#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "uAtomicFile.h"
#include "uConsole.h"
#include "uProgress.h"
#include "uSaveStaging.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"
#include "uZlibMultiple.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

// Runs the work; a failure leaves its message, and for a write error its errno (EIO when it has
// none), in error and err.
template <class F> void CaptureError(const F& work, std::string& error, int& err) {
    // On success neither output is touched, so callers start with an empty error and read "still
    // empty" as success. An exception that is no write error leaves err at 0.
    try {
        work();
    } catch (const EWriteError& e) {
        error = e.what();
        err = e.Errno ? e.Errno : EIO;
    } catch (const std::exception& e) {
        error = e.what();
    }
}

} // namespace

TZipManager ZipManager;
std::function<void(const std::string& title, const std::string& text)> OnFileNotification;

bool CheckSavedFileSize(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    // A file whose size cannot be read is reported like one that is too small: 50 bytes fail, 51
    // pass.
    if (!ec && size > 50) return true;
    // snprintf cuts a very long path to fit the buffer; the text stays terminated.
    char buf[1024];
    std::snprintf(buf, sizeof buf, "Saved file %s has invalid file size.", file.string().c_str());
    // The console is the fallback when no notification handler is set; with neither, the return
    // value alone tells the caller.
    if (OnFileNotification)
        OnFileNotification("Warning", buf);
    else if (Console)
        Console->Display(buf, 1);
    return false;
}

// Stop comes before the join because a worker waiting in Pop for the next item would otherwise
// never end. A folder pack has no feed and is waited for to its end. Destroying a thread object
// that is still joinable would terminate the process.
TZipManager::~TZipManager() {
    if (FFeed) FFeed->Stop();
    if (FThread.joinable()) FThread.join();
}

// ---- the feed of a streamed pack

void TPackFeed::Push(TItem item) {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // Counted before the move, since the size of a moved-from string can't be relied on. Pop
        // subtracts the same amount.
        FQueuedBytes += static_cast<int64_t>(item.Bytes.size());
        FItems.push_back(std::move(item));
    }
    // Notified after the lock is released, so the woken worker does not run straight into a held
    // mutex.
    FCond.notify_one();
}

// The worker writes an entry when its data reaches this size, and it tests that when a data item
// arrives. An entry that gets no Append at all, not even an empty one, is thus never written, and
// the next BeginEntry or Finish fails the pack.
void TPackFeed::BeginEntry(const std::string& directory, const std::string& name, int64_t size) {
    TItem i;
    i.Kind = TItem::ikBegin;
    i.Directory = directory;
    i.Name = name;
    i.Size = size;
    Push(std::move(i));
}

void TPackFeed::Append(std::string bytes) {
    TItem i;
    i.Kind = TItem::ikData;
    i.Bytes = std::move(bytes);
    Push(std::move(i));
}

void TPackFeed::Finish() {
    TItem i;
    i.Kind = TItem::ikFinish;
    Push(std::move(i));
}

// The reason travels in Bytes and takes its place behind what is already queued, so the worker
// handles the earlier items first.
void TPackFeed::Fail(const std::string& why) {
    TItem i;
    i.Kind = TItem::ikFail;
    i.Bytes = why;
    Push(std::move(i));
}

// Content handed over but not yet taken by the worker. Push has no upper limit, so this is the
// figure by which a producer can hold itself back.
int64_t TPackFeed::QueuedBytes() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FQueuedBytes;
}

// Blocks until there is an item or the feed is stopped. Stopping wins over items still queued:
// they stay where they are and false comes back.
bool TPackFeed::Pop(TItem& item) {
    std::unique_lock<std::mutex> lock(FMutex);
    FCond.wait(lock, [this] { return FStopped || !FItems.empty(); });
    if (FStopped) return false;
    item = std::move(FItems.front());
    FItems.pop_front();
    // The item now holds the bytes, so its size is what Push had added.
    FQueuedBytes -= static_cast<int64_t>(item.Bytes.size());
    return true;
}

// Ends the feed at once, in contrast to Fail, which waits its turn in the queue. The flag is set
// under the lock so that a Pop about to wait cannot miss it.
void TPackFeed::Stop() {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FStopped = true;
    }
    FCond.notify_all();
}

int64_t TZipManager::FilePosition() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FFilePosition;
}

int64_t TZipManager::FileTotal() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FFileTotal;
}

// With folderPosition each file counts for 100 steps: 30 of 120 bytes in the third of 5 files
// gives 25 + 2 * 100 = 225 of 500. A file of size 0 adds 0 instead of dividing by it. The lock
// must end before Post, which takes the same non-recursive mutex.
void TZipManager::HandleProgress(int64_t p, int64_t t, bool onWorker, bool folderPosition) {
    int64_t position = p, total = t;
    if (folderPosition) {
        std::lock_guard<std::mutex> lock(FMutex);
        position = (t > 0 ? std::llround(static_cast<double>(p) / static_cast<double>(t) * 100.0) : 0) +
                   FFilePosition * 100;
        total = FFileTotal * 100;
    }
    if (onWorker)
        Post({false, position, total});
    else
        Deliver(position, total);
}

// A dialog takes the progress alone; the taskbar and the event get it when there is none.
// PackFolder clears the dialog before it returns, so the progress of a worker goes the second way.
void TZipManager::Deliver(int64_t position, int64_t total) {
    if (DialogProgress) {
        // Guards the division: a total of 0 leaves the dialog as it is.
        if (total > 0)
            DialogProgress->ShowProgressSecondary(static_cast<float>(position) / static_cast<float>(total));
        return;
    }
    if (SetTaskbarProgress) SetTaskbarProgress(position, total);
    if (OnAutoSaveThreadProgress) OnAutoSaveThreadProgress(position, total);
}

// Wakes the main thread just when the queue goes from empty to filled: three messages posted while
// it is busy cause one wake. This relies on DeliverPending emptying the queue completely, for a
// message left behind would keep later ones from waking anybody. The wake is called outside the
// lock.
void TZipManager::Post(TQueued q) {
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        wasEmpty = FQueue.empty();
        FQueue.push_back(q);
    }
    if (wasEmpty && OnWakeMainThread) OnWakeMainThread();
}

bool TZipManager::CompressFolder(const fs::path& folder, const fs::path& archive, bool useCompression) {
    return DoCompressFolder(folder, archive, useCompression, false, UseFolderProgressPosition);
}

// Shared by the direct and the threaded pack. onWorker decides where progress goes (queued or
// delivered at once) and which pair of error fields receives the outcome.
bool TZipManager::DoCompressFolder(const fs::path& folder, const fs::path& archive, bool useCompression,
                                   bool onWorker, bool folderPosition) {
    TZlibMultiple z;
    // zlib's levels: -1 is its default compression, 0 stores without compressing.
    z.CompressionLevel = useCompression ? -1 : 0;
    z.OnProgressFileCount = [this](int64_t p, int64_t t) {
        std::lock_guard<std::mutex> lock(FMutex);
        FFilePosition = p;
        FFileTotal = t;
    };
    z.OnProgress = [this, onWorker, folderPosition](int64_t p, int64_t t) {
        HandleProgress(p, t, onWorker, folderPosition);
    };
    {
        // The totals are set before the first progress call needs them. FRunning points at the
        // local z, so that RequestStop can reach it.
        std::lock_guard<std::mutex> lock(FMutex);
        FFilePosition = 0;
        FFileTotal = CountFiles(folder, true);
        FRunning = &z;
    }
    auto t0 = std::chrono::steady_clock::now();
    std::string error;
    int err = 0;
    // Nothing thrown by the pack may pass this point: FRunning would keep pointing at a dead
    // object, and on the worker an escaping exception would terminate the process.
    CaptureError([&] { z.CompressDirectory(folder, true, archive); }, error, err);
    {
        // Cleared under the lock RequestStop takes, so a stop request finds either a living z or
        // null.
        std::lock_guard<std::mutex> lock(FMutex);
        FRunning = nullptr;
        // The worker keeps to the Thread fields; the LastPack fields are written without a lock
        // elsewhere and belong to the calling thread.
        if (onWorker) {
            ThreadError = error;
            ThreadErrno = err;
        } else {
            LastPackError = error;
            LastPackErrno = err;
        }
    }
    // A worker leaves the console alone; EndHandler reports its failure on the main thread.
    if (!onWorker && Console) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                      .count();
        if (error.empty())
            Console->Display("Saved compressed file " + archive.string(), 3);
        else
            Console->Display("Packing failed: " + error, 1);
        Console->Display("CompressDirectoryEx " + std::to_string(ms) + " ms", 0);
    }
    return error.empty();
}

// Unlike CompressFolder, a successful pack here deletes the source folder. True means that the
// worker was started; the outcome comes later through OnThreadTerminate.
bool TZipManager::CreateThreadForFolderCompression(const fs::path& folder, const fs::path& archive,
                                                   bool useCompression) {
    // The flag stays set until EndHandler has run, not just until the worker is done, so a new
    // pack is refused while the last one's end is undelivered.
    if (FZipThreadIsRunning) return false;
    // Assigning to a thread object that is still joinable would terminate the process.
    if (FThread.joinable()) FThread.join();
    FZipThreadIsRunning = true;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        ThreadResult = false;
        ThreadError.clear();
        ThreadErrno = 0;
    }
    FArchive = archive;
    // Copied now, so a later change of the setting on the main thread does not reach the running
    // worker.
    const bool folderPosition = UseFolderProgressPosition;
    FThread = std::thread([this, folder, archive, useCompression, folderPosition] {
        bool ok = DoCompressFolder(folder, archive, useCompression, true, folderPosition);
        {
            std::lock_guard<std::mutex> lock(FMutex);
            ThreadResult = ok;
            // DoCompressFolder has put the bare reason into ThreadError; this sets the two paths
            // in front of it.
            if (!ok)
                ThreadError =
                    "Cannot pack " + folder.string() + " into " + archive.string() + ": " + ThreadError;
        }
        // The packed folder goes only once its content is safe in the archive.
        if (ok) DeleteFolder(folder);
        // Posted last: EndHandler joins the thread and reads the result, so both the result and
        // the folder's deletion must be done by then.
        Post({true, 0, 0});
    });
    return true;
}

// The entries as they arrive, each written once complete; the partial file becomes the archive only
// when the producer has given every entry.
bool TZipManager::DoStreamedPack(TPackFeed& feed, const fs::path& archive, bool useCompression,
                                 int64_t count) {
    std::string error;
    int err = 0;
    CaptureError(
        [&] {
            // Lives inside the captured work, so a failure anywhere below leaves this scope
            // without reaching Commit.
            TAtomicFile out(archive);
            std::unique_ptr<TZlibEntryPacker> packer;
            std::string directory, name;
            int64_t size = 0, given = 0, written = 0;
            for (bool done = false; !done;) {
                TPackFeed::TItem item;
                // A stopped feed becomes an error like any other, which keeps an unfinished pack
                // from being taken for a success.
                if (!feed.Pop(item)) throw EZlibMultipleError("Packing stopped");
                switch (item.Kind) {
                case TPackFeed::TItem::ikBegin:
                    // A packer exists exactly while an entry is open; a new entry or the finish
                    // meeting one means that the last entry came short of its size.
                    if (packer) throw EZlibMultipleError("The entry " + name + " was not complete");
                    directory = item.Directory;
                    name = item.Name;
                    size = item.Size;
                    given = 0;
                    packer = std::make_unique<TZlibEntryPacker>(useCompression ? -1 : 0, 131072, size);
                    break;
                case TPackFeed::TItem::ikData:
                    if (!packer) throw EZlibMultipleError("Content without an entry");
                    packer->Append(item.Bytes);
                    given += static_cast<int64_t>(item.Bytes.size());
                    // Reported before FFilePosition moves on, so the scale runs without a jump:
                    // the first entry ends at 100 + 0 * 100, and the second starts at 0 + 1 * 100.
                    HandleProgress(given, size, true, true);
                    if (packer->Complete()) {
                        packer->WriteTo(out.Stream(), directory, name);
                        out.Write({});
                        packer.reset();
                        ++written;
                        {
                            std::lock_guard<std::mutex> lock(FMutex);
                            // Counts the entries written; count itself serves as the scale of the
                            // progress and is not used otherwise.
                            FFilePosition = written;
                            FFileTotal = count;
                        }
                        // Called on the worker thread, with the lock released.
                        if (OnSaveStage) OnSaveStage("container entry");
                    }
                    break;
                case TPackFeed::TItem::ikFinish:
                    if (packer) throw EZlibMultipleError("The entry " + name + " was not complete");
                    out.Commit();
                    done = true;
                    break;
                case TPackFeed::TItem::ikFail:
                    // The producer's own reason becomes the error of the pack.
                    throw EZlibMultipleError(item.Bytes);
                }
            }
        },
        error, err);
    std::lock_guard<std::mutex> lock(FMutex);
    ThreadError = error;
    ThreadErrno = err;
    return error.empty();
}

// On false the producer and the end event are dropped unheard, and a running pack keeps its own.
// On true the caller must keep the feed supplied, through StepProducer or WaitForThread, until
// Finish or Fail is queued.
bool TZipManager::CreateThreadForStreamedPack(const fs::path& archive, bool useCompression,
                                              std::shared_ptr<TPackFeed> feed, int64_t count,
                                              TPackProducer producer, TZipEndEvent onEnd) {
    if (FZipThreadIsRunning || !feed) return false;
    if (FThread.joinable()) FThread.join();
    FZipThreadIsRunning = true;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        ThreadResult = false;
        ThreadError.clear();
        ThreadErrno = 0;
        FFilePosition = 0;
        FFileTotal = count;
    }
    FArchive = archive;
    FFeed = feed;
    FProducer = std::move(producer);
    OnThreadTerminate = std::move(onEnd);
    UseFolderProgressPosition = true;
    // The worker holds its own share of the feed, so FFeed can be reset without taking the queue
    // from under it.
    FThread = std::thread([this, feed, archive, useCompression, count] {
        const bool ok = DoStreamedPack(*feed, archive, useCompression, count);
        {
            std::lock_guard<std::mutex> lock(FMutex);
            ThreadResult = ok;
            if (!ok) ThreadError = "Cannot pack into " + archive.string() + ": " + ThreadError;
        }
        Post({true, 0, 0});
    });
    return true;
}

void TZipManager::StepProducer() {
    if (FFeed && FProducer.Step) FProducer.Step();
}

// Gives the pack up and waits for the worker to leave. The producer is moved out first, so nothing
// called from Abandon can step it again through FProducer.
void TZipManager::AbandonStreamedPack() {
    if (!FFeed) return;
    TPackProducer producer = std::move(FProducer);
    // A moved-from std::function has an unspecified state, so the member is emptied explicitly.
    FProducer = {};
    if (producer.Abandon) producer.Abandon();
    FFeed->Stop();
    if (FThread.joinable()) FThread.join();
    // The worker may have committed the archive before Stop reached it; after the join the result
    // is final.
    bool ok;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        ok = ThreadResult;
    }
    if (ok) {
        // It was complete already: its end as always.
        DeliverPending();
        return;
    }
    {
        // Drops the worker's end message too; left in the queue, it would run EndHandler for a
        // pack already given up.
        std::lock_guard<std::mutex> lock(FMutex);
        FQueue.clear();
    }
    FZipThreadIsRunning = false;
    FFeed.reset();
    if (SetTaskbarProgress) SetTaskbarProgress(0, 0);
    // The end event goes unheard, and with it what it held (the save's staging folder).
    OnThreadTerminate = nullptr;
    if (Console) Console->Display("Gave up the pack of " + FArchive.string(), 1);
}

// Asks and returns without waiting; the end still arrives through DeliverPending. A folder pack is
// told by a flag, a streamed one by a Fail queued behind the data already given. The feed has a
// mutex of its own, so calling it under this lock does not deadlock.
void TZipManager::RequestStop() {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FRunning) FRunning->TerminateCompress = true;
    if (FFeed) FFeed->Fail("Packing stopped");
}

// Takes one message at a time and releases the lock before handling it, since the handlers take
// the lock themselves and may post or deliver in turn. It returns when the queue is empty, as Post
// requires.
void TZipManager::DeliverPending() {
    for (;;) {
        TQueued q;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            if (FQueue.empty()) return;
            q = FQueue.front();
            FQueue.pop_front();
        }
        if (q.End)
            EndHandler();
        else
            Deliver(q.Position, q.Total);
    }
}

// The end message is the worker's last act, so the join is short. The running flag and the feed
// are cleared before the end event, which therefore finds no pack running.
void TZipManager::EndHandler() {
    if (FThread.joinable()) FThread.join();
    FZipThreadIsRunning = false;
    FFeed.reset();
    // The producer goes after this handler is done with it (it may own what called us).
    const TPackProducer producer = std::move(FProducer);
    FProducer = {};
    if (SetTaskbarProgress) SetTaskbarProgress(0, 0);
    bool ok;
    std::string error;
    int err;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        ok = ThreadResult;
        error = ThreadError;
        err = ThreadErrno;
    }
    // The console gets the technical text. After that, a known errno replaces it with the wording
    // for the user, which is what the end event receives.
    if (!ok && Console) Console->Display(error, 1);
    if (!ok && err) error = WriteFailureText(err, FArchive);
    if (OnThreadTerminate) OnThreadTerminate(ok, error);
    SavedFileRecord.CheckValid();
}

void TZipManager::WaitForThread() {
    // A streamed pack waits for its producer: it feeds the rest now.
    if (FFeed && FProducer.Drain) {
        try {
            FProducer.Drain();
        } catch (const std::exception& e) {
            // Passed to the worker instead of thrown on: the worker needs a last item to end, or
            // the join below would hang.
            FFeed->Fail(e.what());
        }
    }
    if (FThread.joinable()) FThread.join();
    // Runs the end event before returning, so the caller finds the pack fully finished.
    DeliverPending();
}

// With a worker, true means started and onEnd brings the outcome. In the other two ways the result
// is the outcome itself, with the reason in LastPackError, and onEnd is kept but not called here.
bool TZipManager::PackFolder(const fs::path& folder, const fs::path& archive, bool useCompression,
                             bool exchangeFormat, TProgressReporter* dialog, TProgressEvent progress,
                             TZipEndEvent onEnd) {
    // Refused before any callback is replaced, since the running pack still reports through them.
    if (FZipThreadIsRunning) {
        LastPackError = "A pack is still running";
        return false;
    }
    DialogProgress = dialog;
    OnAutoSaveThreadProgress = std::move(progress);
    OnThreadTerminate = std::move(onEnd);
    UseFolderProgressPosition = true;
    bool result = true;
    LastPackErrno = 0;
    if (exchangeFormat) {
        try {
            ZipDirectoryContents(archive, folder);
            LastPackError.clear();
        } catch (const EWriteError& e) {
            LastPackError = e.what();
            LastPackErrno = e.Errno;
            result = false;
        } catch (const std::exception& e) {
            LastPackError = e.what();
            result = false;
        }
    } else if (UseThread) {
        result = CreateThreadForFolderCompression(folder, archive, useCompression);
    } else {
        result = CompressFolder(folder, archive, useCompression);
    }
    DialogProgress = nullptr;
    return result;
}

namespace {

// The text belongs to the error object, so it is copied before zip_error_fini releases it.
std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string why = zip_error_strerror(&e);
    zip_error_fini(&e);
    return why;
}

// Collects the regular files below the folder with their names in the archive, "/" between the
// parts: a.txt, then b/c.txt. Sorting makes the order independent of the file system. Empty
// folders leave no trace in the list.
void ListAll(const fs::path& folder, const std::string& prefix,
             std::vector<std::pair<fs::path, std::string>>& out) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    if (ec) throw EFileError("Cannot list " + folder.string() + ": " + ec.message());
    std::sort(entries.begin(), entries.end(),
              [](auto& a, auto& b) { return a.path().filename() < b.path().filename(); });
    for (auto& e : entries) {
        std::error_code ec2;
        // Tested first because is_directory and is_regular_file follow links: a link to a parent
        // folder would otherwise recurse without end.
        if (e.is_symlink(ec2)) continue;
        const std::string name = prefix + e.path().filename().string();
        if (e.is_directory(ec2))
            ListAll(e.path(), name + "/", out);
        else if (e.is_regular_file(ec2))
            out.push_back({e.path(), name});
    }
}

} // namespace

void ZipDirectoryContents(const fs::path& archive, const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw EFileError("Folder not found: " + folder.string());
    std::vector<std::pair<fs::path, std::string>> files;
    ListAll(folder, "", files);
    if (files.empty()) throw EFileError("Nothing to pack in " + folder.string());
    // All sizes are checked before the temporary file exists, so a refusal here leaves nothing to
    // clean up.
    for (auto& [path, name] : files) {
        auto size = fs::file_size(path, ec);
        if (!ec && size > static_cast<uintmax_t>(MaxContainerFileSize))
            throw EFileError("File too large to pack (2 GB or more): " + path.string());
    }
    // A link stays a link: the file it leads to is replaced.
    const fs::path final = ResolveLinkTarget(archive);
    // Placed beside the final file so that the rename stays within one file system and replaces
    // the old archive in one step.
    std::string pattern = final.string() + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // mkstemp writes the chosen name over the X's, hence the writable, terminated buffer. Its
    // descriptor isn't needed, since libzip opens the file by name; the empty file keeps the name
    // taken.
    int fd = mkstemp(buf.data());
    if (fd < 0) {
        const int err = errno;
        throw EWriteError("Cannot create a file beside " + archive.string() + ": " + std::strerror(err), err,
                          archive);
    }
    ::close(fd);
    const fs::path tmp = buf.data();
    // Never returns. The system error is read before zip_discard frees the archive, and why is
    // already a copy of libzip's text.
    auto fail = [&](zip_t* za, const std::string& why) {
        int err = 0;
        if (za) {
            err = zip_error_code_system(zip_get_error(za));
            zip_discard(za);
        }
        std::error_code ec2;
        fs::remove(tmp, ec2);
        throw EWriteError("Cannot write " + archive.string() + ": " + why, err, archive);
    };
    int zerr = 0;
    // ZIP_TRUNCATE starts a new archive in place of reading the empty file as one.
    zip_t* za = zip_open(tmp.c_str(), ZIP_TRUNCATE, &zerr);
    if (!za) fail(nullptr, ZipErrorText(zerr));
    for (auto& [path, name] : files) {
        // Start 0 and length -1 mean the whole file. Its content is read in zip_close, so the
        // folder must stay untouched until then.
        zip_source_t* src = zip_source_file(za, path.c_str(), 0, -1);
        if (!src) fail(za, zip_strerror(za));
        const zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            // The archive owns the source once it is added; after a failed add it is still ours to
            // free.
            zip_source_free(src);
            fail(za, zip_strerror(za));
        }
        if (zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0) != 0)
            fail(za, zip_strerror(za));
    }
    // The compressing and writing happen here. When zip_close fails the archive stays open, so
    // fail can still read its error and discard it.
    if (zip_close(za) != 0) fail(za, zip_strerror(za));
    // mkstemp allows the owner alone (0600); this makes it 0644. A failure is not fatal: the
    // rename below overwrites ec.
    fs::permissions(
        tmp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
        ec);
    fs::rename(tmp, final, ec);
    if (ec) {
        const int err = ec.value();
        fs::remove(tmp, ec);
        throw EWriteError("Cannot write " + archive.string(), err, archive);
    }
}

// Works in two passes: every entry's name and size are checked before the first file is written,
// so a refused archive leaves the folder untouched.
void ExtractZipFile(const fs::path& archive, const fs::path& folder, const TUnpackLimits& limits) {
    int zerr = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!za && zerr == ZIP_ER_EXISTS)
        throw EFileError(FormatTr(_("%s holds two files of the same name, so it was not unpacked."),
                                  {archive.filename().string()}));
    if (!za) throw EFileError("Not a ZIP archive: " + archive.string() + " (" + ZipErrorText(zerr) + ")");
    std::unique_ptr<zip_t, void (*)(zip_t*)> guard(za, [](zip_t* z) { zip_discard(z); });
    const zip_int64_t n = zip_get_num_entries(za, 0);
    // Failures name the archive and its entry: the folder unpacked into is a private one the user
    // never chose.
    const std::string from = archive.filename().string();
    struct TItem {
        // The entry's number in the archive, which differs from its place in this list once the
        // filter has skipped something.
        zip_uint64_t Index;
        std::string Name;
        zip_uint64_t Size;
        bool Dir;
    };
    std::vector<TItem> items;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw EFileError("Damaged ZIP archive: " + archive.string());
        std::string name = st.name;
        bool dir = !name.empty() && name.back() == '/';
        std::string bare = dir ? name.substr(0, name.size() - 1) : name;
        if (!IsSafeRelativePath(bare))
            throw EFileError("Unsafe name \"" + name + "\" in " + archive.string());
        if (!dir && (st.size > static_cast<zip_uint64_t>(MaxContainerFileSize)))
            throw EFileError("Entry too large: \"" + name + "\" in " + archive.string());
        // One spelling for the filter, the limits and the path: "a\b.txt" becomes "a/b.txt".
        std::replace(bare.begin(), bare.end(), '\\', '/');
        // Skipped entries count toward no limit, yet their names have been checked above.
        if (limits.Filter && !limits.Filter(bare)) continue;
        if (!dir && limits.MaxSize && st.size > static_cast<zip_uint64_t>(limits.MaxSize(bare)))
            throw EFileError("\"" + name + "\" is larger than the artwork allows");
        items.push_back({static_cast<zip_uint64_t>(i), bare, st.size, dir});
    }
    zip_uint64_t total = 0;
    // Adds up the stated sizes; a Total of 0 sets no limit. With a limit of 100, entries of 60 and
    // 50 fail at the second, when the sum is 110.
    for (auto& it : items) {
        total += it.Dir ? 0 : it.Size;
        if (limits.Total > 0 && total > static_cast<zip_uint64_t>(limits.Total))
            throw EFileError("The entries of " + archive.string() +
                             " unpack to more than the artwork allows");
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Links in the root are resolved once, so that the folders compared with it below are in the
    // same form.
    const fs::path root = fs::canonical(folder, ec);
    if (ec) throw EFileError("Cannot unpack " + from + ": " + ec.message());
    std::vector<char> buf(131072);
    for (auto& it : items) {
        auto dest = ResolveInside(root, it.Name);
        if (!dest) throw EFileError("Unsafe name \"" + it.Name + "\" in " + archive.string());
        if (it.Dir) {
            fs::create_directories(*dest, ec);
            continue;
        }
        fs::create_directories(dest->parent_path(), ec);
        const fs::path parent = fs::canonical(dest->parent_path(), ec);
        const std::string rs = root.string(), ps = parent.string();
        // The parent must be the root or lie below it after links are resolved. The added "/"
        // matters: for the root /t/a, the folder /t/ab begins with the same text but lies outside.
        if (ec || (ps != rs && ps.rfind(rs + "/", 0) != 0))
            throw EFileError("Cannot unpack \"" + it.Name + "\" of " + from +
                             ": its folder is a file or a link of the archive");
        // A link in the file's place is removed, since opening it would write to whatever it leads
        // to.
        if (fs::is_symlink(fs::symlink_status(*dest, ec))) fs::remove(*dest, ec);
        zip_file_t* zf = zip_fopen_index(za, it.Index, 0);
        if (!zf)
            throw EFileError("Cannot read \"" + it.Name + "\" in " + archive.string() + ": " +
                             zip_strerror(za));
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> fguard(zf, zip_fclose);
        std::ofstream out(*dest, std::ios::binary | std::ios::trunc);
        if (!out)
            throw EFileError("Cannot unpack \"" + it.Name + "\" of " + from + ": " + std::strerror(errno));
        zip_uint64_t total = 0;
        bool ok = true;
        std::string why;
        for (;;) {
            zip_int64_t got = zip_fread(zf, buf.data(), buf.size());
            if (got < 0) {
                ok = false;
                why = zip_file_strerror(zf);
                break;
            }
            if (got == 0) break;
            total += static_cast<zip_uint64_t>(got);
            // Tested before the block is written, so the file never grows past the size that the
            // limits were checked against.
            if (total > it.Size) {
                ok = false;
                why = "more data than its size";
                break;
            }
            out.write(buf.data(), got);
        }
        // Closing flushes the last bytes, so a disk that fills up at the end shows in the stream's
        // state below.
        out.close();
        if (ok && (total != it.Size || !out)) ok = false, why = "size does not match";
        if (!ok) {
            // Removes the incomplete file; entries unpacked before it stay in the folder.
            fs::remove(*dest, ec);
            throw EFileError("Cannot unpack \"" + it.Name + "\" of " + archive.string() + ": " + why);
        }
    }
}

// Returns every failure of the two readers in the result instead of throwing. Progress comes from
// the container reader; the ZIP reader gives none.
TUnpackResult UnpackArtworkFile(const fs::path& targetFolder, const fs::path& archive,
                                const std::function<void(int64_t, int64_t)>& onProgress,
                                const TUnpackLimits& limits) {
    TUnpackResult r;
    auto t0 = std::chrono::steady_clock::now();
    std::string e1, e2;
    try {
        TZlibMultiple z;
        z.OnProgress = onProgress;
        z.EntryFilter = limits.Filter;
        z.EntryLimit = limits.MaxSize;
        z.TotalLimit = limits.Total;
        z.DecompressFile(archive, targetFolder, true, true);
        r.Ok = true;
        r.Method = "zpJvZLib";
    } catch (const EWriteError& e) {
        // The file was readable; the folder it unpacks into was not writable (full, read-only):
        // that is the reason, and no other reader would fare better.
        r.Error = WriteFailureText(e.Errno, e.Target);
        r.WriteRefused = true;
        if (Console) Console->Display(std::string("Unpacking failed: ") + e.what(), 1);
        return r;
    } catch (const std::exception& e) {
        e1 = e.what();
    }
    if (!r.Ok) {
        try {
            // Reached after any container failure that was not one of writing, an exceeded limit
            // included; the same limits apply here again.
            ExtractZipFile(archive, targetFolder, limits);
            r.Ok = true;
            r.Method = "zpZipFile";
        } catch (const std::exception& e) {
            e2 = e.what();
        }
    }
    if (!r.Ok) {
        // Both reasons are given, as the failures don't tell which of the two formats the file was
        // meant to be.
        r.Error = "Error in zlib unpacking: " + targetFolder.string() + " " + archive.string() + "\n" + e1 +
                  "\n" + e2;
        if (Console) Console->Display(r.Error, 1);
    }
    if (Console && r.Ok) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                      .count();
        Console->Display(r.Method + " Unpacking: " + std::to_string(ms) + " ms", 2);
    }
    return r;
}

} // namespace lw
