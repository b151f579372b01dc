#pragma once
// What one start of the program hands to the running one over the instance socket (Qt Core only,
// so the parser can be built and fuzzed on its own).
#include <QByteArray>
#include <QStringList>

namespace lw {

// The message a second instance sends: its parameters as a string list in the QDataStream form (a
// 32-bit big-endian count, then each string as a 32-bit byte length, 0xFFFFFFFF for a null string,
// and its UTF-16 big-endian text). Every size is checked against the limits below and against the
// bytes at hand before anything is kept, so a message that claims more costs nothing.
inline constexpr quint32 kMaxForwardedParams = 64;
inline constexpr quint32 kMaxForwardedParamBytes = 64 * 1024; // one parameter's UTF-16 text
// The largest message the limits allow; a connection that sends more is dropped.
inline constexpr qint64 kMaxInstanceMessageBytes =
    4 + qint64(kMaxForwardedParams) * (4 + qint64(kMaxForwardedParamBytes));

enum class TInstanceMessage { imIncomplete, imComplete, imInvalid };
// Reads one message from the start of Data. imIncomplete: a valid beginning, more bytes needed.
TInstanceMessage ParseInstanceMessage(const QByteArray& Data, QStringList& Params);
QByteArray ComposeInstanceMessage(const QStringList& Params);

} // namespace lw
