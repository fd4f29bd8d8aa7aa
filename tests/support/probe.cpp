/*
 * Makes the test components known to the engine's type registry, so that data can name them and
 * set their fields.
 */
#include "tests/support/probe.h"

#include "engine/reflect/type_registry.h"

namespace testsupport {

void Probe::Describe(engine::TypeBuilder<Probe>& type) {
    type.Field("label", &Probe::label)
        .Field("counter", &Probe::counter)
        .Field("amount", &Probe::amount)
        .Field("other", &Probe::other)
        .Field("target", &Probe::target)
        .Field("logUpdates", &Probe::logUpdates)
        .Event("OnPinged", &Probe::OnPinged)
        .Event("OnTouched", &Probe::OnTouched)
        .Method("Ping", &Probe::Ping)
        .Method("Add", &Probe::Add)
        .Method("Say", &Probe::Say);
}

void EarlyProbe::Describe(engine::TypeBuilder<EarlyProbe>& type) {
    // Takes over Probe's description and changes just the order.
    type.Base<Probe>().ExecutionOrder(-10);
}

void RegisterSupportTypes(engine::TypeRegistry& registry) {
    registry.Register<Probe>("Probe");
    registry.Register<EarlyProbe>("EarlyProbe");
    // Has no Describe of its own; tests assign its hooks in code.
    registry.Register<Scripted>("Scripted");
}

}  // namespace testsupport
