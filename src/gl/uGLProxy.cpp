/*
 * Draws another object's subtree through its Render, forcing its Visible flag on and restoring it
 * afterwards, even after a throw.
 */
#include "uGLProxy.h"

namespace lw {

void TGLProxyObject::RenderSelf(const TGLRenderInfo& ri) {
    if (!MasterObject || MasterObject == this) return;
    const bool saved = MasterObject->Visible;
    MasterObject->Visible = true;
    struct TRestore {
        TGLBaseSceneObject* M;
        bool V;
        ~TRestore() { M->Visible = V; }
    } restore{MasterObject, saved};
    MasterObject->Render(ri);
}

} // namespace lw
