/*
 * Polls distances and switches meshes, a hearts object or a player-near-corpse signal when a fixed
 * threshold is crossed. Start, a delayed call it makes, or OnEnable launches a Proccess coroutine
 * that waits a second, then loops: measure, compare, act, sleep for waitForSeconds. The two mesh
 * components also listen to DiscoveredCrimeObject while enabled, and their handler ends the loop
 * by clearing canProccess and leaves the meshes shown. The corpse component raises
 * PlayerCloseToCorpse instead, and takes back a true report when it is disabled. A missing player
 * makes a pass idle but does not end the loop.
 */
#include "perception/DistanceActivation.h"

#include "core/EventManager.h"
#include "npc/BehaviourTreeAgent.h"
#include "npc/Character.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "player/PlayerController.h"

namespace hp {

HP_REGISTER(DisableVisionMesh) {
    type.Field("player", &DisableVisionMesh::player);
    type.Field("waitForSeconds", &DisableVisionMesh::waitForSeconds);
    type.Field("canProccess", &DisableVisionMesh::canProccess);
    // Start passes this same string to Invoke, so the two must change together.
    type.Method("DelayStart", &DisableVisionMesh::DelayStart);
    type.Method("EnableMesh", &DisableVisionMesh::EnableMesh);
}

HP_REGISTER(DisableCharacterMesh) {
    type.Field("player", &DisableCharacterMesh::player);
    type.Field("waitForSeconds", &DisableCharacterMesh::waitForSeconds);
    type.Field("canProccess", &DisableCharacterMesh::canProccess);
    type.Method("EnableMesh", &DisableCharacterMesh::EnableMesh);
}

HP_REGISTER(DistanceToCorpse) {
    type.Field("player", &DistanceToCorpse::player);
    type.Field("waitForSeconds", &DistanceToCorpse::waitForSeconds);
    type.Field("canProccess", &DistanceToCorpse::canProccess);
}

HP_REGISTER(DistanceToSenpai) {
    type.Field("heartsFX", &DistanceToSenpai::heartsFX);
    type.Field("waitForSeconds", &DistanceToSenpai::waitForSeconds);
    type.Method("DelayStart", &DistanceToSenpai::DelayStart);
}

namespace {

// One threshold serves both directions, with no band between: at 9.9 units the cones are shown, at
// 10.1 hidden.
constexpr float kConeDistance = 10.f;
constexpr float kBodyDistance = 15.f;
constexpr float kCorpseDistance = 5.f;
constexpr float kSenpaiDistance = 3.f;

/// The player's object: the one holding the PlayerController above whatever carries the tag "Player"
/// (the sight target is a tagged child), else the tagged object itself.
GameObject* FindPlayer(const World& world) {
    GameObject* tagged = world.FindWithTag("Player");
    if (!tagged) return nullptr;
    // Distances then run to the controller's object, not to the tagged child, whose own offset
    // would shift the thresholds.
    if (auto* controller = tagged->GetComponentInParent<PlayerController>()) return &controller->gameObject();
    return tagged;
}

float DistanceBetween(const Component& self, const GameObject& other) {
    return math::Distance(self.transform().position(), other.transform().position());
}

} // namespace

// --- DisableVisionMesh ---

void DisableVisionMesh::OnEnable() {
    EventManager::DiscoveredCrimeObject.Subscribe(this, &DisableVisionMesh::EnableMesh);
}

// Must name the same object and method as the Subscribe in OnEnable, so that enabling and
// disabling stay paired.
void DisableVisionMesh::OnDisable() {
    EventManager::DiscoveredCrimeObject.Unsubscribe(this, &DisableVisionMesh::EnableMesh);
}

void DisableVisionMesh::Start() { Invoke("DelayStart", 2.f); }

void DisableVisionMesh::DelayStart() {
    // Emptied first so that a repeated call does not list a renderer twice.
    meshes.clear();
    for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>())
        meshes.emplace_back(r);
    player = FindPlayer(world());
    character = GetComponentInParent<Character>();
    // Replaces whatever interval the registered field held before this call.
    waitForSeconds = 0.05f;
    if (!player)
        Log::Warning("DisableVisionMesh: no player in the scene; " + gameObject().name +
                     "'s cones stay as they are");
    if (!character) Log::Warning("DisableVisionMesh: " + gameObject().name + " is not a character's");
    StartCoroutine(Proccess());
}

Task DisableVisionMesh::Proccess() {
    co_await Wait::Seconds(1.f);
    // Tested after each sleep and before measuring, so once EnableMesh has cleared the flag no
    // later pass can hide the cones again.
    while (canProccess) {
        if (player) {
            distance = DistanceBetween(*this, *player);
            if (distance > kConeDistance)
                SetMeshesEnabled(false);
            else if (distance < kConeDistance)
                SetMeshesEnabled(true);
        }
        co_await Wait::Seconds(waitForSeconds); // distance checks every 50 ms
    }
}

void DisableVisionMesh::EnableMesh(GameObject*) {
    // With no watcher, or a dead one, the flag stays set and the meshes go on following the
    // distance.
    if (!character || !character->IsAlive()) return;
    canProccess = false;
    SetMeshesEnabled(true);
}

void DisableVisionMesh::SetMeshesEnabled(bool enabled) {
    // Renderers whose reference has become empty are skipped.
    for (const Ref<MeshRenderer>& r : meshes)
        if (r) r->SetEnabled(enabled);
}

// --- DisableCharacterMesh ---

void DisableCharacterMesh::OnEnable() {
    EventManager::DiscoveredCrimeObject.Subscribe(this, &DisableCharacterMesh::EnableMesh);
}

void DisableCharacterMesh::OnDisable() {
    EventManager::DiscoveredCrimeObject.Unsubscribe(this, &DisableCharacterMesh::EnableMesh);
}

void DisableCharacterMesh::Start() {
    player = FindPlayer(world());
    mesh = GetComponentInChildren<SkinnedMeshRenderer>();
    if (!player)
        Log::Warning("DisableCharacterMesh: no player in the scene; " + gameObject().name +
                     "'s body stays as it is");
    if (!mesh)
        Log::Warning("DisableCharacterMesh: " + gameObject().name +
                     " has no body (SkinnedMeshRenderer) to hide");
    // Polling starts even without a player or a mesh; Proccess tests both on every pass.
    StartCoroutine(Proccess());
}

Task DisableCharacterMesh::Proccess() {
    co_await Wait::Seconds(1.f);
    while (canProccess) {
        if (player) {
            distance = DistanceBetween(*this, *player);
            if (mesh && distance > kBodyDistance)
                mesh->SetEnabled(false);
            else if (mesh && distance < kBodyDistance)
                mesh->SetEnabled(true);
        }
        co_await Wait::Seconds(waitForSeconds); // distance checks every 50 ms
    }
}

void DisableCharacterMesh::EnableMesh(GameObject*) {
    // Unlike the cones' handler, this one does not ask whether the character is alive, so a dead
    // body is shown too.
    canProccess = false;
    if (mesh) mesh->SetEnabled(true);
}

// --- DistanceToCorpse ---

void DistanceToCorpse::OnEnable() { polling_ = StartCoroutine(Proccess()); }

void DistanceToCorpse::OnDisable() {
    // Stopped here because OnEnable starts a new coroutine each time; otherwise two would poll
    // after a re-enable.
    StopCoroutine(polling_);
    // If the last report was not true there is nothing to take back.
    if (!reportedClose_) return;
    reportedClose_ = false;
    // Marks the false as already raised, so a later re-enable with the player far away does not
    // raise it a second time.
    callOnce = true;
    EventManager::PlayerCloseToCorpse.Raise(false);
}

void DistanceToCorpse::Start() {
    player = FindPlayer(world());
    if (!player)
        Log::Warning("DistanceToCorpse: no player in the scene for " + gameObject().name + " to watch");
}

Task DistanceToCorpse::Proccess() {
    co_await Wait::Seconds(1.f);
    while (canProccess) {
        if (player) {
            distance = DistanceBetween(*this, *player);
            // callOnce starts out false, so a first measurement beyond the threshold raises false
            // once. Example: 12 units raises false, the next 12 nothing, 4 raises true on every
            // pass, exactly 5 nothing, 6 raises false once more.
            if (distance > kCorpseDistance && !callOnce) {
                reportedClose_ = false;
                callOnce = true;
                EventManager::PlayerCloseToCorpse.Raise(false);
            } else if (distance < kCorpseDistance) {
                reportedClose_ = true;
                // Re-arms the single false for when the player next moves away.
                callOnce = false;
                EventManager::PlayerCloseToCorpse.Raise(true);
            }
        }
        co_await Wait::Seconds(waitForSeconds); // distance checks every 50 ms
    }
}

// --- DistanceToSenpai ---

void DistanceToSenpai::Start() { Invoke("DelayStart", 3.f); }

void DistanceToSenpai::DelayStart() {
    // Senpai is the scene's one SenpaiBT agent.
    for (BehaviourTreeAgent* agent : world().FindObjectsOfType<BehaviourTreeAgent>())
        if (agent->TypeName() == "SenpaiBT") {
            // The first match wins and its transform is kept; Proccess reads its position anew on
            // every pass, so a moving Senpai is followed.
            senpai = &agent->transform();
            break;
        }
    // Polling never starts in this case, so heartsFX keeps the state it had in the level.
    if (!senpai) return;
    if (!heartsFX) Log::Warning("DistanceToSenpai: " + gameObject().name + " has no heartsFX to show");
    StartCoroutine(Proccess());
}

Task DistanceToSenpai::Proccess() {
    co_await Wait::Seconds(1.f);
    // There is no canProccess flag here: the loop runs until the Senpai reference is empty.
    while (senpai) {
        distance = math::Distance(transform().position(), senpai->position());
        if (heartsFX && distance > kSenpaiDistance)
            heartsFX->SetActive(false);
        else if (heartsFX && distance < kSenpaiDistance)
            heartsFX->SetActive(true);
        co_await Wait::Seconds(waitForSeconds); // Senpai is looked for every 100 ms
    }
}

} // namespace hp
