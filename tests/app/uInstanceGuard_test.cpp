// The single-instance guard in-process: what a second instance hands over reaches the first one.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "uCommon.h"
#include "uInstanceGuard.h"
#include "uLibLoading.h"
#include "uPrompter.h"

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "t_app_uInstanceGuard_test";
    static char* argv[] = {name, nullptr};
    static auto* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

QString GuardServerName() { return QString::fromStdString(lw::TInstanceGuard::ServerName()); }

template <class F> bool PumpUntil(F done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        App().processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(InstanceGuard, ParametersSentInPiecesArriveWholeAndOnce) {
    App();
    std::filesystem::remove(lw::GetMultiInstanceFlagFile());
    lw::TInstanceGuard first;
    ASSERT_TRUE(first.CheckSingleInstanceAtStart({}));
    int calls = 0;
    QStringList got;
    first.OnForwarded = [&](const QStringList& p) {
        ++calls;
        got = p;
    };

    const QStringList sent = {"/home/someone/a long painting name.qaw", "second.qaw"};
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << sent;

    QLocalSocket s;
    s.connectToServer(GuardServerName());
    ASSERT_TRUE(s.waitForConnected(1000));
    const int half = static_cast<int>(block.size() / 2);
    s.write(block.left(half));
    s.flush();
    PumpUntil([] { return false; }, 300); // the first piece is read on its own
    EXPECT_EQ(calls, 0);
    s.write(block.mid(half));
    s.flush();
    ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, sent);
}

TEST(InstanceGuard, SecondInstanceForwardsAndEndsUnlessTheFlagFileExists) {
    App();
    std::filesystem::remove(lw::GetMultiInstanceFlagFile());
    lw::TInstanceGuard first;
    ASSERT_TRUE(first.CheckSingleInstanceAtStart({}));
    QStringList got;
    bool called = false;
    first.OnForwarded = [&](const QStringList& p) {
        called = true;
        got = p;
    };

    bool secondGoesOn = true;
    std::thread second([&] {
        lw::TInstanceGuard g;
        secondGoesOn = g.CheckSingleInstanceAtStart({"picture.qaw"});
    });
    PumpUntil([&] { return called; });
    second.join();
    EXPECT_FALSE(secondGoesOn);
    EXPECT_EQ(got, QStringList{"picture.qaw"});

    std::filesystem::create_directories(lw::GetUserDataFolderPath());
    lw::SetAllowMultipleInstances(true);
    lw::TInstanceGuard third;
    EXPECT_TRUE(third.CheckSingleInstanceAtStart({"x.qaw"}));
    EXPECT_TRUE(third.MultiInstanceAllowed());
    lw::SetAllowMultipleInstances(false);
    EXPECT_FALSE(std::filesystem::exists(lw::GetMultiInstanceFlagFile()));
}

TEST(InstanceGuard, ARestartReleasesTheNameSoTheNewInstanceRunsAndTakesOver) {
    App();
    std::filesystem::remove(lw::GetMultiInstanceFlagFile());
    auto old = std::make_unique<lw::TInstanceGuard>();
    ASSERT_TRUE(old->CheckSingleInstanceAtStart({}));
    bool oldCalled = false;
    old->OnForwarded = [&](const QStringList&) { oldCalled = true; };

    // What RestartApplication does before it starts the new process.
    ASSERT_TRUE(lw::BeforeRestartHandler);
    lw::BeforeRestartHandler();
    EXPECT_FALSE(lw::BeforeRestartHandler); // released once

    // The new process goes on (the old one still runs until its loop ends) and listens in its place.
    lw::TInstanceGuard restarted;
    ASSERT_TRUE(restarted.CheckSingleInstanceAtStart({}));
    QStringList got;
    bool called = false;
    restarted.OnForwarded = [&](const QStringList& p) {
        called = true;
        got = p;
    };
    old.reset(); // the old process ends: the new one keeps the name and the restart hook
    EXPECT_TRUE(lw::BeforeRestartHandler);

    bool laterGoesOn = true;
    std::thread later([&] {
        lw::TInstanceGuard g;
        laterGoesOn = g.CheckSingleInstanceAtStart({"later.qaw"});
    });
    PumpUntil([&] { return called; });
    later.join();
    EXPECT_FALSE(laterGoesOn);
    EXPECT_EQ(got, QStringList{"later.qaw"});
    EXPECT_FALSE(oldCalled);
}

// Two instances start at the same moment: the second's first look finds nobody, then the first
// listens before the second does. The second hands over and ends; the first keeps its name.
TEST(InstanceGuard, RivalThatListensFirstIsForwardedToNotRemoved) {
    App();
    std::filesystem::remove(lw::GetMultiInstanceFlagFile());
    lw::TInstanceGuard first;
    QStringList got;
    int calls = 0;
    first.OnForwarded = [&](const QStringList& p) {
        ++calls;
        got = p;
    };
    std::atomic<int> stage{0}; // 1: the second looked and found nobody; 2: the first listens
    bool secondGoesOn = true;
    std::thread second([&] {
        lw::TInstanceGuard g;
        g.OnBeforeListen = [&] {
            stage = 1;
            while (stage != 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        secondGoesOn = g.CheckSingleInstanceAtStart({"race.qaw"});
    });
    ASSERT_TRUE(PumpUntil([&] { return stage == 1; }));
    ASSERT_TRUE(first.CheckSingleInstanceAtStart({}));
    stage = 2;
    PumpUntil([&] { return calls > 0; });
    second.join();
    EXPECT_FALSE(secondGoesOn);
    EXPECT_EQ(got, QStringList{"race.qaw"});

    // The first still listens under its name.
    QLocalSocket s;
    s.connectToServer(GuardServerName());
    ASSERT_TRUE(s.waitForConnected(1000));
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << QStringList{"after.qaw"};
    s.write(block);
    s.flush();
    ASSERT_TRUE(PumpUntil([&] { return calls == 2; }));
    EXPECT_EQ(got, QStringList{"after.qaw"});
}

// A socket left behind by an instance that crashed is replaced; the new one is the user's alone.
TEST(InstanceGuard, SocketLeftBehindIsReplacedAndOwnerOnly) {
    App();
    std::filesystem::remove(lw::GetMultiInstanceFlagFile());
    const std::string name = lw::TInstanceGuard::ServerName();
    const std::string path =
        name.front() == '/' ? name : (QDir::tempPath() + '/' + QString::fromStdString(name)).toStdString();
    std::filesystem::remove(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::copy(path.begin(), path.end(), addr.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd); // bound, never listened, not removed

    lw::TInstanceGuard g;
    ASSERT_TRUE(g.CheckSingleInstanceAtStart({}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QLocalSocket s;
    s.connectToServer(GuardServerName());
    EXPECT_TRUE(s.waitForConnected(1000));
}

namespace {

long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QByteArray Bytes(std::initializer_list<int> b) {
    QByteArray a;
    for (int v : b) a.append(static_cast<char>(v));
    return a;
}

} // namespace

TEST(InstanceMessage, SizesAreCheckedAgainstTheLimitsAndTheBytesAtHand) {
    const QStringList sent = {"/home/someone/a long painting name.qaw", "", QString(), "\u00e9t\u00e9.qaw"};
    const QByteArray whole = lw::ComposeInstanceMessage(sent);
    // The program's message is what QDataStream makes of the list.
    QByteArray qt;
    QDataStream qtOut(&qt, QIODevice::WriteOnly);
    qtOut << sent;
    EXPECT_EQ(whole, qt);

    QStringList got;
    ASSERT_EQ(lw::ParseInstanceMessage(whole, got), lw::TInstanceMessage::imComplete);
    EXPECT_EQ(got, sent);
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_EQ(lw::ParseInstanceMessage(whole.left(n), got), lw::TInstanceMessage::imIncomplete) << n;

    const QByteArray bigParam = lw::ComposeInstanceMessage({QString(32 * 1024, QChar('a'))});
    const struct {
        const char* Name;
        QByteArray Data;
        lw::TInstanceMessage Result;
    } cases[] = {
        {"no parameters", Bytes({0, 0, 0, 0}), lw::TInstanceMessage::imComplete},
        {"64 parameters, none sent yet", Bytes({0, 0, 0, 64}), lw::TInstanceMessage::imIncomplete},
        {"65 parameters", Bytes({0, 0, 0, 65}), lw::TInstanceMessage::imInvalid},
        {"two billion parameters", Bytes({0x7f, 0xff, 0xff, 0xff}), lw::TInstanceMessage::imInvalid},
        {"odd byte length", Bytes({0, 0, 0, 1, 0, 0, 0, 3, 0, 'a', 0}), lw::TInstanceMessage::imInvalid},
        {"a 2 GB parameter", Bytes({0, 0, 0, 1, 0x7f, 0xff, 0xff, 0xfe}), lw::TInstanceMessage::imInvalid},
        {"a parameter of the largest size", bigParam, lw::TInstanceMessage::imComplete},
        {"a null parameter", Bytes({0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff}), lw::TInstanceMessage::imComplete},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lw::ParseInstanceMessage(c.Data, got), c.Result) << c.Name;
}

// Four bytes that claim two billion parameters: refused at once, without reserving room for them,
// and the guard goes on serving the next instance.
TEST(InstanceGuard, AMessageClaimingHugeSizesIsRefusedQuicklyAndCheaply) {
    App();
    std::filesystem::remove(lw::GetMultiInstanceFlagFile());
    lw::TInstanceGuard first;
    ASSERT_TRUE(first.CheckSingleInstanceAtStart({}));
    int calls = 0;
    first.OnForwarded = [&](const QStringList&) { ++calls; };

    const long rssBefore = PeakRssKb();
    QLocalSocket s;
    s.connectToServer(GuardServerName());
    ASSERT_TRUE(s.waitForConnected(1000));
    QElapsedTimer t;
    t.start();
    s.write(Bytes({0x7f, 0xff, 0xff, 0xff}));
    s.flush();
    ASSERT_TRUE(PumpUntil([&] { return s.state() == QLocalSocket::UnconnectedState; }, 2000));
    EXPECT_LT(t.elapsed(), 100);
    EXPECT_LT(PeakRssKb() - rssBefore, 64 * 1024);
    EXPECT_EQ(calls, 0);

    // A connection that sends half a message and then nothing is dropped after the timeout.
    first.MessageTimeoutMs = 200;
    QLocalSocket slow;
    slow.connectToServer(GuardServerName());
    ASSERT_TRUE(slow.waitForConnected(1000));
    slow.write(Bytes({0, 0, 0, 2}));
    slow.flush();
    EXPECT_TRUE(PumpUntil([&] { return slow.state() == QLocalSocket::UnconnectedState; }, 3000));

    bool secondGoesOn = true;
    std::thread second([&] {
        lw::TInstanceGuard g;
        secondGoesOn = g.CheckSingleInstanceAtStart({"after.qaw"});
    });
    EXPECT_TRUE(PumpUntil([&] { return calls == 1; }));
    second.join();
    EXPECT_FALSE(secondGoesOn);
}

// Opening a handed-over file asks about unsaved changes (a modal loop) and may fail: neither runs
// inside the socket's handler, and a failure goes to the error routine while the guard carries on.
TEST(InstanceGuard, HandedOverFilesOpenFromTheEventLoopAndFailuresAreReported) {
    App();
    lw::TScriptedPrompter prompter;
    lw::TScopedPrompter scoped(prompter);
    std::filesystem::remove(lw::GetMultiInstanceFlagFile());
    lw::TInstanceGuard first;
    ASSERT_TRUE(first.CheckSingleInstanceAtStart({}));
    std::vector<QStringList> got;
    first.OnForwarded = [&](const QStringList& p) {
        got.push_back(p);
        // A modal prompt: the event loop runs on while the sender has gone.
        QEventLoop loop;
        QTimer::singleShot(150, &loop, &QEventLoop::quit);
        loop.exec();
        if (p.value(0) == "bad.qaw") throw std::runtime_error("Cannot open bad.qaw");
    };
    for (const char* name : {"one.qaw", "bad.qaw", "two.qaw"}) {
        bool goesOn = true;
        std::thread second([&] {
            lw::TInstanceGuard g;
            goesOn = g.CheckSingleInstanceAtStart({name});
        });
        const size_t before = got.size();
        EXPECT_TRUE(PumpUntil([&] { return got.size() > before; }));
        second.join();
        PumpUntil([] { return false; }, 300);
        EXPECT_FALSE(goesOn) << name;
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], QStringList{"two.qaw"});
    bool reported = false;
    for (const lw::TPromptRecord& r : prompter.Records())
        reported = reported || r.Text.find("Cannot open bad.qaw") != std::string::npos;
    EXPECT_TRUE(reported);
}

// Every input the fuzzer kept (tests/data/fuzz/instance_message) is read within the limits.
TEST(InstanceMessage, TheFuzzersReproducersAreReadWithinTheLimits) {
    const std::filesystem::path dir = std::filesystem::path(LW_SOURCE_DIR) / "tests/data/fuzz/instance_message";
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        QFile f(QString::fromStdString(e.path().string()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << e.path();
        const QByteArray data = f.readAll();
        const long rssBefore = PeakRssKb();
        QElapsedTimer t;
        t.start();
        QStringList params;
        const lw::TInstanceMessage r = lw::ParseInstanceMessage(data, params);
        EXPECT_LT(t.elapsed(), 100) << e.path();
        EXPECT_LT(PeakRssKb() - rssBefore, 64 * 1024) << e.path();
        EXPECT_LE(params.size(), qsizetype(lw::kMaxForwardedParams)) << e.path();
        if (r != lw::TInstanceMessage::imComplete) {
            EXPECT_TRUE(params.isEmpty()) << e.path();
        }
        ++files;
    }
    EXPECT_GE(files, 1);
}
