/*
 * Checks the Chinese and English texts from the raw message table up to a running app. Most tests
 * load a locale through S and read the texts back through C++ getters, through properties as QML
 * does, or by key through Intl. The current locale and the registered catalogues are shared by the
 * whole process, so they are reset before each test, and within a test the order of loads matters.
 * The later tests go through LocalizationScope and IntlUtils, and the last two through MivoApp,
 * which takes its language from the stored preferences.
 */
#include "app/MivoApp.h"
#include "base/IntlUtils.h"
#include "base/intl/ClassicFooterTexts.h"
#include "base/intl/LocalizationScope.h"
#include "base/intl/MessageCatalogue.h"
#include "base/intl/MessageTable.h"
#include "base/intl/S.h"
#include "db/PrefKeys.h"
#include "db/UserData.h"
#include "net/NetHooks.h"
#include "support/LogCapture.h"
#include "support/QmlHarness.h"
#include "support/TempAppDirs.h"

#include <QMetaProperty>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Script and country default to null strings, which are not the same as empty ones; textsByLocale
// has a row for the empty country.
AppLocale locale(const QString &language, const QString &script = {}, const QString &country = {})
{
    return AppLocale{language, script, country};
}

// A getter read through the property system, as QML reads it.
QString getter(const char *key)
{
    // Reads the default instance, not the one a load returned, so it also shows that instances
    // agree. An unknown name gives an invalid variant, which would turn into an empty text; qFatal
    // ends the run instead.
    const QVariant value = S::defaultInstance()->property(key);
    if (!value.isValid())
        qFatal("no getter %s", key);
    return value.toString();
}

// IntlUtils keeps its own localizations and locale on top of what S has loaded, so resetting one
// alone would leave the other with old state.
void resetAll()
{
    S::resetForTesting();
    IntlUtils::resetForTesting();
}

// Only the start of the log line is matched; whatever follows it is left open.
const QString kFailLine = u"Failed to initialize localizations from context: "_s;
} // namespace

class TstMessageCatalogue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each data row as well, so every row starts with nothing loaded.
    void init() { resetAll(); }
    void cleanupTestCase() { resetAll(); }

    void catalogueCounts();
    void gettersMatchTheTable();
    void exactTexts_data();
    void exactTexts();
    void textsByLocale_data();
    void textsByLocale();
    void beforeAnyLoadThenZh();
    void getterNotifiesOnLocaleChange();
    void delegateSupports_data();
    void delegateSupports();
    void canonicalForm_data();
    void canonicalForm();
    void initializeMessagesRegisters();
    void registrationForgetsTheRememberedPick();
    void missingKeyGivesDefaultWithoutLog();
    void contextInitialisation();
    void footerTextsFollowTheLanguage_data();
    void footerTextsFollowTheLanguage();
    void qmlBindingFollowsTheAppLocale();
    void startsInEnglishFromThePreferences();
};

void TstMessageCatalogue::catalogueCounts()
{
    int zh = 0, en = 0, english = 0, getters = 0;
    QStringList englishKeys;
    QString previous;
    for (const MessageRow &row : messageTable()) {
        QVERIFY2(previous < row.key, qPrintable(row.key.toString())); // code-point order, no duplicates
        previous = row.key.toString();
        // Every row counts as English, but only rows marked inZh count as Chinese: 154 against
        // 152, so two keys exist in English alone.
        ++en;
        zh += row.inZh;
        getters += row.hasGetter;
        // Collects the keys that are in both catalogues with different texts, 13 in all. The other
        // 139 of the 152 read the same in both, which is why later tests expect 确认 for confirmStr
        // even under en.
        if (row.inZh && row.zh != row.en)
            englishKeys << row.key.toString();
    }
    english = englishKeys.size();
    QCOMPARE(zh, 152);
    QCOMPARE(en, 154);
    QCOMPARE(getters, 111);
    QCOMPARE(english, 13);
    QCOMPARE(englishKeys,
             (QStringList{u"cameraPermissionDenied"_s, u"cameraPermissionRequired"_s, u"deleteAccountConfirmContent"_s,
                          u"deleteAccountConfirmTitle"_s, u"deleteAccountStr"_s, u"deleteAccountSuccessStr"_s,
                          u"downloadQrCode"_s, u"mineShareAppStr"_s, u"scanFailed"_s, u"scanQrCode"_s,
                          u"scanResult"_s, u"shareAppStr"_s, u"shareAppTipsStr"_s}));

    // Each catalogue is built only when a load registers it.
    QVERIFY(!Intl::findExact(u"zh"_s)->isBuilt());
    QVERIFY(!Intl::findExact(u"en"_s)->isBuilt());
    // English goes first to show that loading one language doesn't build the other.
    S::load(locale(u"en"_s));
    QVERIFY(!Intl::findExact(u"zh"_s)->isBuilt());
    QCOMPARE(Intl::findExact(u"en"_s)->size(), 154);
    S::load(locale(u"zh"_s));
    QCOMPARE(Intl::findExact(u"zh"_s)->size(), 152);
}

void TstMessageCatalogue::gettersMatchTheTable()
{
    const QMetaObject &meta = S::staticMetaObject;
    QStringList properties;
    // Starting at propertyOffset leaves out the properties inherited from QObject, such as
    // objectName.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        properties << QString::fromLatin1(meta.property(i).name());
    // The table is already in code-point order, which catalogueCounts checks, so sorting the
    // property names is enough to compare the lists. A getter without a table row fails just as a
    // row without its getter does.
    properties.sort();
    QStringList expected;
    for (const MessageRow &row : messageTable()) {
        if (row.hasGetter)
            expected << row.key.toString();
    }
    QCOMPARE(properties, expected);

    // Defaults before any load; then every getter under en gives the English
    // text and under zh the Chinese one (or its default when zh lacks it).
    for (const MessageRow &row : messageTable()) {
        if (!row.hasGetter)
            continue;
        const QByteArray key = row.key.toLatin1();
        // Nothing has been loaded here, so each getter falls back to its built-in default, which
        // must equal the English text.
        QCOMPARE(getter(key.constData()), row.en.toString());
    }
    S::load(locale(u"zh"_s));
    for (const MessageRow &row : messageTable()) {
        if (row.hasGetter)
            QCOMPARE(getter(row.key.toLatin1().constData()), (row.inZh ? row.zh : row.en).toString());
    }
    // Going back to English after Chinese shows that the getters don't hold on to the texts of an
    // earlier load.
    S::load(locale(u"en"_s));
    for (const MessageRow &row : messageTable()) {
        if (row.hasGetter)
            QCOMPARE(getter(row.key.toLatin1().constData()), row.en.toString());
    }
}

void TstMessageCatalogue::exactTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // Qt Test calls a data function before init, so this one resets for itself. The texts are
    // copied into the rows while zh is loaded, and the resets that follow can't change them.
    S::resetForTesting();
    S::load(locale(u"zh"_s));
    const S *s = S::current();
    // Spaces are part of these texts: this one ends in a space, and the next two have one before
    // the closing bracket.
    QTest::addRow("updateTodayTipsStr") << s->updateTodayTipsStr() << u"今日更新 | Updated today "_s;
    QTest::addRow("privacyPolicyStr") << s->privacyPolicyStr() << u"《隐私权保护声明 》"_s;
    QTest::addRow("userAgreementStr") << s->userAgreementStr() << u"《用户协议 》"_s;
    QTest::addRow("registerAccountTipsStr") << s->registerAccountTipsStr()
                                            << u"设置后不可更改, 中、英均可, 英文最长10个字符中文最长5个汉字"_s;
    QTest::addRow("addSubscription") << s->addSubscription() << u"+ 订阅"_s;
    QTest::addRow("welcomeTipsStr") << s->welcomeTipsStr() << u"你好，欢迎来到禾音"_s;
    S::resetForTesting();
}

void TstMessageCatalogue::exactTexts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TstMessageCatalogue::textsByLocale_data()
{
    QTest::addColumn<AppLocale>("appLocale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("texts"); // getter=text pairs
    QTest::addRow("zh") << locale(u"zh"_s) << u"zh"_s
                        << QStringList{u"confirmStr=确认"_s, u"cameraStr=相机"_s, u"deleteAccountStr=删除账户"_s,
                                       u"userAgreementStr=《用户协议 》"_s, u"scanQrCode=扫描二维码"_s};
    // There is no catalogue for the full name, so the texts come from zh while the locale name
    // keeps script and country.
    QTest::addRow("zh_Hans_CN") << locale(u"zh"_s, u"Hans"_s, u"CN"_s) << u"zh_Hans_CN"_s
                                << QStringList{u"confirmStr=确认"_s, u"deleteAccountStr=删除账户"_s};
    QTest::addRow("en_US") << locale(u"en"_s, {}, u"US"_s) << u"en_US"_s
                           << QStringList{u"scanQrCode=Scan QR Code"_s, u"confirmStr=确认"_s,
                                          u"deleteAccountStr=Delete Account"_s};
    // An empty country must not leave a trailing separator: the name is "en", not "en_".
    QTest::addRow("en, empty country") << locale(u"en"_s, {}, QString(u""_s)) << u"en"_s
                                       << QStringList{u"scanResult=Scan Result"_s};
    // A whole locale name passed as the language is put into canonical form, with an underscore
    // and an upper-case country.
    QTest::addRow("zh-cn canonical") << locale(u"zh-cn"_s) << u"zh_CN"_s
                                     << QStringList{u"confirmStr=确认"_s, u"scanResult=扫描结果"_s};
    // French has no catalogue. The load still succeeds and the current name becomes fr, but the
    // getters give their defaults, which are the English texts.
    QTest::addRow("fr") << locale(u"fr"_s) << u"fr"_s
                        << QStringList{u"deleteAccountStr=Delete Account"_s, u"scanQrCode=Scan QR Code"_s,
                                       u"confirmStr=确认"_s};
}

void TstMessageCatalogue::textsByLocale()
{
    QFETCH(AppLocale, appLocale);
    QFETCH(QString, name);
    QFETCH(QStringList, texts);
    S *loaded = S::load(appLocale);
    QVERIFY(loaded);
    QCOMPARE(S::current(), loaded);
    QCOMPARE(S::localeNameOf(appLocale), name);
    QCOMPARE(Intl::currentLocaleName(), std::optional<QString>(name));
    for (const QString &pair : texts) {
        const QString key = pair.section(u'=', 0, 0);
        // Takes everything after the first '=', so a text may itself contain that sign.
        const QString text = pair.section(u'=', 1);
        QCOMPARE(loaded->property(key.toLatin1().constData()).toString(), text);
        QCOMPARE(getter(key.toLatin1().constData()), text); // every instance alike
    }
}

void TstMessageCatalogue::beforeAnyLoadThenZh()
{
    QCOMPARE(S::current(), nullptr);
    // Works with nothing loaded: the shared instance then answers with the defaults.
    S *first = IntlUtils::localizations();
    QVERIFY(first);
    QCOMPARE(IntlUtils::localizations(), first); // shared, not a new object per call
    QCOMPARE(first->deleteAccountStr(), u"Delete Account"_s);
    QCOMPARE(first->confirmStr(), u"确认"_s);

    S *zh = S::load(locale(u"zh"_s));
    // An instance doesn't keep the texts of its time; it looks them up on each call, so a pointer
    // taken before a load stays usable after it.
    QCOMPARE(first->deleteAccountStr(), u"删除账户"_s); // the old instance follows
    QCOMPARE(IntlUtils::localizations(), zh);
}

void TstMessageCatalogue::getterNotifiesOnLocaleChange()
{
    S *s = S::defaultInstance();
    QSignalSpy spy(s, &S::localeChanged);
    S::load(locale(u"zh"_s));
    QCOMPARE(spy.count(), 1);
    // Loading the current locale again must not notify, or bindings would be evaluated for
    // nothing.
    S::load(locale(u"zh"_s));
    QCOMPARE(spy.count(), 1);
    S::load(locale(u"en"_s));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(s->property("deleteAccountStr").toString(), u"Delete Account"_s);
}

void TstMessageCatalogue::delegateSupports_data()
{
    // Only the language decides, whatever the script or country, and the match is case-sensitive:
    // "EN" is refused.
    QTest::addColumn<AppLocale>("appLocale");
    QTest::addColumn<bool>("supported");
    QTest::addRow("zh_Hant_TW") << locale(u"zh"_s, u"Hant"_s, u"TW"_s) << true;
    QTest::addRow("en_GB") << locale(u"en"_s, {}, u"GB"_s) << true;
    QTest::addRow("zh") << locale(u"zh"_s) << true;
    QTest::addRow("fr") << locale(u"fr"_s) << false;
    QTest::addRow("ja") << locale(u"ja"_s) << false;
    QTest::addRow("EN, other case") << locale(u"EN"_s) << false;
}

void TstMessageCatalogue::delegateSupports()
{
    QFETCH(AppLocale, appLocale);
    QFETCH(bool, supported);
    QCOMPARE(AppLocalizationDelegate::isSupported(appLocale), supported);
    QCOMPARE(AppLocalizationDelegate::shouldReload(), false);
}

void TstMessageCatalogue::canonicalForm_data()
{
    // The separator may follow two or three letters, as in en-us and fil-ph. A short tail is
    // upper-cased, so us becomes US, but Hans keeps its case. The four-character en_u comes back
    // unchanged, and so does a name without a separator. "C" is a special case that becomes
    // en_ISO.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("canonical");
    QTest::addColumn<QString>("language");
    QTest::addRow("C") << u"C"_s << u"en_ISO"_s << u"C"_s;
    QTest::addRow("en-us") << u"en-us"_s << u"en_US"_s << u"en"_s;
    QTest::addRow("zh_cn") << u"zh_cn"_s << u"zh_CN"_s << u"zh"_s;
    QTest::addRow("zh-Hans") << u"zh-Hans"_s << u"zh_Hans"_s << u"zh"_s;
    QTest::addRow("zh_Hans_CN") << u"zh_Hans_CN"_s << u"zh_Hans_CN"_s << u"zh"_s;
    QTest::addRow("short") << u"en"_s << u"en"_s << u"en"_s;
    QTest::addRow("four chars") << u"en_u"_s << u"en_u"_s << u"en"_s;
    QTest::addRow("three-letter language") << u"fil-ph"_s << u"fil_PH"_s << u"fil"_s;
    QTest::addRow("upper language") << u"ZH"_s << u"ZH"_s << u"zh"_s;
    QTest::addRow("no separator") << u"english"_s << u"english"_s << u"english"_s;
}

void TstMessageCatalogue::canonicalForm()
{
    QFETCH(QString, name);
    QFETCH(QString, canonical);
    QFETCH(QString, language);
    QCOMPARE(Intl::canonicalizedLocale(name), canonical);
    // Works from the name as given, not from its canonical form: "C" stays "C" and doesn't become
    // "en", while "ZH" is lowered to "zh".
    QCOMPARE(Intl::shortLocale(name), language);
}

void TstMessageCatalogue::initializeMessagesRegisters()
{
    // A language without a catalogue is refused and leaves the registry as it was, still the
    // placeholder with no names.
    QVERIFY(!Intl::initializeMessages(u"fr"_s));
    QVERIFY(Intl::registryIsPlaceholder());
    QVERIFY(Intl::registeredLocaleNames().isEmpty());

    QVERIFY(Intl::initializeMessages(u"en_GB"_s));
    QVERIFY(!Intl::registryIsPlaceholder());
    // Registered under the language that was found, en, not under the en_GB that was asked for.
    QCOMPARE(Intl::registeredLocaleNames(), QStringList{u"en"_s});
    QVERIFY(!Intl::findExact(u"zh"_s)->isBuilt());

    // Asking again succeeds without adding a second entry.
    QVERIFY(Intl::initializeMessages(u"en_GB"_s));
    QCOMPARE(Intl::registeredLocaleNames(), QStringList{u"en"_s});

    // A further language is added beside the first and doesn't replace it.
    QVERIFY(Intl::initializeMessages(u"zh_Hans_CN"_s));
    QCOMPARE(Intl::registeredLocaleNames(), (QStringList{u"en"_s, u"zh"_s}));
}

void TstMessageCatalogue::registrationForgetsTheRememberedPick()
{
    Intl::initializeMessages(u"zh"_s);
    Intl::setCurrentLocaleName(u"en"_s);
    // "en" is not registered: the pick for it is "no catalogue".
    QCOMPARE(Intl::lookup(u"scanQrCode", u"DEFAULT"), u"DEFAULT"_s);
    Intl::initializeMessages(u"en"_s);
    QCOMPARE(Intl::lookup(u"scanQrCode", u"DEFAULT"), u"Scan QR Code"_s);
    // With the catalogue registered, a key it lacks still falls back to the caller's default.
    QCOMPARE(Intl::lookup(u"noSuchKey", u"DEFAULT"), u"DEFAULT"_s);
}

void TstMessageCatalogue::missingKeyGivesDefaultWithoutLog()
{
    // Capturing starts before the load, so a line written by the load itself would fail the test
    // too.
    LogCapture log;
    S *zh = S::load(locale(u"zh"_s));
    QCOMPARE(zh->cameraStr(), u"相机"_s);
    QCOMPARE(zh->userAgreementStr(), u"《用户协议 》"_s);
    QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join(u'\n')));
}

void TstMessageCatalogue::contextInitialisation()
{
    LogCapture log;
    // A null context is reported with one log line and stores no locale; it doesn't crash.
    IntlUtils::initializeFromContext(nullptr);
    QCOMPARE(log.lines().filter(kFailLine).size(), 1);
    QCOMPARE(IntlUtils::currentLocale(), std::nullopt);

    LocalizationScope scope;
    // An unsupported language leaves the scope without localizations, which counts as a failure
    // just like the missing context.
    scope.setLocale(locale(u"fr"_s));
    QCOMPARE(scope.localizations(), nullptr);
    // Cleared so that the count of one belongs to the next call alone.
    log.clear();
    IntlUtils::initializeFromContext(&scope);
    QCOMPARE(log.lines().filter(kFailLine).size(), 1);
    QCOMPARE(IntlUtils::currentLocale(), std::nullopt);
    // The texts stay available after a failed initialisation, through the defaults.
    QCOMPARE(IntlUtils::localizations()->deleteAccountStr(), u"Delete Account"_s);

    scope.setLocale(locale(u"zh"_s, {}, u"CN"_s));
    QVERIFY(scope.localizations());
    log.clear();
    IntlUtils::initializeFromContext(&scope);
    QVERIFY(log.lines().isEmpty());
    QCOMPARE(IntlUtils::localizations(), scope.localizations());
    QCOMPARE(IntlUtils::currentLocale(), std::optional(locale(u"zh"_s, {}, u"CN"_s)));
    // A successful initialisation also passes the locale on to the network side.
    QCOMPARE(NetHooks::recordedAppLocale(), locale(u"zh"_s, {}, u"CN"_s));

    // A later failure keeps what was stored.
    S *stored = IntlUtils::localizations();
    // The log was empty after the successful call, so it needs no clearing here: the one failure
    // line comes from ja.
    scope.setLocale(locale(u"ja"_s));
    IntlUtils::initializeFromContext(&scope);
    QCOMPARE(log.lines().filter(kFailLine).size(), 1);
    QCOMPARE(IntlUtils::localizations(), stored);
    QCOMPARE(IntlUtils::currentLocale(), std::optional(locale(u"zh"_s, {}, u"CN"_s)));
}

void TstMessageCatalogue::footerTextsFollowTheLanguage_data()
{
    QTest::addColumn<AppLocale>("appLocale");
    QTest::addColumn<QStringList>("texts");
    // In the order the test reads them: loading, no more, failed, ready to load, idle.
    const QStringList zh{u"加载中…"_s, u"没有更多数据了"_s, u"加载失败"_s, u"松手开始加载数据"_s, u"上拉加载"_s};
    const QStringList en{u"Loading…"_s, u"No more data"_s, u"Load Failed"_s, u"Release to load more"_s,
                         u"Pull up Load more"_s};
    QTest::addRow("zh") << locale(u"zh"_s) << zh;
    // As with the catalogues, only the language counts, so Traditional Chinese gets the same texts
    // as zh; French falls back to English.
    QTest::addRow("zh_Hant_TW") << locale(u"zh"_s, u"Hant"_s, u"TW"_s) << zh;
    QTest::addRow("en_US") << locale(u"en"_s, {}, u"US"_s) << en;
    QTest::addRow("fr") << locale(u"fr"_s) << en;
}

void TstMessageCatalogue::footerTextsFollowTheLanguage()
{
    QFETCH(AppLocale, appLocale);
    QFETCH(QStringList, texts);
    LocalizationScope scope;
    scope.setLocale(appLocale);
    const ClassicFooterTexts footer = scope.footerTexts();
    QCOMPARE((QStringList{footer.loading, footer.noMore, footer.failed, footer.readyToLoad, footer.idle}), texts);
    // The ellipsis is the single character U+2026, not three full stops, which a reader could
    // easily miss.
    QCOMPARE(footer.loading.right(1), QString(QChar(0x2026)));
}

void TstMessageCatalogue::qmlBindingFollowsTheAppLocale()
{
    TempAppDirs dirs;
    // The temporary directories are in place first; dropping the loaded data then keeps
    // preferences from an earlier test out of this one.
    UserData::instance().unloadForTesting();
    UserData::getInstance();
    MivoApp app; // reads the (empty) locale preferences: Chinese
    QCOMPARE(app.localizationScope()->locale().name(), u"zh"_s);

    QmlHarness harness;
    // One text is bound straight to an S getter and the other goes through the app's scope, so
    // both ways a language change can reach QML are covered.
    auto text = harness.createFromSource(
        "import QtQuick\nimport Heyin\nText { text: S.deleteAccountStr; property string noMore: "
        "MivoApp.localizationScope.footerTexts.noMore; property var root: MivoApp }\n");
    QVERIFY2(text, qPrintable(harness.warningText()));
    QCOMPARE(text->property("root").value<QObject *>(), &app); // QML's singleton is the running root
    QCOMPARE(text->property("text").toString(), u"删除账户"_s);
    QCOMPARE(text->property("noMore").toString(), u"没有更多数据了"_s);

    UserData::instance().setStringValue(PrefKeys::intlKey, u"en"_s);
    // Reads the stored language again and applies it to the running app.
    app.viewModel()->initAppLocaleLanguage();
    QCOMPARE(app.localizationScope()->locale().name(), u"en"_s);
    QCOMPARE(app.localizationScope()->footerTexts().noMore, u"No more data"_s);
    // The same Text item is read as before the switch, so its binding must have been evaluated
    // again without rebuilding the item.
    QCOMPARE(text->property("text").toString(), u"Delete Account"_s);
    QCOMPARE(text->property("noMore").toString(), u"No more data"_s);
    QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    // Drops this test's preferences before the temporary directories go out of scope.
    UserData::instance().unloadForTesting();
}

void TstMessageCatalogue::startsInEnglishFromThePreferences()
{
    TempAppDirs dirs;
    UserData::instance().unloadForTesting();
    // Language and country have to be stored before MivoApp is constructed, since that is when it
    // reads them.
    UserData::getInstance().setStringValue(PrefKeys::intlKey, u"en"_s);
    UserData::instance().setStringValue(PrefKeys::intlCountry, u"US"_s);
    MivoApp app;
    QVERIFY(app.run());
    app.window()->show();
    // The localizations are set up some time after the window is shown, so the test waits for that
    // before reading the texts.
    QTRY_VERIFY(app.localizationInitialized());
    QCOMPARE(IntlUtils::currentLocale(), std::optional(locale(u"en"_s, {}, u"US"_s)));
    QCOMPARE(IntlUtils::localizations()->scanQrCode(), u"Scan QR Code"_s);
    QCOMPARE(IntlUtils::localizations()->deleteAccountStr(), u"Delete Account"_s);
    // Chinese even in an English start, because the English catalogue holds the same text for this
    // key.
    QCOMPARE(IntlUtils::localizations()->confirmStr(), u"确认"_s);
    UserData::instance().unloadForTesting();
}

QTEST_MAIN(TstMessageCatalogue)
#include "tst_message_catalogue.moc"
