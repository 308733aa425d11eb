/*
 * Translates the engine's reachability reading into the app's own status, asking afresh on each
 * call and storing nothing.
 */
#include "core/InternetConnectionManager.h"

#include "engine/device/NetworkReachability.h"

namespace Zentrel::Framework::Managers {

InternetConnectionManager::Status InternetConnectionManager::InternetConnectionState() {
    switch (Engine::NetworkReachability::Status()) {
    case Engine::Reachability::ReachableViaCarrierDataNetwork:
        return Status::Data;
    case Engine::Reachability::ReachableViaLocalAreaNetwork:
        return Status::Wifi;
    case Engine::Reachability::NotReachable:
        // Falls to the shared return below, which also answers a value that no case names.
        break;
    }
    return Status::N_A;
}

} // namespace Zentrel::Framework::Managers
