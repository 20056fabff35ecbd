#include "platform/vault/bounded_main_loop.hpp"

#include <algorithm>

#include "platform/vault/libsecret_symbols.hpp"

namespace mb {
namespace {

// How long a cancelled call gets to report back; GIO answers a cancel at once.
constexpr gint64 kCancelGraceUs = 500 * 1000;

// A loop is only made once the library has loaded.
const LibsecretSymbols& glib() {
    return *libsecret_symbols();
}

gboolean wake_only(gpointer) {
    return G_SOURCE_REMOVE;
}

}  // namespace

AsyncReply::~AsyncReply() {
    if (result) glib().g_object_unref(result);
}

BoundedMainLoop::BoundedMainLoop(std::chrono::milliseconds budget)
    : context_(glib().g_main_context_new()),
      cancellable_(glib().g_cancellable_new()),
      deadline_(glib().g_get_monotonic_time() +
                std::chrono::duration_cast<std::chrono::microseconds>(budget).count()) {
    glib().g_main_context_push_thread_default(context_);
}

BoundedMainLoop::~BoundedMainLoop() {
    // Let finished calls tidy up (closing proxies queues idle work), unless a call is still
    // out: its callback would find its reply gone.
    if (!abandoned_) {
        for (int i = 0; i < 100 && glib().g_main_context_iteration(context_, FALSE); ++i) {
        }
    }
    glib().g_main_context_pop_thread_default(context_);
    glib().g_object_unref(cancellable_);
    glib().g_main_context_unref(context_);
}

int BoundedMainLoop::remaining_ms() const {
    const gint64 left = (deadline_ - glib().g_get_monotonic_time()) / 1000;
    return static_cast<int>(std::clamp<gint64>(left, 1, G_MAXINT));
}

void BoundedMainLoop::on_ready(GObject*, GAsyncResult* result, gpointer reply) {
    static_cast<AsyncReply*>(reply)->result =
        static_cast<GAsyncResult*>((glib().g_object_ref)(result));
}

bool BoundedMainLoop::iterate_until_answered(const AsyncReply& reply, gint64 until) {
    while (!reply.result) {
        const gint64 now = glib().g_get_monotonic_time();
        if (now >= until) return false;
        // A wake-up at the limit, so that a call that never answers cannot hold the loop.
        GSource* timer = glib().g_timeout_source_new(static_cast<guint>((until - now) / 1000 + 1));
        glib().g_source_set_callback(timer, wake_only, nullptr, nullptr);
        glib().g_source_attach(timer, context_);
        glib().g_main_context_iteration(context_, TRUE);
        glib().g_source_destroy(timer);
        glib().g_source_unref(timer);
    }
    return true;
}

GAsyncResult* BoundedMainLoop::wait(AsyncReply& reply) {
    if (iterate_until_answered(reply, deadline_)) return reply.result;
    glib().g_cancellable_cancel(cancellable_);
    if (!iterate_until_answered(reply, glib().g_get_monotonic_time() + kCancelGraceUs)) {
        abandoned_ = true;
    }
    return nullptr;
}

}  // namespace mb
