#include "platform/render/UiAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hp {

namespace {

constexpr int kGutter = 1; ///< empty texels around every bitmap, so filtering never reads a neighbour

// Signed distances in texels, negative inside; a one-texel ramp around zero smooths the edge.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.f, 1.f); }

float RoundedBoxDistance(Vector2 p, Vector2 centre, Vector2 half, float radius) {
    const Vector2 q = glm::abs(p - centre) - (half - Vector2(radius));
    return glm::length(glm::max(q, Vector2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
    return glm::length(p - (a + ab * t));
}

/// Distance outside a convex polygon: the largest of the distances to the edges' lines. Exact near the
/// edges, which is all the edge ramp needs.
float ConvexDistance(Vector2 p, const Vector2* corners, int count) {
    Vector2 centre(0.f);
    for (int i = 0; i < count; ++i)
        centre += corners[i] / static_cast<float>(count);
    float d = -1e9f;
    for (int i = 0; i < count; ++i) {
        const Vector2 a = corners[i], b = corners[(i + 1) % count];
        const Vector2 edge = glm::normalize(b - a);
        Vector2 outward(edge.y, -edge.x);
        if (glm::dot(centre - a, outward) > 0.f) outward = -outward;
        d = std::max(d, glm::dot(p - a, outward));
    }
    return d;
}

} // namespace

UiAtlas::UiAtlas() { Reset(kStartSize); }

void UiAtlas::Reset(int size) {
    size_ = size;
    texture_ = std::make_shared<Texture>("UiAtlas", size, size);
    // White everywhere, clear where nothing is drawn: filtered edges fade to white, never to black.
    std::vector<std::uint8_t>& px = texture_->pixels();
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = px[i + 1] = px[i + 2] = 255;
        px[i + 3] = 0;
    }
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    full_ = false;
    DrawSprites();
    texture_->MarkChanged();
}

bool UiAtlas::Allocate(int w, int h, AtlasRect& out) {
    const int gw = w + 2 * kGutter, gh = h + 2 * kGutter;
    if (gw > size_) {
        full_ = true;
        return false;
    }
    if (shelfX_ + gw > size_) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + gh > size_) {
        full_ = true;
        return false;
    }
    out = {shelfX_ + kGutter, shelfY_ + kGutter, w, h};
    shelfX_ += gw;
    shelfHeight_ = std::max(shelfHeight_, gh);
    return true;
}

bool UiAtlas::BeginFrame() {
    if (!full_) return false;
    if (size_ < kMaxSize) {
        // Twice the size, the old texels where they were: every rectangle handed out stays valid.
        const int oldSize = size_;
        const std::shared_ptr<Texture> old = texture_;
        const int shelfX = shelfX_, shelfY = shelfY_, shelfHeight = shelfHeight_;
        Reset(oldSize * 2);
        const std::size_t oldRow = static_cast<std::size_t>(oldSize) * 4;
        const std::size_t newRow = static_cast<std::size_t>(size_) * 4;
        for (int y = 0; y < oldSize; ++y)
            std::memcpy(&texture_->pixels()[newRow * y], &old->pixels()[oldRow * y], oldRow);
        // Packing goes on where it stopped; the new room is to the right of it and below.
        shelfX_ = shelfX;
        shelfY_ = shelfY;
        shelfHeight_ = shelfHeight;
        texture_->MarkChanged();
        return false;
    }
    Reset(size_);
    return true;
}

Vector2 UiAtlas::Uv(float x, float y) const {
    const float s = static_cast<float>(size_);
    return {x / s, 1.f - y / s};
}

void UiAtlas::Blit(const AtlasRect& at, const unsigned char* coverage, int stride) {
    std::vector<std::uint8_t>& px = texture_->pixels();
    for (int y = 0; y < at.h; ++y)
        for (int x = 0; x < at.w; ++x)
            px[(static_cast<std::size_t>(at.y + y) * size_ + at.x + x) * 4 + 3] = coverage[y * stride + x];
    texture_->MarkChanged();
}

// --- procedural sprites ---

void UiAtlas::DrawSprites() {
    auto draw = [&](UiSprite which, int w, int h, auto&& distance) {
        AtlasRect r;
        Allocate(w, h, r); // the empty atlas always has room for these
        std::vector<unsigned char> coverage(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                coverage[y * w + x] = static_cast<unsigned char>(
                    std::lround(255.f * Coverage(distance(Vector2(x + 0.5f, y + 0.5f)))));
        Blit(r, coverage.data(), w);
        sprites_[static_cast<int>(which)] = r;
    };
    draw(UiSprite::Plain, 4, 4, [](Vector2) { return -1.f; });
    // Corners of kCornerTexels and a centre two texels wide, which the nine slices stretch.
    const int rounded = 2 * kCornerTexels + 2;
    draw(UiSprite::RoundedRect, rounded, rounded, [&](Vector2 p) {
        const float half = rounded * 0.5f;
        return RoundedBoxDistance(p, Vector2(half), Vector2(half), static_cast<float>(kCornerTexels));
    });
    draw(UiSprite::Circle, 128, 128, [](Vector2 p) { return glm::length(p - Vector2(64.f)) - 63.f; });
    draw(UiSprite::Arrow, 64, 64, [](Vector2 p) {
        const Vector2 tri[3] = {{32.f, 6.f}, {4.f, 58.f}, {60.f, 58.f}};
        return ConvexDistance(p, tri, 3);
    });
    draw(UiSprite::Check, 64, 64, [](Vector2 p) {
        const float d = std::min(SegmentDistance(p, {10.f, 34.f}, {26.f, 50.f}),
                                 SegmentDistance(p, {26.f, 50.f}, {54.f, 14.f}));
        return d - 5.f;
    });
}

} // namespace hp
