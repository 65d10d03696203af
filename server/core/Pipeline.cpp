#include "core/Pipeline.h"

#include "Json.h"
#include "control/TestControl.h"
#include "core/RouteTable.h"

#include <cstdio>
#include <httplib.h>

namespace standin {

void collapseSlashes(std::string &path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(c);
    }
    path.swap(out);
}

void installPipeline(httplib::Server &http)
{
    http.set_pre_routing_handler([](const httplib::Request &constReq, httplib::Response &res) {
        // The request object is the server's own mutable one; routing reads
        // the collapsed path from it.
        auto &req = const_cast<httplib::Request &>(constReq);
        collapseSlashes(req.path);
        if (req.path.rfind("/media/", 0) != 0)
            req.ranges.clear(); // only files honour Range; never slice a JSON answer
        control::beginRequest(req);
        const RouteTable::Match match = routeTable().match(req.method, req.path);
        if (match == RouteTable::Match::Found)
            return httplib::Server::HandlerResponse::Unhandled; // faults are applied inside the route
        if (!control::applyInjected(req, res)) {
            if (match == RouteTable::Match::WrongMethod)
                sendError(res, 405, QStringLiteral("MethodNotAllowed"), QStringLiteral("不支持的请求方法"));
            else
                sendError(res, 404, QStringLiteral("NoRoute"), QStringLiteral("接口不存在"));
        }
        control::finishRequest(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });

    // Statuses the library sets by itself (413, 400 for a broken request line,
    // 416 for a Range it cannot parse) get the JSON error shape; a 416 keeps
    // its empty body.
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
        if (res.body.empty() && !res.content_provider_ && res.status != 416)
            fillDefaultError(res);
        // Unhandled: the library must not apply a Range to the error body.
        return httplib::Server::HandlerResponse::Unhandled;
    }));
    http.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        res.status = 500;
        res.body.clear();
        fillDefaultError(res);
    });

    // One line per request: never bodies, never the Authorization header.
    http.set_logger([](const httplib::Request &req, const httplib::Response &res) {
        std::fprintf(stderr, "%s %s %d %lldms\n", req.method.c_str(), req.path.c_str(), res.status,
                     static_cast<long long>(control::elapsedMs()));
    });
}

} // namespace standin
