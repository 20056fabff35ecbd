/*
 * Plain value records passed between the store's queries and its callers; numbers start at zero
 * and flags at false, so a default record holds no indeterminate value.
 */
#pragma once

#include <cstdint>
#include <string>

namespace quillory {

struct User {
    // Assigned by the database on insert; create_account ignores the value passed in.
    std::int64_t id = 0;
    std::string email;
    std::string username;
    std::string display_name;
    std::string birthdate;  // YYYY-MM-DD or empty
    std::string password_hash;
    std::int64_t created_at = 0;
};

struct Session {
    std::string token_hash;
    std::int64_t user_id = 0;
    std::string device_id;
    std::string device_name;
    std::int64_t created_at = 0;
    std::int64_t last_seen = 0;
    bool revoked = false;
};

struct PackInfo {
    std::string slug;
    std::string app_slug;
    std::string title;
    std::int64_t min_age = 0;
    bool free = false;
    std::string sha256;
    std::int64_t size = 0;
};

struct SaveVersion {
    std::int64_t version = 0;
    std::int64_t created_at = 0;
    std::string body;  // the save object as JSON text
};

}  // namespace quillory
