#pragma once
// A point cloud in the scene: one square point per position, in its own colour, PointSize pixels
// wide (the brush-pen device's ellipse nodes, the ruler's and guide's handles).
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "uGLBuffer.h"
#include "uGLScene.h"

namespace lw {

class TGLSLShader;

class TGLPoints : public TGLBaseSceneObject {
public:
    explicit TGLPoints(std::string name = {});
    ~TGLPoints() override;

    std::vector<glm::vec3> Positions;
    std::vector<glm::vec4> Colors; // one per position; missing ones draw white
    float PointSize = 1.0f;        // pixels

    void Clear() {
        Positions.clear();
        Colors.clear();
    }
    void Add(const glm::vec3& p, const glm::vec4& c) {
        Positions.push_back(p);
        Colors.push_back(c);
    }

protected:
    void RenderSelf(const TGLRenderInfo& ri) override;

private:
    std::unique_ptr<TGLSLShader> FShader;
    TGLBuffer FVbo;
    std::vector<float> FStaging; // x y z r g b a per point, kept between frames
};

} // namespace lw
