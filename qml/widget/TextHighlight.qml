import QtQuick
import Heyin

// A text with every occurrence of keyword in the highlight style. Each piece
// is escaped before rendering, so markup in a server text shows as text.
Text {
    id: root
    property string fullText
    property string keyword
    property color normalColor: "#000000"
    property bool normalBold: false
    property color highlightColor: MyTheme.lightTheme.primary
    property bool highlightBold: false

    function css(colour, bold) {
        return "color:" + colour + ";font-weight:" + (bold ? "bold" : "normal")
    }

    textFormat: Text.RichText
    wrapMode: Text.Wrap
    color: normalColor
    text: TextHighlightPieces.richText(fullText, keyword, css(normalColor, normalBold),
                                      css(highlightColor, highlightBold))
}
