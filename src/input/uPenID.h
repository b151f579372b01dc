#pragma once
// Pen identification: each pen's identity (the tool serial the window system reports with its
// tablet events, or the serial of a digitizer's HID report) selects that pen's settings profile,
// or creates one for a pen not seen before. One switcher exists for the program's lifetime; the
// settings window binds its pen-ID profile list and its two events.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "uInputRecords.h"

namespace lw {

class TProfileManager;

using TIDAssociationEvent = std::function<void(const TPenIDAssociation& Association)>;

class TPenIDSwitcher {
public:
    // The pen-ID profile list (the settings window's); nothing is switched without one.
    void Init(TProfileManager* aPenIDProfileManager) { FPenIDProfileManager = aPenIDProfileManager; }
    TProfileManager* PenIDProfileManager() const { return FPenIDProfileManager; }
    bool IDInRange(int32_t VendorID, int32_t TypeID) const;
    // Selects (a known pen) or creates (a new pen, the list written at once) the pen's profile
    // "<low 32 bits of PenID in hexadecimal>"; applies it once more than one profile exists.
    void ApplyIDAssociation(uint64_t PenID, int32_t VendorID, int32_t TypeID);

    TIDAssociationEvent OnApplyIDAssociation;
    TIDAssociationEvent OnCreateIDAssociation;
    bool MultiPenMode = false;
    // The system settings' "Pen ID Profiles" box.
    bool Enabled = true;
    int32_t VendorRangeLo = 1;
    int32_t VendorRangeHi = 30;
    int32_t TypeRangeHi = 2048;

private:
    TProfileManager* FPenIDProfileManager = nullptr;
};

// The program's one switcher.
extern TPenIDSwitcher PenIDSwitcher;

// The identity in a digitizer pen's HID report: bytes 8-9 the pen type (16-bit little-endian),
// 10-13 the serial's low 32 bits a, 14 its high byte b; identity a + b x 2^32, vendor
// (b x 4 + a >> 30) mod 256. Sets VendorID and TypeID (and Pen's), and when the ids lie in the
// switcher's ranges makes the identity current (with a debug line "Vend: %x, Type %x, SN %x" unless
// type and a are 0). A report shorter than 15 bytes gives 0 and changes nothing.
uint64_t ReadPenID(const uint8_t* Report, size_t Size, TWacomPenID& Pen, int32_t& VendorID, int32_t& TypeID);

// Raw HID input is not delivered to windows on this platform: always false. Pen identities come with
// the tablet events instead.
bool RegisterPenRawInput(uintptr_t HWnd);

} // namespace lw
