#pragma once
// The control panel's side of the local stroke-command web service: the "Start Server" button's
// logic and the hand-off of posted commands to the stroke recorder.
//
// The first press creates the service, starts it on port 9000 and returns the caption
// "API Server Started" + CRLF + the address; every later press opens that address in the browser
// (Tag: 0 until the service started, 1 after that press, 2 after any later one). A start that fails
// (the port is taken) is told in a box and leaves Tag 0: the next press tries again, and the browser
// is never opened on whatever holds the port. The service listens on
// loopback unless the user allowed other devices on the network; then on every interface, and the
// address shown is the machine's first non-loopback IPv4 address.
//
// Posted lines reach the main thread through a queue, as a copy: a worker thread only pushes onto
// the queue (under its lock) and asks the main thread to look; nothing else of this object, the
// recorder, the interface or the GPU is touched off the main thread. The main thread takes a post
// from the queue only at a calm moment (Host.ReadyForHandOff: no stroke open, the history, the paper
// and the files idle) and never inside another hand-off, so a post cannot start playback in the
// middle of an operation that is pumping messages (a rebuild of the texture view, a benchmark, a
// progress dialog). There the recorder loads the lines and plays them (through the recorder window's
// play action when that window shows). While the recorder records or plays, or holds recorded frames
// not yet saved, posted commands are dropped with a hint; lines with no frame are refused with one.
//
// Main thread only (the service's own threads only queue the lines).
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QAbstractButton;
class QUrl;

namespace lw {

class TWebAPIServer;

struct TWebServiceControlHost {
    std::function<bool()> AllowNetwork; // "Allow other devices on the network": false
    std::function<void()> ResetIdle;    // the main window's idle timer
    std::function<void(const std::string&)> DisplayHint; // the canvas's screen hint
    // Opens a web address; empty: the desktop's browser.
    std::function<bool(const QUrl&)> OpenUrl;
    // A post may be played now (the main window's ready check); empty: always.
    std::function<bool()> ReadyForHandOff;
};

class TWebServiceControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPort = 9000;

    explicit TWebServiceControl(QObject* Owner = nullptr);
    ~TWebServiceControl() override;

    TWebServiceControlHost Host;
    int Port = kDefaultPort;
    // The button's Tag.
    int Tag = 0;

    // A press of the button. The caption after it (unchanged when the start failed).
    std::string Press();
    // The button's caption: "Start Server" until the service started.
    const std::string& Caption() const { return FCaption; }
    // "host:port" where the service is (or would be) reached; empty before the first press.
    const std::string& Address() const { return FAddress; }
    // The button this control serves: its clicks press, its text follows the caption.
    void SetButton(QAbstractButton* Button);

    // The service, or nullptr before the first press or after Free.
    TWebAPIServer* Server() const { return FServer.get(); }
    // Stops and frees the service (the settings window's end).
    void Free();

    // One posted command list, on the main thread.
    void HandOff(const std::vector<std::string>& Lines);
    // Any thread: puts a posted command list on the queue (false, nothing queued, when kMaxQueued
    // posts already wait) and asks the main thread to take it.
    bool Enqueue(std::vector<std::string> Lines);
    // Main thread: hands off the queued posts while the program is ready for them; those left wait
    // for a later look.
    void DrainQueue();
    // Posts waiting in the queue.
    int Queued() const;
    static constexpr int kMaxQueued = 4;

    // The machine's first IPv4 address that is up and not loopback; empty when there is none.
    static std::string FirstLanIPv4Address();

signals:
    // A posted command list has been handled (played, refused or dropped).
    void HandedOff();

private:
    void ShowCaption();
    void DoHandOff(const std::vector<std::string>& Lines);
    void ScheduleDrain(int DelayMs);

    mutable std::mutex FQueueLock;
    std::deque<std::vector<std::string>> FQueue; // under FQueueLock
    bool FDraining = false;                      // main thread
    bool FDrainScheduled = false;                // main thread: a later look is due

    std::unique_ptr<TWebAPIServer> FServer;
    std::string FCaption;
    std::string FAddress;
    QPointer<QAbstractButton> FButton;
};

} // namespace lw
