// Play history and play records against the stand-in server, for a signed-in
// user, a device without sign-in and a listener with neither.
#include "RepoTestSupport.h"
#include "ServerRepoFixture.h"

#include "base/LogUtils.h"
#include "base/ToastHost.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "repository/PlayHistoryRepository.h"
#include "repository/PlayRecordRepository.h"
#include "support/LogCapture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Has no trailing slash, because init() cuts it at the last slash to reach the sibling "/device"
// path and the tests append "/flutter", "/device/..." and "/album/latest" to it.
const QString kHistory = u"/api/podcast-management/play-history"_s;

// Takes the task by value and moves it on, since a QCoro::Task cannot be copied. Callers pass the
// repository call directly and get its plain result back.
template<typename T>
T historyWait(QCoro::Task<T> task)
{
    return waitTask(std::move(task));
}

// Gives the top-level key names as a set, so a comparison ignores their order and their values.
// Text that is not a JSON object gives an empty set, which then fails against the expected keys
// instead of crashing.
QSet<QString> keysOf(const QString &jsonText)
{
    const QJsonObject object = QJsonDocument::fromJson(jsonText.toUtf8()).object();
    const QStringList keys = object.keys();
    return QSet<QString>(keys.begin(), keys.end());
}
} // namespace

// Qt Test finds the private slots by name: initTestCase() runs once, init() runs before each test
// function and again before each data row, and a slot ending in _data fills the table for its
// namesake. Renaming one of a pair breaks that link.
class TstPlayHistoryRepositories : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void identityMatrix_data();
    void identityMatrix();
    void positionsAndFinishedFlag();
    void episodeTypeFilter();
    void userIdAsDeviceIdReadsNothing();
    void otherOwnersEntriesStay();
    void answerShapes_data();
    void answerShapes();
    void failuresGiveEmptyResults();
    void latestEntryLogsWithoutDeviceId();
    void playRecordsAreCounted();

private:
    // The three callers that the history tests tell apart; become() turns a value into stored ids
    // and a sign-in state.
    enum class Who { SignedIn, Device, Neither };
    void become(Who who);
    Who whoFromName(const QString &name) const;

    // One server serves the whole run. What the tests share through it is put back by the reset in
    // init(), not by restarting it.
    ServerRepoFixture m_fx;
    // Issued anew by init() for each test or row, so it has no history until a test saves some.
    QString m_device;
    // Looked up once and kept across resets, so it relies on the fixture's user ids staying the
    // same after a reset.
    QString m_user;
};

// A failure here keeps the tests from running, so a server that does not start is reported once,
// with its own output as the message.
void TstPlayHistoryRepositories::initTestCase()
{
    setupGlobalDebugPrint();
    QVERIFY2(m_fx.start(), qPrintable(m_fx.server().output()));
    // Runs before init() first reaches UserData::instance() through become().
    UserData::getInstance();
    m_user = m_fx.id(u"user/newbie"_s);
}

// Gives each test and each data row fresh server data, a new device id and no identity, so no row
// depends on what an earlier one saved or deleted.
void TstPlayHistoryRepositories::init()
{
    // The reset has to come before the device id is requested, so that the id belongs to the data
    // the test then works on.
    QVERIFY(m_fx.server().reset());
    // A device id as the server issues it.
    const StandinServer::Reply reply = m_fx.server().send("POST", kHistory.left(kHistory.lastIndexOf(u'/')) + u"/device"_s,
                                                          "{}", {{"Content-Type", "application/json"}});
    // An answer without an "id" reads as an empty string. The next check stops there, because an
    // empty device id would make the device rows look like "neither".
    m_device = reply.json()[u"id"_s].toString();
    QVERIFY(!m_device.isEmpty());
    // Tests that never call become() themselves, such as playRecordsAreCounted(), therefore run
    // with both stored ids empty and signed out.
    become(Who::Neither);
}

// Identity lives in two places, the ids stored in UserData and the fixture's sign-in state, and
// both must change together. Calling it again within a test switches the caller fully, as
// otherOwnersEntriesStay() does.
void TstPlayHistoryRepositories::become(Who who)
{
    UserData &prefs = UserData::instance();
    // An empty string stands for "no id", so switching away from SignedIn also clears the id left
    // by an earlier call.
    prefs.setStringValue(PrefKeys::id, who == Who::SignedIn ? m_user : QString());
    // A signed-in listener may still have a device id stored; the user wins.
    prefs.setStringValue(PrefKeys::myDefId, who == Who::Neither ? QString() : m_device);
    if (who == Who::SignedIn)
        m_fx.signIn(u"user/newbie"_s);
    else
        m_fx.signOut();
}

// A name other than the first two falls through to Neither, so the spelling has to match the names
// in identityMatrix_data() exactly.
TstPlayHistoryRepositories::Who TstPlayHistoryRepositories::whoFromName(const QString &name) const
{
    return name == u"signed in"_s ? Who::SignedIn : name == u"device"_s ? Who::Device : Who::Neither;
}

// Builds 15 rows, three callers times five operations. Each row says which path the request must
// use, where the device id travels and whether the saved entry is found.
void TstPlayHistoryRepositories::identityMatrix_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");         // "{h}": the saved entry's id
    QTest::addColumn<bool>("sendsDeviceHeader"); // "X-Device-Id" = the device id
    QTest::addColumn<bool>("sendsDeviceId");     // "deviceId" in the query or body
    QTest::addColumn<bool>("findsData");         // the operation sees the saved entry
    for (const QString &who : {u"signed in"_s, u"device"_s, u"neither"_s}) {
        const bool device = who == u"device"_s;
        const bool identified = who != u"neither"_s;
        // Signed in, the entry is deleted at ".../play-history/{h}"; the other two use
        // ".../play-history/device/{h}". "neither" thus takes the device path without a device id,
        // and its delete is expected to fail.
        const QString deletePath = who == u"signed in"_s ? kHistory + u"/{h}"_s : kHistory + u"/device/{h}"_s;
        const QString clearPath = who == u"signed in"_s ? kHistory : kHistory + u"/device/all"_s;
        const QByteArray prefix = who.toUtf8() + " / ";
        // The row name goes through "%s" because addRow() takes a printf format. List and save
        // carry the device id as "deviceId" for the device caller alone.
        QTest::addRow("%s", QByteArray(prefix + "list").constData())
            << who << u"list"_s << u"GET"_s << kHistory + u"/flutter"_s << false << device << identified;
        QTest::addRow("%s", QByteArray(prefix + "save").constData())
            << who << u"save"_s << u"POST"_s << kHistory << false << device << identified;
        // Here the signed-in row expects "deviceId" too, because the test passes the lookup id
        // itself and that id is the user id when signed in.
        QTest::addRow("%s", QByteArray(prefix + "latest").constData())
            << who << u"latest"_s << u"GET"_s << kHistory + u"/album/latest"_s << false << identified << identified;
        // The deletes carry the device id in the header, not in the query or body, so the two
        // flags swap compared with list and save.
        QTest::addRow("%s", QByteArray(prefix + "delete one").constData())
            << who << u"deleteOne"_s << u"DELETE"_s << deletePath << device << false << identified;
        QTest::addRow("%s", QByteArray(prefix + "delete all").constData())
            << who << u"deleteAll"_s << u"DELETE"_s << clearPath << device << false << identified;
    }
}

// Saves an entry as the row's caller, runs one operation, then checks three things: the result the
// repository gives, the rows left in the database, and the single request the server saw.
void TstPlayHistoryRepositories::identityMatrix()
{
    QFETCH(QString, who);
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(bool, sendsDeviceHeader);
    QFETCH(bool, sendsDeviceId);
    QFETCH(bool, findsData);
    become(whoFromName(who));
    const PlayHistoryRepository repo;
    const QString episode = m_fx.id(u"episode/1/3"_s);
    const QString album = m_fx.id(u"album/1/1"_s);

    // Every row starts from a saved position (none is stored for "neither").
    const PlayHistoryBean saved =
        historyWait(repo.addOneAudioPlayHistory(PlayHistoryRepository::positionParams(episode, 61, album)));
    // The id is set only when the server stored the entry, so this already separates "neither"
    // from the two identified callers.
    QCOMPARE(saved.id.has_value(), findsData);
    // "neither" has no saved id, so a well-formed one fills the delete path and the request can
    // still be compared.
    const QString entry = saved.id.value_or(u"00000000-0000-4000-8000-000000000001"_s);
    // For "neither" this is the issued device id, which was not stored in the preferences. Finding
    // no rows under it shows that the save did not land there.
    const QString owner = whoFromName(who) == Who::SignedIn ? m_user : m_device;
    const QString rowsSql = u"SELECT COUNT(*) FROM play_history WHERE owner_id = ?"_s;
    QCOMPARE(m_fx.dbValue(rowsSql, {owner}).toInt() > 0, findsData);

    // The capture and the sequence mark start after the preparatory save, so that its log lines
    // and its request do not count towards the operation under test.
    LogCapture log;
    const qint64 since = m_fx.server().lastSequence();
    if (operation == u"list"_s) {
        // The emptiness test comes first so that at(0) is not reached on an empty page; for
        // "neither" the whole expression is then false, as findsData is.
        const QList<PlayHistoryBean> page = historyWait(repo.queryUsePlayEpisodeHistoryList(PlayHistoryRepository::pageParams(10, 0)));
        QCOMPARE(!page.isEmpty() && page.at(0).episodeIdValue() == episode && page.at(0).currentDuration == 61, findsData);
    } else if (operation == u"save"_s) {
        // A second report for the same episode moves the position from 61 to 62. "neither" gets an
        // entry with position 0 and no album.
        const PlayHistoryBean again =
            historyWait(repo.addOneAudioPlayHistory(PlayHistoryRepository::positionParams(episode, 62, QString())));
        QCOMPARE(again.currentDuration, findsData ? 62 : 0);
        QCOMPARE(again.albumIdValue(), findsData ? album : QString()); // kept when a report has none
    } else if (operation == u"latest"_s) {
        // Picks the user id if one is stored, else the device id, matching the precedence become()
        // sets up. For "neither" both are empty, so the lookup gets an empty id.
        const QString queryId = UserData::instance().getStringValue(PrefKeys::id).isEmpty()
                                    ? UserData::instance().getStringValue(PrefKeys::myDefId)
                                    : UserData::instance().getStringValue(PrefKeys::id);
        const std::optional<PlayHistoryBean> latest = historyWait(repo.getLatestAlbumPlayHistory(album, queryId));
        QCOMPARE(latest.has_value(), findsData);
        if (latest)
            QCOMPARE(latest->episodeIdValue(), episode);
    } else if (operation == u"deleteOne"_s) {
        // For identified callers the row count falls from above zero to 0. For "neither" it was 0
        // before, so the returned false is what tells the cases apart.
        QCOMPARE(historyWait(repo.deleteOnePlayHistory(entry)), findsData);
        QCOMPARE(m_fx.dbValue(rowsSql, {owner}).toInt(), 0);
    } else {
        QCOMPARE(historyWait(repo.deleteUserAllPlayHistory()), findsData);
        QCOMPARE(m_fx.dbValue(rowsSql, {owner}).toInt(), 0);
    }
    // The text stops at "in delete" so that one check fits both deleteOnePlayHistory and
    // deleteUserAllPlayHistory.
    if (!findsData && operation.startsWith(u"delete"_s))
        QVERIFY(log.containsPart(u"Unexpected response type or null data in delete"_s)); // 400 缺少设备标识

    const QJsonArray requests = m_fx.requestsSince(since);
    // Exactly one request is allowed, so an extra lookup or a retry inside the repository would
    // fail here.
    QCOMPARE(requests.size(), 1);
    const QJsonObject request = requests.at(0).toObject();
    QCOMPARE(request[u"method"_s].toString(), method);
    QCOMPARE(request[u"path"_s].toString(), QString(path).replace(u"{h}"_s, entry));
    // A header that was not sent reads as an empty string, which compares equal to QString().
    QCOMPARE(request[u"deviceId"_s].toString(), sendsDeviceHeader ? m_device : QString());
    // Joined so that the same check works for the GETs, which use the query, and the POST, which
    // uses the body.
    const QString sent = request[u"query"_s].toString() + request[u"body"_s].toString();
    // The latest lookup may carry a user id, so it is matched by parameter name and owner. The
    // others are searched for the device id anywhere, which also catches it under another name.
    if (operation == u"latest"_s)
        QCOMPARE(sent.contains(u"deviceId="_s + owner), sendsDeviceId);
    else
        QCOMPARE(sent.contains(m_device), sendsDeviceId);
    if (operation == u"save"_s) {
        // Compares the full key set, so an unexpected extra field fails as well: two keys for
        // signed in and "neither", three for the device.
        QSet<QString> keys{u"episodeId"_s, u"currentDuration"_s};
        if (sendsDeviceId)
            keys << u"deviceId"_s;
        QCOMPARE(keysOf(request[u"body"_s].toString()), keys); // no "albumId" outside an album
    }
}

// Follows one episode from a part-way position to its end, and checks that the same entry is
// updated and marked finished.
void TstPlayHistoryRepositories::positionsAndFinishedFlag()
{
    become(Who::Device);
    const PlayHistoryRepository repo;
    const QString episode = m_fx.id(u"episode/2/1"_s);
    // Read from the database so that the positions below fit whatever length the episode has.
    const int duration = m_fx.dbValue(u"SELECT duration_s FROM episodes WHERE id = ?"_s, {episode}).toInt();
    // Also stops a missing episode, whose duration reads as 0, before it is used as a divisor. The
    // remainder stays below the duration: a length of 100 gives position 61, a length of 50 gives
    // 11.
    QVERIFY(duration > 2);
    historyWait(repo.addOneAudioPlayHistory(PlayHistoryRepository::positionParams(episode, 61 % duration, QString())));
    // value(0) gives a default entry when the list is empty, so a lost save shows up as a failed
    // comparison and not as an out-of-range access.
    PlayHistoryBean first = historyWait(repo.queryUsePlayEpisodeHistoryList(PlayHistoryRepository::pageParams(10, 0))).value(0);
    QCOMPARE(first.currentDuration, 61 % duration);
    QCOMPARE(first.totalDuration, duration);
    QVERIFY(!first.finished);
    QVERIFY(first.episode.has_value());

    // A position equal to the duration counts as finished. The caller sends no finished flag of
    // its own; the answer carries it.
    const PlayHistoryBean done = historyWait(repo.addOneAudioPlayHistory(PlayHistoryRepository::positionParams(episode, duration, {})));
    QVERIFY(done.finished);
    QCOMPARE(done.idValue(), first.idValue()); // one entry per owner and episode
    QCOMPARE(m_fx.dbValue(u"SELECT finished FROM play_history WHERE id = ?"_s, {first.idValue()}).toInt(), 1);
    QCOMPARE(m_fx.dbValue(u"SELECT owner_kind FROM play_history WHERE id = ?"_s, {first.idValue()}).toString(), u"device"_s);
}

// Saves one video and one audio entry, then asks for a single audio entry. If the filter ran after
// paging, the one-entry page could come back empty.
void TstPlayHistoryRepositories::episodeTypeFilter()
{
    become(Who::Device);
    const PlayHistoryRepository repo;
    historyWait(repo.addOneAudioPlayHistory(PlayHistoryRepository::positionParams(m_fx.id(u"episode/2/5"_s), 3, {}))); // video
    historyWait(repo.addOneAudioPlayHistory(PlayHistoryRepository::positionParams(m_fx.id(u"episode/2/1"_s), 4, {}))); // audio
    QVariantMap params = PlayHistoryRepository::pageParams(1, 0);
    // The key starts with a capital letter, and the value 1 keeps the audio entry.
    params.insert(u"EpisodeType"_s, 1);
    const QList<PlayHistoryBean> audioOnly = historyWait(repo.queryUsePlayEpisodeHistoryList(params));
    QCOMPARE(audioOnly.size(), 1);
    QCOMPARE(audioOnly.at(0).episodeIdValue(), m_fx.id(u"episode/2/1"_s));
    // The unfiltered list must hold both entries, which shows that the video was saved and that
    // the filter left it out.
    QCOMPARE(historyWait(repo.queryUsePlayEpisodeHistoryList(PlayHistoryRepository::pageParams(10, 0))).size(), 2);
}

// Runs with the identity init() leaves, signed out and with no stored ids, so the user id passed
// as "deviceId" is all the server has to go on.
void TstPlayHistoryRepositories::userIdAsDeviceIdReadsNothing()
{
    // The demo user has history; without a token, its user id is no key to it.
    const QString demo = m_fx.id(u"user/demo"_s);
    // Without this precondition, the empty answers below would prove nothing.
    QVERIFY(m_fx.dbValue(u"SELECT COUNT(*) FROM play_history WHERE owner_kind = 'user' AND owner_id = ?"_s, {demo})
                .toInt()
            > 0);
    const PlayHistoryRepository repo;
    // The parameters are written out by hand so that "deviceId" can hold a user id.
    QVERIFY(historyWait(repo.queryUsePlayEpisodeHistoryList({{u"MaxResultCount"_s, 10}, {u"deviceId"_s, demo}})).isEmpty());
    // Takes an album from the demo user's own history, so that a lookup without a result cannot be
    // blamed on an album that was never played.
    const QString album = m_fx.dbValue(u"SELECT album_id FROM play_history WHERE owner_id = ? AND album_id IS NOT NULL"_s,
                                       {demo})
                              .toString();
    QVERIFY(!album.isEmpty());
    QVERIFY(!historyWait(repo.getLatestAlbumPlayHistory(album, demo)).has_value());
    // With the token, the user's own history answers whatever "deviceId" says.
    m_fx.signIn(u"user/demo"_s);
    // The device id has no history in this test, so a result can come only from the signed-in
    // user's entries.
    QVERIFY(historyWait(repo.getLatestAlbumPlayHistory(album, m_device)).has_value());
}

// Tries to delete the demo user's entry first as a device and then as another signed-in user,
// covering both delete paths. Both must report false.
void TstPlayHistoryRepositories::otherOwnersEntriesStay()
{
    const QString demo = m_fx.id(u"user/demo"_s);
    const QString entry = m_fx.dbValue(u"SELECT id FROM play_history WHERE owner_id = ?"_s, {demo}).toString();
    become(Who::Device);
    QCOMPARE(historyWait(PlayHistoryRepository().deleteOnePlayHistory(entry)), false);
    become(Who::SignedIn); // newbie
    QCOMPARE(historyWait(PlayHistoryRepository().deleteOnePlayHistory(entry)), false);
    // Counts by entry id, so it also fails if no entry was found at the start and the id was
    // empty.
    QCOMPARE(m_fx.dbValue(u"SELECT COUNT(*) FROM play_history WHERE id = ?"_s, {entry}).toInt(), 1);
}

// Each row fixes the raw answer body for one operation. "expected" depends on the operation:
// "true" or "false" for the deletes, the number of entries for the list, the entry id for a save,
// and "present" or "absent" for the latest entry.
void TstPlayHistoryRepositories::answerShapes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // a summary of the result
    QTest::addColumn<QString>("logLine");  // a line that must appear (prefix)
    QTest::addRow("delete: true") << u"deleteOne"_s << QByteArray("true") << u"true"_s << QString();
    QTest::addRow("delete: data true") << u"deleteOne"_s << QByteArray(R"({"data": true})") << u"true"_s << QString();
    // An object without "data" is not read as a result, even though it says "succeed"; the delete
    // reports false and logs an error.
    QTest::addRow("delete: succeed object") << u"deleteOne"_s << QByteArray(R"({"succeed": true})") << u"false"_s
                                            << u"Error in deleteOnePlayHistory: "_s;
    // Null takes a different log line from a wrong type, so the two cases stay apart in the log.
    QTest::addRow("delete: null") << u"deleteOne"_s << QByteArray("null") << u"false"_s
                                  << u"Unexpected response type or null data in deleteOnePlayHistory"_s;
    // The body is a JSON string holding the word true, not a boolean, and must not pass as
    // success.
    QTest::addRow("clear: text") << u"deleteAll"_s << QByteArray("\"true\"") << u"false"_s
                                 << u"Error in deleteUserAllPlayHistory: "_s;
    // One entry with its position as text is enough to empty the whole list; the bad entry is not
    // converted or skipped.
    QTest::addRow("list: text position") << u"list"_s
                                         << QByteArray(R"({"items": [{"id": "h", "currentDuration": "12"}]})")
                                         << u"0"_s << u"Error in queryUsePlayEpisodeHistoryList: "_s;
    QTest::addRow("list: in data") << u"list"_s << QByteArray(R"({"data": {"items": [{"id": "h1"}, {"id": "h2"}]}})")
                                   << u"2"_s << QString();
    // Unlike the row before it, this has no "items" key, so its one entry is not counted.
    QTest::addRow("list: bare array") << u"list"_s << QByteArray(R"([{"id": "h1"}])") << u"0"_s
                                      << u"Error in queryUsePlayEpisodeHistoryList: "_s;
    QTest::addRow("list: null") << u"list"_s << QByteArray("null") << u"0"_s
                                << u"Unexpected response type or null data in queryUsePlayEpisodeHistoryList"_s;
    QTest::addRow("save: in data") << u"save"_s << QByteArray(R"({"data": {"id": "h9", "currentDuration": 5}})")
                                   << u"h9"_s << QString();
    QTest::addRow("save: array") << u"save"_s << QByteArray("[]") << QString() << u"Error in addOneAudioPlayHistory: "_s;
    // An empty object means "no entry" here, the same as null, and does not become an entry with
    // blank fields.
    QTest::addRow("latest: empty object") << u"latest"_s << QByteArray("{}") << u"absent"_s
                                          << u"🎵 No play history data returned (null or empty)"_s;
    QTest::addRow("latest: null") << u"latest"_s << QByteArray("null") << u"absent"_s
                                  << u"🎵 No play history data returned (null or empty)"_s;
    // A non-empty object with a wrongly typed field counts as an error and not as missing data,
    // hence the different log line.
    QTest::addRow("latest: wrong type") << u"latest"_s << QByteArray(R"({"finished": "yes"})") << u"absent"_s
                                        << u"Error in getLatestAlbumPlayHistory: "_s;
}

// Plants the row's body as the answer to the exact request the repository will make, runs the
// operation and reduces its result to a short text for comparison.
void TstPlayHistoryRepositories::answerShapes()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(QString, logLine);
    // Being signed in fixes the delete paths to the ones without "/device"; the canned paths below
    // depend on that.
    become(Who::SignedIn);
    const PlayHistoryRepository repo;
    // This entry is not saved first: the canned answer alone decides the outcome.
    const QString entry = u"00000000-0000-4000-8000-000000000002"_s;
    LogCapture log;
    QString got;
    if (operation == u"deleteOne"_s) {
        QVERIFY(m_fx.server().canned(u"DELETE"_s, kHistory + u"/"_s + entry, 200, body));
        got = historyWait(repo.deleteOnePlayHistory(entry)) ? u"true"_s : u"false"_s;
    } else if (operation == u"deleteAll"_s) {
        QVERIFY(m_fx.server().canned(u"DELETE"_s, kHistory, 200, body));
        got = historyWait(repo.deleteUserAllPlayHistory()) ? u"true"_s : u"false"_s;
    } else if (operation == u"list"_s) {
        QVERIFY(m_fx.server().canned(u"GET"_s, kHistory + u"/flutter"_s, 200, body));
        got = QString::number(historyWait(repo.queryUsePlayEpisodeHistoryList(PlayHistoryRepository::pageParams(10, 0))).size());
    } else if (operation == u"save"_s) {
        QVERIFY(m_fx.server().canned(u"POST"_s, kHistory, 200, body));
        const PlayHistoryBean saved =
            historyWait(repo.addOneAudioPlayHistory(PlayHistoryRepository::positionParams(m_fx.id(u"episode/1/1"_s), 5, {})));
        // A usable answer must bring its position along, 5 in the "in data" row. Without an id the
        // whole entry must equal a default one, so no half-filled entry slips through.
        got = saved.idValue();
        if (saved.id)
            QCOMPARE(saved.currentDuration, 5);
        else
            QCOMPARE(saved, PlayHistoryBean{});
    } else {
        QVERIFY(m_fx.server().canned(u"GET"_s, kHistory + u"/album/latest"_s, 200, body));
        got = historyWait(repo.getLatestAlbumPlayHistory(m_fx.id(u"album/1/1"_s), m_user)) ? u"present"_s : u"absent"_s;
    }
    QCOMPARE(got, expected);
    // An empty logLine means the row makes no claim about the log, not that nothing was logged.
    if (!logLine.isEmpty())
        QVERIFY2(log.containsPart(logLine), qPrintable(log.lines().join(u'\n')));
}

// Covers a save the server rejects and then a server error on each of the five history methods.
// Callers get an empty value in each case and need no exception handling.
void TstPlayHistoryRepositories::failuresGiveEmptyResults()
{
    become(Who::Device);
    // Connected before the first call, since the spy records only signals emitted after it is
    // created.
    QSignalSpy toasts(&ToastHost::instance(), &ToastHost::toastRequested);
    const PlayHistoryRepository repo;
    // An unknown episode: 404 toast and the zero entry.
    const PlayHistoryBean unknown = historyWait(repo.addOneAudioPlayHistory(
        PlayHistoryRepository::positionParams(u"00000000-0000-4000-8000-000000000003"_s, 5, {})));
    QCOMPARE(unknown, PlayHistoryBean{});
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"单集不存在"_s);
    // A server error on every method: empty results, never an exception.
    QVERIFY(m_fx.server().failNext(QString(), kHistory + u"*"_s, 500, 5));
    // The five calls from here on match the count of 5 given to failNext(): save, list, latest,
    // delete one, delete all. Adding a call means raising that count.
    QCOMPARE(historyWait(repo.addOneAudioPlayHistory(PlayHistoryRepository::positionParams(m_fx.id(u"episode/1/1"_s), 5, {}))),
             PlayHistoryBean{});
    QVERIFY(historyWait(repo.queryUsePlayEpisodeHistoryList(PlayHistoryRepository::pageParams(10, 0))).isEmpty());
    QVERIFY(!historyWait(repo.getLatestAlbumPlayHistory(m_fx.id(u"album/1/1"_s), m_device)).has_value());
    QCOMPARE(historyWait(repo.deleteOnePlayHistory(m_fx.id(u"episode/1/1"_s))), false);
    QCOMPARE(historyWait(repo.deleteUserAllPlayHistory()), false);
    // Neither the rejected save nor the failed one may leave a row behind.
    QCOMPARE(m_fx.dbValue(u"SELECT COUNT(*) FROM play_history WHERE owner_id = ?"_s, {m_device}).toInt(), 0);
}

// Checks the lines the latest lookup writes and that none of them shows the device id.
void TstPlayHistoryRepositories::latestEntryLogsWithoutDeviceId()
{
    become(Who::Device);
    const PlayHistoryRepository repo;
    const QString episode = m_fx.id(u"episode/1/3"_s);
    const QString album = m_fx.id(u"album/1/1"_s);
    historyWait(repo.addOneAudioPlayHistory(PlayHistoryRepository::positionParams(episode, 9, album)));
    // Starts after the save, so the lines examined come from the lookup alone.
    LogCapture log;
    QVERIFY(historyWait(repo.getLatestAlbumPlayHistory(album, m_device)).has_value());
    // The album id is logged in full while the device id is replaced by "***"; the raw and parsed
    // answers below are matched by their start only.
    QVERIFY(log.contains(u"🎵 Fetching album play history with params: {albumId: "_s + album + u", deviceId: ***}"_s));
    QVERIFY(log.contains(u"🎵 Raw API response type: Map"_s));
    QVERIFY(log.containsPart(u"🎵 Raw API response: {"_s));
    QVERIFY(log.containsPart(u"🎵 Parsed JSON data: {"_s));
    QVERIFY(log.contains(u"🎵 Created PlayHistoryBean with episodeId: "_s + episode));
    // The device id is the key to an anonymous history: never in the log.
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(m_device), qPrintable(line));
}

// The repository returns an empty text on success and on failure alike, so the effect is read from
// the episode's counters and the stored rows.
void TstPlayHistoryRepositories::playRecordsAreCounted()
{
    const QString episode = m_fx.id(u"episode/1/2"_s);
    // Reads both counters afresh on each call, so the same lambda gives the values before and
    // after.
    const auto counts = [&] {
        return std::pair(m_fx.dbValue(u"SELECT download_count FROM episodes WHERE id = ?"_s, {episode}).toInt(),
                         m_fx.dbValue(u"SELECT shared_count FROM episodes WHERE id = ?"_s, {episode}).toInt());
    };
    const auto before = counts();
    const PlayRecordRepository repo;
    const qint64 since = m_fx.server().lastSequence();
    QCOMPARE(historyWait(repo.addEpisodeRecord({{u"EpisodeId"_s, episode}, {u"albumId"_s, QString()}, {u"playType"_s, 2}})),
             QString());
    QCOMPARE(historyWait(repo.addEpisodeRecord({{u"EpisodeId"_s, episode}, {u"playType"_s, 3}})), QString());
    // The two records together raise each counter by exactly one, so a record that touched both or
    // neither would fail.
    QCOMPARE(counts(), std::pair(before.first + 1, before.second + 1));
    // Looks at the first of the two requests, the one with an empty "albumId".
    const QJsonObject request = m_fx.requestsSince(since).at(0).toObject();
    QCOMPARE(request[u"path"_s].toString(), u"/api/podcast-management/play-record"_s);
    QVERIFY(request[u"contentType"_s].toString().startsWith(u"application/json"_s));
    // An empty "albumId" is still sent as a key here, whereas a history save leaves it out.
    QCOMPARE(keysOf(request[u"body"_s].toString()), (QSet<QString>{u"EpisodeId"_s, u"albumId"_s, u"playType"_s}));
    // Unknown episodes are only recorded; failures still give the empty text.
    QCOMPARE(historyWait(repo.addEpisodeRecord({{u"EpisodeId"_s, QString()}, {u"albumId"_s, QString()}, {u"playType"_s, 2}})),
             QString());
    // Two records for the episode and one with an empty episode id make 3; the count covers the
    // whole table and relies on the reset in init().
    QCOMPARE(m_fx.dbValue(u"SELECT COUNT(*) FROM play_records"_s).toInt(), 3);
    QVERIFY(m_fx.server().failNext(u"POST"_s, u"/api/podcast-management/play-record"_s, 500));
    QCOMPARE(historyWait(repo.addEpisodeRecord({{u"EpisodeId"_s, episode}, {u"playType"_s, 2}})), QString());
}

// Starts the tests without a GUI application. The .moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstPlayHistoryRepositories)
#include "tst_play_history_repositories.moc"
