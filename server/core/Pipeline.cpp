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

namespace {

// Before routing: the collapsed path, the request log, injected faults and
// the 404/405 answers. Unhandled: a route takes the request.
httplib::Server::HandlerResponse preRoute(httplib::Request &req, httplib::Response &res)
{
    collapseSlashes(req.path);
    // Files apply the Range header themselves (media/ByteRange); anything else
    // (a JSON answer, an error, an injected answer) is never sliced.
    req.ranges.clear();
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
}

} // namespace

void installPipeline(httplib::Server &http)
{
    http.set_pre_routing_handler([](const httplib::Request &constReq, httplib::Response &res) {
        // The request object is the server's own mutable one; routing reads
        // the collapsed path from it.
        return preRoute(const_cast<httplib::Request &>(constReq), res);
    });

    // Statuses the library sets by itself (413, 400 for a broken request line)
    // get the JSON error shape; a file's own 416 keeps its empty body, and an
    // injected answer goes out exactly as injected.
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &constReq,
                                                                   httplib::Response &res) {
        if (control::answerInjected())
            return httplib::Server::HandlerResponse::Unhandled;
        const bool readsOnly = constReq.method == "GET" || constReq.method == "HEAD";
        if (res.status == 416 && !res.has_header("Content-Range") && readsOnly) {
            // The library answers 416 before routing when it cannot parse a
            // Range header (another unit, a malformed value). A server may
            // ignore such a header: the request is routed as if it had none.
            auto &req = const_cast<httplib::Request &>(constReq);
            res.status = -1;
            if (preRoute(req, res) == httplib::Server::HandlerResponse::Unhandled)
                routeTable().dispatch(req, res);
            if (res.status == -1)
                res.status = 200;
            return httplib::Server::HandlerResponse::Handled;
        }
        if (res.body.empty() && !res.content_provider_ && (res.status != 416 || !readsOnly))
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
        control::requestWritten();
    });
}

} // namespace standin
