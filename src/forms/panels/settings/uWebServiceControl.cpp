/*
 * Starts a local web server from a button and plays the stroke commands posted to it. Server
 * workers only put lines into a locked queue and post a wake-up; the main thread then drains the
 * queue and hands one post at a time to the stroke recorder. Press has two phases, told apart by
 * Tag: it starts the server while Tag is 0 and opens the browser afterwards. The queue is the
 * state shared between threads, while the drain flags belong to the main thread.
 */
#include "uWebServiceControl.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QHostAddress>
#include <QMetaObject>
#include <QNetworkInterface>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstdio>

#include "uConsole.h"
#include "uFormRecorder.h"
#include "uPrompter.h"
#include "uStrokeRecorder.h"
#include "uTranslate.h"
#include "uWebAPIServer.h"

namespace lw {

TWebServiceControl::TWebServiceControl(QObject* Owner) : QObject(Owner), FCaption(_("Start Server")) {
    // WebServiceControl() in the binding searches for exactly this name.
    setObjectName("WebServiceControl");
}

TWebServiceControl::~TWebServiceControl() {
    // The server has to go before the members are destroyed, since its workers use the queue and
    // its lock through OnReceiveCommand.
    Free();
}

void TWebServiceControl::Free() {
    // Resetting an empty pointer does nothing, so an explicit Free followed by the destructor is
    // fine.
    FServer.reset();
}

// Takes the first match in the order the system lists its interfaces, so with several networks it
// need not be the one the user expects. Returns an empty string when no running interface has an
// IPv4 address.
std::string TWebServiceControl::FirstLanIPv4Address() {
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                return a.toString().toStdString();
        }
    }
    return {};
}

void TWebServiceControl::SetButton(QAbstractButton* Button) {
    // Drops the old button's connection; otherwise setting the same button twice would make one
    // click call Press twice. A null Button just detaches.
    if (FButton) disconnect(FButton, nullptr, this, nullptr);
    FButton = Button;
    if (!Button) return;
    connect(Button, &QAbstractButton::clicked, this, [this] { Press(); });
    ShowCaption();
}

void TWebServiceControl::ShowCaption() {
    // A button breaks its lines at LF alone.
    if (!FButton) return;
    QString text = QString::fromStdString(FCaption);
    text.replace("\r\n", "\n");
    FButton->setText(text);
}

std::string TWebServiceControl::Press() {
    // Until the service has started, every press starts it: the browser is never sent to a port
    // that another program holds.
    if (Tag == 0) {
        // A server left from a failed start is used again, so a second press only retries
        // StartAPIServer.
        if (!FServer) {
            FServer = std::make_unique<TWebAPIServer>();
            // From a worker thread: a copy of the lines onto the queue, nothing else (the server is
            // stopped, its workers joined, before this object goes).
            FServer->OnReceiveCommand = [this](const std::vector<std::string>& lines) {
                if (!Enqueue(lines)) {
                    if (Console) Console->DisplayThreadSafe("Web commands dropped: too many posts waiting");
                }
            };
        }
        const bool network = Host.AllowNetwork && Host.AllowNetwork();
        // This is the address shown to the user, not the one listened on. With network access
        // allowed the server listens on all IPv4 interfaces, and the loopback address is still
        // shown if no LAN address is found.
        std::string host = "127.0.0.1";
        if (network) {
            const std::string lan = FirstLanIPv4Address();
            if (!lan.empty()) host = lan;
        }
        FServer->SetShownAddress(host);
        const bool started = FServer->StartAPIServer(Port, network ? "0.0.0.0" : "127.0.0.1");
        // A started server is asked for its actual port; after a failure the requested one is
        // used.
        FAddress = host + ":" + std::to_string(started ? FServer->Port() : Port);
        if (started) {
            // Set only on success, so a failed start leaves the next press in the starting phase.
            Tag = 1;
            FCaption = std::string(_("API Server Started")) + "\r\n" + FAddress;
            ShowCaption();
        } else {
            char text[600];
            if (FServer->LastErrorCode() == EADDRINUSE)
                std::snprintf(
                    text, sizeof text,
                    _("The stroke-command service could not start: another program is using port %d.\n\n"
                      "Close that program and press \"Start Server\" again."),
                    Port);
            else
                std::snprintf(text, sizeof text,
                              _("The stroke-command service could not start on port %d (%s)."), Port,
                              FServer->LastError().c_str());
            ShowMessageBox(TMsgKind::mkError, _("Start Server"), text, {mrOk});
        }
        return FCaption;
    }
    Tag = 2;
    std::string address = FAddress.empty() ? "127.0.0.1:" + std::to_string(Port) : FAddress;
    // FAddress is stored as host and port alone, because the caption shows it that way; the
    // browser needs the scheme.
    if (address.find("://") == std::string::npos) address = "http://" + address;
    const QUrl url(QString::fromStdString(address));
    if (Host.OpenUrl)
        Host.OpenUrl(url);
    else
        QDesktopServices::openUrl(url);
    return FCaption;
}

bool TWebServiceControl::Enqueue(std::vector<std::string> Lines) {
    {
        // The size test and the push share one lock, so two workers cannot both take the last free
        // place. A full queue refuses the new post and keeps the older ones.
        const std::lock_guard<std::mutex> lock(FQueueLock);
        if (static_cast<int>(FQueue.size()) >= kMaxQueued) return false;
        FQueue.push_back(std::move(Lines));
    }
    // Only a wake-up crosses to the main thread; the lines stay in the queue.
    QMetaObject::invokeMethod(
        this, [this] { DrainQueue(); }, Qt::QueuedConnection);
    return true;
}

int TWebServiceControl::Queued() const {
    const std::lock_guard<std::mutex> lock(FQueueLock);
    return static_cast<int>(FQueue.size());
}

void TWebServiceControl::ScheduleDrain(int DelayMs) {
    // However many calls come in while the recorder is busy, one timer at most is pending.
    if (FDrainScheduled) return;
    FDrainScheduled = true;
    QTimer::singleShot(DelayMs, this, [this] {
        // Cleared before draining, so that DrainQueue can schedule the next try if the program is
        // still not ready.
        FDrainScheduled = false;
        DrainQueue();
    });
}

// Each post sends its own wake-up, but one run takes all that is waiting: with three posts queued,
// the first run plays three and the two later wake-ups find the queue empty.
void TWebServiceControl::DrainQueue() {
    // Never inside a hand-off (its playback start may pump messages), never in the middle of an
    // operation: a post waits for the next calm moment.
    if (FDraining) return;
    while (true) {
        if (Host.ReadyForHandOff && !Host.ReadyForHandOff()) {
            // Readiness is polled every 50 ms, and only while something waits; an empty queue
            // needs no timer because the next post brings its own wake-up.
            if (Queued() > 0) ScheduleDrain(50);
            return;
        }
        std::vector<std::string> lines;
        {
            const std::lock_guard<std::mutex> lock(FQueueLock);
            if (FQueue.empty()) return;
            // The post is taken out under the lock, which is released before the hand-off so that
            // workers can go on queueing meanwhile.
            lines = std::move(FQueue.front());
            FQueue.pop_front();
        }
        FDraining = true;
        try {
            HandOff(lines);
        } catch (...) {
            // Were the flag left set after an exception, every later drain would return at once
            // and no post would be played again.
            FDraining = false;
            throw;
        }
        FDraining = false;
    }
}

void TWebServiceControl::HandOff(const std::vector<std::string>& Lines) {
    DoHandOff(Lines);
    // Emitted however DoHandOff returns, so it tells that a post was dealt with, not that it was
    // played.
    emit HandedOff();
}

void TWebServiceControl::DoHandOff(const std::vector<std::string>& Lines) {
    if (Console && Console->InDebugMode) Console->Display("OnWebAPICommand", 3);
    TStrokeRecorder* rec = StrokeRecorder;
    if (!rec) return;
    // The user's own recording is never replaced by a post.
    if (rec->IsRecording() || rec->IsInControl() || (rec->NeedPromptSave && rec->GetFrameCount() > 0)) {
        // The post has already left the queue, so it is dropped here and not tried again after the
        // recording.
        if (Console) Console->Display("Web commands ignored while recording", 1);
        if (Host.DisplayHint) Host.DisplayHint(_("Web commands ignored while recording"));
        return;
    }
    if (!rec->LoadfromStringList(Lines)) {
        if (Host.DisplayHint)
            Host.DisplayHint(std::string(_("Web commands not played:")) + " " + rec->LastLoadError);
        return;
    }
    // With the recorder window open, playback goes through that window's own play action;
    // otherwise the recorder is driven directly.
    TFormRecorder* window = FormRecorder();
    if (window && window->isVisible())
        window->ActPlayExecute();
    else
        rec->PlayLoadedStrokes();
    // Reached only after playback was requested; ignored or unreadable posts do not reset the idle
    // timer.
    if (Host.ResetIdle) Host.ResetIdle();
}

} // namespace lw
