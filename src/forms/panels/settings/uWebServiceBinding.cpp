/*
 * Creates the web service control, gives it its callbacks into the main window and the settings
 * model, and finds it again by name.
 */
#include "uWebServiceBinding.h"

#include <QPointer>

#include "uFormMain.h"
#include "uFormSettings.h"
#include "uSettingsModel.h"
#include "uWebServiceControl.h"

namespace lw {

void BindWebService(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model) {
    // The panel owns the control as its QObject parent. FreeWebService only stops the server; the
    // control itself stays until the panel is deleted.
    auto* control = new TWebServiceControl(&Settings);
    TMainWindow& w = Main.Logic();
    control->Host.AllowNetwork = [&Model] { return Model.Bool(TSettingsCtl::CheckBox_WebService_AllowNetwork); };
    control->Host.ResetIdle = [&w] { w.ResetIdle(); };
    control->Host.DisplayHint = [&w](const std::string& text) { w.DisplayHint(text); };
    control->Host.ReadyForHandOff = [&w] { return w.IsReadyForUserOperation(); };
    // The service stops with the panel, before the main window it hands commands to goes.
    QPointer<TWebServiceControl> c(control);
    Settings.Host.FreeWebService = [c] {
        if (c) c->Free();
    };
}

TWebServiceControl* WebServiceControl(TFormSettings& Settings) {
    // Relies on the object name that the control's constructor sets.
    return Settings.findChild<TWebServiceControl*>("WebServiceControl", Qt::FindDirectChildrenOnly);
}

} // namespace lw
