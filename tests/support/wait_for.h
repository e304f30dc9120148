#pragma once

// Runs a coroutine to its end in a nested event loop and hands back its result or rethrows
// its exception. (QCoro::waitFor never returns when the awaited task throws.)

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

namespace tavrine::test {

namespace detail {

template <typename T>
QCoro::Task<> runToEnd(QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *error, bool *done,
                       QEventLoop *loop)
{
    try {
        *result = co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<> runToEnd(QCoro::Task<> task, std::optional<bool> *result, std::exception_ptr *error, bool *done,
                              QEventLoop *loop)
{
    try {
        co_await std::move(task);
        *result = true;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

} // namespace detail

template <typename T>
T waitFor(QCoro::Task<T> task)
{
    QEventLoop loop;
    using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Slot> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::runToEnd(std::move(task), &result, &error, &done, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace tavrine::test
