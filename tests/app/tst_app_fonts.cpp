// The faces the app's text is drawn in: Chinese in Simplified Chinese forms
// from the app's own cut of Noto Sans CJK SC whatever the desktop's language
// (the tests run in the C locale, where fontconfig prefers the Japanese forms),
// rarer characters from the system's Noto Sans CJK SC, Latin in the desktop's
// own face.
#include "support/PageRig.h"

#include "ui/AppFonts.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

bool isHan(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// The family of each run of `text` drawn with `font`.
QStringList runFamilies(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns())
        families.append(run.rawFont().familyName());
    return families;
}

// The face the desktop's sans-serif resolves to ("DejaVu Sans" on Debian).
QString desktopFamily()
{
    QFont font;
    font.setFamilies({u"Sans Serif"_s});
    return QRawFont::fromFont(font).familyName();
}

} // namespace

class TstAppFonts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void pageTextInSimplifiedForms();
    void charactersByFace_data();
    void charactersByFace();
    void desktopFaces_data();
    void desktopFaces();

private:
    // The visible texts of the window that hold Chinese, with their fonts.
    QList<std::pair<QString, QFont>> shownChinese() const;
    PageRig m_rig;
};

void TstAppFonts::initTestCase()
{
    QVERIFY(m_rig.start());
    m_rig.window()->resize(1280, 800);
    // The recommend tab's rows come from the stand-in: programme names and
    // the like, as well as the app's own labels.
    QTRY_VERIFY_WITH_TIMEOUT(shownChinese().size() > 20, 15000);
}

void TstAppFonts::cleanupTestCase()
{
    m_rig.stop();
}

QList<std::pair<QString, QFont>> TstAppFonts::shownChinese() const
{
    QList<std::pair<QString, QFont>> texts;
    // By the item tree: a list's rows have no QObject parent.
    QList<QQuickItem *> items{m_rig.window()->contentItem()};
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeLast();
        if (!item->isVisible())
            continue;
        items.append(item->childItems());
        if (!item->inherits("QQuickText") && !item->inherits("QQuickTextInput"))
            continue;
        const QString text = item->property("text").toString();
        const QList<uint> chars = text.toUcs4();
        if (std::any_of(chars.begin(), chars.end(), [](uint c) { return isHan(c); }))
            texts.append({text, item->property("font").value<QFont>()});
    }
    return texts;
}

// Every Chinese character the home shows is drawn from the app's face; the
// texts' other characters from the desktop's face or the app's (punctuation).
void TstAppFonts::pageTextInSimplifiedForms()
{
    const auto texts = shownChinese();
    QSet<QString> used;
    for (const auto &[text, font] : texts) {
        for (const QString &family : runFamilies(text, font)) {
            used.insert(family);
            QVERIFY2(family != u"Noto Sans CJK JP"_s && family != u"Noto Sans CJK SC"_s,
                     qPrintable(text + u" drawn in "_s + family + u" with "_s + font.families().join(u", "_s)));
        }
    }
    QVERIFY2(used.contains(QString::fromUtf16(AppFonts::kChineseFamily)), qPrintable(QStringList(used.values()).join(u", "_s)));
}

void TstAppFonts::charactersByFace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QStringList>("families");
    const QString app = QString::fromUtf16(AppFonts::kChineseFamily);
    const QString system = QString::fromUtf16(AppFonts::kChineseFallbackFamily);
    const QString latin = desktopFamily();
    // 直 and 骨 are the characters whose Japanese and Chinese forms differ most plainly.
    QTest::addRow("common characters") << u"直骨"_s << false << QStringList{app};
    QTest::addRow("common characters, bold") << u"直骨"_s << true << QStringList{app};
    QTest::addRow("full-width punctuation") << u"，。"_s << false << QStringList{app};
    // Outside GB 2312: a traditional form and a rare character.
    QTest::addRow("traditional form") << u"們"_s << false << QStringList{system};
    QTest::addRow("rare character, bold") << u"喆"_s << true << QStringList{system};
    QTest::addRow("latin and chinese") << u"MP3 直"_s << false << QStringList{latin, app};
    QTest::addRow("digits, bold") << u"第27集"_s << true << QStringList{app, latin};
}

// What a text's characters are drawn from, with the font the app's labels use.
void TstAppFonts::charactersByFace()
{
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(QStringList, families);
    const auto texts = shownChinese();
    QVERIFY(!texts.isEmpty());
    QFont font = texts.constFirst().second;
    font.setBold(bold);
    // Runs come grouped by face, not in reading order.
    QStringList drawn = runFamilies(text, font);
    drawn.removeDuplicates();
    drawn.sort();
    families.removeDuplicates();
    families.sort();
    QCOMPARE(drawn, families);
}

void TstAppFonts::desktopFaces_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QString>("chineseFrom");
    QTest::addColumn<QString>("latinFrom");
    const QString app = QString::fromUtf16(AppFonts::kChineseFamily);
    const QString system = QString::fromUtf16(AppFonts::kChineseFallbackFamily);
    QTest::addRow("latin desktop face") << desktopFamily() << QStringList{desktopFamily(), app, system} << app
                                        << desktopFamily();
    // A Japanese desktop's face has Chinese characters of its own, in Japanese forms.
    QTest::addRow("japanese desktop face") << u"Noto Sans CJK JP"_s
                                           << QStringList{app, system, u"Noto Sans CJK JP"_s} << app << system;
    QTest::addRow("chinese desktop face") << system << QStringList{app, system} << app << system;
}

// Whatever the desktop's face, Chinese text comes from the Chinese faces.
void TstAppFonts::desktopFaces()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, families);
    QFETCH(QString, chineseFrom);
    QFETCH(QString, latinFrom);
    QCOMPARE(AppFonts::families(desktop), families);
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(14);
    QCOMPARE(runFamilies(u"直骨"_s, font), QStringList{chineseFrom});
    QCOMPARE(runFamilies(u"MP3"_s, font), QStringList{latinFrom});
}

QTEST_MAIN(TstAppFonts)
#include "tst_app_fonts.moc"
