#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The responsive album grid's geometry, from the window width: 3 to 7 columns
// and the card width that fills a row between the 15-px page margins.
class AlbumGridLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)
public:
    static AlbumGridLayout &instance();
    static AlbumGridLayout *create(QQmlEngine *, QJSEngine *);

    static constexpr qreal kSpacing = 12;
    static constexpr qreal kPageMargins = 30;
    // Under the cover: 5 of gap, the 36-px name box, and room below it.
    static constexpr qreal kUnderCover = 50;

    static qreal spacing() { return kSpacing; }
    Q_INVOKABLE static int columns(qreal windowWidth);
    Q_INVOKABLE static qreal cardWidth(qreal windowWidth);
    Q_INVOKABLE static qreal rowHeight(qreal windowWidth);
    // The cards of `count` albums shown with at most maxItems of them.
    Q_INVOKABLE static int shownCount(int count, int maxItems);

private:
    AlbumGridLayout() = default;
};
