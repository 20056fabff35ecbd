#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quillory {

struct ConnectionCaps {
    std::size_t total = 20000;
    std::size_t per_address = 512;
};

// The open connections, counted per peer address and in all. A newcomer over a cap takes the
// place of the connection that has waited longest between requests (of its own address when
// that cap is the one reached); when none is idle it is refused.
class ConnectionTable {
  public:
    class Entry;
    using Close = std::function<void()>;  // closes the connection from any thread

    explicit ConnectionTable(ConnectionCaps caps) : caps_(caps) {}
    // The newcomer's entry, or nullptr when it is refused. Released when the entry is dropped.
    std::shared_ptr<Entry> admit(const std::string& address, Close close);
    // Idle: waiting for the first byte of a request, so it may be closed for a newcomer.
    // False once the entry has been closed for one: a request that arrived meanwhile must not
    // be handled, since its answer would be lost with the connection.
    bool set_idle(Entry& entry, bool idle);
    std::size_t open() const;

  private:
    void release(Entry& entry);
    bool make_room(const std::string* address);

    ConnectionCaps caps_;
    mutable std::mutex mutex_;
    std::size_t open_ = 0;
    std::unordered_map<std::string, std::size_t> per_address_;
    std::list<Entry*> idle_;  // oldest first
};

class ConnectionTable::Entry {
  public:
    Entry(ConnectionTable& table, std::string address, Close close)
        : table_(table), address_(std::move(address)), close_(std::move(close)) {}
    ~Entry() { table_.release(*this); }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

  private:
    friend class ConnectionTable;
    ConnectionTable& table_;
    std::string address_;
    Close close_;
    bool counted_ = true;
    bool idle_ = false;
    std::list<Entry*>::iterator idle_at_;
};

}  // namespace quillory
