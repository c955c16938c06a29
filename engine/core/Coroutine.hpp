#pragma once
// The coroutine names routines use, from <coroutine> where the standard library has it. The browser
// toolchain's libc++ only has <experimental/coroutine>; its compiler accepts those types for C++20
// coroutines, so the few names used here are brought into std.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
