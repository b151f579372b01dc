/*
 * Writes a parameter list as a length-prefixed big-endian byte message and reads it back. The
 * writer cuts the list and its strings to the limits the reader enforces, so what one composes the
 * other accepts. The list {"A"} becomes ten bytes: count 1, length 2, then 00 41.
 */
#include "uInstanceMessage.h"

#include <QtEndian>

#include <algorithm>

namespace lw {

TInstanceMessage ParseInstanceMessage(const QByteArray& Data, QStringList& Params) {
    // Params stays empty unless the whole message parses; until then the strings gather in a local
    // list.
    Params.clear();
    const auto* p = reinterpret_cast<const uchar*>(Data.constData());
    const qint64 size = Data.size();
    qint64 at = 0;
    auto u32 = [&](quint32& v) {
        if (size - at < 4) return false;
        v = qFromBigEndian<quint32>(p + at);
        at += 4;
        return true;
    };
    quint32 count = 0;
    if (!u32(count)) return TInstanceMessage::imIncomplete;
    if (count > kMaxForwardedParams) return TInstanceMessage::imInvalid;
    QStringList list;
    for (quint32 i = 0; i < count; ++i) {
        quint32 bytes = 0;
        if (!u32(bytes)) return TInstanceMessage::imIncomplete;
        // Tested before the length checks, which would refuse this odd value.
        if (bytes == 0xFFFFFFFFu) { // a null string
            list.append(QString());
            continue;
        }
        if (bytes % 2 != 0 || bytes > kMaxForwardedParamBytes) return TInstanceMessage::imInvalid;
        if (size - at < qint64(bytes)) return TInstanceMessage::imIncomplete;
        QString text(qsizetype(bytes / 2), Qt::Uninitialized);
        for (quint32 k = 0; k < bytes / 2; ++k)
            text[qsizetype(k)] = QChar(qFromBigEndian<quint16>(p + at + 2 * k));
        at += bytes;
        list.append(text);
    }
    // Bytes left over after the last string are not looked at.
    Params = list;
    return TInstanceMessage::imComplete;
}

QByteArray ComposeInstanceMessage(const QStringList& Params) {
    QByteArray out;
    auto u32 = [&](quint32 v) {
        uchar b[4];
        qToBigEndian<quint32>(v, b);
        out.append(reinterpret_cast<const char*>(b), 4);
    };
    const qsizetype n = std::min<qsizetype>(Params.size(), kMaxForwardedParams);
    u32(quint32(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QString& s = Params[i];
        if (s.isNull()) {
            u32(0xFFFFFFFFu);
            continue;
        }
        // Halved because the limit counts bytes: 65536 bytes are 32768 UTF-16 units, and a longer
        // string loses its tail.
        const qsizetype chars = std::min<qsizetype>(s.size(), kMaxForwardedParamBytes / 2);
        u32(quint32(chars * 2));
        for (qsizetype k = 0; k < chars; ++k) {
            uchar b[2];
            qToBigEndian<quint16>(s[k].unicode(), b);
            out.append(reinterpret_cast<const char*>(b), 2);
        }
    }
    return out;
}

} // namespace lw
