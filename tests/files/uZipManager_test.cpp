// Packing an artwork folder: the zip thread under an event loop (progress on the main thread, in
// order, the end once, the loop never stalls), failures that keep the old file, the exchange
// format's ZIP archive and its unpacking, and the saved-size check.
#include <gtest/gtest.h>
#include <zip.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <random>
#include <thread>

#include "FilesTestSupport.h"
#include "uAtomicFile.h"
#include "uProgress.h"
#include "uZipManager.h"
#include "uZlibMultiple.h"

namespace lw {
namespace {

using namespace test;

// Packs artwork folders through TZipManager and unpacks the results again. In the threaded case
// the manager's wake hook queues DeliverPending on the Qt event loop, which runs the progress and
// end callbacks on the main thread, where they fill a TPackRecord. Other tests pack within the
// call or feed a streamed pack piece by piece and then wait for its thread, with no loop at all.
// The failure cases start from an existing archive and check that its bytes survive.
QCoreApplication& App() {
    // QCoreApplication keeps referring to argc and argv for its whole life, so they are static
    // like the application itself.
    static int argc = 1;
    static char name[] = "t";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Filled by the callbacks of one pack through a reference. Ends is a count rather than a flag so
// that a second end event is visible, and ProgressThreads has one entry for each entry of
// Progress.
struct TPackRecord {
    std::vector<std::pair<int64_t, int64_t>> Progress;
    std::vector<std::thread::id> ProgressThreads;
    int Ends = 0;
    bool Ok = false;
    std::string Error;
};

// Runs one threaded pack under the event loop with a 10 ms timer; returns how many ticks the loop
// delivered while the pack thread was still working. A pack done on the main thread, or one that
// blocks it until the end, delivers none; how many a free loop gets depends on the machine's load.
int64_t RunThreadedPack(TZipManager& m, const fs::path& folder, const fs::path& archive, bool compress,
                        TPackRecord& rec) {
    // The application has to exist before the timer and the loop are used, and before the wake
    // hook asks for its instance.
    App();
    // Whichever thread calls the hook, the queued call runs DeliverPending on the thread of the
    // application object, and not before the loop gets to it. The callbacks can therefore write to
    // rec without a lock.
    m.OnWakeMainThread = [&m] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&m] { m.DeliverPending(); }, Qt::QueuedConnection);
    };
    QEventLoop loop;
    QTimer timer;
    int64_t ticksWhilePacking = 0;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Ticks after the end event do not count: the loop stays open another 50 ms by then, which
        // would make even a blocking pack look responsive.
        if (m.ZipThreadIsRunning() && rec.Ends == 0) ++ticksWhilePacking;
    });
    timer.start();
    bool started = m.PackFolder(
        folder, archive, compress, false, nullptr,
        [&](int64_t p, int64_t t) {
            rec.Progress.push_back({p, t});
            rec.ProgressThreads.push_back(std::this_thread::get_id());
        },
        [&](bool ok, const std::string& error) {
            ++rec.Ends;
            rec.Ok = ok;
            rec.Error = error;
            QTimer::singleShot(50, &loop, &QEventLoop::quit); // an end event twice would show here
        });
    EXPECT_TRUE(started);
    EXPECT_TRUE(m.ZipThreadIsRunning());
    // Upper limit for a pack that never reports its end: the loop quits after a minute, Ends is
    // still 0 and the caller's check fails instead of hanging. The loop is the receiver, so a
    // timer still pending when it is destroyed does nothing.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    // The hook refers to the caller's manager and is meant for this loop, so it is removed once
    // the loop has ended.
    m.OnWakeMainThread = nullptr;
    return ticksWhilePacking;
}

TEST(ZipManager, ThreadedPackOf150MBKeepsTheLoopRunningAndReportsInOrder) {
    fs::path root = CaseFolder();
    // Files 0 to 2 lie at the top and 3 to 5 in Ly00, 25 MiB each. Each file has its own seed, so
    // contents swapped between two files would change the hashes.
    for (int i = 0; i < 6; ++i)
        WriteAll(root / "pkg" / (i < 3 ? "" : "Ly00") / ("t" + std::to_string(i) + ".raw"),
                 RandomBytes(25u << 20, static_cast<uint32_t>(i)));
    // Hashed before packing, because a successful threaded pack removes the folder.
    auto expected = TreeHashes(root / "pkg");
    TZipManager m;
    TPackRecord rec;
    const int64_t ticks = RunThreadedPack(m, root / "pkg", root / "a.qaw", false, rec);
    EXPECT_GE(ticks, 2) << "the event loop stood still while the pack ran";
    EXPECT_EQ(rec.Ends, 1);
    EXPECT_TRUE(rec.Ok) << rec.Error;
    EXPECT_FALSE(m.ZipThreadIsRunning());
    ASSERT_GT(rec.Progress.size(), 100u);
    for (auto id : rec.ProgressThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
    for (size_t i = 1; i < rec.Progress.size(); ++i) {
        // Equal neighbours are allowed; a step backwards would mean that reports overtook each
        // other on their way to the main thread.
        EXPECT_GE(rec.Progress[i].first, rec.Progress[i - 1].first) << i;
        EXPECT_EQ(rec.Progress[i].second, 600); // six files, 100 steps each
    }
    EXPECT_EQ(rec.Progress.back().first, 600);
    EXPECT_FALSE(fs::exists(root / "pkg")); // the packed folder goes once it is safe
    auto r = UnpackArtworkFile(root / "back", root / "a.qaw");
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Method, "zpJvZLib");
    EXPECT_EQ(TreeHashes(root / "back"), expected);
    // The archive of random data and its unpacked copy take about 300 MB together, so they are not
    // left behind.
    fs::remove_all(root);
}

TEST(ZipManager, AFailedThreadedPackKeepsTheOldFileAndTheFolderAndSaysWhy) {
    fs::path root = CaseFolder();
    WriteAll(root / "a.qaw", std::string(100, 'o'));
    WriteAll(root / "pkg" / "ArtworkInfo.ini", "info");
    { std::ofstream(root / "pkg" / "huge.raw"); }
    // 2^31 bytes is 2147483648, one more than a signed 32-bit size can hold. Setting the length
    // without writing data keeps the file cheap on file systems that support holes.
    fs::resize_file(root / "pkg" / "huge.raw", uint64_t(1) << 31);
    TZipManager m;
    m.SavedFileRecord.SavedFilename = root / "a.qaw";
    TPackRecord rec;
    RunThreadedPack(m, root / "pkg", root / "a.qaw", true, rec);
    EXPECT_EQ(rec.Ends, 1);
    EXPECT_FALSE(rec.Ok);
    EXPECT_NE(rec.Error.find("2 GB"), std::string::npos) << rec.Error;
    EXPECT_EQ(ReadAll(root / "a.qaw"), std::string(100, 'o'));
    EXPECT_TRUE(fs::exists(root / "pkg" / "ArtworkInfo.ini"));
}

TEST(ZipManager, PackAtOnceFeedsTheAttachedDialogAndDetachesIt) {
    fs::path root = CaseFolder();
    WriteAll(root / "pkg" / "a.bin", RandomBytes(400000, 1));
    WriteAll(root / "pkg" / "b.bin", RandomBytes(400000, 2));
    TZipManager m;
    // The whole pack now runs inside PackFolder, so neither an event loop nor a wake hook is
    // needed and the checks can follow directly.
    m.UseThread = false;
    struct TDialog : TProgressReporter {
        std::vector<float> Seen;
        void ShowProgressSecondary(float f) override { Seen.push_back(f); }
    } dialog;
    int other = 0;
    EXPECT_TRUE(m.PackFolder(
        root / "pkg", root / "a.qaw", true, false, &dialog, [&](int64_t, int64_t) { ++other; }, nullptr));
    // The dialog belongs to the caller and may be gone after the call, so the manager must not
    // keep its pointer.
    EXPECT_EQ(m.DialogProgress, nullptr);
    // With a dialog attached, the progress callback passed alongside it is not called.
    EXPECT_EQ(other, 0);
    ASSERT_FALSE(dialog.Seen.empty());
    EXPECT_FLOAT_EQ(dialog.Seen.back(), 1.0f);
    EXPECT_TRUE(fs::exists(root / "pkg")); // packing at once leaves the folder to its caller
    EXPECT_TRUE(UnpackArtworkFile(root / "back", root / "a.qaw").Ok);
}

TEST(ZipManager, ExchangeFormatWritesAZipThatUnpacksThroughTheSecondMethod) {
    fs::path root = CaseFolder();
    WriteAll(root / "pkg" / "ArtworkInfo.ini", "info");
    WriteAll(root / "pkg" / "Ly00" / "Ly0PaintMap.bmp", RandomBytes(5000, 4));
    auto expected = Tree(root / "pkg");
    TZipManager m;
    EXPECT_TRUE(m.PackFolder(root / "pkg", root / "a.qaw", true, true, nullptr, nullptr, nullptr));
    int err = 0;
    // ZIP_CHECKCONS makes libzip apply stricter consistency checks on opening, so this confirms
    // more than a readable directory.
    zip_t* za = zip_open((root / "a.qaw").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    ASSERT_NE(za, nullptr);
    // ZIP names use forward slashes; the lookup returns an index, or -1 when the name is absent.
    EXPECT_GE(zip_name_locate(za, "Ly00/Ly0PaintMap.bmp", 0), 0);
    zip_discard(za);
    auto r = UnpackArtworkFile(root / "back", root / "a.qaw");
    EXPECT_TRUE(r.Ok) << r.Error;
    // The method tells which reader succeeded: here the ZIP one, where the threaded pack above
    // reports zpJvZLib.
    EXPECT_EQ(r.Method, "zpZipFile");
    EXPECT_EQ(Tree(root / "back"), expected);
}

TEST(ZipManager, HostileZipNamesAndUnreadableFilesAreRefused) {
    // The names cover climbing, absolute paths, backslashes and a drive letter. The third goes
    // down one folder and up two, so it ends one level above the target although it does not start
    // with dots.
    for (const char* name :
         {"../evil.txt", "/tmp/evil.txt", "a/../../evil.txt", "..\\evil.txt", "C:\\evil.txt"}) {
        SCOPED_TRACE(name);
        fs::path root = CaseFolder();
        int err = 0;
        zip_t* za = zip_open((root / "bad.zip").c_str(), ZIP_CREATE, &err);
        ASSERT_NE(za, nullptr);
        // libzip reads the buffer only when the archive is closed and, with a last argument of 0,
        // does not free it. The bytes therefore have to stay valid until zip_close.
        static const char good[] = "good";
        // A harmless entry comes first: finding the tree empty afterwards shows that the bad name
        // stopped the unpacking before this one was left on disk.
        zip_file_add(za, "good.txt", zip_source_buffer(za, good, 4, 0), 0);
        zip_file_add(za, name, zip_source_buffer(za, good, 4, 0), 0);
        ASSERT_EQ(zip_close(za), 0);
        // The target is two folders deep, so a name that climbs one level would land in t, which
        // is checked below.
        auto r = UnpackArtworkFile(root / "t" / "target", root / "bad.zip");
        EXPECT_FALSE(r.Ok);
        EXPECT_NE(r.Error.find("Error in zlib unpacking"), std::string::npos);
        EXPECT_NE(r.Error.find("Unsafe name"), std::string::npos) << r.Error;
        EXPECT_TRUE(Tree(root / "t").empty());
        EXPECT_FALSE(fs::exists(root / "evil.txt"));
    }
    fs::path root = CaseFolder();
    WriteAll(root / "junk.qaw", RandomBytes(1000, 5));
    auto r = UnpackArtworkFile(root / "t", root / "junk.qaw");
    EXPECT_FALSE(r.Ok);
}

TEST(ZipManager, SavedFileSizeCheck) {
    fs::path root = CaseFolder();
    std::vector<std::pair<std::string, std::string>> notes;
    OnFileNotification = [&](const std::string& t, const std::string& m) { notes.push_back({t, m}); };
    // The two sizes sit on either side of the limit: 51 bytes pass and 50 are refused.
    WriteAll(root / "big.qaw", std::string(51, 'x'));
    WriteAll(root / "small.qaw", std::string(50, 'x'));
    EXPECT_TRUE(CheckSavedFileSize(root / "big.qaw"));
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(CheckSavedFileSize(root / "small.qaw"));
    EXPECT_FALSE(CheckSavedFileSize(root / "missing.qaw"));
    // One note for the small file and one for the missing file; the accepted file added none.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].first, "Warning");
    EXPECT_EQ(notes[0].second, "Saved file " + (root / "small.qaw").string() + " has invalid file size.");
    // The callback is global and refers to the local list, so it must not stay set after the test.
    OnFileNotification = nullptr;
}

// A pack whose entries arrive while it runs (an auto-save's read-back): in any pieces, the container
// is the one packing the folder writes, at both levels; a producer that gives up, and a pack given up
// on the way out, keep the old file and leave no partial file.
TEST(ZipManager, AStreamedPackWritesWhatPackingTheFolderWritesAndAGivenUpOneKeepsTheOldFile) {
    fs::path root = CaseFolder();
    // Sizes around the 128 KB chunks: more than two, exactly two, one byte, a text.
    std::string mixed = RandomBytes(100000, 7) + std::string(200000, '\0');
    WriteAll(root / "pkg" / "ArtworkInfo.ini", "[Main]\r\nFileVersion=11\r\n");
    WriteAll(root / "pkg" / "Ly00" / "Ly0PaintMap.raw", mixed);
    WriteAll(root / "pkg" / "Ly00" / "Ly0FlowMap.raw", RandomBytes(262144, 3));
    WriteAll(root / "pkg" / "Ly01" / "Ly0DryMaskMap.raw", "x");
    WriteAll(root / "pkg" / "Overlay.raw", std::string(70000, '\x7f'));
    // Listed in the order in which packing the folder writes them, since the two archives are
    // compared byte for byte. Directories are spelled as the container stores them, with a closing
    // backslash.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "ArtworkInfo.ini"}, {"Ly00\\", "Ly0FlowMap.raw"}, {"Ly00\\", "Ly0PaintMap.raw"},
        {"Ly01\\", "Ly0DryMaskMap.raw"}, {"", "Overlay.raw"}};
    // Turns the closing backslash into a slash to find the source file. Just the last character is
    // changed, which is enough for folders one level deep.
    auto content = [&root](const std::pair<std::string, std::string>& e) {
        std::string dir = e.first;
        if (!dir.empty()) dir.back() = '/';
        return ReadAll(root / "pkg" / (dir + e.second));
    };
    // A fixed seed gives the same piece sizes in each run, so a failure can be repeated.
    std::mt19937 pieces(11);
    // -1 is zlib's default level and 0 stores without compressing. The second round replaces
    // fed.qaw from the first.
    for (int level : {-1, 0}) {
        SCOPED_TRACE(level);
        TZlibMultiple z;
        z.CompressionLevel = level;
        z.CompressDirectory(root / "pkg", true, root / "folder.qaw");
        TZipManager m;
        int ends = 0;
        bool ok = false;
        auto feed = std::make_shared<TPackFeed>();
        ASSERT_TRUE(m.CreateThreadForStreamedPack(root / "fed.qaw", level != 0, feed,
                                                  static_cast<int64_t>(entries.size()), {},
                                                  [&](bool result, const std::string&) {
                                                      ++ends;
                                                      ok = result;
                                                  }));
        EXPECT_TRUE(m.StreamedPackRunning());
        for (const auto& e : entries) {
            const std::string bytes = content(e);
            // The size is announced ahead of the data, as the container puts it in the entry's
            // header before the packed bytes.
            feed->BeginEntry(e.first, e.second, static_cast<int64_t>(bytes.size()));
            for (size_t at = 0; at < bytes.size();) {
                // Pieces are 1 to 90000 bytes long, cut to what remains, so they do not line up
                // with the chunks. The 262144-byte entry needs at least three of them.
                const size_t n = std::min<size_t>(bytes.size() - at, 1 + pieces() % 90000);
                feed->Append(bytes.substr(at, n));
                at += n;
            }
        }
        feed->Finish();
        // No event loop runs here, yet the end callback has been called by the time this returns.
        m.WaitForThread();
        EXPECT_EQ(ends, 1);
        EXPECT_TRUE(ok);
        EXPECT_FALSE(m.StreamedPackRunning());
        // Compared inside EXPECT_TRUE so that a mismatch does not print both archives.
        EXPECT_TRUE(ReadAll(root / "fed.qaw") == ReadAll(root / "folder.qaw"));
    }

    // Given up by its producer half-way, and on the way out: the old file stays, nothing is left.
    const std::string old = ReadAll(root / "fed.qaw");
    for (bool wayOut : {false, true}) {
        SCOPED_TRACE(wayOut);
        TZipManager m;
        std::vector<std::string> ends;
        int abandoned = 0;
        auto feed = std::make_shared<TPackFeed>();
        TPackProducer producer;
        producer.Abandon = [&abandoned] { ++abandoned; };
        ASSERT_TRUE(m.CreateThreadForStreamedPack(root / "fed.qaw", true, feed, 5, producer,
                                                  [&](bool result, const std::string& why) {
                                                      ends.push_back(result ? "saved" : why);
                                                  }));
        // Six of the ten announced bytes arrive, in the first of five announced entries, so the
        // pack is stopped in the middle of an entry.
        feed->BeginEntry("", "ArtworkInfo.ini", 10);
        feed->Append("[Main]");
        if (wayOut) {
            // Giving up on the way out tells the producer once and sends no end event, unlike a
            // failure reported by the producer, which ends the pack with its reason.
            m.AbandonStreamedPack();
            EXPECT_EQ(abandoned, 1);
            EXPECT_TRUE(ends.empty());
        } else {
            feed->Fail("the read-back failed");
            m.WaitForThread();
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_NE(ends[0].find("the read-back failed"), std::string::npos) << ends[0];
        }
        EXPECT_FALSE(m.ZipThreadIsRunning());
        EXPECT_TRUE(ReadAll(root / "fed.qaw") == old);
        // Partial files would lie beside the archive, so its folder is searched for names of that
        // form.
        for (auto& f : fs::directory_iterator(root))
            EXPECT_FALSE(IsPartialFileName(f.path().filename().string())) << f.path();
    }
    fs::remove_all(root);
}

} // namespace
} // namespace lw
