#pragma once

#include <string>

namespace httplib {
class Server;
}

namespace standin {

// What runs around every route: slash collapsing, the request log and
// injected faults, 404 NoRoute / 405 before routing, JSON error bodies, the
// access log line.
void installPipeline(httplib::Server &http);

// "//a///b" → "/a/b"
void collapseSlashes(std::string &path);

} // namespace standin
