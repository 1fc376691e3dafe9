#pragma once
// The three disposal sites, where evidence disappears for good:
//
//   DumpsterController    body bags     offered on ActivateDampster     used: DisposeBodyBag
//   SewersController      acid barrels  offered on ActivateSewers       used: DisposeAcidBarrel
//   GroundHoleController  whole bodies  offered on ActivateGroundHole   used: DisposeBody
//
// A site shows its `available` look (which holds the interaction the level binds to its use) while the
// player carries matching evidence, and its `notAvailable` look otherwise, from its first frame on.
// Every site of a kind hears its channel, so two dumpsters are offered together. The dumpster's and the
// sewer's lids open on use ("isOpen") and close 2 s later.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class Animator;
class GameObject;

/// What the three sites share: the two looks and the switch between them.
class DisposalSite : public Component {
    HP_COMPONENT(DisposalSite)
public:
    Ref<GameObject> available;    ///< shown while the site is offered; set in the level
    Ref<GameObject> notAvailable; ///< shown otherwise; set in the level

    /// Shows the "available" look (true) or the "not available" one (false).
    void MeetConditions(bool isActivated);
};

/// A site with a lid that opens on use and closes 2 s later.
class LiddedSite : public DisposalSite {
    HP_COMPONENT(LiddedSite)
public:
    Ref<GameObject> dumpster; ///< the object carrying the lid's animator; set in the level

    /// Takes the lid's animator and shows the "not available" look.
    void Start() override;

protected:
    /// "isOpen" on the lid, when there is one.
    void SetLidOpen(bool open);

    Ref<Animator> anim;
};

class DumpsterController : public LiddedSite {
    HP_COMPONENT(DumpsterController)
public:
    /// The player drops a bag in (DisposeBodyBag); the lid opens and closes 2 s later.
    void DisposeBodyBag();
    void CloseDumpster();

    void OnEnable() override;
    void OnDisable() override;
};

class SewersController : public LiddedSite {
    HP_COMPONENT(SewersController)
public:
    /// The player pours a barrel in (DisposeAcidBarrel); the lid opens and closes 2 s later.
    void DisposeAcidBarrel();
    void CloseSewers();

    void OnEnable() override;
    void OnDisable() override;
};

/// The hole stays offered after its use until the player has stood up again, 4 s later, with the body
/// already gone: it takes one body per offer, so that a second press in that time buries nothing.
class GroundHoleController : public DisposalSite {
    HP_COMPONENT(GroundHoleController)
public:
    /// The player drops the body in (DisposeBody); once per offer.
    void DisposeBody();
    /// The activation channel: the looks, and a fresh offer takes a body again.
    void Offer(bool isActivated);

    /// Shows the "not available" look.
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool used = false; ///< a body went in since the hole was last offered
};

} // namespace hp
