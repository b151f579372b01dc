/*
 * Downloads a feed into a temporary file, parses it and queues the rows for the main thread. A
 * caller sets the hooks and calls Init before Start, since the feed thread reads those fields
 * without a lock. Execute wraps GetRSSFeed with the start and finish hooks, GetRSSFeed calls
 * ParseRSSFeed, and Post carries copies of the hooks and rows to the receiver's event loop.
 * FCancel is the one signal sent to the thread while it runs.
 */
#include "uRSSFeedThread.h"

#include <QFile>
#include <QMetaObject>
#include <QXmlStreamReader>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "uConsole.h"
#include "uNetActivity.h"
#include "uNetQueries.h"
#include "uUtilsFiles.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

// The text of an element, whatever markup it holds (CDATA, entities), on one line.
QString OneLine(const QString& s) {
    QString line = s.simplified();
    constexpr int kMaxTitle = 500;
    if (line.size() > kMaxTitle) line = line.left(kMaxTitle);
    return line;
}

// Skips to the next start element among the current element's children; false at its end.
bool NextChild(QXmlStreamReader& x) {
    return x.readNextStartElement();
}

// A unique, system-made ".xml" name in the program's temporary folder (the file exists, empty).
fs::path MakeTempXml() {
    std::string folder = GetTempFolder();
    if (folder.empty()) folder = fs::temp_directory_path().string() + "/";
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string name = folder + "feedXXXXXX.xml";
    // The 4 is the length of ".xml"; mkstemps wants the six X characters directly before that
    // suffix and rewrites them in place. An empty path tells the caller that it failed.
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) return {};
    close(fd);
    return name;
}

} // namespace

bool ParseRSSFeed(const QByteArray& Data, int MaxEntries, std::vector<TFeedEntry>& Rows, QString& Error) {
    QXmlStreamReader x(Data);
    if (!x.readNextStartElement()) {
        Error = x.hasError() ? x.errorString() : QStringLiteral("empty document");
        return false;
    }
    if (x.name() != QLatin1String("rss")) {
        Error = QStringLiteral("not an RSS document");
        return false;
    }
    if (!NextChild(x) || x.name() != QLatin1String("channel")) {
        Error = x.hasError() ? x.errorString() : QStringLiteral("no channel");
        return false;
    }
    bool anyItem = false;
    while (NextChild(x)) {
        if (x.name() != QLatin1String("item")) {
            // Items are read as one run: for title, item, item, image the loop ends at image with
            // two rows and still succeeds.
            if (anyItem) break; // the items' run has ended
            x.skipCurrentElement();
            continue;
        }
        anyItem = true;
        TFeedEntry row;
        while (NextChild(x)) {
            if (x.name() == QLatin1String("title"))
                row.Title = OneLine(x.readElementText(QXmlStreamReader::IncludeChildElements));
            else if (x.name() == QLatin1String("link"))
                row.Link = x.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            else
                x.skipCurrentElement();
        }
        // NextChild returns false at an error as well as at the item's end, so a half-read item is
        // dropped here and the error is reported below.
        if (x.hasError()) break;
        Rows.push_back(row);
        // Tested after the push, and rows already in the vector count too. The remaining document
        // is not read, so an error in it goes unnoticed.
        if (static_cast<int>(Rows.size()) >= MaxEntries) return true;
    }
    if (x.hasError()) {
        Error = x.errorString();
        return false;
    }
    if (!anyItem) {
        Error = QStringLiteral("the channel has no items");
        return false;
    }
    return true;
}

TRSSFeedThread::~TRSSFeedThread() {
    FCancel = true;
    // FCancel is set first because join could otherwise wait for the download's full time.
    if (FThread.joinable()) FThread.join();
}

void TRSSFeedThread::Init(const std::string& URL, QObject* Receiver, int MaxNewsEntryCount) {
    FURL = URL;
    FReceiver = Receiver;
    FMaxNewsEntryCount = MaxNewsEntryCount;
}

void TRSSFeedThread::Start() {
    FThread = std::thread([this] { Execute(); });
}

void TRSSFeedThread::Post(std::function<void()> Fn) {
    QObject* receiver = FReceiver.data();
    if (!receiver) return;
    QMetaObject::invokeMethod(receiver, std::move(Fn), Qt::QueuedConnection);
}

void TRSSFeedThread::Execute() {
    // Feeds never take time from painting.
    if (BackgroundPriority) LowerThreadPriority();
    if (OnStart) OnStart(true);
    bool ok = false;
    {
        TNetworkActivity activity;
        // An exception leaving a thread's function ends the program, so it becomes a failed result
        // here.
        try {
            ok = FReceiver && GetRSSFeed();
        } catch (...) {
            ok = false;
        }
    }
    // Set before OnFinish, so Finished() is already true inside that hook.
    FFinished = true;
    if (OnFinish) OnFinish(ok);
}

bool TRSSFeedThread::GetRSSFeed() {
    const fs::path file = MakeTempXml();
    struct TRemove {
        fs::path F;
        ~TRemove() {
            std::error_code ec;
            if (!F.empty()) fs::remove(F, ec);
        }
    } remove{file};
    auto fail = [this](const QString& why) {
        const std::string msg = "Error in GetRSSFeed: " + why.toStdString();
        if (OnError) Post([fn = OnError, msg] { fn(msg); });
        return false;
    };
    if (file.empty()) return fail(QStringLiteral("no temporary file"));
    TDownloadOptions options;
    options.MaxBytes = MaxFeedBytes;
    options.TotalSeconds = MaxFeedSeconds;
    options.Cancel = &FCancel;
    const TDownloadResult got = DownloadFileEx(FURL, file, options);
    if (got == TDownloadResult::drTooLarge) return fail(QStringLiteral("the feed is larger than 2 MiB"));
    if (got != TDownloadResult::drOk) return true; // no connection: the list stays as it was
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) {
        if (Console) Console->DisplayThreadSafe("Can't find the headlines file");
        return true;
    }
    const QByteArray data = in.read(MaxFeedBytes + 1);
    std::vector<TFeedEntry> rows;
    QString error;
    const bool ok = ParseRSSFeed(data, FMaxNewsEntryCount, rows, error);
    // Posted even after a parse error and ahead of its message: a feed that gave no rows clears
    // the list, then reports. The copied hooks let the call run after this object is gone.
    Post([clear = OnClear, add = OnRow, rows] {
        if (clear) clear();
        if (add)
            for (const TFeedEntry& r : rows)
                add(r);
    });
    return ok ? true : fail(error);
}

} // namespace lw
