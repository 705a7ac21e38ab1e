#pragma once

#include <QObject>
#include <concepts>
#include <exception>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

// Shows why a command failed where the window shows its messages: the status bar of the main
// window that `owner` (a widget, or an object with one among its parents) belongs to, or a message
// box for a window without one.
void ReportFailure(QObject* owner, const std::exception& failure);

// A slot that runs f and reports what it throws instead of letting it unwind into Qt: the command
// fails, the program goes on. Connect actions, menu items and buttons through it.
template <class F>
class ReportedCall {
public:
    ReportedCall(QObject* owner, F f) : owner_(owner), f_(std::move(f)) {}

    template <class... Args>
    requires std::invocable<F&, Args...>
    void operator()(Args&&... args) const {
        try {
            std::invoke(f_, std::forward<Args>(args)...);
        } catch (const std::exception& failure) {  // std::bad_alloc among them
            ReportFailure(owner_, failure);
        }
    }

private:
    QObject* owner_;
    mutable F f_;
};

template <class F>
ReportedCall<std::decay_t<F>> Reported(QObject* owner, F&& f) {
    return {owner, std::forward<F>(f)};
}

// The same for a member function of object, which reports to itself.
template <class Object, class Method>
requires std::derived_from<Object, QObject> && std::is_member_function_pointer_v<Method>
auto Reported(Object* object, Method method) {
    return Reported(static_cast<QObject*>(object),
                    [object, method](auto&&... args) -> decltype(std::invoke(
                                                         method, object,
                                                         std::forward<decltype(args)>(args)...)) {
                        return std::invoke(method, object, std::forward<decltype(args)>(args)...);
                    });
}
