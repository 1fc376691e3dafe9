// Particle bursts keep their state headless: playing, stopping, children, lifetimes, and one draw each.

#include "RenderFixture.h"

namespace hp {
namespace {

// Drives a ParticleSystem through a stepped test world and checks its playing flag, live particle
// count, particle motion and the draws it costs. Each test takes its emitter from one helper, then
// overrides fields before calling Play or toggling the object. The helper's lifetime is twice its
// duration, so there is a window in which emission has ended but particles still live.
class ParticleTest : public test::RenderTest {
protected:
    ParticleSystem& MakeSparks(Transform* parent = nullptr) {
        GameObject& go = tw.Create("Sparks", parent);
        auto* p = go.AddComponent<ParticleSystem>();
        p->burstCount = 10;
        p->duration = 0.5f;
        p->startLifetime = 1.f;
        return *p;
    }
};

TEST_F(ParticleTest, ABurstPlaysOutThenTheSystemStops) {
    MakeCamera({0, 1, -5});
    ParticleSystem& sparks = MakeSparks();
    EXPECT_FALSE(sparks.isPlaying());
    sparks.Play();
    EXPECT_TRUE(sparks.isPlaying());
    EXPECT_EQ(sparks.particleCount(), 10);
    Frame();
    EXPECT_EQ(stats().drawCalls, 1); // the whole burst is one draw
    // Ten particles at two triangles each.
    EXPECT_EQ(stats().triangles, 20);

    tw.RunFor(0.6f); // past the duration: no longer playing, particles still alive
    EXPECT_FALSE(sparks.isPlaying());
    EXPECT_TRUE(sparks.IsAlive());
    tw.RunFor(0.6f); // past every lifetime
    EXPECT_EQ(sparks.particleCount(), 0);
    EXPECT_FALSE(sparks.IsAlive());
    Frame();
    EXPECT_EQ(stats().drawCalls, 0);
}

TEST_F(ParticleTest, ParticlesFlyFromTheEmitterAndFall) {
    ParticleSystem& sparks = MakeSparks();
    sparks.transform().SetPosition({3, 1, 0});
    sparks.spreadAngle = 0.f;
    sparks.startSpeed = 2.f;
    sparks.gravity = 1.f;
    sparks.Play();
    tw.Step(30); // half a second
    ASSERT_GT(sparks.particleCount(), 0);
    const auto& p = sparks.particles()[0];
    EXPECT_NEAR(p.position.x, 3.f, 1e-4f);
    // Launch height plus rise minus fall: 1 + 1 - 1.226 = about 0.774 after half a second; the 0.1
    // tolerance leaves room for stepped integration.
    EXPECT_NEAR(p.position.y, 1.f + 2.f * 0.5f - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_LT(p.velocity.y, 0.f);
}

TEST_F(ParticleTest, StopEndsPlayingAtOnceAndClearRemovesTheParticles) {
    ParticleSystem& sparks = MakeSparks();
    sparks.looping = true;
    sparks.emissionRate = 100.f;
    sparks.Play();
    tw.Step(5);
    sparks.Stop();
    EXPECT_FALSE(sparks.isPlaying());
    const int left = sparks.particleCount();
    // Five steps at 60 per second emit about 8 particles at rate 100, on top of the burst of 10.
    EXPECT_GT(left, 10);
    tw.Step();
    EXPECT_LE(sparks.particleCount(), left); // no more emitted
    sparks.Stop(true, true);
    EXPECT_EQ(sparks.particleCount(), 0);
}

TEST_F(ParticleTest, PlayingAWeaponsEffectPlaysItsChildrenAndDeactivationEndsThem) {
    GameObject& weapon = tw.Create("Knife");
    ParticleSystem& child = MakeSparks(&weapon.transform());
    auto* found = weapon.GetComponentInChildren<ParticleSystem>();
    ASSERT_EQ(found, &child);
    found->Play();
    EXPECT_TRUE(child.isPlaying());
    // Unlike a plain Stop(), deactivation also removes the live particles.
    weapon.SetActive(false);
    EXPECT_FALSE(child.isPlaying());
    EXPECT_EQ(child.particleCount(), 0);
    // Inactive, it cannot be played.
    child.Play();
    EXPECT_FALSE(child.isPlaying());
}

TEST_F(ParticleTest, PlayOnAwakePlaysEachTimeTheEffectIsShown) {
    ParticleSystem& hearts = MakeSparks();
    hearts.playOnAwake = true;
    // The flag was set after the component joined an active object, so switching off and on gives
    // it an activation to act on.
    hearts.gameObject().SetActive(false);
    hearts.gameObject().SetActive(true);
    EXPECT_TRUE(hearts.isPlaying());
    EXPECT_EQ(hearts.particleCount(), 10);
}

} // namespace
} // namespace hp
