#pragma once
// The game's web build, served from a folder on the API's own origin.

#include <filesystem>
#include <memory>

#include "server/http/api.hpp"
#include "server/http/shared_files.hpp"

namespace quillory {

class WebRoot {
  public:
    explicit WebRoot(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // GET and HEAD of a file below the folder, by the request's percent-decoded path; "/" and
    // other paths ending in "/" give the folder's index.html. A brotli or gzip sibling
    // ("x.js.br", "x.js.gz") goes to a client that takes it. Symbolic links are never followed
    // below the folder, and no part of the path may start with a dot.
    ApiResponse answer(const ApiRequest& request) const;

  private:
    std::filesystem::path folder_;
    std::shared_ptr<SharedFiles> files_ = std::make_shared<SharedFiles>();
};

}  // namespace quillory
