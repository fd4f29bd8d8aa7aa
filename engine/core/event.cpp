/*
 * Runs one data-bound listener, doing nothing if its target is gone or being destroyed or it has
 * no method. The constant argument is used unless the event's own is both requested and supplied.
 */
#include "engine/core/event.h"

#include "engine/core/runtime_type.h"

namespace engine::detail {

void CallPersistent(const PersistentCall& call, const Value* eventArgument) {
    Component* target = call.target.Get();
    if (!target || target->IsDestroyed() || !call.method) return;
    if (call.useEventArgument && eventArgument) call.method->call(*target, *eventArgument);
    else call.method->call(*target, call.argument);
}

}  // namespace engine::detail
