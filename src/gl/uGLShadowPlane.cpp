/*
 * Flattens casters onto a plane by inserting a projection matrix between the scene and the camera
 * view, then draws them blended. The matrix builder is pure arithmetic, while the render method
 * owns the order of GL steps: mark the plane in the stencil buffer, draw the casters against that
 * mark, then put the stencil settings back. Casters receive the flattened view, shader and colour
 * through a modified copy of the render info, so the caller's copy stays unchanged.
 */
#include "uGLShadowPlane.h"

#include <cmath>

#include <glm/geometric.hpp>

#include <epoxy/gl.h>

#include "uGLShader.h"
#include "uGLStateGuard.h"

namespace lw {

// The length of lightDir cancels out in the division by k. With a plane through the origin, normal
// (0,1,0) and light (0.4,-1,0.4), k is -1 and point (0,2,0) lands on (0.8,0,0.8).
glm::mat4 PlanarShadowMatrix(const glm::vec3& planePoint, const glm::vec3& planeNormal, const glm::vec3& lightDir) {
    const float k = glm::dot(lightDir, planeNormal);
    if (std::abs(k) < 1e-6f) return glm::mat4(1.0f);
    // p' = p - L (N.p - N.q) / (L.N)
    const float d = glm::dot(planeNormal, planePoint);
    glm::mat4 m(1.0f);
    // glm indexes column first, so this subtracts the outer product of light and normal, divided
    // by k, from the identity.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            m[col][row] -= lightDir[row] * planeNormal[col] / k;
    for (int row = 0; row < 3; ++row)
        m[3][row] = lightDir[row] * d / k;
    return m;
}

namespace {
// Walks from the object up to its root; one hidden ancestor is enough to hide it.
bool ShownInTree(TGLBaseSceneObject* o) {
    for (; o; o = o->Parent())
        if (!o->Visible) return false;
    return true;
}

// The destructor runs the end handler even when a caster's draw throws. It holds a reference, so
// the function must outlive the scope.
struct TShadowCallbacks {
    const std::function<void()>& End;
    ~TShadowCallbacks() {
        if (End) End();
    }
};
} // namespace

void TGLShadowPlane::RenderSelf(const TGLRenderInfo& ri) {
    TGLPlane::RenderSelf(ri); // its material, if it has one
    if (!ShadowShader || ShadowColor.a <= 0.0f || Casters.empty()) return;
    const glm::mat4 abs = AbsoluteMatrix();
    const glm::vec3 point(abs[3]);
    const glm::vec3 normal = glm::normalize(glm::vec3(abs * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f)));
    // Just above the plane, so that nothing of the plane's own depth hides it.
    TGLRenderInfo sri = ri;
    // The flattening stands to the right of the view, so it acts on scene coordinates before the
    // camera does.
    sri.View = ri.View * PlanarShadowMatrix(point + normal * 1e-4f, normal, LightDirection);
    sri.ShadowShader = ShadowShader;
    sri.ShadowColor = ShadowColor;

    TGLStateGuard guard;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    if (ri.StencilBuffer) {
        // 1 on the plane's rectangle; a shadow draws where it finds 1 and makes it 2.
        glEnable(GL_STENCIL_TEST);
        // Clearing obeys the stencil write mask, so the mask has to be opened first.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        // The marking pass writes stencil values but no colour; it uses the ordinary view, as the
        // plane itself must not be flattened.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        TGLRenderInfo plane = ri;
        plane.ShadowShader = ShadowShader;
        TGLBaseSceneObject::RenderSelf(plane);
        // Colour writes return, but alpha stays masked so that blending leaves the target's alpha
        // as it was.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glStencilFunc(GL_EQUAL, 1, 0xFF);
        // The first face over a pixel finds 1 and raises it to 2; a second face there fails the
        // test and does not darken it again.
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    } else {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (OnBeginRenderingShadows) OnBeginRenderingShadows();
    {
        TShadowCallbacks end{OnEndRenderingShadows};
        for (TGLBaseSceneObject* c : Casters)
            if (c && ShownInTree(c)) c->Render(sri);
    }
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_STENCIL_TEST);
}

} // namespace lw
