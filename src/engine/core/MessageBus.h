#pragma once

#include "engine/core/Subscription.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace Engine {

// A message id declared with what the message carries (`void`: nothing):
//
//     static constexpr Engine::MessageId<std::string> ChangeScene{10};
//
// The bus takes only ids, never bare numbers, so posting or observing with a payload of another
// type does not compile.
template <typename Payload = void> struct MessageId {
    int value;
    constexpr bool operator==(const MessageId&) const = default;
};

// Publish/subscribe keyed by message ids. Observers run synchronously in the posting call;
// observers added or removed during a post are safe (a removed observer is not called again,
// an added one waits for the next post).
class MessageBus {
public:
    using ObserverId = int;

    MessageBus() = default;
    MessageBus(const MessageBus&) = delete;
    MessageBus& operator=(const MessageBus&) = delete;

    // Observing for as long as the returned subscription lives (hold it in the component).
    template <typename T> Subscription Subscribe(MessageId<T> id, std::function<void(const T&)> callback) {
        static_assert(!std::is_void_v<T>,
                      "this message carries nothing: observe it with a callback of no argument");
        return Scoped(id.value, AddRaw(id.value, [cb = std::move(callback)](const std::any& v) {
                          cb(*std::any_cast<T>(&v));
                      }));
    }
    // Any message may be observed without reading what it carries.
    template <typename T> Subscription Subscribe(MessageId<T> id, std::function<void()> callback) {
        return Scoped(id.value, AddRaw(id.value, [cb = std::move(callback)](const std::any&) { cb(); }));
    }

    void RemoveAll();

    void Post(MessageId<void> id) { PostAny(id.value, std::any{}); }
    // A flag takes only a bool: a pointer or a number would turn into one without a word.
    template <typename T, typename V>
    requires(!std::is_void_v<T> && std::is_convertible_v<V&&, T> &&
             (!std::is_same_v<T, bool> ||
              std::is_same_v<std::remove_cvref_t<V>, bool>)) void Post(MessageId<T> id, V&& value) {
        PostAny(id.value, std::any(T(std::forward<V>(value))));
    }

    template <typename T> std::size_t ObserverCount(MessageId<T> id) const { return CountRaw(id.value); }

    // The bus of the running engine.
    static MessageBus& Instance();

private:
    using Callback = std::function<void(const std::any&)>;
    struct Observer {
        ObserverId id;
        std::shared_ptr<Callback> callback;
        std::shared_ptr<bool> live;
    };
    struct State {
        std::map<int, std::vector<Observer>> observers;
        ObserverId nextId = 1;
    };

    ObserverId AddRaw(int messageId, Callback callback);
    void RemoveRaw(int messageId, ObserverId id);
    std::size_t CountRaw(int messageId) const;
    void PostAny(int messageId, const std::any& value);
    Subscription Scoped(int messageId, ObserverId id);

    // Shared with the subscriptions, which may outlive the bus.
    std::shared_ptr<State> m_State = std::make_shared<State>();
};

} // namespace Engine
