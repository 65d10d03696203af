#pragma once

// Test control (only with --test-control): the request log, injected faults,
// canned answers and the media throttle. The routes live in
// routes/ControlRoutes.cpp.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace standin::control {

void setEnabled(bool on);
bool enabled();

// True for the test-control paths themselves (never logged or faulted).
bool isControlPath(const std::string &path);

// Called first for every request (starts the timer, opens the log entry).
void beginRequest(const httplib::Request &req);
// A fault or canned answer matching the request, applied to `res`; true when
// the request is answered (or its connection dropped).
bool applyInjected(const httplib::Request &req, httplib::Response &res);
// Inside a route's wrapper, before and after its handler.
bool beforeRoute(const httplib::Request &req, httplib::Response &res);
void afterRoute(const httplib::Request &req, httplib::Response &res);
// Closes the log entry of a request answered before routing.
void finishRequest(const httplib::Request &req, const httplib::Response &res);
// The answer being written on this thread was injected (it goes out as given,
// no default error body); requestWritten() ends that for the next request.
bool answerInjected();
void requestWritten();
// Milliseconds since beginRequest on this thread.
qint64 elapsedMs();

// Both throw ApiError (400) for a status outside 100-599 or an unknown mode.
// An optional "headers" object adds headers to the answer.
void addFault(const QJsonObject &fault);
void addCanned(const QJsonObject &canned);
QJsonArray requestsSince(qint64 sequence);
void clearAll(); // faults, canned answers, request log, throttle, audio labels

// Every audio episode offered under ".mp3" (and so served as "audio/mpeg")
// whatever its format, as some podcast hosts label everything; off: each
// under its own ending and type. Cleared with the rest.
void setAudioAsMpeg(bool on);
bool audioAsMpeg();

void setThrottle(qint64 bytesPerSecond);
qint64 throttle(); // 0: off

// Reduces a raw body for the log: at most 4 KiB, secrets masked.
QString maskedBody(const std::string &body);

} // namespace standin::control
