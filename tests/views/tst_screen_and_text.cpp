/*
 * Checks the display rules that views build on: width classes, orientation and its text form,
 * keyword splitting, the rich text made from it, and the choice of image source and fallback. Qt
 * Test runs a slot that has a `_data` partner once per row, and QFETCH reads the row's cells by
 * column name and type, so a column and its fetch must change together. The slots share no state,
 * so they can run alone or in another order.
 */
#include "ui/ImageUtils.h"
#include "ui/OrientationUtils.h"
#include "ui/TextHighlight.h"

#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstScreenAndText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void breakpoints_data();
    void breakpoints();
    void valueForScreenSize_data();
    void valueForScreenSize();
    void landscapeAndText_data();
    void landscapeAndText();
    void highlightPieces_data();
    void highlightPieces();
    void highlightEscapesMarkup();
    void imageRules_data();
    void imageRules();
};

// The rows pair a width just under each bound with the bound itself, which fixes the lower bounds
// as inclusive: 479.9 is still extraSmall, 480 is already small.
void TstScreenAndText::breakpoints_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("breakpoint");
    using B = ResponsiveBreakpoint::Value;
    // Cells must have exactly the column's type, hence 0.0 for a double and the enum cast to int.
    QTest::addRow("0") << 0.0 << int(B::extraSmall);
    QTest::addRow("479.9") << 479.9 << int(B::extraSmall);
    QTest::addRow("480") << 480.0 << int(B::small);
    QTest::addRow("599.9") << 599.9 << int(B::small);
    QTest::addRow("600") << 600.0 << int(B::medium);
    QTest::addRow("767.9") << 767.9 << int(B::medium);
    QTest::addRow("768") << 768.0 << int(B::large);
    QTest::addRow("1023.9") << 1023.9 << int(B::large);
    QTest::addRow("1024") << 1024.0 << int(B::extraLarge);
    QTest::addRow("1439.9") << 1439.9 << int(B::extraLarge);
    QTest::addRow("1440") << 1440.0 << int(B::ultraWide);
}

void TstScreenAndText::breakpoints()
{
    QFETCH(double, width);
    QFETCH(int, breakpoint);
    QCOMPARE(int(ResponsiveBreakpoint::forWidth(width)), breakpoint);
    // The height stays at 800 while widths run from 0 to 1440, so the same classes must come out
    // for tall and wide screens alike.
    QCOMPARE(int(ScreenInfo::of(width, 800).breakpoint()), breakpoint);
}

// Three values cover all the width classes: everything below 768 takes the mobile one, 768 up to
// but not including 1024 the tablet one, and the rest desktop.
void TstScreenAndText::valueForScreenSize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("value");
    QTest::addRow("767.9 mobile") << 767.9 << u"mobile"_s;
    QTest::addRow("768 tablet") << 768.0 << u"tablet"_s;
    QTest::addRow("1023.9 tablet") << 1023.9 << u"tablet"_s;
    QTest::addRow("1024 desktop") << 1024.0 << u"desktop"_s;
    QTest::addRow("2000 desktop") << 2000.0 << u"desktop"_s;
}

void TstScreenAndText::valueForScreenSize()
{
    QFETCH(double, width);
    QFETCH(QString, value);
    // The order of the arguments is desktop, mobile, tablet, not ascending width; all are strings,
    // so a swap would still compile.
    QCOMPARE(ResponsiveHelper::valueForWidth(width, u"desktop"_s, u"mobile"_s, u"tablet"_s), value);
}

void TstScreenAndText::landscapeAndText_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("text");
    QTest::addRow("phone") << 390.0 << 844.0 << false
        << u"ScreenInfo(width: 390.0, height: 844.0, isLandscape: false, isWeb: false, breakpoint: ResponsiveBreakpoint.extraSmall)"_s;
    // Landscape needs a width strictly greater than the height, so 600 by 600 counts as portrait.
    QTest::addRow("square is portrait") << 600.0 << 600.0 << false
        << u"ScreenInfo(width: 600.0, height: 600.0, isLandscape: false, isWeb: false, breakpoint: ResponsiveBreakpoint.medium)"_s;
    // Whole numbers print with ".0", while fractions keep their own digits: 700.25 stays as it is.
    // 1023.5 is not rounded up to 1024, so the class remains large.
    QTest::addRow("fractional wide") << 1023.5 << 700.25 << true
        << u"ScreenInfo(width: 1023.5, height: 700.25, isLandscape: true, isWeb: false, breakpoint: ResponsiveBreakpoint.large)"_s;
    QTest::addRow("ultra wide") << 2560.0 << 1440.0 << true
        << u"ScreenInfo(width: 2560.0, height: 1440.0, isLandscape: true, isWeb: false, breakpoint: ResponsiveBreakpoint.ultraWide)"_s;
}

void TstScreenAndText::landscapeAndText()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, landscape);
    QFETCH(QString, text);
    const ScreenInfo info = ScreenInfo::of(width, height);
    QCOMPARE(info.isLandscape, landscape);
    QCOMPARE(info.isWeb, false);
    QCOMPARE(info.toString(), text);
}

// Plain and highlighted pieces alternate, starting and ending with a plain one even if it is
// empty, so n matches give 2n + 1 pieces.
void TstScreenAndText::highlightPieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("pieces"); // "*" marks a highlighted piece
    QTest::addRow("reply marker at the start") << u"回复张三：谢谢"_s << u"回复"_s
                                               << QStringList{u""_s, u"*回复"_s, u"张三：谢谢"_s};
    QTest::addRow("absent keyword") << u"已播 12:30"_s << u"05:00"_s << QStringList{u"已播 12:30"_s};
    // An empty keyword matches nothing and leaves the text whole.
    QTest::addRow("empty keyword") << u"abc"_s << QString() << QStringList{u"abc"_s};
    // The search resumes behind each match: "aa" is found at 0 and 2 but not at 1, with empty
    // plain pieces before, between and after.
    QTest::addRow("no overlap") << u"aaaa"_s << u"aa"_s << QStringList{u""_s, u"*aa"_s, u""_s, u"*aa"_s, u""_s};
    QTest::addRow("case sensitive") << u"abc ABC"_s << u"ABC"_s << QStringList{u"abc "_s, u"*ABC"_s, u""_s};
    QTest::addRow("uppercase keyword, lowercase text") << u"abc"_s << u"ABC"_s << QStringList{u"abc"_s};
    QTest::addRow("keyword at the end") << u"已播 12:30"_s << u"12:30"_s
                                        << QStringList{u"已播 "_s, u"*12:30"_s, u""_s};
}

void TstScreenAndText::highlightPieces()
{
    QFETCH(QString, text);
    QFETCH(QString, keyword);
    QFETCH(QStringList, pieces);
    QStringList actual;
    // Folding the flag into the text lets one list comparison check order, text and highlighting;
    // it stays unambiguous while no sample text begins with "*".
    for (const TextPiece &piece : TextHighlightPieces::pieces(text, keyword))
        actual << (piece.highlight ? u"*"_s : QString()) + piece.text;
    QCOMPARE(actual, pieces);
}

void TstScreenAndText::highlightEscapesMarkup()
{
    const QString html = TextHighlightPieces::richText(u"<img src=\"http://x/y.png\"> 回复 <b>hi</b>"_s, u"回复"_s,
                                                       u"color:#000000"_s, u"color:#4169e1"_s);
    QVERIFY(!html.contains(u"<img"_s));
    QVERIFY(!html.contains(u"<b>"_s));
    QVERIFY(html.contains(u"&lt;img src=&quot;http://x/y.png&quot;&gt; "_s));
    // The last style argument is the one that goes to the keyword.
    QVERIFY(html.contains(u"<span style=\"color:#4169e1\">回复</span>"_s));
    QTextDocument doc;
    doc.setHtml(html);
    // Reading the HTML back must give the original text, which shows that escaping neither drops
    // nor doubles a character.
    QCOMPARE(doc.toPlainText(), u"<img src=\"http://x/y.png\"> 回复 <b>hi</b>"_s);
}

void TstScreenAndText::imageRules_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("fallback");
    // A radius as large as the width, 40 of 40 here, picks a different fallback from a small one
    // such as 5 of 64.
    QTest::addRow("round avatar") << u"https://x/a.png"_s << false << 40.0 << 40.0
                                  << u"images/support/bg_image_failed.webp"_s;
    QTest::addRow("rounded cover") << u""_s << true << 5.0 << 64.0 << u"images/support/bg_image_loading_failed.webp"_s;
    QTest::addRow("three blanks") << u"   "_s << true << 0.0 << 64.0 << u"images/support/bg_image_loading_failed.webp"_s;
    // Any whitespace counts as blank, not just spaces.
    QTest::addRow("tab and newline") << u"\t\n"_s << true << 32.0 << 32.0 << u"images/support/bg_image_failed.webp"_s;
}

void TstScreenAndText::imageRules()
{
    QFETCH(QString, address);
    QFETCH(bool, blank);
    QFETCH(double, radius);
    QFETCH(double, width);
    QFETCH(QString, fallback);
    QCOMPARE(ImageUtils::isBlank(address), blank);
    QCOMPARE(ImageUtils::imageSource(address).isEmpty(), blank);
    QCOMPARE(ImageUtils::fallbackAsset(radius, width), fallback);
    // The fallback must also be bundled in the resources under this path, so renaming an asset
    // fails here.
    QVERIFY(QFile::exists(u":/qt/qml/Heyin/assets/"_s + fallback));
    // Decoding goes further than existence: a damaged file or an unsupported image format gives a
    // null image.
    QVERIFY(!QImage(u":/qt/qml/Heyin/assets/"_s + ImageUtils::bannerFallbackAsset()).isNull());
}

// The moc include has to follow because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstScreenAndText)
#include "tst_screen_and_text.moc"
