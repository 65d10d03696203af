#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

struct TextPiece
{
    QString text;
    bool highlight = false;
    bool operator==(const TextPiece &) const = default;
};

// Splits a text around every exact, case-sensitive, non-overlapping
// occurrence of a keyword; the QML view TextHighlight draws the pieces.
class TextHighlightPieces : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static TextHighlightPieces &instance();
    static TextHighlightPieces *create(QQmlEngine *, QJSEngine *);

    // Empty keyword: one normal piece. Otherwise the normal text before each
    // occurrence (even when empty), the keyword highlighted, the rest normal.
    static QList<TextPiece> pieces(const QString &text, const QString &keyword);

    // The pieces as one rich-text paragraph. Every piece is escaped first, so
    // markup inside a server text is shown, never interpreted or fetched.
    Q_INVOKABLE static QString richText(const QString &text, const QString &keyword, const QString &normalCss,
                                        const QString &highlightCss);

private:
    TextHighlightPieces() = default;
};
