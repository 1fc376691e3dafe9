// The colours of calm, alert and alarm: the colour-safe palette keeps them apart for every common colour
// blindness, seen through a simulation of each (Machado, Oliveira and Fernandes 2009, full severity, in
// linear light), and the scene's cones and meter take the chosen palette, also when it changes.

#include "ui/ColourPalettes.h"

#include "perception/SuspiciousnessBarManager.h"
#include "perception/VisionCone.h"
#include "persistence/GameData.h"
#include "platform/ui/UI.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace hp {
namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;
using Rgb = std::array<double, 3>;

struct Vision {
    const char* name;
    Matrix3 m; ///< linear RGB to linear RGB as the eye sees it
};
const Vision kVisions[] = {
    {"normal vision", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

/// CIELAB (D65) of a linear colour.
Rgb Lab(const Rgb& l) {
    const double x = (0.4124 * l[0] + 0.3576 * l[1] + 0.1805 * l[2]) / 0.95047;
    const double y = 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
    const double z = (0.0193 * l[0] + 0.1192 * l[1] + 0.9505 * l[2]) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

/// CIE76 colour difference of two screen colours as `vision` sees them.
double Difference(const Color& a, const Color& b, const Vision& vision) {
    auto seen = [&](const Color& c) {
        const Rgb in{Linear(c.r), Linear(c.g), Linear(c.b)};
        Rgb out{};
        for (int i = 0; i < 3; ++i)
            out[i] = std::clamp(vision.m[i][0] * in[0] + vision.m[i][1] * in[1] + vision.m[i][2] * in[2], 0.0, 1.0);
        return Lab(out);
    };
    const Rgb la = seen(a), lb = seen(b);
    return std::sqrt(std::pow(la[0] - lb[0], 2) + std::pow(la[1] - lb[1], 2) + std::pow(la[2] - lb[2], 2));
}

TEST(ColourPalettesTest, TheColourSafePaletteKeepsCalmAlertAndAlarmApartForEveryKindOfEye) {
    // 30 is a difference seen at a glance; the school's own palette needs no more than to be told apart
    // by normal vision, and its alert and alarm are close enough that a colour-blind player needs the other.
    const Palette& safe = PaletteOf(ColourPalette::ColourSafe);
    const Palette& standard = PaletteOf(ColourPalette::Standard);
    struct Pair {
        const char* what;
        Color Palette::*a;
        Color Palette::*b;
    };
    for (const Pair& pair : {Pair{"calm and alert", &Palette::calm, &Palette::alert},
                             Pair{"alert and alarm", &Palette::alert, &Palette::alarm},
                             Pair{"calm and alarm", &Palette::calm, &Palette::alarm}}) {
        for (const Vision& v : kVisions) {
            SCOPED_TRACE(std::string(pair.what) + ", " + v.name);
            EXPECT_GE(Difference(safe.*pair.a, safe.*pair.b, v), 30.0);
        }
    }
    double worst = 1e9;
    for (const Vision& v : kVisions)
        worst = std::min(worst, Difference(standard.alert, standard.alarm, v));
    EXPECT_LT(worst, 15.0) << "the standard alert and alarm run together; the colour-safe palette is the answer";
}

TEST(ColourPalettesTest, TheScenesConesAndMeterTakeThePaletteAndFollowItsChanges) {
    test::TestWorld tw;
    GameData::Reset();
    auto material = [](const char* name, float alpha) {
        return std::make_shared<Material>(name, Color(0.5f, 0.5f, 0.5f, alpha));
    };
    auto* twoLevels = tw.Create("Cone").AddComponent<VisionCone>();
    twoLevels->show_two_levels = true;
    const auto near = material("Near", 0.45f);
    twoLevels->cone_material = near;
    twoLevels->cone_far_material = material("Far", 0.3f);
    GameObject& later = tw.Create("Teacher");
    auto* oneLevel = later.AddComponent<VisionCone>();
    oneLevel->cone_material = material("Whole", 0.4f);
    later.SetActive(false); // a cone of a day still to come
    GameObject& hud = tw.Create("Meter");
    auto* bar = tw.Create("Bar", &hud.transform()).AddComponent<Slider>();
    hud.AddComponent<SuspiciousnessBarManager>()->progressBar = bar;
    auto* colours = tw.Create("Accessibility").AddComponent<SceneAccessibility>();

    struct Case {
        ColourPalette palette;
        const char* name;
    };
    for (const Case& c : {Case{ColourPalette::Standard, "standard"}, Case{ColourPalette::ColourSafe, "colour safe"},
                          Case{ColourPalette::Standard, "back to standard"}}) {
        SCOPED_TRACE(c.name);
        GameData::settings.palette = c.palette;
        tw.Step(2);
        const Palette& p = PaletteOf(c.palette);
        auto same = [](const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
        EXPECT_TRUE(same(twoLevels->cone_material->color, p.alert));
        EXPECT_TRUE(same(twoLevels->cone_far_material->color, p.calm));
        EXPECT_TRUE(same(oneLevel->cone_material->color, p.calm)) << "a cone switched off is coloured too";
        EXPECT_TRUE(same(bar->fillColor, p.alarm));
        EXPECT_FLOAT_EQ(twoLevels->cone_material->color.a, 0.45f) << "a cone keeps its transparency";
        EXPECT_FLOAT_EQ(twoLevels->cone_far_material->color.a, 0.3f);
        ASSERT_EQ(twoLevels->render->materials.size(), 1u);
        EXPECT_EQ(twoLevels->render->materials[0], twoLevels->cone_material) << "the fan draws in it";
        EXPECT_TRUE(same(near->color, Color(0.5f, 0.5f, 0.5f, 1.f))) << "the content's own material stays";
    }
    (void)colours;
    GameData::Reset();
}

} // namespace
} // namespace hp
