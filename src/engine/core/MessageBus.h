#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Engine {

// Publish/subscribe keyed by integer message ids. A message carries nothing or one value.
// Observers run synchronously in the posting call; observers added or removed during a post
// are safe (a removed observer is not called again, an added one waits for the next post).
class MessageBus {
public:
    using ObserverId = int;
    using Callback = std::function<void(const std::any&)>;

    ObserverId AddObserver(int messageId, std::function<void()> callback);
    template <typename T> ObserverId AddObserver(int messageId, std::function<void(const T&)> callback) {
        return AddRaw(messageId, [cb = std::move(callback)](const std::any& v) {
            if (const T* value = std::any_cast<T>(&v))
                cb(*value);
            else
                cb(T{});
        });
    }
    void RemoveObserver(int messageId, ObserverId id);
    void RemoveAll();

    void Post(int messageId);
    template <typename T> void Post(int messageId, T value) {
        PostAny(messageId, std::any(std::move(value)));
    }
    void PostAny(int messageId, const std::any& value);

    std::size_t ObserverCount(int messageId) const;

    // The bus of the running engine.
    static MessageBus& Instance();

private:
    struct Observer {
        ObserverId id;
        std::shared_ptr<Callback> callback;
        std::shared_ptr<bool> live;
    };
    ObserverId AddRaw(int messageId, Callback callback);

    std::map<int, std::vector<Observer>> m_Observers;
    ObserverId m_NextId = 1;
};

} // namespace Engine
