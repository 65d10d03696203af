#include "FeedbackTestSupport.h"

#include "bean/AlbumBean.h"
#include "bean/MediaItem.h"
#include "bean/PodcastBean.h"
#include "nav/Navigator.h"
#include "support/FailOnWarnings.h"
#include "support/LogCapture.h"
#include "utils/AppUtils.h"
#include "vm/program/PodcastFeedbackViewModel.h"

using namespace Qt::StringLiterals;
using namespace feedbacktest;

class TstPodcastFeedback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void readsTheProgramme_data();
    void readsTheProgramme();
    void fromProgrammeRecord();
    void kinds_data();
    void kinds();
    void threePicturesInGridOrder();
    void failures_data();
    void failures();
    void grabs();

private:
    // Fetches the record over the server's own interface, so the server must be running. The
    // reply's status is not checked here; fromProgrammeRecord verifies the id and logo before
    // relying on them.
    PodcastBean seededProgramme()
    {
        const QString id = StandinServer::seedId(u"podcast/1"_s);
        const StandinServer::Reply reply = m_rig.server.get(u"/api/podcast-management/podcast/flutter/"_s + id);
        return PodcastBean::fromJson(reply.json().toObject());
    }
    // Despite its key, EpisodeId carries the whole object, whose type tells the view model how to
    // read it. An invalid variant leaves the key out entirely, which is how the absent argument is
    // tested. Returns null when the page does not open.
    PodcastFeedbackViewModel *openForm(const QVariant &argument)
    {
        const QVariantMap args = argument.isValid() ? QVariantMap{{u"EpisodeId"_s, argument}} : QVariantMap{};
        QQuickItem *page = m_rig.open(u"/podcast/feedback"_s, args);
        return page ? PageRig::child<PodcastFeedbackViewModel>(page) : nullptr;
    }
    // Returns the first match on the current page, or null if nothing by that name is showing.
    QQuickItem *visible(const QString &name) const
    {
        const QList<QQuickItem *> found = PageRig::visibleItems(m_rig.currentPage(), name);
        return found.isEmpty() ? nullptr : found.constFirst();
    }

    PageRig m_rig;
    QTemporaryDir m_pictures;
};

void TstPodcastFeedback::initTestCase()
{
    QVERIFY(m_pictures.isValid());
    QVERIFY(m_rig.start());
}

void TstPodcastFeedback::init()
{
    failOnAnyWarning();
    signIn(m_rig.server);
    QVERIFY(m_rig.home());
}

void TstPodcastFeedback::cleanupTestCase()
{
    m_rig.stop();
}

// Each row gives one argument and the id, name and icon to be read from it. Missing values must
// come out as empty strings, whatever the argument's type.
void TstPodcastFeedback::readsTheProgramme_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QStringList>("expected"); // id, name, icon

    PodcastBean podcast;
    podcast.id = u"p-1"_s;
    podcast.name = u"晨读"_s;
    podcast.logoFullUrl = u"https://img.example/p1.png"_s;
    QTest::addRow("programme record") << QVariant::fromValue(podcast)
                                      << QStringList{u"p-1"_s, u"晨读"_s, u"https://img.example/p1.png"_s};
    // An album has no programme fields read from itself: the values come from the programme nested
    // in it, and are all empty when there is none.
    AlbumBean album;
    album.podcast = podcast;
    QTest::addRow("album: its programme") << QVariant::fromValue(album)
                                          << QStringList{u"p-1"_s, u"晨读"_s, u"https://img.example/p1.png"_s};
    QTest::addRow("album without programme") << QVariant::fromValue(AlbumBean{}) << QStringList{u""_s, u""_s, u""_s};
    PodcastBean nameless;
    nameless.id = u"p-2"_s;
    QTest::addRow("programme without name or logo") << QVariant::fromValue(nameless)
                                                    << QStringList{u"p-2"_s, u""_s, u""_s};
    // A media item spreads the values out: the name is its artist, while the icon and the
    // programme id sit in the extras map.
    MediaItem item;
    item.artist = u"夜听"_s;
    item.extras = {{MediaItemKeys::playingAuthorIcon, u"https://img.example/n.png"_s},
                   {MediaItemKeys::playingPodcastId, u"p-3"_s}};
    QTest::addRow("media item") << QVariant::fromValue(item)
                                << QStringList{u"p-3"_s, u"夜听"_s, u"https://img.example/n.png"_s};
    // fromValue has already copied the item into the row above, so removing the key affects only
    // the next row.
    item.extras.remove(MediaItemKeys::playingPodcastId);
    QTest::addRow("media item without programme id") << QVariant::fromValue(item)
                                                     << QStringList{u""_s, u"夜听"_s, u"https://img.example/n.png"_s};
    // A bare string must not be taken for a programme id.
    QTest::addRow("anything else") << QVariant(u"p-9"_s) << QStringList{u""_s, u""_s, u""_s};
    QTest::addRow("absent") << QVariant() << QStringList{u""_s, u""_s, u""_s};
}

void TstPodcastFeedback::readsTheProgramme()
{
    QFETCH(QVariant, argument);
    QFETCH(QStringList, expected);
    const QVariantMap args = argument.isValid() ? QVariantMap{{u"EpisodeId"_s, argument}} : QVariantMap{};
    // Runs without a page. The entry is declared before the view model and so outlives it, which
    // matters because the view model is handed its address.
    RouteEntry entry(u"screen/program/PodcastFeedbackPage.qml"_s, args, true, false);
    PodcastFeedbackViewModel vm;
    vm.setRoute(&entry);
    QCOMPARE((QStringList{vm.podcastId(), vm.podcastName(), vm.podcastIcon()}), expected);
    vm.setDescription(u"x"_s);
    // The whole object is compared, so an unexpected key fails too. The programme id is sent even
    // when empty, and the kind is 1 until another is chosen. Pictures, platform and app version
    // are not part of these parameters; they show up in the sent body.
    QCOMPARE(vm.buildSubmitParams(), (QJsonObject{{u"text"_s, u"x"_s},
                                                  {u"podcastId"_s, expected.at(0)},
                                                  {u"podcastCommentType"_s, 1}}));
}

void TstPodcastFeedback::fromProgrammeRecord()
{
    const PodcastBean podcast = seededProgramme();
    // Guards against an empty record: without an id or a logo, the comparisons below could match
    // empty against empty.
    QVERIFY(!podcast.idValue().isEmpty());
    QVERIFY(!podcast.logoFullUrlValue().isEmpty());
    PodcastFeedbackViewModel *vm = openForm(QVariant::fromValue(podcast));
    QVERIFY(vm);
    // The form closes after a successful submit and its route entry may be destroyed with it. The
    // guarded pointer lets the later wait accept either a closed entry or one already gone.
    QPointer<RouteEntry> route = m_rig.currentRoute();
    QQuickItem *name = visible(u"programmeName"_s);
    QVERIFY(name);
    QCOMPARE(name->property("text").toString(), podcast.nameValue());
    QQuickItem *icon = visible(u"programmeIcon"_s);
    QVERIFY(icon);
    QCOMPARE(icon->property("url").toString(), podcast.logoFullUrlValue());
    // The picture loads asynchronously, so a correct address alone does not show that it arrived.
    QTRY_VERIFY(icon->property("loaded").toBool());
    QCOMPARE(vm->typeList(), (QStringList{u"节目反馈"_s, u"发布见证"_s}));

    LogCapture log;
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    vm->setDescription(u"这期节目的音量偏小"_s);
    m_rig.click(visible(u"feedbackSubmit"_s));
    QTRY_VERIFY_WITH_TIMEOUT(toasts.texts().contains(u"反馈成功"_s), 10000);
    QTRY_VERIFY(!route || !route->isOpen());
    const QList<QJsonObject> sent = requestsTo(m_rig.server, kPodcastCommentPath, since);
    QCOMPARE(sent.size(), 1);
    // The three parameters of the form plus the three added on sending: resource ids, platform and
    // app version. Without pictures, resourceIds is still sent, as an empty array.
    const QJsonObject expected{{u"text"_s, u"这期节目的音量偏小"_s},
                               {u"podcastId"_s, podcast.idValue()},
                               {u"podcastCommentType"_s, 1},
                               {u"resourceIds"_s, QJsonArray{}},
                               {u"platformType"_s, 0},
                               {u"appVersion"_s, AppUtils::platformAppVersion()}};
    QCOMPARE(bodyOf(sent.first()), expected);
    QVERIFY(log.containsPart(u"=== PodcastFeedbackViewModel submitFeedback ==="_s));
    QVERIFY(log.containsPart(u"Final params being sent: "_s));
}

// Taps are indexes into the type list, and the value sent is the index plus one: 发布见证 at index 1
// sends 2. Tapping the same type twice leaves it selected, so the buttons do not toggle off.
void TstPodcastFeedback::kinds_data()
{
    QTest::addColumn<QList<int>>("taps");
    QTest::addColumn<int>("podcastCommentType");
    QTest::addRow("untouched") << QList<int>{} << 1;
    QTest::addRow("发布见证") << QList<int>{1} << 2;
    QTest::addRow("发布见证 tapped twice") << QList<int>{1, 1} << 2;
    QTest::addRow("back to 节目反馈") << QList<int>{1, 0} << 1;
}

void TstPodcastFeedback::kinds()
{
    QFETCH(QList<int>, taps);
    QFETCH(int, podcastCommentType);
    PodcastFeedbackViewModel *vm = openForm(QVariant::fromValue(seededProgramme()));
    QVERIFY(vm);
    for (int tap : std::as_const(taps))
        m_rig.click(visible(u"feedbackType"_s + QString::number(tap)));
    // Whatever was tapped, exactly one type is checked, including when nothing was tapped.
    QCOMPARE(vm->checkTypeList().size(), 1);
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    vm->setDescription(u"见证"_s);
    vm->commitFeedback();
    QTRY_VERIFY_WITH_TIMEOUT(toasts.texts().contains(u"反馈成功"_s), 10000);
    const QList<QJsonObject> sent = requestsTo(m_rig.server, kPodcastCommentPath, since);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(bodyOf(sent.first()).value(u"podcastCommentType"_s).toInt(), podcastCommentType);
}

void TstPodcastFeedback::threePicturesInGridOrder()
{
    PodcastFeedbackViewModel *vm = openForm(QVariant::fromValue(seededProgramme()));
    QVERIFY(vm);
    // Adding x, y, z must give uploads in the order z, y, x: the newest picture comes first in the
    // grid.
    for (const QString &name : {u"x.png"_s, u"y.png"_s, u"z.png"_s})
        vm->addPicPathToList(writePicture(m_pictures.path(), name, Qt::cyan));
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    vm->setDescription(u"图"_s);
    vm->commitFeedback();
    QTRY_VERIFY_WITH_TIMEOUT(toasts.texts().contains(u"反馈成功"_s), 10000);
    QCOMPARE(requestsTo(m_rig.server, kUploadPath, since).size(), 3);
    const QStringList uploaded = lastUploadedNames(m_rig.server, 3);
    QCOMPARE(uploaded, (QStringList{u"z.png"_s, u"y.png"_s, u"x.png"_s}));
    const QList<QJsonObject> sent = requestsTo(m_rig.server, kPodcastCommentPath, since);
    QCOMPARE(sent.size(), 1);
    QStringList named;
    // Turns the ids in the submitted body back into file names, to show that they follow the
    // upload order and not some other order of the same three pictures.
    for (const QJsonValue &id : bodyOf(sent.first()).value(u"resourceIds"_s).toArray())
        named << uploadedNameOf(m_rig.server, id.toString());
    QCOMPARE(named, uploaded);
}

// The fault word selects the setup in failures(). "none" matches no branch there: the empty text
// alone is what stops that submit.
void TstPodcastFeedback::failures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toast");
    QTest::addRow("empty description") << u"none"_s << QString() << u"未输入问题描述"_s;
    QTest::addRow("signed out") << u"signedOut"_s << u"文字"_s << u"请先登录后再提交反馈"_s;
    QTest::addRow("upload fails") << u"upload500"_s << u"文字"_s << u"提交失败: Exception: 图片上传失败"_s;
    QTest::addRow("server answers 500") << u"feedback500"_s << u"文字"_s << u"反馈失败"_s;
    QTest::addRow("media item without programme id: sent empty, refused")
        << u"noProgramme"_s << u"文字"_s << u"反馈失败"_s;
}

void TstPodcastFeedback::failures()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);
    QFETCH(QString, toast);
    QVariant argument = QVariant::fromValue(seededProgramme());
    if (fault == u"noProgramme"_s) {
        // Only the artist is set, so the form has a name to show but no programme id to send.
        MediaItem item;
        item.artist = u"夜听"_s;
        argument = QVariant::fromValue(item);
    }
    PodcastFeedbackViewModel *vm = openForm(argument);
    QVERIFY(vm);
    RouteEntry *route = m_rig.currentRoute();
    vm->setDescription(text);
    // A picture is needed here, since without one there would be no upload to fail. The fault is
    // set after the form opens and before the submit.
    if (fault == u"upload500"_s) {
        vm->addPicPathToList(writePicture(m_pictures.path(), u"f.png"_s, Qt::red));
        QVERIFY(m_rig.server.failNext(u"POST"_s, kUploadPath, 500));
    } else if (fault == u"feedback500"_s) {
        QVERIFY(m_rig.server.failNext(u"POST"_s, kPodcastCommentPath, 500));
    } else if (fault == u"signedOut"_s) {
        // Signing out happens with the form already open, so the check at submit time is what gets
        // tested.
        signOut();
    }
    const QStringList pictures = vm->picPaths();
    ToastSpy toasts;
    const qint64 since = m_rig.server.lastSequence();
    vm->commitFeedback();
    // Compares the last toast, so earlier ones, if there are some, do not matter.
    QTRY_VERIFY_WITH_TIMEOUT(!toasts.texts().isEmpty() && toasts.texts().constLast() == toast, 10000);
    // The loader must go away after a failure as well, or it would keep covering a form the
    // listener still needs.
    QTRY_VERIFY(!GlobalLoader::instance().isShowing());
    QVERIFY(route->isOpen());
    QCOMPARE(vm->description(), text);
    QCOMPARE(vm->picPaths(), pictures);
    if (fault == u"noProgramme"_s) {
        const QList<QJsonObject> sent = requestsTo(m_rig.server, kPodcastCommentPath, since);
        QCOMPARE(sent.size(), 1);
        // Checked separately because reading a missing key as a string also gives an empty one;
        // this tells "sent empty" from "not sent".
        QVERIFY(bodyOf(sent.first()).contains(u"podcastId"_s));
        QCOMPARE(bodyOf(sent.first()).value(u"podcastId"_s).toString(), QString());
    }
}

void TstPodcastFeedback::grabs()
{
    ToastHost::instance().dismiss();
    PodcastFeedbackViewModel *vm = openForm(QVariant::fromValue(seededProgramme()));
    QVERIFY(vm);
    // Waits for the icon so that the picture does not depend on how fast it loads.
    QTRY_VERIFY(visible(u"programmeIcon"_s)->property("loaded").toBool());
    vm->addPicPathToList(writePicture(m_pictures.path(), u"g.png"_s, QColor(u"#A9DFBF"_s)));
    m_rig.click(visible(u"feedbackType1"_s));
    QVERIFY(m_rig.grab(u"podcast_feedback"_s));
    QVERIFY(m_rig.grab(u"podcast_feedback_wide"_s, 1280, 800));
    // Clears the text and the only picture, leaving nothing entered in this form before the next
    // one is opened without an argument.
    vm->setDescription(QString());
    vm->deletePic(vm->picPaths().constFirst());
    QVERIFY(openForm(QVariant()));
    QVERIFY(m_rig.grab(u"podcast_feedback_no_argument"_s));
}

// As the class lives in this source file, the moc output is included after it to supply the
// meta-object code.
QTEST_MAIN(TstPodcastFeedback)
#include "tst_podcast_feedback.moc"
