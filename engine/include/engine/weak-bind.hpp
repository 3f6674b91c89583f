#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {

// weakBind(object, &Class::member, bound...) is a callable for a timer, listener or clean-up handler
// that must not keep `object` alive. `object` is a shared_ptr, a weak_ptr, or a pointer to an object
// already owned by a shared_ptr (`this` of an enable_shared_from_this class); the callable holds only
// a weak_ptr.
//
// Each call locks the weak_ptr. While the object lives it calls
// object->member(bound..., callArgs...), the bound values (copied into the callable) first and then
// the call's own arguments, and returns the member's result. Once the object is destroyed a call does
// nothing and returns a value-initialised result: nothing, false, 0. An object that is removed from
// the stage but still alive is called like any other; a caller that must skip removed objects checks
// isRemoved() itself.
//
// The callable takes exactly the arguments the member can be called with after the bound values, so
// it converts only to std::function types of that shape (it picks the right overload of a function
// taking several callback shapes).
template <typename Object, typename Member, typename... Bound> class WeakBound {
public:
    WeakBound(std::weak_ptr<Object> object, Member member, Bound... bound)
        : m_object(std::move(object)), m_member(member), m_bound(std::move(bound)...) {}

    template <typename... CallArgs>
    requires std::invocable<Member, Object&, const Bound&..., CallArgs...>
    auto operator()(CallArgs&&... args) const {
        using Result = std::invoke_result_t<Member, Object&, const Bound&..., CallArgs...>;
        auto object = m_object.lock();
        if (!object) return Result();
        return std::apply(
            [&](const auto&... bound) -> Result {
                return std::invoke(m_member, *object, bound..., std::forward<CallArgs>(args)...);
            },
            m_bound);
    }

private:
    std::weak_ptr<Object> m_object;
    Member m_member;
    std::tuple<Bound...> m_bound;
};

template <typename Object, typename Member, typename... Bound>
requires std::is_member_function_pointer_v<Member>
auto weakBind(std::weak_ptr<Object> object, Member member, Bound&&... bound) {
    return WeakBound<Object, Member, std::decay_t<Bound>...>(std::move(object), member,
                                                             std::forward<Bound>(bound)...);
}

template <typename Object, typename Member, typename... Bound>
requires std::is_member_function_pointer_v<Member>
auto weakBind(const std::shared_ptr<Object>& object, Member member, Bound&&... bound) {
    return weakBind(std::weak_ptr<Object>(object), member, std::forward<Bound>(bound)...);
}

// `object` must already be owned by a shared_ptr; the callable shares that ownership's control block.
template <typename Object, typename Member, typename... Bound>
requires std::is_member_function_pointer_v<Member>
auto weakBind(Object* object, Member member, Bound&&... bound) {
    return weakBind(std::shared_ptr<Object>(object->shared_from_this(), object), member,
                    std::forward<Bound>(bound)...);
}

} // namespace engine
