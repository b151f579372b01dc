// libFuzzer harness: the phone tilt sensor's datagrams as a stranger on the network sends them. The
// first byte picks the sender (one of four), the rest is the datagram. Whatever the bytes, a reading
// that is taken is finite, readings come only from the paired sender, and every datagram is either
// queued or counted as refused.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzEntry.h"
#include "uRemoteTiltSensor.h"

LW_FUZZ_TARGET(tilt_datagram) {
    static lw::TRemoteTiltSensor sensor;
    static int inputs = 0;
    if (++inputs % 1000 == 0) sensor.Unpair();
    const std::string sender = "10.0.0." + std::to_string(size > 0 ? data[0] % 4 : 0);
    const char* text = size > 0 ? reinterpret_cast<const char*>(data) + 1 : "";
    const size_t length = size > 0 ? size - 1 : 0;
    const int refusedBefore = sensor.RejectedCount();
    const int droppedBefore = sensor.DroppedCount();
    const bool taken = sensor.ReceiveDatagram(text, length, sender);
    const int refused = sensor.RejectedCount() - refusedBefore;
    const int dropped = sensor.DroppedCount() - droppedBefore;
    if (taken ? refused != 0 || dropped != 0 : refused + dropped != 1) std::abort();
    if (taken && sensor.PairedSender() != sender) std::abort();
    std::string error;
    if (const auto v = lw::TRemoteTiltSensor::ParseDatagram(lw::fuzz::Bytes(data, size), error))
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite((*v)[i])) std::abort();
    sensor.DeliverPending();
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(sensor.TiltData()[i])) std::abort();
    sensor.ReportRefused(true);
    return 0;
}
