// Answers from the server as the client decodes them: the success-body
// decoder, the error-body parser and every record's fromJson, on any bytes.
// A record may refuse a shape with AppError; anything else is a finding.

#include "FuzzTarget.h"

#include "base/AppError.h"
#include "bean/AccountBeans.h"
#include "bean/AlbumBean.h"
#include "bean/AlbumEpisodesBean.h"
#include "bean/AttachmentsBean.h"
#include "bean/AudioBean.h"
#include "bean/AuthorBean.h"
#include "bean/BannerBean.h"
#include "bean/CategoryBean.h"
#include "bean/CommentBean.h"
#include "bean/DefUserBean.h"
#include "bean/FeedbackBean.h"
#include "bean/HomeCategoryBean.h"
#include "bean/HomeTopBean.h"
#include "bean/LocalAudioBean.h"
#include "bean/MsgCountBean.h"
#include "bean/NotificationBean.h"
#include "bean/PlayHistoryBean.h"
#include "bean/PodcastBean.h"
#include "bean/RecommendHotTagBean.h"
#include "bean/SearchResultBean.h"
#include "bean/SettingWebBean.h"
#include "bean/SourceResultBean.h"
#include "bean/SubPodcastBean.h"
#include "bean/UpdateVersionBean.h"
#include "net/ErrMsgBean.h"
#include "net/NetResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The decoded record is dropped, since only the way fromJson ends matters. AppError alone is
// caught: another exception type leaves the target and ends the run.
template<typename Record>
void tryRecord(const QJsonObject &object)
{
    try {
        (void)Record::fromJson(object);
    } catch (const AppError &) {
        // a refused shape: what a record is allowed to do
    }
}

// One object is offered to every type, whichever it was meant for, so each fromJson also meets
// missing fields and values of the wrong type. The list is kept by hand: a new record is fuzzed
// only once it is added here.
void allRecords(const QJsonObject &o)
{
    tryRecord<AccountDeletionRequestBean>(o);
    tryRecord<AccountExistBean>(o);
    tryRecord<AlbumBean>(o);
    tryRecord<AlbumEpisodesBean>(o);
    tryRecord<AlbumGroupBean>(o);
    tryRecord<AttachmentsBean>(o);
    tryRecord<AudioBean>(o);
    tryRecord<AudioTagBean>(o);
    tryRecord<AuthorBean>(o);
    tryRecord<BannerBean>(o);
    tryRecord<CategoryBean>(o);
    tryRecord<CommentBean>(o);
    tryRecord<DataDeletionPreviewBean>(o);
    tryRecord<DefUserBean>(o);
    tryRecord<ErrBean>(o);
    tryRecord<ErrMsgBean>(o);
    tryRecord<FeedbackBean>(o);
    tryRecord<HomeCategoryBean>(o);
    tryRecord<HomeTopBean>(o);
    tryRecord<LocalAudioBean>(o);
    tryRecord<MsgCountBean>(o);
    tryRecord<NotificationBean>(o);
    tryRecord<PlayHistoryBean>(o);
    tryRecord<PodcastBean>(o);
    tryRecord<RecommendHotTagBean>(o);
    tryRecord<ResultBean>(o);
    tryRecord<SearchResultBean>(o);
    tryRecord<SettingWebBean>(o);
    tryRecord<SourceResultBean>(o);
    tryRecord<SubPodcastBean>(o);
    tryRecord<UpdateVersionBean>(o);
    tryRecord<UserBean>(o);
    tryRecord<UserInfoBean>(o);
    tryRecord<VerificationBean>(o);
}

} // namespace

// The body decoders come first and take the raw bytes, so malformed JSON reaches them, once
// labelled as JSON and once as plain text. They run outside any try block, so even an AppError
// from them counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of the input, which gives the decoders a terminated buffer that the fuzzer's own data
    // does not promise.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)decodeSuccessBody(bytes, "application/json; charset=utf-8");
    (void)decodeSuccessBody(bytes, "text/plain");
    (void)ErrMsgBean::fromBody(bytes);

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Records take parsed objects, so bytes that are not JSON, an empty input among them, have
    // nothing more to test.
    if (error.error != QJsonParseError::NoError)
        return 0;
    // An object makes one pass over the records and an array one pass per object in it: [{"id":1},
    // 5, {"id":2}] makes two passes and skips the 5. Arrays inside the array are not entered.
    if (doc.isObject()) {
        allRecords(doc.object());
    } else if (doc.isArray()) {
        for (const QJsonValue &element : doc.array()) {
            if (element.isObject())
                allRecords(element.toObject());
        }
    }
    return 0;
}
