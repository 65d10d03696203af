#include "support/StandinServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstServerBase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unknownPathIsJson404();
    void refusesNonLoopbackBind();
};

void TstServerBase::unknownPathIsJson404()
{
    StandinServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    QNetworkAccessManager nam;
    std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(server.url(u"/nope"_s))));
    // The reply finishes through the event loop, which has not run since get(), so a spy attached
    // here still sees the signal.
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    QVERIFY(done.wait(10000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    QJsonParseError err;
    const auto doc = QJsonDocument::fromJson(reply->readAll(), &err);
    QCOMPARE(err.error, QJsonParseError::NoError);
    const QJsonObject error = doc.object().value(u"error"_s).toObject();
    QCOMPARE(error.value(u"code"_s).toString(), u"NoRoute"_s);
    QVERIFY(!error.value(u"message"_s).toString().isEmpty());
}

void TstServerBase::refusesNonLoopbackBind()
{
    QProcess process;
    QTemporaryDir dir;
    process.start(QStringLiteral(HEYIN_SERVER_BIN),
                  {u"--bind"_s, u"0.0.0.0"_s, u"--port"_s, u"0"_s, u"--data-dir"_s, dir.path()});
    // The process has to end by itself within ten seconds; the code is compared as well, since
    // ending alone would not tell this exit from another.
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 2);
}

QTEST_MAIN(TstServerBase)
#include "tst_server_base.moc"
