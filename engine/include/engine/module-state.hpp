#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace engine {

// State that belongs to a module of the game rather than to one of its objects (one switch for every
// scanner, say), kept by the current runtime. Each kind of state is one type: built value-initialised
// on its first use in a runtime, the same instance on every later use, and dropped with the runtime,
// so that nothing of one run reaches the next. It is dropped once the scenes, timers and transitions
// are gone and while the other facilities still stand.
class ModuleStates {
public:
    template <class State> State& get() {
        std::shared_ptr<void>& slot = m_states[std::type_index(typeid(State))];
        if (!slot) slot = std::make_shared<State>();
        return *static_cast<State*>(slot.get());
    }
    void clear() { m_states.clear(); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_states;
};

ModuleStates& moduleStates();

// The current runtime's instance of State.
template <class State> State& moduleState() {
    return moduleStates().get<State>();
}

} // namespace engine
