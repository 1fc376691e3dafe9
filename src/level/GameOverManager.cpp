/*
 * Ends a lost level and then frames the scene that lost it. A cause enters through one of the two
 * GameOver overloads; both go through detail::BeginGameOver, whose isActivated latch lets only the
 * first one pass, and end in detail::ShowGameOverPanel. Switching the pivot on hands over to
 * GameOverView, which recomputes the markers and the camera in each LateUpdate from the positions
 * of the pivot and the witness.
 */
#include "level/GameOverManager.h"

#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "npc/Character.h"
#include "persistence/AudioManager.h"
#include "platform/app/Log.h"
#include "platform/nav/NavMesh.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "player/PlayerController.h"
#include "ui/PanelManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace hp {

HP_REGISTER(GameOverManager) {
    type.Field("gameOverCameraPivot", &GameOverManager::gameOverCameraPivot);
    type.Field("isActivated", &GameOverManager::isActivated);
    type.Method("ShowGameOverPanel", &GameOverManager::ShowGameOverPanel);
}
HP_REGISTER(GameOverView) {
    type.Field("view", &GameOverView::view);
    type.Field("crimeMarker", &GameOverView::crimeMarker);
    type.Field("witnessMarker", &GameOverView::witnessMarker);
    type.Field("pitch", &GameOverView::pitch);
    type.Field("minDistance", &GameOverView::minDistance);
    type.Field("spread", &GameOverView::spread);
    type.Field("lookHeight", &GameOverView::lookHeight);
}

namespace detail {

bool BeginGameOver(Ref<GameObject>& pivot, bool& isActivated, GameObject* placeAt, const char* owner) {
    // 1. Every cause after the first is ignored.
    if (isActivated) return false;
    // Set before anything is switched or raised, so a cause triggered by the steps below already
    // finds the game over begun.
    isActivated = true;
    // 2, 3. Position only: the arrangement keeps its own rotation.
    if (GameObject* camera = pivot.get()) {
        camera->SetActive(true);
        if (placeAt) camera->transform().SetPosition(placeAt->transform().position());
    } else {
        Log::Warning(std::string(owner) + ": no gameOverCameraPivot is set");
    }
    // 4. the clock stops
    if (TimeManager* clock = TimeManager::Instance()) clock->Stop(true);
    // 5. the player's controls go
    EventManager::EnablePlayerControllers.Raise(false);
    return true;
}

void ShowGameOverPanel(const char* panelId) {
    if (PanelManager* panels = PanelManager::Instance())
        panels->ShowPanel(panelId, PanelShowBehaviour::HIDE_PREVIOUS);
    else
        Log::Warning(std::string("game over: there is no PanelManager to show \"") + panelId + "\"");
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->Stop("MainMusic");
        audio->Play("GameOverMusic");
    }
}

} // namespace detail

namespace {
/// The object that carries the player's controller, or null.
GameObject* PlayerObject(const World& world) {
    PlayerController* player = world.FindObjectOfType<PlayerController>();
    return player ? &player->gameObject() : nullptr;
}
} // namespace

void GameOverManager::OnEnable() {
    // GameOver is overloaded, so the cast picks the version whose parameters fit the channel;
    // OnDisable has to name the same one.
    EventManager::DiscoveredCrimeObject.Subscribe(this, static_cast<void (GameOverManager::*)(GameObject*)>(
                                                            &GameOverManager::GameOver));
    EventManager::CallGameOver.Subscribe(this, static_cast<void (GameOverManager::*)()>(&GameOverManager::GameOver));
}

void GameOverManager::OnDisable() {
    EventManager::DiscoveredCrimeObject.Unsubscribe(this, static_cast<void (GameOverManager::*)(GameObject*)>(
                                                              &GameOverManager::GameOver));
    EventManager::CallGameOver.Unsubscribe(this,
                                           static_cast<void (GameOverManager::*)()>(&GameOverManager::GameOver));
}

void GameOverManager::GameOver(GameObject* obj) {
    if (!detail::BeginGameOver(gameOverCameraPivot, isActivated, obj, "GameOverManager")) return;
    // The string has to stay equal to the method name registered at the top.
    Invoke("ShowGameOverPanel", kDiscoveryDelay);
}

void GameOverManager::GameOver() {
    if (!detail::BeginGameOver(gameOverCameraPivot, isActivated, PlayerObject(world()), "GameOverManager")) return;
    ShowGameOverPanel();
}

void GameOverManager::ShowGameOverPanel() { detail::ShowGameOverPanel("GameOver"); }

// --- the view ---

namespace {
/// The floor under `p`: the walkable surface when there is one near, else `p`'s own height.
Vector3 FloorUnder(const Vector3& p) {
    // Only the height comes from the mesh: x and z stay those of `p`, so a marker does not slide
    // sideways to the nearest walkable point.
    NavMeshHit hit;
    if (NavMesh::SamplePosition(p, hit, 3.f, NavMesh::AllAreas)) return Vector3(p.x, hit.position.y, p.z);
    return p;
}
} // namespace

// Scans the characters and keeps the nearest by straight-line distance, height included; on a tie
// the first one found stays.
Character* GameOverView::FindWitness(const Vector3& crime) const {
    Character* best = nullptr;
    float bestDistance = 0.f;
    for (Character* c : world().FindObjectsOfType<Character>()) {
        if (!c->CrimeDetectedPlayer() || !c->IsAlive()) continue;
        const float d = glm::length(c->transform().position() - crime);
        if (!best || d < bestDistance) best = c, bestDistance = d;
    }
    return best;
}

void GameOverView::OnEnable() { witness_ = nullptr; }

void GameOverView::LateUpdate() {
    const Vector3 crime = FloorUnder(transform().position());
    // The witness turns to the crime after its discovery; look for it until it is found.
    if (!witness_) witness_ = FindWitness(crime);
    // Once found, the witness is kept, but its position is read again each frame. Without one,
    // seenFrom equals crime and the framing below collapses to a single point.
    const Character* witness = witness_.get();
    const Vector3 seenFrom = witness ? witness->transform().position() : crime;

    if (GameObject* mark = crimeMarker.get()) {
        mark->SetActive(witness != nullptr);
        mark->transform().SetPosition(crime);
    }
    if (GameObject* mark = witnessMarker.get()) {
        mark->SetActive(witness != nullptr);
        mark->transform().SetPosition(seenFrom);
    }

    Transform* camera = view.get();
    if (!camera) return;
    // Along the arrangement's heading, pitched down; backed off until both ends are in the picture.
    Vector3 heading = transform().forward();
    heading.y = 0.f;
    // A heading that points straight up or down flattens to almost nothing and cannot be
    // normalized, hence the fallback.
    if (math::SqrMagnitude(heading) < 1e-6f) heading = math::Forward;
    heading = math::Normalized(heading);
    // Kept short of 90 degrees, `look` never becomes parallel to the up axis, where LookRotation
    // would have no heading to go by.
    const float down = glm::radians(std::clamp(pitch, 10.f, 89.f));
    const Vector3 look = heading * std::cos(down) - math::Up * std::sin(down);
    const Vector3 between = seenFrom - crime;
    const float apart = std::hypot(between.x, between.z);
    const Vector3 middle = (crime + seenFrom) * 0.5f + math::Up * lookHeight;
    // With the defaults, a witness 2 m away gives max(11, 5.5 + 3.2) = 11 m and one 10 m away
    // gives 5.5 + 16 = 21.5 m; the distance starts to grow at about 3.4 m apart.
    const float distance = std::max(minDistance, minDistance * 0.5f + spread * apart);
    // Steps back against the view direction: 11 m at 55 degrees puts the camera about 9 m above
    // the middle and 6.3 m behind it.
    camera->SetPositionAndRotation(middle - look * distance, math::LookRotation(look));
}

} // namespace hp
