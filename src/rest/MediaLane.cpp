#include "rest/MediaLane.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/BufferResponseHandler.h"
#include "rest/WebRequestBuilder.h"

#include <algorithm>
#include <cmath>

namespace Vextan::Rest {

void MediaLane::Get(const std::string& url, Engine::HttpRequest::Fields headers, Done done, Failed failed) {
    m_Waiting.push_back({url, std::move(headers), std::move(done), std::move(failed), 0, 0, nullptr});
}

void MediaLane::Start(Item& item) {
    if (item.attempt == 0) Engine::Log::Info("Making call to: {0}", item.url);
    item.request = std::make_shared<Engine::HttpRequest>(item.url, "GET");
    for (const auto& [name, value] : item.headers)
        item.request->SetRequestHeader(name, value);
    item.request->SetKind(Engine::HttpRequest::Kind::Media);
    item.request->SetMaxResponseBytes(WebRequestBuilder::MaxPictureBytes);
    item.request->SetResponseHandler(std::make_shared<Engine::BufferResponseHandler>());
    item.request->Send();
}

bool MediaLane::Settle(Item& item) {
    const long status = item.request->responseCode();
    if (status == 200 || status == 304) {
        Answer answer{status, item.request->responseHandler()->data(), item.request->responseHeaders()};
        item.request.reset();
        if (item.done) item.done(std::move(answer));
        return true;
    }
    const std::string why =
        item.request->error().empty() ? "status " + std::to_string(status) : item.request->error();
    item.request.reset();
    // No answer at all, or the server failing: worth another try later. Anything else
    // (404, a refusal) would say the same again.
    const bool passing = status == 0 || status >= 500;
    if (passing && ++item.attempt < Attempts) {
        item.due = Engine::Time::unscaledTime() + FirstRetryDelay * std::pow(2.0, item.attempt - 1);
        Engine::Log::Info("{0} failed ({1}); trying again in {2} s", item.url, why,
                          FirstRetryDelay * std::pow(2.0, item.attempt - 1));
        return false;
    }
    if (item.failed) item.failed(why);
    return true;
}

Engine::Task MediaLane::Run() {
    while (true) {
        co_await Engine::NextFrame{};
        // Answers first, so that a slot freed in this frame's pump takes its next picture in this
        // same frame: a transfer then costs one frame, not two. Answers may queue more work;
        // they are given after the running list is settled.
        std::vector<Item> finished;
        for (auto it = m_Running.begin(); it != m_Running.end();) {
            if (!it->request->IsDone()) {
                ++it;
                continue;
            }
            finished.push_back(std::move(*it));
            it = m_Running.erase(it);
        }
        for (auto& item : finished)
            if (!Settle(item)) m_Waiting.push_back(std::move(item));
        const double now = Engine::Time::unscaledTime();
        for (auto it = m_Waiting.begin(); it != m_Waiting.end() && m_Running.size() < Transfers;) {
            if (it->due > now) {
                ++it;
                continue;
            }
            m_Running.push_back(std::move(*it));
            it = m_Waiting.erase(it);
            Start(m_Running.back());
        }
    }
}

} // namespace Vextan::Rest
