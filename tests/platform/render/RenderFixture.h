#pragma once
// A world whose frames are drawn by a backend that keeps the counting backend's books and also remembers
// what it was asked to draw, in order (the null backend of headless runs draws no frame at all), a main
// camera and helpers to place boxes.

#include "platform/object/Transform.h"
#include "platform/render/Render.h"
#include "platform/render/detail/Backend.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp::test {

/// The counting backend's books, and the draws in the order they came.
class RecordingBackend final : public RenderBackend {
public:
    std::string_view name() const override { return "recording"; }
    void BeginPass(const PassInfo& pass) override {
        passes.push_back(pass);
        if (pass.target) pass.target->CountFrame();
    }
    void DoDraw(const DrawItem& item) override { draws.push_back(item); }

    std::vector<PassInfo> passes;
    std::vector<DrawItem> draws;
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        QualitySettings::SetQualityLevel(1);
        auto backend = std::make_unique<RecordingBackend>();
        recorder = backend.get();
        render().SetBackend(std::move(backend));
    }
    void TearDown() override { QualitySettings::SetQualityLevel(1); }

    RenderSystem& render() { return RenderSystem::Of(tw.world); }
    const RenderStats& stats() { return render().stats(); }

    /// Steps one frame with a fresh record.
    void Frame() {
        recorder->passes.clear();
        recorder->draws.clear();
        tw.Step();
    }

    Camera& MakeCamera(const Vector3& position, const Vector3& eulerDegrees = Vector3(0.f)) {
        GameObject& go = tw.Create("Main Camera");
        go.tag = "MainCamera";
        go.transform().SetPosition(position);
        go.transform().SetEulerAngles(eulerDegrees);
        return *go.AddComponent<Camera>();
    }

    MeshRenderer& MakeBox(const Vector3& position, std::shared_ptr<Material> material, bool isStatic = false,
                          const std::string& name = "Box") {
        GameObject& go = tw.Create(name);
        go.transform().SetPosition(position);
        go.AddComponent<MeshFilter>()->mesh = box;
        auto* r = go.AddComponent<MeshRenderer>();
        r->materials = {std::move(material)};
        r->isStatic = isStatic;
        return *r;
    }

    TestWorld tw;
    RecordingBackend* recorder = nullptr;
    std::shared_ptr<Mesh> box = MeshBuilder::Box(Vector3(1.f));
    std::shared_ptr<Material> grey = std::make_shared<Material>("Grey", Color(0.5f, 0.5f, 0.5f, 1.f));
    std::shared_ptr<Material> wood = std::make_shared<Material>("Wood", Color(0.6f, 0.4f, 0.2f, 1.f));
};

} // namespace hp::test
