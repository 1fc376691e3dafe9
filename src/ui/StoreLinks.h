#pragma once
// The store and video links of the menus. The addresses are settings of the content; on a platform
// without a store the store address is empty and its buttons open nothing. Only web addresses are ever
// opened (Application::OpenURL refuses anything else).
//
// RateManager: the rating prompt's rate button opens the store page and marks the game as rated, for good.
// LinkManager: the menu's "rate us" and video-channel buttons; a button without an address is hidden.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/object/Ref.h"

#include <string>

namespace hp {

class RateManager : public Component {
    HP_COMPONENT(RateManager)
public:
    std::string GooglePlayLink; ///< the address of the game's store page; may be empty

    /// Opens the store page, sets gameRated and saves.
    void Rate();
};

class LinkManager : public Component {
    HP_COMPONENT(LinkManager)
public:
    std::string storePage;    ///< the game's store page; may be empty
    std::string videoChannel; ///< the maker's video channel; may be empty
    Ref<GameObject> rateUsButton;  ///< hidden while there is no store page
    Ref<GameObject> videosButton;  ///< hidden while there is no video channel

    void Rate_Us();
    void Youtube();
    /// A link that would open nothing is not offered.
    void Start() override;
};

} // namespace hp
