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
// Posted lines reach the main thread queued, as a copy; there the recorder loads them and plays
// them (through the recorder window's play action when that window shows). While the recorder
// records or plays, or holds recorded frames not yet saved, posted commands are dropped with a hint.
//
// Main thread only (the service's own threads only queue the lines).
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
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

    // The machine's first IPv4 address that is up and not loopback; empty when there is none.
    static std::string FirstLanIPv4Address();

signals:
    // A posted command list has been handled (played, refused or dropped).
    void HandedOff();

private:
    void ShowCaption();
    void DoHandOff(const std::vector<std::string>& Lines);

    std::unique_ptr<TWebAPIServer> FServer;
    std::string FCaption;
    std::string FAddress;
    QPointer<QAbstractButton> FButton;
};

} // namespace lw
