#pragma once
// A scripted stand-in for the Quillory service on 127.0.0.1: each route answers what the test
// says (the last answer of a route repeats), every request is recorded, and a route can be
// held so that a test looks at the game while that request is still in flight. Requests
// through the query-route entry ("/index.php?route=...") are recorded under their route and
// answered by a script of their own.
// The game harness is started against it with a bounded wait for the channel to go idle.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_harness.hpp"

namespace marbleton::testing {

struct QlAnswer {
    int status = 200;
    std::string body = R"({"ok":true})";
    std::string content_type = "application/json";
    // When set, the body is sent without a length, in chunks, and goes on with this many bytes
    // of filler after it (or until the client hangs up).
    std::size_t endless_filler_bytes = 0;
};

inline QlAnswer html_answer(int status) {
    return {status, "<!doctype html><html><body>Not here</body></html>", "text/html"};
}

struct QlSeenRequest {
    std::string method;
    std::string route;  // "/health", also when it came through index.php
    bool query_route = false;
    std::string target;  // path and query as sent
    httplib::Headers headers;
    std::string body;
};

class QlScriptedServer {
  public:
    static constexpr const char* kApiPath = "/quillory/api/v1";

    QlScriptedServer() {
        const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            serve(req, res);
        };
        server_.Get(".*", handle);
        server_.Post(".*", handle);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop() before the loop runs would be missed, and the loop would never end.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~QlScriptedServer() {
        release();
        server_.stop();
        thread_.join();
    }
    QlScriptedServer(const QlScriptedServer&) = delete;
    QlScriptedServer& operator=(const QlScriptedServer&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + kApiPath; }

    // Answers for a clean route, one per request; the last one repeats.
    void script(const std::string& route, std::vector<QlAnswer> answers) {
        set_script(route, std::move(answers));
    }
    // Answers for the same route reached through index.php.
    void script_query_route(const std::string& route, std::vector<QlAnswer> answers) {
        set_script(kQueryKey + route, std::move(answers));
    }
    // From now on requests to this route (either form) wait: release_one() lets one
    // through, release() all.
    void hold(const std::string& route) {
        std::lock_guard lock(mutex_);
        held_ = route;
        passes_ = 0;
    }
    void release_one() {
        {
            std::lock_guard lock(mutex_);
            ++passes_;
        }
        released_.notify_all();
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_.clear();
        }
        released_.notify_all();
    }
    std::vector<QlSeenRequest> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    static constexpr const char* kQueryKey = "index.php:";

    void set_script(const std::string& key, std::vector<QlAnswer> answers) {
        std::lock_guard lock(mutex_);
        scripts_[key] = std::deque<QlAnswer>(answers.begin(), answers.end());
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        QlSeenRequest request{req.method, req.path, false, req.target, req.headers, req.body};
        const std::string entry = std::string(kApiPath) + "/index.php";
        if (req.path == entry) {
            request.route = req.get_param_value("route");
            request.query_route = true;
        } else if (req.path.starts_with(kApiPath)) {
            request.route = req.path.substr(std::string(kApiPath).size());
        }
        QlAnswer answer{404, R"({"error":"Unknown route"})", "application/json"};
        {
            std::unique_lock lock(mutex_);
            seen_.push_back(request);
            released_.wait(lock, [&] { return held_ != request.route || passes_ > 0; });
            if (held_ == request.route) --passes_;
            auto script =
                scripts_.find(request.query_route ? kQueryKey + request.route : request.route);
            if (script != scripts_.end() && !script->second.empty()) {
                answer = script->second.front();
                if (script->second.size() > 1) script->second.pop_front();
            }
        }
        res.status = answer.status;
        if (answer.endless_filler_bytes == 0) {
            res.set_content(answer.body, answer.content_type);
            return;
        }
        const std::size_t total = answer.body.size() + answer.endless_filler_bytes;
        res.set_chunked_content_provider(
            answer.content_type,
            [body = answer.body, total](std::size_t offset, httplib::DataSink& sink) {
                static const std::string filler(64u << 10, 'x');
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                if (offset < body.size())
                    return sink.write(body.data() + offset, body.size() - offset);
                return sink.write(filler.data(), std::min(filler.size(), total - offset));
            });
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, std::deque<QlAnswer>> scripts_;
    std::string held_;
    int passes_ = 0;
    std::vector<QlSeenRequest> seen_;
};

// Frames until the channel is idle (bounded by wall time), as the frame loop would run them.
// A library answer of this many packs, "pack-0" ("Pack 0") on.
inline std::string library_answer(int packs) {
    std::string body = R"({"ok":true,"owned_packs":[)";
    for (int i = 0; i < packs; ++i) {
        if (i) body += ',';
        body += R"({"slug":"pack-)" + std::to_string(i) + R"(","title":"Pack )" +
                std::to_string(i) + R"("})";
    }
    return body + "]}";
}

inline bool run_until_ql_idle(GameHarness& harness,
                              std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!harness.game().ql_pending_request.empty()) {
        if (std::chrono::steady_clock::now() > end) return false;
        harness.step_frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Frames until a condition holds (bounded by wall time).
template <class Condition>
bool run_until(GameHarness& harness, Condition condition,
               std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        harness.step_frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The vault has answered every call the game made: the token read at start, the last store.
inline bool vault_answered(const Main& g) {
    return !g.ql_token_loading && !(g.ql_vault && g.ql_vault->busy());
}

// What the game's vault holds, asked as the game asks: frames run until it answers.
inline std::optional<std::string> vault_secret(GameHarness& harness) {
    std::optional<std::optional<std::string>> answer;
    harness.game()._ql_vault().load(
        [&answer](std::optional<std::string> secret) { answer = std::move(secret); });
    EXPECT_TRUE(run_until(
        harness, [&answer] { return answer.has_value(); }, std::chrono::seconds(10)));
    return answer.value_or(std::nullopt);
}

// The token stays in this test's own folder: with no session bus the vault seals it into a
// file of the per-user folder, and a developer's keyring is never touched.
class QlOnlineTest : public ::testing::Test {
  protected:
    QlOnlineTest() {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("XDG_RUNTIME_DIR");
        // A healthy service unless a test says otherwise.
        server.script("/health", {QlAnswer{}});
        server.script_query_route("/health", {QlAnswer{}});
    }

    // A started game against the scripted server (or another base), its token read from the
    // vault and idle again after its first request.
    std::unique_ptr<GameHarness> start_game(const std::string& base,
                                            std::filesystem::path user_dir = {},
                                            std::filesystem::path machine_id_file = {}) {
        HarnessOptions options;
        options.ql_api_base = base;
        options.user_dir = std::move(user_dir);
        options.machine_id_file = std::move(machine_id_file);
        auto harness = std::make_unique<GameHarness>(options);
        const Main& g = harness->game();
        EXPECT_TRUE(run_until(
            *harness, [&g] { return vault_answered(g); }, std::chrono::seconds(10)));
        EXPECT_TRUE(run_until_ql_idle(*harness));
        return harness;
    }

    QlScriptedServer server;
};

}  // namespace marbleton::testing
