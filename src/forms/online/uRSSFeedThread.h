#pragma once
// Fetches one RSS feed on a thread of its own (idle scheduling) and hands its newest items to the
// main thread: download into a temporary ".xml" file (deleted on every path), read the layout
//   <rss><channel>...<item><title/><link/></item>...</channel></rss>
// and deliver each item as a row (title trimmed to one line, link as written).
//
// OnStart and OnFinish run on the feed thread; OnClear, OnRow and OnError reach the main thread
// through Receiver's event loop (dropped when Receiver is gone). A failed download ends with success
// and no rows (the list keeps what it had); a feed that is not XML, not RSS, has no items, or is larger
// than the cap ends with failure, the rows read so far delivered, and "Error in GetRSSFeed: " + the
// reason handed to OnError.
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lw {

struct TFeedEntry {
    QString Title, Link;
};

// Reads a feed document: at most MaxEntries rows (an existing first item is always read, even for 0).
// False with the reason in Error when it is not the RSS layout; Rows then holds what was read.
bool ParseRSSFeed(const QByteArray& Data, int MaxEntries, std::vector<TFeedEntry>& Rows, QString& Error);

class TRSSFeedThread {
public:
    using TRSSFeedEvent = std::function<void(bool Successful)>;
    static constexpr int64_t MaxFeedBytes = 2 * 1024 * 1024;
    static constexpr long MaxFeedSeconds = 30;
    // The threads run at the lowest priority (LowerThreadPriority): on a busy machine a feed takes
    // a while. Tests that wait for feeds on a shared, loaded machine turn it off.
    static inline std::atomic<bool> BackgroundPriority{true};

    TRSSFeedThread() = default;
    // Asks the thread to stop and waits for it (a download in progress ends within moments).
    ~TRSSFeedThread();
    TRSSFeedThread(const TRSSFeedThread&) = delete;
    TRSSFeedThread& operator=(const TRSSFeedThread&) = delete;

    void Init(const std::string& URL, QObject* Receiver, int MaxNewsEntryCount);
    TRSSFeedEvent OnStart, OnFinish;
    std::function<void()> OnClear;
    std::function<void(const TFeedEntry& Row)> OnRow;
    std::function<void(const std::string& Message)> OnError;

    void Start();
    bool Finished() const { return FFinished; }
    // The body of the thread, callable directly (tests); true when the reading succeeded.
    bool GetRSSFeed();

private:
    void Execute();
    void Post(std::function<void()> Fn);

    std::string FURL;
    QPointer<QObject> FReceiver;
    int FMaxNewsEntryCount = 10;
    std::thread FThread;
    std::atomic<bool> FCancel{false};
    std::atomic<bool> FFinished{false};
};

} // namespace lw
