#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The desktop window's layout rules, in one place. The pages were drawn for a
// phone; on a wide window these keep them from reading as a stretched phone:
// text and lists stop at a readable width and centre, grids add columns
// instead of growing their cells, dialogs and sheets stop at a fixed width.
// Every rule is the identity at phone widths (up to 480), so the phone
// layout stays as it is.
class PageLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal readableWidth READ readableWidth CONSTANT)
    Q_PROPERTY(qreal wideWidth READ wideWidth CONSTANT)
    Q_PROPERTY(qreal dialogMaxWidth READ dialogMaxWidth CONSTANT)
    Q_PROPERTY(qreal sheetMaxWidth READ sheetMaxWidth CONSTANT)
    Q_PROPERTY(qreal pictureCellMax READ pictureCellMax CONSTANT)
    Q_PROPERTY(qreal pageMargin READ pageMargin CONSTANT)
public:
    static PageLayout &instance();
    static PageLayout *create(QQmlEngine *, QJSEngine *);

    // Lists, forms and text pages.
    static constexpr qreal kReadableWidth = 720;
    // Pages of cards (the recommend tab's sections).
    static constexpr qreal kWideWidth = 1080;
    static constexpr qreal kDialogMaxWidth = 480;
    static constexpr qreal kSheetMaxWidth = 600;
    static constexpr qreal kPictureCellMax = 140;
    // The widest window laid out as a phone.
    static constexpr qreal kPhoneMaxWidth = 480;
    // What keeps a bar's trailing action off the window's edge, as the back
    // chevron keeps off the other one.
    static constexpr qreal kPageMargin = 16;

    static qreal readableWidth() { return kReadableWidth; }
    static qreal wideWidth() { return kWideWidth; }
    static qreal dialogMaxWidth() { return kDialogMaxWidth; }
    static qreal sheetMaxWidth() { return kSheetMaxWidth; }
    static qreal pictureCellMax() { return kPictureCellMax; }
    static qreal pageMargin() { return kPageMargin; }

    // A window wider than a phone: a form's action follows its last field
    // instead of sitting at the window's bottom edge, as a phone's thumb wants.
    Q_INVOKABLE static bool isWide(qreal available) { return available > kPhoneMaxWidth; }

    // The width of a readable column in `available` and its left edge when centred.
    Q_INVOKABLE static qreal contentWidth(qreal available);
    Q_INVOKABLE static qreal contentX(qreal available);
    // The same for a page of cards.
    Q_INVOKABLE static qreal wideContentWidth(qreal available);
    Q_INVOKABLE static qreal wideContentX(qreal available);

    // A dialog that asks for `preferred` in a window `available` wide (20 of
    // window shows on either side); a bottom sheet in the same window.
    Q_INVOKABLE static qreal dialogWidth(qreal preferred, qreal available);
    Q_INVOKABLE static qreal sheetWidth(qreal available);

    // Columns of a grid `width` wide whose cells grow to at most `maxCell`
    // with `spacing` between them: never fewer than `minColumns`.
    Q_INVOKABLE static int gridColumns(qreal width, qreal maxCell, qreal spacing, int minColumns);

    // A square picture cell: `fitted` (what the phone layout gives it), capped.
    Q_INVOKABLE static qreal pictureCell(qreal fitted);

    // The QR scanner's window square: the phone rule (0.7 of the width) while
    // it fits the height left for it, else that height.
    Q_INVOKABLE static qreal scanSquare(qreal width, qreal availableHeight);

private:
    PageLayout() = default;
};
