#include "uInstanceGuard.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>

#include <filesystem>
#include <fstream>

#include "uCommon.h"
#include "uErrors.h"

namespace lw {

std::string GetMultiInstanceFlagFile() {
    return GetUserDataFolderPath() + "Multi.ins";
}

void SetAllowMultipleInstances(bool Allow) {
    std::string f = GetMultiInstanceFlagFile();
    std::error_code ec;
    if (Allow) {
        if (std::filesystem::exists(f, ec)) return;
        std::ofstream out(f);
        if (!out) throw ELumiwash("Cannot create file " + f);
    } else if (std::filesystem::exists(f, ec)) {
        std::filesystem::remove(f, ec);
    }
}

TInstanceGuard::TInstanceGuard() = default;
TInstanceGuard::~TInstanceGuard() = default;

std::string TInstanceGuard::ServerName() const {
    // One name per user and per data folder, so separate data folders (tests) never meet.
    QByteArray h =
        QCryptographicHash::hash(QByteArray::fromStdString(GetUserDataFolderPath()), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    return "lumiwash-" + std::to_string(getuid()) + "-" + h.toStdString();
}

bool TInstanceGuard::CheckSingleInstanceAtStart(const QStringList& Params) {
    FFlagFile = GetMultiInstanceFlagFile();
    std::error_code ec;
    FAllowed = std::filesystem::exists(FFlagFile, ec);
    if (FAllowed) return true;

    QString name = QString::fromStdString(ServerName());
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(1000)) {
            // Another instance runs: hand over the parameters (an empty list only brings it forward).
            QByteArray block;
            QDataStream out(&block, QIODevice::WriteOnly);
            out << Params;
            probe.write(block);
            probe.flush();
            probe.waitForBytesWritten(2000);
            probe.waitForReadyRead(2000); // its acknowledgement
            probe.disconnectFromServer();
            return false;
        }
    }
    FServer = std::make_unique<QLocalServer>();
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(name)) {
        // A socket left behind by an instance that crashed.
        QLocalServer::removeServer(name);
        FServer->listen(name);
    }
    connect(FServer.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = FServer->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                QByteArray data = s->readAll();
                QDataStream in(data);
                QStringList params;
                in >> params;
                s->write("ok");
                s->flush();
                if (in.status() == QDataStream::Ok && OnForwarded) OnForwarded(params);
            });
        }
    });
    return true;
}

} // namespace lw
