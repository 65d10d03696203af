// Texts from the server are drawn as plain text: Qt's Text and Label guess
// the format by default, so a "<b>" or an "<img src=...>" in a name, a count
// or a date would be drawn as markup (and the picture fetched). Every Text or
// Label in the app's QML whose text is not the app's own constant says
// `textFormat: Text.PlainText`; this walks every QML file of the app (the
// build takes every file under qml/ into the app).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Files that draw markup on purpose, and why that is safe.
const QHash<QString, QString> kMarkupOnPurpose{
    {u"widget/TextHighlight.qml"_s, u"builds its rich text from HTML-escaped pieces (TextHighlightPieces)"_s},
};

struct Finding
{
    int line = 0;
    QString what;
};

// Comments become spaces (line breaks kept, so line numbers stay); a "//" in
// a string (an address) is no comment.
QString withoutComments(const QString &source)
{
    QString out = source;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c == u'"' || c == u'\'') {
            for (++i; i < out.size() && out.at(i) != c; ++i) {
                if (out.at(i) == u'\\')
                    ++i;
            }
        } else if (c == u'/' && i + 1 < out.size() && out.at(i + 1) == u'/') {
            for (; i < out.size() && out.at(i) != u'\n'; ++i)
                out[i] = u' ';
        } else if (c == u'/' && i + 1 < out.size() && out.at(i + 1) == u'*') {
            for (; i + 1 < out.size() && !(out.at(i) == u'*' && out.at(i + 1) == u'/'); ++i) {
                if (out.at(i) != u'\n')
                    out[i] = u' ';
            }
            if (i + 1 < out.size())
                out[i] = out[i + 1] = u' ';
        }
    }
    return out;
}

// The object's own lines: what lies directly inside its braces, not inside
// its children or its script blocks. `open` is the index of its "{".
QString ownBody(const QString &source, qsizetype open)
{
    QString own;
    int depth = 0;
    for (qsizetype i = open; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype start = i;
            for (++i; i < source.size() && source.at(i) != c; ++i) {
                if (source.at(i) == u'\\')
                    ++i;
            }
            if (depth == 1)
                own += source.mid(start, i - start + 1);
            continue;
        }
        if (c == u'{') {
            ++depth;
            continue;
        }
        if (c == u'}') {
            if (--depth == 0)
                break;
            continue;
        }
        if (depth == 1)
            own += c;
    }
    return own;
}

// A string literal or a catalogue text ("S.name"): the app's own words.
bool isOwnConstant(const QString &value)
{
    static const QRegularExpression constant(
        u"^(?:\"(?:[^\"\\\\]|\\\\.)*\"|'(?:[^'\\\\]|\\\\.)*'|S\\.[A-Za-z_]\\w*)$"_s);
    return constant.match(value.trimmed()).hasMatch();
}

QList<Finding> findings(const QString &source)
{
    static const QRegularExpression textItem(u"(?<![\\w.])(Text|Label)\\s*\\{"_s);
    static const QRegularExpression textBinding(u"(?<![\\w.])text\\s*:\\s*([^\\n;]*)"_s);
    static const QRegularExpression format(u"(?<![\\w.])textFormat\\s*:\\s*([\\w.]+)"_s);
    const QString code = withoutComments(source);
    QList<Finding> out;
    for (auto it = textItem.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype open = m.capturedEnd() - 1;
        const QString own = ownBody(code, open);
        const QRegularExpressionMatch formatMatch = format.match(own);
        if (formatMatch.hasMatch() && formatMatch.captured(1) == u"Text.PlainText"_s)
            continue;
        const int line = int(code.left(m.capturedStart()).count(u'\n')) + 1;
        if (formatMatch.hasMatch()) {
            out << Finding{line, m.captured(1) + u" drawn as "_s + formatMatch.captured(1)};
            continue;
        }
        // A file whose root is a Text or Label: its users set the text.
        const bool root = !code.left(m.capturedStart()).contains(u'{');
        const QRegularExpressionMatch binding = textBinding.match(own);
        if (root)
            out << Finding{line, m.captured(1) + u" at the root of a component"_s};
        else if (binding.hasMatch() && !isOwnConstant(binding.captured(1)))
            out << Finding{line, m.captured(1) + u" with text: "_s + binding.captured(1).trimmed()};
    }
    return out;
}

} // namespace

class TstServerTextPlain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checkFindsWhatItShould_data();
    void checkFindsWhatItShould();
    void everyQmlFileDrawsDataAsPlainText();
};

void TstServerTextPlain::checkFindsWhatItShould_data()
{
    QTest::addColumn<QString>("qml");
    QTest::addColumn<int>("found");
    const QString head = u"import QtQuick\nItem {\n"_s;
    QTest::addRow("model text") << head + u"  Text { text: model.name }\n}"_s << 1;
    QTest::addRow("label of a record") << head + u"  Label {\n    text: root.album.playedCountStr\n  }\n}"_s << 1;
    QTest::addRow("plain") << head + u"  Text { text: model.name; textFormat: Text.PlainText }\n}"_s << 0;
    QTest::addRow("automatic") << head + u"  Text { text: model.name; textFormat: Text.AutoText }\n}"_s << 1;
    QTest::addRow("rich") << head + u"  Text { text: \"x\"; textFormat: Text.RichText }\n}"_s << 1;
    QTest::addRow("literal") << head + u"  Text { text: \"到底了\" }\n}"_s << 0;
    QTest::addRow("catalogue") << head + u"  Label { text: S.cleanCacheStr }\n}"_s << 0;
    QTest::addRow("joined with data") << head + u"  Text { text: \"共\" + count + \"节\" }\n}"_s << 1;
    QTest::addRow("a child's text is the child's")
        << head + u"  Text {\n    textFormat: Text.PlainText\n    text: a\n    Label { text: b }\n  }\n}"_s << 1;
    QTest::addRow("script block binding") << head + u"  Text {\n    text: {\n      return a\n    }\n  }\n}"_s << 1;
    QTest::addRow("commented-out format") << head + u"  Text { text: a // textFormat: Text.PlainText\n  }\n}"_s << 1;
    QTest::addRow("tooltip text is no text") << head + u"  Text { ToolTip.text: a }\n}"_s << 0;
    QTest::addRow("root text without format") << u"import QtQuick\nText {\n  color: \"red\"\n}"_s << 1;
    QTest::addRow("root text plain") << u"import QtQuick\nText {\n  textFormat: Text.PlainText\n}"_s << 0;
    QTest::addRow("address in a string") << head + u"  Text { text: \"http://a/b\"; textFormat: Text.PlainText }\n}"_s << 0;
}

void TstServerTextPlain::checkFindsWhatItShould()
{
    QFETCH(QString, qml);
    QFETCH(int, found);
    QCOMPARE(findings(qml).size(), found);
}

void TstServerTextPlain::everyQmlFileDrawsDataAsPlainText()
{
    const QString base = QDir::cleanPath(QStringLiteral(HEYIN_TEST_SOURCE_DIR) + u"/../qml"_s) + u'/';
    QStringList problems;
    int files = 0;
    for (QDirIterator it(base, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString relative = path.mid(base.size());
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        ++files;
        if (kMarkupOnPurpose.contains(relative))
            continue;
        for (const Finding &finding : findings(QString::fromUtf8(file.readAll())))
            problems << relative + u':' + QString::number(finding.line) + u": "_s + finding.what;
    }
    QVERIFY2(files > 100, qPrintable(u"only %1 QML files found under "_s.arg(files) + base));
    QVERIFY2(problems.isEmpty(),
             qPrintable(u"\n"_s + problems.join(u'\n') + u"\nadd textFormat: Text.PlainText to each"_s));
}

QTEST_GUILESS_MAIN(TstServerTextPlain)
#include "tst_server_text_plain.moc"
