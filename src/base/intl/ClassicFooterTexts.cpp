/*
 * Picks one of two fixed sets of texts by an exact match on the language code.
 */
#include "base/intl/ClassicFooterTexts.h"

using namespace Qt::StringLiterals;

ClassicFooterTexts ClassicFooterTexts::forLanguage(const QString &languageCode)
{
    // "…" is the single character U+2026.
    if (languageCode == u"zh"_s)
        return {u"加载中…"_s, u"没有更多数据了"_s, u"加载失败"_s, u"松手开始加载数据"_s, u"上拉加载"_s};
    // The order must follow the struct's fields.
    return {u"Loading…"_s, u"No more data"_s, u"Load Failed"_s, u"Release to load more"_s, u"Pull up Load more"_s};
}
