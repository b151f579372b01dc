#include "uInstanceGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "uCommon.h"
#include "uErrors.h"
#include "uLibLoading.h"
#include "uTranslate.h"
#include "uUsageLog.h"

namespace lw {

namespace {

// The guard that listens in this process, which a restart releases.
TInstanceGuard* gListening = nullptr;

// True when an instance listens under the name; it then received the parameters (an empty list only
// brings it forward).
bool ForwardToRunningInstance(const QString& name, const QStringList& Params) {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(1000)) return false;
    probe.write(ComposeInstanceMessage(Params));
    probe.flush();
    probe.waitForBytesWritten(2000);
    probe.waitForReadyRead(2000); // its acknowledgement
    probe.disconnectFromServer();
    return true;
}

} // namespace

TInstanceGuard::TInstanceGuard() = default;
TInstanceGuard::~TInstanceGuard() {
    Release();
}

void TInstanceGuard::Release() {
    if (gListening == this) {
        gListening = nullptr;
        BeforeRestartHandler = nullptr;
    }
    if (FServer) FServer->close(); // removes the socket
    FServer.reset();
}

std::string TInstanceGuard::ServerName() {
    // One name per user and per data folder, so separate data folders (tests) never meet.
    QByteArray h =
        QCryptographicHash::hash(QByteArray::fromStdString(GetUserDataFolderPath()), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    const std::string name = "lumiwash-" + std::to_string(getuid()) + "-" + h.toStdString();
    std::error_code ec;
    if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt && std::filesystem::is_directory(rt, ec))
        return (std::filesystem::path(rt) / name).string();
    return name;
}

bool TInstanceGuard::CheckSingleInstanceAtStart(const QStringList& Params) {
    FFlagFile = GetMultiInstanceFlagFile();
    std::error_code ec;
    FAllowed = std::filesystem::exists(FFlagFile, ec);
    if (FAllowed) return true;

    QString name = QString::fromStdString(ServerName());
    if (ForwardToRunningInstance(name, Params)) return false;
    if (OnBeforeListen) OnBeforeListen();
    FServer = std::make_unique<QLocalServer>();
    // With an access option Qt binds under a temporary name and renames that over the real one,
    // which would silently take the name from a rival that listens by now. Without one, the listen
    // fails when the name is taken; the socket is made the user's own afterwards.
    FServer->setSocketOptions(QLocalServer::NoOptions);
    if (!FServer->listen(name)) {
        // Either an instance that started at the same moment listens by now, or the socket was left
        // behind by one that crashed. Only the second may be removed.
        if (ForwardToRunningInstance(name, Params)) {
            FServer.reset();
            return false;
        }
        QLocalServer::removeServer(name);
        FServer->listen(name);
    }
    ::chmod(QFile::encodeName(FServer->fullServerName()).constData(), S_IRUSR | S_IWUSR);
    gListening = this;
    BeforeRestartHandler = [] {
        if (gListening) gListening->Release();
    };
    connect(FServer.get(), &QLocalServer::newConnection, this, &TInstanceGuard::AcceptConnections);
    return true;
}

void TInstanceGuard::AcceptConnections() {
    while (QLocalSocket* s = FServer->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        // A connection that never completes its message is dropped after a while.
        QTimer::singleShot(MessageTimeoutMs, s, [s] { s->abort(); });
        // The message may arrive in several pieces: they gather here up to the largest a message
        // can be.
        auto buffer = std::make_shared<QByteArray>();
        connect(s, &QLocalSocket::readyRead, this, [this, s, buffer] {
            const qint64 room = kMaxInstanceMessageBytes - buffer->size();
            if (s->bytesAvailable() > room) {
                s->abort();
                return;
            }
            buffer->append(s->read(room));
            QStringList params;
            switch (ParseInstanceMessage(*buffer, params)) {
            case TInstanceMessage::imIncomplete:
                return;
            case TInstanceMessage::imInvalid:
                s->abort(); // not ours
                return;
            case TInstanceMessage::imComplete:
                break;
            }
            buffer->clear();
            s->write("ok");
            s->flush();
            // Opening a file may ask about unsaved changes and load for a while: that runs from the
            // event loop, after this handler is done with its socket.
            QPointer<TInstanceGuard> self(this);
            QTimer::singleShot(0, this, [self, params] {
                if (self) self->Deliver(params);
            });
        });
    }
}

void TInstanceGuard::Deliver(const QStringList& Params) {
    if (!OnForwarded) return;
    try {
        OnForwarded(Params);
    } catch (const std::exception& e) {
        TUsageLog::ErrorMessage(e.what());
    } catch (...) {
        TUsageLog::ErrorMessage(_("The files handed over by another start could not be opened."));
    }
}

} // namespace lw
