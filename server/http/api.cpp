/*
 * Answers API requests: a table maps path and method to a handler, and each handler checks the
 * session if it needs one, calls a service and wraps the result as a response. handle is the entry
 * and the one place where exceptions become status codes, so handlers report a refusal by
 * throwing. body_cap, waits and quick_read answer questions about a route without running it, and
 * must be kept in step with the table and the handlers.
 */
#include "server/http/api.hpp"

#include <cstdio>
#include <ctime>

#include "server/http/json_body.hpp"
#include "server/service_error.hpp"
#include "server/version.hpp"

namespace quillory {

namespace {

// A missing parameter and an empty one look the same to the handlers.
std::string param(const ApiRequest& request, const char* name) {
    const auto found = request.params.find(name);
    return found == request.params.end() ? std::string() : found->second;
}

// The database is down or too busy: a client may try again shortly.
ApiResponse retry_later(ApiResponse response) {
    constexpr int kRetrySeconds = 5;
    response.headers.emplace_back("Retry-After", std::to_string(kRetrySeconds));
    return response;
}

}  // namespace

// With the replace handler, text that is not valid UTF-8 comes out with replacement characters;
// the default handler would make dump throw and turn the answer into a 500.
ApiResponse json_response(int status, const nlohmann::json& body) {
    return json_text_response(status,
                              body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// For text that is JSON already, which is sent as it is and not parsed again. The two null
// pointers are the places download_pack fills with an archive or a stream.
ApiResponse json_text_response(int status, std::string body) {
    return {status, std::move(body), nullptr, nullptr, "application/json", {}};
}

ApiResponse error_response(int status, const std::string& message) {
    return json_response(status, {{"ok", false}, {"error", message}});
}

// The services get the store by reference, so it must outlive this object. A path that takes two
// methods has two rows, as /save does. Rows without a fourth value take Route's default for waits.
Api::Api(Store& store, const PasswordHasher& hasher, ApiConfig config)
    : store_(store),
      config_(config),
      accounts_(store, hasher, config.accounts),
      packs_(store),
      saves_(store, config.saves),
      limiter_(store, config.auth_attempts_per_window, config.rate_window_seconds),
      probe_(store),
      routes_({{"/health", "GET", &Api::health, false},
               {"/health/ready", "GET", &Api::readiness, false},
               {"/auth/register", "POST", &Api::register_account},
               {"/auth/login", "POST", &Api::login},
               {"/auth/password", "POST", &Api::change_password},
               {"/auth/logout", "POST", &Api::logout},
               {"/me/library", "GET", &Api::library},
               {"/packs", "GET", &Api::catalogue},
               {"/download/pack", "GET", &Api::download_pack},
               {"/save", "GET", &Api::get_save},
               {"/save", "POST", &Api::post_save}}) {}

// The catch order matters: the first clause that matches wins, so the general one must stay last
// or it would turn 404s and outages into 500s.
ApiResponse Api::handle(const ApiRequest& request) {
    try {
        return dispatch(request, std::time(nullptr));
    } catch (const ServiceError& e) {
        ApiResponse response = error_response(e.status(), e.what());
        // Zero means that there is no time to suggest, and the header is left out.
        if (e.retry_after() > 0)
            response.headers.emplace_back("Retry-After", std::to_string(e.retry_after()));
        return response;
    } catch (const DatabaseUnavailable& e) {
        std::fprintf(stderr, "database unavailable on %s: %s\n", request.route.c_str(), e.what());
        return retry_later(
            error_response(503, "The service is briefly unavailable. Please try again soon."));
    } catch (const std::exception& e) {
        // The reason goes to the operator's error stream only; it never names a value.
        std::fprintf(stderr, "internal error on %s: %s\n", request.route.c_str(), e.what());
        return error_response(500, "The service had a problem. Please try again later.");
    }
}

// The auth and save caps are the same settings the handlers give to parse_json_body, so both
// checks agree on the size. POST /auth/login gets the auth cap, for example, and GET /save the
// general one.
std::size_t Api::body_cap(const std::string& route, const std::string& method) const {
    if (method != "POST") return config_.other_body_bytes;
    if (route.starts_with("/auth/")) return config_.auth_body_bytes;
    if (route == "/save") return config_.save_body_bytes;
    return config_.other_body_bytes;
}

// Tells whether a request may block on the store. HEAD is looked up as GET, as dispatch does.
// /health is marked as not waiting in the table, but counts as waiting while its probe is due.
bool Api::waits(const std::string& route, const std::string& method) const {
    const std::string as = method == "HEAD" ? std::string("GET") : method;
    for (const Route& known : routes_)
        if (route == known.path && as == known.method)
            // /health reads the store only when its probe is due (at most once a second).
            return known.waits || (known.handler == &Api::health && probe_.due());
    return false;  // 404 and 405 are answered without the store
}

// True just for the two signed-in reads whose handlers fetch the session and the data in one
// query, and only on SQLite, where no database server has to answer over a connection.
bool Api::quick_read(const std::string& route, const std::string& method) const {
    if (store_.engine() != "sqlite" || (method != "GET" && method != "HEAD")) return false;
    return route == "/me/library" || route == "/save";
}

// Paths must match exactly. The loop goes on after a path whose method differs, since a later row
// may have it: POST /save passes the GET row first. DELETE /save matches both paths but neither
// method and ends as 405, while an unknown path ends as 404.
ApiResponse Api::dispatch(const ApiRequest& request, std::int64_t now) {
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    bool known_path = false;
    for (const Route& route : routes_) {
        if (request.route != route.path) continue;
        known_path = true;
        if (method == route.method) return (this->*route.handler)(request, now);
    }
    if (known_path) throw ServiceError(405, "This route does not take " + request.method + ".");
    throw ServiceError(404, "There is no such route.");
}

// A stopping process still answers 200 here with ready false; only an unreachable database makes
// it 503.
ApiResponse Api::health(const ApiRequest&, std::int64_t now) {
    nlohmann::json body = {{"ok", true},
                           {"service", "quillory"},
                           {"version", kServiceVersion},
                           {"storage", store_.engine()},
                           {"ready", !stopping()},
                           {"time", now}};
    if (probe_.reachable()) return json_response(200, body);
    body["ok"] = false;
    body["error"] = "The database cannot be reached.";
    return retry_later(json_response(503, body));
}

// Whether to send this process new requests; the database, shared by every process, is
// /health's concern, so an outage does not take them all out of a load balancer at once.
ApiResponse Api::readiness(const ApiRequest&, std::int64_t now) {
    if (!stopping()) return json_response(200, {{"ok", true}, {"ready", true}, {"time", now}});
    return json_response(
        503,
        {{"ok", false}, {"ready", false}, {"error", "The service is stopping."}, {"time", now}});
}

nlohmann::json Api::auth_body(const ApiRequest& request) const {
    return parse_json_body(request.body, {config_.auth_body_bytes, config_.max_json_depth});
}

ApiResponse Api::register_account(const ApiRequest& request, std::int64_t now) {
    // Parsed before the limiter is asked, so a body whose parsing throws does not reach the
    // attempt count.
    const nlohmann::json body = auth_body(request);
    // Per address only: a count per e-mail would let a stranger's attempts keep its owner from
    // registering it.
    limiter_.check({"register:address:" + request.remote_addr}, now);
    return json_response(200, accounts_.register_account(body, now));
}

// No limiter call here: the account service gets the address and has its own throttle from the
// configuration.
ApiResponse Api::login(const ApiRequest& request, std::int64_t now) {
    return json_response(200, accounts_.login(auth_body(request), request.remote_addr, now));
}

ApiResponse Api::change_password(const ApiRequest& request, std::int64_t now) {
    return json_response(200, accounts_.change_password(request.token, auth_body(request),
                                                        request.remote_addr, now));
}

ApiResponse Api::logout(const ApiRequest& request, std::int64_t now) {
    accounts_.logout(request.token, now);
    return json_response(200, {{"ok", true}});
}

ApiResponse Api::library(const ApiRequest& request, std::int64_t now) {
    // One query for the session and the packs: every signed-in route pays a database round
    // trip for its token, and this, the route a game calls most, pays no second one.
    const std::string hash = AccountService::token_hash(request.token);
    // An empty result is passed to admit as a null session. The packs are read from found right
    // after, so admit must throw for null and never return.
    const std::optional<Store::SignedInLibrary> found = store_.signed_in_library(hash);
    const User user = accounts_.admit(hash, found ? &found->signed_in : nullptr, now);
    return json_text_response(200, packs_.library(user, found->packs, now));
}

// Takes the user through optional_user and not authenticate, as the catalogue may be asked for
// without signing in.
ApiResponse Api::catalogue(const ApiRequest& request, std::int64_t now) {
    return json_text_response(
        200,
        packs_.catalogue(param(request, "app"), accounts_.optional_user(request.token, now), now));
}

ApiResponse Api::download_pack(const ApiRequest& request, std::int64_t now) {
    const User user = accounts_.authenticate(request.token, now);
    PackDownload pack = packs_.download(user, param(request, "slug"), now);
    // The body stays empty; the content travels in the archive or the stream, both moved out of
    // pack.
    ApiResponse response{
        200, {}, std::move(pack.archive), std::move(pack.streamed), "application/zip", {}};
    // HTTP wants an entity tag in double quotes. The hash changes with the content, so a client
    // can tell whether its copy is current.
    response.headers.emplace_back("ETag", "\"" + pack.sha256 + "\"");
    return response;
}

// Works like library, with one query for the session and the newest save. The user that admit
// returns is not needed, only its refusal, and found->latest relies on admit throwing when nothing
// was found.
ApiResponse Api::get_save(const ApiRequest& request, std::int64_t now) {
    const std::string hash = AccountService::token_hash(request.token);
    const std::string app_slug = param(request, "app_slug");
    const std::optional<Store::SignedInSave> found = store_.signed_in_save(hash, app_slug);
    static_cast<void>(accounts_.admit(hash, found ? &found->signed_in : nullptr, now));
    return json_response(200, SaveService::answer(app_slug, found->latest));
}

// The session is checked before the body is parsed, so a request with a bad token costs no JSON
// work.
ApiResponse Api::post_save(const ApiRequest& request, std::int64_t now) {
    const User user = accounts_.authenticate(request.token, now);
    const nlohmann::json body =
        parse_json_body(request.body, {config_.save_body_bytes, config_.max_json_depth});
    return json_response(200, saves_.post(user, body, now));
}

}  // namespace quillory
