#pragma once
// An answer of the service read off the frame loop, before the channel classifies it on the
// frame: what the channel needs of the body is made here, so that no size of answer costs the
// frame more than a glance.

#include <optional>
#include <string>

#include "platform/io/json_file.hpp"
#include "platform/net/http_client.hpp"

namespace marbleton {

struct QlReadAnswer {
    mb::HttpResponse response;       // its body kept only where the caller wants the bytes
    std::string excerpt;             // as the Diagnostics section shows it
    std::optional<mb::Json> object;  // the body as a JSON object; none when it is not one
    // The object's "error" member cut as a label shows it (and gone from the object), or none.
    std::optional<std::string> error;
};

enum class QlBody { json, bytes };

// Meant for a worker: nothing here touches the game.
QlReadAnswer ql_read_answer(mb::HttpResponse response, QlBody body);

}  // namespace marbleton
