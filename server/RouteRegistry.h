#pragma once

#include <functional>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace standin {

struct ServerOptions;

// What a group of routes is installed with.
struct RouteContext
{
    httplib::Server &http;
    const ServerOptions &options;
};

using RouteInstaller = std::function<void(RouteContext &)>;

// Route files register their installer at static-initialisation time, under a
// name of their own (the server's sources are compiled in batches, so file-local
// names must not meet):
//   static const bool homeRegistered = standin::registerRoutes("home", 50, &installHomeRoutes);
// Installers run in ascending order; within one file, register literal paths
// before {id} paths (cpp-httplib matches in registration order).
bool registerRoutes(std::string name, int order, RouteInstaller installer);

void installAllRoutes(RouteContext &context);

} // namespace standin
