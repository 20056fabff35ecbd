#pragma once
// Waits for the online client to have nothing more to do: the vault's calls answered, no
// request in flight, no download waiting that could go out, no catalogue request held back, no
// answer still being read on background work.

#include "tests/online/ql_scripted_server.hpp"

namespace marbleton::testing {

inline bool settle(GameHarness& h) {
    const Main& g = h.game();
    return run_until(
        h,
        [&g, &h] {
            return vault_answered(g) && g.ql_pending_request.empty() && !g.ql_catalog_wanted &&
                   !h.platform().background().busy() &&
                   (g.ql_download_queue.empty() || g.ql_token.empty());
        },
        std::chrono::seconds(20));
}

// What the service was asked since the first `from` requests, as "GET /packs?app=marbleton".
inline std::vector<std::string> request_lines(const QlScriptedServer& server, std::size_t from) {
    std::vector<std::string> lines;
    const auto seen = server.seen();
    for (std::size_t i = from; i < seen.size(); ++i) {
        std::string target = seen[i].target;
        if (target.starts_with(QlScriptedServer::kApiPath)) {
            target.erase(0, std::string(QlScriptedServer::kApiPath).size());
        }
        lines.push_back(seen[i].method + " " + target);
    }
    return lines;
}

}  // namespace marbleton::testing
