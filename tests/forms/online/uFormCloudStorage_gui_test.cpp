// The file-exchange window against a plain FTP server on loopback: listing by filter, download into
// its cache folder and the thumbnail grid, upload, errors, refused closing, the cache folder's end,
// and its picture (build/artifacts/cloud-storage.png; cloud-storage-2x.png under QT_SCALE_FACTOR=2,
// cloud-storage-de.png under LW_TEST_LANGUAGE=de).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <fstream>

#include "NetTestServers.h"
#include "PanelFit.h"
#include "QtTestApp.h"
#include "TestSupport.h"
#include "uConsole.h"
#include "uFormCloudStorage.h"
#include "uFrImageTree.h"
#include "uPrompter.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

// Runs the file-exchange window against a local FTP server whose root is a folder the test fills
// and inspects directly. Creating the window already starts a listing, and operations finish
// through the event loop, so each step that starts one is followed by WaitIdle before its results
// are read. What the user would see is checked through the window's own controls, and what was
// transferred through the files in the server's folder and in the cache. Prompts are answered or
// recorded by a scripted prompter, which has to be in place before the window can ask or report.
fs::path Artifacts() {
    // Resolved from the running program and not from the working directory: a program at
    // build/tests/t writes to build/artifacts. The link in /proc exists on Linux only.
    const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "artifacts";
    fs::create_directories(dir);
    return dir;
}

void WriteJpeg(const fs::path& f, QColor a, QColor b) {
    QImage img(320, 240, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 320, 240);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(160, 120), 50, 50);
    // The painter has to let go of the image before it is saved.
    p.end();
    ASSERT_TRUE(img.save(QString::fromStdString(f.string()), "JPG"));
}

void Write(const fs::path& f, const std::string& text) {
    fs::create_directories(f.parent_path());
    // The temporary stream is closed at the end of the statement, so the whole text is in the file
    // when this returns. Binary mode keeps the size equal to the text's length.
    std::ofstream(f, std::ios::binary) << text;
}

class CloudStorage : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        Console = &FConsole;
        if (const char* lang = std::getenv("LW_TEST_LANGUAGE")) test::UseInterfaceLanguage(lang);
        // Each test gets a folder of its own name, emptied first, so files left by an earlier run
        // cannot show up in a listing.
        FRoot = test::TempHome() /
                ("ftp-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(FRoot);
        const fs::path up = FRoot / "public_html/files/upload";
        fs::create_directories(up);
        WriteJpeg(up / "harbour.jpg", QColor(30, 90, 160), QColor(240, 200, 120));
        WriteJpeg(up / "meadow.jpg", QColor(40, 140, 60), QColor(220, 230, 120));
        WriteJpeg(up / "sunset.jpg", QColor(200, 60, 40), QColor(60, 20, 90));
        Write(up / "study.qaw", "artwork");
        Write(up / "notes.txt", "text");
        // A directory whose name matches the picture filter. It must appear neither in a listing
        // nor among the downloads, which is why the tests count three pictures and not four.
        fs::create_directories(up / "folder.jpg");
        fs::create_directories(FRoot / "ownclouddata/admin/files");
        fs::create_directories(FRoot / "filerundata");
        FServer = std::make_unique<test::TNetTestServer>("ftp", FRoot, "xfer", "pw");
        ASSERT_TRUE(FServer->Running());
        FConfig.FtpHost = "127.0.0.1";
        // The port is the one the running server reports, so this can only be filled in after the
        // server has started.
        FConfig.FtpPort = FServer->Port;
        FConfig.FtpUser = "xfer";
        FConfig.FtpPassword = "pw";
    }
    void TearDown() override {
        if (std::getenv("LW_TEST_LANGUAGE")) test::UseInterfaceLanguage("en_US");
        // The global pointer refers to a member of this fixture and must not outlive it. The
        // interface language is likewise put back, since it would carry over into later tests.
        Console = nullptr;
    }
    // Waits for the operation running now (and any it starts) to end.
    static void WaitIdle(TFormCloudStorage& w) {
        // The end of one operation may start another, as an upload is followed by a new listing,
        // so Busy is asked again after each signal. The 30 seconds apply to each operation and not
        // to the whole wait. A timeout fails the test but returns only from this helper.
        while (w.Busy()) {
            QEventLoop loop;
            bool timedOut = false;
            QObject::connect(&w, &TFormCloudStorage::OperationDone, &loop, &QEventLoop::quit);
            // The loop is the timer's context object, so a timer still pending when the loop is
            // destroyed never fires into the dead locals.
            QTimer::singleShot(30000, &loop, [&] {
                timedOut = true;
                loop.quit();
            });
            loop.exec();
            ASSERT_FALSE(timedOut);
        }
    }
    // Sorts a copy, so that comparisons do not depend on the order in which the server names its
    // files.
    static std::vector<std::string> Listed(TFormCloudStorage& w) {
        auto l = w.FilenameList();
        std::sort(l.begin(), l.end());
        return l;
    }

    TConsole FConsole;
    fs::path FRoot;
    std::unique_ptr<test::TNetTestServer> FServer;
    // Complete after SetUp. A test that wants the login to fail changes it before creating its
    // window, because the first listing starts there.
    TNetServiceConfig FConfig;
};

TEST_F(CloudStorage, ListsByFilterAndFolder) {
    TFormCloudStorage w(FConfig);
    WaitIdle(w);
    EXPECT_EQ(Listed(w), (std::vector<std::string>{"harbour.jpg", "meadow.jpg", "notes.txt", "study.qaw", "sunset.jpg"}));
    struct TCase {
        int Folder;
        const char* Filter;
        std::vector<std::string> Expected;
    };
    const TCase cases[] = {
        {0, "*.qaw;*.jpg", {"harbour.jpg", "meadow.jpg", "study.qaw", "sunset.jpg"}},
        {0, "*.webp", {}},
        {2, "*.*", {}},
    };
    // One window serves all the cases, so each starts from the folder and filter the previous one
    // left. Changing folder and filter can each start a listing and each is waited for; if the
    // value stays the same, WaitIdle simply returns.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Filter);
        w.ComboBox_RemotePath->setCurrentIndex(c.Folder);
        WaitIdle(w);
        w.ComboBox_FileFilter->setCurrentText(c.Filter);
        WaitIdle(w);
        EXPECT_EQ(w.RemoteBasePath, TFormCloudStorage::RemotePaths[c.Folder]);
        // Masks are separated by semicolons and a file matching either is listed: *.qaw;*.jpg
        // drops only notes.txt of the five files. The tree and the Download button must agree with
        // the list, the button being disabled when it is empty.
        EXPECT_EQ(Listed(w), c.Expected);
        EXPECT_EQ(w.ImageTree->Model->TopLevelCount(), static_cast<int>(c.Expected.size()));
        EXPECT_EQ(w.Button_Download->isEnabled(), !c.Expected.empty());
    }
}

TEST_F(CloudStorage, DownloadsIntoItsCacheTwiceAndTheCacheGoesWithTheWindow) {
    fs::path cache;
    {
        TFormCloudStorage w(FConfig);
        WaitIdle(w);
        w.ComboBox_FileFilter->setCurrentText("*.jpg");
        WaitIdle(w);
        // The path is copied out because it is checked once more after the window has been
        // destroyed at the end of this block.
        cache = w.TempLocalCachePath();
        ASSERT_TRUE(fs::is_directory(cache));
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // The server's copy is replaced between the rounds. The second download must overwrite
            // the cached file, so grid and folder still hold three entries and the size follows
            // the new picture.
            if (round == 1) WriteJpeg(FRoot / "public_html/files/upload/meadow.jpg", Qt::black, Qt::gray);
            w.Button_Download->click();
            WaitIdle(w);
            EXPECT_EQ(w.Label_Progress->text(), "Download done");
            EXPECT_EQ(w.AwImageGrid1->count(), 3);
            EXPECT_EQ(std::distance(fs::directory_iterator(cache), {}), 3);
            EXPECT_EQ(fs::file_size(cache / "meadow.jpg"), fs::file_size(FRoot / "public_html/files/upload/meadow.jpg"));
        }
    }
    EXPECT_FALSE(fs::exists(cache));
}

TEST_F(CloudStorage, UploadsAPickedFileAndListsAgain) {
    TScriptedPrompter prompter;
    TScopedPrompter scoped(prompter);
    TFormCloudStorage w(FConfig);
    WaitIdle(w);
    const fs::path local = test::TempHome() / "fresh.qaw";
    Write(local, std::string(200000, 'q'));
    // The answer is queued before the click, because the upload button asks for the file to send.
    prompter.PushFiles({local});
    w.Button_Upload->click();
    WaitIdle(w);
    EXPECT_EQ(fs::file_size(FRoot / "public_html/files/upload/fresh.qaw"), 200000u);
    // Nobody asked for a refresh here: the upload itself is followed by a listing that contains
    // the new file.
    EXPECT_NE(std::find(w.FilenameList().begin(), w.FilenameList().end(), "fresh.qaw"), w.FilenameList().end());
    EXPECT_EQ(w.ProgressBar1->value(), 0);
}

TEST_F(CloudStorage, AnErrorNamesItsReasonAndLeavesTheWindowUsable) {
    TScriptedPrompter prompter;
    // Installed before the window exists, since the listing that fails is the one its creation
    // starts.
    TScopedPrompter scoped(prompter);
    FConfig.FtpPassword = "wrong";
    TFormCloudStorage w(FConfig);
    WaitIdle(w);
    ASSERT_FALSE(prompter.Records().empty());
    EXPECT_EQ(prompter.Records()[0].MsgKind, TMsgKind::mkError);
    EXPECT_NE(prompter.Records()[0].Text.find("The file transfer failed."), std::string::npos);
    // Longer than the fixed sentence and its line break, so a reason must follow them.
    EXPECT_GT(prompter.Records()[0].Text.size(), std::string("The file transfer failed.\n").size());
    // Refreshing stays possible so that the user can try again, while there is nothing listed to
    // download.
    EXPECT_TRUE(w.Button_RefeshFolder->isEnabled());
    EXPECT_FALSE(w.Button_Download->isEnabled());
}

TEST_F(CloudStorage, ClosingDuringATransferIsRefused) {
    TFormCloudStorage w(FConfig);
    std::vector<std::string> notices;
    // Collects the notices as title and text joined by a bar, so one comparison checks the wording
    // and that there was exactly one.
    w.Notify = [&notices](const std::string& title, const std::string& text) { notices.push_back(title + "|" + text); };
    w.show();
    // The listing of the creation runs until its end reaches the window's event loop.
    ASSERT_TRUE(w.Busy());
    // close() returns false when the window refuses the close event. No event loop has run since
    // the creation, so the listing cannot have ended in the meantime.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(notices, std::vector<std::string>{"File transfer in progress.|Please wait for it to finish."});
    WaitIdle(w);
    EXPECT_TRUE(w.close());
}

// The window after a listing and a download of three pictures; every control has a name.
TEST_F(CloudStorage, Screenshot) {
    TFormCloudStorage w(FConfig);
    // Deliberately set without waiting for the first listing, so the change falls into a running
    // operation.
    w.ComboBox_FileFilter->setCurrentText("*.jpg");
    w.show();
    WaitIdle(w);
    w.Button_Download->click();
    WaitIdle(w);
    ASSERT_EQ(w.AwImageGrid1->count(), 3);
    // The filter changed while the first listing ran: the list is the filter's.
    EXPECT_EQ(w.ImageTree->Model->TopLevelCount(), 3);
    w.Edit_filename->setText("harbour.jpg");
    QApplication::processEvents();
    // Gathers the object names of all controls without an accessible name, so that a failure lists
    // every one of them at once.
    std::string unnamed;
    for (QWidget* c : std::initializer_list<QWidget*>{w.ComboBox_RemotePath, w.ComboBox_FileFilter, w.Button_RefeshFolder,
                                                     w.Button_Upload, w.Button_Download, w.scGPCharGlyphButton1,
                                                     w.ProgressBar1, w.scGPActivityBar, w.AwImageGrid1, w.ImageTree,
                                                     w.Edit_filename, w.Edit_Author}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty()) unnamed += c->objectName().toStdString() + " ";
    }
    EXPECT_EQ(unnamed, "");
    const test::TPageFit fit = test::CheckPageFit(w.ClientPanel(), w.ClientPanel()->width());
    // The three findings are texts, joined so that a failure prints whatever was found; an empty
    // result means that the panel's contents fit its width.
    EXPECT_EQ(fit.PastTheEdge + fit.Cut + fit.Narrow, "");
    std::string name = "cloud-storage";
    // The suffixes keep variants apart, scale first and language second: a German run at double
    // scale writes cloud-storage-2x-de.png.
    if (w.windowHandle() && w.windowHandle()->devicePixelRatio() > 1.5) name += "-2x";
    if (const char* lang = std::getenv("LW_TEST_LANGUAGE")) name += std::string("-") + lang;
    EXPECT_TRUE(w.grab().save(QString::fromStdString((Artifacts() / (name + ".png")).string())));
}

} // namespace
