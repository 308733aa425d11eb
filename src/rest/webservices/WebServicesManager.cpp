/*
 * Takes web-service requests from a queue in the order they were added, at most one per frame, and
 * hands each known action to its own coroutine. That coroutine sends the request, waits for the
 * answer and passes it to Handle, which picks the callback by status. Requests may be added
 * earlier, but none is taken until StartManager has started the loop.
 */
#include "rest/webservices/WebServicesManager.h"

#include "engine/core/Log.h"
#include "engine/net/BufferResponseHandler.h"

#include <exception>
#include <memory>
#include <vector>

namespace Vextan::WebServices {

namespace {

std::string Describe(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

// A callback's own failure must neither stop the queue nor become a second answer.
template <typename F, typename... A> void Call(const F& callback, A&&... args) {
    // An empty std::function would throw when called; an outcome nobody asked for is skipped
    // instead.
    if (!callback) return;
    try {
        callback(std::forward<A>(args)...);
    } catch (...) {
        Engine::Log::Error("A web-services callback failed: {0}", Describe(std::current_exception()));
    }
}

std::shared_ptr<Engine::HttpRequest> Prepared(std::shared_ptr<Engine::HttpRequest> request) {
    request->SetResponseHandler(std::make_shared<Engine::BufferResponseHandler>());
    return request;
}

} // namespace

WebServicesManager* WebServicesManager::StartManager() {
    // A repeated call must not start a second loop, or two would take from the same queue.
    if (!m_Loop) m_Loop = StartCoroutine(Run());
    return this;
}

void WebServicesManager::AddWebRequestToQueue(WebRequest request) {
    m_webRequestsQueueu.push_back(std::move(request));
}

Engine::Task WebServicesManager::Run() {
    while (true) {
        co_await Engine::NextFrame{};
        if (m_callInProgress || m_webRequestsQueueu.empty()) continue;
        // Moved out before the pop destroys the element. The coroutines take the request by value,
        // so its callbacks live on through their waits.
        WebRequest request = std::move(m_webRequestsQueueu.front());
        m_webRequestsQueueu.pop_front();
        switch (request.httpAction) {
        case HttpAction::Get:
            StartCoroutine(getText(std::move(request)));
            break;
        case HttpAction::Post:
            StartCoroutine(postForm(std::move(request)));
            break;
        default:
            // Not sent, but still answered, so its caller is not left waiting.
            Call(request.onError, std::int64_t{0},
                 "Unknown HTTP action " + std::to_string(static_cast<int>(request.httpAction)));
            break;
        }
    }
}

Engine::Task WebServicesManager::getText(WebRequest request) {
    // Run takes no request while this is set. An exception from a callback stops inside Call, so
    // the flag is still cleared after Handle.
    m_callInProgress = true;
    auto http = Prepared(Engine::HttpRequest::Get(request.url));
    http->Send();
    co_await Engine::Until([&http] { return http->IsDone(); });
    Handle(request, *http);
    m_callInProgress = false;
    http->Dispose();
}

Engine::Task WebServicesManager::postForm(WebRequest request) {
    Engine::HttpRequest::Fields fields;
    // A request without data is posted with an empty form.
    if (request.data)
        for (const auto& [name, value] : *request.data)
            fields.emplace_back(name, value);
    auto http = Prepared(Engine::HttpRequest::PostForm(request.url, fields));
    http->Send();
    co_await Engine::Until([&http] { return http->IsDone(); });
    Handle(request, *http);
    http->Dispose();
}

void WebServicesManager::Handle(const WebRequest& request, const Engine::HttpRequest& response) {
    const std::string body = response.responseHandler() ? response.responseHandler()->text() : std::string{};
    const std::int64_t status = response.responseCode();
    // Without a usable answer there is no body to rely on, so onError gets the transport's error
    // text. A 404 that did arrive goes to onError with 404 and its body.
    if (response.IsNetworkError() || status == 0)
        Call(request.onError, status, response.error());
    else if (status == 200)
        Call(request.onSuccess, body);
    else if (status == 401)
        Call(request.onUnauthorized, body);
    else
        Call(request.onError, status, body);
}

} // namespace Vextan::WebServices
