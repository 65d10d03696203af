/*
 * Cuts a text into normal and highlighted pieces and renders them as one HTML string. richText
 * gets its pieces from pieces() and wraps each in a span with the matching style. The work keeps
 * no state, so the shared instance exists for QML, and C++ ownership stops the engine from
 * deleting it.
 */
#include "ui/TextHighlight.h"

#include <QJSEngine>

using namespace Qt::StringLiterals;

TextHighlightPieces &TextHighlightPieces::instance()
{
    static TextHighlightPieces pieces;
    return pieces;
}

TextHighlightPieces *TextHighlightPieces::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QList<TextPiece> TextHighlightPieces::pieces(const QString &text, const QString &keyword)
{
    if (keyword.isEmpty())
        return {TextPiece{text, false}};
    QList<TextPiece> result;
    qsizetype position = 0;
    for (qsizetype found = text.indexOf(keyword, position, Qt::CaseSensitive); found >= 0;
         found = text.indexOf(keyword, position, Qt::CaseSensitive)) {
        result.append({text.mid(position, found - position), false});
        result.append({keyword, true});
        // Resuming after the whole match rules out overlaps: "aaa" with keyword "aa" gives "",
        // "aa" highlighted, then "a".
        position = found + keyword.size();
    }
    result.append({text.mid(position), false});
    return result;
}

QString TextHighlightPieces::richText(const QString &text, const QString &keyword, const QString &normalCss,
                                      const QString &highlightCss)
{
    auto escaped = [](const QString &piece) { return piece.toHtmlEscaped(); };
    // A double quote in the CSS would otherwise end the style attribute early.
    auto cssEscaped = [](const QString &css) { return css.toHtmlEscaped(); };
    // pre-wrap keeps the text's own spaces and line breaks.
    QString html = u"<span style=\"white-space:pre-wrap\">"_s;
    for (const TextPiece &piece : pieces(text, keyword)) {
        if (piece.text.isEmpty())
            continue;
        html += u"<span style=\""_s + cssEscaped(piece.highlight ? highlightCss : normalCss) + u"\">"_s
            + escaped(piece.text) + u"</span>"_s;
    }
    return html + u"</span>"_s;
}
