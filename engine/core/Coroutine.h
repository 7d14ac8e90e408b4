#pragma once

// The coroutine library types under one name. Standard libraries that predate C++20's
// <coroutine> (the browser build's libc++) still carry them in <experimental/coroutine>,
// which the same compiler accepts for co_await and co_return.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
