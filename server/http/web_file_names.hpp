#pragma once
// How a file of the game's web build is served, from its name alone.

#include <string_view>

namespace quillory {

// By extension; "application/octet-stream" for one not listed.
std::string_view media_type_of(std::string_view name);

// A name with a part of at least 8 hex digits, one of them a digit ("marbleton.3fa9c2d1.wasm",
// "main-0e4b7c9a1f.js"): the build names the file after its content, so it never changes.
bool names_its_content(std::string_view name);

// Kept for a year where the name changes with the content; anything else (the page, the
// service worker, the manifest) is checked with the service on every use.
std::string_view cache_control_of(std::string_view name);

}  // namespace quillory
