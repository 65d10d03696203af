/*
 * Checks, without any server, how account records are read from JSON and how a failed deletion
 * call is turned into a message. Most tests are tables: a _data slot lists inputs with their
 * expected results, and the slot of the same name runs once per row. The record tests draw the
 * line between input that is tolerated, such as a missing key or null, and input of the wrong
 * type, which raises JsonTypeError. The message tests build NetError values by hand and pass them
 * to static functions of AccountRepository.
 */
#include "bean/AccountBeans.h"
#include "bean/JsonReader.h"
#include "repository/AccountRepository.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Text that is not a JSON object becomes an empty object, so a typing slip in a test literal shows
// up as missing fields, not as a parse error.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// An error for which the server did answer: status and body are set, and message is the client's
// own text, the fallback when the body has nothing usable.
NetError answered(int status, const QByteArray &body, const QString &message)
{
    NetError e;
    e.kind = NetErrorKind::BadResponse;
    e.hasResponse = true;
    e.statusCode = status;
    e.body = body;
    e.message = message;
    return e;
}
} // namespace

// Lets NetError be a test-data column. It stands outside the anonymous namespace because the macro
// specialises a Qt template, which has to happen at global scope.
Q_DECLARE_METATYPE(NetError)

class TstAccountRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parseStatus_data();
    void parseStatus();
    void deletionRequest_data();
    void deletionRequest();
    void userRecords();
    void previewRecord_data();
    void previewRecord();
    void requestDeletionMessage_data();
    void requestDeletionMessage();
    void cancelDeletionMessage_data();
    void cancelDeletionMessage();
    void profileLogIsMasked();
};

void TstAccountRecords::parseStatus_data()
{
    QTest::addColumn<QJsonValue>("value");
    // The status is kept as an int, so the enum itself needs no metatype and a failure prints a
    // number.
    QTest::addColumn<int>("expected");
    QTest::addRow("0") << QJsonValue(0) << int(AccountDeletionStatus::pending);
    QTest::addRow("1") << QJsonValue(1) << int(AccountDeletionStatus::processing);
    QTest::addRow("2") << QJsonValue(2) << int(AccountDeletionStatus::completed);
    QTest::addRow("3") << QJsonValue(3) << int(AccountDeletionStatus::cancelled);
    QTest::addRow("4") << QJsonValue(4) << int(AccountDeletionStatus::failed);
    // Numbers outside 0 to 4 fall back to pending. Names have to match in case too: "cancelled" is
    // recognised, while "Cancelled" ends up as pending like any unknown text, a boolean or an
    // object.
    QTest::addRow("7") << QJsonValue(7) << int(AccountDeletionStatus::pending);
    QTest::addRow("-1") << QJsonValue(-1) << int(AccountDeletionStatus::pending);
    QTest::addRow("cancelled") << QJsonValue(u"cancelled"_s) << int(AccountDeletionStatus::cancelled);
    QTest::addRow("Cancelled") << QJsonValue(u"Cancelled"_s) << int(AccountDeletionStatus::pending);
    QTest::addRow("processing") << QJsonValue(u"processing"_s) << int(AccountDeletionStatus::processing);
    QTest::addRow("unknown text") << QJsonValue(u"gone"_s) << int(AccountDeletionStatus::pending);
    QTest::addRow("boolean") << QJsonValue(true) << int(AccountDeletionStatus::pending);
    QTest::addRow("object") << QJsonValue(QJsonObject{}) << int(AccountDeletionStatus::pending);
}

void TstAccountRecords::parseStatus()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, expected);
    QCOMPARE(int(AccountDeletionRequestBean::parseStatus(value)), expected);
    // The same value read through the whole record has to agree. A status that is present but
    // unknown is set to pending, unlike a missing or null one, which leaves the field empty (see
    // deletionRequest_data).
    const AccountDeletionRequestBean bean = AccountDeletionRequestBean::fromJson(QJsonObject{{u"status"_s, value}});
    QVERIFY(bean.status);
    QCOMPARE(int(*bean.status), expected);
}

void TstAccountRecords::deletionRequest_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("typeError");
    QTest::addColumn<bool>("hasStatus");
    QTest::addColumn<bool>("hasRequestedAt");
    // Part of the text expected in the type error, here the name of the offending key; it is not
    // read for rows without an error.
    QTest::addColumn<QString>("detail");
    QTest::addRow("full") << QByteArray(R"({"id":"r1","userId":"u","status":"pending","statusDescription":null,
        "deletionReason":"不用了","requestedAt":"2025-03-05T08:07:00","scheduledDeletionAt":"2025-06-03T08:07:00",
        "remainingDays":90,"canCancel":true,"cancelledAt":null,"cancellationReason":null,"deletedDataTypes":["a"]})")
                          << false << true << true << u""_s;
    QTest::addRow("status missing") << QByteArray(R"({"id":"r1"})") << false << false << false << u""_s;
    QTest::addRow("status null") << QByteArray(R"({"status":null})") << false << false << false << u""_s;
    // A text that is no date just leaves the field empty, while a number in the same place is a
    // type error.
    QTest::addRow("requestedAt not a date") << QByteArray(R"({"requestedAt":"not a date"})") << false << false
                                            << false << u""_s;
    QTest::addRow("requestedAt number") << QByteArray(R"({"requestedAt":12})") << true << false << false
                                        << u"requestedAt"_s;
    QTest::addRow("remainingDays text") << QByteArray(R"({"remainingDays":"90"})") << true << false << false
                                        << u"remainingDays"_s;
    // Keys marked "not kept" have no field in the record but are type-checked all the same, so a
    // wrong type there fails the whole record.
    QTest::addRow("userId number (not kept)") << QByteArray(R"({"userId":5})") << true << false << false
                                              << u"userId"_s;
    QTest::addRow("cancelledAt object (not kept)") << QByteArray(R"({"cancelledAt":{}})") << true << false << false
                                                   << u"cancelledAt"_s;
    QTest::addRow("deletedDataTypes numbers") << QByteArray(R"({"deletedDataTypes":[1]})") << true << false
                                              << false << u"deletedDataTypes"_s;
}

void TstAccountRecords::deletionRequest()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, typeError);
    QFETCH(bool, hasStatus);
    QFETCH(bool, hasRequestedAt);
    QFETCH(QString, detail);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // Error rows end inside this block. The try is written out because the message has to be
    // searched for the key name.
    if (typeError) {
        try {
            (void)AccountDeletionRequestBean::fromJson(object);
            QFAIL("expected a type error");
        } catch (const JsonTypeError &e) {
            QVERIFY2(e.message().contains(detail), qPrintable(e.message()));
        }
        return;
    }
    const AccountDeletionRequestBean bean = AccountDeletionRequestBean::fromJson(object);
    QCOMPARE(bean.status.has_value(), hasStatus);
    QCOMPARE(bean.requestedAt.has_value(), hasRequestedAt);
    // Only the "full" row has a valid date, so this flag also selects the row whose other fields
    // are compared. The rows in the else branch contain neither remainingDays nor canCancel.
    if (hasRequestedAt) {
        QCOMPARE(bean.requestedAt->date(), QDate(2025, 3, 5));
        QCOMPARE(bean.requestedAt->time(), QTime(8, 7));
        QCOMPARE(bean.remainingDays, std::optional<qint64>(90));
        QCOMPARE(bean.canCancel, std::optional<bool>(true));
        QCOMPARE(bean.deletionReason, std::optional<QString>(u"不用了"_s));
        // The row has an explicit null here, which reads as an empty optional, like a missing key.
        QVERIFY(!bean.statusDescription);
    } else {
        QVERIFY(!bean.remainingDays);
        QVERIFY(!bean.canCancel);
    }
}

void TstAccountRecords::userRecords()
{
    const UserBean signedIn = UserBean::fromJson(parse(R"({"accessToken":"t","podcastUser":{"id":"u1","name":"demo",
        "displayId":"HY1","email":"a@b.cn","gender":1,"ageRange":3,"verified":true,"roleType":0,"creationTime":"x"}})"));
    QCOMPARE(signedIn.accessTokenValue(), u"t"_s);
    QVERIFY(signedIn.hasUser());
    QCOMPARE(signedIn.podcastUser->nameValue(), u"demo"_s);
    QCOMPARE(signedIn.podcastUser->gender, 1);
    QCOMPARE(signedIn.podcastUser->ageRange, 3);
    QVERIFY(!signedIn.podcastUser->avatarFullUrl);

    // A token without a profile is no sign-in.
    const UserBean tokenOnly = UserBean::fromJson(parse(R"({"accessToken":"t","podcastUser":null})"));
    QVERIFY(!tokenOnly.hasUser());
    // An empty object is accepted: text fields stay empty optionals, while gender falls back to 0.
    QVERIFY(!UserBean::fromJson({}).accessToken);

    const UserInfoBean empty = UserInfoBean::fromJson({});
    QVERIFY(!empty.id);
    QCOMPARE(empty.gender, 0);
    // Values are not converted: the text "1" is not taken as the number 1, nor "no" as a boolean,
    // and an array is not accepted as a profile.
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, UserInfoBean::fromJson(parse(R"({"gender":"1"})")));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, UserInfoBean::fromJson(parse(R"({"blocked":"no"})")));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, UserInfoBean::fromJson(parse(R"({"verifiedTime":"2020"})")));
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, UserBean::fromJson(parse(R"({"podcastUser":[]})")));

    QCOMPARE(VerificationBean::fromJson(parse(R"({"succeed":true,"code":null})")).succeed, true);
    // A missing succeed means false here and in ResultBean. A null code is accepted, but a code
    // sent as a number raises a type error.
    QCOMPARE(VerificationBean::fromJson({}).succeed, false);
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, VerificationBean::fromJson(parse(R"({"code":123456})")));
    QCOMPARE(AccountExistBean::fromJson(parse(R"({"exist":true})")).exist, true);
    QCOMPARE(ResultBean::fromJson({}).succeed, false);
}

void TstAccountRecords::previewRecord_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("typeError");
    // Besides the size of the list, -1 stands for no list at all; an empty list would be 0. The
    // rows with a type error carry a 0 that is not read.
    QTest::addColumn<int>("warnings"); // -1: absent
    QTest::addRow("full") << QByteArray(R"({"userData":{"userId":"u","username":"n","email":null,
        "registrationDate":"2024-01-01T00:00:00","lastActiveDate":"x","accountStatus":"active"},
        "dataSummaries":[{"dataType":"a","displayName":"b","count":3,"description":"c",
        "containsSensitiveData":false,"deletionImpact":"d"}],"estimatedDataSize":"1.2 MB",
        "deletionWarnings":["您的 3 个订阅将被移除","w2"],"irrecoverableDataTypes":["a"]})")
                          << false << 2;
    QTest::addRow("warnings missing") << QByteArray("{}") << false << -1;
    // Wrong types are found at depth too: inside a summary, in an element of the list of summaries
    // and in an element of the list of warnings.
    QTest::addRow("summary count text") << QByteArray(R"({"dataSummaries":[{"count":"3"}]})") << true << 0;
    QTest::addRow("summary not object") << QByteArray(R"({"dataSummaries":[1]})") << true << 0;
    QTest::addRow("userData number") << QByteArray(R"({"userData":5})") << true << 0;
    QTest::addRow("warning number") << QByteArray(R"({"deletionWarnings":[1]})") << true << 0;
}

void TstAccountRecords::previewRecord()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, typeError);
    QFETCH(int, warnings);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    if (typeError) {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, DataDeletionPreviewBean::fromJson(object));
        return;
    }
    const DataDeletionPreviewBean bean = DataDeletionPreviewBean::fromJson(object);
    // For 2 the list has to be present and hold two entries; for -1 it has to be absent, and its
    // size is then not read.
    QCOMPARE(bean.deletionWarnings.has_value(), warnings >= 0);
    if (warnings >= 0)
        QCOMPARE(bean.deletionWarnings->size(), warnings);
}

void TstAccountRecords::requestDeletionMessage_data()
{
    QTest::addColumn<NetError>("error");
    QTest::addColumn<QString>("expected");
    // The client's own text, used in most rows so that a result taken from the body can be told
    // from the fallback.
    const QString own = u"400 Bad Request"_s;
    QTest::addRow("error.message") << answered(400, R"({"error":{"code":"PasswordVerificationFailed","message":"密码验证失败"}})", own)
                                   << u"密码验证失败"_s;
    QTest::addRow("message") << answered(400, R"({"message":"password wrong"})", own) << u"password wrong"_s;
    QTest::addRow("error text") << answered(400, R"({"error":"bad things"})", own) << u"bad things"_s;
    QTest::addRow("detail") << answered(400, R"({"detail":"detail text"})", own) << u"detail text"_s;
    QTest::addRow("title") << answered(400, R"({"title":"title text"})", own) << u"title text"_s;
    // A message that is not text is passed over without an error, and the search goes on to
    // detail.
    QTest::addRow("message not text, then detail")
        << answered(400, R"({"message":5,"detail":"d"})", own) << u"d"_s;
    QTest::addRow("plain text body") << answered(502, "upstream down", u"502 Bad Gateway"_s) << u"upstream down"_s;
    // A body that is a JSON string loses its quotes, while a body that is not JSON is used as it
    // is.
    QTest::addRow("JSON string body") << answered(500, "\"oops\"", own) << u"oops"_s;
    QTest::addRow("object without texts") << answered(500, R"({"code":1})", u"500 Internal Server Error"_s)
                                          << u"500 Internal Server Error"_s;
    // The server's generic text counts as no message, so the client's own text with the status is
    // shown in its place.
    QTest::addRow("server says 请求失败") << answered(400, R"({"message":"请求失败"})", u"400 Bad Request"_s)
                                      << u"400 Bad Request"_s;
    // With neither a body nor a message the fixed text remains. The connection error below has no
    // response either, but its message is used.
    NetError silent;
    silent.kind = NetErrorKind::Unknown;
    QTest::addRow("nothing at all") << silent << u"网络请求失败"_s;
    NetError network;
    network.kind = NetErrorKind::Connection;
    network.message = u"Connection refused"_s;
    QTest::addRow("network") << network << u"Connection refused"_s;
}

void TstAccountRecords::requestDeletionMessage()
{
    QFETCH(NetError, error);
    QFETCH(QString, expected);
    QCOMPARE(AccountRepository::requestDeletionErrorMessage(error), expected);
}

void TstAccountRecords::cancelDeletionMessage_data()
{
    QTest::addColumn<NetError>("error");
    QTest::addColumn<QString>("expected");
    // Cancelling reads fewer places than requesting: error.message and message are used, while
    // detail and a plain text body are ignored in favour of the client's own text. The last resort
    // differs as well, "请求失败" instead of "网络请求失败", so the two functions can't stand in for each
    // other.
    QTest::addRow("error.message") << answered(400, R"({"error":{"message":"密码验证失败"}})", u"400"_s)
                                   << u"密码验证失败"_s;
    QTest::addRow("message") << answered(400, R"({"message":"m"})", u"400"_s) << u"m"_s;
    QTest::addRow("detail is not read") << answered(400, R"({"detail":"d"})", u"400 Bad Request"_s)
                                        << u"400 Bad Request"_s;
    QTest::addRow("text body") << answered(400, "text", u"400 Bad Request"_s) << u"400 Bad Request"_s;
    QTest::addRow("nothing") << NetError{} << u"请求失败"_s;
}

void TstAccountRecords::cancelDeletionMessage()
{
    QFETCH(NetError, error);
    QFETCH(QString, expected);
    QCOMPARE(AccountRepository::cancelDeletionErrorMessage(error), expected);
}

void TstAccountRecords::profileLogIsMasked()
{
    // The e-mail address and the phone number must not appear in the text, while the name stays
    // readable.
    const QString text = AccountRepository::maskedProfileText(
        parse(R"({"id":"u","email":"me@example.com","phoneNumber":"13800000000","name":"demo"})"));
    QVERIFY(!text.contains(u"me@example.com"_s));
    QVERIFY(!text.contains(u"13800000000"_s));
    // These two checks rely on compact JSON, with no blank after the colon. The email key is kept
    // and only its value becomes ***.
    QVERIFY(text.contains(u"\"name\":\"demo\""_s));
    QVERIFY(text.contains(u"\"email\":\"***\""_s));
}

QTEST_MAIN(TstAccountRecords)
#include "tst_account_records.moc"
