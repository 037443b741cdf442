/*
 * Gives the advertising slot its storage, a separate one in each thread.
 */
#include "game/rewards/ad_manager.h"

namespace game {

thread_local eng::Slot<AdManager> AdManager::instance;

}  // namespace game
