#include "game/rewards/ad_manager.h"

namespace game {

eng::Slot<AdManager> AdManager::instance;

}  // namespace game
