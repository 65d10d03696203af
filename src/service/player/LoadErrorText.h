#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// A media player's failure text for an http(s) source, made telling: the
// players report an HTTP failure with the reason phrase only ("Not Found") and
// a refused connection without the word "network", so one probe request adds
// " (HTTP <status>)", or the prefix "NetworkError: " when the source cannot be
// reached at all.
QCoro::Task<QString> loadErrorWithStatus(QNetworkAccessManager *probe, QString text, QUrl url);

bool isHttpSource(const QUrl &url);
