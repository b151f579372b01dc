/*
 * Subscribes a page's callbacks to setting changes and collects their tokens in one shared list,
 * used to unsubscribe them when the owner is destroyed.
 */
#include "uDebugRowHandlers.h"

#include <QObject>

#include "uSettingsModel.h"

namespace lw {

TDebugRowHandlers::TDebugRowHandlers(TSettingsModel& Model, QObject& Owner)
    : FModel(&Model), FTokens(std::make_shared<std::vector<int>>()) {
    // The lambda shares the token list, so this object may go first; the model must outlive the
    // owner.
    QObject::connect(&Owner, &QObject::destroyed, [tokens = FTokens, m = FModel] {
        for (int t : *tokens)
            m->Unsubscribe(t);
    });
}

void TDebugRowHandlers::On(TSettingId Id, std::function<void()> Run) const {
    FTokens->push_back(FModel->OnChange(Id, [Run](TSettingId) { Run(); }));
}

void TDebugRowHandlers::Command(TSettingId Id, std::function<void()> Run) const {
    TSettingsModel* m = FModel;
    FTokens->push_back(FModel->OnChange(Id, [m, Id, Run](TSettingId) {
        if (!m->Bool(Id)) return;
        m->SetValueSilently(Id, 0.0);
        Run();
    }));
}

} // namespace lw
