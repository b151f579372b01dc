/*
 * Gives the floating colour window its size limits and ties its show, unroll and undock steps to
 * the colour panel it hosts. Undocking reads the stored client height into a field, which the
 * first show applies. The show and unroll hooks run once and clear themselves, while the undock
 * pair stays in place for later undocks.
 */
#include "uFormColors.h"

#include "uFormDockable.h"
#include "uFrColors.h"
#include "uFrameProfileManager.h"

namespace lw {

TFormColors::TFormColors(QWidget* Owner) : TToolHost(ToolHostInfo(mtColors), Owner) {
    setMaximumWidth(350);
    resize(309, 628);
    FForceRestoredClientHeight = height();
}

TFrColors* TFormColors::Panel() const {
    return static_cast<TFrColors*>(Frame());
}

bool TFormColors::HasStoredPlacement() const {
    return FStorage && FStorage->ValueExists(StorageSection().toStdString(), "Height");
}

void TFormColors::RestoreClientHeight(int Stored) {
    // A stored 700 gives 700; a stored 50 or 0 keeps the present height.
    FForceRestoredClientHeight = Stored > 50 ? Stored : height();
}

void TFormColors::WireColors(TPanelStorage* Storage) {
    FStorage = Storage;
    OnAfterShow = [](TFormDockable& Sender) {
        auto& f = static_cast<TFormColors&>(Sender);
        if (!f.IsDocked() && !f.RolledUp()) f.resize(f.width(), f.FForceRestoredClientHeight);
        if (f.Panel()) f.Panel()->MyOnAfterShow();
        // Cleared last, so that a later show keeps the height the user has given the window.
        f.OnAfterShow = nullptr;
    };
    OnUnroll = [](TFormDockable& Sender) {
        auto& f = static_cast<TFormColors&>(Sender);
        if (f.Panel()) f.Panel()->MyOnRollUp();
        f.OnUnroll = nullptr;
    };
    OnBeforeUnDock = [](TFormDockable& Sender) {
        auto& f = static_cast<TFormColors&>(Sender);
        // The placement was just restored: the stored client height decides the first show's.
        if (f.FStorage) {
            const std::string s = f.FStorage->ReadString(f.StorageSection().toStdString(), "ClientHeight", "");
            int v = 0;
            try {
                v = s.empty() ? 0 : std::stoi(s);
            } catch (const std::exception&) {
                // Text that starts with no number, or a number too large for int, counts as 0 and
                // so keeps the current height.
                v = 0;
            }
            f.RestoreClientHeight(v);
        }
        // Lifted again in OnUnDock below; without that second half the manager would stay marked
        // as updating.
        if (f.Panel() && f.Panel()->ProfileManager()) f.Panel()->ProfileManager()->Manager().SetUpdating(true);
    };
    OnUnDock = [](TFormDockable& Sender) {
        auto& f = static_cast<TFormColors&>(Sender);
        if (f.Panel() && f.Panel()->ProfileManager()) f.Panel()->ProfileManager()->Manager().SetUpdating(false);
    };
}

} // namespace lw
