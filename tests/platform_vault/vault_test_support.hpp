#pragma once
// What the vault tests set up themselves: temp folders, child processes they own, a private
// D-Bus session bus with a real GNOME Keyring on it, and a scan of files for a canary.

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace mb::test {

namespace fs = std::filesystem;

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "mb-vault-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

inline void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Regular files under folder whose bytes contain needle.
inline std::vector<fs::path> files_containing(const fs::path& folder, const std::string& needle) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file() && read_text(it->path()).find(needle) != std::string::npos) {
            found.push_back(it->path());
        }
    }
    return found;
}

// Sets an environment variable (or removes it, for none) and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The program's full path, searched along PATH as a shell would.
inline std::string program_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    throw std::runtime_error(name + " is not on PATH");
}

// A child process with its own environment; stdin from a pipe when given text, stdout into
// a pipe (read with read_line) or a file, stderr into a file. Ended by its pid, and killed by
// the system should the test die first, so that no daemon outlives a crashed test.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::optional<std::string>& stdin_text, const std::optional<fs::path>& stdout_file,
          const fs::path& stderr_file) {
        // Everything the child needs is made before fork: after it, only system calls.
        const std::string program = program_path(argv[0]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        int in_pipe[2] = {-1, -1};
        int out_pipe[2] = {-1, -1};
        if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            const int out = stdout_file
                                ? ::open(stdout_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                : out_pipe[1];
            const int err = ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || ::dup2(in_pipe[0], 0) < 0 || ::dup2(out, 1) < 0 ||
                ::dup2(err, 2) < 0) {
                ::_exit(127);
            }
            ::execve(program.c_str(), args.data(), envp.data());
            ::_exit(127);
        }
        ::close(in_pipe[0]);
        ::close(out_pipe[1]);
        out_ = out_pipe[0];
        if (pid_ < 0) {
            ::close(in_pipe[1]);
            throw std::runtime_error("cannot start " + argv[0]);
        }
        if (stdin_text) {
            [[maybe_unused]] const ssize_t n =
                ::write(in_pipe[1], stdin_text->data(), stdin_text->size());
        }
        ::close(in_pipe[1]);
    }
    ~Child() {
        stop();
        ::close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // One line of stdout (without its end), or none when nothing comes in time.
    std::optional<std::string> read_line(std::chrono::milliseconds limit) {
        std::string line;
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            if (::read(out_, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line.push_back(c);
        }
        return std::nullopt;
    }

    // "running", or how the process ended, for a failing test's message.
    std::string state() {
        if (pid_ <= 0) return "ended";
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return "running";
        pid_ = -1;
        return WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                   : "exited with " + std::to_string(WEXITSTATUS(status));
    }

    // SIGSTOP / SIGCONT: a process that keeps its sockets but stops answering.
    void signal(int number) {
        if (pid_ > 0) ::kill(pid_, number);
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::kill(pid_, SIGCONT);  // a stopped process must run to end
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// A unix socket that accepts connections into its backlog and never says a word: a bus that
// hangs.
class SilentSocket {
  public:
    explicit SilentSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 4) != 0) {
            throw std::runtime_error("cannot listen on " + path.string());
        }
    }
    ~SilentSocket() { ::close(fd_); }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

  private:
    int fd_;
};

// A private connection to the bus at address, or nullptr.
inline GDBusConnection* connect_bus(const std::string& address) {
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_clear_error(&error);
    return bus;
}

// Calls a method of the Secret Service object; nullptr on any failure.
inline GVariant* call_secret_service(const std::string& address, const char* method,
                                     GVariant* arguments, const char* reply_type) {
    GDBusConnection* bus = connect_bus(address);
    if (!bus) {
        g_variant_unref(g_variant_ref_sink(arguments));
        return nullptr;
    }
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.freedesktop.Secret.Service", method, arguments, G_VARIANT_TYPE(reply_type),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, &error);
    g_clear_error(&error);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return answer;
}

// True once the Secret Service on the bus has a default collection (the keyring made and
// unlocked its login collection).
inline bool default_collection_ready(const std::string& bus_address) {
    GVariant* answer =
        call_secret_service(bus_address, "ReadAlias", g_variant_new("(s)", "default"), "(o)");
    if (!answer) return false;
    const gchar* path = nullptr;
    g_variant_get(answer, "(&o)", &path);
    const bool ready = std::string(path) != "/";
    g_variant_unref(answer);
    return ready;
}

// How many items the Secret Service holds with these two attributes, asked without libsecret.
inline int keyring_items(const std::string& bus_address, const std::string& application,
                         const std::string& host) {
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&attributes, "{ss}", "application", application.c_str());
    g_variant_builder_add(&attributes, "{ss}", "host", host.c_str());
    GVariant* answer = call_secret_service(bus_address, "SearchItems",
                                           g_variant_new("(a{ss})", &attributes), "(aoao)");
    if (!answer) return -1;
    GVariant* unlocked = g_variant_get_child_value(answer, 0);
    GVariant* locked = g_variant_get_child_value(answer, 1);
    const auto count = g_variant_n_children(unlocked) + g_variant_n_children(locked);
    g_variant_unref(unlocked);
    g_variant_unref(locked);
    g_variant_unref(answer);
    return static_cast<int>(count);
}

// A private session bus with GNOME Keyring's Secret Service on it, whose login collection
// is created and unlocked from a password given on stdin, all kept under home. As
// dbus-run-session would do, but owned by the test and torn down with it.
class KeyringSession {
  public:
    explicit KeyringSession(const fs::path& home) : home_(home) {
        fs::create_directories(home / "data");
        fs::create_directories(home / "config");
        fs::create_directories(home / "cache");
        fs::create_directories(home / "run");
        fs::permissions(home / "run", fs::perms::owner_all);
        std::vector<std::string> env = {
            "HOME=" + home.string(),
            "XDG_DATA_HOME=" + (home / "data").string(),
            "XDG_CONFIG_HOME=" + (home / "config").string(),
            "XDG_CACHE_HOME=" + (home / "cache").string(),
            "XDG_RUNTIME_DIR=" + (home / "run").string(),
            "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
        };
        bus_ = std::make_unique<Child>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork",
                                     "--address=unix:path=" + (home / "bus").string(),
                                     "--print-address=1"},
            env, std::nullopt, std::nullopt, home / "dbus.log");
        const std::optional<std::string> address = bus_->read_line(std::chrono::seconds(10));
        if (!address || address->empty()) throw std::runtime_error("the session bus did not start");
        address_ = *address;
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + address_);
        keyring_ = std::make_unique<Child>(
            std::vector<std::string>{"gnome-keyring-daemon", "--foreground", "--components=secrets",
                                     "--unlock"},
            env, std::string("test keyring password"), home / "keyring.out", home / "keyring.log");
        for (int i = 0; i < 300 && !default_collection_ready(address_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!default_collection_ready(address_)) {
            throw std::runtime_error("the keyring did not come up: " +
                                     read_text(home / "keyring.log"));
        }
    }
    ~KeyringSession() {
        keyring_.reset();
        bus_.reset();
    }
    KeyringSession(const KeyringSession&) = delete;
    KeyringSession& operator=(const KeyringSession&) = delete;

    const std::string& bus_address() const { return address_; }
    // The keyring keeps its bus name but answers nothing until resumed.
    void freeze() { keyring_->signal(SIGSTOP); }
    void thaw() { keyring_->signal(SIGCONT); }
    // For a failing test's message: whether the keyring still runs, and what it logged.
    std::string report() {
        return "keyring " + keyring_->state() + "; its log: " + read_text(home_ / "keyring.log") +
               "; the bus log: " + read_text(home_ / "dbus.log");
    }

  private:
    fs::path home_;
    std::unique_ptr<Child> bus_;
    std::unique_ptr<Child> keyring_;
    std::string address_;
};

}  // namespace mb::test
