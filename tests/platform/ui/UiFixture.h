#pragma once
// A test world with one canvas, and elements placed on it by centre and size in canvas units. The screen
// is 1920x1080 unless a test changes it, so canvas units are screen pixels.

#include "platform/ui/UI.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace hp::test {

class UiScene {
public:
    UiScene() { canvas = MakeCanvas(0); }

    Canvas* MakeCanvas(int sortingOrder) {
        auto* c = tw.Create("Canvas").AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }

    /// An element with an image, its centre `center` from the bottom-left corner of its parent.
    GameObject& Element(const char* name, Vector2 center, Vector2 size, Transform* parent = nullptr) {
        GameObject& go = tw.Create(name, parent ? parent : &canvas->transform());
        auto* rt = go.AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = Vector2(0.f);
        rt->pivot = Vector2(0.5f);
        rt->anchoredPosition = center;
        rt->sizeDelta = size;
        go.AddComponent<Image>();
        return go;
    }

    Button& MakeButton(const char* name, Vector2 center, Vector2 size, int* clicks,
                       Transform* parent = nullptr) {
        auto* b = Element(name, center, size, parent).AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return *b;
    }

    TestWorld tw;
    Canvas* canvas = nullptr;
    ScriptedPointer pointer;
};

inline void ExpectRect(const UiRect& r, Vector2 min, Vector2 max, float eps = 1e-3f) {
    EXPECT_NEAR(r.min.x, min.x, eps);
    EXPECT_NEAR(r.min.y, min.y, eps);
    EXPECT_NEAR(r.max.x, max.x, eps);
    EXPECT_NEAR(r.max.y, max.y, eps);
}

} // namespace hp::test
