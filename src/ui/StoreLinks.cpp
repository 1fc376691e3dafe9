/*
 * Opens the configured addresses for menu buttons through one helper that ignores an empty
 * address. RateManager also marks the game as rated and saves, while LinkManager decides once, in
 * Start, which of its buttons are shown.
 */
#include "ui/StoreLinks.h"

#include "persistence/GameData.h"
#include "platform/app/Application.h"

namespace hp {
namespace {

void Open(const std::string& address) {
    if (!address.empty()) Application::OpenURL(address);
}

} // namespace

HP_REGISTER(RateManager) {
    type.Field("GooglePlayLink", &RateManager::GooglePlayLink);
    type.Method("Rate", &RateManager::Rate);
}

void RateManager::Rate() {
    Open(GooglePlayLink);
    // Set before SaveData, so that this very save carries it.
    GameData::gameRated = true;
    GameData::SaveData();
}

HP_REGISTER(LinkManager) {
    type.Field("storePage", &LinkManager::storePage);
    type.Field("videoChannel", &LinkManager::videoChannel);
    type.Field("rateUsButton", &LinkManager::rateUsButton);
    type.Field("videosButton", &LinkManager::videosButton);
    type.Method("Rate_Us", &LinkManager::Rate_Us);
    type.Method("Youtube", &LinkManager::Youtube);
}

void LinkManager::Start() {
    // Decided once: an address filled in later does not bring its button back.
    if (rateUsButton) rateUsButton->SetActive(!storePage.empty());
    if (videosButton) videosButton->SetActive(!videoChannel.empty());
}

void LinkManager::Rate_Us() { Open(storePage); }

void LinkManager::Youtube() { Open(videoChannel); }

} // namespace hp
