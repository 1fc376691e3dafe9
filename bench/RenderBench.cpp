// Rendering costs of a school-sized scene: 300 boxes over 120 m x 80 m, 270 of them static level
// geometry in four materials and 30 moving characters with blob shadows and a vision cone each, seen by
// the top-down main camera and the minimap camera. One frame per iteration (the whole world step), on
// the counting backend (all of the frame's work but the GPU's), at each quality level.
// Counters read by FrameBench's FigureReporter: draw_calls_quality_N, frame_cpu_ms_quality_N.

#include "platform/object/Transform.h"
#include "platform/render/Render.h"
#include "platform/render/detail/Backend.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Lcg {
    std::uint32_t state = 4242;
    float Range(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

constexpr int kCharacters = 8; ///< layer of the characters and their cones

struct School {
    std::vector<hp::Transform*> characters;
    std::vector<std::shared_ptr<hp::Mesh>> cones;
    std::vector<hp::Vector3> rays;
};

School Build(hp::World& world) {
    School school;
    Lcg random;
    const hp::Color colours[] = {
        {0.9f, 0.85f, 0.7f, 1}, {0.7f, 0.7f, 0.65f, 1}, {0.55f, 0.38f, 0.2f, 1}, {0.3f, 0.5f, 0.3f, 1}};
    std::vector<std::shared_ptr<hp::Material>> materials;
    for (int i = 0; i < 4; ++i)
        materials.push_back(std::make_shared<hp::Material>("Bench_" + std::to_string(i), colours[i]));
    auto wallMesh = hp::MeshBuilder::Box({6.f, 3.f, 0.2f});
    auto deskMesh = hp::MeshBuilder::Box({1.2f, 0.8f, 0.6f});
    for (int i = 0; i < 270; ++i) {
        hp::GameObject& go = world.CreateGameObject("Static");
        go.transform().SetPosition({random.Range(0.f, 120.f), 1.f, random.Range(0.f, 80.f)});
        go.transform().SetEulerAngles({0.f, random.Range(0.f, 180.f), 0.f});
        go.AddComponent<hp::MeshFilter>()->mesh = i % 3 ? wallMesh : deskMesh;
        auto* r = go.AddComponent<hp::MeshRenderer>();
        r->materials = {materials[i % 4]};
        r->isStatic = true;
    }
    auto body = hp::MeshBuilder::Capsule(0.3f, 1.7f, 12, 6);
    auto uniform = std::make_shared<hp::Material>("Bench_Uniform", hp::Color(0.2f, 0.3f, 0.7f, 1));
    auto coneMaterial =
        std::make_shared<hp::Material>("Bench_Cone", hp::Color(1, 1, 0, 0.35f), hp::BlendMode::Alpha);
    for (int i = 0; i < 30; ++i) {
        hp::GameObject& go = world.CreateGameObject("Student");
        go.layer = kCharacters;
        go.transform().SetPosition({random.Range(0.f, 120.f), 0.f, random.Range(0.f, 80.f)});
        go.AddComponent<hp::MeshFilter>()->mesh = body;
        go.AddComponent<hp::MeshRenderer>()->materials = {uniform};
        go.AddComponent<hp::BlobShadow>();
        hp::GameObject& cone = world.CreateGameObject("VisionCone", &go.transform());
        cone.layer = kCharacters;
        cone.transform().SetLocalPosition({0, 0.05f, 0});
        auto fan = hp::MeshBuilder::Fan(30.f, 10.f, 60);
        cone.AddComponent<hp::MeshFilter>()->mesh = fan;
        auto* r = cone.AddComponent<hp::MeshRenderer>();
        r->materials = {coneMaterial};
        r->castShadows = false;
        r->sortingOrder = 1;
        school.characters.push_back(&go.transform());
        school.cones.push_back(fan);
    }
    school.rays.assign(school.cones.front()->vertices().begin(), school.cones.front()->vertices().end());

    hp::GameObject& cam = world.CreateGameObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({60.f, 70.f, -15.f});
    cam.transform().SetEulerAngles({57.f, 0.f, 0.f});
    cam.AddComponent<hp::Camera>()->farClipPlane = 500.f;
    hp::GameObject& map = world.CreateGameObject("MiniMap Camera");
    map.transform().SetPosition({60.f, 50.f, 40.f});
    map.transform().SetEulerAngles({90.f, 0.f, 0.f});
    auto* mapCamera = map.AddComponent<hp::Camera>();
    mapCamera->orthographic = true;
    mapCamera->orthographicSize = 45.f;
    mapCamera->cullingMask = ~(1 << kCharacters); // the map shows the building; characters have icons
    mapCamera->targetTexture = hp::RenderTexture::Create("Bench_MiniMap", 256, 256);
    return school;
}

void BM_RenderSchool(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    hp::QualitySettings::SetQualityLevel(level);
    hp::World world;
    hp::RenderSystem::Of(world).SetBackend(hp::CreateCountingRenderBackend());
    School school = Build(world);
    world.Step(1.f / 60.f); // merges the statics
    int frame = 0;
    for (auto _ : state) {
        // The characters walk and their cones refresh, as a level does every frame.
        ++frame;
        for (std::size_t i = 0; i < school.characters.size(); ++i) {
            hp::Transform* t = school.characters[i];
            const float a = 0.01f * frame + static_cast<float>(i);
            t->SetPosition(t->position() + hp::Vector3(std::cos(a), 0.f, std::sin(a)) * 0.02f);
        }
        const float reach = 0.75f + 0.25f * std::sin(0.05f * frame);
        for (std::size_t k = 1; k < school.rays.size(); ++k)
            school.rays[k] = hp::math::Normalized(school.rays[k]) * (10.f * reach);
        for (auto& cone : school.cones) {
            cone->SetVertices(school.rays);
            cone->RecalculateBounds();
        }
        world.Step(1.f / 60.f);
    }
    const auto& stats = hp::RenderSystem::Of(world).stats();
    const std::string suffix = std::to_string(level);
    state.counters["draw_calls_quality_" + suffix] = stats.drawCalls;
    // Milliseconds of CPU per frame: iterations in thousands, as a rate, inverted.
    state.counters["frame_cpu_ms_quality_" + suffix] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    hp::QualitySettings::SetQualityLevel(1);
}
BENCHMARK(BM_RenderSchool)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
