/*
 * Delivers a raised event to listeners bound in data and then to listeners added by code. Code
 * listeners are held either as a std::function or as an owner plus the raw bytes of a method
 * pointer, which lets a member listener be found again without its id. While a raise is running,
 * changes to the code listeners go into pending lists, and the outermost raise applies them when
 * it ends. This keeps the list being iterated fixed, even when listeners raise the same event
 * again.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/value.h"

namespace engine {

struct MethodInfo;

// A listener bound in a data file: a method of a target component by name, called with either a
// constant argument or the event's own.
struct PersistentCall {
    Ref<Component> target;
    const MethodInfo* method = nullptr;
    Value argument;
    bool useEventArgument = false;
};

namespace detail {
void CallPersistent(const PersistentCall& call, const Value* eventArgument);
// The order of the tests matters: bool is also an integral type, so it must be matched first to
// stay a bool. Integers become int32_t and floating-point values become float; a type that matches
// no case gives a default Value.
template <class A>
Value ToValue(const A& a) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) return Value(a);
    else if constexpr (std::is_integral_v<D>) return Value(static_cast<int32_t>(a));
    else if constexpr (std::is_floating_point_v<D>) return Value(static_cast<float>(a));
    else if constexpr (std::is_convertible_v<D, std::string>) return Value(std::string(a));
    else if constexpr (std::is_convertible_v<D, Component*>) return Value(Ref<Component>(a));
    else if constexpr (std::is_convertible_v<D, SceneObject*>) return Value(Ref<SceneObject>(a));
    else return Value();
}
}  // namespace detail

using ListenerId = uint64_t;

// Multicast event. Raising iterates a snapshot: listeners added or removed during a raise take
// effect from the next raise. Persistent listeners run first, then code listeners in the order
// they were added; a listener whose owner component is gone is skipped.
template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) = default;
    Event& operator=(Event&&) = default;

    // The key stays empty and matches nothing, so removing this listener on its own takes the
    // returned id.
    ListenerId AddListener(Fn fn) { return Add(Listener{0, {}, false, {}, std::move(fn), nullptr}); }
    // Skipped once the owner is destroyed.
    ListenerId AddListener(Component* owner, Fn fn) {
        // The true is hasOwner. It separates a listener whose owner has gone, which is skipped,
        // from one that never had an owner, which runs.
        return Add(Listener{0, Ref<Component>(owner), true, {}, std::move(fn), nullptr});
    }
    // Called through a plain function pointer rather than a capturing std::function, so adding
    // and removing member listeners (objects coming in and out of range) never allocates.
    template <class C>
    ListenerId AddListener(C* owner, void (C::*method)(Args...)) {
        Listener l{0, Ref<Component>(owner), true, Key(owner, method), {}, &CallMember<C>};
        return Add(std::move(l));
    }
    template <class C>
    void RemoveListener(C* owner, void (C::*method)(Args...)) {
        // The key is rebuilt from the same owner and method, so the owner pointer must have the
        // same static type as when the listener was added; with multiple inheritance a base
        // pointer can hold a different address.
        const MemberKey key = Key(owner, method);
        for (const auto& l : listeners)
            if (l.key == key) return RemoveListener(l.id);
        // A listener added during the current raise is still in the pending list.
        for (const auto& l : pendingAdds)
            if (l.key == key) return RemoveListener(l.id);
    }
    // Moves a code listener ahead of the others (it still runs after persistent listeners).
    template <class C>
    void MoveToFront(C* owner, void (C::*method)(Args...)) {
        // Reordering would shift entries under the index of the running raise, so the request is
        // dropped, not postponed.
        if (raising > 0) return;
        const MemberKey key = Key(owner, method);
        for (size_t i = 0; i < listeners.size(); ++i)
            if (listeners[i].key == key) {
                Listener l = std::move(listeners[i]);
                // Erasing and reinserting keeps the others in order: moving C in A, B, C gives C,
                // A, B.
                listeners.erase(listeners.begin() + static_cast<ptrdiff_t>(i));
                listeners.insert(listeners.begin(), std::move(l));
                return;
            }
    }
    void RemoveListener(ListenerId id) {
        if (raising > 0) {
            // The id may belong to a waiting listener or a live one. A waiting one is dropped now;
            // a live one stays in place until the raise ends, so it can still be called in this
            // raise.
            std::erase_if(pendingAdds, [id](const Listener& l) { return l.id == id; });
            pendingRemovals.push_back(id);
            return;
        }
        std::erase_if(listeners, [id](const Listener& l) { return l.id == id; });
    }
    // Removes the code listeners; persistent ones stay.
    void RemoveAllListeners() {
        if (raising > 0) {
            // Drops what was waiting so far. Listeners added later in the same raise survive,
            // because ApplyPending clears before it appends.
            pendingAdds.clear();
            pendingClear = true;
            return;
        }
        listeners.clear();
    }
    void AddPersistentListener(PersistentCall call) { persistent.push_back(std::move(call)); }
    const std::vector<PersistentCall>& PersistentListeners() const { return persistent; }
    // During a raise this includes waiting additions, and live listeners marked for removal count
    // until the raise ends.
    size_t ListenerCount() const { return listeners.size() + pendingAdds.size(); }

    void Invoke(Args... args) {
        // A counter and not a flag, because a listener may raise the same event again; the inner
        // raise must not apply changes while the outer one is iterating.
        ++raising;
        // Additions to the persistent list are not deferred, so the count taken here keeps new
        // entries out of this raise.
        const size_t persistentCount = persistent.size();
        for (size_t i = 0; i < persistentCount; ++i) {
            // A persistent method takes a single Value, so the event's argument can be forwarded
            // only when there is exactly one. Otherwise the null makes CallPersistent use the
            // constant.
            if constexpr (sizeof...(Args) == 1) {
                const Value v = detail::ToValue(args...);
                detail::CallPersistent(persistent[i], &v);
            } else {
                detail::CallPersistent(persistent[i], nullptr);
            }
        }
        const size_t count = listeners.size();
        for (size_t i = 0; i < count; ++i) {
            const Listener& l = listeners[i];
            if (l.hasOwner) {
                // Checked just before the call, so an owner destroyed by an earlier listener in
                // this raise is skipped too.
                Component* owner = l.owner.Get();
                if (!owner || owner->IsDestroyed()) continue;
            }
            if (l.member) l.member(l.key, args...);
            else l.fn(args...);
        }
        if (--raising == 0) ApplyPending();
    }

private:
    // Identifies a member listener by its owner's address and the method pointer's bytes. A null
    // owner equals nothing, not even itself, which keeps listeners without a key out of the
    // searches.
    struct MemberKey {
        const void* owner = nullptr;
        // Zero-filled so that the bytes beyond a shorter method pointer compare equal.
        unsigned char bytes[2 * sizeof(void*)] = {};
        bool operator==(const MemberKey& o) const {
            return owner && owner == o.owner && std::memcmp(bytes, o.bytes, sizeof bytes) == 0;
        }
    };
    struct Listener {
        ListenerId id;
        Ref<Component> owner;
        bool hasOwner;
        MemberKey key;
        // Either this or member is set; Invoke tests member first.
        Fn fn;
        void (*member)(const MemberKey&, Args...) = nullptr;
    };
    // Undoes Key: the bytes are copied back into a method pointer of C. This is valid only with
    // the C that Key was given, which AddListener ensures by using one C for both.
    template <class C>
    static void CallMember(const MemberKey& key, Args... args) {
        void (C::*method)(Args...);
        std::memcpy(&method, key.bytes, sizeof method);
        (static_cast<C*>(const_cast<void*>(key.owner))->*method)(args...);
    }
    template <class C, class M>
    static MemberKey Key(C* owner, M method) {
        // Stops the build where a method pointer is larger than two plain pointers, since the copy
        // would overrun the array.
        static_assert(sizeof(M) <= sizeof(MemberKey::bytes));
        MemberKey k;
        k.owner = owner;
        std::memcpy(k.bytes, &method, sizeof(M));
        return k;
    }
    ListenerId Add(Listener l) {
        // Incremented before use, so the first id is 1 and 0 is never handed out until the counter
        // wraps.
        l.id = ++lastId;
        const ListenerId id = l.id;
        if (raising > 0) pendingAdds.push_back(std::move(l));
        else listeners.push_back(std::move(l));
        return id;
    }
    // Clear, then remove, then append. With A live, a raise that calls RemoveAllListeners and then
    // adds B ends with just B; appending first would lose B as well.
    void ApplyPending() {
        if (pendingClear) {
            listeners.clear();
            pendingClear = false;
        }
        for (ListenerId id : pendingRemovals)
            std::erase_if(listeners, [id](const Listener& l) { return l.id == id; });
        pendingRemovals.clear();
        for (auto& l : pendingAdds) listeners.push_back(std::move(l));
        pendingAdds.clear();
    }

    std::vector<PersistentCall> persistent;
    std::vector<Listener> listeners;
    std::vector<Listener> pendingAdds;
    std::vector<ListenerId> pendingRemovals;
    ListenerId lastId = 0;
    int raising = 0;
    bool pendingClear = false;
};

}  // namespace engine
