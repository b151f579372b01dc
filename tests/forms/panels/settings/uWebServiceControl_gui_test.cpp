// The stroke-command web service in the running program under Xvfb: the control panel's control
// starts it (the caption names the address), a three-stroke snippet posted with libcurl plays on the
// painting (screenshot build/artifacts/web-strokes.png, web-strokes-2x.png at QT_SCALE_FACTOR=2), a
// later press opens the page in the browser; a taken port, unreadable text, a recording in progress
// and the network switch; the switch survives a restart and never starts the service.
#include "MainWindowFixture.h"

#include <curl/curl.h>
#include <httplib.h>

#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "TestSupport.h"
#include "uFormRecorder.h"
#include "uFormRecorderBinding.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFormSettingsStorages.h"
#include "uPrompter.h"
#include "uStrokeRecorder.h"
#include "uWebAPIServer.h"
#include "uWebServiceBinding.h"
#include "uWebServiceControl.h"

namespace lw {
namespace {

// A stroke-file snippet as the recorder writes one: the header, the starting state (wetness, size,
// eraser and lock off, a blue loading, no adjustments), then three strokes one above the other
// (hover, touch down, pressed moving right, lift).
// A spine frame of a recorded stroke start.
const char* const kSpine =
    "b   0.00993  -0.00000   0.00000   0.00000   0.00000  -0.00000  -0.00000   0.00000   0.00000   0.00000 "
    " -0.00000  -0.00000   0.00000  -0.00000  -0.00000  -0.00000  -0.00000   0.00000   0.00000   0.00000 "
    " -0.00003  -0.00003   0.00000   0.00000   0.00000  -0.00005   1.81815   0.00000   0.00000   0.00000 "
    "\r\n";

std::string ThreeStrokes() {
    std::string t =
        "# Lumiwash Stroke File v0.6\r\n# Record time: 12/15/26 10:00:00\r\n# Format:\r\n"
        "# Stroke \"s\" [x y z Pitch Roll Turn Pressure]\r\n# Color Loading \"l\" [Node# R G B]\r\n"
        "w   0.65000 \r\nB   4.00000 \r\ne   0.00000 \r\nk   0.00000 \r\nl 0 38 77 191 \r\n"
        "l 1 38 77 191 \r\na   0.00000   0.00000 \r\na   1.00000   0.00000 \r\n"
        "a   2.00000   0.00000 \r\na   3.00000   0.00000 \r\n";
    char line[160];
    auto pose = [&](float x, float y, float z, float p) {
        std::snprintf(line, sizeof line, "s %9.5f %9.5f %9.5f %9.5f %9.5f %9.5f %9.5f \r\n", x, y, z, 25.0f,
                      5.0f, 0.0f, p);
        t += line;
    };
    // Each stroke rises a little to the right, as a hand's does.
    for (float y : {-2.5f, 0.0f, 2.5f}) {
        pose(-4, y, 0.11023f, 0);
        pose(-4, y, -0.02297f, 0.35f);
        t += kSpine; // the bristles' shape as the stroke starts
        for (int i = 0; i <= 16; ++i)
            pose(-4.0f + 0.5f * static_cast<float>(i), y + 0.03125f * static_cast<float>(i), -0.10617f, 0.7f);
        pose(4, y + 0.5f, -0.02297f, 0.35f);
        pose(4, y + 0.5f, 0.11023f, 0);
    }
    return t;
}

size_t Collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// Posts the text as the page does (form data, field "message") with libcurl; the reply body.
std::string PostWithCurl(int Port, const std::string& Text, long* Status) {
    CURL* c = curl_easy_init();
    curl_mime* form = curl_mime_init(c);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "message");
    curl_mime_data(part, Text.data(), Text.size());
    std::string reply;
    const std::string url = "http://127.0.0.1:" + std::to_string(Port) + "/confirm-ajax";
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
    const CURLcode rc = curl_easy_perform(c);
    *Status = 0;
    if (rc == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, Status);
    curl_mime_free(form);
    curl_easy_cleanup(c);
    return reply;
}

class WebServiceApp : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Folder = test::TempHome() / "web_service_app";
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        StrokeRecorder = &Rec;
        Form->Logic().Playback->Bind(Rec);
        Panel = std::make_unique<TFormSettings>(&Settings);
        Panel->SettingsFileExistedAtStart = false;
        Storages = BindSettingsWindowStorages(*Panel, Settings, Folder);
        BindSettingsWindow(*Form, *Panel, *Sim);
        ASSERT_TRUE(Panel->Init());
        Binding = BindFormRecorder(*Form, Panel.get());
        Control = WebServiceControl(*Panel);
        ASSERT_NE(Control, nullptr);
        QObject::connect(Control, &TWebServiceControl::HandedOff, [this] { ++HandOffs; });
        // Any free port (9000 may be in use on a shared machine); the browser is scripted.
        Control->Port = 0;
        Control->Host.OpenUrl = [this](const QUrl& url) {
            Opened.push_back(url.toString().toStdString());
            return true;
        };
    }
    void TearDown() override {
        Binding.reset();
        Panel.reset();
        Storages.reset();
        if (Form) Form->Logic().Playback->Unbind();
        StrokeRecorder = nullptr;
        TMainWindowFixture::TearDown();
    }
    int Port() const { return Control->Server() ? Control->Server()->Port() : -1; }
    // Waits for the queued hand-off of a post to have run.
    bool HandOffRan() {
        const int before = HandOffs;
        return QTest::qWaitFor([&] { return HandOffs > before; }, 10000);
    }
    static int Painted(const TLayerTexels& a) {
        int n = 0;
        for (const glm::vec4& v : a.Maps[0])
            n += glm::any(glm::greaterThan(glm::abs(v), glm::vec4(1e-3f)));
        return n;
    }

    TStrokeRecorder Rec;
    fs::path Folder;
    std::unique_ptr<TFormSettings> Panel;
    std::shared_ptr<void> Storages, Binding;
    TWebServiceControl* Control = nullptr;
    std::vector<std::string> Opened;
    int HandOffs = 0;
};

TEST_F(WebServiceApp, StartPostThreeStrokesAndWatchThemPlay) {
    EXPECT_EQ(Control->Server(), nullptr) << "the service never starts by itself";
    EXPECT_EQ(Control->Caption(), "Start Server");
    // The panel frees the service at its end: its entry is bound.
    const auto empty = Panel->EmptyHostHooks();
    EXPECT_EQ(std::find(empty.begin(), empty.end(), "FreeWebService"), empty.end());

    // A button given to the control presses it and shows the caption.
    QPushButton button;
    Control->SetButton(&button);
    EXPECT_EQ(button.text(), "Start Server");
    button.click();
    EXPECT_EQ(Control->Tag, 1);
    ASSERT_NE(Control->Server(), nullptr);
    ASSERT_TRUE(Control->Server()->Listening());
    EXPECT_EQ(Control->Server()->BindAddress(), "127.0.0.1");
    const std::string address = "127.0.0.1:" + std::to_string(Port());
    EXPECT_EQ(Control->Caption(), "API Server Started\r\n" + address);
    EXPECT_EQ(button.text().toStdString(), "API Server Started\n" + address);

    // Three strokes posted; the reply echoes them; the recorder, whose window is hidden, plays them.
    const std::string snippet = ThreeStrokes();
    long status = 0;
    const std::string reply = PostWithCurl(Port(), snippet, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(reply, snippet);
    ASSERT_TRUE(HandOffRan());
    EXPECT_TRUE(FormRecorder() == nullptr || !FormRecorder()->isVisible());
    EXPECT_TRUE(Rec.IsPlaying());
    EXPECT_EQ(Rec.GetFrameCount(), 10 + 3 * 22);
    for (int i = 0; i < 2000 && Rec.IsInControl(); ++i)
        Frame();
    SettleStroke();
    EXPECT_FALSE(Rec.IsInControl());
    const TLayerTexels painted = ReadLayer();
    // Three separate strokes: paint in three bands of rows with clean rows between them.
    std::vector<int> rows(static_cast<size_t>(painted.Height), 0);
    for (size_t i = 0; i < painted.Maps[0].size(); ++i)
        rows[i / static_cast<size_t>(painted.Width)] +=
            glm::any(glm::greaterThan(glm::abs(painted.Maps[0][i]), glm::vec4(1e-3f)));
    int bands = 0;
    for (size_t r = 0; r < rows.size(); ++r)
        bands += rows[r] > 0 && (r == 0 || rows[r - 1] == 0);
    EXPECT_EQ(bands, 3);
    EXPECT_GT(Painted(painted), 300);
    const bool doubled = Canvas->devicePixelRatioF() > 1.5;
    // The view's cache does not take in strokes painted by playback alone here (see the report of
    // this change): rebuilt, the picture shows the painting.
    GL->MakeCurrent();
    Sim->ResetScreenCache();
    Frame();
    Shot(doubled ? "web-strokes-2x.png" : "web-strokes.png");

    // The second press opens the page in the browser; the caption stays.
    EXPECT_EQ(Control->Press(), "API Server Started\r\n" + address);
    EXPECT_EQ(Control->Tag, 2);
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], "http://" + address);
    Control->Press();
    EXPECT_EQ(Control->Tag, 2);
    EXPECT_EQ(Opened.size(), 2u);

    // The panel's end stops the service.
    const int port = Port();
    Panel.reset();
    httplib::Client c("127.0.0.1", port);
    EXPECT_FALSE(c.Get("/"));
}

TEST_F(WebServiceApp, ATakenPortIsToldInABoxAndTheNextPressTriesAgainWithoutOpeningTheBrowser) {
    TScriptedPrompter prompter;
    TScopedPrompter scoped(prompter);
    // Another program listening on the port.
    int other = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(other, 4), 0);
    socklen_t n = sizeof a;
    getsockname(other, reinterpret_cast<sockaddr*>(&a), &n);
    const int taken = ntohs(a.sin_port);
    Control->Port = taken;
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        EXPECT_EQ(Control->Press(), "Start Server");
        EXPECT_EQ(Control->Tag, 0);
        EXPECT_FALSE(Control->Server()->Listening());
        ASSERT_EQ(prompter.Records().size(), size_t(press + 1));
        const TPromptRecord& box = prompter.Records().back();
        EXPECT_EQ(box.MsgKind, TMsgKind::mkError);
        EXPECT_NE(box.Text.find("another program is using port " + std::to_string(taken)), std::string::npos)
            << box.Text;
    }
    // Nothing was opened: the port belongs to another program.
    EXPECT_TRUE(Opened.empty());
    // Once the port is free, the next press starts the service.
    close(other);
    EXPECT_EQ(Control->Press(), "API Server Started\r\n127.0.0.1:" + std::to_string(taken));
    EXPECT_EQ(Control->Tag, 1);
    EXPECT_TRUE(Control->Server()->Listening());
    EXPECT_EQ(prompter.Records().size(), 2u);
}

TEST_F(WebServiceApp, CommandsThatCannotPlayNowStartNothing) {
    Control->Press();
    ASSERT_TRUE(Control->Server()->Listening());
    long status = 0;

    // Unreadable lines: answered, the recorder keeps what it had, nothing plays.
    ASSERT_TRUE(Rec.LoadfromStringList({"B   4.00000 ", "u"}));
    EXPECT_EQ(PostWithCurl(Port(), "Z 1 2\r\nB four", &status), "Z 1 2\r\nB four");
    EXPECT_EQ(status, 200);
    ASSERT_TRUE(HandOffRan());
    EXPECT_FALSE(Rec.IsInControl());
    EXPECT_EQ(Rec.GetFrameCount(), 2);

    // While the user records, or holds recorded frames not yet saved: dropped with a note.
    Rec.StartRecording();
    ASSERT_TRUE(Rec.IsRecording());
    const int recorded = Rec.GetFrameCount();
    PostWithCurl(Port(), "u\r\nr", &status);
    EXPECT_EQ(status, 200);
    ASSERT_TRUE(HandOffRan());
    EXPECT_TRUE(Rec.IsRecording());
    // The recording goes on (the panels may add their own frames); none of the posted ones is in it.
    EXPECT_GE(Rec.GetFrameCount(), recorded);
    for (int i = 0; i < Rec.GetFrameCount(); ++i)
        EXPECT_NE(Rec.StrokeFrameList[i].Command, 'r') << i;
    EXPECT_TRUE(ConsoleHas("Web commands ignored while recording"));
    Rec.RecordCommand('u', {});
    Rec.StopRecording();
    ASSERT_TRUE(Rec.NeedPromptSave);
    const int unsaved = Rec.GetFrameCount();
    PostWithCurl(Port(), "u\r\nr", &status);
    ASSERT_TRUE(HandOffRan());
    EXPECT_FALSE(Rec.IsInControl());
    EXPECT_EQ(Rec.GetFrameCount(), unsaved);
}

TEST_F(WebServiceApp, WithTheRecorderWindowShowingItsPlayActionRuns) {
    Control->Press();
    TFormRecorder* window = EnsureFormRecorder();
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 20000));
    long status = 0;
    PostWithCurl(Port(), ThreeStrokes(), &status);
    ASSERT_TRUE(HandOffRan());
    EXPECT_TRUE(Rec.IsPlaying());
    EXPECT_EQ(window->CaptionInfo(), "- Playing");
    for (int i = 0; i < 2000 && Rec.IsInControl(); ++i)
        Frame();
    EXPECT_FALSE(Rec.IsInControl());
    EXPECT_GT(Painted(ReadLayer()), 300);
}

TEST_F(WebServiceApp, AllowingTheNetworkListensOnEveryInterfaceAndShowsTheLanAddress) {
    Settings.SetBool(TSettingsCtl::CheckBox_WebService_AllowNetwork, true);
    Control->Press();
    ASSERT_TRUE(Control->Server()->Listening());
    EXPECT_EQ(Control->Server()->BindAddress(), "0.0.0.0");
    const std::string lan = TWebServiceControl::FirstLanIPv4Address();
    const std::string host = lan.empty() ? "127.0.0.1" : lan;
    EXPECT_EQ(Control->Caption(), "API Server Started\r\n" + host + ":" + std::to_string(Port()));
    if (lan.empty()) return;
    httplib::Client c(lan, Port());
    auto r = c.Get("/");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

// A post's lines cross to the main thread only through the control's queue: the worker pushes, the
// main thread takes them when the program is ready (not while it is busy, not inside another
// hand-off), and no more than kMaxQueued wait.
TEST(WebServiceQueue, PostsWaitInTheQueueForTheMainThreadAndACalmMoment) {
    GLApp();
    // Nothing to play into: only the way the lines travel is looked at.
    TStrokeRecorder* const saved = StrokeRecorder;
    StrokeRecorder = nullptr;
    TWebServiceControl control;
    bool ready = false;
    control.Host.ReadyForHandOff = [&ready] { return ready; };
    std::vector<std::thread::id> handedOn;
    QObject::connect(&control, &TWebServiceControl::HandedOff,
                     [&handedOn] { handedOn.push_back(std::this_thread::get_id()); });
    int accepted = 0;
    std::thread worker([&] {
        for (int i = 0; i < TWebServiceControl::kMaxQueued + 2; ++i)
            accepted += control.Enqueue({"u"}) ? 1 : 0;
    });
    worker.join();
    EXPECT_EQ(accepted, TWebServiceControl::kMaxQueued) << "the queue is bounded";
    // Busy: the posts wait, however often the main thread looks.
    QCoreApplication::processEvents();
    QTest::qWait(120);
    EXPECT_TRUE(handedOn.empty());
    EXPECT_EQ(control.Queued(), TWebServiceControl::kMaxQueued);
    ready = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.Queued() == 0; }, 5000));
    ASSERT_EQ(handedOn.size(), static_cast<size_t>(TWebServiceControl::kMaxQueued));
    for (const std::thread::id& id : handedOn)
        EXPECT_EQ(id, std::this_thread::get_id()) << "handed on on the main thread";
    StrokeRecorder = saved;
}

// The network switch across two runs of the panel: kept in the "_extra" file, and a start with it
// on starts no service.
TEST(WebServiceSetting, TheNetworkSwitchSurvivesARestart) {
    GLApp();
    const fs::path folder = test::TempHome() / "web_service_restart";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int run = 0; run < 2; ++run) {
        TSettingsModel model;
        auto panel = std::make_unique<TFormSettings>(&model);
        panel->SettingsFileExistedAtStart = run > 0;
        auto storages = BindSettingsWindowStorages(*panel, model, folder);
        ASSERT_TRUE(panel->Init());
        if (run == 0) {
            EXPECT_FALSE(model.Bool(TSettingsCtl::CheckBox_WebService_AllowNetwork)) << "off by default";
            model.SetBool(TSettingsCtl::CheckBox_WebService_AllowNetwork, true);
        } else {
            EXPECT_TRUE(model.Bool(TSettingsCtl::CheckBox_WebService_AllowNetwork));
        }
        panel.reset(); // saves
        storages.reset();
    }
}

} // namespace
} // namespace lw
