/*
 * Turns the command line into a running server, or into a migrated database. The small readers in
 * the first half each build one piece of configuration and throw std::invalid_argument on a value
 * out of range, and run_serve puts the pieces together in an order that matters: password hasher,
 * signal mask, store, seeding, API, log, listener. run_migrate shares the seeding and the clash
 * report but never listens. The table at the end ties both to their flags.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#include "server/accounts/password_hasher.hpp"
#include "server/accounts/password_policy.hpp"
#include "server/cli/commands.hpp"
#include "server/cli/operator_context.hpp"
#include "server/http/http_server.hpp"
#include "server/packs/pack_import.hpp"
#include "server/version.hpp"

namespace quillory {

namespace {

// False means that seeding was asked for and failed, and both callers then exit with 1. Not being
// asked counts as success. A negative count is the failure mark, with the reason in error; zero is
// a success that prints nothing.
bool seed_if_asked(Store& store, const Arguments& args) {
    if (!args.has("seed-demo-packs")) return true;
    std::string error;
    const int loaded =
        seed_demo_packs(store, args.text("demo-packs", QUILLORY_DEMO_PACK_DIR), error);
    if (loaded < 0) {
        std::fprintf(stderr, "cannot seed the demo packs: %s\n", error.c_str());
        return false;
    }
    if (loaded > 0) std::printf("seeded %d demo packs\n", loaded);
    return true;
}

// Splits at the last colon, because an IPv6 host has colons of its own: "[::1]:8443" gives the
// host "::1", its brackets dropped, and the port 8443.
void split_listen(const std::string& listen, ListenOptions& options) {
    const std::size_t colon = listen.rfind(':');
    if (colon == std::string::npos) throw std::invalid_argument("--listen takes HOST:PORT");
    options.host = listen.substr(0, colon);
    if (options.host.starts_with("[") && options.host.ends_with("]"))
        options.host = options.host.substr(1, options.host.size() - 2);
    // The port text goes through a throwaway Arguments so that it is read by the same number
    // parser as the numeric flags, and its errors carry the flag's name.
    Arguments port;
    port.set("listen", listen.substr(colon + 1));
    options.port = static_cast<int>(port.number("listen", 0));
    // Port 0 is let through: the system then picks a free port, which run_serve prints once it is
    // known.
    if (options.port < 0 || options.port > 65535) throw std::invalid_argument("bad port");
}

// For flags where zero or less has no meaning. The fallback goes through the same check, so a
// default below 1 would throw whenever its flag is left out.
std::int64_t positive(const Arguments& args, const char* name, std::int64_t fallback) {
    const std::int64_t value = args.number(name, fallback);
    if (value < 1) throw std::invalid_argument(std::string("--") + name + " must be at least 1");
    return value;
}

std::chrono::seconds seconds(const Arguments& args, const char* name, std::int64_t fallback) {
    return std::chrono::seconds(positive(args, name, fallback));
}

// The cast relies on positive having refused negatives, since -1 would otherwise become the
// largest size_t.
std::size_t count(const Arguments& args, const char* name, std::int64_t fallback) {
    return static_cast<std::size_t>(positive(args, name, fallback));
}

// "a,b" as a list, for flags that may name several values at once.
std::vector<std::string> comma_list(const std::string& text) {
    // Empty items are dropped. For "a,,b" the first round takes "a" and moves start to 2, the
    // second finds a comma right there and adds nothing, and the third finds no comma, so min
    // gives the text's length, 4, and "b" is taken. Start is then 5, which ends the loop.
    std::vector<std::string> items;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// Reads what the listener needs. Flags that go through seconds or count must be at least 1; the
// ones read with args.number here have zero as a meaningful value and are checked one by one. The
// result also feeds default_connections, which needs the thread count.
ListenOptions listen_options(const Arguments& args) {
    ListenOptions options;
    split_listen(args.text("listen", "127.0.0.1:8443"), options);
    options.plain_http = args.has("plain-http");
    options.query_routes_only = args.has("query-routes-only");
    options.tls_cert = args.text("tls-cert");
    options.tls_key = args.text("tls-key");
    options.allow_readable_tls_key = args.has("allow-readable-tls-key");
    options.threads = count(args, "threads", 64);
    // 0: one per core.
    const std::int64_t io_threads = args.number("io-threads", 0);
    if (io_threads < 0) throw std::invalid_argument("--io-threads cannot be negative");
    options.io_threads = static_cast<std::size_t>(io_threads);
    options.limits.head = seconds(args, "read-timeout-seconds", 10);
    options.limits.body = seconds(args, "body-timeout-seconds", 10);
    options.limits.write = seconds(args, "write-timeout-seconds", 10);
    options.limits.idle = seconds(args, "keep-alive-seconds", 5);
    options.limits.handshake = seconds(args, "tls-handshake-seconds", 10);
    // The flag is in KiB and the limit in bytes: the default 16 becomes 16384.
    options.limits.header_bytes = count(args, "max-header-kib", 16) * 1024;
    options.caps.total = count(args, "max-connections", 20000);
    options.caps.per_address = count(args, "max-connections-per-address", 512);
    // Zero means that the listener closes without a grace period, so this cannot go through
    // seconds, which refuses anything below 1.
    const std::int64_t grace = args.number("stop-grace-seconds", 0);
    if (grace < 0) throw std::invalid_argument("--stop-grace-seconds cannot be negative");
    options.stop.grace = std::chrono::seconds(grace);
    options.stop.drain = seconds(args, "drain-seconds", 10);
    // Repeated flags and comma lists add up: "a,b" given once and "c" given again make three
    // networks. The inner loop owns the list that comma_list returns, so its strings can be moved
    // out.
    for (const std::string& given : args.texts("trusted-proxy"))
        for (std::string& network : comma_list(given))
            options.trusted_proxies.push_back(std::move(network));
    // Checked last, when all three settings are known. Only their presence is looked at here, not
    // whether the files can be read or fit each other.
    if (!options.plain_http && (options.tls_cert.empty() || options.tls_key.empty()))
        throw std::invalid_argument(
            "HTTPS needs --tls-cert and --tls-key (or --plain-http "
            "on a loopback address)");
    return options;
}

// SQLite connections cost a file handle each, so every request thread keeps one and never
// waits for another's; PostgreSQL's cost a server process each.
std::size_t default_connections(const Arguments& args, const ListenOptions& listen) {
    constexpr std::size_t kPostgresConnections = 16;
    // With the default 64 threads this gives 64 connections for SQLite and 16 for any other
    // engine; with --threads 8 both get 8, since more connections than request threads would sit
    // idle.
    if (engine_of_url(args.text("database", kDefaultDatabase)) == "sqlite") return listen.threads;
    return std::min(listen.threads, kPostgresConnections);
}

// Reads the limits of the API. Several values are put in more than one place on purpose, so that
// the request layer and the services behind it work with the same numbers; change them together.
ApiConfig api_config(const Arguments& args) {
    ApiConfig config;
    config.auth_body_bytes = count(args, "max-auth-kib", 8) * 1024;
    config.save_body_bytes = count(args, "max-save-kib", 256) * 1024;
    config.max_json_depth = static_cast<int>(positive(args, "max-json-depth", 32));
    // Counted per window, whatever the flag's name says: 10 with --rate-window-seconds 120 allows
    // ten attempts in two minutes. The save rate below works the same way, as it borrows this
    // window.
    config.auth_attempts_per_window = positive(args, "auth-rate-per-minute", 10);
    config.rate_window_seconds = positive(args, "rate-window-seconds", 60);
    config.accounts.session_idle_seconds = positive(args, "session-idle-seconds", 30LL * 24 * 3600);
    config.saves.uploads_per_window = positive(args, "save-rate-per-minute", 30);
    config.saves.window_seconds = config.rate_window_seconds;
    // One number bounds both the request body and the stored save, so the default 256 KiB is
    // 262144 bytes in both places.
    config.saves.max_save_bytes = config.save_body_bytes;
    config.saves.versions_kept = static_cast<int>(args.number("save-versions", 10));
    config.saves.saves_per_account = static_cast<int>(args.number("saves-per-account", 8));
    if (config.saves.versions_kept < 1 || config.saves.saves_per_account < 1)
        throw std::invalid_argument("--save-versions and --saves-per-account must be at least 1");
    config.accounts.session_max_seconds = positive(args, "session-max-seconds", 30LL * 24 * 3600);
    // The sign-in throttle starts from the same attempts and window as registrations; only the
    // ceiling of its back-off has a flag of its own.
    config.accounts.throttle = {config.auth_attempts_per_window, config.rate_window_seconds,
                                positive(args, "auth-backoff-max-seconds", 3600)};
    return config;
}

// The cost for hashes made by the running server. Nothing here reaches the command that sets a
// password from the terminal, which uses the defaults of Argon2Cost.
Argon2Cost argon2_cost(const Arguments& args) {
    Argon2Cost cost;
    cost.memory_kib = static_cast<std::size_t>(
        args.number("argon2-memory-kib", static_cast<std::int64_t>(Argon2Cost::kDefaultMemoryKib)));
    cost.passes = static_cast<unsigned long long>(
        args.number("argon2-passes", static_cast<std::int64_t>(Argon2Cost::kDefaultPasses)));
    // Argon2 is not defined for less than 8 KiB of memory per lane or for zero passes, so such
    // values are refused at startup and not at the first sign-in.
    if (cost.memory_kib < 8 || cost.passes < 1)
        throw std::invalid_argument("argon2 needs at least 8 KiB and 1 pass");
    return cost;
}

// hardware_concurrency may return 0 when the core count is unknown, and the max turns that into
// one process. A 0 given by the operator is kept, because it has a meaning of its own: hashing in
// the request threads.
std::size_t hash_processes(const Arguments& args) {
    const std::int64_t count =
        args.number("hash-processes",
                    static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency())));
    if (count < 0) throw std::invalid_argument("--hash-processes cannot be negative");
    return static_cast<std::size_t>(count);
}

// Each origin goes through checked_origin before it enters the policy. Without the flag the list
// is empty.
CorsPolicy cors_policy(const Arguments& args) {
    std::vector<std::string> origins;
    for (const std::string& origin : args.texts("allow-origin"))
        origins.push_back(checked_origin(origin));
    return CorsPolicy(std::move(origins));
}

// No flag means no web root at all. A path that is not a folder stops the start, so a mistyped one
// shows at once and not as failing page requests.
std::optional<WebRoot> web_root(const Arguments& args) {
    if (!args.has("web-root")) return std::nullopt;
    const std::filesystem::path folder = args.text("web-root");
    if (!std::filesystem::is_directory(folder))
        throw std::invalid_argument("--web-root " + folder.string() + " is not a folder");
    return WebRoot(folder);
}

// The log names accounts' addresses: created for the service's user alone whatever the umask.
std::FILE* open_log(const std::string& path) {
    if (path.empty() || path == "-") return stdout;
    // O_EXCL makes this open succeed only for a file it has just created, so the mode is set on
    // new files alone. When the file exists the open fails and fopen appends to it, leaving the
    // mode the operator gave it. Both ways close the descriptor on exec, so a program started from
    // here does not inherit the log.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The umask may have taken bits away from the mode passed to open; fchmod is not subject to
    // it.
    if (fd >= 0) ::fchmod(fd, 0600);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "a") : std::fopen(path.c_str(), "ae");
    if (!file) throw std::invalid_argument("cannot open the access log " + path);
    return file;
}

// Both option sets are read before anything is opened, so a bad value among them ends the command
// before the database is touched. The objects made here live until serve_http returns and are
// destroyed in reverse order, which keeps the store and the hasher alive for as long as the Api
// that was given references to them.
int run_serve(const Arguments& args) {
    const ApiConfig config = api_config(args);
    const ListenOptions listen = listen_options(args);
    check_password_dictionary();
    // Before any thread starts: the hashing processes are forked from this one.
    const PasswordHasher hasher(argon2_cost(args), hash_processes(args));
    // A thread inherits the signal mask of the thread that starts it, so this has to come before
    // the log's writer and the server's threads exist. The hashing processes are forked earlier
    // and so do not take the changed mask over.
    block_stop_signals();
    // A --db-connections given by the operator replaces the computed default entirely; it is not
    // capped by the thread count.
    const std::size_t connections = static_cast<std::size_t>(args.number(
        "db-connections", static_cast<std::int64_t>(default_connections(args, listen))));
    auto store = open_store(args, connections);
    report_identifier_clashes(*store);
    if (!seed_if_asked(*store, args)) return 1;
    Api api(*store, hasher, config);
    const Dispatcher dispatcher(api, cors_policy(args), web_root(args));
    std::FILE* log_file = open_log(args.text("access-log", "-"));
    int code = 0;
    {
        AccessLog log(log_file);  // written out before the file closes
        // Blocks until the server has stopped, and its result becomes the exit code. The callback
        // receives the port really bound, which differs from listen.port when that is 0.
        code = serve_http(listen, api, dispatcher, log, [&](int port) {
            std::printf("quillory-server %s listening on %s://%s:%d (storage %s)\n",
                        kServiceVersion, listen.plain_http ? "http" : "https", listen.host.c_str(),
                        port, store->engine().c_str());
            // Standard output is fully buffered when it is a pipe or a file, so without the flush
            // a supervisor waiting for this line might not see it while the server runs.
            std::fflush(stdout);
        });
    }
    // open_log hands out stdout itself when no file is named, and that stream is not this
    // function's to close.
    if (log_file != stdout) std::fclose(log_file);
    return code;
}

// Builds the Store directly with a single connection, where serve goes through open_store, and
// lets --up-to decide how far the schema goes. Without the flag the target is the latest version.
int run_migrate(const Arguments& args) {
    auto store = std::make_unique<Store>(args.text("database", kDefaultDatabase), 1);
    const int applied =
        store->migrate(static_cast<int>(args.number("up-to", latest_schema_version())));
    // Read back from the database, so the line shows where the schema stands even when no step was
    // applied.
    const int version = store->schema_version();
    std::printf("schema version %d (%d steps applied)\n", version, applied);
    // After a partial migration the clash report is skipped; it runs only on the newest schema.
    if (version == latest_schema_version()) report_identifier_clashes(*store);
    return seed_if_asked(*store, args) ? 0 : 1;
}

}  // namespace

// The defaults in these help texts are typed by hand, while the real ones stand in the readers
// above: 30 days here is 30 * 24 * 3600 seconds there. Change both together. A null value name
// marks a switch, which the readers test with has; a final true marks a flag that may be repeated,
// which they read with texts.
std::vector<Command> serve_commands() {
    const Flag seed{"seed-demo-packs", nullptr, "load the demo packs when the database has none"};
    const Flag demo{"demo-packs", "DIR",
                    "folder of the demo packs (packs.json and one folder each)"};
    return {
        {{"serve",
          "Serves the Quillory API (applies migrations first).",
          {database_flag(),
           config_flag(),
           {"listen", "HOST:PORT",
            "address to listen on (default 127.0.0.1:8443; port 0 picks one)"},
           {"tls-cert", "FILE", "PEM certificate chain for HTTPS"},
           {"tls-key", "FILE", "PEM private key for HTTPS"},
           {"plain-http", nullptr, "serve plain HTTP (loopback addresses only, for tests)"},
           {"query-routes-only", nullptr, "answer only index.php?route=...; clean routes give 404"},
           seed,
           demo,
           {"argon2-memory-kib", "N", "argon2id memory per hash (default 19456)"},
           {"argon2-passes", "N", "argon2id passes (default 2)"},
           {"hash-processes", "N",
            "processes that hash passwords (default: one per core; 0 hashes in the request "
            "threads)"},
           {"session-idle-seconds", "N", "sessions end after this idle time (default 30 days)"},
           {"session-max-seconds", "N",
            "sessions end this long after their sign-in, however often used (default 30 days)"},
           {"auth-rate-per-minute", "N",
            "registrations per address and window; failed sign-ins per address, and per "
            "account from one address, before the back-off starts (default 10)"},
           {"rate-window-seconds", "N",
            "length of a registration window and of the first sign-in back-off (default 60)"},
           {"auth-backoff-max-seconds", "N",
            "longest sign-in back-off; each failure past the free ones doubles it (default 3600)"},
           {"max-auth-kib", "N", "largest sign-in or registration body (default 8)"},
           {"max-save-kib", "N", "largest save body, and largest stored save (default 256)"},
           {"save-rate-per-minute", "N", "save uploads per account and window (default 30)"},
           {"saves-per-account", "N", "saves (one per app) an account may keep (default 8)"},
           {"save-versions", "N", "versions kept of each save (default 10)"},
           {"max-json-depth", "N", "deepest JSON nesting accepted (default 32)"},
           {"threads", "N",
            "threads running the requests' handlers, which may wait for the database (default "
            "64)"},
           {"io-threads", "N",
            "threads reading and writing connections (default: one per core it may use)"},
           {"db-connections", "N",
            "database connections per process (default: --threads for SQLite, 16 for PostgreSQL)"},
           {"read-timeout-seconds", "N",
            "time for a whole request head, from its first byte (default 10)"},
           {"body-timeout-seconds", "N", "time for a whole request body (default 10)"},
           {"write-timeout-seconds", "N", "time for each write of an answer (default 10)"},
           {"keep-alive-seconds", "N", "idle time before a connection closes (default 5)"},
           {"tls-handshake-seconds", "N", "time for a TLS handshake (default 10)"},
           {"max-header-kib", "N", "largest request head; more answers 431 (default 16)"},
           {"stop-grace-seconds", "N",
            "on SIGTERM, time between /health/ready turning 503 and the listener closing, for a "
            "load balancer to see it (default 0)"},
           {"drain-seconds", "N",
            "on SIGTERM, longest time from the signal to the exit while open connections finish "
            "(default 10)"},
           {"max-connections", "N", "open connections in all (default 20000)"},
           {"max-connections-per-address", "N", "open connections from one address (default 512)"},
           {"trusted-proxy", "CIDR", "a proxy whose X-Forwarded-For names the client (repeatable)",
            true},
           {"allow-readable-tls-key", nullptr,
            "only warn when the TLS key is readable by group or others"},
           {"access-log", "FILE", "access log file, - for standard output (default)"},
           {"web-root", "DIR",
            "serve the game's web build from DIR at / (the API stays at its path)"},
           {"allow-origin", "ORIGIN",
            "let pages from ORIGIN (scheme://host[:port]) use the API; may be repeated", true}}},
         &run_serve},
        {{"migrate",
          "Applies the schema migrations and exits.",
          {database_flag(),
           config_flag(),
           seed,
           demo,
           {"up-to", "N", "apply the steps up to schema version N only (default: all)"}}},
         &run_migrate},
    };
}

}  // namespace quillory
