/*
 * Carries a blocking call from a coroutine to a thread pool and its outcome back, through two
 * queued steps that each own the coroutine's handler in turn.
 */
#pragma once

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <type_traits>
#include <utility>

namespace quillory {

// co_await on_workers(pool, f): runs f() on the pool and resumes the awaiting coroutine on its
// own executor with f's result (or exception). Lighter than co_spawn: no coroutine frames.
template <class Function>
auto on_workers(boost::asio::thread_pool& pool, Function function) {
    using Result = std::invoke_result_t<Function&>;
    // With std::exception_ptr first in the signature, co_await throws a non-null error and
    // otherwise returns the Result.
    return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>,
                                       void(std::exception_ptr, Result)>(
        [&pool](auto handler, Function work) {
            boost::asio::post(
                pool, [handler = std::move(handler), work = std::move(work)]() mutable {
                    std::exception_ptr error;
                    // A Result is handed over even after a failure, so the type must be
                    // default-constructible and cannot be void.
                    Result result{};
                    try {
                        result = work();
                    } catch (...) {
                        // Caught here because an exception leaving a posted handler would escape
                        // into the pool's thread rather than reach the awaiting coroutine.
                        error = std::current_exception();
                    }
                    // Read before the handler is moved into the next lambda; afterwards it would
                    // be asked of a moved-from object.
                    const auto executor = boost::asio::get_associated_executor(handler);
                    boost::asio::dispatch(executor, [handler = std::move(handler), error,
                                                     result = std::move(result)]() mutable {
                        std::move(handler)(error, std::move(result));
                    });
                });
        },
        boost::asio::use_awaitable, std::move(function));
}

}  // namespace quillory
