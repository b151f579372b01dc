// The single-instance guard in-process: what a second instance hands over reaches the first one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <filesystem>
#include <memory>
#include <thread>

#include "uCommon.h"
#include "uInstanceGuard.h"
#include "uLibLoading.h"

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "t_app_uInstanceGuard_test";
    static char* argv[] = {name, nullptr};
    static auto* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

// The name the guard listens under (per user and per data folder).
QString GuardServerName() {
    QByteArray h = QCryptographicHash::hash(QByteArray::fromStdString(lw::GetUserDataFolderPath()),
                                            QCryptographicHash::Sha1)
                       .toHex()
                       .left(12);
    return QString::fromStdString("lumiwash-" + std::to_string(getuid()) + "-" + h.toStdString());
}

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
