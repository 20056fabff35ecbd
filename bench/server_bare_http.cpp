// The yardstick of the service's load benchmark: cpp-httplib answering a fixed body, with the
// same socket options, keep-alive settings and thread count as quillory-server, and serving a
// folder's files.
//
//   server_bare_http PORT [STATIC_DIR]

#include <httplib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: server_bare_http PORT [STATIC_DIR]\n");
        return 2;
    }
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(10000);
    server.set_keep_alive_timeout(5);
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server.Get("/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"ok":true,"service":"bare"})", "application/json");
    });
    if (argc > 2 && !server.set_mount_point("/static", argv[2])) {
        std::fprintf(stderr, "cannot serve %s\n", argv[2]);
        return 1;
    }
    return server.listen("127.0.0.1", std::atoi(argv[1])) ? 0 : 1;
}
