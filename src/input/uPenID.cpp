/*
 * Decodes a pen's identity from a raw tablet report and switches to the settings profile kept for
 * that pen. ReadPenID stores vendor and type in the pen before SetPenID, which passes them on to
 * the shared PenIDSwitcher. The switcher then finds, creates or applies a profile.
 */
#include "uPenID.h"

#include <cstdio>
#include <limits>

#include "uConsole.h"
#include "uProfileManager.h"

namespace lw {

TPenIDSwitcher PenIDSwitcher;

namespace {

std::string Hex(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
    return buf;
}

} // namespace

std::string TPenIDAssociation::GetProfileName() const {
    // Must build the same key as ApplyIDAssociation: the low 32 bits in unpadded hex, so
    // 0x1200ABCDEF gives "ABCDEF".
    return Hex(static_cast<uint32_t>(PenID));
}

void TPenIDAssociation::Assign(const TPenIDAssociation& a) {
    // DisplayProfileName is not copied.
    PenID = a.PenID;
    BrushMode = a.BrushMode;
    WetnessLevel = a.WetnessLevel;
    LayerIndex = a.LayerIndex;
}

void TWacomPenID::SetPenID(uint64_t NewPenID) {
    // Qt's "no serial" id (-1) arrives as all bits set: no pen identity either.
    if (NewPenID < 2 || NewPenID == std::numeric_limits<uint64_t>::max() || NewPenID == FPenID) return;
    // The callback runs while FPenID still holds the previous pen.
    if (FOnPenIDChange) FOnPenIDChange(NewPenID);
    FPenID = NewPenID;
    PenIDSwitcher.ApplyIDAssociation(NewPenID, FVendorID, FTypeID);
}

bool TPenIDSwitcher::IDInRange(int32_t VendorID, int32_t TypeID) const {
    return VendorRangeLo <= VendorID && VendorID <= VendorRangeHi && TypeID <= TypeRangeHi;
}

void TPenIDSwitcher::ApplyIDAssociation(uint64_t PenID, int32_t VendorID, int32_t TypeID) {
    TPenIDAssociation record;
    if (!Enabled || !IDInRange(VendorID, TypeID) || !FPenIDProfileManager) return;
    TProfileManager& m = *FPenIDProfileManager;
    const std::string key = Hex(PenID & 0xFFFFFFFFull);
    const int idx = m.FindProfile(key);
    if (idx == -1) {
        // A new pen: its profile from the current settings (what was set just before it came is
        // the new pen's), written to the list file at once with the new pen's name in it.
        if (!m.AddDefaultProfile(key)) return;
        // The count is read after the add, so it includes the new profile.
        record.DisplayProfileName = "[ID] Pen " + std::to_string(m.ProfileCount());
        if (OnCreateIDAssociation) OnCreateIDAssociation(record);
        m.Flush();
    }
    MultiPenMode = m.ProfileCount() > 1;
    if (!MultiPenMode) return; // switching starts with the second pen
    // A profile just created came from the current settings, so there is nothing to apply.
    if (idx != -1) m.ApplyIfFound(key, false, false);
    if (OnApplyIDAssociation) OnApplyIDAssociation(record);
}

uint64_t ReadPenID(const uint8_t* Report, size_t Size, TWacomPenID& Pen, int32_t& VendorID, int32_t& TypeID) {
    constexpr size_t kBytesRead = 15;
    // A short report returns 0 and leaves the outputs and the pen untouched.
    if (!Report || Size < kBytesRead) return 0;
    const uint32_t type = Report[8] | (uint32_t(Report[9]) << 8);
    const uint32_t a = Report[10] | (uint32_t(Report[11]) << 8) | (uint32_t(Report[12]) << 16) |
                       (uint32_t(Report[13]) << 24);
    const uint32_t b = Report[14];
    const uint64_t id = uint64_t(a) + (uint64_t(b) << 32);
    // Takes bits 30 to 37 of the id: b = 2 and a = 0x40000000 give 2 * 4 + 1 = 9.
    const auto vendor = static_cast<int32_t>((b * 4 + (a >> 30)) % 256);
    VendorID = vendor;
    TypeID = static_cast<int32_t>(type);
    Pen.FVendorID = VendorID;
    Pen.FTypeID = TypeID;
    if (PenIDSwitcher.IDInRange(VendorID, TypeID)) {
        Pen.SetPenID(id);
        if ((type != 0 || a != 0) && Console) {
            char line[96];
            std::snprintf(line, sizeof line, "Vend: %x, Type %x, SN %llx", static_cast<unsigned>(vendor), type,
                          static_cast<unsigned long long>(id));
            Console->DebugMsg(line, 3, true);
        }
    }
    // The id is returned even when vendor or type is out of range and no switch took place.
    return id;
}

bool RegisterPenRawInput(uintptr_t /*HWnd*/) {
    return false;
}

} // namespace lw
