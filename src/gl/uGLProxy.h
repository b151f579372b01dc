#pragma once
// A proxy draws its master object (with the master's children, where the master stands) at the
// proxy's place in the render order, whether the master itself is shown or not. The proxy's own
// visibility decides; a proxy without a master draws nothing.
#include "uGLScene.h"

namespace lw {

class TGLProxyObject : public TGLBaseSceneObject {
public:
    explicit TGLProxyObject(std::string name = {}, TGLBaseSceneObject* master = nullptr)
        : TGLBaseSceneObject(std::move(name)), MasterObject(master) {}
    TGLBaseSceneObject* MasterObject = nullptr;

protected:
    void RenderSelf(const TGLRenderInfo& ri) override;
};

} // namespace lw
