#pragma once
// Runs GLib's asynchronous calls to completion on a private main context, never for longer
// than a budget shared by every call made through one loop. D-Bus calls to a desktop service
// can otherwise wait for a reply, or for a prompt nobody answers, without end; here a call
// past the budget is cancelled and reported as failed.
//
// Start a call with on_ready and an AsyncReply as its callback and user data, then wait().
// The loop's context is the thread-default one while the loop lives, so that the callbacks
// of the calls started meanwhile run inside wait().

#include <gio/gio.h>  // the types only: the calls go through libsecret_symbols

#include <chrono>

namespace mb {

struct AsyncReply {
    AsyncReply() = default;
    ~AsyncReply();
    AsyncReply(const AsyncReply&) = delete;
    AsyncReply& operator=(const AsyncReply&) = delete;

    GAsyncResult* result = nullptr;  // owned once the call has answered
};

class BoundedMainLoop {
  public:
    explicit BoundedMainLoop(std::chrono::milliseconds budget);
    ~BoundedMainLoop();
    BoundedMainLoop(const BoundedMainLoop&) = delete;
    BoundedMainLoop& operator=(const BoundedMainLoop&) = delete;

    GCancellable* cancellable() const { return cancellable_; }
    // Milliseconds left of the budget, at least 1, for calls that take a timeout of their own.
    int remaining_ms() const;
    static void on_ready(GObject* source, GAsyncResult* result, gpointer reply);

    // The call's result for its _finish function, or nullptr when the budget ran out first
    // (the call is then cancelled, and so is every later one on this loop).
    GAsyncResult* wait(AsyncReply& reply);

  private:
    bool iterate_until_answered(const AsyncReply& reply, gint64 until);

    GMainContext* context_;
    GCancellable* cancellable_;
    gint64 deadline_;         // monotonic microseconds
    bool abandoned_ = false;  // a call never answered; its callback must never run
};

}  // namespace mb
