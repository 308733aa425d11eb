#pragma once

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/core/TaskHandle.h"
#include "engine/net/HttpRequest.h"
#include "rest/webservices/WebRequest.h"

#include <deque>

namespace Vextan::WebServices {

// The web services' own queue: one GET at a time, at most one new request started per frame.
// A POST does not hold the queue back, so the next request may start while it runs.
class WebServicesManager : public Engine::Component {
public:
    std::deque<WebRequest> m_webRequestsQueueu;
    bool m_callInProgress = false;

    // Starts the queue's task on this component and returns the manager.
    WebServicesManager* StartManager();
    // The queue stops with its component; there is nothing to stop by hand.
    void StopManager() {}
    void AddWebRequestToQueue(WebRequest request);

private:
    Engine::Task Run();
    Engine::Task getText(WebRequest request);
    Engine::Task postForm(WebRequest request);
    void Handle(const WebRequest& request, const Engine::HttpRequest& response);

    Engine::TaskHandle m_Loop;
};

} // namespace Vextan::WebServices
