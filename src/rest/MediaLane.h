#pragma once

#include "engine/core/Task.h"
#include "engine/net/HttpRequest.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Vextan::Rest {

// Pictures fetched beside the call queue: a few transfers at once on kept-alive connections, so
// a catalogue of thousands of marker pictures does not wait one frame per picture behind the
// backend calls. A transfer that meets no server, or a server error, is tried again after a
// delay that doubles each time, so that one outage does not take every try.
class MediaLane {
public:
    struct Answer {
        long status = 0; // 200, or 304 to a conditional request
        std::vector<std::uint8_t> body;
        std::map<std::string, std::string> headers;
    };
    using Done = std::function<void(Answer)>;
    using Failed = std::function<void(const std::string& why)>;

    static constexpr int Transfers = 8;
    static constexpr int Attempts = 4;
    static constexpr double FirstRetryDelay = 1.0; // seconds of engine time, then 2, 4, ...

    // Answers exactly once, later, on the main thread (unless the lane is gone first).
    void Get(const std::string& url, Engine::HttpRequest::Fields headers, Done done, Failed failed);
    // The lane's work; started on the component that hosts it, it ends with that component.
    Engine::Task Run();

    std::size_t queued() const { return m_Waiting.size() + m_Running.size(); }

private:
    struct Item {
        std::string url;
        Engine::HttpRequest::Fields headers;
        Done done;
        Failed failed;
        int attempt = 0;
        double due = 0;
        Engine::HttpRequestPtr request;
    };
    void Start(Item& item);
    // True when the item is finished (answered), false when it goes back to wait.
    bool Settle(Item& item);

    std::deque<Item> m_Waiting;
    std::vector<Item> m_Running;
};

} // namespace Vextan::Rest
