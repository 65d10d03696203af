// The server fuzz target's corpus reaches the handlers: replayed through the
// stand-in in process exactly as the fuzzer feeds it, every route gets at
// least one input that its handler answers (not stopped by routing or by a
// missing sign-in), and every GET route one that it answers with success.
// Without that the fuzzer spends its time on the HTTP parser alone.

#include "FuzzServer.h"
#include "core/RouteTable.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstFuzzCorpus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serverInputsReachEveryRoute();
};

namespace {

struct Answer
{
    int status = 0;
    QString code; // the error body's "code", when any
};

Answer firstAnswer(const std::string &output)
{
    Answer answer;
    const QByteArray bytes = QByteArray::fromStdString(output);
    if (!bytes.startsWith("HTTP/1."))
        return answer;
    answer.status = bytes.mid(9, 3).toInt();
    const qsizetype bodyAt = bytes.indexOf("\r\n\r\n");
    if (bodyAt >= 0) {
        const QJsonObject body = QJsonDocument::fromJson(bytes.mid(bodyAt + 4)).object();
        answer.code = body.value(u"error"_s).toObject().value(u"code"_s).toString();
    }
    return answer;
}

} // namespace

void TstFuzzCorpus::serverInputsReachEveryRoute()
{
    fuzzserver::Server server(false);
    const standin::RouteTable &routes = standin::routeTable();
    QVERIFY(routes.size() > 0);
    std::vector<bool> reached(size_t(routes.size()), false);
    std::vector<bool> succeeded(size_t(routes.size()), false);

    const QDir corpus(QStringLiteral(HEYIN_FUZZ_CORPUS_DIR "/server"));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        QFile file(corpus.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        const QList<QByteArray> requestLine = input.left(input.indexOf('\n')).trimmed().split(' ');
        if (requestLine.size() < 2)
            continue;
        const QByteArray target = requestLine.at(1);
        const std::string path = target.left(target.contains('?') ? target.indexOf('?') : target.size()).toStdString();
        // The server collapses repeated slashes before routing.
        std::string collapsed;
        for (char c : path) {
            if (!(c == '/' && !collapsed.empty() && collapsed.back() == '/'))
                collapsed.push_back(c);
        }
        const int route = routes.indexOf(requestLine.at(0).toStdString(), collapsed);
        const Answer answer = firstAnswer(server.process(input.toStdString()));
        if (route < 0 || answer.status == 0 || answer.status == 401 || answer.code == u"NoRoute"_s
            || answer.code == u"MethodNotAllowed"_s)
            continue;
        reached[size_t(route)] = true;
        if (answer.status >= 200 && answer.status <= 299)
            succeeded[size_t(route)] = true;
    }

    QStringList unreached;
    QStringList noSuccess;
    for (int i = 0; i < routes.size(); ++i) {
        const QString pattern = QString::fromStdString(routes.pattern(i));
        if (pattern.startsWith(u"/_standin"_s) || pattern.startsWith(u"\\/_standin"_s))
            continue; // test control is off in the fuzz target
        if (!reached[size_t(i)])
            unreached << pattern;
        // An uploaded file's address is known only after its upload: the
        // fresh store holds none, so no single input can fetch one.
        else if (routes.method(i) == standin::Method::Get && !succeeded[size_t(i)] && !pattern.contains(u"upload"_s))
            noSuccess << pattern;
    }
    QVERIFY2(unreached.isEmpty(), qPrintable(u"no input reaches: "_s + unreached.join(u", "_s)));
    QVERIFY2(noSuccess.isEmpty(), qPrintable(u"no input succeeds on: "_s + noSuccess.join(u", "_s)));
}

QTEST_GUILESS_MAIN(TstFuzzCorpus)
#include "tst_fuzz_corpus.moc"
